/*
 * Finds an account in the shared TDespesas by description or code and keeps the code of the row
 * picked. The radio choice sets the dataset's index, and typed text is located on the active
 * index, so the search follows the sort order. A click stores the code and leaves the window open,
 * while Enter stores it and closes.
 */
#include "registrations/UPlanoContas.h"

#include "core/UDataModule1.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

namespace {
// Same order as the captions passed to the base constructor: 0 is the description, 1 the code.
const char* const kIndices[] = {"Descricao", "Despesa"};
}

TFPlanoContas::TFPlanoContas(QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Plano de contas"), {QStringLiteral("Descrição"), QStringLiteral("Código")}, pai)
{
    setObjectName(QStringLiteral("FPlanoContas"));
    ui::AbrirSeFechado(DataModule1->TDespesas);
    Grade(DataModule1->TDespesas, {{QStringLiteral("Despesa"), QStringLiteral("Código"), 110},
                                   {QStringLiteral("Descricao"), QStringLiteral("Razão social"), 320}});
    resize(490, 420);
}

void TFPlanoContas::showEvent(QShowEvent* e)
{
    DialogoLocalizar::showEvent(e);
    // Spontaneous events come from the window system, as when a minimised window returns; skipping
    // them keeps the user's order and row.
    if (!e->spontaneous()) FormShow();
}

void TFPlanoContas::FormShow()
{
    Opcoes[0]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[0]));
    RecarregarGrade();
}

void TFPlanoContas::RadioGroup1Click(int indice)
{
    if (indice < 0 || indice > 1) return;
    Opcoes[indice]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[indice]));
    RecarregarGrade();
}

void TFPlanoContas::ELocalizarChange(const QString& texto)
{
    // Text without a match leaves the current row where it was.
    if (dataset().Locate(dataset().IndexFieldNames(), texto)) SeguirDataset();
}

void TFPlanoContas::escolher()
{
    // A closed or empty list leaves m_conta unchanged.
    if (dataset().Active() && !dataset().IsEmpty())
        m_conta = dataset().FieldByName(QStringLiteral("Despesa")).AsString();
}

void TFPlanoContas::ELocalizarEnter()
{
    escolher();
    accept();
}

void TFPlanoContas::DBGrid1CellClick() { escolher(); }

// The click that comes before a double-click has written the account.
void TFPlanoContas::DBGrid1DblClick() { accept(); }

void TFPlanoContas::DBGrid1Enter()
{
    escolher();
    accept();
}
