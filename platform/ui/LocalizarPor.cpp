/*
 * Keeps a dataset's index, the button's caption and the search box on the same step of a list of
 * orders. A click goes through Definir, which changes the dataset first and the controls after;
 * typing goes through buscar, which looks up the text in the current order. Both run inside
 * ExecutarAcao, so an error it handles is shown and the step or row signal is not sent.
 */
#include "platform/ui/LocalizarPor.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

// Holds `ds` by reference, so the dataset must outlive this widget. The list needs at least one
// step, and the first one's index is not applied here.
LocalizarPor::LocalizarPor(db::Dataset& ds, QList<Ordem> ordens, QWidget* pai)
    : QWidget(pai), m_ds(ds), m_ordens(std::move(ordens))
{
    Q_ASSERT(!m_ordens.isEmpty());
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    SBLocalizar = new QPushButton(m_ordens.first().legenda, this);
    SBLocalizar->setObjectName(QStringLiteral("SBLocalizar"));
    SBLocalizar->setFocusPolicy(Qt::NoFocus);
    ELocalizar = new QLineEdit(this);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    ELocalizar->installEventFilter(this);
    l->addWidget(SBLocalizar);
    l->addWidget(ELocalizar, 1);
    connect(SBLocalizar, &QPushButton::clicked, this, &LocalizarPor::SBLocalizarClick);
    // textEdited fires only for the user's typing, so a text set by code starts no search.
    connect(ELocalizar, &QLineEdit::textEdited, this, &LocalizarPor::buscar);
    ELocalizar->setEnabled(m_ordens.first().buscaAtiva);
}

// With three steps, step 2 gives (2 + 1) % 3 = 0, the first again.
void LocalizarPor::SBLocalizarClick() { Definir((m_atual + 1) % int(m_ordens.size())); }

void LocalizarPor::Definir(int i)
{
    if (i < 0 || i >= m_ordens.size()) return;
    if (PodeMudar && !PodeMudar()) return;
    // A failure leaves m_atual and the caption at the old step. A closed dataset skips the index,
    // yet the step still changes.
    if (!ExecutarAcao([&] {
        if (m_ds.Active()) m_ds.SetIndexFieldNames(m_ordens[i].indice);
    })) return;
    m_atual = i;
    SBLocalizar->setText(m_ordens[i].legenda);
    ELocalizar->setEnabled(m_ordens[i].buscaAtiva);
    emit ordemMudou(i);
}

void LocalizarPor::buscar(const QString& texto)
{
    // Only a dataset at rest is searched, as a lookup would move off a row being edited.
    if (!m_ds.Active() || m_ds.state() != db::State::Browse) return;
    bool achou = false;
    if (!ExecutarAcao([&] {
        if (AoBuscar) {
            achou = AoBuscar(OrdemAtual(), texto);
        } else {
            // Still empty when no step was set since the start; FindKey needs the order's fields.
            if (m_ds.IndexFieldNames().isEmpty()) m_ds.SetIndexFieldNames(OrdemAtual().indice);
            achou = m_ds.FindKey({texto});
        }
    })) return;
    if (achou) emit encontrado();
}

bool LocalizarPor::eventFilter(QObject* o, QEvent* e)
{
    if (o == ELocalizar && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (AoEnter) AoEnter();
            // Swallowed even without AoEnter, so Enter never reaches a default button of the
            // window.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

}
