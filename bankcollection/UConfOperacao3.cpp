/*
 * Asks for the account, cut-off date, variation and layout of a remittance and turns them into a
 * ParametrosRemessa. The constructor builds the widgets by hand, fills the account list and only
 * then connects the signals; CBOperacaoChange fits the fields to the bank recognised in the chosen
 * account's text. BBOKClick reads the account again from the database, stores the result and
 * accepts, so the result is set only when the dialog ends with OK.
 */
#include "bankcollection/UConfOperacao3.h"

#include "bankcollection/ExecucaoRemessa.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFConfOperacao3::TFConfOperacao3(db::Database& banco, receivables::JanelaCobranca janela, QWidget* pai)
    : QDialog(pai), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfOperacao3"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    // Positions below are absolute and count on this width: the date field ends at 294 + 114 =
    // 408, leaving the same 12 pixels as on the left.
    setFixedWidth(420);
    auto rotulo = [this](const QString& texto, int x, int y) {
        auto* l = new QLabel(texto, this);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    rotulo(QStringLiteral("Operação financeira"), 12, 8);
    CBOperacao = new QComboBox(this);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    CBOperacao->setGeometry(12, 26, 270, 24);
    // Contract titles are cut by due date, except in the installation that
    // cuts them by emission.
    bool porVencimento = false;
    // Only the caption depends on this choice; the date is handed over as DataLimite either way.
    // Other windows keep the emission caption, and without a company row an empty CGC is passed
    // on.
    if (janela == receivables::JanelaCobranca::Contratos) {
        QString cgc;
        db::sql::Statement e = db::sql::exec(m_banco, QStringLiteral("SELECT CGC FROM Cad_Empresa ORDER BY Empresa"));
        if (e->next()) cgc = e->value(0).toString();
        porVencimento = !remessa::RemessaContratosPorEmissao(cgc);
    }
    LData = rotulo(porVencimento ? QStringLiteral("Vencto. limite") : QStringLiteral("Emissão limite"), 294, 8);
    DTPEmissao = new QDateEdit(QDate::currentDate(), this);
    DTPEmissao->setObjectName(QStringLiteral("DTPEmissao"));
    DTPEmissao->setCalendarPopup(true);
    DTPEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DTPEmissao->setGeometry(294, 26, 114, 24);
    LVariacao = rotulo(QStringLiteral("Variação"), 12, 54);
    EVariacao = new QLineEdit(this);
    EVariacao->setObjectName(QStringLiteral("EVariacao"));
    EVariacao->setMaxLength(3);
    EVariacao->setGeometry(12, 72, 80, 24);
    LTipo = rotulo(QStringLiteral("Tipo"), 104, 54);
    CBTipo = new QComboBox(this);
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->addItems({QStringLiteral("CBR454"), QStringLiteral("CBR641"), QStringLiteral("CNAB240"),
                      QStringLiteral("CNAB400"), QStringLiteral("SICOB"), QStringLiteral("SIGCB")});
    CBTipo->setGeometry(104, 72, 120, 24);
    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one; both buttons have this turned off so that Enter can serve to move between fields.
    BBOK->setDefault(false);
    BBOK->setAutoDefault(false);
    BBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BBCancelar->setObjectName(QStringLiteral("BBCancelar"));
    BBCancelar->setAutoDefault(false);

    db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao"));
    while (q->next()) {
        const QString op = q->value(0).toString().trimmed();
        // The bare code is kept as item data for BBOKClick's lookup, while the text has the "code
        // - description" form that CBOperacaoChange cuts apart.
        CBOperacao->addItem(op + QStringLiteral(" - ") + q->value(1).toString().trimmed(), op);
    }
    for (QWidget* w : {static_cast<QWidget*>(CBOperacao), static_cast<QWidget*>(EVariacao),
                       static_cast<QWidget*>(CBTipo), static_cast<QWidget*>(DTPEmissao)})
        w->installEventFilter(this);
    // Connected after the list is filled, as adding the first item already changes the current
    // index and would run the handler too early.
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { CBOperacaoChange(); });
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BBCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Run once by hand for the account selected at the start; it also sets the buttons' place and
    // the dialog's height, which nothing else does.
    CBOperacaoChange();
}

void TFConfOperacao3::CBOperacaoChange()
{
    const QString item = CBOperacao->currentText();
    // Skips the two-character code and the " - " after it, 2 + 3 = 5, so "07 - ABC" leaves "ABC"
    // for the bank to be recognised by. A change to the item text in the constructor has to be
    // matched here.
    const DialogoRemessaBanco campos = DadosDoBanco(ReconhecerBanco(item.mid(5))).dialogo;
    const bool comVariacao = campos.variacao;
    LVariacao->setVisible(comVariacao);
    EVariacao->setVisible(comVariacao);
    EVariacao->setEnabled(!campos.variacaoFixa);
    LTipo->setVisible(campos.tipo);
    CBTipo->setVisible(campos.tipo);
    // With the variation row, whose fields end at 72 + 24 = 96, the buttons start at 105; without
    // it they move up to 64, below the first row's end at 50, and the dialog shrinks with them.
    const int topo = comVariacao ? 105 : 64;
    BBOK->setGeometry(212, topo, 94, 28);
    BBCancelar->setGeometry(314, topo, 94, 28);
    setFixedHeight(comVariacao ? 150 : 104);
}

bool TFConfOperacao3::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves on to the next field, as the clerks type.
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Qt passes over hidden and disabled widgets here, so Enter skips fields the chosen
            // bank doesn't use. Returning true ends the key's handling before the field or the
            // dialog sees it.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFConfOperacao3::BBOKClick()
{
    // The index is -1 when Operacoes gave no rows, as a filled list has its first item selected
    // from the start.
    if (CBOperacao->currentIndex() < 0) {
        ui::ShowMessage(QStringLiteral("Escolha a operação financeira."));
        return;
    }
    const QString op = CBOperacao->currentData().toString();
    // Read again at this point because the row may have been changed or deleted while the dialog
    // was open; if it is gone the dialog stays open for another choice.
    db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Operacao, Convenio, Carteira FROM Operacoes WHERE Operacao = ?"), {op});
    if (!q->next()) {
        ui::ShowMessage(QStringLiteral("A operação %1 não está mais cadastrada.").arg(op));
        return;
    }
    remessa::ParametrosRemessa p;
    p.Operacao = q->value(0).toString().trimmed();
    p.Convenio = q->value(1).toString().trimmed();
    p.Carteira = q->value(2).toString().trimmed();
    // A hidden field may still hold text typed for another account, so it counts as empty.
    // isVisible is also false while the dialog itself isn't shown.
    p.Variacao = EVariacao->isVisible() ? EVariacao->text() : QString();
    // Read whether or not CBTipo is shown; with no choice made it is the first entry, CBR454.
    p.Layout = CBTipo->currentText();
    p.DataLimite = DTPEmissao->date();
    m_resultado = p;
    accept();
}
