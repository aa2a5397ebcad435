/*
 * Keeps the rows of a register run in a shared work table, separated by the run's id. The
 * constructor clears old rows and takes the id, Gravar inserts under it, Ler selects by it, and
 * Descartar or the destructor deletes by it. Empty texts, invalid dates and absent ICMS amounts
 * are stored as null and turned back on reading.
 */
#include "fiscal/LivroFiscal.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QUuid>

namespace fiscal {

// Each index begins with Execucao, which Ler filters by, and continues with the columns of one of
// its two sort orders.
void DeclararTabelasLivro()
{
    // `Execucao` keeps each run's rows apart (several workstations may run a
    // register at once); `Gerado` lets a later run clear what a crash left.
    db::Schema::add(db::TableDef("LivroFiscal")
        .text("Execucao", 32).dateTime("Gerado")
        .dateTime("Emissao").text("SerieNF", 3).text("Documento", 10).text("CFOP", 2)
        .money("Valor").money("IPI").text("Contribuinte", 50).text("ModeloNF", 2)
        .money("ICMS").real("Aliquota").percentage().money("BaseCalculo").money("ICMSSubst")
        .text("Tipo", 10).text("ST", 3)
        .index({"Execucao", "Emissao", "Documento"}, false, "IX_LivroFiscal_Emissao")
        .index({"Execucao", "Documento"}, false, "IX_LivroFiscal_Documento"));
}

namespace {
QVariant dataLivro(db::Backend b, const QDateTime& d)
{
    return db::sql::toDb(b, db::FieldType::DateTime, d.isValid() ? QVariant(d) : QVariant());
}
QVariant moedaLivro(db::Backend b, double v) { return db::sql::toDb(b, db::FieldType::Money, QVariant::fromValue(MoedaLivro(v))); }
// An empty text is stored as a typed null; Ler's toString turns it back into an empty string.
QVariant textoLivro(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

// The Id128 format gives 32 hexadecimal digits without braces or hyphens, exactly the width of the
// Execucao column.
ExecucaoLivro::ExecucaoLivro(db::Database& banco)
    : m_banco(banco), m_id(QUuid::createUuid().toString(QUuid::Id128))
{
    // Rows less than a day old are spared, as they may belong to a run still open on another
    // workstation.
    const QDateTime limite = QDateTime::currentDateTime().addDays(-1);
    db::inTransaction(m_banco, [&] {
        db::sql::exec(m_banco, QStringLiteral("DELETE FROM LivroFiscal WHERE Gerado < ?"),
                      {dataLivro(m_banco.backend(), limite)});
    });
}

ExecucaoLivro::~ExecucaoLivro()
{
    // An exception leaving a destructor would end the program, so a failed delete is swallowed.
    try {
        Descartar();
    } catch (...) {
        // The rows stay until a later run clears them as left behind.
    }
}

// Call it before Descartar: once the run is marked as dropped, a later Descartar returns at once
// and would not delete rows added afterwards.
void ExecucaoLivro::Gravar(const std::vector<LinhaLivro>& linhas)
{
    const db::Backend b = m_banco.backend();
    // Taken once, so the rows of one call share the same Gerado and expire together.
    const QVariant agora = dataLivro(b, QDateTime::currentDateTime());
    const QString insercao = QStringLiteral(
        "INSERT INTO LivroFiscal (Execucao, Gerado, Emissao, SerieNF, Documento, CFOP, Valor, IPI, Contribuinte, "
        "ModeloNF, ICMS, Aliquota, BaseCalculo, ICMSSubst, Tipo, ST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::inTransaction(m_banco, [&] {
        // The values must follow the column order of the INSERT, because they are bound by
        // position. With temICMS false, ICMS goes in as null rather than zero.
        for (const LinhaLivro& l : linhas)
            db::sql::exec(m_banco, insercao,
                          {m_id, agora, dataLivro(b, l.Emissao), textoLivro(l.SerieNF), textoLivro(l.Documento),
                           textoLivro(l.CFOP), moedaLivro(b, l.Valor), moedaLivro(b, l.IPI), textoLivro(l.Contribuinte),
                           textoLivro(l.ModeloNF),
                           l.temICMS ? moedaLivro(b, l.ICMS) : db::sql::toDb(b, db::FieldType::Money, QVariant()),
                           l.Aliquota, moedaLivro(b, l.BaseCalculo), moedaLivro(b, l.ICMSSubst), textoLivro(l.Tipo),
                           textoLivro(l.ST)});
    });
}

std::vector<LinhaLivro> ExecucaoLivro::Ler(OrdemLivro ordem) const
{
    // Documento is a text column, so it sorts as text: "10" comes before "9".
    const QString ordenacao = ordem == OrdemLivro::Documento ? QStringLiteral(" ORDER BY Documento")
                                                             : QStringLiteral(" ORDER BY Emissao, Documento");
    const db::Backend b = m_banco.backend();
    const db::sql::Statement st = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT Emissao, SerieNF, Documento, CFOP, Valor, IPI, Contribuinte, ModeloNF, ICMS, Aliquota, "
                       "BaseCalculo, ICMSSubst, Tipo, ST FROM LivroFiscal WHERE Execucao = ?")
            + ordenacao,
        {m_id});
    QSqlQuery& q = *st;
    // Money comes back as a scaled integer: with four decimals, 125000 becomes 12.5. Null reads as
    // 0.0.
    const auto moeda = [&](int i) {
        const QVariant v = db::sql::fromDb(b, db::FieldType::Money, q.value(i));
        return v.isValid() ? double(v.toLongLong()) / Currency::Scale : 0.0;
    };
    std::vector<LinhaLivro> r;
    while (q.next()) {
        LinhaLivro l;
        l.Emissao = db::sql::fromDb(b, db::FieldType::DateTime, q.value(0)).toDateTime();
        l.SerieNF = q.value(1).toString();
        l.Documento = q.value(2).toString();
        l.CFOP = q.value(3).toString();
        l.Valor = moeda(4);
        l.IPI = moeda(5);
        l.Contribuinte = q.value(6).toString();
        l.ModeloNF = q.value(7).toString();
        // Keeps an empty ICMS apart from a real zero, since moeda returns 0.0 for both.
        l.temICMS = !q.value(8).isNull();
        l.ICMS = moeda(8);
        l.Aliquota = q.value(9).toDouble();
        l.BaseCalculo = moeda(10);
        l.ICMSSubst = moeda(11);
        l.Tipo = q.value(12).toString();
        l.ST = q.value(13).toString();
        r.push_back(std::move(l));
    }
    // The loop ends the same way on the last row and on a fetch error; this check keeps a partial
    // list from passing as complete.
    db::sql::checkFetch(q);
    return r;
}

void ExecucaoLivro::Descartar()
{
    // Lets the destructor run after an explicit call without a second DELETE.
    if (m_descartada) return;
    db::inTransaction(m_banco, [&] {
        db::sql::exec(m_banco, QStringLiteral("DELETE FROM LivroFiscal WHERE Execucao = ?"), {m_id});
    });
    // Set only after the transaction succeeds, so if the delete throws, the destructor tries
    // again.
    m_descartada = true;
}

}
