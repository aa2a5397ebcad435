#pragma once
// Birthday list, direct-mail labels, the products' ABC curve and the
// clients' classes: what the rest of the program reaches of them.
//
// Opened from the registrations window:
//   "Aniversariantes / Mala direta"  -> AbrirAniversariantes(parent)   (UPar_RelAniversariantes.h)
//   "Produtos por curva"            -> AbrirProdutosPorCurva(parent, ordem)   (URel_ProdutosCurva.h)
// Main menu "Rotinas" (routines registered by RegistrarRelatoriosEtiquetas):
//   "Criar classe dos clientes"     -> "CriarClasseClientes"
//   "Curva ABC de produtos"         -> "CurvaABCProdutos"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"

#include <QDialog>

namespace registrations {

// Registers the two routines of the main menu. Call once at start-up.
void RegistrarRelatoriosEtiquetas();

// The company row as the standard header of the report layouts prints it
// (empty texts when the table has no row).
report::DadosEmpresa DadosEmpresaRelatorio(db::Database& banco);

// The common frame of report parameter windows: caption "Parâmetros",
// centred, Enter moves to the next control (a button takes it as a click).
class JanelaParametros : public QDialog {
    Q_OBJECT
public:
    explicit JanelaParametros(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Hourglass cursor while it lives; the arrow comes back also when the work
// ends with an error.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

}
