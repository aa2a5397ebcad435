/*
 * Works out the accounting close between two dates: the balance at each one, and the sales,
 * purchases and expenses in between. `Calcular` fills the sums from the database and ends with
 * `Derivar`, which computes the other figures from those sums alone. A sum without rows stays
 * empty in the result, apart from a true zero, and counts as zero in the formulas. A change to any
 * sum calls for `Derivar` again.
 */
#include "finance/FechamentoContabil.h"

#include "core/SaldoEstoque.h"
#include "finance/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

namespace finance::fechamento {

namespace {

// A day bound that compares right with date and date-time columns alike:
// on SQLite the day's text sorts before any time of that day.
QVariant diaFechamento(db::Backend b, const QDate& d)
{
    if (b == db::Backend::SQLite) return d.toString(Qt::ISODate);
    return QDateTime(d, QTime(0, 0));
}

std::optional<Currency> somaFechamento(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    // SUM over no rows still returns one row, holding null; that is how "nothing found" is told
    // from a total of zero.
    if (!q->next() || q->value(0).isNull()) return std::nullopt;
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(0)).toLongLong());
}

Currency ou0(const std::optional<Currency>& v) { return v.value_or(Currency()); }

// Σ cost × quantity over the products, exactly, rounded once to the
// currency's four places; none without rows.
std::optional<Currency> estoqueAoCusto(db::Database& banco, const QDate& ate)
{
    // The stock of every product up to the day, valued at the register's
    // cost of the goods (services carry no stock).
    const QHash<QString, double> saldos = estoque::QuantidadesTodosProdutos(banco, estoque::Filtro{ate});
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Produto, Custo FROM Cad_Produtos WHERE Servico = 'F'"));
    Exact soma;
    bool algum = false;
    while (q->next()) {
        // A product without a stock entry is skipped and does not set `algum`. An entry with zero
        // quantity does, so the result is then zero and not empty.
        const auto saldo = saldos.constFind(q->value(0).toString());
        if (saldo == saldos.constEnd()) continue;
        algum = true;
        const Currency custo = Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(1)).toLongLong());
        // The products are added unrounded. Two goods at 0.0333 × 0.5 total 0.0333, while rounding
        // each 0.01665 to four places first would give 0.0332 or 0.0334.
        soma += Exact(custo) * Exact::fromDouble(*saldo);
    }
    db::sql::checkFetch(*q);
    if (!algum) return std::nullopt;
    return soma.toCurrency(arredondamento::EstoqueAoCusto);
}

// Cuts to whole cents toward zero.
Currency truncarCentavos(Currency v)
{
    // The raw value counts ten-thousandths and integer division drops the sign-neutral remainder:
    // 12.3456 becomes 12.34 and -12.3456 becomes -12.34.
    return Currency::fromRaw(v.raw() / 100 * 100);
}

}

Currency Resultado::resultado() const
{
    // Expenses are a signed sum of cash book rows, so they are added: -300 with a `lucro` of 1000
    // gives 700. It is meaningful only after `Derivar` has set `lucro`.
    return ou0(somas.despesas) + lucro;
}

void Derivar(Resultado& r)
{
    const Somas& s = r.somas;
    r.balanco = ou0(s.car) + ou0(s.caixa) - ou0(s.cc) + ou0(s.estoque) - ou0(s.cap);
    // Sales less the cost of what left the stock. Sales 1000, opening stock 500, purchases 300 and
    // closing stock 400 give a cost of 400 and a `lucro` of 600.
    r.lucro = ou0(s.vendas) - (ou0(s.estoqueAnterior) + ou0(s.compras) - ou0(s.estoque));
    // Takes the period's own movement back out of the closing balance, which leaves a figure
    // comparable with the opening one: 1300 with expenses of -200 and a `lucro` of 600 gives 900.
    // It needs `balanco` and `lucro` already set.
    r.total = r.balanco - ou0(s.despesas) - r.lucro;
    r.balancoAnterior = ou0(s.carAnterior) + ou0(s.caixaAnterior) - ou0(s.ccAnterior) + ou0(s.estoqueAnterior)
                        - ou0(s.capAnterior);
    // With an opening balance of 900 too, the difference is zero. The cut hides leftovers below
    // one cent, so -0.0050 also shows as zero.
    r.conciliacao = truncarCentavos(r.total - r.balancoAnterior);
}

Resultado Calcular(db::Database& banco, const QDate& anterior, const QDate& balanco)
{
    const db::Backend b = banco.backend();
    // "up to day d" is "before the day after d"; a period is (A, D].
    const auto ate = [&](const QDate& d) { return diaFechamento(b, d.addDays(1)); };
    // For a close from 31 January to 28 February 2023 the period runs from 1 February to before 1
    // March. Rows of 31 January belong to the opening balance alone.
    const QVariant inicio = diaFechamento(b, anterior.addDays(1));
    const QVariant fim = ate(balanco);
    Resultado r;
    Somas& s = r.somas;

    // Rebuilds what was open on a past day: a title received or sold after that day still counts
    // as open. The three placeholders all take the same bound. A null origin is tested apart
    // because NOT IN would drop it.
    const QString car = QStringLiteral(
        "SELECT SUM(Valor) FROM CAReceber WHERE Emissao < ? AND (Recebimento IS NULL OR Recebimento >= ?) AND "
        "(DataVendaCredito IS NULL OR DataVendaCredito >= ?) AND Cancelado = 'F' AND "
        "(Origem IS NULL OR Origem NOT IN ('PA', 'UA'))");
    const QString caixa = QStringLiteral(
        "SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
        "WHERE Caixa.Data < ? AND Caixa.Cancelado = 'F'");
    // The join keeps only accounts found in the register. `Derivar` subtracts this sum from the
    // cash total.
    const QString cc = QStringLiteral(
        "SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = Caixa.CCorrente "
        "WHERE Caixa.Data < ? AND Caixa.CCorrente <> 'AUTO' AND Caixa.Cancelado = 'F'");
    const QString cap = QStringLiteral(
        "SELECT SUM(Valor) FROM CAPagar WHERE Emissao < ? AND (Pagamento IS NULL OR Pagamento >= ?) AND "
        "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'UA'))");
    // Both dates run through the same queries, with `alvo` choosing the field, so the two balances
    // stay comparable. A condition added to a query with another date needs another `v` in its
    // list.
    for (const auto& [d, alvo] : {std::pair{balanco, 0}, std::pair{anterior, 1}}) {
        const QVariant v = ate(d);
        (alvo ? s.carAnterior : s.car) = somaFechamento(banco, car, {v, v, v});
        (alvo ? s.caixaAnterior : s.caixa) = somaFechamento(banco, caixa, {v});
        (alvo ? s.ccAnterior : s.cc) = somaFechamento(banco, cc, {v});
        (alvo ? s.estoqueAnterior : s.estoque) = estoqueAoCusto(banco, d);
        (alvo ? s.capAnterior : s.cap) = somaFechamento(banco, cap, {v, v});
    }
    // Settlements inside the period, here and for the payables below; they are reported as sums
    // and enter none of the formulas in `Derivar`.
    s.baixasCar = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Recebimento >= ? AND Recebimento < ? AND "
                       "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'CA', 'UA'))"),
        {inicio, fim});
    s.baixasCap = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(Valor) FROM CAPagar WHERE Pagamento >= ? AND Pagamento < ? AND "
                       "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'UA'))"),
        {inicio, fim});
    // An expense without a type counts like type 'T'. Discount and surcharge rows are recognised
    // by how their history text begins, so that wording decides what enters the sum.
    s.despesas = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(Caixa.Valor) FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
                       "WHERE Caixa.Data >= ? AND Caixa.Data < ? AND Caixa.Despesa <> 'AU' AND "
                       "Caixa.Cancelado = 'F' AND (Despesas.TipoDespesa = 'T' OR Despesas.TipoDespesa IS NULL) AND "
                       "Caixa.Historico NOT LIKE 'Desconto(%' AND Caixa.Historico NOT LIKE ?"),
        {inicio, fim, QStringLiteral("Acréscimo(%")});

    // Sales: the value of the exit rows rounded to cents, plus the substituted ICMS.
    QVariantList vv{inicio, fim};
    // `vv` already holds the two dates, whose placeholders come before the type condition in the
    // statement below; that order must be kept.
    const QString tipos = estoque::CondicaoEm(
        QStringLiteral("Tipo"),
        {QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Revisão"), QStringLiteral("Lavagem"),
         QStringLiteral("Entrega"), QStringLiteral("Contrato")},
        vv);
    const std::optional<Currency> valorVendas = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(%1) FROM Estoque WHERE Data >= ? AND Data < ? AND %2 AND Cancelado = 'F' AND "
                       "Faturado IN ('1', '2')")
            .arg(estoque::ExpressaoValorVenda(true), tipos),
        vv);
    const std::optional<Currency> icmsVendas = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(ICMSubstValor) FROM Vendas WHERE Emissao >= ? AND Emissao < ? AND Cancelado IS NULL"),
        {inicio, fim});
    // Only the rows' value is rounded to cents, not the tax. With neither sum present, `vendas`
    // stays empty.
    if (valorVendas || icmsVendas) s.vendas = ou0(valorVendas).rounded(2) + ou0(icmsVendas);

    // Purchases: the entry rows' value, and each purchase's substituted ICMS
    // once, however many of its rows fall in the period.
    const QString entradas = QStringLiteral(
        "Estoque.Data >= ? AND Estoque.Data < ? AND Estoque.Tipo = 'Entrada' AND Estoque.Cancelado <> 'T' AND "
        "Estoque.Faturado IN ('1', '2')");
    // The discount applies to the price with IPI included, but `Semana` is outside both
    // percentages. Ten units at 100 with IPI 10 and discount 5 give 1000 + 100 - 50 - 5 = 1045,
    // the same as 1000 × 1.10 × 0.95. COALESCE keeps one null field from voiding its row.
    const std::optional<Currency> totalCompra = somaFechamento(
        banco,
        QStringLiteral("SELECT SUM(Estoque.Quantidade * (Estoque.Preco + COALESCE(Estoque.Semana, 0)) + "
                       "Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.IPI, 0) / 100 - "
                       "Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.Desconto, 0) / 100 - "
                       "Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.IPI, 0) * COALESCE(Estoque.Desconto, 0) / 10000) "
                       "FROM Compras INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1 WHERE ")
            + entradas,
        {inicio, fim});
    // Shares `entradas` with the sum above, so the same entry rows decide both. Joining them here
    // would add a purchase's tax once per row.
    const std::optional<Currency> icmsCompras = somaFechamento(
        banco,
        // Read from the period's entry rows outward: a correlated EXISTS
        // would probe every purchase ever made.
        QStringLiteral("SELECT SUM(Compras.ICMSubs) FROM Compras WHERE Compras.Chave IN (SELECT Estoque.Chave1 FROM "
                       "Estoque WHERE ")
            + entradas + QStringLiteral(")"),
        {inicio, fim});
    if (totalCompra || icmsCompras) s.compras = ou0(totalCompra) + ou0(icmsCompras);

    Derivar(r);
    return r;
}

}
