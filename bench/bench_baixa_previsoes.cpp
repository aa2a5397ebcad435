// Paying 200 payable forecasts into the cash book in one action
// (finance::BaixarPrevisoes: one "PRE" row and one guarded update per
// forecast, with the account's cheque counter), on SQLite and, when
// PRADOMERIS_FB_* name a server, on Firebird, over a table of 100,000
// forecasts. The floor (BM_Floor*) writes the same cash rows and forecast
// updates with plain prepared statements in one transaction. The payment
// should stay under 1 s; the ratio to its floor is printed after the run.
#include "core/Tabelas.h"
#include "finance/BaixaPrevisoes.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancosBench.h"
#include "RazaoPiso.h"
#include "GeradorDados.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Each iteration adds 200 unpaid forecasts with the timer paused, reads their keys back and pays
// exactly those, through finance::BaixarPrevisoes or through the plain statements of the floor.
// The helper benchbancos::Rodar receives the two database pointers together with preparar, which
// fills a database, and registrar, which registers both benchmarks for it. The reading back of
// keys relies on no other forecast being unpaid, which is why preparar marks the initial rows as
// paid.
constexpr int Existentes = 100000;
constexpr int PorBaixa = 200;

// The benchmarks receive the address of these pointers and follow it only when they run, so a
// database may be created after the address was handed over.
db::Database* sqlite = nullptr;
db::Database* firebird = nullptr;

void inserirPrevisoes(db::Database& d, int n, QList<qint64>* chaves)
{
    const QDateTime dia(QDate(2026, 3, 1), QTime(0, 0));
    gerador::Inserir(
        d,
        QStringLiteral("INSERT INTO Orcamento (Chave, Emissao, Vencimento, Documento, Valor, Historico, Despesa, Grupo, "
                       "Origem, Criador, Custo, ER) VALUES ('00001', ?, ?, ?, ?, 'Aluguel', '3.1', '0001', '0', 'P', 'Não', 'F')"),
        n, [&](int i) {
            // Values follow the order of the placeholders. Row 61 falls due on 2 March (61 % 60 =
            // 1 day after the first) and is worth 10,061 cents, that is 100.61.
            return QVariantList{gerador::DataHora(d, dia), gerador::DataHora(d, dia.addDays(i % 60)),
                                QStringLiteral("NF%1").arg(i), gerador::Dinheiro(d, Currency::fromCents(10000 + i))};
        });
    // A null list means the caller doesn't need the keys, as with the 100,000 initial rows.
    if (chaves) {
        chaves->clear();
        // Reading from the highest Chave2 down meets the newest rows first, provided keys grow
        // with each insert. Prepending turns the order round, so 300, 299, 298 end up as 298, 299,
        // 300.
        db::sql::Statement s = db::sql::exec(
            d, QStringLiteral("SELECT Chave2 FROM Orcamento WHERE Pagamento IS NULL ORDER BY Chave2 DESC"));
        while (chaves->size() < n && s->next()) chaves->prepend(s->value(0).toLongLong());
    }
}

void BM_Baixa(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    QList<qint64> chaves;
    for (auto _ : state) {
        state.PauseTiming();
        inserirPrevisoes(d, PorBaixa, &chaves);
        finance::ParametrosBaixaPrevisoes p;
        p.operacao = QStringLiteral("02");
        p.data = QDate(2026, 3, 25);
        // The cheque is proposed again in every iteration, because its number becomes the document
        // of that payment. Operation '02' is the account that preparar inserts with its counter at
        // 10.
        p.chequeConta = finance::ProporCheque(d, finance::ContadorCheque::Conta, p.operacao);
        p.documento = p.chequeConta->documento();
        state.ResumeTiming();
        benchmark::DoNotOptimize(finance::BaixarPrevisoes(d, chaves, p));
    }
}

void BM_Floor(benchmark::State& state, db::Database** b)
{
    db::Database& d = **b;
    QList<qint64> chaves;
    for (auto _ : state) {
        state.PauseTiming();
        inserirPrevisoes(d, PorBaixa, &chaves);
        state.ResumeTiming();
        // The transaction and the four prepares are inside the timed part, so the floor pays for
        // them once per batch.
        db::Transaction t(d);
        QSqlQuery le(d.connection()), ins(d.connection()), up(d.connection()), cont(d.connection());
        le.prepare(QStringLiteral("SELECT Chave, Emissao, Documento, Historico, Valor, Despesa, Grupo, ER FROM Orcamento WHERE Chave2 = ?"));
        ins.prepare(QStringLiteral("INSERT INTO Caixa (Chave2, Chave3, Data, Competencia, Documento, Historico, Valor, Operacao, "
                                   "CCorrente, Despesa, Grupo, ER, Debito, Origem, Cancelado) "
                                   "VALUES (?, ?, ?, ?, 'DOC', ?, ?, '02', 'AUTO', ?, ?, ?, 'T', 'PRE', 'F')"));
        // The Pagamento IS NULL condition makes the update match no row if the forecast is already
        // paid.
        up.prepare(QStringLiteral("UPDATE Orcamento SET Pagamento = ?, Documento2 = 'DOC' WHERE Chave2 = ? AND Pagamento IS NULL"));
        // The counter moves once for the whole batch, not once per forecast.
        cont.prepare(QStringLiteral("UPDATE Operacoes SET Cheque = Cheque + 1 WHERE Operacao = '02'"));
        cont.exec();
        const QVariant data = gerador::DataHora(d, QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
        for (qint64 c : chaves) {
            le.bindValue(0, c);
            le.exec();
            le.next();
            ins.bindValue(0, le.value(0));
            ins.bindValue(1, c);
            ins.bindValue(2, data);
            ins.bindValue(3, le.value(1));
            // The cash history joins document and description, as in "NF5 - Aluguel".
            ins.bindValue(4, le.value(2).toString() + QStringLiteral(" - ") + le.value(3).toString());
            ins.bindValue(5, le.value(4));
            ins.bindValue(6, le.value(5));
            ins.bindValue(7, le.value(6));
            ins.bindValue(8, le.value(7));
            // The values must be bound before this point, since finish releases the result they
            // are read from. It also frees the cursor before the same query runs for the next key.
            le.finish();
            ins.exec();
            up.bindValue(0, data);
            up.bindValue(1, c);
            up.exec();
        }
        t.commit();
    }
}

bool preparar(db::Database& d, const db::ConnectionParams& p)
{
    // When the database can't be opened nothing is inserted and the caller gets false.
    if (!benchbancos::Abrir(d, p)) return false;
    // Both benchmarks pay through this operation, so it has to exist before either runs.
    db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Cheque) VALUES ('02', 'Banco', 10)"));
    db::sql::exec(d, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES ('3.1', 'Aluguel')"));
    inserirPrevisoes(d, Existentes, nullptr);
    // The existing forecasts are paid: each run pays only its own.
    db::sql::exec(d, QStringLiteral("UPDATE Orcamento SET Pagamento = Vencimento"));
    return true;
}

void registrar(const char* sufixo, db::Database** b)
{
    benchbancos::RegistrarMedidas(sufixo, b, {{"BM_Floor", BM_Floor}, {"BM_Baixa", BM_Baixa}}, benchbancos::Iteracoes(10));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The table declarations come first, ahead of the call that is given preparar to fill the
    // databases.
    core::DeclararTabelas();
    finance::DeclararTabelas();
    return benchbancos::Rodar(argc, argv,
                              {QStringLiteral("BenchBaixa"), QStringLiteral("baixa.db"), QStringLiteral("bench-baixa"), &sqlite,
                               &firebird, preparar, registrar},
                              "BM_Baixa", "BM_Floor");
}
