/*
 * Runs the point-of-sale window: client, seller, item lines, payments and the closing of the sale.
 * eventFilter() turns Enter and the leaving of a box into calls of the handlers, which pass the
 * typed text to Venda and show the outcome in the lists and totals. Closing, paid or pending,
 * first collects the receipt in m_cupom, then closes through Venda, resets the window and prints.
 * m_tipo 7 marks a variant that differs in commission, focus order, stock display and receipt. The
 * dialogs and the printing are static function objects that can be replaced.
 */
#include "sales/UVendAuto.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/ECF.h"
#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "core/ImpressaoTexto.h"
#include "core/AjustesInstalacao.h"
#include "core/USenha.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "registrations/ConsultaProdutos.h"
#include "sales/Parcelas.h"
#include "sales/TabelasVendas.h"
#include "sales/URecFaturado4.h"
#include "sales/UVendAuto4.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using sales::CounterSale;
namespace msg = sales::msgbalcao;

namespace {

QString moedaVendaAuto(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }

// A read-only box also loses its focus policy, so Tab and focusNextChild() pass over it.
QLineEdit* campoVendaAuto(QWidget* pai, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(leitura);
    if (leitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Display only: without focus or selection, the list cannot draw the keyboard away from the sale.
QListWidget* listaVendaAuto(QWidget* pai, const char* nome)
{
    auto* l = new QListWidget(pai);
    l->setObjectName(QLatin1String(nome));
    l->setFocusPolicy(Qt::NoFocus);
    l->setSelectionMode(QAbstractItemView::NoSelection);
    return l;
}

}

// Returns an empty text when nothing was chosen, which Produtos1Click() takes as "leave the box
// alone".
std::function<QString()> TFVendaAuto::LocalizarProduto = [] {
    const std::optional<ui::Escolha> e = comandos::Consultar(QStringLiteral("TFProdutos2"));
    return e ? produtos::TextoEscolhido(*e) : QString();
};

// exec() blocks until the dialog is closed, so EParcelasExit() clears its boxes only afterwards.
std::function<void(db::Database&, const QList<qint64>&, double)> TFVendaAuto::MostrarRecFaturado =
    [](db::Database& banco, const QList<qint64>& ids, double taxa) {
        TFRecFaturado d(banco, ids, taxa);
        d.exec();
    };

std::function<bool(db::Database&, const CounterSale::ResultadoEncerramento&, const sales::DadosCupom&)>
    TFVendaAuto::ImprimirCupom = [](db::Database& banco, const CounterSale::ResultadoEncerramento& r, const sales::DadosCupom& d) {
        const sales::EmpresaComprovante empresa = sales::LerEmpresaComprovante(banco);
        // Type "2" is the pending sale: its receipt is built from the sale as stored, read again
        // by its key. The other types use the data collected in `d` before the closing.
        if (r.tipo == u"2") {
            sales::DadosCupomPendencia p;
            p.chave = d.chave;
            p.venda = sales::LerVendaComprovante(banco, d.chave);
            p.agora = d.agora;
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT QtdComprovante, QtdLinhas FROM ECF"));
            // Without a row in ECF, the number of copies and of lines keep the defaults of
            // DadosCupomPendencia.
            if (st->next()) {
                p.copias = st->value(0).toInt();
                p.qtdLinhas = st->value(1).toInt();
            }
            db::sql::checkFetch(*st);
            return ImprimirTexto(config::Instalacao().ImpressoraDOS, TabelaAcentos::Pares16,
                                 [&](ImpressaoTexto& t) { sales::LayoutCupomPendencia(t, empresa, p); });
        }
        return ImprimirTexto(config::Instalacao().ImpressoraDOS, TabelaAcentos::Pares16,
                             [&](ImpressaoTexto& t) { sales::LayoutCupom54(t, empresa, d); });
    };

std::function<void(db::Database&, const QList<qint64>&, double)> TFVendaAuto::MostrarRecFaturado4 =
    [](db::Database& banco, const QList<qint64>& ids, double taxa) {
        TFRecFaturado4 d(banco, ids, taxa);
        d.exec();
    };

TFVendaAuto::TFVendaAuto(db::Database& banco, QWidget* pai) : TFVendaAuto(banco, 1, pai) {}

// Only type 7 gets a variant of its own in the base class; the others start from a default
// VarianteBalcao, and m_tipo keeps the number for the handlers.
TFVendaAuto::TFVendaAuto(db::Database& banco, int tipo, QWidget* pai)
    : JanelaBalcao(banco, tipo == 7 ? sales::VarianteDoTipo(7) : sales::VarianteBalcao{}, pai), m_tipo(tipo),
      m_clientesPorNome(banco, QStringLiteral("Cad_Clientes")), m_clientesGrade(banco, QStringLiteral("Cad_Clientes"))
{
    setObjectName(QStringLiteral("FVendaAuto"));
    setWindowTitle(QStringLiteral("PDV"));
    // Creates the widgets, so it has to come before the calls below that use them. The payment
    // boxes then start locked.
    montar();
    camposPagamento(false);
    AEQuantidade->setText(QStringLiteral("1"));
    resize(788, 493);
    move(4, 4);
}

TFVendaAuto::~TFVendaAuto()
{
    // The views and models leave their datasets before the datasets go.
    delete ECliente;
    // Leaving this to Qt's parent-child deletion would be too late: that runs in the QWidget
    // destructor, after the dataset members of this class are destroyed.
    delete m_modeloNomes;
    delete DBGClientes;
    delete m_modeloClientes;
}

void TFVendaAuto::montar()
{
    auto* barra = new QMenuBar(this);
    QMenu* menu = barra->addMenu(QStringLiteral("&Opções"));
    Produtos1 = criarAcao(menu, "Produtos1", "Produtos", QKeySequence(Qt::Key_F2), [this] { Produtos1Click(); });
    Pendencia1 = criarAcao(menu, "Pendencia1", "Pendência", QKeySequence(Qt::Key_F10), [this] { Pendencia1Click(); });
    Recebimento1 =
        criarAcao(menu, "Recebimento1", "Recebimento", QKeySequence(Qt::Key_F11), [this] { Recebimento1Click(); }, false);
    Impressao1 = criarAcao(menu, "Impressao1", "Impressão", QKeySequence(Qt::Key_F12), [this] { Impressao1Click(); });
    // "Recebimento" is not in the menu, but its shortcut works: a hidden
    // action would take its shortcut away.

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 0, 4, 4);
    raiz->setSpacing(4);
    raiz->setMenuBar(barra);

    // ---- client and seller
    auto* topo = new QHBoxLayout;
    auto* gCliente = new QGroupBox(QStringLiteral("Nome do cliente"), this);
    auto* lc = new QGridLayout(gCliente);
    ECliente = new QComboBox(gCliente);
    ECliente->setObjectName(QStringLiteral("ECliente"));
    ECliente->setEditable(true);
    ECliente->setInsertPolicy(QComboBox::NoInsert);
    BitBtn1 = new QPushButton(QStringLiteral("Cadastrar"), gCliente);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    lc->addWidget(ECliente, 0, 0);
    lc->addWidget(BitBtn1, 0, 1);

    filtrarClientes(m_clientesPorNome);
    m_clientesPorNome.Open();
    m_modeloNomes = new db::DatasetModel(m_clientesPorNome, this);
    ECliente->setModel(m_modeloNomes);
    // The column to show is found by its field name, so it does not depend on the order of the
    // columns in the table.
    for (int c = 0; c < m_modeloNomes->columnCount(); ++c)
        if (m_modeloNomes->fieldAt(c).FieldName().compare(QStringLiteral("Nome"), Qt::CaseInsensitive) == 0)
            ECliente->setModelColumn(c);
    // No client is chosen at the start. The activated signal below is sent only for a choice made
    // by the user, so clearing the box from code starts no search.
    ECliente->setCurrentIndex(-1);
    connect(ECliente, &QComboBox::activated, this, [this](int) { EClienteChange(); });

    {
        // The grid has a dataset of its own: a client added at the counter
        // takes only the register's code rule (the register window asks for
        // more than the counter grid shows).
        db::Table& t = m_clientesGrade;
        filtrarClientes(t);
        t.BeforePost = prepararClienteNovo;
        t.Open();
        m_modeloClientes = new ui::ModeloEdicao(
            t,
            {{QStringLiteral("Nome"), QStringLiteral("Nome"), 160}, {QStringLiteral("CGC"), QStringLiteral("CGC"), 110},
             {QStringLiteral("Inscricao"), QStringLiteral("Inscricao"), 90},
             {QStringLiteral("Nascimento"), QStringLiteral("Nascimento"), 80},
             {QStringLiteral("Endereco"), QStringLiteral("Endereço"), 150},
             {QStringLiteral("Bairro"), QStringLiteral("Bairro"), 90}, {QStringLiteral("Cidade"), QStringLiteral("Cidade"), 90},
             {QStringLiteral("UF"), QStringLiteral("UF"), 30}, {QStringLiteral("CEP"), QStringLiteral("CEP"), 70},
             {QStringLiteral("Fone"), QStringLiteral("Fone"), 80}, {QStringLiteral("Contato"), QStringLiteral("Contato"), 90}},
            true, this);
        DBGClientes = new ui::GradeEdicao(*m_modeloClientes, gCliente);
        DBGClientes->setObjectName(QStringLiteral("DBGClientes"));
        DBGClientes->setMaximumHeight(70);
        // Once the last column is done the focus goes to the quantity; leaving the grid is what
        // makes eventFilter() store the new client.
        DBGClientes->FimDaLinha = [this](int) {
            AEQuantidade->setFocus();
            return false;
        };
        DBGClientes->installEventFilter(this);
        lc->addWidget(DBGClientes, 1, 0, 1, 2);
    }
    topo->addWidget(gCliente, 3);

    auto* gVendedor = new QGroupBox(QStringLiteral("Vendedor"), this);
    auto* lv = new QGridLayout(gVendedor);
    EVendedor = campoVendaAuto(gVendedor, "EVendedor");
    EVendedor->setMaxLength(5);
    EVendedor->setMaximumWidth(60);
    ENomeVendedor = campoVendaAuto(gVendedor, "ENomeVendedor", true);
    EComissao = campoVendaAuto(gVendedor, "EComissao", true);
    EComissao->setMaximumWidth(60);
    SBBaixa = new QToolButton(gVendedor);
    SBBaixa->setObjectName(QStringLiteral("SBBaixa"));
    SBBaixa->setText(QStringLiteral("..."));
    SBBaixa->setToolTip(QStringLiteral("Alterar / excluir vendas"));
    SBBaixa->setFocusPolicy(Qt::NoFocus);
    connect(SBBaixa, &QToolButton::clicked, this, &TFVendaAuto::SBBaixaClick);
    lv->addWidget(new QLabel(QStringLiteral("Vendedor"), gVendedor), 0, 0);
    lv->addWidget(new QLabel(QStringLiteral("Nome do vendedor"), gVendedor), 0, 1);
    auto* rotuloComissao = new QLabel(QStringLiteral("Comissão"), gVendedor);
    rotuloComissao->setBuddy(EComissao);
    lv->addWidget(rotuloComissao, 0, 2);
    lv->addWidget(EVendedor, 1, 0);
    lv->addWidget(ENomeVendedor, 1, 1);
    lv->addWidget(EComissao, 1, 2);
    lv->addWidget(SBBaixa, 1, 3);
    auto* gConsulta = new QGroupBox(QStringLiteral("Consulta de preços"), gVendedor);
    auto* lq = new QGridLayout(gConsulta);
    ELocProduto = campoVendaAuto(gConsulta, "ELocProduto");
    ELocPreco = campoVendaAuto(gConsulta, "ELocPreco", true);
    ELocDescricao = campoVendaAuto(gConsulta, "ELocDescricao", true);
    MEstoque = campoVendaAuto(gConsulta, "MEstoque", true);
    lq->addWidget(ELocProduto, 0, 0);
    lq->addWidget(ELocPreco, 0, 1);
    lq->addWidget(MEstoque, 0, 2);
    lq->addWidget(ELocDescricao, 1, 0, 1, 3);
    lv->addWidget(gConsulta, 2, 0, 1, 4);
    topo->addWidget(gVendedor, 2);
    raiz->addLayout(topo);

    // ---- lines
    auto* meio = new QHBoxLayout;
    auto* gLinhas = new QGroupBox(QStringLiteral("Descrição dos produtos"), this);
    auto* ll = new QGridLayout(gLinhas);
    AEQuantidade = campoVendaAuto(gLinhas, "AEQuantidade");
    AEQuantidade->setMaximumWidth(70);
    EProduto = campoVendaAuto(gLinhas, "EProduto");
    CBDesconto = new QCheckBox(QStringLiteral("Desconto"), gLinhas);
    CBDesconto->setObjectName(QStringLiteral("CBDesconto"));
    // Ticking the box returns the focus to the product, so the cashier can go on typing the code.
    connect(CBDesconto, &QCheckBox::clicked, this, [this] { EProduto->setFocus(); });
    CBCancelamento = new QCheckBox(QStringLiteral("Entrada"), gLinhas);
    CBCancelamento->setObjectName(QStringLiteral("CBCancelamento"));
    auto* rotuloQuantidade = new QLabel(QStringLiteral("Qtd."), gLinhas);
    rotuloQuantidade->setBuddy(AEQuantidade);
    ll->addWidget(rotuloQuantidade, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Produto"), gLinhas), 0, 1);
    ll->addWidget(AEQuantidade, 1, 0);
    ll->addWidget(EProduto, 1, 1);
    ll->addWidget(CBDesconto, 1, 2);
    ll->addWidget(CBCancelamento, 1, 3);
    auto* listas = new QHBoxLayout;
    listas->setSpacing(0);
    MReferencia = listaVendaAuto(gLinhas, "MReferencia");
    MVenda = listaVendaAuto(gLinhas, "MVenda");
    MQuantidade = listaVendaAuto(gLinhas, "MQuantidade");
    MValor = listaVendaAuto(gLinhas, "MValor");
    listas->addWidget(MReferencia, 2);
    listas->addWidget(MVenda, 5);
    listas->addWidget(MQuantidade, 2);
    listas->addWidget(MValor, 2);
    ll->addLayout(listas, 2, 0, 1, 4);
    ll->setRowStretch(2, 1);
    ll->addWidget(new QLabel(QStringLiteral("Total das compras"), gLinhas), 3, 2, Qt::AlignRight);
    ETotal = campoVendaAuto(gLinhas, "ETotal", true);
    QFont f = ETotal->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    ETotal->setFont(f);
    ETotal->setAlignment(Qt::AlignRight);
    ll->addWidget(ETotal, 3, 3);
    meio->addWidget(gLinhas, 3);

    // ---- payments
    auto* gPag = new QGroupBox(QStringLiteral("Pagamento"), this);
    auto* lp = new QGridLayout(gPag);
    int linha = 0;
    // `linha` is shared by reference and grows with each call, so the order of the calls is the
    // order on screen. After the eleven calls it is 11, the empty row that receives the stretch.
    auto par = [&](const char* rotulo, QWidget* e) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), gPag);
        l->setBuddy(e);
        lp->addWidget(l, linha, 0);
        lp->addWidget(e, linha++, 1);
    };
    EDesconto1 = campoVendaAuto(gPag, "EDesconto1");
    EDesconto2 = campoVendaAuto(gPag, "EDesconto2");
    EDinheiro = campoVendaAuto(gPag, "EDinheiro");
    ECheque = campoVendaAuto(gPag, "ECheque");
    EFaturador = campoVendaAuto(gPag, "EFaturador");
    EFaturador->setMaxLength(2);
    ENomeFaturador = campoVendaAuto(gPag, "ENomeFaturador");
    EFaturadorValor = campoVendaAuto(gPag, "EFaturadorValor");
    EVencimento = new QDateEdit(QDate::currentDate(), gPag);
    EVencimento->setObjectName(QStringLiteral("EVencimento"));
    EVencimento->setCalendarPopup(true);
    EVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EParcelas = campoVendaAuto(gPag, "EParcelas");
    EPagamento = campoVendaAuto(gPag, "EPagamento", true);
    ETroco = campoVendaAuto(gPag, "ETroco", true);
    par("Desconto %", EDesconto1);
    par("Desconto $", EDesconto2);
    par("Dinheiro", EDinheiro);
    par("Cheque", ECheque);
    par("Cd. do recebimento", EFaturador);
    par("", ENomeFaturador);
    par("Valor do recebim.", EFaturadorValor);
    par("Data do 1º vencto.", EVencimento);
    par("Qtd. de parcelas", EParcelas);
    par("Valor pago pelo cliente", EPagamento);
    par("Troco", ETroco);
    lp->setRowStretch(linha, 1);
    meio->addWidget(gPag, 2);
    raiz->addLayout(meio, 1);

    // Only widgets in this list, and the client grid above, reach eventFilter(). A new box left
    // out of it would get no Enter handling and no check on leaving.
    for (QWidget* e : std::initializer_list<QWidget*>{EVendedor, EComissao, ELocProduto, AEQuantidade, EProduto,
                                                      EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador,
                                                      ENomeFaturador, EFaturadorValor, EVencimento, EParcelas, ECliente})
        e->installEventFilter(this);
    // Enter reaches the name box's text through the list (and through its
    // suggestions while they are open), never through a filter: the text
    // box says when it was pressed.
    connect(ECliente->lineEdit(), &QLineEdit::returnPressed, this, &TFVendaAuto::EClienteEnter);
    // The sale's own order: client, seller, the items, the payment.
    ui::DefinirOrdemTab(this, {ECliente, EVendedor, AEQuantidade, EProduto, EDesconto1, EDesconto2, EDinheiro, ECheque,
                               EFaturador, EFaturadorValor, EVencimento, EParcelas});
}

void TFVendaAuto::showEvent(QShowEvent* e)
{
    // Runs on each show event, so a window shown again starts without a client; the placing
    // further down happens only the first time.
    FormActivate();
    QWidget::showEvent(e);
    if (m_posicionada) return;
    m_posicionada = true;
    // 788 x 493 at 4, 4 of the client area (narrower only where the area is):
    // no bottom margin could make it higher than its minimum.
    ui::PosicionarNaAreaMDI(this, 788, 1 << 20, 493);
}

// Locks or unlocks the payment boxes as a group. The focus policy changes together with the
// read-only state, so a locked box is skipped by Tab, and fechamentoRecusado() uses that policy to
// tell whether payment is open. ENomeFaturador stays locked in both cases.
void TFVendaAuto::camposPagamento(bool editaveis)
{
    for (QLineEdit* e : {EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador, ENomeFaturador, EFaturadorValor,
                         EParcelas}) {
        e->setReadOnly(!editaveis || e == ENomeFaturador);
        e->setFocusPolicy(editaveis && e != ENomeFaturador ? Qt::StrongFocus : Qt::NoFocus);
    }
    EVencimento->setReadOnly(!editaveis);
    EVencimento->setFocusPolicy(editaveis ? Qt::StrongFocus : Qt::NoFocus);
}

void TFVendaAuto::mostrarTotal() { ETotal->setText(formato::Format(QStringLiteral("%10m"), {QVariant::fromValue(Venda.TotalCupom)}).trimmed()); }
void TFVendaAuto::mostrarPago() { EPagamento->setText(moedaVendaAuto(Venda.TotalPago)); }

// ---- client

void TFVendaAuto::FormActivate()
{
    ECliente->setCurrentIndex(-1);
    ECliente->setEditText(QString());
    Venda.Cliente = {};
}

bool TFVendaAuto::escolherCliente(const QString& nome)
{
    // Cleared before the search, so a name not found, or a search that fails, leaves the sale
    // without a client and not with the previous one.
    Venda.Cliente = {};
    const std::optional<sales::ClienteBalcao> c = sales::ProcurarClienteBalcao(m_banco, nome.trimmed());
    if (!c) return false;
    Venda.Cliente = *c;
    // Puts the registered name in place of what was typed; EClienteExit() later compares the box
    // with this same text.
    if (ECliente->currentText() != c->nome) ECliente->setEditText(c->nome);
    // The grid follows the choice only while it is browsing, so a client being entered there is
    // not disturbed.
    if (m_clientesGrade.Active() && m_clientesGrade.state() == db::State::Browse)
        m_clientesGrade.Locate(QStringLiteral("Cliente"), c->codigo);
    return true;
}

void TFVendaAuto::EClienteChange()
{
    ui::ExecutarAcao([&] {
        escolherCliente(ECliente->currentText());
    });
}

bool TFVendaAuto::EClienteExit()
{
    // Tells whether the name may be left. An empty box means a sale without a client and is
    // accepted; a name that cannot be found is not.
    const QString texto = ECliente->currentText().trimmed();
    if (texto.isEmpty()) {
        Venda.Cliente = {};
        return true;
    }
    // The name already belongs to the chosen client, so no query is needed. This also covers the
    // second call that follows when Enter moves the focus away.
    if (!Venda.Cliente.codigo.isEmpty() && ECliente->currentText() == Venda.Cliente.nome) return true;
    bool escolhido = false;
    if (!ui::ExecutarAcao([&] { escolhido = escolherCliente(texto); })) return false;
    if (escolhido) return true;
    // A name kept on screen would not be the sale's client.
    ui::ShowMessage(msg::ClienteNaoCadastrado);
    return false;
}

void TFVendaAuto::EClienteEnter()
{
    if (EClienteExit()) focusNextChild();
}

void TFVendaAuto::BitBtn1Click()
{
    DBGClientes->setFocus();
    // Inserts only from the browsing state, so pressing the button again returns to the row
    // already begun.
    if (m_clientesGrade.state() == db::State::Browse) m_clientesGrade.Insert();
    // The model is read again so that the new row exists in it before its first cell, the name, is
    // made current.
    m_modeloClientes->recarregar();
    const int l = m_modeloClientes->linhaAtual();
    if (l >= 0) DBGClientes->setCurrentIndex(m_modeloClientes->index(l, 0));
}

void TFVendaAuto::DBGClientesExit()
{
    db::Dataset& t = m_clientesGrade;
    // Leaving the grid without a pending row has nothing to store.
    if (!t.Active() || t.state() == db::State::Browse) return;
    // The text still in the cell editor has to reach the row before Post(). If Post() fails, the
    // method ends here and the name box is not touched.
    DBGClientes->ConfirmarEdicao();
    if (!ui::ExecutarAcao([&] { return t.Post(); }, false)) return;
    const QString nome = t.FieldByName(QStringLiteral("Nome")).AsString();
    // The name box has a dataset of its own, which does not know the row just stored. It is
    // refreshed and its model reloaded before the new client is chosen for the sale.
    m_clientesPorNome.Refresh();
    m_modeloNomes->reload();
    ECliente->setEditText(nome);
    escolherCliente(nome);
}

// ---- seller and lines

void TFVendaAuto::EVendedorExit()
{
    // An empty code is let pass here; EProdutoEnter() is the one that insists on a seller.
    if (EVendedor->text().trimmed().isEmpty()) return;
    ui::ExecutarAcao([&] {
        if (m_tipo == 7) Venda.NovaChave();
        else Venda.GarantirChave();
        const std::optional<sales::VendedorBalcao> v = sales::ProcurarVendedor(m_banco, EVendedor->text().trimmed());
        if (!v) {
            // Emptying the seller is what stops EProdutoEnter() from adding lines under an unknown
            // code.
            Venda.Vendedor = {};
            ui::ShowMessage(msg::VendedorNaoCadastrado);
            EVendedor->setFocus();
            return;
        }
        Venda.Vendedor = *v;
        ENomeVendedor->setText(v->nome);
        // With type 7 the typed commission replaces the registered one; otherwise the registered
        // rate is shown in the box.
        if (m_tipo == 7) Venda.Vendedor.comissao = sales::PercentualDigitado(EComissao->text()).toDouble();
        else EComissao->setText(formato::FloatToStr(v->comissao));
    });
}

void TFVendaAuto::EProdutoEnter()
{
    if (EVendedor->text().trimmed().isEmpty()) {
        ui::ShowMessage(msg::VendedorIndefinido);
        EVendedor->setFocus();
        return;
    }
    if (EProduto->text().trimmed().isEmpty()) return;
    // The code may be typed but not looked up yet, so the seller's handler runs now. If it finds
    // nobody it has already shown its message, and this method just stops.
    if (Venda.Vendedor.codigo.isEmpty()) {
        EVendedorExit();
        if (Venda.Vendedor.codigo.isEmpty()) return;
    }
    const QString tq = AEQuantidade->text().trimmed();
    const formato::NumeroDigitado quantidade = formato::LerNumeroDigitado(tq, sales::QuantidadeDigitada);
    const double q = quantidade.valor.toDouble();
    // Text that does not read as a number is refused with a message naming the box's label, before
    // the sale is touched.
    if (quantidade.leitura != formato::NumeroDigitado::Leitura::Numero) {
        ui::ErroPadrao(formato::MensagemValorInvalido(tq, ui::RotuloDaCaixa(AEQuantidade)));
        return;
    }
    QString mensagem;
    std::optional<sales::LinhaBalcao> l;
    if (!ui::ExecutarAcao([&] {
        l = Venda.LancarLinha(EProduto->text(), q, CBDesconto->isChecked(), CBCancelamento->isChecked(), &mensagem);
    })) return;
    // No line and no error means that the sale declined the product; the reason, if there is one,
    // is in `mensagem`. The product and quantity stay in their boxes to be corrected.
    if (!l) {
        if (!mensagem.isEmpty()) ui::ShowMessage(mensagem);
        return;
    }
    // Each line adds one item to each of the four lists, which keeps their rows side by side. A
    // quantity of 2 appears as "2 x ".
    MQuantidade->addItem(formato::FloatToStr(l->quantidade) + QStringLiteral(" x "));
    MReferencia->addItem(l->produto);
    MVenda->addItem(l->descricao);
    MValor->addItem(moedaVendaAuto(l->preco));
    for (QListWidget* w : {MQuantidade, MReferencia, MVenda, MValor}) w->scrollToBottom();
    // The "Entrada" mark is taken off after a returned item, so the next line is an ordinary sale
    // unless it is ticked again.
    if (l->devolucao) CBCancelamento->setChecked(false);
    // The change of the sale before stays on screen until the first line of the next one clears it
    // here.
    ETroco->clear();
    EPagamento->clear();
    mostrarTotal();
    EProduto->clear();
    AEQuantidade->setText(QStringLiteral("1"));
    CBDesconto->setChecked(false);
    if (m_tipo == 7) AEQuantidade->setFocus();
    else EProduto->setFocus();
}

void TFVendaAuto::ELocProdutoEnter()
{
    // A price query only: nothing is written to Venda. On success the code is cleared for the next
    // query, while an unknown code stays in the box.
    ui::ExecutarAcao([&] {
        const std::optional<sales::ProdutoBalcao> p = sales::ProdutoExato(m_banco, ELocProduto->text());
        if (!p) {
            ui::ShowMessage(msg::ProdutoNaoCadastrado);
            return;
        }
        ELocPreco->setText(moedaVendaAuto(p->precoTabela));
        ELocDescricao->setText(p->descricao);
        if (m_tipo != 7)
            MEstoque->setText(formato::Format(QStringLiteral("%10.3n"),
                                              {sales::EstoqueConsulta(m_banco, p->produto, QDate::currentDate())})
                                  .trimmed());
        ELocProduto->clear();
    });
}

void TFVendaAuto::ELocProdutoExit()
{
    for (QLineEdit* e : {ELocProduto, ELocPreco, ELocDescricao, MEstoque}) e->clear();
}

void TFVendaAuto::Produtos1Click()
{
    // The box is remembered before the search window opens, because the choice must return to the
    // box that had the focus. The cast below is sound since only two QLineEdits pass the test.
    QWidget* foco = focusWidget();
    if (m_tipo == 7 || (foco != EProduto && foco != ELocProduto)) return;
    auto* campo = static_cast<QLineEdit*>(foco);
    const QString escolhido = LocalizarProduto ? LocalizarProduto() : QString();
    if (!escolhido.isEmpty()) campo->setText(escolhido);
    campo->setFocus();
}

// ---- payments

bool TFVendaAuto::EDesconto1Exit()
{
    // The steps go from text to sale: tidy the text, check that it is a number, then let Venda
    // judge it together with the other discount. The result says whether the box may be left.
    filtrarCampo(EDesconto1, true);
    if (!numeroCampo(EDesconto1)) return false;
    sales::ResultadoCampo r;
    if (!ui::ExecutarAcao([&] {
            r = Venda.SairDescontoPercentual(sales::PercentualDigitado(EDesconto1->text()), valorOuZero(EDesconto2));
        }))
        return false;
    // The three answers are independent: a message may come with a corrected text and the box
    // still be left, as only `voltar` holds the cashier back.
    if (!r.mensagem.isEmpty()) ui::ShowMessage(r.mensagem);
    if (r.texto) EDesconto1->setText(*r.texto);
    if (r.voltar) return false;
    ETotal->setText(moedaVendaAuto(Venda.TotalCupom));
    return true;
}

bool TFVendaAuto::EDesconto2Exit()
{
    filtrarCampo(EDesconto2, true);
    const std::optional<Currency> v = valorCampo(EDesconto2);
    if (!v) return false;
    // The percentage is read from its own box, so that Venda sees both discounts when it judges
    // the amount.
    const Exact p = sales::PercentualDigitado(EDesconto1->text());
    sales::ResultadoCampo r;
    if (!ui::ExecutarAcao([&] { r = Venda.SairDescontoValor(*v, p); })) return false;
    if (!r.mensagem.isEmpty()) ui::ShowMessage(r.mensagem);
    if (r.texto) EDesconto2->setText(*r.texto);
    if (r.voltar) return false;
    mostrarTotal();
    return true;
}

formato::CampoNumero TFVendaAuto::dominioDe(const QLineEdit* e) const
{
    return e == EComissao ? sales::PercentualDoBalcao : JanelaBalcao::dominioDe(e);
}

bool TFVendaAuto::EComissaoExit()
{
    filtrarCampo(EComissao, true);
    if (!numeroCampo(EComissao)) return false;
    // Only type 7 takes the commission from the box; in the others the box just shows the rate set
    // by EVendedorExit().
    if (m_tipo == 7) Venda.Vendedor.comissao = sales::PercentualDigitado(EComissao->text()).toDouble();
    return true;
}


bool TFVendaAuto::EParcelasExit()
{
    CounterSale::Recebimento r;
    QList<qint64> ids;
    // Records the receipt and fills `r` and `ids`. On false the boxes keep their contents, so the
    // cashier can correct them.
    if (!lancarRecebimento(EVencimento->date(), false, r, ids)) return false;
    const auto& dialogo = m_tipo == 7 ? MostrarRecFaturado4 : MostrarRecFaturado;
    // The instalment dialog opens only if instalments were created, and is given the fee of the
    // payment method.
    if (!ids.isEmpty() && dialogo) dialogo(m_banco, ids, r.faturador.taxa);
    mostrarPago();
    // Emptied, with the focus back on the method, so that a sale can be paid with more than one
    // receipt.
    for (QLineEdit* e : {EFaturador, ENomeFaturador, EFaturadorValor, EParcelas}) e->clear();
    EVencimento->setDate(QDate::currentDate());
    EFaturador->setFocus();
    return true;
}

void TFVendaAuto::encerrar()
{
    // The client is checked here too, because the closing can be asked for while the name is still
    // being typed.
    if (!EClienteExit()) {
        ECliente->setFocus();
        return;
    }
    const std::optional<CounterSale::Encerramento> e = encerramentoDigitado();
    if (!e) return;
    CounterSale::ResultadoEncerramento r;
    if (!ui::ExecutarAcao(
            [&] {
                // The receipt is collected before the closing and inside the same action, so an
                // error while collecting it means that Encerrar() is not reached.
                prepararCupom(*e);
                r = Venda.Encerrar(*e);
            },
            [this] { atualizarAposRecusa(); }))
        return;
    mostrarEncerramento(r);
}

void TFVendaAuto::atualizarAposRecusa()
{
    // The sale as it now stands: its open lines, their total without the
    // discount, which the cashier gives again.
    const QList<sales::LinhaBalcao> linhas = Venda.Sincronizar();
    // The lists are rebuilt from the lines Sincronizar() returned, not patched, so they match the
    // sale whatever was refused.
    for (QListWidget* w : {MReferencia, MVenda, MQuantidade, MValor}) w->clear();
    for (const sales::LinhaBalcao& l : linhas) {
        MQuantidade->addItem(formato::FloatToStr(l.quantidade) + QStringLiteral(" x "));
        MReferencia->addItem(l.produto);
        MVenda->addItem(l.descricao);
        MValor->addItem(moedaVendaAuto(l.preco));
    }
    for (QLineEdit* e : {EDesconto1, EDesconto2}) e->clear();
    mostrarTotal();
    mostrarPago();
}

void TFVendaAuto::mostrarEncerramento(const CounterSale::ResultadoEncerramento& r)
{
    // The receipt is moved out and m_cupom emptied before the window is reset, so no data of this
    // sale is carried into the next one. Key, change and type are known only now, after the
    // closing.
    sales::DadosCupom d = std::move(m_cupom);
    m_cupom = {};
    d.chave = r.chave;
    d.troco = r.troco;
    d.tipo = r.tipo;
    reiniciar();
    // Has to follow reiniciar(): the cashier still needs the change while the rest of the window
    // is ready for the next sale.
    ETroco->setText(moedaVendaAuto(r.troco));
    // The type-7 window has no receipt (its fiscal coupon reaches no device).
    if (r.imprimir && ImprimirCupom && m_tipo != 7) imprimirComprovante([&] { return ImprimirCupom(m_banco, r, d); });
}

void TFVendaAuto::prepararCupom(const CounterSale::Encerramento& e)
{
    m_cupom = dadosCupom(e, Venda.Vendedor.nome);
    // The closing rewrites the lines' prices with the discount: the receipt
    // shows them as sold and takes the discount off its subtotal itself.
    m_cupom.itens = sales::LerVendaComprovante(m_banco, Venda.ChaveVenda).itens;
}

void TFVendaAuto::reiniciar()
{
    // The seller's boxes and the change are not in this list, so they keep what they show.
    for (QLineEdit* e : {EDesconto1, EDesconto2, EDinheiro, ECheque, EFaturador, ENomeFaturador, EFaturadorValor,
                         EParcelas, EProduto, EPagamento})
        e->clear();
    EVencimento->setDate(QDate::currentDate());
    for (QListWidget* w : {MReferencia, MVenda, MQuantidade, MValor}) w->clear();
    ECliente->setCurrentIndex(-1);
    ECliente->setEditText(QString());
    mostrarTotal();
    camposPagamento(false);
    // Type 7 goes on to the quantity of the next item; the others ask for the seller again.
    if (m_tipo == 7) AEQuantidade->setFocus();
    else EVendedor->setFocus();
}

void TFVendaAuto::Pendencia1Click()
{
    if (m_tipo == 7) return;
    if (!EClienteExit()) {
        ECliente->setFocus();
        return;
    }
    // An empty name passes EClienteExit(), but a pending sale is charged to an account, so here a
    // client is required.
    if (Venda.Cliente.codigo.isEmpty()) {
        ui::ShowMessage(msg::SemCliente);
        return;
    }
    // The discount given stays in the lines: they add up to what the
    // client's account is debited.
    const std::pair<Exact, Currency> desconto = descontoDaPendencia();
    const bool imprimir =
        ui::MessageDlg(msg::ImprimirComprovante, ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao})
        == ui::Botao::Sim;
    QString mensagem;
    std::optional<CounterSale::ResultadoEncerramento> r;
    CounterSale::Encerramento pendente;
    // The same "2" that ImprimirCupom tests to choose the receipt of a pending sale.
    pendente.tipo = QStringLiteral("2");
    if (!ui::ExecutarAcao(
            [&] {
                prepararCupom(pendente);
                // The cashier's answer on printing goes into the sale; whether a receipt comes out
                // is then read from the `imprimir` of the result.
                r = Venda.Pendencia(imprimir, &mensagem, desconto.first, desconto.second);
            },
            [this] { atualizarAposRecusa(); }))
        return;
    // No result without an error is a refusal: the sale stays open on screen, with the reason
    // shown if one was given.
    if (!r) {
        if (!mensagem.isEmpty()) ui::ShowMessage(mensagem);
        return;
    }
    EPagamento->setText(moedaVendaAuto(r->troco + Venda.TotalPago));
    mostrarEncerramento(*r);
    ui::ShowMessage(msg::Sucesso);
}

// ---- window

void TFVendaAuto::fechamentoRecusado()
{
    // Locked payment boxes have no focus policy, so the focus moves only if payment is open.
    if (EFaturador->focusPolicy() != Qt::NoFocus) EFaturador->setFocus();
}

bool TFVendaAuto::eventFilter(QObject* o, QEvent* ev)
{
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (ev->type() == QEvent::FocusOut && o == DBGClientes) {
        // Moving into a cell editor inside the grid is not leaving it, so the row is stored only
        // when the focus has gone elsewhere.
        if (!DBGClientes->isAncestorOf(QApplication::focusWidget())) DBGClientesExit();
        return false;
    }
    if (o == ECliente && ev->type() == QEvent::FocusOut && deixouCampo(ev)) {
        // Going to register a new client is no leaving of the name.
        QWidget* destino = QApplication::focusWidget();
        // If the name is refused, the focus is sent back to the box.
        if (destino != BitBtn1 && !DBGClientes->isAncestorOf(destino) && !EClienteExit()) voltarAoCampo(ECliente);
        return false;
    }
    if (o == EVencimento && ev->type() == QEvent::KeyPress) {
        // The date box has taken the date typed (or kept the focus with its
        // message) before Enter reaches the window.
        const int tecla = static_cast<QKeyEvent*>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (!campo) return QWidget::eventFilter(o, ev);
    // These boxes hold amounts or percentages; in them virgulaDecimal() sees the key first and may
    // take it over.
    const bool decimal = campo == EDesconto1 || campo == EDesconto2 || campo == EDinheiro || campo == ECheque
                         || campo == EComissao || campo == EFaturadorValor;
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter acts directly in these three boxes. In the others it only moves on, and the
            // loss of focus then runs the check of the box left, so the check is written once.
            if (campo == EProduto) EProdutoEnter();
            else if (campo == ELocProduto) ELocProdutoEnter();
            else if (campo == EFaturador) EFaturadorEnter();
            else focusNextChild();
            return true;
        }
        if (decimal && virgulaDecimal(campo, k)) return true;
        // Product codes are entered in capitals: for "a" the filter inserts "A" and swallows the
        // key. Digits equal their upper-case form and go through as usual.
        if ((campo == EProduto || campo == ELocProduto) && !k->text().isEmpty() && k->text() != k->text().toUpper()) {
            campo->insert(k->text().toUpper());
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Coming back from another window is no entry into the field.
        if (m_saindo || campo->isReadOnly()
            || static_cast<QFocusEvent*>(ev)->reason() == Qt::ActiveWindowFocusReason)
            break;
        entrarNoPagamento(campo);
        break;
    case QEvent::FocusOut: {
        // Not each loss of focus is a leaving; deixouCampo() decides, and otherwise no check runs.
        if (!deixouCampo(ev)) break;
        bool ok = true;
        // The order matters: seller and price query are handled before the read-only test, which
        // then keeps locked boxes from being checked. EComissao is created read-only, so its check
        // counts only where it has been made editable.
        if (campo == EVendedor) EVendedorExit();
        else if (campo == ELocProduto) ELocProdutoExit();
        else if (campo->isReadOnly()) break;
        else if (campo == EComissao) ok = EComissaoExit();
        else if (const std::optional<bool> r = sairDoPagamento(campo)) ok = *r;
        // A refused value brings the cashier back to its box.
        if (!ok) voltarAoCampo(campo);
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(o, ev);
}


namespace sales {

// Registers the counter windows by name, each with a function that creates it on demand. Nothing
// is opened here, so the database is touched only when a command asks for a window.
void RegistrarVendaBalcao()
{
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto4"), []() -> QWidget* {
        DeclararTabelas();
        return new TFVendaAuto4(bd::Bancos().Database1);
    });
    RegistrarVendaBalcao5();
    comandos::RegistrarJanela(QStringLiteral("TFVendaAuto"), []() -> QWidget* {
        // Comes before the window is built, because its constructor already opens the client
        // tables.
        DeclararTabelas();
        return new TFVendaAuto(bd::Bancos().Database1);
    });
    // The counter command opens the window of the installation's kind.
    comandos::RegistrarJanela(QStringLiteral("PDV"), []() -> QWidget* {
        QString nome;
        // Looked up each time the command runs: type 1 opens TFVendaAuto, types 4 to 6
        // TFVendaAuto5 and type 7 TFVendaAuto4. With another type no window is created.
        switch (ecf::Vigente(bd::Bancos().Database1).Tipo) {
        case 1: nome = QStringLiteral("TFVendaAuto"); break;
        case 4:
        case 5:
        case 6: nome = QStringLiteral("TFVendaAuto5"); break;
        case 7: nome = QStringLiteral("TFVendaAuto4"); break;
        default: return nullptr;
        }
        // The name chosen may not be registered, so this is tested first and the user gets a
        // message in place of a window.
        if (!comandos::Registrado(nome)) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return nullptr;
        }
        return comandos::CriarJanela(nome);
    });
}

}
