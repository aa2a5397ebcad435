#pragma once
// Bank remittance files: the run's working state, the field pictures the
// banks' record tables use (on top of RegistroFixo), the writers of each
// bank and layout found by the account's match text, the check of a
// finished file, and the file names.
//
// A bank's writer is a matter of declaring records:
//
//   class EscritorXyz : public EscritorRemessa {
//       void Header(ContextoRemessa& c, LinhasRemessa& l) override {
//           RegistroRemessa r(400, u"header"_qs);
//           r.Fixo(1, u"01REMESSA"_qs).NumeroDeTexto(10, 4, c.conta.Agencia, u"agência"_qs) ...;
//           l.append(r.Texto());
//       }
//       ...
//       RegraArquivo Regra() const override { return Regra400(); }
//   };
//   // in EscritoresRemessa.cpp:
//   RegistrarEscritor(u"XYZ"_qs, {}, receivables::JanelaCobranca::Receber, [] { return std::make_unique<EscritorXyz>(); });
//
// A value that does not fit its field is refused (RegistroFixo::Erro), never
// guessed; the driver lists every refusal and writes nothing.
#include "bankcollection/ContaCobranca.h"
#include "bankcollection/TituloCobranca.h"
#include "core/RegistroFixo.h"
#include "receivables/CobrancaAutomatica.h"

#include <QDate>
#include <QTime>
#include <QStringList>
#include <functional>
#include <memory>

namespace db { class Database; }

namespace remessa {

using receivables::JanelaCobranca;
using LinhasRemessa = QStringList;

// What the dialog returns: the account and the run's parameters.
struct ParametrosRemessa {
    QString Operacao;       // Operacoes.Operacao of the account
    QString Convenio;       // its Convenio
    QString Carteira;       // its Carteira
    QString Variacao;       // typed in "Variação" (empty when hidden)
    QString Layout;         // "CBR454", "CBR641", "CNAB240", "CNAB400", "SICOB", "SIGCB"
    QDate DataLimite;       // cut-off: emission (receivables) or due date (contracts)
};

// The working state of one run, shared by the driver and the writers.
struct ContextoRemessa {
    JanelaCobranca janela = JanelaCobranca::Receber;
    QDate hoje;
    QTime agora;             // the run's time, for the headers that carry it
    ParametrosRemessa parametros;
    ContaCobranca conta;
    QString textoBanco;      // TextoReconhecimentoBanco(conta.Descricao)
    EmpresaCobranca empresa;
    db::Database* banco = nullptr;   // counters are taken in the run's transaction

    int ContadorRegistros = 0;
    int NumeroDetalhe = 0;
    int TotalRegistros = 0;
    qint64 SequenciaBB = 0;      // ECF.SequencialBB, read at the start, written back at the end
    Currency TotalValores;
    Currency TotalCentavos;
    qint64 SequenciaArquivo = 0;
    qint64 SequenciaBanco = 0;
    int titulos = 0;             // titles written so far
};

// --- Field pictures ----------------------------------------------------------

// Letters a-z raised, every other character kept.
QString Maiusculas(const QString& texto);
// Accents removed as the receivables files remove them.
QString SemAcento(const QString& texto);
// A bank's file counter kept in Numeracao (`campo`), taken in the run's
// transaction. An installation that numbered its files in the ini file
// ([BDados], key `campo`: "SequencialSafra" or "SequencialBicbanco")
// continues from that value the first time: the key is read while the column
// is empty, never written.
qint64 ProximoNumeracaoComIni(db::Database& banco, const QString& campo);
// A rate or a percentage stored as a real, as a whole number of 10^-casas
// of its exact decimal (2,5 with two places -> 250), rounded once by `regra`.
qint64 PercentualInteiro(double percentual, int casas, Rounding regra);
// A percentage × 100 (2,5 -> 250) on its exact decimal: `arredondar`
// rounds halves to even, otherwise the fraction is dropped.
qint64 PercentualCentesimos(double percentual, bool arredondar);
// Interest per day in cents: valor × taxa (monthly, in percent) ÷ 3000,
// computed on the exact decimals and rounded once, halves to even unless
// the file drops the fraction of a cent (Rounding::Down).
qint64 JurosDiaCentavos(Currency valor, double taxaMensal, Rounding regra = Rounding::HalfEven);

// A record with the bank pictures. Each refusal names the record, the
// positions and what was wrong.
class RegistroRemessa : public RegistroFixo {
public:
    using RegistroFixo::RegistroFixo;

    // "number": a text read as a whole number (blanks around are ignored);
    // empty or with non-digits refused unless `vazioZero` (then empty gives
    // zeros, non-digits are still refused); wider than the field refused.
    RegistroRemessa& NumeroDeTexto(int posicao, int largura, const QString& texto, const QString& oque,
                                   bool vazioZero = false);
    // "as stored": exactly `largura` characters, refused otherwise.
    RegistroRemessa& ComoGuardado(int posicao, int largura, const QString& texto, const QString& oque);
    // A date that must exist (a title without its due date is refused).
    RegistroRemessa& DataObrigatoria(int posicao, const QDate& data, const QString& formato, const QString& oque);

    // The base pictures, returning this class so chains keep the bank ones.
    RegistroRemessa& Texto(int p, int l, const QString& v) { RegistroFixo::Texto(p, l, v); return *this; }
    RegistroRemessa& Numero(int p, int l, qint64 v) { RegistroFixo::Numero(p, l, v); return *this; }
    RegistroRemessa& Digitos(int p, int l, const QString& v) { RegistroFixo::Digitos(p, l, v); return *this; }
    RegistroRemessa& Centavos(int p, int l, qint64 v) { RegistroFixo::Centavos(p, l, v); return *this; }
    RegistroRemessa& Valor(int p, int l, Currency v) { RegistroFixo::Valor(p, l, v); return *this; }
    RegistroRemessa& Data(int p, const QDate& d, const QString& f) { RegistroFixo::Data(p, d, f); return *this; }
    RegistroRemessa& Fixo(int p, const QString& t) { RegistroFixo::Fixo(p, t); return *this; }
    RegistroRemessa& Brancos(int p, int l) { RegistroFixo::Brancos(p, l); return *this; }
    RegistroRemessa& Zeros(int p, int l) { RegistroFixo::Zeros(p, l); return *this; }
    using RegistroFixo::Texto;
};

// --- Check of a finished file ---------------------------------------------

struct CampoPosicao {
    int posicao = 0;   // 0: none
    int largura = 0;
};

enum class ContagemTrailer {
    Nenhuma,
    Linhas,             // the trailer's count is the number of lines of the file
    SequenciaPropria,   // the trailer's count is its own record number
};

struct RegraArquivo {
    int comprimento = 0;          // 0: delimited lines (see `campos`)
    int campos = 0;               // delimited: fields ended by ";" per line
    QStringList headers;          // how each header record begins, in order
    QStringList detalhes;         // how a detail record may begin
    QString trailer;              // how the trailer begins (empty: no trailer)
    CampoPosicao sequencia;       // record number: 1, 2, 3 ...
    bool lacunas = false;         // record numbers may skip (records counted but not written)
    CampoPosicao contagem;        // count in the trailer
    ContagemTrailer tipoContagem = ContagemTrailer::Nenhuma;
    // 240 columns in one batch: the records between the batch header and
    // the batch trailer are numbered 1, 2, 3 ... at 9-13, the batch trailer
    // counts the batch's records (18-23) and, when it carries one, its total
    // at 30-46 is the sum of the amounts of the P segments (86-100).
    bool lote240 = false;
};

// The rule of a 240-column file of one batch for the bank code ("001"):
// file header, batch header, segments, batch trailer, file trailer, the
// file trailer counting every line at 24-29.
RegraArquivo Regra240(const QString& banco);

// The problems of a file (records as lines without their line ends); empty
// when it is sound.
QStringList ValidarArquivo(const QStringList& linhas, const RegraArquivo& regra);
// The same on the file's bytes: every record must end with CR LF (`soLF`
// accepts files of other systems that end records with LF only).
QStringList ValidarArquivo(const QByteArray& bytes, const RegraArquivo& regra, bool soLF = false);

// --- Writers ------------------------------------------------------------------

class EscritorRemessa {
public:
    virtual ~EscritorRemessa() = default;
    virtual void Header(ContextoRemessa& c, LinhasRemessa& linhas) = 0;
    virtual void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& linhas) = 0;
    virtual void Trailer(ContextoRemessa& c, LinhasRemessa& linhas) = 0;
    // Records counted for a title beyond the first (the numbers of the next
    // title skip them). Receivables: one for an account whose own layout is
    // "CNAB240"; contracts: none. A bank with second records overrides it.
    virtual int RegistrosExtras(const ContextoRemessa& c, const TituloReceber& t) const;
    virtual RegraArquivo Regra(const ContextoRemessa& c) const = 0;
    // Put before the message of a run this writer could not finish (the
    // 240-column files of Banco do Brasil and Caixa); empty for the others.
    virtual QString PrefixoErro() const { return {}; }
};

inline const QString MensagemErroCNAB240 = QStringLiteral(
    "Ocorreu um erro ao gerar o arquivo de cobrança CNAB240! Informe a mensagem de erro à Brivanta Sistemas: ");

using FabricaEscritor = std::function<std::unique_ptr<EscritorRemessa>()>;

// Declares the writer of a match text (TextoReconhecimentoBanco), a layout
// chosen in the dialog (empty: any layout) and a window.
void RegistrarEscritor(const QString& textoBanco, const QString& layout, JanelaCobranca janela, FabricaEscritor f);
// The writer, or nullptr when none is declared.
std::unique_ptr<EscritorRemessa> EscritorPara(const QString& textoBanco, const QString& layout, JanelaCobranca janela);
// Message of a refused account: "Remessa não disponível para " + description + " / " + layout.
QString MensagemSemEscritor(const QString& descricao, const QString& layout);

// --- File names ---------------------------------------------------------------

// The name of the run's file (no folder), by bank and window. Parts taken
// from `Operacao` and `CC` keep letters and digits only.
QString NomeArquivoRemessa(const ContextoRemessa& c);
// The file's path inside `pasta` (the name may hold no folder of its own).
// Empty text and a message in *erro when the folder is missing.
QString CaminhoNaPasta(const QString& pasta, const QString& nome, QString* erro);
// Where an existing file of that path is moved before a new one takes its
// name: "<nome>_1.<ext>", "_2" ... the first free one. A second run of the
// day never overwrites the first file.
QString NomeParaAnterior(const QString& caminho);

}
