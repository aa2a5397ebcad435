/*
 * Computes the cash flow of one operation from the Caixa table with a few sums and one ordered
 * list, and turns typed cells into amounts. Ler settles the date column and the row filter once
 * and uses both for the opening balance and for the list, so the running balance starts exactly
 * where the earlier rows stop. Without an operation it lists the cancelled rows, runs none of the
 * sums and starts the balance at zero. The functions for typed amounts use no database and stop at
 * the first cell they can't read.
 */
#include "finance/FluxoCaixa.h"

#include "platform/db/Sql.h"
#include "platform/format/NumeroDigitado.h"

namespace finance::fluxo {

namespace {

QVariantList limitesFluxo(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // The end is the midnight after the last day, to be compared with "<": for 1 to 31 March the
    // limits are 1 March 00:00 and 1 April 00:00, so a row of 31 March at 18:30 still counts.
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fim.addDays(1), QTime(0, 0)))};
}

std::optional<Currency> somaFluxo(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    // SUM over no rows still returns one row, holding null. It becomes "no value", so the caller
    // can tell an absence of rows from rows that add up to zero.
    if (!q->next() || q->value(0).isNull()) return std::nullopt;
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(0)).toLongLong());
}

}

QStringList TiposRelatorio()
{
    return {QStringLiteral("Competência"), QStringLiteral("Conciliação"), QStringLiteral("Data")};
}

// The texts must stay spelled as in TiposRelatorio; one that matches neither comparison, an empty
// one included, selects Data.
DataPeriodo TipoDoTexto(const QString& texto)
{
    if (texto == QStringLiteral("Competência")) return DataPeriodo::Competencia;
    if (texto == QStringLiteral("Conciliação")) return DataPeriodo::Conciliacao;
    return DataPeriodo::Data;
}

QString ColunaPeriodo(const Parametros& p)
{
    switch (p.data) {
    case DataPeriodo::Competencia: return QStringLiteral("Competencia");
    case DataPeriodo::Conciliacao:
        return p.operacao == OperacaoCaixa ? QStringLiteral("Data") : QStringLiteral("Conciliacao");
    case DataPeriodo::Data: break;
    }
    return QStringLiteral("Data");
}

Fluxo Ler(db::Database& banco, const Parametros& p)
{
    const db::Backend b = banco.backend();
    // The column comes from a fixed list, never from the user's text.
    const QString coluna = ColunaPeriodo(p);
    const bool canceladas = p.operacao.isEmpty();
    // The filter stands first in each WHERE that uses it, so `base`, which holds its bound value,
    // must lead the value list. For cancelled rows there is no placeholder and `base` stays empty.
    QString filtro = canceladas ? QStringLiteral("Cancelado = 'T'") : QStringLiteral("Cancelado = 'F' AND Operacao = ?");
    QVariantList base;
    if (!canceladas) base << p.operacao;

    Fluxo f;
    f.linhas = report::MemoryDataSource(
        {QStringLiteral("Data"), QStringLiteral("Competencia"), QStringLiteral("Conciliacao"),
         QStringLiteral("Documento"), QStringLiteral("Historico"), QStringLiteral("CCorrente"),
         QStringLiteral("Despesa"), QStringLiteral("Valor"), QStringLiteral("Credito"), QStringLiteral("Debito"),
         QStringLiteral("Saldo")});

    if (!canceladas) {
        // Strictly before the start and on the same column as the list, so no row counts both here
        // and there. A row with a null date in that column enters neither.
        f.anterior = somaFluxo(banco,
                               QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE %1 AND %2 < ?").arg(filtro, coluna),
                               base + QVariantList{limitesFluxo(b, p.inicio, p.fim).first()});
        // Tests Conciliacao whichever column the period uses, and has no lower limit: it takes
        // everything reconciled up to the last day. Rows not yet reconciled have a null date and
        // fail the comparison.
        f.conciliado = somaFluxo(
            banco, QStringLiteral("SELECT SUM(Valor) FROM Caixa WHERE %1 AND Conciliacao < ?").arg(filtro),
            base + QVariantList{limitesFluxo(b, p.inicio, p.fim).last()});
        if (p.operacao == OperacaoCaixa) {
            // Transfers between the drawer and the accounts ("AU") are no expense.
            f.despesas = somaFluxo(
                banco,
                QStringLiteral("SELECT SUM(Caixa.Valor * -1) FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = "
                               "Despesas.Despesa WHERE Caixa.Cancelado = 'F' AND Caixa.Operacao = ? AND "
                               "Caixa.Despesa IS NOT NULL AND Caixa.Despesa <> 'AU' AND Caixa.Data >= ? AND "
                               "Caixa.Data < ?"),
                QVariantList{OperacaoCaixa} + limitesFluxo(b, p.inicio, p.fim));
            // For the drawer, no expenses means zero; an empty value is left to mean that the
            // operation is not the drawer.
            if (!f.despesas) f.despesas = Currency();
        }
    }

    const db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Data, Competencia, Conciliacao, Documento, Historico, CCorrente, Despesa, Valor "
                       "FROM Caixa WHERE %1 AND %2 >= ? AND %2 < ? ORDER BY Data, Chave")
            .arg(filtro, coluna),
        base + limitesFluxo(b, p.inicio, p.fim));
    // With an opening balance of 100.00 and rows of 50.00 and -30.00, the rows show balances of
    // 150.00 and 120.00, with credits of 50.00 and debits of 30.00.
    Currency saldo = f.anterior.value_or(Currency());
    const auto dia = [&](int i) {
        const QVariant v = db::sql::fromDb(b, db::FieldType::DateTime, q->value(i));
        return v.isNull() ? QVariant() : QVariant(v.toDateTime().date());
    };
    while (q->next()) {
        const Currency valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(7)).toLongLong());
        saldo += valor;
        QVariant credito, debito;
        // A value of zero goes to the credit column; the other column of each row stays null
        // rather than zero.
        if (valor >= Currency()) {
            f.creditos += valor;
            credito = QVariant::fromValue(valor);
        } else {
            f.debitos -= valor;
            debito = QVariant::fromValue(Currency() - valor);
        }
        f.linhas.addRow({dia(0), dia(1), dia(2), q->value(3).toString(), q->value(4).toString(),
                         q->value(5).toString(), q->value(6).toString(), QVariant::fromValue(valor), credito, debito,
                         QVariant::fromValue(saldo)});
    }
    db::sql::checkFetch(*q);
    return f;
}

std::optional<QList<Currency>> LerSaldoContado(const QStringList& celulas, QString* erro)
{
    return LerValoresDigitados(celulas, RotulosSaldo, erro);
}

std::optional<QList<Currency>> LerValoresDigitados(const QStringList& celulas, const QStringList& rotulos, QString* erro,
                                                   int* linhaErrada)
{
    QList<Currency> valores;
    for (int i = 0; i < rotulos.size(); ++i) {
        // There is one amount per caption: cells missing at the end count as empty, and cells
        // beyond the captions are ignored.
        const QString texto = i < celulas.size() ? celulas[i].trimmed() : QString();
        if (texto.isEmpty()) {
            valores << Currency();
            continue;
        }
        // Cents, a sign allowed: "12abc" or "1,500" is no amount.
        const formato::NumeroDigitado lido = formato::LerNumeroDigitado(texto, formato::Dinheiro(2, formato::Sinal::Com));
        const std::optional<Currency> v = lido.leitura == formato::NumeroDigitado::Leitura::Numero
                                              ? std::optional<Currency>(lido.valor.toCurrency(2, Rounding::HalfEven))
                                              : std::nullopt;
        // The first bad cell ends the reading and discards the amounts before it. Both pointers
        // may be null, and on success neither is written.
        if (!v) {
            if (erro) *erro = formato::MensagemValorInvalido(texto, rotulos[i]);
            if (linhaErrada) *linhaErrada = i;
            return std::nullopt;
        }
        valores << *v;
    }
    return valores;
}

}
