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

protected:
    QList<FieldDesc> describe() override;
    std::vector<Row> fetch(Dir d, const Row* anchor, int n) override;
    std::optional<Row> find(const QList<Condition>& extra) override;
    void sourceClosed() override;
    void masterChanged() override;

private:
    void execute();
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
