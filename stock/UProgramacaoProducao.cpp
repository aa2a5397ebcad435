/*
 * Plans production in two windows, both working on rows marked with an Execucao value. The
 * requirement dialog lets the user type products and quantities, has them exploded in the
 * database, and prints the result. The scheduling window runs a calculation for a period and
 * supergroup, reads the result into Linhas and copies it as formatted text into the table behind
 * the grid. Linhas stays the source for changing a quantity, printing and creating production
 * orders, so its order has to match the grid rows. The last function registers both windows as
 * commands.
 */
#include "stock/UProgramacaoProducao.h"
#include "core/RelatorioParametros.h"
#include "stock/ImpressosProducao.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/JanelaPrincipal.h"
#include "core/JanelasAbertas.h"
#include "core/UDataModule1.h"
#include "core/BancoDados.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "stock/UTransformacao.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows up to three decimals and drops the zeros at the end, so a quantity of 3.000 appears as 3.
QString numeroProgramacao(double v) { return formato::FormatFloat(QStringLiteral("#,##0.###"), v); }

}

// ------------------------------------------------------------ requirement

TFNecessidadeProducao::TFNecessidadeProducao(db::Database& banco, db::Database& cadastros, QWidget* pai)
    : QDialog(pai), TNecessidade(banco, QStringLiteral("NecessidadeProducao")),
      TProdutos(cadastros, QStringLiteral("Cad_Produtos")), Execucao(producao::ExecucaoAtual(producao::JanelaNecessidade)),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FNecessidadeProducao"));
    setWindowTitle(QStringLiteral("Necessidade de producao"));
    setGeometry(4, 4, 537, 375);
    TNecessidade.SetIndexFieldNames(QStringLiteral("Chave;Produto"));
    // The table is shared by runs, so the filter limits the grid to rows of this Execucao. Rows
    // with PAcabado other than "T" stay hidden as well.
    TNecessidade.SetFilter({{QStringLiteral("Execucao"), db::Op::Eq, Execucao},
                            {QStringLiteral("PAcabado"), db::Op::Eq, QStringLiteral("T")}});
    // A new row gets the very values the filter asks for; without them it would drop out of the
    // grid once saved.
    TNecessidade.OnNewRecord = [this](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Execucao")).SetAsString(Execucao);
        d.FieldByName(QStringLiteral("PAcabado")).SetAsString(QStringLiteral("T"));
    };
    // Set again at each save, so edited rows also keep matching the filter.
    TNecessidade.BeforePost = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("PAcabado")).SetAsString(QStringLiteral("T"));
    };
    // Description and unit are not stored with the requirement. They are looked up by product code
    // in Cad_Produtos, which may be in another database, and that is why a lookup is used and not
    // a join.
    TNecessidade.AddLookupField(QStringLiteral("Descricao"), db::FieldType::Text, QStringLiteral("Produto"), TProdutos,
                                QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TNecessidade.AddLookupField(QStringLiteral("Unidade"), db::FieldType::Text, QStringLiteral("Produto"), TProdutos,
                                QStringLiteral("Produto"), QStringLiteral("Unidade"));
    // The product table is opened first because the lookup fields of the requirement rows read
    // from it.
    TProdutos.Open();
    TNecessidade.Open();

    auto* raiz = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout;
    BLimpar = new QPushButton(QStringLiteral("Limpar dados"), this);
    BLimpar->setObjectName(QStringLiteral("BLimpar"));
    BImprimir = new QPushButton(QStringLiteral("Imprimir relatório"), this);
    BImprimir->setObjectName(QStringLiteral("BImprimir"));
    for (QPushButton* b : {BLimpar, BImprimir}) {
        // In a QDialog, Enter would otherwise press one of these buttons while the user is typing
        // in the grid.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    raiz->addLayout(botoes);
    DBGrid1 = new ui::GradeEdicao(TNecessidade,
                                  {{QStringLiteral("Produto"), QStringLiteral("Produto"), 100},
                                   {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 250, true},
                                   {QStringLiteral("Unidade"), QStringLiteral("Unidade"), 60, true},
                                   {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 80}},
                                  this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Only the product code is turned to capitals as it is typed; other columns keep the text as
    // entered.
    DBGrid1->Modelo()->AoDigitar = [](const QString& campo, const QString& texto) {
        return campo == u"Produto" ? texto.toUpper() : texto;
    };
    raiz->addWidget(DBGrid1);
    connect(BLimpar, &QPushButton::clicked, this, [this] { LimparClick(); });
    connect(BImprimir, &QPushButton::clicked, this, [this] { ImprimirClick(); });
}

TFNecessidadeProducao::~TFNecessidadeProducao()
{
    // The grid is a child widget, and Qt destroys children after this class's members, so its
    // model would outlive TNecessidade, the table it works on. The model is therefore detached
    // from the view and deleted here, while the table still exists.
    if (DBGrid1) {
        ui::ModeloEdicao* m = DBGrid1->Modelo();
        DBGrid1->setModel(nullptr);
        delete m;
    }
}

void TFNecessidadeProducao::LimparClick()
{
    // A cell still being typed is closed first, so that no pending edit is left over the rows
    // about to be removed.
    DBGrid1->ConfirmarEdicao();
    ui::ExecutarAcao([&] {
        producao::LimparNecessidade(m_banco, Execucao);
        TNecessidade.Refresh();
    });
    // Outside the guarded action, so the grid is read again even when the clearing failed and
    // shows what is really stored.
    DBGrid1->Modelo()->recarregar();
}

void TFNecessidadeProducao::ImprimirClick()
{
    // Commits the cell being typed, so that its quantity takes part in the calculation.
    DBGrid1->ConfirmarEdicao();
    // The explosion has to finish before LerNecessidade reads its result. If it fails, nothing is
    // printed. The wait cursor lives inside this block and is gone before the preview opens.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        producao::ExplodirNecessidade(m_banco, Execucao);
    })) return;
    ui::ExecutarAcao([&] {
        const producao::ImpressaoNecessidade n = producao::LerNecessidade(m_banco, TProdutos.database(), Execucao);
        TFRel_NecessidadeProducao2 r(core::DadosEmpresaRelatorio(m_banco), n);
        // When a handler is set in mostrar it receives the report, and no preview is opened.
        if (mostrar) mostrar(r);
        else core::MostrarPrevia(r, this);
    });
}

// ------------------------------------------------------------ scheduling

TFProgramacaoProducao::TFProgramacaoProducao(db::Database& banco, db::Database& cadastros, QWidget* pai)
    : QWidget(pai), Execucao(producao::ExecucaoAtual(producao::JanelaProgramacao)), m_banco(banco), m_cadastros(cadastros)
{
    setObjectName(QStringLiteral("FProgramacaoProducao"));
    setWindowTitle(QStringLiteral("Programação de produção"));
    // Closing destroys the window, so no code may use its members after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // All columns are text because the grid receives numbers already formatted. Calculations use
    // the numeric values in Linhas, never these.
    for (const char* c : {"Produto", "Descricao", "Reservas", "Estoque", "EstoqueProducao", "Minimo", "Necessidade",
                          "Produzir"})
        TResultado.AddField(QString::fromLatin1(c), db::FieldType::Text, 60);
    TResultado.CreateDataSet();

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* topo = new QGridLayout;
    auto rotulo = [&](const QString& t, int col) { topo->addWidget(new QLabel(t, this), 0, col); };
    DTPInicial = new QDateEdit(QDate::currentDate(), this);
    DTPFinal = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* d : {DTPInicial, DTPFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    DTPInicial->setObjectName(QStringLiteral("DTPInicial"));
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    ESeguranca = new QLineEdit(this);
    ESeguranca->setObjectName(QStringLiteral("ESeguranca"));
    ESeguranca->setMaximumWidth(80);
    CBSuperGrupo = new QComboBox(this);
    CBSuperGrupo->setObjectName(QStringLiteral("CBSuperGrupo"));
    CBSuperGrupo->setMinimumWidth(220);
    rotulo(QStringLiteral("Data inicial"), 0);
    rotulo(QStringLiteral("Data final"), 1);
    rotulo(QStringLiteral("% segurança"), 2);
    rotulo(QStringLiteral("Supergrupo de produtos"), 3);
    topo->addWidget(DTPInicial, 1, 0);
    topo->addWidget(DTPFinal, 1, 1);
    topo->addWidget(ESeguranca, 1, 2);
    topo->addWidget(CBSuperGrupo, 1, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{DTPInicial, DTPFinal, ESeguranca, CBSuperGrupo})
        w->installEventFilter(this);
    auto botao = [&](const char* nome, const QString& texto, int col) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        topo->addWidget(b, 1, col);
        return b;
    };
    BExecutar = botao("BExecutar", QStringLiteral("Executar processo"), 4);
    BAlterarData = botao("BAlterarData", QStringLiteral("Alterar data de produzir"), 5);
    BProducao = botao("BProducao", QStringLiteral("Executar produção"), 6);
    BComprovante = botao("BComprovante", QStringLiteral("Imprimir comprovante"), 7);
    topo->setColumnStretch(8, 1);
    raiz->addLayout(topo);

    // The drop-down: "Todos" and the supergroups, sorted by description.
    QList<QPair<QString, QString>> grupos;
    ui::ExecutarAcao([&] {
        db::sql::Statement q =
            db::sql::exec(cadastros, QStringLiteral("SELECT Descricao, Grupo FROM Cad_SuperGruposProdutos"));
        while (q->next()) grupos.append({q->value(0).toString().trimmed(), q->value(1).toString().trimmed()});
        // The loop ends both at the last row and on a read error; this call tells the two apart.
        db::sql::checkFetch(*q);
    });
    // The comparison follows the user's locale, so accented names sort where a reader expects
    // them.
    std::sort(grupos.begin(), grupos.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    CBSuperGrupo->addItem(QStringLiteral("Todos"));
    for (const auto& [descricao, codigo] : grupos) {
        CBSuperGrupo->addItem(descricao);
        m_superGrupos << codigo;
    }

    m_fonte = std::make_unique<ui::FonteDados>(&TResultado, false);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Produto"), QStringLiteral("Produto"), 110},
                              {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 380},
                              {QStringLiteral("Reservas"), QStringLiteral("Reservas"), 100},
                              {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 100},
                              {QStringLiteral("EstoqueProducao"), QStringLiteral("Est. (produção)"), 110},
                              {QStringLiteral("Minimo"), QStringLiteral("Mínimo"), 100},
                              {QStringLiteral("Necessidade"), QStringLiteral("Necessidade"), 100},
                              {QStringLiteral("Produzir"), QStringLiteral("Produzir"), 100}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Cells cannot be edited in place; a quantity is changed through the action below, which
    // writes it to the database.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(DBGrid1, 1);

    auto* alterar = new QAction(QStringLiteral("Alterar quantidade a produzir"), DBGrid1);
    alterar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Ctrl+P works only while the grid or one of its children has the focus. The same action also
    // forms the grid's context menu.
    alterar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid1->addAction(alterar);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(alterar, &QAction::triggered, this, [this] { AlterarQuantidadeClick(); });
    connect(BExecutar, &QPushButton::clicked, this, [this] { ExecutarProcessoClick(); });
    // "Alterar data de produzir" has no action.
    connect(BProducao, &QPushButton::clicked, this, [this] { ExecutarProducaoClick(); });
    connect(BComprovante, &QPushButton::clicked, this, [this] { ComprovanteClick(); });
}

TFProgramacaoProducao::~TFProgramacaoProducao() = default;

void TFProgramacaoProducao::ComprovanteClick()
{
    ui::ExecutarAcao([&] {
        // Prints the lines held since the last Mostrar without running the schedule again. The
        // period is taken from the date boxes.
        TFRel_ProgramacaoProducao r(core::DadosEmpresaRelatorio(m_banco), DTPInicial->date(), DTPFinal->date(), Linhas);
        if (mostrar) mostrar(r);
        else core::MostrarPrevia(r, this);
    });
}

void TFProgramacaoProducao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Placement happens at the first show, when the parent is known. Later shows, such as after
    // minimizing, keep the size and position the user has chosen.
    if (m_posicionada) return;
    m_posicionada = true;
    // Inside the MDI area the frame is the parent, so it is given the title too. As a separate
    // window, only a size is needed.
    if (qobject_cast<QMdiSubWindow*>(parentWidget())) {
        ui::PosicionarNaAreaMDI(this, 1269, 75, 400);
        parentWidget()->setWindowTitle(windowTitle());
    } else {
        resize(1269, 640);
    }
}

bool TFProgramacaoProducao::eventFilter(QObject* o, QEvent* e)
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

void TFProgramacaoProducao::Mostrar(const QString& produto)
{
    // If the result cannot be read, Linhas is emptied, so the grid does not keep rows from an
    // earlier run that can no longer be vouched for.
    if (!ui::ExecutarAcao([&] {
        Linhas = producao::ResultadoProgramacao(m_banco, m_cadastros, Execucao);
    })) {
        Linhas.clear();
    }
    TResultado.EmptyDataSet();
    // Stays 0 when no product is given or the product is not in the result, which puts the cursor
    // on the first row. With rows A, B, C and produto "B", it becomes 1.
    int atual = 0;
    for (int i = 0; i < Linhas.size(); ++i) {
        const producao::LinhaProgramacao& l = Linhas[i];
        if (l.produto == produto) atual = i;
        // One row is added for each element of Linhas in the same order; AlterarQuantidadeClick
        // relies on this to go from a grid row to its line.
        TResultado.Append();
        auto p = [&](const char* c, const QString& v) { TResultado.FieldByName(QString::fromLatin1(c)).SetAsString(v); };
        p("Produto", l.produto);
        p("Descricao", l.descricao);
        p("Reservas", numeroProgramacao(l.reservas));
        p("Estoque", numeroProgramacao(l.estoque));
        p("EstoqueProducao", numeroProgramacao(l.estoqueProducao));
        p("Minimo", numeroProgramacao(l.minimo));
        p("Necessidade", numeroProgramacao(l.necessidade));
        p("Produzir", numeroProgramacao(l.produzir));
        TResultado.Post();
    }
    // Filling leaves the table on its last row, so it goes back to the first and the grid is
    // refreshed before the cursor is placed. An empty result has no row to go to.
    TResultado.First();
    m_fonte->Atualizar();
    if (!Linhas.isEmpty()) DBGrid1->IrPara(atual, 0);
}

void TFProgramacaoProducao::ExecutarProcessoClick()
{
    {
        // The inner block keeps the wait cursor on during both the calculation and the reading of
        // its result, and removes it before the focus moves.
        ui::CursorEspera espera;
        const int i = CBSuperGrupo->currentIndex();
        const QString superGrupo = i > 0 ? m_superGrupos.value(i - 1) : QString();
        ui::ExecutarAcao([&] {
            producao::ExecutarProgramacao(m_banco, m_cadastros, Execucao, DTPInicial->date(), DTPFinal->date(),
                                          superGrupo);
        });
        // Runs after a failure too, so the grid shows what is stored for this Execucao.
        Mostrar();
    }
    DBGrid1->setFocus();
}

void TFProgramacaoProducao::AlterarQuantidadeClick()
{
    const QModelIndex i = DBGrid1->currentIndex();
    // There is no current row in an empty grid, and a row beyond Linhas has no line to change.
    if (!i.isValid() || i.row() >= Linhas.size()) return;
    // A copy and not a reference, because Mostrar replaces Linhas at the end while the product
    // code is still needed.
    const producao::LinhaProgramacao linha = Linhas.at(i.row());
    const std::optional<QString> texto = ui::InputBox(QStringLiteral("Quantidade a produzir"), QStringLiteral("Quantidade"));
    if (!texto) return;
    // A quantity as typed; -1 or less leaves the row as it is.
    const formato::NumeroDigitado lido = formato::LerNumeroDigitado(*texto, formato::Real(-1, formato::Sinal::Com));
    if (lido.leitura != formato::NumeroDigitado::Leitura::Numero) {
        ui::ShowMessage(formato::MensagemValorInvalido(*texto, QStringLiteral("Quantidade")));
        return;
    }
    const double valor = lido.valor.toDouble();
    // The limit includes -1 itself: -1 and -5 stop here, while 0 goes on and is stored as the
    // quantity.
    if (valor <= -1) return;
    ui::ExecutarAcao([&] {
        producao::AlterarQuantidadeProduzir(m_banco, Execucao, linha, valor);
    });
    // Reads the whole result again and returns the cursor to the same product.
    Mostrar(linha.produto);
}

void TFProgramacaoProducao::ExecutarProducaoClick()
{
    // The orders are what the production window creates: its right, and
    // never under an order being typed there.
    if (!acoes::Verificar(AcaoGuardada::ExecutarProducao)) return;
    // Looks the window up at each call and does not keep a pointer, since it may be closed now and
    // opened further down.
    const auto producao = [] { return janelas::Aberta<TFTransformacao>(QStringLiteral("TFTransformacao")); };
    // Refresh and Last below would move away from an order being typed, so this is tested before
    // the confirmation and before any order is created.
    if (producao() && (producao()->TProducao.state() == db::State::Insert
                       || producao()->TProducao.state() == db::State::Edit)) {
        ui::ShowMessage(QStringLiteral("Grave ou cancele a produção em digitação antes de executar a produção."));
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Executar processo ?"))) return;
    // When creating the orders fails, the method ends here: no success message appears and the
    // window stays open for another try.
    if (!ui::ExecutarAcao([&] {
        producao::CriarOrdensProgramadas(m_banco, m_cadastros, Linhas);
    })) return;
    // The orders are shown in "Produção", opened when it is not.
    if (!producao())
        if (principal::JanelaPrincipal* p = principal::Atual()) p->ExecutarComando(QStringLiteral("TMIProducao"));
    // Tested again because the command may not have opened the window. The orders exist by then,
    // so the success message below does not depend on it.
    if (TFTransformacao* aberta = producao()) {
        ui::ExecutarAcao([&] {
            aberta->TProducao.Refresh();
            aberta->TProducao.Last();
        });
        // Called after the table has moved to its last order, since the window has to show the
        // order that is now current.
        aberta->MostrarOrdem();
    }
    ui::ShowMessage(producao::MensagemProcessoRealizado);
    // In the MDI area the frame is closed, otherwise the widget itself. This comes last because
    // closing destroys the window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

namespace producao {

void RegistrarPlanejamento()
{
    // Picks the databases when a window is created, not at registration, so DataModule1 may still
    // be null when the commands are registered. The first of the pair holds the production data,
    // the second the product registers.
    auto bancos = []() -> std::pair<db::Database*, db::Database*> {
        if (DataModule1) return {&DataModule1->Ravavozov, &DataModule1->DBCadastros};
        return {&bd::Bancos().Database1, &bd::Bancos().Database4};
    };
    // The lookup is captured by value because the registered function is called long after this
    // one has returned.
    comandos::RegistrarJanela(JanelaNecessidade, [bancos]() -> QWidget* {
        // An error while building the window is handled here, and the caller receives a null
        // pointer in place of a window.
        return ui::ExecutarAcao([&] {
            auto [b, c] = bancos();
            return new TFNecessidadeProducao(*b, *c);
        }, nullptr);
    });
    comandos::RegistrarJanela(JanelaProgramacao, [bancos]() -> QWidget* {
        return ui::ExecutarAcao([&] {
            auto [b, c] = bancos();
            return new TFProgramacaoProducao(*b, *c);
        }, nullptr);
    });
}

}
