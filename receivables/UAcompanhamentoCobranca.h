#pragma once
// "Acompanhamento da cobrança": the dated collection notes of one title.
// The navigator inserts, deletes, edits, posts and cancels; a posted note
// flags the title "T" and closing the window with no note left flags it
// "F". A note being typed is posted when the window closes; an empty one is
// dropped.
#include "platform/db/Table.h"
#include "platform/ui/GradeEdicao.h"

#include <QDialog>
#include <functional>

class QMenu;

class TFAcompanhamentoCobranca : public QDialog {
    Q_OBJECT
public:
    // The notes of the title `chave2` (`CAReceber.Chave2`).
    TFAcompanhamentoCobranca(db::Database& banco, qint64 chave2, QWidget* parent = nullptr);
    ~TFAcompanhamentoCobranca() override;

    db::Table TAcompanhamento;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Runs after the title's flag changed (the list reopens on the title).
    std::function<void()> AoMudarAcompanhamento;

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Posts the note being typed: a new one through the notes' routine.
    bool gravarNota();
    db::Database& m_banco;
    qint64 m_chave2;
    bool m_fechada = false;
};
