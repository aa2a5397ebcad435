/*
 * Prints payments that are open, made, or split by cost centre, for a period and an optional
 * restriction. Rodar sorts the chosen kind into one of these three families, reads the rows for it
 * and builds the layout that fits. The layouts share the helpers at the top, which hang their work
 * on the bands' before and after handlers. The sums for ER and not ER live in the `somas` member
 * of each report: the handlers clear them at the title or the group header, add each detail row,
 * and the footers and summary read them last. That order of bands is what makes the totals right.
 */
#include "finance/UPar_PagamentoAberto.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "finance/Arredondamentos.h"
#include "finance/PagamentosTotais.h"
#include "finance/PrevisoesRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace pg = finance::pagamentos;

namespace finance {

using report::fontePadrao;

namespace {

constexpr double kLinhaPag = 4.5;
constexpr double kAlturaOperacao = 70;
const char* const kDataPag = "dd/mm/yyyy";
const char* const kValorPag = "#,##0.00";

// Gives finished text, so a total can be printed in a mask of its own whatever form the band's
// text would use.
QString mascaradoPag(const QString& mascara, Currency v) { return formato::FormatFloat(mascara, v); }

// A caption and an amount on line `y` of band `b`, the amount under the
// value column that ends at `direita`.
void totalPag(RelTitulos& r, report::Band& b, double y, const QString& legenda, std::function<QVariant()> f,
              double direita = 160)
{
    // Caption and amount are placed backwards from the right edge. With 160 the caption starts at
    // 100 and the amount covers 130 to 160; with 176 they move to 116 and 146.
    b.label(direita - 60, y, 30, kLinhaPag, legenda).font = fontePadrao(8, true);
    r.Texto(b, direita - 30, y, 30, std::move(f));
}

// The title band: the period and, when chosen, the operation or cost centre.
void tituloPag(RelTitulos& r, const PeriodoTitulos& p)
{
    titulos::TituloComRestricoes(r, p.inicio, p.fim, p.restricoes, kAlturaOperacao);
}

// Runs `f` after the band prints, keeping what ran before.
void depoisPag(report::Band& b, std::function<void()> f)
{
    // Copied before the member is overwritten. Reading b.afterPrint inside the new handler would
    // make it call itself.
    auto antes = b.afterPrint;
    b.afterPrint = [antes, f](report::Band& x) {
        // The old handler may be empty, and calling an empty std::function throws.
        if (antes) antes(x);
        f();
    };
}
// The counterpart of depoisPag for the moment before printing. The earlier handler goes first,
// because it may decide that the band is not to print.
void antesPag(report::Band& b, std::function<void()> f)
{
    auto antes = b.beforePrint;
    b.beforePrint = [antes, f](report::Band& x, bool& imprimir) {
        if (antes) antes(x, imprimir);
        // A band held back by the earlier handler does not run `f`, so a row that is not printed
        // is not added to the sums either.
        if (imprimir) f();
    };
}

// Adds the current row's amount `campo` to the ER or not-ER amounts.
void somarERPag(RelTitulos& r, SomasPagamento& s, const QString& campo, bool grupo)
{
    // The report stands on the row being printed, so this may be called only from a handler of the
    // detail band.
    const Currency v = r.field(campo).value<Currency>();
    // The decision is made on the field ER, while the layouts print ValorER in their column, so
    // the source needs both.
    const bool er = titulos::EhER(r.field(QStringLiteral("ER")));
    (er ? s.er : s.naoEr) += v;
    // Layouts without totals per group pass false and leave the group amounts untouched. With
    // true, a row of 100.00 marked ER raises er, grupoER and grupoTotal by 100.00 each.
    if (grupo) {
        (er ? s.grupoER : s.grupoNaoER) += v;
        s.grupoTotal += v;
    }
}

// "Total geral:" with the sum of `campo`, "Total não ER:" and "Total ER:"
// in the summary, in `mascara` ("%n" is the plain thousands form).
void resumoPag(RelTitulos& r, SomasPagamento& s, const QString& campo, const QString& mascara = QString::fromLatin1(kValorPag))
{
    // Two ways of adding meet here: the general total is kept by the report itself, the ER amounts
    // by the handlers. The three lines agree only if each layout hooks somarERPag to its detail
    // band with this same field.
    report::Sum& geral = r.Soma(campo);
    r.summary().line(0, 0.2, r.contentWidth());
    r.LinhaTotal(QStringLiteral("Total geral:"), [&geral, mascara] { return mascaradoPag(mascara, geral.total); });
    // `s` is captured by reference and must be the report's own member, since the line is worked
    // out long after this function has returned.
    r.LinhaTotal(QStringLiteral("Total não ER:"), [&s, mascara] { return mascaradoPag(mascara, s.naoEr); });
    r.LinhaTotal(QStringLiteral("Total ER:"), [&s, mascara] { return mascaradoPag(mascara, s.er); });
}

}

// ---- open payments

TFRel_PagamentoAberto::TFRel_PagamentoAberto(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                             const PeriodoTitulos& p, bool porEmissao)
    : RelTitulos(f, e, porEmissao ? QStringLiteral("Total de pagamentos (por emissão)")
                                  : QStringLiteral("Total de pagamentos (em aberto)"))
{
    tituloPag(*this, p);
    // Switch 65 counts only for the list by due date, not for the one by issue date.
    const bool tipoPagamento = !porEmissao && perfil::Ativo(65);
    QList<ColunaTitulos> cols{Col(0, 42, "Historico / Fornecedor", "Historico"), Col(43, 30, "Observações", "Observacoes"),
                              Col(74, 30, "Plano de contas", "Descricao"),     Col(105, 15, "Cheque", "Cheque"),
                              Col(121, 17, "Docum.", "Documento"),             Col(139, 20, "Valor", "Valor", kValorPag, true),
                              Col(161, 7, "ER", "ValorER"),                    Col(169, 16, "Emissão", "Emissao", kDataPag),
                              Col(186, 5, "OR", "Origem")};
    // Changed before Grupo is called, because the captions are made from `cols` there. Only the
    // heading differs; the column still shows the field Observacoes.
    if (tipoPagamento) cols[1].titulo = QStringLiteral("Tipo de pagamento");
    // The group heading already gives the issue date in this form, so the column shows the due
    // date in its place.
    if (porEmissao) cols[7] = Col(169, 16, "Vencimento", "Vencimento", kDataPag);
    report::Group& g = Grupo(porEmissao ? QStringLiteral("Emissao") : QStringLiteral("Vencimento"),
                             porEmissao ? QStringLiteral("Emissao:") : QStringLiteral("Vencimento:"), cols);
    // The heading of the second column, for the profile's caption.
    for (auto& item : g.header.child().items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->caption == cols[1].titulo) QRLObservacoes = t;
    Linha(cols);
    // The amounts of the day (of the issue day) start after its header.
    depoisPag(g.header, [this] { somas.grupoER = somas.grupoNaoER = {}; });
    // Clearing after the title, which comes before the first row, makes a second pass over the
    // same report start from zero again.
    depoisPag(titleBand(), [this] { somas.er = somas.naoEr = {}; });
    // Rows are added after they print. The group amounts were cleared after the header, so the
    // first row of a day is the first to count.
    depoisPag(detail(), [this] { somarERPag(*this, somas, QStringLiteral("Valor"), true); });
    // The day's general total is the report's own group sum; only the ER split comes from `somas`.
    report::Sum& dia = Soma(QStringLiteral("Valor"), &g);
    g.footer.line(0, 0.2, contentWidth());
    // One line per total: the footer, then its child bands.
    totalPag(*this, g.footer, 0.5, QStringLiteral("Total geral:"), [&dia] { return titulos::Numero(dia.total); });
    // Each child band hangs below the band it belongs to, so the three totals print one under the
    // other without a change to the footer's own layout.
    totalPag(*this, g.footer.child(), 0, QStringLiteral("Total não ER:"), [this] { return titulos::Numero(somas.grupoNaoER); });
    totalPag(*this, g.footer.child().child(), 0, QStringLiteral("Total ER:"), [this] { return titulos::Numero(somas.grupoER); });
    resumoPag(*this, somas, QStringLiteral("Valor"));
}

TFRel_PagamentoAbertoContinuo::TFRel_PagamentoAbertoContinuo(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                             const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Total de pagamentos (em aberto continuo)"))
{
    tituloPag(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 16, "Origem", "Origem"),          Col(17, 16, "Emissão", "Emissao", kDataPag),
                                    Col(34, 16, "Vencimento", "Vencimento", kDataPag), Col(51, 18, "Dia", "DiaSemana"),
                                    Col(70, 40, "Historico / Fornecedor", "Historico"),
                                    Col(111, 30, "Plano de contas", "Descricao"), Col(142, 18, "Documento", "Documento"),
                                    Col(161, 20, "Valor", "Valor", kValorPag, true), Col(183, 7, "ER", "ValorER")};
    // No groups here, so the captions go into the column header and the due date becomes a column
    // of its own.
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    depoisPag(titleBand(), [this] { somas.er = somas.naoEr = {}; });
    // Added before the line prints, and without group amounts. The summary still comes after the
    // last row, so the totals are the same as when adding afterwards.
    antesPag(detail(), [this] { somarERPag(*this, somas, QStringLiteral("Valor"), false); });
    resumoPag(*this, somas, QStringLiteral("Valor"), QStringLiteral("R$ ###,##0.00"));
}

// ---- payments made

TFRel_PagamentoEfetuado::TFRel_PagamentoEfetuado(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                 const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Total de pagamentos (baixados)"))
{
    tituloPag(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 48, "Historico", "Historico"), Col(49, 28, "Operação financeira", "Descricao"),
                                    Col(78, 14, "Código", "Despesa"),     Col(93, 30, "Plano de contas", "DescricaoDespesa"),
                                    Col(124, 22, "Documento", "Documento"), Col(147, 8, "ER", "ValorER"),
                                    Col(156, 22, "Valor", "TotValor", kValorPag, true), Col(181, 9, "Origem", "Origem")};
    report::Group& g = Grupo(QStringLiteral("Data"), QStringLiteral("Data:"), cols);
    Linha(cols);
    depoisPag(titleBand(), [this] { somas.er = somas.naoEr = {}; });
    antesPag(detail(), [this] { somarERPag(*this, somas, QStringLiteral("TotValor"), false); });
    // cols[6] is TotValor. This footer has one total per day with no ER split, so the group
    // amounts in `somas` are not needed.
    Total(g.footer, 0.5, cols[6], Soma(QStringLiteral("TotValor"), &g));
    resumoPag(*this, somas, QStringLiteral("TotValor"));
}

TFRel_PagamentoEfetuadoContinuo::TFRel_PagamentoEfetuadoContinuo(report::MemoryDataSource& f,
                                                                 const report::DadosEmpresa& e, const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Total de pagamentos (baixados contínuo)"))
{
    tituloPag(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 16, "Data", "Data", kDataPag),     Col(17, 40, "Historico", "Historico"),
                                    Col(58, 25, "Operação financeira", "Descricao"), Col(84, 13, "Código", "Despesa"),
                                    Col(98, 27, "Plano de contas", "DescricaoDespesa"),
                                    Col(126, 20, "Documento", "Documento"),   Col(147, 8, "ER", "ValorER"),
                                    Col(156, 22, "Valor", "TotValor", kValorPag, true), Col(181, 9, "Origem", "Origem")};
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    depoisPag(titleBand(), [this] { somas.er = somas.naoEr = {}; });
    // The rows of payments made carry their amount in TotValor, not in Valor. The same name must
    // go to resumoPag, or the general total and the ER lines would add different fields.
    antesPag(detail(), [this] { somarERPag(*this, somas, QStringLiteral("TotValor"), false); });
    resumoPag(*this, somas, QStringLiteral("TotValor"));
}

TFRel_PagEfetuadoAgrupado51::TFRel_PagEfetuadoAgrupado51(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                         const PeriodoTitulos& p)
    : RelTitulos(f, e, QStringLiteral("Total de pagamentos (baixados por documento)"))
{
    tituloPag(*this, p);
    // One mask for the document totals and the summary, so they match the Valor column, which
    // repeats the same form.
    const QString mascara = QStringLiteral("###,##0.00");
    const QList<ColunaTitulos> cols{Col(0, 16, "Data", "Data", kDataPag),     Col(17, 50, "Historico", "Historico"),
                                    Col(68, 30, "Operação financeira", "Descricao"),
                                    Col(99, 40, "Plano de contas", "DescricaoDespesa"), Col(140, 10, "ER", "ValorER"),
                                    Col(151, 25, "Valor", "TotValor", "###,##0.00", true), Col(178, 12, "Origem", "Origem")};
    report::Group& g = Grupo(QStringLiteral("Documento"), QStringLiteral("Documento"), cols);
    Linha(cols);
    // Cleared before the header prints, with grupoTotal included, because the footer here shows
    // that member instead of a group sum of the report.
    antesPag(g.header, [this] { somas.grupoTotal = somas.grupoER = somas.grupoNaoER = {}; });
    depoisPag(titleBand(), [this] { somas.er = somas.naoEr = {}; });
    antesPag(detail(), [this] { somarERPag(*this, somas, QStringLiteral("TotValor"), true); });
    g.footer.line(0, 0.2, contentWidth());
    // 176 is the right edge of the Valor column, 151 + 25, so the amounts line up under it.
    totalPag(*this, g.footer, 0.5, QStringLiteral("Soma geral:"), [this, mascara] { return mascaradoPag(mascara, somas.grupoTotal); }, 176);
    totalPag(*this, g.footer.child(), 0, QStringLiteral("Soma não ER:"), [this, mascara] { return mascaradoPag(mascara, somas.grupoNaoER); }, 176);
    totalPag(*this, g.footer.child().child(), 0, QStringLiteral("Soma ER:"), [this, mascara] { return mascaradoPag(mascara, somas.grupoER); }, 176);
    resumoPag(*this, somas, QStringLiteral("TotValor"), mascara);
}

// ---- expenses by cost centre

TFRel_TotalPagamentosCentroCustosAnalitico::TFRel_TotalPagamentosCentroCustosAnalitico(report::MemoryDataSource& f,
                                                                                       const report::DadosEmpresa& e,
                                                                                       const PeriodoTitulos& p, bool todos)
    : RelTitulos(f, e, QStringLiteral("Centro de custos"))
{
    tituloPag(*this, p);
    const QString mascaraGrupo = QStringLiteral("R$ #,##0.00 ");
    // A header with a description and a total in bold.
    const auto cabecalho = [this, &mascaraGrupo](report::Group& g, const QString& descricao, const QString& total,
                                                 double x) {
        // The names are captured by value, since the lambdas run while printing, when the
        // arguments of this call are gone. The width of 120 - x ends the description at 120 for
        // either indent, clear of the total at 130.
        g.header.expression(x, 1, 120 - x, 5, [this, descricao] { return field(descricao); }).font = fontePadrao(9, true);
        // The total is a field of the row and not a running sum: a header prints before its
        // details, so the amount has to be worked out by the reader in advance.
        report::Text& t = g.header.expression(130, 1, 45, 5, [this, total] { return field(total); }, mascaraGrupo);
        t.font = fontePadrao(9, true);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
        g.header.height = 6.5;
    };
    // The outer level is wanted only when all cost centres are listed; for a single one it would
    // head just that centre. It is added first, as the groups are made from the widest to the
    // narrowest.
    if (todos) {
        report::Group& sg = addGroup(QStringLiteral("DescricaoSupergrupo"));
        cabecalho(sg, QStringLiteral("DescricaoSupergrupo"), QStringLiteral("TotalSuperGrupo"), 0);
        sg.header.line(0, 6.2, contentWidth());
    }
    report::Group& g = addGroup(QStringLiteral("DescricaoGrupo"));
    cabecalho(g, QStringLiteral("DescricaoGrupo"), QStringLiteral("TotalGrupo"), 5);
    const QList<ColunaTitulos> cols{Col(10, 18, "Data", "Data", kDataPag), Col(29, 25, "Documento", "Documento"),
                                    Col(55, 75, "Histórico", "Historico"), Col(131, 32, "Valor", "Valor"),
                                    Col(164, 26, "%", "Percentual")};
    report::Group& conta = addGroup(QStringLiteral("DescricaoDespesa"));
    conta.header.expression(10, 1, 150, 5, [this] { return field(QStringLiteral("DescricaoDespesa")); }).font =
        fontePadrao(8.5, true);
    conta.header.height = 6;
    // A copy, so that the captions of the two amount columns can be right-aligned without changing
    // `cols`, which still gives the positions for the detail, the footer and the summary.
    QList<ColunaTitulos> legendas = cols;
    legendas[3].direita = legendas[4].direita = true;
    Legendas(conta.header.child(), 0, legendas);
    // Only the three text columns are plain fields. Value and percentage are worked out below, as
    // their sign has to be turned.
    for (int i = 0; i < 3; ++i) detail().field(cols[i].x, 0, cols[i].largura, kLinhaPag, cols[i].campo, cols[i].mascara).font = fontePadrao(7.5);
    // The last item is the Histórico text just added by the loop. These three lines must stay
    // directly after it, before anything else goes into the detail band.
    detail().items.back()->rect.setHeight(kLinhaPag);
    // A long description wraps and makes the line taller instead of being cut off. The cast holds
    // because field() has just put a text there.
    static_cast<report::Text&>(*detail().items.back()).stretch = true;
    static_cast<report::Text&>(*detail().items.back()).wordWrap = true;
    // The amounts with the sign of the cash book, as the detail lines show
    // them; the share of the cost centre's total (none when it is zero).
    const auto valor = [this] { return field(QStringLiteral("TotValor")).value<Currency>() * int64_t(-1); };
    const auto parcela = [this] {
        return titulos::Participacao(field(QStringLiteral("TotValor")).value<Currency>(),
                                     field(QStringLiteral("TotalGrupo")).value<Currency>());
    };
    // Each entry joins a column, the function for its amount and its mask, so both texts are set
    // up alike. A TotValor of 50.00 shows here as -50.00, and its share turns negative in the same
    // way.
    for (auto [c, f2, m] : {std::tuple{cols[3], std::function<Currency()>(valor), QStringLiteral("R$ #,##0.00")},
                            std::tuple{cols[4], std::function<Currency()>([parcela] {
                                           // The share is brought to Currency only here, for
                                           // print; the account's sum further down works with the
                                           // value as parcela gives it.
                                           return (-parcela()).toCurrency(arredondamento::ParticipacaoImpressa);
                                       }),
                                       QStringLiteral(" #,##0.00 %")}}) {
        // The function is captured by value, as the loop's own copy is gone when the line prints.
        report::Text& t = detail().expression(c.x, 0, c.largura, kLinhaPag, [f2] { return QVariant::fromValue(f2()); }, m);
        t.font = fontePadrao(7.5);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // Starts the sums of an account anew before its header, so the previous account's footer has
    // already been printed with them.
    antesPag(conta.header, [this] {
        somaValor = {};
        somaPercentual = {};
    });
    // Adds the amount as stored, without turning the sign as the detail line does. Two rows of
    // 30.00 and 50.00 print as negatives, but somaValor holds 80.00.
    antesPag(detail(), [this, parcela] {
        somaValor += field(QStringLiteral("TotValor")).value<Currency>();
        somaPercentual += parcela();
    });
    conta.footer.line(cols[3].x, 0.2, contentWidth() - cols[3].x);
    conta.footer.label(100, 0.8, 30, kLinhaPag, QStringLiteral("Total da despesa:")).font = fontePadrao(8, true);
    // The minus is part of the mask here because the sums keep the stored sign: 80.00 comes out
    // with a minus in front of R$. Turning the sign in the function too would show it twice.
    for (auto [c, soma, m] :
         {std::tuple{cols[3], std::function<Currency()>([this] { return somaValor; }), QStringLiteral("-R$ #,##0.00")},
          std::tuple{cols[4],
                     std::function<Currency()>([this] { return somaPercentual.toCurrency(arredondamento::ParticipacaoImpressa); }),
                     QStringLiteral("-#,##0.00 %")}}) {
        report::Text& t = conta.footer.expression(c.x, 0.8, c.largura, kLinhaPag,
                                                  [soma] { return QVariant::fromValue(soma()); }, m);
        t.font = fontePadrao(8, true);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    conta.footer.height = 7;
    // This sum takes the amounts with the sign already turned, so the summary's mask has no minus,
    // unlike the one in the account footer.
    report::Sum& despesas = addSum([valor] { return QVariant::fromValue(valor()); });
    summary().line(0, 0.2, contentWidth());
    summary().label(100, 0.8, 30, kLinhaPag, QStringLiteral("Despesas:")).font = fontePadrao(8, true);
    report::Text& t = summary().expression(cols[3].x, 0.8, cols[3].largura, kLinhaPag,
                                           [&despesas] { return QVariant::fromValue(despesas.total); },
                                           QStringLiteral("R$ #,##0.00 "));
    t.font = fontePadrao(8, true);
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    summary().height = 7;
}

void RegistrarPagamentosTotais()
{
    // The tables are declared before the window is made, because its constructor reads the
    // operations and the cost centres.
    comandos::RegistrarJanela(QStringLiteral("TFPar_PagamentoAberto"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_PagamentoAberto(bd::Bancos().Database1);
    });
}

}

TFPar_PagamentoAberto::TFPar_PagamentoAberto(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    setMinimumWidth(400);
    QStringList operacoes, centros;
    // Both lists are read in one action and declared outside it, as the combo boxes are filled
    // only after the queries are done.
    ui::ExecutarAcao([&] {
        operacoes = finance::previsoesrel::Descricoes(m_banco, QStringLiteral("SELECT Descricao FROM Operacoes ORDER BY Descricao"));
        // The cost centres in the order of the shared list: by code.
        centros = finance::previsoesrel::Descricoes(m_banco, QStringLiteral("SELECT Descricao FROM Cad_GruposDespesas ORDER BY Grupo"));
    });
    CBTipo = Lista(QStringLiteral("Tipo de relatório"), pg::Tipos(), {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(pg::EmAberto);
    // "Todas" becomes entry 0, the one Rodar takes as no restriction.
    CBOperacoes = Lista(QStringLiteral("Operação financeira"), operacoes, QStringLiteral("Todas"));
    CBOperacoes->setObjectName(QStringLiteral("CBOperacoes"));
    CBCentroCustos = Lista(QStringLiteral("Centro de custos"), centros);
    CBCentroCustos->setObjectName(QStringLiteral("CBCentroCustos"));
    // The form layout makes the label, so it is fetched from there; qobject_cast gives nullptr if
    // the label is no QLabel, hence the test on the next line.
    LCentroCustos = qobject_cast<QLabel*>(Campos->labelForField(CBCentroCustos));
    if (LCentroCustos) LCentroCustos->setObjectName(QStringLiteral("LCentroCustos"));
    for (QComboBox* c : {CBOperacoes, CBCentroCustos}) c->setMinimumWidth(240);
    setTabOrder(CBCentroCustos, BitBtn1);
    // Connected only now that all lists exist, since CBTipoChange uses CBCentroCustos. The call
    // after it brings the window into the state of the kind chosen above.
    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TFPar_PagamentoAberto::CBTipoChange);
    CBTipoChange();
}

void TFPar_PagamentoAberto::CBTipoChange()
{
    const bool centro = CBTipo->currentText() == pg::CentroCustos;
    // Only the cost-centre row comes and goes. The operation list stays in view for each kind,
    // although Rodar reads it just for payments made.
    Campos->setRowVisible(CBCentroCustos, centro);
    // 241 pixels with the cost centre, 201 without, or what the fonts need.
    adjustSize();
    // The larger of the two heights wins. With a size hint of 220 the window gets 241 with the
    // cost centre and 220 without it.
    resize(width(), std::max(centro ? 241 : 201, sizeHint().height()));
}

void TFPar_PagamentoAberto::Rodar()
{
    const QString tipo = CBTipo->currentText();
    const QDate inicio = Inicio(), fim = Fim();
    // The restrictions start empty and are added further down as choices turn out to apply; the
    // layouts print them in the title.
    finance::PeriodoTitulos p{inicio, fim, {}};
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    // The cost-centre list always closes the window after its run.
    FicaAbertaComNF62 = tipo != pg::CentroCustos;
    if (tipo == pg::EmAberto || tipo == pg::PorEmissao || tipo == pg::EmAbertoContinuo) {
        // Turns the text into the reader's own kind once, so that the query and the layout chosen
        // below cannot drift apart.
        const pg::Aberto a = tipo == pg::EmAberto ? pg::Aberto::PorVencimento
                             : tipo == pg::PorEmissao ? pg::Aberto::PorEmissao
                                                     : pg::Aberto::Continuo;
        report::MemoryDataSource rows = pg::LerAbertos(m_banco, a, inicio, fim);
        if (a == pg::Aberto::Continuo) {
            finance::TFRel_PagamentoAbertoContinuo r(rows, empresa, p);
            Mostrar(r);
        } else if (a == pg::Aberto::PorEmissao) {
            finance::TFRel_PagamentoEmissao r(rows, empresa, p);
            Mostrar(r);
        } else {
            finance::TFRel_PagamentoAberto r(rows, empresa, p);
            Mostrar(r);
        }
        // Open payments end here, before the operation list is looked at, so a choice in it has no
        // influence on them.
        return;
    }
    if (tipo == pg::CentroCustos) {
        QString grupo;
        if (CBCentroCustos->currentIndex() > 0) {
            // Found by a bound description: a quote in it is just text.
            grupo = finance::previsoesrel::CodigoGrupo(m_banco, CBCentroCustos->currentText());
            p.restricoes.append({QStringLiteral("C. Custos:"), CBCentroCustos->currentText()});
            // An empty code means every cost centre to the code below, so a name that was not
            // found has to stop the run here.
            if (grupo.isEmpty()) {
                // Removed since the window opened: no list of everything in its place.
                ui::MessageDlg(QStringLiteral("Centro de custos não encontrado."), ui::TipoMensagem::Aviso, {ui::Botao::OK});
                Interromper();
                return;
            }
        }
        report::MemoryDataSource rows = pg::LerCentroCustos(m_banco, inicio, fim, grupo);
        // After the check above an empty code can only come from entry 0, so it serves as the flag
        // for the layout with the outer grouping.
        finance::TFRel_TotalPagamentosCentroCustosAnalitico r(rows, empresa, p, grupo.isEmpty());
        Mostrar(r);
        return;
    }
    // The payments made: the document-grouped list (profile switch 51)
    // takes no operation.
    const bool porDocumento = tipo == pg::Baixados && perfil::Ativo(51);
    QString operacao;
    // For the list by document the choice is neither looked up nor put in the title, so the
    // heading does not claim a restriction that was not applied.
    if (!porDocumento && CBOperacoes->currentIndex() > 0) {
        operacao = pg::CodigoOperacao(m_banco, CBOperacoes->currentText());
        p.restricoes.append({QStringLiteral("Operação:"), CBOperacoes->currentText()});
        // The same guard as for the cost centre: an unknown name must not fall back to the empty
        // code that stands for all operations.
        if (operacao.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Operação financeira não encontrada."), ui::TipoMensagem::Aviso, {ui::Botao::OK});
            Interromper();
            return;
        }
    }
    // The list by document is tested first, because its kind is also pg::Baixados and would
    // otherwise be taken for the list by day. Each kind not handled so far ends up as the
    // continuous list.
    const pg::Efetuado e = porDocumento ? pg::Efetuado::PorDocumento
                           : tipo == pg::Baixados ? pg::Efetuado::PorDia
                                                  : pg::Efetuado::Continuo;
    // For the list by document `operacao` is still empty at this point, as the lookup was passed
    // over.
    report::MemoryDataSource rows = pg::LerEfetuados(m_banco, e, inicio, fim, operacao);
    if (e == pg::Efetuado::PorDocumento) {
        finance::TFRel_PagEfetuadoAgrupado51 r(rows, empresa, p);
        Mostrar(r);
    } else if (e == pg::Efetuado::PorDia) {
        finance::TFRel_PagamentoEfetuado r(rows, empresa, p);
        Mostrar(r);
    } else {
        finance::TFRel_PagamentoEfetuadoContinuo r(rows, empresa, p);
        Mostrar(r);
    }
}
