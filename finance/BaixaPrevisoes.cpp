/*
 * Pays forecasts of Orcamento into the cash book and reverses those payments. An empty Pagamento
 * is what makes a forecast open: paying requires it empty and fills it, reversing requires it
 * filled and empties it. Both check and lock the rows first, inside the transaction that then
 * writes, so a stale selection throws before any change. The cash rows are tied to their forecast
 * by the "PRE" origin and Chave2, and the reversal finds them by that pair.
 */
#include "finance/BaixaPrevisoes.h"

#include "core/LancamentoCaixa.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QMap>
#include <QSet>

namespace finance {

namespace {

// For n = 3 gives "?,?,?". Zero would leave an empty IN list, but the loops that call this never
// take an empty slice.
QString marcadoresBaixa(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(u',');
}

QVariantList chavesBaixa(const QList<qint64>& chaves2)
{
    QVariantList v;
    for (qint64 c : chaves2) v << c;
    return v;
}

}

// An empty document drops the dash with it, and empty observations drop the parentheses: "Aluguel"
// and "março" alone give "Aluguel(março)".
QString HistoricoCaixaPrevisao(const QString& documento, const QString& historico, const QString& observacoes)
{
    QString h = documento.isEmpty() ? historico : documento + QStringLiteral(" - ") + historico;
    if (!observacoes.isEmpty()) h += u'(' + observacoes + u')';
    return h;
}

Currency TotalPrevisoes(db::Database& banco, const QList<qint64>& chaves2)
{
    Currency total;
    // In groups, so a long selection never builds an oversized statement.
    for (qsizetype i = 0; i < chaves2.size(); i += 200) {
        // mid() stops at the end of the list, so 450 keys are read as 200, 200 and 50. A key with
        // no row adds nothing to the sum.
        const QList<qint64> parte = chaves2.mid(i, 200);
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Valor FROM Orcamento WHERE Chave2 IN (%1)").arg(marcadoresBaixa(parte.size())),
            chavesBaixa(parte));
        while (q->next()) total += Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        // next() also returns false when a fetch fails, so this is checked before a partial sum
        // could pass for the total.
        db::sql::checkFetch(*q);
    }
    return total;
}

// Adds up the values already shown without reading the database; an empty hash gives zero.
Currency TotalPrevisoes(const QHash<qint64, Currency>& valores)
{
    Currency total;
    for (Currency v : valores) total += v;
    return total;
}

void ConferirPrevisoesAbertas(db::Database& banco, const QHash<qint64, Currency>& valores, bool travar)
{
    // One expectation per value shown: the rows of that value, open.
    QMap<int64_t, QList<qint64>> porValor;
    // Grouping by raw value saves statements: forecasts of 100,00, 100,00 and 50,00 need two
    // expectations, not three.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) porValor[it.value().raw()] << it.key();
    for (auto it = porValor.cbegin(); it != porValor.cend(); ++it) {
        db::Expect e(banco, QStringLiteral("Orcamento"));
        e.keys(QStringLiteral("Chave2"), it.value())
            .isNull(QStringLiteral("Pagamento"))
            .equals(QStringLiteral("Valor"), QVariant::fromValue(Currency::fromRaw(it.key())));
        travar ? e.lock() : e.check();
    }
}

Currency BaixarPrevisoes(db::Database& banco, const QList<qint64>& chaves2, const ParametrosBaixaPrevisoes& p)
{
    Currency total;
    const QVariant dataBaixa = db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(p.data, QTime(0, 0)));
    db::inTransaction(banco, [&] {
        // Reset inside the body, so the total counts a single pass even if the body is run again.
        total = Currency();
        // The forecasts as the list showed them, before anything is written:
        // another workstation may have paid or changed one meanwhile.
        if (p.valores.isEmpty()) {
            db::Expect(banco, QStringLiteral("Orcamento"))
                .keys(QStringLiteral("Chave2"), chaves2)
                .isNull(QStringLiteral("Pagamento"))
                .lock();
        } else {
            QHash<qint64, Currency> mostrados;
            for (qint64 chave2 : chaves2) {
                const auto it = p.valores.constFind(chave2);
                // Once values are given, a selected forecast without one refuses the whole payment
                // instead of going through uncompared.
                if (it == p.valores.cend()) throw db::Stale(QStringLiteral("Orcamento: %1 sem valor mostrado").arg(chave2));
                mostrados.insert(chave2, *it);
            }
            // Only the selected forecasts were copied, so other entries of p.valores are neither
            // checked nor locked.
            ConferirPrevisoesAbertas(banco, mostrados);
        }
        // Both counters are confirmed against the same document, before any cash row is posted.
        if (p.chequeConta) ConfirmarNumeroCheque(banco, *p.chequeConta, p.documento);
        if (p.chequeEmpresa) ConfirmarNumeroCheque(banco, *p.chequeEmpresa, p.documento);
        for (qint64 chave2 : chaves2) {
            core::LancamentoCaixa l;
            QString documento;
            Currency valor;
            {
            // The braces around this block release the statement before the cash row and the
            // update are issued.
            db::sql::Statement q = db::sql::exec(
                banco,
                QStringLiteral("SELECT Chave, Emissao, Documento, Historico, Observacoes, Valor, Despesa, Grupo, ER, Pagamento "
                               "FROM Orcamento WHERE Chave2 = ?"),
                {chave2});
            // No row can mean a failed fetch or a missing forecast; the fetch is checked first, so
            // that a database error is not reported as a stale row.
            if (!q->next()) {
                db::sql::checkFetch(*q);
                throw db::Stale(QStringLiteral("Orcamento: %1 não existe").arg(chave2));
            }
            documento = q->value(2).toString();
            // The names are shifted: the cash row's chave2 takes the forecast's Chave, and its
            // chave3 takes Chave2.
            l.chave2 = q->value(0).toString();
            l.chave3 = chave2;
            l.data = p.data;
            l.competencia = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, q->value(1)).toDateTime().date();
            l.documento = p.documento;
            l.historico = HistoricoCaixaPrevisao(documento, q->value(3).toString(), q->value(4).toString());
            valor = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(5)).toLongLong());
            // A payment leaves the cash book, so a forecast of 150,00 is posted as -150,00 while
            // the total returned grows by 150,00.
            l.valor = -valor;
            l.operacao = p.operacao;
            l.despesaEscolhida = p.planoContas;
            l.despesaDoItem = q->value(6).toString();
            l.grupoEscolhido = p.centroCustos;
            l.grupoDoItem = q->value(7).toString();
            l.er = q->value(8).toString();
            l.origem = OrigemCaixaPrevisao;
            }
            core::LancarCaixa(banco, l);
            // Documento2 keeps only the first ten characters of the document; the cash row was
            // given it in full.
            db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Pagamento = ?, Documento2 = ? WHERE Chave2 = ?"),
                          {dataBaixa, p.documento.left(10), chave2});
            total += valor;
        }
    });
    return total;
}

// Rows are ordered within each group of 200 keys. A forecast with no document is named by its
// Chave2, so the message always has something to show.
QList<QPair<qint64, QString>> PrevisoesFechadasPorOrigem(db::Database& banco, const QList<qint64>& chaves2)
{
    QList<QPair<qint64, QString>> r;
    for (qsizetype i = 0; i < chaves2.size(); i += 200) {
        const QList<qint64> parte = chaves2.mid(i, 200);
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Chave2, Documento FROM Orcamento WHERE Chave2 IN (%1) AND Origem IN ('P', 'un') ORDER BY Chave2")
                .arg(marcadoresBaixa(parte.size())),
            chavesBaixa(parte));
        while (q->next()) {
            const QString doc = q->value(1).toString();
            r << qMakePair(q->value(0).toLongLong(), doc.isEmpty() ? q->value(0).toString() : doc);
        }
        db::sql::checkFetch(*q);
    }
    return r;
}

ResultadoEstorno EstornarPrevisoes(db::Database& banco, const QList<qint64>& chaves2)
{
    ResultadoEstorno r;
    QSet<qint64> fechadas;
    for (const auto& [chave, documento] : PrevisoesFechadasPorOrigem(banco, chaves2)) {
        fechadas.insert(chave);
        r.recusados << documento;
    }
    db::inTransaction(banco, [&] {
        // Reset for the same reason as the total of a payment; recusados is filled outside the
        // body and so is not repeated.
        r.linhasApagadas = 0;
        // Still paid, as the paid view showed them: another workstation may
        // have reversed them meanwhile.
        db::Expect(banco, QStringLiteral("Orcamento")).keys(QStringLiteral("Chave2"), chaves2).notNull(QStringLiteral("Pagamento")).lock();
        // Forecasts closed by origin took part in the check above, so they too must still be paid,
        // but they are skipped here and keep their Pagamento.
        for (qint64 chave2 : chaves2) {
            if (fechadas.contains(chave2)) continue;
            r.linhasApagadas += core::ExcluirLancamentosCaixa(banco, {OrigemCaixaPrevisao}, chave2, false);
            db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Pagamento = NULL, Documento2 = ? WHERE Chave2 = ?"),
                          {QStringLiteral("Estorno"), chave2});
        }
    });
    return r;
}

}
