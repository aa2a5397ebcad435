// Every re-check of listed rows an action runs (db::Expect with a key list)
// finds its rows through the key, on both back-ends: never by reading the
// whole table, nor by an index of the state the rows must be in (a closing
// of 200 pending lines once walked every pending line of the stock). One
// case per action, with the table, key and state that action checks.
#include "tools/EstacaoTrabalho.h"

#include "platform/base/Currency.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/testsupport/PlanoConsulta.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Fixture written once and instantiated per back-end. The base class depends on B, so its members,
// such as the connection d, are reached through this->.
template <class B>
class ConferenciaPlanos : public bancoteste::BancoEm<B> {
protected:
    void DeclararTabelas() override { estacoes::DeclararTabelas(); }
};

TYPED_TEST_SUITE(ConferenciaPlanos, bancoteste::Todos);

// The body makes two passes over each of the 16 cases, so 32 statements are planned per back-end.
// It inserts no rows and asserts nothing about a count: only the plan text is judged, so the keys
// below need not exist in the tables.
TYPED_TEST(ConferenciaPlanos, CadaConferenciaAchaAsLinhasPelaChave)
{
    const QVariantList numeros{101, 102, 103};
    // PedidoAlmoxarifado is checked with text keys, the other tables with integers, so both kinds
    // of key list go through the plan check.
    const QVariantList textos{u"000101"_qs, u"000102"_qs};
    const QDate hoje(2026, 6, 15);
    struct Caso {
        const char* acao;
        const char* tabela;
        const char* chave;
        QVariantList chaves;
        // Adds the state conditions to the Expect it receives by reference. It must not call
        // keys() itself, because the loop decides whether the keys come before or after. An empty
        // body, as for Caixa's "lançamentos do caixa", leaves the key list as the only condition.
        std::function<void(db::Expect&)> estado;
    };
    const Caso casos[] = {
        {"fechamento de pendências", "Estoque", "Chave2", numeros,
         [](db::Expect& e) { e.in("Faturado", QVariantList{u"P"_qs, u"S"_qs}).equals("Cancelado", u"F"_qs); }},
        {"remessa, títulos não enviados", "CAReceber", "Chave2", numeros, [](db::Expect& e) { e.isNull("Cobranca"); }},
        {"remessa, títulos reenviados", "CAReceber", "Chave2", numeros,
         [hoje](db::Expect& e) { e.equals("Cobranca", hoje); }},
        {"remessa de contratos", "Contratos", "Chave2", numeros, [](db::Expect& e) { e.isNull("Cobranca"); }},
        {"recebimento de contratos", "Contratos", "Chave2", numeros, [](db::Expect& e) { e.isNull("Recebimento"); }},
        {"previsões a pagar", "Orcamento", "Chave2", numeros, [](db::Expect& e) { e.isNull("Pagamento"); }},
        {"estorno de previsões", "Orcamento", "Chave2", numeros, [](db::Expect& e) { e.notNull("Pagamento"); }},
        {"lançamentos do caixa", "Caixa", "Chave", numeros, [](db::Expect&) {}},
        {"baixa de títulos", "CAReceber", "Chave2", numeros,
         [](db::Expect& e) { e.isNull("Recebimento").notNull("DataVendaCredito").notTrue("Cancelado"); }},
        {"estorno de baixa", "CAReceber", "Chave2", numeros,
         [](db::Expect& e) { e.notNull("Recebimento").notEquals("Origem", u"U"_qs).notEquals("Origem", u"P"_qs); }},
        {"ajuste de título", "CAReceber", "Chave2", numeros,
         [](db::Expect& e) { e.notNull("Recebimento").notEquals("Origem", u"D"_qs); }},
        {"alteração de títulos vistos", "CAReceber", "Chave2", numeros, [](db::Expect& e) { e.equals("Portador", u"05"_qs); }},
        {"previsões abertas de um valor", "Orcamento", "Chave2", numeros,
         [](db::Expect& e) { e.isNull("Pagamento").equals("Valor", QVariant::fromValue(Currency::fromCents(1000))); }},
        {"conciliação do caixa", "Caixa", "Chave", numeros,
         [](db::Expect& e) {
             e.equals("Cancelado", u"F"_qs).isNull("Conciliacao").equals("Valor", QVariant::fromValue(Currency::fromCents(1000)));
         }},
        {"títulos abertos", "CAReceber", "Chave2", numeros,
         [](db::Expect& e) { e.isNull("Recebimento").isNull("DataVendaCredito").notTrue("Cancelado"); }},
        {"pedido do almoxarifado", "PedidoAlmoxarifado", "Chave", textos, [](db::Expect& e) { e.isNull("Cancelado"); }},
    };
    for (const Caso& c : casos) {
        // The state named before the keys as well as after them.
        for (bool chavesAntes : {true, false}) {
            SCOPED_TRACE(std::string(c.acao) + (chavesAntes ? ", chaves antes" : ", chaves depois"));
            // A new Expect for each pass, since conditions pile up on the object: reusing it would
            // carry the first pass's keys and state into the second.
            db::Expect e(this->d, QString::fromLatin1(c.tabela));
            if (chavesAntes) e.keys(QString::fromLatin1(c.chave), c.chaves);
            c.estado(e);
            if (!chavesAntes) e.keys(QString::fromLatin1(c.chave), c.chaves);
            // Starts empty on each pass and goes to Plano together with the text from the same
            // countStatement call, so that text and values belong to one statement.
            QVariantList valores;
            const QString texto = e.countStatement(valores);
            const QString plano = bancoteste::Plano(this->d, texto, valores);
            // Without a plan there is nothing to judge, so this ends the whole test for the
            // back-end. The EXPECT below only records its failure and goes on, so one run can
            // report several actions with a bad plan.
            ASSERT_FALSE(plano.isEmpty()) << texto.toStdString();
            EXPECT_TRUE(bancoteste::PlanoPelaChave(this->d, plano, QString::fromLatin1(c.tabela), QString::fromLatin1(c.chave)))
                << texto.toStdString() << ": " << plano.toStdString();
        }
    }
}

}
