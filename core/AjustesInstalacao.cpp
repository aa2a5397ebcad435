#include "core/AjustesInstalacao.h"

namespace config {

namespace {
AjustesInstalacao& atual()
{
    static AjustesInstalacao a;
    return a;
}
}

AjustesInstalacao AjustesInstalacao::De(const ConfiguracaoInicial& cfg)
{
    AjustesInstalacao a;
    a.TipoBancoDados = cfg.TipoBancoDados;
    a.ImpressoraDOS = cfg.ImpressoraDOS;
    a.Embalagem = cfg.Embalagem;
    a.TipoCheque = cfg.TipoCheque;
    a.CopiasCheque = cfg.CopiasCheque;
    a.CaminhoRemessa = cfg.CaminhoRemessa;
    a.CaminhoRetorno = cfg.CaminhoRetorno;
    return a;
}

const AjustesInstalacao& Instalacao()
{
    return atual();
}

void DefinirInstalacao(const AjustesInstalacao& ajustes)
{
    atual() = ajustes;
}

}
