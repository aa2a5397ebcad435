// The CT-e commands of the freight document window: the key it shows, the
// conference copy of the DACTE and the driver's freight receipt read back
// through pdftotext, and the window's pop-up items as a clerk uses them
// (F8, the referenced key, "CTe não configurado.").
#include "CenarioCTe.h"
#include "core/AjustesInstalacao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/ComandosCTe.h"
#include "fiscal/UCTECartaCorrecao.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "sales/UVendas2.h"
#include "stock/TabelasEstoque.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace cteteste;

namespace {

// A valid key for the same company, month, series 001 and number 1234 as the scenario, but with
// 00615234 as numeric code where the builder gives 15062341, so a test can tell the stored key
// from a built one.
const QString ChaveGuardada = QStringLiteral("35230612345678000195570010000012341006152341");

template <class B>
class ComandosCTe : public coreteste::BancoAplicacao<B> {
protected:
    ComandosCTe()
        : coreteste::BancoAplicacao<B>(
              {stock::DeclararTabelas, receivables::DeclararTabelas, finance::DeclararTabelas, sales::DeclararTabelas},
              true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that method, so without
        // this check the code below would run with no usable database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        Cenario c;
        // These two values link the document to the Cad_Vendedor row 00007 and the Placas row 5
        // inserted below; each pair must change together.
        c.vendas.insert(QStringLiteral("Vendedor"), QStringLiteral("00007"));
        c.vendas.insert(QStringLiteral("PlacaCavalo"), 5);
        GravarCenario(this->d, c);
        bancoteste::Inserir(this->d, QStringLiteral("Cad_Vendedor"),
                            {{"Vendedor", "00007"}, {"Nome", "JOSÉ MOTORISTA"}, {"Endereco", "RUA DO PORTO, 9"},
                             {"Bairro", "VILA NOVA"}, {"Cidade", "SANTOS"}, {"UF", "SP"}, {"CEP", "11000-000"},
                             {"CPF", "123.456.789-09"}, {"RG", "12.345.678-9"}, {"Fone", "(13) 9999-0000"}});
        bancoteste::Inserir(this->d, QStringLiteral("Placas"),
                            {{"Chave", 5}, {"Marca", "SCANIA"}, {"Ano", "2019"}, {"Placa", "ABC1D23"},
                             {"Chassis", "9BSR4X200K3912345"}, {"Proprietario", "FROTA PRÓPRIA LTDA"},
                             {"CPF", "987.654.321-00"}});
    }
    // 00001 is the key of the sales row, not an access key; the recorder further down gets it back
    // as "Consultar 00001".
    sales::PedidoCTe pedido() { return {&this->d, QStringLiteral("00001"), QStringLiteral("2"), QStringLiteral("Vazio"), {}}; }
    // Exports the report and returns its text. The file name is fixed, so the text has to be read
    // before the next export in the same test. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString pdfDe(report::Report& r)
    {
        const QString pdf = pasta.filePath(QStringLiteral("saida.pdf"));
        QString erro;
        EXPECT_TRUE(r.exportPdf(pdf, &erro)) << erro.toStdString();
        return apoio::textoDoPdf(pdf);
    }
    QTemporaryDir pasta;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ComandosCTe, bancoteste::Todos);

// The key shown is the one the issue used: the stored key when there is one
// (also when the company's series is no whole number), else the key the
// issue's builder gives for the row.
TYPED_TEST(ComandosCTe, ChaveMostradaEADaEmissao)
{
    const fiscal::DocumentoFiscal doc = fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001"));
    const QString construida = fiscal::MontarChave({QStringLiteral("SP"), QDate(2023, 6, 15), QStringLiteral("12.345.678/0001-95"),
                                                    fiscal::ModeloCTe, 1, 1234})
                                   .chave;
    EXPECT_EQ(fiscal::ChaveDoPedido(this->pedido()), construida);
    EXPECT_EQ(fiscal::ChaveCTe(doc).chave, construida);

    this->exec(QStringLiteral("UPDATE Vendas SET ChaveCTe = ?"), {ChaveGuardada});
    // A series that is not a number goes into a built key as 000, so the match below can only come
    // from the stored key.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET SerieNF = '1A'"));
    EXPECT_EQ(fiscal::ChaveDoPedido(this->pedido()), ChaveGuardada);

    fiscal::TFChaveNFe dlg;
    dlg.EChave->setText(fiscal::ChaveDoPedido(this->pedido()));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Chave de acesso CTe"));
    EXPECT_TRUE(dlg.EChave->isReadOnly());
    EXPECT_EQ(dlg.BFechar->text(), QStringLiteral("Fechar"));
}

TYPED_TEST(ComandosCTe, ReciboSemDadosDaEmpresa)
{
    // Two ways of having no logo: the word Vazio and a path to a file that is not there. In both
    // cases the receipt must still come out with the same sizes and text.
    for (const QString& logo : {QStringLiteral("Vazio"), QStringLiteral(TEST_DATA_DIR "/nao-existe.png")}) {
        SCOPED_TRACE(logo.toStdString());
        auto rel = fiscal::ReciboDoPedido(this->pedido(), logo);
        EXPECT_NEAR(rel->QRReciboFrete.pageSizeMm().width(), 215.9, 0.1);
        EXPECT_NEAR(rel->QRReciboFrete.pageSizeMm().height(), 279.4, 0.1);
        EXPECT_EQ(rel->QRReciboFrete.margins(), QMarginsF(10, 8, 10, 8));
        EXPECT_NEAR(rel->QRImage1->rect.width(), report::px(734), 0.01);
        const QString texto = this->pdfDe(rel->QRReciboFrete);
        for (const char* t : {"Recibo de Frete", "001234", "JOSÉ MOTORISTA", "RUA DO PORTO, 9", "VILA NOVA", "SANTOS",
                              "11000-000", "123.456.789-09", "12.345.678-9", "(13) 9999-0000", "FROTA PRÓPRIA LTDA",
                              "987.654.321-00", "SCANIA", "2019", "ABC1D23", "9BSR4X200K3912345", "Valor Frete",
                              "ASS. DO MOTORISTA", "ATENÇÃO"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
        // Absence means something here only because the loop above proved that text, accents
        // included, can be read from the PDF.
        for (const char* t : {"ÁGUIA", "CONCEIÇÃO", "12.345.678/0001-95", "3333-4444", "123.456.789.110"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(t))) << t;
    }
}

TYPED_TEST(ComandosCTe, ConferenciaComMemoSemQRCode)
{
    // A QR code text is stored, and the conference copy must leave the image empty even so.
    // Simples = 'T' goes with the SIMPLES NACIONAL text expected below.
    this->exec(QStringLiteral("UPDATE Vendas SET Selo = 'Pendente', QRCodeCTe = 'https://exemplo/qr'"));
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET Simples = 'T'"));
    auto rel = fiscal::DACTEConferencia(this->pedido());
    EXPECT_TRUE(rel->QRImageQRCode->image.isNull());
    const QString texto = this->pdfDe(rel->QR_CTe);
    // pdftotext keeps the layout, so the memo's lines come in pieces.
    for (const char* t : {"Documento sem valor fiscal", "Apenas", "conferência de valores", "Proibido",
                          "circular junto com a mercadoria", "SIMPLES NACIONAL"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
}

// Stands for the fiscal code behind the window: records the commands and
// checks keys with the real rule.
class EmissaoRegistrada : public sales::IEmissaoCTe {
public:
    void Emitir(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Emitir ") + p.chave; }
    void Reimprimir(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Reimprimir ") + p.chave; }
    void ConsultarResultado(const sales::PedidoCTe& p) override { chamadas << QStringLiteral("Consultar ") + p.chave; }
    bool ChaveCTeValida(const QString& chave) override { return fiscal::ChaveValida(chave); }
    void MostrarChave(const sales::PedidoCTe& p, QWidget*) override { chamadas << QStringLiteral("Chave ") + p.chave; }
    QStringList chamadas;
};

TYPED_TEST(ComandosCTe, ItensDoMenuNaJanela)
{
    // The recorder takes the place of the shared CT-e handler, so the previous one is kept and put
    // back at the end. The window lives in the inner block and is gone before the recorder is
    // taken out.
    EmissaoRegistrada emissao;
    sales::IEmissaoCTe* anterior = sales::EmissaoCTe();
    sales::DefinirEmissaoCTe(&emissao);
    {
        TFVendas2 w(this->d);
        // Triggers a menu item by its object name. ASSERT leaves only the lambda, so after a
        // missing item the test goes on and still reaches the line that restores the handler.
        auto acionar = [&](const char* nome) {
            QAction* a = w.findChild<QAction*>(QString::fromLatin1(nome));
            ASSERT_NE(a, nullptr) << nome;
            a->trigger();
        };
        auto referenciada = [&] { return this->valor(QStringLiteral("SELECT NFeReferenciada FROM Vendas")).toString(); };

        // F8 on a document that is not pending only says so.
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = '135230000000123'"));
        // The row was changed by SQL outside the window, whose dataset would still hold the old
        // Selo without a refresh.
        w.TVendas.Refresh();
        acionar("ConsultarresultadodoCTE1");
        EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Esta Nfe não está pendente."));
        EXPECT_TRUE(emissao.chamadas.isEmpty());
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = 'Pendente'"));
        w.TVendas.Refresh();
        acionar("ConsultarresultadodoCTE1");
        EXPECT_EQ(emissao.chamadas, QStringList{"Consultar 00001"});

        config::InstalacaoTemporaria ajustes;
        // Aplicar() follows each change to put the edited settings in force; the same menu item
        // then answers with the message or reaches the handler.
        ajustes->CTe = QStringLiteral("Não");
        ajustes.Aplicar();
        acionar("MostrarchaveCTE1");
        EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("CTe não configurado."));
        ajustes->CTe = QStringLiteral("Sim");
        ajustes.Aplicar();
        acionar("MostrarchaveCTE1");
        EXPECT_EQ(emissao.chamadas.last(), u"Chave 00001");

        // Referenced keys as typed: only a valid key (its first 44 characters) is stored.
        struct Caso {
            QString digitado, guardada, mensagem;
        };
        const QString invalida = QStringLiteral("Chave CTe inválida.");
        // The order matters: the first three answers are refused and leave the column empty, the
        // fourth stores the key, and the empty fifth must find that key still there. The refused
        // ones are a key of 43 digits, one with check digit 9 instead of 1, and one with a letter
        // in place of the 5 at offset 20.
        const QList<Caso> casos = {
            {ChaveGuardada.left(43), {}, invalida},
            {ChaveGuardada.left(43) + QLatin1Char('9'), {}, invalida},
            {ChaveGuardada.left(20) + QLatin1Char('A') + ChaveGuardada.mid(21), {}, invalida},
            {ChaveGuardada + QStringLiteral("ABCDEF"), ChaveGuardada, {}},
            {QString(), ChaveGuardada, {}},   // an empty answer keeps the stored key
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado.toStdString());
            // Cleared for each case so that the last message and the first question belong to this
            // answer alone. value(0) below gives an empty entry when no question was asked.
            this->respostas.limpar();
            this->respostas.responder(ui::Botao::OK, c.digitado);
            acionar("CTEreferenciado1");
            EXPECT_EQ(referenciada(), c.guardada);
            EXPECT_EQ(this->respostas.perguntas().value(0).titulo, QStringLiteral("CTe referenciado"));
            if (!c.mensagem.isEmpty()) { EXPECT_EQ(this->respostas.ultimo(), c.mensagem); }
        }
        this->respostas.limpar();
        this->respostas.responder(ui::Botao::Cancelar);
        acionar("CTEreferenciado1");
        EXPECT_EQ(referenciada(), ChaveGuardada);
        EXPECT_EQ(w.TVendas.FieldByName(QStringLiteral("NFeReferenciada")).AsString(), ChaveGuardada);
    }
    sales::DefinirEmissaoCTe(anterior);
}

// Screenshots of the dialogs and the printouts for a person to look at.
TYPED_TEST(ComandosCTe, Capturas)
{
    // Runs only on request and for SQLite alone; the file names do not depend on the database, so
    // a second run would overwrite the pictures.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") || TypeParam::tipo != db::Backend::SQLite) GTEST_SKIP();
    const QString destino = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    fiscal::TFCTECartaCorrecao carta({&this->d, QStringLiteral("00001"), {}});
    carta.ECampoAlterado->setText(QStringLiteral("xMunFim"));
    carta.EValorAlterado->setText(QStringLiteral("SANTOS"));
    carta.show();
    carta.grab().save(destino + QStringLiteral("/48-carta.png"));
    fiscal::TFChaveNFe chave;
    chave.EChave->setText(fiscal::ChaveDoPedido(this->pedido()));
    chave.show();
    chave.grab().save(destino + QStringLiteral("/48-chave.png"));
    auto recibo = fiscal::ReciboDoPedido(this->pedido(), QStringLiteral("Vazio"));
    recibo->QRReciboFrete.prepare();
    recibo->QRReciboFrete.renderPage(0, 100).save(destino + QStringLiteral("/48-recibo.png"));
    // No variable holds the conference copy; the temporary lasts until the end of this statement,
    // after the page has been saved.
    fiscal::DACTEConferencia(this->pedido())->QR_CTe.renderPage(0, 100).save(destino + QStringLiteral("/48-conferencia.png"));
}

}
