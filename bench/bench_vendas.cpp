// Search of a carried NF-e key over 1,000,000 freight documents (about
// 1,500,000 carried NF-e) on one SQLite file. The floor is the plain
// statement over the documents' joined keys ("Pedido LIKE '%...%' ORDER BY
// Pedido"); the rule reads the carried NF-e table's index. Cases: part of an
// NF-e number (the usual typed search) and a whole 44-digit key (a scanned
// bar code). Prints each time and its ratio to the floor.
#include "core/Tabelas.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "sales/DocumentoFrete.h"
#include "sales/TabelasVendas.h"

#include "RazaoPiso.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kDocumentos = 1000000;
QTemporaryDir* g_dir = nullptr;
db::Database* g_db = nullptr;

QString chaveNFe(int n)
{
    // 44 digits: state, year-month, issuer's CNPJ, model, series, number, form, code, digit.
    return QStringLiteral("3523011234567800019955001%1%2%3")
        .arg(n, 9, 10, QChar('0'))
        .arg(1)
        .arg((n * 7919) % 100000000, 8, 10, QChar('0'))
        + QString::number(n % 10);
}

QString chave(int i) { return QStringLiteral("%1").arg(i, 5, 36, QChar('0')).toUpper(); }

void preparar()
{
    g_dir = new QTemporaryDir;
    g_db = new db::Database(QStringLiteral("Ravavozov"));
    db::ConnectionParams p;
    p.location = g_dir->filePath(QStringLiteral("bench.db"));
    g_db->configure(p);
    QString erro;
    if (!g_db->open(&erro)) qFatal("%s", qPrintable(erro));
    sales::DeclararTabelas();
    db::ensure(*g_db, sales::TabelasDeVendas());
    QSqlQuery q(g_db->connection());
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlQuery v(g_db->connection()), n(g_db->connection());
    v.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Pedido, Emissao, Cliente) VALUES (?, ?, ?, ?, ?)"));
    n.prepare(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Valor) VALUES (?, ?, ?)"));
    int numero = 0;
    for (int i = 0; i < kDocumentos; ++i) {
        const QString k = chave(i);
        QStringList notas;
        const int quantas = 1 + (i % 2);   // one or two NF-e per document
        for (int j = 0; j < quantas; ++j) {
            notas << chaveNFe(++numero);
            n.addBindValue(k);
            n.addBindValue(notas.last());
            n.addBindValue(1000.0);
            if (!n.exec()) qFatal("insert NFVenda");
        }
        v.addBindValue(k);
        v.addBindValue(QString::number(i + 1));
        v.addBindValue(notas.join(QStringLiteral(" / ")));
        v.addBindValue(QStringLiteral("2026-01-01 00:00:00.000"));
        v.addBindValue(QStringLiteral("00001"));
        if (!v.exec()) qFatal("insert Vendas");
    }
    q.exec(QStringLiteral("COMMIT"));
    q.exec(QStringLiteral("ANALYZE"));
    std::printf("%d documents, %d carried NF-e\n", kDocumentos, numero);
}

// The NF-e number 1,234,567 (documents near the middle) typed as it is printed.
const QString kParte = QStringLiteral("001234567");

void BM_NumeroNF_Floor(benchmark::State& s)
{
    for (auto _ : s) {
        QSqlQuery q(g_db->connection());
        q.prepare(QStringLiteral("SELECT Chave, Pedido FROM Vendas WHERE Pedido > ? AND Pedido LIKE ? ORDER BY Pedido LIMIT 1"));
        q.addBindValue(QStringLiteral(""));
        q.addBindValue(QStringLiteral("%") + kParte + QStringLiteral("%"));
        q.exec();
        if (!q.next()) s.SkipWithError("floor found nothing");
    }
}

void BM_NumeroNF_Regra(benchmark::State& s)
{
    for (auto _ : s)
        if (!sales::ProximoPorNF(*g_db, QString(), kParte)) s.SkipWithError("rule found nothing");
}

void BM_ChaveInteira_Floor(benchmark::State& s)
{
    const QString k = chaveNFe(777777);
    for (auto _ : s) {
        QSqlQuery q(g_db->connection());
        q.prepare(QStringLiteral("SELECT Chave, Pedido FROM Vendas WHERE Pedido > ? AND Pedido LIKE ? ORDER BY Pedido LIMIT 1"));
        q.addBindValue(QStringLiteral(""));
        q.addBindValue(QStringLiteral("%") + k + QStringLiteral("%"));
        q.exec();
        if (!q.next()) s.SkipWithError("floor found nothing");
    }
}

void BM_ChaveInteira_Regra(benchmark::State& s)
{
    const QString k = chaveNFe(777777);
    for (auto _ : s)
        if (!sales::ProximoPorNF(*g_db, QString(), k)) s.SkipWithError("rule found nothing");
}

// Text no document carries: both read everything they search.
const QString kAusente = QStringLiteral("999999999");

void BM_Ausente_Floor(benchmark::State& s)
{
    for (auto _ : s) {
        QSqlQuery q(g_db->connection());
        q.prepare(QStringLiteral("SELECT Chave, Pedido FROM Vendas WHERE Pedido > ? AND Pedido LIKE ? ORDER BY Pedido LIMIT 1"));
        q.addBindValue(QStringLiteral(""));
        q.addBindValue(QStringLiteral("%") + kAusente + QStringLiteral("%"));
        q.exec();
        if (q.next()) s.SkipWithError("floor found something");
    }
}

void BM_Ausente_Regra(benchmark::State& s)
{
    for (auto _ : s)
        if (sales::ProximoPorNF(*g_db, QString(), kAusente)) s.SkipWithError("rule found something");
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("Preparing %d documents...\n", kDocumentos);
    preparar();
    RodarCasos("Search by carried NF-e key, rule / plain statement over the documents (target: under 1 s):",
               {{"NumeroNF", BM_NumeroNF_Floor, BM_NumeroNF_Regra, 3},
                {"ChaveInteira", BM_ChaveInteira_Floor, BM_ChaveInteira_Regra, 3, 20},
                {"Ausente", BM_Ausente_Floor, BM_Ausente_Regra, 3}});
    delete g_db;
    delete g_dir;
    return 0;
}
