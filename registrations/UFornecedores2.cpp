/*
 * Picks a supplier straight from the data module's suppliers dataset instead of a query of its
 * own, so sorting and moving here act on that shared dataset. The radio buttons set the index
 * field, which is also the field the search box looks in. The result carries the supplier code.
 */
#include "registrations/UFornecedores2.h"

#include "core/UDataModule1.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

namespace {
// Same order as the radio captions in the constructor: position 0 sorts by name, 1 by code.
const char* const kIndices[] = {"RazaoSocial", "Fornecedor"};
}

TFFornecedores2::TFFornecedores2(QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Localizar fornecedores"),
                       {QStringLiteral("Razão social"), QStringLiteral("Código")}, pai)
{
    setObjectName(QStringLiteral("FFornecedores2"));
    ui::AbrirSeFechado(DataModule1->TFornecedores);
    Grade(DataModule1->TFornecedores, {{QStringLiteral("Fornecedor"), QStringLiteral("Código"), 60},
                                       {QStringLiteral("RazaoSocial"), QStringLiteral("Razão social"), 360}});
    resize(480, 420);
}

void TFFornecedores2::showEvent(QShowEvent* e)
{
    DialogoLocalizar::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// Each showing that is not spontaneous starts again in name order, whatever was chosen before.
void TFFornecedores2::FormShow()
{
    Opcoes[0]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[0]));
    RecarregarGrade();
}

void TFFornecedores2::RadioGroup1Click(int indice)
{
    // Keeps the index inside `kIndices` and the two options.
    if (indice < 0 || indice > 1) return;
    Opcoes[indice]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[indice]));
    RecarregarGrade();
}

void TFFornecedores2::ELocalizarChange(const QString& texto)
{
    // Moves only to a row whose field equals the text exactly.
    if (dataset().Locate(dataset().IndexFieldNames(), texto)) SeguirDataset();
}

void TFFornecedores2::escolher()
{
    // The check avoids reading a field without a current row; the result is then left unchanged.
    if (dataset().Active() && !dataset().IsEmpty())
        m_resultado = ui::Escolha{dataset().FieldByName(QStringLiteral("Fornecedor")).AsString()};
}

// Takes the row the typing has reached, but keeps the dialog open and moves on to the grid.
void TFFornecedores2::ELocalizarEnter()
{
    escolher();
    DBGrid1->setFocus();
}

void TFFornecedores2::DBGrid1CellClick() { escolher(); }

void TFFornecedores2::DBGrid1DblClick()
{
    escolher();
    accept();
}

void TFFornecedores2::DBGrid1Enter()
{
    escolher();
    accept();
}
