#pragma once
// The account dialog the slip printers ask for the collection account of a
// run. Bank collection only declares it; the application installs the
// receivables' dialog (EscolhaContaOperacao2), so the title readers and the
// dialog never call into each other.
#include <QString>
#include <optional>

class QWidget;

// The account dialog of the receivables window: the Operacao of the
// account the user chose, or nullopt when the dialog was cancelled.
class EscolhaContaCobranca {
public:
    virtual ~EscolhaContaCobranca() = default;
    virtual std::optional<QString> EscolherConta(QWidget* pai) = 0;
};
void DefinirEscolhaContaCobranca(EscolhaContaCobranca* escolha);
// The installed dialog; nullptr until the application installs one.
EscolhaContaCobranca* EscolhaConta();
// The account chosen in the installed dialog; nullopt when cancelled or when
// no dialog is installed.
std::optional<QString> EscolherContaInstalada(QWidget* pai);
