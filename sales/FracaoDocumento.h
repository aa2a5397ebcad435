#pragma once
// The fractional-quantity dialog of the freight document ("Fração" row of
// the open document): the stock subsystem builds the dialog and app/ hands
// it over here, so the freight document window never reaches it sideways.
#include <QDate>
#include <QString>
#include <functional>

namespace sales {

// What the dialog reads of the open document: its key, issue date and the
// product of its current stock row.
struct DocumentoFracao {
    QString chave;
    QDate emissao;
    QString produto;
};

using AbrirFracao = std::function<void(const DocumentoFracao&)>;
void DefinirFracaoDocumento(AbrirFracao abrir);
// Opens the dialog for the document, or says the function is not available.
void FracaoDocumento(const DocumentoFracao& documento);

}
