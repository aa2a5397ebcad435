#include "platform/db/Query.h"

#include "platform/db/MemoryDataset.h"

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
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') { quote = c; continue; }
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')
            && (i == 0 || sql[i - 1] != ':')) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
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
    Close();
    m_sql = sql;
}

void Query::ParamByName(const QString& name, const QVariant& value) { m_params.insert(name.toUpper(), value); }

void Query::ParamCurrency(const QString& name, Currency c) { m_params.insert(name.toUpper(), c.toDouble()); }

QStringList Query::ParamNames() const
{
    QStringList r;
    for (const auto& p : scanParams(m_sql))
        if (!r.contains(p.second, Qt::CaseInsensitive)) r << p.second;
    return r;
}

void Query::SetFieldType(const QString& column, FieldType t) { m_types.insert(column.toUpper(), t); }

void Query::execute()
{
    if (!m_db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(m_db.name()));
    // ":Name" becomes "?" and its value is bound in order (also when a name repeats).
    QString text = m_sql;
    QVariantList vals;
    const auto params = scanParams(m_sql);
    QHash<QString, QVariant> values = m_params;
    for (const auto& [col, v] : masterValues()) values.insert(col.toUpper(), v);
    for (int k = params.size() - 1; k >= 0; --k) {
        const auto& [pos, name] = params[k];
        if (!values.contains(name.toUpper()))
            throw Error(QStringLiteral("O parâmetro \"%1\" da consulta não foi informado.").arg(name));
        text.replace(pos, name.size() + 1, QStringLiteral("?"));
    }
    for (const auto& p : params) {
        QVariant v = values.value(p.second.toUpper());
        if (m_db.backend() == Backend::SQLite) {
            if (v.typeId() == QMetaType::QDate) v = sql::toDb(Backend::SQLite, FieldType::Date, v);
            else if (v.typeId() == QMetaType::QDateTime) v = sql::toDb(Backend::SQLite, FieldType::DateTime, v);
        }
        vals << v;
    }
    m_q = std::make_unique<QSqlQuery>(m_db.connection());
    m_q->setForwardOnly(true);
    if (!m_q->prepare(text)) throw Error(QStringLiteral("Erro na consulta: %1").arg(m_q->lastError().text()), text);
    for (int i = 0; i < vals.size(); ++i) m_q->bindValue(i, vals[i]);
    if (!m_q->exec()) {
        const QString why = m_q->lastError().text();
        m_q.reset();
        Error e(QStringLiteral("Erro na consulta: %1").arg(why), text);
        throw e;
    }
}

QList<Dataset::FieldDesc> Query::describe()
{
    execute();
    m_cache.clear();
    m_done = false;
    m_desc.clear();
    const QSqlRecord rec = m_q->record();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldType t = m_types.value(f.name().toUpper(), sql::guessType(QVariant(), f.metaType().id()));
        m_desc << FieldDesc{f.name(), t, 0, false, {}};
    }
    return m_desc;
}

bool Query::readMore(int upTo)
{
    while (!m_done && int(m_cache.size()) < upTo) {
        if (!m_q || !m_q->next()) {
            if (m_q) sql::checkFetch(*m_q);
            m_done = true;
            m_q.reset();   // ends the statement (and Firebird's read transaction)
            break;
        }
        Row r;
        r.v.resize(m_desc.size());
        for (int i = 0; i < m_desc.size(); ++i) r.v[i] = sql::fromDb(m_db.backend(), m_desc[i].type, m_q->value(i));
        r.ord = qint64(m_cache.size());
        m_cache.push_back(std::move(r));
    }
    return int(m_cache.size()) >= upTo;
}

std::vector<Row> Query::fetch(Dir d, const Row* anchor, int n)
{
    qint64 from = 0;
    switch (d) {
    case Dir::First: from = 0; break;
    case Dir::After: from = anchor->ord + 1; break;
    case Dir::AtOrAfter: from = anchor->ord < 0 ? 0 : anchor->ord; break;
    case Dir::Before: from = qMax<qint64>(0, anchor->ord - n); n = int(anchor->ord - from); break;
    case Dir::Last:
        readMore(INT_MAX);
        from = qMax<qint64>(0, qint64(m_cache.size()) - n);
        break;
    }
    readMore(int(from + n));
    std::vector<Row> r;
    for (qint64 i = from; i < from + n && i < qint64(m_cache.size()); ++i) r.push_back(m_cache[size_t(i)]);
    return r;
}

std::optional<Row> Query::find(const QList<Condition>& extra)
{
    QList<int> idx;
    for (const Condition& c : extra) idx << fieldIndex(c.column);
    for (size_t i = 0;; ++i) {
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
    m_done = false;
}

void Query::masterChanged()
{
    if (!Active()) return;
    Close();
    Open();
}

int Query::ExecSQL()
{
    Close();
    execute();
    const int n = m_q->numRowsAffected();
    m_q.reset();
    return n;
}

}
