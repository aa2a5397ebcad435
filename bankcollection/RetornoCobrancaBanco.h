#pragma once
// "Retorno da cobrança automática" as bank collection runs it for the
// receivables and contract windows: the account dialog, the file dialog,
// the checks of the file, the reading with its messages, the settlement in
// one transaction, the list file and the window's list reloaded. The
// application creates one and installs it with receivables::DefinirRetornoCobranca.
#include "receivables/RetornoCobranca.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }

class RetornoCobrancaBanco : public receivables::RetornoCobranca {
public:
    // `pastaLista`: where the list goes (CaminhoRemessa); `pastaRetorno`:
    // where the file dialog opens (CaminhoRetorno); both read at each run.
    RetornoCobrancaBanco(db::Database& banco, std::function<QString()> pastaLista, std::function<QString()> pastaRetorno);

    void Executar(receivables::JanelaCobrancaAutomatica& janela) override;

    // Tests answer the dialogs here instead of showing them.
    // The account (nullopt: cancelled or nothing chosen).
    std::function<std::optional<QString>(QWidget* pai)> escolherConta;
    // The file (empty: cancelled).
    std::function<QString(QWidget* pai, const QString& pasta)> escolherArquivo;
    // The run's date; today when not set.
    std::function<QDate()> hoje;

private:
    db::Database& m_banco;
    std::function<QString()> m_pastaLista, m_pastaRetorno;
};
