/*
 * Asks for the details of a financial posting in two dialogs: operation, document, date, payee and
 * history, and in the first also account, cost centre and amount. Choosing an operation asks
 * ProporCheque for a cheque number, which fills the document box when the proposal says a counter
 * is kept. The first dialog only stores its proposals, while the second confirms the number in its
 * own "OK" before closing. Both leave their answer in m_resultado just before accept().
 */
#include "finance/UConfOperacaoCAP.h"

#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Added without item data, so reading the entry's code gives an empty text, which stands for no
// change.
const QString kNaoAlterar = QStringLiteral("Não alterar");

// Returns the first two columns as code and description, in the order of the query; a NULL becomes
// an empty text.
QList<QPair<QString, QString>> linhasConfCAP(db::Database& banco, const QString& sql)
{
    QList<QPair<QString, QString>> r;
    db::sql::Statement q = db::sql::exec(banco, sql);
    while (q->next()) r << qMakePair(q->value(0).toString(), q->value(1).toString());
    // next() returns false at the end of the rows and also on an error, so the statement is
    // checked before the list is taken as complete.
    db::sql::checkFetch(*q);
    return r;
}

QDateEdit* dataConfCAP(QWidget* pai)
{
    auto* d = new QDateEdit(QDate::currentDate(), pai);
    d->setObjectName(QStringLiteral("DTPData"));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The buttons belong to `pai`, while the layout has no owner until the caller adds it to its own.
// The caller also makes the connections, so it must do so after this call has filled both
// pointers.
QHBoxLayout* botoesConfCAP(QWidget* pai, QPushButton** ok, QPushButton** cancelar)
{
    auto* l = new QHBoxLayout;
    l->addStretch();
    *ok = new QPushButton(QStringLiteral("OK"), pai);
    (*ok)->setObjectName(QStringLiteral("BBOK"));
    *cancelar = new QPushButton(QStringLiteral("Cancelar"), pai);
    (*cancelar)->setObjectName(QStringLiteral("BBCancelar"));
    l->addWidget(*ok);
    l->addWidget(*cancelar);
    return l;
}

}

// ---------------------------------------------------------------- TFConfOperacaoCAP

TFConfOperacaoCAP::TFConfOperacaoCAP(db::Database& banco, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfOperacaoCAP"));
    auto* f = new QFormLayout;
    CBOperacao = new QComboBox(this);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    // The code is stored as item data and also opens the visible text. CBOperacaoChange() reads
    // the data, but BBOKClick() cuts the code from the text, so the text has to keep beginning
    // with it.
    for (const auto& o : linhasConfCAP(banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao")))
        CBOperacao->addItem(o.first + QStringLiteral(" - ") + o.second, o.first);
    f->addRow(QStringLiteral("Operação financeira"), CBOperacao);
    EDocumento = new QLineEdit(this);
    EDocumento->setObjectName(QStringLiteral("EDocumento"));
    // The limit also cuts a text set from code, such as a proposed cheque number.
    EDocumento->setMaxLength(10);
    f->addRow(QStringLiteral("Documento"), EDocumento);
    DTPData = dataConfCAP(this);
    f->addRow(QStringLiteral("Data da baixa"), DTPData);
    CBComprovante = new QCheckBox(QStringLiteral("Imprimir comprovante"), this);
    CBComprovante->setObjectName(QStringLiteral("CBComprovante"));
    CBCheque = new QCheckBox(QStringLiteral("Imprimir cheque"), this);
    CBCheque->setObjectName(QStringLiteral("CBCheque"));
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(CBComprovante);
    marcas->addWidget(CBCheque);
    marcas->addStretch();
    f->addRow(QString(), marcas);
    ENominal = new QLineEdit(this);
    ENominal->setObjectName(QStringLiteral("ENominal"));
    m_lNominal = new QLabel(QStringLiteral("Nominal"), this);
    f->addRow(m_lNominal, ENominal);
    MHistorico = new QPlainTextEdit(this);
    MHistorico->setObjectName(QStringLiteral("MHistorico"));
    // Tab moves on to the next field instead of putting a tab character into the history.
    MHistorico->setTabChangesFocus(true);
    MHistorico->setFixedHeight(60);
    m_lHistorico = new QLabel(QStringLiteral("Histórico"), this);
    f->addRow(m_lHistorico, MHistorico);

    CBPlanoContas = new QComboBox(this);
    CBPlanoContas->setObjectName(QStringLiteral("CBPlanoContas"));
    CBPlanoContas->addItem(kNaoAlterar);
    for (const auto& c : linhasConfCAP(banco, QStringLiteral("SELECT Despesa, Descricao FROM Despesas WHERE Movimento = 'T' "
                                                             "AND TipoDespesa = 'F' ORDER BY Descricao")))
        CBPlanoContas->addItem(c.second, c.first);
    // With neither 69 nor 71 active, the entry appears a second time, between the accounts of
    // TipoDespesa 'F' and those of 'T'. An index above 0 is therefore no proof that an account was
    // chosen.
    if (!perfil::Ativo(69) && !perfil::Ativo(71)) CBPlanoContas->addItem(kNaoAlterar);
    for (const auto& c : linhasConfCAP(banco, QStringLiteral("SELECT Despesa, Descricao FROM Despesas WHERE Movimento = 'T' "
                                                             "AND TipoDespesa = 'T' ORDER BY Descricao")))
        CBPlanoContas->addItem(c.second, c.first);
    f->addRow(QStringLiteral("Plano de contas"), CBPlanoContas);
    EValor = new QLineEdit(this);
    EValor->setObjectName(QStringLiteral("EValor"));
    // Starts disabled and shows what DefinirValor() puts there; BBOKClick() reads the box in
    // either state.
    EValor->setEnabled(false);
    f->addRow(QStringLiteral("Valor (pagamento parcial)"), EValor);
    CBRecebimento = new QComboBox(this);
    CBRecebimento->setObjectName(QStringLiteral("CBRecebimento"));
    // Focus by click only, so Tab passes over this combo.
    CBRecebimento->setFocusPolicy(Qt::ClickFocus);
    CBRecebimento->addItem(kNaoAlterar);
    for (const auto& c : linhasConfCAP(banco, QStringLiteral("SELECT Faturador, Descricao FROM Cad_Faturadores ORDER BY Descricao")))
        CBRecebimento->addItem(c.second, c.first);
    f->addRow(QStringLiteral("Tipo de recebimento"), CBRecebimento);
    CBCentroCustos = new QComboBox(this);
    CBCentroCustos->setObjectName(QStringLiteral("CBCentroCustos"));
    CBCentroCustos->addItem(kNaoAlterar);
    for (const auto& c : linhasConfCAP(banco, QStringLiteral("SELECT Grupo, Descricao FROM Cad_GruposDespesas ORDER BY Descricao")))
        CBCentroCustos->addItem(c.second, c.first);
    f->addRow(QStringLiteral("Centro de custos"), CBCentroCustos);
    for (QComboBox* c : {CBOperacao, CBPlanoContas, CBRecebimento, CBCentroCustos}) c->setMinimumWidth(320);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(f);
    raiz->addLayout(botoesConfCAP(this, &BBOK, &BBCancelar));

    // Connected after the combo is filled: adding the first item moves the index from -1 to 0 and
    // would already fire the signal. The call at the end of the constructor makes up for it and
    // fetches the first operation's proposal.
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { CBOperacaoChange(); });
    connect(CBComprovante, &QCheckBox::toggled, this, [this] { atualizarVisiveis(); });
    connect(CBCheque, &QCheckBox::toggled, this, [this] { atualizarVisiveis(); });
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BBCancelar, &QPushButton::clicked, this, &QDialog::reject);
    CBOperacaoChange();
    atualizarVisiveis();
}

// The payee serves both the receipt and the cheque, the history only the receipt. BBOKClick()
// applies the same conditions to the texts, so the two must change together.
void TFConfOperacaoCAP::atualizarVisiveis()
{
    const bool nominal = CBComprovante->isChecked() || CBCheque->isChecked();
    m_lNominal->setVisible(nominal);
    ENominal->setVisible(nominal);
    m_lHistorico->setVisible(CBComprovante->isChecked());
    MHistorico->setVisible(CBComprovante->isChecked());
}

void TFConfOperacaoCAP::CBOperacaoChange()
{
    // Cleared before any return, so no proposal of the previously chosen operation survives. When
    // the new one keeps no counter, the document box stays as it is.
    m_conta.reset();
    if (CBOperacao->currentIndex() < 0) return;
    const finance::PropostaCheque p =
        finance::ProporCheque(m_banco, finance::ContadorCheque::Conta, CBOperacao->currentData().toString());
    if (!p.mantem) return;
    m_conta = p;
    EDocumento->setText(p.documento());
}

void TFConfOperacaoCAP::DefinirValor(Currency total) { EValor->setText(formato::FormatFloat(QStringLiteral("R$ #,##0.00"), total)); }

// Keeps the company's proposal beside the account's and shows it in the box. The constructor has
// already shown the first operation's number, so this one replaces it, until a change to an
// operation that keeps a counter writes the box again.
void TFConfOperacaoCAP::DefinirPropostaEmpresa(const finance::PropostaCheque& p)
{
    m_empresa = p;
    EDocumento->setText(p.documento());
}

void TFConfOperacaoCAP::NovaProposta(const finance::PropostaCheque& p)
{
    // The proposal says which counter it came from and replaces only that one; the other stays as
    // it was.
    if (p.contador == finance::ContadorCheque::Empresa) m_empresa = p;
    else m_conta = p;
    EDocumento->setText(p.documento());
}

bool TFConfOperacaoCAP::ImprimirCheque() const { return CBCheque->isChecked(); }

// Not part of Resposta, so a caller asks for it separately. Empty for "Não alterar".
QString TFConfOperacaoCAP::CodigoRecebimento() const
{
    return CBRecebimento->currentIndex() > 0 ? CBRecebimento->currentData().toString() : QString();
}

void TFConfOperacaoCAP::BBOKClick()
{
    // Cents and no sign: more places or a letter are refused, never read as
    // something else.
    const std::optional<Exact> valor = ui::NumeroDaCaixa(
        EValor, ui::SemSinal(ui::CampoDaColuna(QStringLiteral("Orcamento"), QStringLiteral("Valor"), QStringLiteral("Valor"))));
    // A refused amount leaves the dialog open and m_resultado untouched.
    if (!valor) return;
    Resposta r;
    // "01 - Banco" gives "01". This equals the stored code only while operation codes are two
    // characters long.
    r.operacao = CBOperacao->currentText().left(2);
    r.documento = EDocumento->text();
    r.data = DTPData->date();
    r.imprimirComprovante = CBComprovante->isChecked();
    // Unticking a box hides the field but keeps its text, so the text is dropped here and a payee
    // or history no longer shown does not reach the answer.
    r.nominal = ImprimirCheque() || r.imprimirComprovante ? ENominal->text() : QString();
    r.historico = r.imprimirComprovante ? MHistorico->toPlainText() : QString();
    // Read without an index test, unlike the cost centre below, because "Não alterar" may stand
    // twice in this list. Neither entry has data, so both give an empty code.
    r.planoContas = CBPlanoContas->currentData().toString();
    r.centroCustos = CBCentroCustos->currentIndex() > 0 ? CBCentroCustos->currentData().toString() : QString();
    // The box was checked for cents above, so the conversion to two places has nothing left to
    // round away.
    r.valor = valor->toCurrency(2, Rounding::HalfEven);
    m_resultado = r;
    accept();
}

// ---------------------------------------------------------------- TFConfOperacaoCAP2

TFConfOperacaoCAP2::TFConfOperacaoCAP2(db::Database& banco, const QString& documento, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfOperacaoCAP2"));
    auto* f = new QFormLayout;
    CBOperacao = new QComboBox(this);
    CBOperacao->setObjectName(QStringLiteral("CBOperacao"));
    CBOperacao->setMinimumWidth(320);
    for (const auto& o : linhasConfCAP(banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao"))) {
        // Only the description is shown here, and the code goes to the same position in m_codigos.
        // Sorting or filtering the combo alone would pair descriptions with wrong codes.
        CBOperacao->addItem(o.second);
        m_codigos << o.first;
    }
    f->addRow(QStringLiteral("Operação financeira"), CBOperacao);
    EDocumento = new QLineEdit(documento, this);
    EDocumento->setObjectName(QStringLiteral("EDocumento"));
    EDocumento->setMaxLength(10);
    f->addRow(QStringLiteral("Documento"), EDocumento);
    DTPData = dataConfCAP(this);
    f->addRow(QStringLiteral("Data"), DTPData);
    ENominal = new QLineEdit(this);
    ENominal->setObjectName(QStringLiteral("ENominal"));
    f->addRow(QStringLiteral("Nominal"), ENominal);
    MHistorico = new QPlainTextEdit(this);
    MHistorico->setObjectName(QStringLiteral("MHistorico"));
    MHistorico->setTabChangesFocus(true);
    MHistorico->setFixedHeight(60);
    f->addRow(QStringLiteral("Histórico"), MHistorico);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(f);
    raiz->addLayout(botoesConfCAP(this, &BBOK, &BBCancelar));
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { CBOperacaoChange(); });
    connect(BBOK, &QPushButton::clicked, this, [this] { BBOKClick(); });
    connect(BBCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, so a cheque number proposed for the first operation replaces the `documento`
    // passed in; without a kept counter that text remains.
    CBOperacaoChange();
}

void TFConfOperacaoCAP2::CBOperacaoChange()
{
    m_conta.reset();
    const int i = CBOperacao->currentIndex();
    // The index is -1 when Operacoes has no rows; then no proposal is asked for.
    if (i < 0) return;
    const finance::PropostaCheque p = finance::ProporCheque(m_banco, finance::ContadorCheque::Conta, m_codigos.value(i));
    if (!p.mantem) return;
    m_conta = p;
    EDocumento->setText(p.documento());
}

// Confirms the cheque number first and builds the answer only afterwards, so a number that was not
// accepted never reaches m_resultado. Without a proposal in m_conta the document text is taken as
// typed.
void TFConfOperacaoCAP2::BBOKClick()
{
    const int i = CBOperacao->currentIndex();
    if (m_conta) {
        try {
            finance::ConfirmarNumeroCheque(m_banco, *m_conta, EDocumento->text());
        } catch (const finance::ChequeUsadoEmOutraEstacao& e) {
            // The new proposal replaces the old one together with the text in the box, so the next
            // "OK" is checked against the new number. Changing just the text would confirm it
            // against the outdated proposal.
            m_conta = e.nova;
            EDocumento->setText(e.nova.documento());
            ui::ShowMessage(e.mensagem());
            return;
        } catch (const ErroComMensagem& e) {
            // Beside the cheque number taken meanwhile (above, which puts the
            // new number in the box), any other error only stops the "OK".
            ui::ErroPadrao(e.mensagem());
            return;
        }
    }
    Resposta r;
    // The code comes from the parallel list by position, and is empty when there is no operation
    // to choose.
    r.operacao = i >= 0 ? m_codigos.value(i) : QString();
    r.data = DTPData->date();
    r.nominal = ENominal->text();
    r.historico = MHistorico->toPlainText();
    r.documento = EDocumento->text();
    m_resultado = r;
    accept();
}
