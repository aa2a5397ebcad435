/*
 * Runs the window that lists payable forecasts and acts on them: typing, filters, search,
 * settlement, reversal, cheques, splitting, unification and printed papers. QDespesas holds the
 * rows and its Consulta holds the view, conditions and order, so an action changes Consulta or the
 * database and then calls Reabrir, which reads rows and total again and refreshes the controls.
 * The view (Aberto, Pago or Origem) decides what several buttons do. Buttons and menu entries run
 * through acao, which handles another workstation's change by reloading. Actions on several
 * forecasts take keys and shown values from the selection first, so the amounts can be checked
 * again when something is written.
 */
#include "finance/UDespesasPagar.h"

#include "finance/OperacoesPrevisoes.h"
#include "finance/UParcelamentoOrcamento.h"
#include "receivables/UCARUnificar.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/RelatorioParametros.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "core/AjustesInstalacao.h"
#include "finance/BaixaPrevisoes.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UConfOperacaoCAP.h"
#include "finance/URelCheque.h"
#include "platform/db/Transaction.h"
#include "finance/URelPrevisoes.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/JanelaMDI.h"
#include "registrations/UPlanoContas.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using finance::CampoDataPrevisao;
using finance::VisaoPrevisoes;

namespace {

// Builds one text button of the window. The name matters beyond styling: SBAlteraClick,
// dicasPrevisoes and atualizarTela find buttons by it, so renaming one here means renaming it
// there too.
QToolButton* botaoPrevisoes(QWidget* pai, const QString& nome, const QString& texto, bool alternar = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setCheckable(alternar);
    // Without focus on click, a button leaves the grid's open cell editor as it is. That is why
    // Gravar and PlanoContas call ConfirmarEdicao themselves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The description cell offers the predefined descriptions as it is typed.
class DelegadoHistoricoPrevisao : public ui::DelegadoEdicao {
public:
    // Keeps a reference, not a copy, so the list must outlive the delegate. In return,
    // descriptions reloaded by carregarHistoricos reach the next editor without a new delegate.
    DelegadoHistoricoPrevisao(const QStringList& lista, QObject* pai) : ui::DelegadoEdicao(pai), m_lista(lista) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* e = ui::DelegadoEdicao::createEditor(pai, o, i);
        // The base class chooses the editor; one that is not a line edit is returned without a
        // completer.
        if (auto* le = qobject_cast<QLineEdit*>(e)) {
            // A new completer for each editor, built from the list as it stands now and owned by
            // the line edit, so it goes away with the cell's editor.
            auto* c = new QCompleter(m_lista, le);
            c->setCaseSensitivity(Qt::CaseInsensitive);
            // Matches anywhere in the text and ignores case: typing "luz" also offers "Conta de
            // Luz", not just descriptions that begin with it.
            c->setFilterMode(Qt::MatchContains);
            le->setCompleter(c);
        }
        return e;
    }

private:
    const QStringList& m_lista;
};

// The predefined descriptions: a grid of `HistoricoPrevisoes` with insert,
// edit and delete.
class TFHistoricosPreDefinidos : public QDialog {
public:
    explicit TFHistoricosPreDefinidos(db::Database& banco, QWidget* pai)
        : QDialog(pai), THistoricos(banco, QStringLiteral("HistoricoPrevisoes"))
    {
        setObjectName(QStringLiteral("FHistoricosPreDefinidos"));
        setWindowTitle(QStringLiteral("Grupo de Fornecedores"));
        THistoricos.SetIndexFieldNames(QStringLiteral("Historico"));
        THistoricos.Open();
        // After each post the table is read again and the cursor goes to the last row in the order
        // of Historico.
        THistoricos.AfterPost = [this](db::Dataset&) {
            THistoricos.Refresh();
            THistoricos.Last();
        };
        m_modelo = std::make_unique<ui::ModeloEdicao>(
            THistoricos, QList<ui::ColunaEdicao>{{QStringLiteral("Historico"), QStringLiteral("Histórico"), 420}}, false);
        auto* grade = new ui::GradeEdicao(*m_modelo, this);
        grade->setObjectName(QStringLiteral("DBGrid1"));
        auto* nav = new ui::Navegador(THistoricos, *grade,
                                      {ui::AcaoNavegador::Primeiro, ui::AcaoNavegador::Anterior,
                                       ui::AcaoNavegador::Proximo, ui::AcaoNavegador::Ultimo,
                                       ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir,
                                       ui::AcaoNavegador::Editar, ui::AcaoNavegador::Gravar,
                                       ui::AcaoNavegador::Cancelar},
                                      this);
        auto* l = new QVBoxLayout(this);
        l->addWidget(nav);
        l->addWidget(grade);
        resize(480, 400);
    }
    ~TFHistoricosPreDefinidos() override
    {
        // The grid and navigator hold references to the model and the table. Left to QDialog's
        // destructor they would be deleted after those members were gone, so they go first, then
        // the model, and THistoricos last.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        m_modelo.reset();
    }
    db::Table THistoricos;

private:
    std::unique_ptr<ui::ModeloEdicao> m_modelo;
};

}

// The order in the body matters: lookup tables open before the first read of QDespesas, m_ds
// exists before anything asks editando(), and montarTela creates the controls and the model that
// FormCreate fills through Reabrir.
TFDespesasPagar::TFDespesasPagar(db::Database& banco, bd::TipoBanco tipo, QWidget* parent)
    : QWidget(parent),
      QDespesas(banco, tipo),
      TDespesas(banco, QStringLiteral("Despesas")),
      TGruposDespesas(banco, QStringLiteral("Cad_GruposDespesas")),
      m_banco(banco),
      m_tipo(tipo)
{
    setObjectName(QStringLiteral("FDespesasPagar"));
    // Dialogs and printing used by the actions go through function members given their normal
    // behaviour here. The actions rely on the results: an empty optional, an empty code or an
    // invalid date means the user gave no answer.
    MostrarRelatorio = [this](report::Report& r) { core::MostrarPrevia(r, this); };
    ExecutarDialogo = [](QDialog& d) { return d.exec(); };
    PedirVencimentoUnificado = [this] { return EscolherVencimentoUnificado(this); };
    PedirAjuste = [this] { return ui::Perguntar<TFCARDesconto>(m_banco, false, this); };
    PedirVezes = [this] { return ui::Perguntar<TFMultiplicarPre>(this); };
    // Shows the printer's error itself and returns false instead of throwing, so a failed print
    // does not interrupt the action that asked for it. By then a payment may already be written.
    ImprimirSemPrevia = [](report::Report& r, const QString& impressora, int copias) {
        QString erro;
        if (r.printDirect(impressora, copias, &erro)) return true;
        ui::ErroPadrao(erro);
        return false;
    };
    EscolherConta = [this]() -> QString {
        const std::optional<ui::Escolha> e = ui::Perguntar<TFPlanoContas>(this);
        return e ? e->codigo : QString();
    };
    using FT = db::FieldType;
    // The two description columns are looked up by code in TDespesas and TGruposDespesas. The
    // forecast row itself carries just the codes Despesa and Grupo.
    QDespesas.AddLookupField(QStringLiteral("DescricaoDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesas,
                             QStringLiteral("Despesa"), QStringLiteral("Descricao"));
    QDespesas.AddLookupField(QStringLiteral("DescricaoGrupo"), FT::Text, QStringLiteral("Grupo"), TGruposDespesas,
                             QStringLiteral("Grupo"), QStringLiteral("Descricao"));
    // A new account brings its cost centre.
    QDespesas.AfterOpen = [this](db::Dataset&) {
        // Attached in AfterOpen because Reabrir closes and opens the dataset on each reload, and
        // the handler has to be in place after each of them.
        QDespesas.FieldByName(QStringLiteral("Despesa")).OnChange = [this](db::Field& f) {
            db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Grupo FROM Despesas WHERE Despesa = ?"),
                                                 {f.AsString()});
            // An unknown account, or one without a cost centre, gives an empty code here, and that
            // is written too. The cost centre of the account chosen before does not linger on the
            // row.
            const QString grupo = q->next() ? q->value(0).toString() : QString();
            QDespesas.FieldByName(QStringLiteral("Grupo")).SetAsString(grupo);
        };
    };
    TDespesas.Open();
    TGruposDespesas.Open();
    m_ds = std::make_unique<ui::FonteDados>(&QDespesas, false);
    montarTela();
    FormCreate();
}

TFDespesasPagar::~TFDespesasPagar()
{
    // Same order as in the dialog above: child widgets first, since the grid uses the model, then
    // the model and m_ds, both built on QDespesas. QWidget's own destructor would come too late,
    // after the members.
    const auto filhos = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(filhos);
    m_modelo.reset();
    m_ds.reset();
}

// Builds the controls from top to bottom and connects them. It reads no forecasts: combos,
// descriptions and rows arrive later in FormCreate.
void TFDespesasPagar::montarTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    // ---- actions
    auto* acoes = new QGroupBox(QStringLiteral("Ações"), this);
    // Two rows, so that the window fits a 1280-pixel screen.
    auto* la = new QGridLayout(acoes);
    // Counts the buttons placed so far and gives the grid cell: row is the count divided by 6,
    // column the remainder. SBDesconto is the eighth, so its count is 7 and it lands in row 1,
    // column 1. A thirteenth button would start a third row.
    int nBotoes = 0;
    const auto acaoBotao = [&](const QString& nome, const QString& texto, std::function<void()> f) {
        QToolButton* b = botaoPrevisoes(acoes, nome, texto);
        b->setToolTip(texto);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        la->addWidget(b, nBotoes / 6, nBotoes % 6);
        ++nBotoes;
        // f is captured by value because acaoBotao and its arguments are gone once montarTela
        // returns, while the connection lives as long as the button.
        connect(b, &QToolButton::clicked, this, [this, f] { acao(f); });
        return b;
    };
    acaoBotao(QStringLiteral("SBBaixa"), QStringLiteral("Baixar título"), [this] { SBBaixaClick(); });
    acaoBotao(QStringLiteral("SBAltera"), QStringLiteral("Alterar modos"), [this] { SBAlteraClick(); });
    acaoBotao(QStringLiteral("SBRecibo"), QStringLiteral("Emitir recibo"), [this] { EmitirRecibo(); });
    acaoBotao(QStringLiteral("SBMultiplicar"), QStringLiteral("Multipiclar parcela"), [this] { SBMultiplicarClick(); });
    acaoBotao(QStringLiteral("SBComprovante"), QStringLiteral("Comprovante de lançamento"), [this] { Comprovante(); });
    acaoBotao(QStringLiteral("SBParcelar"), QStringLiteral("Parcelar título"), [this] { SBParcelarClick(); });
    acaoBotao(QStringLiteral("SBUnificar"), QStringLiteral("Unificar títulos"), [this] { SBUnificarClick(); });
    acaoBotao(QStringLiteral("SBDesconto"), QStringLiteral("Efetuar desconto"), [this] { SBDescontoClick(); });
    acaoBotao(QStringLiteral("SBCheque"), QStringLiteral("Imprimir cheque"), [this] { SBChequeClick(); });
    acaoBotao(QStringLiteral("SBOrigem"), QStringLiteral("Origem de parcelamento / unificação"), [this] { SBOrigemClick(); });
    acaoBotao(QStringLiteral("SBHistoricos"), QStringLiteral("Historicos pré definidos"),
              [this] { HistoricosPreDefinidos(); });
    raiz->addWidget(acoes);

    // ---- filters, search and navigator
    auto* filtros = new QHBoxLayout;
    GBData = new QGroupBox(QStringLiteral("Filtro por vencimento"), this);
    auto* ld = new QHBoxLayout(GBData);
    DTPInicio = new QDateEdit(QDate::currentDate(), GBData);
    DTPFinal = new QDateEdit(QDate::currentDate(), GBData);
    for (QDateEdit* d : {DTPInicio, DTPFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        ld->addWidget(d);
    }
    DTPInicio->setObjectName(QStringLiteral("DTPInicio"));
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    // Checkable: its pressed state is the one record in the window of whether the date filter is
    // on, and aplicarFiltroData reads it from there. SBFiltroConta works the same way for the
    // account filter.
    SBFiltroData = botaoPrevisoes(GBData, QStringLiteral("SBFiltroData"), QStringLiteral("Filtrar"), true);
    QToolButton* tipoData = botaoPrevisoes(GBData, QStringLiteral("SBTipoData"), QStringLiteral("Alterar tipo do filtro"));
    ld->addWidget(SBFiltroData);
    ld->addWidget(tipoData);
    filtros->addWidget(GBData);

    GBConta = new QGroupBox(QStringLiteral("Filtro por plano de contas"), this);
    auto* lc = new QHBoxLayout(GBConta);
    CBContas = new QComboBox(GBConta);
    CBContas->setObjectName(QStringLiteral("CBContas"));
    CBCentros = new QComboBox(GBConta);
    CBCentros->setObjectName(QStringLiteral("CBCentros"));
    // Both combos sit in the same layout and one is visible at a time; SBTipoContaClick swaps them
    // together with m_porCentro.
    CBCentros->hide();
    for (QComboBox* c : {CBContas, CBCentros}) {
        c->setMinimumWidth(200);
        lc->addWidget(c);
    }
    SBFiltroConta = botaoPrevisoes(GBConta, QStringLiteral("SBFiltroConta"), QStringLiteral("Filtrar"), true);
    QToolButton* tipoConta = botaoPrevisoes(GBConta, QStringLiteral("SBTipoConta"), QStringLiteral("Alterar tipo do filtro"));
    lc->addWidget(SBFiltroConta);
    lc->addWidget(tipoConta);
    filtros->addWidget(GBConta);

    auto* busca = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* lb = new QHBoxLayout(busca);
    SBLocalizar = botaoPrevisoes(busca, QStringLiteral("SBLocalizar"), QStringLiteral("Localizar por: Vencimento"));
    ELocalizar = new QLineEdit(busca);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    // Agrees with the label's starting field, Vencimento, for which no text is typed.
    // SBLocalizarClick enables the box for the other fields.
    ELocalizar->setEnabled(false);
    ELocalizar->installEventFilter(this);
    lb->addWidget(SBLocalizar);
    lb->addWidget(ELocalizar);
    filtros->addWidget(busca, 1);
    raiz->addLayout(filtros);

    auto* nav = new QHBoxLayout;
    const QList<QPair<QString, QString>> botoesNav = {
        {QStringLiteral("BIncluir"), QStringLiteral("Incluir")}, {QStringLiteral("BExcluir"), QStringLiteral("Excluir")},
        {QStringLiteral("BAlterar"), QStringLiteral("Alterar")}, {QStringLiteral("BGravar"), QStringLiteral("Gravar")},
        {QStringLiteral("BCancelar"), QStringLiteral("Cancelar")}};
    // Paired with botoesNav by position, so both lists must keep the same order and length. A
    // button added to one alone would run the wrong action or read past the end of this array.
    const std::function<void()> fnav[] = {[this] { Incluir(); }, [this] { Excluir(); }, [this] { Alterar(); },
                                          [this] { Gravar(); }, [this] { Cancelar(); }};
    for (int i = 0; i < botoesNav.size(); ++i) {
        QToolButton* b = botaoPrevisoes(this, botoesNav[i].first, botoesNav[i].second);
        nav->addWidget(b);
        // atualizarTela runs even when the action failed or returned early, so the enabled buttons
        // follow the real editing state afterwards.
        connect(b, &QToolButton::clicked, this, [this, f = fnav[i]] { acao(f); atualizarTela(); });
    }
    nav->addStretch();
    raiz->addLayout(nav);

    // ---- grid
    montarGrade();
    raiz->addWidget(DBGDespesas, 1);

    // ---- total and audit
    auto* rodape = new QHBoxLayout;
    auto* gbTotal = new QGroupBox(QStringLiteral("Total"), this);
    auto* lt = new QHBoxLayout(gbTotal);
    ETotal = new QLineEdit(gbTotal);
    ETotal->setObjectName(QStringLiteral("ETotal"));
    ETotal->setReadOnly(true);
    ETotal->setAlignment(Qt::AlignRight);
    lt->addWidget(ETotal);
    rodape->addWidget(gbTotal);
    auto* gbAud = new QGroupBox(QStringLiteral("Auditoria"), this);
    auto* lau = new QHBoxLayout(gbAud);
    EResponsavel = new QLineEdit(gbAud);
    EResponsavel->setObjectName(QStringLiteral("EResponsavel"));
    EResponsavel->setReadOnly(true);
    CBER = new QCheckBox(QStringLiteral("ER"), gbAud);
    CBER->setObjectName(QStringLiteral("CBER"));
    CBER->setEnabled(false);
    lau->addWidget(EResponsavel);
    lau->addWidget(CBER);
    rodape->addWidget(gbAud);
    rodape->addStretch();
    raiz->addLayout(rodape);

    // ---- popup menu
    PopupMenu1 = new QMenu(this);
    // Adds an entry to the popup menu and the same action to the window.
    const auto item = [&](const QString& texto, const QKeySequence& tecla, std::function<void()> f) {
        QAction* a = PopupMenu1->addAction(texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut in this context works for the widgets the action belongs to. Added to the
        // window as well, F2, Ctrl+E and Ctrl+S work while the menu is closed and the focus is in
        // the grid.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, f] { acao(f); atualizarTela(); });
    };
    item(QStringLiteral("Plano de contas"), QKeySequence(Qt::Key_F2), [this] { PlanoContas(); });
    item(QStringLiteral("Ativar / desativar ER"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { AtivarER(); });
    item(QStringLiteral("Somatório dos títulos selecionados"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Somatorio(); });
    item(QStringLiteral("Autorização de pagamento"), QKeySequence(), [this] { Autorizacao(); });
    DBGDespesas->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested point is relative to the viewport, not to the outer frame.
    // Mapping from the grid itself would shift the menu by the height of the header.
    connect(DBGDespesas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGDespesas->viewport()->mapToGlobal(p)); });

    connect(SBFiltroData, &QToolButton::clicked, this, [this] { acao([this] { SBFiltroDataClick(); }); });
    connect(tipoData, &QToolButton::clicked, this, [this] { acao([this] { SBTipoDataClick(); }); });
    connect(SBFiltroConta, &QToolButton::clicked, this, [this] { acao([this] { SBFiltroContaClick(); }); });
    connect(tipoConta, &QToolButton::clicked, this, [this] { acao([this] { SBTipoContaClick(); }); });
    connect(SBLocalizar, &QToolButton::clicked, this, [this] { acao([this] { SBLocalizarClick(); }); });
    connect(ELocalizar, &QLineEdit::returnPressed, this, [this] { acao([this] { ELocalizarEnter(); }); });
}

// Column positions are used as plain numbers here and in mostrarColunas: 4 is Historico, 8
// DescricaoGrupo, 9 Observacoes, 10 Pagamento and 11 Origem. Inserting a column in the list means
// adjusting all of those numbers.
void TFDespesasPagar::montarGrade()
{
    // One model for both views: the paid view shows the payment date where
    // the open one shows the cost centre, and the origin at the end.
    const QList<ui::ColunaEdicao> cols = {
        {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 85},
        {QStringLiteral("Emissao"), QStringLiteral("Emissao"), 85},
        {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
        {QStringLiteral("Cheque"), QStringLiteral("Cheque"), 80},
        {QStringLiteral("Historico"), QStringLiteral("Histórico"), 260},
        {QStringLiteral("Valor"), QStringLiteral("Valor"), 90},
        {QStringLiteral("Despesa"), QStringLiteral("Plano de contas"), 105},
        {QStringLiteral("DescricaoDespesa"), QStringLiteral(" "), 150, true},
        {QStringLiteral("DescricaoGrupo"), QStringLiteral("Centro de custos"), 150, true},
        {QStringLiteral("Observacoes"), QStringLiteral("Observacoes"), 200},
        {QStringLiteral("Pagamento"), QStringLiteral("Pagamento"), 115, true},
        {QStringLiteral("Origem"), QStringLiteral("OR"), 30, true}};
    m_modelo = std::make_unique<ui::ModeloEdicao>(QDespesas, cols, false);
    // Cells accept typing just while the dataset is inserting or editing, so a row has to be
    // opened through Incluir or Alterar first.
    m_modelo->PodeEditar = [this] { return editando(); };
    // "," and "." both type the decimal separator of the amount.
    m_modelo->AoDigitar = [](const QString& campo, const QString& texto) {
        // Rewrites only an amount with exactly one point and no comma: "1234.56" becomes
        // "1234,56". "1.234,56" and "1.234.567" pass unchanged, their points being thousands
        // separators. A lone point always counts as decimal, so "1.234" becomes "1,234".
        if (campo != u"Valor" || texto.contains(u',') || texto.count(u'.') != 1) return texto;
        QString t = texto;
        return t.replace(u'.', u',');
    };
    DBGDespesas = new ui::GradeEdicao(*m_modelo, this);
    DBGDespesas->setObjectName(QStringLiteral("DBGDespesas"));
    DBGDespesas->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGDespesas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGDespesas->verticalHeader()->hide();
    DBGDespesas->installEventFilter(this);
    // Enter past the last typed column (Observacoes) goes to the next row.
    DBGDespesas->UltimaEnter = 9;
    for (int i = 0; i < cols.size(); ++i) DBGDespesas->setColumnWidth(i, cols[i].largura);
    // Moves Pagamento on screen to the place of the cost centre. Logical numbers stay as they
    // were, so the code still calls it column 10.
    DBGDespesas->horizontalHeader()->moveSection(10, 8);
    // The list is still empty at this point; FormCreate fills it later and the delegate sees that
    // through its reference. The view does not take ownership of a delegate, so the grid is passed
    // as its parent to delete it.
    DBGDespesas->setItemDelegateForColumn(4, new DelegadoHistoricoPrevisao(m_historicos, DBGDespesas));
    mostrarColunas();
}

// The origin view uses the same columns as the paid one, since the test is for anything other than
// Aberto. It has to run after each change of view, because Reabrir does not call it.
void TFDespesasPagar::mostrarColunas()
{
    const bool pago = Visao() != VisaoPrevisoes::Aberto;
    DBGDespesas->setColumnHidden(8, pago);
    DBGDespesas->setColumnHidden(10, !pago);
    DBGDespesas->setColumnHidden(11, !pago);
}

// First load. The renumbering comes before the first read, so the list opens on its result, and
// the view and order are set in Consulta before Reabrir applies them.
void TFDespesasPagar::FormCreate()
{
    finance::RenumerarPrevisaoD0001(m_banco);
    carregarCombos();
    carregarHistoricos();
    QDespesas.Consulta.DefinirVisao(VisaoPrevisoes::Aberto);
    QDespesas.Consulta.Ordenar(m_campoLocalizar);
    setWindowTitle(finance::LegendaPrevisoes(VisaoPrevisoes::Aberto));
    Reabrir();
}

// Fills both filter combos with the description as text and the code as item data. The filters
// read the code, so two entries with the same description still filter correctly.
void TFDespesasPagar::carregarCombos()
{
    m_contas.clear();
    m_centros.clear();
    {
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Despesa, Descricao FROM Despesas ORDER BY Descricao"));
        while (q->next()) m_contas << qMakePair(q->value(0).toString(), q->value(1).toString());
    }
    {
        db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Grupo, Descricao FROM Cad_GruposDespesas ORDER BY Descricao"));
        while (q->next()) m_centros << qMakePair(q->value(0).toString(), q->value(1).toString());
    }
    CBContas->clear();
    for (const auto& c : m_contas) CBContas->addItem(c.second, c.first);
    CBCentros->clear();
    for (const auto& c : m_centros) CBCentros->addItem(c.second, c.first);
}

void TFDespesasPagar::carregarHistoricos()
{
    // Cleared and refilled in place, because the grid's delegate refers to this very list. GROUP
    // BY leaves one entry for a description stored several times.
    m_historicos.clear();
    db::sql::Statement q = db::sql::exec(
        m_banco, QStringLiteral("SELECT Historico FROM HistoricoPrevisoes GROUP BY Historico ORDER BY Historico"));
    while (q->next()) m_historicos << q->value(0).toString();
}

// The single way the list is read again: changes made in Consulta have no effect on the rows until
// this runs. chave2 is the forecast to stand on afterwards; 0 means no particular one, and a key
// that is no longer in the list is simply not found.
void TFDespesasPagar::Reabrir(qint64 chave2)
{
    QDespesas.Close();
    QDespesas.AplicarConsulta();
    QDespesas.Open();
    if (chave2) QDespesas.Locate(QStringLiteral("Chave2"), chave2);
    // The total comes from the same Consulta as the rows, so it follows the view and filters in
    // force.
    m_total = QDespesas.Consulta.Total(m_banco);
    ETotal->setText(formato::FormatFloat(QStringLiteral("#,##0.00"), m_total));
    // The model has to learn of the new rows before atualizarTela asks it for the current line.
    m_modelo->recarregar();
    atualizarTela();
}

// Brings the controls in line with the view and the editing state. It changes no data, so it can
// be called after any action.
void TFDespesasPagar::atualizarTela()
{
    const bool ed = editando();
    // Editable, single-cell while typing; read-only multi-selection otherwise.
    DBGDespesas->setSelectionBehavior(ed ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBGDespesas->setSelectionMode(ed ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    const bool aberto = Visao() == VisaoPrevisoes::Aberto;
    // Inserting, deleting and editing belong to the open view alone, and not while a row is
    // already being typed. Saving and cancelling are the opposite case.
    for (const char* n : {"BIncluir", "BExcluir", "BAlterar"})
        if (QWidget* w = Controle(QString::fromLatin1(n))) w->setEnabled(aberto && !ed);
    for (const char* n : {"BGravar", "BCancelar"})
        if (QWidget* w = Controle(QString::fromLatin1(n))) w->setEnabled(ed);
    // With no current row the audit boxes are emptied, otherwise they would keep showing who was
    // responsible for the row displayed before.
    if (QDespesas.Active() && !QDespesas.IsEmpty()) {
        EResponsavel->setText(QDespesas.FieldByName(QStringLiteral("Responsavel")).AsString());
        CBER->setChecked(QDespesas.FieldByName(QStringLiteral("ER")).AsString() == u"T");
    } else {
        EResponsavel->clear();
        CBER->setChecked(false);
    }
    const int linha = m_modelo->linhaAtual();
    // Selecting the current row replaces a selection of several rows, so code that needs the
    // selection must read it before this runs. It is skipped while editing, when the grid works
    // cell by cell.
    if (linha >= 0 && !ed) DBGDespesas->selectRow(linha);
}

bool TFDespesasPagar::editando() const { return m_ds->Editando(); }

// Runs an action on behalf of a button, menu entry or key. True means it ran through; false means
// it failed or was aborted, and the caller must not count on its result.
bool TFDespesasPagar::acao(const std::function<void()>& f)
{
    // Another workstation's change (db::Stale): the message, then the list
    // read again on the same forecast.
    try {
        // The reload reads chaveAtual() at the moment it is called, so the list returns to the
        // forecast the cursor is on then.
        if (ui::ExecutarAcao(f, [this] { Reabrir(chaveAtual()); })) return true;
    } catch (const db::Abort&) {
    }
    // The action may have stopped halfway with the dataset already moved or changed, so the grid
    // takes its contents from the dataset again.
    m_modelo->recarregar();
    return false;
}

void TFDespesasPagar::indisponivel() { ui::ShowMessage(comandos::MensagemIndisponivel); }

// Key of the row under the cursor, or 0 for a closed or empty list. Reabrir takes 0 as "no row to
// find", so the result can be handed to it unchecked.
qint64 TFDespesasPagar::chaveAtual()
{
    if (!QDespesas.Active() || QDespesas.IsEmpty()) return 0;
    return QDespesas.FieldByName(QStringLiteral("Chave2")).AsInteger();
}

// Switches between open and paid forecasts. From Aberto it goes to Pago; from any other view,
// Origem included, it goes back to Aberto.
void TFDespesasPagar::SBAlteraClick()
{
    if (editando()) return;
    // setChecked does not emit clicked, so the filter methods do not run here. That is why the
    // dates and combos they lock are released by hand below.
    SBFiltroData->setChecked(false);
    SBFiltroConta->setChecked(false);
    DTPInicio->setEnabled(true);
    DTPFinal->setEnabled(true);
    CBContas->setEnabled(true);
    CBCentros->setEnabled(true);
    const bool paraPago = Visao() == VisaoPrevisoes::Aberto;
    QDespesas.Consulta.DefinirVisao(paraPago ? VisaoPrevisoes::Pago : VisaoPrevisoes::Aberto);
    setWindowTitle(finance::LegendaPrevisoes(Visao()));
    // One button serves both directions, and SBBaixaClick chooses by the view. Its text has to
    // change together with the view, or it would announce the opposite of what it does.
    if (QToolButton* b = findChild<QToolButton*>(QStringLiteral("SBBaixa"))) {
        b->setToolTip(paraPago ? QStringLiteral("Estornar título") : QStringLiteral("Baixar título"));
        b->setText(b->toolTip());
    }
    // The issue date is not filtered in the paid view, nor the payment date in the open one.
    if (paraPago && m_campoData == CampoDataPrevisao::Emissao) m_campoData = CampoDataPrevisao::Vencimento;
    if (!paraPago && m_campoData == CampoDataPrevisao::Pagamento) m_campoData = CampoDataPrevisao::Vencimento;
    GBData->setTitle(QStringLiteral("Filtro por vencimento"));
    if (m_campoData == CampoDataPrevisao::Vencimento) GBData->setTitle(QStringLiteral("Filtro por vencimento"));
    mostrarColunas();
    Reabrir();
}

// Alternates the date that is filtered: Vencimento, or else Emissao in the open view and Pagamento
// in the others. The filter button is released first, so aplicarFiltroData removes the old
// condition and the new date counts once "Filtrar" is pressed again.
void TFDespesasPagar::SBTipoDataClick()
{
    SBFiltroData->setChecked(false);
    const bool aberto = Visao() == VisaoPrevisoes::Aberto;
    if (m_campoData == CampoDataPrevisao::Vencimento) {
        m_campoData = aberto ? CampoDataPrevisao::Emissao : CampoDataPrevisao::Pagamento;
        GBData->setTitle(aberto ? QStringLiteral("Filtro por emissão") : QStringLiteral("Filtro por pagamento"));
    } else {
        m_campoData = CampoDataPrevisao::Vencimento;
        GBData->setTitle(QStringLiteral("Filtro por vencimento"));
    }
    aplicarFiltroData();
}

void TFDespesasPagar::SBFiltroDataClick() { aplicarFiltroData(); }

void TFDespesasPagar::aplicarFiltroData()
{
    // A checkable button has already changed state when clicked arrives, so this is the state the
    // user has just chosen.
    const bool ligado = SBFiltroData->isChecked();
    // The dates are locked while the filter is on, so the period on screen is the one the list was
    // read with. To change it, the user releases the filter first.
    DTPInicio->setEnabled(!ligado);
    DTPFinal->setEnabled(!ligado);
    if (ligado) QDespesas.Consulta.FiltrarData(m_campoData, DTPInicio->date(), DTPFinal->date());
    else QDespesas.Consulta.RemoverData();
    Reabrir(chaveAtual());
}

// Changes between filtering by account and by cost centre. As with the dates, the button is
// released first, so the list comes back without this condition until it is pressed again.
void TFDespesasPagar::SBTipoContaClick()
{
    SBFiltroConta->setChecked(false);
    m_porCentro = !m_porCentro;
    GBConta->setTitle(m_porCentro ? QStringLiteral("Filtro centro de custos") : QStringLiteral("Filtro por plano de contas"));
    CBContas->setVisible(!m_porCentro);
    CBCentros->setVisible(m_porCentro);
    aplicarFiltroConta();
}

void TFDespesasPagar::SBFiltroContaClick() { aplicarFiltroConta(); }

void TFDespesasPagar::aplicarFiltroConta()
{
    const bool ligado = SBFiltroConta->isChecked();
    CBContas->setEnabled(!ligado);
    CBCentros->setEnabled(!ligado);
    QComboBox* c = m_porCentro ? CBCentros : CBContas;
    // currentIndex is -1 when the combo has no entries. There is no code to filter by then, so the
    // condition is removed as if the filter were off.
    if (ligado && c->currentIndex() >= 0) {
        if (m_porCentro) QDespesas.Consulta.FiltrarCentroCusto(c->currentData().toString());
        else QDespesas.Consulta.FiltrarConta(c->currentData().toString());
    } else {
        QDespesas.Consulta.RemoverConta();
    }
    Reabrir(chaveAtual());
}

// Moves to the next search field, which is also the field the list is sorted by. A search made on
// the previous field is dropped, since its text was meant for that field, and the current forecast
// stays selected if it is still listed.
void TFDespesasPagar::SBLocalizarClick()
{
    if (editando()) return;
    m_campoLocalizar = finance::ProximoCampoPrevisoes(m_campoLocalizar);
    const QString titulo = m_campoLocalizar == u"Historico" ? QStringLiteral("Histórico") : m_campoLocalizar;
    SBLocalizar->setText(QStringLiteral("Localizar por: ") + titulo);
    ELocalizar->setEnabled(m_campoLocalizar != u"Vencimento");
    QDespesas.Consulta.RemoverBusca();
    QDespesas.Consulta.Ordenar(m_campoLocalizar);
    Reabrir(chaveAtual());
}

// Searches the current field for the typed text. When nothing is found, the search is removed and
// the list read again before the message, so the user is not left in front of an empty grid.
void TFDespesasPagar::ELocalizarEnter()
{
    if (editando()) return;
    QDespesas.Consulta.Buscar(m_campoLocalizar, ELocalizar->text());
    Reabrir();
    // Buscando() separates a search without results from a list that is empty anyway; the latter
    // gives no message.
    if (QDespesas.Consulta.Buscando() && QDespesas.IsEmpty()) {
        QDespesas.Consulta.RemoverBusca();
        Reabrir();
        ui::ShowMessage(finance::NaoHaCorrespondencia);
        return;
    }
    DBGDespesas->setFocus();
}

// Opens a new row in the open view and puts the cursor on its due date. Nothing reaches the
// database before Gravar.
void TFDespesasPagar::Incluir()
{
    if (Visao() != VisaoPrevisoes::Aberto || editando()) return;
    QDespesas.Insert();
    // Starting values for two fields the user does not type: Origem can only be read in the grid,
    // and Custo has no column there.
    QDespesas.FieldByName(QStringLiteral("Origem")).SetAsString(QStringLiteral("0"));
    QDespesas.FieldByName(QStringLiteral("Custo")).SetAsString(QStringLiteral("Não"));
    // The model must include the inserted row first; linhaAtual() below gives the position of that
    // row.
    m_modelo->recarregar();
    DBGDespesas->setFocus();
    DBGDespesas->setCurrentIndex(m_modelo->index(m_modelo->linhaAtual(), 0));
}

void TFDespesasPagar::Alterar()
{
    if (Visao() != VisaoPrevisoes::Aberto || editando() || QDespesas.IsEmpty()) return;
    QDespesas.Edit();
    m_modelo->recarregar();
    DBGDespesas->setFocus();
    DBGDespesas->setCurrentIndex(m_modelo->index(m_modelo->linhaAtual(), 0));
}

// Saves the row being typed. True also when there was nothing to save, so false has one meaning:
// the row was refused or failed.
bool TFDespesasPagar::Gravar()
{
    if (!editando()) return true;
    // Text still in the open cell editor is not in the dataset yet. Without this step the last
    // cell typed would be missing from the saved row.
    DBGDespesas->ConfirmarEdicao();
    bool gravou = false;
    // Wrapped in acao although the button already is, because closeEvent calls Gravar directly.
    // gravou stays false both when Post returns false and when it throws.
    acao([&] { gravou = QDespesas.Post(); });
    if (!gravou) {
        m_modelo->recarregar();
        atualizarTela();
        return false;
    }
    Reabrir(chaveAtual());
    return true;
}

void TFDespesasPagar::Cancelar()
{
    if (!editando()) return;
    // Read before Cancel. An edited row exists in the database and can be found again; an inserted
    // one vanishes, so there is no key to return to.
    const qint64 chave = QDespesas.state() == db::State::Edit ? chaveAtual() : 0;
    QDespesas.Cancel();
    Reabrir(chave);
}

// Deletes the forecast under the cursor and no other, even with several rows selected. Settlement
// and reversal, by contrast, work on the whole selection.
void TFDespesasPagar::Excluir()
{
    if (Visao() != VisaoPrevisoes::Aberto || editando() || QDespesas.IsEmpty()) return;
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    if (!acoes::Verificar(AcaoGuardada::ExcluirPrevisao)) return;
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    QDespesas.Delete();
    Reabrir(chaveAtual());
}

// Puts an account picked from the chart of accounts on the row being typed. Outside editing it
// does nothing, and a cancelled choice leaves the account as it was.
void TFDespesasPagar::PlanoContas()
{
    if (!editando()) return;
    // Commits the open cell before the picker appears, so an account code half typed there cannot
    // later overwrite the chosen one.
    DBGDespesas->ConfirmarEdicao();
    const QString conta = EscolherConta ? EscolherConta() : QString();
    if (conta.isEmpty()) return;
    QDespesas.FieldByName(QStringLiteral("Despesa")).SetAsString(conta);
    m_modelo->recarregar();
}

void TFDespesasPagar::AtivarER()
{
    if (!editando()) return;
    db::Field& er = QDespesas.FieldByName(QStringLiteral("ER"));
    // Anything other than "T", an empty field included, turns into "T". The change stays in the
    // row being typed and is stored by Gravar or dropped by Cancelar.
    er.SetAsString(er.AsString() == u"T" ? QStringLiteral("F") : QStringLiteral("T"));
}

QList<qint64> TFDespesasPagar::Selecionados() const
{
    QList<qint64> r;
    for (const auto& [chave2, valor] : selecionadosComValor()) r << chave2;
    return r;
}

// The same rows as Selecionados, with each amount stored under its Chave2. These are the amounts
// the user saw, which the settlement and the cheque compare with the database.
QHash<qint64, Currency> TFDespesasPagar::ValoresSelecionados() const
{
    QHash<qint64, Currency> r;
    for (const auto& [chave2, valor] : selecionadosComValor()) r.insert(chave2, valor);
    return r;
}

// Collects key and amount of the selected rows, from top to bottom. To read a row it moves the
// dataset there, hence the const_cast, and the cursor ends on the last row read. A caller that
// needs the original current row has to take chaveAtual() before.
QList<QPair<qint64, Currency>> TFDespesasPagar::selecionadosComValor() const
{
    QList<QPair<qint64, Currency>> r;
    if (!QDespesas.Active()) return r;
    auto& lista = const_cast<finance::ListaPrevisoes&>(QDespesas);
    const int col = m_modelo->coluna(QStringLiteral("Vencimento"));
    QList<int> linhas;
    for (const QModelIndex& i : DBGDespesas->selectionModel()->selectedRows(col < 0 ? 0 : col)) linhas << i.row();
    // Qt returns the rows in the order of selection; sorting gives the order of the list,
    // whichever way the user clicked.
    std::sort(linhas.begin(), linhas.end());
    // With no whole row selected, as after the search box cleared the selection, the current row
    // stands in. The result is empty only if no row can be reached.
    if (linhas.isEmpty() && !lista.IsEmpty()) linhas << m_modelo->linhaAtual();
    for (int l : linhas)
        if (m_modelo->irPara(l))
            r.append({lista.FieldByName(QStringLiteral("Chave2")).AsInteger(), lista.FieldByName(QStringLiteral("Valor")).AsCurrency()});
    return r;
}

void TFDespesasPagar::Somatorio()
{
    if (editando()) return;
    ui::ShowMessage(finance::SomatorioSelecionados(m_banco, Selecionados()));
}

namespace {
// Copies the current row into plain values, so the receipt and the authorisation do not depend on
// where the cursor is while they are shown. The key copied is Chave, not the Chave2 that the
// actions use.
finance::DadosPrevisao dadosPrevisao(db::Dataset& ds)
{
    finance::DadosPrevisao p;
    p.chave = ds.FieldByName(QStringLiteral("Chave")).AsString();
    p.documento = ds.FieldByName(QStringLiteral("Documento")).AsString();
    p.historico = ds.FieldByName(QStringLiteral("Historico")).AsString();
    p.observacoes = ds.FieldByName(QStringLiteral("Observacoes")).AsString();
    p.valor = ds.FieldByName(QStringLiteral("Valor")).AsCurrency();
    p.vencimento = ds.FieldByName(QStringLiteral("Vencimento")).AsDate();
    return p;
}
}

void TFDespesasPagar::EmitirRecibo()
{
    if (QDespesas.IsEmpty() || editando()) return;
    TFReciboPrevisao r(core::DadosEmpresaRelatorio(m_banco), dadosPrevisao(QDespesas));
    MostrarRelatorio(r);
}

// Unlike the receipt, this report is given the database and the key Chave instead of a copy of the
// row.
void TFDespesasPagar::Comprovante()
{
    if (QDespesas.IsEmpty() || editando()) return;
    TFRel_ComprovantePrevisoes r(m_banco, core::DadosEmpresaRelatorio(m_banco),
                                 QDespesas.FieldByName(QStringLiteral("Chave")).AsString());
    MostrarRelatorio(r);
}

void TFDespesasPagar::Autorizacao()
{
    if (QDespesas.IsEmpty() || editando()) return;
    TFRel_AutorizacaoPagamento r(core::DadosEmpresaRelatorio(m_banco), dadosPrevisao(QDespesas));
    MostrarRelatorio(r);
}

void TFDespesasPagar::HistoricosPreDefinidos()
{
    {
        // The inner block destroys the dialog, and closes its table with it, before the
        // descriptions are read again for the grid.
        TFHistoricosPreDefinidos dlg(m_banco, this);
        dlg.exec();
    }
    carregarHistoricos();
}

// ---- payment, reversal and cheques

void TFDespesasPagar::SBBaixaClick()
{
    // The payment reads stored forecasts by key, so a row still being typed has to be saved or
    // cancelled first.
    if (editando()) {
        ui::ShowMessage(QStringLiteral("Título não salvo, favor gravar registro antes da baixa."));
        return;
    }
    if (!acoes::Verificar(AcaoGuardada::BaixarPrevisao)) return;
    if (QDespesas.IsEmpty()) return;
    // Settles in the open view and reverses in the paid one. In the origin view the button does
    // nothing.
    if (Visao() == VisaoPrevisoes::Aberto) baixar();
    else if (Visao() == VisaoPrevisoes::Pago) estornar();
}

// Settles the selected forecasts in one go: collect keys and amounts, ask the dialog, write, then
// print. Printing comes after the loop, so no paper leaves for a payment that was refused.
void TFDespesasPagar::baixar()
{
    const int indiceImpressora = config::Instalacao().Impressora.toInt();
    // The forecasts and the values the list shows: the dialog's total is
    // their sum, and the payment goes through only while they still hold.
    const QList<qint64> chaves = Selecionados();
    // Taken once, before the dialog opens, and used for both the total shown and the check on
    // writing. Reading the amounts again later would let a change made meanwhile go through
    // unnoticed.
    const QHash<qint64, Currency> valores = ValoresSelecionados();
    const Currency total = finance::TotalPrevisoes(valores);
    TFConfOperacaoCAP dlg(m_banco, this);
    dlg.DefinirValor(total);
    if (perfil::Ativo(67))
        dlg.DefinirPropostaEmpresa(finance::ProporCheque(m_banco, finance::ContadorCheque::Empresa));
    // Read before the payment, so the voucher lists the forecasts as they were when they were
    // chosen.
    const QList<finance::LinhaCopiaCheque> linhas = finance::LinhasCopiaPrevisoes(m_banco, chaves);
    Currency pago;
    TFConfOperacaoCAP::Resposta r;
    // The same dialog object is shown again on each round, which keeps what the user typed. The
    // loop ends with a written payment, a cancelled dialog or an error; only a cheque number taken
    // elsewhere starts another round.
    for (;;) {
        if (ExecutarDialogo(dlg) != QDialog::Accepted || !dlg.Resultado()) return;
        r = *dlg.Resultado();
        finance::ParametrosBaixaPrevisoes p;
        p.operacao = r.operacao;
        p.documento = r.documento;
        p.data = r.data;
        p.planoContas = r.planoContas;
        p.centroCustos = r.centroCustos;
        p.valores = valores;
        // The proposal counts only if it belongs to the operation finally chosen. Otherwise
        // chequeConta stays empty, and the payment does not use the number proposed for another
        // account.
        if (const auto conta = dlg.PropostaConta(); conta && conta->operacao == r.operacao) p.chequeConta = conta;
        // The company's number goes along only with profile 67 on and a document filled in; with
        // an empty document there is no number to confirm.
        if (perfil::Ativo(67) && !r.documento.isEmpty()) p.chequeEmpresa = dlg.PropostaEmpresa();
        try {
            pago = finance::BaixarPrevisoes(m_banco, chaves, p);
            break;
        } catch (const finance::ChequeUsadoEmOutraEstacao& e) {
            // The dialog comes back with what was typed and the new number.
            dlg.NovaProposta(e.nova);
            ui::ShowMessage(e.mensagem());
        } catch (const ErroComMensagem& e) {
            // Also another workstation's change (db::Stale): nothing was
            // written, and the list shows the forecasts as they are now.
            ui::ErroPadrao(e.mensagem());
            Reabrir();
            return;
        }
    }
    // The payment is written: a printing failure leaves it, and the cash
    // book's "Imprimir cheque" prints the cheque again. The cheque and the
    // copy carry what was posted.
    if (dlg.ImprimirCheque()) EmitirCheque(pago, QDate::currentDate(), r.nominal, r.operacao);
    // The voucher carries the payment date answered in the dialog, while the cheque printed just
    // before carries today's date.
    if (r.imprimirComprovante) {
        finance::DadosCopiaCheque c;
        c.valor = pago;
        c.nominal = r.nominal;
        c.data = formato::FormatDateTime(QStringLiteral("dddddd"), r.data);
        c.documento = r.documento;
        c.operacao = finance::DescricaoOperacao(m_banco, r.operacao);
        c.historicoGeral = r.historico;
        c.linhas = linhas;
        ui::ShowMessage(QStringLiteral("Posicione o comprovante na impressora."));
        TFRel_CopiaCheque copia(c);
        // Only with profile 64 is a particular printer named, by its configured index; otherwise
        // the name passed is empty. The result is not used, since the payment stands either way.
        ImprimirSemPrevia(copia, perfil::Ativo(64) ? finance::ImpressoraPorIndice(indiceImpressora) : QString(),
                          config::Instalacao().CopiasCheque);
    }
    Reabrir();
    DBGDespesas->setFocus();
}

// Reverses the selected payments. Those that cannot be reversed here come back in recusados and
// are named in one message, separated by commas. The list is read again in each case, a declined
// question included.
void TFDespesasPagar::estornar()
{
    if (!ui::Confirmar(QStringLiteral("Estornar este(s) título"))) {
        Reabrir();
        return;
    }
    // Called without acao's reload step, because the Reabrir below runs whether or not the
    // reversal succeeded.
    ui::ExecutarAcao([&] {
        const finance::ResultadoEstorno r = finance::EstornarPrevisoes(m_banco, Selecionados());
        if (!r.recusados.isEmpty()) ui::ShowMessage(finance::EstornoPelaOrigem.arg(r.recusados.join(QStringLiteral(", "))));
    });
    Reabrir();
}

// Prints one cheque in the form set for this installation and writes nothing to the database.
// Callers therefore check or post the amounts first. nominal and operacao may be empty, as for the
// pre-dated cheque.
void TFDespesasPagar::EmitirCheque(Currency valor, const QDate& data, const QString& nominal, const QString& operacao)
{
    const config::AjustesInstalacao& instalacao = config::Instalacao();
    const QString porta = instalacao.ImpressoraDeChequesPrevisoes();
    ui::ShowMessage(QStringLiteral("Posicione o cheque na impressora."));
    const Currency v = finance::ValorCheque(valor);
    const int tipo = instalacao.TipoCheque;
    // Type 3 is a graphical report sent straight to a printer. Types 1 and 2 are sent as text to
    // the port in porta, in two different forms, and any other value prints nothing.
    if (tipo == 3) {
        TFRel_Cheque r(v, nominal, data);
        ImprimirSemPrevia(r, QString(), 1);
        return;
    }
    if (tipo != 1 && tipo != 2) return;
    finance::DadosCheque d;
    d.forma = tipo == 1 ? finance::FormaCheque::Previsoes1 : finance::FormaCheque::Previsoes2;
    d.valor = v;
    d.nominal = nominal;
    d.cidade = finance::CidadeEmpresa(m_banco);
    d.data = data;
    d.ajusteFino = perfil::Ativo(50);
    d.avancoInicial = perfil::Ativo(75);
    d.descricaoOperacao = finance::DescricaoOperacao(m_banco, operacao);
    finance::EnviarChequeTexto(porta, &instalacao.PortasImpressora, d);
}

// Prints the copy of a cheque made by SBChequeClick. data arrives as finished text, and the
// forecast lines are read at this moment, unlike in baixar, where they are collected before the
// payment.
void TFDespesasPagar::imprimirCopia(const QList<qint64>& chaves, Currency total, const QString& data,
                                    const ChequeRespondido& cheque, int copias, const QString& impressora)
{
    finance::DadosCopiaCheque c;
    c.valor = total;
    c.nominal = cheque.nominal;
    c.data = data;
    c.documento = cheque.documento;
    c.operacao = finance::DescricaoOperacao(m_banco, cheque.operacao);
    c.historicoGeral = cheque.historico;
    c.linhas = finance::LinhasCopiaPrevisoes(m_banco, chaves);
    ui::ShowMessage(QStringLiteral("Posicione o comprovante na impressora."));
    TFRel_CopiaCheque r(c);
    ImprimirSemPrevia(r, impressora, copias);
}

// Prints a cheque for the selected forecasts without settling them. With profile 67 the pre-dated
// cheque comes first, and whether it was printed or declined, the ordinary cheque dialog follows.
void TFDespesasPagar::SBChequeClick()
{
    if (editando() || QDespesas.IsEmpty()) return;
    const QList<qint64> chaves = Selecionados();
    const QHash<qint64, Currency> valores = ValoresSelecionados();
    const qint64 atual = chaveAtual();
    // The cheque pays the values the list shows; it is written only while
    // the forecasts are still open with those values (else db::Stale: the
    // message and the list read again).
    const Currency total = finance::TotalPrevisoes(valores);
    // Checks the forecasts without writing anything. A difference is thrown as an exception and
    // handled by acao, which runs this method, so the printing below is not reached.
    const auto conferir = [&] {
        db::inTransaction(m_banco, [&] { finance::ConferirPrevisoesAbertas(m_banco, valores, false); });
    };
    // Profile 67: first the pre-dated cheque on the company's counter.
    if (perfil::Ativo(67)) {
        finance::PropostaCheque p = finance::ProporCheque(m_banco, finance::ContadorCheque::Empresa);
        QString inicial = p.documento();
        // Asks until a number is accepted or the user cancels. Cancelling skips just the pre-dated
        // cheque.
        for (;;) {
            const std::optional<QString> numero = ui::InputBox(QStringLiteral("Cheque pré-datado"), QStringLiteral("Número"), inicial);
            if (!numero) break;
            try {
                // The check, the taking of the number and the update of the forecast share one
                // transaction, so a number is not used up when the forecasts have changed or the
                // update fails.
                db::inTransaction(m_banco, [&] {
                    finance::ConferirPrevisoesAbertas(m_banco, valores);
                    finance::ConfirmarNumeroCheque(m_banco, p, *numero);
                    // The column gets at most ten characters: a typed number of twelve is stored
                    // as its first ten.
                    db::sql::exec(m_banco, QStringLiteral("UPDATE Orcamento SET Cheque = ? WHERE Chave2 = ?"),
                                  {numero->left(10), atual});
                });
            } catch (const finance::ChequeUsadoEmOutraEstacao& e) {
                ui::ShowMessage(e.mensagem());
                // The next round offers the new number as the default, in place of the one another
                // workstation used.
                p = e.nova;
                inicial = p.documento();
                continue;
            }
            // Shows the stored number and puts the cursor on this forecast, so the due date on the
            // next line is read from the right row.
            Reabrir(atual);
            // A cheque is not dated in the past: due on the 10th and printed on the 15th, it
            // carries the 15th; due on the 20th, it carries the 20th.
            const QDate venc = QDespesas.FieldByName(QStringLiteral("Vencimento")).AsDate();
            // The pre-dated cheque is asked before any cheque dialog: no
            // payee and no account were answered for it.
            EmitirCheque(total, venc < QDate::currentDate() ? QDate::currentDate() : venc, QString(), QString());
            break;
        }
    }
    // Read after the pre-dated step, so the dialog receives the number just stored, if there was
    // one.
    const QString chequeAtual = QDespesas.FieldByName(QStringLiteral("Cheque")).AsString();
    TFConfOperacaoCAP2 dlg(m_banco, chequeAtual, this);
    if (ExecutarDialogo(dlg) != QDialog::Accepted || !dlg.Resultado()) return;
    const TFConfOperacaoCAP2::Resposta r = *dlg.Resultado();
    // The dialog may have been open for a while, and EmitirCheque checks nothing. This is the last
    // point at which a changed or settled forecast stops the cheque.
    conferir();
    EmitirCheque(total, r.data, r.nominal, r.operacao);
    if (ui::Confirmar(QStringLiteral("Imprimir cópia ?")))
        imprimirCopia(chaves, total, formato::DataBR(r.data), {r.nominal, r.documento, r.operacao, r.historico}, 1, QString());
}

bool TFDespesasPagar::eventFilter(QObject* o, QEvent* e)
{
    // Entering the search box clears the selection, so rows marked before the search do not remain
    // selected. The event is passed on, so the box still receives its focus.
    if (o == ELocalizar && e->type() == QEvent::FocusIn && !editando()) DBGDespesas->clearSelection();
    return QWidget::eventFilter(o, e);
}

void TFDespesasPagar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Positioned on the first show only; when the window is hidden and shown again, it stays where
    // the user left it.
    if (m_posicionada) return;
    m_posicionada = true;
    ui::PosicionarNaAreaMDI(this, 1269, 69, 480);
}

void TFDespesasPagar::closeEvent(QCloseEvent* e)
{
    // A row being typed is saved; refused, the window stays open on it.
    if (editando() && !Gravar()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

namespace {

// Renames the two buttons whose meaning is reversed in the origin view. SBParcelarClick and
// SBUnificarClick make the same distinction by the view, so text and behaviour have to change
// together.
void dicasPrevisoes(TFDespesasPagar& janela, bool origem)
{
    const auto dica = [&](const char* nome, const QString& texto) {
        if (auto* b = janela.findChild<QToolButton*>(QLatin1String(nome))) {
            b->setToolTip(texto);
            b->setText(texto);
        }
    };
    dica("SBUnificar", origem ? QStringLiteral("Desfazer unificação") : QStringLiteral("Unificar títulos"));
    dica("SBParcelar", origem ? QStringLiteral("Desfazer parcelamento") : QStringLiteral("Parcelar título"));
}

}

// Goes from an open forecast to the rows it was made from, and back on the second click. In the
// paid view it does nothing.
void TFDespesasPagar::SBOrigemClick()
{
    if (editando()) return;
    if (Visao() == VisaoPrevisoes::Aberto) {
        if (!QDespesas.Active() || QDespesas.IsEmpty()) return;
        // Kept for the way back, because the origin view has other rows and its cursor says
        // nothing about where the user came from.
        m_chaveOrigem = chaveAtual();
        const db::Field& unificado = QDespesas.FieldByName(QStringLiteral("Unificado"));
        // Selects the kind of row to list: a forecast marked OrigemUnificada leads to the absorbed
        // rows, any other mark to the split ones. With Unificado null, 0 is passed as the key.
        const QString origem = QDespesas.FieldByName(QStringLiteral("Origem")).AsString();
        // The rows closed by the split or unification that made the current one.
        QDespesas.Consulta.DefinirVisao(VisaoPrevisoes::Origem, unificado.IsNull() ? 0 : unificado.AsInteger(),
                                        origem == finance::previsoes::OrigemUnificada ? finance::previsoes::OrigemAbsorvida
                                                                                      : finance::previsoes::OrigemParcelado);
        dicasPrevisoes(*this, true);
        setWindowTitle(finance::LegendaPrevisoes(VisaoPrevisoes::Origem));
        mostrarColunas();
        Reabrir();
        return;
    }
    if (Visao() != VisaoPrevisoes::Origem) return;
    QDespesas.Consulta.DefinirVisao(VisaoPrevisoes::Aberto);
    dicasPrevisoes(*this, false);
    setWindowTitle(finance::LegendaPrevisoes(VisaoPrevisoes::Aberto));
    mostrarColunas();
    Reabrir(m_chaveOrigem);
}

// Shared by both undo buttons, which pass the function that does the work. If that function
// refuses, the message appears and the origin view stays open; if it succeeds, SBOrigemClick leads
// back to the open list, since the view is still Origem.
void TFDespesasPagar::desfazerNaOrigem(bool (*desfazer)(db::Database&, qint64))
{
    // n: the forecast the split or unification was made from.
    const db::Field& n = QDespesas.FieldByName(QStringLiteral("Unificado"));
    if (n.IsNull()) return;
    if (!desfazer(m_banco, n.AsInteger())) {
        ui::ShowMessage(finance::previsoes::MensagemDesfazerPago);
        return;
    }
    SBOrigemClick();
}

// Splits the current forecast, or undoes the split when the origin view is showing. After a saved
// split the reload looks for no particular row; otherwise it returns to the same forecast.
void TFDespesasPagar::SBParcelarClick()
{
    if (editando() || !QDespesas.Active() || QDespesas.IsEmpty()) return;
    if (Visao() == VisaoPrevisoes::Origem) {
        desfazerNaOrigem(finance::previsoes::DesfazerParcelamento);
        return;
    }
    if (Visao() != VisaoPrevisoes::Aberto) return;
    const qint64 chave2 = chaveAtual();
    TFParcelamentoOrcamento dlg(m_banco, chave2, this);
    ExecutarDialogo(dlg);
    // Also after another workstation's change: the list as it is now.
    Reabrir(dlg.Gravou() ? 0 : chave2);
}

// Joins the selected forecasts into one with a new due date, or undoes a unification when the
// origin view is showing.
void TFDespesasPagar::SBUnificarClick()
{
    if (editando() || !QDespesas.Active() || QDespesas.IsEmpty()) return;
    if (Visao() == VisaoPrevisoes::Origem) {
        desfazerNaOrigem(finance::previsoes::DesfazerUnificacao);
        return;
    }
    if (Visao() != VisaoPrevisoes::Aberto) return;
    // Taken before Selecionados, which moves the cursor to the last selected row. Reversed, atual
    // would no longer be the row the user was on.
    const qint64 atual = chaveAtual();
    const QList<qint64> selecionados = Selecionados();
    const QHash<qint64, Currency> valores = ValoresSelecionados();
    const QDate vencimento = PedirVencimentoUnificado();
    // An invalid date means the question was cancelled, and one forecast alone cannot be unified.
    // In both cases nothing is written, and the reload puts the cursor back on atual.
    if (!vencimento.isValid() || selecionados.size() < 2) {
        Reabrir(atual);
        return;
    }
    const finance::previsoes::ResultadoUnificacao r =
        finance::previsoes::Unificar(m_banco, selecionados, atual, vencimento, valores);
    if (r.contasDiferentes > 0) ui::ShowMessage(finance::previsoes::MensagemPlanoUnificar);
    // r.nova is empty when no unified forecast was created; the list then returns to the row it
    // was on, and the success message is left out.
    Reabrir(r.nova.value_or(atual));
    if (r.nova) ui::ShowMessage(finance::previsoes::MensagemSucesso);
}

void TFDespesasPagar::SBMultiplicarClick()
{
    if (editando() || Visao() != VisaoPrevisoes::Aberto || !QDespesas.Active() || QDespesas.IsEmpty()) return;
    const qint64 chave2 = chaveAtual();
    // Read before the question, so Repetir receives the amount the user had on screen when
    // deciding.
    const Currency valor = QDespesas.FieldByName(QStringLiteral("Valor")).AsCurrency();
    const std::optional<int> vezes = PedirVezes();
    if (!vezes) return;
    finance::previsoes::Repetir(m_banco, chave2, *vezes, valor);
    Reabrir(chave2);
}

// Applies a discount or other adjustment to the current open forecast. As in SBMultiplicarClick,
// key and amount are read before the dialog, and a cancelled dialog writes nothing.
void TFDespesasPagar::SBDescontoClick()
{
    if (editando() || Visao() != VisaoPrevisoes::Aberto || !QDespesas.Active() || QDespesas.IsEmpty()) return;
    const qint64 chave2 = chaveAtual();
    const Currency valor = QDespesas.FieldByName(QStringLiteral("Valor")).AsCurrency();
    const std::optional<AjusteInformado> a = PedirAjuste();
    if (!a) return;
    finance::previsoes::AjustarValor(m_banco, chave2, a->valor, a->desconto, a->motivo, valor);
    Reabrir(chave2);
}

namespace finance {

void RegistrarJanelasPrevisoes()
{
    // The function given here runs when the window is opened, not at registration, so the
    // databases need not be ready yet. DeclararTabelas comes before the constructor, which already
    // opens tables. The window has no parent, so whoever called for it takes it over.
    comandos::RegistrarJanelaUnica(QStringLiteral("TFDespesasPagar"), []() -> QWidget* {
        DeclararTabelas();
        return new TFDespesasPagar(bd::Bancos().Database1, bd::Bancos().tipo);
    });
}

}
