#pragma once
// dBASE tables of character fields, written whole for programs that read
// them (level 7: names of up to 31 characters), and read back.
//
//   dbf::TabelaDbf t({{"Conta", 10}, {"Valor", 14}});
//   out.write(t.Cabecalho(hoje, n));
//   for (...) out.write(t.Registro({conta, valor}));
//   out.write(dbf::TabelaDbf::Fim);
//
// Level 7 layout: a 68-byte header (version 04h, date of the last update,
// record count, header and record lengths, the language driver of code page
// 1252), one 48-byte descriptor per field (32-byte name, type "C", width),
// the terminator 0Dh; then each record opened by a blank (not deleted) with
// its fields padded with blanks, and 1Ah at the end of the file.
#include "platform/base/Erro.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dbf {

struct Campo {
    QString nome;
    int largura = 0;
};

// A structure or a file that does not fit the format; the message is Portuguese.
class Erro : public ErroComMensagem {
public:
    using ErroComMensagem::ErroComMensagem;
};

class TabelaDbf {
public:
    // Names: 1 to 31 ASCII letters, digits or "_"; widths 1 to 254.
    explicit TabelaDbf(QList<Campo> campos);

    static constexpr int TamanhoCabecalhoFixo = 68;
    static constexpr int TamanhoDescritor = 48;
    static inline const QByteArray Fim = QByteArray(1, '\x1A');
    // Language driver of the table (code page 1252).
    static inline const QByteArray DriverIdioma = QByteArrayLiteral("DBWINUS0");
    static constexpr unsigned char IdIdioma = 0x03;

    const QList<Campo>& Campos() const { return m_campos; }
    int TamanhoCabecalho() const;
    int TamanhoRegistro() const;   // the flag and every field

    QByteArray Cabecalho(const QDate& ultimaAtualizacao, quint32 registros) const;
    // One record: texts in Windows-1252, cut to their field's width, padded
    // with blanks; fields not given are blank.
    QByteArray Registro(const QStringList& valores) const;

private:
    QList<Campo> m_campos;
};

// A table read back: its header's values and the records' texts (trailing
// blanks kept).
struct Conteudo {
    int versao = 0;
    QDate ultimaAtualizacao;
    quint32 registrosCabecalho = 0;
    int tamanhoCabecalho = 0;
    int tamanhoRegistro = 0;
    int idIdioma = 0;
    QByteArray driverIdioma;
    QList<Campo> campos;
    QList<QStringList> registros;
    bool fimPresente = false;
};
// Reads a level-7 table; throws Erro naming what does not fit.
Conteudo LerDbf7(const QByteArray& bytes);

}
