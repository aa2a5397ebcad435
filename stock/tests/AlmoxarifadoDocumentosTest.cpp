// The warehouse exits, purchase orders and inventories on every back-end:
// exit lines, totals and cancellation; order confirmation, forecasts and
// merges; inventory execution and deletion; purchase suggestion; keys of
// exits and confirmed entries taken by several processes at once.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>

using bancoteste::Todos;

// Fixture shared by the typed tests below. It seeds the master data they rely on (a payment
// method, a supplier, an expense and three items) and offers short helpers for stock rows, orders
// and forecasts. Some tests write directly to tables to reach a state quickly, then check what the
// almoxarifado functions make of it.
template <class B>
class DocumentosAlmox : public coreteste::BancoAplicacao<B> {
protected:
    DocumentosAlmox()
        : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp ends just that function, so the derived one has to stop
        // by itself before it inserts into a database that is not there.
        if (this->IsSkipped()) return;
        // Three terms of 30, 60 and 90 days. The forecast tests depend on them: an order with this
        // method is split into three instalments.
        this->inserir(QStringLiteral("Cad_Faturadores"),
                      {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0}, {"Prazo03", 90.0}});
        this->inserir(QStringLiteral("Cad_Fornecedores"),
                      {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}, {"Transportador", "F"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.01"}, {"Descricao", "Material"}, {"Grupo", "0007"}});
        // The items start without any movement. Their cost of 2.50 is behind the exit totals and
        // their minimum of 5 behind the purchase suggestion, so changing either value here changes
        // expected results further down.
        for (const char* p : {"A0001", "A0002", "A0003"})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", QStringLiteral("Item %1").arg(QLatin1String(p))}, {"Custo", 2.5},
                           {"Servico", "F"}, {"Fornecedor", "00001"}, {"Minimo", 5.0}});
    }
    // The tests use fixed dates in March 2026 so that results do not depend on the day they run; d
    // must be 1 to 31.
    QDate dia(int d) { return QDate(2026, 3, d); }
    // With the default null date the stock is asked for without a limit; with a date, later
    // movements stay out. The inventory test uses both forms on the same item.
    double estoque(const char* produto, const QDate& ate = {})
    {
        return almoxarifado::EstoqueItem(this->d, QString::fromLatin1(produto), ate);
    }
    // Inserts a stock row directly, without the entry functions, so a test can set any quantity
    // and date. Passing "T" as `cancelado` makes a row that must not count as stock.
    void movimento(const char* chave, const char* produto, double q, const QDate& data, const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", chave}, {"Produto", produto}, {"Quantidade", q}, {"Preco", 1.0}, {"Tipo", "Entrada"},
                       {"Data", data}, {"Cancelado", cancelado}});
    }
    // An order of supplier 00001 dated 1 March, payment method `forma`.
    QString pedido(const char* forma = "03", double frete = 0)
    {
        const QString k = almoxarifado::NovoPedido(this->d, QStringLiteral("ANA"), dia(1));
        // The fields the tests need are set directly on the new head. Freight passes through toDb
        // because the stored form of money depends on the back-end.
        this->exec(QStringLiteral("UPDATE PedidoAlmoxarifado SET Fornecedor = '00001', Despesa = '3.01', TpRecebimento = ?, "
                                  "Frete = ? WHERE Chave = ?"),
                   {QString::fromLatin1(forma), db::sql::toDb(this->d.backend(), db::FieldType::Money,
                                                              qlonglong(Currency::fromDouble(frete).raw())),
                    k});
        return k;
    }
    // Returns due date and cents in the order of Chave2, so a test can compare the whole list at
    // once. An order without forecasts gives an empty list.
    QList<QPair<QDate, qint64>> previsoesPedido(const QString& chave)
    {
        QList<QPair<QDate, qint64>> r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Vencimento, Valor FROM PrevisaoOrcamento WHERE Chave = ? ORDER BY Chave2"), {chave});
        while (st->next())
            r.append({db::sql::fromDb(this->d.backend(), db::FieldType::Date, st->value(0)).toDate(),
                      Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(1)).toLongLong())
                          .cents()});
        return r;
    }
};
TYPED_TEST_SUITE(DocumentosAlmox, Todos);

// ------------------------------------------------------------ exits

TYPED_TEST(DocumentosAlmox, ExitLinesTotalsAndCancellation)
{
    // Ten units in stock, so that the exit below can be seen as a reduction to 7.
    this->movimento("00001", "A0001", 10, this->dia(1));
    const QString k = almoxarifado::NovaSaida(this->d, QStringLiteral("ANA"), this->dia(5));
    EXPECT_EQ(k, u"00001");
    const auto s = almoxarifado::LerSaida(this->d, k);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->documento, k);
    EXPECT_EQ(s->responsavel, u"ANA");
    // The history text is set before the line is inserted, because the line takes its copy from
    // the head at that moment.
    this->exec(QStringLiteral("UPDATE SaidaAlmoxarifado SET Historico = 'Limpeza' WHERE Chave = ?"), {k});

    // Typed 3 at cost 2.50: stored −3 at 2.50; a negative one stays as typed.
    almoxarifado::InserirLinhaSaida(this->d, k, QStringLiteral("A0001"), 3, QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(almoxarifado::QuantidadeSaida(-2), -2);
    // The type has to be part of the filter: the seeded entry also has Chave1 "00001", the same
    // key as this exit, and would otherwise be read as well.
    db::sql::Statement st = db::sql::exec(
        this->d, QStringLiteral("SELECT Quantidade, Preco, Tipo, Data, Historico, Documento, Cancelado, Lote "
                                "FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Saída'"),
        {k});
    ASSERT_TRUE(st->next());
    EXPECT_DOUBLE_EQ(st->value(0).toDouble(), -3);
    EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(1)).toLongLong()).cents(), 250);
    // The line carries the exit's own date, 5 March.
    EXPECT_EQ(db::sql::fromDb(this->d.backend(), db::FieldType::Date, st->value(3)).toDate(), this->dia(5));
    EXPECT_EQ(st->value(4).toString().trimmed(), u"Limpeza");
    EXPECT_EQ(st->value(5).toString().trimmed(), k);
    EXPECT_EQ(st->value(6).toString(), u"F");
    EXPECT_EQ(st->value(7).toString().trimmed(), u"L1");
    // Ends the open read before the following calls use the same table again.
    st->finish();
    // The window total is 3 x 2.50 = 7.50, positive, while the receipt total keeps the sign of the
    // stored quantity: -3 x 2.50 = -7.50.
    EXPECT_EQ(almoxarifado::TotalSaida(this->d, k), Currency::fromCents(750));
    EXPECT_EQ(almoxarifado::TotalComprovanteSaida(this->d, k), Currency::fromCents(-750));
    EXPECT_DOUBLE_EQ(this->estoque("A0001"), 7);

    // A later cost moves the window total, not the stored price.
    this->exec(QStringLiteral("UPDATE ProdutosAlmoxarifado SET Custo = 4 WHERE Produto = 'A0001'"));
    // The window total now uses the item's current cost, 3 x 4.00 = 12.00; the receipt still
    // multiplies by the 2.50 stored on the line.
    EXPECT_EQ(almoxarifado::TotalSaida(this->d, k), Currency::fromInt(12));
    EXPECT_EQ(almoxarifado::TotalComprovanteSaida(this->d, k), Currency::fromCents(-750));

    // Cancelled: the rows stay and no longer count; a second time, acting
    // on the exit as it was before, is refused.
    almoxarifado::CancelarSaida(this->d, k, QStringLiteral("BETO"), this->dia(6));
    EXPECT_DOUBLE_EQ(this->estoque("A0001"), 10);
    // Just the exit's line is marked as cancelled; the entry with the same key stays valid, which
    // is what brings the stock back to 10.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Cancelado = 'T'")), 1);
    EXPECT_THROW(almoxarifado::CancelarSaida(this->d, k, QStringLiteral("CARLA"), this->dia(9)), db::Stale);
    const auto c = almoxarifado::LerSaida(this->d, k);
    // Day and name are still those of the first cancellation, so the refused second one, by CARLA
    // on the 9th, wrote nothing.
    EXPECT_EQ(c->cancelado, this->dia(6));
    EXPECT_EQ(c->responsavel, u"BETO");
    // A cancelled exit keeps its number, so the next one is 00002 and not 00001 again.
    EXPECT_EQ(almoxarifado::NovaSaida(this->d, QStringLiteral("ANA"), this->dia(5)), u"00002");
}

// ------------------------------------------------------------ orders

TYPED_TEST(DocumentosAlmox, OrderConfirmationCases)
{
    // One row per outcome of confirming an order of 10 units at 10.00: part of it released, all of
    // it, or none. The expected values cover the entry that is created and what remains of the
    // order.
    struct Caso {
        const char* nome;
        double quantidade, liberado;
        bool confirmado;
        double entradaQtd;              // the entry line (0: none)
        int linhasPedido;               // lines left on the order
        double resta, restaLiberado;    // their quantity and release
        bool pedidoExcluido;
    } casos[] = {
        {"parcial", 10, 4, true, 4, 1, 6, 6, false},
        {"total", 10, 10, true, 10, 0, 0, 0, true},
        {"nada liberado", 10, 0, false, 0, 1, 10, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Stock rows, entries and payables of the previous case are cleared because the checks
        // below count whole tables. Orders are not cleared; each case works on a new one.
        this->exec(QStringLiteral("DELETE FROM EstoqueAlmoxarifado"));
        this->exec(QStringLiteral("DELETE FROM EntradaAlmoxarifado"));
        this->exec(QStringLiteral("DELETE FROM Orcamento"));
        const QString k = this->pedido();
        // The returned line key is the Chave2 that the next statement uses to set the released
        // quantity.
        const qint64 l = almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), c.quantidade,
                                                          Currency::fromInt(10));
        this->exec(QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Liberado = ? WHERE Chave2 = ?"), {c.liberado, l});
        // Forecasts are generated before the confirmation so that the last check can show they
        // were remade for the remainder, and not just that they were absent.
        almoxarifado::GerarPrevisoesPedido(this->d, k);
        const auto r = almoxarifado::PreparaCompra(this->d, k, this->dia(20));
        EXPECT_EQ(r.resultado == almoxarifado::ResultadoConfirmacao::Confirmado, c.confirmado);
        EXPECT_EQ(r.pedidoExcluido, c.pedidoExcluido);
        if (c.confirmado) {
            const auto e = almoxarifado::LerEntrada(this->d, r.entrada);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->documento, r.entrada);
            // The entry keeps the order's date, 1 March, and records the day of confirmation, the
            // 20th, as its arrival.
            EXPECT_EQ(e->data, this->dia(1));
            EXPECT_EQ(e->chegada, this->dia(20));
            EXPECT_EQ(e->fornecedor, u"00001");
            EXPECT_EQ(e->tpRecebimento, u"03");
            const auto linhas = almoxarifado::LinhasEntrada(this->d, r.entrada);
            ASSERT_EQ(linhas.size(), 1);
            EXPECT_DOUBLE_EQ(linhas[0].quantidade, c.entradaQtd);
            // The entry's payable forecasts: three of its goods, creator "A".
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Criador = 'A' AND Chave = ?"),
                                   {r.entrada}),
                      3);
        } else {
            // With nothing released the call reports it as a result, not as an exception, and the
            // two counts show that no entry was begun.
            EXPECT_EQ(r.resultado, almoxarifado::ResultadoConfirmacao::NadaLiberado);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), 0);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado")), 0);
        }
        const auto resto = almoxarifado::LinhasPedido(this->d, k);
        ASSERT_EQ(resto.size(), c.linhasPedido);
        for (const auto& x : resto) {
            // In the partial case 10 - 4 leaves 6 on the line, and the release becomes 6 as well,
            // so the rest can be confirmed later without another release. With nothing released,
            // the line stays at 10 with a release of 0.
            EXPECT_DOUBLE_EQ(x.quantidade, c.resta);
            EXPECT_DOUBLE_EQ(x.liberado, c.restaLiberado);
        }
        EXPECT_EQ(almoxarifado::LerPedido(this->d, k).has_value(), !c.pedidoExcluido);
        // The order's forecasts follow what is left (none once it is gone).
        qint64 soma = 0;
        for (const auto& p : this->previsoesPedido(k)) soma += p.second;
        // At 10.00 per unit each remaining unit is 1000 cents: 6 units give 6000, the deleted
        // order gives 0 and the untouched one 10000.
        EXPECT_EQ(soma, qint64(c.resta * 1000));
    }
}

// An exit's and an order's head saved with a new date: the lines take it in
// the same transaction, and a failure on the lines keeps the head's old date
// as well (nothing half-written).
TYPED_TEST(DocumentosAlmox, HeadDateAndItsLinesInOneTransaction)
{
    // Describes a head table and its line table together with the functions that create and save
    // them, so the same steps run for exits and for orders. The callables capture the fixture by
    // reference and are used just within this test.
    struct Caso {
        const char* cabecalho;
        const char* linhas;
        std::function<QString()> criar;   // a head with one line; its key
        std::function<bool(db::Dataset&)> gravar;
    };
    const Caso casos[] = {
        {"SaidaAlmoxarifado", "EstoqueAlmoxarifado",
         [&] {
             const QString k = almoxarifado::NovaSaida(this->d, QStringLiteral("ANA"), this->dia(2));
             almoxarifado::InserirLinhaSaida(this->d, k, QStringLiteral("A0001"), 1);
             return k;
         },
         [&](db::Dataset& c) { return almoxarifado::GravarCabecalhoSaida(this->d, c); }},
        {"PedidoAlmoxarifado", "EstoquePedidoAlmoxarifado",
         [&] {
             const QString k = this->pedido();
             almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), 2, Currency::fromInt(3));
             return k;
         },
         [&](db::Dataset& c) { return almoxarifado::GravarCabecalhoPedido(this->d, c); }},
    };
    // The two trigger dialects below differ, so the back-end decides which statements are used.
    const bool sqlite = TypeParam::tipo == db::Backend::SQLite;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cabecalho);
        const QString tabela = QLatin1String(c.cabecalho), linhas = QLatin1String(c.linhas);
        const QString k = c.criar();
        // Returns the head's date followed by the dates of its lines. Each document here has one
        // line, so two dates are expected. Table names are put into the text because they cannot
        // be bound as values.
        const auto datas = [&] {
            QList<QDate> r;
            for (const QString& sql : {QStringLiteral("SELECT Data FROM %1 WHERE Chave = ?").arg(tabela),
                                       QStringLiteral("SELECT Data FROM %1 WHERE Chave1 = ?").arg(linhas)}) {
                db::sql::Statement q = db::sql::exec(this->d, sql, {k});
                while (q->next()) r << db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, q->value(0)).toDateTime().date();
            }
            return r;
        };
        // The head is changed through an open table in edit state, since the save functions take
        // such a dataset and not a key.
        db::Table cabecalho(this->d, tabela);
        cabecalho.Open();
        ASSERT_TRUE(cabecalho.Locate(QStringLiteral("Chave"), k));
        cabecalho.Edit();
        cabecalho.FieldByName(QStringLiteral("Data")).SetAsDate(this->dia(9));
        EXPECT_TRUE(c.gravar(cabecalho));
        EXPECT_EQ(datas(), (QList<QDate>{this->dia(9), this->dia(9)}));

        // The lines refuse the new date: the head keeps its own.
        if (sqlite) {
            // Makes an update of the lines' date fail inside the database, after the save has
            // begun, which is the moment when the head could be left with a date of its own.
            this->exec(QStringLiteral("CREATE TRIGGER BloqueiaLinhas BEFORE UPDATE OF Data ON %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'linha bloqueada'); END").arg(linhas));
        } else {
            // This back-end raises a named exception from a trigger, so the exception is created
            // first; further down it is dropped after the trigger that uses it.
            db::sql::execDirect(this->d, QStringLiteral("CREATE EXCEPTION BloqueioLinhas 'linha bloqueada'"));
            db::sql::execDirect(this->d, QStringLiteral("CREATE TRIGGER BloqueiaLinhas FOR %1 BEFORE UPDATE AS "
                                                        "BEGIN EXCEPTION BloqueioLinhas; END").arg(linhas));
        }
        cabecalho.Edit();
        cabecalho.FieldByName(QStringLiteral("Data")).SetAsDate(this->dia(12));
        EXPECT_THROW(c.gravar(cabecalho), db::Error);
        // The trigger has to go before the next case, which creates one with the same name for its
        // own line table.
        if (sqlite) {
            this->exec(QStringLiteral("DROP TRIGGER BloqueiaLinhas"));
        } else {
            db::sql::execDirect(this->d, QStringLiteral("DROP TRIGGER BloqueiaLinhas"));
            db::sql::execDirect(this->d, QStringLiteral("DROP EXCEPTION BloqueioLinhas"));
        }
        // Both dates are still the 9th from the first save; the 12th has reached neither table.
        EXPECT_EQ(datas(), (QList<QDate>{this->dia(9), this->dia(9)}));
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("Data")).AsDate(), this->dia(9));   // shows what is stored
    }
}

// Confirms an order with 4 of 10 units released and makes the confirmation fail through its
// callback. The tables it writes to must then be empty or unchanged, and a second attempt must
// succeed as if the first had not happened.
TYPED_TEST(DocumentosAlmox, FailedConfirmationLeavesOrderAndEntryAsTheyWere)
{
    const QString k = this->pedido();
    almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), 10, Currency::fromInt(3));
    // No WHERE is needed, as this is the single order line in the database.
    this->exec(QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Liberado = 4"));
    almoxarifado::GerarPrevisoesPedido(this->d, k);
    // The whole list of due dates and amounts is kept, so that a forecast deleted and remade
    // differently would also be noticed.
    const auto antes = this->previsoesPedido(k);
    // The callback runs inside PreparaCompra, so its exception has to undo the confirmation's
    // writes and still reach the caller.
    EXPECT_THROW(almoxarifado::PreparaCompra(this->d, k, this->dia(20), [] { throw db::Error(QStringLiteral("falha")); }),
                 db::Error);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado")), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Orcamento")), 0);
    const auto linhas = almoxarifado::LinhasPedido(this->d, k);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_DOUBLE_EQ(linhas[0].quantidade, 10);
    EXPECT_DOUBLE_EQ(linhas[0].liberado, 4);
    EXPECT_EQ(this->previsoesPedido(k), antes);
    // The entry counter was not consumed either.
    const auto r = almoxarifado::PreparaCompra(this->d, k, this->dia(20));
    // The failed attempt used no number: the first entry that really exists is 00001.
    EXPECT_EQ(r.entrada, u"00001");
}

// Checks how an order's total, goods plus freight, is spread over the terms of its payment method.
// 100.00 over three terms gives 33.33 twice and 33.34 at the end, so the missing cent goes to the
// last instalment. A total of zero gives no forecast, and an empty or unknown method gives one for
// the full amount on the order's own date.
TYPED_TEST(DocumentosAlmox, OrderForecasts)
{
    struct Caso {
        const char* nome;
        const char* forma;
        double preco, frete;
        QList<QPair<int, qint64>> esperado;   // days after the order's date, cents
    } casos[] = {
        {"três prazos", "03", 100, 0, {{30, 3333}, {60, 3333}, {90, 3334}}},
        {"frete dentro de T", "03", 90, 10, {{30, 3333}, {60, 3333}, {90, 3334}}},
        {"T zero", "03", 0, 0, {}},
        {"sem forma de pagamento", "", 100, 0, {{0, 10000}}},
        {"forma desconhecida", "77", 100, 0, {{0, 10000}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new order per case keeps the forecasts of earlier cases out of the comparison.
        const QString k = this->pedido(c.forma, c.frete);
        almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), 1, Currency::fromDouble(c.preco));
        almoxarifado::GerarPrevisoesPedido(this->d, k);
        QList<QPair<QDate, qint64>> esperado;
        // Counted from 1 March, the terms fall on 31 March, 30 April and 30 May.
        for (const auto& [dias, centavos] : c.esperado) esperado.append({this->dia(1).addDays(dias), centavos});
        EXPECT_EQ(this->previsoesPedido(k), esperado);
    }
}

// Merges two orders into a third and follows lines, observations and forecasts. Order b shares
// product and price with a on one line and differs in price on the other; order c brings a
// different product. That covers lines that are added together and lines that are carried over.
TYPED_TEST(DocumentosAlmox, MergesAddUpLinesAndObservations)
{
    const QString a = this->pedido();
    almoxarifado::InserirLinhaPedido(this->d, a, QStringLiteral("A0001"), 2, Currency::fromInt(5));
    const QString b = this->pedido();
    almoxarifado::InserirLinhaPedido(this->d, b, QStringLiteral("A0001"), 3, Currency::fromInt(5));
    almoxarifado::InserirLinhaPedido(this->d, b, QStringLiteral("A0001"), 1, Currency::fromInt(6));
    const QString c = this->pedido();
    almoxarifado::InserirLinhaPedido(this->d, c, QStringLiteral("A0002"), 4, Currency::fromInt(1));
    // Order b gets forecasts of its own so that the later check can show that the merge removes
    // them.
    almoxarifado::GerarPrevisoesPedido(this->d, b);
    // Another supplier's order and a cancelled one are not offered.
    const QString outro = this->pedido();
    this->exec(QStringLiteral("UPDATE PedidoAlmoxarifado SET Fornecedor = '00002' WHERE Chave = ?"), {outro});
    const QString cancelado = this->pedido();
    almoxarifado::CancelarPedido(this->d, cancelado, QStringLiteral("ANA"), this->dia(2));
    QStringList oferecidos;
    for (const auto& p : almoxarifado::PedidosDisponiveis(this->d, a, QStringLiteral("00001"))) oferecidos << p.chave;
    // Besides the order of another supplier and the cancelled one, the target order a is missing
    // from the offer too, as it cannot be merged into itself.
    EXPECT_EQ(oferecidos, (QStringList{b, c}));
    // All these orders are dated 1 March, so a period from the 2nd to the 9th finds none. The next
    // check uses the 1st as both limits and finds two, so both ends of the period are included.
    EXPECT_TRUE(almoxarifado::PedidosDisponiveis(this->d, a, QStringLiteral("00001"), this->dia(2), this->dia(9)).isEmpty());
    EXPECT_EQ(almoxarifado::PedidosDisponiveis(this->d, a, QStringLiteral("00001"), this->dia(1), this->dia(1)).size(), 2);

    // The order of the two calls matters for the expected text: the observations list the keys as
    // a / b / c.
    almoxarifado::UnificarPedidos(this->d, a, b);
    almoxarifado::UnificarPedidos(this->d, a, c);
    const auto linhas = almoxarifado::LinhasPedido(this->d, a);
    // Four lines went in and three come out, because lines equal in product and price become one.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].produto, u"A0001");
    // 2 + 3 units at 5.00. The released quantities are added in the same way, and these lines were
    // already released in full when inserted.
    EXPECT_DOUBLE_EQ(linhas[0].quantidade, 5);
    EXPECT_DOUBLE_EQ(linhas[0].liberado, 5);
    // The same product at 6.00 stays a line of its own, since adding it to the other would lose
    // its price.
    EXPECT_EQ(linhas[1].preco, Currency::fromInt(6));
    EXPECT_DOUBLE_EQ(linhas[1].quantidade, 1);
    EXPECT_EQ(linhas[2].produto, u"A0002");
    EXPECT_EQ(almoxarifado::LerPedido(this->d, a)->observacoes, QStringLiteral("%1 / %2 / %3").arg(a, b, c));
    EXPECT_FALSE(almoxarifado::LerPedido(this->d, b));
    EXPECT_TRUE(this->previsoesPedido(b).isEmpty());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Chave1 = ?"), {c}), 0);
    // 25 + 6 + 4 = 35 over three terms.
    qint64 soma = 0;
    // The merge remakes the target's forecasts although none were generated for a beforehand; the
    // sum is the 35.00 worked out above, in cents.
    for (const auto& p : this->previsoesPedido(a)) soma += p.second;
    EXPECT_EQ(soma, 3500);
    // An existing text is kept and just the merged key is added. The target's own key leads the
    // text when the observations were empty, as in the merges above.
    EXPECT_EQ(almoxarifado::ObservacoesUnificadas(QStringLiteral("urgente"), a, b), QStringLiteral("urgente / %1").arg(b));
    // The head of b is gone by now, yet its key is still reported as used when asked for with a;
    // the key of a asked for with itself is not.
    EXPECT_TRUE(almoxarifado::DocumentoPedidoUtilizado(this->d, b, a));
    EXPECT_FALSE(almoxarifado::DocumentoPedidoUtilizado(this->d, a, a));
}

// The suggestion covers items below their minimum of 5. A0001 has 7 and is left out, A0002 has 2
// and needs 3, and A0003 has no movement at all, counts as 0 and needs the full 5.
TYPED_TEST(DocumentosAlmox, PurchaseSuggestionCountsItemsThatNeverMoved)
{
    this->movimento("00001", "A0001", 7, this->dia(1));    // above the minimum of 5
    this->movimento("00001", "A0002", 2, this->dia(1));
    this->movimento("00002", "A0002", 9, this->dia(1), "T");   // cancelled: does not count
    // This item is below its minimum too, but its supplier 00099 is not registered. The expected
    // size of 2 shows that it is not suggested.
    this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                  {{"Produto", "A0009"}, {"Descricao", "Sem fornecedor"}, {"Minimo", 5.0}, {"Fornecedor", "00099"}});
    const auto s = almoxarifado::SugestaoCompra(this->d);
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].produto, u"A0002");
    // The cancelled row of 9 would have raised this to 11 and taken the item off the list.
    EXPECT_DOUBLE_EQ(s[0].estoque, 2);
    EXPECT_DOUBLE_EQ(s[0].sugestao(), 3);
    EXPECT_EQ(s[0].fornecedor, u"Papelaria Sul");
    EXPECT_EQ(s[1].produto, u"A0003");
    EXPECT_DOUBLE_EQ(s[1].estoque, 0);
    EXPECT_DOUBLE_EQ(s[1].sugestao(), 5);
}

// ------------------------------------------------------------ inventories

TYPED_TEST(DocumentosAlmox, InventoryExecutionAndDeletion)
{
    // Stock on the inventory's date, the 10th, is 7.5 for A0001 and 4 for A0002, while A0003 has
    // none. The counts entered below give one positive difference, one for an item that never
    // moved and one of zero.
    this->movimento("E0001", "A0001", 7.5, this->dia(1));
    this->movimento("E0002", "A0001", 100, this->dia(20));   // after the date: out of the comparison
    this->movimento("E0003", "A0002", 4, this->dia(2));
    const QString k = almoxarifado::NovoInventario(this->d, this->dia(10));
    EXPECT_EQ(k, u"00001");
    // The code is found whatever its case and returned as registered; an unknown code gives empty
    // text.
    EXPECT_EQ(almoxarifado::ProdutoCadastrado(this->d, QStringLiteral("a0001")), u"A0001");
    EXPECT_TRUE(almoxarifado::ProdutoCadastrado(this->d, QStringLiteral("X1")).isEmpty());
    almoxarifado::InserirLinhaInventario(this->d, k, QStringLiteral("A0001"), 10);
    almoxarifado::InserirLinhaInventario(this->d, k, QStringLiteral("A0003"), 3);   // never moved
    almoxarifado::InserirLinhaInventario(this->d, k, QStringLiteral("A0002"), 4);   // equal
    // A line without a counted quantity. Four lines exist before the execution and three are
    // expected after it, so the incomplete one is removed.
    this->exec(QStringLiteral("INSERT INTO BalancoProdutosAlmoxarifado (Chave, Produto) VALUES (?, 'A0002')"), {k});
    // Another inventory's incomplete line and its work rows are left alone.
    const QString outro = almoxarifado::NovoInventario(this->d, this->dia(10));
    this->exec(QStringLiteral("INSERT INTO BalancoProdutosAlmoxarifado (Chave, Produto) VALUES (?, 'A0001')"), {outro});
    this->exec(QStringLiteral("INSERT INTO BalancoAuxiliar (Execucao, Produto, Quantidade) VALUES (?, 'A0001', 1)"), {outro});

    EXPECT_EQ(almoxarifado::ExecutarInventario(this->d, k, QStringLiteral("ANA")), almoxarifado::ResultadoInventario::Executado);
    db::sql::Statement st = db::sql::exec(
        this->d, QStringLiteral("SELECT Produto, EstQuantidade, ConcQuantidade FROM BalancoProdutosAlmoxarifado "
                                "WHERE Chave = ? ORDER BY Chave2"),
        {k});
    QList<std::tuple<QString, double, double>> linhas;
    while (st->next())
        linhas.append({st->value(0).toString().trimmed(), st->value(1).toDouble(), st->value(2).toDouble()});
    st->finish();
    ASSERT_EQ(linhas.size(), 3);
    // Stock on the date and then the difference: 10 counted against 7.5 gives 2.5. The 100 units
    // of the 20th play no part.
    EXPECT_EQ(linhas[0], std::make_tuple(QStringLiteral("A0001"), 7.5, 2.5));
    EXPECT_EQ(linhas[1], std::make_tuple(QStringLiteral("A0003"), 0.0, 3.0));
    EXPECT_EQ(linhas[2], std::make_tuple(QStringLiteral("A0002"), 4.0, 0.0));
    // Three rows for three lines, so the line with a difference of zero also leaves an adjustment
    // in stock.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Balanço' "
                                          "AND Historico = 'Contabilização de estoque'"),
                           {k}),
              3);
    // Up to the 10th, 7.5 + 2.5 gives the counted 10. Without a date limit the later 100 come on
    // top, giving 110.
    EXPECT_DOUBLE_EQ(this->estoque("A0001", this->dia(10)), 10);
    EXPECT_DOUBLE_EQ(this->estoque("A0001"), 110);
    EXPECT_DOUBLE_EQ(this->estoque("A0003"), 3);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"), {outro}), 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM BalancoAuxiliar WHERE Execucao = ?"), {outro}), 1);
    const auto inv = almoxarifado::LerInventario(this->d, k);
    EXPECT_TRUE(inv->executado);
    EXPECT_EQ(inv->responsavel, u"ANA");
    // An executed inventory cannot be executed again, which would post its differences twice, and
    // the next check shows that it takes no further lines either.
    EXPECT_THROW(almoxarifado::ExecutarInventario(this->d, k, QStringLiteral("ANA")), db::Stale);
    EXPECT_THROW(almoxarifado::InserirLinhaInventario(this->d, k, QStringLiteral("A0001"), 1), db::Error);

    // A second inventory of the same item and date; deleting the first
    // leaves the second's adjustment.
    this->exec(QStringLiteral("DELETE FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"), {outro});
    // The first inventory has already brought the stock on that date to 10, so counting 12 posts
    // an adjustment of 2.
    almoxarifado::InserirLinhaInventario(this->d, outro, QStringLiteral("A0001"), 12);
    almoxarifado::ExecutarInventario(this->d, outro, QStringLiteral("ANA"));
    EXPECT_DOUBLE_EQ(this->estoque("A0001", this->dia(10)), 12);
    almoxarifado::ExcluirInventario(this->d, k);
    EXPECT_FALSE(almoxarifado::LerInventario(this->d, k));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ?"), {k}), 0);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ?"), {outro}), 1);
    // Deleting the first inventory takes back its 2.5 but not the second's 2, so the stock is 9.5
    // and not the 12 that was counted. Later inventories are not recalculated.
    EXPECT_DOUBLE_EQ(this->estoque("A0001", this->dia(10)), 7.5 + 2);
}

TEST(InventarioAlmox, DifferenceRoundsToThreeDecimalsHalvesToEven)
{
    EXPECT_DOUBLE_EQ(almoxarifado::DiferencaInventario(10, 7.5), 2.5);
    EXPECT_DOUBLE_EQ(almoxarifado::DiferencaInventario(1, 0.3333333), 0.667);
    // 0.0625 is exact in binary, so this is a true half between 0.062 and 0.063, and the even last
    // digit wins.
    EXPECT_DOUBLE_EQ(almoxarifado::DiferencaInventario(0.0625, 0), 0.062);   // exact half: to even
    EXPECT_DOUBLE_EQ(almoxarifado::DiferencaInventario(0.0635, 0), 0.064);
    EXPECT_DOUBLE_EQ(almoxarifado::DiferencaInventario(2, 5), -3);
}

// ------------------------------------------------------------ keys in several processes

TYPED_TEST(DocumentosAlmox, KeysOfExitsAndConfirmedEntriesInSeveralProcesses)
{
    // Fifteen orders of one released unit each, to be shared by three child processes that confirm
    // five apiece.
    for (int i = 0; i < 15; ++i) {
        const QString k = this->pedido();
        const qint64 l = almoxarifado::InserirLinhaPedido(this->d, k, QStringLiteral("A0001"), 1, Currency::fromInt(1));
        EXPECT_GT(l, 0);
    }
    // The environment tells the children which back-end to use and where this test's database is,
    // so all of them work on the same data.
    const QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The child is this same test program, limited by the filter to the one test written for
        // that role.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocumentosAlmoxFilho.*")});
        ASSERT_TRUE(p->waitForStarted());
        // The children are started before any of them is waited for, since they must run at the
        // same time to compete for keys.
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        // The child's output becomes the failure message, which is why the child prints its
        // errors. A skipped child would also exit with 0, so the counts below are what prove that
        // the work was done.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    // Fifteen distinct keys with 00015 as the highest mean that no number was given twice and none
    // was left out.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM SaidaAlmoxarifado")), 15);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MAX(Chave) FROM SaidaAlmoxarifado")).toString(), u"00015");
    // Every order confirmed once, each into its own entry.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Chave) FROM EntradaAlmoxarifado")), 15);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(DISTINCT Pedido) FROM EntradaAlmoxarifado")), 15);
    // One stock row per confirmed order. The exits add none because the children create them
    // without lines.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado")), 15);
}

// Run only as a child of the test above: five exits and five confirmations.
TEST(DocumentosAlmoxFilho, CriaSaidasEConfirma)
{
    db::Database d(QStringLiteral("TesteFilhoDocAlmox"));
    QString erro;
    // False without an error text means the program was not started as a child, for example in a
    // normal full run, and the test is skipped. With an error text the database could not be
    // opened, which is a failure.
    if (!coreteste::AbrirBancoFilho(d, &erro)) {
        if (!erro.isEmpty()) FAIL() << erro.toStdString();
        GTEST_SKIP() << "só como processo filho";
    }
    // This test has no fixture to declare the tables, and the declarations made in the parent
    // process do not exist in this one.
    stock::DeclararTabelas();
    // An error is printed and recorded but does not end the loop, so the remaining exits are still
    // tried.
    for (int i = 0; i < 5; ++i) {
        try {
            almoxarifado::NovaSaida(d, QStringLiteral("FILHO"), QDate(2026, 3, 1));
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
            ADD_FAILURE() << e.what();
        }
    }
    int confirmados = 0;
    // Losing an order to another process uses up an attempt without counting as a confirmation.
    // The limit of 40 keeps the loop from running without end if orders can no longer be
    // confirmed.
    for (int tentativa = 0; confirmados < 5 && tentativa < 40; ++tentativa) {
        try {
            // The next open order that still has something released.
            QString k;
            {
                // All children ask for the lowest open order, so they tend to pick the same one,
                // which is the conflict this test wants. The block ends the read before the
                // confirmation starts.
                db::sql::Statement st = db::sql::exec(
                    d, QStringLiteral("SELECT MIN(Chave1) FROM EstoquePedidoAlmoxarifado WHERE Liberado > 0"));
                if (st->next()) k = st->value(0).toString();
            }
            // MIN over no rows still returns a row, holding null, so an empty key and not a
            // missing row marks the end of the work.
            if (k.isEmpty()) break;
            if (almoxarifado::PreparaCompra(d, k, QDate(2026, 3, 2)).resultado == almoxarifado::ResultadoConfirmacao::Confirmado)
                ++confirmados;
        } catch (const db::Stale&) {
            // Another process confirmed that order first: the next one.
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
            ADD_FAILURE() << e.what();
        }
    }
    d.close();
}
