#pragma once
// Loans of goods to or from a client ("Empréstimo" rows of `Estoque` in the
// main database). The windows gather what the clerk typed; the rules here
// write it.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace emprestimo {

enum class Direcao { Entrada, Saida };

// Sign of a loan row: an exit is always negative, whatever was typed; an
// entry keeps the typed signs.
double QuantidadeComSinal(Direcao d, double digitada);

// What the clerk typed on the loan window.
struct Emprestimo {
    QDate data;                 // empty: today
    QString produto, cliente, documento, lote, descricao;
    double quantidade = 0, unidade = 0;
};

// Refusal of a post: "Cliente e produto precisam ser determinados." when
// either code is empty, else empty text.
QString ValidarEmprestimo(const Emprestimo& e);

// Writes a new loan row (or rewrites `chave2`'s, which must be a loan row of
// the same direction) in one transaction: signs, `Preco` = the product's
// `Preco_Tabela`, `Faturado` "6"/"7", `Chave1` "Empre", `Tipo` "Empréstimo",
// `Historico` "Empréstimo - " + the client's name, `Responsavel` = the login
// name, `PCadastro` = the product's stock before the row. Throws db::Error
// with the refusal's message.
// A written row (`chave2` not 0) must still be a live loan of the direction
// and, with `lido`, hold what the window read: another workstation's change
// or deletion throws db::Stale and nothing is written.
struct EmprestimoLido {
    QString produto, cliente;
    double quantidade = 0;   // as stored (an exit negative)
};
void GravarEmprestimo(db::Database& banco, Direcao d, const Emprestimo& e, qlonglong chave2 = 0,
                      const std::optional<EmprestimoLido>& lido = std::nullopt);

// Condition (fixed text) that picks the loan rows of a direction; a window
// browses, edits and deletes only these.
QString CondicaoEmprestimos(Direcao d);
// True when `chave2` is a live loan row of the direction.
bool EhEmprestimo(db::Database& banco, Direcao d, qlonglong chave2);
// Deletes a loan row of the direction (nothing else); as GravarEmprestimo,
// db::Stale when it is no longer the loan the window read.
void ExcluirEmprestimo(db::Database& banco, Direcao d, qlonglong chave2,
                       const std::optional<EmprestimoLido>& lido = std::nullopt);

struct LinhaComprovante {
    QString produto, descricao, documento, lote;
    double quantidade = 0;   // as printed: an exit's absolute value
    Currency custo;          // the product's register cost
};
// The receipt's rows: live loan rows of the direction dated `dia` for the client.
QList<LinhaComprovante> LinhasComprovante(db::Database& banco, Direcao d, const QString& cliente, const QDate& dia);
// Total cost printed on the receipt: the sum of the listed unit costs (two
// rows of 3 units at 10,00 give 20,00), rounded once to cents.
Currency TotalCusto(const QList<LinhaComprovante>& linhas);
double TotalQuantidade(const QList<LinhaComprovante>& linhas);
inline const QString SemRegistros = QStringLiteral("Não há registros para serem impressos!!");

}
