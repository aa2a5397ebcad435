// The payable and receivable titles reports: the delay and interest rules
// called directly, the rows each list selects on every back-end, the
// layouts read as text and the two parameter windows run as a clerk does.
#include "core/Comandos.h"
#include "core/DatasPeriodo.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/TitulosPagar.h"
#include "finance/TitulosReceber.h"
#include "finance/UPar_Titulos.h"
#include "finance/URelTitulos.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace tp = finance::titulospagar;
namespace tr = finance::titulosreceber;

namespace {

Currency reaisTR(double v) { return Currency::fromDouble(v); }
// The day the receivable delays are counted to. It is fixed so that a title due on the 10th is 5
// days late whenever the tests run.
const QDate kHojeTR(2026, 3, 15);
const QDate kInicioTR(2026, 3, 1);
const QDate kFimTR(2026, 3, 31);
QDate diaTR(int d) { return QDate(2026, 3, d); }

// Walks the source from its first row and leaves it at the end, which is why the reference is not
// const. Row order is kept, so a comparison with the result checks the sorting of a list as well
// as its selection.
QStringList colunaTR(report::MemoryDataSource& m, const QString& campo)
{
    QStringList r;
    for (m.first(); !m.eof(); m.next()) r << m.value(campo).toString();
    return r;
}

// One printed line per text line, with the cells of a line separated by semicolons; the expected
// strings such as "Total geral:;150,00" rely on that form.
QString textoTR(report::Report& r) { return r.textLines().join(u'\n'); }

void fotoTR(report::Report& r, const QString& nome)
{
    // Pictures are written only on request. The file name depends on the report alone, so each
    // back-end that runs the same test writes over the picture of the one before.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) return;
    const QDir pasta(qEnvironmentVariable("PRADOMERIS_CAPTURA"));
    r.renderPage(0, 110).save(pasta.filePath(QStringLiteral("79-%1.png").arg(nome)));
}

}

// ---- rules without a database

TEST(TitulosRegras, DelayAndInterestOfALateTitle)
{
    // The amounts are kept as text and parsed into Currency, so the comparison is between exact
    // decimals and not between rounded doubles.
    struct Caso {
        QDate vencimento;
        int atraso;
        const char* juros;
        const char* comJuros;
    } casos[] = {
        {kHojeTR, 0, "0", "1000"},               // due today: not late
        {kHojeTR.addDays(-1), 1, "1", "1001"},   // 1 day × 3 % / 30 on 1000
        {kHojeTR.addDays(5), -5, "0", "1000"},   // not yet due
        {kHojeTR.addDays(-10), 10, "10", "1010"},
    };
    for (const Caso& c : casos) {
        // Delay is today minus the due date and may be negative, while interest starts only above
        // zero: for 10 days, 1000 × 3 % / 30 × 10 = 10, but for -5 days it is 0 and the value
        // stays 1000.
        const int a = finance::titulos::Atraso(c.vencimento, kHojeTR);
        EXPECT_EQ(a, c.atraso);
        EXPECT_EQ(finance::titulos::Juros(a, 3, reaisTR(1000)), *Currency::parse(QString::fromLatin1(c.juros)));
        EXPECT_EQ(finance::titulos::ValorComJuros(a, 3, reaisTR(1000)), *Currency::parse(QString::fromLatin1(c.comJuros)));
    }
    // Rounded to cents where the list says so: 7 days at 1 % on 10.01 is 0.023356...
    EXPECT_EQ(finance::titulos::Juros(7, 1, reaisTR(10.01)).raw(), 234);
    // The raw value counts ten-thousandths, so the unrounded 0.0233566 is held as 234. The fourth
    // argument rounds the same interest to cents, giving 0.02.
    EXPECT_EQ(finance::titulos::Juros(7, 1, reaisTR(10.01), true), reaisTR(0.02));
}

TEST(TitulosRegras, FlagWordsTreatAnEmptyFlagAsNotER)
{
    // Only "T" counts as set. A null flag takes the same branch as "F", so titles stored without
    // the flag still fall on one side of the ER sums.
    EXPECT_EQ(finance::titulos::SimNao(QStringLiteral("T")), u"Sim");
    EXPECT_EQ(finance::titulos::SimNao(QStringLiteral("F")), u"Não");
    EXPECT_EQ(finance::titulos::SimNao(QVariant()), u"Não");
    EXPECT_EQ(finance::titulos::DPCD(QStringLiteral("T")), u"DP");
    EXPECT_EQ(finance::titulos::DPCD(QVariant()), u"CD");
}

TEST(TitulosRegras, DelayOfPaidAndReceivedTitles)
{
    const QDate v(2026, 3, 10);
    struct Caso {
        // The last case has a null payment date: a title not yet paid has no delay here, whichever
        // sign rule is used.
        QDate pagamento;
        int semSinal, comSinal;
    } casos[] = {{v, 0, 0}, {v.addDays(-2), 0, -2}, {v.addDays(3), 3, 3}, {QDate(), 0, 0}};
    for (const Caso& c : casos) {
        // Without the sign an early payment is cut to 0; with it, paying two days before the due
        // date gives -2. Late payments give 3 under both rules, and the receivable function
        // follows the unsigned one.
        EXPECT_EQ(tp::AtrasoPagamento(v, c.pagamento, false), c.semSinal);
        EXPECT_EQ(tp::AtrasoPagamento(v, c.pagamento, true), c.comSinal);
        EXPECT_EQ(tr::AtrasoRecebido(v, c.pagamento), c.semSinal);
    }
    // The 14-character number loses its three leading zeros and keeps 11 characters; a number
    // already shorter than that comes back whole.
    EXPECT_EQ(tr::NossoNumeroCurto(QStringLiteral("00012345678901")), u"12345678901");
    EXPECT_EQ(tr::NossoNumeroCurto(QStringLiteral("123")), u"123");
}

TEST(TitulosRegras, SummaryBandGrowsWithTheAcronymsMet)
{
    // The counts sit on both sides of each limit, where an off-by-one would show: the height
    // changes between 5 and 6, 10 and 11, 15 and 16, and 20 and 21. The pair with 40 shows that it
    // stays at 400 from there on.
    const std::pair<int, double> casos[] = {{0, 50}, {5, 50}, {6, 100}, {10, 100}, {11, 200}, {15, 200},
                                            {16, 300}, {20, 300}, {21, 400}, {40, 400}};
    for (const auto& [n, altura] : casos) EXPECT_EQ(finance::AlturaResumoSiglas(n, 50), altura) << n;
}

// ---- on the database

template <class B>
class TitulosRel : public coreteste::BancoAplicacao<B> {
protected:
    // The tables of four modules are declared together because the tests combine titles with sales
    // documents, purchase orders and the client and supplier registers in one database.
    TitulosRel()
        : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, stock::DeclararTabelas, sales::DeclararTabelas,
                                        receivables::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run on a back-end that was skipped.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
        // Titles refer to a payment method by its code in Tipo, purchase orders by TpRecebimento;
        // the lists and summaries show or filter by the acronym. Code 01 is the default of both
        // title helpers below.
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "01"}, {"Descricao", "Boleto"}, {"Sigla", "BOL"}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "02"}, {"Descricao", "Cheque"}, {"Sigla", "CHQ"}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", "03"}, {"Descricao", "Dinheiro"}, {"Sigla", "DIN"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Alfa Pneus"}, {"UF", "SP"}});
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00002"}, {"RazaoSocial", "Beta Diesel"}, {"UF", "MG"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Carteira"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco do Norte"}});
        this->inserir(QStringLiteral("Cad_GruposClientes"), {{"Grupo", "01"}, {"Descricao", "Atacado"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00001"}, {"Nome", "Vera"}});
        this->inserir(QStringLiteral("Cad_Vendedor"), {{"Vendedor", "00002"}, {"Nome", "Caio"}});
        // This client carries the 3 % monthly rate, the group and a quote in its name, so the
        // interest and the quoting of values are tested through it. It is the default client of
        // car().
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00010"}, {"Nome", "Casa D'Ávila"}, {"Taxa", 3.0},
                                                       {"UF", "SP"}, {"Grupo", "01"}, {"Fone", "1133334444"}});
        // With a zero rate and no group, this client can be late without owing interest and drops
        // out when a group is chosen.
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00020"}, {"Nome", "Zeta Comércio"}, {"Taxa", 0.0}, {"UF", "RJ"}});
    }
    // Inserts an open payable of 100.00 for the first supplier, issued on 1 March and neither
    // cancelled nor ER. Passing Pagamento in extra turns it into a paid one.
    void cap(const char* doc, int vencimento, QVariantMap extra = {})
    {
        QVariantMap v{{"Chave", "000001"}, {"Fornecedor", "00001"}, {"Documento", doc}, {"Emissao", diaTR(1)},
                      {"Vencimento", diaTR(vencimento)}, {"Valor", 100.0}, {"Tipo", "01"}, {"Cancelado", "F"}, {"ER", "F"}};
        // Inserting an existing key into the map replaces its value, so extra can override a
        // default, even with a null, as well as add a column.
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAPagar"), v);
    }
    // Receivable counterpart of cap(), with the value given by the test. PP is not among the
    // defaults, so titles that need the flag pass it. All titles share document key 000001 unless
    // extra changes it, which decides the sale they belong to.
    void car(const char* doc, int vencimento, double valor, QVariantMap extra = {})
    {
        QVariantMap v{{"Chave", "000001"}, {"Cliente", "00010"}, {"Documento", doc}, {"Emissao", diaTR(1)},
                      {"Vencimento", diaTR(vencimento)}, {"Valor", valor}, {"Tipo", "01"}, {"Portador", "01"}, {"Cancelado", "F"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
    }
    // The values are positional and must follow the field order of the filter type. Only the
    // period is restricted; tests set the other choices on the returned copy.
    tp::Filtros filtrosCAP() { return {kInicioTR, kFimTR, {}, {}, {}, 0}; }
    // Sets hoje as well as the period, because the open receivables count their delay up to that
    // day.
    tr::Filtros filtrosCAR()
    {
        tr::Filtros f;
        f.inicio = kInicioTR;
        f.fim = kFimTR;
        f.hoje = kHojeTR;
        return f;
    }
};
TYPED_TEST_SUITE(TitulosRel, Todos);

TYPED_TEST(TitulosRel, PayableListsSelectTheirTitles)
{
    // Each title differs from the first in what should move it between lists: its origin, payment,
    // cancellation or dates. The document name tells which case went missing when a comparison
    // fails.
    this->cap("ABERTO", 10);
    this->cap("PA", 11, {{"Origem", "PA"}});
    this->cap("UA", 12, {{"Origem", "UA"}, {"Pagamento", diaTR(12)}});
    this->cap("PAGO", 13, {{"Pagamento", diaTR(13)}, {"Fornecedor", "00002"}});
    this->cap("PAGOPA", 14, {{"Pagamento", diaTR(14)}, {"Origem", "PA"}});
    this->cap("CANCELADO", 15, {{"Cancelado", "T"}});
    // Both dates lie outside March, so neither the due-date lists nor the issue-date list may pick
    // it up.
    this->cap("FORA", 20, {{"Emissao", QDate(2026, 2, 1)}, {"Vencimento", QDate(2026, 4, 10)}});
    auto f = this->filtrosCAP();
    // The run returned for the period's days goes into the filters before any list is read. Its
    // limits must be the same as inicio and fim.
    f.execucao = core::PreencherDatas(this->d, kInicioTR, kFimTR);
    // The filters are captured by reference and one lambda serves every order, so all lists below
    // are read under identical conditions.
    const auto docs = [&](const QString& ordem) {
        report::MemoryDataSource m = tp::Ler(this->d, ordem, f);
        return colunaTR(m, QStringLiteral("Documento"));
    };
    // The open lists keep an unpaid title of origin PA, while the paid UA, PAGO and PAGOPA drop
    // out.
    EXPECT_EQ(docs(tp::Vencimento), (QStringList{"ABERTO", "PA"}));
    EXPECT_EQ(docs(tp::Fornecedor), (QStringList{"ABERTO", "PA"}));
    EXPECT_EQ(docs(tp::Continuo), (QStringList{"ABERTO", "PA"}));
    // Open and paid alike; neither the cancelled nor the one due in April.
    EXPECT_EQ(docs(tp::Total), (QStringList{"ABERTO", "PA", "UA", "PAGO", "PAGOPA"}));
    // The issue-date list takes paid titles too but leaves out the origins PA and UA, although
    // they were issued on the same day as the others.
    EXPECT_EQ(docs(tp::Emissao), (QStringList{"ABERTO", "PAGO"}));
    // UA and PAGOPA are paid inside the period and still missing: the paid lists leave out both
    // origins.
    EXPECT_EQ(docs(tp::Pagamento), (QStringList{"PAGO"}));
    EXPECT_EQ(docs(tp::PagamentoFornecedor), (QStringList{"PAGO"}));

    // An end before the start leaves every list empty.
    auto vazio = f;
    // The end falls on 28 February, one day before the start. The run is prepared again with these
    // limits, since the earlier one still stands for the days of March.
    vazio.fim = kInicioTR.addDays(-1);
    vazio.execucao = core::PreencherDatas(this->d, vazio.inicio, vazio.fim);
    for (const QString& o : tp::Ordens()) EXPECT_EQ(tp::Ler(this->d, o, vazio).rowCount(), 0) << o.toStdString();
}

TYPED_TEST(TitulosRel, PaidOnTheDueDateOrEarly)
{
    this->cap("NODIA", 10, {{"Pagamento", diaTR(10)}});
    this->cap("ANTES", 12, {{"Pagamento", diaTR(10)}});
    auto f = this->filtrosCAP();
    // The same two rows are read under both sign rules: ANTES is due on the 12th and paid on the
    // 10th, which the list by period shows as 0 and the list by supplier as -2.
    for (const auto& [ordem, esperado] : {std::pair{tp::Pagamento, QStringList{"0", "0"}},
                                          std::pair{tp::PagamentoFornecedor, QStringList{"0", "-2"}}}) {
        report::MemoryDataSource m = tp::Ler(this->d, ordem, f);
        EXPECT_EQ(colunaTR(m, QStringLiteral("Documento")), (QStringList{"NODIA", "ANTES"}));
        EXPECT_EQ(colunaTR(m, QStringLiteral("Atraso")), esperado) << ordem.toStdString();
    }
}

TYPED_TEST(TitulosRel, PayableRestrictionsAndTheirCaptions)
{
    this->cap("BOL-SP", 10);
    this->cap("CHQ-MG", 11, {{"Tipo", "02"}, {"Fornecedor", "00002"}});
    this->cap("PG-BOL", 10, {{"Pagamento", diaTR(10)}});
    this->cap("PG-CHQ", 10, {{"Pagamento", diaTR(10)}, {"Tipo", "02"}});
    auto f = this->filtrosCAP();
    // The state is that of the supplier, so only the title of supplier 00002 remains.
    f.uf = QStringLiteral("MG");
    report::MemoryDataSource m = tp::Ler(this->d, tp::Vencimento, f);
    EXPECT_EQ(colunaTR(m, QStringLiteral("Documento")), QStringList{"CHQ-MG"});
    // The acronym restricts the paid titles by their payment method.
    f = this->filtrosCAP();
    f.sigla = QStringLiteral("CHQ");
    m = tp::Ler(this->d, tp::Pagamento, f);
    EXPECT_EQ(colunaTR(m, QStringLiteral("Documento")), QStringList{"PG-CHQ"});
    // The continuous list ignores the choices.
    m = tp::Ler(this->d, tp::Continuo, f);
    // The acronym CHQ is still set in the filters, yet both open titles come back, including the
    // one paid by Boleto; the two paid titles are absent because this list holds open ones.
    EXPECT_EQ(m.rowCount(), 2);

    // The captions travel apart from the filters: the report prints these pairs as given and does
    // not restrict rows by them. The caller has to keep the two in step.
    finance::PeriodoTitulos p{kInicioTR, kFimTR, {{QStringLiteral("Sigla:"), QStringLiteral("CHQ")}}};
    m = tp::Ler(this->d, tp::Pagamento, f);
    TFCap_Baixado r(m, {}, p);
    const QString t = textoTR(r);
    EXPECT_TRUE(t.contains(u"Sigla:;CHQ")) << t.toStdString();
    EXPECT_DOUBLE_EQ(r.titleBand().height, report::px(70));
    EXPECT_FALSE(t.contains(u"01/03/2026 - 31/03/2026")) << "paid lists show only the printing date";
}

// An instalment holds only the order key, due date and value. Supplier, document, payment method
// and cancellation come from the order it belongs to.
TYPED_TEST(TitulosRel, PurchaseOrderInstalmentsByTheirPaymentMethod)
{
    this->inserir(QStringLiteral("PedidoCompras"), {{"Chave", "00001"}, {"Fornecedor", "00001"}, {"Documento", "PC-1"},
                                                    {"TpRecebimento", "01"}, {"Emissao", QDateTime(diaTR(2), QTime(8, 0))}});
    this->inserir(QStringLiteral("PedidoCompras"), {{"Chave", "00002"}, {"Fornecedor", "00002"}, {"Documento", "PC-2"},
                                                    {"TpRecebimento", "02"}});
    // On an order, Cancelado holds a moment, unlike the T or F of a payable. The invalid time
    // makes it midnight of the 3rd, and the order counts as cancelled because the column is
    // filled.
    this->inserir(QStringLiteral("PedidoCompras"), {{"Chave", "00003"}, {"Fornecedor", "00002"}, {"Documento", "PC-X"},
                                                    {"TpRecebimento", "02"}, {"Cancelado", QDateTime(diaTR(3), QTime())}});
    // The first order gets two instalments, so its document must appear twice, on either side of
    // the second order's when sorted by due date.
    for (const auto& [chave, dia] : {std::pair{"00001", 10}, std::pair{"00002", 10}, std::pair{"00003", 10}, std::pair{"00001", 20}})
        this->inserir(QStringLiteral("CAPPedidos"), {{"Chave", chave}, {"Vencimento", diaTR(dia)}, {"Valor", 50.0}});
    auto f = this->filtrosCAP();
    report::MemoryDataSource todos = tp::Ler(this->d, tp::Pedidos, f);
    EXPECT_EQ(colunaTR(todos, QStringLiteral("Documento")), (QStringList{"PC-1", "PC-2", "PC-1"}));
    f.tipo = QStringLiteral("02");
    report::MemoryDataSource cheque = tp::Ler(this->d, tp::Pedidos, f);
    EXPECT_EQ(colunaTR(cheque, QStringLiteral("Documento")), QStringList{"PC-2"});
    // Three of the four instalments of 50.00 are in the source, as the cancelled order's is left
    // out: 150.00.
    TFCAP_Pedidos r(todos, {}, {kInicioTR, kFimTR, {}});
    const QString t = textoTR(r);
    EXPECT_TRUE(t.contains(u"Total geral:;150,00")) << t.toStdString();
}

TYPED_TEST(TitulosRel, ERSumsAddUpToTheTotalAndFollowUpNotesPrint)
{
    this->cap("ER1", 10, {{"ER", "T"}, {"Valor", 250.0}});
    this->cap("NER", 10, {{"Valor", 100.5}});
    // A null flag has to land in the not-ER sum; if it were in neither, the two sums would fall
    // 1000.00 short of the total.
    this->cap("NULO", 11, {{"ER", QVariant()}, {"Valor", 1000.0}});
    // The note is filed under number 1, one of the three numbers passed to Acompanhamentos below,
    // and the report prints it with its date but without the time.
    this->inserir(QStringLiteral("AcompanhamentoCAP"),
                  {{"Chave1", 1}, {"Data", QDateTime(diaTR(5), QTime(9, 0))}, {"Historico", "Cobrado por telefone"}});
    report::MemoryDataSource m = tp::Ler(this->d, tp::Vencimento, this->filtrosCAP());
    EXPECT_EQ(colunaTR(m, QStringLiteral("ValorER")), (QStringList{"Sim", "Não", "Não"}));
    TFCAP_Periodo r(m, {}, {kInicioTR, kFimTR, {}}, tp::Acompanhamentos(this->d, {1, 2, 3}));
    const QString t = textoTR(r);
    // ER is 250.00 and not ER is 100.50 + 1000.00 = 1100.50, which together make 1350.50. Labels
    // are compared letter by letter with what the report prints.
    for (const char* e : {"Contas a pagar por vencimento", "Vencimento:;10/03/2026", "Acomapanhamento:;05/03/2026;Cobrado por telefone",
                          "Total geral:;1.350,50", "Total ER:;250,00", "Total não ER:;1.100,50", "350,50"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    // Read after textoTR has laid the report out, and compared as Currency, so the two sums must
    // meet the total to the last digit.
    EXPECT_EQ(r.somasER.er + r.somasER.naoEr, reaisTR(1350.5));
    fotoTR(r, QStringLiteral("CAP-Vencimento"));

    // A period without titles prints the title band and zero totals.
    auto f = this->filtrosCAP();
    // A single day in 2027, far from the titles above, gives a source without rows.
    f.inicio = f.fim = QDate(2027, 1, 1);
    report::MemoryDataSource vazio = tp::Ler(this->d, tp::Fornecedor, f);
    TFCAP_Fornecedor rv(vazio, {}, {f.inicio, f.fim, {}});
    const QString tv = textoTR(rv);
    EXPECT_TRUE(tv.contains(u"Contas a pagar por fornecedor"));
    EXPECT_TRUE(tv.contains(u"Total geral:;0,00")) << tv.toStdString();
    EXPECT_TRUE(tv.contains(u"Total ER:;0,00"));
}

TYPED_TEST(TitulosRel, ReceivableListsAndTheirRestrictions)
{
    // The third sale names only the second seller and the second sale names both, which lets the
    // seller filter tell a first seller from a second one.
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "000001"}, {"Documento", "NF1"}, {"Vendedor", "00001"}, {"Pedido", "77"}});
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "000002"}, {"Documento", "NF2"}, {"Vendedor", "00002"}, {"Vendedor2", "00001"}});
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "000003"}, {"Documento", "NF3"}, {"Vendedor", "00002"}});
    this->car("V1", 14, 1000, {{"PP", "T"}});
    this->car("V2", 16, 200, {{"Chave", "000002"}, {"Cliente", "00020"}, {"PP", QVariant()}});
    this->car("V3", 16, 300, {{"Chave", "000003"}, {"Portador", "02"}});
    // Key 000009 matches no sale, so this title and the next have neither a document nor a seller
    // to be found by.
    this->car("CD", 5, 80, {{"Origem", "CD"}, {"Chave", "000009"}});
    this->car("FP", 6, 90, {{"Origem", "FP"}, {"Chave", "000009"}});
    auto f = this->filtrosCAR();
    const auto docs = [&](const QString& ordem, const tr::Filtros& x) {
        report::MemoryDataSource m = tr::Ler(this->d, ordem, x);
        return colunaTR(m, QStringLiteral("Documento"));
    };
    EXPECT_EQ(docs(tr::Vencimento, f), (QStringList{"CD", "FP", "V1", "V2", "V3"}));
    EXPECT_EQ(docs(tr::ChequesDevolvidos, f), QStringList{"CD"});
    // Titles are grouped by client, with Casa D'Ávila before Zeta and due dates rising inside each
    // group. The FP title is left out of this list.
    EXPECT_EQ(docs(tr::Cliente, f), (QStringList{"CD", "V1", "V3", "V2"}));
    // The issue-date list needs the document of the title.
    EXPECT_EQ(docs(tr::Emissao, f), (QStringList{"V1", "V2", "V3"}));
    // The seller is the document's first or second seller.
    f.vendedor = QStringLiteral("00001");
    // V1 has the seller in first place and V2 in second; V3 belongs to the other one, and the CD
    // and FP titles have no sale at all.
    EXPECT_EQ(docs(tr::Vencimento, f), (QStringList{"V1", "V2"}));
    f = this->filtrosCAR();
    f.portador = QStringLiteral("02");
    EXPECT_EQ(docs(tr::Vencimento, f), QStringList{"V3"});
    // A client whose name has a quote is a plain value.
    f = this->filtrosCAR();
    f.cliente = QStringLiteral("00010");
    // Client and group are combined. V2 drops out because it belongs to Zeta, which has no group.
    f.grupo = QStringLiteral("01");
    EXPECT_EQ(docs(tr::Vencimento, f), (QStringList{"CD", "FP", "V1", "V3"}));

    f = this->filtrosCAR();
    report::MemoryDataSource m = tr::Ler(this->d, tr::Vencimento, f);
    // This list words the PP flag as Sim or Não and the continuous one below as DP or CD; V2's
    // null counts as not set in both.
    EXPECT_EQ(colunaTR(m, QStringLiteral("ValorPP")), (QStringList{"Não", "Não", "Sim", "Não", "Não"}));
    // PP decides the ER sum here: V1 gives 1000.00, the other four 80 + 90 + 200 + 300 = 670.00.
    // The client caption is only printed, so Zeta's title is in the total as well.
    TFCAR_Periodo r(m, {}, {kInicioTR, kFimTR, {{QStringLiteral("Cliente:"), QStringLiteral("Casa D'Ávila")}}}, false);
    const QString t = textoTR(r);
    // V1 is 1 day late at 3 %: 1001.00 with interest; 1000 is ER.
    for (const char* e : {"Títulos a receber por vencimento", "Vendedor:;Vera", "Cliente:;Casa D'Ávila", "Total ER:;1.000,00",
                          "Total não ER:;670,00", "Total geral:;1.670,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_DOUBLE_EQ(r.titleBand().height, report::px(65));
    fotoTR(r, QStringLiteral("CAR-Vencimento"));

    report::MemoryDataSource mc = tr::Ler(this->d, tr::Continuo, f);
    // Four rows instead of five: the continuous list leaves out the FP title, so its first total
    // is 80 + 1000 + 200 + 300 = 1580.00. The second adds up the late titles alone, with their
    // interest.
    EXPECT_EQ(colunaTR(mc, QStringLiteral("ValorPP")), (QStringList{"CD", "DP", "CD", "CD"}));
    TFCAR_PeriodoContinuo rc(mc, {}, {kInicioTR, kFimTR, {{QStringLiteral("Portador:"), QStringLiteral("Carteira")}}}, false);
    const QString tc = textoTR(rc);
    // Late: CD (10 days at 3 % a month on 80: 80.80) and V1 (1001.00).
    EXPECT_TRUE(tc.contains(u"Totais:;1.580,00;1.081,80")) << tc.toStdString();
    EXPECT_DOUBLE_EQ(rc.titleBand().height, report::px(80));
}

TYPED_TEST(TitulosRel, CompleteFormPrintsReceivedTitlesOnlyOnDaysWithAnOpenOne)
{
    // Day 10 has an open and a received title, day 11 only a received one, and day 12 an open
    // title of the RJ client beside a received one of the SP client.
    this->car("ABERTO10", 10, 100);
    this->car("RECEB10", 10, 50, {{"Recebimento", diaTR(12)}});
    this->car("RECEB11", 11, 70, {{"Recebimento", diaTR(11)}});
    this->car("SP-ABERTO12", 12, 40, {{"Cliente", "00020"}});
    this->car("RECEB12", 12, 30, {{"Recebimento", diaTR(12)}});
    auto f = this->filtrosCAR();
    f.execucao = core::PreencherDatas(this->d, kInicioTR, kFimTR);
    report::MemoryDataSource m = tr::Ler(this->d, tr::Completo, f);
    // RECEB11 is missing because nothing is open on its due date; the other two received titles
    // share their day with an open one.
    EXPECT_EQ(colunaTR(m, QStringLiteral("Documento")), (QStringList{"ABERTO10", "RECEB10", "RECEB12", "SP-ABERTO12"}));
    // Day 12 has an open title of another state: with the UF its received title still prints.
    f.uf = QStringLiteral("SP");
    report::MemoryDataSource sp = tr::Ler(this->d, tr::Completo, f);
    EXPECT_EQ(colunaTR(sp, QStringLiteral("Documento")), (QStringList{"ABERTO10", "RECEB10", "RECEB12"}));
    // The total form counts a received title's delay up to its receipt.
    f.uf.clear();
    report::MemoryDataSource tot = tr::Ler(this->d, tr::Total, f);
    // Open titles count up to 15 March, giving 5 and 3 days. The title due on the 10th and
    // received on the 12th stops at 2, and one received on its due date has 0.
    EXPECT_EQ(colunaTR(tot, QStringLiteral("Atraso")), (QStringList{"5", "2", "0", "3"}));
    // Built from the rows read before the state was chosen, so all four titles are in it. Day 10
    // sums 100 + 50 = 150.00, or 150.75 with interest, and the period 100.50 + 50.25 + 30.09 +
    // 40.00 = 220.84.
    TFCAR_PeriodoCompleto r(m, {}, {kInicioTR, kFimTR, {}}, false);
    const QString t = textoTR(r);
    // 5 days at 3 % a month on 100: 100.50; 50 received: 50.25; 3 days on 30: 30.09; the other client
    // pays no rate but is late: 40.00.
    for (const char* e : {"Títulos por vencimento (completo)", "Vencimento:;10/03/2026", "150,00;150,75", "Total de juros:;220,84",
                          "Total geral:;220,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(u"RECEB11"));
    fotoTR(r, QStringLiteral("CAR-Completo"));
}

TYPED_TEST(TitulosRel, ReceivedTitlesWithTheirAcronymSummary)
{
    this->car("R1", 10, 100, {{"Recebimento", diaTR(12)}, {"NossoNumero", "00012345678901"}, {"Tipo", "02"}});
    // Client 99999 is not in the register, so the printed name has to fall back to the fixed text
    // for an unidentified client.
    this->car("R2", 12, 60, {{"Recebimento", diaTR(12)}, {"Cliente", "99999"}});
    // A title of origin JU is interest received: it feeds the interest total and also counts in
    // the grand total, 100 + 60 + 5 = 165.00. The UA title after it must not appear at all.
    this->car("JU", 12, 5, {{"Recebimento", diaTR(13)}, {"Origem", "JU"}, {"Tipo", "02"}});
    this->car("UA", 12, 500, {{"Recebimento", diaTR(13)}, {"Origem", "UA"}});
    auto f = this->filtrosCAR();
    report::MemoryDataSource m = tr::Ler(this->d, tr::Recebido, f);
    // By day, then by payment method ("Boleto" before "Cheque").
    EXPECT_EQ(colunaTR(m, QStringLiteral("Documento")), (QStringList{"R2", "R1", "JU"}));
    EXPECT_EQ(colunaTR(m, QStringLiteral("AtrasoImpresso")), (QStringList{"0", "2", "1"}));
    EXPECT_EQ(colunaTR(m, QStringLiteral("NossoNumeroImpresso"))[1], u"12345678901");
    EXPECT_EQ(colunaTR(m, QStringLiteral("NomeImpresso"))[0], u"Cliente de PDV não identificado");
    // With this flag the order is by document, which brings JU to the front although it was
    // received last. The report further down still uses the first source, sorted by day.
    f.nf78 = true;
    report::MemoryDataSource porDocumento = tr::Ler(this->d, tr::Recebido, f);
    EXPECT_EQ(colunaTR(porDocumento, QStringLiteral("Documento")), (QStringList{"JU", "R1", "R2"}));
    TFCARBaixado r(m, {}, {kInicioTR, kFimTR, {}}, false);
    const QString t = textoTR(r);
    // The summary lists the acronyms first and then their sums in the same order: BOL has 60.00
    // from R2, and CHQ 100.00 + 5.00 from R1 and JU.
    for (const char* e : {"Títulos recebidos", "Recebimento:;12/03/2026", "Total de juros:;5,00", "Total geral:;165,00",
                          "Resumo por Sigla;BOL;CHQ;60,00;105,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    fotoTR(r, QStringLiteral("CAR-Recebido"));
    // The last argument leaves the acronym summary out; the rows are the same as before.
    TFCARBaixado semResumo(m, {}, {kInicioTR, kFimTR, {}}, true);
    EXPECT_FALSE(textoTR(semResumo).contains(u"Resumo por Sigla"));
}

// ---- the windows

TYPED_TEST(TitulosRel, ClientPickedThroughF2UntilTheListPicksAnother)
{
    this->car("D1", 10, 100);
    this->car("Z1", 11, 200, {{"Cliente", "00020"}});
    // Stands in for the client lookup: it answers at once with Zeta's code and name, so the test
    // needs no second window.
    comandos::RegistrarConsulta(QStringLiteral("TFClientes"), [] {
        ui::Escolha e(QStringLiteral("00020"));
        e.nome = QStringLiteral("Zeta Comércio");
        return std::optional(e);
    });
    // The registration outlives the window and the test body. Removing it in a destructor also
    // covers the early return of a failed ASSERT, so later tests do not get this answer.
    struct Tirar {
        ~Tirar() { comandos::Remover(QStringLiteral("TFClientes")); }
    } tirar;
    TFPar_CAR w(this->d);
    w.hoje = kHojeTR;
    w.DTPInicio->setDate(kInicioTR);
    w.DTPFinal->setDate(kFimTR);
    QStringList impressos;
    // Takes the place of showing the report: the text is kept so that the test can check what
    // would have been printed.
    w.mostrar = [&](report::Report& r) { impressos << textoTR(r); };
    w.Clientes1Click();
    EXPECT_EQ(w.CBClientes->currentText(), u"Zeta Comércio");
    EXPECT_EQ(w.Filtros().cliente, u"00020");
    // Picking from the list has to replace the code that came from the lookup. If 00020 were kept
    // behind the new name, the report would list Z1 under the caption of Casa D'Ávila.
    w.CBClientes->setCurrentText(QStringLiteral("Casa D'Ávila"));
    EXPECT_EQ(w.Filtros().cliente, u"00010");
    w.Executar();
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains(u"D1"));
    EXPECT_FALSE(impressos[0].contains(u"Z1"));
    EXPECT_TRUE(impressos[0].contains(u"Cliente:;Casa D'Ávila"));
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("79-TFPar_CAR.png")));
}

// The report type cleared (or typed as no type of the list): leaving the
// list, or "Executar", asks for it and keeps the focus there; nothing is
// printed and the window stays open. A type chosen again runs.
TYPED_TEST(TitulosRel, LeavingTheReportTypeEmptyAsksForIt)
{
    this->car("D1", 10, 100);
    RespostasRoteirizadas respostas;
    TFPar_CAR w(this->d);
    w.hoje = kHojeTR;
    w.DTPInicio->setDate(kInicioTR);
    w.DTPFinal->setDate(kFimTR);
    QStringList impressos;
    w.mostrar = [&](report::Report& r) { impressos << textoTR(r); };
    // The focus checks below need a window that is really shown, so the test stops here if it does
    // not open.
    ASSERT_TRUE(janelateste::Abrir(w));
    // The second text is the start of a real type; it must be refused like the empty one and not
    // completed to "Vencimento".
    for (const char* texto : {"", "Vencim"}) {
        SCOPED_TRACE(texto);
        // Messages pile up in respostas, so they are cleared before each action. The comparisons
        // then prove that the action asked exactly once.
        respostas.limpar();
        w.CBOrdem->setFocus();
        w.CBOrdem->setEditText(QString::fromUtf8(texto));
        janelateste::tecla(w.CBOrdem, Qt::Key_Tab);
        EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("Escolha a ordem dos dados")});
        EXPECT_TRUE(w.CBOrdem->hasFocus());
        respostas.limpar();
        // Runs without leaving the list first, so the check has to be made here again and not only
        // when the focus moves.
        w.Executar();
        EXPECT_EQ(respostas.textos(), QStringList{QStringLiteral("Escolha a ordem dos dados")});
        EXPECT_TRUE(impressos.isEmpty());
        EXPECT_TRUE(w.isVisible());
    }
    // After the refusals a valid type must pass in silence, both on leaving the list and on
    // running, and print the single report.
    respostas.limpar();
    w.CBOrdem->setCurrentText(finance::titulosreceber::Vencimento);
    janelateste::tecla(w.CBOrdem, Qt::Key_Tab);
    EXPECT_TRUE(respostas.textos().isEmpty());
    w.Executar();
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains(u"D1"));
}

TYPED_TEST(TitulosRel, PayableWindowRunsEachListAndStaysOpenWithNF62)
{
    this->cap("ABERTO", 10);
    this->cap("PAGO", 10, {{"Pagamento", diaTR(12)}, {"Tipo", "02"}});
    TFPar_CAP w(this->d);
    w.DTPInicio->setDate(kInicioTR);
    w.DTPFinal->setDate(kFimTR);
    EXPECT_EQ(w.CBOrdem->currentText(), u"Vencimento");
    QStringList titulos;
    w.mostrar = [&](report::Report& r) { titulos << r.title; };
    // The flag keeps the window open after a run, which lets one window go through the whole loop.
    // Profile flags are shared by the program, so they are reset once the loop ends.
    perfil::Marcar(62);
    for (const QString& o : tp::Ordens()) {
        w.CBOrdem->setCurrentText(o);
        // The state stays chosen after the loop, and the restriction counts at the end of the test
        // depend on it.
        w.CBUF->setCurrentText(QStringLiteral("SP"));
        w.Executar();
    }
    perfil::Iniciar(0);
    // One title per list, in the order of Ordens(). A list without rows still shows its report, as
    // with the purchase orders here, and the last two lists share the same title.
    EXPECT_EQ(titulos, (QStringList{"Contas a pagar por emissão", "Contas a pagar por fornecedor", "Títulos pagos por período",
                                    "Títulos pagos por período (fornecedor)", "Contas a pagar - pedidos (previsões)",
                                    "Contas a pagar por vencimento (total)", "Contas a pagar por vencimento",
                                    "Contas a pagar por vencimento"}));
    // The run's days are given back.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Datas")), 0);
    EXPECT_EQ(w.RestricoesEscolhidas().size(), 0) << "the continuous list shows no restriction";
    w.CBOrdem->setCurrentText(tp::Pagamento);
    // The state chosen in the loop is still set, and the paid list counts it, while the continuous
    // list had reported none for the same choice.
    EXPECT_EQ(w.RestricoesEscolhidas().size(), 1);
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("79-TFPar_CAP.png")));
}
