#pragma once
// A key of the installation's ini file named as the file spells it, set for
// one test through the test's InstalacaoTemporaria (the file is not
// written). Header only.
#include "core/AjustesInstalacao.h"

#include <QString>
#include <gtest/gtest.h>

namespace coreteste {

// False, with a failure of the test, for a key the settings do not read.
inline bool DefinirChave(config::InstalacaoTemporaria& ajustes, const char* secao, const QString& nome,
                         const QString& valor)
{
    for (const config::Chave& c : config::Chaves())
        if (c.texto && qstrcmp(c.secao, secao) == 0 && nome == QLatin1String(c.nome)) {
            ajustes.operator->()->*c.texto = valor;
            ajustes.Aplicar();
            return true;
        }
    ADD_FAILURE() << "chave desconhecida: [" << secao << "] " << nome.toStdString();
    return false;
}

}
