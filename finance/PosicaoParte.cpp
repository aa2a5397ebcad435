/*
 * Builds the rows of one client's receivables or one supplier's payables, and finds the party by
 * code or name. LerCliente and LerFornecedor work alike: the list asked for picks a condition
 * text, its values are bound in the order of the question marks, and titulos::Ler fills a memory
 * source while a callback adds the computed columns to each row. The column lists, the SELECT
 * texts and the values a callback returns must therefore stay in step. MediaAtraso works
 * afterwards on the rows of a received list, reading a column that the callback computed.
 */
#include "finance/PosicaoParte.h"

#include "platform/db/Sql.h"

#include <memory>

namespace finance::posicao {

namespace {

using titulos::Coluna;

// Holds the fourteen columns of kSelectPosCliente in the order of that SELECT, each with its kind.
// A column added to one has to be added to the other; the callback of LerCliente also looks values
// up by these names. The list is built on the first call and then shared.
const QList<Coluna>& colunasPosCliente()
{
    static const QList<Coluna> c{
        titulos::Texto("Cliente"),    titulos::Data("Emissao"),     titulos::Data("Vencimento"),
        titulos::Data("Recebimento"), titulos::Texto("Documento"),  titulos::Texto("Documento2"),
        titulos::Dinheiro("Valor"),   titulos::Dinheiro("VlOriginal"), titulos::Texto("Cheque"),
        titulos::Texto("PP"),         titulos::Texto("Origem"),     titulos::Texto("Pedido"),
        titulos::Texto("DescricaoRecebimento"), titulos::Texto("DescricaoPortador")};
    return c;
}

// The supplier's counterpart: twelve columns in the order of kSelectPosFornecedor.
const QList<Coluna>& colunasPosFornecedor()
{
    static const QList<Coluna> c{
        titulos::Texto("Fornecedor"), titulos::Texto("RazaoSocial"), titulos::Data("Emissao"),
        titulos::Data("Vencimento"),  titulos::Data("Pagamento"),    titulos::Texto("Documento"),
        titulos::Texto("Documento2"), titulos::Dinheiro("Valor"),    titulos::Texto("Cheque"),
        titulos::Texto("Origem"),     titulos::Texto("Criador"),     titulos::Texto("Placa")};
    return c;
}

// Receivable titles without a sale never appear in a position.
const QString kSelectPosCliente = QStringLiteral(
    "SELECT CAReceber.Cliente, CAReceber.Emissao, CAReceber.Vencimento, CAReceber.Recebimento, "
    "CAReceber.Documento, CAReceber.Documento2, CAReceber.Valor, CAReceber.VlOriginal, CAReceber.Cheque, "
    "CAReceber.PP, CAReceber.Origem, Vendas.Pedido, Cad_Faturadores.Descricao AS DescricaoRecebimento, "
    "Operacoes.Descricao AS DescricaoPortador "
    "FROM CAReceber INNER JOIN Vendas ON Vendas.Chave = CAReceber.Chave "
    "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
    "LEFT JOIN Operacoes ON Operacoes.Operacao = CAReceber.Portador");

// The sale's plate only for titles a sale created.
const QString kSelectPosFornecedor = QStringLiteral(
    "SELECT CAPagar.Fornecedor, Cad_Fornecedores.RazaoSocial, CAPagar.Emissao, CAPagar.Vencimento, "
    "CAPagar.Pagamento, CAPagar.Documento, CAPagar.Documento2, CAPagar.Valor, CAPagar.Cheque, CAPagar.Origem, "
    "CAPagar.Criador, Vendas.Placa "
    "FROM CAPagar LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = CAPagar.Fornecedor "
    "LEFT JOIN Vendas ON Vendas.Chave = CAPagar.Chave AND CAPagar.Criador = 'V'");

// A null and a column of blanks both give an empty string, so callers need not tell them apart.
QString textoPos(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}

// The switch adds the list's own condition, values and sometimes order to a common start; a single
// command then runs them. The callback derives the six extra columns from the due date, the
// receipt date and the value of each row.
report::MemoryDataSource LerCliente(db::Database& banco, ListaCliente lista, const QString& cliente, double taxa,
                                    const Periodo& p)
{
    const QVariant hoje = titulos::DataSQL(banco, p.hoje);
    const QVariant ini = titulos::DataSQL(banco, p.inicio);
    const QVariant fim = titulos::DataSQL(banco, p.fim);
    // A null mark counts as not cancelled. The client is the first question mark of the condition,
    // so it is also the first value; each case below appends its values after it.
    QString sql = QStringLiteral("CAReceber.Cliente = ? AND (CAReceber.Cancelado IS NULL OR CAReceber.Cancelado <> 'T') ");
    QVariantList valores{cliente};
    // In SQL a null compared with NOT IN is unknown and would drop the row, hence the explicit
    // null test that keeps titles without origin.
    const QString semPAUA = QStringLiteral("(CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'UA')) ");
    const QString semPAUAJU = QStringLiteral("(CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'UA', 'JU')) ");
    QString ordem = QStringLiteral("CAReceber.Documento, CAReceber.Chave2");
    switch (lista) {
    case ListaCliente::Vencidos:
    case ListaCliente::AVencer:
        // A title already received still counts as open while its DataComissao lies after today.
        // One due today is in AVencer, not in Vencidos, because the first tests >= and the second
        // <.
        sql += QStringLiteral("AND (CAReceber.DataComissao > ? OR CAReceber.Recebimento IS NULL) AND ") +
               (lista == ListaCliente::Vencidos ? semPAUA + QStringLiteral("AND CAReceber.Vencimento < ? ")
                                                : semPAUAJU + QStringLiteral("AND CAReceber.Vencimento >= ? "));
        // Today is bound twice: first for DataComissao, then for Vencimento.
        valores << hoje << hoje;
        break;
    case ListaCliente::Recebidos:
        sql += QStringLiteral("AND CAReceber.Recebimento >= ? AND CAReceber.Recebimento <= ? AND ") + semPAUAJU;
        valores << ini << fim;
        break;
    case ListaCliente::AbertosCompleto:
        sql += QStringLiteral("AND CAReceber.Recebimento IS NULL AND ") + semPAUAJU;
        // This list goes by due date, while the others keep the order by document; Chave2 settles
        // ties in both.
        ordem = QStringLiteral("CAReceber.Vencimento, CAReceber.Chave2");
        break;
    case ListaCliente::RecebidosCompleto:
        // Titles merged into a unified title stay out; the unified one ("UN") stays.
        sql += QStringLiteral(
            "AND CAReceber.Recebimento >= ? AND CAReceber.Recebimento <= ? "
            "AND (CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CD')) "
            "AND NOT ((CAReceber.Origem IS NULL OR CAReceber.Origem <> 'UN') AND CAReceber.Unificado IS NOT NULL) ");
        valores << ini << fim;
        break;
    }
    const QDate dia = p.hoje;
    // The names of the extra columns follow the order of the list the callback returns; changing
    // one without the other puts values under the wrong name.
    report::MemoryDataSource m(titulos::Campos(
        colunasPosCliente(), {QStringLiteral("Atraso"), QStringLiteral("Atualizado"), QStringLiteral("AtrasoRecebido"),
                              QStringLiteral("AtrasoPositivo"), QStringLiteral("ValorPP"), QStringLiteral("AtrasoExibido")}));
    core::ComandoSQL cmd(kSelectPosCliente);
    // The whole condition goes in as one named clause, so its values must be given together and in
    // the order of their marks.
    cmd.condicao(QStringLiteral("fixos"), sql);
    cmd.usar(QStringLiteral("fixos"), valores);
    cmd.ordem(QStringLiteral("o"), ordem);
    cmd.ordenar(QStringLiteral("o"));
    const bool recebida = lista == ListaCliente::Recebidos || lista == ListaCliente::RecebidosCompleto;
    const bool soPositivo = lista == ListaCliente::RecebidosCompleto;
    titulos::Ler(banco, cmd, colunasPosCliente(), m, [dia, taxa, recebida, soPositivo](const QVariantMap& l) {
        const QDate venc = l.value(QStringLiteral("Vencimento")).toDate();
        const QDate receb = l.value(QStringLiteral("Recebimento")).toDate();
        const Currency valor = l.value(QStringLiteral("Valor")).value<Currency>();
        // A title not yet due would give a negative count; it is held at 0, so the interest below
        // is computed on no delay.
        const int atraso = std::max(titulos::Atraso(venc, dia), 0);
        // Signed days from due date to receipt: due on the 10th and received on the 7th gives -3,
        // received on the 15th gives 5. Without both dates the column is null.
        const QVariant recebido = venc.isValid() && receb.isValid() ? QVariant(int(venc.daysTo(receb))) : QVariant();
        // A delay of 5 stays 5; 0, -3 and null all become an empty text, which prints blank.
        const QVariant positivo = recebido.isValid() && recebido.toInt() > 0 ? recebido : QVariant(QString());
        // The last value picks the delay a layout shows: the open lists take the days late as of
        // today, Recebidos the signed delay and RecebidosCompleto just the positive one.
        return QVariantList{atraso, QVariant::fromValue(titulos::ValorComJuros(atraso, taxa, valor, true)), recebido,
                            positivo, titulos::SimNao(l.value(QStringLiteral("PP"))),
                            !recebida ? QVariant(atraso) : soPositivo ? positivo : recebido};
    });
    return m;
}

// Early receipts pull the average down: delays of 10, -4 and 0 give 6 / 3 = 2. A row with a null
// delay adds 0 but is still counted. The loop moves the source's cursor and leaves it at the end.
std::optional<double> MediaAtraso(report::MemoryDataSource& recebidos)
{
    int n = 0;
    double soma = 0;
    for (recebidos.first(); !recebidos.eof(); recebidos.next()) {
        soma += recebidos.value(QStringLiteral("AtrasoRecebido")).toDouble();
        ++n;
    }
    // Besides avoiding a division by zero, this keeps "nothing received" apart from an average of
    // 0.
    if (n == 0) return std::nullopt;
    return soma / n;
}

namespace {

// Shared by the two lookups below, which differ in the column compared. Several clients may have
// the same name; the order by code makes the choice among them stable.
std::optional<Cliente> lerClientePos(db::Database& banco, const QString& coluna, const QString& valor)
{
    // `coluna` is one of two fixed names.
    db::sql::Statement s = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, Cad_Clientes.Fone, Cad_Clientes.Banco2, "
                       "Cad_Clientes.RefPessoal1, Cad_Clientes.RefPessoal2, Cad_Clientes.AG2, Cad_Clientes.Endereco, "
                       "Cad_Clientes.Cidade, Cad_Clientes.Bairro, Cad_Clientes.UF, Cad_Clientes.Taxa, Cad_Vendedor.Nome AS NomeVendedor FROM Cad_Clientes "
                       "LEFT JOIN Cad_Vendedor ON Cad_Vendedor.Vendedor = Cad_Clientes.Vendedor "
                       "WHERE Cad_Clientes.%1 = ? ORDER BY Cad_Clientes.Cliente")
            .arg(coluna == QLatin1String("Nome") ? QStringLiteral("Nome") : QStringLiteral("Cliente")),
        {valor});
    // A false next() can mean no row or a failed fetch, so the statement is checked before the
    // client is reported as not found.
    if (!s->next()) {
        db::sql::checkFetch(*s);
        return std::nullopt;
    }
    Cliente c;
    c.codigo = textoPos(s->value(0));
    c.nome = textoPos(s->value(1));
    c.fone = textoPos(s->value(2));
    // Values are read by position: 3 to 6 fill cobranca, 7 to 10 endereco, then come 11 for the
    // rate and 12 for the seller. A column inserted in the SELECT shifts all that follow it.
    for (int i = 0; i < 4; ++i) c.cobranca[i] = textoPos(s->value(3 + i));
    for (int i = 0; i < 4; ++i) c.endereco[i] = textoPos(s->value(7 + i));
    c.taxa = s->value(11).toDouble();
    c.vendedor = textoPos(s->value(12));
    return c;
}

}

std::optional<Cliente> LerClientePorCodigo(db::Database& banco, const QString& codigo)
{
    return lerClientePos(banco, QStringLiteral("Cliente"), codigo);
}

std::optional<Cliente> LerClientePorNome(db::Database& banco, const QString& nome)
{
    return lerClientePos(banco, QStringLiteral("Nome"), nome);
}

// Names are returned untrimmed, as stored, so that a chosen one matches the equality test of
// LerClientePorNome. Clients sharing a name appear once each.
QStringList NomesClientes(db::Database& banco)
{
    QStringList r;
    db::sql::Statement s = db::sql::exec(banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Nome IS NOT NULL ORDER BY Nome"));
    while (s->next()) r << s->value(0).toString();
    db::sql::checkFetch(*s);
    return r;
}

// Due on 10 May and paid on 13 May gives 3; unpaid with today at 9 May gives -1, raised to 0. A
// title without due date is never late.
int AtrasoFornecedor(const QDate& vencimento, const QDate& pagamento, const QDate& hoje)
{
    if (!vencimento.isValid()) return 0;
    const QDate fim = pagamento.isValid() ? pagamento : hoje;
    return std::max<qint64>(vencimento.daysTo(fim), 0);
}

report::MemoryDataSource LerFornecedor(db::Database& banco, ListaFornecedor lista, const QString& fornecedor,
                                       const Periodo& p)
{
    const QVariant ini = titulos::DataSQL(banco, p.inicio);
    const QVariant fim = titulos::DataSQL(banco, p.fim);
    // Every case must leave exactly two marks, the start and then the end of the period, because
    // one value list is bound for all three.
    QString condicoes;
    switch (lista) {
    case ListaFornecedor::Abertos:
        condicoes = QStringLiteral("CAPagar.Vencimento >= ? AND CAPagar.Vencimento <= ? AND CAPagar.Pagamento IS NULL");
        break;
    case ListaFornecedor::Pagos:
        // The null test keeps paid titles without origin, which the complete list below leaves
        // out.
        condicoes = QStringLiteral("CAPagar.Pagamento >= ? AND CAPagar.Pagamento <= ? "
                                   "AND (CAPagar.Origem IS NULL OR CAPagar.Origem NOT IN ('UA', 'PA'))");
        break;
    case ListaFornecedor::PagosCompleto:
        // Here a title without origin stays out.
        condicoes = QStringLiteral("CAPagar.Pagamento >= ? AND CAPagar.Pagamento <= ? AND CAPagar.Origem NOT IN ('UA', 'PA')");
        break;
    }
    core::ComandoSQL cmd(kSelectPosFornecedor);
    cmd.condicao(QStringLiteral("fixos"), QStringLiteral("CAPagar.Fornecedor = ? AND CAPagar.Cancelado = 'F' AND ") + condicoes);
    cmd.usar(QStringLiteral("fixos"), {fornecedor, ini, fim});
    cmd.ordem(QStringLiteral("o"), QStringLiteral("CAPagar.Vencimento, CAPagar.Chave2"));
    cmd.ordenar(QStringLiteral("o"));
    report::MemoryDataSource m(
        titulos::Campos(colunasPosFornecedor(), {QStringLiteral("Pedido"), QStringLiteral("Atraso"), QStringLiteral("Total")}));
    // The running total lives outside the callback, behind a shared pointer, so that it carries
    // over from row to row even if the callback is copied. Values of 100, 50 and 25 give totals of
    // 100, 150 and 175, in the order of the command.
    auto total = std::make_shared<Currency>();
    const QDate hoje = p.hoje;
    titulos::Ler(banco, cmd, colunasPosFornecedor(), m, [total, hoje](const QVariantMap& l) {
        *total += l.value(QStringLiteral("Valor")).value<Currency>();
        // Pedido is left empty for each row; it holds the first place because the extra columns
        // are matched by position.
        return QVariantList{QString(),
                            AtrasoFornecedor(l.value(QStringLiteral("Vencimento")).toDate(),
                                             l.value(QStringLiteral("Pagamento")).toDate(), hoje),
                            QVariant::fromValue(*total)};
    });
    return m;
}

// Asks for Transportador 'F' first and 'T' after, so a supplier wins over a carrier of the same
// name. Among equals the lowest code is taken.
QString CodigoFornecedor(db::Database& banco, const QString& razaoSocial)
{
    for (const char* t : {"F", "T"}) {
        db::sql::Statement s = db::sql::exec(banco,
                                   QStringLiteral("SELECT Fornecedor FROM Cad_Fornecedores WHERE RazaoSocial = ? "
                                                  "AND Transportador = ? ORDER BY Fornecedor"),
                                   {razaoSocial, QString::fromLatin1(t)});
        if (s->next()) return textoPos(s->value(0));
        db::sql::checkFetch(*s);
    }
    return {};
}

// The result is two sorted runs, not one sorted list, and a name registered under both marks
// appears in each.
QStringList NomesFornecedores(db::Database& banco)
{
    QStringList r;
    for (const char* t : {"F", "T"}) {
        db::sql::Statement s = db::sql::exec(banco,
                                   QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Transportador = ? "
                                                  "AND RazaoSocial IS NOT NULL ORDER BY RazaoSocial"),
                                   {QString::fromLatin1(t)});
        while (s->next()) r << s->value(0).toString();
        db::sql::checkFetch(*s);
    }
    return r;
}

}
