// The spreadsheet price import: 20,000 rows of a price list (half of them
// products already registered, half new) written into the register in one
// transaction, against its floor: the same lookups and the same UPDATEs and
// INSERTs as plain prepared statements in one transaction. On SQLite, and
// on Firebird when the test settings name a server (PRADOMERIS_FB_*;
// PRADOMERIS_BENCH_SEM_FB leaves it out). SQLite must stay within 2 s;
// Firebird, where every statement is a round trip to the server, within
// twice its floor. The ratio to the floor is printed, in elapsed and in
// processor time (on a machine shared with other work the elapsed time says
// little).
#include "BancoFirebirdBench.h"
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "exchange/ImportacaoPrecos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kLinhasPrecos = 20000;
constexpr double kLimiteSQLite = 2.0;   // seconds
constexpr double kLimiteFirebird = 2.0;   // times the floor

// This process's processor time in seconds.
double processador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QList<exportacao::LinhaPreco> linhasPrecos(const QString& prefixo)
{
    QList<exportacao::LinhaPreco> r;
    for (int i = 0; i < kLinhasPrecos; ++i) {
        exportacao::LinhaPreco l;
        l.linha = i + 4;
        l.Codigo = prefixo + QString::number(i).rightJustified(6, u'0');
        l.Descricao = QStringLiteral("Peça de reposição número %1").arg(i);
        l.Preco = Currency::fromCents(1000 + i);
        l.CF = QStringLiteral("87083090");
        l.CodigoBarras = QStringLiteral("789%1").arg(i);
        l.Minimo = i % 7;
        r.append(l);
    }
    return r;
}

// Half of the list already in the register, matched by reference and description.
void cadastrarMetade(db::Database& d, const QList<exportacao::LinhaPreco>& linhas)
{
    db::inTransaction(d, [&] {
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Referencia, Descricao, Preco_Tabela, Servico) "
                                 "VALUES (?, ?, ?, 1, 'F')"));
        for (int i = 0; i < linhas.size(); i += 2) {
            for (const QVariant& x : {QVariant(linhas[i].Codigo), QVariant(linhas[i].Codigo), QVariant(linhas[i].Descricao)})
                q.addBindValue(x);
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
    });
}

double pisoPrecos(db::Database& d, const QList<exportacao::LinhaPreco>& linhas)
{
    QElapsedTimer relogio;
    relogio.start();
    db::inTransaction(d, [&] {
        QSqlQuery busca(d.connection()), atualiza(d.connection()), inclui(d.connection());
        busca.prepare(QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE Referencia = ? AND Descricao = ? ORDER BY Produto"));
        atualiza.prepare(QStringLiteral("UPDATE Cad_Produtos SET Preco_Tabela = ?, Minimo = ?, Sincronizacao = ? WHERE Produto = ?"));
        inclui.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Referencia, Descricao, CF, Unidade, Codigo, Grupo, ST, "
                                      "Preco_Tabela, AliquotaICMS, CodigoBarras, Servico, Estado, Tabela, Inativo, Sincronizacao) "
                                      "VALUES (?, ?, ?, ?, 'PC', '00000', '0000', '000', ?, 1, ?, 'F', '1', 'T', 'F', ?)"));
        const QVariant hoje = db::sql::toDb(d.backend(), db::FieldType::DateTime, QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
        for (const exportacao::LinhaPreco& l : linhas) {
            busca.addBindValue(l.Codigo);
            busca.addBindValue(l.Descricao.left(50));
            if (!busca.exec()) qFatal("%s", qPrintable(busca.lastError().text()));
            if (busca.next()) {
                const QString produto = busca.value(0).toString();
                busca.finish();
                for (const QVariant& x : {QVariant(l.Preco.toDouble()), QVariant(l.Minimo), hoje, QVariant(produto)})
                    atualiza.addBindValue(x);
                if (!atualiza.exec()) qFatal("%s", qPrintable(atualiza.lastError().text()));
            } else {
                busca.finish();
                for (const QVariant& x : {QVariant(l.Codigo), QVariant(l.Codigo), QVariant(l.Descricao), QVariant(l.CF),
                                          QVariant(l.Preco.toDouble()), QVariant(l.CodigoBarras), hoje})
                    inclui.addBindValue(x);
                if (!inclui.exec()) qFatal("%s", qPrintable(inclui.lastError().text()));
            }
        }
    });
    return relogio.elapsed() / 1000.0;
}

// One back-end: the import against its floor, printed; false when the import
// passes the limit or refuses a row.
bool medir(db::Database& d, const char* nome)
{
    core::CriarTabelas(d);
    const QList<exportacao::LinhaPreco> linhas = linhasPrecos(QStringLiteral("A"));
    const QList<exportacao::LinhaPreco> piso = linhasPrecos(QStringLiteral("B"));
    cadastrarMetade(d, linhas);
    cadastrarMetade(d, piso);

    TDataModule1 modulo(d, d, bd::TipoBanco::Standard);
    DataModule1 = &modulo;
    QElapsedTimer relogio;
    relogio.start();
    const double cpu0 = processador();
    const exportacao::ResultadoImportacaoPrecos r =
        exportacao::ImportarPrecos(modulo.TProdutos, linhas, exportacao::ModeloPreco::Modelo1);
    const double s = relogio.elapsed() / 1000.0, cpu = processador() - cpu0;
    DataModule1 = nullptr;
    const double cpuPiso0 = processador();
    const double tPiso = pisoPrecos(d, piso);
    const double cpuPiso = processador() - cpuPiso0;
    const double limite = d.backend() == db::Backend::SQLite ? kLimiteSQLite : kLimiteFirebird * tPiso;
    std::printf("%s: price import of %d rows (%d updated, %d added, %lld refused) in %.2f s (limit %.2f s); "
                "floor %.3f s; ratio %.1f; processor time %.2f s, floor %.3f s, ratio %.1f\n",
                nome, kLinhasPrecos, r.atualizados, r.incluidos, qlonglong(r.recusados.size()), s, limite, tPiso,
                tPiso > 0 ? s / tPiso : 0.0, cpu, cpuPiso, cpuPiso > 0 ? cpu / cpuPiso : 0.0);
    return s <= limite && r.recusados.isEmpty();
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::DeclararTabelas();
    stock::DeclararTabelas();   // the product dataset reads the stock of what it shows
    bool ok = true;
    QString erro;
    {
        QTemporaryDir dir;
        db::Database d(QStringLiteral("BenchPrecos"));
        db::ConnectionParams p;
        p.location = dir.filePath(QStringLiteral("bench.db"));
        d.configure(p);
        if (!d.open(&erro)) qFatal("%s", qPrintable(erro));
        ok = medir(d, "SQLite");
        d.close();
    }
    db::ConnectionParams pf;
    if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(QStringLiteral("bench-precos"), pf)) {
        {
            db::Database df(QStringLiteral("BenchPrecosFB"));
            df.configure(pf);
            if (!df.open(&erro)) qFatal("%s", qPrintable(erro));
            ok = medir(df, "Firebird") && ok;
            df.close();
        }
        benchfb::Apagar(pf);
    }
    return ok ? 0 : 1;
}
