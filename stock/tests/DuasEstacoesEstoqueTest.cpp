// Two workstations on one database: every action on warehouse documents,
// transfers, loans and production orders acts on them as its window read
// them. The second workstation, acting on what it read before the first
// one committed, is refused whole with the message, and the database holds
// exactly what the first one wrote.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/Almoxarifado.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/Emprestimos.h"
#include "stock/Transferencias.h"
#include "stock/RegrasProducao.h"
#include "stock/TabelasEstoque.h"

#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using bancoteste::Todos;

template <class B>
class DuasEstacoesEstoque : public coreteste::BancoAplicacao<B> {
protected:
    DuasEstacoesEstoque()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    // Seeds the master rows that the cases name by key, then opens the second connection. The keys
    // are repeated as literals in pedido(), ordem() and the cases, so a change here has to be made
    // there too.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so it is
        // tested again here. Going on would insert rows with no database ready. Returning leaves
        // outra null, which TearDown() allows for.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("ANA"));
        // The code 03, the supplier 00001 and the expense 3.01 below are the ones pedido() writes
        // on its order header.
        this->inserir(QStringLiteral("Cad_Faturadores"),
                      {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}, {"Prazo03", 90.0}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.01"}, {"Descricao", "Material"}});
        this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                      {{"Produto", "A0001"}, {"Descricao", "Papel"}, {"Custo", 2.5}, {"Servico", "F"}, {"Fornecedor", "00001"}});
        // C1 is the client of every loan case, and P1 among the products below is what loans and
        // transfers move. ACAB and MP1 serve only the production orders.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "C1"}, {"Nome", "JOSE DA SILVA"}});
        for (const auto& [p, d] : QList<QPair<const char*, const char*>>{{"ACAB", "Bolo"}, {"MP1", "Farinha"}, {"P1", "Parafuso"}})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Descricao", QString::fromUtf8(d)}, {"Custo", 2.0}, {"Preco_Tabela", 5.0},
                           {"Servico", "F"}, {"Inativo", "F"}});
        // The formula of ACAB, the product ordem() asks for. Both FormulacaoConfig rows hang on it
        // by Chave 00001: the raw material MP1 with a negative quantity, −0.5, and the finished
        // product with a positive one, 1.0.
        this->inserir(QStringLiteral("Transformacao"), {{"Transformacao", "00001"}, {"Produto", "ACAB"}, {"Manipulacao", "1"}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "MP1"}, {"ENSA", "2"}, {"Quantidade", -0.5}, {"Unidade", 0}});
        this->inserir(QStringLiteral("FormulacaoConfig"),
                      {{"Chave", "00001"}, {"Produto", "ACAB"}, {"ENSA", "1"}, {"Quantidade", 1.0}, {"Unidade", 0},
                       {"Percentual", 100.0}});
        // Opened last, so a SetUp that stops earlier has no second connection to undo.
        outra = bancoteste::OutraEstacao(this->d);
    }
    void TearDown() override
    {
        // Null when SetUp() returned early. The statement cache kept under this connection's name
        // is dropped while the connection is still open, since a Qt query should not outlive its
        // connection. The base's TearDown comes after, when the second connection is already
        // closed.
        if (outra) {
            db::sql::dropCache(outra->connectionName());
            outra->close();
        }
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Makes a purchase order ready to be confirmed, cancelled or merged, and returns its key. The
    // header gets supplier, expense and terms before the forecasts are generated, and so does the
    // one line, 10 of A0001 at 12.34, or 123.40 in all.
    QString pedido(db::Database& banco)
    {
        const QString k = almoxarifado::NovoPedido(banco, QStringLiteral("ANA"), QDate(2026, 3, 1));
        this->exec(QStringLiteral("UPDATE PedidoAlmoxarifado SET Fornecedor = '00001', Despesa = '3.01', TpRecebimento = '03' "
                                  "WHERE Chave = ?"),
                   {k});
        almoxarifado::InserirLinhaPedido(banco, k, QStringLiteral("A0001"), 10, Currency::fromCents(1234));
        almoxarifado::GerarPrevisoesPedido(banco, k);
        return k;
    }
    // Writes a production order of 10 ACAB straight into the table, not yet printed and with
    // Cancelamento, Inicio and Final left unset. The key is given by the caller and can be the
    // same in every case because limpar() removes the previous order first.
    void ordem(const char* chave)
    {
        this->inserir(QStringLiteral("Producao"),
                      {{"Producao", chave}, {"Data", QDateTime(QDate(2026, 3, 2), QTime())}, {"Documento", chave},
                       {"Formula", "ACAB"}, {"Quantidade", 10.0}, {"Unidade", 0}, {"Impresso", "F"},
                       {"Tipo", "Produção"}});
    }

    // Counts and sums of every table these actions write.
    QStringList retrato()
    {
        // Turns the single row of an aggregate query into text, its columns joined by semicolons.
        // It reads through d, so what the other connection wrote shows up only once it is
        // committed.
        const auto linha = [this](const QString& sql) {
            db::sql::Statement q = db::sql::exec(this->d, sql);
            QStringList r;
            if (q->next())
                for (int i = 0; i < q->record().count(); ++i) {
                    const QVariant v = q->value(i);
                    // SUM over no rows is NULL and is written as a dash, apart from a true zero:
                    // an empty Estoque gives "0.0000;-". Going through double with four places
                    // gives counts and sums one form, whatever type the driver returns.
                    r << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 4));
                }
            return r.join(u';');
        };
        QStringList r;
        // COUNT of a column skips NULLs, so COUNT(Cancelado) or COUNT(Inicio) moves when a row is
        // marked even though COUNT(*) stays. A new case needs amounts that change one of these
        // figures, and a table it writes for the first time belongs both here and in limpar().
        for (const char* sql :
             {"SELECT COUNT(*), SUM(Quantidade) FROM Estoque", "SELECT COUNT(*) FROM Estoque WHERE Cancelado = 'T'",
              "SELECT COUNT(*) FROM Estoque WHERE Faturado = '9'", "SELECT COUNT(*), SUM(Quantidade) FROM EstoqueAlmoxarifado",
              "SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Cancelado = 'T'",
              "SELECT COUNT(*), COUNT(Cancelado) FROM EntradaAlmoxarifado", "SELECT COUNT(*), COUNT(Cancelado) FROM SaidaAlmoxarifado",
              "SELECT COUNT(*), COUNT(Cancelado) FROM PedidoAlmoxarifado",
              "SELECT COUNT(*), SUM(Quantidade), SUM(Liberado) FROM EstoquePedidoAlmoxarifado",
              "SELECT COUNT(*), SUM(Valor) FROM PrevisaoOrcamento", "SELECT COUNT(*), SUM(Valor) FROM Orcamento",
              "SELECT COUNT(*) FROM BalancoFisicoAlmoxarifado", "SELECT COUNT(*) FROM BalancoFisicoAlmoxarifado WHERE Executado = 'T'",
              "SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado", "SELECT COUNT(*) FROM Transferencias",
              "SELECT COUNT(*), COUNT(Cancelamento), COUNT(Inicio), COUNT(Final), SUM(Quantidade) FROM Producao",
              "SELECT COUNT(*) FROM Producao WHERE Impresso = 'T'", "SELECT COUNT(*) FROM ProducaoFuncionarios",
              "SELECT COUNT(*) FROM LogSeguranca"})
            r << linha(QString::fromLatin1(sql));
        return r;
    }
    // Empties the same tables that retrato() reads and leaves the seed rows alone, so each case
    // starts from the same state.
    void limpar()
    {
        // A table name cannot be a bound parameter, so it goes into the text; the names are the
        // literals of this list.
        for (const char* t : {"Estoque", "EstoqueAlmoxarifado", "EntradaAlmoxarifado", "SaidaAlmoxarifado", "PedidoAlmoxarifado",
                              "EstoquePedidoAlmoxarifado", "PrevisaoOrcamento", "Orcamento", "BalancoFisicoAlmoxarifado",
                              "BalancoProdutosAlmoxarifado", "Transferencias", "Producao", "ProducaoFuncionarios", "LogSeguranca"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    // Set at the end of SetUp(); the test asserts it before taking a reference to it.
    std::unique_ptr<db::Database> outra;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(DuasEstacoesEstoque, Todos);

// Each case goes through three steps: d writes and reads the rows, o commits its own action, and d
// then acts on what it had read. The last step must throw db::Stale and leave the figures of
// retrato() as o left them.
TYPED_TEST(DuasEstacoesEstoque, TheSecondWorkstationActingOnWhatItReadIsRefusedWhole)
{
    ASSERT_TRUE(this->outra);
    // Mind the roles: d is the second workstation, the one that acts too late, and o is the first,
    // whose change stands.
    db::Database& d = this->d;
    db::Database& o = *this->outra;
    using emprestimo::Direcao;
    // Read once, so a run that passes midnight still uses one date in all the cases.
    const QDate hoje = QDate::currentDate();
    const QString ordem = QStringLiteral("000001");
    // Shared by the three closures of a case: preparar fills them, and both actions read them
    // later by reference. They are declared outside the table of cases so that they outlive the
    // closures. Each preparar must set the ones its actions use, or a key from an earlier case
    // would be used.
    QString k, k2;
    qlonglong chave2 = 0;
    // The same production rules on each connection: aqui acts for the late workstation, ali for
    // the one that commits first.
    producao::RegrasProducao aqui(d), ali(o);
    // Shares its name with the namespace. Before :: the compiler looks only for namespaces and
    // types, so emprestimo::Emprestimo still finds the namespace, while emprestimo(3) calls this
    // lambda.
    const auto emprestimo = [](double q) {
        emprestimo::Emprestimo e;
        e.produto = QStringLiteral("P1");
        e.cliente = QStringLiteral("C1");
        e.quantidade = q;
        return e;
    };

    struct Caso {
        const char* nome;
        // Writes the rows, reads them as the second workstation's window
        // does, and returns that workstation's action on what it read.
        std::function<std::function<void()>()> preparar;
        // The first workstation's action, committed meanwhile.
        std::function<void()> primeira;
    };
    // In the closures that preparar returns, what was read (lidas, lido, lida) is captured by
    // value, since those locals end with preparar. Everything else is taken by reference from the
    // test body.
    const QList<Caso> casos = {
        {"cancelamento de entrada já cancelada",
         [&] {
             k = almoxarifado::NovaEntrada(d, QStringLiteral("ANA"), hoje);
             this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                           {{"Chave1", k}, {"Produto", "A0001"}, {"Quantidade", 4.0}, {"Preco", 3.0}, {"Tipo", "Entrada"},
                            {"Data", hoje}, {"Cancelado", "F"}});
             return std::function<void()>([&] { almoxarifado::Cancelar(d, k, QStringLiteral("erro"), QStringLiteral("ANA"), hoje); });
         },
         [&] { almoxarifado::Cancelar(o, k, QStringLiteral("devolvida"), QStringLiteral("RUI"), hoje); }},
        {"cancelamento de saída já cancelada",
         [&] {
             k = almoxarifado::NovaSaida(d, QStringLiteral("ANA"), hoje);
             almoxarifado::InserirLinhaSaida(d, k, QStringLiteral("A0001"), 3);
             return std::function<void()>([&] { almoxarifado::CancelarSaida(d, k, QStringLiteral("ANA"), hoje); });
         },
         [&] { almoxarifado::CancelarSaida(o, k, QStringLiteral("RUI"), hoje); }},
        {"confirmação de pedido já confirmado",
         [&] {
             k = this->pedido(d);
             // The lines as the window showed them go along with the confirmation. The first
             // workstation's call leaves them out, having nothing earlier to be compared with.
             const auto lidas = almoxarifado::LinhasPedido(d, k);
             return std::function<void()>([&, lidas] { almoxarifado::PreparaCompra(d, k, hoje, {}, lidas); });
         },
         [&] { almoxarifado::PreparaCompra(o, k, hoje); }},
        {"confirmação de pedido cujo liberado mudou",
         [&] {
             // Here the order is still unconfirmed when d acts. Only Liberado has changed, so the
             // refusal has to come from comparing the lines with those read.
             k = this->pedido(d);
             const auto lidas = almoxarifado::LinhasPedido(d, k);
             return std::function<void()>([&, lidas] { almoxarifado::PreparaCompra(d, k, hoje, {}, lidas); });
         },
         [&] { db::sql::exec(o, QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Liberado = 4 WHERE Chave1 = ?"), {k}); }},
        {"cancelamento de pedido já cancelado",
         [&] {
             k = this->pedido(d);
             return std::function<void()>([&] { almoxarifado::CancelarPedido(d, k, QStringLiteral("ANA"), hoje); });
         },
         [&] { almoxarifado::CancelarPedido(o, k, QStringLiteral("RUI"), hoje); }},
        {"unificação com pedido cancelado na outra",
         [&] {
             // Only k2 is cancelled. The order k is still good, and the merge must leave it
             // untouched as well.
             k = this->pedido(d);
             k2 = this->pedido(d);
             return std::function<void()>([&] { almoxarifado::UnificarPedidos(d, k, k2); });
         },
         [&] { almoxarifado::CancelarPedido(o, k2, QStringLiteral("RUI"), hoje); }},
        {"inventário já executado",
         [&] {
             k = almoxarifado::NovoInventario(d, hoje);
             almoxarifado::InserirLinhaInventario(d, k, QStringLiteral("A0001"), 7);
             return std::function<void()>([&] { almoxarifado::ExecutarInventario(d, k, QStringLiteral("ANA")); });
         },
         [&] { almoxarifado::ExecutarInventario(o, k, QStringLiteral("RUI")); }},
        {"exclusão de inventário já excluído",
         [&] {
             k = almoxarifado::NovoInventario(d, hoje);
             almoxarifado::InserirLinhaInventario(d, k, QStringLiteral("A0001"), 7);
             return std::function<void()>([&] { almoxarifado::ExcluirInventario(d, k); });
         },
         [&] { almoxarifado::ExcluirInventario(o, k); }},
        {"confirmação de transferência já confirmada",
         [&] {
             k = transferencia::CriarCabecalho(d, Direcao::Saida);
             transferencia::GravarLinha(d, d, Direcao::Saida, k, QStringLiteral("02"), QStringLiteral("P1"), 3);
             return std::function<void()>([&] { transferencia::Confirmar(d, Direcao::Saida, k, 1); });
         },
         [&] { transferencia::Confirmar(o, Direcao::Saida, k, 1); }},
        {"confirmação de transferência com uma linha nova na outra",
         [&] {
             // The final 1 passed to Confirmar is the number of lines the window had read. After o
             // adds its line of 2 the transfer has two lines, so the count no longer agrees
             // although nothing was confirmed.
             k = transferencia::CriarCabecalho(d, Direcao::Saida);
             transferencia::GravarLinha(d, d, Direcao::Saida, k, QStringLiteral("02"), QStringLiteral("P1"), 3);
             return std::function<void()>([&] { transferencia::Confirmar(d, Direcao::Saida, k, 1); });
         },
         [&] { transferencia::GravarLinha(o, o, Direcao::Saida, k, QStringLiteral("02"), QStringLiteral("P1"), 2); }},
        {"exclusão de transferência já excluída",
         [&] {
             k = transferencia::CriarCabecalho(d, Direcao::Entrada);
             transferencia::GravarLinha(d, d, Direcao::Entrada, k, QStringLiteral("02"), QStringLiteral("P1"), 3);
             return std::function<void()>([&] { transferencia::ExcluirCabecalho(d, Direcao::Entrada, k); });
         },
         [&] { transferencia::ExcluirCabecalho(o, Direcao::Entrada, k); }},
        {"linha de saída em saída cancelada na outra",
         [&] {
             k = almoxarifado::NovaSaida(d, QStringLiteral("ANA"), hoje);
             return std::function<void()>([&] { almoxarifado::InserirLinhaSaida(d, k, QStringLiteral("A0001"), 4); });
         },
         [&] { almoxarifado::CancelarSaida(o, k, QStringLiteral("RUI"), hoje); }},
        {"linha de pedido em pedido cancelado na outra",
         [&] {
             k = this->pedido(d);
             return std::function<void()>(
                 [&] { almoxarifado::InserirLinhaPedido(d, k, QStringLiteral("A0001"), 2, Currency::fromInt(3)); });
         },
         [&] { almoxarifado::CancelarPedido(o, k, QStringLiteral("RUI"), hoje); }},
        {"exclusão de linha de inventário excluído na outra",
         [&] {
             k = almoxarifado::NovoInventario(d, hoje);
             // Keeps the key of the line, not of the inventory. The other workstation deletes the
             // header alone with plain SQL, so the refusal must come from the missing header, and
             // the line must still be counted afterwards.
             chave2 = almoxarifado::InserirLinhaInventario(d, k, QStringLiteral("A0001"), 7);
             return std::function<void()>([&] { almoxarifado::ExcluirLinhaInventario(d, chave2); });
         },
         [&] { db::sql::exec(o, QStringLiteral("DELETE FROM BalancoFisicoAlmoxarifado WHERE Chave = ?"), {k}); }},
        {"linha de transferência confirmada na outra",
         [&] {
             // The transfer has no line yet; confirming the empty header is enough to close it to
             // the line d tries to add.
             k = transferencia::CriarCabecalho(d, Direcao::Saida);
             return std::function<void()>(
                 [&] { transferencia::GravarLinha(d, d, Direcao::Saida, k, QStringLiteral("02"), QStringLiteral("P1"), 2); });
         },
         [&] { transferencia::Confirmar(o, Direcao::Saida, k); }},
        {"linha de transferência excluída na outra",
         [&] {
             k = transferencia::CriarCabecalho(d, Direcao::Entrada);
             return std::function<void()>(
                 [&] { transferencia::GravarLinha(d, d, Direcao::Entrada, k, QStringLiteral("02"), QStringLiteral("P1"), 2); });
         },
         [&] { transferencia::ExcluirCabecalho(o, Direcao::Entrada, k); }},
        {"alteração de empréstimo mudado na outra",
         [&] {
             emprestimo::GravarEmprestimo(d, Direcao::Saida, emprestimo(3));
             // Estoque was emptied before the case, so the highest Chave2 is that of the loan just
             // written.
             chave2 = this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Estoque"));
             // A loan going out is kept with a negative quantity: the 3 lent reads back as −3. The
             // other workstation makes it 5, so the row no longer matches −3 and the change to 4
             // is refused.
             const emprestimo::EmprestimoLido lido{QStringLiteral("P1"), QStringLiteral("C1"), -3};
             return std::function<void()>(
                 [&, lido] { emprestimo::GravarEmprestimo(d, Direcao::Saida, emprestimo(4), chave2, lido); });
         },
         [&] { emprestimo::GravarEmprestimo(o, Direcao::Saida, emprestimo(5), chave2); }},
        {"exclusão de empréstimo já excluído",
         [&] {
             emprestimo::GravarEmprestimo(d, Direcao::Entrada, emprestimo(3));
             chave2 = this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Estoque"));
             // A loan coming in keeps its sign, so the quantity read is 3 and not −3.
             const emprestimo::EmprestimoLido lido{QStringLiteral("P1"), QStringLiteral("C1"), 3};
             return std::function<void()>([&, lido] { emprestimo::ExcluirEmprestimo(d, Direcao::Entrada, chave2, lido); });
         },
         [&] { emprestimo::ExcluirEmprestimo(o, Direcao::Entrada, chave2); }},
        {"produzir ordem bloqueada na outra",
         [&] {
             this->ordem("000001");
             const producao::Ordem lida = aqui.LerOrdem(ordem);
             return std::function<void()>([&, lida] { aqui.Produzir(ordem, lida); });
         },
         [&] { ali.Bloquear(ordem); }},
        {"cancelar ordem já cancelada",
         [&] {
             this->ordem("000001");
             const producao::Ordem lida = aqui.LerOrdem(ordem);
             return std::function<void()>([&, lida] { aqui.Cancelar(ordem, lida); });
         },
         [&] { ali.Cancelar(ordem); }},
        {"liberar matéria-prima com a quantidade mudada na outra",
         [&] {
             this->ordem("000001");
             // The order is read at a quantity of 10 and the other workstation makes it 20. Its
             // state stays the same, so only the comparison with lida can reveal the change.
             const producao::Ordem lida = aqui.LerOrdem(ordem);
             return std::function<void()>([&, lida] { aqui.LiberarMateriaPrima(ordem, false, lida); });
         },
         [&] { db::sql::exec(o, QStringLiteral("UPDATE Producao SET Quantidade = 20 WHERE Producao = ?"), {ordem}); }},
        {"liberar produto acabado de ordem cancelada",
         [&] {
             this->ordem("000001");
             const producao::Ordem lida = aqui.LerOrdem(ordem);
             return std::function<void()>([&, lida] { aqui.LiberarProdutoAcabado(ordem, lida); });
         },
         [&] { ali.Cancelar(ordem); }},
        {"bloquear ordem cancelada",
         [&] {
             this->ordem("000001");
             const producao::Ordem lida = aqui.LerOrdem(ordem);
             return std::function<void()>([&, lida] { aqui.Bloquear(ordem, lida); });
         },
         [&] { ali.Cancelar(ordem); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Must come before preparar, which inserts fixed keys and looks for the highest Chave2.
        this->limpar();
        const std::function<void()> segunda = c.preparar();
        // Outside the try on purpose of the check: the first workstation has to succeed, and an
        // exception from it ends the test as a failure.
        c.primeira();
        // Taken after the first action, so it holds the prepared rows together with what that
        // action wrote.
        const QStringList depoisDaPrimeira = this->retrato();
        try {
            segunda();
            // Not fatal, so the comparison below still shows what the action wrote and the
            // remaining cases still run. An exception of another type is not caught here and fails
            // the test.
            ADD_FAILURE() << "a segunda estação agiu sobre o que leu antes: " << c.nome;
        } catch (const db::Stale& e) {
            EXPECT_EQ(e.mensagem(), db::staleMessage());
        }
        // Compared after a refusal too, since an action that threw halfway could have left part of
        // its rows behind.
        EXPECT_EQ(this->retrato(), depoisDaPrimeira);
    }
}
