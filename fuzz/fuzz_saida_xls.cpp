// The program's reading of what the .xls helper writes (LeitorXls.h): the
// input stands for a helper's whole output. Whatever it holds, the result is
// either a sheet within the format's limits, its number cells readable as
// numbers, or an empty sheet with a message.
#include "ApoioFuzz.h"
#include "platform/office/LeitorXls.h"

#include <QLocale>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    QString erro;
    const office::Planilha p =
        office::leitorxls::Ler(apoiofuzz::Bytes(dados, tamanho), QStringLiteral("precos.xls"), &erro);
    if (!erro.isEmpty() && !p.celulas.isEmpty()) apoiofuzz::Violacao("saída recusada com células");
    for (auto it = p.celulas.cbegin(); it != p.celulas.cend(); ++it) {
        const office::Posicao pos = it.key();
        if (pos.first < 1 || pos.first > int(office::leitorxls::LinhasMaximas) || pos.second < 1 ||
            pos.second > int(office::leitorxls::ColunasMaximas) || it.value().isEmpty())
            apoiofuzz::Violacao("célula fora dos limites da planilha");
    }
    for (const office::Posicao& pos : p.numeros) {
        bool ok = false;
        QLocale::c().toDouble(p.texto(pos.first, pos.second), &ok);
        if (!ok) apoiofuzz::Violacao("célula numérica que não é um número");
    }
    return 0;
}
