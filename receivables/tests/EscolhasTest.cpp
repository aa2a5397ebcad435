// The choice dialogs as a clerk uses them: the lists they show, the branch
// and account refill, and what "OK" and "Cancelar" hand back.
#include "core/testsupport/BancoAplicacao.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UConfOperacao2.h"
#include "receivables/UConfPlanosContas.h"
#include "receivables/UConfRecebimento.h"
#include "receivables/UConfTransportador.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace {

// Returns the texts in list order with repeats kept, so comparing with a QStringList checks order
// and duplicates as well as content.
QStringList itensEscolha(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

}

template <class B>
class Escolhas : public coreteste::BancoAplicacao<B> {
protected:
    Escolhas() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}

    void operacoes()
    {
        // One description with two branches, one without branch, one whose
        // account number is NULL.
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        // Branch 1234 goes in before 0001, so the sorted lists the tests expect cannot come from
        // insertion order.
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO X"}, {"Agencia", "1234"}, {"CC", "9999"}});
        this->inserir("Operacoes", {{"Operacao", "03"}, {"Descricao", "BANCO X"}, {"Agencia", "0001"}, {"CC", "5555"}});
        this->inserir("Operacoes", {{"Operacao", "04"}, {"Descricao", "BANCO Y"}, {"Agencia", "7777"}});
        this->inserir("Despesas", {{"Despesa", "3.1"}, {"Descricao", "Receita de Vendas"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
        this->inserir("Despesas", {{"Despesa", "3.2"}, {"Descricao", "Fretes"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
        // The operation dialog must leave this account out, while TFConfPlanosContas offers it
        // and, by alphabetical order, puts it first: the asking test expects 4.1 for that reason.
        this->inserir("Despesas", {{"Despesa", "4.1"}, {"Descricao", "Aluguel"}, {"Movimento", "T"}, {"TipoDespesa", "V"}});
        // With Movimento "F" this account must not appear among those the operation dialog offers.
        this->inserir("Despesas", {{"Despesa", "3"}, {"Descricao", "Receitas"}, {"Movimento", "F"}, {"TipoDespesa", "F"}});
    }
};
TYPED_TEST_SUITE(Escolhas, bancoteste::Todos);

TYPED_TEST(Escolhas, OperationByDescriptionBranchAndAccount)
{
    this->operacoes();
    // The local d hides the fixture's database of the same name, so the database has to be written
    // this->d here and in the other tests.
    TFConfOperacao2 d(this->d);
    EXPECT_EQ(d.windowTitle(), u"Parâmetros");
    // Four rows give three entries: BANCO X, held by operations 02 and 03, is listed once.
    EXPECT_EQ(itensEscolha(d.CBOperacao), (QStringList{"BANCO X", "BANCO Y", "CAIXA"}));
    // The first description is chosen and its two branches are listed.
    EXPECT_EQ(itensEscolha(d.CBAgencia), (QStringList{"0001", "1234"}));
    EXPECT_EQ(itensEscolha(d.CBCC), (QStringList{"5555", "9999"}));
    // "Não alterar" is sorted in among the accounts instead of standing on top, so being
    // preselected is a separate expectation, checked next.
    EXPECT_EQ(itensEscolha(d.CBPlanoContas), (QStringList{"Fretes", "Não alterar", "Receita de Vendas"}));
    EXPECT_EQ(d.CBPlanoContas->currentText(), u"Não alterar");
    // Branch 1234 with account 9999 identifies operation 02; the entries at the head of both lists
    // belong to 03.
    d.CBAgencia->setCurrentText("1234");
    d.CBCC->setCurrentText("9999");
    d.BOK()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Resultado()->operacao, u"02");
    // "Não alterar" leaves the caller's account.
    EXPECT_TRUE(d.Resultado()->planoContas.isEmpty());
}

// Each block builds its own dialog, so no choice made in one carries over to the next.
TYPED_TEST(Escolhas, OperationWithoutBranchAndBranchWithoutAccount)
{
    this->operacoes();
    {
        TFConfOperacao2 d(this->d);
        d.CBOperacao->setCurrentText("CAIXA");
        // CAIXA has a NULL branch, which must give an empty list and not a blank entry. The
        // operation is still found, as 01, from the description alone.
        EXPECT_EQ(d.CBAgencia->count(), 0);
        d.CBPlanoContas->setCurrentText("Fretes");
        d.BOK()->click();
        EXPECT_EQ(d.Resultado()->operacao, u"01");
        EXPECT_EQ(d.Resultado()->planoContas, u"3.2");
        EXPECT_EQ(d.Operacao(), u"01");
    }
    {
        // The branch is listed but no account number: no operation matches.
        TFConfOperacao2 d(this->d);
        d.CBOperacao->setCurrentText("BANCO Y");
        EXPECT_EQ(itensEscolha(d.CBAgencia), QStringList{"7777"});
        EXPECT_EQ(d.CBCC->count(), 0);
        d.BOK()->click();
        // "OK" is accepted even though no operation was found, so a caller has to look at operacao
        // itself and not only at the dialog's result.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.Resultado()->operacao.isEmpty());
    }
    {
        TFConfOperacao2 d(this->d);
        d.BCancelar()->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TYPED_TEST(Escolhas, RevenueProfilesChooseTheSalesRevenueAccount)
{
    this->operacoes();
    // The profile is marked before the dialog is built, since the account list and its
    // preselection are checked straight after construction.
    perfil::Marcar(71);
    TFConfOperacao2 d(this->d);
    // "Não alterar" is gone from the list under this profile, so an untouched "OK" hands back an
    // account, 3.1, where the first test gets an empty one.
    EXPECT_EQ(itensEscolha(d.CBPlanoContas), (QStringList{"Fretes", "Receita de Vendas"}));
    EXPECT_EQ(d.CBPlanoContas->currentText(), u"Receita de Vendas");
    d.BOK()->click();
    EXPECT_EQ(d.Resultado()->planoContas, u"3.1");
}

// In each register the higher of two codes with the same description is inserted first, so handing
// back the lower one cannot be a result of insertion order.
TYPED_TEST(Escolhas, SameDescriptionGivesTheFirstEntryOfTheRegister)
{
    this->inserir("Cad_Faturadores", {{"Faturador", "07"}, {"Descricao", "CHEQUE"}});
    this->inserir("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "CHEQUE"}});
    this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "BOLETO"}});
    this->inserir("Despesas", {{"Despesa", "5.2"}, {"Descricao", "Fretes"}, {"Movimento", "T"}, {"TipoDespesa", "V"}});
    // 5.1 and 5.2 differ in TipoDespesa and both are expected in the list, unlike in the operation
    // dialog; the "Grupo" account, with Movimento "F", is not.
    this->inserir("Despesas", {{"Despesa", "5.1"}, {"Descricao", "Fretes"}, {"Movimento", "T"}, {"TipoDespesa", "F"}});
    this->inserir("Despesas", {{"Despesa", "5"}, {"Descricao", "Grupo"}, {"Movimento", "F"}});
    this->inserir("Cad_Fornecedores", {{"Fornecedor", "F0002"}, {"RazaoSocial", "RAPIDO SUL"}, {"Transportador", "T"}});
    this->inserir("Cad_Fornecedores", {{"Fornecedor", "F0001"}, {"RazaoSocial", "RAPIDO SUL"}, {"Transportador", "T"}});
    this->inserir("Cad_Fornecedores", {{"Fornecedor", "F0003"}, {"RazaoSocial", "PAPELARIA"}, {"Transportador", "F"}});
    {
        TFConfRecebimento d(this->d);
        EXPECT_EQ(itensEscolha(d.CBRecebimento), (QStringList{"BOLETO", "CHEQUE", "CHEQUE"}));
        // Index 2 is the second CHEQUE, yet the answer is 03, the lower of codes 03 and 07: which
        // of the equal entries was picked makes no difference.
        d.CBRecebimento->setCurrentIndex(2);
        d.BOK()->click();
        EXPECT_EQ(d.Resultado().value_or(QString()), u"03");
    }
    {
        TFConfPlanosContas d(this->d);
        EXPECT_EQ(itensEscolha(d.CBPlanoContas), (QStringList{"Fretes", "Fretes"}));
        // Nothing is selected beforehand, so this also checks that the dialog opens with an entry
        // already chosen.
        d.BOK()->click();
        EXPECT_EQ(d.Resultado().value_or(QString()), u"5.1");
    }
    {
        TFConfTransportador d(this->d);
        EXPECT_EQ(itensEscolha(d.CBTransportador), (QStringList{"RAPIDO SUL", "RAPIDO SUL"}));
        d.BOK()->click();
        EXPECT_EQ(d.Resultado().value_or(QString()), u"F0001");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
}

// Opened the way the windows open them: each choice hands its pick back to
// the caller on "OK", and nothing on "Cancelar", also right after an "OK".
TYPED_TEST(Escolhas, AskingHandsBackThePickOnOkAndNothingOnCancel)
{
    this->operacoes();
    this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO"}});
    this->inserir("Cad_Fornecedores", {{"Fornecedor", "F0001"}, {"RazaoSocial", "RAPIDO SUL"}, {"Transportador", "T"}});
    using Pergunta = std::function<std::optional<QString>()>;
    // Brings the four dialogs to one signature, an optional code, so that a single loop can run
    // them all.
    struct Caso {
        const char* dialogo;
        Pergunta perguntar;
        QString esperado;
    };
    db::Database& banco = this->d;
    // The expected codes are those of the untouched dialogs. For the operation, BANCO X comes
    // first, then branch 0001 and account 5555, which is 03.
    const QList<Caso> casos = {
        {"TFConfOperacao2",
         [&]() -> std::optional<QString> {
             // This dialog hands back a structure, so the operation is taken out of it; an empty
             // optional has to be passed on as it is for the cancel check.
             const auto r = ui::Perguntar<TFConfOperacao2>(banco);
             if (!r) return std::nullopt;
             return r->operacao;
         },
         QStringLiteral("03")},
        {"TFConfPlanosContas", [&] { return ui::Perguntar<TFConfPlanosContas>(banco); }, QStringLiteral("4.1")},
        {"TFConfRecebimento", [&] { return ui::Perguntar<TFConfRecebimento>(banco); }, QStringLiteral("02")},
        {"TFConfTransportador", [&] { return ui::Perguntar<TFConfTransportador>(banco); }, QStringLiteral("F0001")},
    };
    // Has to be called before the dialog is asked for: asking blocks in the dialog's own event
    // loop, and the zero timer fires once that loop runs.
    auto responder = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            // The cast gives null both when no modal window is open and when it is of another
            // type. The ASSERT below leaves only this lambda, not the test.
            auto* d = qobject_cast<receivables::DialogoEscolha*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // With the variable set, a picture is saved on the "OK" pass only, one per dialog;
            // save does not create the folder.
            if (const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA"); ok && !pasta.isEmpty())
                d->grab().save(pasta + QStringLiteral("/") + d->objectName() + QStringLiteral("-perguntar.png"));
            (ok ? d->BOK() : d->BCancelar())->click();
        });
    };
    // The cancel comes after an accepted run of the same dialog, so a pick left over from that run
    // would show up here.
    for (const Caso& c : casos) {
        responder(true);
        EXPECT_EQ(c.perguntar(), std::optional<QString>(c.esperado)) << c.dialogo;
        responder(false);
        EXPECT_EQ(c.perguntar(), std::nullopt) << c.dialogo;
    }
}
