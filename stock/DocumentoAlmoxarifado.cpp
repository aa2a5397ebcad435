/*
 * Gives the warehouse document windows their shared behaviour: the header bar, the keys of the
 * line grid, Enter moving between fields, and the commands that open the windows. The line
 * routines work on the dataset and the grid's model together, reloading the model before a row
 * index is taken from it. A line stays in the dataset's insert or edit state until it is posted,
 * and a new line without a product is dropped instead. The bar reaches back into its window
 * through the actions it is given.
 */
#include "stock/DocumentoAlmoxarifado.h"

#include "platform/ui/JanelaMDI.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "stock/UBalancoInventario.h"
#include "stock/UPedidoAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "stock/UProdutosAlmoxarifado.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace almoxarifado {

void MostrarTotalDocumento(QLabel* rotulo, const QDate& cancelado, Currency total, int pontos)
{
    if (!rotulo) return;
    QFont f = rotulo->font();
    if (cancelado.isValid()) {
        f.setPointSize(10);
        rotulo->setFont(f);
        rotulo->setAlignment(Qt::AlignCenter);
        rotulo->setText(QStringLiteral("Cancelado em ") + cancelado.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    // Size and alignment are set again here, because the same label may still have the look of a
    // cancelled document shown before.
    f.setPointSize(pontos);
    rotulo->setFont(f);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotulo->setText(formato::Format(QStringLiteral("%m"), {QVariant::fromValue(total)}));
}

bool EscolherItemNaGrade(db::Database& banco, QWidget* janela, db::Dataset& linhas, ui::GradeEdicao* grade,
                         int colunaSeguinte)
{
    // The list opens from the first column or when no cell is current; elsewhere false tells the
    // caller that nothing was done.
    if (grade->currentIndex().isValid() && grade->currentIndex().column() != 0) return false;
    const QString codigo = EscolherItem(banco, janela);
    if (codigo.isEmpty()) return false;
    // With no line to change, a new one is started; otherwise the chosen product replaces that of
    // the current line.
    if (linhas.IsEmpty() || linhas.state() == db::State::Inactive) linhas.Insert();
    else if (!EmEdicao(linhas)) linhas.Edit();
    if (!EmEdicao(linhas)) return false;
    linhas.FieldByName(QStringLiteral("Produto")).SetAsString(codigo);
    ui::ModeloEdicao* m = grade->Modelo();
    m->recarregar();
    grade->setFocus();
    grade->setCurrentIndex(m->index(m->linhaAtual(), colunaSeguinte));
    return true;
}

// Ends a line by posting it, and opens a new one after the last. The result is false on every
// path, so it does not tell whether the line was posted; the method places the focus itself.
bool FimDaLinhaDocumento(ui::GradeEdicao* grade, db::Dataset& linhas, int linha, QWidget* semItem)
{
    ui::ModeloEdicao* m = grade->Modelo();
    // A cell refused keeps the cursor in it: nothing is posted meanwhile.
    if (!grade->ConfirmarEdicao()) return false;
    if (linhas.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
        // Only a new line is cancelled; an existing line whose product was cleared stays in edit,
        // unposted.
        if (linhas.state() == db::State::Insert) linhas.Cancel();
        m->recarregar();
        if (semItem) semItem->setFocus();
        return false;
    }
    const bool gravada = ui::ExecutarAcao([&] {
        if (EmEdicao(linhas) && !linhas.Post()) return false;
        m->recarregar();
        // With three stored lines, ending index 2 gives 3 >= 3, so a fourth is opened and the
        // cursor goes to index 3; ending index 0 just moves to 1. The reload above lets the count
        // include the line just posted.
        if (linha + 1 >= m->linhasGravadas()) {
            linhas.Insert();
            m->recarregar();
        }
        return true;
    }, false);
    if (!gravada) return false;
    grade->setCurrentIndex(m->index(qMin(linha + 1, m->rowCount() - 1), 0));
    return false;
}

// True means that no line is left pending and the caller may move on; a refused cell or a failed
// post gives false.
bool FecharLinhaDocumento(ui::GradeEdicao* grade, db::Dataset& linhas)
{
    if (!EmEdicao(linhas)) return true;
    // A cell refused (its message said) keeps the line as typed, unposted.
    if (!grade->ConfirmarEdicao()) return false;
    if (linhas.state() == db::State::Insert && linhas.FieldByName(QStringLiteral("Produto")).AsString().trimmed().isEmpty()) {
        linhas.Cancel();
        grade->Modelo()->recarregar();
        return true;
    }
    return ui::ExecutarAcao([&] {
        return linhas.Post();
    }, false);
}

void InstalarProdutosF2(ui::GradeEdicao* grade, const std::function<void()>& acao)
{
    auto* produtos = new QAction(QStringLiteral("Produtos"), grade);
    produtos->setShortcut(Qt::Key_F2);
    // The shortcut must also work while a cell editor, a child of the grid, has the focus.
    produtos->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(produtos, &QAction::triggered, grade, acao);
    grade->addAction(produtos);
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QPushButton* BotaoDocumento(QWidget* janela, QBoxLayout* linha, const char* nome, const QString& texto,
                            const std::function<void()>& acao)
{
    auto* b = new QPushButton(texto, janela);
    b->setObjectName(QLatin1String(nome));
    QObject::connect(b, &QPushButton::clicked, janela, acao);
    linha->addWidget(b);
    return b;
}

BarraDocumento MontarBarraDocumento(QWidget* janela, QBoxLayout* geral, ui::FonteDados* fonte, db::Dataset& cabecalho,
                                    const QList<ui::LocalizarPor::Ordem>& ordens, const AcoesDocumento& acoes)
{
    BarraDocumento b;
    auto* barra = new QHBoxLayout;
    b.navegacao = new ui::DBNavigator(fonte, {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior,
                                              ui::DBNavigator::Proximo, ui::DBNavigator::Ultimo},
                                      janela);
    b.navegacao->setObjectName(QStringLiteral("DBNavegacao"));
    b.edicao = new ui::DBNavigator(fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Alterar, ui::DBNavigator::Gravar,
                                           ui::DBNavigator::Cancelar},
                                   janela);
    b.edicao->setObjectName(QStringLiteral("DBNavigator1"));
    // The actions are copied into the lambdas but the header dataset is held by reference, so it
    // must outlive the bar. The actions are called without a test for emptiness, so each of them
    // must be set.
    b.edicao->Acao = [acoes, &cabecalho](ui::DBNavigator::Botao botao) {
        if (botao == ui::DBNavigator::Incluir) acoes.incluir();
        else if (botao == ui::DBNavigator::Gravar) acoes.gravar();
        else if (botao == ui::DBNavigator::Cancelar) acoes.cancelar();
        else if (botao == ui::DBNavigator::Alterar && !cabecalho.IsEmpty()) cabecalho.Edit();
    };
    b.navegacao->BeforeAction = [acoes](ui::DBNavigator::Botao) { return acoes.podeSair(); };
    b.navegacao->AfterAction = [acoes](ui::DBNavigator::Botao) { acoes.atualizar(); };
    b.localizar = new ui::LocalizarPor(cabecalho, ordens, janela);
    int largura = 0;
    // The button is sized for its longest caption, so that a change of order does not resize the
    // bar: a caption 90 pixels wide gives at least 114.
    for (const auto& o : ordens) largura = qMax(largura, b.localizar->SBLocalizar->fontMetrics().horizontalAdvance(o.legenda));
    b.localizar->SBLocalizar->setMinimumWidth(largura + 24);
    b.localizar->PodeMudar = [&cabecalho] { return !EmEdicao(cabecalho); };
    QObject::connect(b.localizar, &ui::LocalizarPor::encontrado, janela, [acoes] { acoes.atualizar(); });
    QObject::connect(b.localizar, &ui::LocalizarPor::ordemMudou, janela, [acoes](int) { acoes.atualizar(); });
    barra->addWidget(b.navegacao);
    barra->addWidget(b.edicao);
    barra->addWidget(b.localizar, 1);
    b.total = new QLabel(janela);
    b.total->setObjectName(QStringLiteral("LTotal"));
    b.total->setMinimumWidth(240);
    barra->addWidget(b.total);
    geral->addLayout(barra);
    return b;
}

EnterProximoCampo::EnterProximoCampo(QWidget* janela, QList<QWidget*> campos)
    : QObject(janela), m_janela(janela), m_campos(std::move(campos))
{
    for (QWidget* w : m_campos) w->installEventFilter(this);
}

bool EnterProximoCampo::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    // With the drop-down open, Enter belongs to the list and picks the item.
    if (auto* c = qobject_cast<QComboBox*>(o); c && c->view() && c->view()->isVisible()) return false;
    auto* w = static_cast<QWidget*>(o);
    // The next enabled field of the list, else the window's own order.
    const int i = m_campos.indexOf(w);
    for (int j = i + 1; j < m_campos.size(); ++j)
        if (m_campos[j]->isEnabled() && m_campos[j]->focusPolicy() != Qt::NoFocus && m_campos[j]->isVisible()) {
            m_campos[j]->setFocus();
            return true;
        }
    // Reached when no later field of the list can take the focus. The chain is a ring, so the test
    // against w stops the search after one full turn, and the focus then stays where it is.
    QWidget* n = w->nextInFocusChain();
    while (n && n != w && (!n->isEnabled() || !(n->focusPolicy() & Qt::TabFocus) || !n->isVisible()))
        n = n->nextInFocusChain();
    if (n) n->setFocus();
    // True consumes the key, so Enter does not also press the window's default button.
    return true;
}

void MostrarComoFilho(QWidget* janela, QWidget* origem)
{
    QMdiArea* area = nullptr;
    for (QWidget* w = origem; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (area) {
        ui::AbrirNaAreaMDI(area, janela);
    } else {
        // Without an MDI area above origem the window stands alone and must delete itself on
        // close, as nothing here keeps a pointer to it.
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
    }
}

void RegistrarJanelasDocumentos()
{
    // Resolved each time a window opens, not at registration, so DataModule1 may be created later.
    // The explicit return type keeps a reference; a deduced one would try to copy the database.
    auto banco = []() -> db::Database& { return DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1; };
    auto registrar = [banco](const QString& nome, std::function<QWidget*(db::Database&)> criar) {
        comandos::RegistrarJanela(nome, [banco, criar]() -> QWidget* {
            return ui::ExecutarAcao([&] {
                return criar(banco());
            }, nullptr);
        });
    };
    registrar(JanelaSaida, [](db::Database& b) -> QWidget* { return new TFSaidaAlmoxarifado(b); });
    registrar(JanelaPedido, [](db::Database& b) -> QWidget* { return new TFPedidoAlmoxarifado(b); });
    registrar(JanelaInventario, [](db::Database& b) -> QWidget* { return new TFBalancoInventario(b); });
    comandos::RegistrarRotina(QStringLiteral("SugestaoCompra"), [banco] { SugestaoCompraClick(banco()); });
}

}
