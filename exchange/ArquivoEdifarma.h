#pragma once
// The EDI invoice file "Edifarma.txt" ("INVOIC" layout) of one client over a
// period: a header "00", then per sale a document "01", one "02" per
// instalment, one "03" per item and the totals "04". Records are 400
// characters, Windows-1252 (texts as stored, accents kept), CR LF.
//
// Field kinds of the record tables:
//   A(n)  text left-aligned, blank-filled, cut to n;
//   N(n)  an amount in cents (exact, halves to even), zero-padded; a
//         negative amount keeps the width: "-" and n - 1 digits;
//   Z(n)  a whole number zero-padded the same way;
//   D     a date "yyyyMMdd";
//   digits(x) the digits of a text.
// A number that does not fit its field stops the run with a message naming
// the sale; nothing is written then.
//
// The records are built from plain values (VendaEdifarma ...), read from the
// database by LerVendasEdifarma; the file is written under a temporary
// name in the export folder and renamed when complete, and only then the
// file number of the setting advances.
#include "exchange/ExportacaoContabil.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace exportacao {

inline constexpr int TamanhoRegistroEdifarma = 400;
inline const QString NomeArquivoEdifarma = QStringLiteral("Edifarma.txt");
// The number of the next file: [Quorel] SequencialEdifarma of the ini.

// A factor of the file (a quantity, a rate, a client's factor) as the
// decimal it was stored or written as: 0.6754071 is exactly 6754071/10^7.
// Every amount of the file is worked out exactly from such factors and
// rounded once, to cents, halves to even, by the field that writes it.
Exact FatorEdifarma(double fator);

struct EmpresaEdifarma {
    QString CGC, UF, Inscricao, SerieNF, ModeloNF;
};

struct ParcelaEdifarma {
    QDate Vencimento;
    Currency Valor;
};

// An item: an "Saída2"/"Saída3" stock row of the sale with its product.
struct ItemEdifarma {
    QString Produto, Cliente, Lote;
    QString Referencia, CF, Unidade;   // of the product register
    double Qtd = 0;                    // Quantidade x -1
    Currency Preco;
    double ICMS = 0, IPI = 0, Desconto = 0;
    Exact Valor() const;   // Qtd x Preco
};

struct VendaEdifarma {
    QString Chave, Documento, Pedido, Frete, CFOP;
    QDateTime Emissao, Saida;
    double DescontoPer = 0;
    double Bruto = 0;
    QString Observacoes;        // the client's
    QString CGCCliente;
    double Objetivo = 0;        // the client's, days from the exit to the due date
    QString CGCFornecedor, RazaoSocial;   // the carrier's
    QString ICMSubst;
    Currency ICMSubstValor;
    // Sums over every stock row of the sale.
    double TotalUnidade = 0;
    Exact TotalFatura, TotalDescontos, TotalICMS, TotalIPI;
    QList<ParcelaEdifarma> parcelas;
    QList<ItemEdifarma> itens;
};

// A stock row of a sale as the sums take it (every type).
struct LinhaEstoqueEdifarma {
    double Quantidade = 0, Unidade = 0;
    Currency Preco;
    double ICMS = 0, IPI = 0, Desconto = 0;
};
// Adds one stock row to the sale's sums (`DescontoValor` of the sale is
// added once by the reader).
void SomarEstoqueEdifarma(VendaEdifarma& v, const LinhaEstoqueEdifarma& e);

// The client rules of the tax fields, one line per client code (the
// `Cliente` of the item row; in record "04" of the sale's last item).
struct RegraClienteEdifarma {
    QString cliente;
    double fatorBaseICMS = 0;    // ICMS base of an item under substitution (0: none)
    double fatorBaseST = 0;      // substitution base of an item and of the sale under substitution (0: none)
    bool semST = false;          // substitution base and totals written as zeros
    QString produtoSemST;        // ... only for this product (empty: any)
    bool reduzTotais = false;    // base and ICMS totals less 5.68 %, the discount and 9.9 %
};
const QList<RegraClienteEdifarma>& RegrasClientesEdifarma();

// The records, in order. `numero` is the file number, `hoje` the day the
// file is written (the header's year). Throws Erro naming the sale when a
// number or an amount does not fit its field.
QString RegistroCabecalhoEdifarma(int numero, const QDate& hoje, const EmpresaEdifarma& empresa, const QString& cgcCliente);
QStringList RegistrosVendaEdifarma(const VendaEdifarma& v, const EmpresaEdifarma& empresa);

// The sales of `cliente` issued in [inicio, final], not cancelled, with
// their instalments, items and sums, in the order of issue.
QList<VendaEdifarma> LerVendasEdifarma(db::Database& banco, const QString& cliente, const QDate& inicio,
                                       const QDate& final);
EmpresaEdifarma LerEmpresaEdifarma(db::Database& cadastros);

struct ParametrosEdifarma {
    QString cliente;   // Cad_Clientes.Cliente
    QDate inicio, final;
};
struct ResultadoEdifarma {
    QString caminho;
    int numero = 0;         // the number written in the header
    int vendas = 0;
};
// Reads the file number of the setting, writes the file and then stores
// the number plus one. Throws Erro or db::Error; a failed run leaves no
// file of its own and the number as it was.
ResultadoEdifarma GerarEdifarma(db::Database& banco, db::Database& cadastros, const ParametrosEdifarma& p,
                                const Destino& destino);

}
