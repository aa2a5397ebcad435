// The accounting closing on every back-end: the balance at both dates, the
// period's sums and the derived amounts.
#include "core/JanelasAbertas.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/FechamentoContabil.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UBalanco.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QPointer>
#include <QLineEdit>
#include <QToolButton>

using bancoteste::Todos;
using finance::fechamento::Resultado;

namespace {
Currency reaisFechamento(double v) { return Currency::fromDouble(v); }
// Takes "dd/MM" and puts it in 2026 at 10:00. The hour matters for columns that hold a time: a row
// on the closing day lies after midnight and must still count as that day.
QDateTime diaFechamento(const char* t)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(t) + "/2026", "dd/MM/yyyy"), QTime(10, 0));
}
}

template <class B>
class Fechamento : public coreteste::BancoAplicacao<B> {
protected:
    Fechamento()
        : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas,
                                        receivables::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip inside the base SetUp only returns from that function; without this check the
        // inserts would run on a database that was not set up.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        // TipoDespesa decides what counts as an expense: "T" does, "F" on the next account does
        // not.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.1"}, {"Descricao", "Aluguel"}, {"TipoDespesa", "T"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Receita"}, {"TipoDespesa", "F"}});
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "Transferência"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Sócio"}, {"CCorrente", "T"}});
        // Stock is valued at Custo, so P1 costs 10 here while the tests buy it at 8, which tells
        // the two prices apart. S1 is a service with a cost of 99, so counting it by mistake would
        // show clearly.
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Custo", 10.0}, {"Servico", "F"}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "S1"}, {"Custo", 99.0}, {"Servico", "T"}});
    }
    // A date left out is not inserted at all, so without recebimento the receivable stays open.
    // The venda date marks it as sold on credit from that day.
    void receber(double valor, const char* emissao, const char* recebimento = nullptr, const char* venda = nullptr,
                 const char* origem = "")
    {
        bancoteste::Valores v{{"Valor", valor}, {"Emissao", diaFechamento(emissao).date()}, {"Origem", origem}};
        if (recebimento) v.insert("Recebimento", diaFechamento(recebimento).date());
        if (venda) v.insert("DataVendaCredito", diaFechamento(venda).date());
        this->inserir(QStringLiteral("CAReceber"), v);
    }
    // Like receber, a payable without a payment date stays open.
    void pagar(double valor, const char* emissao, const char* pagamento = nullptr)
    {
        bancoteste::Valores v{{"Valor", valor}, {"Emissao", diaFechamento(emissao).date()}, {"Origem", ""}};
        if (pagamento) v.insert("Pagamento", diaFechamento(pagamento).date());
        this->inserir(QStringLiteral("CAPagar"), v);
    }
    // The caller gives the sign: money going out is negative. The optional cc is a client code and
    // makes the row a current-account movement.
    void caixa(double valor, const char* data, const char* despesa = nullptr, const char* historico = "Lançamento",
               const char* cc = nullptr)
    {
        bancoteste::Valores v{{"Valor", valor}, {"Data", diaFechamento(data)}, {"Operacao", "01"}, {"Historico", historico}};
        if (despesa) v.insert("Despesa", despesa);
        if (cc) v.insert("CCorrente", cc);
        this->inserir(QStringLiteral("Caixa"), v);
    }
    // The quantity carries its own sign, negative for "Saída". The chave ties an entry to its row
    // in Compras, so several entries can share one purchase.
    void estoque(const char* tipo, const char* produto, double q, double preco, const char* data, const char* chave = "")
    {
        this->inserir(QStringLiteral("Estoque"), {{"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto}, {"Quantidade", q},
                                                  {"Preco", preco}, {"Data", diaFechamento(data)}, {"Faturado", "1"},
                                                  {"Chave1", chave}});
    }
    // The first argument is the previous date and the second the balance date.
    Resultado calcular(const char* a, const char* d)
    {
        // The parameter d hides the member of the same name, so this->d is the database and d the
        // date text.
        return finance::fechamento::Calcular(this->d, diaFechamento(a).date(), diaFechamento(d).date());
    }
};
TYPED_TEST_SUITE(Fechamento, Todos);

TYPED_TEST(Fechamento, EqualDatesLeaveThePeriodEmpty)
{
    this->receber(1000, "01/02");
    this->caixa(500, "01/02");
    this->estoque("Entrada", "P1", 2, 8, "01/02");
    const Resultado r = this->calcular("31/03", "31/03");
    // An empty period must leave these sums without a value, which is not the same as a sum of
    // zero.
    for (const auto* s : {&r.somas.baixasCar, &r.somas.baixasCap, &r.somas.despesas, &r.somas.vendas, &r.somas.compras})
        EXPECT_FALSE(s->has_value());
    EXPECT_FALSE(r.somas.cap.has_value());
    // 1000 receivable + 500 cash + 2 units at cost 10 = 1520; the purchase price of 8 plays no
    // part.
    EXPECT_EQ(r.balanco, reaisFechamento(1520));
    EXPECT_EQ(r.lucro, Currency());
    EXPECT_EQ(r.total, r.balanco);
    EXPECT_EQ(r.balancoAnterior, r.balanco);
    EXPECT_EQ(r.conciliacao, Currency());
}

TYPED_TEST(Fechamento, BalancesAndPeriodSums)
{
    // Receivables: open, dated D, dated A and received in the period, sold as
    // credit on D, of origin "CA", received on A.
    this->receber(1000, "01/02");
    this->receber(200, "31/03");
    this->receber(300, "28/02", "15/03");
    this->receber(400, "01/02", nullptr, "31/03");
    this->receber(150, "01/02", "10/03", nullptr, "CA");
    this->receber(50, "01/02", "28/02");
    // Cash: a row on A, an expense on D, a transfer, discount and surcharge
    // rows, an account that is not an expense, a current-account row.
    this->caixa(500, "28/02");
    this->caixa(-100, "31/03", "3.1");
    this->caixa(-30, "10/03", "AU");
    this->caixa(-20, "10/03", "3.1", "Desconto(NF 10)");
    this->caixa(-10, "11/03", "3.1", "Acréscimo(NF 11)");
    this->caixa(-7, "12/03", "4.1");
    this->caixa(60, "05/03", nullptr, "Depósito do sócio", "00001");
    // Stock: an older entry, a purchase with three rows, a sale, a service.
    this->estoque("Entrada", "P1", 2, 8, "01/02");
    this->inserir(QStringLiteral("Compras"), {{"Chave", "C00001"}, {"ICMSubs", 5.0}});
    for (int i = 0; i < 3; ++i) this->estoque("Entrada", "P1", 1, 8, "10/03", "C00001");
    this->estoque("Saída", "P1", -1, 20.005, "20/03");
    this->estoque("Entrada", "S1", 4, 1, "20/03");
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "V00001"}, {"Emissao", diaFechamento("20/03")}, {"ICMSubstValor", 1.5}});
    // Payables: paid in the period, issued in the period.
    this->pagar(300, "01/02", "10/03");
    this->pagar(100, "15/03");

    const Resultado r = this->calcular("28/02", "31/03");
    const auto& s = r.somas;
    // Open on 31/03 are 1000 and 200. The 400 is out because it was sold on that very day, and the
    // others have been received.
    EXPECT_EQ(s.car.value_or(Currency()), reaisFechamento(1200));
    // On 28/02 the 1000, 300, 400 and 150 were open, 1850 in all. The 50 received that same day no
    // longer counts.
    EXPECT_EQ(s.carAnterior.value_or(Currency()), reaisFechamento(1850));
    // Only the 300. The period starts after the previous date, which leaves out the 50 received on
    // 28/02, and origin "CA" leaves out the 150.
    EXPECT_EQ(s.baixasCar.value_or(Currency()), reaisFechamento(300));
    // Every cash row counts here, the current-account one too: 500 - 100 - 30 - 20 - 10 - 7 + 60 =
    // 393.
    EXPECT_EQ(s.caixa.value_or(Currency()), reaisFechamento(393));
    EXPECT_EQ(s.caixaAnterior.value_or(Currency()), reaisFechamento(500));
    EXPECT_EQ(s.cc.value_or(Currency()), reaisFechamento(60));
    EXPECT_FALSE(s.ccAnterior.has_value());
    // Only the rent row of 31/03 is left: the transfer, the discount and surcharge rows and the
    // account of type "F" are not expenses.
    EXPECT_EQ(s.despesas.value_or(Currency()), reaisFechamento(-100));
    // P1 has 2 + 3 - 1 = 4 units at cost 10. The four units of the service S1 are left out.
    EXPECT_EQ(s.estoque.value_or(Currency()), reaisFechamento(40));
    EXPECT_EQ(s.estoqueAnterior.value_or(Currency()), reaisFechamento(20));
    // The sale brings 20.00 and the ICMSubstValor of its Vendas row another 1.50.
    EXPECT_EQ(s.vendas.value_or(Currency()), reaisFechamento(21.5));   // 20.005 rounds to 20.00
    // 3 x 8 + 5 = 29; adding the tax to each entry would give 39. The service entry is not a
    // purchase of goods here.
    EXPECT_EQ(s.compras.value_or(Currency()), reaisFechamento(29));    // ICMS 5 once for three rows
    EXPECT_EQ(s.cap.value_or(Currency()), reaisFechamento(100));
    EXPECT_EQ(s.capAnterior.value_or(Currency()), reaisFechamento(300));
    EXPECT_EQ(s.baixasCap.value_or(Currency()), reaisFechamento(300));
    // 1200 + 393 + 40 - 60 - 100 = 1473: the current-account money is already in the cash sum, so
    // it is taken off again.
    EXPECT_EQ(r.balanco, reaisFechamento(1473));
    // Sales less purchases plus the growth of the stock: 21.5 - 29 + (40 - 20) = 12.5.
    EXPECT_EQ(r.lucro, reaisFechamento(12.5));
    // The balance with the period's result taken back out: 1473 + 100 - 12.5 = 1560.5.
    EXPECT_EQ(r.total, reaisFechamento(1560.5));
    EXPECT_EQ(r.balancoAnterior, reaisFechamento(2070));
    // What remains against the previous balance: 1560.5 - 2070 = -509.5.
    EXPECT_EQ(r.conciliacao, reaisFechamento(-509.5));
    // Profit and expenses together: 12.5 - 100 = -87.5.
    EXPECT_EQ(r.resultado(), reaisFechamento(-87.5));
}

// Needs no database, since Derivar works on the sums alone. The cut goes toward zero: 0.0199 gives
// 0.01 where rounding would give 0.02, and -0.0199 gives -0.01 where rounding down would give
// -0.02.
TEST(FechamentoDerivado, ConciliationIsCutTowardZero)
{
    struct Caso {
        double car, cap;
        double conciliacao;
    };
    const Caso casos[] = {{0.0199, 0, 0.01}, {0, 0.0199, -0.01}, {1.239, 0, 1.23}, {0, 0, 0}};
    for (const Caso& c : casos) {
        Resultado r;
        // A zero in the table leaves the sum without a value, so Derivar must also cope with
        // missing sums.
        if (c.car) r.somas.car = reaisFechamento(c.car);
        if (c.cap) r.somas.cap = reaisFechamento(c.cap);
        finance::fechamento::Derivar(r);
        EXPECT_EQ(r.conciliacao, reaisFechamento(c.conciliacao)) << c.car << ' ' << c.cap;
    }
}

TYPED_TEST(Fechamento, WindowComputesOnLeavingThePreviousDateAndThenPrints)
{
    this->receber(1000, "01/02");
    this->caixa(-100, "15/03", "3.1");
    RespostasRoteirizadas respostas;
    TFBalanco janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    int impressos = 0;
    QStringList texto;
    // Takes the place of the printing step, so the test gets the finished report and can count the
    // calls and read its text.
    janela.Imprimir = [&](report::Report& r) {
        ++impressos;
        texto = r.textLines();
        // Image and PDF are written only when this variable names a folder; a normal run leaves no
        // files.
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) {
            const QDir pasta(qEnvironmentVariable("PRADOMERIS_CAPTURA"));
            r.renderPage(0, 110).save(pasta.filePath(QStringLiteral("71-fechamento.png")));
            r.exportPdf(pasta.filePath(QStringLiteral("71-fechamento.pdf")));
        }
    };
    EXPECT_FALSE(janela.SpeedButton12->isEnabled());   // nothing to print yet
    // A text that is not a date computes nothing.
    janela.EBalanco->setText(QStringLiteral("31/13/2026"));
    janela.EAnterior->setText(QStringLiteral("28/02/2026"));
    // Setting the text by code does not emit editingFinished, so the calculation is called
    // directly here.
    EXPECT_FALSE(janela.CriarValores());
    EXPECT_EQ(respostas.ultimo(), QStringLiteral("Data do balanço inválida."));
    EXPECT_FALSE(janela.SpeedButton12->isEnabled());
    janela.EBalanco->setText(QStringLiteral("31/03/2026"));
    janela.EAnterior->setFocus();
    // Emitted by hand to stand for the user leaving the field, which is what starts the
    // calculation.
    emit janela.EAnterior->editingFinished();
    EXPECT_TRUE(janela.SpeedButton12->isEnabled());
    // 1000 receivable less the 100 spent on 15/03.
    EXPECT_TRUE(janela.MBalanco->text().contains(QStringLiteral("900,00")));
    EXPECT_TRUE(janela.MConciliacao->text().contains(QStringLiteral("0,00")));
    // The receivable is open at both dates, so the first two sums show the same amount.
    EXPECT_TRUE(janela.Somas[0]->text().contains(QStringLiteral("1.000,00")));
    EXPECT_TRUE(janela.Somas[1]->text().contains(QStringLiteral("1.000,00")));
    EXPECT_TRUE(janela.Somas[4]->text().isEmpty());   // "C/C" without rows
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        janela.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("71-fechamento-janela.png")));
    janela.SpeedButton12->click();
    EXPECT_EQ(impressos, 1);
    const QString t = texto.join(u'\n');
    for (const char* esperado : {"Balanço - fechamento contábil", "28/02/2026 - 31/03/2026", "Contas a receber:",
                                 "Caixa / banco:", "Despesas:", "Conciliação:", "Resultado:"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
}

TYPED_TEST(Fechamento, PopUpCloseFreesTheWindowAndItsSingleInstance)
{
    // On the heap because closing deletes the window; the QPointer turns null when that happens,
    // which is how the test sees it.
    QPointer<TFBalanco> janela = new TFBalanco(this->d);
    janelas::Lembrar(QStringLiteral("TFBalanco"), janela);
    ASSERT_TRUE(janelateste::Abrir(*janela));
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFBalanco")), janela.data());
    ASSERT_EQ(janela->Fechar1->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(janela->Fechar1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_TRUE(janela->actions().contains(janela->Fechar1));   // shown by the right button
    janela->EBalanco->setFocus();
    janela->Fechar1->trigger();
    // Without a running event loop a deferred delete would stay queued, so it is delivered here
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    // The register must not keep a pointer to the deleted window, or the next opening would be
    // given a dead one.
    EXPECT_EQ(janelas::Aberta(QStringLiteral("TFBalanco")), nullptr);
}
