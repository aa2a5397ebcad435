#pragma once
// The NFS-e of a contract title: the start of the contracts window's
// "Emitir NFSe" (RPS number, homologation warning, reprint of an authorised
// title) and the issue itself (RPS, signatures, batch, validation, sending,
// polling and query, the title's fields, the printout, its PDF and the
// e-mail of the batch and the PDF).
//
// Files go under the fiscal folder (PastaFiscal): "RPS/<n>-rps.xml" (or
// ".txt" in São Paulo), "NFSe/<n>-nfse.xml", "Rec/<n>-rec.txt",
// "PDF/<n>.pdf", each written whole, and the log "Rec/Log_rec.txt".
#include "platform/db/Database.h"
#include "platform/fiscal/BibliotecaNFSe.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace report { class Report; }

namespace fiscal {

inline const QString MensagemNFSeHomologacao =
    QStringLiteral("Nota fiscal de serviço em processo de homologação, favor não esquecer.");
inline const QString MensagemNFSeReimpressao =
    QStringLiteral("Esta NFSe já foi aprovada anteriormente, será feita sua reimpressão.");
inline const QString MensagemNFSeMG =
    QStringLiteral("NFSe não desenvolvida para o estado de MG, favor procurar a Brivanta Sistemas");
QString MensagemNFSeNaoConfigurada();

// What the result panel of a failed validation shows.
struct ValidacaoFalhaNFSe {
    QString mensagem;
    int quantidadeErros = 0;
    QString erros;
    QString Texto() const;   // message, "Qtde de Erros: n", errors
};

enum class ResultadoNFSe { Interrompida, NaoAprovada, Autorizada };

// Seams of the issue; each has a working default.
struct AmbienteNFSe {
    std::function<QDateTime()> agora;                      // default: the machine's clock
    // Prints the prepared printout; default: the default printer.
    std::function<bool(report::Report&)> imprimir;
    // Waits between polls (milliseconds) keeping the window alive; the
    // attempt number (2-5) moves the progress; attempt 0 ends the polls.
    std::function<void(int ms, int tentativa)> esperar;
    // Shows the result panel of a validation failure.
    std::function<void(const ValidacaoFalhaNFSe&)> mostrarValidacao;
    // Sends the batch and the PDF (EnviarEmailProc); default: the SMTP sender.
    std::function<void(const QString& destinatario, const QString& lote, const QString& pdf)> enviarEmail;
};
// The seams every issue and reprint starts with (tests change them).
AmbienteNFSe& AmbientePadraoNFSe();

// One title, one NFS-e, however many workstations press "Emitir NFSe": the
// issue marks the title (`EnvioNFSe`) before it takes a batch number or
// calls the authority and clears the mark when it ends. While a mark is
// younger than this, the start and the issue of any other workstation are
// refused with "Registro alterado por outro usuário…" (db::Stale) and take
// no number; an older one is an issue that died on the way, and the title
// keeps its RPS number for the next one.
inline constexpr int MinutosEnvioNFSe = 15;

// The issue of the title `chave2` (FormCreate of the NFS-e window).
class EmissaoNFSe {
public:
    EmissaoNFSe(db::Database& banco, qint64 chave2, AmbienteNFSe ambiente = AmbientePadraoNFSe());
    ResultadoNFSe Executar();

    // What the last run read of the replies.
    QString Numero, CodigoVerificacao, Protocolo, NumeroLote, DataRecebimento, Situacao;

private:
    struct Contexto;
    bool consultarAntes(Contexto& c);
    ResultadoNFSe concluir(Contexto& c, const QString& ultimaResposta);
    void lerRespostaNFSe(const QString& resposta);
    void gravarTitulo(const QString& rps, const QList<std::pair<QString, QVariant>>& campos);
    void log(Contexto& c, const QStringList& linhas);
    db::Database& m_banco;
    qint64 m_chave2;
    AmbienteNFSe m_amb;
};

// Prints the printout of an authorised title: optionally writes its PDF
// first (`pdf` with its ".pdf"); returns false when the PDF failed (a message
// said why).
bool ImprimirNFSe(db::Database& banco, qint64 chave2, const AmbienteNFSe& amb, const QString& pdf = {});

// The start of "Emitir NFSe" for the title `chave2`. `nfse` and `tipoNFSe`
// are the contracts window's settings. `emitir` runs the issue (the
// window); default: EmissaoNFSe with the default seams. A client address
// the RPS cannot carry (CamposFaltandoNFSe) is told before any number is
// taken; the title is re-checked where its RPS number is given, and
// another workstation's issue under way throws db::Stale.
void IniciarNFSeContrato(db::Database& banco, qint64 chave2, const QString& nfse, const QString& tipoNFSe,
                         const std::function<void()>& emitir);

// E-mail of an authorised NFS-e (EnviarEmailProc): nothing happens (and
// nothing is said) without the [EMail] settings or the client's address.
void EnviarEmailNFSe(const QString& remetente, const QString& nomeRemetente,
                     const QString& destinatario, const QString& lote, const QString& pdf);

}
