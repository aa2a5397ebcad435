/*
 * Prints the counter's cash supplies and withdrawals of a period, grouped by type with a total
 * under each group. The constructor copies the given list into m_linhas, so the caller's list is
 * not needed afterwards. Header, detail and footer then refer to the fields by name, and the sum
 * is read when the footer prints.
 */
#include "sales/URel_SuprimentosSangrias.h"

#include "core/RelatorioParametros.h"

TFRel_SuprimentosSangrias::TFRel_SuprimentosSangrias(const QList<sales::SuprimentoSangria>& linhas,
                                                     const report::DadosEmpresa& empresa, const QDate& inicial,
                                                     const QDate& final)
{
    using report::fontePadrao;
    title = QStringLiteral("Suprimentos / Sangrias");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&m_linhas);
    // The four values follow the field order declared with m_linhas: type, date, user, amount.
    for (const sales::SuprimentoSangria& l : linhas) m_linhas.addRow({l.tipo, l.data, l.usuario, QVariant::fromValue(l.valor)});
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicial, final);

    report::Group& g = addGroup(QStringLiteral("Tipo"));
    g.header.height = 11;
    g.header.field(0, 1, 80, 5, QStringLiteral("Tipo")).font = fontePadrao(10, true);
    g.header.label(0, 6, 25, 4.5, QStringLiteral("Data")).font = fontePadrao(8, true);
    g.header.label(30, 6, 80, 4.5, QStringLiteral("Usuário")).font = fontePadrao(8, true);
    report::Text& tv = g.header.label(120, 6, 40, 4.5, QStringLiteral("Valor"));
    tv.font = fontePadrao(8, true);
    tv.alignment = Qt::AlignRight | Qt::AlignTop;
    // The rule ends at 160, where the amount column (120 + 40) ends.
    g.header.line(0, 10.5, 160);

    detail().height = 4.5;
    detail().field(0, 0, 25, 4.5, QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy")).font = fontePadrao(8);
    detail().field(30, 0, 80, 4.5, QStringLiteral("Usuario")).font = fontePadrao(8);
    report::Text& v = detail().field(120, 0, 40, 4.5, QStringLiteral("Valor"), QStringLiteral("#,##0.00"));
    v.font = fontePadrao(8);
    v.alignment = Qt::AlignRight | Qt::AlignTop;

    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); }, &g);
    g.footer.height = 7;
    g.footer.line(120, 0.5, 40);
    // Reads the group's sum through a reference at printing time, when the rows above have been
    // counted.
    report::Text& t = g.footer.expression(120, 1.5, 40, 4.5, [&soma] { return soma.value(); }, QStringLiteral("#,##0.00"));
    t.font = fontePadrao(8, true);
    t.alignment = Qt::AlignRight | Qt::AlignTop;
}
