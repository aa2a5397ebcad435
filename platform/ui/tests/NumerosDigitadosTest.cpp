// A number typed a key at a time into every kind of box: a bound box, a grid
// posting cell by cell, a bound grid and a dialog's plain box all read it
// one way. An amount keeps two places ("1,500" is refused, never 1.500,00),
// a real as many as are typed; "nan", letters and a sign where the field
// takes none are refused with the box's own message, and the field keeps
// what it had.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

enum class Caixa { Ligada, Grade, GradeDados, Dialogo };

const char* nomeCaixa(Caixa c)
{
    switch (c) {
    case Caixa::Ligada: return "caixa ligada";
    case Caixa::Grade: return "grade";
    case Caixa::GradeDados: return "grade de dados";
    default: return "caixa de diálogo";
    }
}

class NumerosDigitados : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Valor"), db::FieldType::Money);
        ds.AddField(QStringLiteral("Peso"), db::FieldType::Float);
        ds.AddField(QStringLiteral("Nome"), db::FieldType::Text, 20);
        ds.CreateDataSet();
        ds.Insert();
        ds.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("A"));
        ds.Post();
        auto* l = new QHBoxLayout(&janela);
        for (const char* nome : {"Valor", "Peso", "Nome"}) {
            auto* e = new ui::DBEdit(&fonte, QLatin1String(nome), &janela);
            e->setObjectName(QLatin1String(nome));
            l->addWidget(e);
        }
        grade = new ui::GradeEdicao(ds, {{QStringLiteral("Valor"), QStringLiteral("Valor")}, {QStringLiteral("Peso"), QStringLiteral("Peso")}},
                                    &janela);
        l->addWidget(grade);
        gradeDados = new ui::DBGrid(&fonte, {{QStringLiteral("Valor"), QStringLiteral("Valor")}, {QStringLiteral("Peso"), QStringLiteral("Peso")}},
                                    &janela);
        gradeDados->DefinirEditavel(true);
        l->addWidget(gradeDados);
        simples = new QLineEdit(&janela);
        l->addWidget(simples);
        janela.resize(1200, 200);
        ASSERT_TRUE(janelateste::Abrir(janela));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }

    // A grid's cell typed into as the clerk does: the first key opens its
    // editor, the others go to it; Enter ends it.
    static void celula(QTableView* g, int coluna, const QString& texto)
    {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, coluna));
        ASSERT_EQ(g->currentIndex().column(), coluna);
        ASSERT_FALSE(g->indexWidget(g->currentIndex()));
        const QString teclas = texto.isEmpty() ? QStringLiteral("x") : texto;
        for (QChar c : teclas) {
            QWidget* alvo = g->indexWidget(g->currentIndex());
            janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
        }
        QWidget* editor = g->indexWidget(g->currentIndex());
        ASSERT_TRUE(editor);
        if (texto.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(10);
    }

    // Types `texto` for `campo` into a box of kind `c`. The value read
    // (null for an empty box) or nullopt when refused; `mensagem` what was
    // said.
    std::optional<QVariant> digitar(Caixa c, const QString& campo, const QString& texto)
    {
        respostas.limpar();
        const int coluna = campo == u"Valor" ? 0 : 1;
        switch (c) {
        case Caixa::Ligada: {
            auto* e = janela.findChild<ui::DBEdit*>(campo);
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
            else QTest::keyClicks(e, texto);
            QTest::keyClick(e, Qt::Key_Tab);
            QTest::qWait(10);
            if (e->DigitacaoEmCurso()) {
                QTest::keyClick(e, Qt::Key_Escape);
                return std::nullopt;
            }
            return ds.FieldByName(campo).Value();
        }
        case Caixa::Grade:
        case Caixa::GradeDados: {
            QTableView* g = c == Caixa::Grade ? static_cast<QTableView*>(grade) : gradeDados;
            celula(g, coluna, texto);
            if (QWidget* aberto = g->indexWidget(g->currentIndex())) {
                QTest::keyClick(aberto, Qt::Key_Escape);
                return std::nullopt;
            }
            return ds.FieldByName(campo).Value();
        }
        case Caixa::Dialogo: {
            simples->setFocus();
            simples->selectAll();
            if (texto.isEmpty()) QTest::keyClick(simples, Qt::Key_Backspace);
            else QTest::keyClicks(simples, texto);
            const std::optional<Exact> v = ui::NumeroDaCaixa(
                simples, campo == u"Valor" ? formato::CampoNumero{2, false} : formato::CampoNumero{3, false},
                QStringLiteral("Valor inválido"), Exact());
            if (!v) return std::nullopt;
            return campo == u"Valor" ? QVariant(qlonglong(v->toCurrency(4, Rounding::HalfEven).raw())) : QVariant(v->toDouble());
        }
        }
        return std::nullopt;
    }

    // The message each kind of box gives for a text it refuses.
    static QString mensagem(Caixa c, const QString& campo, const QString& texto)
    {
        switch (c) {
        case Caixa::Ligada:
        case Caixa::GradeDados: return QStringLiteral("Valor incorreto");
        case Caixa::Grade:
            return campo == u"Valor" ? QStringLiteral("'%1' não é um valor válido para Valor.").arg(texto)
                                     : QStringLiteral("'%1' não é um número válido.").arg(texto);
        default: return QStringLiteral("Valor inválido");
        }
    }

    db::MemoryDataset ds;
    ui::FonteDados fonte{&ds, true};
    QWidget janela;
    ui::GradeEdicao* grade = nullptr;
    ui::DBGrid* gradeDados = nullptr;
    QLineEdit* simples = nullptr;
    RespostasRoteirizadas respostas;
};

TEST_F(NumerosDigitados, EveryKindOfBoxReadsATypedNumberOneWay)
{
    // Per field, Valor (an amount) and Peso (a real), in ten-thousandths:
    // R refused, V empty (null in a bound field, zero in the dialog's box).
    // Bound fields take a sign; the dialog's boxes (an amount of cents, a
    // quantity of three places) take none.
    constexpr qint64 R = INT64_MIN, V = INT64_MAX;
    struct Caso {
        const char* texto;
        qint64 valor, peso;            // bound boxes and grids
        qint64 valorDialogo, pesoDialogo;
    };
    const Caso casos[] = {
        {"1,500", R, 15000, R, 15000},
        {"1,50", 15000, 15000, 15000, 15000},
        {"1.234,56", 12345600, 12345600, 12345600, 12345600},
        {"R$ 1.234,56", 12345600, 12345600, 12345600, 12345600},
        {"0,005", R, 50, R, 50},
        {"12,345", R, 123450, R, 123450},
        {"5,5a", R, R, R, R},
        {"nan", R, R, R, R},
        {"inf", R, R, R, R},
        {"10.50", R, R, R, R},
        {"", V, V, V, V},
        {"-3,00", -30000, -30000, R, R},
    };
    for (Caixa c : {Caixa::Ligada, Caixa::Grade, Caixa::GradeDados, Caixa::Dialogo}) {
        for (const Caso& k : casos) {
            for (const QString& campo : {QStringLiteral("Valor"), QStringLiteral("Peso")}) {
                const bool dialogo = c == Caixa::Dialogo;
                const qint64 esperado = campo == u"Valor" ? (dialogo ? k.valorDialogo : k.valor) : (dialogo ? k.pesoDialogo : k.peso);
                const QString texto = QString::fromUtf8(k.texto);
                SCOPED_TRACE(std::string(nomeCaixa(c)) + " / " + campo.toStdString() + " / \"" + k.texto + '"');
                // The field holds 7,00 before each typing.
                if (ds.state() != db::State::Browse) ds.Cancel();
                ds.Edit();
                ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(7));
                ds.FieldByName(QStringLiteral("Peso")).SetAsFloat(7);
                ds.Post();
                fonte.Atualizar();
                const QVariant antes = ds.FieldByName(campo).Value();

                const std::optional<QVariant> lido = digitar(c, campo, texto);
                if (ds.state() != db::State::Browse) ds.Post();
                if (esperado == R) {
                    EXPECT_FALSE(lido.has_value());
                    EXPECT_EQ(respostas.textos(), QStringList{mensagem(c, campo, texto)});
                    EXPECT_EQ(ds.FieldByName(campo).Value(), antes);
                    continue;
                }
                ASSERT_TRUE(lido.has_value()) << respostas.textos().join(u'|').toStdString();
                EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
                if (esperado == V) {
                    if (dialogo) { EXPECT_EQ(lido->toDouble(), 0.0); }
                    else { EXPECT_TRUE(lido->isNull()); }
                } else if (campo == u"Valor") {
                    EXPECT_EQ(lido->toLongLong(), esperado);
                } else {
                    EXPECT_EQ(lido->toDouble(), double(esperado) / 10000.0);
                }
            }
        }
    }
}


// A number cell holding what is no number, in every kind of grid (posting
// by cell, editing through its window, a bound grid): another window taking
// the focus (a message box, another program) writes nothing and says
// nothing, the typing staying; Enter then refuses it once, the editor open
// with the typing; the same with the real message box on screen.
TEST_F(NumerosDigitados, ACellRefusedIsToldOnceAndKeepsItsEditorWhateverWindowTakesTheFocus)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Peso")).SetAsFloat(7);
    ds.Post();
    fonte.Atualizar();
    db::MemoryDataset linhas;
    linhas.AddField(QStringLiteral("Peso"), db::FieldType::Float);
    linhas.CreateDataSet();
    linhas.Insert();
    linhas.FieldByName(QStringLiteral("Peso")).SetAsFloat(7);
    linhas.Post();
    ui::ModeloEdicao modelo(linhas, {{QStringLiteral("Peso"), QStringLiteral("Peso")}}, true, &janela);
    auto* pelaJanela = new ui::GradeEdicao(modelo, &janela);
    janela.layout()->addWidget(pelaJanela);
    pelaJanela->show();
    QWidget outra;
    outra.resize(200, 100);
    const struct {
        const char* nome;
        QTableView* g;
        int coluna;
        QString mensagem;
    } grades[] = {
        {"grade por célula", grade, 1, QStringLiteral("'nan' não é um número válido.")},
        {"grade pela janela", pelaJanela, 0, QStringLiteral("'nan' não é um número válido.")},
        {"grade de dados", gradeDados, 1, QStringLiteral("Valor incorreto")},
    };
    for (const auto& k : grades) {
        for (const bool caixaReal : {false, true}) {
            SCOPED_TRACE(std::string(k.nome) + (caixaReal ? " / caixa real" : ""));
            QTableView* g = k.g;
            janela.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
            g->setFocus();
            g->setCurrentIndex(g->model()->index(0, k.coluna));
            for (QChar c : QStringLiteral("nan")) {
                QWidget* alvo = g->indexWidget(g->currentIndex());
                janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
            }
            ASSERT_TRUE(g->indexWidget(g->currentIndex()));
            respostas.limpar();
            outra.show();
            outra.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
            janela.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
            QTest::qWait(20);
            EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
            auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
            ASSERT_TRUE(editor) << "the editor is closed by another window taking the focus";
            EXPECT_EQ(editor->text(), u"nan");

            // Enter: told once, with the responder or with the real box (closed
            // as soon as it shows).
            QStringList caixas;
            QTimer fechar;
            QObject::connect(&fechar, &QTimer::timeout, [&] {
                if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    caixas << b->text();
                    b->accept();
                }
            });
            ui::Responder* antes = caixaReal ? ui::InstalarResponder(nullptr) : nullptr;
            if (caixaReal) fechar.start(20);
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(caixaReal ? 500 : 20);
            fechar.stop();
            if (caixaReal) ui::InstalarResponder(antes);
            // The window active again once the box is gone, as the window
            // manager makes it.
            janela.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
            EXPECT_EQ(caixaReal ? caixas : respostas.textos(), QStringList{k.mensagem});
            auto* aberto = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
            ASSERT_TRUE(aberto) << "the refusal closed the editor";
            EXPECT_EQ(aberto->text(), u"nan");
            EXPECT_EQ(g->currentIndex().column(), k.coluna);
            QTest::keyClick(aberto, Qt::Key_Escape);
            EXPECT_FALSE(g->indexWidget(g->currentIndex()));
            outra.hide();
        }
    }
    EXPECT_EQ(linhas.FieldByName(QStringLiteral("Peso")).AsFloat(), 7.0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Peso")).AsFloat(), 7.0);
}

}
