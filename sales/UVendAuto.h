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
#include "sales/JanelaBalcao.h"

#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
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

class TFVendaAuto : public sales::JanelaBalcao {
    Q_OBJECT
public:
    explicit TFVendaAuto(db::Database& banco, QWidget* pai = nullptr);
    ~TFVendaAuto() override;

    // Client
    QComboBox* ECliente = nullptr;
    QPushButton* BitBtn1 = nullptr;          // "Cadastrar"
    ui::GradeEdicao* DBGClientes = nullptr;
    // Seller
    QLineEdit *EVendedor = nullptr, *ENomeVendedor = nullptr, *EComissao = nullptr;
    // Price consultation
    QLineEdit *ELocProduto = nullptr, *ELocPreco = nullptr, *ELocDescricao = nullptr, *MEstoque = nullptr;
    // Line entry
    QLineEdit *AEQuantidade = nullptr, *EProduto = nullptr;
    QCheckBox *CBDesconto = nullptr, *CBCancelamento = nullptr;
    QListWidget *MReferencia = nullptr, *MVenda = nullptr, *MQuantidade = nullptr, *MValor = nullptr;
    QLineEdit* ETotal = nullptr;
    // Payments (the others are the counter windows' own)
    QDateEdit* EVencimento = nullptr;   // first due date: typed as every date box, today to begin with
    QLineEdit *EPagamento = nullptr, *ETroco = nullptr;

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
    // Leaving the client name: the first client whose name begins with the
    // text becomes the sale's client and its whole name is shown; false
    // (after "Cliente não cadastrado") when none does.
    bool EClienteExit();
    void EClienteEnter();
    void BitBtn1Click();
    void DBGClientesExit();
    void EVendedorExit();
    void EProdutoEnter();
    void ELocProdutoEnter();
    void ELocProdutoExit();
    void Produtos1Click();
    void Pendencia1Click();
    bool EDesconto1Exit() override;
    bool EDesconto2Exit() override;
    bool EComissaoExit();
    formato::CampoNumero dominioDe(const QLineEdit* e) const override;
    bool EParcelasExit() override;
    // Clears the client choice (every activation does).
    void FormActivate();

protected:
    // The window of `ECF.Tipo` 7 (TFVendaAuto4) shares this one's handlers.
    TFVendaAuto(db::Database& banco, int tipo, QWidget* pai);
    const int m_tipo = 1;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    bool escolherCliente(const QString& nome);
    void camposPagamento(bool editaveis) override;
    void reiniciar();
    void mostrarTotal();
    void mostrarPago() override;
    void encerrar() override;
    void fechamentoRecusado() override;
    // After another workstation changed the sale: its lines and total read again.
    void atualizarAposRecusa();
    // What the receipt shows is read before the closing clears the sale: its
    // lines as sold, the seller and client shown, the payments.
    void prepararCupom(const sales::CounterSale::Encerramento& e);
    sales::DadosCupom m_cupom;
    void mostrarEncerramento(const sales::CounterSale::ResultadoEncerramento& r);

    db::Table m_clientesPorNome;       // the client list of ECliente, by name
    db::DatasetModel* m_modeloNomes = nullptr;
    db::Table m_clientesGrade;         // the client grid's rows, by name
    ui::ModeloEdicao* m_modeloClientes = nullptr;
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
