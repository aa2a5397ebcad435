#pragma once
// The small registers beside the registrations window: one modal grid
// window over one table, told apart by a configuration (columns, the
// "Localizar" box, where Enter goes past the last column, a Sim/Não column,
// a double click that picks the row). The data module's dataset events give
// the codes, stamps and the deletion question; the windows only edit.
#include "platform/base/Exact.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/GradeEdicao.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace db { class Table; }

struct ConfiguracaoCadastroPequeno {
    QString objeto;                       // object name of the window
    QString titulo;                       // caption
    QList<ui::ColunaEdicao> colunas;
    QString campoCodigo;                  // "Localizar" by "Código" uses it; empty: no box
    bool localizar = false;
    QString colunaFoco;                   // where the grid goes when it gets the focus
    QString colunaInclusao;               // where "+" leaves the cursor (empty: colunaFoco)
    enum Fim { Fica, ProximaLinha, NovaLinha } fim = Fica;   // Enter past the last column
    QString colunaVolta;                  // first column on the next row (ProximaLinha, NovaLinha)
    QString colunaSimNao;                 // S writes "Sim", N "Não"
    bool simNaoEngoleOutras = false;      // other keys swallowed in that column
    bool editaSozinho = true;             // typing starts the edit
    bool abreFecha = false;               // opens the dataset on creation, closes it on closing
    int largura = 520, altura = 380;
};

class JanelaCadastroPequeno : public QDialog {
    Q_OBJECT
public:
    JanelaCadastroPequeno(db::Dataset& ds, ConfiguracaoCadastroPequeno cfg, QWidget* pai = nullptr);
    // Over a table of the window's own, which goes with the window.
    JanelaCadastroPequeno(std::unique_ptr<db::Dataset> propria, ConfiguracaoCadastroPequeno cfg, QWidget* pai = nullptr);
    ~JanelaCadastroPequeno() override;

    db::Dataset& Dados() const { return m_ds; }
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QRadioButton* RBCodigo = nullptr;
    QRadioButton* RBDescricao = nullptr;

    // The "Localizar" box: index by code or description, exact key search.
    void OrdenarPor(bool porCodigo);
    void Localizar(const QString& texto);
    // Recalls the grid to the dataset's current row.
    void Seguir();
    // Double click on a row (set by the members that pick a row).
    std::function<void()> AoEscolher;

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // Before the dataset is closed (the discount window's own rule).
    virtual void AntesDeFechar();
    QVBoxLayout* Layout = nullptr;
    ConfiguracaoCadastroPequeno Cfg;

private:
    void montar();
    std::unique_ptr<db::Dataset> m_propria;
    db::Dataset& m_ds;
    bool m_fechado = false;
};

// "Contatos - clientes": the contacts of the current client; a double click
// names the contact in the client's `Contato`.
class TFContatosClientes : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFContatosClientes(QWidget* pai = nullptr);
};

class TFContatosFornecedores : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFContatosFornecedores(QWidget* pai = nullptr);
};

class TFSuperGruposProdutos : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFSuperGruposProdutos(QWidget* pai = nullptr);
    void BitBtn1Click();   // "Comissionamento sobre desconto"
};

// "Descontos": the discount commissions of the current product supergroup,
// on a table of its own.
class TFDescontosSupergrupo : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFDescontosSupergrupo(const QString& supergrupo, QWidget* pai = nullptr);

protected:
    void AntesDeFechar() override;
};

class TFGrupoClientes : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFGrupoClientes(QWidget* pai = nullptr);
};

class TFAreasCliente : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFAreasCliente(QWidget* pai = nullptr);
};

class TFGrupoFornecedor : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFGrupoFornecedor(QWidget* pai = nullptr);
};

class TFSuperGruposDespesas : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFSuperGruposDespesas(QWidget* pai = nullptr);
};

// "Centro de custos": edited through three boxes above a read-only grid.
class TFGruposDespesas : public QDialog {
    Q_OBJECT
public:
    explicit TFGruposDespesas(QWidget* pai = nullptr);
    ~TFGruposDespesas() override;
    void SpeedButton1Click();   // "Cadastro de Supergrupos"
    void SBImprimirClick();     // "Visualizar impressão"
    void done(int r) override;
    class QTableView* DBGrid1 = nullptr;

private:
    bool eventFilter(QObject* o, QEvent* e) override;
};


struct VendedorEscolhido {
    QString codigo;
    Exact descontoMaximo;   // a percentage, as stored
};

// Seller picker "Parâmetros": the names of the active sellers; "Executar"
// answers the seller's code and DescontoMaximo.
class TFVendedores : public QDialog, public ui::ComResultado<VendedorEscolhido> {
    Q_OBJECT
public:
    explicit TFVendedores(QWidget* pai = nullptr);
    class QComboBox* ComboBox1 = nullptr;
    void BitBtn1Click();   // "Executar"
};

namespace registrations {
// Every client of seller `origem` goes to seller `destino` (one statement).
// Returns the clients moved. Throws db::Error.
int TransferirClientes(db::Database& banco, const QString& origem, const QString& destino);
}
