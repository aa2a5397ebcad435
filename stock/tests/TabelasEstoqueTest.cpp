// The movement table on every back-end: a row written without `Cancelado`
// is live for the stock sums, and no writer can leave it empty.
#include "core/SaldoEstoque.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "stock/TabelasEstoque.h"

#include <gtest/gtest.h>

using bancoteste::Todos;

template <class B>
class TabelaEstoque : public coreteste::BancoAplicacao<B> {
protected:
    TabelaEstoque() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}) {}
};
TYPED_TEST_SUITE(TabelaEstoque, Todos);

TYPED_TEST(TabelaEstoque, ARowWithoutCanceladoCountsAsLiveAndNullIsRefused)
{
    this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Produto, Quantidade, Unidade, Tipo) VALUES (?, ?, ?, ?, ?)"),
               {QStringLiteral("Cadas"), QStringLiteral("P1"), 12.5, 2.0, QStringLiteral("Balanço")});
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cancelado FROM Estoque")).toString(), QStringLiteral("F"));
    const estoque::Saldo s = estoque::SaldoProduto(this->d, QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(s.quantidade, 12.5);
    EXPECT_DOUBLE_EQ(s.volumes, 2.0);

    // The Firebird driver sends a null text parameter as empty text, so the
    // refusal of an explicit null shows on SQLite only.
    if (this->d.backend() == db::Backend::SQLite) {
        EXPECT_THROW(this->exec(QStringLiteral("INSERT INTO Estoque (Produto, Quantidade, Cancelado) VALUES (?, ?, ?)"),
                                {QStringLiteral("P1"), 1.0, QVariant()}),
                     db::Error);
        EXPECT_DOUBLE_EQ(estoque::SaldoProduto(this->d, QStringLiteral("P1")).quantidade, 12.5);
    }
}

TYPED_TEST(TabelaEstoque, BranchesAreKeyedByTheirCode)
{
    this->inserir(QStringLiteral("Filiais"), {{"Filial", "01"}, {"Descricao", "Matriz"}, {"IP", "FILIAL1"}});
    EXPECT_THROW(this->inserir(QStringLiteral("Filiais"), {{"Filial", "01"}, {"Descricao", "Outra"}}), db::Error);
}
