/*
 * Keeps a title's follow-up notes and its flag in step. Adding a note inserts the row and sets the
 * flag in one transaction; the later check reads the first note and resets the flag when there is
 * no text in it. Both flag changes go through AtualizarTitulo.
 */
#include "receivables/AcompanhamentoCobranca.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TitulosReceber.h"

namespace receivables {

void MarcarAcompanhamentoCobranca(db::Database& banco, qint64 chave2)
{
    AtualizarTitulo(banco, chave2, CamposTitulo().definir(QStringLiteral("Acompanhamento"), QStringLiteral("T")));
}

bool AdicionarAcompanhamentoCobranca(db::Database& banco, qint64 chave2, const QString& historico,
                                     const QString& responsavel, const QDateTime& momento)
{
    if (historico.trimmed().isEmpty()) return false;
    // Drops the milliseconds: 10:20:30.456 is stored as 10:20:30.
    const QDateTime semMs(momento.date(), QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
    db::inTransaction(banco, [&] {
        // The title's chave2 goes into the note's Chave1; the note's own Chave2 gives the reading
        // order in ConferirAcompanhamentoCobranca.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO AcompanhamentoCobranca (Chave1, Data, Responsavel, Historico) "
                                     "VALUES (?, ?, ?, ?)"),
                      {chave2, db::sql::toDb(banco.backend(), db::FieldType::DateTime, semMs), responsavel.left(50),
                       historico.left(255)});
        MarcarAcompanhamentoCobranca(banco, chave2);
    });
    return true;
}

bool ConferirAcompanhamentoCobranca(db::Database& banco, qint64 chave2)
{
    // Starts true so that a title without notes is cleared; a NULL note reads as empty too. The
    // inner block ends the query before the title is updated.
    bool limpar = true;
    {
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Historico FROM AcompanhamentoCobranca WHERE Chave1 = ? ORDER BY Chave2"), {chave2});
        if (q->next()) limpar = q->value(0).toString().isEmpty();
    }
    if (!limpar) return false;
    AtualizarTitulo(banco, chave2, CamposTitulo().definir(QStringLiteral("Acompanhamento"), QStringLiteral("F")));
    return true;
}

}
