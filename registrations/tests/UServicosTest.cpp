// The service lookup: four boxes that narrow together, blanks as any text,
// the price-table columns and the group filter.
#include "BancoCadastros.h"
#include "registrations/UServicos.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {

// Opens the service lookup over a small fixed register of three services and one product. The
// tests type into its boxes or call its button handlers, and then read the resulting rows through
// codigos(). The group and supergroup lookups are replaced by static functions, so no second
// window has to be answered.
class LocalizarServicos : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // inserts would go on with a failed setup.
        if (HasFatalFailure()) return;
        // Columns 1 and 3 of the price table are filled and 2 is left out, which shows that a gap
        // produces no grid column.
        inserir(QStringLiteral("TabelaPrecos"), {{"Registro", 1}, {"Titulo1", "Atacado"}, {"Percentual1", 10.0},
                                                 {"Titulo3", "Varejo"}, {"Percentual3", -5.0}});
        inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Mecânica"}, {"Tabela", "Sim"}});
        inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0002"}, {"Descricao", "Elétrica"}, {"Tabela", "Sim"}});
        // P01 is a product, not a service (Servico is F), yet its text, reference and group match
        // those of S01. It would turn up in the results if the service condition were lost.
        const struct { const char* cod; const char* desc; const char* ref; const char* grupo; const char* servico; double preco; } linhas[] = {
            {"S01", "Troca de oleo do motor", "R-10", "0001", "T", 100.0},
            {"S02", "Oleo troca rapida", "R-20", "0001", "T", 50.0},
            {"S03", "Troca de lampada", "R-10", "0002", "T", 20.0},
            {"P01", "Troca de oleo (produto)", "R-10", "0001", "F", 1.0},
        };
        for (const auto& l : linhas)
            inserir(QStringLiteral("Cad_Produtos"),
                    {{"Produto", l.cod}, {"Descricao", l.desc}, {"Referencia", l.ref}, {"Grupo", l.grupo},
                     {"Servico", l.servico}, {"Preco_Tabela", l.preco}, {"Aplicacao", QStringLiteral("Uso em %1").arg(l.cod)}});
        modulo();
        dlg = std::make_unique<TFServicos>();
        dlg->show();
    }
    void TearDown() override
    {
        // The window goes before the base TearDown, because its queries use the test's database.
        // MostrarGrupos is static, so a choice set by one test would otherwise reach the next.
        dlg.reset();
        TFServicos::MostrarGrupos = [] { return std::optional<ui::Escolha>(); };
        BancoCadastros::TearDown();
    }
    QStringList codigos()
    {
        // Walks the rows in the order the query gives them, so a test that does not sort the list
        // also checks the ordering. The cursor is left at the end.
        QStringList r;
        for (dlg->QServicos.First(); !dlg->QServicos.Eof(); dlg->QServicos.Next())
            r << dlg->QServicos.FieldByName(QStringLiteral("Produto")).AsString();
        return r;
    }
    void enter(QLineEdit* e, const QString& texto)
    {
        // Return is pressed after the text is set, as a user would do to start the search.
        e->setText(texto);
        janelateste::tecla(e, Qt::Key_Return);
    }
    std::unique_ptr<TFServicos> dlg;
};

TEST_F(LocalizarServicos, TwoWordsMatchInTheirOrderOnly)
{
    // The rows come by description: "Oleo troca", "Troca de lampada", "Troca de oleo".
    EXPECT_EQ(codigos(), QStringList({"S02", "S03", "S01"}));
    // S01 has "Troca" before "oleo" with another word between them; S02 has the same two words
    // reversed and is left out.
    enter(dlg->ELocalizar, QStringLiteral("Troca oleo"));
    EXPECT_EQ(codigos(), QStringList({"S01"}));
}

TEST_F(LocalizarServicos, FilledBoxesNarrowTogetherAndAnEmptyBoxDropsItsCondition)
{
    enter(dlg->ELocalizar, QStringLiteral("Troca"));
    enter(dlg->EAuxiliar, QStringLiteral("R-10"));
    QStringList achados = codigos();
    achados.sort();
    // S02 also contains "troca", but its reference is R-20, so the second box removes it. The list
    // is sorted because only its contents matter here.
    EXPECT_EQ(achados, QStringList({"S01", "S03"}));
    enter(dlg->ELocalizar, QString());
    // With the description box blank only the reference R-10 still applies, which keeps S01 and
    // S03; blanking that box too brings S02 back.
    EXPECT_EQ(codigos().size(), 2);
    enter(dlg->EAuxiliar, QString());
    EXPECT_EQ(codigos().size(), 3);
}

TEST_F(LocalizarServicos, PriceTableColumnsAndCalculatedPrices)
{
    QStringList titulos;
    for (int c = 0; c < dlg->DBGrid1->model()->columnCount(); ++c)
        titulos << dlg->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Código", "Descrição", "$ especial", "$ padrão", "Atacado", "Varejo", "Tempo"}));
    EXPECT_EQ(dlg->DBGrid1->columnWidth(1), 250 + 4 * 60);
    ASSERT_TRUE(dlg->QServicos.Locate(QStringLiteral("Produto"), QStringLiteral("S01")));
    // The table price of S01 is 100: plus 10 percent gives 110 in the first column, and minus 5
    // percent gives 95 in the third.
    EXPECT_EQ(dlg->QServicos.FieldByName(QStringLiteral("Preco01")).AsCurrency(), Currency::fromInt(110));
    EXPECT_EQ(dlg->QServicos.FieldByName(QStringLiteral("Preco03")).AsCurrency(), Currency::fromInt(95));
}

TEST_F(LocalizarServicos, SupergroupFilterChoosesNoService)
{
    inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "E1"}, {"Descricao", "Elétricos"}});
    // Only group 0002 joins the supergroup, and S03 is the only service in that group.
    exec(QStringLiteral("UPDATE Cad_Grupos SET SuperGrupo = 'E1' WHERE Grupo = '0002'"));
    DataModule1->TSuperGruposProdutos.Open();
    TFServicos::MostrarSuperGrupos = [] { return std::optional(ui::Escolha(QStringLiteral("E1"))); };
    dlg->SpeedButton2Click();
    EXPECT_EQ(dlg->LGrupo->text(), u"Supergrupo");
    dlg->BBGrupoClick(true);
    EXPECT_EQ(dlg->EGrupo->text(), u"Elétricos");
    EXPECT_EQ(codigos(), QStringList({"S03"}));
    // Choosing a filter must not count as choosing a service, so the window still has no result.
    EXPECT_FALSE(dlg->Resultado());
    // Switching back to groups drops the supergroup filter.
    dlg->SpeedButton2Click();
    EXPECT_EQ(dlg->LGrupo->text(), u"Grupo");
    EXPECT_FALSE(dlg->BBGrupo->isChecked());
    EXPECT_EQ(codigos().size(), 3);
    // Put back here because TearDown resets only MostrarGrupos.
    TFServicos::MostrarSuperGrupos = [] { return std::optional<ui::Escolha>(); };
}

TEST_F(LocalizarServicos, GroupFilterAndPick)
{
    // Besides returning the code, the replacement leaves TGrupos open on the chosen row.
    TFServicos::MostrarGrupos = [] {
        DataModule1->TGrupos.Open();
        DataModule1->TGrupos.Locate(QStringLiteral("Grupo"), QStringLiteral("0002"));
        return std::optional(ui::Escolha(QStringLiteral("0002")));
    };
    dlg->BBGrupoClick(true);
    EXPECT_EQ(dlg->EGrupo->text(), QStringLiteral("Elétrica"));
    EXPECT_EQ(codigos(), QStringList({"S03"}));
    dlg->BBGrupoClick(false);
    EXPECT_EQ(dlg->EGrupo->text(), QStringLiteral("Todos"));
    EXPECT_EQ(codigos().size(), 3);

    // Nothing chosen in the group lookup: no filter at all.
    TFServicos::MostrarGrupos = [] { return std::optional<ui::Escolha>(); };
    dlg->BBGrupoClick(true);
    EXPECT_FALSE(dlg->BBGrupo->isChecked());
    EXPECT_EQ(codigos().size(), 3);

    // Rows count from zero and the order is S02, S03, S01, so row 1 is S03. The double click both
    // picks it and closes the window.
    dlg->DuploClicarLinha(1);
    EXPECT_EQ(janelateste::Escolhido(*dlg), QStringLiteral("S03"));
    EXPECT_FALSE(dlg->isVisible());
}

}
