#pragma once
// The printouts of a warehouse entry: the entry receipt
// ("Comprovante de entrada em almoxarifado"), the payment authorisation
// (one block per forecast) and the entry invoice on the pre-printed form
// of profile 64 (letter, portrait, printed at once).
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "stock/Almoxarifado.h"

namespace almoxarifado {

// What the printouts of one entry show.
struct DadosImpressao {
    Entrada entrada;
    struct Pessoa {
        QString nome, cgc, endereco, bairro, cidade, uf, fone, cep, inscricao;
    } fornecedor;
    QString naturezaCFOP, codigoCFOP;
    struct Linha {
        LinhaEntrada linha;
        QString descricao, unidade;
    };
    QList<Linha> linhas;
    struct Previsao {
        QDate vencimento;
        QString documento, conta;
        Currency valor;
    };
    QList<Previsao> previsoes;   // in the order they were written
};
// Reads the entry `chave`; throws db::Error when it is not there.
DadosImpressao LerDadosImpressao(db::Database& banco, const QString& chave);

}

class TFRel_CompEntradaAlmoxarifado : public report::Report {
public:
    TFRel_CompEntradaAlmoxarifado(const report::DadosEmpresa& empresa, const almoxarifado::DadosImpressao& dados);
    report::MemoryDataSource Linhas;
};

class TFRel_AutorizacaoPagamentoAlmoxarifado : public report::Report {
public:
    TFRel_AutorizacaoPagamentoAlmoxarifado(const QString& empresa, const almoxarifado::DadosImpressao& dados);
    report::MemoryDataSource Previsoes;
};

class TFRel_NF64A : public report::Report {
public:
    explicit TFRel_NF64A(const almoxarifado::DadosImpressao& dados);
    report::MemoryDataSource Linhas;
    almoxarifado::TotaisNota Totais;
};
