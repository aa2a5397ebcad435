#pragma once
// "Acompanhamento da cobrança" of a contract title: its dated notes. The
// navigator inserts, deletes, edits, posts and cancels; a posted note (new
// or edited) sets the title's `Acompanhamento` "T" through the titles' rule,
// and the flag goes back to "F" when the last note is deleted. A note being
// typed is kept when the window closes; an empty one is dropped.
#include "platform/db/Table.h"
#include "platform/ui/GradeEdicao.h"

#include <QDialog>
#include <functional>

class QMenu;

class TFAcompanhamentoContrato : public QDialog {
    Q_OBJECT
public:
    // The notes of the contract title `chave2` (`Contratos.Chave2`).
    TFAcompanhamentoContrato(db::Database& banco, qint64 chave2, QWidget* parent = nullptr);
    ~TFAcompanhamentoContrato() override;

    db::Table TAcompanhamentoCobranca;
    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGAcompanhamento = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Runs after the title's flag changed (the contracts window re-reads it).
    std::function<void()> AoMudarAcompanhamento;

    void Fechra1Click() { reject(); }
    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool gravarNota();
    db::Database& m_banco;
    qint64 m_chave2;
    bool m_fechada = false;
};
