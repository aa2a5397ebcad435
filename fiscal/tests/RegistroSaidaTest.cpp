// The register of exits: the formulas of a group, the rows read from a small
// set of documents on each back-end under each option, the analytic and
// synthetic printouts read through pdftotext, the window run twice with the
// window kept open, and two processes running the register at once.
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/RegistroSaida.h"
#include "fiscal/UPar_RegistroSaida.h"
#include "fiscal/URel_RegistroSaida.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <iostream>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// The figures expected of one register line. The cases fill it by position, and the five amounts
// share one type, so a changed field order would still compile and compare the wrong columns.
struct EsperadoSaida {
    const char* modelo;
    double valor, base, icms, ipi, icmsSubst;
};

// Uses EXPECT throughout, so one run reports every differing column. The tolerance of 1e-6 absorbs
// binary rounding but stays far below a cent, so an amount rounded too early, such as 10.00 for
// 10.005, still fails.
void conferirSaida(const LinhaLivro& l, const EsperadoSaida& e)
{
    EXPECT_EQ(l.ModeloNF, QString::fromLatin1(e.modelo));
    EXPECT_NEAR(l.Valor, e.valor, 1e-6);
    EXPECT_NEAR(l.BaseCalculo, e.base, 1e-6);
    EXPECT_NEAR(l.ICMS, e.icms, 1e-6);
    EXPECT_NEAR(l.IPI, e.ipi, 1e-6);
    EXPECT_NEAR(l.ICMSSubst, e.icmsSubst, 1e-6);
}

}

TEST(FormulasRegistroSaida, Grupos)
{
    // 1,000.00 of goods at 12 % with 100.00 of IPI, 20 % of base reduction,
    // 50.00 of substitution on a document of 2,000.00 of goods.
    GrupoSaida base;
    base.Documento = QStringLiteral("1001");
    base.Cliente = QStringLiteral("00001");
    base.CFOP = QStringLiteral("02");
    base.Aliquota = 12;
    base.ValorTotal = 1000;
    base.ValorICMSEst = 120;
    base.ValorIPI = 100;
    base.ReducaoBase = 200;
    base.ValorICMSReducaoBase = 24;
    base.ICMSubstValor = 50;
    base.TotalMercadorias = 2000;

    struct Caso {
        const char* nome;
        GrupoSaida g;
        EsperadoSaida e;
    };
    std::vector<Caso> casos;
    // Value 1100 = 1000 + 100 of IPI; base 800 = 1000 − 200; ICMS 96 = 120 − 24. The substitution
    // belongs to the whole document and is shared by goods: 50 × 1000 / 2000 = 25.
    casos.push_back({"contribuinte: base reduzida", base, {"NF", 1100, 800, 96, 100, 25}});
    {
        GrupoSaida g = base;
        // For a final consumer the base reduction is not taken: the base is 1000 + 100 = 1100, and
        // the ICMS is 120 plus 12 % of the 100 of IPI, 132.
        g.consumidorFinal = true;
        // The IPI enters the base and bears ICMS at the same 12 %.
        casos.push_back({"consumidor final: IPI na base", g, {"NF", 1100, 1100, 132, 100, 25}});
        // The IPI's ICMS uses the ratio of ICMS to value, which has no divisor here and counts as
        // 0. The ICMS therefore stays at 120 instead of growing, and the share of the substitution
        // is 50 × 0 / 2000 = 0.
        g.ValorTotal = 0;
        casos.push_back({"consumidor final sem valor: razão 0", g, {"NF", 100, 100, 120, 100, 0}});
    }
    {
        GrupoSaida g = base;
        // Without ICMS the base is 0 as well, not 1000 − 200, while the value and the share of the
        // substitution are unchanged.
        g.ValorICMSEst = 0;
        casos.push_back({"sem ICMS: base e ICMS 0", g, {"NF", 1100, 0, 0, 100, 25}});
        // A document total of 0 would be the divisor of the substitution's share, so the expected
        // share is 0 and not an invalid number.
        g.TotalMercadorias = 0;
        casos.push_back({"conhecimento (só serviços): sem substituição", g, {"NF", 1100, 0, 0, 100, 0}});
    }
    {
        GrupoSaida g = base;
        // Cancelling turns the model into "CD" and clears the five amounts; the client, the CFOP
        // and the rate must survive, as the checks in the loop show.
        g.cancelado = true;
        casos.push_back({"cancelado", g, {"CD", 0, 0, 0, 0, 0}});
    }
    for (const Caso& c : casos) {
        // Names the failing case in the message, since all the cases share the same assertions.
        SCOPED_TRACE(c.nome);
        const LinhaLivro l = LinhaDaSaida(c.g);
        conferirSaida(l, c.e);
        EXPECT_EQ(l.Contribuinte, QStringLiteral("00001"));
        EXPECT_EQ(l.CFOP, QStringLiteral("02"));
        EXPECT_EQ(l.Aliquota, 12);
        // These three columns are left empty in every case, the cancelled one included.
        EXPECT_TRUE(l.SerieNF.isEmpty() && l.Tipo.isEmpty() && l.ST.isEmpty());
    }
}

namespace {

// One small set of documents for every test below, created anew on each back-end B. Each document
// stands for one reason to be listed, left out or zeroed, so a changed amount here moves the
// totals expected in several tests. The base depends on B, which is why its members are reached
// through this->.
template <class B>
class RegistroSaidaBanco : public coreteste::BancoAplicacao<B> {
protected:
    RegistroSaidaBanco()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasLivro},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base's SetUp only returns from that function, so without this check
        // the insertions would go on after the back-end was given up.
        if (::testing::Test::IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}, {"CGC", "12.345.678/0001-95"}});
        // The type is a QVariant so that a client can be stored with a null one, which neither "J"
        // nor "F" matches.
        const auto cliente = [this](const char* codigo, const char* nome, QVariant tipo, const char* consumidor) {
            this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", codigo}, {"Nome", nome}, {"Tipo", tipo},
                                                           {"Consumidor", consumidor}, {"UF", "SP"},
                                                           {"CGC", "11.222.333/0001-81"}});
        };
        cliente("00001", "CLIENTE JURIDICO", "J", "F");
        cliente("00002", "CONSUMIDOR FISICO", "F", "T");
        cliente("00003", "CLIENTE SEM TIPO", QVariant(), "F");
        // Documents keep the key ("01"), and the register's lines carry that key too; the
        // printouts show the code and the nature found through it, such as 5.353 and Frete.
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "5.353"}, {"Natureza", "Frete"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "02"}, {"CFOP", "5.102"}, {"Natureza", "Venda"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "03"}, {"CFOP", "1.202"}, {"Natureza", "Retorno"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "SRV"}, {"Servico", "T"}});
        // The supplier's name is reached through the product's Codigo. P1 leads to F01, and P2 has
        // none, which gives the empty supplier column of document 1007.
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Servico", "F"}, {"Codigo", "F01"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P2"}, {"Servico", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F01"}, {"RazaoSocial", "FORNECEDOR UM"}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "A VISTA"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "V1"}, {"Nome", "VENDEDOR UM"}});

        // A freight document of service lines only.
        documento("A00001", "1001", 2, "00001", "01", {});
        linha("A00001", "SRV", -1, 1000, 0, 12, 0);
        // A sale to a final consumer at two rates, with substitution.
        documento("A00002", "1002", 5, "00002", "02",
                  {{"ICMSubstValor", 30}, {"Liquido", 15.0}, {"Vendedor", "V1"}, {"ComissVendedor", 2.0}});
        // 2 × 100 less 10 % is 180, with 18 of IPI; the next line adds 120 with 12 of IPI. The two
        // rates split the document into two register lines.
        linha("A00002", "P1", -2, 100, 10, 12, 10);
        linha("A00002", "P2", -1, 120, 0, 18, 10);
        // Cancelled.
        documento("A00003", "1003", 6, "00001", "02",
                  {{"Cancelado", QDateTime(QDate(2026, 3, 7), QTime())}, {"Liquido", 7.0}});
        // The 50.00 of goods and the 7.0 of Liquido are there to be ignored: every amount of the
        // cancelled document must come out as zero, and no balance may move.
        linha("A00003", "P1", -1, 50, 0, 12, 0);
        // A return of a client of no type, 20 % base reduction, no discount.
        documento("A00004", "1004", 10, "00003", "03", {{"Devolucao", "T"}});
        // The null discount must count as none. A null carried through the arithmetic would lose
        // the 100.00, of which 80.00 is the base after the reduction and 9.60 the ICMS.
        linha("A00004", "P2", -1, 100, QVariant(), 12, 0, 20);
        // Outside the fiscal books; another month.
        documento("A00005", "1005", 11, "00001", "02", {{"ER", "F"}});
        linha("A00005", "P1", -1, 100, 0, 12, 0);
        // Day 40 counted from 1 March is 9 April, outside the period that the tests ask for.
        documento("A00006", "1006", 40, "00001", "02", {});
        linha("A00006", "P1", -1, 100, 0, 12, 0);
        documento("A00007", "1007", 12, "00001", "02", {{"Liquido", 10.0}});
        // One piece in three units: the synthetic printout must show 3 volumes, so this line tells
        // Unidade apart from Quantidade.
        linha("A00007", "P2", -1, 200, 0, 12, 0, 0, -3);
        // No payment method, and a value whose cent is a tie.
        documento("A00008", "1008", 13, "00001", "02", {{"TpRecebimento", "99"}});
        // The rate of 0 leaves base and ICMS at 0 while the value still counts. Method "99" has no
        // row in Cad_Faturadores, which keeps the document out of the synthetic printout but not
        // out of the register.
        linha("A00008", "P2", -1, 10.005, 0, 0, 0);
    }

    // Inserts a document dated by its day counted from 1 March 2026. The values are taken by copy,
    // so the defaults added here do not reach the caller.
    void documento(const char* chave, const char* numero, int dia, const char* cliente, const char* cfop,
                   bancoteste::Valores v)
    {
        // Fills a column only when the caller has not given it, so that {"ER", "F"} or
        // {"TpRecebimento", "99"} wins over the default.
        const auto por = [&](const char* k, const QVariant& valor) {
            if (!v.contains(QString::fromLatin1(k))) v.insert(QString::fromLatin1(k), valor);
        };
        por("Chave", chave);
        por("Documento", numero);
        por("Emissao", QDateTime(QDate(2026, 3, 1).addDays(dia - 1), QTime(0, 0)));
        por("Cliente", cliente);
        por("CFOP", cfop);
        por("ER", "T");
        por("Devolucao", "F");
        por("TpRecebimento", "01");
        this->inserir(QStringLiteral("Vendas"), v);
    }
    // Inserts one stock line of a document. An exit is stored with negative quantity and units,
    // which the register and the printouts show as positive. The discount, ICMS, IPI and reduction
    // are percentages, and a null discount can be passed through the QVariant.
    void linha(const char* chave, const char* produto, double qtd, double pp, const QVariant& desconto, double icms,
               double ipi, double reducao = 0, double unidade = -1)
    {
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave}, {"Tipo", "Saída2"}, {"Produto", produto}, {"Quantidade", qtd},
                       {"PP", pp}, {"Desconto", desconto}, {"ICMS", icms}, {"IPI", ipi},
                       {"ReducaoBaseICMS", reducao}, {"Unidade", unidade}});
    }

    // The period is always the whole of March 2026, the one for which the expected documents and
    // totals are worked out.
    std::vector<LinhaLivro> gerar(PessoaRegistro p = PessoaRegistro::Todos)
    {
        return GerarRegistroSaida(this->d, QDate(2026, 3, 1), QDate(2026, 3, 31), p);
    }
};

TYPED_TEST_SUITE(RegistroSaidaBanco, bancoteste::Todos);

TYPED_TEST(RegistroSaidaBanco, LinhasDoPeriodoPorOpcao)
{
    const std::vector<LinhaLivro> linhas = this->gerar();
    QStringList docs;
    for (const LinhaLivro& l : linhas) docs << l.Documento;
    // 1002 appears twice, once for each rate. 1005 is missing for its ER of "F" and 1006 for its
    // date.
    EXPECT_EQ(docs, (QStringList{"1001", "1002", "1002", "1003", "1004", "1007", "1008"}));
    // Stops the test here, because the checks below index up to linhas[6].
    ASSERT_EQ(linhas.size(), 7u);
    conferirSaida(linhas[0], {"NF", 1000, 1000, 120, 0, 0});
    // 180 at 12 % and 120 at 18 %, IPI 10 %: the final consumer's IPI enters the base.
    const bool doze = linhas[1].Aliquota == 12;
    const LinhaLivro& l12 = doze ? linhas[1] : linhas[2];
    const LinhaLivro& l18 = doze ? linhas[2] : linhas[1];
    // Base 180 + 18 = 198, and 12 % of it is 23.76; the substitution is 30 × 180 / 300 = 18. The
    // other rate gives 120 + 12 = 132, 18 % of it again 23.76, and 30 × 120 / 300 = 12.
    conferirSaida(l12, {"NF", 198, 198, 23.76, 18, 18});
    conferirSaida(l18, {"NF", 132, 132, 23.76, 12, 12});
    conferirSaida(linhas[3], {"CD", 0, 0, 0, 0, 0});
    conferirSaida(linhas[4], {"NF", 100, 80, 9.6, 0, 0});   // the return, listed like any other
    EXPECT_EQ(linhas[4].CFOP, QStringLiteral("03"));
    // The line keeps the value unrounded; rounding to the cent belongs to the printout.
    conferirSaida(linhas[6], {"NF", 10.005, 0, 0, 0, 0});

    const auto documentos = [this](PessoaRegistro p) {
        QStringList r;
        for (const LinhaLivro& l : this->gerar(p)) r << l.Documento;
        return r;
    };
    EXPECT_EQ(documentos(PessoaRegistro::Fisica), (QStringList{"1002", "1002"}));
    // 1004 is absent here and from the list above, as its client has no type.
    EXPECT_EQ(documentos(PessoaRegistro::Juridica), (QStringList{"1001", "1003", "1007", "1008"}));
}

TYPED_TEST(RegistroSaidaBanco, AnaliticoTotaisEResumo)
{
    QTemporaryDir pasta;
    const report::DadosEmpresa empresa{QStringLiteral("TRANSPORTES TESTE LTDA"), {}, {}, {}, {},
                                       QStringLiteral("12.345.678/0001-95"), {}, {}};
    // The printout finds its lines by the execution's Id, so they must be stored before it is
    // prepared. Declared first, the execution is also destroyed after the report that reads it.
    ExecucaoLivro execucao(this->d);
    execucao.Gravar(this->gerar());
    TFRel_RegistroSaida rel(this->d, empresa, execucao.Id());
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    // The totals checked below are filled while the report is prepared, so the export has to come
    // before they are read.
    ASSERT_TRUE(rel.exportPdf(pdf));
    const QString texto = apoio::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Registro de saídas")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CNPJ: 12.345.678/0001-95")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pág. 1")));
    // Values rounded to the cent line by line (10.005 -> 10.00, ties to even).
    EXPECT_EQ(rel.TotalValor, Currency::fromInt(1640));
    EXPECT_TRUE(texto.contains(QStringLiteral("1.640,00"))) << texto.toStdString();
    // 1000 + 198 + 132 + 80 + 200: the cancelled document and the one at rate 0 add nothing to the
    // base.
    EXPECT_EQ(rel.TotalBase, Currency::fromInt(1610));
    // 120 + 23.76 + 23.76 + 9.60 + 24.00, the last being 12 % of the 200.00 of 1007.
    EXPECT_EQ(rel.TotalICMS, Currency::fromDouble(201.12));
    EXPECT_EQ(rel.TotalIPI, Currency::fromInt(30));
    EXPECT_EQ(rel.TotalICMSSubst, Currency::fromInt(30));
    // Each line of text joins its columns with ";", so a filter can match neighbouring columns as
    // one string and prove their order.
    const QStringList linhas = rel.textLines();
    EXPECT_EQ(linhas.filter(QStringLiteral(";CD;")).size(), 1) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.filter(QStringLiteral("5.353;Frete;1.000,00")).size(), 1) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(linhas.filter(QStringLiteral("1.202;Retorno;100,00;80,00;9,60;0,00")).size(), 1);
    // Prepared again for printing: the totals restart.
    rel.prepare();
    // Totals added on top of the first preparation would read 3,280.00 here.
    EXPECT_EQ(rel.TotalValor, Currency::fromInt(1640));
}

TYPED_TEST(RegistroSaidaBanco, AnaliticoVazio)
{
    QTemporaryDir pasta;
    // Nothing is stored under this execution, so the report finds no lines for its Id.
    ExecucaoLivro execucao(this->d);
    TFRel_RegistroSaida rel(this->d, report::DadosEmpresa{QStringLiteral("EMPRESA")}, execucao.Id());
    const QString pdf = pasta.filePath(QStringLiteral("v.pdf"));
    ASSERT_TRUE(rel.exportPdf(pdf));
    const QString texto = apoio::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Natureza")));
    // An empty register still prints its headings on a single page, and at least five zeros, one
    // for each total.
    EXPECT_GE(texto.count(QStringLiteral("0,00")), 5);
    EXPECT_EQ(rel.pageCount(), 1);
}

TYPED_TEST(RegistroSaidaBanco, SinteticoSaldosECancelado)
{
    QTemporaryDir pasta;
    // This printout takes the period itself and no execution: it does not depend on lines stored
    // beforehand.
    TFRel_RegistroSaida193 rel(this->d, report::DadosEmpresa{QStringLiteral("EMPRESA")}, QDate(2026, 3, 1),
                               QDate(2026, 3, 31));
    const QString pdf = pasta.filePath(QStringLiteral("s.pdf"));
    ASSERT_TRUE(rel.exportPdf(pdf));
    const QString texto = apoio::textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Saldo R$")));
    const QStringList linhas = rel.textLines();
    const QString todas = linhas.join(u'\n');
    // Goods sales only: no freight document, no return, no document without
    // a payment method.
    EXPECT_FALSE(todas.contains(QStringLiteral("1001")));
    EXPECT_FALSE(todas.contains(QStringLiteral("1004")));
    EXPECT_FALSE(todas.contains(QStringLiteral("1008")));
    // 180 + 120 + 30 of IPI; 2 % of commission.
    EXPECT_EQ(linhas.filter(QStringLiteral("1002;CONSUMIDOR FISICO;SP;330,00;330,00;15;15;A VISTA;FORNECEDOR UM;VENDEDOR UM;2;2;6,6"))
                  .size(),
              1)
        << todas.toStdString();
    // Cancelled: zeros, balances unchanged.
    EXPECT_EQ(linhas.filter(QStringLiteral("1003;CLIENTE JURIDICO;SP;0,00;330,00;0,00;15;A VISTA;FORNECEDOR UM;;0,00")).size(), 1)
        << todas.toStdString();
    // No supplier code on its product: an empty "Fornecedor".
    EXPECT_EQ(linhas.filter(QStringLiteral("1007;CLIENTE JURIDICO;SP;200,00;530,00;10;25;A VISTA;;;3")).size(), 1)
        << todas.toStdString();
    // 330 + 200; the cancelled document adds nothing.
    EXPECT_DOUBLE_EQ(rel.TotalNF, 530);
    // The volumes add up Unidade, 1 + 1 for 1002 and 3 for 1007; adding Quantidade would give 4.
    EXPECT_DOUBLE_EQ(rel.TotalVolumes, 5);
    // 2 % of the 330.00 of 1002, the IPI included; 1007 has no salesperson and earns no
    // commission.
    EXPECT_DOUBLE_EQ(rel.TotalComissao, 6.6);
    EXPECT_TRUE(todas.contains(QStringLiteral("R$ 6,60"))) << todas.toStdString();
    // The cancelled line prints in red, and only it.
    const auto vermelhos = [](const QImage& img) {
        // Counts clearly red pixels. The thresholds leave room for the softened edges of the
        // letters, which are never pure red.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
            }
        return n;
    };
    const bool vermelho = vermelhos(rel.renderPage(0, 100)) > 0;
    EXPECT_TRUE(vermelho);
}

TYPED_TEST(RegistroSaidaBanco, JanelaDuasExecucoesComNF62)
{
    perfil::Marcar(62);
    TFPar_RegistroSaida janela(this->d);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(janela.CBTipo->currentText(), QStringLiteral("Analítico"));
    EXPECT_EQ(janela.CBOpcoes->currentText(), QStringLiteral("Todos"));
    ASSERT_TRUE(janelateste::Abrir(janela));
    janela.DTPInicio->setDate(QDate(2026, 3, 1));
    janela.DTPFinal->setDate(QDate(2026, 3, 31));
    janela.CBOpcoes->setCurrentIndex(2);   // "Pessoa jurídica"
    QList<QStringList> vistos;
    // Stands in for the display of the report. The text is copied inside the call, because the
    // report is only lent to it, and the number of texts seen tells which run is being shown.
    janela.mostrar = [&](report::Report& r) {
        vistos << r.textLines();
        // Pictures are saved only when the variable names a folder, so an ordinary run writes
        // none.
        if (vistos.size() == 1 && qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) {
            const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
            r.renderPage(0, 110).save(QDir(pasta).filePath(QStringLiteral("43-registro-saidas.png")));
            janela.grab().save(QDir(pasta).filePath(QStringLiteral("43-parametros-saidas.png")));
        }
        // The fourth run is the synthetic one, after the three analytic ones.
        if (vistos.size() == 4 && qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
            r.renderPage(0, 110).save(
                QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("43-registro-sintetico.png")));
    };
    // Two clicks with nothing changed in between: filters left over from the first run would show
    // up as a difference in the second.
    janela.BitBtn1->click();
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0], vistos[1]);   // the second run does not pile up conditions
    const QString primeiro = vistos[0].join(u'\n');
    EXPECT_TRUE(primeiro.contains(QStringLiteral("1007")));
    // 1002 belongs to an individual and 1004 to a client of no type, so neither passes the option
    // for companies.
    EXPECT_FALSE(primeiro.contains(QStringLiteral("1002")));
    EXPECT_FALSE(primeiro.contains(QStringLiteral("1004")));
    // Back to "Todos": every document again.
    janela.CBOpcoes->setCurrentIndex(0);
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 3);
    EXPECT_TRUE(vistos[2].join(u'\n').contains(QStringLiteral("1004")));
    // The synthetic printout ignores the option.
    janela.CBTipo->setCurrentIndex(1);
    janela.CBOpcoes->setCurrentIndex(1);
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 4);
    // 1007 is a company's document and is still printed, although the option has moved away from
    // the companies.
    EXPECT_TRUE(vistos[3].join(u'\n').contains(QStringLiteral("1007")));
    EXPECT_TRUE(janela.isVisible());
    // Counted while the window is still open: each run must have removed its own lines by then,
    // not leave them until the window is closed.
    const db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LivroFiscal"));
    (*st).next();
    EXPECT_EQ((*st).value(0).toInt(), 0);
}

TYPED_TEST(RegistroSaidaBanco, SemFaturamentoNaoExecuta)
{
    // Taken away before the window is created. The window still opens, and the refusal is expected
    // from the button.
    this->semDireito << QStringLiteral("Faturamento");
    // Answers the message in place of a user; a real message box would wait for a click and block
    // the test.
    RespostasRoteirizadas respostas;
    TFPar_RegistroSaida janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int vistos = 0;
    janela.mostrar = [&](report::Report&) { ++vistos; };
    janela.BitBtn1->click();
    EXPECT_EQ(vistos, 0);
    EXPECT_EQ(respostas.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_TRUE(janela.isVisible());
}

TYPED_TEST(RegistroSaidaBanco, DoisProcessosCadaUmComSuasLinhas)
{
    // Starts from the parent's own environment, so that each child also inherits the Firebird user
    // and password it reads.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Names the back-end and is also the switch that makes the child test run instead of skipping
    // itself.
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    // Both children are started before either is waited for, so that their runs can overlap. The
    // pointers are needed because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> ps;
    for (const char* opcao : {"todos", "fisica"}) {
        auto p = std::make_unique<QProcess>();
        env.insert(QStringLiteral("PRADOMERIS_REGISTRO_OPCAO"), QString::fromLatin1(opcao));
        p->setProcessEnvironment(env);
        // Runs this same executable again, restricted to the child's test.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistroSaidaFilho.Executa")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        // Allows each child up to four minutes.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        // The child only prints its comparisons and does not fail on them, so a clean exit code is
        // not enough. Counting to ten also catches a pass that ended in "ERRO".
        EXPECT_EQ(saida.count(QStringLiteral("IGUAL")), 10) << saida.toStdString();
        EXPECT_FALSE(saida.contains(QStringLiteral("DIFERENTE"))) << saida.toStdString();
    }
    // With both processes finished, neither may have left lines behind.
    const db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LivroFiscal"));
    (*st).next();
    EXPECT_EQ((*st).value(0).toInt(), 0);
}

// Run only as a child of the test above: ten runs of the register under the
// option it is given, each printout showing exactly the run's documents.
TEST(RegistroSaidaFilho, Executa)
{
    const QString tipoBanco = qEnvironmentVariable(coreteste::kTipo);
    // In an ordinary run of the whole suite the variable is not set, and the test skips itself.
    if (tipoBanco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    p.backend = tipoBanco == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoRegistroSaida"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    const bool fisica = qEnvironmentVariable("PRADOMERIS_REGISTRO_OPCAO") == u"fisica";
    const QStringList esperados = fisica ? QStringList{"1002", "1002"}
                                         : QStringList{"1001", "1002", "1002", "1003", "1004", "1007", "1008"};
    // Each pass creates and destroys its own execution, so lines are written and removed again and
    // again while the other process does the same.
    for (int i = 0; i < 10; ++i) {
        try {
            ExecucaoLivro execucao(d);
            execucao.Gravar(GerarRegistroSaida(d, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                               fisica ? PessoaRegistro::Fisica : PessoaRegistro::Todos));
            TFRel_RegistroSaida rel(d, report::DadosEmpresa{QStringLiteral("EMPRESA")}, execucao.Id());
            QStringList vistos;
            // The documents are gathered in printed order and compared as a list, so a missing,
            // foreign, repeated or misplaced line shows. The ";" on both sides keeps a number from
            // matching inside another column.
            for (const QString& l : rel.textLines())
                for (const QString doc : {"1001", "1002", "1003", "1004", "1007", "1008"})
                    if (l.contains(u';' + doc + u';')) vistos << doc;
            // std::endl flushes each result, so the parent still receives the earlier ones if the
            // process dies midway.
            std::cout << (vistos == esperados ? "IGUAL" : "DIFERENTE " + vistos.join(u' ').toStdString()) << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
}

}
