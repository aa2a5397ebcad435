/*
 * Serves the product rows of a search to a Qt table view and sums their stock figures lazily.
 * Setting a new product list empties the figure cache; after that, the first cell or colour that
 * needs a figure runs one query for its whole block of 100 rows, and later requests are answered
 * from the hash. The cache is mutable because views read through const methods, so painting a cell
 * can reach the database.
 */
#include "stock/ModeloVendasEstoque.h"

#include "platform/format/Formato.h"

#include <QColor>
#include <QLocale>

namespace vendasestoque {

ModeloConsulta::ModeloConsulta(db::Database& banco, QObject* pai) : QAbstractTableModel(pai), m_banco(banco) {}

// Figures are cached by product, not by column, so new columns leave the sums already made valid.
void ModeloConsulta::DefinirColunas(const QList<ColunaGrade>& colunas)
{
    beginResetModel();
    m_colunas = colunas;
    endResetModel();
}

void ModeloConsulta::DefinirProdutos(QList<Produto> produtos)
{
    beginResetModel();
    m_produtos = std::move(produtos);
    // Both caches must be emptied together: a block still marked as summed after its figures are
    // gone would show 0.
    m_figuras.clear();
    m_blocos.clear();
    endResetModel();
}

void ModeloConsulta::somarBloco(int bloco) const
{
    if (m_blocos.contains(bloco)) return;
    // Marked before the query runs, so a block whose query fails is not tried again at each
    // repaint.
    m_blocos.insert(bloco);
    QStringList codigos;
    // Block 2 starts at row 200; with 250 products it ends at 250 instead of 300.
    const int fim = std::min(int(m_produtos.size()), (bloco + 1) * Bloco);
    for (int i = bloco * Bloco; i < fim; ++i) codigos << m_produtos.at(i).produto;
    try {
        const QHash<QString, Figuras> f = FigurasProdutos(m_banco, codigos);
        for (auto i = f.cbegin(); i != f.cend(); ++i) m_figuras.insert(i.key(), i.value());
    } catch (const db::Error&) {
        // The rows show 0; the next search sums again.
    }
}

Figuras ModeloConsulta::FigurasDe(int linha) const
{
    if (linha < 0 || linha >= m_produtos.size()) return {};
    somarBloco(linha / Bloco);
    return m_figuras.value(m_produtos.at(linha).produto);
}

namespace {
QString moedaMVE(Currency c) { return formato::FormatFloat(QStringLiteral("#,##0.00"), c); }
}

QVariant ModeloConsulta::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.row() >= m_produtos.size() || i.column() >= m_colunas.size()) return {};
    const Produto& p = m_produtos.at(i.row());
    const ColunaGrade& c = m_colunas.at(i.column());
    if (role == Qt::ForegroundRole) {
        if (!Colorir) return {};
        // Tested before the balance, so a row of this grade stays magenta even with nothing
        // available, and its colour needs no query.
        if (p.grade == u"P") return QColor(Qt::magenta);
        if (FigurasDe(i.row()).saldo() <= 0) return QColor(Qt::red);
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        switch (c.coluna) {
        case Coluna::Volumes: case Coluna::Estoque: case Coluna::Reservas: case Coluna::Saldo: case Coluna::Pedidos:
        case Coluna::Producao: case Coluna::Preco: case Coluna::Varejo: case Coluna::Cartao: case Coluna::PrecoTabela:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (c.coluna) {
    case Coluna::Produto: return p.produto;
    case Coluna::Referencia: return p.referencia;
    case Coluna::Descricao: return p.descricao;
    case Coluna::Aplicacao: return p.aplicacao;
    case Coluna::Localizacao: return p.localizacao;
    case Coluna::Embalagem: return p.embalagem;
    case Coluna::Unidade: return p.unidade;
    case Coluna::Volumes: return TextoQuantidade(FigurasDe(i.row()).volumes);
    case Coluna::Estoque: return TextoQuantidade(FigurasDe(i.row()).estoque);
    case Coluna::Reservas: return TextoQuantidade(FigurasDe(i.row()).reservas);
    case Coluna::Saldo: return TextoQuantidade(FigurasDe(i.row()).saldo());
    case Coluna::Pedidos: return TextoQuantidade(FigurasDe(i.row()).previsoes);
    case Coluna::Producao: return TextoQuantidade(FigurasDe(i.row()).emProducao);
    case Coluna::Preco:
    case Coluna::Varejo: return moedaMVE(p.precoTabela);
    case Coluna::Cartao: return moedaMVE(p.cartao());
    case Coluna::UVenda: return p.uvenda.isValid() ? formato::DataBR(p.uvenda.date()) : QString();
    case Coluna::PrecoTabela: return moedaMVE(m_tabela.preco(p, c.tabela));
    }
    return {};
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && secao >= 0 && secao < m_colunas.size())
        return m_colunas.at(secao).titulo;
    // Row headers, other roles and sections out of range get Qt's default answer.
    return QAbstractTableModel::headerData(secao, o, role);
}

}
