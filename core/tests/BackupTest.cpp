// The daily server backup: the weekday files, the statement's text, the
// temporary name the server writes, the local copy and the command's answers.
#include "core/Backup.h"

#include "platform/db/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/testsupport/QStringTeste.h"

using namespace backup;

namespace {

// Stands in for the server: records each statement and writes the file it
// names, or fails as a server refusing the backup does.
class ServidorFalso : public Executor {
public:
    void Executar(const QString& instrucao) override
    {
        // Recorded before the refusal below, so a statement the server turned down is counted too.
        instrucoes << instrucao;
        if (falhar) throw db::Error(QStringLiteral("Cannot open backup device. Operating system error 5(Access is denied.)."));
        // Takes everything between the quotes, reading two quotes in a row as part of the name and
        // a single one as its end.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("TO DISK = '((?:[^']|'')*)'")).match(instrucao);
        // A failed assertion returns from this method without throwing. The caller goes on as if
        // the server had answered, and the test is marked as failed.
        ASSERT_TRUE(m.hasMatch()) << instrucao.toStdString();
        QString arquivo = m.captured(1);
        // Undoes the doubling to get the real file name: O''Brien becomes O'Brien.
        arquivo.replace(QStringLiteral("''"), QStringLiteral("'"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << arquivo.toStdString();
        // The file is closed when the method returns, so its content is complete before the caller
        // handles it.
        f.write(conteudo);
    }
    QStringList instrucoes;
    bool falhar = false;
    // Tests change it between two runs to tell which of them wrote a file.
    QByteArray conteudo = "backup novo";
};

// Fixture with a folder for the server and a path for the local copy, both inside a temporary
// folder that is removed with the test.
class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Only the server's folder is made. The local one is left missing, so the code under test
        // has to create it.
        QDir(pasta.path()).mkpath(QStringLiteral("servidor"));
        c.tipoBancoDados = QStringLiteral("MSSQL");
        c.nomeBanco = QStringLiteral("Transporte");
        c.pasta = pasta.filePath(QStringLiteral("servidor"));
        c.pastaLocal = pasta.filePath(QStringLiteral("local"));
        c.computador = QStringLiteral("ESTACAO1");
    }
    QString servidor(const QString& nome) const { return pasta.filePath(QStringLiteral("servidor/") + nome); }
    QString local(const QString& nome) const { return pasta.filePath(QStringLiteral("local/") + nome); }
    static QByteArray ler(const QString& arquivo)
    {
        QFile f(arquivo);
        // A file that cannot be opened reads as empty, so comparing with the expected content also
        // fails when the file is missing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An older copy, dated some days back.
    static void antigo(const QString& arquivo, int diasAtras)
    {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("backup antigo");
        f.close();
        // Dated after the write, which would date it now.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Qt sets the time only on an open file, hence the second opening, this time for reading.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-diasAtras), QFileDevice::FileModificationTime));
    }

    QTemporaryDir pasta;
    Configuracao c;
    ServidorFalso servidorFalso;
    // Taken once for the test, so the file names built from it and the date passed to the backup
    // agree even if midnight passes in between.
    const QDate hoje = QDate::currentDate();
};

TEST(BackupTexto, WeekdaySuffixesAndTheFourLineStatement)
{
    // 2024-03-10 is a Sunday.
    const QStringList esperados = {".dom", ".seg", ".ter", ".qua", ".qui", ".sex", ".sab"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Sufixo(QDate(2024, 3, 10).addDays(i)), esperados[i]) << i;

    Configuracao c;
    c.nomeBanco = QStringLiteral("Transporte");
    c.pasta = QStringLiteral("\\\\SERVIDOR\\Backup");
    // The folder is written with backslashes, and the file name is joined to it with one.
    EXPECT_EQ(ArquivoServidor(c, QDate(2024, 3, 11)), u"\\\\SERVIDOR\\Backup\\Transporte.seg");
    // The statement takes the name already in brackets. IdentificadorBanco returns an optional,
    // which may be read directly here because this name is a valid one.
    EXPECT_EQ(Instrucao(*IdentificadorBanco(c.nomeBanco), QStringLiteral("\\\\SERVIDOR\\Backup\\Transporte.seg")),
              u"BACKUP DATABASE [Transporte]\n"
              u"TO DISK = '\\\\SERVIDOR\\Backup\\Transporte.seg'\n"
              u"WITH FORMAT,\n"
              u"NAME = 'Backup automático'");
    // Quotes in the file name are doubled.
    EXPECT_TRUE(Instrucao(QStringLiteral("[X]"), QStringLiteral("D:\\O'Brien\\X.seg")).contains(u"'D:\\O''Brien\\X.seg'"));
}

TEST(BackupTexto, DatabaseNameIsCheckedAndQuotedAsAnIdentifier)
{
    struct Caso { QString nome; std::optional<QString> esperado; };
    // Spaces at the ends are trimmed and those inside kept. A closing bracket is doubled, so the
    // whole text remains a single identifier. Empty names, paths, line breaks and 129 characters
    // give no identifier; SQL Server allows 128.
    const Caso casos[] = {
        {QStringLiteral("Transporte"), QStringLiteral("[Transporte]")},
        {QStringLiteral("  Transporte 2 "), QStringLiteral("[Transporte 2]")},
        {QStringLiteral("a]b; DROP DATABASE x"), QStringLiteral("[a]]b; DROP DATABASE x]")},
        {QString(), std::nullopt},
        {QStringLiteral("C:\\Sistemas\\Dados"), std::nullopt},   // the default of an unset Caminho
        {QStringLiteral("a\nb"), std::nullopt},
        {QString(129, u'x'), std::nullopt},
    };
    for (const Caso& k : casos) EXPECT_EQ(IdentificadorBanco(k.nome), k.esperado) << k.nome.toStdString();
}

TEST(BackupTexto, ServerFolderOnThisComputer)
{
    EXPECT_TRUE(PastaNesteComputador(QStringLiteral("\\\\estacao1\\Backup"), QStringLiteral("ESTACAO1")));
    EXPECT_TRUE(PastaNesteComputador(QStringLiteral("//ESTACAO1/Backup"), QStringLiteral("estacao1")));
    // The whole name must match: ESTACAO10 begins with ESTACAO1 but is another computer.
    EXPECT_FALSE(PastaNesteComputador(QStringLiteral("\\\\ESTACAO10\\Backup"), QStringLiteral("ESTACAO1")));
    EXPECT_FALSE(PastaNesteComputador(QStringLiteral("\\\\SERVIDOR\\Backup"), QStringLiteral("ESTACAO1")));
    // The name appears only as a folder on a drive, not as the computer of a network path.
    EXPECT_FALSE(PastaNesteComputador(QStringLiteral("D:\\ESTACAO1\\Backup"), QStringLiteral("ESTACAO1")));
}

TEST_F(Backup, EachWeekdayWritesItsOwnFileThroughATemporaryName)
{
    for (int i = 0; i < 7; ++i) {
        const QDate dia = QDate(2024, 3, 10).addDays(i);
        // The last argument is false for the command, which reports its success, and true for the
        // support upload, which does not.
        const Resultado r = CopiaSeguranca(c, servidorFalso, dia, false);
        const QString arquivo = c.pasta + u'/' + QStringLiteral("Transporte") + Sufixo(dia);
        EXPECT_TRUE(r.executou);
        EXPECT_EQ(r.mensagens, QStringList{QStringLiteral("Arquivo ") + arquivo + QStringLiteral(" criado com sucesso.")});
        // The server is told to write the .tmp name, while the checks below find only the final
        // name. The old file is thus replaced after the server has finished, not while it writes.
        EXPECT_TRUE(servidorFalso.instrucoes.last().contains(QStringLiteral("TO DISK = '") + arquivo + QStringLiteral(".tmp'")));
        EXPECT_EQ(ler(arquivo), "backup novo");
        EXPECT_FALSE(QFileInfo::exists(arquivo + QStringLiteral(".tmp")));
    }
    EXPECT_EQ(QDir(c.pasta).entryList(QDir::Files).size(), 7);
}

TEST_F(Backup, AFailingServerKeepsThePreviousFile)
{
    const QString arquivo = servidor(QStringLiteral("Transporte") + Sufixo(hoje));
    // Seven days back gives the same weekday and so the same file name, the one this run would
    // replace.
    antigo(arquivo, 7);
    servidorFalso.falhar = true;

    const Resultado comando = CopiaSeguranca(c, servidorFalso, hoje, false);
    EXPECT_FALSE(comando.executou);
    ASSERT_EQ(comando.mensagens.size(), 1);
    // The command passes on a message of its own for the failure; the test asks only that it does
    // not claim success.
    EXPECT_FALSE(comando.mensagens[0].contains(u"criado com sucesso"));
    EXPECT_EQ(ler(arquivo), "backup antigo");

    // At start-up the server's refusal is told and the program goes on; the
    // week-old file is no copy of today and is not carried over.
    const Resultado inicio = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_EQ(inicio.mensagens, QStringList{MensagemServidor});
    EXPECT_TRUE(inicio.erroFatal.isEmpty());
    EXPECT_EQ(ler(arquivo), "backup antigo");
}

TEST_F(Backup, TwoStartUpsInADayBackUpAndCopyOnce)
{
    const QString nome = QStringLiteral("Transporte") + Sufixo(hoje);
    Resultado r = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_TRUE(r.mensagens.isEmpty());
    EXPECT_TRUE(r.erroFatal.isEmpty());
    EXPECT_EQ(servidorFalso.instrucoes.size(), 1);
    EXPECT_EQ(ler(local(nome)), "backup novo");

    // Different content for the second start-up: had the backup or the copy been repeated, one of
    // the files would show it.
    servidorFalso.conteudo = "segunda partida";
    r = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_EQ(servidorFalso.instrucoes.size(), 1);
    EXPECT_EQ(ler(servidor(nome)), "backup novo");
    EXPECT_EQ(ler(local(nome)), "backup novo");
}

TEST_F(Backup, AWeekLaterTheSameWeekdayIsReplacedOnBothSides)
{
    const QString nome = QStringLiteral("Transporte") + Sufixo(hoje);
    // Both files already carry today's name, so only their modification date tells that they are a
    // week old and must be replaced.
    antigo(servidor(nome), 7);
    antigo(local(nome), 7);
    const Resultado r = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_TRUE(r.executou);
    EXPECT_EQ(ler(servidor(nome)), "backup novo");
    EXPECT_EQ(ler(local(nome)), "backup novo");
}

TEST_F(Backup, NoLocalCopyWhenTheServerFolderIsOnThisComputer)
{
    // "//NAME/rest" names the computer NAME; on this system a leading double
    // slash reads as one, so the folder is still the test's: the first
    // folder of its path plays the computer's name.
    const QString absoluta = pasta.filePath(QStringLiteral("servidor"));
    ASSERT_TRUE(absoluta.startsWith(u'/'));
    c.pasta = u'/' + absoluta;
    // For a path such as /tmp/x/servidor, the part before the first slash is empty and part 1 is
    // "tmp". The computer is then TMP and the folder //tmp/x/servidor, which also shows that the
    // case is ignored.
    c.computador = absoluta.section(u'/', 1, 1).toUpper();
    const Resultado r = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_TRUE(r.executou);
    EXPECT_TRUE(r.erroFatal.isEmpty());
    EXPECT_EQ(ler(servidor(QStringLiteral("Transporte") + Sufixo(hoje))), "backup novo");
    // The backup itself was made; only the copy was left out.
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("Transporte") + Sufixo(hoje))));
}

TEST_F(Backup, ALocalFolderThatCannotBeMadeEndsTheStartUp)
{
    // A plain file stands where the parent folder should be, so the folder cannot be created
    // whatever rights the user has.
    QFile bloqueio(pasta.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    c.pastaLocal = pasta.filePath(QStringLiteral("arquivo/Backup"));
    const Resultado r = BackupAutomatico(c, servidorFalso, hoje);
    EXPECT_EQ(r.erroFatal, QStringLiteral("Favor criar manualmente a pasta local \"%1\"").arg(QDir::toNativeSeparators(c.pastaLocal)));
}

TEST_F(Backup, SettingsThatAskForNothingOrAreWrong)
{
    struct Caso {
        QString tipo, pasta;
        QString mensagemComando;   // the command's only message
    };
    const Caso casos[] = {
        {QStringLiteral("MSSQL"), Vazio, MensagemVazio},
        {QStringLiteral("MSSQL"), Invalido, MensagemInvalido},
        {QStringLiteral("Standard"), QString(), MensagemStandard},
        {QStringLiteral("Interbase"), QString(), MensagemInterbase},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE((k.tipo + u' ' + k.pasta).toStdString());
        // Cleared for each case, so the check for no statement speaks of this case alone.
        servidorFalso.instrucoes.clear();
        c.tipoBancoDados = k.tipo;
        // An empty folder in the table means the usual server folder, so in those cases the
        // database type alone decides.
        c.pasta = k.pasta.isEmpty() ? pasta.filePath(QStringLiteral("servidor")) : k.pasta;
        const Resultado r = CopiaSeguranca(c, servidorFalso, hoje, false);
        EXPECT_EQ(r.mensagens, QStringList{k.mensagemComando});
        EXPECT_FALSE(r.executou);
        EXPECT_TRUE(r.erroFatal.isEmpty());
        EXPECT_TRUE(servidorFalso.instrucoes.isEmpty());
        // Start-up is checked for the cases in which it says nothing, where the command does give
        // a message. MSSQL with the folder Invalido is not one of them.
        if (k.pasta == Vazio || k.tipo != u"MSSQL") {
            const Resultado a = BackupAutomatico(c, servidorFalso, hoje);
            EXPECT_TRUE(a.mensagens.isEmpty());
            EXPECT_FALSE(a.executou);
            EXPECT_TRUE(servidorFalso.instrucoes.isEmpty());
            // Nothing was backed up, so not even the local folder may have been made.
            EXPECT_FALSE(QDir(c.pastaLocal).exists());
        }
    }
}

TEST_F(Backup, TheSupportUploadGetsNoSuccessMessage)
{
    const Resultado r = CopiaSeguranca(c, servidorFalso, hoje, true);
    EXPECT_TRUE(r.executou);
    EXPECT_TRUE(r.mensagens.isEmpty());
    EXPECT_EQ(servidorFalso.instrucoes.size(), 1);
}

}  // namespace
