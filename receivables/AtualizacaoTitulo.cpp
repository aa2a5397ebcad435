/*
 * Charges late interest and fine by inserting a separate title beside the late one, which is
 * locked but not altered. AtualizacaoTitulo refuses negative inputs, then locks the late title,
 * checks that no interest title was added since the dialog opened, and inserts the new one. The
 * count taken earlier by ContarTitulosJuros and the check inside the transaction must match on the
 * same columns, so both walk kColunasJuros.
 */
#include "receivables/AtualizacaoTitulo.h"

#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/Arredondamentos.h"
#include "receivables/CodigosTitulo.h"

namespace receivables {

Currency ValorJuros(Currency valorTitulo, const Exact& percentual, Currency valor)
{
    // The sum stays exact until the single rounding at the end: 100.00 at 2 percent plus 0.3250 is
    // 2.3250, a half cent, and becomes 2.32.
    return (Exact(valorTitulo) * percentual / 100 + Exact(valor)).toCurrency(arredondamento::TituloDeJuros);
}

namespace {

// A title's interest titles are those of its document key, document and
// client.
const char* const kColunasJuros[] = {"Chave", "Documento", "Cliente"};

qint64 inserirJuros(db::Database& banco, const Titulo& titulo, const ParametrosJuros& p)
{
    // An account chosen in the dialog wins; an empty one falls back to the account of the client
    // read with the title.
    const QString plano = p.planoContas.isEmpty() ? titulo.cliente.planoContas : p.planoContas;
    CamposTitulo c;
    for (const char* copiada : {"Chave", "Cliente", "Documento", "Cheque", "Responsavel", "Tipo", "Agencia", "Banco",
                                "Portador", "PP"})
        c.definir(QString::fromLatin1(copiada), titulo.valor(QString::fromLatin1(copiada)));
    c.definir(QStringLiteral("Emissao"), p.emissao)
        .definir(QStringLiteral("Vencimento"), p.vencimento)
        .definir(QStringLiteral("Valor"), ValorJuros(titulo.dinheiro(QStringLiteral("Valor")), p.percentual, p.valor))
        .definir(QStringLiteral("Origem"), origem::Juros)
        .definir(QStringLiteral("PlanoContas"), plano);
    return InserirParteDoTitulo(banco, titulo.chave2(), c);
}

}

int ContarTitulosJuros(db::Database& banco, const Titulo& titulo)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Origem = ?");
    QVariantList valores{origem::Juros};
    for (const char* c : kColunasJuros) {
        const QString coluna = QString::fromLatin1(c);
        // In SQL a comparison with NULL is not true, so "= ?" would miss the interest titles of a
        // title whose document or client is null; those columns need IS NULL and bind no value.
        if (titulo.nulo(coluna)) {
            sql += QStringLiteral(" AND %1 IS NULL").arg(coluna);
        } else {
            sql += QStringLiteral(" AND %1 = ?").arg(coluna);
            valores << titulo.valor(coluna);
        }
    }
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    return q->next() ? q->value(0).toInt() : 0;
}

qint64 AtualizacaoTitulo(db::Database& banco, const Titulo& titulo, const ParametrosJuros& p)
{
    // Interest and fine are charged, never given back.
    if (p.percentual < Exact() || p.valor < Currency())
        throw db::Error(QStringLiteral("Os juros e a multa não podem ser negativos."));
    qint64 chave = 0;
    db::inTransaction(banco, [&] {
        // The late title as the dialog showed it, and no interest charged
        // on it since.
        TitulosAbertos(banco, {titulo.chave2()}).equals(QStringLiteral("Valor"), titulo.valor(QStringLiteral("Valor"))).lock();
        // A count of 0 is checked too: it demands that there still be no interest title. Only a
        // negative jurosVistos skips the check.
        if (p.jurosVistos >= 0) {
            db::Expect juros(banco, QStringLiteral("CAReceber"));
            juros.equals(QStringLiteral("Origem"), origem::Juros);
            for (const char* c : kColunasJuros) juros.equals(QString::fromLatin1(c), titulo.valor(QString::fromLatin1(c)));
            juros.rows(p.jurosVistos).check();
        }
        chave = inserirJuros(banco, titulo, p);
    });
    return chave;
}

}
