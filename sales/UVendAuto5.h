#pragma once
// "PDV" of `ECF.Tipo` 4, 5 and 6: the counter window with a client panel. The
// cashier finds the client by CPF or name (or registers it on the spot),
// keys product, sellers, price and quantity line by line into a grid of the
// sale's lines, takes the payments and closes the sale or leaves it pending.
// Prices, floor, commissions and credit limit are sales/VendaBalcao5's rules;
// payments and closing CounterSale's with VarianteDoTipo.
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "sales/Comprovantes.h"
#include "sales/CounterSale.h"
#include "sales/JanelaBalcao.h"
#include "sales/VendaBalcao5.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {
class DBEdit;
class DBGrid;
class DBNavigator;
class FonteDados;
}

class TFVendaAuto5 : public sales::JanelaBalcao {
    Q_OBJECT
public:
    // `tipo`: `ECF.Tipo` ("5" prints the receipt; "4" and "6" print nothing).
    TFVendaAuto5(db::Database& banco, int tipo, QWidget* pai = nullptr);
    ~TFVendaAuto5() override;

    // Client panel
    QGroupBox* GBCliente = nullptr;
    QLineEdit* ECPF = nullptr;
    ui::DBEdit *DBEdit1 = nullptr, *ECliente = nullptr, *DBEdit10 = nullptr, *DBEdit11 = nullptr, *DBEdit8 = nullptr,
               *DBEdit4 = nullptr, *DBEdit5 = nullptr, *DBEdit7 = nullptr, *DBEdit6 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QLineEdit* ELocalizar = nullptr;
    // Sale and line
    QLineEdit *EPedido = nullptr, *EChave = nullptr, *EProduto = nullptr, *EDescricaoProduto = nullptr;
    QComboBox *CBVendedor = nullptr, *CBVendedor02 = nullptr;
    QLineEdit *EComissao = nullptr, *EComissao2 = nullptr;
    QCheckBox *CBDesconto = nullptr, *CBTroca = nullptr;
    QLineEdit *EQuantidade = nullptr, *MPreco = nullptr, *MEstoque = nullptr;
    ui::DBGrid* DBGEstoque = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    QLabel *ETotal = nullptr, *EPagamento = nullptr, *ETroco = nullptr;
    // Payments (the others are the counter windows' own)
    QDateEdit* EVencimento = nullptr;
    QToolButton *SBCancelaVenda = nullptr, *SBCancelaCupom = nullptr, *SBReducaoZ = nullptr, *SBLeituraX = nullptr;
    QAction* Fechar1 = nullptr;

    // Windows this one opens modally; tests replace them.
    static std::function<QString()> LocalizarProduto;
    // "Recebimento Faturado" over the instalments just written, for the
    // receipt value `valor` and the fee `taxa`.
    static std::function<void(db::Database&, const QList<qint64>& ids, double taxa, Currency valor)> MostrarRecFaturado;

    // ---- handlers
    void ELocalizarChange();
    void DBGrid1CellClick();
    bool ECPFExit();
    void SairDoPainel();
    void EProdutoEnter();
    void EDescricaoProdutoExit();
    void CBVendedorExit();
    void CBVendedor02Exit();
    bool EComissaoExit(QLineEdit* campo);
    void CBDescontoClick();
    bool MPrecoExit();
    void EQuantidadeEnter();
    void ExcluirLinha();
    void SBCancelaVendaClick();
    void Pendencia1Click();
    void Produtos1Click();
    bool EDesconto1Exit() override;
    bool EDesconto2Exit() override;
    bool EParcelasExit() override;
    void SBLeituraXClick();
    void SBReducaoZClick();
    void SBCancelaCupomClick();

    // The stock shown: as it stood when the window opened.
    const QHash<QString, double>& EstoqueAbertura() const { return m_estoque; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void prepararLinha();
    void limparValores();
    void camposPagamento(bool editaveis) override;
    void mostrarTotal();
    void mostrarPago() override;
    // After another workstation changed the sale: its lines and total read again.
    void atualizarAposRecusa();
    void abrirLinhas();
    void encerrar() override;
    void concluirEncerramento(const sales::CounterSale::ResultadoEncerramento& r, const sales::DadosCupom& d);
    // The receipt of the sale being closed, its items as they stand.
    sales::DadosCupom cupomDaVenda(const sales::CounterSale::Encerramento& e);
    std::optional<sales::VendedorBalcao> vendedorPorNome(const QString& nome) const;
    double comissaoDoCliente();

    const int m_tipo;
    db::Table m_clientes;
    db::Query m_linhas;
    ui::FonteDados* m_fonteClientes = nullptr;
    ui::FonteDados* m_fonteLinhas = nullptr;
    QList<sales::VendedorBalcao> m_vendedores;
    QHash<QString, double> m_estoque;
    std::optional<sales::ProdutoBalcao5> m_produto;
    Currency m_precoLista;
    double m_percentualCliente = 0;
    bool m_novoCliente = false;
    bool m_cadastrandoProduto = false;
    bool m_noPainel = false;
    bool m_posicionada = false;
};
