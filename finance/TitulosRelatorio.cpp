/*
 * Supplies the arithmetic, band set-up and row reading that title reports share. A caller
 * describes its columns, names the fields of a memory source with Campos and passes both to Ler,
 * which converts each row, lets an optional callback compute further values from it and appends
 * the result. Interest and shares are calculated in Exact so that rounding comes last.
 * InstalarSomasER and TituloComRestricoes alter the report's bands, so they must run before it
 * prints.
 */
#include "finance/TitulosRelatorio.h"

#include "finance/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <algorithm>

namespace finance::titulos {

int Atraso(const QDate& vencimento, const QDate& hoje)
{
    if (!vencimento.isValid() || !hoje.isValid()) return 0;
    return int(vencimento.daysTo(hoje));
}

// For 123.45 at 2.5 percent and 7 days late, 123.45 × 7 × 2.5 / 3000 is 0.720125, which becomes
// 0.7201, or 0.72 with centavos.
Currency Juros(int atraso, double taxa, Currency valor, bool centavos)
{
    if (atraso <= 0) return {};
    // The whole product exactly, rounded once: to cents where the list
    // prints value plus interest per title, else to the four places the
    // sums of the lists keep.
    return (Exact(valor) * atraso * Exact::fromDouble(taxa) / 3000).toCurrency(centavos ? arredondamento::JurosImpresso
                                                                                           : arredondamento::JurosSomado);
}

Currency ValorComJuros(int atraso, double taxa, Currency valor, bool centavos)
{
    return valor + Juros(atraso, taxa, valor, centavos);
}

Exact Participacao(Currency parte, Currency total)
{
    // Avoids a division by zero. Otherwise 25 of 200 gives 12.5, left unrounded.
    if (total.isZero()) return {};
    return Exact(parte) * 100 / Exact(total);
}

// Only a capital "T" counts; the text is not trimmed or case-folded, and NULL reads as empty, so
// it is false.
bool EhER(const QVariant& flag) { return flag.toString() == u"T"; }
QString SimNao(const QVariant& flag) { return EhER(flag) ? QStringLiteral("Sim") : QStringLiteral("Não"); }
QString DPCD(const QVariant& flag) { return EhER(flag) ? QStringLiteral("DP") : QStringLiteral("CD"); }

QString Numero(Currency v) { return formato::FormatFloat(QStringLiteral("#,##0.00"), v); }

// Wraps the handlers already on the two bands and runs them first, so an earlier detail handler
// sees the sums without the current title. Both r and somas are held by reference and must outlive
// the printing. Installing twice with the same somas would add each amount twice.
void InstalarSomasER(report::Report& r, SomasER& somas, const QString& campoFlag, const QString& campoValor)
{
    report::Band& tit = r.titleBand();
    auto antes = tit.afterPrint;
    tit.afterPrint = [&somas, antes](report::Band& b) {
        if (antes) antes(b);
        somas = {};
    };
    report::Band& det = r.detail();
    auto depois = det.afterPrint;
    det.afterPrint = [&r, &somas, campoFlag, campoValor, depois](report::Band& b) {
        if (depois) depois(b);
        const Currency v = r.field(campoValor).value<Currency>();
        (EhER(r.field(campoFlag)) ? somas.er : somas.naoEr) += v;
    };
}

void TituloComRestricoes(report::Report& r, const QDate& inicio, const QDate& fim,
                         const QList<core::Restricao>& restricoes, double alturaPx, bool semPeriodo)
{
    report::Band& tit = r.titleBand();
    // Remembers how many items the band had, so that the search below looks only at those
    // TituloPeriodo adds.
    const size_t antes = tit.items.size();
    core::TituloPeriodo(r, inicio, fim, restricoes);
    if (semPeriodo) {
        // The period label is the first item the title band received.
        for (size_t i = antes; i < tit.items.size(); ++i)
            if (auto* t = dynamic_cast<report::Text*>(tit.items[i].get())) {
                t->visible = false;
                break;
            }
    }
    int n = 0;
    for (const core::Restricao& x : restricoes)
        if (!x.valor.isEmpty()) ++n;
    if (n == 0) return;
    // One line of restrictions fits the height the layout gives; a second
    // line keeps the room the common title band made for it.
    const double altura = report::px(alturaPx);
    // Up to three restrictions set the height exactly, even if that shrinks the band; from four on
    // it can only grow.
    tit.height = n > 3 ? std::max(tit.height, altura) : altura;
}

QStringList Campos(const QList<Coluna>& colunas, const QStringList& calculados)
{
    QStringList r;
    for (const Coluna& c : colunas) r << c.nome;
    return r + calculados;
}

void Ler(db::Database& banco, const core::ComandoSQL& comando, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino, const Calcular& calcular)
{
    Ler(banco, comando.texto(), comando.valores(), colunas, destino, calcular);
}

// Values are read by position, so colunas must match the statement's SELECT order; the names serve
// only as keys for calcular. The map is reused between rows, which leaves nothing stale because
// each column is written again for every row.
void Ler(db::Database& banco, const QString& texto, const QVariantList& parametros, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino, const Calcular& calcular)
{
    const db::Backend b = banco.backend();
    db::sql::Statement st = db::sql::exec(banco, texto, parametros);
    QSqlQuery& q = *st;
    QVariantMap linha;
    // Room for the calculated values too (as many as the last row had), so
    // a row is allocated once.
    qsizetype extras = 0;
    while (q.next()) {
        QVariantList valores;
        valores.reserve(colunas.size() + extras);
        for (int i = 0; i < colunas.size(); ++i) {
            const Coluna& c = colunas[i];
            QVariant v = db::sql::fromDb(b, c.tipo, q.value(i));
            // Money arrives as a raw scaled integer, and fromRaw takes it without passing through
            // floating point. NULL becomes a zero amount, so sums need no special case.
            if (c.tipo == db::FieldType::Money) v = v.isValid() ? QVariant::fromValue(Currency::fromRaw(v.toLongLong()))
                                                                : QVariant::fromValue(Currency());
            valores << v;
            if (calcular) linha.insert(c.nome, v);
        }
        if (calcular) {
            const QVariantList calculados = calcular(linha);
            extras = calculados.size();
            valores += calculados;
        }
        destino.addRow(valores);
    }
    // next() returns false both at the end and on a failed fetch; without this check a broken read
    // would pass for a complete, shorter list.
    db::sql::checkFetch(q);
}

QVariant DataSQL(db::Database& banco, const QDate& d) { return db::sql::toDb(banco.backend(), db::FieldType::Date, d); }

QVariant MomentoSQL(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::DateTime, d.startOfDay());
}

// Codes are trimmed before they are added up, so groups "12 " with 10.00 and "12" with 5.00 end as
// one entry of 15.00.
QHash<QString, Currency> SomasPorCodigo(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    QHash<QString, Currency> r;
    db::sql::Statement s = db::sql::exec(banco, sql, valores);
    while (s->next())
        r[s->value(0).toString().trimmed()] +=
            Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, s->value(1)).toLongLong());
    db::sql::checkFetch(*s);
    return r;
}

QString DataEmUniao(db::Backend b, const QString& coluna)
{
    return b == db::Backend::Firebird ? QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(coluna) : coluna;
}

}
