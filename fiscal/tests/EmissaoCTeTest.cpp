// The issue of a CT-e from a stored freight document, driven by the scripted
// library (and once by the local stand-in): what the document row keeps,
// which files are written, what the clerk is told, on SQLite and Firebird.
#include "platform/db/EscritaDeOutraVersao.h"
#include "CenarioCTe.h"
#include "RegrasSefaz.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"
#include "fiscal/PastaFiscal.h"
#include "fiscal/EmissaoCTe.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/XmlCTe.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/fiscal/BibliotecaCTeRoteirizada.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/FreightPosting.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "platform/db/Expect.h"
#include "platform/testsupport/BancoTeste.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace cteteste;
using fiscal::DesfechoCTe;

namespace {

const QString ChaveEmitida = QStringLiteral("35230612345678000195570010000012341150623410");
const QString K43 = ChaveEmitida.left(43);
const QString Recibo = QStringLiteral("351000000001234");

// The day of the document: a clerk issues it the day it is typed.
QDateTime relogioEmissao() { return QDateTime(QDate(2023, 6, 15), QTime(10, 20, 30), QTimeZone(-3 * 3600)); }

template <class B>
class EmissaoCTe : public coreteste::BancoAplicacao<B> {
protected:
    EmissaoCTe() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas}, true) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The counters the issue writes back go to the test's own ini file.
        config::DefinirPastaTrabalho(pasta.path());
        ini = std::make_unique<IniFile>(config::CaminhoArquivoIni());
        ajustar([this](config::AjustesInstalacao& a) {
            a.CaminhoNfe = fiscalDir();
            a.BibliotecaCTe = QStringLiteral("Teste");
        });
        roteiro->local.relogio = relogioEmissao;
        const Cenario c;
        GravarCenario(this->d, c);
    }

    // Every CT-e an issue wrote keeps the authority's rules.
    void TearDown() override
    {
        EXPECT_EQ(regrassefaz::VerificarPasta(fiscalDir(), {relogioEmissao().addSecs(60), {}}), QStringList());
        config::DefinirPastaTrabalho({});
        net::DefinirArquivoSegredosUsuario({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    void ajustar(const std::function<void(config::AjustesInstalacao&)>& f)
    {
        f(*ajustes.operator->());
        ajustes.Aplicar();
    }

    QString fiscalDir() const { return pasta.filePath(QStringLiteral("nfe")); }
    QString arquivo(const QString& relativo) const { return fiscalDir() + QLatin1Char('/') + relativo; }
    bool existe(const QString& relativo) const { return QFileInfo::exists(arquivo(relativo)); }
    QByteArray ler(const QString& relativo) const
    {
        QFile f(arquivo(relativo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString ini_(const QString& chave) const { return ini->ReadString(QStringLiteral("BDados"), chave, QStringLiteral("-")); }
    QString campo(const QString& coluna)
    {
        return this->valor(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM Vendas WHERE Chave = '00001'")).toString();
    }

    DesfechoCTe emitir(db::Database* banco = nullptr)
    {
        fiscal::EntradaCTe e{{banco ? banco : &this->d, QStringLiteral("00001"), QStringLiteral("2"), QStringLiteral("Vazio"),
                              QStringLiteral("R$ 145,60")},
                             relogioEmissao,
                             [this](fiscal::TFRel_CTEletronico& rel, QString* erro) {
                                 if (!falhaImpressora.isEmpty()) {
                                     *erro = falhaImpressora;
                                     return false;
                                 }
                                 const QString pdf = pasta.filePath(QStringLiteral("dacte%1.pdf").arg(impressos.size()));
                                 impressos << pdf;
                                 propostos << rel.QR_CTe.arquivoPdf;
                                 return rel.QR_CTe.exportPdf(pdf, erro);
                             }};
        return fiscal::TFCTEletronico(e).Desfecho();
    }

    void enviar(int resultado, const QString& recibo = Recibo)
    {
        roteiro->envios.push_back({.resultado = resultado, .recibo = recibo, .retornoWS = QStringLiteral("<retEnvio/>"),
                                   .mensagem = QStringLiteral("Lote recebido"), .lote = QStringLiteral("<lote>1</lote>")});
    }
    void consultar(int resultado)
    {
        roteiro->consultas.push_back({.resultado = resultado, .documentoProcessado = QStringLiteral("<cteProc/>"),
                                      .protocolo = QStringLiteral("135230000000123"),
                                      .retornoWS = QStringLiteral("<retConsulta/>"),
                                      .mensagem = QStringLiteral("Motivo %1").arg(resultado)});
    }

    QTemporaryDir pasta;
    std::unique_ptr<IniFile> ini;   // what the issue wrote back
    config::InstalacaoTemporaria ajustes;
    std::shared_ptr<bibliotecacte::RoteiroCTe> roteiro = std::make_shared<bibliotecacte::RoteiroCTe>();
    bibliotecacte::RegistroRoteiro registro{roteiro, QStringLiteral("Teste")};
    RespostasRoteirizadas respostas;
    QStringList impressos;
    QStringList propostos;   // where the print dialog's PDF route would write each DACTE
    QString falhaImpressora;
};

TYPED_TEST_SUITE(EmissaoCTe, bancoteste::Todos);

// Two workstations issue the same document from windows that both showed it
// not yet authorised (an issue, or F8 on a pending one). The second is told
// and nothing of it is numbered, sent or written: the document keeps the
// first one's protocol.
TYPED_TEST(EmissaoCTe, DuasEstacoesEmitemUmaVezSo)
{
    this->ajustar([](config::AjustesInstalacao& a) { a.BibliotecaCTe = QStringLiteral("Local"); });
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    const auto estado = [this] {
        QStringList r;
        for (const char* c : {"Selo", "Impresso", "ReciboNfe", "DataHoraNfe", "ChaveCTe", "QRCodeCTe", "Cancelado"})
            r << this->campo(QLatin1String(c));
        return r;
    };
    const struct {
        const char* nome;
        const char* depois;   // what the first leaves: authorised, or cancelled after it
    } casos[] = {{"emitido pela outra", nullptr}, {"cancelado pela outra", "UPDATE Vendas SET Cancelado = ?"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, Impresso = 'F', Cancelado = NULL"));
        if (c.depois) {
            this->exec(QString::fromLatin1(c.depois), {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, relogioEmissao())});
        } else {
            ASSERT_EQ(this->emitir(), DesfechoCTe::Autorizado) << this->respostas.textos().join(" | ").toStdString();
        }
        const QStringList depoisDaPrimeira = estado();
        const QString lote = this->ini_(QStringLiteral("LoteNFE"));
        const QStringList impressos = this->impressos;
        this->respostas.limpar();
        EXPECT_EQ(this->emitir(outra.get()), DesfechoCTe::AlteradoPorOutraEstacao);
        EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
        EXPECT_EQ(estado(), depoisDaPrimeira);
        EXPECT_EQ(this->ini_(QStringLiteral("LoteNFE")), lote);
        EXPECT_EQ(this->impressos, impressos);
    }
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// From the moment its CT-e leaves for the authority until the answer is
// stored, the document reads as sent to every other workstation, so no
// writer of its NF-e rows, instalments, stock row or amounts takes a change
// the CT-e would not declare. A change another workstation made after the
// document was read for the XML and before it is sent stops the issue:
// nothing is sent, the document stays as the other left it.
TYPED_TEST(EmissaoCTe, DocumentoFechadoEnquantoOCTeEstaNaAutoridade)
{
    auto outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    QStringList vistos;
    this->roteiro->aoChamar = [&](const QString& metodo) {
        if (metodo == u"infCTeSupl") return;
        const sales::Conhecimento doc = sales::LerConhecimento(*outra, QStringLiteral("00001"));
        vistos << metodo + QStringLiteral(": ") + sales::RecusaConhecimentoFechado(doc.impresso, doc.selo);
    };
    this->enviar(103);
    this->consultar(100);
    EXPECT_EQ(this->emitir(), DesfechoCTe::Autorizado) << this->respostas.textos().join(" | ").toStdString();
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("EnviaCTe: ") + sales::MensagemCTeEnviado,
                                   QStringLiteral("BuscaCTe: ") + sales::MensagemCTeEnviado}));

    // Another issue of the same document, its NF-e corrected by the other
    // workstation while the XML was being made.
    this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, Impresso = 'F', ReciboNfe = NULL, ChaveCTe = NULL, "
                              "QRCodeCTe = NULL"));
    this->roteiro->chamadas.clear();
    this->roteiro->aoChamar = [&](const QString& metodo) {
        if (metodo == u"infCTeSupl")
            db::sql::exec(*outra, QStringLiteral("UPDATE NFVenda SET Valor = 3000 WHERE Chave = '00001'"));
    };
    this->respostas.limpar();
    EXPECT_EQ(this->emitir(), DesfechoCTe::AlteradoPorOutraEstacao);
    EXPECT_EQ(this->respostas.textos(), QStringList{db::staleMessage()});
    EXPECT_FALSE(this->roteiro->metodos().contains(QStringLiteral("EnviaCTe")));
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QString());
    EXPECT_EQ(this->campo(QStringLiteral("ChaveCTe")), QString());
    this->roteiro->aoChamar = nullptr;
    db::sql::dropCache(outra->connectionName());
    outra->close();
}

// The whole road on the local stand-in: row, files, printout, counters.
TYPED_TEST(EmissaoCTe, AutorizadoPeloSubstitutoGuardaProtocoloArquivosEImprime)
{
    this->ajustar([](config::AjustesInstalacao& a) { a.BibliotecaCTe = QStringLiteral("Local"); });
    // E-mail is configured, but the document carries no address.
    net::DefinirArquivoSegredosUsuario(this->pasta.filePath(QStringLiteral("segredos.ini")));
    ASSERT_TRUE(net::GravarSenhaEmailUsuario(QStringLiteral("x")));
    this->ajustar([](config::AjustesInstalacao& a) { a.EMailUserID = a.EMailSmtp = QStringLiteral("x"); });
    // An existing folder in other capitals serves; the others are created.
    ASSERT_TRUE(QDir().mkpath(this->arquivo(QStringLiteral("PDF"))));
    ASSERT_EQ(this->emitir(), DesfechoCTe::Autorizado) << this->respostas.textos().join(" | ").toStdString();

    const QString recibo = bibliotecacte::BibliotecaCTeLocal::ReciboDe(ChaveEmitida);
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), bibliotecacte::BibliotecaCTeLocal::ProtocoloDe(ChaveEmitida));
    EXPECT_EQ(this->campo(QStringLiteral("Impresso")), QStringLiteral("T"));
    EXPECT_EQ(this->campo(QStringLiteral("ReciboNfe")), recibo);
    EXPECT_EQ(this->campo(QStringLiteral("DataHoraNfe")), QStringLiteral("15/06/2023 10:20"));
    EXPECT_EQ(this->campo(QStringLiteral("ChaveCTe")), ChaveEmitida);
    EXPECT_TRUE(this->campo(QStringLiteral("QRCodeCTe")).contains(ChaveEmitida));

    const QByteArray xml = this->ler(QStringLiteral("Xml/") + K43 + QStringLiteral("-cte.xml"));
    EXPECT_TRUE(xml.startsWith("<?xml") && xml.endsWith("</CTe>\r\n"));
    EXPECT_FALSE(this->existe(QStringLiteral("Lotes/") + recibo + QStringLiteral(".xml")));   // authorised: deleted
    EXPECT_TRUE(this->ler(QStringLiteral("Lotes/2-env-lot.xml")).contains(ChaveEmitida.toLatin1()));
    EXPECT_TRUE(this->existe(QStringLiteral("Rec/Log_rec.xml")));
    // The processed document, once signed as the real library signs, is a valid processed CT-e.
    const QByteArray proc = this->ler(QStringLiteral("Proc/procNFe") + K43 + QStringLiteral(".xml"));
    ASSERT_FALSE(proc.isEmpty());
    EXPECT_EQ(validar(comAssinatura(proc, ChaveEmitida), QStringLiteral("procCTe_v3.00.xsd")), QString());
    // The DACTE went to the printer; the e-mail step sent nothing, so the PDF folder stays empty.
    EXPECT_EQ(this->impressos.size(), 1);
    // Printed to PDF, the DACTE is proposed in the PDF folder under its own key.
    EXPECT_EQ(this->propostos, QStringList{this->arquivo(QStringLiteral("PDF/")) + K43 + QStringLiteral(".pdf")});
    EXPECT_EQ(QDir(this->arquivo(QStringLiteral("PDF"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(this->existe(QStringLiteral("Pdf")));
    for (const char* sub : {"Xml", "Lotes", "Rec", "Proc"}) EXPECT_TRUE(this->existe(QLatin1String(sub))) << sub;
    EXPECT_EQ(this->ini_(QStringLiteral("LoteNFE")), QStringLiteral("2"));
    EXPECT_EQ(this->ini_(QStringLiteral("Certificado")), QStringLiteral("CERTIFICADO LOCAL"));
    EXPECT_EQ(this->respostas.textos(), QStringList());
}

// The query's result decides what the row keeps and what the clerk reads;
// nothing but an authorisation prints or removes the batch.
TYPED_TEST(EmissaoCTe, ResultadosDaConsulta)
{
    struct Caso {
        int codigo;
        DesfechoCTe desfecho;
        const char* selo;
        const char* mensagem;   // empty: none
        const char* ultimoRegistro;
    };
    const Caso casos[] = {
        {105, DesfechoCTe::Pendente, "Pendente", "", "Pendente i = 105\r\nNumeroRecibo = 351000000001234\r\nDocumento = 001234\r\n"},
        {301, DesfechoCTe::Pendente, "Pendente", "", "Pendente i = 301\r\nNumeroRecibo = 351000000001234\r\nDocumento = 001234\r\n"},
        {302, DesfechoCTe::Pendente, "Pendente", "", "Pendente i = 302\r\nNumeroRecibo = 351000000001234\r\nDocumento = 001234\r\n"},
        {1000, DesfechoCTe::SemRespostaWS, "Pendente", "Erro no WS do SEFAZ estadual, consultar em alguns minutos com F8",
         "retWS = <retConsulta/>\r\n"},
        {215, DesfechoCTe::Rejeitado, "Não aprovada", "Tente novamente...\n\nMotivo 215",
         "NaoAprovada i = 215\r\nDocumento = 001234\r\n"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.codigo);
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, ReciboNfe = NULL"));
        QFile::remove(this->arquivo(QStringLiteral("Rec/Log_rec.xml")));
        this->respostas.limpar();
        this->enviar(103);
        this->consultar(k.codigo);
        EXPECT_EQ(this->emitir(), k.desfecho);
        EXPECT_EQ(this->campo(QStringLiteral("Selo")), QString::fromUtf8(k.selo));
        // Kept for the next query; a rejected batch is sent anew.
        EXPECT_EQ(this->campo(QStringLiteral("ReciboNfe")), k.desfecho == DesfechoCTe::Rejeitado ? QString() : Recibo);
        EXPECT_EQ(this->campo(QStringLiteral("Impresso")), QString());
        EXPECT_EQ(this->respostas.textos().join(QStringLiteral(" | ")), QString::fromUtf8(k.mensagem));
        EXPECT_TRUE(this->existe(QStringLiteral("Lotes/") + Recibo + QStringLiteral(".xml")));
        EXPECT_TRUE(this->ler(QStringLiteral("Rec/Log_rec.xml")).endsWith(k.ultimoRegistro));
        EXPECT_FALSE(this->existe(QStringLiteral("Proc/procNFe") + K43 + QStringLiteral(".xml")));
    }
    EXPECT_TRUE(this->impressos.isEmpty());
}

// A pending document queried again with F8: no second send, the stored
// batch is queried; the log keeps every record, byte for byte; the batch
// counter grows at each attempt.
TYPED_TEST(EmissaoCTe, ConsultaDePendenteNaoReenviaELogAcumula)
{
    this->enviar(103);
    this->consultar(105);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Pendente);
    this->consultar(100);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Autorizado);

    EXPECT_EQ(this->roteiro->metodos(),
              QStringList({"infCTeSupl", "PegaNomeCertificado", "EnviaCTe", "BuscaCTe", "infCTeSupl", "BuscaCTe"}));
    const bibliotecacte::ChamadaCTe& busca = this->roteiro->chamadas.last();
    EXPECT_EQ(busca.argumentos.mid(0, 6),
              QStringList({"SP", "2", "SP", "<lote>1</lote>", Recibo, "CERTIFICADO LOCAL"}));
    EXPECT_EQ(this->ler(QStringLiteral("Rec/Log_rec.xml")),
              QByteArray("EnviaCTe i = 103\r\nDocumento = 001234\r\nmsg = Lote recebido\r\nretWS = <retEnvio/>\r\n"
                         "BuscaCTe i = 105\r\nDocumento = 001234\r\ncMsg = Motivo 105\r\nretWS = <retConsulta/>\r\n"
                         "Pendente i = 105\r\nNumeroRecibo = 351000000001234\r\nDocumento = 001234\r\n"
                         "BuscaCTe i = 100\r\nDocumento = 001234\r\ncMsg = Motivo 100\r\nretWS = <retConsulta/>\r\n"));
    EXPECT_EQ(this->ini_(QStringLiteral("LoteNFE")), QStringLiteral("3"));
    EXPECT_TRUE(this->existe(QStringLiteral("Lotes/2-env-lot.xml")));
    EXPECT_EQ(this->ler(QStringLiteral("Lotes/3-env-lot.xml")), QByteArray("<lote>1</lote>"));
    EXPECT_FALSE(this->existe(QStringLiteral("Lotes/") + Recibo + QStringLiteral(".xml")));
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QStringLiteral("135230000000123"));
    EXPECT_EQ(this->ler(QStringLiteral("Proc/procNFe") + K43 + QStringLiteral(".xml")), QByteArray("<cteProc/>"));
}

// A receipt stored while pending survives a rejection, so the next issue
// queries it again instead of sending a second batch.
TYPED_TEST(EmissaoCTe, RejeitadoDepoisDePendenteGuardaORecibo)
{
    this->enviar(103);
    this->consultar(105);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Pendente);
    this->consultar(215);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Rejeitado);
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QStringLiteral("Não aprovada"));
    EXPECT_EQ(this->campo(QStringLiteral("ReciboNfe")), Recibo);
    this->consultar(100);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Autorizado);
    EXPECT_EQ(this->roteiro->metodos().count(QStringLiteral("EnviaCTe")), 1);
}

// A failed send is shown with its code, message and return, its (unnamed)
// batch is still filed, and the query still runs.
TYPED_TEST(EmissaoCTe, EnvioFalhoMostraOErroEAindaConsulta)
{
    this->roteiro->envios.push_back({.resultado = 999, .retornoWS = QStringLiteral("<erro/>"),
                                     .mensagem = QStringLiteral("Falha de conexão")});
    this->consultar(1001);
    EXPECT_EQ(this->emitir(), DesfechoCTe::SemRespostaWS);
    ASSERT_GE(this->respostas.textos().size(), 1);
    EXPECT_EQ(this->respostas.textos().first(),
              QStringLiteral("Falha na chamada do WS...\n\n999 - Falha de conexão\n\nConteúdo do retorno do WS: \n\n<erro/>"));
    EXPECT_TRUE(this->existe(QStringLiteral("Lotes/.xml")));
    EXPECT_EQ(this->roteiro->metodos().count(QStringLiteral("BuscaCTe")), 1);
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QStringLiteral("Pendente"));
}

// Without the QR-code supplement nothing is sent and the row is untouched,
// but the batch counter has moved on.
TYPED_TEST(EmissaoCTe, SemSuplementoNadaEnviadoELinhaIntacta)
{
    this->roteiro->suplementos.push_back({.status = 6201, .mensagem = QStringLiteral("falhou")});
    EXPECT_EQ(this->emitir(), DesfechoCTe::Interrompido);
    EXPECT_EQ(this->respostas.textos(), QStringList({QStringLiteral("Erro ao gerar QRCode")}));
    EXPECT_EQ(this->roteiro->metodos(), QStringList({"infCTeSupl"}));
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QString());
    EXPECT_EQ(this->campo(QStringLiteral("ChaveCTe")), QString());
    EXPECT_FALSE(this->existe(QStringLiteral("Xml/") + K43 + QStringLiteral("-cte.xml")));
    EXPECT_EQ(this->ini_(QStringLiteral("LoteNFE")), QStringLiteral("2"));
}

// A document without CFOP for a company whose city was never chosen: the
// print button refuses before numbering, naming each missing field, and the
// issue itself (F8, or a window that skipped the check) sends nothing and
// stores no key. Once the fields are filled the same document goes out.
TYPED_TEST(EmissaoCTe, CamposObrigatoriosFaltandoNadaNumeradoNemEnviado)
{
    this->exec(QStringLiteral("UPDATE Vendas SET CFOP = NULL"));
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = NULL, Cidade = NULL"));
    const QString esperado = QStringLiteral(
        "O CT-e não pode ser emitido: complete ou corrija os dados abaixo e imprima de novo:\n\n"
        "- CFOP do conhecimento\n- Natureza da operação do CFOP\n- Cidade da empresa");
    EXPECT_EQ(fiscal::CamposFaltandoParaEmitir(this->d, QStringLiteral("00001"), relogioEmissao().date()), esperado);

    EXPECT_EQ(this->emitir(), DesfechoCTe::Interrompido);
    EXPECT_EQ(this->respostas.textos(), QStringList{esperado});
    EXPECT_TRUE(this->roteiro->metodos().isEmpty());
    EXPECT_EQ(this->campo(QStringLiteral("ChaveCTe")), QString());
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QString());
    EXPECT_EQ(this->campo(QStringLiteral("Documento")), QStringLiteral("001234"));

    // An authorised document is only reprinted: nothing to check.
    this->exec(QStringLiteral("UPDATE Vendas SET Impresso = 'T'"));
    EXPECT_EQ(fiscal::CamposFaltandoParaEmitir(this->d, QStringLiteral("00001"), relogioEmissao().date()), QString());
    this->exec(QStringLiteral("UPDATE Vendas SET Impresso = 'F', CFOP = '01'"));
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET IBGECidade = '3550308', Cidade = 'SÃO PAULO'"));
    EXPECT_EQ(fiscal::CamposFaltandoParaEmitir(this->d, QStringLiteral("00001"), relogioEmissao().date()), QString());
    this->respostas.limpar();
    this->enviar(103);
    this->consultar(100);
    EXPECT_EQ(this->emitir(), DesfechoCTe::Autorizado) << this->respostas.textos().join(" | ").toStdString();
}

// A document whose stored rate, weight or amount is out of its range (a row
// written by a path around the window's boxes) is never written as a CT-e:
// the check before numbering names each value, nothing is numbered or sent,
// and the XML writer refuses it again as the last guard.
TYPED_TEST(EmissaoCTe, ValoresForaDaFaixaNadaNumeradoNemEnviado)
{
    const QString aviso = QStringLiteral("O CT-e não pode ser emitido: corrija os valores abaixo e imprima de novo:\n\n- ");
    const struct {
        const char* nome;
        const char* muda;
        const char* desfaz;
        QStringList fora;
    } casos[] = {
        {"ICMS negativo", "UPDATE Vendas SET ICMS = -5", "UPDATE Vendas SET ICMS = 12",
         {"Alíquota do ICMS (-5 %): alíquota negativa", "Valor do ICMS (-6,50): valor negativo"}},
        {"ICMS de 1000 %", "UPDATE Vendas SET ICMS = 1000", "UPDATE Vendas SET ICMS = 12",
         {"Alíquota do ICMS (1.000 %): alíquota acima de 100 %"}},
        {"peso negativo", "UPDATE NFVenda SET Peso = -500 WHERE NF LIKE '3523061111%'", "UPDATE NFVenda SET Peso = NULL",
         {"Peso da nota fiscal 1 (-500): negativo"}},
        {"pedágio negativo", "UPDATE Vendas SET Pedagio = -400", "UPDATE Vendas SET Pedagio = 10",
         {"Total do frete (-280,00): valor negativo", "Valor do ICMS (-33,60): valor negativo", "Pedagio (-400,00): valor negativo"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // Rows as an older version stored them: the CT-e is what must refuse them.
            db::sql::EscritaDeOutraVersao comoOutraVersao;
            this->exec(QString::fromUtf8(c.muda));
        }
        const QString esperado = aviso + c.fora.join(QStringLiteral("\n- "));
        EXPECT_EQ(fiscal::CamposFaltandoParaEmitir(this->d, QStringLiteral("00001"), relogioEmissao().date()), esperado);
        this->respostas.limpar();
        EXPECT_EQ(this->emitir(), DesfechoCTe::Interrompido);
        EXPECT_EQ(this->respostas.textos(), QStringList{esperado});
        EXPECT_TRUE(this->roteiro->metodos().isEmpty());
        EXPECT_EQ(this->campo(QStringLiteral("ChaveCTe")), QString());
        EXPECT_EQ(this->campo(QStringLiteral("Documento")), QStringLiteral("001234"));
        try {
            fiscal::EscreverXmlCTe(fiscal::LerDocumentoFiscal(this->d, QStringLiteral("00001")), {QStringLiteral("2"), relogioEmissao});
            ADD_FAILURE() << "escrito";
        } catch (const fiscal::ErroFiscal& e) {
            EXPECT_EQ(e.mensagem(), esperado);
        }
        this->exec(QString::fromUtf8(c.desfaz));
    }
    this->enviar(103);
    this->consultar(100);
    EXPECT_EQ(this->emitir(), DesfechoCTe::Autorizado) << this->respostas.textos().join(" | ").toStdString();
}

// The certificate: chosen once and kept; a store failure is told and the
// issue goes on with the name the library gave back.
TYPED_TEST(EmissaoCTe, Certificado)
{
    struct Caso {
        const char* noIni;                        // nullptr: not chosen yet
        std::optional<bibliotecacte::Certificado> escolha;
        const char* usado;                        // given to the send
        const char* gravado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"CERT DA EMPRESA", std::nullopt, "CERT DA EMPRESA", "CERT DA EMPRESA", ""},
        {nullptr, bibliotecacte::Certificado{5402, QStringLiteral("ESCOLHIDO"), {}}, "ESCOLHIDO", "ESCOLHIDO", ""},
        {nullptr, bibliotecacte::Certificado{5403, QStringLiteral("Inválido"), QStringLiteral("Repositório vazio")},
         "Inválido", "-",
         "Ocorreu uma falha no acesso ao repositório de certificados digitais...\n\nRepositório vazio"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.usado);
        this->exec(QStringLiteral("UPDATE Vendas SET ReciboNfe = NULL"));
        this->roteiro->chamadas.clear();
        this->respostas.limpar();
        QFile::remove(this->ini->path());
        this->ajustar([](config::AjustesInstalacao& a) { a.Certificado = config::AjustesInstalacao().Certificado; });
        if (k.noIni) {
            ASSERT_TRUE(config::Gravar(&config::AjustesInstalacao::Certificado, QString::fromUtf8(k.noIni)));
        }
        if (k.escolha) this->roteiro->certificados.push_back(*k.escolha);
        this->enviar(103);
        this->consultar(105);
        this->emitir();
        EXPECT_EQ(this->roteiro->metodos().contains(QStringLiteral("PegaNomeCertificado")), k.noIni == nullptr);
        const auto envio = std::find_if(this->roteiro->chamadas.begin(), this->roteiro->chamadas.end(),
                                        [](const auto& c) { return c.metodo == u"EnviaCTe"; });
        ASSERT_NE(envio, this->roteiro->chamadas.end());
        EXPECT_EQ(envio->argumentos.value(2), QString::fromUtf8(k.usado));
        EXPECT_EQ(this->ini_(QStringLiteral("Certificado")), QString::fromUtf8(k.gravado));
        EXPECT_EQ(this->respostas.textos().join(QStringLiteral(" | ")), QString::fromUtf8(k.mensagem));
    }
}

// The fiscal folder: CaminhoBackup stands in; a Windows path is read with
// "/"; with neither key nothing is called or written.
TYPED_TEST(EmissaoCTe, PastaFiscal)
{
    QString windows = this->pasta.filePath(QStringLiteral("reserva"));
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    this->ajustar([&](config::AjustesInstalacao& a) {
        a.CaminhoNfe = QStringLiteral("Vazio");
        a.CaminhoBackup = windows + QLatin1Char('\\');
    });
    EXPECT_EQ(fiscal::PastaFiscal(), this->pasta.filePath(QStringLiteral("reserva")));

    // Neither key: CaminhoBackup missing, or set to "Inválido".
    this->ajustar([](config::AjustesInstalacao& a) { a.CaminhoBackup.reset(); });
    EXPECT_EQ(fiscal::PastaFiscal(), std::nullopt);
    this->ajustar([](config::AjustesInstalacao& a) { a.CaminhoBackup = QStringLiteral("Inválido"); });
    const QString antes = QDir::currentPath();
    QDir::setCurrent(this->pasta.path());
    EXPECT_EQ(this->emitir(), DesfechoCTe::Interrompido);
    QDir::setCurrent(antes);
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("CaminhoNfe")));
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("CaminhoBackup")));
    EXPECT_TRUE(this->roteiro->chamadas.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(this->pasta.filePath(QStringLiteral("Inválido"))));
    EXPECT_EQ(this->ini_(QStringLiteral("LoteNFE")), QStringLiteral("-"));
}

// An authorisation is stored for a clerk who may not edit older documents,
// and a printer that fails afterwards costs neither the row nor the proc file.
TYPED_TEST(EmissaoCTe, AutorizacaoGuardadaSemDireitoEComImpressoraFalhando)
{
    this->semDireito << direitos::Coluna(Direito::Cancelar);
    this->exec(QStringLiteral("UPDATE Vendas SET Emissao = ?"), {QDateTime(QDate(2023, 6, 12), QTime(0, 0))});
    this->falhaImpressora = QStringLiteral("Impressora desligada");
    this->enviar(103);
    this->consultar(100);
    EXPECT_EQ(this->emitir(), DesfechoCTe::Autorizado);
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QStringLiteral("135230000000123"));
    EXPECT_EQ(this->campo(QStringLiteral("Impresso")), QStringLiteral("T"));
    // The document's date is in the key, and so in the file's name.
    const QString k43 = this->campo(QStringLiteral("ChaveCTe")).left(43);
    EXPECT_TRUE(k43.startsWith(QStringLiteral("352306")));
    EXPECT_NE(k43, K43);
    EXPECT_TRUE(this->existe(QStringLiteral("Proc/procNFe") + k43 + QStringLiteral(".xml")));
    EXPECT_FALSE(this->existe(QStringLiteral("Lotes/") + Recibo + QStringLiteral(".xml")));
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("Impressora desligada")));
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("autorizado")));
}

// When the authorisation cannot be stored, the clerk is told to query it
// again with F8: the batch stays for that query and the proc file is kept,
// and the document stays sent ("Pendente", what F8 queries), its figures
// closed until then.
TYPED_TEST(EmissaoCTe, AutorizacaoQueNaoGravaPedeNovaConsulta)
{
    if (TypeParam::tipo == db::Backend::SQLite) {
        this->exec(QStringLiteral("CREATE TRIGGER BloqueiaVendas BEFORE UPDATE OF Impresso ON Vendas "
                                  "BEGIN SELECT RAISE(ABORT, 'linha bloqueada'); END"));
    } else {
        db::sql::execDirect(this->d, QStringLiteral("CREATE EXCEPTION BloqueioVendas 'linha bloqueada'"));
        db::sql::execDirect(this->d, QStringLiteral("CREATE TRIGGER BloqueiaVendas FOR Vendas BEFORE UPDATE AS "
                                                    "BEGIN IF (NEW.Impresso = 'T') THEN EXCEPTION BloqueioVendas; END"));
    }
    this->enviar(103);
    this->consultar(100);
    const DesfechoCTe d = this->emitir();
    if (TypeParam::tipo != db::Backend::SQLite) {
        db::sql::execDirect(this->d, QStringLiteral("DROP TRIGGER BloqueiaVendas"));
        db::sql::execDirect(this->d, QStringLiteral("DROP EXCEPTION BloqueioVendas"));
    }
    EXPECT_EQ(d, DesfechoCTe::AutorizadoSemRegistro);
    EXPECT_EQ(this->campo(QStringLiteral("Selo")), QStringLiteral("Pendente"));
    EXPECT_TRUE(this->existe(QStringLiteral("Lotes/") + Recibo + QStringLiteral(".xml")));
    EXPECT_TRUE(this->existe(QStringLiteral("Proc/procNFe") + K43 + QStringLiteral(".xml")));
    EXPECT_TRUE(this->impressos.isEmpty());
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("autorizado (protocolo 135230000000123)")));
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("F8")));
}

// A reprint says so first and draws the QR code the issue stored.
TYPED_TEST(EmissaoCTe, ReimpressaoComOQRCodeGuardado)
{
    this->enviar(103);
    this->consultar(100);
    ASSERT_EQ(this->emitir(), DesfechoCTe::Autorizado);
    this->respostas.limpar();
    QImage qr;
    QString chave;
    EXPECT_TRUE(fiscal::ReimprimirDACTE({&this->d, QStringLiteral("00001"), QStringLiteral("2"), QStringLiteral("Vazio"), {}},
                                        [&](fiscal::TFRel_CTEletronico& rel, QString*) {
                                            qr = rel.QRImageQRCode->image;
                                            chave = rel.Chave().chave;
                                            return true;
                                        }));
    EXPECT_EQ(this->respostas.textos(),
              QStringList({QStringLiteral("Este CTe já foi aprovada anteriormente, será feita sua reimpressão.")}));
    EXPECT_EQ(chave, ChaveEmitida);
    EXPECT_EQ(qr, fiscal::ImagemQRCode(this->campo(QStringLiteral("QRCodeCTe"))));
    EXPECT_FALSE(qr.isNull());
}

// A receipt that is not letters and digits never names a file outside the batch folder.
TYPED_TEST(EmissaoCTe, ReciboComCaminhoRecusado)
{
    this->enviar(103, QStringLiteral("../../fora"));
    EXPECT_EQ(this->emitir(), DesfechoCTe::Interrompido);
    EXPECT_FALSE(QFileInfo::exists(this->pasta.filePath(QStringLiteral("fora.xml"))));
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("../../fora")));
    EXPECT_EQ(this->campo(QStringLiteral("ReciboNfe")), QString());
}

// The issue rule without its window: the outcome, what the clerk would be
// told and the row, with nothing shown and nothing printed (the DACTE is the
// caller's). The document written is the one kept as a golden file.
TYPED_TEST(EmissaoCTe, RegraSemAJanela)
{
    this->ajustar([](config::AjustesInstalacao& a) {
        a.BibliotecaCTe = QStringLiteral("Local");
        a.EnderecoQRCodeCTe = QStringLiteral("https://cte.exemplo.gov.br/CTeConsulta/qrCode");
    });
    this->exec(QStringLiteral("UPDATE Cad_Clientes SET Bairro = ? WHERE Cliente = '00001'"), {QStringLiteral("JARDIM 1º DE MAIO")});
    const fiscal::PedidoEmissaoCTe pedido{&this->d, QStringLiteral("00001"), QStringLiteral("1"), relogioEmissao};
    fiscal::ResultadoEmissaoCTe r = fiscal::EmitirCTe(pedido);
    EXPECT_EQ(r.desfecho, DesfechoCTe::Autorizado);
    EXPECT_EQ(r.avisos, fiscal::AvisosFiscais());
    EXPECT_TRUE(r.imprimirDACTE);
    EXPECT_EQ(r.qrCode, this->campo(QStringLiteral("QRCodeCTe")));
    EXPECT_EQ(this->campo(QStringLiteral("Impresso")), QStringLiteral("T"));
    const QByteArray ouro = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/cte/normal-duas-nfe.xml"));
    EXPECT_EQ(this->ler(QStringLiteral("Xml/") + K43 + QStringLiteral("-cte.xml")), ouro);
    EXPECT_EQ(this->respostas.textos(), QStringList());
    EXPECT_TRUE(this->impressos.isEmpty());
    // Authorised by now: another issue of what a window showed open is refused.
    EXPECT_THROW(fiscal::EmitirCTe(pedido), db::Stale);

    // The scripted library: each answer of the query, what it tells, what the row keeps.
    this->ajustar([](config::AjustesInstalacao& a) { a.BibliotecaCTe = QStringLiteral("Teste"); });
    using A = fiscal::AvisoFiscal;
    const struct {
        int consulta;
        DesfechoCTe desfecho;
        fiscal::AvisosFiscais avisos;
        const char* selo;
    } casos[] = {
        {105, DesfechoCTe::Pendente, {}, "Pendente"},
        {1000, DesfechoCTe::SemRespostaWS, {A::caixa(fiscal::MensagemSemRespostaWS, ui::TipoMensagem::Aviso)}, "Pendente"},
        {215, DesfechoCTe::Rejeitado, {A::caixa(QStringLiteral("Tente novamente...\n\nMotivo 215"), ui::TipoMensagem::Aviso)},
         "Não aprovada"},
        {100, DesfechoCTe::Autorizado, {}, "135230000000123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.consulta);
        this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, Impresso = 'F', ReciboNfe = NULL"));
        this->enviar(103);
        this->consultar(c.consulta);
        r = fiscal::EmitirCTe(pedido);
        EXPECT_EQ(r.desfecho, c.desfecho);
        EXPECT_EQ(r.avisos, c.avisos);
        EXPECT_EQ(r.imprimirDACTE, c.desfecho == DesfechoCTe::Autorizado);
        EXPECT_EQ(this->campo(QStringLiteral("Selo")), QString::fromUtf8(c.selo));
    }
    // A failed send is told first, and the query's outcome after it.
    this->exec(QStringLiteral("UPDATE Vendas SET Selo = NULL, Impresso = 'F', ReciboNfe = NULL"));
    this->roteiro->envios.push_back({.resultado = 999, .retornoWS = QStringLiteral("<erro/>"),
                                     .mensagem = QStringLiteral("Falha de conexão")});
    this->consultar(1001);
    r = fiscal::EmitirCTe(pedido);
    EXPECT_EQ(r.desfecho, DesfechoCTe::SemRespostaWS);
    EXPECT_EQ(r.avisos,
              (fiscal::AvisosFiscais{A::caixa(QStringLiteral("Falha na chamada do WS...\n\n999 - Falha de conexão\n\n"
                                                             "Conteúdo do retorno do WS: \n\n<erro/>"),
                                              ui::TipoMensagem::Erro),
                                     A::caixa(fiscal::MensagemSemRespostaWS, ui::TipoMensagem::Aviso)}));
    EXPECT_EQ(this->respostas.textos(), QStringList());
}

}
