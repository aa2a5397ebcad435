#include "receivables/UMultiplicar.h"

#include "platform/ui/Mensagens.h"
#include "receivables/DialogoEscolha.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFMultiplicar::TFMultiplicar(std::function<void(int, int)> repetir, QWidget* parent)
    : ui::JanelaParametros(parent), m_repetir(std::move(repetir))
{
    setObjectName(QStringLiteral("FMultiplicar"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    EVezes = new QLineEdit(this);
    EVezes->setObjectName(QStringLiteral("EVezes"));
    EPeriodo = new QLineEdit(this);
    EPeriodo->setObjectName(QStringLiteral("EPeriodo"));
    for (QLineEdit* e : {EVezes, EPeriodo}) {
        e->setMaxLength(2);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(60);
    }
    f->addRow(QStringLiteral("Vezes"), EVezes);
    f->addRow(QStringLiteral("Período"), EPeriodo);
    BitBtn1 = receivables::LinhaBotoes(this, v, {{QStringLiteral("BitBtn1"), QStringLiteral("Executar")}}, false).first();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setMinimumWidth(220);
}

void TFMultiplicar::BitBtn1Click()
{
    bool ok = false;
    int periodo = EPeriodo->text().trimmed().toInt(&ok);
    // A period that is not a whole number of months (or none) means every month.
    if (!ok || periodo < 1) periodo = 1;
    const QString vezes = EVezes->text().trimmed();
    if (vezes.isEmpty()) {
        accept();
        return;
    }
    const int n = vezes.toInt(&ok);
    if (!ok || n < 0) {
        ui::ShowMessage(QStringLiteral("Valor incorreto"));
        EVezes->setFocus();
        EVezes->selectAll();
        return;
    }
    if (m_repetir) m_repetir(n, periodo);
    accept();
}
