// Tab walks a window's fields in reading order, a field disabled when the
// window is shown and enabled later (by an edit, a choice) included in its
// place.
#include "platform/testsupport/Janelas.h"
#include "platform/ui/OrdemTab.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(OrdemTab, AFieldDisabledWhenTheWindowShowsTakesItsPlaceOnceEnabled)
{
    // Created out of reading order: the last field of the window first, the
    // second (disabled, alone or inside a disabled group) last.
    for (const bool emGrupo : {false, true}) {
        SCOPED_TRACE(emGrupo ? "grupo desabilitado" : "campo desabilitado");
        QWidget janela;
        auto* l = new QVBoxLayout(&janela);
        auto* terceiro = new QLineEdit(&janela);
        auto* primeiro = new QLineEdit(&janela);
        QWidget* segundoDono = nullptr;
        QLineEdit* segundo = nullptr;
        if (emGrupo) {
            auto* grupo = new QGroupBox(QStringLiteral("Grupo"), &janela);
            auto* lg = new QVBoxLayout(grupo);
            segundo = new QLineEdit(grupo);
            lg->addWidget(segundo);
            segundoDono = grupo;
        } else {
            segundo = new QLineEdit(&janela);
            segundoDono = segundo;
        }
        l->addWidget(primeiro);
        l->addWidget(segundoDono);
        l->addWidget(terceiro);
        segundoDono->setEnabled(false);
        janela.resize(300, 200);
        ASSERT_TRUE(janelateste::Abrir(janela));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        ui::OrdenarTabPelaLeitura(&janela);
        EXPECT_EQ(ui::ProximoNoTab(primeiro, &janela), terceiro);

        segundoDono->setEnabled(true);
        EXPECT_EQ(ui::ProximoNoTab(primeiro, &janela), segundo);
        EXPECT_EQ(ui::ProximoNoTab(segundo, &janela), terceiro);
        primeiro->setFocus();
        janelateste::tecla(primeiro, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), segundo);
        janelateste::tecla(segundo, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), terceiro);
    }
}

}
