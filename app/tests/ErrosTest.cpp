// Every error meant for the clerk, whichever layer throws it, gives its text
// through the one accessor, and a clerk's action run by ui::ExecutarAcao
// shows that text once; only a row changed by another workstation makes the
// window read its rows again.
#include "core/RegistroFixo.h"
#include "exchange/ExportacaoContabil.h"
#include "finance/Cheques.h"
#include "fiscal/ArquivoSEF.h"
#include "fiscal/ErroFiscal.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/dbf/TabelaDbf.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/Mensagens.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct CasoErro {
    const char* nome;
    std::function<void()> lancar;
    QString texto;     // what the clerk reads
    bool releitura;    // the window reads its rows again
};

QList<CasoErro> casos()
{
    const QString texto = QStringLiteral("Mensagem ao usuário: ç, ã, é.");
    return {
        {"db::Error", [=] { throw db::Error(texto, QStringLiteral("detalhe do driver")); }, texto, false},
        {"db::Stale", [] { throw db::Stale(QStringLiteral("Vendas")); }, db::staleMessage(), true},
        {"RegistroFixo::Erro", [=] { throw RegistroFixo::Erro(texto); }, texto, false},
        {"dbf::Erro", [=] { throw dbf::Erro(texto); }, texto, false},
        {"exportacao::Erro", [=] { throw exportacao::Erro(texto); }, texto, false},
        {"fiscal::ErroFiscal", [=] { throw fiscal::ErroFiscal(texto); }, texto, false},
        {"fiscal::ErroSEF", [=] { throw fiscal::ErroSEF(texto); }, texto, false},
        {"ErroComMensagem", [=] { throw ErroComMensagem(texto); }, texto, false},
    };
}

TEST(Erros, CadaTipoDaSeuTextoPeloMesmoAcessorEAAcaoMostraOUmaVez)
{
    for (const CasoErro& c : casos()) {
        SCOPED_TRACE(c.nome);
        try {
            c.lancar();
            ADD_FAILURE() << "nada lançado";
        } catch (const ErroComMensagem& e) {
            EXPECT_EQ(e.mensagem(), c.texto);
            // what() keeps at least the clerk's text (the database adds its detail).
            EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(c.texto));
        }

        RespostasRoteirizadas respostas;
        int releituras = 0;
        bool depois = false;
        const bool concluiu = ui::ExecutarAcao(
            [&] {
                c.lancar();
                depois = true;
            },
            [&] { ++releituras; });
        EXPECT_FALSE(concluiu);
        EXPECT_FALSE(depois);
        EXPECT_EQ(respostas.textos(), QStringList{c.texto});
        ASSERT_EQ(respostas.perguntas().size(), 1);
        EXPECT_EQ(respostas.perguntas().first().tipo, ui::Pergunta::Tipo::Erro);
        EXPECT_EQ(releituras, c.releitura ? 1 : 0);
    }
}

// A cheque taken by another workstation is a database error for the action
// that catches nothing of its own: its message is shown, the rows are not
// read again.
TEST(Erros, ChequeDeOutraEstacaoEUmErroDeBanco)
{
    RespostasRoteirizadas respostas;
    int releituras = 0;
    finance::PropostaCheque nova;
    EXPECT_FALSE(ui::ExecutarAcao([&] { throw finance::ChequeUsadoEmOutraEstacao(QStringLiteral("123"), nova); },
                                  [&] { ++releituras; }));
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_FALSE(respostas.ultimo().isEmpty());
    EXPECT_EQ(releituras, 0);
}

TEST(Erros, AcaoSemErroConcluiSemMensagemNemReleitura)
{
    RespostasRoteirizadas respostas;
    int releituras = 0;
    bool feito = false;
    EXPECT_TRUE(ui::ExecutarAcao([&] { feito = true; }, [&] { ++releituras; }));
    EXPECT_TRUE(feito);
    EXPECT_TRUE(respostas.textos().isEmpty());
    EXPECT_EQ(releituras, 0);
}

// An action that gives a value: the value when it runs to its end, the
// caller's fallback after the error was shown.
TEST(Erros, AcaoComValorDaOValorOuOQueOChamadorDeuParaAFalha)
{
    RespostasRoteirizadas respostas;
    EXPECT_EQ(ui::ExecutarAcao([] { return 7; }, -1), 7);
    EXPECT_TRUE(respostas.textos().isEmpty());
    for (const CasoErro& c : casos()) {
        SCOPED_TRACE(c.nome);
        respostas.limpar();
        EXPECT_EQ(ui::ExecutarAcao([&]() -> QString { c.lancar(); return QStringLiteral("feito"); },
                                   QStringLiteral("falhou")),
                  QStringLiteral("falhou"));
        EXPECT_EQ(respostas.textos(), QStringList{c.texto});
    }
}

// The rows read again after a stale row can fail in their turn: that error
// is shown too and the action still counts as not done.
TEST(Erros, FalhaAoRelerAposRegistroAlteradoTambemEMostrada)
{
    RespostasRoteirizadas respostas;
    const QString falha = QStringLiteral("Não foi possível ler a tabela.");
    EXPECT_FALSE(ui::ExecutarAcao([] { throw db::Stale(); }, [&] { throw db::Error(falha); }));
    EXPECT_EQ(respostas.textos(), (QStringList{db::staleMessage(), falha}));
}

// A fault of the program itself (no message for the clerk) is not turned
// into an error box: it goes on to the caller.
TEST(Erros, FalhaSemMensagemAoUsuarioNaoEEngolida)
{
    RespostasRoteirizadas respostas;
    EXPECT_THROW(ui::ExecutarAcao([] { throw std::logic_error("índice fora da lista"); }), std::logic_error);
    EXPECT_TRUE(respostas.textos().isEmpty());
}

}
