#include "platform/db/Schema.h"

#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <QDateTime>
#include <map>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <cstdio>

namespace db {

namespace {
// Words reserved on one of our back-ends that look like Portuguese or English
// column names; a declaration using one is refused so that unquoted SQL runs
// everywhere.
const QSet<QString>& reserved()
{
    static const QSet<QString> w = {
        "ADD", "ALL", "ALTER", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CHAR", "CHECK",
        "COLUMN", "CONSTRAINT", "COUNT", "CREATE", "CROSS", "CURRENT", "DATE", "DAY", "DEFAULT",
        "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "EXISTS", "FILTER", "FOR",
        "FOREIGN", "FROM", "FULL", "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSERT",
        "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "MINUTE", "MONTH", "NOT", "NULL", "OF",
        "ON", "OR", "ORDER", "POSITION", "PRIMARY", "REFERENCES", "RIGHT", "ROWS", "SECOND",
        "SELECT", "SET", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO", "UNION", "UNIQUE",
        "UPDATE", "USER", "VALUE", "VALUES", "WHEN", "WHERE", "WITH", "YEAR", "ROW", "TYPE",
        "PASSWORD", "SIZE", "SECTION", "LEVEL", "SCHEMA", "SIMILAR",
    };
    return w;
}

void checkName(const QString& what, const QString& n)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!plain.match(n).hasMatch() || reserved().contains(n.toUpper()))
        throw Error(QStringLiteral("Nome de %1 inválido na declaração do banco: \"%2\".").arg(what, n));
}

std::map<QString, TableDef>& registry()
{
    static std::map<QString, TableDef> r;
    return r;
}

QString literal(Backend b, const ColumnDef& c)
{
    const QVariant v = sql::toDb(b, c.type, c.defaultValue);
    switch (c.type) {
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Money: return Currency::fromRaw(sql::fromDb(b, c.type, c.defaultValue).toLongLong()).toPlainString(4);
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toString();
        if (c.type == FieldType::Date && b != Backend::SQLite) s = v.toDate().toString(Qt::ISODate);
        if (c.type == FieldType::DateTime && b != Backend::SQLite)
            s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        s.replace('\'', QStringLiteral("''"));   // declared in code, but never trust quoting to luck
        return '\'' + s + '\'';
    }
    }
}
}

TableDef::TableDef(QString name) : m_name(std::move(name)) { checkName(QStringLiteral("tabela"), m_name); }

TableDef& TableDef::add(const QString& name, FieldType t, int size)
{
    checkName(QStringLiteral("coluna"), name);
    if (column(name)) throw Error(QStringLiteral("Coluna \"%1\" declarada duas vezes em %2.").arg(name, m_name));
    ColumnDef c;
    c.name = name;
    c.type = t;
    c.size = size;
    c.numero = DominioPadrao(t);
    m_columns.append(c);
    return *this;
}

formato::CampoNumero DominioPadrao(FieldType t)
{
    switch (t) {
    case FieldType::Money: return formato::Dinheiro(2, formato::Sinal::Com);
    case FieldType::Integer: return formato::Inteiro(formato::Sinal::Com);
    default: return formato::Real(-1, formato::Sinal::Com);
    }
}

TableDef& TableDef::text(const QString& n, int size) { return add(n, FieldType::Text, size); }
TableDef& TableDef::integer(const QString& n) { return add(n, FieldType::Integer); }
TableDef& TableDef::autoIncrement(const QString& n)
{
    add(n, FieldType::Integer);
    m_columns.last().autoIncrement = true;
    m_columns.last().notNull = true;
    m_primaryKey = {n};
    return *this;
}
TableDef& TableDef::money(const QString& n) { return add(n, FieldType::Money); }
TableDef& TableDef::real(const QString& n) { return add(n, FieldType::Float); }
TableDef& TableDef::date(const QString& n) { return add(n, FieldType::Date); }
TableDef& TableDef::dateTime(const QString& n) { return add(n, FieldType::DateTime); }
TableDef& TableDef::boolean(const QString& n) { return add(n, FieldType::Boolean, 1); }
TableDef& TableDef::memo(const QString& n) { return add(n, FieldType::Memo); }
TableDef& TableDef::blob(const QString& n) { return add(n, FieldType::Blob); }
TableDef& TableDef::notNull() { m_columns.last().notNull = true; return *this; }
TableDef& TableDef::defaultValue(const QVariant& v) { m_columns.last().defaultValue = v; return *this; }

namespace {
void numeroDeclarado(const TableDef& t, const ColumnDef& c, const char* o)
{
    if (c.type != FieldType::Money && c.type != FieldType::Float && c.type != FieldType::Integer)
        throw Error(QStringLiteral("%1 declarado em %2.%3, que não é numérica.").arg(QLatin1String(o), t.name(), c.name));
}
}

TableDef& TableDef::places(int n)
{
    ColumnDef& c = m_columns.last();
    numeroDeclarado(*this, c, "places");
    if (c.type == FieldType::Integer || n < (c.type == FieldType::Money ? 0 : -1) || n > (c.type == FieldType::Money ? 4 : 15))
        throw Error(QStringLiteral("%1 casas declaradas em %2.%3.").arg(n).arg(m_name, c.name));
    c.numero.casas = n;
    return *this;
}

TableDef& TableDef::withoutSign()
{
    ColumnDef& c = m_columns.last();
    numeroDeclarado(*this, c, "withoutSign");
    c.numero.comSinal = false;
    return *this;
}

TableDef& TableDef::references(const QString& table, const QString& column)
{
    if (m_columns.isEmpty()) throw Error(QStringLiteral("references sem coluna em %1.").arg(m_name));
    return references(m_columns.last().name, table, column);
}

TableDef& TableDef::displayName(const QString& nome)
{
    m_nomeExibido = nome;
    return *this;
}

TableDef& TableDef::references(const QString& coluna, const QString& table, const QString& column, const QString& rotulo,
                               const QStringList& proprios)
{
    checkName(QStringLiteral("tabela"), table);
    checkName(QStringLiteral("coluna"), column);
    for (ColumnDef& c : m_columns)
        if (c.name.compare(coluna, Qt::CaseInsensitive) == 0) {
            c.refTable = table;
            c.refColumn = column;
            if (!rotulo.isEmpty()) c.rotulo = rotulo;
            c.refProprios = proprios;
            return *this;
        }
    throw Error(QStringLiteral("Referência de %1 cita coluna inexistente \"%2\".").arg(m_name, coluna));
}

TableDef& TableDef::percentage(int n, formato::Sinal sinal)
{
    ColumnDef& c = m_columns.last();
    if (c.type != FieldType::Float) throw Error(QStringLiteral("percentage declarado em %1.%2, que não é real.").arg(m_name, c.name));
    if (n < -1 || n > 12) throw Error(QStringLiteral("%1 casas declaradas em %2.%3.").arg(n).arg(m_name, c.name));
    c.numero = formato::Percentual(n, sinal);
    return *this;
}

TableDef& TableDef::primaryKey(const QStringList& cols)
{
    for (const QString& c : cols)
        if (!column(c)) throw Error(QStringLiteral("Chave de %1 cita coluna inexistente \"%2\".").arg(m_name, c));
    m_primaryKey = cols;
    for (ColumnDef& c : m_columns)
        if (cols.contains(c.name, Qt::CaseInsensitive)) c.notNull = true;
    return *this;
}

TableDef& TableDef::index(const QStringList& cols, bool unique, const QString& name)
{
    for (const QString& c : cols)
        if (!column(c)) throw Error(QStringLiteral("Índice de %1 cita coluna inexistente \"%2\".").arg(m_name, c));
    if (!name.isEmpty()) checkName(QStringLiteral("índice"), name);
    m_indexes.append(IndexDef{name, cols, unique});
    return *this;
}

TableDef& TableDef::retiredIndex(const QString& name)
{
    checkName(QStringLiteral("índice"), name);
    m_retired.append(name);
    return *this;
}

const ColumnDef* TableDef::column(const QString& n) const
{
    for (const ColumnDef& c : m_columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

namespace {
std::atomic<quint64>& versaoDasDeclaracoes()
{
    static std::atomic<quint64> v{1};
    return v;
}
}

quint64 Schema::versao() { return versaoDasDeclaracoes().load(std::memory_order_acquire); }

const TableDef& Schema::add(TableDef t)
{
    const QString k = t.name().toUpper();
    versaoDasDeclaracoes().fetch_add(1, std::memory_order_acq_rel);
    return registry().insert_or_assign(k, std::move(t)).first->second;
}

const TableDef* Schema::find(const QString& table)
{
    auto it = registry().find(table.toUpper());
    return it == registry().end() ? nullptr : &it->second;
}

formato::CampoNumero DominioDe(const QString& tabela, const QString& coluna)
{
    const TableDef* t = Schema::find(tabela);
    const ColumnDef* c = t ? t->column(coluna) : nullptr;
    if (!c) throw Error(QStringLiteral("Campo \"%1.%2\" não declarado.").arg(tabela, coluna));
    return c->numero;
}

QList<const TableDef*> Schema::all()
{
    QList<const TableDef*> r;
    for (const auto& [k, t] : registry()) r.append(&t);
    return r;
}

namespace ddl {

QString columnType(Backend b, const ColumnDef& c)
{
    const bool lite = b == Backend::SQLite;
    switch (c.type) {
    case FieldType::Text: case FieldType::Boolean: return QStringLiteral("VARCHAR(%1)").arg(qMax(1, c.size));
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Money: return lite ? QStringLiteral("REAL") : QStringLiteral("NUMERIC(18,4)");
    case FieldType::Float:
        return lite ? QStringLiteral("REAL") : b == Backend::ODBC ? QStringLiteral("FLOAT") : QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date: return lite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    case FieldType::DateTime:
        return lite ? QStringLiteral("TEXT") : b == Backend::ODBC ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
        return lite ? QStringLiteral("TEXT") : b == Backend::ODBC ? QStringLiteral("VARCHAR(MAX)") : QStringLiteral("BLOB SUB_TYPE TEXT");
    case FieldType::Blob:
        return lite ? QStringLiteral("BLOB") : b == Backend::ODBC ? QStringLiteral("VARBINARY(MAX)") : QStringLiteral("BLOB SUB_TYPE BINARY");
    }
    return {};
}

QString columnDefinition(Backend b, const ColumnDef& c)
{
    QString s = c.name + ' ';
    if (c.autoIncrement) {
        switch (b) {
        case Backend::SQLite: return s + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case Backend::Firebird: return s + QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL");
        case Backend::ODBC: return s + QStringLiteral("INTEGER IDENTITY(1,1) NOT NULL");
        }
    }
    s += columnType(b, c);
    // Firebird wants DEFAULT before NOT NULL; the others accept that order too.
    if (c.defaultValue.isValid()) s += QStringLiteral(" DEFAULT ") + literal(b, c);
    if (c.notNull) s += QStringLiteral(" NOT NULL");
    return s;
}

namespace {
// The CREATE TABLE of `t` under another name, with extra column definitions
// after the declared ones (the rebuild of a table keeps columns it no longer
// declares).
QString createTableAs(Backend b, const TableDef& t, const QString& name, const QStringList& extra)
{
    QStringList parts;
    bool keyInColumn = false;
    for (const ColumnDef& c : t.columns()) {
        parts << columnDefinition(b, c);
        if (c.autoIncrement && b == Backend::SQLite) keyInColumn = true;
    }
    parts << extra;
    if (!t.primaryKeyColumns().isEmpty() && !keyInColumn)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKeyColumns().join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}
}

QString createTable(Backend b, const TableDef& t) { return createTableAs(b, t, t.name(), {}); }

QString addColumn(Backend b, const TableDef& t, const ColumnDef& c)
{
    return QStringLiteral("ALTER TABLE %1 ADD %2%3")
        .arg(t.name(), b == Backend::SQLite ? QStringLiteral("COLUMN ") : QString(), columnDefinition(b, c));
}

QString indexName(const TableDef& t, int i)
{
    const IndexDef& x = t.indexes()[i];
    if (!x.name.isEmpty()) return x.name;
    // Index names are global on our back-ends and limited to 31 characters.
    QString n = QStringLiteral("IX_%1_%2").arg(t.name()).arg(i + 1);
    if (n.size() > 31) n = QStringLiteral("IX_%1_%2").arg(t.name().left(31 - 4 - QString::number(i + 1).size())).arg(i + 1);
    return n;
}

QString createIndex(Backend, const TableDef& t, int i)
{
    const IndexDef& x = t.indexes()[i];
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(x.unique ? QStringLiteral("UNIQUE ") : QString(), indexName(t, i), t.name(),
             x.columns.join(QStringLiteral(", ")));
}

}

namespace ddl {
QSet<QString> existingIndexes(Database& db)
{
    QSet<QString> r;
    QString text;
    switch (db.backend()) {
    case Backend::SQLite: text = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"); break;
    case Backend::Firebird: text = QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"); break;
    case Backend::ODBC: text = QStringLiteral("SELECT name FROM sys.indexes"); break;
    }
    sql::Statement q = sql::exec(db, text);
    while (q->next()) r.insert(q->value(0).toString().trimmed().toUpper());
    return r;
}
}

namespace {
// A Firebird object name made of a prefix, the table and the column, within
// the 31 characters Firebird allows; a long pair is shortened and told apart
// by a checksum of the whole.
QString fbObjectName(const QString& prefix, const TableDef& t, const ColumnDef& c)
{
    QString n = prefix + t.name() + '_' + c.name;
    if (n.size() <= 31) return n.toUpper();
    const QString sum = QString::number(qChecksum(n.toUpper().toUtf8()), 16).toUpper();
    return (prefix + t.name() + '_' + c.name).left(31 - 1 - sum.size()).toUpper() + '_' + sum;
}

// Firebird cannot add an identity column to a table with rows (identity
// columns are NOT NULL there). The key is added as a plain INTEGER, the rows
// are numbered, and a sequence with a BEFORE INSERT trigger gives new rows
// the next number, which INSERT ... RETURNING reads back as it does an
// identity's. Every step checks what is already there, so an ensure stopped
// halfway is finished by the next one.
void fbFinishAutoIncrement(Database& db, const TableDef& t, const ColumnDef& c)
{
    const QString table = t.name().toUpper(), column = c.name.toUpper();
    sql::Statement f = sql::exec(db,
        QStringLiteral("SELECT RDB$IDENTITY_TYPE, RDB$NULL_FLAG FROM RDB$RELATION_FIELDS "
                       "WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
        {table, column});
    if (!f->next()) return;
    const bool identity = !f->value(0).isNull();
    const bool notNull = f->value(1).toInt() == 1;
    f->finish();
    if (identity) return;   // created with the table

    const QString seq = fbObjectName(QStringLiteral("SQ_"), t, c);
    const QString trg = fbObjectName(QStringLiteral("TA_"), t, c);
    if (!sql::hasRow(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {seq}))
        sql::execDirect(db, QStringLiteral("CREATE SEQUENCE %1").arg(seq));
    // The sequence stands at the highest key already given (GEN_ID with a
    // step moves it the same way on every server version); then the rows
    // still without a key take the next numbers, in one statement.
    qlonglong highest = 0, current = 0;
    {
        sql::Statement q = sql::exec(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0), GEN_ID(%2, 0) FROM %3")
                                             .arg(c.name, seq, t.name()));
        if (q->next()) {
            highest = q->value(0).toLongLong();
            current = q->value(1).toLongLong();
        }
        sql::checkFetch(*q);
    }
    if (current < highest) {
        sql::Statement q = sql::exec(db, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(seq).arg(highest - current));
        q->next();
        sql::checkFetch(*q);
    }
    sql::exec(db, QStringLiteral("UPDATE %1 SET %2 = GEN_ID(%3, 1) WHERE %2 IS NULL").arg(t.name(), c.name, seq));
    if (!sql::hasRow(db, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"), {trg}))
        sql::execDirect(db, QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
                                           "IF (NEW.%3 IS NULL) THEN NEW.%3 = GEN_ID(%4, 1); END")
                                .arg(trg, t.name(), c.name, seq));
    if (!notNull) sql::execDirect(db, QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(t.name(), c.name));
    // The declared key, unless the table already has one of its own.
    if (t.primaryKeyColumns().size() == 1 && t.primaryKeyColumns()[0].compare(c.name, Qt::CaseInsensitive) == 0
        && !sql::hasRow(db, QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
                                     "WHERE RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                  {table}))
        sql::execDirect(db, QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (%2)")
                                .arg(t.name(), t.primaryKeyColumns().join(QStringLiteral(", "))));
}

// SQLite cannot add an INTEGER PRIMARY KEY column to a table: the table is
// built again under its declaration, in one transaction. Columns the old
// table has and the declaration lacks are kept with their old type, the rows
// are copied in their order (the new key numbers them) and the old table is
// dropped with its indexes, which the index step then creates again.
void sqliteRebuild(Database& db, const TableDef& t)
{
    struct OldColumn { QString name, type; };
    QList<OldColumn> old;
    {
        sql::Statement q = sql::exec(db, QStringLiteral("PRAGMA table_info(%1)").arg(t.name()));
        while (q->next()) old.append({q->value(1).toString(), q->value(2).toString()});
        sql::checkFetch(*q);
    }
    sql::dropCache(db.connectionName());   // no cached statement may hold the old table
    QStringList extra, into, from;
    for (const OldColumn& o : old) {
        if (const ColumnDef* c = t.column(o.name)) {
            into << c->name;
            // A declared not-null column with a default takes it where an
            // old row has none, as an added column would.
            from << (c->notNull && c->defaultValue.isValid()
                         ? QStringLiteral("COALESCE(%1, %2)").arg(c->name, literal(Backend::SQLite, *c))
                         : c->name);
        } else {
            extra << (o.name + ' ' + o.type).trimmed();
            into << o.name;
            from << o.name;
        }
    }
    const QString temp = t.name() + QStringLiteral("_Reconstrucao");
    Transaction tx(db);
    sql::execDirect(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(temp));
    sql::execDirect(db, ddl::createTableAs(Backend::SQLite, t, temp, extra));
    sql::execDirect(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                            .arg(temp, into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), t.name()));
    sql::execDirect(db, QStringLiteral("DROP TABLE %1").arg(t.name()));
    sql::execDirect(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, t.name()));
    tx.commit();
}
}

namespace {
// The columns of every table, read once: (table, column) upper-cased ->
// whether it is an identity column (Firebird only; false elsewhere).
QHash<QString, QHash<QString, bool>> existingColumns(Database& db, const QList<const TableDef*>& tables,
                                                       const QSet<QString>& have)
{
    QHash<QString, QHash<QString, bool>> r;
    if (db.backend() == Backend::Firebird) {
        // One query for the whole catalogue instead of one per table: on a
        // server each is a round trip, at every start-up.
        sql::Statement q = sql::exec(db, QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), RDB$IDENTITY_TYPE FROM RDB$RELATION_FIELDS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (q->next())
            r[q->value(0).toString().toUpper()].insert(q->value(1).toString().toUpper(), !q->value(2).isNull());
        sql::checkFetch(*q);
        return r;
    }
    for (const TableDef* t : tables) {
        if (!have.contains(t->name().toUpper())) continue;
        const QSqlRecord rec = db.connection().record(t->name());
        auto& cols = r[t->name().toUpper()];
        for (int i = 0; i < rec.count(); ++i) cols.insert(rec.fieldName(i).toUpper(), false);
    }
    return r;
}

// A stop the progress asked for.
Error interrupted()
{
    return Error(QStringLiteral("A criação das tabelas do banco de dados foi interrompida; ela continua no "
                                "próximo início do sistema."));
}

// The statements that bring the database up to its declarations, run in
// order. On Firebird they all go in one transaction, committed once: the
// server writes a commit of metadata to disk with several forced writes, so a
// commit per statement (the driver's autocommit) made a first start take many
// seconds; and they go to the server many at once, each run there by EXECUTE
// STATEMENT in that transaction, one round trip per block instead of several
// per statement. SQLite takes DDL in the caller's transaction as it is.
class Steps {
public:
    Steps(Database& db, const EnsureProgress& progress) : m_db(db), m_progress(progress) {}
    void add(const QString& text) { m_texts << text; m_values.append(QVariantList()); }
    // A statement with bound values (SQLite only: Firebird runs its steps
    // as text inside one block).
    void add(const QString& text, const QVariantList& values) { m_texts << text; m_values.append(values); }
    void run()
    {
        if (m_texts.isEmpty()) return;
        tick(0);
        if (m_db.backend() == Backend::Firebird) {
            // The blocks keep the server writing metadata for a while each,
            // on a disk with slow synchronous writes up to a second: they run
            // off the caller's thread, which hears every 50 ms how far they
            // have come, and a stop it asks for ends the sending at the next
            // block. The server spends most of a first start on the commit
            // (it writes every new table's metadata to disk): the caller goes
            // on hearing that all was sent while it runs. It is not stopped
            // once sent, so what the caller answers then is not heeded.
            // The caller hears "all sent" first once the last block is back,
            // before the commit, where a stop is still heeded (nothing is
            // committed); only the calls after that one come during the commit.
            const int total = int(m_texts.size());
            Transaction tx(m_db);
            if (m_progress) {
                std::atomic<int> sent = 0;
                std::atomic<bool> stop = false;
                runAside(
                    m_db,
                    [&] {
                        sendBlocks([&](int done) {
                            sent = done;
                            if (stop) throw interrupted();
                        });
                    },
                    [&] {
                        const int done = sent;
                        if (done < total && !m_progress(done, total)) stop = true;
                    });
                if (stop) throw interrupted();
            } else {
                sendBlocks([](int) {});
            }
            tick(total);
            tx.commit([&] {
                if (m_progress) m_progress(total, total);
            });
        } else {
            for (int i = 0; i < m_texts.size(); ++i) {
                if (m_values[i].isEmpty()) sql::execDirect(m_db, m_texts[i]);
                else sql::exec(m_db, m_texts[i], m_values[i]);
                tick(i + 1);
            }
        }
        sql::dropCache(m_db.connectionName());   // cached statements may refer to old shapes
    }

private:
    void tick(int done)
    {
        if (m_progress && !m_progress(done, int(m_texts.size()))) throw interrupted();
    }
    // Firebird: every statement, many to a block run by EXECUTE STATEMENT,
    // one round trip per block; `sent` is told after each block how many
    // have gone.
    void sendBlocks(const std::function<void(int)>& sent)
    {
        int i = 0;
        while (i < m_texts.size()) {
            QByteArray block = "EXECUTE BLOCK AS BEGIN\n";
            const int first = i;
            while (i < m_texts.size()) {
                QString quoted = m_texts[i];
                quoted.replace(u'\'', QStringLiteral("''"));
                const QByteArray one = "EXECUTE STATEMENT '" + quoted.toUtf8() + "';\n";
                if (i > first && block.size() + one.size() + 4 > kFirebirdStatementBytes) break;
                block += one;
                ++i;
            }
            block += "END";
            sql::execDirect(m_db, QString::fromUtf8(block));
            sent(i);
        }
    }
    // Firebird 3 takes a statement's text up to 64 KB.
    static constexpr int kFirebirdStatementBytes = 60000;
    Database& m_db;
    const EnsureProgress& m_progress;
    QStringList m_texts;
    QList<QVariantList> m_values;
};

// SQLite keeps dates as text, and a column written by older versions of the
// program can hold one day in several texts ("2024-03-05", "2024-03-05
// 00:00:00.000", "2024-03-05T00:00:00.000"), which compare as different
// values. Each declared date or date-time column is brought once to the one
// form of Sql.h: its rows are rewritten by the SQL functions forma_data and
// forma_data_hora (Database.cpp), which give each text the form of the
// value the program reads from it, so no value changes its meaning; a text
// that reads as no date stays as it is. The column is then listed in
// DatasNormalizadas, and later starts read only that small table. A column
// or table created here is listed at once: every path writes the one form.
const QString kNormalizadas = QStringLiteral("DatasNormalizadas");

void normalizeDates(Database& db, const QList<const TableDef*>& tables, const QSet<QString>& have,
                    const QHash<QString, QHash<QString, bool>>& columns, const QSet<QString>& indexes,
                    const QList<const TableDef*>& rebuild, Steps& steps)
{
    QSet<QString> done;   // "TABLE.COLUMN"
    const bool listed = have.contains(kNormalizadas.toUpper());
    if (listed) {
        sql::Statement q = sql::exec(db, QStringLiteral("SELECT Tabela, Coluna FROM %1").arg(kNormalizadas));
        while (q->next()) done.insert(q->value(0).toString().toUpper() + u'.' + q->value(1).toString().toUpper());
        sql::checkFetch(*q);
    }
    bool created = listed;
    for (const TableDef* t : tables) {
        const QString table = t->name().toUpper();
        const QHash<QString, bool> cols = columns.value(table);
        QStringList sets, differ, marks, rewritten;
        QVariantList names;
        for (const ColumnDef& c : t->columns()) {
            if (c.type != FieldType::Date && c.type != FieldType::DateTime) continue;
            if (done.contains(table + u'.' + c.name.toUpper())) continue;
            if (have.contains(table) && cols.contains(c.name.toUpper())) {
                const QString form = QStringLiteral("%1(%2)").arg(
                    c.type == FieldType::Date ? QStringLiteral("forma_data") : QStringLiteral("forma_data_hora"), c.name);
                sets << QStringLiteral("%1 = %2").arg(c.name, form);
                differ << QStringLiteral("%1 <> %2").arg(c.name, form);
                rewritten << c.name;
            }
            marks << QStringLiteral("(?, ?)");
            names << t->name() << c.name;
        }
        if (marks.isEmpty()) continue;
        if (!created) {
            steps.add(QStringLiteral("CREATE TABLE %1 (Tabela VARCHAR(31) NOT NULL, Coluna VARCHAR(31) NOT NULL, "
                                     "PRIMARY KEY (Tabela, Coluna))").arg(kNormalizadas));
            created = true;
        }
        if (!sets.isEmpty()) {
            // One pass over the table for all its columns; only rows with a
            // text out of form are written. The declared indexes on those
            // columns are built again afterwards, in one sort each, instead
            // of being changed row by row (a table of a million rows is
            // rewritten several times faster); a rebuilt table gets its
            // indexes after the rebuild.
            QList<int> again;
            if (!rebuild.contains(t))
                for (int i = 0; i < t->indexes().size(); ++i) {
                    if (!indexes.contains(ddl::indexName(*t, i).toUpper())) continue;
                    for (const QString& c : t->indexes()[i].columns)
                        if (rewritten.contains(c, Qt::CaseInsensitive)) {
                            again << i;
                            break;
                        }
                }
            for (int i : again) steps.add(QStringLiteral("DROP INDEX %1").arg(ddl::indexName(*t, i)));
            steps.add(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(t->name(), sets.join(QStringLiteral(", ")), differ.join(QStringLiteral(" OR "))));
            for (int i : again) steps.add(ddl::createIndex(Backend::SQLite, *t, i));
        }
        steps.add(QStringLiteral("INSERT OR IGNORE INTO %1 (Tabela, Coluna) VALUES %2").arg(kNormalizadas, marks.join(QStringLiteral(", "))),
                  names);
    }
}
}

namespace {
void ensureOnce(Database& db, const QList<const TableDef*>& tables, const EnsureProgress& progress)
{
    QSet<QString> have;
    for (const QString& t : db.connection().tables()) have.insert(t.toUpper());
    const Backend b = db.backend();
    const QHash<QString, QHash<QString, bool>> columns = existingColumns(db, tables, have);
    // A SQLite table whose key column is missing is built again; a Firebird
    // key column added to a table with rows is finished after the commit.
    QList<const TableDef*> rebuild;
    QList<std::pair<const TableDef*, const ColumnDef*>> finish;
    Steps steps(db, progress);
    for (const TableDef* t : tables) {
        const QString name = t->name().toUpper();
        if (!have.contains(name)) {
            steps.add(ddl::createTable(b, *t));
            continue;
        }
        const QHash<QString, bool> cols = columns.value(name);
        QList<const ColumnDef*> missing;
        bool missingKey = false;
        for (const ColumnDef& c : t->columns()) {
            if (cols.contains(c.name.toUpper())) continue;
            missing.append(&c);
            missingKey = missingKey || c.autoIncrement;
        }
        if (missingKey && b == Backend::SQLite) {
            rebuild.append(t);
            continue;
        }
        for (const ColumnDef* c : missing) {
            if (c->autoIncrement && b == Backend::Firebird)
                steps.add(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER").arg(t->name(), c->name));
            else
                steps.add(ddl::addColumn(b, *t, *c));
        }
        if (b == Backend::Firebird)
            for (const ColumnDef& c : t->columns())
                if (c.autoIncrement && !cols.value(c.name.toUpper(), false)) finish.append({t, &c});
    }
    const QSet<QString> idx = ddl::existingIndexes(db);
    for (const TableDef* t : tables)
        for (const QString& n : t->retiredIndexes()) {
            // A name both retired and declared would be dropped and made again at every start.
            for (int i = 0; i < t->indexes().size(); ++i)
                if (ddl::indexName(*t, i).compare(n, Qt::CaseInsensitive) == 0)
                    throw Error(QStringLiteral("O índice %1 de %2 é declarado e retirado.").arg(n, t->name()));
            if (idx.contains(n.toUpper())) steps.add(QStringLiteral("DROP INDEX %1").arg(n));
        }
    if (b == Backend::SQLite) normalizeDates(db, tables, have, columns, idx, rebuild, steps);
    // Indexes of tables rebuilt here are made after the rebuild, which drops them.
    QList<std::pair<const TableDef*, int>> laterIndexes;
    for (const TableDef* t : tables)
        for (int i = 0; i < t->indexes().size(); ++i) {
            if (idx.contains(ddl::indexName(*t, i).toUpper())) continue;
            if (rebuild.contains(t)) laterIndexes.append({t, i});
            else steps.add(ddl::createIndex(b, *t, i));
        }
    steps.run();
    for (const TableDef* t : rebuild) sqliteRebuild(db, *t);
    for (const auto& [t, c] : finish) fbFinishAutoIncrement(db, *t, *c);
    if (!rebuild.isEmpty() || !finish.isEmpty()) sql::dropCache(db.connectionName());
    // Indexes of a rebuilt table, and any a rebuild dropped.
    if (!rebuild.isEmpty()) {
        const QSet<QString> now = ddl::existingIndexes(db);
        for (const TableDef* t : rebuild)
            for (int i = 0; i < t->indexes().size(); ++i)
                if (!now.contains(ddl::indexName(*t, i).toUpper())) sql::execDirect(db, ddl::createIndex(b, *t, i));
    }
}

// Another attachment was changing the same metadata: a start cut short
// whose transaction the server is still undoing (it drops a dead client's
// work only after a while, and until then a commit that makes the same
// tables again fails in the server's own bookkeeping), or another station
// creating the same tables at the same moment.
bool metadataChangedMeanwhile(const Error& e)
{
    return e.conflict || e.serverText.contains(QLatin1String("unsuccessful metadata update"), Qt::CaseInsensitive);
}

// Whether another program is attached to the database as this user (a
// station, or a start cut short that the server has not let go yet); this
// program's own connections and the server's helpers are not counted.
// False when the server does not say.
bool otherAttachments(Database& db)
{
    try {
        return sql::hasRow(db,
                           QStringLiteral("SELECT 1 FROM MON$ATTACHMENTS WHERE COALESCE(MON$SYSTEM_FLAG, 0) = 0 "
                                          "AND COALESCE(MON$REMOTE_PID, 0) <> ?"),
                           {QCoreApplication::applicationPid()});
    } catch (const Error&) {
        return false;
    }
}
}

void ensure(Database& db, const EnsureProgress& progress) { ensure(db, Schema::all(), progress); }

void ensure(Database& db, const QList<const TableDef*>& tables, const EnsureProgress& progress)
{
    // On SQLite, and inside a transaction of the caller's, it runs once: the
    // caller's transaction is what is undone on a failure.
    if (db.backend() != Backend::Firebird || Transaction::active(db)) return ensureOnce(db, tables, progress);
    // On a server the creation is undone whole when its commit fails; when
    // another attachment's change of the same metadata made it fail, it is
    // run again from the catalogue as it is then (what the other committed
    // is not made again), within the wait for other workstations. The
    // progress goes on being told meanwhile, and a stop it asks for is heeded.
    QDeadlineTimer deadline(busyWaitMs());
    int total = 0;
    const EnsureProgress told = [&](int done, int all) {
        total = all;
        return !progress || progress(done, all);
    };
    for (int attempt = 1;; ++attempt) {
        try {
            return ensureOnce(db, tables, progress ? told : EnsureProgress());
        } catch (const Error& e) {
            // The other's work may be gone by the time the failure comes
            // back: one more run is always made; after that only while
            // another attachment is there, so a declaration the server
            // refuses by itself is told at once.
            if (!metadataChangedMeanwhile(e) || deadline.hasExpired() || (attempt > 1 && !otherAttachments(db))) throw;
        }
        sql::dropCache(db.connectionName());
        QDeadlineTimer pause(qMin<qint64>(250, deadline.remainingTime()));
        while (!pause.hasExpired()) {
            QThread::msleep(quint64(std::clamp<qint64>(pause.remainingTime(), 1, 50)));
            if (progress && total > 0 && !progress(0, total)) throw interrupted();
        }
    }
}

bool refreshStatistics(Database& db, const QDate& today)
{
    if (db.backend() != Backend::Firebird || !today.isValid()) return false;
    const QString marca = QStringLiteral("ESTATISTICAS_INDICES");
    const qint64 dia = today.toJulianDay();
    try {
        if (!sql::hasRow(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"), {marca})) {
            try {
                sql::execDirect(db, QStringLiteral("CREATE SEQUENCE %1").arg(marca));
            } catch (const Error&) {
                // Another station made it a moment ago: it is there now.
            }
        }
        qint64 ultimo = 0;
        {
            sql::Statement q = sql::exec(db, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(marca));
            if (q->next()) ultimo = q->value(0).toLongLong();
            sql::checkFetch(*q);
        }
        if (ultimo == dia) return false;
        // Marked before the work: the stations that start in the same minute
        // do not all refresh. Two that read the old day at once move the mark
        // twice, so it misses today and one more refresh puts it right.
        {
            // The server moves a sequence in a SELECT as the row is fetched.
            sql::Statement q = sql::exec(db, QStringLiteral("SELECT GEN_ID(%1, CAST(? AS BIGINT)) FROM RDB$DATABASE").arg(marca),
                                         {dia - ultimo});
            q->next();
            sql::checkFetch(*q);
        }
        QStringList indices;
        {
            sql::Statement q = sql::exec(db, QStringLiteral(
                "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0"));
            while (q->next()) indices << q->value(0).toString();
            sql::checkFetch(*q);
        }
        for (QString nome : indices) {
            // A name out of the catalogue, quoted as the catalogue keeps it.
            nome.replace(u'"', QStringLiteral("\"\""));
            try {
                sql::execDirect(db, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(nome));
            } catch (const Error&) {
            }
        }
        return true;
    } catch (const Error&) {
        return false;
    }
}

}
