// The accounting closing on generated books: 1,000,000 `Caixa` rows,
// 3,000,000 `Estoque` rows and 500,000 `CAReceber` rows (with payables,
// purchases and sales around them), on SQLite and, when PRADOMERIS_FB_*
// name a server (as for the tests), on Firebird.
//
// BM_Fechamento is one computation of the window (the fifteen sums and the
// derived amounts) for a closing of one month; it should answer in under
// 5 s. Its floor, BM_FloorFechamento, runs the same fifteen aggregates
// written by hand with plain QSqlQuery; the ratio is printed after the run.
#include "core/Tabelas.h"
#include "finance/FechamentoContabil.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int LinhasCaixa = 1000000;
constexpr int LinhasEstoque = 3000000;
constexpr int LinhasReceber = 500000;
constexpr int LinhasPagar = 200000;
constexpr int LinhasCompras = 100000;
constexpr int LinhasVendas = 150000;
constexpr int Produtos = 2000;
constexpr int Clientes = 500;
constexpr int Dias = 1100;

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;
const QDate hoje = QDate::currentDate();
// A closing of one month, two months back.
const QDate dataBalanco = hoje.addMonths(-2);
const QDate dataAnterior = dataBalanco.addMonths(-1);

QString codigo(int i, int largura) { return QString::number(i).rightJustified(largura, u'0'); }

QDateTime diaAleatorio(QRandomGenerator* r) { return QDateTime(hoje.addDays(-int(r->bounded(Dias))), QTime(0, 0)); }
double reais(QRandomGenerator* r, int limite) { return double(r->bounded(limite * 100)) / 100.0; }

void gerar(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    db::Transaction t(d);
    {
        gerador::LinhasTabela g(d, QStringLiteral("Operacoes"), {QStringLiteral("Operacao"), QStringLiteral("Descricao")});
        for (int i = 1; i <= 20; ++i) g.linha({codigo(i, 2), QStringLiteral("Conta %1").arg(i)});
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Cad_Clientes"), {QStringLiteral("Cliente"), QStringLiteral("Nome")});
        for (int i = 1; i <= Clientes; ++i) g.linha({codigo(i, 5), QStringLiteral("Cliente %1").arg(i)});
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Despesas"),
                  {QStringLiteral("Despesa"), QStringLiteral("Descricao"), QStringLiteral("TipoDespesa")});
        for (int i = 1; i <= 40; ++i)
            g.linha({QStringLiteral("3.%1").arg(i), QStringLiteral("Conta %1").arg(i),
                     i % 5 == 0 ? QVariant(QStringLiteral("F")) : (i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("T")))});
        g.linha({QStringLiteral("AU"), QStringLiteral("Transferência"), QVariant()});
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Cad_Produtos"),
                  {QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Custo"), QStringLiteral("Servico")});
        for (int i = 1; i <= Produtos; ++i)
            g.linha({codigo(i, 6), QStringLiteral("Produto %1").arg(i), reais(r, 500),
                     i % 20 == 0 ? QStringLiteral("T") : QStringLiteral("F")});
    }
    std::fprintf(stderr, "  caixa...\n");
    {
        gerador::LinhasTabela g(d, QStringLiteral("Caixa"),
                  {QStringLiteral("Data"), QStringLiteral("Historico"), QStringLiteral("Valor"), QStringLiteral("Operacao"),
                   QStringLiteral("CCorrente"), QStringLiteral("Despesa"), QStringLiteral("Cancelado")});
        static const QStringList historicos{QStringLiteral("Faturamento"), QStringLiteral("Desconto(5%)"),
                                            QStringLiteral("Acréscimo(2%)"), QStringLiteral("Aluguel"),
                                            QStringLiteral("Combustível")};
        for (int i = 0; i < LinhasCaixa; ++i) {
            const double valor = reais(r, 3000) - 1500;
            const int cc = int(r->bounded(Clientes * 4));
            g.linha({diaAleatorio(r), historicos[int(r->bounded(historicos.size()))], valor,
                     codigo(int(r->bounded(22)) + 1, 2),   // 21 and 22 are not registered operations
                     cc < Clientes ? codigo(cc + 1, 5) : QStringLiteral("AUTO"),
                     valor < 0 ? QVariant(r->bounded(10) == 0 ? QStringLiteral("AU") : QStringLiteral("3.%1").arg(r->bounded(40) + 1))
                               : QVariant(),
                     r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F")});
        }
    }
    std::fprintf(stderr, "  compras e estoque...\n");
    {
        gerador::LinhasTabela g(d, QStringLiteral("Compras"), {QStringLiteral("Chave"), QStringLiteral("Emissao"), QStringLiteral("ICMSubs")});
        for (int i = 1; i <= LinhasCompras; ++i) g.linha({codigo(i, 6), diaAleatorio(r), reais(r, 50)});
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Estoque"),
                  {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                   QStringLiteral("Preco"), QStringLiteral("Desconto"), QStringLiteral("IPI"), QStringLiteral("Semana"),
                   QStringLiteral("Faturado"), QStringLiteral("Cancelado"), QStringLiteral("Chave1")});
        static const QStringList saidas{QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Revisão"),
                                        QStringLiteral("Lavagem"), QStringLiteral("Entrega"), QStringLiteral("Contrato"),
                                        QStringLiteral("Ajuste")};
        for (int i = 0; i < LinhasEstoque; ++i) {
            const bool entrada = r->bounded(3) == 0;
            const double q = double(r->bounded(20) + 1);
            g.linha({diaAleatorio(r), entrada ? QStringLiteral("Entrada") : saidas[int(r->bounded(saidas.size()))],
                     codigo(int(r->bounded(Produtos)) + 1, 6), entrada ? q : -q, reais(r, 800),
                     double(r->bounded(4) * 5), double(r->bounded(3) * 5), entrada ? reais(r, 2) : 0.0,
                     QString::number(r->bounded(3)), r->bounded(40) == 0 ? QStringLiteral("T") : QStringLiteral("F"),
                     entrada ? codigo(int(r->bounded(LinhasCompras)) + 1, 6) : QString()});
        }
    }
    std::fprintf(stderr, "  títulos e vendas...\n");
    {
        gerador::LinhasTabela g(d, QStringLiteral("CAReceber"),
                  {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
                   QStringLiteral("Recebimento"), QStringLiteral("DataVendaCredito"), QStringLiteral("Valor"),
                   QStringLiteral("Origem"), QStringLiteral("Cancelado")});
        static const QStringList origens{QString(), QStringLiteral("FA"), QStringLiteral("CA"), QStringLiteral("PA"),
                                         QStringLiteral("UA"), QStringLiteral("CT")};
        for (int i = 0; i < LinhasReceber; ++i) {
            const QDateTime emissao = diaAleatorio(r);
            const QDate recebimento = emissao.date().addDays(int(r->bounded(90)));
            g.linha({codigo(i % 999999 + 1, 6), codigo(int(r->bounded(Clientes)) + 1, 5), emissao.date(),
                     emissao.date().addDays(30), r->bounded(3) == 0 ? QVariant() : QVariant(recebimento),
                     r->bounded(100) == 0 ? QVariant(emissao.date().addDays(10)) : QVariant(), reais(r, 5000),
                     origens[int(r->bounded(origens.size()))], r->bounded(30) == 0 ? QStringLiteral("T") : QStringLiteral("F")});
        }
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("CAPagar"),
                  {QStringLiteral("Chave"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"), QStringLiteral("Pagamento"),
                   QStringLiteral("Valor"), QStringLiteral("Origem"), QStringLiteral("Cancelado")});
        for (int i = 0; i < LinhasPagar; ++i) {
            const QDateTime emissao = diaAleatorio(r);
            g.linha({codigo(i % 999999 + 1, 6), emissao.date(), emissao.date().addDays(30),
                     r->bounded(3) == 0 ? QVariant() : QVariant(emissao.date().addDays(int(r->bounded(60)))), reais(r, 5000),
                     r->bounded(20) == 0 ? QStringLiteral("PA") : QString(), r->bounded(30) == 0 ? QStringLiteral("T") : QStringLiteral("F")});
        }
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Vendas"),
                  {QStringLiteral("Chave"), QStringLiteral("Documento"), QStringLiteral("Emissao"),
                   QStringLiteral("ICMSubstValor"), QStringLiteral("Cancelado")});
        for (int i = 1; i <= LinhasVendas; ++i) {
            const QDateTime emissao = diaAleatorio(r);
            g.linha({codigo(i, 6), codigo(i, 8), emissao, reais(r, 80), r->bounded(40) == 0 ? QVariant(emissao) : QVariant()});
        }
    }
    t.commit();
}

QVariant diaBanco(db::Database& d, const QDate& dia)
{
    if (d.backend() == db::Backend::SQLite) return dia.toString(Qt::ISODate);
    return QDateTime(dia, QTime(0, 0));
}

// One aggregate read with a plain statement.
double somaSimples(db::Database& d, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    q.exec();
    return q.next() ? q.value(0).toDouble() : 0.0;
}

// The fifteen sums of the closing, each written once by hand.
double fechamentoSimples(db::Database& d)
{
    const QVariant ini = diaBanco(d, dataAnterior.addDays(1)), fim = diaBanco(d, dataBalanco.addDays(1));
    double total = 0;
    for (const QVariant& ate : {fim, ini}) {
        total += somaSimples(d,
                             QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Emissao < ? AND (Recebimento IS NULL OR "
                                            "Recebimento >= ?) AND (DataVendaCredito IS NULL OR DataVendaCredito >= ?) AND "
                                            "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'UA'))"),
                             {ate, ate, ate});
        total += somaSimples(d,
                             QStringLiteral("SELECT SUM(c.Valor) FROM Caixa c JOIN Operacoes o ON c.Operacao = o.Operacao "
                                            "WHERE c.Data < ? AND c.Cancelado = 'F'"),
                             {ate});
        total += somaSimples(d,
                             QStringLiteral("SELECT SUM(c.Valor) FROM Caixa c JOIN Cad_Clientes k ON k.Cliente = c.CCorrente "
                                            "WHERE c.Data < ? AND c.CCorrente <> 'AUTO' AND c.Cancelado = 'F'"),
                             {ate});
        total += somaSimples(d,
                             QStringLiteral("SELECT SUM(e.Quantidade * p.Custo) FROM Estoque e JOIN Cad_Produtos p ON "
                                            "e.Produto = p.Produto WHERE e.Data < ? AND e.Cancelado = 'F' AND p.Servico = 'F'"),
                             {ate});
        total += somaSimples(d,
                             QStringLiteral("SELECT SUM(Valor) FROM CAPagar WHERE Emissao < ? AND (Pagamento IS NULL OR "
                                            "Pagamento >= ?) AND Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'UA'))"),
                             {ate, ate});
    }
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Recebimento >= ? AND Recebimento < ? AND "
                                        "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'CA', 'UA'))"),
                         {ini, fim});
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(Valor) FROM CAPagar WHERE Pagamento >= ? AND Pagamento < ? AND "
                                        "Cancelado = 'F' AND (Origem IS NULL OR Origem NOT IN ('PA', 'UA'))"),
                         {ini, fim});
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(c.Valor) FROM Caixa c JOIN Despesas x ON c.Despesa = x.Despesa WHERE "
                                        "c.Data >= ? AND c.Data < ? AND c.Despesa <> 'AU' AND c.Cancelado = 'F' AND "
                                        "(x.TipoDespesa = 'T' OR x.TipoDespesa IS NULL) AND c.Historico NOT LIKE "
                                        "'Desconto(%' AND c.Historico NOT LIKE ?"),
                         {ini, fim, QStringLiteral("Acréscimo(%")});
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(-(Quantidade * Preco * (1 - COALESCE(Desconto, 0) / 100) * "
                                        "(1 + COALESCE(IPI, 0) / 100))) FROM Estoque WHERE Data >= ? AND Data < ? AND "
                                        "Tipo IN (?, ?, ?, ?, ?, ?) AND Cancelado = 'F' AND Faturado IN ('1', '2')"),
                         {ini, fim, QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Revisão"),
                          QStringLiteral("Lavagem"), QStringLiteral("Entrega"), QStringLiteral("Contrato")});
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(ICMSubstValor) FROM Vendas WHERE Emissao >= ? AND Emissao < ? AND "
                                        "Cancelado IS NULL"),
                         {ini, fim});
    const QString entradas = QStringLiteral(
        "e.Data >= ? AND e.Data < ? AND e.Tipo = 'Entrada' AND e.Cancelado <> 'T' AND e.Faturado IN ('1', '2')");
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(e.Quantidade * (e.Preco + COALESCE(e.Semana, 0)) * (1 + "
                                        "COALESCE(e.IPI, 0) / 100) * (1 - COALESCE(e.Desconto, 0) / 100)) FROM Compras c "
                                        "JOIN Estoque e ON c.Chave = e.Chave1 WHERE ")
                             + entradas,
                         {ini, fim});
    total += somaSimples(d,
                         QStringLiteral("SELECT SUM(c.ICMSubs) FROM Compras c WHERE c.Chave IN (SELECT e.Chave1 FROM "
                                        "Estoque e WHERE ")
                             + entradas + QStringLiteral(")"),
                         {ini, fim});
    return total;
}

void BM_FloorFechamento(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) benchmark::DoNotOptimize(fechamentoSimples(**b));
}

void BM_Fechamento(benchmark::State& state, db::Database** b)
{
    for (auto _ : state) {
        const finance::fechamento::Resultado r = finance::fechamento::Calcular(**b, dataAnterior, dataBalanco);
        benchmark::DoNotOptimize(r.conciliacao);
    }
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    finance::CriarLinhasIniciais(d);
    const QStringList tabelas{QStringLiteral("Caixa"), QStringLiteral("Estoque"), QStringLiteral("CAReceber"),
                              QStringLiteral("CAPagar")};
    gerador::SemIndices(d, tabelas, [&] { gerar(d); });
    if (d.backend() == db::Backend::Firebird) {
        // Fresh statistics, so the optimizer picks the date indexes.
        for (const QString& nome : tabelas) {
            const db::TableDef* def = db::Schema::find(nome);
            for (int i = 0; i < def->indexes().size(); ++i)
                db::sql::exec(d, QStringLiteral("SET STATISTICS INDEX %1").arg(db::ddl::indexName(*def, i)));
        }
    } else {
        db::sql::exec(d, QStringLiteral("ANALYZE"));
    }
    return true;
}

void registrar(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b, {{"BM_FloorFechamento", BM_FloorFechamento}, {"BM_Fechamento", BM_Fechamento}},
                                  benchbancos::TempoMinimo(3.0));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    receivables::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchFechamento"), QStringLiteral("fechamento.db"),
                               QStringLiteral("bench-fechamento"), &sqlite, &firebird, preparar, registrar},
                              "BM_Fechamento", "BM_FloorFechamento");
}
