// The chart-of-accounts lookup.
#include "BancoCadastros.h"
#include "registrations/UPlanoContas.h"

#include <QLineEdit>
#include <QTableView>

namespace {

class LocalizarContas : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        // A fatal failure in the base set-up returns here without stopping this method, and the
        // inserts below would then run without a ready database.
        if (HasFatalFailure()) return;
        const struct { const char* cod; const char* desc; } linhas[] = {
            {"AU", "Automático"}, {"3.1", "Despesas gerais"}, {"3.1.01", "Aluguel"}, {"3.1.02", "Combustível"}};
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        for (const auto& l : linhas)
            inserir(QStringLiteral("Despesas"), {{"Despesa", l.cod}, {"Descricao", QString::fromUtf8(l.desc)}});
        modulo();
    }
};

TEST_F(LocalizarContas, HidesTheReservedAccountAndEnterInTheBoxPicksAndCloses)
{
    TFPlanoContas dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Plano de contas"));
    // Four accounts are stored, but "AU" is kept out of the list.
    EXPECT_EQ(dlg.DBGrid1->model()->rowCount(), 3);
    // The rows are ordered by description: Aluguel, Combustível, Despesas gerais. The other test
    // relies on this when it clicks row 2.
    EXPECT_EQ(dlg.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("Aluguel"));
    // Choice 1 makes the box search by account code, as the text typed next requires.
    dlg.RadioGroup1Click(1);
    janelateste::digitar(dlg.ELocalizar, QStringLiteral("3.1.02"));
    janelateste::tecla(dlg.ELocalizar, Qt::Key_Return);
    EXPECT_EQ(janelateste::Escolhido(dlg), QStringLiteral("3.1.02"));
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LocalizarContas, DoubleClickKeepsWhatTheClickWrote)
{
    TFPlanoContas dlg;
    dlg.show();
    dlg.ClicarLinha(2);   // "Despesas gerais"
    EXPECT_EQ(janelateste::Escolhido(dlg), QStringLiteral("3.1"));
    // The double click only accepts the dialog; the code chosen by the first click stays as it
    // was.
    dlg.DuploClicarLinha(2);
    EXPECT_EQ(janelateste::Escolhido(dlg), QStringLiteral("3.1"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}
