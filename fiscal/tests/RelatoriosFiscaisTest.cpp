// The fiscal reports of the menu "Fiscais": sales by CFOP in both forms
// with every restriction, purchases by CFOP, the totals of exits, read from
// a small set of documents on each back-end, through pdftotext and the
// printed lines, and their windows run the way a clerk runs them.
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/RelatoriosFiscais.h"
#include "fiscal/UPar_CFOPVendas.h"
#include "fiscal/UPar_TotalSaidas.h"
#include "fiscal/URel_CFOPVendas.h"
#include "fiscal/URel_TotalSaidas.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

using namespace fiscal;

namespace {

// Fills a small database with documents of March 2026 and reads the fiscal reports back from it on
// each back-end. The typed fixture inserts the rows before a test, and the expected amounts follow
// from them, so changing one row moves totals in several tests. Reports are checked as PDF text
// and as printed lines, whose cells are separated by semicolons. The window tests put a lambda in
// `mostrar`, which receives the report when BitBtn1 is clicked. The last test needs no database
// and checks the registered commands.
const QDate kInicio(2026, 3, 1);
const QDate kFim(2026, 3, 31);

// The line break keeps a search for neighbouring cells, joined by semicolons, from matching across
// two printed lines.
QString juntas(const QStringList& l) { return l.join(u'\n'); }

// The base class depends on B, so inherited members such as `inserir`, `exec` and `d` have to be
// reached through `this->` here and in the tests.
template <class B>
class RelatoriosFiscais : public coreteste::BancoAplicacao<B> {
protected:
    RelatoriosFiscais()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas,
                                        registrations::DeclararTabelasICMS},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this test the
        // inserts below would run on a back-end that is not available.
        if (::testing::Test::IsSkipped()) return;
        // The CSLL rate is read as a percentage by the totals of exits: 1 % of 180.00 gives the
        // 1.80 expected there.
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}, {"CGC", "12.345.678/0001-95"}, {"CSLL", 1.0}});
        // Documents point at the key and the reports print the code: a document with "02" appears
        // under 6.353.
        const auto cfop = [this](const char* chave, const char* codigo, const char* natureza) {
            this->inserir(QStringLiteral("CFOP"), {{"Chave", chave}, {"CFOP", codigo}, {"Natureza", QString::fromUtf8(natureza)}});
        };
        // 5.353 and 6.353 share their nature; 1102 is written in four characters.
        cfop("01", "5.353", "Frete");
        cfop("02", "6.353", "Frete");
        cfop("03", "5.102", "Venda");
        cfop("04", "1102", "Compra");
        cfop("05", "1.202", "Devolução");
        cfop("06", "2.353", "Frete compra");
        const auto cliente = [this](const char* codigo, const char* nome) {
            this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", codigo}, {"Nome", nome}, {"CCorrente", "F"}});
        };
        cliente("00001", "CLIENTE UM");
        // The apostrophe has to survive the insert, the printed line and the combo box of the
        // window.
        cliente("00002", "D'AVILA TRANSPORTES");
        cliente("00003", "CLIENTE FORA");
        // The product's own ICMS rate matters beside the rate of a line: exits not billed are
        // taxed by the product's. The cost of P1 is also the 30.00 printed for its sales return.
        const auto produto = [this](const char* codigo, const char* descricao, const char* grupo, double icms,
                                    int aliquotaIS, double custo) {
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", codigo}, {"Descricao", descricao}, {"Grupo", grupo}, {"Servico", "F"},
                           {"ICMS", icms}, {"PIS", 1.65}, {"Cofins", 7.6}, {"AliquotaIS", aliquotaIS},
                           {"CF", "1006.10"}, {"Custo", custo}});
        };
        produto("P1", "ARROZ", "G1", 18, 1, 30);
        produto("P2", "FEIJAO", "G2", 12, 2, 20);
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G1"}, {"Descricao", "GRAOS"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G2"}, {"Descricao", "LEGUMES"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "V1"}, {"Nome", "VENDEDOR UM"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "V2"}, {"Nome", "VENDEDOR DOIS"}});
        this->inserir(QStringLiteral("StatusOS"), {{"StatusOS", 1}, {"Descricao", "ABERTO"}});
        this->inserir(QStringLiteral("StatusOS"), {{"StatusOS", 2}, {"Descricao", "FECHADO"}});
        // Key 1 is there twice on purpose: the window of total exits must offer it once, giving
        // "Todas", 1 and 2.
        for (int chave : {1, 1, 2})
            this->inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", chave}, {"UF", "SP"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F01"}, {"RazaoSocial", "FORNECEDOR UM"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F02"}, {"RazaoSocial", "TRANSPORTADORA DOIS"}});

        // 2 x 100 with 10 % off and 5 % of IPI at 18 %: 180.00, 189.00, ICMS 32.40.
        documento("A00001", "1001", QDate(2026, 3, 2), "00001", "01",
                  {{"StatusOS", "1"}, {"Vendedor", "V1"}, {"Cliente2", "00002"}});
        // Goods going out have a negative quantity and the reports turn the sign round, so -2
        // prints as 2. The IPI of 9.00 is 5 % of the discounted 180.00.
        linha("A00001", "P1", -2, 100, 10, 5, 18, "00001", QDate(2026, 3, 2), "1");
        documento("A00002", "1002", QDate(2026, 3, 3), "00002", "02", {{"StatusOS", "2"}, {"Vendedor2", "V2"}});
        // 60.00 at 12 % gives the 7.20 of ICMS. V2 is named only as the second seller of this
        // document, which the seller restriction has to find too.
        linha("A00002", "P2", -1, 60, 0, 0, 12, "00002", QDate(2026, 3, 3), "2");
        // A document whose total is negative: -40.00.
        documento("A00003", "1003", QDate(2026, 3, 4), "00001", "03", {{"Cliente2", "00003"}});
        // The positive quantity is what makes the total negative. The forms differ on it: the
        // synthetic one counts it as 40.00, the analytic one as -40.00.
        linha("A00003", "P1", 1, 40, 0, 0, 18, "00001", QDate(2026, 3, 4), "1");
        // After the period.
        documento("A00004", "1004", QDate(2026, 4, 20), "00001", "01", {});
        linha("A00004", "P1", -5, 100, 0, 0, 18, "00001", QDate(2026, 4, 20), "1");
        // Exits not billed: one product at two row rates, merged by its own rate.
        linha("A00005", "P2", -1, 10, 0, 0, 12, "00001", QDate(2026, 3, 5), "3", "Saída3");
        // No row of Vendas is written for A00005, so only reports that read the stock lines by
        // themselves can show it.
        linha("A00005", "P2", -1, 10, 0, 0, 18, "00001", QDate(2026, 3, 5), "3", "Saída3");
        // A client whose document lies in the period and its lines after it (the
        // CFOP reports go by the issue and list it: 70.00 at 18 %).
        documento("A00006", "1006", QDate(2026, 3, 10), "00003", "03", {});
        linha("A00006", "P1", -1, 70, 0, 0, 18, "00003", QDate(2026, 4, 2), "1");
        // A sales return: 40.00 at a cost of 30.00.
        documento("A00008", "1008", QDate(2026, 3, 8), "00001", "01", {{"Devolucao", "T"}});
        // The document carries CFOP "01", while the update below puts "05" on its line, so the
        // reports tell by the CFOP they print which of the two they went by.
        linha("A00008", "P1", 1, 40, 0, 0, 18, "00001", QDate(2026, 3, 8), "1");
        this->exec(QStringLiteral("UPDATE Estoque SET CFOP = '05' WHERE Chave1 = 'A00008'"));

        // Purchases: 10 x 5.00 with 10 % of IPI and 10.00 of substitution;
        // one worth nothing with 7.00 + 3.00 to share.
        compra("C00001", "5001", QDate(2026, 3, 6), "04", 10, QVariant(), "F02");
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", "C00001"}, {"Tipo", "Entrada"}, {"Produto", "P1"}, {"Quantidade", 10.0},
                       {"Preco", 5.0}, {"Custo", 4.0}, {"IPI", 10.0}, {"Desconto", 0.0}, {"Semana", 0.5},
                       {"Data", QDateTime(QDate(2026, 3, 6), QTime())}, {"Cancelado", "F"}});
        // The null carrier leaves this purchase without freight. With a price of zero, sharing its
        // 10.00 in proportion to the value would divide by zero.
        compra("C00002", "5002", QDate(2026, 3, 7), "04", 7, 3, QVariant());
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", "C00002"}, {"Tipo", "Entrada"}, {"Produto", "P2"}, {"Quantidade", 1.0},
                       {"Preco", 0.0}, {"Custo", 0.0}, {"Data", QDateTime(QDate(2026, 3, 7), QTime())},
                       {"Cancelado", "F"}});
    }

    // Takes the columns a case wants to fix in `v` and fills in the others. `v` is a copy, so the
    // caller's values stay as they were.
    void documento(const char* chave, const char* numero, const QDate& emissao, const char* cliente, const char* cfop,
                   bancoteste::Valores v)
    {
        // Adds a column only when the caller has not given it; that is how Devolucao "T" of a
        // return survives the default "F" below.
        const auto por = [&](const char* k, const QVariant& valor) {
            if (!v.contains(QString::fromLatin1(k))) v.insert(QString::fromLatin1(k), valor);
        };
        por("Chave", chave);
        por("Documento", numero);
        por("Emissao", QDateTime(emissao, QTime(9, 30)));
        por("Cliente", cliente);
        por("CFOP", cfop);
        por("ER", "T");
        por("Devolucao", "F");
        this->inserir(QStringLiteral("Vendas"), v);
    }
    // The date of the line is given apart from the issue of its document, since some reports
    // select by one and some by the other; A00006 has an issue in March and a line in April.
    void linha(const char* chave, const char* produto, double qtd, double preco, double desconto, double ipi,
               double icms, const char* cliente, const QDate& data, const char* faturado,
               const char* tipo = "Saída2")
    {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto}, {"Quantidade", qtd},
                       {"Preco", preco}, {"PP", preco}, {"Desconto", desconto}, {"IPI", ipi}, {"ICMS", icms},
                       {"Cliente", cliente}, {"Data", QDateTime(data, QTime())}, {"ER", "T"},
                       {"Faturado", faturado}, {"Cancelado", "F"}});
    }
    // The QVariant parameters let a case store a null, which a number or a text could not express.
    // Supplier F01 and the freight CFOP "06" are the same for all purchases.
    void compra(const char* chave, const char* numero, const QDate& emissao, const char* cfop, const QVariant& icmsubs,
                const QVariant& despesas, const QVariant& transportador)
    {
        this->inserir(QStringLiteral("Compras"),
                      {{"Chave", chave}, {"Fornecedor", "F01"}, {"Documento", numero},
                       {"Emissao", QDateTime(emissao, QTime())}, {"CFOP", cfop}, {"ICMSubs", icmsubs},
                       {"DespesasAcessorias", despesas}, {"Transportador", transportador},
                       {"CFOPTranportador", "06"}});
    }

    report::DadosEmpresa empresa() const
    {
        return report::DadosEmpresa{QStringLiteral("TRANSPORTES TESTE LTDA"), {}, {}, {}, {},
                                    QStringLiteral("12.345.678/0001-95"), {}, {}};
    }
    QString pdf(report::Report& r)
    {
        // The counter gives a new file to each export, as a test may print several reports into
        // the same temporary folder.
        const QString caminho = m_pasta.filePath(QStringLiteral("r%1.pdf").arg(++m_pdfs));
        EXPECT_TRUE(r.exportPdf(caminho));
        return apoio::textoDoPdf(caminho);
    }
    QTemporaryDir m_pasta;
    int m_pdfs = 0;
};

// Must stand before the typed tests: each of them is compiled and run once for every back-end in
// the list.
TYPED_TEST_SUITE(RelatoriosFiscais, bancoteste::Todos);

TYPED_TEST(RelatoriosFiscais, VendasPorCFOPSinteticoTodosLimitadoAoPeriodo)
{
    TFRel_CFOPVendas rel(this->d, this->empresa(), kInicio, kFim, {});
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Vendas por CFOP (agrupado)")));
    EXPECT_TRUE(texto.contains(QStringLiteral("01/03/2026 - 31/03/2026")));
    const QString linhas = juntas(rel.textLines());
    // Every CFOP of the period with its documents; the April document and the
    // return stay out, on every back-end.
    EXPECT_TRUE(linhas.contains(QStringLiteral("CFOP:;5.353;Frete"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("CFOP:;6.353;Frete")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("02/03/2026;A00001;1001;CLIENTE UM;32,40;9,00;180,00;189,00")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("03/03/2026;A00002;1002;D'AVILA TRANSPORTES;7,20;0,00;60,00;60,00")));
    // The negative document prints reversed.
    EXPECT_TRUE(linhas.contains(QStringLiteral("04/03/2026;A00003;1003;CLIENTE UM;7,20;0,00;40,00;40,00")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("1004")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("1008")));
    // 189.00 + 60.00 + 40.00 + 70.00: the negative document enters reversed, as it prints, and the
    // 70.00 comes from A00006, whose line is dated in April. Without IPI the sum is 350.00, and
    // the ICMS is 32.40 + 7.20 + 7.20 + 12.60.
    EXPECT_EQ(rel.TotalFatura, Currency::fromInt(359));
    EXPECT_EQ(rel.TotalSIPI, Currency::fromInt(350));
    EXPECT_EQ(rel.TotalICMS, Currency::fromDouble(59.4));
    EXPECT_EQ(rel.TotalIPI, Currency::fromInt(9));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total geral:;Total s/IPI:;Total ICMS:;Total IPI:;359,00;350,00;59,40;9,00")))
        << linhas.toStdString();
    // Prepared again (the print after the preview): the same totals.
    rel.prepare();
    // Totals carried over from the first pass would give 718.00 here.
    EXPECT_EQ(rel.TotalFatura, Currency::fromInt(359));
}

TYPED_TEST(RelatoriosFiscais, VendasPorCFOPSinteticoRestricoes)
{
    struct Caso {
        const char* nome;
        // Filled by position in the cases: CFOP key, client, status, group, seller. An empty one
        // restricts nothing.
        cfop::FiltroVendas f;
        QStringList presentes, ausentes;
    };
    const std::vector<Caso> casos = {
        // 6.353 shares its nature with 5.353: its own key restricts to it.
        {"um CFOP entre dois de mesma natureza", {QStringLiteral("02")}, {"1002", "6.353"}, {"1001", "5.353", "1003"}},
        {"cliente com apóstrofo", {{}, QStringLiteral("00002")}, {"1002"}, {"1001", "1003"}},
        {"status", {{}, {}, QStringLiteral("1")}, {"1001"}, {"1002", "1003"}},
        {"grupo", {{}, {}, {}, QStringLiteral("G2")}, {"1002"}, {"1001", "1003"}},
        // The seller has no effect on the synthetic form.
        {"vendedor ignorado", {{}, {}, {}, {}, QStringLiteral("V1")}, {"1001", "1002", "1003"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFRel_CFOPVendas rel(this->d, this->empresa(), kInicio, kFim, c.f);
        const QString linhas = juntas(rel.textLines());
        // EXPECT rather than ASSERT, so a failing case still shows its remaining texts and the
        // next cases still run.
        for (const QString& p : c.presentes) EXPECT_TRUE(linhas.contains(p)) << p.toStdString() << "\n" << linhas.toStdString();
        for (const QString& a : c.ausentes) EXPECT_FALSE(linhas.contains(a)) << a.toStdString() << "\n" << linhas.toStdString();
    }
}

TYPED_TEST(RelatoriosFiscais, VendasPorCFOPAnalitico)
{
    report::MemoryDataSource todas = cfop::LerVendasAnalitico(this->d, kInicio, kFim, {});
    // One line each from A00001, A00002, A00003 and A00006. The return and the April document stay
    // out.
    EXPECT_EQ(todas.rowCount(), 4);
    TFRel_CFOPVendasAnalitico rel(todas, this->empresa(), kInicio, kFim);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Vendas por CFOP (Analítico)")));
    const QString linhas = juntas(rel.textLines());
    // Price = total / quantity.
    EXPECT_TRUE(linhas.contains(QStringLiteral("P1;ARROZ;2;94,50;189,00"))) << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total CFOP:;2,00;189,00")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total geral do CFOP:;2,00;R$ 189,00")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("P1;ARROZ;-1;40,00;-40,00")));
    // 189.00 + 60.00 - 40.00 + 70.00. The negative document keeps its sign here, which is why this
    // total is 80.00 below the 359.00 of the synthetic form.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total geral:;279,00"))) << linhas.toStdString();
    EXPECT_LT(rel.titleBand().height, report::px(70));   // no restriction: one line

    // Client and seller together: the client on the second title line, the
    // seller on a third; the band is 85 pixels high.
    cfop::FiltroVendas f;
    f.cliente = QStringLiteral("00001");
    f.vendedor = QStringLiteral("V1");
    report::MemoryDataSource umas = cfop::LerVendasAnalitico(this->d, kInicio, kFim, f);
    TFRel_CFOPVendasAnalitico comVendedor(umas, this->empresa(), kInicio, kFim,
                                          {{QStringLiteral("Cliente:"), QStringLiteral("CLIENTE UM")}},
                                          {{QStringLiteral("Vendedor:"), QStringLiteral("VENDEDOR UM")}});
    EXPECT_NEAR(comVendedor.titleBand().height, report::px(85), 1e-9);
    const QString t2 = this->pdf(comVendedor);
    EXPECT_TRUE(t2.contains(QStringLiteral("Vendedor:")));
    EXPECT_TRUE(t2.contains(QStringLiteral("VENDEDOR UM")));
    const QString l2 = juntas(comVendedor.textLines());
    EXPECT_TRUE(l2.contains(QStringLiteral("1001")));
    EXPECT_FALSE(l2.contains(QStringLiteral("1003")));   // no seller
    // The seller alone would not shut this one out by its first seller column, which is empty; it
    // belongs to client 00002.
    EXPECT_FALSE(l2.contains(QStringLiteral("1002")));

    // The second seller of a document counts as well; the status alone grows the band to 70.
    f = {};
    f.vendedor = QStringLiteral("V2");
    // The one row is the line of A00002, where V2 stands in Vendedor2.
    EXPECT_EQ(cfop::LerVendasAnalitico(this->d, kInicio, kFim, f).rowCount(), 1);
    report::MemoryDataSource s = cfop::LerVendasAnalitico(this->d, kInicio, kFim, {{}, {}, QStringLiteral("2")});
    TFRel_CFOPVendasAnalitico comStatus(s, this->empresa(), kInicio, kFim,
                                        {{QStringLiteral("Status:"), QStringLiteral("FECHADO")}});
    EXPECT_NEAR(comStatus.titleBand().height, report::px(70), 1e-9);
}

TYPED_TEST(RelatoriosFiscais, ComprasPorCFOP)
{
    report::MemoryDataSource fonte = cfop::LerCompras(this->d, kInicio, kFim);
    TFRel_CFOPCompras rel(fonte, this->empresa(), kInicio, kFim);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Compras por CFOP")));
    const QStringList linhas = rel.textLines();
    const QString todas = juntas(linhas);
    // 50.00 + 5.00 of IPI + all 10.00 of substitution; cost 40.00.
    EXPECT_TRUE(todas.contains(QStringLiteral("06/03/2026;5001;FORNECEDOR UM;40,00;65,00"))) << todas.toStdString();
    // Worth nothing: no share of its 10.00, no division by zero.
    EXPECT_TRUE(todas.contains(QStringLiteral("07/03/2026;5002;FORNECEDOR UM;0,00;0,00")));
    // The freight on the first purchase, under its carrier and CFOP.
    EXPECT_TRUE(todas.contains(QStringLiteral("CFOP:;2.353;Frete compra")));
    EXPECT_TRUE(todas.contains(QStringLiteral("06/03/2026;5001;TRANSPORTADORA DOIS;0,00;5,00")));
    // The sales return, by the CFOP of its line.
    EXPECT_TRUE(todas.contains(QStringLiteral("CFOP:;1.202;Devolução")));
    EXPECT_TRUE(todas.contains(QStringLiteral("08/03/2026;1008;CLIENTE UM;30,00;40,00")));
    // Cost: 40.00 + 0.00 + 0.00 + 30.00. Value: 65.00 + 0.00 + 5.00 of freight + 40.00 of the
    // return.
    EXPECT_TRUE(todas.contains(QStringLiteral("Total geral:;70,00;110,00"))) << todas.toStdString();

    // A CFOP of four characters chosen.
    report::MemoryDataSource so = cfop::LerCompras(this->d, kInicio, kFim, QStringLiteral("1102"));
    // The two purchases, without the freight under 2.353 and the return under 1.202. This reader
    // takes the printed code, "1102", while the sales filter takes the key of the CFOP, such as
    // "02".
    EXPECT_EQ(so.rowCount(), 2);
    for (so.first(); !so.eof(); so.next()) EXPECT_EQ(so.value(QStringLiteral("CFOP")).toString(), u"1102");
}

// "F. Valor" is stored in `Vendas.Devolucao`: a freight document priced by
// value is a service issued like one priced by weight, listed by both forms
// of "Vendas por CFOP"; only a true return (goods coming back) stays out of
// them and goes to the returns of "Compras por CFOP". One table of kinds of
// document, on SQLite and Firebird.
TYPED_TEST(RelatoriosFiscais, VendasPorCFOPListamTodoConhecimentoEDeixamForaSoDevolucoes)
{
    // A month of its own keeps the rows SetUp inserted for March and April out of the results.
    const QDate inicio(2026, 5, 1), fim(2026, 5, 31);
    this->inserir(QStringLiteral("Cad_Produtos"),
                  {{"Produto", "FRETE"}, {"Descricao", "FRETE RODOVIARIO"}, {"Grupo", "G1"}, {"Servico", "T"}, {"Custo", 0.0}});
    struct Caso {
        const char* numero;
        const char* nome;
        // A QVariant, so that a case can leave the mark null.
        QVariant devolucao;
        const char* produto;
        double quantidade, preco;
        // Null when the line keeps no CFOP of its own; the update in the loop is then skipped.
        const char* cfopLinha;
        bool cancelado;
        const char* esperado;   // analytic / synthetic / returns of "Compras por CFOP"
    };
    // 2003 and 2004 carry the same mark and the same CFOP on the line, yet only 2004 is a return:
    // what differs is the product, goods instead of a service, and the sign of the quantity. 2006
    // guards the null mark, since in SQL a comparison such as `<> 'T'` is not true for a null and
    // would drop the document.
    const QList<Caso> casos = {
        {"2001", "conhecimento por peso", "F", "FRETE", -1, 500, nullptr, false, "A S -"},
        {"2002", "conhecimento por valor (F. Valor)", "T", "FRETE", -1, 1560, nullptr, false, "A S -"},
        {"2003", "conhecimento por valor com CFOP na linha", "T", "FRETE", -1, 700, "05", false, "A S -"},
        {"2004", "devolução de mercadoria", "T", "P1", 1, 40, "05", false, "- - D"},
        {"2005", "venda de mercadoria", "F", "P1", -1, 100, nullptr, false, "A S -"},
        {"2006", "conhecimento sem a marca", QVariant(), "FRETE", -1, 300, nullptr, false, "A S -"},
        {"2007", "conhecimento por valor cancelado", "T", "FRETE", -1, 900, nullptr, true, "- - -"},
    };
    int i = 0;
    for (const Caso& c : casos) {
        // Gives B00001, B00002 and so on. The increment happens here, so the dates below start at
        // 11 May. The byte array must stay alive because `documento` and `linha` receive a pointer
        // into it.
        const QByteArray chave = QStringLiteral("B%1").arg(++i, 5, 10, QLatin1Char('0')).toLatin1();
        bancoteste::Valores extra{{"Devolucao", c.devolucao}};
        // Cancelling is stored in two ways: a date in Vendas and the flag 'T' in Estoque. `linha`
        // writes 'F', so the flag is set by the update further down.
        if (c.cancelado) extra.insert(QStringLiteral("Cancelado"), QDateTime(QDate(2026, 5, 20), QTime()));
        this->documento(chave.constData(), c.numero, QDate(2026, 5, 10 + i), "00001", "01", extra);
        this->linha(chave.constData(), c.produto, c.quantidade, c.preco, 0, 0, 12, "00001", QDate(2026, 5, 10 + i), "1");
        if (c.cancelado)
            this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'T' WHERE Chave1 = ?"), {QString::fromLatin1(chave)});
        if (c.cfopLinha)
            this->exec(QStringLiteral("UPDATE Estoque SET CFOP = ? WHERE Chave1 = ?"),
                       {QString::fromLatin1(c.cfopLinha), QString::fromLatin1(chave)});
    }
    // Collects document numbers in a set, so a document with several lines counts once and the
    // order of the rows does not matter.
    const auto documentos = [](report::MemoryDataSource f) {
        QSet<QString> r;
        for (f.first(); !f.eof(); f.next()) r << f.value(QStringLiteral("Documento")).toString();
        return r;
    };
    const QSet<QString> analitico = documentos(cfop::LerVendasAnalitico(this->d, inicio, fim, {}));
    QSet<QString> sintetico;
    // The synthetic form is read in two steps: the documents of the period once, then the lines of
    // one CFOP at a time, picked out of that result by key. The loop repeats these steps and
    // unites the documents of all CFOPs.
    const cfop::VendasPorCFOP porCFOP = cfop::LerVendasPorCFOP(this->d, inicio, fim, {});
    report::MemoryDataSource cfops = cfop::LerCFOPsDoPeriodo(this->d, inicio, fim, {});
    for (cfops.first(); !cfops.eof(); cfops.next()) {
        // A fresh source for each CFOP, filled by the call below.
        report::MemoryDataSource linhas = cfop::FonteVendasDoCFOP();
        cfop::VendasDoCFOP(porCFOP, cfops.value(QStringLiteral("Chave")).toString(), linhas);
        sintetico += documentos(linhas);
    }
    const QSet<QString> devolucoes = documentos(cfop::LerCompras(this->d, inicio, fim));
    QStringList tabela;
    for (const Caso& c : casos) {
        const QString n = QString::fromLatin1(c.numero);
        // Builds the same three marks as `esperado`. A document printed by price of freight, found
        // in both sales forms and not among the returns, gives "A S -".
        const QString obtido = QStringLiteral("%1 %2 %3")
                                   .arg(analitico.contains(n) ? u"A" : u"-", sintetico.contains(n) ? u"S" : u"-",
                                        devolucoes.contains(n) ? u"D" : u"-");
        tabela << QStringLiteral("%1 %2 | %3").arg(n, QString::fromUtf8(c.nome), obtido);
        EXPECT_EQ(obtido, QString::fromLatin1(c.esperado)) << c.nome;
    }
    // The document priced by value prints its amount in the synthetic form.
    TFRel_CFOPVendas rel(this->d, this->empresa(), inicio, fim, {});
    const QString linhas = juntas(rel.textLines());
    // 187,20 is 12 % of 1.560,00.
    EXPECT_TRUE(linhas.contains(QStringLiteral("2002;CLIENTE UM;187,20;0,00;1.560,00;1.560,00"))) << linhas.toStdString();
    // The table is printed only on request, through an environment variable; the checks above do
    // not depend on it.
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

TYPED_TEST(RelatoriosFiscais, TotalDeSaidas)
{
    TFRel_TotalSaidas rel(this->d, this->empresa(), kInicio, kFim);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Fiscal - total de saídas")));
    const QStringList linhas = rel.textLines();
    const QString todas = juntas(linhas);
    // 10 % off: PIS 1.65 % and Cofins 7.6 % of 180.00; CSLL 1 %.
    EXPECT_TRUE(todas.contains(QStringLiteral("P1;ARROZ;1006.10;2,00;180,00;32,40;2,97;13,68;1,80"))) << todas.toStdString();
    // Of 60.00: 12 % of ICMS, 1.65 % of PIS, 7.6 % of Cofins and 1 % of CSLL. The line of ARROZ
    // above shows only the 2 units of A00001: the positive quantities of A00003 and of the return
    // do not reduce it.
    EXPECT_TRUE(todas.contains(QStringLiteral("P2;FEIJAO;1006.10;1,00;60,00;7,20;0,99;4,56;0,60")));
    // Products from Z to A.
    EXPECT_LT(todas.indexOf(QStringLiteral("P2;FEIJAO;1006.10;1,00")), todas.indexOf(QStringLiteral("P1;ARROZ")));
    // Not billed: two row rates merged under the product's 12 %.
    EXPECT_TRUE(todas.contains(QStringLiteral("Diverso:")));
    // 12 % of 20.00 is 2.40; adding up the rates of the two rows would give 1.20 + 1.80 = 3.00.
    EXPECT_TRUE(todas.contains(QStringLiteral("P2;FEIJAO;1006.10;2,00;20,00;2,40;0,33;1,52;0,20"))) << todas.toStdString();
    // 180.00 + 60.00 billed and 20.00 not billed. The ICMS is 32.40 + 7.20 + 2.40 and the CSLL
    // 1.80 + 0.60 + 0.20.
    EXPECT_EQ(rel.TotalGeral, Currency::fromInt(260));
    EXPECT_EQ(rel.TotalICMS, Currency::fromInt(42));
    EXPECT_EQ(rel.TotalCSLL, Currency::fromDouble(2.6));
    EXPECT_TRUE(todas.contains(QStringLiteral("Total geral:;Total ICMS:;Total PIS:;Total Cofins:;Total CSLL:;260,00;42,00;"))) << todas.toStdString();

    // A rule chosen: products of rule 1 only; "Diverso:" prints nothing.
    TFRel_TotalSaidas so(this->d, this->empresa(), kInicio, kFim, 1);
    const QString t1 = juntas(so.textLines());
    EXPECT_TRUE(t1.contains(QStringLiteral("Aliquota IS:;1"))) << t1.toStdString();
    EXPECT_FALSE(t1.contains(QStringLiteral("FEIJAO")));
    EXPECT_FALSE(t1.contains(QStringLiteral("Diverso:")));
    // Only P1 has rule 1, so its 180.00 is the whole total.
    EXPECT_EQ(so.TotalGeral, Currency::fromInt(180));
    EXPECT_NEAR(so.titleBand().height, report::px(70), 1e-9);

    // An empty period: headers and zero totals.
    TFRel_TotalSaidas vazio(this->d, this->empresa(), QDate(2025, 1, 1), QDate(2025, 1, 31));
    const QString tv = this->pdf(vazio);
    EXPECT_TRUE(tv.contains(QStringLiteral("Fiscal - total de saídas")));
    // The heading of the billed group must go with its rows, while the line of totals still
    // prints, filled with zeros.
    EXPECT_FALSE(tv.contains(QStringLiteral("Faturamento:")));
    EXPECT_TRUE(juntas(vazio.textLines()).contains(QStringLiteral("Total geral:;Total ICMS:;Total PIS:;Total Cofins:;Total CSLL:;0,00;0,00;0,00;0,00;0,00")));
}

TYPED_TEST(RelatoriosFiscais, TotalDeSaidasAnalitico)
{
    TFRel_SaidasAnalitico rel(this->d, this->empresa(), kInicio, kFim);
    const QString texto = this->pdf(rel);
    // Saves an image of the first page for a person to look at, only when the variable names a
    // folder.
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        rel.renderPage(0, 110).save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("51-saidas-analitico.png")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de saídas - analítico")));
    const QString todas = juntas(rel.textLines());
    // One band per client of the documents, under its own name, even where
    // the documents name other second clients; the client whose lines lie
    // outside the period prints none.
    EXPECT_EQ(todas.count(QStringLiteral("Cliente:;CLIENTE UM")), 1) << todas.toStdString();
    EXPECT_EQ(todas.count(QStringLiteral("Cliente:;D'AVILA TRANSPORTES")), 1);
    EXPECT_FALSE(todas.contains(QStringLiteral("CLIENTE FORA")));
    // This report works on the gross value: 2 x 100.00 is 200.00, with 5 % of IPI and 18 % of ICMS
    // on it. The 10 % discount that brings the other reports to 180.00 is not taken off.
    EXPECT_TRUE(todas.contains(QStringLiteral("P1;;02/03/2026;1001;ARROZ;100,00;2;200,00;5,00;10,00;18,00;36,00")))
        << todas.toStdString();
    // The return of 08/03 is a line of the client too: -40.00.
    EXPECT_TRUE(todas.contains(QStringLiteral("P1;;08/03/2026;1008;ARROZ;40,00;-1;-40,00;0,00;0,00;18,00;-7,20"))) << todas.toStdString();
    // 200.00 + 60.00 - 40.00 - 40.00; that it equals the discounted value of A00001 is chance. The
    // 20.00 of A00005, which has no document, is not in it. The ICMS is 36.00 + 7.20 - 7.20 -
    // 7.20, and the quantity 2 + 1 - 1 - 1.
    EXPECT_EQ(rel.TotalVenda, Currency::fromInt(180));
    EXPECT_EQ(rel.TotalIPI, Currency::fromInt(10));
    EXPECT_EQ(rel.TotalICMS, Currency::fromDouble(28.8));
    EXPECT_TRUE(todas.contains(QStringLiteral("Totais gerais:;1;180,00;10,00;28,80"))) << todas.toStdString();
}

TEST(RelatoriosFiscaisRegras, PrecoUnitarioSemQuantidadeImprimeVazio)
{
    // An invalid QVariant stands for "no price", so a zero quantity leads to no division.
    EXPECT_FALSE(relatorios::PrecoUnitario(QVariant::fromValue(Currency::fromInt(10)), 0.0).isValid());
    EXPECT_EQ(relatorios::PrecoUnitario(QVariant::fromValue(Currency::fromInt(10)), 4.0).value<Currency>(),
              Currency::fromDouble(2.5));
}

TYPED_TEST(RelatoriosFiscais, JanelaVendasPorCFOPDuasExecucoesComNF62)
{
    // With 62 marked the window stays open after a run, which the last check of this test
    // confirms; the next test covers the window that closes.
    perfil::Marcar(62);
    TFPar_CFOPVendas janela(this->d);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(janela.CBTipo->currentText(), QStringLiteral("Sintético"));
    EXPECT_EQ(janela.CBCFOP->itemText(0), QStringLiteral("Todos"));
    EXPECT_GE(janela.CBCFOP->findText(QStringLiteral("1102  - Compra")), 1);
    EXPECT_GE(janela.CBClientes->findText(QStringLiteral("D'AVILA TRANSPORTES")), 1);
    // Open before setting the dates: showing the window puts the period back on today.
    ASSERT_TRUE(janelateste::Abrir(janela));
    janela.DTPInicio->setDate(kInicio);
    janela.DTPFinal->setDate(kFim);
    QList<QStringList> vistos;
    QList<double> alturas;
    // Takes the place of the preview and keeps the lines and title height of each run, as the
    // report is seen only during the call.
    janela.mostrar = [&](report::Report& r) {
        vistos << r.textLines();
        alturas << r.titleBand().height;
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) {
            const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
            r.renderPage(0, 110).save(QDir(pasta).filePath(QStringLiteral("51-cfop-%1.png").arg(vistos.size())));
            if (vistos.size() == 1) janela.grab().save(QDir(pasta).filePath(QStringLiteral("51-parametros-cfop.png")));
        }
    };
    // The second of two CFOPs of one nature.
    janela.CBCFOP->setCurrentIndex(janela.CBCFOP->findText(QStringLiteral("6.353 - Frete")));
    janela.BitBtn1->click();
    // The second click on the same window shows whether a run leaves a restriction behind for the
    // next one.
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 2);
    // The same report (past the title with its printing time): no condition piled up.
    EXPECT_EQ(vistos[0].mid(2), vistos[1].mid(2));
    EXPECT_TRUE(juntas(vistos[0]).contains(QStringLiteral("1002")));
    EXPECT_FALSE(juntas(vistos[0]).contains(QStringLiteral("1001")));
    // Analytic, client and seller: two lines of restrictions, 85 pixels.
    janela.CBCFOP->setCurrentIndex(0);
    // Index 0 is the analytic form; the window starts on "Sintético".
    janela.CBTipo->setCurrentIndex(0);
    janela.CBClientes->setCurrentIndex(janela.CBClientes->findText(QStringLiteral("CLIENTE UM")));
    janela.CBVendedores->setCurrentIndex(janela.CBVendedores->findText(QStringLiteral("VENDEDOR UM")));
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 3);
    const QString analitico = juntas(vistos[2]);
    // The title: the client's line, then the seller's (labels first, left to right).
    EXPECT_TRUE(analitico.contains(QStringLiteral("Cliente:;Vendedor:;CLIENTE UM;VENDEDOR UM"))) << analitico.toStdString();
    EXPECT_TRUE(analitico.contains(QStringLiteral("1001")));
    EXPECT_FALSE(analitico.contains(QStringLiteral("1003")));
    EXPECT_NEAR(alturas[2], report::px(85), 1e-9);
    EXPECT_TRUE(janela.isVisible());
}

TYPED_TEST(RelatoriosFiscais, JanelasFechamSemNF62EConferemODireito)
{
    {
        TFPar_CFOPCompras janela(this->d);
        EXPECT_GE(janela.CBCFOP->findText(QStringLiteral("1102 - Compra")), 1);
        ASSERT_TRUE(janelateste::Abrir(janela));
        janela.DTPInicio->setDate(kInicio);
        janela.DTPFinal->setDate(kFim);
        // Here the item has a single space before the hyphen, unlike the one in the sales window,
        // so the texts cannot be shared between the two.
        janela.CBCFOP->setCurrentIndex(janela.CBCFOP->findText(QStringLiteral("1102 - Compra")));
        QStringList linhas;
        janela.mostrar = [&](report::Report& r) {
            linhas = r.textLines();
            if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
                r.renderPage(0, 110).save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("51-compras.png")));
        };
        janela.BitBtn1->click();
        // Code and nature in one cell is the restriction in the title; the group headings print
        // them in separate cells.
        EXPECT_TRUE(juntas(linhas).contains(QStringLiteral("CFOP:;1102 - Compra"))) << juntas(linhas).toStdString();
        EXPECT_FALSE(juntas(linhas).contains(QStringLiteral("1008")));
        EXPECT_FALSE(janela.isVisible());   // closed after the run
    }
    {
        TFPar_TotalSaidas janela(this->d);
        // The rules come from Cad_IcmsSubst, where key 1 was inserted twice.
        EXPECT_EQ(janela.CBAliquotaIS->count(), 3);   // "Todas", 1, 2
        EXPECT_EQ(janela.CBAliquotaIS->itemText(0), QStringLiteral("Todas"));
        ASSERT_TRUE(janelateste::Abrir(janela));
        janela.DTPInicio->setDate(kInicio);
        janela.DTPFinal->setDate(kFim);
        // Index 1 is the first rule after "Todas", rule 1.
        janela.CBAliquotaIS->setCurrentIndex(1);
        QStringList linhas;
        janela.mostrar = [&](report::Report& r) {
            linhas = r.textLines();
            if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
                r.renderPage(0, 110).save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("51-total-saidas.png")));
        };
        janela.BitBtn1->click();
        EXPECT_TRUE(juntas(linhas).contains(QStringLiteral("Aliquota IS:;1")));
    }
    {
        // Shown again, the period is back on today.
        TFPar_SaidasAnalitico janela(this->d);
        // Set before opening on purpose, so the check below can tell that showing the window
        // replaced it.
        janela.DTPInicio->setDate(kInicio);
        ASSERT_TRUE(janelateste::Abrir(janela));
        EXPECT_EQ(janela.DTPInicio->date(), QDate::currentDate());
    }
    // Takes the right away for the rest of the test: the click must then end in the message, with
    // no report shown.
    this->semDireito << QStringLiteral("Faturamento");
    // Has to exist before the click, as it records the message that the click brings up.
    RespostasRoteirizadas respostas;
    TFPar_SaidasAnalitico janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int vistos = 0;
    janela.mostrar = [&](report::Report&) { ++vistos; };
    janela.BitBtn1->click();
    EXPECT_EQ(vistos, 0);
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
}

TEST(RelatoriosFiscaisMenu, ComandosRegistrados)
{
    // Registration comes first; the names are looked up only afterwards.
    relatorios::RegistrarRelatoriosFiscais();
    for (const char* nome : {"TFPar_CFOPVendas", "TFPar_CFOPCompras", "TFPar_TotalSaidas", "TFPar_SaidasAnalitico",
                             "TFPar_CreditoPresumido", "TFPar_TitulosRecebidosFiscal", "TFPar_CARDP", "TFPar_CAPER",
                             "TFPar_TitulosPagosER", "TFPar_PrevisoesER", "TFPar_DespesasER"})
        EXPECT_TRUE(comandos::Registrado(QString::fromLatin1(nome))) << nome;
    // Names of further windows that the same call must register; they are only looked up here, not
    // opened.
    for (const char* nome : {"TFPar_VendaClassificacao", "TFPar_FiscalVendaCliente", "TFPar_FiscalTitRecCliente",
                             "TFPar_CupomsEmitidos"})
        EXPECT_TRUE(comandos::Registrado(QString::fromLatin1(nome))) << nome;
}

}
