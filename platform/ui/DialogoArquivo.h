#pragma once
// Qt's own file dialog as the clerk meets it: its file list in Portuguese,
// the dates in the Brazilian form like every other date of the program and
// the kinds of file named in Portuguese (Qt writes them in the system's
// locale, which may be English), and a save dialog that proposes a folder
// and a name and gives the file its extension.
#include <QString>

class QFileDialog;
class QModelIndex;
class QWidget;

namespace ui {

// The dates and kinds of the dialog's file list in Portuguese.
void ListaEmPortugues(QFileDialog& dialogo);
// What the list shows at `indice` (an index of a file dialog's list) for
// the modification date or the kind of a file; empty for other columns.
QString TextoNaListaDeArquivos(const QModelIndex& indice);

// Installs on the application the Portuguese list of every file dialog
// when first shown, also those Qt opens itself (the print dialog's file
// choice). Once; again does nothing.
void ListasEmPortuguesEmTodoDialogoDeArquivo();

// A save dialog on `proposto` (its folder, and its name typed in already).
// A name typed without extension gets `sufixo` ("pdf"), and the question of
// whether to replace an existing file is about that name. Empty: given up.
QString EscolherArquivoParaGravar(QWidget* pai, const QString& titulo, const QString& proposto,
                                  const QString& filtro, const QString& sufixo);

}
