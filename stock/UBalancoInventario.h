#pragma once
// "Inventário de almoxarifado": a physical count of warehouse items at a
// date (`BalancoFisicoAlmoxarifado` and its counted lines in
// `BalancoProdutosAlmoxarifado`). Executing it writes one "Balanço" row per
// counted item that brings the stock at the date to the count. The rules
// are in stock/AlmoxarifadoDocumentos.h.
#include "platform/db/Table.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace ui {
class DBEdit;
class DBGrid;
class DBNavigator;
class FonteDados;
class GradeEdicao;
class ModeloEdicao;
class Navegador;
}

class TFBalancoInventario : public QWidget {
    Q_OBJECT
public:
    explicit TFBalancoInventario(db::Database& banco, QWidget* pai = nullptr);
    ~TFBalancoInventario() override;

    db::Table TInventario, TLinhas, TProdutosLista;

    ui::DBNavigator* DBNavegacao = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::Navegador* NavLinhas = nullptr;
    ui::GradeEdicao* DBGLinhas = nullptr;
    ui::DBGrid* DBGInventarios = nullptr;
    ui::DBEdit* DBEData = nullptr;
    QLabel* PExecutado = nullptr;
    QLabel* LAlteracao = nullptr;
    QLabel* LCustoTotal = nullptr;
    QPushButton* BExecutar = nullptr;

    void Incluir();
    bool Gravar();
    // The edit of the head dropped; a new inventory given up (nothing
    // counted in it) is deleted.
    void CancelarEdicao();
    void Excluir();
    void BExecutarClick();
    void BImprimirClick();
    void ProdutosClick();
    QString Chave() const;
    bool Executado() const;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    void montar();
    void atualizarTudo();
    bool fecharLinha();
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte;
    ui::ModeloEdicao* m_modeloLinhas = nullptr;
    // The inventory "Incluir" made, until its head is first saved.
    QString m_novoNaoGravado;
};

namespace almoxarifado {
inline const QString JanelaInventario = QStringLiteral("TFBalancoInventario");
}
