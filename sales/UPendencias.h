#pragma once
// "Fechar pendência": the pending lines of one client with their total, the
// receipts the client will pay, and the four endings of the pending order
// (closing into titles, checkout, sales document, invoice). The rules live
// in sales/Pendencias; the handlers gather the lines and show the results.
#include "platform/db/Table.h"
#include "sales/NotaPendencia.h"
#include "sales/Pendencias.h"

#include <QWidget>
#include <functional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {
class GradeEdicao;
class ModeloEdicao;
class Navegador;
}

class TFPendencias : public QWidget {
    Q_OBJECT
public:
    TFPendencias(db::Database& banco, const QString& cliente, QWidget* pai = nullptr);
    ~TFPendencias() override;
    // The database the window works on (the invoice layouts read it).
    db::Database& Banco() const { return m_banco; }

    // The window's state; the invoice printing reads it.
    sales::EstadoPendencia Estado;
    sales::ClientePendencia Cliente;

    db::Table QEstoque, QCAR, TFaturadores;

    QLineEdit *ENome = nullptr, *ETipo = nullptr, *EDocumento = nullptr, *EPedido = nullptr;
    QLabel* ETotal = nullptr;
    QToolButton *SBEncerrar = nullptr, *SBPendenciaParcial = nullptr, *SBDesconto = nullptr, *SBNumerarNF = nullptr,
                *SBNF = nullptr, *SBCheckout = nullptr, *SBVendas = nullptr, *SBFiltrar = nullptr;
    QDateEdit *DTPInicio = nullptr, *DTPFinal = nullptr;
    ui::GradeEdicao *DBGEstoque = nullptr, *DBGCAReceber = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;

    // The payment method chosen for "Enviar para vendas": nullopt when the
    // dialog was closed without "Executar" (tests replace it).
    static std::function<std::optional<QString>(db::Database&)> EscolherRecebimento;
    // Today (tests fix it).
    static std::function<QDate()> Hoje;
    // The text printer of the invoices (tests give a file path).
    static std::function<QString()> PortaNF;
    // Profile 15 prints the invoice on the fiscal layout, which app/ wires;
    // while it is empty that profile shows the not-available message and
    // numbers nothing.
    static std::function<void(TFPendencias&, const sales::DadosNF14P&)> ImprimirNF14P;

    // ---- handlers
    void SBEncerrarClick();
    void SBPendenciaParcialClick();
    void SBNumerarNFClick();
    void SBNFClick();
    void SBCheckoutClick();
    void SBVendasClick();
    void SBFiltrarClick();
    // `Chave2` of the lines selected in the grid.
    QList<qint64> LinhasSelecionadas() const;
    // The lines an ending acts on: the selected ones in partial mode, else every listed one.
    QList<qint64> LinhasDaAcao() const;
    sales::FiltroPendencia Filtro() const;
    void MostrarTotal();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void montar();
    void eventos();
    void reabrirLinhas();
    // After another workstation changed the lines: the grid, the receipts
    // and the total read again.
    void atualizarAposRecusa();
    bool gravarRecebimento();
    // The line being typed, posted when the lines grid is left.
    void gravarLinha();
    void imprimirNotaB(const sales::NumeracaoNota& n, bool iss, bool parcial);

    db::Database& m_banco;
    ui::ModeloEdicao* m_modeloLinhas = nullptr;
    ui::ModeloEdicao* m_modeloCAR = nullptr;
    // After the invoice of profile 14 the window lists only the lines it marked.
    bool m_soMarcadas = false;
};

namespace sales {
// Registers "FechamentoPendencia" (client lookup, then the window) and "TFFaturamento".
void RegistrarPendencias();
inline const QStringList ComandosPendencias = {QStringLiteral("FechamentoPendencia"), QStringLiteral("TFFaturamento")};
}
