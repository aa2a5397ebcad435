/*
 * Builds one list per complementary seller in a loop and steers the Enter key between them. The
 * constructor installs the dialog as event filter on each list, so their key presses pass through
 * eventFilter before the list handles them.
 */
#include "receivables/UVendedoresComplementares.h"

#include <QFormLayout>
#include <QKeyEvent>

TFVendedoresComplementares::TFVendedoresComplementares(ui::FonteDados* fonte, db::Dataset* vendedores, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FVendedoresComplementares"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* f = new QFormLayout(this);
    for (int i = 3; i <= 10; ++i) {
        // Two digits with a leading zero: 3 gives "03" and 10 stays "10", as the field names
        // `Vendedor03` to `Vendedor10` require.
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        auto* c = new ui::DBLookupComboBox(fonte, QStringLiteral("Vendedor") + n, vendedores, QStringLiteral("Vendedor"),
                                           QStringLiteral("Nome"), this);
        c->setObjectName(QStringLiteral("DBLCBVendedor") + n);
        c->Recarregar();
        c->Ler();
        c->setMinimumWidth(260);
        c->installEventFilter(this);
        f->addRow(QStringLiteral("Vendedor ") + n, c);
        Listas << c;
    }
}

bool TFVendedoresComplementares::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The check for an empty list guards last(), which must not be called without
            // elements; the filter is installed before the list joins Listas.
            if (!Listas.isEmpty() && o == Listas.last()) accept();
            else focusNextChild();
            // Returning true consumes the key, so neither the list nor the dialog acts on the same
            // Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
