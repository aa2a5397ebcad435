// Billing by state: documents billed and counter sales, state by state, on
// SQLite and Firebird; the seller and state filters; the day list of the run.
#include "RelatoriosTeste.h"
#include "core/DatasPeriodo.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/FaturamentoUF.h"
#include "sales/UPar_FaturamentoDiscriminadoUF.h"
#include "sales/URel_FaturamentoResumidoUF.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace relatoriosteste;

namespace {

// Seeds one set of clients, documents and counter sales per database backend, then checks billing
// by state both as rows from the reader and as text in the window's preview. SetUp places a row
// for each rule that can keep a sale out (cancelled, not billed, other period) beside the ones
// that count. linhas flattens a read into strings for exact comparison, order included. The window
// tests replace the preview with the mostrar callback, set the filters, click the button and look
// for amounts in the report's text.
template <class B>
class PorUF : public Relatorios<B> {
protected:
    void SetUp() override
    {
        Relatorios<B>::SetUp();
        // A skip or fatal failure in the base SetUp leaves only that function, so this one has to
        // stop by itself before writing rows.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->cliente(QStringLiteral("00001"), QStringLiteral("ALFA"), QStringLiteral("SP"));
        this->cliente(QStringLiteral("00002"), QStringLiteral("BETA"), QStringLiteral("RJ"));
        this->cliente(QStringLiteral("00003"), QStringLiteral("GAMA"), QStringLiteral("MT"));
        this->vendedor(QStringLiteral("01"), QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_Faturadores"), {{QStringLiteral("Faturador"), QStringLiteral("01")},
                                                          {QStringLiteral("Descricao"), QStringLiteral("BOLETO")}});
        // SP: a billed document with two stock rows (one with IPI and discount) and one not billed.
        documento("D1", "000101", "00001", Dia(2026, 3, 10), "T");
        // The discount comes off first and IPI is charged on what remains: 100 - 10 = 90, plus 9
        // of IPI, makes 99.
        saida2("D1", 100, {{QStringLiteral("IPI"), 10.0}, {QStringLiteral("Desconto"), 10.0}});
        saida2("D1", 50);
        // A cancelled row must add nothing. If it were counted, D1 would come to 1148 instead of
        // 149.
        saida2("D1", 999, {{QStringLiteral("Cancelado"), QStringLiteral("T")}});
        // Its date lies inside March, so the Faturamento flag alone has to keep D2 out of the
        // result.
        documento("D2", "000102", "00001", Dia(2026, 3, 11), "F");
        saida2("D2", 70);
        // RJ: a document only outside the period.
        documento("D3", "000103", "00002", Dia(2026, 2, 27), "T");
        saida2("D3", 80);
        // Counter sales: of a client of SP, and without a client (the company is in MT).
        this->estoque({QStringLiteral("Saída"), Dia(2026, 3, 12), QStringLiteral("P1"), -2, 15,
                       {{QStringLiteral("Cliente"), QStringLiteral("00001")}, {QStringLiteral("Documento"), QStringLiteral("C1")}}});
        // The client is passed as a null string here, while the second C2 row leaves the field
        // out. Both are sales without a client and come out as one row: 25 + 5 = 30.
        this->estoque({QStringLiteral("Saída"), Dia(2026, 3, 12), QStringLiteral("P1"), -1, 25,
                       {{QStringLiteral("Cliente"), QString()}, {QStringLiteral("Documento"), QStringLiteral("C2")}}});
        this->estoque({QStringLiteral("Saída"), Dia(2026, 3, 12), QStringLiteral("P2"), -1, 5,
                       {{QStringLiteral("Documento"), QStringLiteral("C2")}}});
    }
    // Client, seller, payment method and state filters all hang on this row. The ICMSubstValor of
    // 3.5 is the same for each document and shows up in the preview as 3,50.
    void documento(const char* chave, const char* numero, const char* cliente, QDateTime emissao, const char* faturamento)
    {
        this->inserir(QStringLiteral("Vendas"), {{QStringLiteral("Chave"), QString::fromLatin1(chave)},
                                                 {QStringLiteral("Documento"), QString::fromLatin1(numero)},
                                                 {QStringLiteral("Cliente"), QString::fromLatin1(cliente)},
                                                 {QStringLiteral("Emissao"), emissao},
                                                 {QStringLiteral("Vendedor"), QStringLiteral("01")},
                                                 {QStringLiteral("TpRecebimento"), QStringLiteral("01")},
                                                 {QStringLiteral("ICMSubstValor"), 3.5},
                                                 {QStringLiteral("Faturamento"), QString::fromLatin1(faturamento)}});
        m_chave = QString::fromLatin1(chave);
    }
    void saida2(const char* chave, double preco, bancoteste::Valores extra = {})
    {
        extra.insert(QStringLiteral("Chave1"), QString::fromLatin1(chave));
        // The stock date, 1 January, is outside the periods the tests read, so these rows can only
        // be reached through the document's Emissao.
        this->estoque({QStringLiteral("Saída2"), Dia(2026, 1, 1), QStringLiteral("FRETE"), -1, preco, extra});
    }
    // "UF Documento Cliente Fatura" per row.
    QStringList linhas(const QDate& ini, const QDate& fim, const QString& vendedor = {}, const QString& uf = {})
    {
        report::MemoryDataSource f = sales::faturamentouf::Ler(this->d, ini, fim, vendedor, uf);
        QStringList r;
        // Fields are joined by one blank, so a sale without a client shows two blanks in a row, as
        // in "MT C2  30".
        for (f.first(); !f.eof(); f.next())
            r << QStringList{f.value(QStringLiteral("UF")).toString(), f.value(QStringLiteral("Documento")).toString(),
                             f.value(QStringLiteral("Cliente")).toString(),
                             QString::number(f.value(QStringLiteral("Fatura")).value<Currency>().toDouble())}
                     .join(u' ');
        return r;
    }
    QString m_chave;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(PorUF, Bancos);

TYPED_TEST(PorUF, StatesDocumentsAndCounterSales)
{
    // The comparison covers order too: MT before SP, and within SP the document 000101 before the
    // counter sale C1.
    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    // D1: 100 - 10 % discount + 10 % IPI on the discounted value = 99, plus 50.
    EXPECT_EQ(this->linhas(ini, fim), QStringList({"MT C2  30", "SP 000101 00001 149", "SP C1 00001 30"}));
    // A seller leaves out the counter sales.
    EXPECT_EQ(this->linhas(ini, fim, QStringLiteral("01")), QStringList({"SP 000101 00001 149"}));
    EXPECT_EQ(this->linhas(ini, fim, {}, QStringLiteral("MT")), QStringList({"MT C2  30"}));
    // RJ does have a client, but its one document is from 27 February, so March gives no row at
    // all.
    EXPECT_TRUE(this->linhas(ini, fim, {}, QStringLiteral("RJ")).isEmpty());
    // A period whose two ends are the same day includes that day.
    EXPECT_EQ(this->linhas(QDate(2026, 2, 27), QDate(2026, 2, 27)), QStringList({"RJ 000103 00002 80"}));
}

// No client lives in the company's state: its counter sales without a
// client still make that state's band, its total and the grand total.
TYPED_TEST(PorUF, CounterSalesWithoutClientCountWhereNoClientLivesInTheCompanysState)
{
    // GAMA is the one client in MT. Without it the state can only come from the company's own
    // register.
    this->exec(QStringLiteral("DELETE FROM Cad_Clientes WHERE Cliente = '00003'"));
    const QDate ini(2026, 3, 1), fim(2026, 3, 31);
    EXPECT_EQ(this->linhas(ini, fim), QStringList({"MT C2  30", "SP 000101 00001 149", "SP C1 00001 30"}));
    EXPECT_EQ(this->linhas(ini, fim, {}, QStringLiteral("MT")), QStringList({"MT C2  30"}));
    TFPar_FaturamentoDiscriminadoUF w(this->d);
    EXPECT_NE(w.CBUF->findText(QStringLiteral("MT")), -1);
    QString texto;
    // The report arrives as a reference for the length of the call, so its text is taken out here
    // and checked after the click.
    w.mostrar = [&](report::Report& r) {
        texto = TextoPdf(r);
        Foto(r, QStringLiteral("29-faturamento-uf-sem-cliente"));
    };
    w.show();
    w.DTPInicio->setDate(ini);
    w.DTPFinal->setDate(fim);
    w.BitBtn1->click();
    // SP adds up to 149 + 30 = 179, and the grand total is 179 + 30 of MT = 209.
    for (const char* esperado : {"MT", "C2", "30,00", "179,00", "Total geral:", "209,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TYPED_TEST(PorUF, WindowPreviewsOneDayAndKeepsItsDaysToItsRun)
{
    // Another workstation's run of days stays untouched.
    const qint64 outra = core::PreencherDatas(this->d, QDate(2026, 1, 1), QDate(2026, 1, 3));
    TFPar_FaturamentoDiscriminadoUF w(this->d);
    EXPECT_EQ(w.CBVendedor->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBUF->currentText(), QStringLiteral("Todas"));
    // The entry "Todas" plus the three states that have clients: MT, RJ and SP.
    EXPECT_EQ(w.CBUF->count(), 4);
    QString texto;
    qlonglong diasDaExecucao = -1;
    w.mostrar = [&](report::Report& r) {
        texto = TextoPdf(r);
        // Counted while the report is being shown, over all runs but the other station's. A period
        // of one day must give exactly one row.
        diasDaExecucao = this->contar(QStringLiteral("SELECT COUNT(*) FROM Datas WHERE Execucao <> ?"), {outra});
        Foto(r, QStringLiteral("29-faturamento-uf"));
    };
    w.show();
    Foto(w, QStringLiteral("29-par-faturamento-uf"));
    EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate());
    w.DTPInicio->setDate(QDate(2026, 3, 10));
    w.DTPFinal->setDate(QDate(2026, 3, 10));
    w.BitBtn1->click();
    // Without a profile that says otherwise, the window closes itself once the preview is done.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(diasDaExecucao, 1);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Datas WHERE Execucao = ?"), {outra}), 3);
    for (const char* esperado : {"Faturamento discriminado por UF", "10/03/2026 - 10/03/2026", "UF:", "SP", "Doc.",
                                 "Recebimento", "Icms Subst.", "Descontos", "000101", "ALFA", "BOLETO", "149,00",
                                 "3,50", "0,00", "Total geral:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // Only SP has rows that day: no other state's band.
    EXPECT_FALSE(texto.contains(QStringLiteral("RJ"))) << texto.toStdString();
}

TYPED_TEST(PorUF, ProfileKeepsTheWindowOpen)
{
    // Profile 62 changes what follows the preview: the same click that hides the window in the
    // test above must leave it visible here.
    perfil::Marcar(62);
    TFPar_FaturamentoDiscriminadoUF w(this->d);
    int previas = 0;
    w.mostrar = [&](report::Report&) { ++previas; };
    w.show();
    w.CBUF->setCurrentIndex(w.CBUF->findText(QStringLiteral("SP")));
    w.BitBtn1->click();
    EXPECT_EQ(previas, 1);
    EXPECT_TRUE(w.isVisible());
}

}
