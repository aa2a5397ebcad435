#pragma once
// The standard company header of report layouts: the company's name on the
// first line, its address, its tax numbers and e-mail, and the page number,
// on every page; below it, on the first page, the report's title with the
// date and time of printing.
#include "platform/report/Report.h"

namespace report {

struct DadosEmpresa {
    QString RazaoSocial, Endereco{}, Bairro{}, Cidade{}, UF{}, CGC{}, Inscricao{}, Email{};
};

void cabecalhoEmpresa(Report& r, const DadosEmpresa& empresa, const QString& titulo);

}
