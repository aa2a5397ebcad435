// The weekly mirror: week numbers walked in memory (and never written), the
// 28-line legend, the sums per week; the service graph per hour; the Sunday
// and Saturday warnings of the parameter window.
#include "RelatoriosTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/EspelhoSemana.h"
#include "sales/UGra_Atendimento.h"
#include "sales/UGra_EspelhoSemana.h"
#include "sales/UPar_EspelhoSemana.h"

#include <QDateEdit>
#include <QPushButton>

using namespace relatoriosteste;
using sales::semanas::Numerar;

namespace {

// Numerar takes dates in ascending order and returns one week number per date, so both lists have
// equal length and an empty list gives an empty one. In the first case the 8th is 7 days after the
// 1st and opens week 2; the 30th is 22 days after the 8th, 22 / 7 gives 3, so its number is 2 + 3
// = 5.
TEST(NumeracaoSemanas, WalksFromTheRowThatOpenedTheWeek)
{
    // Each case keeps one number per day, in the same position. The name is printed on failure,
    // since the two lists alone don't tell which case broke.
    struct Caso {
        const char* nome;
        QList<int> dias;   // days of March 2026, in order
        QList<int> semanas;
    };
    const Caso casos[] = {
        {"22 days after the 8th count as three weeks", {1, 5, 8, 30}, {1, 1, 2, 5}},
        {"seven days open the next week", {1, 7, 8, 14, 15}, {1, 1, 2, 2, 3}},
        {"fourteen days: two weeks later", {2, 16}, {1, 3}},
        {"the same day twice", {3, 3, 3}, {1, 1, 1}},
        {"none", {}, {}},
    };
    for (const Caso& c : casos) {
        QList<QDate> datas;
        for (int d : c.dias) datas << QDate(2026, 3, d);
        EXPECT_EQ(Numerar(datas), c.semanas) << c.nome;
    }
}

// A line covers seven days counted from the start date, both ends included. The number of lines
// follows the days between the two dates: 13 days apart gives two lines, 14 days apart gives
// three.
TEST(LegendaSemanas, SevenDayLinesUpTo28)
{
    using sales::semanas::Legenda;
    // Sunday 1 March 2026 to the Saturday 13 days later.
    const auto duas = Legenda(QDate(2026, 3, 1), QDate(2026, 3, 14));
    // The fatal assertion stops the test here, since the lines below index the list and would read
    // past its end if it were shorter.
    ASSERT_EQ(duas.size(), 2);
    EXPECT_EQ(duas[0].inicio, QDate(2026, 3, 1));
    EXPECT_EQ(duas[0].fim, QDate(2026, 3, 7));
    EXPECT_EQ(duas[1].inicio, QDate(2026, 3, 8));
    EXPECT_EQ(duas[1].fim, QDate(2026, 3, 14));
    EXPECT_EQ(Legenda(QDate(2026, 3, 1), QDate(2026, 3, 15)).size(), 3);   // a day more opens a third line
    // 4 January to 26 December is 356 days, about 51 weeks, yet the list stops at 28 lines and the
    // last one carries number 28.
    EXPECT_EQ(Legenda(QDate(2026, 1, 4), QDate(2026, 12, 26)).size(), 28);
    EXPECT_EQ(Legenda(QDate(2026, 1, 4), QDate(2026, 12, 26)).last().semana, 28);
    // Equal start and end dates give no line at all, although a period of two weeks and one day
    // does get a line for its extra day.
    EXPECT_TRUE(Legenda(QDate(2026, 3, 1), QDate(2026, 3, 1)).isEmpty());
}

// The base depends on the template parameter, so its members are found only through `this->`, here
// and in the typed tests.
template <class B>
class Espelho : public Relatorios<B> {
protected:
    // Stores one cash row and leaves its Semana column unset; the weekly sums test relies on that
    // when it counts the rows having a week. Expenses are passed as negative values and come back
    // from the sums as positive ones.
    void caixa(QDateTime data, const char* despesa, double valor)
    {
        this->inserir(QStringLiteral("Caixa"), {{QStringLiteral("Data"), data},
                                                {QStringLiteral("Despesa"), QString::fromLatin1(despesa)},
                                                {QStringLiteral("Valor"), valor}});
    }
    // Keeps the texts of the messages shown during a test: `ultimo` gives the latest, `textos` all
    // of them, and `limpar` forgets them before the next step.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(Espelho, Bancos);

// Stock and cash rows are seeded around one month and summed per week. Semana is also a stored
// column holding weights, so the test ends by checking that the calculation left the tables as
// they were.
TYPED_TEST(Espelho, SumsPerWeekAndTheWeightsStay)
{
    // Books one unit going out, so `preco` is the whole sale value. The weight goes into the
    // Semana column, where a week number written by mistake would overwrite it.
    const auto saida2 = [this](QDateTime data, double preco, double custo, double peso, const char* cancelado = "F") {
        this->estoque({QStringLiteral("Saída2"), data, QStringLiteral("FRETE"), -1, preco,
                       {{QStringLiteral("Custo"), custo}, {QStringLiteral("Semana"), peso},
                        {QStringLiteral("Cancelado"), QString::fromLatin1(cancelado)}}});
    };
    saida2(Dia(2026, 3, 1), 100, 60, 12.5);
    saida2(Dia(2026, 3, 5, 14), 50, 10, 3);
    saida2(Dia(2026, 3, 6), 999, 0, 1, "T");   // cancelled: numbered, not summed
    // Two units at 20 with a unit cost of 5: sale 40, cost 10, profit 30. The 8th is seven days
    // after the first numbered row, so it opens week 2.
    this->estoque({QStringLiteral("Saída"), Dia(2026, 3, 8), QStringLiteral("P1"), -2, 20, {{QStringLiteral("Custo"), 5.0}}});
    this->estoque({QStringLiteral("Produção"), Dia(2026, 3, 9), QStringLiteral("P1"), 1, 7});
    this->estoque({QStringLiteral("Entrada"), Dia(2026, 3, 2), QStringLiteral("P1"), 10, 1});   // not numbered
    this->estoque({QStringLiteral("Saída"), Dia(2026, 4, 1), QStringLiteral("P1"), -1, 500});   // after the period
    this->caixa(Dia(2026, 3, 3), "3.01", -40);
    this->caixa(Dia(2026, 3, 4), "AU", -1000);   // takings: no expense
    // Nine days after the first cash row of the 3rd, so it falls in week 2 and its 15 must appear
    // beside the sales of the 8th.
    this->caixa(Dia(2026, 3, 12), "3.02", -15);  // second week of the cash rows

    const auto semanas = sales::semanas::Somas(this->d, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(semanas.size(), 2);
    EXPECT_EQ(semanas[0].numero, 1);
    // 100 + 50 from the two freight rows; the cancelled 999 would show here if it were summed.
    EXPECT_DOUBLE_EQ(*semanas[0].venda, 150);
    // (100 - 60) + (50 - 10) = 80.
    EXPECT_DOUBLE_EQ(*semanas[0].lucro, 80);
    EXPECT_DOUBLE_EQ(*semanas[0].despesas, 40);
    EXPECT_EQ(semanas[1].numero, 2);
    // Production raises the profit of the week but not its sales, so the 7 is missing here and
    // present in the next check.
    EXPECT_DOUBLE_EQ(*semanas[1].venda, 40);
    EXPECT_DOUBLE_EQ(*semanas[1].lucro, 30 + 7);   // the week's production adds to the profit
    EXPECT_DOUBLE_EQ(*semanas[1].despesas, 15);

    // The weights of the freight documents' rows are where they were.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT SUM(Semana) FROM Estoque")).toDouble(), 16.5);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Semana IS NOT NULL")), 0);
}

// Atendimento counts rows per hour. Rows without an hour form a group of their own, listed after
// the numbered hours, and a cancelled row makes no group.
TYPED_TEST(Espelho, ServicePerHourWithRowsWithoutHour)
{
    // The hour is a QVariant so that a null one can be stored as a row without hour, which differs
    // from hour 0.
    const auto linha = [this](QDateTime data, QVariant hora, const char* cancelado = "F") {
        this->estoque({QStringLiteral("Saída"), data, QStringLiteral("P1"), -1, 1,
                       {{QStringLiteral("Hora"), hora}, {QStringLiteral("Cancelado"), QString::fromLatin1(cancelado)}}});
    };
    linha(Dia(2026, 3, 2), 9.0);
    linha(Dia(2026, 3, 2), 14.0);
    linha(Dia(2026, 3, 3), 9.0);
    linha(Dia(2026, 3, 3), QVariant());
    linha(Dia(2026, 3, 4), 10.0, "T");
    const auto horas = sales::semanas::Atendimento(this->d, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The cancelled row at 10 is the sole one of its hour, so counting it would give a fourth
    // group.
    ASSERT_EQ(horas.size(), 3);
    EXPECT_EQ(TFGra_Atendimento::Rotulo(horas[0]), QStringLiteral("9"));
    EXPECT_EQ(horas[0].total, 2);
    EXPECT_EQ(TFGra_Atendimento::Rotulo(horas[1]), QStringLiteral("14"));
    EXPECT_EQ(horas[1].total, 1);
    EXPECT_EQ(TFGra_Atendimento::Rotulo(horas[2]), QStringLiteral("Sem hora"));
    EXPECT_EQ(horas[2].total, 1);
}

// Drives the window from the keyboard. Enter on a date that isn't the expected weekday brings a
// message and keeps the focus on the field, but "BitBtn1" still runs the report with such dates.
TYPED_TEST(Espelho, WarnsOffSundayAndSaturdayAndStillRuns)
{
    this->estoque({QStringLiteral("Saída"), Dia(2026, 3, 4), QStringLiteral("P1"), -1, 1234.5});
    TFPar_EspelhoSemana w(this->d);
    QString texto;
    int previas = 0;
    // The window hands its finished report to this callback, which counts the calls and keeps the
    // printed text for the checks below.
    w.mostrar = [&](report::Report& r) {
        ++previas;
        texto = TextoPdf(r);
        Foto(r, QStringLiteral("29-espelho-semanal"));
    };
    ASSERT_TRUE(janelateste::Abrir(w));
    Foto(w, QStringLiteral("29-par-espelho-semanal"));
    w.DTPInicio->setFocus();
    w.DTPInicio->setDate(QDate(2026, 3, 4));   // a Wednesday
    janelateste::tecla(w.DTPInicio, Qt::Key_Return);
    // Lets events queued by the key press run before the message and the focus are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(this->respostas.ultimo(), TFPar_EspelhoSemana::MensagemDomingo);
    EXPECT_EQ(QApplication::focusWidget(), w.DTPInicio);

    // The Wednesday message must be forgotten first, or the check that a Sunday brings no message
    // would fail on the old text.
    this->respostas.limpar();
    w.DTPInicio->setDate(QDate(2026, 3, 1));
    janelateste::tecla(w.DTPInicio, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(this->respostas.textos().isEmpty());
    w.DTPFinal->setDate(QDate(2026, 3, 13));   // a Friday
    janelateste::tecla(w.DTPFinal, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->respostas.ultimo(), TFPar_EspelhoSemana::MensagemSabado);
    EXPECT_EQ(QApplication::focusWidget(), w.DTPFinal);

    // The start goes back to a Wednesday while the end is still a Friday, so both dates miss their
    // weekday when the report is started.
    w.DTPInicio->setDate(QDate(2026, 3, 4));
    w.BitBtn1->click();
    EXPECT_EQ(previas, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(texto.contains(QStringLiteral("Espelho geral"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("04/03/2026 - 13/03/2026"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Venda"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("02"))) << texto.toStdString();
    // The legend counts from the chosen start and doesn't cut its last line at the end date: 4 to
    // 13 March gives 04-10 and 11-17. The 13th is nine days after the start, so no line begins on
    // the 18th.
    EXPECT_TRUE(texto.contains(QStringLiteral("11/03/2026 - 17/03/2026"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("18/03/2026"))) << texto.toStdString();
}

// Runs the graph through its own window, with two rows at 8, one at 9, three at 11 and one without
// hour.
TYPED_TEST(Espelho, ServiceGraphFromItsWindow)
{
    // The rows are dated today because the test leaves the window's dates as they open; a fixed
    // date could fall outside that period.
    for (QVariant hora : {QVariant(8.0), QVariant(8.0), QVariant(9.0), QVariant(11.0), QVariant(11.0), QVariant(11.0), QVariant()})
        this->estoque({QStringLiteral("Saída"), QDateTime(QDate::currentDate(), QTime(0, 0)), QStringLiteral("P1"), -1, 1,
                       {{QStringLiteral("Hora"), hora}}});
    TFPar_Atendimento w(this->d);
    QString texto;
    w.mostrar = [&](report::Report& r) {
        texto = TextoPdf(r);
        Foto(r, QStringLiteral("29-atendimento"));
    };
    w.show();
    w.BitBtn1->click();
    EXPECT_FALSE(w.isVisible());
    for (const char* esperado : {"Atendimento", "8", "11", "Sem hora"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

}
