// Appointments and reminders: who sees a row and who is reminded of it, the
// rows written through to the table, the agenda window's Enter route and the
// reminder's buttons.
#include "core/testsupport/BancoAplicacao.h"

#include "core/Agenda.h"
#include "core/Login.h"
#include "core/UAgendaAvisos.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <string>
#include <QTimer>

#include "platform/testsupport/Janelas.h"

using namespace bancoteste;
using namespace coreteste;

TEST(AgendaDestino, NamesMatchWithoutAccentsOrCaseAndTodosRemindsEveryone)
{
    struct Caso { const char* usuario; const char* login; bool destinado; };
    const Caso casos[] = {
        {"JOAO", "JOAO", true},     {"joão", "JOAO", true},     {"João", "JOÃO", true},
        {"ângela", "ANGELA", true}, {"Todos", "MARIA", true},   {"TODOS", "MARIA", true},
        {"todos", "MARIA", true},   {" Todos ", "MARIA", true}, {"MARIA", "JOAO", false},
        {"", "JOAO", false},        {"JOAO", "", false},        {"JOAO SILVA", "JOAO", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(agenda::Destinado(QString::fromUtf8(c.usuario), QString::fromUtf8(c.login)), c.destinado)
            << c.usuario << " / " << c.login;
}

TEST(AgendaDestino, TimesAreReadAsTheGridShowsThemAndTheDateAsEveryDateBoxTakesIt)
{
    // The day is passed in rather than read from the clock, so the results stay the same whenever
    // the test runs. Two-digit years land in this century: "171226 9:00" is 17/12/2026 at 9:00.
    // "0930" is 9:30, and a date without a time means midnight. Impossible days (31/02), hours
    // (25:00) and stray letters ("9h") are refused.
    const QDate hoje(2026, 12, 16);
    const struct {
        const char* digitado;
        QDateTime lido;   // invalid: refused
    } casos[] = {
        {"25/03/2024 14:30", QDateTime(QDate(2024, 3, 25), QTime(14, 30))},
        {"5/3/2024 9:05", QDateTime(QDate(2024, 3, 5), QTime(9, 5))},
        {"25/03/2024", QDateTime(QDate(2024, 3, 25), QTime(0, 0))},
        {"17122026 09:00", QDateTime(QDate(2026, 12, 17), QTime(9, 0))},
        {"171226 9:00", QDateTime(QDate(2026, 12, 17), QTime(9, 0))},
        {"17.12.2026 0930", QDateTime(QDate(2026, 12, 17), QTime(9, 30))},
        {"17/12/26 18:45:10", QDateTime(QDate(2026, 12, 17), QTime(18, 45, 10))},
        {"17122026", QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
        {"31/02/2024 10:00", {}},
        {"31022026 10:00", {}},
        {"17122026 25:00", {}},
        {"17122026 9h", {}},
        {"amanhã", {}},
        {"", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(agenda::LerHorario(QString::fromUtf8(c.digitado), hoje), c.lido) << c.digitado;
}

namespace {

// Runs the typed tests against a database of the back-end B and keeps one agenda table on it. Rows
// can be put straight into the database through linha or written through the table itself, so a
// test can tell what the table reads from what it writes.
template <class B>
class Agenda : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip in the base SetUp ends only that function, so the check is repeated here; without
        // it the table would be built although the test is not going to run.
        if (this->IsSkipped()) return;
        tabela = std::make_unique<TabelaAgenda>(this->d);
    }
    void TearDown() override
    {
        // The table was built on the base's database, so it goes first. After a skip it is null
        // and reset does nothing.
        tabela.reset();
        NosBancos<B>::TearDown();
    }
    qint64 linha(const QTime& hora, const QString& usuario, const QString& responsavel,
                 const QString& descricao = QStringLiteral("Ligar para o cliente"))
    {
        this->inserir(QStringLiteral("Agenda"), {{"Horario", QDateTime(dia, hora)},
                                                 {"Descricao", descricao},
                                                 {"Usuario", usuario},
                                                 {"Responsavel", responsavel}});
        // The highest key is taken as that of the row just added, which holds as long as keys grow
        // and nobody else inserts.
        return this->valor(QStringLiteral("SELECT MAX(Chave) FROM Agenda")).toLongLong();
    }
    std::optional<qint64> aviso(const QString& login, const QTime& agora = QTime(12, 0))
    {
        // Loading first makes the answer depend on the rows now in the database and on this login.
        // With the default noon, the morning rows used below are due.
        tabela->Carregar(login);
        return tabela->ProximoAviso(QDateTime(dia, agora));
    }

    const QDate dia{2024, 3, 25};
    std::unique_ptr<TabelaAgenda> tabela;
};

TYPED_TEST_SUITE(Agenda, Todos);

// The steps build on each other's rows, so their order matters: BETO's at 9:00, ANA's own at
// 10:00, then one at 8:00 for everybody and one at 7:00 for joão.
TYPED_TEST(Agenda, WhoIsRemindedOfWhichRow)
{
    EXPECT_EQ(this->aviso(QStringLiteral("ANA")), std::nullopt) << "empty agenda";

    const qint64 paraBeto = this->linha(QTime(9, 0), QStringLiteral("BETO"), QStringLiteral("ANA"));
    // A row written by A for B reminds B; A sees it but is not reminded.
    EXPECT_EQ(this->aviso(QStringLiteral("BETO")), paraBeto);
    EXPECT_EQ(this->aviso(QStringLiteral("ANA")), std::nullopt);
    // The missing reminder does not come from an empty load: BETO's row is in ANA's agenda because
    // she wrote it.
    EXPECT_EQ(this->tabela->RecordCount(), 1);

    // A row for someone else due earlier does not hide the user's own.
    const qint64 propria = this->linha(QTime(10, 0), QStringLiteral("ANA"), QStringLiteral("ANA"));
    // Both rows are loaded for ANA and BETO's comes first in time, so a search that looked at just
    // the first row would answer with nothing.
    EXPECT_EQ(this->aviso(QStringLiteral("ANA")), propria);
    // Not yet due.
    EXPECT_EQ(this->aviso(QStringLiteral("ANA"), QTime(9, 30)), std::nullopt);

    // "Todos" in any case and a name written with accents and small letters.
    const qint64 todos = this->linha(QTime(8, 0), QStringLiteral("todos"), QStringLiteral("CARLA"));
    EXPECT_EQ(this->aviso(QStringLiteral("DIEGO")), todos);
    // The row for everybody has to go before the counts below: with it, DIEGO would load one row
    // instead of none and CARLA two instead of one.
    this->exec(QStringLiteral("DELETE FROM Agenda WHERE Chave = ?"), {todos});
    const qint64 acento = this->linha(QTime(7, 0), QStringLiteral("joão"), QStringLiteral("CARLA"));
    EXPECT_EQ(this->aviso(QStringLiteral("JOAO")), acento);

    // Rows neither written by nor addressed to the user stay out of his agenda.
    this->tabela->Carregar(QStringLiteral("DIEGO"));
    EXPECT_EQ(this->tabela->RecordCount(), 0);
    this->tabela->Carregar(QStringLiteral("CARLA"));
    EXPECT_EQ(this->tabela->RecordCount(), 1);
}

TYPED_TEST(Agenda, RowsAreWrittenThroughWithTheirWriterAndAddressee)
{
    RespostasRoteirizadas respostas;
    TabelaAgenda& t = *this->tabela;
    t.Carregar(QStringLiteral("ANA"));
    t.Insert();
    t.FieldByName(QStringLiteral("Horario")).SetValue(QStringLiteral("25/03/2024 14:30"));
    t.FieldByName(QStringLiteral("Descricao")).SetValue(QStringLiteral("Renovar seguro"));
    ASSERT_TRUE(t.Post());
    // The later insert has the earlier time, which lets the check on the order below tell sorting
    // from order of entry.
    t.Insert();
    t.FieldByName(QStringLiteral("Horario")).SetValue(QStringLiteral("25/03/2024 08:00"));
    t.FieldByName(QStringLiteral("Usuario")).SetValue(QStringLiteral("Todos"));
    ASSERT_TRUE(t.Post());
    // A time that is no time is refused with a message; nothing is written.
    t.Insert();
    t.FieldByName(QStringLiteral("Horario")).SetValue(QStringLiteral("25/13/2024"));
    EXPECT_FALSE(t.Post());
    EXPECT_TRUE(respostas.ultimo().startsWith(u"Informe o horário"));
    // The refused row is still being inserted; Cancel drops it so that the moves that follow do
    // not try to post it again.
    t.Cancel();

    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 2);
    // Without a user the row is addressed to its writer; the writer is the login.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Usuario FROM Agenda WHERE Descricao = 'Renovar seguro'")).toString(), u"ANA");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Responsavel = 'ANA'")), 2);
    // The column is read raw and comes back in the back-end's own form, so fromDb makes it a
    // date-time before the comparison.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime,
                              this->valor(QStringLiteral("SELECT Horario FROM Agenda WHERE Descricao = 'Renovar seguro'"))),
              QVariant(QDateTime(this->dia, QTime(14, 30))));
    // In order of time; an edit and a delete reach the table too.
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Horario")).AsString(), u"25/03/2024 08:00");
    t.Edit();
    t.FieldByName(QStringLiteral("Descricao")).SetValue(QStringLiteral("Reunião geral"));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Descricao = 'Reunião geral'")), 1);
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 1);
    t.Carregar(QStringLiteral("ANA"));
    EXPECT_EQ(t.RecordCount(), 1);
}

// The clerk types into a saved appointment without the edit button: the
// row's edit starts and takes the text; ✓ clicked while a cell is still
// being typed posts it with that text, for a saved row and a new one.
TYPED_TEST(Agenda, TypingIntoASavedRowEditsItAndThePostKeepsTheCellBeingTyped)
{
    auto& t = *this;
    t.linha(QTime(9, 0), QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("Primeira"));
    t.tabela->Carregar(QStringLiteral("ANA"));
    // The global TAgenda points at the fixture's table while the window is up. It is cleared after
    // the window is gone and before TearDown frees the table, so it does not dangle.
    TAgenda = t.tabela.get();
    RespostasRoteirizadas respostas;
    {
        TFAgendaAvisos w(*t.tabela, QStringList{QStringLiteral("Todos"), QStringLiteral("ANA")});
        ASSERT_TRUE(janelateste::Abrir(w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui::GradeEdicao* g = w.DBGrid1();
        // The target is looked up again for each letter: the first goes to the grid and opens the
        // cell's editor, the next ones go to that editor, as they do at a real keyboard.
        const auto digitar = [g](const QString& texto) {
            for (QChar c : texto) {
                QWidget* alvo = g->indexWidget(g->currentIndex());
                janelateste::tecla(alvo ? alvo : g, 0, Qt::NoModifier, QString(c));
            }
        };
        // The click is sent to the window at the button's mapped centre, not to the button itself,
        // so it is delivered the way a real click is, with the cell's editor still open.
        const auto clicar = [&w](const char* botao) {
            QWidget* b = w.DBNavigator1()->findChild<QWidget*>(QLatin1String(botao));
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, b->mapTo(&w, b->rect().center()));
        };
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 1));
        g->edit(g->currentIndex());   // nothing opens on a saved row outside edit
        // Browse here proves that edit() opened nothing, so the change to Edit further down comes
        // from the typing alone.
        ASSERT_EQ(t.tabela->state(), db::State::Browse);
        digitar(QStringLiteral("Reunião"));
        EXPECT_EQ(t.tabela->state(), db::State::Edit);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
        ASSERT_TRUE(editor);
        // Selecting all makes the second typing replace whatever the cell holds by now, so the
        // stored text can be compared exactly.
        editor->selectAll();
        digitar(QStringLiteral("Reunião"));
        clicar("Gravar");
        EXPECT_EQ(t.tabela->state(), db::State::Browse);
        // A new row typed and posted with ✓ in the same way.
        clicar("Incluir");
        ASSERT_EQ(t.tabela->state(), db::State::Insert);
        // The new row's place is asked from the model instead of being assumed. Return then closes
        // the time cell, and the next text is typed where the grid has moved to, the description.
        g->setCurrentIndex(g->model()->index(g->Modelo()->linhaAtual(), 0));
        digitar(QStringLiteral("26/03/2024 10:15"));
        janelateste::tecla(g->indexWidget(g->currentIndex()), Qt::Key_Return);
        digitar(QStringLiteral("Segunda"));
        clicar("Gravar");
        EXPECT_EQ(t.tabela->state(), db::State::Browse);
        w.done(QDialog::Accepted);
    }
    TAgenda = nullptr;
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 2);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Descricao = ?"), {QStringLiteral("Reunião")}), 1);
    EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Agenda WHERE Descricao = 'Segunda'")), 1);
}

// The "Usuário" column typed as a clerk types it: the name typed replaces
// the one the row had (never "ADMIN E BETAADMIN"), the name typed whole is
// taken before a longer one that starts with it, the start of a name takes
// it, and a name that is not a user's leaves the cell empty with the message
// and the clerk in it (the row, left so, posted as the writer's own).
TYPED_TEST(Agenda, TheUserColumnTakesOnlyTheUsersNames)
{
    auto& t = *this;
    t.linha(QTime(9, 0), QStringLiteral("ADMIN E BETA"), QStringLiteral("ANA"), QStringLiteral("Primeira"));
    t.linha(QTime(10, 0), QStringLiteral("Todos"), QStringLiteral("ANA"), QStringLiteral("Segunda"));
    t.tabela->Carregar(QStringLiteral("ANA"));
    TAgenda = t.tabela.get();
    RespostasRoteirizadas respostas;
    const struct {
        const char* digitado;
        const char* fica;
        bool avisa;
    } casos[] = {{"ADMIN", "ADMIN", false}, {"tod", "Todos", false}, {"BETAADMIN", "ANA", true}, {"admin e", "ADMIN E BETA", false}};
    {
        TFAgendaAvisos w(*t.tabela, QStringList{QStringLiteral("Todos"), QStringLiteral("ADMIN"), QStringLiteral("ADMIN E BETA")});
        w.resize(720, 360);
        ASSERT_TRUE(janelateste::Abrir(w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui::GradeEdicao* g = w.DBGrid1();
        g->setFocus();
        for (const auto& c : casos) {
            SCOPED_TRACE(c.digitado);
            respostas.limpar();
            g->setCurrentIndex(g->model()->index(0, 2));
            // Keys go to the window, which passes them to whatever has the focus: the grid for the
            // first letter, then the editor it opened. toLatin1 is enough because the cases are
            // plain ASCII.
            for (QChar ch : QString::fromLatin1(c.digitado)) QTest::keyClick(w.windowHandle(), ch.toLatin1());
            QTest::keyClick(w.windowHandle(), Qt::Key_Return);
            EXPECT_EQ(respostas.textos(), c.avisa ? QStringList{QStringLiteral("\"%1\" não é um valor da lista.").arg(QString::fromLatin1(c.digitado))}
                                                  : QStringList{});
            if (c.avisa) {
                // The clerk stays in the emptied cell; Enter on it, empty, goes on.
                EXPECT_EQ(g->currentIndex(), g->model()->index(0, 2));
                EXPECT_NE(g->indexWidget(g->currentIndex()), nullptr);
                QTest::keyClick(w.windowHandle(), Qt::Key_Return);
            }
            EXPECT_EQ(g->model()->index(0, 2).data().toString(), QString::fromLatin1(c.fica));
        }
        QWidget* gravar = w.DBNavigator1()->findChild<QWidget*>(QStringLiteral("Gravar"));
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, gravar->mapTo(&w, gravar->rect().center()));
        EXPECT_EQ(t.tabela->state(), db::State::Browse);
        // A picture is saved only when the environment variable names a folder. On xcb the whole
        // screen is taken, which also shows pop-ups in windows of their own; elsewhere the window
        // draws itself.
        if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            (QGuiApplication::platformName() == u"xcb" ? w.screen()->grabWindow(0) : w.grab())
                .save(pasta + QStringLiteral("/agenda-usuario.png"));
        w.done(QDialog::Accepted);
    }
    TAgenda = nullptr;
    EXPECT_EQ(t.valor(QStringLiteral("SELECT Usuario FROM Agenda WHERE Descricao = 'Primeira'")).toString(),
              QStringLiteral("ADMIN E BETA"));
}

// Another workstation changed the reminder since the agenda read it: the
// edit and the conclusion (delete) are refused and the other's text stays;
// one it concluded already is gone here too, with no message.
TYPED_TEST(Agenda, ARowChangedAtAnotherWorkstationIsNeitherOverwrittenNorConcluded)
{
    // A second connection to the same database plays the other workstation. Its changes go past
    // the table, which still holds the row as it was read.
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    const qint64 chave = this->linha(QTime(9, 0), QStringLiteral("ANA"), QStringLiteral("ANA"));
    TabelaAgenda& t = *this->tabela;
    const auto mudarNaOutra = [&](const char* texto) {
        db::sql::exec(*outra, QStringLiteral("UPDATE Agenda SET Descricao = ? WHERE Chave = ?"), {QString::fromUtf8(texto), chave});
    };
    const auto descricao = [&] { return this->valor(QStringLiteral("SELECT Descricao FROM Agenda WHERE Chave = ?"), {chave}).toString(); };
    t.Carregar(QStringLiteral("ANA"));
    t.Edit();
    t.FieldByName(QStringLiteral("Descricao")).SetValue(QStringLiteral("Ligar amanhã"));
    mudarNaOutra("Ligar à tarde");
    EXPECT_THROW(t.Post(), db::Stale);
    EXPECT_EQ(descricao(), u"Ligar à tarde");

    // Loading again drops the refused edit and reads the other's text; without it the next part
    // would repeat the old conflict instead of testing a change made just before a delete.
    t.Carregar(QStringLiteral("ANA"));
    mudarNaOutra("Ligar à noite");
    EXPECT_THROW(t.Delete(), db::Stale);
    EXPECT_EQ(descricao(), u"Ligar à noite");

    t.Carregar(QStringLiteral("ANA"));
    db::sql::exec(*outra, QStringLiteral("DELETE FROM Agenda WHERE Chave = ?"), {chave});
    // A row that is gone is what the delete wanted, so it succeeds without db::Stale and just
    // leaves the local list.
    EXPECT_TRUE(t.Delete());
    EXPECT_EQ(t.RecordCount(), 0);
    // What db::sql keeps under the connection's name is dropped while the connection is still
    // open.
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

class AgendaJanela : public NosBancos<SQLite> {
protected:
    AgendaJanela() : NosBancos<SQLite>({login::DeclararTabelas}) {}
    void SetUp() override
    {
        NosBancos<SQLite>::SetUp();
        tabela = std::make_unique<TabelaAgenda>(d);
        TAgenda = tabela.get();
        inserir(QStringLiteral("Splash"), {{"Nome", "ANA"}});
        inserir(QStringLiteral("Splash"), {{"Nome", "BETO"}});
    }
    void TearDown() override
    {
        // The order matters: the global and the callback, which captures a test's locals by
        // reference, go before the table is freed. LiberarAvisos frees the reminder mark in case a
        // test ended while it was taken, so that it does not block the next test.
        TAgenda = nullptr;
        agenda::DefinirMostrarAviso({});
        agenda::LiberarAvisos();
        tabela.reset();
        NosBancos<SQLite>::TearDown();
    }
    std::unique_ptr<TabelaAgenda> tabela;
    RespostasRoteirizadas respostas;
};

TEST_F(AgendaJanela, EnterOnTheLastUserCellAppendsAndTwoRowsStayApart)
{
    inserir(QStringLiteral("Agenda"), {{"Horario", QDateTime(QDate(2024, 3, 25), QTime(9, 0))},
                                       {"Descricao", "Primeira"},
                                       {"Usuario", "ANA"},
                                       {"Responsavel", "ANA"}});
    tabela->Carregar(QStringLiteral("ANA"));
    {
        TFAgendaAvisos w(*tabela, QStringList{QStringLiteral("Todos"), QStringLiteral("ANA"), QStringLiteral("BETO")});
        EXPECT_EQ(w.windowTitle(), u"Agenda de compromissos");
        ui::GradeEdicao* g = w.DBGrid1();
        EXPECT_EQ(g->currentIndex(), g->model()->index(0, 0));
        // Horário -> Descrição -> Usuário -> a new row's Horário.
        g->Enter();
        EXPECT_EQ(g->currentIndex().column(), 1);
        g->Enter();
        EXPECT_EQ(g->currentIndex().column(), 2);
        // The third Enter leaves the last column, and that is what appends row 1; the two before
        // it just move across the saved row.
        g->Enter();
        EXPECT_EQ(tabela->state(), db::State::Insert);
        EXPECT_EQ(g->currentIndex(), g->model()->index(1, 0));
        ASSERT_TRUE(g->Digitar(1, 0, QStringLiteral("26/03/2024 10:15")));
        ASSERT_TRUE(g->Digitar(1, 1, QStringLiteral("Segunda")));
        ASSERT_TRUE(g->Digitar(1, 2, QStringLiteral("BETO")));
        g->setCurrentIndex(g->model()->index(1, 2));
        // Enter on the last cell again: row 1 is finished and row 2 begins. Had it reused the row
        // in hand, "Terceira" would replace "Segunda" and the final count would be 2, not 3.
        g->Enter();
        // The second new row is its own, not written into the first one.
        EXPECT_EQ(g->currentIndex(), g->model()->index(2, 0));
        ASSERT_TRUE(g->Digitar(2, 0, QStringLiteral("27/03/2024 11:00")));
        ASSERT_TRUE(g->Digitar(2, 1, QStringLiteral("Terceira")));
        // Row 2 is still being inserted, without a user. Closing posts it, which is why the count
        // is 3 and its Usuario is ANA, the writer.
        w.done(QDialog::Accepted);
        EXPECT_EQ(tabela->FieldByName(QStringLiteral("Descricao")).AsString(), u"Primeira") << "back to the first row";
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT Usuario FROM Agenda WHERE Descricao = 'Segunda'")).toString(), u"BETO");
    EXPECT_EQ(valor(QStringLiteral("SELECT Usuario FROM Agenda WHERE Descricao = 'Terceira'")).toString(), u"ANA");
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.ultimo().toStdString();
}

// A new row typed from the keyboard: the date as eight digits and the time,
// as every other date box takes it; twice in a row.
TEST_F(AgendaJanela, TheDateTimeCellTakesTheDigitsOtherDatesTake)
{
    tabela->Carregar(QStringLiteral("ANA"));
    {
        TFAgendaAvisos w(*tabela, QStringList{QStringLiteral("Todos"), QStringLiteral("ANA"), QStringLiteral("BETO")});
        ASSERT_TRUE(janelateste::Abrir(w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui::GradeEdicao* g = w.DBGrid1();
        auto* incluir = w.findChild<QToolButton*>(QStringLiteral("Incluir"));
        ASSERT_TRUE(incluir);
        const struct {
            const char* horario;
            const char* descricao;
        } linhas[] = {{"17122026 09:00", "Reunião"}, {"18122026 1430", "Entrega"}};
        for (const auto& l : linhas) {
            SCOPED_TRACE(l.horario);
            QTest::mouseClick(incluir, Qt::LeftButton);
            ASSERT_EQ(tabela->state(), db::State::Insert);
            g->setFocus(Qt::TabFocusReason);
            g->setCurrentIndex(g->model()->index(g->Modelo()->linhaAtual(), 0));
            janelateste::digitarNoFoco(QString::fromUtf8(l.horario));
            // The focus is looked up after the typing because the editor it opened now has it; a
            // Return sent to the grid would miss that editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            ASSERT_EQ(g->currentIndex().column(), 1) << respostas.textos().join(u'|').toStdString();
            janelateste::digitarNoFoco(QString::fromUtf8(l.descricao));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // std::string compares the text; two const char* would compare addresses. The picture
            // is taken in the second round, with the row not posted yet.
            if (l.descricao == std::string("Entrega")) janelateste::Foto(w, QStringLiteral("agenda-data-digitos"));
            w.DBNavigator1()->Executar(ui::AcaoNavegador::Gravar);
            ASSERT_EQ(tabela->state(), db::State::Browse) << respostas.textos().join(u'|').toStdString();
        }
        w.done(QDialog::Accepted);
    }
    const auto horario = [this](const QString& descricao) {
        return db::sql::fromDb(d.backend(), db::FieldType::DateTime,
                               valor(QStringLiteral("SELECT Horario FROM Agenda WHERE Descricao = ?"), {descricao}))
            .toDateTime();
    };
    EXPECT_EQ(horario(QStringLiteral("Reunião")), QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    EXPECT_EQ(horario(QStringLiteral("Entrega")), QDateTime(QDate(2026, 12, 18), QTime(14, 30)));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
}

TEST_F(AgendaJanela, AReminderIsRaisedOnceAtATimeAndConcludingDeletesTheRow)
{
    inserir(QStringLiteral("Agenda"), {{"Horario", QDateTime(QDate(2024, 3, 25), QTime(9, 0))},
                                       {"Descricao", "Pagar fornecedor"},
                                       {"Usuario", "Todos"},
                                       {"Responsavel", "BETO"}});
    tabela->Carregar(QStringLiteral("ANA"));
    const QDateTime agora(QDate(2024, 3, 25), QTime(9, 1));
    QList<qint64> mostrados;
    // The callback runs inside TestarAgenda, with the reminder mark already taken. The nested
    // TestarAgenda must find it taken and return, or it would call this again without end. The
    // mark is free again once the outer call is over.
    agenda::DefinirMostrarAviso([&](qint64 chave) {
        EXPECT_FALSE(agenda::AvisoLiberado());
        // A tick while the reminder is shown raises no second one.
        agenda::TestarAgenda(agora);
        mostrados << chave;
        TFAviso aviso(*tabela, chave);
        EXPECT_EQ(aviso.windowTitle(), u"Aviso");
        EXPECT_TRUE(aviso.BBConcluir()->isDefault());
        aviso.BBConcluirClick();
    });
    agenda::TestarAgenda(agora);
    EXPECT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(agenda::AvisoLiberado());
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 0);
    agenda::TestarAgenda(agora);
    EXPECT_EQ(mostrados.size(), 1);
}

TEST_F(AgendaJanela, AdiarAndEscOpenTheAgendaWithEveryUserAndKeepTheRow)
{
    inserir(QStringLiteral("Agenda"), {{"Horario", QDateTime(QDate(2024, 3, 25), QTime(9, 0))},
                                       {"Descricao", "Renovar licença"},
                                       {"Usuario", "ANA"},
                                       {"Responsavel", "ANA"}});
    tabela->Carregar(QStringLiteral("ANA"));
    const std::optional<qint64> chave = tabela->ProximoAviso(QDateTime(QDate(2024, 3, 25), QTime(9, 1)));
    ASSERT_TRUE(chave);
    for (const bool esc : {false, true}) {
        QStringList usuarios;
        // Adiar and Esc open the agenda modally and do not return until it closes, so the timer is
        // set first: it fires inside the agenda's own event loop, notes the user list and closes
        // the window. The list is therefore filled by the time it is checked below.
        QTimer::singleShot(0, [&] {
            auto* agendaAberta = qobject_cast<TFAgendaAvisos*>(QApplication::activeModalWidget());
            ASSERT_TRUE(agendaAberta);
            usuarios = agendaAberta->Usuarios();
            agendaAberta->done(QDialog::Accepted);
        });
        TFAviso aviso(*tabela, *chave);
        if (esc) janelateste::tecla(&aviso, Qt::Key_Escape);
        else aviso.BBAdiarClick();
        EXPECT_EQ(usuarios, (QStringList{QStringLiteral("Todos"), QStringLiteral("ANA"), QStringLiteral("BETO")}));
        EXPECT_EQ(aviso.result(), QDialog::Rejected);
    }
    // Postponed, not concluded: due again at the next tick.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM Agenda")), 1);
    // The answer is the same key, so postponing left the row's time as it was.
    EXPECT_EQ(tabela->ProximoAviso(QDateTime(QDate(2024, 3, 25), QTime(9, 2))), chave);
}

}  // namespace
