// The presumed ICMS credit: the most recent entry deciding a product's
// supplier, missing rate pairs, a period without exits, decimals whatever
// the locale, two workstations running it at once, and the rates window
// that keeps one row per key.
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/CreditoPresumido.h"
#include "fiscal/UPar_CreditoPresumido.h"
#include "fiscal/URel_CreditoPresumido.h"
#include "fiscal/UTabelasCreditoPresumido.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/GradeEdicao.h"
#include "registrations/TabelasICMS.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <iostream>

using namespace fiscal;

namespace {

const QDate kMarco1(2026, 3, 1);
const QDate kMarco31(2026, 3, 31);

QString juntasCredito(const QStringList& l) { return l.join(u'\n'); }

// The rows of a result as "a;b;c" lines (amounts with two decimals).
QStringList linhasCredito(report::MemoryDataSource& f)
{
    QStringList r;
    for (f.first(); !f.eof(); f.next()) {
        QStringList c;
        for (const QString& n : f.fieldNames()) {
            const QVariant v = f.value(n);
            c << (v.metaType() == QMetaType::fromType<Currency>() ? QString::number(v.value<Currency>().toDouble(), 'f', 4)
                                                                   : QString::number(v.toDouble(), 'f', 2));
        }
        r << c.join(u';');
    }
    f.first();
    return r;
}

// Fills a database with the small set every test reads (also the child
// processes' parent).
void preencherCredito(db::Database& d)
{
    const auto ins = [&d](const char* t, bancoteste::Valores v) { bancoteste::Inserir(d, QString::fromLatin1(t), v); };
    ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE LTDA"}});
    ins("Cad_Produtos", {{"Produto", "P1"}, {"Descricao", "ARROZ"}, {"Servico", "F"}, {"ICMS", 18.0}});
    ins("Cad_Produtos", {{"Produto", "P2"}, {"Descricao", "FEIJAO"}, {"Servico", "F"}, {"ICMS", 12.0}});
    ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "SERVICO"}, {"Servico", "T"}, {"ICMS", 18.0}});
    ins("Cad_Fornecedores", {{"Fornecedor", "F01"}, {"RazaoSocial", "FABRICA SP"}, {"UF", "SP"}, {"Fabricante", "T"}});
    ins("Cad_Fornecedores", {{"Fornecedor", "F02"}, {"RazaoSocial", "ATACADO MG"}, {"UF", "MG"}, {"Fabricante", "F"}});
    for (const char* c : {"C1", "C2"}) ins("Compras", {{"Chave", c}, {"Fornecedor", "F01"}, {"ER", "T"}});
    ins("Compras", {{"Chave", "C3"}, {"Fornecedor", "F01"}, {"ER", "F"}});
    const auto entrada = [&](const char* compra, const char* produto, const char* cliente, double qtd, double preco,
                             double icms, const QDate& data) {
        ins("Estoque", {{"Chave1", compra}, {"Tipo", "Entrada"}, {"Produto", produto}, {"Cliente", cliente},
                        {"Quantidade", qtd}, {"Preco", preco}, {"ICMS", icms}, {"Cancelado", "F"},
                        {"Data", QDateTime(data, QTime())}});
    };
    // P1 bought from the manufacturer of SP, then from the wholesaler of MG:
    // the later entry (highest key) decides its exits.
    entrada("C1", "P1", "F01", 10, 10, 12, QDate(2026, 3, 5));
    // A purchase outside the fiscal books: no entry credit.
    entrada("C3", "P1", "F01", 1, 1000, 12, QDate(2026, 3, 6));
    entrada("C2", "P1", "F02", 5, 20, 12, QDate(2026, 3, 6));
    // A pair of rates without a rate row: no entry credit.
    entrada("C2", "P2", "F01", 4, 25, 7, QDate(2026, 3, 6));
    // An entry from a code that is no supplier (it decides nothing, though
    // its key is higher), and a service (no work row).
    entrada("C2", "P2", "99999", 1, 1, 12, QDate(2026, 3, 7));
    entrada("C2", "S1", "F01", 1, 1000, 0, QDate(2026, 3, 7));
    const auto saida = [&](const char* produto, double qtd, double pp, const QDate& data, const char* faturado,
                           const char* er, const char* cancelado) {
        ins("Estoque", {{"Chave1", "V1"}, {"Tipo", "Saída2"}, {"Produto", produto}, {"Cliente", "00001"},
                        {"Quantidade", qtd}, {"PP", pp}, {"Faturado", faturado}, {"ER", er},
                        {"Cancelado", cancelado}, {"Data", QDateTime(data, QTime(15, 30))}});
    };
    saida("P1", -2, 12.345, QDate(2026, 3, 10), "1", "T", "F");   // 24.69
    saida("P2", -1, 50, QDate(2026, 3, 31), "2", "T", "F");       // the last day, afternoon
    saida("P1", -9, 100, QDate(2026, 3, 10), "3", "T", "F");      // not billed
    saida("P1", -9, 100, QDate(2026, 3, 10), "1", "F", "F");      // not for the fiscal books
    saida("P1", -9, 100, QDate(2026, 3, 10), "1", "T", "T");      // cancelled
    saida("P1", -1, 100, QDate(2026, 4, 10), "1", "T", "F");      // April
    ins("CreditoPresumidoEntrada", {{"AliquotaEntrada", 12.0}, {"AliquotaSaida", 18.0}, {"Fabricante", "T"}, {"Credito", 5.0}});
    ins("CreditoPresumidoEntrada", {{"AliquotaEntrada", 12.0}, {"AliquotaSaida", 18.0}, {"Fabricante", "F"}, {"Credito", 3.0}});
    ins("CreditoPresumidoSaida", {{"UF", "MG"}, {"Fabricante", "F"}, {"Credito", 2.0}});
    ins("CreditoPresumidoSaida", {{"UF", "SP"}, {"Fabricante", "T"}, {"Credito", 4.0}});
}

template <class B>
class CreditoPresumido : public coreteste::BancoAplicacao<B> {
protected:
    CreditoPresumido()
        : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas,
                                        registrations::DeclararTabelasICMS, credito::DeclararTabelas},
                                       true)
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        preencherCredito(this->d);
    }
    int linhasTrabalho()
    {
        const db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM CreditoPresumidoExecutar"));
        return q->next() ? q->value(0).toInt() : -1;
    }
    report::DadosEmpresa empresa() const { return report::DadosEmpresa{QStringLiteral("TRANSPORTES TESTE LTDA")}; }
};

TYPED_TEST_SUITE(CreditoPresumido, bancoteste::Todos);

TYPED_TEST(CreditoPresumido, TrabalhoUltimaEntradaDecideFornecedor)
{
    const QString execucao = credito::NovaExecucao();
    EXPECT_EQ(credito::PreencherTrabalho(this->d, execucao, kMarco1, kMarco31), 2);   // P1 and P2; no service
    const db::sql::Statement q = db::sql::exec(
        this->d,
        QStringLiteral("SELECT Produto, Fornecedor, UF, Fabricante, Faturamento FROM CreditoPresumidoExecutar "
                       "WHERE Execucao = ? ORDER BY Produto"),
        {execucao});
    QStringList linhas;
    while (q->next())
        linhas << QStringLiteral("%1;%2;%3;%4;%5").arg(q->value(0).toString(), q->value(1).toString(),
                                                      q->value(2).toString(), q->value(3).toString(),
                                                      QString::number(q->value(4).toDouble(), 'f', 4));
    EXPECT_EQ(linhas, QStringList({QStringLiteral("P1;F02;MG;F;24.6900"), QStringLiteral("P2;F01;SP;T;50.0000")}));
    // A period without exits keeps the rows with an empty value.
    const QString outra = credito::NovaExecucao();
    credito::PreencherTrabalho(this->d, outra, QDate(2026, 2, 1), QDate(2026, 2, 28));
    const db::sql::Statement v = db::sql::exec(
        this->d, QStringLiteral("SELECT COUNT(*) FROM CreditoPresumidoExecutar WHERE Execucao = ? AND Faturamento IS NULL"),
        {outra});
    ASSERT_TRUE(v->next());
    EXPECT_EQ(v->value(0).toInt(), 2);
}

TYPED_TEST(CreditoPresumido, CalculoEImpressao)
{
    // A locale with a decimal comma changes nothing in what is computed.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    credito::Resultado r = credito::Calcular(this->d, kMarco1, kMarco31);
    QLocale::setDefault(antes);
    // Entries: 100.00 at 5 % (manufacturer) + 100.00 at 3 %; the 7 % line of
    // P2 has no rate row; the purchase outside the books stays out.
    EXPECT_EQ(linhasCredito(r.entrada), QStringList({QStringLiteral("18.00;12.00;200.0000;8.0000;24.0000")}));
    // Exits: P1 by its last supplier (MG, "F", 2 %), P2 by SP "T" (4 %).
    EXPECT_EQ(linhasCredito(r.saida), QStringList({QStringLiteral("2.00;24.6900;0.4938"), QStringLiteral("4.00;50.0000;2.0000")}));
    EXPECT_EQ(this->linhasTrabalho(), 0);   // the run leaves no rows behind

    TFRel_CreditoPresumido rel(std::move(r), this->empresa(), kMarco1, kMarco31);
    const QString texto = juntasCredito(rel.textLines());
    EXPECT_TRUE(texto.contains(QStringLiteral("12,00;18,00;200,00;24,00;8,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("2,00;24,69;0,49")));
    EXPECT_TRUE(texto.contains(QStringLiteral("4,00;50,00;2,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("74,69;2,49"))) << texto.toStdString();
    EXPECT_EQ(rel.TotalCreditoEntrada, Currency::fromInt(8));
    EXPECT_EQ(rel.TotalCreditoSaida, Currency::fromDouble(2.4938));
    EXPECT_TRUE(texto.contains(QStringLiteral("Crédito - entrada:;Crédito - saída:;Total:;8,00;2,49;10,49"))) << texto.toStdString();
}

// The entries are read from the purchases' side (their rows of the period
// on the stock index): the period's bounds and the cancelled rows hold there
// as on the stock rows themselves.
TYPED_TEST(CreditoPresumido, EntradasDoPeriodoPelasCompras)
{
    const auto linha = [&](const QDateTime& data, const char* cancelado) {
        bancoteste::Inserir(this->d, QStringLiteral("Estoque"),
                            {{"Chave1", "C2"}, {"Tipo", "Entrada"}, {"Produto", "P1"}, {"Cliente", "F02"},
                             {"Quantidade", 1.0}, {"Preco", 1000.0}, {"ICMS", 12.0}, {"Cancelado", cancelado},
                             {"Data", data}});
    };
    linha(QDateTime(kMarco31, QTime(23, 30)), "F");                // the last evening counts
    linha(QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "F");         // the next day does not
    linha(QDateTime(QDate(2026, 2, 28), QTime(23, 59)), "F");      // nor the day before
    linha(QDateTime(QDate(2026, 3, 15), QTime(10, 0)), "T");       // cancelled
    // An exit whose document key is a purchase's key reads as an entry.
    bancoteste::Inserir(this->d, QStringLiteral("Estoque"),
                        {{"Chave1", "C1"}, {"Tipo", "Saída2"}, {"Produto", "P1"}, {"Cliente", "F01"},
                         {"Quantidade", -1.0}, {"Preco", 50.0}, {"ICMS", 12.0}, {"Cancelado", "F"},
                         {"Data", QDateTime(QDate(2026, 3, 20), QTime(9, 0))}});
    credito::Resultado r = credito::Calcular(this->d, kMarco1, kMarco31);
    // 200.00 of the fixture + 1,000.00 at 3 % - 50.00 at 5 %.
    EXPECT_EQ(linhasCredito(r.entrada), QStringList({QStringLiteral("18.00;12.00;1150.0000;35.5000;138.0000")}));
}

TYPED_TEST(CreditoPresumido, PeriodoSemSaidasESemEntradas)
{
    // Entries without exits: the exit part prints its heads and a zero
    // footer, the total is the entry credit alone.
    TFRel_CreditoPresumido so(credito::Calcular(this->d, kMarco1, QDate(2026, 3, 7)), this->empresa(), kMarco1,
                              QDate(2026, 3, 7));
    const QString t = juntasCredito(so.textLines());
    EXPECT_TRUE(t.contains(QStringLiteral("Crédito - saída:"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Alíquota;Fatura;Crédito Saída")));
    EXPECT_TRUE(t.contains(QStringLiteral("0,00;0,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total:;8,00;0,00;8,00"))) << t.toStdString();
    // Nothing at all: both parts with their heads and zero footers.
    TFRel_CreditoPresumido vazio(credito::Calcular(this->d, QDate(2025, 1, 1), QDate(2025, 1, 31)), this->empresa(),
                                 QDate(2025, 1, 1), QDate(2025, 1, 31));
    const QString v = juntasCredito(vazio.textLines());
    EXPECT_TRUE(v.contains(QStringLiteral("ICMS entrada;ICMS saída;Fatura;Total ICMS;Crédito Entrada")));
    EXPECT_TRUE(v.contains(QStringLiteral("Total:;0,00;0,00;0,00"))) << v.toStdString();
}

TYPED_TEST(CreditoPresumido, DoisProcessosAoMesmoTempo)
{
    // Two workstations run it at once over other periods; each gets its own
    // result, run after run, and the work table ends empty.
    QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (const char* mes : {"3", "4"}) {
        auto p = std::make_unique<QProcess>();
        env.insert(QStringLiteral("PRADOMERIS_CREDITO_MES"), QString::fromLatin1(mes));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CreditoPresumidoFilho.Executa")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_EQ(saida.count(QStringLiteral("IGUAL")), 10) << saida.toStdString();
    }
    EXPECT_EQ(this->linhasTrabalho(), 0);
}

TYPED_TEST(CreditoPresumido, JanelaTabelasUmaLinhaPorChave)
{
    this->exec(QStringLiteral("DELETE FROM CreditoPresumidoSaida"));
    this->exec(QStringLiteral("DELETE FROM CreditoPresumidoEntrada"));
    RespostasRoteirizadas respostas;
    TFTabelasCreditoPresumido janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    ui::GradeEdicao& s = *janela.DBGSaida;
    // A new row typed cell by cell, lower case taken as upper.
    EXPECT_TRUE(s.Digitar(0, 0, QStringLiteral("sp")));
    EXPECT_TRUE(s.Digitar(0, 1, QStringLiteral("t")));
    EXPECT_TRUE(s.Digitar(0, 2, QStringLiteral("4,5")));
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(u'\n').toStdString();
    // The same key again is refused at the cell that repeats it; the row
    // keeps what it had.
    EXPECT_TRUE(s.Digitar(1, 0, QStringLiteral("SP")));
    EXPECT_FALSE(s.Digitar(1, 1, QStringLiteral("T")));
    EXPECT_TRUE(respostas.ultimo().contains(QStringLiteral("Já existe uma linha com esta UF"))) << respostas.ultimo().toStdString();
    EXPECT_TRUE(s.Digitar(1, 1, QStringLiteral("F")));
    const struct {
        int coluna;
        const char* texto;
        const char* mensagem;
    } recusas[] = {{0, "XX", "UF inválida"}, {1, "S", "Fabricante deve ser"}, {2, "-1", "não pode ser negativo"}};
    for (const auto& r : recusas) {
        respostas.limpar();
        EXPECT_FALSE(s.Digitar(1, r.coluna, QString::fromLatin1(r.texto))) << r.texto;
        EXPECT_TRUE(respostas.contem(QString::fromUtf8(r.mensagem))) << respostas.textos().join(u'\n').toStdString();
    }
    const db::sql::Statement q = db::sql::exec(
        this->d, QStringLiteral("SELECT UF, Fabricante, Credito FROM CreditoPresumidoSaida ORDER BY Fabricante DESC"));
    QStringList linhas;
    while (q->next())
        linhas << q->value(0).toString() + u';' + q->value(1).toString() + u';' + QString::number(q->value(2).toDouble());
    EXPECT_EQ(linhas, QStringList({QStringLiteral("SP;T;4.5"), QStringLiteral("SP;F;0")}));

    ui::GradeEdicao& e = *janela.DBGEntrada;
    for (int linha : {0, 1}) {
        respostas.limpar();
        EXPECT_TRUE(e.Digitar(linha, 0, QStringLiteral("12")));
        EXPECT_TRUE(e.Digitar(linha, 1, QStringLiteral("18")));
        EXPECT_EQ(e.Digitar(linha, 2, QStringLiteral("T")), linha == 0);
    }
    EXPECT_TRUE(respostas.contem(QStringLiteral("Já existe uma linha com estas alíquotas")));
    if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
        janela.grab().save(QDir(qEnvironmentVariable("PRADOMERIS_CAPTURA")).filePath(QStringLiteral("52-tabelas-credito.png")));
}

TYPED_TEST(CreditoPresumido, JanelaExecutaEAbreTabelas)
{
    TFPar_CreditoPresumido janela(this->d);
    ASSERT_TRUE(janelateste::Abrir(janela));
    EXPECT_EQ(janela.DTPInicio->date(), QDate::currentDate());
    int tabelas = 0;
    janela.abrirTabelas = [&] { ++tabelas; };
    janela.BTabelas->click();
    EXPECT_EQ(tabelas, 1);
    janela.DTPInicio->setDate(kMarco1);
    janela.DTPFinal->setDate(kMarco31);
    QStringList visto;
    janela.mostrar = [&](report::Report& r) {
        visto = r.textLines();
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA")) {
            const QString pasta = qEnvironmentVariable("PRADOMERIS_CAPTURA");
            r.renderPage(0, 110).save(QDir(pasta).filePath(QStringLiteral("52-credito-presumido.png")));
            janela.grab().save(QDir(pasta).filePath(QStringLiteral("52-parametros-credito.png")));
        }
    };
    janela.BitBtn1->click();
    EXPECT_TRUE(juntasCredito(visto).contains(QStringLiteral("Total:;8,00;2,49;10,49"))) << juntasCredito(visto).toStdString();
}

// Run only as a child of the test above: ten runs over its month, each
// compared with the result that month must give.
TEST(CreditoPresumidoFilho, Executa)
{
    db::Database d(QStringLiteral("TesteFilhoCredito"));
    QString erro;
    if (qEnvironmentVariable(coreteste::kTipo).isEmpty()) GTEST_SKIP() << "só como processo filho";
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    const bool marco = qEnvironmentVariable("PRADOMERIS_CREDITO_MES") == u"3";
    const QDate inicio = marco ? kMarco1 : QDate(2026, 4, 1);
    const QDate fim = marco ? kMarco31 : QDate(2026, 4, 30);
    const QStringList esperado = marco ? QStringList{QStringLiteral("2.00;24.6900;0.4938"), QStringLiteral("4.00;50.0000;2.0000")}
                                       : QStringList{QStringLiteral("2.00;100.0000;2.0000")};
    for (int i = 0; i < 10; ++i) {
        try {
            credito::Resultado r = credito::Calcular(d, inicio, fim);
            std::cout << (linhasCredito(r.saida) == esperado ? "IGUAL" : "DIFERENTE") << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
}

}
