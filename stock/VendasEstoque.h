#pragma once
// Sales and stock consultation: what the two models of "Consulta de vendas /
// estoque" read, with no widget in it.
//
// The product list is one statement: fixed columns and joins, one search
// condition chosen by the search mode (its text always a bound value; LIKE
// patterns built here with the user's % and _ escaped, compared upper case
// so "válvula" finds "VÁLVULA"), the group and supplier filters and the
// similar-products view as switchable conditions, and an order from a fixed
// list. The figures (stock, reservations, supplier orders, production) are
// grouped sums for the products of one screen, never one statement per row.
#include "core/ComandoSQL.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vendasestoque {

// The search modes in the order the "Localizar por" button cycles them.
// Model 01 has no bar-code step and calls the reference "Referência
// auxiliar" (it searches the reference text).
enum class Modo { Codigo, Descricao, Aplicacao, Referencia, Fornecedor, Grupo, CodigoBarras };
enum class Modelo { M01, M02 };

QString LegendaModo(Modo m, Modelo modelo);
Modo ProximoModo(Modo m, Modelo modelo);

// One product row of the consultation, with the figures filled in for the
// rows already summed.
struct Figuras {
    double estoque = 0;      // live stock rows
    double volumes = 0;
    double reservas = 0;     // open "Saída2" order lines below zero, positive
    double previsoes = 0;    // open "Entrada" order lines (ordered from suppliers)
    double emProducao = 0;   // open productions of the product
    double saldo() const { return estoque - reservas; }
};

struct Produto {
    QString produto, referencia, descricao, aplicacao, localizacao, embalagem, unidade, grade;
    QString fornecedor, fantasia, grupo, codigoBarras;
    Currency precoTabela, grosso, custo, ucusto;
    QDateTime uvenda;
    double margens[4] = {0, 0, 0, 0};   // PrecoTabela02 to PrecoTabela05 (percentages)
    // The prices shown are computed exactly and rounded once to the cent,
    // halves to even.
    Currency cartao() const;             // Preco_Tabela x 1.08
    // Custo + Custo x the margin / 100, for "Preço 02" (0) to "Preço 05" (3).
    Currency precoMargem(int i) const;
};

struct Similares {
    bool ativo = false;
    bool porTabela = false;   // ProdutosSimilares holds rows; else the same reference
    QString produto, referencia;
};

// What model 02 lists: the mode (it gives the order), the mode and text of
// the last Enter (empty: no search condition), the filters and the similar
// view.
struct Busca {
    Modo modo = Modo::Codigo;
    Modo modoTexto = Modo::Codigo;
    QString texto;
    std::optional<QString> grupo, fornecedor;
    Similares similares;
};

// The product statement of model 02. `produtoCodigoBarras`: the product the
// bar-code table gave for the typed code (empty: the product's own code is
// compared).
core::ComandoSQL ConsultaModelo02(const Busca& b, const QString& produtoCodigoBarras = {});
// The product of an extra bar code (table `CodigoBarras`); empty when none.
QString ProdutoDoCodigoBarras(db::Database& banco, const QString& codigo);
// Runs the model 02 search: the bar-code table first, then the statement.
QList<Produto> ProdutosModelo02(db::Database& banco, const Busca& b);

// Model 01: every active product that is not a service, in code order.
QList<Produto> ProdutosModelo01(db::Database& banco);
// Model 01's "Aplicação" search: the text split at ";" into a description
// part and an application part, both contained (case-insensitive).
QList<Produto> ProdutosPorAplicacao(db::Database& banco, const QString& texto);

// The figures of `produtos` (the rows of one screen) by one grouped
// statement per table. Products without rows are absent (0).
QHash<QString, Figuras> FigurasProdutos(db::Database& banco, const QStringList& produtos);

// The row whose field of mode `m` begins with `texto` (case-insensitive),
// -1 when none.
int Localizar(const QList<Produto>& lista, Modo m, const QString& texto);
// The row whose reference contains `texto` (case-insensitive), -1 when none.
int LocalizarReferenciaContida(const QList<Produto>& lista, const QString& texto);
// Model 01's exact key search on the current order's first field.
int LocalizarExato(const QList<Produto>& lista, Modo m, const QString& texto);
// The sort of model 01 by its mode's order.
void Ordenar(QList<Produto>& lista, Modo m);

// Price table of model 01: its titles and percentages and how many of them
// show (the last filled title gives the count).
struct TabelaPrecos {
    QString titulos[6];
    double percentuais[6] = {0, 0, 0, 0, 0, 0};
    int visiveis = 0;
    // Preco_Tabela + Preco_Tabela x Percentual / 100, to the cent (halves to even).
    Currency preco(const Produto& p, int i) const;
};
TabelaPrecos LerTabelaPrecos(db::Database& banco);

// Text of a quantity as the figures show it ("#,##0.###").
QString TextoQuantidade(double v);

}
