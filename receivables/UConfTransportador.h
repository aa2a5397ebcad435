#pragma once
// Choice of a carrier; "OK" hands back its code. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

#include <optional>

class TFConfTransportador : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfTransportador(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTransportador;
    QString Codigo() const { return m_codigo; }
    // Shows the dialog modally: the code chosen with "OK" (possibly empty),
    // nothing when cancelled.
    static std::optional<QString> Perguntar(db::Database& banco, QWidget* parent = nullptr);

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
    QString m_codigo;
};
