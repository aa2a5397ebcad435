#include "stock/UPedidoAlmoxarifado.h"

#include "core/MenuPrincipal.h"
#include "core/RelatorioParametros.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/ui/ControlesDados.h"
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
void erroPedidoAlmox(const db::Error& e) { ui::ErroPadrao(e.message()); }
}

TFPedidoAlmoxarifado::TFPedidoAlmoxarifado(db::Database& banco, QWidget* pai)
    : QWidget(pai), TPedido(banco, QStringLiteral("PedidoAlmoxarifado")),
      TItens(banco, QStringLiteral("EstoquePedidoAlmoxarifado")), TPrevisoes(banco, QStringLiteral("PrevisaoOrcamento")),
      TFornecedoresLista(banco, QStringLiteral("Cad_Fornecedores")), TDespesasLista(banco, QStringLiteral("Despesas")),
      TFaturadoresLista(banco, QStringLiteral("Cad_Faturadores")), TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FPedidoAlmoxarifado"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Pedidos para almoxarifado"));

    TFornecedoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TDespesasLista.SetFilter({{QStringLiteral("Movimento"), db::Op::Eq, QStringLiteral("T")}});
    TDespesasLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TFaturadoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));

    TPedido.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    TPedido.AddLookupField(QStringLiteral("NomeFornecedor"), FT::Text, QStringLiteral("Fornecedor"), TFornecedoresLista,
                           QStringLiteral("Fornecedor"), QStringLiteral("RazaoSocial"));
    TItens.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Entrada")}});
    TItens.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    TItens.SetMaster(&TPedido, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
    TItens.AddLookupField(QStringLiteral("Descricao"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TItens.AddCalculatedField(QStringLiteral("Total"), FT::Money);
    TItens.OnCalcFields = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Total"))
            .SetAsCurrency(almoxarifado::ValorMostrado(Exact::fromDouble(d.FieldByName(QStringLiteral("Quantidade")).AsFloat()) *
                                                       Exact(d.FieldByName(QStringLiteral("Preco")).AsCurrency())));
    };
    TPrevisoes.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
    TPrevisoes.SetMaster(&TPedido, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
    TPrevisoes.AddLookupField(QStringLiteral("DescricaoDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesasLista,
                              QStringLiteral("Despesa"), QStringLiteral("Descricao"));

    TPedido.BeforeEdit = [this](db::Dataset& d) {
        if (!m_lembrado) {
            m_documentoAnterior = d.FieldByName(QStringLiteral("Documento")).AsString().trimmed();
            m_freteAnterior = d.FieldByName(QStringLiteral("Frete")).AsCurrency();
            m_descontoAnterior = d.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            m_lembrado = true;
        }
    };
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
    TPedido.AfterScroll = [this](db::Dataset&) {
        if (LTotal) TotalizarEntrada();
    };
    auto cabecalhoAberto = [this](db::Dataset&) {
        if (EmEdicao(TPedido) && !Gravar()) throw db::Abort{};
        if (TPedido.IsEmpty() || TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    TItens.BeforeInsert = cabecalhoAberto;
    TPrevisoes.BeforeInsert = cabecalhoAberto;
    TItens.BeforePost = [this](db::Dataset& d) {
        const auto p = almoxarifado::LerPedido(m_banco, Chave());
        if (!p) throw db::Abort{};
        d.FieldByName(QStringLiteral("Chave1")).SetAsString(p->chave);
        d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Entrada"));
        d.FieldByName(QStringLiteral("Data")).SetAsDate(p->data);
        const double q = d.FieldByName(QStringLiteral("Quantidade")).AsFloat();
        d.FieldByName(QStringLiteral("Liberado"))
            .SetAsFloat(almoxarifado::LiberadoLimitado(q, d.FieldByName(QStringLiteral("Liberado")).AsFloat()));
        if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
    };
    TItens.AfterPost = [this](db::Dataset&) {
        m_linhasMexidas = true;
        TotalizarEntrada();
    };
    TItens.AfterDelete = [this](db::Dataset&) {
        m_linhasMexidas = true;
        TotalizarEntrada();
    };
    TPrevisoes.BeforePost = [this](db::Dataset& d) { d.FieldByName(QStringLiteral("Chave")).SetAsString(Chave()); };

    for (db::Table* t : {&TFornecedoresLista, &TDespesasLista, &TFaturadoresLista, &TProdutosLista, &TPedido, &TItens,
                         &TPrevisoes})
        t->Open();
    TItens.FieldByName(QStringLiteral("Quantidade")).OnChange = [](db::Field& f) {
        f.DataSet().FieldByName(QStringLiteral("Liberado")).SetAsFloat(f.AsFloat());
    };
    TPedido.Last();
    montar();
    TotalizarEntrada();
}

TFPedidoAlmoxarifado::~TFPedidoAlmoxarifado()
{
    for (ui::GradeEdicao* g : {DBGItens, DBGPrevisoes}) {
        if (!g) continue;
        ui::ModeloEdicao* m = g->Modelo();
        g->setModel(nullptr);
        delete m;
    }
}

QString TFPedidoAlmoxarifado::Chave() const
{
    return const_cast<db::Table&>(TPedido).FieldByName(QStringLiteral("Chave")).AsString().trimmed();
}

void TFPedidoAlmoxarifado::montar()
{
    m_fonte = std::make_unique<ui::FonteDados>(&TPedido, true);
    ui::FonteDados* fonte = m_fonte.get();
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);

    almoxarifado::AcoesDocumento acoes;
    acoes.incluir = [this] { Incluir(); };
    acoes.gravar = [this] { Gravar(); };
    acoes.cancelar = [this] { CancelarEdicao(); };
    acoes.podeSair = [this] { return fecharLinha() && (!EmEdicao(TPedido) || Gravar()); };
    acoes.atualizar = [this] { atualizarTudo(); };
    const almoxarifado::BarraDocumento barra = almoxarifado::MontarBarraDocumento(
        this, geral, fonte, TPedido,
        {{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
         {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
         {QStringLiteral("Localizar por: Fornecedor"), QStringLiteral("Fornecedor")}},
        acoes);
    DBNavegacao = barra.navegacao;
    DBNavigator1 = barra.edicao;
    Localizar = barra.localizar;
    LTotal = barra.total;

    auto* quadro = new QGroupBox(this);
    auto* g = new QGridLayout(quadro);
    g->setVerticalSpacing(2);
    QList<QWidget*> campos;
    auto por = [&](int linha, int coluna, const QString& rotulo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(rotulo, quadro), linha * 2, coluna, 1, span);
        g->addWidget(w, linha * 2 + 1, coluna, 1, span);
        if (w->focusPolicy() != Qt::NoFocus) campos << w;
    };
    auto edit = [&](const char* campo) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), quadro);
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        return e;
    };
    auto lista = [&](const char* campo, db::Table& t, const char* chaveLista, const char* exibir) {
        auto* c = new ui::DBLookupComboBox(fonte, QLatin1String(campo), &t, QLatin1String(chaveLista), QLatin1String(exibir),
                                           quadro);
        c->setObjectName(QStringLiteral("DBLCB") + QLatin1String(campo));
        return c;
    };
    auto* chave = edit("Chave");
    chave->SomenteLeitura = true;
    chave->setFocusPolicy(Qt::NoFocus);
    DBEData = edit("Data");
    DBEData->TextoParcial = true;
    auto* chegada = edit("Chegada");
    chegada->TextoParcial = true;
    DBEDocumento = edit("Documento");
    DBEDocumento->setMaxLength(10);
    auto* responsavel = edit("Responsavel");
    responsavel->SomenteLeitura = true;
    responsavel->setFocusPolicy(Qt::NoFocus);
    por(0, 0, QStringLiteral("Chave"), chave);
    por(0, 1, QStringLiteral("Emissão"), DBEData);
    por(0, 2, QStringLiteral("Embarque"), chegada);
    por(0, 3, QStringLiteral("Fornecedor"), lista("Fornecedor", TFornecedoresLista, "Fornecedor", "RazaoSocial"), 3);
    por(0, 6, QStringLiteral("Documento"), DBEDocumento);
    por(1, 0, QStringLiteral("Forma de pagamento"), lista("TpRecebimento", TFaturadoresLista, "Faturador", "Descricao"), 2);
    por(1, 2, QStringLiteral("Plano de contas"), lista("Despesa", TDespesasLista, "Despesa", "Descricao"), 2);
    por(1, 4, QStringLiteral("Desconto %"), edit("DescontoPer"));
    por(1, 5, QStringLiteral("Desconto $"), edit("DescontoValor"));
    por(1, 6, QStringLiteral("Frete"), edit("Frete"));
    por(2, 0, QStringLiteral("Observações"), edit("Observacoes"), 5);
    por(2, 5, QStringLiteral("Responsável"), responsavel, 2);
    new almoxarifado::EnterProximoCampo(this, campos);
    for (ui::DBEdit* e : {DBEData, chegada}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            db::Field* f = e->Campo();
            if (f && EmEdicao(TPedido) && f->IsNull()) {
                f->SetAsDate(QDate::currentDate());
                m_fonte->Atualizar();
            }
        });
    }
    connect(DBEDocumento, &QLineEdit::editingFinished, this, [this] {
        db::Field* f = DBEDocumento->Campo();
        if (!f || !EmEdicao(TPedido)) return;
        if (f->AsString().trimmed().isEmpty()) f->SetAsString(Chave());
        // Another order's document is refused at once.
        if (almoxarifado::DocumentoPedidoUtilizado(m_banco, Chave(), f->AsString())) {
            ui::ShowMessage(almoxarifado::MensagemDocumentoPedido);
            f->SetAsString(m_documentoAnterior.isEmpty() ? Chave() : m_documentoAnterior);
            DBEDocumento->setFocus();
        }
        m_fonte->Atualizar();
    });
    geral->addWidget(quadro);

    auto* meio = new QHBoxLayout;
    m_modeloItens = new ui::ModeloEdicao(TItens,
                                         {{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
                                          {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 220, true},
                                          {QStringLiteral("Quantidade"), QStringLiteral("Qtd."), 65},
                                          {QStringLiteral("Liberado"), QStringLiteral("Liberado"), 65},
                                          {QStringLiteral("ICMS"), QStringLiteral("ICMS"), 45},
                                          {QStringLiteral("IPI"), QStringLiteral("IPI"), 45},
                                          {QStringLiteral("Preco"), QStringLiteral("Preço"), 80},
                                          {QStringLiteral("Total"), QStringLiteral("Total"), 85, true}},
                                         true, this);
    DBGItens = new ui::GradeEdicao(*m_modeloItens, this);
    DBGItens->setObjectName(QStringLiteral("DBGItens"));
    DBGItens->UltimaEnter = m_modeloItens->coluna(QStringLiteral("Preco"));
    DBGItens->FimDaLinha = [this](int linha) { return almoxarifado::FimDaLinhaDocumento(DBGItens, TItens, linha, DBEData); };
    almoxarifado::InstalarProdutosF2(DBGItens, [this] { ProdutosClick(); });
    DBGItens->installEventFilter(this);

    m_modeloPrevisoes = new ui::ModeloEdicao(TPrevisoes,
                                             {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
                                              {QStringLiteral("Valor"), QStringLiteral("Valor"), 85},
                                              {QStringLiteral("Despesa"), QStringLiteral("Conta"), 60},
                                              {QStringLiteral("DescricaoDespesa"), QStringLiteral("Despesa"), 150, true}},
                                             true, this);
    DBGPrevisoes = new ui::GradeEdicao(*m_modeloPrevisoes, this);
    DBGPrevisoes->setObjectName(QStringLiteral("DBGPrevisoes"));
    DBGPrevisoes->FimDaLinha = [this](int) {
        DBGPrevisoes->ConfirmarEdicao();
        if (TPrevisoes.FieldByName(QStringLiteral("Vencimento")).IsNull()) {
            if (TPrevisoes.state() == db::State::Insert) TPrevisoes.Cancel();
            m_modeloPrevisoes->recarregar();
            DBEData->setFocus();
            return false;
        }
        try {
            if (EmEdicao(TPrevisoes) && !TPrevisoes.Post()) return false;
            TPrevisoes.Last();
            TPrevisoes.Insert();
            m_modeloPrevisoes->recarregar();
        } catch (const db::Error& e) {
            erroPedidoAlmox(e);
            return false;
        }
        DBGPrevisoes->setCurrentIndex(m_modeloPrevisoes->index(m_modeloPrevisoes->linhaAtual(), 0));
        return false;
    };
    DBGPrevisoes->installEventFilter(this);
    auto* caixaItens = new QGroupBox(QStringLiteral("Produtos"), this);
    (new QVBoxLayout(caixaItens))->addWidget(DBGItens);
    auto* caixaPrev = new QGroupBox(QStringLiteral("Previsões (não confirmada)"), this);
    (new QVBoxLayout(caixaPrev))->addWidget(DBGPrevisoes);
    meio->addWidget(caixaItens, 3);
    meio->addWidget(caixaPrev, 2);
    geral->addLayout(meio, 3);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, void (TFPedidoAlmoxarifado::*f)()) {
        return almoxarifado::BotaoDocumento(this, botoes, nome, texto, [this, f] { (this->*f)(); });
    };
    botao("BProdutos", QStringLiteral("Cadastro de produtos"), &TFPedidoAlmoxarifado::BProdutosClick);
    BCancelar = botao("BCancelar", QStringLiteral("Cancelar venda"), &TFPedidoAlmoxarifado::Cancelamento);
    botao("BConfirmar", QStringLiteral("Confirmar pedido"), &TFPedidoAlmoxarifado::BConfirmarClick);
    botao("BUnificar", QStringLiteral("Unificar pedidos"), &TFPedidoAlmoxarifado::BUnificarClick);
    botao("BComprovante", QStringLiteral("Comprovante de entrada"), &TFPedidoAlmoxarifado::BComprovanteClick);
    botoes->addStretch(1);
    geral->addLayout(botoes);

    DBGPedidos = new ui::DBGrid(fonte,
                                {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                                 {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                                 {QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor"), 280},
                                 {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 300}},
                                this);
    DBGPedidos->setObjectName(QStringLiteral("DBGPedidos"));
    DBGPedidos->horizontalHeader()->setStretchLastSection(true);
    connect(DBGPedidos, &QAbstractItemView::clicked, this, [this] { atualizarTudo(); });
    geral->addWidget(DBGPedidos, 2);

    // Leaving the lines grid writes the forecasts again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* de, QWidget* para) {
        if (!m_linhasMexidas || !de || !DBGItens) return;
        const bool saiu = (de == DBGItens || DBGItens->isAncestorOf(de)) && para != DBGItens &&
                          !(para && DBGItens->isAncestorOf(para));
        if (saiu) GerarPrevisoes();
    });
    resize(1120, 680);
    ui::PosicionarNaAreaMDI(this, 1120, 40, 540);
}

void TFPedidoAlmoxarifado::atualizarTudo()
{
    m_fonte->Atualizar();
    if (m_modeloItens) m_modeloItens->recarregar();
    if (m_modeloPrevisoes) m_modeloPrevisoes->recarregar();
    TotalizarEntrada();
}

Currency TFPedidoAlmoxarifado::TotalizarEntrada()
{
    if (!LTotal) return {};
    const QDate cancelado = TPedido.IsEmpty() ? QDate() : TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate();
    DBGItens->setEnabled(!cancelado.isValid());
    DBGPrevisoes->setEnabled(!cancelado.isValid());
    BCancelar->setEnabled(!cancelado.isValid());
    Currency t;
    try {
        if (!TPedido.IsEmpty() && !cancelado.isValid()) {
            almoxarifado::Pedido p;
            p.descontoPer = TPedido.FieldByName(QStringLiteral("DescontoPer")).AsFloat();
            p.descontoValor = TPedido.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            p.frete = TPedido.FieldByName(QStringLiteral("Frete")).AsCurrency();
            t = almoxarifado::ValorMostrado(almoxarifado::TotalPedido(p, almoxarifado::LinhasPedido(m_banco, Chave())));
        }
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
    almoxarifado::MostrarTotalDocumento(LTotal, cancelado, t, 23);
    return t;
}

void TFPedidoAlmoxarifado::GerarPrevisoes()
{
    m_linhasMexidas = false;
    if (TPedido.IsEmpty()) return;
    try {
        if (!fecharLinha()) return;
        TotalizarEntrada();
        almoxarifado::GerarPrevisoesPedido(m_banco, Chave());
        TPrevisoes.Refresh();
        TPrevisoes.Last();
        m_modeloPrevisoes->recarregar();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

void TFPedidoAlmoxarifado::Incluir()
{
    try {
        if (!fecharLinha()) return;
        if (EmEdicao(TPedido) && !Gravar()) return;
        const QString nova = almoxarifado::NovoPedido(m_banco, UsuarioLogado(), QDate::currentDate());
        TPedido.Refresh();
        TPedido.Locate(QStringLiteral("Chave"), nova);
        m_lembrado = false;
        TPedido.Edit();
        atualizarTudo();
        DBEData->setFocus();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

bool TFPedidoAlmoxarifado::Gravar()
{
    if (!EmEdicao(TPedido)) return true;
    const Currency frete = TPedido.FieldByName(QStringLiteral("Frete")).AsCurrency();
    const Currency desconto = TPedido.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
    const bool regerar = m_lembrado && (frete != m_freteAnterior || desconto != m_descontoAnterior);
    try {
        if (!TPedido.Post()) return false;
        // The lines carry the order's date.
        db::sql::exec(m_banco, QStringLiteral("UPDATE EstoquePedidoAlmoxarifado SET Data = ? WHERE Chave1 = ?"),
                      {db::sql::toDb(m_banco.backend(), FT::Date, TPedido.FieldByName(QStringLiteral("Data")).AsDate()),
                       Chave()});
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
        return false;
    }
    m_lembrado = false;
    atualizarTudo();
    if (regerar) GerarPrevisoes();
    return true;
}

void TFPedidoAlmoxarifado::CancelarEdicao()
{
    if (EmEdicao(TPedido)) TPedido.Cancel();
    m_lembrado = false;
    atualizarTudo();
}

bool TFPedidoAlmoxarifado::fecharLinha() { return almoxarifado::FecharLinhaDocumento(DBGItens, TItens); }

void TFPedidoAlmoxarifado::recarregarPedido()
{
    const QString k = Chave();
    try {
        TPedido.Refresh();
        if (!k.isEmpty()) TPedido.Locate(QStringLiteral("Chave"), k);
        TPrevisoes.Refresh();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
    atualizarTudo();
}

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

QString TFPedidoAlmoxarifado::PreparaCompra()
{
    const QString k = Chave();
    // What is released and at what price, as the grid shows it: another
    // workstation's change since refuses the confirmation (db::Stale).
    const QList<almoxarifado::LinhaPedido> mostradas = LinhasMostradas();
    almoxarifado::Confirmacao c;
    {
        ui::CursorEspera espera;
        c = almoxarifado::PreparaCompra(m_banco, k, QDate::currentDate(), {}, mostradas);
    }
    if (c.resultado == almoxarifado::ResultadoConfirmacao::NadaLiberado) {
        ui::ShowMessage(almoxarifado::MensagemNadaLiberado);
        return {};
    }
    TPedido.Refresh();
    if (!c.pedidoExcluido) TPedido.Locate(QStringLiteral("Chave"), k);
    atualizarTudo();
    return c.entrada;
}

void TFPedidoAlmoxarifado::BConfirmarClick()
{
    if (TPedido.IsEmpty() || TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    if (!fecharLinha() || (EmEdicao(TPedido) && !Gravar())) return;
    if (!ui::Confirmar(QStringLiteral("Confirmar pedido?"))) return;
    QString entrada;
    if (!ui::ExecutarAcao([&] { entrada = PreparaCompra(); }, [this] { recarregarPedido(); })) return;
    if (entrada.isEmpty()) return;
    // The entry window shows the new entry (opened through the menu, so its item stays disabled).
    if (!FEntradaAlmoxarifado) {
        auto* principal = qobject_cast<TFMenuPrincipal*>(window());
        const menu::Comando* cmd = menu::Procurar(QStringLiteral("EntradaAlmoxarifado1"));
        if (principal && cmd) menu::Executar(*principal, *cmd);
    }
    try {
        if (!FEntradaAlmoxarifado) {
            almoxarifado::MostrarComoFilho(new TFEntradaAlmoxarifado(m_banco), this);
        }
        FEntradaAlmoxarifado->MostrarEntradaConfirmada();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

void TFPedidoAlmoxarifado::Cancelamento()
{
    if (TPedido.IsEmpty() || TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar?"))) return;
    if (!fecharLinha() || (EmEdicao(TPedido) && !Gravar())) return;
    const QString k = Chave();
    ui::ExecutarAcao([&] { almoxarifado::CancelarPedido(m_banco, k, UsuarioLogado(), QDate::currentDate()); });
    recarregarPedido();
}

void TFPedidoAlmoxarifado::BUnificarClick()
{
    if (TPedido.IsEmpty() || TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    if (!fecharLinha() || (EmEdicao(TPedido) && !Gravar())) return;
    try {
        TFPedidosDisponiveisAlmoxarifado d(m_banco, Chave(), TPedido.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed(),
                                           this);
        d.AoEscolher = [this, &d](const QString& outro) {
            Unificar(outro);
            d.Ler(false);
        };
        d.exec();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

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

void TFPedidoAlmoxarifado::ProdutosClick()
{
    if (TPedido.IsEmpty() || TPedido.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    try {
        almoxarifado::EscolherItemNaGrade(m_banco, this, TItens, DBGItens);
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

void TFPedidoAlmoxarifado::BComprovanteClick()
{
    if (TPedido.IsEmpty() || !fecharLinha() || (EmEdicao(TPedido) && !Gravar())) return;
    try {
        TFRel_PedidoAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), almoxarifado::LerImpressaoPedido(m_banco, Chave()));
        r.preview(this);
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

void TFPedidoAlmoxarifado::BProdutosClick()
{
    try {
        TFProdutosAlmoxarifado f(m_banco, this);
        f.exec();
        TProdutosLista.Refresh();
        m_modeloItens->recarregar();
    } catch (const db::Error& e) {
        erroPedidoAlmox(e);
    }
}

bool TFPedidoAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    // Entering a grid posts the head first.
    if (e->type() == QEvent::FocusIn && (o == DBGItens || o == DBGPrevisoes) && EmEdicao(TPedido)) Gravar();
    return QWidget::eventFilter(o, e);
}

void TFPedidoAlmoxarifado::closeEvent(QCloseEvent* e)
{
    if (!fecharLinha() || (EmEdicao(TPedido) && !Gravar())) {
        e->ignore();
        return;
    }
    if (m_linhasMexidas) GerarPrevisoes();
    QWidget::closeEvent(e);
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
    Ler(false);
}

TFPedidosDisponiveisAlmoxarifado::~TFPedidosDisponiveisAlmoxarifado() = default;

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
    QPedidos.First();
    m_fonte->Atualizar();
}

bool TFPedidosDisponiveisAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !QPedidos.IsEmpty()) {
            const QString outro = QPedidos.FieldByName(QStringLiteral("Chave")).AsString().trimmed();
            if (AoEscolher) AoEscolher(outro);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
