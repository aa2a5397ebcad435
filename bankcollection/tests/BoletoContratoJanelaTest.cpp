// "Imprimir duplicata / boleto" of the contracts window and "E-mail" of the
// receivables list as a clerk uses them: two titles in a row, each keeping
// its own number, a cancelled dialog that changes nothing, and a mail
// setting that stops the run before anything is sent.
#include "bankcollection/BoletoContrato.h"
#include "bankcollection/EmissaoDuplicataBanco.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UContratos.h"
#include "sales/TabelasVendas.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace emissaoboleto;

namespace {

// The papers are counted, not printed.
class SaidaJanelaContrato : public SaidaCobranca {
public:
    // Returning true tells the run that the paper went out, so it completes as after a real print
    // and the test can look at what it stored.
    bool Imprimir(report::Report&, QString*) override
    {
        ++impressos;
        return true;
    }
    int impressos = 0;
};

// The fixture registers one slip printer as the contracts window's hook and takes it away in
// TearDown. The window under test reaches the printer through that hook, so a click runs the real
// code with a scripted dialog and a counted output.
template <class B>
class BoletoContratoJanela : public coreteste::BancoAplicacao<B> {
protected:
    BoletoContratoJanela() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The working folder is set for the whole process, so it points to a temporary directory
        // here and is reset in TearDown.
        config::DefinirPastaTrabalho(pasta.path());
        this->Entrar(QStringLiteral("ANA"));
        this->inserir("Cad_Empresa", {{"RazaoSocial", "Transportadora Exemplo Ltda"}});
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BRADESCO"}, {"PreImpresso", "F"}, {"NN", 100},
                                    {"Agencia", "1234"}, {"CC", "0012345"}, {"Carteira", "09"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        emissao = std::make_unique<EmissaoBoletoContratoBanco>(saida, &this->d);
        emissao->hoje = QDate(2026, 12, 14);
        // The answer is read from the member at each call, not copied now. A test can therefore
        // change it between two clicks; an empty optional stands for a cancelled dialog.
        emissao->escolherConta = [this](QWidget*) { return conta; };
        emissao->pastaLogos = [] { return QString(); };
        // The hook receives a bare pointer while the fixture keeps ownership, so the registration
        // must be withdrawn before the fixture is destroyed.
        receivables::DefinirEmissaoBoletoContrato(emissao.get());
    }
    void TearDown() override
    {
        // Both hooks are cleared whichever test ran. The e-mail test registers a local object that
        // is already gone at this point, and the next test must not find its pointer.
        receivables::DefinirEmissaoBoletoContrato(nullptr);
        receivables::DefinirEmissaoDuplicata(nullptr);
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    QString nossoNumero(const char* documento)
    {
        // The result is trimmed because the column may come back padded. The lookup goes by
        // document, so documents must differ within a test.
        return this->valor("SELECT NossoNumero FROM Contratos WHERE Documento = ?", {QString::fromLatin1(documento)})
            .toString()
            .trimmed();
    }
    QTemporaryDir pasta;
    SaidaJanelaContrato saida;
    std::unique_ptr<EmissaoBoletoContratoBanco> emissao;
    std::optional<QString> conta = QStringLiteral("02");
};

TYPED_TEST_SUITE(BoletoContratoJanela, bancoteste::Todos);

TYPED_TEST(BoletoContratoJanela, DoisTitulosSeguidosECancelar)
{
    RespostasRoteirizadas respostas;
    // Both títulos share the same Chave and client; the document tells them apart here, and Chave2
    // identifies the row in the window.
    for (const char* doc : {"1", "2"})
        this->inserir("Contratos", {{"Chave", "00001"}, {"Cliente", "C1"}, {"Documento", doc}, {"Valor", 10},
                                    {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", QDate(2026, 12, 20)}});
    auto* w = new TFContratos(this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    // The button is fetched by its control name; the cast gives null if the name is missing or
    // belongs to another kind of widget, and the assertion stops before the click.
    auto* b = qobject_cast<QToolButton*>(w->Controle(QStringLiteral("SBBoleto")));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toolTip(), u"Imprimir duplicata / boleto");

    // Moves the window's current record as a clerk would by selecting a row, because the button
    // works on the current record.
    const auto irPara = [&](const char* doc) {
        const qint64 chave2 =
            this->valor("SELECT Chave2 FROM Contratos WHERE Documento = ?", {QString::fromLatin1(doc)}).toLongLong();
        w->TContratos.Locate(QStringLiteral("Chave2"), chave2);
    };
    // The account's counter starts at 100. The first click takes 100 and the second 101, which
    // leaves 102 behind.
    irPara("1");
    b->click();
    irPara("2");
    b->click();
    EXPECT_EQ(this->saida.impressos, 2) << respostas.textos().join(u'|').toStdString();
    // Each title its own number: the second never writes into the first.
    EXPECT_TRUE(this->nossoNumero("1").startsWith(u"00000000100-"));
    EXPECT_TRUE(this->nossoNumero("2").startsWith(u"00000000101-"));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Portador = '02'"), 2);
    EXPECT_FALSE(w->ProcessandoLote);   // raised for each run, given back

    // The dialog cancelled: nothing printed, nothing stored.
    this->conta = std::nullopt;
    irPara("1");
    b->click();
    EXPECT_EQ(this->saida.impressos, 2);
    // Still 102 after the third click: a cancelled dialog must not use up a number, or the bank's
    // sequence would show a gap.
    EXPECT_EQ(this->contar("SELECT NN FROM Operacoes WHERE Operacao = '02'"), 102);
    // The screenshot is written only when the variable names a folder, so a normal run leaves no
    // picture behind.
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w->grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/60-TFContratos-boleto.png"));
    w->close();
}

TYPED_TEST(BoletoContratoJanela, EmailComPortaInvalidaNaoEnviaNada)
{
    RespostasRoteirizadas respostas;
    // The port is stored as text, and "vinte" cannot be read as a number. Aplicar puts the changed
    // settings in force before the window is opened.
    config::InstalacaoTemporaria ajustes;
    ajustes->EMailPorta = u"vinte"_qs;
    ajustes.Aplicar();
    // The título has its number, bearer and charge date already, and the client has no e-mail
    // address filled in. The expected message is nevertheless the one about the settings, so these
    // are checked first.
    this->inserir("CAReceber", {{"Chave", "000001"}, {"Cliente", "C1"}, {"Documento", "D1"},
                                {"NossoNumero", "000000001"}, {"Cobranca", QDate(2026, 12, 2)},
                                {"Emissao", QDate(2026, 11, 1)}, {"Vencimento", QDate(2026, 12, 20)},
                                {"Valor", 10}, {"Portador", "02"}});
    // Declared before the window, so it is destroyed after it and the registered pointer stays
    // valid as long as the window exists.
    EmissaoDuplicataBanco duplicatas(this->saida);
    receivables::DefinirEmissaoDuplicata(&duplicatas);
    TFCARBaixa w(this->d, nullptr, QDate(2026, 12, 14));
    ASSERT_TRUE(janelateste::Abrir(w));
    QToolButton* b = w.Botao("SBEMail");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->toolTip(), u"Enviar email de cobrança");
    b->click();
    EXPECT_EQ(respostas.ultimo(), u"Configuração de e-mail inválida");
    // No follow-up record may exist, since one would claim that the client had been contacted.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM AcompanhamentoCobranca"), 0);
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/60-TFCARBaixa-email.png"));
}

}  // namespace
