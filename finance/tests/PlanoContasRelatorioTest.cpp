// "Plano de contas": the sums of each account over its own code and the
// codes below it, the value of each synthetic kind, the analytic rows and
// the window, on every back-end.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/PlanoContasRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UPar_PlanoContas.h"
#include "platform/report/tests/Apoio.h"
#include "platform/testsupport/Janelas.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace pc = finance::planocontas;

namespace {
// Fills a small database with accounts, cash rows, forecasts, titles and stock, nearly all on
// account 3.1, and checks the report on them against sums worked out by hand. The fixture writes
// the same rows before each test, with amounts chosen so that a total shows which rows went into
// it. The first three tests read the synthetic and analytic rows directly; the last drives the
// window and catches its reports through a callback. Profile switches live outside the fixture, so
// a test that marks one also puts the switches back with Iniciar(0).
QDate diaPC(int d, int mes = 3) { return QDate(2026, mes, d); }
QDateTime momentoPC(int d, int mes = 3) { return QDateTime(diaPC(d, mes), QTime(0, 0)); }
Currency reaisPC(qint64 v) { return Currency::fromInt(v); }
}

template <class B>
class PlanoContasRel : public coreteste::BancoAplicacao<B> {
protected:
    PlanoContasRel()
        : coreteste::BancoAplicacao<B>({finance::DeclararTabelas, receivables::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }
    // The base set-up runs first, because the inserts below need its database and tables. When it
    // skips the test, the method returns before writing a row.
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("MARIA"));
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
        conta("1", "Ativo", "F", 0);
        conta("1.1", "Disponível", "F", 0);
        conta("1.1.1", "Bancos", "T", 0);
        // A heading account with a limit of its own: the 500 is printed on its row but stays out
        // of the forecast total, which adds posting accounts.
        conta("3", "Despesas", "F", 500);
        conta("3.1", "Aluguel", "T", 200);
        // "3.10" starts with the same characters as "3.1" without being below it, so a sum by bare
        // text prefix would add its 5000 to 3.1.
        conta("3.10", "Seguros", "T", 10);
        // The set-up made the system's own account "AU"; the test gives it
        // its own description.
        this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
        // The limit of 1000 would turn the forecast total of 210 into 1210 if this account reached
        // the printed list.
        conta("AU", "Automático", "T", 1000);
        // Cash: in the period, cancelled, before it, after it; one row on
        // "3.10", which "3.1" must not take.
        caixa(momentoPC(10), "3.1", -100, "01", momentoPC(10));
        // No competence date: the row counts in the sums by date and in the balance of operation
        // 02, but drops out of the analytic list by competence.
        caixa(momentoPC(11), "3.1", 30, "02", QVariant());
        caixa(momentoPC(11), "3.10", -5000, "01", momentoPC(11));
        // Cancelled: with its -999 the realized value of 3.1 would be 1069 instead of 70.
        caixa(momentoPC(11), "3.1", -999, "01", momentoPC(11), "T");
        // Too early for the period's sums, yet part of the balance up to the end: operation 01 is
        // -7 - 100 - 5000 = -5107.
        caixa(momentoPC(20, 2), "3.1", -7, "01", momentoPC(20, 2));
        // Dated after the end, so it enters neither the period's sums nor the balance.
        caixa(momentoPC(5, 4), "3.1", -11, "01", momentoPC(5, 4));
        // Forecasts: due and issued in the period, due only, issued only, paid.
        prev(40, momentoPC(2), momentoPC(10), "S");
        // Issued in February and due in March: it adds 4 to the sum by due date (40 + 4 = 44) and
        // nothing to the sum by issue date.
        prev(4, momentoPC(1, 2), momentoPC(10), "S");
        // The reverse case: it counts by issue date (40 + 16 = 56) and not by due date. Its empty
        // creator is what switch 77 filters on.
        prev(16, momentoPC(3), momentoPC(30, 4), QVariant());
        // Both dates lie in the period, so the payment date alone keeps the 800 out of the two
        // forecast sums.
        prev(800, momentoPC(3), momentoPC(10), "S", momentoPC(10));
        this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "00001"}, {"RazaoSocial", "Imobiliária Sul"}});
        this->inserir(QStringLiteral("CAPagar"), {{"Chave", "000001"}, {"Fornecedor", "00001"}, {"PlanoContas", "3.1"},
                                                  {"Valor", 20.0}, {"Emissao", diaPC(2)}, {"Vencimento", diaPC(15)},
                                                  {"Cancelado", "F"}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00001"}, {"Nome", "Cliente D'Ouro"}, {"PlanoContas", "3.1"}});
        this->inserir(QStringLiteral("CAReceber"), {{"Chave", "000001"}, {"Cliente", "00001"}, {"PlanoContas", "3.1"},
                                                    {"Valor", 8.0}, {"Emissao", diaPC(2)}, {"Vencimento", diaPC(20)},
                                                    {"Cancelado", "F"}});
        // Stock at cost: 3 × 2.00 up to the end; a later entry does not count.
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "P1"}, {"Descricao", "Óleo"}, {"Custo", 2.0}, {"PlanoContas", "3.1"}});
        this->inserir(QStringLiteral("Estoque"), {{"Produto", "P1"}, {"Quantidade", 3.0}, {"Data", momentoPC(5)}, {"Cancelado", "F"}});
        this->inserir(QStringLiteral("Estoque"), {{"Produto", "P1"}, {"Quantidade", 100.0}, {"Data", momentoPC(5, 4)}, {"Cancelado", "F"}});
    }
    // A movimento of "T" marks an account that takes postings and "F" a heading. The text goes
    // through fromUtf8 because the descriptions carry accents.
    void conta(const char* codigo, const char* descricao, const char* movimento, int limite)
    {
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", codigo}, {"Descricao", QString::fromUtf8(descricao)},
                                                   {"Movimento", movimento}, {"Limite", double(limite)}});
    }
    // An empty QVariant as competencia stores no competence date. The amount is repeated in
    // Historico, so a printed row can be traced to its call.
    void caixa(const QDateTime& data, const char* despesa, int valor, const char* operacao, QVariant competencia,
               const char* cancelado = "F")
    {
        this->inserir(QStringLiteral("Caixa"), {{"Data", data}, {"Despesa", despesa}, {"Valor", double(valor)},
                                                {"Operacao", operacao}, {"Competencia", competencia},
                                                {"Historico", QStringLiteral("Caixa %1").arg(valor)}, {"Cancelado", cancelado}});
    }
    // Forecasts go to account 3.1 under one shared key. Leaving out pagamento stores no payment
    // date, which is how a forecast stays open.
    void prev(int valor, const QDateTime& emissao, const QDateTime& vencimento, QVariant criador, QVariant pagamento = {})
    {
        this->inserir(QStringLiteral("Orcamento"), {{"Chave", "00001"}, {"Despesa", "3.1"}, {"Valor", double(valor)},
                                                    {"Emissao", emissao}, {"Vencimento", vencimento}, {"Criador", criador},
                                                    {"Historico", QStringLiteral("Previsão %1").arg(valor)},
                                                    {"Pagamento", pagamento}});
    }
    // The synthetic rows as "code=value".
    QMap<QString, Currency> valores(const QString& tipo)
    {
        // The map is keyed by code, so a repeated code would keep its last value, and asking for
        // an absent code returns a default Currency. Which codes are present is therefore checked
        // apart, through keys().
        QMap<QString, Currency> r;
        auto m = pc::LerSintetico(this->d, tipo, diaPC(1), diaPC(31), false);
        for (m.first(); !m.eof(); m.next())
            r.insert(m.value(QStringLiteral("Codigo")).toString(), m.value(QStringLiteral("Valor")).template value<Currency>());
        return r;
    }
};
TYPED_TEST_SUITE(PlanoContasRel, Todos);

TYPED_TEST(PlanoContasRel, TheFourSyntheticKindsFromEverySource)
{
    // 3.1: C = -100 + 30 = -70; O = -44 by due date, -56 by issue date;
    // P = -20; R = -8; E = 6. 3 also takes 3.10 (C -5000), never the
    // reverse. B (up to the end): 01 = -5107, 02 = 30; T = -5077.
    struct Caso {
        // Costs print with the sign turned: Completo for 3.1 is 70 + 44 + 20 + 8 - 6 = 136, the
        // stock at cost being taken off. ARealizar leaves out cash and stock, 44 + 20 + 8 = 72,
        // and EmissaoSintetico swaps the 44 for 56, giving 84.
        QString tipo, codigo;
        qint64 valor;
    } casos[] = {
        {pc::Completo, "3.1", 136},   {pc::Realizado, "3.1", 70},   {pc::ARealizar, "3.1", 72},
        {pc::EmissaoSintetico, "3.1", 84}, {pc::Completo, "3.10", 5000}, {pc::Realizado, "3.10", 5000},
        {pc::ARealizar, "3.10", 0},   {pc::Completo, "3", 5136},    {pc::Realizado, "3", 5070},
        {pc::ARealizar, "3", 72},     {pc::Completo, "1", -5077},   {pc::Completo, "1.1", -5077},
        {pc::Completo, "1.1.1", 0},   {pc::Realizado, "1", 0},
    };
    QMap<QString, QMap<QString, Currency>> porTipo;
    for (const Caso& c : casos) {
        // Each kind is read from the database once and kept, since several cases ask for the same
        // one.
        if (!porTipo.contains(c.tipo)) porTipo.insert(c.tipo, this->valores(c.tipo));
        EXPECT_EQ(porTipo[c.tipo].value(c.codigo), reaisPC(c.valor)) << c.tipo.toStdString() << " " << c.codigo.toStdString();
    }
    // The automatic account never prints; with no operation "1.1.1" prints once.
    EXPECT_FALSE(porTipo[pc::Completo].contains(QStringLiteral("AU")));
    // QMap returns its keys in text order, so this proves the set of codes and not the order in
    // which the report lists them.
    EXPECT_EQ(porTipo[pc::Completo].keys(), (QStringList{"1", "1.1", "1.1.1", "3", "3.1", "3.10"}));
    // Under switch 77 forecasts by issue date need their creator.
    perfil::Marcar(77);
    // The forecast of 16 has no creator and drops out: 84 - 16 = 68.
    EXPECT_EQ(this->valores(pc::EmissaoSintetico).value(QStringLiteral("3.1")), reaisPC(68));
    perfil::Iniciar(0);
    // The sums of a prefix: "1.1" takes "1.1.1", never "1.10".
    EXPECT_TRUE(pc::Cobre(QStringLiteral("1.1"), QStringLiteral("1.1.1")));
    EXPECT_TRUE(pc::Cobre(QStringLiteral("1.1"), QStringLiteral("1.1")));
    // The code must be equal or go on with a dot after the prefix; "1.10" goes on with a zero.
    EXPECT_FALSE(pc::Cobre(QStringLiteral("1.1"), QStringLiteral("1.10")));
    // The order of the arguments matters: the covering account comes first, and a child does not
    // cover its parent.
    EXPECT_FALSE(pc::Cobre(QStringLiteral("1.1"), QStringLiteral("1")));
}

TYPED_TEST(PlanoContasRel, BankOperationsListTheirOwnRowsUnderOneOneOne)
{
    // Inserted with 02 before 01, so the ascending codes expected below cannot come from the order
    // of insertion.
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco D'Oeste"}});
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
    auto m = pc::LerSintetico(this->d, pc::Completo, diaPC(1), diaPC(31), false);
    QStringList codigos, tipos;
    for (m.first(); !m.eof(); m.next()) {
        codigos << m.value(QStringLiteral("Codigo")).toString();
        tipos << m.value(QStringLiteral("ValorMovimento")).toString();
    }
    // With operations on file, one row per operation stands where the single "1.1.1" row stood.
    EXPECT_EQ(codigos, (QStringList{"1", "1.1", "1.1.1.01", "1.1.1.02", "3", "3.1", "3.10"}));
    EXPECT_EQ(tipos, (QStringList{"Sintética", "Sintética", "", "", "Sintética", "", ""}));
    const auto v = this->valores(pc::Completo);
    EXPECT_EQ(v.value(QStringLiteral("1.1.1.01")), reaisPC(-5107));
    // The cash row without a competence date still counts in the bank balance.
    EXPECT_EQ(v.value(QStringLiteral("1.1.1.02")), reaisPC(30));
    // Under switch 67 no row says "Sintética".
    auto s = pc::LerSintetico(this->d, pc::Completo, diaPC(1), diaPC(31), true);
    for (s.first(); !s.eof(); s.next()) EXPECT_TRUE(s.value(QStringLiteral("ValorMovimento")).toString().isEmpty());
}

TYPED_TEST(PlanoContasRel, AnalyticRowsByDateOrByCompetence)
{
    // Turns each row into "code origin value". The origin is trimmed so that padding does not
    // affect the comparison, and "template" is needed because the type of m depends on the
    // back-end.
    const auto linhas = [this](const QString& tipo, const QString& filtro) {
        QStringList r;
        auto m = pc::LerAnalitico(this->d, tipo, filtro, diaPC(1), diaPC(31));
        for (m.first(); !m.eof(); m.next())
            r << m.value(QStringLiteral("Despesa")).toString() + u' ' + m.value(QStringLiteral("OrigemDados")).toString().trimmed()
                     + u' ' + m.value(QStringLiteral("Valor")).template value<Currency>().toPlainString(2);
        return r;
    };
    // By date: the cash rows of the period (with or without competence),
    // the open title, receivable and forecasts due in it.
    EXPECT_EQ(linhas(pc::Analitico, pc::PorData),
              (QStringList{"3.1 Caixa -100.00", "3.1 Previsões 4.00", "3.1 Previsões 40.00", "3.1 Caixa 30.00",
                           "3.1 CAP 20.00", "3.1 CAR 8.00", "3.10 Caixa -5000.00"}));
    // By competence: the cash row without one is left out; titles and
    // forecasts by issue date.
    EXPECT_EQ(linhas(pc::Analitico, pc::PorCompetencia),
              (QStringList{"3.1 Caixa -100.00", "3.1 Previsões 40.00", "3.1 CAP 20.00", "3.1 CAR 8.00",
                           "3.1 Previsões 16.00", "3.10 Caixa -5000.00"}));
    // The issue kind is read here with the date filter and still matches the list by competence,
    // so that filter does not switch it back to due dates.
    EXPECT_EQ(linhas(pc::EmissaoAnalitico, pc::PorData), linhas(pc::Analitico, pc::PorCompetencia));
}

TYPED_TEST(PlanoContasRel, WindowPrintsEachKindWithItsTitleUserAndForecasts)
{
    TFPar_PlanoContas w(this->d);
    EXPECT_EQ(w.CBTipo->currentText(), u"Completo");
    EXPECT_EQ(w.CBTipo->count(), 6);
    // A child widget reports itself visible only once its window is shown, so the checks on
    // CBFiltro need this call first.
    w.show();
    EXPECT_FALSE(w.CBFiltro->isVisible());
    w.CBTipo->setCurrentText(pc::Analitico);
    EXPECT_TRUE(w.CBFiltro->isVisible());
    EXPECT_EQ(w.CBFiltro->currentText(), u"Por competência");
    if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(pasta)).filePath(QStringLiteral("82-TFPar_PlanoContas.png")));
    w.DTPInicio->setDate(diaPC(1));
    w.DTPFinal->setDate(diaPC(31));
    QStringList impressos;
    QString pdf;
    bool comCabecalho = true;
    // Takes the place of showing the report: it keeps the text of each one for the checks below.
    // The lambda holds references to the locals above, which must outlive the calls to Executar.
    w.mostrar = [&](report::Report& r) {
        impressos << r.textLines().join(u'\n');
        // A report of another class gives a null pointer here and leaves comCabecalho and pdf as
        // they were.
        if (auto* s = dynamic_cast<finance::TFRel_PlanoContas*>(&r)) {
            comCabecalho = s->PHBCabecalho->visible;
            QTemporaryDir pasta;
            const QString arquivo = pasta.filePath(QStringLiteral("plano.pdf"));
            // Later reports skip the export once pdf has text. The text is read while the
            // temporary folder still exists, because its destructor removes the file.
            if (pdf.isEmpty() && r.exportPdf(arquivo)) pdf = apoio::textoDoPdf(arquivo);
        }
        if (const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA"); !pasta.isEmpty())
            r.renderPage(0, 110).save(QDir(QString::fromLocal8Bit(pasta))
                                          .filePath(QStringLiteral("82-plano-%1.png").arg(impressos.size())));
    };
    // Switch 52 keeps the window open for every kind; 62 does not.
    perfil::Marcar(52);
    for (const QString& t : pc::Tipos()) {
        w.CBTipo->setCurrentText(t);
        w.Executar();
        // Rejected is also the result of a dialog that nobody has closed, so it shows here that
        // Executar did not accept the window.
        EXPECT_EQ(w.result(), QDialog::Rejected) << t.toStdString();
    }
    // An ASSERT, because the indexes up to 5 below would run past the end of a shorter list.
    ASSERT_EQ(impressos.size(), 6);
    // Reports are stored in the order of pc::Tipos(), so index 2 is the third kind, Completo.
    const QString& completo = impressos[2];
    EXPECT_TRUE(completo.contains(u"Usuário: MARIA")) << completo.toStdString();
    EXPECT_TRUE(completo.contains(u"3;Despesas;5.136,00;Sintética;500,00"));
    EXPECT_TRUE(completo.contains(u"3.1;Aluguel;136,00;;200,00"));
    EXPECT_FALSE(completo.contains(u"Automático"));
    // Only posting accounts enter the forecast's sum: 200 + 10 + 0.
    EXPECT_TRUE(completo.contains(u"Total previsto:;210,00"));
    EXPECT_TRUE(comCabecalho);
    // The first synthetic list printed, "A realizar", read back from its PDF.
    EXPECT_TRUE(pdf.contains(u"Plano de contas (a realizar)")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"Usuário: MARIA"));
    EXPECT_TRUE(pdf.contains(u"72,00"));
    EXPECT_TRUE(impressos[5].contains(u"Plano de contas (realizado)"));
    EXPECT_TRUE(impressos[5].contains(u"3.1;Aluguel;70,00"));
    EXPECT_TRUE(impressos[0].contains(u"Plano de contas (a realizar)"));
    EXPECT_TRUE(impressos[4].contains(u"Plano de contas (Por emissão)"));
    EXPECT_TRUE(impressos[1].contains(u"Plano de contas - analítico")) << impressos[1].toStdString();
    // The window's filter was left at "Por competência"; the row of -5000 has a competence date in
    // March and so is listed.
    EXPECT_TRUE(impressos[1].contains(u"-5.000,00"));
    EXPECT_TRUE(impressos[3].contains(u"Plano de contas - analítico (emissão)"));
    perfil::Iniciar(0);
    // Switch 6 hides the page header; without 52 or 67 the window closes.
    perfil::Marcar(6);
    w.CBTipo->setCurrentText(pc::Realizado);
    // Iniciar(0) has cleared switch 52 by now; were it still marked, the window would stay open
    // and the result below would not be Accepted.
    w.Executar();
    EXPECT_FALSE(comCabecalho);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    perfil::Iniciar(0);
}
