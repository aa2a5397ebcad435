/*
 * Asks for a single due date in a modal dialog built on the stack. The button handler stores the
 * date and accepts, and the free function reads that stored date after exec() returns.
 */
#include "receivables/UCARUnificar.h"


#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFCARUnificar::TFCARUnificar(QWidget* parent, const QDate& hoje) : QDialog(parent)
{
    setObjectName(QStringLiteral("FCARUnificar"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* l = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Vencimento do título"), this);
    m_data = new QDateEdit(hoje, this);
    m_data->setObjectName(QStringLiteral("DTPData"));
    m_data->setCalendarPopup(true);
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    rotulo->setBuddy(m_data);
    m_executar = new QPushButton(QStringLiteral("Executar"), this);
    m_executar->setObjectName(QStringLiteral("BitBtn1"));
    // Enter presses an auto-default button in a QDialog; here it must not confirm the date by
    // itself.
    m_executar->setAutoDefault(false);
    l->addWidget(rotulo);
    l->addWidget(m_data);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_executar);
    l->addLayout(botoes);
    m_data->installEventFilter(this);
    connect(m_executar, &QPushButton::clicked, this, &TFCARUnificar::BitBtn1Click);
    resize(260, 120);
}

void TFCARUnificar::BitBtn1Click()
{
    // The date is copied before accept() ends exec(), because the caller reads it right
    // afterwards.
    m_confirmada = m_data->date();
    accept();
}

bool TFCARUnificar::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter, on the main block or the keypad, works like Tab in the date box and is consumed
        // there, so it never reaches the dialog.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

QDate EscolherVencimentoUnificado(QWidget* parent, const QDate& hoje)
{
    TFCARUnificar d(parent, hoje);
    return d.exec() == QDialog::Accepted ? d.Data() : QDate();
}
