// Two workstations on one database: a window shows rows it read a while
// ago, another workstation acts on them first. For every action of sales
// and freight documents that acts on such rows, the second workstation is
// refused with the message, and the database holds exactly what the first
// one wrote. Then the money rules seen through the rows a clerk leaves
// behind: a counter sale with a money discount reopened in the change
// window, and a pending sale with a discount later billed.
#include "BancoVendas.h"
#include "platform/db/Expect.h"
#include "platform/db/Transaction.h"
#include "sales/AlteracaoVendaBalcao.h"
#include "sales/CounterSale.h"
#include "sales/FechamentoFaturamento.h"
#include "sales/FreightPosting.h"
#include "sales/NotaPendencia.h"
#include "sales/Pendencias.h"
#include "sales/VendaBalcao5.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace duasestacoes {

// Reads amounts in Brazilian notation, with a decimal comma and up to the four decimals of
// "1,6667". The result is dereferenced at once, so the text must be a valid amount.
Currency Rs(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// A fixed day, handed to the sales code as its today, keeps the due dates and daily totals of
// these tests independent of the clock.
const QDate kHoje(2026, 3, 10);

// Holds the records and builders the tests share. The builders take the database to work on where
// it matters, so the same sale or change window can be opened on either workstation's connection.
template <class B>
class DuasEstacoes : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // The base may have skipped or failed, and that ends its own function only; without a
        // usable database the records cannot be written.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        cadastros();
    }

public:
    // What a window read before the other workstation acted.
    struct Tela {
        // The ids of the stock rows and their total are what the pending order window remembers.
        // They are passed on unchanged to both workstations, which is what makes the second one's
        // reading stale.
        QList<qint64> linhas;
        Currency total;
        // Open sales and change windows are kept as live objects, because their picture of the
        // database is inside them. The pointers make this struct movable but not copyable.
        std::unique_ptr<sales::CounterSale> venda;
        std::unique_ptr<sales::AlteracaoVendaBalcao> alteracao;
        std::optional<sales::ResultadoFaturamento> faturamento;
        qint64 linha = 0;
    };

    void cadastros()
    {
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        // The counters start at the values limpar() restores, so a case can expect exact numbers,
        // such as NF still at 41.
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"NF", 41}, {"Selo", "000000007"},
                            {"CTE", 122}, {"NFScan", 40}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"UF", "SP"}, {"Prazo", "02"},
                             {"Portador", "03"}, {"Tipo", "F"}, {"CCorrente", "F"}});
        // Terms of 0 and 30 days give two titles for each document billed this way.
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO 0/30"}, {"Prazo01", 0.0}, {"Prazo02", 30.0}});
        // The three prices feed the worked amounts: 100 × 2,00 + 3 × 50,00 for the pending order,
        // 2 × 50,00 for the counter sale and one line of 3.000,00 for the discount.
        ins("Cad_Produtos", {{"Produto", "P1"}, {"Descricao", "PARAFUSO"}, {"Preco_Tabela", 2.0}, {"Servico", "F"}});
        ins("Cad_Produtos", {{"Produto", "P2"}, {"Descricao", "MOTOR"}, {"Preco_Tabela", 50.0}, {"Servico", "F"}});
        ins("Cad_Produtos", {{"Produto", "M3"}, {"Descricao", "GERADOR"}, {"Preco_Tabela", 3000.0}, {"Servico", "F"}});
        ins("Cad_Vendedor", {{"Vendedor", "00012"}, {"Nome", "JOAO BALCAO"}, {"Comissao", 5.0}});
    }

    // Every row the actions write, whole, to compare before and after.
    QStringList retrato()
    {
        // The company counters and Numeracao are part of the picture, so a refused action that
        // still used up a number is caught. PDV and LogSeguranca are summed up by count, PDV also
        // by its total.
        return RetratoDasLinhas(
            this->d,
            {"SELECT Chave2, Chave1, Produto, Quantidade, Preco, Faturado, Cancelado, Tipo, CCadastro, Historico, Data "
             "FROM Estoque ORDER BY Chave2",
             "SELECT Chave2, Chave, Documento, Valor, Valor2, Cancelado, Origem, Cliente FROM CAReceber ORDER BY Chave2",
             "SELECT Chave, Documento, Cancelado, TpRecebimento FROM Vendas ORDER BY Chave",
             "SELECT Chave, Valor, CCorrente, Origem, Historico FROM Caixa ORDER BY Chave",
             "SELECT Chave2, Chave, Dinheiro, Cheque, CCorrente, Cancelado FROM Faturamento ORDER BY Chave2",
             "SELECT COUNT(*), SUM(Preco) FROM PDV", "SELECT Chave2, Valor FROM CARPendencias ORDER BY Chave2",
             "SELECT Chave, Chave3, Vendas FROM Numeracao", "SELECT NF, Selo, CTE, NFScan FROM Cad_Empresa",
             "SELECT COUNT(*) FROM LogSeguranca"});
    }
    void limpar()
    {
        // Numeracao is not emptied, so keys may run on from one case to the next; pictures are
        // compared only within a case. The Cad_ records and the ECF settings stay as well, so a
        // test can set them once before its loop.
        for (const char* t : {"Estoque", "CAReceber", "Vendas", "Caixa", "Faturamento", "PDV", "CARPendencias",
                              "LogSeguranca", "NFVenda"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET NF = 41, Selo = '000000007', CTE = 122, NFScan = 40"));
    }
    Currency soma(const QString& sql, const QVariantList& v = {})
    {
        // Each backend has its own way of storing money, so the value goes through fromDb to the
        // raw integer Currency is built from, with no detour through double. It serves single
        // values as well as sums.
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql, v)).toLongLong());
    }

    // A pending order of 100 × 2,00 + 3 × 50,00 = 350,00, as the window lists it.
    void pendencia(Tela& t, bool recebimentos = false)
    {
        struct Linha {
            const char* produto;
            double quantidade, preco;
        };
        // Goods going out carry a negative quantity, yet the order's total is read as a positive
        // 350,00. Faturado '2' marks the rows as pending.
        for (const Linha& l : {Linha{"P1", -100, 2}, Linha{"P2", -3, 50}})
            this->inserir(QStringLiteral("Estoque"),
                          {{"Chave1", "PENDE"}, {"Data", QDateTime(kHoje, QTime(9, 0))}, {"Produto", l.produto},
                           {"Quantidade", l.quantidade}, {"Preco", l.preco}, {"Faturado", "2"}, {"Cliente", "00007"},
                           {"Tipo", "Saída"}, {"Cancelado", "F"}});
        // Two planned instalments of 175,00 cover the 350,00 exactly, for the cases that expect
        // titles of that total.
        if (recebimentos)
            for (const char* v : {"175", "175"})
                this->inserir(QStringLiteral("CARPendencias"),
                              {{"Chave", "P0000"}, {"Cliente", "00007"}, {"Documento", "123"}, {"Valor", Rs(v).toDouble()},
                               {"Tipo", "02"}, {"Vencimento", QDateTime(kHoje.addDays(15), {})}, {"Dias", 15.0}});
        // Read through the same function the window uses, so the ids and the total are a real
        // reading and not values made up by the test.
        const sales::LinhasPendentes l = sales::LerLinhasPendentes(this->d, {QStringLiteral("00007"), {}, {}});
        t.linhas = l.linhas;
        t.total = l.total;
        // An ASSERT leaves only this method; the loop of cases checks for a fatal failure before
        // it goes on.
        ASSERT_EQ(t.total, Rs("350"));
    }
    sales::EnvioVendas envio(const Tela& t)
    {
        sales::EnvioVendas e;
        // The client is read anew at each call, while the rows and the total come from the earlier
        // reading. Only the latter two can be out of date when the second workstation sends.
        e.cliente = sales::LerClientePendencia(this->d, QStringLiteral("00007"));
        e.linhas = t.linhas;
        e.totalPendencia = t.total;
        e.tpRecebimento = QStringLiteral("02");
        e.login = QStringLiteral("MARIA");
        e.agora = QDateTime(kHoje, QTime(10, 0));
        return e;
    }
    std::unique_ptr<sales::CounterSale> venda(db::Database& banco, int tipo = 1)
    {
        sales::VarianteBalcao variante;
        // Type 1 is the variant as constructed by default; other types have theirs looked up.
        if (tipo != 1) variante = sales::VarianteDoTipo(tipo);
        // The sale works on the connection given here, which has to outlive it.
        auto v = std::make_unique<sales::CounterSale>(banco, variante);
        v->Responsavel = QStringLiteral("MARIA");
        v->Hoje = kHoje;
        // Name and commission of 5 match the Cad_Vendedor record.
        v->Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
        v->Cliente = {QStringLiteral("00007"), QStringLiteral("CLIENTE SETE"), QString()};
        return v;
    }
    // A closed counter sale of 2 × 50,00 paid in money.
    QString vendaFechada()
    {
        auto v = venda(this->d);
        QString m;
        // EXPECT instead of ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(v->LancarLinha(QStringLiteral("P2"), 2, false, false, &m)) << m.toStdString();
        // Sets the amount paid directly, without the payment steps, so the 100,00 are covered in
        // money and there is no change to give.
        v->TotalPago = v->TotalCupom;
        sales::CounterSale::Encerramento e;
        e.dinheiro = v->TotalCupom;
        return v->Encerrar(e).chave;
    }
    std::unique_ptr<sales::AlteracaoVendaBalcao> alteracao(db::Database& banco, const QString& chave)
    {
        auto a = std::make_unique<sales::AlteracaoVendaBalcao>(banco);
        a->Responsavel = QStringLiteral("MARIA");
        a->Hoje = kHoje;
        // What Abrir reads here is the picture that later saves are held against, so the moment of
        // the call decides whether this window is up to date or stale.
        EXPECT_TRUE(a->Abrir(chave));
        return a;
    }
    sales::AlteracaoVendaBalcao::Linha linhaAlterada(sales::AlteracaoVendaBalcao& a, const char* preco)
    {
        sales::AlteracaoVendaBalcao::Linha l;
        // Takes the first row found, which is enough because the sales of these cases have a
        // single line. It reads through the fixture's own connection, whichever one the window
        // uses.
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave2 FROM Estoque WHERE Chave1 = ?"), {a.Chave()});
        if (st->next()) l.id = st->value(0).toLongLong();
        l.produto = QStringLiteral("P2");
        // Two units going out, as sold; the product and quantity stay the same and only the price
        // differs from the stored line.
        l.quantidade = -2;
        l.preco = Rs(preco);
        l.cliente = QStringLiteral("00007");
        l.vendedor = QStringLiteral("00012");
        l.comissao = 5;
        return l;
    }
    // An active freight document with its stock row and two instalments.
    void conhecimento(bool cancelado)
    {
        // SecCat carries the whole freight of 500,00. The ICMS of 12 does not add to the titles:
        // the reversal case below expects 500,00 in all.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, SecCat, ValorNF, ER, Impresso, Devolucao) VALUES ('00001', '00001', "
                                  "'00007', '00007', 'Remetente', '02', 'F', ?, 12, 500, 0, 'T', 'F', 'F')"),
                   {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(kHoje, QTime(0, 0)))});
        sales::GravarLancamento(this->d, QStringLiteral("00001"));
        // Cancelled through the normal route, so the reversal case starts from a state the program
        // itself produces.
        if (cancelado) sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Avaria"));
    }
};
TYPED_TEST_SUITE(DuasEstacoes, Bancos);

// Each case runs in three steps: both workstations read, the first acts and succeeds, the second
// acts on its old reading and must get db::Stale. The data is then compared with the picture taken
// between the two actions.
TYPED_TEST(DuasEstacoes, ASegundaEstacaoERecusadaENadaMudaDoQueAPrimeiraGravou)
{
    using Tela = typename DuasEstacoes<TypeParam>::Tela;
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    // Gives the lambdas one short name to capture; in a class template the inherited members need
    // an explicit object anyway.
    auto* t = this;
    // segunda receives the other connection, but cases whose window object was already opened on
    // it ignore that argument.
    struct Caso {
        const char* acao;
        std::function<void(Tela&)> preparar;              // rows, and what both windows read
        std::function<void(Tela&)> primeira;              // the first workstation acts
        std::function<void(Tela&, db::Database&)> segunda;   // the second, on what it read before
        std::function<void()> conferir;                   // what the first one wrote
    };
    const Caso casos[] = {
        {"enviar pendência para vendas",
         [t](Tela& w) { t->pendencia(w, true); },
         [t](Tela& w) { ASSERT_TRUE(sales::EnviarParaVendas(t->d, t->envio(w)).ok); },
         [t](Tela& w, db::Database& b) { sales::EnviarParaVendas(b, t->envio(w)); },
         [t] {
             // One sales document, 350,00 of titles for 350,00 of goods.
             EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas")), 1);
             // A second sending that got through would leave 700,00 of titles for the same goods.
             EXPECT_EQ(t->soma(QStringLiteral("SELECT SUM(Valor) FROM CAReceber")), Rs("350"));
             // Both rows of the order, P1 and P2, have gone from pending '2' to '1' and from Saída
             // to Saída2.
             EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = '1' AND Tipo = ?"),
                                 {QStringLiteral("Saída2")}),
                       2);
         }},
        {"encerrar pendência",
         [t](Tela& w) { t->pendencia(w, true); },
         [t](Tela& w) {
             ASSERT_TRUE(sales::EncerrarPendencia(t->d, sales::LerClientePendencia(t->d, QStringLiteral("00007")), w.linhas,
                                                  w.total, kHoje)
                             .ok);
         },
         [t](Tela& w, db::Database& b) {
             // Uses the client as it stands now but the rows and total read before the first
             // closing, so the refusal has to come from the rows.
             sales::EncerrarPendencia(b, sales::LerClientePendencia(t->d, QStringLiteral("00007")), w.linhas, w.total, kHoje);
         },
         [t] { EXPECT_EQ(t->soma(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Origem = 'E'")), Rs("350")); }},
        {"enviar pendência para o checkout",
         [t](Tela& w) { t->pendencia(w); },
         [t](Tela& w) { ASSERT_TRUE(sales::EnviarParaCheckout(t->d, w.linhas, kHoje).ok); },
         [](Tela& w, db::Database& b) { sales::EnviarParaCheckout(b, w.linhas, kHoje); },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM PDV")), 2); }},
        {"numerar a nota de linhas já enviadas",
         [t](Tela& w) { t->pendencia(w); },
         [t](Tela& w) { ASSERT_TRUE(sales::EnviarParaVendas(t->d, t->envio(w)).ok); },
         [](Tela& w, db::Database& b) {
             // The check of the rows is handed in as a callback and runs as part of the numbering.
             // When it throws, no number may be spent: NF has to stay at 41.
             sales::NumerarNota(b, nullptr, 7, QStringLiteral("F"), QString(),
                                [&] { sales::ConferirPendencia(b, w.linhas, w.total); });
         },
         [t] { EXPECT_EQ(t->valor(QStringLiteral("SELECT NF FROM Cad_Empresa")).toInt(), 41); }},
        {"marcar para a nota linhas já encerradas",
         [t](Tela& w) { t->pendencia(w, true); },
         [t](Tela& w) {
             // Closed by the first workstation, the rows may no longer take the 'P' mark. The
             // marking gets just their ids, no total to compare, so the state of the rows
             // themselves must give them away.
             sales::EncerrarPendencia(t->d, sales::LerClientePendencia(t->d, QStringLiteral("00007")), w.linhas, w.total, kHoje);
         },
         [](Tela& w, db::Database& b) { sales::MarcarLinhasNota(b, w.linhas); },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Faturado = 'P'")), 0); }},
        {"encerrar venda de balcão com a linha alterada em outra estação",
         [t, &outra](Tela& w) {
             // The sale is opened on the second workstation's connection before the first one
             // acts, so its total of 100,00 is what goes stale.
             w.venda = t->venda(outra);
             QString m;
             ASSERT_TRUE(w.venda->LancarLinha(QStringLiteral("P2"), 2, false, false, &m));
             w.venda->TotalPago = w.venda->TotalCupom;
         },
         [t](Tela& w) {
             // The first workstation opens the unfinished sale by its key and raises the price
             // from 50,00 to 60,00. The lines are now worth 120,00 while the other screen still
             // shows 100,00.
             auto a = t->alteracao(t->d, w.venda->ChaveVenda);
             ASSERT_TRUE(a->GravarLinha(t->linhaAlterada(*a, "60")).gravado);
         },
         [](Tela& w, db::Database&) {
             // Closes with the old 100,00. Had this gone through, Faturamento would hold an amount
             // that does not match the lines.
             sales::CounterSale::Encerramento e;
             e.dinheiro = w.venda->TotalCupom;
             w.venda->Encerrar(e);
         },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento")), 0); }},
        {"pendência de balcão de uma venda cancelada em outra estação",
         [t, &outra](Tela& w) {
             // No payment is entered, as the sale is to be left pending on the client's account.
             // Once it is cancelled elsewhere, nothing may be written to Caixa.
             w.venda = t->venda(outra);
             QString m;
             ASSERT_TRUE(w.venda->LancarLinha(QStringLiteral("P2"), 2, false, false, &m));
         },
         [t](Tela& w) { ASSERT_TRUE(t->alteracao(t->d, w.venda->ChaveVenda)->ExcluirVenda().gravado); },
         [](Tela& w, db::Database&) {
             QString m;
             w.venda->Pendencia(false, &m);
         },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0); }},
        {"cancelar venda do tipo 5 já cancelada",
         [t, &outra](Tela& w) {
             // Type 5 enters its lines through a function of its own, which takes the quantity
             // with the stock sign: -2 here, where LancarLinha takes 2.
             w.venda = t->venda(outra, 5);
             sales::EntradaLinha5 e;
             e.produto = *sales::ProdutoBalcaoPainel(outra, QStringLiteral("P2"));
             e.preco = e.precoLista = Rs("50");
             e.quantidade = -2;
             e.vendedor = w.venda->Vendedor;
             e.podeAlterarPreco = true;
             ASSERT_TRUE(sales::LancarLinhaBalcao5(*w.venda, e).gravada);
         },
         [t](Tela& w) { ASSERT_TRUE(t->alteracao(t->d, w.venda->ChaveVenda)->ExcluirVenda().gravado); },
         [](Tela& w, db::Database&) { sales::CancelarVendaBalcao5(*w.venda); },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Estoque WHERE Cancelado = 'T'")), 1); }},
        {"excluir venda já excluída (Alterar / Cancelar PDV)",
         [t, &outra](Tela& w) { w.alteracao = t->alteracao(outra, t->vendaFechada()); },
         [t](Tela& w) { ASSERT_TRUE(t->alteracao(t->d, w.alteracao->Chave())->ExcluirVenda().gravado); },
         [](Tela& w, db::Database&) { w.alteracao->ExcluirVenda(); },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Faturamento WHERE Cancelado = 'T'")), 1); }},
        {"gravar o caixa alterado em outra estação",
         [t, &outra](Tela& w) { w.alteracao = t->alteracao(outra, t->vendaFechada()); },
         [t](Tela& w) {
             // Still 100,00 in all, with 60,00 of it in money. If the second save won, Dinheiro
             // would read 100,00 instead of the 60,00 expected below.
             ASSERT_TRUE(t->alteracao(t->d, w.alteracao->Chave())->GravarCaixa(Rs("60"), Rs("40"), Currency()).gravado);
         },
         [](Tela& w, db::Database&) { w.alteracao->GravarCaixa(Rs("100"), Rs("10"), Currency()); },
         [t] { EXPECT_EQ(t->soma(QStringLiteral("SELECT SUM(Dinheiro) FROM Faturamento")), Rs("60")); }},
        {"gravar a linha alterada em outra estação",
         [t, &outra](Tela& w) { w.alteracao = t->alteracao(outra, t->vendaFechada()); },
         [t](Tela& w) {
             // The first window opens the sale anew and takes the price from 50,00 to 55,00. The
             // second then sends 45,00 for the same row id, so what exposes it is the older
             // picture inside its window object, not the id.
             auto a = t->alteracao(t->d, w.alteracao->Chave());
             ASSERT_TRUE(a->GravarLinha(t->linhaAlterada(*a, "55")).gravado);
         },
         [t](Tela& w, db::Database&) { w.alteracao->GravarLinha(t->linhaAlterada(*w.alteracao, "45")); },
         [t] { EXPECT_EQ(t->soma(QStringLiteral("SELECT SUM(Preco) FROM Estoque")), Rs("55")); }},
        {"cancelar conhecimento já cancelado",
         [t](Tela&) { t->conhecimento(false); },
         [t](Tela&) { sales::Cancelamento(t->d, QStringLiteral("00001"), QStringLiteral("Avaria")); },
         [](Tela&, db::Database& b) { sales::Cancelamento(b, QStringLiteral("00001"), QStringLiteral("Outro motivo")); },
         [t] {
             // Both instalments were cancelled by the first workstation.
             EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Cancelado = 'T'")), 2);
             // The reason shows whose cancellation stands: "Outro motivo" here would mean that the
             // second one had written over it.
             EXPECT_EQ(t->valor(QStringLiteral("SELECT Historico FROM Estoque")).toString(), u"Avaria");
         }},
        {"estornar cancelamento já estornado",
         [t](Tela&) { t->conhecimento(true); },
         [t](Tela&) { sales::EstornarCancelamento(t->d, QStringLiteral("00001")); },
         [](Tela&, db::Database& b) { sales::EstornarCancelamento(b, QStringLiteral("00001")); },
         [t] {
             // Cancelling once and reversing once leave a single entry in all.
             EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca")), 1);
             // The titles are active again for the freight's 500,00, neither missing nor doubled.
             EXPECT_EQ(t->soma(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Cancelado = 'F'")), Rs("500"));
         }},
        {"incluir no caixa o faturamento que mudou",
         [t](Tela& w) {
             // The day's billing is worked out with one sale of 100,00 in it. The first
             // workstation then closes another, so the day holds 200,00 and posting the old 100,00
             // to the cash would leave the new sale out.
             t->vendaFechada();
             w.faturamento = sales::ExecutarFaturamento(t->d, {kHoje, kHoje, {}, sales::TipoFaturamento::Completo});
             ASSERT_EQ(w.faturamento->dinheiro, Rs("100"));
         },
         [t](Tela&) { t->vendaFechada(); },
         [](Tela& w, db::Database& b) { sales::IncluirFaturamentoNoCaixa(b, &*w.faturamento, kHoje, QStringLiteral("MARIA")); },
         [t] { EXPECT_EQ(t->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa")), 0); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        // Each case starts from empty movement tables, so the checks can count rows without a
        // filter by sale.
        this->limpar();
        Tela w;
        c.preparar(w);
        // A failed ASSERT inside a lambda ends the lambda only. Without this return the case would
        // go on with a half-built reading and report misleading differences.
        if (this->HasFatalFailure()) return;
        c.primeira(w);
        if (this->HasFatalFailure()) return;
        // Taken between the two actions: it holds what the first workstation wrote, and the second
        // must leave exactly that.
        const QStringList antes = this->retrato();
        try {
            c.segunda(w, outra);
            // Not fatal, so the comparison below still runs and shows what the unrefused action
            // changed.
            ADD_FAILURE() << "a segunda estação não foi recusada";
        } catch (const db::Stale& e) {
            EXPECT_EQ(e.mensagem(), db::staleMessage());
        }
        EXPECT_EQ(this->retrato(), antes);
        // The comparison alone would also pass if the first workstation had written too little, so
        // each case checks its result as well.
        c.conferir();
        w = {};
    }
    // Cached statements belong to the connection and are dropped before it closes.
    db::sql::dropCache(outra.connectionName());
    outra.close();
}

// A counter sale of a 3.000,00 line with 1.000,00 off is charged 2.000,00:
// its line holds 2.000,00 and the change window closes on it untouched.
// Three lines of 10 × 2,00 with 10,00 off share it to the cent: 16,67,
// 16,67 and 16,66.
TYPED_TEST(DuasEstacoes, DescontoEmDinheiroFicaNasLinhasEAAlteracaoFecha)
{
    // Leaves room for both discounts: 1.000,00 off 3.000,00 is about 33 %, and 10,00 off 60,00
    // about 17 %.
    this->exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 50"));
    struct Caso {
        QList<std::pair<const char*, double>> linhas;
        const char* desconto;
        const char* cobrado;
        QList<const char*> precos;
    };
    // Prices keep four decimals, and the last line takes up the remainder. Ten units each give
    // 16,667 + 16,667 + 16,666 = 50,000; with 1,6667 on all three the sale would come to 50,001.
    const Caso casos[] = {
        {{{"M3", 1}}, "1000", "2000", {"2000"}},
        {{{"P1", 10}, {"P1", 10}, {"P1", 10}}, "10", "50", {"1,6667", "1,6667", "1,6666"}},
    };
    // The tables are not emptied between these cases; each sale is found again by the key that
    // closing it returns.
    for (const Caso& c : casos) {
        auto v = this->venda(this->d);
        // Drops the client set by venda(), so the sale is made without one.
        v->Cliente = {};
        QString m;
        for (const auto& [produto, q] : c.linhas)
            ASSERT_TRUE(v->LancarLinha(QString::fromLatin1(produto), q, false, false, &m)) << m.toStdString();
        // The calls follow the clerk through the payment fields: the discount is entered and left
        // first, because it settles the total that the payment then has to meet.
        v->IniciarPagamento(false);
        v->EntrarDescontoValor(Currency());
        // The amount typed comes first and the discount in percent second, here zero. A returned
        // message would mean that the discount was refused.
        EXPECT_TRUE(v->SairDescontoValor(Rs(c.desconto), 0).mensagem.isEmpty());
        EXPECT_EQ(v->TotalCupom, Rs(c.cobrado));
        v->EntrarPagamento(Currency());
        v->SairPagamento(Rs(c.cobrado));
        ASSERT_TRUE(v->PodeEncerrar());
        sales::CounterSale::Encerramento e;
        // The discount is passed again when closing, along with the money actually received, which
        // is already net of it.
        e.desconto = Rs(c.desconto);
        e.dinheiro = Rs(c.cobrado);
        const QString k = v->Encerrar(e).chave;
        // Read in key order, to match the expected prices line by line; the order matters because
        // the last one differs by 0,0001.
        db::sql::Statement st =
            db::sql::exec(this->d, QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ? ORDER BY Chave2"), {k});
        for (const char* p : c.precos) {
            ASSERT_TRUE(st->next());
            EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong()),
                      Rs(p));
        }
        // Releases the open result before the next queries use the connection.
        st->finish();
        EXPECT_EQ(this->soma(QStringLiteral("SELECT Dinheiro FROM Faturamento WHERE Chave = ?"), {k}), Rs(c.cobrado));
        // Reopened without touching anything: the window must find the value of the sale equal to
        // what was charged, or a clerk who only looked at it could not leave.
        auto a = this->alteracao(this->d, k);
        EXPECT_EQ(a->ValorVenda(), Rs(c.cobrado));
        EXPECT_EQ(a->PodeFechar(), QString());
    }
}

// 100,00 less 10 % left pending: the account is debited 90,00, the line
// holds 90,00, and the pending order later bills 90,00.
TYPED_TEST(DuasEstacoes, PendenciaComDescontoCobraOQueDebitouNaConta)
{
    this->inserir(QStringLiteral("Cad_Produtos"),
                  {{"Produto", "C100"}, {"Descricao", "CAIXA"}, {"Preco_Tabela", 100.0}, {"Servico", "F"}});
    // The limit equals the 10 % given below, so the discount is accepted right at its edge.
    this->exec(QStringLiteral("UPDATE ECF SET DescontoMaximo = 10"));
    // Both entry paths are tried, since types 1 and 5 launch their lines through different
    // functions.
    for (int tipo : {1, 5}) {
        SCOPED_TRACE(tipo);
        // Keeps the product and the discount limit, which is why these are set once before the
        // loop.
        this->limpar();
        auto v = this->venda(this->d, tipo);
        if (tipo == 1) {
            QString m;
            ASSERT_TRUE(v->LancarLinha(QStringLiteral("C100"), 1, false, false, &m)) << m.toStdString();
        } else {
            sales::EntradaLinha5 e;
            e.produto = *sales::ProdutoBalcaoPainel(this->d, QStringLiteral("C100"));
            e.preco = e.precoLista = Rs("100");
            // One unit, with the stock sign this entry expects; the other branch passes a plain 1.
            e.quantidade = -1;
            e.cliente = QStringLiteral("00007");
            e.vendedor = v->Vendedor;
            ASSERT_TRUE(sales::LancarLinhaBalcao5(*v, e).gravada);
        }
        v->IniciarPagamento(false);
        v->EntrarDescontoPercentual(0);
        // Here the percentage comes first and the money discount second, the reverse of
        // SairDescontoValor: 10 % of 100,00 leaves 90,00.
        v->SairDescontoPercentual(10, Currency());
        ASSERT_EQ(v->TotalCupom, Rs("90"));
        QString m;
        // The discount is handed over once more, so that what is stored for the account and the
        // line is the discounted value.
        ASSERT_TRUE(v->Pendencia(false, &m, 10, Currency())) << m.toStdString();
        if (tipo == 1) {
            // A debit is negative in Caixa, while Faturamento below holds the same 90,00 as a
            // positive amount.
            EXPECT_EQ(this->soma(QStringLiteral("SELECT Valor FROM Caixa WHERE CCorrente = '00007'")), Rs("-90"));
        }
        EXPECT_EQ(this->soma(QStringLiteral("SELECT CCorrente FROM Faturamento")), Rs("90"));
        // Read the way the pending order window does. A total of 100,00 here would mean that the
        // line had kept its full price and that the client would later be billed 10,00 more than
        // was debited.
        const sales::LinhasPendentes l = sales::LerLinhasPendentes(this->d, {QStringLiteral("00007"), {}, {}});
        EXPECT_EQ(l.total, Rs("90"));
        typename DuasEstacoes<TypeParam>::Tela w;
        w.linhas = l.linhas;
        w.total = l.total;
        // The same 90,00 goes along as the expected total, so sending also confirms that the rows
        // still add up to it.
        ASSERT_TRUE(sales::EnviarParaVendas(this->d, this->envio(w)).ok);
        EXPECT_EQ(this->soma(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE Origem = 'PE'")), Rs("90"));
    }
}

}
