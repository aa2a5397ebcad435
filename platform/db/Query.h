#pragma once
// A dataset over SQL text with named parameters (":Inicial"). Rows are read
// forward as the cursor needs them and kept, so Prior and a second pass cost
// nothing more; Last reads to the end. Read-only: write through a Table or a
// statement. Parameters are always bound values. On Firebird an open query
// reads one snapshot until it reaches its end or closes.
//
//   db::Query q(database);
//   q.SetSQL("SELECT Codigo, Nome FROM Cad_Clientes WHERE Cidade = :Cidade");
//   q.ParamByName("Cidade", "São Paulo");
//   for (q.Open(); !q.Eof(); q.Next()) ...
#include "platform/db/Dataset.h"
#include "platform/db/Keyset.h"

#include <QSqlQuery>

namespace db {

class Query : public Dataset {
public:
    explicit Query(Database& db, QString sql = {});
    ~Query() override;
    void SetSQL(const QString& sql);     // closes the query
    const QString& SQL() const { return m_sql; }
    void ParamByName(const QString& name, const QVariant& value);   // Currency as SetCurrency
    void ParamCurrency(const QString& name, Currency c);
    QStringList ParamNames() const;
    // Types of result columns that the driver cannot tell (money on SQLite).
    void SetFieldType(const QString& column, FieldType t);
    // Runs a statement that returns no rows; returns the rows affected.
    int ExecSQL();
    // Keyset reading for large results: the rows come in the order of
    // `columns` ("Vencimento;Chave2": result columns whose values together
    // identify a row, so end with the key), in windows, as a Table reads.
    // Locate, FindKey, FindNearest and Last then position by one statement
    // on that order, which the index serves, instead of reading forward
    // through every row before the one sought; a filter (SetFilter) applies
    // in SQL. The SQL then has no ORDER BY of its own. Empty: read forward.
    void SetKeysetOrder(const QString& columns);   // closes the query
    QString KeysetOrder() const { return m_keyset.join(';'); }

protected:
    QList<FieldDesc> describe() override;
    std::vector<Row> fetch(Dir d, const Row* anchor, int n) override;
    std::optional<Row> find(const QList<Condition>& extra) override;
    void sourceClosed() override;
    void masterChanged() override;
    bool keyedRows() const override { return !m_keyset.isEmpty(); }
    int countRows() override;

private:
    void execute(bool columnsOnly = false);
    QString boundText(QVariantList& vals) const;   // the SQL with "?" for its parameters
    QString keysetSelect(const QString& head, const QList<Condition>& extra, QVariantList& vals,
                         Dir d = Dir::First, const Row* anchor = nullptr) const;
    QList<FieldType> fieldTypes() const;
    std::vector<Row> keysetRows(const QString& text, const QVariantList& vals, int n);
    QList<keyset::Column> keysetColumns() const;
    QStringList m_keyset;
    bool readMore(int upTo);   // reads until the cache has upTo rows or the end
    Database& m_db;
    QString m_sql;
    QHash<QString, QVariant> m_params;   // upper-cased name -> value
    QHash<QString, FieldType> m_types;
    std::unique_ptr<QSqlQuery> m_q;
    std::vector<Row> m_cache;
    bool m_done = false;
    QList<FieldDesc> m_desc;
};

}
