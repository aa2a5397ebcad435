// The consumables warehouse's rules on every back-end: item and sector
// codes, the forecasts of an entry (split, freight, CFOP, hand edits, paid
// ones), the cost update, the propagation of the document, the
// cancellation, the entry invoice's number and totals, and entry keys taken
// by several processes at once.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"
#include "platform/db/Table.h"
#include "stock/Almoxarifado.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

using bancoteste::Todos;

namespace {
// The parent test puts the back-end and the database location into these two variables, and the
// child process reads them back. In an ordinary run they are unset, which is how the child test
// knows it must skip itself.
constexpr const char* kAlmoxTipo = "PRADOMERIS_ALMOX_FILHO_TIPO";
constexpr const char* kAlmoxLocal = "PRADOMERIS_ALMOX_FILHO_LOCAL";
}

// Fixture for the tests that need a database, instantiated for each back-end type. SetUp stores
// the registers the rules look up, `entrada` and `linha` build an entry by hand, and `previsoes`
// reads back the forecasts the rules wrote.
template <class B>
class AlmoxarifadoBanco : public coreteste::BancoAplicacao<B> {
protected:
    AlmoxarifadoBanco()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only returns from that function. Without this check the
        // inserts below would go on after the test was already marked as skipped.
        if (this->IsSkipped()) return;
        // Method "03" has three terms and "01" below only the first, so one gives three forecasts
        // and the other a single "1/1". The terms are days counted from the emission date.
        this->inserir(QStringLiteral("Cad_Faturadores"),
                      {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}, {"Prazo03", 90.0}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "30"}, {"Prazo01", 30.0}});
        // The names matter: a goods forecast carries the supplier's name in Historico, and a
        // freight forecast the carrier's.
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00002"}, {"RazaoSocial", "Rodovias Norte"}, {"Transportador", "T"}});
        // `previsoes` expects this Grupo on each forecast it reads, so the group must reach
        // Orcamento through the expense account of the entry.
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.01"}, {"Descricao", "Material"}, {"Grupo", "0007"}});
        // An entry's head stores Chave, not the CFOP code: "02" stands for 1.949. CARCAP decides
        // on forecasts, and only "Não" suppresses them; the empty value of "03" lets them through.
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "1.102"}, {"CARCAP", "Sim"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "02"}, {"CFOP", "1.949"}, {"CARCAP", "Não"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "03"}, {"CFOP", "1.556"}, {"CARCAP", ""}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "04"}, {"CFOP", "5.915"}, {"CARCAP", "Sim"}});
        // These two items make A0003 the next free code. Both start at cost 1, so a cost written
        // by the update can be told from the initial one.
        for (auto [p, red] : {std::pair{"A0001", 0.0}, std::pair{"A0002", 50.0}})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", p}, {"ReducaoBase", red}, {"Custo", 1.0}, {"Servico", "F"}});
    }
    // A day of March 2026, valid from 1 to 31. Emission is dia(1) and arrival dia(2); a term of 30
    // days from emission falls on dia(31).
    QDate dia(int d) { return QDate(2026, 3, d); }
    // A head with document 123, emission 1 March, payment method `forma`.
    void entrada(const char* chave, const char* forma, double frete = 0, const char* cfop = "")
    {
        // Carrier and carrier's document are filled in on each head, even with freight 0, so it is
        // the amount that decides whether a freight forecast appears. The discounts are left out;
        // tests that need one set it with an UPDATE.
        this->inserir(QStringLiteral("EntradaAlmoxarifado"),
                      {{"Chave", chave}, {"Fornecedor", "00001"}, {"Documento", "123"}, {"Data", dia(1)},
                       {"Chegada", dia(2)}, {"Despesa", "3.01"}, {"TpRecebimento", forma}, {"ER", "F"},
                       {"Frete", frete}, {"Transportador", "00002"}, {"DocTransportador", "CT9"},
                       {"CFOP", cfop}, {"Responsavel", "ANA"}, {"Observacoes", "obs"}});
    }
    // Writes the stock row directly, without the rules. It must be marked "F" in Cancelado to
    // count as stock, and it starts with the same document as the head.
    void linha(const char* chave, const char* produto, double q, double preco, double ipi = 0, double icms = 0)
    {
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", chave}, {"Produto", produto}, {"Quantidade", q}, {"Preco", preco}, {"IPI", ipi},
                       {"ICMS", icms}, {"Tipo", "Entrada"}, {"Data", dia(2)}, {"Cancelado", "F"}, {"Documento", "123"}});
    }
    // Amounts are kept as whole cents, so the split of a total can be compared exactly.
    struct Prev {
        QString documento;
        QDate vencimento;
        qint64 centavos;
        QString historico;
    };
    // Returns the forecasts of one entry in Chave2 order, which the tests rely on when they index
    // the list. Each row read is also checked for the fields that do not vary here: creator, cost
    // flag, emission and group. An entry with an emission other than dia(1) would therefore fail
    // in this helper.
    QList<Prev> previsoes(const char* chave)
    {
        QList<Prev> r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Documento, Vencimento, Valor, Historico, Criador, Custo, Emissao, Grupo "
                                    "FROM Orcamento WHERE Chave = ? ORDER BY Chave2"),
            {QString::fromLatin1(chave)});
        while (st->next()) {
            EXPECT_EQ(st->value(4).toString(), u"A");
            EXPECT_EQ(st->value(5).toString(), u"Não");
            EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date, st->value(6)).toDate(), dia(1));
            EXPECT_EQ(st->value(7).toString().trimmed(), u"0007");
            // Money arrives as a raw integer with four decimal places: 33.33 is 333300 raw and
            // 3333 cents.
            const QVariant v = db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(2));
            r.append({st->value(0).toString(), db::sql::fromDb(this->d.backend(), db::FieldType::Date, st->value(1)).toDate(),
                      Currency::fromRaw(v.toLongLong()).cents(), st->value(3).toString()});
        }
        return r;
    }
};
TYPED_TEST_SUITE(AlmoxarifadoBanco, Todos);

TEST(AlmoxarifadoCodigos, NextItemCodeTakesTheHighestNumber)
{
    // The number is padded to four digits but may outgrow them, so A9999 is followed by A10000. In
    // the last case the digits 3 and 77 count, PARAFUSO has none, and 77 + 1 gives A0078 with the
    // standard prefix.
    struct Caso {
        QStringList codigos;
        const char* esperado;
    } casos[] = {
        {{}, "A0001"},
        {{"A0001", "A0009"}, "A0010"},
        {{"A9999"}, "A10000"},
        // Text order puts A9999 last; the number still goes on.
        {{"A10000", "A9999"}, "A10001"},
        // Codes typed under profile switch 3 count by their digits.
        {{"A0003", "X-77", "PARAFUSO"}, "A0078"},
    };
    for (const Caso& c : casos) EXPECT_EQ(almoxarifado::ProximoCodigoItem(c.codigos), QString::fromLatin1(c.esperado));
}

TYPED_TEST(AlmoxarifadoBanco, CodesOfItemsAndSectorsAndWhatKeepsThemFromDeletion)
{
    // The overload that reads the stored items must agree with the list version above, including
    // the step past four digits, where the greatest code in text order is no longer the greatest
    // number.
    EXPECT_EQ(almoxarifado::ProximoCodigoItem(this->d), u"A0003");
    this->inserir(QStringLiteral("ProdutosAlmoxarifado"), {{"Produto", "A9999"}, {"Descricao", "x"}});
    EXPECT_EQ(almoxarifado::ProximoCodigoItem(this->d), u"A10000");
    this->inserir(QStringLiteral("ProdutosAlmoxarifado"), {{"Produto", "A10000"}, {"Descricao", "y"}});
    EXPECT_EQ(almoxarifado::ProximoCodigoItem(this->d), u"A10001");

    // Sector codes have three digits and start at 001 in an empty table. A stored code with a
    // leading blank, " 07", still counts as 7, so the next is 008.
    EXPECT_EQ(almoxarifado::ProximoCodigoSetor(this->d), u"001");
    this->inserir(QStringLiteral("Cad_Setores"), {{"CodSetor", " 07"}, {"Descricao", "Oficina"}});
    EXPECT_EQ(almoxarifado::ProximoCodigoSetor(this->d), u"008");

    // A result that tests true means something prevents the deletion. The item is free until a
    // stock line names it; the sector stays free because nothing here refers to it.
    EXPECT_FALSE(almoxarifado::ImpedimentoExclusaoItem(this->d, QStringLiteral("A0001")));
    this->entrada("00001", "03");
    this->linha("00001", "A0001", 1, 1);
    EXPECT_TRUE(almoxarifado::ImpedimentoExclusaoItem(this->d, QStringLiteral("A0001")));
    EXPECT_FALSE(almoxarifado::ImpedimentoExclusaoSetor(this->d, QStringLiteral(" 07")));

    // Stock counts only rows marked "F".
    this->exec(QStringLiteral("UPDATE EstoqueAlmoxarifado SET Cancelado = 'T'"));
    EXPECT_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001")), 0.0);
    this->linha("00001", "A0001", 2.5, 1);
    EXPECT_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001")), 2.5);
    // With a date the stock is taken as of that day. The line is dated dia(2), so on dia(1) there
    // is none yet.
    EXPECT_EQ(almoxarifado::EstoqueItem(this->d, QStringLiteral("A0001"), this->dia(1)), 0.0);
}

TYPED_TEST(AlmoxarifadoBanco, HeadChecksInOrder)
{
    // Both values are missing here, and the date is the one reported: the checks stop at the first
    // failure and name the field concerned.
    const auto a = almoxarifado::VerificarCabecalho({}, {});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->mensagem, u"A data de emissão é obrigatória.");
    EXPECT_EQ(a->campo, u"Data");
    // An account made only of blanks counts as empty.
    const auto b = almoxarifado::VerificarCabecalho(this->dia(1), QStringLiteral("  "));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->mensagem, u"O plano de contas é obrigatório.");
    EXPECT_FALSE(almoxarifado::VerificarCabecalho(this->dia(1), QStringLiteral("3.01")));
}

TYPED_TEST(AlmoxarifadoBanco, InstalmentsOfAnEntry)
{
    using R = almoxarifado::ResultadoPrevisoes;
    // 100.00 in three terms.
    this->entrada("00001", "03");
    this->linha("00001", "A0001", 4, 25);
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Geradas);
    auto p = this->previsoes("00001");
    ASSERT_EQ(p.size(), 3);
    const char* docs[] = {"123 1/3", "123 2/3", "123 3/3"};
    // 100.00 / 3 is cut to 33.33 for each term and the last one takes the remainder, 33.34, so the
    // forecasts add up to exactly 10000 cents.
    const qint64 cents[] = {3333, 3333, 3334};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i].documento, QString::fromLatin1(docs[i]));
        EXPECT_EQ(p[i].centavos, cents[i]);
        // Each term counts from emission, not from the previous due date: 31 March, 30 April and
        // 30 May.
        EXPECT_EQ(p[i].vencimento, this->dia(1).addDays(30 * (i + 1)));
        EXPECT_EQ(p[i].historico, u"Papelaria Sul");
    }
    // Nothing changed: the same rows stay.
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Mantidas);

    // Freight 10.00, T 110.00: the carrier's forecast due with the third term.
    this->entrada("00002", "03", 10);
    this->linha("00002", "A0001", 4, 25);
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00002")), R::Geradas);
    p = this->previsoes("00002");
    ASSERT_EQ(p.size(), 4);
    // The freight row comes first and shifts the terms to positions 1 to 3. It carries the
    // carrier's own document without a suffix, and only the remaining 110.00 − 10.00 = 100.00 is
    // split among the terms.
    EXPECT_EQ(p[0].documento, u"CT9");
    EXPECT_EQ(p[0].historico, u"Rodovias Norte");
    EXPECT_EQ(p[0].centavos, 1000);
    EXPECT_EQ(p[0].vencimento, this->dia(1).addDays(90));
    EXPECT_EQ(p[1].centavos, 3333);
    EXPECT_EQ(p[3].centavos, 3334);

    // Only Prazo01: one forecast "1/1" due at emission + 30.
    this->entrada("00003", "01");
    this->linha("00003", "A0001", 1, 50);
    almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00003"));
    p = this->previsoes("00003");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].documento, u"123 1/1");
    EXPECT_EQ(p[0].vencimento, this->dia(31));

    // Unknown or empty payment method: one at emission.
    for (const char* forma : {"99", ""}) {
        // The forecast already stored adds up to 50.00, the unchanged total, and would be kept
        // with its old due date. Clearing the table forces a new one under the changed payment
        // method.
        this->exec(QStringLiteral("DELETE FROM Orcamento"));
        this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET TpRecebimento = ? WHERE Chave = '00003'"),
                   {QString::fromLatin1(forma)});
        almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00003"));
        p = this->previsoes("00003");
        ASSERT_EQ(p.size(), 1) << forma;
        EXPECT_EQ(p[0].vencimento, this->dia(1));
        EXPECT_EQ(p[0].centavos, 5000);
    }

    // T 0: none; a negative total is refused and leaves what was there.
    this->entrada("00004", "03");
    // An entry without lines totals 0 and has no forecasts to remove, so the call reports that
    // nothing changed.
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00004")), R::Mantidas);
    EXPECT_TRUE(this->previsoes("00004").isEmpty());
    // With no goods, a discount of 5 makes the total −5.
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoValor = 5 WHERE Chave = '00004'"));
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00004")), R::Negativo);
    EXPECT_TRUE(this->previsoes("00004").isEmpty());
    // A discount that takes the total to 0 removes the forecasts.
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoValor = 50 WHERE Chave = '00003'"));
    // 50.00 − 50.00 leaves 0. Removing the old row is a change, so the result is Geradas even
    // though no forecast remains; callers cannot read Geradas as "there are forecasts".
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00003")), R::Geradas);
    EXPECT_TRUE(this->previsoes("00003").isEmpty());
}

TYPED_TEST(AlmoxarifadoBanco, CFOPHandEditsAndPaidForecasts)
{
    using R = almoxarifado::ResultadoPrevisoes;
    // "Não" suppresses, empty does not.
    this->entrada("00001", "03", 0, "02");
    this->linha("00001", "A0001", 4, 25);
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Suprimidas);
    EXPECT_TRUE(this->previsoes("00001").isEmpty());
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET CFOP = '03' WHERE Chave = '00001'"));
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Geradas);
    EXPECT_EQ(this->previsoes("00001").size(), 3);

    // Hand edits that still add up survive; a change of discount regenerates.
    this->exec(QStringLiteral("UPDATE Orcamento SET Valor = 50 WHERE Documento = '123 1/3'"));
    // 50.00 + 16.66 + the untouched 33.34 is still 100.00. The rule compares the sum with the
    // entry's total, not each instalment with its computed share.
    this->exec(QStringLiteral("UPDATE Orcamento SET Valor = 16.66 WHERE Documento = '123 2/3'"));
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Mantidas);
    EXPECT_EQ(this->previsoes("00001")[0].centavos, 5000);
    // The total falls to 90.00, which the edited rows no longer match. They are replaced by three
    // of 30.00 and the hand edits are lost.
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoPer = 10 WHERE Chave = '00001'"));
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Geradas);
    auto p = this->previsoes("00001");
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].centavos, 3000);

    // A paid forecast blocks every change.
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = ? WHERE Documento = '123 1/3'"), {this->dia(5)});
    // Taking the discount off brings the total back to 100.00, so the rows would be regenerated if
    // none were paid. One payment is enough to hold all of them at 30.00.
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoPer = 0 WHERE Chave = '00001'"));
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001")), R::Baixada);
    EXPECT_EQ(this->previsoes("00001")[0].centavos, 3000);
}

TEST(AlmoxarifadoDivisao, OrdersKeepFreightInsideAndNoDocument)
{
    almoxarifado::ParametrosDivisao p;
    p.total = Exact(110);
    p.frete = Currency::fromInt(10);
    // With the freight not separated the whole 110 is divided, 55 for each of the two terms, and
    // no row is flagged as freight. Without a suffix and with no document given, the document
    // stays empty instead of becoming "1/2".
    p.freteSeparado = false;
    p.sufixo = false;
    p.emissao = QDate(2026, 1, 1);
    p.prazos = QList<double>{30, 60};
    const auto r = almoxarifado::CalcularPrevisoes(p);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].valor, Currency::fromInt(55));
    EXPECT_TRUE(r[0].documento.isEmpty());
    EXPECT_FALSE(r[0].frete);
    // 1 January plus 60 days: 30 days remain in January, 28 in February, and 2 March is reached.
    EXPECT_EQ(r[1].vencimento, QDate(2026, 3, 2));
}

TYPED_TEST(AlmoxarifadoBanco, CostUpdateSharesTheHeadAmounts)
{
    // Goods V = 2 × 10 + 4 × 20 = 100; discount 10, expenses 5, ICMS subst. 3, freight 2.
    this->entrada("00001", "03", 2);
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoValor = 10, DespesasAcessorias = 5, ICMSubs = 3, "
                              "DescontoPer = 50 WHERE Chave = '00001'"));
    this->linha("00001", "A0001", 2, 10, 10);
    this->linha("00001", "A0002", 4, 20);
    this->inserir(QStringLiteral("ProdutosAlmoxarifado"), {{"Produto", "A0003"}, {"Descricao", "zero"}, {"Custo", 7.0}});
    this->linha("00001", "A0003", 0, 20);
    // The result is the number of items whose cost was written: two, since the line with quantity
    // 0 has nothing to divide its share by and leaves its item alone.
    EXPECT_EQ(almoxarifado::AtualizarCusto(this->d, QStringLiteral("00001")), 2);
    // Reads the cost through the back-end conversion and as a raw value, so the comparison is
    // exact to four places.
    auto custo = [&](const char* p) {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                                                 this->valor(QStringLiteral("SELECT Custo FROM ProdutosAlmoxarifado WHERE Produto = ?"),
                                                             {QString::fromLatin1(p)}))
                                     .toLongLong());
    };
    // A0001: 10 + 1 (IPI) + (20 × 0/100)/2 = 11 + (20 × (−10 + 5 + 3 + 2) / 100) / 2 = 11.
    EXPECT_EQ(custo("A0001"), Currency::fromInt(11));
    // A0002: 20 + (80 × 0 / 100) / 4 = 20; with the shares netting to 0 the
    // discount percent takes no part.
    EXPECT_EQ(custo("A0002"), Currency::fromInt(20));
    // Quantity 0: skipped.
    EXPECT_EQ(custo("A0003"), Currency::fromInt(7));

    // Shares that do not net out: freight 20 alone.
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET DescontoValor = 0, DespesasAcessorias = 0, ICMSubs = 0, "
                              "Frete = 20 WHERE Chave = '00001'"));
    almoxarifado::AtualizarCusto(this->d, QStringLiteral("00001"));
    // Each line takes its part of the freight by value, then spreads it over its quantity.
    // DescontoPer is still 50 on the head and the costs are not halved, so the percentage stays
    // out of the cost here too.
    EXPECT_EQ(custo("A0001"), Currency::fromInt(13));   // 11 + (20 × 20 / 100) / 2
    EXPECT_EQ(custo("A0002"), Currency::fromInt(24));   // 20 + (80 × 20 / 100) / 4

    // An entry whose goods value is 0 changes nothing.
    this->entrada("00002", "03", 5);
    this->linha("00002", "A0001", 3, 0);
    // The shares are divided by the goods value, so with 0 there is no proportion to apply. The
    // entry's freight of 5 is not put on any item.
    EXPECT_EQ(almoxarifado::AtualizarCusto(this->d, QStringLiteral("00002")), 0);
    EXPECT_EQ(custo("A0001"), Currency::fromInt(13));
}

// An entry's new cost keeps four places (3 × 10,00 and a freight of 1,00:
// 10,3333); the item counted afterwards takes that cost on its inventory
// line, as it stands, on a line typed in the count's grid as on one added by
// the rules.
TYPED_TEST(AlmoxarifadoBanco, AnInventoryLineTakesTheCostAnEntryKept)
{
    this->entrada("00001", "03", 1);
    this->linha("00001", "A0001", 3, 10);
    ASSERT_EQ(almoxarifado::AtualizarCusto(this->d, QStringLiteral("00001")), 1);
    // The raw form of 10.3333. Rounding to cents anywhere on the way would give 103300 and fail
    // the comparisons below.
    const Currency custo = Currency::fromRaw(103333);
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Money,
                              this->valor(QStringLiteral("SELECT Custo FROM ProdutosAlmoxarifado WHERE Produto = 'A0001'")))
                  .toLongLong(),
              custo.raw());
    const QString k = almoxarifado::NovoInventario(this->d, this->dia(10));
    // This is the line added by the rules, with a counted quantity of 5; its cost is read back
    // from the table at the end.
    almoxarifado::InserirLinhaInventario(this->d, k, QStringLiteral("A0001"), 5);
    db::Table grade(this->d, QStringLiteral("BalancoProdutosAlmoxarifado"));
    grade.Open();
    grade.Insert();
    // The code is typed in lower case on purpose: the preparation must still find item A0001 and
    // fill in its cost while the row is being inserted.
    grade.FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("a0001"));
    ASSERT_TRUE(almoxarifado::PrepararLinhaInventario(this->d, k, grade));
    EXPECT_EQ(grade.FieldByName(QStringLiteral("Custo")).AsCurrency(), custo);
    // The typed row is dropped, so the query below finds only the line that InserirLinhaInventario
    // stored.
    grade.Cancel();
    db::sql::Statement st =
        db::sql::exec(this->d, QStringLiteral("SELECT Custo FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"), {k});
    ASSERT_TRUE(st->next());
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong(), custo.raw());
}

TYPED_TEST(AlmoxarifadoBanco, DocumentChangeReachesForecastsAndLines)
{
    this->entrada("00001", "03");
    this->linha("00001", "A0001", 4, 25);
    almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001"));
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET Documento = '456' WHERE Chave = '00001'"));
    // The head already has the new number; this call carries it to the dependent rows. Forecasts
    // keep their suffix, "123 1/3" becoming "456 1/3", while the stock lines take the bare number.
    almoxarifado::PropagarDocumento(this->d, QStringLiteral("00001"), 3, QStringLiteral("456"));
    const auto p = this->previsoes("00001");
    EXPECT_EQ(p[0].documento, u"456 1/3");
    EXPECT_EQ(p[2].documento, u"456 3/3");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM EstoqueAlmoxarifado")).toString(), u"456");

    this->entrada("00002", "03");
    this->exec(QStringLiteral("UPDATE EntradaAlmoxarifado SET Documento = '456' WHERE Chave = '00002'"));
    // Entries 00001 and 00002 both have supplier 00001 and document 456, so the number is reported
    // as used. Asked under supplier 00002, which has no entry, the same number is free.
    EXPECT_TRUE(almoxarifado::DocumentoJaUtilizado(this->d, QStringLiteral("00002"), QStringLiteral("00001"),
                                                   QStringLiteral("456")));
    EXPECT_FALSE(almoxarifado::DocumentoJaUtilizado(this->d, QStringLiteral("00002"), QStringLiteral("00002"),
                                                    QStringLiteral("456")));

    almoxarifado::PropagarData(this->d, QStringLiteral("00001"), this->dia(1));
    almoxarifado::PropagarER(this->d, QStringLiteral("00001"), QStringLiteral("T"));
    // The heads are created with ER "F", so the three rows found can only have got their "T" from
    // the propagation.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE ER = 'T'")), 3);

    for (QChar c : QStringLiteral("0123456789")) EXPECT_TRUE(almoxarifado::CaractereDocumentoAceito(c));
    // Only digits pass, so the blank and the slash that build the " 1/3" suffix cannot be typed as
    // part of the number.
    for (QChar c : QStringLiteral("a-/ .")) EXPECT_FALSE(almoxarifado::CaractereDocumentoAceito(c));
}

TYPED_TEST(AlmoxarifadoBanco, Cancellation)
{
    using C = almoxarifado::ResultadoCancelamento;
    // Without lines or forecasts: deleted.
    this->entrada("00001", "03");
    EXPECT_TRUE(almoxarifado::SemMovimentacao(this->d, QStringLiteral("00001")));
    // With neither lines nor forecasts there is nothing to keep a record of: the head itself goes,
    // and the result is Excluida rather than Cancelada.
    EXPECT_EQ(almoxarifado::Cancelar(this->d, QStringLiteral("00001"), QStringLiteral("x"), QStringLiteral("ANA"), this->dia(9)),
              C::Excluida);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), 0);
    // An empty head a window leaves behind goes by the same rule; one with a
    // line, or gone already, stays as it is.
    this->entrada("00009", "03");
    this->entrada("00010", "03");
    this->linha("00010", "A0001", 1, 25);
    EXPECT_TRUE(almoxarifado::ExcluirEntradaVazia(this->d, QStringLiteral("00009")));
    // The second call finds no head and returns false without an error, so closing a window twice
    // over the same entry does no harm.
    EXPECT_FALSE(almoxarifado::ExcluirEntradaVazia(this->d, QStringLiteral("00009")));
    EXPECT_FALSE(almoxarifado::ExcluirEntradaVazia(this->d, QStringLiteral("00010")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), 1);
    // The counts further down have no WHERE on the entry, so leftovers from this part would
    // falsify them. The lines go before the heads they belong to.
    this->exec(QStringLiteral("DELETE FROM EstoqueAlmoxarifado"));
    this->exec(QStringLiteral("DELETE FROM EntradaAlmoxarifado"));

    // A paid forecast refuses it and leaves everything.
    this->entrada("00002", "03");
    this->linha("00002", "A0001", 4, 25);
    almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00002"));
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = ? WHERE Documento = '123 1/3'"), {this->dia(5)});
    // The refusal must come before anything is written: all three forecasts, the unpaid ones
    // included, and the active line are still there afterwards.
    EXPECT_EQ(almoxarifado::Cancelar(this->d, QStringLiteral("00002"), QStringLiteral("x"), QStringLiteral("ANA"), this->dia(9)),
              C::RecusadaBaixa);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Cancelado = 'F'")), 1);

    // Reversed: lines marked with the day and the reason, forecasts gone.
    this->exec(QStringLiteral("UPDATE Orcamento SET Pagamento = NULL"));
    // With the payment taken back the same call goes through. The line is kept and marked "T", its
    // Historico becomes the reason given, and its date moves from the arrival day to the day of
    // cancellation.
    EXPECT_EQ(almoxarifado::Cancelar(this->d, QStringLiteral("00002"), QStringLiteral("Devolvido"), QStringLiteral("BIA"),
                                     this->dia(9)),
              C::Cancelada);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 0);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Historico FROM EstoqueAlmoxarifado WHERE Cancelado = 'T'")).toString(),
              u"Devolvido");
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                              this->valor(QStringLiteral("SELECT Data FROM EstoqueAlmoxarifado")))
                  .toDate(),
              this->dia(9));
    // An entry with movement keeps its head, which now holds the cancellation day and the person
    // who cancelled, BIA, in place of ANA.
    const auto e = almoxarifado::LerEntrada(this->d, QStringLiteral("00002"));
    EXPECT_EQ(e->cancelado, this->dia(9));
    EXPECT_EQ(e->responsavel, u"BIA");
    // A cancelled entry gets no forecasts again.
    EXPECT_EQ(almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00002")), almoxarifado::ResultadoPrevisoes::Suprimidas);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 0);
}

TYPED_TEST(AlmoxarifadoBanco, InvoiceNumberTakenOnce)
{
    // The company row holds the last number and seal used, so the next ones are 42 and 8.
    this->exec(QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, NF2, Selo2) VALUES ('Empresa', '41', '000000007')"));
    this->entrada("00001", "03");
    this->linha("00001", "A0001", 4, 25);
    almoxarifado::GerarPrevisoes(this->d, QStringLiteral("00001"));
    // The function takes two databases; here one serves as both. The number is returned with five
    // digits and the seal with nine, while the counter in Cad_Empresa is stored without padding,
    // as "42".
    const auto a = almoxarifado::NumerarNotaEntrada(this->d, this->d, QStringLiteral("00001"));
    EXPECT_TRUE(a.novo);
    EXPECT_EQ(a.documento, u"00042");
    EXPECT_EQ(a.selo, u"000000008");
    // A second call finds the entry already numbered and returns the same pair with `novo` false.
    // The counter stays at 42, so printing an invoice again uses up no number.
    const auto b = almoxarifado::NumerarNotaEntrada(this->d, this->d, QStringLiteral("00001"));
    EXPECT_FALSE(b.novo);
    EXPECT_EQ(b.documento, u"00042");
    EXPECT_EQ(b.selo, u"000000008");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT NF2 FROM Cad_Empresa")).toString().trimmed(), u"42");
    // The invoice number replaces the supplier's document 123 on the forecasts, suffix kept, and
    // on the stock lines.
    EXPECT_EQ(this->previsoes("00001")[1].documento, u"00042 2/3");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM EstoqueAlmoxarifado")).toString(), u"00042");
}

TEST(AlmoxarifadoNota, ICMSBoxSharesTheDiscountAtEachRate)
{
    using almoxarifado::LinhaEntrada;
    // Goods 300: 100 at 18 % (base reduced to 50 %), 200 at 12 %; discount 30.
    LinhaEntrada a;
    a.quantidade = 1;
    a.preco = Currency::fromInt(100);
    a.icms = 18;
    a.reducaoBase = 50;
    a.ipi = 10;
    LinhaEntrada b;
    b.quantidade = 4;
    b.preco = Currency::fromInt(50);
    b.icms = 12;
    // The two amounts are the discount, 30, and an addition to the invoice, 5. Line `b` sets
    // neither a base reduction nor IPI, so its whole value of 200 goes into the base.
    const auto t = almoxarifado::CalcularTotaisNota({a, b}, QStringLiteral("1.102"), Currency::fromInt(30), Currency::fromInt(5));
    EXPECT_EQ(t.mercadorias, Currency::fromInt(300));
    EXPECT_DOUBLE_EQ(t.quantidade, 5);
    EXPECT_EQ(t.ipi, Currency::fromInt(10));
    // 100 at 50 % gives 50, plus 200. The tax on it is 50 × 18 % = 9 and 200 × 12 % = 24.
    EXPECT_EQ(t.base, Currency::fromInt(250));
    EXPECT_EQ(t.icms, Currency::fromInt(9 + 24));
    // The printed base is the full one less the whole discount, 250 − 30.
    EXPECT_EQ(t.baseImpressa, Currency::fromInt(220));
    // 33 − (30 × 100/300 × 18 % + 30 × 200/300 × 12 %) = 33 − (1.8 + 2.4).
    EXPECT_EQ(t.icmsImpresso, Currency::fromCents(2880));
    // 300 − 30 + 5. The IPI of 10 is reported apart and does not enter this total.
    EXPECT_EQ(t.totalNota, Currency::fromInt(275));
    // Under 5.915 no line counts.
    const auto s = almoxarifado::CalcularTotaisNota({a, b}, QStringLiteral("5.915"), Currency::fromInt(30), {});
    EXPECT_EQ(s.base, Currency());
    EXPECT_EQ(s.icmsImpresso, Currency());
    // This check takes the CFOP code itself, not the key that an entry's head stores.
    EXPECT_TRUE(almoxarifado::CFOPSemICMS(QStringLiteral("3.202")));

    const auto c = almoxarifado::CalcularTotaisComprovante({a, b}, 10, Currency::fromInt(27));
    // 10 % of 300 is 30, plus the fixed 27. Both are measured on the full goods value, which
    // leaves 243 to pay.
    EXPECT_EQ(c.descontos, Currency::fromInt(57));
    EXPECT_EQ(c.totalCompra, Currency::fromInt(243));
    // 10 × 0,9 × (1 − 27 / 300) = 8,19.
    EXPECT_EQ(c.ipi, Currency::fromCents(819));
}

TYPED_TEST(AlmoxarifadoBanco, NewEntryKeysInSeveralProcesses)
{
    // The counter empty: numbering goes on after the stored keys.
    this->entrada("00007", "03");
    // This call uses up 00008: deleting the rows afterwards does not give the number back, so the
    // children start at 00009.
    EXPECT_EQ(almoxarifado::ProximaEntrada(this->d), u"00008");
    this->exec(QStringLiteral("DELETE FROM EntradaAlmoxarifado"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child opens its own connection, so it needs the back-end and location spelled out. User
    // and password need no entry here, as the child inherits the rest of the environment.
    env.insert(QString::fromLatin1(kAlmoxTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(kAlmoxLocal), this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    // All three are started before any is waited for, so that they compete for the same counter.
    // Leaving early through an ASSERT destroys the QProcess objects, which kills children still
    // running.
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The test program starts itself with a filter that selects the child test alone; without
        // it each child would run the whole suite.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AlmoxarifadoFilho.CriaEntradas")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        // A failed check in the child makes its exit code non-zero, and its output is then added
        // to this message.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), 30);
    // Three processes with ten entries each: the first count shows that no entry was lost, this
    // one that no key was given twice.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM EntradaAlmoxarifado")), 30);
    // 00009 to 00038 is exactly 30 keys, so the numbering has no gaps either. MAX works on the
    // text because the keys are all padded to five digits.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MAX(Chave) FROM EntradaAlmoxarifado")).toString(), u"00038");
}

// Run only as a child of the test above: ten entries, each in its own transaction.
TEST(AlmoxarifadoFilho, CriaEntradas)
{
    const QString tipo = qEnvironmentVariable(kAlmoxTipo);
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    // Mirrors the two words the parent writes; any value but "fb" opens SQLite.
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(kAlmoxLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilhoAlmox"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(bancoteste::Conectar(d, &erro)) << erro.toStdString();
    // The child does not go through the fixture, so it has to declare the stock tables itself
    // before the rules use them.
    stock::DeclararTabelas();
    for (int i = 0; i < 10; ++i) {
        // An error is recorded and the loop goes on with the next entry, so one conflict does not
        // hide the others. The recorded failure turns into the exit code the parent checks.
        try {
            almoxarifado::NovaEntrada(d, QStringLiteral("FILHO"), QDate(2026, 3, 1));
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
            ADD_FAILURE() << e.what();
        }
    }
    d.close();
}
