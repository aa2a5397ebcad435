// A cargo manifest of 500 freight documents read and written as its MDF-e
// XML file, against its floor: the same lines written to a file with plain
// writes. Targets: within 1 s, at most 1.5 times the floor.
#include "core/Tabelas.h"
#include "fiscal/MDFe.h"
#include "fiscal/XmlMDFe.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>

// The manifest is seeded, then the whole path from database to saved file is run twice, and the
// second run gives the measured time. The floor is timed next, on the very bytes that run
// produced, and then the two parts apart. Only the one second limit decides the exit code; the
// ratio is printed for the reader.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasMDFe();
    // Declared before the database, so it is destroyed after it: the folder is removed once the
    // database object is gone.
    QTemporaryDir dir;
    db::Database d(QStringLiteral("BenchMDFe"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));

    constexpr int kDocumentos = 500;
    // One transaction for all the rows; otherwise SQLite would commit each insert by itself and
    // the seeding would be far slower.
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (Empresa, RazaoSocial, Fantasia, Endereco, Numero, Bairro, UF, "
                                        "IBGECidade, Cidade, CEP, CGC, Inscricao, RNTCR, Fone, SerieNF) VALUES (1, "
                                        "'TRANSPORTES ÁGUIA LTDA', 'ÁGUIA', 'RUA DA CONCEIÇÃO', 100, 'CENTRO', 'SP', '3550308', "
                                        "'SÃO PAULO', '01234-567', '12.345.678/0001-95', '123456789110', '12345678', "
                                        "'(11)3333-4444', '1')"));
        for (int c = 1; c <= 200; ++c)
            db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Cidade, IBGECidade, UF, CEP) VALUES (?, ?, "
                                            "'CAMPINAS', '3509502', 'SP', '13010-000')"),
                          {QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("CLIENTE %1").arg(c)});
        // The header is inserted without a key, while the detail and route rows and LerManifesto
        // all use 1. This relies on its being the first header in a new database.
        db::sql::exec(d, QStringLiteral("INSERT INTO MDFeCabecalho (Documento, PlacaPrincipal, TaraPrincipal, Condutor, CPF) "
                                        "VALUES ('000001', 'ABC1D23', 12500, 'MOTORISTA', '12345678909')"));
        // Clients are dealt round the 200 seeded above: document 199 gets '00200', document 200
        // gets '00001' and document 500 gets '00101', so each one refers to an existing client.
        for (int i = 1; i <= kDocumentos; ++i)
            db::sql::exec(d, QStringLiteral("INSERT INTO MDFeDetalhe (MDFe, Documento, Emissao, Cliente, Bruto, TotalVenda) "
                                            "VALUES (1, ?, '2023-06-15 00:00:00.000', ?, 150.5, 116.25)"),
                          {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                           QStringLiteral("%1").arg(1 + i % 200, 5, 10, QLatin1Char('0'))});
        db::sql::exec(d, QStringLiteral("INSERT INTO MDFePercurso (MDFe, UF) VALUES (1, 'PR')"));
    });

    fiscal::OpcoesXmlMDFe opcoes;
    // A fixed clock, three hours behind UTC, keeps the time handed to the writer the same from run
    // to run.
    opcoes.relogio = [] { return QDateTime(QDate(2024, 1, 1), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
    QByteArray escrito;
    // The bytes are left in escrito, outside the lambda, because the floor and the printed size
    // need them. The file closes as the lambda ends, so flushing it is part of the measured time.
    auto rodar = [&] {
        const fiscal::CorpoXmlMDFe corpo = fiscal::EscreverXmlMDFe(fiscal::LerManifesto(d, 1), opcoes);
        escrito = fiscal::CompletarXmlMDFe(corpo.bytes, {});
        QFile f(dir.filePath(corpo.nomeArquivo()));
        if (!f.open(QIODevice::WriteOnly) || f.write(escrito) != escrito.size()) qFatal("não gravou");
    };
    rodar();   // warm-up: the statement cache and the file system
    QElapsedTimer t;
    t.start();
    rodar();
    const double tempo = t.nsecsElapsed() / 1e9;

    // The floor: the same lines, each written to a file as it comes.
    const QList<QByteArray> linhas = escrito.split('\n');
    // Restarted after the split, so cutting the text into lines isn't charged to the floor.
    t.restart();
    {
        // The inner block closes the file, and so flushes it, before the time is read below.
        QFile f(dir.filePath(QStringLiteral("piso.xml")));
        if (!f.open(QIODevice::WriteOnly)) qFatal("não abriu");
        // The floor writes one byte more than the XML: "a\nb" splits into two pieces and comes out
        // as "a\nb\n".
        for (const QByteArray& l : linhas) f.write(l + '\n');
    }
    const double piso = t.nsecsElapsed() / 1e9;
    // The parts: reading the manifest, and writing it from memory.
    t.restart();
    const fiscal::ManifestoMDFe m = fiscal::LerManifesto(d, 1);
    const double leitura = t.nsecsElapsed() / 1e9;
    t.restart();
    // No file is written here, so reading plus writing doesn't add up to the whole measured time.
    const QByteArray soEscrita = fiscal::CompletarXmlMDFe(fiscal::EscreverXmlMDFe(m, opcoes).bytes, {});
    const double escrita = t.nsecsElapsed() / 1e9;
    std::printf("reading %.4f s, writing from memory %.4f s (%lld bytes)\n", leitura, escrita,
                static_cast<long long>(soEscrita.size()));
    // The lower bound of a microsecond keeps the division away from zero.
    const double razao = tempo / std::max(piso, 1e-6);
    std::printf("SQLite: MDF-e of %d documents (%lld bytes) in %.4f s (limit 1 s); floor %.4f s; ratio %.1f (target 1.5)\n",
                kDocumentos, static_cast<long long>(escrito.size()), tempo, piso, razao);
    return tempo <= 1.0 ? 0 : 1;
}
