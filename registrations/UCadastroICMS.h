#pragma once
// "Cadastro de ICMS": the ICMS rates of each state (Cad_ICMS). The window
// edits the rows that exist: typing in a cell edits its row, moving to
// another row or closing the window posts it; no row is added or deleted
// here.
#include "platform/ui/GradeEdicao.h"

#include "platform/db/Table.h"

#include <QDialog>

class TFCadastroICMS : public QDialog {
    Q_OBJECT
public:
    // `banco`: the database of the table (null: the data module's "Ravavozov").
    explicit TFCadastroICMS(db::Database* banco = nullptr, QWidget* pai = nullptr);
    ~TFCadastroICMS() override;

    db::Table TICMS;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;

    void FormClose();
    void done(int r) override;

private:
    bool m_fechado = false;
};
