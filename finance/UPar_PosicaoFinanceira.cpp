/*
 * Previews a financial statement with the credits, debits and current accounts of each operation
 * and a summary of balances. The window gathers the period, operation, cost centre and, where
 * asked for, the counted amounts; Rodar checks these, reads the data and chooses one of two
 * layouts. Both layouts share a base whose main source holds indexes into the list of operations,
 * and its callbacks look up the current operation while printing. Moving to another operation
 * refills the three member sources that the lists print from. The derived layouts add the title
 * and the summary, whose amounts are already fixed at construction.
 */
#include "finance/UPar_PosicaoFinanceira.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "finance/FluxoCaixa.h"
#include "finance/PrevisoesRelatorio.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URelCaixa.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace ff = finance::fichafin;

namespace finance {

namespace {

const char* const kMascaraFicha = "#,##0.00 ";
const char* const kMoedaFicha = "%m";
constexpr double kLinhaFicha = 4.5;
constexpr int kNF244 = 244;
constexpr int kNF67 = 67;
constexpr int kNF52 = 52;

QVariant moedaVar(Currency c) { return QVariant::fromValue(c); }

// One column of the credit and debit lists. titulo is decoded as UTF-8 because headings carry
// accents; campo is decoded as Latin-1, so field names must stay plain ASCII.
struct ColFicha {
    double x, w;
    const char* titulo;
    const char* campo;
    bool direita;
};
const QList<ColFicha>& colunasFicha()
{
    // Headings and rows are both built from this table, so a change here moves them together. The
    // last column ends at 172 + 18 = 190, the length of the line under the headings.
    static const QList<ColFicha> c{{0, 18, "Data", "Data", false},          {19, 25, "Documento", "Documento", false},
                                   {45, 70, "Histórico", "Historico", false}, {116, 12, "CC", "CCorrente", false},
                                   {129, 18, "DP", "Despesa", false},        {148, 22, "Valor", "Valor", true},
                                   {172, 18, "Conciliação", "Conciliacao", false}};
    return c;
}

void cabecalhoListaFicha(report::Band& b, const QString& titulo)
{
    b.height = 10;
    b.label(0, 0.5, 60, 4.5, titulo).font = report::fontePadrao(8, true);
    for (const ColFicha& c : colunasFicha()) {
        report::Text& t = b.label(c.x, 5, c.w, 4.5, QString::fromUtf8(c.titulo));
        t.font = report::fontePadrao(8, true);
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    b.line(0, 9.6, 190);
}

void linhaListaFicha(report::Band& b, const report::DataSource& fonte)
{
    b.height = kLinhaFicha;
    for (const ColFicha& c : colunasFicha()) {
        report::Text& t = b.field(c.x, 0, c.w, kLinhaFicha, QString::fromLatin1(c.campo),
                                  QString::fromLatin1(c.direita ? kMascaraFicha : ""));
        // Without its own source the cell would look in the report's main source, which holds
        // operation indexes and not these fields. The address is kept, so the source object must
        // outlive the band.
        t.source = &fonte;
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
}

// A caption and its amount on a line of `b`.
report::Text& valorFicha(report::Band& b, double x, double y, const QString& legenda, std::function<QVariant()> f,
                         const char* mascara = kMascaraFicha, double larguraLegenda = 32)
{
    b.label(x, y, larguraLegenda, kLinhaFicha, legenda).font = report::fontePadrao(8, true);
    // The amount is 28 wide and starts where the caption ends: x = 100 with a caption of 16 fills
    // 116 to 144. A callback supplies the value, so it can follow the current operation.
    report::Text& t = b.expression(x + larguraLegenda, y, 28, kLinhaFicha, std::move(f), QString::fromLatin1(mascara));
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

}

RelFichaFinanceira::RelFichaFinanceira(ff::Ficha& ficha, const report::DadosEmpresa& empresa, const ImpressaoFicha& imp)
    : m_ficha(ficha), m_imp(imp)
{
    title = QStringLiteral("Ficha financeira");
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Ficha financeira"));
    // The main source gets one row per operation, holding just its position in the list;
    // operacaoAtual() turns that position back into the operation.
    for (size_t i = 0; i < m_ficha.operacoes.size(); ++i) m_operacoes.addRow({qlonglong(i)});
    setDataSource(&m_operacoes);

    // The operation's header: skipped when it has no row in the period.
    report::Band& d = detail();
    d.height = 7;
    d.label(0, 1.5, 32, 5, QStringLiteral("Operação financeira:")).font = report::fontePadrao(9, true);
    d.expression(33, 1.5, 90, 5, [this] { return operacaoAtual().descricao; }).font = report::fontePadrao(9, true);
    d.label(125, 1.5, 25, 5, QStringLiteral("Saldo anterior:")).font = report::fontePadrao(8, true);
    report::Text& ant = d.expression(150, 1.5, 40, 5, [this] { return moedaVar(operacaoAtual().anterior); },
                                     QString::fromLatin1(kMascaraFicha));
    ant.alignment = Qt::AlignRight | Qt::AlignTop;
    d.beforePrint = [this](report::Band&, bool& imprimir) { imprimir = operacaoAtual().temMovimento(); };

    // Copies the rows into the member source instead of pointing the cells elsewhere: the cells
    // hold that member's address, so its contents change while the object stays.
    const auto fonteDe = [](report::MemoryDataSource& destino, const report::MemoryDataSource& origem) {
        destino = origem;
    };
    report::SubDetail& cred = addSubDetail(m_creditos);
    // Has to run for each operation before its credits print, or the list would still hold the
    // rows of the operation before.
    cred.onMasterRow = [this, fonteDe] { fonteDe(m_creditos, operacaoAtual().creditos); };
    cabecalhoListaFicha(cred.header, QStringLiteral("Créditos"));
    linhaListaFicha(cred.detail, m_creditos);
    cred.footer.height = kLinhaFicha + 1;
    valorFicha(cred.footer, 100, 0.5, QStringLiteral("Total:"), [this] { return moedaVar(operacaoAtual().somaCreditos); }, kMascaraFicha, 16);
    // Without debits the credits close the operation with its balance.
    report::Text& atualCredLeg = cred.footer.label(145, 0.5, 17, kLinhaFicha, QStringLiteral("Saldo atual:"));
    atualCredLeg.font = report::fontePadrao(8, true);
    report::Text& atualCred = cred.footer.expression(162, 0.5, 28, kLinhaFicha, [this] { return moedaVar(operacaoAtual().atual); },
                                                     QString::fromLatin1(kMascaraFicha));
    atualCred.alignment = Qt::AlignRight | Qt::AlignTop;
    // Visibility is set both ways since the same items serve all operations: three credits and no
    // debits show the balance here, while one debit leaves it to the debit footer. The captured
    // references name the texts held by the band, not locals of the constructor, so they remain
    // valid during printing.
    cred.footer.beforePrint = [this, &atualCred, &atualCredLeg](report::Band&, bool&) {
        const bool semDebitos = operacaoAtual().debitos.rowCount() == 0;
        atualCred.visible = semDebitos;
        atualCredLeg.visible = semDebitos;
    };

    report::SubDetail& deb = addSubDetail(m_debitos);
    deb.onMasterRow = [this, fonteDe] { fonteDe(m_debitos, operacaoAtual().debitos); };
    cabecalhoListaFicha(deb.header, QStringLiteral("Débitos"));
    linhaListaFicha(deb.detail, m_debitos);
    report::Band& fd = deb.footer;
    fd.height = 4 * kLinhaFicha + 2;
    valorFicha(fd, 100, 0.5, QStringLiteral("Total:"), [this] { return moedaVar(operacaoAtual().somaDebitos); }, kMascaraFicha, 16);
    // The net movement of the period, taken from the balances and not from the two sums: an
    // opening balance of 100 and a closing one of 130 print 30.
    valorFicha(fd, 0, kLinhaFicha + 1, QStringLiteral("Créditos / Débitos"), [this] {
        return moedaVar(operacaoAtual().atual - operacaoAtual().anterior);
    });
    valorFicha(fd, 0, 2 * kLinhaFicha + 1, QStringLiteral("Saldo atual:"), [this] { return moedaVar(operacaoAtual().atual); });
    valorFicha(fd, 65, kLinhaFicha + 1, QStringLiteral("Conciliado:"), [this] { return moedaVar(operacaoAtual().conciliado); });
    // What remains of the closing balance after the reconciled part: 130 with 90 reconciled prints
    // 40.
    valorFicha(fd, 65, 2 * kLinhaFicha + 1, QStringLiteral("Não conciliado:"), [this] {
        return moedaVar(operacaoAtual().atual - operacaoAtual().conciliado);
    });
    report::Text& fechLeg = fd.label(130, kLinhaFicha + 1, 30, kLinhaFicha, QStringLiteral("Fechamento caixa"));
    fechLeg.font = report::fontePadrao(8, true);
    report::Text& fech = fd.expression(160, kLinhaFicha + 1, 30, kLinhaFicha, [this] {
        // value_or supplies an empty list when nothing was counted, so evaluating this expression
        // does not depend on the visibility chosen below.
        return moedaVar(ff::FechamentoCaixa(operacaoAtual().atual, m_imp.contado.value_or(QList<Currency>{})));
    }, QString::fromLatin1(kMoedaFicha));
    fech.alignment = Qt::AlignRight | Qt::AlignTop;
    fd.beforePrint = [this, &fechLeg, &fech](report::Band&, bool&) {
        // The cash closing compares with counted money, so it needs both a count and the cash
        // operation; other operations in the same report hide it.
        const bool caixa = m_imp.contado.has_value() && operacaoAtual().codigo == fluxo::OperacaoCaixa;
        fechLeg.visible = caixa;
        fech.visible = caixa;
    };

    report::SubDetail& cc = addSubDetail(m_contas);
    cc.onMasterRow = [this, fonteDe] { fonteDe(m_contas, operacaoAtual().contas); };
    cc.header.height = 10;
    cc.header.label(0, 0.5, 60, 4.5, QStringLiteral("Contas correntes")).font = report::fontePadrao(8, true);
    cc.header.label(0, 5, 20, 4.5, QStringLiteral("Código")).font = report::fontePadrao(8, true);
    cc.header.label(22, 5, 90, 4.5, QStringLiteral("Descrição")).font = report::fontePadrao(8, true);
    report::Text& vcc = cc.header.label(115, 5, 30, 4.5, QStringLiteral("Valor"));
    vcc.font = report::fontePadrao(8, true);
    vcc.alignment = Qt::AlignRight | Qt::AlignTop;
    cc.header.line(0, 9.6, 145);
    cc.detail.height = kLinhaFicha;
    cc.detail.field(0, 0, 20, kLinhaFicha, QStringLiteral("Codigo")).source = &m_contas;
    cc.detail.field(22, 0, 90, kLinhaFicha, QStringLiteral("Descricao")).source = &m_contas;
    report::Text& vd = cc.detail.field(115, 0, 30, kLinhaFicha, QStringLiteral("Valor"), QString::fromLatin1(kMascaraFicha));
    vd.source = &m_contas;
    vd.alignment = Qt::AlignRight | Qt::AlignTop;
    cc.footer.height = kLinhaFicha + 2;
    // The amount ends at 85 + 32 + 28 = 145, the right edge of the "Valor" column above.
    valorFicha(cc.footer, 85, 0.5, QStringLiteral("Total:"), [this] { return moedaVar(operacaoAtual().somaContas); }, kMascaraFicha, 32);
}

const ff::OperacaoFicha& RelFichaFinanceira::operacaoAtual() const
{
    static const ff::OperacaoFicha vazia;
    // Callbacks may ask when there is no current row, as with an empty list. An absent, negative
    // or too large index gives the static empty operation, so callers get a valid reference and
    // need no check of their own.
    const QVariant i = m_operacoes.eof() ? QVariant() : m_operacoes.value(QStringLiteral("Indice"));
    if (!i.isValid() || i.toLongLong() < 0 || size_t(i.toLongLong()) >= m_ficha.operacoes.size()) return vazia;
    return m_ficha.operacoes[size_t(i.toLongLong())];
}

TFRel_PosicaoFinanceira::TFRel_PosicaoFinanceira(ff::Ficha& ficha, const report::DadosEmpresa& empresa,
                                                 const ImpressaoFicha& imp)
    : RelFichaFinanceira(ficha, empresa, imp)
{
    QList<core::Restricao> restricoes;
    // The cost centre appears under the title only when a group code was found; the code decides,
    // the description is what prints.
    if (!imp.parametros.grupo.isEmpty()) restricoes.append({QStringLiteral("Centro de custos:"), imp.descricaoGrupo});
    core::TituloPeriodo(*this, imp.parametros.inicio, imp.parametros.fim, restricoes);
    report::Band& tit = titleBand();
    if (imp.contado) {
        // The amounts counted when "Executar" was pressed.
        const QList<Currency> c = *imp.contado;
        const QStringList legendas{QStringLiteral("Dinheiro:"), QStringLiteral("Cheques a vista:"), QStringLiteral("Ch. Dev / pré"),
                                   QStringLiteral("Cartões"), QStringLiteral("Vales/Tickets:")};
        // The counted amounts start below whatever the title already holds.
        const double y0 = tit.height + 1;
        Currency total;
        // Bounded by both lists, so a shorter count prints fewer captions; the total adds up just
        // the amounts shown.
        for (int i = 0; i < legendas.size() && i < c.size(); ++i) {
            // Three amounts to a line, 63 apart: item 4 lands at x = 63 on the second line. That
            // leaves the third place of that line, x = 126, for the total.
            const double x = (i % 3) * 63.0;
            const double y = y0 + (i / 3) * kLinhaFicha;
            valorFicha(tit, x, y, legendas[i], [v = c[i]] { return moedaVar(v); }, kMoedaFicha, 28);
            total += c[i];
        }
        valorFicha(tit, 126, y0 + kLinhaFicha, QStringLiteral("Total do saldo:"), [total] { return moedaVar(total); }, kMoedaFicha, 28);
        tit.height = y0 + 2 * kLinhaFicha + 1;
    }

    const ff::Resumo& r = m_ficha.resumo;
    report::Band& s = summary();
    s.label(0, 1, 90, 5, QStringLiteral("Saldo sintético de caixa")).font = report::fontePadrao(9, true);
    const QList<QPair<QString, Currency>> linhas{
        {QStringLiteral("Saldo consolidado:"), r.consolidado}, {QStringLiteral("Recebimentos:"), r.recebimentos},
        {QStringLiteral("Pagamentos:"), r.pagamentos},         {QStringLiteral("Despesas:"), r.despesas},
        {QStringLiteral("Contas correntes:"), r.contasCorrentes}, {QStringLiteral("CAR a vencer:"), r.carAVencer},
        {QStringLiteral("CAR vencida:"), r.carVencida},        {QStringLiteral("Faturamento do dia:"), r.faturamentoDia}};
    double y = 7;
    for (const auto& l : linhas) {
        // The amount is copied into the callback because linhas is gone by the time the summary
        // prints.
        valorFicha(s, 0, y, l.first, [v = l.second] { return moedaVar(v); }, "#,##0.00");
        y += kLinhaFicha;
    }
    s.label(100, 1, 90, 5, QStringLiteral("Saldo das operações financeiras")).font = report::fontePadrao(9, true);
    QStringList nomes, valores;
    for (const ff::SaldoOperacao& o : r.saldos) {
        nomes << o.descricao;
        valores << report::formatarValor(moedaVar(o.saldo), QStringLiteral("#,##0.00"));
    }
    // Names and values are two separate texts that match line by line, so both must get the same
    // number of lines. Two operations give four lines each: the two balances, then dashes and the
    // total beside blank names.
    nomes << QString() << QString();
    valores << QStringLiteral("--------------------") << report::formatarValor(moedaVar(r.totalSaldos), QStringLiteral("#,##0.00"));
    report::Text& mn = s.label(100, 7, 60, kLinhaFicha * nomes.size(), nomes.join(u'\n'));
    mn.stretch = true;
    report::Text& mv = s.label(160, 7, 30, kLinhaFicha * valores.size(), valores.join(u'\n'));
    mv.stretch = true;
    mv.alignment = Qt::AlignRight | Qt::AlignTop;
    // The taller column decides. The eight lines on the left end at 7 + 8 * 4.5 = 43; with more
    // than six operations the right side, which has two extra lines, goes further down.
    s.height = std::max(y, 7 + kLinhaFicha * valores.size()) + 2;
}

TFRel_PosicaoFinanceira244::TFRel_PosicaoFinanceira244(ff::Ficha& ficha, const report::DadosEmpresa& empresa,
                                                       const ImpressaoFicha& imp)
    : RelFichaFinanceira(ficha, empresa, imp)
{
    core::TituloPeriodo(*this, imp.parametros.inicio, imp.parametros.fim);
    // Must follow TituloPeriodo, since it replaces the height that call left behind.
    titleBand().height = report::px(38);

    const ff::Resumo& r = m_ficha.resumo;
    report::Band& s = summary();
    const int n = int(r.saldos.size());
    // Band height and line positions both derive from the number of operations, so the totals move
    // down as the list of balances grows.
    s.height = report::px(AlturaResumo(n));
    s.label(0, report::px(2), 90, report::px(17), QStringLiteral("Saldo das operações financeiras")).font =
        report::fontePadrao(9, true);
    QStringList nomes, valores;
    for (const ff::SaldoOperacao& o : r.saldos) {
        nomes << o.descricao;
        valores << report::formatarValor(moedaVar(o.saldo), QStringLiteral("#,##0.00"));
    }
    s.label(0, report::px(21), 90, report::px(17) * n, nomes.join(u'\n'));
    report::Text& mv = s.label(90, report::px(21), 35, report::px(17) * n, valores.join(u'\n'));
    mv.alignment = Qt::AlignRight | Qt::AlignTop;
    // The size is tested before at(), which requires an existing index. Without a count, or with a
    // shorter one, the amount is zero and the totals below still work out.
    const Currency contado1 = imp.contado && imp.contado->size() > 1 ? imp.contado->at(1) : Currency();
    const Currency contado3 = imp.contado && imp.contado->size() > 3 ? imp.contado->at(3) : Currency();
    // Built up in two steps: balances of 1000 and a first amount of 200 give a subtotal of 1200,
    // and a second amount of 50 gives a total of 1250.
    const Currency subtotal = r.totalSaldos + contado1;
    const QList<QPair<QString, Currency>> linhas{{QStringLiteral("Cheques a Receber:"), contado1},
                                                 {QStringLiteral("Subtotal"), subtotal},
                                                 {QStringLiteral("Cheques a Compesar:"), contado3},
                                                 {QStringLiteral("Total"), subtotal + contado3}};
    for (int i = 0; i < linhas.size(); ++i)
        valorFicha(s, 0, report::px(TopoLinhaResumo(n, i)), linhas[i].first, [v = linhas[i].second] { return moedaVar(v); },
                   kMoedaFicha, 90 - 28 + 7);
}

void RegistrarFichaFinanceira()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_PosicaoFinanceira"), []() -> QWidget* {
        DeclararTabelas();
        auto* w = new TFPar_PosicaoFinanceira(bd::Bancos().Database1);
        // Closing the window also frees it, so nothing may keep using the pointer after that.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}

// The profile switch is read once, when the window is built, so the grid's labels, the check of
// its amounts and the chosen layout agree even if the switch changes meanwhile.
TFPar_PosicaoFinanceira::TFPar_PosicaoFinanceira(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_nf244(perfil::Ativo(finance::kNF244))
{
    setObjectName(QStringLiteral("FPar_PosicaoFinanceira"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    FicaAbertaComNF62 = false;
    // Declared outside the action because the queries fill them inside it and the lists are built
    // after it.
    QStringList nomes, codigos, grupos;
    ui::ExecutarAcao([&] {
        const db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao, Operacao"));
        while (q->next()) {
            codigos << q->value(0).toString();
            nomes << q->value(0).toString() + QStringLiteral(" - ") + q->value(1).toString();
        }
        // Checked after the loop, because the end of the loop alone does not tell whether the rows
        // ran out or a fetch failed.
        db::sql::checkFetch(*q);
        const db::sql::Statement g =
            db::sql::exec(m_banco, QStringLiteral("SELECT Descricao FROM Cad_GruposDespesas ORDER BY Descricao"));
        while (g->next())
            if (!g->value(0).toString().trimmed().isEmpty()) grupos << g->value(0).toString();
        db::sql::checkFetch(*g);
    });
    CBOperacao = Lista(QStringLiteral("Operação financeira"), nomes, QStringLiteral("Todas"));
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    // Item 0 is "Todas", so the first code belongs to item 1. nomes and codigos grow together in
    // the query loop, which keeps their positions equal.
    for (int i = 0; i < codigos.size(); ++i) CBOperacao->setItemData(i + 1, codigos[i]);
    CBCentroCustos = Lista(QStringLiteral("Centro de custos"), grupos);
    CBCentroCustos->setObjectName(QStringLiteral("CBCentroCustos"));
    for (QComboBox* c : {CBOperacao, CBCentroCustos}) c->setMinimumWidth(240);

    SGSaldo = finance::CriarGradeSaldo(this, ff::RotulosContado(m_nf244), 90, [this] { BitBtn1->setFocus(); });
    if (m_nf244) SGSaldo->setFixedHeight(104);
    SGSaldo->installEventFilter(this);
    Campos->addRow(SGSaldo);
    // Lets eventFilter see the combo box lose focus, which is what triggers CBOperacaoExit.
    CBOperacao->installEventFilter(this);
    setTabOrder(CBOperacao, CBCentroCustos);
    setTabOrder(CBCentroCustos, SGSaldo);
    setTabOrder(SGSaldo, BitBtn1);
}

QString TFPar_PosicaoFinanceira::Operacao() const
{
    // An empty result stands for all operations; the test also covers index -1, when nothing is
    // selected.
    return CBOperacao->currentIndex() > 0 ? CBOperacao->currentData().toString() : QString();
}

void TFPar_PosicaoFinanceira::CBOperacaoExit()
{
    // Counted amounts concern the cash operation, which "Todas" includes; leaving the box with
    // another operation does not open the grid.
    if (Operacao().isEmpty() || Operacao() == finance::fluxo::OperacaoCaixa) {
        // Once shown the grid stays, with what was typed in it.
        if (SGSaldo->isHidden()) {
            SGSaldo->show();
            adjustSize();
            // adjustSize may settle on a smaller height; the window is then at least 302 or 336
            // high, and taller if the contents need it.
            resize(width(), std::max(height(), m_nf244 ? 302 : 336));
        }
        CBCentroCustos->setFocus();
    }
}

bool TFPar_PosicaoFinanceira::eventFilter(QObject* o, QEvent* e)
{
    // Events that the grid's Enter handling takes stop here. The loss of focus below is passed on,
    // so the combo box still does its own work with it.
    if (o == SGSaldo && finance::TratarEnterGradeSaldo(SGSaldo, e)) return true;
    if (o == CBOperacao && e->type() == QEvent::FocusOut) CBOperacaoExit();
    return core::JanelaRelatorio::eventFilter(o, e);
}

void TFPar_PosicaoFinanceira::Rodar()
{
    finance::ImpressaoFicha imp;
    imp.parametros.inicio = Inicio();
    imp.parametros.fim = Fim();
    imp.parametros.operacao = Operacao();
    imp.parametros.nf244 = m_nf244;
    // The counted amounts are taken now, checked before anything is read.
    if (!SGSaldo->isHidden()) {
        QString erro;
        int linha = 0;
        imp.contado = ff::LerContado(finance::CelulasSaldo(SGSaldo), m_nf244, &erro, &linha);
        // On a rejected amount the cursor goes to the row reported by LerContado, in column 1, and
        // Interromper keeps the window so the user can correct it. Nothing has been read from the
        // database in this run yet.
        if (!imp.contado) {
            ui::MessageDlg(erro, ui::TipoMensagem::Aviso, {ui::Botao::OK});
            SGSaldo->setCurrentCell(linha, 1);
            SGSaldo->setFocus();
            Interromper();
            return;
        }
    }
    // Index 0 means no restriction. The description is kept for the title, while the reader works
    // with the group code.
    if (CBCentroCustos->currentIndex() > 0) {
        imp.descricaoGrupo = CBCentroCustos->currentText();
        imp.parametros.grupo = finance::previsoesrel::CodigoGrupo(m_banco, imp.descricaoGrupo);
    }
    ff::Ficha ficha = ff::Ler(m_banco, imp.parametros);
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (m_nf244) {
        finance::TFRel_PosicaoFinanceira244 r(ficha, empresa, imp);
        Mostrar(r);
        // Returning here skips the profile test at the end, so that test applies to the standard
        // layout alone.
        return;
    }
    finance::TFRel_PosicaoFinanceira r(ficha, empresa, imp);
    Mostrar(r);
    // The standard layout keeps the window for another run under these profiles.
    if (perfil::Ativo(finance::kNF67) || perfil::Ativo(finance::kNF52)) Interromper();
}
