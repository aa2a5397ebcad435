#pragma once
// The window that writes the SEF file of a period in the working folder.
#include "core/RelatorioParametros.h"

namespace fiscal {

class TFPar_SEF : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_SEF(db::Database& banco, QWidget* parent = nullptr);

    void accept() override;

protected:
    void Rodar() override;
    void showEvent(QShowEvent* e) override;

private:
    db::Database& m_banco;
    bool m_falhou = false;   // a refused run keeps the window open
    bool m_gerado = false;   // the file of the last run is written
};

// Registers the window under its menu name.
void RegistrarSEF();

}
