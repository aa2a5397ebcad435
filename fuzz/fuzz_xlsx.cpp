// Spreadsheet workbooks (.xlsx) as the windows open them: the first sheet
// read, then text written into it in place.
#include "ApoioFuzz.h"
#include "platform/office/PlanilhaXlsx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString caminho = apoiofuzz::Gravar(QStringLiteral("pasta.xlsx"), dados, tamanho);
    QString erro;
    const office::Planilha p = office::LerPrimeiraPlanilha(caminho, &erro);
    if (!erro.isEmpty() && !p.celulas.isEmpty()) apoiofuzz::Violacao("planilha recusada com células");
    (void)p.ultimaLinha();
    if (!erro.isEmpty()) return 0;
    office::Celulas novas;
    novas.insert({2, 3}, QStringLiteral("Título"));
    novas.insert({7, 1}, QStringLiteral("12,50"));
    (void)office::EscreverPrimeiraPlanilha(caminho, novas, &erro);
    return 0;
}
