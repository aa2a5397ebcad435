#pragma once
// The system's one e-mail sender: SMTP through libcurl with MIME
// attachments, configured by the [EMail] section of the ini file:
// `Smtp` (server), `Porta` (default 25), `UserID`, `Senha`, `Autenticar`
// ("Sim": log in) and `SSL` ("Sim": encrypted). `ArquivoCA` names a private
// certificate authority file that signs the server's certificate.
//
// With SSL "Sim" the connection is encrypted or not made: implicit TLS on
// port 465, STARTTLS on any other port, TLS 1.2 or newer, the server's
// certificate and host name checked; it never falls back to clear text.
// The password travels only over TLS: a login asked for without SSL is
// refused. It is read from the user-only settings file (SenhaEmailUsuario)
// and never logged or shown. Addresses are checked, and a CR or LF inside
// a header value is refused, so no value can add a header or a recipient.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace net {

struct ConfiguracaoSmtp {
    QString servidor;
    int porta = 25;
    QString usuario, senha;
    bool autenticar = false;
    bool ssl = false;
    QString arquivoCA;          // empty: the system's authorities
    int tempoLimiteSegundos = 60;
};

struct MensagemEmail {
    QString remetente, nomeRemetente;
    QStringList para, copiaOculta;
    QString assunto, corpo;
    QStringList anexos;         // file paths
};

// The [EMail] keys as the ini file holds them (texts).
struct AjustesSmtp {
    QString smtp, usuario, autenticar, ssl, porta, arquivoCA;
    // An older installation's password in the ini file itself, asked for
    // only when the user's own settings file has none.
    std::function<QString()> senhaAntiga;
};
// The settings to send with, the password from the user-only settings file
// (else senhaAntiga); nullopt when `Smtp`, `UserID` or the password is
// missing ("Vazio" or empty): then nothing is to be sent. A password in a
// settings file that others can read or change is not taken: nullopt, and
// *problema says why.
std::optional<ConfiguracaoSmtp> ConfiguracaoSmtpDe(const AjustesSmtp& a, QString* problema = nullptr);

// The user-only settings file that keeps the e-mail password ([EMail]
// `Senha`), in the user's configuration folder, readable by its owner only.
QString ArquivoSegredosUsuario();
void DefinirArquivoSegredosUsuario(const QString& caminho);   // tests
// Writes the password there (the file is created owner-only); false on failure.
bool GravarSenhaEmailUsuario(const QString& senha);

// True for a plain address "nome@dominio" without blanks, controls or brackets.
bool EnderecoValido(const QString& endereco);

// Sends the message; an empty text on success, else what went wrong (in
// Portuguese, never the password).
QString EnviarEmail(const ConfiguracaoSmtp& cfg, const MensagemEmail& m);

// Several messages to one server in a run: the connection made for the
// first one is kept for the next (same checks and rules as EnviarEmail);
// it closes when the session ends.
class SessaoSmtp {
public:
    explicit SessaoSmtp(ConfiguracaoSmtp cfg);
    ~SessaoSmtp();
    SessaoSmtp(const SessaoSmtp&) = delete;
    SessaoSmtp& operator=(const SessaoSmtp&) = delete;
    QString Enviar(const MensagemEmail& m);

private:
    ConfiguracaoSmtp m_cfg;
    void* m_curl = nullptr;
};

}
