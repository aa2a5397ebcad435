#pragma once
// The grid model of both consultation models: the product rows of the last
// search and their figures, summed for the rows of one screen at a time
// (a block of rows is summed the first time a view asks for one of them).
// Row colours: "Grade" P in fuchsia; otherwise red when the available
// quantity is 0 or below.
#include "platform/db/Database.h"
#include "stock/VendasEstoque.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

namespace vendasestoque {

enum class Coluna {
    Produto, Referencia, Descricao, Aplicacao, Localizacao, Embalagem, Unidade, Volumes, Estoque, Reservas,
    Saldo, Pedidos, Producao, Preco, UVenda, Varejo, Cartao, PrecoTabela   // PrecoTabela: model 01's tables
};

struct ColunaGrade {
    Coluna coluna;
    QString titulo;
    int largura = 80;
    int tabela = 0;   // PrecoTabela: 0..5
};

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloConsulta(db::Database& banco, QObject* pai = nullptr);

    void DefinirColunas(const QList<ColunaGrade>& colunas);
    void DefinirProdutos(QList<Produto> produtos);
    void DefinirTabela(const TabelaPrecos& t) { m_tabela = t; }
    const QList<Produto>& Produtos() const { return m_produtos; }
    const QList<ColunaGrade>& Colunas() const { return m_colunas; }
    // The figures of a row (summing its block when needed).
    Figuras FigurasDe(int linha) const;
    // Colouring on or off (model 01 shows plain text).
    bool Colorir = true;

    int rowCount(const QModelIndex& = {}) const override { return int(m_produtos.size()); }
    int columnCount(const QModelIndex& = {}) const override { return int(m_colunas.size()); }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    static constexpr int Bloco = 100;

private:
    void somarBloco(int bloco) const;

    db::Database& m_banco;
    QList<Produto> m_produtos;
    QList<ColunaGrade> m_colunas;
    TabelaPrecos m_tabela;
    mutable QHash<QString, Figuras> m_figuras;
    mutable QSet<int> m_blocos;
};

}
