#include "stock/USaidaAlmoxarifado.h"

#include "core/Direitos.h"
#include "core/RelatorioParametros.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/USetores.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using FT = db::FieldType;
using almoxarifado::EmEdicao;
void erroSaidaAlmox(const db::Error& e) { ui::ErroPadrao(e.message()); }
}

TFSaidaAlmoxarifado::TFSaidaAlmoxarifado(db::Database& banco, QWidget* pai)
    : QWidget(pai), TSaida(banco, QStringLiteral("SaidaAlmoxarifado")), TItens(banco, QStringLiteral("EstoqueAlmoxarifado")),
      TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")), TSetoresLista(banco, QStringLiteral("Cad_Setores")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FSaidaAlmoxarifado"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Saída em almoxarifado"));

    TSetoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TSaida.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    TSaida.AddLookupField(QStringLiteral("NomeSetor"), FT::Text, QStringLiteral("CodSetor"), TSetoresLista,
                          QStringLiteral("CodSetor"), QStringLiteral("Descricao"));
    TItens.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Saída")}});
    TItens.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    TItens.SetMaster(&TSaida, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
    TItens.AddLookupField(QStringLiteral("Descricao"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                          QStringLiteral("Produto"), QStringLiteral("Descricao"));

    TSaida.BeforePost = [this](db::Dataset& d) {
        if (d.FieldByName(QStringLiteral("Data")).IsNull()) d.FieldByName(QStringLiteral("Data")).SetAsDate(QDate::currentDate());
        if (d.FieldByName(QStringLiteral("Documento")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Documento")).SetAsString(d.FieldByName(QStringLiteral("Chave")).AsString());
    };
    TSaida.AfterScroll = [this](db::Dataset&) {
        if (LTotal) TotalizarSaida();
    };
    TItens.BeforeInsert = [this](db::Dataset&) {
        if (EmEdicao(TSaida) && !Gravar()) throw db::Abort{};
        if (TSaida.IsEmpty() || TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    TItens.BeforeEdit = [this](db::Dataset&) {
        if (TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    TItens.BeforePost = [this](db::Dataset& d) {
        const auto s = almoxarifado::LerSaida(m_banco, Chave());
        if (!s) throw db::Abort{};
        const QString produto = d.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
        const almoxarifado::LinhaSaida l =
            almoxarifado::CompletarLinhaSaida(m_banco, *s, produto, d.FieldByName(QStringLiteral("Quantidade")).AsFloat());
        d.FieldByName(QStringLiteral("Chave1")).SetAsString(s->chave);
        d.FieldByName(QStringLiteral("Quantidade")).SetAsFloat(l.quantidade);
        d.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("Saída"));
        d.FieldByName(QStringLiteral("Preco")).SetAsCurrency(l.preco);
        d.FieldByName(QStringLiteral("Data")).SetAsDate(l.data);
        d.FieldByName(QStringLiteral("Documento")).SetAsString(l.documento.left(10));
        d.FieldByName(QStringLiteral("Historico")).SetAsString(l.historico.left(50));
        if (d.FieldByName(QStringLiteral("Cancelado")).AsString().isEmpty())
            d.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
    };
    TItens.AfterPost = [this](db::Dataset&) { TotalizarSaida(); };
    TItens.AfterDelete = [this](db::Dataset&) { TotalizarSaida(); };

    for (db::Table* t : {&TProdutosLista, &TSetoresLista, &TSaida, &TItens}) t->Open();
    TSaida.Last();
    montar();
    TotalizarSaida();
}

TFSaidaAlmoxarifado::~TFSaidaAlmoxarifado()
{
    if (m_setores) m_setores->AoFechar = nullptr;
    if (DBGItens) {
        ui::ModeloEdicao* m = DBGItens->Modelo();
        DBGItens->setModel(nullptr);
        delete m;
    }
}

QString TFSaidaAlmoxarifado::Chave() const
{
    return const_cast<db::Table&>(TSaida).FieldByName(QStringLiteral("Chave")).AsString().trimmed();
}

void TFSaidaAlmoxarifado::montar()
{
    m_fonte = std::make_unique<ui::FonteDados>(&TSaida, true);
    ui::FonteDados* fonte = m_fonte.get();
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);

    almoxarifado::AcoesDocumento acoes;
    acoes.incluir = [this] { Incluir(); };
    acoes.gravar = [this] { Gravar(); };
    acoes.cancelar = [this] { CancelarEdicao(); };
    acoes.podeSair = [this] { return fecharLinha() && (!EmEdicao(TSaida) || Gravar()); };
    acoes.atualizar = [this] { atualizarTudo(); };
    const almoxarifado::BarraDocumento barra = almoxarifado::MontarBarraDocumento(
        this, geral, fonte, TSaida,
        {{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
         {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
         {QStringLiteral("Localizar por: Histórico"), QStringLiteral("Historico")}},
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
        campos << w;
    };
    auto edit = [&](const char* campo) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), quadro);
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        return e;
    };
    auto* chave = edit("Chave");
    chave->SomenteLeitura = true;
    chave->setFocusPolicy(Qt::NoFocus);
    DBEData = edit("Data");
    DBEData->TextoParcial = true;
    DBEDocumento = edit("Documento");
    DBEDocumento->setMaxLength(10);
    auto* historico = edit("Historico");
    historico->setMaxLength(50);
    DBLCBSetor = new ui::DBLookupComboBox(fonte, QStringLiteral("CodSetor"), &TSetoresLista, QStringLiteral("CodSetor"),
                                          QStringLiteral("Descricao"), quadro);
    DBLCBSetor->setObjectName(QStringLiteral("DBLCBSetor"));
    auto* observacoes = edit("Observacoes");
    observacoes->setMaxLength(100);
    auto* responsavel = edit("Responsavel");
    responsavel->SomenteLeitura = true;
    responsavel->setFocusPolicy(Qt::NoFocus);
    por(0, 0, QStringLiteral("Chave"), chave);
    por(0, 1, QStringLiteral("Emissão"), DBEData);
    por(0, 2, QStringLiteral("Documento"), DBEDocumento);
    por(0, 3, QStringLiteral("Histórico"), historico, 3);
    por(1, 0, QStringLiteral("Setor / Destino"), DBLCBSetor, 2);
    por(1, 2, QStringLiteral("Observações"), observacoes, 3);
    por(1, 5, QStringLiteral("Responsável"), responsavel);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(4, 1);
    new almoxarifado::EnterProximoCampo(this, {DBEData, DBEDocumento, historico, DBLCBSetor, observacoes});
    connect(DBEData, &QLineEdit::editingFinished, this, [this] {
        db::Field* f = DBEData->Campo();
        if (f && EmEdicao(TSaida) && f->IsNull()) {
            f->SetAsDate(QDate::currentDate());
            m_fonte->Atualizar();
        }
    });
    connect(DBEDocumento, &QLineEdit::editingFinished, this, [this] {
        db::Field* f = DBEDocumento->Campo();
        if (f && EmEdicao(TSaida) && f->AsString().trimmed().isEmpty()) {
            f->SetAsString(Chave());
            m_fonte->Atualizar();
        }
    });
    geral->addWidget(quadro);

    m_modeloItens = new ui::ModeloEdicao(TItens,
                                         {{QStringLiteral("Produto"), QStringLiteral("Código"), 90},
                                          {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 380, true},
                                          {QStringLiteral("Quantidade"), QStringLiteral("Qtd"), 90},
                                          {QStringLiteral("Lote"), QStringLiteral("Lote"), 140}},
                                         true, this);
    DBGItens = new ui::GradeEdicao(*m_modeloItens, this);
    DBGItens->setObjectName(QStringLiteral("DBGItens"));
    DBGItens->horizontalHeader()->setStretchLastSection(true);
    DBGItens->FimDaLinha = [this](int linha) { return almoxarifado::FimDaLinhaDocumento(DBGItens, TItens, linha, DBEData); };
    almoxarifado::InstalarProdutosF2(DBGItens, [this] { ProdutosClick(); });
    DBGItens->installEventFilter(this);
    auto* caixa = new QGroupBox(QStringLiteral("Produtos"), this);
    (new QVBoxLayout(caixa))->addWidget(DBGItens);
    geral->addWidget(caixa, 3);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, void (TFSaidaAlmoxarifado::*f)()) {
        return almoxarifado::BotaoDocumento(this, botoes, nome, texto, [this, f] { (this->*f)(); });
    };
    botao("BProdutos", QStringLiteral("Cadastro de produtos"), &TFSaidaAlmoxarifado::BProdutosClick);
    BCancelar = botao("BCancelar", QStringLiteral("Cancelar venda"), &TFSaidaAlmoxarifado::Cancelamento);
    botao("BComprovante", QStringLiteral("Comprovante de entrada"), &TFSaidaAlmoxarifado::BComprovanteClick);
    botao("BSetores", QStringLiteral("Cadastro de Setores"), &TFSaidaAlmoxarifado::BSetoresClick);
    botoes->addStretch(1);
    geral->addLayout(botoes);

    DBGSaidas = new ui::DBGrid(fonte,
                               {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                                {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                                {QStringLiteral("Historico"), QStringLiteral("Histórico"), 280},
                                {QStringLiteral("NomeSetor"), QStringLiteral("Setor / Destino"), 200},
                                {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 250}},
                               this);
    DBGSaidas->setObjectName(QStringLiteral("DBGSaidas"));
    DBGSaidas->horizontalHeader()->setStretchLastSection(true);
    connect(DBGSaidas, &QAbstractItemView::clicked, this, [this] { atualizarTudo(); });
    geral->addWidget(DBGSaidas, 2);
    resize(980, 640);
    ui::PosicionarNaAreaMDI(this, 980, 40, 520);
}

void TFSaidaAlmoxarifado::atualizarTudo()
{
    m_fonte->Atualizar();
    if (m_modeloItens) m_modeloItens->recarregar();
    TotalizarSaida();
}

Currency TFSaidaAlmoxarifado::TotalizarSaida()
{
    if (!LTotal) return {};
    const QDate cancelado = TSaida.IsEmpty() ? QDate() : TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate();
    DBGItens->setEnabled(!cancelado.isValid());
    Currency t;
    try {
        if (!TSaida.IsEmpty() && !cancelado.isValid()) t = almoxarifado::TotalSaida(m_banco, Chave());
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
    almoxarifado::MostrarTotalDocumento(LTotal, cancelado, t, 23);
    return t;
}

void TFSaidaAlmoxarifado::Incluir()
{
    try {
        if (!fecharLinha()) return;
        if (EmEdicao(TSaida) && !Gravar()) return;
        const QString nova = almoxarifado::NovaSaida(m_banco, UsuarioLogado(), QDate::currentDate());
        TSaida.Refresh();
        TSaida.Locate(QStringLiteral("Chave"), nova);
        TSaida.Edit();
        atualizarTudo();
        DBEData->setFocus();
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
}

bool TFSaidaAlmoxarifado::Gravar()
{
    if (!EmEdicao(TSaida)) return true;
    try {
        if (!TSaida.Post()) return false;
        // The lines carry the head's date, document and history.
        const auto s = almoxarifado::LerSaida(m_banco, Chave());
        if (s)
            db::sql::exec(m_banco,
                          QStringLiteral("UPDATE EstoqueAlmoxarifado SET Data = ?, Documento = ?, Historico = ? "
                                         "WHERE Chave1 = ? AND Tipo = 'Saída'"),
                          {db::sql::toDb(m_banco.backend(), FT::Date, s->data), s->documento.left(10),
                           s->historico.left(50), s->chave});
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
        return false;
    }
    atualizarTudo();
    return true;
}

void TFSaidaAlmoxarifado::CancelarEdicao()
{
    if (EmEdicao(TSaida)) TSaida.Cancel();
    atualizarTudo();
}

bool TFSaidaAlmoxarifado::fecharLinha() { return almoxarifado::FecharLinhaDocumento(DBGItens, TItens); }

void TFSaidaAlmoxarifado::Cancelamento()
{
    if (TSaida.IsEmpty()) return;
    if (!direitos::Tem(Direito::Cancelar)) {
        ui::ShowMessage(QStringLiteral("Desculpe, você não tem permissão"));
        return;
    }
    if (TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) {
        ui::ShowMessage(almoxarifado::MensagemSaidaCancelada);
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar ?"))) return;
    if (!fecharLinha() || (EmEdicao(TSaida) && !Gravar())) return;
    const QString k = Chave();
    // Another workstation's cancellation (db::Stale): the message, and the
    // exit as it is now.
    ui::ExecutarAcao([&] { almoxarifado::CancelarSaida(m_banco, k, UsuarioLogado(), QDate::currentDate()); });
    try {
        TSaida.Refresh();
        TSaida.Locate(QStringLiteral("Chave"), k);
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
    atualizarTudo();
}

void TFSaidaAlmoxarifado::ProdutosClick()
{
    if (TSaida.IsEmpty() || TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) return;
    try {
        almoxarifado::EscolherItemNaGrade(m_banco, this, TItens, DBGItens);
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
}

void TFSaidaAlmoxarifado::BComprovanteClick()
{
    if (TSaida.IsEmpty() || !fecharLinha() || (EmEdicao(TSaida) && !Gravar())) return;
    try {
        TFRel_CompSaidaAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), almoxarifado::LerComprovanteSaida(m_banco, Chave()));
        r.preview(this);
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
}

void TFSaidaAlmoxarifado::BProdutosClick()
{
    try {
        TFProdutosAlmoxarifado f(m_banco, this);
        f.exec();
        TProdutosLista.Refresh();
        m_modeloItens->recarregar();
        TotalizarSaida();
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
}

void TFSaidaAlmoxarifado::BSetoresClick()
{
    if (m_setores) {
        m_setores->raise();
        m_setores->activateWindow();
        return;
    }
    try {
        auto* f = new TFSetores(m_banco);
        m_setores = f;
        f->AoFechar = [this] {
            TSetoresLista.Refresh();
            m_fonte->Atualizar();
        };
        almoxarifado::MostrarComoFilho(f, this);
    } catch (const db::Error& e) {
        erroSaidaAlmox(e);
    }
}

bool TFSaidaAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    // Entering the lines grid posts the head first.
    if (e->type() == QEvent::FocusIn && o == DBGItens && EmEdicao(TSaida)) Gravar();
    return QWidget::eventFilter(o, e);
}

void TFSaidaAlmoxarifado::closeEvent(QCloseEvent* e)
{
    if (!fecharLinha() || (EmEdicao(TSaida) && !Gravar())) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
