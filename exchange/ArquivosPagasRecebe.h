#pragma once
// The paid, received and services files "Pagas", "Recebe" and "Servicos" +
// date + ".txt": titles received and paid with the cash row that settled
// them, forecasts paid, and the service rows of the freight documents.
#include "exchange/ExportacaoContabil.h"

namespace exportacao {

// One line of "Recebe" or "Pagas" (a title or a forecast).
struct LinhaBaixa {
    QString CC, DGCC, DescricaoPortador, Documento;
    QDate Data;   // receipt or payment
    Currency Valor;
    QString Pessoa;   // client or supplier code; empty for a forecast
    QString Nome;     // client, supplier or the forecast's history
    QString ChequeCaixa, DescricaoDespesa;
};
// Ten fields without quotes; a comma inside a text becomes a blank.
QString LinhaPagasRecebe(const LinhaBaixa& l);

// One service row of a freight document.
struct LinhaServico {
    QString CGC, UF, Documento;
    QDate Emissao, Saida;
    double Quantidade = 0;
    Currency Preco;
    double ICMS = 0;
    bool produtoEncontrado = false;
    QString Servico;   // "T" service, "F" product
    double ISS = 0;
};
// The four computed values: the document's value, the rate (ISS of a
// service, ICMS of a product), the base (the value when the rate is above
// zero) and the tax, all exact; the file's amount rule rounds each once.
struct ValoresServico {
    Exact ValorContabil;
    Exact Aliquota;
    std::optional<Exact> Base;
    Exact Imposto;
};
ValoresServico CalcularServico(const LinhaServico& s);
// Twenty quoted fields.
QString LinhaServicos(const LinhaServico& s, const QString& ufEmpresa);

void LerRecebidos(db::Database& banco, const QDate& inicio, const QDate& final,
                  const std::function<void(const LinhaBaixa&)>& linha);
void LerPagos(db::Database& banco, const QDate& inicio, const QDate& final,
              const std::function<void(const LinhaBaixa&)>& linha);
void LerPrevisoesPagas(db::Database& banco, const QDate& inicio, const QDate& final,
                       const std::function<void(const LinhaBaixa&)>& linha);
void LerServicos(db::Database& banco, const QDate& inicio, const QDate& final,
                 const std::function<void(const LinhaServico&)>& linha);

// The three files; they take their names only when all three are complete.
QStringList ExportarPagasRecebe(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p,
                                const Destino& destino);

}
