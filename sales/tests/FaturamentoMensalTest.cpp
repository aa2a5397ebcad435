// Monthly billing: the months of the year, the average by the day it is
// reckoned on, the filters, the shares, an empty year, and the report as
// its window previews it.
#include "RelatoriosTeste.h"
#include "core/Perfil.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/FaturamentoMensal.h"
#include "sales/UPar_FaturamentoMensal.h"
#include "sales/URel_FaturamentoMensal.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

using namespace relatoriosteste;
namespace fm = sales::faturamentomensal;

namespace {

// Months are numbered from 1. The February cases cover the century rule: 2000 is divisible by 400
// and has 29 days, 1900 is not and has 28.
TEST(MesesFaturamento, FirstAndLastDays)
{
    struct Caso {
        int ano, mes;
        QDate fim;
    };
    const Caso casos[] = {{2024, 2, QDate(2024, 2, 29)}, {2023, 2, QDate(2023, 2, 28)}, {2000, 2, QDate(2000, 2, 29)},
                          {1900, 2, QDate(1900, 2, 28)}, {2026, 12, QDate(2026, 12, 31)}, {2026, 4, QDate(2026, 4, 30)}};
    for (const Caso& c : casos) {
        EXPECT_EQ(fm::InicioMes(c.ano, c.mes), QDate(c.ano, c.mes, 1));
        EXPECT_EQ(fm::FimMes(c.ano, c.mes), c.fim) << c.ano << "-" << c.mes;
    }
    EXPECT_EQ(fm::TituloMes(1), QStringLiteral("janeiro"));
    EXPECT_EQ(fm::TituloMes(3), QStringLiteral("março"));
}

// Gives each test two clients in different states, one seller and three products. P1 and P2 belong
// to group 0001 under supergroup S1; P3 belongs to group 0002, which has no supergroup, so a
// filter on S1 must drop it.
template <class B>
class Mensal : public Relatorios<B> {
protected:
    void SetUp() override
    {
        Relatorios<B>::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would run without a usable database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->cliente(QStringLiteral("00001"), QStringLiteral("ALFA"), QStringLiteral("SP"));
        this->cliente(QStringLiteral("00002"), QStringLiteral("BETA"), QStringLiteral("MT"));
        this->vendedor(QStringLiteral("01"), QStringLiteral("ANA"));
        this->inserir(QStringLiteral("Cad_SuperGruposProdutos"), {{QStringLiteral("Grupo"), QStringLiteral("S1")},
                                                                  {QStringLiteral("Descricao"), QStringLiteral("FRETES")}});
        grupo("0001", "RODOVIARIO", "S1");
        grupo("0002", "AEREO", "");
        produto("P1", "CARGA FECHADA", "0001");
        produto("P2", "FRACIONADA", "0001");
        produto("P3", "EXPRESSO", "0002");
    }
    void grupo(const char* g, const char* descricao, const char* super)
    {
        this->inserir(QStringLiteral("Cad_Grupos"), {{QStringLiteral("Grupo"), QString::fromLatin1(g)},
                                                     {QStringLiteral("Descricao"), QString::fromLatin1(descricao)},
                                                     {QStringLiteral("SuperGrupo"), QString::fromLatin1(super)}});
    }
    void produto(const char* p, const char* descricao, const char* g)
    {
        this->inserir(QStringLiteral("Cad_Produtos"), {{QStringLiteral("Produto"), QString::fromLatin1(p)},
                                                       {QStringLiteral("Descricao"), QString::fromLatin1(descricao)},
                                                       {QStringLiteral("Grupo"), QString::fromLatin1(g)}});
    }
    // A sale of `valor` (one unit) of a product to a client by a seller.
    void venda(const char* p, QDateTime data, double valor, const char* cliente = "00001", const char* vendedor = "01",
               const char* faturado = "1", const char* tipo = "Saída2", const char* cancelado = "F")
    {
        // The quantity is -1, so `valor` is both the price and the value of the sale. The type is
        // read as UTF-8 because of the accent in "Saída"; the other texts are plain ASCII.
        this->estoque({QString::fromUtf8(tipo), data, QString::fromLatin1(p), -1, valor,
                       {{QStringLiteral("Cliente"), QString::fromLatin1(cliente)},
                        {QStringLiteral("Vendedor"), QString::fromLatin1(vendedor)},
                        {QStringLiteral("Faturado"), QString::fromLatin1(faturado)},
                        {QStringLiteral("Cancelado"), QString::fromLatin1(cancelado)}}});
    }
    // Returns a pointer into `r`, valid while that result lives and is unchanged, or null when the
    // product isn't in it.
    const fm::Produto* produtoDe(const fm::Resultado& r, const char* p)
    {
        for (const fm::Produto& x : r.produtos)
            if (x.produto == QLatin1String(p)) return &x;
        return nullptr;
    }
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(Mensal, Bancos);

// P1 sells 100, 50 and 30 in the first three months, P2 sells 20 in December and P3 sells 200 in
// June, 400 in all. The sales sit on the first and last days of their months, some late in the
// day, to catch a period that ends at midnight.
TYPED_TEST(Mensal, MonthsAverageAndShares)
{
    this->venda("P1", Dia(2024, 1, 1), 100);
    this->venda("P1", Dia(2024, 2, 29, 18), 50);   // the leap day, in the evening
    // A sale marked "2", of type "Saída", to the other client and without a seller still counts
    // when no filter is set.
    this->venda("P1", Dia(2024, 3, 1), 30, "00002", "", "2", "Saída");
    this->venda("P2", Dia(2024, 12, 31, 23, 59), 20);   // December only
    this->venda("P3", Dia(2024, 6, 10), 200);
    // Not counted: not invoiced nor pending, cancelled, another year, an entry.
    this->venda("P1", Dia(2024, 4, 1), 1000, "00001", "01", "3");
    this->venda("P1", Dia(2024, 4, 1), 1000, "00001", "01", "1", "Saída2", "T");
    this->venda("P1", Dia(2025, 1, 1), 1000);
    this->venda("P1", Dia(2024, 4, 1), 1000, "00001", "01", "1", "Entrada");

    // A past year: the twelve months / 12.
    fm::Resultado r = fm::Calcular(this->d, 2024, {}, QDate(2026, 3, 15));
    const fm::Produto* p1 = this->produtoDe(r, "P1");
    ASSERT_TRUE(p1);
    EXPECT_DOUBLE_EQ(*p1->meses[0], 100);
    EXPECT_DOUBLE_EQ(*p1->meses[1], 50);
    EXPECT_DOUBLE_EQ(*p1->meses[2], 30);
    // A month without sales has no value, which differs from 0. The rows left out in April would
    // also show up here.
    EXPECT_FALSE(p1->meses[3].has_value());
    EXPECT_DOUBLE_EQ(p1->total, 180);
    // 180 / 12 = 15: the nine months without sales count in the divisor.
    EXPECT_DOUBLE_EQ(p1->media.toDouble(), 15);
    const fm::Produto* p2 = this->produtoDe(r, "P2");
    ASSERT_TRUE(p2);
    EXPECT_EQ(std::count_if(p2->meses.begin(), p2->meses.end(), [](const auto& m) { return !m; }), 11);
    EXPECT_DOUBLE_EQ(*p2->meses[11], 20);
    ASSERT_EQ(r.grupos.size(), 2);
    EXPECT_DOUBLE_EQ(r.grupos[0].totalVenda, 200);
    EXPECT_DOUBLE_EQ(r.geral.total, 400);
    // P1 has 180 of its group's 200, and 180 of the 400 overall, which is 45 percent.
    EXPECT_DOUBLE_EQ(p1->percentualGrupo, 90);
    EXPECT_DOUBLE_EQ(p1->percentualTotal, 45);
    // The accumulated share runs on from product to product and across groups: 45 for P1, plus 5
    // for P2 (20 of 400), plus 50 for P3, which ends at 100.
    EXPECT_DOUBLE_EQ(p2->percentualAcumulado, 50);
    EXPECT_DOUBLE_EQ(this->produtoDe(r, "P3")->percentualAcumulado, 100);
    EXPECT_DOUBLE_EQ(r.grupos[1].totais.percentualTotal, 50);
    EXPECT_DOUBLE_EQ(r.geral.meses[1], 50);

    // The current year: the months before the current one.
    struct Caso {
        QDate hoje;
        QVariant media;
    };
    // In January no month has ended, so there is no average rather than 0. On 1 February it is 100
    // / 1, in mid March (100 + 50) / 2 = 75, and on 31 December 180 / 11, since the current month
    // is left out even on its last day.
    const Caso casos[] = {{QDate(2024, 1, 20), QVariant()}, {QDate(2024, 2, 1), 100.0}, {QDate(2024, 3, 15), 75.0},
                          {QDate(2024, 12, 31), 180.0 / 11}};
    for (const Caso& c : casos) {
        const fm::Resultado atual = fm::Calcular(this->d, 2024, {}, c.hoje);
        // Copies the average out while `atual` is alive, as the pointer from produtoDe refers into
        // it.
        const QVariant media = this->produtoDe(atual, "P1")->media;
        EXPECT_EQ(media.isValid(), c.media.isValid()) << c.hoje.toString().toStdString();
        if (c.media.isValid()) { EXPECT_DOUBLE_EQ(media.toDouble(), c.media.toDouble()) << c.hoje.toString().toStdString(); }
    }
}

// Each product is sold once with its own mix of client and seller, so the names that remain tell
// which filter took effect. The filter fields are, in order, state, client, seller and supergroup.
TYPED_TEST(Mensal, FiltersRestrictValuesAndGroups)
{
    this->venda("P1", Dia(2024, 1, 5), 100, "00001", "01");
    this->venda("P2", Dia(2024, 1, 6), 40, "00002", "");
    this->venda("P3", Dia(2024, 2, 6), 60, "00002", "01");

    // Collects the products marked `impresso`, in the order of the result, so the comparisons
    // below check the order as well as the choice.
    const auto impressos = [this](const fm::Filtros& f) {
        QStringList r;
        for (const fm::Produto& p : fm::Calcular(this->d, 2024, f).produtos)
            if (p.impresso) r << p.produto;
        return r;
    };
    EXPECT_EQ(impressos({}), QStringList({"P1", "P2", "P3"}));
    // The state is that of the client: the client in MT bought P2 and P3.
    EXPECT_EQ(impressos({QStringLiteral("MT"), {}, {}, {}}), QStringList({"P2", "P3"}));
    EXPECT_EQ(impressos({{}, QStringLiteral("00001"), {}, {}}), QStringList({"P1"}));
    // P2 was sold without a seller, so asking for seller 01 leaves it out.
    EXPECT_EQ(impressos({{}, {}, QStringLiteral("01"), {}}), QStringList({"P1", "P3"}));
    const fm::Resultado s = fm::Calcular(this->d, 2024, {{}, {}, {}, QStringLiteral("S1")});
    ASSERT_EQ(s.grupos.size(), 1);
    EXPECT_EQ(s.grupos[0].descricao, QStringLiteral("RODOVIARIO"));
    // 100 + 40 from group 0001. The 60 of P3 must leave the grand total too, not just the list of
    // groups.
    EXPECT_DOUBLE_EQ(s.geral.total, 140);
}

// With a total of 0 the shares would be 0 / 0, so they must come out as 0, and the report must
// still print its total line and its period.
TYPED_TEST(Mensal, AnEmptyYearPrintsZeroShares)
{
    const fm::Resultado r = fm::Calcular(this->d, 2019, {});
    EXPECT_TRUE(r.produtos.isEmpty());
    EXPECT_DOUBLE_EQ(r.geral.total, 0);
    EXPECT_DOUBLE_EQ(r.geral.percentualTotal, 0);
    TFRel_FaturamentoMensal rel(r, 2019, {});
    const QString texto = TextoPdf(rel);
    EXPECT_TRUE(texto.contains(QStringLiteral("Total geral:"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("01/01/2019 - 31/12/2019"))) << texto.toStdString();
    // A share that isn't a number would be printed as some form of "nan", whatever its case.
    EXPECT_FALSE(texto.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << texto.toStdString();
}

// Follows a user through the window: opening values, Enter from control to control, a client
// picked through the query action, one run that keeps the window open and one that closes it.
TYPED_TEST(Mensal, WindowPreviewsWithItsFiltersAndProfilesKeepItOpen)
{
    this->venda("P1", Dia(2024, 1, 5), 1234.5, "00001", "01");
    this->venda("P2", Dia(2024, 3, 6), 40, "00002", "");
    // Registers an answer for the client query, so that triggering "Clientes1" returns ALFA at
    // once. It is removed right after its use so that it doesn't stay registered for later tests.
    comandos::RegistrarConsulta(QStringLiteral("TFClientes"), [] {
        ui::Escolha e(QStringLiteral("00001"));
        e.nome = QStringLiteral("ALFA");
        return std::optional(e);
    });
    TFPar_FaturamentoMensal w(this->d);
    EXPECT_EQ(w.SEAno->value(), QDate::currentDate().year());
    EXPECT_EQ(w.CBUF->currentText(), QStringLiteral("Todas"));
    // "Todas" and the two states of the clients, SP and MT.
    EXPECT_EQ(w.CBUF->count(), 3);
    EXPECT_EQ(w.CBClientes->currentText(), QStringLiteral("Todos"));
    EXPECT_EQ(w.CBSupergrupo->itemText(1), QStringLiteral("FRETES"));
    EXPECT_EQ(w.Clientes1->shortcut(), QKeySequence(Qt::Key_F2));
    QStringList textos;
    // Appends one text per preview, so the size of the list also tells how many runs took place.
    w.mostrar = [&](report::Report& r) {
        textos << TextoPdf(r);
        if (textos.size() == 1) Foto(r, QStringLiteral("29-faturamento-mensal"));
    };
    ASSERT_TRUE(janelateste::Abrir(w));
    // Enter goes through the controls in their order, "Executar" last.
    EXPECT_EQ(QApplication::focusWidget(), w.CBUF);
    // Each Enter goes to whichever control has the focus, so one wrong step makes the later ones
    // fail as well. The order of this list is the expected tab order after the state box.
    for (QWidget* proximo : std::initializer_list<QWidget*>{w.SEAno, w.CBClientes, w.CBVendedores, w.CBSupergrupo, w.BitBtn1}) {
        janelateste::tecla(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), proximo);
    }
    // The window opens on the current year, while the sales were made in 2024.
    w.SEAno->setValue(2024);
    w.Clientes1->trigger();
    comandos::Remover(QStringLiteral("TFClientes"));
    EXPECT_EQ(w.CBClientes->currentText(), QStringLiteral("ALFA"));
    Foto(w, QStringLiteral("29-par-faturamento-mensal"));

    // The profile is set just before the click; with it the window stays open after the preview,
    // and the same window can be used for the second run.
    perfil::Marcar(67);
    w.BitBtn1->click();
    EXPECT_TRUE(w.isVisible());   // profile 67: another run
    ASSERT_EQ(textos.size(), 1);
    // `t` refers into the list, and the second run appends to it, which may move its items. It
    // must not be read after the next click.
    const QString& t = textos[0];
    // With 1.234,50 sold in one month of a past year the average is 1234.50 / 12 = 102.875,
    // printed rounded as 102,88.
    for (const char* esperado : {"Faturamento mensal", "janeiro", "dezembro", "Média", "% Gr.", "% To.", "% Ac.",
                                 "Total geral:", "Cliente:", "ALFA - 00001", "RODOVIARIO", "CARGA FECHADA", "1.234,50",
                                 "102,88"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("FRACIONADA"))) << t.toStdString();   // the client never bought it

    // Takes profile 67 away again, so the next run must close the window.
    perfil::Iniciar(0);
    // Index 0 is the entry for all clients, so the product bought by the other client must now be
    // printed.
    w.CBClientes->setCurrentIndex(0);
    w.BitBtn1->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos[1].contains(QStringLiteral("FRACIONADA"))) << textos[1].toStdString();
}

}
