#pragma once
#include <QWidget>

class QLabel;

// Splash window shown while the program starts.
class TFSplash : public QWidget {
    Q_OBJECT
public:
    TFSplash();
    QLabel* LComentario() const { return m_comentario; }
    // Sets the comment and repaints at once (the start-up does not run the event loop yet).
    void Comentar(const QString& texto);

private:
    QLabel* m_comentario = nullptr;
};
