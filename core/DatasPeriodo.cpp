/*
 * Fills a table with the days of a period under a run number and builds the SQL that pairs those
 * days with payable or receivable titles. PreencherDatas comes first and gives the number,
 * AbrirDiasComTitulos opens the master and detail queries with it, and LiberarDatas deletes that
 * run's rows. Both SQL builders take their table, date column and condition from titulos(), so
 * master and detail select the same titles.
 */
#include "core/DatasPeriodo.h"

#include "core/InsercaoComChave.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

namespace core {

void DeclararTabelasDatas()
{
    db::Schema::add(db::TableDef("DatasExecucao")
        .autoIncrement("Execucao").dateTime("Inicio")
        .index({"Inicio"}));
    // A calendar day per row: a date, so it joins the titles' date columns.
    db::Schema::add(db::TableDef("Datas")
        .integer("Execucao").notNull().defaultValue(0).date("Data")
        .index({"Execucao", "Data"}));
}

namespace {

struct Titulos {
    const char* tabela;
    const char* data;
    const char* estado;   // condition on the table's own columns
};

// The conditions carry the table name because the master statement joins with Datas. COALESCE
// makes a null Cancelado count as 'F'; a bare NULL <> 'T' is unknown in SQL and would drop the
// title.
const Titulos& titulos(TitulosPorDia t)
{
    static const Titulos pagar{"CAPagar", "Emissao", "COALESCE(CAPagar.Cancelado, 'F') <> 'T'"};
    static const Titulos receber{"CAReceber", "Vencimento",
                                 "CAReceber.Recebimento IS NULL AND COALESCE(CAReceber.Cancelado, 'F') <> 'T'"};
    return t == TitulosPorDia::PagarPorEmissao ? pagar : receber;
}

}

qint64 PreencherDatas(db::Database& banco, const QDate& inicial, const QDate& final)
{
    const db::Backend b = banco.backend();
    const QDateTime agora = QDateTime::currentDateTime();
    db::Transaction t(banco);
    const QVariant limite = db::sql::toDb(b, db::FieldType::DateTime, agora.addDays(-1));
    // The days go before their runs: the subquery finds old runs through DatasExecucao, so the
    // reverse order would leave their days behind.
    db::sql::exec(banco, QStringLiteral("DELETE FROM Datas WHERE Execucao IN "
                                        "(SELECT Execucao FROM DatasExecucao WHERE Inicio < ?)"), {limite});
    db::sql::exec(banco, QStringLiteral("DELETE FROM DatasExecucao WHERE Inicio < ?"), {limite});
    const qint64 execucao = InserirComChave(banco, QStringLiteral("DatasExecucao"), {QStringLiteral("Inicio")},
                                            {db::sql::toDb(b, db::FieldType::DateTime, agora)},
                                            QStringLiteral("Execucao"));
    // From 1 to 3 March this writes three rows. The validity tests matter because addDays on an
    // invalid date stays invalid, so the loop could not advance.
    for (QDate d = inicial; d.isValid() && final.isValid() && d <= final; d = d.addDays(1))
        db::sql::exec(banco, QStringLiteral("INSERT INTO Datas (Execucao, Data) VALUES (?, ?)"),
                      {execucao, db::sql::toDb(b, db::FieldType::Date, d)});
    t.commit();
    return execucao;
}

void LiberarDatas(db::Database& banco, qint64 execucao)
{
    db::Transaction t(banco);
    db::sql::exec(banco, QStringLiteral("DELETE FROM Datas WHERE Execucao = ?"), {execucao});
    db::sql::exec(banco, QStringLiteral("DELETE FROM DatasExecucao WHERE Execucao = ?"), {execucao});
    t.commit();
}

QString SqlDiasComTitulos(TitulosPorDia t)
{
    const Titulos& x = titulos(t);
    // A day with five titles joins to five rows, and GROUP BY folds them into one master row.
    return QStringLiteral("SELECT Datas.Data FROM Datas INNER JOIN %1 ON %1.%2 = Datas.Data "
                          "WHERE Datas.Execucao = :Execucao AND %3 GROUP BY Datas.Data ORDER BY Datas.Data")
        .arg(QLatin1String(x.tabela), QLatin1String(x.data), QLatin1String(x.estado));
}

QString CondicaoTitulosDoDia(TitulosPorDia t)
{
    const Titulos& x = titulos(t);
    return QStringLiteral("%1.%2 = :Data AND %3").arg(QLatin1String(x.tabela), QLatin1String(x.data), QLatin1String(x.estado));
}

void AbrirDiasComTitulos(db::Query& dias, db::Query& titulos, TitulosPorDia t, qint64 execucao)
{
    dias.SetSQL(SqlDiasComTitulos(t));
    dias.SetFieldType(QStringLiteral("Data"), db::FieldType::Date);
    dias.ParamByName(QStringLiteral("Execucao"), execucao);
    dias.Open();
    // The master is already open here, so the detail can take `:Data` from its current day.
    titulos.SetMaster(&dias, {{QStringLiteral("Data"), QStringLiteral("Data")}});
    titulos.Open();
}

}
