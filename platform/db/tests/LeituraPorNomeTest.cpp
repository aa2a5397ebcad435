// Columns read by name through the layer (each name found once per
// statement) give what reading by index gives: in any case, under an
// alias, and on a statement kept prepared and run again with other values.
// An unknown name reads as null, as Qt's own named read does.
#include "Backends.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

const TableDef& titulosNome()
{
    static const TableDef& t = Schema::add(
        TableDef("TitulosNome").integer("Id").text("Nome", 20).money("Valor").date("Vencimento").primaryKey({"Id"}));
    return t;
}

}

template <class B>
class LeituraPorNome : public dbtest::OnBackend<B> {
protected:
    LeituraPorNome() : dbtest::OnBackend<B>({&titulosNome()}) {}
    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        if (this->HasFatalFailure()) return;
        for (int i = 1; i <= 3; ++i)
            sql::exec(this->d, QStringLiteral("INSERT INTO TitulosNome (Id, Nome, Valor, Vencimento) VALUES (?, ?, ?, ?)"),
                      {i, QStringLiteral("Título %1").arg(i), sql::toDb(B::kind, FieldType::Money, qlonglong(i * 15000)),
                       sql::toDb(B::kind, FieldType::Date, QDate(2026, 12, i))});
    }
};

TYPED_TEST_SUITE(LeituraPorNome, dbtest::Kinds);

TYPED_TEST(LeituraPorNome, DaOQueOIndiceDa)
{
    const QString texto =
        QStringLiteral("SELECT Id, Nome, Valor AS Quantia, Vencimento FROM TitulosNome WHERE Id >= ? ORDER BY Id");
    const struct {
        const char* nome;
        int indice;
    } colunas[] = {{"Id", 0}, {"NOME", 1}, {"nome", 1}, {"Quantia", 2}, {"quantia", 2}, {"Vencimento", 3}};
    // Twice, the second time from a statement kept prepared (inside a
    // transaction on every back-end) with another value bound.
    for (int desde : {1, 2}) {
        SCOPED_TRACE(desde);
        Transaction t(this->d);
        sql::Statement q = sql::exec(this->d, texto, {desde});
        int linhas = 0;
        while (q->next()) {
            ++linhas;
            for (const auto& c : colunas) EXPECT_EQ(q.value(QString::fromLatin1(c.nome)), q->value(c.indice)) << c.nome;
            const sql::Columns porNome(*q);
            EXPECT_EQ(porNome.value(*q, QStringLiteral("Nome")), q->value(1));
            EXPECT_EQ(porNome(QStringLiteral("Vencimento")), 3);
        }
        EXPECT_EQ(linhas, 4 - desde);
        t.commit();
    }
    // A name the result does not have reads as null.
    sql::Statement q = sql::exec(this->d, texto, {3});
    ASSERT_TRUE(q->next());
    EXPECT_FALSE(q.value(QStringLiteral("Inexistente")).isValid());
}
