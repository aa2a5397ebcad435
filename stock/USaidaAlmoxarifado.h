#pragma once
// "Saída em almoxarifado": consumables taken out of the warehouse to a
// sector. The head (`SaidaAlmoxarifado`) above its lines
// (`EstoqueAlmoxarifado` rows of type "Saída", negative quantities valued
// at the items' cost) and a list of the exits below. The rules are in
// stock/AlmoxarifadoDocumentos.h.
#include "platform/db/Table.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace ui {
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBNavigator;
class FonteDados;
class GradeEdicao;
class LocalizarPor;
class ModeloEdicao;
}
class TFSetores;

class TFSaidaAlmoxarifado : public QWidget {
    Q_OBJECT
public:
    explicit TFSaidaAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFSaidaAlmoxarifado() override;

    db::Table TSaida, TItens, TProdutosLista, TSetoresLista;

    QLabel* LTotal = nullptr;
    ui::GradeEdicao* DBGItens = nullptr;
    ui::DBGrid* DBGSaidas = nullptr;
    ui::DBNavigator* DBNavegacao = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::LocalizarPor* Localizar = nullptr;
    ui::DBEdit* DBEData = nullptr;
    ui::DBEdit* DBEDocumento = nullptr;
    ui::DBLookupComboBox* DBLCBSetor = nullptr;
    QPushButton* BCancelar = nullptr;

    // The exit total shown in LTotal (or "Cancelado em ").
    Currency TotalizarSaida();
    // Cancels the current exit ("Cancelar venda").
    void Cancelamento();
    void Incluir();
    bool Gravar();
    void CancelarEdicao();
    void ProdutosClick();
    void BComprovanteClick();
    void BProdutosClick();
    void BSetoresClick();
    QString Chave() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(class QCloseEvent* e) override;

private:
    void montar();
    void atualizarTudo();
    bool fecharLinha();
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte;
    ui::ModeloEdicao* m_modeloItens = nullptr;
    QPointer<TFSetores> m_setores;
};

namespace almoxarifado {
inline const QString JanelaSaida = QStringLiteral("TFSaidaAlmoxarifado");
}
