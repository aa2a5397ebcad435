/*
 * Lets the user pick a supergroup from the data module's own table, opened here if need be. The
 * radio buttons switch that table's index, typed text is sought in the field of the current index,
 * and escolher copies the row's code to m_resultado. DataModule1 must exist before the dialog
 * does.
 */
#include "registrations/USuperGrupos2.h"

#include "core/UDataModule1.h"

#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

namespace {
// The radio buttons "Código" and "Descrição", in that order; the list starts by description.
const char* const kIndicesSuperGrupos[] = {"Grupo", "Descricao"};
}

TFSuperGrupos2::TFSuperGrupos2(QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Localizar grupos"), {QStringLiteral("Código"), QStringLiteral("Descrição")}, pai)
{
    setObjectName(QStringLiteral("FSuperGrupos2"));
    ui::AbrirSeFechado(DataModule1->TSuperGruposProdutos);
    Grade(DataModule1->TSuperGruposProdutos, {{QStringLiteral("Grupo"), QStringLiteral("Código"), 60},
                                               {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 320}});
    resize(440, 420);
}

void TFSuperGrupos2::showEvent(QShowEvent* e)
{
    DialogoLocalizar::showEvent(e);
    // A spontaneous event comes from the window system, such as a restore after minimizing;
    // skipping it keeps the order the user picked.
    if (!e->spontaneous()) FormShow();
}

void TFSuperGrupos2::FormShow()
{
    Opcoes[1]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndicesSuperGrupos[1]));
    RecarregarGrade();
}

void TFSuperGrupos2::RadioGroup1Click(int indice)
{
    // The index picks from an array of two, so anything else is ignored.
    if (indice < 0 || indice > 1) return;
    Opcoes[indice]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndicesSuperGrupos[indice]));
    RecarregarGrade();
}

void TFSuperGrupos2::ELocalizarChange(const QString& texto)
{
    // The row whose key equals the typed text.
    if (dataset().Locate(dataset().IndexFieldNames(), texto)) SeguirDataset();
}

void TFSuperGrupos2::escolher()
{
    if (dataset().Active() && !dataset().IsEmpty())
        m_resultado = ui::Escolha{dataset().FieldByName(QStringLiteral("Grupo")).AsString()};
}

void TFSuperGrupos2::ELocalizarEnter()
{
    escolher();
    accept();
}

void TFSuperGrupos2::DBGrid1CellClick() { escolher(); }

// Stores nothing itself and relies on DBGrid1CellClick having made the choice.
void TFSuperGrupos2::DBGrid1DblClick() { accept(); }

void TFSuperGrupos2::DBGrid1Enter()
{
    escolher();
    accept();
}
