/*
 * Computes production costs and writes them back to stock rows and the product register. An order
 * and a formula follow the same path: raw material is summed exactly, labour and machine lines are
 * added through a shared helper, and the total is divided by a quantity made. An order's figures
 * come from its posted rows, a formula's from its configured lines and the register costs. The
 * hooks installed at the end connect both calculations to the windows, picking the register
 * database at each call.
 */
#include "stock/CustosProducao.h"

#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/SaldoEstoque.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"
#include "stock/Arredondamentos.h"
#include "stock/RegrasProducao.h"

namespace producao {

namespace {

Currency moedaCusto(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}

QVariant moedaCustoDb(db::Database& b, Currency c)
{
    return db::sql::toDb(b.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}

// Labour and machine lines of a formula or an order (`tabela` and its key
// column are fixed names of the caller): the sum of the lines' costs.
Currency custoLinhas(db::Database& banco, const QString& funcionarios, const QString& maquinas, const QString& chave)
{
    // The inner joins leave out a line whose employee or machine is not registered. The first
    // query sits in a block of its own so that its statement is released before the second runs on
    // the same connection. Each line is already a Currency, so rounding happens per line and not
    // on the sum.
    Currency total;
    {
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Funcionarios.Salario, L.Minutos FROM %1 L INNER JOIN Funcionarios "
                           "ON Funcionarios.Funcionario = L.Funcionario WHERE L.Chave = ?")
                .arg(funcionarios),
            {chave});
        while (q->next()) total += CustoMaoDeObra(moedaCusto(banco, q->value(0)), q->value(1).toDouble());
        db::sql::checkFetch(*q);
    }
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Maquinas.Valor, L.Tempo FROM %1 L INNER JOIN Maquinas ON Maquinas.Maquina = L.Maquina "
                       "WHERE L.Chave = ?")
            .arg(maquinas),
        {chave});
    while (q->next()) total += CustoMaquina(moedaCusto(banco, q->value(0)), q->value(1).toDouble());
    db::sql::checkFetch(*q);
    return total;
}

}

Currency CustoMaquina(Currency valorHora, double tempo)
{
    // A tempo of 0.0625 is 1.5 hours (0.0625 × 24), so at 20.00 an hour the line costs 30.00.
    return valorHora.times(Exact::fromDouble(tempo) * 24, stock::arredondamento::CustoDeProducao);
}

Currency CustoUnitario(const Exact& total, const Exact& quantidade)
{
    // A quantity of zero or below gives 0 instead of a division; 100 over 3 gives 33.3333.
    return quantidade > Exact() ? (total / quantidade).toCurrency(stock::arredondamento::CustoDeProducao) : Currency();
}

std::optional<Currency> CustoDoLote(db::Database& banco, const QString& producao, const QString& produto,
                                    const QString& lote, const QDate& ate)
{
    if (lote.isEmpty()) return std::nullopt;
    // The latest qualifying row, by date and then row order.
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT CustoLote FROM Estoque WHERE Quantidade > 0 AND Cancelado = 'F' "
                       "AND (Tipo = ? OR (Tipo = ? AND Chave1 <> ?)) AND Produto = ? AND Lote = ? AND Data <= ? "
                       "ORDER BY Data DESC, Chave2 DESC"),
        {estoque::TipoGravado(estoque::tipo::Entrada), estoque::tipo::Producao, producao, produto, lote,
         db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(ate, QTime(23, 59, 59)))});
    // The newest row decides alone: when its cost is NULL the answer is none, with no step back to
    // an older row that has one. Rows stamped during the day `ate` qualify too, as the bound is
    // 23:59:59.
    if (!q->next() || q->value(0).isNull()) return std::nullopt;
    return Currency::fromDouble(q->value(0).toDouble());
}

ResultadoCusto CalcularCustoProducao(db::Database& banco, db::Database& cadastros, const QString& producao,
                                     const std::function<bool()>& alterarCadastro)
{
    RegrasProducao regras(banco, cadastros);
    ResultadoCusto r;
    // This first read spares the user the question when the order does not exist. The question
    // comes before the transaction, so none is held open while a dialog waits.
    if (!regras.LerOrdem(producao).existe) return r;
    // The register is asked about only where it is written at all.
    const bool cadastro = perfil::Ativo(3) && alterarCadastro && alterarCadastro();
    // The rows are read inside the transaction that writes the costs: what
    // another workstation posted meanwhile is counted, nothing is lost.
    db::inTransaction(banco, [&] {
        r = {};
        // Read again because the order may have gone while the question was open; the result then
        // stays at zero and nothing is written.
        const Ordem ordem = regras.LerOrdem(producao);
        if (!ordem.existe) return;
        // Raw cost: Custo × Quantidade × (−1) of every raw row, exactly, plus
        // the labour and machine lines; rounded once, as the unit cost.
        Exact total;
        // Raw rows carry negative quantities, so subtracting adds their cost: -2 at 5.00 gives
        // +10.00. A row without a cost counts as 0.
        for (const LinhaProducao& l : regras.Linhas(producao, Lado::MateriaPrima))
            total -= Exact(l.custo.value_or(Currency())) * Exact::fromDouble(l.quantidade);
        total += Exact(custoLinhas(banco, QStringLiteral("ProducaoFuncionarios"), QStringLiteral("ProducaoMaquinas"), producao));
        const QList<LinhaProducao> acabados = regras.Linhas(producao, Lado::ProdutoAcabado);
        Exact feito;
        for (const LinhaProducao& l : acabados) feito += Exact::fromDouble(l.quantidade);
        r.quantidade = feito.toDouble();
        r.total = total.toCurrency(stock::arredondamento::CustoDeProducao);
        // One unit cost serves all finished rows, whatever the product: a total of 50 over rows of
        // 6 and 4 gives 5.00 on both. It is divided from the exact total, not from the rounded
        // r.total.
        r.unitario = CustoUnitario(total, feito);
        for (const LinhaProducao& l : acabados) {
            // Custo is bound in the back-end's money form and CustoLote as a plain double, which
            // is how CustoDoLote reads it back.
            db::sql::exec(banco, QStringLiteral("UPDATE Estoque SET Custo = ?, CustoLote = ? WHERE Chave2 = ?"),
                          {moedaCustoDb(banco, r.unitario), r.unitario.toDouble(), l.chave2});
            core::RegistrarLogSeguranca(banco, OrigemAuditoria, ordem.documento, QStringLiteral("Editando"),
                                        QStringLiteral("Entradas"));
        }
        if (!cadastro) return;
        for (const LinhaProducao& l : acabados) {
            // A product missing from the register changes no other one.
            db::sql::exec(cadastros, QStringLiteral("UPDATE Cad_Produtos SET Custo = ? WHERE Produto = ?"),
                          {moedaCustoDb(cadastros, r.unitario), l.produto});
            // Without this test an order with no lot would match the product's issues by an empty
            // lot and could reprice rows unrelated to it.
            if (!ordem.lote.isEmpty())
                db::sql::exec(banco,
                              QStringLiteral("UPDATE Estoque SET Custo = ? WHERE Produto = ? AND Lote = ? AND Tipo = ? "
                                             "AND Data >= ?"),
                              {moedaCustoDb(banco, r.unitario), l.produto, ordem.lote,
                               estoque::TipoGravado(estoque::tipo::Saida2),
                               db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(ordem.data, QTime(0, 0)))});
        }
    });
    return r;
}

std::optional<Currency> CustoPadrao(db::Database& banco, db::Database& cadastros, const QString& transformacao)
{
    Exact total;
    {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT MaoDeObra, Energia FROM Transformacao WHERE Transformacao = ?"), {transformacao});
        if (q->next()) total = Exact(moedaCusto(banco, q->value(0)) + moedaCusto(banco, q->value(1)));
    }
    std::optional<double> primeira;
    QList<QPair<QString, double>> materias;
    {
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Produto, ENSA, Quantidade FROM FormulacaoConfig WHERE Chave = ? ORDER BY Chave2"),
            {transformacao});
        while (q->next()) {
            const QString ensa = q->value(1).toString().trimmed();
            if (ensa == u"2") materias.append({q->value(0).toString().trimmed(), q->value(2).toDouble()});
            // The first "1" line in Chave2 order gives the divisor and later ones are ignored, so
            // a zero there yields no cost even when a later line has a quantity.
            if (ensa == u"1" && !primeira) primeira = q->value(2).toDouble();
        }
        db::sql::checkFetch(*q);
    }
    if (!primeira || *primeira <= 0) return std::nullopt;
    RegrasProducao regras(banco, cadastros);
    // The same sign rule as in an order: a raw line of -0.5 at a register cost of 8.00 adds 4.00.
    for (const auto& [produto, quantidade] : materias)
        total -= Exact(regras.LerProduto(produto).custo) * Exact::fromDouble(quantidade);
    total += Exact(custoLinhas(banco, QStringLiteral("FormulaFuncionarios"), QStringLiteral("FormulaProducaoMaquinas"),
                               transformacao));
    return CustoUnitario(total, Exact::fromDouble(*primeira));
}

void InstalarCustos()
{
    CustoPadraoFormula = [](db::Database& banco, const QString& transformacao, bool) {
        db::Database& cadastros = DataModule1 ? DataModule1->DBCadastros : banco;
        const std::optional<Currency> custo = CustoPadrao(banco, cadastros, transformacao);
        if (!custo) return;
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Produto FROM Transformacao WHERE Transformacao = ?"), {transformacao});
        if (!q->next()) return;
        const QString produto = q->value(0).toString().trimmed();
        db::inTransaction(cadastros, [&] {
            db::sql::exec(cadastros, QStringLiteral("UPDATE Cad_Produtos SET Custo = ? WHERE Produto = ?"),
                          {moedaCustoDb(cadastros, *custo), produto});
        });
        // Open tables are refreshed to show the new cost; one in edit or insert is skipped so that
        // changes in progress are not disturbed.
        if (DataModule1)
            for (db::Dataset* d : {static_cast<db::Dataset*>(&DataModule1->TProdutos),
                                   static_cast<db::Dataset*>(&DataModule1->TServicos)})
                if (d->Active() && d->state() == db::State::Browse) d->Refresh();
    };
    CustoProducao = [](db::Database& banco, const QString& producao) {
        db::Database& cadastros = DataModule1 ? DataModule1->DBCadastros : banco;
        // The question travels as a callback, so the dialog appears only when the order exists and
        // profile switch 3 is on.
        CalcularCustoProducao(banco, cadastros, producao, [] { return ui::Confirmar(PerguntaAlterarCusto); });
    };
}

}
