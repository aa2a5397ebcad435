#pragma once
// Choice of a carrier; "OK" puts its code in CodigoSelecionado and sets DialogoConfirmado. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

class TFConfTransportador : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfTransportador(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTransportador;
    QString Codigo() const { return m_codigo; }

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
    QString m_codigo;
};
