#pragma once
// Choice of a financial operation (bank account or cash drawer) by its
// description, branch and account number, and optionally of a revenue
// account. "OK" sets DialogoConfirmado and OperacaoSelecionada (empty when
// no operation matches: callers take it as nothing chosen) and, unless
// "Não alterar" is chosen, PlanoContasSelecionado.
#include "platform/db/Database.h"
#include "receivables/DialogoEscolha.h"

class TFConfOperacao2 : public receivables::DialogoEscolha {
    Q_OBJECT
public:
    explicit TFConfOperacao2(db::Database& banco, QWidget* parent = nullptr);

    QComboBox *CBOperacao, *CBAgencia, *CBCC, *CBPlanoContas;
    // The pick, also after the dialog closed.
    QString Operacao() const { return m_operacao; }
    QString PlanoContas() const { return m_plano; }

    void CBOperacaoChange();

protected:
    void confirmar() override;

private:
    db::Database& m_banco;
    QString m_operacao, m_plano;
};
