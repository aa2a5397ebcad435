/*
 * Runs the cash book window: a grid of entries, boxes for the current row, filters, bank
 * reconciliation, cheques and receipts. The constructor builds in a fixed order: datasets and
 * lookup fields, the data source over `TCaixa`, the controls bound to it, and lastly `FormCreate`,
 * which opens the tables. Grid and boxes share the current row of `TCaixa`, and
 * `m_dsCaixa->Atualizar()` brings them up to date after a handler has changed something. User
 * actions are wrapped in `acao`, which deals with errors and aborts, while the rules for the
 * entries themselves are left to functions in `finance`.
 */
#include "finance/UCaixa.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/RelatorioParametros.h"
#include "core/LancamentoCaixa.h"
#include "core/AjustesInstalacao.h"
#include "core/Perfil.h"
#include "finance/Cheques.h"
#include "receivables/UConfOperacao2.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/cheque/ImpressoraCheque.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "finance/UReciboCaixa.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using finance::TabelaCaixa;

// The date column shows the day only: the cash book moves money by days.
class DelegadoDataCaixa : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& v, const QLocale& l) const override
    {
        // Ten characters are the length of a dd/mm/yyyy date, so "15/03/2024 00:00:00" is shown as
        // "15/03/2024".
        return QStyledItemDelegate::displayText(v, l).left(10);
    }
};

// The "D" column: a check box, ticked when the account is of type "T".
class DelegadoMarcaCaixa : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override
    {
        QStyleOptionViewItem fundo = opcao;
        initStyleOption(&fundo, i);
        // The cell's background and selection are drawn first with the text removed; otherwise the
        // letter would show behind the box.
        fundo.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &fundo, p);
        QStyleOptionButton caixa;
        // The style is asked only for the indicator's size; the rectangle is then centred in the
        // cell.
        caixa.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &caixa);
        caixa.rect.moveCenter(opcao.rect.center());
        caixa.state = QStyle::State_Enabled
                      | (i.data().toString() == u"T" ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &caixa, p);
    }
};

QToolButton* botaoCaixa(QWidget* pai, const char* nome, const QString& texto, bool alternar = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setCheckable(alternar);
    // A click on the button leaves the focus in the box being typed in, instead of ending its
    // edit.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QDateEdit* dataCaixa(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(QDate::currentDate(), pai);
    d->setObjectName(QLatin1String(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

}

TFLan_Caixa::TFLan_Caixa(db::Database& banco, QWidget* parent)
    : QWidget(parent),
      TCaixa(banco),
      TOperacoes(banco, QStringLiteral("Operacoes")),
      TCCorrente(banco, QStringLiteral("Cad_Clientes")),
      TDespesas(banco, QStringLiteral("Despesas")),
      TGruposDespesas(banco, QStringLiteral("Cad_GruposDespesas")),
      TTiposCaixa(banco, QStringLiteral("TiposCaixa")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FLan_Caixa"));
    setWindowTitle(QStringLiteral("Caixa"));
    // Preview and printing go through replaceable functions, so the handlers below do not depend
    // on a real preview window or printer.
    MostrarRelatorio = [this](report::Report& r) { core::MostrarPrevia(r, this); };
    // Answers whether the report was printed; on failure the message has already been shown, so
    // callers need not report it again.
    ImprimirSemPrevia = [](report::Report& r, const QString& impressora, int copias) {
        QString erro;
        if (r.printDirect(impressora, copias, &erro)) return true;
        ui::ErroPadrao(erro);
        return false;
    };
    // The order matters: the source needs the dataset, the controls need the source and the lookup
    // fields, and `FormCreate` fills controls that must already exist.
    montarDatasets();
    m_dsCaixa = std::make_unique<ui::FonteDados>(&TCaixa, false);
    montarTela();
    FormCreate();
}

TFLan_Caixa::~TFLan_Caixa()
{
    // The controls go before the source and the datasets they read.
    const auto filhos = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The children were copied into a list first, because deleting a widget removes it from its
    // parent's own list of children.
    qDeleteAll(filhos);
    m_dsCaixa.reset();
}

void TFLan_Caixa::montarDatasets()
{
    // These two datasets feed the lookup fields and the entry boxes: clients that are not blocked,
    // and accounts that take movement.
    TCCorrente.SetFilter({{QStringLiteral("Bloqueio"), db::Op::Eq, QStringLiteral("F")}});
    TDespesas.SetFilter({{QStringLiteral("Movimento"), db::Op::Eq, QStringLiteral("T")}});
    using FT = db::FieldType;
    // Reads as: the new field, its type, the key in the cash row, then the dataset to search, its
    // key and the column to bring back. Later calls follow the same pattern.
    TCaixa.AddLookupField(QStringLiteral("DescricaoOperacao"), FT::Text, QStringLiteral("Operacao"), TOperacoes,
                          QStringLiteral("Operacao"), QStringLiteral("Descricao"));
    TCaixa.AddLookupField(QStringLiteral("DesCCorrente"), FT::Text, QStringLiteral("CCorrente"), TCCorrente,
                          QStringLiteral("Cliente"), QStringLiteral("Nome"));
    TCaixa.AddLookupField(QStringLiteral("DesDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesas,
                          QStringLiteral("Despesa"), QStringLiteral("Descricao"));
    TCaixa.AddLookupField(QStringLiteral("GrupoDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesas,
                          QStringLiteral("Despesa"), QStringLiteral("Grupo"));
    TCaixa.AddLookupField(QStringLiteral("TipoDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesas,
                          QStringLiteral("Despesa"), QStringLiteral("TipoDespesa"));
    TCaixa.AddLookupField(QStringLiteral("DescricaoGrupo"), FT::Text, QStringLiteral("Grupo"), TGruposDespesas,
                          QStringLiteral("Grupo"), QStringLiteral("Descricao"));
    // The row's `Debito` holds a code that is matched against `Tipo`; what the grid shows is the
    // column of `TiposCaixa` that is also called `Debito`.
    TCaixa.AddLookupField(QStringLiteral("CD"), FT::Text, QStringLiteral("Debito"), TTiposCaixa,
                          QStringLiteral("Tipo"), QStringLiteral("Debito"));
    // Rows are never deleted from the cash book: cancelling keeps them.
    TCaixa.BeforeDelete = [](db::Dataset&) { throw db::Abort{}; };
    // A new row starts on side "F", the one `regrasCampos` keeps positive.
    TCaixa.OnNewRecord = [](db::Dataset& ds) { ds.FieldByName(QStringLiteral("Debito")).SetAsString(QStringLiteral("F")); };
}

void TFLan_Caixa::montarTela()
{
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);
    ui::FonteDados* fonte = m_dsCaixa.get();

    // Navigation, entry, search and the row's actions.
    auto* barra = new QHBoxLayout;
    DBNavigator1 = new ui::DBNavigator(fonte, {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior,
                                               ui::DBNavigator::Proximo, ui::DBNavigator::Ultimo}, this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator9 = new ui::DBNavigator(fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Alterar,
                                               ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar}, this);
    DBNavigator9->setObjectName(QStringLiteral("DBNavigator9"));
    Localizar = new ui::LocalizarPor(TCaixa,
                                     {{QStringLiteral("Localizar por: Data"), QStringLiteral("Data;Chave"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Histórico"), QStringLiteral("Historico")},
                                      {QStringLiteral("Localizar por: Plano de contas"), QStringLiteral("Despesa")},
                                      {QStringLiteral("Localizar por: Valor"), QStringLiteral("Valor")}},
                                     this);
    // Sized for one of the longer captions plus 24 pixels of room, so the button can show it
    // without cutting it.
    Localizar->SBLocalizar->setMinimumWidth(Localizar->SBLocalizar->fontMetrics().horizontalAdvance(
                                                 QStringLiteral("Localizar por: Plano de contas")) + 24);
    barra->addWidget(DBNavigator1);
    barra->addWidget(DBNavigator9);
    barra->addWidget(Localizar, 1);
    QToolButton* cancelar = botaoCaixa(this, "SpeedButton5", QStringLiteral("Cancelar lançamento"));
    QToolButton* cheque = botaoCaixa(this, "SBCheque", QStringLiteral("Imprimir cheque"));
    QToolButton* copia = botaoCaixa(this, "SBCopia", QStringLiteral("Imprimir cópia de cheque"));
    QToolButton* recibo = botaoCaixa(this, "SpeedButton1", QStringLiteral("Emitir recibo"));
    QToolButton* retirar = botaoCaixa(this, "SpeedButton2", QStringLiteral("Retirar despesa"));
    for (QToolButton* b : {cheque, copia, cancelar, recibo, retirar}) barra->addWidget(b);
    geral->addLayout(barra);

    // Filters, reconciliation and the reconciliation windows.
    auto* filtros = new QHBoxLayout;
    CBOperacoes = new QComboBox(this);
    CBOperacoes->setObjectName(QStringLiteral("CBOperacoes"));
    CBOperacoes->setMinimumWidth(220);
    SBFiltro = botaoCaixa(this, "SBFiltro", QStringLiteral("Filtrar"), true);
    SBFiltro->setToolTip(QStringLiteral("Filtrar contratos por cliente"));
    DTPInicio = dataCaixa(this, "DTPInicio");
    DTPFinal = dataCaixa(this, "DTPFinal");
    SBFiltrar = botaoCaixa(this, "SBFiltrar", QStringLiteral("Filtro por data"), true);
    SBFiltrar->setToolTip(QStringLiteral("Filtrar CAR por vencimento"));
    SBConciliacao = botaoCaixa(this, "SBConciliacao", QStringLiteral("Filtrar lançamentos não conciliados"), true);
    DTPMovimento = dataCaixa(this, "DTPMovimento");
    SBConciliar = botaoCaixa(this, "SBConciliar", QStringLiteral("Conciliar lançamento"));
    filtros->addWidget(CBOperacoes);
    filtros->addWidget(SBFiltro);
    filtros->addSpacing(8);
    filtros->addWidget(DTPInicio);
    filtros->addWidget(DTPFinal);
    filtros->addWidget(SBFiltrar);
    filtros->addSpacing(8);
    filtros->addWidget(SBConciliacao);
    filtros->addStretch(1);
    geral->addLayout(filtros);
    filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Movimento"), this));
    filtros->addWidget(DTPMovimento);
    filtros->addWidget(SBConciliar);
    filtros->addSpacing(8);
    // The order must match `janelas` further down, where the i-th button opens the i-th window:
    // `SpeedButton6`, the third, opens `TFPendeciasCaixa`.
    const QList<QPair<const char*, QString>> conciliacao{
        {"SpeedButton3", QStringLiteral("Lançamentos não conciliados")},
        {"SpeedButton4", QStringLiteral("Conciliação automática")},
        {"SpeedButton6", QStringLiteral("Pendências de conciliação")},
        {"SpeedButton7", QStringLiteral("Imprimir conciliação bancária")}};
    QList<QToolButton*> botoesConciliacao;
    for (const auto& [nome, texto] : conciliacao) {
        botoesConciliacao << botaoCaixa(this, nome, texto);
        filtros->addWidget(botoesConciliacao.last());
    }
    filtros->addStretch(1);
    geral->addLayout(filtros);

    // Other code addresses these columns by number: 0 for the date delegate, 2 for the stretched
    // history, 9 for the check box and 10 for the key. Inserting a column before any of them means
    // changing those numbers too.
    DBGCaixa = new ui::DBGrid(fonte,
                              {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                               {QStringLiteral("Documento"), QStringLiteral("Documento"), 110},
                               {QStringLiteral("Historico"), QStringLiteral("Histórico"), 320},
                               {QStringLiteral("Valor"), QStringLiteral("Valor"), 95},
                               {QStringLiteral("DescricaoOperacao"), QStringLiteral("Operação financeira"), 170},
                               {QStringLiteral("DesCCorrente"), QStringLiteral("Conta corrente"), 150},
                               {QStringLiteral("DesDespesa"), QStringLiteral("Plano de contas"), 170},
                               {QStringLiteral("CD"), QStringLiteral("C / D"), 60},
                               {QStringLiteral("Origem"), QStringLiteral("OR"), 36},
                               {QStringLiteral("TipoDespesa"), QStringLiteral("D"), 26},
                               {QStringLiteral("Chave"), QStringLiteral("Chave"), 0}},
                              this);
    DBGCaixa->setObjectName(QStringLiteral("DBGCaixa"));
    // Several rows can be picked at once; reconciliation, cheques and cheque copies work on the
    // whole selection.
    DBGCaixa->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The key column is hidden but stays in the model, where `Selecionados` reads it.
    DBGCaixa->OcultarColuna(10, true);
    DBGCaixa->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGCaixa->setItemDelegateForColumn(0, new DelegadoDataCaixa(DBGCaixa));
    DBGCaixa->setItemDelegateForColumn(9, new DelegadoMarcaCaixa(DBGCaixa));
    DBGCaixa->setContextMenuPolicy(Qt::CustomContextMenu);
    geral->addWidget(DBGCaixa, 1);

    // The entry boxes of one row, in tab order.
    auto* quadro = new QGroupBox(this);
    auto* painel = new QVBoxLayout(quadro);
    painel->setContentsMargins(6, 4, 6, 6);
    painel->setSpacing(4);
    QHBoxLayout* linha = nullptr;
    // A caption over its box, side by side along the line.
    const auto rotulado = [&](const QString& t, QWidget* w, int esticar = 0, int largura = 0) {
        // The box goes into whatever `linha` points to at the time of the call, so a new line must
        // be created before its first box. A width of 0 leaves the box free to stretch.
        auto* col = new QVBoxLayout;
        col->setSpacing(1);
        col->addWidget(new QLabel(t, quadro));
        col->addWidget(w);
        if (largura > 0) w->setFixedWidth(largura);
        linha->addLayout(col, esticar);
        return w;
    };
    const auto edit = [&](const char* campo) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), quadro);
        // The object name is "DBE" plus the field, such as "DBEValor", and `Controle` can find the
        // box by it. The reconciliation and audit boxes are renamed after creation.
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        return e;
    };
    linha = new QHBoxLayout;
    ui::DBEdit* data = edit("Data");
    ui::DBEdit* competencia = edit("Competencia");
    ui::DBEdit* documento = edit("Documento");
    ui::DBEdit* historico = edit("Historico");
    ui::DBEdit* valor = edit("Valor");
    ui::DBEdit* operacao = edit("Operacao");
    ui::DBEdit* descricaoOperacao = edit("DescricaoOperacao");
    rotulado(QStringLiteral("Data"), data, 0, 90);
    rotulado(QStringLiteral("Competência"), competencia, 0, 90);
    rotulado(QStringLiteral("Documento"), documento, 0, 150);
    rotulado(QStringLiteral("Histórico"), historico, 3);
    rotulado(QStringLiteral("Valor"), valor, 0, 110);
    rotulado(QStringLiteral("Cód."), operacao, 0, 40);
    rotulado(QStringLiteral("Operação financeira"), descricaoOperacao, 1);
    auto* er = new ui::DBCheckBox(fonte, QStringLiteral("ER"), QStringLiteral("ER"), quadro);
    er->setObjectName(QStringLiteral("DBCBER"));
    rotulado(QString(), er);
    painel->addLayout(linha);
    for (ui::DBEdit* e : {data, competencia}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // A date left empty while typing a row is today.
            db::Field* f = e->Campo();
            // Acts only while a row is being edited, so passing through an empty date on a row
            // that is merely being viewed changes nothing.
            if (f && m_dsCaixa->Editando() && f->IsNull()) {
                f->SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
                m_dsCaixa->Atualizar();
            }
        });
    }
    valor->setAlignment(Qt::AlignRight);

    linha = new QHBoxLayout;
    ui::DBEdit* ccorrente = edit("CCorrente");
    ui::DBEdit* nomeCCorrente = edit("DesCCorrente");
    ui::DBEdit* despesa = edit("Despesa");
    ui::DBEdit* descricaoDespesa = edit("DesDespesa");
    auto* grupo = new ui::DBLookupComboBox(fonte, QStringLiteral("Grupo"), &TGruposDespesas, QStringLiteral("Grupo"),
                                           QStringLiteral("Descricao"), quadro);
    grupo->setObjectName(QStringLiteral("DBLCBGrupo"));
    // The list shows the `Debito` column of `TiposCaixa`, but what goes into the row is the
    // matching `Tipo`.
    auto* cd = new ui::DBLookupComboBox(fonte, QStringLiteral("Debito"), &TTiposCaixa, QStringLiteral("Tipo"),
                                        QStringLiteral("Debito"), quadro);
    cd->setObjectName(QStringLiteral("DBLCBCD"));
    rotulado(QStringLiteral("Conta corrente"), ccorrente, 0, 60);
    rotulado(QString(), nomeCCorrente, 2);
    rotulado(QStringLiteral("Código"), despesa, 0, 110);
    rotulado(QStringLiteral("Plano de contas"), descricaoDespesa, 2);
    rotulado(QStringLiteral("Centro de custo"), grupo, 2);
    rotulado(QStringLiteral("C / D"), cd, 0, 100);
    ui::DBEdit* conciliado = edit("Conciliacao");
    conciliado->setObjectName(QStringLiteral("DBEdit4"));
    ui::DBEdit* responsavel = edit("Auditoria");
    responsavel->setObjectName(QStringLiteral("DBEdit1"));
    rotulado(QStringLiteral("Conciliação"), conciliado, 0, 90);
    rotulado(QStringLiteral("Responsável"), responsavel, 1);
    // Who wrote the row: a login name, or the bank return's "Cobrança
    // automática", shown whole and from its start.
    responsavel->setMinimumWidth(responsavel->fontMetrics().horizontalAdvance(QStringLiteral("Cobrança automática")) + 16);
    // Setting a text leaves the cursor at its end, which would scroll a long name; moving it back
    // after each update keeps the beginning visible.
    connect(m_dsCaixa.get(), &ui::FonteDados::atualizado, responsavel, [responsavel] { responsavel->setCursorPosition(0); });
    painel->addLayout(linha);
    // Lookup results and stamps are for reading only, and without focus they are also skipped by
    // Tab.
    for (ui::DBEdit* e : {descricaoOperacao, nomeCCorrente, descricaoDespesa, conciliado, responsavel}) {
        e->SomenteLeitura = true;
        e->setFocusPolicy(Qt::NoFocus);
        e->Ler();
    }
    // A name follows its code as the code is typed (the account brings its
    // cost centre too), so the clerk sees what the code names before saving.
    const auto nomeSegue = [this](ui::DBEdit* codigo, const QList<ui::ControleDados*>& nomes) {
        // `textEdited` fires only for the user's own typing, not when the program sets the text,
        // so moving between rows does not trigger these reads.
        connect(codigo, &QLineEdit::textEdited, this, [nomes] {
            for (ui::ControleDados* n : nomes) n->Ler();
        });
    };
    nomeSegue(operacao, {descricaoOperacao});
    nomeSegue(ccorrente, {nomeCCorrente});
    // The cost centre is read again as well, because the account's change handler in
    // `regrasCampos` may have filled it.
    nomeSegue(despesa, {descricaoDespesa, grupo});
    geral->addWidget(quadro);

    // Besides being the Tab and Enter order, the positions have meaning: `habilitarCampos` locks
    // 0, 2 and 4 (date, document and amount), and the first box takes the focus on a new row.
    m_entrada = {data, competencia, documento, historico, valor, operacao, er, ccorrente, despesa, grupo, cd};
    for (QWidget* w : m_entrada) w->installEventFilter(this);
    for (int i = 0; i + 1 < m_entrada.size(); ++i) setTabOrder(m_entrada[i], m_entrada[i + 1]);

    // Pop-up menu of the grid.
    PopupMenu1 = new QMenu(this);
    QAction* erAcao = PopupMenu1->addAction(QStringLiteral("Ativar / desativar ER"));
    erAcao->setObjectName(QStringLiteral("ER1"));
    erAcao->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* contra = PopupMenu1->addAction(QStringLiteral("Contra partida"));
    contra->setObjectName(QStringLiteral("Lanarcontrapartida1"));
    contra->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction* a : {erAcao, contra}) {
        // The actions are added to the window as well as the menu, so their shortcuts work without
        // the menu being open, as long as the focus is somewhere inside this window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(erAcao, &QAction::triggered, this, [this] { acao([this] { ER1Click(); }); });
    connect(contra, &QAction::triggered, this, [this] { acao([this] { Lanarcontrapartida1Click(); }); });
    connect(DBGCaixa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGCaixa->viewport()->mapToGlobal(p)); });

    // Handlers.
    connect(cancelar, &QToolButton::clicked, this, [this] { acao([this] { SpeedButton5Click(); }); });
    connect(recibo, &QToolButton::clicked, this, [this] { acao([this] { SpeedButton1Click(); }); });
    connect(retirar, &QToolButton::clicked, this, [this] { acao([this] { SpeedButton2Click(); }); });
    connect(cheque, &QToolButton::clicked, this, [this] { acao([this] { SBChequeClick(); }); });
    connect(copia, &QToolButton::clicked, this, [this] { acao([this] { SBCopiaClick(); }); });
    const QStringList janelas{QStringLiteral("TFRel_CaixaNaoConciliado"), QStringLiteral("TFConciliacaoBancaria"),
                              QStringLiteral("TFPendeciasCaixa"), QStringLiteral("TFPar_ConciliacaoBancaria")};
    // Each connection captures its own copy of the window name; the list itself is gone once this
    // method returns.
    for (int i = 0; i < botoesConciliacao.size(); ++i)
        connect(botoesConciliacao[i], &QToolButton::clicked, this, [this, n = janelas[i]] { abrirPeloRegistro(n); });
    connect(SBFiltro, &QToolButton::clicked, this, [this] { acao([this] { SBFiltroClick(); }); });
    // `activated` comes only from a choice by the user, so filling the list in `FormCreate` does
    // not apply a filter.
    connect(CBOperacoes, &QComboBox::activated, this, [this] { acao([this] { SBFiltroClick(); }); });
    connect(SBFiltrar, &QToolButton::clicked, this, [this] { acao([this] { SBFiltrarClick(); }); });
    for (QDateEdit* d : {DTPInicio, DTPFinal})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // While the toggle is off, changing a date has no effect on the rows; the dates are
            // read when it is switched on.
            if (SBFiltrar->isChecked()) acao([this] { SBFiltrarClick(); });
        });
    connect(SBConciliacao, &QToolButton::clicked, this, [this] { acao([this] { SBConciliacaoClick(); }); });
    connect(SBConciliar, &QToolButton::clicked, this, [this] { acao([this] { SBConciliarClick(); }); });

    DBNavigator9->Acao = [this](ui::DBNavigator::Botao b) {
        acao([&] {
            switch (b) {
            case ui::DBNavigator::Incluir: TCaixa.Insert(); break;
            // There is no row to edit in an empty cash book, so the request is ignored.
            case ui::DBNavigator::Alterar: if (!TCaixa.IsEmpty()) TCaixa.Edit(); break;
            case ui::DBNavigator::Gravar: Gravar(); break;
            case ui::DBNavigator::Cancelar: TCaixa.Cancel(); break;
            default: break;
            }
        });
        m_dsCaixa->Atualizar();
        // Checks the state rather than the button alone, because the insertion may have failed
        // inside `acao`; the focus then stays where it was.
        if (b == ui::DBNavigator::Incluir && TCaixa.state() == db::State::Insert) m_entrada.first()->setFocus();
    };
    // Changing the search order would disturb the row being typed, so it is refused during an
    // edit.
    Localizar->PodeMudar = [this] { return !m_dsCaixa->Editando(); };
    Localizar->AoBuscar = [this](const ui::LocalizarPor::Ordem& ordem, const QString& texto) {
        if (texto.isEmpty()) return false;
        // An amount is compared as a number, not as text. What was typed is read by the field's
        // own rules, rounded to two places with ties to the even digit (10,125 becomes 10,12) and
        // looked up in its raw integer form; text that is not a number finds nothing.
        if (ordem.indice == u"Valor") {
            const formato::NumeroDigitado v = formato::LerNumeroDigitado(texto, TCaixa.FieldByName(QStringLiteral("Valor")).Dominio());
            return v.leitura == formato::NumeroDigitado::Leitura::Numero
                   && TCaixa.Locate(QStringLiteral("Valor"), QVariant(qlonglong(v.valor.toCurrency(2, Rounding::HalfEven).raw())));
        }
        // The other orders search by key for the typed text.
        return TCaixa.FindKey({texto});
    };
    Localizar->AoEnter = [this] { DBGCaixa->setFocus(); };
    connect(m_dsCaixa.get(), &ui::FonteDados::atualizado, this, [this] { habilitarCampos(); });
}

void TFLan_Caixa::regrasCampos()
{
    // "C / D" turns the amount to the side chosen.
    TCaixa.FieldByName(QStringLiteral("Debito")).OnChange = [this](db::Field& f) {
        db::Field& valor = TCaixa.FieldByName(QStringLiteral("Valor"));
        const Currency v = valor.AsCurrency();
        // Side "T" means negative and "F" positive: with 50,00 typed, choosing "T" gives -50,00,
        // and going back to "F" gives 50,00 again. Zero, or an amount already on the right side,
        // is left alone.
        if ((f.AsString() == u"T" && v > Currency()) || (f.AsString() == u"F" && v < Currency()))
            valor.SetAsCurrency(-v);
    };
    // An account with a cost centre brings it.
    TCaixa.FieldByName(QStringLiteral("Despesa")).OnChange = [this](db::Field& f) {
        const QString grupo = TDespesas.Lookup(QStringLiteral("Despesa"), f.AsString(), QStringLiteral("Grupo")).toString();
        // An account without a cost centre leaves the row's present one in place instead of
        // clearing it.
        if (!grupo.isEmpty()) TCaixa.FieldByName(QStringLiteral("Grupo")).SetAsString(grupo);
    };
}

void TFLan_Caixa::FormCreate()
{
    acao([this] {
        // The datasets behind the lookup fields are opened before the cash book, so its first rows
        // can already resolve their descriptions.
        TOperacoes.Open();
        TTiposCaixa.Open();
        TGruposDespesas.SetIndexFieldNames(QStringLiteral("Grupo"));
        TGruposDespesas.Open();
        TDespesas.SetIndexFieldNames(QStringLiteral("Descricao"));
        TDespesas.Open();
        TCCorrente.SetIndexFieldNames(QStringLiteral("Nome"));
        TCCorrente.Open();
        QStringList itens;
        // The items read "code - description". Sorting them therefore orders by code, and
        // `aplicarFiltros` takes the code back from the first two characters.
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes"));
        while (q->next()) itens << q->value(0).toString() + QStringLiteral(" - ") + q->value(1).toString();
        itens.sort();
        CBOperacoes->clear();
        CBOperacoes->addItems(itens);
        // The same order as the first entry of `Localizar`; the key breaks ties between rows of
        // one day.
        TCaixa.SetIndexFieldNames(QStringLiteral("Data;Chave"));
        TCaixa.Open();
        regrasCampos();
    });
    m_dsCaixa->Atualizar();
}

bool TFLan_Caixa::acao(const std::function<void()>& f)
{
    // Another workstation's change (db::Stale): the message, then the rows
    // read again.
    try {
        // The second function reads the rows again, but not during an edit, since that would lose
        // what the user has typed.
        if (ui::ExecutarAcao(f, [this] {
                if (TCaixa.Active() && !m_dsCaixa->Editando()) TCaixa.Refresh();
            }))
            return true;
    } catch (const db::Abort&) {
    }
    // Reached after a failure or a silent abort, such as the one raised by `BeforeDelete`: the
    // controls are updated because the dataset may have changed part of the way.
    m_dsCaixa->Atualizar();
    return false;
}

bool TFLan_Caixa::Gravar()
{
    // Stays false when `Post` throws, because `acao` swallows the exception and the assignment
    // never takes place.
    bool gravou = false;
    acao([&] { gravou = TCaixa.Post(); });
    m_dsCaixa->Atualizar();
    // True only if the row was posted and the edit has really ended; callers use it to decide
    // whether they may go on.
    return gravou && !m_dsCaixa->Editando();
}

void TFLan_Caixa::habilitarCampos()
{
    // Once posted, a row's date, document and amount are not typed again.
    const bool travar = TCaixa.state() == db::State::Edit && !TCaixa.AlteracaoInterna;
    // Positions in `m_entrada`: date, document and amount. The check runs at each update of the
    // source, so the boxes open again as soon as the row is no longer in edit, and a new row has
    // them all free.
    for (int i : {0, 2, 4}) m_entrada[i]->setEnabled(!travar);
}

void TFLan_Caixa::aplicarFiltros()
{
    finance::FiltrosCaixa f;
    // The toggle alone is not enough: with no operations listed there is nothing to filter by.
    f.porOperacao = SBFiltro->isChecked() && CBOperacoes->count() > 0;
    // The item starts with the code, so "01 - Banco" gives "01"; this relies on codes of two
    // characters.
    f.operacao = CBOperacoes->currentText().left(2);
    f.porPeriodo = SBFiltrar->isChecked();
    f.inicio = DTPInicio->date();
    f.fim = DTPFinal->date();
    f.naoConciliados = SBConciliacao->isChecked();
    // A row being typed is posted first, because a new filter changes the set of rows under it.
    if (m_dsCaixa->Editando() && !Gravar()) {
        // The row being typed was refused: the toggles show the filters still in force.
        SBFiltro->setChecked(m_filtros.porOperacao);
        SBFiltrar->setChecked(m_filtros.porPeriodo);
        SBConciliacao->setChecked(m_filtros.naoConciliados);
        return;
    }
    TCaixa.SetFilter(finance::CondicoesFiltro(f));
    // Remembered only once the filter has been applied. If `SetFilter` throws, `m_filtros` still
    // describes the rows on screen, which the restoring branch above depends on.
    m_filtros = f;
    m_dsCaixa->Atualizar();
}

// Each toggle rebuilds the complete filter from all the controls, so the three conditions combine
// whatever the order of the clicks.
void TFLan_Caixa::SBFiltroClick() { aplicarFiltros(); }
void TFLan_Caixa::SBFiltrarClick() { aplicarFiltros(); }
void TFLan_Caixa::SBConciliacaoClick() { aplicarFiltros(); }

QList<qint64> TFLan_Caixa::Selecionados() const
{
    QList<qint64> chaves;
    // Column 10 is the hidden key. `selectedRows` reports only rows selected across their whole
    // width.
    for (const QModelIndex& i : DBGCaixa->selectionModel()->selectedRows(10)) chaves << i.data().toLongLong();
    // Sorted so that the result does not depend on the order in which the rows were clicked.
    std::sort(chaves.begin(), chaves.end());
    return chaves;
}

void TFLan_Caixa::SBConciliarClick()
{
    if (!TCaixa.Active() || TCaixa.IsEmpty() || m_dsCaixa->Editando()) return;
    const QDate movimento = DTPMovimento->date();
    // An entry cannot be reconciled on a day before its own date. This check looks at the current
    // row: an entry of the 10th is refused with a movement date of the 9th and accepted with the
    // 10th itself.
    if (movimento < TCaixa.FieldByName(QStringLiteral("Data")).AsDate()) {
        ui::MessageDlg(finance::MensagemConciliarAnterior, ui::TipoMensagem::Informacao, {ui::Botao::OK},
                       finance::TituloConciliarAnterior);
        return;
    }
    const qint64 chave = TCaixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    // The current row decides for the whole selection: if it has no reconciliation date, all
    // selected rows are marked; otherwise all are cleared, after a confirmation.
    const bool conciliado = !TCaixa.FieldByName(QStringLiteral("Conciliacao")).IsNull();
    // What decided between marking and clearing, as the window shows it.
    const finance::ConciliacaoMostrada mostrada{chave, TCaixa.FieldByName(QStringLiteral("Conciliacao")).Value()};
    const QList<qint64> selecionados = Selecionados();
    // With one row selected, or none, the action applies to the current row instead of the
    // selection.
    if (selecionados.size() > 1) {
        if (!conciliado) finance::ConciliarLancamentos(TCaixa, selecionados, movimento, mostrada);
        else if (ui::Confirmar(finance::PerguntaDesfazerVarios))
            finance::ConciliarLancamentos(TCaixa, selecionados, std::nullopt, mostrada);
    } else if (!conciliado) {
        // Passing a date marks the entries, while `std::nullopt` in the branch above clears them.
        finance::ConciliarLancamentos(TCaixa, {chave}, movimento, mostrada);
    } else if (ui::Confirmar(finance::PerguntaDesfazerUm)) {
        // This works on the database directly and not through `TCaixa`, so the rows are read again
        // afterwards and the cursor is put back on the same key.
        finance::DesfazerConciliacao(m_banco, chave, mostrada.conciliacao);
        TCaixa.Refresh();
        TCaixa.Locate(QStringLiteral("Chave"), chave);
    }
    m_dsCaixa->Atualizar();
}

void TFLan_Caixa::SpeedButton5Click()
{
    // A row still being typed must be posted or cancelled first; the click is ignored until then.
    if (!TCaixa.Active() || m_dsCaixa->Editando()) return;
    finance::CancelarLancamento(TCaixa);
    m_dsCaixa->Atualizar();
}

void TFLan_Caixa::SpeedButton2Click()
{
    // Needs a finished row, as cancelling does, because the entry is changed through the same
    // dataset.
    if (!TCaixa.Active() || m_dsCaixa->Editando()) return;
    finance::RetirarDespesa(TCaixa);
    m_dsCaixa->Atualizar();
}

void TFLan_Caixa::ER1Click()
{
    // The opposite of the other row actions: the mark is a field of the row being typed, so it can
    // be changed only during an edit and is saved with the row.
    if (!m_dsCaixa->Editando()) return;
    db::Field& er = TCaixa.FieldByName(QStringLiteral("ER"));
    // Anything other than "F" becomes "F", an empty value included, and only "F" becomes "T".
    er.SetAsString(er.AsString() != u"F" ? QStringLiteral("F") : QStringLiteral("T"));
    m_dsCaixa->Atualizar();
}

void TFLan_Caixa::Lanarcontrapartida1Click()
{
    if (!TCaixa.Active() || TCaixa.IsEmpty()) return;
    const QString dialogo = QStringLiteral("TFConfOperacao2");
    if (!comandos::Registrado(dialogo)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    // The operation dialog registered under that name answers with its pick.
    std::optional<TFConfOperacao2::Resposta> escolha;
    {
        // The pointer owns the dialog and destroys it at the end of the block, so the answer is
        // copied out first. If the registered window is of another type, the cast gives null and
        // no choice is made.
        std::unique_ptr<QWidget> janela(comandos::CriarJanela(dialogo));
        auto* d = qobject_cast<TFConfOperacao2*>(janela.get());
        if (d && d->exec() == QDialog::Accepted) escolha = d->Resultado();
    }
    if (!escolha) return;
    // The counter-entry is built from the current row, so a pending edit has to be posted first;
    // if that is refused, nothing is inserted.
    if (m_dsCaixa->Editando() && !Gravar()) return;
    finance::InserirContraPartida(TCaixa, escolha->operacao, escolha->planoContas);
    m_dsCaixa->Atualizar();
    m_entrada.first()->setFocus();
}

void TFLan_Caixa::SpeedButton1Click()
{
    if (!TCaixa.Active() || TCaixa.IsEmpty()) return;
    const QString ccorrente = TCaixa.FieldByName(QStringLiteral("CCorrente")).AsString();
    QString nome;
    // The automatic account is not a client to look up, so the receipt is built with an empty
    // name, as for a row without an account.
    if (!ccorrente.isEmpty() && ccorrente != core::CCorrenteAutomatica) {
        // Asks the table itself, because `TCCorrente` is filtered and would not find a client who
        // has since been blocked.
        db::sql::Statement q =
            db::sql::exec(m_banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {ccorrente});
        if (q->next()) nome = q->value(0).toString();
    }
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    const finance::TextoRecibo texto =
        finance::MontarRecibo(TCaixa.FieldByName(QStringLiteral("Valor")).AsCurrency(), nome,
                              TCaixa.FieldByName(QStringLiteral("Historico")).AsString(),
                              TCaixa.FieldByName(QStringLiteral("Data")).AsDate(), empresa.RazaoSocial);
    TFReciboCaixa recibo(empresa, texto);
    // The receipt is a local object, so the function called here must be done with it before
    // returning.
    MostrarRelatorio(recibo);
}

void TFLan_Caixa::SBChequeClick()
{
    if (!TCaixa.Active() || TCaixa.IsEmpty() || m_dsCaixa->Editando()) return;
    const config::AjustesInstalacao& ajustes = config::Instalacao();
    const QString impressora = ajustes.ImpressoraDeCheques();
    const QString portaCOM = ajustes.COMImpressoraCheque;
    const std::optional<QString> resposta = ui::InputBox(QString(), QStringLiteral("Cheque nominal à:"));
    // No value means the question was dismissed and nothing is printed; an empty answer is
    // different and goes on as a single blank.
    if (!resposta) return;
    const QString nominal = resposta->isEmpty() ? QStringLiteral(" ") : *resposta;
    QList<qint64> chaves = Selecionados();
    const qint64 atual = TCaixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    // Without a selection the cheque covers the current row. With several rows the amount comes
    // from all of them, but the date and the operation are still those of the current row.
    if (chaves.isEmpty()) chaves << atual;
    const Currency valor = finance::ValorChequeCaixa(m_banco, chaves);
    const QDate data = TCaixa.FieldByName(QStringLiteral("Data")).AsDate();
    const QString cidade = finance::CidadeEmpresa(m_banco);
    // A dedicated cheque printer is driven through its own device class and port and ends the
    // method here. Other printers get the cheque as text, laid out according to the configured
    // form.
    if (impressora == cheque::NomeImpressoraCheque) {
        std::unique_ptr<cheque::ImpressoraCheque> dispositivo = cheque::Criar(&ajustes.PortasImpressora);
        finance::ImprimirNaImpressoraCheque(
            *dispositivo, portaCOM,
            finance::BancoChequeDaConta(m_banco, TCaixa.FieldByName(QStringLiteral("Operacao")).AsString()), valor,
            nominal, cidade, data);
        return;
    }
    // The form depends on the installation's cheque type and on a profile switch; when the two
    // give no form, the user is told and nothing is sent.
    const std::optional<finance::FormaCheque> forma = finance::FormaChequeCaixa(config::Instalacao().TipoCheque, perfil::Ativo(67));
    if (!forma) {
        ui::ShowMessage(finance::ChequePaginaSoPrevisoes);
        return;
    }
    finance::DadosCheque d;
    d.forma = *forma;
    d.valor = valor;
    d.nominal = nominal;
    d.cidade = cidade;
    d.data = data;
    d.ajusteFino = perfil::Ativo(50);
    d.avancoInicial = perfil::Ativo(75);
    // The cheque draws on the account of the cash row it pays.
    d.descricaoOperacao = finance::DescricaoOperacao(m_banco, TCaixa.FieldByName(QStringLiteral("Operacao")).AsString());
    finance::EnviarChequeTexto(impressora, &ajustes.PortasImpressora, d);
}

void TFLan_Caixa::SBCopiaClick()
{
    if (!TCaixa.Active() || TCaixa.IsEmpty() || m_dsCaixa->Editando()) return;
    const std::optional<QString> nominal = ui::InputBox(QStringLiteral("Cópia de cheque"), QStringLiteral("Nominal à:"), m_ultimoNominal);
    if (!nominal) return;
    // Kept only when the question was answered, and offered as the default for the next copy.
    m_ultimoNominal = *nominal;
    const QList<qint64> selecionados = Selecionados();
    const qint64 atual = TCaixa.FieldByName(QStringLiteral("Chave")).AsInteger();
    finance::DadosCopiaCheque c;
    c.nominal = *nominal;
    c.data = formato::FormatDateTime(QStringLiteral("dddddd"), TCaixa.FieldByName(QStringLiteral("Data")).AsDate());
    c.documento = TCaixa.FieldByName(QStringLiteral("Documento")).AsString();
    c.operacao = finance::DescricaoOperacao(m_banco, TCaixa.FieldByName(QStringLiteral("Operacao")).AsString());
    c.valor = finance::ValorChequeCaixa(m_banco, selecionados.isEmpty() ? QList<qint64>{atual} : selecionados);
    // A single row and a selection are listed in different ways: the current row goes with `true`
    // and 20, several selected rows with `false` and 30. The amount above uses the same choice of
    // keys, so lines and total refer to the same rows.
    c.linhas = selecionados.isEmpty() ? finance::LinhasCopiaCaixa(m_banco, {atual}, true, 20)
                                      : finance::LinhasCopiaCaixa(m_banco, selecionados, false, 30);
    TFRel_CopiaCheque r(c);
    ImprimirSemPrevia(r, QString(), config::Instalacao().CopiasCheque);
}

void TFLan_Caixa::abrirPeloRegistro(const QString& nome)
{
    if (!comandos::Registrado(nome)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    acao([&] {
        std::unique_ptr<QWidget> janela(comandos::CriarJanela(nome));
        // A dialog runs to its end and is then destroyed by the pointer. Any other window must
        // outlive this call, so ownership is released before it is shown.
        if (auto* d = qobject_cast<QDialog*>(janela.get())) d->exec();
        else if (janela) janela.release()->show();
        // Those windows post into the cash book.
        if (TCaixa.Active() && !m_dsCaixa->Editando()) TCaixa.Refresh();
    });
    m_dsCaixa->Atualizar();
}

QWidget* TFLan_Caixa::Controle(const QString& nome) const { return findChild<QWidget*>(nome); }

bool TFLan_Caixa::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // An object outside the entry boxes, or one that is not a widget, gives -1 and keeps its
        // normal handling of the key.
        const int i = m_entrada.indexOf(qobject_cast<QWidget*>(o));
        if (i >= 0 && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            // Enter moves to the next box that takes input, as Tab does.
            for (int k = 1; k <= m_entrada.size(); ++k) {
                // The remainder wraps the search round: from the last of the 11 boxes, index 10,
                // the next one is index 0. While a posted row is edited, index 1 goes straight to
                // 3, since 2 is disabled.
                QWidget* w = m_entrada[(i + k) % m_entrada.size()];
                if (w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            // The key is consumed even when no other box is enabled, so Enter never reaches the
            // control itself.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFLan_Caixa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placed only at the first showing; later ones, such as after being hidden, keep the position
    // the user gave the window.
    if (m_posicionada) return;
    m_posicionada = true;
    // As high as the client area allows.
    ui::PosicionarNaAreaMDI(this, 1269, 8, 480);
}

void TFLan_Caixa::closeEvent(QCloseEvent* e)
{
    if (m_dsCaixa->Editando()) {
        // Operation and side are the least a row needs to be worth saving. As a new row starts
        // with its side filled in, it is usually the operation that decides.
        const bool completo = !TCaixa.FieldByName(QStringLiteral("Operacao")).AsString().isEmpty()
                              && !TCaixa.FieldByName(QStringLiteral("Debito")).AsString().isEmpty();
        if (completo) {
            // A row with its operation and side is posted; refused, the window stays on it.
            if (!Gravar()) {
                // Ignoring the event keeps the window open with the refused row still in edit, so
                // what was typed is not lost.
                e->ignore();
                return;
            }
        } else {
            // An incomplete row is dropped without a question, and the window closes.
            TCaixa.Cancel();
        }
    }
    e->accept();
}

namespace finance {

void RegistrarJanelas()
{
    // The function runs when the window is requested, not at registration, so the database object
    // is looked up only at that moment.
    comandos::RegistrarJanelaUnica(QStringLiteral("TFLan_Caixa"), []() -> QWidget* {
        DeclararTabelas();
        return new TFLan_Caixa(bd::Bancos().Database1);
    });
}

}
