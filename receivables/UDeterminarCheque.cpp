/*
 * Asks for the four texts of a cheque and hands them back through m_resultado. The constructor
 * builds the edits from the title's data, BBOKClick copies them and accepts, and "Cancelar"
 * rejects without touching the result.
 */
#include "receivables/UDeterminarCheque.h"

#include "receivables/DialogoEscolha.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace receivables;

TFDeterminarCheque::TFDeterminarCheque(const DadosCheque& atual, QWidget* parent) : ui::JanelaParametros(parent)
{
    setObjectName(QStringLiteral("FDeterminarCheque"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    // A starting text longer than largura is cut by the edit: with a largura of 3, "12345" would
    // open as "123".
    auto edit = [this, f](const char* nome, const QString& rotulo, int largura, const QString& inicial) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(largura);
        if (!inicial.isEmpty()) e->setText(inicial);
        f->addRow(rotulo, e);
        return e;
    };
    EBanco = edit("EBanco", QStringLiteral("Banco"), LarguraBancoCheque, atual.banco);
    EAgencia = edit("EAgencia", QStringLiteral("Agência"), LarguraAgenciaCheque, atual.agencia);
    // The number fits the title's cheque column.
    ECheque = edit("ECheque", QStringLiteral("Cheque"), LarguraNumeroCheque, atual.cheque);
    ENominal = edit("ENominal", QStringLiteral("Nominal"), LarguraNominalCheque, {});
    ENominal->setMinimumWidth(260);
    // The buttons are picked by position below, so "OK" has to stay first.
    const QList<QPushButton*> botoes = receivables::LinhaBotoes(
        this, v, {{QStringLiteral("BBOK"), QStringLiteral("OK")}, {QStringLiteral("BitBtn2"), QStringLiteral("Cancelar")}},
        true);
    BBOK = botoes[0];
    BitBtn2 = botoes[1];
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFDeterminarCheque::BBOKClick()
{
    // The braces fill DadosCheque by position with four texts, so a swapped order would still
    // compile. Empty edits are accepted as they are.
    m_resultado = DadosCheque{EBanco->text(), EAgencia->text(), ECheque->text(), ENominal->text()};
    accept();
}
