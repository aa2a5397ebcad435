#pragma once
// The paper conhecimento: fixed-column text with ESC/P codes written to the
// text printer of `ImpressoraDOS`, filling the boxes of the carrier's
// pre-printed form. Each installation profile has its own layout; they all
// share the frame below (how a value is placed, the number formats, the
// sources of the values) and are written through ImpressaoTexto in
// Windows-1252, so stored texts keep their accents.
#include "fiscal/DocumentoFiscal.h"
#include "platform/base/Currency.h"

#include <QString>

class ImpressaoTexto;
class IniFile;

namespace fiscal {

// Everything a layout prints of one document.
struct DadosConhecimentoPapel {
    DocumentoFiscal doc;
    Currency fretePesoCalculado;   // "F. SubTotal" of the stock row
    QString usuario;               // the login name of the run
};

// Reads the document by its key (db::Error / ErroFiscal on failure).
DadosConhecimentoPapel LerConhecimentoPapel(db::Database& banco, const QString& chave, const QString& usuario);

// How a value is placed on a line.
namespace papel {
QString L(const QString& texto, int n);             // left-aligned, padded, never cut
QString R(const QString& texto, int n);             // right-aligned, padded, never cut
QString Primeiros(const QString& texto, int n);     // the first n characters
QString Trecho(const QString& texto, int a, int b); // characters a..b (from 1); what is missing is missing
QString Brancos(int n);
QString Numero(const QString& mascara, double v);   // "#,##0.###", "#,##0.00", "R$ #,##0.00"
QString NumeroSimples(double v);                    // 7,5; 12
QString Data(const QDate& d);                       // dd/MM/yyyy
QString SemAcentos(const QString& texto);           // the sixteen letters only
// The carried NF-e: the sum of their weights and " NF1 NF2 ..." in row order.
double PesoTotal(const DocumentoFiscal& doc);
QString ListaNF(const DocumentoFiscal& doc);
}

// Is the layout of the profile switch `perfil` (sales::PerfilDoConhecimentoPapel)
// written in this version?
bool ModeloDisponivel(int perfil);

// The layout of the profiles 355 and 362.
void LayoutPerfil355(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);

// Opens `porta` (through the ini's port map when `ini` is given), writes the
// layout of the profile `perfil` and closes it. False when the port failed (the error
// dialog has said why) or the layout is not written in this version.
bool ImprimirConhecimentoPapel(const DadosConhecimentoPapel& d, int perfil, const QString& porta,
                               const IniFile* ini);

}
