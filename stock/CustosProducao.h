#pragma once
// What production costs: the cost routine of an order (raw material,
// labour and machines spread over the quantity made), the lot cost a raw
// material takes when posted, and the standard cost of a formula.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace producao {

inline const QString MensagemCustoCalculado = QStringLiteral("Processo realizado com sucesso.");
inline const QString PerguntaAlterarCusto = QStringLiteral("Alterar preços de custo no cadastro?");

// Machine cost of a line: `Tempo` (a fraction of a day) x 24 x the hourly
// value, exactly, rounded once to four places (halves to even).
Currency CustoMaquina(Currency valorHora, double tempo);
// The unit cost of a run: the exact total over the quantity made, rounded
// once to four places (halves to even); 0 when nothing was made.
Currency CustoUnitario(const Exact& total, const Exact& quantidade);

// The cost of a lot of `produto` up to `ate`: the `CustoLote` of its
// purchase entries and of the finished rows of other orders than
// `producao`, the latest by `Data`, then `Chave2`. None without a lot, a
// qualifying row or a cost.
std::optional<Currency> CustoDoLote(db::Database& banco, const QString& producao, const QString& produto,
                                    const QString& lote, const QDate& ate);

struct ResultadoCusto {
    Currency total;          // raw material, labour and machines (four places)
    double quantidade = 0;   // made
    Currency unitario;       // total / quantity made (CustoUnitario); 0 when nothing was made
};
// The cost routine of an order, in one transaction: every finished row
// gets the unit cost in `Custo` and `CustoLote` (and an audit row). With
// profile switch 3 checked `alterarCadastro` is asked; "Sim" also writes
// the products' register cost and, when the order has a lot, the cost of
// that lot's later "Saída2" rows; "Não" writes neither. A finished product
// missing from the register is skipped.
ResultadoCusto CalcularCustoProducao(db::Database& banco, db::Database& cadastros, const QString& producao,
                                     const std::function<bool()>& alterarCadastro);

// The standard unit cost of a formula: energy, flat labour, raw materials at
// their register cost, labour and machine lines, over the first product
// line's quantity. None when that quantity is not above zero.
std::optional<Currency> CustoPadrao(db::Database& banco, db::Database& cadastros, const QString& transformacao);

// Fills the cost hooks of the formula editor and the production window.
void InstalarCustos();

}
