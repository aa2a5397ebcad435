#pragma once
// Choice of a receipt type; "OK" puts its code in OperacaoSelecionada and sets DialogoConfirmado. Of two entries with the
// same description the first in the register's order is returned.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

class TFConfRecebimento : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfRecebimento(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBRecebimento;
    QString Codigo() const { return m_codigo; }

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
    QString m_codigo;
};
