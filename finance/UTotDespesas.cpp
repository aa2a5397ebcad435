/*
 * Lays out the printed expense reports and the parameter window that chooses among them. The
 * window turns its two lists and dates into a period and a report name, has finance::despesas
 * compute the rows, and hands them to one report class. Each report's constructor only builds
 * bands: the lambdas it registers run later, while rows print, and read the current row through
 * field(). Rows are passed by address, so they must outlive the report that prints them. The
 * cost-centre layouts turn Valor around, so money paid out counts as a positive expense.
 */
#include "finance/UTotDespesas.h"

#include "core/Perfil.h"
#include "finance/Arredondamentos.h"
#include "finance/TitulosRelatorio.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>

namespace {

using report::fontePadrao;

constexpr int kPerfilCentroCustos2 = 6;     // the second analytic cost-centre layout
constexpr int kPerfilOrdemDescricao = 25;   // accounts by description in "Analítico"

const QString kMascaraDesp = QStringLiteral("#,##0.00");
const QString kMascaraRS = QStringLiteral("R$ #,##0.00 ");

// Each constructor calls this before it reads contentWidth(), since paper and orientation decide
// the width that columns are placed in. The fixed positions match these settings: A4 is 210 mm
// wide, less two margins of 10 leaves 190, and the last column of "Total de despesas" ends at 165
// + 25 = 190. Changing the margins means moving the columns.
void paginaDespesas(report::Report& r, const QString& titulo, bool paisagem = false)
{
    r.title = titulo;
    r.setPage(QPageSize(QPageSize::A4), paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
              QMarginsF(10, 10, 10, 10));
    // A period without movements still yields a page, so the user sees an empty result and not a
    // missing report.
    r.printIfEmpty = true;
    r.pageHeaderOnFirstPage = true;
}

// Sums and expressions hand values to the report as QVariant; wrapping the Currency itself, not
// its text, lets the mask be applied at print time.
QVariant moedaDesp(const Currency& c) { return QVariant::fromValue(c); }

// Gives back the same text item, so a call can go on to set its font or keep the reference for
// later changes.
report::Text& direitaDesp(report::Text& t)
{
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

// Every caption gets a box 40 wide whatever its column's width, and is left-aligned. Over
// right-aligned amounts x is therefore set further right than the column's edge: in the analytic
// report "Valor" starts at 172 while its amounts fill 160 to 190.
void captionsDesp(report::Band& b, double y, const QList<std::pair<double, QString>>& cols, double w, bool linha = true)
{
    for (const auto& [x, texto] : cols) b.label(x, y, 40, 4.5, texto).font = fontePadrao(8, true);
    if (linha) b.line(0, y + 5, w);
}

// Reads the current row, so it is valid only while rows are being printed or summed. A Valor of
// -100 counts as 100, and a positive Valor of 30 lowers the expenses by 30.
Currency negDesp(const report::Report& r) { return Currency() - r.field(QStringLiteral("Valor")).value<Currency>(); }

// The share of a row in its group's total (both as −Valor), 0 for an empty total.
QVariant percentualDesp(const report::Report& r)
{
    // TotalGrupo is a field of the row, not a running sum, so the share is known while the group's
    // details are still printing. The quotient stays Exact and is rounded once, by the rule for
    // printed shares.
    const Exact p = finance::titulos::Participacao(negDesp(r), r.field(QStringLiteral("TotalGrupo")).value<Currency>());
    return QVariant::fromValue(p.toCurrency(finance::arredondamento::ParticipacaoImpressa));
}

// "Geral:", "Receitas:", "Despesas:", "Rentabilidade:" of the analytic cost-centre layouts.
void resumoCentroDesp(report::Report& r, report::Sum& geral, Currency receita)
{
    // The sum is still empty when this runs, so the lambdas below keep a reference to it and read
    // it when the summary prints. receita and i are copied because they end with this call. With
    // receita 1000 and an expense sum of 300 the four lines show 300, 1000, -300 and 700.
    report::Band& s = r.summary();
    s.height = 24;
    s.line(0, 0.5, r.contentWidth());
    const QStringList rotulos = {QStringLiteral("Geral:"), QStringLiteral("Receitas:"), QStringLiteral("Despesas:"),
                                 QStringLiteral("Rentabilidade:")};
    // The lines start at 1.5, 6.5, 11.5 and 16.5; the last ends at 21, inside the band's 24. A
    // fifth label would need a taller band and its own case in the switch.
    for (int i = 0; i < rotulos.size(); ++i) {
        s.label(100, 1.5 + 5 * i, 30, 4.5, rotulos[i]).font = fontePadrao(8, true);
        // Returns finished text instead of a number with one mask, because the last line uses
        // another format than the first three.
        direitaDesp(s.expression(130, 1.5 + 5 * i, 40, 4.5, [&geral, receita, i]() -> QVariant {
            switch (i) {
            case 0: return report::formatarValor(moedaDesp(geral.total), kMascaraRS);
            case 1: return report::formatarValor(moedaDesp(receita), kMascaraRS);
            case 2: return report::formatarValor(moedaDesp(Currency() - geral.total), kMascaraRS);
            // The "R$" mask ends in a space; adding one here keeps the right edges of the four
            // amounts in line.
            default: return report::formatarValor(moedaDesp(receita - geral.total), QStringLiteral("%m")) + u' ';
            }
        }));
    }
}

QString tituloDiscriminadas() { return QStringLiteral("Relatório de despesas - analítico"); }

}

// Prints one line per row of totais, and the three sums fill the summary. Total is added as it
// comes, without the change of sign the cost-centre layouts make. The report keeps only the
// address of totais, so the caller must hold it until printing ends.
TFTot_Despesas::TFTot_Despesas(report::MemoryDataSource& totais, const report::DadosEmpresa& empresa,
                               const finance::despesas::Periodo& p)
{
    paginaDespesas(*this, QStringLiteral("Total de despesas"));
    setDataSource(&totais);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Total de despesas"));
    core::TituloPeriodo(*this, p.inicio, p.fim);
    const double w = contentWidth();
    columnHeader().height = 6;
    captionsDesp(columnHeader(), 0.5,
                 {{0, QStringLiteral("Descrição da despesa")}, {85, QStringLiteral("Despesa")},
                  {115, QStringLiteral("Código")}, {140, QStringLiteral("Limite")}, {170, QStringLiteral("Saldo")}},
                 w);
    report::Band& d = detail();
    d.height = 4.5;
    d.field(0, 0, 80, 4.5, QStringLiteral("Descricao"));
    direitaDesp(d.field(80, 0, 28, 4.5, QStringLiteral("Total"), kMascaraDesp));
    d.field(115, 0, 25, 4.5, QStringLiteral("Despesa"));
    direitaDesp(d.field(140, 0, 22, 4.5, QStringLiteral("Limite"), kMascaraDesp));
    direitaDesp(d.field(165, 0, 25, 4.5, QStringLiteral("Saldo"), kMascaraDesp));
    // A sum added without a group runs over the whole report. The reference stays with the report,
    // which is why the summary's lambdas may capture it although this constructor has returned by
    // then.
    report::Sum& total = addSum([this] { return field(QStringLiteral("Total")); });
    report::Sum& limite = addSum([this] { return field(QStringLiteral("Limite")); });
    report::Sum& saldo = addSum([this] { return field(QStringLiteral("Saldo")); });
    report::Band& s = summary();
    s.height = 7;
    s.line(0, 0.5, w);
    direitaDesp(s.expression(80, 1.5, 28, 4.5, [&total] { return moedaDesp(total.total); }, kMascaraDesp));
    direitaDesp(s.expression(140, 1.5, 22, 4.5, [&limite] { return moedaDesp(limite.total); }, kMascaraDesp));
    direitaDesp(s.expression(165, 1.5, 25, 4.5, [&saldo] { return moedaDesp(saldo.total); }, kMascaraDesp));
}

// The rows are fetched in the initialiser list and kept in the member QCaixa, so this report owns
// its data and the address given to setDataSource lasts as long as the report does.
TFRel_DespesasDiscriminadas::TFRel_DespesasDiscriminadas(db::Database& banco,
                                                         const finance::despesas::OpcoesDiscriminadas& o,
                                                         const report::DadosEmpresa& empresa)
    : QCaixa(finance::despesas::Discriminadas(banco, o))
{
    paginaDespesas(*this, tituloDiscriminadas());
    setDataSource(&QCaixa);
    report::cabecalhoEmpresa(*this, empresa, tituloDiscriminadas());
    core::TituloPeriodo(*this, o.periodo.inicio, o.periodo.fim);
    const double w = contentWidth();
    // One flag picks both the caption and the field of the date column, so the heading and the
    // dates below it cannot disagree.
    const bool comp = o.periodo.competencia;
    // A new group starts whenever Descricao changes from one row to the next. The rows must
    // therefore arrive with equal descriptions side by side, or an account would print in several
    // pieces, each with its own total.
    report::Group& g = addGroup(QStringLiteral("Descricao"));
    g.header.height = 12;
    g.header.label(0, 1, 18, 4.5, QStringLiteral("Despesa:")).font = fontePadrao(8, true);
    g.header.expression(18, 1, 150, 4.5, [this] {
        return field(QStringLiteral("Despesa")).toString() + QStringLiteral(" - ") + field(QStringLiteral("Descricao")).toString();
    });
    captionsDesp(g.header, 6,
                 {{0, comp ? QStringLiteral("Competência") : QStringLiteral("Data")}, {22, QStringLiteral("Documento")},
                  {55, QStringLiteral("Histórico")}, {172, QStringLiteral("Valor")}},
                 w);
    report::Band& d = detail();
    d.height = 4.5;
    d.field(0, 0, 21, 4.5, comp ? QStringLiteral("Competencia") : QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"));
    d.field(22, 0, 32, 4.5, QStringLiteral("Documento"));
    // Starts at 55 and ends at w - 30, exactly where the amount begins: with a width of 190 it is
    // 105 wide and stops at 160.
    d.field(55, 0, w - 85, 4.5, QStringLiteral("Historico"));
    direitaDesp(d.field(w - 30, 0, 30, 4.5, QStringLiteral("ValorDespesa"), kMascaraDesp));
    // Tied to the group g, this sum covers one account at a time; the next one has no group and
    // covers the whole report.
    report::Sum& grupo = addSum([this] { return field(QStringLiteral("ValorDespesa")); }, &g);
    report::Sum& geral = addSum([this] { return field(QStringLiteral("ValorDespesa")); });
    g.footer.height = 7;
    g.footer.line(0, 0.5, w);
    g.footer.label(60, 1.5, 14, 4.5, QStringLiteral("Limite:")).font = fontePadrao(8, true);
    direitaDesp(g.footer.field(74, 1.5, 25, 4.5, QStringLiteral("Limite"), kMascaraDesp));
    g.footer.label(102, 1.5, 12, 4.5, QStringLiteral("Total:")).font = fontePadrao(8, true);
    direitaDesp(g.footer.expression(114, 1.5, 25, 4.5, [&grupo] { return moedaDesp(grupo.total); }, kMascaraDesp));
    g.footer.label(142, 1.5, 12, 4.5, QStringLiteral("Saldo:")).font = fontePadrao(8, true);
    // The balance is worked out in the footer from the row's limit and the finished group sum: a
    // limit of 500 with 420 spent prints 80, and with 620 spent prints -120.
    direitaDesp(g.footer.expression(154, 1.5, 26, 4.5, [this, &grupo] {
        return moedaDesp(field(QStringLiteral("Limite")).value<Currency>() - grupo.total);
    }, kMascaraDesp));
    report::Band& s = summary();
    s.height = 7;
    s.label(110, 1.5, 25, 4.5, QStringLiteral("Total geral:")).font = fontePadrao(8, true);
    direitaDesp(s.expression(w - 45, 1.5, 45, 4.5, [&geral] { return moedaDesp(geral.total); }, kMascaraRS));
}

// Groups nest in the order they are added: supergroup, group, account. The rows must come sorted
// the same way, because a change at an outer level also opens new inner bands.
TFRel_DespesasSuperGrupo::TFRel_DespesasSuperGrupo(report::MemoryDataSource& linhas, Currency receita,
                                                   const report::DadosEmpresa& empresa,
                                                   const finance::despesas::Periodo& p)
{
    paginaDespesas(*this, QStringLiteral("Centro de custos"));
    setDataSource(&linhas);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Centro de custos"));
    core::TituloPeriodo(*this, p.inicio, p.fim);
    const double w = contentWidth();
    // Rows without a cost centre print under empty headers, apart from the others.
    report::Group& sg = addGroup([this] {
        // Code and description together form the key, so rows lacking a code are still parted by
        // description. The bar keeps pairs such as "1" with "23" and "12" with "3" from joining
        // into the same text.
        return field(QStringLiteral("SuperGrupo")).toString() + u'|' + field(QStringLiteral("DescricaoSupergrupo")).toString();
    });
    sg.header.height = 6;
    sg.header.field(0, 0.5, 120, 5, QStringLiteral("DescricaoSupergrupo")).font = fontePadrao(9, true);
    // A header prints before its details, when a running sum would not be complete yet; the totals
    // of both outer levels are therefore read from fields already computed in the rows.
    direitaDesp(sg.header.field(w - 45, 0.5, 45, 5, QStringLiteral("TotalSuperGrupo"), kMascaraRS)).font = fontePadrao(9, true);
    report::Group& gr = addGroup([this] {
        return field(QStringLiteral("Grupo")).toString() + u'|' + field(QStringLiteral("DescricaoGrupo")).toString();
    });
    gr.header.height = 5.5;
    gr.header.field(5, 0.5, 115, 4.5, QStringLiteral("DescricaoGrupo")).font = fontePadrao(8.5, true);
    direitaDesp(gr.header.field(w - 45, 0.5, 45, 4.5, QStringLiteral("TotalGrupo"), kMascaraRS)).font = fontePadrao(8.5, true);
    report::Group& ct = addGroup(QStringLiteral("Despesa"));
    ct.header.height = 11;
    ct.header.field(10, 0.5, 150, 4.5, QStringLiteral("DescricaoDespesa")).font = fontePadrao(8, true);
    captionsDesp(ct.header, 5.5,
                 {{10, p.competencia ? QStringLiteral("Competência") : QStringLiteral("Data")},
                  {32, QStringLiteral("Documento")}, {62, QStringLiteral("Histórico")}, {145, QStringLiteral("Valor")},
                  {170, QStringLiteral("Percentual")}},
                 w);
    report::Band& d = detail();
    d.height = 4.5;
    d.field(10, 0, 21, 4.5, p.competencia ? QStringLiteral("Competencia") : QStringLiteral("Data"),
            QStringLiteral("dd/mm/yyyy"));
    d.field(32, 0, 29, 4.5, QStringLiteral("Documento"));
    d.field(62, 0, 75, 4.5, QStringLiteral("Historico"));
    direitaDesp(d.expression(137, 0, 30, 4.5, [this] { return moedaDesp(negDesp(*this)); }, kMascaraRS));
    direitaDesp(d.expression(167, 0, w - 167, 4.5, [this] { return percentualDesp(*this); }, QStringLiteral(" #,##0.00 %")));
    // Adds the turned-around Valor, as the detail lines show it, so the footer agrees with the
    // column above it.
    report::Sum& conta = addSum([this] { return moedaDesp(negDesp(*this)); }, &ct);
    report::Sum& geral = addSum([this] { return moedaDesp(negDesp(*this)); });
    ct.footer.height = 6;
    ct.footer.label(100, 0.5, 35, 4.5, QStringLiteral("Total da despesa:")).font = fontePadrao(8, true);
    direitaDesp(ct.footer.expression(137, 0.5, 30, 4.5, [&conta] { return moedaDesp(conta.total); }, kMascaraRS));
    resumoCentroDesp(*this, geral, receita);
}

// Has no groups: each line names its own supergroup and group. The landscape page gives the room
// for these two columns, and the last one takes whatever width is left after 235.
TFRel_DespesasSuperGrupo_TP06::TFRel_DespesasSuperGrupo_TP06(report::MemoryDataSource& linhas, Currency receita,
                                                             const finance::despesas::Periodo& p)
{
    paginaDespesas(*this, QStringLiteral("Centro de custos"), true);
    setDataSource(&linhas);
    const double w = contentWidth();
    // The heading is built by hand here, without the company header the other layouts use. The
    // captions sit in the title band, so they belong to the report's opening and not to a page or
    // column header.
    report::Band& t = titleBand();
    t.height = 17;
    t.label(0, 0, w, 6, QStringLiteral("Centro de custos")).alignment = Qt::AlignHCenter | Qt::AlignTop;
    t.label(0, 6, 80, 4.5, p.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
                               p.fim.toString(QStringLiteral("dd/MM/yyyy")));
    t.system(w - 60, 6, 60, 4.5, report::SystemData::Date).alignment = Qt::AlignRight | Qt::AlignTop;
    captionsDesp(t, 11,
                 {{0, QStringLiteral("Data")}, {22, QStringLiteral("Documento")}, {52, QStringLiteral("Histórico")},
                  {135, QStringLiteral("Valor")}, {165, QStringLiteral("Percentual")}, {190, QStringLiteral("Super Grupos")},
                  {235, QStringLiteral("Grupos")}},
                 w);
    report::Band& d = detail();
    d.height = 4.5;
    d.field(0, 0, 21, 4.5, QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"));
    d.field(22, 0, 29, 4.5, QStringLiteral("Documento"));
    d.field(52, 0, 75, 4.5, QStringLiteral("Historico"));
    direitaDesp(d.expression(127, 0, 30, 4.5, [this] { return moedaDesp(negDesp(*this)); }, kMascaraRS));
    direitaDesp(d.expression(158, 0, 28, 4.5, [this] { return percentualDesp(*this); }, QStringLiteral(" #,##0.00 %")));
    d.field(190, 0, 44, 4.5, QStringLiteral("DescricaoSupergrupo"));
    d.field(235, 0, w - 235, 4.5, QStringLiteral("DescricaoGrupo"));
    report::Sum& geral = addSum([this] { return moedaDesp(negDesp(*this)); });
    resumoCentroDesp(*this, geral, receita);
}

// Takes rows already flattened into levels, each with Nivel, Descricao and Total, and prints them
// through a single detail band that is restyled for every row.
TFRel_DespesasSuperGrupoSintetico::TFRel_DespesasSuperGrupoSintetico(report::MemoryDataSource& niveis,
                                                                     Currency receita,
                                                                     const report::DadosEmpresa& empresa,
                                                                     const finance::despesas::Periodo& p)
{
    paginaDespesas(*this, QStringLiteral("Centro de custos - sintético"));
    setDataSource(&niveis);
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Centro de custos - sintético"));
    core::TituloPeriodo(*this, p.inicio, p.fim);
    const double w = contentWidth();
    report::Band& d = detail();
    d.height = 5;
    report::Text& desc = d.field(0, 0, 140, 5, QStringLiteral("Descricao"));
    report::Text& total = direitaDesp(d.field(w - 45, 0, 45, 5, QStringLiteral("Total"), kMascaraRS));
    // The same two text items serve every row, so size, weight and indent must be set each time or
    // a row would keep the look of the one before. Level 0 gets 9.5 bold at 0, level 1 gets 8.5
    // bold at 6, and level 2 gets 8 regular at 12.
    d.beforePrint = [this, &desc, &total](report::Band&, bool&) {
        const int nivel = field(QStringLiteral("Nivel")).toInt();
        const double tam = nivel == 0 ? 9.5 : nivel == 1 ? 8.5 : 8;
        desc.font = fontePadrao(tam, nivel < 2);
        total.font = fontePadrao(tam, nivel < 2);
        desc.rect.moveLeft(nivel * 6.0);
    };
    // "Despesas:" adds up the accounts' totals.
    report::Sum& contas = addSum([this] {
        // Outer levels repeat the money of the accounts below them. An account of 300 alone in its
        // group and supergroup appears in three rows, and adding all of them would give 900; the
        // other levels count as zero.
        return field(QStringLiteral("Nivel")).toInt() == 2 ? field(QStringLiteral("Total")) : moedaDesp(Currency());
    });
    report::Band& s = summary();
    s.height = 18;
    s.line(0, 0.5, w);
    const QStringList rotulos = {QStringLiteral("Receitas:"), QStringLiteral("Despesas:"), QStringLiteral("Rentabilidade:")};
    for (int i = 0; i < rotulos.size(); ++i) {
        s.label(100, 1.5 + 5 * i, 30, 4.5, rotulos[i]).font = fontePadrao(8, true);
        direitaDesp(s.expression(130, 1.5 + 5 * i, 40, 4.5, [&contas, receita, i] {
            // Expenses are shown as a positive amount here: receita 1000 and accounts of 300 print
            // 1000, 300 and 700.
            return moedaDesp(i == 0 ? receita : i == 1 ? contas.total : receita - contas.total);
        }, kMascaraRS));
    }
}

TFPar_Tot_Despesas::TFPar_Tot_Despesas(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_Tot_Despesas"));
    // The profile decides both which reports are listed and which one is chosen at the start.
    const bool nf06 = perfil::Ativo(kPerfilCentroCustos2);
    CBRelatorio = Lista(QStringLiteral("Tipo do relatório"), finance::despesas::Relatorios(nf06), QString());
    CBRelatorio->setObjectName(QStringLiteral("CBRelatorio"));
    CBRelatorio->setCurrentText(nf06 ? finance::despesas::Analitico : finance::despesas::Sintetico);
    CBox1_TipoFiltro = Lista(QStringLiteral("Tipo de Filtro"), {QStringLiteral("Data"), QStringLiteral("Competência")}, QString());
    CBox1_TipoFiltro->setObjectName(QStringLiteral("CBox1_TipoFiltro"));
}

// Checks the choice, reads the parameters once, then builds the rows and the report for that
// choice. Rows and report are locals, with the rows declared first so that they are destroyed
// last; Mostrar must be done with the report when it returns.
void TFPar_Tot_Despesas::Rodar()
{
    namespace d = finance::despesas;
    const QString escolha = CBRelatorio->currentText();
    // Compares with the list that includes the second layout, whatever the profile. The final else
    // below relies on this test: a name added to Relatorios without a branch of its own would
    // print as a cost-centre report.
    if (escolha.isEmpty() || !d::Relatorios(true).contains(escolha)) {
        ui::MessageDlg(QStringLiteral("Determine o relatório a imprimir"), ui::TipoMensagem::Aviso, {ui::Botao::OK});
        CBRelatorio->setFocus();
        Interromper();
        return;
    }
    // The third member is the date basis: true for "Competência", false for "Data".
    d::Periodo p{Inicio(), Fim(), CBox1_TipoFiltro->currentText() == QStringLiteral("Competência")};
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (escolha == d::Sintetico) {
        report::MemoryDataSource t = d::Totais(m_banco, p);
        TFTot_Despesas r(t, empresa, p);
        Mostrar(r);
    } else if (escolha == d::Analitico || escolha == d::Custos) {
        d::OpcoesDiscriminadas o;
        o.periodo = p;
        o.custos = escolha == d::Custos;
        o.porDescricao = perfil::Ativo(kPerfilOrdemDescricao);
        TFRel_DespesasDiscriminadas r(m_banco, o, empresa);
        Mostrar(r);
    } else if (escolha == d::CentroSintetico) {
        report::MemoryDataSource n = d::NiveisCentroSintetico(m_banco, p);
        // Revenue is asked for with the two dates alone, so the type of filter affects the expense
        // rows and not this figure.
        TFRel_DespesasSuperGrupoSintetico r(n, d::Receita(m_banco, p.inicio, p.fim), empresa, p);
        Mostrar(r);
    } else {
        // One flag selects both the rows and the layout, which keeps CentroCustos and the report
        // class in step.
        const bool dois = escolha == d::CentroAnalitico2;
        report::MemoryDataSource l = d::CentroCustos(m_banco, p, dois);
        const Currency receita = d::Receita(m_banco, p.inicio, p.fim);
        if (dois) {
            TFRel_DespesasSuperGrupo_TP06 r(l, receita, p);
            Mostrar(r);
        } else {
            TFRel_DespesasSuperGrupo r(l, receita, empresa, p);
            Mostrar(r);
        }
    }
}
