/*
 * Reads a product's lots in stock once, copies them into an in-memory table for a read-only grid,
 * and closes with a chosen lot or with a division. Enter in the grid passes through the event
 * filter to Escolher, which uses the grid's row number as an index into Lotes. The button runs the
 * caller's Dividir callback instead and leaves the answer empty. Lotes and TLotes are filled in
 * the same order, and the row lookup depends on that.
 */
#include "stock/ULotesProducao.h"

#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFLotesProducao::TFLotesProducao(db::Database& banco, const QString& produtoLotes, QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("FLotesProducao"));
    setWindowTitle(QStringLiteral("Lotes"));
    TLotes.AddField(QStringLiteral("Data"), db::FieldType::Date);
    TLotes.AddField(QStringLiteral("Lote"), db::FieldType::Text, 30);
    TLotes.AddField(QStringLiteral("Estoque"), db::FieldType::Text, 20);
    TLotes.AddField(QStringLiteral("Armazenamento"), db::FieldType::Text, 20);
    TLotes.CreateDataSet();
    // If the read does not complete, Lotes stays empty and the dialog opens with no rows.
    ui::ExecutarAcao([&] {
        Lotes = producao::LotesEmEstoque(banco, produtoLotes.trimmed());
    });
    for (const producao::LoteEstoque& l : Lotes) {
        TLotes.Append();
        // A lot without a valid date keeps an unset Data cell.
        if (l.data.isValid()) TLotes.FieldByName(QStringLiteral("Data")).SetAsDate(l.data);
        TLotes.FieldByName(QStringLiteral("Lote")).SetAsString(l.lote);
        // The table holds the quantity as display text; the number itself remains in Lotes.
        TLotes.FieldByName(QStringLiteral("Estoque")).SetAsString(formato::FormatFloat(QStringLiteral("#,##0.#"), l.estoque));
        TLotes.FieldByName(QStringLiteral("Armazenamento")).SetAsString(l.armazenamento);
        TLotes.Post();
    }
    TLotes.First();

    auto* raiz = new QVBoxLayout(this);
    BDividir = new QPushButton(QStringLiteral("Dividir em lotes"), this);
    BDividir->setObjectName(QStringLiteral("BDividir"));
    // In a QDialog a push button is auto-default, so Enter could press it. Enter must choose a lot
    // here, not start a division.
    BDividir->setAutoDefault(false);
    raiz->addWidget(BDividir, 0, Qt::AlignLeft);
    m_fonte = std::make_unique<ui::FonteDados>(&TLotes, false);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                              {QStringLiteral("Lote"), QStringLiteral("Lote"), 150},
                              {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 80},
                              {QStringLiteral("Armazenamento"), QStringLiteral("Armazen."), 100}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->installEventFilter(this);
    raiz->addWidget(DBGrid1);
    resize(460, 260);
    // Dividir runs before accept(), while the dialog and its current row still exist. The answer
    // is cleared afterwards, so the caller cannot take a division for a chosen lot.
    connect(BDividir, &QPushButton::clicked, this, [this] {
        if (Dividir) Dividir();
        m_resultado.reset();
        producao::LembrarLoteEscolhido({});
        accept();
    });
}

// Defined here because the header only forward-declares FonteDados, and unique_ptr needs the
// complete type to delete it.
TFLotesProducao::~TFLotesProducao() = default;

void TFLotesProducao::Escolher()
{
    const QModelIndex i = DBGrid1->currentIndex();
    // With no current cell the first row is taken. On an empty list row 0 fails the range check
    // below, and the dialog stays open without an answer.
    const int linha = i.isValid() ? i.row() : 0;
    if (linha < 0 || linha >= Lotes.size()) return;
    m_resultado = Lotes.at(linha).lote;
    producao::LembrarLoteEscolhido(*m_resultado);
    accept();
}

bool TFLotesProducao::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Escolher();
            // The key is consumed even when Escolher found no lot, so neither the grid nor the
            // dialog acts on it again.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
