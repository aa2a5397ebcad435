// The installation's ini file: the start-up reading of every setting, the
// readers of single keys and a write of one key back into the file.
#include "ApoioFuzz.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    config::DefinirPastaTrabalho(apoiofuzz::Pasta());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString caminho = apoiofuzz::Gravar(config::NomeArquivoIni, dados, tamanho);
    const config::ResultadoLeitura r = config::LerConfiguracaoInicial();
    (void)r;
    IniFile ini(caminho);
    const QString problema = ini.Problema();
    (void)ini.ReadString(QStringLiteral("BDados"), QStringLiteral("Caminho"), {});
    (void)ini.ReadIntegerChecked(QStringLiteral("BDados"), QStringLiteral("TipoCheque"), 1);
    (void)ini.ReadSimNao(QStringLiteral("Quorel"), QStringLiteral("Embalagem"), false);
    // Every key a section lists reads back as ReadString reads it.
    for (const QString& secao : ini.Sections())
        for (const auto& [chave, valor] : ini.ReadSection(secao))
            if (ini.ReadString(secao, chave, QStringLiteral("\x01ausente")) != valor)
                apoiofuzz::Violacao("chave listada lida de outro modo");
    if (!problema.isEmpty()) return 0;
    // A write keeps every other line: the key written reads back as written.
    QString erro;
    if (ini.WriteString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), QStringLiteral("31/01/2024"), &erro)
        && ini.Problema().isEmpty()
        && ini.ReadString(QStringLiteral("BDados"), QStringLiteral("UltimoEstoque"), {}) != u"31/01/2024")
        apoiofuzz::Violacao("chave gravada não lida de volta");
    return 0;
}
