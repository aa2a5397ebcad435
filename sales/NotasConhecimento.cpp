/*
 * Writes and deletes the NF-e rows of a freight document and reposts that document's figures in
 * the same transaction. The table hands its writes to a row owner, which checks the values, reads
 * the document's notes as they stand, runs the SQL and then passes the earlier state to the
 * posting. A refusal is thrown as an exception inside the transaction, so row and posting stand or
 * fall together. Notices from the posting travel through a string list that owner and table share,
 * and the window collects them from the table.
 */
#include "sales/NotasConhecimento.h"

#include "core/DigitosCPFCNPJ.h"
#include "core/InsercaoComChave.h"
#include "core/Rotinas.h"
#include "registrations/TabelasICMS.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/FreightPosting.h"

namespace sales {

namespace {

const QString TabelaNotas = QStringLiteral("NFVenda");

// Pairs the two lists by position and ignores case in the column name. An absent column gives an
// invalid QVariant, which reads as an empty string, so a caller that must tell "absent" from
// "empty" asks temColuna first.
QVariant valorDaColuna(const QStringList& colunas, const QVariantList& valores, const QString& nome)
{
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].compare(nome, Qt::CaseInsensitive) == 0) return valores.value(i);
    return {};
}

bool temColuna(const QStringList& colunas, const QString& nome) { return colunas.contains(nome, Qt::CaseInsensitive); }

// Turns the refusal text into an exception, which is what leaves the surrounding transaction
// without writing.
void recusar(db::Database& banco, const QString& chave, qint64 chave2, const QString& nf)
{
    const QString recusa = RecusaNotaDoConhecimento(banco, chave, chave2, nf);
    if (!recusa.isEmpty()) throw db::Error(recusa);
}

// The issuer's state and tax number among the columns written.
void recusarEmitente(const QStringList& colunas, const QVariantList& valores)
{
    for (const char* coluna : {"UFEmitente", "CNPJEmitente"}) {
        const QString nome = QLatin1String(coluna);
        // An update may carry just some of the columns; one that is not being written is not
        // judged.
        if (!temColuna(colunas, nome)) continue;
        const QString recusa = RecusaValorDaNota(nome, valorDaColuna(colunas, valores, nome).toString());
        if (!recusa.isEmpty()) throw db::Error(recusa);
    }
}


// The writer of the rows the window's grid posts and deletes, each with the
// posting of its document in the same transaction.
class DonoNotas : public db::RowOwner {
public:
    explicit DonoNotas(std::shared_ptr<QStringList> avisos) : m_avisos(std::move(avisos)) {}

    qint64 insert(db::Database& banco, const QStringList& colunas, const QVariantList& valores, bool autoKey) const override
    {
        m_avisos->clear();
        const QString chave = valorDaColuna(colunas, valores, QStringLiteral("Chave")).toString();
        // Stays 0 when the caller supplies the key itself; the new key is returned only for
        // autoKey.
        qint64 chave2 = 0;
        db::inTransaction(banco, [&] {
            // The 0 stands for "no row of its own yet", so the new key is compared with the rows
            // already in the document.
            recusar(banco, chave, 0, valorDaColuna(colunas, valores, QStringLiteral("NF")).toString());
            recusarEmitente(colunas, valores);
            // Must be read before the INSERT: afterwards the new row would already be counted in
            // the state the posting receives as the earlier one.
            const NotasDoConhecimento antes = LerNotasDoConhecimento(banco, chave);
            if (autoKey) {
                chave2 = core::InserirComChave(banco, TabelaNotas, colunas, valores, QStringLiteral("Chave2"));
            } else {
                QStringList marcas;
                // One placeholder per column, so three columns give "?, ?, ?" and the values bind
                // in the same order.
                for (qsizetype i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
                db::sql::exec(banco,
                              QStringLiteral("INSERT INTO NFVenda (%1) VALUES (%2)")
                                  .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                              valores);
            }
            relancar(banco, chave, antes);
        });
        return chave2;
    }

    void update(db::Database& banco, const QVariantList& chave, const QStringList& colunas,
                const QVariantList& valores) const override
    {
        m_avisos->clear();
        const qint64 chave2 = chave.value(0).toLongLong();
        db::inTransaction(banco, [&] {
            // Throws db::Stale if the row has gone, before anything is checked or written.
            const QString documento = linha(banco, chave2).first;
            // When the update does not touch Chave, the stored document stands, and the comparison
            // below passes.
            const QString novoDocumento =
                temColuna(colunas, QStringLiteral("Chave")) ? valorDaColuna(colunas, valores, QStringLiteral("Chave")).toString()
                                                            : documento;
            // Only one document is reposted here, so a row changing documents would leave the
            // other one with figures that still count it.
            if (novoDocumento != documento)
                throw db::Error(QStringLiteral("Uma NF-e não passa de um conhecimento para outro."));
            // Passing chave2 leaves the row itself out of the duplicate search; otherwise saving
            // it with an unchanged key would be refused.
            if (temColuna(colunas, QStringLiteral("NF")))
                recusar(banco, documento, chave2, valorDaColuna(colunas, valores, QStringLiteral("NF")).toString());
            recusarEmitente(colunas, valores);
            const NotasDoConhecimento antes = LerNotasDoConhecimento(banco, documento);
            QStringList sets;
            for (const QString& c : colunas) sets << c + QStringLiteral(" = ?");
            // The row's key is appended after the column values because its placeholder comes
            // last, in the WHERE.
            db::sql::exec(banco, QStringLiteral("UPDATE NFVenda SET %1 WHERE Chave2 = ?").arg(sets.join(QStringLiteral(", "))),
                          valores + QVariantList{chave2});
            relancar(banco, documento, antes);
        });
    }

    void remove(db::Database& banco, const QVariantList& chave) const override
    {
        m_avisos->clear();
        const qint64 chave2 = chave.value(0).toLongLong();
        db::inTransaction(banco, [&] {
            // The document is known only from the stored row, so it has to be fetched before the
            // DELETE.
            const QString documento = linha(banco, chave2).first;
            const NotasDoConhecimento antes = LerNotasDoConhecimento(banco, documento);
            db::sql::exec(banco, QStringLiteral("DELETE FROM NFVenda WHERE Chave2 = ?"), {chave2});
            relancar(banco, documento, antes);
        });
    }

private:
    // The stored row's document and key (the dataset found it as read).
    static std::pair<QString, QString> linha(db::Database& banco, qint64 chave2)
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Chave, NF FROM NFVenda WHERE Chave2 = ?"), {chave2});
        if (!st->next()) {
            // Separates a failed read, reported by checkFetch, from a row that is really gone,
            // reported as Stale.
            db::sql::checkFetch(*st);
            throw db::Stale(QStringLiteral("NFVenda: %1 excluída").arg(chave2));
        }
        return {st->value(0).toString(), st->value(1).toString()};
    }
    void relancar(db::Database& banco, const QString& documento, const NotasDoConhecimento& antes) const
    {
        const ResultadoLancamento r = GravarLancamento(banco, documento, antes);
        *m_avisos << r.avisos;
    }
    std::shared_ptr<QStringList> m_avisos;
};

}

QString RecusaNotaDoConhecimento(db::Database& banco, const QString& chave, qint64 chave2, const QString& nf)
{
    // The form of the key is judged first, so the query runs only for a key that passed.
    if (const QString recusa = RecusaChaveNFeDigitada(nf); !recusa.isEmpty()) return recusa;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ? AND NF = ? AND Chave2 <> ?"),
        {chave, nf.trimmed(), chave2});
    if (st->next() && st->value(0).toLongLong() > 0)
        return QStringLiteral("A NF-e %1 já está neste conhecimento.").arg(nf.trimmed());
    return {};
}

QString RecusaValorDaNota(const QString& coluna, const QString& valor)
{
    const QString v = valor.trimmed();
    // An empty value is accepted for both columns: the issuer's data may be left blank.
    if (v.isEmpty()) return {};
    if (coluna.compare(QStringLiteral("UFEmitente"), Qt::CaseInsensitive) == 0) {
        // The issuer of an NF-e is in one of the states.
        if (v == u"EX" || !registrations::UFValida(v))
            return QStringLiteral("\"%1\" não é a UF de um estado: a UF do emitente da NF-e é a sigla de um dos 27 "
                                  "estados (SP, MG ...).").arg(v);
    } else if (coluna.compare(QStringLiteral("CNPJEmitente"), Qt::CaseInsensitive) == 0) {
        if (VerificarCPFCNPJ(v) != SituacaoCPFCNPJ::Valido)
            return QStringLiteral("%1: \"%2\" não é o CNPJ (ou CPF) do emitente da NF-e.").arg(MensagemCPFCNPJInvalido, v);
    }
    return {};
}

// The list has to exist before the base class is built, because the row owner given to the base
// keeps a pointer to it; hence the second constructor.
TabelaNotasConhecimento::TabelaNotasConhecimento(db::Database& banco)
    : TabelaNotasConhecimento(banco, std::make_shared<QStringList>())
{
}

TabelaNotasConhecimento::TabelaNotasConhecimento(db::Database& banco, std::shared_ptr<QStringList> avisos)
    : db::Table(banco, TabelaNotas, std::make_shared<DonoNotas>(avisos)), m_avisos(std::move(avisos))
{
    // Every row written or deleted through the table is held against its
    // document in the row's transaction: there, active, open for its figures.
    SetParent(PaiDoConhecimento(banco, QStringLiteral("Chave")));
}

QStringList TabelaNotasConhecimento::TomarAvisos()
{
    QStringList r;
    // Swapping contents empties the shared list but keeps the object. Replacing the pointer
    // instead would cut the table off from the list the owner fills.
    r.swap(*m_avisos);
    return r;
}

}
