/*
 * Lays out the cheque itself and the copy kept of it, and turns a printer index into a printer
 * name. Both reports are built whole in their constructors from the values passed in: no data
 * source is set, and all text goes into the title and summary bands. The labels with variable text
 * are also stored in public pointers, so a caller can still reach them once the report is built.
 */
#include "finance/URelCheque.h"

#include "core/Rotinas.h"
#include "finance/ChequeTexto.h"
#include "platform/format/Formato.h"

#include <QPrinterInfo>

namespace finance {

// The index counts in the order Qt lists the printers at the moment of the call, so it can point
// elsewhere once printers are added or removed. With two printers, 1 gives the second name, while
// 2 and -1 give an empty string.
QString ImpressoraPorIndice(int indice)
{
    const QStringList nomes = QPrinterInfo::availablePrinterNames();
    return indice >= 0 && indice < nomes.size() ? nomes.at(indice) : QString();
}

}

namespace {
// Returns the label by reference so that callers can keep its address or change its alignment or
// visibility afterwards.
report::Text& rotuloCheque(report::Band& b, double x, double y, double w, const QString& t, double pontos = 10,
                           bool negrito = false)
{
    report::Text& r = b.label(x, y, w, 6, t);
    r.font = report::fontePadrao(pontos, negrito);
    return r;
}
}

TFRel_Cheque::TFRel_Cheque(Currency valor, const QString& nominal, const QDate& data)
{
    title = QStringLiteral("Cheque");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    // Figures and words are both made from this one value, so they cannot disagree on the page.
    const Currency v = finance::ValorCheque(valor);
    const QString w = finance::ExtensoCheque(v, finance::FormaCheque::Previsoes1);
    report::Band& b = summary();
    b.height = 90;
    QRLValor = &rotuloCheque(b, 150, 5, 60, QStringLiteral("##") + formato::Format(QStringLiteral("%n"), {QVariant::fromValue(v)})
                                                    + QStringLiteral("##"), 11, true);
    // The words are cut by character count, not at spaces: 0 to 54 here, 55 to 109 on the line
    // below. A text of 70 characters gives 55 and 15; one of 55 or fewer leaves the second line
    // empty.
    QRLExtenso01 = &rotuloCheque(b, 20, 18, 190, w.mid(0, 55));
    QRLExtenso02 = &rotuloCheque(b, 5, 26, 205, w.mid(55, 55));
    QRLNominal = &rotuloCheque(b, 15, 36, 190, nominal);
    rotuloCheque(b, 60, 46, 50, QStringLiteral("Local"));
    QRLDia = &rotuloCheque(b, 115, 46, 12, formato::FormatDateTime(QStringLiteral("dd"), data));
    QRLMes = &rotuloCheque(b, 130, 46, 40, formato::FormatDateTime(QStringLiteral("mmmm"), data));
    QRLano = &rotuloCheque(b, 175, 46, 12, formato::FormatDateTime(QStringLiteral("yy"), data));
}

TFRel_CopiaCheque::TFRel_CopiaCheque(const finance::DadosCopiaCheque& d)
{
    title = QStringLiteral("Cópia de cheque");
    setPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    const double w = contentWidth();
    report::Band& cab = titleBand();
    cab.height = 62;
    cab.line(0, 0, w);
    QRLValor = &rotuloCheque(cab, w - 60, 3, 60, formato::Format(QStringLiteral("%m"), {QVariant::fromValue(d.valor)}), 11, true);
    QRLValor->alignment = Qt::AlignRight | Qt::AlignTop;
    QRLExtenso = &cab.label(0, 11, w, 10, finance::ExtensoValor(d.valor));
    QRLExtenso->font = report::fontePadrao(10);
    QRLExtenso->wordWrap = true;
    QRLNominal = &rotuloCheque(cab, 0, 22, w - 95, d.nominal);
    QRLData = &rotuloCheque(cab, w - 95, 22, 95, d.data);
    QRLData->alignment = Qt::AlignRight | Qt::AlignTop;
    rotuloCheque(cab, 0, 31, 40, QStringLiteral("Cópia de cheque nº:"), 10, true);
    QRLDocumento = &rotuloCheque(cab, 40, 31, 40, d.documento);
    rotuloCheque(cab, 90, 31, 15, QStringLiteral("Banco:"), 10, true);
    QRLOperacao = &rotuloCheque(cab, 105, 31, w - 105, d.operacao);
    // Caption and text hide on the same test; the rows below have fixed positions and do not move
    // up.
    rotuloCheque(cab, 0, 39, 25, QStringLiteral("Histórico:"), 10, true).visible = !d.historicoGeral.isEmpty();
    QRLHistoricoGeral = &cab.label(25, 39, w - 25, 12, d.historicoGeral);
    QRLHistoricoGeral->font = report::fontePadrao(10);
    QRLHistoricoGeral->wordWrap = true;
    QRLHistoricoGeral->visible = !d.historicoGeral.isEmpty();
    // Headings and the columns in the summary band share these offsets, which keeps them aligned.
    const double c1 = 0, c2 = 70, c3 = 100, c4 = 130;
    rotuloCheque(cab, c1, 54, 70, QStringLiteral("Referente:"), 9, true);
    rotuloCheque(cab, c2, 54, 30, QStringLiteral("Documento"), 9, true);
    rotuloCheque(cab, c3, 54, 28, QStringLiteral("Valor"), 9, true).alignment = Qt::AlignRight | Qt::AlignTop;
    rotuloCheque(cab, c4, 54, w - c4, QStringLiteral("Plano de contas"), 9, true);
    cab.line(0, 60, w);

    // Each line adds one entry to all four lists, even an empty one, so entry n of every column
    // belongs to the same line. Skipping blanks would shift the later entries of that column up.
    QStringList hist, docs, valores, despesas;
    for (const finance::LinhaCopiaCheque& l : d.linhas) {
        hist << l.historico;
        docs << l.documento;
        valores << l.valor;
        despesas << l.despesa;
    }
    report::Band& det = summary();
    det.height = 8;
    // Joins one list into a single multi-line text. The text stretches because its nominal height
    // of 5 does not depend on the number of lines.
    const auto coluna = [&](double x, double largura, const QStringList& linhas) {
        report::Text& t = det.label(x, 1, largura, 5, linhas.join(u'\n'));
        t.font = report::fontePadrao(9);
        t.stretch = true;
        return &t;
    };
    QRLHistorico = coluna(c1, 70, hist);
    QRLDocumento2 = coluna(c2, 30, docs);
    QRLValor2 = coluna(c3, 28, valores);
    QRLValor2->alignment = Qt::AlignRight | Qt::AlignTop;
    QRLDespesa = coluna(c4, w - c4, despesas);
}
