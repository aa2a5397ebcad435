#pragma once
// The duplicatas of a freight document printed as text on the
// installation's pre-printed duplicata paper, one routine per form. Each
// writes one title (the caller opened the slip printer in Windows-1252 and
// stores the title's update afterwards); the payer block mixes the
// document's client with the title's billing address as the forms were
// laid out.
#include "bankcollection/TituloCobranca.h"
#include "core/ImpressaoTexto.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The freight document (TVendas) with its client's lookups.
struct DocumentoDuplicataFrete {
    QString Chave, Documento, Cliente, Pedido, Vendedor, Observacoes;
    QDate Emissao;
    // Of the document's client.
    QString Nome, Endereco, Bairro, Cidade, CEP, Estado, Fone, CGC, Inscricao;
};
// The document with its client; nullopt when there is no such document.
std::optional<DocumentoDuplicataFrete> LerDocumentoDuplicataFrete(db::Database& banco, const QString& chave);

// The address of the client register (profile 51's second block).
struct ClienteDuplicataFrete {
    QString Endereco, Bairro, Cidade, CEP, UF;
};
ClienteDuplicataFrete LerClienteDuplicataFrete(db::Database& banco, const QString& cliente);

// Which text form the profile switches choose: the first checked of 7, 23,
// 11, 51, 4 or 5, 64, 67, 78; nullopt when none (a report layout prints).
enum class FormaDuplicataFrete { NF07, NF23, NF11, NF51, NF04, NF64, NF67, NF78 };
std::optional<FormaDuplicataFrete> EscolherFormaDuplicataFrete(const std::function<bool(int)>& ativo);
// Forms 23 and 78 print every title of the document from the first; the
// others from the current one.
bool FormaDesdeOPrimeiro(FormaDuplicataFrete f);

// The amount in words these forms print ("cincoenta", accents removed).
QString ExtensoDuplicataFrete(Currency valor);

// What one title of a run needs beyond itself.
struct ContextoDuplicataFrete {
    DocumentoDuplicataFrete V;
    ClienteDuplicataFrete C;        // NF51
    EmpresaCobranca E;              // NF51
    Currency Total;                 // NF23: T; NF78: S
    QString LocalEmissao;           // NF11
};

// Writes the lines of one title on its form; NF78's opening codes are
// written once by AbrirDuplicataFrete.
void DuplicataFrete(ImpressaoTexto& s, FormaDuplicataFrete f, const ContextoDuplicataFrete& c, const TituloReceber& r);
// What a form writes once after the printer is opened (NF78: ESC "x0", DC2).
void AbrirDuplicataFrete(ImpressaoTexto& s, FormaDuplicataFrete f);

// NF78's S: the sum of the document's titles with PP "T" and the origins
// 0, 2, PA, I and UA.
Currency SomaTitulosNF78(db::Database& banco, const QString& chave);
