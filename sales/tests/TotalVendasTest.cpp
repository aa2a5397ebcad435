// Sales totals: the active documents of a period per recipient with their
// stored freight; and the six sales commands registered for the menu.
#include "RelatoriosTeste.h"
#include "sales/RelatoriosVendas.h"
#include "sales/UPar_TotalVendas.h"
#include "sales/URel_TotalVendasAnalitico.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace relatoriosteste;

namespace {

// Checks the sales totals report at two levels: the rows returned by the reading function and the
// text of the report the parameter window produces. Each typed test starts from the same three
// clients and four documents, written to the database of the backend type B. Two documents are
// active inside March 2026, one is cancelled and one falls in April, so a wrong filter shows up as
// an extra or missing row. The last test needs none of this data and checks only that the report
// commands get registered.
template <class B>
class TotalVendas : public Relatorios<B> {
protected:
    void SetUp() override
    {
        Relatorios<B>::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so without
        // this check the inserts below would still run.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->cliente(QStringLiteral("00001"), QStringLiteral("ALFA"), QStringLiteral("SP"));
        this->cliente(QStringLiteral("00002"), QStringLiteral("BETA"), QStringLiteral("RJ"));
        this->cliente(QStringLiteral("00003"), QStringLiteral("GAMA"), QStringLiteral("MT"));
        documento("D1", "000101", "00002", Dia(2026, 3, 2), "NF 1/2");
        // Issued at 17:00 on the last day, so a period end compared as midnight of 31 March would
        // lose this document.
        documento("D2", "000102", "00001", Dia(2026, 3, 31, 17), "NF 9");
        documento("D3", "000103", "00001", Dia(2026, 3, 5), "", Dia(2026, 3, 6));   // cancelled
        documento("D4", "000104", "00001", Dia(2026, 4, 1), "");                   // after the period
    }
    // Writes a sales row and a stock row joined by Chave. The expected freight is the same for
    // every document: 100 + 10 + 1 + 2 + 3 + 4.5 = 120.5.
    void documento(const char* chave, const char* numero, const char* cliente, QDateTime emissao, const char* pedido,
                   QVariant cancelado = QVariant())
    {
        bancoteste::Valores v = {{QStringLiteral("Chave"), QString::fromLatin1(chave)},
                                 {QStringLiteral("Documento"), QString::fromLatin1(numero)},
                                 {QStringLiteral("Cliente"), QString::fromLatin1(cliente)},
                                 {QStringLiteral("Emissao"), emissao},
                                 {QStringLiteral("Pedido"), QString::fromLatin1(pedido)},
                                 {QStringLiteral("FretePeso"), 100.0}, {QStringLiteral("FreteValor"), 10.0},
                                 {QStringLiteral("SecCat"), 1.0}, {QStringLiteral("Despacho"), 2.0},
                                 {QStringLiteral("Pedagio"), 3.0}, {QStringLiteral("Outros"), 4.5},
                                 // Fees and the value freight of the stock row are not part of it.
                                 {QStringLiteral("Ademe"), 50.0}, {QStringLiteral("Awb"), 60.0}};
        // An active document leaves the column out of the insert altogether; only D3 passes a
        // date.
        if (cancelado.isValid()) v.insert(QStringLiteral("Cancelado"), cancelado);
        this->inserir(QStringLiteral("Vendas"), v);
        this->estoque({QStringLiteral("Saída2"), emissao, QStringLiteral("FRETE"), -1, 300,
                       {{QStringLiteral("Chave1"), QString::fromLatin1(chave)}, {QStringLiteral("CCadastro"), 77.0}}});
    }
};
TYPED_TEST_SUITE(TotalVendas, Bancos);

TYPED_TEST(TotalVendas, ActiveDocumentsPerRecipientWithStoredFreight)
{
    report::MemoryDataSource f = sales::totalvendas::Ler(this->d, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QStringList r;
    for (f.first(); !f.eof(); f.next())
        r << f.value(QStringLiteral("Nome")).toString() + u' ' + f.value(QStringLiteral("Documento")).toString() + u' '
                 + QString::number(f.value(QStringLiteral("TotalFrete")).value<Currency>().toDouble());
    // D1 was inserted first, yet ALFA is expected before BETA, so the check covers the order of
    // the rows as well as their content.
    EXPECT_EQ(r, QStringList({"ALFA 000102 120.5", "BETA 000101 120.5"}));
    EXPECT_EQ(sales::totalvendas::Ler(this->d, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("00003")).rowCount(), 0);
}

TYPED_TEST(TotalVendas, WindowPreviewsTheChosenClient)
{
    TFPar_TotalVendas w(this->d);
    EXPECT_EQ(w.CBCliente->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBCliente->count(), 4);
    QStringList textos;
    // Replaces the display step, so the click yields text to inspect. It must be set before the
    // click, and it holds textos by reference.
    w.mostrar = [&](report::Report& r) {
        textos << TextoPdf(r);
        if (textos.size() == 1) Foto(r, QStringLiteral("29-total-vendas"));
    };
    w.show();
    Foto(w, QStringLiteral("29-par-total-vendas"));
    w.DTPInicio->setDate(QDate(2026, 3, 1));
    w.DTPFinal->setDate(QDate(2026, 3, 31));
    w.CBCliente->setCurrentIndex(w.CBCliente->findText(QStringLiteral("ALFA")));
    w.BitBtn1->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(textos.size(), 1);
    const QString& t = textos[0];
    for (const char* esperado : {"Total de vendas - analítico", "01/03/2026 - 31/03/2026", "Vendedor:", "Cliente:", "ALFA",
                                 "Emissão", "Documento", "NF", "Frete", "31/03/2026", "000102", "NF 9", "120,50"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // BETA has a document in the period but is not the chosen client; 000103 belongs to ALFA but
    // is cancelled.
    EXPECT_FALSE(t.contains(QStringLiteral("BETA"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("000103"))) << t.toStdString();

    // A client without documents in the period: an empty report.
    TFPar_TotalVendas g(this->d);
    g.mostrar = w.mostrar;
    g.show();
    // The dates stay as the window opened them, which is harmless because GAMA has no document on
    // any date.
    g.CBCliente->setCurrentIndex(g.CBCliente->findText(QStringLiteral("GAMA")));
    g.BitBtn1->click();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_FALSE(textos[1].contains(QStringLiteral("000102"))) << textos[1].toStdString();
}

TEST(MenuVendas, EachReportOpensFromItsCommand)
{
    coreteste::ComandosRegistrados registro(sales::RegistrarRelatorios, sales::NomesRelatorios());
    // Fatal because the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(sales::NomesRelatorios().size(), 6);
    for (const QString& nome : sales::NomesRelatorios()) EXPECT_TRUE(comandos::Registrado(nome)) << nome.toStdString();
}

}
