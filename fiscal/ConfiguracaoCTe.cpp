#include "fiscal/ConfiguracaoCTe.h"

namespace fiscal {

std::unique_ptr<bibliotecacte::ICteLibrary> BibliotecaCTeConfigurada(const IniFile& ini, QString* erro)
{
    const QString nome = ini.ReadString(QStringLiteral("BDados"), ChaveBibliotecaCTe, bibliotecacte::NomeLocal);
    std::unique_ptr<bibliotecacte::ICteLibrary> b = bibliotecacte::CriarBibliotecaCTe(nome);
    if (!b && erro) *erro = bibliotecacte::MensagemIndisponivel(nome);
    return b;
}

}
