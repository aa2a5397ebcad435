#pragma once
// The values a fiscal document declares to the authority, checked when it
// is written: an amount, a rate or a weight that is negative or past its
// range (a tax rate past 100 %) is refused with the clerk's message naming
// it, whatever path put it in the stored rows, and nothing is written, sent
// or numbered. The boxes refuse such values already; this is the last guard
// before the authority.
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/DocumentosNFSe.h"

#include <QString>
#include <QStringList>

namespace fiscal {

// The freight document's values that the CT-e declares or that make them:
// the freight total (vTPrest, vRec, vBC), the ICMS rate and value, the
// goods' value (vCarga), the freight components, the weight and the value
// per weight of the service row, and each carried NF-e's value and weight.
// Each entry names the value and why ("Alíquota do ICMS (-5,00): negativa").
// Empty when every value fits.
QStringList ValoresForaDoCTe(const DocumentoFiscal& doc);
QString MensagemValoresForaDoCTe(const QStringList& fora);

// The title's value and its service's ISS rate (0 to 100 %), checked
// before the title takes its RPS number and again when the RPS is written.
QStringList ValoresForaDaNFSe(const DadosNFSe& d);
QString MensagemValoresForaDaNFSe(const QStringList& fora);

}
