#pragma once
// File transfers with a remote server (support uploads, update packages):
// one interface, a libcurl implementation that speaks only over TLS with the
// server's certificate checked, and a stand-in that plays the server with a
// local folder (tests, demonstrations).
//
// The password travels only inside TLS and never appears in a message a
// caller gets back.
#include <QString>
#include <functional>
#include <memory>

namespace net {

// Bytes done of the total (0 while unknown); false cancels the transfer.
using ProgressoTransferencia = std::function<bool(qint64 feito, qint64 total)>;

struct ResultadoTransferencia {
    bool ok = false;
    bool cancelada = false;
    QString detalhe;          // what went wrong, for the user or a log; never a secret
    explicit operator bool() const { return ok; }
};

class Transferencia {
public:
    virtual ~Transferencia() = default;
    // Reaches the server and logs in.
    virtual ResultadoTransferencia Conectar() = 0;
    // Sends a local file to `remoto` ("/Web/Upload/x.zip": a path under the server's base).
    virtual ResultadoTransferencia Enviar(const QString& local, const QString& remoto, const ProgressoTransferencia& p) = 0;
    // Fetches `remoto` into `local`; written under a temporary name and
    // renamed when complete, so a failed or cancelled download leaves nothing.
    virtual ResultadoTransferencia Baixar(const QString& remoto, const QString& local, const ProgressoTransferencia& p) = 0;
};

struct ServidorTransferencia {
    QString url;              // base: "ftps://host[:port]", "ftp://host" (explicit TLS required) or "https://host[/path]"
    QString usuario;
    QString senha;
    QString arquivoCA;        // empty: the system's certificate authorities
    int tempoLimiteSegundos = 600;
};

// The libcurl client. A base URL of any other scheme is refused by every call.
std::unique_ptr<Transferencia> CriarTransferenciaCurl(const ServidorTransferencia& servidor);
// True for the schemes the client accepts.
bool UrlSegura(const QString& url);

// The stand-in: `raiz` plays the server's root; remote paths stay inside it.
// With `recusarConexao` every call fails as an unreachable server does.
class TransferenciaPasta : public Transferencia {
public:
    explicit TransferenciaPasta(QString raiz, bool recusarConexao = false);
    ResultadoTransferencia Conectar() override;
    ResultadoTransferencia Enviar(const QString& local, const QString& remoto, const ProgressoTransferencia& p) override;
    ResultadoTransferencia Baixar(const QString& remoto, const QString& local, const ProgressoTransferencia& p) override;

private:
    QString caminho(const QString& remoto) const;
    ResultadoTransferencia copiar(const QString& de, const QString& para, const ProgressoTransferencia& p);
    QString m_raiz;
    bool m_recusar;
};

}
