/*
 * Takes a period, a seller and a percentage and has sales::comissao rewrite the commissions. The
 * constructor builds the form and loads the sellers; the button then checks the input, runs the
 * change and closes the window only after it succeeds.
 */
#include "sales/UPar_AlterarComissao.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/Comissao.h"
#include "sales/ListasRelatorio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFPar_AlterarComissao::TFPar_AlterarComissao(db::Database& banco, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    DTPInicio = sales::listas::CampoData(this, QStringLiteral("DTPInicio"));
    DTPFinal = sales::listas::CampoData(this, QStringLiteral("DTPFinal"));
    CBVendedor = new QComboBox(this);
    CBVendedor->setObjectName(QStringLiteral("CBVendedor"));
    EComissao = new QLineEdit(this);
    EComissao->setObjectName(QStringLiteral("EComissao"));
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), this);
    // Stops the dialog from taking this as an automatic default button, which Enter in a field
    // would press.
    BitBtn1->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Inicial"), DTPInicio);
    form->addRow(QStringLiteral("Final"), DTPFinal);
    form->addRow(QStringLiteral("Vendedor"), CBVendedor);
    form->addRow(QStringLiteral("%"), EComissao);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_AlterarComissao::BitBtn1Click);

    ui::ExecutarAcao([&] {
        sales::listas::Preencher(CBVendedor, sales::listas::Vendedores(m_banco));
    });
    if (CBVendedor->count() > 0) CBVendedor->setCurrentIndex(0);
}

void TFPar_AlterarComissao::BitBtn1Click()
{
    const std::optional<double> percentual = sales::comissao::LerPercentual(EComissao->text());
    if (!percentual) {
        ui::ShowMessage(sales::comissao::MensagemInvalido);
        EComissao->setFocus();
        return;
    }
    if (CBVendedor->currentIndex() < 0) return;
    // When the change fails the window stays open with the values as typed, and the success
    // message is not reached.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        sales::comissao::Alterar(m_banco, CBVendedor->currentData().toString(), *percentual, DTPInicio->date(),
                                 DTPFinal->date());
    })) return;
    ui::ShowMessage(sales::comissao::MensagemSucesso);
    accept();
}
