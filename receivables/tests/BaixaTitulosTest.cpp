// Settling titles and reversing settlements on every back-end: whole and
// partial settlements, over-payment, interest and discount, the float of
// the operation, the sold view, the reversal, the voucher numbers, and a
// failure in the middle of a run undoing all of it.
#include "platform/db/EscritaDeOutraVersao.h"
#include "core/Numeracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Transaction.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "sales/TabelasVendas.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <iostream>

using namespace receivables;

namespace {

// The run gets this date as OpcoesBaixa::hoje instead of reading the clock, so the expected dates
// hold on whatever day the tests run.
const QDate kHojeBaixa(2026, 6, 17);     // a Wednesday
// Chosen so that two days of float land on a weekend: 15 June less 2 is Saturday the 13th, and the
// tests expect the posting on Friday the 12th.
const QDate kSegunda(2026, 6, 15);       // Monday

Currency reais(double v) { return Currency::fromDouble(v); }

// One row of Caixa, already converted from the back-end's own types by caixa(), so the tests
// compare the same values on each back-end.
struct LinhaCaixa {
    Currency valor;
    QString debito, ccorrente, despesa, historico, operacao, origem;
    QDate data;
    // Holds the Chave2 of the title that the cash row belongs to. It stays 0 for a row tied to no
    // title, such as the first row of a discount.
    qint64 chave3 = 0;
};

}

// Fixture shared by the typed tests, with the back-end as its parameter. It fills the register
// tables in SetUp; titulo() then writes open titles, baixar() settles them with what parametros()
// prepared, and caixa(), ler() and parciais() read back what the run wrote.
template <class B>
class BaixaTitulos : public coreteste::BancoAplicacao<B> {
protected:
    BaixaTitulos()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for here. Without this line the inserts below would still be tried on a back-end that
        // was skipped.
        if (this->IsSkipped()) return;
        // This user name is expected later in AuditoriaBaixa of a settled title and in Responsavel
        // after a reversal that records who did it.
        this->Entrar(QStringLiteral("CAIXA1"));
        // C1 has an account of its own and C2 has none. The tests rely on 3.1 showing up in the
        // cash rows and in the interest title when the parameters choose no account.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"PlanoContas", "3.1"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}});
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}, {"Dias", 0}});
        // Dias is the float of the operation: "01" posts on the settlement date itself, while "02"
        // moves the posting two days back.
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO"}, {"Dias", 2}});
        // The payment methods of the titles, the account of client C1, the
        // discount account and the operation of profile 67's additions.
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "CHEQUE"}});
        this->inserir("Despesas", {{"Despesa", "3.1"}, {"Descricao", "RECEITAS"}});
        this->inserir("Despesas", {{"Despesa", "4.2"}, {"Descricao", "DESCONTOS"}});
        this->inserir("Operacoes", {{"Operacao", "18"}, {"Descricao", "ACRESCIMOS"}});
    }

    // Writes an open title, that is one without Recebimento, and returns its Chave2. Chave is the
    // same for all of them, so only Chave2 tells them apart. The issue date lies well before the
    // settlement dates, which lets a test see which of the two a split remainder took, and
    // Responsavel starts as EMISSOR so that a reversal that replaces it can be told from one that
    // keeps it.
    qint64 titulo(double valor, const QString& documento = QStringLiteral("NF1"), const QString& cliente = QStringLiteral("C1"),
                  const QString& criador = QStringLiteral("V"))
    {
        CamposTitulo c;
        c.definir(QStringLiteral("Chave"), QStringLiteral("00007"))
            .definir(QStringLiteral("Documento"), documento)
            .definir(QStringLiteral("Cliente"), cliente)
            .definir(QStringLiteral("Emissao"), QDate(2026, 5, 2))
            .definir(QStringLiteral("Vencimento"), QDate(2026, 6, 2))
            .definir(QStringLiteral("Valor"), reais(valor))
            .definir(QStringLiteral("Valor2"), reais(valor))
            .definir(QStringLiteral("Origem"), origem::Documento)
            .definir(QStringLiteral("Criador"), criador)
            .definir(QStringLiteral("PP"), QStringLiteral("F"))
            .definir(QStringLiteral("Tipo"), QStringLiteral("01"))
            .definir(QStringLiteral("Responsavel"), QStringLiteral("EMISSOR"));
        return InserirTitulo(this->d, c);
    }

    // Empties the cash book and the titles and writes titles of these values.
    QList<qint64> somenteTitulos(const QList<double>& valores)
    {
        // Lets the cases of one test start from empty tables and count rows from zero.
        // LogSeguranca is left alone on purpose of the counts: the audit rows of the cases add up
        // over the whole loop.
        this->exec("DELETE FROM Caixa");
        this->exec("DELETE FROM CAReceber");
        QList<qint64> chaves;
        for (double v : valores) chaves << titulo(v, QStringLiteral("NF%1").arg(chaves.size() + 1));
        return chaves;
    }

    // The plain settlement: no discount, interest, receipt type or voucher is set here, and
    // operation "01" has no float. Each test changes just the fields it is about.
    ParametrosBaixa parametros(double valor, const QString& operacao = QStringLiteral("01"))
    {
        ParametrosBaixa p;
        p.dataBaixa = kHojeBaixa;
        p.operacao = operacao;
        p.documento = QStringLiteral("DEP-9");
        p.observacao = QStringLiteral("pago no balcão");
        p.valor = reais(valor);
        return p;
    }

    // With comCaixa false the run stands for the sold view, which settles the title but posts
    // nothing to the cash book.
    ResultadoBaixa baixar(const QList<qint64>& titulos, const ParametrosBaixa& p, bool comCaixa = true)
    {
        OpcoesBaixa o;
        o.hoje = kHojeBaixa;
        o.comCaixa = comCaixa;
        return BaixarTitulos(this->d, titulos, p, o);
    }

    // The condition is pasted into the SQL text as it is, so it must be a complete expression; the
    // default picks all rows. The order by Chave matters, because the tests index the rows and
    // compare lists of amounts in sequence.
    QList<LinhaCaixa> caixa(const QString& condicao = QStringLiteral("1 = 1"))
    {
        QList<LinhaCaixa> r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Valor, Debito, CCorrente, Despesa, Historico, Operacao, Origem, Data, Chave3 "
                                    "FROM Caixa WHERE ") + condicao + QStringLiteral(" ORDER BY Chave"));
        const db::Backend b = this->d.backend();
        while (q->next()) {
            LinhaCaixa l;
            // Money is not read directly from the column: fromDb brings the back-end's form to the
            // raw integer that Currency::fromRaw expects.
            l.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(0)).toLongLong());
            l.debito = q->value(1).toString();
            l.ccorrente = q->value(2).toString();
            l.despesa = q->value(3).toString();
            l.historico = q->value(4).toString();
            l.operacao = q->value(5).toString();
            l.origem = q->value(6).toString();
            l.data = db::sql::fromDb(b, db::FieldType::DateTime, q->value(7)).toDateTime().date();
            // Reading through a double gives 0 for a NULL key and is exact for whole numbers up to
            // 2^53, far above the keys used here.
            l.chave3 = qint64(q->value(8).toDouble());
            r << l;
        }
        return r;
    }

    // The settlement and over-payment rows: not the discount or addition rows.
    QList<LinhaCaixa> caixaBaixa()
    {
        QList<LinhaCaixa> r;
        for (const LinhaCaixa& l : caixa())
            if (!l.historico.startsWith(u"Desconto(") && !l.historico.startsWith(u"Acréscimo(")) r << l;
        return r;
    }

    static QList<qint64> centavos(const QList<LinhaCaixa>& linhas)
    {
        QList<qint64> r;
        for (const LinhaCaixa& l : linhas) r << l.valor.cents();
        return r;
    }

    // The result is dereferenced without a check, so chave2 must be the key of an existing title.
    Titulo ler(qint64 chave2) { return *LerTitulo(this->d, chave2); }

    // Finds the two halves of a split title: both are stored with Origem 'PN' and point to the
    // source through Unificado. The source points to itself too, but its Origem is 'PA', so it is
    // not returned. Ordering by Chave2 puts the paid part first and the open remainder second, as
    // the callers expect.
    QList<Titulo> parciais(qint64 fonte)
    {
        QList<qint64> chaves;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Origem = 'PN' AND Unificado = ? ORDER BY Chave2"), {fonte});
        while (q->next()) chaves << q->value(0).toLongLong();
        return LerTitulos(this->d, chaves);
    }
};
// Runs each typed test below once for each back-end type in the list.
TYPED_TEST_SUITE(BaixaTitulos, bancoteste::Todos);

// The amounts of a run: titles, amount typed, and what the cash book, the
// split and the titles show afterwards.
TYPED_TEST(BaixaTitulos, WholePartialAndOverPaymentSettlements)
{
    struct Caso {
        const char* nome;
        QList<double> titulos;
        double valor;
        // Tells the run that the surplus over the titles is wanted and is to be posted as a row of
        // its own.
        bool valorMaior;
        QList<qint64> caixa;          // cents, in order
        int baixadosInteiros;         // titles settled whole before a split
        // The title right after the ones settled whole is the one split, so baixadosInteiros is
        // also its index in the list of keys.
        double pago, restante;        // the split; 0: none
        bool restanteComEmissaoDaFonte;
    };
    // In the third case 120 settles two titles of 50 and leaves 20 for the third, which splits
    // into 20 paid and 30 open. In the fourth, 130 covers the title and leaves a second cash row
    // of 30. In the last, the amount is typed as a positive 50 although the title, and so its cash
    // row, is -50.
    const QList<Caso> casos = {
        {"100 com 100", {100}, 100, false, {10000}, 1, 0, 0, false},
        {"100 com 60", {100}, 60, false, {6000}, 0, 60, 40, true},
        {"3 x 50 com 120", {50, 50, 50}, 120, false, {5000, 5000, 2000}, 2, 20, 30, false},
        {"100 com 130", {100}, 130, true, {10000, 3000}, 1, 0, 0, false},
        {"credito de -50", {-50}, 50, false, {-5000}, 1, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<qint64> chaves = this->somenteTitulos(c.titulos);
        ParametrosBaixa p = this->parametros(c.valor);
        p.valorMaior = c.valorMaior;
        const ResultadoBaixa r = this->baixar(chaves, p);

        const QList<LinhaCaixa> linhas = this->caixa();
        EXPECT_EQ(this->centavos(linhas), c.caixa);
        for (const LinhaCaixa& l : linhas) {
            // The sign decides the flag: a negative row, here only that of the credit title, must
            // be marked 'T' and the others 'F'.
            EXPECT_EQ(l.debito, l.valor < Currency() ? u"T" : u"F");
            EXPECT_EQ(l.data, kHojeBaixa);
            EXPECT_EQ(l.operacao, u"01");
            EXPECT_EQ(l.origem, u"CAR");
            EXPECT_EQ(l.despesa, u"3.1");   // the client's account
        }
        if (c.valorMaior) {
            // The surplus is credited to the client's own current account, while the row of the
            // title itself keeps the general "AUTO".
            EXPECT_EQ(linhas[1].ccorrente, u"C1");
            EXPECT_EQ(linhas[0].ccorrente, u"AUTO");
        }
        for (int i = 0; i < c.baixadosInteiros; ++i) {
            const Titulo t = this->ler(chaves[i]);
            EXPECT_EQ(t.data("Recebimento"), kHojeBaixa);
            EXPECT_EQ(t.data("DataComissao"), kHojeBaixa);
            EXPECT_EQ(t.texto("Portador"), u"01");
            EXPECT_EQ(t.texto("AuditoriaBaixa"), u"CAIXA1");
            EXPECT_EQ(t.texto("Documento2"), u"DEP-9");
            EXPECT_EQ(t.texto("ObservacaoBaixa"), u"pago no balcão");
            // A title settled whole keeps its origin; only a split turns the source into 'PA'.
            EXPECT_EQ(t.texto("Origem"), u"0");
        }
        if (c.pago > 0) {
            const qint64 fonte = chaves[c.baixadosInteiros];
            const Titulo f = this->ler(fonte);
            EXPECT_EQ(f.texto("Origem"), u"PA");
            EXPECT_EQ(f.data("Recebimento"), kHojeBaixa);
            // The source of a split carries its own key in Unificado, the same value as its two
            // parts, so the three rows can be found as one group.
            EXPECT_EQ(f.inteiro("Unificado"), fonte);
            const QList<Titulo> pn = this->parciais(fonte);
            ASSERT_EQ(pn.size(), 2);
            EXPECT_EQ(pn[0].chave2(), r.tituloPago);
            EXPECT_EQ(pn[0].dinheiro("Valor"), reais(c.pago));
            EXPECT_EQ(pn[0].data("Recebimento"), kHojeBaixa);
            EXPECT_EQ(pn[0].texto("PP"), u"F");
            EXPECT_EQ(pn[1].chave2(), r.tituloRestante);
            EXPECT_EQ(pn[1].dinheiro("Valor"), reais(c.restante));
            // The remainder remembers how much was paid on the source: 60 on the open 40 of the
            // second case.
            EXPECT_EQ(pn[1].dinheiro("RecebimentoParcial"), reais(c.pago));
            EXPECT_TRUE(pn[1].nulo("Recebimento"));
            EXPECT_TRUE(pn[1].nulo("PP"));
            // In the single-title case the remainder keeps the issue date of the source, 2 May;
            // when it comes from a selection of three, it is issued on the settlement date.
            EXPECT_EQ(pn[1].data("Emissao"), c.restanteComEmissaoDaFonte ? QDate(2026, 5, 2) : kHojeBaixa);
            // The cash row points to the paid part, not to the source that was split.
            EXPECT_EQ(linhas.last().chave3, r.tituloPago);
            // Nothing after the split is touched.
            for (int i = c.baixadosInteiros + 1; i < chaves.size(); ++i) EXPECT_TRUE(this->ler(chaves[i]).nulo("Recebimento"));
        } else {
            EXPECT_EQ(r.tituloPago, 0);
            EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'"), 0);
        }
    }
    // One audit row per run, on the current (last) title.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca WHERE Operacao = 'Baixando' AND Origem = 'CAR'"), casos.size());
}

// The settled title bears the run's account, and its receipt type when the
// dialog gave one, whatever it held before: none, the same or another.
TYPED_TEST(BaixaTitulos, SettledTitleBearsTheAccountAndTheReceiptTypeOfTheRun)
{
    struct Caso {
        const char* nome;
        // An empty QVariant stores NULL, that is a title that had no account before the run.
        QVariant portadorAntes;
        const char* operacao;
        // Empty means that the dialog gave no receipt type, in which case the title must keep the
        // "01" that titulo() wrote.
        const char* tipoRecebimento;
        const char* portador, *tipo;
    };
    const Caso casos[] = {
        {"sem conta", QVariant(), "01", "", "01", "01"},
        {"a mesma conta", u"01"_qs, "01", "", "01", "01"},
        {"outra conta", u"02"_qs, "01", "", "01", "01"},
        {"mesma conta, outro tipo", u"02"_qs, "02", "03", "02", "03"},
        {"o mesmo tipo", u"01"_qs, "02", "01", "02", "01"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 t = this->somenteTitulos({100})[0];
        // Sets the starting account straight in the table, so that each case begins from a known
        // state before the run overwrites it.
        this->exec(QStringLiteral("UPDATE CAReceber SET Portador = ? WHERE Chave2 = ?"), {c.portadorAntes, t});
        ParametrosBaixa p = this->parametros(100, QString::fromLatin1(c.operacao));
        p.tipoRecebimento = QString::fromLatin1(c.tipoRecebimento);
        EXPECT_EQ(this->baixar({t}, p).baixados, 1);
        const Titulo lido = this->ler(t);
        EXPECT_FALSE(lido.nulo("Recebimento"));
        EXPECT_EQ(lido.texto("Portador"), QString::fromLatin1(c.portador));
        EXPECT_EQ(lido.texto("Tipo"), QString::fromLatin1(c.tipo));
    }
}

TYPED_TEST(BaixaTitulos, FloatMovesThePostingBackToFridayAndTheSoldViewPostsNothing)
{
    const qint64 a = this->titulo(100), b = this->titulo(70, "NF2");
    ParametrosBaixa p = this->parametros(100, QStringLiteral("02"));
    p.dataBaixa = kSegunda;
    this->baixar({a}, p);
    // The float goes into Recebimento and into the cash row, but DataComissao keeps the date
    // typed, Monday the 15th.
    const QDate sexta(2026, 6, 12);
    const Titulo t = this->ler(a);
    EXPECT_EQ(t.data("Recebimento"), sexta);
    EXPECT_EQ(t.data("DataComissao"), kSegunda);
    ASSERT_EQ(this->caixa().size(), 1);
    EXPECT_EQ(this->caixa()[0].data, sexta);

    // The sold view: a title whose credit was sold.
    this->exec("UPDATE CAReceber SET DataVendaCredito = ? WHERE Chave2 = ?", {kHojeBaixa, b});
    // Operation "01" has no float, so the title is received on the settlement date itself. The
    // cash book must still hold only the row of the first run.
    this->baixar({b}, this->parametros(70), false);
    EXPECT_EQ(this->ler(b).data("Recebimento"), kHojeBaixa);
    EXPECT_EQ(this->caixa().size(), 1);
}

// A discount is given once, on the current title: the cash rows and the
// discount always add up to the amount typed.
TYPED_TEST(BaixaTitulos, DiscountIsTakenOnceWhateverTheSelection)
{
    struct Caso {
        const char* nome;
        QList<double> titulos;
        double valor, desconto;
        // Settlement rows only, in cents. The two discount rows are left out because they cancel
        // each other.
        QList<qint64> caixa;
        double restante;   // open remainder; 0: none
    };
    // The discount lowers the last title and the amount to post by the same sum. In the last case
    // 120 less 15 leaves 105 to post: 50 and 50 settle two titles, and the remaining 5 goes to the
    // third, now worth 35, which leaves 30 open. With 60 and a discount of 10 on one title of 100,
    // 50 is paid of 90 and 40 stays open.
    const QList<Caso> casos = {
        {"um titulo inteiro", {100}, 100, 10, {9000}, 0},
        {"tres titulos", {50, 50, 50}, 150, 15, {5000, 5000, 3500}, 0},
        {"um titulo parcial", {100}, 60, 10, {5000}, 40},
        {"tres titulos parcial", {50, 50, 50}, 120, 15, {5000, 5000, 500}, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<qint64> chaves = this->somenteTitulos(c.titulos);
        ParametrosBaixa p = this->parametros(c.valor);
        p.desconto = reais(c.desconto);
        p.planoDesconto = QStringLiteral("4.2");
        this->baixar(chaves, p);

        const QList<LinhaCaixa> baixa = this->caixaBaixa();
        EXPECT_EQ(this->centavos(baixa), c.caixa);
        Currency soma;
        for (const LinhaCaixa& l : baixa) soma += l.valor;
        EXPECT_EQ(soma + reais(c.desconto), reais(c.valor));
        // The two discount rows: +a on "AU", -a on the chosen account, on
        // operation "01", dated the settlement date (no interest, no float).
        const QList<LinhaCaixa> desconto = this->caixa("Historico LIKE 'Desconto(%'");
        // An ASSERT rather than an EXPECT, since the lines below index both rows.
        ASSERT_EQ(desconto.size(), 2);
        EXPECT_EQ(desconto[0].valor, reais(c.desconto));
        EXPECT_EQ(desconto[0].despesa, u"AU");
        EXPECT_EQ(desconto[0].debito, u"F");
        EXPECT_EQ(desconto[0].chave3, 0);
        EXPECT_EQ(desconto[1].valor, -reais(c.desconto));
        EXPECT_EQ(desconto[1].despesa, u"4.2");
        EXPECT_EQ(desconto[1].debito, u"T");
        // Only the row on the chosen account is tied to a title, the last of the selection. That
        // holds in the split cases too, where this key is the source and not the paid part.
        EXPECT_EQ(desconto[1].chave3, chaves.last());
        // The parentheses hold the text typed as historico, which is empty here; the name after
        // them is the client's.
        EXPECT_EQ(desconto[0].historico, u"Desconto() ALFA LTDA");
        EXPECT_EQ(desconto[0].operacao, u"01");
        EXPECT_EQ(desconto[0].data, kHojeBaixa);
        // The current title carries the lowered value.
        const Titulo atual = this->ler(chaves.last());
        // The lowered value can be read on the title itself only when it was settled whole: 50
        // less 15 gives 35 in the second case. After a split it shows in the open remainder
        // instead.
        if (c.restante == 0)
            EXPECT_EQ(atual.dinheiro("Valor"), reais(c.titulos.last() - c.desconto));
        else
            EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN' AND Recebimento IS NULL"), 1);
        if (c.restante > 0) {
            // The remainder is the only title left open, as the split source has a Recebimento as
            // well, so the sum over the open titles is its value.
            const Currency aberto = Currency::fromDouble(
                this->valor("SELECT SUM(Valor) FROM CAReceber WHERE Recebimento IS NULL").toDouble());
            EXPECT_EQ(aberto, reais(c.restante));
        }
    }
}

TYPED_TEST(BaixaTitulos, InterestTitleAdditionAndProfile67)
{
    const qint64 a = this->titulo(100);
    ParametrosBaixa p = this->parametros(100, QStringLiteral("02"));
    p.dataBaixa = kSegunda;
    p.juros = reais(5);
    p.desconto = reais(3);
    // This complement turns the discount into an addition: the text of the rows changes with it
    // and their signs are swapped.
    p.complemento = QStringLiteral("Acréscimo");
    p.historico = QStringLiteral("frete");
    p.planoDesconto = QStringLiteral("4.2");
    // The profile outlives the call, so it is put back to 0 right after the run. Doing it before
    // the first ASSERT matters, because a failed ASSERT leaves the function and the following
    // tests would run under 67.
    perfil::Iniciar(67);
    const ResultadoBaixa r = this->baixar({a}, p);
    perfil::Iniciar(0);
    ASSERT_GT(r.tituloJuros, 0);
    const Titulo j = this->ler(r.tituloJuros);
    EXPECT_EQ(j.texto("Origem"), u"JU");
    EXPECT_EQ(j.dinheiro("Valor"), reais(5));
    EXPECT_EQ(j.data("Recebimento"), kSegunda);
    EXPECT_EQ(j.data("Emissao"), kSegunda);
    EXPECT_EQ(j.texto("PlanoContas"), u"3.1");   // none chosen: the client's
    const QList<LinhaCaixa> juros = this->caixa(QStringLiteral("Chave3 = %1").arg(r.tituloJuros));
    ASSERT_EQ(juros.size(), 1);
    EXPECT_EQ(juros[0].valor, reais(5));
    EXPECT_EQ(juros[0].data, kSegunda);            // no float on the interest row
    // With interest charged the addition rows take the float; under profile
    // 67 they go on operation "18".
    const QList<LinhaCaixa> acrescimo = this->caixa("Historico LIKE 'Acr%'");
    ASSERT_EQ(acrescimo.size(), 2);
    EXPECT_EQ(acrescimo[0].historico, u"Acréscimo(frete) ALFA LTDA");
    // The reverse of a discount, where the first row is positive: here the first takes the 3 away
    // and the second, below, adds it.
    EXPECT_EQ(acrescimo[0].valor, -reais(3));
    EXPECT_EQ(acrescimo[0].debito, u"T");
    EXPECT_EQ(acrescimo[1].valor, reais(3));
    EXPECT_EQ(acrescimo[0].operacao, u"18");
    EXPECT_EQ(acrescimo[0].data, QDate(2026, 6, 12));
}

TYPED_TEST(BaixaTitulos, ReversalKeepsDiscountRowsAndReopensOnTheFirstOperation)
{
    const qint64 a = this->titulo(100), b = this->titulo(50, "NF2"), c = this->titulo(30, "NF3");
    ParametrosBaixa p = this->parametros(100, QStringLiteral("02"));
    p.desconto = reais(10);
    this->baixar({a}, p);
    this->baixar({b, c}, this->parametros(80, QStringLiteral("02")));
    // Three rows from the first run, one settlement and two for the discount, plus one settlement
    // row for each of the two titles of the second run.
    ASSERT_EQ(this->caixa().size(), 5);

    // The third argument false leaves Responsavel as it was; the reason typed ends up in Funcao of
    // the audit row.
    EstornarTitulos(this->d, {a}, false, QStringLiteral("cheque sem fundo"), QStringLiteral("NF1"));
    const Titulo t = this->ler(a);
    EXPECT_TRUE(t.nulo("Recebimento"));
    EXPECT_TRUE(t.nulo("DataComissao"));
    EXPECT_TRUE(t.nulo("AuditoriaBaixa"));
    EXPECT_EQ(t.texto("Documento2"), u"Estorno");
    // The title was settled on "02", yet it reopens on "01", the first operation, and not on the
    // one it was settled with.
    EXPECT_EQ(t.texto("Portador"), u"01");
    EXPECT_EQ(t.texto("Responsavel"), u"EMISSOR");
    EXPECT_EQ(this->caixa(QStringLiteral("Historico LIKE 'Desconto(%'")).size(), 2);
    // The discount row that carries this title's key in Chave3 survives the reversal, so it has to
    // be left out of the count.
    EXPECT_EQ(this->caixa(QStringLiteral("Chave3 = %1 AND Historico NOT LIKE 'Desconto(%'").arg(a)).size(), 0);
    EXPECT_EQ(this->valor("SELECT Funcao FROM LogSeguranca WHERE Operacao = 'Estornando'").toString(), u"cheque sem fundo");

    // A selection of several also records who reversed it.
    EstornarTitulos(this->d, {b, c}, true, {}, QStringLiteral("NF3"));
    EXPECT_EQ(this->ler(b).texto("Responsavel"), u"CAIXA1");
    EXPECT_TRUE(this->ler(c).nulo("Recebimento"));
    // Of the five rows the reversals removed the three settlements, one and then two, and the
    // discount pair is what stays.
    EXPECT_EQ(this->caixa().size(), 2);
}

TYPED_TEST(BaixaTitulos, ConsumedAndReturnedTitlesAreNeverReversed)
{
    const qint64 livre = this->titulo(10);
    // The first three origins must block a reversal and the last two must not.
    for (const char* o : {"UA", "PA", "CA", "0", "PN"}) {
        const qint64 t = this->titulo(10, "X");
        AtualizarTitulo(this->d, t, CamposTitulo().definir(QStringLiteral("Origem"), QString::fromLatin1(o)));
        const bool impedido = QByteArray(o) == "UA" || QByteArray(o) == "PA" || QByteArray(o) == "CA";
        // The free title comes first, so the answer depends on the whole list being looked at: one
        // blocked title is enough to block the selection.
        EXPECT_EQ(EstornoImpedido(this->d, {livre, t}), impedido) << o;
    }
    EXPECT_FALSE(EstornoImpedido(this->d, {livre}));
}

TYPED_TEST(BaixaTitulos, AFailureAfterTheSecondTitleLeavesTheDatabaseAsItWas)
{
    QList<qint64> chaves;
    for (int i = 0; i < 3; ++i) chaves << this->titulo(50, QStringLiteral("NF%1").arg(i));
    // The column holds the last number issued, so the next voucher is 00042.
    this->exec("UPDATE Numeracao SET ComprovanteBaixaCAR = '00041'");
    // Three titles of 50 against 140 with a discount of 5: the last title drops to 45 and 135 is
    // left to post, which settles two whole and pays 35 of the third. The run thus touches whole
    // titles, a split, interest, a discount and a voucher, and all of them have to be undone.
    ParametrosBaixa p = this->parametros(140);
    p.juros = reais(2);
    p.desconto = reais(5);
    p.imprimirComprovante = true;
    OpcoesBaixa o;
    o.hoje = kHojeBaixa;
    // The hook is called with the number of titles done so far. Throwing at 2 stops the run when
    // part of its work is already written.
    o.aposTitulo = [](int feitos) {
        if (feitos == 2) throw db::Error(QStringLiteral("falha simulada"));
    };
    EXPECT_THROW(BaixarTitulos(this->d, chaves, p, o), db::Error);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 0);
    // Still the three original titles: no interest title and no part of a split may remain.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber"), 3);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NOT NULL"), 0);
    EXPECT_EQ(this->ler(chaves.last()).dinheiro("Valor"), reais(50));
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM LogSeguranca"), 0);
    // On a server the voucher was numbered before the settlement, in a
    // transaction of its own: its number stays spent.
    const bool gasto = core::NumeroNoFim(this->d);
    // 00042 stays where the number was committed on its own; elsewhere it is rolled back with the
    // settlement and 00041 returns.
    EXPECT_EQ(this->valor("SELECT ComprovanteBaixaCAR FROM Numeracao").toString(), gasto ? QStringLiteral("00042") : QStringLiteral("00041"));

    // The same run without the failure: the voucher takes the next number and
    // lists the titles settled with the amount of each.
    o.aposTitulo = {};
    const ResultadoBaixa r = BaixarTitulos(this->d, chaves, p, o);
    // Follows from what the failed run left behind: after a spent 00042 comes 00043, otherwise
    // 00042 is given out now.
    EXPECT_EQ(r.numeroComprovante, gasto ? QStringLiteral("00043") : QStringLiteral("00042"));
    ASSERT_EQ(r.linhas.size(), 3);
    EXPECT_EQ(r.linhas[2].valor, reais(35));   // the paid part of the split of the lowered title
    EXPECT_EQ(r.linhas[0].cliente, u"ALFA LTDA");
}

TYPED_TEST(BaixaTitulos, VoucherNumbersStartAtOneAndGoPast99999)
{
    struct Caso {
        QVariant guardado;
        const char* proximo;
    };
    // A typed but null QVariant stores NULL, the state before the first voucher. Five digits are a
    // minimum width and not a limit: after 99999 the number grows to six digits instead of
    // starting over.
    const QList<Caso> casos = {{QVariant(QMetaType(QMetaType::QString)), "00001"}, {"00041", "00042"}, {"99999", "100000"}};
    for (const Caso& c : casos) {
        this->exec("UPDATE Numeracao SET ComprovanteBaixaCAR = ?", {c.guardado});
        QString n;
        // The number is taken inside a transaction, so that reading the old value and storing the
        // new one take effect together.
        db::inTransaction(this->d, [&] { n = ProximoComprovanteBaixaCAR(this->d); });
        EXPECT_EQ(n, QString::fromLatin1(c.proximo));
        EXPECT_EQ(this->valor("SELECT ComprovanteBaixaCAR FROM Numeracao").toString(), QString::fromLatin1(c.proximo));
    }
    // A run that settles nothing with a voucher still consumes its number.
    const qint64 t = this->titulo(10);
    ParametrosBaixa p = this->parametros(10);
    p.imprimirComprovante = true;
    // Continues from the 100000 that the last case of the loop left in the table.
    EXPECT_EQ(this->baixar({t}, p).numeroComprovante, u"100001");
}

TYPED_TEST(BaixaTitulos, SelectionSummaryCountsRegisteredClientsAndProposesTheFeeDiscount)
{
    {
        // A fee of a sign, as an older version let it be stored.
        db::sql::EscritaDeOutraVersao comoOutraVersao;
        // Written while comoOutraVersao is alive. The braces end its scope, so the inserts after
        // the block go through the usual way again.
        this->inserir("Cad_Faturadores", {{"Faturador", "05"}, {"Descricao", "CARTAO"}, {"Taxa01", -2.5}});
    }
    // A fee above zero, the opposite of the one before: it must propose no discount, as the last
    // check shows.
    this->inserir("Cad_Faturadores", {{"Faturador", "06"}, {"Descricao", "BOLETO"}, {"Taxa01", 1.5}});
    // The third title is created for a registered client and moved to the unknown C9 by a direct
    // UPDATE below.
    const qint64 a = this->titulo(100), b = this->titulo(60.5, "NF2", "C2"), semCadastro = this->titulo(10, "NF3", "C2");
    // A title of a client the register does not hold, as an older version
    // let it be stored.
    this->exec("UPDATE CAReceber SET Cliente = 'C9' WHERE Chave2 = ?", {semCadastro});
    AtualizarTitulo(this->d, b, CamposTitulo().definir(QStringLiteral("Cheque"), QStringLiteral("000123")));
    // The payment method is passed by its description, not by its code "05".
    ResumoSelecao r = ResumirSelecao(this->d, {a, b}, QStringLiteral("CARTAO"));
    EXPECT_EQ(r.total, reais(160.5));
    EXPECT_TRUE(r.clientesDiferentes);
    EXPECT_EQ(r.descontoProposto, reais(4.01));   // 2,5 % of 160,50 = 4,0125
    EXPECT_EQ(r.chequeAtual, u"000123");
    r = ResumirSelecao(this->d, {a, semCadastro}, QStringLiteral("BOLETO"));
    // C9 is not in the register and so does not count as a second client, which leaves C1 alone in
    // the selection.
    EXPECT_FALSE(r.clientesDiferentes);
    EXPECT_TRUE(r.descontoProposto.isZero());
}

// Two workstations taking voucher numbers at once never share one.
TYPED_TEST(BaixaTitulos, TwoProcessesNeverShareAVoucherNumber)
{
    // Starts this same test program twice as child processes, each taking numbers from the
    // database of this test over a connection of its own, and then compares what they printed.
    // Separate processes are used so that the numbering is tried as two workstations would use it.
    constexpr int kProcessos = 2, kNumeros = 30;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(coreteste::kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(coreteste::kLocal), this->d.params().location);
    // Does two jobs: it tells the child how many numbers to take, and its presence is what lets
    // the child test run at all.
    env.insert(QStringLiteral("PRADOMERIS_RECEBER_FILHO_COMPROVANTES"), QString::number(kNumeros));
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The filter limits the child to the one test that takes numbers. Both children are
        // started before either is waited for, so that their work can overlap.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ComprovanteFilho.TomaNumeros")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    QSet<QString> vistos;
    int lidos = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The child catches database errors and prints them, so its exit code alone would not show
        // them.
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"NUMERO ")) {
                // Seven is the length of "NUMERO " with its space; trimmed() drops a carriage
                // return left by the split at line ends.
                vistos.insert(l.mid(7).trimmed());
                ++lidos;
            }
    }
    EXPECT_EQ(lidos, kProcessos * kNumeros);
    // lidos counts the lines and vistos the distinct numbers. Both must be 60: a number given out
    // twice would lower only the second.
    EXPECT_EQ(vistos.size(), kProcessos * kNumeros);
    // The stored number must end at 00060, which shows that the 60 numbers were also taken without
    // a gap from the empty start.
    EXPECT_EQ(this->valor("SELECT ComprovanteBaixaCAR FROM Numeracao").toString(),
              QStringLiteral("%1").arg(kProcessos * kNumeros, 5, 10, QLatin1Char('0')));
}

// Run only as a child of the test above.
TEST(ComprovanteFilho, TomaNumeros)
{
    // In an ordinary run of the whole program these variables are not set, and the test skips
    // itself instead of failing for want of a database.
    const QString tipo = qEnvironmentVariable(coreteste::kTipo);
    if (tipo.isEmpty() || qEnvironmentVariableIsEmpty("PRADOMERIS_RECEBER_FILHO_COMPROVANTES")) GTEST_SKIP() << "só como processo filho";
    // This test has no fixture behind it, so it declares the tables and opens the connection
    // itself.
    core::DeclararTabelas();
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(coreteste::kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoComprovantes"));
    d.configure(p);
    QString erro;
    // A failed connection fails the child's test and so gives a non-zero exit code, which the
    // parent checks.
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    const int n = qEnvironmentVariableIntValue("PRADOMERIS_RECEBER_FILHO_COMPROVANTES");
    for (int i = 0; i < n; ++i) {
        try {
            QString numero;
            // One transaction for each number, so that the other process can get in between two of
            // them.
            db::inTransaction(d, [&] { numero = ProximoComprovanteBaixaCAR(d); });
            // Printed only once the transaction has ended, so the parent counts no number that was
            // rolled back. The prefix is what the parent looks for in the output.
            std::cout << "NUMERO " << numero.toStdString() << std::endl;
        } catch (const db::Error& e) {
            // The loop goes on after an error; the parent finds it by this prefix and by the
            // missing number.
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
    d.close();
}

