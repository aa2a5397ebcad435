#pragma once
// Choice of a receipt type; "OK" hands back its code. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "receivables/DialogoEscolha.h"

#include <optional>

// Resultado(): the code chosen with "OK" (possibly empty); nothing when
// cancelled.
class TFConfRecebimento : public receivables::DialogoEscolha, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    explicit TFConfRecebimento(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBRecebimento;

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
};
