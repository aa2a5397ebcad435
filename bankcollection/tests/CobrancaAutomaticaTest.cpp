// "Cobrança automática" as a clerk starts it from a window: the parameters
// dialog, the list switched and reloaded, the messages.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/CobrancaAutomaticaBanco.h"
#include "bankcollection/Remessa.h"
#include "bankcollection/UConfOperacao3.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class JanelaFalsaCobranca : public receivables::JanelaCobrancaAutomatica {
public:
    explicit JanelaFalsaCobranca(receivables::JanelaCobranca t) : tipo(t) {}
    receivables::JanelaCobranca Tipo() const override { return tipo; }
    QWidget* Pai() override { return nullptr; }
    void MostrarEmAberto() override { passos << QStringLiteral("aberto"); }
    receivables::VisaoCobranca Visao() const override { return visao; }
    void Recarregar() override { passos << QStringLiteral("recarregar"); }

    receivables::JanelaCobranca tipo;
    receivables::VisaoCobranca visao;
    // The list is not cleared between runs, so a second Executar on the same window adds its steps
    // after the first one's.
    QStringList passos;
};

}

template <class B>
class CobrancaAutomaticaJanela : public coreteste::BancoAplicacao<B> {
protected:
    CobrancaAutomaticaJanela() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone; without
        // this check the inserts would go on against a database that may not be ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")},
                                                      {"CGC", QStringLiteral("98.765.432/0001-10")}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("02")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                                                    {"Agencia", QStringLiteral("2145")}, {"DGAgencia", QStringLiteral("1")},
                                                    {"CC", QStringLiteral("5451442")}, {"DGCC", QStringLiteral("3")},
                                                    {"Convenio", QStringLiteral("235418")}, {"Carteira", QStringLiteral("017")}});
        // Accounts 03 and 04 carry just a code and a description, enough for the dialog to list
        // them and pick its fields by bank. A test that confirms with one of them would need the
        // rest filled.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("03")}, {"Descricao", QStringLiteral("Bradesco")}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("04")}, {"Descricao", QStringLiteral("Caixa Econômica Federal")}});
    }
    // A fresh folder for each test, deleted with the fixture, so a file found there was written by
    // that test.
    QTemporaryDir saida;
};

TYPED_TEST_SUITE(CobrancaAutomaticaJanela, bancoteste::Todos);

TYPED_TEST(CobrancaAutomaticaJanela, DialogoMostraOsCamposDoBancoEEnterAvanca)
{
    // The local d is the dialog and hides the fixture's d, which stays reachable as this->d.
    TFConfOperacao3 d(this->d, receivables::JanelaCobranca::Receber);
    // The dialog has to be on screen first: isVisible is false for any child of a hidden window,
    // and the key test below needs focus.
    ASSERT_TRUE(janelateste::Abrir(d));
    EXPECT_EQ(d.windowTitle(), u"Parâmetros");
    EXPECT_EQ(d.LData->text(), u"Emissão limite");
    QStringList itens;
    for (int i = 0; i < d.CBOperacao->count(); ++i) itens << d.CBOperacao->itemText(i);
    EXPECT_EQ(itens, QStringList({u"02 - Banco do Brasil"_qs, u"03 - Bradesco"_qs, u"04 - Caixa Econômica Federal"_qs}));
    EXPECT_TRUE(d.EVariacao->isVisible());
    EXPECT_TRUE(d.CBTipo->isVisible());
    EXPECT_EQ(d.CBTipo->currentText(), u"CBR454");
    d.CBOperacao->setCurrentIndex(1);   // Bradesco: no variation, no layout
    EXPECT_FALSE(d.EVariacao->isVisible());
    EXPECT_FALSE(d.CBTipo->isVisible());
    d.CBOperacao->setCurrentIndex(2);   // Caixa: variation shown but closed
    EXPECT_TRUE(d.EVariacao->isVisible());
    EXPECT_FALSE(d.EVariacao->isEnabled());
    // Going back to Banco do Brasil matters for the end of the test, where Convenio and Carteira
    // must be those of account 02.
    d.CBOperacao->setCurrentIndex(0);
    d.CBOperacao->setFocus();
    janelateste::tecla(d.CBOperacao, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), d.CBOperacao);
    EXPECT_TRUE(d.isVisible());   // Enter never confirms
    d.EVariacao->setText(QStringLiteral("019"));
    d.CBTipo->setCurrentText(QStringLiteral("CNAB400"));
    d.DTPEmissao->setDate(QDate(2026, 12, 10));
    // A picture of the dialog for a person to look at, when asked for.
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        d.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/56-TFConfOperacao3.png"));
    d.BBOK->click();
    // Resultado is an optional, so the test stops here when it is empty instead of reading through
    // it.
    ASSERT_TRUE(d.Resultado().has_value());
    EXPECT_EQ(d.Resultado()->Operacao, u"02");
    EXPECT_EQ(d.Resultado()->Convenio, u"235418");
    EXPECT_EQ(d.Resultado()->Carteira, u"017");
    EXPECT_EQ(d.Resultado()->Variacao, u"019");
    EXPECT_EQ(d.Resultado()->Layout, u"CNAB400");
    EXPECT_EQ(d.Resultado()->DataLimite, QDate(2026, 12, 10));

    TFConfOperacao3 c(this->d, receivables::JanelaCobranca::Contratos);
    EXPECT_EQ(c.LData->text(), u"Vencto. limite");
}

TYPED_TEST(CobrancaAutomaticaJanela, CancelarDeixaAListaEmAbertoERecarrega)
{
    RespostasRoteirizadas respostas;
    CobrancaAutomaticaBanco c(this->d, [this] { return this->saida.path(); });
    // An empty optional is how the dialog reports a cancel.
    c.dialogo = [](receivables::JanelaCobranca, QWidget*) { return std::optional<remessa::ParametrosRemessa>(); };
    JanelaFalsaCobranca j(receivables::JanelaCobranca::Receber);
    c.Executar(j);
    // The switch to the open list takes place even though the clerk cancels, and the reload still
    // follows; no message appears and no file is left.
    EXPECT_EQ(j.passos, QStringList({u"aberto"_qs, u"recarregar"_qs}));
    EXPECT_TRUE(respostas.textos().isEmpty());
    EXPECT_TRUE(QDir(this->saida.path()).isEmpty());
}

TYPED_TEST(CobrancaAutomaticaJanela, ExecutaERecarregaEmCadaSaida)
{
    RespostasRoteirizadas respostas;
    CobrancaAutomaticaBanco c(this->d, [this] { return this->saida.path(); });
    // The date is fixed because it goes into the file name: account 02 on 14/12/2026 gives
    // Cob0214122026.txt.
    c.hoje = [] { return QDate(2026, 12, 14); };
    remessa::ParametrosRemessa p;
    p.Operacao = QStringLiteral("02");
    p.Convenio = QStringLiteral("235418");
    p.Carteira = QStringLiteral("017");
    p.Variacao = QStringLiteral("019");
    p.DataLimite = QDate(2026, 12, 14);
    // p is captured by reference, so a Layout set before a later Executar reaches that run; the
    // optional holds a copy made at the call.
    c.dialogo = [&](receivables::JanelaCobranca, QWidget*) { return std::optional(p); };

    JanelaFalsaCobranca j(receivables::JanelaCobranca::Receber);
    p.Layout = QStringLiteral("CNAB400");
    c.Executar(j);
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso.");
    EXPECT_EQ(j.passos, QStringList({u"aberto"_qs, u"recarregar"_qs}));
    EXPECT_TRUE(QFileInfo::exists(QDir(this->saida.path()).filePath(QStringLiteral("Cob0214122026.txt"))));

    p.Layout = QStringLiteral("SICOB");
    c.Executar(j);
    EXPECT_EQ(respostas.ultimo(), u"Remessa não disponível para Banco do Brasil / SICOB");
    // Two steps from the first run and two from this one: a refused layout still switches the list
    // and reloads it.
    EXPECT_EQ(j.passos.size(), 4);

    // The contract window keeps its view: no switch, the reload only.
    JanelaFalsaCobranca k(receivables::JanelaCobranca::Contratos);
    p.Layout = QStringLiteral("CBR641");
    c.Executar(k);
    EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso.");
    EXPECT_EQ(k.passos, QStringList({u"recarregar"_qs}));
    // The contract window's file begins with Con, so it does not overwrite the Cob file of the
    // same account and day.
    EXPECT_TRUE(QFileInfo::exists(QDir(this->saida.path()).filePath(QStringLiteral("Con0214122026.txt"))));
}
