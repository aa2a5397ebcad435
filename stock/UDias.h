#pragma once
// "Criar estoque mínimo" (TFDias, caption "Parâmetros"): the period whose
// consumption sets every product's minimum stock, and "Executar".
#include "core/RelatorioParametros.h"
#include "platform/db/Database.h"

class TFDias : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFDias(db::Database& banco, QWidget* parent = nullptr);

protected:
    // Refuses a final date before the initial one, asks before rewriting
    // every product, then runs the update with the data module's product
    // dataset closed and reopens it.
    void Rodar() override;

private:
    db::Database& m_banco;
};

namespace estoqueminimo {
// Registers "TFDias".
void RegistrarJanela();
}
