// The product lookup as a clerk uses it from the client's special prices:
// F2 opens "Localizar produtos", a search, Enter on the row, and the code
// lands in the special-price row; a second pick goes into a new row and
// leaves the first as it was. Pictures of the windows when
// PRADOMERIS_FOTOS names a folder.
#include "ProdutosTeste.h"
#include "core/Configuracao.h"
#include "registrations/Regras.h"
#include "registrations/UCadastros.h"
#include "registrations/UFotoProduto.h"
#include "registrations/UGrade.h"

#include <QApplication>
#include <QPainter>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>

namespace {

// Sets up one client, stock for two products and an order, then installs the register rules and
// the product lookup command that F2 needs. TearDown undoes this in reverse, before the base
// closes its part.
class JanelaProdutos : public BancoProdutosEm<bancoteste::SQLite> {
protected:
    void SetUp() override
    {
        BancoProdutosEm::SetUp();
        if (HasFatalFailure()) return;
        // Points the program's work folder at a temporary one, so the test leaves the real folder
        // alone.
        config::DefinirPastaTrabalho(trabalho.path());
        inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "ALFA LTDA"}, {"Tipo", "J"},
                                                 {"CCorrente", "F"}, {"Bloqueio", "F"}});
        estoque(QStringLiteral("0001"), 12);
        estoque(QStringLiteral("0004"), 3);
        pedido(QStringLiteral("0001"), -2, "Saída2");
        registrations::InstalarRegras(modulo());
        // The lookup stays registered only while this object lives, so resetting it in TearDown
        // takes the command away again.
        registrados = std::make_unique<coreteste::ComandosRegistrados>(registrations::RegistrarLocalizarProdutos,
                                                                      registrations::ComandosLocalizarProdutos);
    }
    void TearDown() override
    {
        registrados.reset();
        config::DefinirPastaTrabalho({});
        BancoProdutosEm::TearDown();
    }
    // Runs `passo` on the modal window of this class once it is open; the
    // wait ends with the test step that opens it (`pendente` false).
    template <class W>
    void quandoAbrir(std::function<void(W&)> passo)
    {
        // Each call gets a flag of its own. A wait left over from an earlier step holds the older
        // flag and cannot be revived by this one.
        pendente = std::make_shared<bool>(true);
        auto tentar = std::make_shared<std::function<void()>>();
        *tentar = [passo, tentar, p = pendente] {
            if (!*p) return;
            // A modal dialog blocks the code that opened it but keeps handling events, so the
            // timer still fires inside it. That is how a step can drive a window opened by a key
            // press that has not returned yet.
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                *p = false;
                // The flag is lowered before the step runs, so the step happens once even if it
                // handles events itself.
                passo(*w);
                return;
            }
            // The window is not open yet, or another one is on top: try again in 20 ms.
            QTimer::singleShot(20, *tentar);
        };
        QTimer::singleShot(20, *tentar);
    }
    // Call this after the key press that should open the window. If the window never came, the
    // wait would otherwise go on and act on a dialog of a later step.
    void aberto()
    {
        if (pendente) *pendente = false;
    }
    std::shared_ptr<bool> pendente;
    static void foto(QWidget& w, const char* nome)
    {
        const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
        if (!pasta.isEmpty()) w.grab().save(QStringLiteral("%1/%2.png").arg(pasta, QLatin1String(nome)));
    }
    QTemporaryDir trabalho;
    std::unique_ptr<coreteste::ComandosRegistrados> registrados;
};

TEST_F(JanelaProdutos, SpecialPricesPickTwoProductsInARow)
{
    // Answers "T" to every question about rights, so that no missing permission gets in the way of
    // the steps.
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    TFCadastros w;
    w.resize(1100, 700);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.PageControl2->setCurrentIndex(1);
    auto* g = w.Controle<ui::DBGrid>(QStringLiteral("DBGProdutosCliente"));
    ASSERT_TRUE(g);
    g->setFocus();
    QApplication::processEvents();

    QString titulo;
    // Has to be armed before F2 is pressed, because the key press returns only when the dialog has
    // closed. The locals held by reference are still alive for that reason.
    quandoAbrir<TFProdutos2>([&](TFProdutos2& d) {
        titulo = d.windowTitle();
        enter(d.ELocalizar, QStringLiteral("CAIXA AZUL"));
        foto(d, "20-localizar-produtos");
        janelateste::tecla(d.DBGrid1, Qt::Key_Return);
    });
    janelateste::tecla(g, Qt::Key_F2);
    aberto();
    EXPECT_EQ(titulo, QStringLiteral("Localizar produtos"));
    // Already in the database after the pick, so the choice saved the row and did not only fill
    // the cell.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ProdutoCliente WHERE Cliente = '00001' AND Produto = '0001'")).toInt(), 1);

    // The second pick: a new row, the first keeps its product. (The window
    // manager gives the window back its focus when the dialog closes.)
    QApplication::setActiveWindow(&w);
    g->setFocus();
    QApplication::processEvents();
    // The last row of the grid is where the second pick goes; on the first row it would replace
    // product 0001.
    g->IrPara(g->model()->rowCount() - 1, 0);
    quandoAbrir<TFProdutos2>([&](TFProdutos2& d) {
        enter(d.ECodigo, QStringLiteral("0004"));
        janelateste::tecla(d.DBGrid1, Qt::Key_Return);
    });
    bool abriu = false;
    janelateste::tecla(g, Qt::Key_F2);
    // Read before aberto(), which lowers the same flag and would make the window seem opened in
    // any case.
    abriu = !*pendente;
    aberto();
    EXPECT_TRUE(abriu);
    QStringList produtos;
    db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT Produto FROM ProdutoCliente ORDER BY Produto"));
    while (q->next()) produtos << q->value(0).toString();
    EXPECT_EQ(produtos, QStringList({"0001", "0004"}));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
}

TEST_F(JanelaProdutos, PicturesOfTheWindows)
{
    // This test makes pictures to look at and checks little else, so it is skipped when no folder
    // is named.
    if (qEnvironmentVariable("PRADOMERIS_FOTOS").isEmpty()) GTEST_SKIP() << "sem PRADOMERIS_FOTOS";
    for (auto [desc, cod] : {std::pair{"P", "001"}, std::pair{"M", "002"}, std::pair{"G", "003"}})
        inserir(QStringLiteral("GradeH"), {{"Produto", "CAM"}, {"Descricao", desc}, {"Codigo", cod}});
    for (auto [desc, cod] : {std::pair{"AZUL", "010"}, std::pair{"VERDE", "020"}, std::pair{"PRETO", "030"}})
        inserir(QStringLiteral("GradeV"), {{"Produto", "CAM"}, {"Descricao", desc}, {"Codigo", cod}});
    // The stock code joins the product with its two grid codes: CAM, then 002 for size M and 020
    // for VERDE.
    estoque(QStringLiteral("CAM002020"), 8);
    {
        TFProdutos2 d(true, &this->d);
        d.resize(1200, 560);
        ASSERT_TRUE(janelateste::Abrir(d));
        d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 0));
        foto(d, "20-localizar-produtos-lista");
    }
    {
        TFGradeF2 g(d, QStringLiteral("CAM"));
        ASSERT_TRUE(janelateste::Abrir(g));
        g.SGGrade->item(0, 1)->setText(QStringLiteral("12"));
        foto(g, "20-grade-f2");
    }
    {
        TFGrade g(d, QStringLiteral("CAM"));
        ASSERT_TRUE(janelateste::Abrir(g));
        foto(g, "20-grade");
    }
    {
        // Draws a stand-alone picture so that the photo window has something to show without
        // needing an image file of its own.
        QImage i(300, 200, QImage::Format_RGB32);
        i.fill(QColor(40, 90, 160));
        QPainter p(&i);
        p.fillRect(60, 40, 180, 120, QColor(230, 200, 60));
        // The painter has to let go of the image before it is saved.
        p.end();
        // The file carries the product's code as its name, and its folder is the one given to the
        // settings below.
        const QString arquivo = trabalho.filePath(QStringLiteral("0001.jpg"));
        ASSERT_TRUE(i.save(arquivo));
        config::InstalacaoTemporaria ajustes;
        ajustes->CaminhoFotoProduto = trabalho.path();
        // The photo folder must be in force before the window is built.
        ajustes.Aplicar();
        DataModule1->TProdutos.Open();
        // Places the shared product table on the row whose photo is shown.
        ASSERT_TRUE(DataModule1->TProdutos.Locate(QStringLiteral("Produto"), QStringLiteral("0001")));
        TFFotoProduto f(QStringLiteral("Produto"), QStringLiteral("0001"));
        ASSERT_TRUE(janelateste::Abrir(f));
        foto(f, "20-foto");
    }
    {
        TFAplicacaoDetalhada a(QStringLiteral("Uso geral: caixas de papelão reforçado para cargas de até 30 kg."));
        ASSERT_TRUE(janelateste::Abrir(a));
        foto(a, "20-aplicacao-detalhada");
    }
}

}
