// The SMTP sender against a mail server in the test's own process: STARTTLS
// with the server's certificate checked, login only over TLS, attachments,
// the blind copy only in the envelope; and what is refused before connecting.
#include "ServidorSmtpTeste.h"
#include "platform/net/EmailSmtp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns only the path; the file lives as long as the QTemporaryDir, so that object has to
// outlast the sending.
QString anexoSmtp(const QTemporaryDir& d, const QString& nome, const QByteArray& conteudo)
{
    const QString c = d.filePath(nome);
    QFile f(c);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return c;
}

// The accented subject and name need encoded headers, and the blind copy goes to the sender's own
// address, so it must turn up as a second recipient. Each call rewrites the attachments in d.
net::MensagemEmail mensagemSmtp(const QTemporaryDir& d)
{
    net::MensagemEmail m;
    m.remetente = QStringLiteral("fiscal@aguia.com.br");
    m.nomeRemetente = QStringLiteral("ÁGUIA");
    m.para = {QStringLiteral("financeiro@acao.com.br")};
    m.copiaOculta = {QStringLiteral("fiscal@aguia.com.br")};
    m.assunto = QStringLiteral("NF eletrônica");
    m.anexos = {anexoSmtp(d, QStringLiteral("000124-nfse.xml"), "<EnviarLoteRpsEnvio/>"),
                anexoSmtp(d, QStringLiteral("2026.pdf"), "%PDF-1.4 teste")};
    return m;
}

}

// The server records what arrived and the test compares it with what was put in; an empty string
// from EnviarEmail means success, any other text is the error.
TEST(EmailSmtp, StartTlsComCertificadoVerificadoEAnexos)
{
    QTemporaryDir pasta;
    smtpteste::ServidorSmtp servidor;
    // Without its certificate the server does not accept STARTTLS, and the checks below would fail
    // for a reason unrelated to the sender.
    ASSERT_FALSE(servidor.arquivoCA().isEmpty()) << "openssl não gerou o certificado";
    net::ConfiguracaoSmtp cfg{QStringLiteral("127.0.0.1"), servidor.porta(), QStringLiteral("usuario"),
                              QStringLiteral("s3nh@"), true, true, servidor.arquivoCA(), 30};
    EXPECT_EQ(net::EnviarEmail(cfg, mensagemSmtp(pasta)), QString());
    // Esperar joins the server's thread, so the record is final before any field is read.
    const smtpteste::Recebido r = servidor.Esperar();
    EXPECT_TRUE(r.tls);
    EXPECT_FALSE(r.autenticouSemTls);
    EXPECT_EQ(r.usuario, QStringLiteral("usuario"));
    EXPECT_EQ(r.senha, QStringLiteral("s3nh@"));
    EXPECT_EQ(r.de, QStringLiteral("<fiscal@aguia.com.br>"));
    // Order counts here: the visible recipient first, then the blind copy, which must leave no
    // trace in the headers checked below.
    EXPECT_EQ(r.para, (QStringList{"<financeiro@acao.com.br>", "<fiscal@aguia.com.br>"}));
    const QByteArray& d = r.dados;
    EXPECT_TRUE(d.contains("Subject: =?UTF-8?B?" + QStringLiteral("NF eletrônica").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(d.contains("From: =?UTF-8?B?" + QStringLiteral("ÁGUIA").toUtf8().toBase64() + "?= <fiscal@aguia.com.br>"));
    EXPECT_TRUE(d.contains("To: financeiro@acao.com.br"));
    EXPECT_FALSE(d.contains("Bcc"));
    EXPECT_TRUE(d.contains("filename=\"000124-nfse.xml\""));
    EXPECT_TRUE(d.contains("filename=\"2026.pdf\""));
    // The 14 bytes encode to 20 characters, and a MIME body line holds up to 76, so no line break
    // has to split the text searched for.
    EXPECT_TRUE(d.contains(QByteArray("%PDF-1.4 teste").toBase64()));
}

// Encryption asked for and not offered, or a certificate not trusted: nothing is sent.
TEST(EmailSmtp, SemTlsOuCertificadoDesconhecidoNaoEnvia)
{
    QTemporaryDir pasta;
    {
        // This server lists AUTH at once without STARTTLS, so a client that carried on in the
        // clear would leave its password in r.senha.
        smtpteste::ServidorSmtp servidor(false);
        net::ConfiguracaoSmtp cfg{QStringLiteral("127.0.0.1"), servidor.porta(), QStringLiteral("u"),
                                  QStringLiteral("segredo"), true, true, servidor.arquivoCA(), 30};
        const QString erro = net::EnviarEmail(cfg, mensagemSmtp(pasta));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_FALSE(erro.contains(QStringLiteral("segredo")));
        const smtpteste::Recebido r = servidor.Esperar();
        EXPECT_TRUE(r.senha.isEmpty());
        EXPECT_TRUE(r.dados.isEmpty());
    }
    {
        smtpteste::ServidorSmtp servidor;
        QTemporaryDir outra;
        // The client gets a CA file that is not the server's, so the handshake has to fail on its
        // side before the login.
        const QString caVazio = anexoSmtp(outra, QStringLiteral("ca.pem"), "");
        net::ConfiguracaoSmtp cfg{QStringLiteral("127.0.0.1"), servidor.porta(), QStringLiteral("u"),
                                  QStringLiteral("segredo"), true, true, caVazio, 30};
        EXPECT_FALSE(net::EnviarEmail(cfg, mensagemSmtp(pasta)).isEmpty());
        const smtpteste::Recebido r = servidor.Esperar();
        EXPECT_TRUE(r.senha.isEmpty());
        EXPECT_TRUE(r.dados.isEmpty());
    }
}

// What is refused before any connection: a line break in a header value,
// a bad address, a login without encryption.
TEST(EmailSmtp, RecusasAntesDeConectar)
{
    QTemporaryDir pasta;
    smtpteste::ServidorSmtp servidor;
    const net::ConfiguracaoSmtp ok{QStringLiteral("127.0.0.1"), servidor.porta(), QStringLiteral("u"),
                                   QStringLiteral("segredo"), true, true, servidor.arquivoCA(), 30};
    // Each case spoils a single thing in a good configuration and message, so a refusal points to
    // that thing.
    struct Caso {
        const char* nome;
        std::function<void(net::ConfiguracaoSmtp&, net::MensagemEmail&)> mudar;
    };
    const Caso casos[] = {
        {"assunto com CR LF", [](auto&, auto& m) { m.assunto = QStringLiteral("NF\r\nBcc: outro@x.com"); }},
        {"nome com LF", [](auto&, auto& m) { m.nomeRemetente = QStringLiteral("A\nB"); }},
        {"destino inválido", [](auto&, auto& m) { m.para = {QStringLiteral("a@b.com>\r\nRCPT TO:<c@d.com")}; }},
        {"cópia inválida", [](auto&, auto& m) { m.copiaOculta = {QStringLiteral("sem arroba")}; }},
        {"login sem SSL", [](auto& c, auto&) { c.ssl = false; }},
        {"anexo ausente", [](auto&, auto& m) { m.anexos << QStringLiteral("/nao/existe.pdf"); }},
    };
    for (const Caso& c : casos) {
        net::ConfiguracaoSmtp cfg = ok;
        net::MensagemEmail m = mensagemSmtp(pasta);
        c.mudar(cfg, m);
        EXPECT_FALSE(net::EnviarEmail(cfg, m).isEmpty()) << c.nome;
    }
    // Checked once after the loop: a connection by any case would have been accepted by the
    // waiting server and set conectou. With no client, Esperar gives up after 300 ms.
    EXPECT_FALSE(servidor.Esperar(300).conectou);
}

// The steps build on one another: the same settings object gains a host and user, then an older
// password, then one in the user's own file, so their order matters.
TEST(EmailSmtp, ConfiguracaoDosAjustes)
{
    QTemporaryDir pasta;
    // The folder usuario does not exist yet, so saving the password has to create it. The path is
    // shared state, put back at the end for later tests.
    net::DefinirArquivoSegredosUsuario(pasta.filePath(QStringLiteral("usuario/segredos.ini")));
    net::AjustesSmtp a{QStringLiteral("Vazio"), QStringLiteral("Vazio"), QStringLiteral("Não"), QStringLiteral("Não"),
                       QStringLiteral("25"), QString(), {}};
    EXPECT_FALSE(net::ConfiguracaoSmtpDe(a).has_value());
    a.smtp = QStringLiteral("smtp.aguia.com.br");
    a.usuario = QStringLiteral("fiscal");
    EXPECT_FALSE(net::ConfiguracaoSmtpDe(a).has_value());   // no password yet
    // An older installation's password in the shared file still serves.
    a.senhaAntiga = [] { return QStringLiteral("antiga"); };
    EXPECT_EQ(net::ConfiguracaoSmtpDe(a)->senha, QStringLiteral("antiga"));
    ASSERT_TRUE(net::GravarSenhaEmailUsuario(QStringLiteral("segredo")));
    EXPECT_EQ(QFile::permissions(net::ArquivoSegredosUsuario()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    a.porta = QStringLiteral("587");
    a.autenticar = QStringLiteral("Sim");
    a.ssl = QStringLiteral("Sim");
    const std::optional<net::ConfiguracaoSmtp> c = net::ConfiguracaoSmtpDe(a);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->senha, QStringLiteral("segredo"));   // the user's own file first
    EXPECT_EQ(c->porta, 587);
    EXPECT_TRUE(c->autenticar);
    EXPECT_TRUE(c->ssl);
    // A port that is not a number falls back to 25.
    a.porta = QStringLiteral("vinte");
    EXPECT_EQ(net::ConfiguracaoSmtpDe(a)->porta, 25);
    // A secrets file others can read or change gives no password at all, not
    // even the older one: the user is told which file to close, never the value.
    for (QFile::Permissions aberto : {QFile::ReadGroup, QFile::WriteOther}) {
        QFile::setPermissions(net::ArquivoSegredosUsuario(), QFile::ReadOwner | QFile::WriteOwner | aberto);
        QString problema;
        EXPECT_FALSE(net::ConfiguracaoSmtpDe(a, &problema).has_value());
        EXPECT_TRUE(problema.contains(u"chmod 600") && problema.contains(u"segredos.ini")) << problema.toStdString();
        // A plain search for the password would hit the file name segredos.ini, which the message
        // must contain, so only its quoted or assigned forms are looked for.
        EXPECT_FALSE(problema.contains(u"segredo\"") || problema.contains(u"=segredo")) << problema.toStdString();
    }
    QFile::setPermissions(net::ArquivoSegredosUsuario(), QFile::ReadOwner | QFile::WriteOwner);
    // Starts non-empty to show that success clears it.
    QString problema = QStringLiteral("x");
    EXPECT_TRUE(net::ConfiguracaoSmtpDe(a, &problema).has_value());
    EXPECT_TRUE(problema.isEmpty());
    net::DefinirArquivoSegredosUsuario({});
}
