#pragma once
// How a dialog answers the caller that opened it: with a value. Every dialog
// that hands something back (a lookup's choice, the parameters of an "OK")
// exposes it as Resultado(): nothing until the user chose or confirmed.
// The caller shows the dialog modally and reads it, or lets Perguntar do
// both.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace ui {

// One line of a pick of several items with quantities.
struct ItemEscolhido {
    QString codigo;
    QString quantidade;   // as the dialog shows or the user typed it
    bool operator==(const ItemEscolhido&) const = default;
};

// What a lookup dialog hands back.
struct Escolha {
    Escolha() = default;
    explicit Escolha(QString c) : codigo(std::move(c)) {}

    QString codigo;                // the chosen code (empty when `itens` carries the pick)
    QString nome;                  // its name, where the dialog shows one
    QString referencia;            // the chosen product's reference
    QList<ItemEscolhido> itens;    // several items with their quantities
    bool operator==(const Escolha&) const = default;
};

// The answer of a dialog, set by the dialog itself.
template <class T>
class ComResultado {
public:
    // What was chosen or confirmed; nothing while none was.
    const std::optional<T>& Resultado() const { return m_resultado; }

protected:
    std::optional<T> m_resultado;
};

// Shows dialog D, made from `args`, modally and gives its answer.
template <class D, class... A>
auto Perguntar(A&&... args)
{
    D d(std::forward<A>(args)...);
    d.exec();
    return d.Resultado();
}

}
