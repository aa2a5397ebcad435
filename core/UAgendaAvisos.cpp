/*
 * Shows appointments in an editable grid and pops up a notice for the next one the table reports.
 * Instalar creates the one table behind both windows, publishes it as TAgenda and hooks the
 * periodic test; until then TestarAgenda and AbrirAgenda do nothing. TestarAgenda reloads the rows
 * from time to time, asks the table for a notice and shows it in TFAviso, where the user deletes
 * the appointment or goes on to the grid. Both windows move the same table cursor, so agendaAberta
 * and avisoLiberado keep a test from disturbing an open grid or stacking notices.
 */
#include "core/UAgendaAvisos.h"

#include "core/Agenda.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/JanelaPrincipal.h"
#include "core/USenha.h"
#include "platform/db/Query.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Not an owner: it points into the static unique_ptr inside Instalar and is null before that runs,
// so users test it first.
TabelaAgenda* TAgenda = nullptr;

namespace {

// The "Usuário" column offers the users' names and "Todos", and takes no
// other name.
class DelegadoUsuarioAgenda : public ui::DelegadoLista {
public:
    using ui::DelegadoLista::DelegadoLista;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* c = ui::DelegadoLista::createEditor(pai, o, i);
        c->setObjectName(QStringLiteral("PickListUsuario"));
        return c;
    }
};

// While the function held here is empty, TestarAgenda shows the notice itself in a TFAviso.
std::function<void(qint64)>& mostrarAviso()
{
    static std::function<void(qint64)> f;
    return f;
}

// The agenda window is open: the rows are not read again under it.
bool agendaAberta = false;
// Calls of TestarAgenda since the last load. It keeps growing past 60 while the grid is open or a
// row is being edited, so the first call after that reloads at once.
int ticksDesdeLeitura = 0;

}

// ------------------------------------------------------------ TFAgendaAvisos

TFAgendaAvisos::TFAgendaAvisos(TabelaAgenda& agenda, const QStringList& usuarios, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_agenda(agenda), m_usuarios(usuarios)
{
    setObjectName(QStringLiteral("FAgendaAvisos"));
    setWindowTitle(QStringLiteral("Agenda de compromissos"));
    setModal(true);
    agendaAberta = true;
    if (!m_agenda.Active()) m_agenda.CreateDataSet();
    m_modelo = new ui::ModeloEdicao(m_agenda,
                                    {{QStringLiteral("Horario"), QStringLiteral("Horário"), 130},
                                     {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 360},
                                     {QStringLiteral("Usuario"), QStringLiteral("Usuário"), 160}},
                                    false, this);
    m_grade = new ui::GradeEdicao(*m_modelo, this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    // Column 2 is "Usuario" in the list given to the model above; reordering that list means
    // changing this index too.
    m_grade->setItemDelegateForColumn(2, new DelegadoUsuarioAgenda(m_usuarios, m_grade));
    using ui::AcaoNavegador;
    m_navegador = new ui::Navegador(m_agenda, *m_grade,
                                    {AcaoNavegador::Primeiro, AcaoNavegador::Anterior, AcaoNavegador::Proximo,
                                     AcaoNavegador::Ultimo, AcaoNavegador::Incluir, AcaoNavegador::Excluir,
                                     AcaoNavegador::Editar, AcaoNavegador::Gravar, AcaoNavegador::Cancelar},
                                    this);
    m_navegador->setObjectName(QStringLiteral("DBNavigator1"));
    // Enter on "Usuário": the next row's "Horário"; on the last row a new row.
    m_grade->FimDaLinha = [this](int linha) {
        // With three rows, rows 0 and 1 return true and let the grid move on; row 2 returns false
        // because Incluir has already made the new row.
        if (linha < m_modelo->rowCount() - 1) return true;
        m_navegador->Executar(AcaoNavegador::Incluir);
        return false;
    };
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(m_navegador);
    l->addWidget(m_grade);
    resize(720, 360);
    // Entering the grid selects the first column.
    const int linha = m_modelo->linhaAtual();
    m_grade->setCurrentIndex(m_modelo->index(linha >= 0 ? linha : 0, 0));
}

TFAgendaAvisos::~TFAgendaAvisos()
{
    // Model and grid are both children of the dialog, destroyed after this body; detaching first
    // keeps the grid from using the model during that teardown.
    m_grade->setModel(nullptr);
    agendaAberta = false;
}

// Accepting, rejecting and the close button all end here, so returning without calling
// QDialog::done is what keeps the window open. The blank new row is tested before Post, which
// would otherwise try to store it.
void TFAgendaAvisos::done(int r)
{
    // What was typed is not lost with the window; a new row left blank is dropped.
    m_grade->ConfirmarEdicao();
    const bool gravado = ui::ExecutarAcao([&] {
        if (m_agenda.state() == db::State::Insert && !m_agenda.Modified()) m_agenda.Cancel();
        else if ((m_agenda.state() == db::State::Edit || m_agenda.state() == db::State::Insert) && !m_agenda.Post())
            return false;   // told why; the window stays open with the row
        return true;
    }, false);
    if (!gravado) return;
    m_agenda.First();
    QDialog::done(r);
}

// ------------------------------------------------------------------ TFAviso

TFAviso::TFAviso(TabelaAgenda& agenda, qint64 chave, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_agenda(agenda), m_chave(chave)
{
    setObjectName(QStringLiteral("FAviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    QString horario, descricao;
    // When the row is gone the texts stay empty and the notice still opens, with blank labels.
    if (m_agenda.IrPara(chave)) {
        horario = m_agenda.FieldByName(QStringLiteral("Horario")).AsString();
        descricao = m_agenda.FieldByName(QStringLiteral("Descricao")).AsString();
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(24, 18, 24, 18);
    l->setSpacing(14);
    QFont grande = font();
    grande.setPointSizeF(grande.pointSizeF() * 1.8);
    grande.setBold(true);
    for (auto [nome, texto] : {std::pair{"LHorario", horario}, std::pair{"LDescricao", descricao}}) {
        auto* r = new QLabel(texto, this);
        r->setObjectName(QString::fromLatin1(nome));
        r->setFont(grande);
        r->setWordWrap(true);
        r->setAlignment(Qt::AlignCenter);
        l->addWidget(r);
    }
    auto* botoes = new QHBoxLayout;
    m_concluir = new QPushButton(QStringLiteral("Concluir"), this);
    m_concluir->setObjectName(QStringLiteral("BBConcluir"));
    // Enter therefore concludes, which deletes the appointment.
    m_concluir->setDefault(true);
    m_adiar = new QPushButton(QStringLiteral("Adiar"), this);
    m_adiar->setObjectName(QStringLiteral("BBAdiar"));
    botoes->addStretch();
    botoes->addWidget(m_concluir);
    botoes->addWidget(m_adiar);
    botoes->addStretch();
    l->addLayout(botoes);
    connect(m_concluir, &QPushButton::clicked, this, &TFAviso::BBConcluirClick);
    connect(m_adiar, &QPushButton::clicked, this, &TFAviso::BBAdiarClick);
    setMinimumWidth(420);
}

// Looks the row up again by key because the shared cursor may have moved since the notice opened.
// A row already gone counts as concluded; if the action fails, the notice stays open.
void TFAviso::BBConcluirClick()
{
    if (!ui::ExecutarAcao([&] {
        if (m_agenda.IrPara(m_chave)) m_agenda.Delete();
    })) return;
    accept();
}

// The grid opens modally over the notice, which closes only once the grid does. The appointment
// itself is not changed here.
void TFAviso::BBAdiarClick()
{
    agenda::AbrirAgenda(this);
    reject();
}

void TFAviso::keyPressEvent(QKeyEvent* e)
{
    // Esc postpones, as "Adiar" does.
    if (e->key() == Qt::Key_Escape) {
        BBAdiarClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ------------------------------------------------------------------ agenda

namespace agenda {

QStringList UsuariosDaAgenda(db::Database& banco)
{
    QStringList r{QStringLiteral("Todos")};
    db::Query q(banco, QStringLiteral("SELECT Nome FROM Splash ORDER BY Chave"));
    for (q.Open(); !q.Eof(); q.Next()) r << q.FieldByName(QStringLiteral("Nome")).AsString();
    return r;
}

// The user names are read again at each opening, so the "Usuário" list follows the register.
void AbrirAgenda(QWidget* parent)
{
    if (!TAgenda) return;
    ui::ExecutarAcao([&] {
        TFAgendaAvisos janela(*TAgenda, UsuariosDaAgenda(TAgenda->Banco()), parent);
        janela.exec();
    });
}

void DefinirMostrarAviso(std::function<void(qint64)> mostrar) { mostrarAviso() = std::move(mostrar); }

namespace {
// False while TestarAgenda is showing a notice. The notice's exec runs its own event loop, where
// further tests can arrive; without this gate they would open a second notice over the first.
bool avisoLiberado = true;
}

bool AvisoLiberado() { return avisoLiberado; }
void LiberarAvisos() { avisoLiberado = true; }

// While the gate is closed a call returns before counting. The reload comes before the search, so
// a row that has just arrived can be announced in the same call. It waits for Browse state, since
// loading would replace the rows under an unfinished edit.
void TestarAgenda(const QDateTime& agora)
{
    if (!TAgenda || !avisoLiberado) return;
    try {
        // Rows written for this user at other workstations arrive once a minute.
        if (++ticksDesdeLeitura >= 60 && !agendaAberta && TAgenda->state() == db::State::Browse) {
            ticksDesdeLeitura = 0;
            TAgenda->Carregar(TAgenda->Login());
        }
        const std::optional<qint64> chave = TAgenda->ProximoAviso(agora);
        if (!chave) return;
        avisoLiberado = false;
        if (mostrarAviso()) mostrarAviso()(*chave);
        else {
            TFAviso aviso(*TAgenda, *chave, principal::Pai());
            aviso.exec();
        }
        avisoLiberado = true;
        // Showing the notice moved the cursor to its row; it goes back to the first one unless the
        // user is working in the grid or on a row.
        if (!agendaAberta && TAgenda->state() == db::State::Browse) TAgenda->First();
    } catch (const ErroComMensagem& e) {
        // The next notice may show again.
        avisoLiberado = true;
        ui::ErroPadrao(e.mensagem());
    }
}

// May run again: the new table replaces the old one and TAgenda is repointed. The callbacks
// capture nothing and read TAgenda when called, so they follow the replacement.
void Instalar(principal::JanelaPrincipal& principal)
{
    LiberarAvisos();
    static std::unique_ptr<TabelaAgenda> tabela;
    tabela = std::make_unique<TabelaAgenda>(bd::Bancos().Database1);
    TAgenda = tabela.get();
    DefinirFiltroAgenda([](const QString& usuario) {
        if (!TAgenda) return;
        // Restarting the count puts the next periodic reload a full 60 calls after this load.
        ticksDesdeLeitura = 0;
        TAgenda->Carregar(usuario);
    });
    principal.DefinirTesteAgenda([] { TestarAgenda(); });
    comandos::RegistrarJanela(QStringLiteral("TFAgenda"), []() -> QWidget* {
        if (!TAgenda) return nullptr;
        return new TFAgendaAvisos(*TAgenda, UsuariosDaAgenda(TAgenda->Banco()), principal::Pai());
    });
}

// Only registers the step; Instalar needs the main window and runs when that step is called with
// it.
void RegistrarInicio()
{
    principal::RegistrarPassoCriacao(
        [](principal::JanelaPrincipal& w) {
            Instalar(w);
            return QString();
        },
        QStringLiteral("agenda"));
}

}
