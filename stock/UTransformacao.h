#pragma once
// "Produção": production orders, their labour and machine lines and their
// stock rows (raw materials taken, products made). One window at a time
// (janelas::Aberta("TFTransformacao")). The rules live in RegrasProducao; this window gathers
// what the clerk typed and shows the result.
#include "platform/db/MemoryDataset.h"
#include "platform/db/Table.h"
#include "stock/RegrasProducao.h"

#include <QWidget>
#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace report { class Report; }

namespace ui {
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class DBNavigator;
class FonteDados;
class GradeEdicao;
class LocalizarPor;
}

class TFTransformacao : public QWidget {
    Q_OBJECT
public:
    TFTransformacao(db::Database& banco, db::Database& cadastros, QWidget* pai = nullptr);
    ~TFTransformacao() override;

    db::Table TProducao, TProducaoFuncionarios, TProducaoMaquinas, TProdutosLista, TDescricoes, TFuncionariosLista,
        TMaquinasLista;
    // The order's stock rows, one dataset per side, written through the rules.
    db::MemoryDataset TMateriaPrima, TProdutoAcabado;

    ui::DBNavigator* DBNavigator1 = nullptr;
    ui::LocalizarPor* Localizar = nullptr;
    QDateEdit* DTPData = nullptr;
    QLabel* LCancelado = nullptr;
    ui::GradeEdicao* DBGFuncionarios = nullptr;
    ui::GradeEdicao* DBGMaquinas = nullptr;
    ui::GradeEdicao* DBGMateriaPrima = nullptr;
    ui::GradeEdicao* DBGProdutoAcabado = nullptr;
    QToolButton* SBCancelar = nullptr;
    QToolButton* SBProduzir = nullptr;
    QToolButton* SBBloquear = nullptr;
    QToolButton* SBCadastroProcessos = nullptr;
    QToolButton* SBCalcularCusto = nullptr;

    // ---- handlers
    void Incluir();
    void Alterar();
    bool GravarCabecalho();
    void CancelarCabecalho();
    void ProduzirClick();
    void BloquearClick();
    // "Mapa para controle", "Mapa de resultado" (the requisition under
    // profile switch 6) and Ctrl+A, the control maps of a period.
    void MapaControleClick();
    void MapaResultadoClick();
    void IntervaloMapaControleClick();
    // How the maps are shown (tests replace the preview).
    std::function<void(report::Report&)> mostrarLayout;
    // "Calcular custo para esta produção".
    void CalcularCustoClick();
    void CancelarProducaoClick();
    void LiberarMateriaPrimaClick();
    void LiberarProdutoAcabadoClick();
    // "Lote" (Ctrl+L) on the current raw-material row: the lot dialog.
    void LoteClick();
    // "Necessidade de produção": the requirement dialog.
    void NecessidadeClick();
    // Leaving "Lote" or "Rend." of an order being typed proposes its lot
    // when `InventarioLote` is "Sim" and the lot is empty.
    void ProporLote();
    bool InventarioLote = false;
    void ProdutosClick();   // F2
    void ServicosClick();   // F3
    // Reads the current order's rows and shows its state.
    void MostrarOrdem();
    QString OrdemAtual() const;

    // Which section had the focus last: where F2 and F3 put the code.
    enum class Secao { Cabecalho, MateriaPrima, ProdutoAcabado } UltimaSecao = Secao::Cabecalho;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void montarGrades();
    void prepararLinhas(db::MemoryDataset& ds, producao::Lado lado);
    void carregarLinhas();
    void aplicarEstado();
    void escolherCodigo(const QString& janela);
    bool acao(const std::function<void()>& f);
    bool postarCabecalhoSeEditando();
    producao::LinhaProducao linhaDe(db::Dataset& ds) const;
    void gravarNaLinha(db::Dataset& ds, const producao::LinhaProducao& l);
    db::Database& m_banco;
    db::Database& m_cadastros;
    producao::RegrasProducao m_regras;
    // The order as the window last showed it (its state banner and buttons):
    // the actions act on that, and are refused when it changed meanwhile.
    producao::Ordem m_ordemMostrada;
    std::optional<producao::Ordem> mostrada(const QString& ordem) const;
    std::unique_ptr<ui::FonteDados> m_fonte;
    bool m_carregando = false;
    bool m_regra = false;          // a rule is writing fields: their changes run no rule
    bool m_excluindo = false;      // the window's own deletes ask nothing
    bool m_fechada = false;
    bool m_posicionada = false;
    QList<QWidget*> m_camposCabecalho;
    QList<QWidget*> m_acoes;
};

namespace producao {
// Registers "TFTransformacao" (Ações > "Produção"; one window at a time).
void RegistrarProducao();
}
