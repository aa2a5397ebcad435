#pragma once
// The paper conhecimento: fixed-column text with ESC/P codes written to the
// text printer of `ImpressoraDOS`, filling the boxes of the carrier's
// pre-printed form. Each installation profile has its own layout; they all
// share the frame below (how a value is placed, the number formats, the
// sources of the values) and are written through ImpressaoTexto in
// Windows-1252, so stored texts keep their accents.
#include "fiscal/DocumentoFiscal.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"

#include <QString>
#include <optional>

class ImpressaoTexto;
namespace textprint { class MapaPortas; }

namespace fiscal {

// Everything a layout prints of one document.
struct DadosConhecimentoPapel {
    DocumentoFiscal doc;
    Currency fretePesoCalculado;   // "F. SubTotal" of the stock row
    QString usuario;               // the login name of the run
    // Where the air-cargo form looks up its place codes; without a
    // database it prints the districts' letters.
    db::Database* banco = nullptr;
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
// A field of the row in a number mask; money stays exact, an empty field prints 0.
QString Campo(const Registro& r, const QString& campo, const QString& mascara);
// The same of the document's stock row (0 in the mask when it has none).
QString CampoEstoque(const DocumentoFiscal& doc, const QString& campo, const QString& mascara);
// The carried NF-e: the sum of their weights and " NF1 NF2 ..." in row order.
double PesoTotal(const DocumentoFiscal& doc);
QString ListaNF(const DocumentoFiscal& doc);
}

// Is the layout of the profile switch `perfil` (sales::PerfilDoConhecimentoPapel)
// written in this version?
bool ModeloDisponivel(int perfil);

inline const QString MensagemAliquotaTarifa = QStringLiteral("Alíquota de ICMS inválida para o cálculo da tarifa.");

// The tariff of the layouts 385, 402 and 406: `Base` grossed up by the ICMS
// rate, Base / (1 - ICMS / 100), exact (Base × 100 / (100 - ICMS)). Empty at
// a rate of 100 or more, where the division breaks or turns the tariff
// negative.
std::optional<Exact> TarifaPapel(const Registro& vendas);
// An amount the forms print: the exact value rounded once to the cent (the
// double only carries those cents to the print mask).
double ValorImpressoPapel(const Exact& v);

// The three-letter codes of the air-cargo form: the sender city's place and
// the route to the recipient's city, or the first letters of the districts.
struct CodigosAereos {
    QString origem;
    QString destino;
};
// db::Error when a query fails.
CodigosAereos BuscarCodigosAereos(db::Database* banco, const Registro& vendas);

// The layouts, one per profile switch (355 serves 362 too).
void LayoutPerfil355(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
void LayoutPerfil356(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
void LayoutPerfil359(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
void LayoutPerfil385(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
void LayoutPerfil402(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
void LayoutPerfil406(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);
// False when a place lookup failed: the error dialog has said why and the
// form stopped after its twelfth line.
bool LayoutPerfil427(ImpressaoTexto& saida, const DadosConhecimentoPapel& d);

// Opens `porta` (through the port map `portas` when given), writes the
// layout of the profile `perfil` and closes it. False when the port or a
// lookup failed (the error dialog has said why), when the tariff's ICMS rate
// is refused before the port opens (a message says so) or the layout is not
// written in this version.
bool ImprimirConhecimentoPapel(const DadosConhecimentoPapel& d, int perfil, const QString& porta,
                               const textprint::MapaPortas* portas);

}
