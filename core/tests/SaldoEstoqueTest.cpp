// Stock sums (per product for a screen, at a date, fiscal, by lot and by
// storage place), the value of a sales row and the stored codes, on every
// back-end.
#include "core/testsupport/BancoAplicacao.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "stock/TabelasEstoque.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace bancoteste;

namespace {

// Checks the stock sums against one small, fixed set of movements whose totals were worked out by
// hand. Each movement is a plain record that the fixture turns into an INSERT on `Estoque`; the
// stock tests load the same set, sometimes add a row of their own, and then vary the date, the
// filter or the threshold. The sales value and type tests leave that set aside and write their own
// rows. The expected figures depend on the exact rows and dates, so changing one movement means
// recomputing totals in several tests.
struct Mov {
    const char* produto;
    // Signed: an entry is positive and an exit negative, so the stock is the plain sum of the live
    // rows.
    double quantidade;
    double volumes;
    QDateTime data;
    const char* er = "";
    const char* lote = "";
    const char* armazenamento = "";
    const char* cancelado = nullptr;   // nullptr: left to the table
    const char* tipo = "Saída";
};

// In ascending order with free days between them, so a filter ending on one date takes in that
// day's rows and leaves out those of the next date.
const QDate d1(2026, 3, 2), d2(2026, 3, 10), d3(2026, 3, 20);

template <class B>
class Saldos : public coreteste::BancoAplicacao<B> {
protected:
    // This override hides the base fixture's SetUp, which therefore has to be called by hand. The
    // tables are declared first so that they are already known when the base setup runs.
    void SetUp() override
    {
        stock::DeclararTabelas();
        coreteste::BancoAplicacao<B>::SetUp();
    }
    void inserir(const Mov& m)
    {
        const db::Backend b = this->d.backend();
        // A null pointer and an empty text both become a null QVariant, so a missing lot or place
        // is stored as SQL NULL and not as an empty string.
        auto texto = [](const char* s) { return (s && *s) ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        // Columns, markers and values are three parallel lists. The optional column goes at the
        // end of all three, which keeps each value under its own marker.
        QString cols = QStringLiteral("Produto, Quantidade, Unidade, Data, ER, Lote, Armazenamento, Tipo");
        QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?");
        QVariantList v{QString::fromUtf8(m.produto), m.quantidade, m.volumes,
                       db::sql::toDb(b, db::FieldType::DateTime, m.data), texto(m.er), texto(m.lote),
                       texto(m.armazenamento), QString::fromUtf8(m.tipo)};
        // The column is named only when the movement gives a value. Binding a null here instead
        // would store NULL and bypass the default of the table.
        if (m.cancelado) {
            cols += QStringLiteral(", Cancelado");
            marcas += QStringLiteral(", ?");
            v << QString::fromUtf8(m.cancelado);
        }
        db::sql::exec(this->d, QStringLiteral("INSERT INTO Estoque (%1) VALUES (%2)").arg(cols, marcas), v);
    }
    // Product "A" moving through two lots and three places; "B" plain; "C"
    // only cancelled rows.
    void movimentos()
    {
        // The live rows of "A" add up to 10 - 3 + 5 - 5 + 0.0005 + 1 + 2 = 10.0005, with 2
        // volumes. The -100 and the 4 are cancelled; -100 is large enough to spoil a total visibly
        // if it were ever counted.
        const Mov ms[] = {
            {"A", 10, 2, QDateTime(d1, QTime(9, 0)), "T", "L1", "A1", "F"},
            {"A", -3, -1, QDateTime(d2, QTime(18, 30)), "F", "L1", "A1"},   // late on d2: still "on d2"
            {"A", 5, 1, QDateTime(d2, QTime(8, 0)), "T", "L2", "A2"},
            {"A", -5, -1, QDateTime(d3, QTime(8, 0)), "T", "L2", "A2"},
            {"A", 0.0005, 0, QDateTime(d3, QTime(9, 0)), "T", "L3", "A2"},
            {"A", -100, -9, QDateTime(d1, QTime(10, 0)), "T", "L1", "A1", "T"},
            {"A", 4, 1, QDateTime(d2, QTime(9, 0)), "", "", "A3", "T", "Fração"},
            {"A", 1, 1, QDateTime(d3, QTime(9, 0)), nullptr, "", "A3"},
            {"A", 2, 0, QDateTime(d3, QTime(9, 0)), "T", "", ""},
            {"B", 7, 3, QDateTime(d1, QTime(9, 0)), "T"},
            {"C", 9, 9, QDateTime(d1, QTime(9, 0)), "T", "L9", "A9", "T"},
        };
        for (const Mov& m : ms) inserir(m);
    }
};
TYPED_TEST_SUITE(Saldos, Todos);

TYPED_TEST(Saldos, StockOfTheProductsOfAScreenAtADateAndFiscal)
{
    this->movimentos();
    // `a` and `volA` are the quantity and volumes expected for product "A"; `temB` says whether
    // "B", whose one row is on d1, has a stock row under that filter.
    struct Caso {
        const char* nome;
        estoque::Filtro filtro;
        double a, volA;
        bool temB;
    } casos[] = {
        {"tudo", {}, 10 - 3 + 5 - 5 + 0.0005 + 1 + 2, 2 - 1 + 1 - 1 + 1, true},
        {"até d2", {d2}, 10 - 3 + 5, 2 - 1 + 1, true},
        {"até a véspera de d1", {d1.addDays(-1)}, 0, 0, false},
        {"fiscal", {{}, true}, 10 + 5 - 5 + 0.0005 + 2, 2 + 1 - 1, true},
        {"fiscal até d2", {d2, true}, 15, 3, true},
    };
    for (const Caso& c : casos) {
        const QHash<QString, estoque::Saldo> s =
            estoque::SaldosProdutos(this->d, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                              QStringLiteral("SEM")}, c.filtro);
        // value() gives a default Saldo for a key that is not there, so the case before d1 expects
        // 0 without asking for a row. The fiscal cases count only rows with ER 'T': up to d2 that
        // is 10 + 5 = 15, without the -3.
        EXPECT_NEAR(s.value(QStringLiteral("A")).quantidade, c.a, 1e-9) << c.nome;
        EXPECT_NEAR(s.value(QStringLiteral("A")).volumes, c.volA, 1e-9) << c.nome;
        EXPECT_EQ(s.contains(QStringLiteral("B")), c.temB) << c.nome;
        // Only cancelled rows, or no rows at all: no stock row; readers take 0.
        EXPECT_FALSE(s.contains(QStringLiteral("C"))) << c.nome;
        EXPECT_FALSE(s.contains(QStringLiteral("SEM"))) << c.nome;
        // The whole-table sum gives every product the same figures.
        const QHash<QString, estoque::Saldo> todos = estoque::SaldosTodosProdutos(this->d, c.filtro);
        // The equal count catches an extra product in the whole-table sum; a product missing from
        // it would read as 0 in the loop below and fail there against its real stock.
        EXPECT_EQ(todos.keys().size(), s.keys().size()) << c.nome;
        for (auto i = s.cbegin(); i != s.cend(); ++i) {
            EXPECT_NEAR(todos.value(i.key()).quantidade, i.value().quantidade, 1e-9) << c.nome;
            EXPECT_NEAR(todos.value(i.key()).volumes, i.value().volumes, 1e-9) << c.nome;
        }
    }
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, QStringLiteral("B")).quantidade, 7.0);
    EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, QStringLiteral("SEM")).quantidade, 0.0);
    // An empty product list asks for nothing and gets nothing; it does not mean the whole table.
    EXPECT_TRUE(estoque::SaldosProdutos(this->d, {}).isEmpty());
}

TYPED_TEST(Saldos, StockByLotKeepsTheAvailableLots)
{
    this->movimentos();
    // Writes each lot as "lot/place=quantity", so one list comparison checks the grouping, the
    // order and the figures together. A nullopt in `acima` means no threshold.
    auto lotes = [this](std::optional<double> acima, const estoque::Filtro& f = {}) {
        QStringList r;
        for (const estoque::SaldoLote& l : estoque::SaldosPorLote(this->d, QStringLiteral("A"), acima, f))
            r << QStringLiteral("%1/%2=%3").arg(l.lote, l.armazenamento).arg(l.saldo.quantidade);
        return r;
    };
    // L2 went back to 0 and L3 holds less than the threshold.
    EXPECT_EQ(lotes(estoque::LimiteDisponivel), QStringList{QStringLiteral("L1/A1=7")});
    // Without a threshold even L2 is listed, at 5 - 5 = 0. The two live rows of "A" that have no
    // lot (1 and 2) show up nowhere.
    EXPECT_EQ(lotes(std::nullopt), (QStringList{QStringLiteral("L1/A1=7"), QStringLiteral("L2/A2=0"),
                                                QStringLiteral("L3/A2=0.0005")}));
    EXPECT_EQ(lotes(0.0001), (QStringList{QStringLiteral("L1/A1=7"), QStringLiteral("L3/A2=0.0005")}));
    // Before the exit of L2 it was available.
    EXPECT_EQ(lotes(estoque::LimiteDisponivel, {d2}), (QStringList{QStringLiteral("L1/A1=7"), QStringLiteral("L2/A2=5")}));
    // On d1 only the entry of 10 had happened; the exit of 3 from L1 comes on d2.
    EXPECT_EQ(lotes(estoque::LimiteDisponivel, {d1}), QStringList{QStringLiteral("L1/A1=10")});
    EXPECT_TRUE(estoque::SaldosPorLote(this->d, QStringLiteral("B")).isEmpty());   // rows without a lot
    // A lot kept in no named place still counts.
    this->inserir({"A", 2, 0, QDateTime(d1, QTime(9, 0)), "T", "L4", ""});
    EXPECT_EQ(lotes(estoque::LimiteDisponivel), (QStringList{QStringLiteral("L1/A1=7"), QStringLiteral("L4/=2")}));
}

TYPED_TEST(Saldos, StockByStoragePlace)
{
    this->movimentos();
    // Status 'R' is neither live nor cancelled: the default filter leaves this row out, so A3
    // stays at 1/1 until reserved rows are asked for.
    this->inserir({"A", 3, 1, QDateTime(d3, QTime(9, 0)), "", "", "A3", "R"});
    auto lugares = [this](std::optional<double> acima, const estoque::Filtro& f = {}) {
        QStringList r;
        for (const estoque::SaldoArmazenamento& a : estoque::SaldosPorArmazenamento(this->d, QStringLiteral("A"), acima, f))
            r << QStringLiteral("%1=%2/%3").arg(a.armazenamento).arg(a.saldo.quantidade).arg(a.saldo.volumes);
        return r;
    };
    // A2 holds two lots: 5 - 5 + 0.0005 in quantity and 1 - 1 + 0 in volumes. The movement of 2
    // without a place is not listed.
    EXPECT_EQ(lugares(std::nullopt), (QStringList{QStringLiteral("A1=7/1"), QStringLiteral("A2=0.0005/0"),
                                                  QStringLiteral("A3=1/1")}));
    EXPECT_EQ(lugares(0), (QStringList{QStringLiteral("A1=7/1"), QStringLiteral("A2=0.0005/0"), QStringLiteral("A3=1/1")}));
    EXPECT_EQ(lugares(0.5), (QStringList{QStringLiteral("A1=7/1"), QStringLiteral("A3=1/1")}));
    estoque::Filtro reservados;
    // With the reserved row counted, A3 goes from 1/1 to 1 + 3 = 4 and 1 + 1 = 2 volumes.
    reservados.contarReservados = true;
    EXPECT_EQ(lugares(0.5, reservados), (QStringList{QStringLiteral("A1=7/1"), QStringLiteral("A3=4/2")}));
}

TYPED_TEST(Saldos, ValueOfASalesRowWithAndWithoutIPI)
{
    const db::Backend b = this->d.backend();
    // Inserts one row of product 'V'. A sale carries a negative quantity, so its value is minus
    // quantity times price; discount and IPI are percentages, and a null QVariant leaves them
    // NULL.
    auto linha = [&](double q, double preco, QVariant desconto, QVariant ipi, const char* fat) {
        db::sql::exec(this->d,
                      QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Preco, Desconto, IPI, Faturado, Tipo) "
                                     "VALUES ('V', ?, ?, ?, ?, ?, 'Saída')"),
                      {q, db::sql::toDb(b, db::FieldType::Money, db::sql::canonical(db::FieldType::Money, preco)),
                       desconto, ipi, QString::fromLatin1(fat)});
    };
    linha(-2, 10, 10.0, 5.0, "1");          // 20 - 2 + 1 - 0.1
    linha(-1, 7, QVariant(), QVariant(), "2");   // no discount, no IPI rate
    linha(3, 4, 0.0, 0.0, "P");             // a returned item: negative value
    linha(-1, 100, 0.0, 10.0, "X");
    auto soma = [&](const QString& expr, const QString& from, const QStringList& codigos) {
        QVariantList v;
        // CondicaoEm writes the condition's text and puts the values it needs into `v`, so it has
        // to run before the statement that binds them.
        const QString cond = estoque::CondicaoEm(QStringLiteral("Faturado"), codigos, v);
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3").arg(expr, from, cond), v);
        // SUM over no rows still returns one row holding NULL, which reads as 0; -999 appears only
        // when the query returns no row at all.
        return q->next() ? q->value(0).toDouble() : -999.0;
    };
    const QStringList todos{"1", "2", "P", "X"};
    EXPECT_NEAR(soma(estoque::ExpressaoValorVenda(true), QStringLiteral("Estoque"), todos), 18.9 + 7 - 12 + 110, 1e-9);
    EXPECT_NEAR(soma(estoque::ExpressaoValorVenda(false), QStringLiteral("Estoque"), todos), 18 + 7 - 12 + 100, 1e-9);
    // The table alias is passed on to qualify the columns. Of the four rows only the one with
    // status "1" is in this group: (20 - 10%) + 5% = 18.9.
    EXPECT_NEAR(soma(estoque::ExpressaoValorVenda(true, QStringLiteral("E")), QStringLiteral("Estoque E"),
                     estoque::GrupoFaturados()), 18.9, 1e-9);
    EXPECT_NEAR(soma(estoque::ExpressaoValorVenda(true), QStringLiteral("Estoque"), estoque::GrupoPendentes()), 7 - 12, 1e-9);
    // Statuses "1", "2" and "P" count here, giving 13.9. The "X" row of 110 is left out, as it is
    // from the two groups above.
    EXPECT_NEAR(soma(estoque::ExpressaoValorVenda(true), QStringLiteral("Estoque"), estoque::GrupoTotaisVendas()),
                18.9 + 7 - 12, 1e-9);
}

TYPED_TEST(Saldos, TypesAreStoredAndComparedAsTheColumnHoldsThem)
{
    EXPECT_EQ(estoque::TipoGravado(QStringLiteral("Transferência")), estoque::tipo::Transferencia);
    for (const QString& t : {estoque::tipo::Transferencia, estoque::tipo::Emprestimo, estoque::tipo::ProducaoE,
                             estoque::tipo::Fracao, estoque::tipo::Balanco, estoque::tipo::Revisao}) {
        // Emptied on each pass, so the count of 1 further down can only come from the type being
        // tested.
        db::sql::exec(this->d, QStringLiteral("DELETE FROM Estoque"));
        db::sql::exec(this->d, QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Tipo) VALUES ('T', 1, ?)"),
                      {estoque::TipoGravado(t)});
        QVariantList v;
        // The type is written through TipoGravado but searched for by its plain constant; the
        // count is 1 only if both end up as the same stored text.
        const QString cond = estoque::CondicaoEm(QStringLiteral("Tipo"), {t}, v);
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE ") + cond, v);
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toInt(), 1) << t.toStdString();
        EXPECT_LE(t.size(), estoque::LarguraTipo);
    }
}

}
