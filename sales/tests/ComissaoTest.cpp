// The commission rewrite: which rows of stock, documents and instalments it
// changes, the percentage as typed, and all rows or none, on SQLite and
// Firebird.
#include "RelatoriosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/Comissao.h"
#include "sales/UPar_AlterarComissao.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace relatoriosteste;

namespace {

// Calls the parser directly, without window or database. Results are compared as optionals, so an
// accepted "0" and a refused text stay apart: the first must hold 0, the second nothing.
TEST(PercentualComissao, AsTyped)
{
    struct Caso {
        const char* texto;
        std::optional<double> valor;
    };
    const Caso casos[] = {
        {"2,5", 2.5}, {"10", 10}, {" 7,25 ", 7.25}, {",5", 0.5}, {"0", 0},
        {"2.5", std::nullopt},   // a point is no decimal separator here: never 25
        {"1.000,00", 1000},      // points group thousands, as in every box
        {"", std::nullopt}, {"abc", std::nullopt}, {"2,5%", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    // The doubles are compared exactly, which works because 2.5, 7.25 and 0.5 have exact binary
    // forms. A new case such as 0,1 depends on the parser rounding just as the compiler does.
    for (const Caso& c : casos) EXPECT_EQ(sales::comissao::LerPercentual(QString::fromUtf8(c.texto)), c.valor) << c.texto;
}

// Adds to the report fixture a small set of rows where each row that must stay unchanged misses
// one condition of the rewrite, so a wrong condition shows up under the key of one row.
template <class B>
class Comissao : public Relatorios<B> {
protected:
    void SetUp() override
    {
        Relatorios<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the inserts below would go on against a database that may not be ready.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->vendedor(QStringLiteral("01"), QStringLiteral("ANA"));
        this->vendedor(QStringLiteral("02"), QStringLiteral("BRUNO"));
        // Both percentages start at 1, so a rewritten column stands out from an untouched one. The
        // type is read as UTF-8 because "Saída" has an accent; the keys and seller codes are plain
        // ASCII.
        const auto linha = [this](const char* chave, const char* tipo, QDateTime data, const char* v1, const char* v2) {
            this->estoque({QString::fromUtf8(tipo), data, QStringLiteral("P1"), -1, 10,
                           {{QStringLiteral("Chave1"), QString::fromLatin1(chave)},
                            {QStringLiteral("Vendedor"), QString::fromLatin1(v1)},
                            {QStringLiteral("Vendedor2"), QString::fromLatin1(v2)},
                            {QStringLiteral("ComissVendedor"), 1.0},
                            {QStringLiteral("ComissVendedor2"), 1.0}}});
        };
        linha("E1", "Saída", Dia(2026, 3, 1), "01", "02");          // seller, first day
        // An upper bound of 31 March at midnight would lose this row, since it carries 15:30. It
        // is the second of the two rows expected in r.estoque.
        linha("E2", "Saída2", Dia(2026, 3, 31, 15, 30), "01", "");  // seller, last day in the afternoon
        // The seller is in both columns and the date is inside the period, so the type alone keeps
        // this row out.
        linha("E3", "Entrada", Dia(2026, 3, 10), "01", "01");       // not an exit
        linha("E4", "Saída", Dia(2026, 4, 1), "01", "01");          // after the period
        linha("E5", "Saída", Dia(2026, 3, 10), "02", "01");         // second seller only
        const auto venda = [this](const char* chave, QDateTime emissao, const char* v1, const char* v2) {
            this->inserir(QStringLiteral("Vendas"), {{QStringLiteral("Chave"), QString::fromLatin1(chave)},
                                                     {QStringLiteral("Emissao"), emissao},
                                                     {QStringLiteral("Vendedor"), QString::fromLatin1(v1)},
                                                     {QStringLiteral("Vendedor2"), QString::fromLatin1(v2)},
                                                     {QStringLiteral("ComissVendedor"), 1.0},
                                                     {QStringLiteral("ComissVendedor2"), 1.0}});
        };
        venda("V1", Dia(2026, 3, 5), "01", "");
        venda("V2", Dia(2026, 2, 28), "01", "");   // issued before the period
        venda("V3", Dia(2026, 3, 6), "02", "01");  // the seller is the driver only
        // The instalment is inserted without a seller. It is tied to its sale by Chave, so the
        // seller has to be found through the Vendas row.
        const auto parcela = [this](const char* documento, const char* chave, QDate emissao) {
            this->inserir(QStringLiteral("CAReceber"), {{QStringLiteral("Chave"), QString::fromLatin1(chave)},
                                                        {QStringLiteral("Documento"), QString::fromLatin1(documento)},
                                                        {QStringLiteral("Emissao"), emissao},
                                                        {QStringLiteral("ComissVendedor"), 1.0}});
        };
        parcela("P1", "V1", QDate(2026, 3, 5));   // changes
        // The sale V1 qualifies, so only the instalment's own Emissao excludes this one. P3 is the
        // reverse: its own date fits and the date of V2 does not.
        parcela("P2", "V1", QDate(2026, 4, 5));   // instalment issued after the period
        parcela("P3", "V2", QDate(2026, 3, 5));   // document outside the period
        parcela("P4", "V3", QDate(2026, 3, 6));   // document of another seller
    }
    // Percentages by key, as "key=seller%/second%".
    QStringList estado()
    {
        QStringList r;
        // One reader serves the three tables, so each query must give key, first and second
        // percentage in that order. The key is trimmed because fixed-width columns come back
        // padded with spaces, and a NULL percentage reads as 0.
        const auto ler = [&](const QString& sql) {
            db::sql::Statement q = db::sql::exec(this->d, sql);
            while (q->next())
                r << q->value(0).toString().trimmed() + u'=' + QString::number(q->value(1).toDouble()) + u'/'
                         + QString::number(q->value(2).toDouble());
        };
        ler(QStringLiteral("SELECT Chave1, ComissVendedor, ComissVendedor2 FROM Estoque ORDER BY Chave1"));
        ler(QStringLiteral("SELECT Chave, ComissVendedor, ComissVendedor2 FROM Vendas ORDER BY Chave"));
        // The instalments give a single percentage here; the constant 0 fills the third column,
        // which is why their entries end in "/0".
        ler(QStringLiteral("SELECT Documento, ComissVendedor, 0 FROM CAReceber ORDER BY Documento"));
        return r;
    }
    // A member, so it exists before SetUp and through the whole test body; the window test reads
    // the last message from it.
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(Comissao, Bancos);

TYPED_TEST(Comissao, ChangesExactlyTheSellersRowsOfThePeriod)
{
    // Both days belong to the period: E1 is dated on the first and E2 on the last.
    const sales::comissao::Resultado r =
        sales::comissao::Alterar(this->d, QStringLiteral("01"), 2.5, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The counts follow the rows: E1 and E2 by first seller, E5 by second seller, then V1, P1 and
    // V3. An excluded row that slipped in would raise one of them.
    EXPECT_EQ(r.estoque, 2);
    EXPECT_EQ(r.estoque2, 1);
    EXPECT_EQ(r.vendas, 1);
    EXPECT_EQ(r.parcelas, 1);
    EXPECT_EQ(r.vendas2, 1);
    // The state covers the untouched columns too. E1 keeps 1 for its second seller "02", and E5
    // keeps 1 for its first, because "01" holds only the other place in each row.
    EXPECT_EQ(this->estado(), QStringList({"E1=2.5/1", "E2=2.5/1", "E3=1/1", "E4=1/1", "E5=1/2.5",
                                           "V1=2.5/1", "V2=1/1", "V3=1/2.5",
                                           "P1=2.5/0", "P2=1/0", "P3=1/0", "P4=1/0"}));
}

TYPED_TEST(Comissao, AFailureMidwayLeavesEveryRowAsBefore)
{
    // Taken before the column is dropped, because estado() reads ComissVendedor from CAReceber and
    // would fail without it.
    const QStringList antes = this->estado();
    // The instalments' statement (the fourth) fails: the three before it are undone.
    this->exec(QStringLiteral("ALTER TABLE CAReceber DROP ComissVendedor"));
    // The new percentage is 9 while the rows hold 1, so a statement left in force would show as a
    // 9 in Estoque or Vendas.
    EXPECT_THROW(sales::comissao::Alterar(this->d, QStringLiteral("01"), 9, QDate(2026, 3, 1), QDate(2026, 3, 31)),
                 db::Error);
    // The column has to be back before estado() can run again. Its values are NULL now, so P1
    // reads as "P1=0/0".
    this->exec(QStringLiteral("ALTER TABLE CAReceber ADD ComissVendedor DOUBLE PRECISION"));
    QStringList depois = this->estado();
    // Puts the starting value back in the text of the instalments, "P1=0/0" becoming "P1=1/0". No
    // stock or sale key starts with P, so their entries are compared just as read.
    for (QString& s : depois)
        if (s.startsWith(u'P')) s = s.section(u'=', 0, 0) + QStringLiteral("=1/0");   // the column came back empty
    EXPECT_EQ(depois, antes);
}

TYPED_TEST(Comissao, WindowTakesACommaAndRefusesText)
{
    TFPar_AlterarComissao w(this->d);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(w.DTPInicio->date(), QDate::currentDate());
    // Two sellers come from SetUp; ANA is expected first, which makes index 1 BRUNO further down.
    ASSERT_EQ(w.CBVendedor->count(), 2);
    EXPECT_EQ(w.CBVendedor->currentText(), QStringLiteral("ANA"));
    w.show();
    Foto(w, QStringLiteral("29-par-alterar-comissao"));
    w.DTPInicio->setDate(QDate(2026, 3, 1));
    w.DTPFinal->setDate(QDate(2026, 3, 31));

    // The period and ANA would match E1, so its unchanged "1/1" shows that the refused text wrote
    // nothing. The window must stay open for another try.
    w.EComissao->setText(QStringLiteral("dois"));
    w.BitBtn1->click();
    EXPECT_EQ(this->respostas.ultimo(), sales::comissao::MensagemInvalido);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(this->estado().first(), QStringLiteral("E1=1/1"));

    w.CBVendedor->setCurrentIndex(1);   // BRUNO
    w.EComissao->setText(QStringLiteral("3,75"));
    w.BitBtn1->click();
    EXPECT_EQ(this->respostas.ultimo(), sales::comissao::MensagemSucesso);
    EXPECT_FALSE(w.isVisible());
    // BRUNO is first seller of E5 on 10 March and of V3 on 6 March, so their first percentage
    // changes. Their second belongs to ANA and stays 1.
    EXPECT_TRUE(this->estado().contains(QStringLiteral("E5=3.75/1")));
    EXPECT_TRUE(this->estado().contains(QStringLiteral("V3=3.75/1")));
}

}
