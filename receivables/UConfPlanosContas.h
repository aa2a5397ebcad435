#pragma once
// Choice of an account of the chart of accounts that takes entries; "OK" hands back its code. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

#include <optional>

class TFConfPlanosContas : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfPlanosContas(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBPlanoContas;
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
