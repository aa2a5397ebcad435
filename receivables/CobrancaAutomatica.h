#pragma once
// "Cobrança automática" of the receivables and contract windows: the bank
// remittance run. The windows only know this interface; bank collection
// implements it and the application installs the implementation, so the
// windows never reach into bank collection.
//
// A window hands over its current view as structured conditions (column
// comparisons of the statement builder, values always bound) and its search
// field; the run adds its own conditions, never changes the window's
// statement, and asks the window to reload its list on every way out.
#include "core/ComandoSQL.h"

#include <QList>
#include <QVariantList>
#include <QString>

class QWidget;

namespace receivables {

enum class JanelaCobranca { Receber, Contratos };

// The view of the list when the run starts.
struct VisaoCobranca {
    // The window's filters: columns of `CAReceber` (plain or "CAReceber."),
    // or of `Contratos` for the contract window.
    QList<core::Condicao> condicoes;
    // The search field that orders the list: "Vencimento", "Documento",
    // "Chave", "Cliente", "Cheque", "NossoNumero", "NFS", "Pedido", "Valor".
    QString campoLocalizar = QStringLiteral("Vencimento");
    // Contract window: the list shows open titles (`Recebimento` IS NULL).
    bool titulosEmAberto = true;
    // Receivables window: the statement of its own code that selects the
    // `CAReceber.Chave2` of the titles it lists (its joins and filters:
    // carrier, chart of accounts, period, second box), values bound apart.
    // Empty: the conditions above alone.
    QString selecaoJanela;
    QVariantList valoresSelecaoJanela;
};

// What the run asks of the window that started it.
class JanelaCobrancaAutomatica {
public:
    virtual ~JanelaCobrancaAutomatica() = default;
    virtual JanelaCobranca Tipo() const = 0;
    // Parent of the dialog and of the messages.
    virtual QWidget* Pai() = 0;
    // Receivables: turns the list to its open-titles view (done before the
    // dialog, so a cancelled dialog still leaves the list there).
    virtual void MostrarEmAberto() = 0;
    virtual VisaoCobranca Visao() const = 0;
    // Reopens the list on its own statement (after the run, whatever happened).
    virtual void Recarregar() = 0;
};

class CobrancaAutomatica {
public:
    virtual ~CobrancaAutomatica() = default;
    // The whole run: dialog, selection, file, stamping, messages.
    virtual void Executar(JanelaCobrancaAutomatica& janela) = 0;
};

// Installed by the application; nullptr until then (the windows then show
// the not-available message).
void DefinirCobrancaAutomatica(CobrancaAutomatica* c);
CobrancaAutomatica* CobrancaAutomaticaInstalada();

}
