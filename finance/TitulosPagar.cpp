/*
 * Reads payable titles, or the instalments of purchase orders, into a memory source for the report
 * order asked for. Ler turns the order's name into a fixed condition, a period column and a sort,
 * builds the statement with selectCAP and adds the bound period and filters; the order Pedidos
 * goes to lerPedidos, which has tables and columns of its own. Acompanhamentos separately fetches
 * the follow-up notes of given titles.
 */
#include "finance/TitulosPagar.h"

#include "platform/db/Sql.h"

namespace finance::titulospagar {

namespace {

using titulos::Coluna;

const QList<Coluna>& colunasCAP()
{
    // Names and order follow the select list of selectCAP, aliases included; change the two
    // together.
    static const QList<Coluna> c{titulos::Inteiro("Chave2"),  titulos::Texto("Fornecedor"), titulos::Texto("RazaoSocial"),
                                 titulos::Texto("UF"),        titulos::Data("Emissao"),     titulos::Data("Vencimento"),
                                 titulos::Data("Pagamento"),  titulos::Texto("Documento"),  titulos::Texto("Documento2"),
                                 titulos::Dinheiro("Valor"),  titulos::Texto("Tipo"),       titulos::Texto("Cheque"),
                                 titulos::Texto("ER"),        titulos::Texto("TpRecebimento"), titulos::Texto("Sigla"),
                                 titulos::Texto("DescricaoPlanoContas")};
    return c;
}

// The select list and joins of the titles; `erCompra`: the flag comes
// from the purchase that created the title instead of the title itself;
// `tipoConhecido`: only titles whose payment method exists.
QString selectCAP(bool erCompra, bool tipoConhecido, bool porDia)
{
    // The left joins keep titles whose supplier, account or purchase is not found, with those
    // columns NULL. With erCompra a title without a purchase therefore has a NULL flag. The join
    // to Datas limits titles to issue days listed there, and needs the Execucao condition set in
    // Ler to pick the days of one run.
    QString s = QStringLiteral(
        "SELECT CAPagar.Chave2, CAPagar.Fornecedor, Cad_Fornecedores.RazaoSocial, Cad_Fornecedores.UF, "
        "CAPagar.Emissao, CAPagar.Vencimento, CAPagar.Pagamento, CAPagar.Documento, CAPagar.Documento2, "
        "CAPagar.Valor, CAPagar.Tipo, CAPagar.Cheque, %1 AS ER, Cad_Faturadores.Descricao AS TpRecebimento, "
        "Cad_Faturadores.Sigla, Despesas.Descricao AS DescricaoPlanoContas "
        "FROM CAPagar %2 "
        "LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = CAPagar.Fornecedor "
        "%3 JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAPagar.Tipo "
        "LEFT JOIN Despesas ON Despesas.Despesa = CAPagar.PlanoContas "
        "LEFT JOIN Compras ON Compras.Chave = CAPagar.Chave ")
        .arg(erCompra ? QStringLiteral("Compras.ER") : QStringLiteral("CAPagar.ER"),
             porDia ? QStringLiteral("INNER JOIN Datas ON Datas.Data = CAPagar.Emissao") : QString(),
             tipoConhecido ? QStringLiteral("INNER") : QStringLiteral("LEFT"));
    return s;
}

// The column may be NULL, and COALESCE counts such a title as not cancelled. The plain Cancelado =
// 'F' used by the orders Vencimento and Emissao leaves it out.
const QString kNaoCancelado = QStringLiteral("COALESCE(CAPagar.Cancelado, 'F') <> 'T'");
// NULL NOT IN (...) is not true in SQL, so without the IS NULL test titles with no origin would
// vanish.
const QString kSemPAUA = QStringLiteral("(CAPagar.Origem IS NULL OR CAPagar.Origem NOT IN ('PA', 'UA'))");

void periodoCAP(db::Database& banco, core::ComandoSQL& c, const QString& coluna, const Filtros& f)
{
    // Both ends belong to the period, so equal dates select a single day.
    c.usar({coluna, core::Operador::MaiorOuIgual, titulos::DataSQL(banco, f.inicio)});
    c.usar({coluna, core::Operador::MenorOuIgual, titulos::DataSQL(banco, f.fim)});
}

void restricoesCAP(core::ComandoSQL& c, const Filtros& f, const QString& colunaTipo)
{
    // An empty filter adds no condition. A filter on UF or Sigla also drops rows whose supplier or
    // payment method was not found by the left join, as their column is NULL.
    if (!f.tipo.isEmpty()) c.usar({colunaTipo, core::Operador::Igual, f.tipo});
    if (!f.uf.isEmpty()) c.usar({QStringLiteral("Cad_Fornecedores.UF"), core::Operador::Igual, f.uf});
    if (!f.sigla.isEmpty()) c.usar({QStringLiteral("Cad_Faturadores.Sigla"), core::Operador::Igual, f.sigla});
}

report::MemoryDataSource lerPedidos(db::Database& banco, const Filtros& f)
{
    const QList<Coluna> colunas{titulos::Texto("Chave"),     titulos::Data("Vencimento"),  titulos::Dinheiro("Valor"),
                                titulos::Texto("Documento"), titulos::Data("Emissao"),     titulos::Texto("RazaoSocial"),
                                titulos::Texto("UF"),        titulos::Texto("DescricaoRecebimento"),
                                titulos::Texto("Sigla")};
    // An order counts as live while its Cancelado is NULL, a different test from the one on
    // titles.
    core::ComandoSQL c(QStringLiteral(
        "SELECT CAPPedidos.Chave, CAPPedidos.Vencimento, CAPPedidos.Valor, PedidoCompras.Documento, "
        "PedidoCompras.Emissao, Cad_Fornecedores.RazaoSocial, Cad_Fornecedores.UF, "
        "Cad_Faturadores.Descricao AS DescricaoRecebimento, Cad_Faturadores.Sigla "
        "FROM CAPPedidos INNER JOIN PedidoCompras ON PedidoCompras.Chave = CAPPedidos.Chave "
        "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = PedidoCompras.TpRecebimento "
        "LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = PedidoCompras.Fornecedor "
        "WHERE PedidoCompras.Cancelado IS NULL"));
    // The key closes the sort so that instalments with the same due date and supplier come out in
    // a fixed order.
    c.ordem(QStringLiteral("v"), QStringLiteral("CAPPedidos.Vencimento, Cad_Fornecedores.RazaoSocial, CAPPedidos.Chave2"));
    c.ordenar(QStringLiteral("v"));
    periodoCAP(banco, c, QStringLiteral("CAPPedidos.Vencimento"), f);
    // Orders carry their payment method in `TpRecebimento`.
    restricoesCAP(c, f, QStringLiteral("PedidoCompras.TpRecebimento"));
    report::MemoryDataSource m(titulos::Campos(colunas));
    titulos::Ler(banco, c, colunas, m);
    return m;
}

}

QStringList Ordens() { return {Emissao, Fornecedor, Pagamento, PagamentoFornecedor, Pedidos, Total, Vencimento, Continuo}; }

bool Restringe(const QString& ordem)
{
    // These orders take the payment method, UF and Sigla filters; the others ignore them even when
    // filled. Pedidos is listed for callers, because Ler leaves before asking and lerPedidos
    // applies the filters itself.
    return ordem == Vencimento || ordem == Fornecedor || ordem == Pagamento || ordem == Pedidos;
}

int AtrasoPagamento(const QDate& vencimento, const QDate& pagamento, bool comSinal)
{
    // A missing date gives no delay. Due on 10 March and paid on 13 March gives 3; paid on 8 March
    // gives -2 with comSinal and 0 without.
    if (!pagamento.isValid() || !vencimento.isValid()) return 0;
    const int dias = int(vencimento.daysTo(pagamento));
    return comSinal ? dias : std::max(dias, 0);
}

report::MemoryDataSource Ler(db::Database& banco, const QString& ordem, const Filtros& f)
{
    if (ordem == Pedidos) return lerPedidos(banco, f);
    // Only the order by due date shows the title's own ER; the others take it from the purchase.
    const bool erCompra = ordem != Vencimento;
    const bool tipoConhecido = ordem == Continuo || ordem == Emissao;
    const bool porDia = ordem == Emissao;
    QString fixo;
    QString colunaPeriodo = QStringLiteral("CAPagar.Vencimento");
    QString ordenacao;
    if (ordem == Vencimento) {
        fixo = QStringLiteral("CAPagar.Pagamento IS NULL AND CAPagar.Cancelado = 'F'");
        ordenacao = QStringLiteral("CAPagar.Vencimento, Cad_Fornecedores.RazaoSocial, CAPagar.Chave2");
    } else if (ordem == Fornecedor) {
        fixo = QStringLiteral("CAPagar.Pagamento IS NULL AND ") + kNaoCancelado;
        ordenacao = QStringLiteral("Cad_Fornecedores.RazaoSocial, CAPagar.Vencimento, CAPagar.Chave2");
    } else if (ordem == Continuo) {
        fixo = QStringLiteral("CAPagar.Pagamento IS NULL AND ") + kNaoCancelado;
        ordenacao = QStringLiteral("CAPagar.Vencimento, CAPagar.Chave2");
    } else if (ordem == Total) {
        fixo = kNaoCancelado;
        ordenacao = QStringLiteral("CAPagar.Vencimento, CAPagar.Pagamento, CAPagar.Chave2");
    } else if (ordem == Emissao) {
        // The marker here is the one value bound with this condition below, and Datas is in the
        // statement only because porDia is true for this same order.
        fixo = QStringLiteral("Datas.Execucao = ? AND CAPagar.Cancelado = 'F' AND ") + kSemPAUA;
        colunaPeriodo = QStringLiteral("CAPagar.Emissao");
        ordenacao = QStringLiteral("CAPagar.Emissao, CAPagar.Pagamento, CAPagar.Chave2");
    } else if (ordem == Pagamento || ordem == PagamentoFornecedor) {
        // Settled titles are selected by payment date, so the period column changes along with the
        // condition.
        fixo = QStringLiteral("CAPagar.Pagamento IS NOT NULL AND ") + kNaoCancelado + QStringLiteral(" AND ") + kSemPAUA;
        colunaPeriodo = QStringLiteral("CAPagar.Pagamento");
        ordenacao = ordem == Pagamento ? QStringLiteral("CAPagar.Pagamento, Cad_Fornecedores.RazaoSocial, CAPagar.Chave2")
                                       : QStringLiteral("Cad_Fornecedores.RazaoSocial, CAPagar.Pagamento, CAPagar.Chave2");
    } else {
        // An unknown order stops here, before any statement is built or run.
        throw db::Error(QStringLiteral("Relatório desconhecido: %1").arg(ordem));
    }
    core::ComandoSQL c(selectCAP(erCompra, tipoConhecido, porDia));
    // The run's number is the first condition, so it takes the first value.
    c.condicao(QStringLiteral("fixo"), fixo);
    // The values must match the markers in the fixed text: one for Emissao, none for the rest.
    c.usar(QStringLiteral("fixo"), porDia ? QVariantList{f.execucao} : QVariantList{});
    c.ordem(QStringLiteral("o"), ordenacao);
    c.ordenar(QStringLiteral("o"));
    periodoCAP(banco, c, colunaPeriodo, f);
    if (Restringe(ordem)) restricoesCAP(c, f, QStringLiteral("CAPagar.Tipo"));

    const bool pago = ordem == Pagamento || ordem == PagamentoFornecedor;
    const bool comSinal = ordem == PagamentoFornecedor;
    // The two extra fields are filled by the function passed to Ler below, which must return its
    // values in this order.
    report::MemoryDataSource m(titulos::Campos(colunasCAP(), {QStringLiteral("ValorER"), QStringLiteral("Atraso")}));
    titulos::Ler(banco, c, colunasCAP(), m, [pago, comSinal](const QVariantMap& l) {
        // Titles of the open orders and of Total get 0, even when Total lists one that was paid
        // late.
        const int atraso =
            pago ? AtrasoPagamento(l.value(QStringLiteral("Vencimento")).toDate(), l.value(QStringLiteral("Pagamento")).toDate(), comSinal)
                 : 0;
        return QVariantList{titulos::SimNao(l.value(QStringLiteral("ER"))), atraso};
    });
    return m;
}

QHash<qint64, QList<QPair<QDateTime, QString>>> Acompanhamentos(db::Database& banco, const QList<qint64>& titulos)
{
    QHash<qint64, QList<QPair<QDateTime, QString>>> r;
    const db::Backend b = banco.backend();
    // A fixed number of markers per statement, whatever the number of titles.
    constexpr int kLote = 100;
    // With 250 titles the batches hold 100, 100 and 50, as mid stops at the end of the list; an
    // empty list runs no statement. Each key should come once: repeated in two batches, its notes
    // would be appended twice.
    for (int i = 0; i < titulos.size(); i += kLote) {
        const QList<qint64> lote = titulos.mid(i, kLote);
        QStringList marcas;
        QVariantList valores;
        for (qint64 k : lote) {
            marcas << QStringLiteral("?");
            valores << k;
        }
        // Sorting by date and then key within each title lets the loop append notes already in
        // order. A title without notes gets no entry in the result.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT Chave1, Data, Historico FROM AcompanhamentoCAP WHERE Chave1 IN (%1) ORDER BY Chave1, Data, Chave2")
                .arg(marcas.join(QStringLiteral(", "))),
            valores);
        while (q->next())
            r[q->value(0).toLongLong()].append(
                {db::sql::fromDb(b, db::FieldType::DateTime, q->value(1)).toDateTime(), q->value(2).toString()});
        // Checked per batch, so a failed fetch is not taken for the end of that batch's notes.
        db::sql::checkFetch(*q);
    }
    return r;
}

}
