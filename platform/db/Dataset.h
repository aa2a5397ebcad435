#pragma once
// Datasets: a current row over a table, a query or rows in memory, with the
// states browse/insert/edit, typed fields and the events window code hangs
// its rules on. Names follow the platform the system was written on (Open,
// Next, Eof, FieldByName(...).AsString() ...), so handlers read alike.
//
// Rows are read by windows: a dataset holds only the rows around the current
// one and asks its source for the next window when the cursor leaves it, so
// opening a large table and showing its first screen reads one screen.
//
// Errors throw db::Error (Portuguese text). An event handler cancels the
// operation by throwing db::Abort: Post()/Delete() then return false and the
// dataset keeps its state (the row stays in edit).
#include "platform/base/Currency.h"
#include "platform/db/Sql.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Dataset;
class Parent;

// A date-time as the user reads it: "dd/MM/yyyy HH:mm:ss", or only the date
// when the time is midnight (a value that holds a date alone).
QString TextoDataHora(const QDateTime& v);

// One row: the values of every field (stored fields first, then calculated
// and lookup fields) in the C++ forms of Sql.h. `ord` is the source's own
// position token (memory and query datasets); tables find rows by key.
struct Row {
    QVector<QVariant> v;
    qint64 ord = -1;
};

enum class State { Inactive, Browse, Insert, Edit };

// Structured filter condition: column, operator, value. Rendered as bound
// SQL (never parsed text); a dataset's filter is the AND of its conditions.
// In: `value` is a QVariantList; an empty list matches no row.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge, StartsWith, Contains, EndsWith, IsNull, NotNull, In };
struct Condition {
    QString column;
    Op op = Op::Eq;
    QVariant value;               // as Field::SetValue takes it (money: qlonglong raw, or units)
    bool caseInsensitive = false; // text comparisons (Eq, Ne, StartsWith, Contains, EndsWith)
};

// Locate options, as the platform's set: exact by default.
enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
using LocateOptions = int;

// A partial key as the clerk types it (PartialKey with a text value): the
// beginning of a date "dd/MM/yyyy" ("15/06"), and the amounts whose text in
// the Brazilian format begins with the typed one ("1.234,5": from 1.234,50 up
// to, not with, 1.234,60). Not typed text: false / nullopt.
bool dataDigitada(const QString& typed);
std::optional<std::pair<Currency, Currency>> faixaValorDigitado(const QString& typed);

class Field {
public:
    enum class Kind { Data, Calculated, Lookup };

    const QString& FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    Kind FieldKind() const { return m_kind; }
    int Index() const { return m_index; }
    // What a number typed for this field takes (its column's declaration,
    // or what a window narrowed it to).
    const formato::CampoNumero& Dominio() const { return m_restricao ? *m_restricao : m_dominio; }
    // A column whose meaning depends on its writer (a stock row's
    // `PCadastro`: a value per weight on a freight document, a stock total
    // on a loan) takes, in one dataset, the narrower domain of that writer's
    // use: every path into the field there refuses what it does not hold.
    // Kept across Close and Open.
    void RestringirDominio(const formato::CampoNumero& c) { m_restricao = c; }

    bool IsNull() const;
    QVariant Value() const;              // C++ form (Money: Currency raw as qlonglong)
    // The stored value itself, or null without a current row.
    const QVariant* valorAtual() const;
    QString AsString() const;            // dates dd/MM/yyyy (TextoDataHora), money "1234.56", null ""
    qint64 AsInteger() const;            // null 0
    double AsFloat() const;
    Currency AsCurrency() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;              // "T"

    // Setters work in insert/edit state (and for calculated fields inside
    // OnCalcFields); they fire OnChange when the value changes.
    void SetValue(const QVariant& v);
    void SetAsString(const QString& s);
    void SetAsInteger(qint64 v) { SetValue(QVariant(qlonglong(v))); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsCurrency(Currency c) { SetValue(QVariant(qlonglong(c.raw()))); }
    void SetAsDate(const QDate& d) { SetValue(d); }
    void SetAsDateTime(const QDateTime& d) { SetValue(d); }
    void SetAsBoolean(bool b) { SetValue(QString(b ? "T" : "F")); }
    void Clear() { SetValue(QVariant()); }

    std::function<void(Field&)> OnChange;
    QString DisplayLabel;                // grid header; the name when empty
    // The name the clerk knows the field by, for a message: DisplayLabel,
    // else the field's name.
    QString Rotulo() const { return DisplayLabel.isEmpty() ? m_name : DisplayLabel; }
    // Throws ForaDoDominio unless `v` (in the C++ form of the field's type,
    // as the dataset holds it) fits the field's domain; null fits.
    void ConferirDominio(const QVariant& v) const;
    bool Visible = true;
    bool ReadOnly = false;

    Dataset& DataSet() const { return *m_ds; }

private:
    friend class Dataset;
    Dataset* m_ds = nullptr;
    QString m_name;
    FieldType m_type = FieldType::Text;
    int m_size = 0;
    Kind m_kind = Kind::Data;
    int m_index = 0;
    bool m_autoInc = false;
    QVariant m_default;
    formato::CampoNumero m_dominio;
    std::optional<formato::CampoNumero> m_restricao;
    // Lookup: this dataset's key fields -> lookup dataset's key fields -> result.
    QStringList m_keyFields, m_lookupKeys;
    Dataset* m_lookupDataset = nullptr;
    QString m_lookupResult;
};

// An amount of `f` in the places its field keeps (rounded once, a half to
// the even digit), a comma: as a box or a grid cell shows it to be typed
// over, or (`comMilhares`) as a grid shows it ("1.500,00").
QString TextoDoValor(const Field& f, Currency c, bool comMilhares = false);

class Dataset {
public:
    using Event = std::function<void(Dataset&)>;
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // ---- open, close, navigation
    void Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void Refresh();                      // re-reads around the current row
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }   // after Next past the last row, or empty
    bool Bof() const { return m_bof; }   // after First/Open, or Prior before the first row
    bool IsEmpty() const;
    // Rows passing the filter (tables ask the database with COUNT; queries read to the end).
    int RecordCount();

    // ---- editing (moving away from a row in insert/edit posts it when
    // changed, cancels it otherwise, as the platform does)
    void Insert();
    void Append() { Insert(); }
    void Edit();                         // re-reads the row first (locks it inside a transaction on servers)
    bool Post();                         // false when a BeforePost handler aborted
    void Cancel();
    bool Delete();                       // false when a BeforeDelete handler aborted
    // A new row counts as changed while it differs from what its insert gave
    // it (typed into and emptied again, it does not).
    bool Modified() const { return m_modified; }
    // A post or delete refused because another workstation changed or
    // removed the row since it was read (db::Stale, nothing written) ends
    // the edit and reads the row again before the error goes on: the
    // window then shows the stored row.
    //
    // For an action that writes, inside its own transaction, from what the
    // window shows: throws db::Stale unless the current row (being edited:
    // as its edit read it) is still stored so. Rows not kept by key (queries,
    // rows in memory) always pass.
    void CheckUnchanged();

    // ---- fields
    Field& FieldByName(const QString& name);     // case-insensitive; throws Error if absent
    Field* FindField(const QString& name);
    int FieldCount() const { return int(m_fields.size()); }
    Field& Fields(int i) { return *m_fields[size_t(i)]; }
    // Money through QVariant: a qlonglong is a Currency raw value (what
    // Value() gives); an int, double or text is in units ("12,50").
    // Declare before Open. OnCalcFields fills calculated fields for each row.
    Field& AddCalculatedField(const QString& name, FieldType type, int size = 0);
    // Value of `resultField` in `lookup` where its `lookupKeys` equal this row's `keyFields`
    // ("A;B" lists). Read without moving the lookup dataset.
    Field& AddLookupField(const QString& name, FieldType type, const QString& keyFields,
                          Dataset& lookup, const QString& lookupKeys, const QString& resultField);
    // The value a new row starts with in field `name` when its column
    // declares no default of its own (a check box's unchecked value): set
    // before OnNewRecord, so the dataset's rules still decide, and not
    // typing, so a new row left untouched is dropped as before. Kept across
    // Close/Open; an invalid value removes it. Usable before Open.
    void SetNewRowDefault(const QString& name, const QVariant& value);
    QVariant NewRowDefault(const QString& name) const;
    // Expires when the dataset is destroyed: something that may outlive it
    // (a control of a window closed after its data module) checks it first.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

    // ---- search
    // fields "A;B", values one value or a QVariantList; finds the first row in
    // the current order and filter. Moves only when found.
    bool Locate(const QString& fields, const QVariant& values, LocateOptions opts = 0);
    // The value of resultField in the first row matching, without moving; null if none.
    QVariant Lookup(const QString& fields, const QVariant& values, const QString& resultField);

    // ---- order, key search, filter, master-detail (tables and memory datasets)
    void SetIndexFieldNames(const QString& fields);   // "Nome;Codigo": order of the rows
    QString IndexFieldNames() const { return m_indexFields.join(';'); }
    bool FindKey(const QVariantList& values);          // exact match on the index fields
    void FindNearest(const QVariantList& values);      // first row >= values in index order
    void SetFilter(const QList<Condition>& conditions); // AND; applies at once if open
    void AddFilter(const Condition& c);
    void ClearFilter() { SetFilter({}); }
    const QList<Condition>& filter() const { return m_filter; }
    // Links this detail to a master: for each pair (master field, detail field
    // or, for queries, parameter name) the detail shows the rows matching the
    // master's current row, following it as it scrolls and as its link fields
    // change. A master row being inserted is the current row too: until it
    // has a key the detail is empty (no window can reach another master's
    // rows), a detail row inserted meanwhile takes the key when the master
    // gets it, and it cannot be posted before.
    void SetMaster(Dataset* master, const QList<QPair<QString, QString>>& links);
    Dataset* MasterSource() const { return m_master; }
    const QList<QPair<QString, QString>>& MasterLinks() const { return m_links; }
    // Rows that belong to a parent row (Parent.h): a row is posted or
    // deleted only while its parent is still there and open for lines,
    // checked inside the write's transaction. Otherwise db::Stale, nothing
    // written, and the dataset (a row being inserted is dropped) and its
    // master read their rows again.
    void SetParent(std::shared_ptr<const Parent> parent) { m_parent = std::move(parent); }
    const Parent* ParentRow() const { return m_parent.get(); }

    // ---- events
    Event BeforeOpen, AfterOpen, BeforeInsert, OnNewRecord, BeforeEdit, BeforePost, AfterPost,
        AfterCancel, BeforeDelete, AfterDelete, AfterScroll, OnCalcFields;
    // As the platform runs them: Insert/Append runs BeforeInsert, OnNewRecord,
    // AfterInsert, then AfterScroll; fields set in AfterInsert count as typed
    // (the row is posted when left), unlike those of OnNewRecord. Edit runs
    // BeforeEdit, then AfterEdit with the row in edit. An Abort thrown in
    // AfterInsert or AfterEdit breaks the insert or edit off (cancelled, no
    // message); one thrown in BeforeClose keeps the dataset open.
    Event AfterInsert, AfterEdit, BeforeClose, AfterClose;

    // Called after any change of the rows shown (open, close, post, delete,
    // refresh); grids use it. Returns an id for RemoveListener.
    int AddListener(std::function<void()> f);
    void RemoveListener(int id);

    // A reader going once through every row, forward (a report being
    // prepared): the source may keep one statement open from window to
    // window instead of running a new one for each. Off again when the reader
    // is done, and on Close.
    void SetSequential(bool on);
    bool Sequential() const { return m_sequential; }

    // ---- for grids (DatasetModel): windows of rows by the same order and filter
    std::vector<Row> FetchRows(const Row* after, int n);
    const Row* CurrentRow() const;
    void GotoRow(const Row& r);          // makes r the current row
    bool SameRow(const Row& a, const Row& b) const;

protected:
    Dataset();
    enum class Dir { First, Last, After, AtOrAfter, Before };
    struct FieldDesc {
        QString name;
        FieldType type;
        int size = 0;
        bool autoInc = false;
        QVariant defaultValue;
        std::optional<formato::CampoNumero> dominio;   // none: the type's default (DominioPadrao)
    };
    // An empty row to fill, with the room of one the reading has left
    // behind: a wide table's row is kilobytes, taken again instead of being
    // asked of the heap row after row.
    Row spareRow();
    // Source hooks.
    virtual QList<FieldDesc> describe() = 0;
    // Rows in order after/before `anchor` (forward order; Before/Last return the
    // rows nearest the anchor/end). Stored fields only.
    virtual std::vector<Row> fetch(Dir d, const Row* anchor, int n) = 0;
    // First row in order matching filter and `extra`.
    virtual std::optional<Row> find(const QList<Condition>& extra) = 0;
    virtual void insertRow(Row& r);
    virtual void updateRow(const Row& old, Row& r);
    virtual void deleteRow(const Row& r);
    virtual std::optional<Row> reread(const Row& r) { return r; }
    // Throws Stale unless the stored row is still `r` (CheckUnchanged).
    virtual void checkRow(const Row&) {}
    virtual int countRows();             // default: reads every row window by window
    virtual void sourceOpened() {}
    virtual void sourceClosed() {}
    virtual void masterChanged();        // default: re-filter and First()
    virtual bool keyedRows() const { return false; }   // rows compare by primary key
    virtual void sequentialChanged() {}  // SetSequential switched it

    int storedCount() const { return m_storedCount; }
    int fieldIndex(const QString& name) const;        // -1 if absent
    const Field& field(int i) const { return *m_fields[size_t(i)]; }
    QList<QPair<QString, QVariant>> masterValues() const;   // (detail field/param, value)
    bool masterWithoutKey() const;       // the master is inserting a row with no key yet
    QList<int> m_keyIdx;                 // stored field indexes identifying a row (tables)
    QStringList m_indexFields;
    QList<Condition> m_filter;
    Dataset* m_master = nullptr;
    QList<QPair<QString, QString>> m_links;

private:
    friend class Field;
    void buildFields();
    void load(std::vector<Row> rows, int cur, bool atStart, bool atEnd);
    void completeRow(Row& r);            // calculated and lookup fields
    void scrolled();
    void changed();
    void masterRowChanged();             // the master's current row or its link values changed
    bool isLinkField(const Field& f) const;   // a master field some detail follows
    std::vector<Row> readSource(Dir d, const Row* anchor, int n);
    std::optional<Row> findInSource(const QList<Condition>& extra);
    bool ready(const char* op);          // browse state, posting or cancelling an edit first
    void setFieldValue(Field& f, const QVariant& v);
    // Every stored field set from outside a field's OnChange (typed, or set
    // by the window) since the insert is as the insert gave it.
    bool digitadosComoInseridos() const;
    QList<Condition> locateConditions(const QString& fields, const QVariant& values,
                                      LocateOptions opts) const;
    int nextPage();
    void readAgainAfterStale();
    // `write` (the row's insert, update or delete) with the check of its parent.
    void underParent(const Row& r, bool written, const std::function<void()>& write);

    std::vector<Field*> m_fields;        // stored fields, then calculated and lookup fields
    std::vector<std::unique_ptr<Field>> m_dataFields;    // kept across opens: references stay valid
    QHash<QString, int> m_byName;        // upper-cased name -> index
    QHash<QString, int> m_byExactName;   // as declared: spares the upper-casing on the usual call
    int m_storedCount = 0;
    State m_state = State::Inactive;
    std::vector<Row> m_buf;
    std::vector<Row> m_spare;            // rows left behind by Next, emptied (see spareRow)
    int m_cur = -1;
    bool m_bufAtStart = false, m_bufAtEnd = false;
    bool m_eof = true, m_bof = true;
    int m_page = 0;
    bool m_sequential = false;
    Row m_edit;                          // row being inserted or edited
    Row m_old;
    Row m_inserted;                      // a new row as its insert gave it (before AfterInsert)
    // The stored fields of a new row set from outside an OnChange since its
    // insert, and how deep the OnChange handlers running now are: what a
    // handler sets follows another field, and is not the row's own.
    std::vector<bool> m_digitados;
    int m_emMudanca = 0;
    bool m_modified = false;
    bool m_calculating = false;
    Row* m_calcRow = nullptr;
    std::vector<std::unique_ptr<Field>> m_extraFields;   // declared before Open
    std::vector<Dataset*> m_details;
    std::shared_ptr<const Parent> m_parent;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 1;
    std::vector<QHash<QString, QVariant>> m_lookupCache;
    QHash<QString, QVariant> m_newRowDefaults;   // upper-cased name -> value
    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

// A listener (AddListener) that ends with its owner: a grid model or a
// window's data source. One that outlives its dataset (a window destroys
// its own datasets before its child grids) leaves the dead dataset alone.
class Listening {
public:
    Listening() = default;
    Listening(Dataset& ds, std::function<void()> f);
    Listening(Listening&& o) noexcept;
    Listening& operator=(Listening&& o) noexcept;
    ~Listening();
    // The dataset, while it lives; null for none or once it is gone.
    Dataset* dataset() const { return m_life.expired() ? nullptr : m_ds; }

private:
    void end();
    Dataset* m_ds = nullptr;
    std::weak_ptr<const void> m_life;
    int m_id = 0;
};

}
