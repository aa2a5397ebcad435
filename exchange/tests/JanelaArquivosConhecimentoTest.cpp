// "Exportar Conhecimento" (Ctrl+E) and "Barreira" of the freight document
// window: what the window gathers of the open document, and the files and
// messages once the writers are installed.
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "exchange/ArquivosConhecimento.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

// Fixture with one freight document, key 000001, and the records it points to. The tests open
// TFVendas2 on this database without moving to any record, so that row is the one the window works
// on. The writers and the working folder are set through namespace functions and outlive a test,
// which is why TearDown undoes both.
class JanelaArquivosConhecimento : public coreteste::BancoAplicacao<bancoteste::SQLite> {
protected:
    JanelaArquivosConhecimento()
        : coreteste::BancoAplicacao<bancoteste::SQLite>({stock::DeclararTabelas, receivables::DeclararTabelas,
                                                         finance::DeclararTabelas, sales::DeclararTabelas,
                                                         registrations::DeclararTabelasICMS})
    {
    }
    // The base SetUp runs first because every inserir below needs its database.
    void SetUp() override
    {
        coreteste::BancoAplicacao<bancoteste::SQLite>::SetUp();
        // Read before the next line replaces it, so that TearDown can put it back.
        anterior = config::PastaTrabalho();
        config::DefinirPastaTrabalho(trabalho.path());
        inserir(QStringLiteral("Cad_Empresa"),
                {{"RazaoSocial", "TRANSPORTES PRADOMERIS LTDA"}, {"CGC", "12.345.678/0001-95"}, {"IBGECidade", "5103403"},
                 {"Cidade", "CUIABA"}, {"UF", "MT"}, {"CEP", "78000-000"}, {"Inscricao", "13.123.456-7"}});
        inserir(QStringLiteral("MunicipiosIBGE"), {{"IBGECidade", "5103403"}, {"Cidade", "CUIABA"}, {"UF", "MT"}});
        // This CPF is expected back as CGCVendedor in the gathered document, punctuation included.
        inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00001"}, {"Nome", "JOSÉ MOTORISTA"}, {"CPF", "123.456.789-01"}});
        inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00002"}, {"Nome", "COMERCIO BOA VISTA LTDA"}, {"UF", "SP"},
                                                 {"CGC", "98.765.432/0001-10"}, {"Inscricao", "123.456.789.110"},
                                                 {"Cidade", "SAO PAULO"}, {"CEP", "01310-100"}});
        // Vendas refers to this row through NaturezaCarga = N1; its text is what
        // DescricaoNaturezaCarga must hold.
        inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "N1"}, {"Descricao", "CARGA GERAL"}, {"Servico", "F"}});
        inserir(QStringLiteral("Placas"), {{"Placa", "ABC1D23"}});
        inserir(QStringLiteral("Placas"), {{"Placa", "XYZ9876"}});
        // Placas is filled without a Chave, so the keys are read back here. Vendas stores these
        // keys, not the plate text, and the window has to turn them into plates again.
        const qlonglong cavalo = contar(QStringLiteral("SELECT Chave FROM Placas WHERE Placa = 'ABC1D23'"));
        const qlonglong carreta = contar(QStringLiteral("SELECT Chave FROM Placas WHERE Placa = 'XYZ9876'"));
        // ValorNF matches the two invoices below: 1000 + 500.50 = 1500.50. The slash in 12/34
        // matters as well, since file names are built from the document number.
        inserir(QStringLiteral("Vendas"),
                {{"Chave", "000001"}, {"Documento", "12/34"}, {"Emissao", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
                 {"ValorNF", "1500.50"}, {"Coleta", "CAMPO GRANDE-MS"}, {"Entrega", "SAO PAULO-SP"},
                 {"FretePorConta", "Destinatário"}, {"Manifesto", "MAN-77"}, {"ICMSubstValor", "12.34"},
                 {"Vendedor", "00001"}, {"NaturezaCarga", "N1"}, {"PlacaCavalo", cavalo}, {"PlacaCarreta", carreta},
                 {"Cliente", "00002"}, {"ER", "F"}});
        // The two invoices differ on purpose: this one has a 44-digit NF with weight and
        // UFEmitente, the next a short number with neither. Their order is checked later through
        // NFe[0] and NFe[1].
        inserir(QStringLiteral("NFVenda"), {{"Chave", "000001"}, {"NF", "51240312345678000195550010000012341000012345"},
                                            {"Serie", "1"}, {"Valor", "1000"}, {"Peso", 800.5}, {"UFEmitente", "MT"}});
        inserir(QStringLiteral("NFVenda"), {{"Chave", "000001"}, {"NF", "98765"}, {"Serie", "2"}, {"Valor", "500.50"}});
        // Tied to the document by Chave1; its Semana of 1234.5 is the value expected in the
        // gathered Semana.
        inserir(QStringLiteral("Estoque"), {{"Chave1", "000001"}, {"Tipo", "Saída2"}, {"Semana", 1234.5},
                                            {"Quantidade", -1.0}, {"Produto", "S1"}});
    }
    void TearDown() override
    {
        // Clears the installed writers. The lambdas of one test capture its local variables by
        // reference, so they must not stay installed after it ends, and the test without writers
        // needs none left over.
        sales::DefinirArquivosFrete({});
        config::DefinirPastaTrabalho(anterior);
        coreteste::BancoAplicacao<bancoteste::SQLite>::TearDown();
    }
    // Both lookups go by object name and yield null when the window has no such child; the tests
    // use the result unchecked, so renaming either object breaks them.
    QAction* exportar(TFVendas2& w) { return w.findChild<QAction*>(QStringLiteral("ExportarConhecimento")); }
    QToolButton* barreira(TFVendas2& w) { return w.findChild<QToolButton*>(QStringLiteral("SBCarta")); }

    // A new fixture object is built for each test, so each gets its own folder, deleted with its
    // contents at the end.
    QTemporaryDir trabalho;
    QString anterior;
    RespostasRoteirizadas respostas;
};

TEST_F(JanelaArquivosConhecimento, SemEscritoresInstaladosFuncaoIndisponivel)
{
    TFVendas2 w(d);
    exportar(w)->trigger();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
    barreira(w)->click();
    EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
}

TEST_F(JanelaArquivosConhecimento, JuntaODocumentoAbertoParaOsDoisArquivos)
{
    // An empty optional means the writer was not called, which a default-constructed document
    // could not show.
    std::optional<sales::DocumentoExportacao> g, b;
    // Order counts: the first function serves the export action, the second the Barreira button.
    sales::DefinirArquivosFrete({[&](const sales::DocumentoExportacao& x, QWidget*) { g = x; },
                                 [&](const sales::DocumentoExportacao& x, QWidget*) { b = x; }});
    TFVendas2 w(d);
    // Ctrl+E works whether the item is shown (profile 385) or not.
    EXPECT_FALSE(exportar(w)->isVisible());
    EXPECT_EQ(exportar(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    exportar(w)->trigger();
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->Documento, QStringLiteral("12/34"));
    EXPECT_EQ(g->Emissao, QDate(2024, 3, 5));
    EXPECT_EQ(g->ValorNF, *Currency::parse(QStringLiteral("1500.5")));
    EXPECT_EQ(g->FretePorConta, QStringLiteral("Destinatário"));
    EXPECT_EQ(g->CGCVendedor, QStringLiteral("123.456.789-01"));
    EXPECT_EQ(g->NomeVendedor, QStringLiteral("JOSÉ MOTORISTA"));
    EXPECT_EQ(g->DescricaoNaturezaCarga, QStringLiteral("CARGA GERAL"));
    EXPECT_TRUE(g->ComCarreta);
    // Plate text, not the numeric key kept in Vendas.
    EXPECT_EQ(g->PlacaCavalo, QStringLiteral("ABC1D23"));
    EXPECT_EQ(g->PlacaCarreta, QStringLiteral("XYZ9876"));
    EXPECT_EQ(g->CidadeEmpresa, QStringLiteral("CUIABA"));
    EXPECT_EQ(g->UFEmpresa, QStringLiteral("MT"));
    EXPECT_EQ(g->Empresa.Nome, QStringLiteral("TRANSPORTES PRADOMERIS LTDA"));
    EXPECT_EQ(g->Empresa.CEP, QStringLiteral("78000-000"));
    EXPECT_EQ(g->Cliente.Nome, QStringLiteral("COMERCIO BOA VISTA LTDA"));
    EXPECT_EQ(g->Cliente.UF, QStringLiteral("SP"));
    EXPECT_EQ(g->Cliente.Inscricao, QStringLiteral("123.456.789.110"));
    EXPECT_DOUBLE_EQ(g->Semana, 1234.5);
    // Base is not seeded, so it is compared with the window's own field instead of a fixed amount.
    EXPECT_EQ(g->Base, w.TVendas.FieldByName(QStringLiteral("Base")).AsCurrency());
    // Fatal on failure, because the lines below index both entries.
    ASSERT_EQ(g->NFe.size(), 2);
    EXPECT_EQ(g->NFe[0].NF, QStringLiteral("51240312345678000195550010000012341000012345"));
    EXPECT_DOUBLE_EQ(g->NFe[0].Peso, 800.5);
    EXPECT_EQ(g->NFe[1].Valor, *Currency::parse(QStringLiteral("500.5")));
    // The NF-e grid is back on its first row.
    EXPECT_EQ(w.TNFVenda.FieldByName(QStringLiteral("NF")).AsString(), g->NFe[0].NF);
    barreira(w)->click();
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->Manifesto, QStringLiteral("MAN-77"));

    // While the document is being edited nothing is written.
    g.reset();
    // Puts the dataset in edit state without changing a field; that state alone must stop the
    // export.
    w.TVendas.Edit();
    exportar(w)->trigger();
    EXPECT_FALSE(g.has_value());
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Grave o conhecimento antes de gerar o arquivo."));
    // Leaves edit state before the window is destroyed.
    w.TVendas.Cancel();
}

TEST_F(JanelaArquivosConhecimento, ArquivosNaPastaDeExportacaoComSuasMensagens)
{
    exchange::InstalarArquivosFrete();
    // Marked before the window is built; without it the previous test finds the item hidden.
    perfil::Marcar(385);   // the pop-up item shows
    TFVendas2 w(d);
    w.resize(1013, 640);
    w.show();
    EXPECT_TRUE(exportar(w)->isVisible());
    // The window with its "Barreira" button and the pop-up menu, saved as PNG
    // into the folder named by PRADOMERIS_CAPTURA when that is set.
    const QByteArray captura = qgetenv("PRADOMERIS_CAPTURA");
    if (!captura.isEmpty()) {
        w.grab().save(QString::fromLocal8Bit(captura) + QStringLiteral("/85-conhecimento.png"));
        // popup() returns at once, unlike exec(), so the test can go on; processEvents then lets
        // the menu be drawn before it is grabbed.
        w.PopupMenu()->popup(w.mapToGlobal(QPoint(200, 200)));
        QCoreApplication::processEvents();
        w.PopupMenu()->grab().save(QString::fromLocal8Bit(captura) + QStringLiteral("/85-menu.png"));
        w.PopupMenu()->hide();
    }
    exportar(w)->trigger();
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso!!"));
    // The name takes today's date, not the document's Emissao of 5 March 2024.
    const QString tidn = QDir(trabalho.path())
                             .filePath(exportacao::NomeGerenciadoraRisco(QStringLiteral("12/34"), QDate::currentDate()));
    QFile f(tidn);
    // Opened without the Text flag, so the CRLF pairs counted below reach the test unconverted.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << tidn.toStdString();
    // 2 x 8 + 1 = 17 line ends.
    EXPECT_EQ(f.readAll().count("\r\n"), 17);   // two blocks of eight and the trailer
    barreira(w)->click();
    // 12/34 loses its slash and becomes 1234 in the file name.
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Arquivo BD1234.txt criado com sucesso."));
    QFile g(QDir(trabalho.path()).filePath(QStringLiteral("BarreiraDigital/BD1234.txt")));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll().count("\r\n"), 4);

    // A document number with nothing for a name: refused, nothing written.
    exec(QStringLiteral("UPDATE Vendas SET Documento = '/' WHERE Chave = '000001'"));
    // The UPDATE went past the window's dataset, which would otherwise still hold 12/34.
    w.TVendas.Refresh();
    barreira(w)->click();
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("Barreira Digital"))) << respostas.ultimo().toStdString();
    // The one file is BD1234.txt from the earlier click; a second would mean the refused document
    // was written after all.
    EXPECT_EQ(QDir(trabalho.filePath(QStringLiteral("BarreiraDigital"))).entryList(QDir::Files).size(), 1);
}
