// "Emitir duplicata" of the receivables list driven as a clerk does: the
// account picked by a scripted picker, papers recorded instead of printed,
// titles and the account's counter read back. Layout slips are rendered
// and their bar code read back from the picture.
#define ZX_USE_UTF8
#include "bankcollection/CodigoBarras.h"
#include "bankcollection/DuplicataReceber.h"
#include "bankcollection/EmissaoDuplicataBanco.h"
#include "bankcollection/URel_Boleto.h"
#include "CodigoLidoTeste.h"
#include "FixturaCobranca.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UConfOperacao2.h"
#include "sales/TabelasVendas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <iostream>

using namespace emissaoboleto;

namespace {

// This variable marks a process as a child of the test with several workstations, and its value
// says which titles the child prints. The parent sets it and DuplicataReceberFilho reads it; when
// it is absent the child test skips itself.
constexpr const char* kFilhoNN = "PRADOMERIS_BC_FILHO_NN";

// Records what would go to the printer: the layouts' texts and bar codes,
// the text forms' bytes; a failure can be scripted.
class SaidaGravada : public SaidaCobranca {
public:
    bool Imprimir(report::Report& r, QString* erro) override
    {
        // The hook runs before the scripted failure is looked at, so a test can let another
        // workstation print at the moment when this one's slip is about to fail.
        if (antes) antes();
        if (falhar) {
            if (erro) *erro = QStringLiteral("Impressora desligada.");
            return false;
        }
        // The text and the bar code are recorded together for each report, so an index in folhas
        // and the same index in codigos belong to the same slip. The code is read from the
        // rendered slip and not taken from the run's result.
        r.prepare();
        folhas << r.textLines().join(u'\n');
        codigos << fixturacobranca::CodigoITFLido(r);
        return true;
    }
    bool Visualizar(report::Report& r, QWidget*, QString* erro) override
    {
        ++visualizados;
        // A preview is counted and then recorded like a print, so a scripted failure and the hook
        // act on it too.
        return Imprimir(r, erro);
    }
    bool ExportarPdf(report::Report& r, const QString& caminho, QString* erro) override
    {
        pdfs << caminho;
        return r.exportPdf(caminho, erro);
    }
    bool Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma) override
    {
        // Unlike Imprimir, a failing text form has no message to hand back, only the false.
        if (falhar) return false;
        portas << porta;
        textos << fixturacobranca::Impresso(forma);
        return true;
    }
    bool falhar = false;
    std::function<void()> antes;   // what happens elsewhere while the slip goes out
    int visualizados = 0;
    QStringList folhas, codigos, pdfs, portas;
    QList<QByteArray> textos;
};

// The updated value is value × rate × days / 3000 of interest plus the fine. On 1000,00 with rate
// 3 and fine 2, one day late gives 1,00 + 20,00 = 1.021,00 and ten days give 1.030,00. On a Monday
// a delay of one or two days is not charged, because the slip fell due at the weekend; three days
// late is charged in full.
TEST(ValorDoBoleto, VencidoAtualizadoComJurosEMulta)
{
    const VarianteBoleto& v = VarianteReceber();
    // 2026-12-14 is a Monday, 2026-12-15 a Tuesday.
    const QDate segunda(2026, 12, 14), terca(2026, 12, 15);
    const Currency mil = Currency::fromInt(1000);
    const struct {
        const char* caso;
        QDate vencimento, hoje;
        double taxa, multa;
        qint64 centavos;
        bool atualizado;
    } casos[] = {
        {"vencido ontem, impresso na segunda", segunda.addDays(-1), segunda, 3, 2, 100000, false},
        {"vencido há dois dias, na segunda", segunda.addDays(-2), segunda, 3, 2, 100000, false},
        {"vencido ontem, impresso na terça", terca.addDays(-1), terca, 3, 2, 102100, true},
        {"três dias de atraso na segunda", segunda.addDays(-3), segunda, 3, 2, 102300, true},
        {"vence hoje", terca, terca, 3, 2, 100000, false},
        {"vence amanhã", terca.addDays(1), terca, 3, 2, 100000, false},
        {"dez dias, taxa 3, multa 2", terca.addDays(-10), terca, 3, 2, 103000, true},
        // 1000 × 1 × 1 / 3000 = 0,3333...: the sum is rounded once.
        {"arredonda a soma", terca.addDays(-1), terca, 1, 0, 100033, true},
    };
    for (const auto& k : casos) {
        const ValorVencimento r = ValorDoBoleto(v, mil, k.vencimento, k.taxa, k.multa, k.hoje);
        EXPECT_EQ(r.valor, Currency::fromCents(k.centavos)) << k.caso;
        EXPECT_EQ(r.atualizado, k.atualizado) << k.caso;
        // An updated slip falls due on the day it is printed. A slip that is not updated keeps its
        // own due date, also in the Monday cases where that date has already passed.
        EXPECT_EQ(r.vencimento, k.atualizado ? k.hoje : k.vencimento) << k.caso;
    }
    // The freight copy never updates a slip.
    const ValorVencimento f = ValorDoBoleto(VarianteFrete(), mil, terca.addDays(-10), 3, 2, terca);
    EXPECT_EQ(f.valor, mil);
    EXPECT_FALSE(f.atualizado);
}

TEST(ValorDoBoleto, InstrucoesDeMultaEJuros)
{
    EmpresaCobranca e;
    e.MensDuplicata1 = QStringLiteral("Linha um");
    e.MensDuplicata3 = QStringLiteral("Linha três");
    const Currency mil = Currency::fromInt(1000);
    // The fine is 2 % of 1000,00, that is 20,00, and the daily interest is 3 / 30 = 0,10 %, that
    // is 1,00. The company's second line was never filled, yet it keeps its place as an empty
    // text, so the third line does not move up.
    EXPECT_EQ(Instrucoes(VarianteReceber(), Banco::Bradesco, e, mil, 3, 2),
              (QStringList{u"Após o vencimento cobrar R$ 20,00 de multa"_qs, u"Apos o vencimento cobrar R$ 1,00 ao dia"_qs,
                           u"Linha um"_qs, QString(), u"Linha três"_qs}));
    // Freight: the interest line only, the daily rate in hundredths of a
    // percent (3,5 / 30 = 0,1166... -> 0,12 %); Itaú adds its line.
    EXPECT_EQ(Instrucoes(VarianteFrete(), Banco::Itau, e, mil, 3.5, 2),
              (QStringList{u"Apos o vencimento cobrar R$ 1,20 ao dia"_qs, u"Linha um"_qs, QString(), u"Linha três"_qs,
                           u"(Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente)"_qs}));
    // With no rate and no fine both charge lines disappear and the three company lines remain. The
    // count also shows that the receivables variant adds no extra line for Itaú, as the freight
    // variant does.
    EXPECT_EQ(Instrucoes(VarianteReceber(), Banco::Itau, e, mil, 0, 0).size(), 3);
}

// Gives each test a company, five accounts with their number counter at 100 and two clients. A
// test creates titles with titulo, runs a slip with emitir, and then reads the title back with
// campo and the counter with nn. Papers land in saida, questions and messages in the lists below
// it.
template <class B>
class DuplicataReceberBanco : public coreteste::BancoAplicacao<B> {
protected:
    DuplicataReceberBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // The switches belong to the process and not to the database, so they are cleared before a
        // test and again in TearDown. One test turns on switch 23, which would otherwise change
        // what the next one prints.
        perfil::Iniciar(0);
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"Endereco", QStringLiteral("Rua das Acácias, 45")},
                       {"Cidade", QStringLiteral("Campinas")}, {"UF", QStringLiteral("SP")},
                       {"PercentualMulta", 2.0}, {"TaxaBoleto", 3.5},
                       {"MensDuplicata1", QStringLiteral("Não receber após 30 dias")}});
        // NN starts at 100 for each account, so the first number taken is 100 and the counter then
        // reads 101. Fields special to one account come in through extra.
        const auto operacao = [&](const char* op, const char* descricao, const char* preImpresso, QVariantMap extra) {
            bancoteste::Valores v{{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromUtf8(descricao)},
                                  {"PreImpresso", QString::fromLatin1(preImpresso)}, {"NN", 100}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("Operacoes"), v);
        };
        // The accounts lead down different paths: 01 is the cash account, 02 and 03 print layout
        // slips with a bar code, 04 has PreImpresso set and prints on ready forms, and 05 names a
        // bank the slips do not know. Accounts 03 and 04 have the same bank data and differ in
        // PreImpresso and the case of the name.
        operacao("01", "CAIXA", "F", {});
        operacao("02", "BRADESCO", "F",
                 {{"Agencia", u"1234"_qs}, {"DGAgencia", u"5"_qs}, {"CC", u"0012345"_qs}, {"DGCC", u"6"_qs},
                  {"Carteira", u"09"_qs}});
        operacao("03", "Banco do Brasil", "F",
                 {{"Agencia", u"2145"_qs}, {"CC", u"5451442"_qs}, {"Convenio", u"1234567"_qs}, {"Carteira", u"17"_qs}});
        operacao("04", "BANCO DO BRASIL", "T",
                 {{"Agencia", u"2145"_qs}, {"CC", u"5451442"_qs}, {"Convenio", u"1234567"_qs}, {"Carteira", u"17"_qs}});
        operacao("05", "Banco Imaginário", "F", {{"Agencia", u"1"_qs}, {"CC", u"2"_qs}, {"Carteira", u"1"_qs}});
        const auto cliente = [&](const char* codigo, const char* nome, double taxa) {
            this->inserir(QStringLiteral("Cad_Clientes"),
                          {{"Cliente", QString::fromLatin1(codigo)}, {"Nome", QString::fromUtf8(nome)},
                           {"Tipo", u"J"_qs}, {"CGC", u"12.345.678/0001-90"_qs}, {"Taxa", taxa},
                           {"Banco2", u"Rua da Cobrança, 10"_qs}, {"RefPessoal1", u"Savassi"_qs},
                           {"RefPessoal2", u"Belo Horizonte"_qs}, {"AG2", u"MG"_qs}, {"CC2", u"30140-000"_qs}});
        };
        // The rate of 3 a month on this client and the company's fine of 2 % give the amounts in
        // the tests. The second client has no rate and serves as the stranger in a unified slip.
        cliente("00042", "Cliente Faturado S/A", 3);
        cliente("00043", "Outro Cliente Ltda", 0);
        // The titles carry this sale's Chave, and the cash duplicata prints its Documento 5001,
        // which is how a test sees that the link was followed.
        this->inserir(QStringLiteral("Vendas"), {{"Chave", u"000500"_qs}, {"Documento", u"5001"_qs}, {"Cliente", u"00042"_qs}});
    }
    void TearDown() override
    {
        perfil::Iniciar(0);
        coreteste::BancoAplicacao<B>::TearDown();
    }
    // Inserts a title of sale 000500 and returns its key. Valor and Valor2 start equal; a test
    // with a pre-printed slip later finds the fee in Valor alone.
    qint64 titulo(const char* documento, qint64 centavos, QDate vencimento, const char* cliente = "00042",
                  QVariantMap extra = {})
    {
        bancoteste::Valores v{{"Chave", u"000500"_qs}, {"Documento", QString::fromLatin1(documento)},
                              {"Cliente", QString::fromLatin1(cliente)}, {"Emissao", QDate(2026, 11, 1)},
                              {"Vencimento", vencimento}, {"Valor", double(centavos) / 100},
                              {"Valor2", double(centavos) / 100}, {"Criador", u"V"_qs}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("CAReceber"), v);
        return this->valor(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber")).toLongLong();
    }
    QString campo(qint64 chave2, const char* coluna)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the callers
        // pass fixed names. NULL reads as an empty text, which is what the tests mean by a field
        // not stored.
        return this->valor(QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = %2").arg(QLatin1String(coluna)).arg(chave2))
            .toString()
            .trimmed();
    }
    qint64 nn(const char* op)
    {
        return qint64(this->valor(QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = '%1'").arg(QLatin1String(op)))
                          .toDouble());
    }
    // A run with the account `op` picked in the dialog.
    ResultadoDuplicataReceber emitir(const char* op, PedidoDuplicataReceber p, QDate hoje = QDate(2026, 12, 15))
    {
        // A new object is made for each run, so nothing read in one run can serve the next.
        // Printing a title twice through this helper therefore reads the title again from the
        // database.
        DuplicataReceber r(this->d, saida);
        r.hoje = hoje;
        const QString conta = QString::fromLatin1(op);
        r.escolherConta = [conta](QWidget*) -> std::optional<QString> {
            // An empty account code stands for the cancelled dialog.
            if (conta.isEmpty()) return std::nullopt;
            return conta;
        };
        r.perguntarDesconto = [this]() -> std::optional<QString> {
            // Answers are taken one by one from the front of the list. A list that is empty at the
            // end shows that the question was asked as often as expected, and running out of
            // answers counts as cancelling.
            if (descontos.isEmpty()) return std::nullopt;
            return descontos.takeFirst();
        };
        r.aviso = [this](const QString& t) { avisos << t; };
        r.erro = [this](const QString& t) { erros << t; };
        const ResultadoDuplicataReceber res = r.Executar(p);
        // Copied out because the object that knows the discount ends with this method.
        desconto = r.PercentualDesconto();
        return res;
    }
    // atual is the title under the cursor and marcados the ones ticked in the list. The port set
    // here is the one a text form must be sent to.
    static PedidoDuplicataReceber pedido(qint64 atual, QList<qint64> marcados = {})
    {
        PedidoDuplicataReceber p;
        p.atual = atual;
        p.marcados = marcados;
        p.impressoraBoleto = QStringLiteral("boleto.prn");
        return p;
    }
    SaidaGravada saida;
    QStringList avisos, erros, descontos;
    double desconto = 0;
};

TYPED_TEST_SUITE(DuplicataReceberBanco, bancoteste::Todos);

TYPED_TEST(DuplicataReceberBanco, BoletoDeLeiauteGuardaNossoNumeroEReimpressaoOMantem)
{
    const qint64 t = this->titulo("101-1", 100000, QDate(2026, 12, 5));
    const ResultadoDuplicataReceber r = this->emitir("02", this->pedido(t));
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    EXPECT_EQ(r.reabrirEm, t);
    // The counter value is padded to eleven digits, 00000000100, and one more character follows,
    // which makes twelve. The counter has then moved from 100 to 101.
    EXPECT_TRUE(r.nossoNumero.startsWith(u"00000000100")) << r.nossoNumero.toStdString();
    EXPECT_EQ(r.nossoNumero.size(), 12);
    EXPECT_EQ(this->campo(t, "NossoNumero"), r.nossoNumero);
    EXPECT_EQ(this->campo(t, "Portador"), u"02");
    EXPECT_EQ(this->nn("02"), 101);
    ASSERT_EQ(this->saida.codigos.size(), 1);
    EXPECT_EQ(this->saida.codigos[0], r.codigoBarras);
    // Ten days late with Taxa 3 and a 2 % fine: 1030,00 due today.
    const QString folha = this->saida.folhas[0];
    EXPECT_TRUE(folha.contains(u"1.030,00")) << folha.toStdString();
    EXPECT_TRUE(folha.contains(u"15/12/2026"));
    EXPECT_TRUE(folha.contains(u"Após o vencimento cobrar R$ 20,00 de multa"));
    EXPECT_TRUE(folha.contains(u"Apos o vencimento cobrar R$ 1,00 ao dia"));
    EXPECT_TRUE(folha.contains(u"PAGÁVEL PREFERENCIALMENTE NA REDE BRADESCO OU BRADESCO EXPRESSO"));
    EXPECT_TRUE(folha.contains(u"1234-5/0012345-6"));
    EXPECT_TRUE(folha.contains(u"Cliente Faturado S/A       CNPJ: 12.345.678/0001-90"));

    // The same slip again: same number, same bar code, no counter taken.
    const ResultadoDuplicataReceber r2 = this->emitir("02", this->pedido(t));
    ASSERT_TRUE(r2.impresso);
    EXPECT_EQ(r2.nossoNumero, r.nossoNumero);
    EXPECT_EQ(r2.codigoBarras, r.codigoBarras);
    EXPECT_EQ(this->nn("02"), 101);
    EXPECT_EQ(this->saida.codigos[1], r.codigoBarras);

    // On another account the title gets that account's number; its bearer
    // stays, as it already had a nosso número.
    const ResultadoDuplicataReceber r3 = this->emitir("03", this->pedido(t));
    ASSERT_TRUE(r3.impresso) << r3.erro.toStdString();
    // Account 03 builds its number in another shape, ten digits with nothing after them. Its
    // counter is its own, so it starts from 100 although account 02 has already given out that
    // value.
    EXPECT_EQ(r3.nossoNumero, u"0000000100");
    EXPECT_EQ(this->campo(t, "NossoNumero"), u"0000000100");
    EXPECT_EQ(this->campo(t, "Portador"), u"02");
    EXPECT_EQ(this->nn("03"), 101);
    EXPECT_EQ(this->saida.codigos[2], r3.codigoBarras);
    EXPECT_TRUE(this->erros.isEmpty()) << this->erros.join(u'|').toStdString();
}

TYPED_TEST(DuplicataReceberBanco, BoletoVencidoArredondaUmaVezNoCodigoNaLinhaENoValor)
{
    // 114,69 five days late, 1 % a month and the company's 2 % fine:
    // 114,69 + 0,19115 + 2,2938 = 117,17495, rounded once: 117,17.
    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", u"00044"_qs}, {"Nome", u"Cliente Um Por Cento"_qs},
                                                   {"Tipo", u"J"_qs}, {"CGC", u"11.222.333/0001-81"_qs}, {"Taxa", 1.0}});
    const qint64 t = this->titulo("114-1", 11469, QDate(2026, 12, 10), "00044");
    const ResultadoDuplicataReceber r = this->emitir("02", this->pedido(t));
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // Characters 10 to 19 of the bar code hold the amount in centavos, so 117,17 is 0000011717.
    // The typed line ends with the same ten digits, and the amount printed on the slip has to
    // agree with both.
    EXPECT_EQ(r.codigoBarras.mid(9, 10), u"0000011717");
    const QString linha = LinhaDigitavel(r.codigoBarras);
    EXPECT_TRUE(linha.endsWith(u"0000011717")) << linha.toStdString();
    ASSERT_EQ(this->saida.codigos.size(), 1);
    EXPECT_EQ(this->saida.codigos[0], r.codigoBarras);
    const QString folha = this->saida.folhas[0];
    EXPECT_TRUE(folha.contains(u"117,17")) << folha.toStdString();
    // Rounding in two steps would show here: 117,17495 taken first to 117,175 and then to centavos
    // gives 117,18.
    EXPECT_FALSE(folha.contains(u"117,18"));
    EXPECT_TRUE(folha.contains(linha)) << linha.toStdString();
}

TYPED_TEST(DuplicataReceberBanco, RecusasNaoImprimemNemGuardam)
{
    const qint64 negativo = this->titulo("101-2", -5000, QDate(2026, 12, 20));
    const qint64 t = this->titulo("101-3", 20000, QDate(2026, 12, 20));
    // Negative value.
    EXPECT_FALSE(this->emitir("02", this->pedido(negativo)).impresso);
    EXPECT_EQ(this->avisos, QStringList{u"Não é possível imprimir duplicatas com valores negativos."_qs});
    // Cancelled dialog: silent.
    EXPECT_FALSE(this->emitir("", this->pedido(t)).impresso);
    // The one message is still the one about the negative value, so cancelling the dialog added
    // none.
    EXPECT_EQ(this->avisos.size(), 1);
    // A bank no slip knows: refused before the counter moves.
    const ResultadoDuplicataReceber r = this->emitir("05", this->pedido(t));
    EXPECT_FALSE(r.impresso);
    EXPECT_TRUE(r.erro.startsWith(u"Banco não suportado para boleto: Banco Imaginário. Bancos aceitos: "_qs)) << r.erro.toStdString();
    // The bank is checked before a number is taken, so the counter still stands at 100 after the
    // refusal.
    EXPECT_EQ(this->nn("05"), 100);
    // A printer that fails: nothing printed; the título keeps the number it
    // took (ImpressaoQueFalhaDeixaONumeroComOTitulo).
    this->saida.falhar = true;
    const ResultadoDuplicataReceber f = this->emitir("02", this->pedido(t));
    EXPECT_FALSE(f.impresso);
    // The printer's own message comes back unchanged as the error of the run.
    EXPECT_EQ(f.erro, u"Impressora desligada.");
    this->saida.falhar = false;
    EXPECT_TRUE(this->saida.folhas.isEmpty());
    EXPECT_TRUE(this->saida.textos.isEmpty());
}

// A slip that does not go out leaves its number with the título, as the
// freight and contract slips do: the título took it when the slip was
// built, and from then on another workstation may print the título's copy
// with it. So it is never handed to another título, and the título's next
// slip prints it again without taking another.
TYPED_TEST(DuplicataReceberBanco, ImpressaoQueFalhaDeixaONumeroComOTitulo)
{
    // Each case runs the same course, first alone and then with a second workstation printing a
    // copy from inside the hook. The copy goes to its own output object, so the scripted failure
    // hits only this workstation.
    const struct {
        const char* caso;
        bool copiaDaOutraEstacao;   // printed while this one's slip fails
    } casos[] = {
        {"sozinha", false},
        {"a outra estação imprime a cópia enquanto esta falha", true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ++n;
        // The document numbers depend on n so that the cases do not share titles: the first uses
        // 101-6 and 101-7, the second 101-8 and 101-9.
        const qint64 t = this->titulo(QStringLiteral("101-%1").arg(4 + 2 * n).toLatin1().constData(), 20000, QDate(2026, 12, 20));
        const qint64 outro = this->titulo(QStringLiteral("101-%1").arg(5 + 2 * n).toLatin1().constData(), 30000, QDate(2026, 12, 20));
        // Read at the start of each case, because the counter is not set back between them. The
        // first case goes from 100 to 102 and the second from 102 to 104.
        const qint64 nn = this->nn("02");
        const auto comeca = [](qint64 v) { return QStringLiteral("%1").arg(v, 11, 10, QLatin1Char('0')); };
        std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
        SaidaGravada saidaOutra;
        ResultadoDuplicataReceber daOutra;
        this->saida.falhar = true;
        this->saida.antes = [&] {
            if (!c.copiaDaOutraEstacao) return;
            DuplicataReceber r(*outra, saidaOutra);
            r.hoje = QDate(2026, 12, 15);
            r.escolherConta = [](QWidget*) { return std::optional<QString>(u"02"_qs); };
            r.aviso = r.erro = [](const QString&) {};
            daOutra = r.Executar(this->pedido(t));
        };
        const ResultadoDuplicataReceber f = this->emitir("02", this->pedido(t));
        // The hook and the failure are removed before the two good prints below, which go through
        // the same output object.
        this->saida.antes = nullptr;
        this->saida.falhar = false;
        EXPECT_FALSE(f.impresso);
        // The number is read from the title itself, since the failed run printed nothing that
        // could show it.
        const QString numero = this->campo(t, "NossoNumero");
        EXPECT_TRUE(numero.startsWith(comeca(nn))) << numero.toStdString();
        EXPECT_EQ(this->campo(t, "Portador"), u"02");
        EXPECT_EQ(this->nn("02"), nn + 1);
        if (c.copiaDaOutraEstacao) {
            ASSERT_TRUE(daOutra.impresso) << daOutra.erro.toStdString();
            EXPECT_EQ(daOutra.nossoNumero, numero);
        }
        // The next título gets the next number; this one prints its own again.
        const ResultadoDuplicataReceber g = this->emitir("02", this->pedido(outro));
        ASSERT_TRUE(g.impresso) << g.erro.toStdString();
        // The other title gets the following number, so the one taken by the failed slip was not
        // handed out a second time.
        EXPECT_TRUE(g.nossoNumero.startsWith(comeca(nn + 1))) << g.nossoNumero.toStdString();
        const ResultadoDuplicataReceber r = this->emitir("02", this->pedido(t));
        ASSERT_TRUE(r.impresso) << r.erro.toStdString();
        EXPECT_EQ(r.nossoNumero, numero);
        if (c.copiaDaOutraEstacao) {
            EXPECT_EQ(r.codigoBarras, daOutra.codigoBarras);
        }
        // Two numbers for two titles, however often the first was printed: the failed slip, the
        // copy and the reprint share one.
        EXPECT_EQ(this->nn("02"), nn + 2);
        outra.reset();
    }
}

// Two workstations print the same título's slip. When the other one prints
// it after this one read it, this one finds the título numbered and prints
// nothing; when the other prints while this one's slip goes out, it prints
// this one's number again. Every slip carries the título's one number.
TYPED_TEST(DuplicataReceberBanco, DuasEstacoesNaoDaoDoisNumerosAoTitulo)
{
    for (const bool duranteAImpressao : {false, true}) {
        SCOPED_TRACE(duranteAImpressao ? "durante a impressão" : "depois da leitura");
        const qint64 t = this->titulo(duranteAImpressao ? "601-2" : "601-1", 20000, QDate(2026, 12, 20));
        std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
        SaidaGravada saidaOutra;
        ResultadoDuplicataReceber daOutra;
        const auto outraImprime = [&] {
            DuplicataReceber r(*outra, saidaOutra);
            r.hoje = QDate(2026, 12, 15);
            r.escolherConta = [](QWidget*) { return std::optional<QString>(u"02"_qs); };
            r.aviso = r.erro = [](const QString&) {};
            daOutra = r.Executar(this->pedido(t));
        };
        DuplicataReceber r(this->d, this->saida);
        r.hoje = QDate(2026, 12, 15);
        // The account question comes after this run has read the title and before it takes a
        // number. Letting the other workstation print from inside it makes the reading out of date
        // at just the right moment.
        r.escolherConta = [&](QWidget*) {
            if (!duranteAImpressao) outraImprime();
            return std::optional<QString>(u"02"_qs);
        };
        r.aviso = r.erro = [](const QString&) {};
        // In the second round the other workstation prints from the output hook instead, when this
        // run has already given the title its number.
        if (duranteAImpressao) this->saida.antes = outraImprime;
        const ResultadoDuplicataReceber esta = r.Executar(this->pedido(t));
        this->saida.antes = nullptr;
        // In both rounds the other workstation's slip must have come out; otherwise the comparison
        // with the stored number below would say nothing.
        ASSERT_TRUE(daOutra.impresso) << daOutra.erro.toStdString();
        const QString guardado = this->campo(t, "NossoNumero");
        EXPECT_EQ(daOutra.nossoNumero, guardado);
        if (duranteAImpressao) {
            ASSERT_TRUE(esta.impresso) << esta.erro.toStdString();
            EXPECT_EQ(esta.nossoNumero, guardado);
            EXPECT_EQ(esta.codigoBarras, daOutra.codigoBarras);
        } else {
            EXPECT_FALSE(esta.impresso);
            // The refused run reports the general message for data changed since it was read, so
            // the clerk can open the title again and print with the number it now has.
            EXPECT_EQ(esta.erro, db::staleMessage());
        }
        outra.reset();
    }
}

// A counter set back would hand out a number another título holds: the
// slip is refused naming that título, nothing is stored or printed and the
// counter stays where it was.
TYPED_TEST(DuplicataReceberBanco, ContadorVoltadoNaoRepeteNumero)
{
    const qint64 a = this->titulo("701-1", 10000, QDate(2026, 12, 20));
    const qint64 b = this->titulo("701-2", 20000, QDate(2026, 12, 20));
    const ResultadoDuplicataReceber r = this->emitir("02", this->pedido(a));
    ASSERT_TRUE(r.impresso) << r.erro.toStdString();
    // Puts the counter back to the number title a has just received, so title b would be the
    // second to get it.
    this->exec(QStringLiteral("UPDATE Operacoes SET NN = 100 WHERE Operacao = '02'"));
    const int folhas = int(this->saida.folhas.size());
    const ResultadoDuplicataReceber s = this->emitir("02", this->pedido(b));
    EXPECT_FALSE(s.impresso);
    // The message names the account, the key of the title that holds the number and its document,
    // so the holder can be found without a search.
    EXPECT_EQ(s.erro, QStringLiteral("O nosso número %1 da conta 02 já é do título %2 (documento 701-1): confira o contador "
                                     "de nosso número da conta; nenhum boleto foi emitido.")
                          .arg(r.nossoNumero)
                          .arg(a));
    EXPECT_EQ(this->saida.folhas.size(), folhas);
    // Title b must come out untouched, with neither number nor account, and the number on offer
    // must not have been consumed.
    EXPECT_TRUE(this->campo(b, "NossoNumero").isEmpty());
    EXPECT_TRUE(this->campo(b, "Portador").isEmpty());
    EXPECT_EQ(this->nn("02"), 100);
}

// The account picker the application installs answers with the dialog's
// own pick: "OK" on an account gives its code, "Cancelar" nothing.
TYPED_TEST(DuplicataReceberBanco, EscolhaDaContaPeloDialogo)
{
    const struct {
        const char* caso;
        const char* descricao;      // nullptr: "Cancelar"
        std::optional<QString> esperado;
    } casos[] = {
        {"OK na conta", "Banco do Brasil", u"03"_qs},
        {"Cancelar", nullptr, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // EscolherConta blocks while its dialog is open, so the click has to be queued beforehand.
        // The timer fires once the dialog's own event loop is running, and the dialog is then the
        // active modal window.
        QTimer::singleShot(0, [&c] {
            auto* d = qobject_cast<TFConfOperacao2*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            if (!c.descricao) return d->BCancelar()->click();
            // The list is set by description. Accounts 03 and 04 have the same name but for upper
            // and lower case, so the spelling decides which code comes back.
            d->CBOperacao->setCurrentText(QString::fromUtf8(c.descricao));
            d->BOK()->click();
        });
        EXPECT_EQ(EscolhaContaOperacao2(this->d).EscolherConta(nullptr), c.esperado);
    }
}

// The give-back itself, as every slip printer uses it.
TYPED_TEST(DuplicataReceberBanco, DevolverNumeroSoQuandoNadaOGuarda)
{
    // The counter goes back only if the slip had taken a number, the title does not hold it as a
    // new number, and the counter still stands one above it. With 100 taken and the counter at 101
    // it returns to 100; if another workstation has moved it to 102 it stays, as going back would
    // offer a number twice.
    const struct {
        const char* caso;
        qint64 tomado;              // -1: the slip did not touch the counter
        bool numeroNovo;
        bool guardadoNoTitulo;
        bool outraEstacaoToma;
        bool devolvido;
        qint64 nnDepois;            // the counter holds 101 before
    } casos[] = {
        {"contador intocado", -1, false, false, false, false, 101},
        {"número novo não guardado", 100, true, false, false, true, 100},
        {"número mantido pelo título", 100, false, true, false, true, 100},
        {"número novo guardado no título", 100, true, true, false, false, 101},
        {"outra estação tomou o seguinte", 100, true, false, true, false, 102},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts again from 101, as if number 100 had just been taken.
        this->exec(QStringLiteral("UPDATE Operacoes SET NN = 101 WHERE Operacao = '02'"));
        if (c.outraEstacaoToma) {
            std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
            db::sql::exec(*outra, QStringLiteral("UPDATE Operacoes SET NN = NN + 1 WHERE Operacao = '02'"));
        }
        DadosBoleto d;
        d.ContadorTomado = c.tomado;
        d.NumeroNovo = c.numeroNovo;
        // The result says whether the counter was given back, and the next line checks that the
        // counter agrees with it.
        EXPECT_EQ(DevolverNumero(this->d, u"02"_qs, d, c.guardadoNoTitulo), c.devolvido);
        EXPECT_EQ(this->nn("02"), c.nnDepois);
        EXPECT_EQ(this->nn("03"), 100);   // other accounts untouched
    }
}

TYPED_TEST(DuplicataReceberBanco, EmailSoComBoletoDeLeiaute)
{
    QTemporaryDir dir;
    // The title already belongs to account 04, and that account is the one used for the e-mail,
    // not the 02 the picker would answer.
    const qint64 t = this->titulo("101-4", 20000, QDate(2026, 12, 20), "00042", {{"Portador", u"04"_qs}});
    PedidoDuplicataReceber p = this->pedido(t);
    p.pdfEmail = dir.filePath(QStringLiteral("Boleto00042.pdf"));
    p.descontoDuplicata = true;
    // A pre-printed account: no PDF, nothing printed or changed.
    const ResultadoDuplicataReceber r = this->emitir("02", p);
    EXPECT_FALSE(r.impresso);
    EXPECT_TRUE(r.erro.startsWith(u"Nenhum PDF foi gerado")) << r.erro.toStdString();
    EXPECT_FALSE(QFile::exists(*p.pdfEmail));
    EXPECT_TRUE(this->saida.textos.isEmpty());
    // The value is still 200,00, so the slip fee that a pre-printed form adds to the title was not
    // charged either.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = %1").arg(t)).toDouble(), 200);
    // The cash drawer: refused too.
    this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '01' WHERE Chave2 = %1").arg(t));
    EXPECT_TRUE(this->emitir("02", p).erro.startsWith(u"Nenhum PDF foi gerado"));
    // The title's own layout account (the picker is not asked): the PDF.
    this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '03' WHERE Chave2 = %1").arg(t));
    // The picker would cancel here, and the PDF is made all the same, because the account comes
    // from the title. The title still gets its number.
    const ResultadoDuplicataReceber ok = this->emitir("", p);
    ASSERT_TRUE(ok.impresso) << ok.erro.toStdString();
    EXPECT_TRUE(QFile::exists(*p.pdfEmail));
    EXPECT_EQ(this->campo(t, "NossoNumero"), ok.nossoNumero);
    // The slip was exported to the file only; nothing went to the printer.
    EXPECT_TRUE(this->saida.folhas.isEmpty());
}

TYPED_TEST(DuplicataReceberBanco, PreImpressoTaxaUmaVezEUnificado)
{
    const qint64 a = this->titulo("201-1", 10000, QDate(2026, 12, 20));
    const qint64 b = this->titulo("201-2", 25050, QDate(2026, 12, 21));
    const qint64 outro = this->titulo("201-3", 5000, QDate(2026, 12, 21), "00043");
    // One answer for each way to be refused, then a good one: no number at all, just over 100,
    // negative, and 2,5. Three refusals must give three messages in this order.
    this->descontos = {u"abc"_qs, u"100,001"_qs, u"-1"_qs, u"2,5"_qs};
    PedidoDuplicataReceber p = this->pedido(a);
    p.descontoDuplicata = true;
    ASSERT_TRUE(this->emitir("04", p).impresso);
    // The question came back after each refusal, with its message: no
    // discount over the whole title, none with a sign.
    EXPECT_DOUBLE_EQ(this->desconto, 2.5);
    EXPECT_EQ(this->avisos, (QStringList{u"'abc' não é um valor válido para Desconto."_qs,
                                         u"'100,001' não é um valor válido para Desconto."_qs,
                                         u"'-1' não é um valor válido para Desconto."_qs}));
    this->avisos.clear();
    EXPECT_TRUE(this->descontos.isEmpty());
    // The company's TaxaBoleto of 3,50 is added to Valor, 100,00 to 103,50, while Valor2 keeps the
    // amount without the fee.
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = %1").arg(a)).toDouble(), 103.5);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor2 FROM CAReceber WHERE Chave2 = %1").arg(a)).toDouble(), 100);
    EXPECT_EQ(this->campo(a, "Portador"), u"04");
    EXPECT_TRUE(this->campo(a, "NossoNumero").isEmpty());
    ASSERT_EQ(this->saida.textos.size(), 1);
    EXPECT_TRUE(this->saida.textos[0].contains("103,50"));
    EXPECT_EQ(this->saida.portas, QStringList{u"boleto.prn"_qs});
    // Printed again: the fee is already there.
    ASSERT_TRUE(this->emitir("04", this->pedido(a)).impresso);
    EXPECT_DOUBLE_EQ(this->valor(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = %1").arg(a)).toDouble(), 103.5);
    // Two slips were printed on ready forms and the counter has not moved: this account takes no
    // nosso número, and the field of the title stays empty.
    EXPECT_EQ(this->nn("04"), 100);

    // A unified slip with another client's title: one message, nothing.
    this->saida.textos.clear();
    EXPECT_FALSE(this->emitir("04", this->pedido(b, {b, outro})).impresso);
    EXPECT_EQ(this->avisos, QStringList{u"Somente é possível unificar títulos de um mesmo cliente"_qs});
    EXPECT_TRUE(this->saida.textos.isEmpty());
    // The refusal comes before a title is written, so neither the title under the cursor nor the
    // other client's has an account stored.
    EXPECT_TRUE(this->campo(b, "Portador").isEmpty());
    EXPECT_TRUE(this->campo(outro, "Portador").isEmpty());
    // The same client's titles: one slip of both documents and the fee;
    // only the bearer is written, no nosso número.
    ASSERT_TRUE(this->emitir("04", this->pedido(b, {a, b})).impresso);
    ASSERT_EQ(this->saida.textos.size(), 1);
    const QByteArray texto = this->saida.textos[0];
    EXPECT_TRUE(texto.contains("201-1;201-2;")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("357,50")) << texto.toStdString();   // 103,50 + 250,50 + the 3,50 fee
    EXPECT_EQ(this->campo(b, "Portador"), u"04");
    // Both titles stay without a number after the joint slip, although both documents are named on
    // it.
    EXPECT_TRUE(this->campo(b, "NossoNumero").isEmpty());
    EXPECT_TRUE(this->campo(a, "NossoNumero").isEmpty());
}

// The discount question as the clerk answers its box: a discount over the
// whole title is refused with its message and asked again; the slip prints
// the discount taken.
TYPED_TEST(DuplicataReceberBanco, ODescontoDaPerguntaNaoPassaDeCemPorCento)
{
    const qint64 a = this->titulo("202-1", 10000, QDate(2026, 12, 20));
    DuplicataReceber r(this->d, this->saida);
    r.hoje = QDate(2026, 12, 15);
    r.escolherConta = [](QWidget*) -> std::optional<QString> { return QStringLiteral("04"); };
    // perguntarDesconto is not replaced in this test, so the run opens its own box and these
    // scripted answers press its buttons. The three answers serve the question, the refusal
    // message and the question again.
    RespostasRoteirizadas respostas;
    respostas.responder(ui::Botao::OK, QStringLiteral("100,001"));
    respostas.responder(ui::Botao::OK);
    respostas.responder(ui::Botao::OK, QStringLiteral("100"));
    PedidoDuplicataReceber p = this->pedido(a);
    p.descontoDuplicata = true;
    ASSERT_TRUE(r.Executar(p).impresso);
    // Exactly 100 is still accepted; the limit excludes only what lies above it.
    EXPECT_DOUBLE_EQ(r.PercentualDesconto(), 100);
    EXPECT_EQ(respostas.textos(), (QStringList{QStringLiteral("Informe o desconto"),
                                              QStringLiteral("'100,001' não é um valor válido para Desconto."),
                                              QStringLiteral("Informe o desconto")}));
    ASSERT_EQ(this->saida.textos.size(), 1);
    EXPECT_TRUE(this->saida.textos[0].contains("Desconto de 100 % ate o vencimento")) << this->saida.textos[0].toStdString();
    // The refused text must not reach the paper, only the discount finally taken.
    EXPECT_FALSE(this->saida.textos[0].contains("100,001"));
}

TYPED_TEST(DuplicataReceberBanco, LeiauteComVariosMarcadosGravaSoOImpresso)
{
    const qint64 a = this->titulo("301-1", 10000, QDate(2026, 12, 20));
    const qint64 b = this->titulo("301-2", 20000, QDate(2026, 12, 21));
    // Two titles are marked, but a layout slip is made for the title under the cursor alone. The
    // other must stay without number and account, or it would look as if its slip had been
    // printed.
    const ResultadoDuplicataReceber r = this->emitir("02", this->pedido(a, {a, b}));
    ASSERT_TRUE(r.impresso);
    EXPECT_EQ(this->saida.codigos, QStringList{r.codigoBarras});
    EXPECT_EQ(this->campo(a, "NossoNumero"), r.nossoNumero);
    EXPECT_EQ(this->campo(a, "Portador"), u"02");
    EXPECT_TRUE(this->campo(b, "NossoNumero").isEmpty());
    EXPECT_TRUE(this->campo(b, "Portador").isEmpty());
}

TYPED_TEST(DuplicataReceberBanco, CaixaImprimeDuplicatas)
{
    const qint64 a = this->titulo("401-1", 10000, QDate(2026, 12, 20));
    const qint64 b = this->titulo("401-2", 20000, QDate(2026, 12, 21));
    const qint64 c = this->titulo("401-3", 30000, QDate(2026, 12, 22));
    // No switch: one default duplicata per marked title...
    ASSERT_TRUE(this->emitir("01", this->pedido(a, {a, b, c})).impresso);
    ASSERT_EQ(this->saida.folhas.size(), 3);
    // The duplicatas come out in the order the titles were marked, so the second sheet is the
    // second title's.
    EXPECT_TRUE(this->saida.folhas[1].contains(u"401-2"));
    // ...or the title under the cursor, with the freight document's number.
    this->saida.folhas.clear();
    ASSERT_TRUE(this->emitir("01", this->pedido(a)).impresso);
    ASSERT_EQ(this->saida.folhas.size(), 1);
    EXPECT_TRUE(this->saida.folhas[0].contains(u"5001")) << this->saida.folhas[0].toStdString();
    // The daily interest is 3 / 30 = 0,10 % of 100,00, that is 0,10.
    EXPECT_TRUE(this->saida.folhas[0].contains(u"Apos o vencimento cobrar R$ 0,10 ao dia."));
    // A text form's switch: the text printer, nothing stored.
    perfil::Marcar(23);
    ASSERT_TRUE(this->emitir("01", this->pedido(a)).impresso);
    EXPECT_EQ(this->saida.textos.size(), 1);
    // This is still the one sheet from the run before, so with the switch on the text form took
    // the place of the layout and was not printed in addition.
    EXPECT_EQ(this->saida.folhas.size(), 1);
    EXPECT_TRUE(this->campo(a, "Portador").isEmpty());
    // The cash account prints without storing anything: no bearer on the title and no number from
    // the counter.
    EXPECT_EQ(this->nn("01"), 100);
}

// Workstations printing slips on one account at the same time never hand
// out the same nosso número.
TYPED_TEST(DuplicataReceberBanco, DuasEstacoesNuncaDividemNossoNumero)
{
    // Three processes with six titles each make 18 slips on account 02. Documento2 holds P0, P1 or
    // P2 and shares the titles out, so two processes never print the same title and compete for
    // the counter alone.
    constexpr int kProcessos = 3, kTitulos = 6;
    for (int p = 0; p < kProcessos; ++p)
        for (int i = 0; i < kTitulos; ++i)
            this->titulo(QStringLiteral("P%1-%2").arg(p).arg(i).toLatin1().constData(), 10000 + i, QDate(2026, 12, 20),
                         "00042", {{"Documento2", QStringLiteral("P%1").arg(p)}});
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int p = 0; p < kProcessos; ++p) {
        // The environment tells the child which kind of database to open and where it is, so it
        // works on the very rows inserted above.
        QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
        env.insert(QString::fromLatin1(kFilhoNN), QStringLiteral("P%1").arg(p));
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(env);
        // The child is this same test program, limited by the filter to the one test that prints
        // slips.
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DuplicataReceberFilho.ImprimeBoletos")});
        ASSERT_TRUE(proc->waitForStarted());
        // The processes are collected and waited for only after the last one has started. Waiting
        // inside this loop would run them one after another, and they would never meet at the
        // counter.
        ps.push_back(std::move(proc));
    }
    for (auto& proc : ps) {
        ASSERT_TRUE(proc->waitForFinished(240000));
        const QString saida = QString::fromUtf8(proc->readAllStandardOutput());
        EXPECT_EQ(proc->exitCode(), 0) << saida.toStdString();
        // A slip that is refused in the child is written to its output and does not change its
        // exit code, so the text has to be searched as well.
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
    }
    // A set keeps equal numbers once, so two titles with the same number would bring the size
    // below 18. An empty entry would mean a title that was never numbered.
    QSet<QString> numeros;
    db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT NossoNumero FROM CAReceber WHERE Documento2 IS NOT NULL"));
    while (q->next()) numeros.insert(q->value(0).toString().trimmed());
    EXPECT_EQ(numeros.size(), kProcessos * kTitulos);
    EXPECT_FALSE(numeros.contains(QString()));
    // The counter ends at 118, which shows that no number was skipped either.
    EXPECT_EQ(this->nn("02"), 100 + kProcessos * kTitulos);
}

// Only as a child of the test above: prints its titles' slips on "02".
TEST(DuplicataReceberFilho, ImprimeBoletos)
{
    db::Database d(QStringLiteral("EstacaoBoletos"));
    QString erro;
    // In an ordinary run of the whole program the variable is absent and the test ends here,
    // before a database is opened.
    if (!qEnvironmentVariableIsSet(kFilhoNN)) GTEST_SKIP() << "só como processo filho";
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    // The tables as the parent declared them: the codes a título names are
    // looked up in the registers they point at.
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    // The keys are read into a list and the query ends with its block, so no reading is still open
    // on the connection when the runs start to write.
    QList<qint64> chaves;
    {
        db::sql::Statement q = db::sql::exec(d, QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Documento2 = ?"),
                                             {qEnvironmentVariable(kFilhoNN)});
        while (q->next()) chaves << q->value(0).toLongLong();
    }
    // Reports success without preparing a page, so the children spend their time on taking and
    // storing numbers.
    struct SemPapel : SaidaCobranca {
        bool Imprimir(report::Report&, QString*) override { return true; }
    } semPapel;
    for (qint64 c : chaves) {
        DuplicataReceber r(d, semPapel);
        r.hoje = QDate(2026, 12, 15);
        r.escolherConta = [](QWidget*) -> std::optional<QString> { return u"02"_qs; };
        // The word at the start of the line is what the parent looks for in the output, so the two
        // must be changed together.
        r.erro = [](const QString& t) { std::cout << "ERRO " << t.toStdString() << std::endl; };
        r.aviso = r.erro;
        PedidoDuplicataReceber p;
        p.atual = c;
        const ResultadoDuplicataReceber res = r.Executar(p);
        if (!res.impresso) std::cout << "ERRO " << res.erro.toStdString() << std::endl;
    }
    d.close();
}

// The account picker answered by a script instead of the dialog.
class ContaRoteirizada : public EscolhaContaCobranca {
public:
    std::optional<QString> EscolherConta(QWidget*) override
    {
        // Questions are counted even when the answer is empty, so a test can tell a cancelled
        // question from one that was never asked.
        ++perguntas;
        return conta;
    }
    std::optional<QString> conta;
    int perguntas = 0;
};

// The receivables window's "Emitir duplicata" as a clerk uses it: two
// titles in a row, each its own slip, the list back on the title printed.
TYPED_TEST(DuplicataReceberBanco, JanelaEmiteDuasDuplicatasSeguidas)
{
    QTemporaryDir pasta;
    // Points the process at a temporary folder for its work files. The setting outlives the
    // window, so it is cleared again after the block.
    config::DefinirPastaTrabalho(pasta.path());
    const qint64 a = this->titulo("501-1", 10000, QDate(2026, 12, 20));
    const qint64 b = this->titulo("501-2", 20000, QDate(2026, 12, 22));
    RespostasRoteirizadas respostas;
    {
        TFCARBaixa w(this->d, nullptr, QDate(2026, 12, 15));
        ASSERT_TRUE(janelateste::Abrir(w));
        // Nothing installed yet: the not-available message.
        w.Botao(QStringLiteral("SBDuplicata"))->click();
        // This click must come before an emission is installed below, since it checks what the
        // button says while there is none.
        EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);

        ContaRoteirizada conta;
        conta.conta = u"02"_qs;
        EmissaoDuplicataBanco emissao(this->saida);
        // The addresses of two local objects are handed over, so both are withdrawn at the end of
        // the block while the objects still exist.
        DefinirEscolhaContaCobranca(&conta);
        receivables::DefinirEmissaoDuplicata(&emissao);
        w.Reabrir(a);
        w.Botao(QStringLiteral("SBDuplicata"))->click();
        // Printing must leave the list on the title it printed; the clerk goes on from there to
        // the next one.
        EXPECT_EQ(w.TituloAtual(), a);
        w.Reabrir(b);
        w.Botao(QStringLiteral("SBDuplicata"))->click();
        EXPECT_EQ(w.TituloAtual(), b);
        // Cancelled: nothing.
        conta.conta.reset();
        // The third question is answered with nothing. It raises the count to three while the
        // number of slips stays at two.
        w.Botao(QStringLiteral("SBDuplicata"))->click();
        receivables::DefinirEmissaoDuplicata(nullptr);
        DefinirEscolhaContaCobranca(nullptr);
        EXPECT_EQ(conta.perguntas, 3);
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
            w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/55-TFCARBaixa.png"));
    }
    config::DefinirPastaTrabalho({});
    EXPECT_EQ(this->saida.codigos.size(), 2);
    const QString na = this->campo(a, "NossoNumero"), nb = this->campo(b, "NossoNumero");
    // Each title has its own number in the order of printing, 100 and then 101, and the counter is
    // left at 102.
    EXPECT_TRUE(na.startsWith(u"00000000100")) << na.toStdString();
    EXPECT_TRUE(nb.startsWith(u"00000000101")) << nb.toStdString();
    EXPECT_EQ(this->campo(b, "Portador"), u"02");
    EXPECT_EQ(this->nn("02"), 102);
    EXPECT_TRUE(this->saida.folhas[1].contains(u"501-2"));
    // The second slip must not carry the first title's document, so nothing of the first run was
    // left over in the window or the emission.
    EXPECT_FALSE(this->saida.folhas[1].contains(u"501-1"));
}

// A picture of each slip for a person to look at, when asked for.
TYPED_TEST(DuplicataReceberBanco, ImagensDosBoletos)
{
    // The variable names the folder for the pictures, so without it there is nowhere to write and
    // the test skips itself.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) GTEST_SKIP() << "só quando pedidas";
    const qint64 t = this->titulo("601-1", 123456, QDate(2026, 12, 1));
    struct Imagem : SaidaCobranca {
        bool Imprimir(report::Report& r, QString*) override
        {
            r.prepare();
            r.renderPage(0, 110).save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + nome);
            return true;
        }
        QString nome;
    } imagem;
    imagem.nome = u"/55-boleto-bradesco.png"_qs;
    DuplicataReceber r(this->d, imagem);
    r.hoje = QDate(2026, 12, 15);
    r.escolherConta = [](QWidget*) -> std::optional<QString> { return u"02"_qs; };
    PedidoDuplicataReceber p;
    p.atual = t;
    EXPECT_TRUE(r.Executar(p).impresso);
    // The same object runs again with another account, so the file name has to change first or the
    // second picture would replace the first.
    imagem.nome = u"/55-duplicata.png"_qs;
    r.escolherConta = [](QWidget*) -> std::optional<QString> { return u"01"_qs; };
    EXPECT_TRUE(r.Executar(p).impresso);
}


}  // namespace
