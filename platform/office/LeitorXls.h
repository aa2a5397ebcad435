#pragma once
// Excel 97-2003 workbooks (.xls) are read by libfreexl, a library that a
// damaged file can crash (it reads past its buffers). It never runs inside
// the program: a small helper program (`pradomeris-lerxls <file>`) opens
// the workbook, writes the cells of its first sheet to its standard output
// in the format below and exits; the program reads that output with every
// length and position checked. A helper that crashes, hangs or writes
// anything else leaves the program running with a message and no cells.
//
// The format, integers little-endian:
//   "PXLS" 0x01                                          once, first
//   'C' u32 row  u32 column  u8 number  u32 n  n bytes   a cell: UTF-8 text
//   'F' u32 cells                                        the end: cells sent
//   'E' u32 reason  i32 library code                     or the end: refused
// Cells come row by row, left to right, each once; rows from 1 to 65,536,
// columns from 1 to 256 (the limits of the format); a number cell's text is
// a number with a point. Nothing follows the end.
#include "platform/office/PlanilhaXlsx.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace office {

// The helper's path; empty (the default) is `pradomeris-lerxls` in the
// application's folder. Tests and the fuzz programs set it.
QString& LeitorXls();
// How long the helper may take to read one workbook, in milliseconds.
int& PrazoLeitorXlsMs();

// In a build with the sanitizers (the fuzz build) the helper has them too,
// and a fault of the library they catch there ends it with this code, set
// through its environment: told apart from its own exits (0, 2), a crash
// and a hang. The program refuses the workbook as for a crash of the helper.
constexpr int CodigoSanitizadorXls = 86;
// Told the helper's own error output when a sanitizer ended it (empty:
// nobody is). The fuzz programs make it a failure of their run: the helper
// keeps such a fault from the program, but the run must not call the file
// read without one.
std::function<void(const QByteArray& relatorio)>& AoRelatorioDoSanitizadorXls();

namespace leitorxls {

// Why the helper refused a workbook ('E').
enum class Recusa : quint32 {
    NaoAbriu = 1,      // missing or unreadable file
    SemMemoria = 2,    // the library ran out of memory
    SemFolha = 3,      // no worksheet in it
    Senha = 4,         // protected by a password
    Danificada = 5,    // refused by the library (its code goes along)
    GrandeDemais = 6,  // claims more rows or columns than the format allows
};

constexpr quint32 LinhasMaximas = 65536;
constexpr quint32 ColunasMaximas = 256;

// The helper's side: the records, appended to `saida`.
void EscreverInicio(QByteArray& saida);
void EscreverCelula(QByteArray& saida, quint32 linha, quint32 coluna, bool numero, const QByteArray& textoUtf8);
void EscreverFim(QByteArray& saida, quint32 celulas);
void EscreverRecusa(QByteArray& saida, Recusa motivo, qint32 codigo);

// The program's side: the sheet in `saida`, the helper's whole output.
// A refusal or any malformed output gives an empty sheet and a Portuguese
// message in *erro naming `arquivo`.
Planilha Ler(const QByteArray& saida, const QString& arquivo, QString* erro);

}

}
