#pragma once
// The list of receivable titles of the settlement window: its views, the
// statement of the grid and of its total built from the same named parts
// (fixed columns and joins, the view's state, the carrier, chart-of-accounts,
// period and second-box filters, and conditions other windows add), the
// order of the search key and the total of the marked titles. No widget
// here: the window and its tests drive it alike.
#include "core/ComandoSQL.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace receivables {

// The six views, in the order of the cycle with pre-dated cheques apart,
// and the origin view of a split or unification.
enum class VisaoCAR { Aberto, ChequePre, Vendido, Baixado, BaixadoFuturo, Unificado, Origem };

// `SepararChequeCAR` of the ini: "Sim" lists pre-dated cheques apart, "Não"
// keeps them in the open view, any other text leaves the open view where it is.
enum class SeparacaoCheque { Sim, Nao, Outro };
SeparacaoCheque LerSeparacaoCheque(const QString& valorIni);

// The next view of "Alterar modos"; the same view when the button does
// nothing there (the origin view, or the open view with neither "Sim" nor "Não").
VisaoCAR ProximaVisao(VisaoCAR atual, SeparacaoCheque s);

// What the window shows in a view.
struct AparenciaVisao {
    QString legenda;               // the window's caption
    bool visaoAberta = false;      // settling (set) or reversing (cleared)
    QStringList desabilitados;     // action buttons disabled (the others enabled)
    QString dicaBaixa, dicaDesconto;
    QString campoAuditoria;        // what the auditor field shows; empty: unchanged
    QString campo14, titulo14;     // the 14th column; empty: unchanged
    QString campo17, titulo17;     // the 17th column (second-last shown): empty: unchanged
};
AparenciaVisao Aparencia(VisaoCAR v);

// The action buttons a view enables or disables (`SBProrrogacao` also
// needs the user's right, `SBDesconto` and `SBParcelamento` the commission
// right under profile 50).
const QStringList& BotoesAcao();

// The search keys' fields, as `CampoLocalizar` holds them.
const QStringList& CamposLocalizar();

// The grid's statement and its total. Every change says nothing to the
// database: the window reopens with Aplicar/AplicarTotal.
class ConsultaCAR {
public:
    explicit ConsultaCAR(db::Backend b);

    void DefinirVisao(VisaoCAR v, SeparacaoCheque s, const QDate& hoje);
    VisaoCAR Visao() const { return m_visao; }

    // Carrier (`Vendas.Transportador`) and chart-of-accounts of the client
    // (`Cad_Clientes.PlanoContas`); an empty code removes the filter.
    void FiltrarTransportador(const QString& codigo);
    void FiltrarPlanoContas(const QString& conta);
    // The bordereau: while on, only the titles marked for it, of every
    // account; off puts back the chart-of-accounts filter that was on.
    void SomenteMarcados(bool ligar);
    // Period on the due date or (emissao) the issue date, both ends included.
    void FiltrarPeriodo(bool emissao, const QDate& inicio, const QDate& fim);
    void RemoverPeriodo();
    // The second filter box: one kind at a time.
    enum class FiltroSegundo { Recebimento, Cliente, Portador, Sigla, Vendedor, PreVenda };
    void FiltrarSegundo(FiltroSegundo tipo, const QString& valor);
    void RemoverSegundo();
    bool Filtrando(const QString& nome) const { return m_comando.usando(nome); }

    // Conditions another window adds for a while (bank collection selects
    // the titles of a remittance): fixed text from its own code with "?"
    // for the values; a name taken by the window's own parts is refused.
    void AdicionarCondicao(const QString& nome, const QString& texto, const QVariantList& valores = {});
    void RemoverCondicao(const QString& nome);

    // Order by a search key's field (CamposLocalizar), or by columns of the
    // result for another window; the title's key always ends the order so
    // that every row has its place. Returns false for an unknown field.
    bool Ordenar(const QString& campoLocalizar);
    bool OrdenarPorColunas(const QStringList& colunas);
    QString OrdemKeyset() const { return m_ordem; }

    // Into the grid's query (closed, reset, types of the money and date
    // columns given, keyset order set) and the total's query.
    void Aplicar(db::Query& q) const;
    void AplicarTotal(db::Query& q) const;
    // The total of the rows of the current statement, and its statement
    // (with Comando().valores()): over the titles alone while no condition
    // reads a joined table.
    Currency Total(db::Database& banco) const;
    QString TextoTotal() const;

    const core::ComandoSQL& Comando() const { return m_comando; }
    // The keys (`CAReceber.Chave2`) of the titles the statement lists, as a
    // statement of its own with the current filters; their values in
    // `valores`. Bank collection selects within it.
    QString SelecaoChaves(QVariantList* valores) const;

    // Names of the window's own parts.
    static const QString Transportador, PlanoContas, Periodo, Segundo, SemCheque, Marcados;

private:
    db::Backend m_b;
    core::ComandoSQL m_comando;
    VisaoCAR m_visao = VisaoCAR::Aberto;
    QString m_ordem;
    QStringList m_externas;
    QString m_planoContas;   // the chart-of-accounts filter's account, kept while the bordereau prints
};

// Sum of `Valor` of every title marked for the bordereau (the whole table).
Currency TotalMarcado(db::Database& banco);

// Searches of the grid (its query opened by ConsultaCAR::Aplicar): each
// makes the row found current and returns false, the row unmoved, on a miss.
// The first row in the view's order whose field begins with the typed text
// ("15/06", "1.234,56"); a text that cannot begin the field misses.
bool LocalizarParcial(db::Query& q, const QString& campo, const QString& texto);
// The title of that cheque number (typed in any case).
bool LocalizarCheque(db::Query& q, const QString& texto);
// The first title whose nosso número begins with the text ("%" and "_" are
// themselves).
bool LocalizarNossoNumero(db::Query& q, const QString& texto);
// The first client (by code) whose tax number holds the typed digits,
// however either was punctuated, then its first title in the view. No digit
// typed: a miss.
bool LocalizarCNPJ(db::Database& banco, db::Query& q, const QString& texto);

}
