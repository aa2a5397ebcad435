#pragma once
// "Parcelamento - previsões": the instalments of one forecast typed in
// memory and written, with the forecast closed, only when they add up to
// it within ten cents; and "Parâmetros" of the monthly repeat.
#include "finance/OperacoesPrevisoes.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/JanelaParametros.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFParcelamentoOrcamento : public ui::JanelaParametros {
    Q_OBJECT
public:
    TFParcelamentoOrcamento(db::Database& banco, qint64 chave2, QWidget* parent = nullptr);
    ~TFParcelamentoOrcamento() override;

    // ---- handlers
    void Incluir();
    void Alterar();
    bool Gravar();
    void Cancelar();
    void Excluir();                  // asks "Deseja excluir?"
    void DesfazerParcelamento();     // drops every instalment typed
    // Closing: refused while a row is typed or when the instalments do not
    // add up; writes them when they do. True when the dialog may close.
    bool PodeFechar();

    const QList<finance::previsoes::Parcela>& Parcelas() const { return m_parcelas; }
    bool Gravou() const { return m_gravou; }
    bool Editando() const { return m_editando; }

    QDateEdit* DBEVencimento;
    QLineEdit *DBEDocumento, *DBEValor, *DBECheque;
    QComboBox* DBLCBGrupo;
    QTableWidget* DBGrid1;
    QPushButton *BIncluir, *BAlterar, *BGravar, *BCancelar, *BExcluir, *BDesfazer, *BFechar;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void mostrar();
    db::Database& m_banco;
    finance::previsoes::Previsao m_previsao;
    QList<QPair<QString, QString>> m_grupos;   // code, description
    QList<finance::previsoes::Parcela> m_parcelas;
    bool m_editando = false;
    int m_linhaEditada = -1;   // -1: a new row
    bool m_gravou = false;
};

// "Quantidade de vezes" of the repeat; nothing when left empty or closed.
class TFMultiplicarPre : public ui::JanelaParametros, public ui::ComResultado<int> {
    Q_OBJECT
public:
    explicit TFMultiplicarPre(QWidget* parent = nullptr);
    QLineEdit* EQuantidade;
    QPushButton* BitBtn1;   // "Executar"
};
