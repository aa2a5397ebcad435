#include "platform/db/Dataset.h"
#include "platform/base/Caracteres.h"
#include "platform/db/Expect.h"
#include "platform/db/Parent.h"
#include "platform/format/Formato.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace db {

namespace {
constexpr int kFirstPage = 50;
constexpr int kMaxPage = 1000;
constexpr int kSequentialPage = 32;

QStringList splitNames(const QString& s)
{
    QStringList r;
    for (const QString& p : s.split(';', Qt::SkipEmptyParts)) r << p.trimmed();
    return r;
}

QString brMoney(qint64 raw)
{
    Currency c = Currency::fromRaw(raw);
    return raw % 100 == 0 ? c.toPlainString(2) : c.toPlainString(4);
}
}

// ---------------------------------------------------------------- Field

void Field::ConferirDominio(const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return;
    switch (m_type) {
    case FieldType::Money: {
        const Currency c = Currency::fromRaw(v.toLongLong());
        const formato::Cabimento r = formato::CabeNoCampo(c, Dominio());
        if (r != formato::Cabimento::Cabe) throw ForaDoDominio(r, formato::TextoDoNumero(Exact(c), 2), Rotulo(), this);
        return;
    }
    case FieldType::Integer: {
        const qlonglong n = v.toLongLong();
        const formato::CampoNumero& d = Dominio();
        // A whole number of its column's range, signed as the field takes it.
        if (d.inteiros < 0 && n <= formato::LimiteInteiro && n >= (d.comSinal ? -formato::LimiteInteiro - 1 : 0)) return;
        const formato::Cabimento r = formato::CabeNoCampo(Exact(n), d);
        if (r != formato::Cabimento::Cabe) throw ForaDoDominio(r, formato::TextoDoNumero(Exact(n)), Rotulo(), this);
        return;
    }
    case FieldType::Float: {
        const double d = v.toDouble();
        const formato::Cabimento r = formato::CabeNoCampo(d, Dominio());
        if (r != formato::Cabimento::Cabe)
            throw ForaDoDominio(r, std::isfinite(d) ? formato::TextoDoNumero(formato::DecimalDoReal(d)) : v.toString(), Rotulo(), this);
        return;
    }
    default: return;
    }
}

const QVariant* Field::valorAtual() const
{
    const Dataset& d = *m_ds;
    const Row* r = d.m_calcRow ? d.m_calcRow : d.CurrentRow();
    return r && m_index >= 0 && m_index < r->v.size() ? &r->v.at(m_index) : nullptr;
}

// Without a copy: a report asks this of every field it prints, and copying
// a text value costs a reference count round trip through its meta type.
bool Field::IsNull() const
{
    const QVariant* v = valorAtual();
    return !v || !v->isValid() || v->isNull();
}

QVariant Field::Value() const
{
    const QVariant* v = valorAtual();
    return v ? *v : QVariant();
}

QString TextoDataHora(const QDateTime& v)
{
    if (v.time() == QTime(0, 0)) return v.date().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString Field::AsString() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return {};
    switch (m_type) {
    case FieldType::Money: return brMoney(v.toLongLong());
    case FieldType::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: return TextoDataHora(v.toDateTime());
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    if (m_type == FieldType::Money) return divRoundHalfEven(v.toLongLong(), Currency::Scale);
    if (m_type == FieldType::Float) return qRound64(v.toDouble());
    if (m_type == FieldType::Text) return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (m_type == FieldType::Money) return Currency::fromRaw(v.toLongLong()).toDouble();
    if (m_type == FieldType::Text) return v.toString().trimmed().replace(',', '.').toDouble();
    return v.toDouble();
}

Currency Field::AsCurrency() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return {};
    switch (m_type) {
    case FieldType::Money: return Currency::fromRaw(v.toLongLong());
    case FieldType::Integer: return Currency::fromInt(v.toLongLong());
    case FieldType::Text: return Currency::parse(v.toString()).value_or(Currency());
    default: return Currency::fromDouble(v.toDouble());
    }
}

QDate Field::AsDate() const { return AsDateTime().date(); }

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (m_type == FieldType::Date) return v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : QDateTime();
    if (m_type == FieldType::DateTime) return v.toDateTime();
    return sql::fromDb(Backend::SQLite, FieldType::DateTime, v).toDateTime();
}

QString TextoDoValor(const Field& f, Currency c, bool comMilhares)
{
    const int casas = f.Dominio().casas < 0 ? 2 : std::min(f.Dominio().casas, 4);
    if (comMilhares)
        return formato::FormatFloat(casas == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(casas, u'0'), c);
    return c.toPlainString(casas).replace(u'.', u',');
}

bool Field::AsBoolean() const { return Value().toString() == QLatin1String("T"); }

void Field::SetValue(const QVariant& v) { m_ds->setFieldValue(*this, v); }

void Field::SetAsString(const QString& s)
{
    if (s.isEmpty() && m_type != FieldType::Text && m_type != FieldType::Memo) return SetValue({});
    switch (m_type) {
    case FieldType::Integer: {
        bool ok = false;
        qlonglong n = s.trimmed().toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("\"%1\" não é um número inteiro válido para %2.").arg(s, m_name));
        return SetValue(n);
    }
    case FieldType::Money: {
        auto c = Currency::parse(s);
        if (!c) throw Error(QStringLiteral("\"%1\" não é um valor válido para %2.").arg(s, m_name));
        return SetAsCurrency(*c);
    }
    case FieldType::Float: {
        bool ok = false;
        double d = QString(s).trimmed().replace(',', '.').toDouble(&ok);
        if (!ok || !std::isfinite(d)) throw Error(QStringLiteral("\"%1\" não é um número válido para %2.").arg(s, m_name));
        return SetValue(d);
    }
    case FieldType::Date: case FieldType::DateTime: {
        QVariant d = sql::fromDb(Backend::SQLite, m_type, s);
        if (!d.isValid() || (m_type == FieldType::Date ? !d.toDate().isValid() : !d.toDateTime().isValid()))
            throw Error(QStringLiteral("\"%1\" não é uma data válida para %2.").arg(s, m_name));
        return SetValue(d);
    }
    default: return SetValue(s);
    }
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset() = default;

Dataset::~Dataset()
{
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : m_details) d->m_master = nullptr;
}

void Dataset::insertRow(Row&) { throw Error(QStringLiteral("Este conjunto de dados é somente leitura.")); }
void Dataset::updateRow(const Row&, Row&) { throw Error(QStringLiteral("Este conjunto de dados é somente leitura.")); }
void Dataset::deleteRow(const Row&) { throw Error(QStringLiteral("Este conjunto de dados é somente leitura.")); }

Field& Dataset::AddCalculatedField(const QString& name, FieldType type, int size)
{
    auto f = std::make_unique<Field>();
    f->m_ds = this;
    f->m_name = name;
    f->m_type = type;
    f->m_size = size;
    f->m_dominio = DominioPadrao(type);
    f->m_kind = Field::Kind::Calculated;
    f->ReadOnly = true;
    m_extraFields.push_back(std::move(f));
    if (Active()) throw Error(QStringLiteral("Campos calculados são declarados antes de abrir."));
    return *m_extraFields.back();
}

Field& Dataset::AddLookupField(const QString& name, FieldType type, const QString& keyFields, Dataset& lookup,
                               const QString& lookupKeys, const QString& resultField)
{
    Field& f = AddCalculatedField(name, type);
    f.m_kind = Field::Kind::Lookup;
    f.m_keyFields = splitNames(keyFields);
    f.m_lookupKeys = splitNames(lookupKeys);
    f.m_lookupDataset = &lookup;
    f.m_lookupResult = resultField;
    return f;
}

void Dataset::buildFields()
{
    m_fields.clear();
    m_byName.clear();
    m_byExactName.clear();
    const QList<FieldDesc> desc = describe();
    for (const FieldDesc& d : desc) {
        Field* f = nullptr;
        for (auto& o : m_dataFields)
            if (o->m_name.compare(d.name, Qt::CaseInsensitive) == 0) f = o.get();
        if (!f) {
            m_dataFields.push_back(std::make_unique<Field>());
            f = m_dataFields.back().get();
        }
        f->m_ds = this;
        f->m_name = d.name;
        f->m_type = d.type;
        f->m_size = d.size;
        f->m_autoInc = d.autoInc;
        f->m_default = d.defaultValue;
        f->m_dominio = d.dominio.value_or(DominioPadrao(d.type));
        f->m_index = int(m_fields.size());
        m_byName.insert(d.name.toUpper(), f->m_index);
        m_byExactName.insert(d.name, f->m_index);
        m_fields.push_back(f);
    }
    m_storedCount = int(m_fields.size());
    for (auto& e : m_extraFields) {
        e->m_index = int(m_fields.size());
        m_byName.insert(e->m_name.toUpper(), e->m_index);
        m_byExactName.insert(e->m_name, e->m_index);
        m_fields.push_back(e.get());
    }
    m_lookupCache.assign(m_extraFields.size(), {});
}

int Dataset::fieldIndex(const QString& name) const
{
    auto it = m_byExactName.constFind(name);
    return it != m_byExactName.constEnd() ? *it : m_byName.value(name.toUpper(), -1);
}

Field* Dataset::FindField(const QString& name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)];
}

Field& Dataset::FieldByName(const QString& name)
{
    Field* f = FindField(name);
    if (!f) throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(name));
    return *f;
}

void Dataset::Open()
{
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    buildFields();
    m_state = State::Browse;
    try {
        sourceOpened();
        m_page = kFirstPage;
        std::vector<Row> rows = readSource(Dir::First, nullptr, m_page);
        const bool end = int(rows.size()) < m_page;
        load(std::move(rows), 0, true, end);
        m_bof = true;
    } catch (...) {
        m_state = State::Inactive;
        m_buf.clear();
        throw;
    }
    if (AfterOpen) AfterOpen(*this);
    scrolled();
    changed();
}

void Dataset::Close()
{
    if (!Active()) return;
    try {
        if (BeforeClose) BeforeClose(*this);
    } catch (const Abort&) {
        return;
    }
    m_state = State::Inactive;
    m_buf.clear();
    m_spare.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    SetSequential(false);
    sourceClosed();
    changed();
    for (Dataset* d : m_details) d->masterChanged();
    if (AfterClose) AfterClose(*this);
}

void Dataset::SetSequential(bool on)
{
    if (m_sequential == on) return;
    m_sequential = on;
    sequentialChanged();
}

void Dataset::load(std::vector<Row> rows, int cur, bool atStart, bool atEnd)
{
    for (Row& r : rows) completeRow(r);
    m_buf = std::move(rows);
    m_cur = m_buf.empty() ? -1 : cur;
    m_bufAtStart = atStart;
    m_bufAtEnd = atEnd;
    m_eof = m_bof = m_buf.empty();
}

Row Dataset::spareRow()
{
    if (m_spare.empty()) return {};
    Row r = std::move(m_spare.back());
    m_spare.pop_back();
    r.ord = -1;
    return r;
}

int Dataset::nextPage()
{
    const int n = m_page;
    m_page = std::min(kMaxPage, m_page * 2);
    // A reader going once through every row continues one statement, so a
    // short window costs nothing more, and its rows are still in the
    // processor's cache when they are read (a window of a thousand rows of a
    // wide table is several megabytes).
    return m_sequential ? std::min(n, kSequentialPage) : n;
}

void Dataset::completeRow(Row& r)
{
    const int total = int(m_fields.size());
    if (r.v.size() < total) r.v.resize(total);
    if (m_extraFields.empty()) return;
    for (size_t i = 0; i < m_extraFields.size(); ++i) {
        Field& f = *m_extraFields[i];
        if (f.m_kind != Field::Kind::Lookup) continue;
        QVariantList keys;
        QString cacheKey;
        for (const QString& k : f.m_keyFields) {
            const int ki = fieldIndex(k);
            keys << (ki >= 0 ? r.v[ki] : QVariant());
            cacheKey += keys.last().toString() + QChar(0x1f);
        }
        auto& cache = m_lookupCache[i];
        auto it = cache.find(cacheKey);
        if (it == cache.end())
            it = cache.insert(cacheKey, f.m_lookupDataset->Lookup(f.m_lookupKeys.join(';'),
                                                                  keys.size() == 1 ? keys[0] : QVariant(keys),
                                                                  f.m_lookupResult));
        r.v[f.m_index] = *it;
    }
    if (OnCalcFields) {
        Row* saved = m_calcRow;
        m_calcRow = &r;
        m_calculating = true;
        try {
            OnCalcFields(*this);
        } catch (const ValorForaDoLimite&) {
            m_calcRow = saved;
            m_calculating = false;
            // The row being typed refuses the value that gave it (see
            // setFieldValue). A row read as stored (an earlier version
            // wrote a quantity no total keeps) is still read and shown,
            // its calculated values empty, so that the clerk can open it
            // and correct it.
            if (&r == &m_edit) throw;
            for (const auto& f : m_extraFields)
                if (f->m_kind == Field::Kind::Calculated) r.v[f->m_index] = QVariant();
        } catch (...) {
            m_calcRow = saved;
            m_calculating = false;
            throw;
        }
        m_calcRow = saved;
        m_calculating = false;
    }
}

const Row* Dataset::CurrentRow() const
{
    if (m_state == State::Insert || m_state == State::Edit) return &m_edit;
    if (m_cur < 0 || m_cur >= int(m_buf.size())) return nullptr;
    return &m_buf[size_t(m_cur)];
}

int Dataset::RecordCount()
{
    if (!Active()) throw Error(QStringLiteral("Operação RecordCount com o conjunto de dados fechado."));
    return masterWithoutKey() ? 0 : countRows();
}

int Dataset::countRows()
{
    int n = 0;
    std::vector<Row> rows = readSource(Dir::First, nullptr, kMaxPage);
    while (!rows.empty()) {
        n += int(rows.size());
        if (int(rows.size()) < kMaxPage) break;
        Row last = rows.back();
        rows = readSource(Dir::After, &last, kMaxPage);
    }
    return n;
}

bool Dataset::IsEmpty() const { return m_state != State::Insert && m_buf.empty(); }

bool Dataset::ready(const char* op)
{
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("Operação %1 com o conjunto de dados fechado.").arg(QLatin1String(op)));
    if (m_state == State::Browse) return true;
    // As the platform does: moving away from a row being typed posts it when
    // it was changed and cancels it otherwise. A BeforePost that aborts keeps
    // the row and the operation does not happen.
    if (m_modified) return Post();
    Cancel();
    return true;
}

void Dataset::scrolled()
{
    if (AfterScroll) AfterScroll(*this);
    for (Dataset* d : m_details) d->masterChanged();
}

void Dataset::changed()
{
    if (m_listeners.empty()) return;
    auto ls = m_listeners;   // a listener may remove itself
    for (auto& l : ls) l.second();
}

int Dataset::AddListener(std::function<void()> f)
{
    m_listeners.emplace_back(m_nextListener, std::move(f));
    return m_nextListener++;
}

void Dataset::RemoveListener(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [&](auto& p) { return p.first == id; }),
                      m_listeners.end());
}

Listening::Listening(Dataset& ds, std::function<void()> f)
    : m_ds(&ds), m_life(ds.Lifetime()), m_id(ds.AddListener(std::move(f)))
{
}

Listening::Listening(Listening&& o) noexcept
    : m_ds(std::exchange(o.m_ds, nullptr)), m_life(std::move(o.m_life)), m_id(std::exchange(o.m_id, 0))
{
}

Listening& Listening::operator=(Listening&& o) noexcept
{
    if (this != &o) {
        end();
        m_ds = std::exchange(o.m_ds, nullptr);
        m_life = std::move(o.m_life);
        m_id = std::exchange(o.m_id, 0);
    }
    return *this;
}

Listening::~Listening() { end(); }

void Listening::end()
{
    if (Dataset* ds = dataset()) ds->RemoveListener(m_id);
    m_ds = nullptr;
}

void Dataset::First()
{
    if (!ready("First")) return;
    m_page = kFirstPage;
    std::vector<Row> rows = readSource(Dir::First, nullptr, m_page);
    const bool end = int(rows.size()) < m_page;
    load(std::move(rows), 0, true, end);
    m_bof = true;
    scrolled();
}

void Dataset::Last()
{
    if (!ready("Last")) return;
    m_page = kFirstPage;
    std::vector<Row> rows = readSource(Dir::Last, nullptr, m_page);
    const bool start = int(rows.size()) < m_page;
    const int n = int(rows.size());
    load(std::move(rows), n - 1, start, true);
    m_eof = true;
    scrolled();
}

void Dataset::Next()
{
    if (!ready("Next")) return;
    if (m_buf.empty()) { m_eof = true; return; }
    if (m_cur + 1 < int(m_buf.size())) {
        ++m_cur;
    } else {
        if (m_bufAtEnd) { m_eof = true; return; }
        const int n = nextPage();
        std::vector<Row> rows = readSource(Dir::After, &m_buf[size_t(m_cur)], n);
        if (rows.empty()) { m_bufAtEnd = true; m_eof = true; return; }
        const bool end = int(rows.size()) < n;
        for (Row& r : rows) completeRow(r);
        // Keep the row we leave so that Prior stays in the window.
        Row keep = std::move(m_buf[size_t(m_cur)]);
        rows.insert(rows.begin(), std::move(keep));
        for (Row& r : m_buf) {
            if (m_spare.size() >= size_t(kSequentialPage) * 2) break;
            if (r.v.capacity() == 0 || !r.v.isDetached()) continue;   // a row shared with a cache stays there
            r.v.clear();   // keeps its room
            m_spare.push_back(std::move(r));
        }
        m_buf = std::move(rows);
        m_cur = 1;
        m_bufAtStart = false;
        m_bufAtEnd = end;
    }
    m_eof = m_bof = false;
    scrolled();
}

void Dataset::Prior()
{
    if (!ready("Prior")) return;
    if (m_buf.empty()) { m_bof = true; return; }
    if (m_cur > 0) {
        --m_cur;
    } else {
        if (m_bufAtStart) { m_bof = true; return; }
        const int n = nextPage();
        std::vector<Row> rows = readSource(Dir::Before, &m_buf[size_t(m_cur)], n);
        if (rows.empty()) { m_bufAtStart = true; m_bof = true; return; }
        const bool start = int(rows.size()) < n;
        for (Row& r : rows) completeRow(r);
        Row keep = std::move(m_buf[size_t(m_cur)]);
        rows.push_back(std::move(keep));
        m_cur = int(rows.size()) - 2;
        m_buf = std::move(rows);
        m_bufAtStart = start;
        m_bufAtEnd = false;
    }
    m_eof = m_bof = false;
    scrolled();
}

void Dataset::GotoRow(const Row& r)
{
    if (!ready("GotoRow")) return;
    Row copy = r;
    completeRow(copy);
    std::vector<Row> rows;
    rows.push_back(std::move(copy));
    m_page = kFirstPage;
    load(std::move(rows), 0, false, false);
    scrolled();
}

void Dataset::Refresh()
{
    if (!ready("Refresh")) return;
    const Row* cur = CurrentRow();
    m_lookupCache.assign(m_extraFields.size(), {});
    m_page = kFirstPage;
    if (!cur) {
        First();
    } else {
        Row anchor = *cur;
        std::vector<Row> rows = readSource(Dir::AtOrAfter, &anchor, m_page);
        if (rows.empty()) {
            Last();
        } else {
            const bool end = int(rows.size()) < m_page;
            load(std::move(rows), 0, false, end);
            scrolled();
        }
    }
    changed();
}

std::vector<Row> Dataset::FetchRows(const Row* after, int n)
{
    std::vector<Row> rows = readSource(after ? Dir::After : Dir::First, after, n);
    for (Row& r : rows) completeRow(r);
    return rows;
}

bool Dataset::SameRow(const Row& a, const Row& b) const
{
    if (keyedRows()) {
        for (int i : m_keyIdx)
            if (a.v.value(i) != b.v.value(i)) return false;
        return !m_keyIdx.isEmpty();
    }
    return a.ord == b.ord && a.ord >= 0;
}

void Dataset::SetNewRowDefault(const QString& name, const QVariant& value)
{
    if (value.isValid()) m_newRowDefaults.insert(name.toUpper(), value);
    else m_newRowDefaults.remove(name.toUpper());
}

QVariant Dataset::NewRowDefault(const QString& name) const { return m_newRowDefaults.value(name.toUpper()); }

// ---- editing

void Dataset::Insert()
{
    if (!ready("Insert")) return;
    try {
        if (BeforeInsert) BeforeInsert(*this);
    } catch (const Abort&) {
        return;
    }
    // Defaults and the master's link values are checked as any value set.
    Row nova;
    nova.v.resize(int(m_fields.size()));
    for (int i = 0; i < m_storedCount; ++i) {
        const Field& f = *m_fields[size_t(i)];
        if (f.m_default.isValid()) {
            nova.v[i] = sql::canonical(f.m_type, f.m_default);
        } else if (!m_newRowDefaults.isEmpty()) {
            const auto d = m_newRowDefaults.constFind(f.m_name.toUpper());
            if (d != m_newRowDefaults.constEnd()) nova.v[i] = sql::canonical(f.m_type, *d);
        }
        f.ConferirDominio(nova.v[i]);
    }
    // Details of a master take the link values.
    for (auto& [field, value] : masterValues()) {
        const int i = fieldIndex(field);
        if (i >= 0) {
            m_fields[size_t(i)]->ConferirDominio(value);
            nova.v[i] = value;
        }
    }
    m_edit = std::move(nova);
    m_state = State::Insert;
    m_modified = false;
    m_digitados.assign(size_t(m_storedCount), false);
    m_inserted = m_edit;
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (const Abort&) {
        m_state = State::Browse;
        return;
    }
    m_modified = false;   // defaults are not typing: leaving the row untouched drops it
    m_inserted = m_edit;
    m_digitados.assign(size_t(m_storedCount), false);
    completeRow(m_edit);
    // The new row is the master's current row: its details follow it.
    for (Dataset* d : m_details) d->masterRowChanged();
    try {
        if (AfterInsert) AfterInsert(*this);
    } catch (const Abort&) {
        Cancel();
        return;
    }
    if (AfterScroll) AfterScroll(*this);
}

void Dataset::Edit()
{
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (!ready("Edit")) return;
    if (m_buf.empty()) return Insert();
    try {
        if (BeforeEdit) BeforeEdit(*this);
    } catch (const Abort&) {
        return;
    }
    std::optional<Row> fresh = reread(m_buf[size_t(m_cur)]);
    if (!fresh) {
        // As after a row found changed: the window shows what is stored now.
        readAgainAfterStale();
        throw Error(QStringLiteral("O registro não existe mais: foi excluído por outro usuário."));
    }
    completeRow(*fresh);
    m_buf[size_t(m_cur)] = *fresh;
    m_old = *fresh;
    m_edit = *fresh;
    m_state = State::Edit;
    m_modified = false;
    try {
        if (AfterEdit) AfterEdit(*this);
    } catch (const Abort&) {
        Cancel();
    }
}

bool Dataset::digitadosComoInseridos() const
{
    if (m_edit.v.size() < m_storedCount || m_inserted.v.size() < m_storedCount) return false;
    for (int i = 0; i < m_storedCount; ++i) {
        if (size_t(i) >= m_digitados.size() || !m_digitados[size_t(i)]) continue;
        const QVariant& x = m_edit.v[i];
        const QVariant& y = m_inserted.v[i];
        if (x.isNull() != y.isNull() || (!x.isNull() && x != y)) return false;
    }
    return true;
}

void Dataset::setFieldValue(Field& f, const QVariant& value)
{
    if (m_calculating && m_calcRow) {
        if (f.m_kind == Field::Kind::Data)
            throw Error(QStringLiteral("O campo \"%1\" não pode ser alterado no cálculo.").arg(f.m_name));
        m_calcRow->v[f.m_index] = value;
        return;
    }
    if (m_state != State::Insert && m_state != State::Edit)
        throw Error(QStringLiteral("O conjunto de dados não está em inclusão ou alteração (campo \"%1\").").arg(f.m_name));
    if (f.m_kind != Field::Kind::Data)
        throw Error(QStringLiteral("O campo \"%1\" é calculado e não pode ser alterado.").arg(f.m_name));
    // A column's length counts characters, as the database does, not the
    // halves of a character outside the basic plane.
    if (f.m_type == FieldType::Text && f.m_size > 0 && Caracteres(value.toString()) > f.m_size)
        throw Error(QStringLiteral("O texto do campo \"%1\" passa de %2 caracteres.").arg(f.m_name).arg(f.m_size));
    // A whole number given a fraction is refused, not cut to its whole part.
    if (f.m_type == FieldType::Integer && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d))
            throw ForaDoDominio(std::isfinite(d) ? formato::Cabimento::Casas : formato::Cabimento::Limite,
                                std::isfinite(d) ? formato::TextoDoNumero(formato::DecimalDoReal(d)) : value.toString(), f.Rotulo(), &f);
    }
    const bool textForm = (f.m_type == FieldType::Text || f.m_type == FieldType::Memo) && value.typeId() == QMetaType::QString;
    // Held as it will be stored: what the database keeps as NULL is null here.
    const QVariant v = textForm ? (sql::storesNull(value) ? QVariant() : value) : sql::canonical(f.m_type, value);
    // A number that is none (nan, inf) could never be compared again once
    // stored; one past what its column keeps exactly would be stored as
    // another (the largest amount negative, a whole number past 32 bits
    // cut) and the row then read as changed by another workstation; one
    // its domain does not take (a weight with a sign, a rate of 1.000 %, a
    // price of more places than it keeps) is refused as its boxes refuse it,
    // whoever sets it.
    if (f.m_type == FieldType::Float && !v.isNull() && !std::isfinite(v.toDouble()))
        throw Error(QStringLiteral("\"%1\" não é um número válido para %2.").arg(value.toString(), f.Rotulo()));
    // What the row held as stored when its edit began (a value an earlier
    // version wrote, outside today's domain) may be given back: a box whose
    // typing is refused or given up puts it back, and it is not the clerk's.
    const bool comoGuardado = m_state == State::Edit && f.m_index < m_old.v.size() && !v.isNull()
        && !m_old.v[f.m_index].isNull() && m_old.v[f.m_index] == v;
    if (!comoGuardado) f.ConferirDominio(v);
    {
        const QVariant& atual = std::as_const(m_edit.v)[f.m_index];
        if ((atual.isNull() && v.isNull()) || (!atual.isNull() && !v.isNull() && atual == v)) return;
    }
    // The row as it was, for a rule of the field's (OnChange) that refuses
    // the value: see below. Copied before the slot is taken, so that writing
    // the slot parts the row from its copy.
    std::optional<Row> linhaAntes;
    const bool modificadoAntes = m_modified;
    std::optional<std::vector<bool>> digitadosAntes;
    if (f.OnChange) {
        linhaAntes = m_edit;
        digitadosAntes = m_digitados;
    }
    QVariant& slot = m_edit.v[f.m_index];
    const QVariant antes = slot;
    slot = v;
    // A value whose consequences on the row's calculated fields are past the
    // range of amounts (a quantity that makes the line's total another
    // number) is refused as its own would be: the field keeps what it had.
    if (!m_extraFields.empty()) {
        try {
            completeRow(m_edit);
        } catch (const ValorForaDoLimite& e) {
            m_edit.v[f.m_index] = antes;
            try {
                completeRow(m_edit);
            } catch (const ErroComMensagem&) {
                // What the row held before is what it showed before.
            }
            if (e.campo().isEmpty() || e.valor().isEmpty()) throw Error(e.mensagem());
            const Field* calculado = nullptr;
            for (const Field* c : m_fields)
                if (c->FieldKind() != Field::Kind::Data && c->Rotulo() == e.campo()) calculado = c;
            throw ForaDoDominio(formato::Cabimento::Limite, e.valor(), e.campo(), calculado);
        }
    }
    // A new row typed into and emptied again holds nothing of its own, as
    // one never typed into: left, it is dropped, not stored blank. What an
    // OnChange brought with a field (the description, the cost centre of a
    // code typed) is not the row's own: it stays when the code is emptied.
    if (m_state == State::Insert && m_emMudanca == 0 && size_t(f.m_index) < m_digitados.size())
        m_digitados[size_t(f.m_index)] = true;
    m_modified = m_state != State::Insert || !digitadosComoInseridos();
    if (!m_details.empty() && isLinkField(f))
        for (Dataset* d : m_details) d->masterRowChanged();
    if (f.OnChange) {
        // A value the field's own rule refuses (it throws: a default it
        // brings that its field does not hold, a code it cannot take) is not
        // kept, nor anything the rule had set in the row before refusing:
        // the row is as it was before the value was given.
        const State estado = m_state;
        try {
            struct Mudanca {
                int& n;
                explicit Mudanca(int& c) : n(c) { ++n; }
                ~Mudanca() { --n; }
            } emMudanca(m_emMudanca);
            f.OnChange(f);
        } catch (...) {
            if (m_state == estado && (m_state == State::Insert || m_state == State::Edit)) {
                m_edit = std::move(*linhaAntes);
                m_modified = modificadoAntes;
                if (digitadosAntes) m_digitados = std::move(*digitadosAntes);
                try {
                    if (!m_details.empty() && isLinkField(f))
                        for (Dataset* d : m_details) d->masterRowChanged();
                    completeRow(m_edit);
                } catch (const ErroComMensagem&) {
                    // What the row held before is what it showed before.
                }
            }
            throw;
        }
        if (!m_extraFields.empty()) completeRow(m_edit);
    }
}

bool Dataset::Post()
{
    if (m_state != State::Insert && m_state != State::Edit) return true;
    if (m_state == State::Insert && masterWithoutKey())
        throw Error(QStringLiteral("Grave o registro principal antes de incluir os seus itens."));
    try {
        if (BeforePost) BeforePost(*this);
    } catch (const Abort&) {
        return false;
    } catch (const Stale&) {
        readAgainAfterStale();
        throw;
    }
    Row r = std::move(m_edit);
    m_edit = Row();
    try {
        underParent(r, true, [&] {
            if (m_state == State::Insert)
                insertRow(r);
            else
                updateRow(m_old, r);
        });
    } catch (const Stale&) {
        m_edit = std::move(r);
        if (m_state == State::Edit || m_parent) readAgainAfterStale();
        throw;
    } catch (...) {
        m_edit = std::move(r);   // the row stays in insert/edit, as typed
        throw;
    }
    completeRow(r);
    // The posted row becomes the window; its neighbours are read when needed.
    m_buf.clear();
    m_buf.push_back(std::move(r));
    m_cur = 0;
    m_bufAtStart = m_bufAtEnd = false;
    m_eof = m_bof = false;
    m_state = State::Browse;
    m_modified = false;
    m_page = kFirstPage;
    if (AfterPost) AfterPost(*this);
    for (Dataset* d : m_details) d->masterRowChanged();
    changed();
    return true;
}

void Dataset::Cancel()
{
    if (m_state != State::Insert && m_state != State::Edit) return;
    const bool wasInsert = m_state == State::Insert;
    // A detail row typed for the new master row goes with it.
    if (wasInsert)
        for (Dataset* d : m_details)
            if (d->m_state == State::Insert && d->masterWithoutKey()) d->Cancel();
    m_state = State::Browse;
    m_modified = false;
    m_eof = m_bof = m_buf.empty();
    if (AfterCancel) AfterCancel(*this);
    if (wasInsert) scrolled();
}

bool Dataset::Delete()
{
    if (m_state == State::Insert) { Cancel(); return true; }
    if (!ready("Delete")) return false;
    if (m_buf.empty()) throw Error(QStringLiteral("Não há registro para excluir."));
    try {
        if (BeforeDelete) BeforeDelete(*this);
    } catch (const Abort&) {
        return false;
    } catch (const Stale&) {
        readAgainAfterStale();
        throw;
    }
    const Row gone = m_buf[size_t(m_cur)];
    try {
        underParent(gone, false, [&] { deleteRow(gone); });
    } catch (const Stale&) {
        readAgainAfterStale();
        throw;
    }
    m_buf.erase(m_buf.begin() + m_cur);
    if (m_cur >= int(m_buf.size())) {
        std::vector<Row> rows = m_bufAtEnd ? std::vector<Row>() : readSource(Dir::After, &gone, kFirstPage);
        if (!rows.empty()) {
            const bool end = int(rows.size()) < kFirstPage;
            for (Row& r : rows) completeRow(r);
            m_buf = std::move(rows);
            m_cur = 0;
            m_bufAtStart = false;
            m_bufAtEnd = end;
        } else {
            m_bufAtEnd = true;
            if (m_buf.empty() && !m_bufAtStart) {
                rows = readSource(Dir::Before, &gone, kFirstPage);
                const bool start = int(rows.size()) < kFirstPage;
                for (Row& r : rows) completeRow(r);
                m_buf = std::move(rows);
                m_bufAtStart = start;
            }
            m_cur = int(m_buf.size()) - 1;
        }
    }
    m_eof = m_bof = m_buf.empty();
    if (AfterDelete) AfterDelete(*this);
    scrolled();
    changed();
    return true;
}

void Dataset::underParent(const Row& r, bool written, const std::function<void()>& write)
{
    if (!m_parent) return write();
    const auto valor = [&](const QString& coluna) {
        const int i = fieldIndex(coluna);
        if (i < 0) throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(coluna));
        return r.v.value(i);
    };
    const Parent::Held pai = !m_master                         ? Parent::Held::Stored
                             : m_master->m_state == State::Insert ? Parent::Held::Inserting
                             : m_master->m_state == State::Edit   ? Parent::Held::Editing
                                                                  : Parent::Held::Stored;
    m_parent->write(valor, written, pai, write);
}

void Dataset::readAgainAfterStale()
{
    // What was typed rests on a row that is no longer stored so: the edit
    // goes (its rules see a cancel) and the window shows the stored row.
    // A row under a parent may have been refused for the parent's sake: the
    // master shows it as it is now, and its details follow.
    try {
        Cancel();
        if (m_parent && m_master && m_master->m_state == State::Browse)
            m_master->Refresh();
        else
            Refresh();
    } catch (const Error&) {
        // The refusal is what the clerk must read; the window reads again
        // when it next moves.
    }
}

void Dataset::CheckUnchanged()
{
    if (m_state == State::Inactive) throw Error(QStringLiteral("Operação CheckUnchanged com o conjunto de dados fechado."));
    if (m_state == State::Edit) return checkRow(m_old);
    if (m_state == State::Browse && m_cur >= 0 && m_cur < int(m_buf.size())) checkRow(m_buf[size_t(m_cur)]);
}

// ---- search

bool dataDigitada(const QString& typed)
{
    // The beginning of "dd/MM/yyyy": digits and slashes in their places.
    static const QRegularExpression r(QStringLiteral("^\\d{1,2}(/(\\d{1,2}(/\\d{0,4})?)?)?$"));
    return r.match(typed.trimmed()).hasMatch();
}

std::optional<std::pair<Currency, Currency>> faixaValorDigitado(const QString& typed)
{
    // "1.234,5" is every amount from 1.234,50 up to (not with) 1.234,60;
    // "1.234" every amount of 1.234 and some cents.
    QString t = typed.trimmed();
    bool negativo = t.startsWith(u'-');
    if (negativo) t.remove(0, 1);
    if (t.isEmpty()) return std::nullopt;
    const qsizetype virgula = t.indexOf(u',');
    QString inteiro = virgula < 0 ? t : t.left(virgula);
    const QString decimais = virgula < 0 ? QString() : t.mid(virgula + 1);
    // Points only as thousands separators ("1.234"): "1234.56" is not typed text.
    static const QRegularExpression milhares(QStringLiteral("^\\d{1,3}(\\.\\d{3})*$|^\\d+$"));
    if (!milhares.match(inteiro).hasMatch() || decimais.size() > 2) return std::nullopt;
    inteiro.remove(u'.');
    for (QChar ch : inteiro + decimais)
        if (!ch.isDigit()) return std::nullopt;
    const std::optional<Currency> base = Currency::parse(inteiro + u'.' + (decimais + QStringLiteral("00")).left(2));
    if (!base) return std::nullopt;
    // The step of the last digit typed: one unit, ten cents or one cent.
    const Currency passo = Currency::parse(virgula < 0 || decimais.isEmpty() ? QStringLiteral("1")
                                           : decimais.size() == 1          ? QStringLiteral("0.10")
                                                                           : QStringLiteral("0.01")).value();
    if (negativo) return std::make_pair(Currency() - *base - passo + Currency::fromRaw(1), Currency() - *base + Currency::fromRaw(1));
    return std::make_pair(*base, *base + passo);
}


QList<Condition> Dataset::locateConditions(const QString& fields, const QVariant& values, LocateOptions opts) const
{
    const QStringList names = splitNames(fields);
    QVariantList vals;
    if (names.size() == 1) vals << values;
    else vals = values.toList();
    if (vals.size() != names.size())
        throw Error(QStringLiteral("Busca com %1 campos e %2 valores.").arg(names.size()).arg(vals.size()));
    QList<Condition> conds;
    for (int i = 0; i < names.size(); ++i) {
        const int fi = fieldIndex(names[i]);
        if (fi < 0 || fi >= m_storedCount) throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(names[i]));
        const FieldType t = m_fields[size_t(fi)]->m_type;
        const bool text = t == FieldType::Text || t == FieldType::Memo || t == FieldType::Boolean;
        Condition c;
        c.column = m_fields[size_t(fi)]->m_name;
        if (vals[i].isNull() || !vals[i].isValid()) {
            c.op = Op::IsNull;
        } else if (text) {
            c.op = (opts & PartialKey) ? Op::StartsWith : Op::Eq;
            c.value = vals[i].toString();
            c.caseInsensitive = opts & CaseInsensitive;
        } else if ((opts & PartialKey) && vals[i].typeId() == QMetaType::QString
                   && ((t == FieldType::Date && dataDigitada(vals[i].toString()))
                       || (t == FieldType::Money && faixaValorDigitado(vals[i].toString())))) {
            // The text as the clerk types it: a date begins with "15/06",
            // an amount with "1.234" (a whole date is an equality, which the
            // index serves, and an amount a range on it).
            const QString typed = vals[i].toString().trimmed();
            if (t == FieldType::Date) {
                const QDate d = QDate::fromString(typed, QStringLiteral("dd/MM/yyyy"));
                c.op = d.isValid() ? Op::Eq : Op::StartsWith;
                c.value = d.isValid() ? QVariant(d) : QVariant(typed);
                conds << c;
                continue;
            }
            const std::optional<std::pair<Currency, Currency>> faixa = faixaValorDigitado(typed);
            c.op = Op::Ge;
            c.value = qlonglong(faixa->first.raw());
            conds << c;
            c.op = Op::Lt;
            c.value = qlonglong(faixa->second.raw());
        } else {
            c.op = Op::Eq;
            c.value = sql::canonical(t, vals[i]);
        }
        conds << c;
    }
    return conds;
}

bool Dataset::Locate(const QString& fields, const QVariant& values, LocateOptions opts)
{
    if (!ready("Locate")) return false;
    std::optional<Row> r = findInSource(locateConditions(fields, values, opts));
    if (!r) return false;
    completeRow(*r);
    std::vector<Row> rows;
    rows.push_back(std::move(*r));
    m_page = kFirstPage;
    load(std::move(rows), 0, false, false);
    scrolled();
    return true;
}

QVariant Dataset::Lookup(const QString& fields, const QVariant& values, const QString& resultField)
{
    if (!Active()) Open();
    const int ri = fieldIndex(resultField);
    if (ri < 0) throw Error(QStringLiteral("Campo \"%1\" não encontrado.").arg(resultField));
    std::optional<Row> r = findInSource(locateConditions(fields, values, 0));
    if (!r) return {};
    completeRow(*r);
    return r->v.value(ri);
}

void Dataset::SetIndexFieldNames(const QString& fields)
{
    const QStringList names = splitNames(fields);
    if (Active())
        for (const QString& n : names)
            if (fieldIndex(n) < 0 || fieldIndex(n) >= m_storedCount)
                throw Error(QStringLiteral("Campo de ordem \"%1\" não encontrado.").arg(n));
    m_indexFields = names;
    if (Active() && m_state == State::Browse) First();
}

bool Dataset::FindKey(const QVariantList& values)
{
    if (m_indexFields.isEmpty()) throw Error(QStringLiteral("Busca por chave sem campos de ordem."));
    QVariant v = values.size() == 1 ? values[0] : QVariant(values);
    return Locate(m_indexFields.mid(0, values.size()).join(';'), v, 0);
}

void Dataset::FindNearest(const QVariantList& values)
{
    if (!ready("FindNearest")) return;
    if (m_indexFields.isEmpty()) throw Error(QStringLiteral("Busca por chave sem campos de ordem."));
    // An anchor row with the searched values and nulls elsewhere, read at or after.
    Row anchor;
    anchor.v.resize(m_storedCount);
    for (int i = 0; i < values.size() && i < m_indexFields.size(); ++i) {
        const int fi = fieldIndex(m_indexFields[i]);
        anchor.v[fi] = sql::canonical(m_fields[size_t(fi)]->m_type, values[i]);
    }
    anchor.ord = -2;   // marks a search anchor for sources that keep positions
    m_page = kFirstPage;
    std::vector<Row> rows = readSource(Dir::AtOrAfter, &anchor, m_page);
    if (rows.empty()) return Last();
    const bool end = int(rows.size()) < m_page;
    load(std::move(rows), 0, false, end);
    scrolled();
}

void Dataset::SetFilter(const QList<Condition>& conditions)
{
    for (const Condition& c : conditions)
        if (Active() && (fieldIndex(c.column) < 0 || fieldIndex(c.column) >= m_storedCount))
            throw Error(QStringLiteral("Campo de filtro \"%1\" não encontrado.").arg(c.column));
    m_filter = conditions;
    if (Active() && m_state == State::Browse) {
        First();
        changed();
    }
}

void Dataset::AddFilter(const Condition& c)
{
    QList<Condition> f = m_filter;
    f << c;
    SetFilter(f);
}

void Dataset::SetMaster(Dataset* master, const QList<QPair<QString, QString>>& links)
{
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_links = links;
    if (m_master) m_master->m_details.push_back(this);
    if (Active()) masterChanged();
}

QList<QPair<QString, QVariant>> Dataset::masterValues() const
{
    QList<QPair<QString, QVariant>> r;
    if (!m_master) return r;
    const Row* mr = m_master->Active() ? m_master->CurrentRow() : nullptr;
    for (const auto& [mf, df] : m_links) {
        const int i = m_master->fieldIndex(mf);
        if (i < 0) throw Error(QStringLiteral("Campo mestre \"%1\" não encontrado.").arg(mf));
        r << qMakePair(df, mr ? mr->v.value(i) : QVariant());
    }
    return r;
}

bool Dataset::masterWithoutKey() const
{
    if (!m_master || m_master->m_state != State::Insert) return false;
    for (const auto& p : masterValues()) {
        const QVariant& v = p.second;
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return true;
    }
    return false;
}

bool Dataset::isLinkField(const Field& f) const
{
    for (const Dataset* d : m_details)
        for (const auto& l : d->m_links)
            if (l.first.compare(f.m_name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void Dataset::masterRowChanged()
{
    if (m_state == State::Insert) {
        // The row being typed belongs to the master's current row.
        for (const auto& [field, value] : masterValues()) {
            const int i = fieldIndex(field);
            if (i >= 0 && i < m_storedCount) m_edit.v[i] = m_inserted.v[i] = value;
        }
        completeRow(m_edit);
        return;
    }
    masterChanged();
}

std::vector<Row> Dataset::readSource(Dir d, const Row* anchor, int n)
{
    if (masterWithoutKey()) return {};
    return fetch(d, anchor, n);
}

std::optional<Row> Dataset::findInSource(const QList<Condition>& extra)
{
    if (masterWithoutKey()) return std::nullopt;
    return find(extra);
}

void Dataset::masterChanged()
{
    if (m_state != State::Browse) return;
    First();
    changed();
}

}
