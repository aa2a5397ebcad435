// The CT-e library's local stand-in and the scripted fake answer each call
// with the codes the callers act on; the line writer escapes what it writes.
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/fiscal/DataHoraFiscal.h"
#include "platform/fiscal/EscritorXml.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace bibliotecacte;

namespace {

// The key has the 44 digits that SoDigitos is asked for. ReciboLocal turns it into
// 351000000001234, the receipt written out in Recusas.
const QString ChaveExemplo = QStringLiteral("35230612345678000195570010000012341150623410");
// It carries no query part, because qrCode appends "?ch" and the rest itself.
const QString Endereco = QStringLiteral("https://cte.exemplo.gov.br/CTeConsulta/qrCode");

QString documentoExemplo()
{
    // The Id joins the prefix "CTe" and the 44 digits, the form chaveDoDocumento looks for. The
    // declaration and the last CR LF stand outside the element, so elemento drops them.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">\r\n"
                          "<infCte Id=\"CTe%1\" versao=\"3.00\">\r\n<ide>\r\n<tpAmb>2</tpAmb>\r\n</ide>\r\n</infCte>\r\n"
                          "</CTe>\r\n")
        .arg(ChaveExemplo);
}

BibliotecaCTeLocal local()
{
    ConfiguracaoLocal c;
    c.certificado = QStringLiteral("EMPRESA LTDA:12345678000195");
    // A fixed moment with a fixed offset of -10800 seconds (-03:00) keeps the answers independent
    // of the machine's clock and time zone.
    c.relogio = [] { return QDateTime(QDate(2023, 6, 15), QTime(10, 0), QTimeZone(-10800)); };
    return BibliotecaCTeLocal(c);
}

}

TEST(EscritorXml, UmaLinhaPorElementoComCRLFEValoresEscapados)
{
    EscritorXml x;
    x.Declaracao();
    // The attribute holds a quote as well as < and &, so the expected text also proves that the &
    // of &quot; is not escaped twice.
    x.Abre(QStringLiteral("a"), {{QStringLiteral("Id"), QStringLiteral("x\"<&")}});
    // Ç takes two bytes in UTF-8, C3 87, which shows that the buffer holds encoded bytes and not
    // Latin-1.
    x.Elemento(QStringLiteral("b"), QStringLiteral("A<B> & Ç"));
    x.Literal(QStringLiteral("<c>1</c>"));
    x.Fecha(QStringLiteral("a"));
    EXPECT_EQ(x.Bytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<a Id=\"x&quot;&lt;&amp;\">\r\n"
                                    "<b>A&lt;B&gt; &amp; \xC3\x87</b>\r\n"
                                    "<c>1</c>\r\n"
                                    "</a>\r\n"));
}

TEST(BibliotecaCTeLocal, SuplementoTrazOQRCodeDaChaveEDoAmbiente)
{
    BibliotecaCTeLocal b = local();
    // The certificate name "Inválido" does not stop this call, whereas EnviaCTe answers 280 to it
    // in Recusas.
    const Suplemento s = b.infCTeSupl(Endereco, ChaveExemplo, 2, QStringLiteral("Inválido"));
    EXPECT_EQ(s.status, SuplementoGerado);
    EXPECT_EQ(s.qrCode, Endereco + QStringLiteral("?chCTe=") + ChaveExemplo + QStringLiteral("&tpAmb=2"));
    // The same address stands inside markup here, so its & must appear as &amp;, while qrCode
    // above keeps it raw.
    EXPECT_EQ(s.bloco, QStringLiteral("<infCTeSupl><qrCodCTe>") + Endereco + QStringLiteral("?chCTe=") + ChaveExemplo +
                           QStringLiteral("&amp;tpAmb=2</qrCodCTe></infCTeSupl>"));
    // The environment is the call's: the document's own.
    EXPECT_EQ(b.infCTeSupl(Endereco, ChaveExemplo, 1, QStringLiteral("Inválido")).qrCode,
              Endereco + QStringLiteral("?chCTe=") + ChaveExemplo + QStringLiteral("&tpAmb=1"));
}

TEST(BibliotecaCTeLocal, EmissaoEnviaEConsulta)
{
    BibliotecaCTeLocal b = local();
    // The name asked for is "Inválido", yet the configured one comes back: the argument does not
    // override the configuration.
    const Certificado c = b.PegaNomeCertificado(QStringLiteral("Inválido"));
    // Results up to the limit mean that a certificate was found, so the check is a bound and not
    // one exact code.
    EXPECT_LE(c.resultado, LimiteCertificadoEvento);
    EXPECT_EQ(c.nome, QStringLiteral("EMPRESA LTDA:12345678000195"));

    const Envio e = b.EnviaCTe(QStringLiteral("SP"), documentoExemplo(), c.nome, QStringLiteral("3.00"));
    // ASSERT ends the test here on failure, since the query below needs this batch and this
    // receipt.
    ASSERT_EQ(e.resultado, LoteRecebido) << e.mensagem.toStdString();
    EXPECT_EQ(e.recibo.size(), 15);
    // The query gets the batch back, not the document, so the key has to survive in the batch.
    EXPECT_TRUE(e.lote.contains(ChaveExemplo));

    const Consulta q = b.BuscaCTe(QStringLiteral("SP"), 2, QStringLiteral("SP"), e.lote, e.recibo, c.nome,
                                  QStringLiteral("3.00"));
    ASSERT_EQ(q.resultado, Autorizado) << q.mensagem.toStdString();
    EXPECT_EQ(q.protocolo.size(), 15);
    EXPECT_TRUE(q.documentoProcessado.contains(QStringLiteral("<cteProc")));
    // The protocol returned on its own and the one inside the processed document must be the same
    // number.
    EXPECT_TRUE(q.documentoProcessado.contains(QStringLiteral("<nProt>") + q.protocolo + QStringLiteral("</nProt>")));
    EXPECT_TRUE(q.documentoProcessado.contains(QStringLiteral("<infCte Id=\"CTe") + ChaveExemplo));
}

TEST(BibliotecaCTeLocal, EventosAceitos)
{
    BibliotecaCTeLocal b = local();
    const QString cert = QStringLiteral("EMPRESA");
    // Key, protocol and reason are all well formed here; Recusas spoils them one at a time.
    const Evento c = b.CancelaCTEvento(QStringLiteral("SP"), 2, cert, QStringLiteral("3.00"), ChaveExemplo,
                                       QStringLiteral("135230000012345"), QStringLiteral("Erro na digitação do valor"));
    EXPECT_TRUE(CancelamentoAceito(c.status)) << c.status;
    EXPECT_TRUE(c.eventoProcessado.contains(QStringLiteral("<tpEvento>110111</tpEvento>")));

    const QString bloco = b.geraInfCorrecao(QStringLiteral("ide"), QStringLiteral("xMunFim"), QStringLiteral("A & B"), {});
    // The value is escaped, so "A & B" becomes "A &amp; B", and the empty last argument adds no
    // element to the block.
    EXPECT_EQ(bloco, QStringLiteral("<infCorrecao><grupoAlterado>ide</grupoAlterado><campoAlterado>xMunFim</campoAlterado>"
                                    "<valorAlterado>A &amp; B</valorAlterado></infCorrecao>"));
    // The block goes in as finished markup. The 2 before the date is the event's sequence number,
    // which must come back in nSeqEvento.
    const EventoCorrecao cce = b.EnviaCCe(QStringLiteral("SP"), 1, cert, QStringLiteral("3.00"), ChaveExemplo, bloco, 1, 2,
                                          QStringLiteral("2023-06-15T10:00:00-03:00"));
    EXPECT_EQ(cce.status, EventoRegistrado);
    EXPECT_TRUE(cce.eventoProcessado.contains(QStringLiteral("<nSeqEvento>2</nSeqEvento>")));
}

// Each refusal of the stand-in, with the code the callers see.
TEST(BibliotecaCTeLocal, Recusas)
{
    BibliotecaCTeLocal b = local();
    const QString cert = QStringLiteral("EMPRESA");
    // The address is good, so 6201 can come only from the key, which has 3 digits instead of 44.
    EXPECT_EQ(b.infCTeSupl(Endereco, QStringLiteral("123"), 1, cert).status, 6201);
    EXPECT_EQ(b.infCTeSupl(QString(), ChaveExemplo, 1, cert).status, 6202);
    // The text has no CTe element, so there is no document to send.
    EXPECT_EQ(b.EnviaCTe(QStringLiteral("SP"), QStringLiteral("<x/>"), cert, QStringLiteral("3.00")).resultado, 215);
    EXPECT_EQ(b.EnviaCTe(QStringLiteral("SP"), documentoExemplo(), QStringLiteral("Inválido"), QStringLiteral("3.00")).resultado,
              280);
    // The receipt is well formed, so 215 stands for the empty batch; a bad receipt has its own
    // code, 248, below.
    EXPECT_EQ(b.BuscaCTe(QStringLiteral("SP"), 2, QStringLiteral("SP"), QString(), QStringLiteral("351000000001234"), cert,
                         QStringLiteral("3.00"))
                  .resultado,
              215);
    const Envio e = b.EnviaCTe(QStringLiteral("SP"), documentoExemplo(), cert, QStringLiteral("3.00"));
    EXPECT_EQ(b.BuscaCTe(QStringLiteral("SP"), 2, QStringLiteral("SP"), e.lote, QString(), cert, QStringLiteral("3.00"))
                  .resultado,
              248);
    // The other arguments are fixed at values that EventosAceitos shows being accepted, so each
    // call below spoils just one: the key (236), the protocol (222) or the reason (215).
    const auto cancela = [&](const QString& chave, const QString& protocolo, const QString& motivo) {
        return b.CancelaCTEvento(QStringLiteral("SP"), 2, cert, QStringLiteral("3.00"), chave, protocolo, motivo).status;
    };
    EXPECT_EQ(cancela(QStringLiteral("1"), QStringLiteral("135230000012345"), QStringLiteral("motivo bem longo aqui")), 236);
    EXPECT_EQ(cancela(ChaveExemplo, QStringLiteral("12"), QStringLiteral("motivo bem longo aqui")), 222);
    EXPECT_EQ(cancela(ChaveExemplo, QStringLiteral("135230000012345"), QStringLiteral("curto")), 215);
    // Only the block and the sequence number vary here.
    const auto carta = [&](const QString& bloco, int seq) {
        return b.EnviaCCe(QStringLiteral("SP"), 1, cert, QStringLiteral("3.00"), ChaveExemplo, bloco, 1, seq, {}).status;
    };
    EXPECT_EQ(carta(QString(), 1), 215);
    // The block is present this time, so the refusal moves from 215 to 580, for the sequence
    // number 21.
    EXPECT_EQ(carta(QStringLiteral("<infCorrecao></infCorrecao>"), 21), 580);

    ConfiguracaoLocal semCertificado;
    // The name is cleared explicitly, so the test does not depend on what the configuration holds
    // by default.
    semCertificado.certificado.clear();
    // This is the other side of the bound: with no certificate, the result must lie above the
    // limit.
    EXPECT_GT(BibliotecaCTeLocal(semCertificado).PegaNomeCertificado(QStringLiteral("Inválido")).resultado,
              LimiteCertificadoEscolhido);
}

TEST(BibliotecaCTe, CodigosDosChamadores)
{
    // 1000 and 999 pin the exact edge: the range without an answer starts at 1000.
    EXPECT_TRUE(SemRespostaWS(1000));
    EXPECT_FALSE(SemRespostaWS(999));
    // Streaming c into the check names the code that failed, which a loop would otherwise hide.
    for (int c : {105, 301, 302}) EXPECT_TRUE(Pendente(c)) << c;
    EXPECT_FALSE(Pendente(100));
    for (int c : {101, 135, 151, 155}) EXPECT_TRUE(CancelamentoAceito(c)) << c;
    // 136 follows the accepted 135, which shows that the codes are single values and not a range.
    EXPECT_FALSE(CancelamentoAceito(136));
}

// The setting chooses the implementation: "Local" (or empty) is the
// stand-in, a registered name answers from its script, another name none.
TEST(BibliotecaCTe, EscolhidaPelaConfiguracao)
{
    EXPECT_NE(CriarBibliotecaCTe(QString()), nullptr);
    // Written in lower case on purpose of the check: the name is compared without regard to case.
    EXPECT_NE(CriarBibliotecaCTe(QStringLiteral("local")), nullptr);
    EXPECT_EQ(CriarBibliotecaCTe(QStringLiteral("Outra")), nullptr);
    EXPECT_TRUE(MensagemIndisponivel(QStringLiteral("Outra")).contains(QStringLiteral("\"Outra\"")));

    // The script is created outside the block because its record is read after the registration
    // has ended.
    auto roteiro = std::make_shared<RoteiroCTe>();
    {
        // The name is known only while this object lives; the closing brace takes it out again.
        RegistroRoteiro registro(roteiro, QStringLiteral("Teste"));
        roteiro->consultas.push_back(Consulta{.resultado = 105, .mensagem = QStringLiteral("Lote em processamento")});
        // Each operation creates its own instance; they share the script.
        auto a = CriarBibliotecaCTe(QStringLiteral("Teste"));
        auto b = CriarBibliotecaCTe(QStringLiteral("Teste"));
        // Both pointers are dereferenced below, so a null one must end the test here.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->BuscaCTe(QStringLiteral("SP"), 2, QStringLiteral("SP"), {}, {}, {}, QStringLiteral("3.00")).resultado, 105);
        // Nothing more scripted: the stand-in answers (an empty batch is refused).
        EXPECT_EQ(b->BuscaCTe(QStringLiteral("SP"), 2, QStringLiteral("SP"), {}, {}, {}, QStringLiteral("3.00")).resultado, 215);
    }
    // Both calls are recorded, though they went through different instances and the second was not
    // answered from the script.
    EXPECT_EQ(roteiro->metodos(), QStringList({QStringLiteral("BuscaCTe"), QStringLiteral("BuscaCTe")}));
    // With the registration gone, the name is as unknown as "Outra" above.
    EXPECT_EQ(CriarBibliotecaCTe(QStringLiteral("Teste")), nullptr);
}

// The fake answers each of the seven calls from its script and records the arguments.
TEST(BibliotecaCTeRoteirizada, SeteChamadasRoteirizadas)
{
    auto r = std::make_shared<RoteiroCTe>();
    // Each queue gets one answer, and the codes all differ, so a result shows which queue it came
    // from.
    r->certificados.push_back({5500, QStringLiteral("X"), QStringLiteral("Repositório inacessível")});
    r->suplementos.push_back({.status = 6201, .mensagem = QStringLiteral("Falha")});
    r->envios.push_back({.resultado = 999, .mensagem = QStringLiteral("WS fora")});
    r->consultas.push_back({.resultado = 1001});
    r->cancelamentos.push_back({.status = 155});
    r->correcoes.push_back(QStringLiteral("<infCorrecao>roteiro</infCorrecao>"));
    EventoCorrecao cce;
    cce.status = 1002;
    r->cartas.push_back(cce);
    BibliotecaCTeRoteirizada b(r);
    EXPECT_EQ(b.PegaNomeCertificado(QStringLiteral("Inválido")).resultado, 5500);
    EXPECT_EQ(b.infCTeSupl(Endereco, ChaveExemplo, 1, QStringLiteral("C")).status, 6201);
    EXPECT_EQ(b.EnviaCTe(QStringLiteral("SP"), documentoExemplo(), QStringLiteral("C"), QStringLiteral("3.00")).resultado, 999);
    EXPECT_EQ(b.BuscaCTe(QStringLiteral("SP"), 1, QStringLiteral("SP"), {}, {}, QStringLiteral("C"), QStringLiteral("3.00"))
                  .resultado,
              1001);
    EXPECT_EQ(b.CancelaCTEvento(QStringLiteral("SP"), 1, QStringLiteral("C"), QStringLiteral("3.00"), ChaveExemplo,
                                QStringLiteral("1"), QStringLiteral("m"))
                  .status,
              155);
    EXPECT_EQ(b.geraInfCorrecao(QStringLiteral("g"), QStringLiteral("c"), QStringLiteral("v"), {}),
              QStringLiteral("<infCorrecao>roteiro</infCorrecao>"));
    EXPECT_EQ(b.EnviaCCe(QStringLiteral("SP"), 1, QStringLiteral("C"), QStringLiteral("3.00"), ChaveExemplo, QStringLiteral("b"),
                         1, 3, QStringLiteral("t"))
                  .status,
              1002);
    // The record keeps the order of the calls, which the indexes below rely on: 1 is infCTeSupl
    // and 6 is EnviaCCe.
    EXPECT_EQ(r->metodos(), QStringList({QStringLiteral("PegaNomeCertificado"), QStringLiteral("infCTeSupl"),
                                         QStringLiteral("EnviaCTe"), QStringLiteral("BuscaCTe"),
                                         QStringLiteral("CancelaCTEvento"), QStringLiteral("geraInfCorrecao"),
                                         QStringLiteral("EnviaCCe")}));
    // Arguments are recorded as text in the order of the call, so the integer environment 1
    // appears as "1".
    EXPECT_EQ(r->chamadas[1].argumentos, QStringList({Endereco, ChaveExemplo, QStringLiteral("1"), QStringLiteral("C")}));
    // Counted from 0, argument 7 of EnviaCCe is the sequence number, passed as 3 above.
    EXPECT_EQ(r->chamadas[6].argumentos.at(7), QStringLiteral("3"));
}

// The UTC offset is always written as hours and minutes: the schema takes no "Z".
TEST(DataHoraFiscal, OffsetDoMomentoNuncaZ)
{
    // -10800 seconds are 180 minutes, written as 03:00 after the minus sign.
    EXPECT_EQ(DataHoraFiscal(QDate(2023, 6, 15), QTime(10, 20, 30), -3 * 3600), QStringLiteral("2023-06-15T10:20:30-03:00"));
    // 19800 seconds are 330 minutes, so 330 / 60 gives 05 and 330 % 60 gives 30.
    EXPECT_EQ(DataHoraFiscal(QDate(2023, 1, 2), QTime(0, 0, 5), 5 * 3600 + 1800), QStringLiteral("2023-01-02T00:00:05+05:30"));
    // Zero is not negative, so it takes the plus sign and gives "+00:00".
    EXPECT_EQ(DataHoraFiscal(QDate(2023, 1, 2), QTime(23, 59, 59), 0), QStringLiteral("2023-01-02T23:59:59+00:00"));
}
