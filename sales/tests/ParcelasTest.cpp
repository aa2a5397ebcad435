// Instalments: the split over the payment method's terms (where the rounding
// remainder goes, skipped zero instalments, profiles 244 and 385), the
// renaming of titles, and the rows CalcularCAR writes.
#include "Reais.h"
#include "BancoVendas.h"
#include "platform/db/Transaction.h"
#include "sales/Parcelas.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// One row of the division table. quantidade is the count worked out from the terms, while parcelas
// holds just the instalments that come back, so the two differ when an amount rounds to zero: "um
// centavo" has quantidade 3 but a single entry, numbered 3.
struct CasoDivisao {
    const char* nome;
    const char* total;
    QList<double> prazos;
    int quantidade;
    // (number, term, amount) of each instalment written
    QList<std::tuple<int, double, const char*>> parcelas;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name in its
// messages; without it a failing case would show as a dump of the struct's bytes.
void PrintTo(const CasoDivisao& c, std::ostream* os) { *os << c.nome; }

class Divisao : public ::testing::TestWithParam<CasoDivisao> {};

TEST_P(Divisao, ParcelasEResto)
{
    const CasoDivisao& c = GetParam();
    // The count comes from the terms alone: 30, 0, 60 gives 3 because the zero lies before the
    // last filled term, and twelve zeros still give 1.
    EXPECT_EQ(sales::QuantidadeDeParcelas(c.prazos), c.quantidade) << c.nome;
    const QList<sales::Parcela> r = sales::DividirParcelas(R(c.total), c.prazos);
    // This has to stop the test on a mismatch, since the loop below uses the index of r to read
    // c.parcelas.
    ASSERT_EQ(r.size(), c.parcelas.size()) << c.nome;
    Currency soma;
    for (int i = 0; i < r.size(); ++i) {
        const auto& [numero, dias, valor] = c.parcelas[i];
        EXPECT_EQ(r[i].numero, numero) << c.nome << " parcela " << i;
        // Each instalment carries the full count, skipped ones included, because titles are
        // written as number/count.
        EXPECT_EQ(r[i].quantidade, c.quantidade) << c.nome;
        EXPECT_EQ(r[i].dias, dias) << c.nome << " parcela " << i;
        EXPECT_EQ(r[i].valor, R(valor)) << c.nome << " parcela " << i;
        soma += r[i].valor;
    }
    // The parts must add up to the base rounded to the cent, not to the raw base: 3 x 37.88 =
    // 113.64 for 113.6364. The zero base gives no instalments and so has no sum to check.
    if (!r.isEmpty()) { EXPECT_EQ(soma, R(c.total).rounded(2)) << c.nome; }
}

QList<double> prazos(std::initializer_list<double> p)
{
    // Zeros are appended up to twelve terms, so prazos({30, 60}) becomes 30, 60 and ten zeros.
    // Those trailing zeros must not count as instalments. A list longer than twelve would be left
    // as it is.
    QList<double> r(p);
    while (r.size() < 12) r << 0;
    return r;
}

// The last instalment is the base less what the others took: 100 / 3 gives 33.33 twice and 100 -
// 66.66 = 33.34; 1000 / 12 gives 83.33 eleven times (916.63) and 83.37. With 0.01 the first two
// shares round to zero and are left out, and the third keeps its number 3. A negative base mirrors
// the positive one.
INSTANTIATE_TEST_SUITE_P(
    Casos, Divisao,
    ::testing::Values(
        CasoDivisao{"30/60/90", "100", prazos({30, 60, 90}), 3, {{1, 30, "33.33"}, {2, 60, "33.33"}, {3, 90, "33.34"}}},
        CasoDivisao{"a vista", "100", prazos({0}), 1, {{1, 0, "100"}}},
        CasoDivisao{"so zeros", "100", prazos({}), 1, {{1, 0, "100"}}},
        CasoDivisao{"zero no meio", "90", prazos({30, 0, 60}), 3, {{1, 30, "30"}, {2, 0, "30"}, {3, 60, "30"}}},
        CasoDivisao{"zero no inicio", "10", prazos({0, 0, 45}), 3, {{1, 0, "3.33"}, {2, 0, "3.33"}, {3, 45, "3.34"}}},
        CasoDivisao{"base zero", "0", prazos({30, 60}), 2, {}},
        CasoDivisao{"negativo", "-100", prazos({30, 60, 90}), 3, {{1, 30, "-33.33"}, {2, 60, "-33.33"}, {3, 90, "-33.34"}}},
        CasoDivisao{"um centavo", "0.01", prazos({30, 60, 90}), 3, {{3, 90, "0.01"}}},
        // Halves go to the even cent: 0.05 / 2 = 2.5 cents -> 2.
        CasoDivisao{"meio centavo", "0.05", prazos({30, 60}), 2, {{1, 30, "0.02"}, {2, 60, "0.03"}}},
        // Base with fractions of a cent (ICMS gross-up): the last takes the rest, rounded.
        CasoDivisao{"quatro casas", "113.6364", prazos({30, 60, 90}), 3,
                    {{1, 30, "37.88"}, {2, 60, "37.88"}, {3, 90, "37.88"}}},
        CasoDivisao{"dez parcelas", "1000", prazos({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), 10,
                    {{1, 10, "100"}, {2, 20, "100"}, {3, 30, "100"}, {4, 40, "100"}, {5, 50, "100"},
                     {6, 60, "100"}, {7, 70, "100"}, {8, 80, "100"}, {9, 90, "100"}, {10, 100, "100"}}},
        CasoDivisao{"doze parcelas", "1000", prazos({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 12,
                    {{1, 1, "83.33"}, {2, 2, "83.33"}, {3, 3, "83.33"}, {4, 4, "83.33"}, {5, 5, "83.33"},
                     {6, 6, "83.33"}, {7, 7, "83.33"}, {8, 8, "83.33"}, {9, 9, "83.33"}, {10, 10, "83.33"},
                     {11, 11, "83.33"}, {12, 12, "83.37"}}}));

// The arguments are the base, the tax amount and the tax rate. Outside the two special profiles
// the base is split as it is; 244 adds the amount (100 + 12), and 385 ignores the amount and
// divides by what the rate leaves.
TEST(ValorParcelavel, Perfis244E385)
{
    EXPECT_EQ(sales::ValorParcelavel(R("100"), R("12"), 12), R("100"));
    // The profile is state shared by the whole process and read by ValorParcelavel, so each
    // Iniciar changes the result of the same call from here on.
    perfil::Iniciar(244);
    EXPECT_EQ(sales::ValorParcelavel(R("100"), R("12"), 12), R("112"));
    perfil::Iniciar(385);
    // Grossed up by the rate: 100 / 0.88.
    EXPECT_EQ(sales::ValorParcelavel(R("100"), R("12"), 12), R("113.6364"));
    // Still in profile 385: a rate of 100 would make the divisor 1 - 100/100 zero, and the base is
    // expected back unchanged.
    EXPECT_EQ(sales::ValorParcelavel(R("100"), R("0"), 100), R("100"));
    // Profile 0 is set again because the tests that follow in this process would otherwise split
    // their amounts by the rule of 385.
    perfil::Iniciar(0);
}

// What stands before the instalment suffix is replaced by the new number, whatever the two lengths
// are: five characters give way to six here.
TEST(RenomearTitulo, SufixoRefeitoDoNumeroEQuantidade)
{
    EXPECT_EQ(sales::RenomearTitulo(QStringLiteral("00001P2/3"), QStringLiteral("000123")), QStringLiteral("000123P2/3"));
    // Ten or more instalments keep their whole suffix.
    EXPECT_EQ(sales::RenomearTitulo(QStringLiteral("00001P1/10"), QStringLiteral("000123")), QStringLiteral("000123P1/10"));
    // Both sides of the slash have two digits, so neither the number nor the count may be cut to
    // one.
    EXPECT_EQ(sales::RenomearTitulo(QStringLiteral("00001P12/12"), QStringLiteral("000123")),
              QStringLiteral("000123P12/12"));
    // A title without an instalment suffix has nothing to keep and becomes the bare new number.
    EXPECT_EQ(sales::RenomearTitulo(QStringLiteral("avulso"), QStringLiteral("000123")), QStringLiteral("000123"));
}

// ---- the rows ------------------------------------------------------------------

template <class B>
class CalcularCAR : public NosBancos<B> {
protected:
    // Registers a payment method of three terms and a payer, then fills p with a valid request for
    // 100.00; each test changes just the field it is about before calling CalcularCAR.
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be asked for here before the database is used.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao, Prazo01, Prazo02, Prazo03) "
                                 "VALUES ('01', 'BOLETO 30/60/90', 30, 60, 90)"));
        // The request in p names no bearer, so the '03' expected in the titles can come only from
        // this row.
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, Portador) VALUES ('00007', 'PAGADOR', '03')"));
        // The key and the document number differ on purpose in value, so a row that swapped Chave
        // and Documento would be noticed.
        p.chave = QStringLiteral("00001");
        p.documento = QStringLiteral("000123");
        p.formaRecebimento = QStringLiteral("01");
        // Counting 30 days from the last day of January passes over the whole of February, which
        // tells day counting from month counting.
        p.emissao = QDate(2026, 1, 31);
        p.valor = R("100");
        p.cliente = QStringLiteral("00007");
        p.comissVendedor = 2.5;
        p.responsavel = QStringLiteral("MARIA");
    }
    sales::ParametrosCAR p;
};
TYPED_TEST_SUITE(CalcularCAR, Bancos);

TYPED_TEST(CalcularCAR, GravaAsParcelasComSeusCampos)
{
    const sales::ResultadoCAR r = sales::CalcularCAR(this->d, this->p);
    EXPECT_EQ(r.quantidade, 3);
    EXPECT_TRUE(r.aviso.isEmpty());
    // Chave2 grows with each insert, so ordering by it returns the instalments in the order they
    // were written, matching the arrays below.
    db::sql::Statement st = db::sql::exec(
        this->d, QStringLiteral("SELECT Documento, Tipo, Dias, Emissao, Vencimento, Valor, Valor2, VLOriginal, Cliente, "
                                "Responsavel, Portador, Origem, Criador, PP, TaxaBoleto, ComissVendedor, Cancelado, Chave "
                                "FROM CAReceber ORDER BY Chave2"));
    const db::Backend b = this->d.backend();
    const char* docs[] = {"000123P1/3", "000123P2/3", "000123P3/3"};
    // Plain day counts from 31 January 2026: 28 days reach 28 February, so 30 days fall on 2
    // March, 60 on 1 April and 90 on 1 May.
    const QDate venc[] = {QDate(2026, 3, 2), QDate(2026, 4, 1), QDate(2026, 5, 1)};
    const char* valores[] = {"33.33", "33.33", "33.34"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(st->next());
        EXPECT_EQ(st->value(0).toString(), QLatin1String(docs[i]));
        EXPECT_EQ(st->value(1).toString(), u"01");
        EXPECT_EQ(st->value(2).toDouble(), 30.0 * (i + 1));
        EXPECT_EQ(db::sql::fromDb(b, db::FieldType::Date, st->value(3)).toDate(), QDate(2026, 1, 31));
        EXPECT_EQ(db::sql::fromDb(b, db::FieldType::Date, st->value(4)).toDate(), venc[i]);
        // Columns 5 to 7 are Valor, Valor2 and VLOriginal; a new title holds the same amount in
        // the three.
        for (int c = 5; c <= 7; ++c)
            EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(c)).toLongLong()), R(valores[i]));
        EXPECT_EQ(st->value(8).toString(), u"00007");
        EXPECT_EQ(st->value(9).toString(), u"MARIA");
        EXPECT_EQ(st->value(10).toString(), u"03");   // the payer's bearer
        EXPECT_EQ(st->value(11).toString(), u"0");
        EXPECT_EQ(st->value(12).toString(), u"V");
        EXPECT_EQ(st->value(13).toString(), u"F");
        EXPECT_EQ(st->value(14).toDouble(), 0.0);
        EXPECT_EQ(st->value(15).toDouble(), 2.5);
        EXPECT_EQ(st->value(16).toString(), u"F");
        EXPECT_EQ(st->value(17).toString(), u"00001");
    }
    EXPECT_FALSE(st->next());
}

// Without a registered payment method there are no terms to split by, so the call reports a notice
// with quantity 0 and throws nothing.
TYPED_TEST(CalcularCAR, FormaNaoCadastradaNaoGeraNada)
{
    this->p.formaRecebimento = QStringLiteral("99");
    const sales::ResultadoCAR r = sales::CalcularCAR(this->d, this->p);
    EXPECT_EQ(r.quantidade, 0);
    EXPECT_TRUE(r.aviso.contains(u"não cadastrada")) << r.aviso.toStdString();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);

    // An empty code gets a message of its own, different from that of a code missing from the
    // register.
    this->p.formaRecebimento.clear();
    EXPECT_TRUE(sales::CalcularCAR(this->d, this->p).aviso.contains(u"não informada"));
}

TYPED_TEST(CalcularCAR, ValorZeroNaoGeraParcelas)
{
    this->p.valor = Currency();
    EXPECT_EQ(sales::CalcularCAR(this->d, this->p).quantidade, 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
}

TYPED_TEST(CalcularCAR, NumeroLongoDemaisNaoGravaParcelaNenhuma)
{
    // A ten-character number with "P1/3" does not fit the title's column: a
    // clear message, and no instalment of the set is left behind.
    this->p.documento = QStringLiteral("ABCDEFGHIJKL");
    // Twelve characters plus the four of "P1/3" make a title of sixteen. The call throws instead
    // of storing a shortened title.
    EXPECT_THROW(sales::CalcularCAR(this->d, this->p), db::Error);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
}

TYPED_TEST(CalcularCAR, ParcelaBaixadaNaoDeixaRefazer)
{
    sales::CalcularCAR(this->d, this->p);
    // The highest Chave2 serves twice: it is the one instalment that each case marks, and it shows
    // later whether the rows were rewritten.
    const qlonglong antes = this->contar(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber"));
    struct Caso { const char* nome; QString sql; const char* aviso; };
    // Each says what holds the instalments.
    const Caso casos[] = {
        {"recebimento", QStringLiteral("UPDATE CAReceber SET Recebimento = Vencimento WHERE Chave2 = %1"),
         "Existem títulos baixados, os títulos não serão recalculados"},
        {"venda", QStringLiteral("UPDATE CAReceber SET DataVendaCredito = Vencimento WHERE Chave2 = %1"),
         "Existem títulos vendidos, os títulos não serão recalculados"},
        {"nosso numero", QStringLiteral("UPDATE CAReceber SET NossoNumero = '123' WHERE Chave2 = %1"),
         "Existem títulos enviados ao banco, os títulos não serão recalculados"},
        {"caixa", QStringLiteral("INSERT INTO Caixa (Data, Chave2, Chave3, Origem, Valor) "
                                 "VALUES (CURRENT_TIMESTAMP, '00001', %1, 'CAR', 10)"),
         "Existem títulos baixados no caixa, os títulos não serão recalculados"},
    };
    for (const Caso& c : casos) {
        this->exec(c.sql.arg(antes));
        const sales::ResultadoCAR r = sales::RefazerParcelas(this->d, this->p);
        // -1 means refused, unlike the 0 of a request that has nothing to generate.
        EXPECT_EQ(r.quantidade, -1) << c.nome;
        EXPECT_EQ(r.aviso, QString::fromUtf8(c.aviso)) << c.nome;
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 3) << c.nome;
        // The same count could also come from deleting and inserting again; an unchanged highest
        // Chave2 shows that the rows were left alone.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber")), antes) << c.nome;
        // The marks are cleared after each case so the next one is refused for its own reason and
        // not for one left behind.
        this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = NULL, DataVendaCredito = NULL, NossoNumero = NULL"));
        this->exec(QStringLiteral("DELETE FROM Caixa"));
    }
    // Free again: replaced by new rows.
    EXPECT_EQ(sales::RefazerParcelas(this->d, this->p).quantidade, 3);
    // Even the lowest key is now above the old highest one, so none of the earlier instalments
    // survived.
    EXPECT_GT(this->contar(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber")), antes);
}

}
