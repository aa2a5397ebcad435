#pragma once
// The duplicata of a contract title printed when the cash drawer bears it:
// the company header (beside the logo of [Vendas] LogoComprovante), the four
// title cells, the payer block, the amount in words and the acceptance, on
// one letter page.
#include "bankcollection/TituloCobranca.h"
#include "platform/report/Report.h"

#include <QHash>

class TFRel_DuplicataContratos : public report::Report {
public:
    // `logo`: the picture file ("" or "Vazio": the logo box stays empty).
    TFRel_DuplicataContratos(const EmpresaCobranca& empresa, const TituloReceber& titulo, const QString& logo = {});

    report::Text& Rotulo(const QString& nome);
    // The logo box QRImagem; nullptr when no picture is printed.
    report::Image* QRImagem() const { return m_imagem; }
    // Before the band prints: the date of issue, the title cells, the amount
    // in words and the interest line left for a hand-written amount.
    void PageHeaderBand1BeforePrint();

private:
    TituloReceber m_titulo;
    QHash<QString, report::Text*> m_rotulos;
    report::Image* m_imagem = nullptr;
    report::MemoryDataSource m_empresa;
};
