#pragma once
// A grid's column is never narrower than its title: the width a window
// gives a column is a wish for its contents, the title is read whole. Every
// grid of the program gets it when first shown (TitulosInteirosAoMostrar,
// installed at start-up), and keeps it when the window sets widths again
// (another view of the same grid); a clerk may still narrow a column with
// the mouse.
class QHeaderView;

namespace ui {

// Widens the sections of `cabecalho` whose title does not fit, and keeps
// them so. Once per header; again only fits.
void TitulosInteiros(QHeaderView* cabecalho);

// Installs on the application the fitting of every grid's column titles
// when the grid is first shown. Once; again does nothing.
void TitulosInteirosAoMostrar();

}
