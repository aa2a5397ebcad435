/*
 * Changes a few CAReceber columns at a time and sums titles for display. The commands on a list of
 * titles describe their change once in a CamposTitulo and hand it to atualizarTodosManutencao,
 * which makes its checks and then writes title by title in one transaction. The commands on one
 * title call AtualizarTitulo themselves; those that first have to read the row, such as the undo
 * of a pending title and the mark toggle, do the read and the write in the same transaction. The
 * sums only read.
 */
#include "receivables/ManutencaoTitulos.h"

#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TitulosReceber.h"

namespace receivables {

namespace {

// The same change on every title of `chaves`, all of them or none, on the
// titles as the list showed them; `abertos`: they must still be open.
void atualizarTodosManutencao(db::Database& banco, const QList<qint64>& chaves, const CamposTitulo& campos,
                              const std::optional<ValoresVistos>& vistos, bool abertos = false)
{
    // Both checks stand before the first write, so a db::Stale from either one leaves the loop
    // unreached.
    db::inTransaction(banco, [&] {
        if (abertos) TitulosAbertos(banco, chaves).lock();
        if (vistos) ExigirValoresVistos(banco, *vistos);
        for (qint64 c : chaves) AtualizarTitulo(banco, c, campos);
    });
}

// A typed text stored as typed: an empty box writes an empty text, never NULL.
QVariant textoDigitadoManutencao(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

}

void AlterarPortador(db::Database& banco, const QList<qint64>& chaves, const QString& operacao,
                     const QString& planoContas, const std::optional<ValoresVistos>& vistos)
{
    CamposTitulo c;
    c.nulo(QStringLiteral("NossoNumero"));
    // With an empty `planoContas` the column stays out of the update, so each title keeps the
    // account it has instead of having it blanked.
    if (!planoContas.isEmpty()) c.definir(QStringLiteral("PlanoContas"), planoContas);
    c.definir(QStringLiteral("Portador"), operacao);
    // A settled title's bearer is the operation that received its money.
    atualizarTodosManutencao(banco, chaves, c, vistos, true);
}

void AlterarTipoRecebimento(db::Database& banco, const QList<qint64>& chaves, const QString& tipo,
                            const std::optional<ValoresVistos>& vistos)
{
    // `abertos` keeps its default here, so a settled title takes the new type too; only `vistos`,
    // when given, can stop the change.
    atualizarTodosManutencao(banco, chaves, CamposTitulo().definir(QStringLiteral("Tipo"), tipo), vistos);
}

void CancelarCobranca(db::Database& banco, const QList<qint64>& chaves, const std::optional<ValoresVistos>& vistos)
{
    atualizarTodosManutencao(banco, chaves, CamposTitulo().nulo(QStringLiteral("Cobranca")), vistos);
}

bool EhPendencia(db::Database& banco, qint64 chave2)
{
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Origem FROM CAReceber WHERE Chave2 = ?"), {chave2});
    // A title that is gone answers false, the same as one of another origin.
    return q->next() && q->value(0).toString() == origem::PendenciaEstoque;
}

void DesfazerPendencia(db::Database& banco, qint64 chave2)
{
    db::inTransaction(banco, [&] {
        // Still the pending title the list showed (its undo deletes it).
        db::Expect(banco, QStringLiteral("CAReceber"))
            .equals(QStringLiteral("Chave2"), chave2)
            .equals(QStringLiteral("Origem"), origem::PendenciaEstoque)
            .lock();
        QString chave;
        {
            // The key has to be read before car::Excluir, which deletes the titles it is read
            // from.
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Chave FROM CAReceber WHERE Chave2 = ?"), {chave2});
            if (!q->next()) return;
            chave = q->value(0).toString();
        }
        // The billed rows carry the document key as a number; a key that is
        // no number names no stock row.
        bool numero = false;
        // " 123 " gives 123. "12A" leaves `numero` false: the stock update is skipped, but the
        // titles of that key are still deleted below.
        const qlonglong n = chave.trimmed().toLongLong(&numero);
        // CCadastro is compared as a Money value, so the key goes through Currency and toDb
        // instead of being bound as a plain integer.
        if (numero)
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Faturado = ? WHERE Tipo = ? AND CCadastro = ?"),
                          {QStringLiteral("2"), QStringLiteral("Saída"),
                           db::sql::toDb(banco.backend(), db::FieldType::Money, qlonglong(Currency::fromInt(n).raw()))});
        car::Excluir(banco, car::Alcance::DaOrigem(origem::PendenciaEstoque, chave));
    });
}

QString AlternarMarca(db::Database& banco, qint64 chave2)
{
    // Stays null when the title is not found, which is the empty text the caller gets.
    QString nova;
    db::inTransaction(banco, [&] {
        db::sql::Statement q =
            db::sql::exec(banco, QStringLiteral("SELECT Marcar FROM CAReceber WHERE Chave2 = ?"), {chave2});
        if (!q->next()) return;
        const QVariant atual = q->value(0);
        // NULL and "F" become "T"; "T" and any other stored text become "F".
        nova = !atual.isNull() && atual.toString() != u"F" ? QStringLiteral("F") : QStringLiteral("T");
        AtualizarTitulo(banco, chave2, CamposTitulo().definir(QStringLiteral("Marcar"), nova));
    });
    return nova;
}

Currency SomaTitulos(db::Database& banco, const QList<qint64>& chaves)
{
    Currency soma;
    for (const Titulo& t : LerTitulos(banco, chaves, {QStringLiteral("Valor")})) soma += t.dinheiro(QStringLiteral("Valor"));
    return soma;
}

ResumoRecibo ResumirRecibo(db::Database& banco, const QList<qint64>& chaves)
{
    ResumoRecibo r;
    QStringList documentos;
    // One read serves both results, so the sum and the document list cover the same titles.
    for (const Titulo& t : LerTitulos(banco, chaves, {QStringLiteral("Valor"), QStringLiteral("Documento")})) {
        r.soma += t.dinheiro(QStringLiteral("Valor"));
        documentos << t.texto(QStringLiteral("Documento"));
    }
    r.documentos = documentos.join(QStringLiteral(", "));
    return r;
}

void DefinirCheque(db::Database& banco, qint64 chave2, const DadosCheque& c, const QString& responsavel,
                   const QDate& hoje)
{
    CamposTitulo campos;
    // Each text is cut to its dialog width, so a 12-character bank keeps its first 10. The user's
    // name is cut after toUpper, because upper case can lengthen a text ("ß" becomes "SS").
    campos.definir(QStringLiteral("Banco"), textoDigitadoManutencao(c.banco.left(LarguraBancoCheque)))
        .definir(QStringLiteral("Agencia"), textoDigitadoManutencao(c.agencia.left(LarguraAgenciaCheque)))
        .definir(QStringLiteral("Cheque"), textoDigitadoManutencao(c.cheque.left(LarguraNumeroCheque)))
        .definir(QStringLiteral("ChequeNominal"), textoDigitadoManutencao(c.nominal.left(LarguraNominalCheque)))
        .definir(QStringLiteral("Responsavel"), responsavel.toUpper().left(50))
        .definir(QStringLiteral("Portador"), QStringLiteral("01"))
        .definir(QStringLiteral("Cobranca"), hoje);
    AtualizarTitulo(banco, chave2, campos);
}

void MarcarChequeGarantia(db::Database& banco, qint64 chave2)
{
    // The former origin is overwritten, so a pending title marked here no longer passes
    // EhPendencia.
    AtualizarTitulo(banco, chave2, CamposTitulo().definir(QStringLiteral("Origem"), origem::ChequeGarantia));
}

void ProrrogarTitulo(db::Database& banco, qint64 chave2, const QDate& vencimento)
{
    // The date is written as given; a caller must rule out DataNaoInformada first.
    AtualizarTitulo(banco, chave2, CamposTitulo().definir(QStringLiteral("Vencimento"), vencimento));
}

}
