#pragma once
// The parties of a freight document and the defaults they bring: who pays
// the freight, the freight defaults kept on a client's register row, the ICMS
// rate of the recipient's state, the driver's vehicles and the pickup-city
// filter. Plain rules over the database and the document's dataset; the
// freight document window calls them from its field-change events.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sales {

enum class Parte { Remetente, Destinatario, Cosignatario, Redespacho };

// The captions of the two lists that edit `FretePorConta`.
const QStringList& TiposDeFrete();     // "Tipo de frete"
const QStringList& Responsaveis();     // "Responsável"

// Who pays the freight, by `FretePorConta`: "Remetente" the sender,
// "Cosignatário" the consignee, "Redespacho" the re-dispatcher, any other
// value (empty included) the recipient.
Parte FretePorConta(const QString& fretePorConta);

// The client code of the payer among the document's four parties.
struct Partes {
    QString remetente, cliente, cosignatario, redespacho;
};
QString CodigoDoPagador(const QString& fretePorConta, const Partes& partes);
// The same, read from a `Vendas` row (current row of a dataset).
QString CodigoDoPagador(db::Dataset& vendas);

// The `Vendas` field that holds a party's code.
QString CampoDaParte(Parte p);

// Whether changing party `p` loads that party's defaults: only when it is
// the one `FretePorConta` names exactly ("Destinatário" for the recipient;
// the recipient's other roles as payer load nothing).
bool CarregaPadroes(Parte p, const QString& fretePorConta);

// Freight defaults of a client's register row. A code that is no client
// gives every value zero and an empty term (the query found no row).
struct PadroesFrete {
    double adValorem = 0;
    Currency secCat, despacho, pedagio, outros, ademe, awb;
    Currency valorVol;   // value per weight unit, for the stock row's `PCadastro`
    QString prazo;       // payment method code, for `TpRecebimento`
};
PadroesFrete LerPadroesFrete(db::Database& banco, const QString& cliente);

// Writes the defaults into the document row being inserted or edited. The
// sender's defaults leave `Ademe` and `Awb` as they are.
void AplicarPadroes(db::Dataset& vendas, const PadroesFrete& p, Parte origem);
// Before anything is written: each default AplicarPadroes writes (and the
// value per weight, into `estoque`'s `PCadastro` when given) fits its field;
// db::ForaDoDominio naming the first that does not (a register row written
// before its columns kept the places the document keeps).
void ConferirPadroes(db::Dataset& vendas, db::Dataset* estoque, const PadroesFrete& p, Parte origem);

// `Cad_ICMS.Aliquota1` of the state of the client's register row; 0 when the
// client or the state's row is missing.
double AliquotaICMS(db::Database& banco, const QString& cliente);

// The rate that the fiscal operation keyed "02" sets.
inline constexpr double AliquotaCFOP02 = 12.0;
inline const QString ChaveCFOPAliquota12 = QStringLiteral("02");

// The driver's usual tractor and trailer (`Placas.Chave`); 0 when the driver
// has none or is not found.
struct PlacasMotorista {
    qint64 cavalo = 0, carreta = 0;
};
PlacasMotorista PlacasDoMotorista(db::Database& banco, const QString& vendedor);

// Filter of the pickup-city list for the state in `UF`. An empty state and
// "T" (the freight-by-weight flag in the same column) match no city.
QList<db::Condition> FiltroCidadesColeta(const QString& uf);

}
