#pragma once
// Spreadsheet workbooks (.xlsx): the package (a zip of XML parts) opened
// with libzip, the first worksheet found through the workbook and its
// relations, its cells read with the shared strings resolved, and text
// written into chosen cells of a copy while every other byte of the sheet
// (other cells, their formats, whole rows) stays as it was.
//
// Cells are numbered from 1: row 1 column 1 is "A1".
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>

namespace office {

// Row and column of a cell, from 1.
using Posicao = QPair<int, int>;
// Texts by position (row, column); QMap keeps them in row order.
using Celulas = QMap<Posicao, QString>;

// A number as a cell's text: a point, no exponent, no thousands separator,
// the fewest digits that read back the same ("7891234567890", "0.1").
QString TextoNumeroCelula(double numero);

// "A", "Z", "AA" ... for a column from 1.
QString LetrasColuna(int coluna);
// "B7" -> row 7, column 2; false when it is not a cell reference.
bool LerReferencia(const QString& referencia, int& linha, int& coluna);

// The cells of a sheet as text: shared strings and inline strings as their
// text, numbers and other values as stored ("12.5"). Empty cells are left
// out. `numeros` holds the cells stored as numbers: their text is the
// number with a point and no thousands separator, whatever the file's
// locale, so a reader can tell a number cell from a text that looks like one.
struct Planilha {
    Celulas celulas;
    QSet<Posicao> numeros;
    QString texto(int linha, int coluna) const { return celulas.value({linha, coluna}); }
    bool numero(int linha, int coluna) const { return numeros.contains({linha, coluna}); }
    int ultimaLinha() const;
};

// Reads the first worksheet of a workbook file. On failure an empty sheet
// and a Portuguese message in *erro.
Planilha LerPrimeiraPlanilha(const QString& arquivo, QString* erro = nullptr);

// Reads the first worksheet of an Excel 97-2003 workbook (.xls, BIFF8)
// with libfreexl: texts as UTF-8, numbers as above, dates as "yyyy-MM-dd"
// (with the time when the cell has one). On failure an empty sheet and a
// Portuguese message in *erro.
Planilha LerPrimeiraPlanilhaXls(const QString& arquivo, QString* erro = nullptr);

// Either kind, told by the file's first bytes (a zip package or a compound
// document), not by its name: the first worksheet of the workbook.
Planilha LerPlanilha(const QString& arquivo, QString* erro = nullptr);

// The XML of a worksheet with `celulas` written into it as inline text:
// a cell already there is replaced in place (keeping its format), missing
// cells and rows are inserted in order, the sheet's dimension grows to
// cover them; every other byte is copied as it stands. `erro` receives a
// message when the sheet is not well-formed (the result is then empty).
QByteArray EscreverNaPlanilha(const QByteArray& xmlPlanilha, const Celulas& celulas, QString* erro = nullptr);

// Writes `celulas` into the first worksheet of the workbook file
// `arquivo` (changed in place; callers work on a copy). False with a
// Portuguese message in *erro.
bool EscreverPrimeiraPlanilha(const QString& arquivo, const Celulas& celulas, QString* erro = nullptr);

// The path inside the package of the first worksheet ("xl/worksheets/sheet1.xml").
QString CaminhoPrimeiraPlanilha(const QString& arquivo, QString* erro = nullptr);

// Opens a file in the desktop application for its type (the spreadsheet
// for a workbook). Tests replace it through AbridorArquivos().
bool AbrirNoAplicativo(const QString& arquivo);
std::function<bool(const QString&)>& AbridorArquivos();

}
