#pragma once
// The cash book window "Caixa": the grid of `Caixa` with its search orders
// and filters, the entry boxes of one row, cancelling, removing the
// account, reconciliation marks, the counter-entry and the receipt, and
// the doors to the cheque and reconciliation windows. The handlers keep
// their names; the rules they call live in RegrasCaixa.
#include "finance/RegrasCaixa.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace report { class Report; }
namespace ui { class LocalizarPor; }

class TFLan_Caixa : public QWidget {
    Q_OBJECT
public:
    explicit TFLan_Caixa(db::Database& banco, QWidget* parent = nullptr);
    ~TFLan_Caixa() override;

    // The cash book and its lookups; the reconciliation windows post into TCaixa.
    finance::TabelaCaixa TCaixa;
    db::Table TOperacoes, TCCorrente, TDespesas, TGruposDespesas, TTiposCaixa;

    // ---- handlers
    void FormCreate();
    void SBFiltroClick();          // filter by operation (also a change of CBOperacoes)
    void SBFiltrarClick();         // filter by period (also a change of either date)
    void SBConciliacaoClick();     // rows not reconciled
    void SBConciliarClick();       // mark or clear the reconciliation
    void SpeedButton5Click();      // "Cancelar lançamento"
    void SpeedButton2Click();      // "Retirar despesa"
    void SpeedButton1Click();      // "Emitir recibo"
    void ER1Click();               // Ctrl+E
    void Lanarcontrapartida1Click();   // Ctrl+P
    void SBChequeClick();          // "Imprimir cheque"
    void SBCopiaClick();           // "Imprimir cópia de cheque"
    // Posts the row being typed (the navigator's post); false when refused.
    bool Gravar();
    // The keys of the rows selected in the grid.
    QList<qint64> Selecionados() const;

    // How a prepared layout is shown (tests replace the modal preview).
    std::function<void(report::Report&)> MostrarRelatorio;
    // How the cheque copy is printed without preview (tests record it).
    std::function<bool(report::Report&, const QString& impressora, int copias)> ImprimirSemPrevia;

    // Controls by name, for tests and the screenshots.
    ui::DBGrid* DBGCaixa = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::DBNavigator* DBNavigator9 = nullptr;
    ui::LocalizarPor* Localizar = nullptr;
    QComboBox* CBOperacoes = nullptr;
    QToolButton *SBFiltro = nullptr, *SBFiltrar = nullptr, *SBConciliacao = nullptr, *SBConciliar = nullptr;
    QDateEdit *DTPInicio = nullptr, *DTPFinal = nullptr, *DTPMovimento = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QWidget* Controle(const QString& nome) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montarDatasets();
    void montarTela();
    void regrasCampos();
    void aplicarFiltros();
    void habilitarCampos();
    void abrirPeloRegistro(const QString& nome);
    bool acao(const std::function<void()>& f);

    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_dsCaixa;
    QList<QWidget*> m_entrada;   // the entry boxes in tab order
    bool m_posicionada = false;
    QString m_ultimoNominal;   // the copy's payee starts from the last one typed
    finance::FiltrosCaixa m_filtros;   // the filters in force
};

namespace finance {
// Registers "TFLan_Caixa" (MDI child) in the command registry.
void RegistrarJanelas();
}
