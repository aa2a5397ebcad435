#pragma once
// One slip engine for the windows that print bank slips of their titles:
// the receivables list and the freight document window (contract titles
// later). What differs between them is held by a descriptor, so the slip
// amount, the bank texts, the payer box and the instructions are built by
// the same routines.
#include "bankcollection/Boleto.h"
#include "bankcollection/TituloCobranca.h"
#include "core/ImpressaoTexto.h"
#include "platform/base/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class TFRel_Boleto;
class QWidget;
namespace report { class Report; }
namespace db { class Database; }

namespace emissaoboleto {

// Where a title keeps its nosso número.
enum class GuardaNossoNumero {
    NossoNumeroAposImprimir,   // CAReceber.NossoNumero, written after the slip went out
    ChequeAntes,               // CAReceber.Cheque, posted before the slip prints
};
// When the account's counter NN advances.
enum class PoliticaContador {
    NumeroNovo,     // only when a new nosso número was handed out
    TodoTitulo,     // for every printed title
};
// Where the layout slip goes.
enum class SaidaLeiaute { Impressora, VisualizarSobPerfil244 };

struct VarianteBoleto {
    QString nome;
    bool oitoBancos = false;             // the freight copy's eight banks
    GuardaNossoNumero guarda = GuardaNossoNumero::NossoNumeroAposImprimir;
    PoliticaContador contador = PoliticaContador::NumeroNovo;
    bool atualizaVencido = true;          // interest and fine on an overdue slip
    bool pagadorPorPessoa = true;         // "CPF: " or "CNPJ: " by the client's kind
    bool instrucaoMulta = true;           // the fine line before the interest line
    bool jurosArredondados = false;       // the daily rate in hundredths of a percent
    SaidaLeiaute saida = SaidaLeiaute::Impressora;
    bool contrato = false;                // the contract window's nine banks and texts
};
const VarianteBoleto& VarianteReceber();
const VarianteBoleto& VarianteFrete();
// Contract titles: no fine on an overdue slip, the client code in both payer
// boxes, the daily interest as a plain number.
const VarianteBoleto& VarianteContrato();

// The slip values of a variant (the receivables' twelve banks or the
// freight copy's eight); refused banks carry the same message.
DadosBoleto Montar(const VarianteBoleto& v, const ContaCobranca& conta, const TituloBoleto& titulo,
                   const QString& documentoVenda, Currency valor, const QDate& vencimento);

// Takes a slip's number in a short transaction of its own, never open
// while a slip prints: `gerar` runs inside it (GerarBoleto, or the freight
// counter step) and the transaction commits only when it gave no error.
// When another workstation's update of the counter conflicts, the whole
// transaction is run again as long as the wait allows.
DadosBoleto NumeroEmTransacaoCurta(db::Database& banco, const std::function<DadosBoleto()>& gerar);

// Runs `passo` with the account's current counter and advances the counter
// by one (compare and set), in a short transaction of its own: a refusal of
// `passo` (an error in the slip) leaves nothing; a conflict with another
// workstation runs it again. The slip's error, or the database's, in Erro.
// `conferir` runs first in each run of the transaction (the título's marks
// as read: ExigirMarcasComoLidas).
DadosBoleto ComContadorConta(db::Database& banco, const QString& operacao,
                             const std::function<DadosBoleto(qint64 nn)>& passo,
                             const std::function<void()>& conferir = {});

// A slip that went nowhere (the printer, the preview or the PDF refused it)
// gives back the counter value it took, in a short transaction of its own,
// when nothing keeps its number: a number already stored in the title stays
// with it (the title's next slip prints it again) and the counter with it.
// Nothing is given back when another workstation has taken a number since.
// True when the counter went back.
bool DevolverNumero(db::Database& banco, const QString& operacao, const DadosBoleto& d, bool guardadoNoTitulo);

// Inside a slip's number transaction, before the título is given a
// number: locks the título's row (`tabela` "CAReceber" or "Contratos") and
// checks that its bank marks (column, value as the run read it; a null
// reads as empty) are still so. Another workstation's slip of the título
// since then throws db::Stale, and this one gives it no second number.
void ExigirMarcasComoLidas(db::Database& banco, const QString& tabela, qint64 chave2,
                           const QList<std::pair<QString, QString>>& lidas);

// Inside a transaction: locks the título's row and reads one of its columns
// as it now stands (a null reads as empty).
QString LerMarcaTravada(db::Database& banco, const QString& tabela, qint64 chave2, const QString& coluna);

// Inside the same transaction: a new `numero` of account `operacao` that
// another título of the account already holds (a nosso número of the
// receivables or the contracts, or a freight slip's number in `Cheque`)
// throws db::Error naming it: one number is never two títulos' (the
// counter was set back). `chave2` of table `tabela` is the título itself.
void ExigirNumeroLivre(db::Database& banco, const QString& operacao, const QString& numero, const QString& tabela,
                       qint64 chave2);

// Slip amount and due date.
struct ValorVencimento {
    Currency valor;
    QDate vencimento;
    bool atualizado = false;
};
// Overdue rule: d = hoje - vencimento; unchanged when d <= 0, or d <= 2 on a
// Monday; else valor + valor × d × taxa / 3000 + valor × multa / 100,
// exact and rounded once to the cent, half to even, due today. Variants
// that never update keep both.
ValorVencimento ValorDoBoleto(const VarianteBoleto& v, Currency valor, const QDate& vencimento, double taxaMensal,
                              double percentualMulta, const QDate& hoje);

// What the instruction lines show, each rounded once to the cent (halves to
// even): the interest of a day late, valor × taxa / 3000 (a monthly
// rate in percent), and the fine, valor × multa / 100.
Currency JurosAoDia(Currency valor, double taxaMensal);
Currency MultaDoBoleto(Currency valor, double percentualMulta);

// What the slip prints of its title and payer.
struct TituloImpresso {
    QString Documento;
    QDate Emissao;
    Currency Valor;          // the title's own amount (instructions)
    ValorVencimento Boleto;  // the slip's amount and due date
    QString Cliente, Nome, Pessoa, CGC;
    QString Endereco, Bairro, Cidade, UF, CEP;
    double Taxa = 0;         // monthly interest in percent
};

// What the slip prints of a title with its payer, at the slip's amount and date.
TituloImpresso ImpressoDoTitulo(const TituloReceber& titulo, const ValorVencimento& boleto);

// The file a slip proposes when it is printed to PDF: "Boleto bancário "
// and its título's number ("000042P1/2" as "000042P1-2"; the nosso número
// when it has none), in the working folder, so that the slip of one
// instalment never takes the place of another's.
QString ArquivoPdfBoleto(const QString& documento, const QString& nossoNumero);

// Fills a slip layout: bank identity, nosso número and bar code, the bank's
// texts, beneficiary, payer, boxes and instructions, and the file it
// proposes (ArquivoPdfBoleto). False with the slip's refusal when it has one.
bool PreencherBoleto(TFRel_Boleto& r, const VarianteBoleto& v, const DadosBoleto& d, const ContaCobranca& conta,
                     const EmpresaCobranca& empresa, const TituloImpresso& t, const QDate& hoje);

// Instruction lines of a slip.
QStringList Instrucoes(const VarianteBoleto& v, Banco banco, const EmpresaCobranca& e, Currency valor, double taxa,
                       double percentualMulta);

// Where the printed papers go. The default sends layouts to the printer (or
// the preview, or a PDF file) and text forms to their port; tests record.
class SaidaCobranca {
public:
    virtual ~SaidaCobranca() = default;
    virtual bool Imprimir(report::Report& r, QString* erro);
    virtual bool Visualizar(report::Report& r, QWidget* pai, QString* erro);
    virtual bool ExportarPdf(report::Report& r, const QString& caminho, QString* erro);
    virtual bool Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma);
};
SaidaCobranca& SaidaPadrao();

// Agencia[-DGAgencia]/CC[-DGCC], the beneficiary code most banks print.
QString AgenciaConta(const ContaCobranca& c);

}
