/*
 * Works out a freight document's money from its dataset row and puts the results back. EntradaDe
 * gathers the row and the matching stock amount into a plain struct, CalcularFrete turns that into
 * the total, the ad valorem, the base and the taxes, and PreencherCalculados writes them to the
 * fields. Amounts pass through Moeda and DefinirMoeda, so money and float columns both serve.
 * Nothing is kept between calls, but the active profiles (427 and 244) change the sums.
 */
#include "sales/CalculoFrete.h"

#include "core/Perfil.h"
#include "platform/base/Exact.h"
#include "platform/db/Dataset.h"
#include "platform/format/Formato.h"
#include "sales/Arredondamentos.h"

namespace sales {

namespace {
// The freight figures are kept unrounded, as amounts of the ten-thousandth;
// the taxes (ICMS, INSS) are amounts rounded to the cent.
Currency percentual(Currency valor, double taxa, Arredondamento arredondamento = arredondamento::PercentualDoFrete)
{
    return valor.percent(Exact::fromDouble(taxa), arredondamento);
}
}

Currency FretePesoCalculado(bool porPeso, double semana, Currency pCadastro, Currency cCadastro)
{
    return porPeso ? pCadastro.times(Exact::fromDouble(semana), arredondamento::FretePorPeso) : cCadastro;
}

// The steps build on each other: the base needs the total and the ad valorem, and both taxes need
// the base. They are reported beside it and not added to it. With goods of 1000.00 at 0.3 % and a
// total of 100.00, the ad valorem is 3.00 and the base 103.00; ICMS at 12 % is 12.36 and INSS is
// 3.399, kept as 3.40.
ResultadoFrete CalcularFrete(const EntradaFrete& e)
{
    ResultadoFrete r;
    // Ademe stays out of this sum because only the branch without profile 427 counts it.
    const Currency componentes = e.secCat + e.despacho + e.pedagio + e.awb + e.outros;
    if (perfil::Ativo(427))
        r.totalFrete = e.fretePeso + e.freteValor + componentes + Currency::fromDouble(e.adValorem);
    else
        // Value freight stores its "F. Valor" as the subtotal: the live
        // amount is counted, the stored copy is not counted again.
        r.totalFrete = (e.porPeso ? e.fretePeso : Currency()) + e.cCadastro + componentes + e.ademe;
    r.adValoremValor = percentual(e.valorNF, e.adValorem);
    r.base = r.adValoremValor + r.totalFrete;
    r.icmsValor = percentual(r.base, e.icms, arredondamento::ICMSDoFrete);
    if (e.inss) {
        // Base × 3.3 rounded to a whole number (halves to even), in cents.
        r.inssValor = r.base.percent(Exact::ratio(33, 10), arredondamento::INSS);
    }
    return r;
}

Currency ValorTotalFatura(const ResultadoFrete& r, Currency icmSubstValor)
{
    return perfil::Ativo(244) ? r.base + icmSubstValor : r.base;
}

QString TextoTotalFatura(const ResultadoFrete& r, Currency icmSubstValor, bool fValor, bool fPeso, bool sempre)
{
    if (!sempre && !fValor && !fPeso) return {};
    return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(ValorTotalFatura(r, icmSubstValor))});
}

// A null field counts as zero, so an empty component drops out of the sums. A money field is read
// as it is; only other types go through a double.
Currency Moeda(db::Dataset& ds, const QString& campo)
{
    db::Field& f = ds.FieldByName(campo);
    if (f.IsNull()) return {};
    if (f.DataType() == db::FieldType::Money) return f.AsCurrency();
    return Currency::fromDouble(f.AsFloat());
}

void DefinirMoeda(db::Dataset& ds, const QString& campo, Currency valor)
{
    db::Field& f = ds.FieldByName(campo);
    if (f.DataType() == db::FieldType::Money) f.SetAsCurrency(valor);
    else f.SetAsFloat(valor.toDouble());
}

EntradaFrete EntradaDe(db::Dataset& v, db::Dataset* estoque, const FValorGravado& fValorGravado)
{
    EntradaFrete e;
    e.porPeso = v.FieldByName(QStringLiteral("UF")).AsString() == u"T";
    e.fretePeso = Moeda(v, QStringLiteral("FretePeso"));
    e.freteValor = Moeda(v, QStringLiteral("FreteValor"));
    e.secCat = Moeda(v, QStringLiteral("SecCat"));
    e.despacho = Moeda(v, QStringLiteral("Despacho"));
    e.pedagio = Moeda(v, QStringLiteral("Pedagio"));
    e.ademe = Moeda(v, QStringLiteral("Ademe"));
    e.awb = Moeda(v, QStringLiteral("Awb"));
    e.outros = Moeda(v, QStringLiteral("Outros"));
    e.adValorem = v.FieldByName(QStringLiteral("AdValorem")).AsFloat();
    e.valorNF = Moeda(v, QStringLiteral("ValorNF"));
    e.icms = v.FieldByName(QStringLiteral("ICMS")).AsFloat();
    e.inss = v.FieldByName(QStringLiteral("INSS")).AsString() == u"Sim";
    // A document made from a pending order has goods lines, no freight row.
    if (const db::Field* f = v.FindField(QStringLiteral("Faturamento")); f && f->AsString().trimmed() == u"T") return e;
    const QString chave = v.FieldByName(QStringLiteral("Chave")).AsString();
    // A stock row being inserted or edited counts without comparing keys, so the amount being
    // typed enters the total at once. A row merely browsed must carry this document's key.
    const bool digitada = estoque && estoque->Active() && estoque->state() != db::State::Browse;
    if (digitada
        || (estoque && estoque->Active() && !estoque->IsEmpty()
            && estoque->FieldByName(QStringLiteral("Chave1")).AsString() == chave))
        e.cCadastro = Moeda(*estoque, QStringLiteral("CCadastro"));
    else if (fValorGravado && !chave.isEmpty())
        e.cCadastro = fValorGravado(chave);
    return e;
}

ResultadoFrete PreencherCalculados(db::Dataset& v, db::Dataset* estoque, const FValorGravado& fValorGravado)
{
    const ResultadoFrete r = CalcularFrete(EntradaDe(v, estoque, fValorGravado));
    const std::pair<const char*, Currency> campos[] = {
        {"TotalFrete", r.totalFrete}, {"AdValoremValor", r.adValoremValor}, {"Base", r.base},
        {"ICMSValor", r.icmsValor},   {"INSSValor", r.inssValor},
    };
    // A dataset may declare just some of these fields; the returned result holds all five values
    // regardless.
    for (const auto& [nome, valor] : campos)
        if (v.FindField(QLatin1String(nome))) DefinirMoeda(v, QLatin1String(nome), valor);
    return r;
}

void PreencherSubtotal(db::Dataset& estoque, bool porPeso)
{
    if (!estoque.FindField(QStringLiteral("FretePesoCalculado"))) return;
    DefinirMoeda(estoque, QStringLiteral("FretePesoCalculado"),
                 FretePesoCalculado(porPeso, estoque.FieldByName(QStringLiteral("Semana")).AsFloat(),
                                    Moeda(estoque, QStringLiteral("PCadastro")), Moeda(estoque, QStringLiteral("CCadastro"))));
}

}
