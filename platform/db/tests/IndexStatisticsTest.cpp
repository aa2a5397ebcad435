// Index statistics at start-up. An index built on an empty table keeps no
// selectivity on Firebird until it is worked out again, and the optimizer
// plans as if it matched next to nothing; the refresh works it out from the
// rows there are, once a day per database. SQLite keeps none: nothing is done.
#include "Backends.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& visitas()
{
    static const TableDef& t = Schema::add(TableDef("Visitas_Estat")
                                               .autoIncrement("Id")
                                               .text("Cidade", 10)
                                               .index({"Cidade"}, false, QStringLiteral("IX_Visitas_Estat_Cidade")));
    return t;
}

const QDate kHojeEstat(2026, 12, 15);

template <class B>
class IndexStatistics : public dbtest::OnBackend<B> {
protected:
    IndexStatistics() : dbtest::OnBackend<B>({&visitas()}) {}

    // Rows spread over `cidades` distinct values of the indexed column.
    void inserir(int linhas, int cidades)
    {
        for (int i = 0; i < linhas; ++i)
            sql::exec(this->d, QStringLiteral("INSERT INTO Visitas_Estat (Cidade) VALUES (?)"),
                      {QStringLiteral("C%1").arg(i % cidades)});
    }

    double selectividade()
    {
        sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                                     {QStringLiteral("IX_VISITAS_ESTAT_CIDADE")});
        EXPECT_TRUE(q->next());
        return q->value(0).toDouble();
    }
};

TYPED_TEST_SUITE(IndexStatistics, dbtest::Kinds);

TYPED_TEST(IndexStatistics, RefreshedFromTheRowsOnceADay)
{
    if (TypeParam::kind == Backend::SQLite) {
        this->inserir(10, 2);
        EXPECT_FALSE(refreshStatistics(this->d, kHojeEstat));
        return;
    }
    // Built on the empty table: no statistics, whatever rows come later.
    this->inserir(200, 4);
    EXPECT_EQ(this->selectividade(), 0.0);

    EXPECT_TRUE(refreshStatistics(this->d, kHojeEstat));
    EXPECT_NEAR(this->selectividade(), 1.0 / 4, 1e-6);

    // The same day again does nothing: the rows added since do not count yet.
    this->inserir(200, 40);
    EXPECT_FALSE(refreshStatistics(this->d, kHojeEstat));
    EXPECT_NEAR(this->selectividade(), 1.0 / 4, 1e-6);

    // The next day they do; so does a day before (a clock set back).
    EXPECT_TRUE(refreshStatistics(this->d, kHojeEstat.addDays(1)));
    EXPECT_NEAR(this->selectividade(), 1.0 / 40, 1e-6);
    EXPECT_FALSE(refreshStatistics(this->d, kHojeEstat.addDays(1)));
    EXPECT_TRUE(refreshStatistics(this->d, kHojeEstat.addDays(-3)));
}

}
