#pragma once
// Production planning windows: "Necessidade de producao" (finished products
// typed, exploded into the raw materials they need) and "Programação de
// produção" (the products to make, and their orders created).
#include "platform/db/MemoryDataset.h"
#include "platform/db/Table.h"
#include "stock/NecessidadeProducao.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

namespace report { class Report; }
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui {
class DBGrid;
class FonteDados;
class GradeEdicao;
}

class TFNecessidadeProducao : public QDialog {
    Q_OBJECT
public:
    TFNecessidadeProducao(db::Database& banco, db::Database& cadastros, QWidget* pai = nullptr);
    ~TFNecessidadeProducao() override;

    db::Table TNecessidade, TProdutos;
    ui::GradeEdicao* DBGrid1 = nullptr;
    QPushButton* BLimpar = nullptr;
    QPushButton* BImprimir = nullptr;
    const QString Execucao;

    void LimparClick();
    // "Imprimir relatório": the requirement printout, previewed.
    void ImprimirClick();
    std::function<void(report::Report&)> mostrar;   // tests replace the preview

private:
    db::Database& m_banco;
};

class TFProgramacaoProducao : public QWidget {
    Q_OBJECT
public:
    TFProgramacaoProducao(db::Database& banco, db::Database& cadastros, QWidget* pai = nullptr);
    ~TFProgramacaoProducao() override;

    db::MemoryDataset TResultado;
    QDateEdit* DTPInicial = nullptr;
    QDateEdit* DTPFinal = nullptr;
    QLineEdit* ESeguranca = nullptr;
    QComboBox* CBSuperGrupo = nullptr;
    QPushButton* BExecutar = nullptr;
    QPushButton* BAlterarData = nullptr;
    QPushButton* BProducao = nullptr;
    QPushButton* BComprovante = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QList<producao::LinhaProgramacao> Linhas;
    const QString Execucao;

    void ExecutarProcessoClick();
    // Ctrl+P on the current row; `resposta` stands for the question in tests.
    void AlterarQuantidadeClick();
    void ExecutarProducaoClick();
    // "Imprimir comprovante": the schedule printout of the rows shown.
    void ComprovanteClick();
    std::function<void(report::Report&)> mostrar;   // tests replace the preview
    // Reads the run's rows again and shows them; the cursor on `produto`.
    void Mostrar(const QString& produto = {});

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
    db::Database& m_cadastros;
    std::unique_ptr<ui::FonteDados> m_fonte;
    QStringList m_superGrupos;   // codes, in the order of the drop-down after "Todos"
    bool m_posicionada = false;
};

namespace producao {
// Registers "TFNecessidadeProducao" and "TFProgramacaoProducao".
void RegistrarPlanejamento();
}
