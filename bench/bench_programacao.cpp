// "Executar processo" of the production scheduling over 20,000 products,
// 1,000,000 stock rows and 200,000 order lines, on SQLite and, when
// PRADOMERIS_FB_* name a server, on Firebird. Target: a few seconds.
//
// The floor, BM_Floor: the same statements run with plain QSqlQuery (the
// candidates of the period, the run's rows replaced, the figures of each
// row and the register read). BM_Programacao runs the routines the window
// runs; report it as a ratio.
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/NecessidadeProducao.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"
#include "core/JanelasAbertas.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Produtos = 20000;
constexpr int Movimentos = 1000000;
constexpr int LinhasPedidos = 200000;
// Both measures keep their rows in NecessidadeProducao under this one key, so whichever runs
// second finds the rows of the first; the floor deletes them by this key before it inserts.
const QString ExecucaoBench = QStringLiteral("BENCH|BENCH|TFProgramacaoProducao");

db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

// Wraps the number into the product range and pads it to six digits: 7 gives P000007, and so does
// 20007. Stock and order rows build their codes here too, so they match existing products.
QString produtoProg(int i) { return QStringLiteral("P%1").arg(i % Produtos, 6, 10, QLatin1Char('0')); }

// Binds by position, so the list must follow the order of the placeholders, and the query must be
// prepared already.
bool execProg(QSqlQuery& q, const QVariantList& v)
{
    for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
    return q.exec();
}

QVariant dataProg(db::Database& d, const QDate& dia)
{
    return db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(dia, QTime(0, 0)));
}

// One transaction spares a commit for each of more than a million inserts. Quantities, products
// and dates of the movements are random, so figures differ between generated databases while the
// row counts stay fixed.
void gerarProg(db::Database& d)
{
    auto* r = QRandomGenerator::global();
    const QDate hoje = QDate::currentDate();
    db::Transaction t(d);
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, SuperGrupo) VALUES ('0001', 'Bolos', '01')"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Grupos (Grupo, Descricao, SuperGrupo) VALUES ('0002', 'MATERIA PRIMA', '01')"));
    QSqlQuery p(d.connection());
    p.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Custo, Servico, Unidade, Grupo, Minimo) "
                             "VALUES (?, ?, 2, 'F', 'UN', ?, ?)"));
    // One product in five goes to group 0002, 4,000 of the 20,000. The minimum is a whole number
    // from 50 to 499, as bounded leaves out its upper end.
    for (int i = 0; i < Produtos; ++i)
        execProg(p, {produtoProg(i), QStringLiteral("Produto %1").arg(i),
                     i % 5 == 0 ? QStringLiteral("0002") : QStringLiteral("0001"), double(r->bounded(50, 500))});
    QSqlQuery q(d.connection());
    q.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Unidade, Cancelado) "
                             "VALUES (?, ?, ?, ?, ?, ?, 'F')"));
    // Five consecutive rows share a document key, and the modulo keeps keys at five digits: rows 0
    // to 4 and rows 500,000 to 500,004 get 00000.
    for (int i = 0; i < Movimentos; ++i) {
        // About one row in four is an entry of 10 to 99 units; the others leave with 1 to 19,
        // stored negative. A plain sum of the quantities is therefore the balance.
        const bool entrada = r->bounded(4) == 0;
        execProg(q, {QString::number(i / 5 % 100000).rightJustified(5, u'0'),
                     dataProg(d, hoje.addDays(-int(r->bounded(1500)))),
                     entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"), produtoProg(int(r->bounded(Produtos))),
                     entrada ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)), entrada ? 1.0 : -1.0});
    }
    QSqlQuery h(d.connection());
    h.prepare(QStringLiteral("INSERT INTO Pedidos (Chave, Cotacao) VALUES (?, ?)"));
    // Of these 20,000 orders, 2,000 carry Cotacao T; the floor's demand subquery asks for F and so
    // passes over their lines.
    for (int i = 0; i < LinhasPedidos / 10; ++i)
        execProg(h, {QString::number(i).rightJustified(5, u'0'), i % 10 == 0 ? QStringLiteral("T") : QStringLiteral("F")});
    QSqlQuery m(d.connection());
    m.prepare(QStringLiteral("INSERT INTO MovimentoPedidos (Chave1, Produto, Quantidade, Tipo, Cancelado, Data) "
                             "VALUES (?, ?, ?, ?, 'F', ?)"));
    for (int i = 0; i < LinhasPedidos; ++i)
        execProg(m, {QString::number(i / 10).rightJustified(5, u'0'), produtoProg(int(r->bounded(Produtos))),
                     -double(r->bounded(1, 30)), i % 3 == 0 ? QStringLiteral("ProduçãoV") : QStringLiteral("Saída2"),
                     dataProg(d, hoje.addDays(-int(r->bounded(365))))});
    t.commit();
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        QSqlQuery grupos(banco->connection()), cad(banco->connection()), cand(banco->connection());
        grupos.exec(QStringLiteral("SELECT Grupo, Descricao, SuperGrupo FROM Cad_Grupos"));
        while (grupos.next()) benchmark::DoNotOptimize(grupos.value(0));
        cad.exec(QStringLiteral("SELECT Produto, Grupo FROM Cad_Produtos"));
        while (cad.next()) benchmark::DoNotOptimize(cad.value(0));
        // The period is half-open, from 90 days ago up to but not including tomorrow, so rows of
        // today count whatever their hour. A null Cancelado passes like one that is not T.
        cand.prepare(QStringLiteral("SELECT Produto FROM MovimentoPedidos WHERE Data >= ? AND Data < ? "
                                    "AND (Cancelado IS NULL OR Cancelado <> 'T') AND Tipo IN (?, ?) AND Quantidade < 0 "
                                    "GROUP BY Produto HAVING SUM(Quantidade) IS NOT NULL ORDER BY Produto"));
        execProg(cand, {dataProg(*banco, hoje.addDays(-90)), dataProg(*banco, hoje.addDays(1)), QStringLiteral("Saída2"),
                        QStringLiteral("ProduçãoV")});
        QStringList produtos;
        while (cand.next()) produtos << cand.value(0).toString();
        {
            // The run's rows are replaced as a whole. Without the delete, each pass would add the
            // same products again.
            db::Transaction t(*banco);
            QSqlQuery del(banco->connection()), ins(banco->connection());
            del.prepare(QStringLiteral("DELETE FROM NecessidadeProducao WHERE Execucao = ?"));
            execProg(del, {ExecucaoBench});
            ins.prepare(QStringLiteral("INSERT INTO NecessidadeProducao (Execucao, Produto, PAcabado) VALUES (?, ?, 'F')"));
            for (const QString& p : produtos) execProg(ins, {ExecucaoBench, p});
            t.commit();
        }
        QSqlQuery res(banco->connection()), min(banco->connection());
        // Order quantities are stored negative, so 0 - M.Quantidade turns -12 into a demand of 12.
        // COALESCE makes a product without rows count 0 rather than null.
        res.prepare(QStringLiteral(
            "SELECT N.Produto, COALESCE(N.Quantidade, 0), "
            "(SELECT COALESCE(SUM(E.Quantidade), 0) FROM Estoque E WHERE E.Produto = N.Produto AND E.Cancelado = 'F'), "
            "(SELECT COALESCE(SUM(0 - M.Quantidade), 0) FROM MovimentoPedidos M INNER JOIN Pedidos P ON P.Chave = M.Chave1 "
            "  WHERE M.Produto = N.Produto AND M.Cancelado = 'F' AND M.Tipo IN (?, ?) AND M.Quantidade < 0 AND P.Cotacao = 'F'), "
            "(SELECT COALESCE(SUM(R.Quantidade), 0) FROM Producao R WHERE R.Formula = N.Produto "
            "  AND R.Cancelamento IS NULL AND R.Final IS NULL) "
            "FROM NecessidadeProducao N WHERE N.Execucao = ? AND N.PAcabado = 'F' ORDER BY N.Produto"));
        // The two types come first because their placeholders stand in the select list, ahead of
        // the one for Execucao.
        execProg(res, {QStringLiteral("Saída2"), QStringLiteral("ProduçãoV"), ExecucaoBench});
        double s = 0;
        while (res.next()) s += res.value(2).toDouble() + res.value(3).toDouble();
        min.exec(QStringLiteral("SELECT Produto, Descricao, Minimo FROM Cad_Produtos"));
        while (min.next()) s += min.value(2).toDouble();
        benchmark::DoNotOptimize(s);
    }
}

void BM_Programacao(benchmark::State& state, db::Database** b)
{
    db::Database* banco = *b;
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        // The result below is read by run key, so the run must be executed first. It gets the
        // floor's start date, with today as its end.
        producao::ExecutarProgramacao(*banco, *banco, ExecucaoBench, hoje.addDays(-90), hoje, {});
        const auto linhas = producao::ResultadoProgramacao(*banco, *banco, ExecucaoBench);
        benchmark::DoNotOptimize(linhas.size());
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
    // The address of this window is registered below, so it must outlive the call to Rodar. Its
    // name is the BENCH text that also stands in the run key.
    TFSenha senha;
    senha.ENome()->setText(QStringLiteral("BENCH"));
    janelas::Lembrar(QStringLiteral("TFSenha"), &senha);
    const int r = benchbancos::Rodar(
        argc, argv,
        {QStringLiteral("BenchProgramacao"), QStringLiteral("programacao.db"), QStringLiteral("bench-programacao"), &sqlite,
         &firebird, benchbancos::Gerando(gerarProg),
         benchbancos::Registrando({{"BM_Floor", BM_Floor}, {"BM_Programacao", BM_Programacao}}, benchbancos::TempoMinimo(2.0))},
        nullptr);
    return r;
}
