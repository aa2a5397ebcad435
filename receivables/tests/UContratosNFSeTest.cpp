// "Emitir NFSe" of the contracts window as a clerk uses it: not configured,
// then two titles in a row, each given the next RPS number and handed to
// the issue, the grid showing the new numbers.
#include "core/Configuracao.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UContratos.h"
#include "stock/TabelasEstoque.h"

#include <QTemporaryDir>
#include <QToolButton>

// Seeds one company, one client, one service and two open titles for each database type. The tests
// open the real window, replace its EmitirNFSe callback with a recorder and press the button, then
// compare the recorded calls, the messages, the grid and the stored counter.
template <class B>
class JanelaContratosNFSe : public coreteste::BancoAplicacao<B> {
protected:
    JanelaContratosNFSe()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        // Set before a window opens, so that the configuration is looked up in an empty temporary
        // folder and not in the one of the machine running the test.
        config::DefinirPastaTrabalho(pasta.path());
        // NFServico holds the last number used: with 7 stored, the first title gets 8.
        this->inserir("Cad_Empresa", {{"RazaoSocial", "AGUIA"}, {"UF", "PR"}, {"NFServico", 7}});
        // The address sits in columns with unrelated names: Banco2 has the street and number,
        // RefPessoal1 the district, RefPessoal2 the city, AG2 the state and CC2 the postal code.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"IBGECidade", "4106902"},
                                       {"Banco2", "RUA XV, 10"}, {"RefPessoal1", "CENTRO"}, {"RefPessoal2", "CURITIBA"},
                                       {"AG2", "PR"}, {"CC2", "80020-000"}});
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        // The key is the last character of the document padded to five places, so "A1" gives
        // "00001".
        for (const char* doc : {"A1", "A2"})
            this->inserir("Contratos", {{"Chave", QString::fromLatin1(doc).right(1).rightJustified(5, u'0')},
                                        {"Documento", doc}, {"Cliente", "C1"}, {"Servico", "S1"}, {"Valor", 100.0},
                                        {"Vencimento", QDate(2026, 12, 20)}});
    }
    void TearDown() override
    {
        // Cleared here because pasta is deleted with the fixture, after TearDown; the global
        // setting would otherwise point to a folder that is gone.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    QTemporaryDir pasta;
};
TYPED_TEST_SUITE(JanelaContratosNFSe, bancoteste::Todos);

TYPED_TEST(JanelaContratosNFSe, NaoConfiguradaEDoisTitulosEmSeguida)
{
    RespostasRoteirizadas respostas;
    auto* w = new TFContratos(this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    auto* botao = w->findChild<QToolButton*>(QStringLiteral("SBNFSe"));
    ASSERT_NE(botao, nullptr);
    QList<std::pair<qint64, bool>> emitidos;
    // Records the flag at the moment of the call, since it is down again once the click returns.
    w->EmitirNFSe = [&](qint64 chave2) { emitidos.append({chave2, w->ProcessandoLote}); };

    // No ini: "Não".
    botao->click();
    EXPECT_EQ(respostas.textos(), QStringList{"NFSe não configurada no arquivo \"Brivanta.ini\""});
    EXPECT_TRUE(emitidos.isEmpty());

    w->NfSe = QStringLiteral("Sim");
    w->TipoNFSe = QStringLiteral("2");
    // Drops the "não configurada" message, so the final comparison counts one notice per issued
    // title.
    respostas.limpar();
    for (int linha = 0; linha < 2; ++linha) {
        w->DBGContratos->setCurrentIndex(w->Modelo().index(linha, TFContratos::CDocumento));
        w->DBGContratos->selectRow(linha);
        // Read before the click, so the issued key is compared with the title marked at that time.
        const qint64 chave2 = w->Marcados().value(0);
        botao->click();
        ASSERT_EQ(emitidos.size(), linha + 1);
        EXPECT_EQ(emitidos[linha].first, chave2);
        EXPECT_TRUE(emitidos[linha].second);   // the batch flag is up while the issue runs
        // 8 + 0 gives "000008" and 8 + 1 gives "000009"; the fixed zeros fit one-digit numbers
        // only.
        EXPECT_EQ(w->Modelo().index(linha, TFContratos::CNFSe).data().toString(),
                  QStringLiteral("00000%1").arg(8 + linha));
    }
    EXPECT_FALSE(w->ProcessandoLote);
    EXPECT_EQ(respostas.textos(), (QStringList{"Nota fiscal de serviço em processo de homologação, favor não esquecer.",
                                               "Nota fiscal de serviço em processo de homologação, favor não esquecer."}));
    // Two titles move the counter from 7 to 9.
    EXPECT_EQ(this->contar("SELECT NFServico FROM Cad_Empresa"), 9);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Contratos WHERE Observacoes = 'NF Serviço'"), 2);
    w->close();
}

// Another workstation's issue of the first title is under way: the clerk is
// told, nothing is numbered or issued, and the grid shows the stored title.
TYPED_TEST(JanelaContratosNFSe, EmissaoEmOutraEstacao)
{
    RespostasRoteirizadas respostas;
    auto* w = new TFContratos(this->d);
    ASSERT_TRUE(janelateste::Abrir(*w));
    QList<qint64> emitidos;
    w->EmitirNFSe = [&](qint64 chave2) { emitidos.append(chave2); };
    w->NfSe = QStringLiteral("Sim");
    w->TipoNFSe = QStringLiteral("1");
    w->DBGContratos->setCurrentIndex(w->Modelo().index(0, TFContratos::CDocumento));
    w->DBGContratos->selectRow(0);
    const qint64 chave2 = w->Marcados().value(0);
    // Written straight to the table after the grid has loaded, so the window still holds the title
    // without a number when the button is pressed. toDb puts the time in the form the backend
    // under test stores.
    this->exec(QStringLiteral("UPDATE Contratos SET NFSe = '000008', EnvioNFSe = ? WHERE Chave2 = ?"),
               {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime::currentDateTime()), chave2});
    w->findChild<QToolButton*>(QStringLiteral("SBNFSe"))->click();
    EXPECT_EQ(respostas.textos(), QStringList{db::staleMessage()});
    EXPECT_TRUE(emitidos.isEmpty());
    // Still 7: a refused issue must not use up a number.
    EXPECT_EQ(this->contar("SELECT NFServico FROM Cad_Empresa"), 7);
    EXPECT_FALSE(w->ProcessandoLote);
    // This number comes from the update above, so it shows that the row was read again.
    EXPECT_EQ(w->Modelo().index(0, TFContratos::CNFSe).data().toString(), QStringLiteral("000008"));
    w->close();
}
