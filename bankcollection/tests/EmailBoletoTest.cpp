// "Enviar email de cobrança" of the receivables list against a mail server
// in the test's own process (STARTTLS, a certificate made at run time): the
// message as the payer gets it, the slip's bar code inside the PDF, login
// only when asked, the titles passed over and the follow-up notes.
#define ZX_USE_UTF8
#include "bankcollection/EmailBoleto.h"
#include "bankcollection/DigitosBancarios.h"
#include "CodigoLidoTeste.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "core/AjustesInstalacao.h"
#include "platform/net/tests/ServidorSmtpTeste.h"
#include "platform/report/tests/Apoio.h"
#include "receivables/TabelasReceber.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace emissaoboleto;

namespace {

// The attachment of a message as sent: its bytes (base64 part after its name).
QByteArray AnexoDoEmail(const QByteArray& dados, const QByteArray& nome)
{
    // Gives an empty result when the name, the end of the part's headers or the closing boundary
    // is not found, so a caller's check on the first bytes fails cleanly.
    const qsizetype i = dados.indexOf("filename=\"" + nome + "\"");
    if (i < 0) return {};
    // The blank line after the file name ends the part's headers; the body starts four bytes
    // later, past both line breaks.
    const qsizetype corpo = dados.indexOf("\r\n\r\n", i);
    // The line break before the boundary's dashes belongs to the boundary, so the body ends in
    // front of it.
    const qsizetype fim = dados.indexOf("\r\n--", corpo + 4);
    if (corpo < 0 || fim < 0) return {};
    // The base64 text is wrapped in lines, whose breaks are taken out before decoding. The change
    // is made on the copy that mid returns, not on the message.
    return QByteArray::fromBase64(dados.mid(corpo + 4, fim - corpo - 4).replace("\r\n", ""));
}


}

TEST(EmailBoleto, DestinatariosENomeDoAnexo)
{
    QStringList recusados;
    EXPECT_EQ(DestinatariosEmailBoleto(u" a@cliente.com.br; b@cliente.com.br ,, mal@ ;c@x.com\r\nBcc: d@y.com"_qs, &recusados),
              (QStringList{u"a@cliente.com.br"_qs, u"b@cliente.com.br"_qs}));
    EXPECT_EQ(recusados.size(), 2);
    // The slash, the blank and the dots go and the digits stay, so a client code cannot lead the
    // file name into another folder.
    EXPECT_EQ(NomeAnexoBoleto(u"00/42 ../"_qs), u"Boleto0042.pdf");
    EmpresaCobranca e;
    e.Email = u"cobranca@aguia.com.br"_qs;
    e.Fantasia = u"Águia Cargas"_qs;
    TituloReceber t;
    t.Documento = u"4711-01"_qs;
    t.Valor = Currency::fromCents(123456);
    const net::MensagemEmail m = MensagemEmailBoleto(e, t, {u"x@y.com"_qs}, u"/tmp/a.pdf"_qs);
    EXPECT_EQ(m.assunto, u"Título em aberto - Águia Cargas");
    EXPECT_EQ(m.nomeRemetente, u"Águia Cargas");
    const QStringList corpo = m.corpo.split(u"\r\n"_qs);
    // The size is asserted first because the lines are then read by index up to 9.
    ASSERT_EQ(corpo.size(), 10);
    EXPECT_EQ(corpo[0], u"Prezado cliente, ");
    EXPECT_EQ(corpo[3], u"Consta em nossos registros um boleto em aberto no valor de R$ 1.234,56 de número 4711-01, "
                        u"favor providenciar devida regularização");
    EXPECT_EQ(corpo[5], u"Caso já tenha feito tal pagamento favor desconsiderar este email.");
    EXPECT_EQ(corpo[8], u"Att,");
    EXPECT_EQ(corpo[9], u"Águia Cargas");
}

template <class B>
class EmailBoletoBanco : public coreteste::BancoAplicacao<B> {
protected:
    EmailBoletoBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before anything uses the database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        perfil::Iniciar(0);
        // The password only in the test's own secrets file.
        net::DefinirArquivoSegredosUsuario(pasta.filePath(u"segredos.ini"_qs));
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", u"Transportadora Exemplo Ltda"_qs}, {"Fantasia", u"Águia Cargas"_qs},
                       {"Email", u"cobranca@aguia.com.br"_qs}, {"CGC", u"98.765.432/0001-10"_qs}});
        // Account 02 is not pre-printed and is the default bearer of titulo().
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", u"02"_qs}, {"Descricao", u"BRADESCO"_qs}, {"PreImpresso", u"F"_qs}, {"NN", 100},
                       {"Agencia", u"1234"_qs}, {"DGAgencia", u"5"_qs}, {"CC", u"0012345"_qs}, {"DGCC", u"6"_qs},
                       {"Carteira", u"09"_qs}});
        // Account 04 is pre-printed, so its títulos are passed over. NN starts at 100 so that a
        // test can see whether a number was used up.
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", u"04"_qs}, {"Descricao", u"BANCO DO BRASIL"_qs}, {"PreImpresso", u"T"_qs},
                       {"NN", 100}, {"Carteira", u"17"_qs}});
        // One field holds two addresses, so a single message must reach two recipients.
        cliente("00042", "fin@cliente.com.br; dir@cliente.com.br");
        ASSERT_TRUE(net::GravarSenhaEmailUsuario(u"s3nh@"_qs));
        // Server and port only have to be valid here, as enviar() replaces both with those of the
        // test server. Login, password and encryption go through as configured.
        ajustes->EMailSmtp = u"127.0.0.1"_qs;
        ajustes->EMailUserID = u"cobranca"_qs;
        ajustes->EMailPorta = u"587"_qs;
        ajustes->EMailAutenticar = u"Sim"_qs;
        ajustes->EMailSSL = u"Sim"_qs;
        ajustes.Aplicar();
    }
    void TearDown() override
    {
        // The secrets path is set outside the fixture and would otherwise still point into a
        // folder that is deleted with it.
        net::DefinirArquivoSegredosUsuario({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    void cliente(const char* codigo, const char* email)
    {
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QString::fromLatin1(codigo)}, {"Nome", u"Cliente Pagador S/A"_qs}, {"Tipo", u"J"_qs},
                       {"CGC", u"12.345.678/0001-90"_qs}, {"EMail", QString::fromLatin1(email)}, {"Taxa", 3.0}});
    }
    // Returns the Chave2 of the new row, read as the highest one in the table, which holds while
    // keys grow and nothing else inserts. An empty nossoNumero or a false cobranca leaves its
    // column out of the insert instead of writing a blank value.
    qint64 titulo(const char* documento, const char* nossoNumero, bool cobranca, const char* portador = "02",
                  const char* cliente = "00042")
    {
        bancoteste::Valores v{{"Chave", u"000700"_qs}, {"Documento", QString::fromLatin1(documento)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", QDate(2026, 12, 30)}, {"Valor", 150.0}, {"Valor2", 150.0},
                              {"VLOriginal", 150.0}, {"Portador", QString::fromLatin1(portador)}};
        if (*nossoNumero) v.insert(QStringLiteral("NossoNumero"), QString::fromLatin1(nossoNumero));
        if (cobranca) v.insert(QStringLiteral("Cobranca"), QDate(2026, 12, 2));
        this->inserir(QStringLiteral("CAReceber"), v);
        return this->valor(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber")).toLongLong();
    }
    int notas(qint64 chave2)
    {
        // A note's Chave1 holds the título's Chave2. The text is compared in full, so other kinds
        // of note are not counted.
        return this->valor(QStringLiteral("SELECT COUNT(*) FROM AcompanhamentoCobranca WHERE Chave1 = ? AND "
                                          "Historico = 'Enviado email de cobrança'"),
                           {chave2})
            .toInt();
    }
    // Each message goes to a server of its own, as each one is a new session.
    ResultadoEmailBoleto enviar(const QList<qint64>& titulos, const QString& servidor = u"127.0.0.1"_qs)
    {
        EmailBoleto e(this->d);
        // A fixed day between the billing date (2 December) and the due date (30 December) keeps
        // the result independent of the clock.
        e.hoje = QDate(2026, 12, 15);
        e.responsavel = u"MARIA"_qs;
        e.aviso = [this](const QString& t) { avisos << t; };
        e.erro = [this](const QString& t) { erros << t; };
        e.enviar = [this, servidor](const net::ConfiguracaoSmtp& cfg, const net::MensagemEmail& m) {
            smtpteste::ServidorSmtp s;
            // The configuration built by Executar is copied and only the server, port, certificate
            // authority and time limit are changed, so the login and encryption under test are the
            // ones it read from the settings.
            net::ConfiguracaoSmtp c = cfg;
            c.servidor = servidor;
            c.porta = s.porta();
            c.arquivoCA = s.arquivoCA();
            c.tempoLimiteSegundos = 20;
            // value(0) gives an empty name when there is no attachment, where an index would go
            // out of range.
            anexos << QFileInfo(m.anexos.value(0)).fileName();
            const QString erro = net::EnviarEmail(c, m);
            // The session is recorded even when sending failed, so recebidos has one entry per
            // attempt, and a test can check how far a refused one got.
            recebidos << s.Esperar();
            return erro;
        };
        return e.Executar(titulos);
    }
    QTemporaryDir pasta;
    config::InstalacaoTemporaria ajustes;
    // These lists grow over successive calls of enviar(); a test that runs it twice clears what it
    // wants to compare exactly.
    QStringList avisos, erros, anexos;
    QList<smtpteste::Recebido> recebidos;
};

TYPED_TEST_SUITE(EmailBoletoBanco, bancoteste::Todos);

TYPED_TEST(EmailBoletoBanco, TresTitulosUmSemNumeroDuasMensagensENotas)
{
    const qint64 a = this->titulo("101", "000000007711", true);
    // This título has a billing date but no nosso número; lacking one of the two is enough to be
    // passed over.
    const qint64 b = this->titulo("102", "", true);
    const qint64 c = this->titulo("103", "000000007722", true);
    const ResultadoEmailBoleto r = this->enviar({a, b, c});
    EXPECT_EQ(r.enviados, 2) << this->erros.join(u'|').toStdString() << this->avisos.join(u'|').toStdString();
    // A título passed over counts as not sent, not as an error; falhas is for messages whose
    // sending failed.
    EXPECT_EQ(r.naoEnviados, 1);
    EXPECT_EQ(r.falhas, 0);
    EXPECT_TRUE(this->avisos.contains(u"Título 102 não possue nosso número ou cobrança, não será enviado"_qs));
    EXPECT_EQ(r.mensagemFinal, u"E-mails de cobrança: 2 enviado(s), 1 não enviado(s), 0 com erro.");
    // The follow-up note is written only for títulos whose mail went out, so b has none.
    EXPECT_EQ(this->notas(a), 1);
    EXPECT_EQ(this->notas(b), 0);
    EXPECT_EQ(this->notas(c), 1);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Responsavel FROM AcompanhamentoCobranca WHERE Chave1 = ?"), {a}).toString(),
              u"MARIA");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Acompanhamento FROM CAReceber WHERE Chave2 = ?"), {a}).toString(), u"T");
    // The attachment is named after the client code, not the document, so both mails carry the
    // same file name.
    EXPECT_EQ(this->anexos, (QStringList{u"Boleto00042.pdf"_qs, u"Boleto00042.pdf"_qs}));

    ASSERT_EQ(this->recebidos.size(), 2);
    const smtpteste::Recebido& m = this->recebidos[0];
    EXPECT_TRUE(m.tls);
    // The login must come after the switch to TLS, or the password would cross the network in
    // clear text.
    EXPECT_FALSE(m.autenticouSemTls);
    EXPECT_EQ(m.usuario, u"cobranca");
    EXPECT_EQ(m.de, u"<cobranca@aguia.com.br>");
    EXPECT_EQ(m.para, (QStringList{u"<fin@cliente.com.br>"_qs, u"<dir@cliente.com.br>"_qs}));
    // Header text with accents travels as a base64 encoded word in UTF-8; the sender's address
    // stays plain outside it.
    EXPECT_TRUE(m.dados.contains("Subject: =?UTF-8?B?" + u"Título em aberto - Águia Cargas"_qs.toUtf8().toBase64() + "?="));
    EXPECT_TRUE(m.dados.contains("From: =?UTF-8?B?" + u"Águia Cargas"_qs.toUtf8().toBase64() + "?= <cobranca@aguia.com.br>"));
    EXPECT_TRUE(m.dados.contains("application/pdf"));

    // The PDF's bar code is the slip of its own title.
    const QByteArray pdf = AnexoDoEmail(m.dados, "Boleto00042.pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The PDF goes to a file because the page renderer takes a path; closing it writes out the
    // buffered bytes before it is read.
    const QString arquivo = this->pasta.filePath(u"lido.pdf"_qs);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    const QList<QImage> paginas = apoio::paginasDoPdf(arquivo, 300);
    ASSERT_FALSE(paginas.isEmpty());
    const std::optional<ContaCobranca> conta = LerContaCobranca(this->d.connection(), u"02"_qs);
    ASSERT_TRUE(conta);
    const std::optional<TituloReceber> t = LerTituloReceber(this->d, a);
    // The expected code is built from the stored account and título a, the first one sent, so a
    // slip mixed up with that of título c would not match.
    const DadosBoleto esperado = MontarBoleto(*conta, t->ParaBoleto(), t->Valor, t->Vencimento);
    EXPECT_EQ(fixturacobranca::CodigoITFLido(paginas[0]), esperado.CodigoBarras);
}

TYPED_TEST(EmailBoletoBanco, LoginSoComAutenticarSimETodosEnviados)
{
    this->ajustes->EMailAutenticar = u"Não"_qs;
    this->ajustes.Aplicar();
    const qint64 a = this->titulo("101", "000000007711", true);
    const ResultadoEmailBoleto r = this->enviar({a});
    ASSERT_EQ(r.enviados, 1) << this->erros.join(u'|').toStdString();
    ASSERT_EQ(this->recebidos.size(), 1);
    // The password is still in the secrets file, so empty user and password show that the setting
    // alone keeps the login from being made.
    EXPECT_TRUE(this->recebidos[0].usuario.isEmpty());
    EXPECT_TRUE(this->recebidos[0].senha.isEmpty());
    // When nothing was passed over or failed, the closing message is this plain one instead of the
    // three counts.
    EXPECT_EQ(r.mensagemFinal, u"Processo realizado com sucesso");
}

TYPED_TEST(EmailBoletoBanco, ServidorComOutroNomeRecusado)
{
    const qint64 a = this->titulo("101", "000000007711", true);
    // The name localhost reaches the same server, but its certificate does not carry that name.
    // The authority is the right one, so the name is the only reason to refuse.
    const ResultadoEmailBoleto r = this->enviar({a}, u"localhost"_qs);
    EXPECT_EQ(r.enviados, 0);
    EXPECT_EQ(r.falhas, 1);
    ASSERT_EQ(this->erros.size(), 1);
    EXPECT_TRUE(this->erros[0].startsWith(u"Ocorreu um erro ao tentar enviar Pedido por EMail.\rErro: ")) << this->erros[0].toStdString();
    // The error text is shown to the user and must not contain the password.
    EXPECT_FALSE(this->erros[0].contains(u"s3nh@"));
    // The server did see a session, but it ended before login and before any message data, and no
    // note was written.
    ASSERT_EQ(this->recebidos.size(), 1);
    EXPECT_TRUE(this->recebidos[0].dados.isEmpty());
    EXPECT_TRUE(this->recebidos[0].senha.isEmpty());
    EXPECT_EQ(this->notas(a), 0);
}

TYPED_TEST(EmailBoletoBanco, PassadosAdianteSemMudarNada)
{
    // A recipient with a line break, a title borne by a pre-printed
    // account, a port that is not a number.
    this->cliente("00077", "financeiro@cliente.com.br\r\nBcc: outro@x.com");
    const qint64 a = this->titulo("201", "000000007711", true, "02", "00077");
    const qint64 b = this->titulo("202", "000000007722", true, "04");
    const ResultadoEmailBoleto r = this->enviar({a, b});
    EXPECT_EQ(r.enviados, 0);
    EXPECT_EQ(r.naoEnviados, 2);
    // No session at all: both títulos are dropped before the sending function is called.
    EXPECT_TRUE(this->recebidos.isEmpty());
    EXPECT_TRUE(this->avisos.contains(u"Email não configurado corretamente"_qs));
    // Passing over a título of the pre-printed account must not use up a number, so NN is still
    // 100.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = '04'")).toInt(), 100);
    EXPECT_EQ(this->notas(a) + this->notas(b), 0);

    // "25a" must not be read as 25. As enviar() puts the real port in before sending, the bad
    // value can only be noticed earlier, when Executar checks the configuration.
    this->ajustes->EMailPorta = u"25a"_qs;
    this->ajustes.Aplicar();
    // Cleared so that the list can be compared as a whole: one error for the run, not one per
    // título.
    this->erros.clear();
    const ResultadoEmailBoleto p = this->enviar({b});
    EXPECT_TRUE(p.configuracaoInvalida);
    EXPECT_EQ(this->erros, QStringList{u"Configuração de e-mail inválida"_qs});
    EXPECT_TRUE(this->recebidos.isEmpty());
}
