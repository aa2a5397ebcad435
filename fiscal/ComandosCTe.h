#pragma once
// The CT-e commands of the freight document window that are not the issue
// itself: the key display, the conference copy of the DACTE and the
// driver's freight receipt. Each builds what it shows from the stored
// document, so tests drive them without the window.
#include "fiscal/URel_CTEletronico.h"
#include "fiscal/URel_ReciboFrete.h"
#include "sales/EmissaoCTe.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace fiscal {

// "Chave de acesso CTe": the key in a read-only box and "Fechar".
class TFChaveNFe : public QDialog {
public:
    explicit TFChaveNFe(QWidget* pai = nullptr);
    QLineEdit* EChave = nullptr;
    QPushButton* BFechar = nullptr;
};

// The key the issue used (stored with the document) or, for older rows,
// the key the issue would build.
QString ChaveDoPedido(const sales::PedidoCTe& p);

// The DACTE as a copy without fiscal value, prepared: no QR code, the
// conference memo on, "SIMPLES NACIONAL" for a company in that regime.
std::unique_ptr<TFRel_CTEletronico> DACTEConferencia(const sales::PedidoCTe& p);

// The freight receipt of the document, set up as the command prints it.
std::unique_ptr<TFRel_ReciboFrete> ReciboDoPedido(const sales::PedidoCTe& p, const QString& logo);

}
