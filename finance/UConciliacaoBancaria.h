#pragma once
// "Conciliação automática": the statement import window, its match by hand
// and the insertion of statement lines, with the posting dialog
// "Parâmetros" (TFConfConciliacao). The rules live in ConciliacaoBancaria.
#include "finance/ConciliacaoBancaria.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaParametros.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

// Posts one statement line (or its complement) into the cash book: the
// account, cost centre and internal current account are chosen, each list
// starting with "Vazio" (nothing chosen). "OK" builds the row and hands it
// to `postar`, the whole action of the caller in one transaction (the row
// alone when none is given); it stays open when the cash book's rule
// refused, and closes without posting when another workstation changed
// what the action acts on (Alterado()).
class TFConfConciliacao : public ui::JanelaParametros {
    Q_OBJECT
public:
    using Postar = std::function<bool(const finance::conciliacao::LancamentoConciliacao&)>;
    TFConfConciliacao(db::Database& banco, const finance::conciliacao::LinhaConciliacao& linha, Currency valor,
                      const QString& operacao, Postar postar = {}, QWidget* parent = nullptr);

    QComboBox *CBPlanoContas, *CBCentroCustos, *CBCCorrente;
    QPushButton *BBOk, *BBCancelar;
    void BBOkClick();
    // Whether "OK" posted the row.
    bool Lancou() const { return m_lancou; }
    // Whether "OK" found the rows changed by another workstation (nothing posted).
    bool Alterado() const { return m_alterado; }

private:
    db::Database& m_banco;
    finance::conciliacao::LinhaConciliacao m_linha;
    Currency m_valor;
    QString m_operacao;
    Postar m_postar;
    QList<QPair<QString, QString>> m_ccorrentes;   // code, name
    bool m_lancou = false;
    bool m_alterado = false;
};

class TFConciliacaoBancaria : public QDialog {
    Q_OBJECT
public:
    explicit TFConciliacaoBancaria(db::Database& banco, QWidget* parent = nullptr);
    ~TFConciliacaoBancaria() override;

    db::Table TConciliacao, TCaixaAberto, TDespesas, TTiposCaixa;

    // ---- handlers
    void BBImportarClick();   // "Importar arquivo"
    void BBConciliarClick();  // "Conciliar"
    void BBInserirClick();    // "Inserir"

    // The keys of the cash rows chosen in the lower grid (its current row when none is selected).
    QList<qint64> CaixaEscolhidos() const;
    // The same rows with the value the grid shows for each.
    finance::conciliacao::CaixaMostrado CaixaMostrado() const;
    QString Operacao() const { return m_operacao; }

    // The operation dialog (tests answer at once): the chosen bank account, or empty.
    std::function<QString()> EscolherOperacao;
    // The open dialog of the file; empty when cancelled.
    std::function<QString()> EscolherArquivo;
    // The posting dialog for `valor` of a statement line, its "OK" running
    // `postar` (the action in one transaction); true when it posted. Throws
    // db::Stale when the dialog found the rows changed by another workstation.
    std::function<bool(const finance::conciliacao::LinhaConciliacao&, Currency valor, const TFConfConciliacao::Postar& postar)>
        Lancar;

    ui::DBGrid *DBGConciliacao = nullptr, *DBGCaixa = nullptr;
    QPushButton *BBImportar = nullptr, *BBConciliar = nullptr, *BBInserir = nullptr;
    QLabel* LResultado = nullptr;

private:
    void abrirGrades();
    // What the statement's lines came to: matched at the import or by hand
    // (or posted as new cash rows), and still without a cash row.
    void mostrarResultado();
    std::optional<finance::conciliacao::LinhaConciliacao> linhaAtual();

    db::Database& m_banco;
    QString m_operacao, m_importador;
    int m_conciliadas = 0;
    std::unique_ptr<ui::FonteDados> m_dsConciliacao, m_dsCaixa;
};

namespace finance {
// Registers the four windows of the cash book's reconciliation buttons.
void RegistrarConciliacao();
}
