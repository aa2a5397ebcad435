// The .xls helper's output read back with every length and limit checked,
// and the helper run apart: its refusals, a crash, a hang, garbage, a
// missing helper, and the file name handed over as one argument.
#include "platform/office/LeitorXls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace office::leitorxls;

namespace {

const QString Ilegivel = QStringLiteral("Planilha .xls danificada ou ilegível: ");

// Every test of this program reads .xls through the helper of this build.
const bool leitorDoBuild = (office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS), true);

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// A cell record written by hand, to state lengths the writer never would.
QByteArray celula(quint32 linha, quint32 coluna, quint8 numero, quint32 tamanho, const QByteArray& bytes)
{
    return 'C' + u32(linha) + u32(coluna) + char(numero) + u32(tamanho) + bytes;
}

QByteArray inicio()
{
    QByteArray s;
    EscreverInicio(s);
    return s;
}

// Points the program at a helper written here as a shell script, and at
// the real one again afterwards.
class LeitorFalso {
public:
    explicit LeitorFalso(const QByteArray& corpo)
    {
        caminho_ = pasta_.filePath(QStringLiteral("leitor.sh"));
        QFile f(caminho_);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + corpo + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        office::LeitorXls() = caminho_;
    }
    ~LeitorFalso()
    {
        office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS);
        office::PrazoLeitorXlsMs() = 30000;
    }
    QString pasta() const { return pasta_.path(); }

private:
    QTemporaryDir pasta_;
    QString caminho_;
};

// A compound document's signature and nothing a workbook needs.
QString xlsVazio(const QTemporaryDir& pasta, const QString& nome)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    f.close();
    return caminho;
}

}

TEST(LeitorXls, SaidaCompletaDaAFolha)
{
    QByteArray s = inicio();
    EscreverCelula(s, 1, 2, false, QByteArray("Preço"));
    EscreverCelula(s, 1, 256, true, "1234.56");
    EscreverCelula(s, 65536, 1, true, "-7");
    EscreverFim(s, 3);
    QString erro;
    const office::Planilha p = Ler(s, QStringLiteral("p.xls"), &erro);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(p.celulas.size(), 3);
    EXPECT_EQ(p.texto(1, 2), QStringLiteral("Preço"));
    EXPECT_FALSE(p.numero(1, 2));
    EXPECT_EQ(p.texto(1, 256), QStringLiteral("1234.56"));
    EXPECT_TRUE(p.numero(1, 256));
    EXPECT_TRUE(p.numero(65536, 1));

    QByteArray vazia = inicio();
    EscreverFim(vazia, 0);
    erro.clear();
    EXPECT_TRUE(Ler(vazia, QStringLiteral("p.xls"), &erro).celulas.isEmpty());
    EXPECT_TRUE(erro.isEmpty());
}

TEST(LeitorXls, RecusasDoLeitorViramMensagens)
{
    const struct {
        Recusa motivo;
        qint32 codigo;
        const char* mensagem;
    } casos[] = {
        {Recusa::NaoAbriu, -1, "Não foi possível abrir a planilha p.xls."},
        {Recusa::SemMemoria, -2, "Memória insuficiente para ler a planilha p.xls."},
        {Recusa::SemFolha, -11, "A planilha p.xls não tem nenhuma folha de dados."},
        {Recusa::Senha, 0, "A planilha p.xls está protegida por senha."},
        {Recusa::Danificada, -20, "A planilha p.xls está danificada ou não é uma pasta de trabalho do Excel (código -20)."},
        {Recusa::GrandeDemais, -26,
         "A planilha p.xls está danificada: diz ter mais linhas ou colunas do que uma planilha .xls comporta."},
    };
    for (const auto& c : casos) {
        // Cells sent before the refusal are dropped with it.
        QByteArray s = inicio();
        EscreverCelula(s, 1, 1, false, "a");
        EscreverRecusa(s, c.motivo, c.codigo);
        QString erro;
        EXPECT_TRUE(Ler(s, QStringLiteral("p.xls"), &erro).celulas.isEmpty()) << c.mensagem;
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
    }
}

TEST(LeitorXls, SaidaMalFormadaRecusada)
{
    const QByteArray a = celula(1, 1, 0, 1, "a");
    const QByteArray fim1 = 'F' + u32(1);
    const struct {
        const char* caso;
        QByteArray saida;
    } casos[] = {
        {"vazia", QByteArray()},
        {"outra assinatura", QByteArray("PXLS\x02", 5) + a + fim1},
        {"sem registro de fim", inicio() + a},
        {"registro desconhecido", inicio() + 'X' + u32(0)},
        {"célula cortada", inicio() + a.left(7)},
        {"texto além do fim", inicio() + celula(1, 1, 0, 50, "abc")},
        {"texto de 4 GB", inicio() + celula(1, 1, 0, 0xFFFFFFFFu, "abc")},
        {"texto vazio", inicio() + celula(1, 1, 0, 0, "") + 'F' + u32(1)},
        {"linha 0", inicio() + celula(0, 1, 0, 1, "a") + fim1},
        {"linha 65537", inicio() + celula(65537, 1, 0, 1, "a") + fim1},
        {"coluna 0", inicio() + celula(1, 0, 0, 1, "a") + fim1},
        {"coluna 257", inicio() + celula(1, 257, 0, 1, "a") + fim1},
        {"marca de número 2", inicio() + celula(1, 1, 2, 1, "7") + fim1},
        {"número que não é número", inicio() + celula(1, 1, 1, 3, "1,5") + fim1},
        {"número infinito", inicio() + celula(1, 1, 1, 3, "inf") + fim1},
        {"UTF-8 inválido", inicio() + celula(1, 1, 0, 2, "\xC3\x28") + fim1},
        {"célula repetida", inicio() + a + a + 'F' + u32(2)},
        {"fora de ordem", inicio() + celula(2, 1, 0, 1, "a") + a + 'F' + u32(2)},
        {"contagem errada", inicio() + a + 'F' + u32(2)},
        {"bytes depois do fim", inicio() + a + fim1 + 'C'},
        {"recusa cortada", inicio() + 'E' + u32(5)},
        {"motivo desconhecido", inicio() + 'E' + u32(99) + u32(0)},
    };
    for (const auto& c : casos) {
        QString erro;
        const office::Planilha p = Ler(c.saida, QStringLiteral("p.xls"), &erro);
        EXPECT_TRUE(p.celulas.isEmpty()) << c.caso;
        EXPECT_TRUE(p.numeros.isEmpty()) << c.caso;
        EXPECT_EQ(erro, Ilegivel + QStringLiteral("p.xls (o leitor de planilhas devolveu dados inválidos).")) << c.caso;
    }
}

TEST(LeitorXls, LeitorRealRecusaDocumentoSemPastaDeTrabalho)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(leitorDoBuild);
    QString erro;
    EXPECT_TRUE(office::LerPlanilha(xlsVazio(pasta, QStringLiteral("vazio.xls")), &erro).celulas.isEmpty());
    EXPECT_TRUE(erro.startsWith(QStringLiteral("A planilha "))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("danificada"))) << erro.toStdString();
}

// Whatever goes wrong in the helper's process stays there: the program gets
// the message and no cells.
TEST(LeitorXls, FalhasDoProcessoDoLeitor)
{
    QTemporaryDir pasta;
    const QString arquivo = xlsVazio(pasta, QStringLiteral("lista.xls"));
    const struct {
        const char* caso;
        QByteArray script;
        const char* motivo;
    } casos[] = {
        {"queda", "printf 'PXLS\\001C'; kill -SEGV $$", "o leitor de planilhas parou com uma falha ao lê-la"},
        {"código de erro", "exit 3", "o leitor de planilhas terminou com o código de erro 3"},
        {"lixo", "printf 'Segmentation fault'", "o leitor de planilhas devolveu dados inválidos"},
        {"nada", "exit 0", "o leitor de planilhas devolveu dados inválidos"},
        {"parado", "echo $$ > \"${0%/*}/parado.pid\"; exec sleep 60", "a leitura não terminou em 0.5 segundos"},
    };
    for (const auto& c : casos) {
        LeitorFalso leitor(c.script);
        office::PrazoLeitorXlsMs() = 500;
        QString erro;
        const office::Planilha p = office::LerPlanilha(arquivo, &erro);
        EXPECT_TRUE(p.celulas.isEmpty()) << c.caso;
        EXPECT_EQ(erro, Ilegivel + arquivo + QStringLiteral(" (%1).").arg(QString::fromUtf8(c.motivo))) << c.caso;
        // The stuck helper is ended at its time, not waited for: the message
        // is the one for a reading out of time, and the helper (whose
        // number it left, once its shell had started) no longer runs.
        if (QByteArray(c.caso) == "parado") {
            QFile pid(QDir(leitor.pasta()).filePath(QStringLiteral("parado.pid")));
            if (pid.open(QIODevice::ReadOnly)) {
                const pid_t n = pid_t(pid.readAll().trimmed().toInt());
                ASSERT_GT(n, 0);
                EXPECT_TRUE(::kill(n, 0) == -1 && errno == ESRCH) << "o leitor parado ainda roda: " << n;
            }
        }
    }

    {
        LeitorFalso leitor("exit 0");
        office::LeitorXls() = QDir(leitor.pasta()).filePath(QStringLiteral("nao-existe"));
        QString erro;
        EXPECT_TRUE(office::LerPlanilha(arquivo, &erro).celulas.isEmpty());
        EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível ler a planilha %1: o programa de leitura").arg(arquivo)))
            << erro.toStdString();
    }
}

// A helper a sanitizer ended (the fuzz build's helper has them): the
// program refuses the workbook as for a crash, and the helper's report goes
// to the listener, which the fuzz programs turn into a failure; the helper
// is told the code through its environment. Any other exit keeps its
// output to itself.
TEST(LeitorXls, RelatorioDoSanitizadorVaiAoOuvinte)
{
    QTemporaryDir pasta;
    const QString arquivo = xlsVazio(pasta, QStringLiteral("lista.xls"));
    QList<QByteArray> relatorios;
    office::AoRelatorioDoSanitizadorXls() = [&](const QByteArray& r) { relatorios << r; };
    struct Sem {
        ~Sem() { office::AoRelatorioDoSanitizadorXls() = {}; }
    } sem;
    const struct {
        const char* caso;
        QByteArray script;
        const char* motivo;
        bool relatado;
    } casos[] = {
        {"sanitizador",
         "echo '==7==ERROR: AddressSanitizer: stack-buffer-underflow' >&2\n"
         "case \"$ASAN_OPTIONS\" in *exitcode=86) ;; *) exit 1 ;; esac\n"
         "case \"$UBSAN_OPTIONS\" in *exitcode=86) ;; *) exit 1 ;; esac\n"
         "exit 86",
         "o leitor de planilhas parou com uma falha ao lê-la", true},
        {"outro código", "echo 'erro: sem memória' >&2; exit 1", "o leitor de planilhas terminou com o código de erro 1", false},
        {"queda", "kill -SEGV $$", "o leitor de planilhas parou com uma falha ao lê-la", false},
    };
    for (const auto& c : casos) {
        relatorios.clear();
        LeitorFalso leitor(c.script);
        QString erro;
        EXPECT_TRUE(office::LerPlanilha(arquivo, &erro).celulas.isEmpty()) << c.caso;
        EXPECT_EQ(erro, Ilegivel + arquivo + QStringLiteral(" (%1).").arg(QString::fromUtf8(c.motivo))) << c.caso;
        ASSERT_EQ(relatorios.size(), c.relatado ? 1 : 0) << c.caso;
        if (c.relatado) { EXPECT_TRUE(relatorios[0].contains("ERROR: AddressSanitizer: stack-buffer-underflow")); }
    }
}

// A name with spaces, quotes and shell characters reaches the helper
// whole, as its only argument.
TEST(LeitorXls, NomeDoArquivoChegaComoUmArgumento)
{
    QTemporaryDir pasta;
    const QString arquivo = xlsVazio(pasta, QStringLiteral("-n lista 'de' $(preços); `x`.xls"));
    LeitorFalso leitor("[ $# -eq 1 ] || exit 9\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/arg\"\nprintf 'PXLS\\001F\\0\\0\\0\\0'");
    QString erro;
    EXPECT_TRUE(office::LerPlanilha(arquivo, &erro).celulas.isEmpty());
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    QFile arg(QDir(leitor.pasta()).filePath(QStringLiteral("arg")));
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arg.readAll()), arquivo);
}
