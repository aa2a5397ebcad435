/*
 * Reads a period's stock exits from the database and lays them out as two printed fiscal reports.
 * The first report loads two product blocks, one with Faturado 1 or 2 and one with Faturado 3, and
 * the company's CSLL rate in its constructor, then works out ICMS and CSLL row by row while
 * printing. The second loads the clients up front and queries the product lines of a client when
 * the layout reaches that client. In both, the public Currency totals are cleared after the title
 * band, grow after each printed detail row and are read by the summary, so that order of bands has
 * to hold.
 */
#include "fiscal/URel_TotalSaidas.h"

#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

namespace fiscal::saidas {

using relatorios::Coluna;

// Builds the query of one block, grouped by product and ICMS rate. Exits are stored with a
// negative quantity, hence the minus signs and the test for Quantidade below zero. A billed
// product with stock rows at 18 and at 12 comes back as two rows, while the other block returns
// one row at the product's rate.
core::ComandoSQL SQLBloco(db::Backend b, const QDate& inicio, const QDate& fim, bool faturado,
                          std::optional<int> aliquotaIS)
{
    // The billed block keeps the rate of each stock row; the other takes the
    // product's own, so rows of one product at two rates merge there.
    const QString icms = faturado ? QStringLiteral("Estoque.ICMS") : QStringLiteral("Cad_Produtos.ICMS");
    // Value before discount: a row with quantity -2 and PP 50 gives 100.
    const QString venda = QStringLiteral("-Estoque.Quantidade * Estoque.PP");
    // Factor left after the discount, with a null discount counted as none: 10 gives 0.9, so the
    // 100 above becomes 90. The PIS and Cofins sums carry the same factor, so they are taken on
    // the discounted value.
    const QString desconto = QStringLiteral("(1 - COALESCE(Estoque.Desconto, 0) / 100.0)");
    // The four texts go into one arg call, which fills %1 to %4 in a single pass. %2 and %3 recur
    // in several sums, so sale value, PIS and Cofins share one base.
    core::ComandoSQL c(
        QStringLiteral("SELECT Cad_Produtos.CF, %1, Estoque.Produto, Cad_Produtos.Descricao, SUM(-Estoque.Quantidade), "
                       "SUM(%2 * %3), SUM(-Estoque.Quantidade * Estoque.Preco), "
                       "SUM(%2 * COALESCE(Cad_Produtos.PIS, 0) / 100.0 * %3), "
                       "SUM(%2 * COALESCE(Cad_Produtos.Cofins, 0) / 100.0 * %3) "
                       "FROM Estoque INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
                       "WHERE Estoque.Tipo IN ('Saída', 'Saída2', 'Saída3') AND Estoque.Cancelado <> 'T' "
                       "AND Estoque.ER = 'T' AND %4 AND Cad_Produtos.Servico = 'F' AND Estoque.Quantidade < 0")
            .arg(icms, venda, desconto,
                 faturado ? QStringLiteral("Estoque.Faturado IN ('1', '2')") : QStringLiteral("Estoque.Faturado = '3'")));
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    // The condition is declared with its placeholder in every case and put to use in the next step
    // when a rule was given. Without a rule the block covers products of all rules.
    c.condicao(QStringLiteral("AliquotaIS"), QStringLiteral("Cad_Produtos.AliquotaIS = ?"));
    if (aliquotaIS) c.usar(QStringLiteral("AliquotaIS"), {*aliquotaIS});
    // Each selected column that is not a sum has to be in this list, so the ICMS expression must
    // be the same text in SELECT, grouping and order.
    c.agrupar(QStringLiteral("Cad_Produtos.CF, %1, Estoque.Produto, Cad_Produtos.Descricao").arg(icms));
    // Product code and rate follow the description, so products that share a description keep a
    // fixed order, and so do the rates of one product.
    c.ordem(QStringLiteral("Descricao"), QStringLiteral("Cad_Produtos.Descricao DESC, Estoque.Produto DESC, %1").arg(icms));
    c.ordenar(QStringLiteral("Descricao"));
    return c;
}

// Runs the query and names its result columns. The SELECT has no aliases, so this list has to keep
// the same order and length as the selected expressions. The layout looks values up by these
// names, and the Money columns are the ones it reads as Currency.
report::MemoryDataSource LerBloco(db::Database& banco, const QDate& inicio, const QDate& fim, bool faturado,
                                  std::optional<int> aliquotaIS)
{
    return relatorios::Ler(banco, SQLBloco(banco.backend(), inicio, fim, faturado, aliquotaIS),
                           {{QStringLiteral("CF")},
                            {QStringLiteral("ICMS"), db::FieldType::Float},
                            {QStringLiteral("Produto")},
                            {QStringLiteral("Descricao")},
                            {QStringLiteral("TotalDasVendas"), db::FieldType::Float},
                            {QStringLiteral("TotalVenda"), db::FieldType::Money},
                            {QStringLiteral("TotalCusto"), db::FieldType::Money},
                            {QStringLiteral("TotalPIS"), db::FieldType::Money},
                            {QStringLiteral("TotalCofins"), db::FieldType::Money}});
}

// Each key passes through an int before it becomes text, so an entry reads the same as the number
// the report takes as aliquotaIS. An empty table gives an empty list.
QStringList AliquotasIS(db::Database& banco)
{
    QStringList r;
    const db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT DISTINCT Chave FROM Cad_IcmsSubst WHERE Chave IS NOT NULL ORDER BY Chave"));
    while (q->next()) r << QString::number(q->value(0).toInt());
    // Placed after the loop because next() returning false ends the loop whatever the cause; the
    // check comes before the list is handed out.
    db::sql::checkFetch(*q);
    return r;
}

// Takes the rate from the first company in order of Empresa. With no company row the rate is 0,
// and the CSLL column and its total then print as zero.
double CSLLEmpresa(db::Database& banco)
{
    const db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT CSLL FROM Cad_Empresa ORDER BY Empresa"));
    const double r = q->next() ? q->value(0).toDouble() : 0.0;
    return r;
}

// Chooses clients by the issue date of their documents, while LerLinhasCliente chooses lines by
// the stock date. A client can therefore be listed here and still have no lines, a case the
// analytic layout handles by suppressing the band.
report::MemoryDataSource LerClientes(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    // One band per client of the documents, under that client's own name.
    core::ComandoSQL c(QStringLiteral("SELECT DISTINCT Vendas.Cliente, Cad_Clientes.Nome FROM Vendas "
                                      "INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
                                      "WHERE Vendas.Cancelado IS NULL AND Vendas.ER = 'T'"));
    relatorios::Periodo(c, banco.backend(), QStringLiteral("Vendas.Emissao"), inicio, fim);
    // Both sort columns are also selected, which a SELECT DISTINCT needs for its ORDER BY. The
    // client code separates clients of the same name.
    c.ordem(QStringLiteral("Nome"), QStringLiteral("Cad_Clientes.Nome, Vendas.Cliente"));
    c.ordenar(QStringLiteral("Nome"));
    return relatorios::Ler(banco, c, {{QStringLiteral("Cliente")}, {QStringLiteral("Nome")}});
}

namespace {
// One list serves both the empty source and the filled one, so their columns cannot drift apart.
// Its order must follow the SELECT in LerLinhasCliente. The list is built on the first call and
// lives until the program ends, so returning a reference is fine.
const QList<Coluna>& colunasLinhas()
{
    static const QList<Coluna> c = {{QStringLiteral("Produto")},
                                    {QStringLiteral("Referencia")},
                                    {QStringLiteral("Data"), db::FieldType::DateTime},
                                    {QStringLiteral("Documento")},
                                    {QStringLiteral("Descricao")},
                                    {QStringLiteral("TotaldasVendas"), db::FieldType::Float},
                                    {QStringLiteral("TotalVenda"), db::FieldType::Money},
                                    {QStringLiteral("TotalCusto"), db::FieldType::Money},
                                    {QStringLiteral("IPI"), db::FieldType::Float},
                                    {QStringLiteral("ICMS"), db::FieldType::Float}};
    return c;
}
}

// Makes a source that has the column names but no rows. The analytic report needs it because its
// layout is tied to the source before a client has been read.
report::MemoryDataSource FonteLinhasCliente()
{
    QStringList nomes;
    for (const Coluna& c : colunasLinhas()) nomes << c.nome;
    return report::MemoryDataSource(nomes);
}

// Fills the caller's source instead of returning a new one, since the layout holds a reference to
// that object and reads it again for each client.
void LerLinhasCliente(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& cliente,
                      report::MemoryDataSource& destino)
{
    // The join on Vendas.Chave = Estoque.Chave1 supplies the document number and drops stock rows
    // without a document. IPI and ICMS are selected as rates; the amounts are worked out in the
    // layout.
    core::ComandoSQL c(QStringLiteral(
        "SELECT Estoque.Produto, Cad_Produtos.Referencia, Estoque.Data, Vendas.Documento, Cad_Produtos.Descricao, "
        "SUM(-Estoque.Quantidade), SUM(-Estoque.Quantidade * Estoque.PP), SUM(-Estoque.Quantidade * Estoque.Custo), "
        "Estoque.IPI, Estoque.ICMS "
        "FROM Estoque INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
        "INNER JOIN Vendas ON Vendas.Chave = Estoque.Chave1 "
        "WHERE Estoque.Tipo = 'Saída2' AND Estoque.Cancelado <> 'T' AND Cad_Produtos.Servico = 'F' "
        "AND Vendas.ER = 'T'"));
    c.condicao(QStringLiteral("Cliente"), QStringLiteral("Estoque.Cliente = ?"));
    c.usar(QStringLiteral("Cliente"), {cliente});
    // The lines of the period, read on the date index.
    relatorios::Periodo(c, banco.backend(), QStringLiteral("Estoque.Data"), inicio, fim);
    // The grouping is finer than the selected columns, so two printed lines can look alike: the
    // same product on one document with discounts of 0 and 5 stays as two lines. IPI and ICMS must
    // remain here because they are selected without a sum.
    c.agrupar(QStringLiteral("Cad_Produtos.Referencia, Estoque.Preco, Cad_Produtos.Unidade, Cad_Produtos.Minimo, "
                             "Estoque.Produto, Cad_Produtos.Descricao, Cad_Produtos.Codigo, Estoque.Data, "
                             "Estoque.Historico, Estoque.ComissVendedor, Estoque.Desconto, Vendas.Documento, "
                             "Estoque.ICMS, Estoque.IPI"));
    c.ordem(QStringLiteral("Descricao"), QStringLiteral("Cad_Produtos.Descricao, Estoque.Data, Vendas.Documento"));
    c.ordenar(QStringLiteral("Descricao"));
    relatorios::Ler(banco, c, colunasLinhas(), destino);
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;
using report::fontePadrao;

namespace {
// In the first report this mask also serves the quantity column, so quantities show two decimals
// there.
const QString kMoedaSaidas = QStringLiteral("#,##0.00");

// Unwraps the Currency from a field value and takes the percentage of it: 200.00 at 18 gives
// 36.00. A variant that cannot be converted counts as a default Currency, which is zero.
Currency percentualDe(const QVariant& valor, double percentual)
{
    return fiscal::relatorios::PercentualDe(valor.value<Currency>(), percentual);
}
}

// Both blocks and the CSLL rate are read before the layout is built, so printing runs no further
// queries. The callbacks keep pointers to this object and its sources, so the report has to stay
// in place until printing ends.
TFRel_TotalSaidas::TFRel_TotalSaidas(db::Database& banco, const report::DadosEmpresa& empresa, const QDate& inicio,
                                     const QDate& fim, std::optional<int> aliquotaIS)
    : m_empresa({QStringLiteral("RazaoSocial")}),
      m_faturamento(fiscal::saidas::LerBloco(banco, inicio, fim, true, aliquotaIS)),
      m_diverso(fiscal::saidas::LerBloco(banco, inicio, fim, false, aliquotaIS)),
      m_csll(fiscal::saidas::CSLLEmpresa(banco))
{
    QList<core::Restricao> restricoes;
    if (aliquotaIS) restricoes.append({QStringLiteral("Aliquota IS:"), QString::number(*aliquotaIS)});
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Fiscal - total de saídas"), inicio, fim,
                                      restricoes);
    // The company is the master: the body prints once.
    m_empresa.addRow({empresa.RazaoSocial});
    setDataSource(&m_empresa);
    const double w = contentWidth();
    // The title prints ahead of the rows, so the totals start from zero on every run. Without
    // this, printing the same object a second time would add to the amounts of the first.
    titleBand().afterPrint = [this](report::Band&) {
        TotalGeral = TotalICMS = TotalPIS = TotalCofins = TotalCSLL = Currency();
    };
    // Left edge and width of a column, in the units of contentWidth().
    struct ColunaS {
        double x, w;
        const char* titulo;
    };
    // Entries run parallel to the valores array below, and the first three are text. Columns are
    // one unit apart: the first covers 0 to 17 and the next starts at 18. The last ends at 178 +
    // 16 = 194.
    static const ColunaS colunas[] = {{0, 17, "Código"},  {18, 46, "Produto"}, {65, 15, "NCM"},
                                      {81, 19, "Qtd."},   {101, 22, "Fatura"}, {124, 17, "ICMS"},
                                      {142, 17, "PIS"},   {160, 17, "Cofins"}, {178, 16, "CSLL"}};
    for (auto [fonte, titulo] : {std::pair{&m_faturamento, "Faturamento:"}, std::pair{&m_diverso, "Diverso:"}}) {
        // A plain pointer for the lambdas to capture: C++17 does not let a lambda capture a
        // structured binding by name. It points to a member, so it stays valid after the loop.
        report::MemoryDataSource* f = fonte;
        report::SubDetail& s = addSubDetail(*f);
        s.printIfEmpty = false;   // a block without rows prints nothing, not even its header
        s.header.height = 6;
        Negrito(s.header.label(0, 1, 40, 4.5, QString::fromUtf8(titulo)));
        // The headings sit in a child band of the header, so they print beneath the block's title.
        report::Band& cabecas = s.header.child();
        cabecas.height = 5;
        // The count has to match colunas and valores. From index 3 on the columns are numeric and
        // aligned to the right.
        for (int i = 0; i < 9; ++i) {
            report::Text& t = Negrito(cabecas.label(colunas[i].x, 0, colunas[i].w, 4.5, QString::fromUtf8(colunas[i].titulo)));
            if (i >= 3) Direita(t);
        }
        cabecas.line(0, 4.7, w);
        s.detail.height = 4.5;
        // The helpers capture by value because they run during printing, long after this
        // constructor and its locals are gone.
        const auto campo = [f](const char* n) { return f->value(QString::fromLatin1(n)); };
        // One rate holds for the whole row, because ICMS is part of the grouping, so the amount
        // can be taken from the summed value: 90.00 at 18 gives 16.20. PIS and Cofins arrive as
        // amounts already summed by the query.
        const auto icmsLinha = [f] { return percentualDe(f->value(QStringLiteral("TotalVenda")), f->value(QStringLiteral("ICMS")).toDouble()); };
        const double csll = m_csll;
        const auto csllLinha = [f, csll] { return percentualDe(f->value(QStringLiteral("TotalVenda")), csll); };
        // Each entry reads the current row of this block's source. The same function feeds the
        // detail cell and the footer sum, so the two work from the same values.
        const std::function<QVariant()> valores[] = {
            [campo] { return campo("Produto"); },
            [campo] { return campo("Descricao"); },
            [campo] { return campo("CF"); },
            [campo] { return campo("TotalDasVendas"); },
            [campo] { return campo("TotalVenda"); },
            [icmsLinha] { return QVariant::fromValue(icmsLinha()); },
            [campo] { return campo("TotalPIS"); },
            [campo] { return campo("TotalCofins"); },
            [csllLinha] { return QVariant::fromValue(csllLinha()); }};
        s.footer.height = 7;
        s.footer.line(81, 0.5, w - 81);
        for (int i = 0; i < 9; ++i) {
            report::Text& t = s.detail.expression(colunas[i].x, 0, colunas[i].w, 4.5, valores[i],
                                                  i >= 3 ? kMoedaSaidas : QString());
            if (i < 3) continue;
            Direita(t);
            // The sum belongs to this sub-detail and to no group, so each block has its own footer
            // total. The lambda's reference binds to the Sum that addSum returned, not to the
            // local name, and so remains usable once the loop has moved on.
            report::Sum& soma = addSum(valores[i], nullptr, &s);
            Direita(Negrito(s.footer.expression(colunas[i].x, 1.5, colunas[i].w, 4.5, [&soma] { return soma.value(); },
                                                kMoedaSaidas)));
        }
        // Runs once per printed row while that row is still current. Both blocks add to the same
        // members: 1,000.00 billed and 200.00 not billed give a general total of 1,200.00.
        s.detail.afterPrint = [this, f, icmsLinha, csllLinha](report::Band&) {
            TotalGeral += f->value(QStringLiteral("TotalVenda")).value<Currency>();
            TotalICMS += icmsLinha();
            TotalPIS += f->value(QStringLiteral("TotalPIS")).value<Currency>();
            TotalCofins += f->value(QStringLiteral("TotalCofins")).value<Currency>();
            TotalCSLL += csllLinha();
        };
    }

    report::Band& resumo = summary();
    resumo.height = 29;
    resumo.line(0, 1, w);
    // Holds addresses, because the totals are still zero while the layout is built and get their
    // values during printing.
    const struct {
        const char* rotulo;
        Currency* total;
    } totais[] = {{"Total geral:", &TotalGeral}, {"Total ICMS:", &TotalICMS}, {"Total PIS:", &TotalPIS},
                  {"Total Cofins:", &TotalCofins}, {"Total CSLL:", &TotalCSLL}};
    // Five lines at steps of 5 start at 2.5, 7.5, 12.5, 17.5 and 22.5. The last ends at 27, inside
    // the height of 29, so another line needs a taller band.
    double y = 2.5;
    for (const auto& t : totais) {
        Negrito(resumo.label(w - 80, y, 40, 4.5, QString::fromUtf8(t.rotulo)));
        // Copies the address out of the local table, which is gone by the time the summary prints;
        // the member it points to is not.
        Currency* total = t.total;
        Direita(Negrito(resumo.expression(w - 38, y, 38, 4.5, [total] { return QVariant::fromValue(*total); },
                                          kMoedaSaidas)));
        y += 5;
    }
}

// Loads the clients now and leaves the lines empty. The database is captured by reference and
// queried during printing, so it must outlive the print run, not just this constructor.
TFRel_SaidasAnalitico::TFRel_SaidasAnalitico(db::Database& banco, const report::DadosEmpresa& empresa,
                                             const QDate& inicio, const QDate& fim)
    : m_clientes(fiscal::saidas::LerClientes(banco, inicio, fim)), m_linhas(fiscal::saidas::FonteLinhasCliente())
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Total de saídas - analítico"), inicio, fim);
    setDataSource(&m_clientes);
    const double w = contentWidth();
    titleBand().afterPrint = [this](report::Band&) { TotalQtd = TotalVenda = TotalIPI = TotalICMS = Currency(); };

    report::SubDetail& s = addSubDetail(m_linhas);
    // Runs when the master moves to a client, and loads that client's lines before they are
    // printed. The dates are copied into the callback, since the caller's may be gone by then.
    s.onMasterRow = [this, &banco, inicio, fim] {
        fiscal::saidas::LerLinhasCliente(banco, inicio, fim, m_clientes.value(QStringLiteral("Cliente")).toString(),
                                         m_linhas);
    };
    // A client whose lines all lie outside the period prints no band.
    s.suppressMasterWhenEmpty = true;
    detail().height = 6;
    Negrito(detail().label(0, 1, 15, 4.5, QStringLiteral("Cliente:")));
    Negrito(detail().field(15, 1, w - 15, 4.5, QStringLiteral("Nome")));

    const auto campo = [this](const char* n) { return m_linhas.value(QString::fromLatin1(n)); };
    const auto total = [this] { return m_linhas.value(QStringLiteral("TotalVenda")).value<Currency>(); };
    // IPI and ICMS are each taken on the same sale value: 100.00 with IPI 5 and ICMS 18 gives 5.00
    // and 18.00.
    const auto ipi = [this] {
        return percentualDe(m_linhas.value(QStringLiteral("TotalVenda")), m_linhas.value(QStringLiteral("IPI")).toDouble());
    };
    const auto icms = [this] {
        return percentualDe(m_linhas.value(QStringLiteral("TotalVenda")), m_linhas.value(QStringLiteral("ICMS")).toDouble());
    };
    // The flag soma marks columns that get a client total in the footer and a general total in the
    // summary.
    struct ColunaA {
        double x, w;
        const char* titulo;
        std::function<QVariant()> valor;
        QString mascara;
        bool soma;
    };
    // The query returns no unit price, so the price column derives it from the line's value and
    // quantity. The columns flagged for totals must appear in the order of the gerais array:
    // quantity, value, IPI amount, ICMS amount.
    const ColunaA colunas[] = {
        {0, 14, "Código", [campo] { return campo("Produto"); }, {}, false},
        {15, 16, "Referência", [campo] { return campo("Referencia"); }, {}, false},
        {32, 15, "Data", [campo] { return campo("Data"); }, QStringLiteral("dd/mm/yyyy"), false},
        {48, 15, "Documento", [campo] { return campo("Documento"); }, {}, false},
        {64, 36, "Descrição do produto", [campo] { return campo("Descricao"); }, {}, false},
        {101, 15, "Preço", [campo] { return fiscal::relatorios::PrecoUnitario(campo("TotalVenda"), campo("TotaldasVendas")); },
         kMoedaSaidas, false},
        {117, 13, "Qtd", [campo] { return campo("TotaldasVendas"); }, QStringLiteral("#,##0.###"), true},
        {131, 17, "Total", [campo] { return campo("TotalVenda"); }, kMoedaSaidas, true},
        {149, 9, "IPI", [campo] { return campo("IPI"); }, QStringLiteral("#0.00"), false},
        {159, 13, "$ IPI", [ipi] { return QVariant::fromValue(ipi()); }, kMoedaSaidas, true},
        {173, 9, "ICMS", [campo] { return campo("ICMS"); }, QStringLiteral("#0.00"), false},
        {183, 11, "$ ICMS", [icms] { return QVariant::fromValue(icms()); }, kMoedaSaidas, true}};
    s.header.height = 5.5;
    s.detail.height = 4;
    s.footer.height = 6.5;
    s.footer.line(117, 0.5, w - 117);
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(70, 2.5, 40, 4.5, QStringLiteral("Totais gerais:")));
    const Currency* gerais[] = {&TotalQtd, &TotalVenda, &TotalIPI, &TotalICMS};
    // Moves on only at summed columns, so it indexes gerais and not colunas. Flagging a further
    // column needs a further entry there.
    int g = 0;
    for (const ColunaA& c : colunas) {
        report::Text& t = s.header.label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo));
        t.font = fontePadrao(7, true);
        report::Text& v = s.detail.expression(c.x, 0, c.w, 4, c.valor, c.mascara);
        v.font = fontePadrao(7);
        // Columns from the price onward are numeric; the test goes by position, so moving a column
        // across 101 changes its alignment.
        if (c.x >= 101) {
            Direita(t);
            Direita(v);
        }
        if (!c.soma) continue;
        const QString mascara = c.mascara;
        report::Sum& soma = addSum(c.valor, nullptr, &s);
        // The total's box starts 4 units further left than its column but keeps the right edge, so
        // longer figures fit and still line up: the quantity column covers 117 to 130, its total
        // 113 to 130.
        report::Text& r = Direita(s.footer.expression(c.x - 4, 1.5, c.w + 4, 4.5, [&soma] { return soma.value(); }, mascara));
        r.font = fontePadrao(7, true);
        const Currency* geral = gerais[g++];
        report::Text& tg = Direita(summary().expression(c.x - 4, 2.5, c.w + 4, 4.5,
                                                        [geral] { return QVariant::fromValue(*geral); }, mascara));
        tg.font = fontePadrao(7, true);
    }
    s.header.line(0, 5.2, w);
    // Adds the row just printed to the general totals. The quantity arrives as a floating value
    // and is converted to Currency, the type shared by the four totals.
    s.detail.afterPrint = [this, total, ipi, icms](report::Band&) {
        TotalQtd += Currency::fromDouble(m_linhas.value(QStringLiteral("TotaldasVendas")).toDouble());
        TotalVenda += total();
        TotalIPI += ipi();
        TotalICMS += icms();
    };
}
