// The register of entries' window as a clerk uses it: the period and type,
// "Executar" twice with the window kept open, and the page the preview shows.
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/UPar_RegistroEntrada.h"
#include "fiscal/URel_RegistroEntrada.h"
#include "platform/testsupport/Janelas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// Typed fixture: each backend type B gets a database built from the stock, sales and fiscal table
// declarations, then seeded with one purchase that the report can find. Both tests open the window
// on that same data through this->d.
template <class B>
class JanelaRegistroEntrada : public coreteste::BancoAplicacao<B> {
protected:
    JanelaRegistroEntrada()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasLivro})
    {
    }
    void SetUp() override
    {
        // The base SetUp has to run first, since the inserts below write through what it prepares.
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base only leaves the base's own SetUp, so it is checked again here
        // before any insert is tried.
        if (::testing::Test::IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}, {"CGC", "12.345.678/0001-95"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00010"}, {"RazaoSocial", "FORNECEDOR DEZ"}, {"UF", "SP"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "1.102"}, {"Natureza", "Compra"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P"}, {"IncentivoFiscal", "T"}});
        // The rows hang together by key: supplier 00010 is the one above, and the stock row below
        // points back with Chave1 = C1 and to the CFOP row with 01. The issue date, 5 March 2026,
        // falls inside the 1 to 31 March period typed in the first test.
        this->inserir(QStringLiteral("Compras"), {{"Chave", "C1"}, {"Fornecedor", "00010"}, {"Documento", "1001"},
                                                 {"Emissao", QDateTime(QDate(2026, 3, 5), QTime(0, 0))}, {"ER", "T"}});
        this->inserir(QStringLiteral("Estoque"), {{"Chave1", "C1"}, {"Tipo", "Entrada"}, {"Produto", "P"},
                                                 {"Quantidade", 3.0}, {"PP", 100.0}, {"Desconto", 0.0},
                                                 {"ICMS", 12.0}, {"CFOP", "01"}, {"ST", "000"}});
    }
};

TYPED_TEST_SUITE(JanelaRegistroEntrada, bancoteste::Todos);

TYPED_TEST(JanelaRegistroEntrada, DuasExecucoesComNF62)
{
    // Marked before the window is built, so the profile is already in place for its constructor as
    // well as for both clicks.
    perfil::Marcar(62);
    TFPar_RegistroEntrada janela(this->d);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(janela.DTPInicio->date(), QDate::currentDate());
    EXPECT_EQ(janela.CBTipo->currentText(), QStringLiteral("Completo"));
    ASSERT_TRUE(janelateste::Abrir(janela));
    janela.DTPInicio->setDate(QDate(2026, 3, 1));
    janela.DTPFinal->setDate(QDate(2026, 3, 31));
    // Index 1 replaces the initial "Completo"; the heading expected further down is "Produtos
    // Incentivados", and the seeded product carries IncentivoFiscal = T.
    janela.CBTipo->setCurrentIndex(1);

    QList<QStringList> vistos;
    // Takes the place of the preview. The text is copied out during the call, so nothing depends
    // on the report outliving it.
    janela.mostrar = [&](report::Report& r) {
        vistos << r.textLines();
        // Images are written only when the variable names a folder, and only on the first run, as
        // the list then holds one entry.
        if (vistos.size() == 1 && qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) {
            const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
            r.renderPage(0, 110).save(QDir(pasta).filePath(QStringLiteral("42-registro-entradas.png")));
            janela.grab().save(QDir(pasta).filePath(QStringLiteral("42-parametros.png")));
        }
    };
    janela.BitBtn1->click();
    janela.BitBtn1->click();
    // Fatal on purpose: the lines below index vistos[0] and vistos[1].
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0], vistos[1]);   // the second run does not pile up conditions
    EXPECT_TRUE(vistos[0].join(u'\n').contains(QStringLiteral("Produtos Incentivados")));
    EXPECT_TRUE(vistos[0].join(u'\n').contains(QStringLiteral("1001")));
    EXPECT_TRUE(janela.isVisible());
    // Nothing of either run stays behind.
    const db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LivroFiscal"));
    (*st).next();
    // Counted after two runs, so rows left by either one would show.
    EXPECT_EQ((*st).value(0).toInt(), 0);
}

TYPED_TEST(JanelaRegistroEntrada, FechaDepoisDaExecucaoSemNF62)
{
    // No profile is marked and the period stays at its defaults, so only the number of previews is
    // checked, not their content.
    TFPar_RegistroEntrada janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int vistos = 0;
    janela.mostrar = [&](report::Report&) { ++vistos; };
    janela.BitBtn1->click();
    EXPECT_EQ(vistos, 1);
    // The counterpart of the first test: here a single run shows its preview and then closes the
    // window, where profile 62 keeps it open.
    EXPECT_FALSE(janela.isVisible());
}

}
