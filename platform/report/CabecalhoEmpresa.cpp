/*
 * Fills two bands of the report: the page header with the company's data and page number, and the
 * title band with the title and print time.
 */
#include "platform/report/CabecalhoEmpresa.h"

namespace report {

void cabecalhoEmpresa(Report& r, const DadosEmpresa& e, const QString& titulo)
{
    const double w = r.contentWidth();
    Band& cab = r.pageHeader();
    cab.height = 17;
    Text& nome = cab.label(0, 0, w - 40, 5, e.RazaoSocial);
    nome.font = fontePadrao(11, true);
    // Empty parts keep their separators: without a Bairro the line reads "Rua A -  - Recife - PE".
    cab.label(0, 5.5, w - 40, 4, QStringList{e.Endereco, e.Bairro, e.Cidade, e.UF}.join(QStringLiteral(" - ")));
    // Full width is free here, as the page number ends at height 5.
    cab.label(0, 10, w, 4,
              QStringLiteral("CGC: %1    Inscrição: %2    EMail: %3").arg(e.CGC, e.Inscricao, e.Email));
    Text& pagina = cab.system(w - 40, 0, 40, 5, SystemData::PageNumber, QStringLiteral("Página: "));
    pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    cab.line(0, 15, w, 0.3);

    Band& tit = r.titleBand();
    tit.height = 9;
    Text& t = tit.label(0, 1, w - 45, 6, titulo);
    t.font = fontePadrao(12, true);
    Text& quando = tit.system(w - 45, 2, 45, 5, SystemData::DateTime);
    quando.alignment = Qt::AlignRight | Qt::AlignTop;
}

}
