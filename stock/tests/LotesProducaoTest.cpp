// Releases and lots of production on every back-end: the automatic
// allocation over the registered lots, the lots the dialog lists,
// "Dividir em lotes", the finished-product release and its lot register,
// and the lot number proposed for an order.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/LotesProducao.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"

#include <gtest/gtest.h>

using bancoteste::Todos;
using producao::Lado;
using producao::LinhaProducao;
using producao::RegrasProducao;

// Each test starts from one formula: product ACAB made from raw material MP, with one worker on
// it. The helpers add orders and lots on top, and the tests then call the production rules and
// read the resulting rows back from the database.
template <class B>
class LotesProducaoBanco : public coreteste::BancoAplicacao<B> {
protected:
    LotesProducaoBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        this->Entrar(QStringLiteral("ANA"));
        for (const char* p : {"ACAB", "MP"})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Descricao", p}, {"Custo", 2.0}, {"Servico", "F"}, {"Inativo", "F"}});
        // Stock without lot, so no row is refused by the stock check.
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "MP"}, {"Quantidade", 100.0},
                                                  {"Tipo", "Balanço"}, {"Data", dia(1, 1)}});
        // Ties formula 00001 to ACAB, the product every order names in Formula. Deleting this row
        // is how the finished-release test gets the "no formula" refusal.
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "ACAB"}});
        // Consumption is negative and per order unit, so an order of 8 with one unit draws 8 of MP
        // and its rows read -8 in total, with -3 units.
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "MP"}, {"ENSA", "2"}, {"Quantidade", -1.0}, {"Unidade", 3}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "ACAB"}, {"ENSA", "1"}, {"Quantidade", 1.0}, {"Unidade", 0},
                       {"Percentual", 100.0}});
        this->inserir(QStringLiteral("Funcionarios"), {{"Funcionario", "0001"}, {"Nome", "José"}, {"Salario", 1900.0}});
        // One worker on the formula means a release generates exactly one ProducaoFuncionarios
        // row, which the tests count to detect duplicates.
        this->inserir(QStringLiteral("FormulaFuncionarios"), {{"Chave", "00001"}, {"Funcionario", "0001"}, {"Minutos", 2.0}});
    }
    // Day comes first and the month defaults to March: dia(2) is 2 March 2026 and dia(30, 6) is 30
    // June. The invalid QTime becomes midnight.
    static QDateTime dia(int d, int m = 3) { return QDateTime(QDate(2026, m, d), QTime()); }
    // Adds an order for ACAB that expires on 30 June. Passing "T" as `impresso` makes it a locked
    // order, which releases and splits refuse.
    void ordem(const char* chave, double quantidade, qint64 unidade = 1, const char* lote = "",
               const char* impresso = "F")
    {
        this->inserir(QStringLiteral("Producao"),
                      {{"Producao", chave}, {"Data", dia(2)}, {"Documento", chave}, {"Formula", "ACAB"},
                       {"Quantidade", quantidade}, {"Unidade", unidade}, {"Lote", lote}, {"Impresso", impresso},
                       {"Tipo", "Produção"}, {"ValidadeData", dia(30, 6)}});
    }
    // A lot of MP in stock; registered with that expiry unless `registrar` is false.
    void lote(const char* lote, double estoque, QDateTime validade, bool registrar = true, QDateTime data = dia(1, 2))
    {
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "Cadas"}, {"Produto", "MP"}, {"Quantidade", estoque},
                                                  {"Tipo", "Entrada"}, {"Lote", lote}, {"Data", data}});
        // Without this row `validade` is stored nowhere, so an expiry passed along with registrar
        // = false has no effect.
        if (registrar)
            this->inserir(QStringLiteral("Lotes"), {{"Produto", "MP"}, {"Lote", lote}, {"Validade", validade}});
    }
    // The part of a production row the tests compare. Equality on the doubles is exact, so the
    // expected figures are whole numbers.
    struct Linha {
        QString lote;
        double quantidade, unidade;
        bool operator==(const Linha&) const = default;
    };
    // Rows keep the order in which Linhas returns them, and list comparison is positional, so the
    // tests check the sequence of lots as well as their amounts.
    QList<Linha> linhasMP(const char* chave)
    {
        QList<Linha> r;
        for (const LinhaProducao& l : RegrasProducao(this->d).Linhas(QString::fromLatin1(chave), Lado::MateriaPrima))
            r.append({l.lote, l.quantidade, l.unidade});
        return r;
    }
    // Goes through fromDb because back-ends may hand dates over in different forms. NULL becomes
    // an invalid QDate, which equals no real date, so a missing value fails the comparison.
    QDate data(const QString& sql)
    {
        const QVariant v = db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, this->valor(sql));
        return v.isNull() ? QDate() : v.toDateTime().date();
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(LotesProducaoBanco, Todos);

TYPED_TEST(LotesProducaoBanco, TheReleaseDrawsFromTheEarliestExpiryAndLeavesTheRestWithoutLot)
{
    using L = typename TestFixture::Linha;
    // B is inserted before A although it expires a month later, so drawing in insertion order
    // would fail the test.
    this->lote("B", 4, TestFixture::dia(1, 4));
    this->lote("A", 6, TestFixture::dia(1, 3));
    struct Caso {
        double necessidade;
        // Need 8: A gives its 6 and B the remaining 2. Need 12: A and B give 6 + 4 = 10, and the
        // last 2 go on a row with an empty lot.
        QList<L> esperado;
    };
    // 3 units per order unit: the full figure on every lot row.
    const QList<Caso> casos = {{8, {{"A", -6, -3}, {"B", -2, -3}}},
                               {12, {{"A", -6, -3}, {"B", -4, -3}, {"", -2, -3}}}};
    int n = 0;
    for (const Caso& c : casos) {
        // Gives 000001, 000002 and so on; the six-character width holds for up to nine cases.
        const QByteArray chave = QByteArray("00000") + QByteArray::number(++n);
        this->ordem(chave.constData(), c.necessidade);
        RegrasProducao r(this->d);
        const auto res = r.LiberarMateriaPrima(QString::fromLatin1(chave), true);
        EXPECT_TRUE(res.recusa.isEmpty()) << res.recusa.toStdString();
        EXPECT_EQ(this->linhasMP(chave.constData()), c.esperado) << c.necessidade;
        // The start is stamped and the labour line generated once.
        EXPECT_FALSE(this->valor(QStringLiteral("SELECT Inicio FROM Producao WHERE Producao = ?"), {QString::fromLatin1(chave)}).isNull());
        EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM ProducaoFuncionarios WHERE Chave = ?"),
                              {QString::fromLatin1(chave)}).toLongLong(), 1);
        // Cancelled so the next case sees the lots whole again.
        this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'T' WHERE Chave1 = ?"), {QString::fromLatin1(chave)});
    }
    // Without automatic lots: one row without lot.
    this->ordem("000009", 5);
    RegrasProducao(this->d).LiberarMateriaPrima(QStringLiteral("000009"), false);
    // Releasing a second time must replace the first result: there is still one row of -5 and one
    // labour row, not two of each.
    RegrasProducao(this->d).LiberarMateriaPrima(QStringLiteral("000009"), false);
    EXPECT_EQ(this->linhasMP("000009"), (QList<L>{{"", -5, -3}}));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM ProducaoFuncionarios WHERE Chave = '000009'")).toLongLong(), 1);
}

TYPED_TEST(LotesProducaoBanco, ThresholdsAndUnregisteredLotsDifferBetweenAllocationAndDialog)
{
    // TINY appears in neither list and SMALL only in the automatic one, so the automatic cut-off
    // lies between 0.00005 and 0.0005, while the dialog's is above 0.0005.
    this->lote("TINY", 0.00005, TestFixture::dia(1, 1));
    this->lote("SMALL", 0.0005, TestFixture::dia(2, 1));
    // Has stock but no Lotes row: the dialog offers it, the automatic allocation passes it over.
    this->lote("FREE", 5, {}, false, TestFixture::dia(1, 1));
    this->lote("REG", 5, TestFixture::dia(1, 5), true, TestFixture::dia(5, 1));
    QStringList automaticos, dialogo;
    for (const auto& l : producao::LotesParaConsumo(this->d, QStringLiteral("MP"))) automaticos << l.lote;
    for (const auto& l : producao::LotesEmEstoque(this->d, QStringLiteral("MP"))) dialogo << l.lote;
    // SMALL entered stock on 1 February and REG on 5 January, so this order follows the expiry,
    // not the entry date.
    EXPECT_EQ(automaticos, (QStringList{"SMALL", "REG"}));
    EXPECT_EQ(dialogo, (QStringList{"FREE", "REG"}));
}

TYPED_TEST(LotesProducaoBanco, DividingARowOverLotsKeepsTheUncoveredRest)
{
    using L = typename TestFixture::Linha;
    // Neither lot is registered, yet the split uses both, unlike the automatic allocation, which
    // takes registered lots only.
    this->lote("A", 6, TestFixture::dia(1, 3), false, TestFixture::dia(1, 1));
    this->lote("B", 4, TestFixture::dia(1, 4), false, TestFixture::dia(1, 2));
    this->ordem("000001", 12);
    RegrasProducao r(this->d);
    r.LiberarMateriaPrima(QStringLiteral("000001"), false);
    // The release without automatic lots leaves a single row of -12, which is the row to split.
    // value(0) returns a default row if the list is empty, so a failed release shows up in the
    // checks instead of crashing.
    const LinhaProducao linha = r.Linhas(QStringLiteral("000001"), Lado::MateriaPrima).value(0);
    const auto res = r.DividirEmLotes(QStringLiteral("000001"), linha);
    EXPECT_TRUE(res.recusa.isEmpty());
    // The current row takes the first lot and keeps its units.
    EXPECT_EQ(this->linhasMP("000001"), (QList<L>{{"A", -6, -3}, {"B", -4, 0}, {"", -2, 0}}));
    // Splitting only redistributes the quantity: -6 - 4 - 2 is still -12.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT SUM(Quantidade) FROM Estoque WHERE Chave1 = '000001'")).toDouble(), -12);

    // A locked order refuses both the release and the split.
    this->ordem("000002", 1, 1, "", "T");
    EXPECT_EQ(r.LiberarMateriaPrima(QStringLiteral("000002"), true).recusa, producao::MensagemBloqueada);
    EXPECT_EQ(r.DividirEmLotes(QStringLiteral("000002"), linha).recusa, producao::MensagemBloqueada);
}

TYPED_TEST(LotesProducaoBanco, TheFinishedReleaseReplacesItsRowsAndTheLotRegister)
{
    this->ordem("000001", 4, 0, "L1");
    RegrasProducao r(this->d);
    EXPECT_TRUE(r.LiberarProdutoAcabado(QStringLiteral("000001")).recusa.isEmpty());
    // Backdates the manufacture date so that the check for today's date can pass only if the
    // second release rewrites the register.
    this->exec(QStringLiteral("UPDATE Lotes SET Fabricacao = ?"), {TestFixture::dia(1, 1)});
    EXPECT_TRUE(r.LiberarProdutoAcabado(QStringLiteral("000001")).recusa.isEmpty());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001' AND Quantidade > 0")).toLongLong(), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Lotes WHERE Produto = 'ACAB' AND Lote = 'L1'")).toLongLong(), 1);
    // No WHERE is needed here, since L1 is the only registered lot until L2 is added below.
    EXPECT_EQ(this->data(QStringLiteral("SELECT Fabricacao FROM Lotes")), QDate::currentDate());
    EXPECT_EQ(this->data(QStringLiteral("SELECT Validade FROM Lotes")), QDate(2026, 6, 30));
    EXPECT_FALSE(this->valor(QStringLiteral("SELECT Final FROM Producao WHERE Producao = '000001'")).isNull());

    // An order without validity registers its lot with no expiry.
    this->exec(QStringLiteral("UPDATE Producao SET ValidadeData = NULL"));
    // Called directly with an empty expiry, which has to reach the table as NULL.
    producao::RegistrarLote(this->d, QStringLiteral("ACAB"), QStringLiteral("L2"), QDate(2026, 3, 1), {});
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Validade FROM Lotes WHERE Lote = 'L2'")).isNull());

    // No formula: nothing deleted, the message.
    this->exec(QStringLiteral("DELETE FROM Transformacao"));
    EXPECT_EQ(r.LiberarProdutoAcabado(QStringLiteral("000001")).recusa, producao::MensagemSemFormula);
    EXPECT_EQ(r.LiberarMateriaPrima(QStringLiteral("000001"), true).recusa, producao::MensagemSemFormula);
    // The row left by the second release is still there, so the refusal comes before any old rows
    // are removed.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = '000001'")).toLongLong(), 1);
}

TYPED_TEST(LotesProducaoBanco, TheProposedLotFollowsTheMonthsSequence)
{
    const QDate marco(2026, 3, 15);
    // The number is two digits of year, two of month and a three-digit sequence, which starts at
    // 001 when the month has no lots yet.
    EXPECT_EQ(producao::ProporLote(this->d, marco), QStringLiteral("2603001"));
    this->ordem("000001", 1, 1, "2603007");
    // Shares the March prefix but has no numeric sequence, so it must not disturb the search for
    // the highest number.
    this->ordem("000002", 1, 1, "2603X");
    this->ordem("000003", 1, 1, "2604050");
    // One above the highest March number, 007; the unused 001 to 006 are not filled in, and
    // April's 050 does not count.
    EXPECT_EQ(producao::ProporLote(this->d, marco), QStringLiteral("2603008"));
    EXPECT_EQ(producao::ProporLote(this->d, QDate(2026, 5, 1)), QStringLiteral("2605001"));
}
