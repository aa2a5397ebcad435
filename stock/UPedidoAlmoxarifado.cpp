/*
 * Runs the window for warehouse orders, with a head, its lines and its payment forecasts, and a
 * dialog that offers other orders to merge into the current one. The constructor wires the table
 * events before opening the tables, then builds the controls and shows the last order. Edits are
 * posted through Gravar, which regenerates the forecasts when freight or discount changed.
 * Confirming, cancelling, merging and printing work on the stored order, so each first has the
 * open document saved, then passes its key to the almoxarifado functions. Operations that change
 * the order from outside the tables are followed by a refresh that finds it again by key.
 */
#include "stock/UPedidoAlmoxarifado.h"

#include "core/JanelaPrincipal.h"
#include "core/JanelasAbertas.h"
#include "core/RelatorioParametros.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/UEntradaAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using FT = db::FieldType;
using almoxarifado::EmEdicao;
}

TFPedidoAlmoxarifado::TFPedidoAlmoxarifado(db::Database& banco, QWidget* pai)
    : JanelaDocumentoAlmoxarifado(banco, pai), TPedido(banco, QStringLiteral("PedidoAlmoxarifado")),
      TItens(banco, QStringLiteral("EstoquePedidoAlmoxarifado")), TPrevisoes(banco, QStringLiteral("PrevisaoOrcamento")),
      TFornecedoresLista(banco, QStringLiteral("Cad_Fornecedores")), TDespesasLista(banco, QStringLiteral("Despesas")),
      TFaturadoresLista(banco, QStringLiteral("Cad_Faturadores")), TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado"))
{
    setObjectName(QStringLiteral("FPedidoAlmoxarifado"));
    setWindowTitle(QStringLiteral("Pedidos para almoxarifado"));

    ligar(TPedido, TItens, QStringLiteral("Entrada"), TProdutosLista);
    TItens.SetParent(almoxarifado::PaiPedido(banco));
    TFornecedoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TDespesasLista.SetFilter({{QStringLiteral("Movimento"), db::Op::Eq, QStringLiteral("T")}});
    TDespesasLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TFaturadoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));

    TPedido.AddLookupField(QStringLiteral("NomeFornecedor"), FT::Text, QStringLiteral("Fornecedor"), TFornecedoresLista,
                           QStringLiteral("Fornecedor"), QStringLiteral("RazaoSocial"));
    calcularTotalDaLinha(TItens);
    ligarPrevisoes(TPrevisoes, TPedido, TDespesasLista);
    TPrevisoes.SetParent(almoxarifado::PaiPedido(banco, QStringLiteral("Chave")));

    TPedido.BeforeEdit = [this](db::Dataset& d) {
        // Only the first edit since the last successful save stores these values. A later edit
        // must not overwrite them, or Gravar would compare the new freight with itself and miss
        // the change.
        if (!m_lembrado) {
            m_documentoAnterior = d.FieldByName(QStringLiteral("Documento")).AsString().trimmed();
            m_freteAnterior = d.FieldByName(QStringLiteral("Frete")).AsCurrency();
            m_descontoAnterior = d.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            m_lembrado = true;
        }
    };
    // The defaults come before the check: missing dates become today and a blank document becomes
    // the order's own key, so the defaulted number is also tested for use by another order.
    // Throwing db::Abort stops the post after the message has been shown.
    TPedido.BeforePost = [this](db::Dataset& d) {
        for (const char* c : {"Data", "Chegada"})
            if (d.FieldByName(QLatin1String(c)).IsNull()) d.FieldByName(QLatin1String(c)).SetAsDate(QDate::currentDate());
        if (d.FieldByName(QStringLiteral("Documento")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Documento")).SetAsString(Chave());
        if (almoxarifado::DocumentoPedidoUtilizado(m_banco, Chave(), d.FieldByName(QStringLiteral("Documento")).AsString())) {
            ui::ShowMessage(almoxarifado::MensagemDocumentoPedido);
            DBEDocumento->setFocus();
            throw db::Abort{};
        }
    };
    TPrevisoes.BeforeInsert = [this](db::Dataset&) { exigirCabecalhoAberto(); };
    TItens.BeforePost = [this](db::Dataset& d) { almoxarifado::PrepararLinhaPedido(m_banco, Chave(), d); };
    // Each forecast row receives the key of the current order just before it is stored, which ties
    // it to this head.
    TPrevisoes.BeforePost = [this](db::Dataset& d) { d.FieldByName(QStringLiteral("Chave")).SetAsString(Chave()); };

    // The lookup lists are opened before TPedido, whose NomeFornecedor field takes its text from
    // TFornecedoresLista.
    for (db::Table* t : {&TFornecedoresLista, &TDespesasLista, &TFaturadoresLista, &TProdutosLista, &TPedido, &TItens,
                         &TPrevisoes})
        t->Open();
    // Any change of quantity sets the released amount to the same number. Changing 10 to 12 makes
    // Liberado 12, even if 4 had been typed there, so a partial release has to be entered after
    // the quantity.
    TItens.FieldByName(QStringLiteral("Quantidade")).OnChange = [](db::Field& f) {
        f.DataSet().FieldByName(QStringLiteral("Liberado")).SetAsFloat(f.AsFloat());
    };
    TPedido.Last();
    montar();
    // Comes after montar() because TotalizarEntrada returns zero at once while the total label
    // does not exist.
    TotalizarEntrada();
}

// soltar() runs in the destructor body, while the tables are still alive. They are members of this
// class and are destroyed before the base class's own destructor runs.
TFPedidoAlmoxarifado::~TFPedidoAlmoxarifado() { soltar(); }

// Builds the window from top to bottom: search bar, head fields, the two grids, the buttons and
// the list of orders. The helpers bind each control to a table field by name, so a renamed field
// has to be changed here too.
void TFPedidoAlmoxarifado::montar()
{
    QVBoxLayout* geral = montarBarra({{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Fornecedor"), QStringLiteral("Fornecedor")}});

    Quadro q = novoQuadro();
    auto* chave = q.somenteLeitura("Chave");
    DBEData = q.data("Data");
    auto* chegada = q.data("Chegada");
    DBEDocumento = q.campo("Documento");
    DBEDocumento->setMaxLength(10);
    auto* responsavel = q.somenteLeitura("Responsavel");
    q.por(0, 0, QStringLiteral("Chave"), chave);
    q.por(0, 1, QStringLiteral("Emissão"), DBEData);
    q.por(0, 2, QStringLiteral("Embarque"), chegada);
    q.por(0, 3, QStringLiteral("Fornecedor"), q.lista("Fornecedor", TFornecedoresLista, "Fornecedor", "RazaoSocial"), 3);
    q.por(0, 6, QStringLiteral("Documento"), DBEDocumento);
    q.por(1, 0, QStringLiteral("Forma de pagamento"), q.lista("TpRecebimento", TFaturadoresLista, "Faturador", "Descricao"), 2);
    q.por(1, 2, QStringLiteral("Plano de contas"), q.lista("Despesa", TDespesasLista, "Despesa", "Descricao"), 2);
    q.por(1, 4, QStringLiteral("Desconto %"), q.campo("DescontoPer"));
    q.por(1, 5, QStringLiteral("Desconto $"), q.campo("DescontoValor"));
    q.por(1, 6, QStringLiteral("Frete"), q.campo("Frete"));
    q.por(2, 0, QStringLiteral("Observações"), q.campo("Observacoes"), 5);
    q.por(2, 5, QStringLiteral("Responsável"), responsavel, 2);
    QList<QWidget*> campos;
    // Boxes that refuse focus are left out of the Enter chain, since Enter could not move into
    // them.
    for (QWidget* w : q.campos)
        if (w->focusPolicy() != Qt::NoFocus) campos << w;
    new almoxarifado::EnterProximoCampo(this, campos);
    hojeQuandoVazia(DBEData);
    hojeQuandoVazia(chegada);
    // Repeats the BeforePost document check when the user leaves the box, so a duplicate shows up
    // before the save. BeforePost is still needed for posts that do not pass through this box.
    connect(DBEDocumento, &QLineEdit::editingFinished, this, [this] {
        db::Field* f = DBEDocumento->Campo();
        // Leaving the box without an edit in progress must not write to the field.
        if (!f || !EmEdicao(TPedido)) return;
        if (f->AsString().trimmed().isEmpty()) f->SetAsString(Chave());
        // Another order's document is refused at once.
        if (almoxarifado::DocumentoPedidoUtilizado(m_banco, Chave(), f->AsString())) {
            ui::ShowMessage(almoxarifado::MensagemDocumentoPedido);
            // Goes back to the document remembered by BeforeEdit, or to the order's key if there
            // was none: with key 00012 and no earlier document, the field becomes 00012.
            f->SetAsString(m_documentoAnterior.isEmpty() ? Chave() : m_documentoAnterior);
            DBEDocumento->setFocus();
        }
        m_fonte->Atualizar();
    });
    geral->addWidget(q.caixa);

    montarGradeItens({{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
                      {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 220, true},
                      {QStringLiteral("Quantidade"), QStringLiteral("Qtd."), 65},
                      {QStringLiteral("Liberado"), QStringLiteral("Liberado"), 65},
                      {QStringLiteral("ICMS"), QStringLiteral("ICMS"), 45},
                      {QStringLiteral("IPI"), QStringLiteral("IPI"), 45},
                      {QStringLiteral("Preco"), QStringLiteral("Preço"), 80},
                      {QStringLiteral("Total"), QStringLiteral("Total"), 85, true}},
                     [this]() -> QWidget* { return DBEData; });
    // The column is looked up by field name, so moving columns in the list above does not change
    // where Enter ends.
    DBGItens->UltimaEnter = m_modeloItens->coluna(QStringLiteral("Preco"));

    DBGPrevisoes = montarGradePrevisoes(TPrevisoes,
                                        {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
                                         {QStringLiteral("Valor"), QStringLiteral("Valor"), 85},
                                         {QStringLiteral("Despesa"), QStringLiteral("Conta"), 60},
                                         {QStringLiteral("DescricaoDespesa"), QStringLiteral("Despesa"), 150, true}},
                                        m_modeloPrevisoes);
    dividirGrades(geral, QStringLiteral("Produtos"), DBGPrevisoes, QStringLiteral("Previsões (não confirmada)"));

    auto* botoes = new QHBoxLayout;
    botao(botoes, "BProdutos", QStringLiteral("Cadastro de produtos"), [this] { BProdutosClick(); });
    BCancelar = botao(botoes, "BCancelar", QStringLiteral("Cancelar venda"), [this] { Cancelamento(); });
    botao(botoes, "BConfirmar", QStringLiteral("Confirmar pedido"), [this] { BConfirmarClick(); });
    botao(botoes, "BUnificar", QStringLiteral("Unificar pedidos"), [this] { BUnificarClick(); });
    botao(botoes, "BComprovante", QStringLiteral("Comprovante de entrada"), [this] { BComprovanteClick(); });
    botoes->addStretch(1);
    geral->addLayout(botoes);

    DBGPedidos = montarLista(geral, "DBGPedidos",
                             {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                              {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                              {QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor"), 280},
                              {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 300}});

    // Leaving the lines grid writes the forecasts again.
    gerarAoSairDasLinhas([this] { GerarPrevisoes(); });
    resize(1120, 680);
    ui::PosicionarNaAreaMDI(this, 1120, 40, 540);
}

// Recalculates and shows the order's total, and locks both grids and the cancel button when the
// order has a cancellation date. Discounts and freight come from the head as it stands in TPedido,
// but the lines are read from the database, so a line still being edited counts only after it is
// posted. An empty table or a cancelled order gives zero.
Currency TFPedidoAlmoxarifado::TotalizarEntrada()
{
    if (!LTotal) return {};
    const QDate cancelado = TPedido.IsEmpty() ? QDate() : TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate();
    DBGItens->setEnabled(!cancelado.isValid());
    DBGPrevisoes->setEnabled(!cancelado.isValid());
    BCancelar->setEnabled(!cancelado.isValid());
    Currency t;
    ui::ExecutarAcao([&] {
        if (!TPedido.IsEmpty() && !cancelado.isValid()) {
            almoxarifado::Pedido p;
            p.descontoPer = TPedido.FieldByName(QStringLiteral("DescontoPer")).AsFloat();
            p.descontoValor = TPedido.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            p.frete = TPedido.FieldByName(QStringLiteral("Frete")).AsCurrency();
            t = almoxarifado::ValorMostrado(almoxarifado::TotalPedido(p, almoxarifado::LinhasPedido(m_banco, Chave())));
        }
    });
    almoxarifado::MostrarTotalDocumento(LTotal, cancelado, t, 23);
    return t;
}

void TFPedidoAlmoxarifado::GerarPrevisoes()
{
    // Cleared before anything can return, so the pending mark does not survive this call.
    m_linhasMexidas = false;
    if (TPedido.IsEmpty()) return;
    ui::ExecutarAcao([&] {
        // The open line has to be posted first. The generator receives only the key, so it could
        // not see values still held in the grid; if the line cannot be closed, the forecasts stay
        // as they are.
        if (!fecharLinha()) return;
        TotalizarEntrada();
        almoxarifado::GerarPrevisoesPedido(m_banco, Chave());
        TPrevisoes.Refresh();
        TPrevisoes.Last();
        // The grid model is reloaded after the table, as the forecast rows were written by the
        // function above and not through TPrevisoes.
        m_modeloPrevisoes->recarregar();
    });
}

QString TFPedidoAlmoxarifado::novoDocumento()
{
    return almoxarifado::NovoPedido(m_banco, UsuarioLogado(), QDate::currentDate());
}

bool TFPedidoAlmoxarifado::excluirNovoVazio(const QString& chave) { return almoxarifado::ExcluirPedidoVazio(m_banco, chave); }

// Returns true when there is nothing to save or the head was stored, and false when typed text was
// refused or the save failed. Callers use this to decide whether to go on.
bool TFPedidoAlmoxarifado::Gravar()
{
    if (!EmEdicao(TPedido)) return true;
    // What a box holds typed is the head's before it is posted; refused, nothing is.
    if (!ui::ConcluirDigitacaoEm(this)) return false;
    const Currency frete = TPedido.FieldByName(QStringLiteral("Frete")).AsCurrency();
    const Currency desconto = TPedido.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
    // Compared before the save, while the fields still hold the edited values. With a remembered
    // freight of 10.00 and 15.00 now, regerar is true; without a remembered edit it is false.
    const bool regerar = m_lembrado && (frete != m_freteAnterior || desconto != m_descontoAnterior);
    // The head and the lines that carry its date.
    bool gravou = false;
    ui::ExecutarAcao([&] { gravou = almoxarifado::GravarCabecalhoPedido(m_banco, TPedido); }, [&] { atualizarTudo(); });
    if (!gravou) return false;
    // Reset only after a successful save. After a failure the original values stay remembered, so
    // the next attempt still notices the changed freight or discount.
    m_lembrado = false;
    atualizarTudo();
    // Regeneration waits until the head is stored and the display refreshed, because
    // GerarPrevisoesPedido works from the key alone.
    if (regerar) GerarPrevisoes();
    return true;
}

void TFPedidoAlmoxarifado::recarregarPedido()
{
    // The key is taken before Refresh, which may leave the table on another row; Locate then
    // returns to the same order.
    const QString k = Chave();
    ui::ExecutarAcao([&] {
        TPedido.Refresh();
        if (!k.isEmpty()) TPedido.Locate(QStringLiteral("Chave"), k);
        TPrevisoes.Refresh();
    });
    atualizarTudo();
}

// Copies the lines by moving the grid model through its rows and reading TItens at each one, so
// the current line changes as a side effect. A row that cannot be reached is skipped. Product
// codes are trimmed, and quantities and prices are taken as the table holds them now.
QList<almoxarifado::LinhaPedido> TFPedidoAlmoxarifado::LinhasMostradas()
{
    QList<almoxarifado::LinhaPedido> r;
    for (int i = 0; i < m_modeloItens->linhasGravadas(); ++i) {
        if (!m_modeloItens->irPara(i)) continue;
        almoxarifado::LinhaPedido l;
        l.chave2 = TItens.FieldByName(QStringLiteral("Chave2")).AsInteger();
        l.produto = TItens.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
        l.quantidade = TItens.FieldByName(QStringLiteral("Quantidade")).AsFloat();
        l.liberado = TItens.FieldByName(QStringLiteral("Liberado")).AsFloat();
        l.preco = TItens.FieldByName(QStringLiteral("Preco")).AsCurrency();
        r << l;
    }
    return r;
}

// Confirms the order and returns the key of the resulting entry, or an empty string when nothing
// was released. It shows only that one message itself; errors pass up to the caller's
// ExecutarAcao.
QString TFPedidoAlmoxarifado::PreparaCompra()
{
    // Kept because the confirmation may delete the order, after which Chave() would refer to a
    // different row.
    const QString k = Chave();
    // What is released and at what price, as the grid shows it: another
    // workstation's change since refuses the confirmation (db::Stale).
    const QList<almoxarifado::LinhaPedido> mostradas = LinhasMostradas();
    almoxarifado::Confirmacao c;
    {
        // The inner block ends the wait cursor before a message box can open.
        ui::CursorEspera espera;
        c = almoxarifado::PreparaCompra(m_banco, k, QDate::currentDate(), {}, mostradas);
    }
    if (c.resultado == almoxarifado::ResultadoConfirmacao::NadaLiberado) {
        ui::ShowMessage(almoxarifado::MensagemNadaLiberado);
        return {};
    }
    TPedido.Refresh();
    // An order deleted by the confirmation cannot be located, so the table stays where Refresh
    // left it.
    if (!c.pedidoExcluido) TPedido.Locate(QStringLiteral("Chave"), k);
    atualizarTudo();
    return c.entrada;
}

void TFPedidoAlmoxarifado::BConfirmarClick()
{
    if (semDocumentoAberto()) return;
    // Saved before the question, because the confirmation reads the stored order.
    if (!documentoGravado()) return;
    if (!ui::Confirmar(QStringLiteral("Confirmar pedido?"))) return;
    QString entrada;
    if (!ui::ExecutarAcao([&] { entrada = PreparaCompra(); }, [this] { recarregarPedido(); })) return;
    // Nothing was released and the user has already been told, so no entry window is opened.
    if (entrada.isEmpty()) return;
    // The entry window shows the new entry (opened through the menu, so its item stays disabled).
    const auto aberta = [] { return janelas::Aberta<TFEntradaAlmoxarifado>(almoxarifado::JanelaEntrada); };
    // The window is looked up again after each attempt: first one already open, then the menu
    // command, then the direct creation below. The menu route applies only if the top-level window
    // is a JanelaPrincipal.
    if (!aberta()) {
        if (auto* janela = dynamic_cast<principal::JanelaPrincipal*>(window()))
            janela->ExecutarComando(QStringLiteral("EntradaAlmoxarifado1"));
    }
    ui::ExecutarAcao([&] {
        if (!aberta()) {
            auto* entrada = new TFEntradaAlmoxarifado(m_banco);
            // Registers the new window under the name that aberta() searches, so that the call
            // after this block can find it.
            janelas::Lembrar(almoxarifado::JanelaEntrada, entrada);
            almoxarifado::MostrarComoFilho(entrada, this);
        }
        aberta()->MostrarEntradaConfirmada();
    });
}

void TFPedidoAlmoxarifado::Cancelamento()
{
    if (semDocumentoAberto()) return;
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar?"))) return;
    if (!documentoGravado()) return;
    // The key is fixed before the action. The reload below runs whether or not the cancellation
    // succeeded, so the screen returns to what is stored.
    const QString k = Chave();
    ui::ExecutarAcao([&] { almoxarifado::CancelarPedido(m_banco, k, UsuarioLogado(), QDate::currentDate()); });
    recarregarPedido();
}

void TFPedidoAlmoxarifado::BUnificarClick()
{
    if (semDocumentoAberto()) return;
    if (!documentoGravado()) return;
    ui::ExecutarAcao([&] {
        TFPedidosDisponiveisAlmoxarifado d(m_banco, Chave(), TPedido.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed(),
                                           this);
        // The dialog stays open after a merge and its list is read again, so several orders can be
        // merged in turn. The callback holds a reference to d, which is valid because d lives
        // until exec() returns.
        d.AoEscolher = [this, &d](const QString& outro) {
            Unificar(outro);
            d.Ler(false);
        };
        d.exec();
    });
}

// Merges the order with key outro into the current one. The success message comes only after the
// reload, so the merged lines are already on screen behind it; a failed merge returns before both.
void TFPedidoAlmoxarifado::Unificar(const QString& outro)
{
    const QString k = Chave();
    const bool ok = ui::ExecutarAcao(
        [&] {
            ui::CursorEspera espera;
            almoxarifado::UnificarPedidos(m_banco, k, outro);
        },
        [this] { recarregarPedido(); });
    if (!ok) return;
    recarregarPedido();
    ui::ShowMessage(almoxarifado::MensagemSucesso);
}

void TFPedidoAlmoxarifado::BComprovanteClick()
{
    // The receipt is read from the database by key, so pending edits have to be stored first or
    // they would be absent from the print.
    if (TPedido.IsEmpty() || !documentoGravado()) return;
    ui::ExecutarAcao([&] {
        TFRel_PedidoAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), almoxarifado::LerImpressaoPedido(m_banco, Chave()));
        r.preview(this);
    });
}

// ------------------------------------------------------------ open orders to merge

TFPedidosDisponiveisAlmoxarifado::TFPedidosDisponiveisAlmoxarifado(db::Database& banco, const QString& chave,
                                                                   const QString& fornecedor, QWidget* pai)
    : QDialog(pai), m_banco(banco), m_chave(chave), m_fornecedor(fornecedor)
{
    setObjectName(QStringLiteral("FPedidosDisponiveisAlmoxarifado"));
    setWindowTitle(QStringLiteral("Pedidos disponíveis"));
    QPedidos.AddField(QStringLiteral("Chave"), FT::Text, 5);
    QPedidos.AddField(QStringLiteral("Documento"), FT::Text, 10);
    QPedidos.AddField(QStringLiteral("Data"), FT::Date);
    QPedidos.AddField(QStringLiteral("Observacoes"), FT::Text, 255);
    QPedidos.CreateDataSet();
    // The table lives only in memory: it carries the query's result to the grid, and nothing typed
    // here reaches the orders.
    m_fonte = std::make_unique<ui::FonteDados>(&QPedidos, false);

    auto* geral = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    EDataInicial = new QDateEdit(QDate::currentDate(), this);
    EDataInicial->setObjectName(QStringLiteral("EDataInicial"));
    EDataFinal = new QDateEdit(QDate::currentDate(), this);
    EDataFinal->setObjectName(QStringLiteral("EDataFinal"));
    for (QDateEdit* d : {EDataInicial, EDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    filtro->addWidget(new QLabel(QStringLiteral("Data inicial"), this));
    filtro->addWidget(EDataInicial);
    filtro->addWidget(new QLabel(QStringLiteral("Data final"), this));
    filtro->addWidget(EDataFinal);
    auto* filtrar = new QPushButton(QStringLiteral("Filtrar período"), this);
    filtrar->setObjectName(QStringLiteral("BFiltrar"));
    // Only this button applies the two dates. Changing a date alone does not read the list again.
    connect(filtrar, &QPushButton::clicked, this, [this] { Ler(true); });
    filtro->addWidget(filtrar);
    filtro->addStretch(1);
    geral->addLayout(filtro);
    DBGrid1 = new ui::DBGrid(m_fonte.get(),
                             {{QStringLiteral("Chave"), QStringLiteral("Chave"), 60},
                              {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                              {QStringLiteral("Data"), QStringLiteral("Data"), 80},
                              {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 300}},
                             this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->installEventFilter(this);
    geral->addWidget(DBGrid1, 1);
    resize(640, 380);
    // The first read ignores the period. Both dates start at today, so applying them would limit
    // the opening list to today's range.
    Ler(false);
}

TFPedidosDisponiveisAlmoxarifado::~TFPedidosDisponiveisAlmoxarifado() = default;

// Replaces the rows with the orders available for the same supplier, limited to the two dates when
// periodo is true. The query finishes before the table is emptied, so if it throws, the rows
// already shown remain.
void TFPedidosDisponiveisAlmoxarifado::Ler(bool periodo)
{
    const auto lista = periodo ? almoxarifado::PedidosDisponiveis(m_banco, m_chave, m_fornecedor, EDataInicial->date(),
                                                                  EDataFinal->date())
                               : almoxarifado::PedidosDisponiveis(m_banco, m_chave, m_fornecedor);
    QPedidos.EmptyDataSet();
    for (const auto& p : lista) {
        QPedidos.Append();
        QPedidos.FieldByName(QStringLiteral("Chave")).SetAsString(p.chave);
        QPedidos.FieldByName(QStringLiteral("Documento")).SetAsString(p.documento);
        QPedidos.FieldByName(QStringLiteral("Data")).SetAsDate(p.data);
        QPedidos.FieldByName(QStringLiteral("Observacoes")).SetAsString(p.observacoes);
        QPedidos.Post();
    }
    // Appending leaves the table on the last row; going back to the first makes Enter start from
    // the top of the list.
    QPedidos.First();
    m_fonte->Atualizar();
}

bool TFPedidosDisponiveisAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter on an empty list is not consumed here, as there is no current row to read a key
        // from.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !QPedidos.IsEmpty()) {
            // The key is copied before the callback runs, because the callback reads the list
            // again and empties QPedidos.
            const QString outro = QPedidos.FieldByName(QStringLiteral("Chave")).AsString().trimmed();
            if (AoEscolher) AoEscolher(outro);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
