// A new database gets one ICMS row per state, every rate 0, on every
// back-end; the "Cadastro de ICMS" window edits them as a clerk types, and
// the freight document takes the typed rate of its payer's state.
#include "BancoVendas.h"

#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/TabelasICMS.h"
#include "registrations/UCadastroICMS.h"
#include "sales/UVendas2.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

template <class B>
class EstadosICMS : public NosBancos<B> {};

TYPED_TEST_SUITE(EstadosICMS, Bancos);

// One path through three steps: the rows are created, a rate is typed in the grid, and the sales
// window picks that rate up. Each step needs what the one before it stored.
TYPED_TEST(EstadosICMS, NovoBancoTemOsEstadosAJanelaEditaEOConhecimentoUsaATaxa)
{
    // The start-up step, twice: the second finds the rows and adds none.
    registrations::CriarLinhasICMS(this->d);
    registrations::CriarLinhasICMS(this->d);
    QStringList ufs;
    {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT UF FROM Cad_ICMS ORDER BY UF"));
        while (q->next()) ufs << q->value(0).toString();
    }
    // The query sorts by UF, so this also requires UFs() to return its list in that same order,
    // without duplicates.
    EXPECT_EQ(ufs, registrations::UFs());
    QString soma = QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS WHERE Antecipacao = 0 AND Antecipacao2 = 0 "
                                  "AND Antecipacao3 = 0 AND Antecipacao4 = 0");
    // Adds fifteen conditions to the four above; `arg` fills every %1 of the piece with the same
    // number. A null rate doesn't equal 0, so a row with one would drop out of the count.
    for (int i = 1; i <= 5; ++i)
        soma += QStringLiteral(" AND Aliquota%1 = 0 AND Reducao%1 = 0 AND AliquotaInterna%1 = 0").arg(i);
    EXPECT_EQ(this->contar(soma), 28);

    // "SP", column "Alíq. 1": 12 typed and Enter.
    {
        TFCadastroICMS w(&this->d);
        ASSERT_TRUE(janelateste::Abrir(w));
        ASSERT_EQ(w.Modelo->rowCount(), 28);
        // Stays -1 when no row shows "SP", and the assertion after the loop then stops the test
        // before a wrong cell is edited.
        int sp = -1;
        for (int r = 0; r < w.Modelo->rowCount(); ++r)
            if (w.Modelo->index(r, 0).data().toString() == u"SP") sp = r;
        ASSERT_GE(sp, 0);
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentIndex(w.Modelo->index(sp, 1));
        // The first digit goes to the grid, which opens the cell editor with it. The second must
        // go to that editor, looked up inside the viewport, so that the cell ends up holding 12.
        janelateste::tecla(w.DBGrid1, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        auto* editor = w.DBGrid1->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        janelateste::digitar(editor, QStringLiteral("2"));
        janelateste::tecla(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        janelateste::Foto(w, QStringLiteral("TFCadastroICMS"));
        w.close();
    }
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Aliquota1 FROM Cad_ICMS WHERE UF = 'SP'")).toDouble(), 12);
    // The edit changed the existing row; the count shows that none was added.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_ICMS")), 28);

    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Remetente SA"}, {"UF", "SP"}});
    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00002"}, {"Nome", "Destino Ltda"}, {"UF", "MG"}});
    RespostasRoteirizadas respostas;
    TFVendas2 v(this->d);
    v.BBIncluirClick();
    // The sender is made the payer before a client is set, so the rate is taken from the state of
    // "Cliente".
    v.TVendas.FieldByName(QStringLiteral("FretePorConta")).SetAsString(QStringLiteral("Remetente"));
    v.TVendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00001"));
    EXPECT_DOUBLE_EQ(v.TVendas.FieldByName(QStringLiteral("ICMS")).AsFloat(), 12);
    // The second client is in MG, whose rate is still 0, so changing the client must replace the
    // 12 already in the document.
    v.TVendas.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("00002"));
    EXPECT_DOUBLE_EQ(v.TVendas.FieldByName(QStringLiteral("ICMS")).AsFloat(), 0);
    v.BBCancelarClick();
}

}
