// Bank return files: the reading of each family and bank, the check of the
// sender, the matching of records to the account's open titles, the
// settlement with its cash rows, and the list file, run as the clerk runs
// them (account, file, messages) on a database whose titles the files name.
#include "BancoRetorno.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "platform/base/Cp1252.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/Contratos.h"
#include "core/Titulos.h"
#include "platform/db/Transaction.h"
#include "receivables/Parcelamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace retorno;

namespace {

// The bytes come back undecoded, so a test can compare an expected list with the written one byte
// for byte, line ends and accents included. The path is joined by literal concatenation, which
// needs TEST_DATA_DIR to be defined as a string literal by the build.
QByteArray dadoRetorno(const char* nome)
{
    return dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/retorno/") + QString::fromLatin1(nome));
}

// A fixed-width line with fields at 1-based positions.
QString linhaFixaRetorno(int largura, const QList<QPair<int, QString>>& campos)
{
    // The line starts as blanks and each text overwrites as many characters as it has, so the
    // width holds while a field ends inside it; a longer one would stretch the line and shift what
    // follows. Positions are 1-based as in the bank layouts: {63, "1"} lands at index 62 and
    // leaves blanks to its right. An empty text leaves the field blank, and where fields overlap
    // the later pair wins.
    QString l(largura, u' ');
    for (const auto& [p, t] : campos) l.replace(p - 1, t.size(), t);
    return l;
}

// The width is a minimum, not a limit: 10350 in 13 places gives "0000000010350", while a value
// with more digits than the field would push the next field to the right. Money goes in as cents,
// since the files carry no decimal separator.
QString zerosRetorno(qint64 v, int largura) { return QStringLiteral("%1").arg(v, largura, 10, QLatin1Char('0')); }

// Itaú CNAB 400 of agency 0730, account 03511-0.
QString cabecalhoItau() { return linhaFixaRetorno(400, {{1, u"02RETORNO01COBRANCA"_qs}, {27, u"0730000351100"_qs}, {77, u"341BANCO ITAU SA"_qs}}); }
// The tests fill this by position in brace lists, so the order of the members is part of its use:
// a member inserted in the middle would silently shift values between the text fields. Dates are
// text of six digits, day, month and year, so that a test can also write zeros, blanks or the 31st
// of February.
struct Reg400 {
    QString codigo, nn, documento, pagamento, vencimento;
    // Both in cents.
    qint64 nominal = 0, pago = 0;
    QString credito;
};
// The field positions decide what a shortened record still holds. The nominal value fills 153 to
// 165 and the paid value 254 to 266, so a record cut at 200 keeps its due date and loses the
// payment, and one cut at 150 ends inside the due date at 147.
QString detalheItau(const Reg400& r)
{
    return linhaFixaRetorno(400, {{1, u"1"_qs},
                           {38, r.documento},
                           {63, r.nn},
                           {109, r.codigo},
                           {111, r.pagamento},
                           {147, r.vencimento},
                           {153, zerosRetorno(r.nominal, 13)},
                           {254, zerosRetorno(r.pago, 13)},
                           {296, r.credito}});
}
QByteArray arquivo400(const QStringList& detalhes, const char* fim = "\r\n")
{
    QStringList l{cabecalhoItau()};
    // Windows-1252 uses one byte per character, so the character positions set above remain byte
    // positions in the file.
    l << detalhes << linhaFixaRetorno(400, {{1, u"9201341"_qs}});
    return cp1252::encode(l.join(QString::fromLatin1(fim)) + QString::fromLatin1(fim));
}

// Banco do Brasil CNAB 240 of agency 1234-5, account 5432-1.
struct Reg240 {
    // Dates here have eight digits, with the full year, unlike the six of the CNAB 400 records.
    QString codigo, nn, documento, vencimento;
    qint64 nominal = 0, pago = 0;
    // Both dates belong to segment U: the occurrence at 138 and the credit at 146. Tests leave
    // them empty for a record that brings no payment.
    QString ocorrencia, credito;
};
// One title takes two lines in this family, so each Reg240 becomes a T and U pair between the file
// and batch headers and their trailers. `banco` opens each line, which lets a test write the same
// content for another bank code.
QByteArray arquivo240(const QList<Reg240>& regs, const QString& banco = u"001"_qs)
{
    // The 18 digits from 53 are the agency in five, its check digit, and the account in twelve:
    // 01234, 5, 000000005432. The account's own check digit follows at 71.
    QStringList l{linhaFixaRetorno(240, {{1, banco + u"00000"_qs}, {53, u"012345000000005432"_qs}, {71, u"1"_qs}})};
    l << linhaFixaRetorno(240, {{1, banco + u"00011T01"_qs}});
    int n = 0;
    for (const Reg240& r : regs) {
        // The counter runs over lines, not titles: the first title gets 00001 for T and 00002 for
        // U, the second 00003 and 00004. Segment T identifies the title (number, document, due
        // date, nominal value) but says nothing of the money received.
        l << linhaFixaRetorno(240, {{1, banco + u"00013"_qs + zerosRetorno(++n, 5) + u"T"_qs},
                             {16, r.codigo},
                             {45, r.nn},
                             {59, r.documento},
                             {74, r.vencimento},
                             {82, zerosRetorno(r.nominal, 15)}});
        // Segment U repeats the occurrence code and adds the paid value and the dates. It has no
        // number or document of its own, so it has meaning only together with the T line just
        // before it.
        l << linhaFixaRetorno(240, {{1, banco + u"00013"_qs + zerosRetorno(++n, 5) + u"U"_qs},
                             {16, r.codigo},
                             {93, zerosRetorno(r.pago, 15)},
                             {138, r.ocorrencia},
                             {146, r.credito}});
    }
    // Batch trailer (record type 5), then file trailer (batch 9999, type 9).
    l << linhaFixaRetorno(240, {{1, banco + u"00015"_qs}}) << linhaFixaRetorno(240, {{1, banco + u"99999"_qs}});
    return cp1252::encode(l.join(u"\r\n"_qs) + u"\r\n"_qs);
}

Currency reaisRetorno(double v) { return Currency::fromDouble(v); }

}

// ---------------------------------------------------------------- reading, no database

TEST(RetornoLeitura, LinhasComoOsBancosMandam)
{
    // A byte-order mark, LF endings, a blank line, a cut line and a last line without end.
    const QByteArray bytes = "\xEF\xBB\xBF" "02RETORNO\n\n1ABC   \r\n  \n9\xC3\xA7";
    // The mark is a separate literal in the bytes above because a hex escape would otherwise
    // swallow the digits "02" after it. The input has five physical lines; the empty second and
    // the blank fourth are dropped, which leaves three.
    const QList<LinhaArquivo> l = LinhasDoArquivo(bytes);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].texto, u"02RETORNO");
    // The number counts physical lines, blank ones included, so that a message sends the clerk to
    // the right place in the file: the second line kept is the third of the file.
    EXPECT_EQ(l[1].numero, 3);
    // Trailing blanks stay, because in a fixed-width record they are part of the fields; only the
    // line end is removed.
    EXPECT_EQ(l[1].texto, u"1ABC   ");
    // After a byte-order mark the text is UTF-8, so the two bytes C3 A7 make a single character.
    EXPECT_EQ(l[2].texto, u"9ç");
    // Without the mark the bytes are Windows-1252.
    EXPECT_EQ(LinhasDoArquivo("9\xE7\r\n").first().texto, u"9ç");
}

TEST(RetornoLeitura, FamiliaPorContaEJanela)
{
    // The family depends on the account's description, its layout and the window. The two Caixa
    // rows show that the accent makes no difference. The fourth and fifth rows share a
    // description: with layout CNAB240 the receivables window reads CNAB 240 while the contracts
    // window stays with CNAB 400, and without it both read CNAB 400. Nenhuma means that the window
    // has no reader for that account.
    struct Caso {
        const char* descricao;
        const char* layout;
        retorno::Familia receber, contratos;
    } casos[] = {
        {"Banco do Brasil", "CBR641", retorno::Familia::CNAB240, retorno::Familia::CNAB240},
        {"Caixa Econômica Federal", "", retorno::Familia::CNAB240, retorno::Familia::CNAB240},
        {"Caixa Economica Federal", "", retorno::Familia::CNAB240, retorno::Familia::CNAB240},
        {"Santander", "CNAB240", retorno::Familia::CNAB240, retorno::Familia::CNAB400},
        {"Santander", "", retorno::Familia::CNAB400, retorno::Familia::CNAB400},
        {"Banco Itaú S.A.", "", retorno::Familia::CNAB400, retorno::Familia::CNAB400},
        {"Sicoob", "", retorno::Familia::Nenhuma, retorno::Familia::CNAB400},
        {"Banco BTG Pactual", "CNAB240", retorno::Familia::CNAB240, retorno::Familia::Nenhuma},
        {"Banco Genérico", "", retorno::Familia::Nenhuma, retorno::Familia::Nenhuma},
    };
    for (const Caso& c : casos) {
        ContaCobranca conta;
        // The descriptions hold accents, so they need decoding as UTF-8; the layouts are plain
        // ASCII.
        conta.Descricao = QString::fromUtf8(c.descricao);
        conta.LayoutCobranca = QString::fromLatin1(c.layout);
        EXPECT_EQ(FamiliaDaConta(conta, JanelaCobranca::Receber), c.receber) << c.descricao;
        EXPECT_EQ(FamiliaDaConta(conta, JanelaCobranca::Contratos), c.contratos) << c.descricao;
    }
}

TEST(RetornoLeitura, ClassesDosCodigos)
{
    // The same code can mean different things by family and by window, so each expectation fixes
    // all the arguments. Code 15 settles in CNAB 240 and is unidentified in CNAB 400. Code 16 in
    // CNAB 400 is ignored for receivables and settles for contracts.
    const auto R = JanelaCobranca::Receber;
    const auto C = JanelaCobranca::Contratos;
    EXPECT_EQ(ClasseDoCodigo(u"17"_qs, retorno::Familia::CNAB400, R, false), Classe::Baixa);
    EXPECT_EQ(ClasseDoCodigo(u"17"_qs, retorno::Familia::CNAB240, R, false), Classe::Baixa);
    EXPECT_EQ(ClasseDoCodigo(u"15"_qs, retorno::Familia::CNAB400, R, false), Classe::NaoIdentificada);
    EXPECT_EQ(ClasseDoCodigo(u"15"_qs, retorno::Familia::CNAB240, R, false), Classe::Baixa);
    // Here the last argument alone decides: with it code 31 settles a title, without it the code
    // is unidentified.
    EXPECT_EQ(ClasseDoCodigo(u"31"_qs, retorno::Familia::CNAB240, R, true), Classe::Baixa);
    EXPECT_EQ(ClasseDoCodigo(u"31"_qs, retorno::Familia::CNAB240, R, false), Classe::NaoIdentificada);
    EXPECT_EQ(ClasseDoCodigo(u"16"_qs, retorno::Familia::CNAB400, R, false), Classe::Ignorada);
    EXPECT_EQ(ClasseDoCodigo(u"16"_qs, retorno::Familia::CNAB400, C, false), Classe::Baixa);
    EXPECT_EQ(ClasseDoCodigo(u"16"_qs, retorno::Familia::CNAB240, C, false), Classe::NaoIdentificada);
    EXPECT_EQ(ClasseDoCodigo(u"21"_qs, retorno::Familia::CNAB400, C, false), Classe::Ignorada);
    // A blank code counts as unidentified rather than ignored, so a record without a code does not
    // pass in silence.
    EXPECT_EQ(ClasseDoCodigo(u"  "_qs, retorno::Familia::CNAB400, R, false), Classe::NaoIdentificada);
}

TEST(RetornoLeitura, DatasEValoresDoItau)
{
    ContaCobranca conta;
    conta.Descricao = u"Banco Itaú S.A."_qs;
    // Three details: a complete one, one with an impossible due date and a blank credit date, and
    // one cut after 200 characters.
    const QByteArray bytes = arquivo400(
        {detalheItau({u"06"_qs, u"12345678"_qs, u"DOC-1"_qs, u"050124"_qs, u"010124"_qs, 10350, 10000, u"080124"_qs}),
         detalheItau({u"06"_qs, u"1"_qs, u""_qs, u"000000"_qs, u"310224"_qs, 100, 100, u"      "_qs}),
         detalheItau({u"02"_qs, u""_qs, u""_qs, u""_qs, u"010175"_qs, 0, 0, u""_qs}).left(200)});
    // The day is passed in rather than taken from the clock, because the century of a two-digit
    // year depends on it; with the real date the expectations below would change as years pass.
    const QList<OcorrenciaRetorno> r =
        LerOcorrencias(LinhasDoArquivo(bytes), conta, retorno::Familia::CNAB400, JanelaCobranca::Receber, false, QDate(2026, 12, 14));
    // Header and trailer yield no occurrence, while the cut record still does: it is kept and
    // flagged as invalid, so that later steps can name it.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].nossoNumero, u"12345678");
    EXPECT_EQ(r[0].documento, u"DOC-1");
    EXPECT_EQ(r[0].vencimento, QDate(2024, 1, 1));
    EXPECT_EQ(r[0].pagamento, QDate(2024, 1, 8));   // Itaú pays on the credit date
    // Cents to reais: the field 0000000010350 is 103,50.
    EXPECT_EQ(r[0].valorNominal, reaisRetorno(103.50));
    EXPECT_EQ(r[0].valorPago, reaisRetorno(100));
    EXPECT_FALSE(r[0].invalido);
    // An impossible day gives an invalid date and is not rolled over into March.
    EXPECT_FALSE(r[1].vencimento.isValid());         // 31 February
    EXPECT_FALSE(r[1].pagamento.isValid());          // blanks
    EXPECT_EQ(r[2].vencimento, QDate(2075, 1, 1));   // in 2026 the years 00 to 75 are 2000 to 2075
    EXPECT_TRUE(r[2].invalido);                      // the paid value was cut off
}

// Banco do Brasil gives back in segment T the block the remittance wrote at
// 38-57: the agreement, then the número (in the receivables' files, after an
// agreement of six, five digits and their check digit). The número is what
// follows the account's agreement, in both windows and for every length; a
// block that does not begin with the agreement is read at 45-57.
TEST(RetornoLeitura, NossoNumeroDoBancoDoBrasilDepoisDoConvenio)
{
    // Worked for the first rows: with agreement 123456 the receivables block 123456000416 leaves
    // 000416, of which 00041 is the number and 6 the check digit; the contracts block 12345600042
    // leaves 00042, kept whole. After agreements of seven or four digits the rest is taken as it
    // stands. In the 654321 row the block does not match, so the thirteen places from 45 are read,
    // the eighth character of the block onwards: 0041600000000.
    struct Caso {
        const char* convenio;
        JanelaCobranca janela;
        QString bloco;      // positions 38-57
        const char* numero;
    } casos[] = {
        {"123456", JanelaCobranca::Receber, u"123456000416        "_qs, "00041"},
        {"123456", JanelaCobranca::Contratos, u"12345600042         "_qs, "00042"},
        {"2354187", JanelaCobranca::Receber, u"23541870000000042   "_qs, "0000000042"},
        {"2354187", JanelaCobranca::Contratos, u"23541870000000042   "_qs, "0000000042"},
        {"1234", JanelaCobranca::Receber, u"12340000000000042   "_qs, "0000000000042"},
        {"123456", JanelaCobranca::Receber, u"123456000000        "_qs, "00000"},
        // Not the account's agreement: the usual places.
        {"654321", JanelaCobranca::Receber, u"12345600041600000000"_qs, "0041600000000"},
        {"", JanelaCobranca::Receber, u"       0000000042   "_qs, "0000000042"},
    };
    for (const Caso& c : casos) {
        // The cases share the same assertions, so the trace is what tells which agreement and
        // block failed.
        SCOPED_TRACE(std::string(c.convenio) + " / " + c.bloco.toStdString());
        ContaCobranca conta;
        conta.Descricao = u"Banco do Brasil"_qs;
        conta.Convenio = QString::fromLatin1(c.convenio);
        QString t(240, u' ');
        // These indexes are 0-based: 15 is the layout's position 16, the occurrence code, and 37
        // is position 38, where the block starts. The block is 20 characters long, so replacing 20
        // keeps the line at 240.
        t.replace(0, 14, u"0010001300001T"_qs);
        t.replace(15, 2, u"06"_qs);
        t.replace(37, 20, c.bloco);
        QString u(240, u' ');
        u.replace(0, 17, u"0010001300002U 06"_qs);
        const QByteArray bytes = cp1252::encode(QString(240, u'0') + u"\r\n"_qs + t + u"\r\n"_qs + u + u"\r\n"_qs);
        const QList<OcorrenciaRetorno> r =
            LerOcorrencias(LinhasDoArquivo(bytes), conta, retorno::Familia::CNAB240, c.janela, false, QDate(2026, 12, 14));
        // The T and U lines together make one occurrence. Were it none, the index below would be
        // out of range, hence the ASSERT.
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].nossoNumero, QString::fromLatin1(c.numero));
    }
}

// ---------------------------------------------------------------- runs on a database

template <class B>
class RetornoBanco : public BancoRetorno<B> {
protected:
    // The base prepares the database and can skip or fail the test. A fatal assertion there
    // returns only from the base's own function, so both states have to be checked here before
    // going on.
    void SetUp() override
    {
        BancoRetorno<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
    }

    // A receivable title of an account; returns its Chave2.
    qint64 titulo(const char* op, const QString& documento, const QVariant& nn, const QDate& vencimento, double valor,
                  const char* cliente = "00001")
    {
        // The title starts as open and already sent for collection: Recebimento and Documento2 are
        // not set and Cobranca has a date. escritas() relies on this to count an untouched title
        // as zero. An empty QVariant for `nn` gives a title that has no bank number yet.
        this->inserir(QStringLiteral("CAReceber"),
                      {{"Chave", u"000123"_qs},
                       {"Cliente", QString::fromLatin1(cliente)},
                       {"Documento", documento},
                       {"NossoNumero", nn},
                       {"Emissao", QDate(2024, 1, 2)},
                       {"Vencimento", vencimento},
                       {"Valor", valor},
                       {"Valor2", valor},
                       {"Portador", QString::fromLatin1(op)},
                       {"Cobranca", QDate(2024, 1, 3)}});
        // The highest key is taken as that of the row just inserted, so this has to run right
        // after the insert, before another row is added.
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM CAReceber"));
    }
    // The contract twin of titulo(), with a fixed client, 00002, and a fixed Chave, 00042, which
    // the stock row of the settlement is later checked against.
    qint64 contrato(const char* op, const QString& documento, const QVariant& nn, const QDate& vencimento, double valor)
    {
        this->inserir(QStringLiteral("Contratos"),
                      {{"Chave", u"00042"_qs}, {"Cliente", u"00002"_qs}, {"Documento", documento}, {"NossoNumero", nn},
                       {"Emissao", QDate(2024, 1, 2)}, {"Vencimento", vencimento}, {"Valor", valor},
                       {"Portador", QString::fromLatin1(op)}, {"Cobranca", QDate(2024, 1, 3)}});
        return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Contratos"));
    }

    // The run as the clerk starts it, on a file with these bytes.
    void executar(const char* op, const QByteArray& bytes, JanelaCobranca janela = JanelaCobranca::Receber)
    {
        // The counter gives each run a file of its own, so a second run in one test does not
        // overwrite the first one's input.
        const QString caminho = entrada.filePath(QStringLiteral("retorno%1.ret").arg(++m_arquivos));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the run starts, so that the bytes are flushed to disk when the run opens
        // the file by its path.
        f.close();
        executarArquivo(op, caminho, janela);
    }
    // Drives the real run with its dialogs replaced: the account, the file and the day are set
    // here, and output and input go to the test's own folders. An empty path plays the part of a
    // cancelled file dialog. The lambdas capture `caminho` by reference, which holds because
    // Executar returns before this function does.
    void executarArquivo(const char* op, const QString& caminho, JanelaCobranca janela = JanelaCobranca::Receber)
    {
        RetornoCobrancaBanco r(this->d, [this] { return saida.path(); }, [this] { return entrada.path(); });
        r.hoje = [] { return QDate(2026, 12, 14); };
        r.escolherConta = [op](QWidget*) { return std::optional<QString>(QString::fromLatin1(op)); };
        r.escolherArquivo = [&](QWidget*, const QString& pasta) {
            // Kept so that a test can check which folder the run offers the file dialog.
            pastaDialogo = pasta;
            return caminho;
        };
        // Has to be set before Executar, because the window's type is how the run is told whether
        // it works on receivables or contracts.
        janelaFalsa.tipo = janela;
        r.Executar(janelaFalsa);
    }

    // The run's context as the window builds it for the account, on the test's day.
    ContextoRetorno contexto(const char* op)
    {
        // Serves the tests that call Preparar and Aplicar themselves in order to slip another
        // workstation's write between the two. `janela` keeps its default and the family is
        // derived from it, so the account must be read first.
        ContextoRetorno c;
        c.hoje = QDate(2026, 12, 14);
        QString erro;
        // An account that is not found becomes an empty one instead of stopping here; the failure
        // then shows in the assertions of the test.
        c.conta = LerContaCobranca(this->d.connection(), QString::fromLatin1(op), &erro).value_or(ContaCobranca());
        c.familia = FamiliaDaConta(c.conta, c.janela);
        c.nomeArquivo = u"retorno.ret"_qs;
        // As long as a SHA-256 written in hexadecimal, and the same for each context, so two
        // stations that use it appear to hold the same file.
        c.sha256 = QByteArray(64, 'a');
        return c;
    }

    // A list that was not written reads as empty bytes. The name is built with the same fixed day
    // that executarArquivo gives the run; with another day the file would not be found.
    QByteArray lista(const char* op) const
    {
        QFile f(QDir(saida.path()).filePath(NomeLista(QString::fromLatin1(op), QDate(2026, 12, 14))));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The list ends with a line end, so the split leaves an empty last element. That is why tests
    // find the totals at size - 3 and size - 2. The separator before them shows as a lone "\r",
    // because its line holds a carriage return before its own CRLF.
    QStringList linhasLista(const char* op) const { return cp1252::decode(lista(op)).split(u"\r\n"_qs); }

    // The stored form of money depends on the database, so the value goes through fromDb for the
    // current backend before it becomes a Currency; comparing the raw column would tie the tests
    // to one of them.
    Currency dinheiro(const QString& sql, const QVariantList& v = {})
    {
        return Currency::fromRaw(
            db::sql::fromDb(this->d.backend(), db::FieldType::Money, this->valor(sql, v)).toLongLong());
    }
    // Converted through the backend for the same reason as money.
    QDate data(const QString& sql, const QVariantList& v = {})
    {
        return db::sql::fromDb(this->d.backend(), db::FieldType::Date, this->valor(sql, v)).toDate();
    }
    // Adds up the traces a run leaves: cash rows, titles that were settled, annotated or withdrawn
    // from collection, and files recorded as processed. Titles fresh from titulo() contribute
    // nothing, so zero after a refused file means that none of these was written.
    int escritas()
    {
        return int(this->contar(QStringLiteral("SELECT COUNT(*) FROM Caixa"))
                   + this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NOT NULL OR "
                                                 "Documento2 IS NOT NULL OR Cobranca IS NULL"))
                   + this->contar(QStringLiteral("SELECT COUNT(*) FROM RetornosProcessados")));
    }

    // The window as the run sees it, without a screen: no parent widget, an empty view, and a
    // counter that shows whether the run asked for a reload.
    class JanelaFalsa : public receivables::JanelaCobrancaAutomatica {
    public:
        receivables::JanelaCobranca Tipo() const override { return tipo; }
        QWidget* Pai() override { return nullptr; }
        void MostrarEmAberto() override {}
        receivables::VisaoCobranca Visao() const override { return {}; }
        void Recarregar() override { ++recargas; }
        receivables::JanelaCobranca tipo = receivables::JanelaCobranca::Receber;
        int recargas = 0;
    } janelaFalsa;

    // Two folders, so that an empty `saida` proves that no list was written, whatever input files
    // a test has created.
    QTemporaryDir saida, entrada;
    QString pastaDialogo;
    // Collects the messages of the runs and supplies scripted answers. Messages add up across
    // runs, so a test with several runs calls limpar() before it checks the texts of the next one.
    RespostasRoteirizadas respostas;
    int m_arquivos = 0;
};

// Each TYPED_TEST below runs once for every database type in the list, so its SQL and expectations
// must hold for all of them. The fixture is a template, which is why inherited members need
// `this->`.
TYPED_TEST_SUITE(RetornoBanco, bancoteste::Todos);

// The file gives eight digits and the titles store one more: "00000011" finds "000000116" and
// "00000541" finds "000005410". The number alone is not enough here: the title of 41 stays open
// because its record says 40. The title of account 07 stays open because the run is for account
// 05.
TYPED_TEST(RetornoBanco, ItauCNAB400BaixaPeloPrefixoEValor)
{
    // Records of 40,00 paid 37,90 on 20/05/2013, credited 21/05/2013, without document or due date.
    const qint64 a = this->titulo("05", u"A-11"_qs, u"000000116"_qs, QDate(2013, 5, 10), 40);
    const qint64 b = this->titulo("05", u"A-35"_qs, u"000000353"_qs, QDate(2013, 5, 10), 41);   // other value
    const qint64 c = this->titulo("05", u"A-541"_qs, u"000005410"_qs, QDate(2013, 5, 10), 105);
    const qint64 outraConta = this->titulo("07", u"A-52"_qs, u"000000523"_qs, QDate(2013, 5, 10), 40);
    this->executarArquivo("05", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    // The file's other settlements find no title of the account: named, never a success.
    EXPECT_TRUE(this->respostas.ultimo().startsWith(InicioMensagemNaoAplicados)) << this->respostas.ultimo().toStdString();
    // The number of the settled title must not appear among the records that could not be applied.
    EXPECT_FALSE(this->respostas.ultimo().contains(u"\"00000011\""_qs));
    EXPECT_EQ(this->pastaDialogo, this->entrada.path());
    // Settling replaces the title's value with the amount paid: 40 becomes 37,90 and 105 becomes
    // 102,90. The date is the credit date, a day after the payment.
    for (const auto& [chave, valor] : {std::pair{a, 37.90}, std::pair{c, 102.90}}) {
        EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {chave}), reaisRetorno(valor));
        EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {chave}), QDate(2013, 5, 21));
        EXPECT_EQ(this->valor(u"SELECT Responsavel FROM CAReceber WHERE Chave2 = ?"_qs, {chave}).toString(), u"AUTOMÁTICO");
    }
    for (qint64 aberto : {b, outraConta})
        EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {aberto}).isNull());
    // One cash row for each settled title; a receivable paid short gets no extra row for the
    // difference.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 2);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'CAR' AND Operacao = 'Baixando' "
                           "AND Documento IN ('A-11', 'A-541')"_qs),
              2);
    const QStringList l = this->linhasLista("05");
    ASSERT_GE(l.size(), 56);
    EXPECT_EQ(l[0], u"Vencimento Documento  NumeroBanco  Recebimento       Valor   Recebido Operação");
    // Due date and document are blank because the record brings neither; the row shows what the
    // file says and not the data of the matched title.
    EXPECT_EQ(l[1], u"                      00000011 21/05/2013    R$ 40,00    R$ 37,90       06");
    EXPECT_EQ(l.at(l.size() - 4), u"\r");
    EXPECT_EQ(l.at(l.size() - 3), u"Total da entrada = R$ 0,00");
    EXPECT_EQ(l.at(l.size() - 2), u"Total recebido = R$ 2.546,22");
    // The window is reloaded once at the end of the run, not once per settled title.
    EXPECT_EQ(this->janelaFalsa.recargas, 1);
}

TYPED_TEST(RetornoBanco, SantanderCNAB400PagaNaDataDoPagamentoEListaORegistroDanificado)
{
    // The file's "00000011" is, in Santander's eight places, the number 1
    // and its digit 1: the slip stores it "000000000001-1".
    const qint64 a = this->titulo("07", u"S-11"_qs, u"000000000001-1"_qs, QDate(2013, 5, 10), 40);
    this->executarArquivo("07", QString::fromLatin1(TEST_DATA_DIR "/retorno/CNAB400SANTANDER.RET"));
    // This account settles on the payment date, a day earlier than the credit date that account 05
    // used in the test above.
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {a}), QDate(2013, 5, 20));
    const QStringList l = this->linhasLista("07");
    // The damaged record keeps its place in the list with a note, so the rows still follow the
    // order of the file.
    EXPECT_TRUE(l[53].endsWith(NotaRegistroInvalido)) << l[53].toStdString();
    EXPECT_TRUE(this->respostas.ultimo().startsWith(InicioMensagemNaoAplicados)) << this->respostas.ultimo().toStdString();
    // The first ten are named; the list holds every one.
    EXPECT_TRUE(this->respostas.ultimo().contains(u"\n... e mais "_qs)) << this->respostas.ultimo().toStdString();
}

// Entries only: confirming one marks the title and can give it its number, but moves no money.
// Title `b` has no number and is found by the rest of its data; `c` agrees in document but differs
// in value, 201 against 200, and stays without a number.
TYPED_TEST(RetornoBanco, BradescoCNAB400ConfirmaEntradas)
{
    // The first title stores the number as the file gives it (its digit is not the bank's rule).
    const qint64 a = this->titulo("06", u"0030"_qs, u"000000000303"_qs, QDate(2015, 5, 25), 1450);
    const qint64 b = this->titulo("06", u"1146"_qs, QVariant(), QDate(2015, 5, 25), 180);
    const qint64 c = this->titulo("06", u"1145"_qs, QVariant(), QDate(2015, 6, 12), 201);   // the bank registered 200,00
    this->executarArquivo("06", QString::fromLatin1(TEST_DATA_DIR "/retorno/CNAB400BRADESCO.RET"));
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {a}).toString(), u"000000000303");
    EXPECT_EQ(this->valor(u"SELECT Documento2 FROM CAReceber WHERE Chave2 = ?"_qs, {a}).toString(), u"Ocorr.: 02");
    // The check digit can be a letter, here P, so the number has to be handled as text from end to
    // end.
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {b}).toString(), u"51350000004P");
    EXPECT_TRUE(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {c}).isNull());
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM CAReceber WHERE Recebimento IS NOT NULL"_qs), 0);
    // The total sums the entries of the file, matched or not: it is above the 1.630,00 of the two
    // titles confirmed here.
    EXPECT_EQ(this->linhasLista("06").at(8), u"Total da entrada = R$ 2.730,00");
}

TYPED_TEST(RetornoBanco, ArquivosDeOutroRemetenteSaoRecusados)
{
    // An open title exists, so a file wrongly accepted would have something to act on.
    this->titulo("06", u"15"_qs, QVariant(), QDate(2012, 4, 12), 5);
    struct Caso {
        const char* conta;
        QString arquivo;
    } casos[] = {
        {"06", QStringLiteral(TEST_DATA_DIR "/retorno/retorno_banco_fake.ret")},   // bank 999
        {"06", QStringLiteral(TEST_DATA_DIR "/retorno/remessa.txt")},              // a remittance
        {"07", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET")},                  // Itaú's file, Santander's account
        {"08", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET")},                  // CNAB 400 for a CNAB 240 account
        {"05", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240.RET")},              // and the other way round
        {"10", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240SICREDI.CRT")},
    };
    for (const Caso& c : casos) {
        this->respostas.limpar();
        this->executarArquivo(c.conta, c.arquivo);
        // The whole list of messages is compared, not just the last one: a refused file gives this
        // message and no other.
        EXPECT_EQ(this->respostas.textos(), QStringList{MensagemNaoCorresponde}) << c.arquivo.toStdString();
    }
    // An Itaú account of another agency.
    this->exec(u"UPDATE Operacoes SET Agencia = '0731' WHERE Operacao = '05'"_qs);
    this->respostas.limpar();
    this->executarArquivo("05", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    EXPECT_EQ(this->respostas.ultimo(), MensagemNaoCorresponde);
    // Checked once after the loop, so it covers all the refused files together; nothing was
    // cleared between them.
    EXPECT_EQ(this->escritas(), 0);
    EXPECT_TRUE(QDir(this->saida.path()).isEmpty());
}

TYPED_TEST(RetornoBanco, ContaSemLeituraECancelamentos)
{
    // An account without a reader ends with a message that carries its description, even though
    // the file itself is well formed.
    this->executarArquivo("13", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    EXPECT_EQ(this->respostas.textos(), QStringList{u"Retorno não disponível para Banco Genérico"_qs});
    this->respostas.limpar();
    // A cancelled file dialog ends without a message.
    this->executarArquivo("05", QString());
    EXPECT_TRUE(this->respostas.textos().isEmpty());
    // Without the settlement right nothing is asked.
    this->SomenteConcedidos();
    bool perguntou = false;
    // Built by hand because the account chooser of executarArquivo leaves no trace of being
    // called; this one records it, which is how the test proves that the right is checked before
    // the first dialog.
    RetornoCobrancaBanco r(this->d, [this] { return this->saida.path(); }, [] { return QString(); });
    r.escolherConta = [&](QWidget*) {
        perguntou = true;
        return std::optional<QString>();
    };
    r.Executar(this->janelaFalsa);
    EXPECT_FALSE(perguntou);
    EXPECT_EQ(this->respostas.ultimo(), direitos::MensagemSemPermissao);
    EXPECT_TRUE(QDir(this->saida.path()).isEmpty());
}

TYPED_TEST(RetornoBanco, BancoDoBrasilCNAB240Ocorrencia17PeloNossoNumero)
{
    // The two cases settle the same file with profile mark 7 off and on. With it on, the title
    // takes the earlier date while the cash row keeps the later one; with it off, both carry the
    // later date.
    struct Caso {
        bool nf07;
        QDate recebimento, dataCaixa;
    } casos[] = {{false, QDate(2012, 1, 2), QDate(2012, 1, 2)}, {true, QDate(2011, 12, 29), QDate(2012, 1, 2)}};
    for (const Caso& c : casos) {
        // Titles, cash rows and the record of the processed file all go, because the second case
        // reads the same file: left in place, the last would bring up the question about a
        // repeated file and the titles would share their numbers.
        this->exec(u"DELETE FROM CAReceber"_qs);
        this->exec(u"DELETE FROM Caixa"_qs);
        this->exec(u"DELETE FROM RetornosProcessados"_qs);
        if (c.nf07) perfil::Marcar(7);
        const qint64 a = this->titulo("08", u"B-1"_qs, u"0000020673"_qs, QDate(2011, 12, 20), 344);
        const qint64 b = this->titulo("08", u"B-2"_qs, u"0007451702"_qs, QDate(2011, 12, 20), 380, "00002");
        this->executarArquivo("08", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240.RET"));
        // The amount paid replaces the value: 344 becomes 342,97 and 380 becomes 378,97, both 1,03
        // less.
        EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {a}), reaisRetorno(342.97));
        EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {b}), reaisRetorno(378.97));
        EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {a}), c.recebimento);
        EXPECT_EQ(this->data(u"SELECT Data FROM Caixa WHERE Chave3 = ?"_qs, {a}), c.dataCaixa);
        // Row C: the client's account, or "AU" for a client without one.
        EXPECT_EQ(this->valor(u"SELECT Despesa FROM Caixa WHERE Chave3 = ?"_qs, {a}).toString(), u"1.01.003");
        EXPECT_EQ(this->valor(u"SELECT Despesa FROM Caixa WHERE Chave3 = ?"_qs, {b}).toString(), u"AU");
        // The client's name has an apostrophe and accents, which must reach the cash history
        // unchanged.
        EXPECT_EQ(this->valor(u"SELECT Historico FROM Caixa WHERE Chave3 = ?"_qs, {b}).toString(), u"B-2 - Cliente D'Ávila");
        EXPECT_EQ(this->linhasLista("08").at(38), u"Total recebido = R$ 21.844,89");
        // The profile mark outlives the case and is not part of the fixture's tables, so it is
        // reset here; otherwise it would change the runs that follow.
        perfil::Iniciar(0);
    }
}

TYPED_TEST(RetornoBanco, CNAB240DosBancosNasPosicoesDeCadaLayout)
{
    // Santander: "02" then "06" of the same title; Sicoob: three settlements;
    // Sicredi: "02" and an unknown code; BTG (a byte-order mark): "02" and "06".
    const qint64 santander = this->titulo("09", u"0000001406"_qs, u"0000000001406"_qs, QDate(2016, 4, 1), 10);
    QList<qint64> sicoob;
    // Documents X83, X116 and X123 are made up, so these titles have to be found by the bank
    // number.
    for (const char* nn : {"83", "116", "123"})
        sicoob << this->titulo("10", u"X"_qs + QString::fromLatin1(nn), QString::fromLatin1(nn), QDate(2015, 8, 13), 2);
    const qint64 sicredi = this->titulo("11", u"0000000000"_qs, QVariant(), QDate(2017, 4, 13), 9.95);
    const qint64 btg = this->titulo("12", u"196/1-1"_qs, QVariant(), QDate(2021, 6, 15), 800);
    this->executarArquivo("09", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240SANTANDER.RET"));
    this->executarArquivo("10", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240SICOOB.RET"));
    this->executarArquivo("11", QStringLiteral(TEST_DATA_DIR "/retorno/CNAB240SICREDI.CRT"));
    this->executarArquivo("12", QStringLiteral(TEST_DATA_DIR "/retorno/btg.ret"));
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {santander}).toString(), u"0000000001406");
    // Two records concern this title in one file: the first confirms the entry and the second
    // settles it. Both must take effect, in that order, within a single run.
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {santander}), QDate(2016, 4, 4));
    for (qint64 s : sicoob) {
        EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {s}), QDate(2015, 8, 10));
        EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM Caixa WHERE Chave3 = ?"_qs, {s}), reaisRetorno(2));
    }
    // The entry gives the title its number although the other record has an unknown code; that
    // code is reported and settles nothing.
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {sicredi}).toString(), u"172000595");
    EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {sicredi}).isNull());
    EXPECT_TRUE(this->respostas.contem(u"28 Operação não identificada no título:\n\nDocumento: 0000000000\n"
                                       "Vencimento: 13/04/2017\nValor: R$ 9,95"_qs));
    // The title had no number when the run began, gets one from the first record, and is also
    // settled by the second.
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {btg}).toString(), u"0000000000268");
    EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {btg}), reaisRetorno(800));
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {btg}), QDate(2021, 6, 15));
    // The list of a CNAB 240 run: the number padded to 18, the code's text when the account has one.
    EXPECT_EQ(this->linhasLista("12").at(1),
              u"15/06/2021 196/1-1    0000000000268                   R$ 800,00   R$ 800,00       02");
}

TYPED_TEST(RetornoBanco, ListaCNAB240ComDescricoesDaConta)
{
    // One description belongs to the account of the run and the other, for code 02, to account 05.
    // The file has a 02 record, so a lookup that forgot the account would print "Outra conta" in
    // the list.
    this->inserir(u"OcorrenciasCobranca"_qs, {{"Operacao", "08"}, {"Ocorrencia", "06"}, {"Descricao", "Liquidação"}});
    this->inserir(u"OcorrenciasCobranca"_qs, {{"Operacao", "05"}, {"Ocorrencia", "02"}, {"Descricao", "Outra conta"}});
    this->titulo("08", u"D1"_qs, u"77"_qs, QDate(2026, 12, 1), 100);
    this->executar("08", arquivo240({{u"06"_qs, u"77"_qs, u"D1"_qs, u"01122026"_qs, 10000, 10000, u"10122026"_qs,
                                      u"11122026"_qs},
                                     {u"02"_qs, u"78"_qs, u"D2"_qs, u"01122026"_qs, 5000, 0, u""_qs, u""_qs}}));
    // Compared as bytes, so column widths, accents and line ends are all fixed by the expected
    // file.
    const QByteArray esperado = dadoRetorno("lista_bb_cnab240.txt");
    EXPECT_EQ(this->lista("08"), esperado);
}

TYPED_TEST(RetornoBanco, RegistrosSinteticosDeCadaClasse)
{
    // The header of the file names an agency and an account, but here the account's record has
    // neither; the run still goes ahead.
    this->exec(u"UPDATE Operacoes SET Agencia = NULL, CC = NULL WHERE Operacao = '05'"_qs);
    const qint64 entrada = this->titulo("05", u"E1"_qs, QVariant(), QDate(2026, 11, 30), 50);
    const qint64 recusa = this->titulo("05", u"R1"_qs, QVariant(), QDate(2026, 11, 30), 60);
    const qint64 baixa = this->titulo("05", u"B1"_qs, u"55"_qs, QDate(2026, 11, 30), 70);
    const qint64 semData = this->titulo("05", u"B2"_qs, u"56"_qs, QDate(2026, 11, 30), 80);
    const qint64 nnRuim = this->titulo("05", u"E2"_qs, QVariant(), QDate(2026, 11, 30), 90);
    const qint64 semNumero = this->titulo("05", u"E3"_qs, QVariant(), QDate(2026, 11, 30), 95);
    // The records in order: an entry, a refusal, a settlement, a settlement without a usable date,
    // an entry whose number has invalid characters, an entry without a number, an unknown code, a
    // cut record and a blank line. The endings are bare LF, and a line of blanks is added after
    // the trailer.
    const QByteArray bytes = arquivo400(
        {detalheItau({u"02"_qs, u"11112222"_qs, u"E1"_qs, u"011226"_qs, u"301126"_qs, 5000, 0, u""_qs}),
         detalheItau({u"03"_qs, u""_qs, u"R1"_qs, u"011226"_qs, u"301126"_qs, 6000, 0, u""_qs}),
         detalheItau({u"06"_qs, u"55"_qs, u"B1"_qs, u"011226"_qs, u"010101"_qs, 9999, 7000, u"021226"_qs}),
         detalheItau({u"06"_qs, u"56"_qs, u"B2"_qs, u"000000"_qs, u"301126"_qs, 8000, 8000, u"999999"_qs}),
         detalheItau({u"02"_qs, u"1'; X"_qs, u"E2"_qs, u"011226"_qs, u"301126"_qs, 9000, 0, u""_qs}),
         detalheItau({u"02"_qs, u""_qs, u"E3"_qs, u"011226"_qs, u"301126"_qs, 9500, 0, u""_qs}),
         detalheItau({u"44"_qs, u""_qs, u"Z9"_qs, u"011226"_qs, u"301126"_qs, 1234, 0, u""_qs}),
         detalheItau({u"06"_qs, u""_qs, u"X"_qs, u"011226"_qs, u"301126"_qs, 100, 100, u""_qs}).left(150),
         QString()},
        "\n");
    this->executar("05", bytes + "   \n");
    EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {entrada}).toString(), u"11112222");
    // A refusal clears the collection date, so the title no longer counts as sent to the bank; the
    // confirmed entry keeps its date.
    EXPECT_TRUE(this->valor(u"SELECT Cobranca FROM CAReceber WHERE Chave2 = ?"_qs, {recusa}).isNull());
    EXPECT_FALSE(this->valor(u"SELECT Cobranca FROM CAReceber WHERE Chave2 = ?"_qs, {entrada}).isNull());
    // A settlement by its number, even with another due date and value; paid on the credit date.
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {baixa}), QDate(2026, 12, 2));
    EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {semData}).isNull());
    // A number that is malformed or absent must leave the title without one instead of storing
    // what the file brought.
    for (qint64 c : {nnRuim, semNumero})
        EXPECT_TRUE(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {c}).isNull());
    const QStringList t = this->respostas.textos();
    // Three messages: one for the refusal, one for the unknown code and a single closing one for
    // the records that were not applied.
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], u"Título recusado:\n\nDocumento: R1\nVencimento: 30/11/2026\nValor: R$ 60,00");
    EXPECT_EQ(t[1], u"44 Operação não identificada no título:\n\nDocumento: Z9\nVencimento: 30/11/2026\nValor: R$ 12,34");
    // The four records that changed no title, each named with why.
    EXPECT_TRUE(t[2].startsWith(InicioMensagemNaoAplicados + u"4 registros do arquivo não foram aplicados"_qs))
        << t[2].toStdString();
    for (const QString& parte : {u"documento \"B2\""_qs + u", nosso número \"56\", valor R$ 80,00, pago R$ 80,00: "_qs
                                     + NotaDataInvalida,
                                 u"documento \"E2\""_qs, u"documento \"E3\""_qs, NotaRegistroInvalido})
        EXPECT_TRUE(t[2].contains(parte)) << t[2].toStdString();
    // The unknown code already had a message of its own, so the closing one does not name it
    // again.
    EXPECT_FALSE(t[2].contains(u"documento \"Z9\""_qs));
    // Row 0 is the heading and rows 1 to 8 follow the eight records; the blank line of the file
    // gets no row, so the separator comes at 9.
    const QStringList l = this->linhasLista("05");
    EXPECT_TRUE(l[4].endsWith(u"06  "_qs + NotaDataInvalida)) << l[4].toStdString();
    EXPECT_TRUE(l[5].endsWith(u"02  "_qs + NotaNossoNumeroInvalido)) << l[5].toStdString();
    EXPECT_TRUE(l[6].endsWith(u"02  "_qs + NotaNossoNumeroInvalido)) << l[6].toStdString();
    EXPECT_TRUE(l[8].endsWith(NotaRegistroInvalido)) << l[8].toStdString();
    EXPECT_EQ(l[9], u"\r");
    // 50 + 90 + 95: entries count by nominal value, including the two whose numbers were rejected.
    EXPECT_EQ(l[10], u"Total da entrada = R$ 235,00");
    // 70 + 80: the settlement without a date counts although its title stays open, and the cut
    // record does not. The totals describe the file, not what was written to the database.
    EXPECT_EQ(l[11], u"Total recebido = R$ 150,00");
}

// A nosso número of zeros ("00000000", or zero and its check digit) is no
// number: it never finds a title by number, so once the title's document
// changed nothing identifies the title and the record is named as not
// found, in the list and in the closing message, never a success; nor does
// a title numbered seven stand in for it. An entry confirmed with zeros
// stores no number.
TYPED_TEST(RetornoBanco, NossoNumeroZeroNaoIdentificaTitulo)
{
    // In all four cases the record says document A-1 and the title A-1B, while due date and value
    // agree. Agreement in those two alone must therefore not be enough to pick a title.
    const struct {
        const char* nome;
        const char* nnTitulo;
        const char* codigo;
    } casos[] = {
        {"zero e dígito, documento mudado", "00000000-7", "06"},
        {"zero, documento mudado", "00000000", "06"},
        {"o número sete não é o zero", "00000007", "06"},
        {"entrada confirmada com zeros", "00000000-7", "02"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        this->respostas.limpar();
        // The cases would otherwise see each other's titles, and one whose file repeats an earlier
        // one would meet the question about a file already processed.
        for (const char* t : {"CAReceber", "Caixa", "RetornosProcessados"}) this->exec(u"DELETE FROM "_qs + QLatin1String(t));
        const qint64 t = this->titulo("05", u"A-1B"_qs, QString::fromLatin1(c.nnTitulo), QDate(2026, 12, 1), 400);
        this->executar("05", arquivo400({detalheItau({QString::fromLatin1(c.codigo), u"00000000"_qs, u"A-1"_qs,
                                                      u"101226"_qs, u"011226"_qs, 40000, 40000, u"111226"_qs})}));
        const bool baixa = QLatin1String(c.codigo) == u"06";
        const QStringList l = this->linhasLista("05");
        ASSERT_GE(l.size(), 5);
        // The 400,00 appears as received although no title was settled, which is why the closing
        // message has to name the record.
        EXPECT_EQ(l.at(l.size() - 2), baixa ? u"Total recebido = R$ 400,00"_qs : u"Total recebido = R$ 0,00"_qs);
        EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {t}).isNull());
        // Also covers the entry case: the zeros of the file must not overwrite the stored number.
        EXPECT_EQ(this->valor(u"SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?"_qs, {t}).toString(),
                  QString::fromLatin1(c.nnTitulo));
        EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 0);
        EXPECT_TRUE(l[1].endsWith(QString::fromLatin1(c.codigo) + u"  "_qs + NotaNaoEncontrado)) << l[1].toStdString();
        const QString fim = this->respostas.ultimo();
        // The closing message has to show as a warning, not as plain information.
        EXPECT_EQ(this->respostas.perguntas().last().icone, ui::TipoMensagem::Aviso);
        EXPECT_TRUE(fim.startsWith(InicioMensagemNaoAplicados + u"1 registro do arquivo não foi aplicado"_qs))
            << fim.toStdString();
        // The message must let the clerk find the record: its line in the file (2, right after the
        // header), code, document and number, the reason, and the full path of the list in the
        // form of the system.
        for (const QString& parte :
             {QStringLiteral("linha 2, ocorrência %1, documento \"A-1\", nosso número \"00000000\"").arg(QLatin1String(c.codigo)),
              u": "_qs + NotaNaoEncontrado,
              QDir::toNativeSeparators(QDir(this->saida.path()).filePath(NomeLista(u"05"_qs, QDate(2026, 12, 14))))})
            EXPECT_TRUE(fim.contains(parte)) << fim.toStdString();
    }
}

// A number two titles carry decides nothing: the settlement goes to the one
// whose due date and value are the record's, and with neither's it settles
// none and is named.
TYPED_TEST(RetornoBanco, NumeroEmDoisTitulosNaoDecide)
{
    // Same number and same due date, so the value is what separates them. The record of 300 fits
    // neither title and settles none; the record of 200 fits the second. The document N-9 belongs
    // to neither, so it cannot help.
    const qint64 a = this->titulo("05", u"N-1"_qs, u"31415926"_qs, QDate(2026, 12, 1), 100);
    const qint64 b = this->titulo("05", u"N-2"_qs, u"31415926"_qs, QDate(2026, 12, 1), 200);
    this->executar("05", arquivo400({detalheItau({u"06"_qs, u"31415926"_qs, u"N-9"_qs, u"101226"_qs, u"011226"_qs, 30000,
                                                  30000, u"111226"_qs}),
                                     detalheItau({u"06"_qs, u"31415926"_qs, u"N-9"_qs, u"101226"_qs, u"011226"_qs, 20000,
                                                  20000, u"111226"_qs})}));
    EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {a}).isNull());
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {b}), QDate(2026, 12, 11));
    const QString linha = this->linhasLista("05").at(1);
    EXPECT_TRUE(linha.endsWith(u"06  "_qs + NotaNumeroEmVariosTitulos)) << linha.toStdString();
    const QString fim = this->respostas.ultimo();
    EXPECT_TRUE(fim.contains(u"documento \"N-9\", nosso número \"31415926\", valor R$ 300,00, pago R$ 300,00: "_qs
                             + NotaNumeroEmVariosTitulos))
        << fim.toStdString();
}

TYPED_TEST(RetornoBanco, ArquivoLidoDuasVezesNadaGravaDuasVezes)
{
    const qint64 a = this->titulo("05", u"A-11"_qs, u"000000116"_qs, QDate(2013, 5, 10), 40);
    this->executarArquivo("05", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    // An ASSERT, because the rest of the test compares against this single row.
    ASSERT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 1);
    // Asked again: "Não" ends the run.
    this->respostas.limpar();
    // The answer has to be queued before the run, which meets the question while it executes.
    this->respostas.responder(ui::Botao::Nao);
    this->executarArquivo("05", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.textos()[0].startsWith(u"Este arquivo de retorno já foi processado para esta conta em "_qs));
    EXPECT_TRUE(this->respostas.textos()[0].contains(u" por MARIA."_qs));
    // Enter pressed by habit answers "Não": the file is not read twice by accident.
    EXPECT_EQ(this->respostas.perguntas()[0].botoes, (QList<ui::Botao>{ui::Botao::Sim, ui::Botao::Nao}));
    EXPECT_EQ(this->respostas.perguntas()[0].padrao, ui::Botao::Nao);
    // "Sim": read again, the settled title is listed as settled and nothing is written twice.
    this->respostas.limpar();
    this->respostas.responder(ui::Botao::Sim);
    this->executarArquivo("05", QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"));
    // A title settled before is no fault of the file: not among the records named.
    EXPECT_FALSE(this->respostas.ultimo().contains(u"\"00000011\""_qs)) << this->respostas.ultimo().toStdString();
    // Still one row after the second full reading.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 1);
    EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {a}), reaisRetorno(37.90));
    // The record is matched to its settled title and gets a note of its own in the list, distinct
    // from a title that was not found.
    EXPECT_TRUE(this->linhasLista("05").at(1).endsWith(u"06  "_qs + NotaJaBaixado));
    // The day's first list moved aside, never overwritten.
    const QString anterior = QDir(this->saida.path()).filePath(u"Ret0514122026_1.txt"_qs);
    ASSERT_TRUE(QFileInfo::exists(anterior));
    EXPECT_FALSE(this->linhasLista("05").at(1).isEmpty());
    // The list moved aside must not be readable or writable by other users of the machine.
    EXPECT_EQ(QFileInfo(anterior).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    // Three attempts, two rows: the run ended with "Não" leaves no record of processing.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM RetornosProcessados WHERE Operacao = '05' AND Login = 'MARIA'"_qs), 2);
}

TYPED_TEST(RetornoBanco, LinhasDeCaixaDaBaixaDeTitulosAReceber)
{
    // Each case lists the cash rows in the order of writing. Paid 103,50 on 100, the surplus goes
    // in as 3,50 and out as -3,50 under the same history, then the full 103,50 follows, so the
    // rows add up to what was received. Paid 98, a single row of 98 is written, without one for
    // the difference.
    struct Caso {
        double pago;
        QList<std::tuple<double, const char*, const char*>> linhas;   // Valor, Debito, Historico
    } casos[] = {
        {100, {{100, "F", "R-1 - Cliente Um"}}},
        {103.50, {{3.50, "F", "Atualização do título"}, {-3.50, "T", "Atualização do título"}, {103.50, "F", "R-1 - Cliente Um"}}},
        {98, {{98, "F", "R-1 - Cliente Um"}}},
    };
    for (const Caso& c : casos) {
        this->exec(u"DELETE FROM CAReceber"_qs);
        this->exec(u"DELETE FROM Caixa"_qs);
        this->exec(u"DELETE FROM RetornosProcessados"_qs);
        const qint64 t = this->titulo("05", u"R-1"_qs, u"12345678-9"_qs, QDate(2026, 12, 1), 100);
        // The title stores "12345678-9" and the file gives the number without its check digit. The
        // paid value is turned into cents with 0.5 added before the cast, since the cast truncates
        // and a product just below a whole number would lose a cent.
        this->executar("05", arquivo400({detalheItau({u"06"_qs, u"12345678"_qs, u"R-1"_qs, u"101226"_qs, u"011226"_qs,
                                                      10000, qint64(c.pago * 100 + 0.5), u"111226"_qs})}));
        // Ordering by key gives the order of writing, which the index into the expected rows
        // depends on.
        db::sql::Statement q = db::sql::exec(
            this->d, u"SELECT Valor, Debito, Historico, Operacao, Documento, Chave2, Auditoria, Origem, CCorrente "
                     "FROM Caixa ORDER BY Chave"_qs);
        int i = 0;
        while (q->next()) {
            // Guards the access below: one row more than expected fails here instead of reading
            // past the list.
            ASSERT_LT(i, c.linhas.size());
            const auto& [valor, debito, historico] = c.linhas[i];
            EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(0)).toLongLong()),
                      reaisRetorno(valor));
            EXPECT_EQ(q->value(1).toString(), QString::fromLatin1(debito));
            EXPECT_EQ(q->value(2).toString(), QString::fromUtf8(historico));
            // The row for the money received, the last one, goes to the account of the run; the
            // adjustment pair goes to operation 01.
            EXPECT_EQ(q->value(3).toString(), i == c.linhas.size() - 1 ? u"05"_qs : u"01"_qs);
            EXPECT_EQ(q->value(4).toString(), u"R-1");
            EXPECT_EQ(q->value(5).toString(), u"000123");
            EXPECT_EQ(q->value(6).toString(), u"Cobrança automática");
            EXPECT_EQ(q->value(7).toString(), u"CAR");
            EXPECT_EQ(q->value(8).toString(), u"AUTO");
            ++i;
        }
        // The loop alone would accept too few rows, so the count is checked as well.
        EXPECT_EQ(i, c.linhas.size()) << c.pago;
        EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM CAReceber WHERE Chave2 = ?"_qs, {t}), reaisRetorno(c.pago));
        EXPECT_EQ(this->data(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {t}), QDate(2026, 12, 11));
    }
}

TYPED_TEST(RetornoBanco, ContratoPagoAMenosPedeODireitoDeDiminuir)
{
    // The contract has no bank number and its Documento is 00001; the record below carries the
    // row's Chave2 in the document field instead.
    const qint64 t = this->contrato("05", u"00001"_qs, QVariant(), QDate(2026, 12, 1), 100);
    const qint64 chave2 = t;
    // The account the difference paid less is booked on.
    this->inserir(QStringLiteral("Despesas"), {{"Despesa", "01"}, {"Descricao", "DESCONTOS"}});
    const QByteArray bytes = arquivo400(
        {detalheItau({u"06"_qs, u"1"_qs, QString::number(chave2), u"101226"_qs, u"011226"_qs, 10000, 9800, u""_qs})});
    // Without ExcluirContratos: refused before anything is written.
    this->semDireito << direitos::Coluna(Direito::ExcluirContratos);
    this->executar("05", bytes, JanelaCobranca::Contratos);
    EXPECT_EQ(this->respostas.ultimo(), receivables::MensagemDiminuirContrato);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 0);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Estoque"_qs), 0);
    // As the refused run is not recorded, the same bytes can be read again below without the
    // question about a repeated file.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM RetornosProcessados"_qs), 0);
    EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM Contratos WHERE Chave2 = ?"_qs, {t}), reaisRetorno(100));
    EXPECT_TRUE(QDir(this->saida.path()).isEmpty());

    this->semDireito.clear();
    this->executar("05", bytes, JanelaCobranca::Contratos);
    EXPECT_EQ(this->respostas.ultimo(), MensagemSucesso);
    EXPECT_EQ(this->dinheiro(u"SELECT Valor FROM Contratos WHERE Chave2 = ?"_qs, {t}), reaisRetorno(98));
    // The settlement takes the day of the run, the 14th, not the 10th that the record gives as
    // payment date; its credit date is blank.
    EXPECT_EQ(this->data(u"SELECT Recebimento FROM Contratos WHERE Chave2 = ?"_qs, {t}), QDate(2026, 12, 14));
    db::sql::Statement q = db::sql::exec(
        this->d, u"SELECT Valor, Debito, Despesa, Operacao, Origem, Chave3 FROM Caixa ORDER BY Chave"_qs);
    // Unlike a receivable, a contract paid short books the difference: -2 on the discount account
    // 01 and 2 on AU, both under operation 01, then the 98 received under operation 05. The three
    // add up to 98.
    const QList<std::tuple<double, const char*, const char*, const char*>> esperado = {
        {-2, "T", "01", "01"}, {2, "F", "AU", "01"}, {98, "F", "AU", "05"}};
    for (const auto& [valor, debito, despesa, operacao] : esperado) {
        ASSERT_TRUE(q->next());
        EXPECT_EQ(Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(0)).toLongLong()),
                  reaisRetorno(valor));
        EXPECT_EQ(q->value(1).toString(), QString::fromLatin1(debito));
        EXPECT_EQ(q->value(2).toString(), QString::fromLatin1(despesa));
        EXPECT_EQ(q->value(3).toString(), QString::fromLatin1(operacao));
        EXPECT_EQ(q->value(4).toString(), u"CON");
        EXPECT_EQ(q->value(5).toLongLong(), t);
    }
    // No fourth row.
    EXPECT_FALSE(q->next());
    // Settling a contract also writes a stock row, marked as invoiced and priced at the 98 paid,
    // not at the original 100.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Estoque WHERE Produto = 'CONTRATO' AND Faturado = '1' "
                           "AND Chave1 = '00042' AND Cliente = '00002'"_qs),
              1);
    EXPECT_EQ(this->dinheiro(u"SELECT Preco FROM Estoque"_qs), reaisRetorno(98));
    // The contract reversal takes the return's rows away.
    receivables::EstornarContrato(this->d, t);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 0);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Estoque"_qs), 0);
}

TYPED_TEST(RetornoBanco, CabecalhoETrailerSomente)
{
    // A file without records is valid: the run succeeds and still writes a list, with its heading,
    // the separator and both totals at zero.
    this->executar("05", arquivo400({}));
    EXPECT_EQ(this->respostas.ultimo(), MensagemSucesso);
    EXPECT_EQ(this->linhasLista("05"),
              (QStringList{u"Vencimento Documento  NumeroBanco  Recebimento       Valor   Recebido Operação"_qs, u"\r"_qs,
                           u"Total da entrada = R$ 0,00"_qs, u"Total recebido = R$ 0,00"_qs, QString()}));
    // Even an empty file is recorded, so reading it again counts as a repetition.
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM RetornosProcessados"_qs), 1);
}


// Two workstations read the same return at once: both match its records;
// the first to write settles the título, the second finds it settled and
// writes nothing (one cash row).
TYPED_TEST(RetornoBanco, DuasEstacoesLendoOMesmoRetornoBaixamUmaVez)
{
    this->titulo("05", u"A-11"_qs, u"12345678-9"_qs, QDate(2026, 12, 1), 100);
    const QByteArray bytes = arquivo400({detalheItau({u"06"_qs, u"12345678"_qs, u"A-11"_qs, u"101226"_qs, u"011226"_qs,
                                                      10000, 10000, u"111226"_qs})});
    // A second connection to the same database, as another workstation would have.
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    const ContextoRetorno c = this->contexto("05");
    const QList<OcorrenciaRetorno> registros = LerOcorrencias(LinhasDoArquivo(bytes), c.conta, c.familia, c.janela, false, c.hoje);
    // Preparar matches and plans, Aplicar writes. Both plans are made before either is applied, so
    // both see the title open; preparing the second after the first was applied would not exercise
    // the conflict.
    const PlanoRetorno daqui = Preparar(this->d, c, registros, [](const QString&) {});
    const PlanoRetorno dali = Preparar(*outra, c, registros, [](const QString&) {});
    Aplicar(this->d, c, daqui);
    // The second write must notice that the title is no longer as its plan saw it and give up as a
    // whole, which is why the file is also recorded just once.
    EXPECT_THROW(Aplicar(*outra, c, dali), db::Stale);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 1);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM RetornosProcessados"_qs), 1);
}

// A título the file settles, cancelled at another workstation while the
// file was read: nothing of the file is applied (no cash row, no
// settlement of a cancelled título).
TYPED_TEST(RetornoBanco, TituloCanceladoDuranteALeituraNaoEBaixado)
{
    const qint64 a = this->titulo("05", u"A-12"_qs, QVariant(), QDate(2026, 12, 1), 100);
    // Never numbered nor sent: a título the receivables window may cancel.
    this->exec(u"UPDATE CAReceber SET Cobranca = NULL"_qs);
    const QByteArray bytes = arquivo400({detalheItau({u"06"_qs, u"12345678"_qs, u"A-12"_qs, u"101226"_qs, u"011226"_qs,
                                                      10000, 10000, u"111226"_qs})});
    const ContextoRetorno c = this->contexto("05");
    // The plan is made while the title is still open; the cancellation comes after it and before
    // Aplicar.
    const PlanoRetorno plano =
        Preparar(this->d, c, LerOcorrencias(LinhasDoArquivo(bytes), c.conta, c.familia, c.janela, false, c.hoje),
                 [](const QString&) {});
    // Without this action in the plan there would be nothing to conflict with, and the throw below
    // would prove nothing.
    ASSERT_EQ(plano.acoes.size(), 1);
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    // The cancellation is committed by its own transaction before Aplicar starts. An ASSERT inside
    // the lambda leaves only the lambda, not the test.
    db::inTransaction(*outra, [&] { ASSERT_EQ(car::Cancelar(*outra, car::Alcance::Titulo(a), u"JOSE"_qs), 1); });
    EXPECT_THROW(Aplicar(this->d, c, plano), db::Stale);
    EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {a}).isNull());
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 0);
}

// The bank pays the slip of a título that a unification (or a split) has
// settled since: its debt is the new título's, so the money settled
// nothing; the clerk is told, never "Processo realizado com sucesso.". A
// título the bank's own return settled before stays "já baixado".
TYPED_TEST(RetornoBanco, PagamentoDeTituloUnificadoENomeado)
{
    const qint64 a = this->titulo("05", u"U-1"_qs, u"12345678-9"_qs, QDate(2026, 12, 1), 100);
    const qint64 b = this->titulo("05", u"U-2"_qs, u"12345679-7"_qs, QDate(2026, 12, 1), 50);
    receivables::OpcoesUnificacao o;
    o.hoje = QDate(2026, 12, 5);
    // A título at the bank is not unified any more: these were unified by an
    // earlier version, their slips already with the bank.
    this->exec(u"UPDATE CAReceber SET NossoNumero = NULL, Cobranca = NULL"_qs);
    // Settles both titles and opens a new one for their debt, with its own due date. The numbers
    // are cleared before this call and put back after it, so that the record can still find the
    // old title by number.
    const receivables::ResultadoUnificacao u = receivables::UnificarTitulos(this->d, {a, b}, QDate(2026, 12, 20), o);
    this->exec(u"UPDATE CAReceber SET NossoNumero = ? WHERE Chave2 = ?"_qs, {u"12345678-9"_qs, a});
    this->exec(u"UPDATE CAReceber SET NossoNumero = ? WHERE Chave2 = ?"_qs, {u"12345679-7"_qs, b});
    this->executar("05", arquivo400({detalheItau({u"06"_qs, u"12345678"_qs, u"U-1"_qs, u"101226"_qs, u"011226"_qs, 10000,
                                                  10000, u"111226"_qs})}));
    // The title found is settled, as in a repeated file, yet the note has to be a different one:
    // here the bank's money has not been booked anywhere.
    EXPECT_TRUE(this->linhasLista("05").at(1).endsWith(u"06  "_qs + NotaTituloReorganizado)) << this->linhasLista("05").at(1).toStdString();
    const QString fim = this->respostas.ultimo();
    EXPECT_TRUE(fim.startsWith(InicioMensagemNaoAplicados)) << fim.toStdString();
    EXPECT_TRUE(fim.contains(u"documento \"U-1\", nosso número \"12345678\", valor R$ 100,00, pago R$ 100,00: "_qs
                             + NotaTituloReorganizado))
        << fim.toStdString();
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs), 0);
    // The payment is not moved over to the new title on its own; that title stays open until
    // someone deals with it.
    EXPECT_TRUE(this->valor(u"SELECT Recebimento FROM CAReceber WHERE Chave2 = ?"_qs, {u.titulo}).isNull());
}
