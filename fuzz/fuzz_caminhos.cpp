// The path file "dados/Caminho.cfg": lines 3 and 4 (the remittance and
// return folders), any encoding and line end.
#include "ApoioFuzz.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString caminho = apoiofuzz::Gravar(config::ArquivoCaminhos, dados, tamanho);
    const config::Caminhos c = config::LerArquivoCaminhos(caminho);
    for (const QString& pasta : {c.remessa, c.retorno})
        if (pasta.contains(u'\r') || pasta.contains(u'\n') || pasta.contains(QChar(0)))
            apoiofuzz::Violacao("pasta com fim de linha ou NUL");
    (void)IniFile::LinhasTexto(caminho);
    return 0;
}
