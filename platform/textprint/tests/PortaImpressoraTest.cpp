/*
 * Checks how port names turn into targets, with and without a port map, and how a printout opens,
 * writes and closes on missing devices, refused paths and raw queues. No printer is needed: the
 * queue tests put a shell script named lp in a temporary folder and point PATH at it, so its
 * arguments and input, or its failure, can be examined. PATH and the current folder belong to the
 * whole process, so the tests that change them put the old value back at their end.
 */
#include "platform/textprint/PortaImpressora.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using textprint::Destino;
using textprint::PortaImpressora;
using textprint::ResolverPorta;

TEST(PortaImpressora, LinuxDefaultsForPortNames)
{
    using T = Destino::Tipo;
    // The number is read whole and lowered by one: "LPT2:" loses its colon and gives lp1, "com10"
    // gives ttyS9. "c:\" still resolves to a file target with its text unchanged; the refusal
    // comes from Abrir, as a later test shows.
    struct Caso { const char* porta; T tipo; const char* caminho; } casos[] = {
        {"Lpt1", T::Dispositivo, "/dev/usb/lp0"}, {"LPT2:", T::Dispositivo, "/dev/usb/lp1"},
        {"prn", T::Dispositivo, "/dev/usb/lp0"}, {"COM1", T::Dispositivo, "/dev/ttyS0"},
        {"com10", T::Dispositivo, "/dev/ttyS9"}, {"\\\\SERVIDOR\\Matricial", T::FilaRaw, "Matricial"},
        {"//servidor/epson", T::FilaRaw, "epson"}, {"/tmp/recibo.txt", T::Arquivo, "/tmp/recibo.txt"},
        {"/dev/usb/lp3", T::Dispositivo, "/dev/usb/lp3"}, {"c:\\", T::Arquivo, "c:\\"},
    };
    for (auto c : casos) {
        Destino d = ResolverPorta(QString::fromUtf8(c.porta), nullptr);
        EXPECT_EQ(d.tipo, c.tipo) << c.porta;
        EXPECT_EQ(d.caminho, QString::fromUtf8(c.caminho)) << c.porta;
    }
}

TEST(PortaImpressora, PortMapOverridesTheDefaults)
{
    textprint::MapaPortas ini;
    ini.Definir(u"Lpt1"_qs, u"/dev/usb/lp2"_qs);
    ini.Definir(u"Lpt1"_qs, u"/dev/usb/lp9"_qs);   // a second line of a name is not read
    // The target is trimmed and the "lp:" prefix cut off, which leaves "Cheques" with its case
    // kept.
    ini.Definir(u"COM1"_qs, u" lp:Cheques "_qs);
    ini.Definir(u"Lpt3"_qs, u"lp:"_qs);
    ini.Definir(u"Lpt4"_qs, u"Vazio"_qs);
    // Looked up in lower case, the entry must still be found, and lp2 rather than lp9 shows that
    // the first definition held.
    EXPECT_EQ(ResolverPorta(u"lpt1"_qs, &ini).caminho, u"/dev/usb/lp2"_qs);
    Destino com = ResolverPorta(u"COM1:"_qs, &ini);
    EXPECT_EQ(com.tipo, Destino::Tipo::FilaRaw);
    EXPECT_EQ(com.caminho, u"Cheques"_qs);
    Destino padrao = ResolverPorta(u"Lpt3"_qs, &ini);
    EXPECT_EQ(padrao.tipo, Destino::Tipo::FilaRaw);
    EXPECT_TRUE(padrao.caminho.isEmpty());
    EXPECT_EQ(ResolverPorta(u"Lpt4"_qs, &ini).caminho, u"/dev/usb/lp3"_qs);   // "Vazio": not configured
}

TEST(PortaImpressora, MissingDeviceIsNotCreated)
{
    PortaImpressora p;
    // A device target must fail with ENOENT when its path is absent. Creating it, as is done for a
    // file target, would leave the printout in an ordinary file under /dev.
    Destino d{Destino::Tipo::Dispositivo, u"/dev/pradomeris-nao-existe"_qs};
    EXPECT_FALSE(p.Abrir(u"Lpt1"_qs, d));
    EXPECT_EQ(p.codigoErro(), ENOENT);
    EXPECT_FALSE(QFile::exists(d.caminho));
    EXPECT_FALSE(p.aberta());
}

TEST(PortaImpressora, UnmappedWindowsPathIsAnErrorNotAStrangeFile)
{
    QTemporaryDir dir;
    const QString antes = QDir::currentPath();
    // On Linux "c:\" is a valid relative file name, so a path let through would create a file in
    // the current folder. An empty temporary folder makes such a file visible to entryList below.
    QDir::setCurrent(dir.path());
    for (const char* porta : {"c:\\", "C:\\Temp\\recibo.txt", "d:/recibo.txt"}) {
        PortaImpressora p;
        EXPECT_FALSE(p.Abrir(QString::fromUtf8(porta), nullptr)) << porta;
        EXPECT_TRUE(p.erro().contains(u"PortasImpressora"_qs)) << p.erro().toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QDir::setCurrent(antes);
}

TEST(PortaImpressora, RawQueueGetsThePrintoutThroughLp)
{
    QTemporaryDir dir;
    // A stand-in "lp" first in PATH records its arguments and input.
    const QString lp = dir.filePath(u"lp"_qs);
    {
        // The block closes the file at its end, so the whole script is on disk before anything
        // runs it.
        QFile f(lp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/args'\ncat > '%1/dados'\n").arg(dir.path()).toUtf8());
    }
    QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray pathAntes = qgetenv("PATH");
    // The folder goes in front, so this script is found before the system's lp, while the rest of
    // PATH still serves the commands the script calls.
    qputenv("PATH", dir.path().toUtf8() + ':' + pathAntes);

    PortaImpressora p;
    ASSERT_TRUE(p.Abrir(u"\\\\servidor\\Matricial"_qs, nullptr)) << p.erro().toStdString();
    ASSERT_TRUE(p.Escrever(textprint::codigo::CondensadoLiga + textprint::codigo::FimLinha));
    ASSERT_TRUE(p.Escrever("linha\r\n"));
    // The queue job is handed over on closing, so the files the script writes can be read only
    // after this call.
    EXPECT_TRUE(p.Fechar()) << p.erro().toStdString();
    qputenv("PATH", pathAntes);

    QFile args(dir.filePath(u"args"_qs)), dados(dir.filePath(u"dados"_qs));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dados.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("-s -o raw -d Matricial\n"));
    EXPECT_EQ(dados.readAll(), QByteArray("\x1b\x0f\r\nlinha\r\n"));
}

TEST(PortaImpressora, RefusedOrMissingLpIsAnError)
{
    QTemporaryDir dir;
    const QString lp = dir.filePath(u"lp"_qs);
    {
        QFile f(lp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ncat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
    }
    QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray pathAntes = qgetenv("PATH");

    // PATH holds the temporary folder alone, so once the script is removed below no lp of the
    // system can be found in its place.
    qputenv("PATH", dir.path().toUtf8());
    PortaImpressora p;
    // Opening and writing succeed even for a queue that does not exist, since lp is first run by
    // Fechar, where its exit code and error text come back.
    ASSERT_TRUE(p.Abrir(u"Lpt1"_qs, Destino{Destino::Tipo::FilaRaw, u"naoexiste"_qs}));
    ASSERT_TRUE(p.Escrever("x\r\n"));
    EXPECT_FALSE(p.Fechar());
    EXPECT_TRUE(p.erro().contains(u"does not exist"_qs)) << p.erro().toStdString();
    EXPECT_TRUE(p.erro().contains(u"fila naoexiste"_qs)) << p.erro().toStdString();

    QFile::remove(lp);
    // The same object is opened again after a failed close. Nothing is written this time, yet
    // Fechar must still report that lp could not be started.
    ASSERT_TRUE(p.Abrir(u"Lpt1"_qs, Destino{Destino::Tipo::FilaRaw, QString()}));
    EXPECT_FALSE(p.Fechar());
    EXPECT_TRUE(p.erro().contains(u"\"lp\""_qs)) << p.erro().toStdString();
    qputenv("PATH", pathAntes);
    EXPECT_FALSE(p.aberta());
}

TEST(PortaImpressora, QueueNameThatLooksLikeAnOptionIsRefused)
{
    // A name starting with a dash would be read by lp as an option instead of a queue; a name with
    // a space is refused as well.
    PortaImpressora p;
    EXPECT_FALSE(p.Abrir(u"x"_qs, Destino{Destino::Tipo::FilaRaw, u"-h"_qs}));
    EXPECT_FALSE(p.Abrir(u"x"_qs, Destino{Destino::Tipo::FilaRaw, u"EPSON LX-300"_qs}));
    EXPECT_TRUE(p.erro().contains(u"PortasImpressora"_qs));
}

TEST(PortaImpressora, ControlCodes)
{
    using namespace textprint::codigo;
    EXPECT_EQ(CondensadoLiga, QByteArray("\x1b\x0f"));
    EXPECT_EQ(CondensadoDesliga, QByteArray("\x12"));
    EXPECT_EQ(Rascunho, QByteArray("\x1bx0"));
    EXPECT_EQ(Espacamento216(13), QByteArray("\x1b\x33\x0d"));
    // The argument is the byte itself, not a digit: '9' is sent as 0x39, a spacing of 57/216 inch.
    EXPECT_EQ(Espacamento216('9'), QByteArray("\x1b\x33\x39"));
    EXPECT_EQ(EspacamentoNormal, QByteArray("\x1b\x32"));
    EXPECT_EQ(NegritoLiga, QByteArray("\x1b\x45"));
    EXPECT_EQ(NegritoDesliga, QByteArray("\x1b\x46"));
    EXPECT_EQ(SaltoPagina, QByteArray("\x0c"));
}
