/*
 * Checks the message boxes against scripted answers: the replies are queued first, each box takes
 * the next one, and the recorder then tells which caption, text and buttons were shown.
 */
#include "platform/testsupport/QStringTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/Mensagens.h"

#include <gtest/gtest.h>

TEST(Mensagens, CaptionGivenByTheCallerOrByTheKindOfBox)
{
    RespostasRoteirizadas respostas;
    respostas.responder(ui::Botao::OK);
    respostas.responder(ui::Botao::Nao);
    respostas.responder(ui::Botao::Sim);
    respostas.responder(ui::Botao::OK);

    EXPECT_EQ(ui::MessageDlg(u"Gravado."_qs, ui::TipoMensagem::Informacao, {ui::Botao::OK}, u"INFORMAÇÃO"_qs), ui::Botao::OK);
    EXPECT_EQ(respostas.ultimoTitulo(), u"INFORMAÇÃO"_qs);
    EXPECT_FALSE(ui::Confirmar(u"Excluir o título?"_qs, u"CONFIRMAÇÃO"_qs));
    EXPECT_EQ(respostas.ultimoTitulo(), u"CONFIRMAÇÃO"_qs);
    EXPECT_EQ(respostas.ultimo(), u"Excluir o título?"_qs);
    // A confirmation offers Sim before Não, and only Sim makes it return true.
    EXPECT_EQ(respostas.perguntas().last().botoes, (QList<ui::Botao>{ui::Botao::Sim, ui::Botao::Nao}));

    // Without a caption each kind keeps its own.
    EXPECT_TRUE(ui::Confirmar(u"Continuar?"_qs));
    EXPECT_EQ(respostas.ultimoTitulo(), u"Confirmação"_qs);
    // An empty button list still shows a box and uses up the fourth scripted answer.
    ui::MessageDlg(u"Atenção"_qs, ui::TipoMensagem::Aviso, {});
    EXPECT_EQ(respostas.ultimoTitulo(), u"Aviso"_qs);
    EXPECT_EQ(respostas.perguntas().size(), 4);
}
