// The cash book's rules on every back-end: what the cash book posts, what
// it refuses, cancelling, the counter-entry, reconciliation, the filters.
#include "BancoFinanceiro.h"

#include "core/Direitos.h"
#include "finance/RegrasCaixa.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

using bancoteste::Todos;

template <class B>
class RegraCaixa : public BancoCaixa<B> {
protected:
    // Holds the messages the rules show. Tests read the latest one with ultimo(), so a test that
    // provokes several refusals calls limpar() between them; otherwise an old message could
    // satisfy a later check.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(RegraCaixa, Todos);

namespace {

// One row of the posting table. A case is either a new entry or an edit of a stored one, and
// recusa decides which half of the checks applies: a text means the post must be refused with
// exactly that message, nullptr means it must be stored.
struct CasoLancamento {
    const char* nome;
    bool novo;              // a new row; else an edit of a row posted by code without origin
    const char* operacao;
    int diasAtras;
    bool direitoAnteriores; // EstoqueMinimo
    bool interna;           // the window's internal edit (reconciliation)
    const char* origem;     // typed into a new row
    const char* recusa;     // message; nullptr: posted
    // Origin expected in the stored row. Refused cases leave it nullptr, because the loop goes on
    // to the next case before reading it.
    const char* origemGravada;
};

// The cases pair up so that one condition changes at a time. Yesterday's entry is refused without
// the right, accepted with it, and accepted without it when the edit is internal. An unknown or
// empty operation is refused even when the right is held. A new row with no typed origin is stored
// as "CAI", a typed "PEN" is kept, and editing a row without origin leaves the origin empty.
const CasoLancamento kCasosLancamento[] = {
    {"novo de hoje sem o direito", true, "01", 0, false, false, "", nullptr, "CAI"},
    {"operação inexistente", true, "99", 0, true, false, "", "A operação financeira precisa ser determinada", nullptr},
    {"sem operação", true, "", 0, true, false, "", "A operação financeira precisa ser determinada", nullptr},
    {"novo de ontem sem o direito", true, "01", 1, false, false, "",
     "Desculpe, você não tem permissão para lançamento anteriores", nullptr},
    {"novo de ontem com o direito", true, "01", 1, true, false, "", nullptr, "CAI"},
    {"novo de ontem, alteração interna", true, "01", 1, false, true, "", nullptr, "CAI"},
    {"novo com origem própria", true, "02", 0, false, false, "PEN", nullptr, "PEN"},
    {"alteração de linha sem origem", false, "01", 0, false, false, "", nullptr, ""},
    {"alteração de ontem sem o direito", false, "01", 1, false, false, "",
     "Desculpe, você não tem permissão para lançamento anteriores", nullptr},
    {"alteração interna de ontem sem o direito", false, "01", 1, false, true, "", nullptr, ""},
    {"alteração para operação inexistente", false, "77", 0, true, false, "",
     "A operação financeira precisa ser determinada", nullptr},
};

}

TYPED_TEST(RegraCaixa, PostingThroughTheCashBookFollowsItsRule)
{
    // All cases share one database, so each starts by emptying the tables it counts and builds its
    // own dataset. That also keeps the AlteracaoInterna flag of one case from reaching the next.
    for (const CasoLancamento& c : kCasosLancamento) {
        SCOPED_TRACE(c.nome);
        this->exec(QStringLiteral("DELETE FROM Caixa"));
        this->exec(QStringLiteral("DELETE FROM LogSeguranca"));
        // semDireito lists the rights the user lacks. Back-dated posting hangs on the column of
        // Direito::Cancelar, so naming that column removes the right and an empty list grants it.
        this->semDireito = c.direitoAnteriores ? QStringList{} : QStringList{direitos::Coluna(Direito::Cancelar)};
        this->respostas.limpar();
        const QDate data = QDate::currentDate().addDays(-c.diasAtras);

        finance::TabelaCaixa caixa(this->d);
        qint64 existente = 0;
        // The row to edit is stored before the dataset opens, so that Open already reads it and
        // Locate can find it. It has no origin, which is what the edit cases rely on.
        if (!c.novo) existente = this->lancar(QString(), QStringLiteral("Faturamento"), "50", c.diasAtras);
        caixa.SetIndexFieldNames(QStringLiteral("Data;Chave"));
        caixa.Open();
        if (c.novo) {
            caixa.Insert();
            caixa.FieldByName(QStringLiteral("Data")).SetAsDateTime(data.startOfDay());
            caixa.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("NF 10"));
            caixa.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Pagamento de aluguel"));
            // The amount is -123.45, and Debito is deliberately not set here: the checks after the
            // post expect the rule to derive "T" from the minus sign.
            caixa.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromCents(-12345));
            // An empty text in most cases, which the rule must treat as no origin given.
            caixa.FieldByName(QStringLiteral("Origem")).SetAsString(QString::fromLatin1(c.origem));
        } else {
            ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), existente));
            caixa.Edit();
            caixa.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Faturamento revisto"));
        }
        // Set in both branches, since the rule judges the operation for edits as well as for new
        // rows.
        caixa.FieldByName(QStringLiteral("Operacao")).SetAsString(QString::fromLatin1(c.operacao));
        // Has to be set before Post, which is where the back-dated check takes place; a later
        // assignment would have no effect on this case.
        caixa.AlteracaoInterna = c.interna;
        // A refusal by the rule comes back as false together with a message. It does not throw,
        // unlike the conflict with another workstation tested further down.
        const bool gravou = caixa.Post();

        if (c.recusa) {
            EXPECT_FALSE(gravou);
            EXPECT_EQ(this->respostas.ultimo(), QString::fromUtf8(c.recusa));
            EXPECT_NE(caixa.state(), db::State::Browse) << "the row stays as typed";
            // A refused insert leaves the table empty, while a refused edit leaves the one row
            // that was there before.
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), c.novo ? 0 : 1);
            // campoCaixa reads the stored row and not the edit buffer, which still holds the text
            // "Faturamento revisto" at this point.
            if (!c.novo) { EXPECT_EQ(this->campoCaixa(existente, "Historico").toString(), QStringLiteral("Faturamento")); }
            EXPECT_EQ(this->auditorias(), 0);
            continue;
        }
        ASSERT_TRUE(gravou) << this->respostas.ultimo().toStdString();
        // The key is read from the dataset after the post, so this also requires that a new row's
        // key is available in the buffer without a refresh.
        const qint64 chave = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();
        EXPECT_EQ(this->campoCaixa(chave, "Origem").toString(), QString::fromLatin1(c.origemGravada));
        EXPECT_EQ(this->campoCaixa(chave, "Auditoria").toString(), QStringLiteral("MARIA"));
        EXPECT_EQ(this->campoCaixa(chave, "Cancelado").toString(), QStringLiteral("F"));
        // The origin is compared in the open dataset as well as in the stored row: what the post
        // fills in must be visible to the window at once, not only after the next read.
        EXPECT_EQ(caixa.FieldByName(QStringLiteral("Origem")).AsString(), QString::fromLatin1(c.origemGravada));
        if (c.novo) {
            // Sign and flag together, the competence defaulted, "AU" when no account.
            EXPECT_EQ(this->campoCaixa(chave, "Debito").toString(), QStringLiteral("T"));
            EXPECT_EQ(caixa.FieldByName(QStringLiteral("Debito")).AsString(), QStringLiteral("T"));
            EXPECT_EQ(caixa.FieldByName(QStringLiteral("Competencia")).AsDate(), QDate::currentDate());
            EXPECT_EQ(caixa.FieldByName(QStringLiteral("Despesa")).AsString(), QStringLiteral("AU"));
            EXPECT_EQ(caixa.FieldByName(QStringLiteral("Valor")).AsCurrency(), Currency::fromCents(-12345));
        }
        // One audit row with the posting, naming the document and the user.
        EXPECT_EQ(this->auditorias(), 1);
        // New entries carry the document typed above. Edited ones carry "DOC", the document of the
        // row that lancar stored.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM LogSeguranca")).toString(),
                  c.novo ? QStringLiteral("NF 10") : QStringLiteral("DOC"));
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Usuario FROM LogSeguranca")).toString(), QStringLiteral("MARIA"));
    }
}

// Covers the conflict path. Another user deletes the row between Edit and Post, so the post finds
// nothing to update and throws db::Stale. The audit entry belongs to the posting and must not
// survive when the posting fails.
TYPED_TEST(RegraCaixa, AFailedPostLeavesNoAuditRow)
{
    const qint64 chave = this->lancar(QStringLiteral("CON"), QStringLiteral("Parcela"), "10");
    finance::TabelaCaixa caixa(this->d);
    caixa.Open();
    ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), chave));
    caixa.Edit();
    caixa.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Outra"));
    // Another workstation removes the row meanwhile (a reversal).
    this->exec(QStringLiteral("DELETE FROM Caixa WHERE Chave = ?"), {chave});
    // A conflict ends the edit, whereas a refusal by the rule keeps the row open as typed.
    // Retrying makes no sense here because the row is gone.
    EXPECT_THROW(caixa.Post(), db::Stale);
    // The edit is over: the window shows what is stored now.
    EXPECT_EQ(caixa.state(), db::State::Browse);
    EXPECT_EQ(this->auditorias(), 0);
}

// Pure decision table with no database, hence TEST and not TYPED_TEST. The answer depends on
// origin and history text together: CAR and PDV rows are refused unless they are the transfer or
// interest row of a discounted title, CAP lets only the interest row through, and PRE stays
// refused even with that same text. The manual, contract, invoicing, "PEN" and empty origins are
// allowed.
TEST(CancelamentoCaixa, AutomaticOriginsAreRefusedButTheirDiscountRows)
{
    const struct {
        const char* origem;
        const char* historico;
        bool permitido;
    } casos[] = {
        {"CAR", "NF 10 - Cliente", false},
        {"CAR", "Desconto título - transferência", true},
        {"CAR", "Desconto título - juros", true},
        {"PDV", "NF 11 - Cliente", false},
        {"PDV", "Desconto título - juros", true},
        {"CAP", "Desconto título - juros", true},
        {"CAP", "Desconto título - transferência", false},
        {"CAP", "CH DEV", false},
        {"PRE", "Desconto título - juros", false},
        {"PRE", "Aluguel", false},
        {"DES", "Desconto", false},
        {"CON", "Parcela", true},
        {"FAT", "Faturamento em dinheiro", true},
        {"PEN", "Tarifa", true},
        {"CAI", "Manual", true},
        {"", "Saldo inicial - arquivo morto", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::CancelamentoPermitido(QString::fromLatin1(c.origem), QString::fromUtf8(c.historico)), c.permitido)
            << c.origem << " / " << c.historico;
}

// CancelarLancamento acts on the dataset's current row, so every call is preceded by a Locate. A
// cancelled row is not deleted: its document becomes "CANCELADO", its flag becomes "T" and its
// origin stays.
TYPED_TEST(RegraCaixa, CancellingMarksTheRowThroughThePost)
{
    const qint64 contrato = this->lancar(QStringLiteral("CON"), QStringLiteral("Parcela"), "80");
    const qint64 previsao = this->lancar(QStringLiteral("PRE"), QStringLiteral("Aluguel"), "-80");
    finance::TabelaCaixa caixa(this->d);
    caixa.Open();

    ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), previsao));
    EXPECT_FALSE(finance::CancelarLancamento(caixa));
    EXPECT_EQ(this->respostas.ultimo(), finance::MensagemCancelarAutomatico);
    EXPECT_EQ(this->campoCaixa(previsao, "Cancelado").toString(), QStringLiteral("F"));

    ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), contrato));
    EXPECT_TRUE(finance::CancelarLancamento(caixa));
    EXPECT_EQ(this->campoCaixa(contrato, "Documento").toString(), QStringLiteral("CANCELADO"));
    EXPECT_EQ(this->campoCaixa(contrato, "Cancelado").toString(), QStringLiteral("T"));
    EXPECT_EQ(this->campoCaixa(contrato, "Origem").toString(), QStringLiteral("CON"));
    // One audit row in total: the refused attempt on the "PRE" row wrote none, and neither did the
    // two rows stored by lancar.
    EXPECT_EQ(this->auditorias(), 1);

    // Cancelling an old row still needs the right to post back-dated rows.
    const qint64 antiga = this->lancar(QStringLiteral("CON"), QStringLiteral("Parcela"), "5", 3);
    this->semDireito = {direitos::Coluna(Direito::Cancelar)};
    // The old row was stored while the dataset was already open, so it has to be read again before
    // Locate can find it.
    caixa.Refresh();
    ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), antiga));
    EXPECT_FALSE(finance::CancelarLancamento(caixa));
    EXPECT_EQ(this->respostas.ultimo(), finance::MensagemLancamentoAnterior);
    // When a cancellation is refused the dataset goes back to browsing. The user typed nothing
    // that is worth keeping, so the row is not left open as it is after a refused manual post.
    EXPECT_EQ(caixa.state(), db::State::Browse);
    EXPECT_EQ(this->campoCaixa(antiga, "Cancelado").toString(), QStringLiteral("F"));
}

// RetirarDespesa clears the account of the current row. It is refused for the origins CAR, CAP,
// PDV and PRE, and for a row whose account is the "AU" one.
TYPED_TEST(RegraCaixa, RemovingTheAccount)
{
    const struct {
        const char* origem;
        const char* despesa;
        bool retira;
    } casos[] = {{"CAI", "3.1", true}, {"CON", "3.1", true}, {"", "4.1", true}, {"CAI", "", false /* "AU" */},
                 {"CAR", "3.1", false}, {"CAP", "3.1", false}, {"PDV", "3.1", false}, {"PRE", "3.1", false}};
    finance::TabelaCaixa caixa(this->d);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.origem) + " " + c.despesa);
        const qint64 chave = this->lancar(QString::fromLatin1(c.origem), QStringLiteral("Linha"), "10", 0, std::nullopt,
                                          QString::fromLatin1(c.despesa));
        // The first pass opens the dataset and later passes only refresh it, so that it sees the
        // row just stored. Rows of earlier passes remain in the table, which is harmless because
        // each row is located by its own key.
        if (caixa.Active()) caixa.Refresh(); else caixa.Open();
        ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), chave));
        this->respostas.limpar();
        EXPECT_EQ(finance::RetirarDespesa(caixa), c.retira);
        if (c.retira) {
            // The account must become null in the database. An empty text would not pass this
            // check.
            EXPECT_TRUE(this->campoCaixa(chave, "Despesa").isNull());
            EXPECT_TRUE(caixa.FieldByName(QStringLiteral("Despesa")).IsNull()) << "the row is read again";
        } else {
            EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Não é permitido retirar este tipo de despesa."));
            EXPECT_FALSE(this->campoCaixa(chave, "Despesa").isNull());
        }
    }
}

// Posts a credit of 100.00 through the cash book, then makes its counter-entry twice: once keeping
// the credit's own account and once with an account chosen by the caller.
TYPED_TEST(RegraCaixa, CounterEntryOfACreditIsTheOppositeDebitOnTheChosenOperation)
{
    finance::TabelaCaixa caixa(this->d);
    caixa.Open();
    caixa.Insert();
    caixa.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDate::currentDate().startOfDay());
    caixa.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("REC 5"));
    caixa.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Aporte do sócio"));
    caixa.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Currency::fromInt(100));
    caixa.FieldByName(QStringLiteral("Operacao")).SetAsString(QStringLiteral("01"));
    caixa.FieldByName(QStringLiteral("CCorrente")).SetAsString(QStringLiteral("00001"));
    caixa.FieldByName(QStringLiteral("Despesa")).SetAsString(QStringLiteral("4.1"));
    caixa.FieldByName(QStringLiteral("ER")).SetAsString(QStringLiteral("T"));
    ASSERT_TRUE(caixa.Post());
    const qint64 credito = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();

    // An empty plano means that the account is copied from the credit, so the first pass expects
    // "4.1" and the second "3.1".
    for (const QString& plano : {QString(), QStringLiteral("3.1")}) {
        // InserirContraPartida copies from the current row. After the first pass that is the
        // counter-entry just posted, so the cursor has to go back to the credit or the second pass
        // would start from a debit.
        ASSERT_TRUE(caixa.Locate(QStringLiteral("Chave"), credito));
        finance::InserirContraPartida(caixa, QStringLiteral("02"), plano);
        EXPECT_EQ(caixa.state(), db::State::Insert) << "left for the user to complete";
        ASSERT_TRUE(caixa.Post());
        const qint64 c = caixa.FieldByName(QStringLiteral("Chave")).AsInteger();
        // Raw Currency units are ten-thousandths, so a stored -100 becomes -1000000 and equals
        // fromInt(-100).
        EXPECT_EQ(Currency::fromRaw(this->campoCaixa(c, "Valor").toDouble() * 10000), Currency::fromInt(-100));
        EXPECT_EQ(this->campoCaixa(c, "Debito").toString(), QStringLiteral("T"));
        EXPECT_EQ(this->campoCaixa(c, "Operacao").toString(), QStringLiteral("02"));
        EXPECT_EQ(this->campoCaixa(c, "Despesa").toString(), plano.isEmpty() ? QStringLiteral("4.1") : plano);
        EXPECT_EQ(this->campoCaixa(c, "Documento").toString(), QStringLiteral("REC 5"));
        EXPECT_EQ(this->campoCaixa(c, "Historico").toString(), QStringLiteral("Aporte do sócio"));
        EXPECT_EQ(this->campoCaixa(c, "CCorrente").toString(), QStringLiteral("00001"));
        EXPECT_EQ(this->campoCaixa(c, "ER").toString(), QStringLiteral("T"));
        // The counter-entry is an entry of the cash book itself, so it gets the origin "CAI".
        EXPECT_EQ(this->campoCaixa(c, "Origem").toString(), QStringLiteral("CAI"));
    }
}

// ConciliarLancamentos marks or unmarks a list of rows by key. Each failing call below contains
// one row that would pass alone, which shows that a single refusal keeps the whole list unchanged.
TYPED_TEST(RegraCaixa, ReconcilingSeveralRowsIsAllOrNone)
{
    this->semDireito = {direitos::Coluna(Direito::Cancelar)};
    const qint64 ontem = this->lancar(QStringLiteral("CAI"), QStringLiteral("Tarifa"), "-3", 1);
    const qint64 hoje = this->lancar(QStringLiteral("CAR"), QStringLiteral("NF 1 - Cliente"), "30");
    finance::TabelaCaixa caixa(this->d);
    caixa.Open();
    const QDate dia = QDate::currentDate();

    // Yesterday's row is reconciled by a user who may not post back-dated rows.
    EXPECT_TRUE(finance::ConciliarLancamentos(caixa, {ontem, hoje}, dia));
    for (qint64 c : {ontem, hoje}) EXPECT_EQ(this->campoCaixa(c, "Conciliacao").toDateTime().date(), dia);
    // One audit row for each reconciled entry, not one for the call.
    EXPECT_EQ(this->auditorias(), 2);

    EXPECT_TRUE(finance::ConciliarLancamentos(caixa, {ontem, hoje}, std::nullopt));
    for (qint64 c : {ontem, hoje}) EXPECT_TRUE(this->campoCaixa(c, "Conciliacao").isNull());

    // A date before one row's date refuses the mark of every row.
    this->respostas.limpar();
    // Yesterday's date suits the row "ontem" but lies before the date of "hoje". As the acceptable
    // row comes first in the list, marking row by row without undoing would leave it marked.
    EXPECT_FALSE(finance::ConciliarLancamentos(caixa, {ontem, hoje}, dia.addDays(-1)));
    EXPECT_EQ(this->respostas.ultimo(), finance::MensagemConciliarAnterior);
    EXPECT_EQ(this->respostas.ultimoTitulo(), QStringLiteral("INFORMAÇÃO"));
    for (qint64 c : {ontem, hoje}) EXPECT_TRUE(this->campoCaixa(c, "Conciliacao").isNull());
    EXPECT_TRUE(caixa.FieldByName(QStringLiteral("Conciliacao")).IsNull()) << "the grid shows what is stored";

    // A row the rule refuses (its operation was removed) keeps the others unmarked too.
    this->exec(QStringLiteral("UPDATE Caixa SET Operacao = '99' WHERE Chave = ?"), {hoje});
    caixa.Refresh();
    EXPECT_FALSE(finance::ConciliarLancamentos(caixa, {ontem, hoje}, dia));
    EXPECT_EQ(this->respostas.ultimo(), finance::MensagemOperacaoIndeterminada);
    for (qint64 c : {ontem, hoje}) EXPECT_TRUE(this->campoCaixa(c, "Conciliacao").isNull());
    // The flag must be down again even after a failed call. Left up, it would let the user's next
    // manual edit of an old row pass without the right.
    EXPECT_FALSE(caixa.AlteracaoInterna);
}

// Four rows are filtered in nine combinations. CondicoesFiltro turns the choices into a filter
// text, and the row count shows whether each condition is applied and whether they combine with
// "and".
TYPED_TEST(RegraCaixa, FiltersSelectByOperationPeriodAndReconciliation)
{
    const QDate hoje = QDate::currentDate();
    const auto linha = [&](const char* op, int diasAtras, bool conciliada, int hora) {
        this->inserir(QStringLiteral("Caixa"),
                      {{"Data", QDateTime(hoje.addDays(-diasAtras), QTime(hora, 0))}, {"Operacao", op},
                       {"Valor", 10}, {"Cancelado", "F"},
                       {"Conciliacao", conciliada ? QVariant(hoje.startOfDay()) : QVariant()}});
    };
    linha("01", 0, false, 14);   // a row of the last day at any hour is in the period
    linha("01", 5, true, 0);
    linha("02", 1, false, 0);
    linha("02", 10, false, 0);
    // The rows lie 0, 5, 1 and 10 days back. A period from 5 to 0 days back therefore finds three,
    // moving its end to 1 day back drops today's row, and adding operation "02" leaves only the
    // row of yesterday. Only the row 5 days back is reconciled, so the unreconciled filter alone
    // leaves three.
    const struct {
        bool op;
        const char* operacao;
        bool periodo;
        int de, ate;   // days back
        bool nao;
        int linhas;
    } casos[] = {
        {false, "", false, 0, 0, false, 4}, {true, "01", false, 0, 0, false, 2}, {true, "02", false, 0, 0, false, 2},
        {false, "", true, 5, 0, false, 3},  {false, "", true, 5, 1, false, 2},   {true, "02", true, 5, 0, false, 1},
        {false, "", false, 0, 0, true, 3},  {true, "01", false, 0, 0, true, 1},  {true, "01", true, 3, 0, true, 1},
    };
    finance::TabelaCaixa caixa(this->d);
    caixa.Open();
    for (const auto& c : casos) {
        finance::FiltrosCaixa f;
        f.porOperacao = c.op;
        f.operacao = QString::fromLatin1(c.operacao);
        f.porPeriodo = c.periodo;
        // The bounds are filled in even when porPeriodo is off. The first case has both bounds on
        // today and still expects all four rows, so unused bounds must be ignored.
        f.inicio = hoje.addDays(-c.de);
        f.fim = hoje.addDays(-c.ate);
        f.naoConciliados = c.nao;
        caixa.SetFilter(finance::CondicoesFiltro(f));
        EXPECT_EQ(caixa.RecordCount(), c.linhas) << c.operacao << " " << c.de << "-" << c.ate << " " << c.nao;
    }
}

// Title 7 was settled by two receipts and also has a discount row under the same Chave3. The call
// must report two deletions. Of the four rows, two are left: one still under key 7 and the one of
// title 8.
TYPED_TEST(RegraCaixa, ReversalRemovesBothRowsOfATitleSettledTwice)
{
    this->lancar(QStringLiteral("CAR"), QStringLiteral("NF 7 - Cliente"), "40", 0, 7);
    this->lancar(QStringLiteral("CAR"), QStringLiteral("NF 7 - Cliente"), "60", 0, 7);
    this->lancar(QStringLiteral("CAR"), QStringLiteral("Desconto(NF 7)"), "-5", 0, 7);
    this->lancar(QStringLiteral("CAR"), QStringLiteral("NF 8 - Cliente"), "15", 0, 8);
    EXPECT_EQ(core::ExcluirLancamentosCaixa(this->d, {QStringLiteral("CAR"), QStringLiteral("PDV")}, 7, true), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave3 = 7")), 1);
}

TYPED_TEST(RegraCaixa, TheDebitWordsAreWrittenOnce)
{
    finance::CriarLinhasIniciais(this->d);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM TiposCaixa WHERE Tipo = 'T'")).toString(), QStringLiteral("Débito"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Debito FROM TiposCaixa WHERE Tipo = 'F'")).toString(), QStringLiteral("Crédito"));
    // Exactly two rows, so the check fails if the call adds a second copy of either word.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM TiposCaixa")), 2);
}

// The sign decides who pays. For a credit the payer is the account's name, or the history when
// there is no account, and the company signs. For a debit the two change places.
TEST(ReciboCaixa, PayerAndSignerFollowTheSign)
{
    const QString empresa = QStringLiteral("Transportes Ltda");
    const QDate dia(2026, 3, 9);
    const struct {
        int centavos;
        const char* conta;
        const char* pagador;
        const char* assinante;
    } casos[] = {
        {15000, "Conta do sócio", "Conta do sócio", "Transportes Ltda"},
        {15000, "", "Aluguel de março", "Transportes Ltda"},
        {-8000, "Conta do sócio", "Transportes Ltda", "Conta do sócio"},
        {-8000, "", "Transportes Ltda", "Aluguel de março"},
        {0, "", "Aluguel de março", "Aluguel de março"},
    };
    for (const auto& c : casos) {
        const finance::TextoRecibo r = finance::MontarRecibo(Currency::fromCents(c.centavos), QString::fromUtf8(c.conta),
                                                             QStringLiteral("Aluguel de março"), dia, empresa);
        EXPECT_EQ(r.pagador, QString::fromUtf8(c.pagador)) << c.centavos << c.conta;
        EXPECT_EQ(r.assinante, QString::fromUtf8(c.assinante)) << c.centavos << c.conta;
    }
    // The text shows the amount without its sign: -123450 cents is printed as 1.234,50. With a
    // debit the company is the one named as payer, and the date is written day first.
    EXPECT_EQ(finance::MontarRecibo(Currency::fromCents(-123450), {}, QStringLiteral("Frete"), dia, empresa).texto,
              QStringLiteral("Recebi(emos) de Transportes Ltda a quantia de 1.234,50 referente a Frete com vencimento em "
                             "09/03/2026 por este recibo dou(amos) quitação."));
}
