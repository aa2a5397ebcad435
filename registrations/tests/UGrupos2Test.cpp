// The product group lookup: only the groups of the price tables while it
// lives; afterwards every group, standing on the one chosen.
#include "BancoCadastros.h"
#include "registrations/UGrupos2.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// Opens the group lookup on the data module's group dataset, which the dialog filters and moves
// while it exists. No dialog is built in the fixture, because its destruction is part of what is
// tested: the filter must then be gone and the cursor must still be on the chosen group.
class LocalizarGrupos : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        if (HasFatalFailure()) return;
        const struct { const char* cod; const char* desc; const char* tabela; } linhas[] = {
            {"0001", "Pneus", "Sim"}, {"0002", "Filtros", "Sim"}, {"0003", "Fora da tabela", "Não"},
            {"0004", "peças", "Sim"}};
        for (const auto& l : linhas)
            inserir(QStringLiteral("Cad_Grupos"),
                    {{"Grupo", l.cod}, {"Descricao", QString::fromUtf8(l.desc)}, {"Tabela", QString::fromUtf8(l.tabela)}});
        modulo();
    }
    QString atual() { return DataModule1->TGrupos.FieldByName(QStringLiteral("Grupo")).AsString(); }
};

TEST_F(LocalizarGrupos, ListsPriceTableGroupsThenRestoresTheDatasetOnTheChoice)
{
    {
        TFGrupos2 dlg;
        dlg.show();
        // Three of the four groups are in the price tables; 0003 is not.
        EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), 3);
        // Pneus shares just the P, so the match is peças.
        janelateste::digitar(dlg.ELocalizar, QStringLiteral("PE"));   // begins with, any case
        EXPECT_EQ(atual(), QStringLiteral("0004"));
        janelateste::tecla(dlg.ELocalizar, Qt::Key_Return);
        EXPECT_TRUE(dlg.DBGrid1->hasFocus() || !QApplication::focusWidget());
        // Enter in the search box moves the focus to the grid but picks nothing.
        EXPECT_FALSE(dlg.Resultado());
        dlg.ClicarLinha(0);   // "Filtros"
        EXPECT_EQ(janelateste::Escolhido(dlg), QStringLiteral("0002"));
        dlg.close();
    }
    // Read after the inner block has destroyed the dialog, which is when the filter is lifted.
    EXPECT_TRUE(DataModule1->TGrupos.filter().isEmpty());
    EXPECT_EQ(DataModule1->TGrupos.RecordCount(), 4);
    EXPECT_EQ(atual(), QStringLiteral("0002"));
}

TEST_F(LocalizarGrupos, EnterInTheGridWritesAndCloses)
{
    TFGrupos2 dlg;
    dlg.show();
    // Capitals sort before small letters here: Filtros, Pneus, peças. Row 1 is therefore 0001.
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    janelateste::tecla(dlg.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(janelateste::Escolhido(dlg), QStringLiteral("0001"));   // "Pneus" is second by description
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(atual(), QStringLiteral("0001"));
}

}
