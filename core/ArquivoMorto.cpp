#include "core/ArquivoMorto.h"

#include "core/LancamentoCaixa.h"
#include "core/SaldoEstoque.h"
#include "core/Titulos.h"
#include "platform/base/Currency.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>

namespace arquivomorto {

namespace {

// Tables the run deletes from or writes to: no other workstation may write
// them while it runs. The registers it reads are only held for reading.
const QStringList& tabelasEscritaArquivo()
{
    static const QStringList t{"Caixa", "Estoque", "CAPagar", "CAReceber", "Compras", "Faturamento",
                               "Producao", "Vendas", "BalancoFisico", "BalancoProdutos"};
    return t;
}
const QStringList& tabelasLeituraArquivo()
{
    static const QStringList t{"Cad_Clientes", "Operacoes", "Cad_Produtos"};
    return t;
}

// "Up to the limit, inclusive" of a column: before the day after, bound in
// the column's own type, so rows with a time of day on the limit count and
// the comparison is the same on every back-end.
QVariant diaSeguinteArquivo(db::Database& banco, const QString& tabela, const QString& coluna, const QDate& limite)
{
    const db::TableDef* t = db::Schema::find(tabela);
    const db::ColumnDef* c = t ? t->column(coluna) : nullptr;
    const db::FieldType tipo = c ? c->type : db::FieldType::DateTime;
    const QDate seguinte = limite.addDays(1);
    return tipo == db::FieldType::Date ? db::sql::toDb(banco.backend(), tipo, seguinte)
                                       : db::sql::toDb(banco.backend(), tipo, QDateTime(seguinte, QTime(0, 0)));
}

Currency dinheiroArquivo(db::Database& banco, const QVariant& v)
{
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong());
}

struct SaldoCaixaArquivo {
    QString codigo;
    Currency valor;
};

// Balance of each internal current account up to the limit, in name order.
QList<SaldoCaixaArquivo> saldosContasArquivo(db::Database& banco, const QDate& limite)
{
    QList<SaldoCaixaArquivo> r;
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, SUM(Caixa.Valor) Total "
                       "FROM Cad_Clientes INNER JOIN Caixa ON (Cad_Clientes.Cliente = Caixa.CCorrente) "
                       "WHERE Caixa.Data < ? AND Caixa.CCorrente <> ? AND Caixa.Cancelado = 'F' "
                       "GROUP BY Cad_Clientes.Cliente, Cad_Clientes.Nome ORDER BY Cad_Clientes.Nome"),
        {diaSeguinteArquivo(banco, QStringLiteral("Caixa"), QStringLiteral("Data"), limite), core::CCorrenteAutomatica});
    while (q->next()) r.append({q->value(0).toString(), dinheiroArquivo(banco, q->value(2))});
    db::sql::checkFetch(*q);
    return r;
}

// Balance of each bank operation up to the limit (every operation that has
// rows, whatever its number).
QList<SaldoCaixaArquivo> saldosOperacoesArquivo(db::Database& banco, const QDate& limite)
{
    QList<SaldoCaixaArquivo> r;
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Operacoes.Operacao, Operacoes.Descricao, SUM(Caixa.Valor) Total "
                       "FROM Operacoes INNER JOIN Caixa ON (Operacoes.Operacao = Caixa.Operacao) "
                       "WHERE Caixa.Data < ? AND Caixa.Cancelado = 'F' "
                       "GROUP BY Operacoes.Operacao, Operacoes.Descricao ORDER BY Operacoes.Operacao"),
        {diaSeguinteArquivo(banco, QStringLiteral("Caixa"), QStringLiteral("Data"), limite)});
    while (q->next()) r.append({q->value(0).toString(), dinheiroArquivo(banco, q->value(2))});
    db::sql::checkFetch(*q);
    return r;
}

QHash<QString, Currency> custosProdutosArquivo(db::Database& banco)
{
    QHash<QString, Currency> r;
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Produto, Custo FROM Cad_Produtos WHERE Custo IS NOT NULL"));
    while (q->next()) r.insert(q->value(0).toString(), dinheiroArquivo(banco, q->value(1)));
    db::sql::checkFetch(*q);
    return r;
}

// A larger page cache on SQLite while the run lasts. Deleting years of rows
// takes each one out of every index of its table (Caixa has seventeen, Estoque
// thirteen), in the order of the date, so each index is touched all over; with
// the connection's usual cache of a few megabytes every page changed was
// pushed out to the log and read back many times over (the cash book of a
// three-year database: about four times as long, and a log of gigabytes).
// Held only for the run: the memory goes back when it ends.
class CacheArquivo {
public:
    explicit CacheArquivo(db::Database& banco) : m_banco(banco)
    {
        if (banco.backend() != db::Backend::SQLite) return;
        QSqlQuery q(banco.connection());
        if (!q.exec(QStringLiteral("PRAGMA cache_size")) || !q.next()) return;
        m_antes = q.value(0);
        q.finish();
        db::sql::execDirect(banco, QStringLiteral("PRAGMA cache_size = %1").arg(-kCacheKib));
    }
    ~CacheArquivo()
    {
        if (!m_antes.isValid()) return;
        try {
            db::sql::execDirect(m_banco, QStringLiteral("PRAGMA cache_size = %1").arg(m_antes.toLongLong()));
        } catch (const db::Error&) {
            // The connection keeps the larger cache until it closes: no harm.
        }
    }
    CacheArquivo(const CacheArquivo&) = delete;
    CacheArquivo& operator=(const CacheArquivo&) = delete;

private:
    static constexpr int kCacheKib = 512 * 1024;
    db::Database& m_banco;
    QVariant m_antes;
};

// Deletes the rows of `tabela` whose `coluna` is up to the limit.
void excluirAteArquivo(db::Database& banco, const QString& tabela, const QString& coluna, const QDate& limite)
{
    db::sql::exec(banco, QStringLiteral("DELETE FROM %1 WHERE %2 < ?").arg(tabela, coluna),
                  {diaSeguinteArquivo(banco, tabela, coluna, limite)});
}

}

QString Pergunta(const QDate& limite)
{
    return QStringLiteral("Este processo levará alguns minutos, a data limite é ") + formato::DataBR(limite)
        + QStringLiteral(", deseja continuar ?");
}

Resultado Arquivar(db::Database& banco, const QDate& limite, const Progresso& progresso)
{
    constexpr int kPassos = 8;
    int passo = 0;
    const auto avancar = [&] {
        if (progresso) progresso(++passo, kPassos);
    };
    Resultado r;
    const db::Backend b = banco.backend();

    const CacheArquivo cache(banco);
    db::Transaction t(banco, db::Reservation{tabelasEscritaArquivo(), tabelasLeituraArquivo()});

    // Balances first: every row up to the limit counts once, the opening
    // rows of an earlier run on this very date included, since all of them
    // are deleted below and replaced by the new opening rows.
    const QList<SaldoCaixaArquivo> contas = saldosContasArquivo(banco, limite);
    const QList<SaldoCaixaArquivo> operacoes = saldosOperacoesArquivo(banco, limite);
    // The live rows only: a reserved row (a fraction) tells where stock
    // lay and was never stock, so it must not become part of an opening row.
    estoque::Filtro filtroEstoque;
    filtroEstoque.ate = limite;
    const QList<estoque::SaldoProdutoLote> estoques = estoque::SaldosProdutosLotes(banco, filtroEstoque);
    const QHash<QString, Currency> custos = custosProdutosArquivo(banco);
    avancar();

    // Inventory counts and their lines.
    db::sql::exec(banco,
                  QStringLiteral("DELETE FROM BalancoProdutos WHERE Chave IN (SELECT Chave FROM BalancoFisico WHERE Data < ?)"),
                  {diaSeguinteArquivo(banco, QStringLiteral("BalancoFisico"), QStringLiteral("Data"), limite)});
    excluirAteArquivo(banco, QStringLiteral("BalancoFisico"), QStringLiteral("Data"), limite);
    avancar();

    // Cash book: the movements go, the opening rows take their place.
    excluirAteArquivo(banco, QStringLiteral("Caixa"), QStringLiteral("Data"), limite);
    avancar();
    for (const SaldoCaixaArquivo& c : contas) {
        if (c.valor.isZero()) continue;
        core::LancamentoCaixa l;
        l.data = limite;
        l.competencia = limite;
        l.conciliacao = limite;
        l.historico = HistoricoConta;
        l.valor = c.valor;
        l.operacao = OperacaoConta;
        l.ccorrente = c.codigo;
        l.semDespesa = true;
        core::LancarCaixa(banco, l);
        ++r.contas;
    }
    for (const SaldoCaixaArquivo& o : operacoes) {
        core::LancamentoCaixa l;
        l.data = limite;
        l.competencia = limite;
        l.conciliacao = limite;
        l.historico = HistoricoOperacao;
        l.valor = o.valor;
        l.operacao = o.codigo;
        l.ccorrente.clear();
        l.semDespesa = true;
        core::LancarCaixa(banco, l);
        ++r.operacoes;
    }
    avancar();

    // Settled titles and purchases; open titles stay whatever their dates.
    excluirAteArquivo(banco, QStringLiteral("CAPagar"), QStringLiteral("Pagamento"), limite);
    car::Excluir(banco, car::Alcance::RecebidosAte(banco, limite));
    excluirAteArquivo(banco, QStringLiteral("Compras"), QStringLiteral("Emissao"), limite);
    avancar();

    // Stock: the movements go, one row per product and lot takes their place.
    excluirAteArquivo(banco, QStringLiteral("Estoque"), QStringLiteral("Data"), limite);
    avancar();
    const QVariant dataLimite = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(limite, QTime(0, 0)));
    const auto dinheiro = [b](Currency c) { return db::sql::toDb(b, db::FieldType::Money, QVariant(qlonglong(c.raw()))); };
    // One row per product, lot, storage place and fiscal mark, with the
    // volumes: every sum read afterwards (stock, volumes, fiscal stock,
    // stock per lot and per place) is what it was. The row carries the
    // product code its movements held, looked up in no register: a balance
    // of a product an older version let go from the register still opens
    // the period, as its movements counted before.
    for (const estoque::SaldoProdutoLote& e : estoques) {
        const QVariant custo = custos.contains(e.produto) ? dinheiro(custos.value(e.produto)) : QVariant();
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Lote, Armazenamento, ER, Quantidade, Unidade, "
                                     "Custo, Preco, Tipo, Historico, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                      {Chave1Estoque, dataLimite, e.produto, e.lote.isNull() ? QVariant() : QVariant(e.lote),
                       e.armazenamento.isEmpty() ? QVariant() : QVariant(e.armazenamento),
                       e.fiscal ? QStringLiteral("T") : QStringLiteral("F"), e.saldo.quantidade, e.saldo.volumes, custo,
                       custo, estoque::tipo::ArquivoMorto, HistoricoEstoque});
        ++r.estoques;
    }
    avancar();

    // Counter-sale takings, production orders, freight documents and sales.
    excluirAteArquivo(banco, QStringLiteral("Faturamento"), QStringLiteral("Data"), limite);
    excluirAteArquivo(banco, QStringLiteral("Producao"), QStringLiteral("Data"), limite);
    excluirAteArquivo(banco, QStringLiteral("Vendas"), QStringLiteral("Emissao"), limite);
    avancar();

    t.commit();
    return r;
}

}
