/*
 * Checks, byte for byte, what a text printout sends to a port: control codes, accents, line ends
 * and errors. The function recibo drives one ImpressaoTexto through a complete printout, and two
 * tests compare its output with stored .prn files, once in plain ASCII and once in Windows-1252.
 * Other tests print through a port map, to a path that cannot be opened and to a device that
 * refuses writes. RespostasRoteirizadas records the messages meant for the user, so it is created
 * before the printing call whose messages a test examines.
 */
#include "core/ImpressaoTexto.h"
#include "platform/testsupport/QStringTeste.h"
#include "core/Configuracao.h"

#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/textprint/PortaImpressora.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened reads as empty, so a missing printout shows up as a mismatch with
// the expected bytes.
QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every code the printout needs, each call with only its own bytes.
void recibo(ImpressaoTexto& p)
{
    p.CondensadoLiga();
    p.FimLinha();
    p.Linha(u"PRADOMERIS TRANSPORTES"_qs);
    p.Linha(u"Cliente: José da Conceição"_qs);
    p.Parte(u"Valor: "_qs);
    p.Negrito(CompletarEspacos(10, 1, u"1.234,50"_qs));
    p.FimLinha();
    p.Linha(u"Observação: você Nº 5"_qs);
    // The table for Windows-1252 below expects CR and LF inside a text to become one blank each,
    // so data cannot start a new line on the form.
    p.Linha(u"Endereço\r\nlinha 2"_qs);
    p.LinhaEmBranco();
    p.PassoFino(13);
    p.Codigo(textprint::codigo::EspacamentoNormal);
    p.CondensadoDesliga();
    p.FimLinha();
    p.SaltoPagina();
    p.FimLinha();
}

// The listing opens a descriptor of its own while it runs, so a count means something only against
// another one taken the same way.
int descritoresAbertos() { return QDir(u"/proc/self/fd"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); }

}

TEST(ImpressaoTexto, PrintoutToAFilePathHasTheExactBytesAndReplacesTheFile)
{
    RespostasRoteirizadas respostas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u"recibo.txt"_qs);
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // If the port opened the file without truncating it, the tail of these 4096 bytes would
        // follow the new printout and the comparison would fail.
        f.write(QByteArray(4096, 'x'));   // an older, longer printout
    }
    ASSERT_TRUE(ImprimirTexto(arquivo, nullptr, TabelaAcentos::Pares16, recibo));
    EXPECT_EQ(ler(arquivo), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/recibo.prn")));
    EXPECT_TRUE(respostas.textos().isEmpty());
}

TEST(ImpressaoTexto, Windows1252PrintoutKeepsTheAccentsAsSingleBytes)
{
    RespostasRoteirizadas respostas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u"recibo.txt"_qs);
    ASSERT_TRUE(ImprimirTextoWindows1252(arquivo, nullptr, recibo));
    EXPECT_EQ(ler(arquivo), ler(QStringLiteral(TEST_DATA_DIR "/recibo-1252.prn")));
    EXPECT_TRUE(respostas.textos().isEmpty());
}

TEST(ImpressaoTexto, EachCodeWritesOnlyItsOwnBytes)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(u"codigos.prn"_qs);
    {
        textprint::PortaImpressora porta;
        ASSERT_TRUE(porta.Abrir(arquivo, nullptr));
        ImpressaoTexto p(porta, TabelaAcentos::Pares16);
        // The short step of a freight form: ESC "3", CR, CR LF, then text at
        // normal spacing on the same line as ESC "2".
        p.CondensadoLiga();
        // The step 13 goes out as a raw byte, which happens to be CR; the CR LF after it is the
        // real line end.
        p.PassoFino(13);
        p.Codigo(textprint::codigo::EspacamentoNormal);
        p.Parte(u"X"_qs);
        p.Rascunho();
        p.CondensadoDesliga();
        p.SaltoPagina();
        p.LinhaEmBranco();
        ASSERT_TRUE(porta.Fechar());
    }
    // The literal is cut after "\x1b" where a digit follows, because a hex escape takes in every
    // hex digit after it.
    EXPECT_EQ(ler(arquivo), QByteArray("\x1b\x0f" "\x1b" "3\r\r\n" "\x1b" "2" "X" "\x1bx0" "\x12" "\f" "\r\r\n"));
}

TEST(ImpressaoTexto, PortMapInTheIniSendsLpt1ToItsTarget)
{
    RespostasRoteirizadas respostas;
    QTemporaryDir dir;
    textprint::MapaPortas portas;
    const QString destino = dir.filePath(u"lpt1.prn"_qs);
    portas.Definir(u"Lpt1"_qs, destino);
    // The map entry is "Lpt1" and the call says "LPT1:", so neither letter case nor the trailing
    // colon may matter in the lookup.
    ASSERT_TRUE(ImprimirTexto(u"LPT1:"_qs, &portas, TabelaAcentos::Pares16, [](ImpressaoTexto& p) { p.Linha(u"ok"_qs); }));
    EXPECT_EQ(ler(destino), QByteArray("ok\r\n"));

    // Without a map of its own, the installation's port map.
    config::InstalacaoTemporaria ajustes;
    ajustes->PortasImpressora.Definir(u"COM2"_qs, dir.filePath(u"com2.prn"_qs));
    ajustes.Aplicar();
    EXPECT_TRUE(ImprimirTexto(u"COM2"_qs, TabelaAcentos::Pares22, [](ImpressaoTexto& p) { p.Linha(u"à vista"_qs); }));
    EXPECT_EQ(ler(dir.filePath(u"com2.prn"_qs)), QByteArray("a vista\r\n"));
}

TEST(ImpressaoTexto, PortThatCannotBeOpenedShowsTheErrorAndPrintsNothing)
{
    RespostasRoteirizadas respostas;
    QTemporaryDir dir;
    // The parent folders do not exist, so opening cannot create the file.
    const QString porta = dir.filePath(u"nao/existe/recibo.txt"_qs);
    bool chamado = false;
    EXPECT_FALSE(ImprimirTexto(porta, nullptr, TabelaAcentos::Pares16, [&](ImpressaoTexto&) { chamado = true; }));
    EXPECT_FALSE(chamado);
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Erro);
    EXPECT_TRUE(respostas.ultimo().contains(u"Erro de entrada/saída 2 ao abrir a impressora"_qs)) << respostas.ultimo().toStdString();
    EXPECT_TRUE(respostas.ultimo().contains(porta));
    EXPECT_FALSE(QFile::exists(porta));
}

TEST(ImpressaoTexto, FailedWriteStopsThePrintoutReleasesThePortAndShowsTheError)
{
    if (!QFile::exists(u"/dev/full"_qs)) GTEST_SKIP() << "/dev/full não existe";
    RespostasRoteirizadas respostas;
    textprint::MapaPortas portas;
    portas.Definir(u"Lpt2"_qs, u"/dev/full"_qs);
    const int antes = descritoresAbertos();
    int linhas = 0;
    EXPECT_FALSE(ImprimirTexto(u"Lpt2"_qs, &portas, TabelaAcentos::Pares16, [&](ImpressaoTexto& p) {
        p.Linha(u"primeira"_qs);
        // Reached only if Linha returned. A count of 0 therefore means the first Linha left the
        // callback by an exception, not that the error waited until the port was closed.
        ++linhas;
        p.Linha(u"segunda"_qs);
        ++linhas;
    }));
    EXPECT_EQ(linhas, 0);   // stopped at the first failed write
    EXPECT_EQ(descritoresAbertos(), antes);
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_TRUE(respostas.ultimo().contains(u"ao escrever em a impressora \"Lpt2\" (/dev/full)"_qs)) << respostas.ultimo().toStdString();
}

TEST(ImpressaoTexto, Windows1252TextHasOneByteACharacterAndNoControls)
{
    // The range 0x80 to 0x9F holds printable characters in Windows-1252, such as 0x96 and 0x80
    // here, so controls must be recognised by their Unicode code point and not by the resulting
    // byte.
    struct Caso { const char* texto; QByteArray bytes; } casos[] = {
        {"Ação ÂNCORA", "A\xe7\xe3o \xc2NCORA"},
        {"Nº 10 – € ª", "N\xba 10 \x96 \x80 \xaa"},
        {"a\tb\x1b" "c\r\nd", "a b c  d"},
        {"\u0085 \u2603 \u4e2d", "  ? ?"},   // a C1 control, a snowman, a CJK letter
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImpressaoTexto::ParaWindows1252(QString::fromUtf8(c.texto)), c.bytes) << c.texto;
}

TEST(ImpressaoTexto, OnlyAsciiReachesThePrinter)
{
    // One character gives one byte, even when it has no equivalent and becomes "?", so columns
    // keep their width. The sign º depends on the table: "." with Pares23, "?" with Pares16.
    struct Caso { TabelaAcentos tab; const char* texto; QByteArray bytes; } casos[] = {
        {TabelaAcentos::Pares16, "Ação você ÂNCORA", "Acao voce ANCORA"},
        {TabelaAcentos::Pares23, "Nº 10", "N. 10"},
        {TabelaAcentos::Pares16, "Nº 10 – €", "N? 10 ? ?"},
        {TabelaAcentos::Pares16, "a\tb\x1b" "c", "a b c"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImpressaoTexto::ParaImpressora(QString::fromUtf8(c.texto), c.tab), c.bytes) << c.texto;
}
