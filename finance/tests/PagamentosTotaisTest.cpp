// "Total de pagamentos": open payments (forecasts and older titles), the
// payments made from the cash book and the expenses by cost centre, their
// rules on every back-end and the layouts the window prints.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/PagamentosTotais.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UPar_PagamentoAberto.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "receivables/TabelasReceber.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace pg = finance::pagamentos;

namespace {
// Feeds one fixed set of forecasts, older titles and cash book rows to the payment readers and to
// the window that prints them, on each back-end. The first tests call the readers directly and
// compare columns and sums; the later ones drive TFPar_PagamentoAberto and compare the text of the
// reports caught by its mostrar callback. The small functions here build dates in March 2026 and
// reduce a result set to a list or a sum. Expected totals come from the rows stored in SetUp, so a
// new row there can change several tests.
QDate diaPT(int d) { return QDate(2026, 3, d); }
QDateTime momentoPT(int d) { return QDateTime(diaPT(d), QTime(0, 0)); }
// Walks the whole set and leaves the cursor past the last row; a caller that then reads a single
// value must call first() again.
QStringList campoPT(report::MemoryDataSource& m, const char* campo)
{
    QStringList r;
    for (m.first(); !m.eof(); m.next()) r << m.value(QString::fromLatin1(campo)).toString();
    return r;
}
// Adds in Currency, so cents are exact; an empty set gives zero. It leaves the cursor at the end
// as well.
Currency somaPT(report::MemoryDataSource& m, const char* campo)
{
    Currency r;
    for (m.first(); !m.eof(); m.next()) r += m.value(QString::fromLatin1(campo)).template value<Currency>();
    return r;
}
// Expects a valid amount: the parse result is dereferenced unchecked.
Currency dinheiroPT(const char* v) { return *Currency::parse(QString::fromLatin1(v)); }
}

// Holds the sample company, its accounts, cost centres and payments. The three insert functions
// below fix the columns the tests do not vary and leave the others as arguments.
template <class B>
class PagamentosTot : public coreteste::BancoAplicacao<B> {
protected:
    PagamentosTot() : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, receivables::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one must stop
        // by itself before it touches the database.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.1"}, {"Descricao", "Aluguel"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Pneus"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "5.1"}, {"Descricao", "Descontos concedidos"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        // The quote in the description is there for the lookup by name, which must cope with it.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco D'Oeste"}});
        this->inserir(QStringLiteral("Cad_SuperGruposDespesas"), {{"Grupo", "01"}, {"Descricao", "Administrativo"}});
        this->inserir(QStringLiteral("Cad_SuperGruposDespesas"), {{"Grupo", "02"}, {"Descricao", "Operacional"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0001"}, {"Descricao", "Escritório"}, {"SuperGrupo", "01"}});
        // Cost centre 0002 belongs to super-group 02 while 0003 belongs to 01, so an order by
        // super-group differs from an order by cost centre code.
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0002"}, {"Descricao", "Frota D'Água"}, {"SuperGrupo", "02"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0003"}, {"Descricao", "Vendas"}, {"SuperGrupo", "01"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Auto Peças Sul"}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "Boleto"}});
        // Open forecasts: ER, empty ER, paid, out of the period.
        prev("P1", 10, "100", "T");
        // A null ER, as opposed to "F", must still be reported as "Não".
        prev("P2", 10, "50", QVariant());
        prev("P3", 12, "70", "F", momentoPT(12));
        prev("P4", 40, "90", "F");
        // Older titles: open, cancelled, paid.
        cap("C1", 11, "30", "F");
        // The cancelled and the paid title carry large amounts, so either one slipping into a list
        // would show in its total.
        cap("C2", 11, "500", "T");
        cap("C3", 11, "600", "F", diaPT(11));
        // The cash book of the 10th and 11th.
        caixa(10, "CAP", "Pagamento C1", "-100", "01", "3.1", "0001", "T");
        caixa(10, "PRE", "Previsão P9", "-40", "02", "4.1", "0002");
        caixa(11, "CAI", "Material de escritório", "-25", "01", "3.1", "0001");
        // No account and no cost centre: the row must stay out of the lists of payments made.
        caixa(11, "CAI", "Sem conta", "-5", "01", QVariant(), QVariant());
        caixa(11, "CAR", "Recebimento R1", "200", "01", QVariant(), QVariant());
        // Three discounts from three origins, 3, 7 and 2. Which of them count depends on the
        // report: none by day, all by document, the last two by cost centre.
        caixa(11, "CAP", "Desconto(C1)", "-3", "01", "3.1", "0001");
        caixa(11, "CAR", "Desconto(R1)", "-7", "01", "5.1", "0003");
        caixa(11, "PDV", "Desconto(V1)", "-2", "01", "5.1", "0003");
        // Cancelled but otherwise like a valid payment, so only the Cancelado column can keep it
        // out.
        caixa(11, "PRE", "Cancelada", "-1000", "01", "3.1", "0001", "F", "T");
    }
    // ER and the payment date are variants so that a null can be stored; without a payment date
    // the forecast is open. All forecasts are issued on the 1st, and the history repeats the
    // document.
    void prev(const char* doc, int dia, const char* valor, QVariant er, QVariant pagamento = {})
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", "00001"}, {"Documento", doc}, {"Despesa", "3.1"}, {"Vencimento", momentoPT(dia)},
                       {"Emissao", momentoPT(1)}, {"Valor", dinheiroPT(valor).toDouble()}, {"Historico", QString::fromLatin1(doc)},
                       {"Observacoes", "obs"}, {"ER", er}, {"Pagamento", pagamento}});
    }
    // Titles are issued on the 2nd, a day after the forecasts, which lets the issue-date test tell
    // the two kinds apart.
    void cap(const char* doc, int dia, const char* valor, const char* cancelado, QVariant pagamento = {})
    {
        this->inserir(QStringLiteral("CAPagar"),
                      {{"Chave", "000001"}, {"Documento", doc}, {"Fornecedor", "00001"}, {"Tipo", "01"},
                       {"PlanoContas", "4.1"}, {"Vencimento", diaPT(dia)}, {"Emissao", diaPT(2)},
                       {"Valor", dinheiroPT(valor).toDouble()}, {"ER", "F"}, {"Cancelado", cancelado}, {"Pagamento", pagamento}});
    }
    // The document is made from the day, so rows of the same day share one: "D10" or "D11". The
    // account and the cost centre may be null.
    void caixa(int dia, const char* origem, const char* historico, const char* valor, const char* operacao,
               QVariant despesa, QVariant grupo, const char* er = "F", const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("Caixa"),
                      {{"Data", momentoPT(dia)}, {"Documento", QStringLiteral("D%1").arg(dia)}, {"Origem", origem},
                       {"Historico", QString::fromUtf8(historico)}, {"Valor", dinheiroPT(valor).toDouble()},
                       {"Operacao", operacao}, {"Despesa", despesa}, {"Grupo", grupo}, {"ER", er}, {"Cancelado", cancelado}});
    }
};
TYPED_TEST_SUITE(PagamentosTot, Todos);

TYPED_TEST(PagamentosTot, OpenPaymentsAreOneUnionOfForecastsAndOlderTitles)
{
    // P3 and C3 are paid and C2 is cancelled, which leaves two forecasts and one title.
    auto m = pg::LerAbertos(this->d, pg::Aberto::PorVencimento, diaPT(1), diaPT(31));
    EXPECT_EQ(campoPT(m, "Documento"), (QStringList{"P1", "P2", "C1"}));
    EXPECT_EQ(campoPT(m, "Origem"), (QStringList{"P", "P", "C"}));
    // The title: the supplier as history, the payment method as observation.
    EXPECT_EQ(campoPT(m, "Historico"), (QStringList{"P1", "P2", "Auto Peças Sul"}));
    EXPECT_EQ(campoPT(m, "Observacoes"), (QStringList{"obs", "obs", "Boleto"}));
    EXPECT_EQ(campoPT(m, "Descricao"), (QStringList{"Aluguel", "Aluguel", "Pneus"}));
    // A forecast with an empty ER is not ER.
    EXPECT_EQ(campoPT(m, "ValorER"), (QStringList{"Sim", "Não", "Não"}));
    // March 10th 2026 is a Tuesday and the 11th a Wednesday.
    EXPECT_EQ(campoPT(m, "DiaSemana"), (QStringList{"terça-feira", "terça-feira", "quarta-feira"}));
    // 100 + 50 + 30.
    EXPECT_EQ(somaPT(m, "Valor"), dinheiroPT("180"));
    // One day: both halves take the day whole.
    auto dia = pg::LerAbertos(this->d, pg::Aberto::PorVencimento, diaPT(11), diaPT(11));
    EXPECT_EQ(campoPT(dia, "Documento"), (QStringList{"C1"}));
    // By issue date: P4 issued on the 1st though due later; titles issued on the 2nd.
    auto e = pg::LerAbertos(this->d, pg::Aberto::PorEmissao, diaPT(1), diaPT(2));
    EXPECT_EQ(campoPT(e, "Documento"), (QStringList{"P1", "P2", "P4", "C1"}));
    auto c = pg::LerAbertos(this->d, pg::Aberto::Continuo, diaPT(1), diaPT(31));
    // The continuous list spells the origins out, and "CAP" is padded with spaces to the nine
    // characters of "Previsões".
    EXPECT_EQ(campoPT(c, "Origem"), (QStringList{"Previsões", "Previsões", "CAP      "}));
    // A period that ends before it starts gives no rows; the two dates are not swapped.
    EXPECT_EQ(pg::LerAbertos(this->d, pg::Aberto::PorVencimento, diaPT(31), diaPT(1)).rowCount(), 0);
}

TYPED_TEST(PagamentosTot, PaymentsMadeTakeTheirOriginsAndTheOperation)
{
    auto m = pg::LerEfetuados(this->d, pg::Efetuado::PorDia, diaPT(1), diaPT(31));
    // Discounts, receipts, rows without an account and cancelled rows stay out.
    EXPECT_EQ(campoPT(m, "Historico"), (QStringList{"Pagamento C1", "Previsão P9", "Material de escritório"}));
    // The book holds -100, -40 and -25; TotValor comes out positive.
    EXPECT_EQ(somaPT(m, "TotValor"), dinheiroPT("165"));
    EXPECT_EQ(campoPT(m, "Descricao"), (QStringList{"Caixa geral", "Banco D'Oeste", "Caixa geral"}));
    EXPECT_EQ(campoPT(m, "DescricaoDespesa"), (QStringList{"Aluguel", "Pneus", "Aluguel"}));
    EXPECT_EQ(campoPT(m, "ValorER"), (QStringList{"Sim", "Não", "Não"}));
    // The operation found by a description with a quote restricts by its code.
    const QString op = pg::CodigoOperacao(this->d, QStringLiteral("Banco D'Oeste"));
    EXPECT_EQ(op, u"02");
    // An unknown description gives an empty code and no error.
    EXPECT_EQ(pg::CodigoOperacao(this->d, QStringLiteral("Nenhuma")), QString());
    for (pg::Efetuado t : {pg::Efetuado::PorDia, pg::Efetuado::Continuo}) {
        auto o = pg::LerEfetuados(this->d, t, diaPT(1), diaPT(31), op);
        EXPECT_EQ(campoPT(o, "Historico"), (QStringList{"Previsão P9"}));
    }
    // By document: every live negative row with an account, discounts
    // included, whatever the operation.
    auto d = pg::LerEfetuados(this->d, pg::Efetuado::PorDocumento, diaPT(1), diaPT(31), op);
    QStringList h = campoPT(d, "Historico");
    // Only which rows are present matters here, so the list is sorted before the comparison.
    std::sort(h.begin(), h.end());
    EXPECT_EQ(h, (QStringList{"Desconto(C1)", "Desconto(R1)", "Desconto(V1)", "Material de escritório", "Pagamento C1",
                              "Previsão P9"}));
    // The set itself is ordered by document, with D10 ahead of D11.
    EXPECT_EQ(campoPT(d, "Documento").first(), u"D10");
}

TYPED_TEST(PagamentosTot, CostCentresTakeSaleDiscountsAndTheirTotals)
{
    auto m = pg::LerCentroCustos(this->d, diaPT(1), diaPT(31));
    // Receivable and counter-sale discounts count here; the payable one does not.
    EXPECT_EQ(campoPT(m, "Historico"),
              (QStringList{"Pagamento C1", "Material de escritório", "Desconto(R1)", "Desconto(V1)", "Previsão P9"}));
    EXPECT_EQ(campoPT(m, "DescricaoSupergrupo"),
              (QStringList{"Administrativo", "Administrativo", "Administrativo", "Administrativo", "Operacional"}));
    // campoPT left the cursor at the end, so it goes back to the first row, which is in cost
    // centre 0001 of super-group 01.
    m.first();
    // 100 + 25; the payable discount of 3 is in the same cost centre and would have made it 128.
    EXPECT_EQ(m.value(QStringLiteral("TotalGrupo")).template value<Currency>(), dinheiroPT("125"));
    // The 125 above plus the discounts 7 and 2 of cost centre 0003.
    EXPECT_EQ(m.value(QStringLiteral("TotalSuperGrupo")).template value<Currency>(), dinheiroPT("134"));
    // A cost centre chosen by its code restricts the rows and the totals.
    auto g = pg::LerCentroCustos(this->d, diaPT(1), diaPT(31), QStringLiteral("0003"));
    EXPECT_EQ(campoPT(g, "Historico"), (QStringList{"Desconto(R1)", "Desconto(V1)"}));
    g.first();
    // The super-group total is taken over the chosen cost centre only, 7 + 2, and not over the 134
    // of the full list.
    EXPECT_EQ(g.value(QStringLiteral("TotalSuperGrupo")).template value<Currency>(), dinheiroPT("9"));
}

TYPED_TEST(PagamentosTot, EveryLayoutPrintsItsTotalsAndTheERSplitAddsUp)
{
    TFPar_PagamentoAberto w(this->d);
    EXPECT_EQ(w.CBTipo->currentText(), u"Em aberto");
    EXPECT_EQ(w.CBOperacoes->itemText(0), u"Todas");
    // The window has not been shown yet; isVisibleTo tells whether the combo would appear along
    // with it.
    EXPECT_FALSE(w.CBCentroCustos->isVisibleTo(&w));
    w.DTPInicio->setDate(diaPT(1));
    w.DTPFinal->setDate(diaPT(31));
    QStringList impressos;
    QString pdf;
    // Receives each finished report in place of a display. The text lines separate their cells
    // with ";", which the expected strings below rely on.
    w.mostrar = [&](report::Report& r) {
        impressos << r.textLines().join(u'\n');
        // Only the first report goes through a real PDF; its text is read back before the
        // temporary folder is removed at the end of the block.
        if (impressos.size() == 1) {
            QTemporaryDir pasta;
            const QString arquivo = pasta.filePath(QStringLiteral("pagamentos.pdf"));
            if (r.exportPdf(arquivo)) pdf = apoio::textoDoPdf(arquivo);
        }
        // With this variable set to a folder, the first page of each report is also saved there as
        // an image.
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            r.renderPage(0, 110).save(QDir(QString::fromLocal8Bit(pasta))
                                          .filePath(QStringLiteral("82-pagamentos-%1.png").arg(impressos.size())));
    };
    perfil::Marcar(62);
    for (const QString& t : pg::Tipos()) {
        w.CBTipo->setCurrentText(t);
        w.Executar();
        // Under switch 62 the window stays for another run, except after the cost-centre list.
        EXPECT_EQ(w.result(), t == pg::CentroCustos ? QDialog::Accepted : QDialog::Rejected) << t.toStdString();
        // The result stays in the dialog between runs, so it is reset or the next type would see
        // the previous one's.
        w.setResult(QDialog::Rejected);
    }
    // One report for each type, in the order of pg::Tipos(); the indexes used below depend on that
    // order.
    ASSERT_EQ(impressos.size(), 6);
    // "Baixados": by day, with the day's sum and the ER split.
    EXPECT_TRUE(impressos[0].contains(u"Total de pagamentos (baixados)")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains(u"Total geral:;165,00"));
    // 40 + 25, the two payments not marked ER; the other 100 is ER.
    EXPECT_TRUE(impressos[0].contains(u"Total não ER:;65,00"));
    EXPECT_TRUE(impressos[0].contains(u"Total ER:;100,00"));
    EXPECT_FALSE(impressos[0].contains(u"Desconto("));
    EXPECT_TRUE(pdf.contains(u"Total geral:")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"165,00"));
    // "Em aberto": the day's and the period's sums, the ER split of each.
    const QString& aberto = impressos[2];
    EXPECT_TRUE(aberto.contains(u"Vencimento:;10/03/2026")) << aberto.toStdString();
    // The 10th alone: 100 + 50, of which 50 is not ER. The period adds the title of 30, giving 180
    // and 80.
    EXPECT_TRUE(aberto.contains(u"Total geral:;150,00"));
    EXPECT_TRUE(aberto.contains(u"Total não ER:;50,00"));
    EXPECT_TRUE(aberto.contains(u"Total geral:;180,00"));
    EXPECT_TRUE(aberto.contains(u"Total não ER:;80,00"));
    EXPECT_TRUE(aberto.contains(u"Total ER:;100,00"));
    EXPECT_TRUE(aberto.contains(u"Observações"));
    // The continuous open list: the amounts in reais.
    EXPECT_TRUE(impressos[3].contains(u"Total de pagamentos (em aberto continuo)"));
    EXPECT_TRUE(impressos[3].contains(u"Total geral:;R$ 180,00")) << impressos[3].toStdString();
    EXPECT_TRUE(impressos[3].contains(u"quarta-feira"));
    // By cost centre: the super-group and cost-centre headers with their
    // totals, the detail with the cash book's sign and its share.
    const QString& centro = impressos[4];
    EXPECT_TRUE(centro.contains(u"Administrativo;R$ 134,00"));
    EXPECT_TRUE(centro.contains(u"Escritório;R$ 125,00"));
    // 100 out of the cost centre's 125 is 80 %.
    EXPECT_TRUE(centro.contains(u"-R$ 100,00;- 80,00 %")) << centro.toStdString();
    EXPECT_TRUE(centro.contains(u"Total da despesa:;-R$ 125,00;-100,00 %"));
    // 134 of super-group 01 plus 40 of super-group 02.
    EXPECT_TRUE(centro.contains(u"Despesas:;-R$ 174,00"));
    // The switches belong to the profile and not to the window, so they are put back for the tests
    // that follow.
    perfil::Iniciar(0);
}

TYPED_TEST(PagamentosTot, ProfileSwitchesAndAnEmptyPeriod)
{
    TFPar_PagamentoAberto w(this->d);
    QStringList impressos;
    w.mostrar = [&](report::Report& r) { impressos << r.textLines().join(u'\n'); };
    // An empty period: zero totals, no empty detail line.
    w.DTPInicio->setDate(diaPT(20));
    w.DTPFinal->setDate(diaPT(25));
    // No sample row is due or issued between the 20th and the 25th, so both types run over
    // nothing.
    for (const QString& t : {pg::EmAberto, pg::PorEmissao}) {
        w.CBTipo->setCurrentText(t);
        w.Executar();
    }
    ASSERT_EQ(impressos.size(), 2);
    for (const QString& s : impressos) {
        EXPECT_TRUE(s.contains(u"Total geral:;0,00")) << s.toStdString();
        EXPECT_TRUE(s.contains(u"Total ER:;0,00"));
        // No group header may appear either, whichever date the list is grouped by.
        EXPECT_FALSE(s.contains(u"Vencimento:") || s.contains(u"Emissao:"));
        EXPECT_FALSE(s.contains(u"Sim") || s.contains(u"Não;")) << s.toStdString();
    }
    // Switch 51: "Baixados" groups by document and ignores the operation.
    impressos.clear();
    perfil::Marcar(51);
    perfil::Marcar(65);
    w.DTPInicio->setDate(diaPT(1));
    w.DTPFinal->setDate(diaPT(31));
    // An operation is chosen for all three runs, to show which lists obey it.
    w.CBOperacoes->setCurrentText(QStringLiteral("Banco D'Oeste"));
    w.CBTipo->setCurrentText(pg::Baixados);
    w.Executar();
    w.CBTipo->setCurrentText(pg::BaixadosContinuo);
    w.Executar();
    w.CBTipo->setCurrentText(pg::EmAberto);
    w.Executar();
    perfil::Iniciar(0);
    ASSERT_EQ(impressos.size(), 3);
    EXPECT_TRUE(impressos[0].contains(u"Documento;D10")) << impressos[0].toStdString();
    // Document D10 holds the two payments of the 10th, 100 + 40, although they belong to different
    // operations.
    EXPECT_TRUE(impressos[0].contains(u"Soma geral:;140,00"));
    // The 165 of the list by day plus the discounts 3, 7 and 2, which the grouping by document
    // takes in.
    EXPECT_TRUE(impressos[0].contains(u"Total geral:;177,00"));
    EXPECT_FALSE(impressos[0].contains(u"Operação:"));
    // The continuous list keeps the operation and names it in the title.
    EXPECT_TRUE(impressos[1].contains(u"Operação:;Banco D'Oeste")) << impressos[1].toStdString();
    // Only the forecast of 40 was paid through the chosen operation.
    EXPECT_TRUE(impressos[1].contains(u"Total geral:;40,00"));
    EXPECT_TRUE(impressos[2].contains(u"Tipo de pagamento"));
}

TYPED_TEST(PagamentosTot, AZeroCostCentreTotalAddsNothingToTheShare)
{
    // A settled forecast returned (positive) against an expense of the same
    // cost centre: the cost centre sums to zero.
    this->caixa(12, "PRE", "Estorno", "25", "01", "4.1", "0001");
    this->caixa(12, "CAI", "Pneu", "-25", "01", "4.1", "0001");
    TFPar_PagamentoAberto w(this->d);
    QStringList impressos;
    w.mostrar = [&](report::Report& r) { impressos << r.textLines().join(u'\n'); };
    w.DTPInicio->setDate(diaPT(12));
    w.DTPFinal->setDate(diaPT(12));
    w.CBTipo->setCurrentText(pg::CentroCustos);
    // isVisible() is true only once the window itself is shown, so it must be open before the
    // combo and its label are checked.
    w.show();
    EXPECT_TRUE(w.CBCentroCustos->isVisible());
    EXPECT_TRUE(w.LCentroCustos && w.LCentroCustos->isVisible());
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(pasta)).filePath(QStringLiteral("82-TFPar_PagamentoAberto.png")));
    // The cost centre is picked by its description, as in the list on screen.
    w.CBCentroCustos->setCurrentText(QStringLiteral("Escritório"));
    w.Executar();
    ASSERT_EQ(impressos.size(), 1);
    // The share would be 25 divided by a cost centre total of zero; it is expected to print as
    // 0,00 %.
    EXPECT_TRUE(impressos[0].contains(u"Estorno;R$ 25,00; 0,00 %")) << impressos[0].toStdString();
    EXPECT_TRUE(impressos[0].contains(u"Pneu;-R$ 25,00; 0,00 %"));
    // The total line keeps its minus sign even when the sum is zero.
    EXPECT_TRUE(impressos[0].contains(u"Total da despesa:;-R$ 0,00;-0,00 %")) << impressos[0].toStdString();
    // A chosen cost centre prints no super-group header.
    EXPECT_FALSE(impressos[0].contains(u"Administrativo"));
}
