// Search patterns and the lookups' SQL: the user's text is a bound value,
// its % and _ are literal, blanks in the service boxes stand for any text.
#include "registrations/Localizar.h"

#include <gtest/gtest.h>

using namespace localizar;

TEST(Localizar, PatternsEscapeWildcardsOfTheText)
{
    // In these literals a doubled backslash is a single one in the pattern, so "50%" becomes
    // %50\%%. The two columns differ only for "rua sul", where the blank turns into a wildcard for
    // the word search. An empty text leaves the bare %%.
    const struct { const char* texto; const char* contem; const char* palavras; } casos[] = {
        {"silva", "%silva%", "%silva%"},
        {"50%", "%50\\%%", "%50\\%%"},
        {"a_b", "%a\\_b%", "%a\\_b%"},
        {"rua sul", "%rua sul%", "%rua%sul%"},
        {"c:\\x", "%c:\\\\x%", "%c:\\\\x%"},
        {"", "%%", "%%"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PadraoContem(QString::fromUtf8(c.texto)), QString::fromUtf8(c.contem)) << c.texto;
        EXPECT_EQ(PadraoPalavras(QString::fromUtf8(c.texto)), QString::fromUtf8(c.palavras)) << c.texto;
    }
}

TEST(Localizar, ClientSearchIsABoundValueAndTheOrderAFixedLine)
{
    // The order and the searched field are independent: sorted by Fone, searched in Nome. The
    // value is upper-cased because it is compared with UPPER(Nome).
    const Consulta c = ConsultaClientes(OrdemClientes::Telefone, {true, OrdemClientes::Nome, QStringLiteral("O'Hara")});
    EXPECT_FALSE(c.sql.contains(QStringLiteral("O'Hara")));
    EXPECT_TRUE(c.sql.contains(QStringLiteral("AND UPPER(Nome) LIKE :Busca ESCAPE '\\'")));
    EXPECT_TRUE(c.sql.endsWith(QStringLiteral("ORDER BY Fone")));
    EXPECT_EQ(c.parametros.value(QStringLiteral("Busca")).toString(), QStringLiteral("%O'HARA%"));

    // Without a search both the placeholder and its value must be gone, so that neither is left
    // without the other.
    const Consulta semBusca = ConsultaClientes(OrdemClientes::Codigo, {});
    EXPECT_TRUE(semBusca.parametros.isEmpty());
    EXPECT_FALSE(semBusca.sql.contains(QStringLiteral(":Busca")));
    EXPECT_TRUE(semBusca.sql.endsWith(QStringLiteral("ORDER BY Cliente")));
}

TEST(Localizar, ServiceBoxesNarrowTogether)
{
    BuscaServicos b;
    b.descricao = QStringLiteral("troca oleo");
    b.referencia = QStringLiteral("R_1");
    b.ordem = CampoServico::Referencia;
    b.grupo = QStringLiteral("0002");
    // Only filled boxes add a condition. The product and application boxes were left empty, so
    // their placeholders must not appear.
    const Consulta c = ConsultaServicos(b);
    EXPECT_TRUE(c.sql.contains(QStringLiteral("UPPER(Cad_Produtos.Descricao) LIKE :Descricao")));
    EXPECT_TRUE(c.sql.contains(QStringLiteral("UPPER(Cad_Produtos.Referencia) LIKE :Referencia")));
    EXPECT_FALSE(c.sql.contains(QStringLiteral(":Produto")));
    EXPECT_FALSE(c.sql.contains(QStringLiteral(":Aplicacao")));
    EXPECT_TRUE(c.sql.contains(QStringLiteral("Cad_Produtos.Grupo = :Grupo")));
    EXPECT_TRUE(c.sql.endsWith(QStringLiteral("ORDER BY Cad_Produtos.Referencia")));
    // Both rules at work: the blank becomes a wildcard, while the typed underscore is escaped and
    // matches only itself.
    EXPECT_EQ(c.parametros.value(QStringLiteral("Descricao")).toString(), QStringLiteral("%TROCA%OLEO%"));
    EXPECT_EQ(c.parametros.value(QStringLiteral("Referencia")).toString(), QStringLiteral("%R\\_1%"));
}
