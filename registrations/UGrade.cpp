/*
 * Lays out a parent product's variants as a table with their stock and turns the user's choice
 * into variant codes. The base constructor reads both axes, fetches the stock and fills the cells.
 * With quantities, each grid column takes two table columns, stock and then quantity, and the
 * index arithmetic in the constructor and in TFGradeF2 relies on that order. CodigoVariante builds
 * the codes for both the stock lookup and the result, so the two cannot drift apart. Enter reaches
 * the derived window through EnviarProdutoBase, which sets m_resultado and closes.
 */
#include "registrations/UGrade.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace grade {

Definicao Ler(db::Database& banco, const QString& referencia)
{
    Definicao d;
    d.referencia = referencia;
    // Only the table name is put into the SQL text, and it comes from the two literals below; the
    // reference is bound as a parameter. Sorting by code fixes the positions that CodigoVariante
    // later indexes.
    auto eixos = [&](const QString& tabela) {
        QList<Eixo> r;
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Descricao, Codigo FROM %1 WHERE Produto = ? ORDER BY Codigo, Descricao").arg(tabela),
            {referencia});
        while (q->next()) r.append({q->value(0).toString(), q->value(1).toString()});
        db::sql::checkFetch(*q);
        return r;
    };
    d.linhas = eixos(QStringLiteral("GradeH"));
    d.colunas = eixos(QStringLiteral("GradeV"));
    // The empty row has an empty code, so a product with columns only still works: reference "ABC"
    // and column "M" give "ABCM". Columns get no such filler; the constructor deals with their
    // absence.
    if (d.linhas.isEmpty()) d.linhas.append(Eixo{});
    return d;
}

}

namespace {
// Quantity cells take digits only.
class DelegadoQuantidade : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        // An empty text passes, so a quantity can be erased; signs and separators do not. The
        // validator belongs to the editor and is deleted with it.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return w;
    }
};
}

TFGradeBase::TFGradeBase(db::Database& banco, const QString& referencia, bool comQuantidades, QWidget* pai)
    : QDialog(pai), m_quantidades(comQuantidades)
{
    setWindowTitle(QStringLiteral("Grade"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    SGGrade = new QTableWidget(this);
    SGGrade->setObjectName(QStringLiteral("SGGrade"));
    SGGrade->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #0000ff; color: white; padding-left: 3px; padding-top: 3px; border: 1px solid #c0c0c0; }"));
    SGGrade->verticalHeader()->setDefaultSectionSize(22);
    SGGrade->horizontalHeader()->setDefaultSectionSize(comQuantidades ? 40 : 60);
    SGGrade->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    SGGrade->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    SGGrade->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sees Enter before the table does, so the table cannot use the key for itself.
    SGGrade->installEventFilter(this);
    l->addWidget(SGGrade);

    m_def = grade::Ler(banco, referencia);
    setWindowTitle(QStringLiteral("P: ") + referencia);
    // At least one table column is created even when the product has none; its cells stay blank.
    const int nl = int(m_def.linhas.size()), nc = qMax(1, int(m_def.colunas.size()));
    SGGrade->setRowCount(nl);
    SGGrade->setColumnCount(comQuantidades ? 2 * nc : nc);
    QStringList rotulosLinhas;
    for (const grade::Eixo& e : m_def.linhas) rotulosLinhas << e.descricao;
    SGGrade->setVerticalHeaderLabels(rotulosLinhas);
    SGGrade->verticalHeader()->setFixedWidth(comQuantidades ? 150 : 60);

    // Stock of every variant of the grid in one statement.
    QStringList codigos;
    // Loops over the real columns only, so a grid without columns asks for no variant's stock.
    for (int r = 1; r <= nl; ++r)
        for (int k = 1; k <= int(m_def.colunas.size()); ++k) codigos << CodigoVariante(r, k);
    QHash<QString, estoque::Saldo> saldos;
    ui::ExecutarAcao([&] {
        saldos = estoque::SaldosProdutos(banco, codigos);
    });
    QStringList rotulos;
    for (int k = 1; k <= nc; ++k) {
        const QString titulo = k <= m_def.colunas.size() ? m_def.colunas[k - 1].descricao : QString();
        rotulos << titulo;
        if (comQuantidades) rotulos << QStringLiteral("Qtd");
    }
    SGGrade->setHorizontalHeaderLabels(rotulos);
    for (int r = 1; r <= nl; ++r)
        for (int k = 1; k <= nc; ++k) {
            const bool temColuna = k <= m_def.colunas.size();
            const double q = temColuna ? saldos.value(CodigoVariante(r, k)).quantidade : 0;
            QString texto;
            // The quantity grid shows up to three decimals. The read-only grid cuts the fraction
            // off towards zero: 7.9 shows as 7 and -0.5 as 0.
            if (temColuna)
                texto = comQuantidades ? formato::FormatFloat(QStringLiteral("#,##0.###"), q)
                                       : QString::number(qlonglong(std::trunc(q)));
            auto* estoque = new QTableWidgetItem(texto);
            // Left without the editable flag, because the quantity grid turns editing on for the
            // whole table.
            estoque->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            estoque->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // With quantities, grid column k = 3 has its stock in table column 2 * 3 - 2 = 4 and
            // its quantity in 5; without them it is simply column 2.
            const int c = comQuantidades ? 2 * k - 2 : k - 1;
            SGGrade->setItem(r - 1, c, estoque);
            if (comQuantidades) {
                auto* qtd = new QTableWidgetItem;
                qtd->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
                qtd->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                SGGrade->setItem(r - 1, c + 1, qtd);
                SGGrade->setColumnWidth(c, 50);
                SGGrade->setColumnWidth(c + 1, 40);
            }
        }
    if (comQuantidades) {
        SGGrade->setItemDelegate(new DelegadoQuantidade(SGGrade));
        SGGrade->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed);
        // Starts on the first quantity cell, so typing can begin at once.
        SGGrade->setCurrentCell(0, 1);
    } else {
        SGGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        SGGrade->setCurrentCell(0, 0);
        // Connected only here, since a double-click in the quantity grid opens the cell editor.
        // The lambda runs after construction, when the derived class's override is in place.
        connect(SGGrade, &QTableWidget::cellDoubleClicked, this, [this] { EnviarProdutoBase(); });
    }
    // The window fits its grid, within 940 by 620, centred.
    const int cols = SGGrade->columnCount() / (comQuantidades ? 2 : 1);
    // Four grid columns need 173 + 92 * 4 = 541 pixels with quantities and 65 + 61 * 4 = 309
    // without. Nine with quantities would need 1001, so the 940 limit applies and the table
    // scrolls.
    const int largura = comQuantidades ? 173 + 92 * cols : 65 + 61 * cols;
    const int altura = comQuantidades ? 27 + 23 * nl : 25 + 23 * nl;
    resize(qMin(largura, 940), qMin(altura, 620));
    if (QScreen* tela = QGuiApplication::primaryScreen()) move(tela->availableGeometry().center() - rect().center());
}

QString TFGradeBase::CodigoVariante(int r, int k) const
{
    // An index outside the axis adds an empty part instead of reading past the list. This covers
    // the blank column of a product without columns, where the code is the reference plus the row
    // code.
    const QString linha = r >= 1 && r <= m_def.linhas.size() ? m_def.linhas[r - 1].codigo : QString();
    const QString coluna = k >= 1 && k <= m_def.colunas.size() ? m_def.colunas[k - 1].codigo : QString();
    return m_def.referencia + linha + coluna;
}

bool TFGradeBase::eventFilter(QObject* o, QEvent* e)
{
    if (o == SGGrade && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            EnviarProdutoBase();
            // Consuming the key keeps it from the table and the dialog after the choice has been
            // sent.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

TFGrade::TFGrade(db::Database& banco, const QString& referencia, QWidget* pai)
    : TFGradeBase(banco, referencia, false, pai)
{
    setObjectName(QStringLiteral("FGrade"));
}

void TFGrade::EnviarProduto()
{
    // The table counts from 0 and CodigoVariante from 1, hence the + 1 on both.
    const int r = SGGrade->currentRow() + 1, k = SGGrade->currentColumn() + 1;
    m_resultado = ui::Escolha{CodigoVariante(r, k)};
    accept();
}

TFGradeF2::TFGradeF2(db::Database& banco, const QString& referencia, QWidget* pai)
    : TFGradeBase(banco, referencia, true, pai)
{
    setObjectName(QStringLiteral("FGradeF2"));
}

// Moving the focus from an open editor to the grid makes the delegate commit its text to the item,
// where the loop reads it. The loop has to come after that step.
void TFGradeF2::EnviarProduto()
{
    // A cell still being typed counts with what it holds.
    if (QWidget* editor = SGGrade->focusWidget(); editor && editor != SGGrade)
        SGGrade->setFocus();
    QList<ui::ItemEscolhido> itens;
    for (int r = 0; r < SGGrade->rowCount(); ++r)
        for (int c = 0; c < SGGrade->columnCount(); ++c) {
            const QTableWidgetItem* h = SGGrade->horizontalHeaderItem(c);
            const QTableWidgetItem* i = SGGrade->item(r, c);
            // The header text tells quantity columns from stock columns, so the "Qtd" caption set
            // in the constructor must stay the same as here.
            if (!h || h->text() != u"Qtd" || !i) continue;
            const QString texto = i->text();
            bool ok = false;
            // The leading zero turns an empty cell into 0, which is then skipped, while "12"
            // becomes "012" and still reads as 12. Digits too long for 64 bits leave ok false and
            // are skipped as well.
            const qlonglong n = (QStringLiteral("0") + texto).toLongLong(&ok);
            if (!ok || n <= 0) continue;
            // Table column 5 gives 5 / 2 + 1 = 3, the inverse of the layout in the constructor.
            // The item carries the text as typed, not the parsed number.
            itens.append({CodigoVariante(r + 1, c / 2 + 1), texto});
        }
    // With no quantity the window still closes as accepted but m_resultado stays unset, so callers
    // must test the result and not the dialog's return code.
    if (!itens.isEmpty()) {
        ui::Escolha e;
        e.itens = itens;
        m_resultado = e;
    }
    accept();
}
