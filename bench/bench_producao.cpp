// "Produzir" on an order whose formula consumes 50 raw materials, over
// 1,000,000 stock rows of 20,000 products, on SQLite and, when
// PRADOMERIS_FB_* name a server, on Firebird. Target: under 0.5 s.
//
// The floor, BM_Floor: the same work with plain statements written by hand
// (delete the order's rows, then per raw material its stock sum, its
// register row and one insert, plus the finished row), in one transaction.
// BM_Produzir runs the rule the window runs (every row through the row
// rules, the purchase query and an audit row each); report it as a ratio.
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "GeradorDados.h"
#include "core/JanelasAbertas.h"

#include <QApplication>
#include <QLineEdit>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Movimentos = 1000000;
constexpr int MateriasPrimas = 50;

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

QString produtoBench(int i) { return QStringLiteral("P%1").arg(i % Produtos, 6, 10, QLatin1Char('0')); }

bool execBench(QSqlQuery& q, const QVariantList& v)
{
    for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
    return q.exec();
}

void gerarBench(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    const QDate hoje = QDate::currentDate();
    db::Transaction t(d);
    QSqlQuery p(d.connection());
    p.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Preco_Tabela, Servico, Unidade) "
                             "VALUES (?, ?, 2, 5, 'F', 'UN')"));
    for (int i = 0; i < Produtos; ++i) gerador::Executar(p, {produtoBench(i), QStringLiteral("Produto %1").arg(i)});
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Unidade, Cancelado) "
                             "VALUES (?, ?, ?, ?, ?, ?, 'F')"));
    for (int i = 0; i < Movimentos; ++i) {
        const bool entrada = r->bounded(4) == 0;
        gerador::Executar(q, {QString::number(i / 5 % 100000).rightJustified(5, u'0'),
                              gerador::Dia(d, hoje.addDays(-int(r->bounded(1500)))),
                              entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                              produtoBench(int(r->bounded(Produtos))),
                              entrada ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)), entrada ? 1.0 : -1.0});
    }
    // The formula of P000000: 50 raw materials, one product.
    db::sql::exec(d, QStringLiteral("INSERT INTO Transformacao (Transformacao, Produto) VALUES ('00001', ?)"), {produtoBench(0)});
    for (int i = 1; i <= MateriasPrimas; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO FormulacaoConfig (Chave, Produto, ENSA, Quantidade, Unidade) VALUES ('00001', ?, '2', -0.5, 0)"),
                      {produtoBench(i * 37)});
    db::sql::exec(d, QStringLiteral("INSERT INTO FormulacaoConfig (Chave, Produto, ENSA, Quantidade, Unidade, Percentual) "
                                    "VALUES ('00001', ?, '1', 1, 0, 100)"),
                  {produtoBench(0)});
    db::sql::exec(d, QStringLiteral("INSERT INTO Producao (Producao, Data, Documento, Formula, Quantidade, Unidade, Impresso) "
                                    "VALUES ('000001', ?, '000001', ?, 10, 0, 'F')"),
                  {db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(hoje, QTime(0, 0))), produtoBench(0)});
    t.commit();
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    QStringList materias;
    for (int i = 1; i <= MateriasPrimas; ++i) materias << produtoBench(i * 37);
    for (auto _ : state) {
        db::Transaction t(*banco);
        QSqlQuery del(banco->connection()), soma(banco->connection()), prod(banco->connection()), ins(banco->connection());
        del.prepare(QStringLiteral("DELETE FROM Estoque WHERE Chave1 = '000001' AND Tipo = 'Produção'"));
        del.exec();
        soma.prepare(QStringLiteral("SELECT SUM(Quantidade) FROM Estoque WHERE Produto = ? AND Cancelado = 'F'"));
        prod.prepare(QStringLiteral("SELECT Custo, Preco_Tabela, Servico FROM Cad_Produtos WHERE Produto = ?"));
        ins.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, Desconto, Custo, PCadastro) "
                                   "VALUES ('000001', 'Produção', ?, ?, ?, ?, ?)"));
        double s = 0;
        for (const QString& p : materias + QStringList{produtoBench(0)}) {
            execBench(soma, {p});
            if (soma.next()) s += soma.value(0).toDouble();
            execBench(prod, {p});
            prod.next();
            execBench(ins, {p, -5.0, -5.0, prod.value(0), prod.value(1)});
        }
        t.commit();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Produzir(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    producao::RegrasProducao r(*banco);
    for (auto _ : state) {
        const auto res = r.Produzir(QStringLiteral("000001"));
        benchmark::DoNotOptimize(res.mensagens.size());
    }
}

}

int main(int argc, char** argv)
{
    // Its windows are never shown: it runs on a machine without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    TFSenha senha;   // the login name the audit rows take
    senha.ENome()->setText(QStringLiteral("BENCH"));
    janelas::Lembrar(QStringLiteral("TFSenha"), &senha);
    const int r = benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchProducao"), QStringLiteral("producao.db"), QStringLiteral("bench-producao"), &sqlite, &firebird,
         benchbancos::Gerando(gerarBench),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Produzir", BM_Produzir}}, benchbancos::TempoMinimo(2.0))},
        nullptr);
    return r;
}
