// Every kind of list the windows are built with, left as a clerk leaves it:
// Tab, Enter (the windows move on with it) or a click on the next field,
// after typing an item, the start of one, or a name that is in no list. A
// list of fixed choices ends with an item, or empty with the message and the
// clerk kept in it, never with the item a shorter typing found; a list that
// takes free text keeps what was typed. Once the list is left, what the
// clerk types next never lands in it; after a refusal it does.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The municipalities of SP the lists offer; "Curitiba" is in none.
const QStringList kCidades = {"Campinas", "Cubatão", "Guarujá", "Santos", "São Paulo"};
const QStringList kCodigos = {"3509502", "3513504", "3518701", "3548500", "3550308"};

enum class Tipo { Simples, DoRegistro, Pesquisa, QueCompleta, TextoLivre, Grade };
enum class Saida { Tab, Enter, Clique };

const char* nome(Tipo t)
{
    switch (t) {
    case Tipo::Simples: return "lista simples";
    case Tipo::DoRegistro: return "lista de um campo";
    case Tipo::Pesquisa: return "pesquisa (código e nome)";
    case Tipo::QueCompleta: return "lista que completa o digitado";
    case Tipo::TextoLivre: return "texto livre com sugestões";
    case Tipo::Grade: return "coluna de grade";
    }
    return "";
}
const char* nome(Saida s) { return s == Saida::Tab ? "Tab" : s == Saida::Enter ? "Enter" : "clique"; }

// Enter moves to the next field, as the windows' fields do.
struct EnterSegue : QObject {
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        auto* campo = static_cast<QWidget*>(o);
        QWidget* proximo = campo->nextInFocusChain();
        while (proximo && (campo->isAncestorOf(proximo) || !(proximo->focusPolicy() & Qt::TabFocus)))
            proximo = proximo->nextInFocusChain();
        if (proximo) proximo->setFocus(Qt::TabFocusReason);
        return true;
    }
};

// One list on a record (a row holding "Campinas"), a field after it, and
// the grid's second column to go on to.
struct Cenario {
    db::MemoryDataset ds, municipios;
    std::unique_ptr<ui::FonteDados> fonte;
    QWidget w;
    QComboBox* lista = nullptr;
    ui::GradeEdicao* grade = nullptr;
    QLineEdit* outro = nullptr;
    EnterSegue enter;
    Tipo tipo;

    explicit Cenario(Tipo t) : tipo(t)
    {
        ds.AddField(QStringLiteral("Cidade"), db::FieldType::Text, 30);
        ds.AddField(QStringLiteral("IBGE"), db::FieldType::Text, 7);
        ds.AddField(QStringLiteral("Obs"), db::FieldType::Text, 20);
        ds.CreateDataSet();
        ds.Insert();
        ds.FieldByName(QStringLiteral("Cidade")).SetAsString(QStringLiteral("Campinas"));
        ds.FieldByName(QStringLiteral("IBGE")).SetAsString(kCodigos[0]);
        ds.Post();
        municipios.AddField(QStringLiteral("IBGE"), db::FieldType::Text, 7);
        municipios.AddField(QStringLiteral("Nome"), db::FieldType::Text, 30);
        municipios.CreateDataSet();
        for (int i = 0; i < kCidades.size(); ++i) {
            municipios.Insert();
            municipios.FieldByName(QStringLiteral("IBGE")).SetAsString(kCodigos[i]);
            municipios.FieldByName(QStringLiteral("Nome")).SetAsString(kCidades[i]);
            municipios.Post();
        }
        fonte = std::make_unique<ui::FonteDados>(&ds, true);
        auto* l = new QVBoxLayout(&w);
        const QString cidade = QStringLiteral("Cidade");
        switch (t) {
        case Tipo::Simples:
            lista = new QComboBox(&w);
            lista->addItems(kCidades);
            break;
        case Tipo::DoRegistro:
            lista = new ui::DBComboBox(fonte.get(), cidade, kCidades, ui::DBComboBox::Entrada::SoLista, &w);
            break;
        case Tipo::Pesquisa:
            lista = new ui::DBLookupComboBox(fonte.get(), QStringLiteral("IBGE"), &municipios, QStringLiteral("IBGE"),
                                             QStringLiteral("Nome"), &w);
            break;
        case Tipo::QueCompleta:
            lista = new ui::DBComboBox(fonte.get(), cidade, kCidades, ui::DBComboBox::Entrada::CompletaNaLista, &w);
            break;
        case Tipo::TextoLivre:
            lista = new ui::DBComboBox(fonte.get(), cidade, kCidades, ui::DBComboBox::Entrada::TextoLivre, &w);
            break;
        case Tipo::Grade:
            grade = new ui::GradeEdicao(ds, {{cidade, QStringLiteral("Cidade"), 140}, {QStringLiteral("Obs"), QStringLiteral("Obs"), 120}}, &w);
            grade->setItemDelegateForColumn(0, new ui::DelegadoLista(kCidades, grade));
            break;
        }
        if (lista) {
            l->addWidget(lista);
            lista->installEventFilter(&enter);
        } else {
            l->addWidget(grade);
        }
        outro = new QLineEdit(&w);
        l->addWidget(outro);
        w.resize(360, grade ? 200 : 120);
        EXPECT_TRUE(janelateste::Abrir(w));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        if (lista && tipo == Tipo::Simples) lista->setCurrentIndex(0);
        outro->setFocus(Qt::TabFocusReason);
        if (lista) {
            lista->setFocus(Qt::TabFocusReason);
        } else {
            grade->setFocus(Qt::TabFocusReason);
            grade->setCurrentIndex(grade->Modelo()->index(0, 0));
        }
    }

    // Keys as the keyboard sends them: to the window, which gives them to
    // the field with the focus or to a pop-up open over it.
    void teclar(const QString& texto)
    {
        for (QChar c : texto) QTest::keyClick(w.windowHandle(), c.toLatin1());
    }
    void sair(Saida s)
    {
        switch (s) {
        case Saida::Tab: QTest::keyClick(w.windowHandle(), Qt::Key_Tab); break;
        case Saida::Enter: QTest::keyClick(w.windowHandle(), Qt::Key_Return); break;
        case Saida::Clique:
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, outro->mapTo(&w, outro->rect().center()));
            break;
        }
        QApplication::processEvents();
    }
    // What the list shows.
    QString mostrado() const
    {
        if (lista) return lista->currentText();
        return grade->Modelo()->index(0, 0).data().toString();
    }
    // The field it writes, as a name.
    QString gravado()
    {
        if (tipo == Tipo::Simples) return lista->currentText();
        if (tipo == Tipo::Pesquisa) {
            const int i = kCodigos.indexOf(ds.FieldByName(QStringLiteral("IBGE")).AsString());
            return i >= 0 ? kCidades[i] : QString();
        }
        return ds.FieldByName(QStringLiteral("Cidade")).AsString();
    }
};

TEST(Listas, LeftByTabEnterOrClickEndWithAnItemOrKeepTheClerkAfterTheMessage)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    const struct {
        const char* digitado;
        const char* fica;   // in a list of fixed choices
        bool avisa;
    } casos[] = {
        {"Santos", "Santos", false},
        {"cub", "Cubatão", false},
        {"Curitiba", "", true},   // "Cu" is Cubatão: never kept for "Curitiba"
    };
    for (Tipo tipo : {Tipo::Simples, Tipo::DoRegistro, Tipo::Pesquisa, Tipo::QueCompleta, Tipo::TextoLivre, Tipo::Grade})
        for (Saida saida : {Saida::Tab, Saida::Enter, Saida::Clique})
            for (const auto& c : casos) {
                SCOPED_TRACE(std::string(nome(tipo)) + ", " + c.digitado + ", " + nome(saida));
                Cenario cn(tipo);
                respostas.limpar();
                cn.teclar(QString::fromLatin1(c.digitado));
                cn.sair(saida);
                const bool livre = tipo == Tipo::TextoLivre;
                const QString fica = livre && c.avisa ? QString::fromLatin1(c.digitado)
                                   : livre && QString::fromLatin1(c.digitado) == u"cub" ? QStringLiteral("cub")
                                                                                        : QString::fromUtf8(c.fica);
                const QStringList avisos = c.avisa && !livre
                    ? QStringList{QStringLiteral("\"%1\" não é um valor da lista.").arg(QString::fromLatin1(c.digitado))}
                    : QStringList{};
                EXPECT_EQ(respostas.textos(), avisos);
                EXPECT_EQ(cn.mostrado(), fica);
                EXPECT_EQ(cn.gravado(), fica);
                QString depois = fica;
                if (!avisos.isEmpty()) {
                    // Refused, the clerk stays in the list: the name typed
                    // again is the list's, never the next field's text.
                    if (cn.grade) {
                        EXPECT_EQ(cn.grade->currentIndex().column(), 0);
                        EXPECT_NE(cn.grade->indexWidget(cn.grade->currentIndex()), nullptr);
                    } else {
                        EXPECT_TRUE(cn.lista->hasFocus());
                    }
                    EXPECT_FALSE(cn.outro->hasFocus());
                    respostas.limpar();
                    cn.teclar(QStringLiteral("san"));
                    cn.sair(saida);
                    depois = QStringLiteral("Santos");
                    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
                    EXPECT_EQ(cn.mostrado(), depois);
                    EXPECT_EQ(cn.gravado(), depois);
                }
                // The focus went on: what is typed next is not the list's.
                const bool naGrade = tipo == Tipo::Grade && saida != Saida::Clique;
                if (naGrade) {
                    EXPECT_EQ(cn.grade->currentIndex().column(), 1);
                } else {
                    EXPECT_TRUE(cn.outro->hasFocus());
                }
                respostas.limpar();
                cn.teclar(QStringLiteral("1234"));
                if (naGrade) {
                    cn.sair(Saida::Enter);
                    EXPECT_EQ(cn.ds.FieldByName(QStringLiteral("Obs")).AsString(), QStringLiteral("1234"));
                } else {
                    EXPECT_EQ(cn.outro->text(), QStringLiteral("1234"));
                }
                EXPECT_EQ(cn.mostrado(), depois);
                EXPECT_EQ(cn.gravado(), depois);
                EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
            }
}

// A click on a button (the navigator's post) after a name that is in no
// list: the clerk is told and the button does not act on the emptied list.
TEST(Listas, AButtonClickedAfterANameInNoListDoesNotAct)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    for (Tipo tipo : {Tipo::DoRegistro, Tipo::Pesquisa, Tipo::QueCompleta}) {
        SCOPED_TRACE(nome(tipo));
        Cenario cn(tipo);
        auto* gravar = new ui::DBNavigator(cn.fonte.get(), {ui::DBNavigator::Gravar}, &cn.w);
        cn.w.layout()->addWidget(gravar);
        gravar->show();
        QApplication::processEvents();
        cn.ds.Edit();
        cn.fonte->Atualizar();
        cn.lista->setFocus(Qt::TabFocusReason);
        respostas.limpar();
        cn.teclar(QStringLiteral("Curitiba"));
        QToolButton* b = gravar->BotaoDe(ui::DBNavigator::Gravar);
        QTest::mouseClick(cn.w.windowHandle(), Qt::LeftButton, {}, b->mapTo(&cn.w, b->rect().center()));
        EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"Curitiba\" não é um valor da lista.")});
        EXPECT_EQ(cn.ds.state(), db::State::Edit);
        EXPECT_EQ(cn.gravado(), QString());
        EXPECT_EQ(cn.mostrado(), QString());
    }
}

// The cell of a pick list opened by a key starts anew with it: the name
// typed replaces the one the row had, never added to it.
TEST(Listas, AGridPickListTypedIntoReplacesItsName)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    Cenario cn(Tipo::Grade);
    cn.teclar(QStringLiteral("sao"));
    cn.sair(Saida::Enter);
    EXPECT_EQ(cn.gravado(), QStringLiteral("São Paulo"));
    cn.grade->setCurrentIndex(cn.grade->Modelo()->index(0, 0));
    cn.teclar(QStringLiteral("Guaruja"));
    cn.sair(Saida::Enter);
    EXPECT_EQ(cn.gravado(), QStringLiteral("Guarujá"));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
}

// The name typed is the item it names before any item that starts with it.
TEST(Listas, AnItemTypedWholeIsTakenBeforeALongerOne)
{
    QStringListModel m(QStringList{"Santo André", "Santo", "Santos"});
    EXPECT_EQ(ui::ItemDigitado(m, 0, QStringLiteral("santo")), 1);
    EXPECT_EQ(ui::ItemDigitado(m, 0, QStringLiteral("santo a")), 0);
    EXPECT_EQ(ui::ItemDigitado(m, 0, QStringLiteral("Sant")), 0);
    EXPECT_EQ(ui::ItemDigitado(m, 0, QStringLiteral("Santa")), -1);
    EXPECT_EQ(ui::ItemDigitado(m, 0, QString()), -1);
}

}
