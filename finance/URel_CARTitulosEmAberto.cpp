/*
 * Builds and previews a landscape A4 list of receivable titles. The constructor lays out the bands
 * once and stores lambdas in them; the titles are read from the data source only when the report
 * prints. Row numbering and the total are therefore running state that moves with the bands. Those
 * lambdas hold the report's own address and the source is passed by pointer, so both must stay in
 * place and alive until printing ends.
 */
#include "finance/URel_CARTitulosEmAberto.h"

#include "core/RelatorioParametros.h"

using report::fontePadrao;

TFRel_CARTitulosEmAberto::TFRel_CARTitulosEmAberto(const report::DadosEmpresa& empresa, report::DataSource& titulos,
                                                   const QString& planoContas, const QString& operacao,
                                                   const QDate& hoje)
    : m_hoje(hoje)
{
    title = QStringLiteral("CAR - Borderô");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    // The source is passed by address, so the caller's object has to outlive the report.
    setDataSource(&titulos);
    report::cabecalhoEmpresa(*this, empresa, title);
    // Read after setPage, so that the width belongs to the paper and margins chosen above.
    const double w = contentWidth();

    // The chosen account and operation under the title; the line numbers
    // start again with each title band.
    report::Band& tit = titleBand();
    tit.height = 20;
    tit.label(0, 9, 40, 5, QStringLiteral("Plano de contas:")).font = fontePadrao(9, true);
    QRLPlanoContas = &tit.label(40, 9, w - 40, 5, planoContas);
    QRLPlanoContas->font = fontePadrao(9);
    tit.label(0, 14, 40, 5, QStringLiteral("Operação financeira:")).font = fontePadrao(9, true);
    QRLOperacao = &tit.label(40, 14, w - 40, 5, operacao);
    QRLOperacao->font = fontePadrao(9);
    // Printing the title again, as in a second run of the same report, restarts the numbering at
    // 1.
    tit.afterPrint = [this](report::Band&) { m_numero = 0; };

    struct Coluna {
        double x, largura;
        const char* cabecalho;
        bool direita;
    };
    // The detail fields below take their position and width from this table by index, so a
    // reordered entry must be followed there too. The last column hangs from the right edge: with
    // a content width of 277 it starts at 249, clear of the days column that ends at 224 + 22 =
    // 246.
    const Coluna colunas[] = {{0, 12, "N.", true},          {15, 22, "Vencimento", false}, {39, 22, "Emissão", false},
                              {63, 32, "Doc.", false},      {97, 85, "Cliente", false},    {184, 38, "CNPJ", false},
                              {224, 22, "Dias de atraso", true}, {w - 28, 28, "Valor", true}};
    report::Band& cab = columnHeader();
    cab.height = 6;
    for (const Coluna& c : colunas) {
        report::Text& t = cab.label(c.x, 0.5, c.largura, 4.5, QString::fromUtf8(c.cabecalho));
        t.font = fontePadrao(8, true);
        // This flag aligns the headings only; the detail columns set their alignment one by one.
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.line(0, 5.5, w);

    report::Band& det = detail();
    det.height = 4.5;
    // Counting after the band has printed is why the number column shows m_numero + 1: the first
    // row prints 0 + 1, then the counter becomes 1 and the second row prints 2.
    det.afterPrint = [this](report::Band&) { ++m_numero; };
    det.expression(colunas[0].x, 0, colunas[0].largura, 4.5, [this] { return QVariant(m_numero + 1); }).alignment =
        Qt::AlignRight | Qt::AlignTop;
    det.field(colunas[1].x, 0, colunas[1].largura, 4.5, QStringLiteral("Vencimento"), QStringLiteral("dd/mm/yyyy"));
    det.field(colunas[2].x, 0, colunas[2].largura, 4.5, QStringLiteral("Emissao"), QStringLiteral("dd/mm/yyyy"));
    det.field(colunas[3].x, 0, colunas[3].largura, 4.5, QStringLiteral("Documento"));
    det.field(colunas[4].x, 0, colunas[4].largura, 4.5, QStringLiteral("NomeCliente"));
    det.field(colunas[5].x, 0, colunas[5].largura, 4.5, QStringLiteral("CGC"));
    det.expression(colunas[6].x, 0, colunas[6].largura, 4.5, [this] {
           const QDate v = field(QStringLiteral("Vencimento")).toDate();
           // A row without a valid due date gets an empty value in place of a number of days.
           return v.isValid() ? QVariant(m_hoje.daysTo(v)) : QVariant();
       }).alignment = Qt::AlignRight | Qt::AlignTop;
    det.field(colunas[7].x, 0, colunas[7].largura, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00")).alignment =
        Qt::AlignRight | Qt::AlignTop;

    // The total of the values printed, summed exactly.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); });
    report::Band& resumo = summary();
    resumo.height = 7;
    resumo.line(w - 70, 0.5, 70);
    resumo.label(w - 70, 1.5, 40, 5, QStringLiteral("Valor Total:")).font = fontePadrao(9, true);
    // The lambda keeps a reference to the sum held by the report and reads it when the summary
    // prints, after the rows have been added.
    QRLTotal = &resumo.expression(w - 30, 1.5, 30, 5, [&soma] { return QVariant::fromValue(soma.total); },
                                  QStringLiteral("#,##0.00"));
    QRLTotal->font = fontePadrao(9, true);
    QRLTotal->alignment = Qt::AlignRight | Qt::AlignTop;
    pageFooter().height = 0;
}

namespace finance {

void VisualizarBorderoCAR(db::Database& banco, report::MemoryDataSource& titulos, const QString& planoContas,
                          const QString& operacao, QWidget* pai)
{
    // The report lives on the stack, so it exists only until MostrarPrevia returns.
    TFRel_CARTitulosEmAberto r(core::DadosEmpresaRelatorio(banco), titulos, planoContas, operacao,
                               QDate::currentDate());
    core::MostrarPrevia(r, pai);
}

}
