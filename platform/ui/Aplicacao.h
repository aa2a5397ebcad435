#pragma once
// What the program (and every test program) sets on the application object
// before its first window: Qt's own dialogs and texts (file and print
// dialogs, the edit boxes' context menu, the calendar) in Portuguese from
// Qt's translations installed with the system, numbers and dates in the
// Brazilian form (also in the file dialogs' lists, DialogoArquivo.h), the
// clerk's typing of Digitacao.h, the shortcuts of Atalhos.h, the Tab order
// of OrdemTab.h and the whole column titles of TitulosColunas.h.
#include <QApplication>
#include <QString>

namespace ui {

// The application object of the program and of every test program. What a
// key press, a click or a timer throws and nobody caught stops at the
// dispatch of that event: the clerk reads what went wrong in Portuguese (the
// default error dialog), the log gets the details, and the program goes on
// with every window as it was. What the action wrote is rolled back with its
// transaction as the error leaves it, so nothing is left half-written. An
// action given up on purpose (db::Abort) says nothing.
class Aplicacao : public QApplication {
public:
    Aplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// What the clerk reads of an error no action caught: an error meant for the
// clerk says its own text; any other is told by its kind.
QString MensagemDoErro(const std::exception& erro);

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
