/*
 * Lays out a payment receipt in two forms: one copy whose text can grow, and two fixed copies on
 * the same page. Small helpers draw what both forms share, and the larger blocks take a top
 * position and a width, so they can be placed at different heights of a band. TFReciboCAR chains
 * bands with child(), which lets long text push down what follows. TFReciboCAR2 sets each line at
 * a fixed position and repeats the whole receipt in the page header and the page footer.
 */
#include "receivables/UReciboCAR.h"

#include "core/Componentes.h"
#include "platform/format/Formato.h"

using report::fontePadrao;

namespace receivables {

QString ValorPorExtensoRecibo(Currency v)
{
    TExtenso e;
    // Rounded to cents before becoming a double, so the words are built from the same amount that
    // valorRecibo prints in figures.
    e.setValor(v.rounded(2).toDouble());
    return e.Extenso();
}

QString DataPorExtensoRecibo(const QDate& d)
{
    // The inner quotes make "de" literal text; without them its d would be read as the day, like
    // the first letter of the pattern.
    return formato::FormatDateTime(QStringLiteral("d \"de\" mmmm \"de\" yyyy"), d);
}

}

namespace {

// Both receipt classes use these texts, so a change of wording here reaches all the copies.
const QString kTextoRecebi = QStringLiteral("Recebi(emos) de ");
const QString kTextoQuantia = QStringLiteral("a quantia de ");
const QString kTextoReferente = QStringLiteral("referente a quitação do documento de nº");
const QString kTextoVencimento = QStringLiteral(", com vencimento em");
const QString kTextoQuitacao = QStringLiteral("por este recibo dou(amos) quitação.");

QString valorRecibo(Currency v) { return formato::Format(QStringLiteral("%n"), {QVariant::fromValue(v.rounded(2))}); }

// Returns the text held by the band, so callers can go on to set alignment, wrapping or italics.
// TFReciboCAR keeps pointers to some of these while adding more labels, which relies on the band
// not moving its texts.
report::Text& rotuloRecibo(report::Band& b, double x, double y, double w, const QString& t, double pontos = 10,
                           bool negrito = false)
{
    report::Text& r = b.label(x, y, w, 5.5, t);
    r.font = fontePadrao(pontos, negrito);
    return r;
}

// The company lines of a receipt from `y`: the name (bold, italic,
// underlined), the address, the tax numbers and e-mail, and the page.
void empresaRecibo(report::Band& b, double y, double w, const report::DadosEmpresa& e, const QString& rotuloIE)
{
    // The name stops 35 short of the right edge, the width given to the page number on the same
    // line.
    report::Text& nome = rotuloRecibo(b, 0, y, w - 35, e.RazaoSocial, 12, true);
    nome.font.setItalic(true);
    nome.font.setUnderline(true);
    report::Text& pagina = b.system(w - 35, y, 35, 5, report::SystemData::PageNumber, QStringLiteral("Página: "));
    pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    rotuloRecibo(b, 0, y + 6, w, QStringList{e.Endereco, e.Bairro, e.Cidade, e.UF}.join(QStringLiteral(" - ")), 9);
    // A single arg call with all the strings replaces the markers in one pass, so a "%1" inside
    // the company's data is not taken for a marker.
    rotuloRecibo(b, 0, y + 11, w,
                 QStringLiteral("CNPJ: %1    %2 %3    EMail: %4").arg(e.CGC, rotuloIE, e.Inscricao, e.Email), 9);
    b.line(0, y + 17, w, 0.3);
}

// "Recibo" in the middle and the moment of printing at the right.
void tituloRecibo(report::Band& b, double y, double w)
{
    report::Text& t = rotuloRecibo(b, 0, y, w, QStringLiteral("Recibo"), 14, true);
    t.font.setItalic(true);
    t.font.setUnderline(true);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
    report::Text& quando = b.system(w - 45, y + 1, 45, 5, report::SystemData::DateTime);
    quando.alignment = Qt::AlignRight | Qt::AlignTop;
}

// The signature line with the company's name under it, at `y`.
void assinaturaRecibo(report::Band& b, double y, double w, const QString& razaoSocial)
{
    b.line(w / 2 - 60, y, 120);
    rotuloRecibo(b, 0, y + 1, w, razaoSocial).alignment = Qt::AlignHCenter | Qt::AlignTop;
}

}

TFReciboCAR::TFReciboCAR(const report::DadosEmpresa& empresa, const receivables::DadosRecibo& d)
{
    title = QStringLiteral("Recibo");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    const double w = contentWidth();
    report::Band& cab = pageHeader();
    // empresaRecibo draws its closing rule at y + 17, so 19 leaves a small gap under it.
    cab.height = 19;
    empresaRecibo(cab, 0, w, empresa, QStringLiteral("Inscrição:"));
    report::Band& tit = titleBand();
    tit.height = 14;
    tituloRecibo(tit, 3, w);

    // The text of the receipt: each part that may run over several lines
    // is a band of its own, so the next one follows it.
    report::Band& corpo = summary();
    corpo.height = 24;
    rotuloRecibo(corpo, 0, 2, w, kTextoRecebi + d.nome);
    rotuloRecibo(corpo, 0, 10, 25, kTextoQuantia);
    QRLValor = &rotuloRecibo(corpo, 25, 10, 28, valorRecibo(d.valor), 10, true);
    QRLExtenso = &rotuloRecibo(corpo, 55, 10, w - 55, QStringLiteral("(") + receivables::ValorPorExtensoRecibo(d.valor) +
                                                         QStringLiteral(")"));
    QRLExtenso->wordWrap = true;
    QRLExtenso->stretch = true;
    report::Band& docs = corpo.child();
    docs.height = 8;
    rotuloRecibo(docs, 0, 1, 75, kTextoReferente);
    QRLDocumento = &rotuloRecibo(docs, 75, 1, w - 75, d.documentos, 10, true);
    QRLDocumento->wordWrap = true;
    QRLDocumento->stretch = true;
    report::Band& fim = docs.child();
    fim.height = 60;
    rotuloRecibo(fim, 0, 1, 38, kTextoVencimento);
    rotuloRecibo(fim, 38, 1, 40, formato::DataBR(d.vencimento), 10, true);
    rotuloRecibo(fim, 0, 9, w, kTextoQuitacao);
    QRLData = &rotuloRecibo(fim, 0, 22, w, receivables::DataPorExtensoRecibo(d.hoje));
    QRLData->alignment = Qt::AlignRight | Qt::AlignTop;
    assinaturaRecibo(fim, 45, w, empresa.RazaoSocial);
}

TFReciboCAR2::TFReciboCAR2(const report::DadosEmpresa& empresa, const receivables::DadosRecibo& d)
{
    title = QStringLiteral("Recibo");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    const double w = contentWidth();
    // One whole receipt in the page header and another in the page footer.
    auto via = [&](report::Band& b, const QString& rotuloIE) {
        // In millimetres, two bands of 128 take 256 of the 277 that A4 leaves between margins of
        // 10, so there is little room to make a copy taller.
        b.height = 128;
        empresaRecibo(b, 0, w, empresa, rotuloIE);
        tituloRecibo(b, 21, w);
        rotuloRecibo(b, 0, 34, w, kTextoRecebi + d.nome);
        rotuloRecibo(b, 0, 42, 25, kTextoQuantia);
        rotuloRecibo(b, 25, 42, 28, valorRecibo(d.valor), 10, true);
        report::Text& extenso = rotuloRecibo(b, 55, 42, w - 55, QStringLiteral("(") +
                                                                  receivables::ValorPorExtensoRecibo(d.valor) +
                                                                  QStringLiteral(")"));
        extenso.wordWrap = true;
        // Room for wrapped text without stretching, because the lines below sit at fixed positions
        // and would not move: 42 + 11 ends at 53, just above the next line at 55.
        extenso.rect.setHeight(11);
        rotuloRecibo(b, 0, 55, 75, kTextoReferente);
        rotuloRecibo(b, 75, 55, w - 75, d.documentos, 10, true);
        rotuloRecibo(b, 0, 63, 38, kTextoVencimento);
        rotuloRecibo(b, 38, 63, 40, formato::DataBR(d.vencimento), 10, true);
        rotuloRecibo(b, 0, 71, w, kTextoQuitacao);
        rotuloRecibo(b, 0, 84, w, receivables::DataPorExtensoRecibo(d.hoje)).alignment = Qt::AlignRight | Qt::AlignTop;
        assinaturaRecibo(b, 106, w, empresa.RazaoSocial);
    };
    // The two copies differ only in the label printed before e.Inscricao.
    via(pageHeader(), QStringLiteral("IE:"));
    via(pageFooter(), QStringLiteral("Inscrição:"));
}
