// The current-account statements, the balances of the financial operations
// and the expense totals on every back-end, over one small fixture: the
// rules called directly, the layouts read as text, and the windows run.
#include "core/Perfil.h"
#include "core/SaldoEstoque.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URelCCorrente.h"
#include "finance/USaldos.h"
#include "finance/UTotDespesas.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaMDI.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using bancoteste::Todos;

namespace {
// Shorthand for expected amounts. Currency keeps four decimal places, so sums of cents compare
// exactly once converted, where plain doubles might differ in the last digits.
Currency reaisRC(double v) { return Currency::fromDouble(v); }
// Turns "05/03" into 5 March 2026 at 9:30. Day and month need two digits each to match the format.
// The time of day matters: a row dated on the last day of a period lies after that day's midnight
// and must still be counted.
QDateTime diaRC(const char* t)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(t) + "/2026", "dd/MM/yyyy"), QTime(9, 30));
}
// The tests report on March 2026, so the fixture's February rows act as opening balance or fall
// outside, depending on the report.
const QDate kInicioRC(2026, 3, 1);
const QDate kFimRC(2026, 3, 31);

// Reads one column from the first row to the last, which tests both the selection and the order of
// the rows. It moves the source's own cursor and leaves it at the end, so a caller that wants
// single values afterwards must call first() again. The source is taken by non-const reference and
// cannot be a temporary.
QStringList colunaRC(report::MemoryDataSource& m, const QString& campo)
{
    QStringList r;
    for (m.first(); !m.eof(); m.next()) r << m.value(campo).toString();
    return r;
}

// Flattens the laid-out report into one text, so that a test can look for captions and formatted
// amounts without depending on their position.
QString textoRC(report::Report& r) { return r.textLines().join(u'\n'); }

// Saves the first page, a PDF and, when a window is given, a picture of its parameters. It does
// nothing unless the environment variable names a folder, and the results of the saves are not
// checked, so it never decides whether a test passes.
void fotoRC(report::Report& r, QWidget* janela, const QString& nome)
{
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) return;
    const QDir pasta(qEnvironmentVariable("PRADOMERIS_CAPTURA"));
    r.renderPage(0, 110).save(pasta.filePath(QStringLiteral("78-%1.png").arg(nome)));
    r.exportPdf(pasta.filePath(QStringLiteral("78-%1.pdf").arg(nome)));
    if (janela) janela->grab().save(pasta.filePath(QStringLiteral("78-%1-parametros.png").arg(nome)));
}
}

// Fixture for the statements, balances and expense reports. SetUp stores only what every test
// needs; each test then adds either the current accounts, the chart of expenses or its own cash
// rows, so the expected totals can be worked out from one group of rows.
template <class B>
class RelContas : public coreteste::BancoAplicacao<B> {
protected:
    RelContas()
        : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base class only leaves the base's SetUp. Without this return the
        // inserts below would run for a back-end that has been skipped.
        if (this->IsSkipped()) return;
        // Operation "01" is the default of the cash rows written by caixa(). "02" and "03" serve
        // the balance tests.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco do Brasil"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "03"}, {"Descricao", "Banco novo"}});
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
    }
    // Stores a cash row from defaults: operation "01", not cancelled, competence on the same day
    // as the date. Values in extra are inserted last and replace a default with the same key,
    // which is how a test changes the operation or moves the competence to another month.
    void caixa(const char* data, double valor, const char* documento, bancoteste::Valores extra = {})
    {
        bancoteste::Valores v{{"Operacao", "01"}, {"Data", diaRC(data)}, {"Valor", valor}, {"Documento", documento},
                              {"Historico", QStringLiteral("Histórico ") + QString::fromLatin1(documento)},
                              {"Cancelado", "F"}, {"Competencia", diaRC(data)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Caixa"), v);
    }

    // Internal accounts: two with rows, one with a five-character code, one
    // with only an opening balance, the automatic one and an ordinary client.
    void contasCorrentes()
    {
        // The third value is the rate printed on the statement. The codes matter as well: "12345"
        // uses all five characters, and "AUTO" must never show up in a report.
        const QList<std::tuple<const char*, const char*, double>> contas = {
            {"00001", "Conta do sócio", 1.5}, {"00002", "Conta da filial", 2.0}, {"12345", "Conta longa", 0},
            {"00009", "Conta parada", 0},     {"AUTO", "Automática", 0},         {"00010", "Cliente comum", 0}};
        for (const auto& [codigo, nome, taxa] : contas)
            this->inserir(QStringLiteral("Cad_Clientes"),
                          {{"Cliente", codigo}, {"Nome", QString::fromUtf8(nome)}, {"Taxa", taxa}, {"Bloqueio", "F"}});
        // Account 00001 opens March with 100, goes to 150 with A1 and to 120 with A2; the
        // cancelled AX would take it to -879. Account 00002 opens with 500 and ends at 300.
        // Account 00009 has only its February row.
        caixa("10/02", 100, "A0", {{"CCorrente", "00001"}});
        caixa("05/03", 50, "A1", {{"CCorrente", "00001"}});
        caixa("10/03", -30, "A2", {{"CCorrente", "00001"}});
        caixa("11/03", -999, "AX", {{"CCorrente", "00001"}, {"Cancelado", "T"}});
        caixa("15/02", 500, "B0", {{"CCorrente", "00002"}});
        caixa("06/03", -200, "B1", {{"CCorrente", "00002"}});
        caixa("07/03", 70, "L1", {{"CCorrente", "12345"}});
        caixa("01/02", 40, "P0", {{"CCorrente", "00009"}});
        caixa("05/03", 5, "AUT", {{"CCorrente", "AUTO"}});
    }

    // The chart: two expense accounts (code order differs from description
    // order), a cost account, "AU" marked as an expense, a revenue account;
    // one supergroup with two cost centres.
    void despesas()
    {
        // "Energia" sorts before "Manutenção" although its code 3.2 comes after 3.1, so a test can
        // tell ordering by description from ordering by code.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.1"}, {"Descricao", "Manutenção"}, {"TipoDespesa", "T"},
                                                   {"Limite", 1000.0}, {"Grupo", "0001"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.2"}, {"Descricao", "Energia"}, {"TipoDespesa", "T"},
                                                   {"Limite", 200.0}, {"Grupo", "0002"}});
        // No TipoDespesa is given. That absence is what makes this a cost account: it is left out
        // of the expense totals and is the only one listed under "Custos".
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "5.1"}, {"Descricao", "Matéria-prima"}});
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "Transferências"}, {"TipoDespesa", "T"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Receitas"}, {"TipoDespesa", "F"}});
        this->inserir(QStringLiteral("Cad_SuperGruposDespesas"), {{"Grupo", "01"}, {"Descricao", "Administrativo"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0001"}, {"Descricao", "Escritório"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0002"}, {"Descricao", "Utilidades"}, {"SuperGrupo", "01"}});
        // By date, March holds D1 and D2 for account 3.1 (-400) and D4 for 3.2 (-80). By
        // competence it holds D1 for 3.1 (-300) and D3 with D4 for 3.2 (-130). D5 to D8 are there
        // to be left out of the expense totals: a cost account, "AU", a cancelled row and a
        // revenue.
        caixa("05/03", -300, "D1", {{"Despesa", "3.1"}, {"Grupo", "0001"}, {"ER", "T"}});
        caixa("06/03", -100, "D2", {{"Despesa", "3.1"}, {"Grupo", "0001"}, {"ER", "F"}, {"Competencia", diaRC("15/02")}});
        caixa("20/02", -50, "D3", {{"Despesa", "3.2"}, {"Grupo", "0002"}, {"Competencia", diaRC("10/03")}});
        caixa("07/03", -80, "D4", {{"Despesa", "3.2"}, {"ER", "T"}});   // no cost centre
        caixa("08/03", -60, "D5", {{"Despesa", "5.1"}, {"Grupo", "0001"}});
        caixa("08/03", -500, "D6", {{"Despesa", "AU"}, {"Grupo", "0001"}});
        caixa("09/03", -999, "D7", {{"Despesa", "3.1"}, {"Grupo", "0001"}, {"Cancelado", "T"}});
        caixa("09/03", 1000, "D8", {{"Despesa", "4.1"}});
    }
    finance::despesas::Periodo periodo(bool competencia = false) { return {kInicioRC, kFimRC, competencia}; }
};
TYPED_TEST_SUITE(RelContas, Todos);

// ---- statements

TYPED_TEST(RelContas, OneAccountStatementRunsFromItsOpeningBalance)
{
    this->contasCorrentes();
    finance::ccorrente::Extrato e = finance::ccorrente::Ler(this->d, QStringLiteral("00001"), kInicioRC, kFimRC);
    // The opening balance is the sum of what precedes the period, here the single February row A0.
    EXPECT_EQ(e.Anterior(QStringLiteral("00001")), reaisRC(100));
    EXPECT_EQ(colunaRC(e.linhas, QStringLiteral("Documento")), (QStringList{"A1", "A2"}));   // no cancelled row
    TFRel_CCorrente r(e, {}, QStringLiteral("Conta do sócio"), 1.5, kInicioRC, kFimRC);
    const QString t = textoRC(r);
    // 150,00 and 120,00 are the running balances after A1 and A2. They come out only if the report
    // starts from the opening 100,00 and not from zero.
    for (const char* esperado : {"Fluxo de contas correntes", "C/C:", "00001 - Conta do sócio", "Saldo Anterior:",
                                 "100,00", "Taxa:", "1,50", "R$ 150,00", "R$ 120,00", "01/03/2026 - 31/03/2026"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    fotoRC(r, nullptr, QStringLiteral("ccorrente"));

    // The five-character code of the register is read whole.
    EXPECT_EQ(finance::ccorrente::CodigoDoNome(this->d, QStringLiteral("Conta longa")), QStringLiteral("12345"));
    finance::ccorrente::Extrato longa = finance::ccorrente::Ler(this->d, QStringLiteral("12345"), kInicioRC, kFimRC);
    EXPECT_EQ(colunaRC(longa.linhas, QStringLiteral("Documento")), QStringList{"L1"});

    // Rows of the automatic account never appear, even when it is chosen.
    finance::ccorrente::Extrato aut = finance::ccorrente::Ler(this->d, QStringLiteral("AUTO"), kInicioRC, kFimRC);
    EXPECT_EQ(aut.linhas.rowCount(), 0);
}

TYPED_TEST(RelContas, AccountWithoutRowsShowsOnlyItsOpeningBalance)
{
    this->contasCorrentes();
    // The account's only row is from February, so the period itself is empty and the 40,00 checked
    // below can only be the opening balance.
    finance::ccorrente::Extrato e = finance::ccorrente::Ler(this->d, QStringLiteral("00009"), kInicioRC, kFimRC);
    EXPECT_EQ(e.linhas.rowCount(), 0);
    TFRel_CCorrente r(e, {}, QStringLiteral("Conta parada"), 0, kInicioRC, kFimRC);
    const QString t = textoRC(r);
    EXPECT_TRUE(t.contains(QStringLiteral("Conta parada")));
    EXPECT_TRUE(t.contains(QStringLiteral("40,00")));
    // With no rows to take it from, the code is missing from the heading, while the name still
    // appears because the caller passes it to the report.
    EXPECT_FALSE(t.contains(QStringLiteral("00009")));   // the code comes from the rows
    // An ordinary client has no rows.
    EXPECT_EQ(finance::ccorrente::Ler(this->d, QStringLiteral("00010"), kInicioRC, kFimRC).linhas.rowCount(), 0);
}

TYPED_TEST(RelContas, AnalyticStatementRestartsEachAccountFromItsOwnBalance)
{
    this->contasCorrentes();
    // An empty code asks for all accounts. The rows must then arrive grouped by account, since the
    // layout restarts its balance when the account changes.
    finance::ccorrente::Extrato e = finance::ccorrente::Ler(this->d, QString(), kInicioRC, kFimRC);
    // Accounts without rows in the period are left out, whatever their opening balance; "AUTO" never appears.
    EXPECT_EQ(colunaRC(e.linhas, QStringLiteral("Documento")), (QStringList{"A1", "A2", "B1", "L1"}));
    TFRel_TotalCCAnalitico r(e, {}, kInicioRC, kFimRC);
    const QStringList linhas = r.textLines();
    const QString t = linhas.join(u'\n');
    // Account 00002 shows its own opening 500,00 and then 300,00. Account 12345 has no earlier
    // rows, so its first balance is simply 70,00.
    for (const char* esperado : {"Fluxo analítico de contas correntes", "00001 - Conta do sócio", "00002 - Conta da filial",
                                 "12345 - Conta longa", "150,00", "120,00", "300,00", "500,00", "70,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    // If the balance ran on from the previous account, 120 minus 200 would print -80,00 here.
    EXPECT_FALSE(t.contains(QStringLiteral("-80,00")));   // the filial's balance does not carry the partner's
    EXPECT_FALSE(t.contains(QStringLiteral("Conta parada")));
    EXPECT_FALSE(t.contains(QStringLiteral("AUT")));
    fotoRC(r, nullptr, QStringLiteral("ccorrente-analitico"));
}

TYPED_TEST(RelContas, StatementWindowPrintsOneAccountAndAll)
{
    this->contasCorrentes();
    perfil::Marcar(62);
    TFPar_Rel_CCorrente janela(this->d);
    EXPECT_EQ(janela.CBDescricao->currentText(), QStringLiteral("Todos"));
    EXPECT_GE(janela.CBDescricao->findText(QStringLiteral("Conta longa")), 1);
    janela.DTPInicio->setDate(kInicioRC);
    janela.DTPFinal->setDate(kFimRC);
    ASSERT_TRUE(janelateste::Abrir(janela));
    QList<QString> vistos;
    // mostrar takes the place of showing the report on screen. The report is turned into text
    // inside the callback, so the test does not depend on it after the call returns.
    janela.mostrar = [&](report::Report& r) {
        vistos << textoRC(r);
        if (vistos.size() == 1) fotoRC(r, &janela, QStringLiteral("ccorrente-janela"));
    };
    // Choosing a name makes the window print the layout for one account; going back to entry 0
    // makes it print the analytic layout for all.
    janela.CBDescricao->setCurrentText(QStringLiteral("Conta da filial"));
    janela.BitBtn1->click();
    janela.CBDescricao->setCurrentIndex(0);
    janela.BitBtn1->click();
    // Must be an ASSERT: the lines below index the list and would read past its end if a click had
    // printed nothing.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("00002 - Conta da filial")));
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("Taxa:")));
    EXPECT_FALSE(vistos[0].contains(QStringLiteral("A1")));
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("Fluxo analítico de contas correntes")));
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("12345 - Conta longa")));
}

// ---- balances

TYPED_TEST(RelContas, BalancesAtADateWithTheReconciledColumn)
{
    // For operation "02" on 10 March the total is 100 - 40 = 60, but the reconciled balance is
    // 100, because S2 was reconciled only on the 20th. The same rule leaves S5 with a total and no
    // reconciled amount.
    this->caixa("01/03", 100, "S1", {{"Operacao", "02"}, {"Conciliacao", diaRC("02/03")}});
    this->caixa("03/03", -40, "S2", {{"Operacao", "02"}, {"Conciliacao", diaRC("20/03")}});
    this->caixa("04/03", 1000, "S3", {{"Operacao", "02"}, {"Conciliacao", diaRC("04/03")}, {"Cancelado", "T"}});
    this->caixa("15/03", 7, "S4", {{"Operacao", "02"}});   // after the date
    this->caixa("05/03", 10, "S5", {{"Operacao", "03"}, {"Conciliacao", diaRC("25/03")}});
    // Dated on the queried day at 9:30. It counts only if the limit covers the whole day and not
    // just its midnight.
    this->caixa("10/03", 0.35, "S6", {{"Operacao", "01"}});
    this->caixa("10/03", 0.7, "S7", {{"Operacao", "99"}});   // no such operation
    const QList<finance::saldos::Linha> s = finance::saldos::Ler(this->d, QDate(2026, 3, 10));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].operacao, QStringLiteral("01"));
    EXPECT_EQ(s[1].operacao, QStringLiteral("02"));
    EXPECT_EQ(s[1].descricao, QStringLiteral("Banco do Brasil"));
    EXPECT_EQ(s[1].total, reaisRC(60));
    EXPECT_EQ(s[1].conciliado, reaisRC(100));   // neither the cancelled row nor the later reconciliation
    EXPECT_EQ(s[2].total, reaisRC(10));
    EXPECT_FALSE(s[2].conciliado.has_value());   // reconciled after the date: blank
    // 0.35 + 60 + 10. The 0.70 of the row with operation "99" is not part of it, since that row
    // belongs to no listed operation.
    EXPECT_EQ(finance::saldos::Total(s), reaisRC(70.35));

    EXPECT_TRUE(finance::saldos::Ler(this->d, QDate(2026, 1, 1)).isEmpty());

    TFSaldos janela(this->d);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Saldos das posições financeiras"));
    EXPECT_EQ(janela.DTPData->date(), QDate::currentDate());
    ASSERT_TRUE(janelateste::Abrir(janela));
    // The window starts on today's date, so the test sets the date and asks again with the button.
    janela.DTPData->setDate(QDate(2026, 3, 10));
    janela.SpeedButton1->click();
    EXPECT_EQ(janela.DBGSaldos->model()->rowCount(), 3);
    EXPECT_TRUE(janela.ETotais->text().contains(QStringLiteral("70,35"))) << janela.ETotais->text().toStdString();
    // Row 2 is operation "03" and column 3 its reconciled balance. It must be shown blank and not
    // as zero, matching the missing value checked above.
    EXPECT_TRUE(janela.DBGSaldos->model()->index(2, 3).data().toString().isEmpty());
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        janela.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("78-saldos.png")));
    // A date before all rows must also clear what the previous query left in the grid and in the
    // total.
    janela.DTPData->setDate(QDate(2026, 1, 1));
    janela.SpeedButton1->click();
    EXPECT_EQ(janela.DBGSaldos->model()->rowCount(), 0);
    EXPECT_TRUE(janela.ETotais->text().contains(QStringLiteral("0,00")));
}

// Cash rows an older version wrote with four places (10,0125): the
// balances window shows the balance as the rows sum, nothing refused.
TYPED_TEST(RelContas, BalancesOfRowsWithFourPlaces)
{
    this->caixa("01/03", 10.0125, "S1", {{"Operacao", "02"}, {"Conciliacao", diaRC("02/03")}});
    this->caixa("02/03", 0.0050, "S2", {{"Operacao", "02"}});
    TFSaldos janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    janela.DTPData->setDate(QDate(2026, 3, 10));
    janela.SpeedButton1->click();
    ASSERT_EQ(janela.DBGSaldos->model()->rowCount(), 1);
    // 10.0125 + 0.0050 is 10.0175, or 100175 in raw ten-thousandths; rounding to cents would give
    // 100200. Only S1 is reconciled, so the other column stays at 100125.
    EXPECT_EQ(janela.QSaldos.FieldByName(QStringLiteral("Total")).AsCurrency(), Currency::fromRaw(100175));
    EXPECT_EQ(janela.QSaldos.FieldByName(QStringLiteral("SaldoConciliado")).AsCurrency(), Currency::fromRaw(100125));
}

// Opened from the menu on a 1366x768 screen, the window places itself at
// the top left of the main window's area at its own size, and shows the
// grid's four columns whole, their captions uncut.
TYPED_TEST(RelContas, BalancesWindowOpensAtTheTopLeftWithEveryColumnWhole)
{
    this->caixa("01/03", 100, "S1", {{"Operacao", "02"}, {"Conciliacao", diaRC("02/03")}});
    this->caixa("05/03", 10, "S5", {{"Operacao", "03"}, {"Conciliacao", diaRC("25/03")}});
    this->caixa("10/03", 0.35, "S6", {{"Operacao", "01"}});
    QMdiArea area;
    area.resize(1366, 768 - 120);   // the main window's area under its menu, toolbar and status bar
    ASSERT_TRUE(janelateste::Abrir(area));
    // Another window open already: the new one still goes to the top left.
    QWidget* outra = new QWidget;
    outra->setWindowTitle(QStringLiteral("Outra"));
    // This window covers the top left corner, so a placement that looks for free space or cascades
    // would put the next window somewhere else.
    ui::AbrirNaAreaMDI(&area, outra)->setGeometry(4, 4, 700, 400);
    auto* janela = new TFSaldos(this->d);
    QMdiSubWindow* quadro = ui::AbrirNaAreaMDI(&area, janela);
    // Lets pending show, move and layout events run before positions and sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(quadro->pos(), QPoint(4, 4));
    EXPECT_GE(quadro->width(), 537);
    EXPECT_GE(quadro->height(), 375);
    // The whole frame must lie inside the visible area; a corner in the right place is not enough
    // if the bottom or the right edge is cut off.
    EXPECT_TRUE(area.viewport()->rect().contains(quadro->geometry())) << quadro->width() << "x" << quadro->height();
    janela->DTPData->setDate(QDate(2026, 3, 10));
    janela->SpeedButton1->click();
    QHeaderView* cabecalho = janela->DBGSaldos->horizontalHeader();
    int colunas = 0;
    for (int c = 0; c < cabecalho->count(); ++c) {
        if (cabecalho->isSectionHidden(c)) continue;
        const QString titulo = janela->DBGSaldos->model()->headerData(c, Qt::Horizontal).toString();
        // The section must hold the caption in the header's own font plus 8 pixels of margin, so
        // the check follows the font in use and not a fixed width.
        EXPECT_GE(cabecalho->sectionSize(c), cabecalho->fontMetrics().horizontalAdvance(titulo) + 8) << titulo.toStdString();
        colunas += cabecalho->sectionSize(c);
    }
    // The visible columns together must fit the grid's viewport, or the user would have to scroll
    // sideways to see the last one.
    EXPECT_LE(colunas, janela->DBGSaldos->viewport()->width());
    janelateste::Foto(*quadro, QStringLiteral("saldos-na-area"));
    quadro->close();
}

// ---- expenses

TYPED_TEST(RelContas, TotalsPerAccountAgainstTheLimit)
{
    this->despesas();
    report::MemoryDataSource t = finance::despesas::Totais(this->d, this->periodo());
    // Account 3.2 comes first because "Energia" precedes "Manutenção". The row order matters for
    // the reads below, which step through the source by position.
    EXPECT_EQ(colunaRC(t, QStringLiteral("Despesa")), (QStringList{"3.2", "3.1"}));   // by description; no AU, no cost account
    t.first();
    EXPECT_EQ(t.value(QStringLiteral("Total")).value<Currency>(), reaisRC(-80));
    // The balance is the limit plus the negative total: 200 - 80 = 120 here, and 1000 - 400 = 600
    // for the next account.
    EXPECT_EQ(t.value(QStringLiteral("Saldo")).value<Currency>(), reaisRC(120));
    t.next();
    EXPECT_EQ(t.value(QStringLiteral("Total")).value<Currency>(), reaisRC(-400));
    EXPECT_EQ(t.value(QStringLiteral("Saldo")).value<Currency>(), reaisRC(600));
    // By competence: D1 and D3 (competence in March), not D2 nor D4's... D4 is dated and competent in March.
    report::MemoryDataSource c = finance::despesas::Totais(this->d, this->periodo(true));
    c.first();
    EXPECT_EQ(c.value(QStringLiteral("Total")).value<Currency>(), reaisRC(-130));
    c.next();
    EXPECT_EQ(c.value(QStringLiteral("Total")).value<Currency>(), reaisRC(-300));
    TFTot_Despesas r(t, {}, this->periodo());
    const QString texto = textoRC(r);
    // Grand totals of both accounts: -80 - 400 = -480 spent, 200 + 1000 = 1200 of limits and 720
    // left.
    for (const char* esperado : {"Total de despesas", "Descrição da despesa", "-480,00", "1.200,00", "720,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TYPED_TEST(RelContas, MovementsPerAccountForEachCaller)
{
    this->despesas();
    finance::despesas::OpcoesDiscriminadas o;
    o.periodo = this->periodo();
    report::MemoryDataSource a = finance::despesas::Discriminadas(this->d, o);
    // Rows go by account code, and inside account 3.1 D2 precedes D1 because its competence is 15
    // February. The period still selects by date, which is why D2 is present at all.
    EXPECT_EQ(colunaRC(a, QStringLiteral("Documento")), (QStringList{"D2", "D1", "D4"}));   // by competence
    o.porDescricao = true;
    // Discriminadas returns its source by value and colunaRC needs an object it can modify. The
    // unique_ptr provides one that lives until the end of the statement.
    EXPECT_EQ(colunaRC(*std::make_unique<report::MemoryDataSource>(finance::despesas::Discriminadas(this->d, o)),
                       QStringLiteral("Documento")),
              (QStringList{"D4", "D2", "D1"}));
    // "Custos": only the account without a type.
    o.custos = true;
    EXPECT_EQ(colunaRC(*std::make_unique<report::MemoryDataSource>(finance::despesas::Discriminadas(this->d, o)),
                       QStringLiteral("Documento")),
              QStringList{"D5"});
    // By competence: ordered by account, then date.
    o = {};
    o.periodo = this->periodo(true);
    // D3 comes before D4 because its date is 20 February, although its competence, 10 March, is
    // the later one. This tells the date order apart from a competence order.
    EXPECT_EQ(colunaRC(*std::make_unique<report::MemoryDataSource>(finance::despesas::Discriminadas(this->d, o)),
                       QStringLiteral("Documento")),
              (QStringList{"D1", "D3", "D4"}));
    // The fiscal books' caller: only rows of the fiscal books, in its order.
    for (const bool porDescricao : {false, true}) {
        finance::despesas::OpcoesDiscriminadas f;
        f.periodo = this->periodo();
        f.somenteER = true;
        f.porDescricao = porDescricao;
        // This report reads its rows itself from the options, so the test looks at its QCaixa
        // instead of passing a source in.
        TFRel_DespesasDiscriminadas r(this->d, f, {});
        EXPECT_EQ(colunaRC(r.QCaixa, QStringLiteral("Documento")),
                  porDescricao ? (QStringList{"D4", "D1"}) : (QStringList{"D1", "D4"}));
        const QString t = textoRC(r);
        // With D2 left out, account 3.1 totals 300 and has 700 left of its 1000 limit. The grand
        // total is 300 + 80 = 380.
        for (const char* esperado : {"Relatório de despesas - analítico", "Despesa:", "3.1 - Manutenção", "Limite:",
                                     "1.000,00", "Total:", "300,00", "Saldo:", "700,00", "Total geral:", "R$ 380,00"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
        if (!porDescricao) fotoRC(r, nullptr, QStringLiteral("despesas-discriminadas"));
    }
}

TYPED_TEST(RelContas, RevenueIsTheSalesRowValue)
{
    // Stores a stock row with defaults that extra may replace. Outgoing quantities are given as
    // negative, as in the calls below, yet the revenue expected from them is positive.
    const auto estoqueRC = [this](const char* tipo, double q, double p, const char* faturado, bancoteste::Valores extra) {
        bancoteste::Valores v{{"Tipo", QString::fromUtf8(tipo)}, {"Produto", "P1"}, {"Quantidade", q}, {"Preco", p},
                              {"Data", diaRC("05/03")}, {"Faturado", faturado}, {"Cancelado", "F"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Estoque"), v);
    };
    // The discount and the IPI are percentages: 2 x 100 is 200, less 10% is 180, plus 5% is 189.
    // The next two rows add 50 and 20.005.
    estoqueRC("Saída", -2, 100, "1", {{"Desconto", 10.0}, {"IPI", 5.0}});
    estoqueRC("Saída2", -1, 50, "2", {});
    estoqueRC("Lavagem", -1, 20.005, "1", {});
    // The following four rows carry 1000 each or more, so counting any of them by mistake shows at
    // once: one is cancelled, one has Faturado "0", one is an entry and one is dated in April.
    estoqueRC("Saída", -1, 1000, "1", {{"Cancelado", "T"}});
    estoqueRC("Saída", -1, 1000, "0", {});
    estoqueRC("Entrada", 5, 1000, "1", {});
    estoqueRC("Saída", -1, 1000, "1", {{"Data", diaRC("01/04")}});
    // Only V1 takes part, adding its tax of 7 and taking off its discount of 3. V2 has a
    // cancellation date, so its 100 must not appear.
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "V1"}, {"Emissao", diaRC("05/03")}, {"ICMSubstValor", 7.0}, {"DescontoValor", 3.0}});
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "V2"}, {"Emissao", diaRC("05/03")}, {"ICMSubstValor", 100.0}, {"Cancelado", diaRC("06/03")}});
    // The shared sales-row value: discount subtracted, IPI added.
    const double linhas = this->valor(QStringLiteral("SELECT SUM(%1) FROM Estoque WHERE Cancelado = 'F' AND Faturado IN ('1', '2') "
                                                     "AND Tipo <> 'Entrada' AND Data < ?")
                                          .arg(estoque::ExpressaoValorVenda(true)),
                                      {diaRC("31/03")})
                              .toDouble();
    EXPECT_NEAR(linhas, 189 + 50 + 20.005, 1e-6);
    // The row values are summed first and the sum is rounded once to two places. Rounding each row
    // beforehand could give a different cent.
    EXPECT_EQ(finance::despesas::Receita(this->d, kInicioRC, kFimRC), Currency::fromDouble(linhas).rounded(2) + reaisRC(7 - 3));
}

TYPED_TEST(RelContas, CostCentresAnalyticAndSynthetic)
{
    this->despesas();
    report::MemoryDataSource l = finance::despesas::CentroCustos(this->d, this->periodo(), false);
    // The row without a cost centre comes first, under empty headers.
    EXPECT_EQ(colunaRC(l, QStringLiteral("Documento")), (QStringList{"D4", "D1", "D2"}));
    l.first();
    EXPECT_EQ(l.value(QStringLiteral("DescricaoGrupo")).toString(), QString());
    // The centre reports show expenses as positive amounts, unlike the account totals, where the
    // same row counts as -80.
    EXPECT_EQ(l.value(QStringLiteral("TotalGrupo")).value<Currency>(), reaisRC(80));
    l.next();
    EXPECT_EQ(l.value(QStringLiteral("TotalGrupo")).value<Currency>(), reaisRC(400));   // neither AU nor the cost account
    EXPECT_EQ(l.value(QStringLiteral("TotalSuperGrupo")).value<Currency>(), reaisRC(400));
    TFRel_DespesasSuperGrupo r(l, Currency(), {}, this->periodo());
    const QString t = textoRC(r);
    // 75,00 % is the share of D1 in its group, 300 of 400. The general total of 480 includes the
    // row without a cost centre.
    for (const char* esperado : {"Centro de custos", "Administrativo", "Escritório", "Manutenção", "Percentual",
                                 "75,00 %", "Total da despesa:", "Geral:", "R$ 480,00", "Receitas:", "Rentabilidade:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    fotoRC(r, nullptr, QStringLiteral("centro-analitico"));

    // The second layout groups by the account's group: the row without its own centre is listed under Utilidades.
    report::MemoryDataSource l2 = finance::despesas::CentroCustos(this->d, this->periodo(), true);
    EXPECT_EQ(colunaRC(l2, QStringLiteral("DescricaoGrupo")), (QStringList{"Escritório", "Escritório", "Utilidades"}));
    TFRel_DespesasSuperGrupo_TP06 r2(l2, Currency(), this->periodo());
    EXPECT_TRUE(textoRC(r2).contains(QStringLiteral("Super Grupos")));
    fotoRC(r2, nullptr, QStringLiteral("centro-analitico2"));

    // Synthetic: the row without a cost centre is left out; no revenue gives minus the expenses.
    report::MemoryDataSource n = finance::despesas::NiveisCentroSintetico(this->d, this->periodo());
    // The three levels arrive as one flat list, each supergroup followed by its groups and each
    // group by its accounts.
    EXPECT_EQ(colunaRC(n, QStringLiteral("Descricao")), (QStringList{"Administrativo", "Escritório", "Manutenção"}));
    EXPECT_EQ(colunaRC(n, QStringLiteral("Total")).size(), 3);
    n.first();
    EXPECT_EQ(n.value(QStringLiteral("Total")).value<Currency>(), reaisRC(400));
    TFRel_DespesasSuperGrupoSintetico rs(n, Currency(), {}, this->periodo());
    const QString ts = textoRC(rs);
    EXPECT_TRUE(ts.contains(QStringLiteral("Rentabilidade:")));
    // Zero revenue minus 400 of expenses. The 80 of D4 is missing here, while the analytic layout
    // above counts it in its 480.
    EXPECT_TRUE(ts.contains(QStringLiteral("-R$ 400,00"))) << ts.toStdString();
    fotoRC(rs, nullptr, QStringLiteral("centro-sintetico"));

    // "Competência" changes all three levels.
    report::MemoryDataSource c = finance::despesas::NiveisCentroSintetico(this->d, this->periodo(true));
    // By competence D3 falls in March and brings "Utilidades" and "Energia" with 50, while D2
    // drops out and leaves 300 for "Manutenção". The supergroup is then 300 + 50 = 350.
    EXPECT_EQ(colunaRC(c, QStringLiteral("Descricao")),
              (QStringList{"Administrativo", "Escritório", "Manutenção", "Utilidades", "Energia"}));
    QList<Currency> totais;
    for (c.first(); !c.eof(); c.next()) totais << c.value(QStringLiteral("Total")).value<Currency>();
    EXPECT_EQ(totais, (QList<Currency>{reaisRC(350), reaisRC(300), reaisRC(300), reaisRC(50), reaisRC(50)}));
}

TYPED_TEST(RelContas, ExpenseWindowEntriesAndEmptyChoice)
{
    this->despesas();
    {
        // This window is built before any profile is marked and closed at the end of the block,
        // because the list of reports and its default choice differ once the profiles are set.
        TFPar_Tot_Despesas janela(this->d);
        EXPECT_EQ(janela.CBRelatorio->count(), 5);
        EXPECT_EQ(janela.CBRelatorio->currentText(), QStringLiteral("Sintético"));
        EXPECT_EQ(janela.CBox1_TipoFiltro->currentText(), QStringLiteral("Data"));
    }
    perfil::Marcar(6);
    perfil::Marcar(62);
    RespostasRoteirizadas respostas;
    // Built only after both profiles are marked. The list now has "Centro de custos - analítico 2"
    // as its third entry and starts on "Analítico".
    TFPar_Tot_Despesas janela(this->d);
    EXPECT_EQ(janela.CBRelatorio->itemText(2), QStringLiteral("Centro de custos - analítico 2"));
    EXPECT_EQ(janela.CBRelatorio->currentText(), QStringLiteral("Analítico"));
    janela.DTPInicio->setDate(kInicioRC);
    janela.DTPFinal->setDate(kFimRC);
    ASSERT_TRUE(janelateste::Abrir(janela));
    QStringList vistos;
    janela.mostrar = [&](report::Report& r) {
        vistos << textoRC(r);
        if (vistos.size() == 1) fotoRC(r, &janela, QStringLiteral("despesas-janela"));
    };
    // Prints every report once by date and once by competence. The texts collected therefore come
    // in pairs: entry i gives vistos[2i] by date and vistos[2i + 1] by competence.
    for (int i = 0; i < janela.CBRelatorio->count(); ++i) {
        janela.CBRelatorio->setCurrentIndex(i);
        for (const QString& filtro : {QStringLiteral("Data"), QStringLiteral("Competência")}) {
            janela.CBox1_TipoFiltro->setCurrentText(filtro);
            janela.BitBtn1->click();
        }
    }
    // Twelve prints mean six reports with two filters each, one report more than the list without
    // the profiles offers.
    ASSERT_EQ(vistos.size(), 12);
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("Relatório de despesas - analítico")));
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("Competência"))) << vistos[1].toStdString();
    // Position 6 is the fourth report by date, 8 is the fifth and 10 the sixth. Adding or moving
    // an entry of the list shifts these indexes.
    EXPECT_TRUE(vistos[6].contains(QStringLiteral("Centro de custos - sintético")));
    EXPECT_TRUE(vistos[8].contains(QStringLiteral("Matéria-prima")));   // "Custos"
    EXPECT_TRUE(vistos[10].contains(QStringLiteral("Descrição da despesa")));
    // Index -1 leaves the list without a choice. The button must then show the message, print
    // nothing more and leave the window open for the user to choose.
    janela.CBRelatorio->setCurrentIndex(-1);
    janela.BitBtn1->click();
    EXPECT_EQ(vistos.size(), 12);
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Determine o relatório a imprimir"));
    EXPECT_TRUE(janela.isVisible());
}
