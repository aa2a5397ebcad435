#pragma once
// The installation's settings for this run of the program: read once when
// the main window is created (ini file and path file) and then read by
// whoever connects, prints a cheque or a slip, or writes a bank file. They
// live here, in one object, rather than in the main window's unit, so a
// business routine needs nothing of the window to know them.
#include "core/Configuracao.h"

#include <QString>

namespace config {

struct AjustesInstalacao {
    QString TipoBancoDados;
    QString ImpressoraDOS;
    QString Embalagem;
    int TipoCheque = 1;
    int CopiasCheque = 1;
    QString CaminhoRemessa;
    QString CaminhoRetorno;

    static AjustesInstalacao De(const ConfiguracaoInicial& cfg);
};

// What this run was started with (empty values before start-up).
const AjustesInstalacao& Instalacao();
// Start-up stores what it read; tests change a value for one scope with
// InstalacaoTemporaria.
void DefinirInstalacao(const AjustesInstalacao& ajustes);

// Changes the installation's settings for the life of the object and puts
// the previous ones back when it ends.
class InstalacaoTemporaria {
public:
    InstalacaoTemporaria() : m_anterior(Instalacao()), m_atual(m_anterior) {}
    ~InstalacaoTemporaria() { DefinirInstalacao(m_anterior); }
    InstalacaoTemporaria(const InstalacaoTemporaria&) = delete;
    InstalacaoTemporaria& operator=(const InstalacaoTemporaria&) = delete;
    // Edit the values through this and call Aplicar().
    AjustesInstalacao* operator->() { return &m_atual; }
    void Aplicar() { DefinirInstalacao(m_atual); }

private:
    AjustesInstalacao m_anterior;
    AjustesInstalacao m_atual;
};

}
