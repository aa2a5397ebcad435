#include "stock/UEntradaAlmoxarifado.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/UDataModule1.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "sales/UCFOP.h"
#include "stock/Almoxarifado.h"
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

TFEntradaAlmoxarifado* FEntradaAlmoxarifado = nullptr;

namespace {
using FT = db::FieldType;
void erroEntradaAlmox(const db::Error& e) { ui::ErroPadrao(e.message()); }
bool editandoAlmox(const db::Dataset& d) { return d.state() == db::State::Edit || d.state() == db::State::Insert; }
}

TFEntradaAlmoxarifado::TFEntradaAlmoxarifado(db::Database& banco, QWidget* pai)
    : QWidget(pai), TEntrada(banco, QStringLiteral("EntradaAlmoxarifado")),
      TItens(banco, QStringLiteral("EstoqueAlmoxarifado")), TPrevisoes(banco, QStringLiteral("Orcamento")),
      TFornecedoresLista(banco, QStringLiteral("Cad_Fornecedores")),
      TTransportadoresLista(banco, QStringLiteral("Cad_Fornecedores")), TDespesasLista(banco, QStringLiteral("Despesas")),
      TFaturadoresLista(banco, QStringLiteral("Cad_Faturadores")), TCFOPLista(banco, QStringLiteral("CFOP")),
      TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")),
      TGruposDespesasLista(banco, QStringLiteral("Cad_GruposDespesas")), m_banco(banco)
{
    setObjectName(QStringLiteral("FEntradaAlmoxarifado"));
    setAttribute(Qt::WA_DeleteOnClose);
    QString titulo = QStringLiteral("Entrada em almoxarifado");
    if (perfil::Ativo(49)) titulo = QStringLiteral("Solicitação de despesas");
    if (perfil::Ativo(57)) titulo = QStringLiteral("Entrada de armação");
    setWindowTitle(titulo);

    // Lists of the lookups.
    TFornecedoresLista.SetFilter({{QStringLiteral("Transportador"), db::Op::Ne, QStringLiteral("T")}});
    TFornecedoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TTransportadoresLista.SetFilter({{QStringLiteral("Transportador"), db::Op::Eq, QStringLiteral("T")}});
    TTransportadoresLista.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    TDespesasLista.SetFilter({{QStringLiteral("Movimento"), db::Op::Eq, QStringLiteral("T")}});
    TDespesasLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TFaturadoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TCFOPLista.SetIndexFieldNames(QStringLiteral("Natureza"));

    TEntrada.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    TEntrada.AddLookupField(QStringLiteral("NomeFornecedor"), FT::Text, QStringLiteral("Fornecedor"), TFornecedoresLista,
                            QStringLiteral("Fornecedor"), QStringLiteral("RazaoSocial"));

    TItens.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Entrada")}});
    TItens.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    TItens.SetMaster(&TEntrada, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
    TItens.AddLookupField(QStringLiteral("Descricao"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TItens.AddLookupField(QStringLiteral("Unidade"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("Unidade"));
    TItens.AddLookupField(QStringLiteral("ST"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("ST"));
    TItens.AddLookupField(QStringLiteral("CodigoCFOP"), FT::Text, QStringLiteral("CFOP"), TCFOPLista,
                          QStringLiteral("Chave"), QStringLiteral("CFOP"));
    TItens.AddCalculatedField(QStringLiteral("Total"), FT::Money);
    TItens.OnCalcFields = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Total"))
            .SetAsCurrency(almoxarifado::ValorMostrado(Exact::fromDouble(d.FieldByName(QStringLiteral("Quantidade")).AsFloat()) *
                                                       Exact(d.FieldByName(QStringLiteral("Preco")).AsCurrency())));
    };

    TPrevisoes.SetFilter({{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("A")}});
    TPrevisoes.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
    TPrevisoes.SetMaster(&TEntrada, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
    TPrevisoes.AddLookupField(QStringLiteral("DescricaoDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesasLista,
                              QStringLiteral("Despesa"), QStringLiteral("Descricao"));
    TPrevisoes.AddLookupField(QStringLiteral("CentroCusto"), FT::Text, QStringLiteral("Grupo"), TGruposDespesasLista,
                              QStringLiteral("Grupo"), QStringLiteral("Descricao"));

    // Head: the checks of a post; what the edit began with is remembered
    // for the propagation.
    TEntrada.BeforeEdit = [this](db::Dataset& d) {
        if (!m_lembrado) {
            m_documentoAnterior = d.FieldByName(QStringLiteral("Documento")).AsString().trimmed();
            m_fornecedorAnterior = d.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed();
            m_erAnterior = d.FieldByName(QStringLiteral("ER")).AsString().trimmed();
            m_dataAnterior = d.FieldByName(QStringLiteral("Data")).AsDate();
            m_lembrado = true;
        }
    };
    TEntrada.BeforePost = [this](db::Dataset& d) {
        const auto falha = almoxarifado::VerificarCabecalho(d.FieldByName(QStringLiteral("Data")).AsDate(),
                                                            d.FieldByName(QStringLiteral("Despesa")).AsString());
        if (falha) {
            ui::ShowMessage(falha->mensagem);
            for (QWidget* w : m_campos)
                if (auto* c = dynamic_cast<ui::ControleDados*>(w); c && c->NomeCampo() == falha->campo) w->setFocus();
            throw db::Abort{};
        }
        if (d.FieldByName(QStringLiteral("Chegada")).IsNull())
            d.FieldByName(QStringLiteral("Chegada")).SetAsDate(d.FieldByName(QStringLiteral("Data")).AsDate());
    };
    TEntrada.AfterScroll = [this](db::Dataset&) {
        if (LTotal) TotalizarEntrada();
    };

    // Lines: completed from the head when posted.
    TItens.BeforeInsert = [this](db::Dataset&) {
        if (editandoAlmox(TEntrada) && !Gravar()) throw db::Abort{};
        if (TEntrada.IsEmpty() || TEntrada.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    TItens.BeforePost = [this](db::Dataset& d) {
        const auto e = almoxarifado::LerEntrada(m_banco, chave());
        if (!e) throw db::Abort{};
        d.FieldByName(QStringLiteral("Chave1")).SetAsString(e->chave);
        d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Entrada"));
        d.FieldByName(QStringLiteral("Data")).SetAsDate(e->chegada.isValid() ? e->chegada : e->data);
        d.FieldByName(QStringLiteral("Historico")).SetAsString(almoxarifado::DadosPrevisao(m_banco, *e).historico.left(50));
        if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
        if (d.FieldByName(QStringLiteral("CFOP")).AsString().isEmpty() && !e->cfop.isEmpty())
            d.FieldByName(QStringLiteral("CFOP")).SetAsString(e->cfop);
        if (d.FieldByName(QStringLiteral("ER")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("ER")).SetAsString(e->er.isEmpty() ? QStringLiteral("F") : e->er);
        d.FieldByName(QStringLiteral("Documento")).SetAsString(e->documento);
    };
    TItens.AfterPost = [this](db::Dataset&) {
        m_linhasMexidas = true;
        TotalizarEntrada();
    };
    TItens.AfterDelete = [this](db::Dataset&) {
        m_linhasMexidas = true;
        TotalizarEntrada();
    };

    // Forecasts: a paid one is not touched; every post completes the row.
    auto paga = [](db::Dataset& d) {
        if (!d.FieldByName(QStringLiteral("Pagamento")).IsNull()) {
            ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
            throw db::Abort{};
        }
    };
    TPrevisoes.BeforeEdit = paga;
    TPrevisoes.BeforeDelete = paga;
    TPrevisoes.BeforeInsert = [this](db::Dataset&) {
        if (editandoAlmox(TEntrada) && !Gravar()) throw db::Abort{};
        if (TEntrada.IsEmpty() || TEntrada.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    TPrevisoes.BeforePost = [this](db::Dataset& d) {
        const auto e = almoxarifado::LerEntrada(m_banco, chave());
        if (!e) throw db::Abort{};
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

    for (db::Table* t : {&TFornecedoresLista, &TTransportadoresLista, &TDespesasLista, &TFaturadoresLista, &TCFOPLista,
                         &TProdutosLista, &TGruposDespesasLista, &TEntrada, &TItens, &TPrevisoes})
        t->Open();
    // Fields exist once the tables are open.
    TItens.FieldByName(QStringLiteral("Preco")).OnChange = [this](db::Field&) { m_precoAlterado = true; };
    TItens.FieldByName(QStringLiteral("Produto")).OnChange = [this](db::Field& f) {
        f.DataSet().FieldByName(QStringLiteral("ER")).SetAsString(TEntrada.FieldByName(QStringLiteral("ER")).AsString());
    };
    TPrevisoes.FieldByName(QStringLiteral("Despesa")).OnChange = [this](db::Field& f) {
        const QString grupo = almoxarifado::GrupoDaConta(m_banco, f.AsString());
        if (!grupo.isEmpty()) f.DataSet().FieldByName(QStringLiteral("Grupo")).SetAsString(grupo);
    };
    TEntrada.Last();
    montar();
    TotalizarEntrada();
    FEntradaAlmoxarifado = this;
}

TFEntradaAlmoxarifado::~TFEntradaAlmoxarifado()
{
    if (FEntradaAlmoxarifado == this) FEntradaAlmoxarifado = nullptr;
    for (ui::GradeEdicao* g : {DBGItens, DBGPrevisoes}) {
        if (!g) continue;
        ui::ModeloEdicao* m = g->Modelo();
        g->setModel(nullptr);
        delete m;
    }
}

QString TFEntradaAlmoxarifado::chave() const
{
    return const_cast<db::Table&>(TEntrada).FieldByName(QStringLiteral("Chave")).AsString().trimmed();
}

void TFEntradaAlmoxarifado::montar()
{
    m_fonte = std::make_unique<ui::FonteDados>(&TEntrada, true);
    ui::FonteDados* fonte = m_fonte.get();
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);

    auto* barra = new QHBoxLayout;
    DBNavegacao = new ui::DBNavigator(fonte, {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior,
                                              ui::DBNavigator::Proximo, ui::DBNavigator::Ultimo},
                                      this);
    DBNavegacao->setObjectName(QStringLiteral("DBNavegacao"));
    DBNavigator1 = new ui::DBNavigator(fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Alterar,
                                               ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar},
                                       this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->Acao = [this](ui::DBNavigator::Botao b) {
        if (b == ui::DBNavigator::Incluir) Incluir();
        else if (b == ui::DBNavigator::Gravar) Gravar();
        else if (b == ui::DBNavigator::Cancelar) CancelarEdicao();
        else if (b == ui::DBNavigator::Alterar && !TEntrada.IsEmpty()) TEntrada.Edit();
    };
    DBNavegacao->BeforeAction = [this](ui::DBNavigator::Botao) { return !editandoAlmox(TEntrada) || Gravar(); };
    DBNavegacao->AfterAction = [this](ui::DBNavigator::Botao) { atualizarTudo(); };
    Localizar = new ui::LocalizarPor(TEntrada,
                                     {{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Fornecedor"), QStringLiteral("Fornecedor")}},
                                     this);
    Localizar->SBLocalizar->setMinimumWidth(
        Localizar->SBLocalizar->fontMetrics().horizontalAdvance(QStringLiteral("Localizar por: Fornecedor")) + 24);
    Localizar->PodeMudar = [this] { return !editandoAlmox(TEntrada); };
    connect(Localizar, &ui::LocalizarPor::encontrado, this, [this] { atualizarTudo(); });
    connect(Localizar, &ui::LocalizarPor::ordemMudou, this, [this](int) { atualizarTudo(); });
    barra->addWidget(DBNavegacao);
    barra->addWidget(DBNavigator1);
    barra->addWidget(Localizar, 1);
    LTotal = new QLabel(this);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    LTotal->setMinimumWidth(220);
    barra->addWidget(LTotal);
    geral->addLayout(barra);

    // The head.
    auto* quadro = new QGroupBox(this);
    auto* g = new QGridLayout(quadro);
    g->setVerticalSpacing(2);
    g->setHorizontalSpacing(6);
    auto edit = [&](const char* campo) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), quadro);
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        return e;
    };
    auto lista = [&](const char* campo, db::Table& t, const char* chaveLista, const char* exibir) {
        auto* c = new ui::DBLookupComboBox(fonte, QLatin1String(campo), &t, QLatin1String(chaveLista),
                                           QLatin1String(exibir), quadro);
        c->setObjectName(QStringLiteral("DBLCB") + QLatin1String(campo));
        return c;
    };
    auto por = [&](int linha, int coluna, const QString& rotulo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(rotulo, quadro), linha * 2, coluna, 1, span);
        g->addWidget(w, linha * 2 + 1, coluna, 1, span);
        if (!dynamic_cast<QLabel*>(w)) m_campos << w;
    };
    auto* chaveEdit = edit("Chave");
    chaveEdit->SomenteLeitura = true;
    chaveEdit->setFocusPolicy(Qt::NoFocus);
    DBEData = edit("Data");
    DBEData->TextoParcial = true;
    auto* chegada = edit("Chegada");
    chegada->TextoParcial = true;
    DBEDocumento = edit("Documento");
    DBEDocumento->setMaxLength(10);
    por(0, 0, QStringLiteral("Chave"), chaveEdit);
    por(0, 1, QStringLiteral("Emissão"), DBEData);
    por(0, 2, QStringLiteral("Chegada"), chegada);
    por(0, 3, QStringLiteral("Fornecedor"), lista("Fornecedor", TFornecedoresLista, "Fornecedor", "RazaoSocial"), 3);
    por(0, 6, QStringLiteral("Documento"), DBEDocumento);
    por(0, 7, QStringLiteral("Série"), edit("SerieNF"));
    por(0, 8, QStringLiteral("Modelo"), edit("ModeloNF"));
    por(1, 0, QStringLiteral("Forma de pagamento"), lista("TpRecebimento", TFaturadoresLista, "Faturador", "Descricao"), 2);
    por(1, 2, QStringLiteral("Plano de contas"), lista("Despesa", TDespesasLista, "Despesa", "Descricao"), 2);
    por(1, 4, QStringLiteral("Natureza da operação"), lista("CFOP", TCFOPLista, "Chave", "Natureza"), 2);
    por(1, 6, QStringLiteral("Chave NF-e"), edit("ChaveNFe"), 3);
    por(2, 0, QStringLiteral("Desconto %"), edit("DescontoPer"));
    por(2, 1, QStringLiteral("Desconto $"), edit("DescontoValor"));
    por(2, 2, QStringLiteral("Frete"), edit("Frete"));
    por(2, 3, QStringLiteral("ICMS Subst."), edit("ICMSubs"));
    por(2, 4, QStringLiteral("Despesas"), edit("DespesasAcessorias"));
    auto* er = new ui::DBCheckBox(fonte, QStringLiteral("ER"), QStringLiteral("ER"), quadro);
    er->setObjectName(QStringLiteral("DBCBER"));
    por(2, 5, QString(), er);
    auto* pedido = edit("Pedido");
    pedido->SomenteLeitura = true;
    pedido->setFocusPolicy(Qt::NoFocus);
    por(2, 6, QStringLiteral("Pedido"), pedido);
    auto* responsavel = edit("Responsavel");
    responsavel->SomenteLeitura = true;
    responsavel->setFocusPolicy(Qt::NoFocus);
    por(2, 7, QStringLiteral("Responsável"), responsavel, 2);
    por(3, 0, QStringLiteral("Transportador"), lista("Transportador", TTransportadoresLista, "Fornecedor", "RazaoSocial"), 3);
    por(3, 3, QStringLiteral("Doc. transportador"), edit("DocTransportador"));
    por(3, 4, QStringLiteral("CFOP transportador"), lista("CFOPTransportador", TCFOPLista, "Chave", "Natureza"), 2);
    por(3, 6, QStringLiteral("ICMS transportador"), edit("ICMSTransportador"));
    por(4, 0, QStringLiteral("Observações 01"), edit("Observacoes"), 5);
    por(4, 5, QStringLiteral("Observações 02"), edit("Observacoes2"), 4);
    for (QWidget* w : m_campos) w->installEventFilter(this);
    for (ui::DBEdit* e : {DBEData, chegada}) {
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            // A date left empty while editing is today.
            db::Field* f = e->Campo();
            if (f && editandoAlmox(TEntrada) && f->IsNull()) {
                f->SetAsDate(QDate::currentDate());
                m_fonte->Atualizar();
            }
        });
    }
    geral->addWidget(quadro);

    // Lines and forecasts.
    auto* meio = new QHBoxLayout;
    m_modeloItens = new ui::ModeloEdicao(
        TItens,
        {{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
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
        true, this);
    DBGItens = new ui::GradeEdicao(*m_modeloItens, this);
    DBGItens->setObjectName(QStringLiteral("DBGItens"));
    DBGItens->UltimaEnter = m_modeloItens->coluna(QStringLiteral("Preco"));
    DBGItens->FimDaLinha = [this](int linha) {
        DBGItens->ConfirmarEdicao();
        if (TItens.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
            if (TItens.state() == db::State::Insert) TItens.Cancel();
            m_modeloItens->recarregar();
            DBGPrevisoes->setFocus();
            return false;
        }
        try {
            if (editandoAlmox(TItens) && !TItens.Post()) return false;
            m_modeloItens->recarregar();
            if (linha + 1 >= m_modeloItens->linhasGravadas()) {
                TItens.Insert();
                m_modeloItens->recarregar();
            }
        } catch (const db::Error& e) {
            erroEntradaAlmox(e);
            return false;
        }
        DBGItens->setCurrentIndex(m_modeloItens->index(qMin(linha + 1, m_modeloItens->rowCount() - 1), 0));
        return false;
    };
    auto* produtos = new QAction(QStringLiteral("Produtos"), DBGItens);
    produtos->setShortcut(Qt::Key_F2);
    produtos->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(produtos, &QAction::triggered, this, &TFEntradaAlmoxarifado::ProdutosClick);
    DBGItens->addAction(produtos);
    DBGItens->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGItens->installEventFilter(this);

    m_modeloPrevisoes = new ui::ModeloEdicao(TPrevisoes,
                                             {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
                                              {QStringLiteral("Valor"), QStringLiteral("Valor"), 85},
                                              {QStringLiteral("Documento"), QStringLiteral("Documento"), 80},
                                              {QStringLiteral("Despesa"), QStringLiteral("Conta"), 60},
                                              {QStringLiteral("DescricaoDespesa"), QStringLiteral("Despesa"), 130, true},
                                              {QStringLiteral("CentroCusto"), QStringLiteral("Centro de custos"), 110, true}},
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
            if (editandoAlmox(TPrevisoes) && !TPrevisoes.Post()) return false;
            TPrevisoes.Last();
            TPrevisoes.Insert();
            m_modeloPrevisoes->recarregar();
        } catch (const db::Error& e) {
            erroEntradaAlmox(e);
            return false;
        }
        DBGPrevisoes->setCurrentIndex(m_modeloPrevisoes->index(m_modeloPrevisoes->linhaAtual(), 0));
        return false;
    };
    DBGPrevisoes->installEventFilter(this);
    auto* caixaItens = new QGroupBox(QStringLiteral("Produtos / serviços"), this);
    (new QVBoxLayout(caixaItens))->addWidget(DBGItens);
    auto* caixaPrev = new QGroupBox(QStringLiteral("Previsões"), this);
    (new QVBoxLayout(caixaPrev))->addWidget(DBGPrevisoes);
    meio->addWidget(caixaItens, 3);
    meio->addWidget(caixaPrev, 2);
    geral->addLayout(meio, 3);

    // Buttons.
    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, void (TFEntradaAlmoxarifado::*f)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, f);
        botoes->addWidget(b);
        return b;
    };
    botao("BProdutos", QStringLiteral("Cadastro de produtos / serviços"), &TFEntradaAlmoxarifado::BProdutosClick);
    BCancelar = botao("BCancelar", QStringLiteral("Cancelar venda"), &TFEntradaAlmoxarifado::Cancelamento);
    botao("BComprovante", QStringLiteral("Comprovante de entrada"), &TFEntradaAlmoxarifado::BComprovanteClick);
    botao("BAutorizacao", QStringLiteral("Autorização de pagamento"), &TFEntradaAlmoxarifado::BAutorizacaoClick);
    botao("BNotaFiscal", QStringLiteral("NF de entrada"), &TFEntradaAlmoxarifado::BNotaFiscalClick);
    botao("BNaturezas", QStringLiteral("Cadastro de naturezas"), &TFEntradaAlmoxarifado::BNaturezasClick);
    botoes->addStretch(1);
    geral->addLayout(botoes);

    // The entries.
    DBGEntradas = new ui::DBGrid(fonte,
                                 {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                                  {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                                  {QStringLiteral("NomeFornecedor"), QStringLiteral("Fornecedor"), 280},
                                  {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 300}},
                                 this);
    DBGEntradas->setObjectName(QStringLiteral("DBGEntradas"));
    DBGEntradas->horizontalHeader()->setStretchLastSection(true);
    connect(DBGEntradas, &QAbstractItemView::clicked, this, [this] { atualizarTudo(); });
    geral->addWidget(DBGEntradas, 2);

    // Leaving the lines grid runs the forecast generation.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* de, QWidget* para) {
        if (!m_linhasMexidas || !de || !DBGItens) return;
        const bool saiu = (de == DBGItens || DBGItens->isAncestorOf(de)) && para != DBGItens &&
                          !(para && DBGItens->isAncestorOf(para));
        if (saiu) GerarPrevisoes();
    });
    resize(1180, 700);
    ui::PosicionarNaAreaMDI(this, 1180, 40, 560);
}

void TFEntradaAlmoxarifado::atualizarTudo()
{
    m_fonte->Atualizar();
    if (m_modeloItens) m_modeloItens->recarregar();
    if (m_modeloPrevisoes) m_modeloPrevisoes->recarregar();
    TotalizarEntrada();
}

Currency TFEntradaAlmoxarifado::TotalizarEntrada()
{
    if (!LTotal) return {};
    const QDate cancelado = TEntrada.IsEmpty() ? QDate() : TEntrada.FieldByName(QStringLiteral("Cancelado")).AsDate();
    QFont f = LTotal->font();
    if (cancelado.isValid()) {
        DBGItens->setEnabled(false);
        DBGPrevisoes->setEnabled(false);
        f.setPointSize(10);
        LTotal->setFont(f);
        LTotal->setAlignment(Qt::AlignCenter);
        LTotal->setText(QStringLiteral("Cancelado em ") + cancelado.toString(QStringLiteral("dd/MM/yyyy")));
        return {};
    }
    DBGItens->setEnabled(true);
    DBGPrevisoes->setEnabled(true);
    Currency t;
    try {
        if (!TEntrada.IsEmpty()) {
            almoxarifado::Entrada e;
            e.descontoPer = TEntrada.FieldByName(QStringLiteral("DescontoPer")).AsFloat();
            e.descontoValor = TEntrada.FieldByName(QStringLiteral("DescontoValor")).AsCurrency();
            e.frete = TEntrada.FieldByName(QStringLiteral("Frete")).AsCurrency();
            e.icmSubs = TEntrada.FieldByName(QStringLiteral("ICMSubs")).AsCurrency();
            e.despesasAcessorias = TEntrada.FieldByName(QStringLiteral("DespesasAcessorias")).AsCurrency();
            t = almoxarifado::ValorMostrado(almoxarifado::TotalEntrada(e, almoxarifado::LinhasEntrada(m_banco, chave())));
        }
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
    f.setPointSize(18);
    LTotal->setFont(f);
    LTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LTotal->setText(formato::Format(QStringLiteral("%m"), {QVariant::fromValue(t)}));
    return t;
}

void TFEntradaAlmoxarifado::Incluir()
{
    try {
        if (!fecharLinha()) return;
        if (editandoAlmox(TEntrada) && !Gravar()) return;
        const QString nova = almoxarifado::NovaEntrada(m_banco, UsuarioLogado(), QDate::currentDate());
        TEntrada.Refresh();
        if (!TEntrada.Locate(QStringLiteral("Chave"), nova)) {
            TEntrada.SetIndexFieldNames(TEntrada.IndexFieldNames());
            TEntrada.Locate(QStringLiteral("Chave"), nova);
        }
        m_precoAlterado = false;
        m_lembrado = false;
        TEntrada.Edit();
        atualizarTudo();
        DBEData->setFocus();
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

bool TFEntradaAlmoxarifado::Gravar()
{
    if (!editandoAlmox(TEntrada)) return true;
    const QString k = chave();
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
                almoxarifado::PropagarDocumento(m_banco, k, int(m_documentoAnterior.size()), documento);
                documentoUsado = almoxarifado::DocumentoJaUtilizado(m_banco, k, fornecedor, documento);
            }
        }
        r = almoxarifado::GerarPrevisoes(m_banco, k);
        t.commit();
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
        TEntrada.Refresh();
        return false;
    }
    m_lembrado = false;
    if (documentoUsado) ui::ShowMessage(almoxarifado::MensagemDocumentoUtilizado);
    if (r == almoxarifado::ResultadoPrevisoes::Baixada) ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
    if (r == almoxarifado::ResultadoPrevisoes::Negativo) ui::ShowMessage(almoxarifado::MensagemTotalNegativo);
    atualizarTudo();
    AtualizarCusto();
    return true;
}

void TFEntradaAlmoxarifado::CancelarEdicao()
{
    if (editandoAlmox(TEntrada)) TEntrada.Cancel();
    m_lembrado = false;
    // An empty head left behind by an insert goes.
    try {
        const QString k = chave();
        if (!k.isEmpty() && TEntrada.FieldByName(QStringLiteral("Data")).IsNull() &&
            TEntrada.FieldByName(QStringLiteral("Fornecedor")).AsString().trimmed().isEmpty() &&
            almoxarifado::SemMovimentacao(m_banco, k)) {
            db::sql::exec(m_banco, QStringLiteral("DELETE FROM EntradaAlmoxarifado WHERE Chave = ?"), {k});
            TEntrada.Refresh();
        }
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
    atualizarTudo();
}

bool TFEntradaAlmoxarifado::fecharLinha()
{
    if (!editandoAlmox(TItens)) return true;
    DBGItens->ConfirmarEdicao();
    // A line appended by Enter and left without an item is dropped.
    if (TItens.state() == db::State::Insert && TItens.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
        TItens.Cancel();
        m_modeloItens->recarregar();
        return true;
    }
    return TItens.Post();
}

void TFEntradaAlmoxarifado::GerarPrevisoes()
{
    m_linhasMexidas = false;
    if (TEntrada.IsEmpty()) return;
    try {
        if (!fecharLinha()) return;
        TotalizarEntrada();
        const auto r = almoxarifado::GerarPrevisoes(m_banco, chave());
        if (r == almoxarifado::ResultadoPrevisoes::Baixada) ui::ShowMessage(almoxarifado::MensagemPrevisaoBaixada);
        if (r == almoxarifado::ResultadoPrevisoes::Negativo) ui::ShowMessage(almoxarifado::MensagemTotalNegativo);
        TPrevisoes.Refresh();
        TPrevisoes.Last();
        m_modeloPrevisoes->recarregar();
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
    AtualizarCusto();
}

void TFEntradaAlmoxarifado::AtualizarCusto()
{
    if (!m_precoAlterado) return;
    m_precoAlterado = false;
    if (!ui::Confirmar(almoxarifado::PerguntaCusto)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        almoxarifado::AtualizarCusto(m_banco, chave());
        TProdutosLista.Refresh();
    } catch (const db::Error& e) {
        QApplication::restoreOverrideCursor();
        erroEntradaAlmox(e);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFEntradaAlmoxarifado::Cancelamento()
{
    if (TEntrada.IsEmpty()) return;
    if (!direitos::Tem(Direito::Cancelar)) {
        ui::ShowMessage(QStringLiteral("Desculpe, você não tem permissão"));
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar ?"))) return;
    if (editandoAlmox(TEntrada) && !Gravar()) return;
    const QString k = chave();
    try {
        QString motivo;
        if (!almoxarifado::SemMovimentacao(m_banco, k)) {
            while (motivo.trimmed().isEmpty()) {
                const auto m = ui::InputBox(QStringLiteral("Cancelamento"), QStringLiteral("Motivo do cancelamento"));
                if (!m) return;   // the clerk gave up: nothing is cancelled
                motivo = *m;
            }
        } else {
            ui::ShowMessage(almoxarifado::MensagemSemMovimentacao);
        }
        almoxarifado::ResultadoCancelamento r = almoxarifado::ResultadoCancelamento::Cancelada;
        // Another workstation's cancellation (db::Stale): the message, and
        // the entry as it is now.
        ui::ExecutarAcao([&] {
            r = almoxarifado::Cancelar(m_banco, k, motivo.trimmed(), UsuarioLogado(), QDate::currentDate());
            if (r == almoxarifado::ResultadoCancelamento::RecusadaBaixa)
                ui::ShowMessage(almoxarifado::MensagemCancelamentoComBaixa);
        });
        TEntrada.Refresh();
        if (r != almoxarifado::ResultadoCancelamento::Excluida) TEntrada.Locate(QStringLiteral("Chave"), k);
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
    atualizarTudo();
}

void TFEntradaAlmoxarifado::ProdutosClick()
{
    if (TEntrada.IsEmpty() || TEntrada.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    if (DBGItens->currentIndex().isValid() && DBGItens->currentIndex().column() != 0) return;
    const QString codigo = almoxarifado::EscolherItem(m_banco, this);
    if (codigo.isEmpty()) return;
    try {
        if (TItens.IsEmpty() || TItens.state() == db::State::Inactive) TItens.Insert();
        else if (!editandoAlmox(TItens)) TItens.Edit();
        if (!editandoAlmox(TItens)) return;
        TItens.FieldByName(QStringLiteral("Produto")).SetAsString(codigo);
        m_modeloItens->recarregar();
        DBGItens->setFocus();
        DBGItens->setCurrentIndex(m_modeloItens->index(m_modeloItens->linhaAtual(), 2));
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

void TFEntradaAlmoxarifado::BProdutosClick()
{
    try {
        TFProdutosAlmoxarifado f(m_banco, this);
        f.exec();
        TProdutosLista.Refresh();
        m_modeloItens->recarregar();
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

void TFEntradaAlmoxarifado::BNaturezasClick()
{
    try {
        TFCFOP f(m_banco, nullptr, this);
        f.Tipo = QStringLiteral("E");
        f.exec();
        TCFOPLista.Refresh();
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

void TFEntradaAlmoxarifado::BComprovanteClick()
{
    if (TEntrada.IsEmpty() || (editandoAlmox(TEntrada) && !Gravar())) return;
    try {
        const auto dados = almoxarifado::LerDadosImpressao(m_banco, chave());
        TFRel_CompEntradaAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), dados);
        r.preview(this);
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

void TFEntradaAlmoxarifado::BAutorizacaoClick()
{
    if (TEntrada.IsEmpty() || (editandoAlmox(TEntrada) && !Gravar())) return;
    try {
        const auto dados = almoxarifado::LerDadosImpressao(m_banco, chave());
        TFRel_AutorizacaoPagamentoAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco).RazaoSocial, dados);
        r.preview(this);
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

void TFEntradaAlmoxarifado::BNotaFiscalClick()
{
    if (!perfil::Ativo(64)) return;
    if (TEntrada.IsEmpty() || (editandoAlmox(TEntrada) && !Gravar())) return;
    try {
        almoxarifado::NumerarNotaEntrada(m_banco, bd::BancoNomeado(bd::ConexaoSorquil), chave());
        const QString k = chave();
        TEntrada.Refresh();
        TEntrada.Locate(QStringLiteral("Chave"), k);
        atualizarTudo();
        TFRel_NF64A r(almoxarifado::LerDadosImpressao(m_banco, k));
        QString erro;
        if (!r.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ShowMessage(erro);
    } catch (const db::Error& e) {
        erroEntradaAlmox(e);
    }
}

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
        auto* k = static_cast<QKeyEvent*>(e);
        // The document takes digits only.
        if (o == DBEDocumento && !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter &&
            !almoxarifado::CaractereDocumentoAceito(k->text().at(0)) && k->text().at(0).isPrint())
            return true;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_campos.contains(static_cast<QWidget*>(o))) {
            if (auto* c = qobject_cast<QComboBox*>(o); c && c->view() && c->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && (o == DBGItens || o == DBGPrevisoes)) {
        // Entering a grid posts the head first.
        if (editandoAlmox(TEntrada)) Gravar();
    }
    return QWidget::eventFilter(o, e);
}

void TFEntradaAlmoxarifado::closeEvent(QCloseEvent* e)
{
    if (editandoAlmox(TItens)) {
        try {
            if (!fecharLinha()) {
                e->ignore();
                return;
            }
        } catch (const db::Error& err) {
            erroEntradaAlmox(err);
            e->ignore();
            return;
        }
    }
    if (editandoAlmox(TEntrada) && !Gravar()) {
        e->ignore();
        return;
    }
    if (m_linhasMexidas) GerarPrevisoes();
    QWidget::closeEvent(e);
}

namespace almoxarifado {

void RegistrarJanelasAlmoxarifado()
{
    auto banco = []() -> db::Database& { return DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1; };
    comandos::RegistrarJanela(JanelaEntrada, [banco]() -> QWidget* {
        try {
            return new TFEntradaAlmoxarifado(banco());
        } catch (const db::Error& e) {
            ui::ErroPadrao(e.message());
            return nullptr;
        }
    });
    comandos::RegistrarJanela(JanelaProdutos, [banco]() -> QWidget* {
        try {
            return new TFProdutosAlmoxarifado(banco());
        } catch (const db::Error& e) {
            ui::ErroPadrao(e.message());
            return nullptr;
        }
    });
    comandos::RegistrarJanela(JanelaLocalizarProdutos, [banco]() -> QWidget* {
        try {
            return new TFProdutosAlmoxar(banco());
        } catch (const db::Error& e) {
            ui::ErroPadrao(e.message());
            return nullptr;
        }
    });
    comandos::RegistrarJanela(JanelaSetores, [banco]() -> QWidget* {
        try {
            return new TFSetores(banco());
        } catch (const db::Error& e) {
            ui::ErroPadrao(e.message());
            return nullptr;
        }
    });
}

}
