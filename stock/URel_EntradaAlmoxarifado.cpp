/*
 * Builds three printouts of a warehouse entry: a receipt, a payment authorisation and an entry
 * invoice on Letter paper. LerDadosImpressao gathers the entry, supplier, operation, lines and
 * payment forecasts into one DadosImpressao, and each report's constructor lays itself out from
 * that structure. Values that differ from row to row go through a MemoryDataSource, whose rows are
 * added by position and read back by column name in the detail band. The other texts are fixed as
 * labels during construction, except the invoice's footer, which holds expressions that depend on
 * the page being printed. Band heights are worked out along the way, so what is placed and the
 * final height must change together.
 */
#include "stock/URel_EntradaAlmoxarifado.h"

#include "core/Perfil.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <algorithm>

using report::fontePadrao;

namespace almoxarifado {

// Runs one query after another for the same entry key. Only a missing entry is an error; a
// supplier, operation or product that is not found leaves its texts blank, and the document can
// still be laid out.
DadosImpressao LerDadosImpressao(db::Database& banco, const QString& chave)
{
    DadosImpressao d;
    const auto e = LerEntrada(banco, chave);
    // Must come before the dereference below, since every later query relies on the entry's fields
    // or on its key being valid.
    if (!e) throw db::Error(QStringLiteral("Entrada não encontrada."));
    d.entrada = *e;
    {
        // The inner block ends the statement's life before the next query starts; the blocks below
        // do the same.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT RazaoSocial, CGC, Endereco, Bairro, Cidade, UF, Fone, CEP, Inscricao "
                           "FROM Cad_Fornecedores WHERE Fornecedor = ?"),
            {e->fornecedor});
        // The braces fill the supplier by position, in the order of the SELECT. Reordering the
        // columns or the structure's members on one side only would put texts in the wrong fields
        // without a compile error, as all nine are strings.
        if (st->next())
            d.fornecedor = {st->value(0).toString().trimmed(), st->value(1).toString().trimmed(),
                            st->value(2).toString().trimmed(), st->value(3).toString().trimmed(),
                            st->value(4).toString().trimmed(), st->value(5).toString().trimmed(),
                            st->value(6).toString().trimmed(), st->value(7).toString().trimmed(),
                            st->value(8).toString().trimmed()};
    }
    // An entry without an operation skips the query and keeps both texts empty. The code read
    // here, not the key stored in the entry, is what the invoice later uses to decide on ICMS.
    if (!e->cfop.isEmpty()) {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Natureza, CFOP FROM CFOP WHERE Chave = ?"), {e->cfop});
        if (st->next()) {
            d.naturezaCFOP = st->value(0).toString().trimmed();
            d.codigoCFOP = st->value(1).toString().trimmed();
        }
    }
    // Product code to description and unit, loaded in one query so that the lines below need no
    // query each.
    QHash<QString, QPair<QString, QString>> itens;
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT P.Produto, P.Descricao, P.Unidade FROM ProdutosAlmoxarifado P "
                           "WHERE P.Produto IN (SELECT E.Produto FROM EstoqueAlmoxarifado E WHERE E.Chave1 = ?)"),
            {chave});
        while (st->next()) itens.insert(st->value(0).toString().trimmed(), {st->value(1).toString(), st->value(2).toString()});
    }
    // The entry's lines drive the loop, not the products found. A product missing from the
    // register yields an empty pair from the hash, so its line still prints with quantity and
    // values but no description. Keys were trimmed on insertion, so a code with trailing spaces
    // would not match.
    for (const LinhaEntrada& l : LinhasEntrada(banco, chave))
        d.linhas.append({l, itens.value(l.produto).first, itens.value(l.produto).second});
    {
        // The LEFT JOIN keeps a forecast whose expense is not registered, with a blank
        // description; an inner join would drop its value from the printout. Chave2 fixes the
        // order, which also decides who gets the invoice's six slots.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT O.Vencimento, O.Documento, D.Descricao, O.Valor FROM Orcamento O "
                           "LEFT JOIN Despesas D ON D.Despesa = O.Despesa WHERE O.Chave = ? AND O.Criador = 'A' "
                           "ORDER BY O.Chave2"),
            {chave});
        // Dates and money pass through fromDb because their stored form depends on the backend.
        // Money arrives as the raw integer that Currency is rebuilt from, so this step does not
        // turn it into a double.
        while (st->next())
            d.previsoes.append({db::sql::fromDb(banco.backend(), db::FieldType::Date, st->value(0)).toDate(),
                                st->value(1).toString().trimmed(), st->value(2).toString().trimmed(),
                                Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(3))
                                                      .toLongLong())});
    }
    return d;
}

}

namespace {
QString moedaRelAlmox(Currency v) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(v)}); }
// In Qt's date format MM is the month and mm the minutes, so the capitals matter. A null or
// invalid date prints as nothing.
QString dataRelAlmox(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
}

// ------------------------------------------------------------ receipt

TFRel_CompEntradaAlmoxarifado::TFRel_CompEntradaAlmoxarifado(const report::DadosEmpresa& empresa,
                                                             const almoxarifado::DadosImpressao& dados)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Quantidade"), QStringLiteral("IPI"),
              QStringLiteral("ICMS"), QStringLiteral("Preco"), QStringLiteral("Total")})
{
    const almoxarifado::Entrada& e = dados.entrada;
    // Profile 49 changes the title only; the layout and figures below are the same either way. The
    // title is set first because the company header and the title band both use it.
    title = perfil::Ativo(49) ? QStringLiteral("Solicitação de despesas") : QStringLiteral("Comprovante de entrada em almoxarifado");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();

    report::Band& tit = titleBand();
    // Drops whatever the title band already holds, so this must stay ahead of the first label
    // placed here.
    tit.items.clear();
    double y = 1;
    report::Text& nome = tit.label(0, y, w, 6, title);
    nome.font = fontePadrao(12, true);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 7;
    // Places a bold caption and its value side by side on the current row. It captures y by
    // reference, so it follows the cursor, but it does not advance it: the caller does that once
    // the row is complete.
    auto par = [&](double x, const QString& rotulo, const QString& valor, double larguraRotulo = 18, double largura = 60) {
        tit.label(x, y, larguraRotulo, 4.5, rotulo).font = fontePadrao(8, true);
        tit.label(x + larguraRotulo, y, largura, 4.5, valor);
    };
    par(0, QStringLiteral("Emissão:"), dataRelAlmox(e.data));
    tit.label(70, y, 12, 4.5, QStringLiteral("Hora:")).font = fontePadrao(8, true);
    tit.system(82, y, 30, 4.5, report::SystemData::Time);
    par(120, QStringLiteral("Pedido n.:"), e.documento);
    y += 6;
    const auto& f = dados.fornecedor;
    par(0, QStringLiteral("Fornecedor:"), f.nome, 20, 100);
    par(125, QStringLiteral("CGC:"), f.cgc, 10, 55);
    y += 5;
    par(0, QStringLiteral("Endereço:"), f.endereco, 20, 100);
    par(125, QStringLiteral("Bairro:"), f.bairro, 12, 55);
    y += 5;
    par(0, QStringLiteral("Cidade:"), f.cidade, 20, 70);
    par(95, QStringLiteral("UF:"), f.uf, 8, 12);
    par(125, QStringLiteral("Fone:"), f.fone, 12, 55);
    y += 5;
    par(0, QStringLiteral("Inscrição:"), f.inscricao, 20, 70);
    y += 7;
    tit.label(0, y, 80, 4.5, QStringLiteral("Descrição dos pagamentos:")).font = fontePadrao(8, true);
    y += 5;
    tit.label(0, y, 30, 4.5, QStringLiteral("Vencimento")).font = fontePadrao(8, true);
    tit.label(32, y, 100, 4.5, QStringLiteral("Descrição")).font = fontePadrao(8, true);
    report::Text& tv = tit.label(w - 40, y, 40, 4.5, QStringLiteral("Valor"));
    tv.font = fontePadrao(8, true);
    tv.alignment = Qt::AlignRight | Qt::AlignTop;
    y += 5;
    // One row of 4.5 per forecast, pushing the end of the band down. The first row is at 46, so
    // three forecasts end at 59.5 and the band becomes 61.5 high.
    for (const auto& p : dados.previsoes) {
        tit.label(0, y, 30, 4.5, dataRelAlmox(p.vencimento));
        tit.label(32, y, 100, 4.5, p.conta);
        report::Text& v = tit.label(w - 40, y, 40, 4.5, report::formatarValor(QVariant::fromValue(p.valor), QStringLiteral("R$ #,##0.00 ")));
        v.alignment = Qt::AlignRight | Qt::AlignTop;
        y += 4.5;
    }
    tit.height = y + 2;

    report::Band& cab = columnHeader();
    cab.height = 6;
    // One table gives the positions for both the headings and the numeric fields further down,
    // which keeps the two aligned. The texts are UTF-8 literals, hence fromUtf8 for the accented
    // ones.
    struct Col { double x, largura; const char* texto; bool direita; };
    const Col cols[] = {{0, 22, "Código", false},      {23, 75, "Descrição dos produtos", false},
                        {99, 22, "Quantidade", true},  {122, 14, "IPI", true},
                        {137, 14, "ICMS", true},       {152, 20, "Preço", true},
                        {w - 18, 18, "Total", true}};
    for (const Col& c : cols) {
        report::Text& t = cab.label(c.x, 0.5, c.largura, 4.5, QString::fromUtf8(c.texto));
        t.font = fontePadrao(8, true);
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.line(0, 5.5, w);
    detail().height = 4.5;
    detail().field(0, 0, 22, 4.5, QStringLiteral("Produto"));
    detail().field(23, 0, 75, 4.5, QStringLiteral("Descricao"));
    const QList<QPair<QString, QString>> numericos{{QStringLiteral("Quantidade"), QStringLiteral("#,##0.000 ")},
                                                   {QStringLiteral("IPI"), QStringLiteral("#0.00 % ")},
                                                   {QStringLiteral("ICMS"), QStringLiteral("#0.00 % ")},
                                                   {QStringLiteral("Preco"), QStringLiteral("R$ #,##0.0000 ")},
                                                   {QStringLiteral("Total"), QStringLiteral("R$ #,##0.00 ")}};
    // The numeric fields start at the third column, hence i + 2; adding a text column to the table
    // means changing that offset. The price, at i = 3, starts 6 further left and is 6 wider to fit
    // its four decimals: 146 + 26 gives the same right edge, 172, as its heading's 152 + 20.
    for (int i = 0; i < numericos.size(); ++i)
        detail().field(cols[i + 2].x - (i == 3 ? 6 : 0), 0, cols[i + 2].largura + (i == 3 ? 6 : 0), 4.5, numericos[i].first,
                       numericos[i].second)
            .alignment = Qt::AlignRight | Qt::AlignTop;
    // Values must follow the column order given to Linhas in the initialiser list, because the
    // detail fields find them by those names.
    for (const auto& l : dados.linhas)
        Linhas.addRow({l.linha.produto, l.descricao, l.linha.quantidade, l.linha.ipi, l.linha.icms,
                       QVariant::fromValue(l.linha.preco), QVariant::fromValue(almoxarifado::ValorMostrado(l.linha.total()))});

    QList<almoxarifado::LinhaEntrada> linhas;
    for (const auto& l : dados.linhas) linhas << l.linha;
    // The totals are calculated from the entry's lines with both the percentage and the amount of
    // the discount, not by adding up the Total column as printed.
    const auto t = almoxarifado::CalcularTotaisComprovante(linhas, e.descontoPer, e.descontoValor);
    report::Band& resumo = summary();
    double ys = 1;
    resumo.line(0, 0.5, w);
    // Writes one caption and amount, then moves ys down by 5, so an omitted total leaves no gap.
    auto total = [&](const QString& rotulo, Currency v) {
        resumo.label(w - 80, ys, 40, 4.5, rotulo).font = fontePadrao(8, true);
        report::Text& x = resumo.label(w - 40, ys, 40, 4.5, moedaRelAlmox(v));
        x.alignment = Qt::AlignRight | Qt::AlignTop;
        ys += 5;
    };
    total(QStringLiteral("Descontos:"), t.descontos);
    // IPI and ICMS take a row only when above zero, while discounts and the purchase total are
    // printed even at zero.
    if (t.ipi > Currency()) total(QStringLiteral("Total do IPI:"), t.ipi);
    if (t.icms > Currency()) total(QStringLiteral("ICMS:"), t.icms);
    total(QStringLiteral("Total da compra:"), t.totalCompra);
    ys += 2;
    resumo.label(0, ys, 20, 4.5, QStringLiteral("Obs. 01")).font = fontePadrao(8, true);
    resumo.label(20, ys, w - 20, 4.5, e.observacoes);
    ys += 5;
    resumo.label(0, ys, 20, 4.5, QStringLiteral("Obs. 02")).font = fontePadrao(8, true);
    resumo.label(20, ys, w - 20, 4.5, e.observacoes2);
    // Leaves room to sign above the two rules. Since ys has followed the optional totals, the band
    // ends up 41 high without IPI and ICMS and 51 with both.
    ys += 16;
    resumo.line(5, ys, 70);
    resumo.line(w - 75, ys, 70);
    report::Text& s1 = resumo.label(5, ys + 1, 70, 4.5, QStringLiteral("Solicitante"));
    s1.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report::Text& s2 = resumo.label(w - 75, ys + 1, 70, 4.5, QStringLiteral("Autorização"));
    s2.alignment = Qt::AlignHCenter | Qt::AlignTop;
    resumo.height = ys + 7;
}

// ------------------------------------------------------------ payment authorisation

TFRel_AutorizacaoPagamentoAlmoxarifado::TFRel_AutorizacaoPagamentoAlmoxarifado(const QString& empresa,
                                                                               const almoxarifado::DadosImpressao& dados)
    : Previsoes({QStringLiteral("Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor")})
{
    title = QStringLiteral("Autorização de pagamento");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Previsoes);
    const double w = contentWidth();
    // Each forecast is a row, and the detail band below is a complete slip, so the slip is
    // repeated per forecast. Three forecasts give three slips, each with its own document, date
    // and value in the large type.
    for (const auto& p : dados.previsoes)
        Previsoes.addRow({p.documento, p.vencimento, QVariant::fromValue(p.valor)});
    report::Band& b = detail();
    double y = 1;
    report::Text& emp = b.label(0, y, w, 6, empresa);
    emp.font = fontePadrao(11, true);
    y += 7;
    report::Text& t = b.label(0, y, w, 6, title);
    t.font = fontePadrao(12, true);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    y += 8;
    const auto& f = dados.fornecedor;
    b.label(0, y, 22, 4.5, QStringLiteral("Fornecedor:")).font = fontePadrao(8, true);
    b.label(22, y, 110, 4.5, f.nome);
    b.label(135, y, 12, 4.5, QStringLiteral("Fone:")).font = fontePadrao(8, true);
    b.label(147, y, w - 147, 4.5, f.fone);
    y += 5;
    // The four-argument arg() replaces all the markers in one pass, so a percent sign followed by
    // a digit in an address is not taken for a marker. Empty parts still leave their dashes.
    b.label(22, y, w - 22, 4.5, QStringLiteral("%1 - %2 - %3 - %4").arg(f.endereco, f.bairro, f.cidade, f.uf));
    y += 7;
    b.label(60, y, 40, 4.5, QStringLiteral("Vencimento")).font = fontePadrao(8, true);
    report::Text& hv = b.label(w - 50, y, 50, 4.5, QStringLiteral("Valor"));
    hv.font = fontePadrao(8, true);
    hv.alignment = Qt::AlignRight | Qt::AlignTop;
    y += 5;
    // These three are fields, not labels: they take the values of the row the slip is being
    // printed for.
    b.field(0, y, 55, 5, QStringLiteral("Documento")).font = fontePadrao(10, true);
    b.field(60, y, 40, 5, QStringLiteral("Vencimento"), QStringLiteral("dd/mm/yyyy")).font = fontePadrao(10, true);
    report::Text& v = b.field(w - 50, y, 50, 5, QStringLiteral("Valor"), QStringLiteral("R$ #,##0.00 "));
    v.font = fontePadrao(10, true);
    v.alignment = Qt::AlignRight | Qt::AlignTop;
    y += 8;
    b.label(0, y, 15, 4.5, QStringLiteral("Visto:")).font = fontePadrao(8, true);
    b.line(15, y + 4.5, 80);
    y += 8;
    // The full list of forecasts, as labels, is therefore identical on every slip and shows the
    // one being authorised among the others.
    for (const auto& p : dados.previsoes) {
        b.label(0, y, 55, 4.5, p.documento);
        b.label(60, y, 40, 4.5, dataRelAlmox(p.vencimento));
        report::Text& x = b.label(w - 50, y, 50, 4.5, report::formatarValor(QVariant::fromValue(p.valor), QStringLiteral("R$ #,##0.00 ")));
        x.alignment = Qt::AlignRight | Qt::AlignTop;
        y += 4.5;
    }
    y += 3;
    b.line(0, y, w);
    // The list starts at 49 and takes 4.5 per forecast, so three of them give a band of 69.5.
    b.height = y + 4;
}

// ------------------------------------------------------------ entry invoice (profile 64)

TFRel_NF64A::TFRel_NF64A(const almoxarifado::DadosImpressao& dados)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Unidade"), QStringLiteral("Quantidade"),
              QStringLiteral("Preco"), QStringLiteral("Total"), QStringLiteral("ICMS"), QStringLiteral("IPI")})
{
    const almoxarifado::Entrada& e = dados.entrada;
    title = QStringLiteral("Nota fiscal de entrada");
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8));
    setDataSource(&Linhas);
    // Decided from the operation's code once, for the whole invoice. When true, the ICMS column
    // gets a null value instead of a rate, on every line.
    const bool semICMS = almoxarifado::CFOPSemICMS(dados.codigoCFOP);
    QList<almoxarifado::LinhaEntrada> linhas;
    for (const auto& l : dados.linhas) {
        linhas << l.linha;
        Linhas.addRow({l.linha.produto, l.descricao, l.unidade, l.linha.quantidade, QVariant::fromValue(l.linha.preco),
                       QVariant::fromValue(almoxarifado::ValorMostrado(l.linha.total())),
                       semICMS ? QVariant() : QVariant(l.linha.icms), l.linha.ipi});
    }
    // Takes the code as well, and the discount only as an amount, unlike the receipt, which also
    // passes the percentage. The result is kept in the report's Totais.
    Totais = almoxarifado::CalcularTotaisNota(linhas, dados.codigoCFOP, e.descontoValor, e.icmSubs);
    const double w = contentWidth();

    // The form's header: supplier, operation, dates, number and the six instalment slots.
    report::Band& cab = pageHeader();
    const auto& f = dados.fornecedor;
    cab.label(w - 40, 2, 40, 5, e.documento).font = fontePadrao(11, true);
    cab.label(0, 20, 110, 4.5, dados.naturezaCFOP);
    cab.label(112, 20, 25, 4.5, dados.codigoCFOP);
    cab.label(0, 30, 120, 4.5, f.nome);
    cab.label(125, 30, 45, 4.5, f.cgc);
    cab.label(w - 25, 30, 25, 4.5, dataRelAlmox(e.data));
    cab.label(0, 37, 100, 4.5, f.endereco);
    cab.label(102, 37, 50, 4.5, f.bairro);
    cab.label(155, 37, 25, 4.5, f.cep);
    cab.label(w - 25, 37, 25, 4.5, dataRelAlmox(e.chegada));
    cab.label(0, 44, 80, 4.5, f.cidade);
    cab.label(82, 44, 35, 4.5, f.fone);
    cab.label(120, 44, 10, 4.5, f.uf);
    cab.label(135, 44, 45, 4.5, f.inscricao);
    cab.label(w - 25, 44, 25, 4.5, e.documento);
    // Three slots per row, two rows. Index 4 falls in column 1 of row 1, at x = w / 3 and y = 57.
    // Forecasts after the sixth are left off, so the header's height does not depend on how many
    // there are.
    for (int i = 0; i < 6 && i < dados.previsoes.size(); ++i) {
        const auto& p = dados.previsoes[i];
        const double x = (i % 3) * (w / 3), y = 52 + (i / 3) * 5;
        cab.label(x, y, 22, 4.5, p.documento);
        cab.label(x + 22, y, 19, 4.5, dataRelAlmox(p.vencimento));
        cab.label(x + 41, y, 21, 4.5, moedaRelAlmox(p.valor)).alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.height = 66;

    report::Band& d = detail();
    d.height = 4.5;
    d.field(0, 0, 18, 4.5, QStringLiteral("Produto"));
    d.field(19, 0, 75, 4.5, QStringLiteral("Descricao"));
    d.field(95, 0, 10, 4.5, QStringLiteral("Unidade"));
    d.field(106, 0, 18, 4.5, QStringLiteral("Quantidade"), QStringLiteral("#,##0.# ")).alignment = Qt::AlignRight | Qt::AlignTop;
    // Two decimals here against four on the receipt, so quantity times the printed price need not
    // give the printed Total, which comes from the line itself.
    d.field(125, 0, 22, 4.5, QStringLiteral("Preco"), QStringLiteral("#,##0.00 ")).alignment = Qt::AlignRight | Qt::AlignTop;
    d.field(148, 0, 24, 4.5, QStringLiteral("Total"), QStringLiteral("#,##0.00 ")).alignment = Qt::AlignRight | Qt::AlignTop;
    d.field(173, 0, 10, 4.5, QStringLiteral("ICMS"), QStringLiteral("#0")).alignment = Qt::AlignRight | Qt::AlignTop;
    d.field(w - 10, 0, 10, 4.5, QStringLiteral("IPI"), QStringLiteral("#0")).alignment = Qt::AlignRight | Qt::AlignTop;

    // The footer: totals on the last page, a continuation notice on the others.
    report::Band& rod = pageFooter();
    rod.height = 40;
    // The form's body takes a whole number of lines: the page a line falls
    // on is known before printing, and with it the last page.
    const double corpo = pageSizeMm().height() - margins().top() - margins().bottom() - cab.height - rod.height;
    // Rounded down, as a line is not split: 157.4 / 4.5 gives 34 lines. The minimum of 1 avoids a
    // division by zero below if the bands ever leave no room.
    const int porPagina = std::max(1, int(corpo / d.height));
    // Division rounded up: 34 lines fit on one page and 35 need two. An entry without lines still
    // counts as one page, so its totals are printed.
    const int paginas = std::max<int>(1, (int(dados.linhas.size()) + porPagina - 1) / porPagina);
    // Evaluated while printing, when currentPage() has a meaning. It keeps a pointer to this
    // report, so the report must not be copied or moved once built; paginas is captured by value
    // because it is local to the constructor.
    auto ultima = [this, paginas] { return currentPage() >= paginas; };
    const QString estrelas = QStringLiteral("**********");
    const QString zero = QStringLiteral("0,00");
    struct Caixa { double x, y; std::function<QString()> valor; };
    // Copies for the expressions below, which run after the constructor has returned, when its
    // locals are gone and the caller's dados may be too.
    const almoxarifado::TotaisNota t = Totais;
    const Currency icmSubs = e.icmSubs;
    // Two rows of five boxes. Four of them print a fixed zero, as no value is supplied for them
    // here.
    const QList<Caixa> caixas{
        {0, 2, [t] { return moedaRelAlmox(t.baseImpressa); }},
        {40, 2, [t] { return moedaRelAlmox(t.icmsImpresso); }},
        {80, 2, [zero] { return zero; }},
        {120, 2, [icmSubs] { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(icmSubs)}); }},
        {160, 2, [t] { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(t.mercadorias)}); }},
        {0, 9, [zero] { return zero; }},
        {40, 9, [zero] { return zero; }},
        {80, 9, [zero] { return zero; }},
        {120, 9, [t] { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(t.ipi)}); }},
        {160, 9, [t] { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(t.totalNota)}); }},
    };
    for (const Caixa& c : caixas) {
        // The function is copied into the expression, because c refers to an element of a list
        // that ends with the constructor. Pages before the last show asterisks in the box.
        auto valor = c.valor;
        report::Text& x = rod.expression(c.x, c.y, 36, 4.5, [ultima, valor, estrelas] { return ultima() ? valor() : estrelas; });
        x.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // The total quantity is left blank on the earlier pages, not filled with asterisks.
    rod.expression(0, 16, 60, 4.5, [ultima, t] {
        return ultima() ? formato::Format(QStringLiteral("%n"), {t.quantidade}) : QString();
    });
    const QString observacoes = e.observacoes;
    rod.expression(0, 22, w, 4.5, [ultima, observacoes] {
        return ultima() ? observacoes
                        : QStringLiteral("Esta  nota  fiscal  é  composta de  outras  páginas,  a   fatura continua no formulario seguinte");
    });
    // Labels, not expressions, from here on, so they are the same on every page whether or not it
    // is the last.
    rod.label(0, 30, 12, 4.5, QStringLiteral("Lote: "));
    rod.label(w - 50, 30, 50, 4.5, QStringLiteral("AA-") + e.selo).alignment = Qt::AlignRight | Qt::AlignTop;
    rod.label(w - 40, 35, 40, 4.5, e.documento).alignment = Qt::AlignRight | Qt::AlignTop;
}
