#pragma once
// Statements with optional parts: a fixed text, named conditions that a
// window switches on with their values (always bound), and an order chosen
// from a fixed list. The total query of a list takes the same conditions, so
// the grid and its total never disagree. Nothing a user types becomes SQL
// text: conditions and orders are declared by code, and a condition on a
// column names it by an identifier that is checked.
//
//   core::ComandoSQL q(QStringLiteral("SELECT Chave2, Valor FROM CAReceber WHERE Cancelado = 'F'"),
//                      QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Cancelado = 'F'"));
//   q.condicao(QStringLiteral("Cliente"), QStringLiteral("Cliente = ?"))
//    .ordem(QStringLiteral("Vencimento"), QStringLiteral("Vencimento, Chave2"));
//   q.usar(QStringLiteral("Cliente"), {codigo});
//   q.ordenar(QStringLiteral("Vencimento"));
//   db::sql::exec(banco, q.texto(), q.valores());
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace core {

// A comparison of one column with one bound value (IsNull/NotNull take none).
enum class Operador { Igual, Diferente, Menor, MenorOuIgual, Maior, MaiorOuIgual, Contem, ComecaCom, Nulo, NaoNulo };

struct Condicao {
    QString coluna;   // an identifier ("Cliente", "CAReceber.Cliente"); anything else is refused
    Operador operador = Operador::Igual;
    QVariant valor;
};

class ComandoSQL {
public:
    // `texto`: the fixed statement (select list, tables, joins and fixed
    // conditions, with or without its own WHERE); `total`: the total query
    // over the same rows (may be empty).
    explicit ComandoSQL(QString texto, QString total = {});

    // Declares an optional condition: fixed text with "?" for its values.
    ComandoSQL& condicao(const QString& nome, const QString& texto);
    // Declares an order: the text after ORDER BY.
    ComandoSQL& ordem(const QString& nome, const QString& texto);
    // The fixed text after GROUP BY of a summing statement: it follows the
    // conditions switched on (the total query takes none).
    ComandoSQL& agrupar(const QString& texto);

    // Switches a declared condition on with its values (one per "?").
    void usar(const QString& nome, const QVariantList& valores = {});
    // Adds a column comparison (switched on at once).
    void usar(const Condicao& c);
    void remover(const QString& nome);
    bool usando(const QString& nome) const;
    void limpar();
    // One of the declared orders; an empty name leaves the statement unordered.
    void ordenar(const QString& nome);

    QString texto() const;
    QString textoTotal() const;
    QVariantList valores() const;

    // The statement (or the total) into a query dataset, the values as its
    // named parameters ":P1", ":P2" ... (the query is closed and reset).
    void aplicar(db::Query& q) const;
    void aplicarTotal(db::Query& q) const;

    // An amount column as its two-decimal text ("1234.50", "-0.10"), written
    // for each back-end so that a value search finds the same rows on all.
    static QString TextoValor(db::Backend b, const QString& coluna);
    // Declares the condition `nome` that searches the amount `coluna` for
    // what the user typed (see PadraoValor).
    ComandoSQL& condicaoValor(const QString& nome, db::Backend b, const QString& coluna);
    // The LIKE pattern for typed text in the Brazilian form ("1.234,5" looks
    // for "1234.5" anywhere in the amount's text).
    static QString PadraoValor(const QString& digitado);

private:
    struct Parte {
        QString nome, texto;
        int marcadores = 0;
        bool ativa = false;
        QVariantList valores;
    };
    QString montar(const QString& base, bool comOrdem) const;
    void aplicarEm(db::Query& q, const QString& texto) const;
    Parte* parte(const QString& nome);

    QString m_texto, m_total;
    QList<Parte> m_condicoes;
    QList<QPair<QString, QString>> m_ordens;
    QString m_ordem;
    QString m_grupo;
};

}
