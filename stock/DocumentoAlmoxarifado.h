#pragma once
// What the warehouse document windows (entry, exit, purchase order, inventory)
// share: the total label ("Cancelado em " and the date, or the amount), the
// item picker into the current line of the lines grid, and Enter moving to
// the next head field (in a list only while it is closed).
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

#include "platform/ui/LocalizarPor.h"

namespace ui {
class DBNavigator;
class FonteDados;
class GradeEdicao;
}

namespace almoxarifado {

// The total label: "Cancelado em <date>" in 10 pt centred when `cancelado`
// is valid, else `total` in the currency format in `pontos` pt, right-aligned.
void MostrarTotalDocumento(QLabel* rotulo, const QDate& cancelado, Currency total, int pontos);

// F2 of the lines grid: acts only on the first column; the chosen code goes
// into `Produto` of the current line (put into edit, or a new one) and the
// grid moves to column `colunaSeguinte`. False when nothing was chosen.
bool EscolherItemNaGrade(db::Database& banco, QWidget* janela, db::Dataset& linhas, ui::GradeEdicao* grade,
                         int colunaSeguinte = 2);

// Enter past the last column of a lines grid: a line without an item is
// dropped and the focus goes to `semItem`; else the line is posted and,
// when it was the last one, a new line is appended; the cursor goes to the
// first column of the next line. Always false (the cursor is placed here).
bool FimDaLinhaDocumento(ui::GradeEdicao* grade, db::Dataset& linhas, int linha, QWidget* semItem);
// Posts the line being typed; an appended line without an item is dropped.
// False when the post or the cell being typed was refused (the message shown).
bool FecharLinhaDocumento(ui::GradeEdicao* grade, db::Dataset& linhas);
// The popup item "Produtos" (F2) of a lines grid.
void InstalarProdutosF2(ui::GradeEdicao* grade, const std::function<void()>& acao);
// A button of the window's button row.
QPushButton* BotaoDocumento(QWidget* janela, QBoxLayout* linha, const char* nome, const QString& texto,
                            const std::function<void()>& acao);

// The bar above a document: the browse navigator, the insert/edit/post/
// cancel navigator, the search toggle over `ordens` and the total label.
struct AcoesDocumento {
    std::function<void()> incluir, gravar, cancelar, alterar;
    std::function<bool()> podeSair;    // before moving to another document
    std::function<void()> atualizar;   // after moving or finding one
};
struct BarraDocumento {
    ui::DBNavigator* navegacao = nullptr;
    ui::DBNavigator* edicao = nullptr;
    ui::LocalizarPor* localizar = nullptr;
    QLabel* total = nullptr;
};
BarraDocumento MontarBarraDocumento(QWidget* janela, QBoxLayout* geral, ui::FonteDados* fonte, db::Dataset& cabecalho,
                                    const QList<ui::LocalizarPor::Ordem>& ordens, const AcoesDocumento& acoes);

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
