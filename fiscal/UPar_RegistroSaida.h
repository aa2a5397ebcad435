#pragma once
// Parameter window of the register of exits: the period, the type
// ("Analítico", "Sintético"), the kind of client ("Todos", "Pessoa física",
// "Pessoa jurídica") and "Executar", which rebuilds the register of the
// period under a run of its own and previews the chosen printout.
#include "core/RelatorioParametros.h"
#include "fiscal/RegistroSaida.h"

class QComboBox;

namespace fiscal {

class TFPar_RegistroSaida : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_RegistroSaida(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBTipo = nullptr;
    QComboBox* CBOpcoes = nullptr;
    bool Sintetico() const;
    PessoaRegistro Pessoa() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

// Registers the window under its menu name.
void RegistrarRegistroSaida();

}
