/*
 * Prints the cash flow of a financial operation and asks for its parameters. The window's Rodar
 * turns the choices into Parametros, reads the rows and totals as a Fluxo, and picks a layout: the
 * cash drawer gets the one with the counted amounts, everything else the general one. Both layouts
 * are built from the same title, column, totals and page helpers, and hold references to the Fluxo
 * while printing. The rest of the code makes the grid for the counted cash and handles Enter in
 * it, which takes cooperation between the window's event filter and a helper object owned by the
 * grid.
 */
#include "finance/URelCaixa.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QFormLayout>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace finance::fluxo {

// An empty code means no single operation was chosen, so the database is not asked. A code that
// finds no row also gives empty texts, and callers cannot tell the two cases apart.
DadosOperacao LerOperacao(db::Database& banco, const QString& operacao)
{
    DadosOperacao d;
    if (operacao.isEmpty()) return d;
    const db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Descricao, Agencia, CC FROM Operacoes WHERE Operacao = ?"), {operacao});
    if (q->next()) d = {q->value(0).toString(), q->value(1).toString(), q->value(2).toString()};
    return d;
}

}

namespace {

using report::fontePadrao;
using finance::fluxo::Fluxo;

const QString kMascaraFluxo = QStringLiteral("###,##0.00");

// A missing amount prints as blank, which keeps it distinct from a real zero.
QString moedaFluxo(const std::optional<Currency>& v, const QString& mascara)
{
    return v ? report::formatarValor(QVariant::fromValue(*v), mascara) : QString();
}

// One printed column: caption, row field, width and whether it is right-aligned. There is no
// position, because corpoFluxo derives it from the widths of the columns before it.
struct ColunaFluxo {
    QString titulo, campo;
    double largura;
    bool direita;
};

// The title of both layouts under the company header: the period, the
// operation and the opening balance; returns the y below what it wrote.
double tituloFluxo(report::Report& r, const report::DadosEmpresa& empresa, const finance::fluxo::Parametros& p,
                   const QString& rotuloOperacao, const QString& descricao, const QString& conta,
                   const std::optional<Currency>& anterior)
{
    report::cabecalhoEmpresa(r, empresa, QStringLiteral("Fluxo de operação financeira"));
    core::TituloPeriodo(r, p.inicio, p.fim);
    report::Band& tit = r.titleBand();
    const double w = r.contentWidth();
    tit.label(0, 9, 30, 4.5, rotuloOperacao).font = fontePadrao(8, true);
    tit.label(30, 9, 80, 4.5, descricao);
    if (!conta.isEmpty()) tit.label(110, 9, 70, 4.5, conta);
    tit.label(0, 14, 30, 4.5, QStringLiteral("Saldo anterior:")).font = fontePadrao(8, true);
    tit.label(30, 14, 30, 4.5, moedaFluxo(anterior, QStringLiteral("#,##0.00 "))).alignment =
        Qt::AlignRight | Qt::AlignTop;
    // Enough for the lines above, the last of which ends at 18.5. A layout that adds more to the
    // title band must set the height again after this call.
    tit.height = 19;
    (void)w;
    return 19;
}

// Columns, the row with its colours and the totals line, shared by both layouts.
void corpoFluxo(report::Report& r, Fluxo& f, const QList<ColunaFluxo>& colunas, bool linhaVermelha,
                const QString& mascaraSaldo)
{
    const double w = r.contentWidth();
    r.setDataSource(&f.linhas);
    report::Band& cab = r.columnHeader();
    cab.height = 6;
    report::Band& det = r.detail();
    det.height = 4.5;
    // Columns lie side by side, each starting where the widths before it end, with the text 1
    // narrower to leave a gap. In TFRel_Caixa the widths 17, 20, 45, 11 and 17 put the credit
    // column at 110.
    double x = 0;
    QList<report::Text*> textos;
    report::Text* credito = nullptr;
    report::Text* debito = nullptr;
    report::Text* saldo = nullptr;
    // The field name decides how a column prints: the history wraps, the amounts take masks, and
    // the three date fields take a date format. Credit, debit and balance stay out of textos
    // because their colour follows rules of their own.
    for (const ColunaFluxo& c : colunas) {
        report::Text& t = cab.label(x, 0.5, c.largura - 1, 5, c.titulo);
        t.font = fontePadrao(8, true);
        if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
        report::Text* d = nullptr;
        if (c.campo == QStringLiteral("Historico")) {
            d = &det.memo(x, 0, c.largura - 1, 4.5, c.campo);
            d->wordWrap = true;
        } else if (c.campo == QStringLiteral("Saldo")) {
            d = &det.field(x, 0, c.largura - 1, 4.5, c.campo, mascaraSaldo);
            saldo = d;
        } else if (c.campo == QStringLiteral("Credito") || c.campo == QStringLiteral("Debito")) {
            d = &det.field(x, 0, c.largura - 1, 4.5, c.campo, kMascaraFluxo);
            (c.campo == QStringLiteral("Credito") ? credito : debito) = d;
        } else {
            d = &det.field(x, 0, c.largura - 1, 4.5, c.campo,
                           c.campo == QStringLiteral("Data") || c.campo == QStringLiteral("Competencia")
                                   || c.campo == QStringLiteral("Conciliacao")
                               ? QStringLiteral("dd/mm/yyyy")
                               : QString());
            textos << d;
        }
        d->font = fontePadrao(7.5);
        if (c.direita) d->alignment = Qt::AlignRight | Qt::AlignTop;
        x += c.largura;
    }
    if (std::find_if(colunas.begin(), colunas.end(), [](const ColunaFluxo& c) { return c.campo == QStringLiteral("Historico"); })
        != colunas.end()) {
        // The history was not put into textos when it was created, so it is looked up here by its
        // field name; without this it would keep its colour on rows that turn red.
        for (auto& item : det.items)
            if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->field == QStringLiteral("Historico")) textos << t;
    }
    cab.line(0, 5.8, w);
    // The debit column is red on every row, so it is set once and needs no work per row.
    if (debito) debito->color = Qt::red;
    // The lambda outlives this function: it copies the list and the pointers, while the texts they
    // point to stay in the report's detail band. The report itself is held by reference.
    det.beforePrint = [&r, saldo, textos, linhaVermelha](report::Band&, bool&) {
        const Currency s = r.field(QStringLiteral("Saldo")).value<Currency>();
        // The same text object serves all rows, so black has to be set again explicitly; otherwise
        // one negative balance would leave the following ones red.
        if (saldo) saldo->color = s < Currency() ? QColor(Qt::red) : QColor(Qt::black);
        if (linhaVermelha) {
            // The sign of Valor tells a debit from a credit. A row of -50.00 turns its date,
            // document, history and codes red, and the next positive row turns them black again.
            const bool debitoLinha = r.field(QStringLiteral("Valor")).value<Currency>() < Currency();
            for (report::Text* t : textos) t->color = debitoLinha ? QColor(Qt::red) : QColor(Qt::black);
        }
    };
}

// The two positions must equal those corpoFluxo derives for the credit and debit columns, or the
// totals will not stand under them. They are passed as plain numbers, so changing a column width
// to their left means changing the call too.
void totaisFluxo(report::Report& r, Fluxo& f, double xCredito, double xDebito, double largura, double y)
{
    report::Band& res = r.summary();
    res.label(xCredito - 25, y, 24, 4.5, QStringLiteral("Totais:")).font = fontePadrao(8, true);
    report::Text& c = res.label(xCredito, y, largura - 1, 4.5, moedaFluxo(f.creditos, kMascaraFluxo));
    c.alignment = Qt::AlignRight | Qt::AlignTop;
    c.font = fontePadrao(7.5, true);
    report::Text& d = res.label(xDebito, y, largura - 1, 4.5, moedaFluxo(f.debitos, kMascaraFluxo));
    d.alignment = Qt::AlignRight | Qt::AlignTop;
    d.font = fontePadrao(7.5, true);
    d.color = Qt::red;
}

void paginaFluxo(report::Report& r)
{
    r.title = QStringLiteral("Fluxo de operação financeira");
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    r.printIfEmpty = true;
    r.pageHeaderOnFirstPage = true;
    r.pageFooterOnLastPage = true;
}

}

TFRel_Caixa::TFRel_Caixa(Fluxo& f, const report::DadosEmpresa& empresa, const finance::fluxo::Parametros& p,
                         const finance::fluxo::DadosOperacao& operacao)
{
    paginaFluxo(*this);
    // No operation means the report of cancelled rows, which belongs to no single bank account;
    // the account text then stays empty and tituloFluxo leaves its label out.
    const bool canceladas = p.operacao.isEmpty();
    const QString conta = canceladas ? QString()
                                     : QStringLiteral("Ag: ") + operacao.agencia + QStringLiteral("   C/C: ") + operacao.cc;
    tituloFluxo(*this, empresa, p, QStringLiteral("Op. financeira:"),
                canceladas ? QStringLiteral("Todas - Canceladas") : operacao.descricao, conta, f.anterior);
    // The first column shows the date by which the period was chosen, Data unless one of the other
    // two kinds was asked for.
    QString primeira = QStringLiteral("Data"), campo = QStringLiteral("Data");
    if (p.data == finance::fluxo::DataPeriodo::Competencia) {
        primeira = QStringLiteral("Competência");
        campo = QStringLiteral("Competencia");
    } else if (p.data == finance::fluxo::DataPeriodo::Conciliacao) {
        primeira = QStringLiteral("Conciliacao");
        campo = QStringLiteral("Conciliacao");
    }
    // The widths add up to 190, the A4 width of 210 less the two margins of 10, so a wider column
    // needs a narrower one elsewhere.
    const QList<ColunaFluxo> colunas = {
        {primeira, campo, 17, false},
        {QStringLiteral("Documento"), QStringLiteral("Documento"), 20, false},
        {QStringLiteral("Histórico"), QStringLiteral("Historico"), 45, false},
        {QStringLiteral("CC"), QStringLiteral("CCorrente"), 11, false},
        {QStringLiteral("P. contas"), QStringLiteral("Despesa"), 17, false},
        {QStringLiteral("Crédito"), QStringLiteral("Credito"), 20, true},
        {QStringLiteral("Débito"), QStringLiteral("Debito"), 20, true},
        {QStringLiteral("Saldo"), QStringLiteral("Saldo"), 22, true},
        {QStringLiteral("Conciliação"), QStringLiteral("Conciliacao"), 18, false},
    };
    corpoFluxo(*this, f, colunas, false, QStringLiteral("#,##0.00"));
    const double w = contentWidth();
    report::Band& res = summary();
    res.height = 12;
    res.line(0, 0.5, w);
    // 110 is the sum of the five widths before the credit column, and 130 adds the credit's own
    // 20.
    totaisFluxo(*this, f, 110, 130, 20, 1.5);
    res.label(0, 7, 30, 4.5, QStringLiteral("Saldo conciliado:")).font = fontePadrao(8, true);
    res.label(30, 7, 30, 4.5, moedaFluxo(f.conciliado, QStringLiteral("#,##0.00 "))).alignment =
        Qt::AlignRight | Qt::AlignTop;
    pageFooter().height = 5;
    pageFooter().line(0, 1, w);
}

TFRel_Caixa2::TFRel_Caixa2(Fluxo& f, const report::DadosEmpresa& empresa, const finance::fluxo::Parametros& p,
                           const finance::fluxo::DadosOperacao& operacao, const QList<Currency>& contado)
{
    paginaFluxo(*this);
    tituloFluxo(*this, empresa, p, QStringLiteral("Operação financeira:"), operacao.descricao, QString(), f.anterior);
    // The counted composition of the closing balance, beside the opening balance.
    report::Band& tit = titleBand();
    const double w = contentWidth();
    // With w = 190 the box starts at 115, clear of the operation's description, which ends at 110.
    const double bx = w - 75;
    tit.box(bx, 9, 75, 36);
    tit.label(bx + 2, 10, 70, 4.5, QStringLiteral("Descrição do saldo")).font = fontePadrao(8, true);
    const QStringList rotulos = {QStringLiteral("Dinheiro:"), QStringLiteral("Cheques a vista:"),
                                 QStringLiteral("Ch. Dev / pré"), QStringLiteral("Cartões"),
                                 QStringLiteral("Vales/Tickets:")};
    Currency total;
    for (int i = 0; i < rotulos.size(); ++i) {
        // Amounts match the captions by position, in the order of the grid's rows, and a missing
        // one counts as zero. The total adds up the very values printed, so it agrees with the
        // lines above it.
        const Currency v = i < contado.size() ? contado[i] : Currency();
        total += v;
        tit.label(bx + 2, 15 + 4.5 * i, 35, 4.5, rotulos[i]);
        tit.label(bx + 38, 15 + 4.5 * i, 34, 4.5, report::formatarValor(QVariant::fromValue(v), QStringLiteral("%m")))
            .alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // The fifth caption starts at 33 and ends at 37.5, just above this line; a sixth would need
    // the total, the box and the band height moved down.
    tit.label(bx + 2, 38.5, 35, 4.5, QStringLiteral("Total do saldo:")).font = fontePadrao(8, true);
    report::Text& t = tit.label(bx + 38, 38.5, 34, 4.5, report::formatarValor(QVariant::fromValue(total), QStringLiteral("%m")));
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    t.font = fontePadrao(8, true);
    // Replaces the height tituloFluxo set, since the box reaches down to 45.
    tit.height = 47;

    // Only the competence date changes the first column here; a period chosen by reconciliation
    // date still shows Data.
    const bool competencia = p.data == finance::fluxo::DataPeriodo::Competencia;
    const QList<ColunaFluxo> colunas = {
        {competencia ? QStringLiteral("Competência") : QStringLiteral("Data"),
         competencia ? QStringLiteral("Competencia") : QStringLiteral("Data"), 18, false},
        {QStringLiteral("Documento"), QStringLiteral("Documento"), 24, false},
        {QStringLiteral("Histórico"), QStringLiteral("Historico"), 56, false},
        {QStringLiteral("CC"), QStringLiteral("CCorrente"), 12, false},
        {QStringLiteral("DP"), QStringLiteral("Despesa"), 18, false},
        {QStringLiteral("Crédito"), QStringLiteral("Credito"), 20, true},
        {QStringLiteral("Débito"), QStringLiteral("Debito"), 20, true},
        {QStringLiteral("Saldo"), QStringLiteral("Saldo"), 22, true},
    };
    corpoFluxo(*this, f, colunas, true, QStringLiteral("#,##0.00 "));
    report::Band& res = summary();
    res.height = 12;
    res.line(0, 0.5, w);
    // The first five widths, 18, 24, 56, 12 and 18, put the credit column at 128 and the debit
    // column at 148.
    totaisFluxo(*this, f, 128, 148, 20, 1.5);
    res.label(0, 7, 50, 4.5, QStringLiteral("Total de despesas do período:")).font = fontePadrao(8, true);
    res.label(50, 7, 30, 4.5, moedaFluxo(f.despesas, QStringLiteral("#,##0.00 "))).alignment =
        Qt::AlignRight | Qt::AlignTop;
    pageFooter().height = 5;
    pageFooter().line(0, 1, w);
}

TFPar_Rel_Caixa::TFPar_Rel_Caixa(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_Rel_Caixa"));
    QStringList nomes, codigos;
    ui::ExecutarAcao([&] {
        const db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao, Operacao"));
        while (q->next()) {
            // Codes and captions are filled in the same pass, so that equal indices mean the same
            // operation.
            codigos << q->value(0).toString();
            nomes << q->value(0).toString() + QStringLiteral(" - ") + q->value(1).toString();
        }
    });
    CBOperacao = Lista(QStringLiteral("Operação financeira"), nomes, QStringLiteral("Todas - Canceladas"));
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    // Entry 0 is "Todas - Canceladas" and carries no code, so the first operation read goes to
    // entry 1. This relies on the list keeping the order of the query.
    for (int i = 0; i < codigos.size(); ++i) CBOperacao->setItemData(i + 1, codigos[i]);
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), finance::fluxo::TiposRelatorio(), QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(finance::fluxo::TipoPadrao);

    SGSaldo = finance::CriarGradeSaldo(this, finance::fluxo::RotulosSaldo, 130, [this] { BitBtn1->setFocus(); });
    // Routes the grid's key presses through this window's eventFilter, which passes Enter on to
    // the grid's helper.
    SGSaldo->installEventFilter(this);
    Campos->addRow(SGSaldo);
    // Connected only after the grid exists, because AjustarSaldo uses it, and after the default
    // type is set, so that setting it does not call the slot.
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { AjustarSaldo(); });
    connect(CBTipo, &QComboBox::currentIndexChanged, this, [this] { AjustarSaldo(); });
    setTabOrder(CBOperacao, CBTipo);
    setTabOrder(CBTipo, SGSaldo);
    setTabOrder(SGSaldo, BitBtn1);
}

// Both the first entry and an empty selection (index -1) give an empty code.
QString TFPar_Rel_Caixa::Operacao() const
{
    return CBOperacao->currentIndex() > 0 ? CBOperacao->currentData().toString() : QString();
}

// Shows the grid but does not hide it again. Choosing another operation afterwards does no harm to
// the report, as Rodar reads the grid only for the cash drawer.
void TFPar_Rel_Caixa::AjustarSaldo()
{
    // Once shown for the cash drawer the grid stays, as its amounts were typed.
    if (Operacao() != finance::fluxo::OperacaoCaixa || SGSaldo->isVisible()) return;
    SGSaldo->show();
    adjustSize();
}

bool TFPar_Rel_Caixa::eventFilter(QObject* o, QEvent* e)
{
    // Returning true ends the event here, so an Enter that has moved the grid on is not handled a
    // second time.
    if (o == SGSaldo && finance::TratarEnterGradeSaldo(SGSaldo, e)) return true;
    return core::JanelaRelatorio::eventFilter(o, e);
}

// The chosen operation decides both the layout and whether the counted amounts matter. With none
// chosen, op stays empty and TFRel_Caixa prints its own text for the cancelled rows.
void TFPar_Rel_Caixa::Rodar()
{
    finance::fluxo::Parametros p;
    p.operacao = Operacao();
    p.data = finance::fluxo::TipoDoTexto(CBTipo->currentText());
    p.inicio = Inicio();
    p.fim = Fim();
    const finance::fluxo::DadosOperacao op = finance::fluxo::LerOperacao(m_banco, p.operacao);
    if (p.operacao == finance::fluxo::OperacaoCaixa) {
        // The amounts are checked before anything is read or shown.
        QString erro;
        const std::optional<QList<Currency>> contado = finance::fluxo::LerSaldoContado(finance::CelulasSaldo(SGSaldo), &erro);
        // An amount that cannot be read ends the run with the reader's message, before the flow's
        // rows are read. Past this point contado holds a value and can be dereferenced.
        if (!contado) {
            ui::MessageDlg(erro, ui::TipoMensagem::Aviso, {ui::Botao::OK});
            Interromper();
            return;
        }
        // Declared before the report that refers to it, so it is destroyed after it.
        Fluxo f = finance::fluxo::Ler(m_banco, p);
        TFRel_Caixa2 r(f, core::DadosEmpresaRelatorio(m_banco), p, op, *contado);
        Mostrar(r);
        return;
    }
    Fluxo f = finance::fluxo::Ler(m_banco, p);
    TFRel_Caixa r(f, core::DadosEmpresaRelatorio(m_banco), p, op);
    Mostrar(r);
}

namespace finance {

namespace {

// Enter in the grid moves down its amounts, and from the last one on.
class EnterGradeSaldo : public QObject {
public:
    // The grid is the parent: it deletes this helper along with itself, which keeps m_grade valid,
    // and TratarEnterGradeSaldo finds the helper among the grid's children.
    EnterGradeSaldo(QTableWidget* g, std::function<void()> aoFim) : QObject(g), m_grade(g), m_aoFim(std::move(aoFim)) {}
    void proxima()
    {
        // With no current cell the row is -1, so Enter goes to row 0. With five rows, Enter on row
        // 3 goes to row 4, and on row 4 it calls m_aoFim if one was given.
        const int linha = m_grade->currentRow();
        if (linha + 1 < m_grade->rowCount())
            m_grade->setCurrentCell(linha + 1, 1);
        else if (m_aoFim)
            m_aoFim();
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_grade && e->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(e)->key();
            // Qt reports the main Enter key and the keypad's as two different keys.
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                proxima();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QTableWidget* m_grade;
    std::function<void()> m_aoFim;
};

}

// Builds the grid hidden; the caller places it, shows it and installs its own event filter on it.
// aoFim is called when the user moves on from the last amount.
QTableWidget* CriarGradeSaldo(QWidget* pai, const QStringList& rotulos, int largura, std::function<void()> aoFim)
{
    auto* g = new QTableWidget(int(rotulos.size()), 2, pai);
    g->setObjectName(QStringLiteral("SGSaldo"));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnWidth(0, largura);
    g->setColumnWidth(1, largura);
    for (int i = 0; i < rotulos.size(); ++i) {
        auto* rotulo = new QTableWidgetItem(rotulos[i]);
        // Enabled only: a caption can be neither selected nor edited, which leaves the second
        // column as the one to type in.
        rotulo->setFlags(Qt::ItemIsEnabled);
        g->setItem(i, 0, rotulo);
        g->setItem(i, 1, new QTableWidgetItem());
    }
    // Sized to show all rows without scrolling, with 4 spare in each direction: a column width of
    // 130 gives 264.
    g->setFixedSize(2 * largura + 4, g->rowHeight(0) * int(rotulos.size()) + 4);
    g->hide();
    // The window's own filter hands the grid's keys over (TratarEnterGradeSaldo).
    auto* enter = new EnterGradeSaldo(g, std::move(aoFim));
    // Enter typed in a cell's editor ends the amount and moves on too.
    QObject::connect(g->itemDelegate(), &QAbstractItemDelegate::closeEditor, enter,
                     [enter](QWidget*, QAbstractItemDelegate::EndEditHint dica) {
                         // Qt's delegate sends this hint when Enter ends the edit. Tab, Escape and
                         // loss of focus come with other hints, so they do not move the grid on
                         // through here.
                         if (dica == QAbstractItemDelegate::SubmitModelCache) enter->proxima();
                     });
    return g;
}

bool TratarEnterGradeSaldo(QTableWidget* grade, QEvent* e)
{
    // The helper is not installed as a filter on the grid, so its eventFilter is called directly.
    // It has no Q_OBJECT of its own, hence dynamic_cast and not qobject_cast. A grid without a
    // helper gives false, and the event goes on as usual.
    for (QObject* filho : grade->children())
        if (auto* enter = dynamic_cast<EnterGradeSaldo*>(filho)) return enter->eventFilter(grade, e);
    return false;
}

QStringList CelulasSaldo(const QTableWidget* grade)
{
    QStringList r;
    // A cell without an item gives an empty text instead of being skipped, so that position i in
    // the result is always row i and still matches its caption.
    for (int i = 0; i < grade->rowCount(); ++i) r << (grade->item(i, 1) ? grade->item(i, 1)->text() : QString());
    return r;
}

// The factory declares the tables before it creates the window, whose constructor already queries
// the operations.
void RegistrarFluxoCaixa()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_Rel_Caixa"),
                              []() -> QWidget* {
                                  DeclararTabelas();
                                  return new TFPar_Rel_Caixa(bd::Bancos().Database1);
                              });
}

}
