/*
 * Lays out a voucher whose rows arrive after construction. The constructor sets up the bands,
 * binds the report to CDSParcelas and registers a sum; the caller then adds one row per instalment
 * with AdicionarLinha before printing. Since no row exists while the layout is built, the detail
 * fields are bound by name and the total by an expression, both resolved at print time.
 */
#include "receivables/URel_ComprovParcelamento.h"

#include "platform/format/Formato.h"

using report::fontePadrao;
using report::px;

TFRel_ComprovParcelamento::TFRel_ComprovParcelamento(const report::DadosEmpresa& empresa, const QDate& emissao,
                                                     const QString& cliente, const QString& tituloOrigem)
    : CDSParcelas({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Cheque"), QStringLiteral("Valor")})
{
    title = QStringLiteral("Comprovante de Parcelamento");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&CDSParcelas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();

    report::Band& tit = titleBand();
    // cabecalhoEmpresa has already run on this report; whatever the title band holds by then is
    // dropped, so that only the items below remain. Clearing any later would remove these too.
    tit.items.clear();
    tit.height = px(70);
    report::Text& nome = tit.label(0, 1, w, 6, title);
    nome.font = fontePadrao(12, true);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    tit.label(0, 8, 18, 4.5, QStringLiteral("Emissão:")).font = fontePadrao(8, true);
    tit.label(18, 8, 30, 4.5, formato::FormatDateTime(QStringLiteral("dd/mm/yyyy"), emissao));
    tit.label(w - 40, 8, 12, 4.5, QStringLiteral("Hora:")).font = fontePadrao(8, true);
    tit.system(w - 28, 8, 28, 4.5, report::SystemData::Time);
    tit.label(0, 13, 18, 4.5, QStringLiteral("Cliente:")).font = fontePadrao(8, true);
    tit.label(18, 13, w - 18, 4.5, cliente);
    tit.label(0, 18, 30, 4.5, QStringLiteral("Título de Origem:")).font = fontePadrao(8, true);
    tit.label(30, 18, w - 30, 4.5, tituloOrigem);

    report::Band& cab = columnHeader();
    cab.height = 6;
    // fromLatin1 suits these plain ASCII heads; an accented one would need QStringLiteral, as
    // "Título de Origem:" above uses.
    for (auto [x, largura, texto] : {std::tuple{0.0, 25.0, "Vencimento"}, std::tuple{27.0, 50.0, "Documento"},
                                     std::tuple{80.0, 40.0, "Cheque"}})
        cab.label(x, 0.5, largura, 4.5, QString::fromLatin1(texto)).font = fontePadrao(8, true);
    report::Text& cv = cab.label(w - 30, 0.5, 30, 4.5, QStringLiteral("Valor"));
    cv.font = fontePadrao(8, true);
    cv.alignment = Qt::AlignRight | Qt::AlignTop;
    cab.line(0, 5.5, w);

    detail().height = 4.5;
    detail().field(0, 0, 25, 4.5, QStringLiteral("Vencimento"), QStringLiteral("dd/mm/yyyy"));
    detail().field(27, 0, 50, 4.5, QStringLiteral("Documento"));
    detail().field(80, 0, 40, 4.5, QStringLiteral("Cheque"));
    detail().field(w - 30, 0, 30, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00")).alignment =
        Qt::AlignRight | Qt::AlignTop;

    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); });
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(w - 60, 0.5, 60);
    resumo.label(w - 60, 1.5, 20, 4.5, QStringLiteral("Total:")).font = fontePadrao(8, true);
    // Read through an expression because no row has been summed yet. `soma` refers to the object
    // returned by addSum, not to a local copy, so that object has to live as long as the report.
    report::Text& total = resumo.expression(w - 35, 1.5, 35, 4.5, [&soma] { return soma.value(); }, QStringLiteral("#,##0.00"));
    total.font = fontePadrao(8, true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
    pageFooter().height = 0;
}

void TFRel_ComprovParcelamento::AdicionarLinha(const QDate& vencimento, const QString& documento, const QString& cheque,
                                               Currency valor)
{
    // Rounded before storing, so the total adds the same amounts that print: two rows of 10.004
    // give 10.00 each and 20.00 in all, not 20.01.
    CDSParcelas.addRow({vencimento, documento, cheque, QVariant::fromValue(valor.rounded(2))});
}
