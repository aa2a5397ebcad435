// The ICMS tax-substitution window: states checked on leaving their column,
// upper case, search by key or state.
#include "BancoCadastros.h"
#include "registrations/UCadastroIS.h"

#include <QLineEdit>
#include <QRadioButton>

using ui::AcaoNavegador;

namespace {

// Opens the window over three seeded rows and drives it through its grid, navigator and search
// box. The fixture fills the table before it builds the window, so the rows exist when the window
// first appears. Each test then reads the window's dataset, the grid's cursor or the table itself
// to see what was kept.
class CadastroIS : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would still run after a failed setup.
        if (HasFatalFailure()) return;
        inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", 1}, {"UF", "MG"}, {"ICMS", 18.0}});
        inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", 2}, {"UF", "SP"}, {"ICMS", 18.0}});
        inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", 3}, {"UF", "SP"}, {"ICMS", 12.0}});
        modulo();
        w = std::make_unique<TFCadastroIS>();
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the database it was built over is still set up.
        w.reset();
        BancoCadastros::TearDown();
    }
    // Types `uf` into the state cell of the current row, then leaves the column.
    void digitarUF(const QString& uf)
    {
        // The state is checked when the cursor leaves column 1, so the cursor has to stand there
        // before it moves to column 2. The row is read once and serves all three steps.
        const int linha = w->Modelo->linhaAtual();
        w->DBGrid1->setCurrentIndex(w->Modelo->index(linha, 1));
        ASSERT_TRUE(w->Modelo->setData(w->Modelo->index(linha, 1), uf, Qt::EditRole));
        w->DBGrid1->setCurrentIndex(w->Modelo->index(linha, 2));
        QCoreApplication::processEvents();
    }
    std::unique_ptr<TFCadastroIS> w;
};

TEST_F(CadastroIS, StatesAreCheckedWhenLeavingTheirColumn)
{
    const struct { const char* digitado; const char* guardado; bool aceito; } casos[] = {
        {"sp", "SP", true}, {"XX", "", false}, {"EX", "EX", true}, {"", "", false}};
    for (const auto& c : casos) {
        // Drops the messages of the case before; otherwise the refusal of XX would still be found
        // when EX is checked.
        respostas.limpar();
        w->DBNavigator1->Executar(AcaoNavegador::Incluir);
        ASSERT_EQ(w->TIcmsSubst.state(), db::State::Insert);
        w->TIcmsSubst.FieldByName(QStringLiteral("Chave")).SetAsInteger(9);
        digitarUF(QLatin1String(c.digitado));
        EXPECT_EQ(w->TIcmsSubst.FieldByName(QStringLiteral("UF")).AsString(), QLatin1String(c.guardado)) << c.digitado;
        EXPECT_EQ(respostas.contem(QStringLiteral("UF inválida")), !c.aceito) << c.digitado;
        if (!c.aceito) { EXPECT_EQ(w->DBGrid1->currentIndex().column(), 1) << c.digitado; }
        // Ends the pending insert, so the next case can start its own with the same key, 9.
        w->DBNavigator1->Executar(AcaoNavegador::Cancelar);
    }
}

TEST_F(CadastroIS, PostingStoresAnInsertedRowButNeverAnInvalidState)
{
    w->DBNavigator1->Executar(AcaoNavegador::Incluir);
    w->TIcmsSubst.FieldByName(QStringLiteral("Chave")).SetAsInteger(4);
    w->DBNavigator1->Executar(AcaoNavegador::Gravar);
    EXPECT_TRUE(respostas.contem(QStringLiteral("UF inválida")));
    // The refused post leaves the insert pending, so the state can still be typed and the same row
    // posted again.
    EXPECT_EQ(w->TIcmsSubst.state(), db::State::Insert);
    digitarUF(QStringLiteral("rj"));
    w->DBNavigator1->Executar(AcaoNavegador::Gravar);
    EXPECT_EQ(valor(QStringLiteral("SELECT UF FROM Cad_IcmsSubst WHERE Chave = 4")).toString(), QStringLiteral("RJ"));
}

TEST_F(CadastroIS, SearchByStateMovesToItsFirstRow)
{
    w->RBUF->setChecked(true);
    // Setting the text is enough to run the search; no Enter is sent.
    w->ELocalizar->setText(QStringLiteral("SP"));
    EXPECT_EQ(w->TIcmsSubst.FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("SP"));
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), w->Modelo->linhaAtual());
    w->RBChave->setChecked(true);
    w->ELocalizar->setText(QStringLiteral("3"));
    EXPECT_EQ(w->TIcmsSubst.FieldByName(QStringLiteral("Chave")).AsInteger(), 3);
}

}
