#pragma once
// The MDF-e library: builds the QR-code supplement of a cargo manifest,
// sends it, queries its receipt, and sends the cancellation and closing
// events. Each call takes the arguments in the library's own order; the
// by-reference outputs come back in a result struct with the status code.
//
// Which implementation answers is a setting ([BDados] BibliotecaMDFe; the
// local stand-in "Local" when empty). Nothing outside the program is
// loaded: another implementation is registered by name at start-up
// (RegistrarBibliotecaMDFe), as the tests do with their scripted one.
//
// The stand-in answers as the authority answers a well-formed request:
// PegaCertificadoMDFe 0 with the configured name (6004 when none);
// infMDFeSupl 6200 (6201 key not 44 digits, 6202 no query address);
// EnviaMDFe 103 (215 no document, 280 no certificate); BuscaMDFe 100
// with a 15-digit protocol and the processed document (215, 248 no
// receipt); both events 135 (236 key, 222 protocol not 15 digits).
// Its "signature" is a placeholder of the right form: the stand-in has no
// certificate store and its documents carry no fiscal value.
#include "platform/fiscal/ServicoFiscalLocal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace bibliotecamdfe {

inline constexpr int SuplementoGerado = 6200;               // infMDFeSupl
inline constexpr int LimiteCertificadoEscolhido = 6003;     // PegaCertificadoMDFe: this or less
inline constexpr int LoteRecebido = 103;                    // EnviaMDFe
inline constexpr int Autorizado = 100;                      // BuscaMDFe
inline constexpr int AutorizadoLote = 104;                  // BuscaMDFe
inline constexpr int EventoRegistrado = 135;                // both events

struct CertificadoMDFe {
    int status = 0;
    QString nome{};      // 1, in-out
    QString mensagem{};  // 2
};

struct SuplementoMDFe {
    int status = 0;      // 6
    QString bloco{};     // result: the <infMDFeSupl> block, one line
    QString qrCode{};    // 5: the QR-code content
    QString mensagem{};  // 7
};

struct EnvioMDFe {
    int status = 0;         // 7
    QString mensagem{};     // 5
    QString retornoWS{};    // 6
    QString resultadoWs{};  // 8
    QString recibo{};       // 9: handed to the query
    QString dataHora{};     // 10: the emission time the header keeps
    QString naoLido{};      // 11
    QString resultado{};    // result: handed to the query
};

struct ConsultaMDFe {
    int status = 0;                 // 9
    QString mensagem{};             // 7
    QString resultadoWs{};          // 8
    QString retornoWS{};            // 10
    QString protocolo{};            // 11
    QString documentoProcessado{};  // result
};

struct EventoMDFe {
    int status = 0;       // 7
    QString retornoWS{};  // 5 and 6, not read by the callers
    QString resultado{};  // result, not read
};

class IMdfeLibrary {
public:
    virtual ~IMdfeLibrary() = default;

    virtual EnvioMDFe EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                                const QString& documento) = 0;
    virtual ConsultaMDFe BuscaMDFe(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                                   const QString& recibo, const QString& resultadoEnvio) = 0;
    virtual EventoMDFe CancelaMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                         const QString& versao, const QString& chave, const QString& protocolo,
                                         const QString& justificativa, const QString& dataHoraEvento) = 0;
    virtual EventoMDFe EncerraMDFeEvento(const QString& uf, int ambiente, const QString& certificado,
                                         const QString& versao, const QString& chave, const QString& protocolo,
                                         const QString& data, const QString& cUF, const QString& cMun,
                                         const QString& dataHoraEvento) = 0;
    // `nome` is passed empty; the chosen name comes back.
    virtual CertificadoMDFe PegaCertificadoMDFe(const QString& nome) = 0;
    virtual SuplementoMDFe infMDFeSupl(const QString& enderecoQRCode, const QString& chave, int ambiente,
                                       const QString& certificado) = 0;
};

using FabricaBibliotecaMDFe = std::function<std::unique_ptr<IMdfeLibrary>()>;

inline const QString NomeLocalMDFe = QStringLiteral("Local");

void RegistrarBibliotecaMDFe(const QString& nome, FabricaBibliotecaMDFe fabrica);
// The implementation the setting names (empty: "Local"); null when none has that name.
std::unique_ptr<IMdfeLibrary> CriarBibliotecaMDFe(const QString& nome);
QString MensagemBibliotecaMDFeIndisponivel(const QString& nome);

struct ConfiguracaoMDFeLocal {
    QString certificado = QStringLiteral("CERTIFICADO LOCAL");
    std::function<QDateTime()> relogio;   // empty: the machine's clock
};
void DefinirConfiguracaoMDFeLocal(const ConfiguracaoMDFeLocal& c);

class BibliotecaMDFeLocal : public IMdfeLibrary, private servicofiscal::ServicoFiscalLocal {
public:
    explicit BibliotecaMDFeLocal(ConfiguracaoMDFeLocal c = {});

    EnvioMDFe EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                        const QString& documento) override;
    ConsultaMDFe BuscaMDFe(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                           const QString& recibo, const QString& resultadoEnvio) override;
    EventoMDFe CancelaMDFeEvento(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                                 const QString& chave, const QString& protocolo, const QString& justificativa,
                                 const QString& dataHoraEvento) override;
    EventoMDFe EncerraMDFeEvento(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                                 const QString& chave, const QString& protocolo, const QString& data,
                                 const QString& cUF, const QString& cMun, const QString& dataHoraEvento) override;
    CertificadoMDFe PegaCertificadoMDFe(const QString& nome) override;
    SuplementoMDFe infMDFeSupl(const QString& enderecoQRCode, const QString& chave, int ambiente,
                               const QString& certificado) override;

    // The numbers the stand-in gives a manifest's key (15 digits each).
    static QString ReciboDe(const QString& chave);
    static QString ProtocoloDe(const QString& chave);

private:
    EventoMDFe evento(const QString& tipo, const QString& descricao, int ambiente, const QString& chave,
                      const QString& protocolo);
    ConfiguracaoMDFeLocal m_cfg;
};

// A library whose answers a test writes: each call takes the next answer
// scripted for it, or the stand-in's when none is left. Every call is
// recorded with its arguments (numbers as text), and every instance the
// factory makes shares the script.
struct ChamadaMDFe {
    QString metodo;
    QStringList argumentos;
};

struct RoteiroMDFe {
    std::deque<CertificadoMDFe> certificados;
    std::deque<SuplementoMDFe> suplementos;
    std::deque<EnvioMDFe> envios;
    std::deque<ConsultaMDFe> consultas;
    std::deque<EventoMDFe> cancelamentos;
    std::deque<EventoMDFe> encerramentos;
    ConfiguracaoMDFeLocal local;
    QList<ChamadaMDFe> chamadas;

    QStringList metodos() const;
};

class BibliotecaMDFeRoteirizada : public IMdfeLibrary {
public:
    explicit BibliotecaMDFeRoteirizada(std::shared_ptr<RoteiroMDFe> roteiro);

    EnvioMDFe EnviaMDFe(const QString& uf, const QString& certificado, const QString& versao,
                        const QString& documento) override;
    ConsultaMDFe BuscaMDFe(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                           const QString& recibo, const QString& resultadoEnvio) override;
    EventoMDFe CancelaMDFeEvento(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                                 const QString& chave, const QString& protocolo, const QString& justificativa,
                                 const QString& dataHoraEvento) override;
    EventoMDFe EncerraMDFeEvento(const QString& uf, int ambiente, const QString& certificado, const QString& versao,
                                 const QString& chave, const QString& protocolo, const QString& data,
                                 const QString& cUF, const QString& cMun, const QString& dataHoraEvento) override;
    CertificadoMDFe PegaCertificadoMDFe(const QString& nome) override;
    SuplementoMDFe infMDFeSupl(const QString& enderecoQRCode, const QString& chave, int ambiente,
                               const QString& certificado) override;

private:
    std::shared_ptr<RoteiroMDFe> m_r;
    BibliotecaMDFeLocal m_local;
};

// Registers the script under a setting name for the life of the object.
class RegistroRoteiroMDFe {
public:
    RegistroRoteiroMDFe(std::shared_ptr<RoteiroMDFe> roteiro, QString nome);
    ~RegistroRoteiroMDFe();
    RegistroRoteiroMDFe(const RegistroRoteiroMDFe&) = delete;
    RegistroRoteiroMDFe& operator=(const RegistroRoteiroMDFe&) = delete;

private:
    QString m_nome;
};

}
