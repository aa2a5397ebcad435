// A bound edit box typed a character at a time: a date or an amount stays
// in the box as typed until the clerk is done with it (Enter, Tab, a click
// elsewhere, the navigator's post), then it is taken or refused with its
// message, the typing and the focus staying. Edit masks of the registers: a
// date of two-digit year, a tax number without its dots.
#include "platform/ui/tests/ValoresGuardados.h"
#include "platform/db/MemoryDataset.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A record of every kind of typed value, in a window with a box per field,
// a box to leave to and the navigator's post.
class CaixasDeValor : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [nome, tipo] : std::initializer_list<std::pair<const char*, db::FieldType>>{
                 {"Data", db::FieldType::Date},
                 {"Emissao", db::FieldType::DateTime},
                 {"Valor", db::FieldType::Money},
                 {"Peso", db::FieldType::Float},
                 {"Volumes", db::FieldType::Integer}})
            ds.AddField(QLatin1String(nome), tipo);
        ds.AddField(QStringLiteral("Nome"), db::FieldType::Text, 20);
        ds.CreateDataSet();
        ds.Insert();
        ds.FieldByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("A"));
        ds.Post();
        auto* l = new QHBoxLayout(&janela);
        for (const char* nome : {"Data", "Emissao", "Valor", "Peso", "Volumes", "Nome"}) {
            auto* e = new ui::DBEdit(&fonte, QLatin1String(nome), &janela);
            e->setObjectName(QLatin1String(nome));
            l->addWidget(e);
        }
        navegador = new ui::DBNavigator(&fonte, {ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar}, &janela);
        l->addWidget(navegador);
        janela.resize(900, 60);
        ASSERT_TRUE(janelateste::Abrir(janela));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    ui::DBEdit* caixa(const char* nome) { return janela.findChild<ui::DBEdit*>(QLatin1String(nome)); }
    QVariant valor(const char* campo) { return ds.FieldByName(QLatin1String(campo)).Value(); }
    void concluir(ui::DBEdit* e, const QString& como)
    {
        if (como == u"Enter") janelateste::tecla(e, Qt::Key_Return);
        else if (como == u"Tab") janelateste::tecla(e, Qt::Key_Tab);
        else if (como == u"clique") QTest::mouseClick(caixa("Nome"), Qt::LeftButton);
        else QTest::mouseClick(navegador->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
    }

    ValoresGuardados ds;
    ui::FonteDados fonte{&ds, true};
    QWidget janela;
    ui::DBNavigator* navegador = nullptr;
    RespostasRoteirizadas respostas;
};

TEST_F(CaixasDeValor, TheValueTypedIsTakenByEnterTabAClickOrThePostAndNeverChanged)
{
    const struct {
        const char* campo;
        const char* digitado;
        const char* como;   // Enter, Tab, clique, gravar
        QVariant valor;
    } casos[] = {
        {"Data", "14122026", "Enter", QDate(2026, 12, 14)},
        {"Data", "141226", "Tab", QDate(2026, 12, 14)},
        {"Data", "14/12/2026", "clique", QDate(2026, 12, 14)},
        {"Data", "1/3/27", "gravar", QDate(2027, 3, 1)},
        {"Data", "01.03.2027", "Enter", QDate(2027, 3, 1)},
        {"Emissao", "10122026", "Enter", QDate(2026, 12, 10).startOfDay()},
        {"Emissao", "10122026", "Tab", QDate(2026, 12, 10).startOfDay()},
        {"Emissao", "29022028", "gravar", QDate(2028, 2, 29).startOfDay()},
        {"Valor", "-80,5", "Tab", qlonglong(-805000)},
        {"Valor", "1.234,56", "Enter", qlonglong(12345600)},
        {"Valor", "12,5", "gravar", qlonglong(125000)},
        {"Peso", "2,5", "clique", 2.5},
        {"Volumes", "12", "Enter", qlonglong(12)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado + " " + c.como);
        respostas.limpar();
        ds.Edit();
        ds.FieldByName(QLatin1String(c.campo)).Clear();
        ds.Post();
        fonte.Atualizar();
        ui::DBEdit* e = caixa(c.campo);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        janelateste::digitar(e, QString::fromLatin1(c.digitado));
        // Nothing halfway reaches a date field.
        if (QByteArray(c.campo) == "Data") { EXPECT_NE(valor(c.campo).toDate(), c.valor.toDate()); }
        concluir(e, QString::fromLatin1(c.como));
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        EXPECT_EQ(valor(c.campo), c.valor);
        if (QByteArray(c.como) == "gravar") {
            EXPECT_EQ(ds.state(), db::State::Browse);
        } else {
            ASSERT_TRUE(fonte.Editando());
        }
        if (ds.state() != db::State::Browse) ds.Post();
        fonte.Atualizar();
    }
}

TEST_F(CaixasDeValor, WhatIsNoDateOrNoNumberIsRefusedTheTypingAndTheFocusStay)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 12, 1));
    ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(500));
    ds.Post();
    fonte.Atualizar();
    const struct {
        const char* campo;
        const char* digitado;
        const char* como;
        const char* mensagem;
    } casos[] = {
        {"Data", "31022026", "Enter", "\"31022026\" não é uma data válida."},
        {"Data", "31/02/2026", "Tab", "\"31/02/2026\" não é uma data válida."},
        {"Data", "1412", "clique", "\"1412\" não é uma data válida."},
        {"Data", "14122026x", "gravar", "\"14122026x\" não é uma data válida."},
        {"Emissao", "3213", "Enter", "\"3213\" não é uma data válida."},
        {"Valor", "1a2b,5", "Enter", "'1a2b,5' não é um valor válido para Valor."},
        {"Valor", "1x0,00", "Tab", "'1x0,00' não é um valor válido para Valor."},
        {"Valor", "5,5a", "gravar", "'5,5a' não é um valor válido para Valor."},
        {"Peso", "2,5kg", "clique", "'2,5kg' não é um valor válido para Peso."},
        {"Volumes", "1,5", "Enter", "'1,5' não é um valor válido para Volumes."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado + " " + c.como);
        respostas.limpar();
        const QVariant antes = valor(c.campo);
        ui::DBEdit* e = caixa(c.campo);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        janelateste::digitar(e, QString::fromLatin1(c.digitado));
        concluir(e, QString::fromLatin1(c.como));
        QTest::qWait(10);   // a refusal after the focus went is said once it has gone
        EXPECT_EQ(respostas.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(e->text(), QString::fromLatin1(c.digitado));
        EXPECT_TRUE(e->hasFocus());
        EXPECT_EQ(ds.state(), db::State::Edit);   // the post did not run
        // Corrected or given up with Esc, the field is what it was.
        janelateste::tecla(e, Qt::Key_Escape);
        EXPECT_EQ(valor(c.campo), antes);
        EXPECT_EQ(e->text(), fonte.Editando() ? e->text() : QString());
        ds.Cancel();
        fonte.Atualizar();
    }
    // A refused date corrected is taken.
    ui::DBEdit* data = caixa("Data");
    data->setFocus(Qt::TabFocusReason);
    data->selectAll();
    janelateste::digitar(data, QStringLiteral("31022026"));
    janelateste::tecla(data, Qt::Key_Return);
    data->selectAll();
    janelateste::digitar(data, QStringLiteral("28022026"));
    janelateste::tecla(data, Qt::Key_Return);
    EXPECT_EQ(valor("Data").toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(data->text(), QStringLiteral("28/02/2026"));
}

// What the field holds while an amount is typed toward a text that is then
// refused: the value typed while the text is one, else what it held before
// the typing, never a part ("10" of "10.50", "12,34" of "12,345"); and the
// box is not finished (no editingFinished: nothing posts or fills a date on
// it) while its typing is not taken, a message box or another window taking
// the focus meanwhile.
TEST_F(CaixasDeValor, ATextThenRefusedNeverLeavesAPartOfItInTheFieldNorFinishesTheBox)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(500));
    fonte.Atualizar();
    ui::DBEdit* e = caixa("Valor");
    int terminadas = 0;
    QObject::connect(e, &QLineEdit::editingFinished, [&terminadas] { ++terminadas; });
    QWidget outra;
    for (const char* texto : {"10.50", "12,345", "1.5", "1.500,005"}) {
        SCOPED_TRACE(texto);
        respostas.limpar();
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        const QString t = QString::fromLatin1(texto);
        for (int i = 1; i <= t.size(); ++i) {
            janelateste::digitar(e, t.mid(i - 1, 1));
            const formato::NumeroDigitado lido = formato::LerNumeroDigitado(t.left(i), ds.FieldByName(QStringLiteral("Valor")).Dominio());
            const qlonglong esperado = lido.leitura == formato::NumeroDigitado::Leitura::Numero
                ? lido.valor.toCurrency(4, Rounding::HalfEven).raw() : 50000;
            EXPECT_EQ(valor("Valor").toLongLong(), esperado) << t.left(i).toStdString();
        }
        EXPECT_EQ(valor("Valor").toLongLong(), 50000);
        // Another window takes the keyboard and gives it back: the box is
        // not finished.
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
        janela.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        janelateste::tecla(e, Qt::Key_Return);
        EXPECT_EQ(respostas.textos().size(), 1);
        EXPECT_EQ(terminadas, 0);
        EXPECT_EQ(e->text(), t);
        janelateste::tecla(e, Qt::Key_Escape);
        EXPECT_EQ(valor("Valor").toLongLong(), 50000);
    }
    outra.hide();
    e->selectAll();
    janelateste::digitar(e, QStringLiteral("12,34"));
    janelateste::tecla(e, Qt::Key_Return);
    EXPECT_EQ(terminadas, 1);
    EXPECT_EQ(valor("Valor").toLongLong(), 123400);
    ds.Cancel();
}

// A window closed while a box holds what it refuses stays open with the
// typing and the one message, as "Gravar" refuses it; Esc gives the field
// back and the window then closes. A value typed and not yet taken is
// taken as the window closes.
TEST_F(CaixasDeValor, AWindowClosedWithARefusedTextPendingStaysOpen)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(500));
    ds.FieldByName(QStringLiteral("Data")).SetAsDate(QDate(2026, 12, 1));
    fonte.Atualizar();
    const struct {
        const char* campo;
        const char* texto;
        const char* mensagem;
    } casos[] = {
        {"Valor", "10.50", "'10.50' não é um valor válido para Valor."},
        {"Valor", "12,345", "'12,345' não é um valor válido para Valor."},
        {"Data", "31022026", "\"31022026\" não é uma data válida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QVariant antes = valor(c.campo);
        ui::DBEdit* e = caixa(c.campo);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        janelateste::digitar(e, QString::fromLatin1(c.texto));
        respostas.limpar();
        EXPECT_FALSE(janela.close());
        EXPECT_EQ(respostas.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(janela.isVisible());
        EXPECT_EQ(e->text(), QString::fromLatin1(c.texto));
        EXPECT_TRUE(e->hasFocus());
        EXPECT_EQ(valor(c.campo), antes);
        janelateste::tecla(e, Qt::Key_Escape);
        EXPECT_EQ(valor(c.campo), antes);
    }
    ui::DBEdit* e = caixa("Valor");
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    janelateste::digitar(e, QStringLiteral("12,34"));
    respostas.limpar();
    EXPECT_TRUE(janela.close());
    EXPECT_TRUE(respostas.textos().isEmpty());
    EXPECT_EQ(valor("Valor").toLongLong(), 123400);
    EXPECT_FALSE(e->DigitacaoEmCurso());
    ds.Cancel();
}

// Each kind of field, typed with its largest value, one above it, a
// negative one and one place too many, and its window closed with the text
// pending: what the field takes is taken as the window closes; what it does
// not is refused with the box's message, the window staying open and the
// field as it was.
TEST(FechamentoComDigitacao, EachKindOfFieldClosedWithItsLimitsPending)
{
    using formato::CampoNumero;
    struct Tipo {
        const char* nome;
        CampoNumero dominio;
        const char *maior, *acima, *mais;   // largest, one above, one place too many
        QVariant valorMaior;
    };
    CampoNumero real3 = formato::Real(3);
    const Tipo tipos[] = {
        {"Dinheiro2", formato::Dinheiro(2), "99999999999,99", "100000000000", "1,005", qlonglong(999999999999900)},
        {"Dinheiro4", formato::Dinheiro(4), "99999999999,9999", "100000000000", "1,00005", qlonglong(999999999999999)},
        {"Real3", real3, "999999999999,999", "1000000000000000", "1,0005", 999999999999.999},
        {"Percentual", formato::Percentual(), "999,999999999999", "1000", nullptr, 999.999999999999},
        {"Inteiro", formato::Inteiro(), "2147483647", "2147483648", "1,5", qlonglong(2147483647)},
    };
    RespostasRoteirizadas respostas;
    db::MemoryDataset ds;
    for (const Tipo& t : tipos) ds.AddField(QLatin1String(t.nome), t.dominio);
    ds.CreateDataSet();
    ds.Insert();
    ui::FonteDados fonte(&ds, true);
    QWidget janela;
    auto* l = new QHBoxLayout(&janela);
    for (const Tipo& t : tipos) {
        auto* e = new ui::DBEdit(&fonte, QLatin1String(t.nome), &janela);
        e->setObjectName(QLatin1String(t.nome));
        l->addWidget(e);
    }
    for (const Tipo& t : tipos) {
        ui::DBEdit* e = janela.findChild<ui::DBEdit*>(QLatin1String(t.nome));
        QList<QPair<QString, bool>> casos{{QLatin1String(t.acima), false}, {QStringLiteral("-1"), false}};
        if (t.mais) casos << qMakePair(QString::fromLatin1(t.mais), false);
        casos << qMakePair(QString::fromLatin1(t.maior), true);
        for (const auto& [texto, toma] : casos) {
            SCOPED_TRACE(std::string(t.nome) + " " + texto.toStdString());
            ASSERT_TRUE(janelateste::Abrir(janela));
            ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
            const QVariant antes = ds.FieldByName(QLatin1String(t.nome)).Value();
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            janelateste::digitar(e, texto);
            respostas.limpar();
            const bool fechou = janela.close();
            EXPECT_EQ(fechou, toma);
            if (toma) {
                EXPECT_TRUE(respostas.textos().isEmpty());
                EXPECT_EQ(ds.FieldByName(QLatin1String(t.nome)).Value(), t.valorMaior);
            } else {
                EXPECT_EQ(respostas.textos(), QStringList{formato::MensagemValorInvalido(texto, QLatin1String(t.nome))});
                EXPECT_EQ(e->text(), texto);
                EXPECT_EQ(ds.FieldByName(QLatin1String(t.nome)).Value(), antes);
                janelateste::tecla(e, Qt::Key_Escape);
            }
        }
    }
    ds.Cancel();
}

// A value stored before its field kept fewer places (a row written by an
// older version) is shown whole: the box shows what the field holds, and
// leaving it untouched writes nothing else. No rule can put such a value
// into the field any more: it is refused when set.
TEST_F(CaixasDeValor, ABoxShowsWhatItsFieldHolds)
{
    ds.guardado.insert(QStringLiteral("Valor"), qint64(5550));
    ds.Refresh();
    fonte.Atualizar();
    ds.Edit();
    ui::DBEdit* e = caixa("Valor");
    EXPECT_EQ(e->text(), QStringLiteral("0,555"));
    e->setFocus(Qt::TabFocusReason);
    janelateste::tecla(e, Qt::Key_Tab);
    EXPECT_EQ(valor("Valor").toLongLong(), 5550);
    ds.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(1250));
    fonte.Atualizar();
    EXPECT_EQ(e->text(), QStringLiteral("12,50"));
    ds.Cancel();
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

    // Halfway, or a day that does not exist: the field holds the date it
    // had when the typing began (never one the box no longer shows), the
    // box keeps the typing until it is left.
    const QDate antes(2026, 3, 9);
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("1203"));
    EXPECT_EQ(e.text(), QStringLiteral("12/03/"));
    EXPECT_EQ(campo(), antes);
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("310240"));
    EXPECT_EQ(e.text(), QStringLiteral("31/02/40"));
    EXPECT_EQ(campo(), antes);
    // Left so, the clerk is told and the typing stays, the focus back in
    // it; a date left halfway alike.
    RespostasRoteirizadas respostas;
    QWidget janela;
    auto* l = new QHBoxLayout(&janela);
    e.setParent(&janela);
    l->addWidget(&e);
    auto* outro = new QLineEdit(&janela);
    l->addWidget(outro);
    ASSERT_TRUE(janelateste::Abrir(janela));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    e.setFocus();
    outro->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"31/02/40\" não é uma data válida.")});
    EXPECT_EQ(e.text(), QStringLiteral("31/02/40"));
    EXPECT_TRUE(e.hasFocus());
    EXPECT_EQ(campo(), antes);
    e.selectAll();
    janelateste::digitar(&e, QStringLiteral("12"));
    janelateste::tecla(&e, Qt::Key_Tab);
    EXPECT_EQ(respostas.textos().size(), 2);
    EXPECT_TRUE(e.hasFocus());
    EXPECT_EQ(campo(), antes);
    e.setParent(nullptr);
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
