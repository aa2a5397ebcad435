/*
 * Runs the takings of a period for a chosen user and type, shows ten totals and four lists, and
 * feeds the same result to the page report and the 40-column slip. A run stores its result in
 * Ultimo, and preencher copies it from there into the boxes and the in-memory lists behind the
 * grids. The two print buttons start a run themselves while Ultimo is still empty; posting to the
 * cash book passes on the last run, or none. The supplies report stands apart and reads its own
 * rows for the two dates.
 */
#include "sales/UFaturamento.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/ImpressaoTexto.h"
#include "core/RelatorioParametros.h"
#include "core/AjustesInstalacao.h"
#include "core/USenha.h"
#include "platform/format/Formato.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "sales/TabelasVendas.h"
#include "sales/URel_Faturamento.h"
#include "sales/URel_SuprimentosSangrias.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

std::function<void(report::Report&, QWidget*)> TFFaturamento::MostrarRelatorio = [](report::Report& r, QWidget* pai) {
    core::MostrarPrevia(r, pai);
};
// The setting is looked up when a slip is printed, not during static initialisation.
std::function<QString()> TFFaturamento::PortaSlip = [] { return config::Instalacao().ImpressoraDOS; };

namespace {

QToolButton* botaoFat(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Gives a list the three fields that encherListaFat and the grids address by name, so a renamed
// field must change in all three places.
void prepararListaFat(db::MemoryDataset& m)
{
    m.AddField(QStringLiteral("Codigo"), db::FieldType::Text, 50);
    m.AddField(QStringLiteral("Descricao"), db::FieldType::Text, 100);
    // A sum as it was read (a client's lines at their prices of four
    // places): any amount, either sign.
    m.AddField(QStringLiteral("Valor"), formato::Dinheiro(4, formato::Sinal::Com));
    m.CreateDataSet();
}

// Replaces the whole content of a list and leaves the cursor on its first row. An empty result
// just empties the list. The grids are not told here; preencher refreshes them once all four lists
// are filled.
void encherListaFat(db::MemoryDataset& m, const QList<sales::ValorFaturamento>& linhas)
{
    m.EmptyDataSet();
    for (const sales::ValorFaturamento& v : linhas) {
        m.Append();
        m.FieldByName(QStringLiteral("Codigo")).SetAsString(v.codigo);
        m.FieldByName(QStringLiteral("Descricao")).SetAsString(v.descricao);
        m.FieldByName(QStringLiteral("Valor")).SetAsCurrency(v.valor);
        m.Post();
    }
    m.First();
}

QString moedaFat(Currency c) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)}); }

}

TFFaturamento::TFFaturamento(db::Database& banco, QWidget* pai) : QWidget(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FFaturamento"));
    setWindowTitle(QStringLiteral("Faturamento"));
    // The fields must exist before montar builds the grids over these lists.
    for (db::MemoryDataset* m : {&QSigla, &QFaturador, &QVendedor, &QCliente}) prepararListaFat(*m);
    montar();
}

TFFaturamento::~TFFaturamento() = default;

void TFFaturamento::montar()
{
    DTPInicial = new QDateEdit(QDate::currentDate(), this);
    DTPInicial->setObjectName(QStringLiteral("DTPInicial"));
    DTPFinal = new QDateEdit(QDate::currentDate(), this);
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    CBUsuario = new QComboBox(this);
    CBUsuario->setObjectName(QStringLiteral("CBUsuario"));
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->addItems(sales::TiposFaturamento);
    ui::ExecutarAcao([&] {
        CBUsuario->addItems(sales::UsuariosFaturamento(m_banco));
    });
    CBUsuario->addItem(sales::msgfaturamento::Todos);
    // The item has to be in the list by now: a combo box that is not editable selects only a text
    // it already holds.
    CBUsuario->setCurrentText(sales::msgfaturamento::Todos);
    for (QWidget* w : {static_cast<QWidget*>(DTPInicial), static_cast<QWidget*>(DTPFinal), static_cast<QWidget*>(CBUsuario),
                       static_cast<QWidget*>(CBTipo)})
        w->installEventFilter(this);
    for (QDateEdit* d : {DTPInicial, DTPFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // Connected after the types were added, because the first item added to an empty combo box
    // already changes its index.
    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TFFaturamento::CBTipoChange);

    SBExecutarProcesso = botaoFat(this, "SBExecutarProcesso", QStringLiteral("Executar Faturamento"));
    SpeedButton2 = botaoFat(this, "SpeedButton2", QStringLiteral("Imprimir relatório 80 colunas"));
    SpeedButton3 = botaoFat(this, "SpeedButton3", QStringLiteral("Imprimir relatório 40 colunas"));
    SpeedButton4 = botaoFat(this, "SpeedButton4", QStringLiteral("Incluir o faturamento no caixa"));
    SpeedButton5 = botaoFat(this, "SpeedButton5", QStringLiteral("Imprimir suprimentos / sangrias"));
    connect(SBExecutarProcesso, &QToolButton::clicked, this, &TFFaturamento::SBExecutarProcessoClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFFaturamento::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFFaturamento::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFFaturamento::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TFFaturamento::SpeedButton5Click);

    auto* parametros = new QHBoxLayout;
    auto rotulo = [this](const QString& t) { return new QLabel(t, this); };
    parametros->addWidget(rotulo(QStringLiteral("Data inicial")));
    parametros->addWidget(DTPInicial);
    parametros->addWidget(rotulo(QStringLiteral("Data final")));
    parametros->addWidget(DTPFinal);
    parametros->addWidget(rotulo(QStringLiteral("Usuário")));
    parametros->addWidget(CBUsuario, 1);
    parametros->addWidget(rotulo(QStringLiteral("Tipo")));
    parametros->addWidget(CBTipo);
    auto* botoes = new QHBoxLayout;
    for (QToolButton* b : {SBExecutarProcesso, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}) botoes->addWidget(b);
    botoes->addStretch(1);

    // The totals stand in two columns, each read top to bottom.
    auto* painelCaixas = new QWidget(this);
    painelCaixas->setObjectName(QStringLiteral("PTotais"));
    ui::LerPorColunas(painelCaixas);
    auto* caixas = new QGridLayout(painelCaixas);
    caixas->setContentsMargins(0, 0, 0, 0);
    // The order of this table decides the place of each box: the first five fill the left column
    // and the other five the right one. Each entry holds the address of the member, so the loop
    // can set it.
    const QList<std::pair<QLineEdit**, const char*>> defs = {
        {&EDinheiro, "Dinheiro"},       {&ECheques, "Cheques"},           {&ECAR, "CAR"},
        {&ESuprimentos, "Suprimentos"}, {&EDescontos, "Descontos"},       {&EPendencias, "Pendências"},
        {&EContratos, "Contratos"},     {&ENaoFaturado, "Não faturado"},  {&ERecebido, "Total recebido"},
        {&EFaturamento, "Faturamento"},
    };
    for (int i = 0; i < defs.size(); ++i) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // The object name comes from the caption, not from the member: "Total recebido" gives
        // "ETotalrecebido" for ERecebido, and accents stay. Changing a caption therefore changes
        // the name a findChild would need.
        e->setObjectName(QStringLiteral("E") + QString::fromUtf8(defs[i].second).remove(u' '));
        *defs[i].first = e;
        // Each total takes two rows, the caption above its box. For i = 7 ("Não faturado") the
        // caption goes to row 4 and the box to row 5, both in column 1.
        caixas->addWidget(rotulo(QString::fromUtf8(defs[i].second)), (i % 5) * 2, i / 5);
        caixas->addWidget(e, (i % 5) * 2 + 1, i / 5);
    }

    // Builds one grid with its data source and remembers the source in m_fontes for the refresh
    // after a run. An empty descricao leaves that column out and widens the code column from 50 to
    // 170; comCodigo false leaves out the code, as for the clients.
    auto grade = [this](db::MemoryDataset& m, const QString& codigo, const QString& descricao, bool comCodigo) {
        auto* fonte = new ui::FonteDados(&m, false, this);
        m_fontes << fonte;
        QList<ui::DBGrid::Coluna> colunas;
        if (comCodigo) colunas << ui::DBGrid::Coluna{QStringLiteral("Codigo"), codigo, descricao.isEmpty() ? 170 : 50};
        if (!descricao.isEmpty()) colunas << ui::DBGrid::Coluna{QStringLiteral("Descricao"), descricao, 200};
        colunas << ui::DBGrid::Coluna{QStringLiteral("Valor"), QStringLiteral("Valor"), 90};
        return new ui::DBGrid(fonte, colunas, this);
    };
    auto* listas = new QGridLayout;
    listas->addWidget(grade(QSigla, QStringLiteral("Tipo de recebimento (sigla)"), QString(), true), 0, 0);
    listas->addWidget(grade(QFaturador, QStringLiteral("Cód."), QStringLiteral("Tipo de recebimento"), true), 0, 1);
    listas->addWidget(grade(QVendedor, QStringLiteral("Cód."), QStringLiteral("Nome do vendedor"), true), 1, 0);
    listas->addWidget(grade(QCliente, QString(), QStringLiteral("Nome do cliente"), false), 1, 1);

    // The ten boxes and captions use rows 0 to 9; the stretch on row 10 takes the spare height and
    // keeps them together at the top.
    caixas->setRowStretch(10, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(painelCaixas);
    corpo->addLayout(listas, 1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(parametros);
    l->addLayout(botoes);
    l->addLayout(corpo, 1);
    resize(1000, 560);
}

// Enter on the main keys or the keypad moves to the next field, for the four parameter widgets
// that montar gave this filter. Returning true keeps the key from the widget itself.
bool TFFaturamento::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

sales::ParametrosFaturamento TFFaturamento::Parametros() const
{
    sales::ParametrosFaturamento p;
    p.inicial = DTPInicial->date();
    p.final = DTPFinal->date();
    p.usuario = CBUsuario->currentText();
    // The index is cast straight to the enum, so TiposFaturamento must list its texts in the order
    // of the enum's values. With nothing selected the index is -1 and counts as 0.
    p.tipo = sales::TipoFaturamento(qMax(0, CBTipo->currentIndex()));
    return p;
}

void TFFaturamento::SBExecutarProcessoClick()
{
    ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        // Ultimo is assigned only once the run has returned, so a run that throws leaves the
        // earlier result and the boxes as they were.
        Ultimo = sales::ExecutarFaturamento(m_banco, Parametros());
        preencher();
    });
}

// Needs a value in Ultimo, which it dereferences without asking; SBExecutarProcessoClick sets it
// just before the call.
void TFFaturamento::preencher()
{
    const sales::ResultadoFaturamento& r = *Ultimo;
    EDinheiro->setText(moedaFat(r.CaixaDinheiro()));
    ECheques->setText(moedaFat(r.cheque));
    ECAR->setText(moedaFat(r.totalCAR));
    ESuprimentos->setText(moedaFat(r.suprimentos));
    EDescontos->setText(moedaFat(r.descontos));
    EPendencias->setText(moedaFat(r.pendencias));
    EContratos->setText(moedaFat(r.contratos));
    ENaoFaturado->setText(moedaFat(r.naoFaturado));
    ERecebido->setText(moedaFat(r.TotalRecebido()));
    EFaturamento->setText(moedaFat(r.faturado));
    encherListaFat(QSigla, r.porSigla);
    encherListaFat(QFaturador, r.porFaturador);
    encherListaFat(QVendedor, r.porVendedor);
    encherListaFat(QCliente, r.porCliente);
    // Comes last, so that the grids read lists that are already complete.
    for (ui::FonteDados* f : m_fontes) f->Atualizar();
}

// Does nothing before the first run. Afterwards a new type repeats the run with all the current
// parameters, including dates or a user changed since.
void TFFaturamento::CBTipoChange()
{
    if (Ultimo) SBExecutarProcessoClick();
}

void TFFaturamento::SpeedButton2Click()
{
    if (!Ultimo) SBExecutarProcessoClick();
    // The run just tried may have failed and left no result, and then there is nothing to print.
    if (!Ultimo) return;
    ui::ExecutarAcao([&] {
        // The discounts and the total received are passed as the texts in the boxes, so the paper
        // shows them exactly as the screen does.
        TFRel_Faturamento rel(*Ultimo, core::DadosEmpresaRelatorio(m_banco), EDescontos->text(), ERecebido->text());
        MostrarRelatorio(rel, this);
    });
}

void TFFaturamento::SpeedButton3Click()
{
    if (!Ultimo) SBExecutarProcessoClick();
    if (!Ultimo) return;
    ui::ExecutarAcao([&] {
        // The company data is read before ImprimirTexto starts, so if that read throws, no slip is
        // begun.
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
        const sales::ResultadoFaturamento r = *Ultimo;
        ImprimirTexto(PortaSlip(), TabelaAcentos::Pares18CircunflexoA,
                      [&](ImpressaoTexto& t) { sales::LayoutFaturamento40(t, empresa, r); });
    });
}

// Asks for confirmation in a dialog created by its registered name, then posts the takings and
// shows the message the posting returns. Without a registered dialog, or without its acceptance,
// nothing is posted.
void TFFaturamento::SpeedButton4Click()
{
    const QString dialogo = QStringLiteral("TFConfOperacao2");
    if (!comandos::Registrado(dialogo)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    bool confirmado = false;
    {
        // The inner block destroys the dialog before the posting begins.
        std::unique_ptr<QWidget> janela(comandos::CriarJanela(dialogo));
        // The list starts on the book the takings go to.
        if (auto* lista = janela ? janela->findChild<QComboBox*>(QStringLiteral("CBOperacao")) : nullptr) {
            const int i = lista->findText(QStringLiteral("Caixa contábil"));
            // When the text is not in the list, findText gives -1 and the dialog keeps its own
            // selection.
            if (i >= 0) lista->setCurrentIndex(i);
        }
        // A null window or one that is not a QDialog leaves confirmado false, which ends the
        // handler below.
        if (auto* d = qobject_cast<QDialog*>(janela.get())) confirmado = d->exec() == QDialog::Accepted;
    }
    if (!confirmado) return;
    ui::ExecutarAcao(
        [&] {
            // Without an earlier run a null pointer goes in, so the callee has to accept one. The
            // date is the one in the final date box at this moment.
            ui::ShowMessage(
                sales::IncluirFaturamentoNoCaixa(m_banco, Ultimo ? &*Ultimo : nullptr, DTPFinal->date(), UsuarioLogado()));
        },
        [this] { SBExecutarProcessoClick(); });
}

// Needs no earlier run and leaves Ultimo alone; of the parameters, only the two dates count.
void TFFaturamento::SpeedButton5Click()
{
    ui::ExecutarAcao([&] {
        const QList<sales::SuprimentoSangria> linhas = sales::LerSuprimentosSangrias(m_banco, DTPInicial->date(), DTPFinal->date());
        TFRel_SuprimentosSangrias rel(linhas, core::DadosEmpresaRelatorio(m_banco), DTPInicial->date(), DTPFinal->date());
        MostrarRelatorio(rel, this);
    });
}

namespace sales {

void RegistrarFaturamento()
{
    comandos::RegistrarJanela(QStringLiteral("TFFaturamento"), []() -> QWidget* {
        // The tables are declared before the window exists because its constructor already queries
        // the users.
        DeclararTabelas();
        return new TFFaturamento(bd::Bancos().Database1);
    });
}

}
