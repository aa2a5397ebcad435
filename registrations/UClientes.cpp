/*
 * The dialog keeps its state in two members, the sort order and the last search, and `reabrir`
 * turns both into one SQL statement that refills the grid. The radio buttons change the order,
 * Enter in the search box changes the search, and each then calls `reabrir`. Clicks and Enter in
 * the grid copy the current row into the dialog's result.
 */
#include "registrations/UClientes.h"

#include "core/UDataModule1.h"
#include "platform/ui/Mensagens.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>

#include <utility>

namespace {
// The result initialises `QClientes`, so it is needed before the constructor body runs; with a
// null `banco` the data module must already exist.
db::Database& bancoClientes(db::Database* banco)
{
    if (banco) return *banco;
    return DataModule1->Ravavozov;
}
}

TFClientes::TFClientes(db::Database* banco, QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Localizar cliente"),
                       {QStringLiteral("Nome"), QStringLiteral("Código"), QStringLiteral("CNPJ"), QStringLiteral("Telefone")},
                       pai),
      QClientes(bancoClientes(banco))
{
    setObjectName(QStringLiteral("FClientes"));
    Grade(QClientes, {{QStringLiteral("Cliente"), QStringLiteral("Código"), 55},
                      {QStringLiteral("Nome"), QStringLiteral("Razão social"), 240},
                      {QStringLiteral("Endereco"), QStringLiteral("Endereço"), 200},
                      {QStringLiteral("Bairro"), QStringLiteral("Bairro"), 110},
                      {QStringLiteral("CGC"), QStringLiteral("CPF / CNPJ"), 140},
                      {QStringLiteral("Fone"), QStringLiteral("Fone"), 115},
                      {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 40}});
    resize(DBGrid1->minimumWidth() + 14, 460);
    reabrir();
    // Must come after `reabrir`, which clears the flag.
    m_lidoAoCriar = true;
}

TFClientes::~TFClientes() = default;

void TFClientes::showEvent(QShowEvent* e)
{
    DialogoLocalizar::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not reset the order or read the rows again.
    if (!e->spontaneous()) FormShow();
}

// The statement text is set before its parameters, which are bound by name to it. The grid is
// reloaded even when opening fails.
void TFClientes::reabrir()
{
    m_lidoAoCriar = false;
    const localizar::Consulta c = localizar::ConsultaClientes(m_ordem, m_busca);
    QClientes.Close();
    QClientes.SetSQL(c.sql);
    for (auto i = c.parametros.cbegin(); i != c.parametros.cend(); ++i) QClientes.ParamByName(i.key(), i.value());
    ui::ExecutarAcao([&] {
        QClientes.Open();
    });
    RecarregarGrade();
}

void TFClientes::FormShow()
{
    // The first showing right after the dialog was built shows the rows it
    // has just read, in the order it starts with: the same statement is not
    // run twice. Any later showing reads them again.
    if (std::exchange(m_lidoAoCriar, false)) return;
    m_ordem = localizar::OrdemClientes::Nome;
    reabrir();
}

void TFClientes::RadioGroup1Click(int indice)
{
    if (indice < 0 || indice > 3) return;
    if (Opcoes[indice] && !Opcoes[indice]->isChecked()) Opcoes[indice]->setChecked(true);
    // The button's position is cast straight to the enum, so the captions in the constructor must
    // stay in the order of its values. `m_busca` is untouched, so an earlier search still applies
    // in the new order.
    m_ordem = localizar::OrdemClientes(indice);
    reabrir();
    ELocalizar->setFocus();
}

void TFClientes::ELocalizarEnter()
{
    // Typing alone does not search: the text counts when Enter is pressed,
    // with the radio button then checked.
    const int i = ItemIndex();
    // ItemIndex() below zero means no button is checked; the first option is then used.
    m_busca = {true, localizar::OrdemClientes(i < 0 ? 0 : i), ELocalizar->text()};
    reabrir();
    DBGrid1->setFocus();
}

// With a closed or empty query the result stays as it was.
void TFClientes::escolher()
{
    if (!QClientes.Active() || QClientes.IsEmpty()) return;
    ui::Escolha e;
    e.codigo = QClientes.FieldByName(QStringLiteral("Cliente")).AsString();
    e.nome = QClientes.FieldByName(QStringLiteral("Nome")).AsString();
    m_resultado = e;
}

void TFClientes::DBGrid1CellClick() { escolher(); }

void TFClientes::DBGrid1DblClick()
{
    escolher();
    accept();
}

void TFClientes::DBGrid1Enter()
{
    escolher();
    accept();
}
