// Synthetic forecasts: sums of the analytic accounts below each synthetic
// account, where "below" means the code followed by ".".
#include "BancoCadastros.h"
#include "core/Comandos.h"
#include "registrations/Consultas.h"
#include "registrations/PrevisaoSinteticas.h"

namespace {

// The point is what separates the levels: "1.10" and "1.11" begin with "1.1" yet are its siblings,
// while "1.1.01" is below it. An account is not below itself, and "1.1." with nothing after the
// point does not count either.
TEST(ContaAbaixo, CodeFollowedByAPoint)
{
    const struct { const char* conta; const char* sintetica; bool abaixo; } casos[] = {
        {"1.1.01", "1.1", true}, {"1.1.01.003", "1", true}, {"1.10", "1.1", false}, {"1.11", "1.1", false},
        {"1.1", "1.1", false},   {"1.1.", "1.1", false},    {"2.1.01", "1.1", false}, {"1.1X01", "1.1", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(registrations::ContaAbaixo(QLatin1String(c.conta), QLatin1String(c.sintetica)), c.abaixo)
            << c.conta << " / " << c.sintetica;
}

class PrevisaoSinteticas : public BancoCadastros {
protected:
    // The code doubles as the description. Without a limit the column is left out of the insert,
    // which is how an account with no forecast is set up.
    void conta(const char* codigo, const char* movimento, std::optional<double> limite)
    {
        bancoteste::Valores v{{"Despesa", codigo}, {"Descricao", codigo}, {"Movimento", movimento}};
        if (limite) v["Limite"] = *limite;
        inserir(QStringLiteral("Despesas"), v);
    }
    QVariant limite(const char* codigo)
    {
        return valor(QStringLiteral("SELECT Limite FROM Despesas WHERE Despesa = ?"), {QLatin1String(codigo)});
    }
};

// The synthetic accounts start with figures of their own, such as 999 and 7, to show that these
// are replaced and never added in.
TEST_F(PrevisaoSinteticas, SumsTheAnalyticAccountsBelowEachSyntheticAccount)
{
    conta("1", "F", 999.0);
    conta("1.1", "F", 7.0);
    conta("1.1.01", "T", 100.0);
    conta("1.1.02", "T", 50.25);
    conta("1.10", "F", std::nullopt);
    conta("1.10.01", "T", 30.0);
    conta("1.11", "T", 1000.0);   // analytic, but not below "1.1"
    conta("2", "F", 5.0);         // nothing below it
    conta("3", "F", 5.0);
    conta("3.1", "T", std::nullopt);   // below, without a forecast

    registrations::AtualizarPrevisaoSinteticas(d);

    // 100 + 50.25: the 1000 of "1.11" stays out although its code begins with "1.1".
    EXPECT_DOUBLE_EQ(limite("1.1").toDouble(), 150.25);
    EXPECT_DOUBLE_EQ(limite("1.10").toDouble(), 30.0);
    // 100 + 50.25 + 30 + 1000; the subtotals of "1.1" and "1.10" are not counted a second time.
    EXPECT_DOUBLE_EQ(limite("1").toDouble(), 1180.25);   // higher up: every analytic account below it
    // With nothing to sum the old 5 gives way to null, not to zero; "3" shows the same for an
    // account whose only child has no forecast.
    EXPECT_TRUE(limite("2").isNull());
    EXPECT_TRUE(limite("3").isNull());
    EXPECT_DOUBLE_EQ(limite("1.1.01").toDouble(), 100.0);   // analytic accounts are left alone
}

TEST_F(PrevisaoSinteticas, TheRegisteredRoutineReopensTheAccountsDataset)
{
    conta("4", "F", std::nullopt);
    conta("4.01", "T", 12.0);
    // Opened before the routine runs, so that finding 12 in it afterwards shows the dataset was
    // read again.
    modulo().TDespesas.Open();
    ConsultasRegistradas registro;
    ASSERT_TRUE(comandos::Registrado(QStringLiteral("AtualizarPrevisaoSinteticas")));
    // The command does its work inside this call and yields null, since it has no window to show.
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("AtualizarPrevisaoSinteticas")), nullptr);
    ASSERT_TRUE(DataModule1->TDespesas.Locate(QStringLiteral("Despesa"), QStringLiteral("4")));
    EXPECT_EQ(DataModule1->TDespesas.FieldByName(QStringLiteral("Limite")).AsCurrency(), Currency::fromInt(12));
    EXPECT_TRUE(respostas.textos().isEmpty());
}

}
