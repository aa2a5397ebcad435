#pragma once
// The printouts of the warehouse exits, orders and inventories and the
// purchase suggestion: "Comprovante de saída em almoxarifado", "Pedido de
// compra (almoxarifado)", "Inventário de almoxarifado" and "Sugestão de
// compra (almoxarifado)". Each reader gathers what its layout shows.
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "stock/AlmoxarifadoDocumentos.h"

namespace almoxarifado {

struct ComprovanteSaida {
    Saida saida;
    struct Linha {
        QString produto, descricao;
        double quantidade = 0;
        Currency preco;
    };
    QList<Linha> linhas;
    double total = 0;   // Σ Quantidade × Preco (negative)
};
ComprovanteSaida LerComprovanteSaida(db::Database& banco, const QString& chave);

struct ImpressaoPedido {
    Pedido pedido;
    struct {
        QString nome, endereco, bairro, cidade, uf, cep, inscricao, cgc, fone, fax, contato;
    } fornecedor;
    QString forma;   // the payment method's description
    struct Previsao {
        QDate vencimento;
        QString conta;
        Currency valor;
    };
    QList<Previsao> previsoes;
    struct Linha {
        QString produto, descricao;
        double quantidade = 0, ipi = 0;
        Currency preco;
        double valorTotal() const { return quantidade * preco.toDouble() * (1 + ipi / 100.0); }
    };
    QList<Linha> linhas;
};
ImpressaoPedido LerImpressaoPedido(db::Database& banco, const QString& chave);

struct ImpressaoInventario {
    Inventario inventario;
    struct Linha {
        QString produto, descricao;
        double estoque = 0, quantidade = 0, alteracao = 0;
        Currency custo;
    };
    QList<Linha> linhas;   // by description
};
ImpressaoInventario LerImpressaoInventario(db::Database& banco, const QString& chave);

// "Sugestão de compra": the layout over SugestaoCompra, previewed.
void SugestaoCompraClick(db::Database& banco, QWidget* pai = nullptr);

}

class TFRel_CompSaidaAlmoxarifado : public report::Report {
public:
    TFRel_CompSaidaAlmoxarifado(const report::DadosEmpresa& empresa, const almoxarifado::ComprovanteSaida& dados);
    report::MemoryDataSource Linhas;
};

class TFRel_PedidoAlmoxarifado : public report::Report {
public:
    TFRel_PedidoAlmoxarifado(const report::DadosEmpresa& empresa, const almoxarifado::ImpressaoPedido& dados);
    report::MemoryDataSource Linhas;
    double Soma = 0, Total = 0;
};

class TFRel_BalancoAlmoxarifado : public report::Report {
public:
    TFRel_BalancoAlmoxarifado(const report::DadosEmpresa& empresa, const almoxarifado::ImpressaoInventario& dados);
    report::MemoryDataSource Linhas;
    double Total = 0;
};

class TFRel_SugestaoCompraAlmoxarifado : public report::Report {
public:
    TFRel_SugestaoCompraAlmoxarifado(const report::DadosEmpresa& empresa, const QList<almoxarifado::Sugestao>& itens);
    report::MemoryDataSource Linhas;
};
