/*
 * Previews a chart of accounts for a period, either as one line per account or as the rows grouped
 * under each account. Rodar takes the choices from the window, reads the rows for that kind of
 * report and hands them to the matching layout. The layout constructors place the texts and
 * register callbacks, and the callbacks do the styling and summing row by row during printing. The
 * rows are a local of Rodar declared before the report, so they outlive it.
 */
#include "finance/UPar_PlanoContas.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/USenha.h"
#include "finance/PlanoContasRelatorio.h"
#include "finance/TabelasFinanceiro.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace pc = finance::planocontas;

namespace finance {

using report::fontePadrao;

namespace {

constexpr double kLinhaPlano = 4.5;
const char* const kValorPlano = "#,##0.00";

// The period and, at the right under the printing time, the user.
report::Text* tituloPlano(RelTitulos& r, const QDate& inicio, const QDate& fim, const QString& usuario)
{
    // The period goes in first because the user's line is placed at the height the title has
    // reached by then. The band then grows by 4.5 + 0.5 = 5 to hold that line.
    core::TituloPeriodo(r, inicio, fim);
    report::Band& t = r.titleBand();
    report::Text& u = t.label(r.contentWidth() - 60, t.height, 60, kLinhaPlano, QStringLiteral("Usuário: ") + usuario);
    u.font = fontePadrao(8);
    u.alignment = Qt::AlignRight | Qt::AlignTop;
    t.height += kLinhaPlano + 0.5;
    return &u;
}

}

TFRel_PlanoContas::TFRel_PlanoContas(report::MemoryDataSource& f, const report::DadosEmpresa& e, const QString& titulo,
                                     const QDate& inicio, const QDate& fim, const QString& usuario, bool semCabecalho)
    : RelTitulos(f, e, titulo)
{
    PHBCabecalho = &pageHeader();
    // Only the page header band is hidden; the column headings are in columnHeader() and still
    // print.
    if (semCabecalho) PHBCabecalho->visible = false;
    QRLUsuario = tituloPlano(*this, inicio, fim, usuario);
    // Left edge and width come first: "Descrição" ends at 31 + 85 = 116, so "Valor" starts at 117,
    // and the last column ends at 164 + 26 = 190. "Tipo" prints ValorMovimento, not the Movimento
    // field that the sum below tests.
    const QList<ColunaTitulos> cols{Col(0, 30, "Código", "Codigo"), Col(31, 85, "Descrição", "Descricao"),
                                    Col(117, 28, "Valor", "Valor", kValorPlano, true), Col(147, 16, "Tipo", "ValorMovimento"),
                                    Col(164, 26, "Previsão", "Limite", kValorPlano, true)};
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    // Total accounts stand out: code, description, value and type in blue
    // and bold, the forecast in bold.
    detail().beforePrint = [this](report::Band& b, bool&) {
        // The same text items serve row after row, so font and colour are set in both cases;
        // otherwise the bold and blue of a total would stay on the next account.
        const bool total = field(QStringLiteral("Total")).toBool();
        for (size_t i = 0; i < b.items.size(); ++i) {
            auto* t = dynamic_cast<report::Text*>(b.items[i].get());
            if (!t) continue;
            t->font = fontePadrao(7.5, total);
            t->color = total && t->field != u"Limite" ? QColor(Qt::blue) : QColor(Qt::black);
        }
    };
    // Only rows whose Movimento is "T" count. With two such rows of 100 and 50 and a row of
    // another kind showing 150, the sum is 150, not 300.
    detail().afterPrint = [this](report::Band&) {
        if (field(QStringLiteral("Movimento")).toString() == u"T")
            somaLimite += field(QStringLiteral("Limite")).value<Currency>();
    };
    summary().line(0, 0.2, contentWidth());
    summary().label(100, 0.8, 60, kLinhaPlano, QStringLiteral("Total previsto:")).font = fontePadrao(8, true);
    // Passed as a callback because somaLimite is still zero here and is complete only after the
    // last detail line.
    Texto(summary(), 160, 0.8, 30, [this] { return titulos::Numero(somaLimite); });
}

TFRel_PlanoContasAnalitico::TFRel_PlanoContasAnalitico(report::MemoryDataSource& f, const report::DadosEmpresa& e,
                                                       const QString& titulo, const QDate& inicio, const QDate& fim,
                                                       const QString& usuario)
    : RelTitulos(f, e, titulo)
{
    QRLUsuario = tituloPlano(*this, inicio, fim, usuario);
    const QList<ColunaTitulos> cols{Col(0, 18, "Data", "Data", "dd/mm/yyyy"), Col(19, 18, "Competência", "Competencia", "dd/mm/yyyy"),
                                    Col(38, 95, "Histórico", "Historico"),    Col(134, 20, "Origem", "OrigemDados"),
                                    Col(160, 30, "Valor", "Valor", kValorPlano, true)};
    report::Group& g = addGroup(QStringLiteral("Despesa"));
    g.header.field(0, 1, 30, 5, QStringLiteral("Despesa")).font = fontePadrao(9, true);
    g.header.field(31, 1, 150, 5, QStringLiteral("Descricao")).font = fontePadrao(9, true);
    g.header.height = 6;
    // The column headings hang below the group header, so they come with the account's title
    // instead of in the page's column header.
    Legendas(g.header.child(), 0, cols);
    Linha(cols);
    // cols[4] is "Valor", which puts the account's sum under its column; a column inserted before
    // it would shift this index.
    Total(g.footer, 0.5, cols[4], Soma(QStringLiteral("Valor"), &g));
}

void RegistrarPlanoContas()
{
    // The function runs when the window is asked for, so the tables are declared before the window
    // can read them.
    comandos::RegistrarJanela(QStringLiteral("TFPar_PlanoContas"), []() -> QWidget* {
        DeclararTabelas();
        return new TFPar_PlanoContas(bd::Bancos().Database1);
    });
}

}

TFPar_PlanoContas::TFPar_PlanoContas(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    setMinimumWidth(320);
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), pc::Tipos(), {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(pc::Completo);
    CBFiltro = Lista(QStringLiteral("Filtro"), {pc::PorCompetencia, pc::PorData}, {});
    CBFiltro->setObjectName(QStringLiteral("CBFiltro"));
    LFiltro = qobject_cast<QLabel*>(Campos->labelForField(CBFiltro));
    if (LFiltro) LFiltro->setObjectName(QStringLiteral("LFiltro"));
    setTabOrder(CBFiltro, BitBtn1);
    // The window stays open after a run under profile switches 52 and 67,
    // never under 62.
    FicaAbertaComNF62 = false;
    PerfisFicaAberta = {52, 67};
    // Connected after the first selection, so the handler cannot run before CBFiltro exists; the
    // direct call then sets the starting state.
    connect(CBTipo, &QComboBox::currentIndexChanged, this, &TFPar_PlanoContas::CBTipoChange);
    CBTipoChange();
}

void TFPar_PlanoContas::CBTipoChange()
{
    // Narrower than the EhAnalitico test in Rodar: another analytic kind is read with the filter's
    // text although the filter is hidden.
    const bool analitico = CBTipo->currentText() == pc::Analitico;
    Campos->setRowVisible(CBFiltro, analitico);
    // 189 pixels with the filter, 149 without, or what the fonts need.
    adjustSize();
    // If the fonts need 210 with the filter shown, 210 is used instead of 189.
    resize(width(), std::max(analitico ? 189 : 149, sizeHint().height()));
}

void TFPar_PlanoContas::Rodar()
{
    const QString tipo = CBTipo->currentText();
    const QDate inicio = Inicio(), fim = Fim();
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    const QString usuario = UsuarioLogado();
    if (pc::EhAnalitico(tipo)) {
        report::MemoryDataSource rows = pc::LerAnalitico(m_banco, tipo, CBFiltro->currentText(), inicio, fim);
        finance::TFRel_PlanoContasAnalitico r(rows, empresa,
                                              tipo == pc::Analitico ? QStringLiteral("Plano de contas - analítico")
                                                                    : QStringLiteral("Plano de contas - analítico (emissão)"),
                                              inicio, fim, usuario);
        Mostrar(r);
        return;
    }
    report::MemoryDataSource rows = pc::LerSintetico(m_banco, tipo, inicio, fim, perfil::Ativo(67));
    // The last title also serves any kind not named here, "Completo" included.
    const QString titulo = tipo == pc::Realizado    ? QStringLiteral("Plano de contas (realizado)")
                           : tipo == pc::ARealizar ? QStringLiteral("Plano de contas (a realizar)")
                           : tipo == pc::EmissaoSintetico ? QStringLiteral("Plano de contas (Por emissão)")
                                                          : QStringLiteral("Plano de contas");
    finance::TFRel_PlanoContas r(rows, empresa, titulo, inicio, fim, usuario, perfil::Ativo(6) || perfil::Ativo(9));
    Mostrar(r);
}
