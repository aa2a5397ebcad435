// Freight calculation: the sum, ad valorem, base, ICMS and INSS, the
// subtotal of value freight and the total label.
#include "Reais.h"
#include "core/Perfil.h"
#include "sales/CalculoFrete.h"

#include <gtest/gtest.h>
#include <ostream>

using sales::EntradaFrete;

namespace {

struct CasoFrete {
    const char* nome;
    int perfil;
    EntradaFrete e;
    const char *total, *adValorem, *base, *icms, *inss;
};

void PrintTo(const CasoFrete& c, std::ostream* os) { *os << c.nome; }

class Frete : public ::testing::TestWithParam<CasoFrete> {
protected:
    void TearDown() override { perfil::Iniciar(0); }
};

TEST_P(Frete, ValoresCalculados)
{
    const CasoFrete& c = GetParam();
    perfil::Iniciar(c.perfil);
    const sales::ResultadoFrete r = sales::CalcularFrete(c.e);
    EXPECT_EQ(r.totalFrete, R(c.total)) << c.nome;
    EXPECT_EQ(r.adValoremValor, R(c.adValorem)) << c.nome;
    EXPECT_EQ(r.base, R(c.base)) << c.nome;
    EXPECT_EQ(r.icmsValor, R(c.icms)) << c.nome;
    EXPECT_EQ(r.inssValor, R(c.inss)) << c.nome;
}

EntradaFrete entrada(std::initializer_list<std::pair<const char*, const char*>> campos)
{
    EntradaFrete e;
    for (const auto& [campo, v] : campos) {
        const QString n = QString::fromLatin1(campo);
        if (n == u"fretePeso") {
            e.fretePeso = R(v);   // a stored weight subtotal: freight by weight
            e.porPeso = true;
        }
        else if (n == u"freteValor") e.freteValor = R(v);
        else if (n == u"cCadastro") e.cCadastro = R(v);
        else if (n == u"secCat") e.secCat = R(v);
        else if (n == u"despacho") e.despacho = R(v);
        else if (n == u"pedagio") e.pedagio = R(v);
        else if (n == u"ademe") e.ademe = R(v);
        else if (n == u"awb") e.awb = R(v);
        else if (n == u"outros") e.outros = R(v);
        else if (n == u"valorNF") e.valorNF = R(v);
        else if (n == u"adValorem") e.adValorem = QString::fromLatin1(v).toDouble();
        else if (n == u"icms") e.icms = QString::fromLatin1(v).toDouble();
        else if (n == u"inss") e.inss = true;
    }
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Frete,
    ::testing::Values(
        // No NF-e value, ad valorem or components: the stored subtotal plus "F. Valor".
        CasoFrete{"so subtotal", 0, entrada({{"fretePeso", "120.00"}, {"cCadastro", "30.00"}}), "150", "0", "150", "0", "0"},
        // Ad valorem included in the ICMS base: 0.3 % of 10,000.00 + 500.00 at 12 %.
        CasoFrete{"icms com ad valorem", 0,
                  entrada({{"valorNF", "10000"}, {"adValorem", "0.3"}, {"fretePeso", "400"}, {"secCat", "20"},
                           {"despacho", "30"}, {"pedagio", "15"}, {"ademe", "5"}, {"awb", "10"}, {"outros", "20"},
                           {"icms", "12"}}),
                  "500", "30", "530", "63.60", "0"},
        // INSS: 3.3 % to the cent, halves to even (407.385 -> 407).
        CasoFrete{"inss 123.45", 0, entrada({{"cCadastro", "123.45"}, {"inss", ""}}), "123.45", "0", "123.45", "0", "4.07"},
        CasoFrete{"inss 100", 0, entrada({{"cCadastro", "100"}, {"inss", ""}}), "100", "0", "100", "0", "3.30"},
        CasoFrete{"sem inss", 0, entrada({{"cCadastro", "123.45"}}), "123.45", "0", "123.45", "0", "0"},
        // Air cargo: the ad valorem figure counts as an amount and as a percentage;
        // "F. Valor" and Ademe are not summed, the stored FreteValor is.
        CasoFrete{"perfil 427", 427,
                  entrada({{"adValorem", "5"}, {"valorNF", "1000"}, {"cCadastro", "99"}, {"ademe", "7"},
                           {"freteValor", "3"}}),
                  "8", "50", "58", "0", "0"},
        // The ICMS is an amount of tax, to the cent, halves to even:
        // 12 % of 100,125 is 12,015 -> 12,02; of 100,375, 12,045 -> 12,04;
        // 12 % of an ad valorem share of four places (0,3 % of 1.000,05).
        CasoFrete{"icms ao centavo, metade para cima", 0, entrada({{"cCadastro", "100.1250"}, {"icms", "12"}}), "100.1250", "0",
                  "100.1250", "12.02", "0"},
        CasoFrete{"icms ao centavo, metade para baixo", 0, entrada({{"cCadastro", "100.3750"}, {"icms", "12"}}), "100.3750", "0",
                  "100.3750", "12.04", "0"},
        CasoFrete{"icms de base com quatro casas", 0, entrada({{"valorNF", "1000.05"}, {"adValorem", "0.3"}, {"icms", "12"}}), "0",
                  "3.0002", "3.0002", "0.36", "0"},
        CasoFrete{"negativo", 0, entrada({{"outros", "-10"}, {"icms", "12"}}), "-10", "0", "-10", "-1.20", "0"}));

// "F. SubTotal" is the weight freight, or for value freight the "F. Valor"
// amount (stored into `FretePeso`, what the reports read); either way the
// total counts the "F. Valor" once, before and after the posting.
TEST(FretePeso, SubtotalDeCadaModoContadoUmaVez)
{
    const struct {
        const char* modo;
        bool porPeso;
        double peso;
        const char* unitario;
        const char* fValor;
        const char* subtotal;
        const char* base;   // ad valorem 1 % of 1,000.00 included
    } casos[] = {
        {"por peso", true, 12.5, "2.40", "0", "30", "40"},
        {"por peso com F. Valor", true, 12.5, "2.40", "5", "30", "45"},
        {"F. Valor", false, 12.5, "2.40", "250", "250", "260"},
        {"F. Valor sem peso", false, 0, "0", "250", "250", "260"},
        {"nenhum", false, 0, "0", "0", "0", "10"},
    };
    for (const auto& c : casos) {
        const Currency subtotal = sales::FretePesoCalculado(c.porPeso, c.peso, R(c.unitario), R(c.fValor));
        EXPECT_EQ(subtotal, R(c.subtotal)) << c.modo;
        EntradaFrete e = entrada({{"cCadastro", c.fValor}, {"adValorem", "1"}, {"valorNF", "1000"}});
        e.porPeso = c.porPeso;
        const Currency antes = sales::CalcularFrete(e).base;   // nothing stored yet
        e.fretePeso = subtotal;                                 // after the posting
        EXPECT_EQ(sales::CalcularFrete(e).base, R(c.base)) << c.modo;
        if (!c.porPeso) {
            EXPECT_EQ(antes, R(c.base)) << c.modo;
        }
    }
}

TEST(TotalFatura, SoComFreteMarcadoEPerfil244SomaICMS)
{
    sales::ResultadoFrete r;
    r.base = R("530");
    EXPECT_EQ(sales::TextoTotalFatura(r, R("63.60"), false, false), QString());
    EXPECT_EQ(sales::TextoTotalFatura(r, R("63.60"), false, false, true), QStringLiteral("R$ 530,00"));
    EXPECT_EQ(sales::TextoTotalFatura(r, R("63.60"), true, false), QStringLiteral("R$ 530,00"));
    perfil::Iniciar(244);
    EXPECT_EQ(sales::TextoTotalFatura(r, R("63.60"), false, true), QStringLiteral("R$ 593,60"));
    perfil::Iniciar(0);
}

}
