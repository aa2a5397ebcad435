#pragma once
// The receivables window "CAR": the titles of one view in a grid, with the
// view total and the total of the titles marked for the bordereau, the
// audit box, and the buttons, keys and pop-up items of every title
// operation. The handlers keep their names; the list itself (statement,
// views, total) is receivables::ConsultaCAR.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "receivables/ListaCAR.h"
#include "receivables/TitulosReceber.h"

#include <QAction>
#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
namespace receivables { class ComandosManutencaoCAR; }
class TFConfOperacao;
class TFRel_ComprovanteBaixaCAR;
class TFParcelamento;
class TFRel_TitulosUnificadosCAR;
class TFVendaCredito;
class TFAcompanhamentoCobranca;
class TFRel_CartaCobranca;
class TFEditarComissao;
namespace report { class Report; }

class TFCARBaixa : public QWidget {
    Q_OBJECT
public:
    // `hoje`: the day the views compare with.
    explicit TFCARBaixa(db::Database& banco, QWidget* parent = nullptr, const QDate& hoje = QDate::currentDate());
    ~TFCARBaixa() override;

    db::Database& Banco() const { return m_banco; }
    // The day the views and the colours compare with.
    const QDate Hoje;

    // The grid's dataset and the datasets bank collection and the title
    // operations work on (opened by whoever needs them; TNumeracao is open).
    db::Query QCAR, QTotalCAR;
    db::Table TVendas, TVendedores, TOperacoes, TEmpresa, TNumeracao, TCaixa, TRecebimentos;

    // ---- what later commands and bank collection read
    receivables::ConsultaCAR& Consulta() { return m_consulta; }
    receivables::VisaoCAR Visao() const { return m_consulta.Visao(); }
    // Set in the two open views: settling; cleared: reversing.
    bool VisaoAberta() const { return m_visaoAberta; }
    const QString& CampoLocalizar() const { return m_campoLocalizar; }
    const QString& SepararChequeCAR() const { return m_separarCheque; }
    // [Vendas] LogoComprovante: the picture of the collection letter ("Vazio": none).
    QString ImpressoraBoleto, DescontoDuplicata, LogoComprovante;
    int ViasReciboCAR = 2;
    Currency TotalMarcado() const { return m_totalMarcado; }
    Currency TotalGeral() const { return m_totalGeral; }
    // `Chave2` of the selected titles in grid order; the current title alone
    // when none is selected; empty on an empty list.
    QList<qint64> Selecao() const;
    qint64 TituloAtual();
    // Reopens the grid and its total (after a change of titles or of the
    // statement) and makes `chave2` current when it is still listed.
    void Reabrir(qint64 chave2 = 0);
    // Re-reads the marked total.
    void AtualizarMarcados();

    // ---- handlers
    void FormCreate();
    void SBAlteraClick();
    void TMITransportadorClick();
    void TMIFiltroPlanoContasClick();
    // Search: the next key, and Enter in the search edit.
    void SBLocalizarClick();
    void ELocalizarEnter();
    // Period filter (on/off) and its kind; the second box and its kind.
    void SBFiltrarClick(bool ligar);
    void SpeedButton4Click();
    void SBRecebimentoClick(bool ligar);
    void SpeedButton3Click();
    void EscolherClienteClick();
    // Ctrl+N: the bank's nosso número typed into the title under the cursor.
    void InserirNossoNmero1Click();
    // "Cobrança automática": the remittance run of the installed bank
    // collection on this list (the not-available message without one).
    void SBCobrancaAutClick();
    // "Retorno da cobrança automática": the bank's return file read by the
    // installed bank collection (the not-available message without one).
    void SpeedButton2Click();
    // "Emitir duplicata": the slip or duplicata of the current (and marked) titles.
    void SBDuplicataClick();
    // "Enviar email de cobrança": the slips of the marked (or current) titles
    // mailed to their payers by the installed bank collection.
    void SBEMailClick();
    // "Baixar título" in the open and sold views, "Estornar título" in the
    // settled ones.
    void SBBaixaClick();
    // How the settlement dialog runs (tests answer it): true when confirmed.
    std::function<bool(TFConfOperacao&)> ExecutarConfOperacao;
    // How the voucher is printed: on the default printer, without preview.
    std::function<void(TFRel_ComprovanteBaixaCAR&)> ImprimirComprovanteBaixa;
    // "Calcular juros": the interest title of the current title.
    void SBAtualizarClick();
    // Open views: addition or discount of the current title; settled views:
    // the returned cheque of the current or the selected titles.
    void SBDescontoClick();
    // "Parcelar título" / "Desfazer parcelamento", "Unificar títulos" /
    // "Desfazer unificação", and the origin view of a split or unification.
    void SBParcelamentoClick();
    void SBUnificarClick();
    void SBOrigemClick();
    bool NaVisaoOrigem() const { return m_origem.ativa; }
    // How the split dialog runs, how the due date of a unified title is
    // chosen (invalid: cancelled) and how the list of unified titles is
    // printed; empty: the real dialogs and the default printer (tests answer them).
    std::function<void(TFParcelamento&)> ExecutarParcelamento;
    std::function<QDate()> EscolherVencimentoUnificacao;
    std::function<void(TFRel_TitulosUnificadosCAR&)> ImprimirUnificados;
    // ---- title maintenance
    // "Alterar portador", "Alterar tipo de recebimento" (Ctrl+T) and
    // "Cancelar cobranca": the selection, or the current title.
    void SBPortadorClick();
    void Alterartipoderecebimento1Click();
    void SBCancelarClick();
    // Ctrl+P: the current title of a pending-order closing back to pending.
    void Desfazerpendencia1Click();
    // Space in the grid (back-end "MSSQL"): marks or unmarks the current
    // title for the bordereau; Ctrl+B previews the bordereau of the marked
    // titles (back-end "MSSQL").
    void MarcarTituloAtual();
    void ImprimirBordero1Click();
    // Ctrl+S: the sum of the selection.
    void Somatorio1Click();
    // "Emitir recibo": one receipt of the selection, or two copies of the
    // current title, by `ViasReciboCAR`.
    void SpeedButton1Click();
    // How a receipt is printed: the default printer, without preview.
    std::function<void(report::Report&)> ImprimirRecibo;
    // "Definir cheque", "Cheque em garantia" (Ctrl+G) and "Antecipar /
    // Prorrogar título": the current title.
    void SBChequeClick();
    void Chequeemgarantia1Click();
    void SBProrrogacaoClick();
    // ---- sale of credit, collection follow-up and letter, commission
    // "Venda de crédito": the selection, or the current title.
    void SBVendaCreditoClick();
    // Ctrl+A: the follow-up notes of the current title; Ctrl+R: the
    // collection letter of the selection (one client) or the current title.
    void Acompanhamentodocliente1Click();
    void EmitirCartadeCobrana1Click();
    // Ctrl+E: the commission percent of the current title; Ctrl+D: the
    // commission payment of the selection (or the current title) undone.
    void Editarcomisso1Click();
    void Desfazerpagamentodecomisso1Click();
    // How these dialogs and the letter's preview run (tests answer them);
    // empty: the real dialogs and the preview. The commission dialog's
    // answer is true for "Ok".
    std::function<void(TFVendaCredito&)> ExecutarVendaCredito;
    std::function<void(TFAcompanhamentoCobranca&)> ExecutarAcompanhamento;
    std::function<void(TFRel_CartaCobranca&)> VisualizarCarta;
    std::function<bool(TFEditarComissao&)> ExecutarEditarComissao;

    // The second box's kind (0 to 5, the order of its captions).
    int TipoSegundoFiltro() const { return m_tipoSegundo; }
    bool PeriodoPorEmissao() const { return m_periodoEmissao; }

    // The controls by name (tests and later commands).
    ui::DBGrid* DBGCAR() const { return m_dbgCAR; }
    QToolButton* Botao(const QString& nome) const { return m_botoes.value(nome); }
    QLineEdit* DBEdit4() const { return m_dbEdit4; }
    QPlainTextEdit* MMarcados() const { return m_mMarcados; }
    QLineEdit* DBEAuditoria() const { return m_dbeAuditoria; }
    QMenu* PopupMenu1() const { return m_popup; }
    QAction* Item(const QString& nome) const { return m_itens.value(nome); }
    // The colour the grid paints the text of a row with (an invalid colour:
    // the normal text colour).
    QColor CorDaLinha(int linha, bool selecionada) const;


protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montarDatasets();
    void montarTela();
    void montarMenu();
    QToolButton* botao(QWidget* pai, const QString& nome, const QString& texto, const QString& dica);
    void indisponivel(QWidget* pai, const QString& nome, const QString& texto, const QString& dica);
    void aplicarAparencia(bool criacao);
    void mudarVisao(receivables::VisaoCAR proxima);
    void abrirLista();
    void mostrarAuditoria();
    QList<ui::DBGrid::Coluna> colunas() const;

    db::Database& m_banco;
    receivables::ConsultaCAR m_consulta;
    std::unique_ptr<ui::FonteDados> m_dsCAR;
    ui::DBGrid* m_dbgCAR = nullptr;
    QHash<QString, QToolButton*> m_botoes;
    QHash<QString, QAction*> m_itens;
    QLineEdit* m_dbEdit4 = nullptr;
    QLineEdit* m_dbeAuditoria = nullptr;
    QPlainTextEdit* m_mMarcados = nullptr;
    QMenu* m_popup = nullptr;
    QString m_campoLocalizar = QStringLiteral("Vencimento");
    QString m_separarCheque;
    QString m_campoAuditoria = QStringLiteral("Responsavel");
    QString m_campo14 = QStringLiteral("Cobranca"), m_titulo14 = QStringLiteral("Cobrança");
    QString m_campo16 = QStringLiteral("PagamentoComissao"), m_titulo16 = QStringLiteral("Comissão");
    bool m_visaoAberta = true;
    int m_chaveBusca = 0;
    QLineEdit* m_eLocalizar = nullptr;
    bool m_periodoEmissao = false;
    int m_tipoSegundo = 0;
    void preencherSegundo();
    void soltarSegundo();
    bool localizarParcial(const QString& texto);
    bool localizarPorSQL(const QString& texto);
    void baixarTitulos(const QList<qint64>& titulos);
    void estornarTitulos(const QList<qint64>& titulos);
    bool m_posicionada = false;
    Currency m_totalMarcado, m_totalGeral;
    // The origin view: the view and the title it was entered from.
    struct EstadoOrigem {
        bool ativa = false;
        qint64 chave2 = 0;
        receivables::VisaoCAR visao = receivables::VisaoCAR::Aberto;
    } m_origem;
    void entrarOrigem();
    void sairOrigem();
    void desfazerGrupo(bool unificacao);
    // The title maintenance commands, acting on this list.
    std::unique_ptr<receivables::ComandosManutencaoCAR> m_manutencao;
    void unificarSelecao();
};

namespace receivables {
// Registers "TFCARBaixa" (MDI child, one at a time) and the choice dialog
// "TFConfOperacao2" that other subsystems open by name.
void RegistrarJanelas();
}
