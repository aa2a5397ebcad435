#pragma once
// The page cheque (`TFRel_Cheque`, A4 landscape) and the cheque copy
// (`TFRel_CopiaCheque`, Letter portrait), both printed without preview, and
// the printer the copies go to.
#include "platform/base/Currency.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QList>
#include <QString>

namespace finance {

struct LinhaCopiaCheque {
    QString historico, documento, valor, despesa;   // as printed
};

struct DadosCopiaCheque {
    Currency valor;
    QString nominal;
    QString data;            // as printed (long or short date, by caller)
    QString documento;
    QString operacao;        // the account's description
    QString historicoGeral;  // shown only when typed
    QList<LinhaCopiaCheque> linhas;
};

// The name of the printer of index `indice` (`[Vendas] Impressora`);
// empty, the default printer, when there is no such printer.
QString ImpressoraPorIndice(int indice);

}

class TFRel_Cheque : public report::Report {
public:
    TFRel_Cheque(Currency valor, const QString& nominal, const QDate& data);
    report::Text *QRLValor = nullptr, *QRLExtenso01 = nullptr, *QRLExtenso02 = nullptr, *QRLNominal = nullptr,
                 *QRLDia = nullptr, *QRLMes = nullptr, *QRLano = nullptr;
};

class TFRel_CopiaCheque : public report::Report {
public:
    explicit TFRel_CopiaCheque(const finance::DadosCopiaCheque& d);
    report::Text *QRLValor = nullptr, *QRLExtenso = nullptr, *QRLNominal = nullptr, *QRLData = nullptr,
                 *QRLDocumento = nullptr, *QRLOperacao = nullptr, *QRLHistoricoGeral = nullptr;
    report::Text *QRLHistorico = nullptr, *QRLDocumento2 = nullptr, *QRLValor2 = nullptr, *QRLDespesa = nullptr;
};
