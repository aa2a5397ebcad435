// The counter windows of types 4 to 7 by their rules, on every back-end: what
// each type does differently, the client panel's prices, commissions and
// credit limit, and the change and cancellation of a stored sale.
#include "BancoVendas.h"
#include "core/Direitos.h"
#include "platform/db/Transaction.h"
#include "sales/AlteracaoVendaBalcao.h"
#include "sales/CounterSale.h"
#include "sales/VendaBalcao5.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced at once, so the text has to be a valid amount. The tests write
// it with a point ("10.5") or with a comma ("0,333").
Currency R5(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Fixture with a small catalogue from which the expected numbers follow. Client 00007 is of class
// 03, which pays 10 % over the list price, so product 0001 goes from 20,00 to 22,00 and product
// 0002 from 10,00 to 11,00. A changed seed value shifts the totals in several tests at once.
template <class B>
class Variantes : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        auto x = [this](const char* sql) { db::sql::exec(this->d, QString::fromUtf8(sql)); };
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('01', 'Ferragens', 'Não')");
        x("INSERT INTO Cad_Grupos (Grupo, Descricao, Promocao) VALUES ('02', 'Ofertas', 'Sim')");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico, ICMS) "
          "VALUES ('0001', 'PARAFUSO', 20, 15, 8, '01', 'F', 18)");
        x("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, Grosso, Custo, Grupo, Servico) "
          "VALUES ('0002', 'BRINDE', 10, 9, 5, '02', 'F')");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00012', 'JOAO BALCAO', 5)");
        x("INSERT INTO Cad_Vendedor (Vendedor, Nome, Comissao) VALUES ('00013', 'ANA BALCAO', 2)");
        // The CGC is stored with its punctuation on purpose of the lookup test, which finds this
        // client by the bare digits. Limite 1000 is the credit limit that the panel test runs
        // into.
        x("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente, CGC, Limite, Comissao) "
          "VALUES ('00007', 'CLIENTE TRES', '03', 'F', '123.456.789-09', 1000, 4)");
        x("INSERT INTO Cad_Clientes (Cliente, Nome, Classificacao, CCorrente) VALUES ('00008', 'CLIENTE DOIS', '02', 'F')");
        // Percentual2 is the surcharge of class 02 and Percentual3 that of class 03.
        x("INSERT INTO TabelaPrecos (Percentual2, Percentual3) VALUES (5, 10)");
        x("UPDATE ECF SET DescontoMaximo = 10");
        // Taxa01 is the fee held back from a receivable: at 3 %, 100,00 received leaves 97,00 to
        // be split into instalments.
        x("INSERT INTO Cad_Faturadores (Faturador, Descricao, Taxa01) VALUES ('01', 'CARTAO CREDITO', 3)");
        x("INSERT INTO Cad_Faturadores (Faturador, Descricao, Taxa01) VALUES ('02', 'CHEQUE PRE', 0)");
    }

public:
    // Builds a sale in memory, ready for its first line. Type 1 keeps the default variant and the
    // other types take theirs from VarianteDoTipo. Without a client there is no class, and so no
    // class to price by.
    std::unique_ptr<sales::CounterSale> venda(int tipo, bool comCliente = true)
    {
        sales::VarianteBalcao variante;
        if (tipo != 1) variante = sales::VarianteDoTipo(tipo);
        auto v = std::make_unique<sales::CounterSale>(this->d, std::move(variante));
        v->Responsavel = QStringLiteral("MARIA");
        v->Hoje = QDate::currentDate();
        v->Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
        if (comCliente) v->Cliente = {QStringLiteral("00007"), QStringLiteral("CLIENTE TRES"), QStringLiteral("03")};
        return v;
    }
    // Money is stored in a form that depends on the back-end, so the value goes through fromDb to
    // the raw integer before it is compared. Reading the column directly would tie the tests to
    // one database.
    Currency moeda(const QString& sql, const QVariantList& v = {})
    {
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql, v)).toLongLong());
    }
    // The day at midnight, in the back-end's own date and time form, for binding as a parameter.
    QVariant dia(const QDate& d) { return db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0))); }
};
TYPED_TEST_SUITE(Variantes, Bancos);

// What each type does differently, one row a type.
TYPED_TEST(Variantes, DiferencasPorTipo)
{
    struct Caso {
        int tipo;
        const char* preco;        // the line of 0001 for class 03 (10 %)
        const char* pcadastro;    // the same line at the wholesale price
        bool limiteDesconto;      // 25,00 off 220,00 refused
        const char* total10;      // 10 % off 220,00
        const char* valores[3];   // instalments of 100,00 in 3 at 3 %
        // True when VLOriginal holds the instalment's own net value, such as 32,33; false when it
        // holds the full 100,00 that was received.
        bool vlOriginalLiquido;
        // True when closing the sale sets ER to 'T' on its lines.
        bool marcaER;
        bool ccorrente;           // the cash row carries CCorrente
    };
    // Type 7 leaves the class surcharge out: 10 x 20,00 less 10 % is 180,00, against 10 x 22,00
    // less 10 %, 198,00, in the others. The 16.5 of type 1 is the wholesale price 15 plus 10 %. An
    // empty pcadastro skips the returned line for types 4 to 6.
    const QList<Caso> casos = {
        {1, "22", "16.5", true, "198", {"32.33", "32.33", "32.34"}, false, false, true},
        {4, "22", "", false, "198", {"32.33", "32.33", "32.34"}, true, false, true},
        {5, "22", "", false, "198", {"32.33", "32.33", "32.34"}, true, false, true},
        {6, "22", "", false, "198", {"32.33", "32.33", "32.34"}, true, false, true},
        {7, "20", "20", false, "180", {"32.33", "32.33", "32.34"}, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The five cases share one database, so each starts without the lines, receivables and
        // takings of the case before.
        this->exec(QStringLiteral("DELETE FROM Estoque"));
        this->exec(QStringLiteral("DELETE FROM CAReceber"));
        this->exec(QStringLiteral("DELETE FROM Faturamento"));
        auto v = this->venda(c.tipo);
        v->Pedido = QStringLiteral("77");
        QString m;
        ASSERT_TRUE(v->LancarLinha(QStringLiteral("0001"), 10, false, false, &m)) << m.toStdString();
        const QString k = v->ChaveVenda;
        EXPECT_EQ(this->moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {k}), R5(c.preco));
        if (*c.pcadastro) {
            // This line is a return: it is stored with a positive quantity, whereas sold lines are
            // negative. That sign is how the queries below tell the two apart.
            ASSERT_TRUE(v->LancarLinha(QStringLiteral("0001"), 1, true, true, &m));
            EXPECT_EQ(this->moeda(QStringLiteral("SELECT PCadastro FROM Estoque WHERE Chave1 = ? AND Quantidade > 0"), {k}),
                      R5(c.pcadastro));
            // The returned line taken away behind the sale: the sale reads its lines again.
            this->exec(QStringLiteral("DELETE FROM Estoque WHERE Quantidade > 0"));
            v->Sincronizar();
        }
        // The money discount's limit (10 %) holds in type 1 only.
        v->EntrarDescontoValor(Currency());
        // 25,00 off 220,00 is about 11,4 %, above the 10 % of DescontoMaximo. A refusal is
        // reported through voltar.
        const sales::ResultadoCampo rv = v->SairDescontoValor(R5("25"), 0);
        EXPECT_EQ(rv.voltar, c.limiteDesconto);
        // Where the 25,00 was accepted it is set back to zero, so that the 10 % below is taken
        // from the full total. After a refusal there is nothing to take back.
        if (!c.limiteDesconto) {
            v->EntrarDescontoValor(R5("25"));
            v->SairDescontoValor(Currency(), 0);
        }
        v->EntrarDescontoPercentual(0);
        v->SairDescontoPercentual(10, Currency());
        EXPECT_EQ(v->TotalCupom, R5(c.total10));

        v->IniciarPagamento(true);
        sales::CounterSale::Recebimento r;
        r.faturador = {QStringLiteral("01"), QStringLiteral("CARTAO CREDITO"), 3};
        r.valor = R5("100");
        r.parcelas = 3;
        // The 3 % fee comes off first and the remaining 97,00 is split in three: 32,33 twice, and
        // 32,34 on the last instalment, which takes the leftover cent. The ids come back in
        // instalment order.
        const QList<qint64> ids = v->LancarRecebimento(r, &m);
        ASSERT_EQ(ids.size(), 3);
        Currency soma;
        for (int i = 0; i < 3; ++i) {
            const Currency valor = this->moeda(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = ?"), {ids[i]});
            soma += valor;
            EXPECT_EQ(valor, R5(c.valores[i])) << i;
            EXPECT_EQ(this->moeda(QStringLiteral("SELECT VLOriginal FROM CAReceber WHERE Chave2 = ?"), {ids[i]}),
                      c.vlOriginalLiquido ? valor : R5("100"));
            // The sale's key from the start.
            EXPECT_EQ(this->valor(QStringLiteral("SELECT Chave FROM CAReceber WHERE Chave2 = ?"), {ids[i]}).toString(), k);
        }
        EXPECT_EQ(soma, R5("97"));
        v->EntrarPagamento(Currency());
        // Cash covers what the card did not: 98,00 of 198,00, or 80,00 of 180,00 in type 7. The
        // sale may only be closed once both together reach the total.
        v->SairPagamento(v->TotalCupom - R5("100"));
        ASSERT_TRUE(v->PodeEncerrar());
        sales::CounterSale::Encerramento e;
        e.percentual = 10;
        e.dinheiro = v->TotalCupom - R5("100");
        v->Encerrar(e);
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND ER = 'T'"), {k}),
                  c.marcaER ? 1 : 0);
        // Sold quantities are negative, hence the factor -1. The sum has to equal the discounted
        // total, so closing must have carried the discount into the line price: 10 x 19,80 makes
        // 198,00.
        EXPECT_EQ(this->moeda(QStringLiteral("SELECT SUM(Preco * Quantidade) * -1 FROM Estoque WHERE Chave1 = ?"), {k}),
                  R5(c.total10));
        // The cash row is the one without a Faturador; the card row carries '01'.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT CCorrente FROM Faturamento WHERE Chave = ? AND Faturador IS NULL"), {k})
                      .isNull(),
                  !c.ccorrente);
        // One row for the cash and one for the card, both with the order number set before the
        // first line.
        EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Pedido = '77'"), {k}), 2);
    }
}

TYPED_TEST(Variantes, CentavosDePagamentoEChavePorSaidaDoVendedor)
{
    // Type 7: each exit of the seller field takes a number.
    auto v7 = this->venda(7, false);
    const int antes = this->valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString().toInt();
    // No line is entered between the calls, so the numbers are used up even though no sale is
    // stored under them.
    for (int i = 0; i < 3; ++i) v7->NovaChave();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Chave FROM Numeracao")).toString().toInt(), antes + 3);
    // Types 4 to 7 compare rounded cents: 49,995 pays 50,00, 49,994 does not.
    auto v5 = this->venda(5);
    v5->TotalCupom = R5("50");
    // Raw units are ten-thousandths: 499950 is 49,995 and 499940 is 49,994.
    v5->TotalPago = Currency::fromRaw(499950);
    EXPECT_TRUE(v5->PodeEncerrar());
    v5->TotalPago = Currency::fromRaw(499940);
    EXPECT_FALSE(v5->PodeEncerrar());
}

TYPED_TEST(Variantes, PainelPrecosComissoesELimite)
{
    using namespace sales;
    // Class 02 at 5 %: 10,00 offered as 10,50; "DC" halves and doubles back.
    EXPECT_EQ(PrecoLista(R5("10"), 5), R5("10.5"));
    // 0,333 x 1,05 is 0,34965, exactly half way between two values of four decimals, and it goes
    // to the even 0,3496.
    EXPECT_EQ(PrecoLista(R5("0,333"), 5), R5("0.3496"));   // four decimals, halves to even
    EXPECT_DOUBLE_EQ(ComissaoDC(5, true), 2.5);
    EXPECT_DOUBLE_EQ(ComissaoDC(2.5, false), 5);
    // Half of 2,25 is 1,125, which goes down to the even 1,12.
    EXPECT_DOUBLE_EQ(ComissaoDC(2.25, true), 1.12);   // halves to even
    // 9,00 for 10,50: without the right raised, with it kept and paid 3 %.
    const PisoPreco sem = AplicarPisoPreco(R5("9"), R5("10.5"), false);
    EXPECT_TRUE(sem.elevado);
    EXPECT_EQ(sem.preco, R5("10.5"));
    EXPECT_DOUBLE_EQ(ComissaoDaLinha(sem.preco, R5("10.5"), 5), 5);
    const PisoPreco com = AplicarPisoPreco(R5("9"), R5("10.5"), true);
    EXPECT_FALSE(com.elevado);
    EXPECT_DOUBLE_EQ(ComissaoDaLinha(com.preco, R5("10.5"), 5), 3);
    EXPECT_DOUBLE_EQ(ComissaoDaLinha(R5("10.5"), R5("10.5"), 5), 5);
    // Quantities and commissions typed.
    EXPECT_EQ(LerQuantidadeBalcao(QStringLiteral("2,5"), false), -2.5);
    EXPECT_EQ(LerQuantidadeBalcao(QStringLiteral("2,5"), true), 2.5);
    EXPECT_FALSE(LerQuantidadeBalcao(QStringLiteral("x"), false));
    // An empty commission counts as 0, while a negative or unreadable one is refused.
    EXPECT_EQ(LerComissao(QString()), 0.0);
    EXPECT_FALSE(LerComissao(QStringLiteral("-1")));
    EXPECT_FALSE(LerComissao(QStringLiteral("abc")));

    // The client by the digits of its CPF.
    EXPECT_EQ(ClientePorCPF(this->d, QStringLiteral("12345678909")), QStringLiteral("00007"));
    EXPECT_FALSE(ClientePorCPF(this->d, QStringLiteral("111")));

    // Limit 1.000,00 with 950,00 open: 40,00 so far passes, 60,00 exceeds by 10,00.
    this->exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Vencimento, Cancelado) VALUES ('00007', ?, ?, 'F')"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Money, qlonglong(R5("950").raw())),
                this->dia(QDate::currentDate().addDays(10))});
    // A cancelled receivable, which must not count: with these 500,00 the client would be over the
    // limit from the first line on.
    this->exec(QStringLiteral("INSERT INTO CAReceber (Cliente, Valor, Vencimento, Cancelado) VALUES ('00007', 500, ?, 'T')"),
               {this->dia(QDate::currentDate().addDays(10))});
    auto v = this->venda(5);
    const auto produto = ProdutoBalcaoPainel(this->d, QStringLiteral("0001"));
    ASSERT_TRUE(produto);
    EntradaLinha5 e;
    e.produto = *produto;
    e.precoLista = R5("20");
    e.preco = R5("20");
    // The entry takes the quantity with its stored sign, so -2 sells two pieces for 40,00.
    e.quantidade = -2;
    e.cliente = QStringLiteral("00007");
    e.nomeCliente = QStringLiteral("CLIENTE TRES");
    e.vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 4};
    e.vendedor2 = VendedorBalcao{QStringLiteral("00013"), QStringLiteral("ANA BALCAO"), 1};
    e.verificarLimite = true;
    // The limit is checked against the sale's total before the new line is added: 950,00 plus 0,00
    // here, and 950,00 plus 40,00 on the next call. The 40,00 of the line itself do not count yet.
    ResultadoLinha5 r = LancarLinhaBalcao5(*v, e);   // 0 so far: passes
    ASSERT_TRUE(r.gravada);
    EXPECT_TRUE(r.mensagens.isEmpty());
    EXPECT_EQ(v->TotalCupom, R5("40"));
    const QString k = v->ChaveVenda;
    EXPECT_FALSE(k.isEmpty());
    r = LancarLinhaBalcao5(*v, e);   // 990,00: passes
    ASSERT_TRUE(r.gravada);
    EXPECT_EQ(v->TotalCupom, R5("80"));
    // The running total is set by hand to reach the refusal: 950,00 plus 60,00 is 1.010,00, or
    // 10,00 over the limit. The refused line is not stored.
    v->TotalCupom = R5("60");
    r = LancarLinhaBalcao5(*v, e);
    EXPECT_FALSE(r.gravada);
    EXPECT_EQ(r.mensagens, QStringList{QStringLiteral("Cliente acima do seu limite em R$ 10,00 procure o seu gerente")});
    // With the block lifted the same excess becomes a warning and the line is written. The 18,00
    // is below the list price and the right to change prices was not given, so it is raised to
    // 20,00 with a second message.
    e.liberaBloqueio = true;
    e.preco = R5("18");
    r = LancarLinhaBalcao5(*v, e);
    ASSERT_TRUE(r.gravada);
    EXPECT_EQ(r.mensagens, (QStringList{QStringLiteral("Aviso!, Este cliente acima do seu limite em R$ 10,00"),
                                        QStringLiteral("Sem permissão para alterar preço")}));
    EXPECT_EQ(r.preco, R5("20"));
    // The stored line.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Documento = ? AND Faturado = '0' "
                                          "AND Vendedor = '00012' AND Vendedor2 = '00013' AND ComissVendedor2 = 1 "
                                          "AND Grupo = '01' AND ICMS = 18 AND Descricao = 'PARAFUSO' AND PCadastro IS NULL "
                                          "AND Cliente = '00007' AND Historico = 'CLIENTE TRES'"),
                           {k, k}),
              3);
    // Summed from the stored lines, three times 2 x 20,00, and therefore independent of the
    // TotalCupom changed by hand above.
    EXPECT_EQ(TotalLinhasBalcao5(this->d, k), R5("120"));
    ExcluirLinhaBalcao5(*v, r.id);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {k}), 2);
    // Cancelling an open counter sale deletes its remaining lines and closes the coupon, unlike
    // the cancellation of a stored sale, which only marks the rows.
    CancelarVendaBalcao5(*v);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ?"), {k}), 0);
    EXPECT_FALSE(v->CupomAberto);
}

TYPED_TEST(Variantes, ProdutoCadastradoNoBalcaoEEstoqueDaAbertura)
{
    this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 5, 'F')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', -2, 'F')"));
    this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES ('0001', 100, 'T')"));
    const QHash<QString, double> estoque = sales::EstoqueNaAbertura(this->d);
    // 5 in and 2 out leave 3; the cancelled row of 100 does not count.
    EXPECT_DOUBLE_EQ(estoque.value(QStringLiteral("0001")), 3);

    this->modulo();
    // A right listed in semDireito is withheld, so the registration has to answer with the
    // permission message. An empty text means that the product was stored.
    this->semDireito << direitos::Coluna(Direito::CadProdutos);
    EXPECT_EQ(sales::CadastrarProdutoBalcao(this->d, QStringLiteral("NOVO1"), QStringLiteral("TORNEIRA")),
              direitos::MensagemSemPermissao);
    this->semDireito.clear();
    EXPECT_TRUE(sales::CadastrarProdutoBalcao(this->d, QStringLiteral("NOVO1"), QStringLiteral("TORNEIRA")).isEmpty());
    // Only the code and the description were given, so the other values in this query are the
    // defaults of a product registered at the counter.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = 'NOVO1' AND Descricao = 'TORNEIRA' "
                                          "AND Custo = 0 AND ICMS = 17 AND ICMS2 = 12 AND Embalagem = 'Cadastro em PDV' "
                                          "AND Servico = 'F'")),
              1);
}

// A closed sale of 100,00: 60,00 money and 40,00 in two instalments.
template <class T>
QString VendaFechada(T& t, const QDate& dia, bool pendente = false)
{
    auto v = t.venda(1);
    // The date is replaced before the first line is entered, so that the whole sale belongs to the
    // given day. VendaDeOntemSemDireito depends on this.
    v->Hoje = dia;
    QString m;
    EXPECT_TRUE(v->LancarLinha(QStringLiteral("0002"), 10, false, false, &m));   // 10 x 10,00 (class 03: 11,00)
    // The amounts the tests build on are 110,00 in total, 70,00 of it in cash and 40,00 in two
    // instalments.
    v->TotalCupom = R5("110");
    const QString k = v->ChaveVenda;
    // A pending sale leaves before any payment is entered, so it has no receivables and its full
    // 110,00 stays on the current account.
    if (pendente) {
        v->Pendencia(false, &m);
        return k;
    }
    sales::CounterSale::Recebimento r;
    r.faturador = {QStringLiteral("02"), QStringLiteral("CHEQUE PRE"), 0};
    r.valor = R5("40");
    r.parcelas = 2;
    v->LancarRecebimento(r, &m);
    v->EntrarPagamento(Currency());
    v->SairPagamento(R5("70"));
    sales::CounterSale::Encerramento e;
    e.dinheiro = R5("70");
    v->Encerrar(e);
    return k;
}

TYPED_TEST(Variantes, AlterarVendaGravada)
{
    const QString k = VendaFechada(*this, QDate::currentDate());
    sales::AlteracaoVendaBalcao a(this->d);
    a.Responsavel = QStringLiteral("MARIA");
    ASSERT_TRUE(a.Abrir(k));
    EXPECT_FALSE(a.Abrir(QStringLiteral("99999")));
    // Opened once more after the failed attempt, so that the steps below work on a sale that is
    // certainly loaded.
    ASSERT_TRUE(a.Abrir(k));
    EXPECT_EQ(a.ValorVenda(), R5("110"));
    EXPECT_EQ(a.AReceber(), R5("40"));
    EXPECT_EQ(a.Total(), R5("110"));
    EXPECT_TRUE(a.PodeFechar().isEmpty());

    // Raising the line by 10,00 keeps the window open until the money follows.
    const qint64 linha = this->valor(QStringLiteral("SELECT Chave2 FROM Estoque WHERE Chave1 = ?"), {k}).toLongLong();
    // The quantity is given here as a positive 10 and stored as -10. At 12,00 the line is worth
    // 120,00, while the takings still add up to 110,00, so PodeFechar answers with a reason.
    sales::AlteracaoVendaBalcao::Linha l{linha, QStringLiteral("0002"), 10, R5("12"), QStringLiteral("00007"),
                                         QStringLiteral("00012"), 5, false};
    auto r = a.GravarLinha(l);
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Quantidade FROM Estoque WHERE Chave2 = ?"), {linha}).toDouble(), -10);
    EXPECT_EQ(a.ValorVenda(), R5("120"));
    EXPECT_EQ(a.PodeFechar(), QStringLiteral("Impossível fechar, recebimento diverge da venda"));
    // 80,00 in cash plus the 40,00 receivable match the 120,00 again.
    ASSERT_TRUE(a.GravarCaixa(R5("80"), Currency(), Currency()).gravado);
    EXPECT_TRUE(a.PodeFechar().isEmpty());

    // Below the client's table price (11,00) without CAR: raised.
    a.PodeAlterarPreco = false;
    // The floor is the client's own price, 10,00 plus 10 %, and not the bare list price. The line
    // is still saved, at 11,00.
    l.preco = R5("9");
    r = a.GravarLinha(l);
    EXPECT_EQ(r.mensagens, QStringList{QStringLiteral("Sem permissão para alterar preço")});
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave2 = ?"), {linha}), R5("11"));

    // A new line of a closed sale: "X"; the client changed on it moves the whole sale.
    sales::AlteracaoVendaBalcao::Linha nova{0, QStringLiteral("0001"), 1, R5("30"), QStringLiteral("00008"),
                                            QString(), 0, false};
    r = a.GravarLinha(nova);
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Faturado FROM Estoque WHERE Chave2 = ?"), {r.id}).toString(), u"X");
    // Both lines count, the one just added and the one already stored for client 00007, and both
    // instalments follow as well.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cliente = '00008'"), {k}), 2);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cliente = '00008'"), {k}), 2);

    // A receivable of a new payment method: its takings row.
    sales::AlteracaoVendaBalcao::Recebivel rec{0, QDate::currentDate().addDays(30), QStringLiteral("01"),
                                               QStringLiteral("P 1/1"), R5("50")};
    // The 3 % fee of '01' splits the 50,00 into 1,50 of DifCartao and 48,50 of receivable.
    // AReceber still counts the full amount: 40,00 plus 50,00.
    ASSERT_TRUE(a.GravarRecebivel(rec).gravado);
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Cartao FROM Faturamento WHERE Chave = ? AND Faturador = '01'"), {k}), R5("50"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT DifCartao FROM Faturamento WHERE Chave = ? AND Faturador = '01'"), {k}),
              R5("1.5"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave = ? AND Tipo = '01'"), {k}), R5("48.5"));
    EXPECT_EQ(a.AReceber(), R5("90"));
}

TYPED_TEST(Variantes, PendenciaEExclusao)
{
    const QString k = VendaFechada(*this, QDate::currentDate(), true);
    // A pending sale writes two cash rows for the same key, a debit and a credit of equal size, so
    // that they cancel each other out.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Documento = 'PDV' AND Chave2 = ?"), {k}), 2);
    sales::AlteracaoVendaBalcao a(this->d);
    a.Responsavel = QStringLiteral("MARIA");
    ASSERT_TRUE(a.Abrir(k));
    EXPECT_EQ(a.caixa().ccorrente, R5("110"));
    // "Pendências" lowered: the current-account rows follow.
    ASSERT_TRUE(a.GravarCaixa(R5("80"), Currency(), R5("30")).gravado);
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Valor FROM Caixa WHERE Chave2 = ? AND Debito = 'T'"), {k}), R5("-30"));
    EXPECT_EQ(this->moeda(QStringLiteral("SELECT Valor FROM Caixa WHERE Chave2 = ? AND Debito = 'F'"), {k}), R5("30"));
    // A line added to a pending sale: "2".
    auto r = a.GravarLinha({0, QStringLiteral("0002"), 1, R5("11"), QString(), QString(), 0, false});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Faturado FROM Estoque WHERE Chave2 = ?"), {r.id}).toString(), u"2");

    // A failure inside the cancellation leaves the sale whole.
    a.AntesDeConfirmarExclusao = [] { throw db::Error(QStringLiteral("falha simulada")); };
    EXPECT_THROW(a.ExcluirVenda(), db::Error);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cancelado = 'T'"), {k}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Cancelado = 'T'"), {k}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave2 = ? AND Cancelado = 'T'"), {k}), 0);

    a.AntesDeConfirmarExclusao = {};
    r = a.ExcluirVenda();
    ASSERT_TRUE(r.gravado);
    EXPECT_EQ(r.mensagens, QStringList{QStringLiteral("Processo realizado com sucesso")});
    // Counts the lines that were missed: zero means that every line is cancelled and carries the
    // user who did it.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND (Cancelado <> 'T' OR Responsavel <> 'MARIA')"), {k}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Chave = ? AND Cancelado = 'T'"), {k}), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Chave2 = ? AND Cancelado = 'T'"), {k}), 2);
    // After the cancellation no sale is open in the object, so its key is empty and nothing keeps
    // the window from closing. A cancelled sale cannot be opened again.
    EXPECT_TRUE(a.Chave().isEmpty());
    EXPECT_TRUE(a.PodeFechar().isEmpty());
    EXPECT_FALSE(a.Abrir(k));
}

TYPED_TEST(Variantes, VendaDeOntemSemDireito)
{
    const QString k = VendaFechada(*this, QDate::currentDate().addDays(-1));
    sales::AlteracaoVendaBalcao a(this->d);
    a.PodeAlterarAnteriores = false;
    // Without the right an older sale still opens for viewing; the refusal comes with each attempt
    // to change it.
    ASSERT_TRUE(a.Abrir(k));
    EXPECT_FALSE(a.PodeEditar());
    EXPECT_EQ(a.GravarCaixa(R5("1"), Currency(), Currency()).mensagens, QStringList{direitos::MensagemSemPermissao});
    EXPECT_EQ(a.ExcluirVenda().mensagens, QStringList{direitos::MensagemSemPermissao});
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Chave1 = ? AND Cancelado = 'T'"), {k}), 0);
    // The right is read at the time of the call, so granting it takes effect without opening the
    // sale again.
    a.PodeAlterarAnteriores = true;
    EXPECT_TRUE(a.ExcluirVenda().gravado);
}

}
