#pragma once
// The contracts window "Contratos": the open (or settled) contract titles in
// a grid where new titles are typed, the client, service and date filters
// with their total, the search by key of the grid's order, settlement and
// reversal, and the buttons of the other operations on contract titles.
// The title rules themselves are receivables::TabelaContratos.
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "receivables/Contratos.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDialog;
class TFReciboContratos;
namespace receivables { class ComandosContratos; }
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolButton;

class TFContratos : public QWidget {
    Q_OBJECT
public:
    explicit TFContratos(db::Database& banco, QWidget* parent = nullptr);
    ~TFContratos() override;

    receivables::TabelaContratos TContratos;
    db::Table TClientes, TProdutos, TOperacoes, TDespesas, TVendedores;

    // ---- handlers
    void FormCreate();
    void SBAlteraClick();          // "Alterar modos"
    void somagrid();               // the total of the rows the filter lets through
    void SBClienteClick();
    void SBFiltroClick();
    void SBFiltrarClick();
    void CBClientesChange();
    void CBServicosChange();
    void DTPInicioChange();
    void SpeedButton4Click();      // "Alterar tipo do filtro"
    void SBLocalizarClick();
    void ELocalizarChange();
    void Planodecontas1Click();    // F2
    void Servios1Click();          // F3
    void SBBaixaClick();           // settle or reverse
    void SpeedButton2Click();      // "Retorno da cobrança automática" (bank collection's return run)
    void SBNFSeClick();            // the NFS-e of the current title (issue or reprint)
    void SBCobrancaAutClick();     // "Cobrança automática": the bank remittance
    void SBMultiplicarClick();     // "Multipiclar parcela": the repetition of the current title
    void SBUnificarClick();        // "Unificar títulos"
    void SBDescontoClick();        // "Efetuar acréscimo / desconto"
    void SBReciboClick();          // "Emitir recibo"
    void SBEMailClick();           // "Enviar email de cobrança"
    void TMIAgendamentoClick();    // Ctrl+L: releases or blocks the scheduling
    void Acomoanhamentodacobrana1Click();   // Ctrl+A: the follow-up notes
    void Vendedorescomplementares1Click();  // Ctrl+Alt+V
    void SBBoletoClick();          // "Imprimir duplicata / boleto" of the current title (bank collection)
    void Incluir();
    void Alterar();
    bool Gravar();
    void Cancelar();
    void Excluir();

    // `Chave2` of the marked rows in the grid's order (the current one when none is marked).
    QList<qint64> Marcados() const;
    Currency Total() const { return m_total; }
    const receivables::FiltroContratos& Filtro() const { return m_filtro; }
    const QString& CampoLocalizar() const { return m_campoLocalizar; }
    QString ImpressoraVenda, ImpressoraBoleto, NfSe, TipoNFSe;
    bool TitulosEmAberto = true;     // the window shows the open titles
    bool ProcessandoLote = false;    // a batch edits titles: the dataset events leave the grid alone
    // [Vendas] LogoComprovante: the picture of the receipt ("Vazio": none).
    QString LogoComprovante;
    // The progress bar the collection e-mail run shows (by default the one
    // of the main window the window lives in); null: none.
    std::function<QProgressBar*()> BarraProgresso;

    // The settlement dialog: shown with the amount of the titles; nothing
    // when it was not confirmed. Tests answer it; by default the hook set
    // with DefinirDialogoBaixa.
    using DialogoBaixa =
        std::function<std::optional<receivables::ParametrosBaixaContrato>(QWidget* pai, Currency total)>;
    DialogoBaixa MostrarDialogoBaixa;
    receivables::ImprimirComprovanteContratos ImprimirComprovante;
    // Runs the NFS-e issue of a title (tests replace it); empty: the issue window.
    std::function<void(qint64 chave2)> EmitirNFSe;
    // What the program wires once the settlement dialog and the voucher of
    // the receivables window are in place; while unset the settlement says
    // the function is not available.
    static void DefinirDialogoBaixa(DialogoBaixa d, receivables::ImprimirComprovanteContratos imprimir);

    // Shows a dialog of the window modally (tests answer it in place).
    std::function<int(QDialog&)> ExecutarDialogo;
    // Prints the receipt without preview (tests keep it).
    std::function<void(TFReciboContratos&)> ImprimirRecibo;

    // Pickers (tests give the code at once).
    std::function<QString()> EscolherConta, EscolherServico;

    // Controls by name, for tests and the screenshots.
    ui::GradeEdicao* DBGContratos = nullptr;
    QToolButton *SBBaixa = nullptr, *SBAltera = nullptr, *SBCliente = nullptr, *SBFiltro = nullptr,
                *SBFiltrar = nullptr, *SpeedButton4 = nullptr, *SBLocalizar = nullptr;
    QLineEdit *ELocalizar = nullptr, *ETotal = nullptr;
    QComboBox *CBClientes = nullptr, *CBServicos = nullptr;
    QDateEdit *DTPInicio = nullptr, *DTPFinal = nullptr;
    QGroupBox* GBFiltroData = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QWidget* Controle(const QString& nome) const { return findChild<QWidget*>(nome); }
    ui::ModeloEdicao& Modelo() const { return *m_modelo; }
    ui::FonteDados& Fonte() const { return *m_ds; }

    // Grid columns (logical indexes).
    enum Coluna {
        CVencimento, CEmissao, CDocumento, CNFSe, CServico, CValor, CCliente, CPortador, CVendedor, CComissao,
        CObservacoes, CNossoNumero, CCobranca, CNFSeImpressa, CDocumento2, CRecebimento, CChave2, CAcompanhamento
    };

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // After a bank run: reads the list again and stays on the current title.
    void recarregarAposCobranca();
    // Reads the list again and stands on the title `chave2`.
    void recarregarEm(qint64 chave2);
    qint64 chaveAtual() const;
    void montarTela();
    void montarGrade();
    void aplicarFiltro();
    void reconstruirFiltro();
    void atualizarTela();
    void recarregar();
    bool editando() const;
    bool acao(const std::function<void()>& f);
    bool fimDaLinha(int linha);
    void baixar();
    void estornar();
    QList<QPair<QString, QString>> lista(const QString& sql);

    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_ds;
    std::unique_ptr<ui::ModeloEdicao> m_modelo;
    receivables::FiltroContratos m_filtro;
    QString m_campoLocalizar = QStringLiteral("Vencimento");
    Currency m_total;
    bool m_posicionada = false;
    bool m_fechada = false;
    // The operations on the titles, acting on this window.
    std::unique_ptr<receivables::ComandosContratos> m_comandos;
};

namespace receivables {
// Registers "TFContratos" (MDI child, one at a time).
void RegistrarJanelasContratos();
}
