/*
 * Asks for one date and keeps it in m_data, which starts as receivables::DataNaoInformada and is
 * replaced only when BitBtn1Click runs, so a caller can read DataInformada afterwards without
 * checking how the dialog ended.
 */
#include "receivables/UProrrogacao.h"

#include "receivables/DialogoEscolha.h"
#include "receivables/ManutencaoTitulos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFProrrogacao::TFProrrogacao(const QDate& vencimento, const QDate& hoje, QWidget* parent)
    : ui::JanelaParametros(parent), m_data(receivables::DataNaoInformada)
{
    setObjectName(QStringLiteral("FProrrogacao"));
    // Only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    DTPData = new QDateEdit(vencimento.isValid() ? vencimento : hoje, this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The lower limit is the "none" date itself, so that date can still be picked but nothing
    // before it.
    DTPData->setMinimumDate(receivables::DataNaoInformada);
    f->addRow(QStringLiteral("Data da prorrogação"), DTPData);
    // The list asks for a single button, so first() is the "Executar" one.
    BitBtn1 = receivables::LinhaBotoes(this, v, {{QStringLiteral("BitBtn1"), QStringLiteral("Executar")}}, false).first();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setMinimumWidth(280);
}

void TFProrrogacao::BitBtn1Click()
{
    m_data = DTPData->date();
    accept();
}
