#pragma once
// "Cadastro de Setores": the sectors and destinations that receive what
// leaves the warehouse. A new row takes the next three-digit code and the
// grid goes to its name; a sector that exits refer to is not deleted.
#include "platform/db/Table.h"

#include <QWidget>
#include <functional>

namespace ui {
class GradeEdicao;
class LocalizarPor;
class ModeloEdicao;
class Navegador;
}

class TFSetores : public QWidget {
    Q_OBJECT
public:
    explicit TFSetores(db::Database& banco, QWidget* pai = nullptr);
    ~TFSetores() override;

    db::Table TSetores;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    ui::LocalizarPor* Localizar = nullptr;

    // Runs when the window closes (the exit window refreshes its sector list).
    std::function<void()> AoFechar;

protected:
    void closeEvent(class QCloseEvent* e) override;
    void showEvent(class QShowEvent* e) override;

private:
    db::Database& m_banco;
    bool m_posicionada = false;
};

namespace almoxarifado {
inline const QString JanelaSetores = QStringLiteral("TFSetores");
}
