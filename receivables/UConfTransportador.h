#pragma once
// Choice of a carrier; "OK" hands back its code. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "receivables/DialogoEscolha.h"

#include <optional>

// Resultado(): the code chosen with "OK" (possibly empty); nothing when
// cancelled.
class TFConfTransportador : public receivables::DialogoEscolha, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    explicit TFConfTransportador(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTransportador;

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
};
