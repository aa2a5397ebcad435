#pragma once
// "Consulta de vendas / estoque", model 02: the product list with its
// figures (stock, reservations, available, supplier orders, production),
// the search cycle, the group and supplier filters, the similar-products
// view and the popup of drill-down lists. Only reads.
#include "platform/db/Database.h"
#include "platform/db/NamedConnections.h"
#include "stock/ModeloVendasEstoque.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vendasestoque {
// A code and its description, as the choosers give them.
struct Escolha {
    QString codigo, descricao;
};
// The group chooser (TFGrupos2) and the supplier chooser (TFFornecedores2);
// nullopt when the user gave up. Tests replace them.
extern std::function<std::optional<Escolha>(db::Database&)> EscolherGrupo;
extern std::function<std::optional<Escolha>(db::Database&)> EscolherFornecedor;
// The workstation's named connections the branch window reads.
extern std::function<const db::NamedConnections&()> ConexoesFiliais;
// Opens a registered window by name (photo, variant grid) or says it is not
// available.
void AbrirJanelaRegistrada(const QString& nome);

// The search button and edit and the two filter toggles with their labels,
// as both models show them (the caller lays them out).
struct BarraConsulta {
    QPushButton* SBLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QPushButton* SBGrupo = nullptr;
    QPushButton* SBFornecedor = nullptr;
    QLabel* LGrupo = nullptr;
    QLabel* LFornecedor = nullptr;
};
BarraConsulta CriarBarraConsulta(QWidget* pai, Modelo modelo);
// A filter toggle pressed or released: pressed asks `escolher` (a refusal
// releases the button and returns false), released clears the filter; the
// label shows the choice or "Todos".
bool AlternarFiltro(QPushButton* botao, QLabel* rotulo, bool pressionado, std::optional<QString>& filtro,
                    const std::function<std::optional<Escolha>(db::Database&)>& escolher, db::Database& banco);
}

class TFVendasEstoque2 : public QWidget {
    Q_OBJECT
public:
    explicit TFVendasEstoque2(db::Database& banco, QWidget* pai = nullptr);
    ~TFVendasEstoque2() override;

    inline static const QString Titulo = QStringLiteral("Consulta de vendas / estoque");
    inline static const QString TituloSimilares = QStringLiteral("Consulta de vendas / estoque (produtos similares)");

    QPushButton* SBLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QPushButton* SBGrupo = nullptr;
    QPushButton* SBFornecedor = nullptr;
    QLabel* LGrupo = nullptr;
    QLabel* LFornecedor = nullptr;
    QTableView* DBGrid1 = nullptr;
    vendasestoque::ModeloConsulta* Modelo = nullptr;
    vendasestoque::Busca Busca;

    void Executar();                 // runs the product query of Busca
    void SBLocalizarClick();
    void ELocalizarEnter();
    void SBGrupoClick(bool pressionado);
    void SBFornecedorClick(bool pressionado);
    void ProdutosSimilaresClick();
    void ListarReservasClick();
    void ListarPedidosClick();
    void ListarLotesClick();
    void ListarProducoesClick();
    void ComprasProdutoClick();
    void VendasProdutoClick();
    void ArmazensClick();
    void EstoqueFiliaisClick();
    void AplicacaoProdutoClick();
    void MargensClick();
    void FotoProdutoClick();
    void GradeProdutosClick();

    int LinhaAtual() const;
    const vendasestoque::Produto* ProdutoAtual() const;
    void IrPara(int linha);
    QAction* Acao(const QString& nome) const;

private:
    db::Database& m_banco;
    QString m_lembrado;   // product remembered by the similar view
};

namespace vendasestoque {
// Registers "VendasEstoque": model 01 when the logged-in user's
// `VendasEstoque` is 0, else model 02.
void RegistrarJanelas();
}
