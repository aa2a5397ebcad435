/*
 * Builds and runs the query behind a receivables list and turns its rows into the fields a layout
 * prints. Ler picks the joins, fixed condition, period column and sort order from the list name,
 * then adds the restrictions that Restricoes allows for that list. The statement goes to
 * titulos::Ler, which hands each row back to a lambda here for the delay, interest and display
 * texts. Column list, SELECT and computed names are tied by position, so they change together. The
 * complete and total lists also need the run's days in Datas before Ler is called.
 */
#include "finance/TitulosReceber.h"

namespace finance::titulosreceber {

namespace {

using titulos::Coluna;

// The order must be that of the SELECT in selectCAR: titulos::Ler takes result column i for entry
// i and uses the name only as a key. A column added or moved in one place alone puts values under
// the wrong names and types.
const QList<Coluna>& colunasCAR()
{
    static const QList<Coluna> c{
        titulos::Inteiro("Chave2"),      titulos::Texto("Chave"),       titulos::Texto("Cliente"),
        titulos::Texto("Nome"),          titulos::Texto("Fone"),        titulos::Texto("Contato"),
        titulos::Real("Taxa"),           titulos::Data("Emissao"),      titulos::Data("Vencimento"),
        titulos::Data("Recebimento"),    titulos::Texto("Documento"),   titulos::Dinheiro("Valor"),
        titulos::Texto("Cheque"),        titulos::Texto("PP"),          titulos::Texto("Origem"),
        titulos::Texto("NossoNumero"),   titulos::Texto("ObservacaoBaixa"), titulos::Texto("DescricaoRecebimento"),
        titulos::Texto("Sigla"),         titulos::Texto("DescricaoPortador"), titulos::Texto("Pedido"),
        titulos::Dinheiro("ICMSubstValor"), titulos::Texto("NomeVendedor")};
    return c;
}

// `internos`: the client, payment method and document must exist (the
// issue-date list); `tipoConhecido`: the payment method must exist.
QString selectCAR(bool internos, bool tipoConhecido, bool porDia)
{
    // An inner join drops a title whose payment method is not on file; a left join keeps it with
    // NULL description and acronym. Since internos demands the method too, tipoConhecido matters
    // only when internos is false.
    const QString juncaoTipo = internos || tipoConhecido ? QStringLiteral("INNER") : QStringLiteral("LEFT");
    const QString juncao = internos ? QStringLiteral("INNER") : QStringLiteral("LEFT");
    // %2 serves both the client and the sale join, so they are strict or lenient together. The
    // join to Datas matches a due date in any run, so the fixed condition must pick one Execucao
    // or titles would repeat.
    return QStringLiteral(
               "SELECT CAReceber.Chave2, CAReceber.Chave, CAReceber.Cliente, Cad_Clientes.Nome, Cad_Clientes.Fone, "
               "Cad_Clientes.Contato, Cad_Clientes.Taxa, CAReceber.Emissao, CAReceber.Vencimento, CAReceber.Recebimento, "
               "CAReceber.Documento, CAReceber.Valor, CAReceber.Cheque, CAReceber.PP, CAReceber.Origem, "
               "CAReceber.NossoNumero, CAReceber.ObservacaoBaixa, Cad_Faturadores.Descricao AS DescricaoRecebimento, "
               "Cad_Faturadores.Sigla, Operacoes.Descricao AS DescricaoPortador, Vendas.Pedido, Vendas.ICMSubstValor, "
               "Cad_Vendedor.Nome AS NomeVendedor "
               "FROM CAReceber %1 "
               "%2 JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
               "%3 JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
               "LEFT JOIN Operacoes ON Operacoes.Operacao = CAReceber.Portador "
               "%2 JOIN Vendas ON Vendas.Chave = CAReceber.Chave "
               "LEFT JOIN Cad_Vendedor ON Cad_Vendedor.Vendedor = Vendas.Vendedor ")
        .arg(porDia ? QStringLiteral("INNER JOIN Datas ON Datas.Data = CAReceber.Vencimento") : QString(), juncao,
             juncaoTipo);
}

// A title with a NULL Cancelado is left out as well, because NULL <> 'T' is not true in SQL.
const QString kAbertoNaoCancelado =
    QStringLiteral("CAReceber.Recebimento IS NULL AND CAReceber.Cancelado <> 'T'");
// The NULL test on Origem keeps titles without an origin, which <> 'FP' alone would drop.
const QString kAbertoCliente = QStringLiteral(
    "CAReceber.Recebimento IS NULL AND CAReceber.DataVendaCredito IS NULL AND CAReceber.Cancelado = 'F' "
    "AND (CAReceber.Origem IS NULL OR CAReceber.Origem <> 'FP')");
// All titles of the run's days on which an open title falls due, whatever
// the restrictions: a day prints when one of its titles passes them.
const QString kDiasComAberto = QStringLiteral(
    "Datas.Execucao = ? AND CAReceber.Cancelado = 'F' AND EXISTS (SELECT 1 FROM CAReceber Aberto "
    "WHERE Aberto.Vencimento = Datas.Data AND Aberto.Recebimento IS NULL AND Aberto.Cancelado <> 'T')");

}

QStringList Ordens() { return {ChequesDevolvidos, Cliente, Emissao, Recebido, Total, Vencimento, Completo, Continuo}; }

// The braces follow the field order of Aplica: grupo, portador, cliente, vendedor, uf. The client
// list thus takes grupo, portador and vendedor, but not cliente or uf. The continuous list and the
// returned cheques match no branch and keep the defaults, grupo and portador.
Aplica Restricoes(const QString& ordem)
{
    Aplica a;
    if (ordem == Vencimento) a = {true, true, true, true, true};
    else if (ordem == Emissao) a = {true, true, true, false, true};
    else if (ordem == Cliente) a = {true, true, false, true, false};
    else if (ordem == Completo || ordem == Total || ordem == Recebido) a = {true, true, false, false, true};
    return a;
}

QString NossoNumeroCurto(const QString& n) { return n.size() > 11 ? n.right(11) : n; }

int AtrasoRecebido(const QDate& vencimento, const QDate& recebimento)
{
    // Due on the 10th and received on the 15th gives 5; received on the 8th gives 0. A missing
    // date also gives 0.
    if (!vencimento.isValid() || !recebimento.isValid() || vencimento >= recebimento) return 0;
    return int(vencimento.daysTo(recebimento));
}

report::MemoryDataSource Ler(db::Database& banco, const QString& ordem, const Filtros& f)
{
    // These defaults are left joins, a period on the due date and sorting by due date; a branch
    // sets only what differs.
    bool internos = false, tipoConhecido = false, porDia = false;
    QString fixo, periodo = QStringLiteral("CAReceber.Vencimento"), ordenacao = QStringLiteral("CAReceber.Vencimento, CAReceber.Documento, CAReceber.Chave2");
    QVariantList valoresFixos;
    if (ordem == Vencimento) {
        fixo = kAbertoNaoCancelado;
    } else if (ordem == Emissao) {
        fixo = kAbertoNaoCancelado;
        internos = true;
        periodo = QStringLiteral("CAReceber.Emissao");
        ordenacao = QStringLiteral("CAReceber.Emissao, CAReceber.Documento, CAReceber.Chave2");
    } else if (ordem == Cliente) {
        fixo = kAbertoCliente;
        ordenacao = QStringLiteral("Cad_Clientes.Nome, CAReceber.Cliente, CAReceber.Vencimento, CAReceber.Documento, CAReceber.Chave2");
    } else if (ordem == Continuo) {
        fixo = kAbertoCliente;
        tipoConhecido = true;
    } else if (ordem == ChequesDevolvidos) {
        fixo = QStringLiteral("CAReceber.Recebimento IS NULL AND CAReceber.Cancelado = 'F' AND CAReceber.Origem = 'CD'");
    } else if (ordem == Completo || ordem == Total) {
        fixo = kDiasComAberto;
        // Fills the one ? in kDiasComAberto. If Datas has no rows for this execucao, the inner
        // join finds nothing and the list is empty.
        valoresFixos = {f.execucao};
        porDia = true;
        // An empty periodo skips both date bounds below, so f.inicio and f.fim have no effect
        // here; the run's days limit the due dates instead.
        periodo.clear();
    } else if (ordem == Recebido) {
        // NOT IN is not true for a NULL Origem, hence the separate NULL test that keeps such
        // titles.
        fixo = QStringLiteral("CAReceber.Recebimento IS NOT NULL AND CAReceber.Cancelado = 'F' AND "
                              "(CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CA', 'UA'))");
        periodo = QStringLiteral("CAReceber.Recebimento");
        ordenacao = f.nf78 ? QStringLiteral("CAReceber.Documento, CAReceber.Recebimento, CAReceber.Chave2")
                           : QStringLiteral("CAReceber.Recebimento, Cad_Faturadores.Descricao, CAReceber.Documento, CAReceber.Chave2");
    } else {
        // Thrown before any SQL runs, so a list added to Ordens also needs a branch here.
        throw db::Error(QStringLiteral("Relatório desconhecido: %1").arg(ordem));
    }
    core::ComandoSQL c(selectCAR(internos, tipoConhecido, porDia));
    c.condicao(QStringLiteral("fixo"), fixo);
    c.usar(QStringLiteral("fixo"), valoresFixos);
    c.ordem(QStringLiteral("o"), ordenacao);
    c.ordenar(QStringLiteral("o"));
    if (!periodo.isEmpty()) {
        c.usar({periodo, core::Operador::MaiorOuIgual, titulos::DataSQL(banco, f.inicio)});
        c.usar({periodo, core::Operador::MenorOuIgual, titulos::DataSQL(banco, f.fim)});
    }
    // A restriction counts only when the list applies it and its value is not empty; a value the
    // list does not apply is ignored without an error.
    const Aplica a = Restricoes(ordem);
    if (a.grupo && !f.grupo.isEmpty()) c.usar({QStringLiteral("Cad_Clientes.Grupo"), core::Operador::Igual, f.grupo});
    if (a.portador && !f.portador.isEmpty())
        c.usar({QStringLiteral("CAReceber.Portador"), core::Operador::Igual, f.portador});
    if (a.cliente && !f.cliente.isEmpty())
        c.usar({QStringLiteral("CAReceber.Cliente"), core::Operador::Igual, f.cliente});
    if (a.vendedor && !f.vendedor.isEmpty()) {
        // Finds the seller in either of the sale's two seller fields, so the same code is bound
        // twice, once for each ?.
        c.condicao(QStringLiteral("vendedor"), QStringLiteral("Vendas.Vendedor = ? OR Vendas.Vendedor2 = ?"));
        c.usar(QStringLiteral("vendedor"), {f.vendedor, f.vendedor});
    }
    if (a.uf && !f.uf.isEmpty()) c.usar({QStringLiteral("Cad_Clientes.UF"), core::Operador::Igual, f.uf});

    const bool dpcd = ordem == Continuo || ordem == ChequesDevolvidos;
    // The lists that total value plus interest per title round it to cents.
    const bool centavos = dpcd || ordem == Completo || ordem == Total;
    const bool recebidoPeloPagamento = ordem == Total;
    const bool recebido = ordem == Recebido;
    const QDate hoje = f.hoje;
    // These names pair by position with the values the lambda returns below; keep both in the same
    // order and number.
    report::MemoryDataSource m(titulos::Campos(
        colunasCAR(), {QStringLiteral("Atraso"), QStringLiteral("Juros"), QStringLiteral("ValorJuros"), QStringLiteral("ValorPP"),
                       QStringLiteral("AtrasoImpresso"), QStringLiteral("JurosAtrasado"), QStringLiteral("NomeImpresso"),
                       QStringLiteral("NossoNumeroImpresso")}));
    titulos::Ler(banco, c, colunasCAR(), m, [=](const QVariantMap& l) {
        const QDate venc = l.value(QStringLiteral("Vencimento")).toDate();
        const QDate receb = l.value(QStringLiteral("Recebimento")).toDate();
        int atraso = titulos::Atraso(venc, hoje);
        // In the total list a received title stops ageing at its receipt: due on the 1st, received
        // on the 6th and printed on the 20th, it is 5 days late, not 19.
        if (recebidoPeloPagamento && receb.isValid()) atraso = int(venc.daysTo(receb));
        const double taxa = l.value(QStringLiteral("Taxa")).toDouble();
        const Currency valor = l.value(QStringLiteral("Valor")).value<Currency>();
        // Juros is zero for a delay of zero or less, so comJuros then equals valor.
        const Currency juros = titulos::Juros(atraso, taxa, valor, centavos);
        const Currency comJuros = valor + juros;
        const QVariant pp = l.value(QStringLiteral("PP"));
        int impresso = atraso;
        // Only the printed delay changes from here on; interest is already computed from atraso. A
        // title due in 5 days has atraso -5 and prints 0 in these two lists, while the received
        // list prints the days from due date to receipt.
        if (dpcd) impresso = std::max(atraso, 0);
        if (recebido) impresso = AtrasoRecebido(venc, receb);
        QString nome = l.value(QStringLiteral("Nome")).toString();
        // The left join gives a NULL name when the title has no client on file, and that reads as
        // an empty string here.
        if (nome.trimmed().isEmpty()) nome = QStringLiteral("Cliente de PDV não identificado");
        return QVariantList{atraso,
                            QVariant::fromValue(juros),
                            QVariant::fromValue(comJuros),
                            dpcd ? titulos::DPCD(pp) : titulos::SimNao(pp),
                            impresso,
                            QVariant::fromValue(atraso > 0 ? comJuros : Currency()),
                            nome,
                            NossoNumeroCurto(l.value(QStringLiteral("NossoNumero")).toString())};
    });
    return m;
}

}
