// A number typed a key at a time into every kind of box: a bound box, a grid
// posting cell by cell, a bound grid and a dialog's plain box all read it
// one way, by the domain its field declares: an amount keeps two places
// ("1,500" is refused, never 1.500,00), a unit price four, a quantity three,
// a real as many as are typed, a whole number none; a sign only where the
// field takes one; nothing past what the field's column holds. What is
// refused ("nan", letters, a sign, a number past the range) is told with
// one message naming the text and the field, the typing stays, and the
// field keeps what it had: the program never ends on a number typed.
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

// The number fields, each of one kind of domain.
const QStringList kCamposNumero = {QStringLiteral("Valor"), QStringLiteral("Preco"), QStringLiteral("Peso"),
                                   QStringLiteral("Quantidade"), QStringLiteral("Volumes")};

class NumerosDigitados : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.AddField(QStringLiteral("Valor"), db::FieldType::Money);                  // cents, either sign
        ds.AddField(QStringLiteral("Preco"), formato::Dinheiro(4));                  // a unit price
        ds.AddField(QStringLiteral("Peso"), db::FieldType::Float);                   // a real as typed, either sign
        ds.AddField(QStringLiteral("Quantidade"), formato::Real(3));                 // a quantity received
        ds.AddField(QStringLiteral("Volumes"), db::FieldType::Integer);              // whole, either sign
        ds.AddField(QStringLiteral("Nome"), db::FieldType::Text, 60);
        ds.CreateDataSet();
        ds.Insert();
        ds.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("A"));
        ds.Post();
        auto* l = new QHBoxLayout(&janela);
        for (const QString& nome : kCamposNumero + QStringList{QStringLiteral("Nome")}) {
            auto* e = new ui::DBEdit(&fonte, nome, &janela);
            e->setObjectName(nome);
            l->addWidget(e);
        }
        QList<ui::ColunaEdicao> colunas;
        QList<ui::DBGrid::Coluna> colunasDados;
        for (const QString& nome : kCamposNumero + QStringList{QStringLiteral("Nome")}) {
            colunas.append({nome, nome});
            colunasDados.append({nome, nome});
        }
        grade = new ui::GradeEdicao(ds, colunas, &janela);
        l->addWidget(grade);
        gradeDados = new ui::DBGrid(&fonte, colunasDados, &janela);
        gradeDados->DefinirEditavel(true);
        l->addWidget(gradeDados);
        simples = new QLineEdit(&janela);
        l->addWidget(simples);
        janela.resize(1360, 200);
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
        for (qsizetype i = 0; i < teclas.size(); ++i) {
            // A character outside the basic plane is one key.
            const qsizetype n = teclas[i].isHighSurrogate() ? 2 : 1;
            QWidget* alvo = g->indexWidget(g->currentIndex());
            janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, teclas.mid(i, n));
            i += n - 1;
        }
        QWidget* editor = g->indexWidget(g->currentIndex());
        ASSERT_TRUE(editor);
        if (texto.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(10);
    }

    // Types `texto` for `campo` into a box of kind `c`. The value read
    // (null for an empty box) or nullopt when refused.
    std::optional<QVariant> digitar(Caixa c, const QString& campo, const QString& texto)
    {
        respostas.limpar();
        const int coluna = int((kCamposNumero + QStringList{QStringLiteral("Nome")}).indexOf(campo));
        switch (c) {
        case Caixa::Ligada: {
            auto* e = janela.findChild<ui::DBEdit*>(campo);
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            if (texto.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
            else janelateste::digitar(e, texto);
            QTest::keyClick(e, Qt::Key_Tab);
            QTest::qWait(10);
            if (e->DigitacaoEmCurso()) {
                // Refused: the typing stays in the box, the focus with it.
                EXPECT_EQ(e->text(), texto);
                EXPECT_TRUE(e->hasFocus());
                QTest::keyClick(e, Qt::Key_Escape);
                return std::nullopt;
            }
            return ds.FieldByName(campo).Value();
        }
        case Caixa::Grade:
        case Caixa::GradeDados: {
            QTableView* g = c == Caixa::Grade ? static_cast<QTableView*>(grade) : gradeDados;
            celula(g, coluna, texto);
            if (auto* aberto = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()))) {
                EXPECT_EQ(aberto->text(), texto);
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
            const db::Field& f = ds.FieldByName(campo);
            const std::optional<Exact> v = ui::NumeroDaCaixa(simples, {campo, f.Dominio()}, Exact());
            if (!v) {
                EXPECT_EQ(simples->text(), texto);
                return std::nullopt;
            }
            switch (f.DataType()) {
            case db::FieldType::Money: return QVariant(qlonglong(v->toCurrency(4, Rounding::HalfEven).raw()));
            case db::FieldType::Integer: return QVariant(qlonglong(v->scaled(0, Rounding::HalfEven)));
            default: return QVariant(v->toDouble());
            }
        }
        }
        return std::nullopt;
    }

    db::MemoryDataset ds;
    ui::FonteDados fonte{&ds, true};
    QWidget janela;
    ui::GradeEdicao* grade = nullptr;
    ui::DBGrid* gradeDados = nullptr;
    QLineEdit* simples = nullptr;
    RespostasRoteirizadas respostas;
};

// Whether `v`, a value of `f`, is the number `esperado` ("1.5").
bool ehNumero(const db::Field& f, const QVariant& v, const char* esperado)
{
    const Exact e = *Exact::parse(QString::fromLatin1(esperado));
    switch (f.DataType()) {
    case db::FieldType::Money: return Currency::fromRaw(v.toLongLong()) == e.toCurrency(4, Rounding::HalfEven);
    case db::FieldType::Integer: return v.toLongLong() == e.scaled(0, Rounding::HalfEven);
    default: return v.toDouble() == e.toDouble();
    }
}

TEST_F(NumerosDigitados, EveryKindOfBoxReadsATypedNumberByItsFieldsDomain)
{
    // Per field, Valor (cents, a sign), Preco (four places, none), Peso (a
    // real, a sign), Quantidade (three places, none) and Volumes (whole, a
    // sign): the number read, R refused, V empty (null in a bound field,
    // zero in the dialog's box).
    const char* R = nullptr;
    const char* V = "";
    struct Caso {
        const char* texto;
        const char* valor[5];
    };
    const Caso casos[] = {
        {"1,500", {R, "1.5", "1.5", "1.5", R}},
        {"1,50", {"1.5", "1.5", "1.5", "1.5", R}},
        {"1.234,56", {"1234.56", "1234.56", "1234.56", "1234.56", R}},
        {"R$ 1.234,56", {"1234.56", "1234.56", "1234.56", "1234.56", R}},
        {"0,005", {R, "0.005", "0.005", "0.005", R}},
        {"12,345", {R, "12.345", "12.345", "12.345", R}},
        {"160,0000", {R, "160", "160", R, R}},
        {"5,5a", {R, R, R, R, R}},
        {"nan", {R, R, R, R, R}},
        {"inf", {R, R, R, R, R}},
        {"10.50", {R, R, R, R, R}},
        {"", {V, V, V, V, V}},
        {"-3", {"-3", R, "-3", R, "-3"}},
        {"-3,00", {"-3", R, "-3", R, R}},
        // The largest of an amount, and past it; fifteen and sixteen digits;
        // what an amount's type would hold but its column not give back;
        // 2^53 + 1; a whole number past 32 bits.
        {"99.999.999.999,99", {"99999999999.99", "99999999999.99", "99999999999.99", "99999999999.99", R}},
        {"100.000.000.000", {R, R, "100000000000", "100000000000", R}},
        {"922337203685478", {R, R, "922337203685478", "922337203685478", R}},
        {"999999999999999", {R, R, "999999999999999", "999999999999999", R}},
        {"-999999999999999", {R, R, "-999999999999999", R, R}},
        {"9999999999999999", {R, R, R, R, R}},
        {"999999999999999,99", {R, R, R, R, R}},
        {"922337203685477,58", {R, R, R, R, R}},
        {"9007199254740993", {R, R, R, R, R}},
        {"2147483648", {"2147483648", "2147483648", "2147483648", "2147483648", R}},
    };
    for (Caixa c : {Caixa::Ligada, Caixa::Grade, Caixa::GradeDados, Caixa::Dialogo}) {
        for (const Caso& k : casos) {
            for (int i = 0; i < kCamposNumero.size(); ++i) {
                const QString& campo = kCamposNumero[i];
                const bool dialogo = c == Caixa::Dialogo;
                const QString texto = QString::fromUtf8(k.texto);
                SCOPED_TRACE(std::string(nomeCaixa(c)) + " / " + campo.toStdString() + " / \"" + k.texto + '"');
                // The field holds 7 before each typing.
                if (ds.state() != db::State::Browse) ds.Cancel();
                ds.Edit();
                for (const QString& n : kCamposNumero) ds.FieldByName(n).SetValue(7);
                ds.Post();
                fonte.Atualizar();
                const QVariant antes = ds.FieldByName(campo).Value();

                const std::optional<QVariant> lido = digitar(c, campo, texto);
                if (ds.state() != db::State::Browse) ds.Post();
                if (k.valor[i] == R) {
                    EXPECT_FALSE(lido.has_value());
                    EXPECT_EQ(respostas.textos(), QStringList{formato::MensagemValorInvalido(texto, campo)});
                    EXPECT_EQ(ds.FieldByName(campo).Value(), antes);
                    continue;
                }
                ASSERT_TRUE(lido.has_value()) << respostas.textos().join(u'|').toStdString();
                EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
                if (k.valor[i] == V) {
                    if (dialogo) { EXPECT_EQ(lido->toDouble(), 0.0); }
                    else { EXPECT_TRUE(lido->isNull()); }
                } else {
                    EXPECT_TRUE(ehNumero(ds.FieldByName(campo), *lido, k.valor[i])) << lido->toString().toStdString();
                    // What a box shows again is what was typed, in its field's places.
                    const db::Field& f = ds.FieldByName(campo);
                    if (!dialogo && f.DataType() == db::FieldType::Money) {
                        const int casas = f.Dominio().casas;
                        EXPECT_EQ(db::TextoDoValor(f, f.AsCurrency()),
                                  Currency::fromRaw(lido->toLongLong()).toPlainString(casas).replace(u'.', u','));
                    }
                }
            }
        }
    }
}

// A text column of 60 characters takes 60 of any plane in a bound box and
// in a grid's cell, and keeps them whole; the 61st is not taken.
TEST_F(NumerosDigitados, ATextColumnCountsCharactersOfAnyPlane)
{
    const QString g = QString::fromUtf8("\xF0\x9D\x90\x80");   // one character in two halves
    QString sessenta;
    for (int i = 0; i < 60; ++i) sessenta += g;
    ASSERT_EQ(sessenta.size(), 120);
    auto* e = janela.findChild<ui::DBEdit*>(QStringLiteral("Nome"));
    e->setFocus();
    e->selectAll();
    for (int i = 0; i < 61; ++i) janelateste::tecla(e, 0, Qt::NoModifier, g);
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nome")).AsString(), sessenta);
    EXPECT_EQ(e->text(), sessenta);

    for (QTableView* grd : {static_cast<QTableView*>(grade), static_cast<QTableView*>(gradeDados)}) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("A"));
        ds.Post();
        fonte.Atualizar();
        respostas.limpar();
        celula(grd, int(kCamposNumero.size()), sessenta);
        if (ds.state() != db::State::Browse) ds.Post();
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Nome")).AsString(), sessenta);
    }
    // Written by code, the 61st is refused, never cut in half.
    ds.Edit();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("Nome")).SetAsString(sessenta + g), db::Error);
    ds.Cancel();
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
        {"grade por célula", grade, 2, QStringLiteral("'nan' não é um valor válido para Peso.")},
        {"grade pela janela", pelaJanela, 0, QStringLiteral("'nan' não é um valor válido para Peso.")},
        {"grade de dados", gradeDados, 2, QStringLiteral("'nan' não é um valor válido para Peso.")},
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
