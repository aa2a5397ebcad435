// "Imprimir duplicata / boleto" of the contracts window: the nine banks'
// nosso número and free field, the overdue rule without fine, the layout
// slip's numbers and bearer, the text slip's fee, stamp and form number,
// the cash drawer's duplicata and the PDF of the contract e-mail.
#define ZX_USE_UTF8
#include "bankcollection/BoletoContrato.h"
#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/CodigoBarras.h"
#include "bankcollection/DigitosBancarios.h"
#include "bankcollection/URel_Boleto.h"
#include "bankcollection/URel_DuplicataContratos.h"
#include "CodigoLidoTeste.h"
#include "FixturaCobranca.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Expect.h"
#include "platform/report/Report.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UContratos.h"

#include <QFile>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

using namespace emissaoboleto;

namespace {

// The expected free fields below are spelled out from these values: agency 1234, account 12345,
// digit 6. PreImpresso "F" selects the layout slip, and the counter of 100 supplies the new
// numbers. Changing a default here changes the literals in the tests.
ContaCobranca ContaContrato(const char* descricao, const char* carteira, qint64 nn = 100)
{
    ContaCobranca c;
    c.Operacao = QStringLiteral("02");
    c.Descricao = QString::fromUtf8(descricao);
    c.Agencia = QStringLiteral("1234");
    c.CC = QStringLiteral("12345");
    c.DGCC = QStringLiteral("6");
    c.Carteira = QString::fromLatin1(carteira);
    c.Convenio = QStringLiteral("1234567");
    c.PreImpresso = QStringLiteral("F");
    c.NN = nn;
    return c;
}

// The 25 digits of the bank's free field inside the bar code.
QString CampoLivreDe(const DadosBoleto& d) { return d.CodigoBarras.mid(19, 25); }

// An empty number asks the builder to make one from the account's counter; a given one is kept.
// The default bearer "02" matches the account's own code, and the due date of 20 December 2026
// enters some of the free fields.
DadosBoleto MontarContratoTeste(const ContaCobranca& c, const QString& nossoNumero = {},
                                const QString& portador = QStringLiteral("02"))
{
    return MontarBoletoContrato(c, {portador, nossoNumero, QDate(2026, 12, 1), QDate(2026, 12, 20)},
                                Currency::fromInt(100), QDate(2026, 12, 20));
}


// The check digit normally covers agency, account, carteira and number; carteira 112 leaves agency
// and account out. Carteira 109 runs alongside so that the exception cannot spread to the normal
// case.
TEST(BoletoContrato, ItauCarteira112DigitoSobreCarteiraENumero)
{
    struct Caso {
        const char* carteira;
        bool curto;   // digit over carteira + number only
    };
    for (const Caso& k : {Caso{"112", true}, Caso{"109", false}}) {
        const ContaCobranca c = ContaContrato("Banco Itaú S.A.", k.carteira);
        const DadosBoleto d = MontarContratoTeste(c);
        ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
        const QString z = QStringLiteral("00000100");
        // For 112 the digit is taken over "11200000100", for 109 over "12341234510900000100". The
        // account's own digit, 6, enters neither.
        const QString dv = Modulo10(k.curto ? c.Carteira + z : c.Agencia + c.CC + c.Carteira + z);
        EXPECT_EQ(d.NossoNumero, z + u'-' + dv) << k.carteira;
        // The 25 digits are carteira (3), number (8), check digit (1), agency 1234, account 12345,
        // account digit 6 and three zeros.
        EXPECT_EQ(CampoLivreDe(d), c.Carteira + z + dv + u"1234123456000"_qs) << k.carteira;
        EXPECT_EQ(d.NossoNumeroImpresso, c.Carteira + u'/' + d.NossoNumero);
    }
}

TEST(BoletoContrato, SantanderCarteiraComoGravada)
{
    // The free field must end in "0" and the three digits of the carteira just as the account
    // holds them; two values are tried so that a fixed one would be noticed.
    for (const char* carteira : {"102", "101"}) {
        const DadosBoleto d = MontarContratoTeste(ContaContrato("SANTANDER", carteira));
        ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
        EXPECT_EQ(d.CodigoBarras.left(3), u"033");
        EXPECT_TRUE(CampoLivreDe(d).endsWith(u"0"_qs + QString::fromLatin1(carteira))) << CampoLivreDe(d).toStdString();
        EXPECT_EQ(d.NossoNumero, u"000000000100-"_qs + Modulo11Santander(u"000000000100"_qs));
    }
}

TEST(BoletoContrato, CaixaConvenioDezEOnzeCaracteres)
{
    // The description mixes capitals with a lower-case "ô", so the bank has to be recognised
    // regardless of case.
    ContaCobranca curto = ContaContrato("CAIXA ECONôMICA FEDERAL", "24");
    curto.Convenio = QStringLiteral("1234567890");
    const DadosBoleto a = MontarContratoTeste(curto);
    ASSERT_TRUE(a.Erro.isEmpty()) << a.Erro.toStdString();
    // A ten-character agreement gives the carteira 24 and the counter padded to 15 digits,
    // "24000000000000100", followed by one check digit.
    const QString baseA = u"24"_qs + ZerosEsquerdaTexto(15, u"100"_qs);
    EXPECT_EQ(a.NossoNumero, baseA + Modulo11(baseA));
    // The printed form differs from the stored one by a dash set before the final digit.
    EXPECT_EQ(a.NossoNumeroImpresso, a.NossoNumero.chopped(1) + u'-' + a.NossoNumero.right(1));
    // The free field opens with the first seven characters of the agreement. Agency and account
    // would have given "1234123" instead.
    EXPECT_EQ(CampoLivreDe(a).left(7), u"1234567");

    // One character more in the agreement, eleven instead of ten, switches the number to the other
    // format; nothing else in the account changes.
    ContaCobranca longo = curto;
    longo.Convenio = QStringLiteral("12345678901");
    const DadosBoleto b = MontarContratoTeste(longo);
    ASSERT_TRUE(b.Erro.isEmpty()) << b.Erro.toStdString();
    // The long agreement's digit is taken over "9" and the number.
    EXPECT_EQ(b.NossoNumero, u"9000000100"_qs + Modulo11(u"9000000100"_qs));
    // Ten digits of the number, without its check digit, are followed by agency and agreement: 4 +
    // 11 = 15 characters, which fills the 25 places.
    EXPECT_EQ(CampoLivreDe(b), u"9000000100"_qs + (longo.Agencia + longo.Convenio).left(15));
}

TEST(BoletoContrato, NumeroGuardadoValeParaQualquerConta)
{
    // A Bradesco number printed on an Itaú account: kept, its first 8
    // characters in the Itaú free field.
    const QString bradesco = QStringLiteral("00000000077-P");
    // The bearer is "05" while the account is "02": a stored number is kept even when it came from
    // another account, so a título does not get a second number by being printed elsewhere.
    const ContaCobranca itau = ContaContrato("Banco Itaú S.A.", "109");
    const DadosBoleto d = MontarContratoTeste(itau, bradesco, QStringLiteral("05"));
    ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
    EXPECT_FALSE(d.NumeroNovo);
    EXPECT_EQ(d.NossoNumero, bradesco);
    // The first three digits of the free field are the carteira, so the number starts at position
    // 3.
    EXPECT_EQ(CampoLivreDe(d).mid(3, 8), bradesco.left(8));
}

TEST(BoletoContrato, BancosRecusados)
{
    // HSBC without a stored number, and a bank the contracts do not know.
    const DadosBoleto h = MontarContratoTeste(ContaContrato("HSBC", "CSB"));
    // The account has a counter, yet no number is made from it; for this bank the título must
    // already carry one.
    EXPECT_EQ(h.Erro, u"Título sem nosso número HSBC: boleto não emitido.");
    ContaCobranca hsbc = ContaContrato("HSBC", "CSB");
    hsbc.CC = QStringLiteral("123");
    const DadosBoleto h2 = MontarContratoTeste(hsbc, QStringLiteral("4711"));
    ASSERT_TRUE(h2.Erro.isEmpty()) << h2.Erro.toStdString();
    // With a three-digit account the parts are agency and account "1234123", the number padded to
    // 13 digits, "3546" and "2", 25 in total. "3546" is the due date: 20 December is day 354 of
    // 2026, followed by the year's last digit.
    EXPECT_EQ(CampoLivreDe(h2), u"1234123"_qs + u"0000000004711"_qs + u"3546"_qs + u"2"_qs);
    // A letter in the stored number must end in an error, because the bar code holds digits alone.
    const DadosBoleto x = MontarContratoTeste(hsbc, QStringLiteral("47A1"));
    EXPECT_FALSE(x.Erro.isEmpty());
    const DadosBoleto s = MontarContratoTeste(ContaContrato("SICOOB", "1"));
    // The check stops at the start of the message, so adding a bank to the list of accepted ones
    // does not break the test.
    EXPECT_TRUE(s.Erro.startsWith(u"Banco não suportado para boleto: SICOOB. Bancos aceitos: "_qs)) << s.Erro.toStdString();
}

TEST(BoletoContrato, VencidoSemMultaPelaRegraDaSegunda)
{
    // The first date is the due date and the second the day of printing; the amount expected is in
    // cents, for a título of R$ 1.000,00.
    struct Caso {
        QDate vencimento, hoje;
        bool vencido;
        qint64 centavos;
    };
    // 2026-12-12 is a Saturday, 12-11 a Friday, 12-14 a Monday.
    const Caso casos[] = {
        {QDate(2026, 12, 12), QDate(2026, 12, 14), false, 100000},
        {QDate(2026, 12, 11), QDate(2026, 12, 14), true, 100000 + 300},   // 3 days of 3 %/month
        {QDate(2026, 12, 14), QDate(2026, 12, 15), true, 100000 + 100},   // the day before, on a Tuesday
        {QDate(2026, 12, 15), QDate(2026, 12, 15), false, 100000},
    };
    for (const Caso& k : casos) {
        // The rate is 3 % a month and the fine 0. A month counts as 30 days, so one day costs 0,1
        // % of R$ 1.000,00, which is R$ 1,00, and three days cost R$ 3,00.
        const ValorVencimento v =
            ValorDoBoleto(VarianteContrato(), Currency::fromInt(1000), k.vencimento, 3.0, 0, k.hoje);
        EXPECT_EQ(v.atualizado, k.vencido) << k.vencimento.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(v.valor, Currency::fromCents(k.centavos)) << k.vencimento.toString(Qt::ISODate).toStdString();
        // An overdue slip is given today as its due date, to go with the amount recalculated for
        // today; otherwise the due date stays as stored.
        EXPECT_EQ(v.vencimento, k.vencido ? k.hoje : k.vencimento);
    }
    // Taxa 0: an overdue slip keeps its amount.
    EXPECT_EQ(ValorDoBoleto(VarianteContrato(), Currency::fromInt(1000), QDate(2026, 12, 1), 0, 0, QDate(2026, 12, 15)).valor,
              Currency::fromInt(1000));
}

TEST(BoletoContrato, PagadorPorPessoaEInstrucoes)
{
    const EmpresaCobranca e = fixturacobranca::Empresa();
    // The person type decides the label before the number, "CNPJ" for J and "CPF" for F; the
    // number itself comes from the same field in both cases.
    for (const char* pessoa : {"F", "J"}) {
        TituloReceber t = fixturacobranca::TituloPadrao();
        t.Pessoa = QString::fromLatin1(pessoa);
        // With no interest rate the daily-interest line disappears, which leaves the company's
        // three messages alone in the instructions.
        t.Taxa = 0;
        const ContaCobranca c = ContaContrato("BRADESCO", "09");
        // Amount and due date are set by hand and marked as not overdue, so the printing date
        // further down has no influence on them.
        const ValorVencimento vv{t.Valor, t.Vencimento, false};
        const DadosBoleto d = MontarBoletoContrato(c, t.ParaBoleto(), vv.valor, vv.vencimento);
        ASSERT_TRUE(d.Erro.isEmpty()) << d.Erro.toStdString();
        TFRel_Boleto rel;
        ASSERT_TRUE(PreencherBoleto(rel, VarianteContrato(), d, c, e, ImpressoDoTitulo(t, vv), QDate(2024, 4, 1)));
        const QString doc = (t.Pessoa == u"J" ? u"CNPJ: "_qs : u"CPF: "_qs) + t.CGC;
        // The payer appears twice on the slip with different spacing: seven blanks before the
        // document number here, one in the second label.
        EXPECT_EQ(rel.Rotulo(u"qrlSacado"_qs).caption, t.Cliente + u' ' + t.Nome + QString(7, u' ') + doc);
        EXPECT_EQ(rel.Rotulo(u"qrlSacado1"_qs).caption, t.Cliente + u' ' + t.Nome + u' ' + doc);
        EXPECT_EQ(rel.Rotulo(u"qrlCedente"_qs).caption, e.RazaoSocial);
        EXPECT_EQ(rel.Rotulo(u"qrlCedente1"_qs).caption, e.RazaoSocial + u" - "_qs + e.CGC);
        // Taxa 0 and no fine: only the company's messages.
        EXPECT_EQ(rel.Linhas(u"qrmInstrucoes"_qs), (QStringList{e.MensDuplicata1, e.MensDuplicata2, e.MensDuplicata3}));
    }
    // With interest and a fine: the daily amount as a plain number.
    EmpresaCobranca multa = e;
    multa.PercentualMulta = 2;
    TituloReceber t = fixturacobranca::TituloPadrao();
    t.Taxa = 3;
    const QStringList l = Instrucoes(VarianteContrato(), Banco::Itau, multa, Currency::fromInt(1000), 3, 2);
    ASSERT_GE(l.size(), 2);
    // 2 % of R$ 1.000,00 is R$ 20,00, and 3 % a month is R$ 1,00 a day. The fine line comes first
    // and the interest line second.
    EXPECT_EQ(l[0], u"Após o vencimento cobrar R$ 20,00 de multa");
    EXPECT_EQ(l[1], u"Apos o vencimento cobrar 1,00 ao dia");
    EXPECT_EQ(l.last(), u"(Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente)");
}

// The text slips of the pre-printed forms, byte for byte.
TEST(BoletoContrato, TextoPreImpressoPorBanco)
{
    struct Caso {
        const char* banco;
        const char* arquivo;
    };
    const Caso casos[] = {{"BANCO DO BRASIL", "contrato-bb.prn"},     {"UNIBANCO", "contrato-unibanco.prn"},
                          {"BBV BANCO", "contrato-bbv.prn"},           {"BRADESCO", "contrato-bradesco.prn"},
                          {"BANCO REAL", "contrato-real.prn"},         {"BR BANCO MERCANTIL SA", "contrato-mercantil.prn"},
                          {"BANCO ITAú S.A.", "contrato-itau.prn"},    {"BANCO SAFRA S. A.", "contrato-safra.prn"}};
    // One título is used for the eight banks, so differences between the expected files come from
    // the banks' forms. The amount, R$ 1.002,50, is that of a R$ 1.000,00 contract with a fee of
    // R$ 2,50 included.
    const TituloReceber t = fixturacobranca::TituloPadrao();
    BoletoTextoTitulo bt = BoletoTextoDoTitulo(t);
    bt.Documento = QStringLiteral("C0001");
    bt.Valor = Currency::fromCents(100250);
    bt.TaxaJuros = 3;
    for (const Caso& k : casos) {
        // The printer reset and the blank line are sent before the slip because the comparison is
        // byte for byte and the expected files contain them.
        const QByteArray obtido = fixturacobranca::Impresso([&](ImpressaoTexto& s) {
            s.CondensadoDesliga();
            s.LinhaEmBranco();
            // The bank goes through the name lookup, so a description that is no longer recognised
            // also shows up as a difference in the bytes.
            BoletoTextoTitulos(s, ReconhecerBanco(QString::fromUtf8(k.banco)), fixturacobranca::Empresa(), bt,
                               QDate(2024, 4, 2));
        });
        const QByteArray esperado = fixturacobranca::Esperado(k.arquivo);
        EXPECT_EQ(obtido, esperado) << k.banco << "\n" << fixturacobranca::Diferenca(obtido, esperado);
    }
}

// ---------------------------------------------------------------- the whole run

class SaidaContrato : public SaidaCobranca {
public:
    bool Imprimir(report::Report& r, QString* erro) override
    {
        // The simulated failure is limited to the layout slip; a duplicata still goes out while
        // the flag is set.
        if (falharLeiaute && dynamic_cast<TFRel_Boleto*>(&r)) {
            if (erro) *erro = QStringLiteral("Impressora desligada.");
            return false;
        }
        // The report has to be prepared before its text can be read. A slip also has its bar code
        // read back from the page, so the tests check what a scanner would see and not just the
        // value computed.
        r.prepare();
        folhas << r.textLines().join(u'\n');
        if (dynamic_cast<TFRel_Boleto*>(&r)) codigos << fixturacobranca::CodigoITFLido(r);
        if (auto* d = dynamic_cast<TFRel_DuplicataContratos*>(&r)) comLogo << (d->QRImagem() != nullptr);
        return true;
    }
    bool ExportarPdf(report::Report& r, const QString& caminho, QString* erro) override
    {
        pdfs << caminho;
        // The call goes on to the real export, so the file exists afterwards and can be looked
        // for.
        return SaidaCobranca::ExportarPdf(r, caminho, erro);
    }
    bool Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma) override
    {
        // The port is noted before the simulated failure, the text after it: a failed write leaves
        // a port but no text.
        portas << porta;
        if (falharTexto) return false;
        textos << fixturacobranca::Impresso(forma);
        return true;
    }
    // These lists do not run in parallel: every printed report adds a page, while a bar code is
    // added for slips and a logo flag for duplicatas.
    QStringList folhas, codigos, portas, pdfs;
    QList<bool> comLogo;
    QList<QByteArray> textos;
    bool falharTexto = false;
    bool falharLeiaute = false;
};

// The fixture sets up one account per path through the routine and a single overdue título. Each
// test then runs the whole routine against the database, and the helpers read back what was
// stored.
template <class B>
class BoletoContratoBanco : public coreteste::BancoAplicacao<B> {
protected:
    BoletoContratoBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The profile is kept outside the fixture, so it is reset at both ends to keep one test's
        // state out of another.
        perfil::Iniciar(0);
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", u"Transportadora Exemplo Ltda"_qs}, {"CGC", u"98.765.432/0001-10"_qs},
                       {"TaxaBoleto", 2.5}, {"PercentualMulta", 2.0}, {"MensDuplicata1", u"Não receber após 30 dias"_qs}});
        // Gives an account its common fields and a counter of 100, then adds the fields that
        // belong to the bank.
        const auto operacao = [&](const char* op, const char* descricao, const char* preImpresso, QVariantMap extra) {
            bancoteste::Valores v{{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromUtf8(descricao)},
                                  {"PreImpresso", QString::fromLatin1(preImpresso)}, {"NN", 100}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("Operacoes"), v);
        };
        // Account 01 is the cash drawer, 02 and 03 print layout slips, 04 uses pre-printed forms,
        // 06 lacks the carteira, and 07 belongs to a bank the slips do not support.
        operacao("01", "CAIXA", "F", {{"Carteira", u"1"_qs}});
        operacao("02", "BRADESCO", "F",
                 {{"Agencia", u"1234"_qs}, {"DGAgencia", u"5"_qs}, {"CC", u"0012345"_qs}, {"DGCC", u"6"_qs},
                  {"Carteira", u"09"_qs}});
        operacao("03", "Banco Itaú S.A.", "F",
                 {{"Agencia", u"1234"_qs}, {"CC", u"12345"_qs}, {"DGCC", u"6"_qs}, {"Carteira", u"109"_qs}});
        operacao("04", "BANCO DO BRASIL", "T", {{"Agencia", u"2145"_qs}, {"CC", u"5451442"_qs}, {"Carteira", u"17"_qs}});
        operacao("06", "BRADESCO", "F", {{"Agencia", u"1234"_qs}, {"CC", u"0012345"_qs}});
        operacao("07", "SICOOB", "F", {{"Agencia", u"3069"_qs}, {"CC", u"1234"_qs}, {"Carteira", u"1"_qs}});
        // Inserted without the helper because this account must have no counter: the helper would
        // set NN to 100, and a test relies on it being null.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", u"05"_qs}, {"Descricao", u"UNIBANCO"_qs},
                                                    {"PreImpresso", u"T"_qs}, {"Carteira", u"1"_qs}});
        // The client's Taxa of 3 % a month is the source of the daily R$ 1,00 in the tests. The
        // address that goes on the slip sits in Banco2, RefPessoal1, RefPessoal2, AG2 and CC2.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", u"00042"_qs}, {"Nome", u"Cliente Contratante S/A"_qs}, {"Tipo", u"J"_qs},
                       {"CGC", u"12.345.678/0001-90"_qs}, {"Inscricao", u"123.456"_qs}, {"Taxa", 3.0},
                       {"Banco2", u"Rua da Cobrança, 10"_qs}, {"RefPessoal1", u"Savassi"_qs},
                       {"RefPessoal2", u"Belo Horizonte"_qs}, {"AG2", u"MG"_qs}, {"CC2", u"30140-000"_qs}});
        // Due Friday 2026-12-11, printed on Monday 12-14: three days overdue.
        a = titulo("C0001", 100000, QDate(2026, 12, 11));
    }
    void TearDown() override
    {
        perfil::Iniciar(0);
        coreteste::BancoAplicacao<B>::TearDown();
    }
    qint64 titulo(const char* documento, qint64 centavos, QDate vencimento)
    {
        this->inserir(QStringLiteral("Contratos"),
                      {{"Chave", u"00001"_qs}, {"Documento", QString::fromLatin1(documento)}, {"Cliente", u"00042"_qs},
                       {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", vencimento}, {"Valor", double(centavos) / 100},
                       {"Servico", u"MANUT"_qs}});
        // The newest row is found as the highest Chave2, which holds as long as the keys grow and
        // nothing else inserts contracts in between.
        return this->valor(QStringLiteral("SELECT MAX(Chave2) FROM Contratos")).toLongLong();
    }
    QString campo(qint64 chave2, const char* coluna)
    {
        // A column name cannot be a bound parameter, so it is put into the text of the query;
        // callers pass literals. The value is trimmed because the column may be padded.
        return this->valor(QStringLiteral("SELECT %1 FROM Contratos WHERE Chave2 = %2").arg(QLatin1String(coluna)).arg(chave2))
            .toString()
            .trimmed();
    }
    qint64 nn(const char* op)
    {
        // A null counter reads as 0 here, so a test that needs to tell null from zero has to query
        // the column itself.
        return qint64(this->valor(QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = '%1'").arg(QLatin1String(op)))
                          .toDouble());
    }
    int auditoria()
    {
        // Counts the logged edits of contracts. A run that leaves the título unchanged adds none,
        // which is how the tests tell a rewrite from no write.
        return this->valor(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Contratos' AND Operacao = 'Editando'"))
            .toInt();
    }
    // The code is copied into the hook, while the dialog count and the messages go to the fixture,
    // so the returned object must not outlive it. An empty code plays the clerk who cancels.
    EmissaoBoletoContratoBanco emissao(const char* op)
    {
        EmissaoBoletoContratoBanco e(saida, &this->d);
        e.hoje = QDate(2026, 12, 14);
        const QString conta = QString::fromLatin1(op);
        e.escolherConta = [this, conta](QWidget*) -> std::optional<QString> {
            ++dialogos;
            if (conta.isEmpty()) return std::nullopt;
            return conta;
        };
        e.aviso = [this](const QString& t) { avisos << t; };
        e.erro = [this](const QString& t) { erros << t; };
        e.pastaLogos = [] { return QString(); };
        e.logoComprovante = [] { return u"Vazio"_qs; };
        return e;
    }
    ResultadoBoletoContrato emitir(const char* op, qint64 chave2, const QString& impressora = u"LPT9"_qs)
    {
        // Each call builds a new object, so what carries over from one print to the next is the
        // database and the recorded output, not the routine's own state.
        EmissaoBoletoContratoBanco e = emissao(op);
        return e.Executar(this->d, chave2, std::nullopt, impressora);
    }
    qint64 a = 0;
    int dialogos = 0;
    SaidaContrato saida;
    QStringList avisos, erros;
};

TYPED_TEST_SUITE(BoletoContratoBanco, bancoteste::Todos);

TYPED_TEST(BoletoContratoBanco, LeiauteGuardaNumeroEAvancaContadorEmCadaImpressao)
{
    const ResultadoBoletoContrato r = this->emitir("02", this->a);
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // The number is the counter in 11 digits, but its check digit also covers the carteira, "09"
    // before "00000000100".
    const QString nossoNumero = u"00000000100-"_qs + Modulo11Bradesco(u"0900000000100"_qs);
    EXPECT_EQ(r.nossoNumero, nossoNumero);
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), nossoNumero);
    EXPECT_EQ(this->campo(this->a, "Portador"), u"02");
    EXPECT_TRUE(this->campo(this->a, "Cobranca").isEmpty());   // only the remittance stamps it
    EXPECT_EQ(this->nn("02"), 101);
    // Number and bearer are written in one edit, hence a single log entry.
    EXPECT_EQ(this->auditoria(), 1);
    ASSERT_EQ(this->saida.codigos.size(), 1);
    // The code read from the printed page must equal the one the routine returned.
    EXPECT_EQ(this->saida.codigos[0], r.codigoBarras);
    // Three days of 3 % a month, no fine; due date and factor of the Monday.
    EXPECT_EQ(r.codigoBarras.mid(9, 10), u"0000100300");
    // The factor is that of Monday the 14th, the day of printing, not of the stored due date,
    // Friday the 11th.
    EXPECT_EQ(r.codigoBarras.mid(5, 4), QString::number(*FatorVencimento(QDate(2026, 12, 14))));
    const QString folha = this->saida.folhas[0];
    EXPECT_TRUE(folha.contains(u"00042 Cliente Contratante S/A       CNPJ: 12.345.678/0001-90")) << folha.toStdString();
    // The fine is worked out on the original amount: 2 % of R$ 1.000,00 is R$ 20,00, where the
    // updated R$ 1.003,00 would have given R$ 20,06.
    EXPECT_TRUE(folha.contains(u"Após o vencimento cobrar R$ 20,00 de multa"));
    EXPECT_TRUE(folha.contains(u"Apos o vencimento cobrar 1,00 ao dia"));
    EXPECT_TRUE(folha.contains(u"09/"_qs + nossoNumero));

    // Again on the same account: the number stays, the counter advances.
    const ResultadoBoletoContrato r2 = this->emitir("02", this->a);
    ASSERT_TRUE(r2.impresso);
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), nossoNumero);
    // Same título, same day, same number: the bar code must not change, although the counter moves
    // from 101 to 102.
    EXPECT_EQ(r2.codigoBarras, r.codigoBarras);
    EXPECT_EQ(this->nn("02"), 102);
    EXPECT_EQ(this->auditoria(), 1);   // nothing changed in the title

    // On an Itaú account: the Bradesco number is kept, the bearer changes.
    const ResultadoBoletoContrato r3 = this->emitir("03", this->a);
    ASSERT_TRUE(r3.impresso) << r3.erro.toStdString();
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), nossoNumero);
    EXPECT_EQ(this->campo(this->a, "Portador"), u"03");
    // The free field starts at position 19 and its first three digits are the carteira, so the
    // number is found from position 22.
    EXPECT_EQ(r3.codigoBarras.mid(22, 8), nossoNumero.left(8));
    // This account's counter advances although the number it offered was not used.
    EXPECT_EQ(this->nn("03"), 101);
    EXPECT_EQ(this->dialogos, 3);
}

// A layout slip that does not go out: a new number stays with the title
// (its next slip prints it again), the counter step of a reprint goes back.
TYPED_TEST(BoletoContratoBanco, LeiauteQueFalhaDevolveOContadorDaReimpressao)
{
    this->saida.falharLeiaute = true;
    // First print of an unnumbered título: the number is stored and the counter moved to 101
    // before the printer fails, and both remain.
    const ResultadoBoletoContrato f = this->emitir("02", this->a);
    EXPECT_FALSE(f.impresso);
    EXPECT_EQ(f.erro, u"Impressora desligada.");
    const QString nossoNumero = this->campo(this->a, "NossoNumero");
    EXPECT_TRUE(nossoNumero.startsWith(u"00000000100-")) << nossoNumero.toStdString();
    EXPECT_EQ(this->nn("02"), 101);
    // The título has its number now, so this run is a reprint. Its counter step is given back when
    // the printer fails, and the counter stays at 101.
    const ResultadoBoletoContrato f2 = this->emitir("02", this->a);
    EXPECT_FALSE(f2.impresso);
    EXPECT_EQ(this->nn("02"), 101);
    this->saida.falharLeiaute = false;
    const ResultadoBoletoContrato r = this->emitir("02", this->a);
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // The successful print carries the number given at the first failure, and this time the step
    // to 102 stands.
    EXPECT_EQ(r.nossoNumero, nossoNumero);
    EXPECT_EQ(this->nn("02"), 102);
    EXPECT_EQ(this->erros, (QStringList{u"Impressora desligada."_qs, u"Impressora desligada."_qs}));
}

TYPED_TEST(BoletoContratoBanco, RecusasNaoGravamNada)
{
    // Cancelled dialog, no carteira, an unknown bank.
    EXPECT_FALSE(this->emitir("", this->a).impresso);
    // A missing carteira produces a notice, an unknown bank an error. Cancelling produces neither,
    // which the exact comparison of the list of notices confirms.
    EXPECT_FALSE(this->emitir("06", this->a).impresso);
    EXPECT_EQ(this->avisos, QStringList{u"Favor preencher a carteira no cadastro de operações financeiras."_qs});
    EXPECT_FALSE(this->emitir("07", this->a).impresso);
    ASSERT_EQ(this->erros.size(), 1);
    EXPECT_TRUE(this->erros[0].startsWith(u"Banco não suportado para boleto: SICOOB. Bancos aceitos: "_qs));
    EXPECT_TRUE(this->campo(this->a, "NossoNumero").isEmpty());
    EXPECT_TRUE(this->campo(this->a, "Portador").isEmpty());
    EXPECT_EQ(this->nn("07"), 100);
    // An empty log shows that the título was not even rewritten with the same values.
    EXPECT_EQ(this->auditoria(), 0);
    EXPECT_TRUE(this->saida.folhas.isEmpty());
}

TYPED_TEST(BoletoContratoBanco, TextoTaxaUmaVezCarimboENumeroDoFormulario)
{
    // The window's default "c:\" is no printer.
    EXPECT_FALSE(this->emitir("04", this->a, u"c:\\"_qs).impresso);
    EXPECT_EQ(this->avisos, QStringList{u"Impressora de boletos não configurada"_qs});
    // The printer is checked before the fee is added, so a refusal leaves the amount at R$
    // 1.000,00.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = %1").arg(this->a)).toDouble(), 1000);

    const ResultadoBoletoContrato r = this->emitir("04", this->a);
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // The company's fee of R$ 2,50 is added to the stored amount, and TaxaBoletoIncluida records
    // that it is in, so that a later print does not add it again.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = %1").arg(this->a)).toDouble(), 1002.5);
    EXPECT_EQ(this->campo(this->a, "TaxaBoletoIncluida"), u"T");
    EXPECT_EQ(this->campo(this->a, "Portador"), u"04");
    // A text slip stamps the charge date with the day of printing, whereas the layout slip leaves
    // it empty.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cobranca FROM Contratos WHERE Chave2 = %1").arg(this->a)).toDate(),
              QDate(2026, 12, 14));
    // A Banco do Brasil form's number is only the form's: no nosso número
    // (the bank's entry confirmation brings it); the contract's own number stays.
    EXPECT_EQ(r.nossoNumero, u"100");
    EXPECT_TRUE(this->campo(this->a, "NossoNumero").isEmpty());
    EXPECT_EQ(this->campo(this->a, "Documento"), u"C0001");
    EXPECT_EQ(this->nn("04"), 101);
    ASSERT_EQ(this->saida.textos.size(), 1);
    EXPECT_EQ(this->saida.portas.last(), u"LPT9");
    // 0x12 is the printer control that ends condensed print; it comes first so that the form does
    // not inherit the mode of the previous job.
    EXPECT_TRUE(this->saida.textos[0].startsWith("\x12"));
    // The paper must show the amount with the fee, the same one now stored in the título.
    EXPECT_TRUE(this->saida.textos[0].contains("R$ 1.002,50"));

    // Printed again: the fee is not added twice.
    ASSERT_TRUE(this->emitir("04", this->a).impresso);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = %1").arg(this->a)).toDouble(), 1002.5);
    EXPECT_EQ(this->nn("04"), 102);

    // An account without counter: bearer and stamp only.
    const qint64 b = this->titulo("C0002", 5000, QDate(2027, 1, 10));
    // The account has no counter to take a form number from; the slip must print nonetheless, and
    // the counter must stay null and not become 1.
    ASSERT_TRUE(this->emitir("05", b).impresso);
    EXPECT_EQ(this->campo(b, "Portador"), u"05");
    EXPECT_TRUE(this->campo(b, "NossoNumero").isEmpty());
    EXPECT_EQ(this->campo(b, "Documento"), u"C0002");
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = '05'")).isNull());

    // A write that fails keeps the fee and nothing else.
    const qint64 c = this->titulo("C0003", 5000, QDate(2027, 1, 10));
    this->saida.falharTexto = true;
    EXPECT_FALSE(this->emitir("04", c).impresso);
    // The fee is stored before the port is written to, so it survives the failure: 50,00 + 2,50 =
    // 52,50. Bearer, charge date and counter follow a successful write and are unchanged here.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = %1").arg(c)).toDouble(), 52.5);
    EXPECT_TRUE(this->campo(c, "Portador").isEmpty());
    EXPECT_TRUE(this->campo(c, "Cobranca").isEmpty());
    EXPECT_EQ(this->nn("04"), 102);
}

// Two workstations print the same contract's slip: the other one prints it
// after this one read the título, which this one then finds numbered; it
// prints nothing, and the título keeps the one number the other's slip carries.
TYPED_TEST(BoletoContratoBanco, DuasEstacoesNaoDaoDoisNumerosAoTitulo)
{
    // A second connection to the same database, with an output of its own, plays the other
    // workstation.
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    SaidaContrato saidaOutra;
    ResultadoBoletoContrato daOutra;
    EmissaoBoletoContratoBanco e = this->emissao("02");
    // The account dialog opens after the título has been read and before anything is written.
    // Running the other station's whole print inside this hook puts it at the critical moment
    // without threads.
    e.escolherConta = [&](QWidget*) {
        EmissaoBoletoContratoBanco o(saidaOutra, outra.get());
        o.hoje = QDate(2026, 12, 14);
        o.escolherConta = [](QWidget*) { return std::optional<QString>(u"02"_qs); };
        o.aviso = o.erro = [](const QString&) {};
        o.pastaLogos = [] { return QString(); };
        daOutra = o.Executar(*outra, this->a, std::nullopt, u"LPT9"_qs);
        return std::optional<QString>(u"02"_qs);
    };
    const ResultadoBoletoContrato esta = e.Executar(this->d, this->a, std::nullopt, u"LPT9"_qs);
    ASSERT_TRUE(daOutra.impresso) << daOutra.erro.toStdString();
    EXPECT_FALSE(esta.impresso);
    // This run stops with the database layer's message for a record changed in the meantime, and
    // no page of it may exist.
    EXPECT_EQ(esta.erro, db::staleMessage());
    EXPECT_TRUE(this->saida.folhas.isEmpty());
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), daOutra.nossoNumero);
    // One step from 100, that of the other station: the refused run must not leave a gap in the
    // sequence.
    EXPECT_EQ(this->nn("02"), 101);
}

// A form whose number is the bank's, in the bank's form (Safra's eight
// digits and their check digit), numbers the título, once: a second form
// of the same título keeps the first's number.
TYPED_TEST(BoletoContratoBanco, FormularioDoSafraNumeraOTituloUmaVez)
{
    this->inserir(QStringLiteral("Operacoes"), {{"Operacao", u"08"_qs}, {"Descricao", u"Banco Safra S. A."_qs},
                                                {"PreImpresso", u"T"_qs}, {"NN", 100}, {"Carteira", u"1"_qs}});
    const ResultadoBoletoContrato r = this->emitir("08", this->a);
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // The function returns the eight digits together with their check digit, so its result is
    // compared with the complete number.
    const QString safra = Modulo11Safra(u"00000100"_qs);
    EXPECT_EQ(r.nossoNumero, safra);
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), safra);
    const ResultadoBoletoContrato s = this->emitir("08", this->a);
    ASSERT_TRUE(s.impresso) << s.erro.toStdString();
    // The second form takes the next counter value, 101, and shows it on paper, while the título
    // keeps the number made from 100.
    EXPECT_EQ(s.nossoNumero, Modulo11Safra(u"00000101"_qs));
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), safra);
    EXPECT_EQ(this->nn("08"), 102);
}

TYPED_TEST(BoletoContratoBanco, DuplicataDoCaixaNaoGrava)
{
    // The description "CAIXA" stands for the cash drawer, not a bank, so the paper is a duplicata
    // without number or bar code.
    const ResultadoBoletoContrato r = this->emitir("01", this->a);
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    EXPECT_EQ(r.papel, ResultadoBoletoContrato::Papel::Duplicata);
    ASSERT_EQ(this->saida.folhas.size(), 1);
    const QString folha = this->saida.folhas[0];
    EXPECT_TRUE(folha.contains(u"Emissão: 01/12/2026")) << folha.toStdString();
    // The space for the daily amount stays blank, though the client has a rate of 3 %.
    EXPECT_TRUE(folha.contains(u"Apos o vencimento cobrar            ao dia."));
    // The amount is the stored one: the título is three days overdue, but the duplicata adds no
    // interest.
    EXPECT_TRUE(folha.contains(u"1.000,00"));
    EXPECT_TRUE(folha.contains(u"Cliente Contratante S/A"));
    // The logo hook answers "Vazio", which must leave the duplicata without an image.
    EXPECT_EQ(this->saida.comLogo, QList<bool>{false});
    EXPECT_TRUE(this->campo(this->a, "Portador").isEmpty());
    EXPECT_EQ(this->auditoria(), 0);
    EXPECT_EQ(this->nn("01"), 100);
}

TYPED_TEST(BoletoContratoBanco, PdfDoEmailSemDialogoNoCaminhoDado)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(u"x/Boleto00042.pdf"_qs);
    QDir().mkpath(pasta.filePath(u"x"_qs));
    // The title's bearer is the account; no dialog.
    this->exec(QStringLiteral("UPDATE Contratos SET Portador = '02' WHERE Chave2 = ?"), {this->a});
    // The dialog hook of this object would cancel, so a file can come out only if the account is
    // taken from the título's bearer; the dialog count of 0 confirms it.
    EmissaoBoletoContratoBanco e = this->emissao("");
    QString motivo;
    ASSERT_TRUE(e.GravarPdf(this->a, pdf, &motivo)) << motivo.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(this->saida.pdfs, QStringList{pdf});
    EXPECT_EQ(this->dialogos, 0);
    EXPECT_TRUE(this->avisos.isEmpty());
    EXPECT_TRUE(this->erros.isEmpty());
    // Writing the PDF numbers the título just as printing does, so the slip in the e-mail and a
    // later paper one carry the same number.
    EXPECT_FALSE(this->campo(this->a, "NossoNumero").isEmpty());

    // A bearer printing on pre-printed forms: no file, nothing changes.
    const qint64 b = this->titulo("C0002", 5000, QDate(2027, 1, 10));
    this->exec(QStringLiteral("UPDATE Contratos SET Portador = '04' WHERE Chave2 = ?"), {b});
    const QString pdf2 = pasta.filePath(u"Boleto2.pdf"_qs);
    // A pre-printed form is raw text for a printer and has no PDF. The refusal comes with a reason
    // and before the fee, the counter and the stamp, so the amount stays at R$ 50,00.
    EXPECT_FALSE(e.GravarPdf(b, pdf2, &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf2));
    EXPECT_TRUE(this->saida.textos.isEmpty());
    EXPECT_EQ(this->nn("04"), 100);
    EXPECT_TRUE(this->campo(b, "Cobranca").isEmpty());
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = %1").arg(b)).toDouble(), 50);
    EXPECT_TRUE(this->avisos.isEmpty());
}

}  // namespace
