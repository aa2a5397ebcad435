// Titles received (fiscal view) with the copy into the workbook, and the
// titles, forecasts and expenses of the fiscal books, on each back-end.
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UTotDespesas.h"
#include "fiscal/UPar_TitulosER.h"
#include "fiscal/UPar_TitulosRecebidosFiscal.h"
#include "fiscal/UPar_CreditoPresumido.h"
#include "fiscal/URel_TitulosER.h"
#include "fiscal/URel_TitulosRecebidosFiscal.h"
#include "platform/office/PlanilhaXlsx.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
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

// Both dates go to every March query of the tests. The rows that must be found fall well inside
// the month, so nothing here depends on how the first and last day themselves are treated.
const QDate kIni(2026, 3, 1);
const QDate kFimT(2026, 3, 31);

// A report yields one string per printed line, with its cells parted by semicolons. Joining with a
// line break lets an expectation such as "Total:;70,00" match within one line but not across two.
QString juntasTitulos(const QStringList& l) { return l.join(u'\n'); }

// A file that cannot be opened gives an empty array and no error. Two failed reads therefore
// compare equal, so a comparison needs a separate check that something was read.
QByteArray lerArquivoTitulos(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture of all the tests, built once per database back-end. The constructor hands the base the
// table declarations of the five modules whose tables the inserts use, and SetUp adds the company,
// clients, bearers and sales. Each test then adds its own titles and entries. Members of the base
// need "this->" because the base depends on the template parameter.
template <class B>
class TitulosFiscais : public coreteste::BancoAplicacao<B> {
protected:
    TitulosFiscais()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, receivables::DeclararTabelas,
                                        finance::DeclararTabelas, registrations::DeclararTabelasICMS},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp leaves only that function, so control still arrives
        // here. Without this return the inserts below would run for a back-end whose test has
        // already been skipped.
        if (::testing::Test::IsSkipped()) return;
        // These values come back in the workbook header, joined there into lines such as
        // "Endereço: RUA A, 1 - CENTRO - CURITIBA - PR". Changing one here means changing the
        // expected cells too.
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}, {"Endereco", "RUA A, 1"}, {"Bairro", "CENTRO"},
                       {"Cidade", "CURITIBA"}, {"UF", "PR"}, {"Email", "fiscal@teste.com.br"},
                       {"CGC", "12.345.678/0001-95"}});
        // Each client has its own name, city and CNPJ, so an expected row shows which client a
        // value was taken from: PAGADOR DOIS beside CURITIBA/PR means the name came from the
        // second client and the city from the first.
        const auto cliente = [this](const char* c, const char* nome, const char* cidade, const char* uf, const char* cgc) {
            this->inserir(QStringLiteral("Cad_Clientes"),
                          {{"Cliente", c}, {"Nome", nome}, {"Cidade", cidade}, {"UF", uf}, {"CGC", cgc}, {"CCorrente", "F"}});
        };
        cliente("00001", "CLIENTE UM", "CURITIBA", "PR", "11.111.111/0001-11");
        cliente("00002", "PAGADOR DOIS", "LONDRINA", "PR", "22.222.222/0001-22");
        cliente("00003", "CLIENTE TRES", "JOINVILLE", "SC", "33.333.333/0001-33");
        // Titles store the code "01" or "02" in Portador, while the reports, the filter and the
        // combo box work with the description.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "BANCO DO POVO"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "CAIXA LOJA"}});
        // The four sales cover the cases of the second client: given with an order number, null,
        // given without an order, and equal to the first client. Titles refer to a sale through
        // the same Chave.
        const auto venda = [this](const char* chave, const char* cliente, const QVariant& cliente2, const char* pedido) {
            this->inserir(QStringLiteral("Vendas"), {{"Chave", chave}, {"Documento", chave}, {"Cliente", cliente},
                                                     {"Cliente2", cliente2}, {"Pedido", pedido}, {"ER", "T"}});
        };
        venda("V00001", "00001", "00002", "P-77");
        venda("V00002", "00003", QVariant(), "");
        venda("V00003", "00001", "00002", "");
        venda("V00004", "00003", "00003", "");
    }
    // Inserts one receivable title. The due date is derived as issue plus nine days, so an issue
    // on 1 March falls due on 10 March. A null recebimento leaves the title open, and the two
    // defaults describe a title that counts: PP "T" and not cancelled.
    void titulo(const char* chave, const char* cliente, const char* documento, double valor, const QDate& emissao,
                const QVariant& recebimento, const char* portador, const char* origem, const char* pp = "T",
                const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", chave}, {"Criador", "V"}, {"Cliente", cliente}, {"Documento", documento},
                       {"Valor", valor}, {"Emissao", emissao}, {"Vencimento", emissao.addDays(9)},
                       {"Recebimento", recebimento}, {"Portador", portador}, {"Origem", origem}, {"PP", pp},
                       {"Cancelado", cancelado}});
    }
    // The received titles of the tests of 4.182.
    void titulosRecebidos()
    {
        titulo("V00001", "00001", "1001/1", 100, QDate(2026, 3, 1), QDate(2026, 3, 10), "01", "VE");
        // Its interest title (open) and the discount of its settlement.
        titulo("V00001", "00001", "1001/1", 5.5, QDate(2026, 3, 10), QVariant(), "01", "JU");
        // The insert does not set Chave2, so it is read back to link the cash entries to the
        // title. The origin is part of the condition because the interest title carries the same
        // document number and would match as well.
        const db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Documento = '1001/1' AND Origem = 'VE'"));
        // ASSERT_TRUE can only be used in a function returning void, so this helper has to stay
        // void. It also keeps value(0) from being read without a row.
        ASSERT_TRUE(q->next());
        const int chave2 = q->value(0).toInt();
        const auto caixa = [&](double valor, const char* historico) {
            this->inserir(QStringLiteral("Caixa"), {{"Data", QDateTime(QDate(2026, 3, 10), QTime())}, {"Valor", valor},
                                                    {"Historico", historico}, {"Chave3", chave2}, {"Despesa", "AU"}});
        };
        // The only entry of the three that is both negative and worded as a discount, and the
        // report shows it without its sign as 2,25. Counting the refund too would give 1,25, and
        // counting the bank charge would give 9,25.
        caixa(-2.25, "Desconto(1001/1)");
        caixa(1.0, "Desconto(estorno)");        // not negative
        caixa(-7.0, "Tarifa bancária");         // not a discount
        // A negative title of a document without second client; no interest, no discount.
        titulo("V00002", "00003", "1002", -30, QDate(2026, 3, 2), QDate(2026, 3, 11), "02", "VE");
        // Left out: three origins, cancelled, not PP, received in April.
        titulo("V00003", "00001", "1003-PA", 10, QDate(2026, 3, 3), QDate(2026, 3, 12), "01", "PA");
        // The documents left out share the prefix 1003, so a single search for "1003" proves that
        // none of them got into a report.
        titulo("V00003", "00001", "1003-CA", 10, QDate(2026, 3, 3), QDate(2026, 3, 12), "01", "CA");
        titulo("V00003", "00001", "1003-UA", 10, QDate(2026, 3, 3), QDate(2026, 3, 12), "01", "UA");
        titulo("V00003", "00001", "1003-X", 10, QDate(2026, 3, 3), QDate(2026, 3, 12), "01", "VE", "T", "T");
        titulo("V00003", "00001", "1003-N", 10, QDate(2026, 3, 3), QDate(2026, 3, 12), "01", "VE", "F");
        // Issued on 3 March, this title falls due on 12 March, inside the period, but is received
        // on 12 April. It shows that the receipt date decides, not the due date.
        titulo("V00003", "00001", "1003-A", 10, QDate(2026, 3, 3), QDate(2026, 4, 12), "01", "VE");
    }
    // Reads the company row from the database at each call, so it depends on the insert made in
    // SetUp.
    report::DadosEmpresa empresa() { return core::DadosEmpresaRelatorio(this->d); }
};

// Every TYPED_TEST below runs once for each type in this list. The line has to stand after the
// fixture and before the first test.
TYPED_TEST_SUITE(TitulosFiscais, bancoteste::Todos);

// Nine titles are inserted and two rows are expected. The interest title does not become a row of
// its own; its 5.50 appears in the interest column of 1001/1. The total adds the titles only, 100
// - 30 = 70, with neither interest nor discount.
TYPED_TEST(TitulosFiscais, TitulosRecebidosJurosDescontosEOrigens)
{
    this->titulosRecebidos();
    report::MemoryDataSource t = recebidos::LerTitulos(this->d, kIni, kFimT);
    EXPECT_EQ(t.rowCount(), 2);
    TFRel_TitulosRecebidosFiscal rel(t, this->empresa(), kIni, kFimT);
    const QString texto = juntasTitulos(rel.textLines());
    EXPECT_TRUE(texto.contains(QStringLiteral("Recebimento;Vencimento;Emissão;Cliente;Portador;Doc.;Prévenda;Juros;Desc;Valor")));
    // The second client's name; interest of the document's "JU" title; the discount.
    EXPECT_TRUE(texto.contains(QStringLiteral("10/03/2026;10/03/2026;01/03/2026;PAGADOR DOIS;BANCO DO POVO;1001/1;P-77;5,50;2,25;100,00")))
        << texto.toStdString();
    // Without a second client the name falls back to the title's own client. The missing order
    // number leaves an empty cell, seen as two semicolons in a row, and the negative value keeps
    // its sign.
    EXPECT_TRUE(texto.contains(QStringLiteral("11/03/2026;11/03/2026;02/03/2026;CLIENTE TRES;CAIXA LOJA;1002;;0,00;0,00;-30,00")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("1003")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total:;70,00")));
    // Without a bearer the title band stays lower than the 70 units it takes when the "Portador:"
    // line is printed, as checked at the end of this test.
    EXPECT_LT(rel.titleBand().height, report::px(70));

    // One bearer: its titles and the "Portador:" line.
    report::MemoryDataSource so = recebidos::LerTitulos(this->d, kIni, kFimT, QStringLiteral("CAIXA LOJA"));
    // The bearer is given twice: to LerTitulos, which restricts the rows, and to the report, which
    // prints the name. Passing it to only one of them would make heading and rows disagree.
    TFRel_TitulosRecebidosFiscal porPortador(so, this->empresa(), kIni, kFimT, QStringLiteral("CAIXA LOJA"));
    const QString t2 = juntasTitulos(porPortador.textLines());
    EXPECT_TRUE(t2.contains(QStringLiteral("Portador:;CAIXA LOJA"))) << t2.toStdString();
    EXPECT_FALSE(t2.contains(QStringLiteral("1001/1")));
    EXPECT_NEAR(porPortador.titleBand().height, report::px(70), 1e-9);
}

// Exports three times from a temporary working folder: with titles, with an empty period and with
// the template removed. The copies are read back only after the working folder and the file opener
// have been restored, so a failed ASSERT from there on leaves no changed global behind.
TYPED_TEST(TitulosFiscais, PlanilhaCopiaLidaDeVolta)
{
    this->titulosRecebidos();
    QTemporaryDir pasta;
    const QString modelo = QDir(pasta.path()).filePath(recebidos::ArquivoModelo);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/TitulosRecebidos.xlsx"), modelo));
    const QByteArray modeloAntes = lerArquivoTitulos(modelo);
    const QString pastaAntes = config::PastaTrabalho();
    config::DefinirPastaTrabalho(pasta.path());
    QStringList abertos;
    const auto abridorAntes = office::AbridorArquivos();
    // The opener is a replaceable function reached by reference. This one records the path and
    // reports success, so no program is started. It captures a local list and must be put back
    // before that list goes out of scope.
    office::AbridorArquivos() = [&](const QString& c) {
        abertos << c;
        return true;
    };
    report::MemoryDataSource t = recebidos::LerTitulos(this->d, kIni, kFimT);
    QString erro;
    const QString copia = recebidos::ExportarPlanilha(this->empresa(), t, &erro);
    report::MemoryDataSource vazio = recebidos::LerTitulos(this->d, QDate(2025, 1, 1), QDate(2025, 1, 2));
    const QString copiaVazia = recebidos::ExportarPlanilha(this->empresa(), vazio, &erro);
    // The template missing: the message, nothing opened.
    QFile::remove(modelo);
    QString falta;
    // A failed export is signalled by an empty path, with the reason in the error argument. A
    // separate string is used here so that the message cannot come from one of the earlier
    // exports.
    EXPECT_TRUE(recebidos::ExportarPlanilha(this->empresa(), t, &falta).isEmpty());
    EXPECT_EQ(falta, QStringLiteral("Arquivo TitulosRecebidos.xlsx não encontrado."));
    office::AbridorArquivos() = abridorAntes;
    config::DefinirPastaTrabalho(pastaAntes);

    ASSERT_FALSE(copia.isEmpty()) << erro.toStdString();
    // Exactly two paths in this order: each successful export opened the file whose path it
    // returned, and the one without a template opened nothing.
    EXPECT_EQ(abertos, QStringList({copia, copiaVazia}));
    EXPECT_NE(QFileInfo(copia).absolutePath(), QFileInfo(modelo).absolutePath());
    // Masks the read bits of group and others and expects neither to be set, so the copy with its
    // client data is not readable by them.
    EXPECT_EQ(QFile::permissions(copia) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    const office::Planilha p = office::LerPrimeiraPlanilha(copia, &erro);
    EXPECT_EQ(p.texto(1, 1), QStringLiteral("TRANSPORTES TESTE LTDA"));
    EXPECT_EQ(p.texto(2, 1), QStringLiteral("Endereço: RUA A, 1 - CENTRO - CURITIBA - PR"));
    EXPECT_EQ(p.texto(3, 1), QStringLiteral("E-Mail: fiscal@teste.com.br"));
    EXPECT_EQ(p.texto(3, 5), QStringLiteral("CNPJ: 12.345.678/0001-95"));
    // The template's own cells, rows 4 and 5 included, as they were.
    const office::Planilha m = office::LerPrimeiraPlanilha(QStringLiteral(TEST_DATA_DIR "/TitulosRecebidos.xlsx"));
    // Compared with the template in the test data, since the one in the working folder has been
    // deleted by now. Cells are addressed by row and column, both counted from 1.
    for (int linha : {4, 5})
        for (int col = 1; col <= 10; ++col) EXPECT_EQ(p.texto(linha, col), m.texto(linha, col)) << linha << " " << col;
    EXPECT_EQ(p.texto(5, 1), QStringLiteral("Cliente"));
    EXPECT_EQ(p.texto(1, 8), QStringLiteral("Títulos recebidos"));
    EXPECT_EQ(p.texto(3, 2), QStringLiteral("7"));
    // The name of the document's second client; the city and CNPJ of the title's own.
    const QStringList linha6 = {QStringLiteral("PAGADOR DOIS"), QStringLiteral("CURITIBA/PR"), QStringLiteral("03/01/2026"),
                                QStringLiteral("03/10/2026"), QStringLiteral("1001/1"), QStringLiteral("100"),
                                QStringLiteral("03/10/2026"), QStringLiteral("2,25"), QStringLiteral("5,5"),
                                QStringLiteral("11.111.111/0001-11")};
    // The workbook differs from the report in form: dates are month first, so 03/02/2026 is 2
    // March, and the title of -30 appears as 30. Discount stands in column 8 and interest in
    // column 9, the reverse of the report's order.
    const QStringList linha7 = {QStringLiteral("CLIENTE TRES"), QStringLiteral("JOINVILLE/SC"), QStringLiteral("03/02/2026"),
                                QStringLiteral("03/11/2026"), QStringLiteral("1002"), QStringLiteral("30"),
                                QStringLiteral("03/11/2026"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("33.333.333/0001-33")};
    for (int col = 1; col <= 10; ++col) {
        EXPECT_EQ(p.texto(6, col), linha6[col - 1]) << col;
        EXPECT_EQ(p.texto(7, col), linha7[col - 1]) << col;
    }
    // Titles start at row 6, below the five rows of the template's heading, so two titles end at
    // row 7.
    EXPECT_EQ(p.ultimaLinha(), 7);
    // The other sheet of the workbook is untouched.
    // An empty period: the four company cells only.
    const office::Planilha v = office::LerPrimeiraPlanilha(copiaVazia);
    EXPECT_EQ(v.texto(3, 5), QStringLiteral("CNPJ: 12.345.678/0001-95"));
    EXPECT_EQ(v.ultimaLinha(), 5);
    // Company name, address, e-mail and CNPJ are the four cells added to those of the template. An
    // empty period must not leave a blank title row or any other extra cell.
    EXPECT_EQ(v.celulas.size(), m.celulas.size() + 4);
    // Needed for the comparison that follows: the helper returns an empty array when a file cannot
    // be opened, and two empty arrays would pass as equal.
    EXPECT_EQ(lerArquivoTitulos(QStringLiteral(TEST_DATA_DIR "/TitulosRecebidos.xlsx")).size() > 0, true);
    EXPECT_EQ(modeloAntes, lerArquivoTitulos(QStringLiteral(TEST_DATA_DIR "/TitulosRecebidos.xlsx")));
    // The exports are written outside the template's folder, so they are deleted by path here and
    // not left to the temporary folder.
    QFile::remove(copia);
    QFile::remove(copiaVazia);
}

// Runs the window twice with scripted answers. Both clicks show the report; only the one answered
// with yes also exports, and that export follows the bearer chosen in the combo box.
TYPED_TEST(TitulosFiscais, JanelaTitulosRecebidosPerguntaEExporta)
{
    this->titulosRecebidos();
    QTemporaryDir pasta;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/TitulosRecebidos.xlsx"),
                            QDir(pasta.path()).filePath(recebidos::ArquivoModelo)));
    const QString pastaAntes = config::PastaTrabalho();
    config::DefinirPastaTrabalho(pasta.path());
    const auto abridorAntes = office::AbridorArquivos();
    int abertos = 0;
    // Counts the calls and returns true, since the count is above zero after the increment.
    office::AbridorArquivos() = [&](const QString&) { return ++abertos > 0; };
    RespostasRoteirizadas respostas;
    perfil::Marcar(62);
    TFPar_TitulosRecebidosFiscal janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    EXPECT_EQ(janela.CBOperacoes->itemText(0), QStringLiteral("Todas"));
    EXPECT_EQ(janela.CBOperacoes->itemText(1), QStringLiteral("BANCO DO POVO"));
    janela.DTPInicio->setDate(kIni);
    janela.DTPFinal->setDate(kFimT);
    QStringList vistos;
    // Takes the place of the preview and keeps the report's text for the checks. The images of the
    // first report and of the window are saved only when the environment variable is set, so an
    // ordinary run writes none.
    janela.mostrar = [&](report::Report& r) {
        vistos << juntasTitulos(r.textLines());
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && vistos.size() == 1) {
            const QString p = qEnvironmentVariable("PRADOMERIS_CAPTURA");
            r.renderPage(0, 110).save(QDir(p).filePath(QStringLiteral("52-titulos-recebidos.png")));
            janela.grab().save(QDir(p).filePath(QStringLiteral("52-parametros-recebidos.png")));
        }
    };
    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    respostas.responder(ui::Botao::Nao);
    janela.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Exportar para excel?"));
    EXPECT_EQ(abertos, 0);
    respostas.responder(ui::Botao::Sim);
    janela.CBOperacoes->setCurrentIndex(janela.CBOperacoes->findText(QStringLiteral("BANCO DO POVO")));
    janela.BitBtn1->click();
    EXPECT_EQ(abertos, 1);
    // Stops the test before vistos[1] is used if one of the clicks showed no report.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("Portador:;BANCO DO POVO")));
    EXPECT_FALSE(vistos[1].contains(QStringLiteral("1002")));
    // Of the two titles received in March only 1001/1 has this bearer, so the sheet ends at row 6.
    // With the filter ignored it would end at row 7.
    EXPECT_EQ(office::LerPrimeiraPlanilha(janela.UltimaPlanilha).ultimaLinha(), 6);
    QFile::remove(janela.UltimaPlanilha);
    office::AbridorArquivos() = abridorAntes;
    config::DefinirPastaTrabalho(pastaAntes);
}

// Fills the tables for the five lists and checks each against texts that must and must not appear.
// Most lists get rows that miss a single condition, so a dropped condition shows up as an
// unexpected row or a changed total.
TYPED_TEST(TitulosFiscais, CincoRelatoriosDosLivros)
{
    // Receivable titles still open, by paying client.
    this->titulo("V00001", "00001", "2001", 100, QDate(2026, 3, 5), QVariant(), "01", "VE");
    // Added to 2001, since both sales have the same second client: 100 + 50 = 150 for PAGADOR
    // DOIS, in one line. CLIENTE UM, the first client of both, must not appear at all.
    this->titulo("V00003", "00001", "2003", 50, QDate(2026, 3, 6), QVariant(), "01", "VE");
    this->titulo("V00004", "00003", "2004", 20, QDate(2026, 3, 6), QVariant(), "01", "VE");
    // The rows left out are worth 1000 each to make a leak visible: one of them counted for this
    // payer would turn 150,00 into 1.150,00.
    this->titulo("V00003", "00001", "2005", 1000, QDate(2026, 3, 6), QDate(2026, 3, 7), "01", "VE");     // received
    this->titulo("V00003", "00001", "2006", 1000, QDate(2026, 3, 6), QVariant(), "01", "VE", "T", "T");  // cancelled
    this->titulo("V00003", "00001", "2007", 1000, QDate(2026, 3, 6), QVariant(), "01", "VE", "F");       // not PP
    this->titulo("V00002", "00003", "2002", 1000, QDate(2026, 3, 6), QVariant(), "01", "VE");            // no second client
    // Payables: with and without a purchase, paid ones of every origin.
    this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F01"}, {"RazaoSocial", "FORNECEDOR UM"}});
    this->inserir(QStringLiteral("Compras"), {{"Chave", "C00001"}, {"Fornecedor", "F01"}, {"ER", "T"}});
    const auto pagar = [this](const char* chave, const char* doc, double valor, const QDate& venc, const QVariant& pag,
                              const QVariant& origem, const char* er = "T") {
        this->inserir(QStringLiteral("CAPagar"), {{"Chave", chave}, {"Fornecedor", "F01"}, {"Documento", doc},
                                                  {"Valor", valor}, {"Vencimento", venc}, {"Pagamento", pag},
                                                  {"Origem", origem}, {"ER", er}, {"Cancelado", "F"}});
    };
    pagar("C00001", "NF-10", 300, QDate(2026, 3, 15), QVariant(), "CO");
    pagar("AVULSO", "NF-11", 400, QDate(2026, 3, 16), QVariant(), "CO");   // no purchase
    // Has a purchase and is still open, but ER is "F", which alone keeps it out of the payables.
    pagar("C00001", "NF-12", 500, QDate(2026, 3, 17), QVariant(), "CO", "F");
    // The origin is null and the title must still be listed. In SQL a null compared with "PA" or
    // "UA" is neither equal nor different, so a plain exclusion of those origins would lose this
    // row.
    pagar("AVULSO", "PG-1", 60, QDate(2026, 3, 1), QDate(2026, 3, 20), QVariant());
    pagar("AVULSO", "PG-PA", 61, QDate(2026, 3, 1), QDate(2026, 3, 20), "PA");
    pagar("AVULSO", "PG-UA", 62, QDate(2026, 3, 1), QDate(2026, 3, 20), "UA");
    pagar("AVULSO", "PG-CO", 63, QDate(2026, 3, 1), QDate(2026, 3, 21), "CO");
    // Forecasts: with and without cost centre, an account missing.
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "D1"}, {"Descricao", "ZELADORIA"}, {"TipoDespesa", "T"}});
    // The codes and descriptions sort in opposite ways: D1 is ZELADORIA and D2 is AGUA. The order
    // of the rows therefore tells whether a list is sorted by code or by description.
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "D2"}, {"Descricao", "AGUA"}, {"TipoDespesa", "T"}});
    // Has no TipoDespesa, unlike the two accounts above, so its cash entry must not reach the
    // expense lists.
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "D3"}, {"Descricao", "CUSTO"}});
    this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "G1"}, {"Descricao", "ADMINISTRACAO"}});
    const auto previsao = [this](const char* doc, const char* despesa, const QVariant& grupo, double valor) {
        this->inserir(QStringLiteral("Orcamento"), {{"Documento", doc}, {"Historico", "ALUGUEL"}, {"Despesa", despesa},
                                                    {"Grupo", grupo}, {"Valor", valor}, {"ER", "T"},
                                                    {"Vencimento", QDateTime(QDate(2026, 3, 20), QTime())}});
    };
    previsao("PR-1", "D1", "G1", 700);
    // A forecast without a cost centre stays in the list with that cell empty. One whose account
    // does not exist, as XX below, drops out, which leaves 700 + 80 = 780.
    previsao("PR-2", "D2", QVariant(), 80);
    previsao("PR-3", "XX", "G1", 9000);
    // Cash-book expenses.
    const auto caixa = [this](const char* despesa, double valor, const QDate& data, const char* er = "T",
                              const char* cancelado = "F") {
        this->inserir(QStringLiteral("Caixa"), {{"Data", QDateTime(data, QTime())}, {"Competencia", QDateTime(data, QTime())},
                                                {"Despesa", despesa}, {"Valor", valor}, {"ER", er},
                                                {"Cancelado", cancelado}, {"Historico", "PAGAMENTO"}});
    };
    // The two entries of D1 are added into one line, -150 - 50.50 = -200.50, and with the -20 of
    // D2 the total is -220.50.
    caixa("D1", -150, QDate(2026, 3, 3));
    caixa("D1", -50.5, QDate(2026, 3, 4));
    caixa("D2", -20, QDate(2026, 3, 2));
    // Each entry of -999 fails for a reason of its own: ER "F", cancelled, an account without a
    // type, and the code AU, which has no account row.
    caixa("D2", -999, QDate(2026, 3, 2), "F");
    caixa("D2", -999, QDate(2026, 3, 2), "T", "T");
    caixa("D3", -999, QDate(2026, 3, 2));
    caixa("AU", -999, QDate(2026, 3, 2));

    // Reads the rows and builds the report from the same list value, so the data and the column
    // layout always belong together.
    const auto texto = [&](livros::Lista l) {
        report::MemoryDataSource f = livros::LerLista(this->d, l, kIni, kFimT);
        TFRel_ListaFiscal rel(l, f, this->empresa(), kIni, kFimT);
        return juntasTitulos(rel.textLines());
    };
    // One entry per list, holding the texts to be found and those that must be missing. The
    // expected rows include every column, so a changed column order or number format fails as
    // well.
    const struct {
        livros::Lista lista;
        QStringList presentes, ausentes;
    } casos[] = {
        {livros::Lista::CARDP, {"Títulos a receber", "Cliente;Valor", "PAGADOR DOIS;150,00", "CLIENTE TRES;20,00", "Total:;170,00"},
         {"1.000", "CLIENTE UM"}},
        {livros::Lista::CAPER, {"Títulos a pagar", "15/03/2026;FORNECEDOR UM;NF-10;300,00", "Total:;300,00"}, {"NF-11", "NF-12"}},
        {livros::Lista::TitulosPagos,
         {"Títulos pagos", "Pagamento;Vencimento;Fornecedor;Documento;Valor", "20/03/2026;01/03/2026;FORNECEDOR UM;PG-1;60,00",
          "21/03/2026;01/03/2026;FORNECEDOR UM;PG-CO;63,00", "Total:;123,00"},
         {"PG-PA", "PG-UA"}},
        {livros::Lista::Previsoes,
         {"Previsões", "Vencimento;Documento;Histórico;Plano de contas;Centro de custos;Valor",
          "20/03/2026;PR-1;ALUGUEL;ZELADORIA;ADMINISTRACAO;700,00", "20/03/2026;PR-2;ALUGUEL;AGUA;;80,00", "Total:;780,00"},
         {"PR-3"}},
        {livros::Lista::Despesas,
         {"Total de despesas", "Código;Descrição da despesa;Despesa", "D2;AGUA;-20,00", "D1;ZELADORIA;-200,50", "Total:;-220,50"},
         {"999", "AU;"}},
    };
    for (const auto& c : casos) {
        const QString t = texto(c.lista);
        for (const QString& p : c.presentes) EXPECT_TRUE(t.contains(p)) << p.toStdString() << "\n" << t.toStdString();
        for (const QString& a : c.ausentes) EXPECT_FALSE(t.contains(a)) << a.toStdString() << "\n" << t.toStdString();
    }
    // Expenses by description: AGUA before ZELADORIA.
    const QString d = texto(livros::Lista::Despesas);
    EXPECT_LT(d.indexOf(QStringLiteral("AGUA")), d.indexOf(QStringLiteral("ZELADORIA")));

    // "Analítico": the cash book's layout over the rows of the fiscal books,
    // by code, or by description with profile switch 25.
    const auto abridorAntes = livros::DespesasDiscriminadas();
    // Replaces the function that supplies the detailed report, and passes the period and the sort
    // flag on to the cash book's options. Setting somenteER restricts it to the rows of the fiscal
    // books.
    livros::DespesasDiscriminadas() = [](db::Database& b, const report::DadosEmpresa& e, const QDate& i, const QDate& f,
                                         bool porDescricao) -> std::unique_ptr<report::Report> {
        finance::despesas::OpcoesDiscriminadas o;
        o.periodo = {i, f, false};
        o.somenteER = true;
        o.porDescricao = porDescricao;
        return std::make_unique<TFRel_DespesasDiscriminadas>(b, o, e);
    };
    // The pass without the switch has to come first, because the loop marks switch 25 and does not
    // clear it. A new window is built in each pass.
    for (bool nf25 : {false, true}) {
        if (nf25) perfil::Marcar(25);
        TFPar_DespesasER janela(this->d);
        ASSERT_TRUE(janelateste::Abrir(janela));
        EXPECT_EQ(janela.CBTipo->currentText(), QStringLiteral("Sintético"));
        // The window opens on "Sintético", so the detailed form has to be selected before the
        // click.
        janela.CBTipo->setCurrentIndex(0);
        janela.DTPInicio->setDate(kIni);
        janela.DTPFinal->setDate(kFimT);
        QString visto;
        janela.mostrar = [&](report::Report& r) { visto = juntasTitulos(r.textLines()); };
        janela.BitBtn1->click();
        EXPECT_FALSE(visto.contains(QStringLiteral("999"))) << visto.toStdString();
        const qsizetype agua = visto.indexOf(QStringLiteral("AGUA")), zeladoria = visto.indexOf(QStringLiteral("ZELADORIA"));
        // indexOf gives -1 for a missing text, and -1 would count as "before" in the comparison
        // below. Both names must be found first.
        ASSERT_GE(agua, 0) << visto.toStdString();
        ASSERT_GE(zeladoria, 0);
        // Without the switch the order is by code, D1 ZELADORIA before D2 AGUA; with it AGUA comes
        // first.
        EXPECT_EQ(agua < zeladoria, nf25) << visto.toStdString();
    }
    livros::DespesasDiscriminadas() = abridorAntes;
}

// Takes away the right "Faturamento" and clicks the button of seven windows. Each must answer with
// a message and show no report.
TYPED_TEST(TitulosFiscais, CadaJanelaConfereODireitoFaturamento)
{
    this->semDireito << QStringLiteral("Faturamento");
    RespostasRoteirizadas respostas;
    std::vector<std::unique_ptr<relatorios::JanelaFiscal>> janelas;
    janelas.push_back(std::make_unique<TFPar_CreditoPresumido>(this->d));
    janelas.push_back(std::make_unique<TFPar_TitulosRecebidosFiscal>(this->d));
    janelas.push_back(std::make_unique<TFPar_CARDP>(this->d));
    janelas.push_back(std::make_unique<TFPar_CAPER>(this->d));
    janelas.push_back(std::make_unique<TFPar_TitulosPagosER>(this->d));
    janelas.push_back(std::make_unique<TFPar_PrevisoesER>(this->d));
    janelas.push_back(std::make_unique<TFPar_DespesasER>(this->d));
    for (auto& j : janelas) {
        int mostrados = 0;
        j->mostrar = [&](report::Report&) { ++mostrados; };
        // Clears the messages of the previous window; otherwise one old message would satisfy the
        // check for all the windows after it.
        respostas.limpar();
        j->BitBtn1->click();
        EXPECT_EQ(mostrados, 0) << j->objectName().toStdString();
        EXPECT_FALSE(respostas.textos().isEmpty()) << j->objectName().toStdString();
    }
}

}
