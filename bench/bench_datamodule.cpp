// Start-up to the login window: configuration, databases, tables, main
// window with its creation steps, login window and the shared data module
// with its creation step (settlement of sold titles, register datasets and
// the lookups of their first rows).
//
// On a mid-size carrier's data (50,000 clients, 20,000 products, 1,000,000
// stock rows, 500,000 receivable titles) against the same start-up on an
// empty database, the floor: opening the module must read only the rows it
// shows, so BM_Inicio/cheio should stay within 1.5x BM_Inicio/vazio.
#include "core/ECF.h"
#include "core/Login.h"
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"
#include "GeradorDados.h"
#include "core/JanelasAbertas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The counts must fit the code widths used in preparar: five digits for a client, six for a
// product. Codes start at 1, so the last client is "50000" and the last product "020000".
constexpr int Clientes = 50000;
constexpr int Produtos = 20000;
constexpr int MovimentosEstoque = 1000000;
constexpr int Titulos = 500000;

// Filled by main before the benchmarks run. The registrations at the end of the file are made
// during static initialisation, when no folder exists yet, so they hold the addresses of these
// strings and not their text.
QString pastaVazia, pastaCheia;

// Returns the path of a folder that still belongs to tmp. QTemporaryDir deletes it on destruction,
// so the caller must keep tmp alive while the path is in use.
QString instalar(const QTemporaryDir& tmp)
{
    const QString raiz = tmp.path();
    // The folder has to exist first, because QFile creates files but not their directories.
    QDir().mkpath(raiz + QStringLiteral("/dados"));
    QFile ini(raiz + QStringLiteral("/Brivanta.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + (raiz + QStringLiteral("/dados")).toUtf8() + "\r\n");
    QFile cfg(raiz + QStringLiteral("/dados/Caminho.cfg"));
    cfg.open(QIODevice::WriteOnly);
    cfg.write("a\r\nb\r\n/rem\r\n/ret\r\n");
    return raiz;
}

// The tables (with the settings row of a fresh installation) and, when
// asked, the generated data.
void preparar(const QString& raiz, bool dados)
{
    // The generator uses its own connection and closes it on both normal ways out, so the
    // benchmark later opens the database itself.
    db::Database d(QStringLiteral("Geracao"));
    db::ConnectionParams p;
    p.location = bd::ArquivoSQLite(raiz + QStringLiteral("/dados"));
    d.configure(p);
    if (!gerador::Abrir(d)) std::exit(1);
    core::CriarTabelas(d);
    if (!dados) return d.close();
    auto* r = QRandomGenerator::global();
    const QDate hoje = QDate::currentDate();
    // Turns an index from 0 into a code from 1: cli(0) is "00001". Movements and titles draw their
    // indexes below the same counts, so they refer to clients and products that were generated.
    auto cli = [](int i) { return QString::number(i + 1).rightJustified(5, u'0'); };
    auto prod = [](int i) { return QString::number(i + 1).rightJustified(6, u'0'); };
    // Counts days back from today, so a negative argument gives a future date.
    auto data = [&](int dias) { return hoje.addDays(-dias).toString(Qt::ISODate); };
    gerador::Inserir(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CCorrente, UF, Tipo, Vendedor) VALUES (?, ?, 'F', 'SP', 'J', '00001')"),
                     Clientes, [&](int i) { return QVariantList{cli(i), QStringLiteral("Cliente %1").arg(i)}; });
    gerador::Inserir(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico, Grupo, Codigo) VALUES (?, ?, 'F', '0001', '00001')"),
                     Produtos, [&](int i) { return QVariantList{prod(i), QStringLiteral("Produto %1").arg(i)}; });
    // Quantities are negative, from -1 to -19 because bounded excludes its upper limit. About one
    // movement in 50 is cancelled.
    gerador::Inserir(d, QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Quantidade, Preco, Cliente, Cancelado, Faturado) "
                                       "VALUES (?, ?, 'Saída2', ?, ?, ?, ?, ?, '1')"),
                     MovimentosEstoque, [&](int i) {
                         // Five consecutive rows share a Chave1, and the number wraps at 100,000
                         // to stay within five digits: rows 0 to 4 get "00000", and so do rows
                         // 500,000 to 500,004.
                         return QVariantList{QString::number(i / 5 % 100000).rightJustified(5, u'0'),
                                             data(int(r->bounded(1500))) + QStringLiteral(" 00:00:00.000"),
                                             prod(int(r->bounded(Produtos))), -double(r->bounded(1, 20)),
                                             double(r->bounded(100, 10000)) / 100.0, cli(int(r->bounded(Clientes))),
                                             r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F")};
                     });
    gerador::Inserir(d, QStringLiteral("INSERT INTO CAReceber (Chave, Documento, Cliente, Emissao, Vencimento, Recebimento, Valor, Tipo, "
                                       "Cancelado, DataVendaCredito) VALUES (?, ?, ?, ?, ?, ?, ?, '01', 'F', ?)"),
                     Titulos, [&](int i) {
                         const int emissao = int(r->bounded(1500));
                         // Still in days back from today, so the due date falls 30 days after
                         // issue. An emissao of 100 gives 70, due 70 days ago; an emissao of 10
                         // gives -20, due in 20 days.
                         const int vencimento = emissao - 30;
                         // Only a title already past due can be paid, and about nine in ten of
                         // those are.
                         const bool pago = vencimento > 0 && r->bounded(10) != 0;
                         // Drawn among the unpaid titles only, so no title carries both a
                         // Recebimento and a DataVendaCredito.
                         const bool vendido = !pago && r->bounded(100) == 0;
                         return QVariantList{QString::number(i / 3 % 100000).rightJustified(5, u'0'), QString::number(i),
                                             cli(int(r->bounded(Clientes))), data(emissao), data(vencimento),
                                             pago ? QVariant(data(vencimento)) : QVariant(QMetaType(QMetaType::QString)),
                                             double(r->bounded(1000, 500000)) / 100.0,
                                             vendido ? QVariant(data(emissao - 1)) : QVariant(QMetaType(QMetaType::QString))};
                     });
    d.close();
}

void BM_Inicio(benchmark::State& state, const QString* pasta)
{
    // Set once outside the loop, so it is not timed and each iteration starts on the same
    // installation.
    config::DefinirPastaTrabalho(*pasta);
    for (auto _ : state) {
        QString erro;
        std::unique_ptr<TFMenuPrincipal> principal(TFMenuPrincipal::Criar(&erro));
        if (!principal) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(qPrintable(erro));
            break;
        }
        // Declared after principal, whose pointer it receives, so that it is also destroyed first
        // when a break leaves the loop early.
        auto senha = std::make_unique<TFSenha>(principal.get());
        janelas::Lembrar(QStringLiteral("TFSenha"), senha.get());
        if (!CriarDataModule1()) {
            state.SkipWithError("módulo de dados não criado");
            break;
        }
        // Reading the value before the clock stops counts in any work left until a field is asked
        // for.
        benchmark::DoNotOptimize(DataModule1->TProdutos.FieldByName(QStringLiteral("Estoque")).Value());
        // Teardown is not timed. It goes in reverse order of creation: data module, login window,
        // main window, and then the databases, so the next iteration has to open them again.
        state.PauseTiming();
        DestruirDataModule1();
        senha.reset();
        principal.reset();
        bd::FecharBancos(bd::Bancos());
        state.ResumeTiming();
    }
    config::DefinirPastaTrabalho({});
}

}

BENCHMARK_CAPTURE(BM_Inicio, vazio, &pastaVazia)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Inicio, cheio, &pastaCheia)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform plugin then. A value
    // given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The tables of every subsystem the start-up reaches, as the program declares them.
    login::DeclararTabelas();
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    core::RegistrarInicio();

    // Declared in main so that both folders outlive the benchmarks that read them.
    QTemporaryDir vazia, cheia;
    pastaVazia = instalar(vazia);
    pastaCheia = instalar(cheia);
    // Progress goes to stderr, which keeps it out of the benchmark report on stdout.
    std::fprintf(stderr, "gerando dados...\n");
    preparar(pastaVazia, false);
    preparar(pastaCheia, true);
    std::fprintf(stderr, "pronto\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
