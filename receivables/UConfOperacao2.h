#pragma once
// Choice of a financial operation (bank account or cash drawer) by its
// description, branch and account number, and optionally of a revenue
// account. "OK" hands back the operation (empty when no operation matches:
// callers take it as nothing chosen) and, unless "Não alterar" is chosen,
// the chart account.
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "receivables/DialogoEscolha.h"

#include <optional>

struct RespostaOperacao {
    QString operacao;    // empty: no operation of that description, branch and account
    QString planoContas; // empty: "Não alterar"
};

// Resultado(): the answer of "OK"; nothing when cancelled.
class TFConfOperacao2 : public receivables::DialogoEscolha, public ui::ComResultado<RespostaOperacao> {
    Q_OBJECT
public:
    explicit TFConfOperacao2(db::Database& banco, QWidget* parent = nullptr);
    using Resposta = RespostaOperacao;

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
