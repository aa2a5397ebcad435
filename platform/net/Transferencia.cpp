/*
 * Moves single files to and from a server behind one interface, through libcurl or by copying
 * within a local folder. On the libcurl side connecting, sending and fetching all go through one
 * routine, which checks the URL, sets up a fresh handle and blocks until the transfer ends;
 * meanwhile libcurl calls back to read or write the open file and report progress. Only the server
 * settings outlive a call, so a transfer needs no earlier connect. The folder side maps the remote
 * path under its root and copies in blocks.
 */
#include "platform/net/Transferencia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <curl/curl.h>

namespace net {

namespace {

// A function-local static in executar builds this, so libcurl's global setup runs once, before the
// first handle, even with several threads.
struct CurlGlobalTransferencia {
    CurlGlobalTransferencia() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct EstadoCurl {
    const ProgressoTransferencia* progresso = nullptr;
    bool envio = false;
    bool cancelada = false;
};

int progressoCurl(void* dados, curl_off_t totalBaixar, curl_off_t baixados, curl_off_t totalEnviar, curl_off_t enviados)
{
    auto* e = static_cast<EstadoCurl*>(dados);
    // Conectar passes no callback and a caller may pass an empty one; calling an empty
    // std::function would throw through libcurl's C code.
    if (!e->progresso || !*e->progresso) return 0;
    const bool seguir = e->envio ? (*e->progresso)(enviados, totalEnviar) : (*e->progresso)(baixados, totalBaixar);
    // A cancel reaches executar as an ordinary error code; this flag is how it tells the two
    // apart.
    if (!seguir) e->cancelada = true;
    return seguir ? 0 : 1;
}

// libcurl aborts when the returned count differs from tamanho * n; a failed write gives -1, which
// as size_t cannot match.
size_t gravarCurl(char* dados, size_t tamanho, size_t n, void* arquivo)
{
    auto* f = static_cast<QFile*>(arquivo);
    return size_t(f->write(dados, qint64(tamanho * n)));
}

// Zero means end of file to libcurl, and -1 cast to size_t would be a huge count, so a read error
// becomes the abort code.
size_t lerCurl(char* destino, size_t tamanho, size_t n, void* arquivo)
{
    auto* f = static_cast<QFile*>(arquivo);
    const qint64 lidos = f->read(destino, qint64(tamanho * n));
    return lidos < 0 ? CURL_READFUNC_ABORT : size_t(lidos);
}

class TransferenciaCurl : public Transferencia {
public:
    explicit TransferenciaCurl(ServidorTransferencia s) : m_s(std::move(s)) {}

    ResultadoTransferencia Conectar() override
    {
        // A listing of the base (FTP) or a HEAD (HTTPS): the login and the
        // certificate are checked, nothing is transferred.
        return executar(QStringLiteral("/"), nullptr, nullptr, false, true, nullptr);
    }
    ResultadoTransferencia Enviar(const QString& local, const QString& remoto, const ProgressoTransferencia& p) override
    {
        QFile f(local);
        if (!f.open(QIODevice::ReadOnly)) return {false, false, QStringLiteral("Arquivo não encontrado: %1").arg(local)};
        return executar(remoto, &f, nullptr, true, false, &p);
    }
    ResultadoTransferencia Baixar(const QString& remoto, const QString& local, const ProgressoTransferencia& p) override
    {
        const QString temporario = local + QStringLiteral(".parcial");
        QFile f(temporario);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {false, false, QStringLiteral("Não foi possível gravar %1.").arg(local)};
        ResultadoTransferencia r = executar(remoto, nullptr, &f, false, false, &p);
        f.close();
        if (r.ok) {
            // QFile::rename does not overwrite, so the old copy goes first, and only once the new
            // one is complete.
            QFile::remove(local);
            if (!QFile::rename(temporario, local)) r = {false, false, QStringLiteral("Não foi possível gravar %1.").arg(local)};
        }
        if (!r.ok) QFile::remove(temporario);
        return r;
    }

private:
    // Conectar passes neither file, and somenteConectar keeps those null pointers from reaching
    // the read and write callbacks.
    ResultadoTransferencia executar(const QString& remoto, QFile* enviar, QFile* receber, bool envio, bool somenteConectar,
                                    const ProgressoTransferencia* p)
    {
        if (!UrlSegura(m_s.url))
            return {false, false, QStringLiteral("O endereço do servidor deve usar conexão segura (ftps:// ou https://).")};
        static CurlGlobalTransferencia global;
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) return {false, false, QStringLiteral("Não foi possível iniciar a transferência.")};
        CURL* c = curl.get();
        QString base = m_s.url;
        while (base.endsWith(u'/')) base.chop(1);
        // Exactly one slash joins the parts: a base ending in "/a//" with "x.zip" or "/x.zip" ends
        // in "/a/x.zip".
        const QByteArray url = (base + (remoto.startsWith(u'/') ? remoto : u'/' + remoto)).toUtf8();
        const QByteArray usuario = m_s.usuario.toUtf8(), senha = m_s.senha.toUtf8(), ca = m_s.arquivoCA.toLocal8Bit();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
        // Covers the whole operation, connecting included: at the default 600 seconds a 60 MB file
        // needs about 100 kB/s.
        curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_s.tempoLimiteSegundos));
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 requires the certificate to name the URL's host; a valid certificate for
        // another host is refused.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);   // passive mode
        curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        if (!usuario.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        }
        // Without this an HTTP status of 400 or above would still end as CURLE_OK, and Baixar
        // would keep the server's error page as the downloaded file.
        if (base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        if (somenteConectar) {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else if (envio) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, lerCurl);
            curl_easy_setopt(c, CURLOPT_READDATA, enviar);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(enviar->size()));
        } else {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, gravarCurl);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, receber);
        }
        EstadoCurl estado{p, envio, false};
        // Progress reports are off by default in libcurl; without this line progressoCurl is not
        // called and a transfer cannot be cancelled.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressoCurl);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &estado);
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_OK) return {true, false, {}};
        if (estado.cancelada) return {false, true, QStringLiteral("Transferência cancelada.")};
        // The library's text names the failure, never the password.
        return {false, false, QString::fromUtf8(curl_easy_strerror(rc))};
    }

    ServidorTransferencia m_s;
};

}

bool UrlSegura(const QString& url)
{
    for (const char* e : {"ftps://", "ftp://", "https://"})
        if (url.startsWith(QLatin1String(e), Qt::CaseInsensitive) && url.size() > int(qstrlen(e))) return true;
    return false;
}

std::unique_ptr<Transferencia> CriarTransferenciaCurl(const ServidorTransferencia& servidor)
{
    return std::make_unique<TransferenciaCurl>(servidor);
}

TransferenciaPasta::TransferenciaPasta(QString raiz, bool recusarConexao) : m_raiz(std::move(raiz)), m_recusar(recusarConexao) {}

// Cleaning resolves inner steps first, so "Web/../x.zip" becomes "/x.zip" and lands directly under
// m_raiz. A ".." still left would climb above the root, and the empty result tells Enviar and
// Baixar to refuse the path.
QString TransferenciaPasta::caminho(const QString& remoto) const
{
    const QString limpo = QDir::cleanPath(QStringLiteral("/") + remoto);
    if (limpo.contains(QLatin1String("/../")) || limpo.endsWith(QLatin1String("/.."))) return {};
    // The leading slash is dropped because QDir::filePath returns an absolute argument unchanged,
    // which would ignore m_raiz.
    return QDir(m_raiz).filePath(limpo.mid(1));
}

ResultadoTransferencia TransferenciaPasta::Conectar()
{
    if (m_recusar) return {false, false, QStringLiteral("Connection refused")};
    return {true, false, {}};
}

ResultadoTransferencia TransferenciaPasta::copiar(const QString& de, const QString& para, const ProgressoTransferencia& p)
{
    if (m_recusar) return {false, false, QStringLiteral("Connection refused")};
    QFile origem(de);
    if (de.isEmpty() || para.isEmpty() || !origem.open(QIODevice::ReadOnly))
        return {false, false, QStringLiteral("Arquivo não encontrado: %1").arg(de)};
    QDir().mkpath(QFileInfo(para).absolutePath());
    const QString temporario = para + QStringLiteral(".parcial");
    QFile destino(temporario);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {false, false, QStringLiteral("Não foi possível gravar %1.").arg(para)};
    const qint64 total = origem.size();
    qint64 feito = 0;
    const auto falhar = [&](ResultadoTransferencia r) {
        destino.close();
        QFile::remove(temporario);
        return r;
    };
    // Asked once before any byte moves: a 40000-byte file reports 0, 16384, 32768 and 40000, an
    // empty one only 0 of 0.
    if (p && !p(0, total)) return falhar({false, true, QStringLiteral("Transferência cancelada.")});
    while (!origem.atEnd()) {
        const QByteArray bloco = origem.read(16384);
        if (destino.write(bloco) != bloco.size()) return falhar({false, false, QStringLiteral("Falha ao gravar.")});
        feito += bloco.size();
        if (p && !p(feito, total)) return falhar({false, true, QStringLiteral("Transferência cancelada.")});
    }
    destino.close();
    QFile::remove(para);
    if (!QFile::rename(temporario, para)) return falhar({false, false, QStringLiteral("Falha ao gravar.")});
    return {true, false, {}};
}

ResultadoTransferencia TransferenciaPasta::Enviar(const QString& local, const QString& remoto, const ProgressoTransferencia& p)
{
    const QString alvo = caminho(remoto);
    if (alvo.isEmpty()) return {false, false, QStringLiteral("Caminho remoto recusado: %1").arg(remoto)};
    return copiar(local, alvo, p);
}

ResultadoTransferencia TransferenciaPasta::Baixar(const QString& remoto, const QString& local, const ProgressoTransferencia& p)
{
    const QString origem = caminho(remoto);
    if (origem.isEmpty()) return {false, false, QStringLiteral("Caminho remoto recusado: %1").arg(remoto)};
    return copiar(origem, local, p);
}

}
