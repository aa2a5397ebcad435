// The level-7 table against bytes laid out by hand, and read back.
#include "platform/dbf/TabelaDbf.h"

#include <gtest/gtest.h>

using dbf::TabelaDbf;

// The expected header is built by offset, without the class's constants, so a change to one of
// them cannot alter both sides of the comparison.
TEST(TabelaDbf, CabecalhoDescritoresERegistrosByteAByte)
{
    const TabelaDbf t({{QStringLiteral("NomeDeCampoLongo"), 3}, {QStringLiteral("B"), 2}});
    EXPECT_EQ(t.TamanhoCabecalho(), 68 + 2 * 48 + 1);
    EXPECT_EQ(t.TamanhoRegistro(), 6);

    // 68 + 2 * 48 + 1 bytes. The comparison covers the whole array, so a byte not set below must
    // be zero in the header too.
    QByteArray esperado(165, '\0');
    esperado[0] = '\x04';
    esperado[1] = char(124);   // 2024
    esperado[2] = 3;
    esperado[3] = 5;
    esperado[4] = 2;           // two records, little-endian
    // 165 fits the low byte, so the high byte at 9 stays zero.
    esperado[8] = char(165);   // header length
    esperado[10] = 6;          // record length
    esperado[29] = '\x03';
    esperado.replace(32, 8, "DBWINUS0");
    esperado.replace(68, 16, "NomeDeCampoLongo");
    esperado[68 + 32] = 'C';
    esperado[68 + 33] = 3;
    // The second descriptor starts at 68 + 48 = 116, and its type and width lie at the same
    // distances as in the first.
    esperado[116] = 'B';
    esperado[116 + 32] = 'C';
    esperado[116 + 33] = 2;
    esperado[164] = '\x0D';
    EXPECT_EQ(t.Cabecalho(QDate(2024, 3, 5), 2), esperado);

    // Cut to the width, accents in Windows-1252, missing fields blank.
    EXPECT_EQ(t.Registro({QStringLiteral("ação"), QStringLiteral("x")}), QByteArray(" a\xE7\xE3x "));
    EXPECT_EQ(t.Registro({QStringLiteral("a")}), QByteArray(" a    "));

    // Two records are written, matching the count given to the header; the second has no values
    // and must come back as blanks.
    const QByteArray arquivo = t.Cabecalho(QDate(2024, 3, 5), 2) + t.Registro({QStringLiteral("ação"), QStringLiteral("x")})
                               + t.Registro({}) + TabelaDbf::Fim;
    const dbf::Conteudo c = dbf::LerDbf7(arquivo);
    EXPECT_EQ(c.ultimaAtualizacao, QDate(2024, 3, 5));
    EXPECT_EQ(c.registrosCabecalho, 2u);
    EXPECT_EQ(c.driverIdioma, QByteArray("DBWINUS0"));
    // Fatal, because the lines after it index the list.
    ASSERT_EQ(c.campos.size(), 2);
    EXPECT_EQ(c.campos[0].nome, QStringLiteral("NomeDeCampoLongo"));
    ASSERT_EQ(c.registros.size(), 2);
    // The fourth letter was lost to the width of 3, and the blank that padded "x" to 2 is returned
    // with it.
    EXPECT_EQ(c.registros[0], (QStringList{QStringLiteral("açã"), QStringLiteral("x ")}));
    EXPECT_EQ(c.registros[1], (QStringList{QStringLiteral("   "), QStringLiteral("  ")}));

    // A table without records is its header and the end mark.
    EXPECT_TRUE(dbf::LerDbf7(t.Cabecalho(QDate(2024, 3, 5), 0) + TabelaDbf::Fim).registros.isEmpty());
    // The same bytes without the end mark: a file cut off there is refused, not taken for an empty
    // table.
    EXPECT_THROW(dbf::LerDbf7(t.Cabecalho(QDate(2024, 3, 5), 0)), dbf::Erro);
}

// Each refused structure breaks one rule, so a failure points to the check concerned.
TEST(TabelaDbf, EstruturaInvalidaRecusada)
{
    EXPECT_THROW(TabelaDbf({}), dbf::Erro);
    // 33 characters, past the limit of 31 that the next name meets exactly.
    EXPECT_THROW(TabelaDbf({{QStringLiteral("UmNomeDeCampoComMaisDeTrintaEDois"), 1}}), dbf::Erro);
    EXPECT_NO_THROW(TabelaDbf({{QStringLiteral("UmNomeDeCampoComMaisDeTrintaEUm"), 1}}));   // 31
    // "ç" and "ã" are letters to Qt but not ASCII.
    EXPECT_THROW(TabelaDbf({{QStringLiteral("Ação"), 1}}), dbf::Erro);
    // 0 and 255 lie just outside the accepted widths of 1 to 254.
    EXPECT_THROW(TabelaDbf({{QStringLiteral("A"), 0}}), dbf::Erro);
    EXPECT_THROW(TabelaDbf({{QStringLiteral("A"), 255}}), dbf::Erro);
}
