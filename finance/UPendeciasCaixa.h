#pragma once
// "Pendências de conciliação": items the books or the bank still lack,
// typed in an editable grid, filtered by operation, and posted into the
// cash book on a chosen date ("Inserir pendência no caixa"), with the date
// dialog TFConfData.
#include "platform/db/Table.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaParametros.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;

// "Parâmetros": "Data da conciliação" (today), "OK" and "Cancelar".
// Resultado(): the date when "OK" was pressed.
class TFConfData : public ui::JanelaParametros, public ui::ComResultado<QDate> {
    Q_OBJECT
public:
    explicit TFConfData(QWidget* parent = nullptr);
    QDateEdit* DTPData;
    QPushButton *BBOk, *BBCancelar;
};

class TFPendeciasCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFPendeciasCaixa(db::Database& banco, QWidget* parent = nullptr);
    ~TFPendeciasCaixa() override;

    db::Table TPendencias, TOperacoes, TCCorrente, TDespesas;

    // ---- handlers
    void CBOperacoesChange();              // the operation filter
    void BBInserirClick();                 // "Inserir pendência no caixa"
    // Typing in the C / D column: "D" or "C" (either case); other keys do nothing.
    void DigitarTipo(const QString& tecla);

    // The date dialog (tests answer at once).
    std::function<std::optional<QDate>()> PedirData;

    QComboBox* CBOperacoes = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QPushButton* BBInserir = nullptr;
    ui::ModeloEdicao* Modelo() const { return m_modelo.get(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void modoGrade();
    db::Database& m_banco;
    std::unique_ptr<ui::ModeloEdicao> m_modelo;
};
