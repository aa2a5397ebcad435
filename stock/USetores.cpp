/*
 * Edits the sector table in a grid with a navigator and a search box, all three working on the
 * same TSetores. The table's own events give new rows their code and guard deletion, so they apply
 * whichever control starts the action. Closing the window stores the row being typed, tells the
 * opener through AoFechar and then frees the window; a row that cannot be stored keeps it open.
 */
#include "stock/USetores.h"

#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "stock/Almoxarifado.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QShowEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFSetores::TFSetores(db::Database& banco, QWidget* pai)
    : QWidget(pai), TSetores(banco, QStringLiteral("Cad_Setores")), m_banco(banco)
{
    setObjectName(QStringLiteral("FSetores"));
    setWindowTitle(QStringLiteral("Cadastro de Setores"));
    // The window frees itself once closed, so whoever keeps a pointer to it needs one that
    // notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    TSetores.SetIndexFieldNames(QStringLiteral("CodSetor"));
    // The code is filled in when the row is created, not when it is posted, so it is visible while
    // the name is typed.
    TSetores.OnNewRecord = [this](db::Dataset& d) {
        d.FieldByName(QStringLiteral("CodSetor")).SetAsString(almoxarifado::ProximoCodigoSetor(m_banco));
    };
    // Asks first and checks second; either a "no" or a reason against it aborts the deletion and
    // keeps the row.
    TSetores.BeforeDelete = [this](db::Dataset& d) {
        if (ui::MessageDlg(QStringLiteral("Deseja realmente excluir este Setor ?"), ui::TipoMensagem::Confirmacao,
                           {ui::Botao::Nao, ui::Botao::Sim}, QStringLiteral("Quorel - Exclusão de Registro")) != ui::Botao::Sim)
            throw db::Abort{};
        // An empty optional means the sector may go; otherwise it holds the text to show.
        if (const auto motivo = almoxarifado::ImpedimentoExclusaoSetor(m_banco, d.FieldByName(QStringLiteral("CodSetor")).AsString())) {
            ui::ShowMessage(*motivo);
            throw db::Abort{};
        }
    };
    TSetores.Open();

    Modelo = new ui::ModeloEdicao(TSetores,
                                  {{QStringLiteral("CodSetor"), QStringLiteral("Setor"), 60, true},
                                   {QStringLiteral("Descricao"), QStringLiteral("Nome"), 260}},
                                  true, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->FimDaLinha = [](int) { return false; };
    DBNavigator1 = new ui::Navegador(TSetores, *DBGrid1,
                                     {ui::AcaoNavegador::Primeiro, ui::AcaoNavegador::Anterior, ui::AcaoNavegador::Proximo,
                                      ui::AcaoNavegador::Ultimo, ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir,
                                      ui::AcaoNavegador::Editar, ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    // The new row's name is typed first.
    DBNavigator1->AposIncluir = [this] {
        DBGrid1->setFocus();
        // Column 1 is the name; column 0, the code, has already been filled by OnNewRecord.
        DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), 1));
    };
    Localizar = new ui::LocalizarPor(TSetores,
                                     {{QStringLiteral("Localizar por: Código"), QStringLiteral("CodSetor")},
                                      {QStringLiteral("Localizar por: Nome"), QStringLiteral("Descricao")}},
                                     this);
    // Search and order may change only while browsing, so a row being typed is not moved away
    // from.
    Localizar->PodeMudar = [this] { return TSetores.state() == db::State::Browse; };
    connect(Localizar, &ui::LocalizarPor::encontrado, this, [this] {
        // The model is reloaded before its current row is asked for, so the cursor lands on the
        // record just found.
        Modelo->recarregar();
        DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), 1));
    });
    connect(Localizar, &ui::LocalizarPor::ordemMudou, this, [this](int) { Modelo->recarregar(); });
    Localizar->AoEnter = [this] { DBGrid1->setFocus(); };

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(Localizar);
    v->addWidget(DBNavigator1);
    v->addWidget(DBGrid1, 1);
    resize(420, 400);
    ui::PosicionarNaAreaMDI(this, 420, 40, 300);
}

void TFSetores::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows leave the window where the user has put it.
    if (m_posicionada) return;
    m_posicionada = true;
    // Placed once it is a child of the main window (its frame exists only
    // then): wide enough for code and name, so the names show from their
    // first letter.
    ui::PosicionarNaAreaMDI(this, 420, 40, 300);
    DBGrid1->horizontalScrollBar()->setValue(0);
}

TFSetores::~TFSetores()
{
    // The model works on TSetores, a member that is destroyed before Qt deletes child objects. The
    // model therefore has to go here, while the table still exists, and the grid is detached from
    // it first.
    DBGrid1->setModel(nullptr);
    delete Modelo;
    Modelo = nullptr;
}

void TFSetores::closeEvent(QCloseEvent* e)
{
    try {
        if (TSetores.state() == db::State::Edit || TSetores.state() == db::State::Insert) {
            // Moves the text of the open cell into the row; without it Modified() could miss the
            // last thing typed.
            DBGrid1->ConfirmarEdicao();
            if (TSetores.Modified() && !TSetores.Post()) {
                e->ignore();
                return;
            }
            // Reached with a row open only when nothing was changed in it; it is dropped rather
            // than stored.
            if (TSetores.state() != db::State::Browse) TSetores.Cancel();
        }
    } catch (const ErroComMensagem& err) {
        // Told, and the window stays open with the row.
        ui::ErroPadrao(err.mensagem());
        e->ignore();
        return;
    }
    // Called after the row is stored, so an opener that reads the table again finds it.
    if (AoFechar) AoFechar();
    QWidget::closeEvent(e);
}
