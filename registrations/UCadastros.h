#pragma once
#include <optional>
// The registrations window: nine tabs over the register datasets of the
// shared data module (clients, suppliers, products, services, drivers,
// bank operations, internal current accounts, chart of accounts, payment
// methods), each with its browse and movement navigators, search box,
// grid and bound fields. The window owns no table: the datasets, their
// codes, defaults and checks are the data module's; what is the window's
// own is the keyboard handling, the rights per tab and the handlers of the
// clients and internal current accounts.
#include "core/Direitos.h"
#include "platform/ui/ControlesDados.h"
#include "registrations/RegrasClientes.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QTabWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;
class QGroupBox;
class QMenu;

namespace registrations {

// Where the window finds the register datasets by their component names
// ("TClientes", "TGruposClientes" ...): the shared data module unless a
// source was set (tests give tables of their own). A name it does not know
// gives nullptr and the controls bound to it stay empty.
using FonteDatasets = std::function<db::Dataset*(const QString& nome)>;
void DefinirFonteDatasets(FonteDatasets f);
db::Dataset* DatasetCadastro(const QString& nome);

}

class TFCadastros : public QWidget {
    Q_OBJECT
public:
    // `abrirProdutos`: the window opens on the products page (the menu's
    // Cadastros > "Produtos").
    explicit TFCadastros(QWidget* parent = nullptr, bool abrirProdutos = false);
    ~TFCadastros() override;

    // One tab's furniture.
    struct Aba {
        QWidget* pagina = nullptr;
        ui::FonteDados* fonte = nullptr;
        ui::DBNavigator* navegacao = nullptr;    // first, prior, next, last
        ui::DBNavigator* movimento = nullptr;    // insert, delete, edit
        ui::DBNavigator* gravacao = nullptr;     // post, cancel
        QLineEdit* busca = nullptr;
        QPushButton* ordem = nullptr;                       // search-order button (or none: radio buttons)
        QList<QPair<QString, QString>> ordens;              // caption, index field
        ui::DBGrid* grade = nullptr;
        Direito direito = Direito::CadClientes;
        QString dataset;
    };
    enum { Clientes, Fornecedores, Produtos, Servicos, Vendedores, Operacoes, CCorrente, Despesas, Faturadores };

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    Aba& aba(int i) { return m_abas[size_t(i)]; }

    // A control of the window by its name ("DBENome", "SBLocalizar" ...).
    template <class T = QWidget>
    T* Controle(const QString& nome) const { return findChild<T*>(nome); }

    // Handlers.
    void FormCreate();
    void PageControl1Change(int novo);
    void BuscaChange(int aba, const QString& texto);
    void OrdemClick(int aba);
    void DBECGCExit();
    void DBECGCEnter();
    // Suppliers tab: the tax-number check on leaving `CGC`.
    void DBEForCGCEnter();
    void DBEForCGCExit();
    void SpeedButton9Click();
    void SpeedButton11Click();
    void Produtos1Click();
    // "Foto do produto" (button SBFoto, Ctrl+F): the current product's photo.
    void FotoProdutoClick();
    // "Transferir clientes": every client of the current seller goes to
    // the seller picked in TFVendedores; the clients dataset is closed.
    void SpeedButton23Click();
    // Products tab: the search by reference (Enter in the search box with
    // "Localizar por: Referência"), the EAN-13 digit (Ctrl+A), the stock
    // count (Ctrl+T; `contado` asked when not given), the duplicate-code
    // check on leaving the code, the default price from the ideal one.
    void PesquisaReferencia(const QString& texto);
    void CalcularDigitoEAN13();
    void AlterarEstoque(std::optional<QString> contado = std::nullopt);
    void DBEProdutoExit();
    void DBEPreco_TabelaExit();
    void DBLCProdFornecedorEnter();
    void GravarProdutoClick();
    void DBEReferenciaExit();
    void GradeEnter(ui::DBGrid* g);
    // The product picked for the special-price grid goes into its current
    // row (a new row on the blank last line), the focus to the quantity.
    void ProdutoEscolhido(const QString& codigo);
    bool GradeProdutosClienteComFoco() const { return m_gradeProdutosClienteComFoco; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    const bool m_abrirProdutos;
    void montar();
    void montarClientes();
    void montarCCorrente();
    void montarFornecedores();
    void montarProdutos();
    void montarServicos();
    void montarVendedores();
    void montarOperacoes();
    void montarDespesas();
    void montarFaturadores();
    void montarMenu();
    Aba& montarAba(int i, const QString& legenda, const QString& dataset, Direito direito,
                   const QList<QPair<QString, QString>>& ordens, const QList<ui::DBGrid::Coluna>& grade,
                   bool autoEdit = false);
    // The "Fórmula de produção" buttons: the formula of the current product
    // (`servico` false) or service.
    void formulaDeProducao(QWidget* botao, bool servico);
    QWidget* botaoJanela(QWidget* pai, const QString& nome, const QString& dica, const QString& janela,
                         const QString& texto = {});
    void aplicarDireitos();
    void aplicarPerfil();
    // The tax-number mask of the tab's `CGC` box (clients or suppliers) as
    // the register's rule gives it for the row being typed.
    void aplicarMascaraCGC(int i);
    // The city list of tab `i` is open to choice only once the row has a state.
    void cidadeDaUF(int i, const QString& nomeUF, const QString& nomeCidade);
    void FormClose();
    QString produtoAnterior() const;

    std::array<Aba, 9> m_abas;
    int m_abaAnterior = 0;
    bool m_gradeProdutosClienteComFoco = false;
    bool m_fechado = false;
    QString m_produtoAnterior;
    QString m_cgcAnterior;
    QMenu* PopupMenu1 = nullptr;
};

namespace registrations {
// Registers the windows of this subsystem in the command registry.
void RegistrarJanelas();
}
