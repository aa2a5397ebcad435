// A new line of an editable grid that holds nothing of its own is no line:
// typed into and emptied again, or given up with Esc after its first cell,
// it is dropped when the clerk leaves it (another line, the navigator's ✓),
// in a grid edited through its navigator and in one that takes its lines by
// itself; a line that holds what was typed is stored as before.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class LinhasNovas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Codigo"), db::FieldType::Text, 10);
        ds.AddField(QStringLiteral("Quantidade"), db::FieldType::Float);
        ds.AddField(QStringLiteral("Tipo"), db::FieldType::Text, 10);
        ds.CreateDataSet();
        // What the rules give a new line is not the clerk's.
        ds.OnNewRecord = [](db::Dataset& d) { d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Entrada")); };
        ds.Append();
        ds.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("A1"));
        ds.Post();
    }
    void montar(bool porNavegador)
    {
        modelo = std::make_unique<ui::ModeloEdicao>(
            ds, QList<ui::ColunaEdicao>{{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade")}},
            ui::ComportamentoEdicao{false, porNavegador, !porNavegador, -1});
        auto* l = new QVBoxLayout(&janela);
        grade = new ui::GradeEdicao(*modelo, &janela);
        navegador = new ui::Navegador(ds, *grade, {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Gravar}, &janela);
        l->addWidget(navegador);
        l->addWidget(grade);
        janela.resize(500, 300);
        ASSERT_TRUE(janelateste::Abrir(janela));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    void digitar(int coluna, const QString& texto)
    {
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(modelo->linhaAtual(), coluna));
        for (QChar c : texto) {
            QWidget* alvo = grade->indexWidget(grade->currentIndex());
            janelateste::tecla(alvo ? alvo : grade, 0, Qt::NoModifier, QString(c));
        }
        if (QWidget* editor = grade->indexWidget(grade->currentIndex())) janelateste::tecla(editor, Qt::Key_Return);
    }
    void esvaziar(int coluna)
    {
        grade->setFocus();
        grade->setCurrentIndex(modelo->index(modelo->linhaAtual(), coluna));
        janelateste::tecla(grade, 0, Qt::NoModifier, QStringLiteral("x"));
        QWidget* editor = grade->indexWidget(grade->currentIndex());
        ASSERT_TRUE(editor);
        janelateste::tecla(editor, Qt::Key_Backspace);
        janelateste::tecla(editor, Qt::Key_Return);
    }
    void primeiraLinha() { QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(modelo->index(0, 0)).center()); }
    int guardadas() { return ds.RecordCount(); }

    db::MemoryDataset ds;
    std::unique_ptr<ui::ModeloEdicao> modelo;
    QWidget janela;
    ui::GradeEdicao* grade = nullptr;
    ui::Navegador* navegador = nullptr;
    RespostasRoteirizadas respostas;
};

TEST_F(LinhasNovas, ALineTypedIntoAndEmptiedOrGivenUpWithEscIsNotStored)
{
    for (const bool porNavegador : {true, false}) {
        SCOPED_TRACE(porNavegador ? "pelo navegador" : "linhas por si");
        montar(porNavegador);
        const auto novaLinha = [&] {
            QTest::mouseClick(navegador->findChild<QToolButton*>(QStringLiteral("Incluir")), Qt::LeftButton);
            ASSERT_EQ(ds.state(), db::State::Insert);
        };
        for (const char* como : {"esvaziada, outra linha", "esvaziada, ✓", "Esc, outra linha"}) {
            SCOPED_TRACE(como);
            const QByteArray c(como);
            novaLinha();
            digitar(0, QStringLiteral("B2"));
            EXPECT_TRUE(ds.Modified());
            EXPECT_EQ(ds.state(), db::State::Insert);
            if (c.startsWith("Esc")) {
                // The code's cell was written; Esc on the line gives it up.
                janelateste::tecla(grade, Qt::Key_Escape);
                EXPECT_EQ(ds.state(), db::State::Browse);
            } else {
                esvaziar(0);
                EXPECT_FALSE(ds.Modified());
            }
            if (c.endsWith("✓")) QTest::mouseClick(navegador->findChild<QToolButton*>(QStringLiteral("Gravar")), Qt::LeftButton);
            else primeiraLinha();
            EXPECT_EQ(ds.state(), db::State::Browse);
            EXPECT_EQ(guardadas(), 1);
            EXPECT_EQ(modelo->rowCount(), porNavegador ? 2 : 1);   // the blank line of a grid that has one
        }
        // A line that keeps what was typed is stored.
        novaLinha();
        digitar(0, QStringLiteral("B2"));
        digitar(1, QStringLiteral("3"));
        if (ds.state() == db::State::Insert) primeiraLinha();
        EXPECT_EQ(guardadas(), 2);
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        ds.Last();
        ds.Delete();
        delete grade;
        delete navegador;
        delete janela.layout();
        modelo.reset();
    }
}

// The dataset's own view: a new row whose fields are all as its insert left
// them is not changed, whatever was typed into it meanwhile; what a rule
// sets after the insert counts as typed.
TEST(LinhaNovaDataset, ARowTypedBackToWhatItsInsertGaveItIsNotChanged)
{
    db::MemoryDataset ds;
    ds.AddField(QStringLiteral("Codigo"), db::FieldType::Text, 10);
    ds.AddField(QStringLiteral("Valor"), db::FieldType::Money);
    ds.AddField(QStringLiteral("Data"), db::FieldType::Date);
    ds.CreateDataSet();
    ds.Insert();
    ds.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("X"));
    ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(150));
    EXPECT_TRUE(ds.Modified());
    ds.FieldByName(QStringLiteral("Codigo")).SetAsString(QString());
    EXPECT_TRUE(ds.Modified());
    ds.FieldByName(QStringLiteral("Valor")).Clear();
    EXPECT_FALSE(ds.Modified());
    ds.Append();   // moving on drops it
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.Cancel();
    ds.AfterInsert = [](db::Dataset& d) { d.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 3, 1)); };
    ds.Insert();
    EXPECT_TRUE(ds.Modified());
    ds.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("X"));
    ds.FieldByName(QStringLiteral("Codigo")).Clear();
    EXPECT_TRUE(ds.Modified());
    ds.Cancel();
}

// A code whose lookup brings more with it (a description, a cost centre)
// and that is not taken back when the code is emptied: what the lookup
// brought is the code's, not the line's own. The code typed and emptied,
// the line is dropped as one never typed into; what the clerk then types
// over what the lookup brought is the line's own, and it is stored.
TEST_F(LinhasNovas, WhatACodeBroughtWithItIsNotTheLinesOwn)
{
    ds.FieldByName(QStringLiteral("Codigo")).OnChange = [](db::Field& f) {
        if (!f.AsString().isEmpty()) f.DataSet().FieldByName(QStringLiteral("Quantidade")).SetAsFloat(1);
    };
    for (const bool porNavegador : {true, false}) {
        SCOPED_TRACE(porNavegador ? "pelo navegador" : "linhas por si");
        montar(porNavegador);
        QTest::mouseClick(navegador->findChild<QToolButton*>(QStringLiteral("Incluir")), Qt::LeftButton);
        ASSERT_EQ(ds.state(), db::State::Insert);
        digitar(0, QStringLiteral("B2"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Quantidade")).AsFloat(), 1.0);
        esvaziar(0);
        EXPECT_FALSE(ds.Modified());
        primeiraLinha();
        EXPECT_EQ(ds.state(), db::State::Browse);
        EXPECT_EQ(guardadas(), 1);
        // The quantity the lookup brought, typed over by the clerk: his.
        QTest::mouseClick(navegador->findChild<QToolButton*>(QStringLiteral("Incluir")), Qt::LeftButton);
        digitar(0, QStringLiteral("B2"));
        esvaziar(0);
        digitar(1, QStringLiteral("4"));
        EXPECT_TRUE(ds.Modified() || ds.state() == db::State::Browse);
        if (ds.state() == db::State::Insert) primeiraLinha();
        EXPECT_EQ(guardadas(), 2);
        ds.Last();
        ds.Delete();
        delete grade;
        delete navegador;
        delete janela.layout();
        modelo.reset();
    }
}

}
