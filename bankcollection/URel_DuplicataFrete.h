#pragma once
// The duplicata and invoice pages of a freight document's instalments, one
// band per title: the default duplicata (company header), the duplicata of
// profile 356 and the invoice of profile 355 (a full-width header picture).
#include "bankcollection/DuplicatasFreteTexto.h"
#include "bankcollection/TituloCobranca.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QList>

class TFRel_DuplicataFrete : public report::Report {
public:
    enum class Modelo { Duplicata, Duplicata356, Fatura355 };
    // `logo`: the picture file ("" or "Vazio": none).
    TFRel_DuplicataFrete(Modelo modelo, const EmpresaCobranca& empresa, const DocumentoDuplicataFrete& documento,
                         const QList<TituloReceber>& titulos, const QString& logo = {});

    report::Text& Rotulo(const QString& nome);
    // QRImagem; nullptr when the layout prints no picture.
    report::Image* QRImagem() const { return m_imagem; }
    // The before-print handler of PageHeaderBand1 for the title `i`.
    void BandaBeforePrint(int i);

private:
    Modelo m_modelo;
    DocumentoDuplicataFrete m_doc;
    QList<TituloReceber> m_titulos;
    QHash<QString, report::Text*> m_rotulos;
    report::Image* m_imagem = nullptr;
    report::MemoryDataSource m_linhas;
};
