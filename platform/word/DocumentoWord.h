#pragma once
// Word documents (.docx) written by the program itself: a list of
// paragraphs turned into one table, each paragraph a row and its parts
// separated by tabs its cells, as a word processor's "convert text to
// table" makes of them. The file is written under a temporary name and
// renamed when complete.
#include <QList>
#include <QString>
#include <QStringList>

namespace word {

struct Paragrafo {
    QString texto;        // parts separated by '\t'
    double pontos = 12;   // font size
};

// Writes `paragrafos` as one table of `colunas` columns (parts beyond the
// last column stay in the last cell). False with a Portuguese message in
// *erro when the file cannot be written.
bool SalvarTabela(const QString& caminho, const QList<Paragrafo>& paragrafos, int colunas, QString* erro = nullptr);

// The cells of the first table of a .docx, row by row (empty when the file
// cannot be read), and the font size of each row's first run.
struct LinhaLida {
    QStringList celulas;
    double pontos = 0;
};
QList<LinhaLida> LerTabela(const QString& caminho);

}
