/*
 * Prints expected receipts and payments against an opening balance, either as one line per day or
 * as a list of single titles. Rodar checks the period, gets the balance at its first day and
 * passes that same amount to the reader and to the layout, so the title and the balance column
 * start from one figure. The daily rows go to one of two layouts, depending on profile switch 78.
 * Both add up their columns while they are being built, so the source must be filled before the
 * constructor runs; the detailed layout gathers its sums while it prints.
 */
#include "finance/UPar_FichaEspelho.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>

namespace fe = finance::fichaespelho;

namespace finance {

namespace {

constexpr int kNF78 = 78;
const char* const kValorFE = "#,##0.00";
const char* const kReaisFE = "R$ #,##0.00";

QVariant moedaFE(Currency c) { return QVariant::fromValue(c); }

// Walks the whole source and adds one column. It moves the source's own cursor, so it may run only
// before printing starts and not from inside a band.
Currency somaCampoFE(report::MemoryDataSource& m, const QString& campo)
{
    Currency s;
    for (m.first(); !m.eof(); m.next()) {
        const QVariant v = m.value(campo);
        // Only values that really hold a Currency count. A null or a text in the column is passed
        // over instead of being converted.
        if (v.metaType() == QMetaType::fromType<Currency>()) s += v.value<Currency>();
    }
    // Back to the first row, for the next column's sum and for the report that reads the same
    // source afterwards.
    m.first();
    return s;
}

// Finds the text of a band that shows a given field, or gives nullptr. It sees only what is
// already in the band, so Linha has to come before it.
report::Text* itemCampoFE(report::Band& b, const QString& campo)
{
    for (auto& it : b.items)
        if (auto* t = dynamic_cast<report::Text*>(it.get()); t && t->field == campo) return t;
    return nullptr;
}

// The title band: the period, the printing time and the opening balance.
void tituloFE(RelTitulos& r, const PeriodoEspelho& p)
{
    core::TituloPeriodo(r, p.inicio, p.fim);
    report::Band& t = r.titleBand();
    // The balance goes below whatever TituloPeriodo has placed, and the band then grows by 6 in
    // all: a height of 20 puts the line at 20.5 and ends at 26.
    const double y = t.height + 0.5;
    t.label(0, y, 55, 4.5, QStringLiteral("Saldo das operações financeiras:")).font = report::fontePadrao(8, true);
    // The amount is captured by value, so the text does not depend on the period object when it
    // prints later.
    report::Text& v = t.expression(55, y, 30, 4.5, [s = p.saldoInicial] { return moedaFE(s); }, QString::fromLatin1(kValorFE));
    v.font = report::fontePadrao(8, true);
    v.alignment = Qt::AlignRight | Qt::AlignTop;
    t.height = y + 5.5;
}

// The summary line: the sums of the columns over the period.
void resumoFE(RelTitulos& r, report::MemoryDataSource& dias, const QList<ColunaTitulos>& cols, int primeira)
{
    report::Band& s = r.summary();
    s.height = 6;
    s.line(0, 0.3, r.contentWidth());
    s.label(0, 1, 30, 4.5, QStringLiteral("Totais:")).font = report::fontePadrao(8, true);
    // Starts at `primeira` to leave out the date column, which has no amount to add.
    for (int i = primeira; i < cols.size(); ++i) {
        // Worked out now and captured as a plain value. Each column costs one full pass over the
        // rows.
        const Currency total = somaCampoFE(dias, cols[i].campo);
        report::Text& t = s.expression(cols[i].x, 1, cols[i].largura, 4.5, [total] { return moedaFE(total); }, cols[i].mascara);
        t.font = report::fontePadrao(7.5, true);
        t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

}

TFRel_FichaEspelho::TFRel_FichaEspelho(report::MemoryDataSource& dias, const report::DadosEmpresa& e, const PeriodoEspelho& p)
    : RelTitulos(dias, e, QStringLiteral("Ficha espelho (sintética)"))
{
    tituloFE(*this, p);
    QList<ColunaTitulos> cols{Col(0, 36, "Vencimento", "Dia"), Col(36, 22, "Recebimentos", "Recebimentos", kValorFE, true)};
    const QList<std::pair<const char*, const char*>> valores{{"Pagamentos", "CAP"}, {"Previsões", "Orcamento"},
                                                            {"Subtotal", "Subtotal"}, {"Pré vendas", "PreVendas"},
                                                            {"Pedidos", "Pedidos"}, {"Total", "Total"}, {"Saldo", "Saldo"}};
    // The first two columns take 58 and the seven listed here share the rest evenly. With a
    // content width of 190 each gets 132 / 7, about 18.86.
    const double largura = (contentWidth() - 58) / double(valores.size());
    for (int i = 0; i < valores.size(); ++i)
        cols << Col(58 + i * largura, largura, valores[i].first, valores[i].second, kValorFE, true);
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    report::Text* subtotal = itemCampoFE(detail(), QStringLiteral("Subtotal"));
    report::Text* saldo = itemCampoFE(detail(), QStringLiteral("Saldo"));
    // Assigned directly, so it takes the place of any handler the detail band had. The flags are
    // read from the current row just before its line prints.
    detail().beforePrint = [this, subtotal, saldo](report::Band&, bool&) {
        // Black has to be set as well: the same text object prints every row, and a red from one
        // day would stay for the next ones.
        subtotal->color = field(QStringLiteral("SubtotalNegativo")).toBool() ? Qt::red : Qt::black;
        saldo->color = field(QStringLiteral("SaldoNegativo")).toBool() ? Qt::red : Qt::black;
    };
    resumoFE(*this, dias, cols, 1);
}

TFRel_FichaEspelho_TP78::TFRel_FichaEspelho_TP78(report::MemoryDataSource& dias, const report::DadosEmpresa& e,
                                                 const PeriodoEspelho& p)
    : RelTitulos(dias, e, QStringLiteral("Ficha espelho (sintética)"))
{
    tituloFE(*this, p);
    const QList<fe::Portador>& port = fe::Portadores();
    QList<ColunaTitulos> cols{Col(0, 20, "Vencimento", "Data", "dd/mm/yyyy")};
    double x = 20;
    for (const fe::Portador& b : port) {
        // The bearer's `coluna` serves as both caption and field name, so the source must have a
        // field of exactly that name for each bearer.
        cols << ColunaTitulos{x, 24, b.coluna, b.coluna, QString::fromLatin1(kReaisFE), true};
        x += 24;
    }
    cols << ColunaTitulos{x, 30, QStringLiteral("Baixados(Data futura)"), QStringLiteral("Baixados"), QString::fromLatin1(kReaisFE), true};
    x += 30;
    cols << ColunaTitulos{x, 24, QStringLiteral("Pagamentos"), QStringLiteral("CAP"), QString::fromLatin1(kValorFE), true};
    x += 24;
    cols << ColunaTitulos{x, 24, QStringLiteral("Previsões"), QStringLiteral("Orcamento"), QString::fromLatin1(kValorFE), true};
    x += 24;
    // The balance takes what is left up to 190. The columns before it need 98 plus 24 per bearer:
    // with two bearers it starts at 146 and is 44 wide, with three it starts at 170 and is 20
    // wide.
    const ColunaTitulos saldo{x, 190 - x, QStringLiteral("Saldo"), QStringLiteral("Saldo78"), QString::fromLatin1(kValorFE), true};
    Legendas(columnHeader(), 0, cols + QList<ColunaTitulos>{saldo});
    Linha(cols + QList<ColunaTitulos>{saldo});
    // The balance was kept out of `cols`, so it gets a caption and a value per day but no sum in
    // the totals line.
    resumoFE(*this, dias, cols, 1);
}

TFRel_FichaEspelhoAnalitica::TFRel_FichaEspelhoAnalitica(report::MemoryDataSource& titulos, const report::DadosEmpresa& e,
                                                         const PeriodoEspelho& p)
    : RelTitulos(titulos, e, QStringLiteral("Ficha financeira (analítica)"))
{
    tituloFE(*this, p);
    const QList<ColunaTitulos> cols{Col(0, 18, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(19, 38, "Historico / Fornecedor", "Historico"),
                                    Col(58, 32, "Obs. / Recebimento", "Observacoes"),
                                    Col(91, 18, "Documento", "Documento"),
                                    Col(110, 8, "ER", "ER"),
                                    Col(118, 19, "Valor", "Valor", kValorFE, true),
                                    Col(139, 16, "Emissão", "Emissao", "dd/mm/yyyy"),
                                    Col(156, 14, "Origem", "Origem"),
                                    Col(170, 20, "Saldo", "Saldo", kValorFE, true)};
    // Each due date opens with the captions and closes with its total.
    report::Group& g = addGroup(QStringLiteral("Vencimento"));
    Legendas(g.header, 0.5, cols);
    Linha(cols);
    // Sets the running balance apart in bold; the search works because Linha has just filled the
    // detail band.
    if (report::Text* s = itemCampoFE(detail(), QStringLiteral("Saldo"))) s->font = report::fontePadrao(7.5, true);
    Total(g.footer, 0.5, cols[5], Soma(QStringLiteral("Valor"), &g), QStringLiteral("Total:"));
    // The parameter `titulos` does not get in the way here: before `::` only namespaces and types
    // are looked up. The sums go into the member somasER, which the two lines below read when they
    // print.
    titulos::InstalarSomasER(*this, somasER, QStringLiteral("FlagER"), QStringLiteral("Sinal"));
    LinhaTotal(QStringLiteral("Total não ER:"), [this] { return report::formatarValor(moedaFE(somasER.naoEr), QStringLiteral("%n")); });
    LinhaTotal(QStringLiteral("Total ER:"), [this] { return report::formatarValor(moedaFE(somasER.er), QStringLiteral("%n")); });
}

void RegistrarFichaEspelho()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_FichaEspelho"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_FichaEspelho(bd::Bancos().Database1);
    });
}

}

TFPar_FichaEspelho::TFPar_FichaEspelho(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_FichaEspelho"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setMinimumWidth(320);
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), fe::Tipos(), {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(fe::Sintetico);
}

void TFPar_FichaEspelho::Rodar()
{
    const QDate inicio = Inicio(), fim = Fim();
    // Checked before any query. Equal dates pass and give a period of one day.
    if (fim < inicio) {
        ui::MessageDlg(fe::MensagemPeriodo, ui::TipoMensagem::Aviso, {ui::Botao::OK});
        // Tells the base window that this run was broken off; the return alone would look like a
        // finished run.
        Interromper();
        return;
    }
    // The opening balance is read once and shared, as the readers below take it as their starting
    // amount.
    const finance::PeriodoEspelho p{inicio, fim, fe::SaldoInicial(m_banco, inicio)};
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (CBTipo->currentText() == fe::Analitico) {
        report::MemoryDataSource titulos = fe::LerAnalitico(m_banco, inicio, fim, p.saldoInicial);
        finance::TFRel_FichaEspelhoAnalitica r(titulos, empresa, p);
        Mostrar(r);
        return;
    }
    report::MemoryDataSource dias = fe::LerSintetico(m_banco, inicio, fim, QDate::currentDate(), p.saldoInicial);
    // The switch matters for the daily summary only; the detailed list has already returned above.
    if (perfil::Ativo(finance::kNF78)) {
        finance::TFRel_FichaEspelho_TP78 r(dias, empresa, p);
        Mostrar(r);
        return;
    }
    finance::TFRel_FichaEspelho r(dias, empresa, p);
    Mostrar(r);
}
