#pragma once
// The duplicatas that some installations print as text on their own
// pre-printed duplicata paper, one routine per form. Each writes on the
// open printout (Windows-1252; the caller opened the slip printer) the
// title it is given; nothing is stored.
#include "bankcollection/TituloCobranca.h"
#include "core/ImpressaoTexto.h"

#include <QDate>
#include <QList>

void DuplicataNF01(ImpressaoTexto& saida, const TituloReceber& titulo, const QDate& hoje);
// Two copies on one sheet, then a form feed.
void DuplicataNF07(ImpressaoTexto& saida, const TituloReceber& titulo);
// The title at `cursor` and every following title of `lista`, in list
// order; `localEmissao` is the installation's place of issue.
void DuplicataNF11(ImpressaoTexto& saida, const QList<TituloReceber>& lista, qsizetype cursor,
                   const QString& localEmissao);
// `totalDocumento`: the sum of the values of the title's freight document;
// `vendedor`: the name of that document's seller.
void DuplicataNF02(ImpressaoTexto& saida, const TituloReceber& titulo, Currency totalDocumento,
                   const QString& vendedor);
void DuplicataNF23(ImpressaoTexto& saida, const TituloReceber& titulo);
// The form of profiles 4 and 5.
void DuplicataNF04(ImpressaoTexto& saida, const TituloReceber& titulo);
void DuplicataNF64(ImpressaoTexto& saida, const TituloReceber& titulo);
void DuplicataNF67(ImpressaoTexto& saida, const TituloReceber& titulo);
void DuplicataNF78(ImpressaoTexto& saida, const TituloReceber& titulo);

// The amount in words that the forms print (lower case, "cinquenta").
QString ExtensoDuplicata(Currency valor);
