// The settlement dialog as the clerk fills it: its start values, each of
// its messages, the partial and over-payment questions, and the chart
// choices of interest and discount.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UConfOperacao.h"
#include "sales/TabelasVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

Currency reaisDialogo(double v) { return Currency::fromDouble(v); }

// Reads the items in display order, so comparing the list checks the sorting as well as the
// content.
QStringList itensDe(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

}

template <class B>
class ConfOperacao : public coreteste::BancoAplicacao<B> {
protected:
    ConfOperacao()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas}, true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts would still run on a database that was not prepared.
        if (this->IsSkipped()) return;
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO"}});
        this->inserir("Despesas", {{"Despesa", "3.1"}, {"Descricao", "Receita de Vendas"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
        this->inserir("Despesas", {{"Despesa", "3.2"}, {"Descricao", "Fretes"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
        // Differs from the two accounts above in TipoDespesa, "T" instead of "F". The expected
        // chart lists below hold "Fretes" and "Receita de Vendas" but not "Aluguel", so this row
        // proves the filter.
        this->inserir("Despesas", {{"Despesa", "4.1"}, {"Descricao", "Aluguel"}, {"Movimento", "T"}, {"TipoDespesa", "T"}});
        this->inserir("Cad_GruposDespesas", {{"Grupo", "0001"}, {"Descricao", "Matriz"}});
    }

    // Builds a new dialog over the seeded rows and hands its ownership to the caller. The callback
    // captures the fixture, so the dialog must not outlive the test; the tests keep it in a local
    // variable.
    std::unique_ptr<TFConfOperacao> dialogo(double total, bool clientesDiferentes = false)
    {
        TFConfOperacao::Entrada e;
        e.total = reaisDialogo(total);
        e.clientesDiferentes = clientesDiferentes;
        auto d = std::make_unique<TFConfOperacao>(this->d, e);
        // The chart choice answers from the test's queue: an account, or
        // nothing for a cancelled choice.
        d->EscolherPlanoContas = [this]() -> std::optional<QString> {
            // Counted before the queue is looked at, so a cancelled choice counts too.
            ++escolhas;
            // An empty queue answers like a cancelled choice, so a test that never fills contas
            // gets no account.
            if (contas.isEmpty()) return std::nullopt;
            return contas.takeFirst();
        };
        return d;
    }

    // Answers in the order the dialog asks: interest first, then discount. An entry may itself be
    // nullopt, which cancels that one choice and leaves the next answer in place.
    QList<std::optional<QString>> contas;
    int escolhas = 0;
};
TYPED_TEST_SUITE(ConfOperacao, bancoteste::Todos);

TYPED_TEST(ConfOperacao, StartValuesFollowTheRegistersRightsAndProfiles)
{
    // Must come before dialogo(), since the finished dialog is expected to have the discount field
    // already disabled.
    this->semDireito << QStringLiteral("Comissoes");
    {
        auto d = this->dialogo(1234.56);
        EXPECT_EQ(d->windowTitle(), u"Parâmetros");
        // Sorted by description, not by code: BANCO comes before CAIXA although its code is
        // higher. Index 1 is therefore operation "01".
        EXPECT_EQ(itensDe(d->CBOperacao), (QStringList{"02 - BANCO", "01 - CAIXA"}));
        EXPECT_EQ(d->CBOperacao->currentIndex(), 0);
        EXPECT_EQ(itensDe(d->CBRecebimento), (QStringList{"BOLETO", "DINHEIRO", "Não alterar"}));
        EXPECT_EQ(d->CBRecebimento->currentText(), u"Não alterar");
        // "Não alterar" is sorted in among the accounts, here between the two, so its position
        // depends on the descriptions. Select it by text, not by index.
        EXPECT_EQ(itensDe(d->CBPlanoContas), (QStringList{"Fretes", "Não alterar", "Receita de Vendas"}));
        EXPECT_EQ(d->CBPlanoContas->currentText(), u"Não alterar");
        EXPECT_EQ(d->CBCentroCustos->currentText(), u"Não alterar");
        EXPECT_EQ(d->EValor->text(), u"R$ 1.234,56");
        EXPECT_FALSE(d->EValor->isReadOnly());
        // "R$ 1.234,56" has exactly 11 characters, counting the symbol, the space and both
        // separators.
        EXPECT_EQ(d->EValor->maxLength(), 11);   // the total shown whole
        EXPECT_EQ(d->EObservacoes->maxLength(), 100);
        EXPECT_EQ(d->DTPData->date(), QDate::currentDate());
        EXPECT_FALSE(d->CBComprovante->isChecked());
        // The dialog is never shown, so isVisible() would be false for every widget. isHidden() is
        // true only for one hidden explicitly.
        EXPECT_TRUE(d->CBPlanoContas->isHidden());
        EXPECT_FALSE(d->EDesconto->isEnabled());   // the user lacks "Comissoes"
    }
    this->semDireito.clear();
    perfil::Iniciar(69);
    {
        auto d = this->dialogo(-50);
        EXPECT_TRUE(d->EDesconto->isEnabled());
        EXPECT_TRUE(d->EValor->isReadOnly());      // a credit is settled whole
        EXPECT_EQ(d->EValor->focusPolicy(), Qt::NoFocus);
        // Under this profile the list has no "Não alterar" entry, and an account is preselected
        // instead.
        EXPECT_EQ(itensDe(d->CBPlanoContas), (QStringList{"Fretes", "Receita de Vendas"}));
        EXPECT_EQ(d->CBPlanoContas->currentText(), u"Receita de Vendas");
    }
    perfil::Iniciar(67);
    auto d = this->dialogo(10);
    // In the same format 10 reads "R$ 10,00", 8 characters, yet the limit is 10: it does not
    // shrink to the length of a short total.
    EXPECT_EQ(d->EValor->maxLength(), 10);
    EXPECT_FALSE(d->CBPlanoContas->isHidden());
    EXPECT_FALSE(d->LPlanoContas->isHidden());
}

TYPED_TEST(ConfOperacao, EachMessageKeepsTheDialogOpen)
{
    this->conceder(Direito::BaixaCARContratos);
    // One row is what the clerk types, the buttons he answers and the outcome. An empty mensagem
    // means that no message may appear, while an empty titulo only leaves the title unchecked.
    // valorMaior is compared only in confirmed rows.
    struct Caso {
        const char *valor, *juros, *desconto;
        bool clientesDiferentes;
        QList<ui::Botao> respostas;
        QString mensagem, titulo;
        bool confirmado, valorMaior;
    };
    // The total is 100 in every row. 99,99 is one cent short and asks about a partial settlement;
    // 130 asks about the excess, 130 - 100 = 30,00, and 1.130,00 gives 1.030,00. The row with 0,50
    // interest and 1,50 discount closes without a question, so the value alone is compared with
    // the total, not the value plus interest less discount.
    const QList<Caso> casos = {
        {"", "", "", false, {}, "'' não é um valor válido para Valor.", "", false, false},
        {"R$ ", "", "", false, {}, "'R$' não é um valor válido para Valor.", "", false, false},
        {"100", "x", "", false, {}, "Valor dos juros inválido", "", false, false},
        // A letter in the interest or the discount: refused, not read without it.
        {"100", "5,5a", "", false, {}, "Valor dos juros inválido", "", false, false},
        {"100", "", "1x0,00", false, {}, "Valor dos descontos inválido", "", false, false},
        {"100a", "", "", false, {}, "'100a' não é um valor válido para Valor.", "", false, false},
        {"100", "", "abc", false, {}, "Valor dos descontos inválido", "", false, false},
        // Cents only: more places are refused, never read as thousands; a
        // point groups thousands only; no sign, no "nan".
        {"100", "", "1,500", false, {}, "Valor dos descontos inválido", "", false, false},
        {"100", "0,005", "", false, {}, "Valor dos juros inválido", "", false, false},
        {"12,345", "", "", false, {}, "'12,345' não é um valor válido para Valor.", "", false, false},
        {"100", "", "10.00", false, {}, "Valor dos descontos inválido", "", false, false},
        {"100", "nan", "", false, {}, "Valor dos juros inválido", "", false, false},
        {"100", "", "-3,00", false, {}, "Valor dos descontos inválido", "", false, false},
        {"-100", "", "", false, {}, "'-100' não é um valor válido para Valor.", "", false, false},
        // Past what an amount holds: refused, never a program ended.
        {"100", "999999999999999,99", "", false, {}, "Valor dos juros inválido", "", false, false},
        {"R$ 100,00", "R$ 0,50", "1,50", false, {}, "", "", true, false},
        {"100,00", "", "", false, {}, "", "", true, false},
        {"100", "", "", false, {}, "", "", true, false},
        {"99,99", "", "", false, {ui::Botao::Nao}, "Confirma a baixa parcial ?", "", false, false},
        {"99,99", "", "", false, {ui::Botao::Sim}, "Confirma a baixa parcial ?", "", true, false},
        {"130", "", "", true, {}, "Não é possível baixar títulos de clientes diferentes com um valor a maior!", "INFORMAÇÃO", false, false},
        {"130", "", "", false, {ui::Botao::Nao},
         "Você está tentando baixar este(s) título(s) com o valor a maior, a diferença no valor de R$ 30,00 será lançada "
         "na conta corrente do cliente. Tem certeza que deseja continuar?", "CONFIRMAÇÃO", false, false},
        {"1.130,00", "", "", false, {ui::Botao::Sim},
         "Você está tentando baixar este(s) título(s) com o valor a maior, a diferença no valor de R$ 1.030,00 será lançada "
         "na conta corrente do cliente. Tem certeza que deseja continuar?", "CONFIRMAÇÃO", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        // A new dialog for each row, so no result or typed text carries over from the row before.
        auto d = this->dialogo(100, c.clientesDiferentes);
        d->EValor->setText(QString::fromUtf8(c.valor));
        d->EJuros->setText(QString::fromUtf8(c.juros));
        d->EDesconto->setText(QString::fromUtf8(c.desconto));
        // Created inside the loop, so ultimo() cannot return the message of an earlier row.
        RespostasRoteirizadas respostas;
        for (ui::Botao b : c.respostas) respostas.responder(b);
        d->BBOKClick();
        EXPECT_EQ(respostas.ultimo(), c.mensagem);
        if (!c.titulo.isEmpty()) { EXPECT_EQ(respostas.ultimoTitulo(), c.titulo); }
        EXPECT_EQ(d->Resultado().has_value(), c.confirmado);
        // A QDialog that was never closed also reports Rejected, as its result starts at 0, so
        // this holds for a refused row whose dialog stays open.
        EXPECT_EQ(d->result(), c.confirmado ? QDialog::Accepted : QDialog::Rejected);
        if (c.confirmado) { EXPECT_EQ(d->Resultado()->valorMaior, c.valorMaior); }
    }
}

TYPED_TEST(ConfOperacao, ValuesHandedBackWithTheAccountsOfInterestAndDiscount)
{
    this->conceder(Direito::BaixaCARContratos);
    struct Caso {
        const char* nome;
        QList<std::optional<QString>> contas;
        double juros, desconto;
        QString planoJuros, planoDesconto;
    };
    // All rows type 5,00 interest and 10,00 discount. Cancelling the account of one brings its
    // amount back as 0 with an empty account, while the other keeps its amount and account.
    const QList<Caso> casos = {
        {"ambas escolhidas", {QString("3.2"), QString("3.1")}, 5, 10, "3.2", "3.1"},
        {"juros cancelado", {std::nullopt, QString("3.1")}, 0, 10, "", "3.1"},
        {"desconto cancelado", {QString("3.2"), std::nullopt}, 5, 0, "3.2", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto d = this->dialogo(100);
        // Replaces the whole queue, and the counter restarts with it, so each row can expect
        // exactly two choices.
        this->contas = c.contas;
        this->escolhas = 0;
        d->DTPData->setDate(QDate(2026, 6, 15));
        d->CBOperacao->setCurrentIndex(1);
        // Chosen by description; the result must carry the codes. BOLETO comes back as "02",
        // Fretes as "3.2" and Matriz as "0001".
        d->CBRecebimento->setCurrentText(QStringLiteral("BOLETO"));
        d->CBPlanoContas->setCurrentText(QStringLiteral("Fretes"));
        d->CBCentroCustos->setCurrentText(QStringLiteral("Matriz"));
        d->EDocumento->setText(QStringLiteral("DOC 1"));
        d->EObservacoes->setText(QStringLiteral("obs"));
        d->EJuros->setText(QStringLiteral("5,00"));
        d->EDesconto->setText(QStringLiteral("10,00"));
        d->CBComprovante->setChecked(true);
        RespostasRoteirizadas respostas;
        d->BBOKClick();
        // EValor keeps its start value, the full total of 100, so neither the partial nor the
        // over-payment question may come up.
        EXPECT_TRUE(respostas.textos().isEmpty());
        // Stops the test here if there is no result, because the lines below dereference it.
        ASSERT_TRUE(d->Resultado());
        // Two choices even in the cancelled rows: cancelling the interest account does not skip
        // the question for the discount.
        EXPECT_EQ(this->escolhas, 2);
        const receivables::ParametrosBaixa& p = *d->Resultado();
        EXPECT_EQ(p.dataBaixa, QDate(2026, 6, 15));
        EXPECT_EQ(p.operacao, u"01");
        EXPECT_EQ(p.tipoRecebimento, u"02");
        EXPECT_EQ(p.planoContas, u"3.2");
        EXPECT_EQ(p.centroCustosEscolhido, u"0001");
        EXPECT_EQ(p.documento, u"DOC 1");
        EXPECT_EQ(p.observacao, u"obs");
        EXPECT_EQ(p.valor, reaisDialogo(100));
        EXPECT_EQ(p.juros, reaisDialogo(c.juros));
        EXPECT_EQ(p.desconto, reaisDialogo(c.desconto));
        EXPECT_EQ(p.planoJuros, c.planoJuros);
        EXPECT_EQ(p.planoDesconto, c.planoDesconto);
        EXPECT_TRUE(p.imprimirComprovante);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    // Cancelling, by the button or by Escape, hands nothing back.
    auto d = this->dialogo(100);
    d->BBCancelar->click();
    EXPECT_FALSE(d->Resultado());
    auto e = this->dialogo(100);
    // Sends the key to the dialog itself, to cover the way out that does not pass through the
    // button.
    janelateste::tecla(e.get(), Qt::Key_Escape);
    EXPECT_EQ(e->result(), QDialog::Rejected);
    EXPECT_FALSE(e->Resultado());
}
