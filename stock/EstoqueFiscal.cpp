#include "stock/EstoqueFiscal.h"

#include "core/SaldoEstoque.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "fiscal/RelatoriosFiscais.h"
#include "sales/Periodo.h"
#include "stock/Arredondamentos.h"

#include <functional>
#include <utility>

namespace estoquefiscal {

namespace {

using ColunaEF = std::pair<QString, db::FieldType>;

// Reads a statement's rows, one value per column, as the layouts print them:
// sums of amounts as exact Currency, quantities and rates as numbers (0 for
// NULL), texts trimmed of the padding of fixed-width columns.
report::MemoryDataSource lerLinhasEF(db::Database& banco, const QString& sql, const QVariantList& valores,
                                     const QList<ColunaEF>& colunas, const QStringList& calculadas = {},
                                     const std::function<void(QVariantList&)>& completar = {})
{
    QStringList nomes;
    for (const ColunaEF& c : colunas) nomes << c.first;
    nomes += calculadas;
    report::MemoryDataSource fonte(nomes);
    const db::sql::Statement q = db::sql::exec(banco, sql, valores);
    while (q->next()) {
        QVariantList linha;
        for (int i = 0; i < colunas.size(); ++i) {
            const QVariant v = q->value(i);
            switch (colunas[i].second) {
            case db::FieldType::Money:
                linha << QVariant::fromValue(v.isNull() ? Currency()
                                                        : Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong()));
                break;
            case db::FieldType::Float: linha << (v.isNull() ? 0.0 : v.toDouble()); break;
            default: linha << v.toString().trimmed(); break;
            }
        }
        if (completar) completar(linha);
        fonte.addRow(linha);
    }
    db::sql::checkFetch(*q);
    return fonte;
}

// The bound end of the day `data`: rows dated before the next midnight.
QVariant ateODia(db::Backend b, const QDate& data)
{
    return sales::periodo::Valores(b, data, data).at(1);
}

}

Currency CustoTotal(Currency custo, double estoque)
{
    return (Exact(custo) * Exact::fromDouble(estoque)).toCurrency(stock::arredondamento::CustoTotalDoEstoque);
}

Currency ValorICMSEntrada(Currency custo, double estoque, double icms)
{
    return (Exact(custo) * Exact::fromDouble(estoque) * Exact::fromDouble(icms) / 100).toCurrency(stock::arredondamento::ICMSDoEstoque);
}

const QStringList& TiposEstoque()
{
    static const QStringList t{QStringLiteral("Comparativo"), QStringLiteral("Estoque acima de zero"),
                               QStringLiteral("Filtrado por grupo"), QStringLiteral("Filtrado por supergrupo"),
                               QStringLiteral("Total - sem filtros")};
    return t;
}

QString SqlEstoqueData(db::Backend b, TipoEstoque tipo, bool porGrupo, bool porSupergrupo)
{
    // One pass over the live rows up to the date, summed per product: the
    // fiscal ones (`ER` "T") give the stock and the entries with an ICMS
    // rate the key of the latest one, whose rate and supplier are then read
    // by key. SQLite reads the pass from a product index holding every
    // column it needs, already in product order. Firebird reads rows from
    // the table whatever the index, and grouping by the bare column would
    // walk the product index row by row across the whole table; grouping by
    // the same text as an expression makes it read the table in page order
    // and sort instead.
    const QString produto = b == db::Backend::Firebird ? QStringLiteral("Estoque.Produto || ''") : QStringLiteral("Estoque.Produto");
    const QString fiscal = estoque::SomaFiscal(QStringLiteral("Estoque"));
    QString sql = QStringLiteral(
        "SELECT S.Produto, Cad_Produtos.Descricao, Cad_Produtos.Unidade, Cad_Produtos.Custo,"
        " Cad_Produtos.Grupo, Cad_Grupos.Descricao,"
        " S.Estoque,"
        " COALESCE((SELECT E2.ICMS FROM Estoque E2 WHERE E2.Chave2 = S.Entrada), 0),"
        " COALESCE((SELECT MAX(Cad_IcmsSubst.Agregacao) FROM Estoque E4"
        " INNER JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = E4.Cliente"
        " INNER JOIN Cad_IcmsSubst ON Cad_IcmsSubst.UF = Cad_Fornecedores.UF"
        " WHERE E4.Chave2 = S.Entrada AND Cad_IcmsSubst.Chave = Cad_Produtos.AliquotaIS), 0)"
        " FROM (SELECT %1 AS Produto, %2 AS Estoque,"
        " MAX(CASE WHEN Estoque.Tipo = ? AND Estoque.ICMS > 0 THEN Estoque.Chave2 END) AS Entrada"
        " FROM Estoque WHERE %3 AND Estoque.Data < ?"
        " GROUP BY %1").arg(produto, fiscal, estoque::CondicaoLinhasVivas(QStringLiteral("Estoque")));
    // A stock that sums to a rounding remainder of zero counts as zero; a
    // product with no fiscal row sums to NULL and is left out as well.
    sql += tipo == TipoEstoque::AcimaDeZero
               ? QStringLiteral(" HAVING %1 > 0.0009").arg(fiscal)
               : QStringLiteral(" HAVING (%1 > 0.0009) OR (%1 < -0.0009)").arg(fiscal);
    sql += QStringLiteral(
        ") S INNER JOIN Cad_Produtos ON Cad_Produtos.Produto = S.Produto"
        " LEFT JOIN Cad_Grupos ON Cad_Grupos.Grupo = Cad_Produtos.Grupo"
        " WHERE (Cad_Produtos.Servico IS NULL OR Cad_Produtos.Servico <> 'T')");
    if (porGrupo) sql += QStringLiteral(" AND Cad_Produtos.Grupo = ?");
    if (porSupergrupo) sql += QStringLiteral(" AND Cad_Grupos.SuperGrupo = ?");
    sql += QStringLiteral(" ORDER BY Cad_Grupos.Descricao, Cad_Produtos.Descricao, S.Produto");
    return sql;
}

report::MemoryDataSource LerEstoqueData(db::Database& banco, const QDate& data, TipoEstoque tipo, const QString& grupo,
                                        const QString& supergrupo)
{
    const bool porGrupo = tipo == TipoEstoque::PorGrupo && !grupo.isEmpty();
    const bool porSupergrupo = tipo == TipoEstoque::PorSupergrupo && !supergrupo.isEmpty();
    const QString entrada = estoque::TipoGravado(estoque::tipo::Entrada);
    const QVariant ate = ateODia(banco.backend(), data);
    QVariantList valores{entrada, ate};
    if (porGrupo) valores << grupo;
    if (porSupergrupo) valores << supergrupo;
    return lerLinhasEF(
        banco, SqlEstoqueData(banco.backend(), tipo, porGrupo, porSupergrupo), valores,
        {{QStringLiteral("Produto"), db::FieldType::Text},
         {QStringLiteral("Descricao"), db::FieldType::Text},
         {QStringLiteral("Unidade"), db::FieldType::Text},
         {QStringLiteral("Custo"), db::FieldType::Money},
         {QStringLiteral("Grupo"), db::FieldType::Text},
         {QStringLiteral("GrupoDescricao"), db::FieldType::Text},
         {QStringLiteral("Estoque"), db::FieldType::Float},
         {QStringLiteral("ICMSEntrada"), db::FieldType::Float},
         {QStringLiteral("Agregacao"), db::FieldType::Float}},
        {QStringLiteral("CustoTotal")},
        // The stock at cost, exactly, rounded once to cents.
        [](QVariantList& l) { l << QVariant::fromValue(CustoTotal(l[3].value<Currency>(), l[6].toDouble())); });
}

report::MemoryDataSource LerComparativo(db::Database& banco, const QDate& data)
{
    // The fiscal stock and the whole stock, both up to the day.
    const estoque::Filtro filtro{data};
    const estoque::Filtro filtroFiscal{data, true};
    const QVariantList valores =
        estoque::ValoresFiltro(banco.backend(), filtroFiscal) + estoque::ValoresFiltro(banco.backend(), filtro);
    return lerLinhasEF(
        banco,
        QStringLiteral(
            "SELECT Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Unidade,"
            " COALESCE(%1, 0), COALESCE(%2, 0)"
            " FROM Cad_Produtos INNER JOIN Cad_Grupos ON Cad_Grupos.Grupo = Cad_Produtos.Grupo"
            " WHERE Cad_Produtos.Inativo = 'F'"
            " ORDER BY Cad_Produtos.Descricao, Cad_Produtos.Produto")
            .arg(estoque::SqlSaldoDoProduto(QStringLiteral("Cad_Produtos.Produto"), filtroFiscal),
                 estoque::SqlSaldoDoProduto(QStringLiteral("Cad_Produtos.Produto"), filtro)),
        valores,
        {{QStringLiteral("Produto"), db::FieldType::Text},
         {QStringLiteral("Descricao"), db::FieldType::Text},
         {QStringLiteral("Unidade"), db::FieldType::Text},
         {QStringLiteral("Estoque"), db::FieldType::Float},
         {QStringLiteral("Estoque2"), db::FieldType::Float}});
}

core::ComandoSQL SqlTotalEntradas(db::Backend b, const QDate& inicio, const QDate& fim, bool analitico,
                                  std::optional<int> aliquotaIS)
{
    // The rows themselves, in the order of the report's groups: the sums of
    // amounts are made by the program, exactly, not by the database.
    const QString documento = analitico ? QStringLiteral("Estoque.Documento") : QStringLiteral("''");
    core::ComandoSQL c(QStringLiteral(
        "SELECT Estoque.Produto, Cad_Produtos.Descricao, %1, Cad_Produtos.CF, Cad_Produtos.Custo,"
        " Estoque.Quantidade, Estoque.PP, Estoque.Custo, COALESCE(Estoque.ICMS, 0),"
        " COALESCE(Cad_Produtos.ReducaoBaseCompra, 0)"
        " FROM Estoque INNER JOIN Compras ON Compras.Chave = Estoque.Chave1"
        " INNER JOIN Cad_Produtos ON Cad_Produtos.Produto = Estoque.Produto"
        " WHERE Estoque.Tipo = 'Entrada' AND Estoque.Cancelado = 'F' AND Compras.ER = 'T'")
                           .arg(documento));
    fiscal::relatorios::Periodo(c, b, QStringLiteral("Compras.Emissao"), inicio, fim);
    // The rule's number is a bound value, never part of the text.
    c.condicao(QStringLiteral("AliquotaIS"), QStringLiteral("Cad_Produtos.AliquotaIS = ?"));
    if (aliquotaIS) c.usar(QStringLiteral("AliquotaIS"), {*aliquotaIS});
    c.ordem(QStringLiteral("Minimo"), QStringLiteral("Cad_Produtos.Minimo DESC, Estoque.Produto, Estoque.Documento"));
    c.ordem(QStringLiteral("Produto"), QStringLiteral("Estoque.Produto DESC"));
    c.ordenar(analitico ? QStringLiteral("Minimo") : QStringLiteral("Produto"));
    return c;
}

report::MemoryDataSource LerTotalEntradas(db::Database& banco, const QDate& inicio, const QDate& fim, bool analitico,
                                          std::optional<int> aliquotaIS)
{
    const db::Backend b = banco.backend();
    report::MemoryDataSource fonte({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Documento"),
                                    QStringLiteral("CF"), QStringLiteral("Custo"), QStringLiteral("TotalDasVendas"),
                                    QStringLiteral("TotalVenda"), QStringLiteral("TotalCusto"), QStringLiteral("TotalICMS"),
                                    QStringLiteral("ReducaoBaseICMS"), QStringLiteral("ReducaoBase")});
    struct Grupo {
        QString produto, descricao, documento, cf;
        Currency custo;
        Exact quantidade, venda, custoTotal, icms, reducaoICMS, reducao;
    };
    std::optional<Grupo> g;
    const auto fechar = [&] {
        if (!g) return;
        fonte.addRow({g->produto, g->descricao, g->documento, g->cf, QVariant::fromValue(g->custo),
                      g->quantidade.toDouble(), QVariant::fromValue(g->venda), QVariant::fromValue(g->custoTotal),
                      QVariant::fromValue(g->icms), QVariant::fromValue(g->reducaoICMS), QVariant::fromValue(g->reducao)});
    };
    const auto moeda = [b](const QVariant& v) { return Exact(Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong())); };
    const core::ComandoSQL c = SqlTotalEntradas(b, inicio, fim, analitico, aliquotaIS);
    const db::sql::Statement q = db::sql::exec(banco, c.texto(), c.valores());
    while (q->next()) {
        const QString produto = q->value(0).toString().trimmed(), documento = q->value(2).toString().trimmed();
        if (!g || g->produto != produto || g->documento != documento) {
            fechar();
            g = Grupo{produto, q->value(1).toString().trimmed(), documento, q->value(3).toString().trimmed(),
                      Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(4)).toLongLong()),
                      {}, {}, {}, {}, {}, {}};
        }
        // Per row: Quantidade × PP, × Custo, × PP × ICMS / 100, and the
        // base reduction's shares, each exact.
        const Exact quantidade = Exact::fromDouble(q->value(5).toDouble());
        const Exact venda = quantidade * moeda(q->value(6));
        const Exact icms = Exact::fromDouble(q->value(8).toDouble());
        const Exact reducao = Exact::fromDouble(q->value(9).toDouble());
        g->quantidade += quantidade;
        g->venda += venda;
        g->custoTotal += quantidade * moeda(q->value(7));
        g->icms += venda * icms / 100;
        g->reducaoICMS += reducao * venda * icms / 10000;
        g->reducao += reducao * venda / 100;
    }
    db::sql::checkFetch(*q);
    fechar();
    return fonte;
}

}
