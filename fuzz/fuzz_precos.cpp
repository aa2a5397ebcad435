// The spreadsheet price import: a workbook (.xlsx or .xls, told by its
// bytes) read in both layouts, as the import window reads it before asking
// anything. A refused file must come back with its reason and no rows.
// An .xls goes through the helper program that reads it (built with the
// sanitizers too): a crash of the library there must reach this side as a
// message, never take the import down; and a fault the helper's sanitizers
// catch there fails the run with their report, though the import only
// refuses the file.
#include "ApoioFuzz.h"
#include "exchange/ImportacaoPrecos.h"
#include "platform/office/LeitorXls.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS);
    office::AoRelatorioDoSanitizadorXls() = [](const QByteArray& relatorio) {
        std::fprintf(stderr, "%s\n", relatorio.constData());
        apoiofuzz::Violacao("o leitor de .xls (pradomeris-lerxls) parou num relatório dos sanitizadores");
    };
    // Under the fuzzer's own limit for one input, so a stuck helper shows
    // as the message it gives, not as a hang of this program.
    office::PrazoLeitorXlsMs() = 5000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString caminho = apoiofuzz::Gravar(QStringLiteral("precos.xls"), dados, tamanho);
    for (exportacao::ModeloPreco modelo : {exportacao::ModeloPreco::Modelo1, exportacao::ModeloPreco::Modelo2}) {
        const exportacao::PlanilhaPrecos p = exportacao::LerArquivoPrecos(caminho, modelo);
        if (!p.erro.isEmpty() && (!p.linhas.isEmpty() || !p.recusadas.isEmpty()))
            apoiofuzz::Violacao("planilha de preços recusada com linhas");
        if (!p.recusadas.isEmpty()) (void)exportacao::MensagemPlanilhaRecusada(p.recusadas);
    }
    return 0;
}
