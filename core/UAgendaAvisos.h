#pragma once
// The agenda window ("Agenda de compromissos") and the reminder ("Aviso")
// the main window's clock raises when an appointment is due.
#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QKeyEvent;
class QLabel;
class QPushButton;
class TabelaAgenda;
namespace principal {
class JanelaPrincipal;
}
namespace db { class Database; }
namespace ui { class GradeEdicao; class ModeloEdicao; class Navegador; }

// The logged-in user's agenda (the main window's TAgenda); null before the
// agenda is installed.
extern TabelaAgenda* TAgenda;

class TFAgendaAvisos : public QDialog {
    Q_OBJECT
public:
    // `usuarios`: the "Usuário" pick list ("Todos" and the users' names).
    TFAgendaAvisos(TabelaAgenda& agenda, const QStringList& usuarios, QWidget* parent = nullptr);
    ~TFAgendaAvisos() override;

    ui::GradeEdicao* DBGrid1() const { return m_grade; }
    ui::Navegador* DBNavigator1() const { return m_navegador; }
    const QStringList& Usuarios() const { return m_usuarios; }

    void done(int r) override;

private:
    TabelaAgenda& m_agenda;
    QStringList m_usuarios;
    ui::ModeloEdicao* m_modelo = nullptr;
    ui::GradeEdicao* m_grade = nullptr;
    ui::Navegador* m_navegador = nullptr;
};

class TFAviso : public QDialog {
    Q_OBJECT
public:
    // The reminder of the agenda's row of key `chave`.
    TFAviso(TabelaAgenda& agenda, qint64 chave, QWidget* parent = nullptr);

    QPushButton* BBConcluir() const { return m_concluir; }
    QPushButton* BBAdiar() const { return m_adiar; }
    // "Concluir": the appointment is done and deleted.
    void BBConcluirClick();
    // "Adiar": the agenda opens to move it; the reminder closes after.
    void BBAdiarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TabelaAgenda& m_agenda;
    qint64 m_chave;
    QPushButton* m_concluir = nullptr;
    QPushButton* m_adiar = nullptr;
};

namespace agenda {

// "Todos" followed by the name of every user, in the order of the users table.
QStringList UsuariosDaAgenda(db::Database& banco);
// Opens the agenda window modally (menu "Agenda" and "Adiar").
void AbrirAgenda(QWidget* parent = nullptr);

// The reminder test of one clock tick: when the reminders are free and a
// row addressed to the user is due, shows its reminder modally.
void TestarAgenda(const QDateTime& agora = QDateTime::currentDateTime());
// What shows a reminder (tests replace it); by default a modal TFAviso.
void DefinirMostrarAviso(std::function<void(qint64 chave)> mostrar);

// Creates the main window's agenda on the main database, filters it at each
// login, hooks the clock's test and registers the agenda window "TFAgenda".
void Instalar(principal::JanelaPrincipal& principal);
// Registers the start-up step that runs Instalar.
void RegistrarInicio();

// True while no reminder is on screen: a clock tick during one raises no
// second reminder. LiberarAvisos frees them again (Instalar does).
bool AvisoLiberado();
void LiberarAvisos();

}
