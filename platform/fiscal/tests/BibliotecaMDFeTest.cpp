// The MDF-e library's local stand-in: the codes the manifest window acts on,
// and the choice of the implementation by name.
#include "platform/fiscal/BibliotecaMDFe.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace bibliotecamdfe {
namespace {

// Feeds the QR address, the document's Id and the protocol check, so the chained calls below all
// speak of one manifest.
const QString ChaveMDFeExemplo = QStringLiteral("35261212345678000195580010000001231141212393");

// The default certificate lets the calls succeed; passing an empty one sets up the
// missing-certificate case.
BibliotecaMDFeLocal localMDFe(const QString& certificado = QStringLiteral("EMPRESA:123"))
{
    ConfiguracaoMDFeLocal c;
    c.certificado = certificado;
    // A fixed clock at UTC-3 (-10800 seconds) makes the date texts exact: 14/12/2026 09:30:00 in
    // the send result and the -03:00 offset in dhRecbto.
    c.relogio = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone(-10800)); };
    return BibliotecaMDFeLocal(c);
}

// The key replaces %1 inside the Id attribute, after the "MDFe" prefix.
QString documentoMDFeExemplo()
{
    return QStringLiteral("<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\">\r\n<infMDFe Id=\"MDFe%1\" versao=\"3.00\">\r\n"
                          "<ide>\r\n<tpAmb>1</tpAmb>\r\n</ide>\r\n</infMDFe>\r\n</MDFe>")
        .arg(ChaveMDFeExemplo);
}

TEST(BibliotecaMDFeLocal, CodigosDeCadaChamada)
{
    // One instance serves the whole chain: the receipt and signed text from the send feed the
    // query, whose protocol feeds the events.
    BibliotecaMDFeLocal b = localMDFe();
    const SuplementoMDFe s = b.infMDFeSupl(QStringLiteral("https://portal/mdfe/qrCode"), ChaveMDFeExemplo, 1, {});
    EXPECT_EQ(s.status, SuplementoGerado);
    EXPECT_EQ(s.qrCode, QStringLiteral("https://portal/mdfe/qrCode?chMDFe=") + ChaveMDFeExemplo + QStringLiteral("&tpAmb=1"));
    // A key of three digits gives 6201, and an empty address with a good key gives 6202.
    EXPECT_EQ(b.infMDFeSupl(QStringLiteral("https://portal/mdfe/qrCode"), QStringLiteral("123"), 1, {}).status, 6201);
    EXPECT_EQ(b.infMDFeSupl(QString(), ChaveMDFeExemplo, 1, {}).status, 6202);

    const EnvioMDFe e = b.EnviaMDFe(QStringLiteral("RS"), QStringLiteral("EMPRESA:123"), QStringLiteral("3.00"),
                                    documentoMDFeExemplo());
    EXPECT_EQ(e.status, LoteRecebido);
    EXPECT_EQ(e.recibo.size(), 15);
    EXPECT_EQ(e.dataHora, QStringLiteral("14/12/2026 09:30:00"));
    EXPECT_TRUE(e.resultado.contains(QStringLiteral("<Signature")));
    // Each refusal spoils one input: a document with another root gives 215, an empty certificate
    // 280.
    EXPECT_EQ(b.EnviaMDFe({}, QStringLiteral("EMPRESA:123"), {}, QStringLiteral("<x/>")).status, 215);
    EXPECT_EQ(b.EnviaMDFe({}, QString(), {}, documentoMDFeExemplo()).status, 280);

    const ConsultaMDFe q = b.BuscaMDFe(QStringLiteral("RS"), 1, QStringLiteral("EMPRESA:123"), QStringLiteral("3.00"),
                                       e.recibo, e.resultado);
    EXPECT_EQ(q.status, Autorizado);
    EXPECT_EQ(q.protocolo, BibliotecaMDFeLocal::ProtocoloDe(ChaveMDFeExemplo));
    EXPECT_EQ(q.protocolo.size(), 15);
    EXPECT_TRUE(q.documentoProcessado.contains(QStringLiteral("<dhRecbto>2026-12-14T09:30:00-03:00</dhRecbto>")));
    // The signed text is the good one here, so 248 comes from the receipt "1" alone.
    EXPECT_EQ(b.BuscaMDFe({}, 1, QStringLiteral("EMPRESA:123"), {}, QStringLiteral("1"), e.resultado).status, 248);

    EXPECT_EQ(b.CancelaMDFeEvento({}, 1, {}, {}, ChaveMDFeExemplo, q.protocolo, {}, {}).status, EventoRegistrado);
    // Same key as the accepted cancellation, but without a protocol.
    EXPECT_EQ(b.CancelaMDFeEvento({}, 1, {}, {}, ChaveMDFeExemplo, QString(), {}, {}).status, 222);
    EXPECT_EQ(b.EncerraMDFeEvento({}, 1, {}, {}, QStringLiteral("1"), q.protocolo, {}, {}, {}, {}).status, 236);

    EXPECT_EQ(b.PegaCertificadoMDFe({}).nome, QStringLiteral("EMPRESA:123"));
    // With no certificate configured, the status must lie above the limit that marks a chosen one.
    EXPECT_GT(localMDFe(QString()).PegaCertificadoMDFe({}).status, LimiteCertificadoEscolhido);
}

TEST(BibliotecaMDFeLocal, EscolhaPorNome)
{
    EXPECT_NE(CriarBibliotecaMDFe(QString()), nullptr);
    EXPECT_NE(CriarBibliotecaMDFe(QStringLiteral("local")), nullptr);
    EXPECT_EQ(CriarBibliotecaMDFe(QStringLiteral("Outra")), nullptr);
    auto roteiro = std::make_shared<RoteiroMDFe>();
    {
        // The name "Outra" resolves only while this registration lives, hence the inner block and
        // the null check after it.
        RegistroRoteiroMDFe r(roteiro, QStringLiteral("Outra"));
        // Queued after the registration, yet still seen, because the script object is shared.
        roteiro->envios.push_back({.status = 999});
        auto b = CriarBibliotecaMDFe(QStringLiteral("Outra"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->EnviaMDFe({}, {}, {}, {}).status, 999);
        // Nothing scripted left: the stand-in answers.
        EXPECT_EQ(b->infMDFeSupl(QStringLiteral("https://p"), ChaveMDFeExemplo, 1, {}).status, SuplementoGerado);
        EXPECT_EQ(roteiro->metodos(), (QStringList{"EnviaMDFe", "infMDFeSupl"}));
    }
    EXPECT_EQ(CriarBibliotecaMDFe(QStringLiteral("Outra")), nullptr);
}

}
}
