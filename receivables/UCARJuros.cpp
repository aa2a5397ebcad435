/*
 * Calculates interest and fine for a late title and returns them once the clerk confirms. Three
 * buttons run the same calculation in different modes, and each success stores the result together
 * with a snapshot of the fields. Confirming compares the fields with that snapshot and asks for a
 * new calculation if they differ, so a calculation must come first. The amounts handed back are
 * the stored ones, not ones read back from the screen.
 */
#include "receivables/UCARJuros.h"

#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Escolhas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace receivables;

namespace {

QString formatoJuros(Currency c) { return formato::Format(QStringLiteral("%8n"), {QVariant::fromValue(c)}); }

// Compares the text, not the number: "2" and " 2" match, "2" and "2,0" do not. The daily amount is
// left out and compared by the caller; the due date and title value are not typed in this dialog.
bool mesmaEntradaJuros(const EntradaJuros& a, const EntradaJuros& b)
{
    return a.taxa.trimmed() == b.taxa.trimmed() && a.multa.trimmed() == b.multa.trimmed() && a.data == b.data;
}

}

TFCARJuros::TFCARJuros(db::Database& banco, Currency valorTitulo, const QDate& vencimento, const QDate& hoje,
                       QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_valorTitulo(valorTitulo), m_vencimento(vencimento)
{
    setObjectName(QStringLiteral("FCARJuros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    v->addLayout(f);
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto botaoJuros = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        // Qt makes push buttons in a dialog auto-default, so without this Enter in a field could
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    ETaxa = edit("ETaxa");
    DTPData = new QDateEdit(hoje, this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EMulta = edit("EMulta");
    EJuros = edit("EJuros");
    // Only a calculation writes this field, so an empty one tells BitBtn1Click that none has
    // succeeded yet.
    EJuros->setReadOnly(true);
    BitBtn1 = botaoJuros("BitBtn1", QStringLiteral("Executar"), {});
    BitBtn2 = botaoJuros("BitBtn2", QStringLiteral("%"), QStringLiteral("Calcular juros em %"));
    EMora = edit("EMora");
    CBPlanoContas = new QComboBox(this);
    CBPlanoContas->setObjectName(QStringLiteral("CBPlanoContas"));
    CBPlanoContas->setMinimumWidth(260);
    BitBtn3 = botaoJuros("BitBtn3", QStringLiteral("$"), QStringLiteral("Calcular juros em $"));
    BitBtn4 = botaoJuros("BitBtn4", QStringLiteral("Total"), QStringLiteral("Juros pelo total de mora"));

    auto linha = [this](QWidget* a, QWidget* b) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a, 1);
        h->addWidget(b);
        return w;
    };
    f->addRow(receivables::RotuloTaxa, linha(ETaxa, BitBtn2));
    f->addRow(QStringLiteral("Vencimento"), DTPData);
    f->addRow(receivables::RotuloMulta, EMulta);
    // linha places two widgets; the third button is added to the layout it made.
    auto* mora = linha(EMora, BitBtn3);
    mora->layout()->addWidget(BitBtn4);
    f->addRow(receivables::RotuloMora, mora);
    f->addRow(QStringLiteral("Juros / Multa"), EJuros);
    f->addRow(QStringLiteral("Plano de contas"), CBPlanoContas);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(BitBtn1);
    v->addLayout(h);

    QStringList contas = escolhas::DescricoesPlanoContas(banco, true);
    contas << escolhas::NaoAlterar;
    // The "leave unchanged" entry is sorted in among the accounts, so its position varies and it
    // is selected by text below.
    std::sort(contas.begin(), contas.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    CBPlanoContas->addItems(contas);
    CBPlanoContas->setCurrentText(escolhas::NaoAlterar);

    setTabOrder(ETaxa, DTPData);
    setTabOrder(DTPData, EMulta);
    setTabOrder(EMulta, EJuros);
    setTabOrder(EJuros, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, EMora);
    setTabOrder(EMora, CBPlanoContas);
    setTabOrder(CBPlanoContas, BitBtn3);
    setTabOrder(BitBtn3, BitBtn4);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Calcular(ModoJuros::Taxa); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Calcular(ModoJuros::Mora); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { Calcular(ModoJuros::TotalMora); });
    setMinimumWidth(420);
}

// Copies the fields as typed, without parsing. Calcular takes one copy to calculate with and
// another afterwards as the reference for confirming.
EntradaJuros TFCARJuros::entrada() const
{
    EntradaJuros e;
    e.taxa = ETaxa->text();
    e.multa = EMulta->text();
    e.mora = EMora->text();
    e.data = DTPData->date();
    e.vencimento = m_vencimento;
    e.valorTitulo = m_valorTitulo;
    return e;
}

void TFCARJuros::Calcular(ModoJuros modo)
{
    // An empty rate or fine is written to the screen as "0", so the clerk sees what was used and
    // the later comparison finds the same text.
    if (ETaxa->text().trimmed().isEmpty()) ETaxa->setText(QStringLiteral("0"));
    if (EMulta->text().trimmed().isEmpty()) EMulta->setText(QStringLiteral("0"));
    const EntradaJuros e = entrada();
    const ResultadoJuros r = CalcularJuros(modo, e);
    // An error leaves the earlier result and snapshot in place. They can still be confirmed, but
    // only if the fields match that earlier calculation again.
    if (!r.erro.isEmpty()) {
        ui::ShowMessage(r.erro);
        return;
    }
    m_ultimo = r;
    EMora->setText(formatoJuros(r.diario));
    EJuros->setText(formatoJuros(r.total));
    // The fields are read again because the calculation has just rewritten EMora. If the clerk
    // left it empty, e.mora is empty while the field now shows an amount; keeping e would make
    // every confirmation fail the comparison.
    m_calculado = entrada();   // the daily amount as now shown
}

void TFCARJuros::BitBtn1Click()
{
    if (EJuros->text().isEmpty() || !m_calculado) {
        ui::ShowMessage(QStringLiteral("É necessário calcular antes de confirmar."));
        return;
    }
    // What is charged is what was shown: a rate, fine, daily amount or date
    // changed since the calculation asks for a new one.
    const EntradaJuros agora = entrada();
    // The daily amount is compared here as well, so editing it after a calculation also requires a
    // new one.
    if (!mesmaEntradaJuros(agora, *m_calculado) || agora.mora.trimmed() != m_calculado->mora.trimmed()) {
        ui::ShowMessage(QStringLiteral("É necessário calcular antes de confirmar."));
        return;
    }
    JurosInformados r;
    r.juros = m_ultimo.juros();
    r.multaPercentual = m_ultimo.multaPercentual;
    r.data = DTPData->date();
    // With the "leave unchanged" entry, planoContas keeps its initial value; otherwise the
    // description is turned into the account's code.
    if (CBPlanoContas->currentText() != escolhas::NaoAlterar)
        r.planoContas = escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), true);
    m_resultado = r;
    accept();
}
