/*
 * Asks for a description and a quantity and stores the fraction through one of two armazenamento
 * functions, picked by Modo. The caller sets Modo and the product, place or document fields before
 * exec(), since the dialog has no inputs for them. BOKClick checks both fields, writes inside
 * ui::ExecutarAcao and closes the dialog only after a successful write. The event filter sends
 * Enter and Tab in the quantity field through the same check that BOKClick uses.
 */
#include "stock/UQuantidadeFracionada.h"

#include "core/BancoDados.h"
#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"
#include "sales/FracaoDocumento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFQuantidadeFracionada::TFQuantidadeFracionada(db::Database& banco, QWidget* pai) : QDialog(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FQuantidadeFracionada"));
    setWindowTitle(QStringLiteral("Fração"));
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EDescricao = new QLineEdit(this);
    EDescricao->setObjectName(QStringLiteral("EDescricao"));
    EDescricao->setMaxLength(20);   // the width of the storage description
    EQuantidade = new QLineEdit(this);
    EQuantidade->setObjectName(QStringLiteral("EQuantidade"));
    form->addRow(QStringLiteral("Descrição da fração"), EDescricao);
    form->addRow(QStringLiteral("Quantidade"), EQuantidade);
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    // An auto-default button would take an Enter that reaches the dialog as a click; here Enter in
    // the fields has to move the focus instead.
    for (QPushButton* b : {BOK, BCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    EDescricao->installEventFilter(this);
    EQuantidade->installEventFilter(this);
    connect(BOK, &QPushButton::clicked, this, &TFQuantidadeFracionada::BOKClick);
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 120);
}

bool TFQuantidadeFracionada::EQuantidadeExit()
{
    if (armazenamento::LerQuantidade(EQuantidade->text())) return true;
    ui::ShowMessage(armazenamento::MensagemQuantidadeInvalida);
    EQuantidade->setFocus();
    return false;
}

void TFQuantidadeFracionada::BOKClick()
{
    if (EDescricao->text().trimmed().isEmpty()) {
        ui::ShowMessage(armazenamento::MensagemSemDescricao);
        EDescricao->setFocus();
        return;
    }
    // A blank quantity is caught before the parse so that it gets its own message and not the one
    // for an invalid number.
    if (EQuantidade->text().trimmed().isEmpty()) {
        ui::ShowMessage(armazenamento::MensagemSemQuantidade);
        EQuantidade->setFocus();
        return;
    }
    if (!EQuantidadeExit()) return;
    // The dereference relies on EQuantidadeExit having just parsed the same text with success.
    const double q = *armazenamento::LerQuantidade(EQuantidade->text());
    // When ExecutarAcao gives false, the return skips the success message and accept(), so the
    // dialog stays open with what was typed.
    if (!ui::ExecutarAcao([&] {
        if (Modo == ModoVendas) {
            // Working on a copy leaves Documento with just what the caller set, so another try
            // starts from the same key, date and product.
            armazenamento::FracaoDocumento d = Documento;
            d.descricao = EDescricao->text();
            d.quantidade = q;
            armazenamento::GravarFracaoDocumento(m_banco, d);
        } else {
            armazenamento::GravarFracao(m_banco, {Produto, Armazem, EDescricao->text(), q, {}});
        }
    })) return;
    ui::ShowMessage(armazenamento::MensagemSucesso);
    accept();
}

bool TFQuantidadeFracionada::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == EDescricao) {
                EQuantidade->setFocus();
                return true;
            }
            if (o == EQuantidade) {
                if (EQuantidadeExit()) BOK->setFocus();
                return true;
            }
        }
        // Returning true swallows the Tab, so the focus stays on an invalid quantity. The order of
        // the tests keeps the message from showing on other keys.
        if (o == EQuantidade && k == Qt::Key_Tab && !EQuantidadeExit()) return true;
    }
    return QDialog::eventFilter(o, e);
}

namespace stock {

void AbrirFracaoDocumento(const sales::DocumentoFracao& documento)
{
    db::Database& banco = DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1;
    TFQuantidadeFracionada f(banco);
    f.Modo = TFQuantidadeFracionada::ModoVendas;
    f.Produto = documento.produto;
    // The description and the quantity are left unset here; BOKClick fills them in from the
    // fields.
    f.Documento.chave = documento.chave;
    f.Documento.emissao = documento.emissao;
    f.Documento.produto = documento.produto;
    f.exec();
}

}
