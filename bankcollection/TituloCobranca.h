#pragma once
// What bank collection reads of a receivable title, of the company row and
// of the account the user picks: plain values, so the slip and duplicata
// layouts and the text forms never reach into another window's datasets and
// a test fills them directly.
#include "bankcollection/Boleto.h"
#include "platform/base/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace db { class Database; }
namespace receivables { class TabelaContratos; }
class QWidget;

// A receivable title with the lookups of its paying client (billing
// address) and of the second client of its freight document.
struct TituloReceber {
    QString Chave;            // document key, text 6
    qint64 Chave2 = 0;        // the title's own key
    QString Documento;        // text 15
    QString DocVenda;         // the freight document's number, text 10
    QDate Emissao;
    QDate Vencimento;
    Currency Valor;
    Currency Valor2;
    Currency VlOriginal;
    QString Cliente;          // text 5
    QString Portador;         // text 2
    QString NossoNumero;      // empty when it has none
    QDate Cobranca;           // date sent to the bank; invalid when not sent
    QString Cheque;
    QString Responsavel;
    QString Tipo;
    QString Agencia;
    QString Banco;
    QString PP;
    std::optional<qint64> Unificado;
    double TaxaBoleto = 0;
    QString TpRecebimento;    // description of the payment method

    // The paying client.
    QString Nome;
    QString Pessoa;           // "J" company, "F" person
    QString CGC;
    QString Inscricao;
    QString Fone;
    QString EMail;
    double Taxa = 0;          // monthly interest in percent
    QString PlanoContas;
    QString Endereco, Bairro, Cidade, UF, CEP;   // billing address

    // The freight document's second client; all empty when there is none.
    QString Pessoa2, CGC2, Nome2, Endereco2, Bairro2, Cidade2, UF2, CEP2;

    // What the slip builder needs of it.
    TituloBoleto ParaBoleto() const { return {Portador, NossoNumero, Emissao, Vencimento}; }
};

// The company row as bank collection prints it.
struct EmpresaCobranca {
    QString RazaoSocial, Fantasia, Sigla, CGC, Inscricao;
    QString Endereco, Bairro, Cidade, UF, CEP;
    QString Fone, Fax, Email;
    double PercentualMulta = 0;   // fine in percent after the due date
    double TaxaBoleto = 0;        // slip fee in reais
    QString MensDuplicata1, MensDuplicata2, MensDuplicata3;
};

// Reads the company row; throws db::Error when there is none.
EmpresaCobranca LerEmpresaCobranca(db::Database& banco);

// Reads one title with its client lookups by its key; nullopt when the
// title does not exist. The billing address comes from the client's
// reused columns (Banco2, RefPessoal1, RefPessoal2, AG2, CC2); the second
// client's fields stay empty.
std::optional<TituloReceber> LerTituloReceber(db::Database& banco, qint64 chave2);
// The titles (alias c, client k) that `condicao` selects: fixed text of
// this subsystem with "?" for the bound `valores`, ORDER BY included.
QList<TituloReceber> LerTitulosReceber(db::Database& banco, const QString& condicao, const QVariantList& valores);

// A contract title (`Contratos`, alias c, client k) in the same form: the
// contract's `Documento`, dates, `Valor` (also as `Valor2` and
// `VlOriginal`), bearer, nosso número and stamp, with the client's billing
// lookups; the receivables-only fields stay empty.
QList<TituloReceber> LerTitulosContrato(db::Database& banco, const QString& condicao, const QVariantList& valores);
std::optional<TituloReceber> LerTituloContrato(db::Database& banco, qint64 chave2);

// Edits the contract title `chave2` through the contract table, so that its
// rules and its "Editando" audit row apply: `f` sets the fields of the row
// in edit mode, which is then posted. Throws db::Error (a title gone, a post
// refused).
void EditarTituloContrato(db::Database& banco, qint64 chave2,
                          const std::function<void(receivables::TabelaContratos&)>& f);

// Texts of the installation that the printed forms carry, from the ini
// file [Vendas] (config::Instalacao()).
struct TextosCobranca {
    QString AceiteFatura;      // acceptance sentence of the invoice-and-duplicata page
    QString AceiteFatura362;   // the same under the second carrier's profile
    QString LocalEmissao;      // place of issue of the condensed text duplicata
    QString PastaLogosBancos;  // folder of the bank logos the slip layout prints
    QString LogoComprovante;   // the company logo of the receipts and duplicatas ("Vazio": none)
};
// The acceptance sentence of an installation that does not set its own.
QString AceiteFaturaPadrao();
TextosCobranca LerTextosCobranca();
