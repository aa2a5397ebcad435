/*
 * Collects a count and a period and hands them to the callback given at construction, so the
 * repetition itself stays outside the dialog. BitBtn1Click settles the period first, then the
 * count, and a count that cannot be read keeps the dialog open. An empty count also ends in
 * accept, without the callback, so the result code alone does not tell whether anything was
 * repeated.
 */
#include "receivables/UMultiplicar.h"

#include "platform/format/NumeroDigitado.h"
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
    // Closing does not delete the window, so its creator can still use the object afterwards.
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
        // Two characters keep either number at 99 or below.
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
    // For example, "3" gives 3, while "0", "x" or an empty box ends as 1.
    int periodo = EPeriodo->text().trimmed().toInt(&ok);
    // A period that is not a whole number of months (or none) means every month.
    if (!ok || periodo < 1) periodo = 1;
    const QString vezes = EVezes->text().trimmed();
    if (vezes.isEmpty()) {
        accept();
        return;
    }
    // A whole number of copies, read as every box reads a number.
    const formato::NumeroDigitado lido = formato::LerNumeroDigitado(vezes, formato::Inteiro());
    if (lido.leitura != formato::NumeroDigitado::Leitura::Numero) {
        ui::ShowMessage(formato::MensagemValorInvalido(vezes, QStringLiteral("Vezes")));
        EVezes->setFocus();
        EVezes->selectAll();
        return;
    }
    const int n = int(lido.valor.scaled(0, Rounding::HalfEven));
    // Calling an empty std::function throws, so it is tested first.
    if (m_repetir) m_repetir(n, periodo);
    accept();
}
