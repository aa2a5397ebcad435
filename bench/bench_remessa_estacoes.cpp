// The remittance run of 1,000 and 2,000 titles of one Banco do Brasil
// account (CNAB 400) among the 500,000 titles of the shared generator, on a
// SQLite file and on a Firebird database (when PRADOMERIS_FB_* name a
// server), against its floor: the same bytes written to a file and one plain
// UPDATE per title in one transaction. Then the same run again while a
// second workstation (another process) starts a remittance of another
// account: that one waits for the first and then runs, or is told why it
// cannot, and never later than the lock wait (15 s) after it started.
// Targets on Firebird: 1,000 titles within 2 s, 2,000 within 4 s. Prints
// the machine's load with each figure; exits 1 when a target is missed.
//
//   [PRADOMERIS_BENCH_TITULOS_GERADOS=60000] bench_remessa_estacoes [titulos=1000,2000]
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancoFirebirdBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

const QDate kHojeEstacoes(2026, 6, 15);
constexpr int kTitulosSegunda = 300;

QString cargaMaquina()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(u' ', 0, 2);
}

// This process's processor time in seconds.
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

db::ConnectionParams parametros(const QString& tipo, const QString& local)
{
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = local;
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    return p;
}

void declarar()
{
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    bankcollection::DeclararTabelas();
}

remessa::ParametrosRemessa parametrosRemessa(const char* conta)
{
    remessa::ParametrosRemessa p;
    p.Operacao = QString::fromLatin1(conta);
    p.Convenio = QStringLiteral("235418");
    p.Carteira = QStringLiteral("017");
    p.Variacao = QStringLiteral("019");
    p.Layout = QStringLiteral("CNAB400");
    p.DataLimite = kHojeEstacoes;
    return p;
}

remessa::ResultadoRemessa executar(db::Database& d, const char* conta, const QString& pasta)
{
    remessa::OpcoesRemessa o;
    o.hoje = kHojeEstacoes;
    o.pasta = pasta;
    return remessa::ExecutarRemessaReceber(d, parametrosRemessa(conta), receivables::VisaoCobranca(), o);
}

// `n` open titles of the generator go to account `conta`, none sent yet
// (those of the other account stay as they are).
void entregarTitulos(db::Database& d, const char* conta, int n, int pular)
{
    const db::Backend b = d.backend();
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Portador = '01' WHERE Portador = ?"), {QString::fromLatin1(conta)});
        QList<qint64> chaves;
        db::sql::Statement st = db::sql::exec(
            d, db::sql::limitHead(b, n + pular) +
                   QStringLiteral("Chave2 FROM CAReceber WHERE Recebimento IS NULL AND Cancelado = 'F' AND "
                                  "DataVendaCredito IS NULL AND Valor > 0 AND Vencimento IS NOT NULL ORDER BY Chave2") +
                   db::sql::limitTail(b, n + pular));
        while (st->next()) chaves << st->value(0).toLongLong();
        for (qint64 k : chaves.mid(pular))
            db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Portador = ?, Cobranca = NULL, NossoNumero = NULL WHERE Chave2 = ?"),
                          {QString::fromLatin1(conta), k});
    });
}

bool preparar(db::Database& d)
{
    core::CriarTabelas(d);
    std::fprintf(stderr, "gerando dados em %s...\n", d.backend() == db::Backend::Firebird ? "Firebird" : "SQLite");
    // PRADOMERIS_BENCH_TITULOS_GERADOS=n generates n titles instead (clients
    // in proportion), where generating 500,000 would not fit the time at hand.
    receivablesteste::TamanhoGeracao tamanho;
    if (const int n = qEnvironmentVariableIntValue("PRADOMERIS_BENCH_TITULOS_GERADOS"); n >= 3 * tamanho.abertos) {
        tamanho.clientes = int(qint64(tamanho.clientes) * n / tamanho.titulos);
        tamanho.titulos = n;
    }
    receivablesteste::GerarTitulos(d, tamanho, kHojeEstacoes);
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (Empresa, RazaoSocial, CGC) VALUES (1, 'Transportadora', '98765432000110')"));
        db::sql::exec(d, QStringLiteral("UPDATE ECF SET SequencialBB = '41'"));
        for (const char* conta : {"77", "78"})
            db::sql::exec(d,
                          QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Agencia, DGAgencia, CC, DGCC, Convenio, "
                                         "Carteira, SequencialCNAB) VALUES (?, 'Banco do Brasil', '2145', '1', '5451442', '3', "
                                         "'235418', '017', 0)"),
                          {QString::fromLatin1(conta)});
    });
    return true;
}

// The floor: the file's bytes written and one UPDATE per title in one transaction.
double piso(db::Database& d, const remessa::ResultadoRemessa& r, const QString& pasta)
{
    QFile f(r.arquivo);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    QElapsedTimer relogio;
    relogio.start();
    {
        QFile p(QDir(pasta).filePath(QStringLiteral("piso.txt")));
        p.open(QIODevice::WriteOnly);
        p.write(bytes);
        p.flush();
    }
    db::inTransaction(d, [&] {
        for (qint64 k : r.carimbados)
            db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Cobranca = ? WHERE Chave2 = ?"),
                          {db::sql::toDb(d.backend(), db::FieldType::Date, kHojeEstacoes), k});
    });
    return relogio.elapsed() / 1000.0;
}

// The second workstation: one remittance of account 78, started a moment
// after it is told to; prints "R <ms> <ok> <message>".
int segundaEstacao(const QString& tipo, const QString& local, const QString& pasta)
{
    declarar();
    db::Database d(QStringLiteral("SegundaEstacao"));
    d.configure(parametros(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::printf("R 0 0 %s\n", qPrintable(erro));
        return 2;
    }
    std::printf("PRONTO\n");
    std::fflush(stdout);
    char linha[16];
    if (!std::fgets(linha, sizeof linha, stdin)) return 2;
    QElapsedTimer relogio;
    relogio.start();
    const remessa::ResultadoRemessa r = executar(d, "78", pasta);
    std::printf("R %lld %d %s\n", relogio.elapsed(), r.ok ? 1 : 0, qPrintable(r.mensagem.simplified()));
    std::fflush(stdout);
    db::sql::dropCache(d.connectionName());
    d.close();
    return 0;
}

bool medir(const QString& tipo, const QString& local, const QList<int>& tamanhos)
{
    const char* nome = tipo == u"fb" ? "Firebird" : "SQLite";
    db::Database d(QStringLiteral("PrimeiraEstacao"));
    d.configure(parametros(tipo, local));
    QString erro;
    if (!d.open(&erro)) {
        std::printf("%s: %s\n", nome, qPrintable(erro));
        return false;
    }
    if (!preparar(d)) return false;
    bool dentro = true;
    for (int n : tamanhos) {
        QTemporaryDir pasta;
        entregarTitulos(d, "77", n, 0);
        entregarTitulos(d, "78", kTitulosSegunda, n);
        const QString carga = cargaMaquina();
        const double cpu0 = cpu();
        QElapsedTimer relogio;
        relogio.start();
        const remessa::ResultadoRemessa r = executar(d, "77", pasta.path());
        const double s = relogio.elapsed() / 1000.0, cpuRun = cpu() - cpu0;
        if (!r.ok) {
            std::printf("%s: %s\n", nome, qPrintable(r.mensagem));
            return false;
        }
        const double p = piso(d, r, pasta.path());
        const double limite = n <= 1000 ? 2.0 : 4.0;
        std::printf("%-8s remessa de %5lld títulos em %.2f s (processador %.2f s; alvo %.0f s), piso %.2f s, razão %.1f; "
                    "carga da máquina %s\n",
                    nome, qlonglong(r.carimbados.size()), s, cpuRun, limite, p, p > 0 ? s / p : 0.0, qPrintable(carga));
        if (tipo == u"fb" && s > limite) dentro = false;

        // Again, with the second workstation starting meanwhile.
        db::inTransaction(d, [&] { db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Cobranca = NULL WHERE Portador IN ('77', '78')")); });
        QProcess segunda;
        segunda.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--segunda"), tipo, local, pasta.path()});
        if (!segunda.waitForReadyRead(60000) || !segunda.readLine().startsWith("PRONTO")) {
            std::printf("%s: a segunda estação não abriu o banco\n", nome);
            return false;
        }
        relogio.restart();
        QElapsedTimer inicioSegunda;
        bool iniciada = false;
        remessa::OpcoesRemessa o;
        o.hoje = kHojeEstacoes;
        o.pasta = pasta.path();
        // The second one is started once this run holds its titles.
        o.etapa = [&](const QString& e) {
            if (iniciada || e != u"arquivo") return;
            segunda.write("vai\n");
            segunda.waitForBytesWritten();
            inicioSegunda.start();
            iniciada = true;
        };
        const remessa::ResultadoRemessa r1 =
            remessa::ExecutarRemessaReceber(d, parametrosRemessa("77"), receivables::VisaoCobranca(), o);
        const double s1 = relogio.elapsed() / 1000.0;
        segunda.waitForFinished(120000);
        QString resposta;
        for (const QByteArray& l : segunda.readAllStandardOutput().split('\n'))
            if (l.startsWith("R ")) resposta = QString::fromUtf8(l);
        const qint64 msSegunda = resposta.section(u' ', 1, 1).toLongLong();
        const bool okSegunda = resposta.section(u' ', 2, 2) == u"1";
        const bool aTempo = msSegunda <= db::busyWaitMs();
        std::printf("         com a segunda estação: a primeira em %.2f s (%s); a segunda respondeu em %.2f s: %s "
                    "(\"%s\")%s\n",
                    s1, r1.ok ? "ok" : qPrintable(r1.mensagem.simplified()), msSegunda / 1000.0,
                    okSegunda ? "esperou e gerou" : "avisada", qPrintable(resposta.section(u' ', 3)),
                    aTempo ? "" : "  ** depois da espera máxima **");
        if (!r1.ok || !aTempo || resposta.isEmpty()) dentro = false;
        std::fflush(stdout);
    }
    db::sql::dropCache(d.connectionName());
    d.close();
    return dentro;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--segunda") return segundaEstacao(args.value(2), args.value(3), args.value(4));
    declarar();
    QList<int> tamanhos;
    for (const QString& t : args.value(1, QStringLiteral("1000,2000")).split(u',')) tamanhos << t.toInt();
    bool ok = true;
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_SQLITE"))
        ok = medir(QStringLiteral("sqlite"), dir.filePath(QStringLiteral("estacoes.db")), tamanhos) && ok;
    db::ConnectionParams fb;
    if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(QStringLiteral("bench-remessa"), fb)) {
        ok = medir(QStringLiteral("fb"), fb.location, tamanhos) && ok;
        benchfb::Apagar(fb);
    }
    return ok ? 0 : 1;
}
