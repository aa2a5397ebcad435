#pragma once
// Bank return files: reading the banks' CNAB 400 and CNAB 240 files into
// occurrence records, matching each record to an open title of the
// collection account, and acting on it (an entry confirmed, a title
// rejected, a title settled), with the list of what was read.
//
// A run is two steps so that no transaction is open while the user reads a
// message: Preparar reads and matches (the rejections and unknown codes are
// told as they are met) and returns a plan; Aplicar writes the plan in one
// transaction. Nothing is written when a record is refused.
#include "bankcollection/ContaCobranca.h"
#include "platform/base/Currency.h"
#include "receivables/CobrancaAutomatica.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace retorno {

using receivables::JanelaCobranca;

enum class Familia { Nenhuma, CNAB400, CNAB240 };

// Messages of the run.
inline const QString MensagemNaoCorresponde = QStringLiteral("Arquivo de retorno não corresponde à conta");
inline const QString MensagemNaoDisponivel = QStringLiteral("Retorno não disponível para ");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso.");
// Notes of the list beside a record's line.
inline const QString NotaRegistroInvalido = QStringLiteral("registro inválido");
inline const QString NotaJaBaixado = QStringLiteral("já baixado");
inline const QString NotaNossoNumeroInvalido = QStringLiteral("nosso número inválido");
inline const QString NotaDataInvalida = QStringLiteral("data inválida");
inline const QString NotaNaoEncontrado = QStringLiteral("título não encontrado");
// A settlement whose number several open títulos carry, none of them of its due date and value.
inline const QString NotaNumeroEmVariosTitulos = QStringLiteral("nosso número em mais de um título");
// The closing message of a run that left records unapplied begins so.
inline const QString InicioMensagemNaoAplicados = QStringLiteral("O retorno foi processado, mas ");

// What one detail record (CNAB 400) or one T/U pair (CNAB 240) says. A date
// that cannot be read is left invalid (never a made-up date).
struct OcorrenciaRetorno {
    QString nossoNumero;      // as read, trailing blanks removed
    // The field as read when the bank's reading put a prefix before it
    // (Caixa's "14000"); empty otherwise.
    QString nossoNumeroSemPrefixo;
    QString documento;        // as read, trailing blanks removed
    QDate vencimento;
    Currency valorNominal;
    QDate pagamento;          // the settlement date as the bank's layout gives it
    QDate credito;            // the date the amount is credited
    Currency valorPago;       // the amount credited
    QString codigo;           // occurrence code, 2 characters
    qint64 numeroTitulo = 0;  // contracts: "0" + document read as an integer (0 when not a number)
    int linha = 0;            // line of the file (1-based) where the record starts
    bool invalido = false;    // a damaged record: listed, never acted on
};

enum class Classe { Ignorada, Entrada, Recusa, Baixa, NaoIdentificada };

// The reading step 5 chooses for an account; Nenhuma when no reading serves it.
Familia FamiliaDaConta(const ContaCobranca& conta, JanelaCobranca janela);
// The bank's three-digit code in the files ("341"), empty when the account's
// bank is not one the return files know.
QString CodigoBancoRetorno(const ContaCobranca& conta);

// The lines of a return file as banks send it: Windows-1252 (UTF-8 after a
// byte-order mark), CR LF or LF; blank lines are dropped, each kept line
// remembers its number in the file.
struct LinhaArquivo {
    int numero = 0;
    QString texto;
};
QList<LinhaArquivo> LinhasDoArquivo(const QByteArray& bytes);

// True when the file is a return of `familia` sent for this account: the
// header's bank code, and the agency and account (or agreement) where the
// bank's header carries them and the account has them.
bool ConfereCabecalho(const QList<LinhaArquivo>& linhas, const ContaCobranca& conta, Familia familia);

// The records of the file, in order. `hoje` places two-digit years.
QList<OcorrenciaRetorno> LerOcorrencias(const QList<LinhaArquivo>& linhas, const ContaCobranca& conta, Familia familia,
                                        JanelaCobranca janela, bool nf07, const QDate& hoje);

Classe ClasseDoCodigo(const QString& codigo, Familia familia, JanelaCobranca janela, bool hsbc);

// A nosso número read as the bank's layout writes it: the number (its
// digits without leading zeros; empty for zero, which is no number) and its
// check digit (empty when the form carries none).
struct NossoNumeroLido {
    QString numero;
    QString digito;
    int largura = 0;            // digits the number takes where it is written, leading zeros included
    bool alternativa = false;   // a title's second reading: the last digit taken as its check digit
};

// Whether the nosso número of the account's records in this reading ends
// with its check digit (and a title's number stored without a separator is
// read the same way).
bool NossoNumeroComDigito(const ContaCobranca& conta, Familia familia, JanelaCobranca janela);
// A record's field: the number and, when the layout writes one, its check
// digit last.
NossoNumeroLido LerNossoNumeroRegistro(const QString& campo, bool comDigito);
// How a title's stored number may be read: "12345678-9" is the number and
// its digit after the "-"; without a "-" as the records of the layout
// write it, or, where the layout writes no digit, the whole number or the
// number followed by its digit ("000000116": 116, or 11 and 6, for a
// record of eight places). Empty for zero or none.
QList<NossoNumeroLido> LeiturasNossoNumeroTitulo(const QString& guardado, bool comDigito);

// ---- a run

struct ContextoRetorno {
    JanelaCobranca janela = JanelaCobranca::Receber;
    ContaCobranca conta;
    Familia familia = Familia::Nenhuma;
    QDate hoje;
    bool nf07 = false;            // profile 7: CNAB 240 pays on the occurrence date, row C on the credit date
    QString nomeArquivo;          // the file read, for RetornosProcessados
    QByteArray sha256;            // hex
};

// A title the records may act on: the account's open titles, read once.
struct TituloRetorno {
    qint64 chave2 = 0;
    QString chave, documento, nossoNumero;
    QList<NossoNumeroLido> leiturasNN;
    QDate emissao, vencimento;
    Currency valor;
    QString nome, planoContas, nome2;   // client's name and account, freight document's second client
    bool baixadoNaExecucao = false;
};

struct AcaoRetorno {
    Classe classe = Classe::Ignorada;
    int titulo = -1;              // index in PlanoRetorno::titulos
    OcorrenciaRetorno o;
    QDate dataBaixa;              // settlement date (receivables `Recebimento`)
    QDate dataCaixa;              // date of row C
    // An entry: the number the título keeps. The record's, or, when the
    // título already holds that same number, the título's own text (the
    // form its slip prints and its bar code carries).
    QString nossoNumero = {};
};

struct PlanoRetorno {
    QList<TituloRetorno> titulos;
    QList<AcaoRetorno> acoes;
    QStringList linhasLista;      // the list's record lines, in order
    Currency totalEntrada, totalRecebido;
    int registros = 0;
    QString recusa;               // a refused record: the message, nothing is applied
    // The records that changed no title (no title found, a damaged record,
    // an unreadable date, a number that cannot be stored), each named with
    // its line, values and why; a record of a title settled before is not
    // among them.
    QStringList naoAplicados;
};

// Reads and matches. `avisar` shows the rejection and unknown-code messages
// as they are met (no transaction is open then). Throws db::Error.
PlanoRetorno Preparar(db::Database& banco, const ContextoRetorno& c, const QList<OcorrenciaRetorno>& registros,
                      const std::function<void(const QString&)>& avisar);

// Writes the plan and the processed-file row in one transaction; `passo`
// after each action (progress). Throws db::Error; nothing is written then.
void Aplicar(db::Database& banco, const ContextoRetorno& c, const PlanoRetorno& plano,
             const std::function<void(int feitos)>& passo = {});

// What the clerk reads when the run is over: "Processo realizado com
// sucesso." only when every record that looked for a title changed one;
// otherwise the records left unapplied, named, and the list `caminhoLista`
// where they stand.
QString MensagemFinal(const PlanoRetorno& plano, const QString& caminhoLista);

// ---- the list file

// The whole list: title line, record lines, end lines with both totals;
// CR LF, Windows-1252.
QByteArray TextoLista(const ContextoRetorno& c, const PlanoRetorno& plano);
// "Ret" + account + ddmmyyyy + ".txt".
QString NomeLista(const QString& operacao, const QDate& hoje);

// A file already read for the account: when, by whom.
struct ProcessamentoAnterior {
    QDateTime data;
    QString login;
};
std::optional<ProcessamentoAnterior> ProcessadoAntes(db::Database& banco, const QString& operacao,
                                                     const QByteArray& sha256);

}
