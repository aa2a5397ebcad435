#pragma once
#include <functional>
// Transfers between branches: the branch chooser TFFiliais ("Parâmetros")
// and one transfer window class with a direction (TFTransferenciasEntrada,
// TFTransferenciaSaida). Heads and rows live in the `Filial` database;
// products are read in the main one.
#include "stock/Emprestimos.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class TFFiliais : public QDialog {
    Q_OBJECT
public:
    explicit TFFiliais(db::Database& banco, QWidget* pai = nullptr);
    QComboBox* CBFilial = nullptr;
    // Stores the chosen branch's code in FilialSelecionada and closes.
    void Executar();

private:
    QStringList m_codigos;
};

namespace report { class Report; }

class TFTransferencia : public QDialog {
    Q_OBJECT
public:
    TFTransferencia(db::Database& filial, db::Database& cadastros, transferencia::Direcao d, QString filialCodigo,
                    QWidget* pai = nullptr);

    QListWidget* LCabecalhos = nullptr;
    QLabel* LChave = nullptr;
    QLabel* LData = nullptr;
    QLabel* LUsuario = nullptr;
    QTableWidget* Linhas = nullptr;
    QLineEdit* EProduto = nullptr;
    QDoubleSpinBox* EQuantidade = nullptr;

    void NovoCabecalho();
    // Adds the typed product row to the current head; false when refused.
    bool IncluirLinha();
    void ConfirmarClick();
    void ExcluirClick();
    void ImprimirClick();
    // Where the receipt goes; unset: straight to the printer (tests hand
    // the layout over instead).
    std::function<void(report::Report&)> AoImprimir;
    QString ChaveAtual() const;
    void CarregarCabecalhos(const QString& selecionar = {});

private:
    void mostrarLinhas();
    db::Database& m_filial;
    db::Database& m_cadastros;
    transferencia::Direcao m_direcao;
    QString m_filialCodigo;
};

namespace transferencia {
// Registers the routines "TransferenciaEntrada" and "TransferenciaSaida".
void RegistrarRotinas();
}
