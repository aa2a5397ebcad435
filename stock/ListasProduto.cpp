/*
 * Builds the drill-down lists of one product as plain rows of values, ready for a grid.
 * DefinicaoDe holds the window name, caption and columns of each list; Linhas picks the SQL for
 * the list, binds the product and converts each field by the type its column declares. The fields
 * of a SELECT and the columns of its definition are matched by position, so both must change
 * together. The lots list takes another path: linhasLotes joins stock balances and the lot
 * register in memory and returns finished rows.
 */
#include "stock/ListasProduto.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"

#include <QHash>
#include <algorithm>

namespace listasproduto {

namespace {

using FT = db::FieldType;

Coluna col(const char* campo, const char* titulo, FT tipo, int largura)
{
    // The literals hold accented Portuguese titles, so they are decoded as UTF-8 explicitly.
    return {QString::fromUtf8(campo), QString::fromUtf8(titulo), tipo, largura};
}

// The row value of Part's stock movements without the exit sign change.
QString faturaLP() { return QStringLiteral("SUM(%1 * -1)").arg(estoque::ExpressaoValorVenda(false, QStringLiteral("Estoque"))); }

// The lots of the product's stock per storage place (empty when none), with
// the register's expiry: the expiry unknown first, then the earliest, then
// by lot.
QList<QVariantList> linhasLotes(db::Database& banco, const QString& produto, const QDate& hoje)
{
    // Keyed by the lot text as it is stored, because the lookups below use the balance's lot text
    // untrimmed as well. Trimming waits until the row is built.
    QHash<QString, QDateTime> validade;
    {
        db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Lote, Validade FROM Lotes WHERE Produto = ?"), {produto});
        while (q->next())
            validade.insert(q->value(0).toString(), db::sql::fromDb(banco.backend(), FT::DateTime, q->value(1)).toDateTime());
        // The loop ends the same way at the last row and on a broken fetch, so the check has to
        // follow it.
        db::sql::checkFetch(*q);
    }
    QList<estoque::SaldoLote> lotes = estoque::SaldosPorLote(banco, produto, estoque::LimiteListaLotes);
    // The sort is stable: lots with the same expiry keep the order in which SaldosPorLote returned
    // them, and the comparison itself never looks at the lot.
    std::stable_sort(lotes.begin(), lotes.end(), [&validade](const estoque::SaldoLote& a, const estoque::SaldoLote& b) {
        const QDateTime va = validade.value(a.lote), vb = validade.value(b.lote);
        // A lot missing from the register and one registered without an expiry both give an
        // invalid date here, so both go to the top. LotesParaConsumo does the reverse and puts
        // undated lots last.
        if (va.isValid() != vb.isValid()) return !va.isValid();
        return va < vb;
    });
    QList<QVariantList> r;
    for (const estoque::SaldoLote& l : lotes) {
        const QDateTime v = validade.value(l.lote);
        // Whole days from today to the expiry; 0 when it is not ahead.
        const qint64 dias = v.isValid() ? hoje.daysTo(v.date()) : 0;
        // The values follow the column order of the lots definition. An expiry 15 days ahead gives
        // 15 in the last column; one 9 days past gives -9 and is shown as 0, the same as a lot
        // without an expiry.
        r.append({l.lote.trimmed(), l.armazenamento.trimmed(), v.isValid() ? QVariant(v.date()) : QVariant(),
                  l.saldo.quantidade, qlonglong(dias > 0 ? dias : 0)});
    }
    return r;
}

}

const Definicao& DefinicaoDe(Lista l)
{
    // Built once, on the first call; callers get a reference into this list, which stays valid
    // until the program ends. The entries must stand in the order of the enum Lista.
    static const QList<Definicao> defs = {
        {QStringLiteral("TFListaClientesConsignacao"), QStringLiteral("Reservas"),
         {col("Cliente", "Código", FT::Text, 60), col("Nome", "Nome", FT::Text, 200),
          col("Documento", "Documento", FT::Text, 80), col("Emissao", "Emissão", FT::Date, 88),
          col("Entrega", "Entrega", FT::Date, 88), col("Qtd", "Qtd.", FT::Float, 70), col("Lote", "Lote", FT::Text, 80),
          col("Validade", "Validade", FT::Date, 88), col("Observacoes", "Observação", FT::Text, 200)}},
        {QStringLiteral("TFListaVendasProduto"), QStringLiteral("Vendas por produto"),
         {col("Data", "Data", FT::Date, 88), col("Documento", "Documento", FT::Text, 80),
          col("Pedido", "Pre venda", FT::Text, 70), col("Nome", "Nome do cliente", FT::Text, 220),
          col("Qtd", "Qtd", FT::Float, 70), col("Fatura", "Fatura", FT::Money, 90)}},
        {QStringLiteral("TFListaLotes"), QStringLiteral("Lista de lotes"),
         {col("Lote", "Lote", FT::Text, 100), col("Armazem", "Armazem", FT::Text, 110),
          col("Validade", "Validade", FT::Date, 88), col("Qtd", "Qtd.", FT::Float, 70), col("Dias", "Dias", FT::Integer, 50)}},
        {QStringLiteral("TFListaProducoes"), QStringLiteral("Produção"),
         {col("Data", "Data", FT::Date, 88), col("Documento", "Documento", FT::Text, 90),
          col("Quantidade", "Quantidade", FT::Float, 90)}},
        {QStringLiteral("TFListaComprasProduto"), QStringLiteral("Compras por produto"),
         {col("Data", "Data", FT::Date, 88), col("Documento", "Documento", FT::Text, 80),
          col("Pedido", "Pre venda", FT::Text, 70), col("Nome", "Nome do cliente", FT::Text, 220),
          col("Qtd", "Qtd", FT::Float, 70), col("Fatura", "Fatura", FT::Money, 90)}},
        {QStringLiteral("TFPedidosPendentes"), QStringLiteral("Pedidos pendentes"),
         {col("Fornecedor", "Código", FT::Text, 60), col("Nome", "Nome", FT::Text, 200),
          col("Documento", "Documento", FT::Text, 80), col("Emissao", "Emissão", FT::Date, 88),
          col("DataEntrega", "Entrega", FT::Date, 88), col("Qtd", "Qtd.", FT::Float, 70), col("Lote", "Lote", FT::Text, 80),
          col("Observacoes", "Observação", FT::Text, 200)}},
    };
    // The enum value is the index: Reservas is 0, Lotes is 2, PedidosPendentes is 5. A value added
    // to the enum needs its entry at the same place above.
    return defs.at(int(l));
}

// Only the lots list uses `hoje` and only the reservations use `recentesPrimeiro`; the other lists
// ignore both.
QList<QVariantList> Linhas(db::Database& banco, Lista l, const QString& produto, const QDate& hoje, bool recentesPrimeiro)
{
    const QString saida2 = estoque::TipoGravado(estoque::tipo::Saida2);
    const QString entrada = estoque::TipoGravado(estoque::tipo::Entrada);
    QString sql;
    QVariantList v;
    switch (l) {
    case Lista::Reservas:
        // Reservations are stored as negative quantities, so the filter takes those below zero and
        // the SELECT turns the sign: -5 is shown as 5. Client and lot register are outer joins, so
        // a reservation without either still appears. DESC reaches only the date; within one day
        // Chave2 stays ascending.
        sql = QStringLiteral(
                  "SELECT Pedidos.Cliente, Cad_Clientes.Nome, Pedidos.Documento, Pedidos.Emissao, Pedidos.Entrega, "
                  "MovimentoPedidos.Quantidade * -1, MovimentoPedidos.Lote, Lotes.Validade, Pedidos.Observacoes "
                  "FROM MovimentoPedidos "
                  "INNER JOIN Pedidos ON Pedidos.Chave = MovimentoPedidos.Chave1 "
                  "LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = Pedidos.Cliente "
                  "LEFT JOIN Lotes ON Lotes.Lote = MovimentoPedidos.Lote AND Lotes.Produto = MovimentoPedidos.Produto "
                  "WHERE MovimentoPedidos.Produto = ? AND MovimentoPedidos.Tipo <> ? AND MovimentoPedidos.Cancelado = 'F' "
                  "AND MovimentoPedidos.Quantidade < 0 ORDER BY MovimentoPedidos.Data%1, MovimentoPedidos.Chave2")
                  .arg(recentesPrimeiro ? QStringLiteral(" DESC") : QString());
        v = {produto, entrada};
        break;
    case Lista::Vendas:
        // Movements are summed per sale, date and document: two lines of 3 and 2 in the same
        // document become one row of 5. The inner join drops stock movements that have no row in
        // Vendas.
        sql = QStringLiteral(
                  "SELECT Estoque.Data, Estoque.Documento, Vendas.Pedido, Cad_Clientes.Nome, SUM(Estoque.Quantidade), %1 "
                  "FROM Estoque INNER JOIN Vendas ON Vendas.Chave = Estoque.Chave1 "
                  "LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = Vendas.Cliente "
                  "WHERE Estoque.Produto = ? AND Estoque.Tipo = ? AND Estoque.Cancelado = 'F' "
                  "GROUP BY Vendas.Pedido, Estoque.Data, Estoque.Documento, Vendas.Cliente, Cad_Clientes.Nome "
                  "ORDER BY Estoque.Data, Estoque.Documento DESC")
                  .arg(faturaLP());
        v = {produto, saida2};
        break;
    case Lista::Lotes:
        // These rows are already typed and trimmed, so they skip the conversion below.
        return linhasLotes(banco, produto, hoje);
    case Lista::Producoes:
        // An order counts as open while Final is empty. LiberarProdutoAcabado fills Final, which
        // takes the order off this list.
        sql = QStringLiteral("SELECT Data, Documento, SUM(Quantidade) FROM Producao "
                             "WHERE Formula = ? AND Cancelamento IS NULL AND Final IS NULL "
                             "GROUP BY Data, Documento ORDER BY Data, Documento");
        v = {produto};
        break;
    case Lista::Compras:
        // The test on Compras.Cancelado belongs to the join, not to the WHERE: a movement whose
        // purchase is cancelled or missing still gives a row, only without its Pedido. Moved to
        // the WHERE, it would no longer act on the join alone.
        sql = QStringLiteral(
                  "SELECT Estoque.Data, Estoque.Documento, Compras.Pedido, Cad_Fornecedores.RazaoSocial, "
                  "SUM(Estoque.Quantidade), %1 "
                  "FROM Estoque LEFT JOIN Compras ON Compras.Chave = Estoque.Chave1 AND Compras.Cancelado IS NULL "
                  "LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = Estoque.Cliente "
                  "WHERE Estoque.Produto = ? AND Estoque.Tipo = ? AND Estoque.Cancelado = 'F' "
                  "GROUP BY Compras.Pedido, Estoque.Data, Estoque.Documento, Estoque.Cliente, Cad_Fornecedores.RazaoSocial "
                  "ORDER BY Estoque.Data, Estoque.Documento DESC")
                  .arg(faturaLP());
        v = {produto, entrada};
        break;
    case Lista::PedidosPendentes:
        // The supplier order is found by its document number here, while the reservations join on
        // the key Chave1.
        sql = QStringLiteral(
            "SELECT PedidoCompras.Fornecedor, Cad_Fornecedores.RazaoSocial, MovimentoPedidos.Documento, "
            "PedidoCompras.Emissao, PedidoCompras.DataEntrega, MovimentoPedidos.Quantidade, MovimentoPedidos.Lote, "
            "PedidoCompras.Observacoes FROM MovimentoPedidos "
            "INNER JOIN PedidoCompras ON PedidoCompras.Documento = MovimentoPedidos.Documento "
            "LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = PedidoCompras.Fornecedor "
            "WHERE MovimentoPedidos.Produto = ? AND MovimentoPedidos.Tipo = ? AND MovimentoPedidos.Cancelado = 'F' "
            "ORDER BY MovimentoPedidos.Data, MovimentoPedidos.Chave2");
        v = {produto, entrada};
        break;
    }
    const Definicao& d = DefinicaoDe(l);
    const db::Backend b = banco.backend();
    QList<QVariantList> r;
    db::sql::Statement q = db::sql::exec(banco, sql, v);
    while (q->next()) {
        QVariantList linha;
        // The definition drives the loop, so the SELECT must supply a field for each column, in
        // the same order.
        for (int i = 0; i < d.colunas.size(); ++i) {
            const FT t = d.colunas.at(i).tipo;
            const QVariant bruto = q->value(i);
            if (t == FT::Date) {
                // Read as date and time first, then cut to the day. A null or unreadable date
                // becomes an empty value, so the cell stays blank.
                const QDateTime dt = db::sql::fromDb(b, FT::DateTime, bruto).toDateTime();
                linha << (dt.isValid() ? QVariant(dt.date()) : QVariant());
            } else if (t == FT::Text) {
                // Null stays null instead of turning into an empty text; other texts lose their
                // padding.
                linha << (bruto.isNull() ? QVariant() : QVariant(bruto.toString().trimmed()));
            } else {
                linha << db::sql::fromDb(b, t, bruto);
            }
        }
        r.append(linha);
    }
    db::sql::checkFetch(*q);
    return r;
}

}
