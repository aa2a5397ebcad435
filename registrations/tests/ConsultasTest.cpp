// What the registrations register, and the bank operation columns that
// bank collection reads.
#include "BancoCadastros.h"
#include "core/Comandos.h"
#include "registrations/Consultas.h"
#include "registrations/PrazosRecebimento.h"

#include <QDialog>
#include <memory>

namespace {

// Drives the registrations from outside: windows are made by name through the command registry or
// by clicking real buttons, and bank operations and payment terms are written to the database and
// read back by SQL or through the shared data module. The fixture adds nothing of its own to its
// base, whose helpers do the inserting and reading. The registration object has to exist before a
// window is asked for by name, and the data module before the windows that work over it.
class Consultas : public BancoCadastros {};

TEST_F(Consultas, EveryWindowIsRegisteredAndOpensOverTheDataModule)
{
    ConsultasRegistradas registro;
    modulo();
    const QStringList janelas = {"TFClientes", "TFFornecedores2", "TFGrupos2", "TFPlanoContas", "TFServicos",
                                 "TFCadastroICMS", "TFCadastroIS", "TFPlacas"};
    for (const QString& nome : janelas) {
        std::unique_ptr<QWidget> w(comandos::CriarJanela(nome));
        ASSERT_NE(w, nullptr) << nome.toStdString();
        // The cast also proves the kind of window, not just that the name is known.
        EXPECT_NE(qobject_cast<QDialog*>(w.get()), nullptr) << nome.toStdString();
    }
    // This command is a routine, not a window, so its presence is checked without running it.
    EXPECT_TRUE(comandos::Registrado(QStringLiteral("AtualizarPrevisaoSinteticas")));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
}

TEST_F(Consultas, NewBankOperationGetsCollectionDefaultsAndKeepsWideFields)
{
    TDataModule1& m = modulo();
    m.TOperacoes.Open();
    m.TOperacoes.Insert();
    m.TOperacoes.FieldByName(QStringLiteral("Descricao")).SetAsString(QStringLiteral("Banco do Brasil"));
    // Twenty digits exceed a signed 64-bit integer (about 9.2e18) and a double's precision, so the
    // value survives whole only if it is kept as text.
    m.TOperacoes.FieldByName(QStringLiteral("Convenio")).SetAsString(QStringLiteral("12345678901234567890"));
    ASSERT_TRUE(m.TOperacoes.Post());
    // The test set no operation code: the first row of the table is expected under '01'.
    EXPECT_EQ(valor(QStringLiteral("SELECT Convenio FROM Operacoes WHERE Operacao = '01'")).toString(),
              QStringLiteral("12345678901234567890"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Cartorio FROM Operacoes WHERE Operacao = '01'")).toString(), QStringLiteral("F"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DiasProtesto FROM Operacoes WHERE Operacao = '01'")).toInt(), 5);
    EXPECT_EQ(valor(QStringLiteral("SELECT Posto FROM Operacoes WHERE Operacao = '01'")).toString(), QStringLiteral("07"));
    // A row written by hand gets the same branch post from the database.
    inserir(QStringLiteral("Operacoes"), {{"Operacao", "03"}});
    EXPECT_EQ(valor(QStringLiteral("SELECT Posto FROM Operacoes WHERE Operacao = '03'")).toString(), QStringLiteral("07"));
}

TEST_F(Consultas, PaymentMethodTermsAndRatesOfAllTwelveInstalments)
{
    bancoteste::Valores v{{"Faturador", "01"}, {"Descricao", "Boleto 30/60"}};
    // Zero days is a real term and must stay distinct from an instalment with no term, such as the
    // third, left null here.
    v["Prazo01"] = 0.0;
    v["Prazo02"] = 30.0;
    v["Prazo12"] = 330.0;
    v["Taxa02"] = 1.5;
    v["Taxa12"] = 9.0;
    inserir(QStringLiteral("Cad_Faturadores"), v);
    TDataModule1& m = modulo();
    m.TFaturadores.Open();
    const auto p = registrations::PrazosRecebimento(m.TFaturadores);
    // The array counts from 0 and the columns from 1: Prazo01 is p[0], Prazo12 is p[11].
    EXPECT_EQ(p[0].dias, 0.0);
    EXPECT_EQ(p[1].dias, 30.0);
    EXPECT_DOUBLE_EQ(p[1].taxa, 1.5);
    EXPECT_FALSE(p[2].dias.has_value());
    // A missing rate reads as zero, while a missing term stays without a value.
    EXPECT_DOUBLE_EQ(p[2].taxa, 0.0);
    EXPECT_EQ(p[11].dias, 330.0);
    EXPECT_DOUBLE_EQ(p[11].taxa, 9.0);
    EXPECT_EQ(registrations::CampoPrazo(12), QStringLiteral("Prazo12"));
    EXPECT_EQ(registrations::CampoTaxa(1), QStringLiteral("Taxa01"));
}

}

#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "registrations/Regras.h"
#include "registrations/UCadastros.h"
#include "registrations/UPlacas.h"

#include <QTimer>
#include <QToolButton>

namespace {

// The registrations window's buttons open these windows and run the
// forecast routine through the command registry.
TEST_F(Consultas, RegistrationsWindowButtonsReachTheseWindows)
{
    inserir(QStringLiteral("Despesas"), {{"Despesa", "5"}, {"Movimento", "F"}});
    // The parent account has no limit of its own; the forecast routine must bring the 40 of 5.01
    // up to 5.
    inserir(QStringLiteral("Despesas"), {{"Despesa", "5.01"}, {"Movimento", "T"}, {"Limite", 40.0}});
    config::DefinirPastaTrabalho(pasta.path());
    perfil::Iniciar(0);
    TDataModule1& m = modulo();
    registrations::InstalarRegras(m);
    ConsultasRegistradas registro;
    {
        TFCadastros w;
        w.resize(1013, 700);
        w.show();
        auto* previsao = w.findChild<QToolButton*>(QStringLiteral("SBAtualizarPrevisao"));
        ASSERT_NE(previsao, nullptr);
        previsao->click();
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Limite FROM Despesas WHERE Despesa = '5'")).toDouble(), 40.0);

        QString aberta;
        // Queued before the click because a modal window holds the click until it closes: the
        // timer fires inside the modal's own event loop, notes the class name and closes it.
        QTimer::singleShot(0, [&aberta] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                aberta = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        auto* placas = w.findChild<QToolButton*>(QStringLiteral("BitBtn3"));
        ASSERT_NE(placas, nullptr);
        placas->click();
        EXPECT_EQ(aberta, QStringLiteral("TFPlacas"));
        w.close();
    }
    config::DefinirPastaTrabalho({});
    // Neither button may have fallen back to the message for a command that is not registered.
    EXPECT_FALSE(respostas.contem(comandos::MensagemIndisponivel));
}

}
