#pragma once
// The payable forecasts window "Previsões": the forecasts of one view in a
// grid that becomes editable while a row is typed, the date and account or
// cost-centre filters, the search by five fields, the total, the audit box,
// and the small printouts. The list itself is finance::ListaPrevisoes.
#include "finance/Previsoes.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "receivables/UCARDesconto.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QDialog;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace report { class Report; }

class TFDespesasPagar : public QWidget {
    Q_OBJECT
public:
    explicit TFDespesasPagar(db::Database& banco, bd::TipoBanco tipo = bd::TipoBanco::Standard,
                             QWidget* parent = nullptr);
    ~TFDespesasPagar() override;

    finance::ListaPrevisoes QDespesas;
    db::Table TDespesas, TGruposDespesas;

    // ---- handlers
    void FormCreate();
    void SBAlteraClick();                 // "Alterar modos"
    void SBTipoDataClick();               // "Alterar tipo do filtro" of the dates
    void SBFiltroDataClick();             // the date filter button
    void SBTipoContaClick();              // "Alterar tipo do filtro" of the accounts
    void SBFiltroContaClick();            // the account filter button
    void SBLocalizarClick();              // "Localizar por:"
    void ELocalizarEnter();
    void Incluir();
    void Alterar();
    bool Gravar();
    void Cancelar();
    void Excluir();
    void PlanoContas();                   // F2
    void AtivarER();                      // Ctrl+E
    void Somatorio();                     // Ctrl+S
    void EmitirRecibo();
    void Comprovante();
    void Autorizacao();
    void HistoricosPreDefinidos();
    void SBBaixaClick();                  // "Baixar título" / "Estornar título"
    void SBChequeClick();                 // "Imprimir cheque"
    void SBParcelarClick();               // "Parcelar título" / "Desfazer parcelamento"
    void SBUnificarClick();               // "Unificar títulos" / "Desfazer unificação"
    void SBOrigemClick();                 // "Origem de parcelamento / unificação"
    void SBMultiplicarClick();            // "Multipiclar parcela"
    void SBDescontoClick();               // "Efetuar desconto"
    // One cheque of `valor` dated `data` on the forecasts' port or page layout,
    // for the payee `nominal` on the account `operacao` (as the payment or
    // cheque dialog answered).
    void EmitirCheque(Currency valor, const QDate& data, const QString& nominal, const QString& operacao);
    // `Chave2` of the selected rows (the current one when none is selected).
    QList<qint64> Selecionados() const;
    // The same rows with the value the list shows for each.
    QHash<qint64, Currency> ValoresSelecionados() const;
    // Reopens the list and the total, on `chave2` when it is listed.
    void Reabrir(qint64 chave2 = 0);

    finance::VisaoPrevisoes Visao() const { return QDespesas.Consulta.Visao(); }
    Currency TotalGeral() const { return m_total; }
    const QString& CampoLocalizar() const { return m_campoLocalizar; }

    // How a prepared layout is shown (tests replace the modal preview).
    std::function<void(report::Report&)> MostrarRelatorio;
    // How a payment dialog is shown (tests fill it and press its buttons).
    std::function<int(QDialog&)> ExecutarDialogo;
    // How a cheque or copy is printed without preview (tests record it).
    std::function<bool(report::Report&, const QString& impressora, int copias)> ImprimirSemPrevia;
    // The account picker (tests give the code at once).
    std::function<QString()> EscolherConta;
    // The due date of a unification (invalid: not confirmed).
    std::function<QDate()> PedirVencimentoUnificado;
    // The discount or addition dialog.
    std::function<std::optional<AjusteInformado>()> PedirAjuste;
    // The repeat's number of times.
    std::function<std::optional<int>()> PedirVezes;

    // Controls by name, for tests and the screenshots.
    ui::GradeEdicao* DBGDespesas = nullptr;
    QToolButton *SBFiltroData = nullptr, *SBFiltroConta = nullptr, *SBLocalizar = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QLineEdit* ETotal = nullptr;
    QLineEdit* EResponsavel = nullptr;
    QCheckBox* CBER = nullptr;
    QGroupBox *GBData = nullptr, *GBConta = nullptr;
    QDateEdit *DTPInicio = nullptr, *DTPFinal = nullptr;
    QComboBox *CBContas = nullptr, *CBCentros = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QWidget* Controle(const QString& nome) const { return findChild<QWidget*>(nome); }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QPair<qint64, Currency>> selecionadosComValor() const;
    void montarTela();
    void montarGrade();
    void mostrarColunas();
    void carregarCombos();
    void carregarHistoricos();
    void aplicarFiltroData();
    void aplicarFiltroConta();
    void atualizarTela();
    bool editando() const;
    bool acao(const std::function<void()>& f);
    void indisponivel();
    qint64 chaveAtual();
    void baixar();
    // Undoes, from the origin view, the operation that made its rows; back to the open view.
    void desfazerNaOrigem(bool (*desfazer)(db::Database&, qint64));
    void estornar();
    // The copy of a cheque: payee, document, account and history as the
    // cheque dialog answered.
    struct ChequeRespondido {
        QString nominal, documento, operacao, historico;
    };
    void imprimirCopia(const QList<qint64>& chaves, Currency total, const QString& data, const ChequeRespondido& cheque,
                       int copias, const QString& impressora);

    db::Database& m_banco;
    bd::TipoBanco m_tipo;
    std::unique_ptr<ui::FonteDados> m_ds;
    std::unique_ptr<ui::ModeloEdicao> m_modelo;
    QString m_campoLocalizar = QStringLiteral("Vencimento");
    finance::CampoDataPrevisao m_campoData = finance::CampoDataPrevisao::Vencimento;
    bool m_porCentro = false;
    Currency m_total;
    QStringList m_historicos;
    QList<QPair<QString, QString>> m_contas, m_centros;   // code, description
    bool m_posicionada = false;
    qint64 m_chaveOrigem = 0;   // the row the origin view was opened from
};

namespace finance {
// Registers "TFDespesasPagar" (MDI child, one at a time).
void RegistrarJanelasPrevisoes();
}
