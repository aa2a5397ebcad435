// The day list of the day-grouped reports: one list per run, filled once,
// read back as the days that have titles with the titles of each day.
#include "core/testsupport/BancoAplicacao.h"
#include "core/DatasPeriodo.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace bancoteste;

namespace {

template <class B>
class Datas : public coreteste::BancoAplicacao<B> {
protected:
    void SetUp() override
    {
        // Both sets of tables are declared before the base SetUp runs, so the declarations are
        // already in place when it starts.
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        coreteste::BancoAplicacao<B>::SetUp();
    }
    // Returns the days in ascending order, which lets callers compare them by index; a run without
    // rows gives an empty list.
    QList<QDate> dias(qint64 execucao)
    {
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Data FROM Datas WHERE Execucao = ? ORDER BY Data"), {execucao});
        QList<QDate> r;
        while (q->next()) r << db::sql::fromDb(this->d.backend(), db::FieldType::Date, q->value(0)).toDate();
        return r;
    }
    // The table name is joined into the SQL unescaped, so pass only fixed names. The -1 for a
    // missing row cannot be mistaken for a real count.
    int contar(const QString& tabela)
    {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM ") + tabela);
        return q->next() ? q->value(0).toInt() : -1;
    }
    QVariant data(const QDate& d) { return db::sql::toDb(this->d.backend(), db::FieldType::Date, d); }
};
TYPED_TEST_SUITE(Datas, Todos);

TYPED_TEST(Datas, EachRunHasItsOwnDays)
{
    const QDate ini(2026, 2, 27);
    // Both ends count: 27 February plus 3 days gives 27, 28, 1 and 2 March, four days.
    struct Caso { QDate inicial, final; int n; } casos[] = {
        {ini, ini.addDays(3), 4},      // across a month's end
        {ini, ini, 1},                 // a single day
        {ini, ini.addDays(-1), 0},     // end before start
    };
    QList<qint64> execucoes;
    for (const Caso& c : casos) {
        const qint64 e = core::PreencherDatas(this->d, c.inicial, c.final);
        // Even the run with no days must get a number of its own.
        EXPECT_FALSE(execucoes.contains(e));
        execucoes << e;
        const QList<QDate> l = this->dias(e);
        // Stops here on a wrong size, since the loop below indexes l up to n.
        ASSERT_EQ(l.size(), c.n);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(l[i], c.inicial.addDays(i));
    }
    // Filling a run leaves the others' days alone; a finished run goes away.
    EXPECT_EQ(this->dias(execucoes[0]).size(), 4);
    core::LiberarDatas(this->d, execucoes[0]);
    EXPECT_TRUE(this->dias(execucoes[0]).isEmpty());
    EXPECT_EQ(this->dias(execucoes[1]).size(), 1);
    // The runs stored 4, 1 and 0 days; with the first released, one row is left in the whole
    // table.
    EXPECT_EQ(this->contar(QStringLiteral("Datas")), 1);
}

TYPED_TEST(Datas, RunsLeftBehindLongAgoAreRemovedByTheNextFill)
{
    const qint64 velha = core::PreencherDatas(this->d, QDate(2026, 1, 1), QDate(2026, 1, 5));
    const qint64 recente = core::PreencherDatas(this->d, QDate(2026, 1, 1), QDate(2026, 1, 2));
    // Backdates the first run's start by two days, so the next fill finds one old run and one
    // recent one.
    db::sql::exec(this->d, QStringLiteral("UPDATE DatasExecucao SET Inicio = ? WHERE Execucao = ?"),
                  {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime::currentDateTime().addDays(-2)), velha});
    const qint64 nova = core::PreencherDatas(this->d, QDate(2026, 1, 1), QDate(2026, 1, 1));
    EXPECT_TRUE(this->dias(velha).isEmpty());
    EXPECT_EQ(this->dias(recente).size(), 2);
    EXPECT_EQ(this->dias(nova).size(), 1);
    // The old run's own row must go as well as its days, leaving recente and nova.
    EXPECT_EQ(this->contar(QStringLiteral("DatasExecucao")), 2);
}

TYPED_TEST(Datas, DaysThatHaveTitlesAndTheTitlesOfEachDay)
{
    const QDate d1(2026, 3, 2), d2(2026, 3, 3), d3(2026, 3, 4), fora(2026, 3, 9);
    // A null cancelado leaves the column out of the INSERT, so A2 gets the column's default rather
    // than an explicit NULL, and must still be listed as open.
    struct Titulo { const char* doc; QDate venc; bool recebido; const char* cancelado; } ts[] = {
        {"A1", d1, false, "F"}, {"A2", d1, false, nullptr}, {"B1", d2, true, "F"},
        {"C1", d3, false, "T"}, {"C2", d3, false, "F"}, {"F1", fora, false, "F"},
    };
    for (const Titulo& t : ts)
        db::sql::exec(this->d,
                      t.cancelado ? QStringLiteral("INSERT INTO CAReceber (Documento, Vencimento, Recebimento, Cancelado) VALUES (?, ?, ?, ?)")
                                  : QStringLiteral("INSERT INTO CAReceber (Documento, Vencimento, Recebimento) VALUES (?, ?, ?)"),
                      t.cancelado ? QVariantList{QString::fromLatin1(t.doc), this->data(t.venc),
                                                 t.recebido ? this->data(t.venc) : QVariant(), QString::fromLatin1(t.cancelado)}
                                  : QVariantList{QString::fromLatin1(t.doc), this->data(t.venc),
                                                 t.recebido ? this->data(t.venc) : QVariant()});
    // Another workstation's run over the later days must not show here.
    core::PreencherDatas(this->d, d3, fora);
    // 4 March is now in both runs; without the filter on the run it could appear twice, and F1's 9
    // March could appear too.
    const qint64 e = core::PreencherDatas(this->d, d1, d3);

    db::Query dias(this->d), titulos(this->d);
    // The condition and the call that opens the queries take the same enum value, so days and
    // titles are chosen by the same rule.
    titulos.SetSQL(QStringLiteral("SELECT Documento FROM CAReceber WHERE ")
                   + core::CondicaoTitulosDoDia(core::TitulosPorDia::ReceberAbertosPorVencimento)
                   + QStringLiteral(" ORDER BY Documento"));
    core::AbrirDiasComTitulos(dias, titulos, core::TitulosPorDia::ReceberAbertosPorVencimento, e);
    QStringList visto;
    for (dias.First(); !dias.Eof(); dias.Next()) {
        QStringList docs;
        // Nothing reopens titulos here: moving dias must by itself bring in the titles of the new
        // day.
        for (titulos.First(); !titulos.Eof(); titulos.Next()) docs << titulos.FieldByName(QStringLiteral("Documento")).AsString();
        visto << dias.FieldByName(QStringLiteral("Data")).AsDate().toString(Qt::ISODate) + u':' + docs.join(u',');
    }
    // 3 March is missing because B1 is received, and C1 is cancelled, leaving C2 alone on 4 March.
    EXPECT_EQ(visto, (QStringList{QStringLiteral("2026-03-02:A1,A2"), QStringLiteral("2026-03-04:C2")}));

    // The payable titles by issue date: cancelled ones left out.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO CAPagar (Documento, Emissao, Cancelado) VALUES ('P1', ?, 'F')"), {this->data(d2)});
    // P2 is the only payable on its day, so that day must drop out completely.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO CAPagar (Documento, Emissao, Cancelado) VALUES ('P2', ?, 'T')"), {this->data(d3)});
    db::Query diasP(this->d), pagar(this->d);
    pagar.SetSQL(QStringLiteral("SELECT Documento FROM CAPagar WHERE ")
                 + core::CondicaoTitulosDoDia(core::TitulosPorDia::PagarPorEmissao));
    // The same run serves another kind of title, as its rows hold only days.
    core::AbrirDiasComTitulos(diasP, pagar, core::TitulosPorDia::PagarPorEmissao, e);
    ASSERT_FALSE(diasP.Eof());
    EXPECT_EQ(diasP.FieldByName(QStringLiteral("Data")).AsDate(), d2);
    // Read without calling First or Next: opening the pair already places both on their first row.
    EXPECT_EQ(pagar.FieldByName(QStringLiteral("Documento")).AsString(), u"P1");
    diasP.Next();
    EXPECT_TRUE(diasP.Eof());

    // An empty period: no day, so the layout prints no title.
    const qint64 vazia = core::PreencherDatas(this->d, d3, d1);
    db::Query diasV(this->d), titulosV(this->d);
    titulosV.SetSQL(titulos.SQL());
    core::AbrirDiasComTitulos(diasV, titulosV, core::TitulosPorDia::ReceberAbertosPorVencimento, vazia);
    EXPECT_TRUE(diasV.Eof());
}

}
