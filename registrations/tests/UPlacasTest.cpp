// The plates window over the data module's plates, and the driver's plate
// lookups that read them.
#include "BancoCadastros.h"
#include "registrations/UPlacas.h"


using ui::AcaoNavegador;

namespace {

class JanelaPlacas : public BancoCadastros {};

TEST_F(JanelaPlacas, EnterOnChassisStartsANewRowAndADriverNamesThePlate)
{
    TDataModule1& m = modulo();
    {
        TFPlacas w;
        w.show();
        w.DBGrid1->setFocus();
        w.DBNavigator1->Executar(AcaoNavegador::Incluir);
        ASSERT_TRUE(w.Modelo->setData(w.Modelo->index(0, 0), QStringLiteral("ABC1D23"), Qt::EditRole));
        // Each Enter moves one column to the right, so eight of them lead from column 0 to column
        // 8.
        for (int c = 0; c < 8; ++c) janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 8);   // "Chassis"
        // On the last column Enter saves the row and opens a new one below, with the cursor back
        // in its first cell.
        janelateste::tecla(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(m.TPlacas.state(), db::State::Insert);
        EXPECT_EQ(w.Modelo->rowCount(), 2);
        EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1);
        EXPECT_EQ(w.DBGrid1->currentIndex().column(), 0);
        w.close();   // the new row, left untouched, is dropped
    }
    // Only the typed plate was stored. Its key is what the driver refers to below.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM Placas")).toInt(), 1);
    const int chave = valor(QStringLiteral("SELECT Chave FROM Placas")).toInt();

    m.TVendedores.Open();
    m.TVendedores.Insert();
    m.TVendedores.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("José"));
    // The driver keeps the plate's key and not its text. After Post the lookup field has to show
    // the text that belongs to that key.
    m.TVendedores.FieldByName(QStringLiteral("PlacaCavalo")).SetAsInteger(chave);
    ASSERT_TRUE(m.TVendedores.Post());
    EXPECT_EQ(m.TVendedores.FieldByName(QStringLiteral("PlacaCavaloCadastro")).AsString(), QStringLiteral("ABC1D23"));
}

TEST_F(JanelaPlacas, RowsAreEditedOnlyAfterEditOrInsert)
{
    inserir(QStringLiteral("Placas"), {{"Placa", "XYZ9999"}});
    modulo();
    TFPlacas w;
    w.show();
    // The window opens for reading only: the cell accepts typing only once the navigator's edit
    // command has run.
    EXPECT_FALSE(w.Modelo->flags(w.Modelo->index(0, 0)) & Qt::ItemIsEditable);
    w.DBNavigator1->Executar(AcaoNavegador::Editar);
    EXPECT_TRUE(w.Modelo->flags(w.Modelo->index(0, 0)) & Qt::ItemIsEditable);
}

}
