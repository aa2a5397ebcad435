// The "Localizar por:" toggle: the caption and the order cycle, the box
// finds exact keys of the order shown, a disabled step, Enter, the refusal
// while a row is edited.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/QStringTeste.h"
#include "platform/ui/LocalizarPor.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Drives the toggle button and its search box with clicks and keystrokes over three rows in
// memory, then judges them by the dataset itself: its index fields and its current row. The
// fixture builds the rows afresh for each test, so a moved cursor or a changed order does not
// reach the next one. Each test holds the toggle as a local, so it is gone before the dataset it
// refers to.
class Localizar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Data"), db::FieldType::Text, 10);
        ds.AddField(QStringLiteral("Documento"), db::FieldType::Text, 10);
        ds.AddField(QStringLiteral("Historico"), db::FieldType::Text, 30);
        ds.CreateDataSet();
        // Data and Documento sort these rows differently: by date the documents run 100, 300, 200,
        // by number 100, 200, 300.
        const char* linhas[][3] = {{"2024-01-02", "300", "Aluguel"}, {"2024-01-01", "100", "Luz"}, {"2024-01-03", "200", "Água"}};
        for (const auto& l : linhas) {
            ds.Insert();
            ds.FieldByName(QStringLiteral("Data")).SetAsString(QString::fromUtf8(l[0]));
            ds.FieldByName(QStringLiteral("Documento")).SetAsString(QString::fromUtf8(l[1]));
            ds.FieldByName(QStringLiteral("Historico")).SetAsString(QString::fromUtf8(l[2]));
            ds.Post();
        }
    }
    // The three documents differ, so this text tells which row the cursor is on.
    QString doc() { return ds.FieldByName(QStringLiteral("Documento")).AsString(); }
    db::MemoryDataset ds;
};

TEST_F(Localizar, CicloDeLegendasEOrdens)
{
    ui::LocalizarPor l(ds, {{QStringLiteral("Localizar por: Data"), QStringLiteral("Data"), false},
                            {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                            {QStringLiteral("Localizar por: Histórico"), QStringLiteral("Historico")}});
    int mudancas = 0;
    // Connected after construction, so only changes made by the clicks are counted.
    QObject::connect(&l, &ui::LocalizarPor::ordemMudou, [&](int) { ++mudancas; });
    EXPECT_EQ(l.SBLocalizar->text(), QStringLiteral("Localizar por: Data"));
    EXPECT_FALSE(l.ELocalizar->isEnabled());
    const struct { const char* legenda; const char* indice; bool busca; } passos[] = {
        {"Localizar por: Documento", "Documento", true},
        {"Localizar por: Histórico", "Historico", true},
        {"Localizar por: Data", "Data", false},   // back to the first
    };
    for (const auto& p : passos) {
        l.SBLocalizar->click();
        EXPECT_EQ(l.SBLocalizar->text(), QString::fromUtf8(p.legenda));
        EXPECT_EQ(ds.IndexFieldNames(), QString::fromLatin1(p.indice));
        EXPECT_EQ(l.ELocalizar->isEnabled(), p.busca);
    }
    EXPECT_EQ(mudancas, 3);

    // While a row is edited the order stays.
    l.PodeMudar = [this] { return ds.state() == db::State::Browse; };
    // Leaves Browse, so PodeMudar answers false at the click.
    ds.Edit();
    l.SBLocalizar->click();
    // The third click had wrapped to step 0; a click let through would give 1.
    EXPECT_EQ(l.Atual(), 0);
    ds.Cancel();
}

TEST_F(Localizar, ACaixaAchaAChaveExataDaOrdemEEnterVaiParaAGrade)
{
    ui::LocalizarPor l(ds, {{QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                            {QStringLiteral("Localizar por: Histórico"), QStringLiteral("Historico")}});
    ds.SetIndexFieldNames(QStringLiteral("Documento"));
    int enter = 0, achados = 0;
    l.AoEnter = [&] { ++enter; };
    QObject::connect(&l, &ui::LocalizarPor::encontrado, [&] { ++achados; });
    // Starts on document 100, so reaching 200 takes a real move.
    ds.First();
    janelateste::digitar(l.ELocalizar, QStringLiteral("200"));
    EXPECT_EQ(doc(), QStringLiteral("200"));
    janelateste::tecla(l.ELocalizar, Qt::Key_Backspace);
    janelateste::digitar(l.ELocalizar, QStringLiteral("9"));   // "209": no row, the row stays
    EXPECT_EQ(doc(), QStringLiteral("200"));
    l.SBLocalizar->click();
    l.ELocalizar->clear();
    janelateste::digitar(l.ELocalizar, QStringLiteral("Luz"));
    EXPECT_EQ(doc(), QStringLiteral("100"));
    // One find for "200" and one for "Luz": the partial texts, such as "20" and "209", equal no
    // key and add none.
    EXPECT_EQ(achados, 2);
    janelateste::tecla(l.ELocalizar, Qt::Key_Return);
    EXPECT_EQ(enter, 1);
}

}
