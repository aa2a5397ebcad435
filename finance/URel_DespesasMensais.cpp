/*
 * Turns a ready twelve-month expense table into a landscape A4 report. The constructor first
 * copies the table into an in-memory source with one field per month, then binds the detail band
 * to those fields by name. The totals in the summary come from the table itself and are not added
 * up from the printed rows. The entry function reads the table, builds the report and passes it to
 * the caller's function or to the preview.
 */
#include "finance/URel_DespesasMensais.h"

#include "core/RelatorioParametros.h"

namespace finance {

namespace dm = despesasmensais;

namespace {

constexpr double kLinhaDM = 4;
const char* const kValorDM = "#,##0.00";

// Gives M0 for the first month up to M11 for the last. Both the source's fields and the detail
// columns get their names here, so the two cannot drift apart.
QString campoMesDM(int i) { return QStringLiteral("M%1").arg(i); }

}

TFRel_DespesasMensais::TFRel_DespesasMensais(const dm::Tabela& tabela, const report::DadosEmpresa& empresa)
{
    title = QStringLiteral("DRE mensais");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    QStringList campos{QStringLiteral("Despesa"), QStringLiteral("Descricao"), QStringLiteral("Limite"),
                       QStringLiteral("Media"), QStringLiteral("Sintetica")};
    for (int i = 0; i < 12; ++i) campos << campoMesDM(i);
    // The member is filled before its address goes to setDataSource, and the report must not be
    // moved afterwards, since that address points inside it.
    m_linhas = report::MemoryDataSource(campos);
    for (const dm::Linha& l : tabela.linhas) {
        // The values follow the order of campos: five fixed ones, then the months.
        QVariantList v{l.despesa, l.descricao, l.limite, QVariant::fromValue(l.media), l.sintetica};
        // A month without an amount still adds an empty value. Leaving it out would shift the
        // later months one column to the left.
        for (const std::optional<Currency>& m : l.meses) v << (m ? QVariant::fromValue(*m) : QVariant());
        m_linhas.addRow(v);
    }
    setDataSource(&m_linhas);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("DRE mensais"));
    // The period runs from the start of the first month to the end of the last, so the table must
    // have its months in date order.
    core::TituloPeriodo(*this, tabela.meses.front().inicio, tabela.meses.back().fim);

    const double w = contentWidth();
    const double xMeses = 62, larguraMes = 15.8;
    // The twelve months take 12 * 15.8 = 189.6 and end at 251.6; what remains of the width is
    // halved between limit and average. With a content width of 277 that is 12.7 each.
    const double xLimite = xMeses + 12 * larguraMes, larguraFim = (w - xLimite) / 2;
    const QFont fonte = report::fontePadrao(6.5), negrito = report::fontePadrao(6.5, true);
    report::Band& ch = columnHeader();
    ch.height = kLinhaDM + 1.5;
    const auto legenda = [&](double x, double larg, const QString& texto, bool direita) {
        report::Text& t = ch.label(x, 0.5, larg, kLinhaDM, texto);
        t.font = negrito;
        if (direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    };
    legenda(0, 18, QStringLiteral("Código"), false);
    legenda(18, 44, QStringLiteral("Despesa"), false);
    for (int i = 0; i < 12; ++i) legenda(xMeses + i * larguraMes, larguraMes, tabela.meses[size_t(i)].nome, true);
    legenda(xLimite, larguraFim, QStringLiteral("Limite"), true);
    legenda(xLimite + larguraFim, larguraFim, QStringLiteral("Média"), true);
    ch.line(0, kLinhaDM + 1, w);

    report::Band& d = detail();
    d.height = kLinhaDM;
    QList<report::Text*> itens;
    const auto campo = [&](double x, double larg, const QString& nome, const char* mascara, bool direita) {
        report::Text& t = d.field(x, 0, larg, kLinhaDM, nome, QString::fromLatin1(mascara));
        t.font = fonte;
        if (direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
        // Collected so that beforePrint can recolour the whole row.
        itens << &t;
    };
    campo(0, 18, QStringLiteral("Despesa"), "", false);
    campo(18, 44, QStringLiteral("Descricao"), "", false);
    for (int i = 0; i < 12; ++i) campo(xMeses + i * larguraMes, larguraMes, campoMesDM(i), kValorDM, true);
    campo(xLimite, larguraFim, QStringLiteral("Limite"), kValorDM, true);
    campo(xLimite + larguraFim, larguraFim, QStringLiteral("Media"), kValorDM, true);
    // Summary accounts in blue, the others in the text colour.
    d.beforePrint = [this, itens](report::Band&, bool&) {
        // The same text objects serve row after row, so the colour is set both ways; otherwise the
        // blue of one row would stay on the next.
        const QColor cor = field(QStringLiteral("Sintetica")).toBool() ? QColor(Qt::blue) : QColor(Qt::black);
        for (report::Text* t : itens) t->color = cor;
    };

    report::Band& s = summary();
    s.height = kLinhaDM + 2;
    s.line(0, 0.3, w);
    s.label(18, 1, 44, kLinhaDM, QStringLiteral("Despesas")).font = negrito;
    for (int i = 0; i < 12; ++i) {
        report::Text& t = s.expression(xMeses + i * larguraMes, 1, larguraMes, kLinhaDM,
                                       [v = tabela.totais[size_t(i)]] { return QVariant::fromValue(v); },
                                       QString::fromLatin1(kValorDM));
        t.font = negrito;
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

void DespesasMensais(db::Database& banco, const QDate& hoje, const std::function<void(report::Report&)>& mostrar)
{
    const dm::Tabela t = dm::Ler(banco, hoje);
    TFRel_DespesasMensais r(t, core::DadosEmpresaRelatorio(banco));
    // The function gets a reference to a local report and must be done with it before returning.
    if (mostrar) mostrar(r);
    else core::MostrarPrevia(r, nullptr);
}

}
