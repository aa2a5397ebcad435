/*
 * Keeps a punctuation-free copy of each client's CGC in DigitosCGC and searches it.
 * GarantirDigitosCGC installs the triggers of the back-end in use, then compares row counts and
 * refills the table if they differ. Triggers and refill share the expression built by digitos(),
 * so a row has the same form whichever wrote it. Both DigitosCGC and Cad_Clientes must exist
 * before that call.
 */
#include "core/DigitosCGC.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace core {

namespace {

const QString kTabela = QStringLiteral("DigitosCGC");

// The digits of a tax number as both back-ends compute them.
QString digitos(const QString& coluna)
{
    // The nested calls strip dots, slashes, hyphens and spaces in turn: '12.345/6-7 8' becomes
    // '12345678'. Other characters stay, and a null column gives null. The argument is pasted in
    // as SQL, so it must be a column expression and not a value.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(%1, '.', ''), '/', ''), '-', ''), ' ', '')").arg(coluna);
}

qint64 contar(db::Database& banco, const QString& tabela)
{
    // The table names are this file's own.
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela));
    const qint64 n = q->next() ? q->value(0).toLongLong() : 0;
    db::sql::checkFetch(*q);
    return n;
}

void criarGatilhosSQLite(db::Database& banco)
{
    const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name = ?");
    // The SELECT with WHERE, in place of VALUES, writes no row when the client code is null. OR
    // REPLACE overwrites a row already held under the same primary key.
    const QString novo = QStringLiteral("INSERT OR REPLACE INTO DigitosCGC (Cliente, Digitos) SELECT NEW.Cliente, %1 "
                                        "WHERE NEW.Cliente IS NOT NULL;")
                             .arg(digitos(QStringLiteral("NEW.CGC")));
    if (!db::sql::hasRow(banco, sql, {QStringLiteral("TR_DigitosCGC_I")}))
        db::sql::execDirect(banco, QStringLiteral("CREATE TRIGGER TR_DigitosCGC_I AFTER INSERT ON Cad_Clientes BEGIN %1 END")
                                       .arg(novo));
    // A SQLite trigger serves one kind of event, hence three of them, each looked up separately.
    // This one fires only when an UPDATE names Cliente or CGC. It deletes by the old code first:
    // if a client goes from A1 to B2, the A1 row would otherwise remain.
    if (!db::sql::hasRow(banco, sql, {QStringLiteral("TR_DigitosCGC_U")}))
        db::sql::execDirect(banco, QStringLiteral("CREATE TRIGGER TR_DigitosCGC_U AFTER UPDATE OF Cliente, CGC ON Cad_Clientes "
                                                  "BEGIN DELETE FROM DigitosCGC WHERE Cliente = OLD.Cliente; %1 END")
                                       .arg(novo));
    if (!db::sql::hasRow(banco, sql, {QStringLiteral("TR_DigitosCGC_D")}))
        db::sql::execDirect(banco, QStringLiteral("CREATE TRIGGER TR_DigitosCGC_D AFTER DELETE ON Cad_Clientes "
                                                  "BEGIN DELETE FROM DigitosCGC WHERE Cliente = OLD.Cliente; END"));
}

void criarGatilhoFirebird(db::Database& banco)
{
    const auto existe = [&] {
        // Firebird stores unquoted identifiers in upper case, so the lookup uses that form
        // although CREATE TRIGGER below spells the name in mixed case.
        return db::sql::hasRow(banco, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                               {QStringLiteral("TR_DIGITOSCGC")});
    };
    if (existe()) return;
    try {
        // An update that leaves both code and CGC alone exits early; IS NOT DISTINCT FROM treats
        // two nulls as equal, where = would not. Otherwise the old row is deleted unless
        // inserting, and the new one is written unless deleting.
        db::sql::execDirect(
            banco, QStringLiteral("CREATE TRIGGER TR_DigitosCGC FOR Cad_Clientes ACTIVE AFTER INSERT OR UPDATE OR DELETE "
                                  "POSITION 0 AS BEGIN "
                                  "IF (UPDATING AND NEW.Cliente IS NOT DISTINCT FROM OLD.Cliente "
                                  "AND NEW.CGC IS NOT DISTINCT FROM OLD.CGC) THEN EXIT; "
                                  "IF (NOT INSERTING) THEN DELETE FROM DigitosCGC WHERE Cliente = OLD.Cliente; "
                                  "IF (NOT DELETING AND NEW.Cliente IS NOT NULL) THEN "
                                  "UPDATE OR INSERT INTO DigitosCGC (Cliente, Digitos) VALUES (NEW.Cliente, %1) "
                                  "MATCHING (Cliente); END")
                           .arg(digitos(QStringLiteral("NEW.CGC"))));
    } catch (const db::Error&) {
        // Another station starting at the same moment made it first.
        if (!existe()) throw;
    }
}

void criarGatilhoSqlServer(db::Database& banco)
{
    if (db::sql::hasRow(banco, QStringLiteral("SELECT 1 FROM sys.triggers WHERE name = ?"), {QStringLiteral("TR_DigitosCGC")}))
        return;
    // One trigger for the three writes, over the rows each statement wrote.
    db::sql::execDirect(banco, QStringLiteral("CREATE TRIGGER TR_DigitosCGC ON Cad_Clientes AFTER INSERT, UPDATE, DELETE AS "
                                              "BEGIN SET NOCOUNT ON; "
                                              "DELETE FROM DigitosCGC WHERE Cliente IN "
                                              "(SELECT Cliente FROM deleted UNION SELECT Cliente FROM inserted); "
                                              "INSERT INTO DigitosCGC (Cliente, Digitos) SELECT Cliente, %1 FROM inserted "
                                              "WHERE Cliente IS NOT NULL; END")
                                   .arg(digitos(QStringLiteral("CGC"))));
}

}

void DeclararTabelaDigitosCGC()
{
    // The key on Cliente is what SQLite's INSERT OR REPLACE goes by to find the row to overwrite.
    db::Schema::add(db::TableDef(kTabela).text("Cliente", 5).notNull().text("Digitos", 20).primaryKey({"Cliente"}));
}

void GarantirDigitosCGC(db::Database& banco)
{
    switch (banco.backend()) {
    case db::Backend::Firebird: criarGatilhoFirebird(banco); break;
    case db::Backend::ODBC: criarGatilhoSqlServer(banco); break;
    case db::Backend::SQLite: criarGatilhosSQLite(banco); break;
    }
    // The counts are taken after the triggers exist, so clients written from then on are already
    // being copied. Equal counts end the work without comparing contents.
    if (contar(banco, kTabela) == contar(banco, QStringLiteral("Cad_Clientes"))) return;
    db::inTransaction(banco, [&] {
        db::sql::exec(banco, QStringLiteral("DELETE FROM DigitosCGC"));
        db::sql::exec(banco, QStringLiteral("INSERT INTO DigitosCGC (Cliente, Digitos) SELECT Cliente, %1 FROM Cad_Clientes "
                                            "WHERE Cliente IS NOT NULL")
                                 .arg(digitos(QStringLiteral("CGC"))));
    });
}

QString PrimeiroClienteComDigitosCGC(db::Database& banco, const QString& digitos)
{
    const db::Backend b = banco.backend();
    // The wildcards on both sides match the digits anywhere: 345 finds 12345678. The text after
    // limitHead starts at the column name, so that helper must supply the SELECT. ORDER BY is what
    // makes the single row kept the lowest code.
    db::sql::Statement st = db::sql::exec(banco,
                                          db::sql::limitHead(b, 1) +
                                              QStringLiteral("Cliente FROM DigitosCGC WHERE Digitos LIKE ? ORDER BY Cliente") +
                                              db::sql::limitTail(b, 1),
                                          {u'%' + digitos + u'%'});
    const QString r = st->next() ? st->value(0).toString() : QString();
    db::sql::checkFetch(*st);
    return r;
}

}
