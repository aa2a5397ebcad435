// The minimum-stock recomputation and the fiscal stock at a date over 20,000
// products and 3,000,000 stock rows (PRADOMERIS_BENCH_LINHAS sets fewer),
// and the multi-company receivables over 10 branch files, on SQLite.
//
// Floors (BM_Piso_*): the same statements run plainly with QSqlQuery, with
// no rule, transaction or row reading of ours around them. Targets: the
// update under 30 s, the stock at a date under 10 s, the ten branches
// under 10 s.
#include "core/Tabelas.h"
#include "finance/TitulosMultiEmpresa.h"
#include "platform/db/NamedConnections.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "registrations/TabelasICMS.h"
#include "sales/Periodo.h"
#include "stock/ConexoesFiliais.h"
#include "stock/EstoqueFiscal.h"
#include "stock/EstoqueMinimo.h"
#include "stock/TabelasEstoque.h"

#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Filiais = 10;
constexpr int TitulosPorFilial = 20000;
const QDate kInicio(2026, 1, 1), kFim(2026, 3, 31), kData(2026, 3, 31);

db::Database* banco = nullptr;
db::NamedConnections* conexoes = nullptr;

QString produtoBM(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }

void falhar(const QSqlQuery& q)
{
    std::fprintf(stderr, "falha ao gerar dados: %s\n", qPrintable(q.lastError().text()));
    std::exit(1);
}

void gerarEstoque(db::Database& d, int linhas)
{
    auto* r = QRandomGenerator::global();
    db::Transaction t(d);
    QSqlQuery p(d.connection());
    p.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Ressuprimento, Grupo, Servico, "
                             "Inativo, AliquotaIS) VALUES (?, ?, ?, ?, ?, 'F', 'F', 1)"));
    for (int i = 0; i < Produtos; ++i) {
        for (const QVariant& v : QVariantList{produtoBM(i), QStringLiteral("PRODUTO %1").arg(i), double(r->bounded(100, 5000)) / 100.0,
                                              int(r->bounded(1, 30)), QStringLiteral("G%1").arg(i % 20)})
            p.addBindValue(v);
        if (!p.exec()) falhar(p);
    }
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Cancelado, ER, ICMS, Cliente) "
                             "VALUES ('X', ?, ?, ?, ?, ?, ?, ?, 'F1')"));
    static const QString tipos[] = {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Saída2"),
                                    QStringLiteral("Produção"), QStringLiteral("Balanço")};
    for (int i = 0; i < linhas; ++i) {
        const QString tipo = tipos[r->bounded(5)];
        const bool entra = tipo == tipos[0] || tipo == tipos[4];
        q.addBindValue(db::sql::toDb(d.backend(), db::FieldType::DateTime,
                                     QDateTime(kFim.addDays(-int(r->bounded(700))), QTime(10, 0))));
        q.addBindValue(tipo);
        q.addBindValue(produtoBM(int(r->bounded(Produtos))));
        q.addBindValue(entra ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)));
        q.addBindValue(r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F"));
        q.addBindValue(r->bounded(2) ? QStringLiteral("T") : QStringLiteral("F"));
        q.addBindValue(tipo == tipos[0] ? 12.0 : 0.0);
        if (!q.exec()) falhar(q);
    }
    db::sql::execDirect(d, QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, UF) VALUES ('F1', 'SP')"));
    db::sql::execDirect(d, QStringLiteral("INSERT INTO Cad_IcmsSubst (Chave, UF, Agregacao) VALUES (1, 'SP', 40)"));
    t.commit();
    db::sql::execDirect(d, QStringLiteral("ANALYZE"));
}

QVariantList valoresMinimo(db::Backend b)
{
    QVariantList v{QStringLiteral("Saída"), QStringLiteral("Saída2"), QStringLiteral("Produção"), QStringLiteral("ProduçãoV")};
    v << sales::periodo::Valores(b, kInicio, kFim) << estoqueminimo::Dias(kInicio, kFim);
    return v;
}

void BM_Piso_Minimo(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q(banco->connection());
        q.prepare(estoqueminimo::SqlRecalcular());
        for (const QVariant& v : valoresMinimo(banco->backend())) q.addBindValue(v);
        if (!q.exec()) falhar(q);
    }
}

void BM_Rotina_Minimo(benchmark::State& state)
{
    for (auto _ : state) estoqueminimo::Recalcular(*banco, kInicio, kFim);
}

void BM_Piso_EstoqueData(benchmark::State& state)
{
    const QVariant ate = sales::periodo::Valores(banco->backend(), kData, kData).at(1);
    for (auto _ : state) {
        QSqlQuery q(banco->connection());
        q.prepare(estoquefiscal::SqlEstoqueData(estoquefiscal::TipoEstoque::Total, false, false));
        for (const QVariant& v : QVariantList{QStringLiteral("Entrada"), ate, QStringLiteral("Entrada"), ate, ate})
            q.addBindValue(v);
        if (!q.exec()) falhar(q);
        double s = 0;
        while (q.next()) s += q.value(6).toDouble();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Rotina_EstoqueData(benchmark::State& state)
{
    for (auto _ : state) {
        auto f = estoquefiscal::LerEstoqueData(*banco, kData, estoquefiscal::TipoEstoque::Total);
        benchmark::DoNotOptimize(f.rowCount());
    }
}

// ---- ten branches
void gerarFilial(const QString& arquivo, int n)
{
    db::Database b(QStringLiteral("BenchFilial%1").arg(n));
    db::ConnectionParams p;
    p.location = arquivo;
    b.configure(p);
    if (!b.open()) std::exit(1);
    for (const char* t :
         {"CREATE TABLE CAReceber (Chave2 INTEGER PRIMARY KEY, Chave VARCHAR(6), Cliente VARCHAR(5), Documento VARCHAR(15), "
          "Vencimento DATE, Valor REAL, Cancelado VARCHAR(1), Recebimento DATE, Cheque VARCHAR(15), Origem VARCHAR(2), "
          "PP VARCHAR(1), Portador VARCHAR(2))",
          "CREATE INDEX IX_CAR_Venc ON CAReceber (Vencimento)",
          "CREATE TABLE Cad_Clientes (Cliente VARCHAR(5) PRIMARY KEY, Nome VARCHAR(50), UF VARCHAR(2), Fone VARCHAR(30), "
          "Contato VARCHAR(50), Cidade VARCHAR(50), Taxa REAL)",
          "CREATE TABLE Vendas (Chave VARCHAR(6) PRIMARY KEY, Vendedor VARCHAR(2))",
          "CREATE TABLE Cad_Vendedor (Vendedor VARCHAR(2) PRIMARY KEY, Nome VARCHAR(45))",
          "CREATE TABLE Operacoes (Operacao VARCHAR(2) PRIMARY KEY, Descricao VARCHAR(50))",
          "INSERT INTO Operacoes VALUES ('01', 'CARTEIRA')"})
        db::sql::execDirect(b, QString::fromLatin1(t));
    db::Transaction t(b);
    auto* r = QRandomGenerator::global();
    for (int v = 0; v < 20; ++v)
        db::sql::exec(b, QStringLiteral("INSERT INTO Cad_Vendedor VALUES (?, ?)"), {QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')), QStringLiteral("VENDEDOR %1").arg(v)});
    for (int c = 0; c < 2000; ++c)
        db::sql::exec(b, QStringLiteral("INSERT INTO Cad_Clientes VALUES (?, ?, 'SP', '1', 'X', 'SAO PAULO', 3)"),
                      {QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("CLIENTE %1").arg(c)});
    for (int i = 0; i < TitulosPorFilial; ++i) {
        const QString chave = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        db::sql::exec(b, QStringLiteral("INSERT INTO Vendas VALUES (?, ?)"),
                      {chave, QStringLiteral("%1").arg(int(r->bounded(20)), 2, 10, QLatin1Char('0'))});
        db::sql::exec(b,
                      QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Documento, Vencimento, Valor, Cancelado, PP, "
                                     "Portador, Origem) VALUES (?, ?, ?, ?, ?, 'F', 'T', '01', 'FT')"),
                      {chave, QStringLiteral("%1").arg(int(r->bounded(2000)), 5, 10, QLatin1Char('0')), chave,
                       kFim.addDays(-int(r->bounded(365))).toString(Qt::ISODate), double(r->bounded(1000, 100000)) / 100});
    }
    t.commit();
    b.close();
}

finance::multiempresa::PercorrerFiliais percursoBM()
{
    return [](db::Database& principal, const finance::multiempresa::LerFilial& ler) {
        QList<finance::multiempresa::FilialLida> r;
        for (const filiais::Resultado& res :
             filiais::Percorrer(principal, *conexoes, [&ler](const filiais::Filial& f, db::Database& b) { ler(f.descricao, b); }))
            r.append({res.filial.codigo, res.filial.descricao, res.disponivel, res.erro});
        return r;
    };
}

void BM_Piso_MultiEmpresa(benchmark::State& state)
{
    for (auto _ : state) {
        double s = 0;
        for (const filiais::Filial& f : filiais::Listar(*banco)) {
            db::ConnectionParams p;
            QString erro;
            conexoes->params(f.conexao, &p, &erro);
            db::Database b(QStringLiteral("PisoFilial"));
            b.configure(p);
            b.open();
            {
                QSqlQuery q(b.connection());
                q.prepare(finance::multiempresa::SqlTitulosFilial(false));
                q.addBindValue(QStringLiteral("2025-01-01"));
                q.addBindValue(kFim.toString(Qt::ISODate));
                if (!q.exec()) falhar(q);
                // Every column read, as the report needs them.
                while (q.next()) {
                    for (int i = 0; i < 15; ++i) benchmark::DoNotOptimize(q.value(i));
                    s += q.value(11).toDouble();
                }
            }
            b.close();
        }
        benchmark::DoNotOptimize(s);
    }
}

void BM_Rotina_MultiEmpresa(benchmark::State& state)
{
    const finance::multiempresa::PercorrerFiliais p = percursoBM();
    for (auto _ : state) {
        const auto d = finance::multiempresa::Ler(*banco, p, {QDate(2025, 1, 1), kFim, {}, {}});
        benchmark::DoNotOptimize(d.titulos.size());
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();
    registrations::DeclararTabelasICMS();
    benchmark::Initialize(&argc, argv);
    const int linhas = qEnvironmentVariableIsSet("PRADOMERIS_BENCH_LINHAS")
                           ? qEnvironmentVariableIntValue("PRADOMERIS_BENCH_LINHAS") : 3000000;

    QTemporaryDir pasta;
    db::Database d(QStringLiteral("BenchEstoqueMinimo"));
    db::ConnectionParams p;
    p.location = pasta.filePath(QStringLiteral("principal.db"));
    d.configure(p);
    if (!d.open()) return 1;
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando %d linhas de estoque...\n", linhas);
    gerarEstoque(d, linhas);
    std::fprintf(stderr, "gerando %d filiais...\n", Filiais);
    QString ini;
    for (int n = 1; n <= Filiais; ++n) {
        gerarFilial(pasta.filePath(QStringLiteral("filial%1.db").arg(n)), n);
        ini += QStringLiteral("[FILIAL%1]\nTipo=SQLite\nArquivo=filial%1.db\n").arg(n);
        db::sql::exec(d, QStringLiteral("INSERT INTO Filiais (Filial, Descricao, IP) VALUES (?, ?, ?)"),
                      {QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("FILIAL %1").arg(n),
                       QStringLiteral("FILIAL%1").arg(n)});
    }
    QFile f(pasta.filePath(QStringLiteral("Conexoes.ini")));
    f.open(QIODevice::WriteOnly);
    f.write(ini.toUtf8());
    f.close();
    db::NamedConnections nc(d, f.fileName());
    banco = &d;
    conexoes = &nc;

    using Medida = void (*)(benchmark::State&);
    const struct {
        const char* nome;
        Medida piso, rotina;
    } medidas[] = {{"Minimo", BM_Piso_Minimo, BM_Rotina_Minimo},
                   {"EstoqueData", BM_Piso_EstoqueData, BM_Rotina_EstoqueData},
                   {"MultiEmpresa", BM_Piso_MultiEmpresa, BM_Rotina_MultiEmpresa}};
    for (const auto& [nome, piso, rotina] : medidas) {
        const std::string n(nome);
        benchmark::RegisterBenchmark(("BM_Piso_" + n + "/SQLite").c_str(), piso)->Unit(benchmark::kMillisecond)->Iterations(1);
        benchmark::RegisterBenchmark(("BM_Rotina_" + n + "/SQLite").c_str(), rotina)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    RazaoPiso razoes("BM_Rotina_", "BM_Piso_");
    benchmark::RunSpecifiedBenchmarks(&razoes);
    benchmark::Shutdown();
    banco = nullptr;
    conexoes = nullptr;
    d.close();
    return 0;
}
