#include "sales/DocumentoFrete.h"

#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/FreightPosting.h"
#include "sales/Parcelas.h"

namespace sales {

namespace {
constexpr int TamanhoChaveNFe = 44;

// The widest provisional key every column holding a document's key takes.
int larguraChaveDocumento()
{
    static const char* const colunas[][2] = {
        {"Vendas", "Chave"}, {"NFVenda", "Chave"}, {"Estoque", "Chave1"}, {"CAReceber", "Chave"}};
    int menor = 6;
    for (const auto& [tabela, coluna] : colunas) {
        const db::TableDef* t = db::Schema::find(QLatin1String(tabela));
        const db::ColumnDef* c = t ? t->column(QLatin1String(coluna)) : nullptr;
        if (c && c->size > 0) menor = qMin(menor, c->size);
    }
    return menor;
}

}

bool DocumentoJaUtilizado(db::Database& banco, const QString& documento, const QString& chave)
{
    return db::sql::hasRow(banco, QStringLiteral("SELECT Documento FROM Vendas WHERE Documento = ? AND Chave <> ?"),
                           {documento, chave.isNull() ? QStringLiteral("") : chave});
}

QString ChaveNovoDocumento(db::Database& banco)
{
    if (core::NumeroNoFim(banco)) return core::ChaveProvisoria(banco, larguraChaveDocumento());
    return core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
}

QString NumerarNovoDocumento(db::Database& banco, const QString& provisoria, bool documentoEhChave)
{
    if (!core::EhChaveProvisoria(provisoria)) return provisoria;
    const QString chave = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
    auto exec = [&](const char* sql, const QVariantList& v) { db::sql::exec(banco, QLatin1String(sql), v); };
    if (documentoEhChave) {
        exec("UPDATE Vendas SET Chave = ?, Documento = ? WHERE Chave = ?", {chave, chave, provisoria});
        exec("UPDATE Estoque SET Chave1 = ?, Documento = ? WHERE Chave1 = ? AND Documento = ?",
             {chave, chave, provisoria, provisoria});
    } else {
        exec("UPDATE Vendas SET Chave = ? WHERE Chave = ?", {chave, provisoria});
    }
    exec("UPDATE Estoque SET Chave1 = ? WHERE Chave1 = ?", {chave, provisoria});
    exec("UPDATE NFVenda SET Chave = ? WHERE Chave = ?", {chave, provisoria});
    // Instalments numbered after the document ("P1/3" after its number) follow it.
    QList<QPair<qlonglong, QString>> titulos;
    {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Chave2, Documento FROM CAReceber WHERE Chave = ?"), {provisoria});
        while (st->next()) titulos.append({st->value(0).toLongLong(), st->value(1).toString()});
        db::sql::checkFetch(*st);
    }
    for (const auto& [id, numero] : titulos) {
        const QString novo = documentoEhChave && numero.startsWith(provisoria) ? RenomearTitulo(numero, chave) : numero;
        car::AlterarTitulo(banco, id, {QStringLiteral("Chave"), QStringLiteral("Documento")}, {chave, novo});
    }
    return chave;
}

bool GravarDocumento(db::Database& banco, db::Dataset& v, const std::function<void(db::Dataset&)>& lancamento)
{
    db::Field& chave = v.FieldByName(QStringLiteral("Chave"));
    db::Field& documento = v.FieldByName(QStringLiteral("Documento"));
    const bool novo = v.state() == db::State::Insert;
    const QString documentoDigitado = documento.AsString();
    try {
        db::inTransaction(banco, [&] {
            bool documentoEhChave = false;
            if (!novo) {
                // A document of an earlier day is changed only with the
                // right, asked of the user logged in now.
                db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Emissao FROM Vendas WHERE Chave = ?"),
                                                      {chave.AsString()});
                if (st->next()) {
                    const QDate emissao =
                        db::sql::fromDb(banco.backend(), db::FieldType::DateTime, st->value(0)).toDateTime().date();
                    st->finish();
                    if (!PodeAlterarConhecimento(emissao)) throw db::Error(direitos::MensagemSemPermissao);
                }
            }
            if (novo) {
                chave.SetAsString(ChaveNovoDocumento(banco));
                documentoEhChave = documentoDigitado.isEmpty() && !perfil::Ativo(47);
                if (documentoEhChave) documento.SetAsString(chave.AsString());
            }
            auto recusarRepetido = [&] {
                if (!documento.AsString().isEmpty()
                    && DocumentoJaUtilizado(banco, documento.AsString(), chave.AsString()))
                    throw db::Error(MensagemDocumentoUtilizado);
            };
            if (!core::EhChaveProvisoria(chave.AsString())) recusarRepetido();
            else if (!documentoEhChave) recusarRepetido();
            if (lancamento) lancamento(v);
            if (core::EhChaveProvisoria(chave.AsString())) {
                // Every other statement is done: the number now, the row last.
                chave.SetAsString(NumerarNovoDocumento(banco, chave.AsString(), documentoEhChave));
                if (documentoEhChave) {
                    documento.SetAsString(chave.AsString());
                    recusarRepetido();
                }
            }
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
    return db::sql::hasRow(banco, QStringLiteral("SELECT Chave1 FROM Estoque WHERE Chave1 = ?"), {chave})
        || db::sql::hasRow(banco, QStringLiteral("SELECT Chave FROM CAReceber WHERE Chave = ?"), {chave});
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
