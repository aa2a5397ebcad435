// The cash flow report on every back-end: the opening balance, the running
// balance, the date the period applies to, the cancelled rows, the cash
// drawer's expenses and counted cash, and its parameter window.
#include "BancoFinanceiro.h"

#include "core/Perfil.h"
#include "finance/FluxoCaixa.h"
#include "finance/URelCaixa.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>

using bancoteste::Todos;
using finance::fluxo::DataPeriodo;

// Fixture for the cash flow tests. linha() writes cash-book rows, ler() reads them back for March
// 2026, and documentos() and saldos() take single columns out of the result for comparison. The
// rows have to be written before ler(), since a Fluxo keeps what was read and a later row needs a
// new call.
template <class B>
class FluxoCaixa : public BancoCaixa<B> {
protected:
    void SetUp() override
    {
        // The base has to run first, and a skip raised there does not leave this function, hence
        // the check before the database is touched.
        BancoCaixa<B>::SetUp();
        if (this->IsSkipped()) return;
        // Gives the bank account the agency and account number that the layout prints in its
        // label.
        this->exec(QStringLiteral("UPDATE Operacoes SET Agencia = '1234', CC = '98765-0' WHERE Operacao = '02'"));
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "Transferências"}, {"Movimento", "T"}});
    }
    // One cash-book row; `competencia` and `conciliacao` as dd/MM texts of 2026.
    void linha(const char* operacao, const char* data, double valor, const char* documento,
               const char* competencia = nullptr, const char* conciliacao = nullptr, const char* cancelado = "F",
               const char* despesa = nullptr)
    {
        // The text must have two digits for day and month, as in "05/03", or the date is invalid.
        // The time of 09:30 makes sure the period is matched with rows that are not at midnight.
        const auto dia = [](const char* t) { return QDateTime(QDate::fromString(QString::fromLatin1(t) + "/2026", "dd/MM/yyyy"), QTime(9, 30)); };
        // Without its own date the competence is the date of the row, so a test that does not care
        // about it gets the same period both ways.
        bancoteste::Valores v{{"Operacao", operacao}, {"Data", dia(data)}, {"Valor", valor},
                              {"Documento", documento}, {"Historico", QStringLiteral("Histórico ") + documento},
                              {"Cancelado", cancelado}, {"Competencia", dia(competencia ? competencia : data)}};
        // Left out of the insert when not given, so the row counts as not reconciled.
        if (conciliacao) v.insert("Conciliacao", dia(conciliacao));
        if (despesa) v.insert("Despesa", despesa);
        this->inserir(QStringLiteral("Caixa"), v);
    }
    // The period is always 1 to 31 March 2026. An empty operation asks for the cancelled rows of
    // every operation.
    finance::fluxo::Fluxo ler(const char* operacao, DataPeriodo data = DataPeriodo::Data)
    {
        return finance::fluxo::Ler(this->d, {QString::fromLatin1(operacao), data, QDate(2026, 3, 1), QDate(2026, 3, 31)});
    }
    // Moves the cursor of f.linhas to the end, so a test that looks at one row afterwards has to
    // start again with first(). saldos() does the same.
    static QStringList documentos(finance::fluxo::Fluxo& f)
    {
        QStringList r;
        for (f.linhas.first(); !f.linhas.eof(); f.linhas.next()) r << f.linhas.value(QStringLiteral("Documento")).toString();
        return r;
    }
    static QList<Currency> saldos(finance::fluxo::Fluxo& f)
    {
        QList<Currency> r;
        for (f.linhas.first(); !f.linhas.eof(); f.linhas.next()) r << f.linhas.value(QStringLiteral("Saldo")).value<Currency>();
        return r;
    }
};
TYPED_TEST_SUITE(FluxoCaixa, Todos);

namespace {
Currency reais(double v) { return Currency::fromDouble(v); }
}

TYPED_TEST(FluxoCaixa, RunningBalanceFromTheOpeningBalance)
{
    this->linha("02", "05/03", 100, "A", nullptr, "20/03");
    // Reconciled on 2 April, after the period, so the reconciled balance must not include it.
    this->linha("02", "10/03", -150, "B", nullptr, "02/04");
    this->linha("02", "11/03", -999, "X", nullptr, nullptr, "T");   // cancelled
    this->linha("01", "11/03", 777, "Y");                           // another operation
    this->linha("02", "12/03", 80, "C");

    // No row before the start: no opening balance, the balance starts at 0.
    finance::fluxo::Fluxo f = this->ler("02");
    // Having no earlier row is told apart from an opening balance of zero: the optional is empty.
    EXPECT_FALSE(f.anterior.has_value());
    EXPECT_EQ(this->documentos(f), (QStringList{"A", "B", "C"}));
    // 0 + 100 = 100, 100 - 150 = -50, -50 + 80 = 30. The cancelled 999 and the 777 of "01" do not
    // move it.
    EXPECT_EQ(this->saldos(f), (QList<Currency>{reais(100), reais(-50), reais(30)}));
    EXPECT_EQ(f.creditos, reais(180));
    EXPECT_EQ(f.debitos, reais(150));
    ASSERT_TRUE(f.conciliado.has_value());
    EXPECT_EQ(*f.conciliado, reais(100));   // reconciled up to the end date only
    EXPECT_FALSE(f.despesas.has_value());
    // The debit row carries its amount, positive, in "Débito" and none in "Crédito".
    f.linhas.first();
    // The second row is B, the debit of 150.
    f.linhas.next();
    EXPECT_FALSE(f.linhas.value(QStringLiteral("Credito")).isValid());
    EXPECT_EQ(f.linhas.value(QStringLiteral("Debito")).value<Currency>(), reais(150));

    // An earlier row becomes the opening balance and carries the running one.
    this->linha("02", "20/02", 500, "Z");
    // Reads again, because the earlier result does not know the new row. Each running balance goes
    // up by the 500.
    f = this->ler("02");
    ASSERT_TRUE(f.anterior.has_value());
    EXPECT_EQ(*f.anterior, reais(500));
    EXPECT_EQ(this->saldos(f), (QList<Currency>{reais(600), reais(450), reais(530)}));
    // The layout prints the opening balance, the reconciled one and the totals.
    TFRel_Caixa r(f, core::DadosEmpresaRelatorio(this->d), {"02", DataPeriodo::Data, QDate(2026, 3, 1), QDate(2026, 3, 31)},
                  finance::fluxo::LerOperacao(this->d, "02"));
    const QString texto = r.textLines().join(u'\n');
    for (const char* esperado : {"Fluxo de operação financeira", "01/03/2026 - 31/03/2026", "Banco do Brasil",
                                 "Ag: 1234   C/C: 98765-0", "Saldo anterior:", "500,00", "Saldo conciliado:", "600,00",
                                 "Totais:", "180,00", "150,00", "530,00", "Histórico C"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
}

TYPED_TEST(FluxoCaixa, DateChoiceSelectsRowsButOrderIsByDate)
{
    // Data, competence, reconciliation.
    this->linha("02", "05/03", 10, "MAR-FEV", "25/02", "06/03");
    this->linha("02", "27/02", 20, "FEV-MAR", "02/03", "15/04");
    this->linha("02", "03/03", 30, "MAR-MAR", "29/03", "28/02");
    this->linha("01", "05/03", 40, "CX-FEV", "25/02", "02/04");
    this->linha("01", "20/02", 50, "CX-ANT", "20/02", "10/03");

    struct Caso {
        const char* nome;
        const char* operacao;
        DataPeriodo data;
        QStringList documentos;
        double anterior;
    };
    // For "02" by date, FEV-MAR of 27/02 makes the opening 20. By competence MAR-FEV falls on
    // 25/02 and makes it 10. By reconciliation MAR-MAR falls on 28/02 and makes it 30, while
    // FEV-MAR, reconciled in April, is in neither part. For "01" by competence both rows lie
    // before March: 40 + 50 = 90.
    const Caso casos[] = {
        {"data", "02", DataPeriodo::Data, {"MAR-MAR", "MAR-FEV"}, 20},
        {"competência", "02", DataPeriodo::Competencia, {"FEV-MAR", "MAR-MAR"}, 10},
        {"conciliação", "02", DataPeriodo::Conciliacao, {"MAR-FEV"}, 30},
        // The cash drawer reads "Conciliação" as "Data".
        {"conciliação no caixa", "01", DataPeriodo::Conciliacao, {"CX-FEV"}, 50},
        {"competência no caixa", "01", DataPeriodo::Competencia, {}, 90},
    };
    for (const Caso& c : casos) {
        // Adds the name of the case to a failure message, as the checks are the same for every
        // case.
        SCOPED_TRACE(c.nome);
        finance::fluxo::Fluxo f = this->ler(c.operacao, c.data);
        EXPECT_EQ(this->documentos(f), c.documentos);
        ASSERT_TRUE(f.anterior.has_value());
        EXPECT_EQ(*f.anterior, reais(c.anterior));
    }
}

TYPED_TEST(FluxoCaixa, CancelledRowsOfEveryOperation)
{
    this->linha("02", "05/03", 100, "VALIDO");
    this->linha("02", "06/03", -40, "CANC-02", nullptr, nullptr, "T");
    this->linha("01", "04/03", 15, "CANC-01", nullptr, nullptr, "T");
    this->linha("01", "20/02", 15, "CANC-ANTES", nullptr, nullptr, "T");
    finance::fluxo::Fluxo f = this->ler("");
    EXPECT_EQ(this->documentos(f), (QStringList{"CANC-01", "CANC-02"}));
    // CANC-ANTES is cancelled and lies before the period, yet it makes no opening balance. The
    // running one starts at 0: 15, then 15 - 40 = -25.
    EXPECT_FALSE(f.anterior.has_value());
    EXPECT_FALSE(f.conciliado.has_value());
    EXPECT_EQ(this->saldos(f), (QList<Currency>{reais(15), reais(-25)}));
    // Cancelled rows never show under an operation.
    finance::fluxo::Fluxo g = this->ler("02");
    EXPECT_EQ(this->documentos(g), QStringList{"VALIDO"});
}

TYPED_TEST(FluxoCaixa, CashDrawerExpensesLeaveTransfersOut)
{
    this->linha("01", "05/03", 100, "ENTRADA");
    this->linha("01", "06/03", -40, "ALUGUEL", nullptr, nullptr, "F", "3.1");
    // A transfer to the account "AU" is no expense, but the money does leave the drawer: it lowers
    // the running balance from 55 to 25.
    this->linha("01", "07/03", -30, "TRANSF", nullptr, nullptr, "F", "AU");
    this->linha("01", "08/03", -10, "CANC", nullptr, nullptr, "T", "3.1");
    this->linha("01", "28/02", -5, "ANTES", nullptr, nullptr, "F", "3.1");
    this->linha("02", "06/03", -7, "BANCO", nullptr, nullptr, "F", "3.1");
    finance::fluxo::Fluxo f = this->ler("01");
    ASSERT_TRUE(f.despesas.has_value());
    // ALUGUEL alone. The other rows on "3.1" are cancelled, dated before the period or of another
    // operation.
    EXPECT_EQ(*f.despesas, reais(40));
    // The 5 spent in February gives an opening of -5, so the first balance is 95.
    EXPECT_EQ(this->saldos(f), (QList<Currency>{reais(95), reais(55), reais(25)}));

    // The drawer's layout also takes the five counted amounts: 20 + 5,50 + 0 + 0 + 1 = 26,50,
    // printed as the total of the balance.
    TFRel_Caixa2 r(f, core::DadosEmpresaRelatorio(this->d), {"01", DataPeriodo::Data, QDate(2026, 3, 1), QDate(2026, 3, 31)},
                   finance::fluxo::LerOperacao(this->d, "01"), {reais(20), reais(5.5), Currency(), Currency(), reais(1)});
    const QString texto = r.textLines().join(u'\n');
    for (const char* esperado : {"Operação financeira:", "Caixa geral", "Descrição do saldo", "Dinheiro:",
                                 "Total do saldo:", "26,50", "Total de despesas do período:", "40,00", "Totais:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(texto.contains(QStringLiteral("Saldo conciliado:")));
}

TYPED_TEST(FluxoCaixa, EmptyPeriodStillPrints)
{
    finance::fluxo::Fluxo f = this->ler("02");
    EXPECT_EQ(f.linhas.rowCount(), 0);
    TFRel_Caixa r(f, core::DadosEmpresaRelatorio(this->d), {"02", DataPeriodo::Data, QDate(2026, 3, 1), QDate(2026, 3, 31)},
                  finance::fluxo::LerOperacao(this->d, "02"));
    // Without rows the report still prepares, and the totals line is printed.
    EXPECT_EQ(r.prepare(), 1);
    EXPECT_TRUE(r.textLines().join(u'\n').contains(QStringLiteral("Totais:")));
}

TEST(SaldoContado, EmptyCellsCountZeroAndTextStopsTheRun)
{
    struct Caso {
        QStringList celulas;
        const char* erro;   // nullptr: read
        double total;
    };
    // The error names the first cell that cannot be read by its label: "12x" in the fourth cell is
    // "Cartões". A lone "-" is text, not zero, while "R$ 1.234,56" and "-3,00" are read and give
    // 1231,56. A list without cells still gives five zeros.
    const Caso casos[] = {
        {{"10,50", "1.234,56", "", "0", "2"}, nullptr, 1247.06},
        {{"", "", "", "", ""}, nullptr, 0},
        {{}, nullptr, 0},
        {{"abc", "1", "", "", ""}, "'abc' não é um valor válido para Dinheiro.", 0},
        {{"1", "1", "1", "12x", ""}, "'12x' não é um valor válido para Cartões.", 0},
        {{"1", "-", "", "", ""}, "'-' não é um valor válido para Cheques a vista.", 0},
        // Cents only, never thousands; no "nan"; nothing past what an amount holds.
        {{"1,500", "", "", "", ""}, "'1,500' não é um valor válido para Dinheiro.", 0},
        {{"", "nan", "", "", ""}, "'nan' não é um valor válido para Cheques a vista.", 0},
        {{"922337203685478", "", "", "", ""}, "'922337203685478' não é um valor válido para Dinheiro.", 0},
        {{"R$ 1.234,56", "-3,00", "", "", ""}, nullptr, 1231.56},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.celulas.join(u'|').toStdString());
        QString erro;
        const auto v = finance::fluxo::LerSaldoContado(c.celulas, &erro);
        if (c.erro) {
            EXPECT_FALSE(v.has_value());
            EXPECT_EQ(erro, QString::fromUtf8(c.erro));
            // A refused case has no amounts to add up, so the checks below do not apply.
            continue;
        }
        ASSERT_TRUE(v.has_value());
        ASSERT_EQ(v->size(), 5);
        Currency total;
        for (Currency x : *v) total += x;
        EXPECT_EQ(total, reais(c.total));
    }
}

namespace {
// Saves the first page, the PDF and the parameter window under names built from nome. It does
// nothing unless the environment variable names a folder, and QDir does not create that folder.
void fotoFluxo(report::Report& r, QWidget& janela, const char* nome)
{
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) return;
    const QDir pasta(qEnvironmentVariable("PRADOMERIS_CAPTURA"));
    r.renderPage(0, 110).save(pasta.filePath(QStringLiteral("71-%1.png").arg(QString::fromLatin1(nome))));
    r.exportPdf(pasta.filePath(QStringLiteral("71-%1.pdf").arg(QString::fromLatin1(nome))));
    janela.grab().save(pasta.filePath(QStringLiteral("71-%1-parametros.png").arg(QString::fromLatin1(nome))));
}
}

TYPED_TEST(FluxoCaixa, WindowRunsTwiceWithNF62AndChecksTheCountedCash)
{
    this->linha("02", "05/03", 100, "A", nullptr, "06/03");
    this->linha("02", "10/03", -150, "B");
    this->linha("02", "12/03", 80, "C");
    this->linha("01", "05/03", 300, "CX1");
    this->linha("01", "06/03", -120, "CX2", nullptr, nullptr, "F", "3.1");
    this->linha("01", "07/03", -50, "CX3", nullptr, nullptr, "T");
    // With this switch on, the window stays open after a run, which lets the test go on in the
    // same window. It is marked before the first run.
    perfil::Marcar(62);
    RespostasRoteirizadas respostas;
    TFPar_Rel_Caixa janela(this->d);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(janela.CBOperacao->currentText(), QStringLiteral("Todas - Canceladas"));
    EXPECT_EQ(janela.CBOperacao->itemText(1), QStringLiteral("02 - Banco do Brasil"));   // by description
    EXPECT_EQ(janela.CBOperacao->itemText(2), QStringLiteral("01 - Caixa geral"));
    EXPECT_EQ(janela.CBTipo->currentText(), QStringLiteral("Data"));
    // The window has to be on screen for the isVisible() checks on the grid to mean anything.
    ASSERT_TRUE(janelateste::Abrir(janela));
    EXPECT_FALSE(janela.SGSaldo->isVisible());
    janela.DTPInicio->setDate(QDate(2026, 3, 1));
    janela.DTPFinal->setDate(QDate(2026, 3, 31));
    QList<QStringList> vistos;
    // Counts the previews by the size of vistos. The second has no picture because it repeats the
    // first.
    janela.mostrar = [&](report::Report& r) {
        vistos << r.textLines();
        if (vistos.size() == 1) fotoFluxo(r, janela, "fluxo-banco");
        if (vistos.size() == 3) fotoFluxo(r, janela, "fluxo-caixa");
        if (vistos.size() == 4) fotoFluxo(r, janela, "fluxo-canceladas");
    };
    janela.CBOperacao->setCurrentIndex(1);
    // Two clicks with the same parameters: the second run has to read everything afresh and give
    // the same rows.
    janela.BitBtn1->click();
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].mid(2), vistos[1].mid(2));   // the same rows (the title carries the printing time)
    EXPECT_TRUE(vistos[0].join(u'\n').contains(QStringLiteral("Saldo conciliado:")));
    EXPECT_TRUE(janela.isVisible());

    // The cash drawer shows the counted-cash grid; Enter walks its amounts.
    janela.CBOperacao->setCurrentIndex(2);
    EXPECT_TRUE(janela.SGSaldo->isVisible());
    EXPECT_EQ(janela.SGSaldo->item(2, 0)->text(), QStringLiteral("Ch. Dev / pré"));
    janela.SGSaldo->setFocus();
    janela.SGSaldo->setCurrentCell(0, 1);
    // Row 0 is "Dinheiro", the label the message has to name.
    janela.SGSaldo->item(0, 1)->setText(QStringLiteral("abc"));
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 2);   // stopped before the preview
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("'abc' não é um valor válido para Dinheiro."));
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.SGSaldo->item(0, 1)->text(), QStringLiteral("abc"));   // nothing typed is lost
    // With the 30 of row 4 the counted cash is 180,00. The 120,00 of expenses comes from CX2.
    janela.SGSaldo->item(0, 1)->setText(QStringLiteral("150,00"));
    janela.SGSaldo->item(4, 1)->setText(QStringLiteral("30"));
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 3);
    const QString caixa = vistos[2].join(u'\n');
    for (const char* esperado : {"Total de despesas do período:", "120,00", "Total do saldo:", "180,00", "CX2"})
        EXPECT_TRUE(caixa.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(caixa.contains(QStringLiteral("CX3")));

    // Cancelled rows use the general layout with no account label.
    janela.CBOperacao->setCurrentIndex(0);
    EXPECT_TRUE(janela.SGSaldo->isVisible());   // the typed amounts stay on screen
    janela.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 4);
    const QString canceladas = vistos[3].join(u'\n');
    EXPECT_TRUE(canceladas.contains(QStringLiteral("CX3")));
    EXPECT_FALSE(canceladas.contains(QStringLiteral("CX2")));
    EXPECT_FALSE(canceladas.contains(QStringLiteral("Ag:")));
    // The switch lives in the profile, outside this fixture, so it is put back for the tests that
    // follow.
    perfil::Iniciar(0);
}

TYPED_TEST(FluxoCaixa, WindowClosesWithoutNF62)
{
    // Starts from a cleared profile, so the result does not depend on a switch another test may
    // have left marked.
    perfil::Iniciar(0);
    TFPar_Rel_Caixa janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int vistos = 0;
    janela.mostrar = [&](report::Report&) { ++vistos; };
    janela.CBOperacao->setCurrentIndex(1);
    janela.BitBtn1->click();
    EXPECT_EQ(vistos, 1);
    // Without the switch one run closes the window, and the report has been shown exactly once.
    EXPECT_FALSE(janela.isVisible());
}
