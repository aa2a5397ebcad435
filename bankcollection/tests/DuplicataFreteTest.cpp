// The cash account's duplicatas of a freight document: the text forms
// chosen by profile (checked byte for byte against files written by hand
// from each form's line list), the title update after each printed title,
// and the three report layouts with one band per instalment.
#include "bankcollection/BoletoFrete.h"
#include "bankcollection/DuplicatasFreteTexto.h"
#include "bankcollection/URel_DuplicataFrete.h"
#include "FixturaCobranca.h"
#include "core/AjustesInstalacao.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/report/Report.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace emissaoboleto;

namespace {

// Stands in for the printer. Layout reports are prepared and kept as page counts and text, text
// forms are run and kept as bytes with their port, and both methods answer true, so the emission
// goes on as if the paper had come out.
class SaidaDupFrete : public SaidaCobranca {
public:
    bool Imprimir(report::Report& r, QString*) override
    {
        // The page count, the text lines, the PDF and the picture below are all taken from the
        // report after this call, so it comes first.
        r.prepare();
        paginas << r.pageCount();
        folhas << r.textLines().join(u'\n');
        if (!pdf.isEmpty()) r.exportPdf(pdf, nullptr);
        // A look at the pages, saved into the folder named by PRADOMERIS_CAPTURA.
        const QByteArray pasta = qgetenv("PRADOMERIS_CAPTURA");
        // A slash in the title would be read as a folder in the file name, so it becomes a hyphen.
        // The running number keeps two pictures with the same title from overwriting each other.
        if (!pasta.isEmpty())
            r.renderPage(0, 96).save(QString::fromLocal8Bit(pasta) + QStringLiteral("/63-%1-%2.png")
                                                                     .arg(r.title.replace(u'/', u'-'))
                                                                     .arg(++capturas));
        return true;
    }
    bool Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma) override
    {
        portas << porta;
        textos << fixturacobranca::Impresso(forma);
        return true;
    }
    QString pdf;
    // Static, because the tests create a new output object for each run and a counter per object
    // would start again at 1.
    inline static int capturas = 0;
    QList<int> paginas;
    QStringList folhas, portas;
    QList<QByteArray> textos;
};

// Plays the sales window for document 000700. It notes the calls to Restringir and Restaurar in
// the order they arrive, so a test can check that the list was narrowed and then restored, and it
// reports whatever key the test put in atual as the current title.
class JanelaDupFrete : public sales::JanelaDuplicataFrete {
public:
    QWidget* Pai() override { return nullptr; }
    QString ChaveDocumento() override { return u"000700"_qs; }
    void Restringir(const QString& pp) override { passos << u"restringir:"_qs + pp; }
    void Restaurar() override { passos << u"restaurar"_qs; }
    qint64 TituloAtual() override { return atual; }
    qint64 atual = 0;
    QStringList passos;
};

// Two days after the titles' issue date of 01/12/2026. It is the date the printed titles must hold
// in Cobranca afterwards.
const QDate kHojeDupFrete(2026, 12, 3);

}

// Prepares one freight document, 000700, with three instalments a, b and c, plus a title of
// another document. Each test builds an EmissaoBoletoFrete through emissao, runs it against a
// scripted window and a recording output, and then reads the titles back with portador and
// cobranca.
template <class B>
class DuplicataFreteBanco : public coreteste::BancoAplicacao<B> {
protected:
    DuplicataFreteBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", u"Transportadora Exemplo Ltda"_qs}, {"CGC", u"98.765.432/0001-10"_qs},
                       {"Endereco", u"Rua das Acácias, 45"_qs}, {"Bairro", u"Centro"_qs}, {"Cidade", u"Campinas"_qs},
                       {"UF", u"SP"_qs}, {"CEP", u"13010-000"_qs}, {"Fone", u"(19)3232-0000"_qs}});
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", u"01"_qs}, {"Descricao", u"CAIXA"_qs}, {"Carteira", u"1"_qs}, {"PreImpresso", u"F"_qs}});
        // These texts reach the printed forms, which are compared byte for byte with stored files.
        // Changing an accent or the length of a name or street here means changing the expected
        // files too.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", u"00042"_qs}, {"Nome", u"Cliente Faturado São João S/A"_qs}, {"Tipo", u"J"_qs},
                       {"CGC", u"12.345.678/0001-90"_qs}, {"Inscricao", u"123.456"_qs}, {"Fone", u"(31) 3333-4444"_qs},
                       {"Endereco", u"Avenida do Contorno da Cidade Alta, 9000"_qs}, {"Bairro", u"Funcionários"_qs},
                       {"Cidade", u"Belo Horizonte"_qs}, {"UF", u"MG"_qs}, {"CEP", u"30110-000"_qs},
                       {"Banco2", u"Rua da Cobrança Comprida de Todas as Ruas do Bairro, 1000"_qs},
                       {"RefPessoal1", u"Savassi"_qs}, {"RefPessoal2", u"Município Santa Luzia do Norte"_qs},
                       {"AG2", u"MG"_qs}, {"CC2", u"30140-000"_qs}});
        this->inserir(QStringLiteral("Vendas"),
                      {{"Chave", u"000700"_qs}, {"Documento", u"5001234"_qs}, {"Cliente", u"00042"_qs},
                       {"Emissao", QDate(2026, 12, 1)}, {"Observacoes", u"Entregar na portaria"_qs}});
        // The three instalments are worth 1.234.567,89, 1.000,00 and 50,50, and each has a
        // different Origem. The last value is the one the layout test looks for in words.
        a = titulo("000700", "5001-1", 123456789, QDate(2026, 12, 1), "0");
        b = titulo("000700", "5001-2", 100000, QDate(2027, 1, 20), "PA");
        c = titulo("000700", "5001-3", 5050, QDate(2027, 2, 20), "UA");
        // Another document's title never counts in this one's sums.
        titulo("000701", "6001-1", 99900, QDate(2027, 2, 20), "0");
    }
    qint64 titulo(const char* chave, const char* documento, qint64 centavos, QDate vencimento, const char* origem)
    {
        // Titles start on account 02 while the scripted picker answers 01, so a title that was
        // updated can be told from one that was not. PP is T, the same text the runs pass to
        // Executar.
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", QString::fromLatin1(chave)}, {"Documento", QString::fromLatin1(documento)},
                       {"Cliente", u"00042"_qs}, {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", vencimento},
                       {"Valor", double(centavos) / 100}, {"Criador", u"V"_qs}, {"PP", u"T"_qs}, {"Portador", u"02"_qs},
                       {"Origem", QString::fromLatin1(origem)}});
        return this->valor(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber")).toLongLong();
    }
    QString portador(qint64 chave2)
    {
        // Trimmed, so that blanks padding a fixed-width column on one of the databases do not
        // upset the comparison.
        return this->valor(QStringLiteral("SELECT Portador FROM CAReceber WHERE Chave2 = ?"), {chave2}).toString().trimmed();
    }
    QDate cobranca(qint64 chave2)
    {
        // A NULL in the column comes back as an invalid QDate, which is how the tests recognise a
        // title that was never printed.
        return this->valor(QStringLiteral("SELECT Cobranca FROM CAReceber WHERE Chave2 = ?"), {chave2}).toDate();
    }
    // Builds an emission whose questions are answered by the test: the picker gives account 01,
    // the port is LPT9 and messages go to avisos and erros. The profile set and the logo are
    // captured by value because the functions are called after this method has returned.
    EmissaoBoletoFrete emissao(SaidaDupFrete& saida, QSet<int> perfis, const QString& logo = u"Vazio"_qs)
    {
        EmissaoBoletoFrete e(this->d, saida);
        e.escolherConta = [](QWidget*) { return std::optional<QString>(u"01"_qs); };
        e.aviso = [this](const QString& t) { avisos << t; };
        e.erro = [this](const QString& t) { erros << t; };
        e.impressoraBoleto = [] { return u"LPT9"_qs; };
        // With the default text the runs of this fixture go through; a path to a file that cannot
        // be read stops the run, as the end of the layout test shows.
        e.logoComprovante = [logo] { return logo; };
        e.perfilAtivo = [perfis](int n) { return perfis.contains(n); };
        e.hoje = kHojeDupFrete;
        return e;
    }
    qint64 a = 0, b = 0, c = 0;
    QStringList avisos, erros;
};
TYPED_TEST_SUITE(DuplicataFreteBanco, bancoteste::Todos);

TYPED_TEST(DuplicataFreteBanco, TextFormsPrintByteForByteAndEachPrintedTitleTakesTheAccountAndToday)
{
    struct Caso {
        int perfil;
        const char* arquivo;
    };
    for (const Caso& caso : {Caso{7, "dupfrete_nf07.prn"}, Caso{23, "dupfrete_nf23.prn"}, Caso{78, "dupfrete_nf78.prn"}}) {
        // The previous turn left the titles on account 01 with today's date. Without this reset
        // the checks below would hold even if the next form updated nothing.
        this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '02', Cobranca = NULL"));
        SaidaDupFrete saida;
        JanelaDupFrete janela;
        // The run starts on the first instalment, so the three titles are printed. Form 7 started
        // on the second one prints only two, as a later test shows.
        janela.atual = this->a;
        EmissaoBoletoFrete e = this->emissao(saida, {caso.perfil});
        const ResultadoBoletoFrete r = e.Executar(janela, u"T"_qs);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(r.impressos, 3) << caso.perfil;
        EXPECT_EQ(janela.passos, (QStringList{u"restringir:"_qs, u"restaurar"_qs}));
        ASSERT_EQ(saida.textos.size(), 1);
        EXPECT_EQ(saida.portas, QStringList{u"LPT9"_qs});
        const QByteArray esperado = fixturacobranca::Esperado(caso.arquivo);
        // When the bytes differ, what was printed is saved next to the assertion's own message, so
        // that it can be compared with the expected file by other tools.
        if (saida.textos.first() != esperado) {
            QFile f(QStringLiteral("/tmp/") + QString::fromLatin1(caso.arquivo) + QStringLiteral(".obtido"));
            if (f.open(QIODevice::WriteOnly)) f.write(saida.textos.first());
        }
        EXPECT_EQ(saida.textos.first(), esperado) << caso.arquivo << "\n"
                                                  << fixturacobranca::Diferenca(saida.textos.first(), esperado);
        for (qint64 t : {this->a, this->b, this->c}) {
            EXPECT_EQ(this->portador(t), u"01") << caso.perfil;
            EXPECT_EQ(this->cobranca(t), kHojeDupFrete) << caso.perfil;
        }
        // The title of document 000701 has the same client and account, so it would change too if
        // the update were not limited to the titles printed.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Portador FROM CAReceber WHERE Chave = '000701'")).toString().trimmed(), u"02");
    }
}

// The run's slip printer is the installation's [BDados] ImpressoraBoleto,
// else its ImpressoraDOS, else "Lpt1": never an empty port.
TYPED_TEST(DuplicataFreteBanco, TextFormGoesToTheInstallationsSlipPrinter)
{
    struct Caso {
        const char* nome;
        std::optional<QString> boleto;   // [BDados] ImpressoraBoleto; nullopt: not in the file
        std::optional<QString> dos;      // [BDados] ImpressoraDOS; nullopt: not in the file
        QString porta;
    };
    const Caso casos[] = {
        {"nenhuma das chaves", std::nullopt, std::nullopt, u"Lpt1"_qs},
        {"só ImpressoraDOS", std::nullopt, u"Lpt2"_qs, u"Lpt2"_qs},
        {"ImpressoraBoleto", u"\\\\srv\\boletos"_qs, u"Lpt2"_qs, u"\\\\srv\\boletos"_qs},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The settings are set back to their defaults first, so the outcome depends only on the
        // keys of the case and not on the machine. Aplicar has to come before the run for them to
        // count.
        config::InstalacaoTemporaria ajustes;
        *ajustes.operator->() = config::AjustesInstalacao();
        if (caso.dos) ajustes->ImpressoraDOS = *caso.dos;
        // Assigned in each case, also when absent, because an absent key and a filled one lead to
        // different printers. ImpressoraDOS is assigned only when the case has it and otherwise
        // keeps its default, which gives Lpt1.
        ajustes->ImpressoraBoleto = caso.boleto;
        ajustes.Aplicar();
        SaidaDupFrete saida;
        JanelaDupFrete janela;
        janela.atual = this->a;
        // Built by hand instead of through emissao, which sets impressoraBoleto to LPT9 and would
        // hide the very setting under test.
        EmissaoBoletoFrete e(this->d, saida);
        e.escolherConta = [](QWidget*) { return std::optional<QString>(u"01"_qs); };
        e.erro = [this](const QString& t) { this->erros << t; };
        // Switch 7 chooses a text form. With no switch the run would go to a layout report, and no
        // port would be recorded.
        e.perfilAtivo = [](int n) { return n == 7; };
        e.hoje = kHojeDupFrete;
        const ResultadoBoletoFrete r = e.Executar(janela, u"T"_qs);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_EQ(saida.portas, QStringList{caso.porta});
    }
}

TYPED_TEST(DuplicataFreteBanco, FormsFromTheCurrentTitleLeaveTheTitlesBeforeItAlone)
{
    // These seven forms print from the title under the cursor to the last one. Starting on the
    // second instalment gives two titles, and the first must keep account 02 and its empty date.
    // Switches 23 and 78 are not part of this list.
    for (int perfil : {7, 11, 51, 4, 5, 64, 67}) {
        this->exec(QStringLiteral("UPDATE CAReceber SET Portador = '02', Cobranca = NULL"));
        SaidaDupFrete saida;
        JanelaDupFrete janela;
        janela.atual = this->b;
        EmissaoBoletoFrete e = this->emissao(saida, {perfil});
        const ResultadoBoletoFrete r = e.Executar(janela, u"T"_qs);
        EXPECT_EQ(r.impressos, 2) << perfil;
        ASSERT_EQ(saida.textos.size(), 1) << perfil;
        const QByteArray& t = saida.textos.first();
        EXPECT_FALSE(t.contains("5001-1")) << perfil;
        EXPECT_TRUE(t.contains("5001-2")) << perfil;
        EXPECT_TRUE(t.contains("5001-3")) << perfil;
        EXPECT_EQ(this->portador(this->a), u"02") << perfil;
        EXPECT_FALSE(this->cobranca(this->a).isValid()) << perfil;
        EXPECT_EQ(this->portador(this->b), u"01") << perfil;
        EXPECT_EQ(this->portador(this->c), u"01") << perfil;
    }
}

// Read together, the cases fix the order 7, 23, 11, 51, then 4 or 5, then 64, 67 and 78. For
// example, 78 with 23 and 11 gives NF23, and 5 with 64 gives NF04. Switches 355 and 356 choose no
// text form, so alone they leave the result empty.
TEST(EscolhaDuplicataFrete, TheFirstCheckedSwitchInTheFixedOrderChoosesTheForm)
{
    using F = FormaDuplicataFrete;
    struct Caso {
        QSet<int> perfis;
        std::optional<F> forma;
    };
    const QList<Caso> casos = {
        {{}, std::nullopt},           {{355, 356}, std::nullopt}, {{78, 7}, F::NF07}, {{78, 23, 11}, F::NF23},
        {{51, 11}, F::NF11},          {{4, 51}, F::NF51},         {{5, 64}, F::NF04}, {{67, 64}, F::NF64},
        {{78, 67, 355}, F::NF67},     {{78, 356}, F::NF78},
    };
    for (const Caso& c : casos) {
        const auto perfis = c.perfis;
        EXPECT_EQ(EscolherFormaDuplicataFrete([&](int n) { return perfis.contains(n); }), c.forma);
    }
}

TYPED_TEST(DuplicataFreteBanco, LayoutsPrintOneBandPerTitleAndChangeNoTitle)
{
    QTemporaryDir dir;
    {
        SaidaDupFrete saida;
        saida.pdf = dir.filePath(u"duplicata.pdf"_qs);
        JanelaDupFrete janela;
        // The cursor is on the last instalment, yet three bands are expected: this layout takes
        // the whole document and not the titles from the current one on.
        janela.atual = this->c;
        EmissaoBoletoFrete e = this->emissao(saida, {});
        const ResultadoBoletoFrete r = e.Executar(janela, u"T"_qs);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        ASSERT_EQ(saida.folhas.size(), 1);
        EXPECT_TRUE(saida.textos.isEmpty());
        const QString f = saida.folhas.first();
        EXPECT_EQ(f.count(u"Nome do sacado:"_qs), 3);
        for (const char* d : {"5001-1", "5001-2", "5001-3"}) EXPECT_TRUE(f.contains(QString::fromLatin1(d))) << d;
        EXPECT_EQ(f.count(u"Emissão: 01/12/2026"_qs), 3);
        EXPECT_EQ(f.count(u"Apos o vencimento cobrar            ao dia."_qs), 3);
        const QString pdf = fixturacobranca::TextoPdf(saida.pdf);
        EXPECT_TRUE(pdf.contains(u"Cliente Faturado São João S/A"_qs)) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(u"Rua da Cobrança Comprida"_qs));
        // The 50,50 of the last instalment is written out in words, and either spelling of fifty
        // is accepted.
        EXPECT_TRUE(pdf.contains(u"cinquenta reais e cinquenta centavos"_qs) ||
                    pdf.contains(u"cincoenta reais e cincoenta centavos"_qs));
        EXPECT_TRUE(pdf.contains(u"Obs: Entregar na portaria"_qs)) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains(u"DUPLICATA de VENDA MERCANTIL"_qs));
    }
    {
        SaidaDupFrete saida;
        JanelaDupFrete janela;
        EmissaoBoletoFrete e = this->emissao(saida, {356});
        e.Executar(janela, u"T"_qs);
        ASSERT_EQ(saida.folhas.size(), 1);
        const QString f = saida.folhas.first();
        EXPECT_EQ(f.count(u"Data do Aceite"_qs), 3);
        EXPECT_TRUE(f.contains(u"DUPLICATA"_qs));
        // Under switch 356 the layout leaves out the company's name and the issue date label, both
        // of which the default layout could print, so the two are told apart by what is missing as
        // well.
        EXPECT_FALSE(f.contains(u"Transportadora Exemplo Ltda"_qs));
        EXPECT_FALSE(f.contains(u"Emissão:"_qs));
    }
    {
        // The invoice item: no account asked, no title changed.
        SaidaDupFrete saida;
        JanelaDupFrete janela;
        EmissaoBoletoFrete e = this->emissao(saida, {355});
        e.escolherConta = [](QWidget*) -> std::optional<QString> { ADD_FAILURE() << "account asked"; return std::nullopt; };
        // Fatura returns its error message, so an empty text means the invoice was printed.
        EXPECT_TRUE(e.Fatura(janela).isEmpty());
        ASSERT_EQ(saida.folhas.size(), 1);
        EXPECT_EQ(saida.folhas.first().count(u"FATURA"_qs), 3);
        EXPECT_TRUE(saida.folhas.first().contains(u"Recebemos o original da presente fatura"_qs));
    }
    // Checked after the three layout runs together. In the first two the picker had answered 01,
    // so a title still on 02 with no date shows that printing a layout does not store the account.
    for (qint64 t : {this->a, this->b, this->c}) {
        EXPECT_EQ(this->portador(t), u"02");
        EXPECT_FALSE(this->cobranca(t).isValid());
    }
    // A logo that cannot be read stops the run with its message.
    SaidaDupFrete saida;
    JanelaDupFrete janela;
    EmissaoBoletoFrete e = this->emissao(saida, {}, dir.filePath(u"nao-existe.png"_qs));
    const ResultadoBoletoFrete r = e.Executar(janela, u"T"_qs);
    // The message is given twice, in the result and once through the erro function, and the run
    // stops before a page is recorded.
    EXPECT_TRUE(r.erro.contains(u"logotipo"_qs));
    EXPECT_TRUE(saida.folhas.isEmpty());
    EXPECT_EQ(this->erros.size(), 1);
}

TYPED_TEST(DuplicataFreteBanco, TheSumOfForm78BindsTheKeyAndTheOriginsAndSkipsOthers)
{
    // Two titles of the document are made to fall outside the sum: this one by its Origem X, and
    // 5001-3 by turning its PP to F. What remains is 123456789 + 100000 = 123556789 centavos, that
    // is 1.235.567,89.
    this->titulo("000700", "5001-9", 700, QDate(2027, 3, 1), "X");
    this->exec(QStringLiteral("UPDATE CAReceber SET PP = 'F' WHERE Documento = '5001-3'"));
    EXPECT_EQ(SomaTitulosNF78(this->d, u"000700"_qs), Currency::fromCents(123456789 + 100000));
    // A key containing quotes is compared as plain text. It equals no Chave, so the sum is zero.
    EXPECT_EQ(SomaTitulosNF78(this->d, u"x' OR '1'='1"_qs), Currency());
}
