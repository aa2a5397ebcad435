/*
 * Lays out the cash receipt wholly in the constructor, as fixed texts in the summary band; no data
 * source is set, so the wording comes ready in the given TextoRecibo.
 */
#include "finance/UReciboCaixa.h"

TFReciboCaixa::TFReciboCaixa(const report::DadosEmpresa& empresa, const finance::TextoRecibo& recibo)
{
    title = QStringLiteral("Recibo");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);

    const double w = contentWidth();
    report::Band& corpo = summary();
    corpo.height = 70;
    Memo = &corpo.label(10, 10, w - 20, 30, recibo.texto);
    Memo->font = report::fontePadrao(11);
    Memo->wordWrap = true;
    Memo->stretch = true;
    Memo->alignment = Qt::AlignJustify | Qt::AlignTop;
    // Line and signer share one centre: with w = 190, meio is 95, the line spans 45 to 145 and the
    // label 35 to 155.
    const double meio = w / 2;
    corpo.line(meio - 50, 55, 100);
    qrlblHistorico = &corpo.label(meio - 60, 56, 120, 5, recibo.assinante);
    qrlblHistorico->font = report::fontePadrao(10);
    qrlblHistorico->alignment = Qt::AlignHCenter | Qt::AlignTop;
}
