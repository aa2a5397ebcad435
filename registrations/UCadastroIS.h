#pragma once
// "Cadastro de ICMS Substituto": the ICMS tax-substitution rows
// (Cad_IcmsSubst), one per state under a numeric table key. Rows are
// edited after the navigator's Insert or Edit; the state column takes
// upper case and cannot be left with a state outside the list.
#include "platform/ui/GradeEdicao.h"

#include "platform/db/Table.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

class TFCadastroIS : public QDialog {
    Q_OBJECT
public:
    explicit TFCadastroIS(db::Database* banco = nullptr, QWidget* pai = nullptr);
    ~TFCadastroIS() override;

    db::Table TIcmsSubst;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QRadioButton *RBChave = nullptr, *RBUF = nullptr;

    void ELocalizarChange(const QString& texto);
    void OrdemClick(bool porUF);
    // Leaving the "UF" column of a row in edit: false (after "UF inválida")
    // when the state is not one of the list.
    bool SaidaUF();

private:
    int m_colunaUF = 1;
};
