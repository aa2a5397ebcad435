/*
 * Prints a two-part credit report: a block of rows for entries, one for exits, and a summary
 * adding the credit of both. The constructor moves the computed result into the report, and the
 * cells keep pointers into those rows and read them when the report prints. The summary's totals
 * are added up once in the constructor, so rows changed afterwards would alter the footers of the
 * parts but not the summary.
 */
#include "fiscal/URel_CreditoPresumido.h"

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

namespace {
const QString kMascaraCredito = QStringLiteral("#,##0.00");

// Walks the source's own cursor, so it rewinds at the end to leave the first row current for the
// next reader. A source without rows gives zero.
Currency somaCredito(report::MemoryDataSource& fonte, const QString& campo)
{
    Currency total;
    for (fonte.first(); !fonte.eof(); fonte.next()) total += fonte.value(campo).value<Currency>();
    fonte.first();
    return total;
}

struct ColunaCredito {
    double x, w;
    const char* titulo;
    const char* campo;
    // Set for the amounts only: rates are shown per row, and a sum of percentages would mean
    // nothing.
    bool soma;
};

// One part: its caption, column heads, rows and footer of sums.
void parteCredito(report::Report& r, report::MemoryDataSource& fonte, const QString& legenda,
                  const std::vector<ColunaCredito>& colunas)
{
    const double w = r.contentWidth();
    report::SubDetail& s = r.addSubDetail(fonte);
    s.printIfEmpty = true;   // headers and footers also without rows
    s.header.height = 12;
    Negrito(s.header.label(0, 1, 60, 4.5, legenda));
    for (const ColunaCredito& c : colunas)
        Direita(Negrito(s.header.label(c.x, 6.5, c.w, 4.5, QString::fromUtf8(c.titulo))));
    s.header.line(0, 11.3, w);
    s.detail.height = 4.5;
    s.footer.height = 8;
    s.footer.line(0, 0.5, w);
    for (const ColunaCredito& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        // The cell functions run long after this function has returned, so they hold a pointer to
        // the source, which must outlive the report's printing.
        report::MemoryDataSource* f = &fonte;
        Direita(s.detail.expression(c.x, 0, c.w, 4.5, [f, campo] { return f->value(campo); }, kMascaraCredito));
        if (!c.soma) continue;
        report::Sum& soma = r.addSum([f, campo] { return f->value(campo); }, nullptr, &s);
        Direita(Negrito(s.footer.expression(c.x, 1.5, c.w, 4.5, [&soma] { return soma.value(); }, kMascaraCredito)));
    }
}
}

TFRel_CreditoPresumido::TFRel_CreditoPresumido(fiscal::credito::Resultado dados, const report::DadosEmpresa& empresa,
                                               const QDate& inicio, const QDate& fim)
    : m_dados(std::move(dados)), m_empresa({QStringLiteral("RazaoSocial")})
{
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Crédito presumido"), inicio, fim);
    // The company is the master: the body prints once.
    m_empresa.addRow({empresa.RazaoSocial});
    setDataSource(&m_empresa);
    TotalCreditoEntrada = somaCredito(m_dados.entrada, QStringLiteral("Credito"));
    TotalCreditoSaida = somaCredito(m_dados.saida, QStringLiteral("TotalCredito"));

    parteCredito(*this, m_dados.entrada, QStringLiteral("Crédito - entrada:"),
                 {{0, 30, "ICMS entrada", "ICMSEntrada", false},
                  {32, 30, "ICMS saída", "ICMSSaida", false},
                  {64, 40, "Fatura", "Fatura", true},
                  {106, 40, "Total ICMS", "TotalICMSEntrada", true},
                  {148, 40, "Crédito Entrada", "Credito", true}});
    // The field Credito is a rate here and the amount is TotalCredito, while in the entries
    // Credito is the amount itself.
    parteCredito(*this, m_dados.saida, QStringLiteral("Crédito - saída:"),
                 {{0, 30, "Alíquota", "Credito", false},
                  {64, 40, "Fatura", "Faturamento", true},
                  {148, 40, "Crédito Saída", "TotalCredito", true}});

    const double w = contentWidth();
    report::Band& resumo = summary();
    resumo.height = 19;
    resumo.line(0, 1, w);
    const struct {
        const char* rotulo;
        Currency valor;
    } totais[] = {{"Crédito - entrada:", TotalCreditoEntrada},
                  {"Crédito - saída:", TotalCreditoSaida},
                  {"Total:", TotalCreditoEntrada + TotalCreditoSaida}};
    // Three rows at 2.5, 7.5 and 12.5; the last ends at 17, inside the band's 19. Another row
    // needs a taller band.
    double y = 2.5;
    for (const auto& t : totais) {
        Negrito(resumo.label(w - 90, y, 50, 4.5, QString::fromUtf8(t.rotulo)));
        // Copied into the cell, because the array is gone by the time the report prints.
        const Currency valor = t.valor;
        Direita(Negrito(resumo.expression(w - 40, y, 40, 4.5, [valor] { return QVariant::fromValue(valor); },
                                          kMascaraCredito)));
        y += 5;
    }
}
