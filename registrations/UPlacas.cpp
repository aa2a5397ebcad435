/*
 * Edits vehicle plates in a grid that works directly on the data module's shared TPlacas, with a
 * navigator for insert, delete, edit, save and cancel. The model is built first because the grid
 * needs it, and the navigator needs the grid. Closing passes through done, which settles a pending
 * row before the dialog ends. The dataset stays open, since it belongs to the data module and not
 * to this window.
 */
#include "registrations/UPlacas.h"

#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"

#include <QVBoxLayout>

using ui::AcaoNavegador;

TFPlacas::TFPlacas(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FPlacas"));
    setWindowTitle(QStringLiteral("Placas"));
    setModal(true);
    db::Dataset& placas = DataModule1->TPlacas;
    // The dataset is shared and may already be open on some row; it is then used as it stands.
    if (!placas.Active()) placas.Open();
    Modelo = new ui::ModeloEdicao(placas,
                                             {{QStringLiteral("Placa"), QStringLiteral("Placa"), 70},
                                              {QStringLiteral("Marca"), QStringLiteral("Marca / Modelo"), 130},
                                              {QStringLiteral("Proprietario"), QStringLiteral("Proprietario"), 120},
                                              {QStringLiteral("CPF"), QStringLiteral("CPF"), 110},
                                              {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 80},
                                              {QStringLiteral("Ano"), QStringLiteral("Ano"), 60},
                                              {QStringLiteral("Renavan"), QStringLiteral("Renavan"), 100},
                                              {QStringLiteral("Lona"), QStringLiteral("Lona"), 60},
                                              {QStringLiteral("Chassis"), QStringLiteral("Chassis"), 175},
                                              {QStringLiteral("Carroceria"), QStringLiteral("Carroceria"), 90},
                                              {QStringLiteral("Cor"), QStringLiteral("Cor"), 70},
                                              {QStringLiteral("Cidade"), QStringLiteral("Cidade"), 110},
                                              {QStringLiteral("UF"), QStringLiteral("UF"), 30}},
                                             false, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBNavigator1 = new ui::Navegador(placas, *DBGrid1,
                                                {AcaoNavegador::Incluir, AcaoNavegador::Excluir, AcaoNavegador::Editar,
                                                 AcaoNavegador::Gravar, AcaoNavegador::Cancelar},
                                                this);
    // Enter on "Chassis" (the ninth column): back to the first column of a new row.
    DBGrid1->UltimaEnter = Modelo->coluna(QStringLiteral("Chassis"));
    // The insert goes through the navigator, the same way as its button. The columns to the right
    // of Chassis, from Carroceria to UF, are not reached by Enter.
    DBGrid1->FimDaLinha = [this](int) {
        DBNavigator1->Executar(AcaoNavegador::Incluir);
        return false;
    };

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(DBNavigator1);
    l->addWidget(DBGrid1);
    resize(1000, 400);
    // Puts the grid's cursor on the dataset's current row; a negative value means there is none to
    // select.
    const int linha = Modelo->linhaAtual();
    if (linha >= 0) DBGrid1->setCurrentIndex(Modelo->index(linha, 0));
}

// Model and grid are both children of the window, and Qt deletes children in the order they were
// added, the model first. Detaching it here keeps the grid from holding a deleted model.
TFPlacas::~TFPlacas() { DBGrid1->setModel(nullptr); }

void TFPlacas::done(int r)
{
    // A row left in edit is not lost with the window.
    db::Dataset& placas = DataModule1->TPlacas;
    // An open cell editor holds text that the dataset does not have yet. It has to be confirmed
    // before the test below, or a new row just typed into would still count as unmodified and be
    // cancelled.
    DBGrid1->ConfirmarEdicao();
    ui::ExecutarAcao([&] {
        // A new row left untouched is dropped; a row typed into is kept.
        if (placas.state() == db::State::Insert && !placas.Modified()) placas.Cancel();
        else if (placas.state() == db::State::Edit || placas.state() == db::State::Insert) placas.Post();
    });
    QDialog::done(r);
}
