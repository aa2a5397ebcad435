/*
 * Runs an editable grid over the contracts table, with filters, search, a total, settlement and
 * reversal, and bank collection. The constructor sets the callbacks, creates the data source,
 * builds the screen and then loads the data, in that order. Button clicks pass through acao(),
 * which turns expected exceptions into a message and a reload. One filter object feeds both the
 * rows and the total. Operations that read the table first post a title being typed, and reload
 * the list afterwards.
 */
#include "receivables/UContratos.h"
#include "receivables/UContratosOperacoes.h"
#include "receivables/UVendedoresComplementares.h"

#include "receivables/EmissaoDuplicata.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"
#include "core/RelatorioParametros.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/RetornoCobranca.h"
#include "receivables/CobrancaAutomatica.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UConfOperacao.h"
#include "core/USenha.h"
#include "platform/ui/JanelaParametros.h"
#include "receivables/EmailContratos.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/UAcompanhamentoContrato.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARUnificar.h"
#include "receivables/UMultiplicar.h"
#include "receivables/UReciboContratos.h"
#include "receivables/UVendedoresComplementares.h"
#include "receivables/URel_ComprovanteBaixaCAR.h"
#include "registrations/UPlanoContas.h"
#include "registrations/UServicos.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// Replacements for the settlement dialog and the voucher printing, shared by the whole process.
// The constructor copies them into the window, so a change reaches windows opened later, not one
// already open.
TFContratos::DialogoBaixa g_dialogoBaixaContratos;
receivables::ImprimirComprovanteContratos g_comprovanteContratos;

// The answer to a command that has no implementation installed.
void indisponivelContratos() { ui::ShowMessage(comandos::MensagemIndisponivel); }

// Builds a text-only button for the tool groups. An empty hint falls back to the button's own
// caption.
QToolButton* botaoContratos(QWidget* pai, const QString& nome, const QString& texto, const QString& dica = {},
                            bool alternar = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica.isEmpty() ? texto : dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setCheckable(alternar);
    // A click leaves the focus where it was, so a cell being typed in the grid does not lose it to
    // the button.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Every cell of a row whose title has follow-up notes is drawn green.
class DelegadoLinhaContrato : public ui::DelegadoEdicao {
public:
    using ui::DelegadoEdicao::DelegadoEdicao;

protected:
    // The flag is read from the Acompanhamento column of the same row, whichever column is being
    // drawn. That column is hidden in the view but stays in the model, so it can still be read
    // here.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        ui::DelegadoEdicao::initStyleOption(o, i);
        if (i.sibling(i.row(), TFContratos::CAcompanhamento).data().toString() == u"T") {
            o->backgroundBrush = QBrush(QColor(0x90, 0xEE, 0x90));
        }
    }
};

// A code column shown by its name, typed by picking the name from a
// drop-down: service, client, bearer and seller.
class DelegadoCodigoContrato : public DelegadoLinhaContrato {
public:
    // Keeps a reference to the list, not a copy. The delegates are created in montarGrade(),
    // before FormCreate() fills the lists, and see the new contents through this reference. The
    // list must therefore outlive the delegate.
    DelegadoCodigoContrato(const QList<QPair<QString, QString>>& itens, QObject* pai)
        : DelegadoLinhaContrato(pai), m_itens(itens)
    {
    }
    // A code missing from the list is shown as it is, rather than as an empty cell. The client
    // query leaves out AUTO, for example, so a title of that client shows "AUTO".
    QString displayText(const QVariant& v, const QLocale&) const override
    {
        const QString codigo = v.toString();
        for (const auto& it : m_itens)
            if (it.first == codigo) return it.second;
        return codigo;
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(pai);
        // The first entry is blank and carries an empty code, so the field can be cleared. The
        // others show the name and carry the code as item data.
        c->addItem(QString(), QString());
        for (const auto& it : m_itens) c->addItem(it.second, it.first);
        return c;
    }
    void setEditorData(QWidget* e, const QModelIndex& i) const override
    {
        auto* c = static_cast<QComboBox*>(e);
        // findData() gives -1 for a code that is not in the list; max() turns that into 0, the
        // blank entry.
        c->setCurrentIndex(std::max(0, c->findData(i.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override
    {
        // The column holds codes, so the item data is stored and not the name on display;
        // displayText() turns it back into the name.
        m->setData(i, static_cast<QComboBox*>(e)->currentData().toString(), Qt::EditRole);
    }

private:
    const QList<QPair<QString, QString>>& m_itens;
};

}

// The lists of the drop-downs (code, name), read when the window opens.
struct ListasContratos {
    QList<QPair<QString, QString>> servicos, clientes, portadores, vendedores;
};
// Static, so it lives longer than the delegates that hold references into it. FormCreate()
// replaces its four lists when a window opens.
static ListasContratos g_listasContratos;

namespace {

// The receivables window's settlement dialog as the contracts settle with it:
// the amount is the titles' whole value (shown, not typed, out of the tab
// order, as is the receipt type), and interest and discount, which act on a
// receivables title, are closed.
std::optional<receivables::ParametrosBaixaContrato> dialogoBaixaContratosPadrao(db::Database& banco, QWidget* pai,
                                                                                Currency total)
{
    // Only the total is filled in. Interest and discount start empty and stay closed, so "OK"
    // reads both as zero and asks no chart account for them.
    TFConfOperacao::Entrada entrada;
    entrada.total = total;
    TFConfOperacao d(banco, entrada, pai);
    for (QWidget* w : std::initializer_list<QWidget*>{d.EValor, d.EJuros, d.EDesconto}) {
        w->setEnabled(false);
        w->setFocusPolicy(Qt::NoFocus);
    }
    d.CBRecebimento->setFocusPolicy(Qt::NoFocus);
    // Cancel, Escape and a missing result all end as nullopt, which baixar() takes as nothing to
    // do.
    if (d.exec() != QDialog::Accepted || !d.Resultado()) return std::nullopt;
    const receivables::ParametrosBaixa& p = *d.Resultado();
    receivables::ParametrosBaixaContrato r;
    // The dialog gives only a day; the time of confirmation is added to make a full date and time.
    r.data = QDateTime(p.dataBaixa, QTime::currentTime());
    r.operacao = p.operacao;
    r.documento = p.documento;
    r.planoContas = p.planoContas;
    r.centroCustos = p.centroCustosEscolhido;
    r.imprimirComprovante = p.imprimirComprovante;
    // The amount is the total handed in, not the one read back from the dialog, whose amount box
    // was closed above.
    r.valorConfirmado = total;
    return r;
}

void imprimirComprovanteContratosPadrao(db::Database& banco, const QDate& data, Currency total,
                                        const QList<receivables::LinhaComprovanteContrato>& linhas)
{
    // The voucher number is drawn in a transaction of its own before anything is built. If that
    // fails, nothing is printed. A printing error comes after that transaction and does not take
    // the number back.
    QString numero;
    if (!ui::ExecutarAcao([&] {
        db::inTransaction(banco, [&] { numero = receivables::ProximoComprovanteBaixaCAR(banco); });
    })) return;
    TFRel_ComprovanteBaixaCAR comprovante(numero, core::DadosEmpresaRelatorio(banco));
    comprovante.DefinirData(data);
    for (const receivables::LinhaComprovanteContrato& l : linhas)
        comprovante.AdicionarLinha(l.vencimento, l.documento, l.cliente, l.valor);
    comprovante.DefinirTotal(total);
    QString erro;
    if (!comprovante.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
}

}

// Sets both replacements at once. An empty function brings back the built-in version for windows
// opened afterwards, because the constructor tests for it.
void TFContratos::DefinirDialogoBaixa(DialogoBaixa d, receivables::ImprimirComprovanteContratos imprimir)
{
    g_dialogoBaixaContratos = std::move(d);
    g_comprovanteContratos = std::move(imprimir);
}

TFContratos::TFContratos(db::Database& banco, QWidget* parent)
    : QWidget(parent),
      TContratos(banco),
      TClientes(banco, QStringLiteral("Cad_Clientes")),
      TProdutos(banco, QStringLiteral("Cad_Produtos")),
      TOperacoes(banco, QStringLiteral("Operacoes")),
      TDespesas(banco, QStringLiteral("Despesas")),
      TVendedores(banco, QStringLiteral("Cad_Vendedor")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FContratos"));
    // Qt deletes the window once a close is accepted, so closeEvent() has to settle the title
    // being typed before it accepts.
    setAttribute(Qt::WA_DeleteOnClose);
    MostrarDialogoBaixa = g_dialogoBaixaContratos;
    if (!MostrarDialogoBaixa)
        MostrarDialogoBaixa = [this](QWidget* pai, Currency total) { return dialogoBaixaContratosPadrao(m_banco, pai, total); };
    ImprimirComprovante = g_comprovanteContratos;
    if (!ImprimirComprovante)
        ImprimirComprovante = [this](const QDate& data, Currency total, const QList<receivables::LinhaComprovanteContrato>& linhas) {
            imprimirComprovanteContratosPadrao(m_banco, data, total, linhas);
        };
    ExecutarDialogo = [](QDialog& d) { return d.exec(); };
    // The commands object works on the window through these callbacks. They read the window's
    // members at the time of the call, so BarraProgresso and ImprimirRecibo can be assigned
    // further down, after m_comandos has already taken the structure.
    receivables::ListaContratos lista;
    lista.janela = this;
    lista.banco = &m_banco;
    // True means that no title is left half typed: either nothing was being edited or the post
    // succeeded.
    lista.gravarEdicao = [this] { return !editando() || Gravar(); };
    lista.titulosEmAberto = [this] { return TitulosEmAberto; };
    lista.vazia = [this] { return TContratos.IsEmpty(); };
    lista.chaveAtual = [this] { return chaveAtual(); };
    lista.marcados = [this] { return Marcados(); };
    lista.linhasSelecionadas = [this] { return int(DBGContratos->selectionModel()->selectedRows().size()); };
    lista.valorAtual = [this] { return TContratos.FieldByName(QStringLiteral("Valor")).AsCurrency(); };
    lista.recarregarEm = [this](qint64 chave2) { recarregarEm(chave2); };
    lista.executarDialogo = [this](QDialog& d) { return ExecutarDialogo(d); };
    lista.imprimirRecibo = [this](TFReciboContratos& r) { ImprimirRecibo(r); };
    lista.logoComprovante = [this] { return LogoComprovante; };
    lista.barraProgresso = [this] { return BarraProgresso ? BarraProgresso() : nullptr; };
    // While this is set, AfterPost skips the total, which would otherwise be computed again after
    // each title a batch posts.
    lista.processandoLote = [this](bool processando) { ProcessandoLote = processando; };
    m_comandos = std::make_unique<receivables::ComandosContratos>(std::move(lista));
    // The bar is looked up by name at each call. Inside an MDI area window() is the main window;
    // elsewhere the cast or the search may give null, so the caller has to test the result.
    BarraProgresso = [this]() -> QProgressBar* {
        auto* principal = qobject_cast<QMainWindow*>(window());
        return principal ? principal->findChild<QProgressBar*>(QStringLiteral("PBMenuPrincipal")) : nullptr;
    };
    ImprimirRecibo = [](TFReciboContratos& r) {
        QString erro;
        // A false return with no error text shows no message.
        if (!r.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ErroPadrao(erro);
    };
    // This picker and the next return an empty string for a cancelled choice, which the click
    // handlers take as no change.
    EscolherConta = [this]() -> QString {
        const std::optional<ui::Escolha> e = ui::Perguntar<TFPlanoContas>(this);
        return e ? e->codigo : QString();
    };
    EscolherServico = [this]() -> QString {
        const std::optional<ui::Escolha> e = ui::Perguntar<TFServicos>(&m_banco, this);
        return e ? e->codigo : QString();
    };
    using FT = db::FieldType;
    // Adds a column whose value comes from another table by code. For example, "Nome" is the name
    // in TClientes of the row whose Cliente equals the contract's Cliente. The fields are added
    // before FormCreate() opens the contracts.
    const auto lookup = [this](const char* nome, const char* chave, db::Dataset& ds, const char* chaveDs,
                               const char* resultado) {
        TContratos.AddLookupField(QString::fromLatin1(nome), FT::Text, QString::fromLatin1(chave), ds,
                                  QString::fromLatin1(chaveDs), QString::fromLatin1(resultado));
    };
    lookup("Nome", "Cliente", TClientes, "Cliente", "Nome");
    lookup("EMail", "Cliente", TClientes, "Cliente", "EMail");
    lookup("DescricaoServico", "Servico", TProdutos, "Produto", "Descricao");
    lookup("DescricaoPortador", "Portador", TOperacoes, "Operacao", "Descricao");
    lookup("DescricaoDespesa", "PlanoContas", TDespesas, "Despesa", "Descricao");
    lookup("NomeVendedor01", "Vendedor01", TVendedores, "Vendedor", "Nome");

    // The window's own events: the new row's key as it will be given, the
    // grid's modes and the total after every change.
    TContratos.OnNewRecord = [this](db::Dataset& ds) {
        ds.FieldByName(QStringLiteral("Chave")).SetAsString(receivables::ChavePrevistaContrato(m_banco));
    };
    TContratos.AfterInsert = [](db::Dataset& ds) {
        // New titles start without follow-up notes; a "T" in this field is what paints a row
        // green.
        ds.FieldByName(QStringLiteral("Acompanhamento")).SetAsString(QStringLiteral("F"));
    };
    TContratos.AfterPost = [this](db::Dataset&) {
        if (!ProcessandoLote) somagrid();
    };
    TContratos.AfterDelete = [this](db::Dataset&) { somagrid(); };

    // Must exist before the screen is used, because editando() reads it and atualizarTela() calls
    // editando().
    m_ds = std::make_unique<ui::FonteDados>(&TContratos, false);
    montarTela();
    // Comes after montarTela(), since it fills the drop-downs and sets the grid columns created
    // there.
    FormCreate();
}

// The child widgets are deleted here by hand. QWidget's own destructor would delete them only
// after this class's members are gone, while the grid still refers to m_modelo. The model then
// goes before the data source.
TFContratos::~TFContratos()
{
    const auto filhos = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(filhos);
    m_modelo.reset();
    m_ds.reset();
}

// Runs a query of two columns and returns its rows as (code, name) pairs. The order of the query
// becomes the order of the drop-downs.
QList<QPair<QString, QString>> TFContratos::lista(const QString& sql)
{
    QList<QPair<QString, QString>> r;
    db::sql::Statement q = db::sql::exec(m_banco, sql);
    while (q->next()) r << qMakePair(q->value(0).toString(), q->value(1).toString());
    return r;
}

void TFContratos::montarTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* topo = new QHBoxLayout;

    auto* nav = new QGroupBox(QStringLiteral("Navegação"), this);
    auto* ln = new QHBoxLayout(nav);
    // Name, caption and action of the buttons; the loop below creates and connects them. The names
    // matter, because controls are found by object name elsewhere in this class.
    const QList<std::tuple<QString, QString, std::function<void()>>> navegacao = {
        {QStringLiteral("BPrimeiro"), QStringLiteral("|<"), [this] { TContratos.First(); }},
        {QStringLiteral("BAnterior"), QStringLiteral("<"), [this] { TContratos.Prior(); }},
        {QStringLiteral("BProximo"), QStringLiteral(">"), [this] { TContratos.Next(); }},
        {QStringLiteral("BUltimo"), QStringLiteral(">|"), [this] { TContratos.Last(); }}};
    for (const auto& [nome, texto, f] : navegacao) {
        QToolButton* b = botaoContratos(nav, nome, texto);
        ln->addWidget(b);
        // After the move the screen is updated, so the selected row follows the table's current
        // title.
        connect(b, &QToolButton::clicked, this, [this, funcao = f] { acao(funcao); atualizarTela(); });
    }
    topo->addWidget(nav);

    auto* busca = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* lb = new QHBoxLayout(busca);
    SBLocalizar = botaoContratos(busca, QStringLiteral("SBLocalizar"), QStringLiteral("Localizar por: Vencimento"));
    ELocalizar = new QLineEdit(busca);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    // The search starts on the due date, for which nothing can be typed; SBLocalizarClick() opens
    // the box for the other fields.
    ELocalizar->setEnabled(false);
    ELocalizar->setMinimumWidth(90);
    ELocalizar->installEventFilter(this);
    lb->addWidget(SBLocalizar);
    lb->addWidget(ELocalizar);
    topo->addWidget(busca);

    auto* mov = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto* lm = new QGridLayout(mov);
    lm->setSpacing(1);
    lm->setContentsMargins(4, 2, 4, 2);
    int nMov = 0;
    const QList<std::tuple<QString, QString, std::function<void()>>> movimento = {
        {QStringLiteral("BIncluir"), QStringLiteral("Incluir"), [this] { Incluir(); }},
        {QStringLiteral("BExcluir"), QStringLiteral("Excluir"), [this] { Excluir(); }},
        {QStringLiteral("BAlterar"), QStringLiteral("Alterar"), [this] { Alterar(); }},
        {QStringLiteral("BGravar"), QStringLiteral("Gravar"), [this] { Gravar(); }},
        {QStringLiteral("BCancelar"), QStringLiteral("Cancelar"), [this] { Cancelar(); }}};
    for (const auto& [nome, texto, f] : movimento) {
        QToolButton* b = botaoContratos(mov, nome, texto);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Three buttons to a row: the fifth has number 4 and lands in row 4 / 3 = 1, column 4 % 3
        // = 1.
        lm->addWidget(b, nMov / 3, nMov % 3);
        ++nMov;
        connect(b, &QToolButton::clicked, this, [this, funcao = f] { acao(funcao); atualizarTela(); });
    }
    topo->addWidget(mov);

    auto* acoes = new QGroupBox(QStringLiteral("Ações"), this);
    // Two rows, so that the top row fits the window's 1269 pixels.
    auto* la = new QGridLayout(acoes);
    la->setSpacing(1);
    la->setContentsMargins(4, 2, 4, 2);
    int nAcoes = 0;
    const auto botaoAcao = [&](const QString& nome, const QString& texto, const QString& dica) {
        QToolButton* b = botaoContratos(acoes, nome, texto, dica);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Six buttons to a row, placed in the order of the calls. The eleven created below fill
        // the first row and five places of the second.
        la->addWidget(b, nAcoes / 6, nAcoes % 6);
        ++nAcoes;
        return b;
    };
    SBBaixa = botaoAcao(QStringLiteral("SBBaixa"), QStringLiteral("Baixar"), QStringLiteral("Baixar título"));
    connect(SBBaixa, &QToolButton::clicked, this, [this] { acao([this] { SBBaixaClick(); }); });
    SBAltera = botaoAcao(QStringLiteral("SBAltera"), QStringLiteral("Modos"), QStringLiteral("Alterar modos"));
    connect(SBAltera, &QToolButton::clicked, this, [this] { acao([this] { SBAlteraClick(); }); });
    const QList<std::tuple<const char*, const char*, const char*>> naoProntos = {
        {"SBMultiplicar", "Repetir", "Multipiclar parcela"},
        {"SBUnificar", "Unificar", "Unificar títulos"},
        {"SBDesconto", "Acrés./Desc.", "Efetuar acréscimo / desconto"},
        {"SBCobrancaAut", "Remessa", "Cobrança automática"},
        {"SpeedButton2", "Retorno", "Retorno da cobrança automática"},
        {"SBRecibo", "Recibo", "Emitir recibo"},
        {"SBEMail", "E-mail", "Enviar email de cobrança"},
        {"SBNFSe", "NFSe", "Emitir NFSe"},
        {"SBBoleto", "Boleto", "Imprimir duplicata / boleto"}};
    // The buttons are first connected to the "unavailable" message, and the blocks below replace
    // that connection with the real handler. The order of the list decides the place of each
    // button in the grid.
    for (const auto& [nome, texto, dica] : naoProntos) {
        QToolButton* b = botaoAcao(QString::fromLatin1(nome), QString::fromUtf8(texto), QString::fromUtf8(dica));
        connect(b, &QToolButton::clicked, this, [] { indisponivelContratos(); });
    }
    // The operations on the current and marked titles.
    const QList<QPair<const char*, void (TFContratos::*)()>> operacoes = {
        {"SBMultiplicar", &TFContratos::SBMultiplicarClick}, {"SBUnificar", &TFContratos::SBUnificarClick},
        {"SBDesconto", &TFContratos::SBDescontoClick},       {"SBRecibo", &TFContratos::SBReciboClick},
        {"SBEMail", &TFContratos::SBEMailClick}};
    for (const auto& [nome, f] : operacoes) {
        auto* b = acoes->findChild<QToolButton*>(QString::fromLatin1(nome));
        // The null receiver drops whatever is connected to the click. Without this, a click would
        // show the "unavailable" message and also run the command.
        disconnect(b, &QToolButton::clicked, nullptr, nullptr);
        connect(b, &QToolButton::clicked, this, [this, f = f] { acao([this, f] { (this->*f)(); }); });
    }
    // "Retorno da cobrança automática" runs the installed bank return.
    if (auto* retorno = acoes->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))) {
        disconnect(retorno, &QToolButton::clicked, nullptr, nullptr);
        connect(retorno, &QToolButton::clicked, this, [this] { acao([this] { SpeedButton2Click(); }); });
    }
    // "Cobrança automática": the bank remittance of the window's titles.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("SBCobrancaAut"))) {
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { acao([this] { SBCobrancaAutClick(); }); });
    }
    // "Imprimir duplicata / boleto": the current title's paper by bank collection.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("SBBoleto"))) {
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { acao([this] { SBBoletoClick(); }); });
    }
    topo->addWidget(acoes);
    // The NFS-e button issues (or reprints) the service invoice of the current title.
    if (auto* nfse = acoes->findChild<QToolButton*>(QStringLiteral("SBNFSe"))) {
        // Drops the button's connections to this window, so the message from the loop above does
        // not appear along with the command.
        nfse->disconnect(this);
        connect(nfse, &QToolButton::clicked, this, [this] { acao([this] { SBNFSeClick(); }); });
    }

    auto* gbTotal = new QGroupBox(QStringLiteral("Total"), this);
    auto* lt = new QHBoxLayout(gbTotal);
    ETotal = new QLineEdit(gbTotal);
    ETotal->setObjectName(QStringLiteral("ETotal"));
    ETotal->setReadOnly(true);
    ETotal->setAlignment(Qt::AlignRight);
    ETotal->setFocusPolicy(Qt::NoFocus);
    ETotal->setMinimumWidth(100);
    lt->addWidget(ETotal);
    topo->addWidget(gbTotal, 1);
    raiz->addLayout(topo);

    montarGrade();
    raiz->addWidget(DBGContratos, 1);

    auto* baixo = new QHBoxLayout;
    GBFiltroData = new QGroupBox(QStringLiteral("Filtro por vencimento"), this);
    GBFiltroData->setObjectName(QStringLiteral("GBFiltroData"));
    auto* ld = new QHBoxLayout(GBFiltroData);
    DTPInicio = new QDateEdit(QDate::currentDate(), GBFiltroData);
    DTPFinal = new QDateEdit(QDate::currentDate(), GBFiltroData);
    DTPInicio->setObjectName(QStringLiteral("DTPInicio"));
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    for (QDateEdit* d : {DTPInicio, DTPFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        ld->addWidget(d);
        // Both dates share one handler, because a change of either end makes the period filter out
        // of date.
        connect(d, &QDateEdit::dateChanged, this, [this] { acao([this] { DTPInicioChange(); }); });
    }
    SBFiltrar = botaoContratos(GBFiltroData, QStringLiteral("SBFiltrar"), QStringLiteral("Filtrar"), {}, true);
    SpeedButton4 = botaoContratos(GBFiltroData, QStringLiteral("SpeedButton4"), QStringLiteral("Tipo"),
                                  QStringLiteral("Alterar tipo do filtro"));
    ld->addWidget(SBFiltrar);
    ld->addWidget(SpeedButton4);
    baixo->addWidget(GBFiltroData);

    auto* lc = new QLabel(QStringLiteral("Cliente"), this);
    CBClientes = new QComboBox(this);
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    CBClientes->setMinimumWidth(280);
    SBCliente = botaoContratos(this, QStringLiteral("SBCliente"), QStringLiteral("Filtrar"), {}, true);
    auto* ls = new QLabel(QStringLiteral("Servico"), this);
    CBServicos = new QComboBox(this);
    CBServicos->setObjectName(QStringLiteral("CBServicos"));
    CBServicos->setMinimumWidth(280);
    SBFiltro = botaoContratos(this, QStringLiteral("SBFiltro"), QStringLiteral("Filtrar"), {}, true);
    for (QWidget* w : std::initializer_list<QWidget*>{lc, CBClientes, SBCliente, ls, CBServicos, SBFiltro})
        baixo->addWidget(w);
    baixo->addStretch();
    raiz->addLayout(baixo);

    connect(SBCliente, &QToolButton::clicked, this, [this] { acao([this] { SBClienteClick(); }); });
    // The service and period filters exclude each other: pressing one releases the other before
    // the filter is rebuilt. The client filter can be combined with either.
    connect(SBFiltro, &QToolButton::clicked, this, [this] {
        if (SBFiltro->isChecked()) SBFiltrar->setChecked(false);
        acao([this] { SBFiltroClick(); });
    });
    connect(SBFiltrar, &QToolButton::clicked, this, [this] {
        if (SBFiltrar->isChecked()) SBFiltro->setChecked(false);
        acao([this] { SBFiltrarClick(); });
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { acao([this] { SpeedButton4Click(); }); });
    connect(SBLocalizar, &QToolButton::clicked, this, [this] { acao([this] { SBLocalizarClick(); }); });
    connect(ELocalizar, &QLineEdit::textChanged, this, [this] { acao([this] { ELocalizarChange(); }); });
    connect(CBClientes, &QComboBox::currentIndexChanged, this, [this] { acao([this] { CBClientesChange(); }); });
    connect(CBServicos, &QComboBox::currentIndexChanged, this, [this] { acao([this] { CBServicosChange(); }); });

    // ---- pop-up menu and its shortcuts
    PopupMenu1 = new QMenu(this);
    // Adds the action to the window itself, so its shortcut works while the focus is on the window
    // or one of its child widgets. The noMenu flag only decides whether the action is also listed
    // in the pop-up menu.
    const auto item = [&](const QString& texto, const QKeySequence& tecla, std::function<void()> f, bool noMenu) {
        auto* a = new QAction(texto, this);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        if (noMenu) PopupMenu1->addAction(a);
        connect(a, &QAction::triggered, this, [this, f] { acao(f); atualizarTela(); });
    };
    item(QStringLiteral("Acompanhamento da cobrança"), QKeySequence(Qt::CTRL | Qt::Key_A),
         [this] { Acomoanhamentodacobrana1Click(); }, true);
    // Never shown in the menu; its shortcut works all the same.
    item(QStringLiteral("Liberar / bloquear agendamento"), QKeySequence(Qt::CTRL | Qt::Key_L),
         [this] { TMIAgendamentoClick(); }, false);
    item(QStringLiteral("Plano de contas"), QKeySequence(Qt::Key_F2), [this] { Planodecontas1Click(); }, true);
    item(QStringLiteral("Serviços"), QKeySequence(Qt::Key_F3), [this] { Servios1Click(); }, true);
    item(QStringLiteral("Vendedores complementares"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V),
         [this] { Vendedorescomplementares1Click(); }, true);
    DBGContratos->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the position in viewport coordinates, while popup() expects a position on
    // the screen.
    connect(DBGContratos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGContratos->viewport()->mapToGlobal(p)); });
}

void TFContratos::montarGrade()
{
    // The position in this list is the column's number in the model, so it has to agree with
    // constants such as CServico and CChave2. The last two columns are hidden below but must stay:
    // Marcados() reads the key from one and the row colour comes from the other.
    const QList<ui::ColunaEdicao> cols = {
        {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
        {QStringLiteral("Emissao"), QStringLiteral("Emissao"), 80},
        {QStringLiteral("Documento"), QStringLiteral("Documento"), 80},
        {QStringLiteral("NFSe"), QStringLiteral("NFSe"), 70},
        {QStringLiteral("Servico"), QStringLiteral("Serviço"), 150},
        {QStringLiteral("Valor"), QStringLiteral("Valor"), 80},
        {QStringLiteral("Cliente"), QStringLiteral("Cliente"), 190},
        {QStringLiteral("Portador"), QStringLiteral("Portador"), 110},
        {QStringLiteral("Vendedor01"), QStringLiteral("Vendedor"), 110},
        {QStringLiteral("ComissVendedor"), QStringLiteral("%"), 40},
        {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 150},
        {QStringLiteral("NossoNumero"), QStringLiteral("Nosso número"), 95},
        {QStringLiteral("Cobranca"), QStringLiteral("Cobrança"), 80},
        {QStringLiteral("NFSeImpressa"), QStringLiteral("NFSe"), 35, true},
        {QStringLiteral("Documento2"), QStringLiteral("Doc. baixa"), 110, true},
        {QStringLiteral("Recebimento"), QStringLiteral("Data baixa"), 80, true},
        {QStringLiteral("Chave2"), QStringLiteral("Chave2"), 0, true},
        {QStringLiteral("Acompanhamento"), QStringLiteral("Acompanhamento"), 0, true}};
    m_modelo = std::make_unique<ui::ModeloEdicao>(TContratos, cols, false);
    // The model asks this before it lets a cell change, so a title has to be opened by Incluir,
    // Alterar or the service picker first.
    m_modelo->PodeEditar = [this] { return editando(); };
    // "," and "." both type the decimal separator of the amount.
    m_modelo->AoDigitar = [](const QString& campo, const QString& texto) {
        // A single point with no comma becomes a comma: "12.50" turns into "12,50". "1.234,56"
        // already has a comma and "1.234.567" has two points, so both stay as typed.
        if (campo != u"Valor" || texto.contains(u',') || texto.count(u'.') != 1) return texto;
        QString t = texto;
        return t.replace(u'.', u',');
    };
    DBGContratos = new ui::GradeEdicao(*m_modelo, this);
    DBGContratos->setObjectName(QStringLiteral("DBGContratos"));
    DBGContratos->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGContratos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGContratos->installEventFilter(this);
    DBGContratos->UltimaEnter = CComissao;
    DBGContratos->FimDaLinha = [this](int linha) { return fimDaLinha(linha); };
    for (int i = 0; i < cols.size(); ++i) DBGContratos->setColumnWidth(i, cols[i].largura);
    DBGContratos->setItemDelegate(new DelegadoLinhaContrato(DBGContratos));
    // A column delegate takes the place of the general one for its column. It derives from the
    // general one, so the green rows stay green in these columns too.
    DBGContratos->setItemDelegateForColumn(CServico, new DelegadoCodigoContrato(g_listasContratos.servicos, DBGContratos));
    DBGContratos->setItemDelegateForColumn(CCliente, new DelegadoCodigoContrato(g_listasContratos.clientes, DBGContratos));
    DBGContratos->setItemDelegateForColumn(CPortador,
                                           new DelegadoCodigoContrato(g_listasContratos.portadores, DBGContratos));
    DBGContratos->setItemDelegateForColumn(CVendedor,
                                           new DelegadoCodigoContrato(g_listasContratos.vendedores, DBGContratos));
    // The settled view shows the settlement's document where the open one
    // shows the bearer, and its date where the open one shows the collection.
    QHeaderView* h = DBGContratos->horizontalHeader();
    // Only the position on screen changes. The logical numbers stay the same, so the column
    // constants remain valid after the move.
    h->moveSection(h->visualIndex(CDocumento2), h->visualIndex(CPortador) + 1);
    h->moveSection(h->visualIndex(CRecebimento), h->visualIndex(CCobranca) + 1);
    DBGContratos->setColumnHidden(CChave2, true);
    DBGContratos->setColumnHidden(CAcompanhamento, true);
}

void TFContratos::FormCreate()
{
    DTPInicio->setDate(QDate::currentDate());
    DTPFinal->setDate(QDate::currentDate());
    // The lookup tables are opened before the contracts, whose lookup fields search them. The
    // filters on services and clients repeat the conditions of the drop-down queries below.
    TProdutos.SetFilter({db::Condition{QStringLiteral("Servico"), db::Op::Eq, QStringLiteral("T")}});
    TProdutos.Open();
    TClientes.SetFilter({db::Condition{QStringLiteral("Cliente"), db::Op::Ne, QStringLiteral("AUTO")}});
    TClientes.Open();
    TOperacoes.Open();
    TDespesas.Open();
    TVendedores.Open();
    // Filled after montarGrade() has given the delegates their references, and before the
    // contracts are opened, so the first rows drawn already show names instead of codes.
    g_listasContratos.servicos =
        lista(QStringLiteral("SELECT Produto, Descricao FROM Cad_Produtos WHERE Servico = 'T' ORDER BY Descricao"));
    g_listasContratos.clientes =
        lista(QStringLiteral("SELECT Cliente, Nome FROM Cad_Clientes WHERE Cliente <> 'AUTO' ORDER BY Nome"));
    g_listasContratos.portadores = lista(QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao"));
    g_listasContratos.vendedores = lista(QStringLiteral("SELECT Vendedor, Nome FROM Cad_Vendedor ORDER BY Nome"));
    {
        // Filling a combo moves its current index; the blockers keep the change handlers from
        // running meanwhile.
        const QSignalBlocker b1(CBServicos), b2(CBClientes);
        CBServicos->clear();
        // The code goes in as item data, which is what reconstruirFiltro() filters by; the name is
        // only shown.
        for (const auto& s : g_listasContratos.servicos) CBServicos->addItem(s.second, s.first);
        CBClientes->clear();
        for (const auto& c : g_listasContratos.clientes) CBClientes->addItem(c.second, c.first);
    }
    TitulosEmAberto = true;
    ProcessandoLote = false;
    setWindowTitle(QStringLiteral("Contratos - títulos em aberto"));

    const config::AjustesInstalacao& ajustes = config::Instalacao();
    // The settings are copied into the window when it opens, so a later change in them is picked
    // up by the next window.
    ImpressoraVenda = ajustes.ImpressoraVenda;
    ImpressoraBoleto = ajustes.ImpressoraDeBoletosContratos();
    LogoComprovante = ajustes.LogoComprovante;
    NfSe = ajustes.NfSe;
    TipoNFSe = ajustes.TipoNFSe;

    m_filtro = receivables::FiltroContratos{};
    // Order and filter are set before Open(), so the first read already brings the right rows in
    // due date order.
    TContratos.SetIndexFieldNames(QStringLiteral("Vencimento"));
    TContratos.SetFilter(m_filtro.Condicoes());
    // Opening the table fills the grid (the model follows the table).
    TContratos.Open();
    // These two columns belong to the settled view. SBAlteraClick() swaps them with the bearer and
    // collection columns.
    DBGContratos->setColumnHidden(CDocumento2, true);
    DBGContratos->setColumnHidden(CRecebimento, true);
    somagrid();
    atualizarTela();
}

void TFContratos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window may be shown again after being hidden. Place and size are set only the first time,
    // so later changes by the user are kept.
    if (m_posicionada) return;
    m_posicionada = true;
    // Inside an MDI area the frame belongs to the subwindow, so the title has to be copied to it
    // as well.
    if (qobject_cast<QMdiSubWindow*>(parentWidget())) {
        ui::PosicionarNaAreaMDI(this, 1269, 69, 300);
        parentWidget()->setWindowTitle(windowTitle());
    } else {
        resize(1269, 640);
    }
}

bool TFContratos::editando() const { return m_ds->Editando(); }

// Runs an action of the user and returns true when it reached its end. After an error with a
// message, or a silent abort, it reloads the model, updates the screen and returns false.
// Exceptions of other types pass through to the caller.
bool TFContratos::acao(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const ErroComMensagem& e) {
        // Besides the message, the contracts are read again (below) and a
        // step the window gave up silently (db::Abort) is no error.
        ui::ErroPadrao(e.mensagem());
    } catch (const db::Abort&) {
    }
    m_modelo->recarregar();
    atualizarTela();
    return false;
}

void TFContratos::recarregar()
{
    m_modelo->recarregar();
    atualizarTela();
}

void TFContratos::atualizarTela()
{
    const bool ed = editando();
    // Editable, cell by cell while a title is typed; rows and several marked otherwise.
    DBGContratos->setSelectionBehavior(ed ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBGContratos->setSelectionMode(ed ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // New, delete and change need the open view with nothing being typed; post and cancel need the
    // open view with a title being typed. In the settled view all five are off.
    for (const char* n : {"BIncluir", "BExcluir", "BAlterar"})
        if (QWidget* w = Controle(QString::fromLatin1(n))) w->setEnabled(TitulosEmAberto && !ed);
    for (const char* n : {"BGravar", "BCancelar"})
        if (QWidget* w = Controle(QString::fromLatin1(n))) w->setEnabled(TitulosEmAberto && ed);
    if (QWidget* w = Controle(QStringLiteral("SBDesconto"))) w->setEnabled(TitulosEmAberto);
    // The selection follows the table's current title. It is left alone when several rows are
    // marked, since selecting one would drop the marks, and while a title is being typed.
    const int linha = m_modelo->linhaAtual();
    if (linha >= 0 && !ed && DBGContratos->selectionModel()->selectedRows().size() <= 1) DBGContratos->selectRow(linha);
}

// ---------------------------------------------------------------- views, filters, total

void TFContratos::SBAlteraClick()
{
    // Changing the view changes the filter, so a title being typed is posted first. If the post is
    // refused, the view stays as it was.
    if (editando() && !Gravar()) return;
    TitulosEmAberto = !TitulosEmAberto;
    m_filtro.abertos = TitulosEmAberto;
    setWindowTitle(TitulosEmAberto ? QStringLiteral("Contratos - títulos em aberto")
                                   : QStringLiteral("Contratos - títulos baixados"));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(windowTitle());
    DBGContratos->setColumnHidden(CPortador, !TitulosEmAberto);
    DBGContratos->setColumnHidden(CCobranca, !TitulosEmAberto);
    DBGContratos->setColumnHidden(CDocumento2, TitulosEmAberto);
    DBGContratos->setColumnHidden(CRecebimento, TitulosEmAberto);
    SBBaixa->setToolTip(TitulosEmAberto ? QStringLiteral("Baixar título") : QStringLiteral("Estornar título"));
    SBBaixa->setText(TitulosEmAberto ? QStringLiteral("Baixar") : QStringLiteral("Estornar"));
    // Rebuilds the filter from the buttons held down, which also brings the new rows and total.
    // The choice between open and settled, set in m_filtro.abertos above, is not touched there.
    SBClienteClick();
}

void TFContratos::aplicarFiltro()
{
    // Rows and total are taken from the same m_filtro here. Setting conditions on the table by
    // another path would make the total disagree with the list.
    TContratos.SetFilter(m_filtro.Condicoes());
    somagrid();
    atualizarTela();
}

void TFContratos::somagrid()
{
    // The sum is computed from the database with the current filter, not by adding the rows of the
    // grid, so a title still being typed counts once it is posted.
    m_total = receivables::SomaContratos(m_banco, m_filtro);
    ETotal->setText(formato::FormatFloat(QStringLiteral("R$ #,##0.00"), m_total));
}

void TFContratos::reconstruirFiltro()
{
    // Always rebuilt from the buttons that are down, so the rows shown match
    // what the buttons say.
    m_filtro.cliente.reset();
    // Client, service and period are reset here, but not m_filtro.abertos, which belongs to
    // SBAlteraClick() and not to the filter buttons.
    m_filtro.servico.reset();
    m_filtro.periodo.reset();
    // A pressed button with nothing chosen in its list adds no condition.
    if (SBCliente->isChecked() && CBClientes->currentIndex() >= 0) m_filtro.cliente = CBClientes->currentData().toString();
    if (SBFiltro->isChecked() && CBServicos->currentIndex() >= 0) m_filtro.servico = CBServicos->currentData().toString();
    if (SBFiltrar->isChecked()) {
        // The caption of the group box is itself the switch between the two date fields. It is
        // compared with the text set in montarTela() and toggled in SpeedButton4Click(), so the
        // three places have to change together.
        const bool emissao = GBFiltroData->title() != u"Filtro por vencimento";
        m_filtro.periodo = receivables::FiltroContratos::Periodo{
            emissao ? receivables::CampoDataContrato::Emissao : receivables::CampoDataContrato::Vencimento,
            DTPInicio->date(), DTPFinal->date()};
    }
    aplicarFiltro();
}

void TFContratos::SBClienteClick() { reconstruirFiltro(); }

void TFContratos::SBFiltroClick() { reconstruirFiltro(); }

void TFContratos::SBFiltrarClick() { reconstruirFiltro(); }

// Picking another client while the filter is on releases the button and removes the filter;
// pressing the button again applies the new client. setChecked() does not emit clicked(), so the
// handler is called directly.
void TFContratos::CBClientesChange()
{
    if (!SBCliente->isChecked()) return;
    SBCliente->setChecked(false);
    SBClienteClick();
}

// Follows the same rule as the client list: a new choice switches the service filter off until its
// button is pressed again.
void TFContratos::CBServicosChange()
{
    if (!SBFiltro->isChecked()) return;
    SBFiltro->setChecked(false);
    SBFiltroClick();
}

// Serves both date boxes. A changed date switches the period filter off, and the new period
// applies when the button is pressed again.
void TFContratos::DTPInicioChange()
{
    if (!SBFiltrar->isChecked()) return;
    SBFiltrar->setChecked(false);
    SBFiltrarClick();
}

void TFContratos::SpeedButton4Click()
{
    GBFiltroData->setTitle(GBFiltroData->title() == u"Filtro por vencimento" ? QStringLiteral("Filtro por emissão")
                                                                             : QStringLiteral("Filtro por vencimento"));
}

// ---------------------------------------------------------------- search

void TFContratos::SBLocalizarClick()
{
    static const QStringList ciclo = {QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("NFSe"),
                                      QStringLiteral("Valor")};
    // Posted first, because the new order and the reload below would otherwise happen in the
    // middle of a title being typed.
    if (editando() && !Gravar()) return;
    // Goes to the next field and wraps around: from Valor, at position 3, (3 + 1) % 4 gives 0,
    // Vencimento. An unknown name has position -1 and also leads to 0.
    m_campoLocalizar = ciclo[(ciclo.indexOf(m_campoLocalizar) + 1) % ciclo.size()];
    SBLocalizar->setText(QStringLiteral("Localizar por: ") + m_campoLocalizar);
    ELocalizar->setEnabled(m_campoLocalizar != u"Vencimento");
    {
        // Emptying the box is not a search, so its change signal is held back.
        const QSignalBlocker b(ELocalizar);
        ELocalizar->clear();
    }
    // The table is ordered by the field being searched, because FindKey() in ELocalizarChange()
    // looks for its key in the current index.
    TContratos.SetIndexFieldNames(m_campoLocalizar);
    m_modelo->recarregar();
    atualizarTela();
}

void TFContratos::ELocalizarChange()
{
    const QString texto = ELocalizar->text().trimmed();
    // No search is made for empty text or by due date, nor while a title is being typed, since
    // finding another row would move the table away from it.
    if (texto.isEmpty() || m_campoLocalizar == u"Vencimento" || editando()) return;
    QVariant chave = texto;
    if (m_campoLocalizar == u"Valor") {
        // This runs at every keystroke, so text that is not yet a complete number is passed over
        // without a message.
        const formato::NumeroDigitado v = formato::LerNumeroDigitado(texto, TContratos.FieldByName(QStringLiteral("Valor")).Dominio());
        if (v.leitura != formato::NumeroDigitado::Leitura::Numero) return;
        // An amount is searched by the raw integer of its Currency, after rounding to two places,
        // and not by the text typed.
        chave = qlonglong(v.valor.toCurrency(2, Rounding::HalfEven).raw());
    }
    if (TContratos.FindKey({chave})) atualizarTela();
}

bool TFContratos::eventFilter(QObject* o, QEvent* e)
{
    // Enter ends the search and moves the focus to the grid. Returning true consumes the key, so
    // the box does not handle it as well.
    if (o == ELocalizar && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            DBGContratos->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- editing

void TFContratos::Incluir()
{
    if (!TitulosEmAberto) return;
    // The title being typed has to be stored before another is started; if its post is refused, no
    // new row appears.
    if (editando() && !Gravar()) return;
    TContratos.Append();
    m_modelo->recarregar();
    atualizarTela();
    const int linha = m_modelo->linhaAtual();
    DBGContratos->setFocus();
    // Typing starts at the due date of the new row. max() keeps the row valid if the model reports
    // no current one.
    DBGContratos->setCurrentIndex(m_modelo->index(std::max(0, linha), CVencimento));
}

void TFContratos::Alterar()
{
    if (!TitulosEmAberto || editando() || TContratos.IsEmpty()) return;
    TContratos.Edit();
    m_modelo->recarregar();
    atualizarTela();
    DBGContratos->setFocus();
}

// Posts the title being typed and tells whether the way is free. It also returns true when nothing
// was being typed, so callers can stop an operation on false alone.
bool TFContratos::Gravar()
{
    if (!editando()) return true;
    // Text still in the open cell editor is passed to the record first; otherwise Post() would
    // store the title without it.
    DBGContratos->ConfirmarEdicao();
    // The post reads the rows again from the table, on the title just posted.
    const bool ok = TContratos.Post();
    // After a refused post the model is reloaded here; a successful post has already brought the
    // rows up to date.
    if (!ok) m_modelo->recarregar();
    atualizarTela();
    return ok;
}

void TFContratos::Cancelar()
{
    TContratos.Cancel();
    m_modelo->recarregar();
    atualizarTela();
}

void TFContratos::Excluir()
{
    if (!TitulosEmAberto || TContratos.IsEmpty()) return;
    // While a title is being typed, this command only cancels the typing. It asks neither for the
    // right nor for confirmation, and no stored title is deleted.
    if (editando()) {
        Cancelar();
        return;
    }
    // The right is tested before the question, so a user without it is not asked to confirm
    // something that would then be refused.
    if (!receivables::TabelaContratos::PodeExcluir()) {
        ui::ShowMessage(direitos::MensagemSemPermissao);
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    // The total is brought up to date by AfterDelete, so only the screen is updated afterwards.
    TContratos.Delete();
    atualizarTela();
}

// The grid calls this at the end of a row. Earlier rows, and a grid where nothing is being typed,
// give true. On the last row a missing issue date or a refused post gives false and keeps the
// title open. After a successful post the result is also false, because Incluir() has already
// placed the cursor on the new row.
bool TFContratos::fimDaLinha(int linha)
{
    // Past the tenth column of the last row a new title follows one that has its issue date.
    if (linha < m_modelo->rowCount() - 1) return true;
    if (!editando()) return true;
    if (TContratos.FieldByName(QStringLiteral("Emissao")).IsNull()) return false;
    if (!Gravar()) return false;
    Incluir();
    return false;
}

// ---------------------------------------------------------------- pickers

void TFContratos::Planodecontas1Click()
{
    // The account goes only to a title already being typed; unlike the service picker below, this
    // command does not open one for editing.
    if (!editando()) return;
    const QString conta = EscolherConta ? EscolherConta() : QString();
    if (conta.isEmpty()) return;
    TContratos.FieldByName(QStringLiteral("PlanoContas")).SetAsString(conta);
    m_modelo->recarregar();
}

void TFContratos::Servios1Click()
{
    const QString servico = EscolherServico ? EscolherServico() : QString();
    if (servico.isEmpty()) return;
    // With no title being typed, the current one is opened for editing, which needs the open view
    // and at least one row. The service then stays unposted until Gravar() runs.
    if (!editando()) {
        if (!TitulosEmAberto || TContratos.IsEmpty()) return;
        TContratos.Edit();
    }
    TContratos.FieldByName(QStringLiteral("Servico")).SetAsString(servico);
    m_modelo->recarregar();
    atualizarTela();
    DBGContratos->setFocus();
}

// ---------------------------------------------------------------- settlement

QList<qint64> TFContratos::Marcados() const
{
    // Collects the keys of the marked titles in the order of the grid. The selection gives no
    // fixed order, so the rows are sorted: marking row 5 and then row 2 yields the key of row 2
    // first.
    QList<int> linhas;
    for (const QModelIndex& i : DBGContratos->selectionModel()->selectedRows()) linhas << i.row();
    std::sort(linhas.begin(), linhas.end());
    QList<qint64> r;
    for (int l : linhas)
        if (l < m_modelo->linhasGravadas()) r << m_modelo->index(l, CChave2).data(Qt::EditRole).toLongLong();
    // With nothing marked, the current title is taken, so commands work without a mark. Rows from
    // linhasGravadas() on are left out here and above, because a new title not yet posted cannot
    // be processed by its key.
    if (r.isEmpty() && m_modelo->linhaAtual() >= 0 && m_modelo->linhaAtual() < m_modelo->linhasGravadas())
        r << m_modelo->index(m_modelo->linhaAtual(), CChave2).data(Qt::EditRole).toLongLong();
    return r;
}

void TFContratos::SBBaixaClick()
{
    // One right covers both settling and reversing, and it is tested before a title being typed is
    // posted.
    if (!acoes::Verificar(AcaoGuardada::BaixarContrato)) return;
    if (editando() && !Gravar()) return;
    if (TContratos.IsEmpty()) return;
    // The same button settles in the open view and reverses in the settled one; SBAlteraClick()
    // changes its caption to match.
    if (TitulosEmAberto) baixar();
    else estornar();
    DBGContratos->setFocus();
}

void TFContratos::baixar()
{
    if (!MostrarDialogoBaixa) {
        indisponivelContratos();
        return;
    }
    // The keys are taken once, before the dialog opens. The total, the settlement and the voucher
    // all refer to this same set of titles.
    const QList<qint64> chaves = Marcados();
    Currency total;
    // The amounts are read from the database by key, not from the cells of the grid. A title that
    // no longer exists adds nothing to the total.
    for (qint64 c : chaves) {
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = ?"), {c});
        if (q->next())
            total += Currency::fromRaw(db::sql::fromDb(m_banco.backend(), db::FieldType::Money, q->value(0)).toLongLong());
    }
    std::optional<receivables::ParametrosBaixaContrato> p = MostrarDialogoBaixa(this, total);
    if (!p) return;
    // The titles as the dialog showed them; settled or changed at another
    // workstation meanwhile: the message, and the list as it now stands.
    p->totalMostrado = total;
    QList<receivables::LinhaComprovanteContrato> linhas;
    // If the settlement fails, the list is reloaded on the current title and the method ends here,
    // so no voucher is printed for it.
    if (!ui::ExecutarAcao([&] { linhas = receivables::BaixarContratos(m_banco, chaves, *p); },
                          [&] { recarregarEm(chaveAtual()); }))
        return;
    TContratos.Refresh();
    // Settled titles leave the open view, so marks kept by row could now cover other titles.
    DBGContratos->clearSelection();
    atualizarTela();
    somagrid();
    // The voucher comes last, once the settlement is done, and lists the rows BaixarContratos()
    // returned, because the grid no longer shows those titles.
    if (p->imprimirComprovante && ImprimirComprovante) ImprimirComprovante(p->data.date(), p->valorConfirmado, linhas);
}

void TFContratos::estornar()
{
    // A reversal acts on the current title only, whatever else is marked in the grid.
    if (!ui::Confirmar(QStringLiteral("Estornar este título"))) return;
    // The key is read before the call, so the reload after an error can return to the same title.
    const qint64 chave2 = TContratos.FieldByName(QStringLiteral("Chave2")).AsInteger();
    if (!ui::ExecutarAcao([&] { receivables::EstornarContrato(m_banco, chave2); }, [&] { recarregarEm(chave2); })) return;
    TContratos.Refresh();
    atualizarTela();
    somagrid();
}

// ---------------------------------------------------------------- bank remittance and return

namespace {

// The window as the remittance and return runs see it: its client, service and period
// filters as column conditions (the run selects open titles itself), its
// search order, and a reload of the list afterwards.
class CobrancaNaJanelaContratos : public receivables::JanelaCobrancaAutomatica {
public:
    // Holds a reference to the window and is created on the stack of the click handler, so a run
    // must not keep it after Executar() returns.
    CobrancaNaJanelaContratos(TFContratos& j, std::function<void()> recarregar) : m_janela(j), m_recarregar(std::move(recarregar)) {}
    receivables::JanelaCobranca Tipo() const override { return receivables::JanelaCobranca::Contratos; }
    QWidget* Pai() override { return &m_janela; }
    void MostrarEmAberto() override {}
    receivables::VisaoCobranca Visao() const override
    {
        const receivables::FiltroContratos& f = m_janela.Filtro();
        receivables::VisaoCobranca v;
        using core::Operador;
        if (f.cliente) v.condicoes << core::Condicao{QStringLiteral("Cliente"), Operador::Igual, *f.cliente};
        if (f.servico) v.condicoes << core::Condicao{QStringLiteral("Servico"), Operador::Igual, *f.servico};
        if (f.periodo) {
            // A period becomes two conditions on one column, with both ends included. Issue dates
            // from 1 to 31 March, for example, give Emissao >= 1 March and Emissao <= 31 March.
            const QString campo = f.periodo->campo == receivables::CampoDataContrato::Emissao ? QStringLiteral("Emissao")
                                                                                              : QStringLiteral("Vencimento");
            v.condicoes << core::Condicao{campo, Operador::MaiorOuIgual, f.periodo->inicio}
                        << core::Condicao{campo, Operador::MenorOuIgual, f.periodo->fim};
        }
        v.campoLocalizar = m_janela.CampoLocalizar();
        v.titulosEmAberto = f.abertos;
        return v;
    }
    void Recarregar() override { m_recarregar(); }

private:
    TFContratos& m_janela;
    std::function<void()> m_recarregar;
};

}

void TFContratos::SpeedButton2Click()
{
    // A null pointer means that no bank return is installed; the command then shows the message
    // and leaves the window as it is.
    receivables::RetornoCobranca* retorno = receivables::RetornoCobrancaInstalado();
    if (!retorno) {
        indisponivelContratos();
        return;
    }
    // A title being typed is stored first, so the run never loses it.
    if (editando() && !Gravar()) return;
    CobrancaNaJanelaContratos janela(*this, [this] { recarregarAposCobranca(); });
    retorno->Executar(janela);
}

void TFContratos::SBCobrancaAutClick()
{
    receivables::CobrancaAutomatica* cobranca = receivables::CobrancaAutomaticaInstalada();
    if (!cobranca) {
        indisponivelContratos();
        return;
    }
    // A title being typed is posted first: the run reads the table.
    if (editando() && !Gravar()) return;
    // The run gets the window through this adapter and calls Recarregar() when the list has to be
    // read again; nothing is reloaded here after Executar().
    CobrancaNaJanelaContratos janela(*this, [this] { recarregarAposCobranca(); });
    cobranca->Executar(janela);
}

void TFContratos::SBBoletoClick()
{
    receivables::EmissaoBoletoContrato* emissao = receivables::EmissaoBoletoContratoInstalada();
    if (!emissao) {
        indisponivelContratos();
        return;
    }
    // A title being typed is posted first: the slip reads the table.
    if (editando() && !Gravar()) return;
    // The slip gets the window itself and not the adapter the two runs above use, so the reload
    // follows here once it returns.
    emissao->Emitir(*this);
    recarregarAposCobranca();
}

void TFContratos::recarregarAposCobranca()
{
    // The list shows the stamps and settlements, on the title it stood on.
    recarregarEm(chaveAtual());
}

// Key of the current title, or 0 for an empty list, which recarregarEm() takes as no title to go
// back to. The cast is there for the table's calls; the method only reads.
qint64 TFContratos::chaveAtual() const
{
    auto& t = const_cast<receivables::TabelaContratos&>(TContratos);
    return t.IsEmpty() ? 0 : t.FieldByName(QStringLiteral("Chave2")).AsInteger();
}

// Reads the table again and returns to a title by its key, since row numbers may have shifted. The
// table is positioned before the model is reloaded, so the grid follows it.
void TFContratos::recarregarEm(qint64 atual)
{
    TContratos.Refresh();
    if (atual > 0) TContratos.Locate(QStringLiteral("Chave2"), atual);
    m_modelo->recarregar();
    // Marks belong to row positions and could cover other titles after the refresh;
    // atualizarTela() then selects the current row.
    DBGContratos->clearSelection();
    somagrid();
    atualizarTela();
}

// ---------------------------------------------------------------- closing

void TFContratos::closeEvent(QCloseEvent* e)
{
    // The tables are closed once; a further close event after that is simply accepted.
    if (!m_fechada) {
        // The open cell editor is emptied into the record first, so Close() works with the last
        // value typed.
        DBGContratos->ConfirmarEdicao();
        // A title being typed is kept when it has a value (the table's rule).
        if (!acao([this] { TContratos.Close(); }) || TContratos.Active()) {
            // The close raised an error or left the table open. The window stays, because
            // accepting the event would delete it together with the title being typed.
            e->ignore();
            return;
        }
        // The lookup tables are closed after the contracts, whose lookup fields read from them.
        for (db::Table* t : {&TClientes, &TProdutos, &TOperacoes, &TDespesas, &TVendedores}) t->Close();
        m_fechada = true;
    }
    e->accept();
}

namespace receivables {

void RegistrarJanelasContratos()
{
    // The function runs when the window is opened, not at registration, and declares the tables
    // before the constructor sets its own up. The pointer it returns is freed by Qt when the
    // window closes.
    comandos::RegistrarJanelaUnica(QStringLiteral("TFContratos"), []() -> QWidget* {
        DeclararTabelas();
        return new TFContratos(bd::Bancos().Database1);
    });
}

}

// ---- operations on the titles (they live in UContratosOperacoes)

void TFContratos::SBMultiplicarClick() { m_comandos->SBMultiplicarClick(); }
// This and the neighbouring handlers pass the click on to m_comandos, which reaches the window
// through the callbacks set in the constructor.
void TFContratos::SBUnificarClick() { m_comandos->SBUnificarClick(); }
void TFContratos::SBDescontoClick() { m_comandos->SBDescontoClick(); }
void TFContratos::SBReciboClick() { m_comandos->SBReciboClick(); }
void TFContratos::SBEMailClick() { m_comandos->SBEMailClick(); }
void TFContratos::TMIAgendamentoClick() { m_comandos->TMIAgendamentoClick(); }
void TFContratos::Acomoanhamentodacobrana1Click() { m_comandos->Acomoanhamentodacobrana1Click(); }

void TFContratos::Vendedorescomplementares1Click()
{
    // An empty list is accepted while its first title is being typed, since there is then a title
    // to work on.
    if (TContratos.IsEmpty() && !editando()) return;
    // The dialog shares the window's data source and so works on the same current title. The model
    // is reloaded afterwards to show what may have changed.
    TFVendedoresComplementares d(m_ds.get(), &TVendedores, this);
    ExecutarDialogo(d);
    m_modelo->recarregar();
    atualizarTela();
}
