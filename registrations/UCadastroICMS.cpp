/*
 * Shows the rows of Cad_ICMS in a grid for editing the rates. The constructor opens the table and
 * builds model and grid on it. Closing goes through done(), which confirms the open cell, and then
 * FormClose, which posts or cancels the pending row and closes the table; the destructor calls
 * FormClose only if that has not happened yet.
 */
#include "registrations/UCadastroICMS.h"

#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"

#include <QVBoxLayout>

using ui::ColunaEdicao;

namespace {
db::Database& banco(db::Database* b) { return b ? *b : DataModule1->Ravavozov; }

QList<ColunaEdicao> colunas()
{
    // Headings such as "Redução" repeat, so a column is identified by its field name and the user
    // tells the groups by position.
    QList<ColunaEdicao> c = {{QStringLiteral("UF"), QStringLiteral("UF"), 30},
                             {QStringLiteral("Aliquota1"), QStringLiteral("Alíq. 1"), 52},
                             {QStringLiteral("Reducao1"), QStringLiteral("Redução"), 62},
                             {QStringLiteral("AliquotaInterna1"), QStringLiteral("Interna"), 56},
                             {QStringLiteral("Antecipacao"), QStringLiteral("Antecipação"), 84},
                             {QStringLiteral("Aliquota2"), QStringLiteral("Alíq. 2"), 52},
                             {QStringLiteral("Reducao2"), QStringLiteral("Redução"), 62},
                             {QStringLiteral("Antecipacao2"), QStringLiteral("Antecipação"), 84},
                             {QStringLiteral("AliquotaInterna2"), QStringLiteral("Interna"), 56},
                             {QStringLiteral("Aliquota3"), QStringLiteral("Alíq. 3"), 52},
                             {QStringLiteral("Antecipacao3"), QStringLiteral("Antecipação"), 84},
                             {QStringLiteral("Reducao3"), QStringLiteral("Redução"), 62},
                             {QStringLiteral("AliquotaInterna3"), QStringLiteral("Interna"), 56},
                             {QStringLiteral("Aliquota4"), QStringLiteral("Alíq. 4"), 52},
                             {QStringLiteral("Reducao4"), QStringLiteral("Redução"), 62},
                             {QStringLiteral("AliquotaInterna4"), QStringLiteral("Interna"), 56},
                             {QStringLiteral("Aliquota5"), QStringLiteral("Alíq. 5"), 52},
                             {QStringLiteral("Reducao5"), QStringLiteral("Redução"), 62},
                             {QStringLiteral("AliquotaInterna5"), QStringLiteral("Interna"), 56}};
    return c;
}
}

TFCadastroICMS::TFCadastroICMS(db::Database* b, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TICMS(banco(b), QStringLiteral("Cad_ICMS"))
{
    setObjectName(QStringLiteral("FCadastroICMS"));
    setWindowTitle(QStringLiteral("Cadastro de ICMS"));
    setModal(true);
    TICMS.Open();
    // The code identifies the row as primary key, so only the rates can be typed over.
    TICMS.FieldByName(QStringLiteral("UF")).ReadOnly = true;
    Modelo = new ui::ModeloEdicao(TICMS, colunas(), true, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Past the last column: to the last row, then back to the first column.
    DBGrid1->FimDaLinha = [this](int) {
        if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(Modelo->rowCount() - 1, 0));
        return false;
    };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(DBGrid1);
    // The columns add up to 1132; with the 44 added here the window is 1176 wide, under the cap of
    // 1280.
    int largura = 44;
    for (const ColunaEdicao& c : Modelo->colunas()) largura += c.largura;
    resize(qMin(largura, 1280), 520);
    if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(0, 0));
}

TFCadastroICMS::~TFCadastroICMS()
{
    if (!m_fechado) FormClose();
    // The child grid outlives the member table, so it lets go of the model here.
    DBGrid1->setModel(nullptr);
}

void TFCadastroICMS::FormClose()
{
    // Set first so that the destructor does not post and close a second time.
    m_fechado = true;
    ui::ExecutarAcao([&] {
        if (TICMS.state() == db::State::Edit && !TICMS.FieldByName(QStringLiteral("UF")).AsString().isEmpty())
            TICMS.Post();
    });
    // If the post was refused the row is still in edit; it is cancelled so that the table closes
    // with nothing pending.
    if (TICMS.state() != db::State::Browse && TICMS.Active()) TICMS.Cancel();
    TICMS.Close();
}

void TFCadastroICMS::done(int r)
{
    // The text in the open cell has to reach the record before FormClose decides whether there is
    // anything to post.
    DBGrid1->ConfirmarEdicao();
    if (!m_fechado) FormClose();
    QDialog::done(r);
}
