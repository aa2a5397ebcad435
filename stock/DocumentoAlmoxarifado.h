#pragma once
// What the warehouse document windows (exit, purchase order, inventory)
// share: the total label ("Cancelado em " and the date, or the amount), the
// item picker into the current line of the lines grid, and Enter moving to
// the next head field (in a list only while it is closed).
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QObject>

class QLabel;
class QWidget;

namespace ui {
class GradeEdicao;
}

namespace almoxarifado {

// The total label: "Cancelado em <date>" in 10 pt centred when `cancelado`
// is valid, else `total` in the currency format in `pontos` pt, right-aligned.
void MostrarTotalDocumento(QLabel* rotulo, const QDate& cancelado, double total, int pontos);

// F2 of the lines grid: acts only on the first column; the chosen code goes
// into `Produto` of the current line (put into edit, or a new one) and the
// grid moves to column `colunaSeguinte`. False when nothing was chosen.
bool EscolherItemNaGrade(db::Database& banco, QWidget* janela, db::Dataset& linhas, ui::GradeEdicao* grade,
                         int colunaSeguinte = 2);

// Enter on one of `campos` moves to the next field of the window.
class EnterProximoCampo : public QObject {
public:
    EnterProximoCampo(QWidget* janela, QList<QWidget*> campos);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* m_janela;
    QList<QWidget*> m_campos;
};

// Shows `janela` as an MDI child of the area `origem` lives in (a window of
// its own outside one).
void MostrarComoFilho(QWidget* janela, QWidget* origem);

// Registers the exit, order and inventory windows and the purchase suggestion.
void RegistrarJanelasDocumentos();

inline bool EmEdicao(const db::Dataset& d) { return d.state() == db::State::Edit || d.state() == db::State::Insert; }

}
