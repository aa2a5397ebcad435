#pragma once
// What the title reports of payables and receivables share (open and paid
// titles, client and supplier positions, the multi-company list): the days a
// title is late and its interest, the "ER" flag in words, the running sums
// split by that flag, the title band with the chosen restrictions, and the
// reading of a statement's rows into a layout's memory source.
#include "core/ComandoSQL.h"
#include "core/RelatorioParametros.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace finance::titulos {

// Days late: `hoje` minus `vencimento` (negative while not yet due, 0 on
// the due date); 0 without a due date.
int Atraso(const QDate& vencimento, const QDate& hoje);
// Interest of a late title: `atraso` × `taxa` / 3000 × `valor` (the client's
// monthly rate in percent spread over 30 days) for `atraso` > 0, else 0;
// computed exactly and rounded once, halves to even, to four decimals,
// or to cents with `centavos`.
Currency Juros(int atraso, double taxa, Currency valor, bool centavos = false);
// `valor` plus its interest.
Currency ValorComJuros(int atraso, double taxa, Currency valor, bool centavos = false);
// The share of `parte` in `total`, in percent, exactly: parte / total × 100;
// zero for a total of zero. A line prints it rounded once to two places and
// a footer adds the exact shares before it rounds.
Exact Participacao(Currency parte, Currency total);

// The flag "ER" ("PP" of receivables) as a report prints it: "Sim" for "T",
// "Não" for anything else (NULL included); the continuous list and the
// returned cheques say "DP" and "CD".
bool EhER(const QVariant& flag);
QString SimNao(const QVariant& flag);
QString DPCD(const QVariant& flag);

// The amounts in the platform's number format ("1.234,50").
QString Numero(Currency v);

// "Total ER:" and "Total não ER:": both start again when the title band
// prints; each printed title adds its `Valor` to one of them by its flag.
struct SomasER {
    Currency er, naoEr;
};
// Installs the sums on `r` (its detail and title band), reading the flag
// field `campoFlag` and the amount field `campoValor`.
void InstalarSomasER(report::Report& r, SomasER& somas, const QString& campoFlag,
                     const QString& campoValor = QStringLiteral("Valor"));

// The title band of a titles report: the period (hidden with `semPeriodo`,
// for the lists of paid titles that show only the printing date) and the
// chosen restrictions; with at least one restriction the band takes
// `alturaPx` (pixels at 96 dpi), more when a second line of them needs it.
void TituloComRestricoes(report::Report& r, const QDate& inicio, const QDate& fim,
                         const QList<core::Restricao>& restricoes, double alturaPx, bool semPeriodo = false);

// A result column of a report's statement and the type it is read as.
struct Coluna {
    QString nome;
    db::FieldType tipo = db::FieldType::Text;
};
inline Coluna Texto(const char* n) { return {QString::fromLatin1(n), db::FieldType::Text}; }
inline Coluna Data(const char* n) { return {QString::fromLatin1(n), db::FieldType::Date}; }
inline Coluna Dinheiro(const char* n) { return {QString::fromLatin1(n), db::FieldType::Money}; }
inline Coluna Real(const char* n) { return {QString::fromLatin1(n), db::FieldType::Float}; }
inline Coluna Inteiro(const char* n) { return {QString::fromLatin1(n), db::FieldType::Integer}; }

// Runs `comando` and appends its rows to `destino`, whose fields are the
// columns in order followed by `calculados`. Money comes out as Currency,
// dates as QDate. `calcular` receives the row read (by field name) and
// returns the values of the computed fields, in order. Throws db::Error.
using Calcular = std::function<QVariantList(const QVariantMap& linha)>;
void Ler(db::Database& banco, const core::ComandoSQL& comando, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino, const Calcular& calcular = {});
// The same for a fixed statement and its bound values (a union, whose
// halves each carry their own conditions).
void Ler(db::Database& banco, const QString& texto, const QVariantList& valores, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino, const Calcular& calcular = {});
// The field names of such a source: the columns, then the computed ones.
QStringList Campos(const QList<Coluna>& colunas, const QStringList& calculados = {});

// A date as the back-end binds it.
QVariant DataSQL(db::Database& banco, const QDate& d);
// The start of a day for a date-time column (a period on one is the
// half-open range up to the next day's start).
QVariant MomentoSQL(db::Database& banco, const QDate& d);
// Sums of a grouped statement "SELECT code, SUM(...) ... GROUP BY code" by
// its code (trimmed; rows without a code under the empty code).
QHash<QString, Currency> SomasPorCodigo(db::Database& banco, const QString& sql, const QVariantList& valores);
// A date column selected in a union beside date-time columns: Firebird
// unites no DATE with a TIMESTAMP, so there it is cast.
QString DataEmUniao(db::Backend b, const QString& coluna);

}
