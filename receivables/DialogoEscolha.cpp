/*
 * Builds the frame shared by choice dialogs: a form on top and a right-aligned OK and Cancelar row
 * under it. A derived dialog adds its fields with combo(), loads them with preencher() and stores
 * its pick in confirmar(), which OK runs just before accept(). LinhaBotoes builds a similar row of
 * buttons for a caller's own layout.
 */
#include "receivables/DialogoEscolha.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace receivables {

QList<QPushButton*> LinhaBotoes(QWidget* dono, QBoxLayout* v, const QList<QPair<QString, QString>>& botoes, bool negrito)
{
    QList<QPushButton*> r;
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (const auto& [nome, texto] : botoes) {
        auto* b = new QPushButton(texto, dono);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        if (negrito) {
            QFont fonte = b->font();
            fonte.setBold(true);
            b->setFont(fonte);
        }
        h->addWidget(b);
        r << b;
    }
    v->addLayout(h);
    return r;
}

DialogoEscolha::DialogoEscolha(QWidget* parent) : ui::JanelaParametros(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing must not destroy the dialog, because the caller still reads the answer from it after
    // exec().
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(this);
    m_form = new QFormLayout;
    v->addLayout(m_form);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BOK"));
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("BCancelar"));
    m_cancelar->setAutoDefault(false);
    botoes->addWidget(m_ok);
    botoes->addWidget(m_cancelar);
    v->addLayout(botoes);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        confirmar();
        accept();
    });
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

QComboBox* DialogoEscolha::combo(const QString& nomeObjeto, const QString& rotulo)
{
    auto* c = new QComboBox(this);
    c->setObjectName(nomeObjeto);
    c->setMinimumWidth(260);
    m_form->addRow(new QLabel(rotulo, this), c);
    return c;
}

void DialogoEscolha::preencher(QComboBox* c, const QStringList& itens, const QString& escolhido)
{
    // Refilling emits no signals from the combo box, so slots connected to it do not run and
    // dependent fields must be refreshed separately.
    const QSignalBlocker bloqueio(c);
    c->clear();
    c->addItems(itens);
    // In the list A, B, C the text B gives 1; an unknown text gives -1, which the next line raises
    // to 0. An empty list ends at -1, with nothing selected.
    const int i = escolhido.isEmpty() ? 0 : c->findText(escolhido, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(itens.isEmpty() ? -1 : qMax(0, i));
}

}
