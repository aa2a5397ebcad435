/*
 * Lays out a voucher that is filled in between construction and printing. Rows go into
 * CDSComprovanteBaixaCAR through AdicionarLinha, while date, observations and total are captions
 * of labels that the constructor creates empty and the Definir methods write through kept
 * pointers. Those calls may come in any order. The total is not worked out from the rows; the
 * caller supplies it.
 */
#include "receivables/URel_ComprovanteBaixaCAR.h"

#include "platform/format/Formato.h"

using report::fontePadrao;
using report::px;

TFRel_ComprovanteBaixaCAR::TFRel_ComprovanteBaixaCAR(const QString& numero, const report::DadosEmpresa& empresa)
    : CDSComprovanteBaixaCAR({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Cliente"),
                              QStringLiteral("Valor")})
{
    title = QStringLiteral("Comprovante de baixa");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&CDSComprovanteBaixaCAR);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();

    // The title band of this voucher: date at the left, the title in the
    // middle, the moment of printing and the number at the right, and the
    // observations on the last line (growing with their text).
    report::Band& tit = titleBand();
    // Emptied before the labels are made, because pointers to some of them are kept: clearing
    // afterwards would leave QRLData, QRLNumeracao and QRLObservacoes pointing at removed items.
    tit.items.clear();
    tit.height = px(63);
    // Stays blank unless DefinirData is called before printing.
    QRLData = &tit.label(0, 2, 40, 5, {});
    QRLData->font = fontePadrao(10, true);
    report::Text& nome = tit.label(40, 1, w - 80, 6, title);
    nome.font = fontePadrao(12, true);
    nome.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report::Text& quando = tit.system(w - 45, 1, 45, 4.5, report::SystemData::DateTime);
    quando.alignment = Qt::AlignRight | Qt::AlignTop;
    QRLNumeracao = &tit.label(w - 45, 6, 45, 5, numero);
    QRLNumeracao->font = fontePadrao(10, true);
    QRLNumeracao->alignment = Qt::AlignRight | Qt::AlignTop;
    tit.label(0, 11.5, 10, 4.5, QStringLiteral("Obs:")).font = fontePadrao(8, true);
    QRLObservacoes = &tit.label(10, 11.5, w - 10, 4.5, {});
    QRLObservacoes->wordWrap = true;
    QRLObservacoes->stretch = true;

    report::Band& cab = columnHeader();
    cab.height = 6;
    for (auto [x, largura, texto] : {std::tuple{0.0, 25.0, "Vencimento"}, std::tuple{27.0, 40.0, "Documento"},
                                     std::tuple{70.0, 90.0, "Cliente"}})
        cab.label(x, 0.5, largura, 4.5, QString::fromLatin1(texto)).font = fontePadrao(8, true);
    report::Text& cv = cab.label(w - 30, 0.5, 30, 4.5, QStringLiteral("Valor"));
    cv.font = fontePadrao(8, true);
    cv.alignment = Qt::AlignRight | Qt::AlignTop;
    cab.line(0, 5.5, w);

    detail().height = 4.5;
    detail().field(0, 0, 25, 4.5, QStringLiteral("Vencimento"), QStringLiteral("dd/mm/yyyy"));
    detail().field(27, 0, 40, 4.5, QStringLiteral("Documento"));
    // Starting at 70 with width w - 102, the name ends at w - 32, which leaves a gap of 2 before
    // the Valor column. A long name wraps and stretches downwards instead of running into the
    // amount.
    report::Text& cliente = detail().field(70, 0, w - 102, 4.5, QStringLiteral("Cliente"));
    cliente.wordWrap = true;
    cliente.stretch = true;
    detail().field(w - 30, 0, 30, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00")).alignment =
        Qt::AlignRight | Qt::AlignTop;

    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(w - 40, 0.5, 40);
    QRLTotal = &resumo.label(w - 40, 1.5, 40, 5, {});
    QRLTotal->font = fontePadrao(9, true);
    QRLTotal->alignment = Qt::AlignRight | Qt::AlignTop;
    pageFooter().height = 0;
}

void TFRel_ComprovanteBaixaCAR::AdicionarLinha(const QDate& vencimento, const QString& documento, const QString& cliente,
                                               Currency valor)
{
    // The row keeps the amount at the two decimals that print, so any fraction of a cent is gone
    // from the data source too.
    CDSComprovanteBaixaCAR.addRow({vencimento, documento, cliente, QVariant::fromValue(valor.rounded(2))});
}

void TFRel_ComprovanteBaixaCAR::DefinirData(const QDate& data)
{
    QRLData->caption = formato::FormatDateTime(QStringLiteral("dd/mm/yyyy"), data);
}

void TFRel_ComprovanteBaixaCAR::DefinirObservacoes(const QString& observacoes) { QRLObservacoes->caption = observacoes; }

// Replaces the caption, so a second call overwrites the first. Nothing compares `total` with the
// rows: for the voucher to add up, the caller has to pass the sum of the amounts as AdicionarLinha
// rounds them.
void TFRel_ComprovanteBaixaCAR::DefinirTotal(Currency total)
{
    QRLTotal->caption = formato::FormatFloat(QStringLiteral("#,##0.00"), total);
}
