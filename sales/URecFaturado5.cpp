/*
 * Holds back the closing of an instalment dialog until the stored instalments add up to the
 * expected net total. The constructor works that total out once from the typed value and the fee
 * and shows it in a panel. done(), which QDialog's accept() and reject() both go through, asks
 * TotalConfere() before handing over to the base class.
 */
#include "sales/URecFaturado5.h"

#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "sales/Parcelas.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TFRecFaturado5::TFRecFaturado5(db::Database& banco, const QList<qint64>& ids, double taxa, Currency valor, QWidget* pai)
    : TFRecFaturado(banco, ids, taxa, pai, SemCarne{}), m_esperado(sales::LiquidoTotalRecebimento(valor, taxa))
{
    setObjectName(QStringLiteral("FRecFaturado5"));
    PValor = new QLabel(this);
    PValor->setObjectName(QStringLiteral("PValor"));
    PValor->setAlignment(Qt::AlignCenter);
    PValor->setFrameShape(QFrame::Panel);
    PValor->setText(QStringLiteral("Total = ") + formato::Format(QStringLiteral("%m"), {QVariant::fromValue(m_esperado)}));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, PValor);
}

bool TFRecFaturado5::TotalConfere()
{
    // The open cell and the pending row are stored first, because the sum below is read from the
    // database and not from the grid.
    DBGrid1->ConfirmarEdicao();
    if (TCAReceber.state() != db::State::Browse) TCAReceber.Post();
    Currency soma;
    const db::Backend b = m_banco.backend();
    QString marcas;
    QVariantList v;
    for (qint64 id : m_ids) {
        // One placeholder per id: three ids give "?, ?, ?".
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        v << QVariant(qlonglong(id));
    }
    if (!v.isEmpty()) {
        db::sql::Statement st =
            db::sql::exec(m_banco, QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave2 IN (%1)").arg(marcas), v);
        while (st->next())
            soma += Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, st->value(0)).toLongLong());
    }
    return soma.cents() == m_esperado.cents();
}

void TFRecFaturado5::done(int r)
{
    bool confere = false;
    // A check that fails with an error also keeps the dialog open.
    if (!ui::ExecutarAcao([&] {
        confere = TotalConfere();
    })) return;
    if (!confere) {
        ui::ShowMessage(sales::MensagemTotalDiverge);
        return;
    }
    TFRecFaturado::done(r);
}
