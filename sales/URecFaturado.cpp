/*
 * Edits a fixed list of stored instalments in a grid bound to their table. Both constructors keep
 * their arguments and leave the building to `montar`, whose flag picks the mode: gross `Valor2`
 * edited, with the net recomputed on each post and a booklet button, or `Valor` edited as it
 * stands. The id list that filters the table also goes to the booklet printer, which loads the
 * instalments through the database rather than from the grid, so a cell still being typed has to
 * be stored first.
 */
#include "sales/URecFaturado.h"

#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/AjustesInstalacao.h"
#include "sales/Comprovantes.h"
#include "platform/db/Sql.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "sales/Parcelas.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include "platform/format/Formato.h"
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

std::function<void(db::Database&, const QList<qint64>&)> TFRecFaturado::ImprimirCarne =
    [](db::Database& banco, const QList<qint64>& ids) {
        QString cliente;
        const QList<sales::ParcelaCarne> parcelas = sales::LerParcelasCarne(banco, ids, &cliente);
        // The port stays open while the clerk inserts each sheet.
        sales::ImprimirCarne(config::Instalacao().ImpressoraDOS, &config::Instalacao().PortasImpressora, cliente, parcelas,
                             [] { ui::ShowMessage(sales::msgcomprovante::InsiraCarne); });
    };

TFRecFaturado::TFRecFaturado(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai,
                             std::function<Currency(Currency, double)> liquido)
    : QDialog(pai, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TCAReceber(banco), m_ids(ids), m_taxa(taxa),
      m_liquido(liquido ? std::move(liquido) : std::function<Currency(Currency, double)>(sales::ValorLiquidoParcela)), m_banco(banco)
{
    montar(false);
}

// Leaves `m_liquido` empty; that holds only because `montar(true)` installs no `BeforePost`, the
// one place that calls it.
TFRecFaturado::TFRecFaturado(db::Database& banco, const QList<qint64>& ids, double taxa, QWidget* pai, SemCarne)
    : QDialog(pai, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TCAReceber(banco), m_ids(ids), m_taxa(taxa), m_banco(banco)
{
    montar(true);
}

void TFRecFaturado::montar(bool colunaValor)
{
    setObjectName(QStringLiteral("FRecFaturado"));
    setWindowTitle(QStringLiteral("Recebimento Faturado"));
    setGeometry(367, 250, 413, 151);
    setMinimumSize(413, 151);

    QVariantList lista;
    for (qint64 id : m_ids) lista << QVariant(qlonglong(id));
    TCAReceber.SetIndexFieldNames(QStringLiteral("Chave2"));
    TCAReceber.SetFilter({{QStringLiteral("Chave2"), db::Op::In, lista}});
    // The net is set before the record is posted, so gross and net go out in the same write and
    // cannot drift apart.
    if (!colunaValor)
        TCAReceber.BeforePost = [this](db::Dataset& d) {
            const Currency bruto = d.FieldByName(QStringLiteral("Valor2")).AsCurrency();
            d.FieldByName(QStringLiteral("Valor")).SetAsCurrency(m_liquido(bruto, m_taxa));
        };
    TCAReceber.Open();

    auto* barra = new QMenuBar(this);
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    barra->addMenu(QStringLiteral("Arquivo"))->addAction(fechar);
    // The menu bar stays hidden, so the action is also added to the dialog itself to keep its
    // shortcut working.
    barra->setVisible(false);
    addAction(fechar);

    BitBtn1 = new QPushButton(QStringLiteral("Emitir carnê"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default, and Enter, which walks the grid here, could
    // otherwise press this one.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRecFaturado::BitBtn1Click);

    ui::ComportamentoEdicao comp;
    comp.gravaPorCelula = true;
    m_modelo = new ui::ModeloEdicao(TCAReceber,
                                    {{QStringLiteral("Banco"), QStringLiteral("Banco"), 50},
                                     {QStringLiteral("Agencia"), QStringLiteral("Agencia"), 50},
                                     {QStringLiteral("Cheque"), QStringLiteral("Cheque"), 60},
                                     {QStringLiteral("Documento"), QStringLiteral("Documento"), 70},
                                     {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},   // the whole date shows
                                     colunaValor ? ui::ColunaEdicao{QStringLiteral("Valor"), QStringLiteral("Valor"), 70}
                                                 : ui::ColunaEdicao{QStringLiteral("Valor2"), QStringLiteral("Valor"), 70}},
                                    comp, this);
    DBGrid1 = new ui::GradeEdicao(*m_modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // `linha` counts from 0: with three stored instalments, rows 0 and 1 return true, while row 2
    // gives 3 >= 3 and accepts the dialog.
    DBGrid1->FimDaLinha = [this](int linha) {
        if (linha + 1 >= m_modelo->linhasGravadas()) {
            accept();
            return false;
        }
        return true;
    };

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(BitBtn1);
    // Hidden rather than left out, so `BitBtn1` is a valid pointer in both modes.
    BitBtn1->setVisible(!colunaValor);
    l->addWidget(DBGrid1);
    DBGrid1->setFocus();
    if (m_modelo->rowCount() > 0) DBGrid1->setCurrentIndex(m_modelo->index(0, 0));
}

// Left to Qt, these children would be deleted by the QWidget destructor, which runs after the
// member `TCAReceber` is gone. The grid goes first because it was built on the model.
TFRecFaturado::~TFRecFaturado()
{
    // The grid and its model leave the dataset before it goes.
    delete DBGrid1;
    delete m_modelo;
}

void TFRecFaturado::DBGrid1Enter() { DBGrid1->Enter(); }

void TFRecFaturado::BitBtn1Click()
{
    // `ImprimirCarne` can be replaced or emptied from outside, and calling an empty std::function
    // throws.
    if (!ImprimirCarne) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    DBGrid1->ConfirmarEdicao();
    ui::ExecutarAcao([&] {
        ImprimirCarne(m_banco, m_ids);
    });
}

