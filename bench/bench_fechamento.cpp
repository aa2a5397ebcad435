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
#include <QElapsedTimer>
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
double reais(QRandomGenerator* r, int limite) { return double(r->bounded(limite * 100)) / 100.0; }

// The registers the books point at, a few thousand rows through the
// ordinary generator.
void gerarCadastros(db::Database& d)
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
    // The cash book's own account "AU" is made with the tables.
    {
        gerador::LinhasTabela g(d, QStringLiteral("Despesas"),
                  {QStringLiteral("Despesa"), QStringLiteral("Descricao"), QStringLiteral("TipoDespesa")});
        for (int i = 1; i <= 40; ++i)
            g.linha({QStringLiteral("3.%1").arg(i), QStringLiteral("Conta %1").arg(i),
                     i % 5 == 0 ? QVariant(QStringLiteral("F")) : (i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("T")))});
    }
    {
        gerador::LinhasTabela g(d, QStringLiteral("Cad_Produtos"),
                  {QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Custo"), QStringLiteral("Servico")});
        for (int i = 1; i <= Produtos; ++i)
            g.linha({codigo(i, 6), QStringLiteral("Produto %1").arg(i), reais(r, 500),
                     i % 20 == 0 ? QStringLiteral("T") : QStringLiteral("F")});
    }
    t.commit();
}

// The books, each table made by the server in one statement and committed
// on its own. Every row draws what it holds: a day among the last `Dias`
// (dates and date-times at midnight), amounts in cents, one of a list of
// texts, one row in so many cancelled.
void gerar(db::Database& d)
{
    using gerador::Expressoes;
    gerarCadastros(d);
    const auto tabela = [&](const char* aviso, const QString& nome, const QStringList& colunas, int n,
                            const QList<int>& sorteios, const std::function<QStringList(const Expressoes&)>& valores) {
        QElapsedTimer relogio;
        relogio.start();
        db::Transaction t(d);
        gerador::GerarNoServidor(d, nome, colunas, n, sorteios, hoje, valores);
        t.commit();
        std::fprintf(stderr, "  %s: %.1f s\n", aviso, relogio.elapsed() / 1000.0);
    };
    const auto sim = [](const QString& condicao) { return QStringLiteral("CASE WHEN %1 THEN 'T' ELSE 'F' END").arg(condicao); };

    // S0 the day, S1 the description, S2 the amount (negative below the
    // middle, and then an expense: "AU" one time in ten), S3 the operation
    // (21 and 22 are not registered), S4 the current account (a client one
    // time in four, else "AUTO"), S7 cancelled.
    tabela("caixa", QStringLiteral("Caixa"),
           {QStringLiteral("Data"), QStringLiteral("Historico"), QStringLiteral("Valor"), QStringLiteral("Operacao"),
            QStringLiteral("CCorrente"), QStringLiteral("Despesa"), QStringLiteral("Cancelado")},
           LinhasCaixa, {Dias, 5, 300000, 22, Clientes * 4, 10, 40, 50}, [&](const Expressoes& e) {
               const QString s4 = e.s(4);
               return QStringList{
                   e.diasAntes(e.s(0)),
                   Expressoes::escolha(e.s(1), {QStringLiteral("Faturamento"), QStringLiteral("Desconto(5%)"),
                                                QStringLiteral("Acréscimo(2%)"), QStringLiteral("Aluguel"),
                                                QStringLiteral("Combustível")}),
                   e.centavos(e.s(2) + QStringLiteral(" - 150000")),
                   e.codigo(e.s(3) + QStringLiteral(" + 1"), 2),
                   QStringLiteral("CASE WHEN %1 < %2 THEN %3 ELSE 'AUTO' END")
                       .arg(s4, QString::number(Clientes), e.codigo(s4 + QStringLiteral(" + 1"), 5)),
                   QStringLiteral("CASE WHEN %1 >= 150000 THEN NULL WHEN %2 = 0 THEN 'AU' ELSE '3.' || %3 END")
                       .arg(e.s(2), e.s(5), e.texto(e.s(6) + QStringLiteral(" + 1"))),
                   sim(e.s(7) + QStringLiteral(" = 0"))};
           });
    tabela("compras", QStringLiteral("Compras"), {QStringLiteral("Chave"), QStringLiteral("Emissao"), QStringLiteral("ICMSubs")},
           LinhasCompras, {Dias, 5000}, [&](const Expressoes& e) {
               return QStringList{e.codigo(e.v(QStringLiteral("I")) + QStringLiteral(" + 1"), 6), e.diasAntes(e.s(0)),
                                  e.centavos(e.s(1))};
           });
    // S0 an entry one time in three (of a purchase, S11), else one of the
    // exits (S3); S1 the quantity, S2 the day, S4 the product, S5 the
    // price, S6 and S7 the discount and IPI in steps of 5 %, S8 the freight
    // share of an entry, S9 the billing state, S10 cancelled.
    tabela("estoque", QStringLiteral("Estoque"),
           {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Produto"), QStringLiteral("Quantidade"),
            QStringLiteral("Preco"), QStringLiteral("Desconto"), QStringLiteral("IPI"), QStringLiteral("Semana"),
            QStringLiteral("Faturado"), QStringLiteral("Cancelado"), QStringLiteral("Chave1")},
           LinhasEstoque, {3, 20, Dias, 7, Produtos, 80000, 4, 3, 200, 3, 40, LinhasCompras}, [&](const Expressoes& e) {
               const QString entrada = e.s(0) + QStringLiteral(" = 0");
               return QStringList{
                   e.diasAntes(e.s(2)),
                   QStringLiteral("CASE WHEN %1 THEN 'Entrada' ELSE %2 END")
                       .arg(entrada, Expressoes::escolha(e.s(3), {QStringLiteral("Saída"), QStringLiteral("Saída2"),
                                                                  QStringLiteral("Revisão"), QStringLiteral("Lavagem"),
                                                                  QStringLiteral("Entrega"), QStringLiteral("Contrato"),
                                                                  QStringLiteral("Ajuste")})),
                   e.codigo(e.s(4) + QStringLiteral(" + 1"), 6),
                   QStringLiteral("CASE WHEN %1 THEN %2 + 1 ELSE -(%2 + 1) END").arg(entrada, e.s(1)),
                   e.centavos(e.s(5)),
                   e.s(6) + QStringLiteral(" * 5"),
                   e.s(7) + QStringLiteral(" * 5"),
                   QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(entrada, e.centesimos(e.s(8))),
                   e.texto(e.s(9)),
                   sim(e.s(10) + QStringLiteral(" = 0")),
                   QStringLiteral("CASE WHEN %1 THEN %2 ELSE NULL END").arg(entrada, e.codigo(e.s(11) + QStringLiteral(" + 1"), 6))};
           });
    // S0 the issue (due 30 days on), S1 the client, S2 open one time in
    // three, else received S3 days after the issue; S4 sold on credit one
    // time in a hundred, S5 the amount, S6 the origin, S7 cancelled.
    tabela("títulos a receber", QStringLiteral("CAReceber"),
           {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
            QStringLiteral("Recebimento"), QStringLiteral("DataVendaCredito"), QStringLiteral("Valor"),
            QStringLiteral("Origem"), QStringLiteral("Cancelado")},
           LinhasReceber, {Dias, Clientes, 3, 90, 100, 500000, 6, 30}, [&](const Expressoes& e) {
               const QString s0 = e.s(0);
               return QStringList{
                   e.codigo(e.v(QStringLiteral("I")) + QStringLiteral(" + 1"), 6),
                   e.codigo(e.s(1) + QStringLiteral(" + 1"), 5),
                   e.diasAntes(s0),
                   e.diasAntes(s0 + QStringLiteral(" - 30")),
                   QStringLiteral("CASE WHEN %1 = 0 THEN NULL ELSE %2 END").arg(e.s(2), e.diasAntes(s0 + QStringLiteral(" - ") + e.s(3))),
                   QStringLiteral("CASE WHEN %1 = 0 THEN %2 ELSE NULL END").arg(e.s(4), e.diasAntes(s0 + QStringLiteral(" - 10"))),
                   e.centavos(e.s(5)),
                   Expressoes::escolha(e.s(6), {QString(), QStringLiteral("FA"), QStringLiteral("CA"), QStringLiteral("PA"),
                                                QStringLiteral("UA"), QStringLiteral("CT")}),
                   sim(e.s(7) + QStringLiteral(" = 0"))};
           });
    // S0 the issue (due 30 days on), S1 open one time in three, else paid
    // S2 days after the issue; S3 the amount, S4 "PA" one time in twenty,
    // S5 cancelled.
    tabela("títulos a pagar", QStringLiteral("CAPagar"),
           {QStringLiteral("Chave"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"), QStringLiteral("Pagamento"),
            QStringLiteral("Valor"), QStringLiteral("Origem"), QStringLiteral("Cancelado")},
           LinhasPagar, {Dias, 3, 60, 500000, 20, 30}, [&](const Expressoes& e) {
               const QString s0 = e.s(0);
               return QStringList{
                   e.codigo(e.v(QStringLiteral("I")) + QStringLiteral(" + 1"), 6),
                   e.diasAntes(s0),
                   e.diasAntes(s0 + QStringLiteral(" - 30")),
                   QStringLiteral("CASE WHEN %1 = 0 THEN NULL ELSE %2 END").arg(e.s(1), e.diasAntes(s0 + QStringLiteral(" - ") + e.s(2))),
                   e.centavos(e.s(3)),
                   QStringLiteral("CASE WHEN %1 = 0 THEN 'PA' ELSE NULL END").arg(e.s(4)),
                   sim(e.s(5) + QStringLiteral(" = 0"))};
           });
    // S0 the issue, S1 the tax, S2 cancelled (on the day of issue) one
    // time in forty.
    tabela("vendas", QStringLiteral("Vendas"),
           {QStringLiteral("Chave"), QStringLiteral("Documento"), QStringLiteral("Emissao"), QStringLiteral("ICMSubstValor"),
            QStringLiteral("Cancelado")},
           LinhasVendas, {Dias, 8000, 40}, [&](const Expressoes& e) {
               const QString i = e.v(QStringLiteral("I")) + QStringLiteral(" + 1");
               return QStringList{e.codigo(i, 6), e.codigo(i, 8), e.diasAntes(e.s(0)), e.centavos(e.s(1)),
                                  QStringLiteral("CASE WHEN %1 = 0 THEN %2 ELSE NULL END").arg(e.s(2), e.diasAntes(e.s(0)))};
           });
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
    const QStringList tabelas{QStringLiteral("Caixa"),   QStringLiteral("Estoque"), QStringLiteral("CAReceber"),
                              QStringLiteral("CAPagar"), QStringLiteral("Compras"), QStringLiteral("Vendas")};
    QElapsedTimer relogio;
    relogio.start();
    qint64 linhas = 0;
    gerador::SemIndices(d, tabelas, [&] {
        gerar(d);
        linhas = relogio.restart();
    });
    std::fprintf(stderr, "  linhas em %.1f s, índices em %.1f s\n", linhas / 1000.0, relogio.restart() / 1000.0);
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
    std::fprintf(stderr, "  estatísticas em %.1f s\n", relogio.elapsed() / 1000.0);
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
