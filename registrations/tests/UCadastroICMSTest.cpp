// The ICMS rates window: edits existing state rows only.
#include "BancoCadastros.h"
#include "registrations/UCadastroICMS.h"

#include <QLineEdit>


namespace {

// Fixture with two state rows. The tests address them by position: MG is row 0 and SP is row 1.
class CadastroICMS : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        if (HasFatalFailure()) return;
        inserir(QStringLiteral("Cad_ICMS"), {{"UF", "MG"}, {"Aliquota1", 18.0}});
        inserir(QStringLiteral("Cad_ICMS"), {{"UF", "SP"}, {"Aliquota1", 18.0}});
        modulo();
    }
    int linhas() { return valor(QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS")).toInt(); }
};

// Edits a rate through the model and reads it back from the table, which also fixes the column
// layout the other tests depend on.
TEST_F(CadastroICMS, NineteenColumnsAndAnEditedRateIsStored)
{
    {
        TFCadastroICMS w;
        w.show();
        // A fatal check, because the column numbers used afterwards mean nothing if the layout
        // differs. Columns 4 and 7 carry the same heading, so a heading alone cannot identify a
        // column.
        ASSERT_EQ(w.Modelo->columnCount(), 19);
        EXPECT_EQ(w.Modelo->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Antecipação"));
        EXPECT_EQ(w.Modelo->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Antecipação"));
        EXPECT_FALSE(w.Modelo->flags(w.Modelo->index(0, 0)) & Qt::ItemIsEditable);   // the state is read-only
        ASSERT_TRUE(w.Modelo->setData(w.Modelo->index(1, 1), QStringLiteral("12,5"), Qt::EditRole));
        EXPECT_EQ(w.Modelo->index(1, 1).data().toString(), QStringLiteral("12,5"));
        w.close();   // closing posts the row being edited
    }
    // The query runs after the inner block has closed and destroyed the window, so it sees only
    // what was really stored.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Aliquota1 FROM Cad_ICMS WHERE UF = 'SP'")).toDouble(), 12.5);
}

// A rate is a percentage: "Alíq. 1" of two places and no sign, a reduction
// as typed and no sign. What is refused is named by its column's heading
// and nothing is stored; the window closes with the row as it was.
TEST_F(CadastroICMS, ARateIsAPercentageWithoutSign)
{
    {
        TFCadastroICMS w;
        w.show();
        // The limits differ by column. Column 1 takes at most two decimals and stops below 1000,
        // so 12,345 is refused, while column 2 accepts the three decimals of 33,333. Neither takes
        // a minus sign.
        const struct {
            int coluna;
            const char* texto;
            const char* recusa;   // nullptr: taken
        } casos[] = {
            {1, "-5", "'-5' não é um valor válido para Alíq. 1."},
            {1, "1000", "'1000' não é um valor válido para Alíq. 1."},
            {1, "12,345", "'12,345' não é um valor válido para Alíq. 1."},
            {1, "999,99", nullptr},
            {2, "-1", "'-1' não é um valor válido para Redução."},
            {2, "33,333", nullptr},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.texto);
            // Messages pile up from one case to the next, so they are cleared first; each refusal
            // must then give exactly one message, and an accepted value none.
            respostas.limpar();
            EXPECT_EQ(w.Modelo->setData(w.Modelo->index(1, c.coluna), QString::fromLatin1(c.texto), Qt::EditRole), !c.recusa);
            EXPECT_EQ(respostas.textos(), c.recusa ? QStringList{QString::fromUtf8(c.recusa)} : QStringList());
        }
        janelateste::Foto(w, QStringLiteral("22-TFCadastroICMS-aliquotas"));
        w.close();
    }
    // The last accepted value of each column is what remains.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Aliquota1 FROM Cad_ICMS WHERE UF = 'SP'")).toDouble(), 999.99);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Reducao1 FROM Cad_ICMS WHERE UF = 'SP'")).toDouble(), 33.333);
}

TEST_F(CadastroICMS, TypingInACellAndEnterStoresTheRateAndMovesRight)
{
    {
        TFCadastroICMS w;
        w.show();
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 2));
        // The digit goes to the grid, which opens a cell editor already holding it. Enter must
        // then go to that editor, found under the viewport, since it has the typed text.
        janelateste::tecla(w.DBGrid1, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        auto* editor = w.DBGrid1->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        janelateste::tecla(editor, Qt::Key_Return);
        // Lets pending events run, so that the move to the next column has happened before it is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 3);
        w.close();
    }
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Reducao1 FROM Cad_ICMS WHERE UF = 'MG'")).toDouble(), 7.0);
}

TEST_F(CadastroICMS, InsertAndDeleteKeysChangeNothingAndEnterWalksTheColumns)
{
    {
        TFCadastroICMS w;
        w.show();
        w.DBGrid1->setFocus();
        // Starts one column before the last, so two Enters cover both the step to the right and
        // the wrap from column 18 to the next row.
        w.DBGrid1->setCurrentIndex(w.Modelo->index(0, 17));
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 18);
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);   // past the last column: last row, first column
        EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 0);
        janelateste::tecla(w.DBGrid1, Qt::Key_Insert);
        janelateste::tecla(w.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        // The cursor is already on the last row, where moving down could open a blank one. The
        // count of two shows that neither this key nor Insert adds a row and that Ctrl+Delete
        // removes none.
        janelateste::tecla(w.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(w.Modelo->rowCount(), 2);
        w.close();
    }
    // Checked again in the table after closing, since closing posts a row under edit.
    EXPECT_EQ(linhas(), 2);
}

}
