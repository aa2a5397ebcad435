// The freight document's partner files: the cargo risk manager's records and
// the "Barreira Digital" lines, byte for byte against files composed from
// the record tables, their field rules as tables of cases, the names, and
// the refusals that leave no file.
#include "exchange/ArquivosConhecimento.h"

#include "platform/base/Cp1252.h"
#include "platform/testsupport/DadosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace exportacao;

namespace {

// The parse result is dereferenced without a test, so v must be a literal that Currency::parse
// accepts.
Currency dinheiroFrete(const char* v) { return *Currency::parse(QString::fromLatin1(v)); }
// Whole units past what an amount holds, as a stored value is read back:
// no amount the program makes is so large.
Currency guardado(int64_t unidades) { return Currency::fromRaw(unidades * Currency::Scale); }

// Forty-four digits. The note's number is the nine at positions 26 to 34, here 000001234, which
// NumeroNFe gives back as 1234 without the leading zeros. The other keys in these tests differ
// from this one in those nine digits alone.
const QString kChaveNFe = QStringLiteral("51240312345678000195550010000012341000012345");

// The document of the fixtures: two NF-e (an access key and a plain
// number), a row without NF, tractor and trailer.
sales::DocumentoExportacao documentoFrete()
{
    sales::DocumentoExportacao d;
    d.Documento = QStringLiteral("001234");
    d.Emissao = QDate(2024, 3, 5);
    // Equal to the two NF-e values below, 1000 + 500.50. Record 99 takes its value from this field
    // and not from the rows: SemNFeSoORegistro99 removes the notes and still expects 150050 cents.
    d.ValorNF = dinheiroFrete("1500.5");
    d.Coleta = QStringLiteral("CAMPO GRANDE-MS");
    d.Entrega = QStringLiteral("SAO PAULO-SP");
    d.FretePorConta = QStringLiteral("Destinatário");
    d.Manifesto = QStringLiteral("MAN-77");
    d.ICMSubstValor = dinheiroFrete("12.34");
    d.Base = dinheiroFrete("1000");
    d.CGCVendedor = QStringLiteral("123.456.789-01");
    d.NomeVendedor = QStringLiteral("JOSÉ MOTORISTA");
    d.DescricaoNaturezaCarga = QStringLiteral("CARGA GERAL");
    d.ComCarreta = true;
    d.PlacaCavalo = QStringLiteral("ABC1D23");
    d.PlacaCarreta = QStringLiteral("XYZ9876");
    // The Barreira Digital line takes its weight from here: the refusal test puts too large a
    // number in this field and looks for "Peso" in the message. 1234.5 is the sum of the seventh
    // values of the two rows below, 800.5 + 434.
    d.Semana = 1234.5;
    d.CidadeEmpresa = QStringLiteral("CUIABA");
    d.UFEmpresa = QStringLiteral("MT");
    // Filled by position with nothing but texts, so a member moved or added in the middle of the
    // struct would shift the values without a compile error; the byte comparisons are what would
    // show it. Cliente below has the same order.
    d.Empresa = {QStringLiteral("TRANSPORTES PRADOMERIS LTDA"), QStringLiteral("12.345.678/0001-95"),
                 QStringLiteral("13.123.456-7"),                QStringLiteral("AV DAS TORRES 100"),
                 QStringLiteral("CENTRO"),                      QStringLiteral("78000-000"),
                 QStringLiteral("CUIABA"),                      QStringLiteral("MT"),
                 QStringLiteral("(65) 3333-4444")};
    d.Cliente = {QStringLiteral("COMERCIO BOA VISTA LTDA"), QStringLiteral("98.765.432/0001-10"),
                 QStringLiteral("123.456.789.110"),         QStringLiteral("RUA DAS FLORES 5"),
                 QStringLiteral("JARDIM"),                  QStringLiteral("01310-100"),
                 QStringLiteral("SAO PAULO"),               QStringLiteral("SP"),
                 QStringLiteral("(11) 5555-6666")};
    // Filled by position too, with NF first and Serie second. The tests change these rows by
    // index: [0] carries the access key and [1] the plain number, so their order has to stay.
    d.NFe << sales::NFeTransportada{kChaveNFe,
                                    QStringLiteral("1"),
                                    QDate(2024, 3, 4),
                                    dinheiroFrete("1000"),
                                    dinheiroFrete("120"),
                                    Currency(),
                                    800.5,
                                    QStringLiteral("MT"),
                                    QStringLiteral("12345678000195"),
                                    QStringLiteral("131234567")};
    d.NFe << sales::NFeTransportada{QStringLiteral("98765"),
                                    QStringLiteral("2"),
                                    QDate(2024, 3, 5),
                                    dinheiroFrete("500.5"),
                                    dinheiroFrete("60.06"),
                                    dinheiroFrete("5"),
                                    434,
                                    QStringLiteral("MS"),
                                    QStringLiteral("01234567000188"),
                                    QStringLiteral("00283456789")};
    // A default row, whose NF is empty. It stays in the fixture so that both exporters meet it:
    // record 99 must still count two notes.
    d.NFe << sales::NFeTransportada{};
    return d;
}

// Handed to the exporter in place of the clock, so that a run gives the same bytes as the stored
// reference file.
const QTime kAgora(14, 30, 15);

QByteArray bytesConhecimento(const QStringList& linhas)
{
    QByteArray b;
    // Windows-1252 has one byte for each character, so the widths that the tests measure on a
    // QString are also widths in bytes. The last line ends in CR LF as well.
    for (const QString& l : linhas) b += cp1252::encode(l) + "\r\n";
    return b;
}

// Both ends are counted from 1 and included: 33 to 34 becomes mid(32, 2). On a line that is too
// short mid gives a shorter text, so the comparison fails without reading past the end.
QString posConhecimento(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

// The length a record of the risk manager's file has: the tractor's record
// 12 one more than the others.
int tamanhoRegistro(const QString& linha)
{
    // The kind at 33-34 decides, and only for a record 12: "01" is the tractor and gives the
    // longer size, "09" the trailer and gives the common one. Other records may hold "01" in those
    // columns without being taken for a tractor.
    return linha.startsWith(u"12") && posConhecimento(linha, 33, 34) == u"01" ? TamanhoRegistroCavalo
                                                                               : TamanhoRegistroGerenciadora;
}

// The Erro's message of a run (empty when it did not throw).
template <class F>
QString recusaConhecimento(F&& f)
{
    // Only an Erro counts as a refusal; another exception passes through and fails the test. As an
    // empty text means "accepted", a refusal has to carry a message to be seen here.
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

}

// Also fixes the order inside a block, on which the indexes used in later tests depend: the
// tractor's record 12 is r[2] and the trailer's r[3], and the single record 99 closes the list.
TEST(GerenciadoraRisco, DoisBlocosComCarretaIgualAoLeiaute)
{
    const QStringList r = RegistrosGerenciadoraRisco(documentoFrete(), kAgora);
    // Two blocks of 8 records (two records 12 each), the empty NF skipped, one record 99.
    ASSERT_EQ(r.size(), 17);
    for (const QString& l : r) EXPECT_EQ(l.size(), tamanhoRegistro(l)) << l.left(2).toStdString();
    EXPECT_EQ(posConhecimento(r[2], 33, 34), QStringLiteral("01"));
    EXPECT_EQ(posConhecimento(r[3], 33, 34), QStringLiteral("09"));
    // Nine digits after the 99 give the number of notes. The row without NF would make it 3 if it
    // were counted.
    EXPECT_EQ(r.last().left(11), QStringLiteral("99000000002"));
    EXPECT_EQ(bytesConhecimento(r), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/TIDN-dois-blocos.txt")));
}

// One note without a trailer gives seven records, one record 12 fewer than in the full block, and
// record 99 makes eight. The payer and the declared value differ from the two-block case too, and
// the reference file was composed for these values.
TEST(GerenciadoraRisco, SemCarretaUmRegistro12)
{
    sales::DocumentoExportacao d = documentoFrete();
    d.ComCarreta = false;
    d.PlacaCarreta.clear();
    // The braces copy the row before the old list is replaced, so reading from the list being
    // assigned is sound.
    d.NFe = {d.NFe[0]};
    d.FretePorConta = QStringLiteral("Remetente");
    d.ValorNF = dinheiroFrete("1500");
    const QStringList r = RegistrosGerenciadoraRisco(d, kAgora);
    ASSERT_EQ(r.size(), 8);
    EXPECT_EQ(bytesConhecimento(r), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/TIDN-sem-carreta.txt")));
}

// The vehicle records: the tractor's of 450 characters (338 closing
// blanks), the trailer's of 449 (337), with or without a trailer.
TEST(GerenciadoraRisco, RegistrosDoVeiculo)
{
    const struct {
        bool carreta;
        QList<std::pair<const char*, int>> registros;   // (kind at 33-34, length)
    } casos[] = {{true, {{"01", 450}, {"09", 449}}}, {false, {{"01", 450}}}};
    for (const auto& c : casos) {
        sales::DocumentoExportacao d = documentoFrete();
        d.ComCarreta = c.carreta;
        if (!c.carreta) d.PlacaCarreta.clear();
        d.NFe = {d.NFe[0]};
        // Kept in file order, so the comparison also fails when the trailer comes before the
        // tractor or a record is repeated.
        QList<std::pair<QString, int>> vistos;
        for (const QString& l : RegistrosGerenciadoraRisco(d, kAgora))
            if (l.startsWith(u"12")) vistos.append({posConhecimento(l, 33, 34), int(l.size())});
        QList<std::pair<QString, int>> esperados;
        for (const auto& [tipo, tamanho] : c.registros) esperados.append({QString::fromLatin1(tipo), tamanho});
        EXPECT_EQ(vistos, esperados) << (c.carreta ? "com carreta" : "sem carreta");
        for (const QString& l : RegistrosGerenciadoraRisco(d, kAgora))
            if (l.startsWith(u"12")) {
                // The driver's 123.456.789-01 loses its punctuation and its 11 digits are filled
                // with zeros on the left to 15, after a fixed 02: 2 + 4 + 11 = 17 columns.
                EXPECT_EQ(posConhecimento(l, 96, 112), QStringLiteral("02000012345678901"));
                // mid counts from 0, so mid(112) begins at column 113, just after the driver's
                // number. What is left must be blanks to the end: 450 - 112 = 338 for the tractor.
                EXPECT_EQ(l.mid(112), QString(l.size() - 112, u' '));
            }
    }
}

TEST(GerenciadoraRisco, SemNFeSoORegistro99)
{
    sales::DocumentoExportacao d = documentoFrete();
    d.NFe = {sales::NFeTransportada{}};   // a row without NF counts for nothing
    const QStringList r = RegistrosGerenciadoraRisco(d, kAgora);
    ASSERT_EQ(r.size(), 1);
    // The 26 characters are 99, nine zeros for the count of notes and 1500.50 as cents in 15
    // digits. With the next 2 and the 421 blanks the record has 449, the trailer record's length.
    EXPECT_EQ(r[0], QStringLiteral("99000000000000000000150050") + QStringLiteral("04") + QString(421, u' '));
}

TEST(GerenciadoraRisco, CamposPorCaso)
{
    // Freight payer.
    const struct {
        const char* frete;
        const char* pagador;
    } pagadores[] = {{"Remetente", "1"}, {"Destinatário", "2"}, {"Cosignatário", "3"}, {"", "3"}};
    for (const auto& c : pagadores) {
        sales::DocumentoExportacao d = documentoFrete();
        // These literals have accents and are stored as UTF-8. Read as Latin-1, the "á" would
        // become two characters and "Destinatário" would no longer be the text the exporter
        // compares.
        d.FretePorConta = QString::fromUtf8(c.frete);
        // Index 5 is the first note's record with the payer at 292 and the note's number at 58-63.
        // It holds for a document with a trailer; without one, the records after the tractor's
        // move up by one. An empty payer gets 3, the same as "Cosignatário".
        EXPECT_EQ(posConhecimento(RegistrosGerenciadoraRisco(d, kAgora)[5], 292, 292), QString::fromLatin1(c.pagador))
            << c.frete;
    }
    // Places: a two-word city and its UF; the UF of the pickup right-aligned.
    const struct {
        const char* local;
        const char* cidade;
        const char* uf;
    } locais[] = {{"CAMPO GRANDE-MS", "CAMPO GRANDE", "MS"}, {"SAO PAULO-SP", "SAO PAULO", "SP"},
                  {"CUIABA", "CUI", "ABA"},                  {"", "", ""}, {"-S", "", "S"}};
    for (const auto& c : locais) {
        // The cases fit a cut by length and not at the hyphen: the last three characters go to the
        // UF, less a hyphen, and the rest is the city. So "SAO PAULO-SP" gives "SP", "CUIABA"
        // without a hyphen gives "CUI" and "ABA", and "-S", shorter than three, leaves the city
        // empty.
        const auto [cidade, uf] = SepararLocal(QString::fromLatin1(c.local));
        EXPECT_EQ(cidade, QString::fromLatin1(c.cidade)) << c.local;
        EXPECT_EQ(uf, QString::fromLatin1(c.uf)) << c.local;
    }
    const QString r10 = RegistrosGerenciadoraRisco(documentoFrete(), kAgora)[0];
    EXPECT_EQ(posConhecimento(r10, 253, 302), QStringLiteral("CAMPO GRANDE").leftJustified(50));
    EXPECT_EQ(posConhecimento(r10, 303, 304), QStringLiteral("MS"));
    // City and UF of the delivery are read together: 50 columns of city, filled with blanks on the
    // right, and 2 of UF make the 52 from 335 to 386.
    EXPECT_EQ(posConhecimento(r10, 335, 386), QStringLiteral("SAO PAULO").leftJustified(50) + QStringLiteral("SP"));
    // Declared value in cents.
    const struct {
        const char* valor;
        const char* arquivo;
    } valores[] = {{"1500", "000000000150000"}, {"1500.5", "000000000150050"}, {"0.01", "000000000000001"},
                   {"0", "000000000000000"}};
    // Fifteen digits of cents with neither point nor sign: 1500.5 is 150050 cents, filled with
    // zeros on the left.
    for (const auto& c : valores)
        EXPECT_EQ(ValorDeclarado(dinheiroFrete(c.valor)), QString::fromLatin1(c.arquivo)) << c.valor;
    // Half a cent goes to the even cent.
    EXPECT_EQ(ValorDeclarado(Currency::fromRaw(50)), QStringLiteral("000000000000000"));
    // A cent is 100 raw units, so 150 is 1.5 cents and goes up to 2, while the 50 above is 0.5 and
    // goes down to 0. Rounding halves upwards would pass here and fail there, which is why both
    // are tested.
    EXPECT_EQ(ValorDeclarado(Currency::fromRaw(150)), QStringLiteral("000000000000002"));
    // The field has no place for a sign, so a negative amount is refused rather than written as a
    // positive one.
    EXPECT_FALSE(recusaConhecimento([] { ValorDeclarado(dinheiroFrete("-1")); }).isEmpty());
    // The first whole amount that does not fit: 10^13 units are 10^15 cents, 16 digits for a field
    // of 15.
    EXPECT_FALSE(recusaConhecimento([] { ValorDeclarado(guardado(10000000000000LL)); }).isEmpty());
    // The NF-e number: from an access key, or the stored text.
    const struct {
        QString nf;
        const char* numero;
    } notas[] = {{kChaveNFe, "1234"},
                 {QStringLiteral("51240312345678000195550010000000011000012345"), "1"},
                 {QStringLiteral("98765"), "98765"},
                 {QStringLiteral("12345678"), "12345678"}};
    // NumeroNFe does not limit the length: the plain "12345678" comes back whole. Fitting the
    // number to its columns is left to whoever writes the record.
    for (const auto& c : notas) EXPECT_EQ(NumeroNFe(c.nf), QString::fromLatin1(c.numero)) << c.nf.toStdString();
    // Six columns, filled with blanks on the right, unlike the zeros of the amounts.
    EXPECT_EQ(posConhecimento(RegistrosGerenciadoraRisco(documentoFrete(), kAgora)[5], 58, 63), QStringLiteral("1234  "));
    sales::DocumentoExportacao longo = documentoFrete();
    // The row with the plain number becomes the first, so its record is the one at index 5.
    longo.NFe = {longo.NFe[1]};
    longo.NFe[0].NF = QStringLiteral("12345678");   // a plain number keeps its first six characters
    EXPECT_EQ(posConhecimento(RegistrosGerenciadoraRisco(longo, kAgora)[5], 58, 63), QStringLiteral("123456"));
}

TEST(GerenciadoraRisco, ValorQueNaoCabeRecusado)
{
    // An NF-e number of seven digits in a key, a CNPJ of 16 digits, a value of 16 digits.
    sales::DocumentoExportacao chave = documentoFrete();
    // Digits 26 to 34 are 001234567, seven digits without the zeros for six columns. A number read
    // from a key is refused here, while a plain text of the same field is cut.
    chave.NFe[0].NF = QStringLiteral("51240312345678000195550010012345671000012345");
    QString m = recusaConhecimento([&] { RegistrosGerenciadoraRisco(chave, kAgora); });
    EXPECT_TRUE(m.contains(QStringLiteral("Número da NF-e"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("1234567"))) << m.toStdString();

    sales::DocumentoExportacao cnpj = documentoFrete();
    // The message has to name the note as well as the field, although the CNPJ belongs to the
    // document: the fault is met while the first note's records are composed.
    cnpj.Empresa.CGC = QStringLiteral("1234567890123456");
    m = recusaConhecimento([&] { RegistrosGerenciadoraRisco(cnpj, kAgora); });
    EXPECT_TRUE(m.contains(QStringLiteral("CNPJ da empresa"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("NF-e 1234"))) << m.toStdString();

    sales::DocumentoExportacao valor = documentoFrete();
    // Fourteen digits of units and two of cents make 16, one more than the field has.
    valor.ValorNF = guardado(99999999999999LL);
    m = recusaConhecimento([&] { RegistrosGerenciadoraRisco(valor, kAgora); });
    EXPECT_TRUE(m.contains(QStringLiteral("Valor da NF"))) << m.toStdString();

    // Long texts are cut to their field instead.
    sales::DocumentoExportacao texto = documentoFrete();
    // No refusal is expected here: an Erro would leave the loop below and fail the test. The
    // record lengths show that the cut text does not push the later columns.
    texto.NomeVendedor = QString(80, u'X');
    texto.Documento = QString(40, u'1');
    for (const QString& l : RegistrosGerenciadoraRisco(texto, kAgora)) EXPECT_EQ(l.size(), tamanhoRegistro(l));
}

TEST(BarreiraDigital, LinhasIguaisAoLeiaute)
{
    const QStringList l = LinhasBarreiraDigital(documentoFrete(), QDate(2024, 3, 5));
    ASSERT_EQ(l.size(), 5);
    for (const QString& x : l) EXPECT_EQ(x.size(), TamanhoLinhaBarreira);
    // Twenty columns: the date passed in, a time of zero and a closing blank. No time of day is
    // handed to this exporter.
    EXPECT_EQ(posConhecimento(l[0], 43, 62), QStringLiteral("05/03/2024 00:00:00 "));
    // Seven columns filled with zeros on the left. The risk manager's file writes the same number
    // in six, filled with blanks on the right.
    EXPECT_EQ(posConhecimento(l[1], 80, 86), QStringLiteral("0001234"));
    EXPECT_EQ(bytesConhecimento(l), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/BD-dois-blocos.txt")));

    sales::DocumentoExportacao sem = documentoFrete();
    // An empty list, not a list with an empty row: the file is still made, and its lines are
    // compared with a reference of their own.
    sem.NFe.clear();
    EXPECT_EQ(bytesConhecimento(LinhasBarreiraDigital(sem, QDate(2024, 3, 5))),
              dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/BD-sem-nfe.txt")));
}

TEST(BarreiraDigital, ValoresQueNaoCabemRecusados)
{
    sales::DocumentoExportacao d = documentoFrete();
    // Twenty-one characters are refused, not cut as the long driver's name is in the risk
    // manager's file.
    d.Manifesto = QString(21, u'M');
    EXPECT_TRUE(recusaConhecimento([&] { LinhasBarreiraDigital(d, QDate(2024, 3, 5)); }).contains(u"Manifesto"));
    // A fresh document for each case, so the earlier bad value cannot cause the next refusal; the
    // field name looked for in the message confirms which value was refused.
    d = documentoFrete();
    d.NFe[0].NF = QStringLiteral("51240312345678000195550010123456781000012345");   // 12345678: eight digits
    EXPECT_TRUE(recusaConhecimento([&] { LinhasBarreiraDigital(d, QDate(2024, 3, 5)); }).contains(u"Número da NF-e"));
    d = documentoFrete();
    d.Semana = 1000000;   // 100000000 cents in 8 columns
    EXPECT_TRUE(recusaConhecimento([&] { LinhasBarreiraDigital(d, QDate(2024, 3, 5)); }).contains(u"Peso"));
    // The series is cut to two characters, not refused.
    d = documentoFrete();
    // Columns 87-88 come straight after the number at 80-86, so a third character would move the
    // rest of the line.
    d.NFe[0].Serie = QStringLiteral("123");
    EXPECT_EQ(posConhecimento(LinhasBarreiraDigital(d, QDate(2024, 3, 5))[1], 87, 88), QStringLiteral("12"));
}

TEST(ArquivosConhecimento, NomesDosArquivos)
{
    const struct {
        const char* documento;
        const char* barreira;   // empty: refused
        const char* gerenciadora;
    } casos[] = {{"001234", "BD001234.txt", "TIDN0305.234.txt"}, {"12/34", "BD1234.txt", "TIDN0305.34.txt"},
                 {"../x", "BDx.txt", "TIDN0305.x.txt"},           {"", "", "TIDN0305..txt"},
                 {"/../", "", "TIDN0305..txt"},                  {"AB_C-9*?", "BDAB_C-9.txt", "TIDN0305.C-9.txt"}};
    // For the risk manager's name the cases fit a cut first and a cleaning after: "12/34" loses
    // its first three characters and leaves "34", whereas cleaning first would leave "4". The
    // other name keeps the whole document, less the characters not allowed; hyphen and underscore
    // stay.
    for (const auto& c : casos) {
        const QString doc = QString::fromLatin1(c.documento);
        EXPECT_EQ(NomeGerenciadoraRisco(doc, QDate(2024, 3, 5)), QString::fromLatin1(c.gerenciadora)) << c.documento;
        // The inner check runs only when a name comes back. On a refusal the Erro skips it, and
        // the message is judged below.
        const QString m = recusaConhecimento([&] {
            EXPECT_EQ(NomeBarreiraDigital(doc), QString::fromLatin1(c.barreira)) << c.documento;
        });
        // The first character of the expected name is zero when the table has "", so this asks for
        // a refusal in exactly those cases.
        EXPECT_EQ(m.isEmpty(), *c.barreira != 0) << c.documento;
    }
}

TEST(ArquivosConhecimento, GravadosNaPastaDeExportacaoSemSobras)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // hoje gives the 0305 of the file name, month before day.
    Destino destino;
    destino.pasta = pasta.path();
    destino.hoje = QDate(2024, 3, 5);
    sales::DocumentoExportacao d = documentoFrete();
    const QString tidn = GravarGerenciadoraRisco(d, destino, kAgora);
    EXPECT_EQ(tidn, QDir(pasta.path()).filePath(QStringLiteral("TIDN0305.234.txt")));
    QFile f(tidn);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/TIDN-dois-blocos.txt")));
    f.close();
    // This file goes to a subfolder that the new temporary folder does not have yet, so the export
    // has to create it.
    const QString bd = GravarBarreiraDigital(d, destino);
    EXPECT_EQ(bd, QDir(pasta.path()).filePath(QStringLiteral("BarreiraDigital/BD001234.txt")));
    QFile g(bd);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/BD-dois-blocos.txt")));
    g.close();

    // A refused value leaves the earlier file whole and nothing new.
    sales::DocumentoExportacao ruim = documentoFrete();
    // The document's number stays the same, so the refused run aims at the file already written; a
    // file opened too early would show as a changed or shortened one.
    ruim.CGCVendedor = QString(16, u'9');
    EXPECT_FALSE(recusaConhecimento([&] { GravarGerenciadoraRisco(ruim, destino, kAgora); }).isEmpty());
    ruim = documentoFrete();
    ruim.Manifesto = QString(21, u'M');
    EXPECT_FALSE(recusaConhecimento([&] { GravarBarreiraDigital(ruim, destino); }).isEmpty());
    ruim.Documento = QStringLiteral("../");
    EXPECT_FALSE(recusaConhecimento([&] { GravarBarreiraDigital(ruim, destino); }).isEmpty());
    // Only files are listed, so the subfolder does not count. A leftover temporary file would make
    // the list longer.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("TIDN0305.234.txt")});
    EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("BarreiraDigital"))).entryList(QDir::Files),
              QStringList{QStringLiteral("BD001234.txt")});
    // The names alone would not show a damaged file, so its bytes are compared again after the
    // refusals.
    QFile h(tidn);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/TIDN-dois-blocos.txt")));
}
