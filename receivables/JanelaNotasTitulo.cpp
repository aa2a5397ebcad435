/*
 * Edits the notes of one title through a table filtered on the title's key, with a grid and a
 * navigator working on that same table. Saving splits in two: an edited row is posted and runs the
 * table's post handlers, while a new row is only a draft whose values go to the owner's routine
 * before the draft is cancelled and the table read again. Closing by any route ends in done(),
 * which settles the pending row before the table is closed.
 */
#include "receivables/JanelaNotasTitulo.h"

#include "core/USenha.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace receivables {

// Notas is declared before m_regras, so it reads regras.tabela before the rules are moved from.
JanelaNotasTitulo::JanelaNotasTitulo(db::Database& banco, qint64 chave2, RegrasNotasTitulo regras, QWidget* parent)
    : QDialog(parent), Notas(banco, regras.tabela), m_banco(banco), m_chave2(chave2), m_regras(std::move(regras))
{
    setWindowTitle(QStringLiteral("Acompanhamento da cobrança"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Notas.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    Notas.SetFilter({{QStringLiteral("Chave1"), db::Op::Eq, chave2}});
    // The new row gets the key the filter tests, so it belongs to this title.
    Notas.OnNewRecord = [this](db::Dataset& ds) { ds.FieldByName(QStringLiteral("Chave1")).SetValue(m_chave2); };
    Notas.AfterInsert = [](db::Dataset& ds) {
        const QDateTime agora = QDateTime::currentDateTime();
        // Rebuilt from hour, minute and second to drop the milliseconds: 14:03:27.845 becomes
        // 14:03:27.
        ds.FieldByName(QStringLiteral("Data"))
            .SetValue(QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second())));
        ds.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado().left(50));
    };
    // An empty note is dropped, not posted.
    Notas.BeforePost = [](db::Dataset& ds) {
        // A text of blanks alone counts as empty; the exception keeps the post from going on after
        // the cancel.
        if (ds.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty()) {
            ds.Cancel();
            throw db::Abort();
        }
    };
    // An edited note flags the title again.
    Notas.AfterPost = [this](db::Dataset&) {
        if (m_regras.marcar) m_regras.marcar(m_banco, m_chave2);
        if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    };
    Notas.AfterDelete = [this](db::Dataset&) {
        // The order of the tests matters: the owner's rule runs even with no listener, and the
        // listener hears only of a changed flag.
        if (m_regras.aoExcluir && m_regras.aoExcluir(m_banco, m_chave2) && AoMudarAcompanhamento) AoMudarAcompanhamento();
    };
    Notas.Open();

    Modelo = new ui::ModeloEdicao(Notas,
                                  {{QStringLiteral("Data"), QStringLiteral("Data / hora"), 120, true, true},
                                   {QStringLiteral("Responsavel"), QStringLiteral("Responsável"), 130},
                                   {QStringLiteral("Historico"), QStringLiteral("Descrição"), 420}},
                                  false, this);
    Grade = new ui::GradeEdicao(*Modelo, this);
    Grade->setObjectName(m_regras.nomeGrade);
    Grade->horizontalHeader()->setStretchLastSection(true);
    DBNavigator1 = new ui::Navegador(Notas, *Grade,
                                     {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir, ui::AcaoNavegador::Editar,
                                      ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    const int descricao = Modelo->coluna(QStringLiteral("Historico"));
    // A new note is typed in "Descrição"; Enter there goes to the next note.
    DBNavigator1->AposIncluir = [this, descricao] {
        Grade->setFocus();
        const int linha = Modelo->linhaAtual();
        if (linha >= 0) Grade->setCurrentIndex(Modelo->index(linha, descricao));
    };
    // A new note goes through the routine that every writer of notes uses.
    DBNavigator1->AoGravar = [this] { return gravarNota(); };
    Grade->UltimaEnter = descricao;
    Grade->FimDaLinha = [this, descricao](int linha) {
        // With three stored rows, Enter on row 1 goes to row 2, and on row 2 it stays, since 3 is
        // not below 3.
        if (linha + 1 < Modelo->linhasGravadas() && Modelo->irPara(linha + 1))
            Grade->setCurrentIndex(Modelo->index(linha + 1, descricao));
        return false;
    };
    Grade->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    QAction* fechar = PopupMenu1->addAction(QStringLiteral("Fechar"));
    fechar->setObjectName(m_regras.nomeFechar);
    fechar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    fechar->setShortcutContext(Qt::WindowShortcut);
    // Added to the window too, so that the shortcut works while the menu is closed.
    addAction(fechar);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    Grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in viewport coordinates, hence the viewport's mapping and
    // not the grid's.
    connect(Grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Grade->viewport()->mapToGlobal(p)); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(DBNavigator1);
    topo->addStretch(1);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addWidget(Grade, 1);
    resize(720, 360);
}

// The grid and its model are children, deleted by the base class after the member Notas is gone;
// the grid must let go of the model first.
JanelaNotasTitulo::~JanelaNotasTitulo() { Grade->setModel(nullptr); }

bool JanelaNotasTitulo::eventFilter(QObject* o, QEvent* e)
{
    // Entering the grid puts the cursor on the note's text.
    if (o == Grade && e->type() == QEvent::FocusIn) {
        const int linha = Modelo->linhaAtual();
        const int descricao = Modelo->coluna(QStringLiteral("Historico"));
        // Moves only from another column, and the event is still passed on.
        if (linha >= 0 && Grade->currentIndex().column() != descricao)
            Grade->setCurrentIndex(Modelo->index(linha, descricao));
    }
    return QDialog::eventFilter(o, e);
}

bool JanelaNotasTitulo::gravarNota()
{
    // Only a row being inserted takes the path below; anything else is posted.
    if (Notas.state() != db::State::Insert) return Notas.Post();
    const QString historico = Notas.FieldByName(QStringLiteral("Historico")).AsString();
    const QDateTime data = Notas.FieldByName(QStringLiteral("Data")).AsDateTime();
    const QString responsavel = Notas.FieldByName(QStringLiteral("Responsavel")).AsString();
    // Written before the typed row is let go: an error keeps the text.
    const bool gravada = m_regras.adicionar(m_banco, m_chave2, historico, responsavel, data);
    // The owner's routine has already written the note, so posting this draft would store it
    // twice.
    Notas.Cancel();
    if (!gravada) return false;
    Notas.Refresh();
    Notas.Last();
    // Told here because the draft is never posted, so AfterPost does not run for it.
    if (AoMudarAcompanhamento) AoMudarAcompanhamento();
    return true;
}

void JanelaNotasTitulo::done(int r)
{
    // A repeated call skips the saving; the flag is set before that work, so a call made during it
    // also ends here.
    if (m_fechada) {
        QDialog::done(r);
        return;
    }
    m_fechada = true;
    // What is being typed is kept; an empty note goes.
    Grade->ConfirmarEdicao();
    ui::ExecutarAcao([&] {
        if (Notas.state() == db::State::Insert || Notas.state() == db::State::Edit) {
            // Tested here because a new note goes to the owner's routine without passing
            // BeforePost.
            if (Notas.FieldByName(QStringLiteral("Historico")).AsString().trimmed().isEmpty())
                Notas.Cancel();
            else
                gravarNota();
        }
        // Runs after the pending note is settled, so the owner's rule sees the notes as they will
        // stay.
        if (m_regras.aoFechar && m_regras.aoFechar(m_banco, m_chave2) && AoMudarAcompanhamento) AoMudarAcompanhamento();
    });
    Notas.Close();
    QDialog::done(r);
}

}
