// 50,000 generated clients on SQLite: the complete client listing
// ("Cadastro completo de clientes", prepared page by page) and the client
// export file "expClientes.txt", each against its floor: the same rows read
// by a plain SELECT, and for the export also the same bytes written by
// plain file writes. Each must stay under 10 s; the ratios are printed.
// Each measure and its floor run three times, one after the other, and
// their medians are compared: the machine is shared, and a single run
// varies by a third from one minute to the next.
#include "core/Tabelas.h"
#include "registrations/ExportacaoClientes.h"
#include "registrations/ListagensCadastros.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/report/EscritorPdf.h"

#include "BancosBench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of the process (user + system), in seconds: on a shared,
// loaded machine the wall time says more about the neighbours than about us.
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int Clientes = 50000;
constexpr int Rodadas = 3;

// Wall and processor seconds of one run.
struct Tempo {
    double parede = 0, cpu = 0;
};

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
Tempo medir(F&& f)
{
    QElapsedTimer t;
    t.start();
    const double c0 = cpu();
    f();
    return {t.elapsed() / 1000.0, cpu() - c0};
}

// Runs the measure and its floor in turn; prints every round and returns
// the medians (measure, floor), wall and processor.
template <class M, class P>
std::pair<Tempo, Tempo> rodadas(const char* nome, M&& medida, P&& piso)
{
    std::vector<double> mp, mc, pp, pc;
    for (int i = 0; i < Rodadas; ++i) {
        const Tempo m = medir(medida), p = medir(piso);
        std::printf("  %s, round %d: %.2f s (CPU %.2f s); floor %.3f s (CPU %.3f s); ratio %.1f\n", nome, i + 1, m.parede,
                    m.cpu, p.parede, p.cpu, m.parede / p.parede);
        mp.push_back(m.parede);
        mc.push_back(m.cpu);
        pp.push_back(p.parede);
        pc.push_back(p.cpu);
    }
    return {{mediana(mp), mediana(mc)}, {mediana(pp), mediana(pc)}};
}

void gerarClientes(db::Database& d)
{
    db::inTransaction(d, [&] {
        QSqlQuery q(d.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO Cad_Clientes (Cliente, Nome, Fantasia, CGC, Inscricao, Endereco, Bairro, Cidade, UF, CEP, EMail, "
            "Nascimento, Fone, Fax, Vendedor, Aniversario, Banco2, RefPessoal1, RefPessoal2, AG2, RefComercial1, Bloqueio, "
            "Limite, Classificacao, Observacoes, CCorrente, Contato) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'MT', '78000-000', ?, ?, '(65) 3322-1100', '(65) 3322-1101', '001', ?, "
            "'Rua da Cobrança, 10', 'Centro', 'Cuiabá', 'MT', '(65) 3000-0000', ?, ?, 'T1', ?, 'F', 'João')"));
        for (int i = 1; i <= Clientes; ++i) {
            q.addBindValue(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Cliente de número %1 Transportes e Comércio Ltda").arg(i));
            q.addBindValue(QStringLiteral("Fantasia %1").arg(i));
            q.addBindValue(QStringLiteral("11.222.%1/0001-81").arg(i % 1000, 3, 10, QLatin1Char('0')));
            q.addBindValue(i % 7 == 0 ? QStringLiteral("ISENTO") : QStringLiteral("13.%1-7").arg(i));
            q.addBindValue(QStringLiteral("Avenida Brasil, %1").arg(i));
            q.addBindValue(QStringLiteral("Bairro %1").arg(i % 300));
            q.addBindValue(QStringLiteral("Cidade %1").arg(i % 90));
            q.addBindValue(QStringLiteral("cliente%1@exemplo.com.br").arg(i));
            q.addBindValue(QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate));
            q.addBindValue(QDate(1980, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
            q.addBindValue(i % 11 == 0 ? QStringLiteral("T") : QStringLiteral("F"));
            q.addBindValue(double(i % 9000) + 0.5);
            q.addBindValue(QStringLiteral("Observação do cliente %1, ótimo pagador").arg(i));
            if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        }
    });
}

void pisoSelect(db::Database& d, const QString& sql)
{
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.exec(sql);
    const int colunas = q.record().count();
    while (q.next())
        for (int c = 0; c < colunas; ++c) q.value(c).toString();
}

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // PDF_PELO_PINTOR=1: the reports paint their PDFs through QPdfWriter, for comparison.
    if (qEnvironmentVariableIsSet("PDF_PELO_PINTOR")) report::pdfPeloPintor(true);
    report::ajustarMemoria();   // the floors run under the heap settings the reports use
    QTemporaryDir dir;
    db::Database d(QStringLiteral("BenchCadastros"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    gerarClientes(d);
    report::DadosEmpresa empresa{QStringLiteral("Transportes Andorinha Ltda"), QStringLiteral("Rua das Flores, 10"),
                                 QStringLiteral("Centro"), QStringLiteral("Cuiabá"), QStringLiteral("MT"),
                                 QStringLiteral("12.345.678/0001-90"), QStringLiteral("13.123.456-7"), QString()};

    // Complete client listing: every page prepared.
    int paginas = 0;
    const auto [listagem, pisoListagem] = rodadas(
        "complete client listing",
        [&] {
            registrations::Listagem r = registrations::ListagemClientesCompleto(d, empresa, QStringLiteral("Nome"));
            paginas = r->pageCount();
        },
        [&] {
            pisoSelect(d, QStringLiteral("SELECT * FROM Cad_Clientes WHERE Bloqueio = 'F' AND CCorrente = 'F' ORDER BY Nome, Cliente"));
        });
    std::printf("SQLite: complete client listing, %d pages, in %.2f s (limit 10 s), CPU %.2f s; floor %.3f s, CPU %.3f s; "
                "ratio %.1f (CPU %.1f)\n",
                paginas, listagem.parede, listagem.cpu, pisoListagem.parede, pisoListagem.cpu,
                listagem.parede / pisoListagem.parede, listagem.cpu / pisoListagem.cpu);

    // Export.
    int n = 0;
    QByteArray bytes;
    const auto [exportacao, pisoExportacao] = rodadas(
        "client export",
        [&] {
            n = registrations::EscreverExportacaoClientes(d, dir.path());
            QFile f(QDir(dir.path()).filePath(registrations::NomeExportacaoClientes));
            f.open(QIODevice::ReadOnly);
            bytes = f.readAll();   // the bytes the floor writes (read outside its time)
        },
        [&] {
            pisoSelect(d, QStringLiteral("SELECT Cliente, CGC, Nome, Fantasia, Inscricao, Endereco, Bairro, Cidade, UF, CEP, EMail, "
                                         "Nascimento, Fone, Fax, Vendedor, Aniversario, Banco2, RefPessoal1, RefPessoal2, AG2, "
                                         "RefComercial1, Bloqueio, Limite, Classificacao, Observacoes FROM Cad_Clientes ORDER BY Cliente"));
            QFile piso(QDir(dir.path()).filePath(QStringLiteral("piso.txt")));
            piso.open(QIODevice::WriteOnly);
            for (qsizetype i = 0; i < bytes.size(); i += 1175) piso.write(bytes.constData() + i, qMin<qsizetype>(1175, bytes.size() - i));
        });
    std::printf("SQLite: client export of %d clients (%lld bytes) in %.2f s (limit 10 s), CPU %.2f s; floor %.3f s, "
                "CPU %.3f s; ratio %.1f (CPU %.1f)\n",
                n, static_cast<long long>(bytes.size()), exportacao.parede, exportacao.cpu, pisoExportacao.parede,
                pisoExportacao.cpu, exportacao.parede / pisoExportacao.parede, exportacao.cpu / pisoExportacao.cpu);
    return (listagem.parede < 10 && exportacao.parede < 10) ? 0 : 1;
}
