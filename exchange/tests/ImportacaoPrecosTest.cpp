// The spreadsheet price import: the cells of both layouts as they are read
// and checked (a sheet in memory, an .xlsx written here with libxlsxwriter,
// an .xls kept in the test data), the products matched, updated, added or
// refused through the shared product dataset on SQLite and Firebird, and
// the window with its progress and messages.
#include "core/testsupport/BancoAplicacao.h"
#include "exchange/ImportacaoPrecos.h"
#include "exchange/UPar_ImportPreco408.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/office/LeitorXls.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "stock/TabelasEstoque.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <xlsxwriter.h>

using namespace exportacao;

namespace {

// The .xls workbooks are read by the helper program of this build.
const bool leitorXlsDoBuild = (office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS), true);

// The .xls files of a folder of the test data.
QStringList xlsDaPasta(const char* pasta)
{
    // entryList gives bare names, so each is joined to the folder again. A missing folder gives an
    // empty list, and a loop over it would pass without testing anything; the reading tests
    // therefore assert that their list is not empty.
    const QDir d(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(pasta));
    QStringList r;
    for (const QString& nome : d.entryList({QStringLiteral("*.xls")}, QDir::Files)) r << d.filePath(nome);
    return r;
}
// The .xls files that show a fault of the system's spreadsheet library
// (kept apart from the fuzz seeds: see their README).
QStringList xlsFalhaDaBiblioteca() { return xlsDaPasta("xls-falha-da-biblioteca"); }
// Every .xls that once crashed the reader: the fuzz findings and those.
QStringList xlsDanificados() { return xlsDaPasta("fuzz-precos") + xlsFalhaDaBiblioteca(); }

// The helper replaced by one that crashes, as the library does on some
// damaged workbooks; the real one back at the end.
class LeitorXlsQueCai {
public:
    // Writes a shell script that sends itself the segmentation signal ($$ is the shell's own
    // process number), so the helper ends by a signal and not by an exit code, and points the
    // reader at it for as long as the object lives.
    LeitorXlsQueCai()
    {
        const QString caminho = pasta_.filePath(QStringLiteral("leitor.sh"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nkill -SEGV $$\n");
        // Closed before the path is handed over: unwritten text could still sit in the buffer, and
        // Linux refuses to run a file that is open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        office::LeitorXls() = caminho;
    }
    // The path is shared by the whole process, so it must go back before other tests read an .xls.
    // The body of the destructor runs before pasta_ removes its folder, so the path does not point
    // at a deleted script in between.
    ~LeitorXlsQueCai() { office::LeitorXls() = QStringLiteral(CAMINHO_LEITOR_XLS); }

private:
    QTemporaryDir pasta_;
};

// A cell of a sheet in memory: text, or a number as the readers give it.
struct CelulaTeste {
    // Row as a spreadsheet shows it, counted from 1, with the column given by its letter.
    int linha;
    const char* coluna;
    QString texto;
    // Changes how the text is read: a number cell holds "1234.56" with a decimal point, a text
    // cell holds what a person typed, such as "1.234,56".
    bool numero = false;
};

// Builds the sheet the way the readers hand it over. The text of every cell goes into celulas, and
// numeros merely marks the positions that were numbers, so "1234.56" as text and as a number
// differ by that mark alone.
office::Planilha planilhaTeste(const QList<CelulaTeste>& celulas)
{
    office::Planilha p;
    for (const CelulaTeste& c : celulas) {
        int l = 0, col = 0;
        // Turns a reference such as "D4" into the indices the sheet is keyed by, so the tests need
        // not know where those start counting.
        office::LerReferencia(QString::fromLatin1(c.coluna) + QString::number(c.linha), l, col);
        p.celulas.insert({l, col}, c.texto);
        if (c.numero) p.numeros.insert({l, col});
    }
    return p;
}

// One good row of each layout at `linha`, with the price cell given.
QList<CelulaTeste> linhaModelo1(int linha, const QString& codigo, const QString& descricao, const QString& preco,
                                bool precoNumero = false)
{
    // The order of the cells matters: tests change one by its place in the list, so [3] is E, [6]
    // is H and [7] is I. A cell put in the middle would shift those changes to other columns.
    return {{linha, "B", codigo},          {linha, "C", descricao},     {linha, "D", preco, precoNumero},
            {linha, "E", "S/IPI"},         {linha, "F", "5", true},     {linha, "G", "7891234567890"},
            {linha, "H", "84212300"},      {linha, "I", "2", true}};
}
QList<CelulaTeste> linhaModelo2(int linha, const QString& codigo, const QString& descricao, const QString& preco,
                                const QString& custo)
{
    // Here D holds the application, the price moves to E and the cost sits in L; J and K are left
    // without a cell.
    return {{linha, "B", codigo}, {linha, "C", descricao}, {linha, "D", "Linha leve"}, {linha, "E", preco},
            {linha, "F", "12%"},  {linha, "G", "S/IPI"},   {linha, "H", "87083090"},   {linha, "I", "7890000000001"},
            {linha, "L", custo}};
}

// Writes the rows of Modelo 1 into a new .xlsx (first sheet; a second sheet
// that must not be read).
QString xlsxModelo1(const QString& pasta, const QList<QList<CelulaTeste>>& linhas)
{
    // The name is fixed, so a second call for the same folder replaces the earlier workbook. Each
    // cell carries its own row and column, so the function also serves sheets laid out as Modelo
    // 2.
    const QString caminho = QDir(pasta).filePath(QStringLiteral("precos.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(caminho).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Tabela");
    lxw_worksheet* outra = workbook_add_worksheet(wb, "Outra");
    // libxlsxwriter counts rows and columns from 0: (2, 1) is B3, the heading just above row 4,
    // where the reading starts.
    worksheet_write_string(ws, 2, 1, "Código", nullptr);
    // This is C4 of the second sheet. Column C decides whether a row exists, so reading the wrong
    // sheet would show up as a row or a refused cell.
    worksheet_write_string(outra, 3, 2, "Folha errada", nullptr);
    for (const QList<CelulaTeste>& linha : linhas)
        for (const CelulaTeste& c : linha) {
            const lxw_row_t l = lxw_row_t(c.linha - 1);
            // Takes the first letter alone, so "D" gives 3; columns past Z cannot be written with
            // this helper.
            const lxw_col_t col = lxw_col_t(c.coluna[0] - 'A');
            if (c.numero) worksheet_write_number(ws, l, col, c.texto.toDouble(), nullptr);
            else worksheet_write_string(ws, l, col, c.texto.toUtf8().constData(), nullptr);
        }
    // Closing is what writes the file and frees the workbook with its sheets, so the path is of
    // use only after this and wb, ws and outra must not be touched again.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return caminho;
}

}

TEST(LeituraPrecos, ValoresDoPrecoComoOTextoOuONumero)
{
    const struct {
        // In a text cell dots part the thousands and the comma starts the cents: "1.234,56" gives
        // 123456 and "1.000.000" a million, that is 100000000 cents. In a number cell the dot is
        // the decimal point, so "1234.56" gives the same 123456. "1e30" is a valid number, but no
        // 64-bit count of cents can hold it.
        const char* texto;
        bool numero;
        qint64 centavos;   // -1: refused
    } casos[] = {{"1.234,56", false, 123456}, {"1234.56", true, 123456}, {"12,5", false, 1250}, {"10", false, 1000},
                 {" 7,00 ", false, 700},      {",5", false, 50},        {"1.000.000", false, 100000000},
                 {"abc", false, -1},          {"1,2,3", false, -1},     {"R$ 5,00", false, -1},
                 {"", false, -1},             {"1e30", true, -1}};
    for (const auto& c : casos) {
        const PlanilhaPrecos r = LerPlanilhaPrecos(
            planilhaTeste(linhaModelo1(4, QStringLiteral("A1"), QStringLiteral("Filtro"), QString::fromLatin1(c.texto), c.numero)),
            ModeloPreco::Modelo1);
        // One bad price takes the whole row out of linhas and leaves exactly one refused cell,
        // named by row 4 and column D.
        if (c.centavos < 0) {
            EXPECT_TRUE(r.linhas.isEmpty()) << c.texto;
            ASSERT_EQ(r.recusadas.size(), 1) << c.texto;
            EXPECT_EQ(r.recusadas[0].linha, 4);
            EXPECT_EQ(r.recusadas[0].coluna, QStringLiteral("D"));
            continue;
        }
        ASSERT_EQ(r.linhas.size(), 1) << c.texto;
        EXPECT_TRUE(r.recusadas.isEmpty()) << c.texto;
        EXPECT_EQ(r.linhas[0].Preco.cents(), c.centavos) << c.texto;
    }
}

TEST(LeituraPrecos, ColunasDosDoisModelos)
{
    // The code and description carry blanks on both sides, which must be gone from the row that
    // comes back; the description's inner blanks stay.
    QList<CelulaTeste> m1 = linhaModelo1(4, QStringLiteral(" A100 "), QStringLiteral("  Filtro de óleo  "), QStringLiteral("9,90"));
    const PlanilhaPrecos r1 = LerPlanilhaPrecos(planilhaTeste(m1), ModeloPreco::Modelo1);
    ASSERT_EQ(r1.linhas.size(), 1);
    const LinhaPreco& l1 = r1.linhas[0];
    EXPECT_EQ(l1.linha, 4);
    EXPECT_EQ(l1.Codigo, QStringLiteral("A100"));
    EXPECT_EQ(l1.Descricao, QStringLiteral("Filtro de óleo"));
    EXPECT_EQ(l1.Preco, Currency::fromCents(990));
    EXPECT_EQ(l1.CodigoBarras, QStringLiteral("7891234567890"));
    EXPECT_EQ(l1.CF, QStringLiteral("84212300"));
    EXPECT_EQ(l1.Minimo, 2.0);

    const PlanilhaPrecos r2 = LerPlanilhaPrecos(
        planilhaTeste(linhaModelo2(4, QStringLiteral("B200"), QStringLiteral("Pastilha"), QStringLiteral("1.234,56"),
                                   QStringLiteral("800,10"))),
        ModeloPreco::Modelo2);
    // On failure the refused cells are printed as the user would read them, which tells at once
    // which column was misread.
    ASSERT_EQ(r2.linhas.size(), 1) << MensagemPlanilhaRecusada(r2.recusadas).toStdString();
    const LinhaPreco& l2 = r2.linhas[0];
    EXPECT_EQ(l2.Aplicacao, QStringLiteral("Linha leve"));
    EXPECT_EQ(l2.Preco, Currency::fromCents(123456));
    // The cost comes from column L and follows the same rule for dots and commas as the price:
    // "800,10" is 80010 cents.
    EXPECT_EQ(l2.Custo, Currency::fromCents(80010));
    EXPECT_EQ(l2.CF, QStringLiteral("87083090"));
    EXPECT_EQ(l2.CodigoBarras, QStringLiteral("7890000000001"));
}

TEST(LeituraPrecos, LinhasAteAColunaCVazia)
{
    // Row 4 with an empty C: nothing at all, whatever follows.
    QList<CelulaTeste> c = linhaModelo1(5, QStringLiteral("A1"), QStringLiteral("Nunca lida"), QStringLiteral("1"));
    c.append({4, "B", QStringLiteral("X")});
    // Three blanks count as an empty C, so the list ends before its first row. The lone "X" in B4
    // is not reported, and the good row 5 is not reached.
    c.append({4, "C", QStringLiteral("   ")});
    PlanilhaPrecos r = LerPlanilhaPrecos(planilhaTeste(c), ModeloPreco::Modelo1);
    EXPECT_TRUE(r.linhas.isEmpty());
    EXPECT_TRUE(r.recusadas.isEmpty());
    // Rows 4 and 5, then an empty C ends the list.
    c = linhaModelo1(4, QStringLiteral("A1"), QStringLiteral("Um"), QStringLiteral("1"));
    c += linhaModelo1(5, QStringLiteral("A2"), QStringLiteral("Dois"), QStringLiteral("2"));
    // Row 6 is missing, so the list ends there. Row 7 has "x" as its price, which would be refused
    // if the reader skipped the gap and went on; the empty list of refusals shows that it stops.
    c += linhaModelo1(7, QStringLiteral("A3"), QStringLiteral("Depois do fim"), QStringLiteral("x"));
    r = LerPlanilhaPrecos(planilhaTeste(c), ModeloPreco::Modelo1);
    ASSERT_EQ(r.linhas.size(), 2);
    EXPECT_EQ(r.linhas[1].Codigo, QStringLiteral("A2"));
    EXPECT_TRUE(r.recusadas.isEmpty());
}

TEST(LeituraPrecos, CelulasRecusadasListadasPorLinhaEColuna)
{
    QList<CelulaTeste> c = linhaModelo1(4, QStringLiteral("A1"), QStringLiteral("Bom"), QStringLiteral("1"));
    // A single row with four bad cells: no code, a price in words and the two changed below. All
    // four have to be reported, not just the first one found.
    QList<CelulaTeste> ruim = linhaModelo1(5, QString(), QStringLiteral("Sem código"), QStringLiteral("dez"));
    ruim[3].texto = QStringLiteral("isento");   // E: neither "S/IPI" nor a number
    ruim[6].texto = QStringLiteral("8421.23.00");  // H: wider than the register's 8
    c += ruim;
    QList<CelulaTeste> m = linhaModelo1(6, QStringLiteral("A3"), QStringLiteral("Mínimo ruim"), QStringLiteral("3"));
    // Place 7 of the Modelo 1 row is column I, the minimum.
    m[7] = {6, "I", QStringLiteral("muitos")};
    c += m;
    c += linhaModelo1(7, QStringLiteral("A4"), QStringLiteral("Sem IPI em minúsculas"), QStringLiteral("4"));
    // The last row added has eight cells, so counting five back from the end gives its place 3,
    // column E. "s/ipi" in small letters must be accepted like "S/IPI".
    c[c.size() - 5].texto = QStringLiteral("s/ipi");
    const PlanilhaPrecos r = LerPlanilhaPrecos(planilhaTeste(c), ModeloPreco::Modelo1);
    // Rows 4 and 7 are good and still come back although others were refused; it is up to the
    // caller to write nothing when recusadas has entries.
    EXPECT_EQ(r.linhas.size(), 2);
    QStringList onde;
    for (const CelulaRecusada& x : r.recusadas) onde << QStringLiteral("%1%2").arg(x.coluna).arg(x.linha);
    // Sorted by row and then by column, so a clerk can go down the sheet once while correcting it.
    EXPECT_EQ(onde, (QStringList{"B5", "D5", "E5", "H5", "I6"}));
    const QString m1 = MensagemPlanilhaRecusada(r.recusadas);
    EXPECT_TRUE(m1.startsWith(QStringLiteral("A planilha não foi importada: nenhum produto foi alterado.")));
    EXPECT_TRUE(m1.contains(QStringLiteral("Linha 5, coluna D: Preço \"dez\" não é um número."))) << m1.toStdString();
    EXPECT_TRUE(m1.contains(QStringLiteral("Linha 5, coluna H: Classificação fiscal com 10 caracteres; o cadastro aceita até 8.")))
        << m1.toStdString();

    // Modelo 2: "%" allowed in F and G, a blank cost refused.
    QList<CelulaTeste> m2 = linhaModelo2(4, QStringLiteral("B1"), QStringLiteral("Um"), QStringLiteral("5"), QString());
    m2[6].texto = QStringLiteral("5,5%");
    const PlanilhaPrecos r2 = LerPlanilhaPrecos(planilhaTeste(m2), ModeloPreco::Modelo2);
    // The empty cost is the one refusal in this row, reported against column L.
    ASSERT_EQ(r2.recusadas.size(), 1);
    EXPECT_EQ(r2.recusadas[0].coluna, QStringLiteral("L"));
    EXPECT_EQ(r2.recusadas[0].motivo, QStringLiteral("Custo em branco."));
}

TEST(LeituraPrecos, PlanilhasXlsxEXlsDaoAsMesmasLinhas)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The rows of the .xls of the test data, written again as an .xlsx.
    QList<QList<CelulaTeste>> linhas{
        {{4, "B", "A100"}, {4, "C", "  Filtro de óleo "}, {4, "D", "1234.56", true}, {4, "E", "S/IPI"},
         {4, "F", "5", true}, {4, "G", "7891234567890"}, {4, "H", "84212300"}, {4, "I", "2", true}},
        {{5, "B", "2002", true}, {5, "C", "Pastilha de freio \"dianteira\""}, {5, "D", "1.234,56"}, {5, "E", "10", true},
         {5, "F", "2,5"}, {5, "G", "7890000000001", true}, {5, "H", "87083090"}, {5, "I", "3.5", true}},
        {{6, "B", "X"}},
        {{7, "B", "C300"}, {7, "C", "Nunca lida"}}};
    // Row 5 holds its code and bar code as numbers, which must come back as plain digits, "2002"
    // and "7890000000001", with no decimals or exponent. Row 6 has a code but nothing in C, so it
    // ends the list and row 7 is not read.
    const QString xlsx = xlsxModelo1(pasta.path(), linhas);
    for (const QString& arquivo : {xlsx, QStringLiteral(TEST_DATA_DIR "/precos-modelo1.xls")}) {
        const PlanilhaPrecos r = LerArquivoPrecos(arquivo, ModeloPreco::Modelo1);
        EXPECT_TRUE(r.erro.isEmpty()) << r.erro.toStdString();
        EXPECT_TRUE(r.recusadas.isEmpty()) << MensagemPlanilhaRecusada(r.recusadas).toStdString();
        ASSERT_EQ(r.linhas.size(), 2) << arquivo.toStdString();
        EXPECT_EQ(r.linhas[0].Codigo, QStringLiteral("A100"));
        EXPECT_EQ(r.linhas[0].Descricao, QStringLiteral("Filtro de óleo"));
        EXPECT_EQ(r.linhas[0].Preco, Currency::fromCents(123456));
        EXPECT_EQ(r.linhas[0].Minimo, 2.0);
        EXPECT_EQ(r.linhas[1].Codigo, QStringLiteral("2002"));
        EXPECT_EQ(r.linhas[1].Descricao, QStringLiteral("Pastilha de freio \"dianteira\""));
        // Row 4 has this price as the number 1234.56 and row 5 as the text "1.234,56"; both must
        // come to the same cents in both file formats.
        EXPECT_EQ(r.linhas[1].Preco, Currency::fromCents(123456));
        EXPECT_EQ(r.linhas[1].CodigoBarras, QStringLiteral("7890000000001"));
        EXPECT_EQ(r.linhas[1].Minimo, 3.5);
    }

    // What is not a workbook says so and reads nothing.
    const QString texto = pasta.filePath(QStringLiteral("lista.xlsx"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under an .xlsx name: the extension must not be enough for the file to pass as a
    // workbook.
    f.write("Código;Descrição;Preço\r\n");
    f.close();
    QFile xls(QStringLiteral(TEST_DATA_DIR "/precos-modelo1.xls"));
    ASSERT_TRUE(xls.open(QIODevice::ReadOnly));
    const QString cortado = pasta.filePath(QStringLiteral("cortado.xls"));
    QFile c(cortado);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    // Keeps the first 700 bytes of a good .xls, so the file begins like a real workbook and breaks
    // off.
    c.write(xls.read(700));
    c.close();
    // The third path is not created at all. An error in opening or decoding goes to erro, apart
    // from recusadas, which is for cells that were read and found bad.
    for (const QString& ruim : {texto, cortado, pasta.filePath(QStringLiteral("ausente.xls"))}) {
        const PlanilhaPrecos r = LerArquivoPrecos(ruim, ModeloPreco::Modelo1);
        EXPECT_FALSE(r.erro.isEmpty()) << ruim.toStdString();
        EXPECT_TRUE(r.linhas.isEmpty());
    }
}

// Damaged .xls files: the reason, no rows, whether the library refuses the
// file or crashes on it.
TEST(LeituraPrecos, XlsDanificadoRecusadoComMensagem)
{
    // The constant is true once its initialiser has run, and that same initialiser points the
    // reader at the helper of this build.
    ASSERT_TRUE(leitorXlsDoBuild);
    const QStringList arquivos = xlsDanificados();
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString& arquivo : arquivos) {
        for (ModeloPreco modelo : {ModeloPreco::Modelo1, ModeloPreco::Modelo2}) {
            const PlanilhaPrecos r = LerArquivoPrecos(arquivo, modelo);
            // Looks for one word because the rest differs: the library may refuse the file or the
            // helper may crash on it, and both messages say the workbook is damaged.
            EXPECT_TRUE(r.erro.contains(QStringLiteral("danificada"))) << r.erro.toStdString();
            EXPECT_TRUE(r.linhas.isEmpty()) << arquivo.toStdString();
            EXPECT_TRUE(r.recusadas.isEmpty()) << arquivo.toStdString();
        }
        // Comes after the runs with the real helper and lasts to the end of this turn, so the next
        // file starts with the real one again. With the script every file ends in a crash, which
        // is why the exact message can be compared here.
        LeitorXlsQueCai queda;
        const PlanilhaPrecos r = LerArquivoPrecos(arquivo, ModeloPreco::Modelo1);
        EXPECT_EQ(r.erro, QStringLiteral("Planilha .xls danificada ou ilegível: %1 (o leitor de planilhas parou com "
                                         "uma falha ao lê-la).")
                              .arg(arquivo));
        EXPECT_TRUE(r.linhas.isEmpty());
    }
}

// A workbook that shows a fault of the system's spreadsheet library comes
// back, in both layouts, with the library's refusal as the reader words it
// and no rows; where the helper ends in the fault instead (the sanitizers'
// build stops it there), with the reader's message for a helper that fell.
TEST(LeituraPrecos, XlsComFalhaDaBibliotecaRecusadoPelaBiblioteca)
{
    ASSERT_TRUE(leitorXlsDoBuild);
    const QStringList arquivos = xlsFalhaDaBiblioteca();
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString& arquivo : arquivos) {
        // The path is escaped because its dots would otherwise match any character. The pattern is
        // anchored at both ends and leaves the library's code open, so any whole number passes, a
        // negative one included.
        const QRegularExpression recusa(
            QStringLiteral("^A planilha %1 está danificada ou não é uma pasta de trabalho do Excel \\(código -?[0-9]+\\)\\.$")
                .arg(QRegularExpression::escape(arquivo)));
        for (ModeloPreco modelo : {ModeloPreco::Modelo1, ModeloPreco::Modelo2}) {
            const PlanilhaPrecos r = LerArquivoPrecos(arquivo, modelo);
            EXPECT_TRUE(recusa.match(r.erro).hasMatch()) << r.erro.toStdString();
            EXPECT_TRUE(r.linhas.isEmpty()) << arquivo.toStdString();
            EXPECT_TRUE(r.recusadas.isEmpty()) << arquivo.toStdString();
        }
        // From here the helper crashes on every file, so the message must change from the
        // library's refusal to the reader's own.
        LeitorXlsQueCai queda;
        const PlanilhaPrecos r = LerArquivoPrecos(arquivo, ModeloPreco::Modelo2);
        EXPECT_EQ(r.erro, QStringLiteral("Planilha .xls danificada ou ilegível: %1 (o leitor de planilhas parou com "
                                         "uma falha ao lê-la).")
                              .arg(arquivo));
        EXPECT_TRUE(r.linhas.isEmpty());
        EXPECT_TRUE(r.recusadas.isEmpty());
    }
}

// The register: products matched by reference and description, updated,
// added and refused through the shared product dataset.
template <class B>
class ImportacaoPrecosBanco : public coreteste::BancoAplicacao<B> {
protected:
    // The product dataset reads the stock of the products it shows.
    ImportacaoPrecosBanco() : coreteste::BancoAplicacao<B>({stock::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        // Each product serves one rule: P-1 has a reference that is not its code, 0089 has both
        // kinds of quote in its description, and B200 has a description the test sheets do not
        // carry.
        produto("P-1", "A100", "Filtro antigo", "10.00");
        produto("0089", "0089", "Pastilha \"dianteira\" d'água", "20.00");
        produto("B200", "B200", "Outra descrição", "30.00");
    }
    void produto(const char* codigo, const char* referencia, const char* descricao, const char* preco)
    {
        // The minimum, cost and application start with values different from those linha() gives,
        // so a column that was written can be told from one that was left alone.
        this->inserir(QStringLiteral("Cad_Produtos"),
                      {{"Produto", codigo}, {"Referencia", referencia}, {"Descricao", QString::fromUtf8(descricao)},
                       {"Preco_Tabela", QString::fromLatin1(preco)}, {"Servico", "F"}, {"Minimo", 1.0},
                       {"Custo", "5.00"}, {"Aplicacao", "antiga"}});
    }
    QVariant campo(const QString& produto, const QString& coluna)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the product
        // code is bound.
        return this->valor(QStringLiteral("SELECT %1 FROM Cad_Produtos WHERE Produto = ?").arg(coluna), {produto});
    }
    Currency dinheiro(const QString& produto, const QString& coluna)
    {
        // Goes through fromDb so that the stored form of either kind of back-end ends as the same
        // exact amount.
        return Currency::fromRaw(
            db::sql::fromDb(this->d.backend(), db::FieldType::Money, campo(produto, coluna)).toLongLong());
    }
    // Fills every field, even those one layout does not write: cost 12.34, minimum 4 and another
    // application. A column written in the wrong layout then shows up. The price must be a text
    // Currency::parse accepts, since its result is used without a check.
    static LinhaPreco linha(int n, const char* codigo, const char* descricao, const char* preco)
    {
        LinhaPreco l;
        l.linha = n;
        l.Codigo = QString::fromLatin1(codigo);
        l.Descricao = QString::fromUtf8(descricao);
        l.Preco = *Currency::parse(QString::fromLatin1(preco));
        l.Custo = Currency::fromCents(1234);
        l.Aplicacao = QStringLiteral("Linha pesada");
        l.CF = QStringLiteral("87083090");
        l.CodigoBarras = QStringLiteral("789");
        l.Minimo = 4;
        return l;
    }
};
TYPED_TEST_SUITE(ImportacaoPrecosBanco, bancoteste::Todos);

TYPED_TEST(ImportacaoPrecosBanco, AtualizaIncluiERecusaSemDesfazerORestante)
{
    db::Table& produtos = this->modulo().TProdutos;
    // Row 5 can be added because A100 is so far only the reference of P-1, not a product's code.
    // Row 7 comes after it on purpose of order: two products then share the reference A100, and
    // the description has to pick P-1.
    const QList<LinhaPreco> linhas{
        this->linha(4, "0089", "Pastilha \"dianteira\" d'água", "25,50"),   // a quote matches
        this->linha(5, "A100", "Filtro de óleo", "12,00"),                   // another description: a second A100
        this->linha(6, "B200", "Pastilha nova", "40,00"),                    // B200 is a product's key: refused
        this->linha(7, "A100", "Filtro antigo", "11,00"),                    // matches P-1, not the new A100
    };
    // In Modelo 1 the number shown is one more than the rows written so far. Row 6 is announced as
    // 3 and refused, so the count does not move and row 7 is announced as 3 again.
    QList<QPair<int, int>> progresso;
    const ResultadoImportacaoPrecos r = ImportarPrecos(produtos, linhas, ModeloPreco::Modelo1,
                                                       [&](int atual, int total) { progresso.append({atual, total}); });
    EXPECT_EQ(r.atualizados, 2);
    EXPECT_EQ(r.incluidos, 1);
    ASSERT_EQ(r.recusados.size(), 1);
    EXPECT_EQ(r.recusados[0].linha, 6);
    EXPECT_EQ(r.recusados[0].codigo, QStringLiteral("B200"));
    // Modelo 1 counts the rows it wrote.
    EXPECT_EQ(progresso, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {3, 4}}));
    // The flag belongs to the shared module, so the import must not leave it raised for whatever
    // uses the product dataset next.
    EXPECT_FALSE(this->modulo().AlteracaoInterna);

    EXPECT_EQ(this->dinheiro("0089", "Preco_Tabela"), Currency::fromCents(2550));
    EXPECT_EQ(this->campo("0089", "Minimo").toDouble(), 4.0);
    EXPECT_EQ(this->campo("0089", "Aplicacao").toString(), QStringLiteral("antiga"));   // Modelo 1 keeps it
    EXPECT_EQ(this->dinheiro("P-1", "Preco_Tabela"), Currency::fromCents(1100));
    // The refused row leaves both the price and the description of B200 as they were, while the
    // row after it is still imported.
    EXPECT_EQ(this->dinheiro("B200", "Preco_Tabela"), Currency::fromCents(3000));
    EXPECT_EQ(this->campo("B200", "Descricao").toString(), QStringLiteral("Outra descrição"));
    // P-1 and the product just added.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Referencia = ?"), {QStringLiteral("A100")}), 2);
    // The new product's defaults.
    EXPECT_EQ(this->campo("A100", "Descricao").toString(), QStringLiteral("Filtro de óleo"));
    EXPECT_EQ(this->dinheiro("A100", "Preco_Tabela"), Currency::fromCents(1200));
    // The reference, CF and bar code come from the row; the other values are the fixed ones every
    // new product receives.
    const struct {
        const char* coluna;
        const char* valor;
    } padroes[] = {{"Referencia", "A100"}, {"Unidade", "PC"},       {"Codigo", "00000"}, {"Grupo", "0000"},
                   {"ST", "000"},          {"CF", "87083090"},      {"CodigoBarras", "789"}, {"Servico", "F"},
                   {"AliquotaICMS", "1"}};
    for (const auto& p : padroes)
        EXPECT_EQ(this->campo("A100", QLatin1String(p.coluna)).toString(), QLatin1String(p.valor)) << p.coluna;
    EXPECT_TRUE(this->campo("A100", "Custo").isNull());   // Modelo 1 writes no cost

    const QString m = MensagemResultadoPrecos(r);
    EXPECT_TRUE(m.startsWith(QStringLiteral("Processo realizado com sucesso\n\nProdutos atualizados: 2\nProdutos incluídos: 1")))
        << m.toStdString();
    // A refused product is named by its row in the sheet and its code, so it can be found there.
    EXPECT_TRUE(m.contains(QStringLiteral("Linha 6 (código B200)"))) << m.toStdString();
}

TYPED_TEST(ImportacaoPrecosBanco, Modelo2GravaCustoEAplicacao)
{
    db::Table& produtos = this->modulo().TProdutos;
    // In Modelo 2 the number follows the row's place in the sheet. B200 comes first and is
    // refused, yet the count still runs 1, 2, 3.
    QList<QPair<int, int>> progresso;
    const ResultadoImportacaoPrecos r = ImportarPrecos(
        produtos, {this->linha(4, "B200", "Pastilha nova", "40,00"), this->linha(5, "0089", "Pastilha \"dianteira\" d'água", "26,00"),
                   this->linha(6, "C300", "Disco", "99,99")},
        ModeloPreco::Modelo2, [&](int atual, int total) { progresso.append({atual, total}); });
    EXPECT_EQ(r.atualizados, 1);
    EXPECT_EQ(r.incluidos, 1);
    EXPECT_EQ(r.recusados.size(), 1);
    // Modelo 2 counts every row.
    EXPECT_EQ(progresso, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(this->dinheiro("0089", "Custo"), Currency::fromCents(1234));
    EXPECT_EQ(this->campo("0089", "Aplicacao").toString(), QStringLiteral("Linha pesada"));
    EXPECT_EQ(this->campo("0089", "Minimo").toDouble(), 1.0);   // Modelo 2 keeps the minimum
    EXPECT_EQ(this->dinheiro("C300", "Custo"), Currency::fromCents(1234));
    EXPECT_EQ(this->campo("C300", "Aplicacao").toString(), QStringLiteral("Linha pesada"));
}

// The import writes with statements of its own: a product it edits or adds
// ends with every column as the shared product dataset's post, with its
// rules, leaves the same change (the maker's and group's names, the state,
// the day, the defaults of a new product), in both layouts.
TYPED_TEST(ImportacaoPrecosBanco, GravaOQueOConjuntoDeProdutosGrava)
{
    // "00000" and "0000" are the maker and group a new product receives, F1 and G1 those of the
    // edited ones. Without these rows there would be no names to copy, and a product that lost
    // them would look the same.
    this->inserir(QStringLiteral("Cad_Fornecedores"),
                  {{"Fornecedor", "00000"}, {"Fantasia", "Fabricante padrão"}, {"Transportador", "F"}});
    this->inserir(QStringLiteral("Cad_Fornecedores"), {{"Fornecedor", "F1"}, {"Fantasia", "Fabricante um"}, {"Transportador", "F"}});
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "0000"}, {"Descricao", "Sem grupo"}});
    this->inserir(QStringLiteral("Cad_Grupos"), {{"Grupo", "G1"}, {"Descricao", "Grupo um"}});
    db::Table& produtos = this->modulo().TProdutos;
    produtos.Open();
    const auto campo = [&](const char* nome) -> db::Field& { return produtos.FieldByName(QLatin1String(nome)); };
    // The same change through the dataset, as bulk code posts it.
    const auto peloConjunto = [&](const LinhaPreco& l, ModeloPreco modelo, bool novo) {
        // Raised before each change, ahead of Insert or Edit, so the dataset posts it the way it
        // does for bulk code.
        MarcarAlteracaoInterna(true);
        if (novo) {
            produtos.Insert();
            campo("Produto").SetAsString(l.Codigo);
            campo("Referencia").SetAsString(l.Codigo);
            campo("Descricao").SetAsString(l.Descricao);
            campo("CF").SetAsString(l.CF);
            campo("Unidade").SetAsString(QStringLiteral("PC"));
            campo("Codigo").SetAsString(QStringLiteral("00000"));
            campo("Grupo").SetAsString(QStringLiteral("0000"));
            campo("ST").SetAsString(QStringLiteral("000"));
            campo("AliquotaICMS").SetAsInteger(1);
            campo("CodigoBarras").SetAsString(l.CodigoBarras);
        } else {
            // An ASSERT inside a lambda leaves the lambda alone: the failure is recorded, but the
            // test itself goes on.
            ASSERT_TRUE(produtos.Locate(QStringLiteral("Produto"), l.Codigo));
            produtos.Edit();
            // The minimum is set when a product is edited in Modelo 1 and left out for a new one,
            // in step with what the import writes.
            if (modelo == ModeloPreco::Modelo1) campo("Minimo").SetAsFloat(l.Minimo);
        }
        campo("Preco_Tabela").SetAsCurrency(l.Preco);
        if (modelo == ModeloPreco::Modelo2) {
            campo("Custo").SetAsCurrency(l.Custo);
            campo("Aplicacao").SetAsString(l.Aplicacao);
        }
        ASSERT_TRUE(produtos.Post());
    };
    const auto colunas = [&](const QString& produto) {
        // Selects every column, so a column added to the table later is compared without a change
        // here.
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT * FROM Cad_Produtos WHERE Produto = ?"), {produto});
        QVariantMap r;
        if (!q->next()) return r;
        const QSqlRecord rec = q->record();
        // Back-ends report column names in different case, so they are put in capitals; the keys
        // removed further down rely on this.
        for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i).toUpper(), q->value(i));
        return r;
    };
    for (ModeloPreco modelo : {ModeloPreco::Modelo1, ModeloPreco::Modelo2}) {
        // Ends each product's code, which keeps the two rounds apart: CE1, IE1, CN1 and IN1 for
        // the first layout, CE2 and so on for the second.
        const QString m = modelo == ModeloPreco::Modelo1 ? QStringLiteral("1") : QStringLiteral("2");
        SCOPED_TRACE(m.toStdString());
        // Two registered products alike but for their codes: one edited through the dataset, one by the import.
        for (const QString& p : {QStringLiteral("CE") + m, QStringLiteral("IE") + m})
            this->inserir(QStringLiteral("Cad_Produtos"),
                          {{"Produto", p}, {"Referencia", p}, {"Descricao", "Igual"}, {"Codigo", "F1"}, {"Grupo", "G1"},
                           {"Servico", "F"}, {"Estado", "1"}, {"Preco_Tabela", "1.00"},
                           {"Sincronizacao", QDateTime(QDate(2020, 1, 2), QTime(0, 0))}});
        // The codes are left empty and filled in just below, first for the dataset and then for
        // the import, so both paths get rows that differ in nothing else.
        LinhaPreco edita = this->linha(4, "", "Igual", "7,50"), novo = this->linha(5, "", "Novo", "8,25");
        edita.Codigo = QStringLiteral("CE") + m;
        novo.Codigo = QStringLiteral("CN") + m;
        peloConjunto(edita, modelo, false);
        peloConjunto(novo, modelo, true);
        edita.Codigo = QStringLiteral("IE") + m;
        novo.Codigo = QStringLiteral("IN") + m;
        const ResultadoImportacaoPrecos r = ImportarPrecos(produtos, {edita, novo}, modelo);
        EXPECT_EQ(r.atualizados, 1);
        EXPECT_EQ(r.incluidos, 1);
        EXPECT_TRUE(r.recusados.isEmpty());
        for (const auto& [conjunto, importacao] : {std::pair{QStringLiteral("CE"), QStringLiteral("IE")},
                                                   std::pair{QStringLiteral("CN"), QStringLiteral("IN")}}) {
            QVariantMap esperado = colunas(conjunto + m), gravado = colunas(importacao + m);
            // Asked first because value() on an empty map gives null: a product that was not
            // written would pass for every column that is null anyway.
            ASSERT_FALSE(gravado.isEmpty()) << importacao.toStdString();
            // The code and the reference differ between the two products by design, so they are
            // taken out before the comparison.
            for (const char* chave : {"PRODUTO", "REFERENCIA"}) {
                esperado.remove(QLatin1String(chave));
                gravado.remove(QLatin1String(chave));
            }
            for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
                EXPECT_EQ(gravado.value(it.key()), it.value()) << importacao.toStdString() << " " << it.key().toStdString();
        }
        // Compared with fixed names as well, since the loop above would also pass if both ways had
        // left the name blank.
        EXPECT_EQ(this->campo(QStringLiteral("IE") + m, "DescricaoFornecedor").toString(), QStringLiteral("Fabricante um"));
        EXPECT_EQ(this->campo(QStringLiteral("IN") + m, "DescricaoGrupo").toString(), QStringLiteral("Sem grupo"));
    }
    EXPECT_FALSE(this->modulo().AlteracaoInterna);
}

// Which product a row edits, as the register's own comparison finds it:
// the first by code of those with the reference and description, only a
// good the product dataset shows, texts compared as the back-end compares
// them (a server ignores trailing blanks, SQLite does not; case counts).
TYPED_TEST(ImportacaoPrecosBanco, ProdutoCasadoComoOBancoCompara)
{
    // Decides one case below, the reference "T1 " with a blank at its end: a server finds it for
    // "T1", SQLite does not.
    const bool servidor = this->d.backend() != db::Backend::SQLite;
    const struct {
        // M-2 is inserted before M-1, so a match that followed the order of insertion would pick
        // the wrong one of the two alike products.
        const char* produto;
        const char* referencia;
        const char* descricao;
        const char* servico;
    } cadastro[] = {{"M-2", "M", "Mesma", "F"},  {"M-1", "M", "Mesma", "F"},         {"S1", "S1", "Serviço", "T"},
                    {"T1", "T1 ", "Branco", "F"}, {"C1", "C1", "Caixa Alta", "F"}};
    for (const auto& c : cadastro)
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", c.produto}, {"Referencia", c.referencia},
                                                      {"Descricao", QString::fromUtf8(c.descricao)},
                                                      {"Preco_Tabela", "1.00"}, {"Servico", c.servico}});
    const struct {
        const char* codigo;
        const char* descricao;
        // On a server T1 is matched and its motivo is not looked at. On SQLite the reference does
        // not match, but the code T1 is already a product's key, so the row is refused for that
        // reason.
        const char* produtoAlterado;   // nullptr: the row is refused
        const char* motivo;
    } casos[] = {
        {"M", "Mesma", "M-1", nullptr},
        {"S1", "Serviço", nullptr, "o produto S1 não está entre os produtos do cadastro."},
        {"T1", "Branco", servidor ? "T1" : nullptr, "o código já é de outro produto (\"Branco\"); a descrição não confere."},
        {"C1", "caixa alta", nullptr, "o código já é de outro produto (\"Caixa Alta\"); a descrição não confere."},
    };
    QList<LinhaPreco> linhas;
    for (const auto& c : casos) linhas << this->linha(4 + int(linhas.size()), c.codigo, c.descricao, "2,00");
    const ResultadoImportacaoPrecos r = ImportarPrecos(this->modulo().TProdutos, linhas, ModeloPreco::Modelo1);
    // No product has the code "M", so a row that failed to match would have been added; zero
    // additions show that it found M-1.
    EXPECT_EQ(r.incluidos, 0);
    int alterados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Looked up by code, which works because each code appears once in the cases.
        const auto recusado = std::find_if(r.recusados.cbegin(), r.recusados.cend(),
                                           [&](const ProdutoRecusado& x) { return x.codigo == QLatin1String(c.codigo); });
        if (c.produtoAlterado) {
            ++alterados;
            EXPECT_EQ(recusado, r.recusados.cend());
            EXPECT_EQ(this->dinheiro(QLatin1String(c.produtoAlterado), "Preco_Tabela"), Currency::fromCents(200));
        } else {
            ASSERT_NE(recusado, r.recusados.cend());
            EXPECT_EQ(recusado->motivo, QString::fromUtf8(c.motivo));
        }
    }
    // Two on a server, M and T1; one on SQLite.
    EXPECT_EQ(r.atualizados, alterados);
    // Only the first of the two alike products, and nothing refused, changed.
    for (const char* intacto : {"M-2", "S1", "C1"})
        EXPECT_EQ(this->dinheiro(QLatin1String(intacto), "Preco_Tabela"), Currency::fromCents(100)) << intacto;
    if (!servidor) {
        // The refused row left the price at the 1.00 it was registered with.
        EXPECT_EQ(this->dinheiro(QStringLiteral("T1"), "Preco_Tabela"), Currency::fromCents(100));
    }
}

// Another workstation holds a product the sheet edits: the import ends in
// the busy error and leaves nothing half-written, not even the rows before
// it; once the product is free, the same sheet imports whole.
TYPED_TEST(ImportacaoPrecosBanco, ProdutoPresoEmOutraEstacaoNaoDeixaNadaPelaMetade)
{
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outra);
    // The held product is in the last row, so where locks are kept by row the new N1 and the edit
    // of P-1 can already be under way when the import meets it.
    const QList<LinhaPreco> linhas{this->linha(4, "N1", "Novo", "1,00"), this->linha(5, "A100", "Filtro antigo", "11,00"),
                                   this->linha(6, "0089", "Pastilha \"dianteira\" d'água", "25,50")};
    const int esperaAntes = db::busyWaitMs();
    // Shortens the wait for a busy row to a second and a half so the test does not sit through the
    // usual one; the old value is put back after the block.
    db::setBusyWaitMs(1500);
    {
        // The update is left uncommitted, which keeps 0089 held by the other connection. SQLite
        // locks the whole file for a writer, so there the import cannot write any row at all.
        db::Transaction presa(*outra);
        db::sql::exec(*outra, QStringLiteral("UPDATE Cad_Produtos SET Aplicacao = ? WHERE Produto = ?"),
                      {QStringLiteral("da outra"), QStringLiteral("0089")});
        try {
            ImportarPrecos(this->modulo().TProdutos, linhas, ModeloPreco::Modelo1);
            ADD_FAILURE() << "a importação passou pelo produto preso";
        } catch (const db::Error& e) {
            // The flag tells a busy row from any other database error.
            EXPECT_TRUE(e.conflict) << e.what();
        }
        // Frees the product and drops "da outra", so the second import below finds the register as
        // it was.
        presa.rollback();
    }
    db::setBusyWaitMs(esperaAntes);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Produto = ?"), {QStringLiteral("N1")}), 0);
    EXPECT_EQ(this->dinheiro(QStringLiteral("P-1"), "Preco_Tabela"), Currency::fromCents(1000));
    EXPECT_EQ(this->dinheiro(QStringLiteral("0089"), "Preco_Tabela"), Currency::fromCents(2000));

    // The same list again: had the first try left N1 behind, it would now count as an update and
    // not as an addition.
    const ResultadoImportacaoPrecos r = ImportarPrecos(this->modulo().TProdutos, linhas, ModeloPreco::Modelo1);
    EXPECT_EQ(r.incluidos, 1);
    EXPECT_EQ(r.atualizados, 2);
    EXPECT_EQ(this->dinheiro(QStringLiteral("P-1"), "Preco_Tabela"), Currency::fromCents(1100));
    EXPECT_EQ(this->dinheiro(QStringLiteral("0089"), "Preco_Tabela"), Currency::fromCents(2550));
}

// The window as a clerk uses it: the layout, "Executar", the file, the
// progress under the controls, the counts; a bad file changes nothing.
template <class B>
class JanelaImportacaoPrecos : public ImportacaoPrecosBanco<B> {
protected:
    void SetUp() override
    {
        ImportacaoPrecosBanco<B>::SetUp();
        if (this->IsSkipped()) return;
        // Made after the base SetUp because it is given the product dataset of the module prepared
        // there.
        janela = std::make_unique<TFPar_ImportPreco408>(this->modulo().TProdutos);
        // Takes the place of the file dialog. The path is read when the button is pressed, so a
        // test sets arquivo before each click.
        janela->escolherArquivo = [this] { return arquivo; };
    }
    void TearDown() override
    {
        // The window was given the dataset, so it goes before the base takes the database down.
        janela.reset();
        ImportacaoPrecosBanco<B>::TearDown();
    }
    // Holds the workbooks a test writes and is removed with the fixture.
    QTemporaryDir pasta;
    QString arquivo;
    std::unique_ptr<TFPar_ImportPreco408> janela;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelaImportacaoPrecos, bancoteste::Todos);

TYPED_TEST(JanelaImportacaoPrecos, DuasImportacoesSeguidasComProgressoEContagens)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(j.height(), TFPar_ImportPreco408::AlturaNormal);
    EXPECT_EQ(j.CBTipo->currentText(), QStringLiteral("Modelo 1"));
    EXPECT_TRUE(j.CBTipo->hasFocus());
    EXPECT_FALSE(j.prgrsbrAndamento->isVisible());

    // The progress display while rows are posted.
    j.PreparaImportacao(5);
    EXPECT_EQ(j.height(), TFPar_ImportPreco408::AlturaImportando);
    EXPECT_TRUE(j.prgrsbrAndamento->isVisible());
    // The button and the layout list are disabled while rows are posted, so a second import cannot
    // be started on top of the first.
    EXPECT_FALSE(j.BitBtn1->isEnabled());
    EXPECT_FALSE(j.CBTipo->isEnabled());
    EXPECT_EQ(j.lblRegistroAtual->text(), QStringLiteral("Registro 1/5"));
    j.MostraRegistro(3, 5);
    EXPECT_EQ(j.lblRegistroAtual->text(), QStringLiteral("Registro 3/5"));
    EXPECT_EQ(j.prgrsbrAndamento->maximum(), 5);
    // The label names the row being worked on and the bar counts those finished, so at row 3 of 5
    // the bar stands at 2.
    EXPECT_EQ(j.prgrsbrAndamento->value(), 2);
    j.FinalizaImportacao();
    EXPECT_EQ(j.height(), TFPar_ImportPreco408::AlturaNormal);
    EXPECT_FALSE(j.lblRegistroAtual->isVisible());
    EXPECT_TRUE(j.BitBtn1->isEnabled());

    this->arquivo = QStringLiteral(TEST_DATA_DIR "/precos-modelo1.xls");
    // Return in the layout list moves to the button, and Return on the button runs the import, so
    // the window can be used without a mouse.
    janelateste::tecla(j.CBTipo, Qt::Key_Return);
    EXPECT_TRUE(j.BitBtn1->hasFocus());
    janelateste::tecla(j.BitBtn1, Qt::Key_Return);
    // Both rows are new. The sheet's A100 has the description "Filtro de óleo", while P-1, which
    // has that reference, is "Filtro antigo"; no product has the code A100, so it is added.
    EXPECT_EQ(this->respostas.textos(),
              QStringList{QStringLiteral("Processo realizado com sucesso\n\nProdutos atualizados: 0\nProdutos incluídos: 2")});
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.height(), TFPar_ImportPreco408::AlturaNormal);
    EXPECT_EQ(this->dinheiro("2002", "Preco_Tabela"), Currency::fromCents(123456));
    EXPECT_EQ(this->campo("2002", "CodigoBarras").toString(), QStringLiteral("7890000000001"));
    EXPECT_TRUE(this->campo("2002", "Minimo").isNull());   // a new product takes no minimum

    // The same list again, now in Modelo 2 from an .xlsx: the rows match.
    this->respostas.limpar();
    // Modelo 2 takes the price from E and the cost from L. The row matches because the first
    // import stored the code 2002 as the reference too, with this same description.
    QList<CelulaTeste> l2 = linhaModelo2(4, QStringLiteral("2002"), QStringLiteral("Pastilha de freio \"dianteira\""),
                                         QStringLiteral("1.300,00"), QStringLiteral("650"));
    this->arquivo = xlsxModelo1(this->pasta.path(), {l2});
    j.CBTipo->setCurrentIndex(1);
    j.BitBtn1Click();
    EXPECT_EQ(this->respostas.textos(),
              QStringList{QStringLiteral("Processo realizado com sucesso\n\nProdutos atualizados: 1\nProdutos incluídos: 0")});
    EXPECT_EQ(this->dinheiro("2002", "Preco_Tabela"), Currency::fromCents(130000));
    // "650" without a comma means whole units, so the cost is 65000 cents.
    EXPECT_EQ(this->dinheiro("2002", "Custo"), Currency::fromCents(65000));
}

// Descriptions longer than the 50 characters compared: the same sheet
// imported twice updates the second time what the first inserted (the
// register keeps the whole description), and a product registered with
// the first 50 characters is matched both times. The accented letters sit
// on both sides of the cut, which counts characters, not bytes.
TYPED_TEST(JanelaImportacaoPrecos, DescricoesLongasCasamNaSegundaImportacao)
{
    const QString longa = QStringLiteral("Jogo de pastilhas de freio dianteiras cerâmicas ação ÁGIL - linha pesada 6x4");
    const QString outra = QStringLiteral("Correia dentada reforçada para motores a diesel série ÔNIBUS urbano 2024");
    // Makes sure both texts stay longer than the 50 characters compared if someone edits them;
    // shorter ones would match without testing the cut.
    ASSERT_GE(longa.size(), 60);
    ASSERT_GE(outra.size(), 60);
    // Registered with exactly the first 50 characters. left() counts UTF-16 units, one for each
    // accented letter here, where UTF-8 bytes would put the cut earlier.
    this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "L50"}, {"Referencia", "L50"}, {"Descricao", outra.left(50)},
                                                   {"Preco_Tabela", "1.00"}, {"Servico", "F"}});
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    // In the first round N60 is new and L50 is matched, giving one update and one addition. In the
    // second N60 has to match the long description stored the first time, giving two updates.
    const struct {
        const char* precoN60;
        const char* precoL50;
        const char* mensagem;
        qint64 centavosN60, centavosL50;
    } importacoes[] = {
        {"10,00", "20,00", "Produtos atualizados: 1\nProdutos incluídos: 1", 1000, 2000},
        {"11,00", "21,00", "Produtos atualizados: 2\nProdutos incluídos: 0", 1100, 2100},
    };
    for (const auto& imp : importacoes) {
        SCOPED_TRACE(imp.precoN60);
        QList<CelulaTeste> c = linhaModelo1(4, QStringLiteral("N60"), longa, QString::fromLatin1(imp.precoN60));
        c += linhaModelo1(5, QStringLiteral("L50"), outra, QString::fromLatin1(imp.precoL50));
        // Same folder and name each round, so the workbook is replaced; only the prices differ.
        this->arquivo = xlsxModelo1(this->pasta.path(), {c});
        this->respostas.limpar();
        j.BitBtn1Click();
        EXPECT_EQ(this->respostas.textos(),
                  QStringList{QStringLiteral("Processo realizado com sucesso\n\n") + QString::fromUtf8(imp.mensagem)});
        EXPECT_EQ(this->dinheiro("N60", "Preco_Tabela"), Currency::fromCents(imp.centavosN60));
        EXPECT_EQ(this->dinheiro("L50", "Preco_Tabela"), Currency::fromCents(imp.centavosL50));
    }
    // Still one product for each code, so no row was added a second time.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos WHERE Referencia IN ('N60', 'L50')")), 2);
    EXPECT_EQ(this->campo("N60", "Descricao").toString(), longa);   // stored whole
    // The import does not write the description of a product it edits, so the short one stays
    // although the sheet has the long text.
    EXPECT_EQ(this->campo("L50", "Descricao").toString(), outra.left(50));
}

TYPED_TEST(JanelaImportacaoPrecos, CelulaRuimRecusaAPlanilhaSemAlterarNada)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    // A good row for a registered product, placed before the bad one: it would change 0089 to
    // 50,00 if rows were written as they are read.
    QList<CelulaTeste> c = linhaModelo1(4, QStringLiteral("0089"), QStringLiteral("Pastilha \"dianteira\" d'água"), QStringLiteral("50"));
    // The price has a capital letter O where a zero belongs, which looks right in a cell but is no
    // number.
    c += linhaModelo1(5, QStringLiteral("N1"), QStringLiteral("Novo"), QStringLiteral("1O,00"));
    this->arquivo = xlsxModelo1(this->pasta.path(), {c});
    const qlonglong antes = this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos"));
    j.BitBtn1Click();
    // One message for the whole sheet, and no second one with counts.
    ASSERT_EQ(this->respostas.textos().size(), 1);
    EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("Linha 5, coluna D: Preço \"1O,00\" não é um número.")))
        << this->respostas.ultimo().toStdString();
    EXPECT_EQ(this->dinheiro("0089", "Preco_Tabela"), Currency::fromCents(2000));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos")), antes);
    // The button is enabled again after a refusal, so the corrected sheet can be tried at once.
    EXPECT_TRUE(j.BitBtn1->isEnabled());

    // A damaged .xls, refused by the library or crashing it: the message,
    // nothing changed, the window still usable.
    for (bool cai : {false, true}) {
        for (const QString& xls : xlsDanificados()) {
            // Empty when the real helper is wanted. When filled, it is destroyed at the end of
            // each turn, which puts the real helper's path back before the next file.
            std::optional<LeitorXlsQueCai> queda;
            if (cai) queda.emplace();
            this->respostas.limpar();
            this->arquivo = xls;
            j.BitBtn1Click();
            ASSERT_EQ(this->respostas.textos().size(), 1) << xls.toStdString();
            EXPECT_TRUE(this->respostas.ultimo().contains(QStringLiteral("danificada"))) << this->respostas.ultimo().toStdString();
            EXPECT_EQ(this->dinheiro("0089", "Preco_Tabela"), Currency::fromCents(2000));
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Cad_Produtos")), antes);
            EXPECT_TRUE(j.BitBtn1->isEnabled());
        }
    }

    // A cancelled file dialog does nothing.
    this->respostas.limpar();
    // An empty path is what a cancelled dialog gives: no message, not even an error about a
    // missing file.
    this->arquivo.clear();
    j.BitBtn1Click();
    EXPECT_TRUE(this->respostas.textos().isEmpty());
}
