// The data collector's sales file: read, refused lines listed.
#include "ApoioFuzz.h"
#include "exchange/ImportacaoColetor.h"

// Parses the raw bytes in memory, with no file written, then checks two rules: refused lines give
// a non-empty message, and every item of a sale carries a line number of at least 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const exportacao::ArquivoColetor a = exportacao::LerArquivoColetor(apoiofuzz::Bytes(dados, tamanho));
    const QString m = exportacao::MensagemLinhasRecusadas(a.recusadas);
    if (!a.recusadas.isEmpty() && m.isEmpty()) apoiofuzz::Violacao("linhas recusadas sem mensagem");
    for (const exportacao::VendaColetor& v : a.vendas)
        for (const exportacao::ItemColetor& i : v.itens)
            if (i.linha <= 0) apoiofuzz::Violacao("item sem linha");
    return 0;
}
