/*
 * Writes and deletes cash book rows and works out how many days a settlement's posting date moves
 * back. LancarCaixa first settles the amount, debit flag, account, cost centre and texts, then
 * inserts them as one row, so the flag agrees with the stored amount. Both writers open a
 * db::Transaction and commit it themselves. The float functions keep no state: DiasDaOperacao
 * supplies the days and DataComFlutuacao turns them into a date that avoids the weekend.
 */
#include "core/LancamentoCaixa.h"

#include "core/InsercaoComChave.h"
#include "core/USenha.h"
#include "platform/base/Caracteres.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace core {

namespace {

using db::FieldType;

// The text cut to the width the cash book declares for the column (the
// servers refuse a longer value instead of storing its start).
QVariant texto(const db::TableDef* caixa, const char* coluna, const QString& valor)
{
    // Empty texts go in as null, not as empty strings.
    if (valor.isEmpty()) return {};
    // A column that is undeclared, or declared without a size, leaves the text whole.
    const db::ColumnDef* c = caixa ? caixa->column(QLatin1String(coluna)) : nullptr;
    return (c && c->size > 0 && Caracteres(valor) > c->size) ? PrimeirosCaracteres(valor, c->size) : valor;
}

QVariant data(db::Backend b, FieldType t, const QDate& d)
{
    return d.isValid() ? db::sql::toDb(b, t, QDateTime(d, QTime(0, 0))) : QVariant();
}

}

qint64 LancarCaixa(db::Database& banco, const LancamentoCaixa& l)
{
    const db::Backend b = banco.backend();
    const db::TableDef* caixa = db::Schema::find(QStringLiteral("Caixa"));
    // Rounded before the sign is tested: -0,004 becomes zero and takes "F" unless `zeroComoSaida`
    // is set, while -0,006 becomes -0,01 and takes "T".
    const Currency valor = l.valor.rounded(2);
    const bool saida = valor < Currency() || (valor.isZero() && l.zeroComoSaida);
    const QString debito = saida ? QStringLiteral("T") : QStringLiteral("F");
    // `semDespesa` is tested first, so it wins even over a chosen account; its empty text then
    // becomes null in texto().
    const QString despesa = l.semDespesa                  ? QString()
                          : !l.despesaEscolhida.isEmpty() ? l.despesaEscolhida
                          : !l.despesaDoItem.isEmpty()    ? l.despesaDoItem
                                                          : DespesaAutomatica;
    const QString grupo = !l.grupoEscolhido.isEmpty() ? l.grupoEscolhido : l.grupoDoItem;
    const QDate competencia = l.competencia.isValid() ? l.competencia : QDate::currentDate();

    // Matched with `valores` by position: a column added here needs its value at the same place
    // there.
    static const QStringList colunas{
        "Data", "Competencia", "Documento", "Historico", "Historico2", "Valor", "Operacao", "CCorrente", "Despesa",
        "Grupo", "Debito", "Auditoria", "Conciliacao", "Origem", "Cancelado", "ER", "Chave2", "Chave3"};
    // An `auditoria` that is set but empty stores null; the login name stands in only when it was
    // not set.
    const QVariantList valores{
        data(b, FieldType::DateTime, l.data),
        data(b, FieldType::DateTime, competencia),
        texto(caixa, "Documento", l.documento),
        texto(caixa, "Historico", l.historico),
        texto(caixa, "Historico2", l.historico2),
        db::sql::toDb(b, FieldType::Money, QVariant(qlonglong(valor.raw()))),
        texto(caixa, "Operacao", l.operacao),
        texto(caixa, "CCorrente", l.ccorrente),
        texto(caixa, "Despesa", despesa),
        texto(caixa, "Grupo", grupo),
        debito,
        texto(caixa, "Auditoria", l.auditoria.value_or(UsuarioLogado())),
        data(b, FieldType::DateTime, l.conciliacao),
        texto(caixa, "Origem", l.origem),
        QStringLiteral("F"),
        texto(caixa, "ER", l.er),
        texto(caixa, "Chave2", l.chave2),
        l.chave3 ? QVariant(double(*l.chave3)) : QVariant(),
    };

    db::Transaction t(banco);
    const qint64 chave = InserirComChave(banco, QStringLiteral("Caixa"), colunas, valores, QStringLiteral("Chave"));
    t.commit();
    return chave;
}

int ExcluirLancamentosCaixa(db::Database& banco, const QStringList& origens, qint64 chave3,
                            bool manterDescontosEAcrescimos)
{
    // No origin means no row to delete, and the IN list would have nothing between its brackets.
    if (origens.isEmpty()) return 0;
    QStringList marcas;
    QVariantList valores;
    for (const QString& o : origens) {
        marcas << QStringLiteral("?");
        valores << o;
    }
    valores << double(chave3);
    QString sql = QStringLiteral("DELETE FROM Caixa WHERE Origem IN (%1) AND Chave3 = ?").arg(marcas.join(u", "));
    if (manterDescontosEAcrescimos) {
        // A row without history is no discount row: it goes with the others.
        sql += QStringLiteral(" AND (Historico IS NULL OR (Historico NOT LIKE ? ESCAPE '\\' "
                              "AND Historico NOT LIKE ? ESCAPE '\\'))");
        // These marks stand last in the text, so their values are appended last. "Desconto(5%)"
        // stays, "Desconto geral" is deleted.
        valores << db::sql::escapeLike(PrefixoDesconto) + u'%' << db::sql::escapeLike(PrefixoAcrescimo) + u'%';
    }
    db::Transaction t(banco);
    const int n = db::sql::exec(banco, sql, valores)->numRowsAffected();
    t.commit();
    return n;
}

int DiasFlutuacao(const QDate& dataBaixa, int dias)
{
    // Without float the weekday is not looked at: a settlement on a Saturday keeps its date.
    if (dias == 0) return 0;
    // A Wednesday with 3 days falls on a Sunday, so 5 days are returned and the date is the
    // Friday.
    switch (dataBaixa.addDays(-dias).dayOfWeek()) {
    case Qt::Saturday: return dias + 1;
    case Qt::Sunday: return dias + 2;
    default: return dias;
    }
}

QDate DataComFlutuacao(const QDate& dataBaixa, int dias)
{
    return dataBaixa.addDays(-DiasFlutuacao(dataBaixa, dias));
}

int DiasDaOperacao(db::Database& banco, const QString& operacao)
{
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Dias FROM Operacoes WHERE Operacao = ?"), {operacao});
    const int dias = q->next() ? q->value(0).toInt() : 0;
    return dias;
}

}
