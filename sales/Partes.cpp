/*
 * Works out who pays the freight and which defaults follow from that choice. A caption from
 * `FretePorConta` becomes a `Parte`, and that value selects the payer's code and the document
 * field that holds it. The defaults are read from `Cad_Clientes` into a `PadroesFrete`;
 * ConferirPadroes tests them against the fields and AplicarPadroes writes them, so the test has to
 * come first. The remaining functions are small lookups by client or driver and a filter by state.
 */
#include "sales/Partes.h"

#include "platform/db/Sql.h"

namespace sales {

const QStringList& TiposDeFrete()
{
    static const QStringList l = {QStringLiteral("Remetente"), QStringLiteral("Destinatário"),
                                  QStringLiteral("Cosignatário"), QStringLiteral("Redespacho"),
                                  QStringLiteral("Tomador de serviço")};
    return l;
}

const QStringList& Responsaveis()
{
    // "Destinátario" is spelt as the list has always shown it.
    static const QStringList l = {QStringLiteral("Remetente"), QStringLiteral("Expedidor"),
                                  QStringLiteral("Recebedor"), QStringLiteral("Destinátario"),
                                  QStringLiteral("Emitente do CT-e"), QStringLiteral("Tomador de Serviços")};
    return l;
}

// The captions are compared exactly, accents and case included: "remetente" in lower case falls
// through to the recipient, just as "Expedidor" or an empty text does.
Parte FretePorConta(const QString& fretePorConta)
{
    if (fretePorConta == u"Remetente") return Parte::Remetente;
    if (fretePorConta == u"Cosignatário") return Parte::Cosignatario;
    if (fretePorConta == u"Redespacho") return Parte::Redespacho;
    return Parte::Destinatario;
}

QString CodigoDoPagador(const QString& fretePorConta, const Partes& p)
{
    switch (FretePorConta(fretePorConta)) {
    case Parte::Remetente: return p.remetente;
    case Parte::Cosignatario: return p.cosignatario;
    case Parte::Redespacho: return p.redespacho;
    case Parte::Destinatario: break;
    }
    // The recipient's code is the one kept in `cliente`; its case breaks out of the switch to end
    // here.
    return p.cliente;
}

QString CodigoDoPagador(db::Dataset& v)
{
    // The braces fill `Partes` by position, so the values must keep the order of its members:
    // sender, client, consignee, re-dispatcher. Swapping two would still compile and would bill
    // another party.
    return CodigoDoPagador(v.FieldByName(QStringLiteral("FretePorConta")).AsString(),
                           {v.FieldByName(QStringLiteral("Remetente")).AsString(),
                            v.FieldByName(QStringLiteral("Cliente")).AsString(),
                            v.FieldByName(QStringLiteral("Cosignatario")).AsString(),
                            v.FieldByName(QStringLiteral("Redespacho")).AsString()});
}

QString CampoDaParte(Parte p)
{
    switch (p) {
    case Parte::Remetente: return QStringLiteral("Remetente");
    case Parte::Cosignatario: return QStringLiteral("Cosignatario");
    case Parte::Redespacho: return QStringLiteral("Redespacho");
    case Parte::Destinatario: break;
    }
    return QStringLiteral("Cliente");
}

bool CarregaPadroes(Parte p, const QString& f)
{
    // Stricter than FretePorConta: with "Expedidor" the recipient is the payer there, yet no party
    // matches here and nothing is loaded.
    switch (p) {
    case Parte::Remetente: return f == u"Remetente";
    case Parte::Destinatario: return f == u"Destinatário";
    case Parte::Cosignatario: return f == u"Cosignatário";
    case Parte::Redespacho: return f == u"Redespacho";
    }
    return false;
}

PadroesFrete LerPadroesFrete(db::Database& banco, const QString& cliente)
{
    PadroesFrete p;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT AdValorem, SecCat, Despacho, Pedagio, Outros, ValorVol, Ademe, Awb, Prazo "
                       "FROM Cad_Clientes WHERE Cliente = ?"),
        {cliente});
    QSqlQuery& q = *st;
    if (!q.next()) {
        // next() is also false when the fetch fails, so checkFetch looks at the query before the
        // missing row is taken for an unknown client.
        db::sql::checkFetch(q);
        return p;
    }
    // The column numbers here and below follow the SELECT list; a column inserted in the middle
    // shifts each index after it.
    auto dinheiro = [&](int i) { return Currency::fromDouble(q.value(i).toDouble()); };
    p.adValorem = q.value(0).toDouble();
    p.secCat = dinheiro(1);
    p.despacho = dinheiro(2);
    p.pedagio = dinheiro(3);
    p.outros = dinheiro(4);
    p.valorVol = dinheiro(5);
    p.ademe = dinheiro(6);
    p.awb = dinheiro(7);
    p.prazo = q.value(8).toString();
    return p;
}

void AplicarPadroes(db::Dataset& v, const PadroesFrete& p, Parte origem)
{
    // `valorVol` is not written here, because it belongs to the stock row and not to the document
    // row.
    v.FieldByName(QStringLiteral("AdValorem")).SetAsFloat(p.adValorem);
    v.FieldByName(QStringLiteral("SecCat")).SetAsCurrency(p.secCat);
    v.FieldByName(QStringLiteral("Despacho")).SetAsCurrency(p.despacho);
    v.FieldByName(QStringLiteral("Pedagio")).SetAsCurrency(p.pedagio);
    v.FieldByName(QStringLiteral("Outros")).SetAsCurrency(p.outros);
    if (origem != Parte::Remetente) {
        v.FieldByName(QStringLiteral("Ademe")).SetAsCurrency(p.ademe);
        v.FieldByName(QStringLiteral("Awb")).SetAsCurrency(p.awb);
    }
    v.FieldByName(QStringLiteral("TpRecebimento")).SetAsString(p.prazo);
}

void ConferirPadroes(db::Dataset& v, db::Dataset* estoque, const PadroesFrete& p, Parte origem)
{
    // Money is tested as the raw integer of Currency rather than as a double, so the test adds no
    // rounding of its own.
    const auto dinheiro = [](Currency c) { return QVariant(qlonglong(c.raw())); };
    v.FieldByName(QStringLiteral("AdValorem")).ConferirDominio(p.adValorem);
    v.FieldByName(QStringLiteral("SecCat")).ConferirDominio(dinheiro(p.secCat));
    v.FieldByName(QStringLiteral("Despacho")).ConferirDominio(dinheiro(p.despacho));
    v.FieldByName(QStringLiteral("Pedagio")).ConferirDominio(dinheiro(p.pedagio));
    v.FieldByName(QStringLiteral("Outros")).ConferirDominio(dinheiro(p.outros));
    // This condition mirrors the one in AplicarPadroes. Change both together, or a field is
    // written untested.
    if (origem != Parte::Remetente) {
        v.FieldByName(QStringLiteral("Ademe")).ConferirDominio(dinheiro(p.ademe));
        v.FieldByName(QStringLiteral("Awb")).ConferirDominio(dinheiro(p.awb));
    }
    if (estoque) estoque->FieldByName(QStringLiteral("PCadastro")).ConferirDominio(dinheiro(p.valorVol));
}

double AliquotaICMS(db::Database& banco, const QString& cliente)
{
    // The join on `UF` yields a row only when both the client and its state's rate exist, so one
    // test covers both missing cases.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cad_ICMS.Aliquota1 FROM Cad_ICMS, Cad_Clientes "
                       "WHERE Cad_Clientes.Cliente = ? AND Cad_ICMS.UF = Cad_Clientes.UF"),
        {cliente});
    QSqlQuery& q = *st;
    if (!q.next()) {
        db::sql::checkFetch(q);
        return 0;
    }
    return q.value(0).toDouble();
}

PlacasMotorista PlacasDoMotorista(db::Database& banco, const QString& vendedor)
{
    PlacasMotorista p;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT PlacaCavalo, PlacaCarreta FROM Cad_Vendedor WHERE Vendedor = ?"), {vendedor});
    QSqlQuery& q = *st;
    if (q.next()) {
        // A NULL column converts to 0, the same value a missing driver leaves.
        p.cavalo = q.value(0).toLongLong();
        p.carreta = q.value(1).toLongLong();
    } else {
        db::sql::checkFetch(q);
    }
    return p;
}

QList<db::Condition> FiltroCidadesColeta(const QString& uf)
{
    return {db::Condition{QStringLiteral("UF"), db::Op::Eq, uf}};
}

}
