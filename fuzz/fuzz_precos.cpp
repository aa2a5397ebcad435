// The spreadsheet price import: a workbook (.xlsx or .xls, told by its
// bytes) read in both layouts, as the import window reads it before asking
// anything. A refused file must come back with its reason and no rows.
// An .xls goes through the helper program that reads it (built with the
// sanitizers too): a crash of the library there must reach this side as a
// message, never take the import down; and a fault the helper's sanitizers
// catch there fails the run with their report, though the import only
// refuses the file. A fault of the system's library itself that is known
// and cannot be mended here (kept, with its refusal asserted, in
// exchange/tests/data/xls-falha-da-biblioteca/) is not a finding: its input
// must come back with the refusal for a helper that fell, and the run goes
// on exploring (mutations of the seeds reach it within seconds).
#include "ApoioFuzz.h"
#include "exchange/ImportacaoPrecos.h"
#include "platform/office/LeitorXls.h"

#include <QRegularExpression>

namespace {

// The known faults of the system's .xls library, by the sanitizers' report:
// the kind of error and the library's frame that makes the bad access.
bool falhaConhecidaDaBiblioteca(const QByteArray& relatorio)
{
    // libfreexl reads past a stack buffer of its own while converting a
    // text: iconv, called from the library, reads beyond it.
    static const QRegularExpression iconv(
        QStringLiteral("AddressSanitizer: stack-buffer-(underflow|overflow) [^\\n]*\\n"
                       "READ of size [0-9]+ [^\\n]*\\n"
                       "\\s*#0 [^\\n]* in __interceptor_iconv [^\\n]*\\n"
                       "\\s*#1 [^\\n]*libfreexl\\.so"));
    return iconv.match(QString::fromLatin1(relatorio)).hasMatch();
}

// The input being read showed a known fault of the library.
bool g_falhaConhecida = false;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS);
    office::AoRelatorioDoSanitizadorXls() = [](const QByteArray& relatorio) {
        if (falhaConhecidaDaBiblioteca(relatorio)) {
            g_falhaConhecida = true;
            return;
        }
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
    // The workbook is read once, as the import reads it, and its cells go
    // through both models: a second reading would start the helper again
    // for the same cells, and halve the inputs the run explores.
    const QString caminho = apoiofuzz::Gravar(QStringLiteral("precos.xls"), dados, tamanho);
    g_falhaConhecida = false;
    QString erro;
    const office::Planilha planilha = office::LerPlanilha(caminho, &erro);
    if (g_falhaConhecida
        && erro != QStringLiteral("Planilha .xls danificada ou ilegível: %1 (o leitor de planilhas parou com uma "
                                  "falha ao lê-la).").arg(caminho))
        apoiofuzz::Violacao("falha conhecida da biblioteca de .xls sem a recusa de um leitor que parou");
    if (!erro.isEmpty()) return 0;
    for (exportacao::ModeloPreco modelo : {exportacao::ModeloPreco::Modelo1, exportacao::ModeloPreco::Modelo2}) {
        const exportacao::PlanilhaPrecos p = exportacao::LerPlanilhaPrecos(planilha, modelo);
        if (!p.erro.isEmpty() && (!p.linhas.isEmpty() || !p.recusadas.isEmpty()))
            apoiofuzz::Violacao("planilha de preços recusada com linhas");
        if (!p.recusadas.isEmpty()) (void)exportacao::MensagemPlanilhaRecusada(p.recusadas);
    }
    return 0;
}
