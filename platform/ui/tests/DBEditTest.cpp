// A bound edit box typed a character at a time: a value typed halfway (a
// sign, part of a date) is kept when the box allows it, and the box shows
// the field again when left with a text that makes no value.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"

#include <gtest/gtest.h>

namespace {

class EditParcial : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Valor"), db::FieldType::Money);
        ds.AddField(QStringLiteral("Data"), db::FieldType::DateTime);
        ds.CreateDataSet();
        ds.Insert();
    }
    db::MemoryDataset ds;
    ui::FonteDados fonte{&ds, true};
};

TEST_F(EditParcial, HalfTypedValuesStayWhileTyping)
{
    const struct {
        const char* campo;
        const char* digitado;
        bool parcial;
        const char* caixa;    // the box's text afterwards
        const char* valor;    // the field's text afterwards
    } casos[] = {
        {"Valor", "-80,5", true, "-80,5", "-80.5"},
        {"Valor", "-80,5", false, "80,5", "80.5"},   // the sign alone made no value: lost
        {"Data", "09/03/2026", true, "09/03/2026", "09/03/2026"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + (c.parcial ? " parcial" : ""));
        ds.FieldByName(QLatin1String(c.campo)).Clear();
        ui::DBEdit e(&fonte, QLatin1String(c.campo));
        e.TextoParcial = c.parcial;
        janelateste::digitar(&e, QString::fromLatin1(c.digitado));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.caixa));
        EXPECT_TRUE(ds.FieldByName(QLatin1String(c.campo)).AsString().startsWith(QString::fromLatin1(c.valor)))
            << ds.FieldByName(QLatin1String(c.campo)).AsString().toStdString();
    }
}

TEST_F(EditParcial, LeavingWithAnUnfinishedTextShowsTheField)
{
    ds.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDate(2026, 3, 9).startOfDay());
    ui::DBEdit e(&fonte, QStringLiteral("Data"));
    e.TextoParcial = true;
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("12/0"));
    EXPECT_EQ(e.text(), QStringLiteral("12/0"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Data")).AsDate(), QDate(2026, 3, 9));
    emit e.editingFinished();
    EXPECT_EQ(e.text(), QStringLiteral("09/03/2026"));
}

}
