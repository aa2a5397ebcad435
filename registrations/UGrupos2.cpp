/*
 * Lets the user pick a product group from the data module's shared TGrupos. The constructor
 * narrows that dataset with a filter, the grid events store the current code in m_resultado, and
 * FormClose() lifts the filter and moves the dataset to the stored code. done() and the destructor
 * both call FormClose(), guarded by m_fechado.
 */
#include "registrations/UGrupos2.h"

#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

namespace {
// Indexed by radio position, so the order must match the captions given to the constructor: 0 is
// the description, 1 the code.
const char* const kIndices[] = {"Descricao", "Grupo"};
}

TFGrupos2::TFGrupos2(QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Localizar grupos"), {QStringLiteral("Descrição"), QStringLiteral("Código")}, pai)
{
    setObjectName(QStringLiteral("FGrupos2"));
    db::Dataset& g = DataModule1->TGrupos;
    g.SetIndexFieldNames(QStringLiteral("Descricao"));
    g.Close();
    g.SetFilter({db::Condition{QStringLiteral("Tabela"), db::Op::Eq, QStringLiteral("Sim")}});
    g.Open();
    Grade(g, {{QStringLiteral("Grupo"), QStringLiteral("Código"), 60},
              {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 320}});
    resize(440, 420);
}

TFGrupos2::~TFGrupos2()
{
    if (!m_fechado) FormClose();
}

void TFGrupos2::showEvent(QShowEvent* e)
{
    DialogoLocalizar::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; skipping them keeps the order the user chose.
    if (!e->spontaneous()) FormShow();
}

void TFGrupos2::FormShow()
{
    Opcoes[0]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[0]));
    RecarregarGrade();
}

void TFGrupos2::FormClose()
{
    m_fechado = true;
    db::Dataset& g = dataset();
    ui::ExecutarAcao([&] {
        g.Close();
        g.ClearFilter();
        g.Open();
        g.Locate(QStringLiteral("Grupo"), m_resultado ? m_resultado->codigo : QString());
    });
}

void TFGrupos2::done(int r)
{
    if (!m_fechado) FormClose();
    DialogoLocalizar::done(r);
}

void TFGrupos2::RadioGroup1Click(int indice)
{
    if (indice < 0 || indice > 1) return;
    Opcoes[indice]->setChecked(true);
    dataset().SetIndexFieldNames(QLatin1String(kIndices[indice]));
    RecarregarGrade();
}

// Searches the field of the current index, so the radio choice also decides what the typed text is
// compared with.
void TFGrupos2::ELocalizarChange(const QString& texto)
{
    // The first row whose field begins with the text, whatever the case.
    if (dataset().Locate(dataset().IndexFieldNames(), texto, db::CaseInsensitive | db::PartialKey)) SeguirDataset();
}

void TFGrupos2::ELocalizarEnter() { DBGrid1->setFocus(); }

void TFGrupos2::escolher()
{
    if (dataset().Active() && !dataset().IsEmpty())
        m_resultado = ui::Escolha{dataset().FieldByName(QStringLiteral("Grupo")).AsString()};
}

void TFGrupos2::DBGrid1CellClick() { escolher(); }

void TFGrupos2::DBGrid1DblClick()
{
    // The choice must be stored before accept(), which reaches done() and FormClose(), where
    // m_resultado is read.
    escolher();
    accept();
}

void TFGrupos2::DBGrid1Enter()
{
    escolher();
    accept();
}
