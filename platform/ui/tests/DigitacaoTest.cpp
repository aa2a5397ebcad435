// The clerk's typing in every field, as the program installs it: masked
// boxes clicked anywhere, dates typed as digits, lists that find what is
// typed without regard to accents and never write over free text.
#include "platform/db/MemoryDataset.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"

#include <QToolButton>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A small window with the field under test and a second field to leave to.
struct Janela {
    // Held by value, so the window and its child widgets go when the struct does; a test that
    // declares one in a loop starts the next pass with none of the old widgets left.
    QWidget w;
    QLineEdit* outro = nullptr;
    explicit Janela(QWidget* campo)
    {
        auto* l = new QVBoxLayout(&w);
        // The window takes ownership of the field, so the tests create it with new and never
        // delete it. A field kept after its Janela has gone is a dangling pointer.
        campo->setParent(&w);
        l->addWidget(campo);
        outro = new QLineEdit(&w);
        l->addWidget(outro);
        w.resize(300, 120);
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor cannot
        // do that. A window that fails to open is reported, and the test goes on.
        EXPECT_TRUE(janelateste::Abrir(w));
        // Keyboard focus belongs to the active window: typing or checking hasFocus() before the
        // activation arrives would make the tests depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

// The characters at the mask's typed positions.
QString digitos(const QLineEdit& e)
{
    // displayText() carries the mask's separators and blanks as well, and these are dropped.
    // "12.3__.___/____-__" gives "123", so the result tells which digits are there and in what
    // order, but not at which positions.
    QString r;
    for (QChar c : e.displayText())
        if (c.isDigit()) r += c;
    return r;
}

// An empty masked box has no typed text to click on, so wherever the click falls the digits must
// fill it from the left. The expected text shows both things at once: no digit lost and none
// shifted, with the separators skipped by the mask ("01310100" becomes "01310-100").
TEST(Digitacao, AClickAnywhereInAnEmptyMaskedBoxTypesFromItsFirstPosition)
{
    // Tests of the same process call this again and again, so a repeated installation must not
    // change how the keys are handled.
    ui::InstalarDigitacao();
    const struct {
        const char* mascara;
        const char* digitado;
        const char* mostrado;
    } casos[] = {
        {"00.000.000/0000-00;_", "12345678000199", "12.345.678/0001-99"},
        {"000.000.000-00;_", "12345678901", "123.456.789-01"},
        {"00000-000;_", "01310100", "01310-100"},
        {"(00) 0000-0000;_", "1155551234", "(11) 5555-1234"},
        {"99/99/0000;_", "31032027", "31/03/2027"},
    };
    for (const auto& c : casos) {
        // Fractions of the box's width: the middle, well to the right, and almost at the edge.
        // With the caret left under the click, the first digits would land in the middle of the
        // mask or find no position after them.
        for (const double onde : {0.5, 0.8, 0.98}) {
            SCOPED_TRACE(std::string(c.mascara) + " clique em " + std::to_string(onde));
            auto* e = new QLineEdit;
            e->setInputMask(QString::fromLatin1(c.mascara));
            // Declared inside the loop after the box it adopts: the box is deleted at the end of
            // the pass, and the next one starts empty and without focus.
            Janela j(e);
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(int(e->width() * onde), e->height() / 2));
            ASSERT_TRUE(e->hasFocus());
            janelateste::digitar(e, QString::fromLatin1(c.digitado));
            EXPECT_EQ(e->displayText(), QString::fromLatin1(c.mostrado));
        }
    }
}

// A box that tells where its caret is drawn.
struct CaixaComCursor : QLineEdit {
    using QLineEdit::cursorRect;
};

// Two ways into a box that already has text, with opposite rules. A click on a typed digit keeps
// the caret at that digit; a focus set by the program moves it to the first position not yet
// filled. Both start with the caret left at the end, so a right result cannot come from where it
// already was.
TEST(Digitacao, AClickInsideWhatIsTypedCorrectsThatPlaceAndAFocusFromTheProgramStartsAtTheGap)
{
    ui::InstalarDigitacao();
    auto* e = new CaixaComCursor;
    e->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    Janela j(e);
    e->setText(QStringLiteral("12345678000199"));
    // Over the "3": the clerk corrects one digit.
    e->setCursorPosition(3);
    // Measured while the caret stands at position 3, just before the "3" of "12.345.678/0001-99"
    // (positions 0 to 2 hold "12."). Two pixels to the right lands on the left part of that digit,
    // which a click resolves to position 3 and not 4.
    const QPoint sobreOTres = e->cursorRect().center() + QPoint(2, 0);
    // Moves the caret away again after the measurement, so that position 3 below can come from the
    // click alone.
    e->setCursorPosition(int(e->displayText().size()));
    j.outro->setFocus();
    QTest::mouseClick(e, Qt::LeftButton, {}, sobreOTres);
    EXPECT_EQ(e->cursorPosition(), 3);
    // A masked box overwrites instead of inserting: the "3" becomes "9" and the digits after it
    // stay in their places.
    janelateste::digitar(e, QStringLiteral("9"));
    EXPECT_EQ(e->displayText(), QStringLiteral("12.945.678/0001-99"));

    // Half typed, then focused by the window (after a check): typing goes on
    // at the gap, not at the end where the caret was left.
    e->setText(QStringLiteral("123"));
    // The box shows "12.3__.___/____-__": the gap begins at position 4, while the caret is put at
    // 18, after the last position, where further digits would have no room.
    e->setCursorPosition(int(e->displayText().size()));
    j.outro->setFocus();
    // A reason that is neither mouse nor Tab, as when a window's own code sends the clerk back to
    // a box.
    e->setFocus(Qt::OtherFocusReason);
    // The eleven digits missing from the fourteen. Typed from the start of the box they would
    // write over "123", and the comparison below would fail.
    janelateste::digitar(e, QStringLiteral("45678000199"));
    EXPECT_EQ(digitos(*e), QStringLiteral("12345678000199"));
}

// A date box in an open window, built anew for each test. Within one test the box is shared by the
// rows of a table, so a row has to set the date and clear the messages before it types.
class CampoData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::InstalarDigitacao();
        d = new QDateEdit(QDate(2026, 12, 14));
        // The order of the sections on screen is the order in which typed digits are taken: day,
        // month, year.
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Built here and not as a plain member because Janela needs the finished box: its
        // constructor adopts the box and shows the window.
        janela = std::make_unique<Janela>(d);
    }
    // The text of the line edit inside the date box. It can differ from d->date(): during a
    // refused typing it reads "31/03/____" while date() still answers the last date taken.
    QString caixa() const { return d->findChild<QLineEdit*>()->text(); }
    // Brings the focus to the date box in one of the ways a clerk does; a word other than the
    // three named means the click. The ASSERT at the end leaves this helper only, so after a
    // failure the calling test still runs on.
    void comecar(const char* como)
    {
        const QString c = QString::fromLatin1(como);
        if (c == u"Home") {
            d->setFocus(Qt::MouseFocusReason);
            // After a refusal the box still has the focus and setFocus() changes nothing; it is
            // this key that takes the caret back to the day.
            janelateste::tecla(d, Qt::Key_Home);
        } else if (c == u"Tab") {
            // The focus must really arrive by Tab: setFocus() on a box that already has it sends
            // no focus event.
            janela->outro->setFocus();
            d->setFocus(Qt::TabFocusReason);
        } else if (c == u"ano") {   // a click on the year selects it
            d->setFocus(Qt::MouseFocusReason);
            d->setSelectedSection(QDateTimeEdit::YearSection);
        } else {   // a click past the end of the date
            // Far enough from the right edge to miss the box's up and down buttons, which would
            // change the date instead of placing the caret.
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(d->width() - 40, d->height() / 2));
        }
        ASSERT_TRUE(d->hasFocus());
    }
    QDateEdit* d = nullptr;
    std::unique_ptr<Janela> janela;
    RespostasRoteirizadas respostas;
};

// The parts are judged together once the typing ends, not one by one: with 14/02/2026 shown, the
// "31" of "31032027" is no day of February, yet the result is 31/03/2027. With the year selected,
// "2027" changes the year and keeps 14/12, while eight digits overflow a four-digit year and are
// read as day, month and year.
TEST_F(CampoData, TakesTheDigitsTypedAsDayMonthAndYear)
{
    const struct {
        QDate antes;
        const char* como;
        const char* digitado;
        QDate depois;
    } casos[] = {
        {{2026, 12, 14}, "Home", "31032027", {2027, 3, 31}},
        {{2026, 2, 14}, "Home", "31032027", {2027, 3, 31}},   // a day the shown month does not have
        {{2026, 4, 14}, "Tab", "31032027", {2027, 3, 31}},
        {{2026, 12, 14}, "Tab", "310327", {2027, 3, 31}},
        {{2026, 12, 14}, "clique", "010230", {2030, 2, 1}},
        {{2026, 12, 14}, "Home", "1/3/27", {2027, 3, 1}},
        {{2026, 12, 14}, "Home", "29022028", {2028, 2, 29}},
        // Typed over the year alone: the year; more digits than it holds: a
        // whole date.
        {{2026, 12, 14}, "ano", "2027", {2027, 12, 14}},
        {{2026, 12, 14}, "ano", "27", {2027, 12, 14}},
        {{2026, 12, 14}, "ano", "31032027", {2027, 3, 31}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.como) + " " + c.digitado);
        respostas.limpar();
        d->setDate(c.antes);
        comecar(c.como);
        janelateste::digitar(d, QString::fromLatin1(c.digitado));
        // Leaving the box ends the typing; the date and the absence of messages are checked after
        // that.
        janelateste::tecla(d, Qt::Key_Tab);
        EXPECT_EQ(d->date(), c.depois);
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
    }
}

// A refused typing leaves two values side by side: the box keeps the text as typed, with "_" for
// what is missing, and date() keeps the date from before. They stay apart until Esc restores the
// text or a correction is taken.
TEST_F(CampoData, AnImpossibleDateIsRefusedWithAMessageAndTheTypingStays)
{
    const struct {
        const char* digitado;
        const char* mensagem;
    } casos[] = {
        {"30022027", "\"30/02/2027\" não é uma data válida."},
        {"31132027", "\"31/13/2027\" não é uma data válida."},
        {"3103", "\"31/03/____\" não é uma data válida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        respostas.limpar();
        d->setDate(QDate(2026, 12, 14));
        comecar("Home");
        janelateste::digitar(d, QString::fromLatin1(c.digitado));
        janelateste::tecla(d, Qt::Key_Tab);
        // Compared as a whole list, so a second message for the same refusal fails too.
        EXPECT_EQ(respostas.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(d->date(), QDate(2026, 12, 14));
        EXPECT_TRUE(d->hasFocus());
        // Takes what stands between the first pair of quotes in the message, for example
        // 31/03/____, so the box must show exactly the text the message quotes.
        EXPECT_EQ(caixa(), QString::fromUtf8(c.mensagem).section(u'"', 1, 1));
        // Esc gives the field its date back.
        janelateste::tecla(d, Qt::Key_Escape);
        EXPECT_EQ(caixa(), QStringLiteral("14/12/2026"));
    }
    // Corrected with Backspace, the date is taken.
    comecar("Home");
    janelateste::digitar(d, QStringLiteral("30022027"));
    // Six strokes remove the digits of "2027" and "02", passing over the separators, and leave the
    // day. With "032027" typed after them, 30/02/2027 becomes 30/03/2027.
    for (int i = 0; i < 6; ++i) janelateste::tecla(d, Qt::Key_Backspace);
    janelateste::digitar(d, QStringLiteral("032027"));
    janelateste::tecla(d, Qt::Key_Return);
    EXPECT_EQ(d->date(), QDate(2027, 3, 30));
}

TEST_F(CampoData, LeavingWithTheMouseTakesTheDateOrComesBackToIt)
{
    comecar("Home");
    janelateste::digitar(d, QStringLiteral("05012027"));
    QTest::mouseClick(janela->outro, Qt::LeftButton);
    EXPECT_EQ(d->date(), QDate(2027, 1, 5));

    // Starts from the 05/01/2027 just taken, and the refusal must go back to that date, not to the
    // one the fixture began with.
    comecar("Home");
    janelateste::digitar(d, QStringLiteral("3102"));
    QTest::mouseClick(janela->outro, Qt::LeftButton);
    // The click has already moved the focus to the other box. The message and the return of the
    // focus are looked for after the event loop has had time to run.
    QTest::qWait(20);
    EXPECT_TRUE(respostas.contem(QStringLiteral("\"31/02/____\" não é uma data válida.")));
    EXPECT_TRUE(d->hasFocus());
    EXPECT_EQ(caixa(), QStringLiteral("31/02/____"));
    EXPECT_EQ(d->date(), QDate(2027, 1, 5));
}

// The year ending in the two digits that lies closest to the current one; on a tie, the past one.
// In 2026, 75 gives 2075 (49 years ahead against 51 back), while 76 is 50 away on both sides and
// gives 1976. Near the turn of a century it may go forward: 1 in 2099 is 2101. Masked boxes follow
// another rule, DBEdit::AnoDeDoisDigitos, where 27 in 2026 is 1927.
TEST(Digitacao, TwoDigitYearsGoToTheNearestCentury)
{
    const struct {
        int aa, atual, ano;
    } casos[] = {{27, 2026, 2027}, {26, 2026, 2026}, {75, 2026, 2075}, {76, 2026, 1976}, {80, 2026, 1980}, {0, 2026, 2000}, {1, 2099, 2101}};
    for (const auto& c : casos) EXPECT_EQ(ui::AnoMaisProximo(c.aa, c.atual), c.ano) << c.aa << " em " << c.atual;
}

TEST(Digitacao, AListGoesToTheItemTypedWithoutRegardToAccentsOrCase)
{
    ui::InstalarDigitacao();
    // The order decides between items that start alike: "sao" stops at São Carlos because it comes
    // before São Paulo, and one more letter, "sao p", moves on.
    const QStringList cidades = {"Santos", "São Carlos", "São Paulo", "Socorro", "Sorocaba", "Óleo"};
    const struct {
        const char* digitado;
        const char* escolhido;
    } casos[] = {
        {"São Paulo", "São Paulo"}, {"sao p", "São Paulo"}, {"SAO PAULO", "São Paulo"},
        {"sao", "São Carlos"},      {"oleo", "Óleo"},        {"soc", "Socorro"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        auto* lista = new QComboBox;
        lista->addItems(cidades);
        Janela j(lista);
        // No item has this index, so the comparison with currentIndex() below also fails if the
        // signal was never sent.
        int ativado = -1;
        QObject::connect(lista, &QComboBox::activated, [&](int i) { ativado = i; });
        lista->setFocus();
        janelateste::digitar(lista, QString::fromUtf8(c.digitado));
        EXPECT_EQ(lista->currentText(), QString::fromUtf8(c.escolhido));
        EXPECT_EQ(ativado, lista->currentIndex());
    }
    // A text no item starts with empties the list: never the item a shorter
    // typing found ("Sao " is São Carlos).
    auto* lista = new QComboBox;
    lista->addItems(cidades);
    Janela j(lista);
    // Here -1 is the expected answer, so the start value must be another one: -2 left in place
    // would mean that emptying the list was not announced.
    int ativado = -2;
    QObject::connect(lista, &QComboBox::activated, [&](int i) { ativado = i; });
    lista->setFocus();
    // The search narrows letter by letter: "sa" finds Santos, "sao" finds São Carlos, and from
    // "sao b" on nothing matches. The earlier find must then be dropped, or the clerk would save a
    // city never typed.
    janelateste::digitar(lista, QStringLiteral("Sao Bernardo"));
    EXPECT_EQ(lista->currentIndex(), -1);
    EXPECT_EQ(lista->currentText(), QString());
    EXPECT_EQ(ativado, -1);
}

// A list of a record's field (fixed items or a lookup) that no item starts
// with what was typed is emptied, the field with it, and leaving it says so;
// after a pause the keys start a new search.
TEST(Digitacao, ARecordsListSaysWhenNoItemStartsWithWhatIsTyped)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    const QStringList cidades = {"Santos", "São Carlos", "São Paulo", "Socorro"};
    db::MemoryDataset ds;
    ds.AddField(QStringLiteral("Cidade"), db::FieldType::Text, 20);
    ds.CreateDataSet();
    ds.Insert();
    ds.FieldByName(QStringLiteral("Cidade")).SetAsString(QStringLiteral("Santos"));
    ds.Post();
    // The lookup table holds the same names as the fixed items, so both kinds of list are held to
    // the same answers.
    db::MemoryDataset tabela;
    tabela.AddField(QStringLiteral("Nome"), db::FieldType::Text, 20);
    tabela.CreateDataSet();
    for (const QString& c : cidades) {
        tabela.Insert();
        tabela.FieldByName(QStringLiteral("Nome")).SetAsString(c);
        tabela.Post();
    }
    ui::FonteDados fonte(&ds, true);
    for (int tipo = 0; tipo < 2; ++tipo) {
        SCOPED_TRACE(tipo == 0 ? "itens fixos" : "pesquisa");
        // The first pass ends with São Paulo in the record; each pass starts again from Santos, so
        // that an emptied field is a visible change.
        ds.Edit();
        ds.FieldByName(QStringLiteral("Cidade")).SetAsString(QStringLiteral("Santos"));
        ds.Post();
        // The two branches create different classes and a conditional expression needs one common
        // type, hence the cast to QComboBox* on one side.
        QComboBox* lista = tipo == 0
            ? static_cast<QComboBox*>(new ui::DBComboBox(&fonte, QStringLiteral("Cidade"), cidades, ui::DBComboBox::Entrada::SoLista))
            : new ui::DBLookupComboBox(&fonte, QStringLiteral("Cidade"), &tabela, QStringLiteral("Nome"), QStringLiteral("Nome"));
        Janela j(lista);
        j.outro->setFocus();
        lista->setFocus(Qt::TabFocusReason);
        respostas.limpar();
        // The list and the field are emptied at the keystroke, but the clerk is not interrupted:
        // the message comes when the list is left.
        janelateste::digitar(lista, QStringLiteral("x"));
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        EXPECT_EQ(lista->currentText(), QString());
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Cidade")).AsString(), QString());
        janelateste::tecla(lista, Qt::Key_Tab);
        EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("\"x\" não é um valor da lista.")});
        lista->setFocus(Qt::TabFocusReason);
        respostas.limpar();
        // A search begun afresh after coming back. Were the earlier "x" still counted, "xsao p"
        // would match nothing.
        janelateste::digitar(lista, QStringLiteral("sao p"));
        EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
        EXPECT_EQ(lista->currentText(), QStringLiteral("São Paulo"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Cidade")).AsString(), QStringLiteral("São Paulo"));
        if (ds.state() != db::State::Browse) ds.Post();
    }
}

// Here the list only suggests, so the record gets the clerk's own text, accents and capitals
// included as typed. "Caixa" and "banco" are beginnings of items on purpose: a list that completed
// by itself would turn them into the whole name.
TEST(Digitacao, AFreeTextListKeepsWhatIsTypedAndSuggestsWithoutAccents)
{
    ui::InstalarDigitacao();
    db::MemoryDataset ds;
    ds.AddField(QStringLiteral("Descricao"), db::FieldType::Text, 50);
    ds.CreateDataSet();
    ds.Insert();
    ui::FonteDados fonte(&ds, true);
    const QStringList bancos = {"Banco do Brasil", "Banco Itaú S.A.", "Bradesco", "Caixa Econômica Federal"};
    for (const char* digitado : {"Caixa", "Banco Itau", "banco"}) {
        SCOPED_TRACE(digitado);
        ds.FieldByName(QStringLiteral("Descricao")).Clear();
        auto* lista = new ui::DBComboBox(&fonte, QStringLiteral("Descricao"), bancos, ui::DBComboBox::Entrada::TextoLivre);
        Janela j(lista);
        lista->setFocus();
        janelateste::digitar(lista, QString::fromUtf8(digitado));
        // Enter and then leaving the box are the two moments at which a completion could replace
        // the text, so both happen before the checks.
        janelateste::tecla(lista, Qt::Key_Return);
        j.outro->setFocus();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Descricao")).AsString(), QString::fromUtf8(digitado));
        EXPECT_EQ(lista->currentText(), QString::fromUtf8(digitado));
    }
    // The suggestions find the accented item; picking one writes it.
    ds.FieldByName(QStringLiteral("Descricao")).Clear();
    auto* lista = new ui::DBComboBox(&fonte, QStringLiteral("Descricao"), bancos, ui::DBComboBox::Entrada::TextoLivre);
    Janela j(lista);
    lista->setFocus();
    janelateste::digitar(lista, QStringLiteral("banco ita"));
    QCompleter* sugestoes = lista->completer();
    ASSERT_TRUE(sugestoes);
    // Suggestions must be in a popup: inline completion would write the rest of the item into the
    // box while the clerk types.
    EXPECT_EQ(sugestoes->completionMode(), QCompleter::PopupCompletion);
    // "Banco do Brasil" shares "banco " but not the "i" that follows, so one item remains, found
    // although "ita" was typed without its accent.
    ASSERT_EQ(sugestoes->completionCount(), 1);
    EXPECT_EQ(sugestoes->currentCompletion(), QStringLiteral("Banco Itaú S.A."));
    EXPECT_EQ(lista->currentText(), QStringLiteral("banco ita"));
    // Plays the part of a click on the suggestion. It sends the overload that carries the index,
    // not the one with the text, so what writes the field must listen to that one.
    emit sugestoes->activated(sugestoes->currentIndex());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Descricao")).AsString(), QStringLiteral("Banco Itaú S.A."));
}

// A list of fixed values that takes typing: what is typed is its first item
// that starts so, without regard to accents or case, or the list is left
// empty with the message.
TEST(Digitacao, AFixedListCompletesWhatIsTypedToItsItemOrRefusesIt)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    db::MemoryDataset ds;
    ds.AddField(QStringLiteral("FretePorConta"), db::FieldType::Text, 20);
    ds.CreateDataSet();
    ds.Insert();
    ds.FieldByName(QStringLiteral("FretePorConta")).SetAsString(QStringLiteral("Destinatário"));
    ds.Post();
    ui::FonteDados fonte(&ds, true);
    const QStringList tipos = {"Remetente", "Destinatário", "Cosignatário", "Redespacho", "Tomador de serviço"};
    auto* lista = new ui::DBComboBox(&fonte, QStringLiteral("FretePorConta"), tipos, ui::DBComboBox::Entrada::CompletaNaLista);
    Janela j(lista);
    auto* gravar = new ui::DBNavigator(&fonte, {ui::DBNavigator::Gravar}, &j.w);
    j.w.layout()->addWidget(gravar);
    const struct {
        // The first item in list order wins: "re" is Remetente, and it takes "redes" to reach
        // Redespacho. "Remx" shows that a good beginning is not enough, since the whole typing has
        // to match.
        const char* digitado;
        const char* como;
        const char* gravado;   // null: refused
    } casos[] = {
        {"Rem", "Tab", "Remetente"},      {"dest", "Enter", "Destinatário"}, {"COSIG", "clique", "Cosignatário"},
        {"re", "gravar", "Remetente"},    {"redes", "Tab", "Redespacho"},    {"tomador", "Enter", "Tomador de serviço"},
        {"Expedidor", "Tab", nullptr},    {"Remx", "gravar", nullptr},       {"", "Tab", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + " " + c.como);
        respostas.limpar();
        lista->setFocus(Qt::TabFocusReason);
        lista->lineEdit()->selectAll();
        // The box is emptied by a keystroke, as a clerk would do it. For the row that types
        // nothing, this Backspace is the whole edit.
        janelateste::tecla(lista, Qt::Key_Backspace);
        janelateste::digitar(lista, QString::fromUtf8(c.digitado));
        const QString como = QString::fromLatin1(c.como);
        if (como == u"Tab") janelateste::tecla(lista, Qt::Key_Tab);
        else if (como == u"Enter") janelateste::tecla(lista, Qt::Key_Return);
        else if (como == u"clique") QTest::mouseClick(j.outro, Qt::LeftButton);
        else QTest::mouseClick(gravar->BotaoDe(ui::DBNavigator::Gravar), Qt::LeftButton);
        // Tests the pointer, not the text: the row with "" counts as accepted, because an empty
        // list is a valid answer and gives no message.
        if (c.gravado) {
            EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("FretePorConta")).AsString(), QString::fromUtf8(c.gravado));
            EXPECT_EQ(lista->currentText(), QString::fromUtf8(c.gravado));
        } else {
            // Left empty, never with another item; the post does not run on it.
            EXPECT_EQ(respostas.textos(),
                      QStringList{QStringLiteral("\"%1\" não é um valor da lista.").arg(QString::fromUtf8(c.digitado))});
            EXPECT_EQ(lista->currentText(), QString());
            EXPECT_EQ(ds.FieldByName(QStringLiteral("FretePorConta")).AsString(), QString());
            if (como == u"gravar") {
                // A post that had run would have brought the dataset back to Browse.
                EXPECT_EQ(ds.state(), db::State::Edit);
            }
        }
        // Closes the edit whichever way the row ended, so that the next one does not start inside
        // it.
        if (ds.state() != db::State::Browse) ds.Post();
        fonte.Atualizar();
    }
}

// One click on a button that takes no focus (the navigator's post) acts while
// the list's suggestions are open: the click closes them and reaches it.
TEST(Digitacao, AClickOnTheNavigatorWhileSuggestionsAreOpenPostsAtOnce)
{
    ui::InstalarDigitacao();
    RespostasRoteirizadas respostas;
    db::MemoryDataset ds;
    ds.AddField(QStringLiteral("Descricao"), db::FieldType::Text, 50);
    ds.CreateDataSet();
    ui::FonteDados fonte(&ds, true);
    const QStringList bancos = {"Banco do Brasil", "Banco Itaú S.A.", "Bradesco", "Caixa Econômica Federal"};
    auto* lista = new ui::DBComboBox(&fonte, QStringLiteral("Descricao"), bancos, ui::DBComboBox::Entrada::TextoLivre);
    Janela j(lista);
    // The navigator above the list, as in the registers (the suggestions
    // open below it).
    auto* nav = new ui::DBNavigator(&fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Gravar}, &j.w);
    static_cast<QVBoxLayout*>(j.w.layout())->insertWidget(0, nav);
    // Lets the layout place the navigator just inserted; mapTo() below would otherwise use the
    // button's old geometry.
    QApplication::processEvents();
    for (const char* digitado : {"CAIXA", "BANCO ITAU"}) {
        SCOPED_TRACE(digitado);
        nav->Clicar(ui::DBNavigator::Incluir);
        ASSERT_EQ(ds.state(), db::State::Insert);
        lista->setFocus(Qt::TabFocusReason);
        janelateste::digitar(lista, QString::fromUtf8(digitado));
        // The precondition of the whole test: without an open popup the click would reach the
        // button in any case and prove nothing.
        ASSERT_TRUE(lista->completer() && lista->completer()->popup()->isVisible());
        QToolButton* b = nav->BotaoDe(ui::DBNavigator::Gravar);
        const QPoint noBotao = b->mapTo(&j.w, b->rect().center());
        // Sent to the native window and not to the button, so that it takes Qt's normal route, on
        // which an open popup receives the mouse first. A click sent straight to the widget would
        // bypass the popup. Hence the button's centre in window coordinates.
        QTest::mouseClick(j.w.windowHandle(), Qt::LeftButton, {}, noBotao);
        EXPECT_EQ(ds.state(), db::State::Browse);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Descricao")).AsString(), QString::fromUtf8(digitado));
    }
    // One record for each of the two texts typed.
    EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(Digitacao, DatesAsTheClerkTypesThem)
{
    // A fixed day, so that two-digit years do not depend on when the test runs: "311280" is 1980,
    // 46 years back, and not 2080, 54 ahead.
    const QDate hoje(2026, 12, 15);
    const struct {
        // Digits alone must be six or eight: "1412" and "1412202" are neither. With separators,
        // day and month may have one digit, but the year cannot be left out, and a letter is no
        // separator.
        const char* texto;
        QDate data;
    } datas[] = {
        {"14122026", {2026, 12, 14}}, {"141226", {2026, 12, 14}}, {"14/12/2026", {2026, 12, 14}},
        {"14/12/26", {2026, 12, 14}}, {"1/3/27", {2027, 3, 1}},    {"01.03.2027", {2027, 3, 1}},
        {"1-3-2027", {2027, 3, 1}},   {" 14122026 ", {2026, 12, 14}}, {"311280", {1980, 12, 31}},
        {"31022026", {}},             {"31/13/2026", {}},          {"1412", {}},
        {"1412202", {}},              {"14/12", {}},               {"14x12x2026", {}},
        {"", {}},
    };
    for (const auto& d : datas) {
        const std::optional<QDate> lida = ui::DataDigitada(QString::fromLatin1(d.texto), hoje);
        // No answer and an invalid date compare alike here; the rows with {} expect either.
        EXPECT_EQ(lida.value_or(QDate()), d.data) << d.texto;
    }
}

TEST(Digitacao, SearchTextDropsAccentsAndCase)
{
    EXPECT_EQ(ui::TextoDeBusca(QStringLiteral("São Paulo")), QStringLiteral("sao paulo"));
    EXPECT_EQ(ui::TextoDeBusca(QStringLiteral("AÇÚCAR É ÓTIMO")), QStringLiteral("acucar e otimo"));
    QStandardItemModel m;
    // Rows 0, 1 and 2.
    for (const char* t : {"Bahia", "Brasília", "Ceará"}) m.appendRow(new QStandardItem(QString::fromUtf8(t)));
    EXPECT_EQ(ui::LinhaQueComeca(m, 0, QStringLiteral("bras")), 1);
    EXPECT_EQ(ui::LinhaQueComeca(m, 0, QStringLiteral("b"), 1), 1);
    // The last argument is the row where the search starts, that row included: from 1, "b" finds
    // Brasília itself. From 2 there is only Ceará, so the search wraps round to Bahia at 0.
    EXPECT_EQ(ui::LinhaQueComeca(m, 0, QStringLiteral("b"), 2), 0);
    EXPECT_EQ(ui::LinhaQueComeca(m, 0, QStringLiteral("x")), -1);
}

}
