#pragma once
// Choice of an account of the chart of accounts that takes entries; "OK" puts its code in PlanoContasSelecionado and sets DialogoConfirmado. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

class TFConfPlanosContas : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfPlanosContas(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBPlanoContas;
    QString Codigo() const { return m_codigo; }

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
    QString m_codigo;
};
