// Writing cells into a worksheet's XML: cells replaced in place with their
// format, rows and cells inserted in order, everything else byte for byte;
// and the cell references both ways.
#include "platform/office/PlanilhaXlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using office::Celulas;

namespace {

// Leaves the worksheet element open, so each case adds its own sheetData and closing tag. The
// x14ac prefix is declared because row 1 of the cases carries an x14ac:dyDescent attribute, and
// the line break after the declaration has to come back as it went in.
QString cabecalhoXlsx()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">");
}

// The text goes in as given, so the caller passes it already escaped ("EMPRESA &amp; FILHOS").
// Without a style the s attribute is left out altogether: B6 with "seis" gives <c r="B6"
// t="inlineStr"><is><t>seis</t></is></c>.
QString textoCel(const char* ref, const char* texto, const char* estilo = nullptr)
{
    return QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t>%3</t></is></c>")
        .arg(QString::fromLatin1(ref),
             estilo ? QStringLiteral(" s=\"%1\"").arg(QString::fromLatin1(estilo)) : QString(),
             QString::fromUtf8(texto));
}

}

TEST(PlanilhaXlsx, ReferenciasDeCelula)
{
    // Letters count in base 26 with no zero digit, so the cases sit where a letter is added: 26 is
    // Z, 27 is AA (26 + 1), 52 is AZ (26 + 26) and 703 is AAA (676 + 26 + 1).
    const struct {
        int coluna;
        const char* letras;
    } colunas[] = {{1, "A"}, {10, "J"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {703, "AAA"}};
    for (const auto& c : colunas) {
        EXPECT_EQ(office::LetrasColuna(c.coluna), QString::fromLatin1(c.letras));
        int l = 0, col = 0;
        // The row comes out first and the column second: "AA12" gives 12 and 27.
        ASSERT_TRUE(office::LerReferencia(QString::fromLatin1(c.letras) + QStringLiteral("12"), l, col));
        EXPECT_EQ(l, 12);
        EXPECT_EQ(col, c.coluna);
    }
    int l = 0, c = 0;
    // Refused are a missing half, row 0, a letter outside A to Z, and a sign before the row, which
    // a plain integer conversion would accept.
    for (const char* ruim : {"", "A", "12", "A0", "A-1", "Ç1", "A+1"})
        EXPECT_FALSE(office::LerReferencia(QString::fromUtf8(ruim), l, c)) << ruim;
}

// Whole documents are compared as text, so a change anywhere outside the written cells fails the
// case too.
TEST(PlanilhaXlsx, EscreverMesclaCelulasNaPlanilha)
{
    const QString inicio = cabecalhoXlsx() + QStringLiteral("<dimension ref=\"A1:J5\"/><sheetData>");
    const QString fim = QStringLiteral("</sheetData><pageMargins left=\"0.7\"/></worksheet>");
    // A1 has a style and no value, H1 points into the shared strings, and the gap between them is
    // where E1 has to land. Once a cell of the row is written, the expected row has no spans
    // attribute but keeps its dyDescent.
    const QString linha1 = QStringLiteral("<row r=\"1\" spans=\"1:10\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\"/>"
                                          "<c r=\"H1\" t=\"s\"><v>0</v></c></row>");
    // No case writes to this row, so its line breaks, indentation and spans must survive as they
    // are.
    const QString linha5 = QStringLiteral("<row r=\"5\" spans=\"1:10\">\n  <c r=\"A5\" s=\"1\" t=\"s\"><v>1</v></c>\n</row>");
    // Keys are row, then column: {1, 5} is E1. In the second case E1 goes between A1 and H1, J1
    // after H1, row 3 between rows 1 and 5, and rows 6 and 7 at the end, which stretches the
    // dimension from A1:J5 to A1:J7. Writes inside the old range leave it alone, and a sheet
    // without a dimension gets none. Text with spaces at its ends needs xml:space="preserve", and
    // a self-closed row or sheetData is opened to take its content.
    const struct Caso {
        const char* nome;
        QString entrada;
        Celulas celulas;
        QString esperado;
    } casos[] = {
        {"célula existente trocada com seu formato, as outras intactas",
         inicio + linha1 + linha5 + fim,
         {{{1, 1}, QStringLiteral("EMPRESA & FILHOS <LTDA>")}},
         cabecalhoXlsx() + QStringLiteral("<dimension ref=\"A1:J5\"/><sheetData>")
             + QStringLiteral("<row r=\"1\" x14ac:dyDescent=\"0.25\">") + textoCel("A1", "EMPRESA &amp; FILHOS &lt;LTDA&gt;", "1")
             + QStringLiteral("<c r=\"H1\" t=\"s\"><v>0</v></c></row>") + linha5 + fim},
        {"células antes, entre e depois das existentes; linhas novas antes, entre e depois",
         inicio + linha1 + linha5 + fim,
         {{{1, 5}, QStringLiteral("E")}, {{1, 10}, QStringLiteral("J")}, {{3, 1}, QStringLiteral("três")},
          {{6, 2}, QStringLiteral("seis")}, {{7, 1}, QStringLiteral(" sete ")}},
         cabecalhoXlsx() + QStringLiteral("<dimension ref=\"A1:J7\"/><sheetData>")
             + QStringLiteral("<row r=\"1\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\"/>") + textoCel("E1", "E")
             + QStringLiteral("<c r=\"H1\" t=\"s\"><v>0</v></c>") + textoCel("J1", "J") + QStringLiteral("</row>")
             + QStringLiteral("<row r=\"3\">") + textoCel("C3", "três").replace(QStringLiteral("C3"), QStringLiteral("A3"))
             + QStringLiteral("</row>") + linha5 + QStringLiteral("<row r=\"6\">") + textoCel("B6", "seis")
             + QStringLiteral("</row><row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> sete </t></is></c></row>")
             + fim},
        {"planilha sem dados",
         cabecalhoXlsx() + QStringLiteral("<sheetData/></worksheet>"),
         {{{2, 1}, QStringLiteral("x")}},
         cabecalhoXlsx() + QStringLiteral("<sheetData><row r=\"2\">") + textoCel("A2", "x") + QStringLiteral("</row></sheetData></worksheet>")},
        {"linha vazia recebe suas células",
         inicio + QStringLiteral("<row r=\"2\" spans=\"1:3\"/>") + fim,
         {{{2, 3}, QStringLiteral("c")}},
         cabecalhoXlsx() + QStringLiteral("<dimension ref=\"A1:J5\"/><sheetData><row r=\"2\">") + textoCel("C2", "c")
             + QStringLiteral("</row>") + fim},
        {"nada a escrever: o texto todo igual", inicio + linha1 + linha5 + fim, {}, inicio + linha1 + linha5 + fim},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString erro;
        const QByteArray saida = office::EscreverNaPlanilha(c.entrada.toUtf8(), c.celulas, &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(QString::fromUtf8(saida), c.esperado);
    }
    QString erro;
    // XML cut off inside a row gives an empty result and a message, never a half-written sheet.
    EXPECT_TRUE(office::EscreverNaPlanilha("<worksheet><sheetData><row>", {{{1, 1}, QStringLiteral("x")}}, &erro).isEmpty());
    EXPECT_FALSE(erro.isEmpty());
}

TEST(PlanilhaXlsx, ArquivoAusente)
{
    QString erro;
    EXPECT_TRUE(office::LerPrimeiraPlanilha(QStringLiteral("/nao/existe.xlsx"), &erro).celulas.isEmpty());
    EXPECT_FALSE(erro.isEmpty());
    // Cleared so that the message left by the failed read cannot pass for the one the write must
    // give.
    erro.clear();
    EXPECT_FALSE(office::EscreverPrimeiraPlanilha(QStringLiteral("/nao/existe.xlsx"), {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST(PlanilhaXlsx, LerPlanilhaPeloConteudoDoArquivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Told by the bytes, not the name: a text named .xlsx, a truncated
    // compound document named .xls, and a missing file are all refused.
    const struct {
        // The name only places the file in the folder; the bytes are what each case is about. The
        // compound document has 8 + 100 = 108 bytes, less than the 512 of that format's header.
        const char* nome;
        QByteArray bytes;
    } casos[] = {{"lista.xlsx", QByteArray("Codigo;Descricao\r\n")},
                 {"curto.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0')},
                 {"vazio.xls", QByteArray()}};
    for (const auto& c : casos) {
        const QString caminho = pasta.filePath(QString::fromLatin1(c.nome));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the read, so the buffered bytes are already on disk.
        f.close();
        QString erro;
        const office::Planilha p = office::LerPlanilha(caminho, &erro);
        EXPECT_TRUE(p.celulas.isEmpty()) << c.nome;
        EXPECT_FALSE(erro.isEmpty()) << c.nome;
    }
    QString erro;
    EXPECT_TRUE(office::LerPlanilha(pasta.filePath(QStringLiteral("ausente.xls")), &erro).celulas.isEmpty());
    EXPECT_FALSE(erro.isEmpty());
}

TEST(PlanilhaXlsx, TextoDosNumeros)
{
    // The text is the shortest plain form: no exponent for 7891234567890, no trailing ".0" for 3,
    // no binary rounding tail for 0.1, and no sign for negative zero.
    const struct {
        double numero;
        const char* texto;
    } casos[] = {{1234.56, "1234.56"}, {7891234567890.0, "7891234567890"}, {0.1, "0.1"}, {-2.5, "-2.5"},
                 {-0.0, "0"},          {3, "3"}};
    for (const auto& c : casos) EXPECT_EQ(office::TextoNumeroCelula(c.numero), QLatin1String(c.texto)) << c.texto;
}

// Workbooks that once hung or crashed the reader (fuzz findings): refused
// with the message, and a write into them leaves the file as it was. A
// reader that hangs on one again is stopped by the test run's time limit
// (and the fuzz run's limit of one input).
TEST(PlanilhaXlsx, PacotesDanificadosRecusados)
{
    const QDir pasta(QStringLiteral(TEST_DATA_DIR "/fuzz"));
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    // With no workbooks found the loop would check nothing and the test would still pass.
    ASSERT_FALSE(arquivos.isEmpty());
    QTemporaryDir tmp;
    for (const QString& nome : arquivos) {
        QString erro;
        const office::Planilha p = office::LerPrimeiraPlanilha(pasta.filePath(nome), &erro);
        EXPECT_TRUE(p.celulas.isEmpty()) << nome.toStdString();
        EXPECT_EQ(erro, u"A planilha não tem a estrutura esperada de uma pasta de trabalho do Excel.") << nome.toStdString();

        // The write is tried on a copy, so a write that wrongly succeeds cannot alter the stored
        // workbook the other runs depend on.
        const QString copia = tmp.filePath(nome);
        ASSERT_TRUE(QFile::copy(pasta.filePath(nome), copia));
        QFile original(pasta.filePath(nome));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        erro.clear();
        EXPECT_FALSE(office::EscreverPrimeiraPlanilha(copia, {{{1, 1}, QStringLiteral("x")}}, &erro)) << nome.toStdString();
        EXPECT_FALSE(erro.isEmpty());
        QFile depois(copia);
        ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
        // The stored workbook is the reference: a refused write must leave the copy equal to it
        // byte for byte.
        EXPECT_EQ(depois.readAll(), original.readAll()) << nome.toStdString();
    }
}
