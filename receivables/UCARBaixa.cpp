/*
 * Runs the receivables window: a grid over one query, `QCAR`, whose view, order and filters are
 * kept in `m_consulta`. A command changes `m_consulta` and then calls `abrirLista` or `Reabrir`,
 * which rebuild the query, the total and the audit line together. Settling and reversing take
 * their titles from `Selecao` and reopen the list afterwards. Other title maintenance is forwarded
 * to `m_manutencao`, which reaches the window through callbacks. Buttons, menu items and boxes are
 * found again by name, so they must be built before `FormCreate` runs.
 */
#include "receivables/UCARBaixa.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "core/AjustesInstalacao.h"
#include "platform/db/DatasetModel.h"
#include "platform/format/Formato.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"
#include "receivables/CobrancaAutomatica.h"
#include "receivables/RetornoCobranca.h"
#include "receivables/EmissaoDuplicata.h"
#include "core/RelatorioParametros.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/NossoNumeroDigitado.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UConfOperacao.h"
#include "receivables/UConfOperacao2.h"
#include "receivables/URel_ComprovanteBaixaCAR.h"
#include "receivables/UConfPlanosContas.h"
#include "receivables/UConfTransportador.h"
#include "receivables/UCARBaixaManutencao.h"
#include "receivables/UContratos.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace receivables;

namespace {

// Which command each button, key and item stands for until its own window
// comes: all of them show the not-available message.
// Grid columns the painting looks at (positions of TFCARBaixa::colunas).
constexpr int kColunaValor = 11, kColunaMarcar = 18;

void mensagemIndisponivelCAR() { ui::ShowMessage(comandos::MensagemIndisponivel); }

// The search keys in the order of "Localizar por": caption, `CampoLocalizar`
// and how Enter searches (by the typed beginning of the field, or by SQL).
struct ChaveBuscaCAR {
    const char* legenda;
    const char* campo;
    enum { Parcial, Cheque, NossoNumero, CNPJ } modo;
};
// `SBLocalizarClick` steps through this table by index, and entry 0 is the one that disables the
// search box. "Cliente" and "CNPJ" order the list by the same field and differ only in how Enter
// searches.
const ChaveBuscaCAR kChavesBuscaCAR[] = {
    {"Vencimento", "Vencimento", ChaveBuscaCAR::Parcial},  {"Documento", "Documento", ChaveBuscaCAR::Parcial},
    {"Chave", "Chave", ChaveBuscaCAR::Parcial},            {"Cliente", "Cliente", ChaveBuscaCAR::Parcial},
    {"Cheque", "Cheque", ChaveBuscaCAR::Cheque},           {"Nosso Número", "NossoNumero", ChaveBuscaCAR::NossoNumero},
    {"CNPJ <ENTER>", "Cliente", ChaveBuscaCAR::CNPJ},      {"NFS", "NFS", ChaveBuscaCAR::Parcial},
    {"Pedido", "Pedido", ChaveBuscaCAR::Parcial},          {"Valor", "Valor", ChaveBuscaCAR::Parcial},
};
constexpr int kNumChavesBuscaCAR = int(std::size(kChavesBuscaCAR));

// The captions of the second filter box, in the order of its kinds.
const char* const kLegendasSegundoCAR[] = {"Filtro por recebimento",         "Filtro por cliente",
                                           "Filtro por portador",            "Filtro por recebimento (Sigla)",
                                           "Filtro por vendedor",            "Filtro por pré venda"};

// This text, with the full stop, answers a search by typed beginning; the next one, without it,
// answers the searches by SQL.
const QString kSemCorrespondencia = QStringLiteral("Não há correspondência.");
const QString kSemCorrespondenciaSQL = QStringLiteral("Não há correspondência");

// Paints the grid's text in the title's colour, the amount with thousands
// and the mark as a check box.
class DelegadoCAR : public QStyledItemDelegate {
public:
    DelegadoCAR(TFCARBaixa* janela, QObject* pai) : QStyledItemDelegate(pai), m_janela(janela) {}

    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        const QColor cor = m_janela->CorDaLinha(i.row(), o->state & QStyle::State_Selected);
        // An invalid colour means the normal palette. Otherwise the highlighted text is set as
        // well, or a selected row would lose the title's colour.
        if (cor.isValid()) {
            o->palette.setColor(QPalette::Text, cor);
            o->palette.setColor(QPalette::HighlightedText, cor);
        }
        // The text is parsed back to Currency before it is formatted, so 1234.5 gains its
        // thousands separator and two decimals. Text that does not parse stays as it is.
        if (i.column() == kColunaValor && !o->text.isEmpty()) {
            if (const auto c = Currency::parse(o->text)) o->text = formato::FormatFloat(QStringLiteral("#,##0.00"), *c);
        }
    }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        if (i.column() != kColunaMarcar) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // The cell is drawn first without its text, which keeps selection and background but not
        // the letter "T" or "F". The box then goes on top, 13 pixels wide: 6 on each side of the
        // centre pixel.
        QStyleOptionViewItem fundo = o;
        initStyleOption(&fundo, i);
        fundo.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &fundo, p);
        QStyleOptionButton caixa;
        caixa.rect = QRect(o.rect.center().x() - 6, o.rect.center().y() - 6, 13, 13);
        caixa.state = QStyle::State_Enabled | (i.data().toString() == u"T" ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &caixa, p);
    }

private:
    TFCARBaixa* m_janela;
};

}

TFCARBaixa::TFCARBaixa(db::Database& banco, QWidget* parent, const QDate& hoje)
    : QWidget(parent),
      Hoje(hoje),
      QCAR(banco),
      QTotalCAR(banco),
      TVendas(banco, QStringLiteral("Vendas")),
      TVendedores(banco, QStringLiteral("Cad_Vendedor")),
      TOperacoes(banco, QStringLiteral("Operacoes")),
      TEmpresa(banco, QStringLiteral("Cad_Empresa")),
      TNumeracao(banco, QStringLiteral("Numeracao")),
      TCaixa(banco, QStringLiteral("Caixa")),
      TRecebimentos(banco, QStringLiteral("Cad_Faturadores")),
      m_banco(banco),
      m_consulta(banco.backend())
{
    setObjectName(QStringLiteral("FCARBaixa"));
    // The window deletes itself when closed, so whoever opened it must not keep using the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // `baixarTitulos` dereferences `Resultado()` as soon as this returns true. Any function put in
    // its place must therefore return true only when the dialog holds a result.
    ExecutarConfOperacao = [](TFConfOperacao& d) { return d.exec() == QDialog::Accepted && d.Resultado().has_value(); };
    // A printing failure is shown here and not thrown, because the settlement is already written
    // when the receipt prints.
    ImprimirComprovanteBaixa = [](TFRel_ComprovanteBaixaCAR& r) {
        QString erro;
        if (!r.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
    };
    // These callbacks are all that the maintenance commands get of the window. They capture `this`
    // and run later, so they may name members such as `m_dsCAR` that `montarTela` creates only
    // further down.
    receivables::ListaManutencaoCAR lista;
    lista.janela = this;
    lista.banco = &m_banco;
    lista.titulos = &QCAR;
    lista.selecao = [this] { return Selecao(); };
    lista.tituloAtual = [this] { return TituloAtual(); };
    lista.reabrir = [this](qint64 chave2) { Reabrir(chave2); };
    lista.mostrarLinha = [this] { m_dsCAR->Atualizar(); };
    lista.atualizarMarcados = [this] { AtualizarMarcados(); };
    // Turning the marked-only view on reopens the list at once. Turning it off only changes the
    // query, and the caller must reopen the list.
    lista.somenteMarcados = [this](bool somente) {
        m_consulta.SomenteMarcados(somente);
        if (somente) abrirLista();
    };
    lista.localizando = [this] { return m_eLocalizar->hasFocus(); };
    lista.viasRecibo = [this] { return ViasReciboCAR; };
    // The member is read at each call, so it may be assigned after this line, as happens below, or
    // replaced later.
    lista.imprimirRecibo = [this](report::Report& r) { ImprimirRecibo(r); };
    m_manutencao = std::make_unique<receivables::ComandosManutencaoCAR>(std::move(lista));
    ImprimirRecibo = [](report::Report& r) {
        QString erro;
        if (!r.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
    };
    // The order matters: the screen binds to `QCAR` with its calculated fields, the menu attaches
    // to the grid, and `FormCreate` uses the buttons and items of both.
    montarDatasets();
    montarTela();
    montarMenu();
    FormCreate();
}

// The members are destroyed from here, where the type that `m_manutencao` holds is complete, as
// `unique_ptr` requires.
TFCARBaixa::~TFCARBaixa()
{
}

void TFCARBaixa::montarDatasets()
{
    // The client columns show the receipt type for a title without client.
    QCAR.AddCalculatedField(QStringLiteral("CodigoCliente"), db::FieldType::Text, 5);
    QCAR.AddCalculatedField(QStringLiteral("NomeCliente"), db::FieldType::Text, 100);
    QCAR.OnCalcFields = [](db::Dataset& ds) {
        // A client code made only of spaces counts as no client. A title with blank `Cliente` and
        // `Tipo` "01" then shows "01" as its code and `TpRecebimento` as its name.
        const bool semCliente = ds.FieldByName(QStringLiteral("Cliente")).AsString().trimmed().isEmpty();
        ds.FieldByName(QStringLiteral("CodigoCliente"))
            .SetValue(ds.FieldByName(semCliente ? QStringLiteral("Tipo") : QStringLiteral("Cliente")).Value());
        ds.FieldByName(QStringLiteral("NomeCliente"))
            .SetValue(ds.FieldByName(semCliente ? QStringLiteral("TpRecebimento") : QStringLiteral("Nome")).Value());
    };
    TVendedores.SetIndexFieldNames(QStringLiteral("Vendedor"));
    TVendas.AddLookupField(QStringLiteral("NomeVendedor"), db::FieldType::Text, QStringLiteral("Vendedor"), TVendedores,
                           QStringLiteral("Vendedor"), QStringLiteral("Nome"));
    TRecebimentos.SetIndexFieldNames(QStringLiteral("Faturador"));
}

// Creates a button and records it in `m_botoes` under its object name. The rest of the window
// fetches buttons from that map and uses the pointer unchecked, so a name must be spelt the same
// in both places. The caller still has to add the button to a layout.
QToolButton* TFCARBaixa::botao(QWidget* pai, const QString& nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(84);
    m_botoes.insert(nome, b);
    return b;
}

void TFCARBaixa::indisponivel(QWidget* pai, const QString& nome, const QString& texto, const QString& dica)
{
    connect(botao(pai, nome, texto, dica), &QToolButton::clicked, this, [] { mensagemIndisponivelCAR(); });
}

// Other code relies on these positions: 11 is the amount and 18 the mark in the delegate, 4, 5, 6
// and 18 are hidden, 10 and 16 are adjusted in `FormCreate`, and `aplicarAparencia` loops over 19
// columns. `m_campo14` and `m_campo16` are the 14th and 16th columns, at positions 13 and 15, and
// change with the view. Inserting a column means updating all of these.
QList<ui::DBGrid::Coluna> TFCARBaixa::colunas() const
{
    return {{"Vencimento", "Vencimento", 84},
            {"Emissao", "Emissão", 84},
            {"Documento", "Documento", 100},
            {"NFS", "NFS", 60},
            {"PlanoContas", "Plano de contas", 80},
            {"Banco", "Banco", 50},
            {"Agencia", "Agencia", 50},
            {"Cheque", "Cheque", 90},   // a nosso número with its digit, "00001000-1", whole
            {"NossoNumero", "Nosso número", 110},
            {"CodigoCliente", "Cod.", 52},
            {"NomeCliente", "Nome do cliente", 200},
            {"Valor", "Valor", 84},
            {"DescricaoOperacao", "Portador", 110},
            {m_campo14, m_titulo14, 84},
            {"ComissVendedor", "%", 36},
            {m_campo16, m_titulo16, 84},
            {"Pedido", "Pré venda", 70},
            {"Origem", "OR", 30},
            {"Marcar", "X", 22}};
}

void TFCARBaixa::montarTela()
{
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(4, 4, 4, 4);

    // ---- top panel
    auto* topo = new QHBoxLayout;
    tudo->addLayout(topo);
    auto* nav = new QGroupBox(QStringLiteral("Navegação"), this);
    auto* navL = new QHBoxLayout(nav);
    const QList<QPair<QString, QString>> navegacao = {
        {"Primeiro", "|<"}, {"Anterior", "<"}, {"Proximo", ">"}, {"Ultimo", ">|"}};
    for (const auto& n : navegacao) {
        QToolButton* b = botao(nav, QStringLiteral("SB") + n.first, n.second, n.first);
        b->setMinimumWidth(28);
        navL->addWidget(b);
        // The pair is captured by copy, since the local list it comes from is gone when the button
        // is clicked.
        connect(b, &QToolButton::clicked, this, [this, n] {
            if (!QCAR.Active()) return;
            if (n.first == u"Primeiro") QCAR.First();
            else if (n.first == u"Anterior") QCAR.Prior();
            else if (n.first == u"Proximo") QCAR.Next();
            else QCAR.Last();
        });
    }
    topo->addWidget(nav);

    auto* busca = new QGroupBox(this);
    auto* buscaL = new QVBoxLayout(busca);
    QToolButton* loc = botao(busca, QStringLiteral("SBLocalizar"), QStringLiteral("Localizar por: Vencimento"), {});
    connect(loc, &QToolButton::clicked, this, [this] { SBLocalizarClick(); });
    auto* eLoc = new QLineEdit(busca);
    eLoc->setObjectName(QStringLiteral("ELocalizar"));
    eLoc->installEventFilter(this);
    m_eLocalizar = eLoc;
    // Wide enough for the longest key, "Localizar por: CNPJ <ENTER>".
    loc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    busca->setMinimumWidth(qMax(210, loc->fontMetrics().horizontalAdvance(QStringLiteral("Localizar por: CNPJ <ENTER>")) + 40));
    buscaL->addWidget(loc);
    buscaL->addWidget(eLoc);
    topo->addWidget(busca);

    auto* acoes = new QGroupBox(QStringLiteral("Ações"), this);
    auto* acoesL = new QGridLayout(acoes);
    acoesL->setSpacing(2);
    QToolButton* baixa = botao(acoes, QStringLiteral("SBBaixa"), QStringLiteral("Baixar"), QStringLiteral("Baixar título"));
    connect(baixa, &QToolButton::clicked, this, [this] { SBBaixaClick(); });
    QToolButton* altera = botao(acoes, QStringLiteral("SBAltera"), QStringLiteral("Modos"), QStringLiteral("Alterar modos"));
    connect(altera, &QToolButton::clicked, this, [this] { SBAlteraClick(); });
    connect(botao(acoes, QStringLiteral("SBVendaCredito"), QStringLiteral("Venda créd."), QStringLiteral("Venda de crédito")),
            &QToolButton::clicked, this, &TFCARBaixa::SBVendaCreditoClick);
    connect(botao(acoes, QStringLiteral("SBAtualizar"), QStringLiteral("Juros"), QStringLiteral("Calcular juros")),
            &QToolButton::clicked, this, [this] { SBAtualizarClick(); });
    connect(botao(acoes, QStringLiteral("SBDesconto"), QStringLiteral("Acrés./Desc."),
                  QStringLiteral("Efetuar acréscimo / desconto")),
            &QToolButton::clicked, this, [this] { SBDescontoClick(); });
    connect(botao(acoes, QStringLiteral("SBParcelamento"), QStringLiteral("Parcelar"), QStringLiteral("Parcelar título")),
            &QToolButton::clicked, this, &TFCARBaixa::SBParcelamentoClick);
    connect(botao(acoes, QStringLiteral("SBUnificar"), QStringLiteral("Unificar"), QStringLiteral("Unificar títulos")),
            &QToolButton::clicked, this, &TFCARBaixa::SBUnificarClick);
    connect(botao(acoes, QStringLiteral("SBCheque"), QStringLiteral("Cheque"), QStringLiteral("Definir cheque")),
            &QToolButton::clicked, this, &TFCARBaixa::SBChequeClick);
    connect(botao(acoes, QStringLiteral("SBProrrogacao"), QStringLiteral("Prorrogar"),
                  QStringLiteral("Antecipar / Prorrogar título")),
            &QToolButton::clicked, this, &TFCARBaixa::SBProrrogacaoClick);
    connect(botao(acoes, QStringLiteral("SBPortador"), QStringLiteral("Portador"), QStringLiteral("Alterar portador")),
            &QToolButton::clicked, this, &TFCARBaixa::SBPortadorClick);
    connect(botao(acoes, QStringLiteral("SBCobrancaAut"), QStringLiteral("Cob. aut."), QStringLiteral("Cobrança automática")),
            &QToolButton::clicked, this, [this] { SBCobrancaAutClick(); });
    connect(botao(acoes, QStringLiteral("SpeedButton2"), QStringLiteral("Retorno"),
                  QStringLiteral("Retorno da cobrança automática")),
            &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(botao(acoes, QStringLiteral("SBDuplicata"), QStringLiteral("Duplicata"), QStringLiteral("Emitir duplicata")),
            &QToolButton::clicked, this, [this] { SBDuplicataClick(); });
    connect(botao(acoes, QStringLiteral("SBCancelar"), QStringLiteral("Canc. cob."), QStringLiteral("Cancelar cobranca")),
            &QToolButton::clicked, this, &TFCARBaixa::SBCancelarClick);
    connect(botao(acoes, QStringLiteral("SBOrigem"), QStringLiteral("Origem"),
                  QStringLiteral("Origem de parcelamento / unificação")),
            &QToolButton::clicked, this, &TFCARBaixa::SBOrigemClick);
    connect(botao(acoes, QStringLiteral("SpeedButton1"), QStringLiteral("Recibo"), QStringLiteral("Emitir recibo")),
            &QToolButton::clicked, this, &TFCARBaixa::SpeedButton1Click);
    connect(botao(acoes, QStringLiteral("SBEMail"), QStringLiteral("E-mail"), QStringLiteral("Enviar email de cobrança")),
            &QToolButton::clicked, this, [this] { SBEMailClick(); });
    // The grid follows this list and not the order of creation, six buttons to a row: `SBCheque`
    // has index 7, so it lands in row 1, column 1. Every name must already have been created by
    // `botao`.
    const QStringList ordem = {"SBBaixa",     "SBAltera",   "SBVendaCredito", "SBAtualizar",   "SBDesconto",    "SBParcelamento",
                               "SBUnificar",  "SBCheque",   "SBProrrogacao",  "SBPortador",    "SBCobrancaAut", "SpeedButton2",
                               "SBDuplicata", "SBCancelar", "SBOrigem",       "SpeedButton1",  "SBEMail"};
    for (int i = 0; i < ordem.size(); ++i) acoesL->addWidget(m_botoes.value(ordem[i]), i / 6, i % 6);
    topo->addWidget(acoes, 1);

    auto* totais = new QGroupBox(QStringLiteral("Totais"), this);
    auto* totaisL = new QFormLayout(totais);
    m_dbEdit4 = new QLineEdit(totais);
    m_dbEdit4->setObjectName(QStringLiteral("DBEdit4"));
    m_dbEdit4->setReadOnly(true);
    m_dbEdit4->setAlignment(Qt::AlignRight);
    m_mMarcados = new QPlainTextEdit(totais);
    m_mMarcados->setObjectName(QStringLiteral("MMarcados"));
    m_mMarcados->setReadOnly(true);
    m_mMarcados->setFixedHeight(26);
    m_mMarcados->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totaisL->addRow(QStringLiteral("Total"), m_dbEdit4);
    totaisL->addRow(QStringLiteral("Marcados"), m_mMarcados);
    totais->setMinimumWidth(200);
    topo->addWidget(totais);

    // ---- grid
    m_dsCAR = std::make_unique<ui::FonteDados>(&QCAR, false);
    m_dbgCAR = new ui::DBGrid(m_dsCAR.get(), colunas(), this);
    m_dbgCAR->setObjectName(QStringLiteral("DBGCAR"));
    m_dbgCAR->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_dbgCAR->setAlternatingRowColors(false);
    m_dbgCAR->setItemDelegate(new DelegadoCAR(this, m_dbgCAR));
    m_dbgCAR->installEventFilter(this);
    // These columns are hidden but stay in the list, so the positions after them, such as 11 for
    // the amount, do not shift.
    for (int c : {4, 5, 6, 18}) m_dbgCAR->OcultarColuna(c, true);
    tudo->addWidget(m_dbgCAR, 1);

    // ---- bottom panel
    auto* base = new QHBoxLayout;
    tudo->addLayout(base);
    auto* auditoria = new QGroupBox(QStringLiteral("Auditoria"), this);
    auto* audL = new QHBoxLayout(auditoria);
    m_dbeAuditoria = new QLineEdit(auditoria);
    m_dbeAuditoria->setObjectName(QStringLiteral("DBEAuditoria"));
    m_dbeAuditoria->setReadOnly(true);
    // A login name, or the bank return's "Cobrança automática": whole.
    m_dbeAuditoria->setMinimumWidth(m_dbeAuditoria->fontMetrics().horizontalAdvance(QStringLiteral("Cobrança automática")) + 16);
    auto* er = new ui::DBCheckBox(m_dsCAR.get(), QStringLiteral("PP"), QStringLiteral("ER"), auditoria);
    er->setObjectName(QStringLiteral("DBCER"));
    er->setEnabled(false);
    auto* tipo = new ui::DBEdit(m_dsCAR.get(), QStringLiteral("TpRecebimento"), auditoria);
    tipo->setObjectName(QStringLiteral("TpRecebimento"));
    tipo->setReadOnly(true);
    auto* vendedor = new ui::DBEdit(m_dsCAR.get(), QStringLiteral("NomeVendedor"), auditoria);
    vendedor->setObjectName(QStringLiteral("NomeVendedor"));
    vendedor->setReadOnly(true);
    audL->addWidget(m_dbeAuditoria, 2);
    audL->addWidget(er);
    audL->addWidget(tipo, 2);
    audL->addWidget(vendedor, 2);
    base->addWidget(auditoria, 3);
    // The audit box is a plain edit because its field changes with the view. It is refilled each
    // time the data source announces a refresh.
    connect(m_dsCAR.get(), &ui::FonteDados::atualizado, this, [this] { mostrarAuditoria(); });

    auto* filtro = new QGroupBox(QStringLiteral("Filtro por vencimento"), this);
    filtro->setObjectName(QStringLiteral("GBFiltro"));
    auto* filtroL = new QHBoxLayout(filtro);
    // Both dates start at `Hoje`. Later code finds the two boxes through these object names.
    for (const char* n : {"DTPInicio", "DTPFinal"}) {
        auto* d = new QDateEdit(Hoje, filtro);
        d->setObjectName(QString::fromLatin1(n));
        d->setCalendarPopup(true);
        d->setDisplayFormat(config::FormatoDataCurta);
        filtroL->addWidget(d);
    }
    QToolButton* filtrar = botao(filtro, QStringLiteral("SBFiltrar"), QStringLiteral("Filtrar"), QStringLiteral("Filtrar CAR por vencimento"));
    // `clicked` passes the state the button has just taken. `setChecked` called from code does not
    // emit it, so the filters can be released without running the handler again.
    filtrar->setCheckable(true);
    connect(filtrar, &QToolButton::clicked, this, [this](bool ligar) { SBFiltrarClick(ligar); });
    connect(botao(filtro, QStringLiteral("SpeedButton4"), QStringLiteral("Tipo"), QStringLiteral("Alterar tipo do filtro")),
            &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    filtroL->addWidget(m_botoes.value(QStringLiteral("SBFiltrar")));
    filtroL->addWidget(m_botoes.value(QStringLiteral("SpeedButton4")));
    base->addWidget(filtro, 2);

    auto* segundo = new QGroupBox(QStringLiteral("Filtro por recebimento"), this);
    segundo->setObjectName(QStringLiteral("grpbxFiltroRecebimentoCliente"));
    auto* segundoL = new QHBoxLayout(segundo);
    auto* cb = new QComboBox(segundo);
    cb->setObjectName(QStringLiteral("CBRecebimento"));
    cb->setMinimumWidth(180);
    segundoL->addWidget(cb, 1);
    QToolButton* receb = botao(segundo, QStringLiteral("SBRecebimento"), QStringLiteral("Filtrar"),
                               QStringLiteral("Filtrar CAR por recebimento"));
    receb->setCheckable(true);
    connect(receb, &QToolButton::clicked, this, [this](bool ligar) { SBRecebimentoClick(ligar); });
    connect(botao(segundo, QStringLiteral("SpeedButton3"), QStringLiteral("Tipo"), QStringLiteral("Alterar tipo do filtro")),
            &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    segundoL->addWidget(m_botoes.value(QStringLiteral("SBRecebimento")));
    segundoL->addWidget(m_botoes.value(QStringLiteral("SpeedButton3")));
    base->addWidget(segundo, 2);
}

void TFCARBaixa::montarMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    struct ItemMenu {
        const char* nome;
        QString texto;
        QKeySequence tecla;
    };
    const QList<ItemMenu> itens = {
        {"Acompanhamento", QStringLiteral("Acompanhamento da cobrança"), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"AlterarTipo", QStringLiteral("Alterar tipo de recebimento"), QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"ChequeGarantia", QStringLiteral("Cheque em garantia"), QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"DesfazerComissao", QStringLiteral("Desfazer pagamento de comissão"), QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"DesfazerPendencia", QStringLiteral("Desfazer pendência"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"EditarComissao", QStringLiteral("Editar comissão"), QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"CartaCobranca", QStringLiteral("Emitir Carta de Cobrança"), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"EscolherCliente", QStringLiteral("Escolher cliente para filtro"), QKeySequence(Qt::Key_F2)},
        {"TMIFiltroPlanoContas", QStringLiteral("Filtrar CAR por plano de contas"), QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"TMITransportador", QStringLiteral("Filtrar CAR por transportador"), QKeySequence(Qt::Key_F3)},
        {"ImprimirBordero", QStringLiteral("Imprimir Borderô"), QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"InserirNossoNumero", QStringLiteral("Inserir Nosso Número bancário"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"Somatorio", QStringLiteral("Somatório dos títulos selecionados"), QKeySequence(Qt::CTRL | Qt::Key_S)},
    };
    for (const ItemMenu& i : itens) {
        auto* a = new QAction(i.texto, this);
        a->setObjectName(QString::fromLatin1(i.nome));
        a->setShortcut(i.tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_popup->addAction(a);
        m_itens.insert(a->objectName(), a);
        // The window's own copy of the key: a hidden menu item keeps its shortcut.
        auto* atalho = new QShortcut(i.tecla, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, a, &QAction::trigger);
        // The action gives up its key, because two owners of the same key would make it ambiguous
        // and Qt would then activate neither. The menu still shows the key, as the text after the
        // tab in the caption.
        a->setShortcut({});
        a->setShortcutVisibleInContextMenu(true);
        a->setText(i.texto + u'\t' + i.tecla.toString(QKeySequence::NativeText));
        // The object name picks the handler. A new entry in `itens` without a branch here falls
        // through to the last one and only shows the not-available message.
        if (a->objectName() == u"TMITransportador")
            connect(a, &QAction::triggered, this, [this] { TMITransportadorClick(); });
        else if (a->objectName() == u"TMIFiltroPlanoContas")
            connect(a, &QAction::triggered, this, [this] { TMIFiltroPlanoContasClick(); });
        else if (a->objectName() == u"EscolherCliente")
            connect(a, &QAction::triggered, this, [this] { EscolherClienteClick(); });
        else if (a->objectName() == u"InserirNossoNumero")
            connect(a, &QAction::triggered, this, [this] { InserirNossoNmero1Click(); });
        else if (a->objectName() == u"AlterarTipo")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Alterartipoderecebimento1Click);
        else if (a->objectName() == u"DesfazerPendencia")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Desfazerpendencia1Click);
        else if (a->objectName() == u"ImprimirBordero")
            connect(a, &QAction::triggered, this, &TFCARBaixa::ImprimirBordero1Click);
        else if (a->objectName() == u"Somatorio")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Somatorio1Click);
        else if (a->objectName() == u"ChequeGarantia")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Chequeemgarantia1Click);
        else if (a->objectName() == u"Acompanhamento")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Acompanhamentodocliente1Click);
        else if (a->objectName() == u"CartaCobranca")
            connect(a, &QAction::triggered, this, &TFCARBaixa::EmitirCartadeCobrana1Click);
        else if (a->objectName() == u"EditarComissao")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Editarcomisso1Click);
        else if (a->objectName() == u"DesfazerComissao")
            connect(a, &QAction::triggered, this, &TFCARBaixa::Desfazerpagamentodecomisso1Click);
        else
            connect(a, &QAction::triggered, this, [] { mensagemIndisponivelCAR(); });
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { m_popup->exec(mapToGlobal(p)); });
    // The grid needs its own connection. Qt reports a scroll area's menu position in viewport
    // coordinates, so it is the viewport that maps it to the screen.
    m_dbgCAR->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dbgCAR, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->exec(m_dbgCAR->viewport()->mapToGlobal(p)); });
}

void TFCARBaixa::FormCreate()
{
    // 1. and 3. Rights and the commission switch.
    const bool semComissao = perfil::Ativo(50) && !direitos::Tem(Direito::BaixaCARContratos);
    m_botoes.value(QStringLiteral("SBProrrogacao"))->setEnabled(direitos::Tem(Direito::ProrrogarCAR));
    // 2. Settings.
    const config::AjustesInstalacao& ajustes = config::Instalacao();
    m_separarCheque = ajustes.SepararChequeCAR;
    ImpressoraBoleto = ajustes.ImpressoraDeBoletos();
    DescontoDuplicata = ajustes.DescontoDuplicata;
    LogoComprovante = ajustes.LogoComprovante;
    // Two copies are printed when the setting does not give a number.
    ViasReciboCAR = config::Inteiro(ajustes.ViasReciboCAR).value_or(2);
    // With profile 50 on and without the settlement right, these two buttons are off.
    // `aplicarAparencia` repeats the test, because each change of view sets the buttons again.
    if (semComissao) {
        m_botoes.value(QStringLiteral("SBDesconto"))->setEnabled(false);
        m_botoes.value(QStringLiteral("SBParcelamento"))->setEnabled(false);
    }
    // 4. and 5. The open view and its total.
    m_consulta.DefinirVisao(VisaoCAR::Aberto, LerSeparacaoCheque(m_separarCheque), Hoje);
    m_consulta.Ordenar(m_campoLocalizar);
    setWindowTitle(Aparencia(VisaoCAR::Aberto).legenda);
    abrirLista();
    // 6. The embedded back-end has no pre-sale column. The bordereau item
    // stays out of the menu; its key works.
    if (config::Instalacao().TipoBancoDados == u"Standard") {
        // Position 16 is `Pedido`; the client's name, at position 10, gains 14 pixels.
        m_dbgCAR->OcultarColuna(16, true);
        m_dbgCAR->setColumnWidth(10, m_dbgCAR->columnWidth(10) + 14);
    }
    m_itens.value(QStringLiteral("ImprimirBordero"))->setVisible(false);
    // 7. to 9.
    m_visaoAberta = true;
    m_campoLocalizar = QStringLiteral("Vencimento");
    // Set before the next call, which uses it as the index of both the caption and the query.
    m_tipoSegundo = 0;
    preencherSegundo();
    AtualizarMarcados();
    TNumeracao.Open();
}

// Puts the state of `m_consulta` into `QCAR` and refreshes what depends on it: bound boxes, grid
// model, total and audit line. The total is asked of the database by `m_consulta` and not added up
// from the grid's rows. Anything that changes the view, order or filters shows only after this
// runs.
void TFCARBaixa::abrirLista()
{
    m_consulta.Aplicar(QCAR);
    QCAR.Open();
    m_dsCAR->Atualizar();
    if (auto* m = m_dbgCAR->Modelo()) m->reload();
    m_totalGeral = m_consulta.Total(m_banco);
    m_dbEdit4->setText(formato::FormatFloat(QStringLiteral("#,##0.00"), m_totalGeral));
    mostrarAuditoria();
}

// The total is asked with the database alone, so the view and the filters of the list do not enter
// into it.
void TFCARBaixa::AtualizarMarcados()
{
    m_totalMarcado = receivables::TotalMarcado(m_banco);
    m_mMarcados->setPlainText(formato::FormatFloat(QStringLiteral("R$ #,##0.00"), m_totalMarcado));
}

void TFCARBaixa::mostrarAuditoria()
{
    // A closed or empty list, or a view whose query lacks the audit field, gives an empty box and
    // no error.
    db::Field* f = QCAR.Active() && !QCAR.IsEmpty() ? QCAR.FindField(m_campoAuditoria) : nullptr;
    m_dbeAuditoria->setText(f ? f->AsString() : QString());
    m_dbeAuditoria->setCursorPosition(0);   // a longer text shows from its start
}

// Moves to the next view in the cycle. How cheques are separated takes part in the choice, and
// when the next view is the current one nothing is reopened.
void TFCARBaixa::SBAlteraClick()
{
    const SeparacaoCheque s = LerSeparacaoCheque(m_separarCheque);
    const VisaoCAR atual = m_consulta.Visao();
    const VisaoCAR proxima = ProximaVisao(atual, s);
    if (proxima == atual) return;
    mudarVisao(proxima);
}

void TFCARBaixa::mudarVisao(VisaoCAR proxima)
{
    const SeparacaoCheque s = LerSeparacaoCheque(m_separarCheque);
    // The selection is a set of row positions, which would point at other titles once the new view
    // is loaded.
    m_dbgCAR->clearSelection();
    // The second box's filter goes with every view change; the period,
    // carrier and chart-of-accounts filters stay.
    soltarSegundo();
    m_consulta.DefinirVisao(proxima, s, Hoje);
    m_consulta.Ordenar(m_campoLocalizar);
    // This comes before the list is opened because it sets the audit field and the grid's columns
    // that the new rows are shown with.
    aplicarAparencia(false);
    abrirLista();
}

// Fits the window to the current view: captions, enabled buttons, hints, audit field and the two
// variable columns. It opens nothing, so the caller follows it with `abrirLista`.
void TFCARBaixa::aplicarAparencia(bool)
{
    const AparenciaVisao a = Aparencia(m_consulta.Visao());
    setWindowTitle(a.legenda);
    // Inside the MDI area the visible caption belongs to the sub-window, so it is set there too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(a.legenda);
    for (const QString& b : BotoesAcao())
        if (QToolButton* t = m_botoes.value(b)) t->setEnabled(!a.desabilitados.contains(b));
    // This button needs both a view that allows it and the user's right. The loop above looks only
    // at the view, so the result is set again here.
    m_botoes.value(QStringLiteral("SBProrrogacao"))
        ->setEnabled(!a.desabilitados.contains(QStringLiteral("SBProrrogacao")) && direitos::Tem(Direito::ProrrogarCAR));
    if (perfil::Ativo(50) && !direitos::Tem(Direito::BaixaCARContratos)) {
        m_botoes.value(QStringLiteral("SBDesconto"))->setEnabled(false);
        m_botoes.value(QStringLiteral("SBParcelamento"))->setEnabled(false);
    }
    m_botoes.value(QStringLiteral("SBBaixa"))->setToolTip(a.dicaBaixa);
    m_botoes.value(QStringLiteral("SBDesconto"))->setToolTip(a.dicaDesconto);
    // An empty name means that the view has no audit field of its own, and the previous one stays.
    // The same holds for the two variable columns below.
    if (!a.campoAuditoria.isEmpty()) m_campoAuditoria = a.campoAuditoria;
    bool colunasMudaram = false;
    if (!a.campo14.isEmpty()) {
        colunasMudaram = colunasMudaram || m_campo14 != a.campo14 || m_titulo14 != a.titulo14;
        m_campo14 = a.campo14;
        m_titulo14 = a.titulo14;
    }
    if (!a.campo17.isEmpty()) {
        // The view's `campo17` feeds `m_campo16`, the column at position 15.
        colunasMudaram = colunasMudaram || m_campo16 != a.campo17 || m_titulo16 != a.titulo17;
        m_campo16 = a.campo17;
        m_titulo16 = a.titulo17;
    }
    if (colunasMudaram) {
        // The grid's columns are replaced only when a field or title really changed. The widths
        // are read before and put back after, so those the clerk set carry over; 19 is the number
        // of entries in `colunas`.
        QList<int> larguras;
        for (int c = 0; c < 19; ++c) larguras << m_dbgCAR->columnWidth(c);
        m_dbgCAR->DefinirColunas(colunas());
        for (int c = 0; c < 19; ++c) m_dbgCAR->setColumnWidth(c, larguras[c]);
    }
    m_visaoAberta = a.visaoAberta;
}

// Chooses the text colour by priority: green for a title with follow-up notes, red for an overdue
// one, white for a selected row, otherwise none. An overdue title with `Acompanhamento` "T" is
// therefore green. A title due today is not overdue, as only dates before `Hoje` count.
QColor TFCARBaixa::CorDaLinha(int linha, bool selecionada) const
{
    db::DatasetModel* m = m_dbgCAR ? m_dbgCAR->Modelo() : nullptr;
    if (!m || linha < 0 || linha >= m->rowCount()) return {};
    QString acompanhamento;
    QDate vencimento;
    // The fields are looked up by name in the model, whose columns are not those of the grid. A
    // due date not in day/month/year form fails to parse, and the row is then never red.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString n = m->fieldAt(c).FieldName();
        if (n.compare(u"Acompanhamento", Qt::CaseInsensitive) == 0)
            acompanhamento = m->data(m->index(linha, c)).toString();
        else if (n.compare(u"Vencimento", Qt::CaseInsensitive) == 0)
            vencimento = QDate::fromString(m->data(m->index(linha, c)).toString(), QStringLiteral("dd/MM/yyyy"));
    }
    if (acompanhamento == u"T") return QColor(Qt::darkGreen);
    if (vencimento.isValid() && vencimento < Hoje) return QColor(Qt::red);
    if (selecionada) return QColor(Qt::white);
    return {};
}

QList<qint64> TFCARBaixa::Selecao() const
{
    QList<qint64> r;
    db::DatasetModel* m = m_dbgCAR->Modelo();
    if (!m) return r;
    // `Chave2` is not among the grid's columns, so its place is looked up in the model.
    int coluna = -1;
    for (int c = 0; c < m->columnCount() && coluna < 0; ++c)
        if (m->fieldAt(c).FieldName().compare(u"Chave2", Qt::CaseInsensitive) == 0) coluna = c;
    QList<int> linhas;
    for (const QModelIndex& i : m_dbgCAR->selectionModel()->selectedRows()) linhas << i.row();
    // Qt does not promise selected rows in list order. Sorted, rows clicked as 7, 2, 5 give the
    // titles of rows 2, 5, 7, and the last one is the lowest on the screen, which `baixarTitulos`
    // takes as its current title.
    std::sort(linhas.begin(), linhas.end());
    if (linhas.size() <= 1) {
        // None highlighted (or only the current one): the current title.
        if (QCAR.Active() && !QCAR.IsEmpty())
            r << const_cast<db::Query&>(QCAR).FieldByName(QStringLiteral("Chave2")).AsInteger();
        return r;
    }
    for (int l : linhas) r << m->data(m->index(l, coluna)).toLongLong();
    return r;
}

// Returns 0 when there is no current title, and `Reabrir` takes 0 to mean that no title has to be
// found again.
qint64 TFCARBaixa::TituloAtual()
{
    if (!QCAR.Active() || QCAR.IsEmpty()) return 0;
    return QCAR.FieldByName(QStringLiteral("Chave2")).AsInteger();
}

void TFCARBaixa::InserirNossoNmero1Click()
{
    const qint64 chave2 = TituloAtual();
    if (chave2 <= 0) return;
    // The value is read before the dialog opens, so the saving function receives what the clerk
    // was looking at and not what may have changed meanwhile.
    const QVariant mostrado = QCAR.FieldByName(QStringLiteral("NossoNumero")).Value();
    const std::optional<QString> texto =
        ui::InputBox(QStringLiteral("Nosso número"), QStringLiteral("Nosso número"), QString());
    // Only cancelling stops here; an empty text confirmed by the clerk goes on to be saved.
    if (!texto) return;
    if (!ui::ExecutarAcao([&] { receivables::GravarNossoNumeroDigitado(m_banco, chave2, *texto, mostrado); },
                          [&] { Reabrir(chave2); }))
        return;
    Reabrir(chave2);
}

// Reopens the list and tries to return to the title `chave2`. A title that no longer belongs to
// the view, such as one just settled, is not found, and the list stays where opening left it. The
// bound boxes need a second refresh only when the position moved.
void TFCARBaixa::Reabrir(qint64 chave2)
{
    m_dbgCAR->clearSelection();
    abrirLista();
    if (chave2 > 0 && QCAR.Locate(QStringLiteral("Chave2"), chave2)) m_dsCAR->Atualizar();
}

namespace {

// The window as the remittance run sees it.
class CobrancaNaJanelaCAR : public JanelaCobrancaAutomatica {
public:
    // The adapter keeps a reference to the window and lives on the stack of the click handler, so
    // a run must not hold on to it after `Executar` returns.
    CobrancaNaJanelaCAR(TFCARBaixa& j, std::function<void()> emAberto, std::function<void()> recarregar)
        : m_janela(j), m_emAberto(std::move(emAberto)), m_recarregar(std::move(recarregar))
    {
    }
    JanelaCobranca Tipo() const override { return JanelaCobranca::Receber; }
    QWidget* Pai() override { return &m_janela; }
    void MostrarEmAberto() override { m_emAberto(); }
    VisaoCobranca Visao() const override
    {
        VisaoCobranca v;
        v.campoLocalizar = m_janela.CampoLocalizar();
        // The condition and its bound values are filled by the same call and belong together; the
        // receiver must use both in the order given.
        v.selecaoJanela = m_janela.Consulta().SelecaoChaves(&v.valoresSelecaoJanela);
        return v;
    }
    void Recarregar() override { m_recarregar(); }

private:
    TFCARBaixa& m_janela;
    std::function<void()> m_emAberto, m_recarregar;
};

}

void TFCARBaixa::SBCobrancaAutClick()
{
    CobrancaAutomatica* cobranca = CobrancaAutomaticaInstalada();
    if (!cobranca) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    CobrancaNaJanelaCAR janela(
        *this,
        [this] {
            // Every run starts from the open titles, the window's carrier,
            // chart-of-accounts and period filters kept.
            mudarVisao(VisaoCAR::Aberto);
            // Only this display is ordered by cheque. `m_campoLocalizar` is left alone, so the
            // reload below can return to the search key's order.
            if (perfil::Ativo(45)) {
                // Shown by cheque; the remittance keeps the search key's order.
                m_botoes.value(QStringLiteral("SBLocalizar"))->setText(QStringLiteral("Localizar por: Cheque / NN"));
                m_consulta.Ordenar(QStringLiteral("Cheque"));
                abrirLista();
            }
        },
        [this] {
            // The key is read before reopening, because the reload loses the current position.
            const qint64 atual = TituloAtual();
            m_consulta.Ordenar(m_campoLocalizar);
            Reabrir(atual);
        });
    cobranca->Executar(janela);
}

void TFCARBaixa::SpeedButton2Click()
{
    // The run is looked up at each click, so one installed after the window opened is still found.
    RetornoCobranca* retorno = RetornoCobrancaInstalado();
    if (!retorno) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    // The return reads the account's open titles itself; the list keeps its
    // view and is only reloaded afterwards, on the title that was current.
    CobrancaNaJanelaCAR janela(
        *this, [] {},
        [this] {
            const qint64 atual = TituloAtual();
            m_consulta.Ordenar(m_campoLocalizar);
            Reabrir(atual);
        });
    retorno->Executar(janela);
}

void TFCARBaixa::TMITransportadorClick()
{
    // The item works as a switch: the first use asks for a carrier and filters, the next one
    // releases the filter. The caption is changed along with the filter, and its part after the
    // tab repeats the key shown in the menu.
    QAction* item = m_itens.value(QStringLiteral("TMITransportador"));
    if (m_consulta.Filtrando(ConsultaCAR::Transportador)) {
        item->setText(QStringLiteral("Filtrar CAR por transportador\tF3"));
        m_consulta.FiltrarTransportador({});
        Reabrir();
        return;
    }
    const std::optional<QString> transportador = ui::Perguntar<TFConfTransportador>(m_banco, this);
    // An empty code counts as cancelling, since passing an empty value to `FiltrarTransportador`
    // is how the filter is removed.
    if (!transportador || transportador->isEmpty()) return;
    item->setText(QStringLiteral("Desfiltrar CAR por transportador\tF3"));
    m_consulta.FiltrarTransportador(*transportador);
    Reabrir();
}

void TFCARBaixa::TMIFiltroPlanoContasClick()
{
    // The same switch as for the carrier, with a filter of its own: both can be on together, and
    // releasing one leaves the other.
    QAction* item = m_itens.value(QStringLiteral("TMIFiltroPlanoContas"));
    if (m_consulta.Filtrando(ConsultaCAR::PlanoContas)) {
        item->setText(QStringLiteral("Filtrar CAR por plano de contas\tCtrl+F"));
        m_consulta.FiltrarPlanoContas({});
        Reabrir();
        return;
    }
    const std::optional<QString> plano = ui::Perguntar<TFConfPlanosContas>(m_banco, this);
    if (!plano || plano->isEmpty()) return;
    item->setText(QStringLiteral("Desfiltrar CAR por plano de contas\tCtrl+F"));
    m_consulta.FiltrarPlanoContas(*plano);
    Reabrir();
}


// ---- settlement and reversal

void TFCARBaixa::SBBaixaClick()
{
    // The guard comes before anything is read, so a refused user sees no dialog.
    if (!acoes::Verificar(AcaoGuardada::BaixarTitulo)) return;
    const QList<qint64> titulos = Selecao();
    if (titulos.isEmpty()) return;
    try {
        // One button serves both directions, chosen by the view. Errors of either path reach the
        // catch below, which reloads the list on the title that was current.
        if (m_visaoAberta) baixarTitulos(titulos);
        else estornarTitulos(titulos);
    } catch (const ErroComMensagem& e) {
        // Also a title another workstation settled, reversed or changed
        // meanwhile (db::Stale): the message, and the list as it now stands.
        ui::ErroPadrao(e.mensagem());
        Reabrir(TituloAtual());
    }
}

// Sums up the selection, asks the clerk for the settlement's data, writes it, prints the receipt
// if wanted and reopens the list. Nothing is written before the dialog is accepted, and printing
// comes only after `BaixarTitulos` has returned. Errors are not caught here but in `SBBaixaClick`.
void TFCARBaixa::baixarTitulos(const QList<qint64>& titulos)
{
    // The dialog works on the last title of the selection, the current one.
    const qint64 atual = titulos.last();
    if (QCAR.Locate(QStringLiteral("Chave2"), atual)) m_dsCAR->Atualizar();
    auto* cbRecebimento = findChild<QComboBox*>(QStringLiteral("CBRecebimento"));
    const ResumoSelecao resumo = ResumirSelecao(m_banco, titulos, cbRecebimento->currentText());
    TFConfOperacao::Entrada entrada;
    entrada.total = resumo.total;
    entrada.clientesDiferentes = resumo.clientesDiferentes;
    entrada.documento = resumo.chequeAtual;
    entrada.descontoProposto = resumo.descontoProposto;
    TFConfOperacao dialogo(m_banco, entrada, this);
    if (!ExecutarConfOperacao(dialogo)) return;
    const ParametrosBaixa p = *dialogo.Resultado();

    OpcoesBaixa opcoes;
    // Only these two views pass `comCaixa` as true; a settlement made from any other open view
    // passes false.
    opcoes.comCaixa = m_consulta.Visao() == VisaoCAR::Aberto || m_consulta.Visao() == VisaoCAR::ChequePre;
    opcoes.hoje = Hoje;
    // This is the total the clerk saw in the dialog, computed before it opened, and not one read
    // again at this point.
    opcoes.totalMostrado = resumo.total;
    ResultadoBaixa r;
    {
        // The block ends the wait cursor before the receipt is printed.
        ui::CursorEspera espera;
        r = BaixarTitulos(m_banco, titulos, p, opcoes);
    }
    if (p.imprimirComprovante) {
        TFRel_ComprovanteBaixaCAR comprovante(r.numeroComprovante, core::DadosEmpresaRelatorio(m_banco));
        comprovante.DefinirData(p.dataBaixa);
        comprovante.DefinirObservacoes(p.observacao);
        for (const LinhaComprovante& l : r.linhas) comprovante.AdicionarLinha(l.vencimento, l.documento, l.cliente, l.valor);
        // The receipt shows the amount less the discount: 500.00 with a discount of 20.00 prints
        // 480.00.
        comprovante.DefinirTotal(p.valor - p.desconto);
        ImprimirComprovanteBaixa(comprovante);
    }
    // The list returns to the title named by the result when there is one, otherwise to the last
    // of the selection.
    Reabrir(r.tituloPago > 0 ? r.tituloPago : atual);
    m_dbgCAR->setFocus();
}

// Checks the titles, asks for confirmation and a reason, reverses and reopens the list. As in
// `baixarTitulos`, errors are left to `SBBaixaClick`.
void TFCARBaixa::estornarTitulos(const QList<qint64>& titulos)
{
    // The current title is checked as well when it lies outside the selection, because its
    // document number is passed on below. It is added only to this copy; the reversal itself gets
    // `titulos`.
    QList<qint64> conferir = titulos;
    const qint64 atual = TituloAtual();
    if (atual > 0 && !conferir.contains(atual)) conferir << atual;
    if (EstornoImpedido(m_banco, conferir)) {
        ui::ShowMessage(QStringLiteral("Não é possível estornar títulos com a origem UA nem PA nem CA"));
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Estornar este título"))) return;
    // Cancelling this box does not cancel the reversal, which was already confirmed: the reason is
    // then simply empty.
    const QString motivo = ui::InputBox(QStringLiteral("Motivo do estorno"), QStringLiteral("Motivo")).value_or(QString());
    const QString documento = QCAR.Active() && !QCAR.IsEmpty() ? QCAR.FieldByName(QStringLiteral("Documento")).AsString() : QString();
    {
        ui::CursorEspera espera;
        EstornarTitulos(m_banco, titulos, titulos.size() > 1, motivo, documento);
    }
    Reabrir();
    m_dbgCAR->setFocus();
}

// ---- search

void TFCARBaixa::SBLocalizarClick()
{
    // The index wraps round: there are ten keys, so 9 is followed by 0.
    m_chaveBusca = (m_chaveBusca + 1) % kNumChavesBuscaCAR;
    const ChaveBuscaCAR& k = kChavesBuscaCAR[m_chaveBusca];
    m_botoes.value(QStringLiteral("SBLocalizar"))->setText(QStringLiteral("Localizar por: ") + QString::fromUtf8(k.legenda));
    m_campoLocalizar = QString::fromLatin1(k.campo);
    // The search box is off for the first key, the due date.
    m_eLocalizar->setEnabled(m_chaveBusca != 0);
    // The mask belongs to the CNPJ key alone. On leaving it the text is cleared too, or the mask's
    // dots and dashes would remain as part of the next search.
    if (k.modo == ChaveBuscaCAR::CNPJ) m_eLocalizar->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    else if (!m_eLocalizar->inputMask().isEmpty()) {
        m_eLocalizar->setInputMask({});
        m_eLocalizar->clear();
    }
    m_consulta.Ordenar(m_campoLocalizar);
    Reabrir();
}

bool TFCARBaixa::localizarParcial(const QString& texto)
{
    return receivables::LocalizarParcial(QCAR, m_campoLocalizar, texto);
}

// Called only for the keys whose mode is not `Parcial`, so the default branch stands for the CNPJ.
bool TFCARBaixa::localizarPorSQL(const QString& texto)
{
    ui::CursorEspera espera;
    switch (kChavesBuscaCAR[m_chaveBusca].modo) {
    case ChaveBuscaCAR::Cheque: return receivables::LocalizarCheque(QCAR, texto);
    case ChaveBuscaCAR::NossoNumero: return receivables::LocalizarNossoNumero(QCAR, texto);
    default: return receivables::LocalizarCNPJ(m_banco, QCAR, texto);
    }
}

void TFCARBaixa::ELocalizarEnter()
{
    // The focus goes to the grid first, so the arrow keys act on the list whether or not anything
    // is found.
    m_dbgCAR->setFocus();
    if (!QCAR.Active()) return;
    // Under a mask `text()` drops the unfilled positions, while `displayText()` keeps all 18
    // characters of the CNPJ, separators and blanks included.
    const QString texto = m_eLocalizar->inputMask().isEmpty() ? m_eLocalizar->text() : m_eLocalizar->displayText();
    const bool sql = kChavesBuscaCAR[m_chaveBusca].modo != ChaveBuscaCAR::Parcial;
    bool achou = false;
    // A false return means that the search itself failed. The method then ends without also
    // claiming that nothing matches.
    if (!ui::ExecutarAcao([&] {
        achou = sql ? localizarPorSQL(texto) : localizarParcial(texto);
    })) return;
    if (!achou) {
        ui::ShowMessage(sql ? kSemCorrespondenciaSQL : kSemCorrespondencia);
        return;
    }
    m_dsCAR->Atualizar();
}

bool TFCARBaixa::eventFilter(QObject* o, QEvent* e)
{
    // Space in the grid marks the title instead of selecting the row.
    if (o == m_dbgCAR && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space
        && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier
        && config::Instalacao().TipoBancoDados == u"MSSQL") {
        // Returning true keeps the key from the grid. On other back-ends the key goes on to the
        // grid, and `keyPressEvent` marks the title if the grid leaves it unused.
        MarcarTituloAtual();
        return true;
    }
    if (o == m_eLocalizar) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                ELocalizarEnter();
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // With no row highlighted, `Selecao` returns the current title, so the next command
            // acts on the one the search finds and not on an older selection.
            m_dbgCAR->clearSelection();
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---- filters

void TFCARBaixa::SBFiltrarClick(bool ligar)
{
    auto* inicio = findChild<QDateEdit*>(QStringLiteral("DTPInicio"));
    auto* fim = findChild<QDateEdit*>(QStringLiteral("DTPFinal"));
    // The state is set here as well, so that the button also agrees when the method is called from
    // code.
    m_botoes.value(QStringLiteral("SBFiltrar"))->setChecked(ligar);
    // The dates are locked while the filter is on, so what they show is the period applied.
    inicio->setEnabled(!ligar);
    fim->setEnabled(!ligar);
    // The second box's condition stays by its own name: releasing the
    // period leaves it on.
    if (ligar) m_consulta.FiltrarPeriodo(m_periodoEmissao, inicio->date(), fim->date());
    else m_consulta.RemoverPeriodo();
    Reabrir();
}

// Switches the period filter between due date and issue date. If the second box's filter is on,
// both filters are released first and the list reopened. The new kind takes effect the next time
// `SBFiltrarClick` turns the period on.
void TFCARBaixa::SpeedButton4Click()
{
    QToolButton* segundo = m_botoes.value(QStringLiteral("SBRecebimento"));
    if (segundo->isChecked()) {
        segundo->setChecked(false);
        findChild<QComboBox*>(QStringLiteral("CBRecebimento"))->setEnabled(true);
        m_consulta.RemoverSegundo();
        m_botoes.value(QStringLiteral("SBFiltrar"))->setChecked(false);
        findChild<QDateEdit*>(QStringLiteral("DTPInicio"))->setEnabled(true);
        findChild<QDateEdit*>(QStringLiteral("DTPFinal"))->setEnabled(true);
        m_consulta.RemoverPeriodo();
        Reabrir();
    }
    m_periodoEmissao = !m_periodoEmissao;
    findChild<QGroupBox*>(QStringLiteral("GBFiltro"))
        ->setTitle(m_periodoEmissao ? QStringLiteral("Filtro por emissão") : QStringLiteral("Filtro por vencimento"));
}

// Loads the second box for the current kind, each item with a caption and, as its data, the value
// to filter by. It only fills the box and applies no filter.
void TFCARBaixa::preencherSegundo()
{
    auto* cb = findChild<QComboBox*>(QStringLiteral("CBRecebimento"));
    findChild<QGroupBox*>(QStringLiteral("grpbxFiltroRecebimentoCliente"))
        ->setTitle(QString::fromUtf8(kLegendasSegundoCAR[m_tipoSegundo]));
    // The position is the kind: it must match `kLegendasSegundoCAR` and the values of
    // `ConsultaCAR::FiltroSegundo`, to which the same number is cast. Each query gives the caption
    // and then the value, except that of the operations (2), which the loop puts together itself.
    static const QString textos[] = {
        QStringLiteral("SELECT Descricao, Faturador FROM Cad_Faturadores WHERE Descricao IS NOT NULL"),
        QStringLiteral("SELECT Cad_Clientes.Nome, Cad_Clientes.Cliente FROM Cad_Clientes WHERE Cad_Clientes.Nome IS NOT NULL "
                       "AND EXISTS (SELECT 1 FROM CAReceber WHERE CAReceber.Cliente = Cad_Clientes.Cliente)"),
        QStringLiteral("SELECT Operacao, Descricao FROM Operacoes WHERE Operacao IS NOT NULL"),
        QStringLiteral("SELECT DISTINCT Sigla, Sigla FROM Cad_Faturadores WHERE Sigla IS NOT NULL"),
        // The seller's code by the name chosen: the first seller of that name.
        QStringLiteral("SELECT Nome, MIN(Vendedor) FROM Cad_Vendedor WHERE Nome IS NOT NULL GROUP BY Nome"),
        QStringLiteral("SELECT DISTINCT Pedido, Pedido FROM Vendas WHERE Pedido IS NOT NULL"),
    };
    QList<QPair<QString, QString>> itens;
    db::sql::Statement st = db::sql::exec(m_banco, textos[m_tipoSegundo]);
    while (st->next()) {
        if (m_tipoSegundo == 2)   // "01 - BANCO": the operation is the value
            itens.append({st->value(0).toString() + QStringLiteral(" - ") + st->value(1).toString(), st->value(0).toString()});
        else
            itens.append({st->value(0).toString(), st->value(1).toString()});
    }
    // The queries have no order of their own. Sorting here follows the user's language, with
    // accented names in their place, and items of the same caption keep the order they were read
    // in.
    std::stable_sort(itens.begin(), itens.end(),
                     [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    cb->clear();
    for (const auto& i : itens) cb->addItem(i.first, i.second);
    // No item gives index -1, which `SBRecebimentoClick` tests before it filters.
    cb->setCurrentIndex(itens.isEmpty() ? -1 : 0);
}

// Releases the second filter in the button, the box and the query, but does not reopen the list.
// Callers do that themselves, so a change of view opens it only once.
void TFCARBaixa::soltarSegundo()
{
    QToolButton* b = m_botoes.value(QStringLiteral("SBRecebimento"));
    b->setChecked(false);
    findChild<QComboBox*>(QStringLiteral("CBRecebimento"))->setEnabled(true);
    m_consulta.RemoverSegundo();
}

void TFCARBaixa::SpeedButton3Click()
{
    // Read before the release, which unchecks the button. The list is reopened only if a filter
    // was really taken off.
    const bool estava = m_botoes.value(QStringLiteral("SBRecebimento"))->isChecked();
    soltarSegundo();
    if (estava) Reabrir();
    // Six kinds in turn: 5 is followed by 0.
    m_tipoSegundo = (m_tipoSegundo + 1) % int(std::size(kLegendasSegundoCAR));
    preencherSegundo();
}

void TFCARBaixa::SBRecebimentoClick(bool ligar)
{
    auto* cb = findChild<QComboBox*>(QStringLiteral("CBRecebimento"));
    // With nothing to choose from, the click has already pressed the button, so it is put back and
    // the list is left alone.
    if (ligar && cb->currentIndex() < 0) {
        m_botoes.value(QStringLiteral("SBRecebimento"))->setChecked(false);
        return;
    }
    m_botoes.value(QStringLiteral("SBRecebimento"))->setChecked(ligar);
    cb->setEnabled(!ligar);
    // The filter uses the item's data, a code, and not its caption, which may be a name shared by
    // several rows.
    if (ligar) m_consulta.FiltrarSegundo(ConsultaCAR::FiltroSegundo(m_tipoSegundo), cb->currentData().toString());
    else m_consulta.RemoverSegundo();
    Reabrir();
}

void TFCARBaixa::EscolherClienteClick()
{
    // The key does something only while the second box lists clients, which is kind 1.
    if (m_tipoSegundo != 1) return;
    const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
    if (!cliente || cliente->codigo.isEmpty()) return;
    auto* cb = findChild<QComboBox*>(QStringLiteral("CBRecebimento"));
    // The item of the chosen client's code; two clients of the same name
    // are told apart by it.
    const int i = cb->findData(cliente->codigo);
    // This only selects the item; the clerk still has to press the filter button. A client without
    // titles is not in the box, and then the choice stays as it was.
    if (i >= 0) cb->setCurrentIndex(i);
}

void TFCARBaixa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Size and place are set at the first showing only, so showing the window again keeps what the
    // clerk has changed.
    if (m_posicionada) return;
    m_posicionada = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        ui::PosicionarNaAreaMDI(this, 1269, 69, 300);
        // The title was set in the constructor, before the window had a sub-window, so it is
        // copied over now.
        sub->setWindowTitle(windowTitle());
    } else {
        resize(1269, 640);
    }
}

// Closes the two datasets the window opened itself, `QCAR` in `abrirLista` and `TNumeracao` in
// `FormCreate`. Once the close is accepted, Qt deletes the window.
void TFCARBaixa::closeEvent(QCloseEvent* e)
{
    QCAR.Close();
    TNumeracao.Close();
    e->accept();
}

// A key arrives here only after the focused child has left it unused, hence the test that it is
// the grid that has the focus.
void TFCARBaixa::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && m_dbgCAR->hasFocus()) {
        MarcarTituloAtual();
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace receivables {

// Registers how to build each window under its name; the functions run when a window is asked for,
// not now. The tables are declared before the receivables window is created, because its
// constructor already opens the list.
void RegistrarJanelas()
{
    comandos::RegistrarJanelaUnica(QStringLiteral("TFCARBaixa"), []() -> QWidget* {
        DeclararTabelas();
        return new TFCARBaixa(bd::Bancos().Database1);
    });
    comandos::RegistrarJanela(QStringLiteral("TFConfOperacao2"), []() -> QWidget* {
        return new TFConfOperacao2(bd::Bancos().Database1);
    });
    RegistrarJanelasContratos();
}

}

// The issuing service is looked up at each click, so it may be installed after the window was
// built. It receives the window itself.
void TFCARBaixa::SBDuplicataClick()
{
    if (receivables::EmissaoDuplicata* e = receivables::EmissaoDuplicataInstalada()) e->Emitir(*this);
    else mensagemIndisponivelCAR();
}

void TFCARBaixa::SBEMailClick()
{
    if (receivables::EmissaoDuplicata* e = receivables::EmissaoDuplicataInstalada()) e->EnviarEmailCobranca(*this);
    else mensagemIndisponivelCAR();
}

// ---- title maintenance (the commands live in UCARBaixaManutencao)

void TFCARBaixa::SBPortadorClick() { m_manutencao->SBPortadorClick(); }
// These methods only forward, so that buttons and menu items can connect to the window while the
// work is done on the callbacks set in the constructor.
void TFCARBaixa::Alterartipoderecebimento1Click() { m_manutencao->Alterartipoderecebimento1Click(); }
void TFCARBaixa::SBCancelarClick() { m_manutencao->SBCancelarClick(); }
void TFCARBaixa::Desfazerpendencia1Click() { m_manutencao->Desfazerpendencia1Click(); }
// The space key leads here by two ways, `eventFilter` and `keyPressEvent`; the filter consumes the
// key, so one press does not mark twice.
void TFCARBaixa::MarcarTituloAtual() { m_manutencao->MarcarTituloAtual(); }
// Its menu item is hidden in `FormCreate`, so the clerk gets here by the shortcut.
void TFCARBaixa::ImprimirBordero1Click() { m_manutencao->ImprimirBordero1Click(); }
void TFCARBaixa::Somatorio1Click() { m_manutencao->Somatorio1Click(); }
void TFCARBaixa::SpeedButton1Click() { m_manutencao->SpeedButton1Click(); }
void TFCARBaixa::SBChequeClick() { m_manutencao->SBChequeClick(); }
void TFCARBaixa::Chequeemgarantia1Click() { m_manutencao->Chequeemgarantia1Click(); }
// The button is enabled only with the `ProrrogarCAR` right, tested in `FormCreate` and again at
// every change of view.
void TFCARBaixa::SBProrrogacaoClick() { m_manutencao->SBProrrogacaoClick(); }
