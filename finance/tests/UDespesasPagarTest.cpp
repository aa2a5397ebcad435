// The forecasts window driven as a clerk uses it, offscreen, on every back-end.
#include "BancoFinanceiro.h"

#include "core/Direitos.h"
#include "finance/BaixaPrevisoes.h"
#include "finance/OperacoesPrevisoes.h"
#include "finance/UDespesasPagar.h"
#include "platform/db/Sql.h"
#include "platform/report/Report.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <string>

using bancoteste::Todos;
using finance::VisaoPrevisoes;

// Drives the forecasts window through its editable grid and buttons, then checks the grid, the
// total and the messages against the tables. Reports and the account picker are replaced by
// callbacks, so no step waits for a person. Rows come in through novaPrevisao() or by real key
// strokes where focus matters. Payments and instalments are prepared by calling the finance
// functions directly, before a window is opened to read them.
template <class B>
class JanelaPrevisoes : public BancoCaixa<B> {
protected:
    void SetUp() override
    {
        BancoCaixa<B>::SetUp();
        // A skip raised in the base class ends only the base function, so control comes back here;
        // without this test the statement below would run for a back-end that has just been
        // skipped.
        if (this->IsSkipped()) return;
        // Clears the stored number, so the first forecast of a test gets the key "00001" and the
        // next "00002".
        this->exec(QStringLiteral("UPDATE Numeracao SET Previsoes = NULL"));
    }
    std::unique_ptr<TFDespesasPagar> abrir()
    {
        auto w = std::make_unique<TFDespesasPagar>(this->d);
        w->MostrarRelatorio = [this](report::Report& r) {
            r.prepare();
            // Each report is added as one string, so a test can print several and look at them by
            // position.
            relatorios << r.textLines().join(u'\n');
        };
        // Answers for the account picker with a fixed account, "3.1", the same one that the grid
        // helper types.
        w->EscolherConta = [] { return QStringLiteral("3.1"); };
        w->resize(1269, 700);
        return w;
    }
    void clicar(TFDespesasPagar& w, const char* nome)
    {
        qobject_cast<QToolButton*>(w.Controle(QLatin1String(nome)))->click();
    }
    // A new forecast typed through the grid, each cell left with Enter.
    void novaPrevisao(TFDespesasPagar& w, const QString& vencimento, const QString& documento,
                      const QString& historico, const QString& valor, bool comConta = true)
    {
        clicar(w, "BIncluir");
        ui::GradeEdicao* g = w.DBGDespesas;
        const int l = g->Modelo()->linhaAtual();
        // The position in this list is the grid's column: both dates first, with the same value,
        // then document, a column left alone, description and amount. The account is column 6 and
        // is typed separately, so it can be omitted.
        const QStringList textos = {vencimento, vencimento, documento, QString(), historico, valor};
        // An empty text skips its cell instead of clearing it, so column 3 keeps what the new row
        // was given.
        for (int c = 0; c < textos.size(); ++c)
            if (!textos[c].isEmpty()) { EXPECT_TRUE(g->Digitar(l, c, textos[c])) << c; }
        if (comConta) { EXPECT_TRUE(g->Digitar(l, 6, QStringLiteral("3.1"))); }
        // The save is not checked here: without an account it is refused and the row stays in
        // Insert state, which one of the tests counts on.
        clicar(w, "BGravar");
    }
    // Reads the documents from the grid's model, so it tells what the clerk sees, in that order
    // and under the filters in force, and not what the table holds.
    QStringList documentos(TFDespesasPagar& w)
    {
        QStringList r;
        for (int i = 0; i < w.DBGDespesas->Modelo()->rowCount(); ++i)
            r << w.DBGDespesas->Modelo()->index(i, 2).data().toString();
        return r;
    }
    RespostasRoteirizadas respostas;
    QStringList relatorios;
};
TYPED_TEST_SUITE(JanelaPrevisoes, Todos);

TYPED_TEST(JanelaPrevisoes, TwoForecastsInARowEditAndTheViews)
{
    auto w = this->abrir();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Previsões - títulos em aberto"));
    // One amount is typed with a point and the other with a comma; both are decimals, so the total
    // is 150,50 + 1000,25 = 1150,75.
    this->novaPrevisao(*w, QStringLiteral("10/03/2026"), QStringLiteral("NF 1"), QStringLiteral("Conta de agua"),
                       QStringLiteral("150.5"));
    this->novaPrevisao(*w, QStringLiteral("12/03/2026"), QStringLiteral("NF 2"), QStringLiteral("Aluguel"),
                       QStringLiteral("1000,25"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 2) << "each row its own";
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Chave FROM Orcamento WHERE Documento = 'NF 1'")).toString(),
              QStringLiteral("00001"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Chave FROM Orcamento WHERE Documento = 'NF 2'")).toString(),
              QStringLiteral("00002"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Grupo FROM Orcamento WHERE Documento = 'NF 2'")).toString(),
              QStringLiteral("0001")) << "the account's cost centre";
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("1150,75")));
    EXPECT_EQ(this->documentos(*w), (QStringList{"NF 1", "NF 2"}));

    // Edit the second: the amount typed with "." as decimal separator.
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Documento"), QStringLiteral("NF 2")));
    this->clicar(*w, "BAlterar");
    ASSERT_TRUE(w->DBGDespesas->Digitar(w->DBGDespesas->Modelo()->linhaAtual(), 5, QStringLiteral("999.99")));
    this->clicar(*w, "BGravar");
    // 150,50 of the first forecast plus the new 999,99 makes 1150,49, so the total follows an edit
    // and not just a new row.
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("1150,49")));
    // The two inserted rows are not logged as 'Editando'; the one edit is.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Editando'")), 1);

    // A row without account is refused and kept; cancelling drops it.
    this->novaPrevisao(*w, QStringLiteral("13/03/2026"), QStringLiteral("NF 3"), QStringLiteral("x"),
                       QStringLiteral("1"), false);
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O Plano de contas é obrigatório."));
    EXPECT_EQ(w->QDespesas.state(), db::State::Insert);
    this->clicar(*w, "BCancelar");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 2);

    // The button switches between open and paid forecasts. Nothing has been paid, so the list is
    // empty, and new rows are not allowed in this view.
    this->clicar(*w, "SBAltera");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Previsões - títulos pagos"));
    EXPECT_TRUE(this->documentos(*w).isEmpty());
    EXPECT_FALSE(w->Controle(QStringLiteral("BIncluir"))->isEnabled());
    this->clicar(*w, "SBAltera");
    EXPECT_EQ(this->documentos(*w).size(), 2);
}

// The description typed into a new forecast's grid as a clerk types it,
// its predefined descriptions offered under the cell: one click on the
// amount's cell closes them and takes the focus there, so the amount typed
// next is the amount, never added to the description.
TYPED_TEST(JanelaPrevisoes, AClickOutOfTheDescriptionsSuggestionsTypesTheAmountInItsCell)
{
    // Two of the three descriptions begin with "Conta", so typing that word leaves suggestions to
    // offer.
    for (const char* h : {"Aluguel do galpão", "Conta de água", "Conta de luz"})
        this->exec(QStringLiteral("INSERT INTO HistoricoPrevisoes (Historico) VALUES (?)"), {QString::fromUtf8(h)});
    auto w = this->abrir();
    w->move(20, 40);
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ui::GradeEdicao* g = w->DBGDespesas;
    this->clicar(*w, "BIncluir");
    const int l = g->Modelo()->linhaAtual();
    // Date and account are filled in beforehand, so the row can be saved as soon as the
    // description and the amount are typed.
    EXPECT_TRUE(g->Digitar(l, 0, QStringLiteral("10/03/2026")));
    EXPECT_TRUE(g->Digitar(l, 6, QStringLiteral("3.1")));
    g->setFocus(Qt::TabFocusReason);
    g->setCurrentIndex(g->Modelo()->index(l, 4));
    // The keys go to the window's handle and not to a chosen widget, so Qt decides who receives
    // them, open suggestion list included, as with a real keyboard.
    const auto teclar = [&w](const QString& t) {
        for (QChar c : t) QTest::keyClick(w->windowHandle(), c.toLatin1());
    };
    teclar(QStringLiteral("Conta"));
    // The editor open in the current cell is reached through indexWidget; it is checked before
    // use, as is its completer.
    auto* historico = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
    ASSERT_TRUE(historico && historico->completer());
    ASSERT_TRUE(historico->completer()->popup()->isVisible());
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        QTest::qWait(400);
        (QGuiApplication::platformName() == u"xcb" ? w->screen()->grabWindow(0) : w->grab())
            .save(QDir(pasta).filePath(QStringLiteral("previsoes-historico-sugestoes.png")));
    }
    const QRect celula = g->visualRect(g->Modelo()->index(l, 5));
    // The centre of the cell is given in the viewport's coordinates and has to be translated to
    // the window's, since the click is sent to the window. A single click must both close the list
    // and move to the amount.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, g->viewport()->mapTo(w.get(), celula.center()));
    EXPECT_EQ(g->currentIndex().column(), 5);
    teclar(QStringLiteral("175,00"));
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    this->clicar(*w, "BGravar");
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.ultimo().toStdString();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 1);
    // The description is exactly the word typed: no suggestion was put in its place, and the
    // digits of the amount did not end up behind it.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM Orcamento")).toString(), QStringLiteral("Conta"));
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("175")));
}

TYPED_TEST(JanelaPrevisoes, FiltersSearchDeleteSumAndPrintouts)
{
    auto w0 = this->abrir();
    this->novaPrevisao(*w0, QStringLiteral("10/03/2026"), QStringLiteral("NF 1"), QStringLiteral("Conta de agua"),
                       QStringLiteral("150"));
    this->novaPrevisao(*w0, QStringLiteral("20/04/2026"), QStringLiteral("NF 2"), QStringLiteral("Aluguel"),
                       QStringLiteral("1000"));
    // The window used for typing is dropped and a new one opened, so what follows works on
    // forecasts read from the table.
    w0.reset();
    auto w = this->abrir();

    w->DTPInicio->setDate(QDate(2026, 3, 1));
    w->DTPFinal->setDate(QDate(2026, 3, 31));
    this->clicar(*w, "SBFiltroData");
    // Of 10 March and 20 April, the period of March keeps the first. The date boxes are locked
    // while the filter is on, so they go on showing the period in force.
    EXPECT_EQ(this->documentos(*w), QStringList{"NF 1"});
    EXPECT_FALSE(w->DTPInicio->isEnabled());
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("150")));
    // Changing the kind of date also releases the filter, so both forecasts are listed again and
    // the date boxes need not be cleared.
    this->clicar(*w, "SBTipoData");   // issue date, the filter released
    EXPECT_EQ(w->GBData->title(), QStringLiteral("Filtro por emissão"));
    EXPECT_EQ(this->documentos(*w).size(), 2);
    this->clicar(*w, "SBTipoData");

    this->clicar(*w, "SBTipoConta");
    EXPECT_EQ(w->GBConta->title(), QStringLiteral("Filtro centro de custos"));
    this->clicar(*w, "SBFiltroConta");
    // Both forecasts were entered with account "3.1", which brings the same cost centre to each,
    // so this filter drops neither.
    EXPECT_EQ(this->documentos(*w).size(), 2);
    this->clicar(*w, "SBFiltroConta");

    // Search by description: a hit, then none (the full list comes back).
    this->clicar(*w, "SBLocalizar");
    // The search order is changed by clicking, and the second click reaches the description.
    this->clicar(*w, "SBLocalizar");
    EXPECT_EQ(w->SBLocalizar->text(), QStringLiteral("Localizar por: Histórico"));
    // The word stands at the end of "Conta de agua", so the search finds text inside the
    // description and not just at its beginning.
    w->ELocalizar->setText(QStringLiteral("agua"));
    w->ELocalizarEnter();
    EXPECT_EQ(this->documentos(*w), QStringList{"NF 1"});
    w->ELocalizar->setText(QStringLiteral("nada disso"));
    w->ELocalizarEnter();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não há correspondência"));
    EXPECT_EQ(this->documentos(*w).size(), 2);

    // The sum of the whole selection.
    w->DBGDespesas->selectAll();
    w->Somatorio();
    // 150 + 1000, written as currency with the thousands point.
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O total dos títulos selecionados é: R$ 1.150,00"));

    // The three printouts of the current forecast.
    ASSERT_TRUE(w->QDespesas.Locate(QStringLiteral("Documento"), QStringLiteral("NF 1")));
    w->EmitirRecibo();
    w->Comprovante();
    w->Autorizacao();
    // The reports were added in the order of the calls: 0 is the receipt, 1 the proof of entry, 2
    // the authorisation.
    ASSERT_EQ(this->relatorios.size(), 3);
    EXPECT_TRUE(this->relatorios[0].contains(QStringLiteral("a quantia de R$ 150,00")));
    EXPECT_TRUE(this->relatorios[0].contains(QStringLiteral("10 de março de 2026")));
    EXPECT_TRUE(this->relatorios[1].contains(QStringLiteral("Comprovante de lançamento em previsões")));
    EXPECT_TRUE(this->relatorios[1].contains(QStringLiteral("Conta de agua")));
    EXPECT_FALSE(this->relatorios[1].contains(QStringLiteral("NF 2"))) << "another number";
    EXPECT_TRUE(this->relatorios[2].contains(QStringLiteral("Autorização de pagamento")));

    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        w->DBGDespesas->clearSelection();
        w->grab().save(QDir(pasta).filePath(QStringLiteral("66-previsoes.png")));
    }

    // Deleting asks twice; "no" to either keeps the row; the right is checked between.
    for (const auto& [primeira, segunda, resta] :
         {std::tuple{ui::Botao::Nao, ui::Botao::Sim, 2}, std::tuple{ui::Botao::Sim, ui::Botao::Nao, 2},
          std::tuple{ui::Botao::Sim, ui::Botao::Sim, 1}}) {
        this->respostas.responder(primeira);
        // After a first "no" the second question is not asked. An answer queued for it would stay
        // behind and be taken by the first question of the next round.
        if (primeira == ui::Botao::Sim) this->respostas.responder(segunda);
        this->clicar(*w, "BExcluir");
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), resta);
    }
    // Three attempts, one deletion: the two that were turned down leave nothing in the log.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Excluindo'")), 1);

    this->semDireito = {direitos::Coluna(Direito::ExcluirPrevisoes)};
    // One answer is enough here: after the first "yes" the missing right stops the deletion,
    // before the second question.
    this->respostas.responder(ui::Botao::Sim);
    this->clicar(*w, "BExcluir");
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Desculpe, você não tem permissão"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 1);
}

TYPED_TEST(JanelaPrevisoes, ClosingSavesThePendingRowOrStaysOpenWhenRefused)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    this->clicar(*w, "BIncluir");
    // The document alone is typed, so the row is begun but lacks the account that saving requires.
    w->DBGDespesas->Digitar(w->DBGDespesas->Modelo()->linhaAtual(), 2, QStringLiteral("NF 9"));
    EXPECT_FALSE(w->close()) << "no account: refused, the window stays";
    EXPECT_EQ(w->QDespesas.state(), db::State::Insert);
    // The picker callback set in abrir() returns "3.1"; with it the row becomes complete, and the
    // next close can save it.
    w->PlanoContas();   // F2: the picker's account
    w->AtivarER();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Despesa FROM Orcamento WHERE Documento = 'NF 9'")).toString(),
              QStringLiteral("3.1"));
    // The mark set by AtivarER() belongs to the pending row and is stored by the same post that
    // closing makes.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT ER FROM Orcamento WHERE Documento = 'NF 9'")).toString(),
              QStringLiteral("T"));
}

// 1.000,00 split in three and 333,33 paid. In every view the
// "Total" box shows what remains to pay under the date and account filters,
// not what the list shows (the paid view lists the paid and the split rows).
TYPED_TEST(JanelaPrevisoes, TheTotalIsWhatRemainsToPayInEveryView)
{
    auto w0 = this->abrir();
    this->novaPrevisao(*w0, QStringLiteral("10/03/2026"), QStringLiteral("NF 1"), QStringLiteral("Compressor"),
                       QStringLiteral("1000"));
    this->novaPrevisao(*w0, QStringLiteral("12/03/2026"), QStringLiteral("NF 2"), QStringLiteral("Frete"),
                       QStringLiteral("333,33"));
    this->novaPrevisao(*w0, QStringLiteral("20/04/2026"), QStringLiteral("NF 3"), QStringLiteral("Aluguel"),
                       QStringLiteral("50"));
    w0.reset();
    // Looks up Chave2, the key by which the instalment and payment functions know a forecast; the
    // visible number is in Chave.
    const auto chave2 = [this](const char* documento) {
        return this->valor(QStringLiteral("SELECT Chave2 FROM Orcamento WHERE Documento = ?"), {QString::fromLatin1(documento)})
            .toLongLong();
    };
    QList<finance::previsoes::Parcela> parcelas;
    for (int i = 0; i < 3; ++i)
        parcelas << finance::previsoes::Parcela{QDate(2026, 3, 10).addMonths(i), QStringLiteral("NF 1-%1").arg(i + 1),
                                     *Currency::parse(i < 2 ? QStringLiteral("333,33") : QStringLiteral("333,34"))};
    ASSERT_TRUE(finance::previsoes::GravarParcelamento(this->d, chave2("NF 1"), parcelas));
    finance::ParametrosBaixaPrevisoes baixa;
    baixa.operacao = QStringLiteral("01");
    baixa.data = QDate(2026, 3, 12);
    // NF 2 is paid in full, so its 333,33 leaves the total although the amount equals that of an
    // instalment.
    finance::BaixarPrevisoes(this->d, {chave2("NF 2")}, baixa);

    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    // The three instalments make 1000 and NF 3 adds 50. The split forecast is not counted beside
    // its instalments, or the total would be 2050.
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("1050")));
    this->clicar(*w, "SBAltera");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Previsões - títulos pagos"));
    // The list holds NF 1, replaced by its instalments, and NF 2, paid. Neither is still due, so
    // the total of 1050 cannot come from the rows on view.
    EXPECT_EQ(this->documentos(*w).size(), 2) << "the paid and the split forecasts";
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("1050")));
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("1.050,00"));
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        // On a real display, the screen with the window manager's frame.
        w->move(20, 40);
        QTest::qWait(400);
        (QGuiApplication::platformName() == u"xcb" ? w->screen()->grabWindow(0) : w->grab())
            .save(QDir(pasta).filePath(QStringLiteral("66-previsoes-pagas.png")));
    }

    // A due-date filter of March: the instalments of March, whatever the view shows.
    w->DTPInicio->setDate(QDate(2026, 3, 1));
    w->DTPFinal->setDate(QDate(2026, 3, 31));
    this->clicar(*w, "SBFiltroData");
    // The first instalment, due 10 March, is what remains in the period. NF 2 also falls in March
    // but is paid, and the other instalments fall due in April and May.
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("333,33")));
    // A search narrows the list, not the total.
    this->clicar(*w, "SBFiltroData");
    this->clicar(*w, "SBAltera");
    this->clicar(*w, "SBLocalizar");
    this->clicar(*w, "SBLocalizar");
    w->ELocalizar->setText(QStringLiteral("Aluguel"));
    w->ELocalizarEnter();
    EXPECT_EQ(this->documentos(*w), QStringList{"NF 3"});
    EXPECT_EQ(w->TotalGeral(), *Currency::parse(QStringLiteral("1050")));
}

// A forecast of 1.500,00 typed through the grid as a clerk types it: the
// grid shows the amount as the "Total" box, the sum of the selection and the
// printed "Comprovante de lançamento" show it, thousands point and all, and
// the table holds 1500.
TYPED_TEST(JanelaPrevisoes, AnAmountShowsWithItsThousandsInTheGridAsOnPaper)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ui::GradeEdicao* g = w->DBGDespesas;
    QTest::mouseClick(qobject_cast<QToolButton*>(w->Controle(QStringLiteral("BIncluir"))), Qt::LeftButton);
    ASSERT_EQ(w->QDespesas.state(), db::State::Insert);
    // One text for each column from left to right, with Enter leading to the next. The empty one
    // passes over the fourth cell without typing, and the last is the account.
    for (const char* texto : {"10032026", "02032026", "NF 15", "", "Compressor", "1500", "3.1"}) {
        janelateste::digitarNoFoco(QString::fromUtf8(texto));
        // The focus widget is asked for again at each key, because the editor changes with the
        // cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QTest::mouseClick(qobject_cast<QToolButton*>(w->Controle(QStringLiteral("BGravar"))), Qt::LeftButton);
    ASSERT_EQ(w->QDespesas.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
    // The stored value is converted from the back-end's own form and compared as the whole number
    // inside Currency, so no rounding of floating point comes in.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                              this->valor(QStringLiteral("SELECT Valor FROM Orcamento WHERE Documento = 'NF 15'")))
                  .toLongLong(),
              Currency::fromInt(1500).raw());
    const int linha = g->Modelo()->linhaAtual();
    ASSERT_GE(linha, 0);
    EXPECT_EQ(g->Modelo()->index(linha, 5).data().toString(), QStringLiteral("1.500,00"));
    EXPECT_EQ(w->ETotal->text(), QStringLiteral("1.500,00"));
    this->respostas.limpar();
    // Nothing was selected by hand here; the forecast just saved is the only row, and the sum
    // shows it.
    w->Somatorio();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("O total dos títulos selecionados é: R$ 1.500,00"));
    this->relatorios.clear();
    this->clicar(*w, "SBComprovante");
    ASSERT_EQ(this->relatorios.size(), 1);
    EXPECT_TRUE(this->relatorios[0].contains(QStringLiteral("1.500,00"))) << this->relatorios[0].toStdString();
    if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); !pasta.isEmpty()) {
        w->move(20, 40);
        QTest::qWait(400);
        (QGuiApplication::platformName() == u"xcb" ? w->screen()->grabWindow(0) : w->grab())
            .save(QDir(pasta).filePath(QStringLiteral("previsoes-valor-com-milhar.png")));
    }
}

// "Incluir" clicked with the window on screen and the focus elsewhere: the
// new row waits for the typing, and the account is asked for only when the
// clerk saves. Two forecasts in a row.
TYPED_TEST(JanelaPrevisoes, IncluirAsksForTheAccountOnlyWhenSaving)
{
    auto w = this->abrir();
    ASSERT_TRUE(janelateste::Abrir(*w));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ui::GradeEdicao* g = w->DBGDespesas;
    auto* incluir = qobject_cast<QToolButton*>(w->Controle(QStringLiteral("BIncluir")));
    auto* gravar = qobject_cast<QToolButton*>(w->Controle(QStringLiteral("BGravar")));
    ASSERT_TRUE(incluir && gravar);
    // The second round repeats the steps in the same window, so anything the first new row leaves
    // behind in grid or focus would show.
    for (const char* documento : {"NF 10", "NF 11"}) {
        SCOPED_TRACE(documento);
        this->respostas.limpar();
        auto* outro = w->template findChild<QDateEdit*>();
        ASSERT_TRUE(outro);
        // Puts the focus outside the grid first, so the click on the button has to bring it back
        // to the new row.
        outro->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(incluir, Qt::LeftButton);
        // Gives queued events time to run, so a message that comes a little after the click is
        // caught by the next check too.
        QTest::qWait(20);
        EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
        ASSERT_EQ(w->QDespesas.state(), db::State::Insert);
        const int l = g->Modelo()->linhaAtual();
        ASSERT_EQ(g->currentIndex().row(), l);
        // Typed from the keyboard: the due date, then the document.
        janelateste::digitarNoFoco(QStringLiteral("10032026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(g->Digitar(l, 2, QString::fromLatin1(documento)));
        ASSERT_TRUE(g->Digitar(l, 5, QStringLiteral("150")));
        // The comparison goes through std::string because documento is a plain pointer, and
        // comparing pointers would not compare the text.
        if (documento == std::string("NF 10")) janelateste::Foto(*w, QStringLiteral("previsoes-incluir"));
        EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u'|').toStdString();
        // Saved without the account: now, and only now, the message.
        QTest::mouseClick(gravar, Qt::LeftButton);
        // The whole list is compared, so a second message from the same save would fail as well.
        EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("O Plano de contas é obrigatório.")});
        ASSERT_EQ(w->QDespesas.state(), db::State::Insert);
        // The refused row is still there with what was typed, so the account alone is missing and
        // the second save goes through. The row number is asked for again and not taken from
        // before.
        ASSERT_TRUE(g->Digitar(g->Modelo()->linhaAtual(), 6, QStringLiteral("3.1")));
        QTest::mouseClick(gravar, Qt::LeftButton);
        ASSERT_EQ(w->QDespesas.state(), db::State::Browse) << this->respostas.textos().join(u'|').toStdString();
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Documento = ?"), {QString::fromLatin1(documento)}),
                  1);
    }
    // Checks the second forecast, whose due date was typed from the keyboard after another had
    // been saved. The value is converted from the back-end's form before the date is compared.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::DateTime,
                              this->valor(QStringLiteral("SELECT Vencimento FROM Orcamento WHERE Documento = 'NF 11'")))
                  .toDateTime()
                  .date(),
              QDate(2026, 3, 10));
}
