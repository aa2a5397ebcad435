/*
 * Checks how a named connection resolves: to the main database by default, or to its own once the
 * settings file has a section for it.
 */
#include "core/tests/Instalacao.h"
#include "platform/testsupport/QStringTeste.h"

#include <QSqlQuery>

class ConexoesNomeadas : public InstalacaoTeste {};

TEST_F(ConexoesNomeadas, WindowsDatabasesAreTheMainOneUnlessTheSettingsNameAnother)
{
    iniPadrao();
    auto r = config::LerConfiguracaoInicial();
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(bd::ConectarBancos(r.valores, bd::Bancos()), QString());
    db::Database& principal = bd::Bancos().Database1;
    for (const QString& nome : {bd::ConexaoTabelaPrecos, bd::ConexaoEmpresa2, bd::ConexaoFilial, bd::ConexaoSorquil})
        EXPECT_EQ(&bd::BancoNomeado(nome), &principal) << nome.toStdString();

    // Filial already resolved to the main database above; the file written now still counts at the
    // next lookup, and its relative path starts at the installation folder.
    escrever(bd::ArquivoConexoes, "[Filial]\r\nTipo=SQLite\r\nArquivo=dados/filial.sqlite\r\n");
    db::Database& filial = bd::BancoNomeado(bd::ConexaoFilial);
    EXPECT_NE(&filial, &principal);
    EXPECT_EQ(filial.params().location, caminho(u"dados/filial.sqlite"_qs));
    EXPECT_TRUE(filial.isOpen());
    EXPECT_EQ(&bd::BancoNomeado(bd::ConexaoSorquil), &principal);

    bd::FecharBancos(bd::Bancos());
    EXPECT_FALSE(filial.isOpen());
}
