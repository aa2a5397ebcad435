// A file written whole or not at all: what the final name shows after each
// step, after a failure and after a run that stops between the steps.
#include "platform/base/GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void escrever(const QString& caminho, const QByteArray& b)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

}

// The final name shows the earlier file until the rename and the whole new
// one after it; the temporary name holds the whole file from Concluir on. A
// run that stops between steps (the object just goes away) leaves both so.
TEST(GravacaoSegura, ONomeFinalSoMostraArquivoInteiro)
{
    const struct {
        int passos;   // 1 Abrir, 2 Escrever, 3 Concluir, 4 Publicar
        const char* final;
        const char* temporario;
    } casos[] = {
        {1, "antigo", ""}, {2, "antigo", "<qualquer>"}, {3, "antigo", "novo conteúdo"}, {4, "novo conteúdo", "<ausente>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passos);
        QTemporaryDir dir;
        const QString destino = dir.filePath(QStringLiteral("remessa.txt"));
        const QString temporario = destino + QStringLiteral(".gravando");
        escrever(destino, "antigo");
        {
            arquivo::GravacaoSegura g(destino, temporario, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ASSERT_TRUE(g.Abrir());
            if (c.passos >= 2) { ASSERT_TRUE(g.Escrever(QByteArrayLiteral("novo conteúdo"))); }
            if (c.passos >= 3) { ASSERT_TRUE(g.Concluir()); }
            if (c.passos >= 4) { ASSERT_TRUE(g.Publicar()); }
        }
        EXPECT_EQ(ler(destino), QByteArray(c.final));
        if (qstrcmp(c.temporario, "<qualquer>") != 0) { EXPECT_EQ(ler(temporario), QByteArray(c.temporario)); }
    }
}

// The permissions asked for, whatever the umask; a temporary file a stopped
// run left is replaced; a failure says why and changes nothing.
TEST(GravacaoSegura, PermissoesSobrasEFalhas)
{
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("clientes.txt"));
    escrever(destino + QStringLiteral(".gravando"), "sobra de uma execução parada, mais longa que o novo");
    const mode_t antes = ::umask(0);
    QString erro;
    const bool ok = arquivo::GravarSeguro(destino, "novo", QFileDevice::ReadOwner | QFileDevice::WriteOwner, &erro);
    ::umask(antes);
    ASSERT_TRUE(ok) << erro.toStdString();
    EXPECT_EQ(ler(destino), QByteArray("novo"));
    EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".gravando")));
    EXPECT_EQ(QFile::permissions(destino) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOwner),
              QFileDevice::Permissions());

    // A folder that does not exist.
    erro.clear();
    EXPECT_FALSE(arquivo::GravarSeguro(dir.filePath(QStringLiteral("nao/existe.txt")), "x", QFileDevice::ReadOwner, &erro));
    EXPECT_FALSE(erro.isEmpty());

    // A disk that fills up midway (the file size limit stands in for it):
    // the earlier file stays whole and no temporary file is left.
    struct rlimit anterior;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &anterior), 0);
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit pequeno = anterior;
    pequeno.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &pequeno), 0);
    erro.clear();
    const bool cheio = arquivo::GravarSeguro(destino, QByteArray(5000, 'x'), QFileDevice::ReadOwner | QFileDevice::WriteOwner, &erro);
    ::setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, sinal);
    EXPECT_FALSE(cheio);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(ler(destino), QByteArray("novo"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("clientes.txt")});
}

// Another run's temporary file in a shared folder is taken only when its
// writer is gone: held while it is written, synced and waiting for its
// rename; free once the writer let go without renaming it (a stopped run);
// gone once renamed or dropped. The writer here is this process, through
// another open of the file, as a second workstation would be.
TEST(GravacaoSegura, TemporarioDeOutraExecucaoSoETomadoDeixado)
{
    using Estado = arquivo::TemporarioAlheio::Estado;
    const struct {
        const char* nome;
        int passos;          // 1 Abrir, 2 Escrever, 3 Concluir, 4 Publicar, 5 Descartar
        bool largado;        // the writer is gone before the look
        Estado esperado;
    } casos[] = {
        {"sendo gravado", 2, false, Estado::EmUso},
        {"gravado, esperando o nome", 3, false, Estado::EmUso},
        {"parado depois de gravado", 3, true, Estado::Tomado},
        {"parado no meio", 2, true, Estado::Tomado},
        {"colocado no nome", 4, false, Estado::Ausente},
        {"descartado", 5, false, Estado::Ausente},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const QString destino = dir.filePath(QStringLiteral("remessa.txt"));
        const QString temporario = destino + QStringLiteral(".1234.temporaria");
        auto g = std::make_unique<arquivo::GravacaoSegura>(destino, temporario, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(g->Abrir());
        if (c.passos >= 2) {
            ASSERT_TRUE(g->Escrever("conteúdo"));
        }
        if (c.passos >= 3) {
            ASSERT_TRUE(g->Concluir());
        }
        if (c.passos == 4) {
            ASSERT_TRUE(g->Publicar());
        }
        if (c.passos == 5) g->Descartar();
        if (c.largado) g.reset();
        arquivo::TemporarioAlheio alheio(temporario);
        EXPECT_EQ(alheio.Tomar(), c.esperado);
        if (c.esperado == Estado::Tomado) {
            // Taken, it is this run's: a second look is refused meanwhile.
            arquivo::TemporarioAlheio outro(temporario);
            EXPECT_EQ(outro.Tomar(), Estado::EmUso);
        }
    }

    // A run still going is waited for until it lets go.
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("remessa.txt"));
    arquivo::GravacaoSegura g(destino, destino + QStringLiteral(".9.temporaria"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(g.Abrir() && g.Escrever("x") && g.Concluir());
    arquivo::TemporarioAlheio alheio(g.Temporario());
    EXPECT_EQ(alheio.Aguardar(50), arquivo::TemporarioAlheio::Estado::EmUso);
    std::thread colocar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        g.Publicar();
    });
    EXPECT_EQ(alheio.Aguardar(5000), arquivo::TemporarioAlheio::Estado::Ausente);
    colocar.join();
}
