#pragma once
// Where an MDI child opens: at 4, 4 of the main window's client area, as
// wide as asked and as high as the area less a bottom margin, but never
// wider than the area (the window fits the clerk's screen) nor lower than a
// minimum height.
class QWidget;

namespace ui {

// `janela` is the child's own widget (its frame is its parent). Outside an
// MDI area nothing changes.
void PosicionarNaAreaMDI(QWidget* janela, int largura, int margemInferior, int alturaMinima);

}
