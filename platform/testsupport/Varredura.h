#pragma once
// What the window sweep (and a window's own test) looks for in an open window, as a clerk at a
// 1366x768 screen would meet it:
// - a caption, label, button, tab, box or grid column title whose text is
//   wider than the widget shows it (the text is cut or elided);
// - a widget outside the window (or outside the widget that holds it), a
//   window larger than the screen or the MDI area;
// - a field whose Tab successor is not the next field in reading order
//   (ui::OrdemDeLeitura);
// - a masked field that loses a digit typed after a click in its middle;
// - a control's text in English.
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace varredura {

struct Achado {
    QString janela;
    QString controle;
    QString problema;
    QString texto() const;
};

// How the widget is named in a finding: class, object name and text.
QString Nome(const QWidget* w);

// Every check on `janela` (a dialog, or the widget inside an MDI
// subwindow), on each page of its tab widgets. `area` is the room it has
// (the screen, or the MDI area).
QList<Achado> Verificar(QWidget* janela, const QString& nome, const QSize& area);

// The checks one by one, on what `janela` shows now.
QList<Achado> TextosCortados(QWidget* janela, const QString& nome = {});
QList<Achado> ForaDaJanela(QWidget* janela, const QSize& area, const QString& nome = {});
QList<Achado> OrdemTab(QWidget* janela, const QString& nome = {});
QList<Achado> MascarasPerdemDigitos(QWidget* janela, const QString& nome = {});
QList<Achado> TextosEmIngles(QWidget* janela, const QString& nome = {});
// The findings as lines, for a test's message.
QString Listar(const QList<Achado>& achados);

// Words of English texts that are not Portuguese words too.
bool TextoEmIngles(const QString& texto, QString* palavra = nullptr);

}
