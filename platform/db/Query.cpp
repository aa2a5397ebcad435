/*
 * Reads the rows of an SQL text in one of two ways, chosen by whether m_keyset is empty. Reading
 * forward, one statement stays open, readMore() moves its rows into m_cache, and fetch() and
 * find() work on that cache by row number. With a keyset order, describe() asks only for the
 * columns, and each window, search or count is a statement of its own built by keysetSelect()
 * around the same text. Both ways take their parameters through boundText(), which puts "?" in
 * place of the names and collects the values in the same order. SQL text and keyset order close
 * the query when they change, since the rows and columns held belong to the old ones.
 */
#include "platform/db/Query.h"

#include "platform/db/MemoryDataset.h"
#include "platform/db/ServerError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace db {

namespace {
// Positions of ":Name" parameters outside quoted text, in order.
QList<QPair<int, QString>> scanParams(const QString& sql)
{
    QList<QPair<int, QString>> r;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote inside text closes and at once reopens it, so in 'a'':b' the :b is still
        // taken as quoted.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') { quote = c; continue; }
        // A name must start with a letter or underscore, which leaves 12:30 alone. The test of the
        // character before keeps a cast such as x::date from being read as a parameter.
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')
            && (i == 0 || sql[i - 1] != ':')) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            // The position is that of the colon and the name comes without it, which is why
            // boundText() replaces one character more than the name's length.
            r << qMakePair(i, sql.mid(i + 1, j - i - 1));
            i = j - 1;
        }
    }
    return r;
}
}

Query::Query(Database& db, QString sql) : m_db(db), m_sql(std::move(sql)) {}

Query::~Query() { m_q.reset(); }

void Query::SetSQL(const QString& sql)
{
    // Parameter values and field types are kept by name and stay in force for the new text.
    Close();
    m_sql = sql;
}

// Names are stored in upper case, so :cidade and :Cidade share one value. Reading forward binds
// the value when the query opens; keyset reading binds it again for each window, so a value
// changed while open would reach the next window.
void Query::ParamByName(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }

void Query::ParamCurrency(const QString& name, Currency c) { m_params.insert(name.toUpper(), c.toDouble()); }

QStringList Query::ParamNames() const
{
    QStringList r;
    for (const auto& p : scanParams(m_sql))
        if (!r.contains(p.second, Qt::CaseInsensitive)) r << p.second;
    return r;
}

// Looked up by describe(), so it has effect from the next opening on.
void Query::SetFieldType(const QString& column, FieldType t) { m_types.insert(column.toUpper(), t); }

QString Query::boundText(QVariantList& vals) const
{
    if (!m_db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(m_db.name()));
    // ":Name" becomes "?" and its value is bound in order (also when a name repeats).
    QString text = m_sql;
    const auto params = scanParams(m_sql);
    // A copy, so that the master's values replace those of the same name for this run only and
    // m_params keeps what the caller set.
    QHash<QString, QVariant> values = m_params;
    for (const auto& [col, v] : masterValues()) values.insert(col.toUpper(), v);
    // Replaced from the last to the first so that the positions still to be used stay right. In "a
    // = :A AND b = :B" they are 4 and 15; replacing :A first would move :B to 14.
    for (int k = params.size() - 1; k >= 0; --k) {
        const auto& [pos, name] = params[k];
        if (!values.contains(name.toUpper()))
            throw Error(QStringLiteral("O parâmetro \"%1\" da consulta não foi informado.").arg(name));
        text.replace(pos, name.size() + 1, QStringLiteral("?"));
    }
    // Added in text order, the order of the "?" marks. A name used twice is bound twice.
    for (const auto& p : params) vals << sql::boundValue(m_db.backend(), values.value(p.second.toUpper()));
    return text;
}

void Query::execute(bool columnsOnly)
{
    QVariantList vals;
    QString text = boundText(vals);
    // The condition is false for every row, so the result has its columns and no rows.
    if (columnsOnly) text = QStringLiteral("SELECT * FROM (%1) q WHERE 1 = 0").arg(text);
    m_q = std::make_unique<QSqlQuery>(m_db.connection());
    // The driver need not keep rows already passed: m_cache does that for Prior and second passes.
    m_q->setForwardOnly(true);
    auto falha = [&] {
        // The error belongs to the statement, so it is read before the statement is released.
        const QSqlError why = m_q->lastError();
        m_q.reset();
        Error e(errorMessage(why, QStringLiteral("Erro na consulta: ")), text);
        e.conflict = classify(why) == ServerFault::Conflict;
        e.serverText = serverWords(why);
        return e;
    };
    if (!m_q->prepare(text)) throw falha();
    for (int i = 0; i < vals.size(); ++i) m_q->bindValue(i, vals[i]);
    if (!m_q->exec()) throw falha();
}

QList<Dataset::FieldDesc> Query::describe()
{
    // Keyset reading asks only for the columns here; the rows come window by window.
    execute(!m_keyset.isEmpty());
    m_cache.clear();
    m_done = false;
    m_desc.clear();
    const QSqlRecord rec = m_q->record();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // A type given by SetFieldType wins over the one guessed from the driver's column type.
        FieldType t = m_types.value(f.name().toUpper(), sql::guessType(QVariant(), f.metaType().id()));
        m_desc << FieldDesc{f.name(), t, 0, false, {}, std::nullopt};
    }
    if (!m_keyset.isEmpty()) {
        // The statement served only to learn the columns. With m_done set, readMore() reads
        // nothing from it.
        m_q.reset();
        m_done = true;
        m_keyIdx.clear();
        // Each order column is turned into its index in the result, in the order given, because
        // keysetColumns() and the anchor's values are both taken through m_keyIdx.
        for (const QString& k : m_keyset) {
            int i = -1;
            for (int j = 0; j < m_desc.size() && i < 0; ++j)
                if (m_desc[j].name.compare(k, Qt::CaseInsensitive) == 0) i = j;
            if (i < 0) throw Error(QStringLiteral("Campo de ordem \"%1\" não está no resultado da consulta.").arg(k));
            m_keyIdx << i;
        }
    }
    return m_desc;
}

void Query::SetKeysetOrder(const QString& columns)
{
    Close();
    m_keyset.clear();
    // "Vencimento; Chave2" gives two names without the blank. An empty text leaves the list empty,
    // which returns the query to reading forward.
    for (const QString& c : columns.split(';', Qt::SkipEmptyParts)) m_keyset << c.trimmed();
    m_indexFields = m_keyset;   // FindKey and FindNearest search on this order
}

QList<keyset::Column> Query::keysetColumns() const
{
    QList<keyset::Column> cols;
    for (int i : m_keyIdx) cols << keyset::Column{m_desc[i].name, m_desc[i].type};
    return cols;
}

// "<head> * FROM (<the SQL>) q WHERE <filter and extra>": the query's rows as a table.
QString Query::keysetSelect(const QString& head, const QList<Condition>& extra, QVariantList& vals, Dir d,
                            const Row* anchor) const
{
    // boundText() must come first: the "?" marks of the inner SQL stand before those of the WHERE,
    // and the values are bound by position.
    QString text = head + QStringLiteral(" FROM (") + boundText(vals) + QStringLiteral(") q");
    QStringList where;
    auto add = [&](const Condition& c) {
        const int i = fieldIndex(c.column);
        // Only the first storedCount() fields are columns of the inner SQL, so a condition on any
        // other cannot be sent to the server.
        if (i < 0 || i >= storedCount()) throw Error(QStringLiteral("Campo de filtro \"%1\" não encontrado.").arg(c.column));
        Condition cc = c;
        cc.column = m_desc[i].name;   // the result's spelling, never the caller's text
        where << keyset::condition(m_db.backend(), cc, m_desc[i].type, vals);
    };
    for (const Condition& c : m_filter) add(c);
    for (const Condition& c : extra) add(c);
    // First and Last start from an end of the result, so an anchor would wrongly narrow them.
    if (anchor && d != Dir::First && d != Dir::Last) {
        QVariantList anchorVals;
        for (int i : m_keyIdx) anchorVals << anchor->v.value(i);
        where << keyset::after(m_db.backend(), keysetColumns(), anchorVals, d != Dir::Before, d == Dir::AtOrAfter, vals);
    }
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return text;
}

QList<FieldType> Query::fieldTypes() const
{
    QList<FieldType> types;
    types.reserve(m_desc.size());
    for (const FieldDesc& f : m_desc) types.append(f.type);
    return types;
}

std::vector<Row> Query::keysetRows(const QString& text, const QVariantList& vals, int n)
{
    sql::Statement st = sql::exec(m_db, text, vals);
    std::vector<Row> rows;
    const QList<FieldType> types = fieldTypes();
    Row r;
    while (int(rows.size()) < n && sql::nextRow(*st, m_db.backend(), types, r.v)) rows.push_back(std::move(r));
    return rows;
}

int Query::countRows()
{
    // With a keyset order the server counts, with the filter in the WHERE, and no rows are brought
    // here.
    if (m_keyset.isEmpty()) return Dataset::countRows();
    QVariantList vals;
    const QString text = keysetSelect(QStringLiteral("SELECT COUNT(*)"), {}, vals);
    sql::Statement st = sql::exec(m_db, text, vals);
    return st->next() ? st->value(0).toInt() : 0;
}

bool Query::readMore(int upTo)
{
    const QList<FieldType> types = fieldTypes();
    while (!m_done && int(m_cache.size()) < upTo) {
        Row r;
        // With 15 rows kept, 3 left and upTo 20, the loop stops at 18 and the result is false.
        if (!m_q || !sql::nextRow(*m_q, m_db.backend(), types, r.v)) {
            m_done = true;
            m_q.reset();   // ends the statement (and Firebird's read transaction)
            break;
        }
        // The row's index in the cache, from which fetch() works out the next or previous window.
        r.ord = qint64(m_cache.size());
        m_cache.push_back(std::move(r));
    }
    return int(m_cache.size()) >= upTo;
}

std::vector<Row> Query::fetch(Dir d, const Row* anchor, int n)
{
    if (!m_keyset.isEmpty()) {
        const Backend b = m_db.backend();
        QVariantList vals;
        QString text = keysetSelect(sql::limitHead(b, n) + QStringLiteral("*"), {}, vals, d, anchor);
        // Going back, the order is reversed so that the limit keeps the rows nearest the anchor.
        // With keys 1 to 10, anchor 8 and n 3, it reads 7, 6, 5, then turned round to 5, 6, 7;
        // ascending order would have given 1, 2, 3.
        const bool desc = d == Dir::Before || d == Dir::Last;
        text += QStringLiteral(" ORDER BY ") + keyset::orderBy(b, keysetColumns(), desc) + sql::limitTail(b, n);
        std::vector<Row> rows = keysetRows(text, vals, n);
        if (desc) std::reverse(rows.begin(), rows.end());
        return rows;
    }
    qint64 from = 0;
    switch (d) {
    case Dir::First: from = 0; break;
    case Dir::After: from = anchor->ord + 1; break;
    case Dir::AtOrAfter: from = anchor->ord < 0 ? 0 : anchor->ord; break;
    // `n` shrinks near the start: anchor 5 and n 10 give rows 0 to 4, not the anchor or rows after
    // it.
    case Dir::Before: from = qMax<qint64>(0, anchor->ord - n); n = int(anchor->ord - from); break;
    case Dir::Last:
        readMore(INT_MAX);
        from = qMax<qint64>(0, qint64(m_cache.size()) - n);
        break;
    }
    // The end may come before from + n, so the copy below is also bounded by the cache and may
    // return fewer than n rows, or none.
    readMore(int(from + n));
    std::vector<Row> r;
    for (qint64 i = from; i < from + n && i < qint64(m_cache.size()); ++i) r.push_back(m_cache[size_t(i)]);
    return r;
}

std::optional<Row> Query::find(const QList<Condition>& extra)
{
    if (!m_keyset.isEmpty()) {
        const Backend b = m_db.backend();
        QVariantList vals;
        QString text = keysetSelect(sql::limitHead(b, 1) + QStringLiteral("*"), extra, vals);
        // Several rows may match; the order makes the one returned the first of them in keyset
        // order.
        text += QStringLiteral(" ORDER BY ") + keyset::orderBy(b, keysetColumns(), false) + sql::limitTail(b, 1);
        std::vector<Row> rows = keysetRows(text, vals, 1);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }
    QList<int> idx;
    for (const Condition& c : extra) idx << fieldIndex(c.column);
    for (size_t i = 0;; ++i) {
        // Reads one more row only when the kept ones are used up, so a match near the start does
        // not read the whole result. What is read stays for later fetches.
        if (i >= m_cache.size() && !readMore(int(i) + 1)) return std::nullopt;
        const Row& r = m_cache[i];
        bool ok = true;
        for (int k = 0; k < extra.size() && ok; ++k) ok = matches(extra[k], m_desc[idx[k]].type, r.v[idx[k]]);
        if (ok) return r;
    }
}

void Query::sourceClosed()
{
    m_q.reset();
    m_cache.clear();
    // Must go back to false, or the next reading would take the empty cache for the whole result.
    m_done = false;
}

void Query::masterChanged()
{
    // A closed query stays closed; it takes the master's values when it is opened. An open one
    // must run again, since its rows were chosen by the old values.
    if (!Active()) return;
    Close();
    Open();
}

int Query::ExecSQL()
{
    Close();
    execute();
    // Read before the statement is released. Qt gives -1 when the driver cannot tell the number.
    const int n = m_q->numRowsAffected();
    m_q.reset();
    return n;
}

}
