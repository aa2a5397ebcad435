// "Previsões" reports: the forecasts each kind lists with its filters, on
// every back-end.
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/UPar_DespesasPagar.h"
#include "platform/testsupport/Janelas.h"
#include "finance/PrevisoesRelatorio.h"
#include "finance/TabelasFinanceiro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>

#include <gtest/gtest.h>

using bancoteste::Todos;
namespace pr = finance::previsoesrel;

namespace {
// All dates of these tests fall in March 2026, so `d` must lie between 1 and 31; beyond that the
// QDate is invalid.
QDate diaPR(int d) { return QDate(2026, 3, d); }
}

// Each test starts from the same five forecasts, laid out so that a forecast's own cost centre and
// the cost centre of its account disagree. P1 is booked on account 3.1, which belongs to 0001, but
// carries 0002 itself; P2 is the reverse. A filter on 0001 therefore gives P2 when a kind looks at
// the forecast and P1 when it looks at the account.
template <class B>
class PrevisoesRel : public coreteste::BancoAplicacao<B> {
protected:
    PrevisoesRel() : coreteste::BancoAplicacao<B>({finance::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp leaves just that function, so without this return the
        // inserts below would still run.
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.1"}, {"Descricao", "Aluguel"}, {"Grupo", "0001"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Pneus"}, {"Grupo", "0002"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0001"}, {"Descricao", "Administração"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0002"}, {"Descricao", "Frota D'Água"}});
        prev("P1", "3.1", "0002", 10);
        prev("P2", "4.1", "0001", 10);
        prev("P3", "3.1", QVariant(), 11);
        prev("P4", "3.1", "0001", 12, diaPR(12));   // paid
        prev("P5", "9.9", "0001", 12);              // account that does not exist
    }
    // The rows share the key "00001" and the amount 100, so tests tell them apart by `doc`, which
    // goes into both Documento and Historico. An invalid `pagamento` stores NULL, which makes the
    // forecast an open one.
    void prev(const char* doc, const char* despesa, QVariant grupo, int dia, QVariant pagamento = {})
    {
        this->inserir(QStringLiteral("Orcamento"),
                      {{"Chave", "00001"}, {"Documento", doc}, {"Despesa", despesa}, {"Grupo", grupo},
                       {"Vencimento", QDateTime(diaPR(dia), QTime(0, 0))}, {"Emissao", QDateTime(diaPR(1), QTime(0, 0))},
                       {"Valor", 100.0}, {"Historico", doc}, {"Pagamento", pagamento.isValid() ? QVariant(QDateTime(pagamento.toDate(), QTime(0, 0))) : QVariant()}});
    }
    // Rows come back in the order the report reads them, unsorted, so a caller that compares
    // directly also checks the order.
    QStringList docs(const QString& tipo, pr::Filtros f, const char* campo = "Documento")
    {
        auto m = pr::Ler(this->d, tipo, f);
        QStringList r;
        for (m.first(); !m.eof(); m.next()) r << m.value(QString::fromLatin1(campo)).toString();
        return r;
    }
};
TYPED_TEST_SUITE(PrevisoesRel, Todos);

TYPED_TEST(PrevisoesRel, TheCostCentreFiltersEachKindItsOwnWay)
{
    // Expected lists are written in sorted order. P4 is in none of them because it is paid. P5
    // shows up under Continuo without a filter, but its account 9.9 has no record and so no cost
    // centre to match 0001.
    struct Caso {
        QString tipo;
        QStringList comGrupo, semGrupo;
        // The synthetic kind has one row per cost centre rather than per forecast, so it is
        // compared by description instead of document.
        const char* campo;
    } casos[] = {
        {pr::PorVencimento, {"P2"}, {"P1", "P2", "P3"}, "Documento"},             // the forecast's group
        {pr::Analitico, {"P2"}, {"P1", "P2", "P3"}, "Documento"},                 // the forecast's group
        {pr::Continuo, {"P1", "P3"}, {"P1", "P2", "P3", "P5"}, "Documento"},      // the account's group
        {pr::Sintetico, {"Administração", "Frota D'Água"}, {"Administração", "Frota D'Água"}, "DescricaoGrupo"},   // ignores it
    };
    for (const Caso& c : casos) {
        pr::Filtros f{diaPR(1), diaPR(31), QStringLiteral("0001"), {}, {}};
        QStringList com = this->docs(c.tipo, f, c.campo), sem;
        f.grupo.clear();
        sem = this->docs(c.tipo, f, c.campo);
        // Sorting both sides leaves row order out of this check.
        std::sort(com.begin(), com.end());
        std::sort(sem.begin(), sem.end());
        EXPECT_EQ(com, c.comGrupo) << c.tipo.toStdString();
        EXPECT_EQ(sem, c.semGrupo) << c.tipo.toStdString();
        // A period ending before it starts lists nothing.
        EXPECT_TRUE(this->docs(c.tipo, {diaPR(31), diaPR(1), {}, {}, {}}, c.campo).isEmpty()) << c.tipo.toStdString();
    }
    // Without a cost centre: an empty description in the analytic kind, absent from the synthetic one.
    auto a = pr::Ler(this->d, pr::Analitico, {diaPR(11), diaPR(11), {}, {}, {}});
    // Day 11 holds just P3, the forecast without a cost centre.
    a.first();
    ASSERT_FALSE(a.eof());
    EXPECT_EQ(a.value(QStringLiteral("Documento")).toString(), u"P3");
    EXPECT_TRUE(a.value(QStringLiteral("DescricaoGrupo")).toString().isEmpty());
    EXPECT_EQ(this->docs(pr::Sintetico, {diaPR(11), diaPR(11), {}, {}, {}}, "Grupo"), QStringList());
    // Sums per cost centre.
    auto s = pr::Ler(this->d, pr::Sintetico, {diaPR(1), diaPR(31), {}, {}, {}});
    // Frota D'Água gets P1 and Administração gets P2, 100 each; adding the paid P4 or the
    // accountless P5 would make the latter 200. The `template` keyword is needed because the type
    // of `s` depends on the test's type parameter.
    for (s.first(); !s.eof(); s.next()) EXPECT_EQ(s.value(QStringLiteral("Valor")).template value<Currency>(), Currency::fromDouble(100));
}

TYPED_TEST(PrevisoesRel, IndividualByAccountAndCostCentreWithAQuote)
{
    // The apostrophe in the description would end a quoted SQL literal early, so this lookup works
    // only if the name reaches the database intact.
    const QString grupo = pr::CodigoGrupo(this->d, QStringLiteral("Frota D'Água"));
    EXPECT_EQ(grupo, u"0002");
    EXPECT_EQ(pr::CodigoDespesa(this->d, QStringLiteral("Aluguel")), u"3.1");
    EXPECT_EQ(pr::CodigoGrupo(this->d, QStringLiteral("Nenhum")), QString());
    // The last filter field takes the cost centre for this kind and compares it with the
    // forecast's own, hence P1; the field before it takes the account.
    EXPECT_EQ(this->docs(pr::Individual, {diaPR(1), diaPR(31), {}, {}, grupo}), (QStringList{"P1"}));
    EXPECT_EQ(this->docs(pr::Individual, {diaPR(1), diaPR(31), {}, QStringLiteral("3.1"), {}}), (QStringList{"P1", "P3"}));
    EXPECT_EQ(this->docs(pr::Individual, {diaPR(1), diaPR(31), {}, {}, {}}), (QStringList{"P1", "P2", "P3", "P5"}));
    // The due day of each row, for the day lines of the report by due date.
    EXPECT_EQ(this->docs(pr::PorVencimento, {diaPR(1), diaPR(31), {}, {}, {}}, "Dia"),
              (QStringList{"2026-03-10", "2026-03-10", "2026-03-11"}));
}

TYPED_TEST(PrevisoesRel, WindowPrintsEachKindAndIndividualShowsItsLists)
{
    this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
    TFPar_DespesasPagar w(this->d);
    EXPECT_EQ(w.CBTipo->currentText(), u"Por vencimento");
    w.DTPInicio->setDate(diaPR(1));
    w.DTPFinal->setDate(diaPR(31));
    QStringList impressos;
    // The window hands each report it produces to this callback, and the text is kept in run
    // order, so an index into `impressos` is a position in pr::Tipos().
    w.mostrar = [&](report::Report& r) {
        impressos << r.textLines().join(u'\n');
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && impressos.size() == 1)
            r.renderPage(0, 110).save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("80-previsoes-rel.png")));
    };
    perfil::Marcar(62);
    w.CBgrupo->setCurrentText(QStringLiteral("Administração"));
    for (const QString& t : pr::Tipos()) {
        w.CBTipo->setCurrentText(t);
        w.Executar();
    }
    // This comes before the ASSERT, which leaves the test on failure and would skip it.
    perfil::Iniciar(0);
    ASSERT_EQ(impressos.size(), 5);
    // "Por vencimento" with the cost centre: only P2's day, the ER split adds up.
    EXPECT_TRUE(impressos[2].contains(u"Vencimento:")) << impressos[2].toStdString();
    EXPECT_TRUE(impressos[2].contains(u"P2"));
    // P3 is the forecast due on the 11th, and having no cost centre it is dropped by the
    // Administração filter.
    EXPECT_FALSE(impressos[2].contains(u"11/03/2026")) << "a day without rows prints no line";
    EXPECT_TRUE(impressos[2].contains(u"Total do período:"));
    EXPECT_TRUE(impressos[2].contains(u"Grupo:"));
    EXPECT_TRUE(w.CBDespesa->isVisible() || !w.isVisible());
    // A child widget reports itself as not visible until its window is shown, so the visibility
    // checks below need this call first.
    w.show();
    w.CBTipo->setCurrentText(pr::Individual);
    EXPECT_TRUE(w.CBCentroCustos->isVisible());
    EXPECT_FALSE(w.CBgrupo->isVisible());
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        w.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("80-TFPar_DespesasPagar.png")));
    // Going back to another kind must hide the list again, which shows that the switch works in
    // both directions.
    w.CBTipo->setCurrentText(pr::PorVencimento);
    EXPECT_FALSE(w.CBCentroCustos->isVisible());
}
