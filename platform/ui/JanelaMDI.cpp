#include "platform/ui/JanelaMDI.h"

#include <QMdiArea>
#include <QWidget>

#include <algorithm>

namespace ui {

void PosicionarNaAreaMDI(QWidget* janela, int largura, int margemInferior, int alturaMinima)
{
    QWidget* quadro = janela ? janela->parentWidget() : nullptr;
    QMdiArea* area = nullptr;
    for (QWidget* w = quadro; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (!area || !quadro) return;
    const QSize livre = area->viewport()->size();
    quadro->setGeometry(4, 4, std::min(largura, livre.width() - 8), std::max(alturaMinima, livre.height() - margemInferior));
}

}
