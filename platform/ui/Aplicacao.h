#pragma once
// What the program (and every test program) sets on the application object
// before its first window: Qt's own dialogs and texts (file and print
// dialogs, the edit boxes' context menu, the calendar) in Portuguese from
// Qt's translations installed with the system, numbers and dates in the
// Brazilian form (also in the file dialogs' lists, DialogoArquivo.h), the
// clerk's typing of Digitacao.h, the Tab order of OrdemTab.h and the whole
// column titles of TitulosColunas.h.
#include <QString>

namespace ui {

// True when Qt's Portuguese translations were found and loaded; else
// `*aviso` says which file is missing (the program runs on in English
// dialogs).
bool PrepararInterface(QString* aviso = nullptr);

// The program's name, the title of a message box that has none of its own.
// Window captions carry no name of the program: each window's title bar
// shows its own caption, whole and alone.
void DefinirNomeDoPrograma(const QString& nome);
QString NomeDoPrograma();

// Where Qt's translations are looked for (the system's Qt folder).
QString PastaTraducoesQt();

}
