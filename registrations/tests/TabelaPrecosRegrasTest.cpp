// Price table rules on SQLite and Firebird: the selection as bound
// conditions, the bulk price and cost changes with their rounding, history
// and audit rows, one transaction per change, and the exclusion marks.
#include "BancoCadastros.h"
#include "registrations/Arredondamentos.h"
#include "registrations/ListasPrecos.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/RegrasTabelaPrecos.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace registrations;

// Fixture for the bulk price and cost rules, run against each database in the typed list. Its base
// class is a template that depends on B, so inherited members must be reached through this->, or
// the name is not found when the template is compiled.
template <class B>
class RegrasTabelaPrecosEm : public coreteste::BancoAplicacao<B> {
protected:
    // The base class receives a list of table declarations. The list used for the registrations is
    // copied and the declaration for MudancaPrecos is added, because these tests read the history
    // that the price rules write there.
    RegrasTabelaPrecosEm()
        : coreteste::BancoAplicacao<B>(
              [] {
                  QList<coreteste::Declaracao> d = DonosDasTabelasDosCadastros;
                  d << DeclararTabelaMudancaPrecos;
                  return d;
              }(),
              true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A fatal failure or a skip inside the base SetUp ends only that function. Without this
        // return the inserts below would still run against a database that may not be there.
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
        // The login comes before any change because the audit and history queries below look for
        // rows carrying the name ANA.
        this->Entrar(QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "07"}, {"Descricao", "Filtros"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "08"}, {"Descricao", "Correias"}, {"SuperGrupo", "02"}});
        // Six products chosen so that each filter has something to leave out. With the default
        // selection only A1, A2 and B1 are listed. A2 has neither a special price nor a foreign
        // price, and B1 is a service of the other group. Changing an amount here shifts the worked
        // results in the tests below.
        const struct {
            const char* cod; const char* grupo; const char* forn; const char* servico; const char* tabela; const char* inativo;
            QVariant preco, grosso, custo, moeda;
        } linhas[] = {
            {"0000", "07", "0042", "F", "T", "F", 1.0, 1.0, 1.0, 1.0},              // reserved: never listed
            {"A1", "07", "0042", "F", "T", "F", 19.99, 10.0, 1.2345, 10.0},
            {"A2", "07", "0050", "F", "T", "F", 0.25, QVariant(), 100.0, QVariant()},
            {"B1", "08", "0042", "T", "T", "F", 50.0, 45.0, 30.0, 2.0},
            {"C1", "07", "0042", "F", "F", "F", 7.0, 7.0, 7.0, 7.0},                // not in the price table
            {"D1", "07", "0042", "F", "T", "T", 8.0, 8.0, 8.0, 8.0},                // inactive
        };
        // Every product gets a margin of 50 percent, so the ideal price of A2, with a cost of 100,
        // comes out at 150.
        for (const auto& l : linhas)
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", l.cod}, {"Descricao", QStringLiteral("Produto %1").arg(l.cod)}, {"Grupo", l.grupo},
                           {"Codigo", l.forn}, {"Servico", l.servico}, {"Tabela", l.tabela}, {"Inativo", l.inativo},
                           {"Preco_Tabela", l.preco}, {"Grosso", l.grosso}, {"Custo", l.custo},
                           {"MoedaEstrangeira", l.moeda}, {"Margem", 50.0}, {"ExcluirTabela", "F"}});
    }
    // Reads one money column as an exact Currency. The column name goes into the SQL text because
    // an identifier cannot be bound, while the product code is bound. fromDb brings the backend's
    // own storage form to raw ten-thousandths, so both databases are compared by the same
    // integers: 1.3580 is raw 13580.
    Currency dinheiro(const char* coluna, const char* produto)
    {
        const QVariant v = this->valor(QStringLiteral("SELECT %1 FROM Cad_Produtos WHERE Produto = ?").arg(QLatin1String(coluna)),
                                       {QString::fromLatin1(produto)});
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong());
    }
    // Checks for NULL on the raw database value, before any conversion to money, so that a price
    // never filled in can be told from a price of zero.
    bool nulo(const char* coluna, const char* produto)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM Cad_Produtos WHERE Produto = ?").arg(QLatin1String(coluna)),
                           {QString::fromLatin1(produto)})
            .isNull();
    }
    // Counts audit rows of the price table written under ANA. The arguments are read as UTF-8
    // because the function names contain accents, which a Latin-1 conversion would garble, and the
    // count would then be zero.
    qlonglong auditoria(const char* funcao, const char* operacao)
    {
        return this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Tabela' AND Funcao = ? "
                                           "AND Operacao = ? AND Usuario = 'ANA'"),
                            {QString::fromUtf8(funcao), QString::fromUtf8(operacao)});
    }
    qlonglong historicos() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos")); }
};

TYPED_TEST_SUITE(RegrasTabelaPrecosEm, bancoteste::Todos);

// Follows a percentage through both price columns, the NULL case, the products left out and the
// audit trail, then repeats with a supplier filter and a fixed amount.
TYPED_TEST(RegrasTabelaPrecosEm, PricePercentRoundsTheIncrementAndReachesOnlyTheListedProducts)
{
    SelecaoTabela s;
    // The result is the number of products changed: A1, A2 and B1.
    EXPECT_EQ(AlterarPrecoPercentual(this->d, s, 10), 3);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(2199));   // 19.99 + 2.00
    EXPECT_EQ(this->dinheiro("Grosso", "A1"), Currency::fromCents(1100));
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency::fromCents(28));     // 0.025 rounds away from zero
    // A missing special price stays missing; the percentage does not turn it into zero.
    EXPECT_TRUE(this->nulo("Grosso", "A2"));
    const struct { const char* cod; int preco; } fora[] = {{"0000", 1}, {"C1", 7}, {"D1", 8}};
    for (const auto& f : fora) EXPECT_EQ(this->dinheiro("Preco_Tabela", f.cod), Currency::fromInt(f.preco)) << f.cod;
    // One audit row covers the whole bulk change, not one row for each of the three products. A
    // percentage change also leaves the history table empty, unlike the foreign-currency and ideal
    // prices.
    EXPECT_EQ(this->auditoria("Alteração de preço", "Editando"), 1);
    EXPECT_EQ(this->historicos(), 0);

    // With the supplier filter on, only that supplier's listed products change.
    s.fornecedorAtivo = true;
    s.fornecedor = QStringLiteral("0050");
    // The typed text uses a decimal comma and is turned into money under the ValorSomado rounding.
    // A2 is the only listed product of supplier 0050: 0.28 from the step above plus 2.50 gives
    // 2.78. The optional is dereferenced directly because this text is known to parse.
    EXPECT_EQ(AlterarPrecoValor(this->d, s, LerValorDigitado(QStringLiteral("2,5"))->toCurrency(registrations::arredondamento::ValorSomado)), 1);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency::fromCents(278));
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(2199));
    // Adding a value is logged under a different function and operation than the percentage, so
    // the two counts do not mix.
    EXPECT_EQ(this->auditoria("Cabeçalho", "Alterar preço"), 1);
}

TYPED_TEST(RegrasTabelaPrecosEm, CostPercentKeepsFourDecimals)
{
    SelecaoTabela s;
    s.tipo = TipoProduto::Produtos;
    // Restricting the type to products drops the service B1, leaving A1 and A2.
    EXPECT_EQ(AlterarCustoPercentual(this->d, s, 10), 2);
    // Raw amounts count ten-thousandths, so 1.2345 times 1.10 is 1.35795 and is stored as 13580.
    // Rounding to cents as prices do would have lost the last two places.
    EXPECT_EQ(this->dinheiro("Custo", "A1"), Currency::fromRaw(13580));   // 1.35795 -> 1.3580
    EXPECT_EQ(this->dinheiro("Custo", "B1"), Currency::fromInt(30));       // a service: not listed as a product
    EXPECT_EQ(this->auditoria("Cabeçalho", "Alterar custo"), 1);
}

// The foreign price is multiplied by the typed rate, and the ideal price is built from cost and
// margin. Both rules leave one history row per product changed, but only the first leaves an audit
// row.
TYPED_TEST(RegrasTabelaPrecosEm, ForeignCurrencyAndIdealPriceWriteHistory)
{
    SelecaoTabela s;
    s.grupoAtivo = true;
    s.grupo = QStringLiteral("07");
    EXPECT_EQ(AlterarPrecoMoedaEstrangeira(this->d, s, *LerValorDigitado(QStringLiteral("5,1234"))), 2);
    // 10.00 times 5.1234 is 51.234, stored as 51.23.
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(5123));
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency());   // no foreign price: 0
    // B1 belongs to group 08, so the group filter keeps its price although it does have a foreign
    // price of 2.
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "B1"), Currency::fromInt(50));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos WHERE Tipo = 'Preço' AND Responsavel = 'ANA'")), 2);
    EXPECT_EQ(this->auditoria("Cabeçalho", "Alterar preço"), 1);

    // The second change runs over the same two products and adds two more history rows, which
    // makes four in all.
    EXPECT_EQ(AtualizarPrecoPeloIdeal(this->d, s), 2);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency::fromInt(150));   // 100 + 50 %
    EXPECT_EQ(this->historicos(), 4);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 1);   // the ideal price adds no audit row
}

// Makes each of three bulk changes fail, first by an error between two products and then by an
// amount that does not fit, and checks once at the end that prices, costs, history and audit are
// untouched.
TYPED_TEST(RegrasTabelaPrecosEm, AFailureMidwayLeavesEveryPriceAsItWas)
{
    int vistos = 0;
    // The hook is called before a product is updated. Throwing on the second call means the first
    // product has already been through its update, so only a rollback can bring its old price
    // back.
    DefinirAntesDeAtualizarProduto([&](const QString&) {
        if (++vistos == 2) throw db::Error(QStringLiteral("falha simulada"));
    });
    SelecaoTabela s;
    for (int op = 0; op < 3; ++op) {
        // The counter restarts for each operation; otherwise the later ones would never meet the
        // value 2 and would run to the end.
        vistos = 0;
        if (op == 0) { EXPECT_THROW(AlterarPrecoPercentual(this->d, s, 10), db::Error); }
        if (op == 1) { EXPECT_THROW(AlterarPrecoMoedaEstrangeira(this->d, s, 3), db::Error); }
        if (op == 2) { EXPECT_THROW(AlterarCustoPercentual(this->d, s, 10), db::Error); }
    }
    // The hook holds a reference to the local counter and is registered outside the fixture, so it
    // has to be cleared before this test returns. It must also be gone before the range checks
    // below, which expect a different error.
    DefinirAntesDeAtualizarProduto({});
    // A percentage or rate typed so large that a price would leave the range of money.
    const Exact enorme(100000000000000000LL);
    // Money is a 64-bit count of ten-thousandths, so its largest amount is about 922 trillion.
    // This percentage of 19.99 is already near 20 quadrillion, and the same percentage of the cost
    // 1.2345 is over one quadrillion.
    for (const auto& alterar : std::initializer_list<std::function<int()>>{
             [&] { return AlterarPrecoPercentual(this->d, s, enorme); },
             [&] { return AlterarCustoPercentual(this->d, s, enorme); },
             [&] { return AlterarPrecoMoedaEstrangeira(this->d, s, enorme); }}) {
        // A plain try is used instead of EXPECT_THROW because the message matters too: the
        // overflow has to be reported as a price out of range and not as some other database
        // error.
        try {
            alterar();
            ADD_FAILURE() << "aceitou";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.mensagem(), MensagemPrecoForaDoLimite);
        }
    }
    // These are the amounts SetUp inserted, after six failed changes in a row. The empty history
    // and audit tables show that those rows share the fate of the prices.
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(1999));
    EXPECT_EQ(this->dinheiro("Custo", "A1"), Currency::fromRaw(12345));
    EXPECT_EQ(this->historicos(), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 0);
}

TYPED_TEST(RegrasTabelaPrecosEm, MarksAreResetOnlyWhereThisWindowSetThem)
{
    // Another workstation's mark stays.
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET ExcluirTabela = 'T' WHERE Produto = 'B1'"));
    // Of the products in the table, only A2 has a supplier other than 0042. The returned codes are
    // the record of what this call marked, and the caller has to keep them to undo exactly that.
    const QStringList marcados = MarcarOutrosFornecedores(this->d, QStringLiteral("0042"));
    EXPECT_EQ(marcados, QStringList({"A2"}));
    // Only the codes passed in are cleared. B1 is not among them, so its earlier mark survives; a
    // blanket reset of the column would have removed it.
    DesmarcarProdutos(this->d, marcados);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT ExcluirTabela FROM Cad_Produtos WHERE Produto = 'A2'")).toString(), u"F");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT ExcluirTabela FROM Cad_Produtos WHERE Produto = 'B1'")).toString(), u"T");
}

TYPED_TEST(RegrasTabelaPrecosEm, SupergroupAndSearchSlotSelectTheSameRowsEverywhere)
{
    SelecaoTabela s;
    s.grupoAtivo = s.modoSuperGrupo = true;
    s.superGrupo = QStringLiteral("02");
    // The selection carries the supergroup's groups as a list that the caller fills in. Supergroup
    // 02 holds only group 08, so B1 is the one product selected and goes from 50 to 51.
    s.gruposDoSuperGrupo = GruposDoSuperGrupo(this->d, s.superGrupo);
    EXPECT_EQ(s.gruposDoSuperGrupo, QStringList({"08"}));
    auto linhas = LinhasLista(this->d, ListaPrecos::Promocao, s, {});
    EXPECT_EQ(linhas->RecordCount(), 0);   // no product on promotion
    EXPECT_EQ(AlterarPrecoValor(this->d, s, Currency::fromInt(1)), 1);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "B1"), Currency::fromInt(51));

    // A description with a LIKE wildcard is searched as typed; a range of empty codes lists nothing.
    SelecaoTabela d;
    // This local d is a selection and hides the fixture's database of the same name, which is why
    // the calls still say this->d.
    d.descricao = QStringLiteral("produto a%");
    // Adding a zero amount leaves prices alone, so the returned count simply tells how many rows
    // the selection matches. No description contains a percent sign, hence zero.
    EXPECT_EQ(AlterarPrecoValor(this->d, d, Currency()), 0);
    d.descricao = QStringLiteral("produto a");
    // The search ignores case: the typed lower-case text finds "Produto A1" and "Produto A2".
    EXPECT_EQ(AlterarPrecoValor(this->d, d, Currency()), 2);
    d.intervaloAtivo = true;
    EXPECT_EQ(AlterarPrecoValor(this->d, d, Currency()), 0);
}

// The foreign-currency price and the ideal price rounded once, as stored in
// the price and in its history row.
TYPED_TEST(RegrasTabelaPrecosEm, MeasuredPricesReachTheRowAndTheHistory)
{
    // The two foreign prices are picked to expose rounding in two steps. At 5.1234, 1.58 gives
    // 8.094972, which is 8.09 when rounded once; going through four places first gives 8.0950 and
    // could end at 8.10. For 0.77 the product is 3.945018, which is 3.95.
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET MoedaEstrangeira = 0.77 WHERE Produto = 'A1'"));
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET MoedaEstrangeira = 1.58 WHERE Produto = 'A2'"));
    SelecaoTabela s;
    s.grupoAtivo = true;
    s.grupo = QStringLiteral("07");
    EXPECT_EQ(AlterarPrecoMoedaEstrangeira(this->d, s, *LerValorDigitado(QStringLiteral("5,1234"))), 2);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(395));
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency::fromCents(809));
    // Reads the new price from the history. Only one price change has run at this point, so there
    // is a single matching row for each product.
    const auto novo = [this](const char* produto) {
        const QVariant v = this->valor(QStringLiteral("SELECT Novo FROM MudancaPrecos WHERE Produto = ? AND Tipo = 'Preço'"),
                                       {QString::fromLatin1(produto)});
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong());
    };
    EXPECT_EQ(novo("A1"), Currency::fromCents(395));
    EXPECT_EQ(novo("A2"), Currency::fromCents(809));

    // A cost of 1000 makes the margin's third and fourth decimals visible in cents. 12.345 percent
    // gives 1123.45, while a margin cut to two places would give 1123.40 or 1123.50. 3.3333
    // percent gives 1033.333, stored as 1033.33.
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = 1000, Margem = 12.345 WHERE Produto = 'A1'"));
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Custo = 1000, Margem = 3.3333 WHERE Produto = 'A2'"));
    EXPECT_EQ(AtualizarPrecoPeloIdeal(this->d, s), 2);
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A1"), Currency::fromCents(112345));
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "A2"), Currency::fromCents(103333));
}

// Two workstations on the price table. The second one's grid shows a row;
// the first changes that product's prices or cost (in its grid or in bulk);
// the second posts the row it had read: refused with the message, and the
// database holds exactly what the first wrote.
TYPED_TEST(RegrasTabelaPrecosEm, APriceChangedByAnotherWorkstationIsNotOverwritten)
{
    // One way for the first workstation to change A1, run on whichever connection it is given.
    struct Caso {
        const char* nome;
        std::function<void(db::Database&)> primeira;
        bool editaAntes;   // the second began its edit before the first acted
    };
    // Changes one column of A1 through a dataset of its own, as a grid would. A failed ASSERT
    // leaves only this lambda, not the test that calls it.
    const auto postarNaGrade = [](db::Database& banco, const char* coluna, Currency v) {
        ProdutosTabelaPrecos t(banco);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Produto"), QStringLiteral("A1")));
        t.Edit();
        t.FieldByName(QLatin1String(coluna)).SetAsCurrency(v);
        ASSERT_TRUE(t.Post());
    };
    SelecaoTabela todos;
    // The cases run in order and twice over, each starting from what the earlier ones stored, so
    // each must really alter A1. For instance, the percentage takes the special price from 9 to
    // 9.90, which makes setting it to 9 a change again on the second pass.
    const Caso casos[] = {
        {"preço na grade", [&](db::Database& b) { postarNaGrade(b, "Preco_Tabela", Currency::fromInt(25)); }, false},
        {"preço na grade, com a outra já editando", [&](db::Database& b) { postarNaGrade(b, "Preco_Tabela", Currency::fromInt(26)); }, true},
        {"preço especial na grade", [&](db::Database& b) { postarNaGrade(b, "Grosso", Currency::fromInt(9)); }, false},
        {"preço em percentual", [&](db::Database& b) { AlterarPrecoPercentual(b, todos, 10); }, false},
        {"custo em percentual", [&](db::Database& b) { AlterarCustoPercentual(b, todos, 10); }, true},
        {"moeda estrangeira", [&](db::Database& b) { AlterarPrecoMoedaEstrangeira(b, todos, 3); }, false},
        {"preço pelo ideal", [&](db::Database& b) { AtualizarPrecoPeloIdeal(b, todos); }, false},
    };
    // Takes a snapshot of the product amounts as text, in code order, so two states compare as
    // plain lists. A question mark after an amount tells NULL from zero. The history and audit
    // counts at the end also reveal a refused post that left a row behind.
    const auto estado = [this] {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Produto, Preco_Tabela, Grosso, Custo, Margem FROM Cad_Produtos ORDER BY Produto"));
        while (q->next()) {
            QStringList l{q->value(0).toString()};
            for (int i = 1; i <= 3; ++i)
                l << Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(i)).toLongLong())
                         .toPlainString(4) + (q->value(i).isNull() ? QStringLiteral("?") : QString());
            l << QString::number(q->value(4).toDouble());
            r << l.join(u'|');
        }
        r << QString::number(this->contar(QStringLiteral("SELECT COUNT(*) FROM MudancaPrecos")))
          << QString::number(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")));
        return r;
    };
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    // The second posts from the price table grid, or from the product
    // register (its rule: the row and a code change in one transaction).
    for (const bool cadastro : {false, true})
    for (const Caso& c : casos) {
        // Names the case in a failure message; with two ways of posting and seven changes, the
        // failing line alone would not identify it.
        SCOPED_TRACE(std::string(cadastro ? "cadastro: " : "grade: ") + c.nome);
        // The second workstation's window shows A1 as stored now.
        ProdutosTabelaPrecos segunda(*outra);
        // The row has to be read before the first workstation acts, so that the second one holds
        // outdated values.
        segunda.Open();
        ASSERT_TRUE(segunda.Locate(QStringLiteral("Produto"), QStringLiteral("A1")));
        // Editing starts before the change in some cases and after it in others. Both must be
        // refused, so beginning an edit late may not hide that the row was read earlier.
        if (c.editaAntes) segunda.Edit();
        c.primeira(this->d);
        // The snapshot is taken after the first change and before the second post, so the
        // comparison below shows only what the refused post might have done.
        const QStringList depoisDaPrimeira = estado();
        if (!c.editaAntes) segunda.Edit();
        segunda.FieldByName(QStringLiteral("Preco_Tabela")).SetAsCurrency(Currency::fromInt(99));
        try {
            // GravarProduto posts the same dataset by the product register's path, and the same
            // refusal is expected from it.
            if (cadastro) GravarProduto(segunda, QStringLiteral("A1"));
            else segunda.Post();
            ADD_FAILURE() << "a segunda estação gravou";
        } catch (const db::Stale& e) {
            EXPECT_EQ(e.mensagem(), db::staleMessage());
        }
        EXPECT_EQ(estado(), depoisDaPrimeira);
        // Discards the pending price of 99 before the dataset goes out of scope and the next case
        // opens a new one.
        segunda.Cancel();
    }
    // A row nobody else touched is still written.
    ProdutosTabelaPrecos segunda(*outra);
    // The counterpart of the refusals: this dataset is opened after all the bulk changes, so it
    // holds current values of B1 and the post must go through.
    segunda.Open();
    ASSERT_TRUE(segunda.Locate(QStringLiteral("Produto"), QStringLiteral("B1")));
    segunda.Edit();
    segunda.FieldByName(QStringLiteral("Preco_Tabela")).SetAsCurrency(Currency::fromInt(77));
    EXPECT_TRUE(segunda.Post());
    EXPECT_EQ(this->dinheiro("Preco_Tabela", "B1"), Currency::fromInt(77));
    // The dataset is closed first, then the cache kept under this connection's name is dropped,
    // and the connection goes last, when nothing uses it.
    segunda.Close();
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

TEST(RegrasTabelaPrecos, IdealPriceAndRounding)
{
    // With the last argument true, the percentages are taken out of the selling price: 60 / (1 -
    // 0.30 - 0.10) = 100. In the next call 95 and 10 pass 100 percent together, no price can
    // satisfy that, and the result is empty. With false the margin is added to the cost, 60 times
    // 1.30, and the 10 plays no part.
    EXPECT_EQ(PrecoIdealTabela(Currency::fromInt(60), 30, Currency::fromInt(10), true), Currency::fromInt(100));
    EXPECT_EQ(PrecoIdealTabela(Currency::fromInt(60), 95, Currency::fromInt(10), true), std::nullopt);
    EXPECT_EQ(PrecoIdealTabela(Currency::fromInt(60), 30, Currency::fromInt(10), false), Currency::fromInt(78));

    // Prices grow by the database's ROUND of the increment (a half cent up).
    const Arredondamento preco = registrations::arredondamento::AumentoDePreco;
    // Amounts are raw ten-thousandths, so 199900 is 19.99. The negative row shows that a half
    // moves away from zero on both sides: -0.25 and -0.025 give -0.28. A negative percentage
    // lowers the price, 100.00 to 97.50.
    const struct { int64_t base; const char* perc; Arredondamento regra; int64_t esperado; } casos[] = {
        {199900, "10", preco, 219900},    // 19.99 + 1.999 -> 21.99
        {2500, "10", preco, 2800},        // 0.25 + 0.025 -> 0.28
        {-2500, "10", preco, -2800},
        {1000000, "-2,5", preco, 975000},
    };
    // Costs: the new cost once to four places, a half to the even neighbour.
    EXPECT_EQ(CustoComPercentual(Currency::fromRaw(12345), 10).raw(), 13580);   // 1.35795 -> 1.3580
    // This value separates the two rounding rules: 1.35905 is an exact half, and the even
    // neighbour is 1.3590, where rounding away from zero would give 1.3591.
    EXPECT_EQ(CustoComPercentual(Currency::fromRaw(12355), 10).raw(), 13590);   // 1.35905 -> 1.3590
    for (const auto& c : casos)
        EXPECT_EQ(SomarPercentual(Currency::fromRaw(c.base), *LerValorDigitado(QString::fromLatin1(c.perc)), c.regra).raw(),
                  c.esperado)
            << c.base << " " << c.perc;

    // Surrounding spaces and a sign are accepted. Empty text, letters and a second comma give no
    // value at all, so a caller can tell them from a typed zero.
    const struct { const char* texto; std::optional<double> valor; } valores[] = {
        {"2,5", 2.5}, {" 10 ", 10.0}, {"-1,25", -1.25}, {"", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
    };
    for (const auto& v : valores) {
        const auto lido = LerValorDigitado(QString::fromLatin1(v.texto));
        EXPECT_EQ(lido.has_value(), v.valor.has_value()) << v.texto;
        if (lido && v.valor) { EXPECT_DOUBLE_EQ(lido->toDouble(), *v.valor) << v.texto; }
    }
}

TEST(RegrasTabelaPrecos, GroupAndSupplierBecomeBoundConditions)
{
    SelecaoTabela s;
    s.grupoAtivo = s.fornecedorAtivo = true;
    s.grupo = QStringLiteral("07");
    s.fornecedor = QStringLiteral("0042");
    s.tipo = TipoProduto::Servicos;
    QVariantList v;
    // The type is set in the selection but is not among the requested parts, so it yields no
    // condition. The values must be in the order of the question marks, group first and supplier
    // second, or they would be bound to the wrong columns.
    EXPECT_EQ(SqlCondicoes(db::Backend::SQLite, CondicoesSelecao(s, ParteGrupo | ParteFornecedor), v),
              u"Cad_Produtos.Grupo = ? AND Cad_Produtos.Codigo = ?");
    EXPECT_EQ(v, QVariantList({"07", "0042"}));
    v.clear();
    EXPECT_EQ(SqlCondicoes(db::Backend::SQLite, CondicoesSelecao(s, ParteTipo), v), u"Cad_Produtos.Servico <> ?");
    v.clear();
    // No conditions still produce a true expression, so the text can follow a WHERE as it stands.
    EXPECT_EQ(SqlCondicoes(db::Backend::SQLite, {}, v), u"1 = 1");
}

}

namespace {

TEST(RegrasTabelaPrecos, ServerDatabaseWithoutPasswordIsRefused)
{
    QTemporaryDir pasta;
    db::Database principal(QStringLiteral("PrincipalTabelaPrecos"));
    // Only the Firebird entry without a password is refused. A SQLite file has no password to ask
    // for, and an empty file configures nothing.
    const struct { const char* ini; bool recusa; } casos[] = {
        {"", false},   // not configured: the main database
        {"[DNTabelaPrecos]\nTipo=Firebird\nBancoDados=/dados/tabela.fdb\nUsuario=SYSDBA\n", true},
        {"[DNTabelaPrecos]\nTipo=Firebird\nBancoDados=/dados/tabela.fdb\nUsuario=SYSDBA\nSenha=segredo\n", false},
        {"[DNTabelaPrecos]\nTipo=SQLite\nArquivo=tabela.sqlite\n", false},
    };
    for (const auto& c : casos) {
        const QString arquivo = pasta.filePath(QStringLiteral("Conexoes.ini"));
        // The same file is rewritten for every case. Truncating removes the previous entry, and
        // closing it puts the text on disk before NamedConnections is given the path.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db::NamedConnections conexoes(principal, arquivo);
        const QString problema = ProblemaConexaoTabelaPrecos(conexoes, QStringLiteral("DNTabelaPrecos"));
        EXPECT_EQ(!problema.isEmpty(), c.recusa) << c.ini;
        // The problem text may be shown to a user, so it must not repeat the configured password.
        EXPECT_FALSE(problema.contains(QStringLiteral("segredo")));
    }
}

}
