#pragma once
// "Produtos para almoxarifado": the warehouse item register (modal), its
// printout "Produtos do almoxarifado", and "Localizar produtos", the item
// picker of the warehouse documents (it answers the code chosen).
#include "platform/db/Table.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Escolha.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QTableView;

namespace ui {
class DBEdit;
class DBGrid;
class DBNavigator;
class FonteDados;
class LocalizarPor;
}

class TFProdutosAlmoxarifado : public QDialog {
    Q_OBJECT
public:
    explicit TFProdutosAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFProdutosAlmoxarifado() override;

    db::Table TProdutos, TFornecedoresLista, TGruposLista, TDespesasLista;
    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    ui::DBEdit* DBEProduto = nullptr;
    ui::DBEdit* DBEDescricao = nullptr;
    ui::LocalizarPor* Localizar = nullptr;

    // The navigator's insert: the next code (or, under profile switch 3,
    // the code field to type it).
    void Incluir();
    void SBImprimirClick();   // "Visualizar impressão"
    void BGruposClick();      // "Cadastro de grupos"

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte;
    QList<QWidget*> m_campos;
};

// "Produtos do almoxarifado": code, description, supplier name and cost of
// every item, in the register's order.
class TFRel_ProdutosAlmoxarifado : public report::Report {
public:
    explicit TFRel_ProdutosAlmoxarifado(const report::DadosEmpresa& empresa);
    report::MemoryDataSource Itens;
};

class TFProdutosAlmoxar : public QDialog, public ui::ComResultado<ui::Escolha> {
    Q_OBJECT
public:
    explicit TFProdutosAlmoxar(db::Database& banco, QWidget* pai = nullptr);
    ~TFProdutosAlmoxar() override;

    db::Table TProdutos;
    QLineEdit* EDescricao = nullptr;
    QLineEdit* ECodigo = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    // Stores the current row's code and closes.
    void Escolher();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buscar(const QString& indice, const QString& texto);
    std::unique_ptr<ui::FonteDados> m_fonte;
};

namespace almoxarifado {
inline const QString JanelaProdutos = QStringLiteral("TFProdutosAlmoxarifado");
inline const QString JanelaLocalizarProdutos = QStringLiteral("TFProdutosAlmoxar");
// Shows the picker and returns the code chosen (empty: none).
QString EscolherItem(db::Database& banco, QWidget* pai = nullptr);
}
