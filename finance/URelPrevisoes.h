#pragma once
// The small printouts of one forecast: the receipt, the entry voucher of
// the forecasts sharing its number, and the payment authorisation.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QDate>

namespace finance {
// What the printouts read of the current forecast.
struct DadosPrevisao {
    QString chave, documento, historico, observacoes;
    Currency valor;
    QDate vencimento;
};
// The due date as the receipt writes it: "5 de março de 2026".
QString DataPorExtenso(const QDate& d);
}

class TFReciboPrevisao : public report::Report {
public:
    TFReciboPrevisao(const report::DadosEmpresa& empresa, const finance::DadosPrevisao& p);
};

// The open forecasts numbered `chave`, with their accounts, and their sum.
class TFRel_ComprovantePrevisoes : public report::Report {
public:
    TFRel_ComprovantePrevisoes(db::Database& banco, const report::DadosEmpresa& empresa, const QString& chave);
    report::MemoryDataSource Linhas;
    Currency Soma;
};

class TFRel_AutorizacaoPagamento : public report::Report {
public:
    TFRel_AutorizacaoPagamento(const report::DadosEmpresa& empresa, const finance::DadosPrevisao& p);
};
