/*
 * Creates the CT-e library the installation names and, when no library has that name, reports it
 * through an optional error text.
 */
#include "fiscal/ConfiguracaoCTe.h"

#include "core/AjustesInstalacao.h"

namespace fiscal {

std::unique_ptr<bibliotecacte::ICteLibrary> BibliotecaCTeConfigurada(QString* erro)
{
    const QString nome = config::Instalacao().BibliotecaCTe;
    std::unique_ptr<bibliotecacte::ICteLibrary> b = bibliotecacte::CriarBibliotecaCTe(nome);
    if (!b && erro) *erro = bibliotecacte::MensagemIndisponivel(nome);
    return b;
}

}
