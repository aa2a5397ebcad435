/*
 * Replaces one title's nosso número with the typed text and logs the change in the same
 * transaction. The old number and the document are read first for the log, then the row is locked
 * against the number shown, and only then written.
 */
#include "receivables/NossoNumeroDigitado.h"

#include "core/Numeracao.h"
#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace receivables {

std::optional<QString> GravarNossoNumeroDigitado(db::Database& banco, qint64 chave2, const QString& texto,
                                                 const QVariant& mostrado)
{
    // Cut by characters, not bytes: an accented letter counts once.
    const QString novo = texto.left(LarguraNossoNumero);
    // Stays empty unless the lambda reaches its last line.
    std::optional<QString> gravado;
    db::inTransaction(banco, [&] {
        QString documento, anterior;
        {
            db::sql::Statement q = db::sql::exec(
                banco, QStringLiteral("SELECT Documento, NossoNumero FROM CAReceber WHERE Chave2 = ?"), {chave2});
            // Tested before the lock, so a missing title gives nullopt and not db::Stale.
            if (!q->next()) return;
            documento = q->value(0).toString().trimmed();
            anterior = q->value(1).isNull() ? QString() : q->value(1).toString();
        }
        // Still the number the clerk saw, held until the commit.
        db::Expect(banco, QStringLiteral("CAReceber"))
            .equals(QStringLiteral("Chave2"), chave2)
            .equals(QStringLiteral("NossoNumero"), mostrado)
            .lock();
        car::GravarNossoNumero(banco, chave2, novo);
        // At full width this is 3 + 20 + 4 + 20 = 47 characters.
        core::RegistrarLogSeguranca(banco, QStringLiteral("CAReceber"), documento,
                                    // Old and new number fit the 50 characters of Operacao.
                                    QStringLiteral("NN ") + anterior + QStringLiteral(" -> ") + novo,
                                    QStringLiteral("Inserir Nosso Número bancário"));
        gravado = novo;
    });
    return gravado;
}

}
