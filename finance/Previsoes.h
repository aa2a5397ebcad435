#pragma once
// Payable forecasts (`Orcamento`): the list of the forecasts window (views,
// date and account filters, the search of the five fields, the order and
// the total, every clause from a fixed list and every value bound), the
// next forecast number, the renumbering of the "D0001" forecast, and the
// table through which forecasts are saved and deleted with their rule and
// audit rows. No widget here: the window and the tests drive it alike.
#include "core/BancoDados.h"
#include "core/ComandoSQL.h"
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace finance {

inline const QString MensagemPlanoObrigatorio = QStringLiteral("O Plano de contas é obrigatório.");
inline const QString OrigemAuditoriaPrevisoes = QStringLiteral("Previsões");
inline const QString NaoHaCorrespondencia = QStringLiteral("Não há correspondência");

// Open, paid, and the origin view of a split or unification.
enum class VisaoPrevisoes { Aberto, Pago, Origem };
// The window's caption in a view.
QString LegendaPrevisoes(VisaoPrevisoes v);

// The date a period filters on: due, issue (open view) or payment (paid view).
enum class CampoDataPrevisao { Vencimento, Emissao, Pagamento };

// The search fields, in the order of the "Localizar por:" cycle.
const QStringList& CamposLocalizarPrevisoes();
// The field after `campo` in the cycle (the first after the last or an unknown one).
QString ProximoCampoPrevisoes(const QString& campo);

// The list's statement and its total, over the same clauses.
class ConsultaPrevisoes {
public:
    ConsultaPrevisoes(db::Backend b, bd::TipoBanco tipo);

    // The origin view lists the rows a split ("P") or unification ("un")
    // closed, produced from the forecast `unificado` (its `Chave2`).
    void DefinirVisao(VisaoPrevisoes v, qint64 unificado = 0, const QString& origem = {});
    VisaoPrevisoes Visao() const { return m_visao; }

    // Whole days, both ends included.
    void FiltrarData(CampoDataPrevisao campo, const QDate& inicio, const QDate& fim);
    void RemoverData();
    // An account of the chart (`Despesa`) or a cost centre (`Grupo`); one at a time.
    void FiltrarConta(const QString& conta);
    void FiltrarCentroCusto(const QString& grupo);
    void RemoverConta();

    // Search `campo` (one of CamposLocalizarPrevisoes except Vencimento) for
    // the typed text, taken literally; an empty text removes the search.
    // `Valor` is searched on the amount's two-decimal text. False for a
    // field not in the list.
    bool Buscar(const QString& campo, const QString& texto);
    void RemoverBusca();
    bool Buscando() const;
    // Order by a search field; false for a field not in the list.
    bool Ordenar(const QString& campo);

    QString Texto() const { return m_comando.texto(); }
    // The "Total" box: the open forecasts under the date and the account or
    // cost-centre filters in force, whatever view or search the list shows
    // (the paid view still totals what remains to pay).
    QString TextoTotal() const { return comandoTotal().textoTotal(); }
    QVariantList ValoresTotal() const { return comandoTotal().valores(); }
    QVariantList Valores() const { return m_comando.valores(); }
    // Into the grid's query (types of the money and date columns given).
    void Aplicar(db::Query& q) const;
    // The search field the list is ordered by.
    const QString& CampoOrdem() const { return m_ordem; }
    Currency Total(db::Database& banco) const;

private:
    core::ComandoSQL comandoTotal() const;

    db::Backend m_b;
    core::ComandoSQL m_comando;
    VisaoPrevisoes m_visao = VisaoPrevisoes::Aberto;
    QString m_ordem = QStringLiteral("Vencimento");
};

// The forecast numbered "D0001" becomes "00001" (done when the window opens).
void RenumerarPrevisaoD0001(db::Database& banco);

// The next forecast number, five digits, from the counter
// `Numeracao.Previsoes`; an empty counter first takes the highest numeric
// `Orcamento.Chave`, so numbering goes on after the forecasts already
// stored ("00001" on an empty table). Runs inside the caller's transaction.
QString ProximaPrevisao(db::Database& banco);

// `Orcamento` as the forecasts window saves it. A post is refused with
// MensagemPlanoObrigatorio when `Despesa` is empty; else the row takes the
// login name in `Responsavel`, "P" for an empty `Criador`, and a new row
// without a number takes the next one, "0" as `Origem` and "Não" as `Custo`
// when empty; the audit row ("Inserindo", "Editando", "Excluindo") goes in
// the same transaction. A refused or failed post writes nothing.
class TabelaPrevisoes : public db::Table {
public:
    explicit TabelaPrevisoes(db::Database& banco);

protected:
    void insertRow(db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;
    void deleteRow(const db::Row& r) override;

private:
    void regraAntesGravar();
    QString texto(const db::Row& r, const char* campo) const;
};

// The window's list: the rows ConsultaPrevisoes selects, read by keyset in
// the search field's order; a row typed or deleted in it is written through
// TabelaPrevisoes (its rule, number and audit rows), then read back. An
// edited or deleted row is written only while the stored forecast still
// holds what the list showed (db::Stale otherwise, nothing written).
class ListaPrevisoes : public db::Query {
public:
    ListaPrevisoes(db::Database& banco, bd::TipoBanco tipo);
    ConsultaPrevisoes Consulta;
    // Applies the statement (closing the list); the caller reopens it.
    void AplicarConsulta();

protected:
    void insertRow(db::Row& r) override;
    void updateRow(const db::Row& old, db::Row& r) override;
    void deleteRow(const db::Row& r) override;

private:
    void copiar(const db::Row& r);
    void devolver(db::Row& r);
    // The stored forecast of the list's row `r`, in edit; db::Stale when
    // it is gone or no longer holds what the list showed.
    void editarConferido(const db::Row& r);
    TabelaPrevisoes m_tabela;
};

// "O total dos títulos selecionados é: " and the sum of the amounts of the
// rows `chaves2`, in the currency format.
QString SomatorioSelecionados(db::Database& banco, const QList<qint64>& chaves2);

}
