#include "sales/DocumentoFrete.h"

#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

namespace sales {

namespace {
constexpr int TamanhoChaveNFe = 44;

bool existe(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    db::sql::Statement st = db::sql::exec(banco, sql, valores);
    const bool achou = st->next();
    if (!achou) db::sql::checkFetch(*st);
    return achou;
}
}

bool DocumentoJaUtilizado(db::Database& banco, const QString& documento, const QString& chave)
{
    return existe(banco, QStringLiteral("SELECT Documento FROM Vendas WHERE Documento = ? AND Chave <> ?"),
                  {documento, chave.isNull() ? QStringLiteral("") : chave});
}

bool GravarDocumento(db::Database& banco, db::Dataset& v, const std::function<void(db::Dataset&)>& lancamento)
{
    db::Field& chave = v.FieldByName(QStringLiteral("Chave"));
    db::Field& documento = v.FieldByName(QStringLiteral("Documento"));
    const bool novo = v.state() == db::State::Insert;
    const QString documentoDigitado = documento.AsString();
    try {
        db::inTransaction(banco, [&] {
            if (novo) {
                chave.SetAsString(core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas")));
                if (documentoDigitado.isEmpty() && !perfil::Ativo(47)) documento.SetAsString(chave.AsString());
            }
            if (!documento.AsString().isEmpty()
                && DocumentoJaUtilizado(banco, documento.AsString(), chave.AsString()))
                throw db::Error(MensagemDocumentoUtilizado);
            if (lancamento) lancamento(v);
            if (!v.Post()) throw db::Abort{};
        });
    } catch (...) {
        // The counter went back with the transaction: so does the row.
        if (novo && v.state() == db::State::Insert) {
            chave.Clear();
            documento.SetAsString(documentoDigitado);
        }
        try {
            throw;
        } catch (const db::Abort&) {
            return false;
        }
    }
    return true;
}

std::optional<QString> ProximoPorNF(db::Database& banco, const QString& pedidoAtual, const QString& texto)
{
    if (texto.isEmpty()) return std::nullopt;
    const bool chaveInteira = texto.size() == TamanhoChaveNFe;
    const QString condicao = chaveInteira ? QStringLiteral("NFVenda.NF = ?")
                                          : QStringLiteral("NFVenda.NF LIKE ? ESCAPE '\\'");
    const QVariant valor = chaveInteira ? QVariant(texto) : QVariant(QStringLiteral("%") + db::sql::escapeLike(texto) + QStringLiteral("%"));
    const db::Backend b = banco.backend();
    // Driven by the carried NF-e: its index on (NF, Chave) holds both values
    // read, so a part of a key is matched over that narrow index instead of
    // the documents' rows, and a whole key is a seek. The few documents found
    // are ordered as the documents' search orders them. CROSS JOIN keeps
    // SQLite from driving the join by the documents' Pedido index (a probe
    // per document); the other back-ends read it as the inner join it is.
    // An empty current number compares as empty text.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("%1Vendas.Chave FROM NFVenda CROSS JOIN Vendas WHERE Vendas.Chave = NFVenda.Chave "
                       "AND %2 AND Vendas.Pedido > ? ORDER BY Vendas.Pedido, Vendas.Chave%3")
            .arg(db::sql::limitHead(b, 1), condicao, db::sql::limitTail(b, 1)),
        {valor, pedidoAtual.isNull() ? QStringLiteral("") : pedidoAtual});
    QSqlQuery& q = *st;
    if (!q.next()) {
        db::sql::checkFetch(q);
        return std::nullopt;
    }
    return q.value(0).toString();
}

bool TemMovimento(db::Database& banco, const QString& chave)
{
    return existe(banco, QStringLiteral("SELECT Chave1 FROM Estoque WHERE Chave1 = ?"), {chave})
        || existe(banco, QStringLiteral("SELECT Chave FROM CAReceber WHERE Chave = ?"), {chave});
}

bool ExcluirSemMovimento(db::Database& banco, const QString& chave)
{
    if (chave.isEmpty()) return false;
    bool excluido = false;
    db::inTransaction(banco, [&] {
        // Still there and active, as the window showed it.
        db::Expect(banco, QStringLiteral("Vendas")).equals(QStringLiteral("Chave"), chave).isNull(QStringLiteral("Cancelado")).lock();
        if (TemMovimento(banco, chave)) return;
        db::sql::exec(banco, QStringLiteral("DELETE FROM NFVenda WHERE Chave = ?"), {chave});
        db::sql::exec(banco, QStringLiteral("DELETE FROM Vendas WHERE Chave = ?"), {chave});
        excluido = true;
    });
    return excluido;
}

}
