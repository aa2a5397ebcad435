/*
 * Collects the date, operation and optional account of a returned cheque. The constructor fills
 * both lists with descriptions read from the database, and BBOKClick turns the chosen descriptions
 * back into values through the same escolhas functions. The result is stored only once an
 * operation is found; until then "OK" keeps the dialog open.
 */
#include "receivables/UDevolucaoCheque.h"

#include "platform/ui/Mensagens.h"
#include "receivables/DialogoEscolha.h"
#include "receivables/Escolhas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Serves both as an entry of the account list and as the text BBOKClick compares with, so the two
// uses must stay the same.
const QString kNaoDefinirConta = QStringLiteral("Não definir");
}

TFDevolucaoCheque::TFDevolucaoCheque(db::Database& banco, const QDate& hoje, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FDevolucaoCheque"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    DTPData = new QDateEdit(hoje, this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    CBOperacao = new QComboBox(this);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    CBOperacao->setMinimumWidth(280);
    CBOperacao->addItems(receivables::escolhas::DescricoesOperacoes(banco));
    // With no operations the index is -1 and the current text is empty.
    CBOperacao->setCurrentIndex(CBOperacao->count() ? 0 : -1);
    CBPlanoContas = new QComboBox(this);
    CBPlanoContas->setObjectName(QStringLiteral("CBPlanoContas"));
    QStringList contas = receivables::escolhas::DescricoesPlanoContas(banco, false);
    contas << kNaoDefinirConta;
    // The extra entry is sorted in among the accounts, so its position varies and it is selected
    // by text below, not by index.
    std::sort(contas.begin(), contas.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    CBPlanoContas->addItems(contas);
    CBPlanoContas->setCurrentText(kNaoDefinirConta);
    f->addRow(QStringLiteral("Data"), DTPData);
    f->addRow(QStringLiteral("Operação financeira"), CBOperacao);
    f->addRow(QStringLiteral("Plano de contas"), CBPlanoContas);
    const QList<QPushButton*> botoes = receivables::LinhaBotoes(
        this, v, {{QStringLiteral("BBOK"), QStringLiteral("OK")}, {QStringLiteral("BitBtn2"), QStringLiteral("Cancelar")}},
        true);
    BBOK = botoes[0];
    BitBtn2 = botoes[1];
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
}

// Builds the answer in a local value, so a refused "OK" leaves m_resultado unchanged and the user
// can correct the choice or cancel.
void TFDevolucaoCheque::BBOKClick()
{
    receivables::DevolucaoCheque d;
    d.data = DTPData->date();
    d.operacao = receivables::escolhas::OperacaoEscolhida(m_banco, CBOperacao->currentText(), {}, {});
    // The debit needs an operation: without one the row would be lost from
    // every operation's statement.
    if (d.operacao.isEmpty()) {
        ui::ShowMessage(QStringLiteral("A operação financeira precisa ser preenchida."));
        return;
    }
    // With "Não definir" chosen no account is looked up and planoContas keeps its initial value.
    if (CBPlanoContas->currentText() != kNaoDefinirConta)
        d.planoContas = receivables::escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), false);
    m_resultado = d;
    accept();
}
