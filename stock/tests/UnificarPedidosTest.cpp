// Merging the purchase orders of one supplier, on every back-end: lines and
// instalments of the further orders go to the first, their heads go; other
// suppliers stay; fewer than two orders, no pick, "Não" and a failure
// midway change nothing.
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/TabelasEstoque.h"
#include "stock/UnificarPedidos.h"

#include <QDialog>
#include <gtest/gtest.h>

using bancoteste::Todos;

// Each test starts from the same five orders of two suppliers, written by SetUp into the back-end
// under test. The merge is then run either directly through UnificarPedidos or through the command
// with its picker and question. Results are read back with chaves and contar over the same
// connection, and the cases that must leave the data alone end in intacto. A change to the rows in
// SetUp therefore shifts the expected counts in the tests.
template <class B>
class UnificarPedidosBanco : public coreteste::BancoAplicacao<B> {
protected:
    UnificarPedidosBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run on a skipped back-end.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00012"}, {"RazaoSocial", "Papelaria Sul"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00020"}, {"RazaoSocial", "Atacado Norte"}});
        // Supplier 00012: 00001, 00004, 00007 (written out of key order);
        // supplier 00020: 00002 and 00005.
        for (auto [chave, fornecedor] : {std::pair{"00007", "00012"}, std::pair{"00001", "00012"}, std::pair{"00002", "00020"},
                                         std::pair{"00004", "00012"}, std::pair{"00005", "00020"}}) {
            this->inserir(QStringLiteral("PedidoCompras"),
                          {{"Chave", chave}, {"Fornecedor", fornecedor}, {"Documento", QStringLiteral("DOC-%1").arg(chave)},
                           {"Observacoes", QStringLiteral("obs %1").arg(chave)}});
            // Two lines and two instalments per order, so the three orders of 00012 hold 3 x 2 = 6
            // rows in each table and the two of 00020 hold 4.
            for (int i = 0; i < 2; ++i) {
                // Lines point to their order through Chave1, instalments through Chave; the counts
                // further down use the same pair of columns.
                this->inserir(QStringLiteral("MovimentoPedidos"),
                              {{"Chave1", chave}, {"Produto", "P1"}, {"Quantidade", 1.0 + i}, {"Tipo", "Entrada"}});
                this->inserir(QStringLiteral("CAPPedidos"), {{"Chave", chave}, {"Valor", 10.0 * (i + 1)}});
            }
        }
    }
    int contar(const char* sql) { return this->valor(QString::fromUtf8(sql)).toInt(); }
    QStringList chaves()
    {
        QStringList r;
        // Sorted and trimmed, so the result compares with a plain list whatever order or padding
        // the back-end returns.
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave FROM PedidoCompras ORDER BY Chave"));
        while (st->next()) r << st->value(0).toString().trimmed();
        return r;
    }
    // Nothing of the fixture has moved.
    void intacto()
    {
        EXPECT_EQ(chaves(), (QStringList{"00001", "00002", "00004", "00005", "00007"}));
        // Counted per order and not as one total: a total of 6 would look the same after rows had
        // moved from 00004 to 00001.
        for (const char* k : {"00001", "00004", "00007"}) {
            EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM MovimentoPedidos WHERE Chave1 = ?"), {k}).toInt(), 2);
            EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM CAPPedidos WHERE Chave = ?"), {k}).toInt(), 2);
        }
    }
};
TYPED_TEST_SUITE(UnificarPedidosBanco, Todos);

TYPED_TEST(UnificarPedidosBanco, TheFurtherOrdersMoveIntoTheFirst)
{
    const auto u = pedidoscompra::UnificarPedidos(this->d, QStringLiteral("00012"));
    // 00007 was inserted first, so the lowest key decides which order is kept, not the order of
    // writing.
    EXPECT_EQ(u.destino, u"00001");
    EXPECT_EQ(u.removidos, (QStringList{"00004", "00007"}));
    EXPECT_EQ(this->chaves(), (QStringList{"00001", "00002", "00005"}));
    // 2 rows of its own plus 2 from 00004 and 2 from 00007.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM MovimentoPedidos WHERE Chave1 = '00001'"), 6);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAPPedidos WHERE Chave = '00001'"), 6);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM MovimentoPedidos WHERE Chave1 IN ('00004', '00007')"), 0);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAPPedidos WHERE Chave IN ('00004', '00007')"), 0);
    // The kept head keeps its own fields.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM PedidoCompras WHERE Chave = '00001'")).toString().trimmed(),
              u"DOC-00001");
    // The other supplier is untouched.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM MovimentoPedidos WHERE Chave1 IN ('00002', '00005')"), 4);
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM CAPPedidos WHERE Chave IN ('00002', '00005')"), 4);

    // Now one order: nothing to merge.
    EXPECT_TRUE(pedidoscompra::UnificarPedidos(this->d, QStringLiteral("00012")).destino.isEmpty());
    // A supplier without orders answers like one with a single order: an empty destino and no
    // exception.
    EXPECT_TRUE(pedidoscompra::UnificarPedidos(this->d, QStringLiteral("99999")).destino.isEmpty());
    EXPECT_EQ(this->chaves(), (QStringList{"00001", "00002", "00005"}));
}

TYPED_TEST(UnificarPedidosBanco, AFailureMidwayChangesNothing)
{
    int vistos = 0;
    // The callback throws on its second call, when the first has already returned, so the merge is
    // interrupted partway and has to undo what it did.
    EXPECT_THROW(pedidoscompra::UnificarPedidos(this->d, QStringLiteral("00012"),
                                                [&](const QString&) {
                                                    if (++vistos == 2) throw db::Error(QStringLiteral("falha simulada"));
                                                }),
                 db::Error);
    // Shows that the exception came from the callback and that it was not called again afterwards.
    EXPECT_EQ(vistos, 2);
    this->intacto();
}

// The command as a clerk uses it: the picker, the question naming the
// supplier, the message.
TYPED_TEST(UnificarPedidosBanco, TheCommandAsksAndReports)
{
    QString escolha;
    // The picker reads escolha by reference, so each step below changes the pick without
    // registering it again; an empty string stands for closing the picker.
    comandos::RegistrarConsulta(QStringLiteral("TFFornecedores2"), [&escolha]() -> std::optional<ui::Escolha> {
        if (escolha.isEmpty()) return std::nullopt;
        return ui::Escolha(escolha);
    });
    RespostasRoteirizadas r;

    // Picker closed without a choice: nothing is asked, nothing changes.
    escolha.clear();
    pedidoscompra::UnificarPedidosCompra(this->d);
    EXPECT_TRUE(r.textos().isEmpty());
    this->intacto();

    // "Não": nothing changes.
    escolha = QStringLiteral("00012");
    r.responder(ui::Botao::Nao);
    pedidoscompra::UnificarPedidosCompra(this->d);
    // Only the question was shown: after "Não" no further message follows.
    ASSERT_EQ(r.textos().size(), 1);
    EXPECT_EQ(r.ultimo(), QStringLiteral("Papelaria Sul\n") + pedidoscompra::PerguntaUnificar);
    this->intacto();

    // "Sim": merged.
    r.limpar();
    r.responder(ui::Botao::Sim);
    pedidoscompra::UnificarPedidosCompra(this->d);
    // The last text is the result message, which comes after the question.
    EXPECT_EQ(r.ultimo(), pedidoscompra::MensagemUnificado);
    EXPECT_EQ(this->chaves(), (QStringList{"00001", "00002", "00005"}));

    // Again: one order left.
    r.limpar();
    r.responder(ui::Botao::Sim);
    pedidoscompra::UnificarPedidosCompra(this->d);
    EXPECT_EQ(r.ultimo(), pedidoscompra::MensagemNadaUnificar);
    // The registration is held outside this test, and its lambda refers to the local escolha, so
    // it has to go before the test ends.
    comandos::Remover(QStringLiteral("TFFornecedores2"));
}
