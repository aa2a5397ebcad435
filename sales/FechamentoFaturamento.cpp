/*
 * Closes the sales of a period: gathers takings, receivables and stock sales into one result,
 * prints it as text and posts the counter takings to the cash book. ExecutarFaturamento must run
 * first; its result carries the parameters that the layout prints and that
 * IncluirFaturamentoNoCaixa checks before it posts. Both read the counter through lerBalcao, so
 * the posting can tell whether the figures have changed since. The filter helpers that take a
 * value list push into it what their SQL text needs, so they must be called in the order their
 * text appears in the statement.
 */
#include "sales/FechamentoFaturamento.h"

#include "core/ImpressaoTexto.h"
#include "core/LancamentoCaixa.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"

namespace sales {

namespace {

// The period of a date or date-time column: whole days, bound.
struct PeriodoFat {
    QVariant de, ate;   // de <= coluna < ate
};
// Whole days as a half-open range: 1 to 31 March becomes >= 1 March and < 1 April, so a sale at
// 23:59:59 on the 31st is in. The field type must be that of the column, since it decides whether
// a date or the start of a day as a date-time is bound.
PeriodoFat periodoFat(db::Backend b, db::FieldType t, const QDate& inicial, const QDate& final)
{
    if (t == db::FieldType::Date)
        return {db::sql::toDb(b, t, inicial), db::sql::toDb(b, t, final.addDays(1))};
    return {db::sql::toDb(b, t, inicial.startOfDay()), db::sql::toDb(b, t, final.addDays(1).startOfDay())};
}

bool todosUsuarios(const QString& u) { return u.trimmed().isEmpty() || u == msgfaturamento::Todos; }

// `coluna` holds the chosen name, or the name followed by a stamp " (...)".
QString filtroResponsavel(const QString& coluna, const QString& usuario, QVariantList& v)
{
    // Two values for the two question marks below. For ANA the pattern finds "ANA (...)" but not
    // "ANA MARIA", as a space and a bracket must follow. escapeLike keeps a % or _ in the name
    // from acting as a wildcard.
    v << usuario << db::sql::escapeLike(usuario) + QStringLiteral(" (%");
    return QStringLiteral(" AND (%1 = ? OR %1 LIKE ? ESCAPE '\\')").arg(coluna);
}

Currency dinheiroFat(db::Backend b, const QVariant& v)
{
    // SUM over no rows is null, which becomes zero here. Other values are taken as the raw integer
    // of Currency and do not pass through a double as in somaFat.
    if (v.isNull()) return {};
    return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
}

// Sums of an expression mixing floats and money: read as a number.
Currency somaFat(const QVariant& v)
{
    // Null, the sum of no rows, is zero. Rounding to 4 places removes the residue of
    // floating-point sums: 10.000000001 becomes 10.
    if (v.isNull()) return {};
    return Currency::fromDouble(v.toDouble()).rounded(4);
}

// The creator filter of the receivables.
QString filtroCriador(TipoFaturamento t)
{
    switch (t) {
    case TipoFaturamento::PDV: return QStringLiteral(" AND C.Criador = 'P'");
    case TipoFaturamento::Vendas: return QStringLiteral(" AND C.Criador = 'V'");
    default: return QStringLiteral(" AND (C.Criador = 'V' OR C.Criador = 'P')");
    }
}

// The stock-type filter of the seller and client lists.
QString filtroTipoLista(TipoFaturamento t, QVariantList& v)
{
    switch (t) {
    case TipoFaturamento::PDV: v << estoque::tipo::Saida; return QStringLiteral(" AND E.Tipo = ?");
    case TipoFaturamento::Vendas: v << estoque::tipo::Saida2; return QStringLiteral(" AND E.Tipo = ?");
    // The general case takes every type but Entrada, which is wider than the three types of
    // filtroTipoTotal, so the lists need not add up to the totals.
    default: v << estoque::tipo::Entrada; return QStringLiteral(" AND E.Tipo <> ?");
    }
}

// The stock-type filter of the billed and not-billed totals.
QString filtroTipoTotal(TipoFaturamento t, QVariantList& v)
{
    switch (t) {
    case TipoFaturamento::PDV: v << estoque::tipo::Saida; return QStringLiteral(" AND E.Tipo = ?");
    case TipoFaturamento::Vendas: v << estoque::tipo::Saida2; return QStringLiteral(" AND E.Tipo = ?");
    default:
        v << estoque::tipo::Saida << estoque::tipo::Saida2 << estoque::tipo::Contrato;
        return QStringLiteral(" AND E.Tipo IN (?, ?, ?)");
    }
}

// The counter takings of the run's period (and user).
struct TakingsBalcao {
    Currency dinheiro, cartao, cheque, ccorrente, difCartao;
};
// Asks for one row of sums, null where nothing matches, which dinheiroFat turns into zero.
// ExecutarFaturamento shows these figures and IncluirFaturamentoNoCaixa reads them again to
// compare, so a change to the filter here reaches both sides alike.
TakingsBalcao lerBalcao(db::Database& banco, const ParametrosFaturamento& p)
{
    const db::Backend b = banco.backend();
    const PeriodoFat dt = periodoFat(b, db::FieldType::DateTime, p.inicial, p.final);
    QVariantList v{dt.de, dt.ate};
    QString s = QStringLiteral("SELECT SUM(Dinheiro), SUM(Cartao), SUM(Cheque), SUM(CCorrente), SUM(DifCartao) "
                               "FROM Faturamento WHERE Data >= ? AND Data < ? AND (Cancelado IS NULL OR Cancelado = 'F')");
    if (!todosUsuarios(p.usuario)) s += filtroResponsavel(QStringLiteral("Responsavel"), p.usuario, v);
    TakingsBalcao t;
    db::sql::Statement st = db::sql::exec(banco, s, v);
    if (st->next()) {
        t.dinheiro = dinheiroFat(b, st->value(0));
        t.cartao = dinheiroFat(b, st->value(1));
        t.cheque = dinheiroFat(b, st->value(2));
        t.ccorrente = dinheiroFat(b, st->value(3));
        t.difCartao = dinheiroFat(b, st->value(4));
    }
    return t;
}

}

// Fills the result block by block, each block building its own text and values. Without matching
// rows a sum is zero and a list is empty; counter takings and supplies are read only if
// ContaBalcao() says so.
ResultadoFaturamento ExecutarFaturamento(db::Database& banco, const ParametrosFaturamento& p)
{
    ResultadoFaturamento r;
    r.parametros = p;
    const db::Backend b = banco.backend();
    const bool filtrar = !todosUsuarios(p.usuario);
    const PeriodoFat dt = periodoFat(b, db::FieldType::DateTime, p.inicial, p.final);
    // CAReceber.Emissao is compared as a plain date; the Data columns of Faturamento, Estoque and
    // SuprimentosPDV as date-times.
    const PeriodoFat dd = periodoFat(b, db::FieldType::Date, p.inicial, p.final);
    const QString valorLinha = estoque::ExpressaoValorVenda(true, QStringLiteral("E"));

    // One read transaction: every figure of the screen from the same rows.
    db::inTransaction(banco, [&] {
        // counter takings
        if (r.ContaBalcao()) {
            const TakingsBalcao t = lerBalcao(banco, p);
            r.dinheiro = t.dinheiro;
            r.cartao = t.cartao;
            r.cheque = t.cheque;
            r.ccorrente = t.ccorrente;
            r.difCartao = t.difCartao;
        }
        // receivables
        const QString whereCAR = QStringLiteral(" WHERE C.Emissao >= ? AND C.Emissao < ? AND C.Cancelado = 'F' AND C.Origem <> 'PE'") +
                                 filtroCriador(p.tipo);
        // Supplies the values for whereCAR: the two dates, then the user if one is chosen. It also
        // appends the user condition to the text, so it must be called after whereCAR is in place
        // and before any GROUP BY.
        auto valoresCAR = [&](QString& s) {
            QVariantList v{dd.de, dd.ate};
            if (filtrar) s += filtroResponsavel(QStringLiteral("C.Responsavel"), p.usuario, v);
            return v;
        };
        {
            // descontos is Valor2 less Valor: 95 against 100 adds -5. The lists by method and
            // abbreviation below sum Valor2, so they compare to totalCAR plus descontos, not to
            // totalCAR alone.
            QString s = QStringLiteral("SELECT SUM(C.Valor), SUM(C.Valor2 - C.Valor) FROM CAReceber C") + whereCAR;
            // A separate step because the call changes s; inside the argument list of exec the
            // order of evaluation would not be fixed.
            const QVariantList v = valoresCAR(s);
            db::sql::Statement st = db::sql::exec(banco, s, v);
            if (st->next()) {
                r.totalCAR = dinheiroFat(b, st->value(0));
                r.descontos = dinheiroFat(b, st->value(1));
            }
        }
        // by seller
        {
            QVariantList v{dt.de, dt.ate};
            // The left join keeps sales without a registered seller, gathered in one line with no
            // code or name.
            QString s = QStringLiteral("SELECT V.Vendedor, V.Nome, SUM(") + valorLinha +
                        QStringLiteral(") FROM Estoque E LEFT JOIN Cad_Vendedor V ON V.Vendedor = E.Vendedor "
                                       "WHERE E.Data >= ? AND E.Data < ? AND E.Cancelado = 'F' AND E.Faturado = '1'") +
                        filtroTipoLista(p.tipo, v);
            if (filtrar) {
                s += QStringLiteral(" AND E.Responsavel = ?");
                v << p.usuario;
            }
            s += QStringLiteral(" GROUP BY V.Vendedor, V.Nome ORDER BY V.Vendedor");
            db::sql::Statement st = db::sql::exec(banco, s, v);
            while (st->next())
                r.porVendedor.append({st->value(0).toString(), st->value(1).toString(), somaFat(st->value(2))});
            db::sql::checkFetch(*st);
        }
        // billed and not-billed totals
        {
            // Unlike the lists, which take only '1', this also counts rows with Faturado '2'.
            QVariantList v{dt.de, dt.ate};
            QString s = QStringLiteral("SELECT SUM(") + valorLinha +
                        QStringLiteral(") FROM Estoque E WHERE E.Data >= ? AND E.Data < ? AND (E.Faturado = '1' OR E.Faturado = '2') "
                                       "AND E.Cancelado = 'F'") +
                        filtroTipoTotal(p.tipo, v);
            if (filtrar) s += filtroResponsavel(QStringLiteral("E.Responsavel"), p.usuario, v);
            db::sql::Statement st = db::sql::exec(banco, s, v);
            if (st->next()) r.faturado = somaFat(st->value(0));
        }
        {
            // The period here is the issue date of the receivable, not the date of the stock row,
            // hence dd. The dates are bound before the types because the subquery comes first in
            // the text.
            QVariantList v{dd.de, dd.ate};
            QString s = QStringLiteral("SELECT SUM(") + valorLinha +
                        QStringLiteral(") FROM Estoque E WHERE E.Faturado = '3' AND E.Cancelado = 'F' AND E.Chave1 IN "
                                       "(SELECT C.Chave FROM CAReceber C WHERE C.Criador = 'V' AND C.Emissao >= ? AND C.Emissao < ?)") +
                        filtroTipoTotal(p.tipo, v);
            if (filtrar) s += filtroResponsavel(QStringLiteral("E.Responsavel"), p.usuario, v);
            db::sql::Statement st = db::sql::exec(banco, s, v);
            if (st->next()) r.naoFaturado = somaFat(st->value(0));
        }
        // by payment method and abbreviation
        {
            QString s = QStringLiteral("SELECT F.Faturador, F.Descricao, SUM(C.Valor2) FROM CAReceber C "
                                       "JOIN Cad_Faturadores F ON F.Faturador = C.Tipo") + whereCAR;
            QVariantList v = valoresCAR(s);
            s += QStringLiteral(" GROUP BY F.Faturador, F.Descricao ORDER BY F.Faturador");
            db::sql::Statement st = db::sql::exec(banco, s, v);
            while (st->next())
                r.porFaturador.append({st->value(0).toString(), st->value(1).toString(), dinheiroFat(b, st->value(2))});
            db::sql::checkFetch(*st);
        }
        {
            // Methods that share an abbreviation fall into one line, so the description is left
            // empty.
            QString s = QStringLiteral("SELECT F.Sigla, SUM(C.Valor2) FROM CAReceber C "
                                       "JOIN Cad_Faturadores F ON F.Faturador = C.Tipo") + whereCAR;
            QVariantList v = valoresCAR(s);
            s += QStringLiteral(" GROUP BY F.Sigla ORDER BY F.Sigla");
            db::sql::Statement st = db::sql::exec(banco, s, v);
            while (st->next()) r.porSigla.append({st->value(0).toString(), {}, dinheiroFat(b, st->value(1))});
            db::sql::checkFetch(*st);
        }
        // by client, largest first
        {
            QVariantList v{dt.de, dt.ate};
            // Grouped by name alone: clients with the same name share a line. Sales without a
            // registered client are not listed.
            QString s = QStringLiteral("SELECT K.Nome, SUM(") + valorLinha +
                        QStringLiteral(") FROM Estoque E JOIN Cad_Clientes K ON K.Cliente = E.Cliente "
                                       "WHERE E.Data >= ? AND E.Data < ? AND E.Faturado = '1' AND E.Cancelado = 'F'") +
                        filtroTipoLista(p.tipo, v);
            if (filtrar) s += filtroResponsavel(QStringLiteral("E.Responsavel"), p.usuario, v);
            s += QStringLiteral(" GROUP BY K.Nome ORDER BY 2 DESC");
            db::sql::Statement st = db::sql::exec(banco, s, v);
            while (st->next()) r.porCliente.append({{}, st->value(0).toString(), somaFat(st->value(1))});
            db::sql::checkFetch(*st);
        }
        // contracts and pending
        {
            QVariantList v{dt.de, dt.ate, estoque::tipo::Contrato};
            // The sign is turned, so a quantity of -2 at 10.00 counts as 20.00. The type of the
            // run is not applied: contracts come out the same for counter, sales and general runs.
            QString s = QStringLiteral("SELECT SUM(E.Quantidade * E.Preco * -1) FROM Estoque E WHERE E.Data >= ? AND E.Data < ? "
                                       "AND E.Tipo = ? AND E.Cancelado = 'F'");
            if (filtrar) s += filtroResponsavel(QStringLiteral("E.Responsavel"), p.usuario, v);
            db::sql::Statement st = db::sql::exec(banco, s, v);
            if (st->next()) r.contratos = somaFat(st->value(0));
        }
        {
            QVariantList v{dt.de, dt.ate};
            // No stock-type filter here, so pending rows of every type count. CondicaoEm gets v
            // with the dates already in it, as its condition follows theirs.
            QString s = QStringLiteral("SELECT SUM(E.Quantidade * E.Preco * -1) FROM Estoque E WHERE E.Data >= ? AND E.Data < ? "
                                       "AND E.Cancelado = 'F' AND ") +
                        estoque::CondicaoEm(QStringLiteral("E.Faturado"), estoque::GrupoPendentes(), v);
            if (filtrar) s += filtroResponsavel(QStringLiteral("E.Responsavel"), p.usuario, v);
            db::sql::Statement st = db::sql::exec(banco, s, v);
            if (st->next()) r.pendencias = somaFat(st->value(0));
        }
        // supplies
        if (r.ContaBalcao()) {
            QVariantList v{dt.de, dt.ate};
            QString s = QStringLiteral("SELECT SUM(Valor) FROM SuprimentosPDV WHERE Data >= ? AND Data < ?");
            if (filtrar) {
                s += QStringLiteral(" AND Usuario = ?");
                v << p.usuario;
            }
            db::sql::Statement st = db::sql::exec(banco, s, v);
            // Kept with the sign turned: supplies of 50 show as -50.
            if (st->next()) r.suprimentos = -dinheiroFat(b, st->value(0));
        }
    });
    return r;
}

QStringList UsuariosFaturamento(db::Database& banco)
{
    QStringList r;
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Nome FROM Splash"));
    while (st->next()) {
        QString n = st->value(0).toString().toUpper();
        n.replace(QChar(u'á'), QChar(u'Á'));
        // Compared after upper-casing, so "Ana" and "ANA" give one entry; blank names are left
        // out.
        if (!n.trimmed().isEmpty() && !r.contains(n)) r << n;
    }
    db::sql::checkFetch(*st);
    r.sort();
    return r;
}

// Writes the result as fixed-width text; the client list, contracts and not-billed total are not
// printed. Condensed print is switched on at the start and off at the end, so a return added in
// between would leave it on.
void LayoutFaturamento40(ImpressaoTexto& t, const report::DadosEmpresa& empresa, const ResultadoFaturamento& r)
{
    auto valor = [](Currency c) { return formato::Format(QStringLiteral("%13s"), {formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)})}); };
    auto valor12 = [](Currency c) { return formato::Format(QStringLiteral("%12s"), {formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)})}); };
    t.CondensadoLiga();
    t.FimLinha();
    t.Linha(empresa.RazaoSocial);
    t.Linha(empresa.Endereco);
    t.Linha(empresa.Bairro + QStringLiteral(" - ") + empresa.Cidade);
    t.Linha(QStringLiteral("         ") + r.parametros.inicial.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") +
            r.parametros.final.toString(QStringLiteral("dd/MM/yyyy")));
    t.LinhaEmBranco();
    // Each label is padded to 19 characters, so the 13-wide amounts end in column 32. The labels
    // keep to plain ASCII because fromLatin1 reads one byte per character and would garble accents
    // stored as UTF-8.
    const QList<std::pair<const char*, Currency>> totais = {
        {"Total em dinheiro: ", r.CaixaDinheiro()}, {"Total em cheques:  ", r.cheque},
        {"Contas a receber:  ", r.totalCAR},        {"Suprimentos:       ", r.suprimentos},
        {"Descontos:         ", r.descontos},       {"Pendencias:        ", r.pendencias},
        {"Recebimento total: ", r.TotalRecebido()}, {"Faturamento:       ", r.faturado},
    };
    for (const auto& [rotulo, v] : totais) t.Linha(QString::fromLatin1(rotulo) + valor(v));
    t.LinhaEmBranco();
    auto colunas = [&](const ValorFaturamento& x) {
        // Cutting to 9 and 29 leaves at least one blank in the fields of 10 and 30. The line comes
        // to 10 + 1 + 30 + 1 + 12 = 54 characters, the same as the abbreviation lines below with 1
        // + 40 + 1 + 12.
        t.Linha(formato::Format(QStringLiteral("%-10s"), {x.codigo.left(9)}) + QStringLiteral(" ") +
                formato::Format(QStringLiteral("%-30s"), {x.descricao.left(29)}) + QStringLiteral(" ") + valor12(x.valor));
    };
    t.Linha(QStringLiteral("Codigo     Tipo de recebimento                   Valor"));
    for (const ValorFaturamento& x : r.porFaturador) colunas(x);
    t.LinhaEmBranco();
    t.Linha(QStringLiteral("Codigo     Nome de vendedor                      Valor"));
    for (const ValorFaturamento& x : r.porVendedor) colunas(x);
    t.LinhaEmBranco();
    t.Linha(QStringLiteral("Sigla                                            Valor"));
    for (const ValorFaturamento& x : r.porSigla)
        t.Linha(QStringLiteral(" ") + formato::Format(QStringLiteral("%-40s"), {x.codigo.left(40)}) + QStringLiteral(" ") + valor12(x.valor));
    t.CondensadoDesliga();
    t.FimLinha();
}

// Replaces the cash book's rows of one day with that day's takings and returns the message for the
// user. Deleting and inserting share one transaction, so the old rows are not lost if writing the
// new ones fails.
QString IncluirFaturamentoNoCaixa(db::Database& banco, const ResultadoFaturamento* r, const QDate& dataFinal,
                                  const QString& login)
{
    if (!r || !r->ContaBalcao() || r->parametros.final != dataFinal)
        return msgfaturamento::ExecutarAntes.arg(dataFinal.toString(QStringLiteral("dd/MM/yyyy")));
    const db::Backend b = banco.backend();
    const PeriodoFat dia = periodoFat(b, db::FieldType::DateTime, dataFinal, dataFinal);
    // The rows of one user's posting carry the user's name: another user's
    // posting of the same day leaves them, a posting of everybody replaces all.
    const bool porUsuario = !todosUsuarios(r->parametros.usuario);
    // The same trimmed text, at most 30 characters, is written to Documento and searched for when
    // deleting; if the two differed, a second posting would add rows instead of replacing them.
    // Empty stands for everybody.
    const QString usuario = porUsuario ? r->parametros.usuario.trimmed().left(30) : QString();
    QString mensagem;
    db::inTransaction(banco, [&] {
        mensagem.clear();
        // The amounts posted come from what the run showed: takings changed
        // since (a sale closed or cancelled) are shown again first.
        const TakingsBalcao agora = lerBalcao(banco, r->parametros);
        // Only money and cheques are compared, since only they are posted; a changed card total
        // does not stop the posting. The throw comes before the first delete.
        if (agora.dinheiro != r->dinheiro || agora.cheque != r->cheque) throw db::Stale();
        // Only the final date's takings go into the cash book; the days
        // before it were posted on their own day.
        ParametrosFaturamento doDia = r->parametros;
        doDia.inicial = dataFinal;
        // After a run of 1 to 5 March, agora holds five days and only the 5th is read again here.
        // A one-day run reuses agora.
        const TakingsBalcao final = doDia.inicial == r->parametros.inicial ? agora : lerBalcao(banco, doDia);
        // The money row is the counter money itself, supplies not subtracted.
        const bool dinheiro = final.dinheiro > Currency();
        const bool cheques = final.cheque > Currency();
        // The day's rows go first: takings cancelled since the last posting
        // leave nothing of it in the book.
        if (porUsuario) {
            // Everybody's takings of the day are already in the book: one
            // user's rows beside them would count that user twice.
            db::sql::Statement st = db::sql::exec(
                banco,
                QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE Origem = 'FAT' AND Data >= ? AND Data < ? "
                               "AND (Documento IS NULL OR Documento = '')"),
                {dia.de, dia.ate});
            // Rows without a user in Documento are everybody's posting. Returning here leaves them
            // untouched, as the delete comes after.
            if (st->next() && st->value(0).toLongLong() > 0) {
                mensagem = msgfaturamento::JaIncluidoTodos.arg(dataFinal.toString(QStringLiteral("dd/MM/yyyy")));
                return;
            }
            db::sql::exec(banco, QStringLiteral("DELETE FROM Caixa WHERE Origem = 'FAT' AND Data >= ? AND Data < ? AND Documento = ?"),
                          {dia.de, dia.ate, usuario});
        } else {
            db::sql::exec(banco, QStringLiteral("DELETE FROM Caixa WHERE Origem = 'FAT' AND Data >= ? AND Data < ?"),
                          {dia.de, dia.ate});
        }
        // Tested after the delete and left by a plain return, not an exception, so a day whose
        // takings are gone is still cleared.
        if (!dinheiro && !cheques) {
            mensagem = msgfaturamento::NadaAIncluir;
            return;
        }
        auto lancar = [&](const QString& historico, Currency valor) {
            // The origin, date and document set here are what the count and the deletes above look
            // for; rows written with other values would survive the next posting.
            core::LancamentoCaixa l;
            l.data = dataFinal;
            l.historico = historico;
            l.valor = valor;
            l.documento = usuario;
            // The operation chosen in the dialog is not used: takings go to "01".
            l.operacao = QStringLiteral("01");
            l.origem = QStringLiteral("FAT");
            l.auditoria = login;
            core::LancarCaixa(banco, l);
        };
        if (dinheiro) lancar(QStringLiteral("Faturamento em dinheiro"), final.dinheiro);
        if (cheques) lancar(QStringLiteral("Faturamento em cheques"), final.cheque);
        mensagem = msgfaturamento::Sucesso;
    });
    return mensagem;
}

// The single entries behind the supplies total, for all users and with the sign as stored, not
// turned. Sorting by type first keeps entries of one type together.
QList<SuprimentoSangria> LerSuprimentosSangrias(db::Database& banco, const QDate& inicial, const QDate& final)
{
    const db::Backend b = banco.backend();
    const PeriodoFat dt = periodoFat(b, db::FieldType::DateTime, inicial, final);
    QList<SuprimentoSangria> r;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Data, Tipo, Valor, Usuario FROM SuprimentosPDV WHERE Data >= ? AND Data < ? ORDER BY Tipo, Data, Usuario"),
        {dt.de, dt.ate});
    while (st->next())
        r.append({db::sql::fromDb(b, db::FieldType::DateTime, st->value(0)).toDateTime().date(), st->value(1).toString(),
                  st->value(3).toString(), dinheiroFat(b, st->value(2))});
    db::sql::checkFetch(*st);
    return r;
}

}
