#pragma once
// The daily movement file "Dly" + date + ".txt": the receivable titles, the
// payable titles and the purchase invoices issued in the period, one
// 126-character line each with its account of the chart.
#include "exchange/ExportacaoContabil.h"

namespace exportacao {

struct LinhaDiario {
    QDate Emissao;
    QString Documento;
    QString PlanoContas;
    Currency Valor;
    QString Nome;   // client or supplier
};

// `segundaColuna`: receivable titles; payables and purchases take the first.
QString RegistroDiario(const LinhaDiario& l, bool segundaColuna);

// Each block of the file, in its key's order (tests read them apart).
void LerTitulosReceber(db::Database& banco, const QDate& inicio, const QDate& final,
                       const std::function<void(const LinhaDiario&)>& linha);
void LerTitulosPagar(db::Database& banco, const QDate& inicio, const QDate& final,
                     const std::function<void(const LinhaDiario&)>& linha);
void LerEntradaProdutos(db::Database& banco, const QDate& inicio, const QDate& final,
                        const std::function<void(const LinhaDiario&)>& linha);

QString ExportarDiario(db::Database& banco, const ParametrosExportacao& p, const Destino& destino);

}
