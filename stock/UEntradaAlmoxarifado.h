#pragma once
// "Entrada em almoxarifado": a supplier's delivery to the warehouse. The
// head (`EntradaAlmoxarifado`) above its lines (`EstoqueAlmoxarifado`
// rows of type "Entrada") and its payable forecasts (`Orcamento`, creator
// "A"); a list of the entries below. The rules are in stock/Almoxarifado.h;
// this window gathers what the clerk typed, calls them and shows the result.
// The purchase-order confirmation opens it on the entry it created
// (MostrarEntradaConfirmada).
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
class LocalizarPor;
class ModeloEdicao;
}

class TFEntradaAlmoxarifado : public QWidget {
    Q_OBJECT
public:
    explicit TFEntradaAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFEntradaAlmoxarifado() override;

    db::Table TEntrada, TItens, TPrevisoes;
    db::Table TFornecedoresLista, TTransportadoresLista, TDespesasLista, TFaturadoresLista, TCFOPLista,
        TProdutosLista, TGruposDespesasLista;

    QLabel* LTotal = nullptr;
    ui::GradeEdicao* DBGItens = nullptr;
    ui::GradeEdicao* DBGPrevisoes = nullptr;
    ui::DBGrid* DBGEntradas = nullptr;
    ui::DBNavigator* DBNavegacao = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;   // insert, edit, post, cancel
    ui::LocalizarPor* Localizar = nullptr;
    ui::DBEdit* DBEData = nullptr;
    ui::DBEdit* DBEDocumento = nullptr;
    QPushButton* BCancelar = nullptr;

    // The entry total (a real number) shown in LTotal, or "Cancelado em ".
    Currency TotalizarEntrada();
    // Cancels the current entry ("Cancelar venda").
    void Cancelamento();
    // Forecast generation, then the cost update when a price changed.
    void GerarPrevisoes();
    void AtualizarCusto();
    // The navigator's actions.
    void Incluir();
    bool Gravar();
    void CancelarEdicao();
    // F2: the item picker into the current line.
    void ProdutosClick();
    void BComprovanteClick();
    void BAutorizacaoClick();
    void BNotaFiscalClick();
    void BProdutosClick();
    void BNaturezasClick();
    // The purchase-order confirmation: order by key, the last entry, its
    // forecasts and the cost question.
    void MostrarEntradaConfirmada();

    bool PrecoAlterado() const { return m_precoAlterado; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(class QCloseEvent* e) override;

private:
    void montar();
    void atualizarTudo();
    // Posts the line being typed (drops an empty appended one).
    bool fecharLinha();
    QString chave() const;
    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte, m_fonteItens, m_fontePrevisoes;
    ui::ModeloEdicao* m_modeloItens = nullptr;
    ui::ModeloEdicao* m_modeloPrevisoes = nullptr;
    QList<QWidget*> m_campos;
    bool m_precoAlterado = false;
    bool m_linhasMexidas = false;
    // What the head held when its edit began.
    QString m_documentoAnterior, m_fornecedorAnterior, m_erAnterior;
    QDate m_dataAnterior;
    bool m_lembrado = false;
};

namespace almoxarifado {
inline const QString JanelaEntrada = QStringLiteral("TFEntradaAlmoxarifado");
// Registers the warehouse windows: the entry, the items register and picker, the sectors.
void RegistrarJanelasAlmoxarifado();
}

extern TFEntradaAlmoxarifado* FEntradaAlmoxarifado;
