#pragma once
// "Imprimir Borderô" of the receivables list: the layout belongs to the
// financial reports; the list only hands over its marked titles and the
// texts of the account and operation chosen, and the application installs
// the preview.
#include "platform/db/Database.h"
#include "platform/report/DataSource.h"

#include <QString>
#include <functional>

class QWidget;

namespace receivables {

// The fields of each row handed over, in this order: `Vencimento` and
// `Emissao` (dates), `Documento`, `NomeCliente`, `CGC`, `Valor` (Currency).
QStringList CamposBordero();

// Previews the bordereau of `linhas` with the two title texts over `pai`.
using VisualizarBordero = std::function<void(db::Database& banco, report::MemoryDataSource& linhas,
                                             const QString& planoContas, const QString& operacao, QWidget* pai)>;

// Empty until installed (the command then shows the not-available message).
void DefinirBordero(VisualizarBordero v);
const VisualizarBordero& BorderoInstalado();

}
