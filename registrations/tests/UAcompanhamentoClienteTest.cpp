// The follow-up window as a clerk uses it: two entries typed in a row
// through the navigator and Enter, an entry without history dropped, and
// the printing of the period.
#include "BancoCadastros.h"

#include "registrations/ListagensCadastros.h"
#include "registrations/UAcompanhamentoCliente.h"
#include "platform/db/Table.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTimer>

using namespace registrations;

namespace {

// Fixture with two clients and an open client table. The window receives that table by reference
// and follows its current row, so a test picks the client by moving the table.
class JanelaAcompanhamento : public BancoCadastros {
protected:
    void SetUp() override
    {
        BancoCadastros::SetUp();
        inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "ALFA"}, {"CCorrente", "F"}});
        inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00002"}, {"Nome", "BETA"}, {"CCorrente", "F"}});
        clientes = std::make_unique<db::Table>(d, QStringLiteral("Cad_Clientes"));
        clientes->SetIndexFieldNames(QStringLiteral("Cliente"));
        // Opened after both inserts and ordered by code, so the table starts on client 00001. The
        // first test relies on that, since it never calls Locate.
        clientes->Open();
        Entrar(QStringLiteral("ANA"));
    }
    std::unique_ptr<db::Table> clientes;
};

// Types entries as a clerk would, with no mouse between them. What matters is that Enter on the
// last field both stores the entry and opens the next one.
TEST_F(JanelaAcompanhamento, DuasEntradasSeguidasPeloEnter)
{
    TFAcompanhamentoCliente w(d, *clientes);
    w.resize(960, 420);
    ASSERT_TRUE(janelateste::Abrir(w));
    ui::GradeEdicao& g = *w.DBGrid1;
    ui::ModeloEdicao& m = *w.Modelo;
    w.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
    int linha = m.linhaAtual();
    ASSERT_GE(linha, 0);
    EXPECT_TRUE(g.Digitar(linha, 0, QStringLiteral("10/03/2026 09:00")));
    EXPECT_TRUE(g.Digitar(linha, 1, QStringLiteral("10/03/2026 10:30")));
    EXPECT_TRUE(g.Digitar(linha, 2, QStringLiteral("Visita ao cliente")));
    EXPECT_TRUE(g.Digitar(linha, 4, QStringLiteral("Pedro")));
    // What Enter does depends on the current column, so the cursor is placed on Contato by field
    // name before the key is simulated.
    g.setCurrentIndex(m.index(linha, m.coluna(QStringLiteral("Contato"))));
    g.Enter();   // on "Contato": the entry is posted and a new one starts
    // The row number is read again because the new entry sits on a row of its own; typing on the
    // old number would alter the entry just stored.
    const int nova = m.linhaAtual();
    EXPECT_NE(nova, linha);
    EXPECT_EQ(g.currentIndex().column(), m.coluna(QStringLiteral("Contato")));
    // The second entry gets only a history text, which is enough for it to be stored.
    EXPECT_TRUE(g.Digitar(nova, 2, QStringLiteral("Retorno por telefone")));
    g.setCurrentIndex(m.index(nova, m.coluna(QStringLiteral("Contato"))));
    g.Enter();
    // The third entry is left empty: closing drops it.
    w.close();
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AcompanhamentoCliente WHERE Cliente = '00001'")), 2);
    // Nobody typed a responsible person; the name comes from the user who logged in during SetUp.
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM AcompanhamentoCliente WHERE Responsavel = 'ANA'")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Historico FROM AcompanhamentoCliente WHERE Contato = 'Pedro'")).toString(),
              u"Visita ao cliente");
    // Dropping the empty third entry must be silent: no question or message may have appeared at
    // any point.
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'|').toStdString();
}

// Gives each client one entry, so that anything belonging to the other one would show in the
// window or in the printed lines.
TEST_F(JanelaAcompanhamento, SoAsEntradasDoClienteAtualEImpressao)
{
    inserir(QStringLiteral("AcompanhamentoCliente"), {{"Cliente", "00001"}, {"Historico", "DO ALFA"},
                                                      {"Inicio", QDateTime(QDate::currentDate(), QTime(8, 0))},
                                                      {"Final", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    inserir(QStringLiteral("AcompanhamentoCliente"), {{"Cliente", "00002"}, {"Historico", "DO BETA"},
                                                      {"Inicio", QDateTime(QDate::currentDate(), QTime(8, 0))}});
    ASSERT_TRUE(clientes->Locate(QStringLiteral("Cliente"), QStringLiteral("00002")));
    TFAcompanhamentoCliente w(d, *clientes);
    EXPECT_EQ(w.Modelo->linhasGravadas(), 1);
    EXPECT_EQ(w.Modelo->index(0, 2).data().toString(), u"DO BETA");
    // The client table moves while the window is open, and the printing must follow it to ALFA.
    ASSERT_TRUE(clientes->Locate(QStringLiteral("Cliente"), QStringLiteral("00001")));
    // "Imprimir acompanhamento": the period dialog, both dates today, "Executar".
    QStringList linhas;
    // The timer is set before the print call because that call opens the dialog and waits for it.
    // The function runs once the dialog is processing events, finds it as a child of the window
    // and presses its button; otherwise the test would wait forever.
    QTimer::singleShot(0, [&] {
        auto* p = w.findChild<TFPar_AcompanhamentoClienteCadastro*>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Inicio(), QDate::currentDate());
        // Replaces the display of the report by a function that keeps its text lines for the
        // checks below.
        p->mostrar = [&](report::Report& r) { linhas = r.textLines(); };
        p->BitBtn1->click();
    });
    w.BImprimirClick();
    // The 60 is the length of the entry in minutes, from 08:00 to 09:00.
    EXPECT_EQ(linhas.filter(QStringLiteral("DO ALFA;60;1")).size(), 1) << linhas.join(u'\n').toStdString();
    EXPECT_TRUE(linhas.filter(QStringLiteral("DO BETA")).isEmpty());
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    // The picture is taken only when the environment variable names a folder, so a normal run
    // writes no file.
    if (!pasta.isEmpty()) {
        w.resize(960, 420);
        w.show();
        QApplication::processEvents();
        w.grab().save(pasta + QStringLiteral("/27-acompanhamento.png"));
    }
}

}
