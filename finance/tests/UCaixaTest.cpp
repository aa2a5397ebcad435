// The cash book window driven as a clerk uses it, offscreen, on every back-end.
#include "BancoFinanceiro.h"

#include "core/Comandos.h"
#include "core/Direitos.h"
#include "finance/UCaixa.h"
#include "finance/UReciboCaixa.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/testsupport/Varredura.h"
#include "platform/ui/LocalizarPor.h"
#include "receivables/UConfOperacao2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using bancoteste::Todos;

template <class B>
class JanelaCaixa : public BancoCaixa<B> {
protected:
    // Builds the window without showing it; a test that needs focus or real keys calls
    // janelateste::Abrir afterwards. The report callback holds a pointer to the fixture, so the
    // window must not outlive the test body that owns it.
    std::unique_ptr<TFLan_Caixa> abrir()
    {
        auto w = std::make_unique<TFLan_Caixa>(this->d);
        w->MostrarRelatorio = [this](report::Report& r) {
            // The lines are read after prepare(). The list is replaced, not extended, so after two
            // reports it holds the lines of the second.
            r.prepare();
            relatorio = r.textLines();
        };
        w->resize(1269, 700);
        return w;
    }
    // Finds a box by the column it edits: "Data" gives the control "DBEData". The cast yields null
    // for a control that is not a QLineEdit, and the callers use the pointer at once, so campo
    // must name one of the text boxes.
    QLineEdit* caixaTexto(TFLan_Caixa& w, const char* campo)
    {
        return qobject_cast<QLineEdit*>(w.Controle(QStringLiteral("DBE") + QLatin1String(campo)));
    }
    // Types into a box as the keyboard does, then leaves it with Enter.
    void digitar(TFLan_Caixa& w, const char* campo, const QString& texto)
    {
        QLineEdit* e = caixaTexto(w, campo);
        e->setFocus();
        // The old content is selected and deleted first, so the typing replaces it. With an empty
        // texto the box is left empty and Enter still follows, which is how the tests enter
        // "nothing" in a box.
        e->selectAll();
        janelateste::tecla(e, Qt::Key_Delete);
        janelateste::digitar(e, texto);
        janelateste::tecla(e, Qt::Key_Return);
    }
    // Reads the dataset's field, not the box, so it shows what the window has taken from the
    // typing. Setting a value through it goes round the box and its keyboard handling.
    db::Field& campo(TFLan_Caixa& w, const char* n) { return w.TCaixa.FieldByName(QLatin1String(n)); }
    void clicar(TFLan_Caixa& w, const char* nome) { qobject_cast<QToolButton*>(w.Controle(QLatin1String(nome)))->click(); }
    // A new row typed through the boxes and posted with the navigator.
    void novaLinha(TFLan_Caixa& w, const QString& documento, const QString& valor, const char* cd = "F")
    {
        w.DBNavigator9->Clicar(ui::DBNavigator::Incluir);
        // Today's date keeps the row clear of the right that back-dated entries need, so the
        // helper also works where that right has been taken away.
        digitar(w, "Data", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        digitar(w, "Documento", documento);
        // The description is built from the document, so "A1" gives "Histórico de A1"; tests
        // compare against that text later.
        digitar(w, "Historico", QStringLiteral("Histórico de ") + documento);
        digitar(w, "Valor", valor);
        digitar(w, "Operacao", QStringLiteral("01"));
        // The side is set on the field after the amount was typed, so the amount is already there
        // to be turned when Debito becomes "T". The default "F" touches nothing and leaves a typed
        // 150,00 positive.
        if (QString::fromLatin1(cd) == u"T") campo(w, "Debito").SetAsString(QStringLiteral("T"));
        w.DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    }
    // Stands in for the clerk at message boxes: responder() queues the button for a coming
    // question, and textos(), ultimo() and ultimoTitulo() tell what was shown. Call limpar()
    // before a step whose messages are to be counted exactly.
    RespostasRoteirizadas respostas;
    QStringList relatorio;
};
TYPED_TEST_SUITE(JanelaCaixa, Todos);

TYPED_TEST(JanelaCaixa, TwoRowsInARowThenAnEditWithItsLockedBoxes)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Caixa"));
    // The list shows code and name together and follows the codes, so index 0 is operation "01";
    // the filter test relies on index 1 being "02".
    EXPECT_EQ(w->CBOperacoes->itemText(0), QStringLiteral("01 - Caixa geral"));
    EXPECT_EQ(w->DTPMovimento->date(), QDate::currentDate());

    // Enter walks the boxes in their order.
    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    EXPECT_TRUE(this->caixaTexto(*w, "Data")->hasFocus());
    for (const char* proximo : {"Competencia", "Documento", "Historico", "Valor", "Operacao"}) {
        // The key goes to whichever widget has the focus at that moment, so one box that passes
        // the focus to the wrong place also upsets the steps after it. The name streamed to the
        // failure tells which box was expected.
        janelateste::tecla(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(this->caixaTexto(*w, proximo)->hasFocus()) << proximo;
    }
    w->DBNavigator9->Clicar(ui::DBNavigator::Cancelar);

    this->novaLinha(*w, QStringLiteral("A1"), QStringLiteral("150,00"));
    // The rest of the test needs this row, so a refused post stops it here, with the window's last
    // message as the explanation.
    ASSERT_EQ(w->TCaixa.state(), db::State::Browse) << this->respostas.ultimo().toStdString();
    // The side chosen turns the amount: a debit of a positive amount is negative.
    this->novaLinha(*w, QStringLiteral("B2"), QStringLiteral("80,5"), "T");
    ASSERT_EQ(w->TCaixa.state(), db::State::Browse);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 2);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Caixa WHERE Documento = 'A1'")).toString(),
              QStringLiteral("Histórico de A1"));
    // The comma is read as the decimal separator: "150,00" is stored as 150.0, not as 15000.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Caixa WHERE Documento = 'A1'")).toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Caixa WHERE Documento = 'B2'")).toDouble(), -80.5);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM Caixa WHERE Documento = 'B2'")).toString(), QStringLiteral("T"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Origem FROM Caixa WHERE Documento = 'B2'")).toString(), QStringLiteral("CAI"));
    // The dataset still stands on B2 after the post, so CD names the side of the row just written.
    EXPECT_EQ(this->campo(*w, "CD").AsString(), QStringLiteral("Débito"));

    // Editing a posted row: date, document and amount are not typed again.
    w->DBNavigator9->Clicar(ui::DBNavigator::Alterar);
    ASSERT_EQ(w->TCaixa.state(), db::State::Edit);
    EXPECT_FALSE(this->caixaTexto(*w, "Data")->isEnabled());
    EXPECT_FALSE(this->caixaTexto(*w, "Documento")->isEnabled());
    EXPECT_FALSE(this->caixaTexto(*w, "Valor")->isEnabled());
    // The description stays open to editing in a posted row, unlike the three boxes checked above.
    this->digitar(*w, "Historico", QStringLiteral("Corrigido"));
    this->digitar(*w, "Despesa", QStringLiteral("3.1"));
    // No cost centre was typed: leaving the account box with "3.1" fills Grupo with "0001" before
    // the row is saved.
    EXPECT_EQ(this->campo(*w, "Grupo").AsString(), QStringLiteral("0001")) << "the account brings its cost centre";
    w->DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    // The lock belongs to the edit, not to the window: once the row is posted the amount box is
    // open again for the next new row.
    EXPECT_TRUE(this->caixaTexto(*w, "Valor")->isEnabled());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Caixa WHERE Documento = 'B2'")).toString(),
              QStringLiteral("Corrigido"));
    // Two new rows and one edit make three audit rows; the new row cancelled at the start of the
    // test added none.
    EXPECT_EQ(this->auditorias(), 3);

    // Cancel of a new row leaves nothing; a date left empty becomes today.
    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    this->digitar(*w, "Data", QString());
    EXPECT_EQ(this->campo(*w, "Data").AsDate(), QDate::currentDate());
    w->DBNavigator9->Clicar(ui::DBNavigator::Cancelar);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 2);
}

// The names of the operation, the current account and the account show as
// their codes are typed, before the row is saved (the account's cost centre
// too); a code of nothing shows no name.
TYPED_TEST(JanelaCaixa, NamesFollowTheCodesAsTheyAreTyped)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    // One step of typing: the box that takes the code, the code, the box that shows the name, and
    // the name expected there. The three operation codes run in one row on purpose of order: "02"
    // shows a name, "9" has to clear it, and "01" has to bring another one, so a name left over
    // from the previous code would be noticed.
    struct Caso {
        const char* campo;
        const char* codigo;
        const char* caixaNome;
        const char* nome;
    } casos[] = {
        {"Operacao", "02", "DescricaoOperacao", "Banco do Brasil"},
        {"Operacao", "9", "DescricaoOperacao", ""},
        {"Operacao", "01", "DescricaoOperacao", "Caixa geral"},
        {"Despesa", "3.1", "DesDespesa", "Aluguel"},
        {"CCorrente", "00001", "DesCCorrente", "Conta do sócio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        QLineEdit* e = this->caixaTexto(*w, c.campo);
        e->setFocus();
        e->selectAll();
        janelateste::tecla(e, Qt::Key_Delete);
        janelateste::digitar(e, QString::fromLatin1(c.codigo));   // no Enter, nothing saved
        // The names hold accents and are decoded as UTF-8, while the codes are plain digits and
        // points, for which Latin-1 is enough.
        EXPECT_EQ(this->caixaTexto(*w, c.caixaNome)->text(), QString::fromUtf8(c.nome));
    }
    // Typing the account "3.1" is what filled this list; no step of the test touches the cost
    // centre itself.
    EXPECT_EQ(qobject_cast<QComboBox*>(w->Controle(QStringLiteral("DBLCBGrupo")))->currentText(), u"Administração");
    // The row is still being inserted, which shows that the names came from the typing and not
    // from reading a saved row back.
    EXPECT_EQ(w->TCaixa.state(), db::State::Insert);
    w->DBNavigator9->Clicar(ui::DBNavigator::Cancelar);
}

// Who wrote the row shows whole in "Responsável", the bank return's name
// included, and from its start.
TYPED_TEST(JanelaCaixa, TheWriterShowsWhole)
{
    const qint64 c = this->lancar(QStringLiteral("CAR"), QStringLiteral("Título 000123"), "1250,50");
    // The writer's name is put in by SQL before the window opens, so the window loads it with the
    // row and needs no refresh.
    this->exec(QStringLiteral("UPDATE Caixa SET Auditoria = 'Cobrança automática' WHERE Chave = ?"), {c});
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    auto* responsavel = qobject_cast<QLineEdit*>(w->Controle(QStringLiteral("DBEdit1")));
    ASSERT_TRUE(responsavel);
    EXPECT_EQ(responsavel->text(), u"Cobrança automática");
    // A text longer than its box shows the part around the cursor, so the cursor at 0 is what
    // makes the name appear from its first letter.
    EXPECT_EQ(responsavel->cursorPosition(), 0);
    // The scan takes the box's parent, so the texts around it are checked for being cut as well;
    // the finds are listed if the check fails.
    const QList<varredura::Achado> cortados = varredura::TextosCortados(responsavel->parentWidget());
    EXPECT_TRUE(cortados.isEmpty()) << varredura::Listar(cortados).toStdString();
}

// An edit begun before another workstation reconciled the row: the post
// is refused with the message, the row keeps its values and its
// reconciliation, no audit row is written, and the window shows the row
// as stored.
TYPED_TEST(JanelaCaixa, AnEditBegunBeforeAnotherWorkstationReconciledTheRowIsRefused)
{
    // A second connection to the same database plays the other workstation, so its change reaches
    // the table without passing through this window's dataset.
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    this->novaLinha(*w, QStringLiteral("A1"), QStringLiteral("100,00"));
    ASSERT_EQ(w->TCaixa.state(), db::State::Browse) << this->respostas.ultimo().toStdString();
    w->DBNavigator9->Clicar(ui::DBNavigator::Alterar);
    ASSERT_EQ(w->TCaixa.state(), db::State::Edit);
    this->digitar(*w, "Historico", QStringLiteral("Corrigido"));
    // This lands between Alterar and Gravar: the window's copy of the row was taken while
    // Conciliacao was still empty. The date is converted with toDb because the back-ends do not
    // all store a date and time in the same form.
    db::sql::exec(*outra, QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Documento = 'A1'"),
                  {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDate::currentDate().startOfDay())});
    // Takes a picture of the table as text, one string for each row in key order, with the number
    // of audit rows as the last string. One comparison then shows a changed amount, a lost
    // reconciliation or an extra audit row alike.
    const auto linhas = [&] {
        QStringList r;
        db::sql::Statement q =
            db::sql::exec(this->d, QStringLiteral("SELECT Chave, Valor, Historico, Conciliacao FROM Caixa ORDER BY Chave"));
        while (q->next())
            r << QStringLiteral("%1|%2|%3|%4").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                                                    q->value(3).toString());
        r << QString::number(this->auditorias());
        return r;
    };
    // Taken after the other workstation's update, so the reconciliation is part of what the
    // refused post must leave alone.
    const QStringList antes = linhas();
    // Clears the earlier messages, so the next check can demand exactly one message and not just
    // the right last one.
    this->respostas.limpar();
    w->DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(w->TCaixa.state(), db::State::Browse);
    // The typed "Corrigido" is given up and the stored text is back, and the next check finds the
    // other workstation's reconciliation: the window has read the row again rather than keeping
    // its own copy.
    EXPECT_EQ(this->campo(*w, "Historico").AsString(), QStringLiteral("Histórico de A1"));
    EXPECT_FALSE(this->campo(*w, "Conciliacao").IsNull());
    // What db::sql keeps under this connection's name is let go before the connection itself is
    // closed.
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

TYPED_TEST(JanelaCaixa, BackDatedRowIsRefusedButItsReconciliationIsNot)
{
    // The list names the rights the user lacks; the fixture's permission checks answer from it. It
    // is set before the window opens.
    this->semDireito = {direitos::Coluna(Direito::Cancelar)};
    // The last argument counts days back, so this row is dated yesterday. It is written straight
    // to the table, where the missing right does not stand in the way.
    const qint64 ontem = this->lancar(QStringLiteral("CAI"), QStringLiteral("Tarifa"), "-3", 1);
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));

    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    this->digitar(*w, "Data", QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    this->digitar(*w, "Operacao", QStringLiteral("01"));
    // The sign can be typed directly: -20 is taken as it stands, without choosing the debit side.
    this->digitar(*w, "Valor", QStringLiteral("-20"));
    w->DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão para lançamento anteriores"));
    EXPECT_EQ(w->TCaixa.state(), db::State::Insert) << "the typed row is kept";
    EXPECT_EQ(this->campo(*w, "Valor").AsCurrency(), Currency::fromInt(-20));
    // The refused row is still in Insert state and has to be dropped before the window can move to
    // another row.
    w->DBNavigator9->Clicar(ui::DBNavigator::Cancelar);

    ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), ontem));
    w->SBConciliarClick();
    // The reconciliation takes the date in DTPMovimento, which opens on today. The row is
    // yesterday's and the user still lacks the right, yet this change goes through.
    EXPECT_EQ(this->campoCaixa(ontem, "Conciliacao").toDateTime().date(), QDate::currentDate());
    // Clearing it asks first.
    this->respostas.responder(ui::Botao::Sim);
    w->SBConciliarClick();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Deseja desfazer a conciliação?"));
    EXPECT_TRUE(this->campoCaixa(ontem, "Conciliacao").isNull());
    EXPECT_TRUE(this->campo(*w, "Conciliacao").IsNull());

    // A reconciliation date before the row's date is refused.
    w->DTPMovimento->setDate(QDate::currentDate().addDays(-2));
    w->SBConciliarClick();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não é possível conciliar com data anterior à data de emissão!"));
    EXPECT_EQ(this->respostas.ultimoTitulo(), QStringLiteral("INFORMAÇÃO"));
    EXPECT_TRUE(this->campoCaixa(ontem, "Conciliacao").isNull());
}

TYPED_TEST(JanelaCaixa, ManyRowsAreReconciledAndClearedTogether)
{
    QList<qint64> chaves;
    // The keys are kept in the order of insertion; the three rows share date, text and amount, so
    // the key is what tells them apart.
    for (int i = 0; i < 3; ++i) chaves << this->lancar(QStringLiteral("CAR"), QStringLiteral("NF - Cliente"), "10");
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->DBGCaixa->selectAll();
    // The selection comes back as keys in the order in which the rows were written, not as row
    // numbers of the grid.
    EXPECT_EQ(w->Selecionados(), chaves);
    w->SBConciliarClick();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Conciliacao IS NOT NULL")), 3);
    // The first click reconciled without asking, as no row had a date yet. Now all three have one,
    // so the click means clearing and brings a question; "no" must leave all three.
    this->respostas.responder(ui::Botao::Nao);
    // The rows are selected again before each click, so no step depends on the selection surviving
    // the one before.
    w->DBGCaixa->selectAll();
    w->SBConciliarClick();
    // The question for several rows has a space before the question mark and the one for a single
    // row has none; the tests hold both texts to the letter.
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Deseja desfazer a conciliação ?"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Conciliacao IS NOT NULL")), 3);
    this->respostas.responder(ui::Botao::Sim);
    w->DBGCaixa->selectAll();
    w->SBConciliarClick();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Conciliacao IS NOT NULL")), 0);
}

TYPED_TEST(JanelaCaixa, FiltersAndSearchOrders)
{
    const QDate hoje = QDate::currentDate();
    // Writes a row straight to the table, dated the given number of days before today. D3 is of
    // today, D1 of two days ago and D2 of nine, so the order by date is D2, D1, D3, different from
    // both the order of insertion and that of the documents.
    const auto linha = [&](const char* op, int dias, const char* doc, const char* hist, const char* desp, int valor) {
        this->inserir(QStringLiteral("Caixa"), {{"Data", hoje.addDays(-dias).startOfDay()}, {"Operacao", op},
                                                {"Documento", doc}, {"Historico", hist}, {"Despesa", desp},
                                                {"Valor", valor}, {"Cancelado", "F"}});
    };
    linha("01", 0, "D3", "Tarifa", "3.1", 10);
    linha("02", 2, "D1", "Aluguel", "4.1", -250);
    linha("01", 9, "D2", "Frete", "3.1", 99);
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    EXPECT_EQ(this->campo(*w, "Documento").AsString(), QStringLiteral("D2")) << "opens in date order";

    // Operation "02", then the period, then rows not reconciled.
    w->CBOperacoes->setCurrentIndex(1);
    this->clicar(*w, "SBFiltro");
    EXPECT_EQ(w->TCaixa.RecordCount(), 1);
    // The filter buttons are toggles: this second click releases the operation filter, so the
    // period is tried alone.
    this->clicar(*w, "SBFiltro");
    // From three days back on, D3 (0 days) and D1 (2 days) stay and D2 (9 days) falls out, hence
    // two rows.
    w->DTPInicio->setDate(hoje.addDays(-3));
    this->clicar(*w, "SBFiltrar");
    EXPECT_EQ(w->TCaixa.RecordCount(), 2);
    // D3 is reconciled behind the window's back. The click that follows has to read the table
    // again for the count to drop to one, with the period filter still on.
    this->exec(QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Documento = 'D3'"), {hoje.startOfDay()});
    this->clicar(*w, "SBConciliacao");
    EXPECT_EQ(w->TCaixa.RecordCount(), 1);
    EXPECT_EQ(this->campo(*w, "Documento").AsString(), QStringLiteral("D1"));
    // Both filters are released one after the other, and all three rows are back.
    this->clicar(*w, "SBConciliacao");
    this->clicar(*w, "SBFiltrar");
    EXPECT_EQ(w->TCaixa.RecordCount(), 3);

    // Each search order: the exact key typed locates its row; Enter goes to the grid.
    ui::LocalizarPor& l = *w->Localizar;
    // The window opens in date order, and in that order there is nothing to type; the box is used
    // only after another order has been chosen.
    EXPECT_FALSE(l.ELocalizar->isEnabled());
    // The entries stand in the order in which the button passes through the search orders, since
    // the loop clicks it once for each. Moving an entry would break the check of the caption.
    const struct {
        const char* legenda;
        const char* texto;
        const char* documento;
    } ordens[] = {{"Localizar por: Documento", "D1", "D1"},
                  {"Localizar por: Histórico", "Frete", "D2"},
                  {"Localizar por: Plano de contas", "4.1", "D1"},
                  {"Localizar por: Valor", "10,00", "D3"}};
    for (const auto& o : ordens) {
        l.SBLocalizarClick();
        EXPECT_EQ(l.SBLocalizar->text(), QString::fromUtf8(o.legenda));
        l.ELocalizar->clear();
        // Typing alone moves the window to the row, without Enter. For the amount, "10,00" has to
        // find D3, stored as 10.
        janelateste::digitar(l.ELocalizar, QString::fromUtf8(o.texto));
        EXPECT_EQ(this->campo(*w, "Documento").AsString(), QString::fromLatin1(o.documento)) << o.legenda;
    }
    // A value no amount can be is searched key by key and ends nothing
    // (the largest a money type holds used to end the program): the text
    // stays and the window goes on.
    for (const char* longe : {"922337203685478", "999999999999999", "999999999999999,99", "-999999999999999"}) {
        l.ELocalizar->clear();
        janelateste::digitar(l.ELocalizar, QString::fromLatin1(longe));
        EXPECT_EQ(l.ELocalizar->text(), QString::fromLatin1(longe));
        // A search moves through the rows and does not filter them, so all three stay even when
        // nothing matches.
        EXPECT_EQ(w->TCaixa.RecordCount(), 3);
    }
    l.ELocalizar->setFocus();
    janelateste::tecla(l.ELocalizar, Qt::Key_Return);
    EXPECT_TRUE(w->DBGCaixa->hasFocus());
    // The loop left the order on the amount; one more click closes the circle and returns to the
    // date.
    l.SBLocalizarClick();
    EXPECT_EQ(l.SBLocalizar->text(), QStringLiteral("Localizar por: Data"));
}

TYPED_TEST(JanelaCaixa, CancelRemoveAccountAndTheDoorsNotBuiltYet)
{
    // The origin decides what may be done with a row: this one carries "DES" and counts as
    // automatic, the next has no origin and counts as manual.
    const qint64 automatico = this->lancar(QStringLiteral("DES"), QStringLiteral("Desconto"), "-4");
    const qint64 manual = this->lancar(QString(), QStringLiteral("Saldo inicial - arquivo morto"), "500", 0,
                                       std::nullopt, QStringLiteral("3.1"));
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));

    ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), automatico));
    // The message lists PDV, CAR, CAP and PRE, but a row of origin "DES" is refused with the same
    // words.
    this->clicar(*w, "SpeedButton5");
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não é permitido cancelar lançamentos automáticos de PDV, CAR, CAP ou PRE"));
    this->clicar(*w, "SpeedButton2");
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não é permitido retirar este tipo de despesa."));

    ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), manual));
    // The account is removed first, while the row is still a live entry; it is cancelled after
    // that.
    this->clicar(*w, "SpeedButton2");
    EXPECT_TRUE(this->campoCaixa(manual, "Despesa").isNull());
    this->clicar(*w, "SpeedButton5");
    EXPECT_EQ(this->campoCaixa(manual, "Cancelado").toString(), QStringLiteral("T"));
    // The window shows the cancelled row at once, with its document replaced by the word
    // "CANCELADO".
    EXPECT_EQ(this->campo(*w, "Documento").AsString(), QStringLiteral("CANCELADO"));

    for (const char* b : {"SpeedButton3", "SpeedButton4", "SpeedButton6", "SpeedButton7"}) {
        // Each button has to give the message itself; without this, the message of the button
        // before would satisfy the check.
        this->respostas.limpar();
        this->clicar(*w, b);
        EXPECT_EQ(this->respostas.ultimo(), comandos::MensagemIndisponivel) << b;
    }
}

TYPED_TEST(JanelaCaixa, ErToggleCounterEntryAndReceipt)
{
    const qint64 credito = this->lancar(QStringLiteral("CAI"), QStringLiteral("Aporte"), "100");
    // The current account and the ER mark are set before the window opens. The account gives the
    // receipt its payer, and the known "F" gives the toggle a starting point.
    this->exec(QStringLiteral("UPDATE Caixa SET CCorrente = '00001', ER = 'F' WHERE Chave = ?"), {credito});
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(w->TCaixa.Locate(QStringLiteral("Chave"), credito));

    // Ctrl+E only while typing.
    w->ER1Click();
    EXPECT_EQ(this->campo(*w, "ER").AsString(), QStringLiteral("F"));
    w->DBNavigator9->Clicar(ui::DBNavigator::Alterar);
    w->ER1Click();
    EXPECT_EQ(this->campo(*w, "ER").AsString(), QStringLiteral("T"));
    w->ER1Click();
    EXPECT_EQ(this->campo(*w, "ER").AsString(), QStringLiteral("F"));
    // Cancelling returns the dataset to Browse, where the receipt and the counter-entry start from
    // the stored row.
    w->DBNavigator9->Clicar(ui::DBNavigator::Cancelar);

    // Receipt of a credit on a current account: the account pays, the company signs.
    this->clicar(*w, "SpeedButton1");
    const QString texto = this->relatorio.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Recebi(emos) de Conta do sócio a quantia de 100,00 referente a Aporte")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Transportes Pradomeris Ltda")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Recibo")));

    // The counter-entry waits for the operation dialog.
    w->Lanarcontrapartida1Click();
    // No window is registered under the dialog's name yet, so the command answers that it is not
    // available and leaves the dataset in Browse.
    EXPECT_EQ(this->respostas.ultimo(), comandos::MensagemIndisponivel);
    EXPECT_EQ(w->TCaixa.state(), db::State::Browse);
    // The clerk picks "Banco do Brasil" in the operation dialog and presses "OK".
    struct EscolhaBanco : TFConfOperacao2 {
        using TFConfOperacao2::TFConfOperacao2;
        // Replaces the modal loop, which would wait for a clerk who is not there: the choice is
        // made, OK is pressed, and the result goes back to the caller as if the dialog had been
        // closed by hand.
        int exec() override
        {
            CBOperacao->setCurrentText(QStringLiteral("Banco do Brasil"));
            if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
                show();
                grab().save(pasta + QStringLiteral("/TFConfOperacao2-contrapartida.png"));
            }
            BOK()->click();
            return result();
        }
    };
    db::Database& banco = this->d;
    // Registers the dialog under the name by which the window asks for it, with a factory that
    // builds the scripted version. The factory refers to the fixture's database through banco,
    // which outlives this object.
    coreteste::ComandosRegistrados dialogo(
        [&banco] {
            comandos::RegistrarJanela(QStringLiteral("TFConfOperacao2"),
                                      [&banco]() -> QWidget* { return new EscolhaBanco(banco); });
        },
        {QStringLiteral("TFConfOperacao2")});
    w->Lanarcontrapartida1Click();
    ASSERT_EQ(w->TCaixa.state(), db::State::Insert);
    // The counter-entry mirrors the row it starts from: the credit of 100 becomes -100, a debit,
    // on the operation chosen in the dialog. It stays in Insert state, not yet saved.
    EXPECT_EQ(this->campo(*w, "Valor").AsCurrency(), Currency::fromInt(-100));
    EXPECT_EQ(this->campo(*w, "CD").AsString(), QStringLiteral("Débito"));
    EXPECT_EQ(this->campo(*w, "DescricaoOperacao").AsString(), QStringLiteral("Banco do Brasil"));

    // Closing with the row complete posts it.
    QCloseEvent fechar;
    // sendEvent delivers the event before it returns, so the window's answer can be read from it
    // on the next line.
    QCoreApplication::sendEvent(w.get(), &fechar);
    EXPECT_TRUE(fechar.isAccepted());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Operacao = '02' AND Valor < 0")), 1);
}

TYPED_TEST(JanelaCaixa, ClosingOnARefusedRowKeepsTheWindowOnIt)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    // No operation has the code "55", so the row cannot be posted as it stands.
    this->digitar(*w, "Operacao", QStringLiteral("55"));
    // A filter asked meanwhile posts the row first; refused, the filter stays off.
    this->clicar(*w, "SBFiltro");
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("A operação financeira precisa ser determinada"));
    // The click has already toggled the button by the time the post is refused, so it has to be
    // set back, or it would show a filter that is not on.
    EXPECT_FALSE(w->SBFiltro->isChecked());
    EXPECT_TRUE(w->TCaixa.filter().isEmpty());
    QCloseEvent fechar;
    QCoreApplication::sendEvent(w.get(), &fechar);
    EXPECT_FALSE(fechar.isAccepted());
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("A operação financeira precisa ser determinada"));
    EXPECT_EQ(w->TCaixa.state(), db::State::Insert);
    // With the operation emptied the row counts as not begun, so closing drops it without a
    // message, where the unknown code kept the window open.
    this->digitar(*w, "Operacao", QString());
    QCloseEvent deNovo;
    QCoreApplication::sendEvent(w.get(), &deNovo);
    EXPECT_TRUE(deNovo.isAccepted()) << "without an operation the row is dropped";
}

// The date typed as digits is taken by Enter and by Tab alike; a date that
// does not exist and letters in the amount are refused with the message, the
// typing staying in the box; the row posted holds what was typed.
TYPED_TEST(JanelaCaixa, DateAndAmountTypedAreTakenByEnterAndTabOrRefused)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    // Focus and Tab work properly only in an active window, and the test checks which box has the
    // focus after each key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->DBNavigator9->Clicar(ui::DBNavigator::Incluir);
    QLineEdit* data = this->caixaTexto(*w, "Data");
    ASSERT_TRUE(data->hasFocus());
    // Eight digits are read as day, month and year: 10122026 is 10 December 2026.
    janelateste::digitar(data, QStringLiteral("10122026"));
    janelateste::tecla(data, Qt::Key_Return);
    EXPECT_EQ(this->campo(*w, "Data").AsDate(), QDate(2026, 12, 10));
    data->setFocus(Qt::BacktabFocusReason);
    data->selectAll();
    // A different date is typed this time, so the check after Tab cannot pass on the value that
    // Enter left behind.
    janelateste::digitar(data, QStringLiteral("11122026"));
    janelateste::tecla(data, Qt::Key_Tab);
    EXPECT_EQ(this->campo(*w, "Data").AsDate(), QDate(2026, 12, 11));
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.ultimo().toStdString();

    QLineEdit* competencia = this->caixaTexto(*w, "Competencia");
    ASSERT_TRUE(competencia->hasFocus());
    // February has no day 31. The text has the right form, so it is the date itself that is
    // refused.
    janelateste::digitar(competencia, QStringLiteral("31/02/2026"));
    janelateste::tecla(competencia, Qt::Key_Tab);
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("\"31/02/2026\" não é uma data válida.")});
    EXPECT_TRUE(competencia->hasFocus());
    EXPECT_EQ(competencia->text(), QStringLiteral("31/02/2026"));
    competencia->selectAll();
    // Six digits are accepted too, with a year of two digits: 011226 becomes 1 December 2026.
    janelateste::digitar(competencia, QStringLiteral("011226"));
    janelateste::tecla(competencia, Qt::Key_Return);
    EXPECT_EQ(this->campo(*w, "Competencia").AsDate(), QDate(2026, 12, 1));

    this->respostas.limpar();
    QLineEdit* valor = this->caixaTexto(*w, "Valor");
    valor->setFocus(Qt::TabFocusReason);
    janelateste::digitar(valor, QStringLiteral("1x0,00"));
    janelateste::tecla(valor, Qt::Key_Return);
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("'1x0,00' não é um valor válido para Valor.")});
    EXPECT_TRUE(valor->hasFocus());
    EXPECT_EQ(valor->text(), QStringLiteral("1x0,00"));
    // The post is refused too while the amount is no number.
    w->DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    EXPECT_EQ(w->TCaixa.state(), db::State::Insert);
    valor->selectAll();
    janelateste::digitar(valor, QStringLiteral("10,00"));
    janelateste::tecla(valor, Qt::Key_Return);
    this->digitar(*w, "Documento", QStringLiteral("D1"));
    this->digitar(*w, "Operacao", QStringLiteral("01"));
    w->DBNavigator9->Clicar(ui::DBNavigator::Gravar);
    ASSERT_EQ(w->TCaixa.state(), db::State::Browse) << this->respostas.ultimo().toStdString();
    // The stored date is the one typed second, and the month typed after the refusal is stored
    // beside it; nothing of the refused texts remains.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Data FROM Caixa WHERE Documento = 'D1'")).toDate(), QDate(2026, 12, 11));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Competencia FROM Caixa WHERE Documento = 'D1'")).toDate(), QDate(2026, 12, 1));
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Caixa WHERE Documento = 'D1'")).toDouble(), 10.0);
}

// With PRADOMERIS_CAPTURA set, the window and its receipt are saved there as pictures.
TYPED_TEST(JanelaCaixa, Screenshot)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    // One back-end is enough for pictures, and with several of them each would write over the same
    // files.
    if (pasta.isEmpty() || TypeParam::tipo != db::Backend::SQLite) GTEST_SKIP();
    const qint64 a = this->lancar(QStringLiteral("CAR"), QStringLiteral("NF 101 - Comércio Atlântico"), "1250,4", 2);
    this->lancar(QStringLiteral("PRE"), QStringLiteral("Aluguel do galpão"), "-3200", 1, std::nullopt, QStringLiteral("3.1"));
    this->lancar(QStringLiteral("CAI"), QStringLiteral("Tarifa bancária"), "-12,9", 1);
    this->lancar(QStringLiteral("CON"), QStringLiteral("Contrato 55 - parcela 3"), "800", 0, std::nullopt, QStringLiteral("4.1"));
    this->exec(QStringLiteral("UPDATE Caixa SET Conciliacao = ? WHERE Chave = ?"), {QDate::currentDate().startOfDay(), a});
    auto w = this->abrir();
    w->resize(1269, 700);
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->Localizar->SBLocalizarClick();
    w->grab().save(QDir(pasta).filePath(QStringLiteral("65-caixa.png")));
    // Takes the place of the callback set in abrir(), so this receipt becomes a picture of its
    // first page and relatorio stays empty.
    w->MostrarRelatorio = [&](report::Report& r) {
        r.prepare();
        r.renderPage(0, 60).save(QDir(pasta).filePath(QStringLiteral("65-recibo.png")));
    };
    w->TCaixa.Locate(QStringLiteral("Chave"), a);
    w->SpeedButton1Click();
}
