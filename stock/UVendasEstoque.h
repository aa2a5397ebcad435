#pragma once
// "Consulta de vendas / estoque", model 01: one row per active product with
// its code, references, description, application, standard price, the
// prices of the price table's filled titles, stock and packing (or
// location). The group and supplier filters work on the rows in memory;
// the products register is never written. "Preço filiais" (F2) shows the
// product's stock in every branch.
#include "platform/db/Database.h"
#include "stock/ModeloVendasEstoque.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFVendasEstoque : public QWidget {
    Q_OBJECT
public:
    explicit TFVendasEstoque(db::Database& banco, QWidget* pai = nullptr);
    ~TFVendasEstoque() override;

    QPushButton* SBLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QPushButton* SBGrupo = nullptr;
    QPushButton* SBFornecedor = nullptr;
    QLabel* LGrupo = nullptr;
    QLabel* LFornecedor = nullptr;
    QTableView* DBGrid1 = nullptr;
    vendasestoque::ModeloConsulta* Modelo = nullptr;
    vendasestoque::Modo ModoAtual = vendasestoque::Modo::Codigo;
    vendasestoque::TabelaPrecos Tabela;
    std::optional<QString> Grupo, Fornecedor;

    void SBLocalizarClick();
    void ELocalizarEnter();
    void SBGrupoClick(bool pressionado);
    void SBFornecedorClick(bool pressionado);
    void PrecoFiliaisClick();
    // Shows the product rows through the filters, in the mode's order.
    void Mostrar();
    int LinhaAtual() const;

private:
    db::Database& m_banco;
    QList<vendasestoque::Produto> m_todos;       // the product table
    QList<vendasestoque::Produto> m_aplicacao;   // the "Aplicação" query
    bool m_porAplicacao = false;
};
