// The files of the other profiles: the daily movement file, the paid,
// received and services files, the dBASE table and the lot file, each
// against its layout byte for byte and read back, on SQLite and Firebird.
#include "platform/db/EscritaDeOutraVersao.h"
#include "exchange/tests/BancoExportacao.h"

#include "exchange/ArquivoDiario.h"
#include "exchange/ArquivoLote.h"
#include "exchange/ArquivosPagasRecebe.h"
#include "exchange/TabelaMovto.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/DadosTeste.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportacao;

namespace {

QStringList linhasCp1252(const QByteArray& b)
{
    // The CR LF that closes the last line would give an empty last part; SkipEmptyParts drops it,
    // so the size is the number of records. Blank lines inside a file would vanish too, and it is
    // the byte comparisons that see those.
    return cp1252::decode(b).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
// Positions counted from 1, as the record tables give them.
QString pos(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

// The code, the expense and the history are longer than their fields in the lot file, so the tests
// see where each is cut. The key 7 is the one the refusal message must name.
LinhaCaixa linhaCaixa(const char* valor, const QDate& data = QDate(2024, 3, 5))
{
    LinhaCaixa c;
    c.Chave = 7;
    c.Data = QDateTime(data, QTime(10, 0));
    c.Valor = *Currency::parse(QString::fromLatin1(valor));
    c.Codigo = QStringLiteral("12345678");
    c.Despesa = QStringLiteral("1.2.3.4.5.6.7.8");
    c.Historico = QStringLiteral("Histórico de mais de vinte e cinco letras");
    c.Grupo = QStringLiteral("ADM");
    // The flag follows the sign as written in the text, so the two cannot disagree. "0" has no
    // minus sign and counts as a credit.
    c.Debito = valor[0] == '-' ? QStringLiteral("T") : QStringLiteral("F");
    return c;
}

}

// The account moves between two fields of 17 columns: 31-47 for a receivable, 14-30 for a payable,
// with the other left blank. Document, value and closing columns stay where they are.
TEST(RegistroDiario, DocumentoValorEColunas)
{
    LinhaDiario l{QDate(2023, 6, 5), QStringLiteral("1234567"), QStringLiteral("1.1.2"), *Currency::parse(QStringLiteral("1234,5")),
                  QStringLiteral("Nome")};
    const QString receber = RegistroDiario(l, true);
    ASSERT_EQ(receber.size(), 126);
    // The document has five columns: seven digits are cut to the first five, while the "12"
    // further down is filled with blanks on the right.
    EXPECT_EQ(pos(receber, 9, 13), QStringLiteral("12345"));
    EXPECT_EQ(pos(receber, 14, 30), QString(17, u' '));
    EXPECT_EQ(pos(receber, 31, 47), QStringLiteral("1.1.2").leftJustified(17));
    // Fourteen columns aligned to the right, with a decimal point and two decimals: 1234,5 takes
    // seven characters, so seven blanks come before it.
    EXPECT_EQ(pos(receber, 48, 61), QStringLiteral("       1234.50"));
    EXPECT_EQ(pos(receber, 115, 126), QStringLiteral("0000    1   "));
    const QString pagar = RegistroDiario(l, false);
    EXPECT_EQ(pos(pagar, 14, 30), QStringLiteral("1.1.2").leftJustified(17));
    EXPECT_EQ(pos(pagar, 31, 47), QString(17, u' '));
    l.Documento = QStringLiteral("12");
    EXPECT_EQ(pos(RegistroDiario(l, false), 9, 13), QStringLiteral("12   "));
    // An amount wider than its field is refused, never cut.
    l.Valor = Currency::fromRaw(100000000000LL * Currency::Scale);   // a stored value: no amount made is so large
    // Twelve digits, the point and two decimals make 15 characters for 14 columns. Cut, the line
    // would still have its length but carry another amount.
    EXPECT_THROW(RegistroDiario(l, false), Erro);
}

TEST(RegistroLote, PosicoesDoRecebimentoEDoPagamento)
{
    // The second argument is the sequence written in the last five columns. The movements begin at
    // 2, since the header line takes 1.
    const QString receita = RegistroLote(linhaCaixa("150,00"), 2);
    ASSERT_EQ(receita.size(), 100);
    EXPECT_EQ(pos(receita, 2, 9), QStringLiteral("05032024"));
    EXPECT_EQ(pos(receita, 10, 15), QString(6, u' '));
    EXPECT_EQ(pos(receita, 16, 21), QStringLiteral("123456"));   // the first six of the code
    EXPECT_EQ(pos(receita, 25, 49), QStringLiteral("Histórico de mais de vint"));
    // Cents in 15 digits without a sign: 150,00 is 15000.
    EXPECT_EQ(pos(receita, 50, 64), QStringLiteral("000000000015000"));
    EXPECT_EQ(pos(receita, 65, 67), QStringLiteral("ADM"));
    EXPECT_EQ(pos(receita, 68, 81), QString(14, u' '));
    // Fourteen columns: the last character of "1.2.3.4.5.6.7.8" falls off and the point before it
    // stays.
    EXPECT_EQ(pos(receita, 82, 95), QStringLiteral("1.2.3.4.5.6.7."));
    EXPECT_EQ(pos(receita, 96, 100), QStringLiteral("00002"));
    const QString pagamento = RegistroLote(linhaCaixa("-150,00"), 3);
    // A payment fills the pair 10-15 and 68-81, a receipt the pair 16-21 and 82-95. As the amount
    // below is the same 15000 without a sign, these columns are what tells the two apart.
    EXPECT_EQ(pos(pagamento, 10, 15), QStringLiteral("123456"));
    EXPECT_EQ(pos(pagamento, 16, 21), QString(6, u' '));
    EXPECT_EQ(pos(pagamento, 50, 64), QStringLiteral("000000000015000"));
    EXPECT_EQ(pos(pagamento, 68, 81), QStringLiteral("1.2.3.4.5.6.7."));
    EXPECT_EQ(pos(pagamento, 82, 95), QString(14, u' '));
    // An amount of zero goes to the receipt's side.
    EXPECT_EQ(pos(RegistroLote(linhaCaixa("0"), 4), 16, 21), QStringLiteral("123456"));
    // The name is LOTD, the digits of the lot number and the digits of the CNPJ. An empty lot
    // number adds nothing, and "L-42" adds 42.
    EXPECT_EQ(NomeArquivoLote(QString(), QStringLiteral("12.345.678/0001-95")), QStringLiteral("LOTD12345678000195.txt"));
    EXPECT_EQ(NomeArquivoLote(QStringLiteral("L-42"), QStringLiteral("12.345.678/0001-95")),
              QStringLiteral("LOTD4212345678000195.txt"));
}

// The cost centre has three columns: a shorter code is filled with blanks,
// a longer one is refused (cut, "0012" would be "001", another cost centre).
TEST(RegistroLote, CentroDeCustoNoCampoOuRecusado)
{
    const struct {
        const char* grupo;
        const char* escrito;   // nullptr: refused
    } casos[] = {{"ADM", "ADM"}, {"12", "12 "}, {"", "   "}, {"001 ", "001"}, {"0012", nullptr}, {"ADMX", nullptr}};
    // "001 " has four characters but is accepted, because the blank at its end does not count
    // towards the width. "0012" has four that do.
    for (const auto& c : casos) {
        LinhaCaixa l = linhaCaixa("-150,00");
        l.Grupo = QString::fromLatin1(c.grupo);
        if (c.escrito) {
            EXPECT_EQ(pos(RegistroLote(l, 2), 65, 67), QString::fromLatin1(c.escrito)) << c.grupo;
            continue;
        }
        try {
            RegistroLote(l, 2);
            // Reached only when nothing was thrown. Without it, an accepted code would end the
            // case quietly.
            ADD_FAILURE() << "centro de custo " << c.grupo << " aceito";
        } catch (const Erro& e) {
            // The parts let a user find the row: its key, its date and the code as stored. The
            // blank after the 7 keeps a key such as 70 from matching.
            for (const QString& parte : {QStringLiteral("lançamento 7 "), QStringLiteral("05/03/2024"),
                                         QStringLiteral("centro de custo \"%1\"").arg(QString::fromLatin1(c.grupo))})
                EXPECT_TRUE(e.mensagem().contains(parte)) << e.mensagem().toStdString();
        }
    }
}

// The fields come in table order: year and month, a fixed 000, the account cut to ten characters,
// the debit, the credit and the day. The month has no leading zero, so March 2024 is 20243 and
// December 2023 is 202312, but the day keeps its own.
TEST(RegistroMovto, MesSemZeroDiaComZeroEValorNoCampoDoDebito)
{
    const QStringList credito = RegistroMovto(linhaCaixa("12,34"));
    EXPECT_EQ(credito[0], QStringLiteral("20243"));
    EXPECT_EQ(credito[1], QStringLiteral("000"));
    EXPECT_EQ(credito[2], QStringLiteral("1.2.3.4.5."));
    EXPECT_EQ(credito[3], QString());
    // Cents in 14 digits, one fewer than in the lot file. The side without an amount stays an
    // empty text, not zeros, and the debit loses its sign because its field already tells it.
    EXPECT_EQ(credito[4], QStringLiteral("00000000001234"));
    EXPECT_EQ(credito[5], QStringLiteral("05"));
    const QStringList debito = RegistroMovto(linhaCaixa("-12,34", QDate(2023, 12, 25)));
    EXPECT_EQ(debito[0], QStringLiteral("202312"));
    EXPECT_EQ(debito[3], QStringLiteral("00000000001234"));
    EXPECT_EQ(debito[4], QString());
    EXPECT_EQ(debito[5], QStringLiteral("25"));
    EXPECT_EQ(EstruturaMovto().TamanhoRegistro(), 215);
}

TEST(CalcularServico, AliquotaBaseEImposto)
{
    LinhaServico s;
    // The quantity is negative and the expected value positive: -1 at 100 gives 100. The rate of 5
    // then makes a tax of 5.
    s.Quantidade = -1;
    s.Preco = Currency::fromInt(100);
    s.produtoEncontrado = true;
    s.Servico = QStringLiteral("T");
    s.ISS = 5;
    ValoresServico v = CalcularServico(s);
    EXPECT_EQ(v.ValorContabil, Exact(100));
    EXPECT_EQ(v.Aliquota, Exact(5));
    ASSERT_TRUE(v.Base.has_value());
    EXPECT_EQ(v.Imposto, Exact(5));
    // The ISS of 5 stays set, so a tax of 12 shows that the kind of the row chooses the rate, not
    // whichever rate is filled in.
    s.Servico = QStringLiteral("F");   // a product takes the row's ICMS
    s.ICMS = 12;
    v = CalcularServico(s);
    EXPECT_EQ(v.Aliquota, Exact(12));
    EXPECT_EQ(v.Imposto, Exact(12));
    // With a rate of zero there is no base at all, which is not the same as a base of zero; the
    // caller must test it before reading.
    s.ICMS = 0;
    v = CalcularServico(s);
    EXPECT_FALSE(v.Base.has_value());
    EXPECT_EQ(v.Imposto, Exact());
    // The ISS is still 5 here, so a row wrongly taken for a service would give 5 instead of zero.
    s.produtoEncontrado = false;   // not found: no kind, no rate
    s.Servico.clear();
    EXPECT_EQ(CalcularServico(s).Aliquota, Exact());
}

template <class B>
using ArquivosPerfis = ExportacaoEmPasta<B>;
TYPED_TEST_SUITE(ArquivosPerfis, bancoteste::Todos);

TYPED_TEST(ArquivosPerfis, DiarioIgualAoLeiaute)
{
    this->fixturaTitulos();
    const QString caminho = ExportarDiario(this->d, this->junho, this->destino());
    // The date in the name is not one of the exported period's, whose rows are from June.
    EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("Dly03072023.txt"));
    const QByteArray bytes = LerArquivoExportado(caminho);
    EXPECT_EQ(bytes, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Dly.txt")));
    const QStringList linhas = linhasCp1252(bytes);
    ASSERT_EQ(linhas.size(), 4);
    for (const QString& l : linhas) EXPECT_EQ(l.size(), 126);
    // Columns are fixed here, so the comma in the name can stay. The comma-separated files below
    // have to replace it.
    EXPECT_EQ(pos(linhas[0], 65, 114).trimmed(), QStringLiteral("Cliente Alfa, Ltda"));
    // The account stands at 14-30, the payable side as in RegistroDiario, and blanks fill the
    // field after it.
    EXPECT_EQ(pos(linhas[2], 14, 30).trimmed(), QStringLiteral("1.1.3.01"));
    EXPECT_EQ(pos(linhas[2], 48, 61).trimmed(), QStringLiteral("25.50"));
    EXPECT_EQ(pos(linhas[3], 14, 30).trimmed(), QStringLiteral("1.1.3.02"));
}

TYPED_TEST(ArquivosPerfis, PagasRecebeServicosIguaisAosLeiautes)
{
    this->fixturaTitulos();
    // The database is passed twice because the function takes two, and here one serves for both.
    // The paths come back in a fixed order: paid, received, services.
    const QStringList caminhos = ExportarPagasRecebe(this->d, this->d, this->junho, this->destino());
    ASSERT_EQ(caminhos.size(), 3);
    EXPECT_EQ(QFileInfo(caminhos[0]).fileName(), QStringLiteral("Pagas03072023.txt"));
    EXPECT_EQ(LerArquivoExportado(caminhos[0]), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Pagas.txt")));
    EXPECT_EQ(LerArquivoExportado(caminhos[1]), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Recebe.txt")));
    EXPECT_EQ(LerArquivoExportado(caminhos[2]), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/Servicos.txt")));
    const QStringList pagas = linhasCp1252(LerArquivoExportado(caminhos[0]));
    ASSERT_EQ(pagas.size(), 2);
    const QStringList previsao = pagas[1].split(u',');
    ASSERT_EQ(previsao.size(), 10);   // the comma of the history became a blank
    EXPECT_EQ(previsao[5], QString());
    // Two blanks: the one put in place of the comma and the one that already followed it. Left in,
    // the comma would make an eleventh field and shift those after it.
    EXPECT_EQ(previsao[6], QStringLiteral("Conta de luz  junho"));
    const QStringList recebe = linhasCp1252(LerArquivoExportado(caminhos[1]));
    ASSERT_EQ(recebe.size(), 1);
    EXPECT_EQ(recebe[0].split(u',').size(), 10);
    const QStringList servicos = linhasCp1252(LerArquivoExportado(caminhos[2]));
    ASSERT_EQ(servicos.size(), 2);
    EXPECT_TRUE(servicos[0].contains(QStringLiteral("\"08/06/2023\",\"08/06/2023\"")));
    // The figures agree with CalcularServico: a rate of 5 on 100 gives a tax of 5.
    EXPECT_TRUE(servicos[0].contains(QStringLiteral("\"5.00\",\"100.00\",\"100.00\",\"5.00\",\"0.00\",\"0.00\"")));
}

TYPED_TEST(ArquivosPerfis, FalhaNoMeioMantemOsTresArquivosAnteriores)
{
    this->fixturaTitulos();
    // This local d is the destination and hides nothing that is needed: the database is still
    // reached as this->d.
    Destino d = this->destino();
    const QStringList nomes = {QStringLiteral("Pagas03072023.txt"), QStringLiteral("Recebe03072023.txt"),
                               QStringLiteral("Servicos03072023.txt")};
    // The earlier files have the names this run will use. Each QFile closes at the end of its
    // pass, so the text is on disk before the export starts.
    for (const QString& n : nomes) {
        QFile f(QDir(d.pasta).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    int escritas = 0;
    // Stands in for the writing step and fails from the fourth call on: ++escritas < 4 is then
    // false, and f.write is not even tried. QSaveFile replaces its target only on commit, so the
    // old files survive as long as no commit comes before the last write.
    d.gravar = [&escritas](QSaveFile& f, const QByteArray& b) { return ++escritas < 4 && f.write(b) == b.size(); };
    EXPECT_THROW(ExportarPagasRecebe(this->d, this->d, this->junho, d), Erro);
    for (const QString& n : nomes) EXPECT_EQ(LerArquivoExportado(QDir(d.pasta).filePath(n)), QByteArray("anterior\r\n")) << n.toStdString();
    // entryList sorts by name, which is also the order of nomes. A temporary file left behind
    // would make the lists differ.
    EXPECT_EQ(QDir(d.pasta).entryList(QDir::Files), nomes);
}

TYPED_TEST(ArquivosPerfis, TabelaMovtoIgualAEstruturaELidaDeVolta)
{
    this->fixturaJunho();
    // Starts at -1 so that a callback that is not called can be told from a count of zero.
    int total = -1;
    const QString caminho = ExportarMovto(this->d, this->junho, QStringLiteral("MOVTO"), this->destino(),
                                          [&total](int n) { total = n; });
    EXPECT_EQ(total, 4);
    EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("MOVTO.DBF"));
    const QByteArray bytes = LerArquivoExportado(caminho);
    EXPECT_EQ(bytes, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/MOVTO.DBF")));
    const dbf::Conteudo c = dbf::LerDbf7(bytes);
    // The count in the header and the records found are checked apart, since a reader of the table
    // may rely on either.
    EXPECT_EQ(c.registrosCabecalho, 4u);
    ASSERT_EQ(c.campos.size(), 9);
    EXPECT_EQ(c.campos[2].nome, QStringLiteral("ContaContabil"));
    ASSERT_EQ(c.registros.size(), 4);
    // Field 3 is the debit, as in RegistroMovto: 89.90 is 8990 cents in 14 digits.
    EXPECT_EQ(c.registros[1][3], QStringLiteral("00000000008990"));
    // Quotes and comma stay as typed, because the fields of the table have fixed widths and need
    // no separator.
    EXPECT_EQ(c.registros[1][8].trimmed(), QStringLiteral("Troca de óleo \"rápida\", filtro"));

    // An empty period: the count 0 and an empty table in place of the last.
    total = -1;
    // The same table name, so this run replaces the file read above and caminho still points to
    // it.
    ExportarMovto(this->d, {QDate(2022, 1, 1), QDate(2022, 1, 31)}, QStringLiteral("MOVTO"), this->destino(),
                  [&total](int n) { total = n; });
    EXPECT_EQ(total, 0);
    const dbf::Conteudo vazio = dbf::LerDbf7(LerArquivoExportado(caminho));
    EXPECT_EQ(vazio.registrosCabecalho, 0u);
    EXPECT_TRUE(vazio.registros.isEmpty());
}

TYPED_TEST(ArquivosPerfis, LoteIgualAoLeiaute)
{
    this->fixturaJunho();
    // The lot number keeps its zeros in the name: LOTD, 0042 and the 14 digits of the CNPJ.
    const QString caminho = ExportarLote(this->d, this->d, this->junho, QStringLiteral("0042"), this->destino());
    EXPECT_EQ(QFileInfo(caminho).fileName(), QStringLiteral("LOTD004212345678000195.txt"));
    const QByteArray bytes = LerArquivoExportado(caminho);
    EXPECT_EQ(bytes, dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/LOTD.txt")));
    const QStringList linhas = linhasCp1252(bytes);
    // The header and four movements. The header is number 1, so the movements run from 00002 to
    // 00005.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(pos(linhas[1], 96, 100), QStringLiteral("00002"));
    EXPECT_EQ(pos(linhas[4], 96, 100), QStringLiteral("00005"));

    // An empty period leaves the header alone.
    const QString vazio = ExportarLote(this->d, this->d, {QDate(2022, 1, 1), QDate(2022, 1, 2)}, QString(), this->destino());
    EXPECT_EQ(QFileInfo(vazio).fileName(), QStringLiteral("LOTD12345678000195.txt"));
    EXPECT_EQ(linhasCp1252(LerArquivoExportado(vazio)).size(), 1);
}

TYPED_TEST(ArquivosPerfis, CentavosForaDoCampoParamAntesDeGravar)
{
    // An ordinary row dated before the bad one: the refusal must leave no file even when valid
    // rows came first.
    this->caixa(BancoExportacao<TypeParam>::em(5), "150.00", "4.1", "Normal", "1");
    // 10^12 has 15 digits of cents: too wide for the table (14) but not the lot (15).
    {
        // A cash row as an older version stored it: the export is what must refuse it.
        db::sql::EscritaDeOutraVersao comoOutraVersao;
        this->caixa(BancoExportacao<TypeParam>::em(6), "-1000000000000", "4.1", "Grande", "2");
    }
    try {
        ExportarMovto(this->d, this->junho, QStringLiteral("MOVTO"), this->destino(), {});
        ADD_FAILURE() << "o valor fora do campo foi aceito";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("06/06/2023"))) << e.mensagem().toStdString();
        EXPECT_FALSE(e.mensagem().contains(QStringLiteral("99")));
    }
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());
    // 10^12 units are 10^14 cents, which fill the 15 digits of the lot file exactly, so the row
    // that stops the table goes through here.
    EXPECT_NO_THROW(ExportarLote(this->d, this->d, this->junho, QString(), this->destino()));
    {
        db::sql::EscritaDeOutraVersao comoOutraVersao;
        // Ten times more: 10^15 cents have 16 digits and no longer fit the lot file either.
        this->caixa(BancoExportacao<TypeParam>::em(7), "10000000000000", "4.1", "Maior", "3");
    }
    // The lot export that succeeded above left its file here. The folder is emptied and made again
    // so that the last check sees only what the refused run leaves.
    QDir(this->saida.path()).removeRecursively();
    QDir().mkpath(this->saida.path());
    EXPECT_THROW(ExportarLote(this->d, this->d, this->junho, QString(), this->destino()), Erro);
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());
}

// A cash row whose cost centre is wider than the lot file's field stops the
// run before the file is begun; the message names the row and the code.
TYPED_TEST(ArquivosPerfis, LoteComCentroDeCustoLargoNaoGravaNada)
{
    // The valid rows of the fixture are there as well: a single bad row must stop the whole lot,
    // not just be left out of it.
    this->fixturaJunho();
    this->caixa(BancoExportacao<TypeParam>::em(20), "-40.00", "3.1", "Material", "M1", {{"Grupo", "0012"}});
    try {
        ExportarLote(this->d, this->d, this->junho, QString(), this->destino());
        ADD_FAILURE() << "o centro de custo de quatro caracteres foi aceito";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("centro de custo \"0012\""))) << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("20/06/2023"))) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());
}

// Built on the database fixture alone, without the output folder that the other suite has; the
// test makes its own.
template <class B>
class LoteGrande : public BancoExportacao<B> {};
using SomenteSQLite = ::testing::Types<bancoteste::SQLite>;
TYPED_TEST_SUITE(LoteGrande, SomenteSQLite);

// The five-digit sequence holds 99,998 movement records after the header.
TYPED_TEST(LoteGrande, PeriodoAlemDaSequenciaRecusado)
{
    // One transaction for all the inserts. Left to itself, SQLite would commit after each of them,
    // which is very slow for so many rows.
    db::inTransaction(this->d, [this] {
        QSqlQuery q(this->d.connection());
        q.prepare(QStringLiteral("INSERT INTO Caixa (Data, Valor, Despesa, Operacao, ER, Cancelado, Historico) "
                                 "VALUES ('2023-06-05 10:00:00.000', 1, '4.1', '01', 'T', 'F', 'Linha')"));
        // One row too many: 99,999 movements and the header would need the number 100000, six
        // digits in a field of five. ASSERT_TRUE inside the lambda leaves only the lambda, not the
        // test.
        for (int i = 0; i < MaximoRegistrosLote + 1; ++i) ASSERT_TRUE(q.exec());
    });
    QTemporaryDir saida;
    Destino d;
    d.pasta = saida.path();
    try {
        ExportarLote(this->d, this->d, {QDate(2023, 6, 1), QDate(2023, 6, 30)}, QString(), d);
        ADD_FAILURE() << "o período além da sequência foi aceito";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("99.998"))) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(QDir(saida.path()).entryList(QDir::Files).isEmpty());
    // Takes out a single row, which brings the count to the exact limit.
    this->exec(QStringLiteral("DELETE FROM Caixa WHERE Chave = (SELECT MAX(Chave) FROM Caixa)"));
    // The limit itself must pass: the header is 1, so movement 99,998 gets 99999, the last number
    // that fits.
    EXPECT_EQ(linhasCp1252(LerArquivoExportado(ExportarLote(this->d, this->d, {QDate(2023, 6, 1), QDate(2023, 6, 30)}, QString(), d)))
                  .last()
                  .right(5),
              QStringLiteral("99999"));
}
