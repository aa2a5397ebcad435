/*
 * Keeps rows in a vector and answers the dataset's reads, searches and edits from it. A row's ord
 * is its index in m_rows, and m_deleted runs parallel to it; deleting sets a flag, so an ord stays
 * valid until EmptyDataSet clears both. Reads go through view(), which sorts the ids afresh on
 * each call, and then skip deleted rows and those visible() rejects. Conditions are evaluated by
 * matches(), whose null rules follow SQL.
 */
#include "platform/db/MemoryDataset.h"

#include <algorithm>

namespace db {

namespace {
// Returns a negative, zero or positive number; callers should test the sign, as the text branch
// may return values other than -1 and 1. Two nulls count as equal here, which sorting needs.
int compareValues(FieldType t, const QVariant& a, const QVariant& b, bool ci)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);   // nulls first, as on the servers
    switch (t) {
    case FieldType::Integer: case FieldType::Money:
        return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
    case FieldType::Float: return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    case FieldType::Date: return a.toDate() < b.toDate() ? -1 : a.toDate() > b.toDate() ? 1 : 0;
    case FieldType::DateTime: return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() > b.toDateTime() ? 1 : 0;
    default:
        return ci ? a.toString().toUpper().compare(b.toString().toUpper()) : a.toString().compare(b.toString());
    }
}
}

bool matches(const Condition& c, FieldType t, const QVariant& value)
{
    const bool null = !value.isValid() || value.isNull();
    if (c.op == Op::IsNull) return null;
    if (c.op == Op::NotNull) return !null;
    // From here on a null matches nothing, not even Ne, just as a comparison with NULL fails in a
    // WHERE clause.
    if (null) return false;
    if (c.op == Op::In) {
        for (const QVariant& v : c.value.toList())
            if (compareValues(t, value, sql::canonical(t, v), c.caseInsensitive) == 0) return true;
        return false;
    }
    const QVariant want = sql::canonical(t, c.value);
    const bool ci = c.caseInsensitive;
    switch (c.op) {
    case Op::StartsWith:
        // Compares with the date as the user sees it, so 15/0 matches 15/03/2024. The typed part
        // is rarely a full date, hence c.value is used as text.
        if (t == FieldType::Date) return value.toDate().toString(QStringLiteral("dd/MM/yyyy")).startsWith(c.value.toString());
        return value.toString().startsWith(c.value.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case Op::Contains: return value.toString().contains(c.value.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case Op::EndsWith: return value.toString().endsWith(c.value.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    default: break;
    }
    const int r = compareValues(t, value, want, ci);
    switch (c.op) {
    case Op::Eq: return r == 0;
    case Op::Ne: return r != 0;
    case Op::Lt: return r < 0;
    case Op::Le: return r <= 0;
    case Op::Gt: return r > 0;
    case Op::Ge: return r >= 0;
    default: return false;
    }
}

MemoryDataset::MemoryDataset() = default;
MemoryDataset::~MemoryDataset() = default;

void MemoryDataset::AddField(const QString& name, FieldType type, int size, const QVariant& defaultValue)
{
    // Stored rows are sized to m_desc, so the field list must not change while the dataset is
    // open.
    if (Active()) throw Error(QStringLiteral("Campos são declarados antes de abrir."));
    m_desc << FieldDesc{name, type, size, false, defaultValue, std::nullopt};
}

void MemoryDataset::AddField(const QString& name, const formato::CampoNumero& dominio, const QVariant& defaultValue)
{
    if (Active()) throw Error(QStringLiteral("Campos são declarados antes de abrir."));
    // Money and whole-number domains get their own types and anything else becomes Float. The
    // domain itself is kept in the descriptor.
    const FieldType t = dominio.tipo == formato::CampoNumero::Tipo::Dinheiro ? FieldType::Money
                        : dominio.tipo == formato::CampoNumero::Tipo::Inteiro ? FieldType::Integer
                                                                              : FieldType::Float;
    m_desc << FieldDesc{name, t, 0, false, defaultValue, dominio};
}

void MemoryDataset::EmptyDataSet()
{
    // Both vectors are cleared together to stay parallel. Ids start again from 0, so rows fetched
    // earlier carry an ord that no longer identifies them; the refresh follows for that reason.
    m_rows.clear();
    m_deleted.clear();
    if (Active()) Refresh();
}

int MemoryDataset::countRows()
{
    int n = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_deleted[i] && visible(m_rows[i])) ++n;
    return n;
}

// Joins the master link, the filter and the extra conditions with AND. An unknown column throws
// only when a row is actually tested against it, so an empty dataset raises no error.
bool MemoryDataset::visible(const Row& r, const QList<Condition>& extra) const
{
    auto ok = [&](const Condition& c) {
        const int i = fieldIndex(c.column);
        if (i < 0) throw Error(QStringLiteral("Campo de filtro \"%1\" não encontrado.").arg(c.column));
        return matches(c, field(i).DataType(), r.v.value(i));
    };
    for (const auto& [col, v] : masterValues()) {
        Condition c{col, Op::Eq, v};
        // Eq never matches a null, so a null master value is turned into IsNull and selects the
        // rows whose linked field is null.
        if (!v.isValid() || v.isNull()) c.op = Op::IsNull;
        if (!ok(c)) return false;
    }
    for (const Condition& c : m_filter)
        if (!ok(c)) return false;
    for (const Condition& c : extra)
        if (!ok(c)) return false;
    return true;
}

bool MemoryDataset::less(const Row& a, const Row& b) const
{
    for (const QString& f : m_indexFields) {
        const int i = fieldIndex(f);
        const int c = compareValues(field(i).DataType(), a.v.value(i), b.v.value(i), false);
        if (c) return c < 0;
    }
    // Rows with equal keys, or all rows when there is no index, fall back to insertion order. This
    // makes the order total, so a position in it is unambiguous.
    return a.ord < b.ord;
}

std::vector<qint64> MemoryDataset::view() const
{
    std::vector<qint64> ids(m_rows.size());
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = qint64(i);
    if (!m_indexFields.isEmpty())
        std::stable_sort(ids.begin(), ids.end(), [&](qint64 x, qint64 y) { return less(m_rows[size_t(x)], m_rows[size_t(y)]); });
    return ids;
}

// Returns up to n usable rows in view order. The anchor is located among all ids, including
// deleted and filtered ones, so reading can go on from a row that has just been deleted.
std::vector<Row> MemoryDataset::fetch(Dir d, const Row* anchor, int n)
{
    const std::vector<qint64> ids = view();
    auto usable = [&](qint64 id) { return !m_deleted[size_t(id)] && visible(m_rows[size_t(id)]); };
    // Position of the anchor in the order (deleted rows keep their place).
    qint64 pos = 0;
    if (anchor && d != Dir::First && d != Dir::Last) {
        if (anchor->ord >= 0) {
            // Looked up by id, not by the anchor's values: if the row's key was edited since,
            // reading continues from its new place.
            pos = std::find(ids.begin(), ids.end(), anchor->ord) - ids.begin();
        } else {   // a search anchor: the first row not less than it
            Row a = *anchor;
            // With ord -1 against 0, a row with an equal key is not less than the anchor, so the
            // search stops at the first equal one. For keys 10, 20, 20, 30 and anchor 20, pos is
            // 1.
            a.ord = -1;
            pos = std::lower_bound(ids.begin(), ids.end(), a, [&](qint64 id, const Row& r) {
                      Row x = m_rows[size_t(id)];
                      x.ord = 0;
                      return less(x, r);
                  }) - ids.begin();
            // Cancels the pos + 1 below, so that After includes the first equal row: in the
            // example pos becomes 0 and reading starts at 1.
            if (d == Dir::After) --pos;
        }
    }
    std::vector<Row> out;
    if (d == Dir::Before || d == Dir::Last) {
        qint64 i = d == Dir::Last ? qint64(ids.size()) - 1 : pos - 1;
        for (; i >= 0 && int(out.size()) < n; --i)
            if (usable(ids[size_t(i)])) out.push_back(m_rows[size_t(ids[size_t(i)])]);
        // Rows were collected walking backwards from the anchor; callers get them in view order.
        std::reverse(out.begin(), out.end());
        return out;
    }
    qint64 i = d == Dir::First ? 0 : d == Dir::After ? pos + 1 : pos;
    for (; i < qint64(ids.size()) && int(out.size()) < n; ++i)
        if (usable(ids[size_t(i)])) out.push_back(m_rows[size_t(ids[size_t(i)])]);
    return out;
}

std::optional<Row> MemoryDataset::find(const QList<Condition>& extra)
{
    for (qint64 id : view())
        if (!m_deleted[size_t(id)] && visible(m_rows[size_t(id)], extra)) return m_rows[size_t(id)];
    return std::nullopt;
}

void MemoryDataset::insertRow(Row& r)
{
    // The id is the index the row is about to take, and it is written back to the caller's row.
    // The resize gives missing trailing fields an invalid value, which reads as null.
    r.ord = qint64(m_rows.size());
    r.v.resize(m_desc.size());
    m_rows.push_back(r);
    m_deleted.push_back(false);
}

void MemoryDataset::updateRow(const Row& old, Row& r)
{
    // The row keeps its id and slot even if its key changed; the next view() sorts it into its new
    // place.
    r.ord = old.ord;
    r.v.resize(m_desc.size());
    m_rows[size_t(old.ord)] = r;
}

// Erasing the element would shift the ids of all later rows, so the slot stays occupied until
// EmptyDataSet.
void MemoryDataset::deleteRow(const Row& r) { m_deleted[size_t(r.ord)] = true; }

}
