/*
 * Runs the two routines that RegistrarRelatoriosEtiquetas adds to the command table, against a
 * SQLite file with a single client. It checks the message each one ends with, the class stored for
 * that client, and then that a failed statement ends in an error dialog.
 */
#include "URelatoriosEtiquetasTeste.h"

#include "registrations/URelatoriosEtiquetas.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

namespace {

// The menu routines run on the program's main database and end with their
// own message; an error reaches the error dialog instead.
TEST(RotinasDoMenu, CurvaEClasseComSuasMensagens)
{
    registrations::RegistrarRelatoriosEtiquetas();
    ASSERT_TRUE(comandos::Registrado(QStringLiteral("CurvaABCProdutos")));
    ASSERT_TRUE(comandos::Registrado(QStringLiteral("CriarClasseClientes")));

    QTemporaryDir pasta;
    db::Database& d = bd::Bancos().Database1;
    QString motivo;
    ASSERT_TRUE(etiquetas_teste::Abrir(d, db::Backend::SQLite, pasta, &motivo)) << motivo.toStdString();
    etiquetas_teste::InserirCliente(d, {"00001", "Ana", QVariant()});

    // Must exist before the first command runs, since the messages asserted below are read back
    // from it.
    RespostasRoteirizadas respostas;
    EXPECT_EQ(comandos::CriarJanela(QStringLiteral("CurvaABCProdutos")), nullptr);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso"));
    comandos::CriarJanela(QStringLiteral("CriarClasseClientes"));
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
    // The client was inserted with no sales and no receivables, and the routine gives it class N.
    EXPECT_EQ(etiquetas_teste::Valor(d, "Cad_Clientes", "Banco1", "Cliente", "00001").toString(), QStringLiteral("N"));

    // Clearing first makes the count below cover the failing run alone: the dropped table gives
    // exactly one dialog, of the error type.
    respostas.limpar();
    db::sql::execDirect(d, QStringLiteral("DROP TABLE CAReceber"));
    comandos::CriarJanela(QStringLiteral("CriarClasseClientes"));
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Erro);
    d.close();
}

}  // namespace
