// Interest on a late title, addition and discount with their cash rows, and
// returned cheques, on every back-end; the three dialogs as a clerk fills them.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "receivables/UCARDesconto.h"
#include "receivables/UCARJuros.h"
#include "receivables/UDevolucaoCheque.h"
#include "sales/TabelasVendas.h"

using namespace receivables;

// ---- calculations (no database)

TEST(CalculoJuros, ByRateByDailyAmountAndByTotal)
{
    // Cases count their days from this due date, and the principal is 1000,00 throughout.
    const QDate venc(2026, 6, 1);
    // One calculation: the three texts as typed, the date, and either the expected message or the
    // expected amounts. An empty `erro` means the input must be accepted; rows that expect a
    // message leave the amounts at zero because they are not compared.
    struct Caso {
        const char* nome;
        ModoJuros modo;
        const char *taxa, *multa, *mora;
        QDate data;
        const char* erro;
        // `diario` is what the daily box shows, `total` is interest plus fine, `juros` the
        // interest alone. In TotalMora the typed 12,50 is already the whole interest, so `diario`
        // stays 12,50 and is not divided by the 7 days; with a fine of 2 % (20,00) the total is
        // 32,50.
        Currency diario, total, juros;
    } casos[] = {
        {"taxa 3% 10 dias", ModoJuros::Taxa, "3", "", "", venc.addDays(10), "", Currency::fromInt(1), Currency::fromInt(10),
         Currency::fromInt(10)},
        {"total de mora com multa", ModoJuros::TotalMora, "", "2", "12,50", venc.addDays(7), "", Currency::fromCents(1250),
         Currency::fromCents(3250), Currency::fromCents(1250)},
        {"mora diaria", ModoJuros::Mora, "", "1", "0,5", venc.addDays(4), "", Currency::fromCents(50), Currency::fromInt(12),
         Currency::fromInt(2)},
        {"juros zero com multa", ModoJuros::Taxa, "0", "2", "", venc.addDays(5), "", Currency(), Currency::fromInt(20), Currency()},
        {"no vencimento", ModoJuros::Taxa, "3", "", "", venc, "", Currency::fromInt(1), Currency(), Currency()},
        {"data anterior", ModoJuros::Taxa, "3", "", "", venc.addDays(-1), "A data não pode ser anterior ao vencimento do título.",
         {}, {}, {}},
        {"data anterior por total", ModoJuros::TotalMora, "", "", "5", venc.addDays(-3),
         "A data não pode ser anterior ao vencimento do título.", {}, {}, {}},
        {"taxa invalida", ModoJuros::Taxa, "3x", "", "", venc.addDays(1), "'3x' não é um valor válido para Taxa %.", {}, {}, {}},
        {"multa invalida", ModoJuros::Mora, "", "abc", "1", venc.addDays(1), "'abc' não é um valor válido para Multa (%).", {}, {}, {}},
        {"mora vazia", ModoJuros::Mora, "", "", "", venc.addDays(1), "'' não é um valor válido para Mora ($).", {}, {}, {}},
        // Interest is never negative, and a rate is a percentage.
        {"taxa negativa", ModoJuros::Taxa, "-3", "", "", venc.addDays(10), "'-3' não é um valor válido para Taxa %.", {}, {}, {}},
        {"multa negativa", ModoJuros::Taxa, "3", "-50", "", venc.addDays(10), "'-50' não é um valor válido para Multa (%).", {}, {}, {}},
        {"mora negativa", ModoJuros::Mora, "", "", "-5", venc.addDays(10), "'-5' não é um valor válido para Mora ($).", {}, {}, {}},
        {"total negativo", ModoJuros::TotalMora, "", "", "-5", venc.addDays(10), "'-5' não é um valor válido para Mora ($).", {}, {}, {}},
        {"taxa de mil", ModoJuros::Taxa, "1000", "", "", venc.addDays(10), "'1000' não é um valor válido para Taxa %.", {}, {}, {}},
        {"multa de mil", ModoJuros::Taxa, "3", "1000", "", venc.addDays(10), "'1000' não é um valor válido para Multa (%).", {}, {}, {}},
        {"taxa de cinco casas", ModoJuros::Taxa, "3,00005", "", "", venc.addDays(10), "'3,00005' não é um valor válido para Taxa %.", {}, {}, {}},
        {"a maior taxa", ModoJuros::Taxa, "999,9999", "", "", venc.addDays(3), "", Currency::fromDouble(333.3333),
         Currency::fromInt(1000), Currency::fromDouble(999.9999)},
    };
    // The rate is monthly over 30 days: 3 % of 1000,00 is 30,00, so 1,00 a day and 10,00 after ten
    // days. For a daily amount, 0,50 over 4 days gives 2,00, and the 1 % fine adds 10,00 for a
    // total of 12,00. On the due date itself the daily amount is still shown but the total is
    // zero.
    for (const Caso& c : casos) {
        EntradaJuros e{QString::fromUtf8(c.taxa), QString::fromUtf8(c.multa), QString::fromUtf8(c.mora), c.data, venc,
                       Currency::fromInt(1000)};
        const ResultadoJuros r = CalcularJuros(c.modo, e);
        EXPECT_EQ(r.erro, QString::fromUtf8(c.erro)) << c.nome;
        if (!r.erro.isEmpty()) continue;
        EXPECT_EQ(r.diario, c.diario) << c.nome;
        // The largest rate shows the rounding: 999,9999 % gives 333,3333 a day and 999,9999 after
        // three days. The interest keeps its four decimals while the total is rounded to cents,
        // 1000,00.
        EXPECT_EQ(r.total, c.total) << c.nome;
        EXPECT_EQ(r.juros(), c.juros) << c.nome;
    }
}

// ---- on the database

template <class B>
class AjustesTitulo : public coreteste::BancoAplicacao<B> {
protected:
    AjustesTitulo()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas}, true)
    {
    }

    // A skip raised in the base SetUp ends only that function, so it has to be asked for here
    // before anything is inserted.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->inserir("Cad_Clientes", {{"Cliente", "00001"}, {"Nome", "PAGADOR LTDA"}, {"PlanoContas", "1.01.001"}});
        this->inserir("Cad_Clientes", {{"Cliente", "00002"}, {"Nome", "SEGUNDO S/A"}});
        // The sale ties key 00010, which the titles carry, to a second client; the cash row of a
        // returned cheque names that client in `Historico2`.
        this->inserir("Vendas", {{"Chave", "00010"}, {"Documento", "000010"}, {"Cliente", "00001"}, {"Cliente2", "00002"}});
        this->inserir("Despesas", {{"Despesa", "3.01"}, {"Descricao", "DESCONTOS CONCEDIDOS"}, {"Movimento", "T"},
                                   {"TipoDespesa", "T"}, {"Grupo", "ADM"}});
        // The one account with `TipoDespesa` "F". The interest dialog lists it and not 3.01, which
        // has "T".
        this->inserir("Despesas", {{"Despesa", "1.05"}, {"Descricao", "JUROS RECEBIDOS"}, {"Movimento", "T"},
                                   {"TipoDespesa", "F"}, {"Grupo", "FIN"}});
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO ITAU"}});
        // The drawer that carries the titles, their payment method and the
        // account of client 00001.
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "CHEQUE"}});
        this->inserir("Despesas", {{"Despesa", "1.01.001"}, {"Descricao", "CLIENTES"}});
    }

    // Inserts a title and returns its `Chave2`. By default it is open; the cheque tests pass a
    // settlement date in `recebimento`. The `Chave` is the same for each title, so tests tell
    // titles apart by the returned key or by `doc`.
    qint64 titulo(Currency valor, const QString& doc = QStringLiteral("000010"), QVariant recebimento = QVariant(),
                  const QString& criadorTitulo = criador::Documento)
    {
        CamposTitulo c;
        c.definir("Chave", "00010")
            .definir("Documento", doc)
            .definir("Cliente", "00001")
            .definir("Emissao", QDate(2026, 5, 2))
            .definir("Vencimento", QDate(2026, 6, 1))
            .definir("Valor", valor)
            .definir("Valor2", valor)
            .definir("Origem", origem::Documento)
            .definir("Criador", criadorTitulo)
            .definir("Cheque", "000777")
            .definir("Tipo", "01")
            .definir("Portador", "01")
            .definir("Responsavel", "ANA")
            .definir("ComissVendedor", 5.0)
            .definir("CGCCheque", "12345678000190")
            .definir("PP", "T")
            .definir("Recebimento", recebimento);
        return InserirTitulo(this->d, c);
    }
    Currency valorTitulo(qint64 k)
    {
        return Currency::fromDouble(this->valor("SELECT Valor FROM CAReceber WHERE Chave2 = ?", {k}).toDouble());
    }
    // The cash rows in order: Despesa, Debito, Valor in cents, Origem, Historico, Historico2, Chave3, Operacao, Grupo.
    QList<QStringList> caixa()
    {
        // Positions 9 to 11 hold `Chave2`, `ER` and `Documento`. The tests index these rows by
        // number, so a new column belongs at the end of the SELECT, with the loop bound raised to
        // match.
        QList<QStringList> r;
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral(
            "SELECT Despesa, Debito, Valor, Origem, Historico, Historico2, Chave3, Operacao, Grupo, Chave2, ER, Documento "
            "FROM Caixa ORDER BY Chave"));
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < 12; ++i) l << st->value(i).toString();
            // The amount goes through Currency, so the text does not depend on how a back-end
            // renders decimals: -300,00 becomes "-30000".
            l[2] = QString::number(Currency::fromDouble(st->value(2).toDouble()).cents());
            // The key is normalised to integer text for the same reason; a null stays an empty
            // text.
            if (!st->value(6).isNull()) l[6] = QString::number(st->value(6).toLongLong());
            r << l;
        }
        return r;
    }
};
// Instantiates the tests below once for each back-end type in the list.
TYPED_TEST_SUITE(AjustesTitulo, bancoteste::Todos);

TYPED_TEST(AjustesTitulo, AdditionAndDiscountBookTwoRowsAndChangeTheTitle)
{
    // `automatica` and `conta` are the expected debit flag and cents of the first and second cash
    // row, which mirror each other: an addition of 10,00 gives "T -1000" on the automatic account
    // and "F 1000" on the chosen one, and a discount swaps the signs.
    struct Caso {
        const char* nome;
        Currency titulo, ajuste;
        bool desconto;
        QString criadorTitulo;
        int perfil;
        Currency novo;
        const char *automatica, *conta;   // "debito centavos"
        const char *operacao, *origemCaixa;
    } casos[] = {
        {"acrescimo", Currency::fromInt(100), Currency::fromInt(10), false, criador::Documento, 0, Currency::fromInt(110),
         "T -1000", "F 1000", "01", "CAR"},
        {"desconto igual ao valor", Currency::fromInt(100), Currency::fromInt(100), true, criador::Documento, 0, Currency(),
         "F 10000", "T -10000", "01", "CAR"},
        {"desconto acima do valor", Currency::fromInt(100), Currency::fromInt(120), true, criador::VendaBalcao, 67,
         Currency::fromInt(-20), "F 12000", "T -12000", "18", "PDV"},
        {"resto abaixo de meio centavo", Currency::fromRaw(1000040), Currency::fromInt(100), true, criador::Documento, 0,
         Currency(), "F 10000", "T -10000", "01", "CAR"},
    };
    // The operation profile 67 books additions and discounts on.
    this->inserir("Operacoes", {{"Operacao", "18"}, {"Descricao", "ACRESCIMOS"}});
    // Covers a title that goes below zero (100,00 less 120,00 is -20,00) and a rest under half a
    // cent: the raw value 1000040 is 100,0040, and less 100,00 it leaves 0,0040, which is stored
    // as zero. The third case also runs under profile 67 and for a counter sale, which move the
    // rows to operation 18 and origin "PDV".
    for (const Caso& c : casos) {
        // Emptied for each case, because the checks expect exactly two rows and address them by
        // position.
        this->exec("DELETE FROM Caixa");
        // The profile is global state and outlives the case; it is set back to 0 after the loop so
        // that later checks do not run under 67.
        perfil::Iniciar(c.perfil);
        const qint64 k = this->titulo(c.titulo, QStringLiteral("000010"), QVariant(), c.criadorTitulo);
        AjusteTitulo a{c.ajuste, QStringLiteral("pago, em 2x. ok"), c.desconto, QStringLiteral("3.01"), QStringLiteral("ADM")};
        AcrescimoDesconto(this->d, k, a, QDate(2026, 6, 10));
        EXPECT_EQ(this->valorTitulo(k), c.novo) << c.nome;
        const QList<QStringList> rows = this->caixa();
        ASSERT_EQ(rows.size(), 2) << c.nome;
        const QString historico = QString::fromUtf8(c.desconto ? "Desconto(" : "Acréscimo(") +
                                  QStringLiteral("pago, em 2x. ok) PAGADOR LTDA");
        EXPECT_EQ(rows[0][0] + " " + rows[0][1] + " " + rows[0][2], QStringLiteral("AU ") + QString::fromUtf8(c.automatica)) << c.nome;
        EXPECT_EQ(rows[1][0] + " " + rows[1][1] + " " + rows[1][2], QStringLiteral("3.01 ") + QString::fromUtf8(c.conta)) << c.nome;
        for (const QStringList& r : rows) {
            EXPECT_EQ(r[3], QString::fromUtf8(c.origemCaixa)) << c.nome;
            EXPECT_EQ(r[4], historico) << c.nome;   // the reason as typed
            EXPECT_EQ(r[7], QString::fromUtf8(c.operacao)) << c.nome;
            EXPECT_EQ(r[8], u"ADM") << c.nome;
            EXPECT_EQ(r[9], u"00010") << c.nome;
            EXPECT_EQ(r[10], u"T") << c.nome;
        }
        // Only the row on the chosen account points to the title through `Chave3`; the automatic
        // one may hold null or zero, depending on the back-end.
        EXPECT_TRUE(rows[0][6].isEmpty() || rows[0][6] == u"0") << c.nome;
        EXPECT_EQ(rows[1][6], QString::number(k)) << c.nome;
    }
    perfil::Iniciar(0);
    // The kind carries the sign and the title keeps cents: an amount with a
    // sign, with a part of a cent, or of nothing, writes nothing.
    this->exec("DELETE FROM Caixa");
    const qint64 k = this->titulo(Currency::fromInt(20));
    // The raw value 50 is 0,0050, half a cent. Each amount is tried as a discount and as an
    // addition, so neither kind lets it through.
    for (const Currency recusado : {Currency::fromInt(-3), Currency::fromRaw(50), Currency()}) {
        for (const bool desconto : {true, false}) {
            AjusteTitulo a{recusado, QStringLiteral("x"), desconto, QStringLiteral("3.01"), QStringLiteral("ADM")};
            EXPECT_THROW(AcrescimoDesconto(this->d, k, a, QDate(2026, 6, 10)), db::Error);
        }
    }
    // The exception alone would not prove that nothing was written, so the title's value and the
    // cash rows are read again.
    EXPECT_EQ(this->valorTitulo(k), Currency::fromInt(20));
    EXPECT_TRUE(this->caixa().isEmpty());
}

TYPED_TEST(AjustesTitulo, InterestTitleFromTheDialogsResult)
{
    // 12.50 of interest and 2 % of fine on 1000.00: a title of 32.50 on the client's account.
    const qint64 k = this->titulo(Currency::fromInt(1000));
    ParametrosJuros p;
    p.percentual = 2;
    p.valor = Currency::fromCents(1250);
    p.vencimento = QDate(2026, 7, 1);
    AtualizacaoTitulo(this->d, *LerTitulo(this->d, k), p);
    EXPECT_EQ(Currency::fromDouble(this->valor("SELECT Valor FROM CAReceber WHERE Origem = 'JU'").toDouble()),
              Currency::fromCents(3250));
    // The fixture gave this account to client 00001; the parameters name none.
    EXPECT_EQ(this->valor("SELECT PlanoContas FROM CAReceber WHERE Origem = 'JU'").toString(), u"1.01.001");
    // A negative interest or fine is refused by the writer itself.
    for (const auto& [percentual, valor] : {std::pair{Exact(-2), Currency::fromCents(1250)}, std::pair{Exact(2), Currency::fromCents(-1)}}) {
        // In each pair only one value is negative, so the refusal of the percentage and that of
        // the amount are proved separately.
        p.percentual = percentual;
        p.valor = valor;
        EXPECT_THROW(AtualizacaoTitulo(this->d, *LerTitulo(this->d, k), p), db::Error);
    }
    // Still the one title from the first call: the refused calls inserted nothing.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'JU'"), 1);
}

TYPED_TEST(AjustesTitulo, ReturnedChequesOfTheCurrentTitleAndOfASelection)
{
    // The settlement date matters: a cheque is returned on a title already settled, which the last
    // part of the all-or-nothing test also relies on.
    const qint64 um = this->titulo(Currency::fromInt(300), "DOC1", QDate(2026, 6, 5));
    const DevolucaoCheque d{QDate(2026, 6, 12), QStringLiteral("02"), QString()};
    // With false the title is treated as the current one, with true as part of a selection. The
    // two modes fill the new title differently, as the checks below show.
    DevolverCheques(this->d, {um}, false, d);
    EXPECT_EQ(this->valor("SELECT Origem FROM CAReceber WHERE Chave2 = ?", {um}).toString(), u"CA");
    db::sql::Statement st = db::sql::exec(this->d, QStringLiteral(
        "SELECT Emissao, Vencimento, Valor, Portador, Criador, ComissVendedor, CGCCheque, Recebimento, Cheque FROM CAReceber "
        "WHERE Origem = 'CD'"));
    ASSERT_TRUE(st->next());
    // The new title is issued on the day of the return but keeps the old due date, amount and
    // cheque data. Its `Recebimento` is null, so the debt is open again, and its bearer is the
    // operation chosen for the return.
    EXPECT_EQ(st->value(0).toDate(), QDate(2026, 6, 12));
    EXPECT_EQ(st->value(1).toDate(), QDate(2026, 6, 1));
    EXPECT_EQ(Currency::fromDouble(st->value(2).toDouble()), Currency::fromInt(300));
    EXPECT_EQ(st->value(3).toString(), u"02");
    EXPECT_EQ(st->value(4).toString(), u"C");
    EXPECT_TRUE(st->value(5).isNull());
    EXPECT_EQ(st->value(6).toString(), u"12345678000190");
    EXPECT_TRUE(st->value(7).isNull());
    EXPECT_EQ(st->value(8).toString(), u"000777");
    // Exactly one new title comes out of one returned cheque.
    EXPECT_FALSE(st->next());
    // "Não definir": the automatic account; the second client named apart.
    QList<QStringList> rows = this->caixa();
    ASSERT_EQ(rows.size(), 1);
    // The return takes the money out again: a debit of 300,00 on operation 02, linked to the
    // original title through `Chave3` and not to the new one.
    EXPECT_EQ(rows[0].mid(0, 8), (QStringList{"AU", "T", "-30000", "CAR", "DOC1 - PAGADOR LTDA", "DOC1 - SEGUNDO S/A",
                                              QString::number(um), "02"}));
    EXPECT_EQ(rows[0][11], u"CH DEV");

    // A selection: ComissVendedor kept, no carrier nor creator; the account chosen.
    this->exec("DELETE FROM Caixa");
    const qint64 dois = this->titulo(Currency::fromInt(40), "DOC2", QDate(2026, 6, 5));
    const qint64 tres = this->titulo(Currency::fromInt(60), "DOC3", QDate(2026, 6, 5));
    DevolverCheques(this->d, {dois, tres}, true, {QDate(2026, 6, 12), QStringLiteral("02"), QStringLiteral("3.01")});
    // The title returned in the first part counts as well: one from there and two from this
    // selection.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'CA'"), 3);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'CD' AND Documento IN ('DOC2', 'DOC3') "
                           "AND Portador IS NULL AND Criador IS NULL AND ComissVendedor = 5"), 2);
    rows = this->caixa();
    ASSERT_EQ(rows.size(), 2);
    // Account and cents of both rows joined into one text: "3.01" and "-4000", then "3.01" and
    // "-6000". It also proves that the rows follow the order of the selection.
    EXPECT_EQ(rows[0][0] + rows[0][2] + rows[1][0] + rows[1][2], u"3.01-40003.01-6000");
}

TYPED_TEST(AjustesTitulo, ReturnedChequeSelectionIsAllOrNothing)
{
    const qint64 a = this->titulo(Currency::fromInt(40), "DOCA", QDate(2026, 6, 5));
    const qint64 b = this->titulo(Currency::fromInt(60), "DOCB", QDate(2026, 6, 5));
    const qint64 c = this->titulo(Currency::fromInt(70), "DOCC", QDate(2026, 6, 5));
    const DevolucaoCheque d{QDate(2026, 6, 12), QStringLiteral("02"), QString()};
    // Puts the middle title of the later selection into the returned state beforehand.
    DevolverCheques(this->d, {b}, false, d);
    // Removes the cash row of that first return, so that the count of zero below speaks only for
    // the two failed calls. The title count is taken after it and therefore includes its "CD"
    // title.
    this->exec("DELETE FROM Caixa");
    const qlonglong titulos = this->contar("SELECT COUNT(*) FROM CAReceber");

    // Already returned in the middle of the selection: refused before anything is written.
    EXPECT_EQ(PrimeiroDevolvido(this->d, {a, b, c}), b);
    // The refused title is the second one, so a version that checked title by title while writing
    // would leave rows for `a` behind.
    EXPECT_THROW(DevolverCheques(this->d, {a, b, c}, true, d), db::Stale);
    // A failure after the first title: the first one is rolled back too.
    EXPECT_THROW(DevolverCheques(this->d, {a, c}, true, d,
                                 [](int feitos, int) {
                                     // The callback gets the number of titles done so far.
                                     // Throwing at 1 stops the run when `a` has been written and
                                     // `c` has not.
                                     if (feitos == 1) throw db::Error(QStringLiteral("falha simulada"));
                                 }),
                 db::Error);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber"), titulos);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 0);
    // Only `b` remains marked as returned; the mark on `a` was undone with the rest.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'CA'"), 1);

    // The new "CD" title, once settled, can be returned again.
    const qint64 cd = this->valor("SELECT Chave2 FROM CAReceber WHERE Origem = 'CD'").toLongLong();
    // The new title starts without a settlement date, so it is settled here directly in the table
    // before it is returned again.
    this->exec("UPDATE CAReceber SET Recebimento = ? WHERE Chave2 = ?", {QDate(2026, 6, 20), cd});
    DevolverCheques(this->d, {cd}, false, d);
    // The count stays at 1 because the returned "CD" title becomes "CA" and a fresh "CD" title
    // takes its place; the "CA" titles are then `b` and this one.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'CD'"), 1);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'CA'"), 2);
}

// ---- the dialogs

TYPED_TEST(AjustesTitulo, InterestDialogRefusesAStaleOrMissingCalculation)
{
    // Declared before the dialogs, so it is already in place to answer and record their messages
    // when the first button is clicked.
    RespostasRoteirizadas respostas;
    TFCARJuros j(this->d, Currency::fromInt(1000), QDate(2026, 6, 1), QDate(2026, 6, 11));
    EXPECT_EQ(j.CBPlanoContas->currentText(), u"Não alterar");
    // "Não alterar" plus the single account of the fixture with `TipoDespesa` "F".
    EXPECT_EQ(j.CBPlanoContas->count(), 2);   // revenue accounts only
    j.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), u"É necessário calcular antes de confirmar.");
    j.ETaxa->setText("3");
    j.BitBtn2->click();
    EXPECT_EQ(j.EMora->text().trimmed(), u"1,00");
    // Ten days late at 3 % a month on 1000,00: 1,00 a day, 10,00 in all. The fine left empty is
    // shown as 0 after the calculation.
    EXPECT_EQ(j.EJuros->text().trimmed(), u"10,00");
    EXPECT_EQ(j.EMulta->text(), u"0");
    // The fine changed after the calculation: nothing confirmed.
    j.EMulta->setText("2");
    // The same message is expected a second time, so the record is cleared first; otherwise the
    // earlier one would satisfy the check.
    respostas.limpar();
    j.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), u"É necessário calcular antes de confirmar.");
    EXPECT_FALSE(j.Resultado());
    j.BitBtn2->click();
    // 10,00 of interest plus 2 % of 1000,00, which is 20,00.
    EXPECT_EQ(j.EJuros->text().trimmed(), u"30,00");
    j.CBPlanoContas->setCurrentText("JUROS RECEBIDOS");
    j.BitBtn1->click();
    ASSERT_TRUE(j.Resultado());
    // The box shows 30,00, but the result carries the interest without the fine, and the fine as a
    // percentage, so that whoever writes the title computes it once.
    EXPECT_EQ(j.Resultado()->juros, Currency::fromInt(10));
    EXPECT_EQ(j.Resultado()->multaPercentual, Exact(2));
    EXPECT_EQ(j.Resultado()->planoContas, u"1.05");
    EXPECT_EQ(j.Resultado()->data, QDate(2026, 6, 11));

    // A date before the due date is refused.
    TFCARJuros k(this->d, Currency::fromInt(1000), QDate(2026, 6, 1), QDate(2026, 5, 20));
    // Goes through the daily amount and its own calculate button, so the date rule is tested on a
    // path other than the rate. The total box stays empty after the refusal.
    k.EMora->setText("5");
    respostas.limpar();
    k.BitBtn4->click();
    EXPECT_EQ(respostas.ultimo(), u"A data não pode ser anterior ao vencimento do título.");
    EXPECT_TRUE(k.EJuros->text().isEmpty());
}

TYPED_TEST(AjustesTitulo, DiscountDialogChecksAndKeepsTheReason)
{
    RespostasRoteirizadas respostas;
    TFCARDesconto dlg(this->d, true);
    // No account is preselected where one is required, so the clerk has to make the choice.
    EXPECT_EQ(dlg.CBPlanoContas->currentIndex(), -1);
    EXPECT_EQ(dlg.CBTipo->currentText(), u"Acréscimo");
    dlg.EDesconto->setFocus();
    // Typed key by key because the point is turned into a decimal comma as it is typed; the text
    // boxes of the reason must leave points and commas alone, which is checked further down.
    QTest::keyClicks(dlg.EDesconto, "12.5");
    EXPECT_EQ(dlg.EDesconto->text(), u"12,5");
    dlg.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), u"O motivo precisa ser preenchido.");
    QTest::keyClicks(dlg.EMotivo, "juros, multa. ok");
    EXPECT_EQ(dlg.EMotivo->text(), u"juros, multa. ok");
    // The reason is asked for before the account, so this second click reaches the account check
    // only because the reason is now filled.
    dlg.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), u"O plano de contas precisa ser preenchido.");
    EXPECT_FALSE(dlg.Resultado());
    dlg.CBPlanoContas->setCurrentText("DESCONTOS CONCEDIDOS");
    dlg.CBTipo->setCurrentText("Desconto");
    dlg.BitBtn1->click();
    ASSERT_TRUE(dlg.Resultado());
    EXPECT_EQ(dlg.Resultado()->valor, Currency::fromCents(1250));
    EXPECT_EQ(dlg.Resultado()->motivo, u"juros, multa. ok");
    EXPECT_TRUE(dlg.Resultado()->desconto);
    EXPECT_EQ(dlg.Resultado()->planoContas, u"3.01");
    // The cost centre is not chosen in the dialog; it matches the `Grupo` of account 3.01 in the
    // fixture.
    EXPECT_EQ(dlg.Resultado()->centroCustos, u"ADM");

    // The contracts window does without an account; a bad amount stays.
    TFCARDesconto semConta(this->d, false);
    // setText puts the letter in without key presses, so the check made on confirming is what has
    // to refuse it.
    semConta.EDesconto->setText("1a");
    semConta.EMotivo->setText("x");
    semConta.BitBtn1->click();
    EXPECT_EQ(respostas.ultimo(), u"'1a' não é um valor válido para Valor.");
    semConta.EDesconto->setText("3");
    semConta.BitBtn1->click();
    ASSERT_TRUE(semConta.Resultado());
    // With false as the second argument the same confirmation passes without an account and hands
    // back an empty one.
    EXPECT_TRUE(semConta.Resultado()->planoContas.isEmpty());
}

TYPED_TEST(AjustesTitulo, ReturnedChequeDialog)
{
    TFDevolucaoCheque dlg(this->d, QDate(2026, 6, 12));
    EXPECT_EQ(dlg.CBPlanoContas->currentText(), u"Não definir");
    EXPECT_EQ(dlg.CBOperacao->currentText(), u"BANCO ITAU");
    dlg.BBOK->click();
    ASSERT_TRUE(dlg.Resultado());
    // The preselected operation is handed back by its code, although the box shows the
    // description.
    EXPECT_EQ(dlg.Resultado()->operacao, u"02");
    // "Não definir" comes back as an empty account, which DevolverCheques books on the automatic
    // one.
    EXPECT_TRUE(dlg.Resultado()->planoContas.isEmpty());
    EXPECT_EQ(dlg.Resultado()->data, QDate(2026, 6, 12));
    TFDevolucaoCheque cancelado(this->d, QDate(2026, 6, 12));
    cancelado.BitBtn2->click();
    // A cancelled dialog must hand back nothing, even though its boxes were filled with valid
    // defaults.
    EXPECT_FALSE(cancelado.Resultado());
}

// Pictures of the three dialogs filled in, for a look (PRADOMERIS_FOTOS: the folder).
TYPED_TEST(AjustesTitulo, PicturesOfTheDialogs)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    // Without the variable the test is skipped and not passed, so a normal run writes no pictures.
    if (pasta.isEmpty()) GTEST_SKIP() << "sem PRADOMERIS_FOTOS";
    RespostasRoteirizadas respostas;
    TFCARJuros j(this->d, Currency::fromInt(1000), QDate(2026, 6, 1), QDate(2026, 6, 11));
    // The window is opened before it is filled and grabbed; if it does not open, the test ends
    // here and no picture is saved.
    ASSERT_TRUE(janelateste::Abrir(j));
    j.ETaxa->setText("3");
    j.EMulta->setText("2");
    // Calculates before the picture is taken, so the result boxes are filled too: 10,00 of
    // interest and 20,00 of fine.
    j.BitBtn2->click();
    j.grab().save(pasta + QStringLiteral("/44-juros.png"));
    TFCARDesconto dlg(this->d, true);
    ASSERT_TRUE(janelateste::Abrir(dlg));
    dlg.EDesconto->setText("10,00");
    dlg.EMotivo->setText("pago com atraso, combinado");
    dlg.CBPlanoContas->setCurrentText("DESCONTOS CONCEDIDOS");
    dlg.grab().save(pasta + QStringLiteral("/44-acrescimo-desconto.png"));
    TFDevolucaoCheque dev(this->d, QDate(2026, 6, 12));
    ASSERT_TRUE(janelateste::Abrir(dev));
    dev.grab().save(pasta + QStringLiteral("/44-devolucao-cheque.png"));
}
