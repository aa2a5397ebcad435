// Pending orders on every back-end: closing with receipts (whole and
// partial), the checkout, sending to sales (key, instalments, CFOP, lines
// and consumption rows), numbering, a failure inside each action, and two
// workstations closing and sending at once.
#include "Reais.h"
#include "BancoVendas.h"
#include "platform/db/Transaction.h"
#include "sales/NotaPendencia.h"
#include "sales/Pendencias.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A fixed day, so that expected texts such as "MARIA (10/03/26 10:05)" can be written out in the
// tests.
const QDate kHoje(2026, 3, 10);

// The starting point for the tests that run on each back-end: a client with five open lines worth
// 50.00, plus short helpers to list lines, add receipts and read values.
template <class B>
class Pendencia : public NosBancos<B> {
protected:
    void SetUp() override
    {
        // The base class comes first because PrepararPendencia already inserts through this->d.
        NosBancos<B>::SetUp();
        PrepararPendencia(this->d);
    }

public:
    // Client 00007 (state SP, seller 00012, payment method 02, bearer 03),
    // the company in SP, two payment methods and five pending lines of
    // 10.00 each (the second and third "P" and "5").
    static void PrepararPendencia(db::Database& d)
    {
        auto ins = [&d](const char* t, const QVariantMap& v) { bancoteste::Inserir(d, QString::fromLatin1(t), v); };
        // The counters start at 41 and 7, so the first number handed out is 42 and the first seal
        // 8.
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"NF", 41}, {"Selo", "000000007"}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Vendedor", "00012"},
                             {"Comissao", 4.5}, {"Classificacao", "02"}, {"Prazo", "02"}, {"Portador", "03"}, {"Tipo", "F"}});
        // This client is in RJ while the company is in SP, which leads to the CFOP for sales
        // outside the state.
        ins("Cad_Clientes", {{"Cliente", "00008"}, {"Nome", "CLIENTE OITO"}, {"UF", "RJ"}, {"Prazo", "03"}});
        // A term of 0 followed by 30 means two instalments, the first due on the day of the sale.
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO 0/30"}, {"Prazo01", 0.0}, {"Prazo02", 30.0}});
        ins("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "TRES VEZES"}, {"Prazo01", 10.0}, {"Prazo02", 20.0},
                                {"Prazo03", 30.0}});
        // The pending lines are inserted without IPI and ICMS; a partial sending has to fetch the
        // 5 and 18 from here.
        ins("Cad_Produtos", {{"Produto", "0001"}, {"Descricao", "PARAFUSO"}, {"IPI", 5.0}, {"ICMS", 18.0}});
        // Chave and CFOP are different columns: the documents store the key, "51", and not the
        // code "5.102".
        ins("CFOP", {{"Chave", "51"}, {"CFOP", "5.102"}, {"Natureza", "VENDA NO ESTADO"}});
        ins("CFOP", {{"Chave", "61"}, {"CFOP", "6.102"}, {"Natureza", "VENDA FORA DO ESTADO"}});
        const char* codigos[] = {"2", "P", "5", "2", "2"};
        // The lines fall on five days in a row ending at kHoje, for the period filter. The first
        // has an empty seller, for the choice of seller, and PCadastro runs from 900 to 904, so
        // that a consumption row can point at one line.
        for (int i = 0; i < 5; ++i)
            ins("Estoque", {{"Chave1", "PENDE"}, {"Data", QDateTime(kHoje.addDays(i - 4), QTime(9, 0))}, {"Produto", "0001"},
                            {"Quantidade", -2.0}, {"Preco", 5.0}, {"Faturado", codigos[i]}, {"Cliente", "00007"},
                            {"Tipo", "Saída"}, {"Cancelado", "F"}, {"Vendedor", i == 0 ? "" : "00099"},
                            {"Responsavel", "ANA"}, {"PCadastro", double(900 + i)}});
    }

protected:
    sales::ClientePendencia cliente(const char* c = "00007") { return sales::LerClientePendencia(this->d, QString::fromLatin1(c)); }
    // Without dates the whole open order is listed. The list is read again at each call, so an
    // index into it can mean another line after an update.
    QList<qint64> linhas() { return sales::LinhasListadas(this->d, {QStringLiteral("00007"), {}, {}}); }
    // Adds one receipt under the provisional key P0000. EncerrarPendencia compares the sum of
    // these rows with the total and turns them into titles.
    void recebimento(const char* valor, const char* tipo = "02")
    {
        this->inserir(QStringLiteral("CARPendencias"),
                      {{"Chave", "P0000"}, {"Cliente", "00007"}, {"Documento", "123"}, {"Valor", QString::fromLatin1(valor)},
                       {"Tipo", tipo}, {"Vencimento", QDateTime(kHoje.addDays(15), {})}, {"Dias", 15.0}});
    }
    // A NULL column becomes an empty string, which lets the tests compare unused counters with
    // QString().
    QString texto(const QString& sql, const QVariantList& v = {}) { return this->valor(sql, v).toString(); }
    // Back-ends may store money differently, so the value goes through fromDb before it is
    // compared.
    Currency dinheiro(const QString& sql, const QVariantList& v = {})
    {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql, v)).toLongLong());
    }
};
TYPED_TEST_SUITE(Pendencia, Bancos);

TYPED_TEST(Pendencia, ListagemETotal)
{
    EXPECT_EQ(sales::TotalPendente(this->d, {QStringLiteral("00007"), {}, {}}), Rs("50"));
    EXPECT_EQ(this->linhas().size(), 5);
    // The period counts whole days; a start after the end lists nothing.
    EXPECT_EQ(sales::TotalPendente(this->d, {QStringLiteral("00007"), kHoje.addDays(-1), kHoje}), Rs("20"));
    // The dates are the wrong way round; the result is zero and not an error.
    EXPECT_EQ(sales::TotalPendente(this->d, {QStringLiteral("00007"), kHoje, kHoje.addDays(-1)}), Currency());
    EXPECT_TRUE(sales::LinhasListadas(this->d, {QStringLiteral("00007"), kHoje, kHoje.addDays(-1)}).isEmpty());
    // Consumption rows and cancelled lines are never listed.
    this->exec(QStringLiteral("UPDATE Estoque SET Tipo = ? WHERE Chave2 = ?"), {QStringLiteral("ProduçãoE"), this->linhas()[0]});
    // The list is read again here: the first line has just become a consumption row and is gone
    // from it, so index 0 is now the second line. Two different lines of 10.00 are thus removed,
    // and 50 becomes 30.
    this->exec(QStringLiteral("UPDATE Estoque SET Cancelado = 'T' WHERE Chave2 = ?"), {this->linhas()[0]});
    EXPECT_EQ(sales::TotalPendente(this->d, {QStringLiteral("00007"), {}, {}}), Rs("30"));
}

// Closing needs receipts that add up to the total exactly: 49.99 and no receipt at all are
// refused, 30 + 20 is accepted.
TYPED_TEST(Pendencia, EncerrarConfereORecebimentoAoCentavo)
{
    struct Caso {
        QList<const char*> recebimentos;
        bool ok;
    };
    // The accepted case has to be last, because it closes the lines that the other cases still
    // need open.
    const Caso casos[] = {{{"30", "19.99"}, false}, {{}, false}, {{"30", "20"}, true}};
    for (const Caso& c : casos) {
        // The receipts of a refused case stay in the table, so they are removed before the next
        // sum is built.
        this->exec(QStringLiteral("DELETE FROM CARPendencias"));
        for (const char* v : c.recebimentos) this->recebimento(v);
        const sales::ResultadoPendencia r =
            sales::EncerrarPendencia(this->d, this->cliente(), this->linhas(), Rs("50"), kHoje);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.mensagem, sales::msgpendencia::RecebimentoDiverge);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), 0);
            // A refusal must not use up a number either. The text is trimmed so that a column
            // padded with blanks counts as empty.
            EXPECT_EQ(this->texto(QStringLiteral("SELECT Chave3 FROM Numeracao")).trimmed(), QString());
            continue;
        }
        // An empty counter gives 1 as the first key, and it is still 1 after two refusals.
        EXPECT_EQ(r.chave, QStringLiteral("00001"));
        // One title for each receipt, not for each line: two receipts close five lines. The bearer
        // '03' is not in the receipts, so it comes from the client.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = '00001' AND Origem = 'E' AND "
                                              "Cliente = '00007' AND Portador = '03' AND Tipo = '02' AND Criador IS NULL")),
                  2);
        EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT SUM(Valor) FROM CAReceber")), Rs("50"));
        // The receipts have become titles; left in place they would be counted again at the next
        // closing.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CARPendencias")), 0);
        // Every listed line, whatever its pending code, is closed with the key.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND CCadastro = 1 AND Tipo = ?"),
                               {QStringLiteral("Saída")}),
                  5);
    }
}

// Two of the five lines are closed for 20.00, and the check is made against the total passed in,
// not against the whole order.
TYPED_TEST(Pendencia, EncerrarParcialFechaSoAsLinhasEscolhidas)
{
    // The list is kept from before the closing, since the closed lines drop out of later listings.
    const QList<qint64> todas = this->linhas();
    this->recebimento("20");
    // The stored text has four digits; the next key is computed from its numeric value and written
    // with five, 00010.
    this->exec(QStringLiteral("UPDATE Numeracao SET Chave3 = '0009'"));
    const sales::ResultadoPendencia r =
        sales::EncerrarPendencia(this->d, this->cliente(), {todas[0], todas[3]}, Rs("20"), kHoje);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.chave, QStringLiteral("00010"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND CCadastro = 10")), 2);
    // The comparison covers order as well: the three lines left keep their places.
    EXPECT_EQ(this->linhas(), (QList<qint64>{todas[1], todas[2], todas[4]}));
}

// The checkout moves the lines instead of copying them: Estoque ends empty and PDV holds the five
// under a new key.
TYPED_TEST(Pendencia, CheckoutMoveAsLinhasParaPDV)
{
    const QList<qint64> todas = this->linhas();
    // The checkout numbers from the column Chave; closing uses Chave3 and sending to sales uses
    // Vendas, so the three counters advance apart.
    this->exec(QStringLiteral("UPDATE Numeracao SET Chave = '00041'"));
    const sales::ResultadoPendencia r = sales::EnviarParaCheckout(this->d, todas, kHoje);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.chave, QStringLiteral("00042"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque")), 0);
    // The old Chave1, 'PENDE', survives as Documento, and the price is repeated in PCadastro. The
    // quantity stays negative.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM PDV WHERE Chave1 = '00042' AND Faturado = '3' AND ER = 'F' "
                                          "AND Tipo = ? AND PCadastro = Preco AND Documento = 'PENDE' AND Cliente = '00007' "
                                          "AND Produto = '0001' AND Quantidade = -2 AND Responsavel = 'ANA'"),
                           {QStringLiteral("Saída")}),
              5);
    // This adds unit prices, 5 x 5.00; the amount due would be twice that, as each line has two
    // units.
    EXPECT_EQ(this->dinheiro(QStringLiteral("SELECT SUM(Preco) FROM PDV")), Rs("25"));
}

// Sends the same five lines twice, with different states, payment methods, prices and counters,
// and checks the document, its titles and the lines each time.
TYPED_TEST(Pendencia, EnviarParaVendas)
{
    struct Caso {
        const char* cliente;
        const char* forma;
        const char* preco;        // of each of the five lines of 2 units
        const char* total;
        const char* contador;
        const char* chave;
        QStringList documentos;
        QList<const char*> valores;
        QList<int> dias;
        const char* cfop;
    };
    // First case: SP to SP takes cfop1, and 50 in two terms gives 25 and 25. Second case: RJ takes
    // cfop2, an empty counter starts at 00001, and 100 in three terms gives 33.33, 33.33 and
    // 33.34.
    const Caso casos[] = {
        {"00007", "02", "5", "50", "00041", "00042", {"00042P1/2", "00042P2/2"}, {"25", "25"}, {0, 30}, "51"},
        {"00008", "03", "10", "100", "", "00001", {"00001P1/3", "00001P2/3", "00001P3/3"}, {"33.33", "33.33", "33.34"},
         {10, 20, 30}, "61"},
    };
    for (const Caso& c : casos) {
        // Titles and documents of the previous case are removed, because the queries below read
        // these tables without always filtering by key.
        this->exec(QStringLiteral("DELETE FROM CAReceber"));
        this->exec(QStringLiteral("DELETE FROM Vendas"));
        this->exec(QStringLiteral("UPDATE Numeracao SET Vendas = ?"), {QString::fromLatin1(c.contador)});
        // Five lines of two units at this price make the total given in the case: 5 x 2 x 10 =
        // 100.
        this->exec(QStringLiteral("UPDATE Estoque SET Preco = ?"),
                   {db::sql::toDb(this->d.backend(), db::FieldType::Money, qlonglong(Rs(c.preco).raw()))});
        // Sending takes the titles from the payment method's terms, not from the receipts. The 50
        // here does not match the 100 of the second case, and the sending still succeeds and
        // removes the receipt.
        this->recebimento("50");
        sales::EnvioVendas e;
        // The state and the other details come from the client of the case; only the code is
        // replaced afterwards, as the lines and the receipt belong to 00007.
        e.cliente = this->cliente(c.cliente);
        e.cliente.codigo = QStringLiteral("00007");   // the lines are the client's
        e.linhas = this->linhas();
        e.totalPendencia = Rs(c.total);
        e.tpRecebimento = QString::fromLatin1(c.forma);
        e.login = QStringLiteral("MARIA");
        // Both codes are given in the two cases, so the result shows that the client's state
        // decides between them.
        e.cfop1 = QStringLiteral("51");
        e.cfop2 = QStringLiteral("61");
        e.agora = QDateTime(kHoje, QTime(10, 5));
        const sales::ResultadoPendencia r = sales::EnviarParaVendas(this->d, e);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.chave, QString::fromLatin1(c.chave));
        // The counter keeps the key as it was handed out, leading zeros included.
        EXPECT_EQ(this->texto(QStringLiteral("SELECT Vendas FROM Numeracao")), QString::fromLatin1(c.chave));
        EXPECT_EQ(this->texto(QStringLiteral("SELECT CFOP FROM Vendas WHERE Chave = ?"), {r.chave}), QString::fromLatin1(c.cfop));
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Chave = ? AND Documento = Chave AND "
                                              "Pedido = ? AND Faturamento = 'T' AND Emissor = 'MARIA' AND Vias = 0"),
                               {r.chave, QStringLiteral("Pendência")}),
                  1);
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Documento, Valor, Vencimento, Origem, Criador, Responsavel, Tipo, Portador, "
                                    "ComissVendedor, TaxaBoleto FROM CAReceber ORDER BY Chave2"));
        for (int i = 0; i < c.documentos.size(); ++i) {
            ASSERT_TRUE(st->next());
            EXPECT_EQ(st->value(0).toString(), c.documentos[i]);
            EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(1)).toLongLong()),
                      Rs(c.valores[i]));
            // Due dates are counted from the day in e.agora, so a term of 0 falls on that same
            // day.
            EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date, st->value(2)).toDate(), kHoje.addDays(c.dias[i]));
            EXPECT_EQ(st->value(3).toString(), QStringLiteral("PE"));
            EXPECT_EQ(st->value(4).toString(), QStringLiteral("V"));
            // The title records the login together with the time of sending, which is why a fixed
            // clock is passed in.
            EXPECT_EQ(st->value(5).toString(), QStringLiteral("MARIA (10/03/26 10:05)"));
            EXPECT_EQ(st->value(6).toString(), QString::fromLatin1(c.forma));
            EXPECT_EQ(st->value(8).toDouble(), 0.0);
        }
        EXPECT_FALSE(st->next());
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CARPendencias")), 0);
        // Every line, "P" and "5" too, now belongs to the document.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Chave1 = ? AND Tipo = ?"),
                               {r.chave, QStringLiteral("Saída2")}),
                  5);
        // Back to pending for the next case.
        this->exec(QStringLiteral("UPDATE Estoque SET Faturado = '2', Chave1 = 'PENDE', Tipo = ?"), {QStringLiteral("Saída")});
    }
}

// A partial sending of two lines: whose seller the document gets, where the tax rates come from,
// and what happens to a consumption row tied to a line.
TYPED_TEST(Pendencia, EnviarParaVendasSellerCFOPEConsumo)
{
    const QList<qint64> todas = this->linhas();
    // A consumption row of the fourth line (linked through its PCadastro 903).
    this->inserir(QStringLiteral("Estoque"), {{"Chave1", "PENDE"}, {"Produto", "0001"}, {"Quantidade", -1.0}, {"Faturado", "2"},
                                              {"Cliente", "00007"}, {"Tipo", "ProduçãoE"}, {"Cancelado", "F"},
                                              {"PCadastro", 903.0}});
    sales::EnvioVendas e;
    e.cliente = this->cliente();
    // The order matters: the fourth line comes first and has seller 00099, while the first line
    // has none. The document takes the seller of the first entry, and the line without one
    // receives it too.
    e.linhas = {todas[3], todas[0]};
    e.parcial = true;
    e.totalPendencia = Rs("20");
    e.tpRecebimento = QStringLiteral("02");
    e.login = QStringLiteral("MARIA");
    e.cfop1 = QStringLiteral("51");
    e.agora = QDateTime(kHoje, QTime(8, 0));
    const sales::ResultadoPendencia r = sales::EnviarParaVendas(this->d, e);
    ASSERT_TRUE(r.ok);
    // The first line's seller; partial mode takes IPI and ICMS from the product.
    EXPECT_EQ(this->texto(QStringLiteral("SELECT Vendedor FROM Vendas")), QStringLiteral("00099"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND IPI = 5 AND ICMS = 18 "
                                          "AND Vendedor = '00099' AND CFOP = '51'"),
                           {r.chave, QStringLiteral("Saída2")}),
              2);
    // The consumption row was not in the list passed in; it follows its line. Its PCadastro
    // changes from 903 to the line's own Chave2, so the link still holds after the sending.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Tipo = ? AND PCadastro = ? AND "
                                          "Faturado = '1' AND IPI = 5"),
                           {r.chave, QStringLiteral("ProduçãoV"), double(todas[3])}),
              1);
    EXPECT_EQ(this->linhas().size(), 3);
}

// Each action runs up to a callback that throws just before it would be confirmed, and the
// database must look as it did at the start. The three run one after another, so each also depends
// on the previous one having been undone.
TYPED_TEST(Pendencia, FalhaNoMeioNaoDeixaNada)
{
    auto falha = [] { throw db::Error(QStringLiteral("falha simulada")); };
    // The receipt matches the total of 50; otherwise closing would stop at that check and not
    // reach the callback.
    this->recebimento("50");
    EXPECT_THROW(sales::EncerrarPendencia(this->d, this->cliente(), this->linhas(), Rs("50"), kHoje, falha), db::Error);
    EXPECT_THROW(sales::EnviarParaCheckout(this->d, this->linhas(), kHoje, falha), db::Error);
    sales::EnvioVendas e;
    e.cliente = this->cliente();
    e.linhas = this->linhas();
    e.totalPendencia = Rs("50");
    e.tpRecebimento = QStringLiteral("02");
    e.agora = QDateTime(kHoje, QTime(8, 0));
    // Sending takes the callback as a field of its request, where the other two take it as their
    // last argument.
    e.antesDeConfirmar = falha;
    EXPECT_THROW(sales::EnviarParaVendas(this->d, e), db::Error);

    EXPECT_EQ(this->linhas().size(), 5);
    // The receipt is back, although both closing and sending remove receipts when they succeed.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CARPendencias")), 1);
    for (const char* t : {"CAReceber", "PDV", "Vendas"})
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
    // The three counters are joined into one text, with NULL read as empty, so a number used by a
    // single action would be enough to fail this.
    EXPECT_EQ(this->texto(QStringLiteral("SELECT COALESCE(Chave, '') || COALESCE(Chave3, '') || COALESCE(Vendas, '') FROM Numeracao")),
              QString());
}

TYPED_TEST(Pendencia, NumerarDocumento)
{
    // The second argument is the second company's database, and null is accepted for a client that
    // is not of type "T".
    sales::ResultadoPendencia r = sales::NumerarDocumento(this->d, nullptr, QStringLiteral("F"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.chave, QStringLiteral("00042"));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 42);
    // "Numerar documento" writes its seal with five digits.
    EXPECT_EQ(this->texto(QStringLiteral("SELECT Selo FROM Cad_Empresa")), QStringLiteral("00008"));
    // Without the second company's database a type-"T" client numbers nothing.
    r = sales::NumerarDocumento(this->d, nullptr, QStringLiteral("T"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagem, sales::msgpendencia::Empresa2NaoConfigurada);
    // The refusal leaves the first company's counter alone: a "T" client is not numbered from it
    // as a fallback.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), 42);
    // With it, its own row advances.
    this->inserir(QStringLiteral("Cad_Empresa2"), {{"RazaoSocial", "SEGUNDA"}, {"NF", 7}, {"Selo", "000000003"}});
    // The same database plays both companies here; the rows stay apart because the second one is
    // kept in Cad_Empresa2.
    r = sales::NumerarDocumento(this->d, &this->d, QStringLiteral("T"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.chave, QStringLiteral("00008"));
    // The stored seal has nine digits, but the next one is written with five, as for the first
    // company.
    EXPECT_EQ(this->texto(QStringLiteral("SELECT Selo FROM Cad_Empresa2")), QStringLiteral("00004"));
}

// The invoice counter passes over a number a receipt or a título of a
// pending order already carries (typed in the "NF" box earlier), whatever
// its zeros; a título of another origin holds none. "Numerar documento" and
// "Emitir NF" alike; the table is printed as it comes out ("TABELA ...").
TYPED_TEST(Pendencia, NumeroJaGuardadoNaoSeRepete)
{
    // sql2 defaults to null, so just the case that needs two rows already stored has to give it.
    struct Caso {
        const char* nome;
        const char* sql;   // what holds numbers before the counter (NF 41) advances
        const char* esperado;
        const char* sql2 = nullptr;
    };
    // Stored numbers are compared by value, so "42" and "000042" both hold 42, and with 42 and 43
    // held the counter moves on to 44. "00042A" is not a number and holds nothing, and neither
    // does a title whose Origem is '0'.
    const Caso casos[] = {
        {"nada guardado", nullptr, "00042"},
        {"recebimento pendente 00042", "INSERT INTO CARPendencias (Chave, Cliente, Documento) VALUES ('P0000', '00009', '00042')",
         "00043"},
        {"recebimento pendente 42", "INSERT INTO CARPendencias (Chave, Cliente, Documento) VALUES ('P0000', '00009', '42')",
         "00043"},
        {"título de pendência 000042", "INSERT INTO CAReceber (Chave, Documento, Origem) VALUES ('00100', '000042', 'E')",
         "00043"},
        {"títulos de pendência 00042 e 00043",
         "INSERT INTO CAReceber (Chave, Documento, Origem) VALUES ('00100', '00042', 'E')", "00044",
         "INSERT INTO CAReceber (Chave, Documento, Origem) VALUES ('00101', '00043', 'E')"},
        {"título de conhecimento 00042", "INSERT INTO CAReceber (Chave, Documento, Origem) VALUES ('00100', '00042', '0')",
         "00042"},
        {"recebimento pendente 00042A", "INSERT INTO CARPendencias (Chave, Cliente, Documento) VALUES ('P0000', '00009', '00042A')",
         "00042"},
    };
    const char* banco = TypeParam::tipo == db::Backend::Firebird ? "Firebird" : "SQLite";
    for (const Caso& c : casos)
        for (const char* caminho : {"Numerar documento", "Emitir NF"}) {
            SCOPED_TRACE(std::string(c.nome) + " / " + caminho);
            // The tables and the counter are reset inside the inner loop, since the two paths must
            // both start from NF 41 with the same rows.
            this->exec(QStringLiteral("DELETE FROM CARPendencias"));
            this->exec(QStringLiteral("DELETE FROM CAReceber"));
            this->exec(QStringLiteral("UPDATE Cad_Empresa SET NF = 41"));
            // A null entry means that nothing is stored and is passed over.
            for (const char* sql : {c.sql, c.sql2})
                if (sql) this->exec(QString::fromUtf8(sql));
            QString numero;
            // The comparison through string_view looks at the characters; comparing the two char
            // pointers would test addresses.
            if (std::string_view(caminho) == "Numerar documento") {
                const sales::ResultadoPendencia r = sales::NumerarDocumento(this->d, nullptr, QStringLiteral("F"));
                ASSERT_TRUE(r.ok);
                numero = r.chave;
            } else {
                // The empty last argument means the invoice has no number yet, which makes
                // NumerarNota take one from the counter.
                const sales::NumeracaoNota n = sales::NumerarNota(this->d, nullptr, 7, QStringLiteral("F"), QString());
                ASSERT_TRUE(n.ok);
                numero = n.documento;
            }
            // The line is for whoever reads the output; the checks do not depend on it.
            std::printf("TABELA %s | %s | %s | %s\n", banco, caminho, c.nome, qPrintable(numero));
            EXPECT_EQ(numero, QString::fromLatin1(c.esperado));
            // The counter stays at the number handed out.
            EXPECT_EQ(this->contar(QStringLiteral("SELECT NF FROM Cad_Empresa")), numero.toLongLong());
        }
}

// The invoice's seal: nine digits, five in profile 15 (printed "AA-00008").
TYPED_TEST(Pendencia, SeloDaNotaNaLarguraDoPerfil)
{
    // The cases share one stored seal, starting from 7, and depend on their order: 8, 9, 10, 11.
    // The width changes from one to the next, but the value goes on. The seal advances even when
    // the invoice already has a number, as in the third and fourth cases.
    const struct { int perfil; const char* documento; const char* selo; } casos[] = {
        {7, "", "000000008"}, {15, "", "00009"}, {25, "00100", "000000010"}, {15, "00101", "00011"},
    };
    for (const auto& c : casos) {
        const sales::NumeracaoNota n =
            sales::NumerarNota(this->d, nullptr, c.perfil, QStringLiteral("F"), QString::fromLatin1(c.documento));
        ASSERT_TRUE(n.ok) << c.perfil;
        EXPECT_EQ(n.selo, QString::fromLatin1(c.selo)) << c.perfil;
        // The company's row keeps the seal in the same width as the one returned.
        EXPECT_EQ(this->texto(QStringLiteral("SELECT Selo FROM Cad_Empresa")), QString::fromLatin1(c.selo)) << c.perfil;
    }
}

// Works on the running total alone, without a database. Quantities are negative as in the stock,
// so -2 at 5.00 adds 10.00 to the amount due.
TEST(EstadoPendencia, Aritmetica)
{
    sales::EstadoPendencia s;
    s.TotalPendencia = Rs("50");
    s.Linhas = {1, 2, 3};
    // Editing a line of 2 x 5.00 into 3 x 5.00: +5.00.
    s.AoEditar(-2, Rs("5"));
    // Saving adds the new amount and takes off the one remembered by AoEditar: 50 + 15 - 10 = 55.
    s.AoGravar(1, -3, Rs("5"));
    EXPECT_EQ(s.TotalPendencia, Rs("55"));
    // The remembered amount is cleared after a save; otherwise the next new line would have 10.00
    // taken off it.
    EXPECT_TRUE(s.ValorLembrado.isZero());
    // A new line of 1 x 0.333: rounded to the cent, and listed.
    s.AoGravar(7, -1, Rs("0,333"));
    EXPECT_EQ(s.TotalPendencia, Rs("55.33"));
    EXPECT_EQ(s.Linhas, (QList<qint64>{1, 2, 3, 7}));
    // Deletion only once after a checkout allowed it.
    EXPECT_FALSE(s.AoExcluir(1, -3, Rs("5")));
    s.ExclusaoPermitida = true;
    // The deleted line is worth 3 x 5.00, so 55.33 becomes 40.33.
    EXPECT_TRUE(s.AoExcluir(1, -3, Rs("5")));
    EXPECT_EQ(s.TotalPendencia, Rs("40.33"));
    EXPECT_EQ(s.Linhas, (QList<qint64>{2, 3, 7}));
    // The deletion above used up the permission, so this one is refused.
    EXPECT_FALSE(s.AoExcluir(7, -1, Rs("0,333")));
    // Half a cent goes to the even cent, here zero, so the second line adds nothing to the 10.00.
    EXPECT_EQ(sales::EstadoPendencia::Somar({{-2, Rs("5")}, {-1, Rs("0,005")}}), Rs("10"));
}

// After "Totalizar pendência parcial" the total shown is that of the lines
// the endings act on: a line typed joins them, an edit of one of them moves
// the total, an edit of a line outside them does not.
TEST(EstadoPendencia, ParcialSegueAsLinhasDaAcao)
{
    sales::EstadoPendencia s;
    s.Linhas = {1, 2, 3};
    s.TotalPendencia = Rs("30");
    // Until a partial total is made, the endings act on the whole list.
    EXPECT_EQ(s.LinhasDaAcao(), (QList<qint64>{1, 2, 3}));
    s.TotalizarParcial({1, 3}, Rs("20"));
    EXPECT_EQ(s.LinhasDaAcao(), (QList<qint64>{1, 3}));
    // A new line of 4 x 2.50 joins the partial set by itself: 20 + 10 = 30.
    s.AoGravar(9, -4, Rs("2.5"));
    EXPECT_EQ(s.TotalPendencia, Rs("30"));
    EXPECT_EQ(s.LinhasDaAcao(), (QList<qint64>{1, 3, 9}));
    s.AoEditar(-1, Rs("10"));
    s.AoGravar(2, -3, Rs("10"));
    EXPECT_EQ(s.TotalPendencia, Rs("30"));
    s.AoEditar(-1, Rs("10"));
    s.AoGravar(3, -2, Rs("10"));
    EXPECT_EQ(s.TotalPendencia, Rs("40"));
    s.ExclusaoPermitida = true;
    // Deleting a line outside the set is allowed and leaves the total alone.
    EXPECT_TRUE(s.AoExcluir(2, -3, Rs("10")));
    EXPECT_EQ(s.TotalPendencia, Rs("40"));
    // The permission lasts for one deletion, so it is given again.
    s.ExclusaoPermitida = true;
    EXPECT_TRUE(s.AoExcluir(9, -4, Rs("2.5")));
    EXPECT_EQ(s.TotalPendencia, Rs("30"));
    EXPECT_EQ(s.LinhasDaAcao(), (QList<qint64>{1, 3}));
}

// Two workstations: each closes and sends its own client's order at once.
TYPED_TEST(Pendencia, DuasEstacoesAoMesmoTempo)
{
    constexpr int kProcessos = 2, kRodadas = 4;
    // Each workstation's client (90000, 90001) is a row of the register.
    for (int i = 0; i < kProcessos; ++i)
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", QStringLiteral("9000%1").arg(i)}, {"Nome", "ESTACAO"}});
    // The environment carries the back-end and the location of this test's database, so the
    // children open the same one.
    const QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < kProcessos; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env;
        e.insert(QStringLiteral("PRADOMERIS_PENDENCIA_RODADAS"), QString::number(kRodadas));
        e.insert(QStringLiteral("PRADOMERIS_PENDENCIA_ESTACAO"), QString::number(i));
        p->setProcessEnvironment(e);
        // Each child is this same program, limited to the one test that plays a workstation. Both
        // are started before either is waited for, so that their work overlaps.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PendenciaFilho.Fecha")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // Sets drop repeated keys, so a number handed out twice would leave fewer entries than
    // expected.
    QSet<QString> fechamentos, vendas;
    for (auto& p : ps) {
        // The wait is limited to four minutes for each child, so a lock that is not released fails
        // the test instead of hanging it.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        // The child catches database errors and only prints them, so its exit code can be 0 even
        // when a round failed; the output has to be searched as well.
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        for (const QString& l : saida.split(u'\n')) {
            // The children's GoogleTest messages share this output, so only lines with a known
            // prefix are read; 11 and 6 are the lengths of the two prefixes.
            if (l.startsWith(u"FECHAMENTO ")) fechamentos.insert(l.mid(11).trimmed());
            if (l.startsWith(u"VENDA ")) vendas.insert(l.mid(6).trimmed());
        }
    }
    // Two workstations with four rounds each must give eight different keys of each kind.
    EXPECT_EQ(fechamentos.size(), kProcessos * kRodadas);
    EXPECT_EQ(vendas.size(), kProcessos * kRodadas);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), kProcessos * kRodadas);
}

// Only as a child of the test above.
TEST(PendenciaFilho, Fecha)
{
    // In a normal run the variable is not set and the test is skipped; only the parent test sets
    // it.
    if (qEnvironmentVariable("PRADOMERIS_PENDENCIA_RODADAS").isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::Database d(QStringLiteral("PendenciaFilho"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // The child is a new process, so the table declarations have to be made again before the
    // tables are used.
    core::DeclararTabelas();
    for (coreteste::Declaracao f : DonosDasTabelasDeVendas) f();
    const int rodadas = qEnvironmentVariableIntValue("PRADOMERIS_PENDENCIA_RODADAS");
    // Each station has a client of its own, 90000 or 90001. They share no lines, so they meet only
    // at the common tables and counters.
    const QString cliente = QStringLiteral("9000%1").arg(qEnvironmentVariableIntValue("PRADOMERIS_PENDENCIA_ESTACAO"));
    for (int i = 0; i < rodadas; ++i) {
        try {
            for (int l = 0; l < 2; ++l)
                bancoteste::Inserir(d, QStringLiteral("Estoque"),
                        {{"Chave1", "PENDE"}, {"Data", QDateTime(kHoje, {})}, {"Produto", "0001"}, {"Quantidade", -1.0},
                         {"Preco", 10.0}, {"Faturado", "2"}, {"Cliente", cliente}, {"Tipo", "Saída"}, {"Cancelado", "F"}});
            sales::ClientePendencia c;
            c.codigo = cliente;
            bancoteste::Inserir(d, QStringLiteral("CARPendencias"),
                                {{"Chave", "P0000"}, {"Cliente", cliente}, {"Documento", "1"}, {"Valor", 10.0}});
            // The lines of earlier rounds are already closed or sent and no longer listed, which
            // leaves the two just inserted: the first is closed and the second sent.
            QList<qint64> linhas = sales::LinhasListadas(d, {cliente, {}, {}});
            // One unit at 10.00 matches the receipt of 10 inserted above, so the closing passes
            // its check.
            const sales::ResultadoPendencia f = sales::EncerrarPendencia(d, c, {linhas[0]}, Currency::fromInt(10), kHoje);
            printf("FECHAMENTO %s\n", qPrintable(f.chave));
            sales::EnvioVendas e;
            e.cliente = c;
            e.linhas = {linhas[1]};
            e.totalPendencia = Currency::fromInt(10);
            e.agora = QDateTime(kHoje, {});
            const sales::ResultadoPendencia v = sales::EnviarParaVendas(d, e);
            printf("VENDA %s\n", qPrintable(v.chave));
        } catch (const db::Error& e) {
            // An error ends this round only; the later rounds still run, and the parent finds the
            // line by its prefix.
            printf("ERRO %s\n", qPrintable(e.mensagem()));
        }
        // Output to a pipe is buffered, so it is pushed out after each round; the parent then has
        // the finished rounds even if the process dies later.
        fflush(stdout);
    }
}

}
