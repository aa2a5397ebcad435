// Who pays the freight and what a party's register row brings.
#include "BancoVendas.h"

#include "sales/Partes.h"

using namespace sales;

// The freight text picks one of the four party codes. A text that matches none of the other three
// parties falls to the recipient, "D", and that covers the empty text, other kinds of payer and
// misspellings.
TEST(Partes, PayerFollowsFretePorConta)
{
    const Partes p{QStringLiteral("R"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("X")};
    struct Caso { const char* frete; const char* pagador; } casos[] = {
        {"Remetente", "R"}, {"Cosignatário", "C"}, {"Redespacho", "X"}, {"Destinatário", "D"},
        {"Tomador de serviço", "D"}, {"", "D"}, {"Expedidor", "D"}, {"Destinátario", "D"},
        {"Emitente do CT-e", "D"}, {"remetente", "D"},   // exact text only
    };
    // The table holds accented text as UTF-8 bytes, so both sides go through fromUtf8 before the
    // exact comparison.
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoDoPagador(QString::fromUtf8(c.frete), p), QString::fromUtf8(c.pagador)) << c.frete;
}

// This rule is stricter than the choice of payer: an empty text makes the recipient pay, yet loads
// no defaults, because the text has to name the very party whose code is being filled in.
TEST(Partes, OnlyTheNamedPayerLoadsItsDefaults)
{
    EXPECT_TRUE(CarregaPadroes(Parte::Destinatario, QStringLiteral("Destinatário")));
    EXPECT_FALSE(CarregaPadroes(Parte::Destinatario, QStringLiteral("Tomador de serviço")));
    EXPECT_FALSE(CarregaPadroes(Parte::Destinatario, QString()));
    EXPECT_TRUE(CarregaPadroes(Parte::Remetente, QStringLiteral("Remetente")));
    EXPECT_FALSE(CarregaPadroes(Parte::Remetente, QStringLiteral("Destinatário")));
    EXPECT_TRUE(CarregaPadroes(Parte::Cosignatario, QStringLiteral("Cosignatário")));
    EXPECT_TRUE(CarregaPadroes(Parte::Redespacho, QStringLiteral("Redespacho")));
    // A payer outside the four parties loads defaults for none of them.
    for (Parte p : {Parte::Remetente, Parte::Destinatario, Parte::Cosignatario, Parte::Redespacho})
        EXPECT_FALSE(CarregaPadroes(p, QStringLiteral("Tomador de serviço")));
}

class Registros : public BancoVendas {};

TEST_F(Registros, DefaultsRateAndPlatesFromTheRegisters)
{
    // The doubled quote is SQL's way of writing the single one in O'Brien. Each charge has its own
    // value, so two swapped columns would show.
    exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, AdValorem, SecCat, Despacho, Pedagio, Outros, "
                        "ValorVol, Ademe, Awb, Prazo) VALUES ('00007', 'O''Brien', 'MG', 0.5, 10, 20.5, 3.25, 4, 1.1, 5, 6, '03')"));
    exec(QStringLiteral("INSERT INTO Cad_ICMS (UF, Aliquota1, Reducao1) VALUES ('MG', 7, 0)"));
    // The second plate is NULL on purpose; it must be read as 0.
    exec(QStringLiteral("INSERT INTO Cad_Vendedor (Vendedor, Nome, PlacaCavalo, PlacaCarreta) VALUES ('00002', 'Zé', 11, NULL)"));

    const PadroesFrete p = LerPadroesFrete(d, QStringLiteral("00007"));
    EXPECT_DOUBLE_EQ(p.adValorem, 0.5);
    EXPECT_EQ(p.secCat, Currency::fromInt(10));
    EXPECT_EQ(p.despacho, Currency::fromCents(2050));
    EXPECT_EQ(p.pedagio, Currency::fromCents(325));
    EXPECT_EQ(p.outros, Currency::fromInt(4));
    // 1.1 has no exact binary form, yet the amount must come out as exactly 110 cents.
    EXPECT_EQ(p.valorVol, Currency::fromCents(110));
    EXPECT_EQ(p.ademe, Currency::fromInt(5));
    EXPECT_EQ(p.awb, Currency::fromInt(6));
    EXPECT_EQ(p.prazo, QStringLiteral("03"));

    // A code that is no client gives zeros; a quote in the code is a value.
    const PadroesFrete vazio = LerPadroesFrete(d, QStringLiteral("9' OR '1'='1"));
    EXPECT_EQ(vazio.secCat, Currency());
    EXPECT_TRUE(vazio.prazo.isEmpty());

    // The rate takes two steps: the client's row gives the state, MG, and the state's row in
    // Cad_ICMS gives 7.
    EXPECT_DOUBLE_EQ(AliquotaICMS(d, QStringLiteral("00007")), 7.0);
    // There is one client in the table, so no WHERE is needed; SP has no row in Cad_ICMS.
    exec(QStringLiteral("UPDATE Cad_Clientes SET UF = 'SP'"));
    EXPECT_DOUBLE_EQ(AliquotaICMS(d, QStringLiteral("00007")), 0.0);   // no row for the state
    // An unknown client has no state to look up and also ends at 0, so a caller can't tell it from
    // a state without a rate.
    EXPECT_DOUBLE_EQ(AliquotaICMS(d, QStringLiteral("99999")), 0.0);

    const PlacasMotorista m = PlacasDoMotorista(d, QStringLiteral("00002"));
    EXPECT_EQ(m.cavalo, 11);
    EXPECT_EQ(m.carreta, 0);
    // An unregistered driver gives 0 as well, the same value as a plate left empty.
    EXPECT_EQ(PlacasDoMotorista(d, QStringLiteral("00009")).cavalo, 0);
}
