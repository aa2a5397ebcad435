#pragma once
// Loans of goods to or from a client ("Empréstimo" rows of `Estoque`) and
// transfers between branches (heads in `Transferencias`, product rows of
// type "Transferên"), both kept in the database the caller hands in: loans
// in the main database, transfers in the `Filial` connection. The windows
// gather what the clerk typed; the rules here write it.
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
// Total cost printed on the receipt: the sum of quantity x unit cost,
// exactly, rounded once to cents (half away from zero).
Currency TotalCusto(const QList<LinhaComprovante>& linhas);
double TotalQuantidade(const QList<LinhaComprovante>& linhas);
inline const QString SemRegistros = QStringLiteral("Não há registros para serem impressos!!");

}

namespace transferencia {

using emprestimo::Direcao;

// Creates `Transferencias`, `Estoque` and `Filiais` in the `Filial` database
// when they are missing (a database of its own at first use).
void PrepararBanco(db::Database& filial);

// The next transfer number: the larger of the highest numeric `Chave1` of
// the "Transferên" rows (leaving out "Trans") and the last head's `Chave`,
// plus one, five digits.
QString ProximoNumero(db::Database& filial);

// Creates a head of the direction with the next number, today's date and the
// login name, in one transaction; a number another workstation took
// between the read and the insert is skipped. Returns the number.
QString CriarCabecalho(db::Database& filial, Direcao d);

// A product row of head `chave` for branch `filialCodigo`; products are
// looked up in `cadastros` (the main database). Returns the refusal's
// message ("O produto precisa ser determinado.", "Produto não encontrado")
// without writing, else writes the row and returns empty text.
QString GravarLinha(db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo, const QString& produto, double quantidade,
                    const QString& clienteAnterior = {});

// The same rules for a row typed in the transfer window's grid, run before
// it is posted: the refusal's message, or empty text with the row's fields
// set. A row already posted keeps its fields, but an exit's quantity stays
// negative and a product typed over it takes that product's cost.
QString RegrasLinha(db::Dataset& linha, db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo);

// Pending rows of a head to "9" and the head removed, one transaction. The
// head must still be there and, with `pendentes`, hold that many pending
// rows (those the window lists); else db::Stale, nothing written.
void Confirmar(db::Database& filial, Direcao d, const QString& chave, std::optional<int> pendentes = std::nullopt);
// The head and its pending rows removed, one transaction; the head must
// still be there (db::Stale).
void ExcluirCabecalho(db::Database& filial, Direcao d, const QString& chave);

struct LinhaComprovante {
    QString produto, descricao, grupo;   // grupo: the product group's description
    double quantidade = 0;   // absolute value
    Currency preco;
    // QTD × Preco, exactly; the receipt prints it rounded once to cents.
    Exact total() const { return Exact::fromDouble(quantidade) * Exact(preco); }
};
// The receipt's sum of QTD × Preco, exactly, rounded once to cents (half away from zero).
Currency TotalComprovante(const QList<LinhaComprovante>& linhas);
// The receipt's rows: pending rows of the head for the branch, read from `Filial`.
QList<LinhaComprovante> LinhasComprovante(db::Database& filial, db::Database& cadastros, Direcao d,
                                          const QString& chave, const QString& filialCodigo);
// The branch's name in `Filiais` of the `Filial` database.
QString NomeFilial(db::Database& filial, const QString& filialCodigo);

}
