#pragma once
// "Tabela de preços": the header of the price lists (six titles,
// surcharges and commissions, the validity period) over an editable grid of
// the price-table products with cost, margin, ideal, list and special
// prices and the six derived prices. Buttons narrow the grid (kind, group
// or supergroup, supplier, code range, description search); whatever the
// grid lists is what the bulk price changes change and what the price
// lists print.
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/GradeEdicao.h"
#include "registrations/RegrasTabelaPrecos.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QMenu;

namespace registrations {

// The grid of the price table: Enter walks Margem -> Pr. normal ->
// Pr. desconto -> Pr. normal of the next row.
class GradeTabelaPrecos : public ui::GradeEdicao {
    Q_OBJECT
public:
    using ui::GradeEdicao::GradeEdicao;
    void EnterTabela();
    // Enter past the last row's special price: posts that row.
    std::function<void()> GravarUltima;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
};

}

class TFTabelaPrecos : public QWidget {
    Q_OBJECT
public:
    // `banco`: the window's own database (null: the named database
    // "DNTabelaPrecos"); `principal`: where history, audit rows and bulk
    // changes go (null: "Ravavozov").
    explicit TFTabelaPrecos(db::Database* banco = nullptr, db::Database* principal = nullptr, QWidget* pai = nullptr);
    ~TFTabelaPrecos() override;

    // Pickers: each gives its choice; tests replace them.
    static std::function<std::optional<ui::Escolha>()> MostrarGrupos, MostrarSuperGrupos, MostrarFornecedores;

    bool Aberta() const { return m_aberta; }
    std::unique_ptr<db::Table> TTabelaPrecos, TGrupos, QProdutos;
    ui::FonteDados* DSTabelaPrecos = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;
    QPushButton* BLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QLineEdit* EValor = nullptr;
    QToolButton *BBCustoPercentual = nullptr, *BBPrecoPercentual = nullptr, *BBPrecoValor = nullptr,
                *BBMoedaEstrangeira = nullptr;
    QComboBox* CBTipo = nullptr;
    QLineEdit *ECodInicial = nullptr, *ECodFinal = nullptr;
    QToolButton* BBIntervalo = nullptr;
    QLabel* LGrupo = nullptr;
    QLineEdit* EGrupo = nullptr;
    QToolButton* BBGrupo = nullptr;
    QToolButton* BBAlterarGrupo = nullptr;
    QLineEdit* EFornecedor = nullptr;
    QToolButton* BBFornecedor = nullptr;
    QList<QToolButton*> BotoesRelatorios;
    ui::ModeloEdicao* Modelo = nullptr;
    registrations::GradeTabelaPrecos* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    const registrations::SelecaoTabela& Selecao() const { return m_selecao; }
    bool SomenteConsulta() const { return m_somenteConsulta; }
    const QStringList& Marcados() const { return m_marcados; }

    // Handlers.
    void BLocalizarClick();
    void ELocalizarChange(const QString& texto);
    void ELocalizarEnter();
    void BBIntervaloClick(bool pressionado);
    void CodigoIntervaloChange();
    void CBTipoChange(int indice);
    void BBGrupoClick(bool pressionado);
    void BBAlterarGrupoClick();
    void BBFornecedorClick(bool pressionado);
    enum class Alteracao { CustoPercentual, PrecoPercentual, PrecoValor, MoedaEstrangeira };
    void AlterarPrecos(Alteracao a);
    void AtualizarPeloIdealClick();
    void ImportarTabelaClick();
    void RelatorioClick(int indice);
    // The close questions and steps; false keeps the window open.
    bool PodeFechar();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void montar();
    void abrir();
    void reabrirGrade();
    void lerGrade();
    bool gravarLinhaGrade();
    void liberarGrupo();
    void refazerMarcas();
    void calcular(db::Dataset& d);
    bool gravarPendentes(bool cabecalho);
    db::Database* m_banco = nullptr;
    db::Database* m_principal = nullptr;
    registrations::SelecaoTabela m_selecao;
    QStringList m_marcados;
    bool m_aberta = false;
    bool m_somenteConsulta = false;
    bool m_podeAlterarPreco = true;
    bool m_perfil76 = false;
    bool m_postandoEdicao = false;
    bool m_ajustada = false;
    bool m_fechada = false;
    Currency m_precoAnterior, m_custoAnterior;
    bool m_precoAnteriorNulo = false, m_custoAnteriorNulo = false;
};

namespace registrations {
// Registers "TFTabelaPrecos" and declares the tables this window owns.
void RegistrarTabelaPrecos();
}
