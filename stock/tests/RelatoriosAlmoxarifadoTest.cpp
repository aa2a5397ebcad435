// The warehouse reports on every back-end: stock at two dates by item and
// group, the three forms of the entries report and the tracking of one item
// with its opening balance, with their parameter windows.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/RelatoriosAlmoxarifado.h"
#include "stock/TabelasEstoque.h"
#include "TextoRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

using bancoteste::Todos;
using estoqueteste::LinhaQueComeca;

// Every test starts from the same small warehouse, loaded in SetUp through the helpers `item`,
// `entrada` and `linha`, and the figures expected further down are worked out from those rows.
// A0001, for instance, receives 10 and 4 and gives out 3, so it ends at 11. Changing a quantity,
// price or date here shifts the expected values of several tests at once.
template <class B>
class RelatoriosAlmox : public coreteste::BancoAplicacao<B> {
protected:
    RelatoriosAlmox() : coreteste::BancoAplicacao<B>({sales::DeclararTabelas, stock::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here; otherwise the inserts below would run for a test that is not going to take place.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "TRANSPORTES ANDORINHA"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0001"}, {"Descricao", "Adesivos"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0002"}, {"Descricao", "Papelaria"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Papelaria Sul"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00002"}, {"RazaoSocial", "Atacado Norte"}});
        this->inserir(QStringLiteral("CFOP"), {{"Chave", "01"}, {"CFOP", "1.556"}, {"Natureza", "Compra para consumo"}});
        // The item's cost of 2,50 differs from both entry prices, 2,00 and 3,00, so a stock value
        // of 27,50 for 11 pieces can only come from the cost.
        item("A0001", "Cola", "0001", 2.5);
        item("A0002", "Papel", "0002", 4);
        item("A0003", "Tinta", "0002", 1);   // moves only after the current date
        item("A0004", "Zerado", "", 1);       // in and out again: stock 0
        item("A0005", "Parado", "0001", 1);   // never moves

        // Entry 00001: emitted 2 March, arrived 5 March, with a CFOP.
        entrada("00001", "00001", dia(2), dia(5), "01", 1.0, 10);
        // The line carries the emission day, 2 March, although the goods arrived on the 5th. An
        // opening stock that includes these 10 pieces on 4 March therefore shows that the sums go
        // by the movement's date.
        linha("00001", "Entrada", "A0001", 10, 2.0, dia(2), "L1", 10);
        linha("00001", "Entrada", "A0002", 5, 4.0, dia(2));
        // Entry 00002: confirmed from an order, without a CFOP, 3 March.
        entrada("00002", "00002", dia(3), dia(3), "", 0, 0);
        linha("00002", "Entrada", "A0001", 4, 3.0, dia(3), "L2");
        // Entry 00003: cancelled.
        entrada("00003", "00001", dia(4), dia(4), "01", 0, 0, dia(6));
        // Both halves are marked as cancelled, the head with a date and the line with "T".
        linha("00003", "Entrada", "A0001", 7, 2.0, dia(4), "", 0, "T");
        // An exit of A0001, the moves of A0004, a late entry of A0003.
        linha("00001", "Saída", "A0001", -3, 2.5, dia(6), "L1");
        // Keys 00009 and 00010 have no head in EntradaAlmoxarifado: the stock sums count these
        // lines all the same, while the entries reports do not list them.
        linha("00009", "Entrada", "A0004", 2, 1.0, dia(1));
        // Exits reuse the keys of entries: this one shares 00002 and the exit of A0001 shares
        // 00001. A report that joined lines to heads by key alone would list these exits as
        // purchases.
        linha("00002", "Saída", "A0004", -2, 1.0, dia(8));
        linha("00010", "Entrada", "A0003", 9, 1.0, dia(20));
    }
    QDate dia(int d) { return QDate(2026, 3, d); }
    void item(const char* codigo, const char* descricao, const char* grupo, double custo)
    {
        this->inserir(QStringLiteral("ProdutosAlmoxarifado"), {{"Produto", codigo}, {"Descricao", descricao}, {"Grupo", grupo},
                                                               {"Custo", custo}, {"Servico", "F"}, {"Unidade", "UN"}});
    }
    // `descontoValor` is an amount and `descontoPer` a percentage, and an entry may have both. An
    // empty `cfop` or an invalid `cancelado` leaves that column out of the insert instead of
    // writing an empty value.
    void entrada(const char* chave, const char* fornecedor, const QDate& data, const QDate& chegada, const char* cfop,
                 double descontoValor, double descontoPer, const QDate& cancelado = {})
    {
        bancoteste::Valores v{{"Chave", chave},         {"Fornecedor", fornecedor},     {"Documento", QStringLiteral("NF%1").arg(chave)},
                              {"Data", data},           {"Chegada", chegada},           {"DescontoValor", descontoValor},
                              {"DescontoPer", descontoPer}};
        if (*cfop) v.insert(QStringLiteral("CFOP"), cfop);
        if (cancelado.isValid()) v.insert(QStringLiteral("Cancelado"), cancelado);
        this->inserir(QStringLiteral("EntradaAlmoxarifado"), v);
    }
    // The quantity is signed, so an exit is passed as a negative number. `cancelado` is the text
    // "F" or "T" here, unlike the head, where the column of the same name holds a date.
    void linha(const char* chave, const char* tipo, const char* produto, double q, double preco, const QDate& data,
               const char* lote = "", double ipi = 0, const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("EstoqueAlmoxarifado"),
                      {{"Chave1", chave}, {"Tipo", QString::fromUtf8(tipo)}, {"Produto", produto}, {"Quantidade", q},
                       {"Preco", preco}, {"IPI", ipi}, {"ICMS", 12.0}, {"Data", data}, {"Lote", lote},
                       {"Historico", QStringLiteral("Mov %1").arg(chave)}, {"Documento", chave}, {"Cancelado", cancelado}});
    }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as which
    // items are present.
    QStringList produtos(const QList<almoxarifado::LinhaTotalEstoque>& l)
    {
        QStringList r;
        for (const auto& x : l) r << x.produto;
        return r;
    }
};
TYPED_TEST_SUITE(RelatoriosAlmox, Todos);

TYPED_TEST(RelatoriosAlmox, StockAtTwoDates)
{
    // The current date goes before the earlier one here, the reverse of the report's constructor
    // below. GruposNenhum lists items whether or not they have a group.
    const auto nenhum = almoxarifado::LerTotalEstoque(this->d, this->dia(10), this->dia(4), almoxarifado::GruposNenhum, false);
    // A0003 moves only after the current date; A0005 never moved.
    ASSERT_EQ(this->produtos(nenhum), (QStringList{"A0001", "A0002", "A0004"}));
    // The cancelled entry counts nowhere.
    EXPECT_DOUBLE_EQ(nenhum[0].anterior, 14);
    // Both valid entries are dated before the 4th, so they are already inside the opening 14 and
    // only the exit of the 6th is left as a move between the dates.
    EXPECT_DOUBLE_EQ(nenhum[0].entrada, 0);
    EXPECT_DOUBLE_EQ(nenhum[0].saida, -3);
    EXPECT_DOUBLE_EQ(nenhum[0].atual, 11);
    // 11 pieces × 2,50, compared as an exact decimal and not as a double.
    EXPECT_EQ(nenhum[0].totalCusto(), *Exact::parse(QStringLiteral("27,5")));
    // Index 2 is A0004: 2 in on 1 March and 2 out on the 8th. It stays in the list at zero because
    // the last argument is false.
    EXPECT_DOUBLE_EQ(nenhum[2].anterior, 2);
    EXPECT_DOUBLE_EQ(nenhum[2].saida, -2);
    EXPECT_DOUBLE_EQ(nenhum[2].atual, 0);
    // Entries between the dates; the zero line left out on request.
    const auto cedo = almoxarifado::LerTotalEstoque(this->d, this->dia(10), this->dia(1), almoxarifado::GruposNenhum, true);
    ASSERT_EQ(this->produtos(cedo), (QStringList{"A0001", "A0002"}));
    EXPECT_DOUBLE_EQ(cedo[0].anterior, 0);
    // With the earlier date moved back to the 1st, the same 14 pieces pass from the opening stock
    // to the entries; the current stock of 11 does not depend on that date.
    EXPECT_DOUBLE_EQ(cedo[0].entrada, 14);
    EXPECT_DOUBLE_EQ(cedo[0].atual, 11);

    // "Todos" needs a group (A0004 has none); one group keeps its items.
    const auto todos = almoxarifado::LerTotalEstoque(this->d, this->dia(10), this->dia(4), almoxarifado::GruposTodos, false);
    // A0005 does belong to Adesivos but never moved, so having a group is not enough to be listed.
    EXPECT_EQ(this->produtos(todos), (QStringList{"A0001", "A0002"}));
    EXPECT_EQ(todos[0].grupo, u"Adesivos");
    // The group is given by its description, not its code 0002. Moving the current date to the
    // 25th lets in the entry of A0003 dated the 20th.
    const auto papel = almoxarifado::LerTotalEstoque(this->d, this->dia(25), this->dia(4), QStringLiteral("Papelaria"), false);
    EXPECT_EQ(this->produtos(papel), (QStringList{"A0002", "A0003"}));

    // The layout: one header per item under "Todos", and the total.
    TFRel_EstoqueAlmoxarifado r({}, this->dia(4), this->dia(10), todos, true);
    const QStringList linhas = r.textLines();
    QStringList grupos;
    // The group's name is the third text of the header line; value(2) yields an empty string if
    // the line is shorter, which then shows up as a failed comparison.
    for (const QString& l : linhas)
        if (l.startsWith(QStringLiteral("Grupo:;"))) grupos << l.split(u';').value(2);
    EXPECT_EQ(grupos, (QStringList{"Adesivos", "Papelaria"})) << linhas.join(u'\n').toStdString();
    // A failed export comes back as text starting with "ERRO: ", so the checks below fail and
    // print the reason.
    const QString pdf = estoqueteste::TextoPdf(r);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Total de estoque - almoxarifado"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("04/03/2026 - 10/03/2026"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("47,50"))) << pdf.toStdString();   // 11 × 2,50 + 5 × 4,00
    estoqueteste::Foto(r, QStringLiteral("84-total-estoque"));
}

TYPED_TEST(RelatoriosAlmox, TheStockWindowAndItsZeroBox)
{
    TFPar_EstoqueAlmoxarifado w(this->d);
    EXPECT_EQ(w.Atual(), QDate::currentDate());
    EXPECT_EQ(w.Anterior(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(w.CBGrupos->currentText(), u"Nenhum");
    // Two fixed choices come before the groups read from the table, so the first real group is at
    // index 2.
    EXPECT_EQ(w.CBGrupos->itemText(1), u"Todos");
    EXPECT_EQ(w.CBGrupos->itemText(2), u"Adesivos");
    EXPECT_FALSE(w.CBOmitirZerados->isChecked());
    // Fixed days replace the defaults, which follow the day of the run, so that the result depends
    // on the fixture's rows alone.
    w.DTPInicio->setDate(this->dia(4));
    w.DTPFinal->setDate(this->dia(10));
    QStringList linhas;
    // Executar hands the finished report to `mostrar`, which here copies its lines instead of
    // showing it; the copy is what outlives the call.
    w.mostrar = [&](report::Report& r) { linhas = r.textLines(); };
    w.Executar();
    EXPECT_FALSE(LinhaQueComeca(linhas, QStringLiteral("A0004;")).isEmpty()) << linhas.join(u'\n').toStdString();
    estoqueteste::Foto(w, QStringLiteral("84-par-estoque"));

    TFPar_EstoqueAlmoxarifado w2(this->d);
    w2.DTPInicio->setDate(this->dia(4));
    w2.DTPFinal->setDate(this->dia(10));
    w2.CBOmitirZerados->setChecked(true);
    w2.mostrar = [&](report::Report& r) { linhas = r.textLines(); };
    w2.Executar();
    EXPECT_TRUE(LinhaQueComeca(linhas, QStringLiteral("A0004;")).isEmpty()) << linhas.join(u'\n').toStdString();
    // Guards the check before it: an empty report would also lack A0004.
    EXPECT_FALSE(LinhaQueComeca(linhas, QStringLiteral("A0001;")).isEmpty());
}

TYPED_TEST(RelatoriosAlmox, EntriesInThreeForms)
{
    // Synthetic by arrival: entry 00001 arrived on the 5th.
    const auto sint = almoxarifado::LerEntradasSintetico(this->d, this->dia(5), this->dia(5));
    ASSERT_EQ(sint.size(), 1);
    EXPECT_EQ(sint[0].documento, u"NF00001");
    EXPECT_EQ(sint[0].cfop, u"1.556");
    EXPECT_EQ(sint[0].fornecedor, u"Papelaria Sul");
    EXPECT_EQ(sint[0].subtotal, Exact(42));                      // 10 × 2 × 1,10 + 5 × 4
    // The percentage is taken on the full 42,00, giving 4,20, and the fixed 1,00 is added to it.
    // Taken after the fixed discount it would be 4,10 and the sum 5,10.
    EXPECT_EQ(sint[0].descontos, *Exact::parse(QStringLiteral("5,2")));       // 1,00 + 10 %
    EXPECT_EQ(sint[0].total(), *Exact::parse(QStringLiteral("36,8")));
    // Up to the 4th: nothing synthetic (00002 has no CFOP, 00003 is cancelled)...
    EXPECT_TRUE(almoxarifado::LerEntradasSintetico(this->d, this->dia(1), this->dia(4)).isEmpty());
    // ...while the analytic form, by emission, lists 00001 and 00002.
    const auto anal = almoxarifado::LerEntradasAnalitico(this->d, this->dia(1), this->dia(4));
    // One line from 00002 and two from 00001. The cancelled entry, the exits that share these keys
    // and the line of 00009, which has no head, all stay out.
    ASSERT_EQ(anal.size(), 3);
    // Rows are sorted by the supplier's name: Atacado Norte has the higher code, 00002, and still
    // comes first.
    EXPECT_EQ(anal[0].fornecedor, u"Atacado Norte");
    EXPECT_EQ(anal[0].documento, u"NF00002");
    EXPECT_EQ(anal[1].fornecedor, u"Papelaria Sul");
    EXPECT_EQ(anal[1].descricao, u"Cola");
    // The analytic total is 10 × 2,00 without the IPI. The taxes are worked out from it: 12 % ICMS
    // gives 2,40 and 10 % IPI gives 2,00.
    EXPECT_EQ(anal[1].total, Exact(20));
    EXPECT_EQ(anal[1].valorICMS(), *Exact::parse(QStringLiteral("2,4")));
    EXPECT_EQ(anal[1].valorIPI(), Exact(2));
    EXPECT_EQ(anal[1].preco(), Exact(2));
    // Entry 00001 arrived on the 5th but was emitted on the 2nd, so a report by emission has
    // nothing for that day.
    EXPECT_TRUE(almoxarifado::LerEntradasAnalitico(this->d, this->dia(5), this->dia(5)).isEmpty());
    // "Individual": one supplier.
    const auto ind = almoxarifado::LerEntradasAnalitico(this->d, this->dia(1), this->dia(4), QStringLiteral("00001"));
    EXPECT_EQ(ind.size(), 2);

    TFRel_TotalEntradasAlmoxarifadoAnalitico r({}, this->dia(1), this->dia(4), anal);
    const QString pdf = estoqueteste::TextoPdf(r);
    // The 52,00 is 4 × 3,00 + 10 × 2,00 + 5 × 4,00, with neither IPI nor discounts in it.
    for (const char* t : {"Total de entradas (almoxarifado) - Analítico", "Fornecedor:", "Atacado Norte", "Fatura total:",
                          "52,00"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(t))) << t << "\n" << pdf.toStdString();
    estoqueteste::Foto(r, QStringLiteral("84-entradas-analitico"));
    TFRel_TotalEntradasAlmoxarifadoSintetico s({}, this->dia(5), this->dia(5), sint);
    const QString pdfS = estoqueteste::TextoPdf(s);
    for (const char* t : {"Total de entradas (almoxarifado) - Sintético", "NF00001", "1.556", "R$ 36,80"})
        EXPECT_TRUE(pdfS.contains(QString::fromUtf8(t))) << t << "\n" << pdfS.toStdString();
}

TYPED_TEST(RelatoriosAlmox, TheEntriesWindowShowsTheSupplierForIndividual)
{
    TFPar_TotalEntradasAlmoxarifado w(this->d);
    // The window must be shown first, because Qt reports a child of a hidden window as not visible
    // whatever its own setting.
    w.show();
    EXPECT_EQ(w.CBTipo->currentText(), u"Analítico");
    EXPECT_FALSE(w.CBFornecedor->isVisible());
    w.CBTipo->setCurrentIndex(1);
    EXPECT_TRUE(w.CBFornecedor->isVisible());
    // The list is in order of name, so its first choice is supplier 00002.
    EXPECT_EQ(w.CBFornecedor->currentText(), u"Atacado Norte");
    estoqueteste::Foto(w, QStringLiteral("84-par-entradas"));
    w.CBFornecedor->setCurrentText(QStringLiteral("Papelaria Sul"));
    w.DTPInicio->setDate(this->dia(1));
    w.DTPFinal->setDate(this->dia(4));
    QString titulo;
    QStringList linhas;
    w.mostrar = [&](report::Report& r) {
        titulo = r.title;
        linhas = r.textLines();
    };
    w.Executar();
    // "Individual" uses the analytic layout and its title; only the rows are narrowed to the
    // chosen supplier.
    EXPECT_EQ(titulo, u"Total de entradas (almoxarifado) - Analítico");
    EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("Atacado Norte")));
    EXPECT_TRUE(linhas.join(u'\n').contains(QStringLiteral("Papelaria Sul")));
    w.CBTipo->setCurrentIndex(2);
    EXPECT_FALSE(w.CBFornecedor->isVisible());
}

TYPED_TEST(RelatoriosAlmox, TrackingStartsFromTheOpeningBalance)
{
    const auto t = almoxarifado::LerRastreamento(this->d, QStringLiteral("A0001"), this->dia(3), this->dia(10));
    // Only the 10 pieces of the 2nd come before the period. The 4 received on the starting day
    // itself count as a movement, not as opening balance.
    EXPECT_DOUBLE_EQ(t.anterior, 10);
    ASSERT_EQ(t.movimentos.size(), 2);
    EXPECT_DOUBLE_EQ(t.movimentos[0].quantidade, 4);
    EXPECT_DOUBLE_EQ(t.movimentos[1].quantidade, -3);
    // A lot keeps its rows; the opening balance stays the item's.
    const auto l1 = almoxarifado::LerRastreamento(this->d, QStringLiteral("A0001"), this->dia(3), this->dia(10), QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(l1.anterior, 10);
    // The exit of the 6th is the row of lot L1 in this period; the entry of the 3rd belongs to L2.
    ASSERT_EQ(l1.movimentos.size(), 1);

    TFRel_RastEstoqueAlmoxarifado r({}, this->dia(3), this->dia(10), t);
    const QStringList linhas = r.textLines();
    EXPECT_TRUE(LinhaQueComeca(linhas, QStringLiteral("Estoque anterior:;")).contains(QStringLiteral("10,000 ")))
        << linhas.join(u'\n').toStdString();
    const QStringList entrada = LinhaQueComeca(linhas, QStringLiteral("03/03/2026;"));
    ASSERT_EQ(entrada.size(), 8) << linhas.join(u'\n').toStdString();
    // The last three of the eight texts are entry, exit and running balance: 10 + 4 = 14. The
    // trailing space is part of the printed number.
    EXPECT_EQ(entrada.mid(5), (QStringList{"4,000 ", "0,000 ", "14,000 "}));
    const QStringList saida = LinhaQueComeca(linhas, QStringLiteral("06/03/2026;"));
    ASSERT_EQ(saida.size(), 8);
    // The stored -3 is printed as a positive 3 in the exit column and taken from the balance: 14 -
    // 3 = 11.
    EXPECT_EQ(saida.mid(5), (QStringList{"0,000 ", "3,000 ", "11,000 "}));
    const QString pdf = estoqueteste::TextoPdf(r);
    EXPECT_TRUE(pdf.contains(QStringLiteral("Rastreamento de estoque (almoxarifado)"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Cola"))) << pdf.toStdString();
    estoqueteste::Foto(r, QStringLiteral("84-rastreamento"));
}

TYPED_TEST(RelatoriosAlmox, ThePickDecidesTheTrackedItem)
{
    // Two items share a description: the list alone takes the first code.
    this->item("A0006", "Cola", "0001", 1);
    this->linha("00011", "Entrada", "A0006", 50, 1.0, this->dia(5));
    TFPar_RastEstoqueAlmoxarifado w(this->d);
    w.DTPInicio->setDate(this->dia(1));
    w.DTPFinal->setDate(this->dia(10));
    w.CBProduto->setCurrentText(QStringLiteral("Cola"));
    EXPECT_EQ(w.ProdutoEscolhido(), u"A0001");
    // Stands in for the picking dialog, so ProdutosClick gets the second "Cola" without a window
    // to operate.
    w.escolherItem = [] { return QStringLiteral("A0006"); };
    w.ProdutosClick();
    EXPECT_EQ(w.CBProduto->currentText(), u"Cola");
    // Changing the list afterwards keeps the picked code.
    w.CBProduto->setCurrentText(QStringLiteral("Papel"));
    EXPECT_EQ(w.ProdutoEscolhido(), u"A0006");
    QStringList linhas;
    w.mostrar = [&](report::Report& r) { linhas = r.textLines(); };
    w.Executar();
    // The fixture has no movement on 5 March, so this row can only come from the entry added above
    // for A0006.
    EXPECT_FALSE(LinhaQueComeca(linhas, QStringLiteral("05/03/2026;00011;A0006")).isEmpty()) << linhas.join(u'\n').toStdString();
    estoqueteste::Foto(w, QStringLiteral("84-par-rastreamento"));
}
