/*
 * Fills and reads the work table of production planning, where `Execucao` keeps the rows of one
 * run apart from the others. The requirement path turns typed rows (`PAcabado` 'T') into
 * raw-material rows ('F') through the product's formula. The scheduling path stores the products
 * sold in a period, works out their need anew at each reading, and creates orders from the lines
 * it is handed. For a scheduled product the table holds only a correction, not the need, so the
 * amount to produce follows later stock movements.
 */
#include "stock/NecessidadeProducao.h"

#include "core/SaldoEstoque.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/RegrasProducao.h"

#include <QHash>
#include <QSet>
#include <QSysInfo>
#include <cmath>

namespace producao {

namespace {

QVariant dataNecessidadeDb(db::Database& b, const QDateTime& d)
{
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, d);
}

// Upper case first, so "Materia-prima" and "materia prima" both match, wherever they stand in the
// description.
bool grupoMateriaPrima(const QString& descricao)
{
    const QString d = descricao.toUpper();
    return d.contains(u"MATERIA-PRIMA") || d.contains(u"MATERIA PRIMA");
}

}

// The cuts bound the key to 92 characters plus the window name. Two windows of the same kind,
// opened by one user on one machine, get the same key and so share their rows.
QString ExecucaoAtual(const QString& janela)
{
    return QSysInfo::machineHostName().left(50) + u'|' + UsuarioLogado().left(40) + u'|' + janela;
}

// ------------------------------------------------------------ requirement

void ExplodirNecessidade(db::Database& banco, const QString& execucao)
{
    db::inTransaction(banco, [&] {
        // Only the derived rows go, since the typed ones are the input of the next step. A second
        // run therefore replaces the result instead of doubling it.
        db::sql::exec(banco, QStringLiteral("DELETE FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'F'"),
                      {execucao});
        QList<QPair<QString, double>> digitados;
        {
            db::sql::Statement q = db::sql::exec(
                banco,
                QStringLiteral("SELECT Produto, Quantidade FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'T' "
                               "ORDER BY Chave, Produto"),
                {execucao});
            while (q->next()) digitados.append({q->value(0).toString().trimmed(), q->value(1).toDouble()});
            // next() also returns false when a fetch fails; the check keeps a partial list from
            // passing for a complete one.
            db::sql::checkFetch(*q);
        }
        RegrasProducao regras(banco);
        for (const auto& [produto, quantidade] : digitados) {
            if (produto.isEmpty()) continue;
            // One level: raw materials with formulas of their own stay as they are.
            const QString formula = regras.FormulaDoProduto(produto);
            // A typed product without a formula adds no rows and raises no error.
            if (formula.isEmpty()) continue;
            QList<QPair<QString, double>> linhas;
            {
                // ENSA '2' marks the raw-material lines. Ten typed units with a line of 0.25 give
                // a row of 2.5. A material used by two typed products gets two rows; nothing is
                // added up here.
                db::sql::Statement q = db::sql::exec(
                    banco,
                    QStringLiteral("SELECT Produto, Quantidade FROM FormulacaoConfig WHERE ENSA = '2' AND Chave = ? "
                                   "ORDER BY Chave2"),
                    {formula});
                while (q->next()) linhas.append({q->value(0).toString().trimmed(), q->value(1).toDouble()});
                db::sql::checkFetch(*q);
            }
            for (const auto& [materia, porUnidade] : linhas)
                db::sql::exec(banco,
                              QStringLiteral("INSERT INTO NecessidadeProducao (Execucao, Produto, Quantidade, PAcabado) "
                                             "VALUES (?, ?, ?, 'F')"),
                              {execucao, materia, quantidade * porUnidade});
        }
    });
}

void LimparNecessidade(db::Database& banco, const QString& execucao)
{
    db::inTransaction(banco, [&] {
        // The exploded rows stay until the next ExplodirNecessidade, which then finds nothing
        // typed and leaves the run empty.
        db::sql::exec(banco, QStringLiteral("DELETE FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'T'"),
                      {execucao});
    });
}

// ------------------------------------------------------------ scheduling

void ExecutarProgramacao(db::Database& banco, db::Database& cadastros, const QString& execucao, const QDate& inicio,
                         const QDate& fim, const QString& superGrupo)
{
    // The register may live in another database: groups and products are
    // read there and matched here.
    QHash<QString, QString> grupoDoProduto;
    QSet<QString> gruposAceitos;
    {
        db::sql::Statement q =
            db::sql::exec(cadastros, QStringLiteral("SELECT Grupo, Descricao, SuperGrupo FROM Cad_Grupos"));
        while (q->next()) {
            const QString grupo = q->value(0).toString().trimmed();
            // Tested before the super group, so a raw-material group is left out even when
            // `superGrupo` is its own.
            if (grupoMateriaPrima(q->value(1).toString())) continue;
            if (!superGrupo.isEmpty() && q->value(2).toString().trimmed() != superGrupo) continue;
            gruposAceitos.insert(grupo);
        }
        db::sql::checkFetch(*q);
    }
    {
        db::sql::Statement q = db::sql::exec(cadastros, QStringLiteral("SELECT Produto, Grupo FROM Cad_Produtos"));
        while (q->next()) grupoDoProduto.insert(q->value(0).toString().trimmed(), q->value(1).toString().trimmed());
        db::sql::checkFetch(*q);
    }
    // The upper bound is the midnight after `fim`, so movements with a time of day on the last
    // date count: 1 to 31 March reads from 1 March 00:00 to before 1 April 00:00. Negative
    // quantities are the outflows, and a NULL `Cancelado` counts as not cancelled.
    QStringList candidatos;
    {
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Produto FROM MovimentoPedidos WHERE Data >= ? AND Data < ? "
                           "AND (Cancelado IS NULL OR Cancelado <> 'T') AND Tipo IN (?, ?) AND Quantidade < 0 "
                           "GROUP BY Produto HAVING SUM(Quantidade) IS NOT NULL ORDER BY Produto"),
            {dataNecessidadeDb(banco, QDateTime(inicio, QTime(0, 0))),
             dataNecessidadeDb(banco, QDateTime(fim.addDays(1), QTime(0, 0))),
             estoque::TipoGravado(estoque::tipo::Saida2), estoque::TipoGravado(estoque::tipo::ProducaoV)});
        while (q->next()) {
            const QString produto = q->value(0).toString().trimmed();
            const auto g = grupoDoProduto.constFind(produto);
            // A product missing from the register has no group: not a candidate.
            if (g != grupoDoProduto.constEnd() && gruposAceitos.contains(*g)) candidatos << produto;
        }
        db::sql::checkFetch(*q);
    }
    // The candidates are complete before the old rows are deleted, so a failed read leaves the
    // previous schedule in place. The delete also drops the corrections made to that schedule.
    db::inTransaction(banco, [&] {
        db::sql::exec(banco, QStringLiteral("DELETE FROM NecessidadeProducao WHERE Execucao = ?"), {execucao});
        for (const QString& p : candidatos)
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO NecessidadeProducao (Execucao, Produto, PAcabado) VALUES (?, ?, 'F')"),
                          {execucao, p});
    });
}

QList<LinhaProgramacao> ResultadoProgramacao(db::Database& banco, db::Database& cadastros, const QString& execucao)
{
    struct Bruta {
        LinhaProgramacao l;
        double correcao = 0;
    };
    // Reservations are negated, so an outflow of -5 adds 5. They are not limited to the period
    // that chose the candidates: an uncancelled outflow of another date counts too. Open orders
    // are those neither cancelled nor given a `Final`. A candidate without a quantity reads as a
    // correction of 0.
    QList<Bruta> brutas;
    {
        // Each figure is summed on its own index, per product of the run;
        // the stock by one grouped statement after.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral(
                "SELECT N.Produto, COALESCE(N.Quantidade, 0), "
                "(SELECT COALESCE(SUM(0 - M.Quantidade), 0) FROM MovimentoPedidos M INNER JOIN Pedidos P ON P.Chave = M.Chave1 "
                "  WHERE M.Produto = N.Produto AND M.Cancelado = 'F' AND M.Tipo IN (?, ?) AND M.Quantidade < 0 "
                "  AND P.Cotacao = 'F'), "
                "(SELECT COALESCE(SUM(R.Quantidade), 0) FROM Producao R WHERE R.Formula = N.Produto "
                "  AND R.Cancelamento IS NULL AND R.Final IS NULL) "
                "FROM NecessidadeProducao N WHERE N.Execucao = ? AND N.PAcabado = 'F' ORDER BY N.Produto"),
            {estoque::TipoGravado(estoque::tipo::Saida2), estoque::TipoGravado(estoque::tipo::ProducaoV), execucao});
        while (q->next()) {
            Bruta b;
            b.l.produto = q->value(0).toString().trimmed();
            b.correcao = q->value(1).toDouble();
            b.l.reservas = q->value(2).toDouble();
            b.l.estoqueProducao = q->value(3).toDouble();
            brutas.append(b);
        }
        db::sql::checkFetch(*q);
    }
    {
        QStringList produtos;
        for (const Bruta& b : brutas) produtos << b.l.produto;
        const QHash<QString, estoque::Saldo> saldos = estoque::SaldosProdutos(banco, produtos);
        for (Bruta& b : brutas) b.l.estoque = saldos.value(b.l.produto).quantidade;
    }
    // Read whole and matched in memory, because the register may be in another database and cannot
    // be joined. A product missing there gets no description and a minimum of 0.
    QHash<QString, QPair<QString, double>> cadastro;
    {
        db::sql::Statement q = db::sql::exec(cadastros, QStringLiteral("SELECT Produto, Descricao, Minimo FROM Cad_Produtos"));
        while (q->next())
            cadastro.insert(q->value(0).toString().trimmed(), {q->value(1).toString().trimmed(), q->value(2).toDouble()});
        db::sql::checkFetch(*q);
    }
    QList<LinhaProgramacao> r;
    for (Bruta& b : brutas) {
        const auto c = cadastro.value(b.l.produto);
        b.l.descricao = c.first;
        b.l.minimo = c.second;
        // With a minimum of 10, reservations of 5, stock of 8 and 4 in open orders, the need is 10
        // + 5 - 8 - 4 = 3; a correction of 2 makes the amount to produce 5.
        b.l.necessidade = b.l.minimo + b.l.reservas - b.l.estoque - b.l.estoqueProducao;
        b.l.produzir = b.correcao + b.l.necessidade;
        // The filter looks at the need, not at the corrected amount: a correction cannot bring a
        // covered product back into the list, nor take a needed one out.
        if (b.l.necessidade > 0) r.append(b.l);
    }
    return r;
}

// Stores the difference from the need in `linha`, which must be the line the user saw. Asking for
// 7 with a need of 3 stores 4; if the need later falls to 1, the row shows 5.
void AlterarQuantidadeProduzir(db::Database& banco, const QString& execucao, const LinhaProgramacao& linha,
                               double valor)
{
    db::inTransaction(banco, [&] {
        db::sql::exec(banco,
                      QStringLiteral("UPDATE NecessidadeProducao SET Quantidade = ? WHERE Execucao = ? AND Produto = ?"),
                      {valor - linha.necessidade, execucao, linha.produto});
    });
}

double QuantidadeOrdem(double produzir)
{
    // 2.5 becomes 2 and 3.5 becomes 4; 0.5 becomes 0.
    return std::nearbyint(produzir);   // the default rounding mode: halves to even
}

QStringList CriarOrdensProgramadas(db::Database& banco, db::Database& cadastros, const QList<LinhaProgramacao>& linhas)
{
    QStringList chaves;
    RegrasProducao regras(banco, cadastros);
    const QVariant hoje = dataNecessidadeDb(banco, QDateTime(QDate::currentDate(), QTime(0, 0)));
    db::inTransaction(banco, [&] {
        // Emptied inside the body, so that running the body again would not list keys twice.
        chaves.clear();
        for (const LinhaProgramacao& l : linhas) {
            const auto p = regras.LerProduto(l.produto);
            // The surrounding transaction is active here, so a key clash is not retried: the error
            // leaves this method and the whole batch is undone.
            chaves << InserirComChaveNova(
                banco, QStringLiteral("Producao"), QStringLiteral("Producao"), QStringLiteral("000001"), 0, 6,
                [&](const QString& chave) {
                    db::sql::exec(banco,
                                  QStringLiteral("INSERT INTO Producao (Producao, Data, Documento, Formula, Quantidade, "
                                                 "Unidade, Responsavel, Tipo, Impresso, RendimentoEsperado) "
                                                 "VALUES (?, ?, ?, ?, ?, 0, ?, ?, 'F', ?)"),
                                  {chave, hoje, chave, l.produto, QuantidadeOrdem(l.produzir), UsuarioLogado(),
                                   QStringLiteral("Produção"),
                                   p.rendimentoEsperado ? QVariant(*p.rendimentoEsperado) : QVariant()});
                });
        }
    });
    // Runs on the register's own handle, after the orders' transaction has ended, so the mark is
    // cleared only for products whose orders were written.
    db::inTransaction(cadastros, [&] {
        for (const LinhaProgramacao& l : linhas)
            db::sql::exec(cadastros, QStringLiteral("UPDATE Cad_Produtos SET DataProduzir = NULL WHERE Produto = ?"),
                          {l.produto});
    });
    return chaves;
}

}
