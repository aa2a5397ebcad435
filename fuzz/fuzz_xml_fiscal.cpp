// The XML texts the fiscal documents read back: the NFS-e answers (number,
// verification code, protocol, batch, date received), the CT-e and MDF-e
// documents read from the fiscal folders when they are sent, and the MDF-e
// send answer the receipt query reads again.
#include "ApoioFuzz.h"
#include "core/Rotinas.h"
#include "platform/fiscal/BibliotecaCTeLocal.h"
#include "platform/fiscal/BibliotecaMDFe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    apoiofuzz::IniciarAplicacao();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    const QString xml = QString::fromUtf8(apoiofuzz::Bytes(dados, tamanho));
    for (const char* e : {"Numero", "CodigoVerificacao", "Protocolo", "NumeroLote", "DataRecebimento"}) {
        const QString nome = QLatin1String(e);
        const QString v = BuscaXML(u'<' + nome + u'>', xml, QStringLiteral("</") + nome + u'>');
        if (v.size() > xml.size()) apoiofuzz::Violacao("valor maior que o texto");
    }
    bibliotecacte::BibliotecaCTeLocal cte;
    const bibliotecacte::Envio envio = cte.EnviaCTe(QStringLiteral("SVRS"), xml, QStringLiteral("Certificado"),
                                                    QStringLiteral("3.00"));
    if (!envio.recibo.isEmpty())
        (void)cte.BuscaCTe(QStringLiteral("SVRS"), 2, QStringLiteral("SP"), envio.lote, envio.recibo,
                           QStringLiteral("Certificado"), QStringLiteral("3.00"));
    bibliotecamdfe::BibliotecaMDFeLocal mdfe;
    const bibliotecamdfe::EnvioMDFe m =
        mdfe.EnviaMDFe(QStringLiteral("SP"), QStringLiteral("Certificado"), QStringLiteral("3.00"), xml);
    (void)mdfe.BuscaMDFe(QStringLiteral("SP"), 2, QStringLiteral("Certificado"), QStringLiteral("3.00"), m.recibo,
                         m.resultado.isEmpty() ? xml : m.resultado);
    (void)mdfe.BuscaMDFe(QStringLiteral("SP"), 2, QStringLiteral("Certificado"), QStringLiteral("3.00"),
                         QStringLiteral("351000000000001"), xml);
    return 0;
}
