#pragma once
// How every text-mode printout is written: the layout routine gets an
// ImpressaoTexto, writes its lines and codes, and ImprimirTexto opens the
// port, runs it and closes the port.
//
// Two ways text reaches the printer; the form chooses:
// - ASCII (the default): texts pass through Acentuacao with the printout's
//   own table, then any letter still accented loses its accent and any other
//   character outside ASCII becomes "?", so only plain ASCII is sent;
// - Windows-1252: texts keep their accents, each character one Windows-1252
//   byte; a character that code page lacks becomes "?". The form removes
//   accents itself where its layout says so.
// In both, control characters inside a text (a line break in a stored
// address) print as a blank, so they cannot move the paper or switch the
// printer's mode. Lines end with CR LF.
//
// Control codes are written only by the calls below, and each call writes
// exactly the bytes it names, nothing of its own around them: a form that
// needs a code on a line of its own ends the line itself (FimLinha), and
// any other sequence goes through Codigo().
//
// When the port cannot be opened or a write fails, the printout stops at
// that step, the port is released, the error dialog shows the error with
// its code and ImprimirTexto returns false. Lines already written stay
// printed; nothing is retried.
#include "core/Rotinas.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace textprint { class MapaPortas; class PortaImpressora; }

enum class CodificacaoTexto { Ascii, Windows1252 };

class ImpressaoTexto {
public:
    // `tabela` is used in ASCII only.
    ImpressaoTexto(textprint::PortaImpressora& porta, TabelaAcentos tabela,
                   CodificacaoTexto codificacao = CodificacaoTexto::Ascii);

    void Linha(const QString& texto = {});   // text, CR LF
    void Parte(const QString& texto);        // a piece of a line, sent at once
    void FimLinha();                         // CR LF
    void Negrito(const QString& texto);      // ESC "E" text ESC "F", inside a line

    void CondensadoLiga();      // ESC SI
    void CondensadoDesliga();   // DC2
    void Rascunho();            // ESC "x0"
    void LinhaEmBranco();       // CR, CR LF: an empty line
    void SaltoPagina();         // FF
    // A fine vertical step on a pre-printed form: ESC "3" n and the line end
    // it spaces (n = 13 or '9' = 57, in 216ths of an inch). The spacing stays
    // until the form sends ESC "2" (Codigo(textprint::codigo::EspacamentoNormal)).
    void PassoFino(unsigned char n);

    // Any other code, as bytes, without a line end.
    void Codigo(const QByteArray& bytes);

    // The text as the printer gets it (the rules above).
    static QByteArray ParaImpressora(const QString& texto, TabelaAcentos tabela);
    static QByteArray ParaWindows1252(const QString& texto);

private:
    void escrever(const QByteArray& bytes);
    QByteArray texto(const QString& t) const;
    textprint::PortaImpressora& m_porta;
    TabelaAcentos m_tabela;
    CodificacaoTexto m_codificacao;
};

// Opens `porta` ("Lpt1", "COM1", a shared printer or a file path, through
// the port map `portas` when given), runs `layout` and closes the port.
// true when the whole printout went out.
bool ImprimirTexto(const QString& porta, const textprint::MapaPortas* portas, TabelaAcentos tabela,
                   const std::function<void(ImpressaoTexto&)>& layout);
// The same with the installation's port map.
bool ImprimirTexto(const QString& porta, TabelaAcentos tabela, const std::function<void(ImpressaoTexto&)>& layout);
// Printouts whose texts keep their accents, as Windows-1252 bytes.
bool ImprimirTextoWindows1252(const QString& porta, const textprint::MapaPortas* portas,
                              const std::function<void(ImpressaoTexto&)>& layout);
bool ImprimirTextoWindows1252(const QString& porta, const std::function<void(ImpressaoTexto&)>& layout);
