#pragma once
#include <functional>
// Transfers between branches: the branch chooser TFFiliais ("Parâmetros")
// and one transfer window class with a direction (TFTransferenciasEntrada,
// TFTransferenciaSaida). Heads and rows live in the `Filial` database;
// products are read in the main one.
#include "platform/db/Table.h"
#include "platform/ui/Escolha.h"
#include "stock/Transferencias.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// Resultado(): the chosen branch's code; nothing while none was chosen.
class TFFiliais : public QDialog, public ui::ComResultado<QString> {
    Q_OBJECT
public:
    explicit TFFiliais(db::Database& banco, QWidget* pai = nullptr);
    QComboBox* CBFilial = nullptr;
    // Keeps the chosen branch's code as the answer and closes.
    void Executar();

private:
    QStringList m_codigos;
};

namespace report { class Report; }
namespace ui {
class GradeEdicao;
class ModeloEdicao;
}

class TFTransferencia : public QDialog {
    Q_OBJECT
public:
    TFTransferencia(db::Database& filial, db::Database& cadastros, transferencia::Direcao d, QString filialCodigo,
                    QWidget* pai = nullptr);
    ~TFTransferencia() override;

    QListWidget* LCabecalhos = nullptr;
    QLabel* LChave = nullptr;
    QLabel* LData = nullptr;
    QLabel* LUsuario = nullptr;
    // The products of the current head: the pending rows of `Estoque` in
    // `Filial`, their descriptions read in the main database.
    db::Table TProdutos, TLinhas;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;

    void NovoCabecalho();
    // Posts the row being typed through the row rules (a new row left
    // untouched is dropped); false when the rules refused it (the row stays
    // as typed).
    bool GravarLinhaAtual();
    void ConfirmarClick();
    void ExcluirClick();
    void ImprimirClick();
    // Where the receipt goes; unset: straight to the printer (tests hand
    // the layout over instead).
    std::function<void(report::Report&)> AoImprimir;
    QString ChaveAtual() const;
    void CarregarCabecalhos(const QString& selecionar = {});

protected:
    // Esc drops the row being typed; with none, the window closes.
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostrarLinhas();
    bool fimDaLinha(int linha);
    db::Database& m_filial;
    db::Database& m_cadastros;
    transferencia::Direcao m_direcao;
    QString m_filialCodigo;
    QString m_chaveMostrada;
};

namespace transferencia {
// Registers the routines "TransferenciaEntrada" and "TransferenciaSaida".
void RegistrarRotinas();
}
