/*
 * Asks for a payment method by its description and hands back its code. The constructor fills the
 * list, BBExecutarClick() looks up the code and closes the dialog, and the caller then reads
 * Executado and Resultado. Enter in the list only moves on to the button.
 */
#include "sales/USelecaoRecebimento.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFSelecaoRecebimento::TFSelecaoRecebimento(db::Database& banco, QWidget* pai) : QDialog(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FSelecaoRecebimento"));
    setWindowTitle(QStringLiteral("FSelecaoRecebimento"));
    setModal(true);
    CBRecebimento = new QComboBox(this);
    CBRecebimento->setObjectName(QStringLiteral("CBRecebimento"));
    CBRecebimento->setMinimumWidth(280);
    CBRecebimento->installEventFilter(this);
    BBExecutar = new QPushButton(QStringLiteral("Executar"), this);
    BBExecutar->setObjectName(QStringLiteral("BBExecutar"));
    connect(BBExecutar, &QPushButton::clicked, this, &TFSelecaoRecebimento::BBExecutarClick);
    // A failed read is handled inside ExecutarAcao(), and the dialog is still built.
    ui::ExecutarAcao([&] {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Descricao FROM Cad_Faturadores ORDER BY Faturador"));
        while (st->next()) CBRecebimento->addItem(st->value(0).toString());
        db::sql::checkFetch(*st);
    });
    if (CBRecebimento->count() > 0) CBRecebimento->setCurrentIndex(0);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Descrição do recebimento"), this));
    l->addWidget(CBRecebimento);
    l->addWidget(BBExecutar, 0, Qt::AlignRight);
}

void TFSelecaoRecebimento::BBExecutarClick()
{
    // Set before the lookup, so it tells only that the button was pressed. Resultado stays empty
    // if the description is not found or the query fails, and the dialog closes all the same.
    Executado = true;
    ui::ExecutarAcao([&] {
        // If two methods share a description, the first row returned is used.
        db::sql::Statement st = db::sql::exec(m_banco, QStringLiteral("SELECT Faturador FROM Cad_Faturadores WHERE Descricao = ?"),
                                              {CBRecebimento->currentText()});
        if (st->next()) Resultado = st->value(0).toString();
    });
    accept();
}

bool TFSelecaoRecebimento::eventFilter(QObject* o, QEvent* e)
{
    if (o == CBRecebimento && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            BBExecutar->setFocus();
            // Swallowing the key keeps it from the dialog, where Enter could press a default
            // button at once.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
