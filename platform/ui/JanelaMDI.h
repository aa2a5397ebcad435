#pragma once
// The room a window's caption needs, and where an MDI child opens: at 4, 4
// of the main window's client area, as wide as asked and as high as the
// area less a bottom margin, but never wider than the area (the window fits
// the clerk's screen) nor lower than a minimum height.
class QMdiArea;
class QMdiSubWindow;
class QWidget;
class QString;

namespace ui {

// The width a window needs for its whole caption in the title bar: the
// caption as the platform shows it in the title bar's bold font, with the
// icon and the frame buttons.
int LarguraDoTitulo(const QWidget* janela);
// The caption as the title bar shows it.
QString TituloNaBarra(const QWidget* janela);

// Shows `janela` as a child window of `area`; the window and its frame are
// freed when it closes, also when the window closes itself (its work done):
// no empty frame is left behind.
QMdiSubWindow* AbrirNaAreaMDI(QMdiArea* area, QWidget* janela);

// `janela` is the child's own widget (its frame is its parent). Outside an
// MDI area nothing changes.
void PosicionarNaAreaMDI(QWidget* janela, int largura, int margemInferior, int alturaMinima);

}
