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
#include <QString>
#include <functional>

namespace office {

// Row and column of a cell, from 1.
using Posicao = QPair<int, int>;
// Texts by position (row, column); QMap keeps them in row order.
using Celulas = QMap<Posicao, QString>;

// "A", "Z", "AA" ... for a column from 1.
QString LetrasColuna(int coluna);
// "B7" -> row 7, column 2; false when it is not a cell reference.
bool LerReferencia(const QString& referencia, int& linha, int& coluna);

// The cells of a sheet as text: shared strings and inline strings as their
// text, numbers and other values as stored ("12.5"). Empty cells are left
// out.
struct Planilha {
    Celulas celulas;
    QString texto(int linha, int coluna) const { return celulas.value({linha, coluna}); }
    int ultimaLinha() const;
};

// Reads the first worksheet of a workbook file. On failure an empty sheet
// and a Portuguese message in *erro.
Planilha LerPrimeiraPlanilha(const QString& arquivo, QString* erro = nullptr);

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
