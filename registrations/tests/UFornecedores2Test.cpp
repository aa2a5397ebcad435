// The supplier lookup over the data module's suppliers.
#include "BancoCadastros.h"
#include "registrations/UFornecedores2.h"

#include <QLineEdit>
#include <QTableView>

namespace {

// Opens the supplier lookup over three rows, one of them a carrier, and follows a search, a change
// of order and two clicks. The dialog works on the data module's own supplier dataset, so moving
// in the dialog moves that shared cursor, which atual reads. Picks are read from the dialog
// instead.
class LocalizarFornecedores : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        if (HasFatalFailure()) return;
        const struct { const char* cod; const char* nome; const char* transp; } linhas[] = {
            {"00001", "Beta Peças", "F"}, {"00002", "Alfa Óleos", "F"}, {"00003", "Transportadora X", "T"}};
        for (const auto& l : linhas)
            inserir(QStringLiteral("Cad_Fornecedores"),
                    {{"Fornecedor", l.cod}, {"RazaoSocial", QString::fromUtf8(l.nome)}, {"Transportador", l.transp}});
        modulo();
        dlg = std::make_unique<TFFornecedores2>();
        dlg->show();
    }
    void TearDown() override
    {
        dlg.reset();
        BancoCadastros::TearDown();
    }
    QString atual() { return DataModule1->TFornecedores.FieldByName(QStringLiteral("Fornecedor")).AsString(); }
    std::unique_ptr<TFFornecedores2> dlg;
};

TEST_F(LocalizarFornecedores, OrderedByNameTypingLocatesExactlyAndEnterWrites)
{
    EXPECT_EQ(dlg->DBGrid1->model()->rowCount(), 2);   // carriers are not suppliers here
    // Alfa sorts before Beta, so 00002 is on top although its code is higher.
    EXPECT_EQ(dlg->DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("00002"));
    janelateste::digitar(dlg->ELocalizar, QStringLiteral("Beta"));
    EXPECT_EQ(atual(), QStringLiteral("00002"));   // no exact match yet: no move
    // Adds to the text already typed, which now equals the full name Beta Peças.
    janelateste::digitar(dlg->ELocalizar, QStringLiteral(" Peças"));
    EXPECT_EQ(atual(), QStringLiteral("00001"));
    janelateste::tecla(dlg->ELocalizar, Qt::Key_Return);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("00001"));
    // Unlike a double click, Enter in the search box writes the choice and leaves the dialog open.
    EXPECT_TRUE(dlg->isVisible());

    dlg->RadioGroup1Click(1);
    EXPECT_EQ(DataModule1->TFornecedores.IndexFieldNames(), QStringLiteral("Fornecedor"));
    // The rows now follow the code, so row 1 is 00002; by name it was 00001.
    dlg->ClicarLinha(1);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("00002"));
    dlg->DuploClicarLinha(0);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("00001"));
    EXPECT_FALSE(dlg->isVisible());
}

}
