/*
 * Builds the dialog for a surcharge or discount on a title and turns its fields into one
 * AjusteInformado. The button's handler checks the amount, then the reason, then the account, and
 * returns with the dialog still open at the first that fails. Only when all have passed is
 * m_resultado filled, directly before accept(), so closing the dialog another way leaves no
 * answer.
 */
#include "receivables/UCARDesconto.h"

#include "platform/db/Sql.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/DialogoEscolha.h"
#include "receivables/Escolhas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFCARDesconto::TFCARDesconto(db::Database& banco, bool exigirPlano, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_exigirPlano(exigirPlano)
{
    setObjectName(QStringLiteral("FCARDesconto"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    EDesconto = new QLineEdit(this);
    EDesconto->setObjectName(QStringLiteral("EDesconto"));
    EDesconto->setAlignment(Qt::AlignRight);
    // Only the amount takes a typed point as the decimal comma; the reason
    // keeps what was typed.
    connect(EDesconto, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.contains(u'.')) return;
        // setText moves the cursor to the end, so its place is saved first. One character replaces
        // one, so the place stays right: "12.5" with the cursor at 3 becomes "12,5" with the
        // cursor at 3. setText does not emit textEdited, so this handler is not entered again.
        const int pos = EDesconto->cursorPosition();
        EDesconto->setText(QString(t).replace(u'.', u','));
        EDesconto->setCursorPosition(pos);
    });
    EMotivo = new QLineEdit(this);
    EMotivo->setObjectName(QStringLiteral("EMotivo"));
    EMotivo->setMinimumWidth(280);
    CBPlanoContas = new QComboBox(this);
    CBPlanoContas->setObjectName(QStringLiteral("CBPlanoContas"));
    CBPlanoContas->addItems(receivables::escolhas::DescricoesPlanoContas(banco, false));
    // Starts with no account chosen; the index stays below zero until the clerk picks one, which
    // the confirmation relies on.
    CBPlanoContas->setCurrentIndex(-1);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->addItems({QStringLiteral("Acréscimo"), QStringLiteral("Desconto")});
    CBTipo->setCurrentIndex(0);
    f->addRow(QStringLiteral("Valor"), EDesconto);
    f->addRow(QStringLiteral("Motivo"), EMotivo);
    f->addRow(QStringLiteral("Plano de contas"), CBPlanoContas);
    f->addRow(QStringLiteral("Tipo"), CBTipo);
    BitBtn1 = receivables::LinhaBotoes(this, v, {{QStringLiteral("BitBtn1"), QStringLiteral("Executar")}}, false).first();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    setMinimumWidth(420);
}

void TFCARDesconto::BitBtn1Click()
{
    // An amount as a title's value keeps it, in cents; without a sign, the
    // kind ("Acréscimo" or "Desconto") giving it.
    const std::optional<Exact> lido =
        ui::NumeroDaCaixa(EDesconto, ui::SemSinal(ui::CampoDaColuna(QStringLiteral("CAReceber"), QStringLiteral("Valor"),
                                                                   QStringLiteral("Valor"))));
    if (!lido) return;
    // Read in cents, it is cents: nothing is rounded.
    const std::optional<Currency> valor = lido->toCurrency(2, Rounding::HalfEven);
    // An adjustment of nothing would only book two cash rows of 0,00.
    if (!valor || valor->isZero()) {
        ui::ShowMessage(MensagemAjusteZero);
        EDesconto->setFocus();
        EDesconto->selectAll();
        return;
    }
    if (EMotivo->text().trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("O motivo precisa ser preenchido."));
        EMotivo->setFocus();
        return;
    }
    AjusteInformado a;
    // The combo holds descriptions only, so the codes are looked up on confirmation. If several
    // accounts share a description, the one with the lowest Despesa is taken. If no row matches,
    // both codes stay empty.
    if (CBPlanoContas->currentIndex() >= 0) {
        db::sql::Statement st = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Despesa, Grupo FROM Despesas WHERE Movimento = 'T' AND Descricao = ? ORDER BY Despesa"),
            {CBPlanoContas->currentText()});
        if (st->next()) {
            a.planoContas = st->value(0).toString();
            a.centroCustos = st->value(1).toString();
        }
    }
    // Tests the code found and not the combo, so a description without a matching row is refused
    // too. When no account is required, the answer may go out with empty codes.
    if (m_exigirPlano && a.planoContas.isEmpty()) {
        ui::ShowMessage(QStringLiteral("O plano de contas precisa ser preenchido."));
        CBPlanoContas->setFocus();
        return;
    }
    a.valor = *valor;
    a.motivo = EMotivo->text();
    a.complemento = CBTipo->currentText();
    // The direction comes from the combo's text: "Desconto" gives true and "Acréscimo" false.
    // Changing the wording of the items would change this result.
    a.desconto = a.complemento.trimmed().toUpper() == u"DESCONTO";
    m_resultado = a;
    accept();
}

