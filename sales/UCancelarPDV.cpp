/*
 * Opens a counter sale by its key and changes its cash amounts, lines and receivables, or cancels
 * it whole. `Venda` holds the rules and does the writing; the window reads the boxes, hands the
 * values over and shows the messages that come back. Two queries fill the grids: abrirVistas gives
 * them the key before opening them, and the id of the chosen row is kept for the next save, 0
 * standing for a new row. Leaving the key box opens the sale, and leaving a cash box saves the
 * cash amounts. After a failed write releVenda reads the sale again.
 */
#include "sales/UCancelarPDV.h"

#include "core/ImpressaoTexto.h"
#include "core/SaldoEstoque.h"
#include "core/AjustesInstalacao.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "sales/CounterSale.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString moedaCancelar(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }

// A read-only box also refuses the focus, so the Enter key, which moves to the next control,
// passes over the calculated amounts.
QLineEdit* campoCancelar(QWidget* pai, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(leitura);
    if (leitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}

// Held in a replaceable function object, so the printing can be exchanged without touching the
// window. The result tells SpeedButton1Click whether the receipt came out. The company data are
// read at each print.
std::function<bool(db::Database&, const sales::DadosCupom&)> TFCancelarPDV::Reimprimir =
    [](db::Database& banco, const sales::DadosCupom& d) {
        const sales::EmpresaComprovante empresa = sales::LerEmpresaComprovante(banco);
        return ImprimirTexto(config::Instalacao().ImpressoraDOS, TabelaAcentos::Pares16,
                             [&](ImpressaoTexto& t) { sales::LayoutReimpressao58(t, empresa, d); });
    };

// Both queries leave out cancelled rows, and their left joins keep a row whose product or receipt
// type is not registered, with an empty description. The receivables are further limited to origin
// '1' with an original value present. Nothing is opened here, because the key is not known until
// the user types one.
TFCancelarPDV::TFCancelarPDV(db::Database& banco, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Venda(banco), m_banco(banco),
      m_linhas(banco, QStringLiteral("SELECT e.Chave2, e.Produto, p.Descricao, e.Quantidade, e.Preco, e.Cliente, "
                                     "e.Vendedor, e.ComissVendedor FROM Estoque e "
                                     "LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                                     "WHERE e.Chave1 = :Chave AND e.Tipo = :Tipo AND e.Cancelado = 'F' ORDER BY e.Chave2")),
      m_recebiveis(banco, QStringLiteral("SELECT r.Chave2, r.Vencimento, f.Descricao, r.Documento, r.Valor2, r.Tipo "
                                         "FROM CAReceber r LEFT JOIN Cad_Faturadores f ON f.Faturador = r.Tipo "
                                         "WHERE r.Chave = :Chave AND r.Origem = '1' AND r.Cancelado = 'F' "
                                         "AND r.VLOriginal IS NOT NULL ORDER BY r.Vencimento, r.Chave2"))
{
    setObjectName(QStringLiteral("FCancelarPDV"));
    setWindowTitle(QStringLiteral("Alterar / Cancelar PDV"));
    setGeometry(238, 147, 481, 529);
    Venda.Responsavel = UsuarioLogado();
    // The types are set while the queries are still closed; prices and values are later read as
    // money and the due date as a date.
    m_linhas.SetFieldType(QStringLiteral("Preco"), db::FieldType::Money);
    m_recebiveis.SetFieldType(QStringLiteral("Valor2"), db::FieldType::Money);
    m_recebiveis.SetFieldType(QStringLiteral("Vencimento"), db::FieldType::Date);
    montar();
}

TFCancelarPDV::~TFCancelarPDV()
{
    // The grids go before the sources they show. The sources go here because the queries behind
    // them are members, destroyed only after this body ends.
    delete GradeLinhas;
    delete GradeRecebiveis;
    delete m_fonteLinhas;
    delete m_fonteRecebiveis;
}

void TFCancelarPDV::montar()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(3);

    // ---- top: the sale and its takings
    auto* topo = new QGroupBox(this);
    auto* lt = new QGridLayout(topo);
    lt->setVerticalSpacing(1);
    BitBtn1 = new QPushButton(QStringLiteral("Excluir venda"), topo);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // A push button in a dialog is an automatic default, which Enter can press. Switching that off
    // keeps Enter in a text box from deleting the sale.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFCancelarPDV::BitBtn1Click);
    lt->addWidget(BitBtn1, 0, 0, 1, 4);
    EChave = campoCancelar(topo, "EChave");
    EChave->setMaxLength(5);
    DBEDinheiro = campoCancelar(topo, "DBEDinheiro");
    DBEdit2 = campoCancelar(topo, "DBEdit2");
    DBEdit11 = campoCancelar(topo, "DBEdit11");
    DBEdit9 = campoCancelar(topo, "DBEdit9", true);
    DBEdit5 = campoCancelar(topo, "DBEdit5", true);
    MTotal = campoCancelar(topo, "MTotal", true);
    DBEdit10 = campoCancelar(topo, "DBEdit10", true);
    const QList<std::pair<const char*, QLineEdit*>> campos = {
        {"Chave", EChave},         {"Dinheiro", DBEDinheiro}, {"Cheque", DBEdit2},  {"Pendências", DBEdit11},
        {"C. a receber", DBEdit9}, {"Diferença Cartão", DBEdit5}, {"Total", MTotal}, {"Estoque", DBEdit10}};
    for (int i = 0; i < campos.size(); ++i) {
        // Four fields to a row, each taking a label row and a box row below the button. Field 5
        // gets l = 1 + (5 / 4) * 2 = 3, so its label is in row 3 and its box in row 4, both in
        // column 5 % 4 = 1.
        const int l = 1 + (i / 4) * 2;
        auto* rotulo = new QLabel(QString::fromUtf8(campos[i].first), topo);
        rotulo->setBuddy(campos[i].second);
        lt->addWidget(rotulo, l, i % 4);
        lt->addWidget(campos[i].second, l + 1, i % 4);
    }
    raiz->addWidget(topo);

    // ---- middle: the lines
    auto* meio = new QGroupBox(this);
    auto* lm = new QGridLayout(meio);
    lm->setVerticalSpacing(1);
    SpeedButton1 = new QToolButton(meio);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Imprimir"));
    SpeedButton1->setToolTip(QStringLiteral("Imprimir comprovante"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFCancelarPDV::SpeedButton1Click);
    DBCBCliente = new QComboBox(meio);
    DBCBCliente->setObjectName(QStringLiteral("DBCBCliente"));
    DBCBVendedor = new QComboBox(meio);
    DBCBVendedor->setObjectName(QStringLiteral("DBCBVendedor"));
    // The blank first entry is what the lookups fall back on when a code is not in the list. It
    // carries no data, so choosing it gives an empty code.
    DBCBCliente->addItem(QString());
    DBCBVendedor->addItem(QString());
    ui::ExecutarAcao([&] {
        db::sql::Statement st = db::sql::exec(
            m_banco, QStringLiteral("SELECT Cliente, Nome FROM Cad_Clientes WHERE Cliente <> '0000' AND Cliente <> 'AUTO' "
                                    "AND CCorrente = 'F' ORDER BY Nome"));
        while (st->next()) DBCBCliente->addItem(st->value(1).toString(), st->value(0));
        db::sql::Statement sv = db::sql::exec(m_banco, QStringLiteral("SELECT Vendedor, Nome FROM Cad_Vendedor ORDER BY Nome"));
        while (sv->next()) DBCBVendedor->addItem(sv->value(1).toString(), sv->value(0));
    });
    DBEdit1 = campoCancelar(meio, "DBEdit1");
    DBEdit12 = campoCancelar(meio, "DBEdit12");
    DBCBDescricao = campoCancelar(meio, "DBCBDescricao", true);
    DBEdit3 = campoCancelar(meio, "DBEdit3");
    DBEdit4 = campoCancelar(meio, "DBEdit4");
    lm->addWidget(SpeedButton1, 0, 0);
    lm->addWidget(new QLabel(QStringLiteral("Cliente"), meio), 0, 1);
    lm->addWidget(DBCBCliente, 0, 2, 1, 2);
    lm->addWidget(new QLabel(QStringLiteral("Vendedor"), meio), 1, 0);
    lm->addWidget(DBCBVendedor, 1, 1, 1, 2);
    const auto rotulo = [meio](const QString& texto, QWidget* caixa) {
        auto* l = new QLabel(texto, meio);
        l->setBuddy(caixa);
        return l;
    };
    lm->addWidget(rotulo(QStringLiteral("Comissão"), DBEdit1), 1, 3);
    lm->addWidget(DBEdit1, 1, 4);
    lm->addWidget(rotulo(QStringLiteral("Produto"), DBEdit12), 2, 0);
    lm->addWidget(new QLabel(QStringLiteral("Descrição do produto"), meio), 2, 1);
    lm->addWidget(rotulo(QStringLiteral("Quantidade"), DBEdit3), 2, 3);
    lm->addWidget(rotulo(QStringLiteral("Preco"), DBEdit4), 2, 4);
    lm->addWidget(DBEdit12, 3, 0);
    lm->addWidget(DBCBDescricao, 3, 1, 1, 2);
    lm->addWidget(DBEdit3, 3, 3);
    lm->addWidget(DBEdit4, 3, 4);
    m_fonteLinhas = new ui::FonteDados(&m_linhas, false);
    GradeLinhas = new ui::DBGrid(m_fonteLinhas,
                                 {{QStringLiteral("Produto"), QStringLiteral("Produto"), 70},
                                  {QStringLiteral("Descricao"), QStringLiteral("Descrição do produto"), 190},
                                  {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 70},
                                  {QStringLiteral("Preco"), QStringLiteral("Preço"), 70}},
                                 meio);
    GradeLinhas->setObjectName(QStringLiteral("GradeLinhas"));
    connect(GradeLinhas, &QAbstractItemView::clicked, this, [this] { LinhaEscolhida(); });
    lm->addWidget(GradeLinhas, 4, 0, 1, 5);
    auto* bl = new QHBoxLayout;
    // Creates the button and stores it in the member passed by reference. Without a focus policy
    // the button leaves the focus in the box being edited when clicked, and Enter does not stop on
    // it.
    auto botao = [&](QToolButton*& b, const char* nome, const char* texto, void (TFCancelarPDV::*f)(), QWidget* pai) {
        b = new QToolButton(pai);
        b->setObjectName(QLatin1String(nome));
        b->setText(QString::fromUtf8(texto));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, f);
        return b;
    };
    NavLinhas = new ui::DBNavigator(m_fonteLinhas,
                                    {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior, ui::DBNavigator::Proximo,
                                     ui::DBNavigator::Ultimo, ui::DBNavigator::Excluir},
                                    meio);
    NavLinhas->setObjectName(QStringLiteral("NavLinhas"));
    // The delete goes through the sale's rules (right, re-check, totals).
    NavLinhas->Acao = [this](ui::DBNavigator::Botao b) {
        // ExcluirLinha reloads the views itself, so this case leaves before the cursor moves. The
        // other buttons move the query and then load the row they reach into the boxes.
        if (b == ui::DBNavigator::Excluir) {
            ExcluirLinha();
            return;
        }
        switch (b) {
        case ui::DBNavigator::Primeiro: m_linhas.First(); break;
        case ui::DBNavigator::Anterior: m_linhas.Prior(); break;
        case ui::DBNavigator::Proximo: m_linhas.Next(); break;
        case ui::DBNavigator::Ultimo: m_linhas.Last(); break;
        default: break;
        }
        LinhaEscolhida();
    };
    bl->addWidget(NavLinhas);
    bl->addWidget(botao(BtIncluirLinha, "BtIncluirLinha", "Incluir", &TFCancelarPDV::IncluirLinha, meio));
    bl->addWidget(botao(BtGravarLinha, "BtGravarLinha", "Gravar", &TFCancelarPDV::GravarLinha, meio));
    bl->addStretch(1);
    lm->addLayout(bl, 5, 0, 1, 5);
    raiz->addWidget(meio, 1);

    // ---- bottom: the receivables
    auto* baixo = new QGroupBox(this);
    auto* lb = new QGridLayout(baixo);
    lb->setVerticalSpacing(1);
    DBEdit6 = campoCancelar(baixo, "DBEdit6");
    // Unlike the client and seller lists, this one has no blank entry: a type that is not listed
    // leaves the box with nothing selected.
    DBCBRecebimento = new QComboBox(baixo);
    DBCBRecebimento->setObjectName(QStringLiteral("DBCBRecebimento"));
    ui::ExecutarAcao([&] {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Faturador, Descricao FROM Cad_Faturadores ORDER BY Descricao"));
        while (st->next()) DBCBRecebimento->addItem(st->value(1).toString(), st->value(0));
    });
    DBEdit7 = campoCancelar(baixo, "DBEdit7");
    DBEdit8 = campoCancelar(baixo, "DBEdit8");
    const QList<std::pair<const char*, QWidget*>> rec = {
        {"Vencimento", DBEdit6}, {"Tipo do recebimento", DBCBRecebimento}, {"Documento", DBEdit7}, {"Valor", DBEdit8}};
    for (int i = 0; i < rec.size(); ++i) {
        auto* rotulo = new QLabel(QString::fromUtf8(rec[i].first), baixo);
        rotulo->setBuddy(rec[i].second);
        lb->addWidget(rotulo, 0, i);
        lb->addWidget(rec[i].second, 1, i);
    }
    m_fonteRecebiveis = new ui::FonteDados(&m_recebiveis, false);
    GradeRecebiveis = new ui::DBGrid(m_fonteRecebiveis,
                                     {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
                                      {QStringLiteral("Descricao"), QStringLiteral("Tipo do recebimento"), 150},
                                      {QStringLiteral("Documento"), QStringLiteral("Documento"), 80},
                                      {QStringLiteral("Valor2"), QStringLiteral("Valor"), 80}},
                                     baixo);
    GradeRecebiveis->setObjectName(QStringLiteral("GradeRecebiveis"));
    connect(GradeRecebiveis, &QAbstractItemView::clicked, this, [this] { RecebivelEscolhido(); });
    lb->addWidget(GradeRecebiveis, 2, 0, 1, 4);
    auto* br = new QHBoxLayout;
    br->addWidget(botao(BtIncluirRecebivel, "BtIncluirRecebivel", "Incluir", &TFCancelarPDV::IncluirRecebivel, baixo));
    br->addWidget(botao(BtGravarRecebivel, "BtGravarRecebivel", "Gravar", &TFCancelarPDV::GravarRecebivel, baixo));
    br->addStretch(1);
    lb->addLayout(br, 3, 0, 1, 4);
    raiz->addWidget(baixo, 1);

    // A new editable box must be added to this list, or Enter will not advance from it and leaving
    // it will go unnoticed by eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{EChave, DBEDinheiro, DBEdit2, DBEdit11, DBCBCliente, DBCBVendedor,
                                                      DBEdit1, DBEdit12, DBEdit3, DBEdit4, DBEdit6, DBCBRecebimento,
                                                      DBEdit7, DBEdit8})
        w->installEventFilter(this);
}

// Gives the boxes two behaviours: Enter moves to the next control, and leaving the key or a cash
// box acts on what was typed.
bool TFCancelarPDV::eventFilter(QObject* o, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // While the list of a combo box is open, Enter belongs to the list and picks the
            // entry.
            if (auto* cb = qobject_cast<QComboBox*>(o); cb && cb->view()->isVisible()) return false;
            focusNextChild();
            // The key is consumed here, so the dialog does not take it as a press of its default
            // button.
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(ev)->reason();
        // A popup, or another window coming to the front, takes the focus only for a while and the
        // typing is not finished. Without this test a message box shown over the window would
        // count as leaving the box and could start a save.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason) return false;
        if (o == EChave) EChaveExit();
        else if (o == DBEDinheiro || o == DBEdit2 || o == DBEdit11) GravarCaixa();
    }
    return QDialog::eventFilter(o, ev);
}

// Has three outcomes: an empty box gives a default value without complaint, a valid text gives its
// number, and a refused one shows the message and returns nothing. Callers must stop on the empty
// optional, as the user has already been told, and must test for an empty box themselves where a
// number is required.
std::optional<Exact> TFCancelarPDV::lerNumero(QLineEdit* e, const formato::CampoNumero& dominio)
{
    const formato::NumeroDigitado n = formato::LerNumeroDigitado(e->text(), dominio);
    if (n.vazio()) return Exact();
    if (!n.recusado()) return n.valor;
    ui::ErroPadrao(formato::MensagemValorInvalido(e->text(), ui::RotuloDaCaixa(e)));
    return std::nullopt;
}

std::optional<Currency> TFCancelarPDV::lerValor(QLineEdit* e)
{
    const std::optional<Exact> n = lerNumero(e, sales::ValorDoBalcao);
    if (!n) return std::nullopt;
    // Money is kept to two places, with ties going to the even digit: 2.345 becomes 2.34 and 2.355
    // becomes 2.36.
    return n->toCurrency(2, Rounding::HalfEven);
}

void TFCancelarPDV::EChaveExit()
{
    const QString chave = EChave->text().trimmed();
    // Passing through the box without changing the key must not reload the sale, which would
    // discard what is being typed in the other boxes.
    if (chave == Venda.Chave()) return;
    ui::ExecutarAcao([&] {
        // An empty key is handed to Abrir too, but gives no message. The views are refreshed
        // afterwards in either case, so they follow what `Venda` holds.
        if (!Venda.Abrir(chave) && !chave.isEmpty()) ui::ShowMessage(QStringLiteral("Venda não encontrada."));
    });
    abrirVistas();
}

// Refreshes the whole window from the sale held by `Venda`. The queries come first, because
// LinhaEscolhida and RecebivelEscolhido read their current rows, and an empty query puts the boxes
// in new-row state.
void TFCancelarPDV::abrirVistas()
{
    ui::ExecutarAcao([&] {
        m_linhas.Close();
        m_linhas.ParamByName(QStringLiteral("Chave"), Venda.Chave());
        m_linhas.ParamByName(QStringLiteral("Tipo"), estoque::tipo::Saida);
        m_linhas.Open();
        m_recebiveis.Close();
        m_recebiveis.ParamByName(QStringLiteral("Chave"), Venda.Chave());
        m_recebiveis.Open();
    });
    m_fonteLinhas->Atualizar();
    m_fonteRecebiveis->Atualizar();
    const auto& c = Venda.caixa();
    DBEDinheiro->setText(moedaCancelar(c.dinheiro));
    DBEdit2->setText(moedaCancelar(c.cheque));
    DBEdit11->setText(moedaCancelar(c.ccorrente));
    const int i = DBCBCliente->findData(Venda.contexto().cliente);
    // findData returns -1 for a client that is not listed, which becomes the blank entry at 0.
    DBCBCliente->setCurrentIndex(i < 0 ? 0 : i);
    LinhaEscolhida();
    RecebivelEscolhido();
    mostrarTotais();
}

// These four amounts are asked of `Venda` again after each change and are never computed from the
// text in the boxes.
void TFCancelarPDV::mostrarTotais()
{
    ui::ExecutarAcao([&] {
        DBEdit9->setText(moedaCancelar(Venda.AReceber()));
        DBEdit5->setText(moedaCancelar(Venda.DiferencaCartao()));
        MTotal->setText(moedaCancelar(Venda.Total()));
        DBEdit10->setText(moedaCancelar(Venda.ValorVenda()));
    });
}

// Used as the recovery step of the writes: what is on screen may no longer match the database, so
// the same key is opened again. If the sale is not found any more, the key box is emptied before
// the views are refreshed.
void TFCancelarPDV::releVenda()
{
    ui::ExecutarAcao([&] {
        if (!Venda.Abrir(Venda.Chave())) EChave->clear();
    });
    abrirVistas();
}

// The three amounts are saved together, whichever box was left, so one refused text holds back all
// of them.
void TFCancelarPDV::GravarCaixa()
{
    if (Venda.Chave().isEmpty()) return;
    const auto din = lerValor(DBEDinheiro), che = lerValor(DBEdit2), cc = lerValor(DBEdit11);
    if (!din || !che || !cc) return;
    const auto& c = Venda.caixa();
    // Amounts are compared as values and not as text: "10" over a stored 10.00 is no change. This
    // keeps merely walking through the boxes from writing.
    if (*din == c.dinheiro && *che == c.cheque && *cc == c.ccorrente) return;
    ui::ExecutarAcao(
        [&] {
            const auto r = Venda.GravarCaixa(*din, *che, *cc);
            for (const QString& m : r.mensagens) ui::ShowMessage(m);
        },
        [this] { releVenda(); });
    // The boxes are filled again from the sale, which shows the amounts it really holds whether
    // the save was accepted, turned down or failed.
    DBEDinheiro->setText(moedaCancelar(Venda.caixa().dinheiro));
    DBEdit2->setText(moedaCancelar(Venda.caixa().cheque));
    DBEdit11->setText(moedaCancelar(Venda.caixa().ccorrente));
    mostrarTotais();
}

void TFCancelarPDV::LinhaEscolhida()
{
    // A sale without lines, or no sale at all, leaves the boxes ready for a new line.
    if (!m_linhas.Active() || m_linhas.IsEmpty()) {
        IncluirLinha();
        return;
    }
    // The id tells GravarLinha which row to change, and the product as loaded lets it see whether
    // the code was edited. Both must be set together with the boxes.
    m_linhaAtual = m_linhas.FieldByName(QStringLiteral("Chave2")).AsInteger();
    m_produtoDaLinha = m_linhas.FieldByName(QStringLiteral("Produto")).AsString();
    DBEdit12->setText(m_produtoDaLinha);
    DBCBDescricao->setText(m_linhas.FieldByName(QStringLiteral("Descricao")).AsString());
    DBEdit3->setText(formato::FloatToStr(m_linhas.FieldByName(QStringLiteral("Quantidade")).AsFloat()));
    DBEdit4->setText(moedaCancelar(m_linhas.FieldByName(QStringLiteral("Preco")).AsCurrency()));
    DBEdit1->setText(formato::FloatToStr(m_linhas.FieldByName(QStringLiteral("ComissVendedor")).AsFloat()));
    const int v = DBCBVendedor->findData(m_linhas.FieldByName(QStringLiteral("Vendedor")).AsString());
    DBCBVendedor->setCurrentIndex(v < 0 ? 0 : v);
}

// Prepares a new line without writing anything; the row exists only after GravarLinha. Id 0 marks
// it as new, and the seller and commission start from those of the sale. The client box is left
// alone, since it belongs to the whole sale.
void TFCancelarPDV::IncluirLinha()
{
    m_linhaAtual = 0;
    m_produtoDaLinha.clear();
    for (QLineEdit* e : {DBEdit12, DBCBDescricao, DBEdit3, DBEdit4}) e->clear();
    const int v = DBCBVendedor->findData(Venda.contexto().vendedor);
    DBCBVendedor->setCurrentIndex(v < 0 ? 0 : v);
    DBEdit1->setText(formato::FloatToStr(Venda.contexto().comissao));
}

// Deletes the row the grid stands on, not the one remembered in `m_linhaAtual`, which is 0 once a
// new line has been started.
void TFCancelarPDV::ExcluirLinha()
{
    if (Venda.Chave().isEmpty() || !m_linhas.Active() || m_linhas.IsEmpty()) return;
    if (!ui::Confirmar(QStringLiteral("Excluir registro?"))) return;
    const qint64 id = m_linhas.FieldByName(QStringLiteral("Chave2")).AsInteger();
    ui::ExecutarAcao(
        [&] {
            const auto r = Venda.ExcluirLinha(id);
            for (const QString& m : r.mensagens) ui::ShowMessage(m);
            // A refusal only shows its messages and leaves the views, and what is in the boxes, as
            // they were.
            if (r.gravado) abrirVistas();
        },
        [this] { releVenda(); });
}

// Reads and checks the boxes one at a time and stops at the first refused one, so nothing reaches
// `Venda` until the whole line is valid.
void TFCancelarPDV::GravarLinha()
{
    if (Venda.Chave().isEmpty()) return;
    // The line's quantity as stored: thousandths, negative for a sale.
    if (DBEdit3->text().trimmed().isEmpty()) {
        // An empty quantity is refused here because lerNumero would accept it. An empty price or
        // commission does go through as the default value.
        ui::ErroPadrao(formato::MensagemValorInvalido(DBEdit3->text(), ui::RotuloDaCaixa(DBEdit3)));
        return;
    }
    const std::optional<Exact> quantidade = lerNumero(DBEdit3, sales::QuantidadeDaLinha);
    if (!quantidade) return;
    const double q = quantidade->toDouble();
    const std::optional<Currency> preco = lerValor(DBEdit4);
    if (!preco) return;
    sales::AlteracaoVendaBalcao::Linha l;
    l.id = m_linhaAtual;
    // Codes are compared and saved in capitals, so "abc1" typed over a stored "ABC1" does not
    // count as another product.
    l.produto = DBEdit12->text().trimmed().toUpper();
    l.quantidade = q;
    l.preco = *preco;
    l.cliente = DBCBCliente->currentData().toString();
    l.vendedor = DBCBVendedor->currentData().toString();
    const std::optional<Exact> comissao = lerNumero(DBEdit1, sales::PercentualDoBalcao);
    if (!comissao) return;
    l.comissao = comissao->toDouble();
    // For an existing line the flag means the code differs from the one loaded. For a new line
    // there is nothing to compare, so the price decides: left empty it reads as zero and sets the
    // flag, while 12,50 leaves it off.
    l.produtoAlterado = m_linhaAtual != 0 ? l.produto != m_produtoDaLinha : preco->isZero();
    bool gravado = false;
    ui::ExecutarAcao(
        [&] {
            const auto r = Venda.GravarLinha(l);
            for (const QString& m : r.mensagens) ui::ShowMessage(m);
            // This return leaves only the lambda. The outer flag is what tells the method to skip
            // the refresh, after a refusal as well as after a failure.
            if (!r.gravado) return;
            m_linhas.Close();
            m_linhas.Open();
            // Reopening loses the position, so the cursor is put back on the saved row. The id
            // comes from the result because a new line was sent with 0.
            m_linhas.Locate(QStringLiteral("Chave2"), QVariant(qlonglong(r.id)));
            m_recebiveis.Close();
            m_recebiveis.Open();
            gravado = true;
        },
        [this] { releVenda(); });
    if (!gravado) return;
    m_fonteLinhas->Atualizar();
    m_fonteRecebiveis->Atualizar();
    LinhaEscolhida();
    mostrarTotais();
}

void TFCancelarPDV::RecebivelEscolhido()
{
    // As with the lines, an empty list turns the boxes to a new receivable.
    if (!m_recebiveis.Active() || m_recebiveis.IsEmpty()) {
        IncluirRecebivel();
        return;
    }
    m_recebivelAtual = m_recebiveis.FieldByName(QStringLiteral("Chave2")).AsInteger();
    DBEdit6->setText(m_recebiveis.FieldByName(QStringLiteral("Vencimento")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    const int i = DBCBRecebimento->findData(m_recebiveis.FieldByName(QStringLiteral("Tipo")).AsString());
    DBCBRecebimento->setCurrentIndex(i);
    DBEdit7->setText(m_recebiveis.FieldByName(QStringLiteral("Documento")).AsString());
    DBEdit8->setText(moedaCancelar(m_recebiveis.FieldByName(QStringLiteral("Valor2")).AsCurrency()));
}

// Id 0 makes the next GravarRecebivel add a row. The receipt type keeps its last choice, which
// suits entering several of one kind.
void TFCancelarPDV::IncluirRecebivel()
{
    m_recebivelAtual = 0;
    for (QLineEdit* e : {DBEdit6, DBEdit7, DBEdit8}) e->clear();
}

void TFCancelarPDV::GravarRecebivel()
{
    if (Venda.Chave().isEmpty()) return;
    // This pattern takes days and months with one digit, such as 5/3/2024, as well as the padded
    // form that RecebivelEscolhido writes. An empty box is not a valid date and is refused too.
    const QDate venc = QDate::fromString(DBEdit6->text().trimmed(), QStringLiteral("d/M/yyyy"));
    if (!venc.isValid()) {
        ui::ErroPadrao(QStringLiteral("\"%1\" não é uma data válida").arg(DBEdit6->text()));
        return;
    }
    const std::optional<Currency> valor = lerValor(DBEdit8);
    if (!valor) return;
    sales::AlteracaoVendaBalcao::Recebivel r{m_recebivelAtual, venc, DBCBRecebimento->currentData().toString(),
                                             DBEdit7->text().trimmed(), *valor};
    bool gravado = false;
    ui::ExecutarAcao(
        [&] {
            const auto res = Venda.GravarRecebivel(r);
            for (const QString& m : res.mensagens) ui::ShowMessage(m);
            if (!res.gravado) return;
            m_recebiveis.Close();
            // Unlike GravarLinha, no Locate follows: the boxes then show the row the reopened
            // query stands on, in due date order, which need not be the one just saved.
            m_recebiveis.Open();
            gravado = true;
        },
        [this] { releVenda(); });
    if (!gravado) return;
    m_fonteRecebiveis->Atualizar();
    RecebivelEscolhido();
    mostrarTotais();
}

void TFCancelarPDV::BitBtn1Click()
{
    ui::ExecutarAcao(
        [&] {
            const auto r = Venda.ExcluirVenda();
            for (const QString& m : r.mensagens) ui::ShowMessage(m);
            // Clearing the box by code does not run EChaveExit, which answers only to a loss of
            // focus. The refresh after the action is therefore needed to show the result.
            if (r.gravado) EChave->clear();
        },
        [this] { releVenda(); });
    abrirVistas();
}

void TFCancelarPDV::SpeedButton1Click()
{
    // Without an open sale or a printing function the button does nothing.
    if (Venda.Chave().isEmpty() || !Reimprimir) return;
    ui::ExecutarAcao([&] {
        if (!Reimprimir(m_banco, Venda.DadosReimpressao())) ui::ShowMessage(QStringLiteral("O comprovante não foi impresso."));
    });
}

// Accepting, rejecting, Esc and the title bar's close button all end in this method, so the check
// placed here covers each way out.
void TFCancelarPDV::done(int r)
{
    // PodeFechar answers with an empty text when the window may close, and otherwise with the
    // reason to show. The `false` is the answer used if the check itself fails, which keeps the
    // window open.
    const bool pode = ui::ExecutarAcao([&] {
        const QString m = Venda.PodeFechar();
        if (!m.isEmpty()) ui::ShowMessage(m);
        return m.isEmpty();
    }, false);
    if (!pode) return;
    QDialog::done(r);
}
