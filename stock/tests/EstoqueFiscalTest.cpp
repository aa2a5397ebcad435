// "Estoque por período" and "Total de entradas" of the fiscal reports: the
// rows on every back-end, the layouts' totals and the windows as a clerk
// uses them.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "registrations/TabelasICMS.h"
#include "stock/EstoqueFiscal.h"
#include "stock/TabelasEstoque.h"
#include "stock/UEstoqueReservado.h"
#include "stock/UParEstoqueReservado.h"
#include "stock/UPar_TotalEntradas.h"
#include "stock/URel_TotalEntradas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <gtest/gtest.h>

using bancoteste::Todos;
using estoquefiscal::TipoEstoque;

namespace {
// One string out of the layout's lines, so that a check can look for a fragment with contains()
// and print the whole text when it fails.
QString juntasEF(const QStringList& l) { return l.join(u'\n'); }

// A picture of a window or a layout for a person to look at, when asked for.
void fotoEF(QWidget& w, const char* nome)
{
    // Without the variable the function returns before it shows or writes anything, so an ordinary
    // run opens no window here and leaves no files behind. pdfEF obeys the same switch.
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    w.show();
    w.grab().save(pasta + QStringLiteral("/83-") + QString::fromLatin1(nome) + QStringLiteral(".png"));
}
void pdfEF(report::Report& r, const char* nome)
{
    const QString pasta = qEnvironmentVariable("PRADOMERIS_FOTOS");
    if (pasta.isEmpty()) return;
    r.exportPdf(pasta + QStringLiteral("/83-") + QString::fromLatin1(nome) + QStringLiteral(".pdf"));
}


// Every row of a source as "col;col;..." (numbers as read).
QStringList linhasEF(report::MemoryDataSource& f, const QStringList& campos)
{
    // Walks the source from first() to eof(), so it can be called wherever the cursor stands, and
    // leaves it at the end. Each row keeps the order of `campos`, which makes the order of the
    // rows part of every comparison.
    QStringList r;
    for (f.first(); !f.eof(); f.next()) {
        QStringList l;
        for (const QString& c : campos) {
            const QVariant v = f.value(c);
            // The stored type picks the format. Currency goes through double with the six
            // significant digits of QString::number, which is enough for 31.67; a plain double
            // gets ten, which hides the binary residue of a sum such as 10 + 5 + 1 - 3.333.
            // Strings, integers and nulls fall through to toString().
            if (v.metaType() == QMetaType::fromType<Currency>()) l << QString::number(v.value<Currency>().toDouble());
            else if (v.metaType() == QMetaType::fromType<Exact>()) l << v.value<Exact>().toString(0, 10);
            else if (v.metaType() == QMetaType::fromType<double>()) l << QString::number(v.toDouble(), 'g', 10);
            else l << v.toString();
        }
        r << l.join(u';');
    }
    return r;
}
}

template <class B>
class EstoqueFiscal : public coreteste::BancoAplicacao<B> {
protected:
    EstoqueFiscal() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, registrations::DeclararTabelasICMS}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp ends only that function, so it has to be asked for here
        // before the first insert. `this->` is needed because the base class depends on B.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"Empresa", 1}, {"RazaoSocial", "TRANSPORTES MODELO LTDA"}});
        this->inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "01"}, {"Descricao", "METAIS"}});
        this->inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{"Grupo", "02"}, {"Descricao", "QUIMICOS"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G1"}, {"Descricao", "FERRAGENS"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G2"}, {"Descricao", "TINTAS"}, {"SuperGrupo", "02"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F1"}, {"RazaoSocial", "FORNECEDOR SP"}, {"UF", "SP"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F2"}, {"RazaoSocial", "FORNECEDOR MG"}, {"UF", "MG"}});
        // Two rows share key 3 and differ by state. The supplier of a product's latest entry picks
        // between them: 40 for F1 in SP, 35 for F2 in MG.
        this->inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", 3}, {"UF", "SP"}, {"Agregacao", 40.0}});
        this->inserir(QStringLiteral("Cad_IcmsSubst"), {{"Chave", 3}, {"UF", "MG"}, {"Agregacao", 35.0}});
        // Only A carries the rate key 3, so only A can show an Agregacao. S is marked as a service
        // and X has an empty group; the reports treat both differently from the rest.
        produto("A", "ARRUELA", "G1", 2.5, 3);
        produto("B", "BROCA", "G1", 1.0);
        produto("C", "CAL", "G2", 4.0);
        produto("N", "NIVEL", "G1", 1.0);
        produto("S", "SERVICO", "G1", 1.0, {}, "T");
        produto("X", "SEM GRUPO", "", 3.0);
    }
    void produto(const char* p, const char* descricao, const char* grupo, double custo, QVariant aliquota = {},
                 const char* servico = "F")
    {
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", p}, {"Descricao", descricao}, {"Grupo", grupo}, {"Custo", custo}, {"Unidade", "UN"},
                       {"Servico", servico}, {"Inativo", "F"}, {"AliquotaIS", aliquota}, {"CF", "7318"}});
    }
    // Quantities are signed: entries positive, exits negative. `er` and `cancelado` are the flags
    // "T"/"F", and `cliente` holds the supplier's code on an entry.
    void mov(const char* p, const char* tipo, double q, int dia, const char* er = "T", double icms = 0,
             const char* cliente = "", const char* cancelado = "F", const char* chave1 = "X", double pp = 0,
             const char* documento = "")
    {
        // The rows fall at 15:00, so a period that ended at midnight of its last day would lose
        // them. Custo is set to 80 % of PP, which keeps the two apart: a report that took the
        // wrong one would show other totals.
        this->inserir(QStringLiteral("Estoque"),
                      {{"Chave1", chave1}, {"Produto", p}, {"Tipo", QString::fromUtf8(tipo)}, {"Quantidade", q},
                       {"Data", QDateTime(QDate(2026, 3, dia), QTime(15, 0))}, {"ER", er}, {"ICMS", icms},
                       {"Cliente", cliente}, {"Cancelado", cancelado}, {"PP", pp}, {"Custo", pp * 0.8},
                       {"Documento", documento}});
    }
    report::DadosEmpresa empresa() { return core::DadosEmpresaRelatorio(this->d); }
    // The fiscal stock of the 20th for the figures below.
    void estoques()
    {
        // A: entries at 12 % then 18 % (F1, SP); later ones never count: after
        // the date, cancelled, or without a rate.
        mov("A", "Entrada", 10, 2, "T", 12, "F2");
        // The latest valid entry up to the 20th: its 18 % and its supplier in SP replace the 12 %
        // and MG of the row before.
        mov("A", "Entrada", 5, 5, "T", 18, "F1");
        // A rate of 0 does not displace the 18 %, but the unit still counts: 10 + 5 + 1 - 3.333 =
        // 12.667.
        mov("A", "Entrada", 1, 6, "T", 0, "F2");
        mov("A", "Entrada", 1, 7, "T", 7, "F2", "T");
        mov("A", "Entrada", 100, 21, "T", 4, "F2");
        mov("A", "Saída2", -3.333, 10);
        mov("A", "Saída2", -50, 10, "F");   // outside the fiscal books
        // B: exactly zero; C: negative; N: no entry at all; S: a service.
        mov("B", "Entrada", 2, 3, "T", 12, "F1");
        mov("B", "Saída2", -2, 4);
        mov("C", "Saída2", -4, 4);
        mov("N", "Balanço", 7, 4);
        mov("S", "Balanço", 7, 4);
        mov("X", "Balanço", 1, 4);
    }
};
TYPED_TEST_SUITE(EstoqueFiscal, Todos);

// Reads the same rows through each filter of LerEstoqueData, then prints one group. The expected
// lists fix the order of the rows as well as their content.
TYPED_TEST(EstoqueFiscal, StockAtADateNeverListsZeroAndTakesTheLatestEntry)
{
    this->estoques();
    // An entry outside the fiscal books adds nothing to C's stock but is
    // still its latest entry with a rate.
    this->mov("C", "Entrada", 6, 2, "F", 7, "F2");
    const QDate dia(2026, 3, 20);
    const QStringList campos{"Produto", "GrupoDescricao", "Estoque", "CustoTotal", "ICMSEntrada", "Agregacao"};
    // B is missing because 2 - 2 is zero, and S because it is a service. A costs 12.667 × 2.50 =
    // 31.67. C stays with its negative stock, -4 × 4.00 = -16, and shows 7 % without an Agregacao
    // since it has no rate key.
    auto total = estoquefiscal::LerEstoqueData(this->d, dia, TipoEstoque::Total);
    // Without group first (empty description), then by group and description.
    EXPECT_EQ(linhasEF(total, campos),
              (QStringList{"X;;1;3;0;0", "A;FERRAGENS;12.667;31.67;18;40", "N;FERRAGENS;7;7;0;0", "C;TINTAS;-4;-16;7;0"}));
    // Same rows without C, whose stock is -4.
    auto acima = estoquefiscal::LerEstoqueData(this->d, dia, TipoEstoque::AcimaDeZero);
    EXPECT_EQ(linhasEF(acima, {"Produto"}), (QStringList{"X", "A", "N"}));
    auto grupo = estoquefiscal::LerEstoqueData(this->d, dia, TipoEstoque::PorGrupo, QStringLiteral("G2"));
    EXPECT_EQ(linhasEF(grupo, {"Produto"}), (QStringList{"C"}));
    // The group argument stays empty and the super group comes after it. X belongs to no group and
    // so to no super group; C falls under 02.
    auto super = estoquefiscal::LerEstoqueData(this->d, dia, TipoEstoque::PorSupergrupo, {}, QStringLiteral("01"));
    EXPECT_EQ(linhasEF(super, {"Produto"}), (QStringList{"A", "N"}));
    // The day of the date counts whole: the entry of the 21st joins on the 21st.
    auto depois = estoquefiscal::LerEstoqueData(this->d, QDate(2026, 3, 21), TipoEstoque::PorGrupo, QStringLiteral("G1"));
    // A's latest entry is now the one at 4 % from F2, so the state changes to MG and the Agregacao
    // from 40 to 35.
    EXPECT_EQ(linhasEF(depois, {"Produto", "ICMSEntrada", "Agregacao"}), (QStringList{"A;4;35", "N;0;0"}));

    // The layout: the ICMS amount is stock × cost × rate / 100; group and general sums.
    TFEstoqueReservado rel(estoquefiscal::LerEstoqueData(this->d, dia, TipoEstoque::PorGrupo, QStringLiteral("G1")),
                           this->empresa(), dia, QStringLiteral("Grupo:"), QStringLiteral("FERRAGENS"));
    const QString t = juntasEF(rel.textLines());
    pdfEF(rel, "estoque-por-periodo");
    EXPECT_TRUE(t.contains(QStringLiteral("Estoque por período"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Data:;20/03/2026;Grupo:;FERRAGENS"))) << t.toStdString();
    // The amount for A is 31,67 × 18 / 100 = 5,70; N has no entry with a rate and adds 0,00.
    EXPECT_TRUE(t.contains(QStringLiteral("A;ARRUELA;UN;12,667;2,50;31,67;18;40;5,70"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("N;NIVEL;UN;7;1,00;7,00;0;0;0,00"))) << t.toStdString();
    // 31,67 + 7,00 = 38,67, and 5,70 + 0,00 = 5,70.
    EXPECT_TRUE(t.contains(QStringLiteral("Total geral:;38,67;5,70"))) << t.toStdString();
}

TYPED_TEST(EstoqueFiscal, ComparativeSetsTheFiscalStockBesideTheWholeStock)
{
    this->estoques();
    auto f = estoquefiscal::LerComparativo(this->d, QDate(2026, 3, 20));
    // Products of an existing group only; every live row in the second column.
    EXPECT_EQ(linhasEF(f, {"Produto", "Estoque", "Estoque2"}),
              (QStringList{"A;12.667;-37.333", "B;0;0", "C;-4;-4", "N;7;7", "S;7;7"}));
    // The layout takes the source over, so every check on `f` has to come before this line.
    TFEstoqueComparativo rel(std::move(f), this->empresa(), QDate(2026, 3, 20));
    const QString t = juntasEF(rel.textLines());
    pdfEF(rel, "estoque-comparativo");
    // The last column is the difference: 12,667 - (-37,333) = 50.
    EXPECT_TRUE(t.contains(QStringLiteral("A;ARRUELA;UN;12,667;-37,333;50"))) << t.toStdString();
}

TYPED_TEST(EstoqueFiscal, EntryTotalsOfFiscalPurchasesInThePeriod)
{
    // The reduction gives A a base to cut. The two minimums are there for the analytic order,
    // where C with 5 must come before A with 1.
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET ReducaoBaseCompra = 10, Minimo = 1 WHERE Produto = 'A'"));
    this->exec(QStringLiteral("UPDATE Cad_Produtos SET Minimo = 5 WHERE Produto = 'C'"));
    // The purchase header carries its own issue date and fiscal flag. The stock rows below point
    // to it through Chave1, and it is the header that decides whether they count.
    const auto compra = [this](const char* chave, const QDate& dia, const char* er) {
        this->inserir(QStringLiteral("Compras"), {{"Chave", chave}, {"Emissao", QDateTime(dia, QTime(9, 0))}, {"ER", er}});
    };
    compra("P1", QDate(2026, 3, 10), "T");
    compra("P2", QDate(2026, 3, 10), "F");
    compra("P3", QDate(2026, 3, 31), "T");
    compra("P4", QDate(2026, 4, 1), "T");
    this->mov("A", "Entrada", 10, 10, "T", 12, "F1", "F", "P1", 5, "NF1");
    this->mov("A", "Entrada", 2, 10, "T", 12, "F1", "F", "P1", 5, "NF2");
    this->mov("A", "Entrada", 9, 10, "T", 12, "F1", "T", "P1", 5, "NF1");    // cancelled
    // The row itself says "T"; only the "F" of purchase P2 keeps it out.
    this->mov("A", "Entrada", 9, 10, "T", 12, "F1", "F", "P2", 5, "NF3");    // not fiscal
    this->mov("C", "Entrada", 4, 31, "T", 18, "F1", "F", "P3", 2.5, "NF4");  // the last day
    // The row is dated 31 March, so it is the issue date of P4, 1 April, that excludes it.
    this->mov("C", "Entrada", 4, 31, "T", 18, "F1", "F", "P4", 2.5, "NF5");  // the next month
    this->mov("C", "Saída2", -1, 10, "T", 18, "", "F", "P1", 2.5, "NF1");     // not an entry

    const QStringList campos{"Produto", "Documento", "TotalDasVendas", "TotalVenda", "TotalICMS", "ReducaoBaseICMS", "ReducaoBase"};
    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    // The synthetic form has one row per product with an empty document. A: 10 + 2 = 12 units at 5
    // make 60, ICMS at 12 % is 7.2, and the 10 % reduction takes 6 off the base and 0.72 off the
    // ICMS.
    auto sint = estoquefiscal::LerTotalEntradas(this->d, ini, fim, false);
    // Product code descending.
    EXPECT_EQ(linhasEF(sint, campos), (QStringList{"C;;4;10;1.8;0;0", "A;;12;60;7.2;0.72;6"}));
    auto anal = estoquefiscal::LerTotalEntradas(this->d, ini, fim, true);
    // Minimum descending, then product and document.
    EXPECT_EQ(linhasEF(anal, {"Produto", "Documento", "TotalDasVendas"}), (QStringList{"C;NF4;4", "A;NF1;10", "A;NF2;2"}));
    // The rule is a bound value.
    auto regra = estoquefiscal::LerTotalEntradas(this->d, ini, fim, false, 3);
    EXPECT_EQ(linhasEF(regra, {"Produto"}), (QStringList{"A"}));
    EXPECT_TRUE(estoquefiscal::SqlTotalEntradas(this->d.backend(), ini, fim, false, 3).texto().contains(QStringLiteral("AliquotaIS = ?")));

    // The last argument is the rate key shown as the filter; std::nullopt stands for none. `sint`
    // is moved in and must not be read again.
    TFRel_TotalEntradasSintetico rel(std::move(sint), this->empresa(), ini, fim, std::nullopt);
    const QString t = juntasEF(rel.textLines());
    pdfEF(rel, "total-entradas-sintetico");
    TFRel_TotalEntradas analitico(estoquefiscal::LerTotalEntradas(this->d, ini, fim, true), this->empresa(), ini, fim, 3);
    pdfEF(analitico, "total-entradas-analitico");
    EXPECT_TRUE(t.contains(QStringLiteral("Fiscal - total de entradas (sintético)"))) << t.toStdString();
    // BC = invoice - reduction; ICMS = ICMS - its reduction.
    EXPECT_TRUE(t.contains(QStringLiteral("A;ARRUELA;7318;12;60,00;54,00;6,48;2,50"))) << t.toStdString();
    // 60 + 10 = 70 invoiced, 54 + 10 = 64 of base, 6.48 + 1.80 = 8.28 of ICMS. C has no reduction
    // and enters whole.
    EXPECT_EQ(rel.TotalFatura, Currency::fromInt(70));
    EXPECT_EQ(rel.TotalBC, Currency::fromInt(64));
    EXPECT_EQ(rel.TotalICMS, Currency::fromDouble(8.28));
    EXPECT_TRUE(t.contains(QStringLiteral("Totais:;16;70,00;64,00;8,28"))) << t.toStdString();

    // A period without purchases: the report still prints, with zero totals.
    TFRel_TotalEntradas vazio(estoquefiscal::LerTotalEntradas(this->d, QDate(2026, 5, 1), QDate(2026, 5, 31), true),
                              this->empresa(), QDate(2026, 5, 1), QDate(2026, 5, 31), 3);
    const QString v = juntasEF(vazio.textLines());
    EXPECT_TRUE(v.contains(QStringLiteral("Aliquota IS:;3"))) << v.toStdString();
    EXPECT_TRUE(v.contains(QStringLiteral("Totais:;0;0,00;0,00;0,00"))) << v.toStdString();
}

// Drives both dialogs by their controls. `mostrar` receives the finished layout in place of a
// display, so the test can read what a clerk would see.
TYPED_TEST(EstoqueFiscal, WindowsShowTheFilterOfTheTypeAndRunTwice)
{
    this->estoques();
    RespostasRoteirizadas respostas;
    TFParEstoqueReservado w(this->d);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(w.CBTipo->currentText(), QStringLiteral("Total - sem filtros"));
    EXPECT_EQ(w.CBGrupo->itemText(0), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBSupergrupo->currentText(), QStringLiteral("METAIS"));
    QStringList vistos;
    w.mostrar = [&](report::Report& r) { vistos << juntasEF(r.textLines()); };
    w.DTPData->setDate(QDate(2026, 3, 20));
    // The enum value is used as the combo's index, so the items must stay in the order of
    // TipoEstoque.
    w.CBTipo->setCurrentIndex(int(TipoEstoque::PorGrupo));
    w.CBGrupo->setCurrentText(QStringLiteral("TINTAS"));
    fotoEF(w, "estoque-por-periodo");
    w.BitBtn1->click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // Cleared so that the Accepted checked at the end can only come from the second click.
    w.setResult(0);
    w.CBTipo->setCurrentIndex(int(TipoEstoque::Comparativo));
    w.BitBtn1->click();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_TRUE(vistos[0].contains(QStringLiteral("C;CAL;UN;-4"))) << vistos[0].toStdString();
    EXPECT_FALSE(vistos[0].contains(QStringLiteral("ARRUELA")));
    EXPECT_TRUE(vistos[1].contains(QStringLiteral("Estoque comparativo")));
    EXPECT_EQ(w.result(), int(QDialog::Accepted));

    TFPar_TotalEntradas e(this->d);
    fotoEF(e, "total-entradas");
    EXPECT_EQ(e.CBTipo->currentText(), QStringLiteral("Sintético"));
    EXPECT_EQ(e.CBAliquotaIS->itemText(0), QStringLiteral("Todas"));
    EXPECT_EQ(e.CBAliquotaIS->itemText(1), QStringLiteral("3"));
    int execucoes = 0;
    e.mostrar = [&](report::Report&) { ++execucoes; };
    e.BitBtn1->click();
    EXPECT_EQ(e.result(), 0);   // the synthetic total stays open
    // Index 0 is the other type of report; this one closes the dialog with Accepted where the
    // synthetic one left the result at 0.
    e.CBTipo->setCurrentIndex(0);
    e.BitBtn1->click();
    EXPECT_EQ(execucoes, 2);
    EXPECT_EQ(e.result(), int(QDialog::Accepted));
    // Neither dialog raised a message, not even for entry totals without a single purchase in the
    // database.
    EXPECT_TRUE(respostas.textos().isEmpty());
}
