// The counter kind switched through the menu at one workstation: another
// workstation, already running, opens the new counter window at once (the
// settings row is read at each use, not once at start-up), on both back-ends.
#include "AplicacaoTeste.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/ECF.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/JanelaMDI.h"

#include <QMdiArea>
#include <gtest/gtest.h>
#include <memory>

namespace {

template <class B>
class BalcaoOutraEstacao : public aplicacaoteste::Aplicacao<B> {};
TYPED_TEST_SUITE(BalcaoOutraEstacao, bancoteste::Todos);

TYPED_TEST(BalcaoOutraEstacao, TheCounterKindSwitchedElsewhereOpensHereAtOnce)
{
    auto& t = *this;
    db::Database& banco = bd::Bancos().Database1;
    ecf::Gravar(banco, ecf::Campo::Tipo, QStringLiteral("1"));
    const auto abrir = [&t](const char* esperada) {
        QWidget* w = comandos::CriarJanela(QStringLiteral("PDV"));
        ASSERT_TRUE(w);
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(esperada));
        ui::AbrirNaAreaMDI(t.principal->mdiArea(), w);
        QTest::qWait(50);
        t.fotografar(w, QString::fromLatin1(esperada));
        t.fecharFilhas();
    };
    abrir("TFVendaAuto");
    // The other workstation, on a connection of its own, switches to
    // "Nenhum ECF II" and back to "Nenhum ECF I" through its menu.
    for (auto [tipo, janela] : {std::pair{"5", "TFVendaAuto5"}, std::pair{"1", "TFVendaAuto"}}) {
        SCOPED_TRACE(tipo);
        {
            std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(banco);
            ASSERT_TRUE(outra);
            db::sql::exec(*outra, QStringLiteral("UPDATE ECF SET Tipo = ?"), {QString::fromLatin1(tipo)});
            outra->close();
        }
        abrir(janela);
    }
}

}
