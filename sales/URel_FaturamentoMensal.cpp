/*
 * Builds a landscape table of one year's sales, a row per product and a column per month, grouped
 * and closed by group totals and a grand total. The constructor copies the result into m_dados,
 * turns its products into rows of m_fonte, and then places headers, details and footers on the
 * column positions of Colunas. The detail cells read fields of m_fonte, while the footers take
 * ready-made totals from m_dados and add nothing up themselves. Both members must live as long as
 * the report, because the cells are evaluated during printing.
 */
#include "sales/URel_FaturamentoMensal.h"

#include "platform/report/CabecalhoEmpresa.h"

namespace {
const QString kMascara = QStringLiteral("#,##0.00");

// Column positions (mm) of the table on a landscape A4 page.
struct Colunas {
    // The first positions are fixed and the others are chained from them in the constructor. With
    // these widths the months end at 48 + 12 * 14.2 = 218.4 and the last column ends at 276.9,
    // just inside the 277 mm that A4 leaves between 10 mm margins. Widening a column therefore
    // means narrowing another.
    double codigo = 0, produto = 15, mes0 = 48, mes = 14.2, media, total, gr, to, ac;
    static constexpr double lMedia = 14, lTotal = 16, lPerc = 9.5;
    Colunas()
    {
        media = mes0 + 12 * mes;
        total = media + lMedia;
        gr = total + lTotal;
        to = gr + lPerc;
        ac = to + lPerc;
    }
};
}

TFRel_FaturamentoMensal::TFRel_FaturamentoMensal(const sales::faturamentomensal::Resultado& dados, int ano,
                                                 const report::DadosEmpresa& empresa,
                                                 const QList<core::Restricao>& restricoes)
    : m_dados(dados)
{
    using report::fontePadrao;
    using namespace sales::faturamentomensal;
    title = QStringLiteral("Faturamento mensal");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));

    // The order of these names is the order in which the values of a row are appended below; a
    // field added here needs its value at the same place there.
    QStringList campos = {QStringLiteral("Grupo"), QStringLiteral("DescricaoGrupo"), QStringLiteral("Produto"),
                          QStringLiteral("Descricao")};
    // The number is padded to two digits, giving Venda01 to Venda12; the detail cells build the
    // same names.
    for (int m = 1; m <= 12; ++m) campos << QStringLiteral("Venda%1").arg(m, 2, 10, QLatin1Char('0'));
    campos << QStringLiteral("Media") << QStringLiteral("Total") << QStringLiteral("PGr") << QStringLiteral("PTo")
           << QStringLiteral("PAc") << QStringLiteral("Impresso");
    m_fonte = report::MemoryDataSource(campos);
    // Products carry only the group's code, so the description is looked up here; a code without a
    // group gives an empty description.
    QHash<QString, QString> descricaoGrupo;
    for (const Grupo& g : m_dados.grupos) descricaoGrupo.insert(g.grupo, g.descricao);
    for (const Produto& p : m_dados.produtos) {
        QVariantList l = {p.grupo, descricaoGrupo.value(p.grupo), p.produto, p.descricao};
        // A month without a value becomes a null QVariant, which keeps it distinct from a month
        // whose value is 0.
        for (const auto& v : p.meses) l << (v ? QVariant(*v) : QVariant());
        l << p.media << p.total << p.percentualGrupo << p.percentualTotal << p.percentualAcumulado << p.impresso;
        m_fonte.addRow(l);
    }
    setDataSource(&m_fonte);

    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, InicioMes(ano, 1), FimMes(ano, 12), restricoes);
    // Restrictions with an empty value do not count. The height is set after the period title has
    // been written, so that this value is the one that stays.
    bool filtro = false;
    for (const core::Restricao& r : restricoes) filtro = filtro || !r.valor.isEmpty();
    if (filtro) titleBand().height = report::px(80);

    const Colunas c;
    const double w = contentWidth();
    // Hands back the reference it was given, so a cell can be right-aligned and kept in one
    // expression.
    const auto direita = [](report::Text& t) -> report::Text& {
        t.alignment = Qt::AlignRight | Qt::AlignTop;
        return t;
    };
    const QFont pequena = fontePadrao(6.5), pequenaNegrito = fontePadrao(6.5, true);

    report::Group& g = addGroup(QStringLiteral("Grupo"));
    g.header.height = 12;
    g.header.label(0, 1, 12, 4.5, QStringLiteral("Grupo:")).font = fontePadrao(8, true);
    g.header.field(12, 1, 150, 4.5, QStringLiteral("DescricaoGrupo")).font = fontePadrao(8, true);
    const auto cabecalho = [&](double x, double largura, const QString& texto, bool aDireita) {
        report::Text& t = g.header.label(x, 6.5, largura, 4, texto);
        t.font = pequenaNegrito;
        if (aDireita) direita(t);
    };
    cabecalho(c.codigo, 15, QStringLiteral("Código"), false);
    cabecalho(c.produto, 32, QStringLiteral("Produto"), false);
    for (int m = 1; m <= 12; ++m) cabecalho(c.mes0 + (m - 1) * c.mes, c.mes, TituloMes(m), true);
    cabecalho(c.media, c.lMedia, QStringLiteral("Média"), true);
    cabecalho(c.total, c.lTotal, QStringLiteral("Total"), true);
    cabecalho(c.gr, c.lPerc, QStringLiteral("% Gr."), true);
    cabecalho(c.to, c.lPerc, QStringLiteral("% To."), true);
    cabecalho(c.ac, c.lPerc, QStringLiteral("% Ac."), true);
    g.header.line(0, 11, w);

    report::Band& d = detail();
    d.height = 4;
    // A product whose twelve months are all 0 is left out.
    d.beforePrint = [this](report::Band&, bool& imprimir) { imprimir = field(QStringLiteral("Impresso")).toBool(); };
    d.field(c.codigo, 0, 15, 4, QStringLiteral("Produto")).font = pequena;
    d.field(c.produto, 0, 32, 4, QStringLiteral("Descricao")).font = pequena;
    const auto valor = [&](report::Band& banda, double x, double largura, const QString& campo) {
        report::Text& t = direita(banda.field(x, 0, largura, 4, campo, kMascara));
        t.font = pequena;
    };
    for (int m = 1; m <= 12; ++m)
        valor(d, c.mes0 + (m - 1) * c.mes, c.mes, QStringLiteral("Venda%1").arg(m, 2, 10, QLatin1Char('0')));
    valor(d, c.media, c.lMedia, QStringLiteral("Media"));
    valor(d, c.total, c.lTotal, QStringLiteral("Total"));
    valor(d, c.gr, c.lPerc, QStringLiteral("PGr"));
    valor(d, c.to, c.lPerc, QStringLiteral("PTo"));
    valor(d, c.ac, c.lPerc, QStringLiteral("PAc"));

    // Footers read the totals of the group of the row last printed.
    const auto linhaTotais = [&, this](report::Band& banda, std::function<const Totais*()> totais) {
        // `totais` and `f` are captured by value in the cell's lambda, because it runs while
        // printing, when the constructor's locals are gone. A null pointer from `totais` leaves
        // the cell blank.
        const auto soma = [&](double x, double largura, std::function<double(const Totais&)> f) {
            report::Text& t = direita(banda.expression(x, 1, largura, 4, [totais, f] {
                const Totais* tt = totais();
                return tt ? QVariant(f(*tt)) : QVariant();
            }, kMascara));
            t.font = pequenaNegrito;
        };
        banda.line(c.mes0, 0.5, w - c.mes0);
        for (int m = 0; m < 12; ++m)
            soma(c.mes0 + m * c.mes, c.mes, [m](const Totais& t) { return t.meses[size_t(m)]; });
        soma(c.media, c.lMedia, [](const Totais& t) { return t.media; });
        soma(c.total, c.lTotal, [](const Totais& t) { return t.total; });
        // Of the three percentages only the share of the overall total appears in the total lines.
        soma(c.to, c.lPerc, [](const Totais& t) { return t.percentualTotal; });
    };
    g.footer.height = 7;
    // Searches the groups by the code of the current row; the pointer goes into m_dados, which the
    // report owns, and so stays valid.
    linhaTotais(g.footer, [this]() -> const Totais* {
        const QString grupo = field(QStringLiteral("Grupo")).toString();
        for (const Grupo& gr : m_dados.grupos)
            if (gr.grupo == grupo) return &gr.totais;
        return nullptr;
    });
    summary().height = 7;
    summary().label(0, 1, 40, 4, QStringLiteral("Total geral:")).font = fontePadrao(8, true);
    linhaTotais(summary(), [this]() -> const Totais* { return &m_dados.geral; });
}
