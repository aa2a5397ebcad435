/*
 * Turns the [EMail] texts plus a separately kept password into SMTP settings, and sends messages
 * with them through libcurl. ConfiguracaoSmtpDe builds the settings or returns nothing when a
 * required one is absent; SessaoSmtp::Enviar checks the message, sets up the handle, transfers and
 * then detaches the message's data. The password's reader and writer find its file through the
 * same path function, so a path override must be set before either runs.
 */
#include "platform/net/EmailSmtp.h"
#include "platform/ini/Segredos.h"

#include "platform/ini/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>
#include <curl/curl.h>
#include <memory>

namespace net {

namespace {

QString& arquivoSegredos()
{
    static QString a;
    return a;
}

bool valorConfigurado(const QString& v) { return !v.trimmed().isEmpty() && !IniFile::NaoConfigurado(v); }

bool temQuebraDeLinha(const QString& v) { return v.contains(u'\r') || v.contains(u'\n'); }

// A header value: ASCII as it stands, anything else as an RFC 2047 word.
QByteArray cabecalhoCodificado(const QString& v)
{
    // One character outside 32 to 126 encodes the whole value, not just that character: "José"
    // goes out as =?UTF-8?B?Sm9zw6k=?=.
    bool ascii = true;
    for (QChar c : v)
        if (c.unicode() > 126 || c.unicode() < 32) ascii = false;
    if (ascii) return v.toLatin1();
    return "=?UTF-8?B?" + v.toUtf8().toBase64() + "?=";
}

struct CurlGlobalSmtp {
    CurlGlobalSmtp() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};


}

QString ArquivoSegredosUsuario()
{
    if (!arquivoSegredos().isEmpty()) return arquivoSegredos();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("segredos.ini"));
}

void DefinirArquivoSegredosUsuario(const QString& caminho) { arquivoSegredos() = caminho; }

bool GravarSenhaEmailUsuario(const QString& senha)
{
    const QString caminho = ArquivoSegredosUsuario();
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath())) return false;
    // The file must exist before WriteString runs: one that WriteString creates itself is given
    // read permission for group and others, and segredos::Ler would then refuse the password.
    if (!QFile::exists(caminho)) {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.close();
    }
    // Narrowed before the password is written; WriteString carries these permissions over to the
    // file that replaces this one.
    QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner);
    IniFile ini(caminho);
    return ini.WriteString(QStringLiteral("EMail"), QStringLiteral("Senha"), senha);
}

std::optional<ConfiguracaoSmtp> ConfiguracaoSmtpDe(const AjustesSmtp& a, QString* problema)
{
    if (problema) problema->clear();
    const QString sec = QStringLiteral("EMail");
    ConfiguracaoSmtp c;
    c.servidor = a.smtp.trimmed();
    c.usuario = a.usuario.trimmed();
    // The password: the user's own settings file first; an older
    // installation still keeps it in the shared file.
    QString recusa;
    QString senha = segredos::Ler(ArquivoSegredosUsuario(), sec, QStringLiteral("Senha"), &recusa);
    // A refusal ends here instead of falling back to senhaAntiga, so the caller learns that the
    // file's permissions or content need attention.
    if (!recusa.isEmpty()) {
        if (problema) *problema = recusa;
        return std::nullopt;
    }
    if (!valorConfigurado(senha) && a.senhaAntiga) senha = a.senhaAntiga();
    c.senha = senha;
    // All three are required, the password even when autenticar is off. *problema stays empty
    // here, which tells missing settings from a refused file.
    if (!valorConfigurado(c.servidor) || !valorConfigurado(c.usuario) || !valorConfigurado(c.senha)) return std::nullopt;
    c.autenticar = a.autenticar == u"Sim";
    c.ssl = a.ssl == u"Sim";
    bool ok = false;
    const int porta = a.porta.trimmed().toInt(&ok);
    // "587" gives 587; an empty text, "abc", "0" and "70000" all give 25.
    c.porta = ok && porta > 0 && porta < 65536 ? porta : 25;
    const QString ca = a.arquivoCA.trimmed();
    if (valorConfigurado(ca)) c.arquivoCA = ca;
    return c;
}

bool EnderecoValido(const QString& e)
{
    // Blanks, commas and angle brackets are excluded because they would break the "<address>" form
    // of the envelope or the comma-separated To header. The domain must start and end with a
    // letter or digit but needs no dot: "ana@servidor" passes, "ana@-x.com" does not.
    static const QRegularExpression r(QStringLiteral("^[^\\s<>()\\[\\],;:\"@\\\\]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return e.size() <= 254 && r.match(e).hasMatch();
}

QString EnviarEmail(const ConfiguracaoSmtp& cfg, const MensagemEmail& m) { return SessaoSmtp(cfg).Enviar(m); }

SessaoSmtp::SessaoSmtp(ConfiguracaoSmtp cfg) : m_cfg(std::move(cfg)) {}

SessaoSmtp::~SessaoSmtp()
{
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

QString SessaoSmtp::Enviar(const MensagemEmail& m)
{
    const ConfiguracaoSmtp& cfg = m_cfg;
    // What reaches a header or the envelope is checked before anything is sent.
    for (const QString& v : {m.remetente, m.nomeRemetente, m.assunto, cfg.servidor, cfg.usuario})
        if (temQuebraDeLinha(v)) return QStringLiteral("Um campo do e-mail contém uma quebra de linha e foi recusado.");
    if (!EnderecoValido(m.remetente)) return QStringLiteral("Endereço do remetente inválido: %1").arg(m.remetente);
    QStringList destinos;
    for (const QString& d : m.para + m.copiaOculta) {
        if (!EnderecoValido(d)) return QStringLiteral("Endereço de destino inválido: %1").arg(d);
        destinos << d;
    }
    if (m.para.isEmpty()) return QStringLiteral("O e-mail não tem destinatário.");
    // The name goes into the URL, where a character such as "/", ":" or "@" would change which
    // host or port is meant.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.-]+$"));
    if (!host.match(cfg.servidor).hasMatch()) return QStringLiteral("Servidor de e-mail inválido: %1").arg(cfg.servidor);
    if (cfg.autenticar && !cfg.ssl)
        return QStringLiteral("A senha do e-mail só é enviada por conexão segura: marque SSL = Sim na seção [EMail].");
    for (const QString& a : m.anexos)
        if (!QFileInfo(a).isFile()) return QStringLiteral("Anexo não encontrado: %1").arg(QDir::toNativeSeparators(a));

    // Constructed once, on the first message to pass the checks, even when sessions run in several
    // threads: C++ guards the initialisation of a local static.
    static CurlGlobalSmtp global;
    // One handle for the session: libcurl keeps its connection for the next
    // message; the options are set afresh for each.
    if (!m_curl) m_curl = curl_easy_init();
    if (!m_curl) return QStringLiteral("Não foi possível iniciar o envio de e-mail.");
    CURL* c = static_cast<CURL*>(m_curl);
    // Clears the options of the previous message but keeps the live connection, so whatever a
    // message needs must be set below this line.
    curl_easy_reset(c);
    const bool implicito = cfg.ssl && cfg.porta == 465;
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(implicito ? u"smtps" : u"smtp", cfg.servidor).arg(cfg.porta).toLatin1();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(cfg.tempoLimiteSegundos));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    const QByteArray ca = cfg.arquivoCA.toLocal8Bit();
    if (cfg.ssl) {
        // Makes the transfer fail when the server offers no STARTTLS, before the login is sent.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    }
    const QByteArray usuario = cfg.usuario.toUtf8(), senha = cfg.senha.toUtf8();
    if (cfg.autenticar) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    const QByteArray de = ("<" + m.remetente + ">").toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl_slist_free_all);
    QList<QByteArray> guardados;
    for (const QString& d : destinos) {
        guardados << ("<" + d + ">").toUtf8();
        // Appending to a non-empty list returns the same head, so without release() the reset
        // would free the list it is about to hold.
        rcpt.reset(curl_slist_append(rcpt.release(), guardados.last().constData()));
    }
    // libcurl keeps only the pointer to this list, unlike string options, which it copies; the
    // list must live until the transfer ends.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    // Headers (the blind copy travels only in the envelope) and the MIME body.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> cabecalhos(nullptr, curl_slist_free_all);
    const QByteArray remetenteCab = m.nomeRemetente.isEmpty()
                                        ? m.remetente.toUtf8()
                                        : cabecalhoCodificado(m.nomeRemetente) + " <" + m.remetente.toUtf8() + ">";
    // The C locale gives the English day and month names that mail dates require, whatever the
    // user's language.
    const QList<QByteArray> linhas = {
        "From: " + remetenteCab,
        "To: " + m.para.join(QStringLiteral(", ")).toUtf8(),
        "Subject: " + cabecalhoCodificado(m.assunto),
        "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t")).toLatin1(),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
            m.remetente.section(u'@', 1).toLatin1() + ">",
        "MIME-Version: 1.0"};
    for (const QByteArray& l : linhas) cabecalhos.reset(curl_slist_append(cabecalhos.release(), l.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

    std::unique_ptr<curl_mime, void (*)(curl_mime*)> mime(curl_mime_init(c), curl_mime_free);
    curl_mimepart* texto = curl_mime_addpart(mime.get());
    const QByteArray corpo = m.corpo.toUtf8();
    curl_mime_data(texto, corpo.constData(), size_t(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    for (const QString& a : m.anexos) {
        curl_mimepart* p = curl_mime_addpart(mime.get());
        const QByteArray caminho = QFile::encodeName(a);
        curl_mime_filedata(p, caminho.constData());
        curl_mime_encoder(p, "base64");
        const QString nome = QFileInfo(a).fileName();
        curl_mime_filename(p, nome.toUtf8().constData());
        curl_mime_type(p, nome.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? "application/pdf"
                          : nome.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? "application/xml"
                                                                                       : "application/octet-stream");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);

    // Starts empty, so a first byte of zero after the transfer means libcurl wrote no detail and
    // the general text for the code is used.
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    const CURLcode r = curl_easy_perform(c);
    // Nothing of this message may outlive it in the handle.
    curl_easy_setopt(c, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    // erro lives on this call's stack while the handle lives on: a later use or the cleanup could
    // otherwise write to a dead buffer.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (r == CURLE_OK) return {};
    // libcurl's text names the step, never the password.
    return QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(r));
}

}
