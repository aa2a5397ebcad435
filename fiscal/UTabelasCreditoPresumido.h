#pragma once
// "Tabelas de crédito presumido": the two rate tables of the presumed
// credit, each in an editable grid that stores every typed cell at once and
// takes a new row on its blank line. A row is refused (and the cell stays
// as it was) when a state is not one of the list, the manufacturer flag is
// not "T" or "F", the credit is negative or its key is already there.
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QDialog>
#include <memory>

namespace ui {
class GradeEdicao;
}

class TFTabelasCreditoPresumido : public QDialog {
    Q_OBJECT
public:
    explicit TFTabelasCreditoPresumido(db::Database& banco, QWidget* parent = nullptr);
    ~TFTabelasCreditoPresumido() override;

    db::Table& TEntrada() { return *m_entrada; }
    db::Table& TSaida() { return *m_saida; }
    ui::GradeEdicao* DBGEntrada = nullptr;
    ui::GradeEdicao* DBGSaida = nullptr;

    // Deletes the current row of a grid (asks first).
    void Excluir(db::Table& t);

private:
    std::unique_ptr<db::Table> m_entrada, m_saida;
};
