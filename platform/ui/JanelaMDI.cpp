#include "platform/ui/JanelaMDI.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui {

QString TituloNaBarra(const QWidget* janela)
{
    QString t = janela->windowTitle();
    t.replace(QStringLiteral("[*]"), QString());
    if (!janela->isWindow()) return t;
    // The platform adds a display name given to the application to every
    // top-level caption (the program gives none), and shows the
    // application's name for a window without a caption.
    const QString nome = QGuiApplication::applicationName();
    const QString exibido = QGuiApplication::applicationDisplayName();
    if (exibido != nome && !t.endsWith(exibido)) return t.isEmpty() ? exibido : t + QStringLiteral(" \u2014 ") + exibido;
    return t.isEmpty() ? nome : t;
}

int LarguraDoTitulo(const QWidget* janela)
{
    QFont f = janela->font();
    f.setBold(true);
    const int texto = QFontMetrics(f).horizontalAdvance(TituloNaBarra(janela));
    // The icon and the frame's buttons, each a square of the bar's height:
    // an MDI child and a main window have minimize, maximize and close; a
    // dialog its close box; a window that chose its buttons, those.
    int quadrados = 4;
    if (janela->isWindow()) {
        const Qt::WindowFlags f = janela->windowFlags();
        const bool propria = f.testFlag(Qt::CustomizeWindowHint);
        const bool dialogo = (f & Qt::WindowType_Mask) == Qt::Dialog;
        quadrados = 1;
        if (!propria || f.testFlag(Qt::WindowCloseButtonHint)) ++quadrados;
        if (propria ? f.testFlag(Qt::WindowMinimizeButtonHint) : !dialogo) ++quadrados;
        if (propria ? f.testFlag(Qt::WindowMaximizeButtonHint) : !dialogo) ++quadrados;
    }
    const int barra = janela->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, janela);
    return texto + quadrados * barra + 16;
}

QMdiSubWindow* AbrirNaAreaMDI(QMdiArea* area, QWidget* janela)
{
    janela->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area->addSubWindow(janela);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(janela, &QObject::destroyed, sub, [sub] {
        if (sub->isVisible()) sub->close();
    });
    sub->show();
    return sub;
}

void PosicionarNaAreaMDI(QWidget* janela, int largura, int margemInferior, int alturaMinima)
{
    QWidget* quadro = janela ? janela->parentWidget() : nullptr;
    QMdiArea* area = nullptr;
    for (QWidget* w = quadro; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (!area || !quadro) return;
    const QSize livre = area->viewport()->size();
    // Never smaller than its fields need (a font larger than the one the
    // sizes were drawn for), as long as the area has the room.
    const QSize minimo = quadro->minimumSizeHint().boundedTo(livre - QSize(8, 8));
    quadro->setGeometry(4, 4, std::max(std::min(largura, livre.width() - 8), minimo.width()),
                        std::max({alturaMinima, livre.height() - margemInferior, minimo.height()}));
}

}
