// The settings row: start-up checks, the tax-number step, the profile
// switch, and the menu entries that mirror and store the row.
#include "core/BancoDados.h"
#include "core/Configuracao.h"
#include "core/ECF.h"
#include "core/JanelaPrincipal.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UMenuPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the settings row, table ECF, through its whole round in a temporary database: read and
// checked at start-up, mirrored in the menu, written back by clicks and read again. SetUp prepares
// the folder, the ini file and the profile, then creates the main window and runs the first start.
// Tests damage or change the row through sql, or the ini through escreverIni, and call iniciar for
// the checks alone or reiniciar for a new window with its menu. Databases, profile and folders are
// shared by the whole process, so TearDown puts them back for the next test.
class Configuracoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        config::DefinirPastaTrabalho(tmp.path());
        QDir().mkpath(tmp.filePath(QStringLiteral("dados")));
        escreverIni({});
        perfil::Iniciar(0);
        QString erro;
        w.reset(TFMenuPrincipal::Criar(&erro));
        ASSERT_TRUE(w) << erro.toStdString();
        ASSERT_TRUE(iniciar().isEmpty());   // a new database: tables and a fresh settings row
    }
    void TearDown() override
    {
        // The window goes first, while the databases are still open.
        w.reset();
        bd::FecharBancos(bd::Bancos());
        perfil::Iniciar(0);
        config::DefinirPastaTrabalho({});
        config::DefinirInstalacao({});   // what the start-up read goes with its folder
    }
    // Each call replaces the whole file, since WriteOnly truncates it. The argument lands in the
    // last section, so its lines bring their own line ends. A failed ASSERT here leaves only this
    // helper; the test goes on.
    void escreverIni(const QByteArray& quorel)
    {
        QFile f(tmp.filePath(QStringLiteral("Brivanta.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[BDados]\r\nCaminho=" + tmp.filePath(QStringLiteral("dados")).toUtf8() + "\r\n[Quorel]\r\n" + quorel);
    }
    db::Database& banco() { return bd::Bancos().Database1; }
    QString iniciar() { return ecf::Iniciar(banco()); }
    void sql(const QString& texto, const QVariantList& valores = {}) { db::sql::exec(banco(), texto, valores); }
    // A column name cannot be bound as a parameter, so it is put into the SQL text: pass literals
    // only. An empty table gives an invalid QVariant, which toInt turns into 0 and toString into
    // an empty text.
    QVariant ler(const QString& campo)
    {
        db::sql::Statement qSt = db::sql::exec(banco(), QStringLiteral("SELECT %1 FROM ECF").arg(campo));
        QSqlQuery& q = *qSt;
        const QVariant v = q.next() ? q.value(0) : QVariant();
        q.finish();
        return v;
    }
    // A restart: the row is read again and the entries are built afresh.
    void reiniciar()
    {
        // The old window must be gone before Criar runs; passing the new one straight to reset
        // would have both alive for a moment.
        w.reset();
        QString erro;
        w.reset(TFMenuPrincipal::Criar(&erro));
        ASSERT_TRUE(w) << erro.toStdString();
        // The row is read before the menu is built, because the entries take their check marks
        // from it.
        ASSERT_EQ(iniciar(), QString());
        core::MontarMenuConfiguracoes(*w);
    }
    QAction* acao(const char* nome) { return menu::Acao(*w, QString::fromLatin1(nome)); }
    // Keeps the order of the names asked for, not that of the menu. A name without an action is
    // skipped, so a missing entry looks the same as an unchecked one.
    QStringList marcados(const QStringList& nomes)
    {
        QStringList r;
        for (const QString& n : nomes)
            if (QAction* a = menu::Acao(*w, n); a && a->isChecked()) r << n;
        return r;
    }

    // Members are destroyed in reverse order, so the folder outlives the window.
    QTemporaryDir tmp;
    std::unique_ptr<TFMenuPrincipal> w;
};

// The city lists are filled at start-up: on a new database, and again on one
// whose municipalities were left empty.
TEST_F(Configuracoes, StartUpFillsTheMunicipalities)
{
    const auto contar = [this] {
        db::sql::Statement q = db::sql::exec(banco(), QStringLiteral("SELECT COUNT(*) FROM MunicipiosIBGE"));
        // -1 keeps a query without a result apart from an empty table, which counts 0.
        return q->next() ? q->value(0).toInt() : -1;
    };
    EXPECT_EQ(contar(), 5570);
    sql(QStringLiteral("DELETE FROM MunicipiosIBGE"));
    reiniciar();
    EXPECT_EQ(contar(), 5570);
}

TEST_F(Configuracoes, UnreadableRowStopsTheStartWithOneMessage)
{
    // Each sql spoils a valid row, and trecho must appear in the message. A NULL is reported as an
    // empty text, and two bad columns share one message.
    struct Caso { const char* sql; const char* trecho; } casos[] = {
        {"DELETE FROM ECF", "A tabela de configurações ECF está vazia"},
        {"UPDATE ECF SET Tipo = 'X'", "Tipo = \"X\""},
        {"UPDATE ECF SET Tipo = NULL", "Tipo = \"\""},
        {"UPDATE ECF SET Etiqueta = 'Z'", "Etiqueta = \"Z\""},
        {"UPDATE ECF SET MDireta = '?', Custo = 'a'", "MDireta = \"?\", Custo = \"a\""},
    };
    for (const Caso& c : casos) {
        // A new valid row for each case; otherwise the damage of the case before would show up in
        // this message too.
        sql(QStringLiteral("DELETE FROM ECF"));
        sql(QStringLiteral("INSERT INTO ECF (Tipo, NF, Etiqueta, MDireta, Custo) VALUES ('1', 0, '1', '1', '1')"));
        sql(QString::fromUtf8(c.sql));
        const QString erro = iniciar();
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << c.sql << " -> " << erro.toStdString();
    }
    // Letters are label formats, not numbers; unset integer settings check nothing.
    sql(QStringLiteral("UPDATE ECF SET Etiqueta = 'B', MDireta = '2', Custo = '1', Tipo = '7', FormulaCusto = NULL"));
    EXPECT_EQ(iniciar(), QString());
    // Etiqueta is held as text, so the letter survives, while the NULL FormulaCusto reads as 0.
    EXPECT_EQ(ecf::Atual().Etiqueta, u"B");
    EXPECT_EQ(ecf::Atual().FormulaCusto, 0);
}

TEST_F(Configuracoes, ProfileNumberChecksOnlySwitchesThatExist)
{
    // Of these only 17 and 244 have a switch. A number without one is no error: it is kept as the
    // stored number and simply activates nothing.
    for (int nf : {12, 90, 500, 17, 244}) {
        sql(QStringLiteral("UPDATE ECF SET NF = ?"), {nf});
        ASSERT_EQ(iniciar(), QString());
        EXPECT_EQ(perfil::NumeroArmazenado(), nf);
        EXPECT_EQ(perfil::Ativo(nf), nf == 17 || nf == 244) << nf;
    }
}

TEST_F(Configuracoes, ListedTaxNumberForcesItsProfileAtEveryStart)
{
    sql(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC) VALUES ('Transportes', '11.222.333/0001-81')"));
    sql(QStringLiteral("UPDATE ECF SET NF = 5"));
    ASSERT_EQ(iniciar(), QString());   // no list by default: nothing changes
    EXPECT_EQ(ler(QStringLiteral("NF")).toInt(), 5);

    // Pairs of tax number and profile, separated by semicolons. The first pair matches no company
    // here; the second matches the row inserted above, so NF goes from 5 to 244 in the table
    // itself, not just in memory.
    escreverIni("PerfilPorCNPJ=99.999.999/0001-99=17; 11.222.333/0001-81=244\r\n");
    ASSERT_EQ(iniciar(), QString());
    EXPECT_EQ(ler(QStringLiteral("NF")).toInt(), 244);
    EXPECT_TRUE(perfil::Ativo(244));

    // A tax number without its profile stops the start, with a message that names the key.
    escreverIni("PerfilPorCNPJ=11.222.333/0001-81\r\n");
    EXPECT_TRUE(iniciar().contains(u"PerfilPorCNPJ"));
}

TEST_F(Configuracoes, EntriesMirrorTheRowAndStoreOnClick)
{
    core::MontarMenuConfiguracoes(*w);
    // Fresh installation: the first entry of each group.
    EXPECT_EQ(marcados({"NenhumECF1", "NenhumECF2", "ECFCorisco1", "ECFBematech1", "Etiqueta1", "MDireta1", "Custo1",
                        "FormulaCusto1", "Producao1", "IPI1", "VendasEstoque1", "QtdLinhas31", "Usarprecoideal1"}),
              QStringList({"NenhumECF1", "Etiqueta1", "MDireta1", "Custo1", "FormulaCusto1", "Producao1", "IPI1",
                           "VendasEstoque1", "QtdLinhas31"}));

    // The number in an entry's name is not always the value stored: ECFBematech1 stores 6 and
    // ECFCorisco1 stores 4. Values are compared as text, so 2 and "2" count as equal.
    struct Caso { const char* entrada; const char* campo; QVariant valor; } casos[] = {
        {"Etiqueta4", "Etiqueta", "4"},   {"EtiquetaG", "Etiqueta", "G"},     {"MDireta6", "MDireta", "6"},
        {"Custo2", "Custo", "2"},         {"FormulaCusto2", "FormulaCusto", 2}, {"Producao2", "Producao", 2},
        {"IPI2", "IPI", 2},               {"VendasEstoque2", "VendasEstoque", 2}, {"QtdLinhas62", "QtdLinhas", 62},
        {"ECFBematech1", "Tipo", "6"},    {"ECFCorisco1", "Tipo", "4"},        {"Usarprecoideal1", "Ideal", "S"},
    };
    for (const Caso& c : casos) {
        acao(c.entrada)->trigger();
        EXPECT_EQ(ler(QLatin1String(c.campo)).toString(), c.valor.toString()) << c.entrada;
        EXPECT_TRUE(acao(c.entrada)->isChecked()) << c.entrada;
    }
    // The loop chose Bematech and then Corisco, so just the later choice may keep its mark.
    EXPECT_EQ(marcados({"NenhumECF1", "NenhumECF2", "ECFCorisco1", "ECFBematech1"}), QStringList({"ECFCorisco1"}));
    EXPECT_EQ(marcados({"Etiqueta1", "Etiqueta4", "EtiquetaA", "EtiquetaG"}), QStringList({"EtiquetaG"}));
    acao("Usarprecoideal1")->trigger();   // a toggle
    EXPECT_EQ(ler(QStringLiteral("Ideal")).toString(), u"N");
    EXPECT_FALSE(acao("Usarprecoideal1")->isChecked());

    // The row held G until this click, so the mark found after the restart can only come from the
    // value stored here.
    acao("Etiqueta4")->trigger();
    reiniciar();
    EXPECT_EQ(marcados({"Etiqueta1", "Etiqueta4", "EtiquetaG"}), QStringList({"Etiqueta4"}));
    EXPECT_EQ(marcados({"ECFCorisco1", "ECFBematech1", "QtdLinhas31", "QtdLinhas62"}),
              QStringList({"ECFCorisco1", "QtdLinhas62"}));
    // Entries that are never shown get no action.
    EXPECT_EQ(acao("EtiquetaB"), nullptr);
    EXPECT_EQ(acao("NF244"), nullptr);
}

TEST_F(Configuracoes, ProfileEntries)
{
    sql(QStringLiteral("UPDATE ECF SET NF = 5"));
    reiniciar();
    ASSERT_TRUE(acao("NF05"));   // the installation's own switch is shown, checked
    EXPECT_EQ(marcados({"NF00", "NF05", "NF09", "NF17", "NF18"}), QStringList({"NF05"}));
    EXPECT_EQ(acao("NF00")->text(), u"Brivanta");
    EXPECT_EQ(acao("NF09")->text(), u"Tipo 09");

    // A click stores the number and also switches the running profile at once, without a restart.
    acao("NF17")->trigger();
    EXPECT_EQ(ler(QStringLiteral("NF")).toInt(), 17);
    EXPECT_TRUE(perfil::Ativo(17));
    EXPECT_EQ(perfil::NumeroArmazenado(), 17);
    // The switch checked at start-up stays checked until the next start.
    EXPECT_EQ(marcados({"NF00", "NF05", "NF17", "NF18"}), QStringList({"NF05", "NF17"}));
    acao("NF18")->trigger();
    EXPECT_EQ(marcados({"NF05", "NF17", "NF18"}), QStringList({"NF05", "NF18"}));
    EXPECT_FALSE(perfil::Ativo(17));

    acao("NF00")->trigger();   // does nothing, not even its check mark
    EXPECT_FALSE(acao("NF00")->isChecked());
    // Still 18 from the click before, which shows that NF00 wrote nothing.
    EXPECT_EQ(ler(QStringLiteral("NF")).toInt(), 18);

    // "Tipo 09" opens the about box.
    bool aberta = false;
    // The about box is modal, so trigger below does not return until it closes. The timer is set
    // beforehand and fires inside the box's own event loop, where it notes the title and closes
    // the box.
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            aberta = m->windowTitle() == u"Sobre";
            m->close();
        }
    });
    acao("NF09")->trigger();
    EXPECT_TRUE(aberta);
}

TEST_F(Configuracoes, FailedStoreShowsTheErrorAndKeepsTheMarks)
{
    core::MontarMenuConfiguracoes(*w);
    // Deleted after the menu was built: the marks come from a good row, but the click finds none
    // to update.
    sql(QStringLiteral("DELETE FROM ECF"));
    RespostasRoteirizadas respostas;
    acao("MDireta3")->trigger();
    EXPECT_TRUE(respostas.contem(QStringLiteral("ECF está vazia")));
    // A checkable QAction flips its mark before its handler runs, so an unchanged mark means the
    // failed store put it back.
    EXPECT_FALSE(acao("MDireta3")->isChecked());
    EXPECT_TRUE(acao("MDireta1")->isChecked());
}

TEST_F(Configuracoes, BadRowGivesNoMainWindow)
{
    // The core's step as start-up runs it (registered for this test only:
    // every test starts with the registrations it found).
    TFMenuPrincipal::RegistrarPassoCriacao([](TFMenuPrincipal&) { return ecf::Iniciar(bd::Bancos().Database1); });
    sql(QStringLiteral("UPDATE ECF SET Tipo = 'X'"));
    // The fixture's window is released first, so the check on Atual below speaks of the failed
    // creation alone.
    w.reset();
    QString erro;
    // A step that returns a text makes Criar give no window and hand that text over in erro.
    std::unique_ptr<TFMenuPrincipal> outra(TFMenuPrincipal::Criar(&erro));
    EXPECT_FALSE(outra);
    EXPECT_EQ(principal::Atual(), nullptr);
    EXPECT_TRUE(erro.contains(u"Tipo = \"X\"")) << erro.toStdString();
}

}  // namespace

namespace {

// What another workstation stores through its menu holds here at the next
// use, without a restart; a row that cannot be read leaves what was read.
TEST_F(Configuracoes, TheRowIsReadAgainAtEachUse)
{
    // Sets the value that Atual must keep through the whole loop while the other connection
    // changes the row.
    ecf::Gravar(banco(), ecf::Campo::Tipo, QStringLiteral("1"));
    // Ends on 1, so the last value read and the start-up value agree when the row becomes
    // unreadable below.
    for (const char* tipo : {"5", "6", "1"}) {
        SCOPED_TRACE(tipo);
        {
            // The second connection is closed within this block, before the row is read here.
            std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(banco());
            ASSERT_TRUE(outra);
            db::sql::exec(*outra, QStringLiteral("UPDATE ECF SET Tipo = ?"), {QString::fromLatin1(tipo)});
            outra->close();
        }
        EXPECT_EQ(ecf::Vigente(banco()).Tipo, QString::fromLatin1(tipo).toInt());
        EXPECT_EQ(ecf::Atual().Tipo, 1) << "this workstation's start-up read stays as it was";
    }
    sql(QStringLiteral("UPDATE ECF SET Tipo = 'X'"));
    // Vigente reports no error for a bad or missing row; it falls back to the values already read,
    // here 1.
    EXPECT_EQ(ecf::Vigente(banco()).Tipo, 1);
    sql(QStringLiteral("DELETE FROM ECF"));
    EXPECT_EQ(ecf::Vigente(banco()).Tipo, 1);
}

}
