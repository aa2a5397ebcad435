/*
 * Reads and lays out sales and purchases by CFOP. The grouped sales report runs two queries when
 * it is built, one for the CFOPs and one for the documents of all of them, splits the documents by
 * CFOP key in memory and refills a sub-detail for each CFOP printed. The analytic sales report and
 * the purchases report instead print a flat source read beforehand, and rely on its rows being
 * ordered by CFOP code so that their groups do not break apart. The sales queries share the value
 * expressions and restrictions defined first, so that their amounts and filters agree.
 */
#include "fiscal/URel_CFOPVendas.h"

#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"

namespace fiscal::cfop {

using relatorios::Coluna;

namespace {

// Values of a product line: Q negative on exits, discount, IPI and ICMS in
// percent; a rate or discount left empty counts as none.
const QString kVendaSemIPI =
    QStringLiteral("-Estoque.Quantidade * Estoque.Preco * (1 - COALESCE(Estoque.Desconto, 0) / 100.0)");
// Built by appending a factor, which works because the base is a plain product; a sum at its top
// level would need brackets. Quantity -10, price 5, discount 10 and IPI 10 give 10 * 5 * 0.9 = 45
// without IPI and 45 * 1.1 = 49.50 with it.
const QString kVendaComIPI = kVendaSemIPI + QStringLiteral(" * (1 + COALESCE(Estoque.IPI, 0) / 100.0)");
// ICMS is taken on the discounted value, without IPI: quantity -10, price 5, ICMS 18 and discount
// 10 give 50 * 0.18 * 0.9 = 8.10.
const QString kICMSLinha = QStringLiteral("-Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.ICMS, 0) / 100.0 "
                                          "* (1 - COALESCE(Estoque.Desconto, 0) / 100.0)");

// `Vendas.Devolucao` means two things: on a sales document a return, on a
// freight document the box "F. Valor" (a freight priced by value, a
// service issued like one priced by weight). A line is a returned good only
// on a document marked "T" whose product is no service; a freight
// document's line is its service.
const QString kLinhaVendida = QStringLiteral("(Vendas.Devolucao = 'F' OR Cad_Produtos.Servico = 'T')");
// The explicit IS NULL is needed because in SQL NULL <> 'T' is not true, which would drop a
// returned product whose service flag is empty. On a document marked 'T' or 'F' a line meets this
// condition or the one above, not both.
const QString kLinhaDevolvida =
    QStringLiteral("(Vendas.Devolucao = 'T' AND (Cad_Produtos.Servico IS NULL OR Cad_Produtos.Servico <> 'T'))");

// These are inner joins: a stock line whose product, client or document CFOP is not found drops
// out of the result. The CFOP is the one of the document, not of the line.
const QString kJuncaoVendas = QStringLiteral(
    " FROM Estoque INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto"
    " INNER JOIN Vendas ON Estoque.Chave1 = Vendas.Chave"
    " INNER JOIN Cad_Clientes ON Estoque.Cliente = Cad_Clientes.Cliente"
    " INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave");

// The restrictions of both forms; the seller only where `comVendedor`.
void restringirVendas(core::ComandoSQL& c, const FiltroVendas& f, bool comVendedor)
{
    // The conditions are first declared by name and then switched on with their values, so an
    // empty filter field adds no restriction.
    c.condicao(QStringLiteral("Status"), QStringLiteral("Vendas.StatusOS = ?"))
        .condicao(QStringLiteral("Grupo"), QStringLiteral("Cad_Produtos.Grupo = ?"))
        .condicao(QStringLiteral("Cliente"), QStringLiteral("Vendas.Cliente = ?"));
    if (!f.status.isEmpty()) c.usar(QStringLiteral("Status"), {f.status});
    if (!f.grupo.isEmpty()) c.usar(QStringLiteral("Grupo"), {f.grupo});
    if (!f.cliente.isEmpty()) c.usar(QStringLiteral("Cliente"), {f.cliente});
    if (comVendedor) {
        c.condicao(QStringLiteral("Vendedor"), QStringLiteral("Vendas.Vendedor = ? OR Vendas.Vendedor2 = ?"));
        // The value is given twice because the condition has two placeholders, one for each seller
        // column.
        if (!f.vendedor.isEmpty()) c.usar(QStringLiteral("Vendedor"), {f.vendedor, f.vendedor});
    }
}

// The order follows the SELECT of SQLVendasPorCFOP after its first column. FonteVendasDoCFOP and
// LerVendasPorCFOP both take their leading columns from this list, so a column is added here and
// in that SELECT at the same position.
const QList<Coluna>& colunasDoCFOP()
{
    static const QList<Coluna> c = {{QStringLiteral("Chave")},
                                    {QStringLiteral("Emissao"), db::FieldType::DateTime},
                                    {QStringLiteral("Documento")},
                                    {QStringLiteral("Nome")},
                                    {QStringLiteral("TotalVenda"), db::FieldType::Money},
                                    {QStringLiteral("TotalVendaSIPI"), db::FieldType::Money},
                                    {QStringLiteral("TotalICMS"), db::FieldType::Money}};
    return c;
}

}

// Gives one row for each stock line sold, without grouping. The CFOP filter is compared with the
// key CFOP.Chave, whereas LerCompras compares its filter with the code. The seller restriction
// applies here and is left out of the two queries of the grouped form.
core::ComandoSQL SQLVendasAnalitico(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f)
{
    core::ComandoSQL c(QStringLiteral("SELECT Vendas.Chave, Estoque.Produto, Cad_Produtos.Descricao, "
                                      "-Estoque.Quantidade, CFOP.CFOP, CFOP.Natureza, Vendas.Emissao, "
                                      "Vendas.Documento, Cad_Clientes.Nome, ")
                       + kVendaComIPI + kJuncaoVendas
                       + QStringLiteral(" WHERE Estoque.Tipo = 'Saída2' AND Vendas.Cancelado IS NULL AND ")
                       + kLinhaVendida);
    relatorios::Periodo(c, b, QStringLiteral("Vendas.Emissao"), inicio, fim);
    c.condicao(QStringLiteral("CFOP"), QStringLiteral("CFOP.Chave = ?"));
    if (!f.cfop.isEmpty()) c.usar(QStringLiteral("CFOP"), {f.cfop});
    restringirVendas(c, f, true);
    // The analytic report breaks on the CFOP code and then on the document key, so rows of one
    // document have to be adjacent. The key comes after the number to keep two documents with the
    // same number and date apart, and Chave2 fixes the order of lines within a document.
    c.ordem(QStringLiteral("CFOP"), QStringLiteral("CFOP.CFOP, CFOP.Chave, Vendas.Emissao, Vendas.Documento, "
                                                   "Vendas.Chave, Estoque.Chave2"));
    c.ordenar(QStringLiteral("CFOP"));
    return c;
}

report::MemoryDataSource LerVendasAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim,
                                            const FiltroVendas& f)
{
    // The names are matched to the SELECT by position, since computed columns such as the negated
    // quantity have no name of their own there. Both lists must change together.
    return relatorios::Ler(banco, SQLVendasAnalitico(banco.backend(), inicio, fim, f),
                           {{QStringLiteral("Chave")},
                            {QStringLiteral("Produto")},
                            {QStringLiteral("Descricao")},
                            {QStringLiteral("Qtd"), db::FieldType::Float},
                            {QStringLiteral("CFOP")},
                            {QStringLiteral("Natureza")},
                            {QStringLiteral("Emissao"), db::FieldType::DateTime},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Nome")},
                            {QStringLiteral("TotalVenda"), db::FieldType::Money}});
}

// Gives the master rows of the grouped report. There is no aggregate: the grouping merely reduces
// many stock lines to one row per CFOP. Cad_Produtos is joined because the group restriction reads
// its Grupo column.
core::ComandoSQL SQLCFOPsDoPeriodo(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f)
{
    core::ComandoSQL c(QStringLiteral(
        "SELECT CFOP.Chave, CFOP.CFOP, CFOP.Natureza FROM Vendas"
        " INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave"
        " INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1"
        " INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto"
        " WHERE Estoque.Tipo = 'Saída2' AND Estoque.Cancelado = 'F'"));
    relatorios::Periodo(c, b, QStringLiteral("Vendas.Emissao"), inicio, fim);
    c.condicao(QStringLiteral("CFOP"), QStringLiteral("CFOP.Chave = ?"));
    if (!f.cfop.isEmpty()) c.usar(QStringLiteral("CFOP"), {f.cfop});
    restringirVendas(c, f, false);
    c.agrupar(QStringLiteral("CFOP.Chave, CFOP.CFOP, CFOP.Natureza"));
    c.ordem(QStringLiteral("CFOP"), QStringLiteral("CFOP.CFOP, CFOP.Chave"));
    c.ordenar(QStringLiteral("CFOP"));
    return c;
}

report::MemoryDataSource LerCFOPsDoPeriodo(db::Database& banco, const QDate& inicio, const QDate& fim,
                                           const FiltroVendas& f)
{
    return relatorios::Ler(banco, SQLCFOPsDoPeriodo(banco.backend(), inicio, fim, f),
                           {{QStringLiteral("Chave")}, {QStringLiteral("CFOP")}, {QStringLiteral("Natureza")}});
}

// An empty source with the final column names, so that the layout can bind to it before any CFOP
// is printed. Its last four names receive the amounts LerVendasPorCFOP works out, in the same
// order.
report::MemoryDataSource FonteVendasDoCFOP()
{
    QStringList nomes;
    for (const Coluna& c : colunasDoCFOP()) nomes << c.nome;
    nomes << QStringLiteral("Fatura") << QStringLiteral("FaturaSIPI") << QStringLiteral("FaturaICMS")
          << QStringLiteral("FaturaIPI");
    return report::MemoryDataSource(nomes);
}

// Gives one row per document within its CFOP, summing the sold lines with IPI, without IPI and
// their ICMS. The period is read as a whole rather than CFOP by CFOP, which is why the CFOP key
// comes first in the SELECT: it later decides which list a row joins.
core::ComandoSQL SQLVendasPorCFOP(db::Backend b, const QDate& inicio, const QDate& fim, const FiltroVendas& f)
{
    core::ComandoSQL c(QStringLiteral("SELECT CFOP.Chave, Vendas.Chave, Vendas.Emissao, Vendas.Documento, Cad_Clientes.Nome, SUM(")
                       + kVendaComIPI + QStringLiteral("), SUM(") + kVendaSemIPI + QStringLiteral("), SUM(")
                       + kICMSLinha + u')' + kJuncaoVendas
                       + QStringLiteral(" WHERE Estoque.Tipo = 'Saída2' AND Estoque.Cancelado = 'F' AND ")
                       + kLinhaVendida);
    c.condicao(QStringLiteral("CFOP"), QStringLiteral("CFOP.Chave = ?"));
    if (!f.cfop.isEmpty()) c.usar(QStringLiteral("CFOP"), {f.cfop});
    restringirVendas(c, f, false);
    // The period is bound here as in the master, whatever the back-end.
    relatorios::Periodo(c, b, QStringLiteral("Vendas.Emissao"), inicio, fim);
    c.agrupar(QStringLiteral("CFOP.Chave, Vendas.Chave, Vendas.Emissao, Vendas.Documento, Cad_Clientes.Nome"));
    // LerVendasPorCFOP appends rows in the order read, so this also sets the printing order within
    // each CFOP: by issue, then document number, then key.
    c.ordem(QStringLiteral("Emissao"), QStringLiteral("CFOP.Chave, Vendas.Emissao, Vendas.Documento, Vendas.Chave"));
    c.ordenar(QStringLiteral("Emissao"));
    return c;
}

VendasPorCFOP LerVendasPorCFOP(db::Database& banco, const QDate& inicio, const QDate& fim, const FiltroVendas& f)
{
    // The CFOP's key gets a name of its own because the document's key is already called "Chave";
    // with one name for both, a lookup by name could not tell them apart.
    QList<Coluna> colunas{{QStringLiteral("ChaveCFOP")}};
    colunas += colunasDoCFOP();
    report::MemoryDataSource lidas = relatorios::Ler(banco, SQLVendasPorCFOP(banco.backend(), inicio, fim, f), colunas);
    QStringList nomes;
    for (const Coluna& c : colunasDoCFOP()) nomes << c.nome;
    VendasPorCFOP porCFOP;
    for (lidas.first(); !lidas.eof(); lidas.next()) {
        QVariantList linha;
        // Room for the columns read plus the four amounts worked out below.
        linha.reserve(nomes.size() + 4);
        for (const QString& n : nomes) linha << lidas.value(n);
        Currency fatura = lidas.value(QStringLiteral("TotalVenda")).value<Currency>();
        Currency semIPI = lidas.value(QStringLiteral("TotalVendaSIPI")).value<Currency>();
        Currency icms = lidas.value(QStringLiteral("TotalICMS")).value<Currency>();
        // A document whose total is negative prints as positive amounts.
        if (fatura < Currency()) {
            // The three turn together so that the IPI, taken as a difference below, stays right:
            // -110 with IPI and -100 without become 110 and 100, leaving 10. Turning the first
            // alone would give 210. The Total columns already copied into the row keep their
            // negative sign.
            fatura = -fatura;
            semIPI = -semIPI;
            icms = -icms;
        }
        // The order must match the last four names of FonteVendasDoCFOP: with IPI, without IPI,
        // ICMS, IPI. The IPI is a subtraction of the two amounts rather than a sum of its own, so
        // the printed columns add up to the cent.
        linha << QVariant::fromValue(fatura) << QVariant::fromValue(semIPI) << QVariant::fromValue(icms)
              << QVariant::fromValue(fatura - semIPI);
        porCFOP[lidas.value(QStringLiteral("ChaveCFOP")).toString()].push_back(std::move(linha));
    }
    return porCFOP;
}

// Clearing comes first, so a CFOP without an entry in the map shows no documents instead of those
// of the CFOP before it. Rows are added by position and must have the column order of
// FonteVendasDoCFOP.
void VendasDoCFOP(const VendasPorCFOP& vendas, const QString& chaveCFOP, report::MemoryDataSource& destino)
{
    destino.clear();
    const auto it = vendas.constFind(chaveCFOP);
    if (it == vendas.constEnd()) return;
    for (const QVariantList& linha : *it) destino.addRow(linha);
}

// Gathers in one list what carries an entry CFOP here: purchases, the freight of purchases and
// goods returned on sales documents. Each part yields the same eight columns, the fourth being the
// supplier, the carrier or the client. The filter is a CFOP code, and an empty one lets all codes
// through.
report::MemoryDataSource LerCompras(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& cfop)
{
    const db::Backend b = banco.backend();
    // Adds the period, the optional CFOP and the grouping to each part in the same way. Each part
    // names its own date column, since purchases and returns take the issue from different tables.
    const auto parte = [&](const QString& texto, const QString& emissao, const QString& grupo) {
        core::ComandoSQL c(texto);
        relatorios::Periodo(c, b, emissao, inicio, fim);
        c.condicao(QStringLiteral("CFOP"), QStringLiteral("CFOP.CFOP = ?"));
        if (!cfop.isEmpty()) c.usar(QStringLiteral("CFOP"), {cfop});
        c.agrupar(grupo);
        return c;
    };
    // Replaces %1 in the texts below. For purchases IPI and discount are both taken on this gross
    // value, unlike sales and returns, where IPI is applied after the discount: 100 with 10
    // percent of each gives 100 + 10 - 10 = 100 here, but 100 * 0.9 * 1.1 = 99 there. With goods
    // of 100 and 300, IPI 10, discount 5 and 40 of substitution and expenses, a purchase comes to
    // 400 + 40 - 20 + 40 = 460.
    const QString qp = QStringLiteral("Estoque.Quantidade * Estoque.Preco");
    // The purchase's ICMS substitution and expenses are shared by its goods
    // in proportion to their value; a purchase whose goods are worth
    // nothing takes no share (never a division by zero).
    const core::ComandoSQL compras = parte(
        QStringLiteral("SELECT Compras.Chave, Compras.Emissao, Compras.Documento, Cad_Fornecedores.RazaoSocial, "
                       "CFOP.CFOP, CFOP.Natureza, SUM(Estoque.Quantidade * Estoque.Custo), "
                       "COALESCE((COALESCE(Compras.ICMSubs, 0) + COALESCE(Compras.DespesasAcessorias, 0)) * SUM(%1) "
                       "/ NULLIF((SELECT SUM(E2.Quantidade * E2.Preco) FROM Estoque E2 WHERE E2.Chave1 = Compras.Chave "
                       "AND E2.Tipo = 'Entrada'), 0), 0) "
                       "+ SUM(%1 + %1 * COALESCE(Estoque.IPI, 0) / 100.0 - %1 * COALESCE(Estoque.Desconto, 0) / 100.0) "
                       "FROM Compras INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1"
                       " INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto"
                       " INNER JOIN Cad_Fornecedores ON Compras.Fornecedor = Cad_Fornecedores.Fornecedor"
                       " INNER JOIN CFOP ON Compras.CFOP = CFOP.Chave"
                       " WHERE Estoque.Tipo = 'Entrada' AND Compras.Cancelado IS NULL")
            .arg(qp),
        QStringLiteral("Compras.Emissao"),
        QStringLiteral("Compras.Chave, Compras.ICMSubs, Compras.DespesasAcessorias, Compras.Emissao, "
                       "Compras.Documento, Cad_Fornecedores.RazaoSocial, CFOP.CFOP, CFOP.Natureza"));
    // The same purchases seen from the carrier, under the freight's own CFOP and valued at
    // quantity times Estoque.Semana. The constant 0 fills the cost column, because the parts of a
    // UNION need equal column counts. A purchase without a matching carrier or freight CFOP drops
    // out through the inner joins.
    const core::ComandoSQL fretes = parte(
        QStringLiteral("SELECT Compras.Chave, Compras.Emissao, Compras.Documento, Cad_Fornecedores.RazaoSocial, "
                       "CFOP.CFOP, CFOP.Natureza, 0, SUM(Estoque.Quantidade * Estoque.Semana) "
                       "FROM Compras INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1"
                       " INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto"
                       " INNER JOIN Cad_Fornecedores ON Compras.Transportador = Cad_Fornecedores.Fornecedor"
                       " INNER JOIN CFOP ON Compras.CFOPTranportador = CFOP.Chave"
                       " WHERE Estoque.Tipo = 'Entrada' AND Compras.Cancelado IS NULL"),
        QStringLiteral("Compras.Emissao"),
        QStringLiteral("Compras.Chave, Compras.Emissao, Compras.Documento, Cad_Fornecedores.RazaoSocial, "
                       "CFOP.CFOP, CFOP.Natureza"));
    // Takes the CFOP from the stock line, not from the document, so one return can give several
    // rows. The quantity keeps its stored sign, unlike in the sales expressions, and the cost is
    // the product's current Cad_Produtos.Custo rather than the line's.
    const core::ComandoSQL devolucoes = parte(
        QStringLiteral("SELECT Vendas.Chave, Vendas.Emissao, Vendas.Documento, Cad_Clientes.Nome, "
                       "CFOP.CFOP, CFOP.Natureza, SUM(Estoque.Quantidade * Cad_Produtos.Custo), "
                       "SUM(%1 * (1 - COALESCE(Estoque.Desconto, 0) / 100.0) * (1 + COALESCE(Estoque.IPI, 0) / 100.0)) "
                       "FROM Vendas INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1"
                       " INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto"
                       " INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente"
                       " INNER JOIN CFOP ON Estoque.CFOP = CFOP.Chave"
                       " WHERE %2 AND Estoque.Tipo = 'Saída2' AND Vendas.Cancelado IS NULL")
            .arg(qp, kLinhaDevolvida),
        QStringLiteral("Vendas.Emissao"),
        QStringLiteral("Vendas.Chave, Vendas.Emissao, Vendas.Documento, Cad_Clientes.Nome, CFOP.CFOP, CFOP.Natureza"));
    // The three parts as one statement: their texts joined, their values in
    // the same order, ordered by the CFOP's code and the issue.
    const QString uniao = compras.texto() + QStringLiteral(" UNION ALL ") + fretes.texto()
                          + QStringLiteral(" UNION ALL ") + devolucoes.texto() + QStringLiteral(" ORDER BY 5, 2, 3");
    // The ORDER BY above counts result columns (5 the CFOP code, 2 the issue, 3 the document)
    // because the parts name their columns differently. UNION ALL keeps equal rows, so no amount
    // is lost to the removal of duplicates. A part added to the text needs its values at the same
    // place in this sum.
    const QVariantList valores = compras.valores() + fretes.valores() + devolucoes.valores();
    report::MemoryDataSource fonte({QStringLiteral("Chave"), QStringLiteral("Emissao"), QStringLiteral("Documento"),
                                    QStringLiteral("RazaoSocial"), QStringLiteral("CFOP"), QStringLiteral("Natureza"),
                                    QStringLiteral("CustoTotal"), QStringLiteral("Fatura")});
    const db::sql::Statement q = db::sql::exec(banco, uniao, valores);
    while (q->next()) {
        // The date goes through the back-end's conversion and loses its time of day.
        fonte.addRow({q->value(0).toString(),
                      db::sql::fromDb(b, db::FieldType::DateTime, q->value(1)).toDateTime().date(),
                      q->value(2).toString(), q->value(3).toString(), q->value(4).toString(), q->value(5).toString(),
                      QVariant::fromValue(Currency::fromDouble(q->value(6).toDouble())),
                      QVariant::fromValue(Currency::fromDouble(q->value(7).toDouble()))});
    }
    // The loop ends when no further row is delivered, which alone does not prove that the reading
    // went through to the end; the check comes before the rows are handed over.
    db::sql::checkFetch(*q);
    return fonte;
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;
using report::fontePadrao;

namespace {
const QString kMoeda = QStringLiteral("#,##0.00");
}

// Both queries run here with the same period and filter, and printing then works from memory. The
// filter's seller has no effect in this form, as neither query asks for that restriction.
TFRel_CFOPVendas::TFRel_CFOPVendas(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio,
                                   const QDate& fim, const fiscal::cfop::FiltroVendas& filtro,
                                   const QList<core::Restricao>& restricoes)
    : m_cfops(fiscal::cfop::LerCFOPsDoPeriodo(banco, inicio, fim, filtro)), m_vendas(fiscal::cfop::FonteVendasDoCFOP()),
      m_porCFOP(fiscal::cfop::LerVendasPorCFOP(banco, inicio, fim, filtro))
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Vendas por CFOP (agrupado)"), inicio, fim,
                                      restricoes);
    setDataSource(&m_cfops);
    const double w = contentWidth();
    // The general totals restart with each preparation (preview, then print).
    titleBand().afterPrint = [this](report::Band&) { TotalFatura = TotalSIPI = TotalICMS = TotalIPI = Currency(); };

    detail().height = 6;
    Negrito(detail().label(0, 1, 12, 4.5, QStringLiteral("CFOP:")));
    Negrito(detail().field(13, 1, 14, 4.5, QStringLiteral("CFOP")));
    Negrito(detail().field(28, 1, 120, 4.5, QStringLiteral("Natureza")));

    report::SubDetail& s = addSubDetail(m_vendas);
    // Runs for each CFOP of the master and swaps the documents in m_vendas. The lookup goes by the
    // key, not by the printed code, as the map is filled by key.
    s.onMasterRow = [this] {
        fiscal::cfop::VendasDoCFOP(m_porCFOP, m_cfops.value(QStringLiteral("Chave")).toString(), m_vendas);
    };
    struct ColunaV {
        double x, w;
        const char *titulo, *campo;
        bool valor;
    };
    // This table drives the loop below: `valor` marks the amounts, which get the money mask, right
    // alignment and a footer total. The titles hold accented letters and are read as UTF-8; the
    // field names are plain ASCII.
    static const ColunaV colunas[] = {{0, 20, "Emissão", "Emissao", false},      {21, 14, "Chave", "Chave", false},
                                      {36, 20, "Documento", "Documento", false}, {57, 55, "Cliente", "Nome", false},
                                      {113, 19, "ICMS", "FaturaICMS", true},      {133, 19, "IPI", "FaturaIPI", true},
                                      {153, 20, "Valor s/IPI", "FaturaSIPI", true}, {174, 20, "Valor", "Fatura", true}};
    s.header.height = 5.5;
    s.detail.height = 4.5;
    s.footer.height = 6.5;
    s.footer.line(113, 0.5, w - 113);
    for (const ColunaV& c : colunas) {
        report::Text& t = Negrito(s.header.label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = s.detail.field(c.x, 0, c.w, 4.5, QString::fromLatin1(c.campo),
                                         c.valor ? kMoeda : QStringLiteral("dd/mm/yyyy"));
        // The source is named because the report's main source is m_cfops, which has a "Chave"
        // column too.
        v.source = &m_vendas;
        if (!c.valor) {
            // Columns that are not amounts were all given the date mask; here it is taken off
            // again except for the issue date.
            if (QLatin1String(c.campo) != QLatin1String("Emissao")) v.mask.clear();
            continue;
        }
        Direita(t);
        Direita(v);
        const QString campo = QString::fromLatin1(c.campo);
        // The sum is tied to this sub-detail rather than to a group. `campo` is copied into the
        // lambda because it ends with this turn of the loop, while the sum is read later, at
        // printing.
        report::Sum& soma = addSum([this, campo] { return m_vendas.value(campo); }, nullptr, &s);
        Direita(Negrito(s.footer.expression(c.x, 1.5, c.w, 4.5, [&soma] { return soma.value(); }, kMoeda)));
    }
    s.header.line(0, 5.2, w);
    // The general totals grow as lines are printed and use the amounts already turned positive:
    // documents of 110 and -40 add 150, not 70.
    s.detail.afterPrint = [this](report::Band&) {
        TotalFatura += m_vendas.value(QStringLiteral("Fatura")).value<Currency>();
        TotalSIPI += m_vendas.value(QStringLiteral("FaturaSIPI")).value<Currency>();
        TotalICMS += m_vendas.value(QStringLiteral("FaturaICMS")).value<Currency>();
        TotalIPI += m_vendas.value(QStringLiteral("FaturaIPI")).value<Currency>();
    };

    report::Band& resumo = summary();
    resumo.height = 24;
    resumo.line(0, 1, w);
    // The table holds addresses, not amounts: the totals are still zero while the layout is built
    // and are read when the summary prints. The pointer is copied for each lambda because the
    // table itself ends with the constructor.
    const struct {
        const char* rotulo;
        Currency* total;
    } totais[] = {{"Total geral:", &TotalFatura}, {"Total s/IPI:", &TotalSIPI}, {"Total ICMS:", &TotalICMS},
                  {"Total IPI:", &TotalIPI}};
    // Four lines at steps of 5 start at 2.5, 7.5, 12.5 and 17.5; the last ends at 22, within the
    // band's height of 24.
    double y = 2.5;
    for (const auto& t : totais) {
        Negrito(resumo.label(w - 75, y, 40, 4.5, QString::fromUtf8(t.rotulo)));
        Currency* total = t.total;
        Direita(Negrito(resumo.expression(w - 35, y, 35, 4.5, [total] { return QVariant::fromValue(*total); }, kMoeda)));
        y += 5;
    }
}

TFRel_CFOPVendasAnalitico::TFRel_CFOPVendasAnalitico(report::MemoryDataSource& fonte,
                                                     const report::DadosEmpresa& empresa, const QDate& inicio,
                                                     const QDate& fim, const QList<core::Restricao>& restricoes,
                                                     const QList<core::Restricao>& terceiraLinha)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Vendas por CFOP (Analítico)"), inicio, fim,
                                      restricoes, terceiraLinha);
    // The report gets the address of the caller's source, which therefore has to outlive the
    // preview and any printing.
    setDataSource(&fonte);
    const double w = contentWidth();

    // The outer group breaks on the printed code, so two CFOP records with the same code that
    // follow one another share a group.
    report::Group& gCFOP = addGroup(QStringLiteral("CFOP"));
    gCFOP.header.height = 6;
    Negrito(gCFOP.header.label(0, 1, 12, 4.5, QStringLiteral("CFOP:")));
    Negrito(gCFOP.header.field(13, 1, 14, 4.5, QStringLiteral("CFOP")));
    Negrito(gCFOP.header.field(28, 1, 120, 4.5, QStringLiteral("Natureza")));

    // A document is its key: two documents may share a number.
    report::Group& gDoc = addGroup([this] { return field(QStringLiteral("Chave")); });
    gDoc.header.height = 5;
    Negrito(gDoc.header.label(4, 0.5, 16, 4.5, QStringLiteral("Emissão:")));
    gDoc.header.field(20, 0.5, 20, 4.5, QStringLiteral("Emissao"), QStringLiteral("dd/mm/yyyy"));
    Negrito(gDoc.header.label(42, 0.5, 20, 4.5, QStringLiteral("Documento:")));
    gDoc.header.field(62, 0.5, 25, 4.5, QStringLiteral("Documento"));
    Negrito(gDoc.header.label(90, 0.5, 15, 4.5, QStringLiteral("Cliente:")));
    gDoc.header.field(105, 0.5, w - 105, 4.5, QStringLiteral("Nome"));
    // The column heads on a band of their own (a line of their own in the text export).
    report::Band& cabecas = gDoc.header.child();
    cabecas.height = 5.5;
    Negrito(cabecas.label(4, 0, 30, 4.5, QStringLiteral("Código")));
    Negrito(cabecas.label(35, 0, 85, 4.5, QStringLiteral("Descrição")));
    Direita(Negrito(cabecas.label(122, 0, 22, 4.5, QStringLiteral("Quantidade"))));
    Direita(Negrito(cabecas.label(145, 0, 23, 4.5, QStringLiteral("Preço"))));
    Direita(Negrito(cabecas.label(169, 0, 25, 4.5, QStringLiteral("Fatura"))));
    cabecas.line(4, 5, w - 4);

    detail().height = 4.5;
    detail().field(4, 0, 30, 4.5, QStringLiteral("Produto"));
    detail().field(35, 0, 86, 4.5, QStringLiteral("Descricao"));
    Direita(detail().field(122, 0, 22, 4.5, QStringLiteral("Qtd"), QStringLiteral("#,##0.###")));
    // The price is worked out from the line's total and quantity, not read from the stock line, so
    // it reflects the discount and the IPI contained in that total.
    Direita(detail().expression(145, 0, 23, 4.5, [this] {
        return fiscal::relatorios::PrecoUnitario(field(QStringLiteral("TotalVenda")), field(QStringLiteral("Qtd")));
    }, kMoeda));
    Direita(detail().field(169, 0, 25, 4.5, QStringLiteral("TotalVenda"), kMoeda));

    const auto qtd = [this] { return field(QStringLiteral("Qtd")); };
    const auto venda = [this] { return field(QStringLiteral("TotalVenda")); };
    // The same two lambdas feed the totals of the document, of the CFOP and of the report; the
    // group passed to addSum decides where a sum starts again. These two belong to a single
    // document.
    report::Sum& qDoc = addSum(qtd, &gDoc);
    report::Sum& vDoc = addSum(venda, &gDoc);
    gDoc.footer.height = 6;
    Negrito(gDoc.footer.label(80, 0.5, 40, 4.5, QStringLiteral("Total CFOP:")));
    Direita(Negrito(gDoc.footer.expression(122, 0.5, 22, 4.5, [&qDoc] { return qDoc.value(); }, kMoeda)));
    Direita(Negrito(gDoc.footer.expression(169, 0.5, 25, 4.5, [&vDoc] { return vDoc.value(); }, kMoeda)));

    // The CFOP's totals: zero when its group begins, each printed line adds.
    report::Sum& qCFOP = addSum(qtd, &gCFOP);
    report::Sum& vCFOP = addSum(venda, &gCFOP);
    gCFOP.footer.height = 7;
    gCFOP.footer.line(80, 0.5, w - 80);
    Negrito(gCFOP.footer.label(80, 1.5, 40, 4.5, QStringLiteral("Total geral do CFOP:")));
    Direita(Negrito(gCFOP.footer.expression(122, 1.5, 22, 4.5, [&qCFOP] { return qCFOP.value(); }, kMoeda)));
    Direita(Negrito(gCFOP.footer.expression(154, 1.5, 40, 4.5, [&vCFOP] { return vCFOP.value(); },
                                            QStringLiteral("R$ #,##0.00"))));

    // Without a group this sum runs through the whole report. Quantities get no such total.
    report::Sum& total = addSum(venda);
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(80, 2.5, 40, 4.5, QStringLiteral("Total geral:")));
    Direita(Negrito(summary().expression(154, 2.5, 40, 4.5, [&total] { return total.value(); }, kMoeda)));
}

// Prints the rows of LerCompras, one line per document and CFOP, grouped by code. A purchase and
// its freight are separate lines, the freight with cost 0, and the name column can hold a carrier
// or a client. The source is held by address and must outlive the report.
TFRel_CFOPCompras::TFRel_CFOPCompras(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                     const QDate& inicio, const QDate& fim, const QList<core::Restricao>& restricoes)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Compras por CFOP"), inicio, fim, restricoes);
    setDataSource(&fonte);
    const double w = contentWidth();
    report::Group& g = addGroup(QStringLiteral("CFOP"));
    g.header.height = 6;
    Negrito(g.header.label(0, 1, 12, 4.5, QStringLiteral("CFOP:")));
    Negrito(g.header.field(13, 1, 14, 4.5, QStringLiteral("CFOP")));
    Negrito(g.header.field(28, 1, 120, 4.5, QStringLiteral("Natureza")));
    report::Band& cabecas = g.header.child();
    cabecas.height = 5.5;
    Negrito(cabecas.label(0, 0.5, 20, 4.5, QStringLiteral("Emissão")));
    Negrito(cabecas.label(22, 0.5, 22, 4.5, QStringLiteral("Documento")));
    Negrito(cabecas.label(46, 0.5, 90, 4.5, QStringLiteral("Fornecedor")));
    Direita(Negrito(cabecas.label(138, 0.5, 27, 4.5, QStringLiteral("Custo"))));
    Direita(Negrito(cabecas.label(167, 0.5, 27, 4.5, QStringLiteral("Valor"))));
    cabecas.line(0, 5.2, w);

    detail().height = 4.5;
    detail().field(0, 0, 20, 4.5, QStringLiteral("Emissao"), QStringLiteral("dd/mm/yyyy"));
    detail().field(22, 0, 22, 4.5, QStringLiteral("Documento"));
    detail().field(46, 0, 90, 4.5, QStringLiteral("RazaoSocial"));
    Direita(detail().field(138, 0, 27, 4.5, QStringLiteral("CustoTotal"), kMoeda));
    Direita(detail().field(167, 0, 27, 4.5, QStringLiteral("Fatura"), kMoeda));

    const auto custo = [this] { return field(QStringLiteral("CustoTotal")); };
    const auto fatura = [this] { return field(QStringLiteral("Fatura")); };
    report::Sum& cG = addSum(custo, &g);
    report::Sum& fG = addSum(fatura, &g);
    report::Sum& cT = addSum(custo);
    report::Sum& fT = addSum(fatura);
    // Gives the group footer and the summary the same layout with different sums. The lambdas copy
    // the pointers through `soma =`, since the loop's own names are gone by the time the bands
    // print.
    for (auto [banda, c, f] : {std::tuple{&g.footer, &cG, &fG}, std::tuple{&summary(), &cT, &fT}}) {
        banda->height = 7;
        banda->line(138, 0.5, w - 138);
        Direita(Negrito(banda->expression(138, 1.5, 27, 4.5, [soma = c] { return soma->value(); }, kMoeda)));
        Direita(Negrito(banda->expression(167, 1.5, 27, 4.5, [soma = f] { return soma->value(); }, kMoeda)));
    }
    // Set after the loop because only the summary carries this label.
    Negrito(summary().label(100, 1.5, 35, 4.5, QStringLiteral("Total geral:")));
}
