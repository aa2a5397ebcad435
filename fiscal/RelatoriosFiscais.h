#pragma once
// What the fiscal reports of the menu "Relatórios > Fiscais" share on top of
// the report frame of the core: the parameter window that checks the right
// `Faturamento` at each run and whose lists keep each entry's own key, the
// A4 layout with the company header, the period and up to two lines of
// restrictions, the period as bound values, and the reading of a statement
// into the rows a layout prints.
//
// A new fiscal report plugs in with three pieces:
//   - its rule: a function that builds a core::ComandoSQL with fixed text,
//     named conditions (Periodo() for the dates, one per restriction) and
//     reads it with Ler() into a report::MemoryDataSource;
//   - its layout: a report::Report whose constructor calls
//     IniciarLayout() and lays its bands (Direita() for amount columns);
//   - its window: a JanelaFiscal whose constructor adds its lists (Lista()
//     of the core, or ListaChaves() for register rows) and whose Rodar()
//     reads the rows, builds the layout and calls Mostrar(); registered with
//     RegistrarRelatorio() from RegistrarRelatoriosFiscais().
#include "core/ComandoSQL.h"
#include "core/RelatorioParametros.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/report/Report.h"
#include "sales/ListasRelatorio.h"

#include <QDate>
#include <functional>

class QComboBox;

namespace fiscal::relatorios {

// Parameter window of a fiscal report: caption "Parâmetros", the period on
// today, the report's lists and "Executar"; the right `Faturamento` is
// checked again at each run, not only by the menu disabled at login.
class JanelaFiscal : public core::JanelaRelatorio {
    Q_OBJECT
public:
    JanelaFiscal(db::Database& banco, const QString& nome, QWidget* parent = nullptr);

    // A list of register rows ("Todos" first): each entry keeps its row's
    // key, so two rows that share a text stay apart.
    QComboBox* ListaChaves(const QString& rotulo, const sales::listas::Itens& itens,
                           const QString& todos = QStringLiteral("Todos"));
    // The chosen entry's key; empty on "Todos"/"Todas".
    QString Chave(const QComboBox* lista) const;

protected:
    db::Database& m_banco;
};

// Rows of the registers that the fiscal lists offer, names with their keys.
// CFOPs in the order of their code, as "5.102 - Venda" (`padded`: the code
// left-justified to 5 characters); the key is the CFOP's `Chave`.
sales::listas::Itens CFOPs(db::Database& banco, bool padded);
// Order statuses by description; the key is the status number as text.
sales::listas::Itens StatusOS(db::Database& banco);
// Product groups by description; the key is the group code.
sales::listas::Itens Grupos(db::Database& banco);

// The period condition `nome` on `coluna` (a date or date-time of the
// statement's fixed text), both days included, switched on with its bound
// values.
void Periodo(core::ComandoSQL& c, db::Backend b, const QString& coluna, const QDate& inicio, const QDate& fim,
             const QString& nome = QStringLiteral("Periodo"));

// A column of the rows read: its name in the layout and how its value is kept.
struct Coluna {
    QString nome;
    db::FieldType tipo = db::FieldType::Text;   // Money (Currency), Date/DateTime (as QDate), Float, Integer, Text
};
// Runs the statement and keeps its rows, one value per column in order.
// Throws db::Error.
report::MemoryDataSource Ler(db::Database& banco, const core::ComandoSQL& c, const QList<Coluna>& colunas);
void Ler(db::Database& banco, const core::ComandoSQL& c, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino);

// The frame of a fiscal layout: A4 portrait, the company header with the
// title, the period at the top left of the title band and the chosen
// restrictions; `terceiraLinha` prints on a third line of the title (the
// band grows to 85 pixels), the others on the second (70 pixels).
void IniciarLayout(report::Report& r, const report::DadosEmpresa& empresa, const QString& titulo,
                   const QDate& inicio, const QDate& fim, const QList<core::Restricao>& restricoes = {},
                   const QList<core::Restricao>& terceiraLinha = {});

// A right-aligned text (amounts, quantities).
report::Text& Direita(report::Text& t);
// A bold text.
report::Text& Negrito(report::Text& t);

// Quotient that prints empty when the divisor is zero (a unit price whose
// quantity sums to nothing); exact, rounded once to the cent, halves away
// from zero.
QVariant PrecoUnitario(const QVariant& total, const QVariant& quantidade);
// An amount times a percentage (a tax rate stored as a real) as the layouts
// print it: exact, rounded once to the cent, halves to even.
Currency PercentualDe(Currency valor, double percentual);

// Registers a fiscal report's window under its menu name.
void RegistrarRelatorio(const QString& nome, std::function<QWidget*(db::Database&)> criar);
// The fiscal reports built so far.
void RegistrarRelatoriosFiscais();

}
