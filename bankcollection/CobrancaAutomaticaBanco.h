#pragma once
// "Cobrança automática" as bank collection runs it: the parameters dialog,
// then the remittance run, then the message. The application creates one
// and installs it with receivables::DefinirCobrancaAutomatica.
#include "receivables/CobrancaAutomatica.h"

#include <QDate>
#include <functional>
#include <optional>

namespace db { class Database; }
namespace remessa { struct ParametrosRemessa; }

class CobrancaAutomaticaBanco : public receivables::CobrancaAutomatica {
public:
    // `pasta`: the remittance folder (CaminhoRemessa), read at each run.
    CobrancaAutomaticaBanco(db::Database& banco, std::function<QString()> pasta);

    void Executar(receivables::JanelaCobrancaAutomatica& janela) override;

    // Tests answer the dialog here instead of showing it (nullopt: cancelled).
    std::function<std::optional<remessa::ParametrosRemessa>(receivables::JanelaCobranca, QWidget*)> dialogo;
    // The run's date; today when not set.
    std::function<QDate()> hoje;
    // Tests pause or stop the run at its steps here (remessa::OpcoesRemessa::etapa).
    std::function<void(const QString&)> etapa;

private:
    db::Database& m_banco;
    std::function<QString()> m_pasta;
};
