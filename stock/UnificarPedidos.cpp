/*
 * Merges one supplier's purchase orders into a single order and puts the user dialogue around that
 * merge. RegistrarUnificacao binds the command name to UnificarPedidosCompra, which picks the
 * supplier, asks for confirmation and calls UnificarPedidos. The merge reads the order keys once,
 * then works from that list in one transaction that is committed at the very end.
 */
#include "stock/UnificarPedidos.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QDialog>
#include <memory>

namespace pedidoscompra {

Unificacao UnificarPedidos(db::Database& banco, const QString& fornecedor,
                           const std::function<void(const QString&)>& aposPedido)
{
    Unificacao r;
    db::Transaction t(banco);
    QStringList chaves;
    {
        // The inner block closes the statement before the updates start on the same connection.
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Chave FROM PedidoCompras WHERE Fornecedor = ? ORDER BY Chave"), {fornecedor});
        while (st->next()) chaves << st->value(0).toString();
    }
    // Returning here leaves the transaction uncommitted, but nothing has been written yet.
    if (chaves.size() < 2) return r;
    r.destino = chaves.takeFirst();
    for (const QString& chave : chaves) {
        // Lines and instalments are moved before the head is deleted, so they are not left
        // pointing at a missing key.
        db::sql::exec(banco, QStringLiteral("UPDATE MovimentoPedidos SET Chave1 = ? WHERE Chave1 = ?"), {r.destino, chave});
        db::sql::exec(banco, QStringLiteral("UPDATE CAPPedidos SET Chave = ? WHERE Chave = ?"), {r.destino, chave});
        db::sql::exec(banco, QStringLiteral("DELETE FROM PedidoCompras WHERE Chave = ?"), {chave});
        r.removidos << chave;
        if (aposPedido) aposPedido(chave);
    }
    t.commit();
    return r;
}

void UnificarPedidosCompra(db::Database& banco)
{
    const std::optional<ui::Escolha> escolha = comandos::Consultar(QStringLiteral("TFFornecedores2"));
    const QString fornecedor = escolha ? escolha->codigo.trimmed() : QString();
    if (fornecedor.isEmpty()) return;
    ui::ExecutarAcao([&] {
        QString nome;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"), {fornecedor});
            if (st->next()) nome = st->value(0).toString().trimmed();
        }
        if (!ui::Confirmar((nome.isEmpty() ? fornecedor : nome) + QLatin1Char('\n') + PerguntaUnificar)) return;
        Unificacao u;
        {
            // The wait cursor ends with this block, before the result message opens.
            ui::CursorEspera espera;
            u = UnificarPedidos(banco, fornecedor);
        }
        ui::ShowMessage(u.destino.isEmpty() ? MensagemNadaUnificar : MensagemUnificado);
    });
}

void RegistrarUnificacao()
{
    comandos::RegistrarRotina(QStringLiteral("UnificarPedidosCompra"), [] {
        // The database is chosen when the command runs, not at registration.
        UnificarPedidosCompra(DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1);
    });
}

}
