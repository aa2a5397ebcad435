/*
 * Reads the counter-sale exits of a period from the stock table in three groupings and lays each
 * out as a report. A SQL function builds the query, its Ler partner runs it and names the result
 * columns, and a report constructor binds its cells to those names. A change to a SELECT therefore
 * has to be followed through the Ler list and the columns of the report. The reports work on the
 * caller's source instead of a copy of their own, so it has to stay alive until printing is done.
 */
#include "fiscal/URel_CupomsEmitidos.h"

#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
// Amounts travel in QVariants here: the Currency metatype is declared
// before the first use, whichever file a unity batch puts first.
#include "platform/format/Formato.h"

namespace fiscal::cupons {

namespace {
// Exits of the counter sales that belong to the fiscal books.
const QString kSaidasPDV = QStringLiteral("Estoque.Tipo = 'Saída' AND Estoque.Cancelado <> 'T' AND Estoque.ER = 'T'");
// The inner join drops stock rows whose product is not in Cad_Produtos. SQLPorCliente does not
// join, so its total can be higher than that of the product queries. The trailing space separates
// the text from the WHERE added after it.
const QString kProdutoDaLinha = QStringLiteral("FROM Estoque INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto ");
}

// Exits carry negative quantities, hence the minus in the sums: 2 units at 10.00, stored as -2,
// give 20.00.
core::ComandoSQL SQLPorCliente(db::Backend b, const QDate& inicio, const QDate& fim)
{
    core::ComandoSQL c(QStringLiteral("SELECT Estoque.Cliente, Estoque.Data, Estoque.Documento, Estoque.Historico, "
                                      "Estoque.Chave1, SUM(-Estoque.Quantidade * Estoque.Preco) FROM Estoque WHERE ")
                       + kSaidasPDV);
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    // One string serves both the grouping and the order. A plain column added to the SELECT has to
    // be added here too, or the query is no longer valid SQL.
    const QString grupo =
        QStringLiteral("Estoque.Cliente, Estoque.Data, Estoque.Documento, Estoque.Historico, Estoque.Chave1");
    c.agrupar(grupo);
    // The order is declared under a name and then chosen by it, so both calls must use the same
    // name.
    c.ordem(QStringLiteral("Grupo"), grupo);
    c.ordenar(QStringLiteral("Grupo"));
    return c;
}

report::MemoryDataSource LerPorCliente(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    // The names belong to the query's columns by position, since the sum has no alias in the SQL.
    // Keep this list in the order of the SELECT.
    return relatorios::Ler(banco, SQLPorCliente(banco.backend(), inicio, fim),
                           {{QStringLiteral("Cliente")},
                            {QStringLiteral("Data"), db::FieldType::DateTime},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Historico")},
                            {QStringLiteral("Chave1")},
                            {QStringLiteral("Fatura"), db::FieldType::Money}});
}

// The same quantity is valued twice, at the price sold (Preco) and at PCadastro. The report takes
// the first as the net value, the second as the gross value, and their difference as the discount.
core::ComandoSQL SQLAnalitico(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // The rate is part of the grouping: one product sold at two rates in one
    // sale makes two lines.
    core::ComandoSQL c(QStringLiteral("SELECT Estoque.Data, Estoque.Documento, Estoque.ICMS, Estoque.Produto, "
                                      "Cad_Produtos.Descricao, SUM(-Estoque.Quantidade), "
                                      "SUM(-Estoque.Quantidade * Estoque.Preco), "
                                      "SUM(-Estoque.Quantidade * Estoque.PCadastro) ")
                       + kProdutoDaLinha + QStringLiteral("WHERE ") + kSaidasPDV);
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    // Minimo and Codigo are grouped without being selected; they could split a line only if one
    // product had several Cad_Produtos rows that differ in them.
    c.agrupar(QStringLiteral("Estoque.Data, Estoque.Documento, Estoque.ICMS, Cad_Produtos.Minimo, Estoque.Produto, "
                             "Cad_Produtos.Descricao, Cad_Produtos.Codigo"));
    // Product before rate keeps the lines of one product sold at two rates next to each other
    // within the sale.
    c.ordem(QStringLiteral("Data"), QStringLiteral("Estoque.Data, Estoque.Documento, Estoque.Produto, Estoque.ICMS"));
    c.ordenar(QStringLiteral("Data"));
    return c;
}

report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    // TotalDasVendas is the quantity sold, not an amount, which is why it is read as Float while
    // the two values are Money.
    return relatorios::Ler(banco, SQLAnalitico(banco.backend(), inicio, fim),
                           {{QStringLiteral("Data"), db::FieldType::DateTime},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("ICMS"), db::FieldType::Float},
                            {QStringLiteral("Produto")},
                            {QStringLiteral("Descricao")},
                            {QStringLiteral("TotalDasVendas"), db::FieldType::Float},
                            {QStringLiteral("TotalVenda"), db::FieldType::Money},
                            {QStringLiteral("TotalCadastro"), db::FieldType::Money}});
}

// Descontos applies the discount percentage to the sale value and adds the IPI on that part: 2
// units at 50.00 with Desconto 10 and IPI 5 give 100 * 0.10 * 1.05 = 10.50. Without COALESCE a
// NULL in either percentage would make the product NULL, and SUM would skip the row. The result is
// positive, unlike the discount in TFRel_CupomEmitidos, which is a difference of two prices.
core::ComandoSQL SQLSintetico(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // Pending sales (not billed) stay out of this form only.
    core::ComandoSQL c(QStringLiteral(
        "SELECT Cad_Produtos.CF, Estoque.Produto, Cad_Produtos.Descricao, SUM(-Estoque.Quantidade), "
        "SUM(-Estoque.Quantidade * Estoque.Preco), SUM(-Estoque.Quantidade * Estoque.Custo), "
        "SUM(-Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.Desconto, 0) / 100.0 "
        "* (1 + COALESCE(Estoque.IPI, 0) / 100.0)) ")
                       + kProdutoDaLinha + QStringLiteral("WHERE ") + kSaidasPDV
                       + QStringLiteral(" AND Estoque.Faturado IN ('1', '2')"));
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    // The ICMS rate is not part of this grouping, so a product sold at two rates makes a single
    // line here.
    c.agrupar(QStringLiteral("Cad_Produtos.CF, Cad_Produtos.Promocao, Cad_Produtos.Minimo, Estoque.Produto, "
                             "Cad_Produtos.Descricao, Cad_Produtos.Codigo, Cad_Produtos.Liquido"));
    // The sum is repeated because it has no alias to sort by; the product code settles ties, so
    // equal quantities keep a fixed order.
    c.ordem(QStringLiteral("Quantidade"), QStringLiteral("SUM(-Estoque.Quantidade) DESC, Estoque.Produto"));
    c.ordenar(QStringLiteral("Quantidade"));
    return c;
}

report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLSintetico(banco.backend(), inicio, fim),
                           {{QStringLiteral("CF")},
                            {QStringLiteral("Produto")},
                            {QStringLiteral("Descricao")},
                            {QStringLiteral("TotalDasVendas"), db::FieldType::Float},
                            {QStringLiteral("TotalVenda"), db::FieldType::Money},
                            {QStringLiteral("TotalCusto"), db::FieldType::Money},
                            {QStringLiteral("Descontos"), db::FieldType::Money}});
}

// The margin is taken over the cost, not over the sale: a sale of 150.00 that cost 120.00 gives 30
// * 100 / 120 = 25.00. A loss comes out negative. A zero or negative cost returns 0 before the
// division is reached.
double Margem(Currency venda, Currency custo)
{
    if (custo <= Currency()) return 0;
    // Exact, to the two places printed; a double only to be shown.
    return (Exact(venda - custo) * 100 / Exact(custo)).rounded(arredondamento::MargemImpressa).toDouble();
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

namespace {
const QString kMoedaCupom = QStringLiteral("#,##0.00");
const QString kQuantidadeCupom = QStringLiteral("#,##0.###");
const QString kMargemCupom = QStringLiteral("#0.00");

Currency moedaDe(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>() : Currency::fromDouble(v.toDouble());
}

// A column of the coupon layouts: header text and the value of the row.
struct ColunaCupom {
    double x, w;
    const char* titulo;
    // Evaluated at print time against the current row. Where the same function is also given to
    // addSum, the total cannot drift from the column.
    std::function<QVariant()> valor;
    // Number or date mask; the plain text columns leave it empty.
    QString mascara;
    bool direita;
};

// `topo`: room above the column heads for a caption of the header.
void colunasCupom(report::Report& r, const std::vector<ColunaCupom>& colunas, double topo = 0)
{
    const double w = r.contentWidth();
    // With a topo of 5 the heads start at 5.5 and the rule lies at 10.2, inside a band of 10.5;
    // without it they are at 0.5 and 5.2 in a band of 5.5.
    r.columnHeader().height = 5.5 + topo;
    r.detail().height = 4.5;
    for (const ColunaCupom& c : colunas) {
        report::Text& t = Negrito(r.columnHeader().label(c.x, 0.5 + topo, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = r.detail().expression(c.x, 0, c.w, 4.5, c.valor, c.mascara);
        v.font = report::fontePadrao(7);
        if (c.direita) {
            Direita(t);
            Direita(v);
        }
    }
    r.columnHeader().line(0, 5.2 + topo, w);
    // Only the band and its rule are made here. The callers put their totals at 2.5 with a height
    // of 4.5, so they end at 7, inside the 8.
    r.summary().height = 8;
    r.summary().line(0, 1, w);
}
}

TFRel_CupomEmitidosCliente::TFRel_CupomEmitidosCliente(report::MemoryDataSource& fonte,
                                                       const report::DadosEmpresa& empresa, const QDate& inicio,
                                                       const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Faturamento resumido - PDV"), inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    // Makes a function that reads the named field of the current row. It stores the bare pointer,
    // so pass string literals only, and it captures this, so the report must stay at its address
    // once the layout is built.
    const auto campo = [this](const char* n) { return [this, n] { return field(QString::fromLatin1(n)); }; };
    colunasCupom(*this, {{0, 22, "Emissão", campo("Data"), QStringLiteral("dd/mm/yyyy"), false},
                         {23, 30, "Documento", campo("Documento"), {}, false},
                         {54, 16, "Chave", campo("Chave1"), {}, false},
                         {71, 90, "Nome do cliente", campo("Historico"), {}, false},
                         {162, w - 162, "Valor", campo("Fatura"), kMoedaCupom, true}});
    // The cell refers to the Sum object held by the report and asks for its value when the summary
    // prints, after the rows have been added.
    report::Sum& total = addSum(campo("Fatura"));
    Direita(Negrito(summary().expression(162, 2.5, w - 162, 4.5, [&total] { return total.value(); }, kMoedaCupom)));
}

TFRel_CupomEmitidos::TFRel_CupomEmitidos(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                         const QDate& inicio, const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Fiscal - cupons emitidos"), inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    const auto campo = [this](const char* n) { return [this, n] { return field(QString::fromLatin1(n)); }; };
    // Both values go through moedaDe so that the discount is subtracted in Currency and not in
    // double. A gross value of 100.00 sold for 90.00 shows -10.00.
    const auto venda = [this] { return moedaDe(field(QStringLiteral("TotalVenda"))); };
    const auto bruto = [this] { return moedaDe(field(QStringLiteral("TotalCadastro"))); };
    // The net value minus the gross: a discount prints negative.
    const std::function<QVariant()> descontos = [venda, bruto] { return QVariant::fromValue(venda() - bruto()); };
    // The tax is worked out from the net value and the row's own rate. This relies on SQLAnalitico
    // grouping by rate, so that a line has just one.
    const std::function<QVariant()> icms = [this, venda] {
        return QVariant::fromValue(fiscal::relatorios::PercentualDe(venda(), field(QStringLiteral("ICMS")).toDouble()));
    };
    const std::vector<ColunaCupom> colunas = {
        {0, 17, "Data", campo("Data"), QStringLiteral("dd/mm/yyyy"), false},
        {18, 18, "Doc.", campo("Documento"), {}, false},
        {37, 20, "Código", campo("Produto"), {}, false},
        {58, 44, "Produto", campo("Descricao"), {}, false},
        {103, 15, "Qtd", campo("TotalDasVendas"), kQuantidadeCupom, true},
        {119, 19, "Valor bruto", campo("TotalCadastro"), kMoedaCupom, true},
        {139, 18, "Descontos", descontos, kMoedaCupom, true},
        {158, 19, "Valor líquido", campo("TotalVenda"), kMoedaCupom, true},
        {178, w - 178, "ICMS", icms, kMoedaCupom, true}};
    colunasCupom(*this, colunas);
    // Index 4 is Qtd, the first numeric column, and all columns from there on are totalled. A
    // column inserted before it moves this starting index.
    for (size_t i = 4; i < colunas.size(); ++i) {
        report::Sum& s = addSum(colunas[i].valor);
        Direita(Negrito(summary().expression(colunas[i].x, 2.5, colunas[i].w, 4.5, [&s] { return s.value(); },
                                             colunas[i].mascara)));
    }
}

TFRel_CuponsEmitidosProdutoSintetico::TFRel_CuponsEmitidosProdutoSintetico(report::MemoryDataSource& fonte,
                                                                           const report::DadosEmpresa& empresa,
                                                                           const QDate& inicio, const QDate& fim)
{
    const QString titulo = QStringLiteral("Cupons emitidos - produto (sintético)");
    fiscal::relatorios::IniciarLayout(*this, empresa, titulo, inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    const auto campo = [this](const char* n) { return [this, n] { return field(QString::fromLatin1(n)); }; };
    const auto venda = [this] { return moedaDe(field(QStringLiteral("TotalVenda"))); };
    const auto custo = [this] { return moedaDe(field(QStringLiteral("TotalCusto"))); };
    // Shared by the quantity column, both unit values and the quantity total.
    const auto quantidade = [this] { return field(QStringLiteral("TotalDasVendas")); };
    // A quantity that sums to nothing has no unit values: the cells stay empty.
    const std::function<QVariant()> custoUnitario = [this, quantidade] {
        return fiscal::relatorios::PrecoUnitario(field(QStringLiteral("TotalCusto")), quantidade());
    };
    // Derived from the totals of the line, so a product sold at several prices shows its average:
    // 30.00 for 4 units is 7.50 each.
    const std::function<QVariant()> precoUnitario = [this, quantidade] {
        return fiscal::relatorios::PrecoUnitario(field(QStringLiteral("TotalVenda")), quantidade());
    };
    // Sale value minus cost; the Descontos column is shown for information and does not enter the
    // profit.
    const std::function<QVariant()> lucro = [venda, custo] { return QVariant::fromValue(venda() - custo()); };
    const std::function<QVariant()> margem = [venda, custo] {
        return QVariant(fiscal::cupons::Margem(venda(), custo()));
    };
    const std::vector<ColunaCupom> colunas = {{0, 16, "Cód", campo("Produto"), {}, false},
                                              {17, 44, "Descrição", campo("Descricao"), {}, false},
                                              {62, 15, "NCM", campo("CF"), {}, false},
                                              {78, 13, "Qtd.", quantidade, kQuantidadeCupom, true},
                                              {92, 13, "Desc", campo("Descontos"), kMoedaCupom, true},
                                              {106, 13, "Custo", custoUnitario, kMoedaCupom, true},
                                              {120, 16, "Custo total", campo("TotalCusto"), kMoedaCupom, true},
                                              {137, 13, "Preço", precoUnitario, kMoedaCupom, true},
                                              {151, 16, "Venda total", campo("TotalVenda"), kMoedaCupom, true},
                                              {168, 15, "Lucro", lucro, kMoedaCupom, true},
                                              {184, w - 184, "%", margem, kMargemCupom, true}};
    // The column heads follow the "Produtos:" caption of the header.
    Negrito(columnHeader().label(0, 0.5, 30, 4.5, QStringLiteral("Produtos:")));
    // The caption above ends at 5, so the heads are pushed down by that much. This call also sets
    // the height of the header band.
    colunasCupom(*this, colunas, 5);
    report::Sum& sQtd = addSum(quantidade);
    report::Sum& sDesc = addSum(campo("Descontos"));
    report::Sum& sCusto = addSum(campo("TotalCusto"));
    report::Sum& sVenda = addSum(campo("TotalVenda"));
    report::Sum& sLucro = addSum(lucro);
    // Places a total under its column with the column's own mask. It runs at once, so only the
    // value function has to last until printing.
    const auto rodape = [this](const ColunaCupom& c, std::function<QVariant()> f) {
        Direita(Negrito(summary().expression(c.x, 2.5, c.w, 4.5, std::move(f), c.mascara)));
    };
    // These indexes are positions in colunas and must follow any change in its order. Custo and
    // Preço, at 5 and 7, get no total because unit values do not add up.
    rodape(colunas[3], [&sQtd] { return sQtd.value(); });
    rodape(colunas[4], [&sDesc] { return sDesc.value(); });
    rodape(colunas[6], [&sCusto] { return sCusto.value(); });
    rodape(colunas[8], [&sVenda] { return sVenda.value(); });
    rodape(colunas[9], [&sLucro] { return sLucro.value(); });
    // The overall margin comes from the summed sale and cost, not from the margins of the lines.
    // Sales of 200 and 990 with costs of 100 and 900 have margins of 100 and 10, but together 190
    // * 100 / 1000 = 19.
    rodape(colunas[10], [&sVenda, &sCusto] { return QVariant(fiscal::cupons::Margem(sVenda.total, sCusto.total)); });
}
