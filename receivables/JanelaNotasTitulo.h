#pragma once
// "Acompanhamento da cobrança": the dated collection notes of one title, as
// the receivables and the contracts keep them (each in its own table, with
// its own flag rules). The navigator inserts, deletes, edits, posts and
// cancels; a new note goes through the owner's routine, a posted one flags
// the title. A note being typed is kept when the window closes; an empty
// one is dropped.
#include "platform/db/Table.h"
#include "platform/ui/GradeEdicao.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QMenu;

namespace receivables {

// The owner's rules of its notes and of its title's flag.
struct RegrasNotasTitulo {
    QString tabela;                 // the notes' table (`Chave1` = the title's `Chave2`)
    QString nomeGrade, nomeFechar;  // object names of the grid and of "Fechar"
    // Adds a new note and flags the title; false when nothing was written.
    std::function<bool(db::Database&, qint64 chave2, const QString& historico, const QString& responsavel,
                       const QDateTime& momento)>
        adicionar;
    std::function<void(db::Database&, qint64 chave2)> marcar;   // after an edited note is posted
    // After a note was deleted / when the window closes: true when the
    // title's flag changed (either may be empty).
    std::function<bool(db::Database&, qint64 chave2)> aoExcluir, aoFechar;
};

class JanelaNotasTitulo : public QDialog {
    Q_OBJECT
public:
    JanelaNotasTitulo(db::Database& banco, qint64 chave2, RegrasNotasTitulo regras, QWidget* parent = nullptr);
    ~JanelaNotasTitulo() override;

    db::Table Notas;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* Grade = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Runs after the title's flag changed (the list reopens on the title).
    std::function<void()> AoMudarAcompanhamento;

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool gravarNota();
    db::Database& m_banco;
    qint64 m_chave2;
    RegrasNotasTitulo m_regras;
    bool m_fechada = false;
};

}
