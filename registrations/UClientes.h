#pragma once
// "Localizar cliente": picks a client that is not the reserved "0000", not
// an internal current account and not blocked. A click on a row already
// chooses it (code and name; the dialog stays open); a double-click or
// Enter in the grid chooses and closes.
#include "platform/ui/DialogoLocalizar.h"
#include "registrations/Localizar.h"

#include "platform/db/Query.h"

namespace db { class Database; }

class TFClientes : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    // `banco`: the database of the clients (null: the data module's "Ravavozov").
    explicit TFClientes(db::Database* banco = nullptr, QWidget* pai = nullptr);
    ~TFClientes() override;

    db::Query QClientes;

    void FormShow();
    void RadioGroup1Click(int indice) override;
    void ELocalizarEnter() override;
    void DBGrid1CellClick() override;
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reabrir();
    void escolher();
    localizar::OrdemClientes m_ordem = localizar::OrdemClientes::Nome;
    localizar::BuscaClientes m_busca;
    // The rows were read as the dialog was built and nothing has run since.
    bool m_lidoAoCriar = false;
};
