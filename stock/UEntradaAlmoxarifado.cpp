/*
 * The window for warehouse entries: a head (TEntrada), its item lines (TItens) and its payment
 * forecasts (TPrevisoes). The constructor wires filters, look-ups and dataset events, opens the
 * tables and then builds the controls. Gravar posts the head and, in the same transaction, carries
 * its changes to lines and forecasts and regenerates the forecasts; leaving the lines grid
 * regenerates them too, through GerarPrevisoes. The fields ending in Anterior keep the head as it
 * was when the edit began, m_precoAlterado marks that the question about costs is due, and
 * m_novaNaoGravada holds the key of an entry not yet saved.
 */
#include "stock/UEntradaAlmoxarifado.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/UDataModule1.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "sales/UCFOP.h"
#include "stock/Almoxarifado.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/URel_EntradaAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/USetores.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
using FT = db::FieldType;
using almoxarifado::EmEdicao;
}

// The order of the steps matters. Filters, look-ups and the Before handlers are set while the
// tables are closed, the OnChange handlers only after the opening, and montar comes after both
// because its controls bind to open tables.
TFEntradaAlmoxarifado::TFEntradaAlmoxarifado(db::Database& banco, QWidget* pai)
    : JanelaDocumentoAlmoxarifado(banco, pai), TEntrada(banco, QStringLiteral("EntradaAlmoxarifado")),
      TItens(banco, QStringLiteral("EstoqueAlmoxarifado")), TPrevisoes(banco, QStringLiteral("Orcamento")),
      TFornecedoresLista(banco, QStringLiteral("Cad_Fornecedores")),
      TTransportadoresLista(banco, QStringLiteral("Cad_Fornecedores")), TDespesasLista(banco, QStringLiteral("Despesas")),
      TFaturadoresLista(banco, QStringLiteral("Cad_Faturadores")), TCFOPLista(banco, QStringLiteral("CFOP")),
      TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")),
      TGruposDespesasLista(banco, QStringLiteral("Cad_GruposDespesas"))
{
    setObjectName(QStringLiteral("FEntradaAlmoxarifado"));
    QString titulo = QStringLiteral("Entrada em almoxarifado");
    // The profiles change only the title here. With both 49 and 57 active the second test wins,
    // and the title is the one of 57.
    if (perfil::Ativo(49)) titulo = QStringLiteral("Solicitação de despesas");
    if (perfil::Ativo(57)) titulo = QStringLiteral("Entrada de armação");
    setWindowTitle(titulo);

    ligar(TEntrada, TItens, QStringLiteral("Entrada"), TProdutosLista);
    TItens.SetParent(almoxarifado::PaiEntrada(banco));
    // Lists of the lookups.
    TFornecedoresLista.SetFilter({{QStringLiteral("Transportador"), db::Op::Ne, QStringLiteral("T")}});
    TFornecedoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    // Suppliers and carriers are rows of the same table told apart by Transportador, so each list
    // needs a dataset of its own with its own filter.
    TTransportadoresLista.SetFilter({{QStringLiteral("Transportador"), db::Op::Eq, QStringLiteral("T")}});
    TTransportadoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TDespesasLista.SetFilter({{QStringLiteral("Movimento"), db::Op::Eq, QStringLiteral("T")}});
    TDespesasLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TFaturadoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TCFOPLista.SetIndexFieldNames(QStringLiteral("Natureza"));

    TEntrada.AddLookupField(QStringLiteral("NomeFornecedor"), FT::Text, QStringLiteral("Fornecedor"), TFornecedoresLista,
                            QStringLiteral("Fornecedor"), QStringLiteral("RazaoSocial"));

    TItens.AddLookupField(QStringLiteral("Unidade"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("Unidade"));
    TItens.AddLookupField(QStringLiteral("ST"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("ST"));
    // The line's CFOP column holds the key of a row in the CFOP table, not the code itself. This
    // look-up shows the code that belongs to the key.
    TItens.AddLookupField(QStringLiteral("CodigoCFOP"), FT::Text, QStringLiteral("CFOP"), TCFOPLista,
                          QStringLiteral("Chave"), QStringLiteral("CFOP"));
    calcularTotalDaLinha(TItens);

    // This filter and TPrevisoes.BeforePost belong together: the handler writes A into Criador,
    // and without it a forecast typed here would not match the list it was typed in.
    TPrevisoes.SetFilter({{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("A")}});
    ligarPrevisoes(TPrevisoes, TEntrada, TDespesasLista);
    // The forecasts carry the entry's key in Chave, while the item lines carry it in Chave1, hence
    // the column named here.
    TPrevisoes.SetParent(almoxarifado::PaiEntrada(banco, QStringLiteral("Chave")));
    TPrevisoes.AddLookupField(QStringLiteral("CentroCusto"), FT::Text, QStringLiteral("Grupo"), TGruposDespesasLista,
                              QStringLiteral("Grupo"), QStringLiteral("Descricao"));

    // Head: the checks of a post; what the edit began with is remembered
    // for the propagation.
    TEntrada.BeforeEdit = [this](db::Dataset& d) {
        // The values are taken once and kept until Gravar clears m_lembrado after its commit. An
        // edit begun again after a failed save therefore does not overwrite them, and the
        // propagation still compares with the starting values.
        if (!m_lembrado) {
            m_documentoAnterior = d.FieldByName(QStringLiteral("Documento")).AsString().trimmed();
            m_fornecedorAnterior = d.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed();
            m_erAnterior = d.FieldByName(QStringLiteral("ER")).AsString().trimmed();
            m_dataAnterior = d.FieldByName(QStringLiteral("Data")).AsDate();
            m_lembrado = true;
        }
    };
    TEntrada.BeforePost = [this](db::Dataset& d) {
        // The check returns the name of the field at fault along with the message. The loop looks
        // for the bound control with that name and focuses it; db::Abort then stops the post, the
        // clerk having been told already.
        const auto falha = almoxarifado::VerificarCabecalho(d.FieldByName(QStringLiteral("Data")).AsDate(),
                                                            d.FieldByName(QStringLiteral("Despesa")).AsString());
        if (falha) {
            ui::ShowMessage(falha->mensagem);
            for (QWidget* w : m_campos)
                if (auto* c = dynamic_cast<ui::ControleDados*>(w); c && c->NomeCampo() == falha->campo) w->setFocus();
            throw db::Abort{};
        }
        // An empty arrival date takes the issue date, which has passed the check above. The lines
        // are dated by arrival, so this also settles their date.
        if (d.FieldByName(QStringLiteral("Chegada")).IsNull())
            d.FieldByName(QStringLiteral("Chegada")).SetAsDate(d.FieldByName(QStringLiteral("Data")).AsDate());
    };

    // Lines: completed from the head when posted.
    TItens.BeforePost = [this](db::Dataset& d) {
        // The head is read from the database and not from TEntrada, so a line takes over only what
        // was saved. If the head is gone, db::Stale prevents a line without an entry.
        const auto e = almoxarifado::LerEntrada(m_banco, Chave());
        if (!e) throw db::Stale(QStringLiteral("EntradaAlmoxarifado: o registro foi excluído"));
        d.FieldByName(QStringLiteral("Chave1")).SetAsString(e->chave);
        d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Entrada"));
        // The arrival decides the date of the stock movement: issued on 3 May and arrived on 7 May
        // gives a line of 7 May. The issue date serves only when there is no arrival.
        d.FieldByName(QStringLiteral("Data")).SetAsDate(e->chegada.isValid() ? e->chegada : e->data);
        // The same text goes uncut into the forecasts; the line gets its first 50 characters.
        d.FieldByName(QStringLiteral("Historico")).SetAsString(almoxarifado::DadosPrevisao(m_banco, *e).historico.left(50));
        // Cancelado, CFOP and ER are filled only when empty, so a value chosen for the line
        // survives. Key, type, date, history and document are overwritten at each post.
        if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
        if (d.FieldByName(QStringLiteral("CFOP")).AsString().isEmpty() && !e->cfop.isEmpty())
            d.FieldByName(QStringLiteral("CFOP")).SetAsString(e->cfop);
        // With no ER on the line the head's value is used, and F when the head has none either.
        if (d.FieldByName(QStringLiteral("ER")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("ER")).SetAsString(e->er.isEmpty() ? QStringLiteral("F") : e->er);
        d.FieldByName(QStringLiteral("Documento")).SetAsString(e->documento);
    };

    // Forecasts: a paid one is not touched; every post completes the row.
    auto paga = [](db::Dataset& d) {
        // A filled Pagamento means the forecast is paid. The handler serves both edit and delete
        // and refuses before anything is typed or removed.
        if (!d.FieldByName(QStringLiteral("Pagamento")).IsNull()) {
            ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
            throw db::Abort{};
        }
    };
    TPrevisoes.BeforeEdit = paga;
    TPrevisoes.BeforeDelete = paga;
    TPrevisoes.BeforeInsert = [this](db::Dataset&) { exigirCabecalhoAberto(); };
    TPrevisoes.BeforePost = [this](db::Dataset& d) {
        // Document and history are completed only when blank, so the clerk's own text stays. Issue
        // date, ER, responsible, Custo and Criador are set again at each post, whatever the row
        // held.
        const auto e = almoxarifado::LerEntrada(m_banco, Chave());
        if (!e) throw db::Stale(QStringLiteral("EntradaAlmoxarifado: o registro foi excluído"));
        const almoxarifado::CompletarPrevisao c = almoxarifado::DadosPrevisao(m_banco, *e);
        d.FieldByName(QStringLiteral("Chave")).SetAsString(e->chave);
        if (d.FieldByName(QStringLiteral("Documento")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Documento")).SetAsString(c.documento);
        d.FieldByName(QStringLiteral("Emissao")).SetAsDate(c.emissao);
        d.FieldByName(QStringLiteral("ER")).SetAsString(c.er);
        if (d.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Historico")).SetAsString(c.historico);
        d.FieldByName(QStringLiteral("Responsavel")).SetAsString(c.responsavel);
        d.FieldByName(QStringLiteral("Custo")).SetAsString(QStringLiteral("Não"));
        d.FieldByName(QStringLiteral("Criador")).SetAsString(QStringLiteral("A"));
        if (d.FieldByName(QStringLiteral("Origem")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("Origem")).SetAsString(QStringLiteral("0"));
    };

    // The look-up lists come first in this loop, so that they are open when the entries, lines and
    // forecasts that look into them are read.
    for (db::Table* t : {&TFornecedoresLista, &TTransportadoresLista, &TDespesasLista, &TFaturadoresLista, &TCFOPLista,
                         &TProdutosLista, &TGruposDespesasLista, &TEntrada, &TItens, &TPrevisoes})
        t->Open();
    // Fields exist once the tables are open.
    TItens.FieldByName(QStringLiteral("Preco")).OnChange = [this](db::Field&) { m_precoAlterado = true; };
    // Choosing a line's item copies the entry's ER into it; emptied again,
    // the line holds nothing of its own (and is not kept).
    TItens.FieldByName(QStringLiteral("Produto")).OnChange = [this](db::Field& f) {
        // Only a line still being inserted loses its ER when the item is emptied. In a line
        // already stored, clearing the item copies the head's ER like any other change of item.
        db::Field& er = f.DataSet().FieldByName(QStringLiteral("ER"));
        if (f.AsString().trimmed().isEmpty() && f.DataSet().state() == db::State::Insert) er.Clear();
        else er.SetAsString(TEntrada.FieldByName(QStringLiteral("ER")).AsString());
    };
    TPrevisoes.FieldByName(QStringLiteral("Despesa")).OnChange = [this](db::Field& f) {
        // An account without a group leaves the forecast's Grupo as it was, instead of emptying
        // it.
        const QString grupo = almoxarifado::GrupoDaConta(m_banco, f.AsString());
        if (!grupo.isEmpty()) f.DataSet().FieldByName(QStringLiteral("Grupo")).SetAsString(grupo);
    };
    // The window starts on the last entry. The total is computed after montar because it writes to
    // the label and switches the grids.
    TEntrada.Last();
    montar();
    TotalizarEntrada();
}

// The tables are members of this class and are gone by the time the base destructor runs, so the
// base has to let go of them here.
TFEntradaAlmoxarifado::~TFEntradaAlmoxarifado()
{
    soltar();
}

// Builds the window from top to bottom: search bar, head, the two grids, buttons and the list of
// entries. The lines grid is made before the forecasts grid, so it receives a lambda that reads
// DBGPrevisoes when needed; the pointer itself would not be set yet.
void TFEntradaAlmoxarifado::montar()
{
    // The key follows the date in the index so that entries of the same day have a fixed order.
    QVBoxLayout* geral = montarBarra({{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Fornecedor"), QStringLiteral("Fornecedor")}});
    LTotal->setMinimumWidth(220);

    // The head.
    Quadro q = novoQuadro();
    q.grade->setHorizontalSpacing(6);
    auto* chave = q.somenteLeitura("Chave");
    DBEData = q.data("Data");
    auto* chegada = q.data("Chegada");
    DBEDocumento = q.campo("Documento");
    DBEDocumento->setMaxLength(10);
    // The arguments are row, column, label, control and, optionally, the number of columns taken.
    // Fornecedor starts at column 3 and takes 3, so the next control of that row stands at 6.
    q.por(0, 0, QStringLiteral("Chave"), chave);
    q.por(0, 1, QStringLiteral("Emissão"), DBEData);
    q.por(0, 2, QStringLiteral("Chegada"), chegada);
    q.por(0, 3, QStringLiteral("Fornecedor"), q.lista("Fornecedor", TFornecedoresLista, "Fornecedor", "RazaoSocial"), 3);
    q.por(0, 6, QStringLiteral("Documento"), DBEDocumento);
    q.por(0, 7, QStringLiteral("Série"), q.campo("SerieNF"));
    q.por(0, 8, QStringLiteral("Modelo"), q.campo("ModeloNF"));
    q.por(1, 0, QStringLiteral("Forma de pagamento"), q.lista("TpRecebimento", TFaturadoresLista, "Faturador", "Descricao"), 2);
    q.por(1, 2, QStringLiteral("Plano de contas"), q.lista("Despesa", TDespesasLista, "Despesa", "Descricao"), 2);
    // The list stores one column and shows another: the head keeps the Chave of the CFOP row while
    // the clerk sees its Natureza.
    q.por(1, 4, QStringLiteral("Natureza da operação"), q.lista("CFOP", TCFOPLista, "Chave", "Natureza"), 2);
    q.por(1, 6, QStringLiteral("Chave NF-e"), q.campo("ChaveNFe"), 3);
    q.por(2, 0, QStringLiteral("Desconto %"), q.campo("DescontoPer"));
    q.por(2, 1, QStringLiteral("Desconto $"), q.campo("DescontoValor"));
    q.por(2, 2, QStringLiteral("Frete"), q.campo("Frete"));
    q.por(2, 3, QStringLiteral("ICMS Subst."), q.campo("ICMSubs"));
    q.por(2, 4, QStringLiteral("Despesas"), q.campo("DespesasAcessorias"));
    auto* er = new ui::DBCheckBox(q.fonte, QStringLiteral("ER"), QStringLiteral("ER"), q.caixa);
    er->setObjectName(QStringLiteral("DBCBER"));
    q.por(2, 5, QString(), er);
    q.por(2, 6, QStringLiteral("Pedido"), q.somenteLeitura("Pedido"));
    q.por(2, 7, QStringLiteral("Responsável"), q.somenteLeitura("Responsavel"), 2);
    q.por(3, 0, QStringLiteral("Transportador"), q.lista("Transportador", TTransportadoresLista, "Fornecedor", "RazaoSocial"), 3);
    q.por(3, 3, QStringLiteral("Doc. transportador"), q.campo("DocTransportador"));
    q.por(3, 4, QStringLiteral("CFOP transportador"), q.lista("CFOPTransportador", TCFOPLista, "Chave", "Natureza"), 2);
    q.por(3, 6, QStringLiteral("ICMS transportador"), q.campo("ICMSTransportador"));
    q.por(4, 0, QStringLiteral("Observações 01"), q.campo("Observacoes"), 5);
    q.por(4, 5, QStringLiteral("Observações 02"), q.campo("Observacoes2"), 4);
    // Taken once all controls of the head are placed: one added further down would miss both the
    // Enter handling in eventFilter and the focus given by TEntrada.BeforePost.
    m_campos = q.campos;
    for (QWidget* w : m_campos) w->installEventFilter(this);
    hojeQuandoVazia(DBEData);
    hojeQuandoVazia(chegada);
    geral->addWidget(q.caixa);

    // Lines and forecasts.
    montarGradeItens({{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
                      {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 200, true},
                      {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 70},
                      {QStringLiteral("Unidade"), QStringLiteral("Unid."), 40, true},
                      {QStringLiteral("ST"), QStringLiteral("ST"), 35, true},
                      {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 40},
                      {QStringLiteral("CodigoCFOP"), QStringLiteral("Código"), 50, true},
                      {QStringLiteral("ICMS"), QStringLiteral("ICMS"), 45},
                      {QStringLiteral("IPI"), QStringLiteral("IPI"), 45},
                      {QStringLiteral("Lote"), QStringLiteral("Lote"), 70},
                      {QStringLiteral("Preco"), QStringLiteral("Preço"), 90},
                      {QStringLiteral("Total"), QStringLiteral("Total"), 90, true}},
                     [this]() -> QWidget* { return DBGPrevisoes; });
    DBGItens->UltimaEnter = m_modeloItens->coluna(QStringLiteral("Preco"));
    DBGPrevisoes = montarGradePrevisoes(
        TPrevisoes,
        {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
         {QStringLiteral("Valor"), QStringLiteral("Valor"), 85},
         {QStringLiteral("Documento"), QStringLiteral("Documento"), 80},
         {QStringLiteral("Despesa"), QStringLiteral("Conta"), 60},
         {QStringLiteral("DescricaoDespesa"), QStringLiteral("Despesa"), 130, true},
         {QStringLiteral("CentroCusto"), QStringLiteral("Centro de custos"), 110, true}},
        m_modeloPrevisoes);
    dividirGrades(geral, QStringLiteral("Produtos / serviços"), DBGPrevisoes, QStringLiteral("Previsões"));

    // Buttons.
    auto* botoes = new QHBoxLayout;
    botao(botoes, "BProdutos", QStringLiteral("Cadastro de produtos / serviços"), [this] { BProdutosClick(); });
    BCancelar = botao(botoes, "BCancelar", QStringLiteral("Cancelar venda"), [this] { Cancelamento(); });
    botao(botoes, "BComprovante", QStringLiteral("Comprovante de entrada"), [this] { BComprovanteClick(); });
    botao(botoes, "BAutorizacao", QStringLiteral("Autorização de pagamento"), [this] { BAutorizacaoClick(); });
    botao(botoes, "BNotaFiscal", QStringLiteral("NF de entrada"), [this] { BNotaFiscalClick(); });
    botao(botoes, "BNaturezas", QStringLiteral("Cadastro de naturezas"), [this] { BNaturezasClick(); });
    botoes->addStretch(1);
    geral->addLayout(botoes);

    // The entries.
    DBGEntradas = montarLista(geral, "DBGEntradas",
                              {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                               {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                               {QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor"), 280},
                               {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 300}});

    // Leaving the lines grid runs the forecast generation.
    gerarAoSairDasLinhas([this] { GerarPrevisoes(); });
    resize(1180, 700);
    ui::PosicionarNaAreaMDI(this, 1180, 40, 560);
}

// An open edit is saved without asking. A refused save answers false, which keeps the clerk on
// this entry.
bool TFEntradaAlmoxarifado::podeSair() { return !EmEdicao(TEntrada) || Gravar(); }

// The print buttons call this first, since they read the entry from the database and would miss a
// head still being typed. False means there is no entry or its save was refused.
bool TFEntradaAlmoxarifado::cabecalhoGravado() { return !TEntrada.IsEmpty() && (!EmEdicao(TEntrada) || Gravar()); }

QString TFEntradaAlmoxarifado::novoDocumento()
{
    return almoxarifado::NovaEntrada(m_banco, UsuarioLogado(), QDate::currentDate());
}

// Discounts, freight and charges come from TEntrada, so values of an edit in progress count; the
// lines come from the database, so only posted ones do. A cancelled entry has its grids disabled
// and, like an empty table, gives a total of zero.
Currency TFEntradaAlmoxarifado::TotalizarEntrada()
{
    // Before montar there is no label, nor the grids used below.
    if (!LTotal) return {};
    // On the head Cancelado is a date, valid once the entry is cancelled. On the lines the column
    // of the same name holds a text such as F.
    const QDate cancelado = TEntrada.IsEmpty() ? QDate() : TEntrada.FieldByName(QStringLiteral("Cancelado")).AsDate();
    DBGItens->setEnabled(!cancelado.isValid());
    DBGPrevisoes->setEnabled(!cancelado.isValid());
    Currency t;
    ui::ExecutarAcao([&] {
        if (!TEntrada.IsEmpty() && !cancelado.isValid()) {
            almoxarifado::Entrada e;
            e.descontoPer = TEntrada.FieldByName(QStringLiteral("DescontoPer")).AsFloat();
            e.descontoValor = TEntrada.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            e.frete = TEntrada.FieldByName(QStringLiteral("Frete")).AsCurrency();
            e.icmSubs = TEntrada.FieldByName(QStringLiteral("ICMSubs")).AsCurrency();
            e.despesasAcessorias = TEntrada.FieldByName(QStringLiteral("DespesasAcessorias")).AsCurrency();
            t = almoxarifado::ValorMostrado(almoxarifado::TotalEntrada(e, almoxarifado::LinhasEntrada(m_banco, Chave())));
        }
    });
    almoxarifado::MostrarTotalDocumento(LTotal, cancelado, t, 18);
    return t;
}

// Post, propagation and forecasts share one transaction, so a changed head is not committed
// without its effects on the other rows. Returns true at once when no edit is open, which lets
// other methods call it as a precondition.
bool TFEntradaAlmoxarifado::Gravar()
{
    if (!EmEdicao(TEntrada)) return true;
    // What a box holds typed is the head's before it is posted; refused, nothing is.
    if (!ui::ConcluirDigitacaoEm(this)) return false;
    // Read only now that ConcluirDigitacaoEm has brought the typed text into the fields; earlier,
    // the box still being edited would be missed.
    const QString k = Chave();
    const QString documento = TEntrada.FieldByName(QStringLiteral("Documento")).AsString().trimmed();
    const QString fornecedor = TEntrada.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed();
    const QString er = TEntrada.FieldByName(QStringLiteral("ER")).AsString().trimmed();
    const QDate data = TEntrada.FieldByName(QStringLiteral("Data")).AsDate();
    bool documentoUsado = false;
    almoxarifado::ResultadoPrevisoes r = almoxarifado::ResultadoPrevisoes::Mantidas;
    try {
        db::Transaction t(m_banco);
        if (!TEntrada.Post()) return false;
        // Head changes reach the forecasts and the lines.
        if (m_lembrado) {
            if (data != m_dataAnterior) almoxarifado::PropagarData(m_banco, k, data);
            if (er != m_erAnterior) almoxarifado::PropagarER(m_banco, k, er);
            if (documento != m_documentoAnterior || fornecedor != m_fornecedorAnterior) {
                // The length is that of the remembered document, not of the new one: 123 changed
                // to 4567 passes 3 and 4567.
                almoxarifado::PropagarDocumento(m_banco, k, int(m_documentoAnterior.size()), documento);
                // A change of supplier alone also leads here, because the pair of supplier and
                // document is what may already be in use. It is only a warning, shown after the
                // commit, and does not stop the save.
                documentoUsado = almoxarifado::DocumentoJaUtilizado(m_banco, k, fornecedor, documento);
            }
        }
        // Runs even when none of the values compared above changed, as a new discount or freight
        // alters the total that the forecasts have to match.
        r = almoxarifado::GerarPrevisoes(m_banco, k);
        t.commit();
    } catch (const db::Error& e) {
        // After the failure the dataset is read again to show what the database holds. m_lembrado
        // and m_novaNaoGravada stay as they are, so a new entry given up later can still be
        // deleted.
        erro(e);
        TEntrada.Refresh();
        return false;
    }
    m_lembrado = false;
    if (k == m_novaNaoGravada) m_novaNaoGravada.clear();
    // The messages wait for the end of the transaction, so that none is held open while a box is
    // on screen.
    if (documentoUsado) ui::ShowMessage(almoxarifado::MensagemDocumentoUtilizado);
    if (r == almoxarifado::ResultadoPrevisoes::Baixada) ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
    if (r == almoxarifado::ResultadoPrevisoes::Negativo) ui::ShowMessage(almoxarifado::MensagemTotalNegativo);
    atualizarTudo();
    AtualizarCusto();
    return true;
}

void TFEntradaAlmoxarifado::aposCancelarEdicao()
{
    // An empty head left behind by an insert goes: one with no date and no
    // supplier, or the new entry the clerk gives up before saving it (a
    // refused save included) while it has no line and no forecast.
    const QString nova = m_novaNaoGravada;
    // Cleared before the attempt, so the key is not carried over to another entry if the deletion
    // fails.
    m_novaNaoGravada.clear();
    ui::ExecutarAcao([&] {
        const QString k = Chave();
        const bool vazia = TEntrada.FieldByName(QStringLiteral("Data")).IsNull()
            && TEntrada.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed().isEmpty();
        // The key is tested for content first: nova is empty when no insert is pending, and two
        // empty texts would compare as equal. The refresh is needed only if the row was really
        // deleted.
        if (!k.isEmpty() && (k == nova || vazia) && almoxarifado::ExcluirEntradaVazia(m_banco, k)) TEntrada.Refresh();
    });
}

// The line being edited is closed first, because both the total and the generation read the lines
// from the database. If it is refused, neither runs.
void TFEntradaAlmoxarifado::GerarPrevisoes()
{
    m_linhasMexidas = false;
    if (TEntrada.IsEmpty()) return;
    try {
        if (!fecharLinha()) return;
        TotalizarEntrada();
        const auto r = almoxarifado::GerarPrevisoes(m_banco, Chave());
        if (r == almoxarifado::ResultadoPrevisoes::Baixada) ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
        if (r == almoxarifado::ResultadoPrevisoes::Negativo) ui::ShowMessage(almoxarifado::MensagemTotalNegativo);
        // The forecasts were rewritten in the database and not through TPrevisoes, so the dataset
        // and then the grid's model have to be read again.
        TPrevisoes.Refresh();
        TPrevisoes.Last();
        m_modeloPrevisoes->recarregar();
    } catch (const db::Error& e) {
        erro(e);
    }
    // Also reached after a caught error; only the early returns above skip it.
    AtualizarCusto();
}

// Asks once per round of price changes. The flag is dropped before the question, so a clerk who
// declines is not asked again until another price changes.
void TFEntradaAlmoxarifado::AtualizarCusto()
{
    if (!m_precoAlterado) return;
    m_precoAlterado = false;
    if (!ui::Confirmar(almoxarifado::PerguntaCusto)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        almoxarifado::AtualizarCusto(m_banco, Chave());
        TProdutosLista.Refresh();
    } catch (const db::Error& e) {
        // Override cursors are stacked, so each path restores exactly one. Here it comes before
        // the message, which would otherwise appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        erro(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// The right is checked before the question, and an open edit is saved before anything is decided,
// so the cancellation works on the stored entry. It can end as cancelled, refused because of a
// payment, or deleted.
void TFEntradaAlmoxarifado::Cancelamento()
{
    if (TEntrada.IsEmpty()) return;
    if (!acoes::Verificar(AcaoGuardada::CancelarEntradaAlmoxarifado)) return;
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar ?"))) return;
    if (EmEdicao(TEntrada) && !Gravar()) return;
    const QString k = Chave();
    try {
        QString motivo;
        // An entry with movement needs a reason: blank answers bring the box back, and closing it
        // leaves the entry as it was. Without movement no reason is asked and a message is shown
        // instead.
        if (!almoxarifado::SemMovimentacao(m_banco, k)) {
            while (motivo.trimmed().isEmpty()) {
                const auto m = ui::InputBox(QStringLiteral("Cancelamento"), QStringLiteral("Motivo do cancelamento"));
                if (!m) return;   // the clerk gave up: nothing is cancelled
                motivo = *m;
            }
        } else {
            ui::ShowMessage(almoxarifado::MensagemSemMovimentacao);
        }
        // The starting value also holds when the call below fails, so the entry is then still
        // looked for after the refresh.
        almoxarifado::ResultadoCancelamento r = almoxarifado::ResultadoCancelamento::Cancelada;
        // Another workstation's cancellation (db::Stale): the message, and
        // the entry as it is now.
        ui::ExecutarAcao([&] {
            r = almoxarifado::Cancelar(m_banco, k, motivo.trimmed(), UsuarioLogado(), QDate::currentDate());
            if (r == almoxarifado::ResultadoCancelamento::RecusadaBaixa)
                ui::ShowMessage(almoxarifado::MensagemCancelamentoComBaixa);
        });
        TEntrada.Refresh();
        // The refresh may leave the cursor on another row, so the entry is sought by key again. A
        // deleted one has no row to find.
        if (r != almoxarifado::ResultadoCancelamento::Excluida) TEntrada.Locate(QStringLiteral("Chave"), k);
    } catch (const db::Error& e) {
        erro(e);
    }
    atualizarTudo();
}

void TFEntradaAlmoxarifado::BNaturezasClick()
{
    ui::ExecutarAcao([&] {
        TFCFOP f(m_banco, nullptr, this);
        f.Tipo = QStringLiteral("E");
        f.exec();
        // Natures changed in the dialog reach the CFOP lists of this window only when the list is
        // read again.
        TCFOPLista.Refresh();
    });
}

void TFEntradaAlmoxarifado::BComprovanteClick()
{
    if (!cabecalhoGravado()) return;
    ui::ExecutarAcao([&] {
        const auto dados = almoxarifado::LerDadosImpressao(m_banco, Chave());
        TFRel_CompEntradaAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), dados);
        r.preview(this);
    });
}

void TFEntradaAlmoxarifado::BAutorizacaoClick()
{
    if (!cabecalhoGravado()) return;
    ui::ExecutarAcao([&] {
        const auto dados = almoxarifado::LerDadosImpressao(m_banco, Chave());
        TFRel_AutorizacaoPagamentoAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco).RazaoSocial, dados);
        r.preview(this);
    });
}

void TFEntradaAlmoxarifado::BNotaFiscalClick()
{
    if (!perfil::Ativo(64)) return;
    if (!cabecalhoGravado()) return;
    ui::ExecutarAcao([&] {
        // The number is given before the print data is read, so the sheet carries it. A failed
        // print does not take it back.
        almoxarifado::NumerarNotaEntrada(m_banco, bd::BancoNomeado(bd::ConexaoSorquil), Chave());
        // The key is kept because the refresh may move the cursor. It finds the entry again and
        // selects the data to print.
        const QString k = Chave();
        TEntrada.Refresh();
        TEntrada.Locate(QStringLiteral("Chave"), k);
        atualizarTudo();
        TFRel_NF64A r(almoxarifado::LerDadosImpressao(m_banco, k));
        QString erro;
        if (!r.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ShowMessage(erro);
    });
}

// Orders the entries by key and goes to the last one; the search label is disabled so that this
// order stays. The price flag is raised by hand, with no price typed, so that GerarPrevisoes ends
// by asking about the costs.
void TFEntradaAlmoxarifado::MostrarEntradaConfirmada()
{
    Localizar->SBLocalizar->setText(QStringLiteral("Localizar por: Chave"));
    Localizar->SBLocalizar->setEnabled(false);
    TEntrada.SetIndexFieldNames(QStringLiteral("Chave"));
    TEntrada.Refresh();
    TEntrada.Last();
    m_precoAlterado = true;
    atualizarTudo();
    GerarPrevisoes();
}

bool TFEntradaAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // In the document only printable characters are held back: the letter A is swallowed,
        // while Backspace arrives as a control character and goes on to the edit.
        auto* k = static_cast<QKeyEvent*>(e);
        // The document takes digits only.
        if (o == DBEDocumento && !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter &&
            !almoxarifado::CaractereDocumentoAceito(k->text().at(0)) && k->text().at(0).isPrint())
            return true;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_campos.contains(static_cast<QWidget*>(o))) {
            // With the list of a combo box open, Enter has to reach it to pick the item; only with
            // the list closed does it move to the next control.
            if (auto* c = qobject_cast<QComboBox*>(o); c && c->view() && c->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
    }
    return JanelaDocumentoAlmoxarifado::eventFilter(o, e);
}

namespace almoxarifado {

void RegistrarJanelasAlmoxarifado()
{
    // Resolved each time a window is opened, not at registration, so the data module's connection
    // is used as soon as there is one and Database1 until then.
    auto banco = []() -> db::Database& { return DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1; };
    comandos::RegistrarJanelaUnica(JanelaEntrada, [banco]() -> QWidget* {
        // The constructor opens tables and can fail; the action then yields nullptr, so the caller
        // has to expect that no window comes back.
        return ui::ExecutarAcao([&] {
            return new TFEntradaAlmoxarifado(banco());
        }, nullptr);
    });
    comandos::RegistrarJanela(JanelaProdutos, [banco]() -> QWidget* {
        return ui::ExecutarAcao([&] {
            return new TFProdutosAlmoxarifado(banco());
        }, nullptr);
    });
    comandos::RegistrarJanela(JanelaLocalizarProdutos, [banco]() -> QWidget* {
        return ui::ExecutarAcao([&] {
            return new TFProdutosAlmoxar(banco());
        }, nullptr);
    });
    comandos::RegistrarJanela(JanelaSetores, [banco]() -> QWidget* {
        return ui::ExecutarAcao([&] {
            return new TFSetores(banco());
        }, nullptr);
    });
}

}
