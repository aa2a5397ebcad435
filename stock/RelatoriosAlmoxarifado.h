#pragma once
// The warehouse reports of Almoxarifado > Relatórios: "Total de estoque"
// (stock per item at two dates with the entries and exits between them),
// "Total de entradas" (synthetic by arrival, analytic and for one supplier
// by emission) and "Rastreamento de estoque" (one item's movements with a
// running balance). The readers gather the rows; the layouts print them.
#include "core/RelatorioParametros.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"

#include <QDate>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace almoxarifado {

// ------------------------------------------------------------ stock

inline const QString GruposNenhum = QStringLiteral("Nenhum");
inline const QString GruposTodos = QStringLiteral("Todos");

struct LinhaTotalEstoque {
    QString produto, descricao, unidade, grupo;
    double minimo = 0, anterior = 0, entrada = 0, saida = 0, atual = 0;
    Currency custo;
    // "Atual" × "Custo", exactly (the layout prints it rounded once to cents).
    Exact totalCusto() const { return Exact::fromDouble(atual) * Exact(custo); }
};

// Items with at least one live row up to `atual`. `grupos`: GruposNenhum
// (items that are not services, no group needed), GruposTodos (items of any
// group) or a group's description (items of that group). `omitirZerados`
// leaves out the items whose stock at `atual` is 0. By item description.
QList<LinhaTotalEstoque> LerTotalEstoque(db::Database& banco, const QDate& atual, const QDate& anterior,
                                         const QString& grupos, bool omitirZerados);

// ------------------------------------------------------------ entries

enum class FormaEntradas { Analitico, Individual, Sintetico };

struct EntradaSintetica {
    QDate chegada, emissao;
    QString documento, fornecedor, cfop;
    // Exact amounts; the layout prints each one rounded once to cents.
    Exact subtotal, descontos;
    Exact total() const { return subtotal - descontos; }
};
// Entries arrived in the period that have a CFOP, by arrival.
QList<EntradaSintetica> LerEntradasSintetico(db::Database& banco, const QDate& inicio, const QDate& fim);

struct EntradaAnalitica {
    QString fornecedor;   // the supplier's name
    QDate emissao;
    QString documento, historico, produto, descricao;
    double icms = 0, ipi = 0, quantidade = 0;
    Exact total;   // Σ Quantidade × Preco, exactly
    // The figures the layout prints, each rounded once to cents there.
    Exact valorICMS() const { return total * Exact::fromDouble(icms) / 100; }
    Exact valorIPI() const { return total * Exact::fromDouble(ipi) / 100; }
    Exact preco() const { return quantidade != 0 ? total / Exact::fromDouble(quantidade) : Exact(); }
};
// Entry lines emitted in the period, summed per supplier, date, document,
// history, item and rates; `fornecedor` (a code) keeps one supplier's.
QList<EntradaAnalitica> LerEntradasAnalitico(db::Database& banco, const QDate& inicio, const QDate& fim,
                                             const QString& fornecedor = {});

// ------------------------------------------------------------ tracking

struct Rastreamento {
    QString produto, descricao;
    double anterior = 0;   // "Estoque anterior:": every lot, before the start
    struct Movimento {
        QDate data;
        QString documento, codigo, historico;
        Currency preco;
        double quantidade = 0;
    };
    QList<Movimento> movimentos;   // by date
};
Rastreamento LerRastreamento(db::Database& banco, const QString& produto, const QDate& inicio, const QDate& fim,
                             const QString& lote = {});

}

// ------------------------------------------------------------ layouts

class TFRel_EstoqueAlmoxarifado : public report::Report {
public:
    TFRel_EstoqueAlmoxarifado(const report::DadosEmpresa& empresa, const QDate& anterior, const QDate& atual,
                              const QList<almoxarifado::LinhaTotalEstoque>& linhas, bool porGrupo);
    report::MemoryDataSource Linhas;
    Currency Total;   // Σ "Total custo", exact, rounded once to cents
};

class TFRel_TotalEntradasAlmoxarifadoSintetico : public report::Report {
public:
    TFRel_TotalEntradasAlmoxarifadoSintetico(const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
                                             const QList<almoxarifado::EntradaSintetica>& linhas);
    report::MemoryDataSource Linhas;
};

class TFRel_TotalEntradasAlmoxarifadoAnalitico : public report::Report {
public:
    TFRel_TotalEntradasAlmoxarifadoAnalitico(const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
                                             const QList<almoxarifado::EntradaAnalitica>& linhas);
    report::MemoryDataSource Linhas;
};

class TFRel_RastEstoqueAlmoxarifado : public report::Report {
public:
    TFRel_RastEstoqueAlmoxarifado(const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
                                  const almoxarifado::Rastreamento& dados);
    report::MemoryDataSource Linhas;
};

// ------------------------------------------------------------ parameter windows

class TFPar_EstoqueAlmoxarifado : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_EstoqueAlmoxarifado(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBGrupos = nullptr;
    QCheckBox* CBOmitirZerados = nullptr;   // "Omitir itens com estoque zero"
    QDate Anterior() const;
    QDate Atual() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
};

class TFPar_TotalEntradasAlmoxarifado : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_TotalEntradasAlmoxarifado(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBTipo = nullptr;
    QComboBox* CBFornecedor = nullptr;   // shown for "Individual"
    void CBTipoChange();

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    QStringList m_codigosFornecedores;   // parallel to CBFornecedor
};

class TFPar_RastEstoqueAlmoxarifado : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFPar_RastEstoqueAlmoxarifado(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBProduto = nullptr;
    QLineEdit* ELote = nullptr;
    // "Produtos" (F2): the item picker; the picked code decides the item.
    void ProdutosClick();
    // The item the run reads: the picked one, else the first whose
    // description is the list's text.
    QString ProdutoEscolhido() const;
    // Tests stand in for the picker.
    std::function<QString()> escolherItem;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    QString m_escolhido;
};

namespace almoxarifado {
// Registers the three parameter windows.
void RegistrarRelatorios();
}
