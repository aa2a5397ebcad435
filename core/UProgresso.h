#pragma once
// The progress window of long work (imports, rebuilds, files): a borderless
// 215 x 42 window at the centre of the screen holding only the gauge
// GgProgresso. The work shows it with its maximum, steps it and closes it;
// closing frees it.
//
// While it shows, the rest of the program takes no clicks or keys: the
// window is modal, so the events the gauge lets through to repaint never
// start a second run of the work underneath; and TrabalhoEmCurso refuses a
// second start of the same work from anywhere else (a timer, a menu
// shortcut reached through code) until the first has ended.
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QProgressBar;

class TFProgresso : public QWidget {
    Q_OBJECT
public:
    explicit TFProgresso(QWidget* parent = nullptr);

    QProgressBar* GgProgresso = nullptr;

    // Shows the window centred with the gauge at 0 of `maximo`.
    void Mostrar(int maximo);
    // Moves the gauge `passos` forward (or to `posicao`) and repaints it.
    void Passo(int passos = 1);
    void Posicao(int posicao);
    // Closes the window; it frees itself.
    void Fechar();

    // Creates, shows and returns a window with the gauge at 0 of `maximo`.
    static TFProgresso* Abrir(int maximo, QWidget* parent = nullptr);

private:
    void atualizar();
    QElapsedTimer m_ultimaPintura;
};

// Marks a piece of long work (by name) as running while it lives. A second
// start of the same work meanwhile gets Iniciado() false and must return at
// once without doing anything.
class TrabalhoEmCurso {
public:
    explicit TrabalhoEmCurso(const QString& nome);
    ~TrabalhoEmCurso();
    TrabalhoEmCurso(const TrabalhoEmCurso&) = delete;
    TrabalhoEmCurso& operator=(const TrabalhoEmCurso&) = delete;
    bool Iniciado() const { return m_iniciado; }
    static bool Rodando(const QString& nome);

private:
    QString m_nome;
    bool m_iniciado = false;
};
