#pragma once
// Where a product's stock lies: its storage places and the fraction rows
// that set a quantity apart under a new storage description. No widget here.
#include "core/SaldoEstoque.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace armazenamento {

// The storage places of a product holding stock: rows live or reserved
// ("F", "R") that name a place, grouped by place, the places whose sum is
// above 0, in place order.
QList<estoque::SaldoArmazenamento> Armazens(db::Database& banco, const QString& produto);

// The typed quantity as the dialog reads it ("0" + the text, the Brazilian
// way: "0,5", ",5", "" all read); nullopt when it is no number.
std::optional<double> LerQuantidade(const QString& digitada);

inline const QString MensagemQuantidadeInvalida = QStringLiteral("Qauntidade inválida");
inline const QString MensagemSemDescricao = QStringLiteral("Descrição não determinada");
inline const QString MensagemSemQuantidade = QStringLiteral("Quantidade não determinada");
inline const QString MensagemSucesso = QStringLiteral("Processo realizado com sucesso");
inline const QString ChaveFracao = QStringLiteral("Fraca");

// A fraction set apart from a storage place ("Venda fracionada"): +q under
// the typed description and, unless the description is "ZERAR" in any case,
// -q at the place it came from (an empty place is NULL), in one transaction.
// Both rows are reserved ("R"): the new place is listed among the product's
// places and the product's stock stays what it was.
struct Fracao {
    QString produto;
    QString armazem;      // the place picked in the list (may be empty)
    QString descricao;    // the new storage description
    double quantidade = 0;
    QDate data;           // today when invalid
};
// Returns the number of rows written. Throws db::Error.
int GravarFracao(db::Database& banco, const Fracao& f);

// The fraction typed on a freight document: one reserved "Fração" row of
// the document's product under its key and issue date (listed, never stock).
struct FracaoDocumento {
    QString chave;        // the document key (`Chave1`)
    QDate emissao;
    QString produto;
    QString descricao;
    double quantidade = 0;
};
void GravarFracaoDocumento(db::Database& banco, const FracaoDocumento& f);

}
