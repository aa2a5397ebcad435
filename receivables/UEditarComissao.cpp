/*
 * Shows a dialog with one data-bound edit for a percent and turns the typed text into a field
 * value when Ok is pressed. The constructor wires Ok to BitBtn1Click and Cancelar straight to
 * reject. BitBtn1Click then either sets the field and accepts, or reports the unusable text and
 * leaves the dialog open.
 */
#include "receivables/UEditarComissao.h"

#include "platform/ui/Mensagens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFEditarComissao::TFEditarComissao(ui::FonteDados* fonte, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FEditarComissao"));
    setWindowTitle(QStringLiteral("Editar comissão"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* l = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("% Comissão"), this);
    l->addWidget(rotulo);
    dbedtComissao = new ui::DBEdit(fonte, QStringLiteral("ComissVendedor"), this);
    rotulo->setBuddy(dbedtComissao);
    dbedtComissao->setObjectName(QStringLiteral("dbedtComissao"));
    // What is typed stays in the box until "Ok" checks it.
    l->addWidget(dbedtComissao);
    auto* botoes = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    l->addLayout(botoes);
    connect(BitBtn1, &QPushButton::clicked, this, &TFEditarComissao::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(240);
}

void TFEditarComissao::BitBtn1Click()
{
    // The percent is read as the bound edit reads it.
    const QString texto = dbedtComissao->text().trimmed();
    db::Field* f = dbedtComissao->Campo();
    // Without a field the result is a filled optional holding a null QVariant, so the error branch
    // below, which dereferences f, is reached only when f exists.
    const std::optional<QVariant> valor = f ? ui::ValorDigitado(*f, texto) : std::optional<QVariant>(QVariant());
    if (!valor) {
        ui::ShowMessage(formato::MensagemValorInvalido(texto, ui::NomeDoCampo(dbedtComissao, *f)));
        dbedtComissao->setFocus();
        return;
    }
    // The field is set before accept, so the caller finds the new value in the row as soon as the
    // dialog ends.
    if (f) f->SetValue(*valor);
    accept();
}
