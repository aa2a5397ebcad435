#include "stock/UBalancoInventario.h"

#include "core/RelatorioParametros.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using FT = db::FieldType;
using almoxarifado::EmEdicao;
void erroInventarioAlmox(const db::Error& e) { ui::ErroPadrao(e.mensagem()); }
}

TFBalancoInventario::TFBalancoInventario(db::Database& banco, QWidget* pai)
    : QWidget(pai), TInventario(banco, QStringLiteral("BalancoFisicoAlmoxarifado")),
      TLinhas(banco, QStringLiteral("BalancoProdutosAlmoxarifado")),
      TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")), m_banco(banco)
{
    setObjectName(QStringLiteral("FBalancoInventario"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Inventário de almoxarifado"));

    TProdutosLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    TInventario.SetIndexFieldNames(QStringLiteral("Chave"));
    TLinhas.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
    TLinhas.SetMaster(&TInventario, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
    TLinhas.SetParent(almoxarifado::PaiInventario(banco));
    TLinhas.AddLookupField(QStringLiteral("Descricao"), FT::Text, QStringLiteral("Produto"), TProdutosLista,
                           QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TLinhas.AddCalculatedField(QStringLiteral("Valor"), FT::Money);
    TLinhas.OnCalcFields = [](db::Dataset& d) {
        d.FieldByName(QStringLiteral("Valor"))
            .SetAsCurrency(almoxarifado::ValorMostrado(Exact::fromDouble(d.FieldByName(QStringLiteral("ConcQuantidade")).AsFloat()) *
                                                       Exact(d.FieldByName(QStringLiteral("Custo")).AsCurrency())));
    };

    auto executado = [this](db::Dataset&) {
        if (Executado()) {
            ui::ShowMessage(almoxarifado::MensagemInventarioExecutado);
            throw db::Abort{};
        }
    };
    TInventario.BeforeEdit = executado;
    TInventario.AfterScroll = [this](db::Dataset&) {
        if (PExecutado) atualizarTudo();
    };
    TLinhas.BeforeEdit = executado;
    TLinhas.BeforeInsert = [this](db::Dataset&) {
        if (EmEdicao(TInventario) && !Gravar()) throw db::Abort{};
        if (TInventario.IsEmpty()) throw db::Abort{};
        if (Executado()) {
            ui::ShowMessage(almoxarifado::MensagemInventarioExecutado);
            throw db::Abort{};
        }
    };
    TLinhas.BeforePost = [this](db::Dataset& d) {
        if (!almoxarifado::PrepararLinhaInventario(m_banco, Chave(), d)) {
            ui::ShowMessage(almoxarifado::MensagemProdutoNaoCadastrado);
            throw db::Abort{};
        }
    };
    TLinhas.BeforeDelete = [this](db::Dataset& d) {
        if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) throw db::Abort{};
        // The line goes with its item's adjustments of this inventory only,
        // while it is still the line the grid shows.
        db::inTransaction(m_banco, [&] {
            d.CheckUnchanged();
            almoxarifado::ExcluirLinhaInventario(m_banco, d.FieldByName(QStringLiteral("Chave2")).AsInteger());
        });
        TLinhas.Refresh();
        throw db::Abort{};
    };
    TLinhas.AfterPost = [this](db::Dataset&) { atualizarTudo(); };
    TInventario.AfterPost = [this](db::Dataset&) { m_novoNaoGravado.clear(); };

    for (db::Table* t : {&TProdutosLista, &TInventario, &TLinhas}) t->Open();
    TInventario.Last();
    montar();
    atualizarTudo();
}

TFBalancoInventario::~TFBalancoInventario()
{
    if (DBGLinhas) {
        ui::ModeloEdicao* m = DBGLinhas->Modelo();
        DBGLinhas->setModel(nullptr);
        delete m;
    }
}

QString TFBalancoInventario::Chave() const
{
    return const_cast<db::Table&>(TInventario).FieldByName(QStringLiteral("Chave")).AsString().trimmed();
}

bool TFBalancoInventario::Executado() const
{
    auto& t = const_cast<db::Table&>(TInventario);
    return !t.IsEmpty() && t.FieldByName(QStringLiteral("Executado")).AsString().trimmed() == u"T";
}

void TFBalancoInventario::montar()
{
    m_fonte = std::make_unique<ui::FonteDados>(&TInventario, true);
    ui::FonteDados* fonte = m_fonte.get();
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);

    auto* barra = new QHBoxLayout;
    DBNavegacao = new ui::DBNavigator(fonte, {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior,
                                              ui::DBNavigator::Proximo, ui::DBNavigator::Ultimo},
                                      this);
    DBNavegacao->setObjectName(QStringLiteral("DBNavegacao"));
    DBNavigator1 = new ui::DBNavigator(fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Excluir, ui::DBNavigator::Alterar,
                                               ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar},
                                       this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->Acao = [this](ui::DBNavigator::Botao b) {
        ui::ExecutarAcao([&] {
            if (b == ui::DBNavigator::Incluir) Incluir();
            else if (b == ui::DBNavigator::Excluir) Excluir();
            else if (b == ui::DBNavigator::Gravar) Gravar();
            else if (b == ui::DBNavigator::Cancelar) CancelarEdicao();
            else if (b == ui::DBNavigator::Alterar && !TInventario.IsEmpty()) TInventario.Edit();
        });
        atualizarTudo();
    };
    DBNavegacao->BeforeAction = [this](ui::DBNavigator::Botao) { return fecharLinha() && (!EmEdicao(TInventario) || Gravar()); };
    DBNavegacao->AfterAction = [this](ui::DBNavigator::Botao) { atualizarTudo(); };
    barra->addWidget(DBNavegacao);
    barra->addWidget(DBNavigator1);
    barra->addStretch(1);
    geral->addLayout(barra);

    auto* quadro = new QGroupBox(this);
    auto* g = new QGridLayout(quadro);
    auto* chave = new ui::DBEdit(fonte, QStringLiteral("Chave"), quadro);
    chave->setObjectName(QStringLiteral("DBEChave"));
    chave->SomenteLeitura = true;
    chave->setFocusPolicy(Qt::NoFocus);
    DBEData = new ui::DBEdit(fonte, QStringLiteral("Data"), quadro);
    DBEData->setObjectName(QStringLiteral("DBEData"));
    // Leaving the date posts the head.
    connect(DBEData, &QLineEdit::editingFinished, this, [this] {
        if (EmEdicao(TInventario)) Gravar();
    });
    PExecutado = new QLabel(quadro);
    PExecutado->setObjectName(QStringLiteral("PExecutado"));
    PExecutado->setFrameShape(QFrame::Panel);
    PExecutado->setFrameShadow(QFrame::Sunken);
    PExecutado->setAlignment(Qt::AlignCenter);
    PExecutado->setMinimumWidth(60);
    LAlteracao = new QLabel(quadro);
    LAlteracao->setObjectName(QStringLiteral("LAlteracao"));
    LCustoTotal = new QLabel(quadro);
    LCustoTotal->setObjectName(QStringLiteral("LCustoTotal"));
    for (QLabel* l : {LAlteracao, LCustoTotal}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    auto rotulo = [&](int coluna, const QString& t, QWidget* w) {
        g->addWidget(new QLabel(t, quadro), 0, coluna);
        g->addWidget(w, 1, coluna);
    };
    rotulo(0, QStringLiteral("Chave"), chave);
    rotulo(1, QStringLiteral("Data do inventário"), DBEData);
    rotulo(2, QStringLiteral("Executado"), PExecutado);
    rotulo(3, QStringLiteral("Alteração"), LAlteracao);
    rotulo(4, QStringLiteral("Custo total"), LCustoTotal);
    g->setColumnStretch(5, 1);
    BExecutar = new QPushButton(QStringLiteral("Executar inventário"), quadro);
    BExecutar->setObjectName(QStringLiteral("BExecutar"));
    connect(BExecutar, &QPushButton::clicked, this, &TFBalancoInventario::BExecutarClick);
    auto* imprimir = new QPushButton(QStringLiteral("Visualizar impressão"), quadro);
    imprimir->setObjectName(QStringLiteral("BImprimir"));
    connect(imprimir, &QPushButton::clicked, this, &TFBalancoInventario::BImprimirClick);
    g->addWidget(BExecutar, 1, 6);
    g->addWidget(imprimir, 1, 7);
    geral->addWidget(quadro);

    m_modeloLinhas = new ui::ModeloEdicao(TLinhas,
                                          {{QStringLiteral("Produto"), QStringLiteral("Código"), 90},
                                           {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 320, true},
                                           {QStringLiteral("EstQuantidade"), QStringLiteral("Estoque"), 90, true},
                                           {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 90},
                                           {QStringLiteral("ConcQuantidade"), QStringLiteral("Alteração QTD"), 100, true},
                                           {QStringLiteral("Valor"), QStringLiteral("Valor"), 100, true}},
                                          true, this);
    // Every character typed is upper case.
    m_modeloLinhas->AoDigitar = [](const QString&, const QString& texto) { return texto.toUpper(); };
    m_modeloLinhas->PodeEditar = [this] { return !Executado(); };
    DBGLinhas = new ui::GradeEdicao(*m_modeloLinhas, this);
    DBGLinhas->setObjectName(QStringLiteral("DBGLinhas"));
    DBGLinhas->horizontalHeader()->setStretchLastSection(true);
    DBGLinhas->UltimaEnter = m_modeloLinhas->coluna(QStringLiteral("Quantidade"));
    DBGLinhas->AntesDeSair = [this](const QModelIndex& de, const QModelIndex& para) {
        // Leaving the code looks it up; an unknown code keeps the cell.
        if (de.column() != 0 || para.row() != de.row() || !EmEdicao(TLinhas)) return true;
        DBGLinhas->ConfirmarEdicao();
        const QString digitado = TLinhas.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
        if (!digitado.isEmpty() && almoxarifado::ProdutoCadastrado(m_banco, digitado).isEmpty()) {
            ui::ShowMessage(almoxarifado::MensagemProdutoNaoCadastrado);
            return false;
        }
        return true;
    };
    DBGLinhas->FimDaLinha = [this](int linha) { return almoxarifado::FimDaLinhaDocumento(DBGLinhas, TLinhas, linha, DBEData); };
    almoxarifado::InstalarProdutosF2(DBGLinhas, [this] { ProdutosClick(); });
    NavLinhas = new ui::Navegador(TLinhas, *DBGLinhas,
                                  {ui::AcaoNavegador::Primeiro, ui::AcaoNavegador::Anterior, ui::AcaoNavegador::Proximo,
                                   ui::AcaoNavegador::Ultimo, ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir,
                                   ui::AcaoNavegador::Editar, ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                  this);
    NavLinhas->setObjectName(QStringLiteral("NavLinhas"));
    auto* caixa = new QGroupBox(QStringLiteral("Produtos contados"), this);
    auto* cl = new QVBoxLayout(caixa);
    cl->addWidget(NavLinhas);
    cl->addWidget(DBGLinhas);
    geral->addWidget(caixa, 3);

    DBGInventarios = new ui::DBGrid(fonte,
                                    {{QStringLiteral("Chave"), QStringLiteral("Chave"), 70},
                                     {QStringLiteral("Data"), QStringLiteral("Data"), 90},
                                     {QStringLiteral("Executado"), QStringLiteral("Executado"), 70},
                                     {QStringLiteral("Responsavel"), QStringLiteral("Responsável"), 200}},
                                    this);
    DBGInventarios->setObjectName(QStringLiteral("DBGInventarios"));
    DBGInventarios->horizontalHeader()->setStretchLastSection(true);
    connect(DBGInventarios, &QAbstractItemView::clicked, this, [this] { atualizarTudo(); });
    geral->addWidget(DBGInventarios, 1);
    resize(900, 600);
    ui::PosicionarNaAreaMDI(this, 900, 40, 480);
}

void TFBalancoInventario::atualizarTudo()
{
    if (!PExecutado) return;
    m_fonte->Atualizar();
    if (m_modeloLinhas) m_modeloLinhas->recarregar();
    const bool feito = Executado();
    PExecutado->setText(TInventario.IsEmpty() ? QString() : feito ? QStringLiteral("Sim") : QStringLiteral("Não"));
    BExecutar->setEnabled(!TInventario.IsEmpty() && !feito);
    double alteracao = 0;
    Exact custo;
    ui::ExecutarAcao([&] {
        if (!TInventario.IsEmpty()) {
            db::sql::Statement st = db::sql::exec(
                m_banco, QStringLiteral("SELECT ConcQuantidade, Custo FROM BalancoProdutosAlmoxarifado WHERE Chave = ?"),
                {Chave()});
            while (st->next()) {
                const double c = st->value(0).toDouble();
                alteracao += c;
                custo += Exact::fromDouble(c) *
                         Exact(Currency::fromRaw(db::sql::fromDb(m_banco.backend(), FT::Money, st->value(1)).toLongLong()));
            }
        }
    });
    LAlteracao->setText(formato::FormatFloat(QStringLiteral("#,##0.000"), alteracao));
    LCustoTotal->setText(formato::Format(QStringLiteral("%m"), {QVariant::fromValue(almoxarifado::ValorMostrado(custo))}));
}

void TFBalancoInventario::Incluir()
{
    if (!fecharLinha() || (EmEdicao(TInventario) && !Gravar())) return;
    const QString nova = almoxarifado::NovoInventario(m_banco, QDate::currentDate());
    TInventario.Refresh();
    TInventario.Locate(QStringLiteral("Chave"), nova);
    m_novoNaoGravado = Chave() == nova ? nova : QString();
    TInventario.Edit();
    atualizarTudo();
    DBEData->setFocus();
    DBEData->selectAll();
}

bool TFBalancoInventario::Gravar()
{
    if (!EmEdicao(TInventario)) return true;
    // The date typed is the inventory's before it is posted; refused, nothing is.
    if (!ui::ConcluirDigitacaoEm(this)) return false;
    try {
        if (TInventario.FieldByName(QStringLiteral("Data")).IsNull())
            TInventario.FieldByName(QStringLiteral("Data")).SetAsDate(QDate::currentDate());
        if (!TInventario.Post()) return false;
    } catch (const db::Error& e) {
        erroInventarioAlmox(e);
        return false;
    }
    atualizarTudo();
    return true;
}

void TFBalancoInventario::CancelarEdicao()
{
    if (EmEdicao(TInventario)) TInventario.Cancel();
    const QString nova = m_novoNaoGravado;
    m_novoNaoGravado.clear();
    if (!nova.isEmpty() && Chave() == nova) {
        ui::ExecutarAcao([&] {
            if (almoxarifado::ExcluirInventarioVazio(m_banco, nova)) TInventario.Refresh();
        });
    }
    atualizarTudo();
}

void TFBalancoInventario::Excluir()
{
    if (TInventario.IsEmpty()) return;
    if (ui::MessageDlg(QStringLiteral("A exclusão do inventário irá excluir toda a contabilização de estoque\r"
                                      "este processo não tem retorno, Deseja realmente excluir?"),
                       ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao}) != ui::Botao::Sim)
        return;
    if (EmEdicao(TLinhas)) TLinhas.Cancel();
    if (EmEdicao(TInventario)) TInventario.Cancel();
    ui::ExecutarAcao([this] { almoxarifado::ExcluirInventario(m_banco, Chave()); });
    TInventario.Refresh();
}

void TFBalancoInventario::BExecutarClick()
{
    if (TInventario.IsEmpty() || !fecharLinha() || (EmEdicao(TInventario) && !Gravar())) return;
    const QString k = Chave();
    // Executed or removed by another workstation (db::Stale): the message,
    // then the inventory as it is now.
    const auto atualizar = [&] {
        TInventario.Refresh();
        TInventario.Locate(QStringLiteral("Chave"), k);
        TLinhas.Refresh();
        atualizarTudo();
    };
    const bool ok = ui::ExecutarAcao(
        [&] {
            ui::CursorEspera espera;
            almoxarifado::ExecutarInventario(m_banco, k, UsuarioLogado());
        },
        atualizar);
    if (!ok) return;
    atualizar();
    ui::ShowMessage(almoxarifado::MensagemSucesso);
}

void TFBalancoInventario::BImprimirClick()
{
    if (TInventario.IsEmpty() || !fecharLinha() || (EmEdicao(TInventario) && !Gravar())) return;
    ui::ExecutarAcao([&] {
        TFRel_BalancoAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), almoxarifado::LerImpressaoInventario(m_banco, Chave()));
        r.preview(this);
    });
}

void TFBalancoInventario::ProdutosClick()
{
    if (TInventario.IsEmpty() || Executado()) return;
    ui::ExecutarAcao([&] {
        almoxarifado::EscolherItemNaGrade(m_banco, this, TLinhas, DBGLinhas, m_modeloLinhas->coluna(QStringLiteral("Quantidade")));
    });
}

bool TFBalancoInventario::fecharLinha() { return almoxarifado::FecharLinhaDocumento(DBGLinhas, TLinhas); }

void TFBalancoInventario::closeEvent(QCloseEvent* e)
{
    if (!fecharLinha()) {
        e->ignore();
        return;
    }
    // A new inventory closed as "Incluir" left it (its date untouched,
    // nothing counted) is given up, not kept empty.
    if (!m_novoNaoGravado.isEmpty() && Chave() == m_novoNaoGravado && EmEdicao(TInventario) && !TInventario.Modified()
        && TLinhas.IsEmpty())
        CancelarEdicao();
    if (EmEdicao(TInventario) && !Gravar()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
