#pragma once
// "Emitir NF" of the pending-order window: the numbering of the invoice
// (document number and seal of the issuing company, advanced in one
// transaction so two workstations never print one number) and the text
// layouts of the pre-printed invoice forms of profiles 7 (A) and 14 (B). The window gathers
// the lines, receipts and client; these routines write the bytes.
#include "core/ImpressaoTexto.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sales {

// Issuer fields the printing copies from the company row.
struct EmissorNota {
    QString RazaoSocial, Endereco, Cidade, UF, CGC, Inscricao;
};

struct NumeracaoNota {
    bool ok = false;
    QString mensagem;     // for the user when not ok
    QString documento;    // the typed number, or the new `NF` zero-padded to 5
    QString selo;         // the new `Selo`, zero-padded to 9 (profile 15: 5)
    EmissorNota emissor;
};

// The numbering step of every profile: the issuer is `Cad_Empresa`, or
// `Cad_Empresa2` on `banco2` in profile 14 for a client of `Tipo` "T".
// `Selo` always advances; `NF` advances only when no number was typed and
// the profile is not 25, past the numbers already held (NumeroNFOcupado). Profile 25 without a typed number advances nothing
// and says "Documento não determinado". Throws db::Error (nothing advanced).
// `conferir` runs first, in a transaction on `banco` that holds until the
// numbers are taken: the invoice's lines are checked there (a db::Stale
// from it advances nothing).
NumeracaoNota NumerarNota(db::Database& banco, db::Database* banco2, int perfil, const QString& tipoCliente,
                          const QString& documentoDigitado, const std::function<void()>& conferir = {});

struct ClienteNota {
    QString Nome, CGC, Endereco, Bairro, CEP, Cidade, Fone, UF, Inscricao;
};
ClienteNota LerClienteNota(db::Database& banco, const QString& cliente);

struct LinhaNota {
    QString produto, descricao, documento;
    double quantidade = 0;   // as stored: exits negative
    Currency preco;
    double icms = 0;
    double unidade = 0;      // volumes of the line
    QDate data;
};
struct RecebimentoNota {
    QString documento;
    QDate vencimento;
    Currency valor;
    double dias = 0;
};

struct DadosNotaA {
    QString documento, selo;
    ClienteNota cliente;
    QList<LinhaNota> linhas;            // the lines printed, in date order
    QList<RecebimentoNota> recebimentos;
    QDate hoje;
};
// The lines (`Estoque.Chave2`, in the given order) with their products'
// descriptions, and the client's pending receipts in their order.
QList<LinhaNota> LerLinhasNota(db::Database& banco, const QList<qint64>& linhas);
QList<RecebimentoNota> LerRecebimentosNota(db::Database& banco, const QString& cliente);

// What the invoice layout of profile 15 gets from the window besides the
// window itself: the number, "AA-" and the seal just assigned, the receipts
// (the first four print) and which CFOP label pairs show.
struct DadosNF14P {
    QString documento, selo;
    QList<RecebimentoNota> recebimentos;
    bool cfopNormal = false, cfopSubstituicao = false;
};

inline constexpr int LinhasPorPaginaNotaA = 23;
// Layout A: pages of 23 lines, the item area padded to 21 lines.
void LayoutNotaA(ImpressaoTexto& t, const DadosNotaA& d);

// ---- layout B (profile 14): the client's lines marked "P", grouped by product.
struct ProdutoNotaB {
    QString produto, descricao, unidade, mensagem;   // unidade, mensagem: the product register's
    double qtd = 0;                                  // sum of the stored quantities: exits negative
    double icms = 0, icms2 = 0;                      // rates of the register: same state / other state
    Currency precoTabela;
};
// The client's lines marked "P" (not cancelled) grouped by product, in
// product order; with a period only the lines of those days, both included.
QList<ProdutoNotaB> LerProdutosNotaB(db::Database& banco, const QString& cliente, const std::optional<QDate>& inicio,
                                     const std::optional<QDate>& fim);

struct DadosNotaB {
    QString documento, pedido;   // the "NF" and "Pedido" boxes
    EmissorNota emissor;
    ClienteNota cliente;
    QList<ProdutoNotaB> produtos;
    QList<RecebimentoNota> recebimentos;
    bool iss = false;            // "Incluir ISS?" answered yes
    QDate hoje;
};
// The form's item area holds two products (14 lines less 3, five a product).
inline constexpr int ProdutosPorPaginaNotaB = 2;
// Layout B: pages of two products, the continuation text and "**********"
// totals on every page but the last. With ISS chosen for a client of the
// issuer's city each product carries the freight service item and the ISS
// line its 5 %.
void LayoutNotaB(ImpressaoTexto& t, const DadosNotaB& d);

}
