#pragma once
// "Títulos recebidos" of the fiscal books: the receivable titles flagged
// `PP` received in a period, with the interest titles of each document and
// the discounts given at settlement, optionally of one bearer; and their
// copy into the installation's workbook "TitulosRecebidos.xlsx".
#include "fiscal/RelatoriosFiscais.h"

namespace fiscal::recebidos {

// The statement of the titles: Pedido, DescricaoPortador, Cidade, UF, CGC,
// Nome, NomeCliente2, ClienteReal, Emissao, Vencimento, Documento, Valor,
// Recebimento, Juros, Descontos, by receipt and document. `portador`: the
// chosen bearer's description (empty: all).
core::ComandoSQL SQLTitulos(db::Backend b, const QDate& inicio, const QDate& fim, const QString& portador = {});
report::MemoryDataSource LerTitulos(db::Database& banco, const QDate& inicio, const QDate& fim,
                                    const QString& portador = {});
// The bank operations' descriptions, sorted (the bearer list).
QStringList Portadores(db::Database& banco);

// An amount as the workbook takes it: absolute value, up to two decimals
// with a decimal comma, no thousands separator ("1234,5", "0").
QString ValorPlanilha(Currency valor);
// The cells of the workbook: the company in A1, A2, A3 and E3, one row per
// title from row 6, columns A to J.
QMap<QPair<int, int>, QString> CelulasPlanilha(const report::DadosEmpresa& empresa, report::MemoryDataSource& titulos);

inline const QString ArquivoModelo = QStringLiteral("TitulosRecebidos.xlsx");
// Copies the template of the working folder to a private temporary file,
// writes the cells into its first sheet and hands it to the desktop's
// spreadsheet. Returns the copy's path, or empty with the message in *erro
// ("Arquivo TitulosRecebidos.xlsx não encontrado." when the template is
// missing). The template itself is never changed.
QString ExportarPlanilha(const report::DadosEmpresa& empresa, report::MemoryDataSource& titulos, QString* erro);

}

class TFRel_TitulosRecebidosFiscal : public report::Report {
public:
    // `titulos` stays the caller's (the export reads it after the preview).
    TFRel_TitulosRecebidosFiscal(report::MemoryDataSource& titulos, const report::DadosEmpresa& empresa,
                                 const QDate& inicio, const QDate& fim, const QString& portador = {});
};
