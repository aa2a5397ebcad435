/*
 * Builds the About box in its constructor: a picture, three centred lines of text and an OK button
 * that accepts the dialog, stacked in one vertical layout. It holds no state of its own.
 */
#include "core/USobre.h"

#include "core/Arte.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFSobre::TFSobre(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sobre"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* l = new QVBoxLayout(this);
    auto* figura = new QLabel(this);
    figura->setPixmap(arte::Sobre(QSize(360, 90)));
    figura->setAlignment(Qt::AlignCenter);
    l->addWidget(figura);
    // Adds one centred line below what is already there, so the order of the calls is the order on
    // screen; bold is set on a copy of the label's font.
    auto linha = [&](const QString& t, bool negrito) {
        auto* lb = new QLabel(t, this);
        lb->setAlignment(Qt::AlignCenter);
        if (negrito) { QFont f = lb->font(); f.setBold(true); lb->setFont(f); }
        l->addWidget(lb);
    };
    linha(QStringLiteral("QUOREL - Sistema Integrado de Gestão Empresarial"), true);
    linha(QStringLiteral("Desenvolvido pela equipe PRADOMERIS Sistemas"), false);
    linha(QStringLiteral("Suporte: procure o revendedor que instalou o sistema"), false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignCenter);
}
