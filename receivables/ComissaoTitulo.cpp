/*
 * Writes commission changes on receivable titles, each call in one transaction, so a failure on
 * one row undoes those before it.
 */
#include "receivables/ComissaoTitulo.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TitulosReceber.h"

namespace receivables {

void GravarComissaoTitulo(db::Database& banco, car::TabelaTitulos& titulo)
{
    db::inTransaction(banco, [&] {
        // Posted first, so that the percent read below is the stored one and a refused title stops
        // the stock update.
        if (titulo.state() == db::State::Edit || titulo.state() == db::State::Insert) titulo.Post();
        if (titulo.FieldByName(QStringLiteral("Criador")).AsString() != criador::VendaBalcao) return;
        const db::Field& comissao = titulo.FieldByName(QStringLiteral("ComissVendedor"));
        // A cleared percent reaches the stock lines as NULL, not as 0.
        db::sql::exec(banco, QStringLiteral("UPDATE Estoque SET ComissVendedor = ? WHERE Tipo = ? AND Chave1 = ?"),
                      {comissao.IsNull() ? QVariant() : QVariant(comissao.AsFloat()), QStringLiteral("Saída"),
                       titulo.FieldByName(QStringLiteral("Chave")).AsString()});
    });
}

void DesfazerPagamentoComissao(db::Database& banco, const QList<qint64>& chaves)
{
    db::inTransaction(banco, [&] {
        for (qint64 c : chaves) AtualizarTitulo(banco, c, CamposTitulo().nulo(QStringLiteral("PagamentoComissao")));
    });
}

}
