#include "platform/db/Table.h"

#include "platform/db/Expect.h"
#include "platform/db/Keyset.h"
#include "platform/db/Referencias.h"
#include "platform/db/Transaction.h"

#include <QSqlField>
#include <QSqlIndex>
#include <QSet>
#include <QSqlRecord>

namespace db {

Table::Table(Database& db, QString tableName) : m_db(db), m_table(std::move(tableName)) {}

Table::Table(Database& db, QString tableName, std::shared_ptr<const RowOwner> owner)
    : m_owner(std::move(owner)), m_db(db), m_table(std::move(tableName))
{
}

Table::~Table() = default;

QList<Dataset::FieldDesc> Table::describe()
{
    m_desc.clear();
    m_keyIdx.clear();
    QStringList key;
    if (const TableDef* t = Schema::find(m_table)) {
        for (const ColumnDef& c : t->columns())
            m_desc << FieldDesc{c.name, c.type, c.size, c.autoIncrement, c.defaultValue, c.numero};
        key = t->primaryKeyColumns();
    } else {
        if (!m_db.isOpen()) throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(m_db.name()));
        const QSqlRecord rec = m_db.connection().record(m_table);
        if (rec.isEmpty()) throw Error(QStringLiteral("A tabela \"%1\" não existe.").arg(m_table));
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            FieldType ft = sql::guessType(QVariant(), f.metaType().id());
            m_desc << FieldDesc{f.name(), ft, ft == FieldType::Text ? int(f.length()) : 0, f.isAutoValue(), {}, std::nullopt};
        }
        const QSqlIndex pk = m_db.connection().primaryIndex(m_table);
        for (int i = 0; i < pk.count(); ++i) key << pk.fieldName(i);
    }
    if (key.isEmpty()) throw Error(QStringLiteral("A tabela \"%1\" não tem chave primária.").arg(m_table));
    QStringList cols;
    for (int i = 0; i < m_desc.size(); ++i) {
        cols << m_desc[i].name;
        if (key.contains(m_desc[i].name, Qt::CaseInsensitive)) m_keyIdx << i;
    }
    m_columns = cols.join(QStringLiteral(", "));
    m_insertText[0].clear();
    m_insertText[1].clear();
    m_igual = {};
    return m_desc;
}

QString Table::selectHead(int n) const
{
    return sql::limitHead(m_db.backend(), n) + m_columns + QStringLiteral(" FROM ") + m_table;
}

QString Table::whereFilter(QVariantList& vals, const QList<Condition>& extra) const
{
    QStringList parts;
    auto add = [&](const Condition& c) {
        const int i = fieldIndex(c.column);
        if (i < 0 || i >= storedCount()) throw Error(QStringLiteral("Campo de filtro \"%1\" não encontrado.").arg(c.column));
        Condition cc = c;
        cc.column = m_desc[i].name;   // the declared spelling, never the caller's text
        parts << keyset::condition(m_db.backend(), cc, m_desc[i].type, vals);
    };
    for (const auto& [col, v] : masterValues()) {
        Condition c{col, Op::Eq, v};
        if (!v.isValid() || v.isNull()) c.op = Op::IsNull;
        add(c);
    }
    for (const Condition& c : m_filter) add(c);
    for (const Condition& c : extra) add(c);
    return parts.join(QStringLiteral(" AND "));
}

QString Table::keyWhere(const Row& r, QVariantList& vals) const
{
    QStringList parts;
    for (int i : m_keyIdx) {
        parts << m_desc[i].name + QStringLiteral(" = ?");
        vals << sql::toDb(m_db.backend(), m_desc[i].type, r.v.value(i));
    }
    return parts.join(QStringLiteral(" AND "));
}

QVariantList Table::keyValues(const Row& r) const
{
    QVariantList k;
    for (int i : m_keyIdx) k << sql::toDb(m_db.backend(), m_desc[i].type, r.v.value(i));
    return k;
}

void Table::paraODono(const Row& lida, const std::function<void()>& escrever)
{
    // The check holds the row (the server's lock, SQLite's write lock) to
    // the end of the transaction, so the owner's write by key meets the row
    // as read.
    inTransaction(m_db, [&] {
        checkRow(lida);
        escrever();
    });
}

std::vector<Row> Table::readRows(QSqlQuery& q, int n)
{
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    QList<FieldType> types;
    types.reserve(m_desc.size());
    for (const FieldDesc& f : std::as_const(m_desc)) types.append(f.type);
    while (int(rows.size()) < n) {
        Row r = spareRow();
        if (!sql::nextRow(q, m_db.backend(), types, r.v)) break;
        rows.push_back(std::move(r));
    }
    return rows;
}

QVariantList Table::keyOf(const Row& r) const
{
    QVariantList k;
    for (int i : m_keyIdx) k << r.v.value(i);
    return k;
}

void Table::sourceClosed() { m_leitura.reset(); }

void Table::sequentialChanged()
{
    if (!Sequential()) m_leitura.reset();
}

std::vector<Row> Table::fetch(Dir d, const Row* anchor, int n)
{
    // A reader going through every row continues the statement of its last
    // window: one sort and one pass instead of a new statement per window.
    if (m_leitura && d == Dir::After && anchor && keyOf(*anchor) == m_leitura->chave) {
        std::vector<Row> rows = readRows(*m_leitura->st, n);
        if (int(rows.size()) < n) m_leitura.reset();
        else m_leitura->chave = keyOf(rows.back());
        return rows;
    }
    m_leitura.reset();
    const bool continuar = Sequential() && (d == Dir::First || d == Dir::After || d == Dir::AtOrAfter);
    const Backend b = m_db.backend();
    // Order: index fields, then the primary key columns not among them.
    QList<int> order;
    for (const QString& f : m_indexFields) {
        const int i = fieldIndex(f);
        if (i < 0 || i >= storedCount()) throw Error(QStringLiteral("Campo de ordem \"%1\" não encontrado.").arg(f));
        if (!order.contains(i)) order << i;
    }
    for (int i : m_keyIdx)
        if (!order.contains(i)) order << i;

    QVariantList vals;
    QString where = whereFilter(vals, {});
    QList<keyset::Column> cols;
    for (int i : order) cols << keyset::Column{m_desc[i].name, m_desc[i].type};
    if (anchor && d != Dir::First && d != Dir::Last) {
        QVariantList anchorVals;
        for (int i : order) anchorVals << anchor->v.value(i);
        const QString ks = keyset::after(b, cols, anchorVals, d != Dir::Before, d == Dir::AtOrAfter, vals);
        where = where.isEmpty() ? ks : where + QStringLiteral(" AND ") + ks;
    }
    const bool desc = d == Dir::Before || d == Dir::Last;
    QString text = continuar ? QStringLiteral("SELECT ") + m_columns + QStringLiteral(" FROM ") + m_table : selectHead(n);
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where;
    text += QStringLiteral(" ORDER BY ") + keyset::orderBy(b, cols, desc);
    if (continuar) {
        // Without a limit: the rest is read from this statement, window by window.
        // Built in place: a Statement must not be moved once it is read
        // (the moved-from one would finish the query on destruction).
        std::unique_ptr<Leitura> l(new Leitura{sql::execOwned(m_db, text, vals), {}});
        std::vector<Row> rows = readRows(*l->st, n);
        if (int(rows.size()) == n) {
            l->chave = keyOf(rows.back());
            m_leitura = std::move(l);
        }
        return rows;
    }
    text += sql::limitTail(b, n);
    std::vector<Row> rows = readRows(*sql::exec(m_db, text, vals), n);
    if (desc) std::reverse(rows.begin(), rows.end());
    return rows;
}

std::optional<Row> Table::find(const QList<Condition>& extra)
{
    QVariantList vals;
    const QString where = whereFilter(vals, extra);
    QString text = selectHead(1);
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where;
    // An exact match on the primary key or a unique index is one row at most:
    // no order, which also keeps Firebird from walking the order's index
    // instead of seeking the key.
    if (!uniqueMatch(extra)) {
        QStringList ob;
        for (const QString& f : m_indexFields) ob << f;
        for (int i : m_keyIdx)
            if (!ob.contains(m_desc[i].name, Qt::CaseInsensitive)) ob << m_desc[i].name;
        for (QString& s : ob) {
            const int i = fieldIndex(s);
            if (i < 0 || i >= storedCount()) throw Error(QStringLiteral("Campo de ordem \"%1\" não encontrado.").arg(s));
            s = m_desc[i].name;
            if (m_db.backend() == Backend::Firebird) s += QStringLiteral(" NULLS FIRST");
        }
        text += QStringLiteral(" ORDER BY ") + ob.join(QStringLiteral(", "));
    }
    text += sql::limitTail(m_db.backend(), 1);
    std::vector<Row> rows = readRows(*sql::exec(m_db, text, vals), 1);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

bool Table::uniqueMatch(const QList<Condition>& conds) const
{
    QSet<QString> eq;
    for (const Condition& c : conds)
        if (c.op == Op::Eq && !c.caseInsensitive) eq.insert(c.column.toUpper());
    auto covered = [&](const QStringList& cols) {
        if (cols.isEmpty()) return false;
        for (const QString& c : cols)
            if (!eq.contains(c.toUpper())) return false;
        return true;
    };
    QStringList key;
    for (int i : m_keyIdx) key << m_desc[i].name;
    if (covered(key)) return true;
    if (const TableDef* t = Schema::find(m_table))
        for (const IndexDef& x : t->indexes())
            if (x.unique && covered(x.columns)) return true;
    return false;
}

int Table::countRows()
{
    QVariantList vals;
    const QString where = whereFilter(vals, {});
    QString text = QStringLiteral("SELECT COUNT(*) FROM ") + m_table;
    if (!where.isEmpty()) text += QStringLiteral(" WHERE ") + where;
    sql::Statement q = sql::exec(m_db, text, vals);
    if (!q->next()) sql::checkFetch(*q);
    return q->value(0).toInt();
}

namespace {
// The columns of `desc` among `cols` that hold a code of a register, with
// something in them: a write of them checks the code (Referencias.h).
bool escreveCodigo(const QString& tabela, const QStringList& cols, const QVariantList& vals)
{
    const TableDef* t = Schema::find(tabela);
    if (!t) return false;
    for (qsizetype i = 0; i < cols.size() && i < vals.size(); ++i) {
        const ColumnDef* c = t->column(cols[i]);
        if (c && !c->refTable.isEmpty() && !sql::storesNull(vals[i]) && !vals[i].toString().trimmed().isEmpty()) return true;
    }
    return false;
}

// The columns among `cols` that other tables' codes name (`tabela` is their
// register): changed, the rows naming the old code would name nothing.
QStringList codigosApontados(const QString& tabela, const QStringList& cols)
{
    QStringList r;
    for (const Referencia& ref : ReferenciasA(tabela))
        for (const QString& c : cols)
            if (c.compare(ref.coluna->refColumn, Qt::CaseInsensitive) == 0 && !r.contains(c, Qt::CaseInsensitive)) r << c;
    return r;
}
}

void Table::insertRow(Row& r)
{
    m_leitura.reset();   // the rows it would give have changed
    // A code this row names must be a row of its register: checked after
    // the insert, in its transaction (Referencias.h).
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < m_desc.size(); ++i) {
        cols << m_desc[i].name;
        vals << sql::toDb(m_db.backend(), m_desc[i].type, r.v[i]);
    }
    if (!escreveCodigo(m_table, cols, vals)) return inserir(r);
    const Row antes = r;
    inTransaction(m_db, [&] {
        r = antes;   // a retry inserts the row as it came
        inserir(r);
        ConferirCodigos(m_db, m_table, cols, vals);
    });
}

void Table::inserir(Row& r)
{
    const Backend b = m_db.backend();
    int autoCol = -1;
    for (int i = 0; i < m_desc.size(); ++i)
        if (m_desc[i].autoInc && (!r.v[i].isValid() || r.v[i].isNull())) autoCol = i;
    if (m_owner) {
        QStringList cols;
        QVariantList vals;
        for (int i = 0; i < m_desc.size(); ++i) {
            if (i == autoCol) continue;
            cols << m_desc[i].name;
            vals << sql::toDb(b, m_desc[i].type, r.v[i]);
        }
        const qint64 chave = m_owner->insert(m_db, cols, vals, autoCol >= 0);
        if (autoCol < 0) return;
        if (chave <= 0)
            throw Error(QStringLiteral("O banco de dados não informou a chave do registro incluído em %1.").arg(m_table));
        r.v[autoCol] = chave;
        return;
    }
    QString& text = m_insertText[autoCol >= 0];
    if (text.isEmpty()) {
        QStringList cols, marks;
        for (int i = 0; i < m_desc.size(); ++i) {
            if (i == autoCol) continue;
            cols << m_desc[i].name;
            marks << QStringLiteral("?");
        }
        text = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(m_table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (autoCol >= 0 && b == Backend::Firebird) text += QStringLiteral(" RETURNING ") + m_desc[autoCol].name;
    }
    QVariantList vals;
    vals.reserve(m_desc.size());
    for (int i = 0; i < m_desc.size(); ++i)
        if (i != autoCol) vals << sql::toDb(b, m_desc[i].type, r.v[i]);
    sql::Statement q = sql::exec(m_db, text, vals);
    if (autoCol >= 0) {
        if (b == Backend::Firebird) {
            if (q->next()) r.v[autoCol] = q->value(0).toLongLong();
        } else {
            r.v[autoCol] = q->lastInsertId().toLongLong();
        }
        if (r.v[autoCol].toLongLong() <= 0)
            throw Error(QStringLiteral("O banco de dados não informou a chave do registro incluído em %1.").arg(m_table));
    }
}

void Table::updateRow(const Row& old, Row& r)
{
    m_leitura.reset();   // the rows it would give have changed
    const Backend b = m_db.backend();
    QStringList sets;
    QVariantList vals;
    for (int i = 0; i < m_desc.size(); ++i) {
        const QVariant &a = old.v.value(i), &n = r.v.value(i);
        const bool same = (a.isNull() && n.isNull()) || (!a.isNull() && !n.isNull() && a == n);
        if (same) continue;
        sets << m_desc[i].name;
        vals << sql::toDb(b, m_desc[i].type, n);
    }
    if (sets.isEmpty()) return;
    // A register row's code that other rows name keeps its rows: changed, it
    // is refused as its delete is, checked before the write in one
    // transaction that holds the tables naming it (Referencias.h).
    const QStringList apontados = codigosApontados(m_table, sets);
    // A code changed must be a row of its register (Referencias.h): the
    // write and the check are one transaction.
    const bool codigos = escreveCodigo(m_table, sets, vals);
    if (apontados.isEmpty() && !codigos) return atualizar(old, r, sets, vals);
    const QStringList colunas = sets;
    const QVariantList valores = vals;
    const auto escrever = [&] {
        if (!apontados.isEmpty())
            ConferirSemUso(
                m_db, m_table,
                [&](const QString& coluna) {
                    const int i = fieldIndex(coluna);
                    return i < 0 || !apontados.contains(coluna, Qt::CaseInsensitive) ? QVariant() : old.v.value(i);
                },
                QStringLiteral("alterar"));
        QStringList s = colunas;
        QVariantList v = valores;
        atualizar(old, r, s, v);
        if (codigos) ConferirCodigos(m_db, m_table, colunas, valores);
    };
    if (apontados.isEmpty() || Transaction::active(m_db)) return inTransaction(m_db, escrever);
    Transaction t(m_db, ReservaDeUso(m_db, m_table));
    escrever();
    t.commit();
}

void Table::atualizar(const Row& old, Row& r, QStringList& sets, QVariantList& vals)
{
    if (m_owner) {
        paraODono(old, [&] { m_owner->update(m_db, keyValues(old), sets, vals); });
        return reter(r);
    }
    for (QString& s : sets) s += QStringLiteral(" = ?");
    const QString text = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_table, sets.join(QStringLiteral(", ")))
                         + keyWhere(old, vals);
    if (escreverSeIgual(text, vals, old)) return reter(r);
    inTransaction(m_db, [&] {
        conferir(old);
        if (sql::exec(m_db, text, vals)->numRowsAffected() == 0)
            throw Stale(QStringLiteral("%1: o registro foi excluído").arg(m_table));
    });
}

void Table::deleteRow(const Row& r)
{
    m_leitura.reset();   // the rows it would give have changed
    if (!Referenciado(m_table)) return excluir(r);
    // A register row that other rows name stays (Referencias.h): the check
    // and the delete are one transaction, which holds the tables that name
    // it against writers meanwhile.
    const auto semUso = [&] {
        ConferirSemUso(m_db, m_table, [&](const QString& coluna) {
            const int i = fieldIndex(coluna);
            return i < 0 ? QVariant() : r.v.value(i);
        });
        excluir(r);
    };
    if (Transaction::active(m_db)) return semUso();
    Transaction t(m_db, ReservaDeUso(m_db, m_table));
    semUso();
    t.commit();
}

void Table::excluir(const Row& r)
{
    if (m_owner) return paraODono(r, [&] { m_owner->remove(m_db, keyValues(r)); });
    QVariantList vals;
    const QString text = QStringLiteral("DELETE FROM %1 WHERE ").arg(m_table) + keyWhere(r, vals);
    if (escreverSeIgual(text, vals, r)) return;
    inTransaction(m_db, [&] {
        conferir(r);
        sql::exec(m_db, text, vals);
    });
}

std::optional<Row> Table::readByKey(const Row& r)
{
    QVariantList vals;
    QString text = selectHead(1) + QStringLiteral(" WHERE ") + keyWhere(r, vals) + sql::limitTail(m_db.backend(), 1);
    // Inside a transaction on the server the row is locked until commit, so a
    // value read here (a counter) cannot be changed by another workstation meanwhile.
    if (m_db.backend() == Backend::Firebird && Transaction::active(m_db)) text += QStringLiteral(" WITH LOCK");
    std::vector<Row> rows = readRows(*sql::exec(m_db, text, vals), 1);
    for (int attempt = 0; rows.empty() && sql::rereadMiss(m_db, attempt); ++attempt)
        rows = readRows(*sql::exec(m_db, text, vals), 1);
    // SQLite's write transaction keeps every other writer out; SQL Server's
    // read holds nothing.
    const quint64 tx = m_db.backend() == Backend::ODBC ? 0 : Transaction::current(m_db);
    m_retida = tx && !rows.empty() ? Retida{keyOf(r), tx} : Retida{};
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<Row> Table::reread(const Row& r) { return readByKey(r); }

bool Table::retida(const Row& r) const
{
    const quint64 tx = Transaction::current(m_db);
    return tx && m_retida.transacao == tx && m_retida.chave == keyOf(r);
}

void Table::reter(const Row& r)
{
    const quint64 tx = m_db.backend() == Backend::ODBC ? 0 : Transaction::current(m_db);
    m_retida = tx ? Retida{keyOf(r), tx} : Retida{};
}

const Table::Igual& Table::igual()
{
    if (m_igual.pronta) return m_igual;
    m_igual = {};
    m_igual.pronta = true;
    const Backend b = m_db.backend();
    if (b != Backend::SQLite && b != Backend::Firebird) return m_igual;
    for (int i = 0; i < m_desc.size(); ++i) {
        if (m_keyIdx.contains(i)) continue;
        const FieldType t = m_desc[i].type;
        const bool texto = t == FieldType::Text || t == FieldType::Boolean || t == FieldType::Memo;
        QString teste;
        if (b == Backend::SQLite && t == FieldType::DateTime) {
            // Older versions wrote a midnight as "yyyy-MM-dd 00:00:00.000":
            // the same moment, compared in the one form. (A date's text is
            // the one they wrote; another form costs the full read only.)
            teste = QStringLiteral("forma_data_hora(") + m_desc[i].name + QStringLiteral(") IS ?");
        } else if (b == Backend::SQLite) {
            // Byte for byte: a collation of the column's own could take
            // other text for the same.
            teste = m_desc[i].name + (texto ? QStringLiteral(" IS ? COLLATE BINARY") : QStringLiteral(" IS ?"));
        } else if (t == FieldType::Memo || t == FieldType::Blob) {
            return m_igual;   // the server compares no blob in a condition
        } else {
            // The server compares text as if padded with spaces: the mark
            // at the end keeps "A" and "A " apart.
            teste = m_desc[i].name + (texto ? QStringLiteral(" || '.' = ?") : QStringLiteral(" = ?"));
        }
        m_igual.colunas.append({i, teste});
    }
    m_igual.usavel = true;
    return m_igual;
}

bool Table::condicaoIgual(const Row& r, QString& text, QVariantList& vals)
{
    const Igual& ig = igual();
    if (!ig.usavel) return false;
    const Backend b = m_db.backend();
    // A null is tested in the text: no value to bind, and on a row with
    // many empty columns most of the statement's values are saved.
    QByteArray nulos(ig.colunas.size(), '0');
    for (int k = 0; k < ig.colunas.size(); ++k) {
        const int i = ig.colunas[k].indice;
        const QVariant lido = r.v.value(i);
        if (sql::storesNull(lido)) {
            nulos[k] = '1';
            continue;
        }
        const FieldType t = m_desc[i].type;
        QVariant v = sql::toDb(b, t, lido);
        if (b == Backend::Firebird && (t == FieldType::Text || t == FieldType::Boolean)) v = v.toString() + u'.';
        vals << std::move(v);
    }
    if (m_igual.condicoes.size() >= 256 && !m_igual.condicoes.contains(nulos)) m_igual.condicoes.clear();
    QString& condicao = m_igual.condicoes[nulos];
    if (condicao.isNull()) {
        condicao = QStringLiteral("");
        for (int k = 0; k < ig.colunas.size(); ++k)
            condicao += QStringLiteral(" AND ") + (nulos[k] == '1' ? m_desc[ig.colunas[k].indice].name + QStringLiteral(" IS NULL")
                                                                  : ig.colunas[k].teste);
    }
    text += condicao;
    return true;
}

bool Table::escreverSeIgual(const QString& text, const QVariantList& vals, const Row& lida)
{
    if (retida(lida)) return false;
    QString t = text;
    QVariantList v = vals;
    if (!condicaoIgual(lida, t, v)) return false;
    return sql::exec(m_db, t, v)->numRowsAffected() == 1;
}

void Table::conferir(const Row& lida)
{
    // Read (by Edit) or checked already in this transaction: held since.
    if (retida(lida)) return;
    const std::optional<Row> agora = readByKey(lida);
    if (!agora) throw Stale(QStringLiteral("%1: o registro foi excluído").arg(m_table));
    for (int i = 0; i < m_desc.size(); ++i)
        if (!sql::sameValue(m_desc[i].type, lida.v.value(i), agora->v.value(i))) {
            m_retida = {};
            throw Stale(QStringLiteral("%1.%2 alterado").arg(m_table, m_desc[i].name));
        }
}

void Table::checkRow(const Row& r)
{
    if (retida(r)) return;
    QVariantList vals;
    QString text = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(m_table) + keyWhere(r, vals);
    if (condicaoIgual(r, text, vals)) {
        if (m_db.backend() == Backend::Firebird && Transaction::active(m_db)) text += QStringLiteral(" WITH LOCK");
        if (sql::exec(m_db, text, vals)->next()) return reter(r);
    }
    conferir(r);
}

}
