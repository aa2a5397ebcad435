/*
 * Builds a parameter dialog and turns its choices into a ParametrosVendaCredito. The constructor
 * creates the boxes, wires the buttons and loads the lists from the database once. The boxes hold
 * descriptions, so BBOKClick looks the codes up again by the chosen text, stores the result and
 * closes. Any rejection clears the stored result, so a caller finds one only after a confirmed
 * dialog.
 */
#include "receivables/UVendaCredito.h"

#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Escolhas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace receivables;

namespace {

// Without `escolhido` the first item is selected. A text that is not found gives -1 from findText,
// which qMax raises to 0, so the first item is selected as well; an empty list stays at -1, with
// no current text.
void preencherVendaCredito(QComboBox* c, const QStringList& itens, const QString& escolhido = {})
{
    c->addItems(itens);
    const int i = escolhido.isEmpty() ? 0 : c->findText(escolhido, Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(itens.isEmpty() ? -1 : qMax(0, i));
}

}

TFVendaCredito::TFVendaCredito(db::Database& banco, QWidget* parent) : ui::JanelaParametros(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FVendaCredito"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* tudo = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    tudo->addLayout(form);
    auto linha = [&](QWidget* w, const char* nome, const QString& rotulo) {
        w->setObjectName(QString::fromLatin1(nome));
        form->addRow(new QLabel(rotulo, this), w);
    };
    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    linha(DTPData, "DTPData", QStringLiteral("Data da operação"));
    CBOperacaoCompra = new QComboBox(this);
    CBOperacaoCompra->setMinimumWidth(300);
    linha(CBOperacaoCompra, "CBOperacaoCompra", QStringLiteral("Operação finaceira - compra"));
    CBOperacaoBaixa = new QComboBox(this);
    linha(CBOperacaoBaixa, "CBOperacaoBaixa", QStringLiteral("Operação financeira - crédito"));
    CBPlanoContasCredito = new QComboBox(this);
    linha(CBPlanoContasCredito, "CBPlanoContasCredito", QStringLiteral("Plano de contas (crédito)"));
    CBDespesa = new QComboBox(this);
    linha(CBDespesa, "CBDespesa", QStringLiteral("Plano de contas (despesa)"));
    EValor = new QLineEdit(this);
    EValor->setMaxLength(10);
    linha(EValor, "EValor", QStringLiteral("Valor líquido"));
    CBER = new QCheckBox(QStringLiteral("ER"), this);
    CBER->setObjectName(QStringLiteral("CBER"));
    tudo->addWidget(CBER);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BBOK, BitBtn2}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        // A QPushButton in a QDialog is auto-default, so Enter in a field could press OK before
        // the form is complete; this turns that off.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    tudo->addLayout(botoes);
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // QDialog emits rejected for Esc as well as for the button, so both ways out drop a result
    // left by an earlier OK.
    connect(this, &QDialog::rejected, this, [this] { m_resultado.reset(); });

    const QStringList operacoes = escolhas::DescricoesOperacoes(banco);
    preencherVendaCredito(CBOperacaoCompra, operacoes);
    preencherVendaCredito(CBOperacaoBaixa, operacoes);
    QStringList creditos = escolhas::DescricoesContasPorTipo(banco, false);
    // Added before the sort, so the entry lands at its alphabetical place and not at the top; that
    // is why it is selected by its text below and not by position.
    creditos << ManterInalterado;
    std::sort(creditos.begin(), creditos.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    preencherVendaCredito(CBPlanoContasCredito, creditos, ManterInalterado);
    preencherVendaCredito(CBDespesa, escolhas::DescricoesContasPorTipo(banco, true));
    setMinimumWidth(460);
}

// Leaves the dialog open and the earlier result untouched when the amount cannot be read. The
// amount is checked first, so no lookup runs for an amount that is refused.
void TFVendaCredito::BBOKClick()
{
    // The net amount in cents, without a sign.
    const std::optional<Exact> valor = ui::NumeroDaCaixa(
        EValor, ui::SemSinal(ui::CampoDaColuna(QStringLiteral("CAReceber"), QStringLiteral("Valor"), QStringLiteral("Valor"))));
    if (!valor) return;
    ParametrosVendaCredito p;
    p.data = DTPData->date();
    p.operacaoCompra = escolhas::OperacaoEscolhida(m_banco, CBOperacaoCompra->currentText(), {}, {});
    p.operacaoCredito = escolhas::OperacaoEscolhida(m_banco, CBOperacaoBaixa->currentText(), {}, {});
    // "Manter inalterado" leaves contaCredito empty, which VenderCredito turns into the automatic
    // account. The flags false and true in the two account lookups must match those the lists were
    // loaded with, or a description would be searched among the wrong kind of account.
    if (CBPlanoContasCredito->currentText() != ManterInalterado)
        p.contaCredito = escolhas::ContaPorTipoDe(m_banco, CBPlanoContasCredito->currentText(), false);
    p.despesa = escolhas::ContaPorTipoDe(m_banco, CBDespesa->currentText(), true);
    p.liquido = valor->toCurrency(2, Rounding::HalfEven);
    p.er = CBER->isChecked();
    // Stored before accept(), which ends the dialog and lets the caller read the result.
    m_resultado = p;
    accept();
}
