/*
 * Builds the queries and layouts for sales by fiscal classification, summarised or line by line,
 * and for sales and received titles by client. For each report one function composes the SQL, a
 * second runs it and names the columns, and a layout class prints the resulting source. The
 * layouts run no queries: they look fields up by the names given in the read functions. The
 * grouped layouts depend on rows of one group arriving together, so the ORDER BY and the group
 * field must be changed together.
 */
#include "fiscal/URel_VendaClassificacao.h"

#include <QHash>
#include <string_view>

namespace fiscal::classificacao {

using relatorios::Coluna;

// Looks up the number for a classification letter after trimming blanks, so " B " finds the entry
// of B. The match is case-sensitive, and an unknown code gives an empty string, which leaves the
// place beside the letter blank.
QString NCM(const QString& cf)
{
    static const QHash<QString, QString> numeros = {{QStringLiteral("A"), QStringLiteral("29141100")},
                                                    {QStringLiteral("B"), QStringLiteral("33051099")},
                                                    {QStringLiteral("C"), QStringLiteral("33059001")},
                                                    {QStringLiteral("D"), QStringLiteral("33071099")},
                                                    {QStringLiteral("E"), QStringLiteral("27100999")}};
    return numeros.value(cf.trimmed());
}

namespace {
// The exits of the fiscal books of classified products. A classification
// left empty is no classification.
const QString kSaidasClassificadas = QStringLiteral(
    "FROM Cad_Produtos INNER JOIN Estoque ON Cad_Produtos.Produto = Estoque.Produto "
    "WHERE Estoque.Tipo IN ('Saída', 'Saída2', 'Saída3') AND Estoque.ER = 'T' "
    "AND Cad_Produtos.CF IS NOT NULL AND Cad_Produtos.CF <> '' AND %1");
// Groups whose value with the discount added is nothing are left out.
const QString kGrupoComValor =
    QStringLiteral(" HAVING SUM(-Estoque.Quantidade * Estoque.PP * (1 + COALESCE(Estoque.Desconto, 0) / 100.0)) <> 0");
// Shared by both classification queries, so they value a row alike: quantity -3 at PP 10 counts as
// 30. These queries do not test the sign of the quantity, so a row with a positive quantity lowers
// its group's sum.
const QString kVendaClassificacao = QStringLiteral("SUM(-Estoque.Quantidade * Estoque.PP)");
}

// One row per classification. It takes stock rows whose Cancelado is 'F', while SQLAnalitico takes
// those where it differs from 'T'. A null flag meets neither condition.
core::ComandoSQL SQLSintetico(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // Each part has its own %1 and is filled before the two are joined. Joining first would let a
    // single arg call replace both markers with the same text.
    core::ComandoSQL c(QStringLiteral("SELECT Cad_Produtos.CF, %1 ").arg(kVendaClassificacao)
                       + kSaidasClassificadas.arg(QStringLiteral("Estoque.Cancelado = 'F'")));
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    // The HAVING clause travels as the tail of the grouping text and begins with a blank that
    // separates it from the last column. It has to stay last in this string.
    c.agrupar(QStringLiteral("Cad_Produtos.CF") + kGrupoComValor);
    c.ordem(QStringLiteral("CF"), QStringLiteral("Cad_Produtos.CF"));
    c.ordenar(QStringLiteral("CF"));
    return c;
}

// The two names follow the order of the SELECT, which has no aliases. TotalVenda is read as Money
// because the layout adds it up.
report::MemoryDataSource LerSintetico(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLSintetico(banco.backend(), inicio, fim),
                           {{QStringLiteral("CF")}, {QStringLiteral("TotalVenda"), db::FieldType::Money}});
}

// One row per classification, date, document and product. A product entered twice on one document
// on the same day merges into a single line: 2 and 1 units at PP 10 give 30.
core::ComandoSQL SQLAnalitico(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // The date is part of the grouping: limiting the rows to the period
    // before grouping keeps the same groups.
    core::ComandoSQL c(QStringLiteral("SELECT Cad_Produtos.CF, Estoque.Data, Estoque.Documento, Estoque.Produto, "
                                      "Cad_Produtos.Descricao, %1 ")
                           .arg(kVendaClassificacao)
                       + kSaidasClassificadas.arg(QStringLiteral("Estoque.Cancelado <> 'T'")));
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    c.agrupar(QStringLiteral("Cad_Produtos.CF, Estoque.Data, Estoque.Documento, Estoque.Produto, Cad_Produtos.Descricao")
              + kGrupoComValor);
    // The classification must come first, because the layout opens a new band whenever CF changes.
    // Sorting by date first would split one classification over several bands.
    c.ordem(QStringLiteral("CF"), QStringLiteral("Cad_Produtos.CF, Estoque.Data, Estoque.Documento, Estoque.Produto"));
    c.ordenar(QStringLiteral("CF"));
    return c;
}

// Names the six selected columns by position; a column added to the SELECT needs its entry at the
// same place here.
report::MemoryDataSource LerAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLAnalitico(banco.backend(), inicio, fim),
                           {{QStringLiteral("CF")},
                            {QStringLiteral("Data"), db::FieldType::DateTime},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Produto")},
                            {QStringLiteral("Descricao")},
                            {QStringLiteral("TotalVenda"), db::FieldType::Money}});
}

}

namespace fiscal::clientes {

using relatorios::Coluna;

namespace {
// Titles of freight documents and closed pending orders, by the document's
// billed client.
const QString kTitulosDosDocumentos = QStringLiteral(
    "FROM Cad_Clientes INNER JOIN Vendas ON Cad_Clientes.Cliente = Vendas.Cliente2 "
    "INNER JOIN CAReceber ON Vendas.Chave = CAReceber.Chave ");
}

// Lists sales through their titles in CAReceber, not through the stock. The titles of one document
// with the same issue date are added up, so three instalments of 100.00 print as one line of
// 300.00. The inner joins leave out documents that have no title.
core::ComandoSQL SQLVendasCliente(db::Backend b, const QDate& inicio, const QDate& fim)
{
    core::ComandoSQL c(QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, Vendas.Documento, "
                                      "CAReceber.Emissao, SUM(CAReceber.Valor) ")
                       + kTitulosDosDocumentos
                       + QStringLiteral("WHERE CAReceber.Cancelado = 'F' AND CAReceber.Criador = 'V' "
                                        "AND CAReceber.PP = 'T'"));
    // The period is tested on the title's issue date, the date that is also selected and grouped.
    relatorios::Periodo(c, b, QStringLiteral("CAReceber.Emissao"), inicio, fim);
    c.agrupar(QStringLiteral("Cad_Clientes.Cliente, Cad_Clientes.Nome, Vendas.Documento, CAReceber.Emissao"));
    // Sorted by client code, the field the layout groups on, and then by date and document within
    // the client. The client bands therefore follow the code and not the name.
    c.ordem(QStringLiteral("Cliente"), QStringLiteral("Cad_Clientes.Cliente, CAReceber.Emissao, Vendas.Documento"));
    c.ordenar(QStringLiteral("Cliente"));
    return c;
}

// The sum has no alias in the SELECT and gets the name Valor here, the name the client layout
// prints and totals.
report::MemoryDataSource LerVendasCliente(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLVendasCliente(banco.backend(), inicio, fim),
                           {{QStringLiteral("Cliente")},
                            {QStringLiteral("Nome")},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Emissao"), db::FieldType::Date},
                            {QStringLiteral("Valor"), db::FieldType::Money}});
}

// Lists titles one by one, without grouping, so each instalment received is a line of its own. The
// separate test for a null origin is needed because NOT IN on a null yields unknown in SQL, which
// would drop those titles.
core::ComandoSQL SQLTitulosRecebidos(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // A title without origin is of none of the left-out origins.
    core::ComandoSQL c(QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, CAReceber.Recebimento, "
                                      "CAReceber.Vencimento, CAReceber.Valor, CAReceber.Documento, CAReceber.Emissao ")
                       + kTitulosDosDocumentos
                       + QStringLiteral("WHERE CAReceber.Recebimento IS NOT NULL AND CAReceber.Cancelado = 'F' "
                                        "AND (CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CD', 'UA')) "
                                        "AND CAReceber.PP = 'T'"));
    // The period counts from the receipt: a title issued in January and received in March belongs
    // to March.
    relatorios::Periodo(c, b, QStringLiteral("CAReceber.Recebimento"), inicio, fim);
    // Two clients of one name stay in bands of their own.
    c.ordem(QStringLiteral("Nome"), QStringLiteral("Cad_Clientes.Nome, Cad_Clientes.Cliente, CAReceber.Recebimento, "
                                                   "CAReceber.Chave2"));
    c.ordenar(QStringLiteral("Nome"));
    return c;
}

// The field order follows the SELECT, where Recebimento and Vencimento precede Valor and Emissao
// comes last. The three dates are typed as Date so that the layout's date masks can apply.
report::MemoryDataSource LerTitulosRecebidos(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLTitulosRecebidos(banco.backend(), inicio, fim),
                           {{QStringLiteral("Cliente")},
                            {QStringLiteral("Nome")},
                            {QStringLiteral("Recebimento"), db::FieldType::Date},
                            {QStringLiteral("Vencimento"), db::FieldType::Date},
                            {QStringLiteral("Valor"), db::FieldType::Money},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Emissao"), db::FieldType::Date}});
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

namespace {
// The summarised report uses this mask for rows and total alike, so with right alignment the
// digits fall in the same place; the trailing blank shifts both equally.
const QString kMascaraClassificacao = QStringLiteral("R$ #,##0.00 ");
const QString kMascaraValorCliente = QStringLiteral("#,##0.00 ");
const QString kDataClassificacao = QStringLiteral("dd/mm/yyyy");
}

// Prints one line per classification and a grand total, without groups. The source belongs to the
// caller and is held by address, so it has to outlive the report.
TFRel_VendaClassificacaSintetico::TFRel_VendaClassificacaSintetico(report::MemoryDataSource& fonte,
                                                                   const report::DadosEmpresa& empresa,
                                                                   const QDate& inicio, const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Vendas por Classificação fiscal - sintético"),
                                      inicio, fim);
    setDataSource(&fonte);
    columnHeader().height = 5.5;
    Negrito(columnHeader().label(0, 0.5, 30, 4.5, QStringLiteral("CF")));
    Direita(Negrito(columnHeader().label(40, 0.5, 40, 4.5, QStringLiteral("Total"))));
    columnHeader().line(0, 5.2, 80);
    detail().height = 4.5;
    detail().field(0, 0, 30, 4.5, QStringLiteral("CF"));
    Direita(detail().field(40, 0, 40, 4.5, QStringLiteral("TotalVenda"), kMascaraClassificacao));
    // With no group given the sum runs over the whole report. Its function is evaluated against
    // the current row, and the summary reads the result at the end.
    report::Sum& total = addSum([this] { return field(QStringLiteral("TotalVenda")); });
    summary().height = 7;
    summary().line(0, 0.5, 80);
    // Captures the Sum object returned by addSum, which the report keeps; the value is fetched
    // when the summary prints, not here.
    Direita(Negrito(summary().expression(40, 1.5, 40, 4.5, [&total] { return total.value(); }, kMascaraClassificacao)));
}

// Prints one band per classification with its document lines and a subtotal. It expects the rows
// of LerAnalitico, sorted by CF, in a source that the caller keeps alive while the report prints.
TFRel_VendaClassificacao::TFRel_VendaClassificacao(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                                   const QDate& inicio, const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Fiscal - vendas por Classificação fiscal"),
                                      inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    // The rows come by classification: each one that has rows gets its band.
    report::Group& g = addGroup(QStringLiteral("CF"));
    g.header.height = 6;
    Negrito(g.header.label(0, 1, 35, 4.5, QStringLiteral("Classificação fiscal:")));
    Negrito(g.header.field(36, 1, 20, 4.5, QStringLiteral("CF")));
    // Evaluated when the header prints, so it translates the classification of the group being
    // opened.
    Negrito(g.header.expression(57, 1, 30, 4.5,
                                [this] { return fiscal::classificacao::NCM(field(QStringLiteral("CF")).toString()); }));
    // The masks are plain character pointers here, so the value column repeats the text of
    // kMascaraClassificacao. The footer uses that constant; changing one without the other would
    // misalign rows and subtotal.
    struct ColunaC {
        double x, w;
        const char* titulo;
        const char* campo;
        const char* mascara;
    };
    // The last column takes whatever width remains: with a content width of 194 it gets 36. The
    // others are fixed, so a page narrower than 158 leaves it no room.
    const ColunaC colunas[] = {{4, 20, "Data", "Data", "dd/mm/yyyy"},
                               {25, 25, "Documento", "Documento", ""},
                               {51, 30, "Produto", "Produto", ""},
                               {82, 75, "Descrição", "Descricao", ""},
                               {158, w - 158, "Valor", "TotalVenda", "R$ #,##0.00 "}};
    detail().height = 4.5;
    report::Band& cabecas = g.header.child();
    cabecas.height = 5.5;
    for (const ColunaC& c : colunas) {
        report::Text& t = Negrito(cabecas.label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = detail().field(c.x, 0, c.w, 4.5, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        // Going through string_view compares the characters; == between two char pointers would
        // compare addresses. The value column alone is aligned to the right.
        if (c.campo == std::string_view("TotalVenda")) {
            Direita(t);
            Direita(v);
        }
    }
    cabecas.line(4, 5.2, w - 4);
    // Bound to the group, so it starts again at each classification. This layout adds no sum over
    // the whole report.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("TotalVenda")); }, &g);
    g.footer.height = 7;
    g.footer.line(120, 0.5, w - 120);
    Direita(Negrito(g.footer.expression(120, 1.5, w - 120, 4.5, [&soma] { return soma.value(); },
                                        kMascaraClassificacao)));
}

// Prints the documents of each client with a subtotal, and a grand total at the end. It takes the
// rows of LerVendasCliente, which arrive in order of client code.
TFRel_FiscalVendaCliente::TFRel_FiscalVendaCliente(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                                                   const QDate& inicio, const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Fiscal - Vendas por cliente"), inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    // The break is on the client code while the header shows the name, so two clients with the
    // same name keep separate bands and subtotals.
    report::Group& g = addGroup(QStringLiteral("Cliente"));
    g.header.height = 6;
    Negrito(g.header.label(0, 1, 15, 4.5, QStringLiteral("Cliente:")));
    Negrito(g.header.field(16, 1, w - 16, 4.5, QStringLiteral("Nome")));
    report::Band& cabecas = g.header.child();
    cabecas.height = 5.5;
    Negrito(cabecas.label(4, 0.5, 22, 4.5, QStringLiteral("Emissão")));
    Negrito(cabecas.label(30, 0.5, 40, 4.5, QStringLiteral("Documento")));
    Direita(Negrito(cabecas.label(75, 0.5, 35, 4.5, QStringLiteral("Valor"))));
    // The rule starts with the first column at 4 and runs 106 units to 110, the right edge of the
    // value column (75 + 35).
    cabecas.line(4, 5.2, 106);
    detail().height = 4.5;
    detail().field(4, 0, 22, 4.5, QStringLiteral("Emissao"), kDataClassificacao);
    detail().field(30, 0, 40, 4.5, QStringLiteral("Documento"));
    Direita(detail().field(75, 0, 35, 4.5, QStringLiteral("Valor"), kMascaraValorCliente));
    // One function feeds both sums, so the client subtotals and the grand total are built from the
    // same field.
    const auto valor = [this] { return field(QStringLiteral("Valor")); };
    report::Sum& soma = addSum(valor, &g);
    g.footer.height = 7;
    g.footer.line(75, 0.5, 35);
    Direita(Negrito(g.footer.expression(75, 1.5, 35, 4.5, [&soma] { return soma.value(); }, kMascaraValorCliente)));
    // Unlike the sum before it, this one is given no group and so keeps running across clients:
    // subtotals of 300.00 and 150.00 lead to 450.00.
    report::Sum& total = addSum(valor);
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(50, 2.5, 20, 4.5, QStringLiteral("Total:")));
    Direita(Negrito(summary().expression(75, 2.5, 35, 4.5, [&total] { return total.value(); }, kMascaraValorCliente)));
}

// Prints received titles by client, with three dates for each title, a subtotal per client and a
// total of what was received. The rows come from LerTitulosRecebidos through a source the caller
// must keep alive.
TFRel_FiscalTitRecCliente::TFRel_FiscalTitRecCliente(report::MemoryDataSource& fonte,
                                                     const report::DadosEmpresa& empresa, const QDate& inicio,
                                                     const QDate& fim)
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Títulos recebidos por cliente"), inicio, fim);
    setDataSource(&fonte);
    const double w = contentWidth();
    // The rows are sorted by name and then by client code, so grouping on the code still finds
    // each client's rows together while the bands run alphabetically.
    report::Group& g = addGroup(QStringLiteral("Cliente"));
    g.header.height = 6;
    Negrito(g.header.label(0, 1, 15, 4.5, QStringLiteral("Cliente:")));
    Negrito(g.header.field(16, 1, w - 16, 4.5, QStringLiteral("Nome")));
    report::Band& cabecas = g.header.child();
    cabecas.height = 5.5;
    // Heading, field name and mask of a column side by side; an empty mask is passed for the
    // document, which is plain text.
    struct ColunaR {
        double x, w;
        const char* titulo;
        const char* campo;
        const char* mascara;
    };
    const ColunaR colunas[] = {{4, 24, "Recebimento", "Recebimento", "dd/mm/yyyy"},
                               {30, 24, "Vencimento", "Vencimento", "dd/mm/yyyy"},
                               {56, 24, "Emissão", "Emissao", "dd/mm/yyyy"},
                               {82, 40, "Documento", "Documento", ""},
                               {124, 35, "Valor", "Valor", "#,##0.00"}};
    detail().height = 4.5;
    // Heading and field are created from the same entry, so they share position and width and
    // cannot drift apart.
    for (const ColunaR& c : colunas) {
        report::Text& t = Negrito(cabecas.label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        const bool valor = c.campo == std::string_view("Valor");
        report::Text& v = detail().field(c.x, 0, c.w, 4.5, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        if (valor) {
            Direita(t);
            Direita(v);
        }
    }
    // Covers all five columns: from 4, a length of 155 reaches 159, where the value column ends
    // (124 + 35).
    cabecas.line(4, 5.2, 155);
    const auto valor = [this] { return field(QStringLiteral("Valor")); };
    report::Sum& soma = addSum(valor, &g);
    g.footer.height = 7;
    g.footer.line(124, 0.5, 35);
    Direita(Negrito(g.footer.expression(124, 1.5, 35, 4.5, [&soma] { return soma.value(); }, QStringLiteral("#,##0.00"))));
    // Runs over all clients, since no group is passed, and is printed once in the summary.
    report::Sum& total = addSum(valor);
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(70, 2.5, 50, 4.5, QStringLiteral("Total do recebimento:")));
    Direita(Negrito(summary().expression(124, 2.5, 35, 4.5, [&total] { return total.value(); }, kMascaraClassificacao)));
}
