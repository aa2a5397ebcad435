/*
 * Builds the printed lists of payable and receivable titles: each constructor lays out bands,
 * columns and sums once, and the values are read later, while the report prints. RelTitulos
 * supplies the shared pieces, and each layout sets the title band with the period and
 * restrictions, defines its columns, lays out the detail row, then adds its totals. Printing works
 * through lambdas that capture the report, its sums or its counters by reference, so those must
 * live as long as the report, and so must the caller's data source. Summary lines appear in the
 * order in which the constructor asks for them, so moving a call moves the printed line.
 */
#include "finance/URelTitulos.h"

#include "platform/format/Formato.h"

namespace finance {

using report::fontePadrao;

namespace {

const QString kDataRT = QStringLiteral("dd/mm/yyyy");
const QString kValorRT = QStringLiteral("#,##0.00");
// Height of one printed text line, in the same unit as the column positions; the pixel heights
// below are a different unit.
constexpr double kLinhaRT = 4.5;

// The heights in pixels that the restrictions give the title band.
constexpr double kAlturaRestricao = 65;
constexpr double kAlturaPagamento = 70;
constexpr double kAlturaPortadorContinuo = 80;

// Wraps the amount as a Currency inside the QVariant, not as a double, so sums and masks work on
// the exact type that value<Currency>() reads back.
QVariant moedaRT(Currency c) { return QVariant::fromValue(c); }

// True only when a restriction with that caption also carries a value; one that is listed but left
// empty counts as not chosen.
bool temRestricaoRT(const QList<core::Restricao>& r, const QString& legenda)
{
    for (const core::Restricao& x : r)
        if (x.legenda == legenda && !x.valor.isEmpty()) return true;
    return false;
}

}

// ---- common parts

RelTitulos::RelTitulos(report::MemoryDataSource& f, const report::DadosEmpresa& empresa, const QString& titulo) : fonte(f)
{
    // The base keeps a reference to the caller's source and hands its address to the report, so
    // rows may be loaded after construction but the source must not be destroyed before printing
    // ends.
    title = titulo;
    // A4 is 210 mm wide, so margins of 10 leave 190 for the content. The column tables are drawn
    // up to that width: a column at 180 that is 10 wide ends exactly on the edge, so widening one
    // means narrowing or moving others.
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&fonte);
    // With no rows the header and summary still print, so whatever the summary computes has to
    // cope with zero rows, as the average delay does.
    printIfEmpty = true;
    report::cabecalhoEmpresa(*this, empresa, titulo);
    detail().height = kLinhaRT;
}

// Captions and masks go through fromUtf8 because captions carry accented letters; field names are
// plain ASCII, for which fromLatin1 is enough.
ColunaTitulos RelTitulos::Col(double x, double w, const char* titulo, const char* campo, const char* mascara, bool direita)
{
    return {x, w, QString::fromUtf8(titulo), QString::fromLatin1(campo), QString::fromUtf8(mascara), direita};
}

// Can be used on a band that already holds items, since the height is only ever raised. With y =
// 0.5 the rule falls at 5.5 and the band becomes at least 6.5 high.
void RelTitulos::Legendas(report::Band& b, double y, const QList<ColunaTitulos>& colunas)
{
    for (const ColunaTitulos& c : colunas) {
        report::Text& t = b.label(c.x, y, c.largura, kLinhaRT, c.titulo);
        t.font = fontePadrao(8, true);
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    b.line(0, y + 5, contentWidth());
    b.height = std::max(b.height, y + 6);
}

// Lays out the single detail band, which repeats for each row, so one call per layout is enough.
// The same column list should go to Legendas, or captions and values would no longer line up.
void RelTitulos::Linha(const QList<ColunaTitulos>& colunas)
{
    for (const ColunaTitulos& c : colunas) {
        report::Text& t = detail().field(c.x, 0, c.largura, kLinhaRT, c.campo, c.mascara);
        t.font = fontePadrao(7.5);
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

// The key that separates groups and the field shown in the header are given apart, so a layout can
// group on a constant and still show a date. The returned group is what callers attach footer
// totals to.
report::Group& RelTitulos::Grupo(std::function<QVariant()> chave, const QString& legenda, const QString& campo,
                                 const QList<ColunaTitulos>& colunas)
{
    report::Group& g = addGroup(std::move(chave));
    g.header.label(0, 1, 25, 5, legenda).font = fontePadrao(9, true);
    // The lambda copies `campo` because it runs at print time, long after the parameter is gone.
    // QDate::toString needs MM for the month, since mm means minutes there, unlike the column
    // masks, which write dd/mm/yyyy. A value that is not a QDate passes through as it is, and a
    // null date prints as empty text.
    g.header.expression(25, 1, 110, 5, [this, campo] {
        const QVariant v = field(campo);
        return v.metaType() == QMetaType::fromType<QDate>() ? QVariant(v.toDate().toString(QStringLiteral("dd/MM/yyyy"))) : v;
    }).font = fontePadrao(9, true);
    g.header.height = 6;
    // The captions on a line of their own under the group's caption.
    Legendas(g.header.child(), 0, colunas);
    return g;
}

// Shorthand for the usual case where the field that separates the groups is also the one shown in
// the header.
report::Group& RelTitulos::Grupo(const QString& chave, const QString& legenda, const QList<ColunaTitulos>& colunas)
{
    return Grupo([this, chave] { return field(chave); }, legenda, chave, colunas);
}

// Reads `campo` from the current row. A layout that prints both a group total and a grand total
// needs two sums, one given the group and one without it, because the first starts again with each
// group.
report::Sum& RelTitulos::Soma(const QString& campo, report::Group* g)
{
    return addSum([this, campo] { return field(campo); }, g);
}

report::Text& RelTitulos::Total(report::Band& b, double y, const ColunaTitulos& c, report::Sum& s, const QString& legenda,
                                const QString& mascara)
{
    // The caption starts 32 to the left of the column but never before the page edge. For a column
    // at 135 it takes 103 to 133; for one at 20 it would start at 0 instead of -12.
    if (!legenda.isEmpty()) b.label(std::max(0.0, c.x - 32), y, 30, kLinhaRT, legenda).font = fontePadrao(8, true);
    // The box starts 10 to the left of the column yet ends on the same right edge, leaving room
    // for totals longer than a single value: a column at 135, 22 wide, gives a box from 125 to
    // 157. The sum is captured by reference so that the amount is read when the band prints; at
    // construction it has added nothing yet.
    report::Text& t = b.expression(c.x - 10, y, c.largura + 10, kLinhaRT, [&s] { return moedaRT(s.total); },
                                   mascara.isEmpty() ? c.mascara : mascara);
    t.font = fontePadrao(8, true);
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    b.height = std::max(b.height, y + kLinhaRT + 1);
    return t;
}

// Takes no mask, so `f` has to return text that is already formatted, or a value that reads well
// as it is.
report::Text& RelTitulos::Texto(report::Band& b, double x, double y, double w, std::function<QVariant()> f, bool direita)
{
    report::Text& t = b.expression(x, y, w, kLinhaRT, std::move(f));
    t.font = fontePadrao(8, true);
    if (direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    b.height = std::max(b.height, y + kLinhaRT + 1);
    return t;
}

// Stateful: the first call hands out the summary band itself, each later one a new child of the
// line before. Call it once per line and keep the reference if the line needs more than one item,
// because a second call moves on to the next line.
report::Band& RelTitulos::LinhaResumo()
{
    m_ultimoResumo = m_ultimoResumo ? &m_ultimoResumo->child() : &summary();
    m_ultimoResumo->height = std::max(m_ultimoResumo->height, kLinhaRT + 1);
    return *m_ultimoResumo;
}

// Caption from 100 to 130 and value right-aligned up to 160, the same for each line, so the totals
// stack in one column. The space to the left of 100 stays free, which the average delay uses on
// the first line.
void RelTitulos::LinhaTotal(const QString& legenda, std::function<QVariant()> f)
{
    report::Band& b = LinhaResumo();
    b.label(100, 0.5, 30, kLinhaRT, legenda).font = fontePadrao(8, true);
    Texto(b, 130, 0.5, 30, std::move(f));
}

// The sums are installed before the lines that show them, and the lambdas read somasER when the
// summary prints. `campoFlag` names the field that splits the titles: the payable layouts pass ER,
// the receivable ones PP.
void RelTitulos::ResumoER(const QString& campoFlag)
{
    titulos::InstalarSomasER(*this, somasER, campoFlag);
    LinhaTotal(QStringLiteral("Total ER:"), [this] { return titulos::Numero(somasER.er); });
    LinhaTotal(QStringLiteral("Total não ER:"), [this] { return titulos::Numero(somasER.naoEr); });
}

namespace {

// Passes the period and restrictions on to the title band. The defaults suit lists of open titles;
// the paid-title layouts give their own height and set `semPeriodo`.
void periodoRT(RelTitulos& r, const PeriodoTitulos& p, double altura = kAlturaRestricao, bool semPeriodo = false)
{
    titulos::TituloComRestricoes(r, p.inicio, p.fim, p.restricoes, altura, semPeriodo);
}

// "Total geral:" of `Valor`, then the ER split.
void totalGeralRT(RelTitulos& r, const QString& flag)
{
    // The rule goes on the summary band at 0.2, just above the text at 0.5, and works because
    // LinhaTotal takes that same band for its first line. The layout must therefore not have asked
    // for a summary line before this, or the rule and the total would be on different lines.
    report::Sum& geral = r.Soma(QStringLiteral("Valor"));
    r.summary().line(0, 0.2, r.contentWidth());
    r.LinhaTotal(QStringLiteral("Total geral:"), [&geral] { return titulos::Numero(geral.total); });
    r.ResumoER(flag);
}

// A closing "Total:" (or another caption) under column `c`.
void totalFinalRT(RelTitulos& r, const ColunaTitulos& c, const QString& legenda)
{
    // Unlike totalGeralRT, this sets the amount under its own column and adds no ER split. An
    // empty caption prints the amount alone.
    r.summary().line(0, 0.2, r.contentWidth());
    r.Total(r.LinhaResumo(), 0.5, c, r.Soma(QStringLiteral("Valor")), legenda);
}

// "Atraso médio:" (the average delay of the printed titles) at the left of
// the summary's first line, beside "Total geral:".
void atrasoMedioRT(RelTitulos& r, int& n, qint64& soma)
{
    // Any hook already on the detail band is kept and run first, so this can be added to a layout
    // without undoing its own work. A row whose delay is missing reads as 0 but still counts in
    // `n`, which lowers the average.
    report::Band& det = r.detail();
    auto antes = det.afterPrint;
    det.afterPrint = [&r, &n, &soma, antes](report::Band& b) {
        if (antes) antes(b);
        ++n;
        soma += r.field(QStringLiteral("Atraso")).toLongLong();
    };
    report::Band& s = r.summary();
    s.label(0, 0.5, 28, kLinhaRT, QStringLiteral("Atraso médio:")).font = fontePadrao(8, true);
    // Delays of 3, 0 and 6 give 9 / 3 = 3. With no rows printed `n` is 0, and the test avoids
    // dividing by it. The band's height is not set here; the LinhaTotal that follows in
    // totalGeralRT does that.
    report::Text& t = s.expression(28, 0.5, 20, kLinhaRT, [&n, &soma] { return n > 0 ? double(soma) / n : 0.0; },
                                   QStringLiteral("#,##0"));
    t.font = fontePadrao(8, true);
}

}

// ---- payable titles

TFCAP_Periodo::TFCAP_Periodo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                             QHash<qint64, QList<QPair<QDateTime, QString>>> acompanhamentos)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar por vencimento")),
      m_notas({QStringLiteral("Data"), QStringLiteral("Historico")}),
      m_acompanhamentos(std::move(acompanhamentos))
{
    periodoRT(*this, p);
    // The totals below pick their column by position in this list: cols[5] is Valor. Adding or
    // moving a column means correcting those indexes too, here and in the other layouts. The list
    // itself may be local, as positions and masks are read while the layout is built.
    const QList<ColunaTitulos> cols{Col(0, 45, "Fornecedor", "RazaoSocial"),   Col(46, 25, "Tp Recebimento", "TpRecebimento"),
                                    Col(72, 25, "Pl. Contas", "DescricaoPlanoContas"), Col(98, 16, "Cheque", "Cheque"),
                                    Col(115, 22, "Documento", "Documento"),     Col(138, 20, "Valor", "Valor", "#,##0.00", true),
                                    Col(160, 18, "Emissão", "Emissao", "dd/mm/yyyy"), Col(180, 10, "ER", "ValorER")};
    report::Group& g = Grupo(QStringLiteral("Vencimento"), QStringLiteral("Vencimento:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g));

    // The follow-up notes of each title under it.
    report::SubDetail& notas = addSubDetail(m_notas);
    // Runs once for each title and refills m_notas with that title's notes, found by Chave2.
    // Without the clear, notes of earlier titles would print again under later ones. A title with
    // no entry in the hash gets an empty list from value(), so m_notas stays empty.
    notas.onMasterRow = [this] {
        m_notas.clear();
        for (const auto& [data, historico] : m_acompanhamentos.value(field(QStringLiteral("Chave2")).toLongLong()))
            m_notas.addRow({data, historico});
    };
    notas.detail.height = 4;
    notas.detail.label(10, 0, 28, 4, QStringLiteral("Acomapanhamento:")).font = fontePadrao(7, true);
    // The note's moment is a QDateTime; toDate drops the time so that only the day prints.
    notas.detail.expression(38, 0, 18, 4, [this] { return QVariant(m_notas.value(QStringLiteral("Data")).toDate()); },
                            kDataRT).font = fontePadrao(7);
    notas.detail.expression(57, 0, 133, 4, [this] { return m_notas.value(QStringLiteral("Historico")); }).font =
        fontePadrao(7);

    totalGeralRT(*this, QStringLiteral("ER"));
}

TFCAP_Fornecedor::TFCAP_Fornecedor(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar por fornecedor"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 18, "Vencimento", "Vencimento", "dd/mm/yyyy"), Col(19, 27, "Tp Recebimento", "TpRecebimento"),
                                    Col(47, 30, "Pl. Contas", "DescricaoPlanoContas"), Col(78, 18, "Cheque", "Cheque"),
                                    Col(97, 30, "Documento", "Documento"), Col(128, 25, "Valor", "Valor", "#,##0.00", true),
                                    Col(158, 18, "Emissão", "Emissao", "dd/mm/yyyy"), Col(180, 10, "ER", "ValorER")};
    // The supplier moves from the columns to the group header, and the due date takes its place as
    // a column.
    report::Group& g = Grupo(QStringLiteral("RazaoSocial"), QStringLiteral("Fornecedor:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g));
    totalGeralRT(*this, QStringLiteral("ER"));
}

TFCAP_PeriodoContinuo::TFCAP_PeriodoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                             const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar por vencimento"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 20, "Vencimento", "Vencimento", "dd/mm/yyyy"), Col(22, 70, "Fornecedor", "RazaoSocial"),
                                    Col(94, 35, "Documento", "Documento"), Col(130, 32, "Valor", "Valor", "R$ #,##0.00 ", true),
                                    Col(168, 20, "Emissão", "Emissao", "dd/mm/yyyy")};
    // With no group there is no header to carry the captions, so they go in the column header
    // band.
    Legendas(columnHeader(), 0.5, cols);
    Linha(cols);
    // cols[3] is Valor, whose mask includes the currency sign; as no other mask is given, the
    // closing total prints with it too.
    totalFinalRT(*this, cols[3], {});
}

TFCAP_PeriodoTotal::TFCAP_PeriodoTotal(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar por vencimento (total)"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 42, "Fornecedor", "RazaoSocial"), Col(43, 18, "Pagamento", "Pagamento", "dd/mm/yyyy"),
                                    Col(62, 28, "Plano de contas", "DescricaoPlanoContas"), Col(91, 16, "N. Cheque", "Cheque"),
                                    Col(108, 26, "Documento", "Documento"), Col(135, 22, "Valor", "Valor", "#,##0.00", true),
                                    Col(160, 18, "Emissão", "Emissao", "dd/mm/yyyy"), Col(180, 10, "ER", "ValorER")};
    // One group: its header before the first row, its footer after the last.
    report::Group& g = Grupo([] { return QVariant(0); }, QStringLiteral("Vencimento:"), QStringLiteral("Vencimento"), cols);
    Linha(cols);
    // The one group spans the whole list, so this subtotal comes to the same amount as "Total
    // geral:" in the summary.
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g), QStringLiteral("Total parcial:"));
    totalGeralRT(*this, QStringLiteral("ER"));
}

TFRel_CAPEmissao::TFRel_CAPEmissao(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar por emissão"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 42, "Fornecedor", "RazaoSocial"), Col(43, 28, "Tipo de recebimento", "TpRecebimento"),
                                    Col(72, 8, "ER", "ValorER"),             Col(81, 16, "N. Cheque", "Cheque"),
                                    Col(98, 26, "Documento", "Documento"),   Col(125, 24, "Valor", "Valor", "#,##0.00", true),
                                    Col(152, 18, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(172, 18, "Pagamento", "Pagamento", "dd/mm/yyyy")};
    report::Group& g = Grupo(QStringLiteral("Emissao"), QStringLiteral("Emissão:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g));
    totalGeralRT(*this, QStringLiteral("ER"));
}

TFCap_Baixado::TFCap_Baixado(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Títulos pagos por período"))
{
    // Paid titles use the 70-pixel title band and ask for it with `semPeriodo` set; the layout by
    // supplier does the same.
    periodoRT(*this, p, kAlturaPagamento, true);
    const QList<ColunaTitulos> cols{Col(0, 50, "Fornecedor", "RazaoSocial"), Col(51, 20, "Doc. baixa", "Documento2"),
                                    Col(72, 28, "Documento", "Documento"),   Col(101, 25, "Valor", "Valor", "#,##0.00 ", true),
                                    Col(130, 18, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(149, 12, "Atraso", "Atraso", "", true), Col(163, 27, "Tipo de recebimento", "TpRecebimento")};
    report::Group& g = Grupo(QStringLiteral("Pagamento"), QStringLiteral("Pagamento:"), cols);
    Linha(cols);
    // The footer sum restarts with each payment day, while totalFinalRT below creates its own sum
    // over the whole list. Both stand under cols[3].
    Total(g.footer, 0.5, cols[3], Soma(QStringLiteral("Valor"), &g), QStringLiteral("Total:"));
    totalFinalRT(*this, cols[3], QStringLiteral("Total:"));
}

TFCap_BaixadoFornecedor::TFCap_BaixadoFornecedor(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                 const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Títulos pagos por período (fornecedor)"))
{
    periodoRT(*this, p, kAlturaPagamento, true);
    const QList<ColunaTitulos> cols{Col(0, 18, "Pagamento", "Pagamento", "dd/mm/yyyy"), Col(20, 18, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(40, 22, "Doc. baixa", "Documento2"), Col(63, 32, "Documento", "Documento"),
                                    Col(96, 40, "Tipo de recebimento", "TpRecebimento"), Col(137, 15, "Atraso", "Atraso", "", true),
                                    Col(160, 30, "Valor", "Valor", "#,##0.00", true)};
    report::Group& g = Grupo(QStringLiteral("RazaoSocial"), QStringLiteral("Fornecedor:"), cols);
    Linha(cols);
    // Valor is the last column here, so its index is 6, not 3 as in the layout by day.
    Total(g.footer, 0.5, cols[6], Soma(QStringLiteral("Valor"), &g), QStringLiteral("Total:"));
    totalFinalRT(*this, cols[6], QStringLiteral("Total:"));
}

TFCAP_Pedidos::TFCAP_Pedidos(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Contas a pagar - pedidos (previsões)"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 60, "Fornecedor", "RazaoSocial"), Col(62, 35, "Documento", "Documento"),
                                    Col(98, 40, "Tp Recebimento", "DescricaoRecebimento"),
                                    Col(140, 28, "Valor", "Valor", "#,##0.00", true), Col(172, 18, "Emissão", "Emissao", "dd/mm/yyyy")};
    report::Group& g = Grupo(QStringLiteral("Vencimento"), QStringLiteral("Vencimento:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[3], Soma(QStringLiteral("Valor"), &g));
    totalFinalRT(*this, cols[3], QStringLiteral("Total geral:"));
}

// ---- receivable titles

TFCAR_Periodo::TFCAR_Periodo(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                             bool porEmissao)
    : RelTitulos(f, e, porEmissao ? QStringLiteral("Títulos a Receber por Emissão") : QStringLiteral("Títulos a receber por vencimento"))
{
    // The counters of the average delay are members of the report, not locals, because the print
    // hooks keep references to them after this constructor returns.
    periodoRT(*this, p);
    // In the issue-date list the phone column shows the title's key and the
    // issue column its due date.
    const QList<ColunaTitulos> cols{
        Col(0, 17, "Vencimento", "Vencimento", "dd/mm/yyyy"), Col(18, 42, "Cliente", "Nome"),
        porEmissao ? Col(61, 18, "Chave", "Chave") : Col(61, 18, "Fone", "Fone"), Col(80, 16, "NF", "Pedido"),
        Col(97, 20, "Documento", "Documento"), Col(118, 20, "Valor", "Valor", "#,##0.00 ", true),
        porEmissao ? Col(140, 17, "Vencimento", "Vencimento", "dd/mm/yyyy") : Col(140, 17, "Emissão", "Emissao", "dd/mm/yyyy"),
        Col(158, 7, "ER", "ValorPP"), Col(165, 7, "dd", "Atraso", "", true), Col(172, 18, "Valor ICMS", "ICMSubstValor", "#,##0.00 ", true)};
    // By issue date the key is a constant, giving one group for the whole list; otherwise rows are
    // grouped by seller. Both branches return a reference, so `g` is the group held by the report
    // and not a copy.
    report::Group& g = porEmissao
        ? Grupo([] { return QVariant(0); }, QStringLiteral("Emissão"), QStringLiteral("Emissao"), cols)
        : Grupo([this] { return field(QStringLiteral("NomeVendedor")); }, QStringLiteral("Vendedor:"),
                QStringLiteral("NomeVendedor"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g));
    // Shares the footer line with the total above, at the same height: that box covers 108 to 138
    // and this one 162 to 190, so they do not touch.
    Total(g.footer, 0.5, cols[9], Soma(QStringLiteral("ICMSubstValor"), &g));
    // Must write to the summary band's left side while totalGeralRT puts "Total geral:" on its
    // right; both sit at 0.5 on that first line.
    atrasoMedioRT(*this, m_atrasos, m_somaAtraso);
    totalGeralRT(*this, QStringLiteral("PP"));
    // A second ICMS sum, since the one in the footer restarts with its group. Its line comes
    // fourth, after the general total and the two ER lines.
    report::Sum& icms = Soma(QStringLiteral("ICMSubstValor"));
    LinhaTotal(QStringLiteral("Total ICMS:"), [&icms] { return titulos::Numero(icms.total); });
}

TFCAR_Cliente::TFCAR_Cliente(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Títulos a receber por cliente (analítico)"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 17, "Vencimento", "Vencimento", "dd/mm/yyyy"), Col(18, 32, "Tipo de recebimento", "DescricaoRecebimento"),
                                    Col(51, 20, "Cheque", "Cheque"), Col(72, 25, "Documento", "Documento"),
                                    Col(98, 22, "Valor", "Valor", "#,##0.00", true), Col(123, 17, "Emissão", "Emissao", "dd/mm/yyyy"),
                                    Col(142, 8, "PP", "ValorPP"), Col(150, 10, "dd", "Atraso", "", true),
                                    Col(162, 28, "Valor + Juros", "ValorJuros", "#,##0.00", true)};
    // Built by hand rather than through Grupo because the header needs two lines, with code, name,
    // phone and contact. The captions go in a child band so that they follow it at whatever height
    // it has.
    report::Group& g = addGroup(QStringLiteral("Cliente"));
    report::Band& h = g.header;
    h.label(0, 1, 15, 5, QStringLiteral("Cliente:")).font = fontePadrao(9, true);
    h.field(15, 1, 12, 5, QStringLiteral("Cliente")).font = fontePadrao(9, true);
    h.field(28, 1, 80, 5, QStringLiteral("Nome")).font = fontePadrao(9, true);
    h.label(110, 1, 10, 5, QStringLiteral("Fone:")).font = fontePadrao(8, true);
    h.field(120, 1, 30, 5, QStringLiteral("Fone"));
    h.label(0, 6, 15, 5, QStringLiteral("Contato:")).font = fontePadrao(8, true);
    h.field(15, 6, 80, 5, QStringLiteral("Contato"));
    h.height = 11;
    Legendas(h.child(), 0, cols);
    Linha(cols);
    // The interest of the late titles (a title not yet due adds nothing).
    const auto juros = [this] { return field(QStringLiteral("Juros")); };
    Total(g.footer, 0.5, cols[4], Soma(QStringLiteral("Valor"), &g));
    Total(g.footer, 0.5, cols[8], addSum(juros, &g));
    report::Band& s = summary();
    s.line(0, 0.2, contentWidth());
    // Both totals go straight onto the summary band, side by side under their columns, instead of
    // taking a line each through LinhaResumo.
    Total(s, 0.5, cols[4], Soma(QStringLiteral("Valor")), QStringLiteral("Totais:"));
    Total(s, 0.5, cols[8], addSum(juros));
}

TFCAR_PeriodoContinuo::TFCAR_PeriodoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                             const PeriodoTitulos& p, bool cheques)
    : RelTitulos(f, e, cheques ? QStringLiteral("Cheques devolvidos") : QStringLiteral("Contas a receber por vencimento"))
{
    // The title band grows from 65 to 80 pixels only if a "Portador:" restriction has a value.
    // `cheques`, by contrast, changes nothing here but the report's title.
    periodoRT(*this, p, temRestricaoRT(p.restricoes, QStringLiteral("Portador:")) ? kAlturaPortadorContinuo : kAlturaRestricao);
    const QList<ColunaTitulos> cols{Col(0, 16, "Vencimento", "Vencimento", "dd/mm/yyyy"), Col(17, 38, "Cliente", "Nome"),
                                    Col(56, 18, "Fone", "Fone"), Col(75, 22, "Recebimento", "DescricaoRecebimento"),
                                    Col(98, 18, "Documento", "Documento"), Col(117, 20, "Valor", "Valor", "#,##0.00", true),
                                    Col(139, 16, "Emissão", "Emissao", "dd/mm/yyyy"), Col(156, 6, "PP", "ValorPP"),
                                    Col(162, 6, "dd", "AtrasoImpresso", "#,##0", true),
                                    Col(169, 21, "Valor + Juros", "JurosAtrasado", "#,##0.00", true)};
    Legendas(columnHeader(), 0.5, cols);
    Linha(cols);
    report::Band& s = summary();
    s.line(0, 0.2, contentWidth());
    Total(s, 0.5, cols[5], Soma(QStringLiteral("Valor")), QStringLiteral("Totais:"));
    report::Sum& comJuros = Soma(QStringLiteral("JurosAtrasado"));
    // Restarted when the title band prints, like the ER sums.
    titleBand().afterPrint = [&comJuros](report::Band&) { comJuros.total = {}; };
    // Ends at 190, the right edge of the "Valor + Juros" column (169 + 21), so the sum lines up
    // with the values above it.
    Texto(s, 160, 0.5, 30, [&comJuros] { return titulos::Numero(comJuros.total); });
}

TFCAR_PeriodoCompleto::TFCAR_PeriodoCompleto(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                             const PeriodoTitulos& p, bool total)
    : RelTitulos(f, e, total ? QStringLiteral("Títulos a receber por vencimento (total)")
                             : QStringLiteral("Títulos por vencimento (completo)"))
{
    periodoRT(*this, p);
    // The two variants differ in more than their widths: one has a column for interest alone, the
    // other has the cheque and the date received.
    const QList<ColunaTitulos> cols = total
        ? QList<ColunaTitulos>{Col(0, 40, "Cliente", "Nome"), Col(41, 18, "Fone", "Fone"),
                               Col(60, 22, "Recebimento", "DescricaoRecebimento"), Col(83, 20, "Documento", "Documento"),
                               Col(104, 20, "Valor", "Valor", "#,##0.00", true), Col(126, 17, "Emissão", "Emissao", "dd/mm/yyyy"),
                               Col(144, 7, "ER", "ValorPP"), Col(151, 8, "dd", "Atraso", "", true),
                               Col(159, 14, "Juros", "Juros", "#,##0.00", true), Col(173, 17, "Valor+Juros", "ValorJuros", "#,##0.00", true)}
        : QList<ColunaTitulos>{Col(0, 38, "Cliente", "Nome"), Col(39, 18, "Fone", "Fone"),
                               Col(58, 22, "Recebimento", "DescricaoRecebimento"), Col(81, 14, "Cheque", "Cheque"),
                               Col(96, 20, "Documento", "Documento"), Col(117, 20, "Valor", "Valor", "#,##0.00", true),
                               Col(139, 17, "Recebido", "Recebimento", "dd/mm/yyyy"), Col(157, 7, "ER", "ValorPP"),
                               Col(164, 8, "dd", "Atraso", "", true), Col(172, 18, "Valor + Juros", "ValorJuros", "#,##0.00", true)};
    // The cheque column pushes Valor from position 4 to 5. The value with interest is last in both
    // lists, so cols.last() serves either.
    const int colValor = total ? 4 : 5;
    report::Group& g = Grupo(QStringLiteral("Vencimento"), QStringLiteral("Vencimento:"), cols);
    Linha(cols);
    Total(g.footer, 0.5, cols[colValor], Soma(QStringLiteral("Valor"), &g));
    Total(g.footer, 0.5, cols.last(), Soma(QStringLiteral("JurosAtrasado"), &g));
    atrasoMedioRT(*this, m_atrasos, m_somaAtraso);
    totalGeralRT(*this, QStringLiteral("PP"));
    report::Sum& juros = Soma(QStringLiteral("JurosAtrasado"));
    LinhaTotal(QStringLiteral("Total de juros:"), [&juros] { return titulos::Numero(juros.total); });
}

// The limits are tested from the top down, so the order of the lines matters: 20 acronyms give 300
// and 21 give 400. Five or fewer return `projetada` untouched, which lets a caller pass 0 and
// apply a minimum of its own.
double AlturaResumoSiglas(int n, double projetada)
{
    if (n > 20) return 400;
    if (n >= 16) return 300;
    if (n >= 11) return 200;
    if (n >= 6) return 100;
    return projetada;
}

TFCARBaixado::TFCARBaixado(report::MemoryDataSource& f, const report::DadosEmpresa& e, const PeriodoTitulos& p,
                           bool semResumoSiglas)
    : RelTitulos(f, e, QStringLiteral("Títulos recebidos"))
{
    periodoRT(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 38, "Cliente", "NomeImpresso"), Col(39, 20, "N. número", "NossoNumeroImpresso"),
                                    Col(60, 26, "Observações", "ObservacaoBaixa"), Col(87, 18, "Documento", "Documento"),
                                    Col(106, 20, "Valor", "Valor", "#,##0.00", true), Col(128, 17, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(144, 7, "At.", "AtrasoImpresso", "", true), Col(152, 17, "Portador", "DescricaoPortador"),
                                    Col(170, 20, "Recebimento", "DescricaoRecebimento")};
    report::Group& g = Grupo(QStringLiteral("Recebimento"), QStringLiteral("Recebimento:"), cols);
    Linha(cols);
    report::Sum& dia = Soma(QStringLiteral("Valor"), &g);
    // Placed to end at 126, the right edge of the Valor column (106 + 20), with the currency sign
    // that the column itself does not print.
    Texto(g.footer, 96, 0.5, 30, [&dia] { return formato::FormatFloat(QStringLiteral("R$ #,##0.00"), dia.total); });
    // Each title adds its value to its acronym's line, in the order met.
    detail().afterPrint = [this](report::Band&) {
        const QString sigla = field(QStringLiteral("Sigla")).toString();
        const Currency v = field(QStringLiteral("Valor")).value<Currency>();
        // Bound by reference so that the addition changes the stored line. Titles of A 10, B 5 and
        // A 7 leave A 17 and B 5, in that order; a map would lose the order of first appearance.
        for (auto& [s, total] : siglas)
            if (s == sigla) {
                total += v;
                return;
            }
        siglas.append({sigla, v});
    };
    // Titles whose Origem is JU add their value and others add zero. These titles also enter the
    // general sum below, so "Total de juros:" is a part of "Total geral:" and not something to add
    // to it.
    report::Sum& juros = addSum([this] {
        return field(QStringLiteral("Origem")).toString() == u"JU" ? field(QStringLiteral("Valor")) : moedaRT({});
    });
    summary().line(0, 0.2, contentWidth());
    LinhaTotal(QStringLiteral("Total de juros:"), [&juros] { return formato::FormatFloat(kValorRT, juros.total); });
    report::Sum& geral = Soma(QStringLiteral("Valor"));
    LinhaTotal(QStringLiteral("Total geral:"), [&geral] { return formato::FormatFloat(kValorRT, geral.total); });
    // The box of acronyms: as designed, then taller as more acronyms are met.
    report::Band& caixa = LinhaResumo();
    // The pointer lets code outside the constructor reach the band, which is the third summary
    // line, after the two totals.
    resumoSiglas = &caixa;
    const double projetada = 20;
    caixa.height = projetada;
    // Resized after each day's footer, so the height follows the acronyms met up to then before
    // the summary is reached. The table's pixels go through report::px first, and the result never
    // falls below the designed 20.
    g.footer.afterPrint = [this, &caixa, projetada](report::Band&) {
        caixa.height = std::max(projetada, report::px(AlturaResumoSiglas(int(siglas.size()), 0)));
    };
    // The acronyms are still collected when the box is hidden; returning here only leaves out the
    // hook that would fill it.
    if (semResumoSiglas) {
        caixa.visible = false;
        return;
    }
    // The box lists the acronyms as they stand when the summary prints.
    caixa.beforePrint = [this](report::Band& b, bool&) {
        // The content is rebuilt on each printing of the band; without the clear, a second
        // printing would lay new lines over the old ones.
        b.items.clear();
        const double topo = 2;
        b.label(1.5, topo, 57, kLinhaRT, QStringLiteral("Resumo por Sigla")).font = fontePadrao(8, true);
        double y = topo + 5;
        for (const auto& [sigla, total] : siglas) {
            b.label(2, y, 25, 4, sigla).font = fontePadrao(7.5);
            report::Text& t = b.label(28, y, 30, 4, formato::FormatFloat(kValorRT, total));
            t.font = fontePadrao(7.5);
            t.alignment = Qt::AlignRight | Qt::AlignTop;
            y += 4;
        }
        // The frame is drawn last because its height depends on where the list ended. Three
        // acronyms take y from 7 to 19, so the frame runs from 1.5 to 20 and the band must be at
        // least 21 high.
        b.box(0, topo - 0.5, 60, y - topo + 1.5);
        b.height = std::max(b.height, y + 2);
    };
}

}
