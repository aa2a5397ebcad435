/*
 * Ranks products by sales and gives each a letter from the running sum. The sales are read in full
 * first, because the total must be known before the first letter can be decided; then old letters
 * are cleared and new ones written in the same transaction. The products dataset is refreshed only
 * after that, and only in Browse state, so a row being edited is left alone.
 */
#include "registrations/UCurvaABCProdutos.h"

#include "registrations/URelatoriosEtiquetas.h"
#include "core/BancoDados.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <utility>
#include <vector>

namespace curva {

// Both limits are strict: with a total of 1000, a sum of 649 gives "A", 650 gives "B" and 900
// gives "C". The 128-bit integers leave room for the multiplications.
QChar LetraCurva(Currency soma, Currency total)
{
    // 0.65 x total > soma  <=>  65 x total > 100 x soma, in whole ten-thousandths.
    const __int128 s = __int128(soma.raw()) * 100;
    const __int128 t = total.raw();
    if (t * 65 > s) return u'A';
    if (t * 90 > s) return u'B';
    return u'C';
}

ResultadoCurva CurvaABCProdutos(db::Database& banco)
{
    ResultadoCurva r;
    db::inTransaction(banco, [&] {
        r = {};
        // Sales per product, largest first; the total is the sum of them all.
        std::vector<std::pair<QString, Currency>> vendas;
        Currency total;
        {
            // The descending order is what makes the running sum start with the best sellers; the
            // product code as second key settles ties the same way on every run.
            db::sql::Statement st = db::sql::exec(banco,
                                                  QStringLiteral("SELECT Produto, SUM(Quantidade * Preco * (-1)) Venda\n"
                                                                 "FROM Estoque\n"
                                                                 "WHERE (Tipo = ? OR Tipo = ?)\n"
                                                                 "  AND Cancelado = 'F'\n"
                                                                 "GROUP BY Produto\n"
                                                                 "ORDER BY 2 DESC, 1"),
                                                  {QStringLiteral("Saída"), QStringLiteral("Saída2")});
            while (st->next()) {
                const Currency v = Currency::fromDouble(st->value(1).toDouble());
                vendas.emplace_back(st->value(0).toString(), v);
                total += v;
            }
            db::sql::checkFetch(*st);
        }

        // Clearing first removes the letters of products that no longer have sales, which the loop
        // below never visits.
        db::sql::exec(banco, QStringLiteral("UPDATE Cad_Produtos SET Curva = ''"));
        Currency soma;
        // Sales of 600, 200, 150 and 50 total 1000; the running sums 600, 800, 950 and 1000 give
        // "A", "B", "C" and "C".
        for (const auto& [produto, venda] : vendas) {
            // A product missing from the register keeps its share in the sum.
            soma += venda;
            const QChar letra = LetraCurva(soma, total);
            const db::sql::Statement st = db::sql::exec(
                banco,
                QStringLiteral("UPDATE Cad_Produtos SET Curva = ? WHERE Produto = ? AND Produto <> '0000' AND Servico = 'F'"),
                {QString(letra), produto});
            // No row matched: the product is unregistered, a service or "0000", so it is not
            // counted in the result.
            if (st->numRowsAffected() <= 0) continue;
            (letra == u'A' ? r.A : letra == u'B' ? r.B : r.C) += 1;
        }
    });
    // Windows showing the products register see the new letters.
    if (DataModule1 && DataModule1->TProdutos.state() == db::State::Browse) DataModule1->TProdutos.Refresh();
    return r;
}

}

void TMICurvaProdutosClick()
{
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        curva::CurvaABCProdutos(bd::Bancos().Database1);
    })) return;
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}
