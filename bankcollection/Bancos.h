#pragma once
// The banks of collection, in one table. An account names its bank in its
// description; ReconhecerBanco turns that text into a Banco, the same way
// for the slips, the remittance dialog and runs and the return files, and
// whatever differs by bank is read from the bank's row: its clearing code,
// the slip it prints, the remittances it takes with their file names, and
// how its return files are read.
//
// A new bank is a row of kBancos (Bancos.cpp). Beside it, where the bank
// has them: its remittance writer (see Remessa.h), and the nosso número and
// free field of its layout slip (Boleto.cpp) or the spacing of its
// pre-printed form (BoletoPreImpresso.cpp).
#include "receivables/CobrancaAutomatica.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace remessa { class EscritorRemessa; }

enum class Banco {
    Nenhum,
    Bradesco,
    Itau,
    Nordeste,
    Unibanco,
    Real,
    BancoDoBrasil,
    HSBC,
    Caixa,
    Sicoob,
    Rural,
    Santander,
    Sicredi,
    Safra,
    BradescoTele,
    BBV,
    Bandeirantes,
    Bicbanco,
    Daycoval,
    Fibra,
    Inter,
    Mercantil,
    Conciliadora,   // a reconciliation service's listing, no bank
};

// The layout slip (report with bar code) of a bank.
struct BoletoBanco {
    QString prefixo;        // bank code and currency digit that open the bar code ("3419")
    QString nome;           // printed as the bank's name (empty: its logo only)
    QString codigo;         // printed code with its check digit ("341-7")
    bool frete = false;     // the freight document's copy prints it
    bool contrato = false;  // the contract window's copy prints it
};

// The pre-printed form of a bank's text slip (the forms of the other banks
// share one arrangement).
enum class FormularioBanco { Outro, Caixa, Itau, Bradesco, Mercantil };

// What the remittance dialog shows for the bank's accounts.
struct DialogoRemessaBanco {
    bool variacao = false;      // "Variação"
    bool variacaoFixa = false;  // "Variação" shown but disabled
    bool tipo = false;          // "Tipo" (the layout list)
};

using FabricaEscritor = std::unique_ptr<remessa::EscritorRemessa> (*)();

// A remittance the bank takes in a window: its writer, for one layout chosen
// in the dialog or any (empty), and the name of its file, a model of
// fixed text and these parts: {op} the account's Operacao and {cc} its CC
// (letters and digits only), {ddMMyyyy}, {ddMM} and {dd} of the run's day,
// {mes} its month as 1 to 9, O, N, D, {seq7} the file number in 7 digits.
// An empty model is the window's usual name.
struct RemessaBanco {
    receivables::JanelaCobranca janela;
    QString layout;
    FabricaEscritor escritor;
    QString arquivo;
};

// How the return files of a bank are read. The positions are those of the
// receivables window; the contract window reads its own where noted.
struct ArquivoRetornoBanco {
    struct Campo {
        int posicao = 0, largura = 0;
    };
    // CNAB 240 in both windows whatever the account's layout (Banco do
    // Brasil, Caixa); CNAB 400 in the receivables window unless the account's
    // layout is "CNAB240"; or (PeloLayout) CNAB 240 only when it is.
    enum class Leitura { PeloLayout, CNAB400, CNAB240 };
    Leitura leitura = Leitura::PeloLayout;
    // The reader knows the bank's files: their headers carry its code; the
    // contract window reads them (CNAB 400 unless the leitura is CNAB240).
    bool conhecido = false;
    // CNAB 400 detail: nosso número, document (contracts: always 38-62).
    Campo nossoNumero400{63, 13}, documento400{117, 10};
    Campo nossoNumero400Contratos{63, 13};
    // The CNAB 400 field ends with the number's check digit (as the bank's
    // remittance writes it), so "000000000007" is zero and its digit, not seven.
    bool digitoNoNossoNumero400 = false;
    bool pagamentoNoCredito400 = false;   // the payment date is the credit date
    // What the CNAB 400 header must carry of the account beside the code.
    enum class Cabecalho400 { Codigo, AgenciaConta, Convenio };
    Cabecalho400 cabecalho400 = Cabecalho400::Codigo;
    // CNAB 240 segment T (contracts: always the usual positions).
    Campo nossoNumeroT{45, 13}, documentoT{59, 15};
    int vencimentoT = 74, valorT = 82;
    QString prefixoNossoNumero240;        // put before the nosso número read
    // Where segment T may carry the whole number (its portfolio or modality,
    // the digits and the check digit): read as written when its first five
    // places are digits; otherwise the prefix and nossoNumeroT.
    Campo nossoNumeroTCompleto;
    bool digitoNoNossoNumeroT = false;    // segment T's field ends with the check digit
    // Segment T gives back at 38-57 the block the remittance wrote there:
    // the account's agreement, then the number.
    bool nossoNumeroTAposConvenio = false;
    // What the CNAB 240 file header must carry of the account beside the code.
    enum class Cabecalho240 { AgenciaConta, AgenciaConvenio, Codigo };
    Cabecalho240 cabecalho240 = Cabecalho240::AgenciaConta;
    bool baixasHSBC = false;              // codes 07, 31 ... settle CNAB 240 titles too
    bool nossoNumeroComP = false;         // an entry's nosso número may end with "P"
    bool listaLarga = false;              // the list's wider title line
};

struct DadosBanco {
    Banco banco = Banco::Nenhum;
    QString nome;             // match text of the name the registrations list offers
    QStringList grafias;      // other match texts that name it exactly
    QString codigo;           // clearing code ("341"); empty: none
    bool contido = false;     // a description that contains the name names it
    std::optional<BoletoBanco> boleto;
    FormularioBanco formulario = FormularioBanco::Outro;
    DialogoRemessaBanco dialogo;
    QList<RemessaBanco> remessas;
    ArquivoRetornoBanco retorno;
};

// The text bank names are compared with: the description with only the ASCII
// letters a-z raised ("Banco Itaú S.A." -> "BANCO ITAú S.A."); accented
// letters stay as typed.
QString TextoReconhecimentoBanco(const QString& descricao);

// The bank an account's description names: a name or spelling of the table
// exactly (match text), a description containing Sicredi's name, then the
// description as a clerk types it (the same name without regard to accents,
// case or the "S.A." of the company), or the bank's three-digit clearing code
// before anything else ("341 - Itaú"). Nenhum when nothing matches ("Caixa"
// for the cash drawer stays no bank).
Banco ReconhecerBanco(const QString& descricao);

// The bank's row; Banco::Nenhum gives an empty row.
const DadosBanco& DadosDoBanco(Banco banco);
const QList<DadosBanco>& TabelaBancos();

// The remittance of the bank in the window for the dialog's layout (a row
// of that layout before one of any layout); nullptr when it takes none.
const RemessaBanco* RemessaDoBanco(Banco banco, const QString& layout, receivables::JanelaCobranca janela);

// The refusal of a slip for an account whose bank it cannot print: the
// description as typed, and the names of the banks `aceito` takes.
QString MensagemBancoNaoSuportado(const QString& descricao, bool (*aceito)(Banco));
