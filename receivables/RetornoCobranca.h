#pragma once
// "Retorno da cobrança automática" of the receivables and contract windows:
// the bank's return file read into the titles. Like the remittance run, the
// windows only know this interface; bank collection implements it and the
// application installs it.
#include "receivables/CobrancaAutomatica.h"

namespace receivables {

class RetornoCobranca {
public:
    virtual ~RetornoCobranca() = default;
    // The whole run: account, file, reading, settlement, list, messages.
    // The run reads the account's open titles itself, whatever the window
    // shows, and asks the window to reload its list when titles changed.
    virtual void Executar(JanelaCobrancaAutomatica& janela) = 0;
};

// Installed by the application; nullptr until then (the windows then show
// the not-available message).
void DefinirRetornoCobranca(RetornoCobranca* r);
RetornoCobranca* RetornoCobrancaInstalado();

}
