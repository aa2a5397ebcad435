// Sales by fiscal classification (both forms), sales and titles received by
// client, and the three forms of the coupons issued, read from a small set
// of stock rows and titles on each back-end, through pdftotext and the
// printed lines; and their windows as a clerk runs them.
#include "core/Comandos.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/RelatoriosFiscais.h"
#include "fiscal/UPar_CupomsEmitidos.h"
#include "fiscal/UPar_VendaClassificacao.h"
#include "fiscal/URel_CupomsEmitidos.h"
#include "fiscal/URel_VendaClassificacao.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// Both ends of the period lie inside it: the April rows on the far side and the February ones on
// the near side are what the March tests expect to find left out.
const QDate kMarco(2026, 3, 1);
const QDate kFimMarco(2026, 3, 31);
// The counter sales lie in February, apart from the exits of March.
const QDate kFevereiro(2026, 2, 1);
const QDate kFimFevereiro(2026, 2, 28);

// Joining the lines with a newline lets one contains() check several printed lines at once, so a
// match proves their order and that nothing was printed between them.
QString juntasClassificacao(const QStringList& l) { return l.join(u'\n'); }

// Pictures of the windows and copies of the PDFs for a person to look at,
// when asked for.
QString pastaFotosClassificacao() { return qEnvironmentVariable("PRADOMERIS_FOTOS"); }
// Does nothing unless PRADOMERIS_FOTOS names a folder, so an ordinary run writes no pictures. This
// is also where the folder is created.
void fotoClassificacao(QWidget& w, const QString& nome)
{
    if (pastaFotosClassificacao().isEmpty()) return;
    QDir().mkpath(pastaFotosClassificacao());
    w.grab().save(pastaFotosClassificacao() + QStringLiteral("/53-") + nome + QStringLiteral(".png"));
}

// One set of rows serves every report. The exits of March feed the classification reports, the
// counter sales of February the coupon reports, and the titles the two client reports. A row added
// here can change totals in several tests, so check each period and filter before adding one.
// Members of the base are reached through this-> because the base depends on the template
// parameter B.
template <class B>
class VendasClassificacao : public coreteste::BancoAplicacao<B> {
protected:
    // Declares the tables of the three modules that SetUp writes to: stock, receivables and sales.
    VendasClassificacao()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, receivables::DeclararTabelas, sales::DeclararTabelas},
                                       true)
    {
    }
    // Most rows come as a few that must be counted and some that differ from them in one respect,
    // such as the date, a flag or the origin, and must not be. Amounts differ enough that a
    // wrongly counted row shows in a total or as a figure of its own.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised inside the base SetUp only returns from that function, so without this
        // check the inserts below would still run on a back-end that was skipped.
        if (::testing::Test::IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}});
        // The classification is a QVariant so that a product can be stored with a null one (PN) as
        // well as with an empty string (PV). The reports must leave out both.
        const auto produto = [this](const char* codigo, const char* descricao, const QVariant& cf) {
            this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", codigo}, {"Descricao", descricao}, {"CF", cf}});
        };
        produto("PA", "ACETONA", "A");
        produto("PB", "SHAMPOO", "B");   // sold only in April
        produto("PE", "OLEO", "E");
        produto("PF", "FILTRO", "F");
        produto("PN", "SEM CLASSE", QVariant());
        produto("PV", "CLASSE VAZIA", "");
        // C1 to C4 are used by the counter sales only. They share the letters A to D with other
        // products, but their sales lie in February and so add nothing to the March classification
        // totals.
        produto("C1", "CANETA", "A");
        produto("C2", "LAPIS", "B");
        produto("C3", "BORRACHA", "C");
        produto("C4", "REGUA", "D");

        // Exits of the fiscal books by classification.
        saida("PA", "Saída2", "D1", QDate(2026, 3, 2), -2, 10);
        // With the row above, class A comes to 2 x 10 + 1 x 5 = 25,00. The exits counted use the
        // types "Saída", "Saída2" and "Saída3", so all three must be read by the classification
        // reports.
        saida("PA", "Saída3", "D2", QDate(2026, 3, 5), -1, 5);
        saida("PE", "Saída", "D3", QDate(2026, 3, 4), -1, 30);
        saida("PF", "Saída2", "D4", QDate(2026, 3, 6), -3, 2);
        // The amounts of PN and PV, 100 and 50, occur nowhere else in the expected classification
        // report, so the synthetic test can search the PDF's text for them to prove both products
        // absent.
        saida("PN", "Saída2", "D6", QDate(2026, 3, 6), -1, 100);
        saida("PV", "Saída2", "D7", QDate(2026, 3, 6), -1, 50);
        saida("PB", "Saída2", "D8", QDate(2026, 4, 2), -1, 9);
        // A sale and its return in one document and day: nothing left.
        saida("PE", "Saída2", "D5", QDate(2026, 3, 7), -1, 30);
        // The quantity carries the direction: -1 out and +1 back add up to zero under the same
        // product, document and day. Class E therefore stays at the 30,00 of D3.
        saida("PE", "Saída2", "D5", QDate(2026, 3, 7), 1, 30);
        // Cancelled, outside the books, an entry.
        saida("PA", "Saída2", "D9", QDate(2026, 3, 8), -1, 70, {{"Cancelado", "T"}});
        saida("PA", "Saída2", "D9", QDate(2026, 3, 8), -1, 70, {{"ER", "F"}});
        saida("PA", "Entrada", "D9", QDate(2026, 3, 8), -1, 70);

        // Counter sales ("Saída"): one product at two rates with a discount on one line.
        cupom("C1", "K00001", "CP1", QDate(2026, 2, 3), -1, 10, 12, 6, 18, "1", {{"Desconto", 10.0}});
        // The same product, sale and price as the line above, but at 7 % instead of 18 %. The
        // analytic coupon report must keep the two apart, while the synthetic one adds them up to
        // 3 units.
        cupom("C1", "K00001", "CP1", QDate(2026, 2, 3), -2, 10, 12, 6, 7, "1");
        // Faturado "2" still counts as a sale in the synthetic coupon report; only the "3" of the
        // next row is left out there.
        cupom("C2", "K00001", "CP1", QDate(2026, 2, 3), -1, 5, 5, 0, 18, "2");   // zero cost
        cupom("C3", "K00002", "CP2", QDate(2026, 2, 4), -4, 2.5, 2.5, 1, 0, "3");   // pending
        cupom("C4", "K00003", "CP3", QDate(2026, 2, 5), -1, 3, 3, 2, 0, "1");
        // Unlike the sale and return of D5 in the classification reports, this pair that cancels
        // out keeps its line in all three coupon reports, with zero amounts.
        cupom("C4", "K00003", "CP3", QDate(2026, 2, 5), 1, 3, 3, 2, 0, "1");   // quantity sums to zero
        cupom("C1", "K00004", "CP4", QDate(2026, 1, 30), -9, 10, 10, 6, 18, "1");   // January
        // These rows of 9 units at 10,00 would each add 90,00 to the February totals if the ER or
        // Cancelado filter were dropped.
        cupom("C1", "K00005", "CP5", QDate(2026, 2, 6), -9, 10, 10, 6, 18, "1", {{"ER", "F"}});
        cupom("C1", "K00006", "CP6", QDate(2026, 2, 6), -9, 10, 10, 6, 18, "1", {{"Cancelado", "T"}});

        // Clients, documents and titles.
        const auto cliente = [this](const char* codigo, const char* nome) {
            this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", codigo}, {"Nome", nome}});
        };
        cliente("00001", "CLIENTE UM");
        // This client gets no document and no title, so its name must not appear in the sales by
        // client.
        cliente("00002", "CLIENTE DOIS");
        cliente("00003", "CLIENTE TRES");
        cliente("00004", "CLIENTE UM");   // same name, another client
        documento("V00001", "1001", "00001");
        // A different key with the same number and client. The sales by client merge the two into
        // one row by number, 100 + 50 + 25 = 175,00.
        documento("V00002", "1001", "00001");   // the same number again
        documento("V00003", "1003", "00003");
        documento("V00004", "1004", "00004");
        titulo("V00001", "1001", QDate(2026, 3, 2), 100, {{"Recebimento", QDate(2026, 3, 10)}, {"Origem", "0"}});
        // No receipt date: it counts as a sale issued in March but is missing from the titles
        // received.
        titulo("V00001", "1001", QDate(2026, 3, 2), 50, {});
        titulo("V00002", "1001", QDate(2026, 3, 2), 25, {});
        // This title and the next three each break one condition of the sales by client: PP, a
        // filled Criador, not cancelled, and issue within the period. Their values of 1000 to 4000
        // tell which condition failed if the expected 175,00 comes out larger.
        titulo("V00001", "1001", QDate(2026, 3, 2), 1000, {{"PP", "F"}});
        titulo("V00001", "1001", QDate(2026, 3, 2), 2000, {{"Criador", QVariant()}});
        titulo("V00001", "1001", QDate(2026, 3, 2), 3000, {{"Cancelado", "T"}});
        titulo("V00001", "1001", QDate(2026, 4, 2), 4000, {});
        titulo("V00003", "1003", QDate(2026, 3, 5), 40, {{"Recebimento", QDate(2026, 3, 12)}, {"Origem", QVariant()}});
        titulo("V00003", "1003", QDate(2026, 3, 5), 7, {{"Recebimento", QDate(2026, 3, 13)}, {"Origem", "CA"}});
        // Issued in February and received in March, so it belongs to the titles received and not
        // to the sales. It shows that each report filters on its own date.
        titulo("V00004", "1004", QDate(2026, 2, 5), 11, {{"Recebimento", QDate(2026, 3, 14)}, {"Origem", "0"}});
        // Three receipts of 500 each whose origin keeps them out of the titles received. The sales
        // by client ignore the origin and still count all 1.500,00.
        for (const char* origem : {"PA", "CD", "UA"})
            titulo("V00003", "1003", QDate(2026, 3, 5), 500, {{"Recebimento", QDate(2026, 3, 11)}, {"Origem", origem}});
        // Received in April: part of the March sales, but not of the March receipts.
        titulo("V00003", "1003", QDate(2026, 3, 5), 600, {{"Recebimento", QDate(2026, 4, 11)}, {"Origem", "0"}});
        titulo("V00003", "1003", QDate(2026, 3, 5), 700, {{"Recebimento", QDate(2026, 3, 11)}, {"PP", "F"}});
    }

    // Inserts one stock row of the fiscal books that passes the filters as it stands; extra then
    // overrides single columns to make it fail one. A negative quantity is goods going out. Price
    // and PP get the same value, so these rows do not show which of the two a report reads.
    void saida(const char* produto, const char* tipo, const char* documento, const QDate& data, double qtd, double pp,
               bancoteste::Valores extra = {})
    {
        bancoteste::Valores v = {{"Chave1", "E00001"}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto},
                                 {"Quantidade", qtd}, {"Preco", pp}, {"PP", pp}, {"Desconto", 0.0},
                                 {"Documento", documento}, {"Data", QDateTime(data, QTime(10, 0))}, {"ER", "T"},
                                 {"Faturado", "1"}, {"Cancelado", "F"}};
        // Inserting under a key already present replaces its value, so extra wins over the
        // defaults. The row flagged Cancelado "T" depends on this.
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Estoque"), v);
    }
    // Inserts one line of a counter sale. Lines with the same chave and documento form one coupon.
    // The register price pCadastro is given apart from the price charged, because the analytic
    // report derives the gross value from the first and the net value from the second. Historico
    // holds "VENDA" and the document, which is the text the report by client prints under "Nome do
    // cliente".
    void cupom(const char* produto, const char* chave, const char* documento, const QDate& data, double qtd,
               double preco, double pCadastro, double custo, double icms, const char* faturado,
               bancoteste::Valores extra = {})
    {
        bancoteste::Valores v = {{"Chave1", chave}, {"Tipo", "Saída"}, {"Produto", produto}, {"Quantidade", qtd},
                                 {"Preco", preco}, {"PP", preco}, {"PCadastro", pCadastro}, {"Custo", custo},
                                 {"ICMS", icms}, {"IPI", 0.0}, {"Desconto", 0.0}, {"Documento", documento},
                                 {"Cliente", "00001"}, {"Historico", QStringLiteral("VENDA ") + QString::fromLatin1(documento)},
                                 {"Data", QDateTime(data, QTime(11, 0))}, {"ER", "T"}, {"Faturado", faturado},
                                 {"Cancelado", "F"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Estoque"), v);
    }
    // Both client columns get the same code, so the tests do not depend on which one a report
    // joins on.
    void documento(const char* chave, const char* numero, const char* cliente)
    {
        this->inserir(QStringLiteral("Vendas"), {{"Chave", chave}, {"Documento", numero}, {"Cliente", cliente},
                                                 {"Cliente2", cliente}, {"ER", "T"}});
    }
    // Inserts one title, tied to its sale by chave. It falls due 30 days after issue, which is
    // where the printed due dates come from: 05/03 gives 04/04, and 05/02 gives 07/03. Without a
    // Recebimento in extra the title is still open.
    void titulo(const char* chave, const char* documento, const QDate& emissao, double valor, bancoteste::Valores extra)
    {
        bancoteste::Valores v = {{"Chave", chave}, {"Documento", documento}, {"Emissao", emissao},
                                 {"Vencimento", emissao.addDays(30)}, {"Valor", valor}, {"PP", "T"},
                                 {"Criador", "V"}, {"Cancelado", "F"}, {"Origem", "0"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    report::DadosEmpresa empresa() const
    {
        return report::DadosEmpresa{QStringLiteral("TRANSPORTES TESTE LTDA"), {}, {}, {}, {}, {}, {}, {}};
    }
    // The PDF's text and the printed lines of the layout.
    QString pdf(report::Report& r)
    {
        // The counter gives each PDF of a test its own name, so a second report does not overwrite
        // the first.
        const QString caminho = m_pasta.filePath(QStringLiteral("c%1.pdf").arg(++m_pdfs));
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(r.exportPdf(caminho));
        if (!pastaFotosClassificacao().isEmpty())
            QFile::copy(caminho, pastaFotosClassificacao() + QStringLiteral("/53-%1.pdf").arg(r.title));
        return apoio::textoDoPdf(caminho);
    }
    // The folder and its PDFs go away with the fixture, which is why the copies to look at are
    // made elsewhere.
    QTemporaryDir m_pasta;
    int m_pdfs = 0;
};

// Each TYPED_TEST below runs once for each back-end in this list, with a fresh fixture and freshly
// inserted rows.
TYPED_TEST_SUITE(VendasClassificacao, bancoteste::Todos);

// Expects one line per class and a grand total: A 20 + 5 = 25,00, E 30,00 and F 3 x 2 = 6,00,
// together 61,00. The title is looked for in the PDF's text and the rows in the layout's lines.
TYPED_TEST(VendasClassificacao, ClassificacaoSintetico)
{
    report::MemoryDataSource fonte = classificacao::LerSintetico(this->d, kMarco, kFimMarco);
    TFRel_VendaClassificacaSintetico rel(fonte, this->empresa(), kMarco, kFimMarco);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Vendas por Classificação fiscal - sintético")));
    const QStringList linhas = rel.textLines();
    const int cabecas = int(linhas.indexOf(QStringLiteral("CF;Total")));
    // Stops here when the heading is missing: with an index of -1, mid() would start at the first
    // line and compare unrelated text.
    ASSERT_GE(cabecas, 0) << juntasClassificacao(linhas).toStdString();
    // B sold only in April, products without a classification, the sale
    // cancelled by its return: no line.
    EXPECT_EQ(linhas.mid(cabecas + 1, 4),
              QStringList({QStringLiteral("A;R$ 25,00 "), QStringLiteral("E;R$ 30,00 "), QStringLiteral("F;R$ 6,00 "),
                           QStringLiteral("R$ 61,00 ")}))
        << juntasClassificacao(linhas).toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("100,00")));
    EXPECT_FALSE(texto.contains(QStringLiteral("50,00")));
}

// Prints a band for each class, with its exits by date and a subtotal. The expected NCM numbers
// are not among the rows inserted by SetUp; the reading or the report supplies them from the class
// letter.
TYPED_TEST(VendasClassificacao, ClassificacaoAnalitico)
{
    report::MemoryDataSource fonte = classificacao::LerAnalitico(this->d, kMarco, kFimMarco);
    TFRel_VendaClassificacao rel(fonte, this->empresa(), kMarco, kFimMarco);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Fiscal - vendas por Classificação fiscal")));
    const QString linhas = juntasClassificacao(rel.textLines());
    EXPECT_TRUE(linhas.contains(QStringLiteral(
        "Classificação fiscal:;A;29141100\nData;Documento;Produto;Descrição;Valor\n"
        "02/03/2026;D1;PA;ACETONA;R$ 20,00 \n05/03/2026;D2;PA;ACETONA;R$ 5,00 \nR$ 25,00 \n")))
        << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Classificação fiscal:;E;27100999\n")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("04/03/2026;D3;PE;OLEO;R$ 30,00 \nR$ 30,00 \n")));
    // "F" after the "E" band: the NCM box is blank.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Classificação fiscal:;F;\n"))) << linhas.toStdString();
    // These absences match the rows left out above: B sold only in April, D5 netted to zero, the
    // null and the empty class, and the three D9 rows that fail a filter.
    EXPECT_FALSE(linhas.contains(QStringLiteral(";B;")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("D5")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("SEM CLASSE")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("CLASSE VAZIA")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("D9")));

    // A period where no classified product left: no band at all.
    report::MemoryDataSource vazio = classificacao::LerAnalitico(this->d, QDate(2026, 5, 1), QDate(2026, 5, 31));
    TFRel_VendaClassificacao semLinhas(vazio, this->empresa(), QDate(2026, 5, 1), QDate(2026, 5, 31));
    EXPECT_FALSE(juntasClassificacao(semLinhas.textLines()).contains(QStringLiteral("Classificação fiscal:")));
}

// Counts titles by date of issue, whether received or not. The bands are not in alphabetical
// order: CLIENTE UM comes before CLIENTE TRES. The grand total is 175,00 + 2.147,00 = 2.322,00.
TYPED_TEST(VendasClassificacao, VendasPorCliente)
{
    report::MemoryDataSource fonte = clientes::LerVendasCliente(this->d, kMarco, kFimMarco);
    TFRel_FiscalVendaCliente rel(fonte, this->empresa(), kMarco, kFimMarco);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Fiscal - Vendas por cliente")));
    const QString linhas = juntasClassificacao(rel.textLines());
    // Two documents numbered 1001 of one client and day: one row of 175.00.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Cliente:;CLIENTE UM\nEmissão;Documento;Valor\n02/03/2026;1001;175,00 \n"
                                               "175,00 \nCliente:;CLIENTE TRES\nEmissão;Documento;Valor\n"
                                               "05/03/2026;1003;2.147,00 \n2.147,00 \nTotal:;2.322,00 ")))
        << linhas.toStdString();
    // 40 + 7 + 3 x 500 + 600 of document 1003 (received or not, issued in
    // March); a client without titles in the period prints no band.
    EXPECT_FALSE(linhas.contains(QStringLiteral("CLIENTE DOIS")));
    // February issue of client 00004.
    EXPECT_FALSE(linhas.contains(QStringLiteral("1004")));
}

// Counts titles by date of receipt, so the issue date may lie before the period, as with document
// 1004. Each title has its own line, with no merging by document number.
TYPED_TEST(VendasClassificacao, TitulosRecebidosPorCliente)
{
    report::MemoryDataSource fonte = clientes::LerTitulosRecebidos(this->d, kMarco, kFimMarco);
    TFRel_FiscalTitRecCliente rel(fonte, this->empresa(), kMarco, kFimMarco);
    const QString texto = this->pdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Títulos recebidos por cliente")));
    const QString linhas = juntasClassificacao(rel.textLines());
    // "PA", "CD" and "UA" stay out; "CA" and a title without origin are listed.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Cliente:;CLIENTE TRES\nRecebimento;Vencimento;Emissão;Documento;Valor\n"
                                               "12/03/2026;04/04/2026;05/03/2026;1003;40,00\n"
                                               "13/03/2026;04/04/2026;05/03/2026;1003;7,00\n47,00\n")))
        << linhas.toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("500,00")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("600,00")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("700,00")));
    // Two clients of one name keep their own bands and sums.
    EXPECT_EQ(linhas.count(QStringLiteral("Cliente:;CLIENTE UM\n")), 2) << linhas.toStdString();
    // The band's sum is 100,00 and not 175,00, because the titles of 50 and 25 for the same number
    // are still open.
    EXPECT_TRUE(linhas.contains(QStringLiteral("10/03/2026;01/04/2026;02/03/2026;1001;100,00\n100,00\n")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("14/03/2026;07/03/2026;05/02/2026;1004;11,00\n11,00\n")));
    // 100 + 47 + 11 = 158,00, the sums of the three bands.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Total do recebimento:;R$ 158,00 "))) << linhas.toStdString();
}

// One line per sale, summing price times quantity over its products: CP1 is 10 + 2 x 10 + 5 =
// 35,00. CP3 nets to zero and is still listed.
TYPED_TEST(VendasClassificacao, CuponsPorCliente)
{
    report::MemoryDataSource fonte = cupons::LerPorCliente(this->d, kFevereiro, kFimFevereiro);
    TFRel_CupomEmitidosCliente rel(fonte, this->empresa(), kFevereiro, kFimFevereiro);
    EXPECT_TRUE(this->pdf(rel).contains(QStringLiteral("Faturamento resumido - PDV")));
    const QString linhas = juntasClassificacao(rel.textLines());
    // Pending sales are listed here.
    EXPECT_TRUE(linhas.contains(QStringLiteral("Emissão;Documento;Chave;Nome do cliente;Valor\n"
                                               "03/02/2026;CP1;K00001;VENDA CP1;35,00\n"
                                               "04/02/2026;CP2;K00002;VENDA CP2;10,00\n"
                                               "05/02/2026;CP3;K00003;VENDA CP3;0,00\n45,00")))
        << linhas.toStdString();

    // An empty period: the column heads and a zero total, no blank line.
    report::MemoryDataSource vazio = cupons::LerPorCliente(this->d, QDate(2026, 5, 1), QDate(2026, 5, 31));
    TFRel_CupomEmitidosCliente semLinhas(vazio, this->empresa(), QDate(2026, 5, 1), QDate(2026, 5, 31));
    const QStringList l = semLinhas.textLines();
    const int cabecas = int(l.indexOf(QStringLiteral("Emissão;Documento;Chave;Nome do cliente;Valor")));
    ASSERT_GE(cabecas, 0);
    // Comparing everything after the heading, and not just searching for the total, is what proves
    // that no blank line precedes it.
    EXPECT_EQ(l.mid(cabecas + 1), QStringList{QStringLiteral("0,00")});
}

// Gross is the register price times quantity, net is the price charged times quantity, and the
// discount is net minus gross. For the two pens at 7 %: 24,00 gross, 20,00 net, -4,00 discount and
// 20,00 x 7 % = 1,40 of ICMS. The Desconto of 10 stored on the 18 % line does not enter here: its
// -2,00 is 10 minus 12.
TYPED_TEST(VendasClassificacao, CuponsAnalitico)
{
    report::MemoryDataSource fonte = cupons::LerAnalitico(this->d, kFevereiro, kFimFevereiro);
    TFRel_CupomEmitidos rel(fonte, this->empresa(), kFevereiro, kFimFevereiro);
    EXPECT_TRUE(this->pdf(rel).contains(QStringLiteral("Fiscal - cupons emitidos")));
    const QString linhas = juntasClassificacao(rel.textLines());
    // One product at two rates in one sale: two lines; the discount prints negative.
    EXPECT_TRUE(linhas.contains(QStringLiteral(
        "Data;Doc.;Código;Produto;Qtd;Valor bruto;Descontos;Valor líquido;ICMS\n"
        "03/02/2026;CP1;C1;CANETA;2;24,00;-4,00;20,00;1,40\n"
        "03/02/2026;CP1;C1;CANETA;1;12,00;-2,00;10,00;1,80\n"
        "03/02/2026;CP1;C2;LAPIS;1;5,00;0,00;5,00;0,90\n"
        "04/02/2026;CP2;C3;BORRACHA;4;10,00;0,00;10,00;0,00\n"
        "05/02/2026;CP3;C4;REGUA;0;0,00;0,00;0,00;0,00\n"
        "8;51,00;-6,00;45,00;4,10")))
        << linhas.toStdString();

    report::MemoryDataSource vazio = cupons::LerAnalitico(this->d, QDate(2026, 5, 1), QDate(2026, 5, 31));
    TFRel_CupomEmitidos semLinhas(vazio, this->empresa(), QDate(2026, 5, 1), QDate(2026, 5, 31));
    EXPECT_TRUE(juntasClassificacao(semLinhas.textLines())
                    .endsWith(QStringLiteral("Data;Doc.;Código;Produto;Qtd;Valor bruto;Descontos;Valor líquido;ICMS\n"
                                             "0;0,00;0,00;0,00;0,00")));
}

// One line per product over the whole period. The percentage is profit over total cost: for C1, 30
// - 18 = 12 and 12 / 18 = 66,67; in the total line, 17 / 18 = 94,44, worked out from the sums and
// not by adding up the lines. The 1,00 under Desc agrees with 10 % of the one unit at 10,00 that
// carries a Desconto.
TYPED_TEST(VendasClassificacao, CuponsSintetico)
{
    report::MemoryDataSource fonte = cupons::LerSintetico(this->d, kFevereiro, kFimFevereiro);
    TFRel_CuponsEmitidosProdutoSintetico rel(fonte, this->empresa(), kFevereiro, kFimFevereiro);
    EXPECT_TRUE(this->pdf(rel).contains(QStringLiteral("Cupons emitidos - produto (sintético)")));
    const QString linhas = juntasClassificacao(rel.textLines());
    // By quantity, largest first; the pending sale (C3) stays out; zero cost
    // gives a margin of 0; a quantity summing to nothing leaves the unit
    // cells empty.
    EXPECT_TRUE(linhas.contains(QStringLiteral(
        "Produtos:;Cód;Descrição;NCM;Qtd.;Desc;Custo;Custo total;Preço;Venda total;Lucro;%\n"
        "C1;CANETA;A;3;1,00;6,00;18,00;10,00;30,00;12,00;66,67\n"
        "C2;LAPIS;B;1;0,00;0,00;0,00;5,00;5,00;5,00;0,00\n"
        "C4;REGUA;D;0;0,00;;0,00;;0,00;0,00;0,00\n"
        "4;1,00;18,00;35,00;17,00;94,44")))
        << linhas.toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("BORRACHA")));
}

// Runs each window from opening to the print button and checks which report comes out by its
// title. The figures are left to the tests above.
TYPED_TEST(VendasClassificacao, JanelasComoOClerk)
{
    RespostasRoteirizadas respostas;
    struct Caso {
        const char* comando;
        int tipo;   // -1: the window has no type list
        const char* titulo;
    };
    // A tipo of -1 leaves the window as it opens. Where there is a CBTipo, that runs its starting
    // entry: the synthetic form for the classification and the analytic one for the coupons. The
    // other values are positions in the list, whose order ListasDeTipoNaOrdemEComecoDados fixes.
    const Caso casos[] = {{"TFPar_VendaClassificacao", -1, "Vendas por Classificação fiscal - sintético"},
                          {"TFPar_VendaClassificacao", 0, "Fiscal - vendas por Classificação fiscal"},
                          {"TFPar_FiscalVendaCliente", -1, "Fiscal - Vendas por cliente"},
                          {"TFPar_FiscalTitRecCliente", -1, "Títulos recebidos por cliente"},
                          {"TFPar_CupomsEmitidos", -1, "Fiscal - cupons emitidos"},
                          {"TFPar_CupomsEmitidos", 0, "Faturamento resumido - PDV"},
                          {"TFPar_CupomsEmitidos", 2, "Cupons emitidos - produto (sintético)"}};
    for (const Caso& c : casos) {
        // Names the command and type in any failure, since all cases share the same assertions.
        SCOPED_TRACE(std::string(c.comando) + " " + std::to_string(c.tipo));
        std::unique_ptr<relatorios::JanelaFiscal> janela;
        const QString nome = QString::fromLatin1(c.comando);
        if (nome == u"TFPar_VendaClassificacao") janela = std::make_unique<TFPar_VendaClassificacao>(this->d);
        else if (nome == u"TFPar_FiscalVendaCliente") janela = std::make_unique<TFPar_FiscalVendaCliente>(this->d);
        else if (nome == u"TFPar_FiscalTitRecCliente") janela = std::make_unique<TFPar_FiscalTitRecCliente>(this->d);
        else janela = std::make_unique<TFPar_CupomsEmitidos>(this->d);
        // The window must be opened before the dates are set, because the client reports put the
        // period back on today when shown.
        ASSERT_TRUE(janelateste::Abrir(*janela));
        EXPECT_EQ(janela->DTPInicio->date(), QDate::currentDate());
        // The pointer is null for a window without a CBTipo, so it may be used only in cases that
        // give a type.
        auto* tipo = janela->template findChild<QComboBox*>(QStringLiteral("CBTipo"));
        if (c.tipo >= 0) tipo->setCurrentIndex(c.tipo);
        janela->DTPInicio->setDate(kMarco);
        janela->DTPFinal->setDate(kFimMarco);
        QStringList vistos;
        // Takes the place of showing the report: it records the title and still prepares the
        // layout, so building the pages is exercised too.
        janela->mostrar = [&](report::Report& r) {
            vistos << r.title;
            r.prepare();
        };
        fotoClassificacao(*janela, nome);
        janela->BitBtn1->click();
        // Comparing the whole list also proves that one click delivers exactly one report.
        EXPECT_EQ(vistos, QStringList{QString::fromUtf8(c.titulo)});
    }
}

// Callers choose the form by position, so the order of the entries matters as much as their text:
// in the coupons window 0 is by client, 1 analytic and 2 synthetic.
TYPED_TEST(VendasClassificacao, ListasDeTipoNaOrdemEComecoDados)
{
    TFPar_CupomsEmitidos cupons(this->d);
    EXPECT_EQ(cupons.CBTipo->currentText(), QStringLiteral("Produto (analítico)"));
    QStringList itens;
    for (int i = 0; i < cupons.CBTipo->count(); ++i) itens << cupons.CBTipo->itemText(i);
    EXPECT_EQ(itens, QStringList({QStringLiteral("Cliente"), QStringLiteral("Produto (analítico)"),
                                  QStringLiteral("Produto (sintético)")}));
    TFPar_VendaClassificacao classificacao(this->d);
    EXPECT_EQ(classificacao.CBTipo->currentText(), QStringLiteral("Sintético"));
    EXPECT_EQ(classificacao.CBTipo->itemText(0), QStringLiteral("Analítico"));

    // The client reports put the period back on today each time they are shown.
    TFPar_FiscalVendaCliente vendas(this->d);
    // The date is changed before the window is opened, so finding today afterwards proves that
    // showing it made the reset.
    vendas.DTPInicio->setDate(kMarco);
    ASSERT_TRUE(janelateste::Abrir(vendas));
    EXPECT_EQ(vendas.DTPInicio->date(), QDate::currentDate());
}

// Without the right, the window still opens; it is the print button that is refused. No report may
// reach mostrar, and the last message shown must be the one for a missing permission.
TYPED_TEST(VendasClassificacao, SemDireitoFaturamentoNaoRoda)
{
    // Withdrawn before the window is created, so the test holds whether the right is looked up on
    // creation or on the click.
    this->semDireito << QStringLiteral("Faturamento");
    RespostasRoteirizadas respostas;
    TFPar_CupomsEmitidos janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int vistos = 0;
    janela.mostrar = [&](report::Report&) { ++vistos; };
    janela.BitBtn1->click();
    EXPECT_EQ(vistos, 0);
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
}

}
