/*
 * Prints the stockroom's stock totals, its entries and the movements of one item. Data takes one
 * path: the `Rodar` of a parameter window reads the choices, a `Ler...` function turns database
 * rows into plain structs, and a layout built from those structs fills its own `Linhas` and goes
 * to `Mostrar`. Amounts are summed in `Exact` and rounded to cents only when a figure is prepared
 * for print; quantities are doubles. Two layouts group neighbouring rows by a field, so the order
 * in which the readers return their rows is part of the result. `RegistrarRelatorios` ties the
 * windows to their names.
 */
#include "stock/RelatoriosAlmoxarifado.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "stock/Arredondamentos.h"
#include "stock/SaldoAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

using report::fontePadrao;

namespace {

// Date limits bound as timestamps: a day counts whole, whatever time of day
// its rows carry ("Data < next day" instead of "Data <= day").
QVariant limiteRelAlm(db::Database& banco, const QDate& d)
{
    // Midnight at the start of the day. The readers pass `fim.addDays(1)` as the upper limit: for
    // a period ending on 31/01 the test is "< 01/02 00:00", so a row stamped 31/01 18:30 still
    // counts.
    return db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}
// Null becomes empty text, so a LEFT JOIN that finds no supplier or item prints blank. Trimming
// matters beyond the print: these texts also serve as keys, for the item lookups in
// LerTotalEstoque and for the change of entry in LerEntradasSintetico.
QString textoRelAlm(const QVariant& v) { return v.toString().trimmed(); }
// Drops the time of day, which lets LerEntradasAnalitico merge lines by calendar day. An invalid
// date is carried along as it is and printed blank by dataTextoRelAlm.
QDate dataRelAlm(db::Database& banco, const QVariant& v)
{
    return db::sql::fromDb(banco.backend(), db::FieldType::DateTime, v).toDateTime().date();
}
Currency moedaRelAlm(db::Database& banco, const QVariant& v)
{
    // Money arrives from fromDb as the raw integer of a Currency, not as a decimal number, hence
    // fromRaw. Null counts as zero: a line without a price adds nothing to the totals.
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}

// Dates enter the report rows as finished text, because their columns carry no mask.
QString dataTextoRelAlm(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// One printed column, shared by the title and the detail line so that both stand at the same
// place. `campo` must be one of the names given to the layout's `Linhas`. The pointers refer to
// string literals; nothing here owns them.
struct ColunaRelAlm {
    double x, largura;
    const char* titulo;
    const char* campo;
    // The mask also decides the alignment: a column with one is right-aligned in title and detail
    // alike.
    const char* mascara;   // nullptr: text, left-aligned
};

// Writes the titles from `y` down and a rule 5 below it, so the band must reach past `y` + 5:
// titles at 0.5 put the rule at 5.5 in a band of height 6, and titles at 6 put it at 11 in one of
// 12.
void cabecalhosRelAlm(report::Band& b, double y, const QList<ColunaRelAlm>& cols, double largura)
{
    for (const ColunaRelAlm& c : cols) {
        report::Text& t = b.label(c.x, y, c.largura, 4.5, QString::fromUtf8(c.titulo));
        t.font = fontePadrao(8, true);
        if (c.mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    b.line(0, y + 5, largura);
}

// Sets up the detail line, printed once per row of the data source. Field names are read as
// Latin-1, unlike titles and masks, which are UTF-8, so `campo` has to stay plain ASCII.
void detalheRelAlm(report::Report& r, const QList<ColunaRelAlm>& cols)
{
    r.detail().height = 4.5;
    for (const ColunaRelAlm& c : cols) {
        report::Text& t = r.detail().field(c.x, 0, c.largura, 4.5, QLatin1String(c.campo),
                                           c.mascara ? QString::fromUtf8(c.mascara) : QString());
        if (c.mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

// A right-aligned text fixed when the layout is built. It suits figures already known in the
// constructor; a figure that depends on the row being printed needs an expression, as in the
// supplier's footer.
void totalRelAlm(report::Band& b, double x, double y, double w, const QString& texto, bool negrito = true)
{
    report::Text& t = b.label(x, y, w, 4.5, texto);
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    t.font = fontePadrao(8, negrito);
}

// For quantities, which are doubles: the mask alone decides the decimals shown. Amounts go through
// valorRelAlm instead.
QString numeroRelAlm(double v, const char* mascara)
{
    return report::formatarValor(v, QString::fromUtf8(mascara));
}

// An amount as the layouts print it: exact, rounded once to cents.
Currency centavosRelAlm(const Exact& v) { return v.toCurrency(stock::arredondamento::ValorImpresso); }
// Rounds before formatting, so that the one rounding is the one chosen in centavosRelAlm and the
// mask finds nothing left to round.
QString valorRelAlm(const Exact& v, const char* mascara)
{
    return report::formatarValor(QVariant::fromValue(centavosRelAlm(v)), QString::fromUtf8(mascara));
}

}

namespace almoxarifado {

// ------------------------------------------------------------ stock

QList<LinhaTotalEstoque> LerTotalEstoque(db::Database& banco, const QDate& atual, const QDate& anterior,
                                         const QString& grupos, bool omitirZerados)
{
    // The movements of all items are read in one pass per range and looked up by item code below,
    // which spares a balance query for each item.
    const QHash<QString, MovimentoItem> ateAnterior = MovimentosItens(banco, {}, anterior);
    // With the dates in order, the current stock is the balance up to `anterior` plus the
    // movements between the dates: 10 before, 5 in and 3 out give 12. With equal or reversed dates
    // there is no period: entries and exits stay zero and the current stock comes from a reading
    // of its own, up to `atual`.
    const bool emOrdem = anterior < atual;
    const QHash<QString, MovimentoItem> periodo =
        emOrdem ? MovimentosItens(banco, anterior, atual) : QHash<QString, MovimentoItem>();
    const QHash<QString, MovimentoItem> ateAtual = emOrdem ? QHash<QString, MovimentoItem>() : MovimentosItens(banco, {}, atual);

    QString sql;
    QVariantList v;
    // This form sends a constant as the sixth column, so that the loop below reads the rows of
    // both forms alike.
    if (grupos == GruposNenhum || grupos.isEmpty()) {
        sql = QStringLiteral("SELECT P.Produto, P.Descricao, P.Unidade, P.Minimo, P.Custo, '' FROM ProdutosAlmoxarifado P "
                             "WHERE P.Servico = 'F' ORDER BY P.Descricao, P.Produto");
    } else {
        // The inner join leaves out items whose group is not registered: a listing by group has no
        // heading for them.
        sql = QStringLiteral("SELECT P.Produto, P.Descricao, P.Unidade, P.Minimo, P.Custo, G.Descricao "
                             "FROM ProdutosAlmoxarifado P INNER JOIN Cad_Grupos G ON G.Grupo = P.Grupo");
        if (grupos != GruposTodos) {
            // The window offers descriptions, not codes. Should two groups share a description,
            // the lowest code is taken and only the items of that group are listed.
            sql += QStringLiteral(" WHERE P.Grupo = (SELECT MIN(Grupo) FROM Cad_Grupos WHERE Descricao = ?)");
            v << grupos;
        }
        // The grouped layout opens a new heading whenever the item description changes, so equal
        // descriptions must come together; the code then settles their order.
        sql += QStringLiteral(" ORDER BY P.Descricao, P.Produto");
    }
    QList<LinhaTotalEstoque> r;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next()) {
        LinhaTotalEstoque l;
        l.produto = textoRelAlm(st->value(0));
        // value() returns a default MovimentoItem for an item without movements and leaves the
        // tables as they are; the sums below count on those defaults being zero.
        const MovimentoItem a = ateAnterior.value(l.produto), p = periodo.value(l.produto);
        // Counts rows, not quantities: an item with 5 in and 5 out has moved and stays listed with
        // stock zero, unless zero stocks are to be omitted. An item without any row up to the
        // current date is left out in either case.
        const bool movimentou = emOrdem ? a.linhas + p.linhas > 0 : ateAtual.value(l.produto).linhas > 0;
        if (!movimentou) continue;
        l.anterior = a.soma;
        l.entrada = p.entradas;
        l.saida = p.saidas;
        l.atual = emOrdem ? a.soma + p.soma : ateAtual.value(l.produto).soma;
        // The stock is a sum of doubles, and 0.1 + 0.2 - 0.3 does not come out as exactly zero;
        // the tolerance treats such a remainder as no stock.
        if (omitirZerados && qAbs(l.atual) < 1e-9) continue;
        l.descricao = textoRelAlm(st->value(1));
        l.unidade = textoRelAlm(st->value(2));
        l.minimo = st->value(3).toDouble();
        l.custo = moedaRelAlm(banco, st->value(4));
        l.grupo = textoRelAlm(st->value(5));
        r << l;
    }
    return r;
}

// ------------------------------------------------------------ entries

QList<EntradaSintetica> LerEntradasSintetico(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    // One row per live line of each entry, with the entry's own fields repeated on it. The inner
    // joins drop an entry that has no live line or whose CFOP is not registered; a missing
    // supplier only leaves the name blank. Ordering by arrival and then key keeps the lines of an
    // entry together, which the loop below relies on.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT E.Chave, E.Chegada, E.Data, E.Documento, F.RazaoSocial, C.CFOP, E.DescontoPer, "
                       "E.DescontoValor, L.Quantidade, L.Preco, L.IPI FROM EntradaAlmoxarifado E "
                       "INNER JOIN CFOP C ON C.Chave = E.CFOP "
                       "INNER JOIN EstoqueAlmoxarifado L ON L.Chave1 = E.Chave AND L.Tipo = 'Entrada' AND L.Cancelado = 'F' "
                       "LEFT JOIN Cad_Fornecedores F ON F.Fornecedor = E.Fornecedor "
                       "WHERE E.Chegada >= ? AND E.Chegada < ? ORDER BY E.Chegada, E.Chave, L.Chave2"),
        {limiteRelAlm(banco, inicio), limiteRelAlm(banco, fim.addDays(1))});
    QList<EntradaSintetica> r;
    // Key of the entry being summed, empty before the first one. The two discounts beside it
    // belong to that same entry and are applied only when it closes.
    QString chaveAtual;
    Exact descontoPer, descontoValor;
    // Closes the entry in progress. The percentage applies to the whole subtotal, IPI included, so
    // it has to wait for the last line: a subtotal of 55.00 with 2 % and a fixed 1.00 gives 1.00 +
    // 1.10 = 2.10. Before the first entry there is nothing to close, and r.last() on an empty list
    // would be invalid.
    auto fechar = [&] {
        if (chaveAtual.isEmpty()) return;
        EntradaSintetica& e = r.last();
        e.descontos = descontoValor + e.subtotal * descontoPer / 100;
    };
    while (st->next()) {
        const QString chave = textoRelAlm(st->value(0));
        if (chave != chaveAtual) {
            // Must come before the key and the discounts are replaced, since it still needs those
            // of the entry that just ended.
            fechar();
            chaveAtual = chave;
            EntradaSintetica e;
            e.chegada = dataRelAlm(banco, st->value(1));
            e.emissao = dataRelAlm(banco, st->value(2));
            e.documento = textoRelAlm(st->value(3));
            e.fornecedor = textoRelAlm(st->value(4));
            e.cfop = textoRelAlm(st->value(5));
            descontoPer = Exact::fromDouble(st->value(6).toDouble());
            descontoValor = Exact(moedaRelAlm(banco, st->value(7)));
            r << e;
        }
        // Quantity x price, raised by the line's IPI percentage: 10 x 5.00 with 10 % IPI adds
        // 50.00 x 1.10 = 55.00. Nothing is rounded here.
        r.last().subtotal += Exact::fromDouble(st->value(8).toDouble()) * Exact(moedaRelAlm(banco, st->value(9))) *
                             (Exact(1) + Exact::fromDouble(st->value(10).toDouble()) / 100);
    }
    // No further key change follows the last entry, so it is closed here; without rows this does
    // nothing.
    fechar();
    return r;
}

// Lines that agree in supplier, issue date, document, history, item and both tax rates are merged
// into one, with quantity and total added up. The period is tested on `E.Data`, the issue date,
// where LerEntradasSintetico tests the arrival. An empty `fornecedor` means every supplier.
QList<EntradaAnalitica> LerEntradasAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim,
                                             const QString& fornecedor)
{
    QString sql = QStringLiteral(
        "SELECT F.RazaoSocial, E.Data, E.Documento, L.Historico, L.Produto, P.Descricao, L.ICMS, L.IPI, L.Quantidade, "
        "L.Preco FROM EstoqueAlmoxarifado L INNER JOIN EntradaAlmoxarifado E ON E.Chave = L.Chave1 "
        "LEFT JOIN Cad_Fornecedores F ON F.Fornecedor = E.Fornecedor "
        "LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = L.Produto "
        "WHERE L.Tipo = 'Entrada' AND L.Cancelado <> 'T' AND E.Data >= ? AND E.Data < ?");
    QVariantList v{limiteRelAlm(banco, inicio), limiteRelAlm(banco, fim.addDays(1))};
    if (!fornecedor.isEmpty()) {
        sql += QStringLiteral(" AND E.Fornecedor = ?");
        v << fornecedor;
    }
    using Chave = std::tuple<QString, QDate, QString, QString, QString, double, double>;
    // The query has no ORDER BY: the map both merges and sorts. Its key starts with the supplier's
    // name, so the lines of one supplier leave here together, as the layout's group needs,
    // followed by date and document. Changing the order of the tuple changes the order of the
    // print.
    std::map<Chave, EntradaAnalitica> grupos;
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next()) {
        EntradaAnalitica l;
        l.fornecedor = textoRelAlm(st->value(0));
        l.emissao = dataRelAlm(banco, st->value(1));
        l.documento = textoRelAlm(st->value(2));
        l.historico = textoRelAlm(st->value(3));
        l.produto = textoRelAlm(st->value(4));
        l.descricao = textoRelAlm(st->value(5));
        l.icms = st->value(6).toDouble();
        l.ipi = st->value(7).toDouble();
        const double q = st->value(8).toDouble();
        const Exact total = Exact::fromDouble(q) * Exact(moedaRelAlm(banco, st->value(9)));
        // The first line of a key is stored with quantity and total still unset and both are added
        // just after, so first and later lines take the same path. Two lines of 3 x 10.00 and 2 x
        // 12.00 end as quantity 5 and total 54.00. The description is not part of the key; that of
        // the first line read is kept.
        auto [it, novo] = grupos.try_emplace(Chave{l.fornecedor, l.emissao, l.documento, l.historico, l.produto, l.icms, l.ipi}, l);
        it->second.quantidade += q;
        it->second.total += total;
    }
    QList<EntradaAnalitica> r;
    for (auto& [k, l] : grupos) r << l;
    return r;
}

// ------------------------------------------------------------ tracking

Rastreamento LerRastreamento(db::Database& banco, const QString& produto, const QDate& inicio, const QDate& fim,
                             const QString& lote)
{
    Rastreamento r;
    r.produto = produto;
    {
        // An unknown code only leaves the description blank; the movements are still read.
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Descricao FROM ProdutosAlmoxarifado WHERE Produto = ?"), {produto});
        if (st->next()) r.descricao = textoRelAlm(st->value(0));
    }
    // The stock the day before the start, every lot; then the rows whose sum
    // it carries on, so that the running balance ends at the stock.
    r.anterior = EstoqueItem(banco, produto, inicio.addDays(-1));
    // The condition on live rows is SQL text put in through arg(), not a bound value, so its place
    // in the query is marked by %1 and the question marks keep matching the list below in order.
    QString sql = QStringLiteral(
        "SELECT Data, Documento, Produto, Historico, Preco, Quantidade FROM EstoqueAlmoxarifado "
        "WHERE Produto = ? AND %1 AND Data >= ? AND Data < ?").arg(CondicaoLinhasVivas());
    QVariantList v{produto, limiteRelAlm(banco, inicio), limiteRelAlm(banco, fim.addDays(1))};
    // A blank lot sets no condition, so the rows of all lots are listed.
    if (!lote.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND Lote = ?");
        v << lote.trimmed();
    }
    // The layout adds the rows up in this order to print the balance after each one; `Chave2`
    // fixes the sequence of rows with the same timestamp.
    sql += QStringLiteral(" ORDER BY Data, Chave2");
    db::sql::Statement st = db::sql::exec(banco, sql, v);
    while (st->next())
        r.movimentos.append({dataRelAlm(banco, st->value(0)), textoRelAlm(st->value(1)), textoRelAlm(st->value(2)),
                             textoRelAlm(st->value(3)), moedaRelAlm(banco, st->value(4)), st->value(5).toDouble()});
    return r;
}

}

// ------------------------------------------------------------ stock layout

TFRel_EstoqueAlmoxarifado::TFRel_EstoqueAlmoxarifado(const report::DadosEmpresa& empresa, const QDate& anterior,
                                                     const QDate& atual,
                                                     const QList<almoxarifado::LinhaTotalEstoque>& linhas, bool porGrupo)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Unidade"), QStringLiteral("Minimo"),
              QStringLiteral("Anterior"), QStringLiteral("Entrada"), QStringLiteral("Saida"), QStringLiteral("Atual"),
              QStringLiteral("Custo"), QStringLiteral("TotalCusto"), QStringLiteral("Grupo")})
{
    // The title is set first because the company header below prints it.
    title = QStringLiteral("Total de estoque - almoxarifado");
    // The page has to be set before contentWidth() is asked for: the rules and the last column are
    // placed from that width.
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, anterior, atual);
    const double w = contentWidth();
    // The last column is placed from the right edge. On a width of 277 it starts at 251, just
    // clear of "Custo", which ends at 249; a narrower page would make the two overlap.
    const QList<ColunaRelAlm> cols = {{0, 22, "Código", "Produto", nullptr},
                                      {23, 85, "Descrição", "Descricao", nullptr},
                                      {109, 14, "Unidade", "Unidade", nullptr},
                                      {124, 18, "Mínimo", "Minimo", "#,##0.### "},
                                      {143, 20, "Anterior", "Anterior", "#,##0.### "},
                                      {164, 20, "Entrada", "Entrada", "#,##0.### "},
                                      {185, 20, "Saída", "Saida", "#,##0.### "},
                                      {206, 20, "Atual", "Atual", "#,##0.### "},
                                      {227, 22, "Custo", "Custo", "R$ #,##0.00 "},
                                      {w - 26, 26, "Total custo", "TotalCusto", "#,##0.00 "}};
    if (porGrupo) {
        // A run of lines with one item description opens with its group.
        report::Group& g = addGroup(QStringLiteral("Descricao"));
        // Room for the group's name on top and the column titles below it, which start at 6 with
        // their rule at 11.
        g.header.height = 12;
        g.header.label(0, 1, 14, 4.5, QStringLiteral("Grupo:")).font = fontePadrao(8, true);
        g.header.field(14, 1, 120, 4.5, QStringLiteral("Grupo")).font = fontePadrao(8, true);
        cabecalhosRelAlm(g.header, 6, cols, w);
    } else {
        columnHeader().height = 6;
        cabecalhosRelAlm(columnHeader(), 0.5, cols, w);
    }
    detalheRelAlm(*this, cols);
    // The total adds the exact costs, not the rounded ones of the lines, so it can differ from the
    // sum of the printed column: three lines of 0.004 print as 0.00 each, while the total is 0.01.
    Exact total;
    for (const auto& l : linhas) {
        total += l.totalCusto();
        // The values must follow the order of the names given to `Linhas` in the constructor; they
        // are matched by position.
        Linhas.addRow({l.produto, l.descricao, l.unidade, l.minimo, l.anterior, l.entrada, l.saida, l.atual,
                       QVariant::fromValue(l.custo), QVariant::fromValue(centavosRelAlm(l.totalCusto())), l.grupo});
    }
    // Kept in the report as well as printed, already rounded to cents, so that the member and the
    // paper show the same figure.
    Total = centavosRelAlm(total);
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(0, 0.5, w);
    resumo.label(0, 1.5, 30, 4.5, QStringLiteral("Totais")).font = fontePadrao(8, true);
    totalRelAlm(resumo, w - 40, 1.5, 40, valorRelAlm(Exact(Total), "#,##0.00 "));
}

// ------------------------------------------------------------ entries layouts

TFRel_TotalEntradasAlmoxarifadoSintetico::TFRel_TotalEntradasAlmoxarifadoSintetico(
    const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
    const QList<almoxarifado::EntradaSintetica>& linhas)
    : Linhas({QStringLiteral("Chegada"), QStringLiteral("Emissao"), QStringLiteral("Documento"), QStringLiteral("Fornecedor"),
              QStringLiteral("CFOP"), QStringLiteral("Subtotal"), QStringLiteral("Descontos"), QStringLiteral("Total")})
{
    // One line per entry, without groups, so the column titles go into the page's column header.
    // The lines are printed in the order LerEntradasSintetico gave them.
    title = QStringLiteral("Total de entradas (almoxarifado) - Sintético");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();
    const QList<ColunaRelAlm> cols = {{0, 20, "Chegada", "Chegada", nullptr},
                                      {21, 20, "Emissão", "Emissao", nullptr},
                                      {42, 22, "Documento", "Documento", nullptr},
                                      {65, 90, "Razão social do fornecedor", "Fornecedor", nullptr},
                                      {156, 14, "CFOP", "CFOP", nullptr},
                                      {171, 34, "Subtotal", "Subtotal", "R$ #,##0.00 "},
                                      {206, 34, "Descontos", "Descontos", "R$ #,##0.00 "},
                                      {w - 36, 36, "Total", "Total", "R$ #,##0.00 "}};
    columnHeader().height = 6;
    cabecalhosRelAlm(columnHeader(), 0.5, cols, w);
    detalheRelAlm(*this, cols);
    // Each of the three totals is summed exactly and rounded by itself, so a printed total can be
    // a cent away from what the printed lines or the other two totals would give.
    Exact subtotal, descontos, total;
    for (const auto& l : linhas) {
        subtotal += l.subtotal;
        descontos += l.descontos;
        total += l.total();
        Linhas.addRow({dataTextoRelAlm(l.chegada), dataTextoRelAlm(l.emissao), l.documento, l.fornecedor, l.cfop,
                       QVariant::fromValue(centavosRelAlm(l.subtotal)), QVariant::fromValue(centavosRelAlm(l.descontos)),
                       QVariant::fromValue(centavosRelAlm(l.total()))});
    }
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(0, 0.5, w);
    // The totals repeat the position and width of their columns above; moving a column means
    // moving its total too.
    totalRelAlm(resumo, 171, 1.5, 34, valorRelAlm(subtotal, "R$ #,##0.00 "));
    totalRelAlm(resumo, 206, 1.5, 34, valorRelAlm(descontos, "R$ #,##0.00 "));
    totalRelAlm(resumo, w - 36, 1.5, 36, valorRelAlm(total, "R$ #,##0.00 "));
}

// Groups the lines by supplier, with totals per supplier and for the whole period. The group's
// footer is worked out while the report is printed, the closing summary here in the constructor,
// and both draw on the same exact values.
TFRel_TotalEntradasAlmoxarifadoAnalitico::TFRel_TotalEntradasAlmoxarifadoAnalitico(
    const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
    const QList<almoxarifado::EntradaAnalitica>& linhas)
    : Linhas({QStringLiteral("Fornecedor"), QStringLiteral("Emissao"), QStringLiteral("Documento"),
              QStringLiteral("Descricao"), QStringLiteral("ICMS"), QStringLiteral("ValorICMS"), QStringLiteral("IPI"),
              QStringLiteral("ValorIPI"), QStringLiteral("Quantidade"), QStringLiteral("Preco"), QStringLiteral("Total")})
{
    title = QStringLiteral("Total de entradas (almoxarifado) - Analítico");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();
    const QList<ColunaRelAlm> cols = {{0, 20, "Emissão", "Emissao", nullptr},
                                      {21, 22, "Documento", "Documento", nullptr},
                                      {44, 80, "Descrição do produto", "Descricao", nullptr},
                                      {125, 14, "ICMS", "ICMS", "#,##0.00 "},
                                      {140, 24, "$ ICMS", "ValorICMS", "#,##0.00 "},
                                      {165, 14, "% IPI", "IPI", "#,##0.00 "},
                                      {180, 24, "$ IPI", "ValorIPI", "#,##0.00 "},
                                      {205, 22, "Quantidade", "Quantidade", "#,##0.# "},
                                      {228, 22, "Preço", "Preco", "#,##0.00 "},
                                      {w - 26, 26, "Total", "Total", "#,##0.00 "}};
    // A new group opens when the supplier's name changes from one line to the next, so the lines
    // must arrive sorted by it, as LerEntradasAnalitico returns them. Suppliers with the same
    // name, or none, fall into one group.
    report::Group& g = addGroup(QStringLiteral("Fornecedor"));
    g.header.height = 12;
    g.header.label(0, 1, 22, 4.5, QStringLiteral("Fornecedor:")).font = fontePadrao(8, true);
    g.header.field(22, 1, 150, 4.5, QStringLiteral("Fornecedor")).font = fontePadrao(8, true);
    cabecalhosRelAlm(g.header, 6, cols, w);
    detalheRelAlm(*this, cols);
    // The supplier's footer: its exact sums, each rounded once; the lines of
    // one supplier come together, and the footer sees the last of them.
    struct SomasFornecedor {
        Exact icms, ipi, total;
    };
    // Shared ownership, because the footer's functions run at printing time, when the
    // constructor's locals are gone. They are created before the table is filled and still see the
    // finished sums, since they hold the same table and not a copy.
    auto porFornecedor = std::make_shared<QHash<QString, SomasFornecedor>>();
    // The quantity needs no rounding to cents, so the report's own running sum, tied to this
    // group, is enough. Only its address is kept for the footer's function.
    report::Sum* sQtd = &addSum([this] { return field(QStringLiteral("Quantidade")); }, &g);
    g.footer.height = 6;
    g.footer.line(125, 0.5, w - 125);
    // Adds one figure to the footer, evaluated at printing time. `x` and `largura` are those of
    // the column it totals.
    auto rodape = [&](std::function<QVariant()> valor, double x, double largura, const char* mascara) {
        report::Text& t = g.footer.expression(x, 1, largura, 4.5, std::move(valor), QString::fromUtf8(mascara));
        t.alignment = Qt::AlignRight | Qt::AlignTop;
        t.font = fontePadrao(8, true);
    };
    // Builds the footer's function for one of the three sums, chosen through a pointer to member.
    // The supplier is read from the current row when the footer prints, and the name found there
    // is the key into the table.
    const auto doFornecedor = [this, porFornecedor](Exact SomasFornecedor::*campo) {
        return [this, porFornecedor, campo] {
            return QVariant::fromValue(
                centavosRelAlm(porFornecedor->value(field(QStringLiteral("Fornecedor")).toString()).*campo));
        };
    };
    rodape(doFornecedor(&SomasFornecedor::icms), 140, 24, "#,##0.00 ");
    rodape(doFornecedor(&SomasFornecedor::ipi), 180, 24, "#,##0.00 ");
    rodape([sQtd] { return sQtd->value(); }, 205, 22, "#,##0.# ");
    rodape(doFornecedor(&SomasFornecedor::total), w - 26, 26, "#,##0.00 ");
    Exact icms, ipi, total;
    double qtd = 0;
    for (const auto& l : linhas) {
        icms += l.valorICMS();
        ipi += l.valorIPI();
        qtd += l.quantidade;
        total += l.total;
        // operator[] creates the supplier's sums on the first line. The key must be the very text
        // stored in the row's "Fornecedor" field, or the footer would not find it and print zeros.
        SomasFornecedor& f = (*porFornecedor)[l.fornecedor];
        f.icms += l.valorICMS();
        f.ipi += l.valorIPI();
        f.total += l.total;
        // Taxes, price and total are rounded to cents for the line alone; the sums above were fed
        // the exact values.
        Linhas.addRow({l.fornecedor, dataTextoRelAlm(l.emissao), l.documento, l.descricao, l.icms,
                       QVariant::fromValue(centavosRelAlm(l.valorICMS())), l.ipi,
                       QVariant::fromValue(centavosRelAlm(l.valorIPI())), l.quantidade,
                       QVariant::fromValue(centavosRelAlm(l.preco())), QVariant::fromValue(centavosRelAlm(l.total))});
    }
    report::Band& resumo = summary();
    resumo.height = 12;
    resumo.line(0, 0.5, w);
    // Four equal cells side by side. On a width of 277 each takes 69.25: 30 for the caption, 37.25
    // for the figure and 2 left free before the next one.
    const double lx = w / 4;
    const QList<QPair<QString, QString>> totais = {
        {QStringLiteral("Total ICMS:"), valorRelAlm(icms, "#,##0.00 ")},
        {QStringLiteral("Total IPI:"), valorRelAlm(ipi, "#,##0.00 ")},
        {QStringLiteral("Quantidade total:"), numeroRelAlm(qtd, "#,##0.# ")},
        {QStringLiteral("Fatura total:"), valorRelAlm(total, "#,##0.00 ")}};
    for (int i = 0; i < totais.size(); ++i) {
        resumo.label(lx * i, 2, 30, 4.5, totais[i].first).font = fontePadrao(8, true);
        totalRelAlm(resumo, lx * i + 30, 2, lx - 32, totais[i].second, false);
    }
}

// ------------------------------------------------------------ tracking layout

TFRel_RastEstoqueAlmoxarifado::TFRel_RastEstoqueAlmoxarifado(const report::DadosEmpresa& empresa, const QDate& inicio,
                                                             const QDate& fim, const almoxarifado::Rastreamento& dados)
    : Linhas({QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Codigo"), QStringLiteral("Historico"),
              QStringLiteral("Preco"), QStringLiteral("Entrada"), QStringLiteral("Saida"), QStringLiteral("Estoque")})
{
    title = QStringLiteral("Rastreamento de estoque (almoxarifado)");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim, {{QStringLiteral("Produto:"), dados.descricao}});
    const double w = contentWidth();
    // "Entrada" and "Saída" have no mask because their rows carry finished text; the shared
    // helpers therefore set them to the left, and the loops below put that right.
    const QList<ColunaRelAlm> cols = {{0, 18, "Data", "Data", nullptr},
                                      {19, 20, "Documento", "Documento", nullptr},
                                      {40, 18, "Código", "Codigo", nullptr},
                                      {59, 45, "Histórico", "Historico", nullptr},
                                      {105, 22, "Preço", "Preco", "R$ #,##0.00 "},
                                      {128, 20, "Entrada", "Entrada", nullptr},
                                      {149, 20, "Saída", "Saida", nullptr},
                                      {w - 21, 21, "Estoque", "Estoque", "#,##0.000 "}};
    // Higher than in the other layouts without groups: the opening stock takes the first line and
    // the column titles start at 6.
    columnHeader().height = 12;
    columnHeader().label(0, 0.5, 40, 4.5, QStringLiteral("Estoque anterior:")).font = fontePadrao(8, true);
    totalRelAlm(columnHeader(), 40, 0.5, 30, numeroRelAlm(dados.anterior, "#,##0.000 "), false);
    cabecalhosRelAlm(columnHeader(), 6, cols, w);
    detalheRelAlm(*this, cols);
    // "Entrada" and "Saída" print ready-made texts: right-aligned like numbers.
    for (auto& item : detail().items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && (t->field == u"Entrada" || t->field == u"Saida"))
            t->alignment = Qt::AlignRight | Qt::AlignTop;
    // Titles are found by caption, with the accent, while the detail fields above are found by
    // field name, without it. Both loops need the items in place, so they come after the helpers
    // that create them.
    for (auto& item : columnHeader().items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && (t->caption == u"Entrada" || t->caption == u"Saída"))
            t->alignment = Qt::AlignRight | Qt::AlignTop;
    // The running balance starts from the stock before the period. From 10, a movement of 5 and
    // one of -3 print the balances 15 and 12, with 5 under entries and 3 under exits.
    double saldo = dados.anterior, entradas = 0, saidas = 0;
    for (const auto& m : dados.movimentos) {
        saldo += m.quantidade;
        // The sign decides the column, and exits are shown as positive numbers. A quantity of zero
        // counts as an entry of zero.
        const double e = m.quantidade >= 0 ? m.quantidade : 0, s = m.quantidade < 0 ? -m.quantidade : 0;
        entradas += e;
        saidas += s;
        // The blank added to the two texts matches the one that ends the masks of the numeric
        // columns, so that the figures keep the same distance from the right edge.
        Linhas.addRow({dataTextoRelAlm(m.data), m.documento, m.codigo, m.historico, QVariant::fromValue(m.preco),
                       numeroRelAlm(e, "#,##0.000") + u' ', numeroRelAlm(s, "#,##0.000") + u' ', saldo});
    }
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(0, 0.5, w);
    resumo.label(59, 1.5, 45, 4.5, QStringLiteral("Totais")).font = fontePadrao(8, true);
    totalRelAlm(resumo, 128, 1.5, 20, numeroRelAlm(entradas, "#,##0.000") + u' ');
    totalRelAlm(resumo, 149, 1.5, 20, numeroRelAlm(saidas, "#,##0.000") + u' ');
    // The page number at the foot of the page, bare.
    pageFooter().height = 6;
    report::Text& pag = pageFooter().system(w - 30, 1, 30, 4.5, report::SystemData::PageNumber);
    pag.alignment = Qt::AlignRight | Qt::AlignTop;
}

// ------------------------------------------------------------ parameter windows

namespace {
// The label belonging to a field of the form. It is null when the row has no label or the label is
// some other widget, so callers test it first.
QLabel* rotuloRelAlm(QFormLayout* f, QWidget* campo) { return qobject_cast<QLabel*>(f->labelForField(campo)); }
}

TFPar_EstoqueAlmoxarifado::TFPar_EstoqueAlmoxarifado(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    FicaAbertaComNF62 = false;
    // Oldest first: the previous date (yesterday), then the current one.
    if (QLabel* l = rotuloRelAlm(Campos, DTPInicio)) l->setText(QStringLiteral("Data anterior"));
    if (QLabel* l = rotuloRelAlm(Campos, DTPFinal)) l->setText(QStringLiteral("Data atual"));
    // Only the previous date is set here; the current one keeps the value the base window gave it.
    DTPInicio->setDate(QDate::currentDate().addDays(-1));
    // The list starts with the entry for all groups and goes on with the registered descriptions.
    // LerTotalEstoque tells the fixed entries from a description by comparing the text, so both
    // sides must use the same constants.
    QStringList grupos{almoxarifado::GruposTodos};
    ui::ExecutarAcao([&] {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Descricao FROM Cad_Grupos ORDER BY Descricao"));
        while (st->next()) grupos << st->value(0).toString().trimmed();
    });
    CBGrupos = Lista(QStringLiteral("Grupos"), grupos, almoxarifado::GruposNenhum);
    CBGrupos->setObjectName(QStringLiteral("CBGrupos"));
    CBGrupos->setMinimumWidth(240);
    CBOmitirZerados = new QCheckBox(QStringLiteral("Omitir itens com estoque zero"), this);
    CBOmitirZerados->setObjectName(QStringLiteral("CBOmitirZerados"));
    Campos->addRow(QString(), CBOmitirZerados);
}

QDate TFPar_EstoqueAlmoxarifado::Anterior() const { return DTPInicio->date(); }
QDate TFPar_EstoqueAlmoxarifado::Atual() const { return DTPFinal->date(); }

// Reads the window's choices, then the data, then builds the report, which is a local of this
// method and gone once it returns. The layout is grouped for any choice except "no groups", which
// matches the choice of query in LerTotalEstoque.
void TFPar_EstoqueAlmoxarifado::Rodar()
{
    const QString grupos = CBGrupos->currentText();
    const auto linhas = almoxarifado::LerTotalEstoque(m_banco, Atual(), Anterior(), grupos, CBOmitirZerados->isChecked());
    TFRel_EstoqueAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), Anterior(), Atual(), linhas,
                                grupos != almoxarifado::GruposNenhum);
    Mostrar(r);
}

TFPar_TotalEntradasAlmoxarifado::TFPar_TotalEntradasAlmoxarifado(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    FicaAbertaComNF62 = false;
    // The texts stand in the order of FormaEntradas, since CBTipoChange and Rodar turn the index
    // of the box straight into that type. A new kind of report must be added at the same position
    // in both.
    CBTipo = Lista(QStringLiteral("Tipo do relatório"),
                   {QStringLiteral("Analítico"), QStringLiteral("Individual"), QStringLiteral("Sintético")}, {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    QStringList nomes;
    ui::ExecutarAcao([&] {
        db::sql::Statement st = db::sql::exec(
            m_banco, QStringLiteral("SELECT Fornecedor, RazaoSocial FROM Cad_Fornecedores ORDER BY RazaoSocial, Fornecedor"));
        while (st->next()) {
            // Code and name are added in pairs, so a position in the box is also the position of
            // its code. Names can repeat, which is why Rodar goes by index and not by the text
            // chosen. Sorting or filtering one list alone would pick the wrong supplier.
            m_codigosFornecedores << st->value(0).toString().trimmed();
            nomes << st->value(1).toString().trimmed();
        }
    });
    CBFornecedor = Lista(QStringLiteral("Fornecedor"), nomes, {});
    CBFornecedor->setObjectName(QStringLiteral("CBFornecedor"));
    CBFornecedor->setMinimumWidth(280);
    // Connected only once the supplier box exists, because the handler shows and hides it.
    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TFPar_TotalEntradasAlmoxarifado::CBTipoChange);
    // The signal tells of changes only, so the first state of the supplier row is set by hand.
    CBTipoChange();
}

void TFPar_TotalEntradasAlmoxarifado::CBTipoChange()
{
    // Hides the whole row, label included; the window is then fitted to what remains.
    Campos->setRowVisible(CBFornecedor, CBTipo->currentIndex() == int(almoxarifado::FormaEntradas::Individual));
    adjustSize();
}

void TFPar_TotalEntradasAlmoxarifado::Rodar()
{
    // The summary needs no supplier and is finished first. The other two kinds share one layout
    // and differ only in the filter: the individual one requires a supplier, the analytic one
    // leaves `fornecedor` empty, which the reader takes as every supplier.
    const auto forma = almoxarifado::FormaEntradas(CBTipo->currentIndex());
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (forma == almoxarifado::FormaEntradas::Sintetico) {
        TFRel_TotalEntradasAlmoxarifadoSintetico r(empresa, Inicio(), Fim(),
                                                   almoxarifado::LerEntradasSintetico(m_banco, Inicio(), Fim()));
        Mostrar(r);
        return;
    }
    QString fornecedor;
    if (forma == almoxarifado::FormaEntradas::Individual) {
        const int i = CBFornecedor->currentIndex();
        // The index is -1 while nothing is chosen. Stopping here matters: going on with an empty
        // code would list all suppliers instead of one.
        if (i < 0 || i >= m_codigosFornecedores.size()) {
            ui::ShowMessage(QStringLiteral("Escolha o fornecedor."));
            Interromper();
            return;
        }
        fornecedor = m_codigosFornecedores.at(i);
    }
    TFRel_TotalEntradasAlmoxarifadoAnalitico r(empresa, Inicio(), Fim(),
                                               almoxarifado::LerEntradasAnalitico(m_banco, Inicio(), Fim(), fornecedor));
    Mostrar(r);
}

TFPar_RastEstoqueAlmoxarifado::TFPar_RastEstoqueAlmoxarifado(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    FicaAbertaComNF62 = false;
    QStringList descricoes;
    ui::ExecutarAcao([&] {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Descricao FROM ProdutosAlmoxarifado ORDER BY Descricao, Produto"));
        while (st->next()) descricoes << st->value(0).toString().trimmed();
    });
    // Only descriptions are offered here; ProdutoEscolhido turns the one chosen into an item code.
    CBProduto = Lista(QStringLiteral("Produto"), descricoes, {});
    CBProduto->setObjectName(QStringLiteral("CBProduto"));
    CBProduto->setMinimumWidth(300);
    ELote = new QLineEdit(this);
    ELote->setObjectName(QStringLiteral("ELote"));
    Campos->addRow(QStringLiteral("Lote"), ELote);
    // The item picker is reached through a member, so another function can be put in its place;
    // ProdutosClick does nothing when it is empty.
    escolherItem = [this] { return almoxarifado::EscolherItem(m_banco, this); };
    auto* produtos = new QAction(QStringLiteral("Produtos"), this);
    produtos->setObjectName(QStringLiteral("Produtos1"));
    // One action serves two ways in: F2 while this window is active, and the context menu, which
    // Qt fills with the window's actions under the policy set below.
    produtos->setShortcut(QKeySequence(Qt::Key_F2));
    produtos->setShortcutContext(Qt::WindowShortcut);
    addAction(produtos);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(produtos, &QAction::triggered, this, &TFPar_RastEstoqueAlmoxarifado::ProdutosClick);
}

void TFPar_RastEstoqueAlmoxarifado::ProdutosClick()
{
    const QString codigo = escolherItem ? escolherItem().trimmed() : QString();
    // An empty code means that no item was picked; the box stays as it was.
    if (codigo.isEmpty()) return;
    ui::ExecutarAcao([&] {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Descricao FROM ProdutosAlmoxarifado WHERE Produto = ?"), {codigo});
        // The code must exist in the register before anything changes. Code and description are
        // set together from the same row.
        if (!st->next()) return;
        m_escolhido = codigo;
        CBProduto->setCurrentText(st->value(0).toString().trimmed());
    });
}

QString TFPar_RastEstoqueAlmoxarifado::ProdutoEscolhido() const
{
    if (!m_escolhido.isEmpty()) return m_escolhido;
    // A description can belong to several items; the lowest code is taken. MIN gives one row even
    // when nothing matches, with a null that becomes empty text, and Rodar then asks for an item.
    db::sql::Statement st = db::sql::exec(
        m_banco, QStringLiteral("SELECT MIN(Produto) FROM ProdutosAlmoxarifado WHERE Descricao = ?"), {CBProduto->currentText()});
    return st->next() ? st->value(0).toString().trimmed() : QString();
}

void TFPar_RastEstoqueAlmoxarifado::Rodar()
{
    // Resolved before anything else, since the query of the movements needs one item. With none,
    // the message is shown and no report is built.
    const QString produto = ProdutoEscolhido();
    if (produto.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Escolha o produto."));
        Interromper();
        return;
    }
    TFRel_RastEstoqueAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(),
                                    almoxarifado::LerRastreamento(m_banco, produto, Inicio(), Fim(), ELote->text()));
    Mostrar(r);
}

namespace almoxarifado {

void RegistrarRelatorios()
{
    // Wraps each window's factory for the command table. `criar` is copied into the inner function
    // because that one is called long after this method has returned.
    auto registrar = [](const QString& nome, std::function<QWidget*(db::Database&)> criar) {
        comandos::RegistrarJanela(nome, [criar]() -> QWidget* {
            return ui::ExecutarAcao([&] {
                // The database is chosen each time a window is opened, not when it is registered,
                // so registration can run before DataModule1 exists. Until then Database1 is used.
                return criar(DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1);
            }, nullptr);
        });
    };
    // Each name is the key by which its window is opened, so it has to match the name used by
    // whoever calls the command.
    registrar(QStringLiteral("TFPar_EstoqueAlmoxarifado"),
              [](db::Database& b) -> QWidget* { return new TFPar_EstoqueAlmoxarifado(b); });
    registrar(QStringLiteral("TFPar_TotalEntradasAlmoxarifado"),
              [](db::Database& b) -> QWidget* { return new TFPar_TotalEntradasAlmoxarifado(b); });
    registrar(QStringLiteral("TFPar_RastEstoqueAlmoxarifado"),
              [](db::Database& b) -> QWidget* { return new TFPar_RastEstoqueAlmoxarifado(b); });
}

}
