#pragma once
// What the application installs for the windows that print bank slips and
// duplicatas: the receivables list's "Emitir duplicata" and the account
// picker of the slip printers (the receivables' "Parâmetros" dialog).
#include "bankcollection/DuplicataReceber.h"
#include "bankcollection/EscolhaContaCobranca.h"
#include "receivables/EmissaoDuplicata.h"

namespace db { class Database; }

class EmissaoDuplicataBanco : public receivables::EmissaoDuplicata {
public:
    // `saida`: where the papers go (tests record them).
    explicit EmissaoDuplicataBanco(emissaoboleto::SaidaCobranca& saida = emissaoboleto::SaidaPadrao()) : m_saida(saida) {}
    // Runs on the window's own database.
    void Emitir(TFCARBaixa& janela) override;
    // "Enviar email de cobrança" (EmailBoleto) with the progress window.
    void EnviarEmailCobranca(TFCARBaixa& janela) override;

private:
    emissaoboleto::SaidaCobranca& m_saida;
};

// The account picker on TFConfOperacao2: the chosen Operacao, or nullopt
// when the dialog was cancelled or no account matched.
class EscolhaContaOperacao2 : public EscolhaContaCobranca {
public:
    explicit EscolhaContaOperacao2(db::Database& banco) : m_banco(banco) {}
    std::optional<QString> EscolherConta(QWidget* pai) override;

private:
    db::Database& m_banco;
};
