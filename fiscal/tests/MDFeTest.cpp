// Cargo manifests: numbering, the documents a manifest may carry, route
// states, deleting, and the MDF-e document compared byte for byte with
// documents written by hand and validated against the published schemas,
// on SQLite and Firebird.
#include "CenarioMDFe.h"
#include "RegrasSefaz.h"
#include "core/AjustesInstalacao.h"
#include "core/Numeracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/MDFe.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/UMDFeVendas.h"
#include "fiscal/XmlMDFe.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace mdfeteste;

namespace {

// Fixture for one database backend B. Each test starts with the stock, sales and manifest tables
// declared and with the company and its clients already written, so a test adds only its own sales
// and manifests. The helpers below write rows straight into the tables or read one value back
// through SQL, which lets a test check what was stored without going through the code it is
// testing.
template <class B>
class MDFe : public coreteste::BancoAplicacao<B> {
protected:
    MDFe() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas, sales::DeclararTabelas, fiscal::DeclararTabelasMDFe}) {}
    void SetUp() override
    {
        // A skip in the base SetUp leaves only that function, so it has to be asked for again
        // here. Without the early return the company and clients would be written to a database
        // that was never made ready.
        coreteste::BancoAplicacao<B>::SetUp();
        if (::testing::Test::IsSkipped()) return;
        GravarEmpresaEClientes(this->d);
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row. A null
    // column and a missing row therefore look alike to isNull(), toInt() and toString(), so tests
    // that depend on a row being there count the rows as well.
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        db::sql::Statement st = db::sql::exec(this->d, sql, v);
        return st->next() ? st->value(0) : QVariant();
    }
    int contar(const QString& tabela, qlonglong mdfe)
    {
        // The table name goes into the text because a placeholder cannot stand for an identifier;
        // the manifest's key is bound as usual.
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MDFe = ?").arg(tabela), {mdfe}).toInt();
    }
    fiscal::OpcoesXmlMDFe opcoes()
    {
        fiscal::OpcoesXmlMDFe o;
        // The clock is fixed, offset of -03:00 included, because the issue time goes into the XML
        // and its month into the key. With the real clock the byte comparison could not hold.
        o.relogio = [] { return QDateTime(QDate(2024, 1, 1), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
        o.ambiente = 1;
        return o;
    }
    // Writes the manifest the way an issue does: read the rows, write the body, complete it, then
    // check the result against the rule list. The check is an EXPECT, so the bytes are returned
    // even when it fails. Refusals come out as ErroFiscal from the first line, and the tests on
    // refusals catch them. Pass corpo to get the key and the file name too.
    QByteArray documento(qlonglong mdfe, fiscal::CorpoXmlMDFe* corpo = nullptr)
    {
        const fiscal::CorpoXmlMDFe c = fiscal::EscreverXmlMDFe(fiscal::LerManifesto(this->d, mdfe), opcoes());
        if (corpo) *corpo = c;
        const QByteArray xml = fiscal::CompletarXmlMDFe(c.bytes, {});
        EXPECT_EQ(regrassefaz::VerificarMDFe(xml), QStringList());
        return xml;
    }
    // Inserts the row directly, without the checks of AdicionarVendaMDFe. That is what lets a test
    // store documents of two unloading states in one manifest. The map is taken by value, so
    // adding the key leaves the caller's map alone.
    void detalhe(qlonglong mdfe, Valores v)
    {
        v.insert(QStringLiteral("MDFe"), mdfe);
        this->inserir(QStringLiteral("MDFeDetalhe"), v);
    }
    void percurso(qlonglong mdfe, const QString& uf)
    {
        this->inserir(QStringLiteral("MDFePercurso"), {{"MDFe", mdfe}, {"UF", uf}});
    }
    // Stands in for the person at the message boxes: a test queues the answer before the click
    // that asks, and reads afterwards which messages were shown.
    RespostasRoteirizadas respostas;
};

// Every TYPED_TEST below runs once per backend in this list. The fixture is a template, so its
// members must be reached through this-> inside the tests.
TYPED_TEST_SUITE(MDFe, bancoteste::Todos);

// ---- numbering

TYPED_TEST(MDFe, NumeracaoDoContadorVazioEEsgotada)
{
    // With nothing in the counter numbering starts at 000001, and the number handed out is itself
    // what the counter keeps: it holds the last number taken, not the next one.
    EXPECT_EQ(fiscal::NumerarMDFe(this->d), QStringLiteral("000001"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MDFe FROM Numeracao")).toString(), QStringLiteral("000001"));
    // Moves the counter to just below its end: 999998 gives 999999, the last number of six digits,
    // and the call after that must throw.
    this->exec(QStringLiteral("UPDATE Numeracao SET MDFe = '999998'"));
    EXPECT_EQ(fiscal::NumerarMDFe(this->d), QStringLiteral("999999"));
    try {
        fiscal::NumerarMDFe(this->d);
        ADD_FAILURE() << "numerou depois de 999999";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), fiscal::MensagemNumeracaoMDFeEsgotada);
    }
    // The refused call leaves the counter at 999999. It neither wraps round nor grows to seven
    // digits, so later calls are refused as well.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MDFe FROM Numeracao")).toString(), QStringLiteral("999999"));

    // In the window the insert is broken off with the message, nothing written.
    fiscal::TFMDFEletronico w(this->d);
    // The counter is still exhausted here, so the number is asked for and refused as the insert
    // begins. The dataset must fall back to Browse rather than stay in an insert without a number.
    w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
    EXPECT_EQ(w.TMDFeCabecalho.state(), db::State::Browse);
    EXPECT_TRUE(this->respostas.contem(fiscal::MensagemNumeracaoMDFeEsgotada));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM MDFeCabecalho")).toInt(), 0);
}

// A cancelled insert keeps its number taken; the next insert takes the following one.
TYPED_TEST(MDFe, InclusaoCanceladaDeixaLacuna)
{
    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
    ASSERT_EQ(w.TMDFeCabecalho.state(), db::State::Insert);
    EXPECT_EQ(w.Edit(QStringLiteral("Documento"))->text(), QStringLiteral("000001"));
    // While the header is typed the other buttons rest.
    EXPECT_FALSE(w.DBNavigator2->BotaoDe(ui::DBNavigator::Incluir)->isEnabled());
    EXPECT_FALSE(w.DBNavigator4->BotaoDe(ui::DBNavigator::Alterar)->isEnabled());
    EXPECT_FALSE(w.DBNavigator1->BotaoDe(ui::DBNavigator::Primeiro)->isEnabled());
    w.DBNavigator5->Clicar(ui::DBNavigator::Cancelar);
    // The number is taken when the insert begins, not when it is posted, so cancelling does not
    // give it back: the counter stays at 000001 and the next insert shows 000002.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MDFe FROM Numeracao")).toString(), QStringLiteral("000001"));

    w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
    EXPECT_EQ(w.Edit(QStringLiteral("Documento"))->text(), QStringLiteral("000002"));
    // The field needs the focus before Enter is sent, because the check below looks at where the
    // focus went from here.
    w.Edit(QStringLiteral("PlacaPrincipal"))->setFocus();
    janelateste::digitar(w.Edit(QStringLiteral("PlacaPrincipal")), QStringLiteral("ABC1D23"));
    janelateste::tecla(w.Edit(QStringLiteral("PlacaPrincipal")), Qt::Key_Return);
    // Enter moved on to the next field.
    EXPECT_EQ(QApplication::focusWidget(), w.Edit(QStringLiteral("TaraPrincipal")));
    w.DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    // The cancelled insert wrote no row, so the table holds one header and the queries need no
    // WHERE.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Documento FROM MDFeCabecalho")).toString(), QStringLiteral("000002"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT PlacaPrincipal FROM MDFeCabecalho")).toString(), QStringLiteral("ABC1D23"));
    EXPECT_TRUE(w.DBNavigator2->BotaoDe(ui::DBNavigator::Incluir)->isEnabled());

    // Without the edit button typing changes nothing.
    janelateste::digitar(w.Edit(QStringLiteral("Condutor")), QStringLiteral("X"));
    // Both sides are checked: the dataset did not slip into edit state, and the stored driver is
    // still empty.
    EXPECT_EQ(w.TMDFeCabecalho.state(), db::State::Browse);
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT Condutor FROM MDFeCabecalho")).toString().isEmpty());
}

// Starts this same test program several times, each copy running only MDFeFilho.Numera on the same
// database, and gathers the numbers they print. The counter must be empty beforehand, since the
// numbers are expected to run from 1. It returns void because the ASSERT macros need that, and a
// failed ASSERT leaves only this helper, not the test that called it.
template <class B>
void numerarEmVariosProcessos(db::Database& d, int processos, int numeros)
{
    // The environment tells the child which backend and which database to open; without it the
    // child test skips itself and prints no numbers.
    QProcessEnvironment env = coreteste::AmbienteFilho(B::tipo, d.params().location);
    env.insert(QStringLiteral("PRADOMERIS_MDFE_NUMEROS"), QString::number(numeros));
    std::vector<std::unique_ptr<QProcess>> ps;
    // All children are started before the first is waited for. Starting and waiting in one loop
    // would run them one after another, and they would never compete for the counter.
    for (int i = 0; i < processos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MDFeFilho.Numera")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    QSet<QString> vistos;
    for (auto& p : ps) {
        // Up to four minutes for each child. The output is read after the child has ended, so it
        // is complete.
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
        // The exit code alone is not enough: the child catches db::Error and prints it as an ERRO
        // line, after which it can still end with 0.
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        // "NUMERO " has seven characters, so mid(7) leaves the number, and trimmed() drops a
        // carriage return at the end of the line.
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"NUMERO ")) vistos.insert(l.mid(7).trimmed());
    }
    // A set keeps a repeated number once, so any repeat makes it smaller than the total. With 2
    // processes of 25 numbers it must hold 50, and the loop below then asks for each of 000001 to
    // 000050, so a gap shows up too.
    EXPECT_EQ(vistos.size(), processos * numeros);
    for (int n = 1; n <= processos * numeros; ++n)
        EXPECT_TRUE(vistos.contains(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')))) << n;
}

TYPED_TEST(MDFe, DoisProcessosAoMesmoTempoNuncaRepetemNumero)
{
    numerarEmVariosProcessos<TypeParam>(this->d, 2, 25);
    // Fifty numbers taken from an empty counter leave it at 000050, so no call moved it without
    // handing the number out.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT MDFe FROM Numeracao")).toString(), QStringLiteral("000050"));
}

// Run only as a child of the test above.
TEST(MDFeFilho, Numera)
{
    db::Database d(QStringLiteral("TesteFilhoMDFe"));
    QString erro;
    // In an ordinary run of all the tests the variable is not set, and this test must then skip,
    // as it has no database to work on.
    if (qEnvironmentVariable(coreteste::kTipo).isEmpty()) GTEST_SKIP() << "só como processo filho";
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    core::DeclararTabelas();
    const int numeros = qEnvironmentVariableIntValue("PRADOMERIS_MDFE_NUMEROS");
    for (int i = 0; i < numeros; ++i) {
        try {
            // The parent picks out its lines by the words NUMERO and ERRO at their start, so these
            // texts must change on both sides together. One failed call does not stop the loop;
            // the remaining numbers are still asked for.
            std::cout << "NUMERO " << fiscal::NumerarMDFe(d).toStdString() << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
}

// ---- the document picker

TYPED_TEST(MDFe, SeletorListaSoDocumentosImpressosFiscaisNaoCancelados)
{
    const QDateTime dia15 = dia(2023, 6, 15);
    // This sale is written before 001234 but must come after it in the list, so the order cannot
    // be that of insertion. Its time lies fourteen hours into the day, which shows that the picker
    // goes by the day and not by an exact time.
    GravarVenda(this->d, QStringLiteral("00002"), QStringLiteral("001235"), dia15.addSecs(14 * 3600), QStringLiteral("00004"),
                {{"SecCat", QVariant()}, {"ChaveCTe", "35230612345678000195579990000007771150677775"}});
    GravarVenda(this->d, QStringLiteral("00001"), QStringLiteral("001234"), dia15, QStringLiteral("00001"));
    // From here on each sale misses the list for one reason only: cancelled, ER not "T", not
    // printed, or issued on the next day. If one turns up in the result, the document number tells
    // which condition failed.
    GravarVenda(this->d, QStringLiteral("00003"), QStringLiteral("001236"), dia15, QStringLiteral("00001"),
                {{"Cancelado", dia15}});
    GravarVenda(this->d, QStringLiteral("00004"), QStringLiteral("001237"), dia15, QStringLiteral("00001"), {{"ER", "F"}});
    GravarVenda(this->d, QStringLiteral("00005"), QStringLiteral("001238"), dia15, QStringLiteral("00001"),
                {{"Impresso", QVariant()}});
    GravarVenda(this->d, QStringLiteral("00006"), QStringLiteral("001239"), dia(2023, 6, 16), QStringLiteral("00001"));

    const std::vector<fiscal::VendaMDFe> v = fiscal::VendasDisponiveis(this->d, QDate(2023, 6, 15));
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].documento, QStringLiteral("001234"));
    EXPECT_DOUBLE_EQ(v[0].totalVenda, 106.0);   // the CT-e's amount
    EXPECT_DOUBLE_EQ(v[0].bruto, 150.5);
    EXPECT_EQ(v[1].documento, QStringLiteral("001235"));
    EXPECT_DOUBLE_EQ(v[1].totalVenda, 105.0);   // the null component counts as 0
    EXPECT_TRUE(fiscal::VendasDisponiveis(this->d, QDate(2023, 6, 14)).empty());

    // The clerk picks with Enter and with a double click.
    const qlonglong m = GravarCabecalho(this->d, {{"Documento", "000001"}});
    fiscal::TFMDFeVendas p(this->d, m);
    int avisos = 0;
    // The picker reports each document it adds, which is how its owner can refresh; one Enter and
    // one double click must give two reports.
    p.AoAdicionar = [&] { ++avisos; };
    ASSERT_TRUE(janelateste::Abrir(p));
    // Changing the date must run the query again by itself, as the test asks for no refresh before
    // counting the rows.
    p.DTPData->setDate(QDate(2023, 6, 15));
    EXPECT_EQ(p.QVendas.RecordCount(), 2);
    p.DBGrid1->setFocus();
    janelateste::tecla(p.DBGrid1, Qt::Key_Return);
    p.QVendas.Next();
    // The signal is emitted by hand with the current index. The cursor has moved on to 001235 by
    // now, so the double click adds the second sale and not the first again.
    emit p.DBGrid1->doubleClicked(p.DBGrid1->currentIndex());
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), m), 2);
    // The amounts and the CT-e key are copied into the manifest's own row. A sale without a key
    // leaves the column null, not a made-up value.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT TotalVenda FROM MDFeDetalhe WHERE Documento = '001235'")).toDouble(), 105.0);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Bruto FROM MDFeDetalhe WHERE Documento = '001234'")).toDouble(), 150.5);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT ChaveCTe FROM MDFeDetalhe WHERE Documento = '001235'")).toString(),
              QStringLiteral("35230612345678000195579990000007771150677775"));
    EXPECT_TRUE(this->valor(QStringLiteral("SELECT ChaveCTe FROM MDFeDetalhe WHERE Documento = '001234'")).isNull());

    // The same document again, and manifests closed, cancelled or authorised.
    janelateste::tecla(p.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(this->respostas.ultimo(), fiscal::MensagemDocumentoJaIncluido);
    const std::pair<const char*, QString> recusas[] = {{"Encerrado", fiscal::MensagemMDFeEncerrado},
                                                       {"Cancelado", fiscal::MensagemMDFeCancelado},
                                                       {"Protocolo", fiscal::MensagemMDFeAutorizado}};
    // Each header has just one of the three columns filled and holds no documents, so neither the
    // duplicate check nor the state check can be what refuses the sale. The count shows that the
    // refusal came before anything was written.
    for (const auto& [campo, mensagem] : recusas) {
        const qlonglong outro = GravarCabecalho(this->d, {{"Documento", QString::fromLatin1(campo)}, {campo, "T"}});
        EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, outro, v[0]), mensagem) << campo;
        EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), outro), 0) << campo;
    }
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), m), 2);

    // A document unloading in another state than the manifest's documents.
    fiscal::VendaMDFe rio = v[0];
    // A new number keeps the duplicate check from answering first; client 00002 unloads in RJ
    // while the manifest already carries documents for SP. The message names the document, its
    // state and the manifest's state, in that order.
    rio.documento = QStringLiteral("001240");
    rio.cliente = QStringLiteral("00002");
    EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, m, rio), fiscal::MensagemOutroEstadoDescarga.arg("001240", "RJ", "SP"));
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), m), 2);
    // An empty manifest takes it, and then only documents of its state.
    const qlonglong outro = GravarCabecalho(this->d, {{"Documento", "000002"}});
    // An empty text means the document was accepted. The first document settles the unloading
    // state, so with RJ in the manifest the SP sale is now the one refused, and the two states
    // change places in the message.
    EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, outro, rio), QString());
    EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, outro, v[0]), fiscal::MensagemOutroEstadoDescarga.arg("001234", "SP", "RJ"));
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), outro), 1);
}

// The load value of a manifest is the amounts of the CT-e it carries, each
// as its own CT-e declares it (vTPrest: the freight with the ad valorem
// value, never the ad valorem rate): one table of documents priced by
// weight and by value, through the picker, the stored row and the XML,
// whose schema takes it; on SQLite and Firebird.
TYPED_TEST(MDFe, ValorDaCargaEOValorDosConhecimentos)
{
    struct Caso {
        const char* documento;
        const char* nome;
        Valores vendas;      // besides the key, number, day, consignee and marks
        Valores servico;     // the service stock row
        const char* valor;   // the CT-e's amount
    };
    // The expected amounts, worked out: 1500 + 0.3 % of 20000 (60) = 1560; 450 + four components
    // of 5 (20) + 1 % of 2000 (20) = 490; 400 with the empty parts as 0 = 400; 100 + 7 = 107.
    // Adding the rate itself in the second case would give 471, so the table tells the two
    // readings apart.
    const QList<Caso> casos = {
        {"001560", "por valor, ad valorem 0,3 %",
         {{"UF", "F"}, {"FretePeso", 1500.0}, {"AdValorem", 0.3}, {"ValorNF", 20000.0}},
         {{"CCadastro", 1500.0}, {"Semana", 800.0}}, "1560.00"},
        {"000490", "por peso, componentes e ad valorem 1 %",
         {{"UF", "T"}, {"FretePeso", 450.0}, {"SecCat", 5.0}, {"Despacho", 5.0}, {"Pedagio", 5.0}, {"Outros", 5.0},
          {"AdValorem", 1.0}, {"ValorNF", 2000.0}},
         {{"Semana", 150.0}, {"PCadastro", 3.0}}, "490.00"},
        {"000400", "por valor, componentes vazios",
         {{"UF", "F"}, {"FretePeso", 400.0}, {"FreteValor", QVariant()}, {"AdValorem", QVariant()}},
         {{"CCadastro", 400.0}, {"Semana", 10.0}}, "400.00"},
        {"000107", "por peso com Ademe",
         {{"UF", "T"}, {"FretePeso", 100.0}, {"Ademe", 7.0}, {"AdValorem", 0.0}},
         {{"Semana", 50.0}}, "107.00"},
    };
    const QDateTime dia15 = dia(2023, 6, 15);
    int i = 0;
    for (const Caso& c : casos) {
        // The keys run C0001, C0002 and so on in the order of the table. The service row points
        // back to its sale through Chave1, and the checking loop below rebuilds the same keys by
        // counting again, so both loops must walk the cases in the same order.
        Valores v{{"Chave", QStringLiteral("C%1").arg(++i, 4, 10, QLatin1Char('0'))}, {"Documento", c.documento},
                  {"Emissao", dia15}, {"Cliente", "00001"}, {"ER", "T"}, {"Impresso", "T"}};
        v.insert(c.vendas);
        this->inserir(QStringLiteral("Vendas"), v);
        Valores e{{"Chave1", v.value(QStringLiteral("Chave"))}, {"Tipo", "Saída2"}, {"Produto", "FRETE"}};
        e.insert(c.servico);
        this->inserir(QStringLiteral("Estoque"), e);
    }
    const qlonglong m = GravarCabecalho(this->d, {{"Documento", "000321"}, {"PlacaPrincipal", "ABC1D23"},
                                                  {"TaraPrincipal", 12500.0}, {"Condutor", "MARIA SOUZA"},
                                                  {"CPF", "98765432100"}});
    QStringList tabela;
    Currency soma;
    // All four sales have the same client, so the state check lets them share one manifest, and
    // each must be accepted with an empty text.
    for (const fiscal::VendaMDFe& v : fiscal::VendasDisponiveis(this->d, dia15.date()))
        EXPECT_EQ(fiscal::AdicionarVendaMDFe(this->d, m, v), QString()) << v.documento.toStdString();
    i = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString chave = QStringLiteral("C%1").arg(++i, 4, 10, QLatin1Char('0'));
        // The stored amount comes back as a double and is compared as text with two decimals, so a
        // binary rounding remainder cannot fail the test.
        const double gravado =
            this->valor(QStringLiteral("SELECT TotalVenda FROM MDFeDetalhe WHERE Documento = ?"), {QString::fromLatin1(c.documento)})
                .toDouble();
        // The amount is read a second way, from the fiscal document built for the sale. Both
        // readings are held against the written figure, so they cannot agree on the same wrong
        // value unnoticed.
        const Currency doCTe = fiscal::LerDocumentoFiscal(this->d, chave).vendas.Moeda(QStringLiteral("Base"));
        tabela << QStringLiteral("%1 %2 | TotalVenda %3 | CT-e %4")
                      .arg(QString::fromLatin1(c.documento), QString::fromUtf8(c.nome), QString::number(gravado, 'f', 2),
                           doCTe.toPlainString(2));
        EXPECT_EQ(QString::number(gravado, 'f', 2), QString::fromLatin1(c.valor));
        EXPECT_EQ(doCTe.toPlainString(2), QString::fromLatin1(c.valor));
        soma += doCTe;
    }
    fiscal::CorpoXmlMDFe corpo;
    const QByteArray xml = this->documento(m, &corpo);
    // Takes the text after the first <vCarga> up to the next tag.
    const QString vCarga = QString::fromUtf8(xml).section(QStringLiteral("<vCarga>"), 1).section(u'<', 0, 0);
    tabela << QStringLiteral("vCarga %1").arg(vCarga);
    EXPECT_EQ(vCarga, soma.toPlainString(2));
    // 1560 + 490 + 400 + 107 = 2557. The fixed figure stands beside the computed sum so that an
    // error in the sum itself is seen.
    EXPECT_EQ(vCarga, QStringLiteral("2557.00"));
    // The schema requires a signature element, so one is put in before validating. An empty result
    // means the document is valid.
    EXPECT_EQ(validarMDFe(comAssinaturaMDFe(xml, corpo.chave.chave), QStringLiteral("mdfe_v3.00.xsd")), QString());
    // Prints the table for a person to read when the variable is set; the checks do not depend on
    // it.
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

// ---- route states and the popup of the window

TYPED_TEST(MDFe, PercursoAceitaSoOsEstadosDaLista)
{
    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
    // The header is posted first because the route rows need its key to belong to; m is that key.
    w.DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    const qlonglong m = w.TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
    // A new row takes "EX" and "PR", never "XX"; clearing a stored row is refused too.
    const struct { const char* digitado; bool novaLinha; bool aceito; } casos[] = {
        {"ex", true, true}, {"XX", true, false}, {"", false, false}, {"PR", true, true}};
    int gravados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Clears the messages of the case before, or the refusal of "XX" would still be found when
        // "PR" is accepted.
        this->respostas.limpar();
        // The row just past the stored ones is the new one, so its index equals their count.
        // Traced: "ex" goes to row 0 and is stored, "XX" is refused in row 1, the empty text is
        // refused in row 0, and "PR" goes to row 1. The stored count runs 1, 1, 1, 2.
        const int linha = c.novaLinha ? w.DBGPercurso->Modelo()->linhasGravadas() : 0;
        EXPECT_EQ(w.DBGPercurso->Digitar(linha, 0, QString::fromLatin1(c.digitado)), c.aceito);
        EXPECT_EQ(this->respostas.contem(QStringLiteral("UF inválida")), !c.aceito);
        if (c.aceito) ++gravados;
        // After a refusal too the table must be back in Browse, with the half-typed row dropped;
        // otherwise the next case would begin inside an unfinished edit.
        EXPECT_EQ(w.TMDFePercurso.state(), db::State::Browse);
        EXPECT_EQ(this->contar(QStringLiteral("MDFePercurso"), m), gravados);
    }
    // "ex" was stored in capitals, the refused clearing left it in place, and the states come back
    // in the order they were typed.
    EXPECT_EQ(fiscal::LerManifesto(this->d, m).percurso, QStringList({QStringLiteral("EX"), QStringLiteral("PR")}));
}

// "Adicionar vendas" posts the header being typed, then the picker adds to it.
TYPED_TEST(MDFe, AdicionarVendasGravaOCabecalhoAntes)
{
    // The sale is dated today because the picker's date is not set in this test and stands at the
    // current day.
    GravarVenda(this->d, QStringLiteral("00001"), QStringLiteral("001234"), QDateTime(QDate::currentDate(), QTime(0, 0)),
                QStringLiteral("00001"));
    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    for (int i = 0; i < 2; ++i) {   // two manifests in a row: each gets its own document row
        w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
        w.Edit(QStringLiteral("Condutor"))->setFocus();
        janelateste::digitar(w.Edit(QStringLiteral("Condutor")), QStringLiteral("MOTORISTA %1").arg(i));
        // Replaces the step that shows the picker: the window hands over the prepared picker and
        // the test adds its current sale, with no dialog waiting for a person.
        w.AbrirSeletor = [](fiscal::TFMDFeVendas& p) { p.AdicionarVenda(); };
        // The shortcut is pressed while the header is still being typed. The document row needs
        // the header's key, so the header must be posted before the picker adds anything; the
        // Browse state below shows that it was.
        janelateste::tecla(&w, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.TMDFeCabecalho.state(), db::State::Browse);
        const qlonglong m = w.TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
        // The same sale goes into both manifests, so a document counts as a duplicate only within
        // its own manifest. The grid's table must also show one row and not two, that is, follow
        // the current header.
        EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), m), 1) << i;
        EXPECT_EQ(w.TMDFeDetalhe.RecordCount(), 1) << i;
        EXPECT_EQ(w.TMDFeDetalhe.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("COMÉRCIO ÇAPUCAÍ LTDA"));
    }
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM MDFeCabecalho WHERE Condutor LIKE 'MOTORISTA%'")).toInt(), 2);
}

// ---- deleting

TYPED_TEST(MDFe, ExclusaoPerguntaERemoveDocumentosEPercurso)
{
    // Three manifests: one that must stay whole, one to delete, and one with a protocol, which
    // must not be deleted. The first has rows in both child tables, to show that a delete does not
    // reach beyond its own manifest.
    const qlonglong fica = GravarCabecalho(this->d, {{"Documento", "000001"}});
    this->detalhe(fica, {{"Documento", "1"}});
    this->percurso(fica, QStringLiteral("SP"));
    const qlonglong sai = GravarCabecalho(this->d, {{"Documento", "000002"}});
    this->detalhe(sai, {{"Documento", "2"}});
    this->detalhe(sai, {{"Documento", "3"}});
    this->percurso(sai, QStringLiteral("PR"));
    const qlonglong autorizado = GravarCabecalho(this->d, {{"Documento", "000003"}, {"Protocolo", "135230000012345"}});

    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), autorizado);
    w.DBNavigator3->Clicar(ui::DBNavigator::Excluir);
    EXPECT_EQ(this->respostas.ultimo(), fiscal::MensagemExcluirAutorizado);
    // The rule holds in the function as well as behind the button, so a caller that does not go
    // through the window is refused too.
    EXPECT_THROW(fiscal::ExcluirMDFe(this->d, autorizado), db::Error);

    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), sai);
    // The answer is queued before the click, since the question is asked while the click is being
    // handled. With No all three headers remain; with Yes two do.
    this->respostas.responder(ui::Botao::Nao);
    w.DBNavigator3->Clicar(ui::DBNavigator::Excluir);
    EXPECT_EQ(this->respostas.ultimo(), fiscal::MensagemExcluirMDFe);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM MDFeCabecalho")).toInt(), 3);
    this->respostas.responder(ui::Botao::Sim);
    w.DBNavigator3->Clicar(ui::DBNavigator::Excluir);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM MDFeCabecalho")).toInt(), 2);
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), sai), 0);
    EXPECT_EQ(this->contar(QStringLiteral("MDFePercurso"), sai), 0);
    EXPECT_EQ(this->contar(QStringLiteral("MDFeDetalhe"), fica), 1);
    EXPECT_EQ(this->contar(QStringLiteral("MDFePercurso"), fica), 1);
}

// ---- the document


TYPED_TEST(MDFe, DocumentosEscritosAMaoByteAByteEValidosNoEsquema)
{
    const QLocale antes;
    // Brazilian Portuguese writes a decimal comma, while the XML needs a point. Running under this
    // locale shows that the writer does not format numbers with the default one. The earlier
    // default is kept in antes and put back at the end, because it applies to the whole program
    // and would reach the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const Valores seguro{{"Seguradora", "SEGURADORA BOA VIAGEM S/A"}, {"CNPJ", "22333444000181"},
                         {"Apolice", "APL778899"}, {"Averbacao", "AV0001"}};
    const QString contingencia = QStringLiteral("35230612345678000195579990000007771150677775");
    // Each case writes its rows only when its turn comes in the loop. The order matters: the last
    // one changes the company's phone, and the cases before it expect the phone as the fixture
    // wrote it.
    struct Caso {
        const char* arquivo;
        std::function<qlonglong()> gravar;
    };
    const Caso casos[] = {
        // One document: infLotacao; a ten-digit phone; payer and voucher number without a supplier.
        {"um-documento.xml",
         [&] {
             Valores c{{"Documento", "000123"}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                       {"Condutor", "JOÃO DA SILVA & FILHO"}, {"CPF", "12345678909"},
                       {"PedagioPagamento", "12.345.678/0001-95"}, {"PedagioComprovante", "999"}};
             c.insert(seguro);
             const qlonglong m = GravarCabecalho(this->d, c);
             this->detalhe(m, {{"Documento", "001234"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00001"},
                               {"Bruto", 800.0}, {"TotalVenda", 1234.5}});
             return m;
         }},
        // Two documents (the first with its stored contingency key), route SP then PR,
        // the loading state and city of the header.
        {"dois-documentos-percurso.xml",
         [&] {
             Valores c{{"Documento", "000124"}, {"UF", "PR"}, {"IBGECidade", "3548500"}, {"PlacaPrincipal", "XYZ9K88"},
                       {"TaraPrincipal", 9800.0}, {"Condutor", "MARIA SOUZA"}, {"CPF", "98765432100"}};
             c.insert(seguro);
             const qlonglong m = GravarCabecalho(this->d, c);
             this->detalhe(m, {{"Documento", "000777"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00002"},
                               {"Bruto", 150.5}, {"TotalVenda", 100.25}, {"ChaveCTe", contingencia}});
             this->detalhe(m, {{"Documento", "001235"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00003"},
                               {"Bruto", 49.25}, {"TotalVenda", 200.10}});
             // SP before PR is not alphabetical, so a writer that sorted the route would fail the
             // comparison.
             this->percurso(m, QStringLiteral("SP"));
             this->percurso(m, QStringLiteral("PR"));
             return m;
         }},
        // Documents unloading in three towns of one state: one infMunDescarga
        // per town in the order the towns first appear, each with its CT-e.
        {"tres-municipios.xml",
         [&] {
             Valores c{{"Documento", "000126"}, {"PlacaPrincipal", "XYZ9K88"}, {"TaraPrincipal", 9800.0},
                       {"Condutor", "MARIA SOUZA"}, {"CPF", "98765432100"}};
             c.insert(seguro);
             const qlonglong m = GravarCabecalho(this->d, c);
             // Client 00005 comes twice, with another town in between: documents 001240 and 001242
             // must share the first group, giving groups of two, one and one. Merely starting a
             // new group whenever the town changes would give four.
             const char* const clientes[] = {"00005", "00006", "00005", "00007"};
             int i = 0;
             for (const char* cliente : clientes)
                 this->detalhe(m, {{"Documento", QStringLiteral("00124%1").arg(i++)}, {"Emissao", dia(2023, 6, 15)},
                                   {"Cliente", cliente}, {"Bruto", 100.0}, {"TotalVenda", 250.0}});
             return m;
         }},
        // Toll voucher; empty insurer, CNPJ, policy and endorsement; an eight-digit phone.
        {"pedagio-seguro-vazio.xml",
         [&] {
             this->exec(QStringLiteral("UPDATE Cad_Empresa SET Fone = '3333-4444'"));
             // The shared insurance values are left out on purpose, so those columns are empty,
             // and the document must still satisfy the schema.
             const qlonglong m = GravarCabecalho(
                 this->d, {{"Documento", "000125"}, {"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", 12500.0},
                           {"Condutor", "JOÃO DA SILVA & FILHO"}, {"CPF", "12345678909"},
                           {"PedagioFornecedor", "04.088.208/0001-65"}, {"PedagioPagamento", "12.345.678/0001-95"},
                           {"PedagioComprovante", "104900248825669"}, {"PedagioValor", 400.20}});
             this->detalhe(m, {{"Documento", "001236"}, {"Emissao", dia(2023, 6, 16)}, {"Cliente", "00001"},
                               {"Bruto", 10.0}, {"TotalVenda", 55.0}});
             return m;
         }},
    };
    // The documents are of June 2023 and the manifest is issued on 1 January
    // 2024: the keys carry 2401, the month of `dhEmi`.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        const qlonglong m = caso.gravar();
        fiscal::CorpoXmlMDFe corpo;
        const QByteArray xml = this->documento(m, &corpo);
        const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/mdfe/") + QLatin1String(caso.arquivo));
        // Compared twice: as text first, so that a failure is printed readably, then as bytes,
        // because decoding can turn different invalid sequences into the same character.
        EXPECT_EQ(QString::fromUtf8(xml), QString::fromUtf8(esperado));
        EXPECT_EQ(xml, esperado);
        EXPECT_EQ(corpo.nomeArquivo(), corpo.chave.chave + QStringLiteral("-mdfe.xml"));
        EXPECT_EQ(validarMDFe(comAssinaturaMDFe(xml, corpo.chave.chave), QStringLiteral("mdfe_v3.00.xsd")), QString());
        // The road transport group has a schema of its own, so it is cut out of the document and
        // validated separately.
        EXPECT_EQ(validarMDFe(grupoRodoMDFe(xml), QStringLiteral("mdfeModalRodoviario_v3.00.xsd")), QString());
    }
    QLocale::setDefault(antes);
}

// Follows one manifest through the sources of its key and the reasons for refusing it. The steps
// build on each other: every change to the header, documents or company stays for the checks after
// it.
TYPED_TEST(MDFe, ChaveDaJanelaERecusas)
{
    const qlonglong m = GravarCabecalho(this->d, {{"Documento", "000123"}});
    fiscal::TFMDFEletronico w(this->d);
    w.TMDFeCabecalho.Locate(QStringLiteral("MDfe"), m);
    // No documents: no key from an empty date.
    EXPECT_THROW(w.ChaveMDFe(), fiscal::ErroFiscal);
    try {
        // The same manifest is refused by the XML writer, here with the message that names the
        // missing documents.
        this->documento(m);
        ADD_FAILURE() << "escreveu sem documentos";
    } catch (const fiscal::ErroFiscal& e) {
        EXPECT_EQ(e.mensagem(), fiscal::MensagemMDFeSemDocumentos);
    }
    this->detalhe(m, {{"Documento", "001234"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00001"}});
    // The key carries the year and month, not the documents': before
    // the issue, those of the clock (what an issue now writes in `dhEmi`);
    // once authorised, those of the emission time kept in the header,
    // whatever the clock says when it is cancelled, closed or reprinted.
    w.Relogio = [] { return QDateTime(QDate(2024, 1, 1), QTime(10, 20, 30), QTimeZone(-3 * 3600)); };
    // After the state code 35 come the digits 2401, from the window's clock. The only document is
    // of June 2023, so a key taking its month from there would have 2306 in that place.
    EXPECT_EQ(w.ChaveMDFe(), QStringLiteral("35240112345678000195580010000001231010112352"));
    // The emission time is kept as text, and two forms must be understood: the Brazilian one and
    // the ISO one below. Both give the same key with 2312, although the clock still says January
    // 2024.
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET DataHoraEmissao = '31/12/2023 23:59:58' WHERE MDfe = ?"), {m});
    EXPECT_EQ(w.ChaveMDFe(), QStringLiteral("35231212345678000195580010000001231311212334"));
    this->exec(QStringLiteral("UPDATE MDFeCabecalho SET DataHoraEmissao = '2023-12-31T23:59:58' WHERE MDfe = ?"), {m});
    EXPECT_EQ(w.ChaveMDFe(), QStringLiteral("35231212345678000195580010000001231311212334"));
    // Documents unloading in two states are refused with the states named.
    this->detalhe(m, {{"Documento", "001235"}, {"Emissao", dia(2023, 6, 15)}, {"Cliente", "00002"}});
    try {
        this->documento(m);
        ADD_FAILURE() << "escreveu com dois estados de descarga";
    } catch (const fiscal::ErroFiscal& e) {
        // The message must be the one built from the list of missing fields for this same
        // manifest, and it must name both states in the order of their documents.
        EXPECT_EQ(e.mensagem(), fiscal::MensagemCamposFaltandoMDFe(fiscal::CamposFaltandoMDFe(fiscal::LerManifesto(this->d, m))));
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("(SP, RJ)"))) << e.mensagem().toStdString();
    }
    // A series that is not a number stops with the conversion message.
    this->exec(QStringLiteral("UPDATE Cad_Empresa SET SerieNF = 'A'"));
    try {
        w.ChaveMDFe();
        ADD_FAILURE() << "aceitou a série";
    } catch (const fiscal::ErroFiscal& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("não é um número inteiro válido"))) << e.mensagem().toStdString();
    }
}

// The harness accepts a real signed manifest and rejects a broken one.
TEST(XmlMDFeEsquema, DocumentoRealValidaEAlteradoNao)
{
    const QByteArray real =
        dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/mdfe-esquemas/43240186933033000100580010000045181240181540-rep.xml"));
    // Stops here if the file could not be read; the checks below would say nothing about an empty
    // document.
    ASSERT_FALSE(real.isEmpty());
    EXPECT_EQ(validarMDFe(real, QStringLiteral("mdfe_v3.00.xsd")), QString());
    EXPECT_EQ(validarMDFe(grupoRodoMDFe(real), QStringLiteral("mdfeModalRodoviario_v3.00.xsd")), QString());
    QByteArray quebrado = real;
    // Puts a 9 in front of the code, so 05 for instance becomes 905, which the schema does not
    // list. If the sample had no such element nothing would change, and the check below would fail
    // rather than pass for the wrong reason.
    quebrado.replace("<tpCarga>", "<tpCarga>9");
    EXPECT_NE(validarMDFe(quebrado, QStringLiteral("mdfe_v3.00.xsd")), QString());
}

// The predominant product comes from the installation's settings.
TEST(XmlMDFeEsquema, ProdutoDasConfiguracoes)
{
    config::InstalacaoTemporaria ajustes;
    // Changes to the settings take effect through Aplicar(), so it is called again after the edits
    // below and the product is then read anew.
    ajustes.Aplicar();
    fiscal::ProdutoMDFe p = fiscal::ProdutoMDFeConfigurado();
    EXPECT_EQ(p.xProd, QStringLiteral("DIVERSO"));
    EXPECT_EQ(p.cEAN, QStringLiteral("7899009080365"));
    EXPECT_EQ(p.NCM, QStringLiteral("82054000"));
    ajustes->MDFeProduto = QStringLiteral("PEÇAS");
    ajustes->MDFeNCM = QStringLiteral("87089990");
    ajustes.Aplicar();
    p = fiscal::ProdutoMDFeConfigurado();
    EXPECT_EQ(p.xProd, QStringLiteral("PEÇAS"));
    // The barcode was not set and keeps its default while the name and NCM change: each of the
    // three falls back by itself, not as a group.
    EXPECT_EQ(p.cEAN, QStringLiteral("7899009080365"));
    EXPECT_EQ(p.NCM, QStringLiteral("87089990"));
}

// Screenshots of the window and the picker for a person to look at.
TYPED_TEST(MDFe, Telas)
{
    // Runs only on request, with the variable naming the folder for the pictures, and on one
    // backend, so that a second run does not overwrite the same files.
    if (!qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") || TypeParam::tipo != db::Backend::SQLite) GTEST_SKIP();
    GravarVenda(this->d, QStringLiteral("00001"), QStringLiteral("001234"), QDateTime(QDate::currentDate(), QTime(8, 0)),
                QStringLiteral("00001"));
    GravarVenda(this->d, QStringLiteral("00002"), QStringLiteral("001235"), QDateTime(QDate::currentDate(), QTime(9, 0)),
                QStringLiteral("00004"));
    fiscal::TFMDFEletronico w(this->d);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.DBNavigator2->Clicar(ui::DBNavigator::Incluir);
    const std::pair<const char*, const char*> campos[] = {{"PlacaPrincipal", "ABC1D23"}, {"TaraPrincipal", "12500"},
                                                          {"Condutor", "JOÃO DA SILVA"}, {"CPF", "12345678909"}};
    for (const auto& [campo, texto] : campos) {
        w.Edit(QLatin1String(campo))->setFocus();
        janelateste::digitar(w.Edit(QLatin1String(campo)), QString::fromUtf8(texto));
    }
    // These two are set on the dataset instead of typed, which works only while the header is
    // still being inserted, so it must come before Gravar.
    w.TMDFeCabecalho.FieldByName(QStringLiteral("UF")).SetAsString(QStringLiteral("SP"));
    w.TMDFeCabecalho.FieldByName(QStringLiteral("IBGECidade")).SetAsString(QStringLiteral("3548500"));
    w.DBNavigator5->Clicar(ui::DBNavigator::Gravar);
    for (const char* uf : {"SP", "PR"})
        w.DBGPercurso->Digitar(w.DBGPercurso->Modelo()->linhasGravadas(), 0, QLatin1String(uf));
    // The picture of the picker is taken before anything is added; then the first and second sale
    // of the day go into the manifest, so that the picture of the window has documents to show.
    w.AbrirSeletor = [&](fiscal::TFMDFeVendas& p) {
        janelateste::Abrir(p);
        p.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/38-seletor.png"));
        p.AdicionarVenda();
        p.QVendas.Next();
        p.AdicionarVenda();
    };
    w.AdicionarVendasClick();
    // Lets the pending repaints and updates run before the window is drawn into the picture.
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/38-mdfe.png"));
}

}
