// The generated titles fall in the states the generator says it made, so
// the settlement benchmarks measure the views on the rows they expect.
#include "core/testsupport/BancoAplicacao.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"

using namespace receivables;

// The sales tables are declared too, because the checks below read Vendas and Faturamento beside
// the titles.
template <class B>
class GeradorTitulos : public coreteste::BancoAplicacao<B> {
protected:
    GeradorTitulos() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    // Counts the titles that the state's own condition finds on this back-end; soma replaces
    // COUNT(*) with another aggregate.
    qlonglong contarEstado(EstadoTitulo e, const QDate& hoje, const QString& soma = QStringLiteral("COUNT(*)"))
    {
        const CondicaoEstado c = Condicao(e, this->d.backend(), hoje);
        // The condition is appended after arg has run, so its text is not searched for place
        // markers, and its values travel with it for the query's parameters.
        return this->contar(QStringLiteral("SELECT %1 FROM CAReceber WHERE ").arg(soma) + c.texto, c.valores);
    }
};
TYPED_TEST_SUITE(GeradorTitulos, bancoteste::Todos);

TYPED_TEST(GeradorTitulos, RowsFallInTheStatesReported)
{
    // A fixed day, given both to the generator and to the conditions: settled up to today and
    // settled in the future are told apart by it.
    const QDate hoje(2026, 6, 15);
    receivablesteste::TamanhoGeracao t;
    t.clientes = 50;
    t.titulos = 3000;
    t.abertos = 400;
    // Only proves that progress is reported at all, not how often.
    int chamadas = 0;
    const receivablesteste::ResumoGeracao r =
        receivablesteste::GerarTitulos(this->d, t, hoje, [&](int, int) { ++chamadas; });
    EXPECT_GT(chamadas, 0);
    EXPECT_EQ(r.titulos, t.titulos);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")), t.titulos);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Clientes")), t.clientes);

    using E = EstadoTitulo;
    EXPECT_EQ(this->contarEstado(E::Aberto, hoje), t.abertos);
    EXPECT_EQ(this->contarEstado(E::ChequePreDatado, hoje), r.chequesPre);
    // Pre-dated cheques are part of the open titles, so the two narrower states must add up to
    // t.abertos, 400 here.
    EXPECT_EQ(this->contarEstado(E::AbertoSemChequePre, hoje), t.abertos - r.chequesPre);
    EXPECT_EQ(this->contarEstado(E::Vendido, hoje), r.vendidos);
    EXPECT_EQ(this->contarEstado(E::BaixadoAteHoje, hoje), r.baixados);
    EXPECT_EQ(this->contarEstado(E::BaixadoDataFutura, hoje), r.baixadosFuturo);
    EXPECT_EQ(this->contarEstado(E::Consumido, hoje), r.consumidos);
    EXPECT_EQ(this->contarEstado(E::Cancelado, hoje), r.cancelados);
    EXPECT_EQ(this->contarEstado(E::EnviadoBanco, hoje), r.enviadosBanco);
    // These six groups do not overlap and make up all 3000 titles. Pre-dated cheques and titles
    // sent to the bank are left out of the sum because they are already among the open ones.
    EXPECT_EQ(r.abertos + r.vendidos + r.baixados + r.baixadosFuturo + r.consumidos + r.cancelados, t.titulos);
    // Without this, a kind the generator never made would pass the comparisons above as 0 equal to
    // 0.
    for (int n : {r.chequesPre, r.chequesDevolvidos, r.enviadosBanco, r.juros, r.balcaoSemCliente, r.vendidos,
                  r.baixadosFuturo, r.consumidos, r.cancelados})
        EXPECT_GT(n, 0);
    // The open total, to the ten-thousandth.
    EXPECT_EQ(Currency::fromDouble(this->valor(QStringLiteral("SELECT SUM(Valor) FROM CAReceber WHERE ")
                                                   + Condicao(E::Aberto, this->d.backend(), hoje).texto)
                                       .toDouble()),
              r.valorAberto);

    // Every counter-sale title has its takings row; every split title points
    // at a source that points at itself; a unification's titles share a group.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber T WHERE T.Criador = 'P' AND NOT EXISTS "
                                          "(SELECT 1 FROM Faturamento F WHERE F.Chave = T.Chave)")),
              0);
    // Ties the number of counter-sale titles to the summary, as the check above would also hold if
    // there were none.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Criador = 'P'")), r.balcao);
    // The join drops a "PN" title whose source is absent or does not point at itself, which would
    // leave this count below the plain count of "PN" titles.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber N JOIN CAReceber A ON A.Chave2 = N.Unificado "
                                          "WHERE N.Origem = 'PN' AND A.Origem = 'PA' AND A.Unificado = A.Chave2")),
              this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'PN'")));
    // Each "UN" title pairs with every "UA" source of its group, so a group with three sources and
    // one resulting title gives three rows, hence the factor 3.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber N JOIN CAReceber A ON A.Unificado = N.Unificado "
                                          "WHERE N.Origem = 'UN' AND A.Origem = 'UA'")),
              3 * this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Origem = 'UN'")));
    EXPECT_GT(this->contar(QStringLiteral("SELECT COUNT(*) FROM Vendas WHERE Cliente2 IS NOT NULL")), 0);
}
