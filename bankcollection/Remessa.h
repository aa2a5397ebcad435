#pragma once
// Bank remittance files: the run's working state, the field pictures the
// banks' record tables use (on top of RegistroFixo), the records every bank
// shares (the 400-column trailer, the 240-column trailers, the agency and
// account), the writers of each bank and layout, the check of a finished
// file, and the file names.
//
// The driver (EscreverRegistros) numbers the records, keeps the totals and
// counts them for the trailers; a bank's writer declares its own records:
//
//   class EscritorXyz : public EscritorRemessa {
//       void Header(ContextoRemessa& c, LinhasRemessa& l) override
//       {
//           RegistroRemessa r = Header400();
//           r.NumeroDeTexto(27, 4, c.conta.Agencia, u"Agência da conta"_qs) ...
//               .Numero(395, 6, 1);
//           l << r.Texto();
//       }
//       void Detalhe(ContextoRemessa& c, const TituloReceber& t, LinhasRemessa& l) override
//       {
//           ... .Numero(395, 6, c.NumeroDetalhe + 1);   // the header is record 1
//       }
//       // Trailer: the plain 400-column one unless the bank's differs.
//       RegraArquivo Regra(const ContextoRemessa&) const override { return Regra400({u"1"_qs}); }
//   };
//   std::unique_ptr<EscritorRemessa> NovoEscritorXyz() { return std::make_unique<EscritorXyz>(); }
//
// A new bank touches, in all:
//   - Bancos.h: its enumerator in `Banco`;
//   - Bancos.cpp: its row of kBancos (clearing code, names and spellings,
//     slip, file name) naming NovoEscritorXyz for its windows and layouts;
//   - this file: the declaration of NovoEscritorXyz (below, with the others);
//   - an EscritoresRemessa*.cpp of its own: the writer above;
//   - where the bank has them: the nosso número and free field of its layout
//     slip (Boleto.cpp), its payment place and instructions
//     (EmissaoBoleto.cpp), the spacing of its pre-printed form
//     (BoletoPreImpresso.cpp); its return file's fields are part of its row
//     (ArquivoRetornoBanco).
// The dialog, the driver and the file names read the table: nothing else.
//
// A value that does not fit its field is refused (RegistroFixo::Erro), never
// guessed; the driver lists every refusal and writes nothing.
#include "bankcollection/Arredondamentos.h"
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
    Banco bancoConta = Banco::Nenhum;   // ReconhecerBanco(conta.Descricao)
    EmpresaCobranca empresa;
    db::Database* banco = nullptr;   // counters are taken in the run's transaction

    // Kept by the driver: the writers only read them.
    int ContadorRegistros = 0;   // records of the titles so far (the extra ones included)
    int NumeroDetalhe = 0;       // the current title's first record: 1 for the first title
    int TotalRegistros = 0;      // for the trailer: ContadorRegistros + 2 (the 240-column batch's records)
    Currency TotalValores;       // the titles' values
    Currency TotalCentavos;      // the titles' values, each rounded to the cent
    int titulos = 0;             // titles written so far

    qint64 SequenciaBB = 0;      // ECF.SequencialBB, read at the start, written back at the end
    qint64 SequenciaArquivo = 0;
    qint64 SequenciaBanco = 0;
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
// A rate or a percentage stored as a real, as a whole number of units of
// its last place kept, from its exact decimal (2,5 with two places -> 250),
// rounded once by `regra`.
qint64 PercentualInteiro(double percentual, Arredondamento regra);
// A percentage × 100 (2,5 -> 250) on its exact decimal: `arredondar`
// rounds halves to even, otherwise the fraction is dropped.
qint64 PercentualCentesimos(double percentual, bool arredondar);
// Interest per day in cents: valor × taxa (monthly, in percent) ÷ 3000,
// computed on the exact decimals and rounded once, halves to even unless
// the file drops the fraction of a cent (JurosDiaRemessaTruncado).
qint64 JurosDiaCentavos(Currency valor, double taxaMensal,
                        Arredondamento regra = bankcollection::arredondamento::JurosDiaRemessa);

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
    // The trailer of most 400-column layouts: "9", blanks and the count of
    // records (TotalRegistros) at 395-400.
    virtual void Trailer(ContextoRemessa& c, LinhasRemessa& linhas);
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

// The writer of the bank for the dialog's layout in the window, or nullptr
// when the bank takes no remittance there.
std::unique_ptr<EscritorRemessa> EscritorPara(Banco banco, const QString& layout, JanelaCobranca janela);
// Message of a refused account: "Remessa não disponível para " + description + " / " + layout.
QString MensagemSemEscritor(const QString& descricao, const QString& layout);

// The run's records: the header, each title's records (numbered from
// NumeroDetalhe, its value added to both totals), the trailer with the
// count. The refusals met, one line each naming the account, the title or
// the trailer; the lines hold a whole file only when there is none.
QStringList EscreverRegistros(ContextoRemessa& c, EscritorRemessa& escritor, const QList<TituloReceber>& titulos,
                              LinhasRemessa& linhas);

// --- Records every bank shares ------------------------------------------------

// A 400-column header begun: `inicio` ("01REMESSA01COBRANCA") and blanks to
// position 26.
RegistroRemessa Header400(const QString& inicio = QStringLiteral("01REMESSA01COBRANCA"));

// The rule of a 400-column file: one header, details beginning as
// `detalhes`, a trailer, every record numbered at 395-400 and the trailer
// counting them there.
RegraArquivo Regra400(const QStringList& detalhes, const QString& header = QStringLiteral("01REMESSA01COBRANCA"),
                      const QString& trailer = QStringLiteral("9"));

// A second record of a title with the company's three messages, each
// `largura` columns after `inicio`, numbered after the title's detail.
RegistroRemessa MensagensEmpresa400(const ContextoRemessa& c, const TituloReceber& t, const QString& inicio, int largura);

// The end of a 240-column batch header from 74: the company's name, its first
// two messages, the remittance number ("00" + `numero`), the day, zeros.
void FimHeaderLote240(RegistroRemessa& r, const ContextoRemessa& c, const QString& numero);
// The batch trailer of a 240-column file of bank `banco` ("001") begun: the
// batch's records (TotalRegistros) at 18-23; the bank's fields follow from 24.
RegistroRemessa TrailerLote240(const ContextoRemessa& c, const QString& banco);
// The file trailer of a 240-column file of one batch, counting every line of
// the file at 24-29; 30-35 zeros (`contasZeradas`) or blanks.
void TrailerArquivo240(const ContextoRemessa& c, const QString& banco, bool contasZeradas, LinhasRemessa& linhas);
// Both trailers where the batch trailer holds one count (24-29) and one
// total (30-46) and zeros up to 115.
void Trailers240(const ContextoRemessa& c, const QString& banco, qint64 quantidade, Currency total, LinhasRemessa& linhas);

// How a bank's records carry the account's agency and account number: the
// agency part, fixed text, the account part, each part a number with its
// check digit.
struct FormaAgenciaConta {
    enum class Digito {
        Nenhum,     // the number alone
        Junto,      // number and digit read as one ("1234" and "5": 12345)
        Ultimo,     // the number's first characters, the digit's first character in the last column
        Proprio,    // the digit in the part's last column, after the number
    };
    enum class Leitura {
        Numero,          // a whole number, zero-padded; empty or with letters refused
        NumeroOuZeros,   // the same, empty is zero
        ComoGuardado,    // the text with exactly the columns
    };
    struct Parte {
        int largura = 0;            // columns of the whole part
        Digito digito = Digito::Nenhum;
        Leitura leitura = Leitura::Numero;   // of the number (a digit of its own is as stored)
        bool cortar = false;        // cut to the columns: the number, number and digit when Junto, the digit when Proprio
        bool aparar = false;        // blanks around number and digit dropped
        bool soDigitos = false;     // the number's punctuation dropped
        bool digitoObrigatorio = false;   // an empty digit refused before anything is read
    };
    Parte agencia, conta;
    QString entre;                 // fixed text between the two parts
    QString antesDoDigito;         // fixed text between a number and its own digit
    QString dica;                  // said after the refusal of an empty digit
};
// The usual arrangement of the 240-column files: agency (5) and its digit,
// account (12) and its digit, the numbers without punctuation.
FormaAgenciaConta FormaAgenciaConta240();
// The agency and the account from `posicao` on.
void AgenciaConta(RegistroRemessa& r, int posicao, const ContaCobranca& k, const FormaAgenciaConta& forma);

// --- The writers of each bank (EscritoresRemessa*.cpp), named by the bank table

std::unique_ptr<EscritorRemessa> NovoEscritorConciliadora();
std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCBR454();
std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCBR641();
std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasilCNAB400();
std::unique_ptr<EscritorRemessa> NovoEscritorBancoDoBrasil240();
std::unique_ptr<EscritorRemessa> NovoEscritorCaixa();
std::unique_ptr<EscritorRemessa> NovoEscritorItau();
std::unique_ptr<EscritorRemessa> NovoEscritorBradesco();
std::unique_ptr<EscritorRemessa> NovoEscritorBradescoTele();
std::unique_ptr<EscritorRemessa> NovoEscritorSantander();
std::unique_ptr<EscritorRemessa> NovoEscritorBancoReal();
std::unique_ptr<EscritorRemessa> NovoEscritorSicoob();
std::unique_ptr<EscritorRemessa> NovoEscritorSicredi();
std::unique_ptr<EscritorRemessa> NovoEscritorNordeste();
std::unique_ptr<EscritorRemessa> NovoEscritorHSBC();
std::unique_ptr<EscritorRemessa> NovoEscritorBicbanco();
std::unique_ptr<EscritorRemessa> NovoEscritorDaycoval();
std::unique_ptr<EscritorRemessa> NovoEscritorFibra();
std::unique_ptr<EscritorRemessa> NovoEscritorSafra();
std::unique_ptr<EscritorRemessa> NovoEscritorRural();
std::unique_ptr<EscritorRemessa> NovoEscritorBBV();
std::unique_ptr<EscritorRemessa> NovoEscritorBandeirantes();
std::unique_ptr<EscritorRemessa> NovoEscritorUnibanco();
std::unique_ptr<EscritorRemessa> NovoEscritorInter();

// --- File names ---------------------------------------------------------------

// The name of the run's file (no folder): the model the bank table gives
// the bank's remittance (RemessaBanco::arquivo), or "Cob" (receivables) or
// "Con" (contracts) + Operacao + ddMMyyyy + ".txt".
QString NomeArquivoRemessa(const ContextoRemessa& c);
// The file's path inside `pasta` (the name may hold no folder of its own).
// Empty text and a message in *erro when the folder is missing.
QString CaminhoNaPasta(const QString& pasta, const QString& nome, QString* erro);
// Where an existing file of that path is moved before a new one takes its
// name: "<nome>_1.<ext>", "_2" ... the first free one. A second run of the
// day never overwrites the first file.
QString NomeParaAnterior(const QString& caminho);

}
