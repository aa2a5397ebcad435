// A bound edit box typed a character at a time: a value typed halfway (a
// sign, part of a date) is kept when the box allows it, and the box shows
// the field again when left with a text that makes no value. Edit masks of
// the registers: a date of two-digit year, a tax number without its dots.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"

#include <QFocusEvent>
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

TEST(MascaraEdicao, NotacaoDaCaixa)
{
    const struct {
        const char* registro;
        const char* caixa;
    } casos[] = {
        {"!99/99/00;1;_", "00/00/99;_"},
        {"00\\.000\\.000\\/0000\\-00;1;_", "99.999.999/9999-99;_"},
        {"000\\.000\\.000\\-00;0;_", "999.999.999-99;_"},
        {">LL-aa;1; ", ">AA-nn; "},
        {"<>\\AC;1;*", "!\\AX;*"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ui::DBEdit::MascaraDaCaixa(QString::fromLatin1(c.registro)), QString::fromLatin1(c.caixa)) << c.registro;
}

TEST(MascaraEdicao, SeculoDoAnoDeDoisDigitos)
{
    const QDate hoje(2026, 12, 14);
    const struct {
        int aa, ano;
    } casos[] = {{40, 1940}, {26, 2026}, {27, 1927}, {0, 2000}, {99, 1999}, {5, 2005}};
    for (const auto& c : casos) EXPECT_EQ(ui::DBEdit::AnoDeDoisDigitos(c.aa, hoje), c.ano) << c.aa;
    EXPECT_EQ(ui::DBEdit::AnoDeDoisDigitos(0, QDate(2099, 1, 1)), 2000);
    EXPECT_EQ(ui::DBEdit::AnoDeDoisDigitos(99, QDate(2100, 1, 1)), 2099);
}

class EditMascarado : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Aniversario"), db::FieldType::DateTime);
        ds.AddField(QStringLiteral("CPF"), db::FieldType::Text, 20);
        ds.CreateDataSet();
        ds.Insert();
    }
    QDate campo() { return ds.FieldByName(QStringLiteral("Aniversario")).AsDate(); }
    void limpar(ui::DBEdit& e)
    {
        e.selectAll();
        janelateste::tecla(&e, Qt::Key_Backspace);
        e.setCursorPosition(0);
    }
    db::MemoryDataset ds;
    ui::FonteDados fonte{&ds, true};
};

TEST_F(EditMascarado, AniversarioDeDoisDigitosNoAno)
{
    ds.FieldByName(QStringLiteral("Aniversario")).SetAsDateTime(QDate(2026, 3, 9).startOfDay());
    ui::DBEdit e(&fonte, QStringLiteral("Aniversario"));
    e.DefinirMascara(QStringLiteral("!99/99/00;1;_"));
    EXPECT_EQ(e.inputMask(), QStringLiteral("00/00/99;_"));
    EXPECT_EQ(e.text(), QStringLiteral("09/03/26"));

    limpar(e);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Aniversario")).IsNull());
    janelateste::digitar(&e, QStringLiteral("150340"));
    EXPECT_EQ(e.text(), QStringLiteral("15/03/40"));
    EXPECT_EQ(campo(), QDate(1940, 3, 15));

    // This year's two digits stay in this year (the birthday list keeps
    // birthdays there), next year's go a century back.
    const int aa = QDate::currentDate().year() % 100;
    limpar(e);
    janelateste::digitar(&e, QStringLiteral("3112%1").arg(aa, 2, 10, QChar(u'0')));
    EXPECT_EQ(campo(), QDate(QDate::currentDate().year(), 12, 31));
    limpar(e);
    janelateste::digitar(&e, QStringLiteral("0101%1").arg((aa + 1) % 100, 2, 10, QChar(u'0')));
    EXPECT_EQ(campo(), QDate(QDate::currentDate().year() + 1 - 100, 1, 1));

    // Halfway, or a day that does not exist: the field keeps its date, the
    // box keeps the typing until it is left.
    const QDate antes = campo();
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("1203"));
    EXPECT_EQ(e.text(), QStringLiteral("12/03/"));
    EXPECT_EQ(campo(), antes);
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("310240"));
    EXPECT_EQ(e.text(), QStringLiteral("31/02/40"));
    EXPECT_EQ(campo(), antes);
    // Left so, the clerk is told and the typing stays; a date left halfway
    // alike.
    RespostasRoteirizadas respostas;
    e.show();
    QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&e, &saida);
    QTest::qWait(10);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31/02/40\" não é uma data válida.")});
    EXPECT_EQ(e.text(), QStringLiteral("31/02/40"));
    EXPECT_EQ(campo(), antes);
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("12"));
    QApplication::sendEvent(&e, &saida);
    QTest::qWait(10);
    EXPECT_EQ(respostas.textos().size(), 2);
    EXPECT_EQ(campo(), antes);
}

TEST_F(EditMascarado, LiteraisQueNaoSeGuardam)
{
    ui::DBEdit e(&fonte, QStringLiteral("CPF"));
    e.DefinirMascara(QStringLiteral("000\\.000\\.000\\-00;0;_"));
    janelateste::digitar(&e, QStringLiteral("12345678901"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("12345678901"));
    EXPECT_EQ(e.text(), QStringLiteral("123.456.789-01"));
    e.DefinirMascara(QStringLiteral("000\\.000\\.000\\-00;1;_"));
    limpar(e);
    janelateste::digitar(&e, QStringLiteral("98765432100"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CPF")).AsString(), QStringLiteral("987.654.321-00"));
}

}

// A window closed after the data module that owned its dataset: its source
// and boxes are destroyed after the dataset, and must not reach it.
TEST(FonteSemDados, SourceAndBoxOutliveTheirDataset)
{
    auto ds = std::make_unique<db::MemoryDataset>();
    ds->AddField(QStringLiteral("Valor"), db::FieldType::Money);
    ds->CreateDataSet();
    ds->Insert();
    auto fonte = std::make_unique<ui::FonteDados>(ds.get(), true);
    auto caixa = std::make_unique<ui::DBEdit>(fonte.get(), QStringLiteral("Valor"));
    EXPECT_TRUE(fonte->Editando());
    ds.reset();
    EXPECT_EQ(fonte->DataSet(), nullptr);
    EXPECT_FALSE(fonte->Editando());
    EXPECT_EQ(caixa->Campo(), nullptr);
    fonte->Atualizar();   // the box reads nothing
    janelateste::digitar(caixa.get(), QStringLiteral("5"));
    caixa.reset();
    fonte.reset();
}
