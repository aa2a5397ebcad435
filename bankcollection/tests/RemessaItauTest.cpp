// Itaú 400-column remittance: whole files against hand-written ones (with
// and without the fine record, and the contract copy), what is refused, and
// other systems' Itaú files through the same check.
#include "bankcollection/Remessa.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "platform/testsupport/DadosTeste.h"

#include <gtest/gtest.h>

using namespace remessa;

namespace {

const QString kItau = QStringLiteral("BANCO ITAú S.A.");

QByteArray dadoRemessaItau(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/") + QString::fromLatin1(nome));
}

ContextoRemessa contextoItau(JanelaCobranca janela)
{
    ContextoRemessa c;
    c.janela = janela;
    c.hoje = QDate(2026, 12, 14);
    c.bancoConta = Banco::Itau;
    c.parametros.Operacao = QStringLiteral("03");
    c.parametros.Layout = QStringLiteral("CNAB400");
    c.conta.Operacao = QStringLiteral("03");
    c.conta.Agencia = QStringLiteral("0057");
    c.conta.CC = QStringLiteral("72192");
    c.conta.DGCC = QStringLiteral("1");
    c.conta.Carteira = QStringLiteral("109");
    c.conta.Cartorio = QStringLiteral("T");
    c.conta.DiasProtesto = QStringLiteral("5");
    c.conta.LayoutCobranca = QStringLiteral("CNAB400");
    c.empresa.RazaoSocial = QStringLiteral("Transportadora Exemplo Ltda");
    c.empresa.CGC = QStringLiteral("98.765.432/0001-10");
    return c;
}

// A company payer with a 14-character document and a stored nosso número
// at 2 % a month; a person payer without nosso número at 1 % (12,5 cents a
// day rounds to 12); a freight title whose document has a second client.
QList<TituloReceber> titulosItau()
{
    TituloReceber a;
    a.Chave2 = 1;
    a.Documento = QStringLiteral("nf-123456789ab");
    a.NossoNumero = QStringLiteral("12345678-9");
    a.Emissao = QDate(2026, 12, 1);
    a.Vencimento = QDate(2027, 1, 10);
    a.Valor = Currency::fromCents(123450);
    a.Taxa = 2;
    a.Nome = QStringLiteral("Açougue São João");
    a.CGC = QStringLiteral("12.345.678/0001-90");
    a.Endereco = QStringLiteral("Rua Ébano, 10");
    a.Bairro = QStringLiteral("Centro");
    a.CEP = QStringLiteral("12245-000");
    a.Cidade = QStringLiteral("São Paulo");
    a.UF = QStringLiteral("sp");

    TituloReceber b;
    b.Chave2 = 2;
    b.Documento = QStringLiteral("777");
    b.Emissao = QDate(2026, 12, 1);
    b.Vencimento = QDate(2027, 1, 15);
    b.Valor = Currency::fromCents(37500);
    b.Taxa = 1;
    b.Nome = QStringLiteral("Maria da Conceição");
    b.Pessoa = QStringLiteral("F");
    b.CGC = QStringLiteral("123.456.789-09");
    b.Endereco = QStringLiteral("Av. Brasil, 200");
    b.Bairro = QStringLiteral("Jardim");
    b.CEP = QStringLiteral("13010-000");
    b.Cidade = QStringLiteral("Campinas");
    b.UF = QStringLiteral("SP");

    TituloReceber d;
    d.Chave2 = 3;
    d.Documento = QStringLiteral("778");
    d.Emissao = QDate(2026, 12, 1);
    d.Vencimento = QDate(2027, 1, 20);
    d.Valor = Currency::fromCents(150);
    d.Nome = QStringLiteral("Cliente do Título");
    d.Endereco = QStringLiteral("Rua Um, 1");
    d.Bairro = QStringLiteral("Centro");
    d.CEP = QStringLiteral("11000-000");
    d.Cidade = QStringLiteral("Santos");
    d.UF = QStringLiteral("SP");
    d.Nome2 = QStringLiteral("Distribuidora Beta SA");
    d.Pessoa2 = QStringLiteral("J");
    d.CGC2 = QStringLiteral("11.222.333/0001-44");
    d.Endereco2 = QStringLiteral("Av. Paulista, 1000");
    d.Bairro2 = QStringLiteral("Bela Vista");
    d.CEP2 = QStringLiteral("01310-100");
    d.Cidade2 = QStringLiteral("São Paulo");
    d.UF2 = QStringLiteral("SP");
    return {a, b, d};
}

// The records as the run numbers them: each title moves the count by one
// plus the records the writer declares beyond the first.
QByteArray gerarItau(ContextoRemessa& c, const QList<TituloReceber>& titulos)
{
    auto escritor = EscritorPara(ReconhecerBanco(kItau), c.parametros.Layout, c.janela);
    if (!escritor) return "sem escritor";
    LinhasRemessa l;
    const QStringList recusas = EscreverRegistros(c, *escritor, titulos, l);
    if (!recusas.isEmpty()) throw RegistroFixo::Erro(recusas.join(u'\n'));
    const QStringList problemas = ValidarArquivo(l, escritor->Regra(c));
    if (!problemas.isEmpty()) return ("conferência: " + problemas.join(u'|')).toUtf8();
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

QString recusaItau(ContextoRemessa c, const QList<TituloReceber>& titulos)
{
    try {
        gerarItau(c, titulos);
    } catch (const RegistroFixo::Erro& e) {
        return e.mensagem();
    }
    return {};
}

}

TEST(RemessaItau, Cnab400ByteAByte)
{
    const struct {
        const char* arquivo;
        JanelaCobranca janela;
        double multa;
        const char* cartorio;
        const char* layoutConta;
    } casos[] = {
        // Fine of 2,5 %: a "22" record numbered right after each detail.
        {"itau_cnab400_multa.rem", JanelaCobranca::Receber, 2.5, "T", "CNAB400"},
        {"itau_cnab400.rem", JanelaCobranca::Receber, 0, "", "CNAB400"},
        // Contracts: 400 columns on a CNAB240 account, no fine record, the
        // key at 38, the first ten of the document, today's date, and the
        // title's own client even with a second one.
        {"itau_cnab400_contratos.rem", JanelaCobranca::Contratos, 2.5, "T", "CNAB240"},
        // The account's own CNAB240 chooses 240 columns whatever the dialog
        // says: P and Q per title numbered 1 to 6, counts of 8 records and
        // 3 titles, no fine record, the title's own client in Q.
        {"itau_cnab240.rem", JanelaCobranca::Receber, 2.5, "T", "CNAB240"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoItau(k.janela);
        c.empresa.PercentualMulta = k.multa;
        c.conta.Cartorio = QString::fromLatin1(k.cartorio);
        c.conta.LayoutCobranca = QString::fromLatin1(k.layoutConta);
        const QByteArray obtido = gerarItau(c, titulosItau());
        const QByteArray esperado = dadoRemessaItau(k.arquivo);
        EXPECT_EQ(obtido, esperado) << k.arquivo << "\n" << fixturacobranca::Diferenca(obtido, esperado);
        EXPECT_EQ(c.TotalValores, Currency::fromCents(123450 + 37500 + 150)) << k.arquivo;
    }
}

TEST(RemessaItau, CartorioFVaiComoNaoProtestar)
{
    ContextoRemessa c = contextoItau(JanelaCobranca::Receber);
    c.conta.Cartorio = QStringLiteral("F");
    const QList<QByteArray> l = gerarItau(c, titulosItau()).split('\n');
    ASSERT_GE(l.size(), 2);
    EXPECT_EQ(l[1].mid(156, 4), "1005");
}

// The 240-column file trailer: one batch at 18-23, every line of the file
// (this trailer included) at 24-29, no statement accounts at 30-35. A file
// whose trailer does not count its lines is refused by the writer's check.
TEST(RemessaItau, Cnab240TrailerDeArquivoContaAsLinhasDoArquivo)
{
    const struct {
        int titulos;
        const char* posicoes18a35;
    } casos[] = {
        // header, batch header, P and Q per title, batch trailer, file trailer
        {1, "000001000006000000"},
        {2, "000001000008000000"},
        {3, "000001000010000000"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoItau(JanelaCobranca::Receber);
        c.conta.LayoutCobranca = QStringLiteral("CNAB240");
        const QByteArray arquivo = gerarItau(c, titulosItau().mid(0, k.titulos));
        QList<QByteArray> l = arquivo.split('\n');
        ASSERT_EQ(l.takeLast(), QByteArray()) << k.titulos;
        ASSERT_EQ(l.size(), 2 * k.titulos + 4) << k.titulos << arquivo.constData();
        const QByteArray trailer = l.last().chopped(1);
        EXPECT_EQ(trailer.left(8), "34199999") << k.titulos;
        EXPECT_EQ(trailer.mid(17, 18), k.posicoes18a35) << k.titulos;
        EXPECT_EQ(trailer.mid(35), QByteArray(205, ' ')) << k.titulos;

        // The same file with the trailer counting the batch only.
        QByteArray errado = arquivo;
        errado.replace(arquivo.size() - 2 - 240 + 17, 18, "000001000000" + QByteArray::number(2 * k.titulos + 2).rightJustified(6, '0'));
        const RegraArquivo regra = EscritorPara(ReconhecerBanco(kItau), c.parametros.Layout, c.janela)->Regra(c);
        EXPECT_EQ(ValidarArquivo(arquivo, regra), QStringList()) << k.titulos;
        EXPECT_FALSE(ValidarArquivo(errado, regra).isEmpty()) << k.titulos;
    }
}

TEST(RemessaItau, ValoresQueNaoCabemSaoRecusados)
{
    const struct {
        const char* caso;
        std::function<void(ContextoRemessa&, QList<TituloReceber>&)> estragar;
        const char* apontado;
    } casos[] = {
        {"agência de 3", [](ContextoRemessa& c, auto&) { c.conta.Agencia = QStringLiteral("057"); }, "Agência"},
        {"conta de 6", [](ContextoRemessa& c, auto&) { c.conta.CC = QStringLiteral("721921"); }, "Conta corrente"},
        {"dígito vazio", [](ContextoRemessa& c, auto&) { c.conta.DGCC.clear(); }, "Dígito da conta"},
        {"carteira de 2", [](ContextoRemessa& c, auto&) { c.conta.Carteira = QStringLiteral("09"); }, "Carteira"},
        {"protesto de 100 dias", [](ContextoRemessa& c, auto&) { c.conta.DiasProtesto = QStringLiteral("100"); }, "Dias de protesto"},
        {"CNPJ da empresa sem dígitos", [](ContextoRemessa& c, auto&) { c.empresa.CGC = QStringLiteral("isento"); }, "CNPJ da empresa"},
        {"sem vencimento", [](ContextoRemessa&, QList<TituloReceber>& t) { t[1].Vencimento = QDate(); }, "Vencimento"},
        {"CNAB240 com carteira de letras", [](ContextoRemessa& c, auto&) {
             c.conta.LayoutCobranca = QStringLiteral("CNAB240");
             c.conta.Carteira = QStringLiteral("1A9");
         }, "Carteira"},
        {"CNAB240 com agência de 5", [](ContextoRemessa& c, auto&) {
             c.conta.LayoutCobranca = QStringLiteral("CNAB240");
             c.conta.Agencia = QStringLiteral("00057");
         }, "Agência"},
    };
    for (const auto& k : casos) {
        ContextoRemessa c = contextoItau(JanelaCobranca::Receber);
        QList<TituloReceber> t = titulosItau();
        k.estragar(c, t);
        EXPECT_TRUE(recusaItau(c, t).contains(QString::fromUtf8(k.apontado))) << k.caso << ": " << recusaItau(c, t).toStdString();
    }
}

TEST(RemessaItau, ArquivosDeOutrosSistemasPassamNaConferencia)
{
    // One marks the company by CPF ("101") and carries an older second
    // record; the other has the fine record after each detail. Both end
    // their records with LF only.
    const ContextoRemessa c = contextoItau(JanelaCobranca::Receber);
    const RegraArquivo regra = EscritorPara(ReconhecerBanco(kItau), QStringLiteral("CNAB400"), c.janela)->Regra(c);
    EXPECT_EQ(ValidarArquivo(dadoRemessaItau("remessa-itau-cnab400.rem"), regra, true), QStringList());
    EXPECT_EQ(ValidarArquivo(dadoRemessaItau("RemessaItau400Valido.rem"), regra, true), QStringList());
    ContextoRemessa c240 = contextoItau(JanelaCobranca::Receber);
    c240.conta.LayoutCobranca = QStringLiteral("CNAB240");
    const RegraArquivo regra240 = EscritorPara(ReconhecerBanco(kItau), QStringLiteral("CNAB400"), c240.janela)->Regra(c240);
    EXPECT_EQ(regra240.comprimento, 240);
    EXPECT_EQ(ValidarArquivo(dadoRemessaItau("RemessaItau240Valido.rem"), regra240, true), QStringList());
}
