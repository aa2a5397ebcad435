#pragma once
// A dataset over one table of a named database. The columns come from the
// table's declaration (Schema), or from the database when it has none. Rows
// are read in windows by keyset: ordered by the index fields and then the
// primary key, each window continues from the last key read, so a window
// costs the same at the start or in the middle of a million rows. Post writes
// INSERT/UPDATE/DELETE by primary key with bound values; an auto-increment
// key is in the row after Post.
//
// Several workstations edit the same rows: the post of an edited row and
// the delete of a row write only while the stored row is still the row as
// read (by Edit for a post, as shown for a delete), every column compared
// as sql::sameValue does. The UPDATE or DELETE tests it itself (its WHERE
// names every column as read); when it finds no such row, the row is read
// and compared inside one transaction with the row held until the write.
// Otherwise nothing is written and db::Stale is thrown (the dataset then
// reads the row again, see Dataset::Post). Inserts write as they are.
//
// A table that a rule file owns (one writer keeps the rules on its rows) is
// edited through the owner's dataset, a Table whose rows a RowOwner writes.
#include "platform/db/Dataset.h"

#include <memory>

namespace db {

// The writer of the rows of a table some rule file owns. A dataset over the
// table (the owner's subclass of Table) hands it each insert, change and
// deletion instead of writing its own statement. Values are in the form the
// back-end binds (sql::toDb), under the declared column names; a change
// names only the columns that changed. A change or a deletion reaches the
// owner inside one transaction, after the dataset found the stored row still
// as read and held it to the end of that transaction (db::Stale otherwise,
// nothing written), so the owner writes by key. A rule of the owner that
// refuses the write throws db::Error: the transaction writes nothing and the
// row stays in edit, as typed.
class RowOwner {
public:
    virtual ~RowOwner() = default;
    // Appends a row; returns the key the table's auto-increment column gave
    // it when `autoKey` (that column is then not among `columns`).
    virtual qint64 insert(Database& db, const QStringList& columns, const QVariantList& values, bool autoKey) const = 0;
    // `key`: the values of the primary key's columns, in their order.
    virtual void update(Database& db, const QVariantList& key, const QStringList& columns,
                        const QVariantList& values) const = 0;
    virtual void remove(Database& db, const QVariantList& key) const = 0;
};

class Table : public Dataset {
public:
    Table(Database& db, QString tableName);
    ~Table() override;
    const QString& TableName() const { return m_table; }
    Database& database() const { return m_db; }

protected:
    // The owner's dataset: `owner` writes every row posted or deleted.
    Table(Database& db, QString tableName, std::shared_ptr<const RowOwner> owner);
    QList<FieldDesc> describe() override;
    std::vector<Row> fetch(Dir d, const Row* anchor, int n) override;
    std::optional<Row> find(const QList<Condition>& extra) override;
    void insertRow(Row& r) override;
    void updateRow(const Row& old, Row& r) override;
    void deleteRow(const Row& r) override;
    std::optional<Row> reread(const Row& r) override;
    void checkRow(const Row& r) override;
    bool keyedRows() const override { return true; }
    int countRows() override;
    void sourceClosed() override;
    void sequentialChanged() override;

private:
    QString selectHead(int n) const;
    QString whereFilter(QVariantList& vals, const QList<Condition>& extra) const;
    QString keyWhere(const Row& r, QVariantList& vals) const;
    // The key of `r` as the back-end binds it.
    QVariantList keyValues(const Row& r) const;
    // The row's change or deletion by the owner, once the stored row is
    // found still as `lida` (see RowOwner).
    void paraODono(const Row& lida, const std::function<void()>& escrever);
    // The row's own insert, update and delete, once the codes it names
    // and the rows that name it are seen to (insertRow, updateRow, deleteRow).
    void inserir(Row& r);
    void atualizar(const Row& old, Row& r, QStringList& sets, QVariantList& vals);
    void excluir(const Row& r);
    std::shared_ptr<const RowOwner> m_owner;
    std::vector<Row> readRows(QSqlQuery& q, int n);
    bool uniqueMatch(const QList<Condition>& conds) const;
    Database& m_db;
    QString m_table;
    QString m_columns;   // "A, B, C"
    QList<FieldDesc> m_desc;
    QString m_insertText[2];   // without / with the auto-increment column
    // A sequential reader's statement, left open after its last window, and
    // the key of the last row it gave.
    struct Leitura {
        sql::Statement st;
        QVariantList chave;
    };
    std::unique_ptr<Leitura> m_leitura;
    QVariantList keyOf(const Row& r) const;
    // The stored row with `r`'s key, held against other writers until the
    // end of the transaction when one is open.
    std::optional<Row> readByKey(const Row& r);
    // Throws Stale unless the stored row still is `r`.
    void conferir(const Row& r);
    // The statement `text` (an UPDATE or DELETE by key, with its values)
    // run only on the stored row that still is `lida`: true when it wrote.
    // One statement, no row read: the stored row is tested by the statement
    // itself, column by column, as stored. False when it wrote nothing or
    // was not run (a row held already, a column the back-end cannot test
    // so); the caller then reads the row whole and compares (conferir),
    // which also tells a change from a value stored in another form that
    // reads the same (a date kept as other text, money with binary noise).
    bool escreverSeIgual(const QString& text, const QVariantList& vals, const Row& lida);
    // Appends to `text` (a statement's WHERE by key) " AND" each other
    // column as `r` has it, and to `vals` the values; false when this
    // back-end cannot test every column in a statement.
    bool condicaoIgual(const Row& r, QString& text, QVariantList& vals);
    struct Igual {
        bool pronta = false, usavel = false;
        // The columns off the key and the test of each ("A IS ?").
        struct Coluna {
            int indice;
            QString teste;
        };
        QList<Coluna> colunas;
        // " AND A IS ? AND B IS NULL ...", by the columns read null ('1').
        QHash<QByteArray, QString> condicoes;
    } m_igual;
    const Igual& igual();
    // `r`'s key is held by the open transaction.
    bool retida(const Row& r) const;
    // `r`'s key is held from now to the end of the open transaction.
    void reter(const Row& r);
    // The row last read or checked inside a transaction: held by it (the
    // server's lock, SQLite's write lock) until it ends.
    struct Retida {
        QVariantList chave;
        quint64 transacao = 0;
    } m_retida;
};

}
