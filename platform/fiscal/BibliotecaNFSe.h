#pragma once
// The NFS-e library: signs the RPS and its batch, turns the São Paulo RPS
// line into a signed batch, validates a batch against the municipality's
// schema, sends it and queries it. Each call takes the arguments in the
// library's own order; the by-reference outputs come back in a result
// struct with the numeric status code.
//
// Which implementation answers is a setting ([BDados] BibliotecaNFSe; the
// local stand-in "Local" when empty). Nothing outside the program is
// loaded: another implementation is registered by name at start-up
// (RegistrarBibliotecaNFSe), as the tests do with their scripted one.
//
// The stand-in answers as a municipality answers a well-formed request:
// PegaCertificadoNFSe 0 with the configured name; AssinaXML 5300 with a
// signature block of the right form inside the named element (5301 when
// the text has no such element); GeraLoteRPSSP 5800 (5801 for a line that
// is not an RPS line); ValidaXML 5501 (5502 with the errors when the
// batch lacks an element the schema requires); EnviaLoteRPS 5000 with
// Protocolo, NumeroLote and DataRecebimento (and, for a São Paulo batch,
// the NFS-e's Numero and CodigoVerificacao); ConsultaSituacaoLoteRPS
// situation "4"; ConsultaLoteRPS 5000 with the NFS-e's Numero and
// CodigoVerificacao. Its documents carry no fiscal value.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace bibliotecanfse {

inline constexpr int LimiteCertificadoEscolhido = 5403;   // PegaCertificadoNFSe: below
inline constexpr int XmlValido = 5501;                    // ValidaXML
inline constexpr int LoteSPGerado = 5800;                 // GeraLoteRPSSP
inline constexpr int Assinado = 5300;                     // AssinaXML
inline constexpr int ChamadaAceita = 5000;                // EnviaLoteRPS, ConsultaLoteRPS
inline const QString SituacaoProcessadoComErro = QStringLiteral("3");
inline const QString SituacaoProcessado = QStringLiteral("4");

bool SituacaoFinal(const QString& situacao);   // "3" or "4"

struct CertificadoNFSe {
    int status = 0;
    QString nome;
    QString mensagem;
};

struct ValidacaoNFSe {
    int status = 0;
    QString mensagem;
    int quantidadeErros = 0;
    QString erros;          // one error a line
};

struct LoteSP {
    int status = 0;
    QString mensagem{};
    QString retorno{};
    QString loteAssinado{};
};

struct AssinaturaNFSe {
    int status = 0;
    QString mensagem{};
    QString xmlAssinado{};
};

struct EnvioNFSe {
    int status = 0;
    QString mensagem;
    QString protocolo;
    QString retorno;
};

struct SituacaoLoteNFSe {
    int status = 0;
    QString mensagem{};
    QString situacao{};
    QString retorno{};
};

struct ConsultaNFSe {
    int status = 0;
    QString mensagem{};
    QString retorno{};
};

// The arguments every query takes, in the library's order.
struct ArgumentosConsultaNFSe {
    QString ibge, certificado;
    int ambiente = 2;
    QString um = QStringLiteral("1");
    QString lote, cnpj, inscricaoMunicipal, protocolo;
};

class INfseLibrary {
public:
    virtual ~INfseLibrary() = default;

    virtual CertificadoNFSe PegaCertificadoNFSe() = 0;
    virtual ValidacaoNFSe ValidaXML(const QString& xml, const QString& ibge) = 0;
    virtual LoteSP GeraLoteRPSSP(const QString& linhaRps, const QString& numeroLote, const QString& cnpj,
                                 const QString& certificado, const QString& ibge) = 0;
    // `tag` and `atributo` empty: the whole document is signed (Contagem).
    virtual AssinaturaNFSe AssinaXML(const QString& xml, const QString& tag, const QString& atributo,
                                     const QString& certificado) = 0;
    // `um` is "1"; the three trailing texts are passed empty.
    virtual EnvioNFSe EnviaLoteRPS(const QString& ibge, const QString& certificado, int ambiente, const QString& um,
                                   const QString& lote, const QString& cnpj) = 0;
    virtual SituacaoLoteNFSe ConsultaSituacaoLoteRPS(const ArgumentosConsultaNFSe& a) = 0;
    virtual ConsultaNFSe ConsultaLoteRPS(const ArgumentosConsultaNFSe& a) = 0;
};

using FabricaBibliotecaNFSe = std::function<std::unique_ptr<INfseLibrary>()>;

inline const QString NomeLocalNFSe = QStringLiteral("Local");

void RegistrarBibliotecaNFSe(const QString& nome, FabricaBibliotecaNFSe fabrica);
// The implementation the setting names (empty: "Local"); null when none has that name.
std::unique_ptr<INfseLibrary> CriarBibliotecaNFSe(const QString& nome);
QString MensagemBibliotecaNFSeIndisponivel(const QString& nome);

struct ConfiguracaoNFSeLocal {
    QString certificado = QStringLiteral("CERTIFICADO LOCAL");
    std::function<QDateTime()> relogio;   // empty: the machine's clock
};

class BibliotecaNFSeLocal : public INfseLibrary {
public:
    explicit BibliotecaNFSeLocal(ConfiguracaoNFSeLocal c = {});

    CertificadoNFSe PegaCertificadoNFSe() override;
    ValidacaoNFSe ValidaXML(const QString& xml, const QString& ibge) override;
    LoteSP GeraLoteRPSSP(const QString& linhaRps, const QString& numeroLote, const QString& cnpj,
                         const QString& certificado, const QString& ibge) override;
    AssinaturaNFSe AssinaXML(const QString& xml, const QString& tag, const QString& atributo,
                             const QString& certificado) override;
    EnvioNFSe EnviaLoteRPS(const QString& ibge, const QString& certificado, int ambiente, const QString& um,
                           const QString& lote, const QString& cnpj) override;
    SituacaoLoteNFSe ConsultaSituacaoLoteRPS(const ArgumentosConsultaNFSe& a) override;
    ConsultaNFSe ConsultaLoteRPS(const ArgumentosConsultaNFSe& a) override;

    // The numbers the stand-in gives: the protocol of a batch number, and
    // the NFS-e number and verification code of an RPS number.
    static QString ProtocoloDe(const QString& numeroLote);
    static QString NumeroNFSeDe(const QString& numeroRps, int ano);
    static QString CodigoVerificacaoDe(const QString& numeroRps);

private:
    QDateTime agora() const;
    ConfiguracaoNFSeLocal m_cfg;
};

// A library whose answers a test writes: each call takes the next answer
// scripted for it, or the stand-in's when none is left. Every call is
// recorded with its arguments, and every instance shares the script.
struct ChamadaNFSe {
    QString metodo;
    QStringList argumentos;
};

struct RoteiroNFSe {
    std::deque<CertificadoNFSe> certificados;
    std::deque<ValidacaoNFSe> validacoes;
    std::deque<LoteSP> lotesSP;
    std::deque<AssinaturaNFSe> assinaturas;
    std::deque<EnvioNFSe> envios;
    std::deque<SituacaoLoteNFSe> situacoes;
    std::deque<ConsultaNFSe> consultas;
    ConfiguracaoNFSeLocal local;
    QList<ChamadaNFSe> chamadas;

    QStringList metodos() const;
};

class BibliotecaNFSeRoteirizada : public INfseLibrary {
public:
    explicit BibliotecaNFSeRoteirizada(std::shared_ptr<RoteiroNFSe> roteiro);

    CertificadoNFSe PegaCertificadoNFSe() override;
    ValidacaoNFSe ValidaXML(const QString& xml, const QString& ibge) override;
    LoteSP GeraLoteRPSSP(const QString& linhaRps, const QString& numeroLote, const QString& cnpj,
                         const QString& certificado, const QString& ibge) override;
    AssinaturaNFSe AssinaXML(const QString& xml, const QString& tag, const QString& atributo,
                             const QString& certificado) override;
    EnvioNFSe EnviaLoteRPS(const QString& ibge, const QString& certificado, int ambiente, const QString& um,
                           const QString& lote, const QString& cnpj) override;
    SituacaoLoteNFSe ConsultaSituacaoLoteRPS(const ArgumentosConsultaNFSe& a) override;
    ConsultaNFSe ConsultaLoteRPS(const ArgumentosConsultaNFSe& a) override;

private:
    std::shared_ptr<RoteiroNFSe> m_r;
    BibliotecaNFSeLocal m_local;
};

// Registers the script under a setting name for the life of the object.
class RegistroRoteiroNFSe {
public:
    RegistroRoteiroNFSe(std::shared_ptr<RoteiroNFSe> roteiro, QString nome);
    ~RegistroRoteiroNFSe();
    RegistroRoteiroNFSe(const RegistroRoteiroNFSe&) = delete;
    RegistroRoteiroNFSe& operator=(const RegistroRoteiroNFSe&) = delete;

private:
    QString m_nome;
};

}
