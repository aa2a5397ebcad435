#pragma once
// The search toggle many windows share: a button whose caption names the
// search order ("Localizar por: Documento") and moves to the next order at
// each click, back to the first after the last, and a search box beside
// it. Each click sets the dataset's order to that step's index fields; each
// change of the box's text looks the text up as an exact key of that order
// (the row stays when none matches); Enter in the box runs AoEnter (the
// windows send the focus to their grid). A step may disable the box (a
// date order searched elsewhere).
#include "platform/db/Dataset.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace ui {

class LocalizarPor : public QWidget {
    Q_OBJECT
public:
    struct Ordem {
        QString legenda;          // the button's caption, as the window shows it
        QString indice;           // index field names ("Cliente;Vencimento")
        bool buscaAtiva = true;   // false: the search box is disabled on this step
    };
    LocalizarPor(db::Dataset& ds, QList<Ordem> ordens, QWidget* pai = nullptr);

    QPushButton* SBLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;

    int Atual() const { return m_atual; }
    const Ordem& OrdemAtual() const { return m_ordens[m_atual]; }
    // The button's click: the next order.
    void SBLocalizarClick();
    // Goes to step `i` (the window's own start, "Localizar por: Chave").
    void Definir(int i);

    // False keeps the order as it is (a row being edited).
    std::function<bool()> PodeMudar;
    // Replaces the exact key search for a step (LIKE searches, queries);
    // returns whether a row was found.
    std::function<bool(const Ordem& ordem, const QString& texto)> AoBuscar;
    std::function<void()> AoEnter;

signals:
    void ordemMudou(int indice);
    void encontrado();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buscar(const QString& texto);
    db::Dataset& m_ds;
    QList<Ordem> m_ordens;
    int m_atual = 0;
};

}
