#include "URelatoriosEtiquetasTeste.h"

#include "registrations/UClasseClientes.h"

using classe::ClasseCliente;

namespace {

TEST(ClasseClientes, LetraPeloAtrasoMedio)
{
    struct Caso { double dias; int titulos; char letra; };
    const Caso casos[] = {
        {0, 0, 'N'},     // no titles
        {-2, 2, 'N'},    // one day early on average: m = 0
        {0, 3, 'A'},     // pays on the due date: m = 1
        {-10, 1, 'A'},   // open title due in 10 days: m = -9
        {8, 2, 'A'},     // m = 5
        {10, 2, 'B'},    // 4 and 6 days late: m = 6
        {14, 1, 'B'},    // m = 15
        {14.5, 1, 'C'},  // m = 15.5
        {34, 1, 'C'},    // m = 35
        {35, 1, 'D'},    // m = 36
    };
    for (const Caso& c : casos) EXPECT_EQ(ClasseCliente(c.dias, c.titulos), QChar(c.letra)) << c.dias << "/" << c.titulos;
}

TEST(ClasseClientes, DiasPeloCalendario)
{
    // Across the end of daylight saving time the day still has 24 hours.
    EXPECT_EQ(classe::Dias(QDateTime(QDate(2018, 2, 15), QTime(0, 0)), QDateTime(QDate(2018, 2, 20), QTime(0, 0))), 5);
    EXPECT_EQ(classe::Dias(QDateTime(QDate(2024, 3, 10), QTime(0, 0)), QDateTime(QDate(2024, 3, 1), QTime(12, 0))), -8.5);
}

template <class B>
class Classes : public etiquetas_teste::NosBancos<B> {
protected:
    void titulo(const char* cliente, QDate vencimento, QVariant recebimento = {}, const char* cancelado = "F")
    {
        etiquetas_teste::Inserir(this->d, "CAReceber",
                       {{"Cliente", cliente}, {"Vencimento", vencimento}, {"Recebimento", recebimento},
                        {"Cancelado", cancelado}});
    }
    QString classe(const char* cliente)
    {
        return etiquetas_teste::Valor(this->d, "Cad_Clientes", "Banco1", "Cliente", cliente).toString();
    }
};
TYPED_TEST_SUITE(Classes, etiquetas_teste::Bancos);

TYPED_TEST(Classes, PeloAtrasoDosTitulosNaoCancelados)
{
    const QDate hoje(2025, 6, 15);
    for (const char* c : {"00001", "00002", "00003", "00004", "00005", "00006", "00007"})
        etiquetas_teste::InserirCliente(this->d, {c, QStringLiteral("Cliente %1").arg(c), QVariant()});
    // 4 and 6 days late: m = 6.
    this->titulo("00001", QDate(2025, 1, 10), QDate(2025, 1, 14));
    this->titulo("00001", QDate(2025, 2, 10), QDate(2025, 2, 16));
    // One open title due in 10 days: m = -9.
    this->titulo("00002", QDate(2025, 6, 25));
    // 00003 has no title. 00004: two titles paid a day early on average.
    this->titulo("00004", QDate(2025, 3, 10), QDate(2025, 3, 8));
    this->titulo("00004", QDate(2025, 4, 10), QDate(2025, 4, 10));
    // 00005: open for 20 days and paid 30 days late: m = 26.
    this->titulo("00005", QDate(2025, 5, 26));
    this->titulo("00005", QDate(2025, 1, 1), QDate(2025, 1, 31));
    // 00006: very late, but that title was cancelled; the other one is on time.
    this->titulo("00006", QDate(2024, 1, 1), QVariant(), "T");
    this->titulo("00006", QDate(2025, 1, 1), QDate(2025, 1, 1));
    // 00007: open for 100 days.
    this->titulo("00007", QDate(2025, 3, 7));

    EXPECT_EQ(classe::CriarClasseClientes(this->d, hoje), 7);
    EXPECT_EQ(this->classe("00001"), QStringLiteral("B"));
    EXPECT_EQ(this->classe("00002"), QStringLiteral("A"));
    EXPECT_EQ(this->classe("00003"), QStringLiteral("N"));
    EXPECT_EQ(this->classe("00004"), QStringLiteral("N"));
    EXPECT_EQ(this->classe("00005"), QStringLiteral("C"));
    EXPECT_EQ(this->classe("00006"), QStringLiteral("A"));
    EXPECT_EQ(this->classe("00007"), QStringLiteral("D"));

    // A second run a month later: the open titles aged.
    EXPECT_EQ(classe::CriarClasseClientes(this->d, hoje.addDays(30)), 7);
    EXPECT_EQ(this->classe("00002"), QStringLiteral("C"));   // now 20 days late: m = 21
}

}  // namespace
