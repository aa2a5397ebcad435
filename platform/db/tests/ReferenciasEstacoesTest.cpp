// A code and its register row on two workstations. Workstation B is in the
// middle of one write (its transaction open) while workstation A, through
// its table dataset, does the other: B deletes the register row while A
// writes a line that names it, or B writes the line while A deletes the
// row. Neither order leaves a line naming a row that is gone: the second
// waits for the first and then is refused with its message. And a code in
// any of its spellings is found alike by both ends: what the line's check
// takes, the register's delete finds.
#include "Backends.h"

#include "platform/db/Referencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace db;

namespace {

const TableDef& registroRef()
{
    static const TableDef& t =
        Schema::add(TableDef("RegRefEst").text("Codigo", 5).notNull().text("Nome", 30).primaryKey({"Codigo"}));
    return t;
}

const TableDef& linhasRef()
{
    static const TableDef& t = Schema::add(TableDef("LinRefEst")
                                               .autoIncrement("Chave")
                                               .text("Documento", 10)
                                               .text("Codigo", 5)
                                               .references("RegRefEst", "Codigo")
                                               .primaryKey({"Chave"}));
    return t;
}

// What a write gave: "gravado", or the kind of refusal.
QString desfecho(const std::function<void()>& f)
{
    try {
        f();
        return QStringLiteral("gravado");
    } catch (const EmUso&) {
        return QStringLiteral("em uso");
    } catch (const CodigoInexistente&) {
        return QStringLiteral("inexistente");
    } catch (const Error& e) {
        return e.conflict || e.mensagem() == busyMessage() ? QStringLiteral("ocupado") : QStringLiteral("erro: ") + e.mensagem();
    }
}

template <class B>
class ReferenciasEstacoes : public dbtest::OnBackend<B> {
protected:
    ReferenciasEstacoes() : dbtest::OnBackend<B>({&registroRef(), &linhasRef()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        esperaAntes = busyWaitMs();
        // A wait of a second is enough to see who waits for whom.
        setBusyWaitMs(1000);
        outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
        sql::exec(this->d, QStringLiteral("INSERT INTO RegRefEst (Codigo, Nome) VALUES ('R7', 'Sete')"));
    }
    void TearDown() override
    {
        setBusyWaitMs(esperaAntes);
        if (outra) {
            sql::dropCache(outra->connectionName());
            outra->close();
        }
    }

    int contar(const QString& sql, const QVariantList& v = {})
    {
        sql::Statement q = sql::exec(this->d, sql, v);
        return q->next() ? q->value(0).toInt() : -1;
    }
    // Lines naming a code that no register row has.
    int orfas()
    {
        return contar(QStringLiteral("SELECT COUNT(*) FROM LinRefEst l WHERE TRIM(l.Codigo) <> '' AND NOT EXISTS "
                                     "(SELECT 1 FROM RegRefEst r WHERE r.Codigo = l.Codigo)"));
    }
    QString inserirLinha(Table& linhas, const QVariant& codigo)
    {
        linhas.Insert();
        linhas.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("000123"));
        linhas.FieldByName(QStringLiteral("Codigo")).SetValue(codigo);
        const QString r = desfecho([&] { linhas.Post(); });
        if (linhas.state() != State::Browse) linhas.Cancel();
        return r;
    }

    int esperaAntes = 0;
    std::unique_ptr<Database> outra;
};

TYPED_TEST_SUITE(ReferenciasEstacoes, dbtest::Kinds);

TYPED_TEST(ReferenciasEstacoes, ALineWaitsForADeleteUnderWayAndIsThenRefused)
{
    // B deletes the register row: checked unused, deleted, not yet committed.
    auto t = std::make_unique<Transaction>(*this->outra, ReservaDeUso(*this->outra, QStringLiteral("RegRefEst")));
    ConferirSemUso(*this->outra, QStringLiteral("RegRefEst"), [](const QString&) { return QVariant(QStringLiteral("R7")); });
    sql::exec(*this->outra, QStringLiteral("DELETE FROM RegRefEst WHERE Codigo = 'R7'"));

    // A's line naming it waits for B, and is not written meanwhile.
    Table linhas(this->d, QStringLiteral("LinRefEst"));
    linhas.Open();
    EXPECT_EQ(this->inserirLinha(linhas, QStringLiteral("R7")), QStringLiteral("ocupado"));
    t->commit();
    t.reset();
    // Once B is done, the code names no row: refused.
    EXPECT_EQ(this->inserirLinha(linhas, QStringLiteral("R7")), QStringLiteral("inexistente"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LinRefEst")), 0);
    EXPECT_EQ(this->orfas(), 0);
}

TYPED_TEST(ReferenciasEstacoes, ADeleteWaitsForALineUnderWayAndIsThenRefused)
{
    // B writes a line naming the row, as a rule writer does: written, then
    // checked, not yet committed.
    auto t = std::make_unique<Transaction>(*this->outra);
    sql::exec(*this->outra, QStringLiteral("INSERT INTO LinRefEst (Documento, Codigo) VALUES ('000124', 'R7')"));
    ConferirCodigos(*this->outra, QStringLiteral("LinRefEst"), {QStringLiteral("Codigo")}, {QStringLiteral("R7")});

    // A deletes the row through its dataset: it waits for B, deletes nothing.
    Table registro(this->d, QStringLiteral("RegRefEst"));
    registro.Open();
    ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
    const QString durante = desfecho([&] { registro.Delete(); });
    EXPECT_NE(durante, QStringLiteral("gravado"));
    t->commit();
    t.reset();
    // Once B's line is there, the row is in use.
    registro.Refresh();
    ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
    EXPECT_EQ(desfecho([&] { registro.Delete(); }), QStringLiteral("em uso"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM RegRefEst")), 1);
    EXPECT_EQ(this->orfas(), 0);
}

TYPED_TEST(ReferenciasEstacoes, ARegisterCodeInUseIsNotRenamed)
{
    sql::exec(this->d, QStringLiteral("INSERT INTO LinRefEst (Documento, Codigo) VALUES ('000124', 'R7')"));
    Table registro(this->d, QStringLiteral("RegRefEst"));
    registro.Open();
    ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
    // A new code for the row a line names takes the row from under the line.
    registro.Edit();
    registro.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("R8"));
    QString mensagem;
    try {
        registro.Post();
    } catch (const EmUso& e) {
        mensagem = e.mensagem();
    }
    if (registro.state() != State::Browse) registro.Cancel();
    EXPECT_EQ(mensagem, QStringLiteral("Não é possível alterar o código \"R7\" do cadastro RegRefEst: está em uso em LinRefEst, "
                                       "documento 000124."));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM RegRefEst WHERE Codigo = 'R7'")), 1);
    EXPECT_EQ(this->orfas(), 0);
    // Its other columns change; and a code no line names changes too.
    ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
    registro.Edit();
    registro.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("Sete novo"));
    EXPECT_EQ(desfecho([&] { registro.Post(); }), QStringLiteral("gravado"));
    sql::exec(this->d, QStringLiteral("DELETE FROM LinRefEst"));
    registro.Refresh();
    ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
    registro.Edit();
    registro.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("R8"));
    EXPECT_EQ(desfecho([&] { registro.Post(); }), QStringLiteral("gravado"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM RegRefEst WHERE Codigo = 'R8'")), 1);
}

// Each spelling of a code a clerk may type: what the line's check takes,
// the register's delete finds; what it refuses names no row. An empty or
// blank code names none.
TYPED_TEST(ReferenciasEstacoes, EverySpellingOfACodeIsOneCodeAtBothEnds)
{
    const char* nomeBanco = TypeParam::kind == Backend::SQLite ? "SQLite" : "Firebird";
    Table linhas(this->d, QStringLiteral("LinRefEst"));
    linhas.Open();
    Table registro(this->d, QStringLiteral("RegRefEst"));
    registro.Open();
    for (const QVariant& codigo : {QVariant(QStringLiteral("R7")), QVariant(QStringLiteral("R7 ")), QVariant(QStringLiteral(" R7")),
                                   QVariant(QStringLiteral("r7")), QVariant(QStringLiteral("R07")), QVariant(QString()),
                                   QVariant(QStringLiteral("  ")), QVariant(QMetaType(QMetaType::QString))}) {
        SCOPED_TRACE(qPrintable(QLatin1Char('"') + codigo.toString() + QLatin1Char('"')));
        sql::exec(this->d, QStringLiteral("DELETE FROM LinRefEst"));
        const QString escrita = this->inserirLinha(linhas, codigo);
        ASSERT_TRUE(escrita == u"gravado" || escrita == u"inexistente") << qPrintable(escrita);
        const bool nomeia = escrita == u"gravado" && !codigo.toString().trimmed().isEmpty();
        registro.Refresh();
        ASSERT_TRUE(registro.Locate(QStringLiteral("Codigo"), QStringLiteral("R7")));
        const QString exclusao = desfecho([&] {
            Transaction t(this->d);
            registro.Delete();
            t.rollback();
        });
        EXPECT_EQ(exclusao, nomeia ? QStringLiteral("em uso") : QStringLiteral("gravado")) << qPrintable(escrita);
        EXPECT_EQ(this->orfas(), 0);
        std::printf("GRAFIA|%s|\"%s\"|linha: %s|exclusão: %s\n", nomeBanco, qPrintable(codigo.toString()), qPrintable(escrita),
                    qPrintable(exclusao));
        registro.Refresh();
    }
}

}
