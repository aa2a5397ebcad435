#pragma once
// Parameter window of the register of entries: the period, the type
// ("Completo", "Incentivados", "Não incentivados") and "Executar", which
// rebuilds the register of the period under a run of its own and previews
// the printout.
#include "core/RelatorioParametros.h"
#include "fiscal/RegistroEntrada.h"

class QComboBox;

namespace fiscal {

class TFPar_RegistroEntrada : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_RegistroEntrada(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo = nullptr;
    TipoRegistro Tipo() const;
    // The choices of a run as the window and the profile switches give them.
    OpcoesRegistro Opcoes() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

// Registers the window under its menu name.
void RegistrarRegistroEntrada();

}
