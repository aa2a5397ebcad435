/*
 * Prints billed documents by state, with a total per state and one for the whole report. One table
 * of columns drives both the group header and the detail row, so titles and values share position
 * and width. The rows come ready in `fonte`, which is used by address and not copied: the caller
 * must keep it alive until printing is over.
 */
#include "sales/URel_FaturamentoResumidoUF.h"

#include "platform/report/CabecalhoEmpresa.h"

TFRel_FaturamentoResumidoUF::TFRel_FaturamentoResumidoUF(report::MemoryDataSource& fonte,
                                                         const report::DadosEmpresa& empresa, const QDate& inicio,
                                                         const QDate& fim, const QList<core::Restricao>& restricoes)
{
    using report::fontePadrao;
    title = QStringLiteral("Faturamento discriminado por UF");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&fonte);
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim, restricoes);

    const double w = contentWidth();
    const QString mascara = QStringLiteral("#,##0.00");
    struct Coluna {
        double x, largura;
        const char* titulo;
        const char* campo;
        const char* mascara;
    };
    // Positions and widths are in millimetres, and the last column ends at 172 + 18 = 190, the
    // full width between the margins. A null mask prints the field as it is.
    static const Coluna colunas[] = {
        {0, 17, "Doc.", "Documento", nullptr},         {18, 19, "Pedido", "Pedido", nullptr},
        {38, 10, "Cód.", "Cliente", nullptr},          {49, 38, "Nome", "NomeCliente", nullptr},
        {88, 28, "Recebimento", "DescricaoFaturador", nullptr},
        {117, 16, "Emissão", "Emissao", "dd/mm/yyyy"}, {134, 18, "Fatura", "Fatura", "#,##0.00"},
        {153, 18, "Icms Subst.", "ICMSubstValor", "#,##0.00"}, {172, 18, "Descontos", "Descontos", "#,##0.00"},
    };

    report::Group& g = addGroup(QStringLiteral("UF"));
    g.header.height = 11;
    g.header.label(0, 1, 10, 4.5, QStringLiteral("UF:")).font = fontePadrao(9, true);
    g.header.field(10, 1, 20, 4.5, QStringLiteral("UF")).font = fontePadrao(9, true);
    detail().height = 4.2;
    for (const Coluna& c : colunas) {
        // A mask starting with '#' marks a number and aligns title and value to the right;
        // "dd/mm/yyyy" does not, so the date stays on the left.
        const bool numero = c.mascara && QString::fromLatin1(c.mascara).startsWith(u'#');
        report::Text& t = g.header.label(c.x, 6, c.largura, 4.5, QString::fromUtf8(c.titulo));
        t.font = fontePadrao(7.5, true);
        report::Text& v = detail().field(c.x, 0, c.largura, 4.2, QString::fromLatin1(c.campo),
                                         c.mascara ? QString::fromLatin1(c.mascara) : QString());
        v.font = fontePadrao(7.5);
        if (numero) t.alignment = v.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    g.header.line(0, 10.5, w);

    // The sum tied to `g` serves the state's footer, the one without a group serves the grand
    // total.
    report::Sum& porEstado = addSum([this] { return field(QStringLiteral("Fatura")); }, &g);
    report::Sum& geral = addSum([this] { return field(QStringLiteral("Fatura")); });
    // Inside the expression `soma` refers to the Sum itself and not to this parameter, so it still
    // holds when the band prints. The amount ends at 128 + 24 = 152, the right edge of the
    // "Fatura" column.
    const auto total = [&](report::Band& banda, const QString& legenda, report::Sum& soma) {
        banda.height = 6.5;
        banda.line(88, 0.5, w - 88);
        banda.label(88, 1.5, 40, 4.5, legenda).font = fontePadrao(8, true);
        report::Text& t = banda.expression(128, 1.5, 24, 4.5, [&soma] { return soma.value(); }, mascara);
        t.font = fontePadrao(8, true);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    };
    total(g.footer, QStringLiteral("Total da UF:"), porEstado);
    total(summary(), QStringLiteral("Total geral:"), geral);
}
