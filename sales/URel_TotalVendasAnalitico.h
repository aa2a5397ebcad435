#pragma once
// "Total de vendas - analítico": per recipient, the active documents of a
// period with their freight, and the sum of the freight.
#include "core/RelatorioParametros.h"
#include "platform/report/Report.h"

#include <QDate>

namespace sales::totalvendas {

// The stored freight of a document: weight, value, SEC/CAT, dispatch, toll
// and others (not the fees nor what lies only in its stock row).
inline const QString ExpressaoTotalFrete = QStringLiteral(
    "COALESCE(Vendas.FreteValor, 0) + COALESCE(Vendas.FretePeso, 0) + COALESCE(Vendas.SecCat, 0) "
    "+ COALESCE(Vendas.Despacho, 0) + COALESCE(Vendas.Pedagio, 0) + COALESCE(Vendas.Outros, 0)");

// Rows of the report: Cliente, Nome, UF, Emissao, Documento, Pedido,
// TotalFrete (Currency), in the order of names, issue and number; documents
// not cancelled, issued in the period, of `cliente` when given.
report::MemoryDataSource Ler(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& cliente = {});

}

class TFRel_TotalVendasAnalitico : public report::Report {
public:
    // `cliente`: the chosen client's name (empty: all).
    TFRel_TotalVendasAnalitico(report::MemoryDataSource& fonte, const report::DadosEmpresa& empresa,
                               const QDate& inicio, const QDate& fim, const QString& cliente = {});
};
