/*
 * Builds and runs the SELECTs behind the product consultation and turns their rows into Produto
 * values. Both models share one column list and one reader, lerProdutosVE, so the two must change
 * together. Model 02 filters and sorts in SQL: ProdutosModelo02 resolves a bar code first,
 * ConsultaModelo02 composes the statement and the reader fills the list. Model 01 loads its list
 * once, and Ordenar and the Localizar functions then work on it in memory. Stock figures come from
 * a separate call for the products shown, and prices are computed on demand from the values
 * already in the row.
 */
#include "stock/VendasEstoque.h"

#include "core/SaldoEstoque.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "stock/Arredondamentos.h"

#include <algorithm>

namespace vendasestoque {

namespace {

// lerProdutosVE reads these columns by position: 0 to 11 are texts, 12 to 15 money, 16 the date
// and 17 to 20 the margins. A column added or moved here has to be added or moved there too. The
// LEFT JOIN keeps products whose supplier code has no match; their Fantasia is then null.
const QString kColunasVE = QStringLiteral(
    "SELECT Cad_Produtos.Produto, Cad_Produtos.Referencia, Cad_Produtos.Descricao, Cad_Produtos.Aplicacao, "
    "Cad_Produtos.Localizacao, Cad_Produtos.Embalagem, Cad_Produtos.Unidade, Cad_Produtos.Grade, "
    "Cad_Produtos.Codigo, Cad_Fornecedores.Fantasia, Cad_Produtos.Grupo, Cad_Produtos.CodigoBarras, "
    "Cad_Produtos.Preco_Tabela, Cad_Produtos.Grosso, Cad_Produtos.Custo, Cad_Produtos.UCusto, Cad_Produtos.UVenda, "
    "Cad_Produtos.PrecoTabela02, Cad_Produtos.PrecoTabela03, Cad_Produtos.PrecoTabela04, Cad_Produtos.PrecoTabela05\n"
    "FROM Cad_Produtos\n"
    "  LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = Cad_Produtos.Codigo\n");
// This INNER JOIN yields a product once per matching row of ProdutosSimilares, so it is added just
// for the similar view, where a condition on ProdutosSimilares.Produto narrows it to one source
// product.
const QString kJuncaoSimilaresVE =
    QStringLiteral("  INNER JOIN ProdutosSimilares ON ProdutosSimilares.ProdutoSimilar = Cad_Produtos.Produto\n");
const QString kFiltroModelo02 = QStringLiteral(
    "WHERE Cad_Produtos.Inativo = 'F' AND Cad_Produtos.Tabela = 'T' AND Cad_Produtos.Servico = 'F' "
    "AND Cad_Produtos.Grade IN ('I', 'P')");
const QString kFiltroModelo01 = QStringLiteral("WHERE Cad_Produtos.Inativo = 'F' AND Cad_Produtos.Servico = 'F'");
// The escape character named here has to be the one db::sql::escapeLike puts before the user's
// wildcards.
const QString kLikeVE = QStringLiteral(" LIKE ? ESCAPE '\\'");

QString maiusculaVE(const QString& coluna) { return QStringLiteral("UPPER(%1)").arg(coluna); }

// Runs a statement that starts with kColunasVE and reads its rows in column order. The running
// index i ties the three groups of fields together, so the order of the reads below is as binding
// as the order of the columns.
QList<Produto> lerProdutosVE(db::Database& banco, const QString& texto, const QVariantList& valores)
{
    const db::Backend b = banco.backend();
    auto moeda = [b](const QVariant& v) {
        return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
    };
    QList<Produto> r;
    db::sql::Statement q = db::sql::exec(banco, texto, valores);
    while (q->next()) {
        Produto p;
        QString* textos[] = {&p.produto, &p.referencia, &p.descricao, &p.aplicacao, &p.localizacao, &p.embalagem,
                             &p.unidade, &p.grade, &p.fornecedor, &p.fantasia, &p.grupo, &p.codigoBarras};
        int i = 0;
        // Trimming drops the padding of fixed-width columns, which would otherwise break the exact
        // comparisons in LocalizarExato and the key lookups by product code.
        for (QString* t : textos) *t = q->value(i++).toString().trimmed();
        p.precoTabela = moeda(q->value(i++));
        p.grosso = moeda(q->value(i++));
        p.custo = moeda(q->value(i++));
        p.ucusto = moeda(q->value(i++));
        p.uvenda = db::sql::fromDb(b, db::FieldType::DateTime, q->value(i++)).toDateTime();
        // The margins are percentages but are decoded through the money form like the prices
        // before them, then turned into doubles.
        for (double& m : p.margens) m = moeda(q->value(i++)).toDouble();
        r.append(p);
    }
    // The loop ends when next() gives false, which alone does not tell the end of the rows from a
    // failed fetch, hence this check before the list is returned.
    db::sql::checkFetch(*q);
    return r;
}

// Returns a reference into p, so the result must not outlive the product it came from.
const QString& campoVE(const Produto& p, Modo m)
{
    switch (m) {
    case Modo::Codigo: return p.produto;
    case Modo::Descricao: return p.descricao;
    case Modo::Aplicacao: return p.aplicacao;
    case Modo::Referencia: return p.referencia;
    case Modo::Fornecedor: return p.fornecedor;
    case Modo::Grupo: return p.grupo;
    case Modo::CodigoBarras: return p.codigoBarras;
    }
    return p.produto;
}

// "?, ?, ?" for the codes of one part, appended to `valores`.
QString marcasVE(const QStringList& codigos, QVariantList& valores)
{
    // Marks and values are produced in the same loop, so their counts agree. Two codes give "?, ?"
    // and add two values behind whatever `valores` already holds; an empty list gives empty text,
    // which would not form a valid IN list.
    QStringList m;
    for (const QString& c : codigos) {
        m << QStringLiteral("?");
        valores << c;
    }
    return m.join(u", ");
}

}

QString LegendaModo(Modo m, Modelo modelo)
{
    switch (m) {
    case Modo::Codigo: return QStringLiteral("Localizar por: Código <ENTER>");
    case Modo::Descricao: return QStringLiteral("Localizar por: Descrição <ENTER>");
    case Modo::Aplicacao: return QStringLiteral("Localizar por: Aplicação <ENTER>");
    case Modo::Referencia:
        return modelo == Modelo::M01 ? QStringLiteral("Localizar por: Referência auxiliar <ENTER>")
                                     : QStringLiteral("Localizar por: Referência <ENTER>");
    case Modo::Fornecedor: return QStringLiteral("Localizar por: Fornecedor <ENTER>");
    case Modo::Grupo: return QStringLiteral("Localizar por: Grupo <ENTER>");
    case Modo::CodigoBarras: return QStringLiteral("Localizar por: Código de barras");
    }
    return {};
}

// The plain step to the next mode relies on the declaration order of Modo. The two last modes are
// handled first: after Grupo, model 02 goes on to the bar code while model 01 returns to Codigo,
// and CodigoBarras also returns to Codigo instead of stepping past the end of the enum.
Modo ProximoModo(Modo m, Modelo modelo)
{
    if (m == Modo::Grupo) return modelo == Modelo::M02 ? Modo::CodigoBarras : Modo::Codigo;
    if (m == Modo::CodigoBarras) return Modo::Codigo;
    return Modo(int(m) + 1);
}

// The factor is held as the ratio 108/100 because 1.08 has no exact binary form. A table price of
// 0.99 gives 1.0692, shown as 1.07.
Currency Produto::cartao() const { return precoTabela.times(Exact::ratio(108, 100), stock::arredondamento::PrecoConsultado); }

Currency Produto::precoMargem(int i) const
{
    // The index is not checked and must be 0 to 3. A cost of 10.00 with a margin of 30 gives
    // 13.00.
    return custo.percentAdded(Exact::fromDouble(margens[i]), stock::arredondamento::PrecoConsultado);
}

// Composes the statement without touching the database, which is why the bar-code lookup arrives
// as an argument. While the similar view is active, the search text and the group and supplier
// filters are left out and one similar condition takes their place.
core::ComandoSQL ConsultaModelo02(const Busca& b, const QString& produtoCodigoBarras)
{
    const bool porTabela = b.similares.ativo && b.similares.porTabela;
    core::ComandoSQL c(kColunasVE + (porTabela ? kJuncaoSimilaresVE : QString()) + kFiltroModelo02);
    // Text and values go in under the same name, so a condition and its bound values stay paired.
    auto usar = [&c](const QString& nome, const QString& texto, const QVariantList& valores) {
        c.condicao(nome, texto);
        c.usar(nome, valores);
    };
    // The search condition of the last Enter (the similar view resets it).
    const QString t = b.texto.trimmed();
    if (!b.similares.ativo && !t.isEmpty()) {
        const QString cima = t.toUpper();
        // Escaping comes before the patterns add their own % signs; done afterwards it would turn
        // those wildcards into literal characters.
        const QString e = db::sql::escapeLike(cima);
        switch (b.modoTexto) {
        case Modo::Referencia: {
            // One entry of a " / " list, or the text at its start or end.
            const QString col = maiusculaVE(QStringLiteral("Cad_Produtos.Referencia"));
            // The column and the LIKE text are repeated three times, and each repetition takes one
            // of the three values in the same order. For "B2" these are "%/ B2 /%", "B2%" and
            // "%B2", so the entry is found in the middle of "A1 / B2 / C3" as well as at either
            // end.
            usar(QStringLiteral("busca"), QStringLiteral("(%1%2 OR %1%2 OR %1%2)").arg(col, kLikeVE),
                 {QStringLiteral("%/ ") + e + QStringLiteral(" /%"), e + u'%', u'%' + e});
            break;
        }
        case Modo::Aplicacao:
            usar(QStringLiteral("busca"), maiusculaVE(QStringLiteral("Cad_Produtos.Aplicacao")) + kLikeVE,
                 {u'%' + e + u'%'});
            break;
        case Modo::Descricao: {
            // Spaces become wildcards, so "tampa 50" gives "%TAMPA%50%" and finds descriptions
            // with other words in between. The words still have to appear in the typed order.
            QString padrao = u'%' + e + u'%';
            padrao.replace(u' ', u'%');
            usar(QStringLiteral("busca"), maiusculaVE(QStringLiteral("Cad_Produtos.Descricao")) + kLikeVE, {padrao});
            break;
        }
        case Modo::CodigoBarras:
            // A product found through the bar-code table takes precedence. Otherwise the product's
            // own bar code must equal the typed text, compared without changing its case.
            if (!produtoCodigoBarras.isEmpty())
                usar(QStringLiteral("busca"), QStringLiteral("Cad_Produtos.Produto = ?"), {produtoCodigoBarras});
            else
                usar(QStringLiteral("busca"), QStringLiteral("Cad_Produtos.CodigoBarras = ?"), {t});
            break;
        default: break;   // "1 = 1": the typed text is only located
        }
    }
    if (!b.similares.ativo) {
        // A filter that is set but holds empty text still applies; an unset optional is what
        // leaves the filter out.
        if (b.grupo) usar(QStringLiteral("grupo"), QStringLiteral("Cad_Produtos.Grupo = ?"), {*b.grupo});
        if (b.fornecedor) usar(QStringLiteral("fornecedor"), QStringLiteral("Cad_Produtos.Codigo = ?"), {*b.fornecedor});
    } else if (porTabela) {
        usar(QStringLiteral("similar"), QStringLiteral("ProdutosSimilares.Produto = ?"), {b.similares.produto});
    } else {
        usar(QStringLiteral("similar"), QStringLiteral("Cad_Produtos.Referencia = ?"), {b.similares.referencia});
    }
    c.ordem(QStringLiteral("Produto"), QStringLiteral("Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Descricao"), QStringLiteral("Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Aplicacao"), QStringLiteral("Cad_Produtos.Aplicacao, Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Referencia"), QStringLiteral("Cad_Produtos.Referencia, Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Codigo"), QStringLiteral("Cad_Produtos.Codigo, Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Grupo"), QStringLiteral("Cad_Produtos.Grupo, Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("CodigoBarras"), QStringLiteral("Cad_Produtos.CodigoBarras, Cad_Produtos.Produto"));
    // Indexed by the numeric value of Modo, so the entries must follow the enum's order. The
    // supplier mode maps to "Codigo", because that column of Cad_Produtos holds the supplier code.
    // Every name here must be one of the orders declared just above.
    static const char* const ordens[] = {"Produto", "Descricao", "Aplicacao", "Referencia", "Codigo", "Grupo", "CodigoBarras"};
    c.ordenar(QLatin1String(ordens[int(b.modo)]));
    return c;
}

QString ProdutoDoCodigoBarras(db::Database& banco, const QString& codigo)
{
    if (codigo.trimmed().isEmpty()) return {};
    // If several products share a bar code, the order makes the lowest product code win each time.
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Produto FROM CodigoBarras WHERE CodigoBarras = ? ORDER BY Produto"),
        {codigo.trimmed()});
    QString r;
    if (q->next()) r = q->value(0).toString().trimmed();
    else db::sql::checkFetch(*q);
    return r;
}

QList<Produto> ProdutosModelo02(db::Database& banco, const Busca& b)
{
    QString porBarras;
    // The lookup is skipped in the similar view, where the search text has no effect on the
    // statement.
    if (b.modoTexto == Modo::CodigoBarras && !b.similares.ativo) porBarras = ProdutoDoCodigoBarras(banco, b.texto);
    const core::ComandoSQL c = ConsultaModelo02(b, porBarras);
    return lerProdutosVE(banco, c.texto(), c.valores());
}

QList<Produto> ProdutosModelo01(db::Database& banco)
{
    return lerProdutosVE(banco, kColunasVE + kFiltroModelo01 + QStringLiteral("\nORDER BY Cad_Produtos.Produto"), {});
}

QList<Produto> ProdutosPorAplicacao(db::Database& banco, const QString& texto)
{
    // Only the first ";" splits the text: "tampa; gol; 98" looks for TAMPA in the description and
    // "GOL; 98" in the application.
    const qsizetype i = texto.indexOf(u';');
    const QString descricao = (i < 0 ? texto : texto.left(i)).trimmed().toUpper();
    const QString aplicacao = (i < 0 ? QString() : texto.mid(i + 1)).trimmed().toUpper();
    // Without a ";" the application pattern is "%%", which matches any text but not null. COALESCE
    // turns a null application into empty text so that such products are still listed.
    const QString sql = kColunasVE + kFiltroModelo01 + QStringLiteral(" AND ")
                        + maiusculaVE(QStringLiteral("Cad_Produtos.Descricao")) + kLikeVE + QStringLiteral(" AND ")
                        + maiusculaVE(QStringLiteral("COALESCE(Cad_Produtos.Aplicacao, '')")) + kLikeVE
                        + QStringLiteral("\nORDER BY Cad_Produtos.Descricao, Cad_Produtos.Aplicacao, Cad_Produtos.Produto");
    return lerProdutosVE(banco, sql,
                         {u'%' + db::sql::escapeLike(descricao) + u'%', u'%' + db::sql::escapeLike(aplicacao) + u'%'});
}

// Starts from the stock balances, then adds order and production sums part by part. The map
// operator creates a zeroed Figuras when a product appears for the first time, so a product with
// open orders but no stock row still gets an entry.
QHash<QString, Figuras> FigurasProdutos(db::Database& banco, const QStringList& produtos)
{
    QHash<QString, Figuras> r;
    if (produtos.isEmpty()) return r;
    const QHash<QString, estoque::Saldo> saldos = estoque::SaldosProdutos(banco, produtos);
    for (auto i = saldos.cbegin(); i != saldos.cend(); ++i) {
        r[i.key()].estoque = i.value().quantidade;
        r[i.key()].volumes = i.value().volumes;
    }
    // Splitting the codes bounds the number of bound values per statement: 1200 products run as
    // parts of 500, 500 and 200, and the order statement binds at most 502 values.
    constexpr int kParteVE = 500;
    for (qsizetype inicio = 0; inicio < produtos.size(); inicio += kParteVE) {
        const QStringList parte = produtos.mid(inicio, kParteVE);
        // Reservations and supplier orders: both from the open order lines.
        QVariantList v{estoque::TipoGravado(estoque::tipo::Saida2), estoque::TipoGravado(estoque::tipo::Entrada)};
        // The two types are already in `v` because their marks come first in the statement text;
        // the product codes follow for the IN list.
        QString in = marcasVE(parte, v);
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Produto, "
                           "SUM(CASE WHEN Tipo = ? AND Quantidade < 0 THEN Quantidade * -1 ELSE 0 END), "
                           "SUM(CASE WHEN Tipo = ? THEN Quantidade ELSE 0 END) "
                           "FROM MovimentoPedidos WHERE Produto IN (%1) AND Cancelado = 'F' GROUP BY Produto")
                .arg(in),
            v);
        while (q->next()) {
            Figuras& f = r[q->value(0).toString().trimmed()];
            // Sums are assigned, not added, so a code repeated in a later part just receives the
            // same figure again. A reserved line of -3 has already been turned into 3 by the
            // statement.
            f.reservas = q->value(1).toDouble();
            f.previsoes = q->value(2).toDouble();
        }
        db::sql::checkFetch(*q);

        QVariantList vp;
        in = marcasVE(parte, vp);
        db::sql::Statement p = db::sql::exec(
            banco,
            QStringLiteral("SELECT Formula, SUM(Quantidade) FROM Producao WHERE Formula IN (%1) "
                           "AND Cancelamento IS NULL AND Final IS NULL GROUP BY Formula")
                .arg(in),
            vp);
        while (p->next()) r[p->value(0).toString().trimmed()].emProducao = p->value(1).toDouble();
        db::sql::checkFetch(*p);
    }
    return r;
}

// Scans in list order, so the current sort decides which of several matches is returned. Empty
// text is a prefix of anything and gives row 0 of a list with rows.
int Localizar(const QList<Produto>& lista, Modo m, const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    for (int i = 0; i < lista.size(); ++i)
        if (campoVE(lista.at(i), m).toUpper().startsWith(t)) return i;
    return -1;
}

int LocalizarReferenciaContida(const QList<Produto>& lista, const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).referencia.toUpper().contains(t)) return i;
    return -1;
}

int LocalizarExato(const QList<Produto>& lista, Modo m, const QString& texto)
{
    // The order's first field: Aplicação orders by description first.
    const Modo campo = m == Modo::Aplicacao ? Modo::Descricao : m;
    // The typed text is trimmed but its case is kept, so unlike Localizar this search tells "a1"
    // from "A1".
    const QString t = texto.trimmed();
    for (int i = 0; i < lista.size(); ++i)
        if (campoVE(lista.at(i), campo) == t) return i;
    return -1;
}

// Sorts in memory by a pair of keys, the second being the product code, so rows equal in the first
// key still come out in a fixed order. QString's comparison goes by character code and not by
// language rules, so accented letters sort after Z.
void Ordenar(QList<Produto>& lista, Modo m)
{
    auto chave = [m](const Produto& p) -> std::pair<QString, QString> {
        switch (m) {
        case Modo::Descricao: return {p.descricao, p.produto};
        // The separator has a lower code than any printable character, so the shorter description
        // sorts first whatever its application says: "TAMPA" with application "Z" comes before
        // "TAMPA GOL".
        case Modo::Aplicacao: return {p.descricao + QChar(1) + p.aplicacao, p.produto};
        case Modo::Referencia:
        case Modo::Fornecedor: return {p.fornecedor, p.produto};
        case Modo::Grupo: return {p.grupo, p.produto};
        default: return {p.produto, {}};
        }
    };
    std::stable_sort(lista.begin(), lista.end(), [&](const Produto& a, const Produto& b) { return chave(a) < chave(b); });
}

Currency TabelaPrecos::preco(const Produto& p, int i) const
{
    // The index must be 0 to 5 and is not checked. A table price of 50.00 with a percentage of 5
    // gives 52.50.
    return p.precoTabela.percentAdded(Exact::fromDouble(percentuais[i]), stock::arredondamento::PrecoConsultado);
}

// Uses the first row by Registro and ignores further ones. Without a row the result keeps its
// defaults: empty titles, zero percentages and nothing visible.
TabelaPrecos LerTabelaPrecos(db::Database& banco)
{
    TabelaPrecos t;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Titulo1, Titulo2, Titulo3, Titulo4, Titulo5, Titulo6, Percentual1, Percentual2, "
                              "Percentual3, Percentual4, Percentual5, Percentual6 FROM TabelaPrecos ORDER BY Registro"));
    if (q->next()) {
        for (int i = 0; i < 6; ++i) {
            t.titulos[i] = q->value(i).toString().trimmed();
            // The six percentages follow the six titles in the column list, hence the offset of 6.
            t.percentuais[i] = q->value(6 + i).toDouble();
        }
    } else {
        db::sql::checkFetch(*q);
    }
    // Searching from the end counts gaps as visible: with titles 1 and 3 filled and 2 empty,
    // visiveis is 3.
    for (int i = 5; i >= 0; --i)
        if (!t.titulos[i].isEmpty()) {
            t.visiveis = i + 1;
            break;
        }
    return t;
}

QString TextoQuantidade(double v) { return formato::FormatFloat(QStringLiteral("#,##0.###"), v); }

}
