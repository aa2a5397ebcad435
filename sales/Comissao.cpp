/*
 * Rewrites a seller's commission percentage over a period, in stock rows, documents and
 * instalments. Alterar runs five updates inside one transaction and returns how many rows each
 * changed. The values are bound by position, so each list must follow the order of the question
 * marks in its statement.
 */
#include "sales/Comissao.h"

#include "core/SaldoEstoque.h"
#include "core/Titulos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "sales/Periodo.h"

#include <QRegularExpression>

namespace sales::comissao {

std::optional<double> LerPercentual(const QString& texto)
{
    return formato::StrToFloat(texto);
}

Resultado Alterar(db::Database& banco, const QString& vendedor, double percentual, const QDate& inicio,
                  const QDate& fim)
{
    // These values fill the question marks of periodo::Condicao. That condition closes the stock
    // statements but comes before the seller in the document ones, which is why the lists below
    // are joined in different orders.
    const QVariantList periodo = periodo::Valores(banco.backend(), inicio, fim);
    const QVariantList saidas = {estoque::tipo::Saida, estoque::tipo::Saida2};
    const auto executar = [&banco](const QString& sql, const QVariantList& valores) {
        return db::sql::exec(banco, sql, valores)->numRowsAffected();
    };
    Resultado r;
    db::inTransaction(banco, [&] {
        r = {};
        r.estoque = executar(QStringLiteral("UPDATE Estoque SET ComissVendedor = ? WHERE Vendedor = ? "
                                            "AND (Tipo = ? OR Tipo = ?) AND ")
                                 + periodo::Condicao(QStringLiteral("Data")),
                             QVariantList{percentual, vendedor} + saidas + periodo);
        // A row naming the same person as first and second seller is changed by both statements,
        // each writing its own column.
        r.estoque2 = executar(QStringLiteral("UPDATE Estoque SET ComissVendedor2 = ? WHERE Vendedor2 = ? "
                                             "AND (Tipo = ? OR Tipo = ?) AND ")
                                  + periodo::Condicao(QStringLiteral("Data")),
                              QVariantList{percentual, vendedor} + saidas + periodo);
        r.vendas = executar(QStringLiteral("UPDATE Vendas SET ComissVendedor = ? WHERE ")
                                + periodo::Condicao(QStringLiteral("Emissao")) + QStringLiteral(" AND Vendedor = ?"),
                            QVariantList{percentual} + periodo + QVariantList{vendedor});
        // Instalments are selected through their scope, by seller and period, and receive only
        // ComissVendedor; the second seller's percentage goes to stock and documents alone.
        r.parcelas = car::Alterar(banco, car::Alcance::DoVendedorNoPeriodo(vendedor, periodo),
                                      {QStringLiteral("ComissVendedor")}, {percentual});
        r.vendas2 = executar(QStringLiteral("UPDATE Vendas SET ComissVendedor2 = ? WHERE ")
                                 + periodo::Condicao(QStringLiteral("Emissao")) + QStringLiteral(" AND Vendedor2 = ?"),
                             QVariantList{percentual} + periodo + QVariantList{vendedor});
    });
    return r;
}

}
