#pragma once
// "Parcelamento": the user types the instalments of one open title; the
// balance still to split is shown as they go. The plan is kept in memory
// and written only when the dialog closes with instalments that add up to
// the title (receivables::GravarParcelamento), all in one transaction.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "receivables/Parcelamento.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TFRel_ComprovParcelamento;

class TFParcelamento : public QDialog {
    Q_OBJECT
public:
    TFParcelamento(db::Database& banco, qint64 chave2, QWidget* parent = nullptr, const QDate& hoje = QDate::currentDate());

    enum class Estado { Navegando, Inserindo, Editando };
    Estado EstadoAtual() const { return m_estado; }
    const QList<receivables::Parcela>& Plano() const { return m_plano; }
    Currency Saldo() const;
    // The plan was written.
    bool Gravado() const { return m_gravado; }
    // The title changed at another workstation: the plan was dropped.
    bool Recusado() const { return m_recusado; }

    // Navigators and buttons.
    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();
    void Inserir();
    void Excluir();
    void Editar();
    void Gravar();
    void Cancelar();
    void SpeedButton3Click();   // "Desfazer parcelamento": clears the plan
    void SBComprovanteClick();
    // The closing rules; true when the dialog closed (with the plan written
    // when it had instalments).
    bool Fechar();

    // How the voucher is printed (tests read it instead).
    std::function<void(TFRel_ComprovParcelamento&)> ImprimirComprovante;
    // Passed to the commit (tests inject a failure).
    receivables::OpcoesParcelamento Opcoes;

    QLabel* PSaldo = nullptr;
    QDateEdit* DBEVencimento = nullptr;
    QLineEdit *DBEdit7 = nullptr, *DBEBanco = nullptr, *DBEdit4 = nullptr, *DBEdit3 = nullptr, *DBEdit6 = nullptr,
              *DBEValor = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr, *DBCBPortador = nullptr, *DBCBPlanoContas = nullptr;
    QTableWidget* Grade = nullptr;
    QToolButton* Botao(const QString& nome) const { return m_botoes.value(nome); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void montarTela();
    void carregarListas();
    void mostrarAtual();
    void atualizarGrade();
    void atualizarEstado(Estado e);
    bool podeFechar();
    void conferirSacado();

    db::Database& m_banco;
    qint64 m_chave2;
    QDate m_hoje;
    Currency m_valorTitulo;
    QDate m_vencimentoTitulo, m_emissaoTitulo;
    QString m_documentoTitulo, m_clienteTitulo, m_tipoTitulo, m_bancoTitulo, m_agenciaTitulo, m_chequeTitulo;
    QList<receivables::Parcela> m_plano;
    int m_atual = -1;
    Estado m_estado = Estado::Navegando;
    bool m_gravado = false, m_fechando = false, m_recusado = false;
    QString m_sacadoConferido;
    QHash<QString, QToolButton*> m_botoes;
};
