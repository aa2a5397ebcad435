/*
 * Edits a production formula in a modal dialog, with a small register of processes beside it. The
 * head is one Transformacao row; raw materials and products are both lines of FormulacaoConfig,
 * told apart by ENSA, while employees and machines have their own tables. The constructor filters
 * and opens the tables before montar builds the grids on them, and table events keep signs, keys
 * and the total right. Closing goes through done, which stores what is pending before the tables
 * close. The registered opener checks the user's rights, finds or creates the formula's key and
 * only then creates the dialog.
 */
#include "stock/UFormula01.h"
#include "core/RelatorioParametros.h"
#include "stock/ImpressosProducao.h"

#include "core/ChaveFormula.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "registrations/ConsultaProdutos.h"
#include "stock/RegrasProducao.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Opens a product-like lookup by its registry name and gives the code chosen.
QString escolherCodigoFormula(const QString& consulta)
{
    // A lookup left without a choice gives an empty string, which ProdutosClick takes as "change
    // nothing".
    const std::optional<ui::Escolha> e = comandos::Consultar(consulta);
    return e ? produtos::TextoEscolhido(*e).trimmed() : QString();
}

QString textoCampoFormula(db::Dataset& ds, const char* campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

}

// ------------------------------------------------------------ machines

TFCadastroMaquinas::TFCadastroMaquinas(db::Database& banco, QWidget* pai)
    : JanelaCadastroPequeno(
          std::make_unique<db::Table>(banco, QStringLiteral("Maquinas")),
          [] {
              // The base class needs its configuration before this constructor's body runs, so a
              // lambda called on the spot builds it.
              ConfiguracaoCadastroPequeno c;
              c.objeto = QStringLiteral("FCadastroMaquinas");
              c.titulo = QStringLiteral("Cadastro de processos");
              c.colunas = {{QStringLiteral("Maquina"), QStringLiteral("Código"), 60, true},
                           {QStringLiteral("Descricao"), QStringLiteral("Descrição do processo"), 300},
                           {QStringLiteral("Setor"), QStringLiteral("Máquina"), 160}};
              c.campoCodigo = QStringLiteral("Maquina");
              c.localizar = true;
              c.colunaFoco = QStringLiteral("Descricao");
              c.fim = ConfiguracaoCadastroPequeno::Fica;
              c.abreFecha = true;
              c.largura = 560;
              return c;
          }(),
          pai),
      m_banco(banco)
{
    db::Dataset& ds = Dados();
    // Runs for every post, whether it comes from Gravar or from leaving the row, so the rule on
    // the description holds on both paths. The user has already seen the message when db::Abort
    // stops the post.
    ds.BeforePost = [this](db::Dataset& d) {
        if (d.FieldByName(QStringLiteral("Descricao")).AsString().trimmed().isEmpty()) {
            ui::ShowMessage(producao::MensagemDescricaoObrigatoria);
            throw db::Abort{};
        }
        // A row posted by leaving it takes its key here.
        if (d.state() == db::State::Insert && d.FieldByName(QStringLiteral("Maquina")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Maquina"))
                .SetAsString(producao::ProximaChave(m_banco, QStringLiteral("Maquinas"), QStringLiteral("Maquina"),
                                                    QStringLiteral("001"), 3, 3));
    };
    // The navigator's save goes through Gravar, so a new row is stored by way of
    // InserirComChaveNova there too.
    DBNavigator1->AoGravar = [this] { return Gravar(); };
    // Enter in "Descrição do processo" moves to "Máquina"; elsewhere nothing.
    DBGrid1->UltimaEnter = Modelo->coluna(QStringLiteral("Setor"));
    DBGrid1->FimDaLinha = [](int) { return false; };
}

// Returns true only when a row was really posted. With nothing being edited it returns false, so a
// caller must check the state first if it wants to tell "nothing to save" from "not saved", as
// AntesDeFechar does.
bool TFCadastroMaquinas::Gravar()
{
    db::Dataset& ds = Dados();
    // The cell still being typed is committed before the state is looked at, so its text is part
    // of what gets posted.
    DBGrid1->ConfirmarEdicao();
    if (ds.state() == db::State::Browse || ds.state() == db::State::Inactive) return false;
    if (ds.state() == db::State::Edit) return ds.Post();
    bool gravou = false;
    // The new key is handed to the callback, which writes it and posts the row at once. Because
    // the key is filled by then, BeforePost does not look for another one.
    producao::InserirComChaveNova(m_banco, QStringLiteral("Maquinas"), QStringLiteral("Maquina"), QStringLiteral("001"),
                                  3, 3, [&](const QString& chave) {
                                      ds.FieldByName(QStringLiteral("Maquina")).SetAsString(chave);
                                      gravou = ds.Post();
                                  });
    return gravou;
}

void TFCadastroMaquinas::AntesDeFechar()
{
    db::Dataset& ds = Dados();
    // A new row in which nothing was typed is dropped without a message; saving it would only fail
    // for lack of a description.
    if (ds.state() == db::State::Insert && !ds.Modified()) {
        ds.Cancel();
        return;
    }
    // A pending row that cannot be saved ends in an exception, so the caller does not go on as if
    // the row had been stored.
    if ((ds.state() == db::State::Edit || ds.state() == db::State::Insert) && !Gravar())
        throw db::Error(producao::MensagemDescricaoObrigatoria);
}

// ------------------------------------------------------------ formula

TFFormula01::TFFormula01(db::Database& banco, db::Database& cadastros, const QString& transformacao, bool servico,
                         QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TTransformacao(banco, QStringLiteral("Transformacao")), TFormulacao1(banco, QStringLiteral("FormulacaoConfig")),
      TFormulacao2(banco, QStringLiteral("FormulacaoConfig")),
      TFormulaFuncionarios(banco, QStringLiteral("FormulaFuncionarios")),
      TFormulaMaquinas(banco, QStringLiteral("FormulaProducaoMaquinas")),
      TTransformacaoCustoDireto(banco, QStringLiteral("TransformacaoCustoDireto")),
      TProdutosLista(cadastros, QStringLiteral("Cad_Produtos")),
      TFuncionariosLista(banco, QStringLiteral("Funcionarios")), TMaquinasLista(banco, QStringLiteral("Maquinas")),
      m_banco(banco), m_chave(transformacao), m_servico(servico)
{
    setObjectName(QStringLiteral("FFormula01"));
    setWindowTitle(QStringLiteral("Fórmula"));
    setModal(true);
    // The lines point to their formula through Chave, while the head and the direct cost table
    // carry the same value in Transformacao.
    const auto chave = db::Condition{QStringLiteral("Chave"), db::Op::Eq, transformacao};
    TTransformacao.SetFilter({{QStringLiteral("Transformacao"), db::Op::Eq, transformacao}});
    TTransformacaoCustoDireto.SetFilter({{QStringLiteral("Transformacao"), db::Op::Eq, transformacao}});
    // Both tables read FormulacaoConfig: ENSA "2" selects the raw materials and "1" the products.
    // The BeforePost handlers below write the same values, so a new line stays inside the filter
    // of its own grid.
    TFormulacao1.SetFilter({chave, {QStringLiteral("ENSA"), db::Op::Eq, QStringLiteral("2")}});
    TFormulacao2.SetFilter({chave, {QStringLiteral("ENSA"), db::Op::Eq, QStringLiteral("1")}});
    TFormulaFuncionarios.SetFilter({chave});
    TFormulaMaquinas.SetFilter({chave});
    for (db::Table* t : {&TFormulacao1, &TFormulacao2, &TFormulaFuncionarios, &TFormulaMaquinas})
        t->SetIndexFieldNames(QStringLiteral("Chave;Chave2"));

    // Lookups of the lines: product, employee and machine.
    for (db::Table* t : {&TFormulacao1, &TFormulacao2}) {
        // The description, unit and cost shown beside a line are looked up in the product
        // register, which is opened on the `cadastros` database and not on the formula's own. They
        // are not stored in the line.
        t->AddLookupField(QStringLiteral("DescricaoProduto"), db::FieldType::Text, QStringLiteral("Produto"),
                          TProdutosLista, QStringLiteral("Produto"), QStringLiteral("Descricao"));
        t->AddLookupField(QStringLiteral("UnidadeProduto"), db::FieldType::Text, QStringLiteral("Produto"),
                          TProdutosLista, QStringLiteral("Produto"), QStringLiteral("Unidade"));
        t->AddLookupField(QStringLiteral("CustoProduto"), db::FieldType::Money, QStringLiteral("Produto"),
                          TProdutosLista, QStringLiteral("Produto"), QStringLiteral("Custo"));
    }
    TFormulaFuncionarios.AddLookupField(QStringLiteral("NomeFuncionario"), db::FieldType::Text,
                                        QStringLiteral("Funcionario"), TFuncionariosLista,
                                        QStringLiteral("Funcionario"), QStringLiteral("Nome"));
    TFormulaFuncionarios.AddCalculatedField(QStringLiteral("CustoLinha"), db::FieldType::Money);
    // Works out the labour cost of a line from the employee's salary and the minutes typed. It is
    // calculated on the fly, so a changed salary shows here without the line being stored again.
    TFormulaFuncionarios.OnCalcFields = [this](db::Dataset& d) {
        const QVariant salario = TFuncionariosLista.Lookup(QStringLiteral("Funcionario"),
                                                           d.FieldByName(QStringLiteral("Funcionario")).AsString(),
                                                           QStringLiteral("Salario"));
        // The lookup returns the money value as its raw integer, hence fromRaw; converting it as
        // an ordinary number would change its scale. An unknown employee or an empty salary counts
        // as zero.
        const Currency s = salario.isNull() ? Currency() : Currency::fromRaw(salario.toLongLong());
        d.FieldByName(QStringLiteral("CustoLinha"))
            .SetAsCurrency(producao::CustoMaoDeObra(s, d.FieldByName(QStringLiteral("Minutos")).AsFloat()));
    };
    TFormulaMaquinas.AddLookupField(QStringLiteral("DescricaoMaquina"), db::FieldType::Text, QStringLiteral("Maquina"),
                                    TMaquinasLista, QStringLiteral("Maquina"), QStringLiteral("Descricao"));

    // New lines belong to this formula; raw materials are stored negative.
    for (db::Table* t : {&TFormulacao1, &TFormulacao2, &TFormulaFuncionarios, &TFormulaMaquinas})
        t->OnNewRecord = [this](db::Dataset& d) { d.FieldByName(QStringLiteral("Chave")).SetAsString(m_chave); };
    // The clerk may type the quantity with either sign: 5 is stored as -5, and -5 stays as it is.
    // Without the test, saving a line a second time would turn it positive.
    TFormulacao1.BeforePost = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("ENSA")).SetAsString(QStringLiteral("2"));
        db::Field& q = d.FieldByName(QStringLiteral("Quantidade"));
        if (q.AsFloat() > 0) q.SetAsFloat(-q.AsFloat());
    };
    // Product quantities keep the sign typed; done relies on this when it asks whether the first
    // product line is above zero.
    TFormulacao2.BeforePost = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("ENSA")).SetAsString(QStringLiteral("1"));
    };
    // The total is read back from the database, so it is refreshed after the post or delete and
    // not while a quantity is being typed.
    TFormulacao1.AfterPost = [this](db::Dataset&) { AtualizarTotal(); };
    TFormulacao1.AfterDelete = [this](db::Dataset&) { AtualizarTotal(); };

    // The lookup tables stand first in the list, so they are already open when the lines that draw
    // on them are opened.
    for (db::Table* t : {&TProdutosLista, &TFuncionariosLista, &TMaquinasLista, &TTransformacao, &TFormulacao1,
                         &TFormulacao2, &TFormulaFuncionarios, &TFormulaMaquinas, &TTransformacaoCustoDireto})
        t->Open();
    montar(servico);
    AtualizarTotal();
    // Shows the stored level without any signal, so that merely opening the formula writes nothing
    // back to the head.
    CBProducao->blockSignals(true);
    CBProducao->setCurrentIndex(producao::IndiceNivel(textoCampoFormula(TTransformacao, "Manipulacao")));
    CBProducao->blockSignals(false);
}

TFFormula01::~TFFormula01()
{
    // The grids' models listen to the tables, which go after them.
    for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutos}) {
        if (!g) continue;
        // The view lets go of its model before the model is deleted, and both happen in this body:
        // the tables are members and are destroyed right after it, while the grids, as child
        // widgets, live on until the QWidget part is destroyed.
        ui::ModeloEdicao* m = g->Modelo();
        g->setModel(nullptr);
        delete m;
    }
}

// Runs once, with the tables already open. The order inside matters: the data source comes before
// the edits bound to it, and all four grids exist before the Enter rules that send the focus from
// one to another.
void TFFormula01::montar(bool servico)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    m_fonte = std::make_unique<ui::FonteDados>(&TTransformacao, true);

    // ---- top panel
    auto* topo = new QHBoxLayout;
    auto* gbSaida = new QGroupBox(QStringLiteral("Quantidade saída"), this);
    auto* ls = new QHBoxLayout(gbSaida);
    LQuantidadeSaida = new QLabel(gbSaida);
    LQuantidadeSaida->setObjectName(QStringLiteral("LQuantidadeSaida"));
    LQuantidadeSaida->setMinimumWidth(LQuantidadeSaida->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,000")));
    LQuantidadeSaida->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ls->addWidget(LQuantidadeSaida);
    topo->addWidget(gbSaida);
    CBProducao = new QComboBox(this);
    CBProducao->setObjectName(QStringLiteral("CBProducao"));
    CBProducao->addItems({QStringLiteral("Nível 1"), QStringLiteral("Nível 2"), QStringLiteral("Nível 3")});
    // A service formula is created without a level, so the choice is closed for it.
    CBProducao->setEnabled(!servico);
    // Qt emits activated only when the user picks an item, so setting the index from code does not
    // reach CBProducaoChange.
    connect(CBProducao, qOverload<int>(&QComboBox::activated), this, &TFFormula01::CBProducaoChange);
    topo->addWidget(CBProducao);
    auto* campos = new QFormLayout;
    auto* energia = new ui::DBEdit(m_fonte.get(), QStringLiteral("Energia"), this);
    energia->setObjectName(QStringLiteral("DBEEnergia"));
    auto* mao = new ui::DBEdit(m_fonte.get(), QStringLiteral("MaoDeObra"), this);
    mao->setObjectName(QStringLiteral("DBEMaoDeObra"));
    campos->addRow(QStringLiteral("Energia"), energia);
    campos->addRow(QStringLiteral("Mão de obra"), mao);
    connect(energia, &QLineEdit::returnPressed, mao, qOverload<>(&QWidget::setFocus));
    topo->addLayout(campos);
    auto* gbAcoes = new QGroupBox(QStringLiteral("Ações"), this);
    auto* la = new QHBoxLayout(gbAcoes);
    BCadastroProcessos = new QPushButton(QStringLiteral("Cadastro de processos"), gbAcoes);
    BCadastroProcessos->setObjectName(QStringLiteral("BCadastroProcessos"));
    BImprimirFormula = new QPushButton(QStringLiteral("Imprimir fórmula"), gbAcoes);
    BImprimirFormula->setObjectName(QStringLiteral("BImprimirFormula"));
    la->addWidget(BCadastroProcessos);
    la->addWidget(BImprimirFormula);
    topo->addWidget(gbAcoes);
    topo->addStretch(1);
    v->addLayout(topo);
    connect(BCadastroProcessos, &QPushButton::clicked, this, [this] {
        TFCadastroMaquinas d(m_banco, this);
        d.exec();
        // The register edits Maquinas through a table of its own. The lookup is refreshed first
        // and the formula's lines after it, so that these pick up the new descriptions.
        TMaquinasLista.Refresh();
        TFormulaMaquinas.Refresh();
    });
    connect(BImprimirFormula, &QPushButton::clicked, this, [this] { ImprimirFormulaClick(); });

    // ---- grids
    using C = ui::ColunaEdicao;
    auto grade = [this](db::Table& t, const QList<C>& cols, const char* nome) {
        auto* g = new ui::GradeEdicao(t, cols, this);
        g->setObjectName(QString::fromLatin1(nome));
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].largura > 0) g->setColumnWidth(i, cols[i].largura);
        // The filter lets the dialog note which grid has the focus; F2 depends on it.
        g->installEventFilter(this);
        return g;
    };
    DBGFuncionarios = grade(TFormulaFuncionarios,
                            {C{QStringLiteral("Funcionario"), QStringLiteral("Código"), 60},
                             C{QStringLiteral("NomeFuncionario"), QStringLiteral("Funcionário"), 220, true},
                             C{QStringLiteral("Minutos"), QStringLiteral("Tempo"), 70},
                             C{QStringLiteral("CustoLinha"), QStringLiteral("Custo"), 80, true}},
                            "DBGFuncionarios");
    DBGMaquinas = grade(TFormulaMaquinas,
                        {C{QStringLiteral("Maquina"), QStringLiteral("Código"), 60},
                         C{QStringLiteral("DescricaoMaquina"), QStringLiteral("Processo"), 250, true},
                         C{QStringLiteral("Tempo"), QStringLiteral("Tempo"), 70}},
                        "DBGMaquinas");
    DBGMateriaPrima = grade(TFormulacao1,
                            {C{QStringLiteral("Produto"), QStringLiteral("Produto"), 90},
                             C{QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 260, true},
                             C{QStringLiteral("Referencia"), QStringLiteral("Referência"), 160},
                             C{QStringLiteral("CustoProduto"), QStringLiteral("Custo"), 70, true},
                             C{QStringLiteral("UnidadeProduto"), QStringLiteral("Unid."), 45, true},
                             C{QStringLiteral("Unidade"), QStringLiteral("Saída(unid.)"), 80},
                             C{QStringLiteral("Quantidade"), QStringLiteral("Saída(qtd)"), 80}},
                            "DBGMateriaPrima");
    DBGProdutos = grade(TFormulacao2,
                        {C{QStringLiteral("Produto"), QStringLiteral("Produto"), 90},
                         C{QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 260, true},
                         C{QStringLiteral("UnidadeProduto"), QStringLiteral("Unid."), 45, true},
                         C{QStringLiteral("Unidade"), QStringLiteral("Entrada(unid)"), 85},
                         C{QStringLiteral("Quantidade"), QStringLiteral("Entrada(qtd)"), 85},
                         C{QStringLiteral("Percentual"), QStringLiteral("Percentual"), 80}},
                        "DBGProdutos");
    // Enter goes from typed column to typed column: a cost or unit shown
    // beside the quantity is no stop where the quantity would be lost.
    for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutos}) g->EnterPulaLeitura = true;
    // Typed text is turned into capitals in each column of this grid, which matters for
    // "Referencia" as well as for the product code.
    DBGMateriaPrima->Modelo()->AoDigitar = [](const QString&, const QString& t) { return t.toUpper(); };
    // The percentages are checked once the focus has gone to another control.
    connect(DBGProdutos, &ui::GradeEdicao::saiu, this, [this] {
        // The check waits for the next turn of the event loop, when the focus change is complete.
        // By then the window may have been closed, which m_fechado tells; if the dialog has been
        // destroyed, Qt drops the call because `this` is its context.
        QTimer::singleShot(0, this, [this] {
            if (!m_fechado) VerificarPercentual();
        });
    });

    // Enter past the last column.
    auto ultimaLinhaTemProduto = [](db::Dataset& d) {
        if (d.IsEmpty()) return false;
        // Moves the table to its last line as a side effect. The grid's own current cell is set by
        // the caller afterwards.
        d.Last();
        return !d.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty();
    };
    DBGMateriaPrima->FimDaLinha = [this, ultimaLinhaTemProduto](int) {
        if (ultimaLinhaTemProduto(TFormulacao1)) {
            // Stored lines are numbered from 0, so their count is also the index of the blank line
            // below them: with 3 stored lines the cursor goes to row 3.
            const int blank = DBGMateriaPrima->Modelo()->linhasGravadas();
            DBGMateriaPrima->setCurrentIndex(DBGMateriaPrima->Modelo()->index(blank, 0));
        } else {
            DBGProdutos->setFocus();
        }
        return false;
    };
    DBGProdutos->FimDaLinha = [this](int linha) {
        ui::ModeloEdicao* m = DBGProdutos->Modelo();
        // With 3 stored lines, Enter at the end of row 0 goes to row 1. At the end of row 2 it
        // goes to the blank row 3, provided row 2 has a product. From the blank row it leaves for
        // the raw materials.
        if (linha + 1 < m->linhasGravadas()) {
            DBGProdutos->setCurrentIndex(m->index(linha + 1, 0));
        } else if (linha < m->linhasGravadas() && m->irPara(linha)
                   && !TFormulacao2.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
            DBGProdutos->setCurrentIndex(m->index(m->linhasGravadas(), 0));
        } else {
            DBGMateriaPrima->setFocus();
        }
        return false;
    };
    auto proximaOuSai = [](ui::GradeEdicao* g, db::Table& t, const char* campo, QWidget* destino) {
        // The returned function outlives this call, so it holds the grid and the target by pointer
        // and the table by reference. That works because the tables are members of the dialog and
        // the target grids have already been created.
        return [g, &t, campo, destino](int linha) {
            ui::ModeloEdicao* m = g->Modelo();
            // A line counts as empty when it is the blank one, when the table cannot be moved to
            // it, or when it has no code. The order of the tests matters, since the field may be
            // read only after irPara has reached the line.
            const bool vazia = linha >= m->linhasGravadas() || !m->irPara(linha)
                               || t.FieldByName(QString::fromLatin1(campo)).AsString().trimmed().isEmpty();
            if (vazia)
                destino->setFocus();
            else
                g->setCurrentIndex(m->index(std::min(linha + 1, m->rowCount() - 1), 0));
            // The focus has already been placed above, either on the next line, held within the
            // last row, or in the next grid.
            return false;
        };
    };
    // Column 2 is "Minutos"; the cost after it is calculated, so Enter ends the line there.
    DBGFuncionarios->UltimaEnter = 2;
    DBGFuncionarios->FimDaLinha = proximaOuSai(DBGFuncionarios, TFormulaFuncionarios, "Funcionario", DBGMaquinas);
    DBGMaquinas->FimDaLinha = proximaOuSai(DBGMaquinas, TFormulaMaquinas, "Maquina", DBGMateriaPrima);

    auto caixa = [this](const QString& titulo, QWidget* g) {
        auto* gb = new QGroupBox(titulo, this);
        auto* l = new QVBoxLayout(gb);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(g);
        return gb;
    };
    auto* meio = new QHBoxLayout;
    meio->addWidget(caixa(QStringLiteral("Mão de obra"), DBGFuncionarios), 1);
    meio->addWidget(caixa(QStringLiteral("Máquinas / processos"), DBGMaquinas), 1);
    v->addLayout(meio, 1);
    v->addWidget(caixa(QStringLiteral("Matéria prima"), DBGMateriaPrima), 2);
    v->addWidget(caixa(QStringLiteral("Produtos"), DBGProdutos), 1);

    auto* f2 = new QAction(QStringLiteral("Produtos"), this);
    f2->setShortcut(Qt::Key_F2);
    // The shortcut holds for the whole window, so F2 also works while a cell editor inside a grid
    // has the focus.
    f2->setShortcutContext(Qt::WindowShortcut);
    addAction(f2);
    connect(f2, &QAction::triggered, this, &TFFormula01::ProdutosClick);
    resize(960, 640);
}

bool TFFormula01::eventFilter(QObject* o, QEvent* e)
{
    // Only the four grids change GradeProduto. Focus on a button or an edit field leaves it alone,
    // so F2 then still acts on the product grid used last; entering the employees or machines
    // clears it.
    if (e->type() == QEvent::FocusIn && (o == DBGMateriaPrima || o == DBGProdutos)) GradeProduto = static_cast<QWidget*>(o);
    if (e->type() == QEvent::FocusIn && (o == DBGFuncionarios || o == DBGMaquinas)) GradeProduto = nullptr;
    return QDialog::eventFilter(o, e);
}

// Checks the percentages as stored, so a line still being typed is not counted. It returns false
// both when the reading fails and when the percentages are wrong, but only the second case shows
// the message and sends the focus back to the products.
bool TFFormula01::VerificarPercentual()
{
    // The message box takes the focus and runs its own event loop, so a queued check can arrive
    // while it is open. That second call returns true at once, and the message is not stacked.
    if (m_verificando) return true;
    QList<double> percentuais;
    if (!ui::ExecutarAcao([&] {
        db::sql::Statement q = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Percentual FROM FormulacaoConfig WHERE Chave = ? AND ENSA = '1' ORDER BY Chave2"),
            {m_chave});
        while (q->next()) percentuais << q->value(0).toDouble();
    })) return false;
    if (producao::PercentualCorreto(percentuais)) return true;
    m_verificando = true;
    ui::ShowMessage(producao::MensagemPercentual);
    m_verificando = false;
    DBGProdutos->setFocus();
    return false;
}

// Reads only lines with ENSA '2', whose positive quantities BeforePost has turned negative. What
// the label shows depends on stored lines, not on the cells being edited.
void TFFormula01::AtualizarTotal()
{
    QList<double> q;
    ui::ExecutarAcao([&] {
        db::sql::Statement s = db::sql::exec(
            m_banco, QStringLiteral("SELECT Quantidade FROM FormulacaoConfig WHERE Chave = ? AND ENSA = '2'"), {m_chave});
        while (s->next()) q << s->value(0).toDouble();
    });
    LQuantidadeSaida->setText(producao::TextoTotalMateriaPrima(producao::TotalMateriaPrima(q)));
}

void TFFormula01::CBProducaoChange(int indice)
{
    // The three items have indexes 0 to 2 and are stored as "1" to "3", so "Nível 2" at index 1
    // becomes "2". An index outside that range, such as -1 for no selection, changes nothing.
    if (indice < 0 || indice > 2) return;
    ui::ExecutarAcao([&] {
        // Edit is called only from the browse state. If energy or labour is already being edited,
        // the level joins that same edit and the post stores them together.
        if (TTransformacao.state() == db::State::Browse) TTransformacao.Edit();
        TTransformacao.FieldByName(QStringLiteral("Manipulacao")).SetAsString(QString::number(indice + 1));
        TTransformacao.Post();
    });
}

void TFFormula01::ProdutosClick()
{
    ui::GradeEdicao* g = GradeProduto == DBGMateriaPrima ? DBGMateriaPrima
                         : GradeProduto == DBGProdutos  ? DBGProdutos
                                                         : nullptr;
    // After the employees or machines grid had the focus there is no product column to fill, so F2
    // does nothing.
    if (!g) return;
    db::Table& t = g == DBGMateriaPrima ? TFormulacao1 : TFormulacao2;
    // The row is fixed before the lookup opens. With no current cell the code goes to the blank
    // row after the stored ones and so starts a new line.
    const int linha = g->currentIndex().isValid() ? g->currentIndex().row() : g->Modelo()->linhasGravadas();
    const QString codigo = escolherCodigoFormula(QStringLiteral("TFProdutos2"));
    // Column 0 is "Produto" in both grids, so the same call serves either; moving that column
    // would break it. The code is entered through the grid, as if typed, and not written to the
    // table directly.
    if (!codigo.isEmpty()) g->Digitar(linha, 0, codigo);
    Q_UNUSED(t);
    g->setFocus();
}

void TFFormula01::ImprimirFormulaClick()
{
    // What is typed goes first: the printout reads the stored formula.
    for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutos}) g->ConfirmarEdicao();
    try {
        ui::ExecutarAcao([&] {
            // Post is valid only while the head is being edited, hence the test of the state.
            if (TTransformacao.state() == db::State::Edit || TTransformacao.state() == db::State::Insert)
                TTransformacao.Post();
            // The formula's lines and the product data come from different databases, so both are
            // passed on.
            const producao::ImpressaoFormula f = producao::LerFormula(m_banco, TProdutosLista.database(), m_chave);
            TFRel_Formulas r(core::DadosEmpresaRelatorio(m_banco), f);
            // When `mostrar` is set it receives the finished report in place of the preview
            // window. The report is a local object and ends with this block, so a receiver must
            // not keep a reference to it.
            if (mostrar) mostrar(r);
            else core::MostrarPrevia(r, this);
        });
    } catch (const db::Abort&) {
        // A step given up silently (db::Abort) is no error.
    }
}

// Accepting, rejecting and closing the dialog all end here in Qt, which makes it the one place for
// the final save. If the save fails, the function returns before QDialog::done, and the window
// stays open with its tables still active.
void TFFormula01::done(int r)
{
    // Once the tables are closed, a second call only passes the result on and does not save again.
    if (!m_fechado) {
        // Cells still being typed in the grids are committed first, because the query below reads
        // the stored lines.
        for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutos}) g->ConfirmarEdicao();
        if (!ui::ExecutarAcao([&] {
            if (TTransformacao.state() == db::State::Edit || TTransformacao.state() == db::State::Insert)
                TTransformacao.Post();
            // The standard cost goes into the register when the first product
            // line makes something.
            db::sql::Statement q = db::sql::exec(
                m_banco,
                QStringLiteral("SELECT Quantidade FROM FormulacaoConfig WHERE Chave = ? AND ENSA = '1' ORDER BY Chave2"),
                {m_chave});
            // Only the first product line by Chave2 decides: a first line of 0 followed by one of
            // 10 does not update the cost, and neither does a formula without products. The cost
            // routine is an optional hook, so it is tested before the call.
            const bool produz = q->next() && q->value(0).toDouble() > 0;
            if (produz && producao::CustoPadraoFormula) producao::CustoPadraoFormula(m_banco, m_chave, m_servico);
        })) return;
        // Set before the tables close, so a percentage check still waiting from the last change of
        // focus finds the window closed and stays silent.
        m_fechado = true;
        for (db::Table* t : {&TFormulacao1, &TFormulacao2, &TFormulaFuncionarios, &TFormulaMaquinas,
                             &TTransformacaoCustoDireto, &TTransformacao})
            t->Close();
    }
    QDialog::done(r);
}

namespace producao {

// Returns the key of the product's formula, creating the head row when there is none. Search, new
// key and insert share one transaction, so a failure leaves no half-made formula. An existing
// formula is returned unchanged, and `manipulacao` is then ignored.
QString AbrirOuCriarFormula(db::Database& banco, const QString& produto, const QString& manipulacao)
{
    QString chave;
    db::inTransaction(banco, [&] {
        chave = RegrasProducao(banco).FormulaDoProduto(produto);
        if (!chave.isEmpty()) return;
        chave = core::ProximaChaveFormula(banco);
        // An empty level is stored as NULL, not as an empty text.
        db::sql::exec(banco, QStringLiteral("INSERT INTO Transformacao (Transformacao, Produto, Manipulacao) VALUES (?, ?, ?)"),
                      {chave, produto, manipulacao.isEmpty() ? QVariant() : QVariant(manipulacao)});
    });
    return chave;
}

// Registers how the formula window is opened from elsewhere in the program. The opener works on
// the current record of the services or products table, as the option says, and returns nullptr
// whenever the window must not open. All checks come before AbrirOuCriarFormula, since that call
// may already insert a row.
void RegistrarFormula()
{
    comandos::RegistrarJanelaComOpcao(QStringLiteral("TFFormula01"), [](const QString& opcao) -> QWidget* {
        if (!DataModule1) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return nullptr;
        }
        const bool servico = opcao == comandos::OpcaoServico;
        return ui::ExecutarAcao([&]() -> QWidget* {
            db::Dataset& atual = servico ? static_cast<db::Dataset&>(DataModule1->TServicos)
                                         : static_cast<db::Dataset&>(DataModule1->TProdutos);
            // With the register closed, empty or on a record without a code, there is no product
            // to open a formula for, and the opener ends without a message.
            if (!atual.Active() || atual.IsEmpty()) return nullptr;
            const QString produto = atual.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
            if (produto.isEmpty()) return nullptr;
            db::Database& banco = DataModule1->Ravavozov;
            const QString nivel = direitos::Dado(DadoUsuario::FormulaProducao).trimmed();
            if (servico) {
                // Services are governed by this single right; the production levels tested in the
                // other branch do not apply to them.
                if (!acoes::Verificar(AcaoGuardada::FormulaServico)) return nullptr;
            } else {
                // A user without production access neither opens nor creates a
                // formula (not even one whose level is their own "Sem acesso").
                if (producao::SemAcessoFormulas(nivel)) {
                    ui::ShowMessage(direitos::MensagemSemPermissao);
                    return nullptr;
                }
                // A formula of another level is only for users of level "0".
                db::sql::Statement q = db::sql::exec(
                    banco, QStringLiteral("SELECT Manipulacao FROM Transformacao WHERE Produto = ?"), {produto});
                // With no formula yet there is no level to compare, and the one created below
                // takes the user's own level.
                if (q->next()) {
                    const QString existente = q->value(0).toString().trimmed();
                    // A user of level "2" opens formulas of level "2" and is refused one of level
                    // "1", while level "0" opens them all. A NULL level reads as an empty text and
                    // so does not match "2" either.
                    if (nivel != u"0" && nivel != existente) {
                        ui::ShowMessage(direitos::MensagemSemPermissao);
                        return nullptr;
                    }
                }
            }
            // A service passes an empty level, so its new formula gets NULL in Manipulacao.
            const QString chave = AbrirOuCriarFormula(banco, produto, servico ? QString() : nivel);
            return new TFFormula01(banco, DataModule1->DBCadastros, chave, servico);
        }, nullptr);
    });
}

}
