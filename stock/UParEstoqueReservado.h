#pragma once
// "Estoque por período" (TFParEstoqueReservado, caption "Parâmetros"): the
// date, the type of report and, for the two filtered types, the group or
// supergroup; previews TFEstoqueReservado or TFEstoqueComparativo.
#include "core/RelatorioParametros.h"
#include "platform/db/Database.h"
#include "stock/EstoqueFiscal.h"

class QComboBox;
class QDateEdit;

class TFParEstoqueReservado : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFParEstoqueReservado(db::Database& banco, QWidget* parent = nullptr);

    QDateEdit* DTPData = nullptr;            // "Data atual"
    QComboBox* CBTipo = nullptr;             // "Tipo de relatório"
    QComboBox* CBGrupo = nullptr;            // "Grupo de produtos": "Todos" and the groups
    QComboBox* CBSupergrupo = nullptr;       // "Supergrupo de produtos"
    estoquefiscal::TipoEstoque Tipo() const;

protected:
    void Rodar() override;

private:
    // Shows the list of the chosen filtered type, hides the other.
    void MostrarFiltro();
    db::Database& m_banco;
};

namespace estoquefiscal {
// Registers "TFParEstoqueReservado" and "TFPar_TotalEntradas".
void RegistrarJanelas();
}
