// Searches of the receivables window over the generated 500,000 titles
// and 30,000 clients: by CNPJ digits (kept apart from the register), by
// cheque, by nosso número prefix and a partial-key locate by document, each
// on the open view as the window holds it, timed against its floor: the same
// lookup as one plain indexed SELECT. On a SQLite file and on a Firebird
// database (when PRADOMERIS_FB_* name a server). Targets: each under 0.1 s
// and at most twice its floor.
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/ListaCAR.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QDate kHojeBusca(2026, 6, 15);
db::Database* g_sqlite = nullptr;
db::Database* g_firebird = nullptr;
// What is searched, per back-end: values of open titles of the generated data.
struct Alvos {
    QString cnpj, cheque, nosso, documento;
};
QHash<db::Database*, Alvos> g_alvos;

QString primeiro(db::Database& d, const QString& sql)
{
    db::sql::Statement st = db::sql::exec(d, sql);
    return st->next() ? st->value(0).toString().trimmed() : QString();
}

QString limitado(db::Database& d, const QString& semSelect, int n = 1)
{
    return db::sql::limitHead(d.backend(), n) + semSelect + db::sql::limitTail(d.backend(), n);
}

// The open view ordered by the key, as the window holds it before Enter.
struct Grade {
    receivables::ConsultaCAR c;
    db::Query q;
    Grade(db::Database& d, const QString& campo) : c(d.backend()), q(d)
    {
        c.DefinirVisao(receivables::VisaoCAR::Aberto, receivables::SeparacaoCheque::Nao, kHojeBusca);
        c.Ordenar(campo);
        c.Aplicar(q);
        q.Open();
    }
};

void BM_CNPJ(benchmark::State& st, db::Database** b)
{
    Grade g(**b, QStringLiteral("Cliente"));
    for (auto _ : st)
        if (!receivables::LocalizarCNPJ(**b, g.q, g_alvos[*b].cnpj)) st.SkipWithError("CNPJ não encontrado");
}

void BM_PisoCNPJ(benchmark::State& st, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            d,
            limitado(d, QStringLiteral("Cliente FROM DigitosCGC WHERE Digitos LIKE ? ORDER BY Cliente")),
            {u'%' + g_alvos[*b].cnpj + u'%'});
        a->next();
        db::sql::Statement c = db::sql::exec(
            d,
            limitado(d, QStringLiteral("* FROM CAReceber WHERE Cliente = ? AND Cancelado = 'F' AND Recebimento IS NULL "
                                       "ORDER BY Cliente, Vencimento, Chave2")),
            {a->value(0)});
        c->next();
        benchmark::DoNotOptimize(c->value(0));
    }
}

void BM_Cheque(benchmark::State& st, db::Database** b)
{
    Grade g(**b, QStringLiteral("Cheque"));
    for (auto _ : st)
        if (!receivables::LocalizarCheque(g.q, g_alvos[*b].cheque)) st.SkipWithError("cheque não encontrado");
}

void BM_PisoCheque(benchmark::State& st, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(d,
                                             limitado(d, QStringLiteral("* FROM CAReceber WHERE Cheque = ? AND Cancelado = 'F' "
                                                                        "AND Recebimento IS NULL ORDER BY Cheque, Vencimento, Chave2")),
                                             {g_alvos[*b].cheque});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

void BM_NossoNumero(benchmark::State& st, db::Database** b)
{
    Grade g(**b, QStringLiteral("NossoNumero"));
    for (auto _ : st)
        if (!receivables::LocalizarNossoNumero(g.q, g_alvos[*b].nosso)) st.SkipWithError("nosso número não encontrado");
}

// A prefix: LIKE on SQLite, STARTING WITH on Firebird (as the dataset writes it).
QString prefixo(db::Database& d, const QString& coluna)
{
    return d.backend() == db::Backend::Firebird ? coluna + QStringLiteral(" STARTING WITH ?")
                                                : coluna + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QVariant padrao(db::Database& d, const QString& texto)
{
    return d.backend() == db::Backend::Firebird ? texto : db::sql::escapeLike(texto) + u'%';
}

void BM_PisoNossoNumero(benchmark::State& st, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            d,
            limitado(d, QStringLiteral("* FROM CAReceber WHERE ") + prefixo(d, QStringLiteral("NossoNumero")) +
                            QStringLiteral(" AND Cancelado = 'F' AND Recebimento IS NULL ORDER BY NossoNumero, Chave2")),
            {padrao(d, g_alvos[*b].nosso)});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

void BM_Documento(benchmark::State& st, db::Database** b)
{
    Grade g(**b, QStringLiteral("Documento"));
    for (auto _ : st)
        if (!receivables::LocalizarParcial(g.q, QStringLiteral("Documento"), g_alvos[*b].documento))
            st.SkipWithError("documento não encontrado");
}

void BM_PisoDocumento(benchmark::State& st, db::Database** b)
{
    db::Database& d = **b;
    for (auto _ : st) {
        db::sql::Statement a = db::sql::exec(
            d,
            limitado(d, QStringLiteral("* FROM CAReceber WHERE ") + prefixo(d, QStringLiteral("Documento")) +
                            QStringLiteral(" AND Cancelado = 'F' AND Recebimento IS NULL ORDER BY Documento, Chave2")),
            {padrao(d, g_alvos[*b].documento)});
        a->next();
        benchmark::DoNotOptimize(a->value(0));
    }
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    if (!benchbancos::Abrir(d, p)) return false;
    const receivablesteste::ResumoGeracao r = receivablesteste::GerarTitulos(d, receivablesteste::TamanhoGeracao{}, kHojeBusca);
    // The indexes were made on empty tables: as at the program's start on a
    // database that has grown, Firebird's statistics are worked out again
    // from the rows there are.
    db::refreshStatistics(d, QDate::currentDate());
    const QString aberto = QStringLiteral(" FROM CAReceber WHERE Cancelado = 'F' AND Recebimento IS NULL "
                                          "AND DataVendaCredito IS NULL AND ");
    Alvos a;
    // A client with open titles, late in the code order; its digits only.
    const QString cliente = primeiro(d, QStringLiteral("SELECT MAX(Cliente)") + aberto + QStringLiteral("Cliente IS NOT NULL"));
    db::sql::Statement cgc = db::sql::exec(d, QStringLiteral("SELECT CGC FROM Cad_Clientes WHERE Cliente = ?"), {cliente});
    if (cgc->next())
        for (QChar c : cgc->value(0).toString())
            if (c.isDigit()) a.cnpj += c;
    a.cheque = primeiro(d, QStringLiteral("SELECT MAX(Cheque)") + aberto + QStringLiteral("Cheque IS NOT NULL AND Cheque <> ''"));
    a.nosso = primeiro(d, QStringLiteral("SELECT MAX(NossoNumero)") + aberto + QStringLiteral("NossoNumero IS NOT NULL")).chopped(1);
    a.documento = primeiro(d, QStringLiteral("SELECT MAX(Documento)") + aberto + QStringLiteral("Documento IS NOT NULL")).chopped(2);
    g_alvos.insert(&d, a);
    std::printf("%s: %d titles, %d clients; CNPJ %s, cheque %s, nosso número %s, documento %s\n",
                d.backend() == db::Backend::Firebird ? "Firebird" : "SQLite", r.titulos, r.clientes, qPrintable(a.cnpj),
                qPrintable(a.cheque), qPrintable(a.nosso), qPrintable(a.documento));
    std::fflush(stdout);
    return true;
}

void registrar(const char* sufixo, db::Database** banco)
{
    benchbancos::RegistrarMedidas(sufixo, banco,
                                  {{"BM_CNPJ", BM_CNPJ},
                                   {"BM_PisoCNPJ", BM_PisoCNPJ},
                                   {"BM_Cheque", BM_Cheque},
                                   {"BM_PisoCheque", BM_PisoCheque},
                                   {"BM_NossoNumero", BM_NossoNumero},
                                   {"BM_PisoNossoNumero", BM_PisoNossoNumero},
                                   {"BM_Documento", BM_Documento},
                                   {"BM_PisoDocumento", BM_PisoDocumento}},
                                  benchbancos::TempoMinimo(0.5));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchBuscaCAR"), QStringLiteral("bench.db"), QStringLiteral("bench-car-busca"),
                               &g_sqlite, &g_firebird, preparar, registrar},
                              "BM_", "BM_Piso");
}
