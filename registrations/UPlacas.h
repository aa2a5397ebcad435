#pragma once
// "Placas": the vehicle plates that drivers (tractor and trailer) and
// freight documents name, over the data module's TPlacas. A row is edited
// only after the navigator's Insert or Edit. Enter moves right through the
// first nine columns; on "Chassis" it goes back to the first column and
// starts a new row at the end.
#include "platform/ui/GradeEdicao.h"

#include <QDialog>

class TFPlacas : public QDialog {
    Q_OBJECT
public:
    explicit TFPlacas(QWidget* pai = nullptr);
    ~TFPlacas() override;

    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;

    void done(int r) override;
};
