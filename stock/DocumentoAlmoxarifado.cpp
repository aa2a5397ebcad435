#include "stock/DocumentoAlmoxarifado.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "stock/UBalancoInventario.h"
#include "stock/UPedidoAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/USaidaAlmoxarifado.h"
#include "platform/ui/GradeEdicao.h"
#include "stock/UProdutosAlmoxarifado.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace almoxarifado {

void MostrarTotalDocumento(QLabel* rotulo, const QDate& cancelado, double total, int pontos)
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
    f.setPointSize(pontos);
    rotulo->setFont(f);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotulo->setText(formato::Format(QStringLiteral("%m"), {total}));
}

bool EscolherItemNaGrade(db::Database& banco, QWidget* janela, db::Dataset& linhas, ui::GradeEdicao* grade,
                         int colunaSeguinte)
{
    if (grade->currentIndex().isValid() && grade->currentIndex().column() != 0) return false;
    const QString codigo = EscolherItem(banco, janela);
    if (codigo.isEmpty()) return false;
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
    if (auto* c = qobject_cast<QComboBox*>(o); c && c->view() && c->view()->isVisible()) return false;
    auto* w = static_cast<QWidget*>(o);
    // The next enabled field of the list, else the window's own order.
    const int i = m_campos.indexOf(w);
    for (int j = i + 1; j < m_campos.size(); ++j)
        if (m_campos[j]->isEnabled() && m_campos[j]->focusPolicy() != Qt::NoFocus && m_campos[j]->isVisible()) {
            m_campos[j]->setFocus();
            return true;
        }
    QWidget* n = w->nextInFocusChain();
    while (n && n != w && (!n->isEnabled() || !(n->focusPolicy() & Qt::TabFocus) || !n->isVisible()))
        n = n->nextInFocusChain();
    if (n) n->setFocus();
    return true;
}

void MostrarComoFilho(QWidget* janela, QWidget* origem)
{
    QMdiArea* area = nullptr;
    for (QWidget* w = origem; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(janela);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    } else {
        janela->show();
    }
}

void RegistrarJanelasDocumentos()
{
    auto banco = []() -> db::Database& { return DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1; };
    auto registrar = [banco](const QString& nome, std::function<QWidget*(db::Database&)> criar) {
        comandos::RegistrarJanela(nome, [banco, criar]() -> QWidget* {
            try {
                return criar(banco());
            } catch (const db::Error& e) {
                ui::ErroPadrao(e.message());
                return nullptr;
            }
        });
    };
    registrar(JanelaSaida, [](db::Database& b) -> QWidget* { return new TFSaidaAlmoxarifado(b); });
    registrar(JanelaPedido, [](db::Database& b) -> QWidget* { return new TFPedidoAlmoxarifado(b); });
    registrar(JanelaInventario, [](db::Database& b) -> QWidget* { return new TFBalancoInventario(b); });
    comandos::RegistrarRotina(QStringLiteral("SugestaoCompra"), [banco] { SugestaoCompraClick(banco()); });
}

}
