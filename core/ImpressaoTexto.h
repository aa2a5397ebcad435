#pragma once
// How every text-mode printout is written: the layout routine gets an
// ImpressaoTexto, writes its lines and codes, and ImprimirTexto opens the
// port, runs it and closes the port.
//
// Texts pass through Acentuacao with the printout's own table, then any
// letter still accented loses its accent and any other character outside
// ASCII becomes "?", so only plain ASCII reaches the printer; control
// characters inside a text (a line break in a stored address) print as a
// blank, so they cannot move the paper or switch the printer's mode. Lines
// end with CR LF. Control codes are written only through the methods below.
//
// When the port cannot be opened or a write fails, the printout stops at
// that step, the port is released, the error dialog shows the error with
// its code and ImprimirTexto returns false. Lines already written stay
// printed; nothing is retried.
#include "core/Rotinas.h"

#include <QByteArray>
#include <QString>
#include <functional>

class IniFile;

namespace textprint { class PortaImpressora; }

class ImpressaoTexto {
public:
    ImpressaoTexto(textprint::PortaImpressora& porta, TabelaAcentos tabela);

    void Linha(const QString& texto = {});   // text, CR LF
    void Parte(const QString& texto);        // a piece of a line, sent at once
    void FimLinha();                         // CR LF
    void Negrito(const QString& texto);      // ESC "E" text ESC "F", inside a line

    void CondensadoLiga();      // ESC SI as a line of its own
    void CondensadoDesliga();   // DC2 as a line of its own
    void Rascunho();            // ESC "x0", at the start of the line that follows
    void LinhaEmBranco();       // CR as a line of its own
    void SaltoPagina();         // FF as a line of its own
    // A fine vertical step on a pre-printed form: ESC "3" n as a line
    // (n = 13 or '9' = 57, in 216ths of an inch), then ESC "2" so the next
    // line is back at 1/6 inch.
    void PassoFino(unsigned char n);

    // Any other code, as bytes, without a line end.
    void Codigo(const QByteArray& bytes);

    // The text as the printer gets it (the rule above).
    static QByteArray ParaImpressora(const QString& texto, TabelaAcentos tabela);

private:
    void escrever(const QByteArray& bytes);
    textprint::PortaImpressora& m_porta;
    TabelaAcentos m_tabela;
};

// Opens `porta` ("Lpt1", "COM1", a shared printer or a file path, through
// the ini's port map when `ini` is given), runs `layout` and closes the port.
// true when the whole printout went out.
bool ImprimirTexto(const QString& porta, const IniFile* ini, TabelaAcentos tabela,
                   const std::function<void(ImpressaoTexto&)>& layout);
// The same with the installation's ini file (config::ArquivoIni()).
bool ImprimirTexto(const QString& porta, TabelaAcentos tabela, const std::function<void(ImpressaoTexto&)>& layout);
