// "Imprimir duplicata" of the freight document window: the slips of the
// document's instalments, with the nosso número posted in Cheque before the
// slip prints and the account's counter advanced for every printed title.
// The window is a stand-in that records how its instalment grid was
// narrowed and restored.
#define ZX_USE_UTF8
#include "bankcollection/BoletoFrete.h"
#include "bankcollection/CodigoBarras.h"
#include "bankcollection/DigitosBancarios.h"
#include "CodigoLidoTeste.h"
#include "FixturaCobranca.h"
#include "core/Comandos.h"
#include "platform/report/Report.h"
#include "core/Perfil.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Expect.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <ZXing/ReadBarcode.h>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace emissaoboleto;

namespace {


class SaidaFrete : public SaidaCobranca {
public:
    bool Imprimir(report::Report& r, QString* erro) override
    {
        if (falhar) {
            if (erro) *erro = QStringLiteral("Impressora desligada.");
            return false;
        }
        if (antes) antes();
        // As the printer and the PDF see it: a layout already prepared
        // prints the pages it holds.
        if (!r.prepared()) r.prepare();
        folhas << r.textLines().join(u'\n');
        codigos << fixturacobranca::CodigoITFLido(r);
        propostos << r.arquivoPdfProposto();
        return true;
    }
    bool Visualizar(report::Report& r, QWidget*, QString* erro) override
    {
        ++visualizados;
        return Imprimir(r, erro);
    }
    bool Texto(const QString& porta, const std::function<void(ImpressaoTexto&)>& forma) override
    {
        portas << porta;
        textos << fixturacobranca::Impresso(forma);
        return true;
    }
    int visualizados = 0;
    bool falhar = false;
    std::function<void()> antes;   // runs as each layout reaches the printer
    QStringList folhas, codigos, portas, propostos;
    QList<QByteArray> textos;
};

class JanelaFrete : public sales::JanelaDuplicataFrete {
public:
    QWidget* Pai() override { return nullptr; }
    QString ChaveDocumento() override { return chave; }
    void Restringir(const QString& pp) override { passos << u"restringir:"_qs + pp; }
    void Restaurar() override { passos << u"restaurar"_qs; }
    QString chave = u"000700"_qs;
    QStringList passos;
};

template <class B>
class BoletoFreteBanco : public coreteste::BancoAplicacao<B> {
protected:
    BoletoFreteBanco() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        perfil::Iniciar(0);
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", u"Transportadora Exemplo Ltda"_qs}, {"TaxaBoleto", 2.5},
                       {"MensDuplicata1", u"Não receber após 30 dias"_qs}, {"MensDuplicata2", u"Protestar"_qs}});
        const auto operacao = [&](const char* op, const char* descricao, const char* preImpresso, QVariantMap extra) {
            bancoteste::Valores v{{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromUtf8(descricao)},
                                  {"PreImpresso", QString::fromLatin1(preImpresso)}, {"NN", 100}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("Operacoes"), v);
        };
        operacao("01", "CAIXA", "F", {{"Carteira", u"1"_qs}});
        operacao("02", "BRADESCO", "F",
                 {{"Agencia", u"1234"_qs}, {"DGAgencia", u"5"_qs}, {"CC", u"0012345"_qs}, {"DGCC", u"6"_qs},
                  {"Carteira", u"09"_qs}});
        operacao("03", "HSBC", "F", {{"Agencia", u"0123"_qs}, {"CC", u"456"_qs}, {"Carteira", u"CSB"_qs}});
        operacao("04", "BANCO DO BRASIL", "T", {{"Agencia", u"2145"_qs}, {"CC", u"5451442"_qs}, {"Carteira", u"17"_qs}});
        operacao("05", "SICOOB", "F", {{"Agencia", u"3069"_qs}, {"CC", u"1234"_qs}, {"Carteira", u"1"_qs}});
        operacao("06", "BRADESCO", "F", {{"Agencia", u"1234"_qs}, {"CC", u"0012345"_qs}});
        operacao("07", "BRADESCO", "T", {{"Agencia", u"1234"_qs}, {"CC", u"0012345"_qs}, {"Carteira", u"09"_qs}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", u"01"_qs}, {"Descricao", u"Boleto"_qs}, {"Boleto", u"T"_qs}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", u"02"_qs}, {"Descricao", u"Dinheiro"_qs}, {"Boleto", u"F"_qs}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", u"00042"_qs}, {"Nome", u"Cliente Faturado S/A"_qs}, {"Tipo", u"J"_qs},
                       {"CGC", u"12.345.678/0001-90"_qs}, {"Inscricao", u"123.456"_qs}, {"Taxa", 3.0},
                       {"Banco2", u"Rua da Cobrança, 10"_qs}, {"RefPessoal1", u"Savassi"_qs},
                       {"RefPessoal2", u"Belo Horizonte"_qs}, {"AG2", u"MG"_qs}, {"CC2", u"30140-000"_qs}});
        this->inserir(QStringLiteral("Vendas"), {{"Chave", u"000700"_qs}, {"Documento", u"5001"_qs}, {"Cliente", u"00042"_qs},
                                                 {"Emissao", QDate(2026, 12, 1)}, {"TpRecebimento", u"01"_qs}});
        a = titulo("5001-1", 10000, QDate(2026, 12, 20), "T");
        b = titulo("5001-2", 20000, QDate(2027, 1, 20), "T");
        c = titulo("5001-3", 30000, QDate(2027, 2, 20), "F");
    }
    void TearDown() override
    {
        perfil::Iniciar(0);
        coreteste::BancoAplicacao<B>::TearDown();
    }
    qint64 titulo(const char* documento, qint64 centavos, QDate vencimento, const char* pp)
    {
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", u"000700"_qs}, {"Documento", QString::fromLatin1(documento)}, {"Cliente", u"00042"_qs},
                       {"Emissao", QDate(2026, 12, 1)}, {"Vencimento", vencimento}, {"Valor", double(centavos) / 100},
                       {"Valor2", double(centavos) / 100}, {"VLOriginal", double(centavos) / 100}, {"Criador", u"V"_qs},
                       {"PP", QString::fromLatin1(pp)}});
        return this->valor(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber")).toLongLong();
    }
    QString campo(qint64 chave2, const char* coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = %2").arg(QLatin1String(coluna)).arg(chave2))
            .toString()
            .trimmed();
    }
    double valorTitulo(qint64 chave2)
    {
        return this->valor(QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 = %1").arg(chave2)).toDouble();
    }
    qint64 nn(const char* op)
    {
        return qint64(this->valor(QStringLiteral("SELECT NN FROM Operacoes WHERE Operacao = '%1'").arg(QLatin1String(op)))
                          .toDouble());
    }
    ResultadoBoletoFrete emitir(const char* op)
    {
        EmissaoBoletoFrete e(this->d, saida);
        e.hoje = QDate(2026, 12, 15);
        const QString conta = QString::fromLatin1(op);
        e.escolherConta = [conta](QWidget*) -> std::optional<QString> {
            if (conta.isEmpty()) return std::nullopt;
            return conta;
        };
        e.aviso = [this](const QString& t) { avisos << t; };
        e.erro = [this](const QString& t) { erros << t; };
        e.impressoraBoleto = [] { return u"LPT9"_qs; };
        e.pastaLogos = [] { return QString(); };
        return e.Executar(janela, u"T"_qs);
    }
    qint64 a = 0, b = 0, c = 0;
    SaidaFrete saida;
    JanelaFrete janela;
    QStringList avisos, erros;
};

TYPED_TEST_SUITE(BoletoFreteBanco, bancoteste::Todos);

TYPED_TEST(BoletoFreteBanco, LeiauteUmBoletoPorParcelaTEContadorEmTodaImpressao)
{
    const ResultadoBoletoFrete r = this->emitir("02");
    ASSERT_EQ(r.impressos, 2) << r.erro.toStdString();
    EXPECT_EQ(this->janela.passos, (QStringList{u"restringir:T"_qs, u"restaurar"_qs}));
    EXPECT_EQ(this->saida.codigos, r.codigosBarras);
    EXPECT_EQ(this->saida.visualizados, 0);
    EXPECT_EQ(this->campo(this->a, "Cheque"), u"00000000100-"_qs + r.nossosNumeros[0].right(1));
    EXPECT_EQ(this->campo(this->b, "Cheque").left(12), u"00000000101-");
    EXPECT_EQ(this->campo(this->a, "Portador"), u"02");
    EXPECT_TRUE(this->campo(this->c, "Cheque").isEmpty());
    EXPECT_EQ(this->nn("02"), 102);
    // Freight slips keep their amount and due date, whatever the day.
    EXPECT_EQ(r.codigosBarras[0].mid(9, 10), u"0000010000");
    EXPECT_EQ(r.codigosBarras[0].mid(5, 4), QString::number(*FatorVencimento(QDate(2026, 12, 20))));
    const QString folha = this->saida.folhas[0];
    EXPECT_TRUE(folha.contains(u"09/00000000100-")) << folha.toStdString();
    EXPECT_TRUE(folha.contains(u"00042 Cliente Faturado S/A       CNPJ: 12.345.678/0001-90"));
    EXPECT_TRUE(folha.contains(u"ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE EM QUALQUER AGÊNCIA BRADESCO"));
    EXPECT_TRUE(folha.contains(u"Apos o vencimento cobrar R$ 0,10 ao dia"));
    EXPECT_FALSE(folha.contains(u"de multa"));
    EXPECT_DOUBLE_EQ(this->valorTitulo(this->a), 100);   // no fee on the layout slip

    // Printed again: the titles keep their numbers and bar codes, and the
    // counter advances nevertheless.
    const ResultadoBoletoFrete r2 = this->emitir("02");
    ASSERT_EQ(r2.impressos, 2);
    EXPECT_EQ(r2.codigosBarras, r.codigosBarras);
    EXPECT_EQ(this->nn("02"), 104);

    // Under profile 244 every slip opens in the preview.
    perfil::Marcar(244);
    ASSERT_EQ(this->emitir("02").impressos, 2);
    EXPECT_EQ(this->saida.visualizados, 2);
}

// Two workstations print the same document's slips: while the first is
// printing its first slip, the second prints them all. The first then finds
// its second título numbered meanwhile and prints no slip of it: every
// slip that went out carries its título's number, and no título holds two.
TYPED_TEST(BoletoFreteBanco, DuasEstacoesNaoDaoDoisNumerosAoTitulo)
{
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    SaidaFrete saidaOutra;
    ResultadoBoletoFrete daOutra;
    this->saida.antes = [&] {
        if (this->saida.codigos.size() != 0) return;
        EmissaoBoletoFrete e(*outra, saidaOutra);
        e.hoje = QDate(2026, 12, 15);
        e.escolherConta = [](QWidget*) { return std::optional<QString>(u"02"_qs); };
        e.aviso = e.erro = [](const QString&) {};
        JanelaFrete janela;
        daOutra = e.Executar(janela, u"T"_qs);
    };
    const ResultadoBoletoFrete r = this->emitir("02");
    this->saida.antes = nullptr;
    ASSERT_EQ(daOutra.impressos, 2) << daOutra.erro.toStdString();
    // The first workstation's first slip; its second título was numbered by the other.
    EXPECT_EQ(r.impressos, 1);
    EXPECT_EQ(r.erro, db::staleMessage());
    EXPECT_EQ(daOutra.nossosNumeros[0], r.nossosNumeros[0]);   // a second copy of the first's slip
    const QStringList numeros{this->campo(this->a, "Cheque"), this->campo(this->b, "Cheque")};
    EXPECT_EQ(numeros, daOutra.nossosNumeros);
    for (const QString& n : r.nossosNumeros + daOutra.nossosNumeros) EXPECT_TRUE(numeros.contains(n)) << n.toStdString();
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), numeros[0]);
    EXPECT_EQ(this->campo(this->b, "NossoNumero"), numeros[1]);
}

// A slip that does not go out stops the run: its new number stays with
// the title (kept in Cheque, printed again next time); the counter step of a
// slip printed again goes back.
TYPED_TEST(BoletoFreteBanco, LeiauteQueFalhaDevolveOContadorDaReimpressao)
{
    this->saida.falhar = true;
    const ResultadoBoletoFrete f = this->emitir("02");
    EXPECT_EQ(f.impressos, 0);
    EXPECT_EQ(f.erro, u"Impressora desligada.");
    EXPECT_EQ(this->campo(this->a, "Cheque").left(12), u"00000000100-");
    // No slip went out: the bank is not yet told of the number.
    EXPECT_TRUE(this->campo(this->a, "NossoNumero").isEmpty());
    EXPECT_TRUE(this->campo(this->b, "Cheque").isEmpty());
    EXPECT_EQ(this->nn("02"), 101);
    EXPECT_EQ(this->emitir("02").impressos, 0);
    EXPECT_EQ(this->nn("02"), 101);
    this->saida.falhar = false;
    const ResultadoBoletoFrete r = this->emitir("02");
    ASSERT_EQ(r.impressos, 2) << r.erro.toStdString();
    EXPECT_EQ(r.nossosNumeros[0].left(12), u"00000000100-");
    EXPECT_EQ(r.nossosNumeros[1].left(12), u"00000000102-");
    EXPECT_EQ(this->nn("02"), 103);
}

TYPED_TEST(BoletoFreteBanco, HsbcImprimeTodasAsParcelasDoDocumento)
{
    const ResultadoBoletoFrete r = this->emitir("03");
    ASSERT_EQ(r.impressos, 3) << r.erro.toStdString();
    EXPECT_EQ(this->janela.passos, (QStringList{u"restringir:"_qs, u"restaurar"_qs}));
    EXPECT_EQ(this->saida.codigos, r.codigosBarras);
    // The number comes from the document, not from the counter.
    EXPECT_TRUE(r.nossosNumeros[0].startsWith(u"000000005001")) << r.nossosNumeros[0].toStdString();
    EXPECT_EQ(r.nossosNumeros[0].size(), 15);
    EXPECT_EQ(r.nossosNumeros[0].at(13), u'4');
    // Agency and account, the document, the due date's day of the year and
    // the year's last digit, "2".
    EXPECT_EQ(r.codigosBarras[0].mid(19), u"0123456" u"0000000005001" u"3546" u"2");
    EXPECT_EQ(this->nn("03"), 103);
}

TYPED_TEST(BoletoFreteBanco, NadaImpressoERestauradoEmCadaSaida)
{
    // Payment method without slips: nothing, but the grid is restored.
    this->exec(QStringLiteral("UPDATE Vendas SET TpRecebimento = '02'"));
    EXPECT_EQ(this->emitir("02").impressos, 0);
    EXPECT_EQ(this->janela.passos, (QStringList{u"restringir:T"_qs, u"restaurar"_qs}));
    EXPECT_TRUE(this->saida.folhas.isEmpty());
    EXPECT_EQ(this->nn("02"), 100);
    this->exec(QStringLiteral("UPDATE Vendas SET TpRecebimento = '01'"));
    // A bank outside the eight: refused before anything is stored.
    this->janela.passos.clear();
    const ResultadoBoletoFrete s = this->emitir("05");
    EXPECT_EQ(s.impressos, 0);
    EXPECT_TRUE(s.erro.startsWith(u"Banco não suportado para boleto: SICOOB. Bancos aceitos: "_qs)) << s.erro.toStdString();
    EXPECT_EQ(this->janela.passos, (QStringList{u"restringir:T"_qs, u"restaurar"_qs}));
    EXPECT_EQ(this->nn("05"), 100);
    EXPECT_TRUE(this->campo(this->a, "Portador").isEmpty());
    // No portfolio, a cancelled dialog: the grid untouched.
    this->janela.passos.clear();
    this->emitir("06");
    this->emitir("");
    EXPECT_TRUE(this->janela.passos.isEmpty());
    EXPECT_EQ(this->avisos, (QStringList{u"Favor preencher a carteira no cadastro de operações financeiras."_qs}));
    EXPECT_TRUE(this->saida.folhas.isEmpty());
}

TYPED_TEST(BoletoFreteBanco, TextoPreImpressoTaxaUmaVezEContadorPorTitulo)
{
    const ResultadoBoletoFrete r = this->emitir("04");
    ASSERT_EQ(r.impressos, 2) << r.erro.toStdString();
    ASSERT_EQ(this->saida.textos.size(), 1);
    EXPECT_EQ(this->saida.portas, QStringList{u"LPT9"_qs});
    EXPECT_DOUBLE_EQ(this->valorTitulo(this->a), 102.5);
    EXPECT_DOUBLE_EQ(this->valorTitulo(this->b), 202.5);
    EXPECT_EQ(this->campo(this->a, "Cheque"), u"100");
    EXPECT_EQ(this->campo(this->b, "Cheque"), u"101");
    EXPECT_EQ(this->campo(this->a, "Portador"), u"04");
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cobranca FROM CAReceber WHERE Chave2 = %1").arg(this->a)).toDate(),
              QDate(2026, 12, 15));
    EXPECT_EQ(this->nn("04"), 102);
    const QByteArray esperado = fixturacobranca::Esperado("boleto_frete_bb.prn");
    EXPECT_EQ(this->saida.textos[0], esperado) << fixturacobranca::Diferenca(this->saida.textos[0], esperado);

    // Again: no second fee, new numbers from the counter.
    ASSERT_EQ(this->emitir("04").impressos, 2);
    EXPECT_DOUBLE_EQ(this->valorTitulo(this->a), 102.5);
    EXPECT_EQ(this->campo(this->a, "Cheque"), u"102");
    EXPECT_EQ(this->nn("04"), 104);

    // Profile 71: characters 4 to 15 of "009" + branch + counter + digit.
    perfil::Marcar(71);
    ASSERT_EQ(this->emitir("07").impressos, 2);
    const QString base = u"0091234100"_qs;
    EXPECT_EQ(this->campo(this->a, "Cheque"), (base + Modulo11Bradesco(base)).mid(3, 12));
}

// Each slip of a document is its own título's, on every bank of the
// freight layout, for two and three instalments marked "PP": each page
// carries its título's number, amount, due date, nosso número and the
// digitable line of its bar code; each título keeps its own nosso número in
// Cheque and in NossoNumero (where the remittance and the bank's return
// read it); and each slip proposes a file of its own when printed to PDF.
TYPED_TEST(BoletoFreteBanco, CadaBoletoImprimeOSeuTitulo)
{
    const auto conta = [&](const char* op, const char* descricao, QVariantMap extra) {
        bancoteste::Valores v{{"Operacao", QString::fromLatin1(op)}, {"Descricao", QString::fromUtf8(descricao)},
                              {"PreImpresso", u"F"_qs}, {"NN", 100}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Operacoes"), v);
    };
    conta("11", "Banco Itaú S.A.", {{"Agencia", u"1234"_qs}, {"CC", u"56789"_qs}, {"DGCC", u"0"_qs}, {"Carteira", u"109"_qs}});
    conta("12", "BANCO REAL", {{"Agencia", u"1234"_qs}, {"CC", u"1234567"_qs}, {"Carteira", u"20"_qs}});
    conta("13", "UNIBANCO", {{"Agencia", u"1234"_qs}, {"DGAgencia", u"5"_qs}, {"CC", u"123456"_qs}, {"Carteira", u"20"_qs}});
    conta("14", "BANCO DO NORDESTE", {{"Agencia", u"1234"_qs}, {"CC", u"1234567"_qs}, {"DGCC", u"1"_qs}, {"Carteira", u"21"_qs}});
    conta("15", "BANCO DO BRASIL", {{"Agencia", u"2145"_qs}, {"CC", u"5451442"_qs}, {"Convenio", u"1234567"_qs}, {"Carteira", u"17"_qs}});
    conta("16", "Caixa Econômica Federal", {{"Agencia", u"1234"_qs}, {"CC", u"12345678"_qs}, {"Carteira", u"14"_qs}});
    const char* contas[] = {"02", "11", "12", "13", "14", "15", "03", "16"};
    for (const char* op : contas)
        for (const int parcelas : {2, 3}) {
            SCOPED_TRACE(std::string("conta ") + op + ", " + std::to_string(parcelas) + " parcelas");
            this->exec(QStringLiteral("UPDATE CAReceber SET Cheque = NULL, NossoNumero = NULL, Portador = NULL, PP = ?"),
                       {u"T"_qs});
            if (parcelas == 2) this->exec(QStringLiteral("UPDATE CAReceber SET PP = 'F' WHERE Chave2 = %1").arg(this->c));
            this->saida = SaidaFrete();
            const ResultadoBoletoFrete r = this->emitir(op);
            const bool hsbc = QLatin1String(op) == QLatin1String("03");   // every instalment of the document
            const QList<qint64> titulos = hsbc || parcelas == 3 ? QList<qint64>{this->a, this->b, this->c}
                                                                : QList<qint64>{this->a, this->b};
            ASSERT_EQ(r.impressos, titulos.size()) << r.erro.toStdString();
            ASSERT_EQ(this->saida.folhas.size(), titulos.size());
            QSet<QString> numeros, arquivos;
            for (qsizetype i = 0; i < titulos.size(); ++i) {
                SCOPED_TRACE(i + 1);
                const QString documento = this->campo(titulos[i], "Documento");
                const QString folha = this->saida.folhas[i];
                const QString nn = r.nossosNumeros[i];
                EXPECT_TRUE(folha.contains(documento)) << folha.toStdString();
                EXPECT_TRUE(folha.contains(QStringLiteral("%1,00").arg(100 * (i + 1)))) << folha.toStdString();
                EXPECT_TRUE(folha.contains(this->valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave2 = %1")
                                                           .arg(titulos[i]))
                                               .toDate()
                                               .toString(QStringLiteral("dd/MM/yyyy"))))
                    << folha.toStdString();
                EXPECT_TRUE(folha.contains(LinhaDigitavel(r.codigosBarras[i]))) << folha.toStdString();
                EXPECT_TRUE(folha.contains(nn)) << nn.toStdString() << " / " << folha.toStdString();
                EXPECT_EQ(this->saida.codigos[i], r.codigosBarras[i]);
                // One number per título, where the freight window and the bank read it.
                EXPECT_EQ(this->campo(titulos[i], "Cheque"), nn);
                EXPECT_EQ(this->campo(titulos[i], "NossoNumero"), nn);
                numeros.insert(nn);
                // Its own file: the document's instalment, never another slip's.
                const QString arquivo = QFileInfo(this->saida.propostos[i]).fileName();
                EXPECT_TRUE(arquivo.contains(QString(documento).replace(u'/', u'-'))) << arquivo.toStdString();
                arquivos.insert(arquivo);
            }
            EXPECT_EQ(numeros.size(), titulos.size());
            EXPECT_EQ(arquivos.size(), titulos.size());
        }
    // A título whose slip was printed when only Cheque kept the number gets
    // the same number in NossoNumero at its next slip.
    const QString cheque = this->campo(this->a, "Cheque");
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = NULL"));
    const ResultadoBoletoFrete r = this->emitir("16");
    ASSERT_EQ(r.impressos, 3) << r.erro.toStdString();
    EXPECT_EQ(r.nossosNumeros[0], cheque);
    EXPECT_EQ(this->campo(this->a, "NossoNumero"), cheque);
}

// A picture of a freight slip for a person to look at, when asked for.
TYPED_TEST(BoletoFreteBanco, ImagemDoBoleto)
{
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) GTEST_SKIP() << "só quando pedidas";
    struct Imagem : SaidaCobranca {
        bool Imprimir(report::Report& r, QString*) override
        {
            r.prepare();
            if (!salvo) r.renderPage(0, 110).save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + u"/55-boleto-frete-hsbc.png"_qs);
            salvo = true;
            return true;
        }
        bool salvo = false;
    } imagem;
    EmissaoBoletoFrete e(this->d, imagem);
    e.hoje = QDate(2026, 12, 15);
    e.escolherConta = [](QWidget*) -> std::optional<QString> { return u"03"_qs; };
    e.pastaLogos = [] { return QString(); };
    EXPECT_EQ(e.Executar(this->janela, u"T"_qs).impressos, 3);
}

}  // namespace
