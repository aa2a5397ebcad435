#include "platform/ui/TitulosColunas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace ui {

namespace {

const char* const kMarca = "pradomerisTitulosInteiros";

// A section the view sizes itself (stretched, or to its contents) is left
// to it.
bool ajustavel(const QHeaderView* h, int logico)
{
    if (h->isSectionHidden(logico)) return false;
    const QHeaderView::ResizeMode modo = h->sectionResizeMode(logico);
    if (modo == QHeaderView::Stretch || modo == QHeaderView::ResizeToContents) return false;
    if (!h->stretchLastSection()) return true;
    for (int v = h->count() - 1; v >= 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v) != logico;
    return true;
}

void ajustar(QHeaderView* h)
{
    if (!h->model()) return;
    for (int i = 0; i < h->count(); ++i) {
        if (!ajustavel(h, i)) continue;
        const int precisa = h->sectionSizeHint(i);
        if (h->sectionSize(i) < precisa) h->resizeSection(i, precisa);
    }
}

// Fits once the current event is done: a window setting all its widths in
// a row is fitted after the last one.
void ajustarDepois(QHeaderView* h)
{
    if (h->property("pradomerisAjustePendente").toBool()) return;
    h->setProperty("pradomerisAjustePendente", true);
    QTimer::singleShot(0, h, [h] {
        h->setProperty("pradomerisAjustePendente", false);
        ajustar(h);
    });
}

class FiltroGrades : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show) return false;
        if (auto* v = qobject_cast<QTableView*>(o)) {
            TitulosInteiros(v->horizontalHeader());
        } else if (auto* t = qobject_cast<QTreeView*>(o)) {
            TitulosInteiros(t->header());
        }
        return false;
    }
};

}

void TitulosInteiros(QHeaderView* cabecalho)
{
    if (!cabecalho || cabecalho->orientation() != Qt::Horizontal) return;
    ajustar(cabecalho);
    if (cabecalho->property(kMarca).toBool()) return;
    cabecalho->setProperty(kMarca, true);
    // Widths the window sets again, and columns of a new model. A drag of
    // the mouse is the clerk's own choice.
    QObject::connect(cabecalho, &QHeaderView::sectionResized, cabecalho, [cabecalho](int, int, int) {
        if (QApplication::mouseButtons() == Qt::NoButton) ajustarDepois(cabecalho);
    });
    QObject::connect(cabecalho, &QHeaderView::sectionCountChanged, cabecalho,
                     [cabecalho](int, int) { ajustarDepois(cabecalho); });
}

void TitulosInteirosAoMostrar()
{
    static QPointer<FiltroGrades> filtro;
    if (filtro || !qApp) return;
    filtro = new FiltroGrades(qApp);
    qApp->installEventFilter(filtro);
}

}
