/*
 * Builds the lines of an entry tax book for a period. GerarRegistroEntrada runs the SQL statements
 * defined here, copies each row into a plain struct and hands it to the matching LinhaDa... or
 * LinhaDo... function, which does the arithmetic without touching the database. Purchases also
 * need two maps of totals by document, read beforehand, because some of their amounts are stored
 * once per document and must be shared among its groups. The column aliases in the statements are
 * the names the reading code looks up, so both sides must change together.
 */
#include "fiscal/RegistroEntrada.h"

#include "platform/db/Sql.h"

#include <QHash>
#include <QSqlRecord>

namespace fiscal {

namespace {

// CFOP texts whose base is grossed up, meaning that the value is divided by what the rate leaves
// of it. They are compared as whole strings, dot included, so "3102" would not match "3.102".
const QStringList kGrossUp = {QStringLiteral("3.101"), QStringLiteral("3.102"), QStringLiteral("3.551"),
                              QStringLiteral("3.949"), QStringLiteral("5.923"), QStringLiteral("6.923")};
const QStringList kGrossUpNF244 = {QStringLiteral("5.119"), QStringLiteral("6.119")};
// ST codes that take a share of a purchase's ICMSubs. CSTSubstituicao and the IN list of
// SQLTotalCompras both read this list, so the group being tested and the total it is divided by
// follow the same codes.
const QStringList kCSTSubst = {QStringLiteral("010"), QStringLiteral("030"), QStringLiteral("060"),
                               QStringLiteral("070"), QStringLiteral("110"), QStringLiteral("210"),
                               QStringLiteral("510"), QStringLiteral("130"), QStringLiteral("160"),
                               QStringLiteral("170"), QStringLiteral("201"), QStringLiteral("202")};

// The carrier "404" rule of the freight rows under profile 78: the freight
// carries its ICMS inside.
bool regra404(const QString& transportador, const OpcoesRegistro& o)
{
    return o.nf78 && transportador == u"404";
}

// Goods value of a purchase line less its discount (an empty discount reads 0).
const QString kMercadoriaLinha = QStringLiteral(
    "((Estoque.Quantidade * Estoque.PP) - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.Desconto, 0) / 100))");

// The four conditions every purchase query shares.
const QString kCondicoesCompra = QStringLiteral(
    "WHERE Compras.Emissao BETWEEN ? AND ?\n"
    "  AND Estoque.Tipo = 'Entrada'\n"
    "  AND Compras.ER = 'T'\n"
    "  AND Compras.Cancelado IS NULL\n");

// NULL reads as 0, so a sum over empty columns adds nothing. A caller that must tell NULL from 0
// has to test the column itself, as is done for ValorICMSReducao.
double numLivro(const db::sql::Statement& q, const char* campo)
{
    const QVariant v = q.value(QString::fromLatin1(campo));
    return v.isNull() ? 0.0 : v.toDouble();
}
QString textoLivroSQL(const db::sql::Statement& q, const char* campo) { return q.value(QString::fromLatin1(campo)).toString(); }
// Reads a date through the backend's conversion for DateTime fields, the counterpart of toDb in
// periodoLivro.
QDateTime dataLivroSQL(db::Backend b, const db::sql::Statement& q, const char* campo)
{
    return db::sql::fromDb(b, db::FieldType::DateTime, q.value(QString::fromLatin1(campo))).toDateTime();
}
// NULL and empty text count alike as a missing document number, which keeps a row out of the book.
bool vazioLivroSQL(const db::sql::Statement& q, const char* campo)
{
    const QVariant v = q.value(QString::fromLatin1(campo));
    return v.isNull() || v.toString().isEmpty();
}

// The two values bind by position to the `BETWEEN ? AND ?` of the statements, first day first. A
// statement with one more placeholder would need a list of its own.
QVariantList periodoLivro(db::Backend b, const OpcoesRegistro& o)
{
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(o.inicio, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(o.fim, QTime(0, 0)))};
}

}

// With nf244 off, "5.119" is not grossed up and "3.102" still is; nf244 only adds codes to the
// fixed list.
bool CFOPComGrossUp(const QString& cfop, bool nf244)
{
    return kGrossUp.contains(cfop) || (nf244 && kGrossUpNF244.contains(cfop));
}

bool CSTSubstituicao(const QString& st) { return kCSTSubst.contains(st); }

// One purchase group (same document, CFOP, rate and ST) becomes one line. The order of the steps
// matters: the document's amounts are shared out first, base and ICMS follow from the rate, the
// gross-up list and the base reduction, and the substitution ICMS joins the value last. ValorTotal
// arrives with the line discounts already taken off.
LinhaLivro LinhaDaCompra(const GrupoCompra& g, const OpcoesRegistro& o)
{
    const double vt = g.ValorTotal, ipi = g.ValorIPI, rbc = g.ReducaoBaseCalculo;
    double despesas = 0, importacao = 0;
    // Amounts stored once per document are shared by the group's part of the goods: with goods of
    // 1000, expenses of 50 and a group of 400, despesas is 50 / 1000 * 400 = 20. A goods total of
    // 0 gives no share, which also avoids the division by zero.
    if (g.TotalMercadorias != 0) {
        despesas = g.DespesasAcessorias / g.TotalMercadorias * vt;
        importacao = g.II / g.TotalMercadorias * vt;
    }
    LinhaLivro l;
    l.ST = g.ST;
    l.Contribuinte = g.Fornecedor;
    l.Emissao = g.Emissao;
    l.SerieNF = g.SerieNF;
    // SQLCompras admits only rows whose Cancelado is NULL, so the lines built from it come out as
    // "NF".
    l.ModeloNF = g.cancelada ? QStringLiteral("CD") : QStringLiteral("NF");
    l.Documento = g.Documento;
    // nf69 leaves the share of II out of the value. The share of the expenses is not part of it
    // either; despesas counts only in the grossed base at rate 5.
    l.Valor = vt + ipi + (o.nf69 ? 0.0 : importacao);

    const double taxa = g.Aliquota;
    const bool lista = CFOPComGrossUp(g.CFOPTexto, o.nf244);
    // Without a rate the line shows no base and temICMS turns false; l.ICMS keeps the value
    // LinhaLivro starts with.
    if (taxa <= 0) {
        l.BaseCalculo = 0;
        l.Aliquota = 0;
        l.temICMS = false;
    } else {
        l.Aliquota = taxa;
        // What the rate leaves of the price: rate 18 gives 0.82, so a value of 820 is grossed up
        // to a base of 1000, of which 18% is 180.
        const double divisor = (100 - taxa) / 100;
        if (!g.temICMSReducao) {
            // nf69, or supplier "292" under nf78, keeps the plain goods value as base even for a
            // listed CFOP, and the ICMS of a listed CFOP is then worked out on that base. For the
            // others on the list, rate 5 uses the fixed divisor 0.83 and adds the expenses: vt
            // 700, despesas 30 and ipi 100 give 830 / 0.83 = 1000.
            if (o.nf69 || (g.Fornecedor == u"292" && o.nf78)) l.BaseCalculo = vt;
            else if (lista) l.BaseCalculo = taxa != 5 ? (vt + ipi) / divisor : (vt + despesas + ipi) / 0.83;
            else l.BaseCalculo = vt;
            // Without base reduction the group still bears ICMS: the plain
            // sum outside the gross-up list, the rate on the grossed base in it.
            l.ICMS = lista ? taxa * l.BaseCalculo / 100 : g.ValorICMS;
        } else {
            // The part of the goods value that the reduction takes away, 0 when there is no value
            // to divide by.
            const double r = vt != 0 ? rbc / vt : 0.0;
            // IPI and the share of II are cut by the same part as the goods. With vt 1000, rbc
            // 200, ipi 50 and importacao 100, r is 0.2 and w is 800 + 40 + 80 = 920.
            const double w = (vt - rbc) + ipi - ipi * r + importacao - importacao * r;
            // The ICMS comes from w and not from l.BaseCalculo, which is set only afterwards, so a
            // change to the base below does not reach it. At rate 5 the IPI enters whole and the
            // share of II stays out. Outside the list the sum from the statement is used as it
            // came.
            if (lista) l.ICMS = taxa != 5 ? taxa * (w / divisor) / 100 : taxa * ((vt - rbc + ipi) / 0.83) / 100;
            else l.ICMS = g.ValorICMSReducao;
            if (o.nf69) l.BaseCalculo = vt - rbc;
            else if (lista) l.BaseCalculo = taxa != 5 ? w / divisor : (vt - rbc + ipi) / 0.83;
            else l.BaseCalculo = vt - rbc;
        }
    }
    l.CFOP = g.CodigoCFOP;
    l.IPI = ipi;
    // The document's ICMSubs is shared only among groups with a listed ST, since only those were
    // counted in TotalSubstituicao: ICMSubs 90 over a total of 600 gives a group of 200 a share of
    // 90 / 600 * 200 = 30. The test for 0 covers documents with no such line.
    l.ICMSSubst = (g.TotalSubstituicao == 0 || !CSTSubstituicao(g.ST)) ? 0.0 : g.ICMSubs / g.TotalSubstituicao * vt;
    l.Valor += l.ICMSSubst;
    l.Tipo = QStringLiteral("Compra");
    return l;
}

// One line for the carrier of a freight group. CFOPTexto, the purchase's own CFOP, only decides
// whether the base is grossed up; the CFOP written to the line is CFOPTranportador. Where both
// apply, the "404" rule wins over the gross-up list.
LinhaLivro LinhaDoFreteCompra(const FreteCompra& f, const OpcoesRegistro& o)
{
    const double taxa = f.Aliquota, vt = f.ValorTotal;
    const bool r404 = regra404(f.Transportador, o);
    const bool lista = CFOPComGrossUp(f.CFOPTexto, o.nf244);
    LinhaLivro l;
    l.Contribuinte = f.Transportador;
    l.Emissao = f.DataFrete;
    l.SerieNF = f.SerieNF;
    l.ModeloNF = QStringLiteral("CN");
    l.Documento = f.Especie;
    l.Valor = vt;
    if (taxa > 0) {
        // Under the "404" rule the freight is the base plus its ICMS, so the base is taken back
        // out: 1120 at rate 12 gives 1120 * 100 / 112 = 1000. A listed CFOP goes the other way and
        // grows: 880 / 0.88 = 1000.
        if (r404) l.BaseCalculo = vt * 100 / (taxa + 100);
        else if (lista) l.BaseCalculo = vt / ((100 - taxa) / 100);
        else l.BaseCalculo = vt;
    }
    // The "404" rule works the ICMS out again from the reduced base, 120 in the example of 1120 at
    // 12. The other two cases start from the statement's ValorICMS, which was taken on the full
    // freight.
    if (r404) l.ICMS = taxa * (vt * 100 / (taxa + 100)) / 100;
    else if (lista) l.ICMS = f.ValorICMS / 0.83;
    else l.ICMS = f.ValorICMS;
    l.Aliquota = taxa;
    l.CFOP = f.CFOPTranportador;
    l.Tipo = QStringLiteral("Compra");
    return l;
}

// Expenses and discount arrive already shared to the group by SQLAlmoxarifado, so no totals map is
// needed here. IPI and ICMS arrive computed on the goods before discount, and the two ratios below
// serve to correct them.
LinhaLivro LinhaDoAlmoxarifado(const GrupoAlmoxarifado& g)
{
    const double vt = g.ValorTotal;
    // Effective rates of the group, as fractions. With no goods value both are 0, so the
    // corrections that use them vanish instead of dividing by zero.
    const double razaoIPI = vt != 0 ? g.ValorIPI / vt : 0.0;
    const double razaoICMS = vt != 0 ? g.ValorICMS / vt : 0.0;
    LinhaLivro l;
    l.Contribuinte = g.Fornecedor;
    l.Emissao = g.Chegada;
    l.SerieNF = g.SerieNF;
    // SQLAlmoxarifado does not filter on Cancelado, so a cancelled entry reaches the book as "CD"
    // with its amounts computed like the others.
    l.ModeloNF = g.cancelada ? QStringLiteral("CD") : QStringLiteral("NF");
    l.Documento = g.Documento;
    // The discount lowers the goods and also the IPI that was charged on them. Goods 1000,
    // expenses 20, discount 50 and IPI 100 (ratio 0.1) give 1000 + 20 - 50 + 100 - 5 = 1065.
    l.Valor = vt + g.DespesasAcessorias - g.Desconto + g.ValorIPI - g.Desconto * razaoIPI;
    // Must stay ahead of the line that adds ICMSSubst to l.Valor, or the substitution ICMS would
    // enter the base.
    l.BaseCalculo = g.Aliquota > 0 ? l.Valor - g.ValorReducaoBase : 0.0;
    // Expenses raise the ICMS and the discount lowers it, both at the effective rate. Without base
    // reduction, ICMS 180 on goods of 1000 with expenses 20 and discount 50 becomes 180 + 3.6 - 9
    // = 174.6.
    l.ICMS = g.ValorICMS + g.DespesasAcessorias * razaoICMS - g.Desconto * razaoICMS - g.ValorICMSReducao
             + g.ValorReducaoBase * g.Desconto / 100 * razaoICMS;
    l.Aliquota = g.Aliquota;
    l.CFOP = g.CFOP;
    l.IPI = g.ValorIPI;
    l.ICMSSubst = g.ICMSubs;
    l.Valor += l.ICMSSubst;
    l.Tipo = QStringLiteral("Compra");
    return l;
}

// The only builder here that sets Tipo to "Venda"; its contribuinte is the customer, not a
// supplier or carrier.
LinhaLivro LinhaDaDevolucao(const GrupoDevolucao& g)
{
    LinhaLivro l;
    l.Contribuinte = g.Cliente;
    l.Emissao = g.Emissao;
    l.Documento = g.Documento;
    // Cancelled returns are kept by SQLDevolucoes and are told apart only by this "CD".
    l.ModeloNF = g.cancelada ? QStringLiteral("CD") : QStringLiteral("NF");
    l.Aliquota = g.Aliquota;
    l.CFOP = g.CFOP;
    // Freight belongs to the value only when Frete is exactly "FOB": 1000 of goods, 50 of IPI and
    // 30 of freight make 1080, and 1050 under another freight term.
    l.Valor = g.ValorTotal + g.ValorIPI + (g.Frete == u"FOB" ? g.ValorFrete : 0.0);
    // ValorICMSInt is the ICMS before the base reduction; when it is not positive the line has no
    // base. With a value of 1000, rate 18 and a reduction of 200, the base is 800 and the ICMS 180
    // - 200 * 18 / 100 = 144.
    l.BaseCalculo = g.ValorICMSInt > 0 ? g.ValorTotal - g.ReducaoBaseCalculo : 0.0;
    l.ICMS = g.ValorICMSInt - g.ReducaoBaseCalculo * g.Aliquota / 100;
    l.IPI = g.ValorIPI;
    l.ICMSSubst = g.ICMSubstValor;
    l.Tipo = QStringLiteral("Venda");
    return l;
}

// Serves the freight of sales and of warehouse entries alike. It knows the "404" rule but no
// gross-up list, as FreteDocumento brings only the CFOP that goes on the line.
LinhaLivro LinhaDoFrete(const FreteDocumento& f, const OpcoesRegistro& o)
{
    const double taxa = f.Aliquota, vf = f.ValorFrete;
    const bool r404 = regra404(f.Transportador, o);
    LinhaLivro l;
    l.Contribuinte = f.Transportador;
    l.Emissao = f.Data;
    l.ModeloNF = QStringLiteral("CN");
    l.Documento = f.Documento;
    l.Valor = vf;
    // Freight of 550 at rate 10 has base 500 and ICMS 50 under the "404" rule, and base 550 with
    // ICMS 55 otherwise. At rate 0 the ICMS works out as 0 by itself.
    if (taxa > 0) l.BaseCalculo = r404 ? vf * 100 / (taxa + 100) : vf;
    l.ICMS = r404 ? taxa * (vf * 100 / (taxa + 100)) / 100 : taxa * vf / 100;
    l.Aliquota = taxa;
    l.CFOP = f.CFOP;
    l.Tipo = QStringLiteral("Compra");
    return l;
}

// Gives one row for each document, CFOP, rate and ST. DespesasAcessorias, II and ICMSubs belong to
// the document and repeat on each of its rows, so they must be shared out, as LinhaDaCompra does,
// and not summed.
QString SQLCompras(TipoRegistro tipo)
{
    // The incentive condition comes from this fixed list; it joins the
    // product join, which, being inner, keeps only the lines with that flag.
    QString incentivo;
    switch (tipo) {
    case TipoRegistro::Incentivados: incentivo = QStringLiteral(" AND Cad_Produtos.IncentivoFiscal = 'T'"); break;
    case TipoRegistro::NaoIncentivados: incentivo = QStringLiteral(" AND Cad_Produtos.IncentivoFiscal = 'F'"); break;
    case TipoRegistro::Completo: break;
    }
    const QString m = kMercadoriaLinha;
    // ReducaoBaseICMS is deliberately outside any COALESCE: SUM skips NULLs, so a group in which
    // no line has a reduction yields a NULL ValorICMSReducao, and that NULL selects the branch
    // without reduction in LinhaDaCompra.
    return QStringLiteral(
               "SELECT Compras.Chave, Compras.Documento, Compras.SerieNF, Compras.Emissao, Compras.Cancelado,\n"
               "  Compras.DespesasAcessorias, Compras.II, Compras.ICMSubs, Cad_Fornecedores.Fornecedor,\n"
               "  CFOP.CFOP AS CFOPTexto, Estoque.CFOP AS CodigoCFOP, Estoque.ICMS AS Aliquota, Estoque.ST,\n"
               "  SUM(%1) AS ValorTotal,\n"
               "  SUM(%1 * Estoque.ReducaoBaseICMS / 100) AS ReducaoBaseCalculo,\n"
               "  SUM((%1 - (%1 * Estoque.ReducaoBaseICMS / 100)) * Estoque.ICMS / 100) AS ValorICMSReducao,\n"
               "  SUM((Estoque.Quantidade * Estoque.PP * Estoque.IPI / 100)"
               " - COALESCE(Estoque.Quantidade * Estoque.PP * Estoque.IPI / 100 * Estoque.ReducaoBaseIPI, 0)) AS ValorIPI,\n"
               "  SUM(%1 * Estoque.ICMS / 100) AS ValorICMS\n"
               "FROM Compras\n"
               "  INNER JOIN Cad_Fornecedores ON Compras.Fornecedor = Cad_Fornecedores.Fornecedor\n"
               "  INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1\n"
               "  INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto%2\n"
               "  INNER JOIN CFOP ON Estoque.CFOP = CFOP.Chave\n")
               .arg(m, incentivo)
           + kCondicoesCompra
           + QStringLiteral(
               "GROUP BY Compras.Chave, Compras.Documento, Compras.SerieNF, Compras.Emissao, Compras.Cancelado,\n"
               "  Compras.DespesasAcessorias, Compras.II, Compras.ICMSubs, Cad_Fornecedores.Fornecedor,\n"
               "  CFOP.CFOP, Estoque.CFOP, Estoque.ICMS, Estoque.ST\n"
               "ORDER BY Compras.Emissao, Compras.Documento");
}

// Goods total by purchase, the divisor of the shares in LinhaDaCompra. It uses the same goods
// expression and conditions as SQLCompras so both sides of the division are measured alike. The
// product's incentive flag is not applied here, so a book limited to one kind of product takes
// only that kind's part of the expenses.
QString SQLTotalCompras(bool substituicao)
{
    QString s = QStringLiteral("SELECT Compras.Chave, SUM(%1) AS ValorTotal\n"
                               "FROM Compras\n"
                               "  INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1\n")
                    .arg(kMercadoriaLinha)
                + kCondicoesCompra;
    if (substituicao) {
        QStringList codigos;
        // The codes come from the constant list and not from input, so they are quoted into the
        // text and the statement keeps its two parameters.
        for (const QString& c : kCSTSubst) codigos << u'\'' + c + u'\'';
        s += QStringLiteral("  AND Estoque.ST IN (%1)\n").arg(codigos.join(QStringLiteral(", ")));
    }
    return s + QStringLiteral("GROUP BY Compras.Chave");
}

// The freight is Quantidade times Estoque.Semana, summed over the lines of 'FOB' purchases. The
// purchase key is not grouped, so purchases that agree in carrier, rate, Especie, dates and the
// other grouped columns merge into one row. The period tests Compras.Emissao, while the book line
// is dated by DataFrete.
QString SQLFreteCompras()
{
    return QStringLiteral(
        "SELECT Compras.CFOPTranportador, Compras.Transportador, Compras.ICMSTransportador, Compras.ModeloNF,\n"
        "  Compras.SerieNF, Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao, Cad_Fornecedores.UF,\n"
        "  Compras.EmissaoNF, Compras.DataFrete, Compras.Especie, CFOP.CFOP AS CFOPTexto,\n"
        "  SUM(Estoque.Quantidade * Estoque.Semana) AS ValorTotal,\n"
        "  SUM(Estoque.Quantidade * Estoque.Semana * Compras.ICMSTransportador / 100) AS ValorICMS\n"
        "FROM Compras\n"
        "  INNER JOIN Cad_Fornecedores ON Compras.Transportador = Cad_Fornecedores.Fornecedor\n"
        "  INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1\n"
        "  INNER JOIN CFOP ON Compras.CFOP = CFOP.Chave\n"
        "WHERE Compras.Emissao BETWEEN ? AND ?\n"
        "  AND Estoque.Tipo = 'Entrada'\n"
        "  AND Compras.ER = 'T'\n"
        "  AND Compras.Cancelado IS NULL\n"
        "  AND Compras.Frete = 'FOB'\n"
        "GROUP BY Compras.CFOPTranportador, Compras.Transportador, Compras.ICMSTransportador, Compras.ModeloNF,\n"
        "  Compras.SerieNF, Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao, Cad_Fornecedores.UF,\n"
        "  Compras.EmissaoNF, Compras.DataFrete, Compras.Especie, CFOP.CFOP\n"
        "HAVING SUM(Estoque.Quantidade * Estoque.Semana) > 0\n"
        "ORDER BY Compras.DataFrete, Compras.Especie");
}

// Shares follow the group's part of the entry's goods. For a group of 100 in an entry of 300,
// expenses of 60 give 20; a DescontoPer of 10 gives 10 and a DescontoValor of 30 gives another 10,
// so Desconto is 20. ValorICMSReducao divides by 10000 because it multiplies two percentages: 1000
// at ICMS 18 and reduction 20 gives 36.
QString SQLAlmoxarifado()
{
    // An entry whose goods sum to 0 shares no expenses and no discount
    // value (NULLIF), instead of failing on a division by zero.
    return QStringLiteral(
        "SELECT EntradaAlmoxarifado.Chave, EntradaAlmoxarifado.Documento, EntradaAlmoxarifado.SerieNF,\n"
        "  EntradaAlmoxarifado.Fornecedor, EntradaAlmoxarifado.Data, EntradaAlmoxarifado.Chegada,\n"
        "  EntradaAlmoxarifado.Cancelado, EntradaAlmoxarifado.ICMSubs,\n"
        "  EstoqueAlmoxarifado.CFOP, EstoqueAlmoxarifado.ICMS AS Aliquota, ProdutosAlmoxarifado.ReducaoBase,\n"
        "  COALESCE(EntradaAlmoxarifado.DespesasAcessorias / NULLIF((SELECT SUM(E1.Quantidade * E1.Preco)\n"
        "    FROM EstoqueAlmoxarifado E1 WHERE EntradaAlmoxarifado.Chave = E1.Chave1 AND E1.Tipo = 'Entrada'), 0)\n"
        "    * SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco), 0) AS DespesasAcessorias,\n"
        "  COALESCE(SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco) * EntradaAlmoxarifado.DescontoPer / 100, 0)\n"
        "  + COALESCE(EntradaAlmoxarifado.DescontoValor * SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco)\n"
        "    / NULLIF((SELECT SUM(E1.Quantidade * E1.Preco) FROM EstoqueAlmoxarifado E1\n"
        "      WHERE EntradaAlmoxarifado.Chave = E1.Chave1), 0), 0) AS Desconto,\n"
        "  SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco) AS ValorTotal,\n"
        "  SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco * ProdutosAlmoxarifado.ReducaoBase / 100) AS ValorReducaoBase,\n"
        "  SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco * EstoqueAlmoxarifado.ICMS / 100) AS ValorICMS,\n"
        "  SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco * EstoqueAlmoxarifado.ICMS\n"
        "    * ProdutosAlmoxarifado.ReducaoBase / 10000) AS ValorICMSReducao,\n"
        "  SUM(EstoqueAlmoxarifado.Quantidade * EstoqueAlmoxarifado.Preco * EstoqueAlmoxarifado.IPI / 100) AS ValorIPI\n"
        "FROM EntradaAlmoxarifado\n"
        "  INNER JOIN Cad_Fornecedores ON EntradaAlmoxarifado.Fornecedor = Cad_Fornecedores.Fornecedor\n"
        "  INNER JOIN EstoqueAlmoxarifado ON EntradaAlmoxarifado.Chave = EstoqueAlmoxarifado.Chave1\n"
        "  INNER JOIN ProdutosAlmoxarifado ON EstoqueAlmoxarifado.Produto = ProdutosAlmoxarifado.Produto\n"
        "WHERE EntradaAlmoxarifado.Chegada BETWEEN ? AND ?\n"
        "  AND EstoqueAlmoxarifado.Tipo = 'Entrada'\n"
        "  AND EntradaAlmoxarifado.ER = 'T'\n"
        "GROUP BY EntradaAlmoxarifado.Chave, EntradaAlmoxarifado.Documento, EntradaAlmoxarifado.SerieNF,\n"
        "  EntradaAlmoxarifado.Fornecedor, EntradaAlmoxarifado.Data, EntradaAlmoxarifado.Chegada,\n"
        "  EntradaAlmoxarifado.Cancelado, EntradaAlmoxarifado.ICMSubs, EntradaAlmoxarifado.DespesasAcessorias,\n"
        "  EntradaAlmoxarifado.DescontoPer, EntradaAlmoxarifado.DescontoValor,\n"
        "  Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao, Cad_Fornecedores.UF,\n"
        "  EstoqueAlmoxarifado.CFOP, EstoqueAlmoxarifado.ICMS, ProdutosAlmoxarifado.ReducaoBase\n"
        "ORDER BY EntradaAlmoxarifado.Chegada, EntradaAlmoxarifado.Documento");
}

// In ValorTotal the item's and the document's percentage are both taken from the full price, not
// one after the other: 10 and 5 on 200 leave 200 - 20 - 10 = 170. Estoque.IPI has to stay in the
// GROUP BY, since ValorIPI also uses it outside the SUM. Services are left out through
// Cad_Produtos.Servico.
QString SQLDevolucoes()
{
    // Empty discounts read 0, so they do not empty the document's value.
    const QString m = QStringLiteral(
        "((Estoque.Quantidade * Estoque.PP) - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.Desconto, 0) / 100))");
    return QStringLiteral(
               "SELECT Vendas.Frete, Vendas.ValorFrete, Vendas.Cancelado, Vendas.ICMSubstValor, Cad_Clientes.Cliente,\n"
               "  Vendas.Emissao, Vendas.Documento, Vendas.Devolucao, Vendas.DescontoValor,\n"
               "  Estoque.CFOP, Estoque.ICMS AS Aliquota, Estoque.IPI,\n"
               "  SUM((Estoque.Quantidade * Estoque.PP)"
               " - (Estoque.Quantidade * Estoque.PP * COALESCE(Estoque.DescontoItem, 0) / 100)"
               " - (Estoque.Quantidade * Estoque.PP * COALESCE(Vendas.DescontoPer, 0) / 100))"
               " - COALESCE(Vendas.DescontoValor, 0) AS ValorTotal,\n"
               "  SUM(%1 * Estoque.ICMS / 100) AS ValorICMSInt,\n"
               "  SUM(((Estoque.Quantidade * Estoque.PP)"
               " - (Estoque.Quantidade * Estoque.PP * COALESCE(Vendas.DescontoPer, 0) / 100)) * Estoque.IPI / 100)"
               " - (COALESCE(Vendas.DescontoValor, 0) * Estoque.IPI / 100) AS ValorIPI,\n"
               "  SUM(%1 * Estoque.ReducaoBaseICMS / 100) AS ReducaoBaseCalculo\n"
               "FROM Vendas\n"
               "  INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente\n"
               "  INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1\n"
               "  INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto\n"
               "  INNER JOIN CFOP ON Estoque.CFOP = CFOP.Chave\n"
               "WHERE Vendas.Emissao BETWEEN ? AND ?\n"
               "  AND Vendas.Devolucao = 'T'\n"
               "  AND Estoque.Tipo = 'Saída2'\n"
               "  AND Vendas.ER = 'T'\n"
               "  AND Cad_Produtos.Servico = 'F'\n"
               "GROUP BY Vendas.Frete, Vendas.ValorFrete, Vendas.Cancelado, Vendas.ICMSubstValor, Cad_Clientes.Cliente,\n"
               "  Vendas.Emissao, Vendas.Documento, Vendas.Devolucao, Vendas.DescontoValor,\n"
               "  Estoque.CFOP, Estoque.ICMS, Estoque.IPI\n"
               "ORDER BY Vendas.Emissao, Vendas.Documento")
        .arg(m);
}

// Both the period and the line's date are DataFrete, not the sale's Emissao. Sales carried under
// one Conhecimento with the same carrier, rate, CFOP and date are added into a single row.
QString SQLFreteVendas()
{
    return QStringLiteral(
        "SELECT Vendas.CFOPTransportador, Vendas.Transportador, Vendas.ICMSTransportador,\n"
        "  Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao, Cad_Fornecedores.UF, Vendas.DataFrete, Vendas.Conhecimento,\n"
        "  SUM(Vendas.ValorFrete) AS ValorFrete\n"
        "FROM Vendas\n"
        "  INNER JOIN Cad_Fornecedores ON Vendas.Transportador = Cad_Fornecedores.Fornecedor\n"
        "WHERE Vendas.DataFrete BETWEEN ? AND ?\n"
        "  AND Vendas.Frete = 'CIF'\n"
        "  AND Vendas.ValorFrete > 0\n"
        "  AND Vendas.ER = 'T'\n"
        "  AND Vendas.Cancelado IS NULL\n"
        "GROUP BY Vendas.CFOPTransportador, Vendas.Transportador, Vendas.ICMSTransportador,\n"
        "  Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao, Cad_Fornecedores.UF, Vendas.DataFrete, Vendas.Conhecimento\n"
        "ORDER BY Vendas.DataFrete, Vendas.Conhecimento");
}

// Has the shape of SQLFreteVendas, with Chegada as the date and DocTransportador as the document,
// so its rows fit FreteDocumento. Unlike SQLAlmoxarifado, it leaves cancelled entries out.
QString SQLFreteAlmoxarifado()
{
    return QStringLiteral(
        "SELECT EntradaAlmoxarifado.CFOPTransportador, EntradaAlmoxarifado.Transportador,\n"
        "  EntradaAlmoxarifado.ICMSTransportador, Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao,\n"
        "  Cad_Fornecedores.UF, EntradaAlmoxarifado.Chegada, EntradaAlmoxarifado.DocTransportador,\n"
        "  SUM(EntradaAlmoxarifado.Frete) AS ValorFrete\n"
        "FROM EntradaAlmoxarifado\n"
        "  INNER JOIN Cad_Fornecedores ON EntradaAlmoxarifado.Transportador = Cad_Fornecedores.Fornecedor\n"
        "WHERE EntradaAlmoxarifado.Chegada BETWEEN ? AND ?\n"
        "  AND EntradaAlmoxarifado.Frete > 0\n"
        "  AND EntradaAlmoxarifado.ER = 'T'\n"
        "  AND EntradaAlmoxarifado.Cancelado IS NULL\n"
        "GROUP BY EntradaAlmoxarifado.CFOPTransportador, EntradaAlmoxarifado.Transportador,\n"
        "  EntradaAlmoxarifado.ICMSTransportador, Cad_Fornecedores.CGC, Cad_Fornecedores.Inscricao,\n"
        "  Cad_Fornecedores.UF, EntradaAlmoxarifado.Chegada, EntradaAlmoxarifado.DocTransportador\n"
        "ORDER BY EntradaAlmoxarifado.Chegada, EntradaAlmoxarifado.DocTransportador");
}

// Lines are appended source by source, A to F, and are ordered by date only within a source; a
// caller that wants one sequence has to sort them. The totals maps must be filled before section A
// reads them.
std::vector<LinhaLivro> GerarRegistroEntrada(db::Database& banco, const OpcoesRegistro& o)
{
    const db::Backend b = banco.backend();
    const QVariantList periodo = periodoLivro(b, o);
    std::vector<LinhaLivro> linhas;

    // Maps a purchase's Chave to its goods total. The statement groups by Chave alone, so each key
    // comes once and insert() replaces nothing.
    const auto totais = [&](bool substituicao) {
        QHash<QString, double> t;
        const db::sql::Statement st = db::sql::exec(banco, SQLTotalCompras(substituicao), periodo);
        QSqlQuery& q = *st;
        while (q.next()) t.insert(q.value(0).toString(), numLivro(st, "ValorTotal"));
        // next() returns false at the end of the rows and on an error alike; without this check a
        // broken fetch would pass for a shorter result. The sections below end with the same call
        // for that reason.
        db::sql::checkFetch(q);
        return t;
    };
    const QHash<QString, double> total = totais(false);
    const QHash<QString, double> totalIS = totais(true);

    {   // A. Purchases.
        const db::sql::Statement st = db::sql::exec(banco, SQLCompras(o.tipo), periodo);
        QSqlQuery& q = *st;
        while (q.next()) {
            // A purchase without a document number gets no line, although its goods are still in
            // the totals map under its own key.
            if (vazioLivroSQL(st, "Documento")) continue;
            GrupoCompra g;
            g.Chave = textoLivroSQL(st, "Chave");
            g.Documento = textoLivroSQL(st, "Documento");
            g.SerieNF = textoLivroSQL(st, "SerieNF");
            g.Fornecedor = textoLivroSQL(st, "Fornecedor");
            g.CFOPTexto = textoLivroSQL(st, "CFOPTexto");
            g.CodigoCFOP = textoLivroSQL(st, "CodigoCFOP");
            g.ST = textoLivroSQL(st, "ST");
            g.Emissao = dataLivroSQL(b, st, "Emissao");
            g.cancelada = !st.value(QStringLiteral("Cancelado")).isNull()
                          && !st.value(QStringLiteral("Cancelado")).toString().isEmpty();
            g.DespesasAcessorias = numLivro(st, "DespesasAcessorias");
            g.II = numLivro(st, "II");
            g.ICMSubs = numLivro(st, "ICMSubs");
            g.Aliquota = numLivro(st, "Aliquota");
            g.ValorTotal = numLivro(st, "ValorTotal");
            g.ReducaoBaseCalculo = numLivro(st, "ReducaoBaseCalculo");
            g.ValorIPI = numLivro(st, "ValorIPI");
            g.ValorICMS = numLivro(st, "ValorICMS");
            // Has to look at the raw column, because numLivro turns NULL into 0. A NULL means no
            // reduction, while a stored 0 still goes through the reduction branch with nothing to
            // cut.
            g.temICMSReducao = !st.value(QStringLiteral("ValorICMSReducao")).isNull();
            g.ValorICMSReducao = numLivro(st, "ValorICMSReducao");
            // A purchase without a listed ST has no entry in totalIS; the default 0.0 tells
            // LinhaDaCompra that there is nothing to share.
            g.TotalMercadorias = total.value(g.Chave, 0.0);
            g.TotalSubstituicao = totalIS.value(g.Chave, 0.0);
            linhas.push_back(LinhaDaCompra(g, o));
        }
        db::sql::checkFetch(q);
    }

    // Sections B to E are skipped for a book of incentive products only; A and F run for each kind
    // of book.
    if (o.tipo != TipoRegistro::Incentivados) {
        {   // B. Freight of purchases paid by the company.
            const db::sql::Statement st = db::sql::exec(banco, SQLFreteCompras(), periodo);
            QSqlQuery& q = *st;
            while (q.next()) {
                // Freight groups are screened by their value and not by a document number, so one
                // with an empty Especie still gets its line.
                if (st.value(QStringLiteral("ValorTotal")).isNull()) continue;
                FreteCompra f;
                f.Transportador = textoLivroSQL(st, "Transportador");
                f.SerieNF = textoLivroSQL(st, "SerieNF");
                f.Especie = textoLivroSQL(st, "Especie");
                f.CFOPTranportador = textoLivroSQL(st, "CFOPTranportador");
                f.CFOPTexto = textoLivroSQL(st, "CFOPTexto");
                f.DataFrete = dataLivroSQL(b, st, "DataFrete");
                f.Aliquota = numLivro(st, "ICMSTransportador");
                f.ValorTotal = numLivro(st, "ValorTotal");
                f.ValorICMS = numLivro(st, "ValorICMS");
                linhas.push_back(LinhaDoFreteCompra(f, o));
            }
            db::sql::checkFetch(q);
        }
        {   // C. Warehouse entries.
            const db::sql::Statement st = db::sql::exec(banco, SQLAlmoxarifado(), periodo);
            QSqlQuery& q = *st;
            while (q.next()) {
                // The document number is tested before the struct is filled, so an entry without
                // one costs no line and does not stop the loop.
                if (vazioLivroSQL(st, "Documento")) continue;
                GrupoAlmoxarifado g;
                g.Documento = textoLivroSQL(st, "Documento");
                g.SerieNF = textoLivroSQL(st, "SerieNF");
                g.Fornecedor = textoLivroSQL(st, "Fornecedor");
                g.CFOP = textoLivroSQL(st, "CFOP");
                g.Chegada = dataLivroSQL(b, st, "Chegada");
                g.cancelada = !st.value(QStringLiteral("Cancelado")).isNull()
                              && !st.value(QStringLiteral("Cancelado")).toString().isEmpty();
                g.ICMSubs = numLivro(st, "ICMSubs");
                g.Aliquota = numLivro(st, "Aliquota");
                g.DespesasAcessorias = numLivro(st, "DespesasAcessorias");
                g.Desconto = numLivro(st, "Desconto");
                g.ValorTotal = numLivro(st, "ValorTotal");
                g.ValorReducaoBase = numLivro(st, "ValorReducaoBase");
                g.ValorICMS = numLivro(st, "ValorICMS");
                g.ValorICMSReducao = numLivro(st, "ValorICMSReducao");
                g.ValorIPI = numLivro(st, "ValorIPI");
                linhas.push_back(LinhaDoAlmoxarifado(g));
            }
            db::sql::checkFetch(q);
        }
        {   // D. Returns of sales.
            const db::sql::Statement st = db::sql::exec(banco, SQLDevolucoes(), periodo);
            QSqlQuery& q = *st;
            while (q.next()) {
                // The number tested is that of the return itself; the freight of sales in section
                // E is screened by Conhecimento instead.
                if (vazioLivroSQL(st, "Documento")) continue;
                GrupoDevolucao g;
                g.Documento = textoLivroSQL(st, "Documento");
                g.Cliente = textoLivroSQL(st, "Cliente");
                g.CFOP = textoLivroSQL(st, "CFOP");
                g.Frete = textoLivroSQL(st, "Frete");
                g.Emissao = dataLivroSQL(b, st, "Emissao");
                g.cancelada = !st.value(QStringLiteral("Cancelado")).isNull()
                              && !st.value(QStringLiteral("Cancelado")).toString().isEmpty();
                g.ValorFrete = numLivro(st, "ValorFrete");
                g.ICMSubstValor = numLivro(st, "ICMSubstValor");
                g.Aliquota = numLivro(st, "Aliquota");
                g.ValorTotal = numLivro(st, "ValorTotal");
                g.ValorICMSInt = numLivro(st, "ValorICMSInt");
                g.ValorIPI = numLivro(st, "ValorIPI");
                g.ReducaoBaseCalculo = numLivro(st, "ReducaoBaseCalculo");
                linhas.push_back(LinhaDaDevolucao(g));
            }
            db::sql::checkFetch(q);
        }
        {   // E. Freight of sales paid by the company, dated by the freight.
            const db::sql::Statement st = db::sql::exec(banco, SQLFreteVendas(), periodo);
            QSqlQuery& q = *st;
            while (q.next()) {
                // Freight without a Conhecimento has no document to enter the book under, so it is
                // left out even when it has a value.
                if (vazioLivroSQL(st, "Conhecimento")) continue;
                FreteDocumento f;
                f.Transportador = textoLivroSQL(st, "Transportador");
                f.Documento = textoLivroSQL(st, "Conhecimento");
                f.CFOP = textoLivroSQL(st, "CFOPTransportador");
                f.Data = dataLivroSQL(b, st, "DataFrete");
                f.Aliquota = numLivro(st, "ICMSTransportador");
                f.ValorFrete = numLivro(st, "ValorFrete");
                linhas.push_back(LinhaDoFrete(f, o));
            }
            db::sql::checkFetch(q);
        }
    }
    {   // F. Freight of warehouse entries.
        const db::sql::Statement st = db::sql::exec(banco, SQLFreteAlmoxarifado(), periodo);
        QSqlQuery& q = *st;
        while (q.next()) {
            // As in section E, the carrier's document decides: freight of an entry with no
            // DocTransportador gets no line, while the entry itself may still stand in section C.
            if (vazioLivroSQL(st, "DocTransportador")) continue;
            FreteDocumento f;
            f.Transportador = textoLivroSQL(st, "Transportador");
            f.Documento = textoLivroSQL(st, "DocTransportador");
            f.CFOP = textoLivroSQL(st, "CFOPTransportador");
            // The arrival date stands in for a freight date, in keeping with the period filter of
            // SQLFreteAlmoxarifado.
            f.Data = dataLivroSQL(b, st, "Chegada");
            f.Aliquota = numLivro(st, "ICMSTransportador");
            f.ValorFrete = numLivro(st, "ValorFrete");
            linhas.push_back(LinhaDoFrete(f, o));
        }
        db::sql::checkFetch(q);
    }
    return linhas;
}

}
