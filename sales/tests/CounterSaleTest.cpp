// The counter sale's rules on every back-end: prices, discounts and their
// limit, receipt types and their instalments, the closing and the pending
// sale, with every row they write; a failure inside the closing; two
// workstations selling at once.
#include "Reais.h"
#include "BancoVendas.h"
#include "platform/db/Transaction.h"
#include "sales/CounterSale.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Fixture run once for each back-end in Bancos. SetUp fills a fixed catalogue, venda() opens a
// sale on the test's database with a fixed date, linha() adds a line that must be accepted, and
// moeda() reads an amount back from SQL. The tests then drive the sale through its fields (an
// Entrar call with the old value, a Sair call with the new one) and its closing, comparing the
// totals held in memory with the rows in Estoque, Faturamento, CAReceber and Caixa. The expected
// numbers depend on the catalogue, so changing a price there changes many tests.
template <class B>
class VendaBalcao : public NosBancos<B> {
protected:
    void SetUp() override
    {
        // The base prepares the database first; the inserts below need it.
        NosBancos<B>::SetUp();
        PrepararCadastrosBalcao(this->d);
    }

public:
    // Two child processes sell at once on the test's database (counter window of `tipo`).
    void DoisCaixasVendendo(int tipo);
    // Static, with the database passed in, so it needs no fixture object. The codes, prices and
    // percentages here are the source of the numbers in the tests.
    static void PrepararCadastrosBalcao(db::Database& d)
    {
        // fromUtf8 matters because some of the values, such as 'Não', carry accents.
        auto x = [&d](const char* sql) { db::sql::exec(d, QString::fromUtf8(sql)); };
        // Group 01 takes the sale's percentage discount and group 02, marked as a promotion, does
        // not: with 10% off, a line of 0001 drops from 20 to 18 while 0002 stays at 10.
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'Ferragens', 'Não')");
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('02', 'Ofertas', 'Sim')");
        // Table price, Grosso and cost all differ, so a test that reads the wrong column fails: 20
        // is the normal price, 15 the base when the discount price is asked for, 8 the cost copied
        // to the line.
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0001', 'PARAFUSO', 20, 15, 8, '01', 'F')");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0002', 'BRINDE', 10, 9, 5, '02', 'F')");
        // The price of 87,50 gives a change with cents: 100,00 paid leaves 12,50.
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0003', 'ARRUELA', 87.5, 80, 40, '01', 'F')");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00012', 'JOAO BALCAO', 5)");
        x("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente) VALUES ('00007', 'CLIENTE TRES', '03', 'F')");
        // The customer of class 03 gets Percentual3. The other percentage is different on purpose
        // of the check: taking Percentual1 would give 21,00 instead of 22,00 for product 0001.
        x("INSERT INTO TabelaPrecos (Percentual1, Percentual3) VALUES (5, 10)");
        // An UPDATE, so the ECF row must already exist; on an empty table it would change nothing
        // and the 10% limit would not be set.
        x("UPDATE ECF SET DescontoMaximo = 10");
        x("INSERT INTO Cad_Faturadores (Faturador, Descricao, Taxa01) VALUES ('01', 'CARTAO CREDITO', 3)");
    }

protected:
    // Each call gives an independent sale with a seller, since a line without one is refused. With
    // comCliente the customer of class 03 is set before any line, so lines of 0001 cost 22 instead
    // of 20.
    std::unique_ptr<sales::CounterSale> venda(bool comCliente = false)
    {
        auto v = std::make_unique<sales::CounterSale>(this->d);
        v->Responsavel = QStringLiteral("MARIA");
        // A fixed day keeps the stored dates and the instalments' due dates predictable.
        v->Hoje = QDate(2026, 3, 10);
        v->Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
        if (comCliente) v->Cliente = {QStringLiteral("00007"), QStringLiteral("CLIENTE TRES"), QStringLiteral("03")};
        return v;
    }
    // The ASSERT leaves only this helper, not the calling test: after a refused line the test is
    // marked as failed but goes on running.
    void linha(sales::CounterSale& v, const char* produto, double q, bool desconto = false, bool devolucao = false)
    {
        QString m;
        ASSERT_TRUE(v.LancarLinha(QString::fromLatin1(produto), q, desconto, devolucao, &m)) << m.toStdString();
    }
    // Reads a single amount. Back-ends may hand money over in different forms, so fromDb first
    // brings it to the raw integer, which counts ten-thousandths (499990 is 49,999). It serves
    // sums as well as plain columns.
    Currency moeda(const QString& sql, const QVariantList& v = {})
    {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql, v)).toLongLong());
    }
};
TYPED_TEST_SUITE(VendaBalcao, Bancos);

// The examples of the rules, one case a row: what the cashier does and what
// the sale then holds.
TYPED_TEST(VendaBalcao, ExemplosDasRegras)
{
    using Eu = std::remove_reference_t<decltype(*this)>;
    // The function takes the concrete test class, so the generic lambdas below can reach the
    // fixture's protected helpers through their parameter.
    struct Caso {
        const char* nome;
        std::function<void(Eu&)> roda;
    };
    // The cases run in order on one database, each with its own sale. The texts name the rule and
    // appear in the trace when a case fails.
    const QList<Caso> casos = {
        {"classe 03 com 10% sobre 20,00 dá 22,00; Desconto usa o Grosso",
         [](auto& t) {
             // The customer's percentage is added to whichever base price applies: 20 + 10% = 22
             // for the table price, 15 + 10% = 16,50 for Grosso.
             auto v = t.venda(true);
             EXPECT_DOUBLE_EQ(v->PercentualCliente(), 10);
             const auto p = sales::ProcurarProdutoBalcao(t.d, QStringLiteral("0001"));
             ASSERT_TRUE(p);
             EXPECT_EQ(v->PrecoUnitario(*p, false), Rs("22"));
             EXPECT_EQ(v->PrecoUnitario(*p, true), Rs("16.5"));
             // The percentage follows the customer held at the moment of the call, so clearing it
             // brings the price back to 20 at once.
             v->Cliente = {};
             EXPECT_EQ(v->PrecoUnitario(*p, false), Rs("20"));
         }},
        {"limite de 10% sobre 200,00: 20,01 recusado, 20,00 aceito",
         [](auto& t) {
             auto v = t.venda();
             t.linha(*v, "0001", 10);
             EXPECT_EQ(v->TotalCupom, Rs("200"));
             // Entering the field hands the sale the value it held before; leaving compares the
             // new value with it. The second argument on leaving is the percentage in the other
             // discount field.
             v->EntrarDescontoValor(Currency());
             // The limit is 10% of 200,00, that is 20,00. One cent more is refused: the text goes
             // back to the value on entry, voltar asks for the field again and the total does not
             // move.
             sales::ResultadoCampo r = v->SairDescontoValor(Rs("20.01"), 0);
             EXPECT_EQ(r.mensagem, QStringLiteral("O desconto máximo permitido é 20"));
             EXPECT_EQ(r.texto, QStringLiteral("0"));
             EXPECT_TRUE(r.voltar);
             EXPECT_EQ(v->TotalCupom, Rs("200"));
             // No new entry is needed after a refusal; the value remembered is still 0, so the
             // whole 20 comes off and 180 is left.
             r = v->SairDescontoValor(Rs("20"), 0);
             EXPECT_TRUE(r.mensagem.isEmpty());
             EXPECT_EQ(v->TotalCupom, Rs("180"));
             // Typed again: only the difference counts.
             v->EntrarDescontoValor(Rs("20"));
             // 180 + 20 - 5 = 195: the old discount is given back before the new one is taken.
             // Without the entry call above, the sale would not know that 20 was already off.
             v->SairDescontoValor(Rs("5"), 0);
             EXPECT_EQ(v->TotalCupom, Rs("195"));
         }},
        {"percentual acima do máximo volta ao percentual anterior",
         [](auto& t) {
             auto v = t.venda();
             t.linha(*v, "0001", 10);
             // Entering with 5 is what makes the refused 11 fall back to "5" and not to zero.
             v->EntrarDescontoPercentual(5);
             const sales::ResultadoCampo r = v->SairDescontoPercentual(11, Currency());
             EXPECT_EQ(r.mensagem, QStringLiteral("O desconto máximo permitido é 10"));
             EXPECT_EQ(r.texto, QStringLiteral("5"));
             EXPECT_TRUE(r.voltar);
         }},
        {"os dois descontos: o campo deixado volta a 0",
         [](auto& t) {
             auto v = t.venda();
             t.linha(*v, "0001", 5);
             // A percentage is being left while the money field still holds 3. The field being
             // left is the one reset, and the total stays at 5 × 20 = 100.
             const sales::ResultadoCampo r = v->SairDescontoPercentual(5, Rs("3"));
             EXPECT_EQ(r.mensagem, QStringLiteral("Apenas é possível um tipo de desconto"));
             EXPECT_EQ(r.texto, QStringLiteral("0"));
             EXPECT_EQ(v->TotalCupom, Rs("100"));
         }},
        {"FracaoDesconto de 90,00 após 10% é 0,1",
         [](auto&) {
             // The total passed in is the one already discounted, so the fraction is worked back
             // to the full price: 90 / 0,9 = 100, or 90 + 10 = 100, and 10 / 100 = 0,1.
             EXPECT_NEAR(sales::FracaoDesconto(Rs("90"), 10, Currency()), 0.1, 1e-12);
             EXPECT_NEAR(sales::FracaoDesconto(Rs("90"), 0, Rs("10")), 0.1, 1e-12);
             // A zero total gives exactly 0, so a caller gets no division by zero.
             EXPECT_EQ(sales::FracaoDesconto(Currency(), 10, Currency()), 0);
         }},
        {"49,99 não paga 50,00; 50,00 paga",
         [](auto& t) {
             auto v = t.venda();
             // The total is set by hand, with no lines, because only the comparison of paid and
             // due is under test.
             v->TotalCupom = Rs("50");
             v->EntrarPagamento(Currency());
             v->SairPagamento(Rs("49.99"));
             EXPECT_FALSE(v->PodeEncerrar());
             // Re-entering with 49,99 makes the next value replace the old one: the paid total
             // becomes 50,00 and not 99,99.
             v->EntrarPagamento(Rs("49.99"));
             v->SairPagamento(Rs("50"));
             EXPECT_EQ(v->TotalPago, Rs("50"));
             EXPECT_TRUE(v->PodeEncerrar());
             // An amount keeps four decimal places, and the check uses them all: 49,999 must not
             // be rounded up to 50,00 and close the sale.
             v->TotalPago = Currency::fromRaw(499990);   // 49,999
             EXPECT_FALSE(v->PodeEncerrar());
         }},
        {"0 parcelas recusado sem gravar",
         [](auto& t) {
             auto v = t.venda();
             sales::CounterSale::Recebimento r;
             r.faturador = {QStringLiteral("01"), QStringLiteral("CARTAO CREDITO"), 3};
             r.valor = Rs("100");
             // The refusal comes before any change: no ids, no paid amount and no row in either
             // table.
             r.parcelas = 0;
             QString m;
             EXPECT_TRUE(v->LancarRecebimento(r, &m).isEmpty());
             EXPECT_EQ(m, QStringLiteral("Impossível calcular para menos de 1 parcela"));
             EXPECT_EQ(v->TotalPago, Currency());
             EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 0);
             EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
         }},
        {"valor sem código conta no pago e não grava",
         [](auto& t) {
             auto v = t.venda();
             sales::CounterSale::Recebimento r;
             // Only the rate is filled in; the code stays empty. The amount still counts as paid
             // and the fee is still worked out, 30 × 3% = 0,90, but no row is written. An empty id
             // list therefore does not by itself mean a refusal.
             r.faturador.taxa = 3;
             r.valor = Rs("30");
             QString m;
             EXPECT_TRUE(v->LancarRecebimento(r, &m).isEmpty());
             EXPECT_EQ(v->TotalPago, Rs("30"));
             EXPECT_EQ(v->TotalCartoes, Rs("30"));
             EXPECT_EQ(v->TotalTaxas, Rs("0.9"));
             EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 0);
             EXPECT_EQ(t.contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.roda(*this);
        // Removes the lines of the case before the next one runs, even when an ASSERT ended the
        // case early. Faturamento and CAReceber are not cleared, so a new case that writes to them
        // would upset the later cases that expect zero rows there.
        db::sql::exec(this->d, QStringLiteral("DELETE FROM Estoque"));
    }
}

// A quantity whose line is past what an amount holds (50.000.000.000.000 ×
// 20,00) is refused with the total's name, and nothing of it is written:
// neither the line nor the total moves.
TYPED_TEST(VendaBalcao, UmaLinhaAlemDoLimiteERecusadaSemGravar)
{
    auto v = this->venda();
    this->linha(*v, "0001", 2);
    // 2 × 20 = 40,00, the total that must survive the refusal.
    const Currency antes = v->TotalCupom;
    QString m;
    // A try block instead of EXPECT_THROW, because the message is checked too: it must give the
    // value and the name of the total.
    try {
        v->LancarLinha(QStringLiteral("0001"), 50000000000000.0, false, false, &m);
        ADD_FAILURE() << "aceita";
    } catch (const ValorForaDoLimite& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O valor 1.000.000.000.000.000,00 passa do limite do campo Total das compras."));
    }
    EXPECT_EQ(v->TotalCupom, antes);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 1);
    // Lines that together pass the limit: the one that passes it is refused.
    this->linha(*v, "0001", 4000000000.0);   // 80.000.000.000,00
    EXPECT_THROW(v->LancarLinha(QStringLiteral("0001"), 1000000000.0, false, false, &m), ValorForaDoLimite);
    EXPECT_EQ(v->TotalCupom, Currency::fromInt(80000000040LL));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 2);
}

TYPED_TEST(VendaBalcao, LinhasGravamOQueAVendaMostra)
{
    auto v = this->venda();
    QString m;
    // Without a seller the line is refused before the product matters. A fresh sale follows, so
    // the next refusal starts from a clean state.
    v->Vendedor = {};
    EXPECT_FALSE(v->LancarLinha(QStringLiteral("0001"), 1, false, false, &m));
    EXPECT_EQ(m, QStringLiteral("O vendedor precisa ser determinado"));
    v = this->venda();
    EXPECT_FALSE(v->LancarLinha(QStringLiteral("9999"), 1, false, false, &m));
    EXPECT_EQ(m, QStringLiteral("Produto não cadastrado"));
    // A refused first line must not open the receipt either.
    EXPECT_FALSE(v->CupomAberto);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);

    this->linha(*v, "0001", 2);
    // The last flag marks a return: the line's 10 is taken from the total, 40 - 10 = 30, and its
    // description gets the prefix "DEV - ".
    const auto dev = v->LancarLinha(QStringLiteral("0002"), 1, false, true, &m);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->descricao, QStringLiteral("DEV - BRINDE"));
    EXPECT_TRUE(v->CupomAberto);
    EXPECT_EQ(v->TotalCupom, Rs("30"));
    const QString k = v->ChaveVenda;
    EXPECT_EQ(k.size(), 5);

    // Ordering by Chave2 puts the sale line before the return. The checks below read by position,
    // so the column list and the indexes must change together.
    db::sql::Statement st = db::sql::exec(
        this->d,
        QStringLiteral("SELECT Chave1, Documento, Produto, Quantidade, Preco, PCadastro, Custo, Cliente, Vendedor, "
                       "ComissVendedor, Tipo, Faturado, Data, Historico, Desconto, Responsavel FROM Estoque ORDER BY Chave2"));
    const db::Backend b = this->d.backend();
    auto din = [b](const QVariant& x) { return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, x).toLongLong()); };
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), k);
    EXPECT_EQ(st->value(1).toString(), k);
    EXPECT_EQ(st->value(2).toString(), u"0001");
    // Quantities are stored as stock movements: a sale of 2 is -2. Sums over Estoque elsewhere in
    // these tests are multiplied by -1 for this reason.
    EXPECT_DOUBLE_EQ(st->value(3).toDouble(), -2);
    EXPECT_EQ(din(st->value(4)), Rs("20"));
    EXPECT_EQ(din(st->value(5)), Rs("20"));
    EXPECT_EQ(din(st->value(6)), Rs("8"));
    // With no customer, null and empty text are both accepted, so the test does not depend on how
    // a back-end keeps it.
    EXPECT_TRUE(st->value(7).isNull() || st->value(7).toString().isEmpty());
    EXPECT_EQ(st->value(8).toString(), u"00012");
    EXPECT_DOUBLE_EQ(st->value(9).toDouble(), 5);
    EXPECT_EQ(st->value(10).toString(), QStringLiteral("Saída"));
    // "0" marks a line of a sale still open. Closing turns it into '1' and a pending sale into
    // '2', as the later tests check.
    EXPECT_EQ(st->value(11).toString(), u"0");
    // Only the day is compared; the column also holds a time, which the test leaves out.
    EXPECT_EQ(db::sql::fromDb(b, db::FieldType::DateTime, st->value(12)).toDateTime().date(), QDate(2026, 3, 10));
    EXPECT_EQ(st->value(13).toString(), QStringLiteral("PDV - Cliente desconhecido"));
    EXPECT_DOUBLE_EQ(st->value(14).toDouble(), 0);
    EXPECT_EQ(st->value(15).toString(), u"MARIA");
    ASSERT_TRUE(st->next());
    EXPECT_DOUBLE_EQ(st->value(3).toDouble(), 1);   // the returned item comes back into stock
}

TYPED_TEST(VendaBalcao, ChaveTomadaUmaVezPorVendaAcimaDaMaiorGravada)
{
    // A key planted by hand: the next one must be the highest stored plus one, 41 + 1, padded with
    // zeros to five characters.
    this->exec(QStringLiteral("INSERT INTO Faturamento (Chave, Cartao) VALUES ('00041', 0)"));
    auto v = this->venda();
    EXPECT_EQ(v->GarantirChave(), u"00042");
    EXPECT_EQ(v->GarantirChave(), u"00042");   // the seller field left again
    this->linha(*v, "0001", 1);
    EXPECT_EQ(v->ChaveVenda, u"00042");
    v->TotalPago = v->TotalCupom;
    // Closing gives the key up, so the first line of the next sale on the same object takes 00043.
    v->Encerrar({});
    this->linha(*v, "0001", 1);
    EXPECT_EQ(v->ChaveVenda, u"00043");
}

TYPED_TEST(VendaBalcao, RecebimentoEmTresParcelas)
{
    auto v = this->venda(true);
    // With the customer's 10% the sale is worth 5 × 22 = 110; the receipt of 100 covers only part
    // of it, which is allowed.
    this->linha(*v, "0001", 5);
    sales::CounterSale::Recebimento r;
    r.faturador = {QStringLiteral("01"), QStringLiteral("CARTAO CREDITO"), 3};
    r.valor = Rs("100");
    r.primeiroVencimento = QDate(2026, 4, 10);
    r.parcelas = 3;
    QString m;
    // Returns the Chave2 of the new CAReceber rows in instalment order; the loop below looks up
    // each row by it.
    const QList<qint64> ids = v->LancarRecebimento(r, &m);
    ASSERT_EQ(ids.size(), 3) << m.toStdString();
    EXPECT_EQ(v->TotalPago, Rs("100"));
    EXPECT_EQ(v->TotalTaxas, Rs("3"));

    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Chave FROM Faturamento")).toString(), v->ChaveVenda);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Faturador FROM Faturamento")).toString(), u"01");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Vendedor FROM Faturamento")).toString(), u"00012");
    // Cartao keeps the gross amount and DifCartao the fee, 3% of 100.
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Cartao FROM Faturamento")), Rs("100"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT DifCartao FROM Faturamento")), Rs("3"));

    // 100 / 3 is cut to 33,33 and the last instalment takes the remaining cent, so the three add
    // up to 100. The fee of 3 is spread as 1,00 each, and the net values add up to 97.
    const char* brutos[] = {"33.33", "33.33", "33.34"};
    const char* liquidos[] = {"32.33", "32.33", "32.34"};
    // Due dates go 30 days at a time, not by calendar month: 10 May plus 30 days is 9 June.
    const QDate vencimentos[] = {QDate(2026, 4, 10), QDate(2026, 5, 10), QDate(2026, 6, 9)};
    const db::Backend b = this->d.backend();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        db::sql::Statement st = db::sql::exec(
            this->d,
            QStringLiteral("SELECT Chave, Documento, Tipo, Historico, Emissao, Vencimento, Dias, VLOriginal, Valor2, "
                           "Valor, Origem, Cliente, Responsavel, Criador, Recebimento FROM CAReceber WHERE Chave2 = ?"),
            {ids[i]});
        ASSERT_TRUE(st->next());
        auto din = [&](int c) { return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(c)).toLongLong()); };
        EXPECT_EQ(st->value(0).toString(), v->ChaveVenda);
        EXPECT_EQ(st->value(1).toString(), QStringLiteral("P %1/3").arg(i + 1));
        EXPECT_EQ(st->value(2).toString(), u"01");
        EXPECT_EQ(st->value(3).toString(), u"CARTAO CREDITO");
        EXPECT_EQ(db::sql::fromDb(b, db::FieldType::Date, st->value(4)).toDate(), QDate(2026, 3, 10));
        EXPECT_EQ(db::sql::fromDb(b, db::FieldType::Date, st->value(5)).toDate(), vencimentos[i]);
        // Days are counted from the sale and not from the previous instalment: 31, 61 and 91.
        EXPECT_DOUBLE_EQ(st->value(6).toDouble(), QDate(2026, 3, 10).daysTo(vencimentos[i]));
        // VLOriginal repeats the whole receipt on each row; Valor2 is the instalment before the
        // fee and Valor after it.
        EXPECT_EQ(din(7), Rs("100"));
        EXPECT_EQ(din(8), Rs(brutos[i]));
        EXPECT_EQ(din(9), Rs(liquidos[i]));
        EXPECT_EQ(st->value(10).toString(), u"1");
        EXPECT_EQ(st->value(11).toString(), u"00007");
        EXPECT_EQ(st->value(12).toString(), u"MARIA");
        EXPECT_TRUE(st->value(13).toString().isEmpty());
        EXPECT_TRUE(st->value(14).isNull());
    }
}

TYPED_TEST(VendaBalcao, EncerramentoComTrocoEDescontoPercentual)
{
    auto v = this->venda();
    this->linha(*v, "0001", 2);   // 40,00
    this->linha(*v, "0002", 1);   // 10,00 in a promotion group
    v->IniciarPagamento(false);
    v->EntrarDescontoPercentual(0);
    EXPECT_TRUE(v->SairDescontoPercentual(10, Currency()).mensagem.isEmpty());
    // Only the first line is discounted: 40 - 4 + 10 = 46. Taking 10% off the whole 50 would give
    // 45.
    EXPECT_EQ(v->TotalCupom, Rs("46"));
    v->EntrarPagamento(Currency());
    v->SairPagamento(Rs("50"));
    ASSERT_TRUE(v->PodeEncerrar());
    sales::CounterSale::Encerramento e;
    // The closing is told the percentage again, apart from the field calls, and the stored prices
    // checked below follow it. It must match what the total was reduced by, or the lines would not
    // add up to the amount charged.
    e.percentual = 10;
    e.dinheiro = Rs("50");
    // Kept before closing, since the queries below need the key after the sale object has been
    // reset.
    const QString k = v->ChaveVenda;
    const auto r = v->Encerrar(e);
    EXPECT_EQ(r.troco, Rs("4"));
    EXPECT_FALSE(v->CupomAberto);
    EXPECT_EQ(v->TotalCupom, Currency());
    EXPECT_EQ(v->TotalPago, Currency());

    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Chave1 = ?"), {k}), 2);
    // The discount lowers Preco, 20 to 18, while PCadastro keeps the price before it. The
    // promotion product stays at 10.
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Produto = '0001'")), Rs("18"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT PCadastro FROM Estoque WHERE Produto = '0001'")), Rs("20"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Produto = '0002'")), Rs("10"));
    // The stored lines add up to what was charged.
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT SUM(Preco * Quantidade) * -1 FROM Estoque WHERE Chave1 = ?"), {k}), Rs("46"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ?"), {k}), 1);
    // The cash recorded is what stays in the till, 50 handed over less 4 of change.
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Dinheiro FROM Faturamento")), Rs("46"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT CCorrente FROM Faturamento")), Currency());
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cancelado FROM Faturamento")).toString(), u"F");
    // A plain closing writes nothing to Caixa; only the pending sale below does.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);
}

TYPED_TEST(VendaBalcao, TrocoDe12e50EDescontoEmDinheiroEspalhado)
{
    auto v = this->venda();
    this->linha(*v, "0003", 1);   // 87,50
    v->EntrarPagamento(Currency());
    v->SairPagamento(Rs("100"));
    sales::CounterSale::Encerramento e;
    // 100 - 87,50 = 12,50 of change, and again only 87,50 is recorded as cash.
    e.dinheiro = Rs("100");
    EXPECT_EQ(v->Encerrar(e).troco, Rs("12.5"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Dinheiro FROM Faturamento")), Rs("87.5"));

    // A second sale on the same object; e is reused too, so its cash must be set again below. The
    // discount of 10 is exactly the 10% limit of 100.
    this->linha(*v, "0001", 5);   // 100,00 less 10,00
    v->EntrarDescontoValor(Currency());
    v->SairDescontoValor(Rs("10"), 0);
    v->TotalPago = Rs("90");
    e.dinheiro = Rs("90");
    e.desconto = Rs("10");
    const QString k = v->ChaveVenda;
    const auto r = v->Encerrar(e);
    // 10 / (90 + 10) = 0,1, the fraction taken off the line's price: 20 becomes 18.
    EXPECT_NEAR(r.fracao, 0.1, 1e-12);
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {k}), Rs("18"));
}

// A money discount over many small lines: every line takes the same
// fraction off, stored with the price's four places, and the lines add up
// to what was charged; none goes negative.
TYPED_TEST(VendaBalcao, DescontoEmDinheiroDaMesmaFracaoEmCadaLinha)
{
    this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                              "VALUES ('P25', 'PREGO', 0.25, 0.25, 0.1, '01', 'F')"));
    this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
                              "VALUES ('P101', 'REBITE', 1.01, 1.01, 0.5, '01', 'F')"));
    // Both cases take half off, far above the usual 10%, so the limit is raised first.
    this->exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 50"));
    // The prices are chosen to need a third decimal. 40 × 0,25 = 10 less 5 gives 0,125 a line;
    // rounded to 0,13 the lines would add up to 5,20. 20 × 1,01 = 20,20 less 10,10 gives 0,505;
    // rounded to 0,51 they would add up to 10,20.
    const struct {
        const char* produto;
        int linhas;
        const char* desconto;
        const char* preco;
        const char* cobrado;
    } casos[] = {{"P25", 40, "5", "0,125", "5"}, {"P101", 20, "10,10", "0,505", "10,10"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        auto v = this->venda();
        for (int i = 0; i < c.linhas; ++i) this->linha(*v, c.produto, 1);
        v->EntrarDescontoValor(Currency());
        EXPECT_TRUE(v->SairDescontoValor(Rs(c.desconto), 0).mensagem.isEmpty());
        EXPECT_EQ(v->TotalCupom, Rs(c.cobrado));
        v->EntrarPagamento(Currency());
        v->SairPagamento(Rs(c.cobrado));
        sales::CounterSale::Encerramento e;
        e.dinheiro = Rs(c.cobrado);
        e.desconto = Rs(c.desconto);
        // Rows of the earlier case stay in the table, so the checks filter by this sale's key.
        const QString k = v->ChaveVenda;
        v->Encerrar(e);
        // Also guards the loop below, which would pass without checking anything if no row were
        // found.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Faturado = '1'"), {k}),
                  c.linhas);
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {k});
        while (st->next())
            EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong()),
                      Rs(c.preco));
        EXPECT_EQ(this->moeda(QStringLiteral("SELECT SUM(Preco * Quantidade) * -1 FROM Estoque WHERE Chave1 = ?"), {k}),
                  Rs(c.cobrado));
    }
}

TYPED_TEST(VendaBalcao, PendenciaGravaAsDuasLinhasDoCaixa)
{
    auto v = this->venda();
    this->linha(*v, "0001", 3);
    QString m;
    // A pending sale needs a customer to owe it. The refusal writes nothing and leaves the sale
    // open, so the same object can be tried again.
    EXPECT_FALSE(v->Pendencia(false, &m));
    EXPECT_EQ(m, QStringLiteral("É necessário determinar o cliente."));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);

    // Set after the line was added, so the line keeps its price of 20: the debt is 3 × 20 = 60,
    // not the 66 this customer's percentage would give.
    v->Cliente = {QStringLiteral("00007"), QStringLiteral("CLIENTE TRES"), QStringLiteral("03")};
    const QString k = v->ChaveVenda;
    const auto r = v->Pendencia(true, &m);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->imprimir);
    // The same code that the closed lines carry in Faturado.
    EXPECT_EQ(r->tipo, u"2");
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '2' AND Chave1 = ?"), {k}), 1);
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Dinheiro FROM Faturamento")), Currency());
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Cheque FROM Faturamento")), Currency());
    // The whole amount goes to the customer's account; cash and cheque stay at zero.
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT CCorrente FROM Faturamento")), Rs("60"));

    const db::Backend b = this->d.backend();
    db::sql::Statement st = db::sql::exec(
        this->d, QStringLiteral("SELECT Documento, Historico, Valor, Operacao, Despesa, CCorrente, Debito, Chave2, Data "
                                "FROM Caixa ORDER BY Chave"));
    // The two entries cancel out: -60 on the customer's account, marked as a debit, and 60 on
    // AUTO. They share the same key, document and text.
    const struct { const char* valor; const char* cc; const char* debito; } esperado[] = {
        {"-60", "00007", "T"}, {"60", "AUTO", "F"}};
    for (const auto& x : esperado) {
        ASSERT_TRUE(st->next());
        EXPECT_EQ(st->value(0).toString(), u"PDV");
        EXPECT_EQ(st->value(1).toString(), k + QStringLiteral(" - CLIENTE TRES"));
        EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(2)).toLongLong()), Rs(x.valor));
        EXPECT_EQ(st->value(3).toString(), u"01");
        EXPECT_EQ(st->value(4).toString(), u"AU");
        EXPECT_EQ(st->value(5).toString(), QString::fromLatin1(x.cc));
        EXPECT_EQ(st->value(6).toString(), QString::fromLatin1(x.debito));
        EXPECT_EQ(st->value(7).toString(), k);
        EXPECT_EQ(db::sql::fromDb(b, db::FieldType::DateTime, st->value(8)).toDateTime().date(), QDate(2026, 3, 10));
    }
    // Exactly two entries, no third.
    EXPECT_FALSE(st->next());
}

TYPED_TEST(VendaBalcao, FalhaNoEncerramentoNaoDeixaNadaPelaMetade)
{
    auto v = this->venda(true);
    this->linha(*v, "0001", 1);
    // The hook runs inside the closing, before it is confirmed, so the error strikes when the rows
    // are written but can still be undone.
    v->AntesDeConfirmarEncerramento = [] { throw db::Error(QStringLiteral("falha simulada")); };
    QString m;
    EXPECT_THROW(v->Pendencia(false, &m), db::Error);
    // The object must match the database after the failure: still open, with the total of 22 (20
    // plus the customer's 10%), ready for another try.
    EXPECT_TRUE(v->CupomAberto);
    EXPECT_EQ(v->TotalCupom, Rs("22"));
    EXPECT_EQ(v->TotalPago, Currency());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 0);
    // The line was stored by LancarLinha before the closing began, so it stays, back in its open
    // state.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '0'")), 1);

    v->AntesDeConfirmarEncerramento = {};
    // The second try succeeds on the same object, and the exact counts show that nothing of the
    // first try was left to be doubled.
    ASSERT_TRUE(v->Pendencia(false, &m));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '2'")), 1);
}

// Two workstations: each takes its own keys and its discount sees only its lines.
template <class B>
void VendaBalcao<B>::DoisCaixasVendendo(int tipo)
{
    // 2 × 6 = 12 sales of three lines each, so 12 distinct keys and 36 lines are expected.
    constexpr int kProcessos = 2, kVendas = 6;
    const QProcessEnvironment env = coreteste::AmbienteFilho(B::tipo, this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    // All processes are started before the first wait. Waiting inside this loop would run them one
    // after the other and test nothing about sharing.
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("PRADOMERIS_BALCAO_VENDAS"), QString::number(kVendas));
        e.insert(QStringLiteral("PRADOMERIS_BALCAO_TIPO"), QString::number(tipo));
        p->setProcessEnvironment(e);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VendaBalcaoFilho.Vende")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // A set, so a key handed to both processes counts once and the size falls below 12.
    QSet<QString> chaves;
    for (auto& p : ps) {
        // Up to four minutes for each process, as the two may hold each other up on the database.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        // The exit code is not enough: a skipped child also ends with 0. The count of keys below
        // catches that.
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        // 6 is the length of "CHAVE "; trimmed drops a carriage return left by the platform's line
        // ending.
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"CHAVE ")) chaves.insert(l.mid(6).trimmed());
    }
    EXPECT_EQ(chaves.size(), kProcessos * kVendas);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM Faturamento")), kProcessos * kVendas);
    // Checks in the database itself that no line was lost or left open.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1'")), kProcessos * kVendas * 3);
}

TYPED_TEST(VendaBalcao, DoisCaixasAoMesmoTempo) { this->DoisCaixasVendendo(1); }
// The window of types 4 to 6 takes its keys from the same counter.
TYPED_TEST(VendaBalcao, DoisCaixasDoTipo5AoMesmoTempo) { this->DoisCaixasVendendo(5); }

// Only as a child of the test above.
TEST(VendaBalcaoFilho, Vende)
{
    db::Database d(QStringLiteral("BalcaoFilho"));
    QString erro;
    // In an ordinary run of the whole program the variable is missing, so the test skips before
    // opening a database.
    if (qEnvironmentVariable("PRADOMERIS_BALCAO_VENDAS").isEmpty()) GTEST_SKIP() << "só como processo filho";
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // Table declarations made in the parent do not reach a new process, so the child makes its
    // own.
    core::DeclararTabelas();
    for (coreteste::Declaracao f : DonosDasTabelasDeVendas) f();
    const int vendas = qEnvironmentVariableIntValue("PRADOMERIS_BALCAO_VENDAS");
    const int tipo = qEnvironmentVariableIntValue("PRADOMERIS_BALCAO_TIPO");
    sales::VarianteBalcao variante;
    // Type 1 keeps the default variant; a missing or unreadable variable reads as 0 and does the
    // same.
    if (tipo > 1) variante = sales::VarianteDoTipo(tipo);
    sales::CounterSale v(d, std::move(variante));
    v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
    // One object makes all the sales, as a till does during the day: each closing must leave it
    // ready for the next first line.
    for (int i = 0; i < vendas; ++i) {
        try {
            QString m;
            // Problems are printed instead of asserted, because the parent decides by looking for
            // "ERRO " in the output.
            for (int l = 0; l < 3; ++l)
                if (!v.LancarLinha(QStringLiteral("0001"), 1, false, false, &m)) printf("ERRO %s\n", qPrintable(m));
            // The recompute reads this sale's lines only.
            if (v.TotalComPercentual(0) != v.TotalCupom)
                printf("ERRO total %s de %s\n", qPrintable(v.TotalComPercentual(0).toPlainString()),
                       qPrintable(v.ChaveVenda));
            // Read before closing, but printed only after Encerrar returns, so a "CHAVE" line
            // stands for a sale that was really closed.
            const QString k = v.ChaveVenda;
            v.TotalPago = v.TotalCupom;
            sales::CounterSale::Encerramento e;
            e.dinheiro = v.TotalCupom;
            v.Encerrar(e);
            printf("CHAVE %s\n", qPrintable(k));
        } catch (const db::Error& e) {
            printf("ERRO %s\n", qPrintable(e.mensagem()));
        }
        // Output to a pipe is held in a buffer; flushing after each sale lets the parent see what
        // was done even if the child dies later.
        fflush(stdout);
    }
}

}
