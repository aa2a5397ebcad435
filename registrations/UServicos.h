#pragma once
// "Localizar Serviços": picks a service (a product with `Servico` "T"): its
// code. Four search boxes (description, code, reference,
// application) narrow the list together; blanks in a box stand for any
// text. The grid shows the six price-table prices of each service, and the
// group button limits the list to one product group.
#include "platform/ui/DialogoLocalizar.h"
#include "registrations/Localizar.h"

#include "platform/base/Exact.h"
#include "platform/db/Query.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QMenu;

class TFServicos : public ui::DialogoLocalizar {
    Q_OBJECT
public:
    // `banco`: the database of the services (null: the data module's "Ravavozov").
    explicit TFServicos(db::Database* banco = nullptr, QWidget* pai = nullptr);
    ~TFServicos() override;

    db::Query QServicos;
    QLineEdit *EReferencia = nullptr, *EAuxiliar = nullptr, *EAplicacao = nullptr;
    QToolButton* BBGrupo = nullptr;
    QLabel* LGrupo = nullptr;
    QLineEdit* EGrupo = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Show the group and supergroup lookups and give the choice; replaced by tests.
    static std::function<std::optional<ui::Escolha>()> MostrarGrupos, MostrarSuperGrupos;
    QToolButton* SpeedButton2 = nullptr;   // "Alterar filtro": group or supergroup

    // Enter in one of the four boxes.
    void BuscaEnter(localizar::CampoServico campo);
    void BBGrupoClick(bool pressionado);
    void SpeedButton2Click();
    void FotoServicoClick();

    void RadioGroup1Click(int) override {}
    void ELocalizarEnter() override { BuscaEnter(localizar::CampoServico::Descricao); }
    void DBGrid1CellClick() override {}
    void DBGrid1DblClick() override;
    void DBGrid1Enter() override;
    void done(int r) override;

    const localizar::BuscaServicos& busca() const { return m_busca; }

private:
    void reabrir();
    void escolher();
    void mostrarAplicacao();
    db::Database& m_banco;
    localizar::BuscaServicos m_busca;
    Exact m_percentual[6] = {};
};
