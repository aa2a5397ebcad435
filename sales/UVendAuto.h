#pragma once
// "PDV": the counter-sale window. The cashier names the seller and,
// optionally, the client, keys product codes with quantities, may give one
// discount, enters money, cheques and receipt types and closes the sale, or
// leaves it pending on the client's current account (F10). The rules live in
// sales::CounterSale; the handlers gather the fields, call them and show the
// results.
#include "platform/db/Table.h"
#include "sales/Comprovantes.h"
#include "sales/CounterSale.h"

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;
class QPushButton;

namespace db {
class DatasetModel;
}
namespace ui {
class GradeEdicao;
class ModeloEdicao;
}

class TFVendaAuto : public QWidget {
    Q_OBJECT
public:
    explicit TFVendaAuto(db::Database& banco, QWidget* pai = nullptr);
    ~TFVendaAuto() override;

    sales::CounterSale Venda;

    // Client
    QComboBox* ECliente = nullptr;
    QPushButton* BitBtn1 = nullptr;          // "Cadastrar"
    ui::GradeEdicao* DBGClientes = nullptr;
    // Seller
    QLineEdit *EVendedor = nullptr, *ENomeVendedor = nullptr, *EComissao = nullptr;
    QToolButton* SBBaixa = nullptr;
    // Price consultation
    QLineEdit *ELocProduto = nullptr, *ELocPreco = nullptr, *ELocDescricao = nullptr, *MEstoque = nullptr;
    // Line entry
    QLineEdit *AEQuantidade = nullptr, *EProduto = nullptr;
    QCheckBox *CBDesconto = nullptr, *CBCancelamento = nullptr;
    QListWidget *MReferencia = nullptr, *MVenda = nullptr, *MQuantidade = nullptr, *MValor = nullptr;
    QLineEdit* ETotal = nullptr;
    // Payments
    QLineEdit *EDesconto1 = nullptr, *EDesconto2 = nullptr, *EDinheiro = nullptr, *ECheque = nullptr;
    QLineEdit *EFaturador = nullptr, *ENomeFaturador = nullptr, *EFaturadorValor = nullptr, *EVencimento = nullptr,
              *EParcelas = nullptr;
    QLineEdit *EPagamento = nullptr, *ETroco = nullptr;
    // Menu items (F2, F10, F11 hidden, F12)
    QAction *Produtos1 = nullptr, *Pendencia1 = nullptr, *Recebimento1 = nullptr, *Impressao1 = nullptr;

    // Windows this one opens modally; tests replace them.
    // The product lookup: the code chosen (empty: none).
    static std::function<QString()> LocalizarProduto;
    // The instalment dialog over the rows just written.
    static std::function<void(db::Database&, const QList<qint64>& ids, double taxa)> MostrarRecFaturado;
    // The instalment dialog of the type-7 window (TFRecFaturado4).
    static std::function<void(db::Database&, const QList<qint64>& ids, double taxa)> MostrarRecFaturado4;
    // The receipt of a closed sale (nothing until the receipts are built).
    // Prints the receipt of a sale just closed (kind "2": the pending
    // receipt); false when it did not go out (the error was shown).
    static std::function<bool(db::Database&, const sales::CounterSale::ResultadoEncerramento&, const sales::DadosCupom&)>
        ImprimirCupom;

    // ---- handlers
    void EClienteChange();
    void BitBtn1Click();
    void DBGClientesExit();
    void EVendedorExit();
    void EProdutoEnter();
    void ELocProdutoEnter();
    void ELocProdutoExit();
    void Produtos1Click();
    void Recebimento1Click();
    void Impressao1Click();
    void Pendencia1Click();
    void EDesconto1Enter();
    bool EDesconto1Exit();
    void EDesconto2Enter();
    bool EDesconto2Exit();
    void EDinheiroEnter();
    bool EDinheiroExit();
    void EChequeEnter();
    bool EChequeExit();
    void EComissaoExit();
    void EFaturadorEnter();
    void EFaturadorValorExit();
    void EVencimentoExit();
    bool EParcelasExit();
    void SBBaixaClick();
    // Clears the client choice (every activation does).
    void FormActivate();

protected:
    // The window of `ECF.Tipo` 7 (TFVendaAuto4) shares this one's handlers.
    TFVendaAuto(db::Database& banco, int tipo, QWidget* pai);
    const int m_tipo = 1;

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void escolherCliente(const QString& nome);
    void camposPagamento(bool editaveis);
    void reiniciar();
    void mostrarTotal();
    void mostrarPago();
    void encerrar();
    // After another workstation changed the sale: its lines and total read again.
    void atualizarAposRecusa();
    void lerItensCupom();
    QList<sales::ItemComprovante> m_itensCupom;
    void mostrarEncerramento(const sales::CounterSale::ResultadoEncerramento& r, const sales::CounterSale::Encerramento& e);
    // The value of a money or number field, or an error dialog and nullopt.
    std::optional<Currency> valorCampo(QLineEdit* e);
    void filtrarCampo(QLineEdit* e, bool vazioZero);

    db::Database& m_banco;
    db::Table m_clientesPorNome;       // the client list of ECliente, by name
    db::DatasetModel* m_modeloNomes = nullptr;
    db::Table m_clientesGrade;         // the client grid's rows, by name
    ui::ModeloEdicao* m_modeloClientes = nullptr;
    sales::FaturadorBalcao m_faturador;   // the payment method last found
    bool m_saindo = false;                // a handler is putting the focus back
    bool m_posicionada = false;
};

namespace sales {
// Registers "TFVendaAuto" and "PDV" (the main menu's counter command, which
// opens the counter window the settings row chooses) in the command registry.
void RegistrarVendaBalcao();
inline const QStringList ComandosVendaBalcao = {QStringLiteral("TFVendaAuto"), QStringLiteral("PDV"),
                                                QStringLiteral("TFVendaAuto4"), QStringLiteral("TFVendaAuto5"),
                                                QStringLiteral("TFCancelarPDV")};
// "TFVendaAuto5" and "TFCancelarPDV" (UVendAuto5.cpp).
void RegistrarVendaBalcao5();
}
