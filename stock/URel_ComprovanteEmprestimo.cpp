/*
 * Lays out two printed receipts, one for loans and one for branch transfers, entirely in their
 * constructors. The caller first gets the company data from LerEmpresaComprovante and passes it in
 * with the lines, so building a receipt needs no database. Both draw the page header with one
 * helper, bind the detail fields by name to the member Linhas, and fill it with a row per line.
 * The totals in the summary band are computed from the list of lines received, not from Linhas.
 */
#include "stock/URel_ComprovanteEmprestimo.h"

#include "core/RelatorioParametros.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "stock/Arredondamentos.h"

using report::fontePadrao;

// The phone is not part of the shared report data, so it takes a query of its own. With no row in
// Cad_Empresa it stays empty; with several, the first one returned counts.
EmpresaComprovante LerEmpresaComprovante(db::Database& banco)
{
    EmpresaComprovante e;
    e.dados = core::DadosEmpresaRelatorio(banco);
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Fone FROM Cad_Empresa"));
    if (q->next()) e.fone = q->value(0).toString().trimmed();
    return e;
}

namespace {

// Name, address, tax numbers, e-mail (and the phone or the page number).
void cabecalhoComprovante(report::Report& r, const EmpresaComprovante& e, bool transferencia)
{
    const double w = r.contentWidth();
    report::Band& cab = r.pageHeader();
    cab.height = 17;
    const report::DadosEmpresa& d = e.dados;
    // The name stops 40 short of the right edge, which is the space the page number takes in the
    // transfer layout.
    report::Text& nome = cab.label(0, 0, w - 40, 5, d.RazaoSocial);
    nome.font = fontePadrao(11, true);
    cab.label(0, 5.5, w, 4, QStringList{d.Endereco, d.Bairro, d.Cidade, d.UF}.join(QStringLiteral(" - ")));
    // The two layouts share the third line of the header but not its content: transfers show the
    // page number and leave out the phone, loans do the reverse.
    if (transferencia) {
        cab.label(0, 10, w, 4,
                  QStringLiteral("CNPJ: %1    Insc. estadual: %2    EMail: %3").arg(d.CGC, d.Inscricao, d.Email));
        report::Text& pagina = cab.system(w - 40, 0, 40, 5, report::SystemData::PageNumber, QStringLiteral("Página: "));
        pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    } else {
        // Passing the values in one arg() call fills the places in a single pass, so a % inside
        // the company data is not taken for another place.
        cab.label(0, 10, w, 4,
                  QStringLiteral("CGC: %1    Inscrição: %2    EMail: %3    Fone: %4").arg(d.CGC, d.Inscricao, d.Email, e.fone));
    }
    cab.line(0, 15, w, 0.3);
}

// Returns the same text it was given, so it can wrap a label() or field() call and the caller can
// still chain a font onto the result.
report::Text& direitaCompr(report::Text& t)
{
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

QString quantidadeCompr(double q) { return formato::Format(QStringLiteral("%n"), {q}); }

}

// The direction changes nothing but the title; columns, totals and signatures are the same for
// both. The names given to Linhas set the order in which addRow must pass its values, and the
// detail fields look them up by these names.
TFRel_ComprovanteEmprestimo::TFRel_ComprovanteEmprestimo(emprestimo::Direcao d, const EmpresaComprovante& empresa,
                                                         const QString& nomeCliente,
                                                         const QList<emprestimo::LinhaComprovante>& linhas, const QDate& dia)
    : Linhas({QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("Documento"), QStringLiteral("Lote"),
              QStringLiteral("Quantidade"), QStringLiteral("Custo")})
{
    const bool entrada = d == emprestimo::Direcao::Entrada;
    title = entrada ? QStringLiteral("Empréstimo - entrada") : QStringLiteral("Empréstimo - saída");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    cabecalhoComprovante(*this, empresa, false);
    const double w = contentWidth();

    report::Band& tit = titleBand();
    tit.height = 9;
    tit.label(0, 1, 90, 6, title).font = fontePadrao(12, true);
    tit.label(95, 2, 30, 5, dia.toString(QStringLiteral("dd/MM/yyyy")));
    direitaCompr(tit.system(w - 45, 2, 45, 5, report::SystemData::DateTime));

    report::Band& cab = columnHeader();
    cab.height = 12;
    cab.label(0, 0.5, 16, 4.5, QStringLiteral("Cliente:")).font = fontePadrao(8, true);
    cab.label(16, 0.5, w - 16, 4.5, nomeCliente);
    struct Col {
        double x, largura;
        const char* texto;
        bool direita;
    };
    // Positions and widths here must be kept equal to those of the detail fields below, or the
    // headings drift from their values. The last column is measured from the right edge, the
    // others from the left.
    const Col cols[] = {{0, 25, "Código", false},    {26, 70, "Descrição", false}, {97, 30, "Documento", false},
                        {128, 22, "Lote", false},    {151, 17, "Qtd", true},       {w - 21, 21, "Custo", true}};
    for (const Col& c : cols) {
        // The headings are plain char literals with accents, so they have to be decoded as UTF-8.
        report::Text& t = cab.label(c.x, 6, c.largura, 4.5, QString::fromUtf8(c.texto));
        t.font = fontePadrao(8, true);
        if (c.direita) direitaCompr(t);
    }
    cab.line(0, 11, w);

    detail().height = 4.5;
    detail().field(0, 0, 25, 4.5, QStringLiteral("Produto"));
    detail().field(26, 0, 70, 4.5, QStringLiteral("Descricao"));
    detail().field(97, 0, 30, 4.5, QStringLiteral("Documento"));
    detail().field(128, 0, 22, 4.5, QStringLiteral("Lote"));
    direitaCompr(detail().field(151, 0, 17, 4.5, QStringLiteral("Quantidade"), QStringLiteral("#,##0.###")));
    direitaCompr(detail().field(w - 21, 0, 21, 4.5, QStringLiteral("Custo"), QStringLiteral("#,##0.00")));
    for (const emprestimo::LinhaComprovante& l : linhas)
        Linhas.addRow({l.produto, l.descricao, l.documento, l.lote, l.quantidade, QVariant::fromValue(l.custo)});

    // The cost total sums the unit costs of the rows listed: two rows of 3
    // units at 10,00 give 20,00.
    report::Band& resumo = summary();
    resumo.line(0, 0.5, w);
    resumo.label(110, 1.5, 30, 4.5, QStringLiteral("Totais:")).font = fontePadrao(8, true);
    // The box ends at 141 + 27 = 168, the same right edge as the Qtd column at 151 + 17, so the
    // total stands under its figures while having more room to the left.
    direitaCompr(resumo.label(141, 1.5, 27, 4.5, quantidadeCompr(emprestimo::TotalQuantidade(linhas))));
    direitaCompr(resumo.label(w - 31, 1.5, 31, 4.5,
                              formato::Format(QStringLiteral("%m"), {QVariant::fromValue(emprestimo::TotalCusto(linhas))})));
    // The signature lines sit well below the totals, which leaves blank paper to sign on. The
    // names under them end at 24 + 1 + 4.5 = 29.5, within the band height of 31 set at the end.
    const double ya = 24;
    const double larg = 80;
    resumo.line(5, ya, larg);
    // Mirrors the first line: it ends 5 before the right edge, as the other starts 5 after the
    // left one.
    resumo.line(w - larg - 5, ya, larg);
    report::Text& s1 = resumo.label(5, ya + 1, larg, 4.5, empresa.dados.RazaoSocial);
    s1.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report::Text& s2 = resumo.label(w - larg - 5, ya + 1, larg, 4.5, nomeCliente);
    s2.alignment = Qt::AlignHCenter | Qt::AlignTop;
    resumo.height = ya + 7;
}

// Like the loan receipt, but the column headings go in the title band instead of the column
// header, and there are no signature lines. The summary names the seller and the branch.
TFRel_ComprovanteTransferencia::TFRel_ComprovanteTransferencia(emprestimo::Direcao d, const EmpresaComprovante& empresa,
                                                               const QString& vendedor, const QString& loja,
                                                               const QList<transferencia::LinhaComprovante>& linhas)
    : Linhas({QStringLiteral("QTD"), QStringLiteral("Produto"), QStringLiteral("Descricao"), QStringLiteral("DescricaoGrupo"),
              QStringLiteral("Preco"), QStringLiteral("Total")})
{
    title = d == emprestimo::Direcao::Entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&Linhas);
    cabecalhoComprovante(*this, empresa, true);
    const double w = contentWidth();

    report::Band& tit = titleBand();
    tit.height = 15;
    tit.label(0, 1, 90, 6, title).font = fontePadrao(12, true);
    direitaCompr(tit.system(w - 45, 2, 45, 5, report::SystemData::DateTime));
    struct Col {
        double x, largura;
        const char* texto;
        bool direita;
    };
    // Same positions as the detail fields below; a column moved here must be moved there too.
    const Col cols[] = {{0, 16, "Qtd", true},       {18, 25, "Produto", false}, {44, 65, "Descrição", false},
                        {110, 35, "Grupo", false},  {146, 20, "Preço", true},   {w - 22, 22, "Total", true}};
    for (const Col& c : cols) {
        report::Text& t = tit.label(c.x, 9, c.largura, 4.5, QString::fromUtf8(c.texto));
        t.font = fontePadrao(8, true);
        if (c.direita) direitaCompr(t);
    }
    tit.line(0, 14, w);

    detail().height = 4.5;
    direitaCompr(detail().field(0, 0, 16, 4.5, QStringLiteral("QTD"), QStringLiteral("#,##0.###")));
    detail().field(18, 0, 25, 4.5, QStringLiteral("Produto"));
    detail().field(44, 0, 65, 4.5, QStringLiteral("Descricao"));
    detail().field(110, 0, 35, 4.5, QStringLiteral("DescricaoGrupo"));
    direitaCompr(detail().field(146, 0, 20, 4.5, QStringLiteral("Preco"), QStringLiteral("#,##0.00")));
    direitaCompr(detail().field(w - 22, 0, 22, 4.5, QStringLiteral("Total"), QStringLiteral("#,##0.00")));
    for (const transferencia::LinhaComprovante& l : linhas)
        Linhas.addRow({l.quantidade, l.produto, l.descricao, l.grupo, QVariant::fromValue(l.preco),
                       QVariant::fromValue(l.total().toCurrency(stock::arredondamento::ValorImpresso))});
    // The grand total is worked out by TotalComprovante from the lines themselves; the amounts
    // already converted for the Total column are not added up again.
    const Currency soma = transferencia::TotalComprovante(linhas);

    report::Band& resumo = summary();
    resumo.line(0, 0.5, w);
    // Uses the mask of the Total column so that the sum looks like the figures above it. The font
    // is set on the reference that direitaCompr hands back.
    direitaCompr(resumo.label(w - 40, 1.5, 40, 4.5, report::formatarValor(QVariant::fromValue(soma), QStringLiteral("#,##0.00"))))
        .font = fontePadrao(8, true);
    resumo.label(0, 7, 18, 4.5, QStringLiteral("Vendedor:")).font = fontePadrao(8, true);
    resumo.label(18, 7, 80, 4.5, vendedor);
    resumo.label(100, 7, 12, 4.5, QStringLiteral("Loja:")).font = fontePadrao(8, true);
    resumo.label(112, 7, w - 112, 4.5, loja);
    // The last labels end at 7 + 4.5 = 11.5, so a row added below them needs a larger height.
    resumo.height = 13;
}
