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
    Currency total;   // Σ Quantidade × Preco (negative), exact, rounded once to cents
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
        // Quantidade × Preco + Quantidade × Preco × IPI / 100, exactly.
        Exact valorTotal() const
        {
            return Exact::fromDouble(quantidade) * Exact(preco) * (Exact(1) + Exact::fromDouble(ipi) / 100);
        }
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
    // The sum of the lines' values and the order's total, each exact and
    // rounded once to cents when printed.
    Currency Soma, Total;
};

class TFRel_BalancoAlmoxarifado : public report::Report {
public:
    TFRel_BalancoAlmoxarifado(const report::DadosEmpresa& empresa, const almoxarifado::ImpressaoInventario& dados);
    report::MemoryDataSource Linhas;
    Currency Total;   // Σ counted quantity × Custo, exact, rounded once to cents
};

class TFRel_SugestaoCompraAlmoxarifado : public report::Report {
public:
    TFRel_SugestaoCompraAlmoxarifado(const report::DadosEmpresa& empresa, const QList<almoxarifado::Sugestao>& itens);
    report::MemoryDataSource Linhas;
};
