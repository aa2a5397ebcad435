/*
 * Runs the window of one production order at a time. `TProducao` holds the header, two tables
 * linked to it hold labour and machine lines, and two memory datasets hold the stock lines, raw
 * material and finished product, which are read and written through `m_regras`. Moving to another
 * order goes through MostrarOrdem, which reloads the stock lines and then sets what may be edited.
 * A change typed in a stock line runs a rule, and posting the line stores it. The flags
 * `m_carregando` and `m_regra` keep these handlers quiet while code fills the data, and most
 * actions post a header being typed before they read the order's key.
 */
#include "stock/UTransformacao.h"
#include "stock/UDias.h"
#include "stock/UParEstoqueReservado.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/UEmprestimo.h"
#include "stock/UTransferencia.h"
#include "stock/UVendasEstoque2.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/RegrasCadastro.h"
#include "core/UDataModule1.h"
#include "core/AjustesInstalacao.h"
#include "core/USenha.h"
#include "core/BancoDados.h"
#include "platform/db/Sql.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "registrations/ConsultaProdutos.h"
#include "stock/CustosProducao.h"
#include "stock/LotesProducao.h"
#include "stock/ULotesProducao.h"
#include "stock/UProgramacaoProducao.h"
#include "stock/TabelasEstoque.h"
#include "stock/UFormula01.h"
#include "stock/UnificarPedidos.h"
#include "stock/ImpressosProducao.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/RelatoriosAlmoxarifado.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using producao::Lado;
using producao::LinhaProducao;

namespace {

// Qt reports the main Enter key and the keypad one as two different keys, so both have to be
// tested.
bool teclaEnterProducao(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The text comes back trimmed, so a field holding only blanks counts as empty in the callers'
// tests.
QString campoTextoProducao(db::Dataset& ds, const char* campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

}

// The steps depend on each other: field links and handlers first, then the memory datasets, then
// opening the tables, then the controls that show them. `banco` holds the production tables and
// `cadastros` the product list.
TFTransformacao::TFTransformacao(db::Database& banco, db::Database& cadastros, QWidget* pai)
    : QWidget(pai), TProducao(banco, QStringLiteral("Producao")),
      TProducaoFuncionarios(banco, QStringLiteral("ProducaoFuncionarios")),
      TProducaoMaquinas(banco, QStringLiteral("ProducaoMaquinas")), TProdutosLista(cadastros, QStringLiteral("Cad_Produtos")),
      TDescricoes(cadastros, QStringLiteral("Cad_Produtos")), TFuncionariosLista(banco, QStringLiteral("Funcionarios")),
      TMaquinasLista(banco, QStringLiteral("Maquinas")), m_banco(banco), m_cadastros(cadastros), m_regras(banco, cadastros)
{
    setObjectName(QStringLiteral("FTransformacao"));
    setWindowTitle(QStringLiteral("Produção"));
    // Qt deletes the window once a close is accepted, so it has to be created with new and no one
    // else may delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Both maps and the interval dialog receive this function, so replacing it redirects their
    // output from the preview. The requisition printed under profile 6 does not use it.
    mostrarLayout = [this](report::Report& r) { core::MostrarPrevia(r, this); };

    TProducao.SetIndexFieldNames(QStringLiteral("Data"));
    // Defaults of a new order. "Produção" has to match one of the entries of the `Tipo` list built
    // in montar, which accepts nothing else.
    TProducao.OnNewRecord = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Produção"));
        d.FieldByName(QStringLiteral("Impresso")).SetAsString(QStringLiteral("F"));
    };
    // Each move to another order reloads its rows, except while the flag is up: during opening,
    // while the header is posted and while the window closes.
    TProducao.AfterScroll = [this](db::Dataset&) {
        if (!m_carregando) MostrarOrdem();
    };
    // A second table on the products, apart from `TProdutosLista`: the filter that Incluir puts on
    // this one must not hide inactive products from the descriptions of the stock lines.
    TDescricoes.SetIndexFieldNames(QStringLiteral("Descricao"));

    // Labour and machine lines follow the order.
    for (db::Table* t : {&TProducaoFuncionarios, &TProducaoMaquinas}) {
        t->SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
        // The order's `Producao` is matched with the lines' `Chave`, which leads the index above,
        // so the lines of one order stand together, sorted by `Chave2`.
        t->SetMaster(&TProducao, {{QStringLiteral("Producao"), QStringLiteral("Chave")}});
        t->SetParent(producao::PaiDaOrdem(banco));
    }
    TProducaoFuncionarios.AddLookupField(QStringLiteral("NomeFuncionario"), db::FieldType::Text,
                                         QStringLiteral("Funcionario"), TFuncionariosLista,
                                         QStringLiteral("Funcionario"), QStringLiteral("Nome"));
    TProducaoFuncionarios.AddCalculatedField(QStringLiteral("CustoLinha"), db::FieldType::Money);
    // The lookup gives the salary as the raw integer behind Currency, hence fromRaw. An unknown
    // employee gives null and counts as a salary of zero, so the line costs nothing instead of
    // failing.
    TProducaoFuncionarios.OnCalcFields = [this](db::Dataset& d) {
        const QVariant s = TFuncionariosLista.Lookup(QStringLiteral("Funcionario"),
                                                     d.FieldByName(QStringLiteral("Funcionario")).AsString(),
                                                     QStringLiteral("Salario"));
        d.FieldByName(QStringLiteral("CustoLinha"))
            .SetAsCurrency(producao::CustoMaoDeObra(s.isNull() ? Currency() : Currency::fromRaw(s.toLongLong()),
                                                    d.FieldByName(QStringLiteral("Minutos")).AsFloat()));
    };
    TProducaoMaquinas.AddLookupField(QStringLiteral("DescricaoMaquina"), db::FieldType::Text, QStringLiteral("Maquina"),
                                     TMaquinasLista, QStringLiteral("Maquina"), QStringLiteral("Descricao"));

    // The memory datasets must have their fields before montar builds grids on them.
    prepararLinhas(TMateriaPrima, Lado::MateriaPrima);
    prepararLinhas(TProdutoAcabado, Lado::ProdutoAcabado);

    // Opening a table may move its cursor, and an order must not be shown while its other tables
    // are still closed; the flag holds AfterScroll back. The lookup tables open ahead of those
    // that take values from them, and the order ahead of its lines.
    m_carregando = true;
    for (db::Table* t : {&TProdutosLista, &TDescricoes, &TFuncionariosLista, &TMaquinasLista, &TProducao,
                         &TProducaoFuncionarios, &TProducaoMaquinas})
        t->Open();
    m_carregando = false;
    montar();
    // The index is by date, so the window starts on the latest order. The explicit MostrarOrdem
    // covers the case where Last moves nothing, such as an empty table.
    TProducao.Last();
    MostrarOrdem();
}

// The child widgets die in the QWidget destructor, after this class's datasets are already gone.
// Grid models and data source refer to those datasets and are therefore dropped here, while they
// still exist; each view lets go of its model before the model is deleted.
TFTransformacao::~TFTransformacao()
{
    for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutoAcabado}) {
        if (!g) continue;
        ui::ModeloEdicao* m = g->Modelo();
        g->setModel(nullptr);
        delete m;
    }
    m_fonte.reset();
}

// ------------------------------------------------------------ stock rows

void TFTransformacao::prepararLinhas(db::MemoryDataset& ds, Lado lado)
{
    // Called once for each side. The fields have to be added before CreateDataSet, and the
    // handlers further down are attached to them by name. `Chave2` identifies the line inside its
    // order; a value of zero or less is treated as a line without a key.
    ds.AddField(QStringLiteral("Chave2"), db::FieldType::Integer);
    ds.AddField(QStringLiteral("Data"), db::FieldType::Date);
    ds.AddField(QStringLiteral("Produto"), db::FieldType::Text, 30);
    ds.AddField(QStringLiteral("Lote"), db::FieldType::Text, 30);
    ds.AddField(QStringLiteral("Validade"), db::FieldType::Date);
    // Shown under the heading "Fórmula" in both stock grids, whatever the field name suggests.
    ds.AddField(QStringLiteral("Desconto"), db::FieldType::Float);
    ds.AddField(QStringLiteral("Unidade"), db::FieldType::Float);
    ds.AddField(QStringLiteral("Quantidade"), db::FieldType::Float);
    // A line's cost as production keeps it: four places.
    ds.AddField(QStringLiteral("Custo"), formato::Dinheiro(4, formato::Sinal::Com));
    ds.AddField(QStringLiteral("Armazenamento"), db::FieldType::Text, 20);
    ds.AddLookupField(QStringLiteral("DescricaoProduto"), db::FieldType::Text, QStringLiteral("Produto"), TProdutosLista,
                      QStringLiteral("Produto"), QStringLiteral("Descricao"));
    ds.AddLookupField(QStringLiteral("UnidadeProduto"), db::FieldType::Text, QStringLiteral("Produto"), TProdutosLista,
                      QStringLiteral("Produto"), QStringLiteral("Unidade"));
    ds.AddLookupField(QStringLiteral("Localizacao"), db::FieldType::Text, QStringLiteral("Produto"), TProdutosLista,
                      QStringLiteral("Produto"), QStringLiteral("Localizacao"));
    ds.CreateDataSet();

    // Each typed change runs the rule of that field; the values the rule
    // gives are written back without running the rules again.
    auto regra = [this, &ds, lado](const std::function<std::optional<QString>(LinhaProducao&)>& f) {
        // Without this test a value written back by gravarNaLinha would start the rule again from
        // inside itself, and filling the dataset in carregarLinhas would run it for each stored
        // row.
        if (m_carregando || m_regra) return;
        LinhaProducao l = linhaDe(ds);
        std::optional<QString> m;
        // When the rule fails, the row keeps what was typed: nothing of the half-changed copy `l`
        // is written back.
        if (!ui::ExecutarAcao([&] {
            m = f(l);
        })) return;
        // Written before the message appears, so the row behind the message box already shows what
        // the rule decided.
        gravarNaLinha(ds, l);
        if (m) ui::ShowMessage(*m);
        Q_UNUSED(lado);
    };
    // `regra` is local to this method, so each handler keeps its own copy. It refers to `ds`, a
    // member of the window, and not to anything that ends with this call.
    ds.FieldByName(QStringLiteral("Produto")).OnChange = [this, regra](db::Field&) {
        // This rule has no message to give; the empty optional only fits it to what `regra`
        // expects.
        regra([this](LinhaProducao& l) {
            m_regras.AoMudarProduto(l);
            return std::optional<QString>();
        });
    };
    // Quantity and unit rules need the side as well, because the same fields stand for an output
    // on raw material and an input on finished product.
    ds.FieldByName(QStringLiteral("Quantidade")).OnChange = [this, regra, lado](db::Field&) {
        regra([this, lado](LinhaProducao& l) { return m_regras.AoMudarQuantidade(lado, l); });
    };
    ds.FieldByName(QStringLiteral("Unidade")).OnChange = [this, regra, lado](db::Field&) {
        regra([this, lado](LinhaProducao& l) { return m_regras.AoMudarUnidade(lado, l); });
    };
    // Posting a memory row is what stores it. A missing order, as while the header is still being
    // inserted, or a refusal by Gravar throws Abort, so the row is not posted in memory either.
    // Afterwards the values Gravar left in `l`, a key among them, go back into the row.
    ds.BeforePost = [this, lado](db::Dataset& d) {
        if (m_carregando) return;
        LinhaProducao l = linhaDe(d);
        const producao::Ordem ordem = m_regras.LerOrdem(OrdemAtual());
        if (!ordem.existe || !m_regras.Gravar(ordem, lado, l)) throw db::Abort{};
        gravarNaLinha(d, l);
    };
    // The stored line goes before the memory row does. Answering no throws Abort, which stops
    // both; `m_excluindo` skips the question, and while loading nothing reaches the stored lines.
    ds.BeforeDelete = [this](db::Dataset& d) {
        if (m_carregando) return;
        if (!m_excluindo && !ui::Confirmar(regras::MensagemExcluir)) throw db::Abort{};
        m_regras.ExcluirLinha(OrdemAtual(), d.FieldByName(QStringLiteral("Chave2")).AsInteger());
    };
}

// Copies the current row for the rules. An empty cost stays an empty optional, so "no cost" is
// kept apart from a cost of zero, and empty dates arrive as invalid ones.
LinhaProducao TFTransformacao::linhaDe(db::Dataset& ds) const
{
    LinhaProducao l;
    l.chave2 = ds.FieldByName(QStringLiteral("Chave2")).AsInteger();
    l.produto = campoTextoProducao(ds, "Produto");
    l.quantidade = ds.FieldByName(QStringLiteral("Quantidade")).AsFloat();
    l.unidade = ds.FieldByName(QStringLiteral("Unidade")).AsFloat();
    l.desconto = ds.FieldByName(QStringLiteral("Desconto")).AsFloat();
    l.lote = campoTextoProducao(ds, "Lote");
    l.armazenamento = campoTextoProducao(ds, "Armazenamento");
    l.data = ds.FieldByName(QStringLiteral("Data")).AsDate();
    l.validade = ds.FieldByName(QStringLiteral("Validade")).AsDate();
    if (!ds.FieldByName(QStringLiteral("Custo")).IsNull()) l.custo = ds.FieldByName(QStringLiteral("Custo")).AsCurrency();
    return l;
}

// Counterpart of linhaDe, but not its mirror: product and storage place are not written back, and
// absent values are skipped. A rule that returns an empty lot leaves a lot "A1" in the row
// standing, so rules cannot clear key, date, lot, expiry or cost this way.
void TFTransformacao::gravarNaLinha(db::Dataset& ds, const LinhaProducao& l)
{
    // The former value is put back at the end instead of false, so a call made inside another one
    // does not switch the rules on too early.
    const bool antes = m_regra;
    m_regra = true;
    // An equal value is not set again, so the field is not touched without need.
    auto quando = [&](const char* campo, const QVariant& v) {
        db::Field& f = ds.FieldByName(QString::fromLatin1(campo));
        if (f.Value() != v) f.SetValue(v);
    };
    if (l.chave2 > 0) quando("Chave2", qlonglong(l.chave2));
    quando("Quantidade", l.quantidade);
    quando("Unidade", l.unidade);
    quando("Desconto", l.desconto);
    if (l.data.isValid()) quando("Data", l.data);
    if (!l.lote.isEmpty()) quando("Lote", l.lote);
    if (l.validade.isValid()) quando("Validade", l.validade);
    // As a variant, a money field takes the raw integer and not a decimal number.
    if (l.custo) quando("Custo", qlonglong(l.custo->raw()));
    m_regra = antes;
}

// Refills both stock datasets from the stored lines. The raised flag keeps the change, post and
// delete handlers out; without it each row read would be stored again. The flag ends as false
// whatever it was before, so do not call this inside a section that still needs it.
void TFTransformacao::carregarLinhas()
{
    const QString ordem = OrdemAtual();
    m_carregando = true;
    ui::ExecutarAcao([&] {
        for (auto [ds, lado] : {std::pair{&TMateriaPrima, Lado::MateriaPrima}, std::pair{&TProdutoAcabado, Lado::ProdutoAcabado}}) {
            // Emptied before the test for an order, so that both grids go blank with an empty
            // table or during an insert.
            ds->EmptyDataSet();
            if (ordem.isEmpty()) continue;
            for (const LinhaProducao& l : m_regras.Linhas(ordem, lado)) {
                ds->Append();
                ds->FieldByName(QStringLiteral("Chave2")).SetAsInteger(l.chave2);
                ds->FieldByName(QStringLiteral("Produto")).SetAsString(l.produto);
                ds->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(l.quantidade);
                ds->FieldByName(QStringLiteral("Unidade")).SetAsFloat(l.unidade);
                ds->FieldByName(QStringLiteral("Desconto")).SetAsFloat(l.desconto);
                // Values that are absent are not set, which leaves the field null; linhaDe then
                // reads them back as absent too.
                if (!l.lote.isEmpty()) ds->FieldByName(QStringLiteral("Lote")).SetAsString(l.lote);
                if (!l.armazenamento.isEmpty()) ds->FieldByName(QStringLiteral("Armazenamento")).SetAsString(l.armazenamento);
                if (l.data.isValid()) ds->FieldByName(QStringLiteral("Data")).SetAsDate(l.data);
                if (l.validade.isValid()) ds->FieldByName(QStringLiteral("Validade")).SetAsDate(l.validade);
                if (l.custo) ds->FieldByName(QStringLiteral("Custo")).SetAsCurrency(*l.custo);
                ds->Post();
            }
            ds->First();
        }
    });
    m_carregando = false;
}

// ------------------------------------------------------------ layout

void TFTransformacao::montar()
{
    // Builds the controls from top to bottom in one vertical layout. The data source has to come
    // first, because the navigator and the header fields are created on it.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(3);
    m_fonte = std::make_unique<ui::FonteDados>(&TProducao, false);

    // ---- navigator, search and actions
    auto* topo = new QHBoxLayout;
    auto* gbMov = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto* lm = new QHBoxLayout(gbMov);
    lm->setContentsMargins(2, 2, 2, 2);
    using B = ui::DBNavigator::Botao;
    // The set has no delete button; CancelarProducaoClick is the window's way to call an order
    // off.
    DBNavigator1 = new ui::DBNavigator(m_fonte.get(),
                                       {B::Primeiro, B::Anterior, B::Proximo, B::Ultimo, B::Incluir, B::Alterar,
                                        B::Gravar, B::Cancelar},
                                       gbMov);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const QList<QPair<B, const char*>> dicas = {{B::Primeiro, "Primeiro Registro"}, {B::Anterior, "Registro Anterior"},
                                                {B::Proximo, "Próximo Registro"},   {B::Ultimo, "Último Registro"},
                                                {B::Incluir, "Adicionar Registro"}, {B::Alterar, "Editar Registro"},
                                                {B::Gravar, "Gravar Registro"},     {B::Cancelar, "Cancelar alterações"}};
    for (const auto& [b, d] : dicas)
        if (QToolButton* t = DBNavigator1->BotaoDe(b)) t->setToolTip(QString::fromUtf8(d));
    // Inserting, editing, saving and cancelling go to the window's own methods, which add the
    // rules of the order. Moves run in `acao`, and the new record's rows are loaded by
    // AfterScroll. Controls and button states are brought up to date after whichever button it
    // was.
    DBNavigator1->Acao = [this](B b) {
        switch (b) {
        case B::Incluir: Incluir(); break;
        case B::Alterar: Alterar(); break;
        case B::Gravar: GravarCabecalho(); break;
        case B::Cancelar: CancelarCabecalho(); break;
        case B::Primeiro: acao([this] { TProducao.First(); }); break;
        case B::Anterior: acao([this] { TProducao.Prior(); }); break;
        case B::Proximo: acao([this] { TProducao.Next(); }); break;
        case B::Ultimo: acao([this] { TProducao.Last(); }); break;
        default: break;
        }
        m_fonte->Atualizar();
        aplicarEstado();
    };
    lm->addWidget(DBNavigator1);
    topo->addWidget(gbMov);

    auto* gbLoc = new QGroupBox(QStringLiteral("Localizar"), this);
    auto* ll = new QHBoxLayout(gbLoc);
    ll->setContentsMargins(2, 2, 2, 2);
    // The position of these entries matters: 0 is the date order that the handlers of `DTPData`
    // test for, and IntervaloMapaControleClick turns 0, 1 and 2 into Data, Documento and Formula.
    Localizar = new ui::LocalizarPor(TProducao,
                                     {{QStringLiteral("Ordenar por: Data"), QStringLiteral("Data"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Produto"), QStringLiteral("Formula")}},
                                     gbLoc);
    // Another order of records or a search would leave the record being typed, so both wait until
    // it is saved or cancelled.
    Localizar->PodeMudar = [this] { return !m_fonte->Editando(); };
    DTPData = new QDateEdit(QDate::currentDate(), gbLoc);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    ll->addWidget(Localizar);
    ll->addWidget(DTPData);
    connect(Localizar, &ui::LocalizarPor::ordemMudou, this, [this](int i) { DTPData->setVisible(i == 0); });
    connect(Localizar, &ui::LocalizarPor::encontrado, this, [this] { MostrarOrdem(); });
    connect(DTPData, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_fonte->Editando() || Localizar->Atual() != 0) return;
        // The date is searched at midnight, the same time of day GravarCabecalho gives a date it
        // fills in. With no order on that day the cursor goes to the nearest one.
        acao([&] { TProducao.FindNearest({QDateTime(d, QTime(0, 0))}); });
        MostrarOrdem();
    });
    topo->addWidget(gbLoc);

    auto* gbAcoes = new QGroupBox(QStringLiteral("Ações"), this);
    auto* la = new QGridLayout(gbAcoes);
    la->setContentsMargins(2, 2, 2, 2);
    la->setSpacing(2);
    // Buttons fill rows of five in the order they are created: the seventh finds n = 6 and goes to
    // row 6 / 5 = 1, column 6 % 5 = 1. They take no focus, so a click leaves the cursor in the
    // field or grid being used.
    auto botao = [&](const char* nome, const QString& texto, const QString& dica, std::function<void()> f) {
        auto* b = new QToolButton(gbAcoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, std::move(f));
        const int n = la->count();
        la->addWidget(b, n / 5, n % 5);
        return b;
    };
    SBCancelar = botao("SBCancelar", QStringLiteral("Cancelar"), QStringLiteral("Cancelar produção"),
                       [this] { CancelarProducaoClick(); });
    // Whatever is put in `m_acoes` is disabled by aplicarEstado on a cancelled order.
    m_acoes << SBCancelar;
    m_acoes << botao("SBMapaControle", QStringLiteral("Mapa controle"), QStringLiteral("Mapa para controle"),
                     [this] { MapaControleClick(); });
    m_acoes << botao("SBMapaResultado", QStringLiteral("Mapa resultado"), QStringLiteral("Mapa de resultado"),
                     [this] { MapaResultadoClick(); });
    m_acoes << botao("SBLiberarMateriaPrima", QStringLiteral("Liberar MP"),
                     QStringLiteral("Liberar matéria prima / custos"), [this] { LiberarMateriaPrimaClick(); });
    m_acoes << botao("SBLiberarProdutoAcabado", QStringLiteral("Liberar PA"), QStringLiteral("Liberar produto acabado"),
                     [this] { LiberarProdutoAcabadoClick(); });
    m_acoes << botao("SBNecessidade", QStringLiteral("Necessidade"), QStringLiteral("Necessidade de produção"),
                     [this] { NecessidadeClick(); });
    // Profile 74 is tested first, so its text wins where 77 is active as well.
    const QString dicaProcessos = perfil::Ativo(74)   ? QStringLiteral("Cadastro de bancadas")
                                  : perfil::Ativo(77) ? QStringLiteral("Cadastro de linhas")
                                                      : QStringLiteral("Cadastro de processos");
    SBCadastroProcessos = botao("SBCadastroProcessos", QStringLiteral("Processos"), dicaProcessos, [this] {
        TFCadastroMaquinas d(m_banco, this);
        d.exec();
        // The machine list is reread before the lines, since the lines take their descriptions
        // from it.
        acao([this] {
            TMaquinasLista.Refresh();
            TProducaoMaquinas.Refresh();
        });
    });
    m_acoes << SBCadastroProcessos;
    SBProduzir = botao("SBProduzir", QStringLiteral("Produzir"), QStringLiteral("Produzir"), [this] { ProduzirClick(); });
    m_acoes << SBProduzir;
    SBBloquear = botao("SBBloquear", QStringLiteral("Bloquear"), QStringLiteral("Bloqueiar edição"),
                       [this] { BloquearClick(); });
    m_acoes << SBBloquear;
    // Not added to `m_acoes`, which is why it stays enabled on a cancelled order.
    SBCalcularCusto = botao("SBCalcularCusto", QStringLiteral("Calcular custo"),
                            QStringLiteral("Calcular custo para esta produção"), [this] { CalcularCustoClick(); });
    topo->addWidget(gbAcoes);
    topo->addStretch(1);
    raiz->addLayout(topo);

    // ---- banner of a cancelled order
    LCancelado = new QLabel(this);
    LCancelado->setObjectName(QStringLiteral("LCancelado"));
    LCancelado->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; font-size: 14pt; }"));
    LCancelado->hide();
    raiz->addWidget(LCancelado);

    // ---- header
    auto* gbCab = new QGroupBox(this);
    auto* lc = new QGridLayout(gbCab);
    lc->setContentsMargins(4, 2, 4, 2);
    lc->setHorizontalSpacing(6);
    lc->setVerticalSpacing(1);
    int coluna = 0, linha = 0;
    auto campo = [&](const QString& legenda, QWidget* w, int largura, int span = 1) {
        auto* l = new QLabel(legenda, gbCab);
        lc->addWidget(l, linha * 2, coluna, 1, span);
        lc->addWidget(w, linha * 2 + 1, coluna, 1, span);
        if (largura > 0) w->setMinimumWidth(largura);
        coluna += span;
        w->installEventFilter(this);
        return w;
    };
    auto edit = [&](const char* campoBd, const char* nome, bool maiusculas = false) {
        auto* e = new ui::DBEdit(m_fonte.get(), QString::fromLatin1(campoBd), gbCab);
        e->setObjectName(QString::fromLatin1(nome));
        e->Maiusculas = maiusculas;
        return e;
    };
    auto* eData = edit("Data", "DBEData");
    // Fields kept in `m_camposCabecalho` are disabled on a cancelled order; those added with
    // `campo` alone are not.
    m_camposCabecalho << campo(QStringLiteral("Data"), eData, 85);
    auto* eProduto = edit("Formula", "DBEFormula", true);
    campo(QStringLiteral("Produto"), eProduto, 90);
    // Bound to the same `Formula` field as the code box before it, so a choice in either one sets
    // the product for both.
    auto* cbDescricao = new ui::DBLookupComboBox(m_fonte.get(), QStringLiteral("Formula"), &TDescricoes,
                                                 QStringLiteral("Produto"), QStringLiteral("Descricao"), gbCab);
    cbDescricao->setObjectName(QStringLiteral("DBLCDescricao"));
    m_camposCabecalho << campo(QStringLiteral("Descrição"), cbDescricao, 300, 3);
    auto* eDocumento = edit("Documento", "DBEDocumento", true);
    m_camposCabecalho << campo(QStringLiteral("Documento"), eDocumento, 70);
    auto* cbTipo = new ui::DBComboBox(m_fonte.get(), QStringLiteral("Tipo"),
                                      {QStringLiteral("Manipulação"), QStringLiteral("Produção")},
                                      ui::DBComboBox::Entrada::SoLista, gbCab);
    cbTipo->setObjectName(QStringLiteral("DBCBTipo"));
    campo(QStringLiteral("Tipo"), cbTipo, 100);
    auto* eQtd = edit("Quantidade", "DBEQuantidade");
    m_camposCabecalho << campo(QStringLiteral("Qtd."), eQtd, 70);
    campo(QStringLiteral("Inicio"), edit("Inicio", "DBEInicio"), 85);
    campo(QStringLiteral("Final"), edit("Final", "DBEFinal"), 85);
    linha = 1;
    coluna = 0;
    m_camposCabecalho << campo(QStringLiteral("Lote"), edit("Lote", "DBELote", true), 85);
    campo(QStringLiteral("Rend."), edit("RendimentoEsperado", "DBERendimento"), 60);
    // A setting that cannot be read counts as off, so the window still opens; ProporLote then
    // proposes nothing.
    try {
        InventarioLote = producao::InventarioLoteLigado();
    } catch (...) {
        InventarioLote = false;
    }
    auto* eResp = edit("Responsavel", "DBEResponsavel");
    // Not for typing: GravarCabecalho puts the logged-in user here at each save.
    eResp->SomenteLeitura = true;
    eResp->setReadOnly(true);
    campo(QStringLiteral("Responsável"), eResp, 120, 2);
    campo(QStringLiteral("Validade"), edit("ValidadeData", "DBEValidade"), 85);
    auto* eObs = edit("Observacao", "DBEObservacao");
    campo(QStringLiteral("Observações"), eObs, 300, 3);
    auto* bl = new ui::DBCheckBox(m_fonte.get(), QStringLiteral("Impresso"), QStringLiteral("BL"), gbCab);
    bl->setObjectName(QStringLiteral("DBCBImpresso"));
    bl->SomenteLeitura = true;
    bl->setToolTip(QStringLiteral("Impressão do comprovante / NF já executada"));
    bl->setFocusPolicy(Qt::NoFocus);
    // Row 3 is the control row of the second line (1 * 2 + 1). The check box brings its own text,
    // so it needs no caption and takes the column after "Observações".
    lc->addWidget(bl, 3, coluna);
    lc->setColumnStretch(12, 1);
    raiz->addWidget(gbCab);

    // Typing a product code copies the product's expected yield.
    TProducao.FieldByName(QStringLiteral("Formula")).OnChange = [this](db::Field& f) {
        // Outside an insert or edit there is no record to write the yield into, and a post in
        // progress must not change it.
        if (TProducao.state() == db::State::Browse || m_carregando) return;
        ui::ExecutarAcao([&] {
            const auto p = m_regras.LerProduto(f.AsString().trimmed());
            // A product without an expected yield leaves the value already in the header.
            if (p.rendimentoEsperado) TProducao.FieldByName(QStringLiteral("RendimentoEsperado")).SetAsFloat(*p.rendimentoEsperado);
        });
    };
    // This works because the event filter lets Enter through in this one field; in the other
    // header fields it consumes the key.
    connect(eObs, &QLineEdit::returnPressed, this, [this] { DBGFuncionarios->setFocus(); });

    montarGrades();
    raiz->addWidget(new QWidget(this), 0);

    // ---- pop-up items
    auto atalho = [this](const QString& texto, const QKeySequence& k, std::function<void()> f) {
        // Adding the action to the window makes it an entry of the context menu as well as a
        // shortcut. The context limits the key to the time the focus is in this window, so other
        // open windows may use the same keys.
        auto* a = new QAction(texto, this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, std::move(f));
    };
    setContextMenuPolicy(Qt::ActionsContextMenu);
    atalho(QStringLiteral("Lote"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { LoteClick(); });
    atalho(QStringLiteral("Produtos"), QKeySequence(Qt::Key_F2), [this] { ProdutosClick(); });
    atalho(QStringLiteral("Imprimir intervalo de mapa para controle"), QKeySequence(Qt::CTRL | Qt::Key_A),
           [this] { IntervaloMapaControleClick(); });
    atalho(QStringLiteral("Serviços"), QKeySequence(Qt::Key_F3), [this] { ServicosClick(); });
}

void TFTransformacao::montarGrades()
{
    using C = ui::ColunaEdicao;
    // Shared set-up of the four grids. The dataset is taken by reference, so it has to outlive the
    // grid's model; the destructor sees to that.
    auto grade = [this](db::Dataset& t, const QList<C>& cols, const char* nome) {
        auto* g = new ui::GradeEdicao(t, cols, this);
        g->setObjectName(QString::fromLatin1(nome));
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].largura > 0) g->setColumnWidth(i, cols[i].largura);
        g->installEventFilter(this);
        // Asks the rules for the order anew instead of trusting the state last displayed, so a
        // lock set in the meantime counts. A header still being inserted has no key yet, so its
        // lines cannot be typed either.
        g->Modelo()->PodeEditar = [this] {
            const producao::Ordem o = m_regras.LerOrdem(OrdemAtual());
            return o.existe && producao::RegrasProducao::Recusa(o).isEmpty();
        };
        return g;
    };
    DBGFuncionarios = grade(TProducaoFuncionarios,
                            {C{QStringLiteral("Funcionario"), QStringLiteral("Código"), 55},
                             C{QStringLiteral("NomeFuncionario"), QStringLiteral("Funcionário"), 200, true},
                             C{QStringLiteral("Maquina"), QStringLiteral("Máquina / processo"), 130},
                             C{QStringLiteral("Minutos"), QStringLiteral("Tempo"), 60},
                             C{QStringLiteral("CustoLinha"), QStringLiteral("Custo"), 75, true}},
                            "DBGFuncionarios");
    DBGMaquinas = grade(TProducaoMaquinas,
                        {C{QStringLiteral("Maquina"), QStringLiteral("Código"), 55},
                         C{QStringLiteral("DescricaoMaquina"), QStringLiteral("Processo"), 250, true},
                         C{QStringLiteral("Tempo"), QStringLiteral("Tempo"), 60}},
                        "DBGMaquinas");
    DBGMateriaPrima = grade(TMateriaPrima,
                            {C{QStringLiteral("Data"), QStringLiteral("Data"), 80, true},
                             C{QStringLiteral("Produto"), QStringLiteral("Produto"), 90},
                             C{QStringLiteral("Lote"), QStringLiteral("Lote"), 80},
                             C{QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 280, true},
                             C{QStringLiteral("UnidadeProduto"), QStringLiteral("Un."), 40, true},
                             C{QStringLiteral("Desconto"), QStringLiteral("Fórmula"), 70, true},
                             C{QStringLiteral("Unidade"), QStringLiteral("Saída(unid)"), 75},
                             C{QStringLiteral("Quantidade"), QStringLiteral("Saída(qtd)"), 75},
                             C{QStringLiteral("Custo"), QStringLiteral("Custo"), 75},
                             C{QStringLiteral("Localizacao"), QStringLiteral("Localização"), 100, true},
                             C{QStringLiteral("Armazenamento"), QStringLiteral("Armazem"), 80}},
                            "DBGMateriaPrima");
    DBGProdutoAcabado = grade(TProdutoAcabado,
                              {C{QStringLiteral("Data"), QStringLiteral("Data"), 80, true},
                               C{QStringLiteral("Produto"), QStringLiteral("Produto"), 90},
                               C{QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 280, true},
                               C{QStringLiteral("Lote"), QStringLiteral("Lote"), 80},
                               C{QStringLiteral("Validade"), QStringLiteral("Validade"), 80},
                               C{QStringLiteral("UnidadeProduto"), QStringLiteral("Un."), 40, true},
                               C{QStringLiteral("Desconto"), QStringLiteral("Fórmula"), 70, true},
                               C{QStringLiteral("Unidade"), QStringLiteral("Entrada(unid)"), 85},
                               C{QStringLiteral("Quantidade"), QStringLiteral("Entrada(qtd)"), 85},
                               C{QStringLiteral("Custo"), QStringLiteral("Custo"), 75},
                               C{QStringLiteral("Armazenamento"), QStringLiteral("Armazem"), 80}},
                              "DBGProdutoAcabado");
    // Raw materials are typed in upper case; "," and "." both give the
    // decimal separator past the first column.
    auto decimal = [](bool maiusculas) {
        // Date, product, lot and storage place keep their dots. In the other columns "1.5" becomes
        // "1,5", while "1.234,5" already has a comma and stays as typed, its dot being a thousands
        // separator.
        return [maiusculas](const QString& campo, const QString& texto) {
            QString t = maiusculas ? texto.toUpper() : texto;
            if (campo != u"Data" && campo != u"Produto" && campo != u"Lote" && campo != u"Armazenamento"
                && !t.contains(u','))
                t.replace(u'.', u',');
            return t;
        };
    };
    DBGMateriaPrima->Modelo()->AoDigitar = decimal(true);
    DBGProdutoAcabado->Modelo()->AoDigitar = decimal(false);

    // Enter past the end of a stock line: a line without product sends the
    // focus on, else the cursor goes to the blank line for a new row.
    auto fimEstoque = [](ui::GradeEdicao* g, db::Dataset& ds, std::function<void()> sair) {
        // The row test comes before irPara, which moves the dataset to the row whose product is
        // then read. With three stored rows, 0 to 2, the blank line is row 3, and that is where
        // the cursor goes, in the product column.
        return [g, &ds, sair](int linha) {
            ui::ModeloEdicao* m = g->Modelo();
            const bool semProduto = linha >= m->linhasGravadas() || !m->irPara(linha)
                                    || ds.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty();
            if (semProduto)
                sair();
            else
                g->setCurrentIndex(m->index(m->linhasGravadas(), m->coluna(QStringLiteral("Produto"))));
            return false;
        };
    };
    // Leaving a stock grid for another control costs the order again.
    for (ui::GradeEdicao* g : {DBGMateriaPrima, DBGProdutoAcabado})
        connect(g, &ui::GradeEdicao::saiu, this, [this] {
            // `CustoProducao` is a function that may be unset, so it is tested before the call.
            if (producao::CustoProducao && !OrdemAtual().isEmpty())
                acao([this] { producao::CustoProducao(m_banco, OrdemAtual()); });
        });
    // Columns count from 0: 7 is "Saída(qtd)" and 8 is "Custo". Enter thus ends the line after the
    // quantity, or after the cost under profile 3. Moving columns in the list above means changing
    // these numbers too.
    DBGMateriaPrima->UltimaEnter = perfil::Ativo(3) ? 8 : 7;
    DBGMateriaPrima->FimDaLinha = fimEstoque(DBGMateriaPrima, TMateriaPrima, [this] { DBGProdutoAcabado->setFocus(); });
    DBGProdutoAcabado->FimDaLinha = fimEstoque(DBGProdutoAcabado, TProdutoAcabado, [this] {
        // The last grid hands the focus back to the date, which closes the round of labour,
        // machines, raw material, finished product and header.
        if (auto* w = findChild<QWidget*>(QStringLiteral("DBEData"))) w->setFocus();
    });
    auto proximaOuSai = [](ui::GradeEdicao* g, db::Dataset& t, const char* campo, QWidget* destino) {
        return [g, &t, campo, destino](int linha) {
            // Unlike the stock grids, Enter here goes to the next row, first column, and not
            // straight to the blank line. The limit keeps it inside the grid: with 4 rows, row 2
            // leads to 3, and row 3 would stay at 3.
            ui::ModeloEdicao* m = g->Modelo();
            const bool vazia = linha >= m->linhasGravadas() || !m->irPara(linha)
                               || t.FieldByName(QString::fromLatin1(campo)).AsString().trimmed().isEmpty();
            if (vazia)
                destino->setFocus();
            else
                g->setCurrentIndex(m->index(std::min(linha + 1, m->rowCount() - 1), 0));
            return false;
        };
    };
    // Column 3 is "Tempo"; the computed cost after it is passed over by Enter.
    DBGFuncionarios->UltimaEnter = 3;
    DBGFuncionarios->FimDaLinha = proximaOuSai(DBGFuncionarios, TProducaoFuncionarios, "Funcionario", DBGMaquinas);
    DBGMaquinas->FimDaLinha = proximaOuSai(DBGMaquinas, TProducaoMaquinas, "Maquina", DBGMateriaPrima);

    auto caixa = [this](const QString& titulo, QWidget* g) {
        auto* gb = new QGroupBox(titulo, this);
        auto* l = new QVBoxLayout(gb);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(g);
        return gb;
    };
    // The cast relies on montar having given the window a QVBoxLayout before calling this method.
    auto* raiz = static_cast<QVBoxLayout*>(layout());
    auto* meio = new QHBoxLayout;
    meio->addWidget(caixa(QStringLiteral("Mão de obra"), DBGFuncionarios), 3);
    meio->addWidget(caixa(QStringLiteral("Máquinas / processos"), DBGMaquinas), 2);
    raiz->addLayout(meio, 2);
    raiz->addWidget(caixa(QStringLiteral("Matéria prima"), DBGMateriaPrima), 3);
    raiz->addWidget(caixa(QStringLiteral("Produto acabado"), DBGProdutoAcabado), 2);
}

// Qt may send a show event more than once, for instance when a hidden window is shown again. Only
// the first one sets size and place, so later changes by the user are kept. Inside the MDI area
// the title has to be copied to the surrounding sub-window.
void TFTransformacao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_posicionada) return;
    m_posicionada = true;
    if (qobject_cast<QMdiSubWindow*>(parentWidget())) {
        ui::PosicionarNaAreaMDI(this, 1269, 69, 500);
        parentWidget()->setWindowTitle(windowTitle());
    } else {
        resize(1269, 700);
    }
}

// ------------------------------------------------------------ state

QString TFTransformacao::OrdemAtual() const
{
    // The table's reading methods are not const, hence the cast; nothing is changed here.
    auto& t = const_cast<db::Table&>(TProducao);
    // An order being inserted gets its key only when GravarCabecalho posts it. Until then the
    // answer is empty, which callers take as "no order".
    if (!t.Active() || t.IsEmpty() || t.state() == db::State::Insert) return {};
    return t.FieldByName(QStringLiteral("Producao")).AsString().trimmed();
}

// The stock lines are reread first, and only then are the two grid models told to reload, since
// their datasets were refilled beneath them. Labour and machine grids are not reloaded here.
void TFTransformacao::MostrarOrdem()
{
    carregarLinhas();
    if (DBGMateriaPrima) {
        for (ui::GradeEdicao* g : {DBGMateriaPrima, DBGProdutoAcabado}) g->Modelo()->recarregar();
        aplicarEstado();
    }
}

// Turns the order's state into what can be clicked: banner, action buttons, header fields, stock
// grids and navigator. Before montar has made the banner there is nothing to set.
void TFTransformacao::aplicarEstado()
{
    if (!LCancelado) return;
    producao::Ordem o;
    ui::ExecutarAcao([&] {
        o = m_regras.LerOrdem(OrdemAtual());
    });
    // Kept as the state the user is looking at; mostrada hands it to the actions.
    m_ordemMostrada = o;
    const bool cancelada = o.existe && o.cancelamento.isValid();
    LCancelado->setVisible(cancelada);
    if (cancelada) LCancelado->setText(QStringLiteral("Cancelado em ") + o.cancelamento.toString(QStringLiteral("dd/MM/yyyy")));
    // Only the cost stays reachable on a cancelled order.
    for (QWidget* w : m_acoes) w->setEnabled(!cancelada);
    for (QWidget* w : m_camposCabecalho) w->setEnabled(!cancelada);
    DBGMateriaPrima->setEnabled(!cancelada);
    DBGProdutoAcabado->setEnabled(!cancelada);
    const bool editando = m_fonte->Editando();
    // Editing needs a stored order that is neither locked nor cancelled, and no edit already under
    // way.
    if (QToolButton* b = DBNavigator1->BotaoDe(ui::DBNavigator::Alterar))
        b->setEnabled(!editando && o.existe && !o.bloqueada && !cancelada);
    // While the header is being typed the record must not be left, so moving and inserting wait.
    // Save and cancel are not touched here.
    for (auto b : {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior, ui::DBNavigator::Proximo,
                   ui::DBNavigator::Ultimo, ui::DBNavigator::Incluir})
        if (QToolButton* t = DBNavigator1->BotaoDe(b)) t->setEnabled(!editando);
}

// Gives the rules the order as the user saw it when clicking, instead of a fresh read. The
// remembered state is used only when it belongs to the order asked for; otherwise the result is
// empty and the caller or the rule has to do without it.
std::optional<producao::Ordem> TFTransformacao::mostrada(const QString& ordem) const
{
    if (!m_ordemMostrada.existe || m_ordemMostrada.producao != ordem) return std::nullopt;
    // The state banner as last shown, the header's quantities as shown now.
    producao::Ordem o = m_ordemMostrada;
    auto& cabecalho = const_cast<db::Table&>(TProducao);
    if (cabecalho.Active() && !cabecalho.IsEmpty()) {
        o.quantidade = cabecalho.FieldByName(QStringLiteral("Quantidade")).AsFloat();
        o.unidade = cabecalho.FieldByName(QStringLiteral("Unidade")).AsInteger();
    }
    return o;
}

// Common wrapper for database work. Abort is the quiet way out, used for a refusal or a question
// answered no: it ends here without a message, and the caller just sees false.
bool TFTransformacao::acao(const std::function<void()>& f)
{
    // Another workstation's change (db::Stale): the message, then the order
    // and its rows read again.
    try {
        return ui::ExecutarAcao(f, [this] {
            // Reread only while browsing, so a header still being typed is not thrown away.
            if (TProducao.state() == db::State::Browse) TProducao.Refresh();
            m_fonte->Atualizar();
            MostrarOrdem();
        });
    } catch (const db::Abort&) {
    }
    return false;
}

// ------------------------------------------------------------ header

void TFTransformacao::Incluir()
{
    // While inserting only active products are offered.
    acao([this] {
        // The filter stays on until GravarCabecalho succeeds or CancelarCabecalho runs; both clear
        // it.
        TDescricoes.SetFilter({{QStringLiteral("Inativo"), db::Op::Eq, QStringLiteral("F")}});
        TProducao.Insert();
    });
    m_fonte->Atualizar();
    aplicarEstado();
    if (auto* w = findChild<QWidget*>(QStringLiteral("DBEData"))) w->setFocus();
}

// Checks the order again through the rules and returns quietly on a refusal, because the button
// may still be enabled from an older display.
void TFTransformacao::Alterar()
{
    const producao::Ordem o = m_regras.LerOrdem(OrdemAtual());
    if (!o.existe || !producao::RegrasProducao::Recusa(o).isEmpty()) return;
    acao([this] { TProducao.Edit(); });
}

// Posts the header and returns true only when it was stored. With nothing being typed it returns
// false; callers for whom that is fine use postarCabecalhoSeEditando.
bool TFTransformacao::GravarCabecalho()
{
    if (TProducao.state() != db::State::Insert && TProducao.state() != db::State::Edit) return false;
    const bool ok = acao([this] {
        TProducao.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado());
        if (TProducao.FieldByName(QStringLiteral("Data")).IsNull())
            TProducao.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        // Takes the key from outside so that new and existing orders share it. An order without a
        // document number takes its key as one: key "000123" gives document "000123". A failed
        // Post becomes Abort, which makes `acao` return false.
        auto gravar = [this](const QString& chave) {
            TProducao.FieldByName(QStringLiteral("Producao")).SetAsString(chave);
            if (campoTextoProducao(TProducao, "Documento").isEmpty())
                TProducao.FieldByName(QStringLiteral("Documento")).SetAsString(chave);
            if (!TProducao.Post()) throw db::Abort{};
        };
        // Keeps AfterScroll from reloading the rows in the middle of the post; MostrarOrdem does
        // so at the end. The catch lowers the flag on failure too, then passes the error on to
        // `acao`.
        m_carregando = true;
        try {
            if (TProducao.state() == db::State::Insert)
                producao::InserirComChaveNova(m_banco, QStringLiteral("Producao"), QStringLiteral("Producao"),
                                              QStringLiteral("000001"), 0, 6, gravar);
            else
                gravar(campoTextoProducao(TProducao, "Producao"));
        } catch (...) {
            m_carregando = false;
            throw;
        }
        m_carregando = false;
    });
    // On failure the header stays as typed, with the product filter still on, so the user can
    // correct it and save again.
    if (!ok) return false;
    TDescricoes.ClearFilter();
    // A document of another order is only a warning: the order is posted.
    acao([this] {
        if (m_regras.DocumentoUsado(OrdemAtual(), campoTextoProducao(TProducao, "Documento")))
            ui::ShowMessage(producao::MensagemDocumentoUsado);
    });
    m_fonte->Atualizar();
    MostrarOrdem();
    return true;
}

void TFTransformacao::CancelarCabecalho()
{
    acao([this] { TProducao.Cancel(); });
    // The next order shown may be of an inactive product, whose description has to be found again.
    TDescricoes.ClearFilter();
    m_fonte->Atualizar();
    MostrarOrdem();
}

// First step of the actions. Without it an order being inserted would have no key, and the rules
// would work on stored values instead of the typed ones. With nothing to post it returns true, so
// the action goes on.
bool TFTransformacao::postarCabecalhoSeEditando()
{
    if (TProducao.state() == db::State::Insert || TProducao.state() == db::State::Edit) return GravarCabecalho();
    return true;
}

// ------------------------------------------------------------ actions

void TFTransformacao::ProduzirClick()
{
    if (!postarCabecalhoSeEditando()) return;
    // Read after the post on purpose: a new order has its key only from then on.
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    producao::RegrasProducao::Resultado r;
    // An error ends the action here, without a reload. A refusal is an ordinary result instead: it
    // is shown and the window is refreshed all the same.
    if (!acao([&] { r = m_regras.Produzir(ordem, mostrada(ordem)); })) return;
    if (!r.recusa.isEmpty()) ui::ShowMessage(r.recusa);
    for (const QString& m : r.mensagens) ui::ShowMessage(m);
    acao([this] { TProducaoFuncionarios.Refresh(); });
    // MostrarOrdem reloads only the stock grids, so the labour grid is told separately.
    DBGFuncionarios->Modelo()->recarregar();
    MostrarOrdem();
}

void TFTransformacao::CalcularCustoClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    // The question is passed along as a function, which leaves it to the calculation whether and
    // when to ask.
    if (!acao([&] {
            producao::CalcularCustoProducao(m_banco, m_cadastros, ordem,
                                            [] { return ui::Confirmar(producao::PerguntaAlterarCusto); });
        }))
        return;
    ui::ShowMessage(producao::MensagemCustoCalculado);
    MostrarOrdem();
}

void TFTransformacao::MapaControleClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    acao([&] { producao::ImprimirMapaControle(m_banco, m_cadastros, ordem, mostrarLayout); });
}

void TFTransformacao::MapaResultadoClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    // Under profile 6 the requisition goes to the configured printer in place of the map, and the
    // window is not refreshed afterwards.
    if (perfil::Ativo(6)) {
        acao([&] { producao::ImprimirRequisicao(m_banco, m_cadastros, ordem, config::Instalacao().ImpressoraDOS); });
        return;
    }
    acao([&] { producao::ImprimirMapaResultado(m_banco, m_cadastros, ordem, mostrarLayout); });
    // The map may have locked the order: its rows become read-only.
    acao([this] { TProducao.Refresh(); });
    m_fonte->Atualizar();
    MostrarOrdem();
}

void TFTransformacao::IntervaloMapaControleClick()
{
    if (!postarCabecalhoSeEditando()) return;
    // Same sequence as the entries of `Localizar`; an index outside the list falls back to the
    // date.
    static const QStringList ordens = {QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Formula")};
    const int i = Localizar ? Localizar->Atual() : 0;
    TFPar_Transformacao291 d(m_banco, m_cadastros, ordens.value(i, ordens.first()), this);
    d.mostrar = mostrarLayout;
    d.exec();
}

void TFTransformacao::BloquearClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    // The displayed state goes first; the fresh read stands in when another order, or none, was
    // shown last.
    const producao::Ordem o = mostrada(ordem).value_or(m_regras.LerOrdem(ordem));
    if (!o.existe || o.cancelamento.isValid()) return;
    acao([&] {
        m_regras.Bloquear(ordem, o);
        TProducao.Refresh();
    });
    m_fonte->Atualizar();
    aplicarEstado();
}

// The question comes before the header is posted, so answering no leaves a header being typed as
// it is. An order still being inserted has no key and ends at the test for existence.
void TFTransformacao::CancelarProducaoClick()
{
    const QString ordem = OrdemAtual();
    const producao::Ordem o = mostrada(ordem).value_or(m_regras.LerOrdem(ordem));
    if (!o.existe) return;
    if (o.cancelamento.isValid()) {
        ui::ShowMessage(producao::MensagemCancelada);
        return;
    }
    if (!ui::Confirmar(producao::PerguntaCancelar)) return;
    if (!postarCabecalhoSeEditando()) return;
    QString recusa;
    acao([&] {
        // Asked again because posting the header has renewed the remembered state; `o`, taken
        // before the question, is only the fallback.
        recusa = m_regras.Cancelar(ordem, mostrada(ordem).value_or(o));
        TProducao.Refresh();
    });
    if (!recusa.isEmpty()) ui::ShowMessage(recusa);
    m_fonte->Atualizar();
    MostrarOrdem();
}

void TFTransformacao::LiberarMateriaPrimaClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    bool automatico = false;
    // If reading fails, `automatico` and `InventarioLote` keep the values they had, and the
    // release goes on. The lot setting is read anew here, so a change made since the window opened
    // takes effect.
    try {
        automatico = producao::LoteAutomaticoLigado();
        InventarioLote = producao::InventarioLoteLigado();
    } catch (...) {
    }
    producao::RegrasProducao::Resultado r;
    const bool ok = acao([&] { r = m_regras.LiberarMateriaPrima(ordem, automatico, mostrada(ordem)); });
    // A failed release does not return early, unlike ProduzirClick: the tables are reread in any
    // case, so the window shows what is really stored.
    if (ok && !r.recusa.isEmpty()) ui::ShowMessage(r.recusa);
    for (const QString& m : r.mensagens) ui::ShowMessage(m);
    acao([this] {
        TProducao.Refresh();
        TProducaoFuncionarios.Refresh();
    });
    m_fonte->Atualizar();
    DBGFuncionarios->Modelo()->recarregar();
    MostrarOrdem();
}

// Follows the same course as the raw material release, but has no lot settings to read and leaves
// the labour lines alone.
void TFTransformacao::LiberarProdutoAcabadoClick()
{
    if (!postarCabecalhoSeEditando()) return;
    const QString ordem = OrdemAtual();
    if (ordem.isEmpty()) return;
    producao::RegrasProducao::Resultado r;
    const bool ok = acao([&] { r = m_regras.LiberarProdutoAcabado(ordem, mostrada(ordem)); });
    if (ok && !r.recusa.isEmpty()) ui::ShowMessage(r.recusa);
    for (const QString& m : r.mensagens) ui::ShowMessage(m);
    acao([this] { TProducao.Refresh(); });
    m_fonte->Atualizar();
    MostrarOrdem();
}

void TFTransformacao::LoteClick()
{
    const QString ordem = OrdemAtual();
    const producao::Ordem o = mostrada(ordem).value_or(m_regras.LerOrdem(ordem));
    if (!o.existe) return;
    if (const QString recusa = producao::RegrasProducao::Recusa(o); !recusa.isEmpty()) {
        ui::ShowMessage(recusa);
        return;
    }
    // Closes the cell being typed, so that the row read below holds its value.
    DBGMateriaPrima->ConfirmarEdicao();
    ui::ModeloEdicao* m = DBGMateriaPrima->Modelo();
    const int linha = DBGMateriaPrima->currentIndex().isValid() ? DBGMateriaPrima->currentIndex().row() : 0;
    if (linha >= m->linhasGravadas() || !m->irPara(linha)) return;
    const LinhaProducao atual = linhaDe(TMateriaPrima);
    // Only a stored line with a product can take a lot or be divided, since the rules find it by
    // its `Chave2`.
    if (atual.produto.isEmpty() || atual.chave2 <= 0) return;
    bool dividiu = false;
    QString lote;
    // A dialog left without a pick leaves no lot for the accounting export.
    producao::LembrarLoteEscolhido({});
    {
        TFLotesProducao d(m_banco, atual.produto, this);
        // The dialog can end in two ways: Dividir spreads the line over several lots through the
        // rules, or a single lot is picked and written further down. The function uses locals by
        // reference, which holds because the modal dialog ends inside this block.
        d.Dividir = [&] {
            producao::RegrasProducao::Resultado r;
            if (acao([&] { r = m_regras.DividirEmLotes(ordem, atual, o); })) {
                if (!r.recusa.isEmpty()) ui::ShowMessage(r.recusa);
                for (const QString& msg : r.mensagens) ui::ShowMessage(msg);
            }
            // Set after a refusal or an error as well: once a division was tried, the lot picked
            // in the dialog is no longer written to the line.
            dividiu = true;
        };
        d.exec();
        lote = d.Resultado().value_or(QString()).trimmed();
    }
    // The row is looked up again, because the dataset may have moved while the dialog was open.
    // The Post then runs BeforePost, which stores the lot.
    if (!dividiu && !lote.isEmpty() && m->irPara(linha)) {
        acao([&] {
            TMateriaPrima.Edit();
            TMateriaPrima.FieldByName(QStringLiteral("Lote")).SetAsString(lote);
            TMateriaPrima.Post();
        });
    }
    MostrarOrdem();
    DBGMateriaPrima->setFocus();
    // The reload may leave fewer rows, so the old position is limited to the last one: row 4 of a
    // grid now holding 4 rows becomes row 3.
    DBGMateriaPrima->setCurrentIndex(m->index(std::min(linha, m->rowCount() - 1), 0));
}

void TFTransformacao::NecessidadeClick()
{
    if (!comandos::Registrado(QStringLiteral("TFNecessidadeProducao"))) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(QStringLiteral("TFNecessidadeProducao"));
    // A window that is not a dialog is not shown. In either case it belongs to this method, which
    // deletes it.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete w;
}

// Fills in a lot only when the lot setting is on, the header is being typed and its lot is blank,
// so a typed lot is never replaced. The proposal is based on the order's date, or on today when
// there is none.
void TFTransformacao::ProporLote()
{
    if (!InventarioLote || m_carregando || !m_fonte->Editando()) return;
    if (!campoTextoProducao(TProducao, "Lote").isEmpty()) return;
    acao([this] {
        QDate data = TProducao.FieldByName(QStringLiteral("Data")).AsDate();
        if (!data.isValid()) data = QDate::currentDate();
        TProducao.FieldByName(QStringLiteral("Lote")).SetAsString(producao::ProporLote(m_banco, data));
    });
    m_fonte->Atualizar();
}

// Shared by the product and service choosers; only the name of the window differs. The chosen code
// goes to the section that last had the focus.
void TFTransformacao::escolherCodigo(const QString& janela)
{
    const producao::Ordem o = m_regras.LerOrdem(OrdemAtual());
    const bool inserindo = TProducao.state() == db::State::Insert;
    // An order being inserted is not stored yet, so its state cannot be checked and the insert
    // itself is enough.
    if (!inserindo && (!o.existe || !producao::RegrasProducao::Recusa(o).isEmpty())) return;
    const std::optional<ui::Escolha> escolha = comandos::Consultar(janela);
    const QString codigo = escolha ? produtos::TextoEscolhido(*escolha).trimmed() : QString();
    if (codigo.isEmpty()) return;
    switch (UltimaSecao) {
    case Secao::Cabecalho:
        acao([&] {
            // An insert or edit already under way is continued; only a header at rest has to be
            // put into edit first.
            if (TProducao.state() == db::State::Browse) TProducao.Edit();
            TProducao.FieldByName(QStringLiteral("Formula")).SetAsString(codigo);
        });
        m_fonte->Atualizar();
        if (auto* t = findChild<QWidget*>(QStringLiteral("DBCBTipo"))) t->setFocus();
        break;
    case Secao::MateriaPrima:
    case Secao::ProdutoAcabado: {
        ui::GradeEdicao* g = UltimaSecao == Secao::MateriaPrima ? DBGMateriaPrima : DBGProdutoAcabado;
        const int col = g->Modelo()->coluna(QStringLiteral("Produto"));
        // With no current cell the code goes to the blank line after the stored rows, which starts
        // a new line.
        const int linha = g->currentIndex().isValid() ? g->currentIndex().row() : g->Modelo()->linhasGravadas();
        g->Digitar(linha, col, codigo);
        g->setFocus();
        g->setCurrentIndex(g->Modelo()->index(std::min(linha, g->Modelo()->rowCount() - 1), col));
        break;
    }
    }
}

void TFTransformacao::ProdutosClick() { escolherCodigo(QStringLiteral("TFProdutos2")); }
void TFTransformacao::ServicosClick() { escolherCodigo(QStringLiteral("TFServicos")); }

bool TFTransformacao::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The filter sits on the header fields and the four grids. Labour and machine grids leave
        // `UltimaSecao` unchanged, so a code chosen from there goes to the section used before
        // them. Entering either of those grids also posts a header being typed.
        if (o == DBGMateriaPrima || o == DBGProdutoAcabado) {
            UltimaSecao = o == DBGMateriaPrima ? Secao::MateriaPrima : Secao::ProdutoAcabado;
            // Entering a stock grid posts the header being typed.
            if (m_fonte->Editando()) postarCabecalhoSeEditando();
        } else if (o != DBGFuncionarios && o != DBGMaquinas) {
            UltimaSecao = Secao::Cabecalho;
        } else if (m_fonte->Editando()) {
            postarCabecalhoSeEditando();
        }
    }
    // A blank lot is proposed on leaving its own field or the yield field next to it.
    if (e->type() == QEvent::FocusOut && o
        && (o->objectName() == u"DBELote" || o->objectName() == u"DBERendimento"))
        ProporLote();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(o);
        // Enter in a header field moves to the next one; an empty date or
        // document takes today or the order key.
        if (teclaEnterProducao(k) && w && !qobject_cast<ui::GradeEdicao*>(w)) {
            if (m_fonte->Editando()) {
                if (w->objectName() == u"DBEData" && TProducao.FieldByName(QStringLiteral("Data")).IsNull())
                    acao([this] {
                        TProducao.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
                    });
                if (w->objectName() == u"DBEDocumento" && campoTextoProducao(TProducao, "Documento").isEmpty()
                    && !OrdemAtual().isEmpty())
                    acao([this] { TProducao.FieldByName(QStringLiteral("Documento")).SetAsString(OrdemAtual()); });
                m_fonte->Atualizar();
            }
            // In the observations Enter is passed on, so that returnPressed sends the focus to the
            // labour grid. In the other fields the key is consumed here, after the move to the
            // next control.
            if (w->objectName() != u"DBEObservacao") focusNextChild();
            return w->objectName() != u"DBEObservacao";
        }
        // Ctrl+Delete removes a stock row, after the question.
        if ((o == DBGMateriaPrima || o == DBGProdutoAcabado) && k->key() == Qt::Key_Delete
            && (k->modifiers() & Qt::ControlModifier)) {
            auto* g = static_cast<ui::GradeEdicao*>(o);
            db::Dataset& ds = o == DBGMateriaPrima ? static_cast<db::Dataset&>(TMateriaPrima) : TProdutoAcabado;
            const int linha = g->currentIndex().row();
            // The tests run from left to right: an editable order, a current row (it is -1 without
            // one), and a row that is stored. Delete then asks through BeforeDelete, and a no ends
            // as Abort inside `acao`.
            if (g->Modelo()->PodeEditar() && linha >= 0 && g->Modelo()->irPara(linha)) acao([&] { ds.Delete(); });
            g->Modelo()->recarregar();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFTransformacao::closeEvent(QCloseEvent* e)
{
    // A second close event must not run these steps again, because by then the tables are closed.
    if (!m_fechada) {
        // Cells still being typed are confirmed first, so that the cost and the removal of zero
        // rows below see them.
        for (ui::GradeEdicao* g : {DBGFuncionarios, DBGMaquinas, DBGMateriaPrima, DBGProdutoAcabado}) g->ConfirmarEdicao();
        const QString ordem = OrdemAtual();
        // Covers a close with the focus still in the finished product grid, where the cost step
        // tied to leaving the grid may not have run.
        if (DBGProdutoAcabado->hasFocus() && producao::CustoProducao && !ordem.isEmpty())
            acao([&] { producao::CustoProducao(m_banco, ordem); });
        // Zero rows of the current order go; a header being typed is posted.
        if (!acao([&] { m_regras.RemoverLinhasZeradas(ordem); }) || !postarCabecalhoSeEditando()) {
            // If removing the rows or posting the header fails, the window stays open with its
            // data. The header is not posted when the removal has already failed.
            e->ignore();
            return;
        }
        m_fechada = true;
        // Closing the tables must not make AfterScroll load an order again. The lines close before
        // the order they are linked to.
        m_carregando = true;
        for (db::Table* t : {&TProducaoFuncionarios, &TProducaoMaquinas}) t->Close();
        TProducao.Close();
    }
    e->accept();
}

namespace producao {

void RegistrarProducao()
{
    comandos::RegistrarJanelaUnica(QStringLiteral("TFTransformacao"), []() -> QWidget* {
        return ui::ExecutarAcao([&] {
            // The first database holds the production tables, the second the products, whichever
            // of the two sources supplies them. No parent is given; the window deletes itself when
            // closed.
            if (DataModule1) return new TFTransformacao(DataModule1->Ravavozov, DataModule1->DBCadastros);
            return new TFTransformacao(bd::Bancos().Database1, bd::Bancos().Database4);
        }, nullptr);
    });
}

}

namespace stock {

// Single point where the stock windows and routines are registered, so the program has to call it
// before opening one of them by name. RegistrarProducao, for example, enters the window above as
// "TFTransformacao".
void RegistrarJanelas()
{
    producao::InstalarCustos();
    producao::RegistrarFormula();
    producao::RegistrarProducao();
    producao::RegistrarPlanejamento();
    almoxarifado::RegistrarJanelasAlmoxarifado();
    almoxarifado::RegistrarJanelasDocumentos();
    emprestimo::RegistrarJanelas();
    transferencia::RegistrarRotinas();
    vendasestoque::RegistrarJanelas();
    pedidoscompra::RegistrarUnificacao();
    almoxarifado::RegistrarRelatorios();
    estoqueminimo::RegistrarJanela();
    estoquefiscal::RegistrarJanelas();
}

}
