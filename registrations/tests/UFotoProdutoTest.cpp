// Photos of products, services and sellers: which file is shown, where a
// captured one is saved and what the row then stores.
#include "ProdutosTeste.h"
#include "core/Configuracao.h"
#include "core/testsupport/AjustesTeste.h"
#include "registrations/FotoProduto.h"
#include "registrations/UFotoProduto.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>

namespace {

// Runs the photo window and its path functions against real image files in a temporary folder. A
// test puts the dataset on a row, builds the window for that row and then compares the file shown,
// the file on disk and the path stored in the table. The camera and the file dialog are replaced
// through static hooks, and this helper makes the plain images that stand for photos.
QImage imagem(QColor cor, int largura = 40, int altura = 20)
{
    QImage i(largura, altura, QImage::Format_RGB32);
    i.fill(cor);
    return i;
}

// Gives each test its own working folder with one subfolder for photos to show and one for
// captures. Neither is configured at the start: a test that needs one sets its key through ini.
class Fotos : public BancoProdutosEm<bancoteste::SQLite> {
protected:
    void SetUp() override
    {
        BancoProdutosEm::SetUp();
        if (HasFatalFailure()) return;
        // Without a valid temporary folder the paths below would point somewhere else, so setup
        // stops here.
        ASSERT_TRUE(trabalho.isValid());
        config::DefinirPastaTrabalho(trabalho.path());
        fotos = trabalho.filePath(QStringLiteral("fotos"));
        capturas = trabalho.filePath(QStringLiteral("capturas"));
        QDir().mkpath(fotos);
        QDir().mkpath(capturas);
        modulo();
        DataModule1->TProdutos.Open();
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test. One test's camera holds a reference to a
        // local variable, so leaving it in place would let a later call reach a dead object.
        TFFotoProduto::CriarCamera = [] { return camera::FonteFixa({}); };
        TFFotoProduto::EscolherArquivo = [](QWidget*) { return QString(); };
        // Clears the setting before the temporary folder is deleted along with the fixture.
        config::DefinirPastaTrabalho({});
        BancoProdutosEm::TearDown();
    }
    void ini(const char* chave, const QString& valor) { coreteste::DefinirChave(ajustes, "BDados", QLatin1String(chave), valor); }
    config::InstalacaoTemporaria ajustes;   // the keys the test sets hold while it lasts
    // Puts the shared dataset on the product as well as filling the two constructor arguments,
    // since the window works with the current row too.
    void noProduto(const char* produto)
    {
        ASSERT_TRUE(DataModule1->TProdutos.Locate(QStringLiteral("Produto"), QLatin1String(produto)));
        tipo = QStringLiteral("Produto");
        codigo = QLatin1String(produto);
    }
    QString fotoGravada(const char* produto)
    {
        // Asks the table and not the open dataset, so an edit that was never posted does not pass
        // for a stored one.
        return valor(QStringLiteral("SELECT Foto FROM Cad_Produtos WHERE Produto = ?"), {QLatin1String(produto)}).toString();
    }
    QTemporaryDir trabalho;
    QString fotos, capturas;
    QString tipo, codigo;   // whose photo the window opens
};

TEST_F(Fotos, FileShownFollowsTheStoredPathThenTheFolderInExtensionOrder)
{
    // 0003 gets two files, to show that jpg is tried before png; 0004 has a png alone, to show
    // that the search goes on to it.
    ASSERT_TRUE(imagem(Qt::red).save(QDir(fotos).filePath(QStringLiteral("0003.jpg")), "JPG"));
    ASSERT_TRUE(imagem(Qt::blue).save(QDir(fotos).filePath(QStringLiteral("0003.png")), "PNG"));
    ASSERT_TRUE(imagem(Qt::green).save(QDir(fotos).filePath(QStringLiteral("0004.png")), "PNG"));
    EXPECT_EQ(foto::ArquivoParaMostrar({}, fotos, QStringLiteral("0003")), QDir(fotos).filePath(QStringLiteral("0003.jpg")));
    EXPECT_EQ(foto::ArquivoParaMostrar({}, fotos, QStringLiteral("0004")), QDir(fotos).filePath(QStringLiteral("0004.png")));
    // A stored path wins over the folder and comes back unchanged, even though no such file was
    // created here.
    EXPECT_EQ(foto::ArquivoParaMostrar(QStringLiteral("/x/y.bmp"), fotos, QStringLiteral("0003")), QStringLiteral("/x/y.bmp"));
    EXPECT_EQ(foto::ArquivoParaMostrar({}, foto::Vazio, QStringLiteral("0003")), QString());
    EXPECT_EQ(foto::ArquivoParaMostrar({}, fotos, QStringLiteral("0001")), QString());

    // The window: no folder configured shows nothing; with it, code.jpg.
    noProduto("0003");
    {
        // The window picks its file while it is built, so the folder key set below needs a second
        // window.
        TFFotoProduto w(tipo, codigo);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Foto"));
        EXPECT_TRUE(w.ArquivoMostrado().isEmpty());
    }
    ini("CaminhoFotoProduto", fotos);
    TFFotoProduto w(tipo, codigo);
    EXPECT_EQ(w.ArquivoMostrado(), QDir(fotos).filePath(QStringLiteral("0003.jpg")));
    EXPECT_FALSE(w.Image1->Imagem().isNull());
    EXPECT_TRUE(respostas.textos().isEmpty());
}

TEST_F(Fotos, UnreadableFileShowsTheErrorAndAnEmptyWindow)
{
    const QString ruim = QDir(fotos).filePath(QStringLiteral("ruim.jpg"));
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é uma imagem");
    f.close();
    // The update goes straight to the table, past the open dataset; the Refresh that follows
    // brings the new path into the current row.
    exec(QStringLiteral("UPDATE Cad_Produtos SET Foto = ? WHERE Produto = '0003'"), {ruim});
    DataModule1->TProdutos.Refresh();
    noProduto("0003");
    TFFotoProduto w(tipo, codigo);
    EXPECT_TRUE(w.Image1->Imagem().isNull());
    // The message has to name the file, so the user can tell which one failed to load.
    EXPECT_TRUE(respostas.ultimo().contains(ruim));
}

TEST_F(Fotos, ReplacingFromAFileStoresItsPath)
{
    const QString nova = QDir(fotos).filePath(QStringLiteral("nova.bmp"));
    ASSERT_TRUE(imagem(Qt::yellow).save(nova, "BMP"));
    noProduto("0004");
    // Stands in for the file dialog and answers at once with the new path.
    TFFotoProduto::EscolherArquivo = [nova](QWidget*) { return nova; };
    TFFotoProduto w(tipo, codigo);
    w.SBAlterarFotoClick();
    EXPECT_EQ(fotoGravada("0004"), nova);
    EXPECT_EQ(w.ArquivoMostrado(), nova);
    // The change was posted; the dataset is not left in edit.
    EXPECT_EQ(DataModule1->TProdutos.state(), db::State::Browse);
}

TEST_F(Fotos, CaptureSavesUnderTheBarCodeAndTheNextShowingFindsIt)
{
    // This key, ending in Produtos, is where captures are saved. The one ending in Produto, set in
    // the first test, is where photos are looked up.
    ini("CaminhoFotoProdutos", capturas);
    TFFotoProduto::CriarCamera = [] { return camera::FonteFixa(imagem(Qt::cyan, 64, 48)); };
    noProduto("0001");
    {
        TFFotoProduto w(tipo, codigo);
        w.Capturarfoto1Click();
    }
    const QString esperado = QDir(capturas).filePath(QStringLiteral("7890001.bmp"));
    EXPECT_TRUE(QFileInfo::exists(esperado));
    EXPECT_EQ(fotoGravada("0001"), esperado);
    TFFotoProduto w(tipo, codigo);
    // No lookup folder is set here, so the file can be found only through the path stored in the
    // row.
    EXPECT_EQ(w.ArquivoMostrado(), esperado);
    // 64 by 48 differs from the helper's default size, which ties the picture shown to this
    // capture.
    EXPECT_EQ(w.Image1->Imagem().size(), QSize(64, 48));
}

TEST_F(Fotos, SellerPhotoTwoIsSavedWithItsPrefix)
{
    inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "007"}, {"Nome", "Motorista"}});
    ini("CaminhoFotoProdutos", capturas);
    TFFotoProduto::CriarCamera = [] { return camera::FonteFixa(imagem(Qt::cyan)); };
    DataModule1->TVendedores.Open();
    ASSERT_TRUE(DataModule1->TVendedores.Locate(QStringLiteral("Vendedor"), QStringLiteral("007")));
    // The code stays empty: the seller comes from the dataset's current row. The 2 in front of 007
    // gives 2007.bmp, and the path goes to Foto2.
    tipo = QStringLiteral("Vendedor2");
    TFFotoProduto w(tipo, codigo);
    w.Capturarfoto1Click();
    const QString esperado = QDir(capturas).filePath(QStringLiteral("2007.bmp"));
    EXPECT_TRUE(QFileInfo::exists(esperado));
    EXPECT_EQ(valor(QStringLiteral("SELECT Foto2 FROM Cad_Vendedor WHERE Vendedor = '007'")).toString(), esperado);
}

TEST_F(Fotos, NoCameraWritesNothing)
{
    ini("CaminhoFotoProdutos", capturas);
    // An empty image makes the fixed source act as if there were no camera.
    TFFotoProduto::CriarCamera = [] { return camera::FonteFixa({}); };
    noProduto("0002");
    TFFotoProduto w(tipo, codigo);
    w.Capturarfoto1Click();
    EXPECT_EQ(respostas.ultimo(), camera::MensagemSemCamera);
    EXPECT_TRUE(fotoGravada("0002").isEmpty());
    EXPECT_TRUE(QDir(capturas).isEmpty());
}

TEST_F(Fotos, CaptureNamesStayInsideTheFolder)
{
    const QString base = QDir(capturas).absolutePath();
    // Slashes and backslashes become underscores and control characters are dropped. What is left
    // is refused if it is empty, one dot or two dots, so "\x02" fails just like "". The literal
    // "a\x01" "b\n" is split because the hex escape would otherwise take in the b.
    const struct { const char* nome; const char* arquivo; } casos[] = {
        {"7890001", "7890001.bmp"},
        {"A/B", "A_B.bmp"},
        {"..\\..\\x", ".._.._x.bmp"},
        {"../x", ".._x.bmp"},
        {"a\x01" "b\n", "ab.bmp"},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"\x02", nullptr},
    };
    for (const auto& c : casos) {
        QString erro;
        const auto r = foto::CaminhoCaptura(capturas, QString::fromLatin1(c.nome), &erro);
        if (!c.arquivo) {
            EXPECT_FALSE(r) << c.nome;
            // A refusal comes with a reason, which the window can show to the user.
            EXPECT_FALSE(erro.isEmpty()) << c.nome;
            continue;
        }
        ASSERT_TRUE(r) << c.nome;
        EXPECT_EQ(*r, base + u'/' + QLatin1String(c.arquivo)) << c.nome;
    }
    // No capture folder: the working folder.
    EXPECT_EQ(*foto::CaminhoCaptura({}, QStringLiteral("1"), nullptr), QDir(trabalho.path()).absolutePath() + QStringLiteral("/1.bmp"));

    // A code that leaves no name: nothing is saved, the user is told why.
    exec(QStringLiteral("UPDATE Cad_Produtos SET CodigoBarras = '..' WHERE Produto = '0002'"));
    DataModule1->TProdutos.Refresh();
    ini("CaminhoFotoProdutos", capturas);
    // Turns true if the camera is asked for. The name has to be refused before that, so the user
    // does not take a picture that cannot be saved.
    bool perguntou = false;
    TFFotoProduto::CriarCamera = [&perguntou] {
        perguntou = true;
        return camera::FonteFixa(imagem(Qt::cyan));
    };
    noProduto("0002");
    TFFotoProduto w(tipo, codigo);
    w.Capturarfoto1Click();
    EXPECT_FALSE(perguntou);
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("não foi gravada")));
    EXPECT_TRUE(fotoGravada("0002").isEmpty());
}

}
