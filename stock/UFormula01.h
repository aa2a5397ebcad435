#pragma once
// "Fórmula": the production formula of one product or service: its
// labour, machines, raw materials and products made; and "Cadastro de
// processos", the machines register it opens.
#include "platform/db/Table.h"
#include "registrations/CadastrosPequenos.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace report { class Report; }
class QComboBox;
class QLabel;
class QPushButton;

namespace ui {
class FonteDados;
class GradeEdicao;
}

// The machines (processes): the key "001", "002" ... is taken when a new
// row is posted; a row without description stays in edit with a message.
class TFCadastroMaquinas : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFCadastroMaquinas(db::Database& banco, QWidget* pai = nullptr);
    // Posts the row being typed (the new one with its key); false when refused.
    bool Gravar();

protected:
    void AntesDeFechar() override;

private:
    db::Database& m_banco;
};

class TFFormula01 : public QDialog {
    Q_OBJECT
public:
    // The formula head `transformacao`; `servico`: it belongs to a service
    // (no level box).
    TFFormula01(db::Database& banco, db::Database& cadastros, const QString& transformacao, bool servico,
                QWidget* pai = nullptr);
    ~TFFormula01() override;

    db::Table TTransformacao, TFormulacao1, TFormulacao2, TFormulaFuncionarios, TFormulaMaquinas,
        TTransformacaoCustoDireto, TProdutosLista, TFuncionariosLista, TMaquinasLista;
    QLabel* LQuantidadeSaida = nullptr;
    QComboBox* CBProducao = nullptr;
    ui::GradeEdicao* DBGFuncionarios = nullptr;
    ui::GradeEdicao* DBGMaquinas = nullptr;
    ui::GradeEdicao* DBGMateriaPrima = nullptr;   // ENSA "2"
    ui::GradeEdicao* DBGProdutos = nullptr;       // ENSA "1"
    QPushButton* BCadastroProcessos = nullptr;
    QPushButton* BImprimirFormula = nullptr;

    // F2: the product lookup into the focused line grid.
    void ProdutosClick();
    // The level box chose an entry: written and posted at once.
    void CBProducaoChange(int indice);
    // The products grid lost the focus: the percentages must total 100.
    bool VerificarPercentual();
    void AtualizarTotal();
    // "Imprimir fórmula": the stored formula's printout, previewed.
    void ImprimirFormulaClick();
    std::function<void(report::Report&)> mostrar;   // tests replace the preview
    void done(int r) override;

    // Which grid F2 serves (set on focus).
    QWidget* GradeProduto = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar(bool servico);
    db::Database& m_banco;
    QString m_chave;
    bool m_servico;
    bool m_fechado = false;
    bool m_verificando = false;
    std::unique_ptr<ui::FonteDados> m_fonte;
};

namespace producao {
// Registers "TFFormula01" (the registrations window's "Fórmula de
// produção" buttons: the current product, or with the option
// comandos::OpcaoServico the current service).
void RegistrarFormula();
// The head of the formula of `produto`, created (with `manipulacao`) when
// it has none, in one transaction with the formula key.
QString AbrirOuCriarFormula(db::Database& banco, const QString& produto, const QString& manipulacao);
}
