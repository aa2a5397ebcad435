#pragma once
// The freight document window "Conhecimento": header, parties and freight
// row, the carried NF-e grid, the instalments, the list of documents, the
// toolbar with its searches and the pop-up menu. The handlers keep their
// names; each gathers what the controls hold and calls the rule.
#include "core/Titulos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "sales/EmissaoCTe.h"
#include "sales/ExportacaoFrete.h"
#include "sales/NotasConhecimento.h"
#include "platform/ui/ControlesDados.h"

#include <QHash>
#include <QSet>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

class QCloseEvent;
class QGroupBox;

namespace ui { class GradeEdicao; class ModeloEdicao; }

class TFVendas2 : public QWidget {
    Q_OBJECT
public:
    explicit TFVendas2(db::Database& banco, QWidget* parent = nullptr);
    ~TFVendas2() override;

    db::Database& Banco() const { return m_banco; }

    // Datasets other windows work on while this one is open.
    db::Table TVendas;
    sales::TabelaNotasConhecimento TNFVenda;   // each row written with its document's posting
    db::Table TEstoque;
    car::TabelaTitulos TCAReceber;   // the instalments, written by the titles' owner
    db::Table TCFOP, TClientes, TProdutos, TServicos, TVendedores, TFaturadores, TMunicipiosIBGE, TPlacas;

    // Search modes of SBLocalizar, in the order the button cycles them.
    enum class ModoBusca { Emissao, Documento, NF, Cliente };
    ModoBusca Modo() const { return m_modo; }

    // ---- handlers (the toolbar, the boxes and the grids call them)
    void FormCreate();
    void BBIncluirClick();                 // new document
    bool BBAlterarClick();                 // edit; false when refused
    bool BBGravarClick();                  // post
    void BBCancelarClick();                // cancel the insert or edit
    bool EDocumentoExit();                 // false stops the focus move
    void EEmissaoExit();                   // empty issue date -> today
    bool DBGNotasEnter();                  // posts the document so its NF-e have a master
    // Leaving the NF-e grid: the row being typed is posted (with its
    // document), and the window shows the document as its rows posted it.
    void DBGNotasExit();
    void SBLocalizarClick();
    void ELocClienteChange(const QString& texto);
    void ELocClienteKeyEnter();            // NF mode: next document carrying the typed key
    void ClientesClick();                  // pop-up "Clientes" (F2)
    void BitBtn1Click();                   // "Cadastro de naturezas"
    void TotalizarVenda();
    void SBCancelamentoClick();            // "Cancelar venda" / "Estornar cancelamento"
    void SpeedButton2Click();              // "Imprimir": number, then CT-e issue or the paper form
    void AfterScroll();
    // "Imprimir duplicata": the slips of the instalments with PP "T".
    void SBNFClick();
    // The CT-e commands of the pop-up menu (each with its shortcut).
    void ConsultarresultadodoCTE1Click();          // F8
    void CartadecancelamentoeletrnicaCCE1Click();  // Ctrl+Alt+E
    void MostrarchaveCTE1Click();                  // Ctrl+X
    void CTEreferenciado1Click();                  // Ctrl+Alt+R
    void CTEdeconferncia1Click();                  // Ctrl+Alt+D
    void ReciboFrete1Click();                      // Ctrl+R
    void EmitirDuplicata(const QString& pp);
    // The partner files of the open document (pop-up "Exportar Conhecimento",
    // Ctrl+E in every profile, and the "Barreira" button).
    void ExportarConhecimentoClick();
    void SBCartaClick();

    // The posting rules (stock row, instalments), run inside the posting
    // transaction of the document.
    std::function<void(db::Dataset& vendas)> RegrasDeLancamento;

    // For tests and other windows: the controls by name.
    QToolButton* SBLocalizar() const { return m_sbLocalizar; }
    QLineEdit* ELocCliente() const { return m_eLocCliente; }
    QLabel* ETotal() const { return m_eTotal; }
    ui::GradeEdicao* DBGNotas() const { return m_dbgNotas; }
    ui::DBGrid* DBGCAR() const { return m_dbgCAR; }
    ui::DBEdit* EDocumento() const { return m_eDocumento; }
    ui::DBEdit* EEmissao() const { return m_eEmissao; }
    ui::DBCheckBox* DBCBImpresso() const { return m_dbcbImpresso; }
    const QString& LogoComprovante() const { return m_logoComprovante; }
    QMenu* PopupMenu() const { return m_popup; }
    QWidget* Controle(const QString& nome) const;

    // Focus tracking for the client lookup: which party box has the focus.
    enum class Foco { Nenhum, Destinatario, Remetente };
    Foco FocoParte = Foco::Nenhum;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montarDatasets();
    void montarTela();
    void montarMenu();
    void aplicarPerfil427();
    void regrasCampos();
    void parteAlterada(int parte);
    void filtrarCidades();
    void desfiltrarCidades();
    void habilitarNavegacao(bool);
    bool editando() const;
    void mostrarTotal(bool sempre);
    QString formaPadrao() const;
    void taxaAerea(const QString& campo);
    void excluirParcela();
    void excluirNota();
    // The NF-e row being typed posted, its document with it; a refusal is
    // told once and the row given up (the grid shows what is stored).
    // False when nothing was written.
    bool gravarNota();
    // The stored document read again after its rows were written: values,
    // freight, instalments.
    void atualizarDocumento(const QString& chave);
    // Why the current document's NF-e rows, instalments and amounts may not
    // be changed now (its CT-e authorised or sent, an earlier day's without
    // the right); empty when they may.
    QString recusaDoDocumento();
    // Why the current document's CT-e closes it (authorised or sent,
    // sales::RecusaConhecimentoFechado); empty for an open or a new one.
    QString recusaDoCTe();
    // The grids and header boxes of the current document read-only (the
    // boxes greyed) where it is closed for them.
    void aplicarFechamento();
    // Whether the box holds what a closed document keeps
    // (sales::ColunaDoConhecimentoFechado).
    bool guardadoNoFechamento(ui::ControleDados& c) const;
    void mostrarCabecalhoFechado();
    bool m_cabecalhoFechado = false;
    QList<std::pair<QWidget*, ui::ControleDados*>> m_caixasDoFechamento;   // the header's boxes it greys
    void indisponivel();
    void gerarArquivoFrete(const sales::ArquivoFrete& gerar);
    bool pedidoCTe(sales::PedidoCTe& p);   // false without a current document
    void recarregarDocumento(const QString& chave);
    void Imprimirfatura1Click();
    void mostrarAvisos();
    void editarLinhaServico();
    void cancelarLinhaServico();
    QString mensagemEmpresa();

    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_dsVendas, m_dsEstoque;
    ModoBusca m_modo = ModoBusca::Emissao;
    bool m_buscaAberta = true;   // the box seeks issue dates until the first cycle
    QString m_chaveInserida;     // the new document posted by the NF-e grid, not yet confirmed
    // Stored "F. Valor" of documents whose stock row the detail does not
    // stand on, by key; emptied whenever the rows shown change, its keys
    // kept to be read again together when one of them is next needed.
    QHash<QString, Currency> m_fValorGravado;
    QHash<QString, Currency> m_fValorEmprestado;   // read with another document, not yet asked for
    QStringList m_fValorAReler;
    QSet<QString> m_fValorARelerContem;
    Currency fValorGravado(const QString& chave);
    void esquecerFValores();
    QStringList m_avisos;        // messages of the posting rules, shown after the commit
    ui::ModeloEdicao* m_modeloNotas = nullptr;
    QString m_nfLida;               // the NF-e row's key as its edit read it
    bool m_notasGravadas = false;   // an NF-e row was written since the document was last read
    // The edit changed the issue date or the recipient: the document's
    // stock rows and instalments follow them when it is posted.
    bool m_emissaoAlterada = false, m_destinatarioAlterado = false;
    // Another workstation changed the document being posted or acted on:
    // the edit is over and the window shows the stored document.
    void releitura(const QString& chave);
    Currency baseMostrada();
    bool m_ajustada = false;
    // [Vendas] LogoComprovante and LogoComprovanteDANFE read when the window
    // opens ("Vazio": no picture); handed to the receipt, the DACTE and the
    // slips the window prints.
    QString m_logoComprovante, m_logoComprovanteDANFE;

    QToolButton* m_sbLocalizar = nullptr;
    QLineEdit* m_eLocCliente = nullptr;
    QLabel* m_eTotal = nullptr;
    QLineEdit* m_eTotalFrete = nullptr;
    ui::GradeEdicao* m_dbgNotas = nullptr;
    ui::DBEdit* m_eDocumento = nullptr;
    ui::DBEdit* m_eEmissao = nullptr;
    ui::DBCheckBox* m_dbcbImpresso = nullptr;
    ui::DBGrid* m_dbgCAR = nullptr;
    ui::DBGrid* m_dbgVendas = nullptr;
    QToolButton *m_bIncluir = nullptr, *m_bAlterar = nullptr, *m_bGravar = nullptr, *m_bCancelar = nullptr,
                *m_sbCancelamento = nullptr;
    QWidget* m_navegacao = nullptr;
    QMenu* m_popup = nullptr;
};


namespace sales {
// Registers "TFVendas2" (MDI child), "TFCFOP" and the sales reports in the
// command registry.
void RegistrarJanelas();
}
