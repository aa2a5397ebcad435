#pragma once
// Appointments and reminders: the table "Agenda" and the logged-in user's
// agenda. A user sees the rows he wrote and the rows addressed to him (or
// to "Todos"), and is reminded of the earliest due row addressed to him.
#include "platform/db/MemoryDataset.h"

#include <QDateTime>
#include <optional>

namespace db { class Database; }

namespace agenda {

// Declares the table "Agenda" (the core's table list calls it).
void DeclararTabela();

// True when a row whose "Usuário" is `usuario` is addressed to `login`:
// the same name with accents and case ignored, or "Todos" in any case.
bool Destinado(const QString& usuario, const QString& login);

// The text the agenda grid shows and takes for a date and time.
inline const QString FormatoHorario = QStringLiteral("dd/MM/yyyy hh:mm");
// Reads a date as the date boxes take it ("17122026", "17/12/26",
// "17/12/2026"), then the time ("09:00", "9:00", "0900"); the date alone is
// midnight. Invalid when it is not one.
QDateTime LerHorario(const QString& texto, const QDate& hoje = QDate::currentDate());

}

// The logged-in user's agenda: the rows he sees, kept in memory in order of
// their time and written through to the table at each post and delete, so
// the reminder test of every clock tick reads no database.
// Fields: Chave, Horario (text "dd/MM/yyyy hh:mm"), Descricao, Usuario,
// Responsavel and Momento (the time as date-time, the order of the rows).
class TabelaAgenda : public db::MemoryDataset {
public:
    explicit TabelaAgenda(db::Database& banco);

    // Reads the rows `login` sees; an empty login sees nothing.
    void Carregar(const QString& login);
    const QString& Login() const { return m_login; }
    db::Database& Banco() const { return m_banco; }

    // Key of the earliest row due before `agora` addressed to the user.
    std::optional<qint64> ProximoAviso(const QDateTime& agora);
    // Makes the row of that key the current one; false when it is gone.
    bool IrPara(qint64 chave);

protected:
    void insertRow(db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;
    void deleteRow(const db::Row& r) override;

private:
    void antesDeGravar();
    db::Database& m_banco;
    QString m_login;
};
