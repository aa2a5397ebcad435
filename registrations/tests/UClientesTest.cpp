// The client lookup: which clients it lists, how its radio buttons and
// search box choose order and rows, and how a pick reaches the caller.
#include "BancoCadastros.h"
#include "registrations/UClientes.h"
#include "platform/db/DatasetModel.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace {

// Seeds seven clients, opens the lookup over them and works it with clicks, keys and searches. The
// rows differ in account flag, block flag, phone and name, so each filter or order gives its own
// list of codes. Most checks go through coluna, which reads the dialog's dataset from first to
// last row, while picks are read from the dialog's result. The dialog is built after the rows are
// inserted, because its first showing lists what it read at construction.
class LocalizarClientes : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        if (HasFatalFailure()) return;
        // The last two columns are CCorrente and Bloqueio. 0003 has the first set and 0004 the
        // second, and both carry the phone 1234, so a phone search that dropped the base filter
        // would bring them back.
        const struct { const char* cod; const char* nome; const char* fone; const char* cgc; const char* cc; const char* bloq; } linhas[] = {
            {"0000", "Consumidor", "", "", "F", "F"},
            {"0001", "Zeta Transportes", "(11) 5555-1234", "11.111.111/0001-11", "F", "F"},
            {"0002", "Alfa D'Ávila", "(21) 1234-0000", "22.222.222/0001-22", "F", "F"},
            {"0003", "Conta interna", "1234", "", "T", "F"},
            {"0004", "Bloqueado Ltda", "1234", "", "F", "T"},
            {"0005", "Loja 50%", "(31) 9999-9999", "33", "F", "F"},
            {"0006", "Loja 500", "(31) 8888-1234", "44", "F", "F"},
        };
        for (const auto& l : linhas)
            inserir(QStringLiteral("Cad_Clientes"),
                    {{"Cliente", l.cod}, {"Nome", QString::fromUtf8(l.nome)}, {"Fone", l.fone}, {"CGC", l.cgc},
                     {"CCorrente", l.cc}, {"Bloqueio", l.bloq}, {"Tipo", "J"}});
        modulo();
        dlg = std::make_unique<TFClientes>();
        dlg->show();
    }
    void TearDown() override
    {
        dlg.reset();
        BancoCadastros::TearDown();
    }
    QStringList coluna(const char* campo)
    {
        QStringList r;
        // Leaves the dataset past its last row, so a test that needs a current row has to choose
        // one afterwards.
        for (dlg->QClientes.First(); !dlg->QClientes.Eof(); dlg->QClientes.Next())
            r << dlg->QClientes.FieldByName(QLatin1String(campo)).AsString();
        return r;
    }
    void buscar(int radio, const QString& texto)
    {
        // The radio choice comes first because it decides which field the text is compared with;
        // the search itself waits for Enter.
        dlg->RadioGroup1Click(radio);
        dlg->ELocalizar->setText(texto);
        janelateste::tecla(dlg->ELocalizar, Qt::Key_Return);
    }
    std::unique_ptr<TFClientes> dlg;
};

TEST_F(LocalizarClientes, ListsOnlyClientsThatMayBeBilledOrderedByName)
{
    // By name: Alfa, Loja 50%, Loja 500, Zeta. 0000 is missing too, although both of its flags are
    // F.
    EXPECT_EQ(coluna("Cliente"), QStringList({"0002", "0005", "0006", "0001"}));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Localizar cliente"));
    EXPECT_EQ(dlg->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Razão social"));
}

TEST_F(LocalizarClientes, ClickWritesAndStaysOpenDoubleClickWritesAndCloses)
{
    EXPECT_FALSE(dlg->Resultado());
    // Row 3 of the name order is Zeta, code 0001.
    dlg->ClicarLinha(3);
    ASSERT_TRUE(dlg->Resultado());
    EXPECT_EQ(dlg->Resultado()->codigo, QStringLiteral("0001"));
    EXPECT_EQ(dlg->Resultado()->nome, QStringLiteral("Zeta Transportes"));
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();   // the close box keeps the last row clicked
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("0001"));

    dlg->show();
    dlg->DuploClicarLinha(0);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("0002"));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(LocalizarClientes, ShowingAgainReadsTheClientsAgainByName)
{
    // The first showing lists what the dialog read as it was built; a later
    // one reads again, back in the order of names, keeping the search.
    EXPECT_EQ(coluna("Cliente"), QStringList({"0002", "0005", "0006", "0001"}));
    // Leaves another order in force before hiding, so the list below shows that the new showing
    // went back to names: Beta falls between Alfa and Loja.
    dlg->RadioGroup1Click(1);
    dlg->hide();
    inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "0007"}, {"Nome", "Beta Cargas"}, {"CCorrente", "F"},
                                             {"Bloqueio", "F"}, {"Tipo", "J"}});
    dlg->show();
    EXPECT_EQ(coluna("Cliente"), QStringList({"0002", "0007", "0005", "0006", "0001"}));
}

TEST_F(LocalizarClientes, EnterInTheGridPicksTheCurrentRowAndEscDoesNothing)
{
    janelateste::tecla(dlg->DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Resultado());   // nothing chosen without a click
    // Moves the cursor without a click; row 1 by name is Loja 50%, code 0005.
    dlg->DBGrid1->setCurrentIndex(dlg->DBGrid1->model()->index(1, 0));
    janelateste::tecla(dlg->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("0005"));
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(LocalizarClientes, PhoneDigitsAnywhereOrderedByPhone)
{
    buscar(3, QStringLiteral("1234"));
    // The digits match at the end of 0001 and 0006 and in the middle of 0002. The order follows
    // the phone text: (11), (21), (31).
    EXPECT_EQ(coluna("Cliente"), QStringList({"0001", "0002", "0006"}));
    // Enter hands the focus to the grid. Having no focused widget is accepted as well, since a
    // test window may never become the active one.
    EXPECT_TRUE(dlg->DBGrid1->hasFocus() || !QApplication::focusWidget());
    // Another order keeps the search.
    dlg->RadioGroup1Click(0);
    EXPECT_EQ(coluna("Cliente"), QStringList({"0002", "0006", "0001"}));
}

TEST_F(LocalizarClientes, TypedTextIsAValueNotSql)
{
    // The apostrophe would end a quoted SQL string if the text were pasted into the statement; an
    // error message would then appear.
    buscar(0, QStringLiteral("D'Ávila"));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
    EXPECT_EQ(coluna("Cliente"), QStringList({"0002"}));
    // As a LIKE wildcard the percent sign would match Loja 500 as well; taken literally it leaves
    // 0005.
    buscar(0, QStringLiteral("50%"));
    EXPECT_EQ(coluna("Cliente"), QStringList({"0005"}));
    buscar(2, QStringLiteral("33"));
    EXPECT_EQ(coluna("Cliente"), QStringList({"0005"}));
    buscar(1, QStringLiteral("0001"));
    EXPECT_EQ(coluna("Cliente"), QStringList({"0001"}));
}

TEST_F(LocalizarClientes, EmptyCodeSearchShowsNoRowsAndTypingAloneDoesNotSearch)
{
    buscar(1, QString());
    EXPECT_TRUE(coluna("Cliente").isEmpty());
    dlg->ELocalizar->setText(QStringLiteral("Zeta"));
    // No Enter follows, so the empty list of the previous search has to stay as it was.
    janelateste::digitar(dlg->ELocalizar, QStringLiteral("x"));
    EXPECT_TRUE(coluna("Cliente").isEmpty());
}

}
