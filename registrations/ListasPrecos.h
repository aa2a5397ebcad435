#pragma once
// The price lists of the price table window: six report layouts and two
// Word documents. Each list reads the products of the window's selection
// (the parts it takes over, as conditions on the tables it reads), their
// stock from the stock sums of the core, and the price table header.
#include "platform/db/MemoryDataset.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"
#include "registrations/RegrasTabelaPrecos.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace registrations {

// Hints of the nine buttons of "Relatórios", in their order.
const QStringList& BotoesListasPrecos();

enum class ListaPrecos { SimplesI, SimplesII, Completa, Total, Continua, Promocao };

struct CabecalhoListas {
    std::array<QString, 6> titulos;
    std::array<std::optional<double>, 6> percentuais;
    QDateTime inicio, final;
};
CabecalhoListas LerCabecalhoListas(db::Dataset& tabelaPrecos);

struct ContextoListas {
    db::Database* banco = nullptr;
    SelecaoTabela selecao;
    CabecalhoListas cabecalho;
};

struct OpcoesLista {
    bool mostrarZerado = true;
    bool precoEspecial = false;   // "completa": prices from the special price
    bool mostrarEstoque = true;   // "completa" with profile 244
};

// The rows of a list: the products it selects, in its order, with their
// group description and stock, zero-stock products left out when asked.
// Columns: Produto, Descricao, Grupo, DescricaoGrupo, Preco_Tabela, Grosso,
// Custo (money), Margem, QtdVolumes, Estoque, Volumes (float), Unidade,
// Embalagem, Servico, Aplicacao, Referencia.
std::unique_ptr<db::MemoryDataset> LinhasLista(db::Database& banco, ListaPrecos lista, const SelecaoTabela& s,
                                               const OpcoesLista& o);

// The layout of a list over its rows (kept by the caller while it lives).
std::unique_ptr<report::Report> CriarLista(ListaPrecos lista, db::MemoryDataset& linhas, const ContextoListas& ctx,
                                           const OpcoesLista& o, const report::DadosEmpresa& empresa);

// ---- Word lists
enum class ModeloWord { ModI, ModII };
// The paragraphs of a Word list (title first) and its number of columns.
struct DocumentoLista {
    QList<QPair<QString, double>> paragrafos;   // text with tabs, font size
    int colunas = 5;
};
DocumentoLista MontarDocumentoWord(db::Database& banco, ModeloWord m, const SelecaoTabela& s, bool mostrarZerado,
                                   bool mostrarPreco, const QString& razaoSocial);
// Where the Word lists are saved: the working folder, under these names.
QString ArquivoListaWord(ModeloWord m);
// Opens a written document with the desktop's application; tests replace it.
extern std::function<void(const QString& arquivo)> AbrirDocumentoWord;

// The button `indice` (0..8) of "Relatórios": asks its questions, builds
// the list and shows its preview (or writes and opens the document).
void AbrirListaPrecos(int indice, const ContextoListas& ctx, QWidget* pai);

}
