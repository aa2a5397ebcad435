// Support upload and version update against the local transfer stand-in
// (a folder plays the server; no test reaches a network): the archive's
// name, the backup checks, a refused connection, a good package, a bad
// signature, an entry that would leave the staging folder, and the windows.
#include "core/AjustesInstalacao.h"
#include "core/Suporte.h"
#include "core/UEnviarDadosAnalise.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/zip/ArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sodium.h>
#include <zip.h>

namespace {

// Exercises the two support tasks, sending the backup archive out and preparing a program update,
// mostly with a temporary folder in the server's place. Small helpers write files and zips; one
// fixture prepares a backup folder with a counting backup callback, the other makes a key pair and
// publishes signed packages into the served folder. Tests first call the functions directly and
// check messages, flags and the files left on disk, then drive the windows, whose timers start the
// work. Settings must be applied, and the secrets file restricted, before the call that reads
// them.
void gravarSuporte(const QString& caminho, const QByteArray& dados)
{
    // QFile does not create missing folders, so the parents are made first. Opening for writing
    // empties an existing file, which lets tests overwrite one in place.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// A file that cannot be opened reads as empty, so comparing the result with a non-empty text also
// checks that the file is there.
QByteArray lerSuporte(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A zip written entry by entry, names as given (also names a sound writer refuses).
void zipCru(const QString& arquivo, const QList<QPair<QByteArray, QByteArray>>& entradas)
{
    int erro = 0;
    // ZIP_TRUNCATE drops the entries of an earlier archive at this path, so a test can publish
    // several packages one after the other.
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : entradas) {
        // The last argument of zip_source_buffer hands the buffer to libzip, which releases it
        // with free(). It must therefore come from malloc, and it must outlive this loop because
        // the data is read only at zip_close.
        void* copia = malloc(size_t(dados.size()));
        memcpy(copia, dados.constData(), size_t(dados.size()));
        zip_source_t* s = zip_source_buffer(z, copia, zip_uint64_t(dados.size()), 1);
        ASSERT_GE(zip_file_add(z, nome.constData(), s, 0), 0);
    }
    // The archive reaches the disk here; until the close succeeds there is no finished file to
    // sign or read.
    ASSERT_EQ(zip_close(z), 0);
}

// Screenshots for a person to look at, when asked for.
void fotoSuporte(QWidget& w, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    // With the variable unset nothing is drawn or saved, so a normal run leaves no pictures
    // behind.
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    w.grab().save(pasta + QStringLiteral("/") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}

// The name is cut to 20 characters before the unwanted ones are removed. In
// "A/B\C..D:E*F?G"H<I>J|K" the J is character 20, so the K is already gone and ten letters remain,
// not eleven. Hyphen, underscore, blank and accented letters are kept.
TEST(Suporte, ArchiveNameKeepsTwentyCharactersAndNothingThatLeavesTheFolder)
{
    struct Caso {
        const char* razao;
        const char* nome;
    } casos[] = {
        {"Transportes Rápidos do Sul Ltda", "Transportes Rápidos "},   // 20 characters, the blank included
        {"../../etc/passwd", "etcpasswd"},
        {"A/B\\C..D:E*F?G\"H<I>J|K", "ABCDEFGHIJ"},
        {"Frete-Bom_SA", "Frete-Bom_SA"},
        {"", ""},
    };
    suporte::Configuracao c;
    c.caminhoBackup = QStringLiteral("/srv/backup");
    for (const Caso& k : casos) {
        EXPECT_EQ(suporte::NomeEmpresa(QString::fromUtf8(k.razao)), QString::fromUtf8(k.nome)) << k.razao;
        const QString arquivo = suporte::ArquivoEnvio(c, QString::fromUtf8(k.razao));
        // The archive's folder must be the backup folder itself, even for a company name made of
        // "../" steps.
        EXPECT_EQ(QFileInfo(arquivo).absolutePath(), u"/srv/backup") << k.razao;
        EXPECT_EQ(suporte::RemotoEnvio(QString::fromUtf8(k.razao)),
                  QStringLiteral("/Web/Upload/BKP%1.zip").arg(QString::fromUtf8(k.nome)));
    }
    // A folder written with backslashes is joined to the file name with a backslash, as a Windows
    // share needs, also when the program runs on another platform.
    c.caminhoBackup = QStringLiteral("\\\\SERVIDOR\\Backup");
    EXPECT_EQ(suporte::ArquivoEnvio(c, QStringLiteral("Empresa")), u"\\\\SERVIDOR\\Backup\\BKPEmpresa.zip");
}

// The file name is the configured `caminho` plus a weekday abbreviation as its extension, so the
// same name comes round again each week.
TEST(Suporte, BackupFileOfTheDayTakesTheWeekdaySuffix)
{
    suporte::Configuracao c;
    c.caminhoBackup = QStringLiteral("/srv/backup");
    c.caminho = QStringLiteral("Frete");
    EXPECT_EQ(suporte::ArquivoBackup(c, QDate(2026, 12, 13)), u"/srv/backup/Frete.dom");   // a Sunday
    EXPECT_EQ(suporte::ArquivoBackup(c, QDate(2026, 12, 14)), u"/srv/backup/Frete.seg");
}

TEST(Suporte, SettingsDefaultsAndTheUserOnlyServerFile)
{
    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    ajustes->Caminho = QStringLiteral("Frete");
    // Changes to the temporary settings count only once applied, so this has to come before
    // LerConfiguracao. Backup folder and system are left unset on purpose, to show the values they
    // fall back to.
    ajustes.Aplicar();
    const suporte::Configuracao c = suporte::LerConfiguracao();
    EXPECT_EQ(c.caminhoBackup, u"Vazio");
    EXPECT_EQ(c.caminho, u"Frete");
    EXPECT_EQ(c.sistema, u"Inválido");

    const QString segredos = pasta.filePath("segredos.ini");
    QString problema;
    EXPECT_FALSE(suporte::LerServidor(segredos, &problema));
    EXPECT_TRUE(problema.contains(u"não está configurado")) << problema.toStdString();

    gravarSuporte(segredos, "[Suporte]\nServidor=ftps://suporte.exemplo\nUsuario=cliente\nSenha=segredo-123\n");
    // Group read makes the mode 640. The file is refused although its content is good, and the
    // message names the mode it needs, 600, without repeating the password.
    QFile::setPermissions(segredos, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_FALSE(suporte::LerServidor(segredos, &problema));
    EXPECT_TRUE(problema.contains(u"600")) << problema.toStdString();
    EXPECT_FALSE(problema.contains(u"segredo-123"));

    QFile::setPermissions(segredos, QFile::ReadOwner | QFile::WriteOwner);
    const auto s = suporte::LerServidor(segredos, &problema);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->transferencia.senha, u"segredo-123");

    // A server in clear text is refused, and so is anything but FTP(S)/HTTPS.
    for (const char* url : {"http://suporte.exemplo", "file:///etc", "sftp://x"}) {
        // Rewriting an existing file keeps its permissions, so it is still 600 here and the
        // refusal can only come from the address.
        gravarSuporte(segredos, QByteArray("[Suporte]\nServidor=") + url + "\n");
        EXPECT_FALSE(suporte::LerServidor(segredos, &problema)) << url;
        EXPECT_FALSE(net::UrlSegura(QString::fromUtf8(url))) << url;
    }
}

// An installation on disk: the backup folder, its ini and a folder playing the server.
class Envio : public ::testing::Test {
protected:
    // The folder playing the server is only named here, not created, so a test can tell from its
    // absence that nothing was sent. The day is a Sunday, which makes "Frete.dom" the backup file
    // the tests have to supply.
    void SetUp() override
    {
        backup = pasta.filePath("backup");
        servidor = pasta.filePath("servidor");
        QDir().mkpath(backup);
        c.caminhoBackup = backup;
        c.caminho = QStringLiteral("Frete");
        a.hoje = QDate(2026, 12, 13);
        a.razaoSocial = QStringLiteral("Transportes Rápidos do Sul Ltda");
        // The backup callback only counts its calls and writes no file; a test that needs the
        // backup on disk writes it itself.
        a.copiaSeguranca = [this] { ++backups; };
    }
    QTemporaryDir pasta;
    QString backup, servidor;
    suporte::Configuracao c;
    suporte::AmbienteEnvio a;
    int backups = 0;
};

TEST_F(Envio, NoBackupFolderGivesOnlyItsMessage)
{
    net::TransferenciaPasta t(servidor);
    a.transferencia = &t;
    // "Vazio" is the value of a setting never filled in and gets a message. "Vazio2", below, is a
    // folder that does not exist, and that ends without a message. The window stays open in both
    // cases.
    c.caminhoBackup = QStringLiteral("Vazio");
    suporte::Resultado r = suporte::EnviarDados(c, a);
    EXPECT_EQ(r.mensagens, QStringList{suporte::MensagemBackupNaoConfigurado});
    EXPECT_FALSE(r.fecharJanela);
    EXPECT_EQ(backups, 0);
    c.caminhoBackup = QStringLiteral("Vazio2");
    r = suporte::EnviarDados(c, a);
    EXPECT_TRUE(r.mensagens.isEmpty());
    EXPECT_FALSE(r.fecharJanela);
    EXPECT_FALSE(QDir(servidor).exists());
}

TEST_F(Envio, MissingBackupFileAndRefusedConnection)
{
    net::TransferenciaPasta recusa(servidor, true);
    a.transferencia = &recusa;
    suporte::Resultado r = suporte::EnviarDados(c, a);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(r.mensagens, QStringList{suporte::MensagemProblemaBackup});
    EXPECT_FALSE(r.fecharJanela);

    gravarSuporte(backup + "/Frete.dom", "dados do banco");
    r = suporte::EnviarDados(c, a);
    EXPECT_EQ(r.mensagens, QStringList{suporte::MensagemFalhaConexao});
    EXPECT_TRUE(r.fecharJanela);
    // A refused connection leaves no archive in the backup folder.
    EXPECT_FALSE(QFile::exists(suporte::ArquivoEnvio(c, a.razaoSocial)));
}

TEST_F(Envio, SendsTheZippedBackupWithProgressAndCanBeCancelled)
{
    QByteArray dados(200000, 'x');
    gravarSuporte(backup + "/Frete.dom", dados);
    // A leftover archive of the same name that is not even a zip. The entry list checked below
    // shows that it was replaced and not added to.
    gravarSuporte(backup + "/BKPTransportes Rápidos .zip", "arquivo antigo");
    net::TransferenciaPasta t(servidor);
    a.transferencia = &t;
    qint64 ultimo = -1, total = 0;
    // Returning true lets the transfer go on. The last call must report all bytes done, so
    // `ultimo` ends equal to `total`.
    a.progresso = [&](qint64 feito, qint64 tot) {
        ultimo = feito;
        total = tot;
        return true;
    };
    suporte::Resultado r = suporte::EnviarDados(c, a);
    EXPECT_TRUE(r.mensagens.isEmpty()) << r.mensagens.join('|').toStdString();
    EXPECT_TRUE(r.fecharJanela);
    const QString local = backup + "/BKPTransportes Rápidos .zip";
    const QString remoto = servidor + "/Web/Upload/BKPTransportes Rápidos .zip";
    EXPECT_EQ(arquivozip::Entradas(local), QStringList{"Frete.dom"});   // relative to the backup folder
    EXPECT_EQ(lerSuporte(remoto), lerSuporte(local));
    EXPECT_GT(total, 0);
    EXPECT_EQ(ultimo, total);

    // The copy sent by the first run is removed, so a file found after the cancelled run could
    // only come from that run.
    QFile::remove(remoto);
    // Agrees while nothing has been sent and cancels at the first bytes, so the transfer stops
    // after it has begun. Cancelling sets its own flag, gives no message and leaves neither the
    // file nor its ".parcial".
    a.progresso = [](qint64 feito, qint64) { return feito == 0; };
    r = suporte::EnviarDados(c, a);
    EXPECT_TRUE(r.cancelado);
    EXPECT_TRUE(r.mensagens.isEmpty());
    EXPECT_FALSE(QFile::exists(remoto));
    EXPECT_FALSE(QFile::exists(remoto + ".parcial"));
}

TEST_F(Envio, FailedUploadNamesTheArchive)
{
    gravarSuporte(backup + "/Frete.dom", "dados");
    // The server's upload folder is a file: the transfer cannot write.
    gravarSuporte(servidor + "/Web/Upload", "não é pasta");
    net::TransferenciaPasta t(servidor);
    a.transferencia = &t;
    const suporte::Resultado r = suporte::EnviarDados(c, a);
    // The message gives the full local path of the archive, not its name on the server.
    EXPECT_EQ(r.mensagens, QStringList{QStringLiteral("Problemas ao enviar arquivo \"%1\"").arg(suporte::ArquivoEnvio(c, a.razaoSocial))});
}

// The update: a signed package on the folder server.
class Atualizacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // sodium_init returns 0 the first time and 1 when the library is already set up; only a
        // negative value is a failure. It has to come before the key pair is made.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publica, secreta);
        s.chavePublica = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(publica), sizeof publica).toBase64());
        s.atualizador = QStringLiteral("/opt/pradomeris/atualizar");
        servidor = pasta.filePath("servidor");
        trabalho = pasta.filePath("programa");
        QDir().mkpath(trabalho);
        // Stands for the installed program; programaIntacto later compares both its name and its
        // content.
        gravarSuporte(trabalho + "/pradomeris", "programa atual");
        c.sistema = QStringLiteral("Pradomeris");
    }
    // Writes the package and its detached signature side by side, the signature as base64 text. A
    // second call replaces both files.
    void publicar(const QList<QPair<QByteArray, QByteArray>>& entradas, bool assinaturaBoa = true)
    {
        const QString pacote = servidor + "/Web/Download/AtualizarVersao.zip";
        QDir().mkpath(QFileInfo(pacote).absolutePath());
        zipCru(pacote, entradas);
        QByteArray dados = lerSuporte(pacote);
        // Only the copy in memory is changed, so the signature is well formed but belongs to other
        // data than the package on the server.
        if (!assinaturaBoa) dados += "adulterado";
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(dados.constData()), quint64(dados.size()),
                             secreta);
        gravarSuporte(pacote + ".sig", QByteArray(reinterpret_cast<char*>(sig), sizeof sig).toBase64());
    }
    // The program's folder is as it was, and no staging folder is left.
    void programaIntacto()
    {
        // The listing must hold exactly one entry, so a staging folder or a downloaded zip left
        // behind fails here as well.
        EXPECT_EQ(QDir(trabalho).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"pradomeris"});
        EXPECT_EQ(lerSuporte(trabalho + "/pradomeris"), "programa atual");
    }
    QTemporaryDir pasta;
    QString servidor, trabalho;
    unsigned char publica[crypto_sign_PUBLICKEYBYTES];
    unsigned char secreta[crypto_sign_SECRETKEYBYTES];
    suporte::Servidor s;
    suporte::Configuracao c;
};

TEST_F(Atualizacao, GoodPackageIsStagedForTheUpdater)
{
    publicar({{"pradomeris", "programa novo"}, {"lib/libnova.so", "biblioteca"}});
    net::TransferenciaPasta t(servidor);
    const suporte::ResultadoAtualizacao r = suporte::PrepararAtualizacao(c, s, t, trabalho, {});
    EXPECT_TRUE(r.mensagens.isEmpty()) << r.mensagens.join('|').toStdString();
    // The files are unpacked two levels below the program's folder. The downloaded zip is deleted
    // once unpacked, while the staged files stay for the updater.
    ASSERT_EQ(r.pastaPreparada, trabalho + "/Atualizacao/arquivos");
    EXPECT_EQ(lerSuporte(r.pastaPreparada + "/pradomeris"), "programa novo");
    EXPECT_EQ(lerSuporte(r.pastaPreparada + "/lib/libnova.so"), "biblioteca");
    EXPECT_FALSE(QFile::exists(trabalho + "/Atualizacao/AtualizarVersao.zip"));
    EXPECT_EQ(lerSuporte(trabalho + "/pradomeris"), "programa atual");   // the updater replaces it, not us
}

TEST_F(Atualizacao, RefusedPackagesAreDeletedAndNothingChanges)
{
    struct Caso {
        const char* nome;
        QList<QPair<QByteArray, QByteArray>> entradas;
        bool assinaturaBoa;
        QString mensagem;
    } casos[] = {
        {"assinatura ruim", {{"pradomeris", "programa malicioso"}}, false, suporte::MensagemAssinaturaInvalida},
        {"zip slip", {{"ok.txt", "x"}, {"../../pradomeris", "malicioso"}}, true, suporte::MensagemPacoteRecusado},
        {"caminho absoluto", {{"/tmp/pradomeris-absoluto", "malicioso"}}, true, suporte::MensagemPacoteRecusado},
    };
    for (const Caso& k : casos) {
        publicar(k.entradas, k.assinaturaBoa);
        net::TransferenciaPasta t(servidor);
        const suporte::ResultadoAtualizacao r = suporte::PrepararAtualizacao(c, s, t, trabalho, {});
        ASSERT_EQ(r.mensagens.size(), 1) << k.nome;
        // Only the beginning is compared, as the message may go on with a detail.
        EXPECT_TRUE(r.mensagens[0].startsWith(k.mensagem)) << k.nome << ": " << r.mensagens[0].toStdString();
        EXPECT_TRUE(r.pastaPreparada.isEmpty()) << k.nome;
        programaIntacto();
    }
    EXPECT_FALSE(QFile::exists("/tmp/pradomeris-absoluto"));
    // Where "../../pradomeris" would land if the unpacking started one level higher, in
    // Atualizacao.
    EXPECT_FALSE(QFile::exists(pasta.filePath("pradomeris")));
}

TEST_F(Atualizacao, RefusalsBeforeAnyDownload)
{
    publicar({{"pradomeris", "programa novo"}});
    net::TransferenciaPasta recusa(servidor, true);
    EXPECT_EQ(suporte::PrepararAtualizacao(c, s, recusa, trabalho, {}).mensagens, QStringList{suporte::MensagemFalhaConexao});
    net::TransferenciaPasta t(servidor);
    // Server and package are good at this point, so the invalid system name alone causes the
    // refusal.
    c.sistema = QStringLiteral("Inválido");
    EXPECT_EQ(suporte::PrepararAtualizacao(c, s, t, trabalho, {}).mensagens, QStringList{suporte::MensagemSistemaInvalido});
    programaIntacto();

    // A package missing on the server: the download message, nothing left behind.
    c.sistema = QStringLiteral("Pradomeris");
    // Only the package is removed; its signature file stays on the server, and the message has to
    // name the package.
    QFile::remove(servidor + "/Web/Download/AtualizarVersao.zip");
    EXPECT_EQ(suporte::PrepararAtualizacao(c, s, t, trabalho, {}).mensagens,
              QStringList{QStringLiteral("Problemas ao descarregar arquivo \"AtualizarVersao.zip\"")});
    programaIntacto();
}

TEST(Suporte, CurlClientRefusesClearTextAndReportsARefusedConnection)
{
    QTemporaryDir pasta;
    net::ServidorTransferencia s;
    // Plain http is refused by Conectar with a message about the secure connection. The password
    // is set so that the next part can check that it stays out of the error detail.
    s.url = QStringLiteral("http://127.0.0.1:1");
    s.senha = QStringLiteral("senha-secreta");
    auto t = net::CriarTransferenciaCurl(s);
    net::ResultadoTransferencia r = t->Conectar();
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.detalhe.contains(u"conexão segura"));
    // Port 1 of this machine: nobody listens, the connection is refused at once.
    s.url = QStringLiteral("https://127.0.0.1:1");
    t = net::CriarTransferenciaCurl(s);
    r = t->Conectar();
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.detalhe.contains(u"senha-secreta"));
    const QString local = pasta.filePath("pacote.zip");
    // A failed download must leave neither the final file nor the partial one, so nothing
    // incomplete can be taken for a package.
    r = t->Baixar(QStringLiteral("/Web/Download/AtualizarVersao.zip"), local, {});
    EXPECT_FALSE(r);
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_FALSE(QFile::exists(local + ".parcial"));
}

// The windows as a clerk sees them: the work starts by itself once shown.
TEST(Suporte, WindowsStartTheirWorkAndClose)
{
    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    ajustes->CaminhoBackup = QStringLiteral("Vazio");
    ajustes.Aplicar();
    suporte::Dependencias d;
    d.arquivoServidor = pasta.filePath("segredos.ini");
    d.pastaTrabalho = pasta.path();
    int backups = 0;
    d.copiaSeguranca = [&backups] { ++backups; };
    RespostasRoteirizadas respostas;

    TFEnviarDadosAnalise envio(d);
    // With an interval of 0 the timer fires as soon as the event loop runs, so the test does not
    // wait for the normal delay.
    envio.Timer1->setInterval(0);
    ASSERT_TRUE(janelateste::Abrir(envio));
    EXPECT_EQ(envio.LLegenda->text(), u"Enviando dados");
    EXPECT_NE(envio.GQuorel, nullptr);
    fotoSuporte(envio, "30-enviando-dados");
    // The wait keeps the event loop turning, without which the timer would never fire, and gives
    // up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !respostas.textos().isEmpty(); }, 5000));
    EXPECT_EQ(respostas.textos(), QStringList{suporte::MensagemBackupNaoConfigurado});
    EXPECT_TRUE(envio.isVisible());   // stays until the user closes it
    EXPECT_EQ(backups, 0);
    envio.BCancelar->click();
    EXPECT_FALSE(envio.isVisible());

    // Cleared so that the single message expected at the end can only come from the update window.
    respostas.limpar();
    // A valid system name takes the update past that check, so it stops at the secrets file, which
    // was never written. The updater callback is set before the window is built, because the
    // dependencies are handed over in the constructor.
    ajustes->Sistema = QStringLiteral("Pradomeris");
    ajustes.Aplicar();
    QStringList iniciado;
    d.iniciarAtualizador = [&iniciado](const QString& p, const QStringList&) { iniciado << p; };
    TFAtualizarVersaoInterno atualizacao(d);
    atualizacao.Timer1->setInterval(0);
    EXPECT_EQ(atualizacao.LLegenda->text(), u"Atualizando versão");
    EXPECT_EQ(atualizacao.GQuorel, nullptr);
    fotoSuporte(atualizacao, "30-atualizando-versao");
    atualizacao.show();   // the work starts by itself and closes the window
    EXPECT_TRUE(QTest::qWaitFor([&] { return !atualizacao.isVisible(); }, 5000));
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_TRUE(respostas.textos()[0].contains(u"não está configurado"));
    // Without a prepared update the updater must not be started.
    EXPECT_TRUE(iniciado.isEmpty());
}

TEST(Suporte, UpdateWindowHandsTheStagedFolderToTheUpdater)
{
    ASSERT_GE(sodium_init(), 0);
    unsigned char publica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publica, secreta);
    QTemporaryDir pasta;
    const QString servidor = pasta.filePath("servidor");
    const QString pacote = servidor + "/Web/Download/AtualizarVersao.zip";
    QDir().mkpath(QFileInfo(pacote).absolutePath());
    zipCru(pacote, {{"pradomeris", "novo"}});
    const QByteArray dados = lerSuporte(pacote);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(dados.constData()), quint64(dados.size()), secreta);
    // The signature is written here as raw bytes, while the fixture above writes base64; both
    // forms have to work.
    gravarSuporte(pacote + ".sig", QByteArray(reinterpret_cast<char*>(sig), sizeof sig));

    const QString segredos = pasta.filePath("segredos.ini");
    gravarSuporte(segredos, "[Suporte]\nServidor=ftps://suporte.exemplo\nUsuario=u\nSenha=s\nAtualizador=/opt/atualizar\nChavePublica="
                                + QByteArray(reinterpret_cast<char*>(publica), sizeof publica).toBase64() + "\n");
    // Without the owner-only mode the secrets file would be refused and the window would end with
    // a message instead of an update.
    QFile::setPermissions(segredos, QFile::ReadOwner | QFile::WriteOwner);
    config::InstalacaoTemporaria ajustes;
    ajustes->Sistema = QStringLiteral("Pradomeris");
    ajustes.Aplicar();

    suporte::Dependencias d;
    d.arquivoServidor = segredos;
    d.pastaTrabalho = pasta.filePath("programa");
    // The folder takes the place of the real client, so the ftps address in the secrets file is
    // only read and checked, never contacted.
    d.criarTransferencia = [servidor](const suporte::Servidor&) {
        return std::unique_ptr<net::Transferencia>(new net::TransferenciaPasta(servidor));
    };
    QString programa;
    QStringList argumentos;
    d.iniciarAtualizador = [&](const QString& p, const QStringList& a) {
        programa = p;
        argumentos = a;
    };
    RespostasRoteirizadas respostas;
    TFAtualizarVersaoInterno janela(d);
    janela.Timer1->setInterval(0);
    janela.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !janela.isVisible(); }, 5000));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join('|').toStdString();
    EXPECT_EQ(programa, u"/opt/atualizar");
    ASSERT_EQ(argumentos.size(), 2);
    // The first argument is the staged folder, and reading the new program through it proves that
    // the updater gets a path it can use.
    EXPECT_EQ(lerSuporte(argumentos[0] + "/pradomeris"), "novo");
}


// A raw signature is random bytes: one that begins or ends with a byte that
// looks like white space is still good, and the text form may end in a newline.
TEST(Suporte, RawSignatureStartingOrEndingWithWhiteSpaceIsAccepted)
{
    ASSERT_GE(sodium_init(), 0);
    unsigned char publica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publica, secreta);
    const QString chave = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(publica), sizeof publica).toBase64());
    QTemporaryDir pasta;
    const QString pacote = pasta.filePath("pacote.zip");
    // Six byte values count as white space here: the blank (32) and the range from tab to carriage
    // return (9 to 13).
    const auto branco = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    QByteArray sig;
    // An Ed25519 signature depends only on the key and the data, so a new number is needed to get
    // new bytes. The last byte is at most 16, and 9 to 13 fit, so about one try in three succeeds;
    // the limit only keeps the loop finite.
    for (int i = 0; i < 100000 && sig.isEmpty(); ++i) {
        const QByteArray dados = "pacote " + QByteArray::number(i);
        unsigned char s[crypto_sign_BYTES];
        crypto_sign_detached(s, nullptr, reinterpret_cast<const unsigned char*>(dados.constData()), quint64(dados.size()),
                             secreta);
        if (branco(s[0]) || branco(s[crypto_sign_BYTES - 1])) {
            // The package is written with exactly the data that was signed; the filled `sig` then
            // ends the loop.
            gravarSuporte(pacote, dados);
            sig = QByteArray(reinterpret_cast<char*>(s), sizeof s);
        }
    }
    ASSERT_FALSE(sig.isEmpty());
    EXPECT_TRUE(suporte::AssinaturaValida(pacote, sig, chave));
    EXPECT_TRUE(suporte::AssinaturaValida(pacote, sig.toBase64() + "\r\n", chave));
    QByteArray outra = sig;
    // Flips one bit in the middle of the signature, away from both ends, so the refusal has
    // nothing to do with the trimming of white space.
    outra[10] = char(outra[10] ^ 1);
    EXPECT_FALSE(suporte::AssinaturaValida(pacote, outra, chave));
}

}
