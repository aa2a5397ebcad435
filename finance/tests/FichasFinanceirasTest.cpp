// "Ficha financeira", "Ficha espelho", "Juros pendentes" and "Despesas
// mensais": the rules on every back-end and the layouts read back from
// their PDFs.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/FichaEspelho.h"
#include "finance/FichaFinanceira.h"
#include "finance/JurosDespesasMensais.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UPar_FichaEspelho.h"
#include "finance/UPar_JurosPendentes.h"
#include "finance/UPar_PosicaoFinanceira.h"
#include "finance/URel_DespesasMensais.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "sales/tests/RelatoriosTeste.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace ff = finance::fichafin;
namespace fe = finance::fichaespelho;
namespace dm = finance::despesasmensais;

namespace {

// A day of March 2026. A d outside 1 to 31 gives an invalid QDate and raises no error, so a typing
// slip shows up as rows that match no period.
QDate diaFF(int d) { return QDate(2026, 3, d); }
// The default of 10:00 gives every ledger row a time of day. Tests that look at the edge of a
// period pass their own hour, such as 23 for a row late on the final day.
QDateTime momentoFF(int d, int h = 10) { return QDateTime(diaFF(d), QTime(h, 0)); }
Currency reaisFF(double v) { return Currency::fromDouble(v); }

// Walks m from its first row to the end and leaves the cursor there, which is why m is not const.
// A caller that reads single values afterwards has to call first() again. A null cell comes back
// as an empty string.
QStringList valoresCampo(report::MemoryDataSource& m, const QString& campo)
{
    QStringList r;
    for (m.first(); !m.eof(); m.next()) r << m.value(campo).toString();
    return r;
}

}

template <class B>
class Fichas : public coreteste::BancoAplicacao<B> {
protected:
    Fichas()
        : coreteste::BancoAplicacao<B>(
              {finance::DeclararTabelas, receivables::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        // The base opens the database first, as the inserts below need it. A skip raised inside
        // the base returns from that function alone, so this one has to ask IsSkipped() and leave
        // by itself.
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
        // The codes are out of step with the alphabet on purpose: by description the order is 02
        // Banco do Brasil, 01 Caixa geral, 03 Poupança. The window test counts on this to tell an
        // order by description from an order by code.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco do Brasil"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "03"}, {"Descricao", "Poupança"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0001"}, {"Descricao", "Administração"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0002"}, {"Descricao", "Frota"}});
        // The client that current-account rows name through their own CCorrente column. It is also
        // one of the names in the client box of the pending interest window.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Conta do sócio"}, {"CCorrente", "T"}});
    }
    // Adds one cash-book row. The sign of valor decides Debito, so -120 is stored as a debit of
    // -120 with "T", and zero counts as a credit.
    void caixa(const char* op, QDateTime data, double valor, const char* grupo = "0001", QVariantMap extra = {})
    {
        bancoteste::Valores v{{"Operacao", op},
                              {"Data", data},
                              {"Valor", valor},
                              {"Grupo", grupo},
                              {"Debito", valor < 0 ? "T" : "F"},
                              {"Cancelado", "F"},
                              {"Historico", QStringLiteral("H %1").arg(valor)},
                              {"Documento", "D"}};
        // The extra columns go in after the defaults so that they win: {"Cancelado", "T"} has to
        // replace the "F" set above. Columns that have no default, such as Conciliacao or Despesa,
        // are simply added.
        for (auto i = extra.begin(); i != extra.end(); ++i) v.insert(i.key(), i.value());
        this->inserir(QStringLiteral("Caixa"), v);
    }
};
TYPED_TEST_SUITE(Fichas, Todos);

// ---- ficha financeira

TYPED_TEST(Fichas, FichaFinanceiraBalancesListsCostCentreAndSummary)
{
    // With the next row this makes the opening balance of "01": 1000 + 500 = 1500, both dated
    // before day 5.
    this->caixa("01", momentoFF(1), 1000);                                   // before the period
    // The one reconciled row of the test, and it belongs to cost centre "0002". That is what later
    // shows the reconciled balance ignoring the cost centre.
    this->caixa("01", momentoFF(1), 500, "0002", {{"Conciliacao", momentoFF(2)}});
    // At 23:00 on day 10 the row is inside the period, so the reader has to take the final date up
    // to the end of the day. A comparison with midnight of day 10 would lose these 300.
    this->caixa("01", momentoFF(10, 23), 300, "0001", {{"Origem", "CAR"}});  // late in the last day
    // This row counts twice over: as a debit of the period and, through CCorrente, in the list of
    // current accounts.
    this->caixa("01", momentoFF(10), -120, "0002", {{"Origem", "CAP"}, {"CCorrente", "00001"}});
    this->caixa("01", momentoFF(9), 999, "0001", {{"Cancelado", "T"}});     // cancelled: never counts
    this->caixa("01", momentoFF(11), 70);                                   // after the period
    this->caixa("02", momentoFF(1), 200);                                   // only before: no header
    this->caixa("03", momentoFF(9), -5, "0002", {{"Cancelado", "T"}});

    // Start, final date and operation, then the filters that p.grupo and p.nf244 change further
    // down. An empty operation stands for all of them.
    ff::Parametros p{diaFF(5), diaFF(10), {}, {}, false};
    ff::Ficha f = ff::Ler(this->d, p);
    // An assertion that stops the test, because the elements are indexed right after it. The order
    // is "01", "02", "03".
    ASSERT_EQ(f.operacoes.size(), 3u);
    ff::OperacaoFicha& caixa = f.operacoes[0];
    EXPECT_EQ(caixa.anterior, reaisFF(1500));
    // 1500 + 300 - 120 = 1680. The cancelled 999 and the 70 of day 11 stay out.
    EXPECT_EQ(caixa.atual, reaisFF(1680));
    EXPECT_EQ(caixa.conciliado, reaisFF(500));
    EXPECT_EQ(valoresCampo(caixa.creditos, QStringLiteral("Valor")).size(), 1);
    EXPECT_EQ(caixa.somaCreditos, reaisFF(300));
    EXPECT_EQ(caixa.somaDebitos, reaisFF(-120));
    EXPECT_EQ(caixa.somaContas, reaisFF(-120));
    // The list of current accounts shows the client's name from Cad_Clientes, while the ledger row
    // holds the code "00001".
    EXPECT_EQ(valoresCampo(caixa.contas, QStringLiteral("Descricao")), QStringList{QStringLiteral("Conta do sócio")});
    // Operations without rows in the period print nothing but keep their balance.
    EXPECT_FALSE(f.operacoes[1].temMovimento());
    EXPECT_FALSE(f.operacoes[2].temMovimento());
    EXPECT_EQ(f.resumo.saldos.size(), 2);   // "03" has only a cancelled row
    // 1680 of "01" and 200 of "02" give 1880. The 200 counts although "02" has no row in the
    // period and prints no header.
    EXPECT_EQ(f.resumo.totalSaldos, reaisFF(1880));
    EXPECT_EQ(f.resumo.consolidado, reaisFF(1880));
    EXPECT_EQ(f.resumo.recebimentos, reaisFF(300));
    EXPECT_EQ(f.resumo.pagamentos, reaisFF(-120));
    EXPECT_EQ(f.resumo.contasCorrentes, reaisFF(-120));

    // The cost centre "0001": balances and lists of its rows only; the
    // reconciled balance, the current accounts and the summary unchanged.
    p.grupo = QStringLiteral("0001");
    ff::Ficha g = ff::Ler(this->d, p);
    // Without the 500 of "0002" the opening balance is 1000, and 1000 + 300 = 1300 is the current
    // one. The debit of 120 is also of "0002", so the debit list below is empty.
    EXPECT_EQ(g.operacoes[0].anterior, reaisFF(1000));
    EXPECT_EQ(g.operacoes[0].atual, reaisFF(1300));
    EXPECT_EQ(g.operacoes[0].conciliado, reaisFF(500));
    EXPECT_EQ(g.operacoes[0].debitos.rowCount(), 0);
    EXPECT_EQ(g.operacoes[0].creditos.rowCount(), 1);
    EXPECT_EQ(g.operacoes[0].somaContas, reaisFF(-120));
    EXPECT_EQ(g.resumo.consolidado, reaisFF(1880));
    EXPECT_EQ(g.resumo.pagamentos, reaisFF(-120));
    // Under switch 244 the cost centre restricts the lists only.
    p.nf244 = true;
    ff::Ficha h = ff::Ler(this->d, p);
    // Back to 1680, the balance over both cost centres, although p.grupo is still "0001". The
    // debit list stays filtered and empty.
    EXPECT_EQ(h.operacoes[0].atual, reaisFF(1680));
    EXPECT_EQ(h.operacoes[0].debitos.rowCount(), 0);
    // One operation chosen.
    ff::Ficha so = ff::Ler(this->d, {diaFF(5), diaFF(10), QStringLiteral("02"), {}, false});
    ASSERT_EQ(so.operacoes.size(), 1u);
    EXPECT_EQ(so.resumo.saldos.size(), 1);
    // The summary follows the chosen operation as well: the 300 received in "01" must not show up
    // when "02" is chosen.
    EXPECT_EQ(so.resumo.recebimentos, Currency());
}

TYPED_TEST(Fichas, FichaFinanceiraSalesOfTheDayAndOpenReceivables)
{
    // Adds a stock movement with a fixed discount of 10 per cent and no IPI. Outgoing quantities
    // are negative, and the time of 15:00 means the day has to be matched without regard to the
    // hour.
    const auto est = [this](const char* tipo, int dia, double q, double preco, const char* faturado, const char* canc = "F") {
        this->inserir(QStringLiteral("Estoque"), {{"Tipo", QString::fromUtf8(tipo)}, {"Data", momentoFF(dia, 15)},
                                                  {"Quantidade", q}, {"Preco", preco}, {"Desconto", 10.0}, {"IPI", 0.0},
                                                  {"Faturado", faturado}, {"Cancelado", canc}});
    };
    est("Saída", 10, -2, 50, "1");     // 100 less 10%
    est("Contrato", 10, -1, 20, "2");  // 20 less 10%
    est("Saída", 10, -1, 999, "3");    // not invoiced
    est("Saída", 9, -1, 999, "1");     // another day
    est("Entrada", 10, 1, 999, "1");
    est("Saída", 10, -1, 999, "1", "T");
    // Adds a receivable. A null QVariant for receb means not received and for venda means not
    // sold, so each call below sets just the dates its case needs.
    const auto car = [this](int venc, QVariant receb, QVariant venda, double valor) {
        this->inserir(QStringLiteral("CAReceber"), {{"Vencimento", diaFF(venc)}, {"Recebimento", receb},
                                                    {"DataVendaCredito", venda}, {"Valor", valor}, {"Cancelado", "F"}});
    };
    car(12, QVariant(), QVariant(), 10);        // to fall due
    car(10, QVariant(), QVariant(), 20);        // due on F: still to fall due
    car(3, QVariant(), QVariant(), 40);         // overdue
    car(3, diaFF(11), QVariant(), 80);          // received after F: still open at F
    car(3, diaFF(4), QVariant(), 160);          // received before F
    car(3, QVariant(), diaFF(10), 320);         // sold on F: overdue still counts
    car(12, QVariant(), diaFF(10), 640);        // sold on F: no longer to fall due
    ff::Ficha f = ff::Ler(this->d, {diaFF(5), diaFF(10), {}, {}, false});
    // 2 x 50 less 10% is 90, and 1 x 20 less 10% is 18: 108. The rows priced 999 each break one
    // condition: the invoicing mark, the day, the type or the cancellation.
    EXPECT_EQ(f.resumo.faturamentoDia, reaisFF(108));
    // 10 + 20. A title due on the final date itself is still to fall due, and the 640 is left out
    // because its credit was sold on that date.
    EXPECT_EQ(f.resumo.carAVencer, reaisFF(30));
    // 40 + 80 + 320. The position is taken as of day 10, so a receipt on day 11 does not close the
    // title, while the 160 received on day 4 does.
    EXPECT_EQ(f.resumo.carVencida, reaisFF(440));
}

TEST(FichaFinanceiraContado, EmptyCellsAreZeroAndTextIsRefused)
{
    QString erro;
    // Starts at -1 so that the 3 expected below can come only from the call.
    int linha = -1;
    // Null, blank and missing text all count as zero, and the result still has one amount for each
    // cell.
    auto v = ff::LerContado({QStringLiteral("10,50"), QString(), QStringLiteral(" "), QStringLiteral("2"), {}}, false, &erro, &linha);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 5);
    // The closing is the balance less the counted cash: 100 - (10,50 + 2) = 87,50.
    EXPECT_EQ(ff::FechamentoCaixa(reaisFF(100), *v), reaisFF(87.5));
    // On refusal the result is empty, erro names the label of the bad cell and linha gets its row
    // counted from 0. Here that is 3, "Cartões".
    EXPECT_FALSE(ff::LerContado({{}, {}, {}, QStringLiteral("abc"), {}}, false, &erro, &linha));
    EXPECT_EQ(erro, u"'abc' não é um valor válido para Cartões.");
    EXPECT_EQ(linha, 3);
    // The flag picks the other set of labels, which has four rows instead of five. The same row 3
    // therefore carries another name in the message.
    EXPECT_FALSE(ff::LerContado({{}, {}, {}, QStringLiteral("abc")}, true, &erro, &linha));
    EXPECT_EQ(erro, u"'abc' não é um valor válido para Cheques a Compesar.");
    EXPECT_EQ(ff::RotulosContado(true).size(), 4);
}

TYPED_TEST(Fichas, FichaFinanceiraWindowPrintsWithTheCountedCash)
{
    // Operation "01" ends the period at 1000 - 100 = 900, the figure the closing further down
    // starts from. "02" has a balance of 200 but no movement.
    this->caixa("01", momentoFF(1), 1000);
    this->caixa("01", momentoFF(6), -100, "0002", {{"CCorrente", "00001"}});
    this->caixa("02", momentoFF(1), 200);
    TFPar_PosicaoFinanceira w(this->d);
    EXPECT_EQ(w.CBOperacao->itemText(0), u"Todas");
    EXPECT_EQ(w.CBOperacao->itemText(1), u"02 - Banco do Brasil");   // description order
    // The window is not on screen yet, so isVisible() would be false whatever the grid's state.
    // isHidden() tells whether the grid itself was hidden.
    EXPECT_TRUE(w.SGSaldo->isHidden());
    w.CBOperacao->setCurrentIndex(1);
    // The focus does not move in this part of the test, so the handler that shows or hides the
    // grid is called by hand after each choice.
    w.CBOperacaoExit();
    EXPECT_TRUE(w.SGSaldo->isHidden());   // a bank account: no grid
    w.CBOperacao->setCurrentIndex(2);     // 01 - Caixa geral
    w.CBOperacaoExit();
    ASSERT_FALSE(w.SGSaldo->isHidden());
    // The window has to be open before the key presses, since the check on hasFocus() below holds
    // only in a window on screen.
    ASSERT_TRUE(janelateste::Abrir(w));
    relatoriosteste::Foto(w, QStringLiteral("81-TFPar_PosicaoFinanceira"));
    EXPECT_EQ(w.SGSaldo->rowCount(), 5);
    // Enter goes down the amounts and from the last one to "Executar".
    w.SGSaldo->setCurrentCell(0, 1);
    janelateste::tecla(w.SGSaldo, Qt::Key_Return);
    EXPECT_EQ(w.SGSaldo->currentRow(), 1);
    w.SGSaldo->setCurrentCell(4, 1);
    janelateste::tecla(w.SGSaldo, Qt::Key_Return);
    EXPECT_TRUE(w.BitBtn1->hasFocus());
    EXPECT_EQ(w.SGSaldo->item(3, 0)->text(), u"Cartões");
    w.DTPInicio->setDate(diaFF(5));
    w.DTPFinal->setDate(diaFF(10));
    QStringList textos;
    // Takes the place of the preview. Each report adds one text, so an empty list means that
    // nothing was printed and its size is the number of runs.
    w.mostrar = [&](report::Report& r) {
        textos << relatoriosteste::TextoPdf(r);
        relatoriosteste::Foto(r, QStringLiteral("81-ficha-financeira"));
    };

    // A cell that is not a number stops the run at that cell.
    RespostasRoteirizadas respostas;
    w.SGSaldo->item(3, 1)->setText(QStringLiteral("abc"));
    w.Executar();
    EXPECT_TRUE(textos.isEmpty());
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_EQ(respostas.textos().first(), u"'abc' não é um valor válido para Cartões.");
    // The row reported by LerContado becomes the current row, so the user lands on the cell to
    // correct.
    EXPECT_EQ(w.SGSaldo->currentRow(), 3);

    w.SGSaldo->item(0, 1)->setText(QStringLiteral("800,00"));
    // The bad text must go, or the second run would stop at the same cell. An empty cell counts as
    // zero.
    w.SGSaldo->item(3, 1)->setText(QString());
    w.CBOperacao->setCurrentIndex(0);   // back to "Todas": the grid stays with its amounts
    w.CBOperacaoExit();
    w.Executar();
    ASSERT_EQ(textos.size(), 1);
    const QString t = textos.first();
    EXPECT_TRUE(t.contains(u"Ficha financeira"));
    EXPECT_TRUE(t.contains(u"Operação financeira:"));
    EXPECT_TRUE(t.contains(u"Fechamento caixa"));
    // The closing takes the balance of "01", not the total of all operations: with the 200 of "02"
    // it would be 1100 - 800 = 300.
    EXPECT_TRUE(t.contains(u"R$ 100,00")) << t.toStdString();   // 900 - 800
    EXPECT_TRUE(t.contains(u"Conta do sócio"));
    EXPECT_TRUE(t.contains(u"Total do saldo:"));
    EXPECT_TRUE(t.contains(u"Saldo sintético de caixa"));
    // The bank account without rows in the period: no header, but its balance in the summary.
    EXPECT_EQ(t.count(u"Operação financeira:"), 1);
    EXPECT_TRUE(t.contains(u"Banco do Brasil"));
    EXPECT_TRUE(t.contains(u"--------------------"));
}

TYPED_TEST(Fichas, FichaFinanceira244SummaryLines)
{
    // Marked before the window is built, because the switch decides how many rows the grid has:
    // four here against five without it.
    perfil::Marcar(244);
    this->caixa("01", momentoFF(6), 1000);
    TFPar_PosicaoFinanceira w(this->d);
    w.CBOperacaoExit();   // "Todas" shows the grid too
    ASSERT_FALSE(w.SGSaldo->isHidden());
    EXPECT_EQ(w.SGSaldo->rowCount(), 4);
    EXPECT_EQ(w.SGSaldo->height(), 104);
    w.DTPInicio->setDate(diaFF(5));
    w.DTPFinal->setDate(diaFF(10));
    // Filled in after the handler has shown the grid. Rows 1 and 3 fall on either side of the
    // subtotal: 1000 + 50 = 1050, then 1050 + 25 = 1075. Here the typed amounts are added to the
    // balance, whereas the other layout subtracts the counted cash.
    w.SGSaldo->item(1, 1)->setText(QStringLiteral("50"));
    w.SGSaldo->item(3, 1)->setText(QStringLiteral("25"));
    QString texto;
    w.mostrar = [&](report::Report& r) {
        texto = relatoriosteste::TextoPdf(r);
        relatoriosteste::Foto(r, QStringLiteral("81-ficha-financeira-244"));
    };
    w.show();
    relatoriosteste::Foto(w, QStringLiteral("81-TFPar_PosicaoFinanceira-244"));
    w.Executar();
    EXPECT_TRUE(texto.contains(u"Cheques a Receber:"));
    EXPECT_TRUE(texto.contains(u"R$ 1.050,00")) << texto.toStdString();   // Subtotal
    EXPECT_TRUE(texto.contains(u"R$ 1.075,00"));                          // Total
    EXPECT_FALSE(texto.contains(u"CAR a vencer:"));
    // The positions grow by 17 for each unit of the first argument. For 3 that is 51, giving tops
    // of 91 and 148 and a height of 177, so the last line stays inside the band.
    EXPECT_EQ(finance::TFRel_PosicaoFinanceira244::TopoLinhaResumo(3, 0), 3 * 17 + 40);
    EXPECT_EQ(finance::TFRel_PosicaoFinanceira244::TopoLinhaResumo(3, 3), 3 * 17 + 97);
    EXPECT_EQ(finance::TFRel_PosicaoFinanceira244::AlturaResumo(3), 3 * 17 + 126);
}

// ---- ficha espelho

TYPED_TEST(Fichas, FichaEspelhoDailySumsAndBalances)
{
    // Today is handed in rather than read from the clock, so the result does not change with the
    // day the test runs. It lies before the period and between the two settlement dates used
    // below.
    const QDate hoje = diaFF(15);
    this->caixa("01", momentoFF(1), 1000);
    this->caixa("01", momentoFF(20), 7);   // after I: not in the opening balance
    // Operation "99" does not exist in Operacoes, so its 5 must not enter the opening balance,
    // which stays at 1000.
    this->inserir(QStringLiteral("Caixa"), {{"Operacao", "99"}, {"Data", momentoFF(1)}, {"Valor", 5.0}, {"Cancelado", "F"}});
    const auto car = [this](int venc, QVariant receb, QVariant venda, double valor, const char* portador = "01") {
        this->inserir(QStringLiteral("CAReceber"), {{"Vencimento", diaFF(venc)}, {"Recebimento", receb},
                                                    {"DataVendaCredito", venda}, {"Valor", valor}, {"Cancelado", "F"},
                                                    {"Portador", portador}, {"Cliente", "00001"}, {"Documento", "R"}});
    };
    car(16, QVariant(), QVariant(), 100, "04");
    // A settlement dated after today leaves the title open. Its 50 appears in CAR, in the column
    // of its bearer and in Baixados.
    car(16, diaFF(20), QVariant(), 50, "06");   // settled after today: still to be received
    car(16, diaFF(10), QVariant(), 999);        // settled
    car(17, QVariant(), diaFF(10), 30, "04");   // sold: only in the bearer columns
    // The bearers used above. The titles of "04" are summed in the BB column and those of "06" in
    // the Caixa column.
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "04"}, {"Descricao", "BB cobrança"}});
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "06"}, {"Descricao", "Caixa Econômica"}});
    this->inserir(QStringLiteral("Contratos"), {{"Vencimento", diaFF(16)}, {"Valor", 20.0}, {"Cliente", "00001"}});
    this->inserir(QStringLiteral("CARPedidos"), {{"Vencimento", diaFF(16)}, {"Valor", 8.0}, {"Origem", "0"}, {"Cancelado", "F"}});
    // Same date as the row of 8 but with Origem "1", which keeps the 800 out of PreVendas.
    this->inserir(QStringLiteral("CARPedidos"), {{"Vencimento", diaFF(16)}, {"Valor", 800.0}, {"Origem", "1"}, {"Cancelado", "F"}});
    this->inserir(QStringLiteral("CAPagar"), {{"Vencimento", diaFF(16)}, {"Valor", 400.0}, {"Cancelado", "F"}});
    this->inserir(QStringLiteral("Orcamento"), {{"Vencimento", momentoFF(16, 0)}, {"Valor", 60.0}});
    this->inserir(QStringLiteral("CAPPedidos"), {{"Vencimento", diaFF(16)}, {"Valor", 4.0}});

    EXPECT_EQ(fe::SaldoInicial(this->d, diaFF(16)), reaisFF(1000));
    report::MemoryDataSource dias = fe::LerSintetico(this->d, diaFF(16), diaFF(17), hoje, reaisFF(1000));
    ASSERT_EQ(dias.rowCount(), 2);
    dias.first();
    EXPECT_EQ(dias.value(QStringLiteral("CAR")).value<Currency>(), reaisFF(150));
    // The 150 of CAR plus the contract of 20. The contract has no part in CAR or in Subtotal.
    EXPECT_EQ(dias.value(QStringLiteral("Recebimentos")).value<Currency>(), reaisFF(170));
    EXPECT_EQ(dias.value(QStringLiteral("PreVendas")).value<Currency>(), reaisFF(8));
    // -310: receivables less payables and forecasts. Contracts and the two kinds of orders enter
    // at Total, which is 170 - 400 - 60 + 8 - 4 = -286.
    EXPECT_EQ(dias.value(QStringLiteral("Subtotal")).value<Currency>(), reaisFF(150 - 400 - 60));
    EXPECT_EQ(dias.value(QStringLiteral("Total")).value<Currency>(), reaisFF(170 - 400 - 60 + 8 - 4));
    // The balance handed in plus the total of the day: 1000 - 286 = 714. This is why Subtotal is
    // flagged as negative and Saldo is not.
    EXPECT_EQ(dias.value(QStringLiteral("Saldo")).value<Currency>(), reaisFF(1000 + 170 - 400 - 60 + 8 - 4));
    EXPECT_TRUE(dias.value(QStringLiteral("SubtotalNegativo")).toBool());
    EXPECT_FALSE(dias.value(QStringLiteral("SaldoNegativo")).toBool());
    EXPECT_EQ(dias.value(QStringLiteral("BB")).value<Currency>(), reaisFF(100));
    EXPECT_EQ(dias.value(QStringLiteral("Caixa")).value<Currency>(), reaisFF(50));
    EXPECT_EQ(dias.value(QStringLiteral("Baixados")).value<Currency>(), reaisFF(50));
    // -260. The title of 50 settled in the future counts twice in this sum, once in Caixa and once
    // in Baixados.
    EXPECT_EQ(dias.value(QStringLiteral("Saldo78")).value<Currency>(), reaisFF(100 + 50 + 50 - 460));
    dias.next();
    // A day without rows: blank, and zero in the sums.
    EXPECT_TRUE(dias.value(QStringLiteral("CAR")).isNull());
    EXPECT_TRUE(dias.value(QStringLiteral("CAP")).isNull());
    EXPECT_EQ(dias.value(QStringLiteral("BB")).value<Currency>(), reaisFF(30));   // the sold title
    EXPECT_EQ(dias.value(QStringLiteral("Total")).value<Currency>(), Currency());
    // I = F: one line; F before I: none.
    EXPECT_EQ(fe::LerSintetico(this->d, diaFF(16), diaFF(16), hoje, {}).rowCount(), 1);
    EXPECT_EQ(fe::LerSintetico(this->d, diaFF(17), diaFF(16), hoje, {}).rowCount(), 0);
    // The run's days are gone once read.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Datas")), 0);
}

TYPED_TEST(Fichas, FichaEspelhoDetailedListAndWindow)
{
    this->caixa("01", momentoFF(1), 1000);
    this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Pneus Sul"}});
    this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "Boleto"}});
    // Shares its key with the payable NF1 below. The "Sim" in the ER column of NF1 comes from this
    // purchase.
    this->inserir(QStringLiteral("Compras"), {{"Chave", "000001"}, {"ER", "T"}});
    this->inserir(QStringLiteral("CAPagar"), {{"Chave", "000001"}, {"Fornecedor", "00001"}, {"Tipo", "01"}, {"Documento", "NF1"},
                                              {"Vencimento", diaFF(16)}, {"Emissao", diaFF(1)}, {"Valor", 400.0}, {"Cancelado", "F"}});
    // No purchase has the key "000009", so this payable must stay out of the list and out of the
    // printed report.
    this->inserir(QStringLiteral("CAPagar"), {{"Chave", "000009"}, {"Documento", "SEMCOMPRA"}, {"Vencimento", diaFF(16)},
                                              {"Valor", 1.0}, {"Cancelado", "F"}});
    this->inserir(QStringLiteral("Orcamento"), {{"Vencimento", momentoFF(16, 0)}, {"Emissao", momentoFF(2, 0)}, {"Valor", 60.0},
                                                {"Historico", "Aluguel"}, {"Documento", "PV1"}, {"ER", "F"}});
    this->inserir(QStringLiteral("CAReceber"), {{"Vencimento", diaFF(17)}, {"Valor", 100.0}, {"Cancelado", "F"}, {"Cliente", "00001"},
                                                {"Documento", "CR1"}, {"Tipo", "01"}, {"PP", "F"}});
    // LerAnalitico gets no "today": a receipt date on day 30 already takes the title out, whereas
    // the synthetic report keeps such a title as open.
    this->inserir(QStringLiteral("CAReceber"), {{"Vencimento", diaFF(17)}, {"Valor", 50.0}, {"Cancelado", "F"},
                                                {"Recebimento", diaFF(30)}, {"Documento", "FUTURO"}});
    this->inserir(QStringLiteral("CAReceber"), {{"Vencimento", diaFF(17)}, {"Valor", 70.0}, {"Cancelado", "F"},
                                                {"DataVendaCredito", diaFF(2)}, {"Documento", "VENDIDO"}});
    // Sixty characters, to show that the list cuts the notes at 50.
    this->inserir(QStringLiteral("Contratos"), {{"Vencimento", diaFF(16)}, {"Valor", 20.0}, {"Cliente", "00001"},
                                                {"Documento", "CT1"}, {"Observacoes", QString(60, u'x')}});

    report::MemoryDataSource l = fe::LerAnalitico(this->d, diaFF(16), diaFF(17), reaisFF(1000));
    // Ordered by due date and, within day 16, forecast, payable, receivable. CR1 comes last
    // because it falls due on day 17.
    EXPECT_EQ(valoresCampo(l, QStringLiteral("Documento")), (QStringList{"PV1", "NF1", "CT1", "CR1"}));
    // The origins are padded with blanks to nine characters, the length of "Previsões", and the
    // comparison includes those blanks.
    EXPECT_EQ(valoresCampo(l, QStringLiteral("Origem")),
              (QStringList{"Previsões", "CAP      ", "CAR      ", "CAR      "}));
    EXPECT_EQ(valoresCampo(l, QStringLiteral("ER")), (QStringList{"Não", "Sim", "Não", "Não"}));
    // valoresCampo left the cursor past the last row, so it goes back to the first; the next step
    // reaches NF1.
    l.first();
    l.next();
    // For a payable the history is the supplier's name and the note is the description of its
    // Tipo, "01" = "Boleto", both looked up through codes.
    EXPECT_EQ(l.value(QStringLiteral("Historico")).toString(), u"Pneus Sul");
    EXPECT_EQ(l.value(QStringLiteral("Observacoes")).toString(), u"Boleto");
    EXPECT_EQ(l.value(QStringLiteral("Valor")).value<Currency>(), reaisFF(400));
    // A running balance in list order: 1000 - 60 of PV1 - 400 of NF1 = 540.
    EXPECT_EQ(l.value(QStringLiteral("Saldo")).value<Currency>(), reaisFF(1000 - 60 - 400));
    l.next();
    EXPECT_EQ(l.value(QStringLiteral("Observacoes")).toString().size(), 50);
    EXPECT_EQ(fe::LerAnalitico(this->d, diaFF(17), diaFF(17), {}).rowCount(), 1);

    TFPar_FichaEspelho w(this->d);
    EXPECT_EQ(w.CBTipo->currentText(), u"Sintético");
    QStringList textos;
    // The text is added before the picture is taken, so the pictures are numbered from 1 in the
    // order of the runs.
    w.mostrar = [&](report::Report& r) {
        textos << relatoriosteste::TextoPdf(r);
        relatoriosteste::Foto(r, QStringLiteral("81-ficha-espelho-%1").arg(textos.size()));
    };
    w.show();
    relatoriosteste::Foto(w, QStringLiteral("81-TFPar_FichaEspelho"));
    RespostasRoteirizadas respostas;
    // Start after end: the run has to stop with the message and print nothing.
    w.DTPInicio->setDate(diaFF(17));
    w.DTPFinal->setDate(diaFF(16));
    w.Executar();
    ASSERT_EQ(respostas.textos().size(), 1);
    EXPECT_EQ(respostas.textos().first(), fe::MensagemPeriodo);
    EXPECT_TRUE(textos.isEmpty());
    w.DTPInicio->setDate(diaFF(16));
    w.DTPFinal->setDate(diaFF(17));
    w.Executar();
    w.CBTipo->setCurrentText(fe::Analitico);
    w.Executar();
    // The switch is marked while the window is already open, so the run itself has to pick it up.
    // The third text must then carry the extra columns.
    perfil::Marcar(78);
    w.CBTipo->setCurrentText(fe::Sintetico);
    w.Executar();
    ASSERT_EQ(textos.size(), 3);
    EXPECT_TRUE(textos[0].contains(u"Ficha espelho (sintética)"));
    EXPECT_TRUE(textos[0].contains(u"Saldo das operações financeiras:"));
    EXPECT_TRUE(textos[0].contains(u"segunda-feira")) << textos[0].toStdString();   // 16/03/2026
    EXPECT_TRUE(textos[1].contains(u"Ficha financeira (analítica)"));
    EXPECT_TRUE(textos[1].contains(u"Total não ER:"));
    EXPECT_TRUE(textos[1].contains(u"Pneus Sul"));
    EXPECT_FALSE(textos[1].contains(u"SEMCOMPRA"));
    EXPECT_TRUE(textos[2].contains(u"Baixados(Data futura)"));
    EXPECT_TRUE(textos[2].contains(u"Unibanco"));
}

// ---- pending interest and monthly expenses

TYPED_TEST(Fichas, JurosPendentesOfTheFirstClientOfAName)
{
    // The same name under two codes, the higher one inserted first, so that "first client" means
    // the lowest code and not the oldest row. The apostrophe would end a quoted SQL text early if
    // the name were pasted into the statement as it is.
    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00007"}, {"Nome", "José D'Ávila"}});
    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00003"}, {"Nome", "José D'Ávila"}});
    // Adds a receivable of 12,50, by default an unpaid one of origin "JU". The calls with "CR" or
    // with a receipt date make rows the report must leave out.
    const auto ju = [this](const char* cli, const char* doc, int venc, const char* origem = "JU", QVariant receb = {}) {
        this->inserir(QStringLiteral("CAReceber"), {{"Cliente", cli}, {"Documento", doc}, {"Vencimento", diaFF(venc)},
                                                    {"Emissao", diaFF(1)}, {"Valor", 12.5}, {"Origem", origem},
                                                    {"Recebimento", receb}, {"Cancelado", "F"}});
    };
    ju("00007", "J7", 5);
    ju("00003", "J3B", 9);
    ju("00003", "J3A", 4);
    ju("00003", "NJ", 4, "CR");
    ju("00003", "PAGO", 4, "JU", diaFF(6));
    EXPECT_EQ(finance::juros::PrimeiroClienteDoNome(this->d, QStringLiteral("José D'Ávila")), u"00003");
    report::MemoryDataSource todos = finance::juros::Ler(this->d);
    // By due date across clients: days 4, 5 and 9. "NJ" has another origin and "PAGO" is already
    // received.
    EXPECT_EQ(valoresCampo(todos, QStringLiteral("Documento")), (QStringList{"J3A", "J7", "J3B"}));

    TFPar_JurosPendentes w(this->d);
    EXPECT_EQ(w.CBClientes->currentText(), u"Todos");
    EXPECT_EQ(w.CBClientes->count(), 3);   // "Todos", the partner and the shared name once
    w.CBClientes->setCurrentText(QStringLiteral("José D'Ávila"));
    QString texto;
    w.mostrar = [&](report::Report& r) {
        texto = relatoriosteste::TextoPdf(r);
        relatoriosteste::Foto(r, QStringLiteral("81-juros-pendentes"));
    };
    w.show();
    relatoriosteste::Foto(w, QStringLiteral("81-TFPar_JurosPendentes"));
    w.Executar();
    EXPECT_TRUE(texto.contains(u"Juros pendentes"));
    EXPECT_TRUE(texto.contains(u"J3A"));
    EXPECT_TRUE(texto.contains(u"J3B"));
    // The name resolves to client "00003" alone, so J7 of "00007" is missing and the total is 2 x
    // 12,50 = 25,00.
    EXPECT_FALSE(texto.contains(u"J7"));
    EXPECT_TRUE(texto.contains(u"R$ 25,00")) << texto.toStdString();
}

TEST(DespesasMensaisMeses, TwelveMonthsOfTheRealCalendar)
{
    // The twelve full months before the month of the given date: any day of January 2025 gives
    // January to December 2024.
    auto m = dm::Meses(QDate(2025, 1, 20));
    EXPECT_EQ(m.front().inicio, QDate(2024, 1, 1));
    EXPECT_EQ(m.back().fim, QDate(2024, 12, 31));
    EXPECT_EQ(m[1].fim, QDate(2024, 2, 29));   // leap February
    EXPECT_EQ(m.front().nome, u"Janeiro");
    EXPECT_EQ(m.back().nome, u"Dezembro");
    // A range across the turn of the year, March 2023 to February 2024. Its last month ends on the
    // 29th, while the one computed from March 2025 ends on the 28th.
    m = dm::Meses(QDate(2024, 3, 5));
    EXPECT_EQ(m.front().inicio, QDate(2023, 3, 1));
    EXPECT_EQ(m.back().inicio, QDate(2024, 2, 1));
    EXPECT_EQ(m.back().fim, QDate(2024, 2, 29));
    EXPECT_EQ(m.front().nome, u"Março");
    EXPECT_EQ(dm::Meses(QDate(2025, 3, 5)).back().fim, QDate(2025, 2, 28));
}

TYPED_TEST(Fichas, DespesasMensaisSumsByAccountPrefix)
{
    // Adds an account. Movimento "F" marks a heading, which adds up the accounts below it, and "T"
    // one that takes postings.
    const auto conta = [this](const char* cod, const char* desc, const char* mov, QVariant limite = {}, const char* tipo = "T") {
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", cod}, {"Descricao", desc}, {"Movimento", mov},
                                                   {"TipoDespesa", tipo}, {"Limite", limite}});
    };
    conta("1", "Despesas gerais", "F");
    conta("1.1", "Administração", "F");
    conta("1.1.1", "Aluguel", "T", 500.0);
    // "1.10" begins with the text "1.1" but is not below it. The pair shows that the prefix has to
    // end at a dot; otherwise Administração would also take the tyres.
    conta("1.10", "Pneus", "T");
    // The set-up made the system's own account "AU"; the test gives it
    // its own description.
    this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
    conta("AU", "Transferências", "T");
    conta("2", "Receitas", "T", {}, "F");
    const auto gasto = [this](const char* cod, QDateTime data, double valor, const char* canc = "F") {
        this->caixa("01", data, valor, "0001", {{"Despesa", cod}, {"Cancelado", canc}});
    };
    // At 18:00 on the last day of the month, so the month has to reach the end of that day. The
    // next row, at midnight, already belongs to March.
    gasto("1.1.1", QDateTime(QDate(2024, 2, 29), QTime(18, 0)), -100);   // last day of a leap February
    gasto("1.1.1", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), -40);      // next month
    gasto("1.10", QDateTime(QDate(2024, 2, 10), QTime(9, 0)), -30);
    gasto("1.10", QDateTime(QDate(2024, 2, 11), QTime(9, 0)), -999, "T");
    gasto("1.1.1", QDateTime(QDate(2025, 1, 5), QTime(9, 0)), -7);       // the current month: out

    const dm::Tabela t = dm::Ler(this->d, QDate(2025, 1, 20));
    QStringList codigos;
    for (const dm::Linha& l : t.linhas) codigos << l.despesa;
    EXPECT_EQ(codigos, (QStringList{"1", "1.1", "1.1.1", "1.10"}));
    // Finds a row by its code and returns a copy. An unknown code gives an empty Linha instead of
    // stopping the test.
    const auto linha = [&](const char* c) {
        for (const dm::Linha& l : t.linhas)
            if (l.despesa == QLatin1String(c)) return l;
        return dm::Linha{};
    };
    // Index 1 is February 2024, as the twelve months start in January. Debits are posted as
    // negative amounts and shown as positive ones.
    EXPECT_EQ(linha("1.1").meses[1], reaisFF(100));     // takes 1.1.1, not 1.10
    EXPECT_EQ(linha("1").meses[1], reaisFF(130));
    EXPECT_EQ(linha("1.10").meses[1], reaisFF(30));
    EXPECT_EQ(linha("1.1.1").meses[2], reaisFF(40));
    EXPECT_FALSE(linha("1.10").meses[2].has_value());  // blank month
    // The sum of 100 + 40 is divided by all twelve months, not by the two that have postings.
    EXPECT_EQ(linha("1.1.1").media, reaisFF(11.67));   // 140 / 12 = 11,6666...
    EXPECT_TRUE(linha("1").sintetica);
    EXPECT_EQ(linha("1.1.1").limite.template value<Currency>(), reaisFF(500));
    // The column totals count each posting once.
    EXPECT_EQ(t.totais[1], reaisFF(130));
    EXPECT_EQ(t.totais[2], reaisFF(40));

    QString texto;
    finance::DespesasMensais(this->d, QDate(2025, 1, 20), [&](report::Report& r) {
        texto = relatoriosteste::TextoPdf(r);
        relatoriosteste::Foto(r, QStringLiteral("81-dre-mensais"));
    });
    EXPECT_TRUE(texto.contains(u"DRE mensais"));
    EXPECT_TRUE(texto.contains(u"Fevereiro"));
    EXPECT_TRUE(texto.contains(u"01/01/2024 - 31/12/2024"));
    EXPECT_TRUE(texto.contains(u"Despesas"));
    EXPECT_TRUE(texto.contains(u"130,00"));
}
