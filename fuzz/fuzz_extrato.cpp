// Bank statements (OFX 1.x/2.x, OFC): read whole, or refused naming the
// line with no statement line at all (so nothing can be half-applied).
#include "ApoioFuzz.h"
#include "finance/ExtratoBancario.h"

using namespace finance::extrato;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QByteArray bytes = apoiofuzz::Bytes(dados, tamanho);
    (void)DecodificarExtrato(bytes);
    const LeituraExtrato l = LerExtrato(bytes);
    if (!l.ok() && !l.linhas.isEmpty()) apoiofuzz::Violacao("extrato recusado com linhas");
    for (const LinhaExtrato& x : l.linhas) {
        if (x.documento.size() > TamanhoDocumento) apoiofuzz::Violacao("documento mais largo que a coluna");
        if (!x.data.isValid()) apoiofuzz::Violacao("linha sem data");
    }
    return 0;
}
