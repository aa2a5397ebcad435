/*
 * Works out the figures of the chart of accounts for a period, either as one value per account or
 * as a list of single movements. For the first, `LerSintetico` has `LerSomas` read the sums by
 * exact account code once, and `Valor` then combines them for each account, taking in the accounts
 * below it through `Cobre`. For the second, `LerAnalitico` joins cash, payables, receivables and
 * forecasts in one union and adds nothing up. The report type decides which sums are read and how
 * they are combined, so `LerSomas` and `Valor` must agree on it.
 */
#include "finance/PlanoContasRelatorio.h"

#include "core/Perfil.h"
#include "core/SaldoEstoque.h"
#include "finance/Arredondamentos.h"
#include "platform/db/Sql.h"
#include "registrations/PrevisaoSinteticas.h"

namespace finance::planocontas {

namespace {

// Converts the stored amount according to the database in use and takes it as Currency's raw
// integer, so no floating point comes in between.
Currency dinheiroPlano(db::Database& banco, const QVariant& v)
{
    return Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, v).toLongLong());
}

Currency absPlano(Currency v) { return v < Currency() ? -v : v; }

// A period on a date-time column (`Caixa.Data`, forecasts): the half-open
// range up to the next midnight; on a date column, both days inclusive.
struct PeriodoPlano {
    // The text has two question marks and `valores` their two values in that order; they are to be
    // used together.
    QString texto;
    QVariantList valores;
};
// `momento` tells how the column is stored, not what the caller wants, and must match the column.
// For 1 to 31 March it gives from 1 March to before 1 April; with an inclusive end at midnight, a
// movement of 31 March 15:00 would be lost.
PeriodoPlano entrePlano(db::Database& banco, const QString& coluna, bool momento, const QDate& inicio, const QDate& fim)
{
    if (momento)
        return {coluna + QStringLiteral(" >= ? AND ") + coluna + QStringLiteral(" < ?"),
                {titulos::MomentoSQL(banco, inicio), titulos::MomentoSQL(banco, fim.addDays(1))}};
    return {coluna + QStringLiteral(" >= ? AND ") + coluna + QStringLiteral(" <= ?"),
            {titulos::DataSQL(banco, inicio), titulos::DataSQL(banco, fim)}};
}

}

QStringList Tipos() { return {ARealizar, Analitico, Completo, EmissaoAnalitico, EmissaoSintetico, Realizado}; }
bool EhAnalitico(const QString& tipo) { return tipo == Analitico || tipo == EmissaoAnalitico; }

// An account covers its own code as well as those below it. `ContaAbaixo` takes the lower code
// first, the reverse of the order here.
bool Cobre(const QString& conta, const QString& codigo)
{
    return codigo == conta || registrations::ContaAbaixo(codigo, conta);
}

// Walks the whole hash for each account, so a movement counts in its own account and again in each
// one above it. With -100.00 on 1.1.1 and -40.00 on 1.1.2, account 1.1 gives -140.00; values of a
// parent and its children must therefore not be added together.
Currency SomaConta(const QHash<QString, Currency>& porCodigo, const QString& conta)
{
    Currency r;
    for (auto it = porCodigo.cbegin(); it != porCodigo.cend(); ++it)
        if (Cobre(conta, it.key())) r += it.value();
    return r;
}

// The product is left unrounded on purpose; rounding waits for the account's sum.
Exact ValorEmEstoque(Currency custo, double quantidade) { return Exact(custo) * Exact::fromDouble(quantidade); }

// Adds the exact values first and rounds once at the end. Ten products worth 10.004 each make
// 100.04, whereas rounding each to cents first would give 100.00. A parent may thus differ
// slightly from the sum of its rounded children.
Currency SomaConta(const QHash<QString, Exact>& porCodigo, const QString& conta)
{
    Exact r;
    for (auto it = porCodigo.cbegin(); it != porCodigo.cend(); ++it)
        if (Cobre(conta, it.key())) r += it.value();
    return r.toCurrency(arredondamento::EstoqueDaConta);
}

// Fills only the sums the type needs: cash for `Realizado`, the open items for `ARealizar` and
// `EmissaoSintetico`, and everything for `Completo`. What is not read stays empty and adds up to
// zero, which lets `Valor` use the fields without asking whether they were read.
Somas LerSomas(db::Database& banco, const QString& tipo, const QDate& inicio, const QDate& fim)
{
    Somas s;
    if (fim < inicio) return s;
    const bool completo = tipo == Completo;
    const bool emissao = tipo == EmissaoSintetico;
    // `emissao` changes only the date column of the open items, so the by-issue type goes through
    // the same three queries as the due-date one.
    const bool aRealizar = tipo == ARealizar || emissao || completo;
    if (completo || tipo == Realizado) {
        const PeriodoPlano p = entrePlano(banco, QStringLiteral("Data"), true, inicio, fim);
        s.caixa = titulos::SomasPorCodigo(banco,
                             QStringLiteral("SELECT Despesa, SUM(Valor) FROM Caixa WHERE Cancelado <> 'T' AND ") + p.texto +
                                 QStringLiteral(" GROUP BY Despesa"),
                             p.valores);
    }
    if (aRealizar) {
        const QString data = emissao ? QStringLiteral("Emissao") : QStringLiteral("Vencimento");
        // Reassigned before each of the three queries, because the forecasts hold a date with time
        // and the two kinds of title a plain date.
        PeriodoPlano p = entrePlano(banco, QStringLiteral("Orcamento.") + data, true, inicio, fim);
        // Under profile switch 77 only forecasts written by the system's
        // own routines count by issue date.
        const QString criador = emissao && perfil::Ativo(77) ? QStringLiteral(" AND Orcamento.Criador IS NOT NULL") : QString();
        // The sign is turned so that an amount to pay counts as an outflow, like a debit in the
        // cash book. `criador` has no question mark, so the bound values stay the same with or
        // without it.
        s.orcamento = titulos::SomasPorCodigo(banco,
                                 QStringLiteral("SELECT Despesa, SUM(Valor * (-1)) FROM Orcamento "
                                                "WHERE Pagamento IS NULL AND ") +
                                     p.texto + criador + QStringLiteral(" GROUP BY Despesa"),
                                 p.valores);
        p = entrePlano(banco, QStringLiteral("CAPagar.") + data, false, inicio, fim);
        s.capagar = titulos::SomasPorCodigo(banco,
                               QStringLiteral("SELECT PlanoContas, SUM(Valor * (-1)) FROM CAPagar "
                                              "WHERE Cancelado <> 'T' AND Pagamento IS NULL AND ") +
                                   p.texto + QStringLiteral(" GROUP BY PlanoContas"),
                               p.valores);
        p = entrePlano(banco, QStringLiteral("CAReceber.") + data, false, inicio, fim);
        // The account is read from the customer's record and not from the title, hence the join; a
        // title whose customer has no record is not summed.
        s.careceber = titulos::SomasPorCodigo(
            banco,
            QStringLiteral("SELECT Cad_Clientes.PlanoContas, SUM(CAReceber.Valor * (-1)) FROM CAReceber "
                           "INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
                           "WHERE CAReceber.Cancelado = 'F' AND CAReceber.Recebimento IS NULL AND ") +
                p.texto + QStringLiteral(" GROUP BY Cad_Clientes.PlanoContas"),
            p.valores);
    }
    if (completo) {
        // Stock at cost up to the end: the stock of each product by the
        // stock sums, valued at the product's cost under its account.
        estoque::Filtro filtro;
        // Only an end is set: stock is a position on that day, so `inicio` plays no part in it.
        filtro.ate = fim;
        const QHash<QString, estoque::Saldo> saldos = estoque::SaldosTodosProdutos(banco, filtro);
        if (!saldos.isEmpty()) {
            db::sql::Statement q = db::sql::exec(
                banco, QStringLiteral("SELECT Produto, Custo, PlanoContas FROM Cad_Produtos WHERE PlanoContas IS NOT NULL"));
            while (q->next()) {
                const auto it = saldos.constFind(q->value(0).toString());
                // A product without a balance adds nothing; looking it up with `constFind` also
                // avoids creating an empty entry.
                if (it == saldos.cend()) continue;
                // The entry starts at zero the first time an account is met, and further products
                // of that account add to it: 3 units at a cost of 2.50 add 7.50.
                s.estoque[q->value(2).toString().trimmed()] += ValorEmEstoque(dinheiroPlano(banco, q->value(1)), it->quantidade);
            }
            db::sql::checkFetch(*q);
        }
        // The cash of each operation and of all of them, up to the end.
        const QVariantList ate{titulos::MomentoSQL(banco, fim.addDays(1))};
        // No start date here either: these are balances since the first cash row, up to the
        // midnight after `fim`. They may therefore include movements that `s.caixa` leaves out.
        s.operacoes = titulos::SomasPorCodigo(banco,
                                 QStringLiteral("SELECT Operacao, SUM(Valor) FROM Caixa WHERE Cancelado <> 'T' AND "
                                                "Data < ? GROUP BY Operacao"),
                                 ate);
        // All the cash, rows without an operation included.
        for (Currency v : std::as_const(s.operacoes)) s.operacoesTotal += v;
    }
    return s;
}

// Combines the sums for one row of the report. `operacao` matters only for `Completo`, and is
// empty for a row that stands for the account itself.
Currency Valor(const QString& tipo, const Somas& s, const QString& conta, const QString& operacao)
{
    const Currency c = SomaConta(s.caixa, conta);
    const Currency aRealizar = SomaConta(s.orcamento, conta) + SomaConta(s.capagar, conta) + SomaConta(s.careceber, conta);
    // The direction is dropped in these two cases: an account with -80.00 and one with 80.00 both
    // show 80.00. Any type other than `Realizado` and `Completo` ends at the next line with the
    // open items.
    if (tipo == Realizado) return absPlano(c);
    if (tipo != Completo) return absPlano(aRealizar);
    const Currency soma = c + aRealizar + SomaConta(s.estoque, conta);
    // An operation without cash rows is not in the hash and gives zero.
    const Currency b = operacao.isEmpty() ? Currency() : s.operacoes.value(operacao);
    // The cash of all operations enters only in these two accounts, compared by their literal
    // codes; renumbering the chart means changing them here.
    const Currency t = conta == u"1" || conta == u"1.1" ? s.operacoesTotal : Currency();
    // The test is made on the full total, but only `soma` changes sign; `b` and `t` keep theirs,
    // so this is not an absolute value. With `soma` -100.00 and `t` 30.00 the total is -70.00 and
    // the result 130.00; with `t` 150.00 the total is 50.00 and is returned as it is.
    return soma + b + t < Currency() ? -soma + b + t : soma + b + t;
}

// A period that ends before it starts still lists the accounts, with zero values, because only the
// sums come back empty.
report::MemoryDataSource LerSintetico(db::Database& banco, const QString& tipo, const QDate& inicio, const QDate& fim,
                                      bool semTipo)
{
    report::MemoryDataSource m({QStringLiteral("Despesa"), QStringLiteral("Operacao"), QStringLiteral("Codigo"),
                                QStringLiteral("Descricao"), QStringLiteral("Movimento"), QStringLiteral("Limite"),
                                QStringLiteral("Total"), QStringLiteral("ValorMovimento"), QStringLiteral("Valor")});
    const Somas somas = LerSomas(banco, tipo, inicio, fim);
    // Read in full beforehand, in a block of its own so that the statement is released before the
    // accounts are opened; the list is then used inside the account loop.
    QList<QPair<QString, QString>> operacoes;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Operacao"));
        while (q->next()) operacoes.append({q->value(0).toString().trimmed(), q->value(1).toString()});
        db::sql::checkFetch(*q);
    }
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Despesa, Descricao, Movimento, Limite FROM Despesas "
                              "WHERE Despesa IS NOT NULL AND Despesa <> ? ORDER BY Despesa"),
        {ContaAutomatica});
    while (q->next()) {
        const QString conta = q->value(0).toString().trimmed();
        const QString movimento = q->value(2).toString();
        // A null limit stays an empty QVariant, so that an account without a limit can be told
        // from one whose limit is zero.
        const QVariant limite = q->value(3).isNull() ? QVariant() : QVariant::fromValue(dinheiroPlano(banco, q->value(3)));
        // Reads the description from the current row of `q`, so it has to be called before the
        // next `q->next()`.
        const auto linha = [&](const QString& operacao, const QString& descricaoOperacao) {
            const bool total = movimento == u"F" && operacao.isEmpty();
            // The values follow the field names given to `m` above, by position. For account 1.1.1
            // and operation 05 the code becomes 1.1.1.05. `semTipo` blanks only the text in
            // `ValorMovimento`; the `Total` flag is still set.
            m.addRow({conta, operacao, operacao.isEmpty() ? conta : conta + u'.' + operacao,
                      operacao.isEmpty() ? q->value(1).toString() : descricaoOperacao, movimento, limite, total,
                      total && !semTipo ? QStringLiteral("Sintética") : QString(),
                      QVariant::fromValue(Valor(tipo, somas, conta, operacao))});
        };
        // This account is replaced by one row per operation; if there are no operations it gets
        // its ordinary row, so it does not vanish from the report.
        if (conta == ContaOperacoes && !operacoes.isEmpty())
            for (const auto& [op, desc] : std::as_const(operacoes)) linha(op, desc);
        else
            linha({}, {});
    }
    db::sql::checkFetch(*q);
    return m;
}

// `filtro` counts only for the `Analitico` type; in other cases the period goes by the competence
// date. A title issued 20 March and due 10 April is in March by competence and in April by date.
report::MemoryDataSource LerAnalitico(db::Database& banco, const QString& tipo, const QString& filtro,
                                      const QDate& inicio, const QDate& fim)
{
    static const QList<titulos::Coluna> colunas{titulos::Texto("Despesa"), titulos::Texto("Descricao"),
                                                titulos::Data("Data"), titulos::Data("Competencia"),
                                                titulos::Texto("Historico"), titulos::Texto("OrigemDados"),
                                                titulos::Dinheiro("Valor")};
    report::MemoryDataSource m(titulos::Campos(colunas));
    if (fim < inicio) return m;
    // Each half filters its own columns, so the period binds as each
    // column stores it.
    const bool porData = tipo == Analitico && filtro == PorData;
    const db::Backend b = banco.backend();
    // `selecao` must end inside its WHERE, since the period is appended with AND. The two flags
    // say whether the matching column holds a time, as `entrePlano` expects.
    struct Metade {
        QString selecao, data, competencia;
        bool dataMomento, competenciaMomento;
    };
    // The four SELECTs give the same seven columns in the order of `colunas`. The origin texts are
    // cast to one width, and the titles' plain dates are converted to fit beside the date-times of
    // the others; the period is still tested on the unconverted columns.
    const QList<Metade> metades{
        {QStringLiteral("SELECT Caixa.Despesa, Despesas.Descricao, Caixa.Data, Caixa.Competencia, Caixa.Historico, "
                        "CAST('Caixa    ' AS VARCHAR(9)), Caixa.Valor FROM Caixa INNER JOIN Despesas ON Despesas.Despesa = Caixa.Despesa "
                        "WHERE Caixa.Cancelado = 'F'"),
         QStringLiteral("Caixa.Data"), QStringLiteral("Caixa.Competencia"), true, true},
        {QStringLiteral("SELECT CAPagar.PlanoContas, Despesas.Descricao, %1, %2, "
                        "Cad_Fornecedores.RazaoSocial, CAST('CAP      ' AS VARCHAR(9)), CAPagar.Valor FROM CAPagar "
                        "INNER JOIN Despesas ON Despesas.Despesa = CAPagar.PlanoContas "
                        "INNER JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = CAPagar.Fornecedor "
                        "WHERE CAPagar.Cancelado = 'F' AND CAPagar.Pagamento IS NULL")
             .arg(titulos::DataEmUniao(b, QStringLiteral("CAPagar.Vencimento")), titulos::DataEmUniao(b, QStringLiteral("CAPagar.Emissao"))),
         QStringLiteral("CAPagar.Vencimento"), QStringLiteral("CAPagar.Emissao"), false, false},
        {QStringLiteral("SELECT CAReceber.PlanoContas, Despesas.Descricao, %1, %2, "
                        "Cad_Clientes.Nome, CAST('CAR      ' AS VARCHAR(9)), CAReceber.Valor FROM CAReceber "
                        "INNER JOIN Despesas ON Despesas.Despesa = CAReceber.PlanoContas "
                        "INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
                        "WHERE CAReceber.Cancelado = 'F' AND CAReceber.Recebimento IS NULL")
             .arg(titulos::DataEmUniao(b, QStringLiteral("CAReceber.Vencimento")),
                  titulos::DataEmUniao(b, QStringLiteral("CAReceber.Emissao"))),
         QStringLiteral("CAReceber.Vencimento"), QStringLiteral("CAReceber.Emissao"), false, false},
        {QStringLiteral("SELECT Orcamento.Despesa, Despesas.Descricao, Orcamento.Vencimento, Orcamento.Emissao, "
                        "Orcamento.Historico, CAST('Previsões' AS VARCHAR(9)), Orcamento.Valor FROM Orcamento "
                        "INNER JOIN Despesas ON Despesas.Despesa = Orcamento.Despesa WHERE Orcamento.Pagamento IS NULL"),
         QStringLiteral("Orcamento.Vencimento"), QStringLiteral("Orcamento.Emissao"), true, true},
    };
    QStringList partes;
    QVariantList valores;
    for (const Metade& x : metades) {
        const PeriodoPlano p = porData ? entrePlano(banco, x.data, x.dataMomento, inicio, fim)
                                       : entrePlano(banco, x.competencia, x.competenciaMomento, inicio, fim);
        partes << x.selecao + QStringLiteral(" AND ") + p.texto;
        // Appended in the same pass as the text, so the values keep the order of the question
        // marks once the parts are joined.
        valores += p.valores;
    }
    // UNION ALL keeps two identical movements as two rows, where UNION would merge them. The order
    // goes by position: account, date, origin and value, and uses the date column even when the
    // period was tested on the competence.
    titulos::Ler(banco, partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 3, 6, 7"), valores, colunas, m);
    return m;
}

}
