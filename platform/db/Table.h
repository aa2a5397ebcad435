#pragma once
// A dataset over one table of a named database. The columns come from the
// table's declaration (Schema), or from the database when it has none. Rows
// are read in windows by keyset: ordered by the index fields and then the
// primary key, each window continues from the last key read, so a window
// costs the same at the start or in the middle of a million rows. Post writes
// INSERT/UPDATE/DELETE by primary key with bound values; an auto-increment
// key is in the row after Post.
#include "platform/db/Dataset.h"

namespace db {

class Table : public Dataset {
public:
    Table(Database& db, QString tableName);
    ~Table() override;
    const QString& TableName() const { return m_table; }
    Database& database() const { return m_db; }

protected:
    QList<FieldDesc> describe() override;
    std::vector<Row> fetch(Dir d, const Row* anchor, int n) override;
    std::optional<Row> find(const QList<Condition>& extra) override;
    void insertRow(Row& r) override;
    void updateRow(const Row& old, Row& r) override;
    void deleteRow(const Row& r) override;
    std::optional<Row> reread(const Row& r) override;
    bool keyedRows() const override { return true; }
    int countRows() override;
    void sourceClosed() override;
    void sequentialChanged() override;

private:
    QString selectHead(int n) const;
    QString whereFilter(QVariantList& vals, const QList<Condition>& extra) const;
    QString keyWhere(const Row& r, QVariantList& vals) const;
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
};

}
