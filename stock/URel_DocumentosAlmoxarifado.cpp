/*
 * Reads storeroom documents into plain structs and lays them out as A4 reports: exit receipt,
 * purchase order, inventory and purchase suggestion. The three Ler functions take a document key
 * and throw db::Error when it finds nothing; the report constructors then work from the structs
 * and the company data without a database. The list columns of the four reports come from one
 * helper, which ties headings and fields together. Sums are carried as Exact and pass through
 * ValorMostrado when they become amounts to show. The exit total is computed while reading, those
 * of the order and the inventory while laying out.
 */
#include "stock/URel_DocumentosAlmoxarifado.h"

#include "core/RelatorioParametros.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

using report::fontePadrao;

namespace almoxarifado {

namespace {
// A null column, such as the description of a product missing from a LEFT JOIN, becomes an empty
// string.
QString textoRelDoc(const QVariant& v) { return v.toString().trimmed(); }
// Money goes through fromDb because its stored form depends on the backend; the result is the raw
// integer of a Currency. Null counts as zero, so a line without a price adds nothing to a total.
Currency moedaRelDoc(db::Database& banco, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}
}

// Reads the exit and its lines in Chave2 order, and totals quantity times price on the way: lines
// of 3 at 1,50 and 2 at 0,25 give 4,50 + 0,50 = 5,00.
ComprovanteSaida LerComprovanteSaida(db::Database& banco, const QString& chave)
{
    ComprovanteSaida c;
    const auto s = LerSaida(banco, chave);
    if (!s) throw db::Error(QStringLiteral("Saída não encontrada."));
    c.saida = *s;
    // The LEFT JOIN keeps a line whose product is no longer registered; an inner join would drop
    // it from the receipt and from the total.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT E.Produto, P.Descricao, E.Quantidade, E.Preco FROM EstoqueAlmoxarifado E "
                       "LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = E.Produto "
                       "WHERE E.Chave1 = ? AND E.Tipo = 'Saída' ORDER BY E.Chave2"),
        {chave});
    Exact total;
    while (st->next()) {
        ComprovanteSaida::Linha l{textoRelDoc(st->value(0)), textoRelDoc(st->value(1)), st->value(2).toDouble(),
                                  moedaRelDoc(banco, st->value(3))};
        total += Exact::fromDouble(l.quantidade) * Exact(l.preco);
        c.linhas << l;
    }
    // Converted once, after the loop, so the individual products are not converted before they are
    // added.
    c.total = ValorMostrado(total);
    return c;
}

// Gathers the order, its supplier, the payment type, the payment forecasts and the product lines.
// Only a missing order is an error; a missing supplier or payment type leaves blanks on the
// printout. The inner blocks end each statement before the next query is started.
ImpressaoPedido LerImpressaoPedido(db::Database& banco, const QString& chave)
{
    ImpressaoPedido d;
    const auto p = LerPedido(banco, chave);
    if (!p) throw db::Error(QStringLiteral("Pedido não encontrado."));
    d.pedido = *p;
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT RazaoSocial, Endereco, Bairro, Cidade, UF, CEP, Inscricao, CGC, Fone, Fax, Contato "
                           "FROM Cad_Fornecedores WHERE Fornecedor = ?"),
            {p->fornecedor});
        if (st->next()) {
            auto& f = d.fornecedor;
            // The pointers follow the order of the SELECT list, and the loop bound is their count.
            // A new column has to be added in the query, in this array and in the bound, at the
            // same position.
            QString* campos[] = {&f.nome, &f.endereco, &f.bairro, &f.cidade, &f.uf, &f.cep,
                                 &f.inscricao, &f.cgc, &f.fone, &f.fax, &f.contato};
            for (int i = 0; i < 11; ++i) *campos[i] = textoRelDoc(st->value(i));
        }
    }
    // An order without a payment type skips the query and leaves the description empty.
    if (!p->tpRecebimento.isEmpty()) {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Descricao FROM Cad_Faturadores WHERE Faturador = ?"), {p->tpRecebimento});
        if (st->next()) d.forma = textoRelDoc(st->value(0));
    }
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT O.Vencimento, D.Descricao, O.Valor FROM PrevisaoOrcamento O "
                           "LEFT JOIN Despesas D ON D.Despesa = O.Despesa WHERE O.Chave = ? ORDER BY O.Chave2"),
            {chave});
        while (st->next())
            d.previsoes.append({db::sql::fromDb(banco.backend(), db::FieldType::Date, st->value(0)).toDate(),
                                textoRelDoc(st->value(1)), moedaRelDoc(banco, st->value(2))});
    }
    {
        // The values fill the line by position, with IPI before the price. The printout passes
        // them to its rows the other way round, price first, so the two lists must not be aligned
        // blindly.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT E.Produto, P.Descricao, E.Quantidade, E.IPI, E.Preco FROM EstoquePedidoAlmoxarifado E "
                           "LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = E.Produto "
                           "WHERE E.Tipo = 'Entrada' AND E.Chave1 = ? ORDER BY E.Chave2"),
            {chave});
        while (st->next())
            d.linhas.append({textoRelDoc(st->value(0)), textoRelDoc(st->value(1)), st->value(2).toDouble(),
                             st->value(3).toDouble(), moedaRelDoc(banco, st->value(4))});
    }
    return d;
}

// Lines come sorted by product description, and Chave2 settles the order among equal ones. The
// three quantities are read as stored: the stock, the quantity entered and the change, which is
// not recomputed from the other two.
ImpressaoInventario LerImpressaoInventario(db::Database& banco, const QString& chave)
{
    ImpressaoInventario d;
    const auto i = LerInventario(banco, chave);
    if (!i) throw db::Error(QStringLiteral("Inventário não encontrado."));
    d.inventario = *i;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT B.Produto, P.Descricao, B.EstQuantidade, B.Quantidade, B.ConcQuantidade, B.Custo "
                       "FROM BalancoProdutosAlmoxarifado B LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = B.Produto "
                       "WHERE B.Chave = ? ORDER BY P.Descricao, B.Chave2"),
        {chave});
    while (st->next())
        d.linhas.append({textoRelDoc(st->value(0)), textoRelDoc(st->value(1)), st->value(2).toDouble(),
                         st->value(3).toDouble(), st->value(4).toDouble(), moedaRelDoc(banco, st->value(5))});
    return d;
}

// Reads the suggestion and the company data, then previews the report, all within ExecutarAcao. An
// empty list is previewed as well, with headings and no rows.
void SugestaoCompraClick(db::Database& banco, QWidget* pai)
{
    ui::ExecutarAcao([&] {
        QList<Sugestao> itens;
        report::DadosEmpresa empresa;
        {
            // The inner block ends the wait cursor before the preview opens; in the outer scope it
            // would last as long as the preview call.
            ui::CursorEspera espera;
            itens = SugestaoCompra(banco);
            empresa = core::DadosEmpresaRelatorio(banco);
        }
        TFRel_SugestaoCompraAlmoxarifado r(empresa, itens);
        r.preview(pai);
    });
}

}

namespace {

QString moedaRelDocAlmox(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }
// An invalid date, as a null one is, prints as blank.
QString dataRelDocAlmox(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// One column of a list. The field name must match one of the names given to the report's Linhas,
// and the mask does two jobs: it formats the value and makes the column right-aligned.
struct ColunaRelDoc {
    double x, largura;
    const char* titulo;
    const char* campo;
    const char* mascara;   // nullptr: text, left-aligned
};

// Column headings and the detail fields of a list layout.
void colunasRelDoc(report::Report& r, const QList<ColunaRelDoc>& cols)
{
    report::Band& cab = r.columnHeader();
    cab.height = 6;
    // Heading and field take their position and width from the same entry, so they cannot drift
    // apart.
    for (const ColunaRelDoc& c : cols) {
        report::Text& t = cab.label(c.x, 0.5, c.largura, 4.5, QString::fromUtf8(c.titulo));
        t.font = fontePadrao(8, true);
        if (c.mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.line(0, 5.5, r.contentWidth());
    r.detail().height = 4.5;
    for (const ColunaRelDoc& c : cols) {
        // Field names are read as Latin-1 while headings and masks are UTF-8, so an accent belongs
        // in a heading but not in a field name.
        report::Text& t = r.detail().field(c.x, 0, c.largura, 4.5, QLatin1String(c.campo),
                                           c.mascara ? QString::fromUtf8(c.mascara) : QString());
        if (c.mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

}

// ------------------------------------------------------------ exit receipt

TFRel_CompSaidaAlmoxarifado::TFRel_CompSaidaAlmoxarifado(const report::DadosEmpresa& empresa,
                                                         const almoxarifado::ComprovanteSaida& dados)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Quantidade")})
{
    title = QStringLiteral("Comprovante de saída em almoxarifado");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    const almoxarifado::Saida& s = dados.saida;

    report::Band& tit = titleBand();
    // Has to come after cabecalhoEmpresa: whatever that call put in the title band is dropped, and
    // the band holds just the items added below.
    tit.items.clear();
    double y = 1;
    report::Text& nome = tit.label(0, y, w, 6, title);
    nome.font = fontePadrao(12, true);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 8;
    tit.label(0, y, 16, 4.5, QStringLiteral("Emissão:")).font = fontePadrao(8, true);
    tit.label(16, y, 30, 4.5, dataRelDocAlmox(s.data));
    tit.label(60, y, 12, 4.5, QStringLiteral("Hora:")).font = fontePadrao(8, true);
    // The hour is the report's own clock, whereas the date beside it is the one stored with the
    // exit.
    tit.system(72, y, 30, 4.5, report::SystemData::Time);
    tit.label(120, y, 20, 4.5, QStringLiteral("Pedido n.:")).font = fontePadrao(8, true);
    tit.label(140, y, 40, 4.5, s.documento);
    y += 6;
    tit.label(0, y, 18, 4.5, QStringLiteral("Histórico:")).font = fontePadrao(8, true);
    tit.label(18, y, w - 18, 4.5, s.historico);
    // Here y is 1 + 8 + 6 = 15, so the band is 22 high and the last labels end at 19.5.
    tit.height = y + 7;

    // No prices are listed; they show up only through the total that LerComprovanteSaida worked
    // out.
    colunasRelDoc(*this, {{0, 30, "Código", "Produto", nullptr},
                          {32, 110, "Descrição dos produtos", "Descricao", nullptr},
                          {w - 40, 40, "Quantidade", "Quantidade", "#,##0.000 "}});
    for (const auto& l : dados.linhas) Linhas.addRow({l.produto, l.descricao, l.quantidade});

    report::Band& resumo = summary();
    double ys = 1;
    resumo.line(0, 0.5, w);
    resumo.label(w - 90, ys, 45, 4.5, QStringLiteral("Total da saída:")).font = fontePadrao(8, true);
    report::Text& t = resumo.label(w - 45, ys, 45, 4.5, moedaRelDocAlmox(dados.total));
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    ys += 7;
    // Blank remarks lose their label too, but the step of 18 below is taken either way, so the
    // signature lines keep their place.
    if (!s.observacoes.trimmed().isEmpty()) {
        resumo.label(0, ys, 30, 4.5, QStringLiteral("Observações 01:")).font = fontePadrao(8, true);
        resumo.label(30, ys, w - 30, 4.5, s.observacoes);
    }
    ys += 18;
    resumo.line(5, ys, 70);
    resumo.line(w - 75, ys, 70);
    resumo.label(5, ys + 1, 70, 4.5, QStringLiteral("Responsável")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    resumo.label(w - 75, ys + 1, 70, 4.5, QStringLiteral("Auditoria (Responsável)")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    resumo.height = ys + 7;
}

// ------------------------------------------------------------ order printout

TFRel_PedidoAlmoxarifado::TFRel_PedidoAlmoxarifado(const report::DadosEmpresa& empresa,
                                                   const almoxarifado::ImpressaoPedido& dados)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Quantidade"), QStringLiteral("Preco"),
              QStringLiteral("IPI"), QStringLiteral("ValorTotal")})
{
    title = QStringLiteral("Pedido de compra (almoxarifado)");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    const almoxarifado::Pedido& p = dados.pedido;
    const auto& f = dados.fornecedor;

    report::Band& tit = titleBand();
    // As in the exit receipt, the band is emptied after cabecalhoEmpresa and built anew.
    tit.items.clear();
    double y = 1;
    report::Text& nome = tit.label(0, y, w, 6, title);
    nome.font = fontePadrao(12, true);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 8;
    // Writes a bold label and its value side by side on the current row: x = 60 with a label width
    // of 20 puts the value at 80. It reads y by reference and does not move it, so the caller
    // advances y between rows.
    auto par = [&](double x, const QString& rotulo, const QString& valor, double lr, double lv, bool negrito = false) {
        tit.label(x, y, lr, 4.5, rotulo).font = fontePadrao(8, true);
        report::Text& v = tit.label(x + lr, y, lv, 4.5, valor);
        if (negrito) v.font = fontePadrao(9, true);
    };
    par(0, QStringLiteral("Emissão:"), dataRelDocAlmox(p.data), 16, 30);
    par(60, QStringLiteral("Pedido n.:"), p.documento, 20, 40, true);
    // The value starts at 125 + 10 = 135, hence the width of w - 135 to reach the right edge. The
    // other widths taken from w follow the same sum.
    par(125, QStringLiteral("Tipo:"), dados.forma, 10, w - 135);
    y += 5;
    par(0, QStringLiteral("Fornecedor:"), f.nome, 20, 100);
    par(125, QStringLiteral("Embarque:"), dataRelDocAlmox(p.chegada), 18, 40);
    y += 5;
    par(0, QStringLiteral("CNPJ:"), f.cgc, 20, 60);
    par(85, QStringLiteral("Inscrição:"), f.inscricao, 18, 40);
    par(145, QStringLiteral("Fones:"), f.fone, 12, w - 157);
    y += 5;
    par(0, QStringLiteral("Endereço:"), f.endereco, 20, 100);
    par(125, QStringLiteral("Bairro:"), f.bairro, 14, w - 139);
    y += 5;
    par(0, QStringLiteral("Cidade:"), f.cidade, 20, 60);
    par(85, QStringLiteral("UF:"), f.uf, 8, 12);
    par(110, QStringLiteral("CEP:"), f.cep, 10, 25);
    par(145, QStringLiteral("Fax:"), f.fax, 12, w - 157);
    y += 5;
    par(0, QStringLiteral("Contato:"), f.contato, 20, 100);
    y += 7;
    tit.label(0, y, 80, 4.5, QStringLiteral("Descrição do pagamento:")).font = fontePadrao(8, true);
    y += 5;
    tit.label(0, y, 30, 4.5, QStringLiteral("Vencimento")).font = fontePadrao(8, true);
    tit.label(32, y, 100, 4.5, QStringLiteral("Descrição")).font = fontePadrao(8, true);
    report::Text& tv = tit.label(w - 40, y, 40, 4.5, QStringLiteral("Valor"));
    tv.font = fontePadrao(8, true);
    tv.alignment = Qt::AlignRight | Qt::AlignTop;
    y += 5;
    // The band grows with the forecasts. They start at y = 51, so three of them end at 64.5 and
    // give a height of 67.5; with none it is 54.
    for (const auto& pv : dados.previsoes) {
        tit.label(0, y, 30, 4.5, dataRelDocAlmox(pv.vencimento));
        tit.label(32, y, 100, 4.5, pv.conta);
        report::Text& v =
            tit.label(w - 40, y, 40, 4.5, report::formatarValor(QVariant::fromValue(pv.valor), QStringLiteral("R$ #,##0.00 ")));
        v.alignment = Qt::AlignRight | Qt::AlignTop;
        y += 4.5;
    }
    tit.height = y + 3;

    colunasRelDoc(*this, {{0, 22, "Código", "Produto", nullptr},
                          {23, 70, "Descrição dos produtos", "Descricao", nullptr},
                          {94, 24, "Quantidade", "Quantidade", "#,##0.000 "},
                          {119, 24, "Preço", "Preco", "R$ #,##0.00 "},
                          {144, 16, "IPI", "IPI", "#0.00 % "},
                          {w - 28, 28, "Valor total", "ValorTotal", "R$ #,##0.00 "}});
    Exact soma;
    for (const auto& l : dados.linhas) {
        // Adds the line value as it is before ValorMostrado, while the row below shows the
        // converted one.
        soma += l.valorTotal();
        Linhas.addRow({l.produto, l.descricao, l.quantidade, QVariant::fromValue(l.preco), l.ipi,
                       QVariant::fromValue(almoxarifado::ValorMostrado(l.valorTotal()))});
    }
    const Exact per = Exact::fromDouble(p.descontoPer);
    Soma = almoxarifado::ValorMostrado(soma);
    // The percentage comes off the goods first, then the fixed discount is taken and the freight
    // added. Goods of 200,00 with 10 %, a discount of 5,00 and freight of 15,00 give 180,00 - 5,00
    // + 15,00 = 190,00. It starts from the exact soma and not from the member Soma, which is
    // already converted.
    Total = almoxarifado::ValorMostrado(soma * (Exact(100) - per) / 100 - Exact(p.descontoValor) + Exact(p.frete));

    report::Band& resumo = summary();
    double ys = 1;
    resumo.line(0, 0.5, w);
    // Unlike par above, this one moves down by itself, so the order of the calls is the order of
    // the rows.
    auto total = [&](const QString& rotulo, const QString& valor) {
        resumo.label(w - 90, ys, 45, 4.5, rotulo).font = fontePadrao(8, true);
        resumo.label(w - 45, ys, 45, 4.5, valor).alignment = Qt::AlignRight | Qt::AlignTop;
        ys += 5;
    };
    // The sum of the goods has no label of its own.
    total(QString(), moedaRelDocAlmox(Soma));
    total(QStringLiteral("Desconto $:"), moedaRelDocAlmox(p.descontoValor));
    // Shows the rate and the amount it takes off, 20,00 for 10 % of 200,00. A % without a digit
    // after it is no place for arg(), so the sign after the rate is printed as it stands.
    total(QStringLiteral("Desconto %:"), QStringLiteral("%1 %   %2")
                                              .arg(formato::Format(QStringLiteral("%n"), {p.descontoPer}),
                                                   moedaRelDocAlmox(almoxarifado::ValorMostrado(soma * per / 100))));
    total(QStringLiteral("Frete:"), moedaRelDocAlmox(p.frete));
    total(QStringLiteral("Total:"), moedaRelDocAlmox(Total));
    ys += 2;
    resumo.label(0, ys, 25, 4.5, QStringLiteral("Responsavel:")).font = fontePadrao(8, true);
    resumo.label(25, ys, w - 25, 4.5, p.responsavel);
    ys += 5;
    // The label is printed even when there are no remarks, unlike in the exit receipt.
    resumo.label(0, ys, 30, 4.5, QStringLiteral("Observações 01:")).font = fontePadrao(8, true);
    resumo.label(30, ys, w - 30, 4.5, p.observacoes);
    ys += 18;
    resumo.line(5, ys, 70);
    resumo.line(w - 75, ys, 70);
    resumo.label(5, ys + 1, 70, 4.5, QStringLiteral("Diretor")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    resumo.label(w - 75, ys + 1, 70, 4.5, QStringLiteral("Comprador")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    // By now ys is 51, which makes the band 58 high; the signature captions end at 56.5.
    resumo.height = ys + 7;
}

// ------------------------------------------------------------ inventory printout

TFRel_BalancoAlmoxarifado::TFRel_BalancoAlmoxarifado(const report::DadosEmpresa& empresa,
                                                     const almoxarifado::ImpressaoInventario& dados)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("EstQuantidade"),
              QStringLiteral("Quantidade"), QStringLiteral("ConcQuantidade"), QStringLiteral("Custo"), QStringLiteral("Total")})
{
    title = QStringLiteral("Inventário de almoxarifado");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    // The title band is left here as cabecalhoEmpresa made it, with no layout of its own.
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    colunasRelDoc(*this, {{0, 25, "Produto", "Produto", nullptr},
                          {27, 100, "Descrição do produto", "Descricao", nullptr},
                          {128, 28, "Estoque", "EstQuantidade", "#,##0.000 "},
                          {157, 28, "Quantidade", "Quantidade", "#,##0.000 "},
                          {186, 28, "Alteração QTD", "ConcQuantidade", "#,##0.000 "},
                          {215, 28, "Custo", "Custo", "R$ #,##0.00 "},
                          {w - 32, 32, "Total", "Total", "R$ #,##0.00 "}});
    Exact total;
    for (const auto& l : dados.linhas) {
        // Values the quantity entered, not the stock or the change: a stock of 10 with a quantity
        // of 8 at 2,50 gives 20,00.
        const Exact t = Exact::fromDouble(l.quantidade) * Exact(l.custo);
        total += t;
        Linhas.addRow({l.produto, l.descricao, l.estoque, l.quantidade, l.alteracao, QVariant::fromValue(l.custo),
                       QVariant::fromValue(almoxarifado::ValorMostrado(t))});
    }
    Total = almoxarifado::ValorMostrado(total);
    report::Band& resumo = summary();
    resumo.line(0, 0.5, w);
    // The added space matches the one that ends the mask of the Total column, so the sum lines up
    // with the figures above it.
    resumo.label(w - 60, 1, 60, 4.5, moedaRelDocAlmox(Total) + QLatin1Char(' ')).alignment = Qt::AlignRight | Qt::AlignTop;
    resumo.height = 7;
}

// ------------------------------------------------------------ purchase suggestion

TFRel_SugestaoCompraAlmoxarifado::TFRel_SugestaoCompraAlmoxarifado(const report::DadosEmpresa& empresa,
                                                                   const QList<almoxarifado::Sugestao>& itens)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("UCompra"), QStringLiteral("Fornecedor"),
              QStringLiteral("UPreco"), QStringLiteral("Minimo"), QStringLiteral("Estoque"), QStringLiteral("Sugestao")})
{
    title = QStringLiteral("Sugestão de compra (almoxarifado)");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    // The heading "Produto" stands over the description, and the product code is under "Código".
    // The purchase date has no mask because it reaches the row already as text, blank when there
    // is no date.
    colunasRelDoc(*this, {{0, 22, "Código", "Produto", nullptr},
                          {23, 80, "Produto", "Descricao", nullptr},
                          {104, 22, "U. compra", "UCompra", nullptr},
                          {127, 70, "Fornecedor", "Fornecedor", nullptr},
                          {198, 22, "Preço", "UPreco", "#,##0.00"},
                          {221, 18, "Mínimo", "Minimo", "#,##0.###"},
                          {240, 18, "Estoque", "Estoque", "#,##0.###"},
                          {w - 18, 18, "Sugestão", "Sugestao", "#,##0.###"}});
    // Rows keep the order of the list received, and the suggested quantity is computed by
    // sugestao() as each row is added. There is no summary band.
    for (const auto& s : itens)
        Linhas.addRow({s.produto, s.descricao, dataRelDocAlmox(s.uCompra), s.fornecedor, QVariant::fromValue(s.uPreco),
                       s.minimo, s.estoque, s.sugestao()});
}
