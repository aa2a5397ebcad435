#pragma once
// What the local stand-ins of the fiscal document services (CT-e, MDF-e)
// share: the registry of implementations by name, the checks of keys,
// receipts and certificates, and the authority's answers, which differ
// only in the names of their elements.
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace servicofiscal {

// The implementations of a library registered by name (any case), safe
// to use from several threads.
template <class Biblioteca>
class RegistroBibliotecas {
public:
    using Fabrica = std::function<std::unique_ptr<Biblioteca>()>;

    // An empty factory takes the name out.
    void Registrar(const QString& nome, Fabrica fabrica)
    {
        QMutexLocker l(&m_trava);
        if (fabrica) m_fabricas.insert(nome.toUpper(), std::move(fabrica));
        else m_fabricas.remove(nome.toUpper());
    }

    // The implementation registered as `nome` (empty: `nomeLocal`); else
    // what `local` makes when that name is `nomeLocal`; else null.
    std::unique_ptr<Biblioteca> Criar(const QString& nome, const QString& nomeLocal,
                                      const std::function<std::unique_ptr<Biblioteca>()>& local)
    {
        const QString n = nome.trimmed().isEmpty() ? nomeLocal : nome.trimmed();
        {
            QMutexLocker l(&m_trava);
            const auto it = m_fabricas.constFind(n.toUpper());
            if (it != m_fabricas.constEnd()) return (*it)();
        }
        if (n.compare(nomeLocal, Qt::CaseInsensitive) == 0) return local();
        return nullptr;
    }

private:
    QMutex m_trava;
    QHash<QString, Fabrica> m_fabricas;
};

// The names a document model gives its elements.
struct ModeloDocumento {
    QString raiz;           // the document element and the prefix of its Id: "CTe"
    QString grupo;          // the element carrying the Id: "infCte"
    QString retornoEnvio;   // the answer to a batch: "retEnviCte"
    QString processado;     // the document with its protocol: "cteProc"
    QString espaco;         // the namespace
};

// Exactly `tamanho` characters, all of them digits 0-9.
bool SoDigitos(const QString& t, int tamanho);
// A certificate name the stand-in accepts.
bool CertificadoValido(const QString& c);
// The text inside the first <elemento>...</elemento> of `texto`.
QString Conteudo(const QString& texto, const QString& elemento);
// The authority's text of a rejection code.
QString MotivoRejeicao(int codigo);
// The receipt number the stand-ins give a key (15 digits).
QString ReciboLocal(const QString& chave);

// The certificate the stand-in is configured with: found, or the message
// of an empty store.
struct CertificadoLocal {
    bool encontrado = false;
    QString nome;
    QString mensagem;
};
CertificadoLocal EscolherCertificado(const QString& configurado, const QString& pedido);

// The answers of a stand-in, in the element names of its model.
class ServicoFiscalLocal {
protected:
    ServicoFiscalLocal(ModeloDocumento modelo, std::function<QDateTime()> relogio);

    // The configured clock, else the machine's.
    QDateTime agora() const;
    // The document element (<CTe ...>...</CTe>) of a text, without what
    // stands around it.
    QString elemento(const QString& texto) const;
    // The 44 digits after the prefix in the Id of the document's group.
    QString chaveDoDocumento(const QString& documento) const;
    // The QR-code check: 0, or 6201 (key) / 6202 (no query address) with its message.
    static int VerificarSuplemento(const QString& endereco, const QString& chave, QString& mensagem);
    QString qrCode(const QString& endereco, const QString& chave, int ambiente) const;
    // The short answer of a refused batch or query.
    static QString RetornoRejeitado(const QString& elemento, int codigo, const QString& mensagem);
    // The answer of a received batch.
    QString retornoRecebido(const QString& versao, const QString& ambiente, const QString& chave,
                            const QString& mensagem, const QString& recibo, const QString& quando) const;
    // The authorisation protocol of a document.
    QString protocoloAutorizacao(const QString& versao, int ambiente, const QString& chave, const QString& quando,
                                 const QString& protocolo, const QString& mensagem) const;
    // The document with its protocol, as the issuer keeps it.
    QString documentoProcessado(const QString& versao, const QString& documento, const QString& protocolo) const;
    // The answer of a processed batch carrying its protocol.
    QString retornoConsulta(const QString& versao, int ambiente, const QString& recibo, const QString& chave,
                            const QString& protocolo) const;

    const ModeloDocumento& modelo() const { return m_modelo; }

private:
    ModeloDocumento m_modelo;
    std::function<QDateTime()> m_relogio;
};

}
