/*
 * Lays out the entries total as bands of closures: while the report prints, the columns read the
 * current row of m_linhas, and the detail band then adds that row to the running sums. The sums
 * are held exact in the private fields and rounded to cents in the public ones, which the summary
 * prints. Printing the title clears both, so a second run does not add to the first. The closures
 * capture `this`, so the report has to stay where it was built.
 */
#include "stock/URel_TotalEntradas.h"

#include "fiscal/RelatoriosFiscais.h"
#include "stock/Arredondamentos.h"

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

TFRel_TotalEntradas::TFRel_TotalEntradas(report::MemoryDataSource linhas, const report::DadosEmpresa& empresa,
                                         const QDate& inicio, const QDate& fim, std::optional<int> aliquotaIS,
                                         bool analitico)
    : m_linhas(std::move(linhas))
{
    QList<core::Restricao> restricoes;
    // The test is whether a rate was given, not its value, so a rate of 0 is still listed among
    // the restrictions.
    if (aliquotaIS) restricoes.append({QStringLiteral("Aliquota IS:"), QString::number(*aliquotaIS)});
    fiscal::relatorios::IniciarLayout(*this, empresa,
                                      analitico ? QStringLiteral("Fiscal - total de entradas")
                                                : QStringLiteral("Fiscal - total de entradas (sintético)"),
                                      inicio, fim, restricoes);
    setDataSource(&m_linhas);
    const double w = contentWidth();
    titleBand().afterPrint = [this](report::Band&) {
        TotalICMS = TotalFatura = TotalBC = Currency();
        m_icms = m_fatura = m_bc = Exact();
        TotalQtd = 0;
    };
    const auto campo = [this](const char* n) { return m_linhas.value(QString::fromLatin1(n)); };
    // The sums come exact; each printed amount is rounded once to cents.
    const auto exato = [campo](const char* n) { return campo(n).value<Exact>(); };
    const auto centavos = [](const Exact& v) { return QVariant::fromValue(v.toCurrency(stock::arredondamento::ValorImpresso)); };
    const auto fatura = [exato] { return exato("TotalVenda"); };
    // The base is the invoice value less its reduction: 100.00 reduced by 30.00 prints 70.00. The
    // ICMS is reduced in the same way, by its own field.
    const auto bc = [exato] { return exato("TotalVenda") - exato("ReducaoBase"); };
    const auto icms = [exato] { return exato("TotalICMS") - exato("ReducaoBaseICMS"); };
    const QString moeda = QStringLiteral("#,##0.00");
    struct ColunaTE {
        double x, w;
        const char* titulo;
        std::function<QVariant()> valor;
        QString mascara;
    };
    // The synthetic layout gives the document's room to the description.
    const double doc = analitico ? 20 : 0;
    QList<ColunaTE> colunas;
    colunas << ColunaTE{0, 18, "Código", [campo] { return campo("Produto"); }, {}}
            << ColunaTE{19, 58 - doc, "Descrição do produto", [campo] { return campo("Descricao"); }, {}};
    if (analitico) colunas << ColunaTE{58, 19, "Doc.", [campo] { return campo("Documento"); }, {}};
    colunas << ColunaTE{78, 17, "NCM", [campo] { return campo("CF"); }, {}}
            << ColunaTE{96, 17, "Qtd.", [campo] { return campo("TotalDasVendas"); }, QStringLiteral("#,##0.###")}
            << ColunaTE{114, 20, "Fatura", [fatura, centavos] { return centavos(fatura()); }, moeda}
            << ColunaTE{135, 20, "BC", [bc, centavos] { return centavos(bc()); }, moeda}
            << ColunaTE{156, 18, "ICMS", [icms, centavos] { return centavos(icms()); }, moeda}
            << ColunaTE{175, w - 175, "Custo", [campo] { return campo("Custo"); }, moeda};
    columnHeader().height = 5.5;
    detail().height = 4.2;
    for (const ColunaTE& c : colunas) {
        report::Text& t = Negrito(columnHeader().label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = detail().expression(c.x, 0, c.w, 4.2, c.valor, c.mascara);
        if (c.x >= 96) {
            Direita(t);
            Direita(v);
        }
    }
    columnHeader().line(0, 5.2, w);
    // Uses the same closures as the cells, so what is summed is what was printed, before rounding.
    // Three rows of 1.004 print as 1.00 each, but their sum of 3.012 prints as 3.01, not 3.00.
    detail().afterPrint = [this, fatura, bc, icms, campo](report::Band&) {
        m_icms += icms();
        m_fatura += fatura();
        m_bc += bc();
        TotalICMS = m_icms.toCurrency(stock::arredondamento::ValorImpresso);
        TotalFatura = m_fatura.toCurrency(stock::arredondamento::ValorImpresso);
        TotalBC = m_bc.toCurrency(stock::arredondamento::ValorImpresso);
        TotalQtd += campo("TotalDasVendas").toDouble();
    };
    summary().height = 8;
    summary().line(0, 1, w, 0.3);
    Negrito(summary().label(40, 2.5, 40, 4.5, QStringLiteral("Totais:")));
    // The total cells repeat the x and width of their columns above; a column moved there has to
    // be moved here too. They read the fields through closures because the sums are still zero
    // while the layout is being built.
    Direita(Negrito(summary().expression(96, 2.5, 17, 4.5, [this] { return QVariant(TotalQtd); },
                                         QStringLiteral("#,##0.###"))));
    Direita(Negrito(summary().expression(114, 2.5, 20, 4.5, [this] { return QVariant::fromValue(TotalFatura); }, moeda)));
    Direita(Negrito(summary().expression(135, 2.5, 20, 4.5, [this] { return QVariant::fromValue(TotalBC); }, moeda)));
    Direita(Negrito(summary().expression(156, 2.5, 18, 4.5, [this] { return QVariant::fromValue(TotalICMS); }, moeda)));
}
