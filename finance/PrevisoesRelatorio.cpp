/*
 * Loads the unpaid payable forecasts due in a period into memory rows for a report, and turns a
 * description into its code. Ler takes one of two paths: the synthetic kind runs a grouped
 * statement of its own, while the other kinds share one SELECT whose join, filters and order
 * change with the kind. The codes found by CodigoGrupo and CodigoDespesa are what the fields of
 * Filtros are compared as. Nothing is kept between calls except the fixed column list.
 */
#include "finance/PrevisoesRelatorio.h"

#include "platform/db/Sql.h"

namespace finance::previsoesrel {

namespace {

using titulos::Coluna;

const QList<Coluna>& colunasPrevRel()
{
    // One list gives both the fields of the result and the columns read from the statement, so a
    // column added here must also enter the SELECT in Ler.
    static const QList<Coluna> c{
        {QStringLiteral("Vencimento"), db::FieldType::DateTime}, {QStringLiteral("Emissao"), db::FieldType::DateTime},
        titulos::Texto("Documento"), titulos::Dinheiro("Valor"), titulos::Texto("Historico"),
        titulos::Texto("Observacoes"), titulos::Texto("Despesa"), titulos::Texto("DescricaoDespesa"),
        titulos::Texto("Grupo"), titulos::Texto("DescricaoGrupo"), titulos::Texto("ER")};
    return c;
}

QString codigoPorDescricaoPrevRel(db::Database& banco, const QString& sql, const QString& descricao)
{
    db::sql::Statement s = db::sql::exec(banco, sql, {descricao});
    if (s->next()) return s->value(0).toString().trimmed();
    // next() is false both at the end of the rows and on a failed fetch; this check tells the two
    // apart, so an error does not pass for a description not found.
    db::sql::checkFetch(*s);
    return {};
}

}

QStringList Tipos() { return {Sintetico, Analitico, PorVencimento, Continuo, Individual}; }

QStringList Descricoes(db::Database& banco, const QString& sql)
{
    QStringList r;
    db::sql::Statement s = db::sql::exec(banco, sql);
    // Blank and null texts are skipped, but the others go out untrimmed: the lookups by
    // description compare with `=` and need the text as stored.
    while (s->next())
        if (!s->value(0).toString().trimmed().isEmpty()) r << s->value(0).toString();
    db::sql::checkFetch(*s);
    return r;
}

QString CodigoGrupo(db::Database& banco, const QString& descricao)
{
    return codigoPorDescricaoPrevRel(
        banco, QStringLiteral("SELECT Grupo FROM Cad_GruposDespesas WHERE Descricao = ? ORDER BY Grupo"), descricao);
}

QString CodigoDespesa(db::Database& banco, const QString& descricao)
{
    return codigoPorDescricaoPrevRel(
        banco, QStringLiteral("SELECT Despesa FROM Despesas WHERE Descricao = ? ORDER BY Despesa"), descricao);
}

report::MemoryDataSource Ler(db::Database& banco, const QString& tipo, const Filtros& f)
{
    // The period as a half-open range of moments: due dates carry a time.
    const QVariantList periodo{titulos::MomentoSQL(banco, f.inicio), titulos::MomentoSQL(banco, f.fim.addDays(1))};
    // The two marks take the values of `periodo` in this order. For 1 to 31 March they are 1 March
    // and 1 April at midnight, so a forecast due on 31 March at 18:00 is included.
    const QString aberto = QStringLiteral(
        "Orcamento.Pagamento IS NULL AND Orcamento.Vencimento >= ? AND Orcamento.Vencimento < ?");
    if (tipo == Sintetico) {
        report::MemoryDataSource m({QStringLiteral("Grupo"), QStringLiteral("DescricaoGrupo"), QStringLiteral("Valor")});
        if (f.fim < f.inicio) return m;
        // Both joins are inner, so a forecast whose account or cost centre is not registered
        // enters no sum. Grouping by code as well as description keeps apart two centres of the
        // same name. Of the filters, this kind reads the period alone.
        db::sql::Statement s = db::sql::exec(
            banco,
            QStringLiteral("SELECT Orcamento.Grupo, Cad_GruposDespesas.Descricao, SUM(Orcamento.Valor) FROM Orcamento "
                           "INNER JOIN Despesas ON Despesas.Despesa = Orcamento.Despesa "
                           "INNER JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Orcamento.Grupo WHERE ") +
                aberto +
                QStringLiteral(" GROUP BY Orcamento.Grupo, Cad_GruposDespesas.Descricao "
                               "ORDER BY Cad_GruposDespesas.Descricao, Orcamento.Grupo"),
            periodo);
        while (s->next())
            m.addRow({s->value(0).toString(), s->value(1).toString(),
                      QVariant::fromValue(Currency::fromRaw(
                          db::sql::fromDb(banco.backend(), db::FieldType::Money, s->value(2)).toLongLong()))});
        db::sql::checkFetch(*s);
        return m;
    }
    // Analytic and by due date need an existing account; the others list all.
    const bool contaExistente = tipo == PorVencimento || tipo == Analitico;
    if (!contaExistente && tipo != Continuo && tipo != Individual)
        throw db::Error(QStringLiteral("Relatório desconhecido: %1").arg(tipo));
    core::ComandoSQL c(
        QStringLiteral("SELECT Orcamento.Vencimento, Orcamento.Emissao, Orcamento.Documento, Orcamento.Valor, "
                       "Orcamento.Historico, Orcamento.Observacoes, Orcamento.Despesa, "
                       "Despesas.Descricao AS DescricaoDespesa, Orcamento.Grupo, "
                       "Cad_GruposDespesas.Descricao AS DescricaoGrupo, Orcamento.ER FROM Orcamento "
                       "%1 JOIN Despesas ON Despesas.Despesa = Orcamento.Despesa "
                       "LEFT JOIN Cad_GruposDespesas ON Cad_GruposDespesas.Grupo = Orcamento.Grupo")
            .arg(contaExistente ? QStringLiteral("INNER") : QStringLiteral("LEFT")));
    c.condicao(QStringLiteral("aberto"), aberto);
    c.usar(QStringLiteral("aberto"), periodo);
    if (!f.grupo.isEmpty()) {
        // The continuous list filters on the account's group, the others on
        // the forecast's own cost centre.
        if (tipo == Continuo) c.usar({QStringLiteral("Despesas.Grupo"), core::Operador::Igual, f.grupo});
        else if (tipo != Individual) c.usar({QStringLiteral("Orcamento.Grupo"), core::Operador::Igual, f.grupo});
    }
    if (tipo == Individual) {
        if (!f.despesa.isEmpty()) c.usar({QStringLiteral("Orcamento.Despesa"), core::Operador::Igual, f.despesa});
        if (!f.centroCustos.isEmpty()) c.usar({QStringLiteral("Orcamento.Grupo"), core::Operador::Igual, f.centroCustos});
    }
    // `Chave2` ends each order, so rows that tie on the other columns keep a fixed sequence
    // between runs.
    c.ordem(QStringLiteral("venc"), QStringLiteral("Orcamento.Vencimento, Orcamento.Chave2"));
    c.ordem(QStringLiteral("hist"), QStringLiteral("Orcamento.Vencimento, Orcamento.Historico, Orcamento.Chave2"));
    c.ordem(QStringLiteral("grupo"), QStringLiteral("Cad_GruposDespesas.Descricao, Orcamento.Vencimento, Orcamento.Chave2"));
    c.ordenar(tipo == Individual ? QStringLiteral("hist") : tipo == Analitico ? QStringLiteral("grupo") : QStringLiteral("venc"));
    report::MemoryDataSource m(titulos::Campos(colunasPrevRel(), {QStringLiteral("Dia")}));
    if (f.fim < f.inicio) return m;
    // Supplies the one extra field, `Dia`: the due moment cut to its date, so 31 March 18:00 gives
    // 31 March.
    titulos::Ler(banco, c, colunasPrevRel(), m, [](const QVariantMap& l) {
        return QVariantList{l.value(QStringLiteral("Vencimento")).toDateTime().date()};
    });
    return m;
}

}
