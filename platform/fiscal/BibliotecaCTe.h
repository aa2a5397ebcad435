#pragma once
// The CT-e library: signs, sends and queries electronic freight documents
// and their events. Each call takes the arguments its callers pass and
// answers with a result struct holding the outputs they read (the library's
// by-reference arguments) and its numeric status code.
//
// Which implementation answers is a setting ([BDados] BibliotecaCTe; the
// local stand-in "Local" when empty). Nothing outside the program is
// loaded: another implementation is registered by name at start-up
// (RegistrarBibliotecaCTe), as the tests do with their scripted one.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace bibliotecacte {

// Status codes the callers act on.
inline constexpr int SuplementoGerado = 6200;            // infCTeSupl
inline constexpr int LoteRecebido = 103;                 // EnviaCTe
inline constexpr int Autorizado = 100;                   // BuscaCTe
inline constexpr int LimiteCertificadoEscolhido = 5402;  // PegaNomeCertificado, on issue
inline constexpr int LimiteCertificadoEvento = 1;        // PegaNomeCertificado, on events
inline constexpr int EventoRegistrado = 135;             // EnviaCCe (and a cancellation)
inline constexpr int LimiteRespostaWS = 999;             // above: the web service gave no answer
inline const QList<int> CodigosPendentes = {105, 301, 302};          // BuscaCTe
inline const QList<int> CodigosCancelamentoAceito = {101, 135, 151, 155};

bool SemRespostaWS(int codigo);
bool Pendente(int codigo);
bool CancelamentoAceito(int codigo);

// Every call may hand back another certificate name (the library's var argument).
struct Certificado {
    int resultado = 0;
    QString nome;
    QString mensagem;
};

struct Suplemento {
    int status = 0;
    QString bloco{};      // the text of the <infCTeSupl> block, one line
    QString qrCode{};     // the QR-code text (the query address with key and environment)
    QString mensagem{};
    QString certificado{};
};

struct Envio {
    int resultado = 0;
    QString recibo{};     // receipt number of the batch
    QString retornoWS{};
    QString mensagem{};
    QString lote{};       // the batch text the query needs
    QString certificado{};
};

struct Consulta {
    int resultado = 0;
    QString documentoProcessado{}; // the document with its protocol
    QString protocolo{};           // authorisation protocol number
    QString retornoWS{};
    QString mensagem{};
    QString lote{};
    QString certificado{};
};

struct Evento {
    int status = 0;
    QString retornoWS{};
    QString mensagem{};
    QString eventoProcessado{};    // the event with its registration
    QString certificado{};
};

struct EventoCorrecao : Evento {
    QString blocoCorrecao;
    int sequencia = 0;
    QString dataHoraEvento;
};

class ICteLibrary {
public:
    virtual ~ICteLibrary() = default;

    // The certificate chosen from the store (`nome`: the name known so far).
    virtual Certificado PegaNomeCertificado(const QString& nome) = 0;
    // The QR-code supplement of the document `chave` (44 digits) in the
    // environment its tpAmb names (1 production, 2 homologation).
    virtual Suplemento infCTeSupl(const QString& enderecoQRCode, const QString& chave, int ambiente,
                                  const QString& certificado) = 0;
    // Sends the document text to the authorizer ("SP"), layout `versao` ("3.00").
    virtual Envio EnviaCTe(const QString& autorizador, const QString& documento, const QString& certificado,
                           const QString& versao) = 0;
    // Queries the batch sent under `recibo`; `ambiente` 1 production, 2 homologation.
    virtual Consulta BuscaCTe(const QString& autorizador, int ambiente, const QString& uf, const QString& lote,
                              const QString& recibo, const QString& certificado, const QString& versao) = 0;
    virtual Evento CancelaCTEvento(const QString& autorizador, int ambiente, const QString& certificado,
                                   const QString& versao, const QString& chave, const QString& protocolo,
                                   const QString& motivo) = 0;
    // The correction block of one changed field; `item` is passed empty.
    virtual QString geraInfCorrecao(const QString& grupo, const QString& campo, const QString& valor,
                                    const QString& item) = 0;
    virtual EventoCorrecao EnviaCCe(const QString& autorizador, int ambiente, const QString& certificado,
                                    const QString& versao, const QString& chave, const QString& blocoCorrecao,
                                    int um, int sequencia, const QString& dataHoraEvento) = 0;
};

using FabricaBibliotecaCTe = std::function<std::unique_ptr<ICteLibrary>()>;

inline const QString NomeLocal = QStringLiteral("Local");

// Registers (or with an empty factory removes) an implementation by name.
void RegistrarBibliotecaCTe(const QString& nome, FabricaBibliotecaCTe fabrica);
// A new instance of the implementation the setting names (empty: "Local");
// null when no implementation has that name (MensagemIndisponivel says so).
std::unique_ptr<ICteLibrary> CriarBibliotecaCTe(const QString& nome);
QString MensagemIndisponivel(const QString& nome);

}
