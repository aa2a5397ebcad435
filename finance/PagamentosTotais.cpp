/*
 * Runs the queries behind the payments layouts and returns the rows in memory, ready for a report.
 * Each of the three readers builds its SQL, binds the period and hands the statement to
 * `titulos::Ler` with a column list and a small function that works out the extra fields. The
 * SELECT, the column list and the extra fields are written in matching order and have to be
 * changed together. `kPagamentoCaixa` is shared by two readers, so an edit to it moves both the
 * payments made and the cost-centre figures. A period that ends before it starts gives an empty
 * source that still has its fields, without a query.
 */
#include "finance/PagamentosTotais.h"

#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <QHash>

namespace finance::pagamentos {

namespace {

using titulos::Coluna;

// The origins a payment comes from, as the cash book marks them, with the
// discounts of the settlements left out. Shared by the payments made and
// the cost-centre layout.
const QString kPagamentoCaixa = QStringLiteral(
    "((Caixa.Origem = 'CAP' AND Caixa.Valor < 0) OR Caixa.Origem = 'PRE' OR "
    "(Caixa.Origem = 'CAI' AND Caixa.Despesa IS NOT NULL AND Caixa.Valor < 0)) "
    "AND Caixa.Historico NOT LIKE 'Desconto(%'");

// The totals of the cost centres and super-groups leave an empty code out.
QHash<QString, Currency> semCodigoVazioPagTot(QHash<QString, Currency> h)
{
    // A null QString equals an empty one as a hash key, so this drops the sum of rows with an
    // empty code. A later `value()` for that code then returns a default Currency, which is zero.
    h.remove(QString());
    return h;
}

// Same order as the columns of both halves of the union in `LerAbertos`; a new column goes into
// the same place in the two SELECTs and here.
const QList<Coluna>& colunasAbertoPagTot()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<Coluna> c{titulos::Data("Emissao"), titulos::Data("Vencimento"), titulos::Texto("Documento"),
                                 titulos::Dinheiro("Valor"), titulos::Texto("Historico"), titulos::Texto("Observacoes"),
                                 titulos::Texto("Origem"), titulos::Texto("ER"), titulos::Texto("Despesa"),
                                 titulos::Texto("Cheque"), titulos::Texto("Descricao")};
    return c;
}

// Follows the SELECT of `LerEfetuados`. `Descricao` is the operation's text and `DescricaoDespesa`
// the account's, which is why the latter has an alias in the SQL.
const QList<Coluna>& colunasEfetuadoPagTot()
{
    static const QList<Coluna> c{titulos::Data("Data"), titulos::Texto("Documento"), titulos::Texto("Despesa"),
                                 titulos::Dinheiro("TotValor"), titulos::Texto("Historico"), titulos::Texto("Descricao"),
                                 titulos::Texto("Origem"), titulos::Texto("ER"), titulos::Texto("DescricaoDespesa")};
    return c;
}

// Follows the detail SELECT of `LerCentroCustos`; the two totals are not here because they come
// from separate sums.
const QList<Coluna>& colunasCentroPagTot()
{
    static const QList<Coluna> c{titulos::Texto("SuperGrupo"), titulos::Texto("Grupo"),
                                 titulos::Texto("DescricaoDespesa"), titulos::Texto("DescricaoGrupo"),
                                 titulos::Texto("DescricaoSupergrupo"), titulos::Data("Data"),
                                 titulos::Texto("Documento"), titulos::Texto("Despesa"), titulos::Dinheiro("TotValor"),
                                 titulos::Texto("Historico"), titulos::Texto("Descricao"), titulos::Texto("Origem"),
                                 titulos::Texto("ER")};
    return c;
}

}

QStringList Tipos() { return {Baixados, BaixadosContinuo, EmAberto, EmAbertoContinuo, CentroCustos, PorEmissao}; }

// An empty result must not be passed on blindly: `LerEfetuados` takes an empty `operacao` as no
// restriction, so an unknown description would list the payments of every operation.
QString CodigoOperacao(db::Database& banco, const QString& descricao)
{
    // Descriptions may repeat, so the order makes the choice fixed: with codes 03 and 07 under one
    // description, 03 is returned.
    db::sql::Statement s = db::sql::exec(
        banco, QStringLiteral("SELECT Operacao FROM Operacoes WHERE Descricao = ? ORDER BY Operacao"), {descricao});
    if (s->next()) return s->value(0).toString().trimmed();
    // `next()` is false both at the end of the rows and on a failed fetch, so the fetch is checked
    // before answering that there is no such operation.
    db::sql::checkFetch(*s);
    return {};
}

// Both halves use the same date column name, due or issue, and differ in how it is stored: the
// forecasts hold a date with time, the older titles a plain date. That is why the period is
// written and bound twice.
report::MemoryDataSource LerAbertos(db::Database& banco, Aberto tipo, const QDate& inicio, const QDate& fim)
{
    report::MemoryDataSource m(
        titulos::Campos(colunasAbertoPagTot(), {QStringLiteral("ValorER"), QStringLiteral("DiaSemana")}));
    if (fim < inicio) return m;
    const bool emissao = tipo == Aberto::PorEmissao;
    const bool continuo = tipo == Aberto::Continuo;
    // Goes into both halves as %3. The sort uses positions because the halves have different
    // column names: %4 becomes 1 (issue) or 2 (due), then come 7 (Origem) and 3 (Documento). %5
    // and %6 are the title's dates, converted to sit in one column with the forecasts' dates.
    const QString data = emissao ? QStringLiteral("Emissao") : QStringLiteral("Vencimento");
    // The two halves each take the period, bound as its column stores it.
    const QString sql =
        QStringLiteral(
            "SELECT Orcamento.Emissao, Orcamento.Vencimento, Orcamento.Documento, Orcamento.Valor, "
            "Orcamento.Historico, Orcamento.Observacoes, %1 AS Origem, Orcamento.ER, Orcamento.Despesa, "
            "Orcamento.Cheque, Despesas.Descricao FROM Orcamento "
            "LEFT JOIN Despesas ON Despesas.Despesa = Orcamento.Despesa "
            "WHERE Orcamento.%3 >= ? AND Orcamento.%3 < ? AND Orcamento.Pagamento IS NULL "
            "UNION ALL "
            "SELECT %5, %6, CAPagar.Documento, CAPagar.Valor, "
            "Cad_Fornecedores.RazaoSocial, Cad_Faturadores.Descricao, %2, CAPagar.ER, CAPagar.PlanoContas, "
            "CAPagar.Cheque, Despesas.Descricao FROM CAPagar "
            "INNER JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = CAPagar.Fornecedor "
            "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAPagar.Tipo "
            "LEFT JOIN Despesas ON Despesas.Despesa = CAPagar.PlanoContas "
            "WHERE CAPagar.%3 >= ? AND CAPagar.%3 <= ? AND CAPagar.Pagamento IS NULL AND CAPagar.Cancelado = 'F' "
            "ORDER BY %4, 7, 3")
            // Typed literals: Firebird pads a bare one to the widest, in bytes.
            .arg(continuo ? QStringLiteral("CAST('Previsões' AS VARCHAR(9))") : QStringLiteral("CAST('P' AS VARCHAR(9))"),
                 continuo ? QStringLiteral("CAST('CAP      ' AS VARCHAR(9))") : QStringLiteral("CAST('C' AS VARCHAR(9))"), data,
                 emissao ? QStringLiteral("1") : QStringLiteral("2"),
                 titulos::DataEmUniao(banco.backend(), QStringLiteral("CAPagar.Emissao")),
                 titulos::DataEmUniao(banco.backend(), QStringLiteral("CAPagar.Vencimento")));
    // In the order of the question marks: two for the forecasts, two for the titles. For 1 to 31
    // March the forecasts run from 1 March to before 1 April, so one stamped 31 March 15:00
    // counts; the titles run from 1 to 31 March, both included.
    const QVariantList valores{titulos::MomentoSQL(banco, inicio), titulos::MomentoSQL(banco, fim.addDays(1)),
                               titulos::DataSQL(banco, inicio), titulos::DataSQL(banco, fim)};
    // The list returned fills `ValorER` and `DiaSemana`, in the order they were given to `Campos`
    // above. The weekday is that of the due date even when the period goes by issue date, and
    // stays empty without a due date.
    titulos::Ler(banco, sql, valores, colunasAbertoPagTot(), m, [](const QVariantMap& l) {
        const QDate venc = l.value(QStringLiteral("Vencimento")).toDate();
        return QVariantList{titulos::SimNao(l.value(QStringLiteral("ER"))),
                            venc.isValid() ? formato::FormatDateTime(QStringLiteral("dddd"), venc) : QString()};
    });
    return m;
}

// The conditions and orders are first registered under names, and the branch on `tipo` then picks
// which of them the statement uses.
report::MemoryDataSource LerEfetuados(db::Database& banco, Efetuado tipo, const QDate& inicio, const QDate& fim,
                                      const QString& operacao)
{
    report::MemoryDataSource m(titulos::Campos(colunasEfetuadoPagTot(), {QStringLiteral("ValorER")}));
    if (fim < inicio) return m;
    // The sign is turned, so a debit of -150.00 shows as 150.00. The "PRE" rows are not tested for
    // sign, so a positive one would show as negative here.
    core::ComandoSQL c(QStringLiteral(
        "SELECT Caixa.Data, Caixa.Documento, Caixa.Despesa, Caixa.Valor * (-1) AS TotValor, Caixa.Historico, "
        "Operacoes.Descricao, Caixa.Origem, Caixa.ER, Despesas.Descricao AS DescricaoDespesa FROM Caixa "
        "INNER JOIN Operacoes ON Operacoes.Operacao = Caixa.Operacao "
        "LEFT JOIN Despesas ON Despesas.Despesa = Caixa.Despesa"));
    c.condicao(QStringLiteral("periodo"), QStringLiteral("Caixa.Data >= ? AND Caixa.Data < ?"));
    // The only named condition with question marks; its two values are given in their order, the
    // second being the midnight after the last day.
    c.usar(QStringLiteral("periodo"), {titulos::MomentoSQL(banco, inicio), titulos::MomentoSQL(banco, fim.addDays(1))});
    c.condicao(QStringLiteral("pagamento"), kPagamentoCaixa);
    c.condicao(QStringLiteral("documento"), QStringLiteral("Caixa.Valor < 0 AND Caixa.Despesa IS NOT NULL"));
    // Differs from the next condition only for a row whose `Cancelado` is neither 'T' nor 'F':
    // this one accepts it, the next does not. A null passes neither.
    c.condicao(QStringLiteral("naoCancelado"), QStringLiteral("Caixa.Cancelado <> 'T'"));
    c.condicao(QStringLiteral("vivo"), QStringLiteral("Caixa.Cancelado = 'F'"));
    c.ordem(QStringLiteral("data"), QStringLiteral("Caixa.Data, Caixa.Historico, Caixa.Chave"));
    // The key comes last in both orders, so rows that tie on the other columns keep a fixed order
    // between runs.
    c.ordem(QStringLiteral("documento"), QStringLiteral("Caixa.Documento, Caixa.Data, Caixa.Chave"));
    if (tipo == Efetuado::PorDocumento) {
        // Grouped by document, every negative row with an account counts,
        // discounts included, whatever operation was chosen.
        c.usar(QStringLiteral("vivo"));
        c.usar(QStringLiteral("documento"));
        c.ordenar(QStringLiteral("documento"));
    } else {
        c.usar(tipo == Efetuado::Continuo ? QStringLiteral("vivo") : QStringLiteral("naoCancelado"));
        c.usar(QStringLiteral("pagamento"));
        // The code is passed as a value, not joined into the text; when it is empty no condition
        // is added.
        if (!operacao.isEmpty()) c.usar({QStringLiteral("Caixa.Operacao"), core::Operador::Igual, operacao});
        c.ordenar(QStringLiteral("data"));
    }
    titulos::Ler(banco, c, colunasEfetuadoPagTot(), m, [](const QVariantMap& l) {
        return QVariantList{titulos::SimNao(l.value(QStringLiteral("ER")))};
    });
    return m;
}

// Three statements share one selection: the detail rows, the sums by cost centre and the sums by
// super-group. The sums are read first into hashes and then copied onto each detail row, so a
// group header can print its total before its rows have gone by.
report::MemoryDataSource LerCentroCustos(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& grupo)
{
    report::MemoryDataSource m(
        titulos::Campos(colunasCentroPagTot(), {QStringLiteral("TotalGrupo"), QStringLiteral("TotalSuperGrupo")}));
    if (fim < inicio) return m;
    // The payments as above, and the discounts granted when receivables
    // were settled or counter sales closed.
    const QString selecao =
        QStringLiteral("Caixa.Data >= ? AND Caixa.Data < ? AND Caixa.Cancelado <> 'T' AND ((") + kPagamentoCaixa +
        QStringLiteral(") OR (Caixa.Origem = 'CAR' AND Caixa.Valor < 0 AND Caixa.Historico LIKE 'Desconto(%') "
                       "OR (Caixa.Origem = 'PDV' AND Caixa.Valor < 0 AND Caixa.Historico LIKE 'Desconto(%'))");
    // Bound to all three statements, so each must keep the same question marks in the same order:
    // start, end and, if given, the cost centre.
    QVariantList valores{titulos::MomentoSQL(banco, inicio), titulos::MomentoSQL(banco, fim.addDays(1))};
    QString restricao;
    // The restriction also reaches the super-group's sum, which then covers only the chosen cost
    // centre and not its siblings.
    if (!grupo.isEmpty()) {
        restricao = QStringLiteral(" AND Caixa.Grupo = ?");
        valores << grupo;
    }
    // The super-group is joined with LEFT so that a cost centre without one still lists its
    // payments; the account and the cost centre are required.
    const QString sql = QStringLiteral(
        "SELECT Cad_GruposDespesas.SuperGrupo, Caixa.Grupo, Despesas.Descricao AS DescricaoDespesa, "
        "Cad_GruposDespesas.Descricao AS DescricaoGrupo, Cad_SuperGruposDespesas.Descricao AS DescricaoSupergrupo, "
        "Caixa.Data, Caixa.Documento, Caixa.Despesa, Caixa.Valor * (-1) AS TotValor, Caixa.Historico, "
        "Operacoes.Descricao, Caixa.Origem, Caixa.ER FROM Caixa "
        "INNER JOIN Operacoes ON Operacoes.Operacao = Caixa.Operacao "
        "INNER JOIN Despesas ON Despesas.Despesa = Caixa.Despesa "
        "INNER JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Caixa.Grupo "
        "LEFT JOIN Cad_SuperGruposDespesas ON Cad_SuperGruposDespesas.Grupo = Cad_GruposDespesas.SuperGrupo WHERE ") +
        selecao + restricao +
        // Each cost centre under its own super-group: ordered by cost centre
        // alone, a super-group's header (and its total) would print again
        // for each of its cost centres met between others.
        QStringLiteral(" ORDER BY Cad_SuperGruposDespesas.Descricao, Cad_GruposDespesas.Descricao, Caixa.Grupo, "
                       "Despesas.Descricao, Caixa.Despesa, Caixa.Data, Caixa.Chave");
    // Holds one sum per cost-centre code. With 100.00 in centre 10 and 50.00 in centre 11, both
    // under one super-group, their rows carry 100.00 and 50.00 here and 150.00 from the next hash.
    const QHash<QString, Currency> porGrupo = semCodigoVazioPagTot(titulos::SomasPorCodigo(
        banco,
        QStringLiteral("SELECT Caixa.Grupo, SUM(Caixa.Valor * -1) FROM Caixa "
                       "INNER JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Caixa.Grupo WHERE ") +
            selecao + restricao + QStringLiteral(" GROUP BY Caixa.Grupo"),
        valores));
    // The INNER JOIN to the super-groups leaves out a code that has no record there, so its rows
    // get a total of zero.
    const QHash<QString, Currency> porSuperGrupo = semCodigoVazioPagTot(titulos::SomasPorCodigo(
        banco,
        QStringLiteral("SELECT Cad_GruposDespesas.SuperGrupo, SUM(Caixa.Valor * -1) FROM Caixa "
                       "INNER JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Caixa.Grupo "
                       "INNER JOIN Cad_SuperGruposDespesas ON Cad_SuperGruposDespesas.Grupo = Cad_GruposDespesas.SuperGrupo "
                       "WHERE ") +
            selecao + restricao + QStringLiteral(" GROUP BY Cad_GruposDespesas.SuperGrupo"),
        valores));
    // Returned in the order of the two extra fields, `TotalGrupo` then `TotalSuperGrupo`. A code
    // absent from a hash, an empty one included, gives zero.
    titulos::Ler(banco, sql, valores, colunasCentroPagTot(), m, [&](const QVariantMap& l) {
        return QVariantList{
            QVariant::fromValue(porGrupo.value(l.value(QStringLiteral("Grupo")).toString().trimmed())),
            QVariant::fromValue(porSuperGrupo.value(l.value(QStringLiteral("SuperGrupo")).toString().trimmed()))};
    });
    return m;
}

}
