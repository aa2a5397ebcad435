#pragma once
// The order Tab (and Enter, where a window moves on with it) walks a
// window's fields in: the order they are read, left to right and top to
// bottom, a group box or panel read as a whole before what lies beside or
// under it, a field together with the label above it. Every window of the
// program gets it when first shown, and a page of its tabs when shown
// (OrdenarTabAoMostrar, installed at start-up): a field added to a window
// finds its place without the window naming it. A window whose fields go in
// another order says so with DefinirOrdemTab.
#include <QList>

class QWidget;

namespace ui {

// The fields Tab stops at in `janela` (visible, enabled, taking the focus
// by Tab), in reading order.
QList<QWidget*> OrdemDeLeitura(QWidget* janela);

// The fields inside `recipiente` are read column by column (a form whose
// columns are groups of their own: the company's identity, its rates, its
// counters), each column top to bottom.
void LerPorColunas(QWidget* recipiente);

// Chains `campos` in this order, the order the window's fields are listed
// in, where it is not the order they are read in (a counter sale goes from
// the client to the seller, the items and the payment). The window keeps
// it: the reading-order pass leaves it, and checks compare with it.
void DefinirOrdemTab(QWidget* janela, const QList<QWidget*>& campos);
// The order a window set with DefinirOrdemTab (empty: none).
QList<QWidget*> OrdemTabDefinida(const QWidget* janela);

// Chains the fields of `janela` in reading order (the window calls it once
// its fields are laid out and shown), those disabled for now in their
// places too, so they join Tab where they stand once enabled.
void OrdenarTabPelaLeitura(QWidget* janela);

// The field Tab leads to from `campo` inside `janela`, as the platform moves
// the focus; nullptr when none.
QWidget* ProximoNoTab(QWidget* campo, QWidget* janela);

// Installs on the application the ordering of every window and tab page
// when first shown (once; again does nothing). Qt's own dialogs keep
// theirs.
void OrdenarTabAoMostrar();

// Whether the field keeps Tab for itself (a grid moves between its cells, a
// text box may take a tab character).
bool ConsomeTab(const QWidget* campo);

}
