// One fixture holding every movement kind of both stocks, passed through
// every reader of the stock on every back-end: the sums of core, the lots of
// production and their dialog, the product's list of lots, the production
// requirement and scheduling, the fiscal stock and the comparison, the
// accounting closing, the register listings, and the warehouse item, stock
// report, tracking, purchase suggestion, inventory and cost update. Each
// figure is written as a line of text so that one table shows them all.
#include "core/SaldoEstoque.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/FechamentoContabil.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "registrations/ListagensCadastros.h"
#include "sales/TabelasVendas.h"
#include "stock/Almoxarifado.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/Armazenamento.h"
#include "stock/EstoqueFiscal.h"
#include "stock/ImpressosProducao.h"
#include "stock/ListasProduto.h"
#include "stock/LotesProducao.h"
#include "stock/NecessidadeProducao.h"
#include "stock/RelatoriosAlmoxarifado.h"
#include "stock/TabelasEstoque.h"

#include <gtest/gtest.h>

using bancoteste::Todos;

namespace {

// Twelve significant digits hide the binary noise of summed doubles yet keep the smallest fixture
// amounts: 147.00145 prints in full, 0.0005 stays in plain notation and 132 prints without
// decimals.
QString num(double v) { return QString::number(v, 'g', 12); }

}

// The back-end type is the template parameter, so members of the base are reached through this->,
// without which the compiler would not look them up in a dependent base. SetUp writes the rows
// through mov and almox, and figuras then reads them back.
template <class B>
class LeitoresEstoque : public coreteste::BancoAplicacao<B> {
protected:
    LeitoresEstoque()
        : coreteste::BancoAplicacao<B>(
              {sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas, receivables::DeclararTabelas}, true)
    {
    }
    // A moment in March 2026, at midnight unless an hour is given. Rows with an hour test that a
    // reader limited to a day takes in the whole day and not just its first instant.
    static QDateTime dia(int d, int h = 0, int m = 0) { return QDateTime(QDate(2026, 3, d), QTime(h, m)); }
    // One row of `Estoque`.
    void mov(const char* chave, const char* tipo, const char* produto, double q, double volumes, const QDateTime& data,
             const char* cancelado, const char* er, const char* faturado = "", const char* lote = nullptr,
             const char* armazenamento = nullptr)
    {
        // A null pointer becomes a null QVariant and so NULL in the column, whereas "" is stored
        // as an empty string. Lot L2 needs both forms of Armazenamento. Preco is fixed at 1.0,
        // apart from the products' Custo of 2.0, so a value worked out from the wrong one shows.
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave}, {"Tipo", estoque::TipoGravado(QString::fromUtf8(tipo))}, {"Produto", produto},
                       {"Quantidade", q}, {"Unidade", volumes}, {"Data", data}, {"Cancelado", cancelado}, {"ER", er},
                       {"Faturado", faturado}, {"Lote", lote ? QVariant(lote) : QVariant()},
                       {"Armazenamento", armazenamento ? QVariant(armazenamento) : QVariant()}, {"Preco", 1.0}});
    }
    // One row of `EstoqueAlmoxarifado`.
    void almox(const char* chave, const char* tipo, const char* produto, double q, const QDateTime& data, const char* cancelado)
    {
        // Unlike mov, the kind goes in as given, without TipoGravado.
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", chave}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto}, {"Quantidade", q},
                       {"Preco", 2.0}, {"Data", data}, {"Cancelado", cancelado}});
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base's SetUp only returns from that function, so without this check
        // the inserts below would still run on a skipped test.
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES ANDORINHA"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Insumos"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}});
        // P1 carries the movements, P2 gets only a cancelled one and P3 none. That separates
        // readers that leave out a product without live rows from those that list it with zero.
        for (const char* p : {"P1", "P2", "P3"})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Descricao", QStringLiteral("PRODUTO %1").arg(QLatin1String(p))}, {"Grupo", "0001"},
                           {"Codigo", "00001"}, {"Custo", 2.0}, {"Minimo", 1000.0}, {"Servico", "F"}, {"Inativo", "F"},
                           {"ExcluirTabela", "F"}});

        // The sales stock of P1, one row of every kind; 10 March is the day
        // the readers at a date look at.
        mov("AMort", "AMorto", "P1", 50, 5, dia(1), "F", "T");                    // archive opening row
        // The key matches the Compras row inserted below, which gives this entry its supplier and
        // issue date.
        mov("C0001", "Entrada", "P1", 100, 10, dia(2), "F", "T");                 // purchase entry
        // With the -2 of 11 March in the same lot and place, L1 stands at 10 up to the 10th and at
        // 8 without a date limit.
        mov("000001", "Produção", "P1", 10, 1, dia(3), "F", "T", "", "L1", "A1"); // produced lot
        // The two rows of L2 differ in place (NULL here, empty in the next) and in day. Readers
        // must merge them into one lot of 4 + 1 = 5, and LotesEmEstoque dates it by the earlier
        // row, 3 March.
        mov("000003", "Produção", "P1", 4, 0, dia(3, 9), "F", "F", "", "L2");     // a lot in no place...
        mov("000003", "Produção", "P1", 1, 0, dia(4), "F", "F", "", "L2", "");    // ...and in the empty one
        // Small enough for SaldosPorLote, LotesEmEstoque and the list of lots to drop it, while
        // LotesParaConsumo and the plain sums keep it.
        mov("000004", "Produção", "P1", 0.0005, 0, dia(4), "F", "F", "", "L3", "A2");   // a remainder
        // The list of lots shows this one, but SaldosPorLote and LotesEmEstoque do not. Changing a
        // threshold in one of those readers therefore moves a line of the expected table. L4 also
        // has no row in Lotes, so it has no expiry date.
        mov("000005", "Produção", "P1", 0.00095, 0, dia(4), "F", "F", "", "L4", "A1");  // between the thresholds
        mov("Fraca", "Fração", "P1", 8, 1, dia(4), "T", "F");                      // fractioned, cancelled
        // Mark R is neither live nor cancelled: Armazens shows A3=6, while SaldosPorArmazenamento
        // has no A3 and the product's balance leaves the 6 out.
        mov("Fraca", "Fração", "P1", 6, 2, dia(4), "R", "F", "", nullptr, "A3");   // reserved in a place
        // The amount is large so that a slip stands out: a reader that merely excluded T, instead
        // of requiring F, would give 1147.00145 for P1.
        mov("X0001", "Entrada", "P1", 1000, 0, dia(4), "", "T");                   // no mark: counts nowhere
        mov("V0001", "Saída2", "P1", -30, -3, dia(5), "F", "T", "1");              // freight document
        mov("V0003", "Saída2", "P1", -7, -1, dia(6), "T", "T", "1");               // cancelled document
        mov("Cadas", "Balanço", "P1", 2, 0, dia(7), "F", "T");                     // register adjustment
        // The loan rows net to -3. With the transfers, which cancel out, and the sale of -5, they
        // make the -8 of the group without lot or fiscal mark.
        mov("Empre", "Empréstimo", "P1", -4, 0, dia(8), "F", "F", "7");            // loan out
        mov("Empre", "Empréstimo", "P1", 1, 0, dia(9), "F", "F", "6");             // loan back
        // Pending and confirmed transfers both count, -3 + 3 = 0. A reader that skipped the
        // pending one would give 132.00145 up to the 10th instead of 129.00145.
        mov("T0001", "Transferência", "P1", -3, 0, dia(9), "F", "F", "S");         // transfer out, pending
        mov("T0002", "Transferência", "P1", 3, 0, dia(9), "F", "F", "9");          // transfer in, confirmed
        // Comparing Data with midnight of the 10th would lose this row and give 134.00145 instead
        // of 129.00145.
        mov("V0002", "Saída", "P1", -5, -1, dia(10, 15, 30), "F", "F", "1");       // counter sale, same day, with a time
        mov("000002", "Produção", "P1", -2, 0, dia(11), "F", "T", "", "L1", "A1"); // after the day
        // No Compras row has this key, so the last-purchase listing still shows C0001, with
        // 02/03/26 and 100, although this entry is later.
        mov("C0002", "Entrada", "P1", 20, 2, dia(12), "F", "T");                   // after the day
        mov("C0003", "Entrada", "P2", 9, 1, dia(2), "T", "T");                     // P2: only a cancelled row
        this->inserir(QStringLiteral("Compras"), {{"Chave", "C0001"}, {"Fornecedor", "00001"}, {"Emissao", dia(2)}});
        // L1 was produced first but expires after L2, so LotesParaConsumo, which lists L2 before
        // L1, is seen to follow the expiry date and not the production date.
        this->inserir(QStringLiteral("Lotes"), {{"Produto", "P1"}, {"Lote", "L1"}, {"Validade", dia(30)}});
        this->inserir(QStringLiteral("Lotes"), {{"Produto", "P1"}, {"Lote", "L2"}, {"Validade", dia(20)}});
        // The lot is registered without an expiry date: LotesParaConsumo puts it last, with an
        // empty date.
        this->inserir(QStringLiteral("Lotes"), {{"Produto", "P1"}, {"Lote", "L3"}});
        // The production requirement and schedule over the three products.
        for (const char* p : {"P1", "P2", "P3"})
            this->inserir(QStringLiteral("NecessidadeProducao"),
                          {{"Execucao", "X"}, {"Produto", p}, {"Quantidade", -1.0}, {"PAcabado", "F"}});

        // The warehouse: item A1 with every kind, A2 with a cancelled entry
        // only, A3 without rows.
        for (const char* p : {"A1", "A2", "A3"})
            this->inserir(QStringLiteral("ProdutosAlmoxarifado"),
                          {{"Produto", p}, {"Descricao", QStringLiteral("Item %1").arg(QLatin1String(p))}, {"Custo", 2.5},
                           {"Servico", "F"}, {"Fornecedor", "00001"}, {"Minimo", 60.0}, {"Grupo", "0001"}});
        // The header of entry 00002, whose two item rows below are both cancelled. The same key is
        // passed to AtualizarCusto in figuras.
        this->inserir(QStringLiteral("EntradaAlmoxarifado"),
                      {{"Chave", "00002"}, {"Fornecedor", "00001"}, {"Data", dia(6)}, {"Chegada", dia(6)}, {"ER", "F"}});
        almox("00001", "Entrada", "A1", 50, dia(2), "F");            // entry
        // A reader that counted unmarked rows would give 149.5 for A1 instead of 49.5.
        almox("00009", "Entrada", "A1", 100, dia(4), "");            // no mark: counts nowhere
        // Keys repeat across kinds: 00001 is an entry, an exit and an adjustment here, so Chave1
        // identifies a movement only together with Tipo.
        almox("00001", "Saída", "A1", -12, dia(5), "F");             // exit
        almox("00002", "Entrada", "A1", 30, dia(6), "T");            // cancelled entry
        almox("00002", "Entrada", "A2", 9, dia(6), "T");             // (A2's only row)
        almox("00003", "Saída", "A1", -6, dia(7), "T");              // cancelled exit
        // Being positive, the adjustment falls in the entry column of the stock report: 2.5 + 5 =
        // 7.5.
        almox("00001", "Balanço", "A1", 2.5, dia(8), "F");           // inventory adjustment
        almox("00003", "Entrada", "A1", 5, dia(10), "F");            // confirmed order, on the day
        // If the 10th were cut at midnight this exit would be missed, and A1 would stand at 45.5
        // instead of 42.5.
        almox("00002", "Saída", "A1", -3, dia(10, 14), "F");         // exit on the day, with a time
        almox("00005", "Entrada", "A1", 7, dia(15), "F");            // after the day
    }
    QStringList figuras();
};
TYPED_TEST_SUITE(LeitoresEstoque, Todos);

// Calls the readers in a fixed order and turns each result into labelled lines, so a difference
// names the reader it comes from. The order matters beyond the text: the inventory near the end
// writes to the warehouse stock, so the readers expecting A1 at 42.5 must run before it.
template <class B>
QStringList LeitoresEstoque<B>::figuras()
{
    db::Database& d = this->d;
    const QDate dia10(2026, 3, 10);
    QStringList r;
    // ---- core
    r << "SaldoProduto P1: " + num(estoque::SaldoProduto(d, "P1").quantidade) + " / " +
             num(estoque::SaldoProduto(d, "P1").volumes);
    r << "SaldoProduto P1 até 10: " + num(estoque::SaldoProduto(d, "P1", {dia10}).quantidade);
    // The second option keeps only rows with ER = T: 50 + 100 + 10 - 30 + 2 = 132.
    r << "SaldoProduto P1 fiscal até 10: " + num(estoque::SaldoProduto(d, "P1", {dia10, true}).quantidade);
    {
        // The result holds only products with a live row, so P2 and P3 are missing rather than
        // zero. The keys are sorted because the text must not depend on the container's order.
        const auto s = estoque::SaldosProdutos(d, {"P1", "P2", "P3"});
        QStringList k = s.keys();
        k.sort();
        r << "SaldosProdutos: " + k.join(u',');
        const auto t = estoque::SaldosTodosProdutos(d);
        r << "SaldosTodosProdutos P1: " + num(t.value("P1").quantidade) + " P2 presente: " + (t.contains("P2") ? "sim" : "não");
        r << "QuantidadesTodosProdutos até 10 P1: " + num(estoque::QuantidadesTodosProdutos(d, {dia10}).value("P1"));
    }
    // Groups split by lot, place and fiscal mark must add up to the product's dated balance: -8 +
    // 122 + 10 + 5 + 0.0005 + 0.00095 = 129.00145. A null lot is written as (sem) to tell it from
    // an empty one.
    for (const auto& l : estoque::SaldosProdutosLotes(d, {dia10}))
        if (l.produto == u"P1")
            r << "SaldosProdutosLotes até 10: " + (l.lote.isNull() ? "(sem)" : l.lote) + "/" + l.armazenamento
                     + (l.fiscal ? " fiscal" : "") + "=" + num(l.saldo.quantidade) + " / " + num(l.saldo.volumes);
    for (const auto& l : estoque::SaldosPorLote(d, "P1"))
        r << "SaldosPorLote: " + l.lote + "/" + l.armazenamento + "=" + num(l.saldo.quantidade);
    // Rows without a place, such as those of L2, give no line here. A1 adds L1 and L4: 10 - 2 +
    // 0.00095 = 8.00095.
    for (const auto& a : estoque::SaldosPorArmazenamento(d, "P1"))
        r << "SaldosPorArmazenamento: " + a.armazenamento + "=" + num(a.saldo.quantidade);
    for (const auto& a : armazenamento::Armazens(d, "P1"))
        r << "Armazens: " + a.armazenamento + "=" + num(a.saldo.quantidade);
    // ---- production
    for (const auto& l : producao::LotesParaConsumo(d, "P1"))
        r << "LotesParaConsumo: " + l.lote + "=" + num(l.estoque) + " " + l.data.toString(Qt::ISODate);
    for (const auto& l : producao::LotesEmEstoque(d, "P1"))
        r << "LotesEmEstoque: " + l.lote + "/" + l.armazenamento + "=" + num(l.estoque) + " " + l.data.toString(Qt::ISODate);
    // The last argument is the day from which the last column counts the days to expiry: from 1
    // March, L2 has 19 and L1 has 29. L4, with no date, shows 0.
    for (const QVariantList& l : listasproduto::Linhas(d, listasproduto::Lista::Lotes, "P1", QDate(2026, 3, 1))) {
        QStringList c;
        for (const QVariant& v : l) c << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
        r << "Lista de lotes: " + c.join(u';');
    }
    // X is the Execucao given to the three requirement rows in SetUp. This reader and the schedule
    // below list P2 and P3 with 0 instead of leaving them out.
    for (const auto& m : producao::LerNecessidade(d, d, "X").materiasPrimas)
        r << "Necessidade: " + m.produto + "=" + num(m.estoque);
    for (const auto& l : producao::ResultadoProgramacao(d, d, "X")) r << "Programação: " + l.produto + "=" + num(l.estoque);
    // ---- fiscal stock
    for (auto tipo : {estoquefiscal::TipoEstoque::Total, estoquefiscal::TipoEstoque::AcimaDeZero}) {
        // Both kinds give only P1, with its fiscal 132. The number in the label is the enum's
        // value, so renumbering TipoEstoque changes the expected text.
        report::MemoryDataSource f = estoquefiscal::LerEstoqueData(d, dia10, tipo);
        for (f.first(); !f.eof(); f.next())
            r << "Estoque na data " + QString::number(int(tipo)) + ": " + f.value("Produto").toString() + "=" +
                     num(f.value("Estoque").toDouble());
    }
    {
        // Estoque is the fiscal balance and Estoque2 that of all live rows, hence 132 / 129.00145.
        // P2 and P3 appear here with zeros, unlike in the reader above.
        report::MemoryDataSource f = estoquefiscal::LerComparativo(d, dia10);
        for (f.first(); !f.eof(); f.next())
            r << "Comparativo: " + f.value("Produto").toString() + "=" + num(f.value("Estoque").toDouble()) + " / " +
                     num(f.value("Estoque2").toDouble());
    }
    // ---- accounting closing: the stock at cost 2.00 at two dates
    {
        // The earlier date gives estoqueAnterior, with the 5th itself included: 135.00145 x 2.00 =
        // 270.0029. The later one gives 129.00145 x 2.00 = 258.0029. The raw values count
        // ten-thousandths, so they read 2700029 and 2580029. A missing sum would print as zero.
        const auto c = finance::fechamento::Calcular(d, QDate(2026, 3, 5), dia10);
        r << "Fechamento: " + QString::number(c.somas.estoque.value_or(Currency()).raw()) + " anterior " +
                 QString::number(c.somas.estoqueAnterior.value_or(Currency()).raw());
    }
    // ---- register listings (the printed lines of P1)
    const auto linhasP1 = [](const registrations::Listagem& l) {
        // Keeps the lines with P1 as the first field or an inner one. The semicolons stop a longer
        // code that merely begins with P1 from matching.
        QStringList x;
        for (const QString& t : l->textLines())
            if (t.startsWith(u"P1;") || t.contains(u";P1;")) x << t;
        return x.join(u'|');
    };
    // The listings round for print: 147.00145 appears as 147,001 here and by supplier, and as 147
    // in the last-purchase one.
    r << "Por grupo: " + linhasP1(registrations::ListagemProdutosPorGrupo(d, report::DadosEmpresa(), "Produto"));
    r << "Última compra: " + linhasP1(registrations::ListagemProdutosUCompra(d, report::DadosEmpresa(), "Produto"));
    r << "Por fornecedor: " + linhasP1(registrations::ListagemProdutoFornecedor(d, report::DadosEmpresa(), "00001", "Papelaria Sul"));
    // ---- warehouse
    r << "EstoqueItem A1: " + num(almoxarifado::EstoqueItem(d, "A1")) + " até 10: " + num(almoxarifado::EstoqueItem(d, "A1", dia10)) +
             " até 9: " + num(almoxarifado::EstoqueItem(d, "A1", dia10.addDays(-1))) + " A2: " + num(almoxarifado::EstoqueItem(d, "A2"));
    // The second date closes the previous balance and is itself included in it: 50 - 12 = 38 up to
    // the 5th, then +7.5 and -3 give 42.5. Only A1 gets a line.
    for (const auto& l : almoxarifado::LerTotalEstoque(d, dia10, QDate(2026, 3, 5), almoxarifado::GruposNenhum, false))
        r << "Total de estoque: " + l.produto + " " + num(l.anterior) + " +" + num(l.entrada) + " " + num(l.saida) + " = " + num(l.atual);
    {
        // Tracking starts on its first date, so the 6th is passed here to get the same 38 that the
        // report above gets with the 5th. The three movements add 2.5 + 5 - 3 = 4.5, which again
        // leads to 42.5.
        const auto t = almoxarifado::LerRastreamento(d, "A1", QDate(2026, 3, 6), dia10, {});
        double soma = 0;
        for (const auto& m : t.movimentos) soma += m.quantidade;
        r << "Rastreamento: anterior " + num(t.anterior) + ", " + QString::number(t.movimentos.size()) + " linhas, soma " + num(soma);
    }
    // The minimum of 60 set in SetUp is above A1's 49.5 and the zeros of A2 and A3, and all three
    // are listed.
    for (const auto& s : almoxarifado::SugestaoCompra(d)) r << "Sugestão: " + s.produto + "=" + num(s.estoque);
    r << "Custo atualizado: " + QString::number(almoxarifado::AtualizarCusto(d, "00002"));
    {
        // The key returned here ties the counted lines to the inventory. Executing it posts the
        // difference between count and stock at its date: A1 counted at 40 against 42.5 gives
        // -2.5, and A3 counted at 1 against 0 gives 1.
        const QString k = almoxarifado::NovoInventario(d, dia10);
        almoxarifado::InserirLinhaInventario(d, k, "A1", 40);
        almoxarifado::InserirLinhaInventario(d, k, "A3", 1);
        almoxarifado::ExecutarInventario(d, k, "ANA");
        db::sql::Statement st = db::sql::exec(
            d, QStringLiteral("SELECT Produto, EstQuantidade, ConcQuantidade FROM BalancoProdutosAlmoxarifado WHERE Chave = ? "
                              "ORDER BY Produto"),
            {k});
        // Trimming removes any padding that a fixed-width column adds to the code on some
        // back-ends.
        while (st->next())
            r << "Inventário: " + st->value(0).toString().trimmed() + " estoque " + num(st->value(1).toDouble()) + " ajuste " +
                     num(st->value(2).toDouble());
        // Reading the balance again proves that the adjustment reached the stock and counts on the
        // inventory's own day: 42.5 - 2.5 = 40.
        r << "EstoqueItem A1 após o inventário, até 10: " + num(almoxarifado::EstoqueItem(d, "A1", dia10));
    }
    return r;
}

// Every reader's figure on the fixture. Of P1's rows the live ones sum to
// 147.00145 (129.00145 up to the 10th, the sale of 15:30 that day included;
// 132 of them fiscal); the cancelled, fractioned and unmarked rows count
// nowhere, the reserved one only in its storage place. A1's live rows sum to
// 49.5, 38 up to the 5th, 42.5 up to the 10th with the exit of 14:00.
TYPED_TEST(LeitoresEstoque, EveryReaderOnOneFixture)
{
    // The lists are compared whole and in order, so a reader added to figuras needs its lines here
    // at the same position.
    const QStringList esperado = {
        QStringLiteral("SaldoProduto P1: 147.00145 / 14"),
        QStringLiteral("SaldoProduto P1 até 10: 129.00145"),
        QStringLiteral("SaldoProduto P1 fiscal até 10: 132"),
        QStringLiteral("SaldosProdutos: P1"),
        QStringLiteral("SaldosTodosProdutos P1: 147.00145 P2 presente: não"),
        QStringLiteral("QuantidadesTodosProdutos até 10 P1: 129.00145"),
        // By lot, place and fiscal mark, with the volumes (the archive's groups).
        QStringLiteral("SaldosProdutosLotes até 10: (sem)/=-8 / -1"),
        QStringLiteral("SaldosProdutosLotes até 10: (sem)/ fiscal=122 / 12"),
        QStringLiteral("SaldosProdutosLotes até 10: L1/A1 fiscal=10 / 1"),
        QStringLiteral("SaldosProdutosLotes até 10: L2/=5 / 0"),
        QStringLiteral("SaldosProdutosLotes até 10: L3/A2=0.0005 / 0"),
        QStringLiteral("SaldosProdutosLotes até 10: L4/A1=0.00095 / 0"),
        QStringLiteral("SaldosPorLote: L1/A1=8"),
        QStringLiteral("SaldosPorLote: L2/=5"),
        QStringLiteral("SaldosPorArmazenamento: A1=8.00095"),
        QStringLiteral("SaldosPorArmazenamento: A2=0.0005"),
        QStringLiteral("Armazens: A1=8.00095"),
        QStringLiteral("Armazens: A2=0.0005"),
        QStringLiteral("Armazens: A3=6"),
        QStringLiteral("LotesParaConsumo: L2=5 2026-03-20"),
        QStringLiteral("LotesParaConsumo: L1=8 2026-03-30"),
        QStringLiteral("LotesParaConsumo: L3=0.0005 "),
        QStringLiteral("LotesEmEstoque: L1/A1=8 2026-03-03"),
        QStringLiteral("LotesEmEstoque: L2/=5 2026-03-03"),
        QStringLiteral("Lista de lotes: L4;A1;;0.00095;0"),
        QStringLiteral("Lista de lotes: L2;;2026-03-20;5;19"),
        QStringLiteral("Lista de lotes: L1;A1;2026-03-30;8;29"),
        QStringLiteral("Necessidade: P1=147.00145"),
        QStringLiteral("Necessidade: P2=0"),
        QStringLiteral("Necessidade: P3=0"),
        QStringLiteral("Programação: P1=147.00145"),
        QStringLiteral("Programação: P2=0"),
        QStringLiteral("Programação: P3=0"),
        QStringLiteral("Estoque na data 4: P1=132"),
        QStringLiteral("Estoque na data 1: P1=132"),
        QStringLiteral("Comparativo: P1=132 / 129.00145"),
        QStringLiteral("Comparativo: P2=0 / 0"),
        QStringLiteral("Comparativo: P3=0 / 0"),
        QStringLiteral("Fechamento: 2580029 anterior 2700029"),
        QStringLiteral("Por grupo: P1;PRODUTO P1;;;2,00;;;147,001;;"),
        QStringLiteral("Última compra: P1;PRODUTO P1;147;02/03/26;100;1,00;;;;;;"),
        QStringLiteral("Por fornecedor: P1;PRODUTO P1;;;147,001"),
        QStringLiteral("EstoqueItem A1: 49.5 até 10: 42.5 até 9: 40.5 A2: 0"),
        QStringLiteral("Total de estoque: A1 38 +7.5 -3 = 42.5"),
        QStringLiteral("Rastreamento: anterior 38, 3 linhas, soma 4.5"),
        QStringLiteral("Sugestão: A1=49.5"),
        QStringLiteral("Sugestão: A2=0"),
        QStringLiteral("Sugestão: A3=0"),
        QStringLiteral("Custo atualizado: 1"),
        QStringLiteral("Inventário: A1 estoque 42.5 ajuste -2.5"),
        QStringLiteral("Inventário: A3 estoque 0 ajuste 1"),
        QStringLiteral("EstoqueItem A1 após o inventário, até 10: 40"),
    };
    const QStringList f = this->figuras();
    // On a mismatch the whole actual list is printed one figure per line, which can be set against
    // the table above.
    EXPECT_EQ(f, esperado) << f.join(u'\n').toStdString();
}
