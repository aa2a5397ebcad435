/*
 * Runs a counter sale in one window: a client panel, the entry of lines, the list of open lines
 * and the payments. The event filter drives it: Enter runs the action of the focused field, and
 * losing focus validates it, with a refused value sending the cashier back. Leaving the client
 * panel gives the sale its client and its key; lines are then written under that key and payments
 * build up in Venda. Closing the sale or leaving it pending clears the key and reopens the panel
 * for the next client. When a write is refused, the window is redrawn from the sale as stored.
 */
#include "sales/UVendAuto5.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/ECF.h"
#include "core/ImpressaoTexto.h"
#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "core/SaldoEstoque.h"
#include "core/AjustesInstalacao.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "sales/TabelasVendas.h"
#include "sales/UCancelarPDV.h"
#include "sales/URecFaturado5.h"
#include "sales/UVendAuto.h"

#include <QFontMetrics>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

using sales::CounterSale;
namespace msg = sales::msgbalcao;
namespace msg5 = sales::msgbalcao5;

namespace {

QString moedaPainel5(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }

// A read-only box also loses its focus policy, so Tab and clicks pass it by and it raises no exit
// handling.
QLineEdit* campoPainel5(QWidget* pai, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(leitura);
    if (leitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}

// The lambda defers to TFVendaAuto until a product is actually searched, so nothing of that class
// is read while statics are still being initialised.
std::function<QString()> TFVendaAuto5::LocalizarProduto = [] { return TFVendaAuto::LocalizarProduto(); };

// A replaceable hook whose default runs the dialog modally: exec() returns once it is closed, and
// EParcelasExit clears the receipt fields after that.
std::function<void(db::Database&, const QList<qint64>&, double, Currency)> TFVendaAuto5::MostrarRecFaturado =
    [](db::Database& banco, const QList<qint64>& ids, double taxa, Currency valor) {
        TFRecFaturado5 d(banco, ids, taxa, valor);
        d.exec();
    };

// The query lists the lines of one sale that are still open (Faturado '0'). Outgoing quantities
// are stored negative, hence the factor -1 in Total: a line of -2 at 10.00 shows 20.00. Chave2 is
// selected because ExcluirLinha identifies the line by it.
TFVendaAuto5::TFVendaAuto5(db::Database& banco, int tipo, QWidget* pai)
    : JanelaBalcao(banco, sales::VarianteDoTipo(tipo), pai), m_tipo(tipo),
      m_clientes(banco, QStringLiteral("Cad_Clientes")),
      m_linhas(banco, QStringLiteral("SELECT Chave2, Produto, Descricao, Quantidade, Preco, Preco * Quantidade * -1 AS Total "
                                     "FROM Estoque WHERE Chave1 = :Chave AND Faturado = '0' AND Tipo = :Tipo "
                                     "ORDER BY Chave2"))
{
    setObjectName(QStringLiteral("FVendaAuto5"));
    setWindowTitle(QStringLiteral("PDV"));
    m_linhas.SetFieldType(QStringLiteral("Preco"), db::FieldType::Money);
    m_linhas.SetFieldType(QStringLiteral("Total"), db::FieldType::Money);
    // The stock of every product once, by one grouped statement.
    m_estoque = sales::EstoqueNaAbertura(banco);
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Vendedor, Nome, Comissao FROM Cad_Vendedor ORDER BY Nome"));
        while (st->next()) m_vendedores.append({st->value(0).toString(), st->value(1).toString(), st->value(2).toDouble()});
        // Checked after the loop, because a false from next() does not by itself tell the end of
        // the rows from a failed fetch.
        db::sql::checkFetch(*st);
    }
    // The sellers must be loaded by now, since montar() fills both seller boxes from m_vendedores.
    // The payment fields can be closed only once montar() has created them.
    montar();
    camposPagamento(false);
    resize(788, 493);
    move(4, 4);
}

TFVendaAuto5::~TFVendaAuto5()
{
    // No focus change may reach the panel while its controls go.
    disconnect(qApp, nullptr, this, nullptr);
    // Bound controls leave their sources before the datasets go.
    delete GBCliente;
    // Left to the QWidget base, these children would be deleted after the members m_clientes and
    // m_linhas are already gone. The two sources go last because the controls are bound to them.
    delete DBGEstoque;
    delete DBNavigator1;
    delete m_fonteClientes;
    delete m_fonteLinhas;
}

// Builds the controls from top to bottom. Each data source is made before the controls bound to
// it, and the event filter and the focus tracking come last, when the widgets they refer to exist.
void TFVendaAuto5::montar()
{
    auto* barra = new QMenuBar(this);
    QMenu* menu = barra->addMenu(QStringLiteral("&Opções"));
    Impressao1 = criarAcao(menu, "Impressao1", "Impressão", QKeySequence(Qt::Key_F12), [this] { Impressao1Click(); });
    Pendencia1 = criarAcao(menu, "Pendencia1", "Pendência", QKeySequence(Qt::Key_F10), [this] { Pendencia1Click(); });
    Produtos1 = criarAcao(menu, "Produtos1", "Produtos", QKeySequence(Qt::Key_F2), [this] { Produtos1Click(); });
    Recebimento1 =
        criarAcao(menu, "Recebimento1", "Recebimento", QKeySequence(Qt::Key_F11), [this] { Recebimento1Click(); }, false);
    Fechar1 = new QAction(QStringLiteral("Fechar"), this);
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(Fechar1, &QAction::triggered, this, &QWidget::close);
    menu->addAction(Fechar1);
    // The shortcut context looks at the widgets an action was added to, so the action goes on the
    // window as well as in the menu; Alt+F4 then works from whichever child has the focus.
    addAction(Fechar1);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 0, 4, 4);
    raiz->setSpacing(3);
    raiz->setMenuBar(barra);

    // ---- client panel
    filtrarClientes(m_clientes);
    // ECPF is a plain box, not bound to the dataset, so its text is copied into CGC just before
    // the record is written. An empty box leaves CGC as it is.
    m_clientes.BeforePost = [this](db::Dataset& d) {
        if (!ECPF->text().trimmed().isEmpty()) d.FieldByName(QStringLiteral("CGC")).SetAsString(ECPF->text().trimmed());
        prepararClienteNovo(d);
    };
    m_clientes.Open();
    m_fonteClientes = new ui::FonteDados(&m_clientes, true);

    GBCliente = new QGroupBox(QStringLiteral("Informações cadastrais"), this);
    GBCliente->setObjectName(QStringLiteral("GBCliente"));
    auto* lc = new QGridLayout(GBCliente);
    lc->setVerticalSpacing(1);
    ECPF = campoPainel5(GBCliente, "ECPF");
    auto dbedit = [&](const char* nome, const char* campo) {
        auto* e = new ui::DBEdit(m_fonteClientes, QString::fromLatin1(campo), GBCliente);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    DBEdit1 = dbedit("DBEdit1", "Inscricao");
    ECliente = dbedit("ECliente", "Nome");
    DBEdit10 = dbedit("DBEdit10", "Fone");
    DBEdit11 = dbedit("DBEdit11", "Nascimento");
    DBEdit8 = dbedit("DBEdit8", "CEP");
    DBEdit4 = dbedit("DBEdit4", "Endereco");
    DBEdit5 = dbedit("DBEdit5", "Bairro");
    DBEdit7 = dbedit("DBEdit7", "UF");
    DBEdit6 = dbedit("DBEdit6", "Cidade");
    int linha = 0;
    // Captures the row counter by reference, so the ++linha between calls moves on to the next
    // row. A pair takes two grid columns: col 0 uses 0 and 1, col 1 uses 2 and 3. The five rows
    // made this way are what the name search in column 4 spans.
    auto par = [&](const char* rotulo, QWidget* w, int col) {
        lc->addWidget(new QLabel(QString::fromUtf8(rotulo), GBCliente), linha, col * 2);
        lc->addWidget(w, linha, col * 2 + 1);
    };
    par("CPF", ECPF, 0);
    par("Identidade", DBEdit1, 1);
    ++linha;
    par("Nome", ECliente, 0);
    par("Fone", DBEdit10, 1);
    ++linha;
    par("Nascimento", DBEdit11, 0);
    par("CEP", DBEdit8, 1);
    ++linha;
    par("Endereço", DBEdit4, 0);
    par("Bairro", DBEdit5, 1);
    ++linha;
    par("UF", DBEdit7, 0);
    par("Cidade", DBEdit6, 1);
    auto* nomes = new QVBoxLayout;
    nomes->addWidget(new QLabel(QStringLiteral("Localizar cliente por nome"), GBCliente));
    ELocalizar = campoPainel5(GBCliente, "ELocalizar");
    nomes->addWidget(ELocalizar);
    DBGrid1 = new ui::DBGrid(m_fonteClientes, {{QStringLiteral("Nome"), QStringLiteral("Nome do cliente"), 200}}, GBCliente);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] { DBGrid1CellClick(); });
    nomes->addWidget(DBGrid1);
    lc->addLayout(nomes, 0, 4, 5, 1);
    lc->setColumnStretch(1, 2);
    lc->setColumnStretch(3, 1);
    lc->setColumnStretch(4, 2);
    raiz->addWidget(GBCliente);

    // ---- line entry
    auto* gLinha = new QGroupBox(this);
    auto* ll = new QGridLayout(gLinha);
    ll->setVerticalSpacing(1);
    EPedido = campoPainel5(gLinha, "EPedido");
    EPedido->setMaxLength(5);
    EChave = campoPainel5(gLinha, "EChave", true);
    EProduto = campoPainel5(gLinha, "EProduto");
    EDescricaoProduto = campoPainel5(gLinha, "EDescricaoProduto", true);
    CBVendedor = new QComboBox(gLinha);
    CBVendedor->setObjectName(QStringLiteral("CBVendedor"));
    CBVendedor02 = new QComboBox(gLinha);
    CBVendedor02->setObjectName(QStringLiteral("CBVendedor02"));
    for (QComboBox* c : {CBVendedor, CBVendedor02}) {
        // The blank first entry stands for no seller. Index 0 is what the resets select,
        // CBVendedorExit tests for the empty text, and vendedorPorNome answers it with nullopt.
        c->addItem(QString());
        for (const sales::VendedorBalcao& v : m_vendedores) c->addItem(v.nome);
    }
    // Shown rather than typed: the value comes from CBVendedorExit and CBDescontoClick. The second
    // seller's commission is open to the cashier.
    EComissao = campoPainel5(gLinha, "EComissao", true);
    EComissao2 = campoPainel5(gLinha, "EComissao2");
    CBDesconto = new QCheckBox(QStringLiteral("DC"), gLinha);
    CBDesconto->setObjectName(QStringLiteral("CBDesconto"));
    // Connected to clicked, which setChecked() does not emit, so clearing the box after a line is
    // written does not recalculate price and commission.
    connect(CBDesconto, &QCheckBox::clicked, this, [this] { CBDescontoClick(); });
    CBTroca = new QCheckBox(QStringLiteral("TR"), gLinha);
    CBTroca->setObjectName(QStringLiteral("CBTroca"));
    EQuantidade = campoPainel5(gLinha, "EQuantidade");
    MPreco = campoPainel5(gLinha, "MPreco");
    MEstoque = campoPainel5(gLinha, "MEstoque", true);
    // Two rows: the sale and the product, then sellers, quantity and price.
    const QList<QList<std::pair<const char*, QWidget*>>> linhas = {
        {{"Pedido", EPedido}, {"Chave", EChave}, {"Produto", EProduto}, {"Descrição", EDescricaoProduto},
         {"Estoque", MEstoque}},
        {{"Nome do vendedor 01", CBVendedor}, {"%", EComissao}, {"Nome do vendedor 02", CBVendedor02},
         {"%", EComissao2}, {"", CBDesconto}, {"", CBTroca}, {"QTD", EQuantidade}, {"Preço", MPreco}}};
    auto* l0 = new QHBoxLayout;
    auto* l1 = new QHBoxLayout;
    for (int i = 0; i < 2; ++i)
        for (const auto& [rotulo, w] : linhas[i]) {
            auto* col = new QVBoxLayout;
            col->setSpacing(0);
            auto* l = new QLabel(QString::fromUtf8(rotulo), gLinha);
            l->setBuddy(w);
            col->addWidget(l);
            col->addWidget(w);
            // Names and descriptions get three parts of the spare width against one part for the
            // other fields of the row.
            const bool larga = w == EDescricaoProduto || w == CBVendedor || w == CBVendedor02;
            (i == 0 ? l0 : l1)->addLayout(col, larga ? 3 : 1);
        }
    ll->addLayout(l0, 0, 0);
    ll->addLayout(l1, 1, 0);
    raiz->addWidget(gLinha);

    // ---- lines and payments
    auto* baixo = new QHBoxLayout;
    auto* gGrade = new QVBoxLayout;
    m_fonteLinhas = new ui::FonteDados(&m_linhas, false);
    DBGEstoque = new ui::DBGrid(m_fonteLinhas,
                                {{QStringLiteral("Produto"), QStringLiteral("Produto"), 70},
                                 {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 200},
                                 {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 70},
                                 {QStringLiteral("Preco"), QStringLiteral("Preço"), 70},
                                 {QStringLiteral("Total"), QStringLiteral("Total"), 80}},
                                this);
    DBGEstoque->setObjectName(QStringLiteral("DBGEstoque"));
    DBGEstoque->setFocusPolicy(Qt::NoFocus);
    gGrade->addWidget(DBGEstoque, 1);
    DBNavigator1 = new ui::DBNavigator(m_fonteLinhas,
                                       {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior, ui::DBNavigator::Proximo,
                                        ui::DBNavigator::Ultimo, ui::DBNavigator::Excluir},
                                       this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Deletion is taken over from the navigator: ExcluirLinha asks first, deletes through the sale
    // and reopens the list, so the total stays in step with the lines. The false return stops the
    // navigator's own action; the movement buttons go through unchanged.
    DBNavigator1->BeforeAction = [this](ui::DBNavigator::Botao b) {
        if (b != ui::DBNavigator::Excluir) return true;
        ExcluirLinha();
        return false;
    };
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(DBNavigator1);
    // Creates the button, stores it in the member passed by reference and connects its handler.
    // Without a focus policy, a click leaves the focus in the current field and so does not
    // trigger that field's exit checks.
    auto botao = [&](QToolButton*& b, const char* nome, const char* texto, void (TFVendaAuto5::*f)()) {
        b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(texto));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, f);
        botoes->addWidget(b);
    };
    botao(SBCancelaVenda, "SBCancelaVenda", "Cancelar venda", &TFVendaAuto5::SBCancelaVendaClick);
    botao(SBCancelaCupom, "SBCancelaCupom", "Cancelar cupom fiscal", &TFVendaAuto5::SBCancelaCupomClick);
    botao(SBReducaoZ, "SBReducaoZ", "Redução Z", &TFVendaAuto5::SBReducaoZClick);
    botao(SBLeituraX, "SBLeituraX", "Leitura X", &TFVendaAuto5::SBLeituraXClick);
    botao(SBBaixa, "SBBaixa", "Alterar / excluir vendas", &TFVendaAuto5::SBBaixaClick);
    botoes->addStretch(1);
    baixo->addLayout(gGrade, 3);

    auto* gPag = new QGroupBox(this);
    auto* lp = new QGridLayout(gPag);
    lp->setVerticalSpacing(1);
    EDesconto1 = campoPainel5(gPag, "EDesconto1");
    EDesconto2 = campoPainel5(gPag, "EDesconto2");
    EDinheiro = campoPainel5(gPag, "EDinheiro");
    ECheque = campoPainel5(gPag, "ECheque");
    EFaturador = campoPainel5(gPag, "EFaturador");
    EFaturador->setMaxLength(2);
    EFaturadorValor = campoPainel5(gPag, "EFaturadorValor");
    ENomeFaturador = campoPainel5(gPag, "ENomeFaturador", true);
    EVencimento = new QDateEdit(gPag);
    EVencimento->setObjectName(QStringLiteral("EVencimento"));
    EVencimento->setCalendarPopup(true);
    EVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The first due date is proposed thirty days ahead; the same default is put back after a
    // receipt is entered and after the sale is closed.
    EVencimento->setDate(QDate::currentDate().addDays(30));
    EParcelas = campoPainel5(gPag, "EParcelas");
    EParcelas->setMaxLength(2);
    int lin = 0;
    auto parP = [&](const char* rotulo, QWidget* w, int col = 0) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), gPag);
        l->setBuddy(w);
        lp->addWidget(l, lin, col * 2);
        lp->addWidget(w, lin, col * 2 + 1);
    };
    parP("Desconto %", EDesconto1);
    parP("Desconto $", EDesconto2, 1);
    ++lin;
    parP("Dinheiro", EDinheiro);
    parP("Cheque", ECheque, 1);
    ++lin;
    parP("Tp recebim.", EFaturador);
    parP("Valor", EFaturadorValor, 1);
    ++lin;
    // The payer's name takes a whole row of four grid columns, and lin advances in the same
    // expression for the pair that follows.
    lp->addWidget(ENomeFaturador, lin++, 0, 1, 4);
    parP("1º vencto.", EVencimento);
    parP("Parcelas", EParcelas, 1);
    ++lin;
    auto rotuloGrande = [&](QLabel*& l, const char* nome, const char* rotulo) {
        l = new QLabel(gPag);
        l->setObjectName(QLatin1String(nome));
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 3);
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // The height is fixed from the enlarged font plus both frame edges, so the panel keeps its
        // size when its text is cleared between sales.
        l->setMinimumHeight(QFontMetrics(f).height() + 2 * l->frameWidth());
        lp->addWidget(new QLabel(QString::fromUtf8(rotulo), gPag), lin, 0);
        lp->addWidget(l, lin++, 1, 1, 3);
    };
    rotuloGrande(ETotal, "ETotal", "Total");
    rotuloGrande(EPagamento, "EPagamento", "Pagamento");
    rotuloGrande(ETroco, "ETroco", "Troco");
    lp->setRowStretch(lin, 1);
    lp->setColumnStretch(1, 1);
    lp->setColumnStretch(3, 1);
    // 70 is a floor, not a fixed width: a field whose size hint is 55 gets 70, while one with a
    // hint of 90 keeps 90.
    for (QWidget* w : std::initializer_list<QWidget*>{EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador,
                                                      EFaturadorValor, EVencimento, EParcelas})
        w->setMinimumWidth(std::max(70, w->minimumSizeHint().width()));
    baixo->addWidget(gPag, 2);
    raiz->addLayout(baixo, 1);
    // The navigator and the buttons take the window's whole width.
    raiz->addLayout(botoes);

    // eventFilter sees just the widgets listed here. A new entry field must be added to this list,
    // or Enter and the exit checks will not work in it, and to the tab order below as well.
    for (QWidget* w : std::initializer_list<QWidget*>{ECPF, DBEdit1, ECliente, DBEdit10, DBEdit11, DBEdit8, DBEdit4,
                                                      DBEdit5, DBEdit7, DBEdit6, ELocalizar, EPedido, EProduto,
                                                      EDescricaoProduto, CBVendedor, EComissao, CBVendedor02, EComissao2,
                                                      EQuantidade, MPreco, EDesconto1, EDesconto2, EDinheiro, ECheque,
                                                      EFaturador, EFaturadorValor, EVencimento, EParcelas})
        w->installEventFilter(this);
    // The client panel in the order its fields are listed, then the sale.
    ui::DefinirOrdemTab(this, {ECPF, DBEdit1, ECliente, DBEdit10, DBEdit11, DBEdit8, DBEdit4, DBEdit5, DBEdit7, DBEdit6,
                               EPedido, EProduto, EDescricaoProduto, CBVendedor, EComissao, CBVendedor02, EComissao2,
                               EQuantidade, MPreco, EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador,
                               EFaturadorValor, EVencimento, EParcelas});
    // textEdited reports typing alone, so clearing the box from code, as Pendencia1Click does,
    // starts no search.
    connect(ELocalizar, &QLineEdit::textEdited, this, [this] { ELocalizarChange(); });
    // Detects the focus leaving the client panel as a whole, which the exit of a single field
    // cannot tell. Moving between two fields inside the panel does nothing. A null widget on
    // either side means the focus came from or went outside the application, which does not count
    // as leaving. Once a line has disabled the panel, SairDoPainel is no longer run from here.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        if (!antes || !agora || !isAncestorOf(agora)) return;
        const bool deixou = GBCliente->isAncestorOf(antes) && !GBCliente->isAncestorOf(agora);
        if (deixou && GBCliente->isEnabled()) SairDoPainel();
    });
    mostrarTotal();
}

void TFVendaAuto5::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placement and the initial focus belong to the first showing; when the window is shown again
    // it stays where the user left it.
    if (m_posicionada) return;
    m_posicionada = true;
    ui::PosicionarNaAreaMDI(this, 788, 1 << 20, 493);
    ECPF->setFocus();
}

// ---- client panel

void TFVendaAuto5::ELocalizarChange()
{
    // Locate moves the current record, so the search waits while a client is being inserted or
    // edited. The match is on the start of the name without regard to case: "mar" can stop at
    // "Maria".
    if (m_clientes.state() != db::State::Browse) return;
    m_clientes.Locate(QStringLiteral("Nome"), ELocalizar->text(), db::PartialKey | db::CaseInsensitive);
}

void TFVendaAuto5::DBGrid1CellClick()
{
    // ECPF is not bound to the record, so the chosen client's CGC has to be copied by hand.
    // BeforePost later writes the content of that box back to the record.
    if (m_clientes.state() == db::State::Browse && !m_clientes.IsEmpty())
        ECPF->setText(m_clientes.FieldByName(QStringLiteral("CGC")).AsString());
}

// Returns false to hold the cashier on the CPF. An empty box passes, and so does a client record
// being inserted or edited, as there is nothing to search for then. A known CPF moves the panel to
// that client; an unknown one either starts a new record or, if the cashier declines, is refused.
bool TFVendaAuto5::ECPFExit()
{
    const QString t = ECPF->text().trimmed();
    if (t.isEmpty() || m_clientes.state() != db::State::Browse) return true;
    const bool achado = ui::ExecutarAcao([&] {
        if (const std::optional<QString> codigo = sales::ClientePorCPF(m_banco, t)) {
            // The panel moves to the client found: the sale goes to whom the CPF names.
            m_clientes.Locate(QStringLiteral("Cliente"), *codigo);
            m_novoCliente = false;
            return true;
        }
        if (ui::Confirmar(msg5::CadastrarCliente)) {
            // The new record stays in insertion while the cashier fills the panel, and
            // SairDoPainel posts it. Until then a further exit from ECPF returns early, so the
            // question is not repeated. The focus goes to the name, still inside the panel, so the
            // move does not count as leaving it.
            m_clientes.Insert();
            m_fonteClientes->Atualizar();
            m_novoCliente = true;
            ECliente->setFocus();
            return true;
        }
        return false;
    }, false);
    if (achado) return true;
    m_novoCliente = false;
    return false;
}

// Fixes who the sale is for. It saves the client record if one is being changed, copies the client
// into Venda, makes sure there is a key, and reloads the lines, total and client percentage from
// the database.
void TFVendaAuto5::SairDoPainel()
{
    ui::ExecutarAcao([&] {
        if (m_clientes.state() != db::State::Browse) {
            // If the record is not accepted, the sale keeps its former client and no key is taken.
            if (!m_clientes.Post()) return;
            m_fonteClientes->Atualizar();
        }
        const bool comCliente = !m_clientes.IsEmpty() && !ECliente->text().trimmed().isEmpty();
        if (comCliente)
            Venda.Cliente = {m_clientes.FieldByName(QStringLiteral("Cliente")).AsString(),
                             m_clientes.FieldByName(QStringLiteral("Nome")).AsString(),
                             m_clientes.FieldByName(QStringLiteral("Classificacao")).AsString()};
        else Venda.Cliente = {};
        // A key is taken only when the sale has none, so going back into the panel and out again
        // continues the same sale.
        if (Venda.ChaveVenda.isEmpty()) {
            Venda.GarantirChave();
            EChave->setText(Venda.ChaveVenda);
        }
        abrirLinhas();
        Venda.TotalCupom = sales::TotalLinhasBalcao5(m_banco, Venda.ChaveVenda);
        mostrarTotal();
        // Used by prepararLinha for products looked up from now on; without a client the
        // percentage is zero.
        m_percentualCliente = comCliente ? sales::PercentualDaClasse(m_banco, Venda.Cliente.classificacao) : 0;
    });
}

// Reloads the grid for the current key. The dataset is closed first so that the new parameters
// take effect on opening, and the cursor goes to the last line, the one with the highest Chave2.
void TFVendaAuto5::abrirLinhas()
{
    m_linhas.Close();
    m_linhas.ParamByName(QStringLiteral("Chave"), Venda.ChaveVenda);
    m_linhas.ParamByName(QStringLiteral("Tipo"), estoque::tipo::Saida);
    m_linhas.Open();
    m_linhas.Last();
    m_fonteLinhas->Atualizar();
}

// The commission proposed for both sellers comes from the client's record, not from the seller's.
// With no record or a blank name it is 0.
double TFVendaAuto5::comissaoDoCliente()
{
    if (m_clientes.IsEmpty() || ECliente->text().trimmed().isEmpty()) return 0;
    return m_clientes.FieldByName(QStringLiteral("Comissao")).AsCurrency().toDouble();
}

// Compares the whole name exactly, as the boxes are filled from the same list. If two sellers
// share a name, the first one loaded is returned.
std::optional<sales::VendedorBalcao> TFVendaAuto5::vendedorPorNome(const QString& nome) const
{
    if (nome.isEmpty()) return std::nullopt;
    for (const sales::VendedorBalcao& v : m_vendedores)
        if (v.nome == nome) return v;
    return std::nullopt;
}

// ---- line entry

void TFVendaAuto5::EProdutoEnter()
{
    EProduto->setText(EProduto->text().toUpper());
    const QString codigo = EProduto->text().trimmed();
    const bool lido = ui::ExecutarAcao([&] {
        // Three outcomes follow. An empty code clears m_produto and ends quietly, a known code
        // goes on to prepararLinha, and an unknown one offers to register the product or returns
        // the focus to the code.
        m_produto = codigo.isEmpty() ? std::nullopt : sales::ProdutoBalcaoPainel(m_banco, codigo);
        if (!m_produto && !codigo.isEmpty()) {
            if (ui::Confirmar(msg5::CadastrarProduto)) {
                // Set before the focus moves: this flag is what makes EDescricaoProdutoExit
                // register the product when the description is left. The description box is opened
                // just for that time.
                m_cadastrandoProduto = true;
                EDescricaoProduto->setReadOnly(false);
                EDescricaoProduto->setFocusPolicy(Qt::StrongFocus);
                EDescricaoProduto->setFocus();
            } else {
                EProduto->setFocus();
            }
            return false;
        }
        return true;
    }, false);
    if (!lido) return;
    if (!m_produto) return;
    EDescricaoProduto->setText(m_produto->descricao);
    prepararLinha();
}

void TFVendaAuto5::EDescricaoProdutoExit()
{
    if (!m_cadastrandoProduto) return;
    // Cleared before the work starts, so that another loss of focus, for instance to a message
    // shown below, cannot register the product twice.
    m_cadastrandoProduto = false;
    EDescricaoProduto->setReadOnly(true);
    EDescricaoProduto->setFocusPolicy(Qt::NoFocus);
    try {
        const QString recusa =
            sales::CadastrarProdutoBalcao(m_banco, EProduto->text().trimmed(), EDescricaoProduto->text().trimmed());
        // A text returned here is the reason for refusal; an empty one means the product was
        // registered.
        if (!recusa.isEmpty()) {
            ui::ShowMessage(recusa);
            EProduto->setFocus();
            return;
        }
        // Read back from the database, so the line uses the product as stored, in the same form
        // EProdutoEnter would have loaded it.
        m_produto = sales::ProdutoBalcaoPainel(m_banco, EProduto->text().trimmed());
    } catch (const ErroComMensagem& e) {
        // Told, and the cashier is back on the product's code.
        ui::ErroPadrao(e.mensagem());
        EProduto->setFocus();
        return;
    }
    if (m_produto) prepararLinha();
}

// Fills the entry fields for m_produto, which the caller must have set. It shows the stock and the
// price and sends the cashier to the seller.
void TFVendaAuto5::prepararLinha()
{
    EPagamento->clear();
    // Besides wiping the last sale's change, this matters for credit: EQuantidadeEnter asks for
    // the limit check only while ETroco is empty.
    ETroco->clear();
    // The figure comes from the map loaded when the window opened, so sales made since then are
    // not reflected. It is shown with three decimals, and trimming removes the padding to ten
    // places.
    MEstoque->setText(formato::Format(QStringLiteral("%10.3n"), {m_estoque.value(m_produto->produto)}).trimmed());
    // The DC box chooses between the product's two prices; the client's percentage is applied to
    // the chosen one afterwards.
    const Currency base = CBDesconto->isChecked() ? m_produto->grosso : m_produto->precoTabela;
    m_precoLista = sales::PrecoLista(base, m_percentualCliente);
    MPreco->setText(moedaPainel5(m_precoLista));
    CBVendedor->setFocus();
}

// Clears what belongs to the product just handled. The sellers and their commissions stay, so the
// next product can be entered for the same people.
void TFVendaAuto5::limparValores()
{
    for (QLineEdit* e : {EProduto, EDescricaoProduto, EQuantidade, MEstoque, MPreco}) e->clear();
    m_produto.reset();
}

void TFVendaAuto5::CBVendedorExit()
{
    // A blank first seller abandons the line: the entries are wiped and the cashier returns to the
    // client's CPF.
    if (CBVendedor->currentText().isEmpty()) {
        limparValores();
        EComissao->clear();
        ECPF->setFocus();
        return;
    }
    // A commission already shown is kept, including the one left from the previous line; choosing
    // another seller does not replace it.
    if (EComissao->text().trimmed().isEmpty()) EComissao->setText(formato::FloatToStr(comissaoDoCliente()));
}

void TFVendaAuto5::CBVendedor02Exit()
{
    // The second seller is optional, so a blank name is accepted and no commission is proposed for
    // it.
    if (!CBVendedor02->currentText().isEmpty() && EComissao2->text().trimmed().isEmpty())
        EComissao2->setText(formato::FloatToStr(comissaoDoCliente()));
}

// Blank counts as 0. Text that cannot be read as a commission is reported under the field's label,
// and the false return brings the focus back.
bool TFVendaAuto5::EComissaoExit(QLineEdit* campo)
{
    if (campo->text().trimmed().isEmpty()) campo->setText(QStringLiteral("0"));
    if (!sales::LerComissao(campo->text())) {
        ui::ShowMessage(formato::MensagemValorInvalido(campo->text(), ui::RotuloDaCaixa(campo)));
        return false;
    }
    return true;
}

void TFVendaAuto5::CBDescontoClick()
{
    // With no product loaded the box merely changes state; prepararLinha reads it when the next
    // product arrives.
    if (EProduto->text().trimmed().isEmpty() || !m_produto) return;
    const bool dc = CBDesconto->isChecked();
    m_precoLista = dc ? m_produto->grosso : m_produto->precoTabela;
    const double c = sales::LerComissao(EComissao->text()).value_or(0);
    EComissao->setText(formato::FloatToStr(sales::ComissaoDC(c, dc)));
    MPreco->setText(moedaPainel5(m_precoLista));
    EQuantidade->setFocus();
}

bool TFVendaAuto5::MPrecoExit()
{
    // A readable price is rewritten in money format; an unreadable one gives nullopt, and the
    // false return keeps the cashier on the price.
    const std::optional<Currency> p = valorCampo(MPreco);
    if (p) MPreco->setText(moedaPainel5(*p));
    return p.has_value();
}

// Writes the line when Enter is pressed on the quantity. The checks run from the quantity to the
// product, the first seller and the price, and stop at the first failure, usually with the focus
// on the field to correct. What passes is gathered in an EntradaLinha5 and handed to the sale.
void TFVendaAuto5::EQuantidadeEnter()
{
    // Enter on an empty quantity abandons the line: product, price, first seller and commission
    // are wiped and the focus returns to the client.
    if (EQuantidade->text().trimmed().isEmpty()) {
        limparValores();
        CBVendedor->setCurrentIndex(0);
        EComissao->clear();
        ECPF->setFocus();
        return;
    }
    const std::optional<double> q = sales::LerQuantidadeBalcao(EQuantidade->text(), CBTroca->isChecked());
    if (!q) {
        ui::ShowMessage(formato::MensagemValorInvalido(EQuantidade->text(), ui::RotuloDaCaixa(EQuantidade)));
        return;
    }
    if (!m_produto) {
        EProduto->setFocus();
        return;
    }
    const std::optional<sales::VendedorBalcao> v1 = vendedorPorNome(CBVendedor->currentText());
    if (!v1) {
        ui::ShowMessage(msg::VendedorIndefinido);
        CBVendedor->setFocus();
        return;
    }
    sales::EntradaLinha5 e;
    e.produto = *m_produto;
    e.precoLista = m_precoLista;
    const std::optional<Currency> preco = valorCampo(MPreco);
    if (!preco) {
        MPreco->setFocus();
        return;
    }
    e.preco = *preco;
    e.quantidade = *q;
    if (!ECliente->text().trimmed().isEmpty() && !m_clientes.IsEmpty()) {
        e.cliente = m_clientes.FieldByName(QStringLiteral("Cliente")).AsString();
        e.nomeCliente = m_clientes.FieldByName(QStringLiteral("Nome")).AsString();
    }
    e.vendedor = *v1;
    // The commission on screen replaces the one loaded with the seller, and a value that cannot be
    // read counts as 0. The second seller is treated the same way below.
    e.vendedor.comissao = sales::LerComissao(EComissao->text()).value_or(0);
    if (const auto v2 = vendedorPorNome(CBVendedor02->currentText())) {
        e.vendedor2 = *v2;
        e.vendedor2->comissao = sales::LerComissao(EComissao2->text()).value_or(0);
    }
    // The limit is checked for a named client while ETroco is empty, so e.cliente must be filled
    // before this point.
    e.verificarLimite = !e.cliente.isEmpty() && ETroco->text().isEmpty();
    // Read as the line is written: the user may have changed since the window opened.
    e.podeAlterarPreco = acoes::Tem(AcaoGuardada::AlterarPrecoBalcao);
    e.liberaBloqueio = acoes::Tem(AcaoGuardada::ExcederLimiteBalcao);
    // The client is locked before the line is written, because the line records who is buying. A
    // refusal below opens the panel again if no coupon is open.
    GBCliente->setEnabled(false);
    sales::ResultadoLinha5 r;
    if (!ui::ExecutarAcao([&] {
        // Covers a line entered without passing through the panel since the last sale closed:
        // SairDoPainel, which normally takes the key, has not run then.
        if (Venda.ChaveVenda.isEmpty()) EChave->setText(Venda.GarantirChave());
        r = sales::LancarLinhaBalcao5(Venda, e);
    })) return;
    for (const QString& m : r.mensagens) ui::ShowMessage(m);
    // The line was turned down by the sale's rules, with the reasons shown above. Only the
    // quantity is wiped, so the cashier can try another one for the same product.
    if (!r.gravada) {
        EQuantidade->clear();
        if (!Venda.CupomAberto) GBCliente->setEnabled(true);
        return;
    }
    if (r.preco != e.preco) MPreco->setText(moedaPainel5(r.preco));
    // An exchange is marked line by line, so the mark does not carry over to the next product.
    if (CBTroca->isChecked()) CBTroca->setChecked(false);
    abrirLinhas();
    mostrarTotal();
    limparValores();
    CBDesconto->setChecked(false);
    EProduto->setFocus();
}

// Removes the line selected in the grid. The deletion goes through Venda so that the sale can
// follow it; if it fails, atualizarAposRecusa rebuilds the view. The total is shown again in both
// cases.
void TFVendaAuto5::ExcluirLinha()
{
    if (!m_linhas.Active() || m_linhas.IsEmpty()) return;
    if (!ui::Confirmar(msg5::DesejaExcluir)) return;
    ui::ExecutarAcao(
        [&] {
            sales::ExcluirLinhaBalcao5(Venda, m_linhas.FieldByName(QStringLiteral("Chave2")).AsInteger());
            abrirLinhas();
        },
        [this] { atualizarAposRecusa(); });
    mostrarTotal();
}

void TFVendaAuto5::SBCancelaVendaClick()
{
    if (m_linhas.Active() && !m_linhas.IsEmpty()) {
        // Answered No, the sale goes on with its lines and its total.
        if (!ui::Confirmar(msg5::ExcluirVenda)) return;
        ui::ExecutarAcao(
            [&] {
                sales::CancelarVendaBalcao5(Venda);
                abrirLinhas();
                ETotal->clear();
            },
            [this] { atualizarAposRecusa(); });
        return;
    }
    // With no lines listed there is nothing to delete, so just the total is reset, without a
    // question.
    Venda.TotalCupom = Currency();
    ETotal->clear();
}

// Works only with the focus on the product code. The chosen code is placed in the box but not
// looked up: the cashier still presses Enter, which runs EProdutoEnter. Cancelling the search
// leaves the box untouched.
void TFVendaAuto5::Produtos1Click()
{
    if (focusWidget() != EProduto) return;
    const QString escolhido = LocalizarProduto ? LocalizarProduto() : QString();
    if (!escolhido.isEmpty()) EProduto->setText(escolhido);
    EProduto->setFocus();
}

// ---- payments

void TFVendaAuto5::camposPagamento(bool editaveis)
{
    for (QWidget* w : std::initializer_list<QWidget*>{EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador,
                                                      EFaturadorValor, EVencimento, EParcelas}) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!editaveis);
        else w->setEnabled(editaveis);
        w->setFocusPolicy(editaveis ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void TFVendaAuto5::mostrarTotal() { ETotal->setText(moedaPainel5(Venda.TotalCupom)); }
void TFVendaAuto5::mostrarPago() { EPagamento->setText(moedaPainel5(Venda.TotalPago)); }

// The percentage is passed along with the amount in EDesconto2, so the sale can weigh both
// discounts together. If the sale returns a text, it replaces what was typed, and the total is
// redrawn from Venda.
bool TFVendaAuto5::EDesconto1Exit()
{
    filtrarCampo(EDesconto1, true);
    if (!numeroCampo(EDesconto1)) return false;
    const sales::ResultadoCampo r =
        Venda.SairDescontoPercentual(sales::PercentualDigitado(EDesconto1->text()), valorOuZero(EDesconto2));
    if (!r.mensagem.isEmpty()) ui::ShowMessage(r.mensagem);
    if (r.texto) EDesconto1->setText(*r.texto);
    mostrarTotal();
    return true;
}

// Counterpart of EDesconto1Exit for a discount given as an amount: here the percentage already
// typed goes along as the second value.
bool TFVendaAuto5::EDesconto2Exit()
{
    filtrarCampo(EDesconto2, true);
    const std::optional<Currency> v = valorCampo(EDesconto2);
    if (!v) return false;
    const sales::ResultadoCampo r = Venda.SairDescontoValor(*v, sales::PercentualDigitado(EDesconto1->text()));
    if (!r.mensagem.isEmpty()) ui::ShowMessage(r.mensagem);
    if (r.texto) EDesconto2->setText(*r.texto);
    mostrarTotal();
    return true;
}


// Leaving the number of instalments completes one receipt. If it is refused, the fields keep their
// content and the focus comes back. Otherwise the instalments written are shown, and the fields
// are emptied with the focus on EFaturador, ready for another receipt in the same sale.
bool TFVendaAuto5::EParcelasExit()
{
    Venda.Pedido = EPedido->text().trimmed();
    CounterSale::Recebimento r;
    QList<qint64> ids;
    if (!lancarRecebimento(EVencimento->date(), true, r, ids)) return false;
    if (!ids.isEmpty() && MostrarRecFaturado) MostrarRecFaturado(m_banco, ids, r.faturador.taxa, r.valor);
    EVencimento->setDate(QDate::currentDate().addDays(30));
    mostrarPago();
    for (QLineEdit* e : {EFaturador, ENomeFaturador, EFaturadorValor, EParcelas}) e->clear();
    EFaturador->setFocus();
    return true;
}

// The items are read from the database by key rather than taken from the grid, so the coupon
// carries what was stored.
sales::DadosCupom TFVendaAuto5::cupomDaVenda(const CounterSale::Encerramento& e)
{
    sales::DadosCupom d = dadosCupom(e, CBVendedor->currentText());
    d.chave = Venda.ChaveVenda;
    d.itens = sales::LerVendaComprovante(m_banco, Venda.ChaveVenda).itens;
    return d;
}

void TFVendaAuto5::encerrar()
{
    const std::optional<CounterSale::Encerramento> e = encerramentoDigitado();
    if (!e) return;
    Venda.Pedido = EPedido->text().trimmed();
    ui::ExecutarAcao(
        [&] {
            // The coupon is composed while the key and the boxes still hold this sale, since
            // concluirEncerramento clears both. The change is known only after Encerrar, so it is
            // filled in afterwards.
            sales::DadosCupom d = cupomDaVenda(*e);
            const CounterSale::ResultadoEncerramento r = Venda.Encerrar(*e);
            d.troco = r.troco;
            concluirEncerramento(r, d);
        },
        [this] { atualizarAposRecusa(); });
}

// Passed to ExecutarAcao as the step to run on failure when deleting a line, cancelling, closing
// or leaving a sale pending. Venda is synchronised first, because the list and the totals shown
// next are taken from it.
void TFVendaAuto5::atualizarAposRecusa()
{
    // The sale as it now stands: its open lines and their total, without
    // the discount, which the cashier gives again.
    Venda.Sincronizar();
    abrirLinhas();
    for (QLineEdit* e : {EDesconto1, EDesconto2}) e->clear();
    mostrarTotal();
    mostrarPago();
}

// Returns the window to its starting state, for a closed sale and a pending one alike. Everything
// the coupon needs is already in d, so printing does not depend on the fields cleared here.
void TFVendaAuto5::concluirEncerramento(const CounterSale::ResultadoEncerramento& r, const sales::DadosCupom& d)
{
    for (QLineEdit* e : {EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador, ENomeFaturador, EFaturadorValor,
                         EParcelas, EProduto, EDescricaoProduto, EComissao, EPedido, EChave})
        e->clear();
    ETotal->clear();
    EVencimento->setDate(QDate::currentDate().addDays(30));
    CBVendedor->setCurrentIndex(0);
    camposPagamento(false);
    // With the key gone, the next exit from the client panel, or the next line written, takes a
    // new one.
    Venda.ChaveVenda.clear();
    Venda.Pedido.clear();
    abrirLinhas();
    // Enabled before ELocalizar is focused below, because a control inside a disabled group cannot
    // take the focus.
    GBCliente->setEnabled(true);
    // A closing of type "2", the type Pendencia1Click uses for its coupon, shows no change.
    if (r.tipo != u"2") ETroco->setText(moedaPainel5(r.troco));
    ELocalizar->setFocus();
    // Printing comes last, when the sale is closed and the window already reset, and just for type
    // 5.
    if (r.imprimir && m_tipo == 5)
        imprimirComprovante([&] {
            const sales::EmpresaComprovante empresa = sales::LerEmpresaComprovante(m_banco);
            return ImprimirTexto(config::Instalacao().ImpressoraDOS, TabelaAcentos::Pares16,
                                 [&](ImpressaoTexto& t) { sales::LayoutCupom58(t, empresa, d); });
        });
}

// Leaves the sale as a debt of the client, so it needs one both in the sale and on the panel. The
// discount, the printing choice and the order number are gathered first; the writing and the reset
// then run as one guarded action.
void TFVendaAuto5::Pendencia1Click()
{
    if (Venda.Cliente.codigo.isEmpty() || ECliente->text().trimmed().isEmpty()) {
        ui::ShowMessage(msg::SemCliente);
        return;
    }
    // The discount given stays in the lines: they add up to the amount
    // left pending.
    const std::pair<Exact, Currency> desconto = descontoDaPendencia();
    const bool imprimir = ui::Confirmar(msg::ImprimirComprovante);
    Venda.Pedido = EPedido->text().trimmed();
    CounterSale::Encerramento e;
    e.tipo = QStringLiteral("2");
    bool feito = false;
    ui::ExecutarAcao(
        [&] {
            sales::DadosCupom d = cupomDaVenda(e);
            QString mensagem;
            const std::optional<CounterSale::ResultadoEncerramento> r =
                Venda.Pendencia(imprimir, &mensagem, desconto.first, desconto.second);
            // No result means the sale was not made pending. The reason is shown if there is one,
            // and the fields stay as they are.
            if (!r) {
                if (!mensagem.isEmpty()) ui::ShowMessage(mensagem);
                return;
            }
            concluirEncerramento(*r, d);
            feito = true;
        },
        [this] { atualizarAposRecusa(); });
    // feito becomes true after the last step, so a refusal or an error ends here without emptying
    // the search boxes or reporting success.
    if (!feito) return;
    // The panel shows no client until the next search.
    ECPF->clear();
    ELocalizar->clear();
    m_fonteClientes->Atualizar();
    ui::ShowMessage(msg::Sucesso);
}

// ---- buttons

void TFVendaAuto5::SBLeituraXClick() {}   // no fiscal printer is driven here
void TFVendaAuto5::SBReducaoZClick() { ui::Confirmar(msg5::ReducaoZ); }
void TFVendaAuto5::SBCancelaCupomClick() { ui::Confirmar(msg5::CancelarCupomFiscal); }

// Sends Enter, typing and focus changes of the listed fields to their handlers. Returning true
// consumes the event; the rest falls through to the normal handling, which lets the widget still
// process its own focus events.
bool TFVendaAuto5::eventFilter(QObject* o, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return QWidget::eventFilter(o, ev);
    auto* campo = qobject_cast<QLineEdit*>(o);
    const bool decimal = campo && (campo == EQuantidade || campo == MPreco || campo == EDesconto1 || campo == EDesconto2
                                   || campo == EDinheiro || campo == ECheque || campo == EFaturadorValor
                                   || campo == EComissao || campo == EComissao2);
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // While a seller list is open, Enter belongs to it and picks the entry; once it is
            // closed, Enter moves on like in the other fields.
            if (auto* cb = qobject_cast<QComboBox*>(o); cb && cb->view()->isVisible()) break;
            if (o == EProduto) EProdutoEnter();
            else if (o == EQuantidade) EQuantidadeEnter();
            else if (o == EFaturador) EFaturadorEnter();
            else if (o == MPreco) EQuantidade->setFocus();
            else focusNextChild();
            return true;
        }
        if (decimal && virgulaDecimal(campo, k)) return true;
        // Product codes are typed in capitals: "a" is inserted as "A" at the cursor, and the
        // original key is consumed so it does not appear as well.
        if (o == EProduto && !k->text().isEmpty() && k->text() != k->text().toUpper()) {
            EProduto->insert(k->text().toUpper());
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Regaining focus because the window became active again is not an entry into the field,
        // nor is a focus change made while m_saindo is set.
        if (m_saindo || static_cast<QFocusEvent*>(ev)->reason() == Qt::ActiveWindowFocusReason) break;
        entrarNoPagamento(o);
        break;
    case QEvent::FocusOut: {
        if (!deixouCampo(ev)) break;
        bool ok = true;
        if (o == ECPF) ok = ECPFExit();
        else if (o == ELocalizar) m_fonteClientes->Atualizar();
        else if (o == EDescricaoProduto) EDescricaoProdutoExit();
        else if (o == CBVendedor) CBVendedorExit();
        else if (o == CBVendedor02) CBVendedor02Exit();
        else if (o == EComissao2 || (o == EComissao && !EComissao->isReadOnly())) ok = EComissaoExit(campo);
        else if (o == MPreco) ok = MPrecoExit();
        else if (campo && campo->isReadOnly()) break;
        else if (const std::optional<bool> r = sairDoPagamento(o)) ok = *r;
        if (!ok) voltarAoCampo(w);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(o, ev);
}

namespace sales {

// Registers how to create the two windows, under the names they are asked for. Nothing is built
// now; each factory runs when its window is requested.
void RegistrarVendaBalcao5()
{
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto5"), []() -> QWidget* {
        // Done before the window is created, because its constructor already queries the database.
        DeclararTabelas();
        // The type is read when the window opens, so a change in the configuration applies from
        // the next opening.
        return new TFVendaAuto5(bd::Bancos().Database1, ecf::Vigente(bd::Bancos().Database1).Tipo);
    });
    comandos::RegistrarJanela(QStringLiteral("TFCancelarPDV"), []() -> QWidget* {
        DeclararTabelas();
        return new TFCancelarPDV(bd::Bancos().Database1);
    });
}

}
