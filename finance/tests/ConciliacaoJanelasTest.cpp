// The reconciliation windows driven as a clerk uses them, offscreen, on
// every back-end: an import, a match by hand with its complement, an
// insertion, the pending items typed and posted, and both reports.
#include "BancoFinanceiro.h"

#include "core/Direitos.h"
#include "finance/UConciliacaoBancaria.h"
#include "finance/UPendeciasCaixa.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "finance/URelConciliacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using bancoteste::Todos;
using namespace finance;

// The fixture drives the real windows against one back-end's database. A test writes book rows
// with noBanco, gets an import window from abrir and clicks its buttons; the window's questions
// are answered from a script and its posting dialog runs inside a callback without being shown.
// The results are then read twice, from the window's own tables and from the database, so a window
// that shows one thing and stores another fails.
template <class B>
class JanelasConciliacao : public BancoCaixa<B> {
protected:
    // An answer is queued before the click that raises the question: click() returns when the
    // handler has finished, so by then it is too late to reply.
    RespostasRoteirizadas respostas;
    QStringList relatorio;

    // Posts a book row under operation "02", the same one abrir gives the import window, so the
    // row is a candidate for its statement. The result is the key that campoCaixa looks the row up
    // by.
    qint64 noBanco(const char* valor, const QString& documento, int diasAtras = 5)
    {
        core::LancamentoCaixa l;
        l.data = QDate::currentDate().addDays(-diasAtras);
        l.documento = documento;
        l.historico = QStringLiteral("Cheque ") + documento;
        // The parse result is dereferenced unchecked, so valor has to be a readable amount. A
        // comma marks the decimals: "-35,5" is -35.50.
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        l.operacao = QStringLiteral("02");
        return core::LancarCaixa(this->d, l);
    }
    // The import window answering its dialogs: the operation, the file, and
    // the posting dialog filled with the account "Aluguel".
    std::unique_ptr<TFConciliacaoBancaria> abrir(const QString& arquivo)
    {
        // The posting callback keeps a pointer to the fixture, so the window must not outlive the
        // test. The file path is captured by value and has no such limit.
        auto w = std::make_unique<TFConciliacaoBancaria>(this->d);
        w->EscolherOperacao = [] { return QStringLiteral("02"); };
        w->EscolherArquivo = [arquivo] { return arquivo; };
        w->Lancar = [this](const conciliacao::LinhaConciliacao& l, Currency valor, const TFConfConciliacao::Postar& postar) {
            TFConfConciliacao dlg(this->d, l, valor, QStringLiteral("02"), postar);
            dlg.CBPlanoContas->setCurrentText(QStringLiteral("Aluguel"));
            // Noted before the refusal below, so a test can see which amount was asked for even
            // when nothing gets posted.
            lancados << valor;
            if (recusarLancamento) return false;
            dlg.BBOkClick();
            // A row changed by someone else is raised as an exception. Returning false here would
            // look the same as a clerk closing the dialog.
            if (dlg.Alterado()) throw db::Stale();
            return dlg.Lancou();
        };
        return w;
    }
    // TEST_DATA_DIR must be a string literal, since it is joined to "/ofx/" at compile time; the
    // file name is added at run time.
    static QString dado(const char* nome) { return QStringLiteral(TEST_DATA_DIR "/ofx/") + QLatin1String(nome); }
    // The amounts handed to the posting dialog, in order, refused ones included.
    QList<Currency> lancados;
    // Plays the clerk who closes the posting dialog: the callback returns false before anything is
    // written.
    bool recusarLancamento = false;
};
TYPED_TEST_SUITE(JanelasConciliacao, Todos);

TYPED_TEST(JanelasConciliacao, ImportThenMatchByHandWithTheComplementAndInsert)
{
    // The OFC statement: -150.00 cheque 123 and a deposit of 1,500.00 not in the book.
    const qint64 cheque = this->noBanco("-150", QStringLiteral("000123"));
    // Neither amount is in the statement, so both rows are still open after the import and add up
    // to -1400 for the match by hand.
    const qint64 a = this->noBanco("-1000", QStringLiteral("X1"));
    const qint64 b = this->noBanco("-400", QStringLiteral("X2"));
    auto w = this->abrir(this->dado("manual.ofc"));
    EXPECT_FALSE(w->BBConciliar->isEnabled());
    w->BBImportar->click();
    EXPECT_TRUE(w->BBConciliar->isEnabled());
    // The mark carries the statement's date for the cheque, not today's and not that of the book
    // row, which was dated five days ago.
    EXPECT_EQ(this->campoCaixa(cheque, QStringLiteral("Conciliacao")).toDateTime().date(), QDate(2026, 4, 5));
    // An assertion that stops the test: the steps below act on the current line and need the
    // deposit to be the one left.
    ASSERT_EQ(w->TConciliacao.RecordCount(), 1);
    EXPECT_EQ(w->TCaixaAberto.RecordCount(), 2);
    EXPECT_EQ(w->LResultado->text(), u"1 lançamento(s) conciliado(s), 1 não encontrado(s) no caixa.");

    // The deposit matched by hand with the two open rows: -1400 against 1500 asks for +2900.
    w->DBGCaixa->selectAll();
    // The No ends the match before the posting callback is reached, which is why lancados is still
    // empty afterwards.
    this->respostas.responder(ui::Botao::Nao);
    w->BBConciliar->click();
    EXPECT_EQ(this->respostas.ultimo(), conciliacao::PerguntaComplemento);
    EXPECT_TRUE(this->lancados.isEmpty());
    EXPECT_EQ(w->TConciliacao.RecordCount(), 1);

    // The complement dialog closed without posting: nothing is matched.
    this->recusarLancamento = true;
    // The rows are not selected again here. The selection made before the No still counts, as the
    // amount asked for shows.
    this->respostas.responder(ui::Botao::Sim);
    w->BBConciliar->click();
    ASSERT_EQ(this->lancados.size(), 1);
    // 1500 - (-1000 - 400) = 2900. The size of one above also proves that the earlier No asked for
    // no posting.
    EXPECT_EQ(this->lancados.last(), Currency::fromInt(2900));
    EXPECT_TRUE(this->campoCaixa(a, QStringLiteral("Conciliacao")).isNull());
    EXPECT_EQ(w->TConciliacao.RecordCount(), 1);
    EXPECT_EQ(w->LResultado->text(), u"1 lançamento(s) conciliado(s), 1 não encontrado(s) no caixa.");

    this->recusarLancamento = false;
    this->respostas.responder(ui::Botao::Sim);
    w->DBGCaixa->selectAll();
    w->BBConciliar->click();
    // The date is that of the deposit in the statement, a different day from the cheque's, so the
    // mark comes from the line being matched.
    for (qint64 c : {a, b}) EXPECT_EQ(this->campoCaixa(c, QStringLiteral("Conciliacao")).toDateTime().date(), QDate(2026, 4, 10));
    // The complement is a book row of its own under the account picked in the dialog. With it the
    // three rows give -1000 - 400 + 2900 = 1500, the amount of the deposit.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Valor = 2900 AND Origem = 'CAI' AND Despesa = '3.1'")), 1);
    EXPECT_EQ(w->TConciliacao.RecordCount(), 0);
    // The status follows the match by hand.
    EXPECT_EQ(w->LResultado->text(), u"2 lançamento(s) conciliado(s), 0 não encontrado(s) no caixa.");

    // A second import of the same statement: the deposit comes back and is inserted whole.
    w->BBImportar->click();
    ASSERT_EQ(w->TConciliacao.RecordCount(), 2);   // the cheque row was reconciled already
    EXPECT_EQ(w->LResultado->text(), u"0 lançamento(s) conciliado(s), 2 não encontrado(s) no caixa.");
    // Emptied so that the size checked below counts the insertion alone and not the two
    // complements asked for earlier.
    this->lancados.clear();
    w->BBInserir->click();
    ASSERT_EQ(this->lancados.size(), 1);
    EXPECT_EQ(w->TConciliacao.RecordCount(), 1);
    // An inserted line counts as reconciled: the status goes from 0 and 2 to 1 and 1.
    EXPECT_EQ(w->LResultado->text(), u"1 lançamento(s) conciliado(s), 1 não encontrado(s) no caixa.");
}

TYPED_TEST(JanelasConciliacao, RowsReconciledByAnotherWorkstationAreNotMatchedAgain)
{
    // The order of steps matters from here on: import, select, let the other workstation commit,
    // then click. Selecting after the commit would give the window fresh rows and test nothing.
    this->noBanco("-150", QStringLiteral("000123"));   // the statement's cheque, matched by the import
    const qint64 a = this->noBanco("-1000", QStringLiteral("X1"));
    const qint64 b = this->noBanco("-400", QStringLiteral("X2"));
    auto w = this->abrir(this->dado("manual.ofc"));
    w->BBImportar->click();
    ASSERT_EQ(w->TConciliacao.RecordCount(), 1);   // the deposit of 1.500,00
    w->DBGCaixa->selectAll();
    // Another workstation reconciles both rows while this window shows them open.
    {
        auto outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
        {
            // The table has a block of its own so that it is destroyed before its connection is
            // closed.
            TabelaCaixa caixa(*outra);
            caixa.Open();
            ASSERT_TRUE(ConciliarLancamentos(caixa, {a, b}, QDate::currentDate()));
        }
        // Cached statements belong to the connection and have to be released before it closes.
        db::sql::dropCache(outra->connectionName());
        outra->close();
    }
    // Counted after the other workstation has finished, so a difference later can come from this
    // window's click alone.
    const qlonglong caixaAntes = this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa"));
    // Clears what the import left behind, so that the search for the complement question covers
    // this click and nothing earlier.
    this->respostas.limpar();
    // A Yes waits although no question should come. If the window did ask, it would go on to post
    // and the check on lancados would fail.
    this->respostas.responder(ui::Botao::Sim);
    w->BBConciliar->click();
    // No complement offered, nothing posted, the statement line kept, the message shown.
    EXPECT_FALSE(this->respostas.contem(conciliacao::PerguntaComplemento));
    EXPECT_TRUE(this->lancados.isEmpty());
    EXPECT_EQ(this->respostas.ultimo(), db::staleMessage());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), caixaAntes);
    // Counted in the database as well, since the window's own table could still show a line that
    // had been deleted.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ConciliacaoBancaria")), 1);
    EXPECT_EQ(this->campoCaixa(a, QStringLiteral("Documento")).toString(), QStringLiteral("X1"));
    // The window shows the book as it is now: no open row left to match.
    EXPECT_EQ(w->TCaixaAberto.RecordCount(), 0);
    EXPECT_EQ(w->TConciliacao.RecordCount(), 1);
}

TYPED_TEST(JanelasConciliacao, ABadLineLeavesEverythingAsItWas)
{
    // A book row of -80 that neither file may reconcile; it is checked after both imports.
    const qint64 cheque = this->noBanco("-80", QStringLiteral("X"));
    auto w = this->abrir(this->dado("manual.ofc"));
    w->BBImportar->click();
    // Taken after the good import. The failing one must neither add lines to these nor clear them
    // to make room for its own.
    const qlonglong antes = this->contar(QStringLiteral("SELECT COUNT(*) FROM ConciliacaoBancaria"));
    auto ruim = this->abrir(this->dado("decimal_error.ofx"));
    ruim->BBImportar->click();
    // The message has to name the line of the file that could not be read; the wording between its
    // start and its end is left free.
    EXPECT_TRUE(this->respostas.ultimo().startsWith(QStringLiteral("Linha 36 do arquivo:"))) << this->respostas.ultimo().toStdString();
    EXPECT_TRUE(this->respostas.ultimo().endsWith(QStringLiteral("Nada foi importado.")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM ConciliacaoBancaria")), antes);
    EXPECT_TRUE(this->campoCaixa(cheque, QStringLiteral("Conciliacao")).isNull());
    // After a failed import the button is as in a new window: there is nothing to match.
    EXPECT_FALSE(ruim->BBConciliar->isEnabled());
}

TYPED_TEST(JanelasConciliacao, PendingItemsTypedAndPosted)
{
    TFPendeciasCaixa w(this->d);
    w.resize(1040, 520);
    ASSERT_TRUE(janelateste::Abrir(w));
    // Chosen by its code, not by the text shown. The statement at the end is read for the same
    // operation, which is how the remaining item gets into it.
    w.CBOperacoes->setCurrentIndex(w.CBOperacoes->findData(QStringLiteral("02")));
    ui::GradeEdicao* g = w.DBGrid1;
    // Two items typed in a row: Enter on C / D opens the next one.
    for (const auto& [doc, valor, tipo] : {std::tuple{"P1", "50", "d"}, std::tuple{"P2", "20", "x"}}) {
        // On the second pass the Enter that ended the first item has normally opened an insertion
        // already, so a new one is started only when none is open.
        if (w.TPendencias.state() != db::State::Insert) w.DBNavigator1->Executar(ui::AcaoNavegador::Incluir);
        // Read after the insertion has begun, because it is the new row that has to be typed in.
        const int l = g->Modelo()->linhaAtual();
        EXPECT_TRUE(g->Digitar(l, 1, QString::fromLatin1(doc)));
        EXPECT_TRUE(g->Digitar(l, 2, QStringLiteral("Tarifa ") + QLatin1String(doc)));
        EXPECT_TRUE(g->Digitar(l, 3, QString::fromLatin1(valor)));
        g->setCurrentIndex(g->Modelo()->index(l, 7));
        // The side is set by a key press on column 7. With "d" the 50 typed in column 3 is stored
        // as -50 and the type becomes Débito.
        janelateste::tecla(g, 0, Qt::NoModifier, QString::fromLatin1(tipo));
        g->Enter();
    }
    // The last Enter left an empty row open. It is cancelled so that the count below finds the two
    // typed items and no blank third.
    w.DBNavigator1->Executar(ui::AcaoNavegador::Cancelar);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM PendenciasCaixa WHERE Documento = 'P1'")).toDouble(), -50.0);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Tipo FROM PendenciasCaixa WHERE Documento = 'P1'")).toString(), QStringLiteral("Débito"));
    // Another key keeps the side: the second item stays a credit.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM PendenciasCaixa WHERE Documento = 'P2'")).toDouble(), 20.0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM PendenciasCaixa")), 2);

    // The first item posted today; the cursor goes on to the second.
    w.TPendencias.First();
    // Stands in for the date dialog, which would otherwise wait for a person.
    w.PedirData = [] { return std::optional<QDate>(QDate::currentDate()); };
    w.BBInserir->click();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'PEN' AND Documento = 'P1' AND Valor = -50")), 1);
    EXPECT_EQ(w.TPendencias.RecordCount(), 1);
    EXPECT_EQ(w.TPendencias.FieldByName(QStringLiteral("Documento")).AsString(), QStringLiteral("P2"));

    // The statement prints the remaining item in red under "Crédito".
    conciliacao::DadosConciliacao d = conciliacao::LerConciliacao(this->d, QStringLiteral("02"), QDate::currentDate());
    TFRel_ConciliacaoBancaria r(d, core::DadosEmpresaRelatorio(this->d), QDate::currentDate());
    r.prepare();
    const QString texto = r.textLines().join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Conciliação bancária")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Totais:")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pendência")));
    EXPECT_TRUE(texto.contains(QStringLiteral("20,00")));
}

TYPED_TEST(JanelasConciliacao, StatementParametersAndTheListOfRowsNotReconciled)
{
    // Written before the window is built, so that its list of operations can offer it.
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "03"}, {"Descricao", "Banco Itaú"}, {"Agencia", "0123"}, {"CC", "4567-8"}});
    TFPar_ConciliacaoBancaria p(this->d);
    // "Todas - Canceladas" names no operation: nothing to run.
    EXPECT_EQ(p.CBOperacao->currentIndex(), 0);
    EXPECT_FALSE(p.BitBtn1->isEnabled());
    p.CBOperacao->setCurrentText(QStringLiteral("Banco Itaú"));
    EXPECT_TRUE(p.BitBtn1->isEnabled());
    EXPECT_EQ(p.CBAgencia->currentText(), QStringLiteral("0123"));
    EXPECT_EQ(p.Operacao(), QStringLiteral("03"));
    QStringList mostrados;
    // The report is laid out and its text copied inside the callback, in place of showing it. The
    // reference is not kept, so nothing depends on how long the window holds the report.
    p.mostrar = [&](report::Report& r) {
        r.prepare();
        mostrados << r.textLines().join(u'\n');
    };
    p.BitBtn1->click();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados[0].contains(QStringLiteral("Banco Itaú")));

    this->noBanco("-35,5", QStringLiteral("Z9"));
    CaixaNaoConciliado c = LerCaixaNaoConciliado(this->d);
    // -35,5 is -3550 cents. The equality also says that no other open row is in the book at this
    // point.
    EXPECT_EQ(c.total, Currency::fromCents(-3550));
    TFRel_CaixaNaoConciliado r(c, core::DadosEmpresaRelatorio(this->d));
    r.prepare();
    EXPECT_TRUE(r.textLines().join(u'\n').contains(QStringLiteral("Caixa não conciliado")));
}

// What a person sees: the windows after a clerk's steps, saved where
// PRADOMERIS_CAPTURA says (only when asked).
TYPED_TEST(JanelasConciliacao, Telas)
{
    // The variable does two jobs: being set turns the test on, and its value is the folder. The
    // folder must exist already, as saving a picture does not create it.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) GTEST_SKIP() << "só quando pedidas";
    const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
    this->noBanco("-1000", QStringLiteral("X1"));
    this->noBanco("-400", QStringLiteral("X2"));
    auto w = this->abrir(this->dado("santander.ofx"));
    w->BBImportar->click();
    w->resize(1000, 600);
    ASSERT_TRUE(janelateste::Abrir(*w));
    w->grab().save(pasta + QStringLiteral("/72-conciliacao-automatica.png"));
    {
        // Takes the lowest key among the statement lines still stored, whatever they are. The
        // import has to leave at least one, or the test stops at the assertion below.
        const std::optional<conciliacao::LinhaConciliacao> l = conciliacao::LerLinha(
            this->d, this->valor(QStringLiteral("SELECT MIN(Chave) FROM ConciliacaoBancaria")).toLongLong());
        ASSERT_TRUE(l);
        // Built without a posting function, as it is drawn and closed without pressing OK.
        TFConfConciliacao c(this->d, *l, l->valor, QStringLiteral("02"));
        c.adjustSize();
        ASSERT_TRUE(janelateste::Abrir(c));
        c.grab().save(pasta + QStringLiteral("/72-conf-conciliacao.png"));
    }
    // Written straight to the table, so sign and type are kept in agreement by hand: a credit is
    // positive, a debit negative. Both rows go in before the window and the report that show them.
    this->inserir(QStringLiteral("PendenciasCaixa"), {{"Data", QDateTime(QDate::currentDate(), QTime(0, 0))}, {"Documento", "P1"},
                                                      {"Historico", "Depósito não identificado"}, {"Valor", 350.0},
                                                      {"Operacao", "02"}, {"Despesa", "4.1"}, {"Tipo", "Crédito"}});
    this->inserir(QStringLiteral("PendenciasCaixa"), {{"Data", QDateTime(QDate::currentDate(), QTime(0, 0))}, {"Documento", "P2"},
                                                      {"Historico", "Tarifa bancária"}, {"Valor", -12.5},
                                                      {"Operacao", "02"}, {"Despesa", "3.1"}, {"Tipo", "Débito"}});
    {
        TFPendeciasCaixa p(this->d);
        ASSERT_TRUE(janelateste::Abrir(p));
        p.grab().save(pasta + QStringLiteral("/72-pendencias.png"));
        TFConfData data;
        data.adjustSize();
        ASSERT_TRUE(janelateste::Abrir(data));
        data.grab().save(pasta + QStringLiteral("/72-conf-data.png"));
    }
    {
        TFPar_ConciliacaoBancaria par(this->d);
        par.CBOperacao->setCurrentText(QStringLiteral("Banco do Brasil"));
        par.adjustSize();
        ASSERT_TRUE(janelateste::Abrir(par));
        par.grab().save(pasta + QStringLiteral("/72-par-conciliacao.png"));
    }
    // Read at this point, after the pending items were inserted, so that the printed statement
    // includes them.
    conciliacao::DadosConciliacao d = conciliacao::LerConciliacao(this->d, QStringLiteral("02"), QDate::currentDate());
    TFRel_ConciliacaoBancaria r(d, core::DadosEmpresaRelatorio(this->d), QDate::currentDate());
    r.prepare();
    r.renderPage(0, 110).save(pasta + QStringLiteral("/72-rel-conciliacao.png"));
    CaixaNaoConciliado c = LerCaixaNaoConciliado(this->d);
    TFRel_CaixaNaoConciliado rc(c, core::DadosEmpresaRelatorio(this->d));
    rc.prepare();
    rc.renderPage(0, 110).save(pasta + QStringLiteral("/72-rel-nao-conciliado.png"));
}
