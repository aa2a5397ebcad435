#pragma once
// The production printouts: the control map and the result map of an order
// (the result map locks a finished order), the raw-material requisition in
// text, and the formula, requirement and schedule printouts. The windows
// hand over what they show (the order's key, the formula's key, the
// requirement run, the schedule's rows and period); the readers here gather
// the rest from the database, so no layout reads a widget.
#include "core/ImpressaoTexto.h"
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "stock/NecessidadeProducao.h"

#include <optional>

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QDateEdit;
class QPushButton;

namespace producao {

inline const QString PerguntaParciais = QStringLiteral("Existem produções parciais deseja imprimir ?");

// ------------------------------------------------------------ maps

struct MapaProducao {
    struct Ordem {
        QString producao, formula, documento, lote, responsavel, observacao;
        QDate data, inicio, final;
        double quantidade = 0, rendimentoEsperado = 0;
        qint64 unidade = 0;
        bool bloqueada = false;
        QString descricao, referencia, aplicacao, unidadeCadastro;   // the product made
        bool existe = false;
    } ordem;
    struct Linha {
        QString produto, descricao, unidadeCadastro, localizacao, lote;
        double quantidade = 0, volumes = 0, desconto = 0;
        Currency custo, preco;
        // Quantity × price and quantity × cost, exactly; the map prints them
        // (and their sums) rounded once to cents.
        Exact totalPreco() const { return Exact::fromDouble(quantidade) * Exact(preco); }
        Exact totalCusto() const { return Exact::fromDouble(quantidade) * Exact(custo); }
        // Margin of a finished row in percent, exactly (0 without a cost).
        Exact margem() const;
    };
    QList<Linha> acabados;        // Quantidade > 0
    QList<Linha> materiasPrimas;  // Quantidade < 0
    struct MaoDeObra {
        QString funcionario, nome;
        qint64 horas = 0;
        double minutos = 0;
        Currency custo;
    };
    QList<MaoDeObra> maoDeObra;
    struct Maquina {
        QString maquina, descricao;
        double tempo = 0;
    };
    QList<Maquina> maquinas;

    // The labour costs added up in the money type.
    Currency totalMaoDeObra() const;
    double totalSaida() const;     // Σ −quantity of the raw rows
    double totalEntrada() const;   // Σ quantity of the finished rows
    // (Σ quantity − Σ planned) / Σ planned × 100 over the finished rows;
    // 0 without a planned quantity.
    double rendimento() const;
};

// The order `producao` and its rows; `documentoInteiro`: the stock rows of
// every order of its document.
MapaProducao LerMapa(db::Database& banco, db::Database& cadastros, const QString& producao,
                     bool documentoInteiro = false);
// Another order with the order's document (none without a document).
bool ExistemParciais(db::Database& banco, const QString& producao, const QString& documento);
// Result map, step 1: an order with raw and finished rows is locked. True
// when it was locked now.
bool TravarMapaResultado(db::Database& banco, const MapaProducao& mapa);

// How the map runs show their layouts (tests replace it).
using MostrarLayout = std::function<void(report::Report&)>;

// "Mapa para controle" of one order, previewed; nothing is locked.
void ImprimirMapaControle(db::Database& banco, db::Database& cadastros, const QString& producao,
                          const MostrarLayout& mostrar);
// "Mapa de resultado": lock, the partial-production question, the preview.
void ImprimirMapaResultado(db::Database& banco, db::Database& cadastros, const QString& producao,
                           const MostrarLayout& mostrar);

// The orders of a period in the order the production window lists them
// (`ordem`: "Data", "Documento" or "Formula"; anything else is "Data").
QStringList OrdensDoPeriodo(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& ordem);

// ------------------------------------------------------------ requisition

// CompletaBrancos written as a left-aligned field of at least `largura`.
QString CampoRequisicao(const QString& texto, int largura);
// Writes the labels of the raw rows: pairs side by side, a single label
// for an odd last row.
void EscreverRequisicao(ImpressaoTexto& t, const QString& destino, const QList<MapaProducao::Linha>& materiasPrimas,
                        const QString& responsavel);
// Asks "Destino", then prints the order's labels on `porta`.
bool ImprimirRequisicao(db::Database& banco, db::Database& cadastros, const QString& producao, const QString& porta);

// ------------------------------------------------------------ formula

struct ImpressaoFormula {
    QString produto, descricao;
    struct CustoDireto {
        QString conta, descricao;
        Currency custo;
    };
    QList<CustoDireto> custosDiretos;
    struct MaoDeObra {
        QString funcionario, nome;
        double minutos = 0;
        Currency custo;
    };
    QList<MaoDeObra> maoDeObra;
    struct Linha {
        QString produto, descricao, unidadeCadastro, referencia;
        Currency custo;   // the register cost
        double unidade = 0, quantidade = 0, percentual = 0;
        // Register cost × quantity × −1, exactly.
        Exact totalCusto() const { return -(Exact(custo) * Exact::fromDouble(quantidade)); }
    };
    QList<Linha> materiasPrimas, produtos;
    Currency totalMaoDeObra() const;
    Exact totalMateriaPrima() const;
    // The raw line's share of the absolute raw quantities, "0.00"; "0" when
    // they add up to 0.
    QString percentualMateriaPrima(const Linha& l) const;
    // Percentual × (raw total + labour total) / 100 / quantity, exactly;
    // nullopt (blank) for a zero quantity.
    std::optional<Exact> custoPrevisto(const Linha& l) const;
};
ImpressaoFormula LerFormula(db::Database& banco, db::Database& cadastros, const QString& transformacao);

// ------------------------------------------------------------ requirement and schedule

struct ImpressaoNecessidade {
    struct Produto {
        QString produto, descricao, unidade;
        double quantidade = 0;
    };
    QList<Produto> produtos;
    struct MateriaPrima {
        QString produto, descricao, unidade;
        double necessidade = 0, estoque = 0;
        Currency custo;
        double saldo() const { return necessidade - estoque > 0 ? necessidade - estoque : 0; }
        Exact valor() const { return Exact::fromDouble(saldo()) * Exact(custo); }
    };
    QList<MateriaPrima> materiasPrimas;   // by description
};
ImpressaoNecessidade LerNecessidade(db::Database& banco, db::Database& cadastros, const QString& execucao);

}

class TFRel_Transformacao2 : public report::Report {
public:
    TFRel_Transformacao2(const report::DadosEmpresa& empresa, const producao::MapaProducao& mapa);
    report::MemoryDataSource Ordem{{QStringLiteral("Producao")}}, Acabados, MateriasPrimas, Maquinas;
};

class TFRel_Transformacao : public report::Report {
public:
    TFRel_Transformacao(const report::DadosEmpresa& empresa, const producao::MapaProducao& mapa);
    report::MemoryDataSource Ordem{{QStringLiteral("Producao")}}, Acabados, MateriasPrimas, MaoDeObra, Maquinas;
};

class TFRel_Formulas : public report::Report {
public:
    TFRel_Formulas(const report::DadosEmpresa& empresa, const producao::ImpressaoFormula& formula);
    report::MemoryDataSource Ordem{{QStringLiteral("Formula")}}, Diretos, MaoDeObra, MateriasPrimas, Produtos;
};

class TFRel_NecessidadeProducao2 : public report::Report {
public:
    TFRel_NecessidadeProducao2(const report::DadosEmpresa& empresa, const producao::ImpressaoNecessidade& dados);
    report::MemoryDataSource Ordem{{QStringLiteral("Titulo")}}, Produtos, MateriasPrimas;
};

class TFRel_ProgramacaoProducao : public report::Report {
public:
    TFRel_ProgramacaoProducao(const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim,
                              const QList<producao::LinhaProgramacao>& linhas);
    report::MemoryDataSource Linhas;
};

// "Parâmetros" of the control maps of a period: "Inicial", "Final",
// "Executar"; one preview per order, in the production window's order.
class TFPar_Transformacao291 : public QDialog {
    Q_OBJECT
public:
    TFPar_Transformacao291(db::Database& banco, db::Database& cadastros, const QString& ordem, QWidget* pai = nullptr);
    QDateEdit* DTPInicio = nullptr;
    QDateEdit* DTPFinal = nullptr;
    QPushButton* BitBtn1 = nullptr;
    producao::MostrarLayout mostrar;
    void Executar();

private:
    db::Database& m_banco;
    db::Database& m_cadastros;
    QString m_ordem;
};
