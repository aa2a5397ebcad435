/*
 * Shows the balances of financial operations on a chosen date in a grid, with their overall total
 * beside the date. The constructor defines an in-memory dataset and ties the grid to it. The
 * button then reads the balances from the database, refills the dataset and updates the total.
 * Changing the date alone runs nothing, so grid and total keep the last query's result until the
 * button is pressed.
 */
#include "finance/USaldos.h"

#include "platform/format/Formato.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TFSaldos::TFSaldos(db::Database& banco, QWidget* parent) : QWidget(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FSaldos"));
    setWindowTitle(QStringLiteral("Saldos das posições financeiras"));
    // Qt deletes the window when it closes, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    QSaldos.AddField(QStringLiteral("Operacao"), db::FieldType::Text, 2);
    QSaldos.AddField(QStringLiteral("Descricao"), db::FieldType::Text, 50);
    // Balances as the cash book sums them, whatever places its rows keep.
    QSaldos.AddField(QStringLiteral("Total"), formato::Dinheiro(4, formato::Sinal::Com));
    QSaldos.AddField(QStringLiteral("SaldoConciliado"), formato::Dinheiro(4, formato::Sinal::Com));
    // The dataset is created once its four fields are defined, and before the grid is bound to it.
    QSaldos.CreateDataSet();

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data"), this));
    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    topo->addWidget(DTPData);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Executar"));
    SpeedButton1->setToolTip(QStringLiteral("Executar consulta"));
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    auto* grupo = new QGroupBox(QStringLiteral("Totais"), this);
    auto* lg = new QHBoxLayout(grupo);
    ETotais = new QLabel(grupo);
    ETotais->setObjectName(QStringLiteral("ETotais"));
    ETotais->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = ETotais->font();
    f.setBold(true);
    ETotais->setFont(f);
    ETotais->setMinimumWidth(150);
    lg->addWidget(ETotais);
    topo->addWidget(grupo);

    m_fonte = new ui::FonteDados(&QSaldos, false, this);
    DBGSaldos = new ui::DBGrid(m_fonte,
                               {{QStringLiteral("Operacao"), QStringLiteral("Operação"), 60},
                                {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 200},
                                {QStringLiteral("Total"), QStringLiteral("Saldo"), 100},
                                {QStringLiteral("SaldoConciliado"), QStringLiteral("Saldo conciliado"), 100}},
                               this);
    DBGSaldos->setObjectName(QStringLiteral("DBGSaldos"));
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBGSaldos, 1);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    resize(537, 375);
}

TFSaldos::~TFSaldos()
{
}

void TFSaldos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show places the window; hiding and showing it again leaves it where the user
    // put it.
    if (m_posicionada) return;
    m_posicionada = true;
    // At the top left of the main window's area, 537 by 375 with its frame
    // (room for the four columns whole), whatever windows are open already.
    ui::PosicionarNaAreaMDI(this, 537, 1 << 20, 375);
}

void TFSaldos::SpeedButton1Click()
{
    // Moving the focus to the grid takes it from the date editor, which settles a date still being
    // typed before it is read below.
    DBGSaldos->setFocus();
    ui::ExecutarAcao([&] {
        // The read comes before the dataset is emptied, so if it throws, the previous rows and
        // total stay on screen.
        const QList<finance::saldos::Linha> linhas = finance::saldos::Ler(m_banco, DTPData->date());
        QSaldos.EmptyDataSet();
        for (const finance::saldos::Linha& s : linhas) {
            QSaldos.Append();
            QSaldos.FieldByName(QStringLiteral("Operacao")).SetAsString(s.operacao);
            QSaldos.FieldByName(QStringLiteral("Descricao")).SetAsString(s.descricao);
            QSaldos.FieldByName(QStringLiteral("Total")).SetAsCurrency(s.total);
            // A missing reconciled balance leaves the field unset, which keeps it distinct from a
            // balance of zero.
            if (s.conciliado) QSaldos.FieldByName(QStringLiteral("SaldoConciliado")).SetAsCurrency(*s.conciliado);
            QSaldos.Post();
        }
        // Appending leaves the dataset on the last row, so this brings it back to the top.
        QSaldos.First();
        // The total is worked out from the list just read, not from the rows of the dataset.
        ETotais->setText(formato::Format(QStringLiteral("%m"), {QVariant::fromValue(finance::saldos::Total(linhas))}));
    });
}
