/*
 * Maintains the rows of Cad_IcmsSubst in a grid with a navigator, a search box and a choice of
 * order. The chosen order sets the table's index, and the search looks in that same index field. A
 * state code is checked against the list in TabelasICMS at two points: in SaidaUF when the cursor
 * leaves the cell, and in the BeforePost hook for posts that come without leaving it.
 */
#include "registrations/UCadastroIS.h"

#include "core/UDataModule1.h"
#include "registrations/TabelasICMS.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using ui::AcaoNavegador;

namespace {
db::Database& banco(db::Database* b) { return b ? *b : DataModule1->Ravavozov; }

}

TFCadastroIS::TFCadastroIS(db::Database* b, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TIcmsSubst(banco(b), QStringLiteral("Cad_IcmsSubst"))
{
    setObjectName(QStringLiteral("FCadastroIS"));
    setWindowTitle(QStringLiteral("Cadastro de ICMS Substituto"));
    setModal(true);
    TIcmsSubst.SetIndexFieldNames(QStringLiteral("Chave"));
    // The navigator's post never stores a state outside the list either.
    TIcmsSubst.BeforePost = [](db::Dataset& d) {
        // Abort without Cancel stops the post but does not discard what was typed, so the user can
        // correct the state.
        if (!registrations::UFValida(d.FieldByName(QStringLiteral("UF")).AsString())) {
            ui::ShowMessage(registrations::MensagemUFInvalida);
            throw db::Abort{};
        }
    };
    TIcmsSubst.Open();
    Modelo = new ui::ModeloEdicao(TIcmsSubst,
                                             {{QStringLiteral("Chave"), QStringLiteral("Chave"), 60},
                                              {QStringLiteral("UF"), QStringLiteral("UF"), 45},
                                              {QStringLiteral("Agregacao"), QStringLiteral("Agregação"), 80},
                                              {QStringLiteral("Reducao"), QStringLiteral("Redução"), 80},
                                              {QStringLiteral("ICMS"), QStringLiteral("ICMS"), 70},
                                              {QStringLiteral("ICMSSimples"), QStringLiteral("ICMS Simples"), 90}},
                                             false, this);
    m_colunaUF = Modelo->coluna(QStringLiteral("UF"));
    // UFValida is case-sensitive; raising the typed text lets "sp" pass as "SP". Other columns
    // keep their text.
    Modelo->AoDigitar = [](const QString& campo, const QString& texto) {
        return campo.compare(QStringLiteral("UF"), Qt::CaseInsensitive) == 0 ? texto.toUpper() : texto;
    };
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // A view does not own its delegates, so the grid is passed as parent to have it deleted.
    DBGrid1->setItemDelegateForColumn(m_colunaUF, new ui::DelegadoLista(registrations::UFs(), DBGrid1));
    DBGrid1->FimDaLinha = [this](int) {
        if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(Modelo->rowCount() - 1, 0));
        return false;
    };
    DBGrid1->AntesDeSair = [this](const QModelIndex& de, const QModelIndex&) {
        return de.column() != m_colunaUF || SaidaUF();
    };

    DBNavigator1 = new ui::Navegador(
        TIcmsSubst, *DBGrid1,
        {AcaoNavegador::Primeiro, AcaoNavegador::Anterior, AcaoNavegador::Proximo, AcaoNavegador::Ultimo,
         AcaoNavegador::Incluir, AcaoNavegador::Excluir, AcaoNavegador::Editar, AcaoNavegador::Gravar,
         AcaoNavegador::Cancelar},
        this);

    auto* topo = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Localizar"), this);
    ELocalizar = new QLineEdit(this);
    ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
    ELocalizar->setFixedWidth(120);
    rotulo->setBuddy(ELocalizar);
    auto* ordem = new QGroupBox(this);
    ordem->setObjectName(QStringLiteral("RadioGroup1"));
    auto* lo = new QHBoxLayout(ordem);
    lo->setContentsMargins(6, 0, 6, 0);
    RBChave = new QRadioButton(QStringLiteral("Chave"), ordem);
    RBUF = new QRadioButton(QStringLiteral("UF"), ordem);
    RBChave->setChecked(true);
    lo->addWidget(RBChave);
    lo->addWidget(RBUF);
    topo->addWidget(DBNavigator1);
    topo->addStretch();
    topo->addWidget(rotulo);
    topo->addWidget(ELocalizar);
    topo->addWidget(ordem);
    connect(ELocalizar, &QLineEdit::textChanged, this, [this](const QString& t) { ELocalizarChange(t); });
    // The two buttons share a parent and exclude each other, so RBUF alone reports both choices:
    // true for UF, false for Chave.
    connect(RBUF, &QRadioButton::toggled, this, [this](bool uf) { OrdemClick(uf); });

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addWidget(DBGrid1);
    resize(520, 440);
    if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(0, 0));
}

TFCadastroIS::~TFCadastroIS()
{
    DBGrid1->setModel(nullptr);
    TIcmsSubst.Close();
}

void TFCadastroIS::OrdemClick(bool porUF)
{
    // A row being edited is posted before the index changes; if that does not succeed the old
    // order stays and the grid is not reloaded.
    const bool gravado = ui::ExecutarAcao([&] {
        if (TIcmsSubst.state() != db::State::Browse && !TIcmsSubst.Post()) return false;
        TIcmsSubst.SetIndexFieldNames(porUF ? QStringLiteral("UF") : QStringLiteral("Chave"));
        return true;
    }, true);
    if (!gravado) return;
    Modelo->recarregar();
}

void TFCadastroIS::ELocalizarChange(const QString& texto)
{
    // Locate would move off a row still being edited, so typing here does nothing until the table
    // is back in browse.
    if (TIcmsSubst.state() != db::State::Browse) return;
    QVariant valor = texto;
    if (!RBUF->isChecked()) {
        bool ok = false;
        // Chave is an integer column: "12" or " 12 " searches for 12, while "" or "12a" leaves the
        // cursor where it is.
        const qlonglong n = texto.trimmed().toLongLong(&ok);
        if (!ok) return;
        valor = n;
    }
    if (TIcmsSubst.Locate(TIcmsSubst.IndexFieldNames(), valor)) {
        const int linha = Modelo->linhaAtual();
        // Keeps the column the cursor was in; with no current cell its column is -1 and becomes 0.
        if (linha >= 0) DBGrid1->setCurrentIndex(Modelo->index(linha, qMax(0, DBGrid1->currentIndex().column())));
    }
}

bool TFCadastroIS::SaidaUF()
{
    // Outside an edit nothing was typed, so moving through stored rows is not held up by their
    // state.
    if (TIcmsSubst.state() != db::State::Edit && TIcmsSubst.state() != db::State::Insert) return true;
    db::Field& uf = TIcmsSubst.FieldByName(QStringLiteral("UF"));
    if (registrations::UFValida(uf.AsString())) return true;
    ui::ShowMessage(registrations::MensagemUFInvalida);
    // An empty text is refused too. The bad code is cleared in the record first, then the reload
    // brings the grid in line with it.
    uf.Clear();
    Modelo->recarregar();
    return false;
}
