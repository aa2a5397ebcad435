/*
 * Prints the bank reconciliation statement and the list of cash rows not yet reconciled, and
 * drives the window that asks for the statement's operation and date. Both reports share the page
 * setup and the column builder below. For the statement, the window resolves the chosen operation,
 * reads its data for the day and passes them to the layout; the list is read straight from the
 * cash table and previewed. Each report is given a pointer to rows that its caller holds, so those
 * rows must outlive the report.
 */
#include "finance/URelConciliacao.h"

#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Escolhas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>

using report::fontePadrao;

namespace {

// Stands for no single operation. The window code recognises it by index 0 and not by its text, so
// it has to stay the first entry of the list.
const QString kTodasCanceladas = QStringLiteral("Todas - Canceladas");

void paginaConciliacao(report::Report& r, const QString& titulo)
{
    r.title = titulo;
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    // With no rows to list, the page still comes out with its header and totals.
    r.printIfEmpty = true;
    r.pageHeaderOnFirstPage = true;
    r.pageFooterOnLastPage = true;
}

// One column of the detail table. The field name must exist in the report's data source, the width
// includes the gap to the next column, and the right-align flag applies to heading and value
// alike.
struct ColunaConciliacao {
    QString titulo, campo, mascara;
    double largura;
    bool direita;
};

// The column titles and the detail fields; returns the detail texts.
QList<report::Text*> colunasConciliacao(report::Report& r, const QList<ColunaConciliacao>& colunas)
{
    report::Band& cab = r.columnHeader();
    cab.height = 6;
    report::Band& det = r.detail();
    det.height = 4.5;
    QList<report::Text*> textos;
    // Columns are placed by adding up the widths, while each text is made 1 narrower to leave a
    // gap. With widths 18 and 22, the first text is 17 wide, the second column starts at 18 and
    // the third at 40.
    double x = 0;
    for (const ColunaConciliacao& c : colunas) {
        report::Text& t = cab.label(x, 0.5, c.largura - 1, 5, c.titulo);
        t.font = fontePadrao(8, true);
        report::Text& d = det.field(x, 0, c.largura - 1, 4.5, c.campo, c.mascara);
        d.font = fontePadrao(7.5);
        if (c.direita) {
            t.alignment = Qt::AlignRight | Qt::AlignTop;
            d.alignment = Qt::AlignRight | Qt::AlignTop;
        }
        textos << &d;
        x += c.largura;
    }
    cab.line(0, 5.8, r.contentWidth());
    return textos;
}

// Wraps the amount in a QVariant for the report formatter, so that labels outside the detail rows
// can use the same kind of mask as the columns.
QString moedaConciliacao(Currency v, const QString& mascara)
{
    return report::formatarValor(QVariant::fromValue(v), mascara);
}

}

// The data are taken by non-const reference because their rows become the report's data source;
// the caller must keep them alive until printing is over.
TFRel_ConciliacaoBancaria::TFRel_ConciliacaoBancaria(finance::conciliacao::DadosConciliacao& d,
                                                     const report::DadosEmpresa& empresa, const QDate& data)
{
    paginaConciliacao(*this, QStringLiteral("Conciliação bancária"));
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Conciliação bancária"));
    report::Band& tit = titleBand();
    // Under the title the header lays at the top of the band.
    tit.label(0, 9, 40, 4.5, QStringLiteral("Operação financeira:")).font = fontePadrao(8, true);
    tit.label(40, 9, 90, 4.5, d.descricao);
    tit.label(140, 9, 20, 4.5, QStringLiteral("Data:")).font = fontePadrao(8, true);
    tit.label(160, 9, 30, 4.5, data.toString(QStringLiteral("dd/MM/yyyy"))).alignment = Qt::AlignRight | Qt::AlignTop;
    tit.label(0, 14, 40, 4.5, QStringLiteral("Saldo contábil:")).font = fontePadrao(8, true);
    // The book balance is optional: when it is absent the label stays blank, which is not the same
    // as a balance of zero.
    tit.label(40, 14, 30, 4.5, d.total ? moedaConciliacao(*d.total, QStringLiteral("#,##0.00")) : QString()).alignment =
        Qt::AlignRight | Qt::AlignTop;
    tit.height = 19;
    setDataSource(&d.linhas);
    // The widths add up to 190, the 210 of an A4 page less the two margins of 10, so widening one
    // column means narrowing another. The totals in the summary band also depend on them.
    const QList<report::Text*> textos = colunasConciliacao(
        *this, {{QStringLiteral("Data"), QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"), 18, false},
                {QStringLiteral("Documento"), QStringLiteral("Documento"), {}, 22, false},
                {QStringLiteral("Histórico"), QStringLiteral("Historico"), {}, 50, false},
                {QStringLiteral("CC"), QStringLiteral("CCorrente"), {}, 11, false},
                {QStringLiteral("DP"), QStringLiteral("Despesa"), {}, 14, false},
                {QStringLiteral("Débito"), QStringLiteral("Debito"), QStringLiteral("###,##0.00"), 19, true},
                {QStringLiteral("Crédito"), QStringLiteral("Credito"), QStringLiteral("###,##0.00"), 19, true},
                {QStringLiteral("Saldo"), QStringLiteral("Saldo"), QStringLiteral("#,##0.00"), 21, true},
                {QStringLiteral("Origem"), QStringLiteral("Origem"), {}, 16, false}});
    // Pending items print in red, the cash rows in black.
    detail().beforePrint = [this, textos](report::Band&, bool&) {
        // The same text objects serve every row, so the colour is set both ways each time; without
        // the black case, rows after a pending one would stay red. The list of pointers is
        // captured by value because the local one ends with the constructor.
        const QColor cor = field(QStringLiteral("Pendencia")).toBool() ? QColor(Qt::red) : QColor(Qt::black);
        for (report::Text* t : textos) t->color = cor;
    };
    const double w = contentWidth();
    report::Band& res = summary();
    res.height = 7;
    res.line(0, 0.5, w);
    res.label(90, 1.5, 24, 4.5, QStringLiteral("Totais:")).font = fontePadrao(8, true);
    // These positions repeat the column sums by hand: the debit column starts at 18 + 22 + 50 + 11
    // + 14 = 115 and the credit column at 134, each 19 - 1 = 18 wide. A change to the widths above
    // must be carried over here.
    report::Text& deb = res.label(115, 1.5, 18, 4.5, moedaConciliacao(d.debitos, QStringLiteral("###,##0.00")));
    report::Text& cre = res.label(134, 1.5, 18, 4.5, moedaConciliacao(d.creditos, QStringLiteral("###,##0.00")));
    for (report::Text* t : {&deb, &cre}) {
        t->alignment = Qt::AlignRight | Qt::AlignTop;
        t->font = fontePadrao(7.5, true);
    }
    pageFooter().height = 5;
    pageFooter().line(0, 1, w);
}

// Adds up the total in the same loop that stores the rows, so the figure printed at the end covers
// exactly the rows listed.
CaixaNaoConciliado LerCaixaNaoConciliado(db::Database& banco)
{
    const db::Backend b = banco.backend();
    CaixaNaoConciliado c;
    // The names follow the order in which the loop below adds the values; changing one order
    // without the other puts values under the wrong field.
    c.linhas = report::MemoryDataSource({QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Historico"),
                                         QStringLiteral("Valor"), QStringLiteral("Origem"), QStringLiteral("Auditoria")});
    // Ordering by key after date gives rows of the same day a fixed order from one printing to the
    // next.
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Data, Documento, Historico, Valor, Origem, Auditoria FROM Caixa "
                              "WHERE Conciliacao IS NULL ORDER BY Data, Chave"));
    while (q->next()) {
        // The stored money value is converted for the database backend first and only then taken
        // as the raw content of a Currency.
        const Currency v = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(3)).toLongLong());
        c.total += v;
        // Only the date part is kept; a time stored with it is dropped.
        c.linhas.addRow({db::sql::fromDb(b, db::FieldType::DateTime, q->value(0)).toDateTime().date(), q->value(1).toString(),
                         q->value(2).toString(), QVariant::fromValue(v), q->value(4).toString(), q->value(5).toString()});
    }
    return c;
}

TFRel_CaixaNaoConciliado::TFRel_CaixaNaoConciliado(CaixaNaoConciliado& c, const report::DadosEmpresa& empresa)
{
    paginaConciliacao(*this, QStringLiteral("Caixa não conciliado"));
    report::cabecalhoEmpresa(*this, empresa, QStringLiteral("Caixa não conciliado"));
    setDataSource(&c.linhas);
    // These widths also add up to 190. The total below sits at 116, which is 20 + 26 + 70, and is
    // 23 wide, so it falls under the value column.
    colunasConciliacao(*this, {{QStringLiteral("Data"), QStringLiteral("Data"), QStringLiteral("dd/mm/yyyy"), 20, false},
                               {QStringLiteral("Documento"), QStringLiteral("Documento"), {}, 26, false},
                               {QStringLiteral("Histórico"), QStringLiteral("Historico"), {}, 70, false},
                               {QStringLiteral("Valor"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"), 24, true},
                               {QStringLiteral("Origem"), QStringLiteral("Origem"), {}, 12, false},
                               {QStringLiteral("Auditoria"), QStringLiteral("Auditoria"), {}, 38, false}});
    const double w = contentWidth();
    report::Band& res = summary();
    res.height = 7;
    res.line(0, 0.5, w);
    report::Text& t = res.label(116, 1.5, 23, 4.5, moedaConciliacao(c.total, QStringLiteral("#,##0.00")));
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    t.font = fontePadrao(7.5, true);
    pageFooter().height = 5;
    pageFooter().line(0, 1, w);
}

void MostrarCaixaNaoConciliado(db::Database& banco, QWidget* pai)
{
    // The optional lets the data be declared outside the block that limits the wait cursor to the
    // reading. Being declared before the report, they are also destroyed after it.
    std::optional<CaixaNaoConciliado> c;
    {
        ui::CursorEspera espera;
        c = LerCaixaNaoConciliado(banco);
    }
    TFRel_CaixaNaoConciliado r(*c, core::DadosEmpresaRelatorio(banco));
    core::MostrarPrevia(r, pai);
}

TFPar_ConciliacaoBancaria::TFPar_ConciliacaoBancaria(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_ConciliacaoBancaria"));
    // One date: the day of the statement.
    if (QWidget* rotulo = Campos->labelForField(DTPFinal)) rotulo->hide();
    // The run uses the start date alone, for both the reading and the printed date.
    DTPFinal->hide();
    CBOperacao = Lista(QStringLiteral("Operação financeira"), receivables::escolhas::DescricoesOperacoes(banco), kTodasCanceladas);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    CBAgencia = Lista(QStringLiteral("Agência"), {}, QString());
    CBAgencia->setObjectName(QStringLiteral("CBAgencia"));
    CBCC = Lista(QStringLiteral("C/C"), {}, QString());
    CBCC->setObjectName(QStringLiteral("CBCC"));
    // Connected only once all three lists exist, since the handler clears the other two. The
    // direct call that follows sets the state for the initial choice, for which no signal was
    // received.
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { CBOperacaoChange(); });
    CBOperacaoChange();
}

// Reloads branches and accounts for the chosen operation. Both lists are emptied before the early
// return, so no entry of the previous operation can remain beside the new one.
void TFPar_ConciliacaoBancaria::CBOperacaoChange()
{
    // "Todas - Canceladas" names no operation: nothing to run on it.
    const bool nenhuma = CBOperacao->currentIndex() <= 0;
    BitBtn1->setEnabled(!nenhuma);
    CBAgencia->clear();
    CBCC->clear();
    if (nenhuma) return;
    const receivables::escolhas::AgenciasContas a = receivables::escolhas::AgenciasDe(m_banco, CBOperacao->currentText());
    CBAgencia->addItems(a.agencias);
    CBCC->addItems(a.contas);
}

// Gives an empty string when no operation is selected, which covers index -1 as well as the first
// entry; the run takes an empty result as undetermined.
QString TFPar_ConciliacaoBancaria::Operacao() const
{
    if (CBOperacao->currentIndex() <= 0) return {};
    return receivables::escolhas::OperacaoEscolhida(m_banco, CBOperacao->currentText(), CBAgencia->currentText(),
                                                    CBCC->currentText());
}

// Checks the operation again although the button is disabled without one, because branch and
// account also take part in finding it and the result may still be empty.
void TFPar_ConciliacaoBancaria::Rodar()
{
    const QString operacao = Operacao();
    if (operacao.isEmpty()) {
        ui::ShowMessage(finance::MensagemOperacaoIndeterminada);
        Interromper();
        return;
    }
    // Held in a local declared before the report, which reads its rows while it is being shown.
    finance::conciliacao::DadosConciliacao d = finance::conciliacao::LerConciliacao(m_banco, operacao, Inicio());
    TFRel_ConciliacaoBancaria r(d, core::DadosEmpresaRelatorio(m_banco), Inicio());
    Mostrar(r);
}
