/*
 * Shows the accounting closing window and prints its result. The user types a closing date and an
 * earlier one; finishing the earlier date checks both, lets `Calcular` do the sums, keeps the
 * outcome in `m_resultado` and writes it into read-only boxes. The print button stays disabled
 * until a calculation has succeeded, and the report is then built from the stored outcome without
 * computing again. The captions, the boxes and the list of sums are matched by position, so their
 * orders must change together.
 */
#include "finance/UBalanco.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/RelatorioParametros.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

using finance::fechamento::Resultado;

// A value that is absent gives an empty text, which keeps it apart from a real zero, shown as a
// formatted amount.
QString moedaBalanco(const std::optional<Currency>& v)
{
    return v ? report::formatarValor(QVariant::fromValue(*v), QStringLiteral("%m")) : QString();
}

// A typed day "dd/mm/aaaa" (or "dd/mm/aa"); invalid for any other text.
QDate lerDataBalanco(const QString& texto)
{
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        // Tried second, because the four-digit pattern rejects a short year. Qt places a two-digit
        // year in the 1900s, so years before 1950 move up a century: "15/03/24" is read as 1924
        // and becomes 2024, while "15/03/75" stays 1975.
        d = QDate::fromString(t, QStringLiteral("dd/MM/yy"));
        if (d.isValid() && d.year() < 1950) d = d.addYears(100);
    }
    return d;
}

}

QStringList TFBalanco::Legendas()
{
    // The position is the link to the rest: entry i captions the box `Soma` i, and `CriarValores`
    // fills the boxes from a list in this same order.
    return {QStringLiteral("CAR"), QStringLiteral("CAR anterior"), QStringLiteral("Caixa"),
            QStringLiteral("Caixa anterior"), QStringLiteral("C/C"), QStringLiteral("C/C anterior"),
            QStringLiteral("Estoque"), QStringLiteral("Estoque anterior"), QStringLiteral("CAP"),
            QStringLiteral("CAP anterior"), QStringLiteral("Baixas - CAR"), QStringLiteral("Baixas - CAP"),
            QStringLiteral("Vendas"), QStringLiteral("Compras"), QStringLiteral("Despesas")};
}

TFRel_Balanco::TFRel_Balanco(const report::DadosEmpresa& empresa, const QString& anterior, const QString& balanco,
                             const Resultado& r)
{
    using report::fontePadrao;
    title = QStringLiteral("Balanço - fechamento contábil");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    // The company header has already created the title, so it is found again by its caption in
    // order to restyle it; items that are not text are passed over.
    for (auto& item : titleBand().items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->caption == title) {
            t->font.setItalic(true);
            t->font.setUnderline(true);
        }
    titleBand().height = 16;
    titleBand().label(0, 9, 80, 5, anterior + QStringLiteral(" - ") + balanco).font = fontePadrao(9);
    const auto& s = r.somas;
    // Accounts payable are printed with the sign turned, so a sum of 1.200,00 appears as
    // -1.200,00; an absent sum stays absent.
    const auto cap = s.cap ? std::optional<Currency>(-*s.cap) : std::nullopt;
    const QList<QPair<QString, std::optional<Currency>>> linhas = {
        {QStringLiteral("Contas a receber:"), s.car},   {QStringLiteral("Caixa / banco:"), s.caixa},
        {QStringLiteral("Contas correntes:"), s.cc},    {QStringLiteral("Estoque:"), s.estoque},
        {QStringLiteral("Contas a pagar:"), cap},       {QStringLiteral("Balanço:"), r.balanco},
        {QStringLiteral("Despesas:"), s.despesas},      {QStringLiteral("Lucro:"), r.lucro},
        {QStringLiteral("Total:"), r.total},            {QStringLiteral("Conciliação:"), r.conciliacao},
        {QStringLiteral("Resultado:"), r.resultado()}};
    report::Band& corpo = summary();
    // Eleven lines at 7 each plus 8 of margin make 85. The first line starts at 4 and the last at
    // 74, ending at 80 inside the band.
    corpo.height = 8 + 7 * linhas.size();
    double y = 4;
    for (const auto& [rotulo, valor] : linhas) {
        corpo.label(20, y, 50, 6, rotulo).font = fontePadrao(10, true);
        // On paper an absent value is printed as zero, unlike in the window, where its box stays
        // empty.
        report::Text& v = corpo.label(70, y, 45, 6, moedaBalanco(valor.value_or(Currency())));
        v.font = fontePadrao(10);
        v.alignment = Qt::AlignRight | Qt::AlignTop;
        y += 7;
    }
}

TFBalanco::TFBalanco(db::Database& banco, QWidget* parent) : QWidget(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FBalanco"));
    setWindowTitle(QStringLiteral("Fechamento contábil"));
    // The window frees itself when closed, so it has to be created with `new`, as the registration
    // below does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grade = new QGridLayout(this);
    const auto data = [&](const QString& nome, const QString& rotulo, int linha) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // The mask supplies the slashes, and positions left blank are dropped from `text()`, so a
        // year typed with two digits arrives as such and the date reader accepts it.
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        e->setMinimumWidth(110);
        e->installEventFilter(this);
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(e, linha, 1);
        return e;
    };
    EBalanco = data(QStringLiteral("EBalanco"), QStringLiteral("Data do balanço"), 0);
    EAnterior = data(QStringLiteral("EAnterior"), QStringLiteral("Data anterior"), 1);
    SpeedButton12 = new QToolButton(this);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setText(QStringLiteral("Imprimir"));
    SpeedButton12->setToolTip(QStringLiteral("Imprimir"));
    SpeedButton12->setEnabled(false);   // nothing to print before the sums
    grade->addWidget(SpeedButton12, 0, 4);
    const QStringList legendas = Legendas();
    const auto somenteLeitura = [this](const QString& nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(true);
        // Keeps the result boxes out of the Tab order, so the keyboard stays with the fields that
        // take input.
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(130);   // room for "-R$ 1.234.567,89"
        return e;
    };
    for (int i = 0; i < legendas.size(); ++i) {
        QLineEdit* e = somenteLeitura(QStringLiteral("Soma%1").arg(i));
        const int linha = 2 + i / 2, coluna = (i % 2) * 2;
        grade->addWidget(new QLabel(legendas[i], this), linha, coluna);
        grade->addWidget(e, linha, coluna + 1);
        Somas << e;
    }
    // Holds the addresses of the member pointers, because the loop below creates each box and
    // stores it in its member. `nomesMemos` must keep this order.
    const QList<QPair<QString, QLineEdit**>> memos = {
        {QStringLiteral("Balanço anterior"), &MBalancoAnterior}, {QStringLiteral("Lucro"), &MLucro},
        {QStringLiteral("Conciliação"), &MConciliacao},          {QStringLiteral("Resultado"), &MResultado},
        {QStringLiteral("Balanço"), &MBalanco}};
    const QStringList nomesMemos = {QStringLiteral("MBalancoAnterior"), QStringLiteral("MLucro"),
                                    QStringLiteral("MConciliacao"), QStringLiteral("MResultado"),
                                    QStringLiteral("MBalanco")};
    for (int i = 0; i < memos.size(); ++i) {
        *memos[i].second = somenteLeitura(nomesMemos[i]);
        grade->addWidget(new QLabel(memos[i].first, this), 2 + i, 4);
        grade->addWidget(*memos[i].second, 2 + i, 5);
    }
    grade->setRowStretch(11, 1);
    // Only rewrites the date in full; an invalid one is left as typed, and the message comes from
    // `CriarValores`.
    connect(EBalanco, &QLineEdit::editingFinished, this, [this] {
        const QDate d = lerDataBalanco(EBalanco->text());
        if (d.isValid()) EBalanco->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    });
    // Finishing this field is what starts the calculation; the window has no separate button for
    // it.
    connect(EAnterior, &QLineEdit::editingFinished, this, [this] { CriarValores(); });
    connect(SpeedButton12, &QToolButton::clicked, this, &TFBalanco::SpeedButton12Click);
    Imprimir = [](report::Report& r) {
        QString erro;
        if (!r.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
    };
    // The window's pop-up menu: "Fechar" (Alt+F4) closes it like the frame's button.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // The shortcut works while the focus is in this window or a child of it. It also needs the
    // `addAction` below, which is what puts the entry into the pop-up menu.
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(Fechar1, &QAction::triggered, this, &QWidget::close);
    addAction(Fechar1);
    ui::PosicionarNaAreaMDI(this, 788, 40, 493);
}

TFBalanco::~TFBalanco()
{
    // Destroying the children takes the focus from a date field, whose
    // "editing finished" would compute on members already gone.
    EBalanco->disconnect(this);
    EAnterior->disconnect(this);
}

bool TFBalanco::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves on from the date fields.
    if ((o == EBalanco || o == EAnterior) && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Moving the focus is what makes the field report that editing has finished. The key
            // is consumed, so the line edit does not also handle Enter itself.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

bool TFBalanco::CriarValores()
{
    const QDate d = lerDataBalanco(EBalanco->text());
    const QDate a = lerDataBalanco(EAnterior->text());
    if (!d.isValid() || !a.isValid()) {
        ui::MessageDlg(!d.isValid() ? QStringLiteral("Data do balanço inválida.") : QStringLiteral("Data anterior inválida."),
                       ui::TipoMensagem::Aviso, {ui::Botao::OK});
        return false;
    }
    EBalanco->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    EAnterior->setText(a.toString(QStringLiteral("dd/MM/yyyy")));
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        // The earlier date goes first. The assignment happens only once `Calcular` has returned,
        // so after a failure the previous result and the boxes still agree.
        m_resultado = finance::fechamento::Calcular(m_banco, a, d);
    })) return false;
    const auto& s = m_resultado->somas;
    // Pointers into the stored result, in the order of `Legendas()`; a sum added in one place must
    // be added at the same position in the other.
    const QList<const std::optional<Currency>*> somas = {&s.car, &s.carAnterior, &s.caixa, &s.caixaAnterior, &s.cc,
                                                         &s.ccAnterior, &s.estoque, &s.estoqueAnterior, &s.cap,
                                                         &s.capAnterior, &s.baixasCar, &s.baixasCap, &s.vendas,
                                                         &s.compras, &s.despesas};
    for (int i = 0; i < somas.size(); ++i) Somas[i]->setText(moedaBalanco(*somas[i]));
    MBalancoAnterior->setText(moedaBalanco(m_resultado->balancoAnterior));
    MLucro->setText(moedaBalanco(m_resultado->lucro));
    MConciliacao->setText(moedaBalanco(m_resultado->conciliacao));
    MResultado->setText(moedaBalanco(m_resultado->resultado()));
    MBalanco->setText(moedaBalanco(m_resultado->balanco));
    SpeedButton12->setEnabled(true);
    return true;
}

void TFBalanco::SpeedButton12Click()
{
    // The disabled button already prevents this, but the method is public and can be called before
    // anything has been computed.
    if (!m_resultado) return;
    ui::ExecutarAcao([&] {
        TFRel_Balanco r(core::DadosEmpresaRelatorio(m_banco), EAnterior->text(), EBalanco->text(), *m_resultado);
        // `Imprimir` can be replaced from outside, and calling an empty `std::function` would
        // throw.
        if (Imprimir) Imprimir(r);
    });
}

namespace finance {

void RegistrarFechamentoContabil()
{
    comandos::RegistrarJanelaUnica(QStringLiteral("TFBalanco"), []() -> QWidget* {
        // Runs when the window is asked for, ahead of the constructor, so the tables are declared
        // before the window works with the database.
        DeclararTabelas();
        return new TFBalanco(bd::Bancos().Database1);
    });
}

}
