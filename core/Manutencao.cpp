/*
 * Carries out the maintenance commands and their dialogs. The workers, LimparTabelas and
 * RateiarCustos, take a database, do their writing in one transaction and throw on failure; the
 * Click functions add the question, the wait cursor and the closing message around them.
 * RateiarCustos reads two totals of the previous month, divides them into a factor and applies it
 * with the statement of InstrucaoRateio, whose values ValoresRateio puts in matching order.
 * RegistrarRotinas ties the command names to the Click functions.
 */
#include "core/Manutencao.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QSet>

namespace manutencao {

// LimparTabelas compares some of these names letter by letter to write the reserved rows back, so
// respelling "Despesas" or "Numeracao" here needs the same change there.
const QStringList& TabelasLimpas()
{
    static const QStringList t = {
        "Agenda", "BalancoAuxiliar", "Balancofisico", "BalancoFisicoAlmoxarifado", "BalancoProdutos",
        "BalancoProdutosAlmoxarifado", "Cad_Clientes", "Cad_Empresa", "Cad_Faturadores", "Cad_Fornecedores",
        "Cad_Grupos", "Cad_GruposClientes", "Cad_GruposDespesas", "Cad_Produtos", "Cad_SuperGruposDespesas",
        "Cad_SuperGruposProdutos", "Cad_Vendedor", "Caixa", "Capagar", "Careceber", "CarPedidos", "CarPendencias",
        "Compras", "Contratos", "CotacaoCabecalho", "CotacaoMovimento", "Despesas", "DespesasFixas",
        "EntradaAlmoxarifado", "Estoque", "EstoqueAlmoxarifado", "EstoquePedidoAlmoxarifado", "Faturamento",
        "FormulacaoConfig", "Lotes", "Maquinas", "MaquinasHorario", "MaquinasItems", "MovimentoPedidos",
        "NecessidadeProducao", "Numeracao", "NumeracaoPedido", "Operacoes", "Orcamento", "PDV",
        "PedidoAlmoxarifado", "PedidoCompras", "Pedidos", "PrevisaoOrcamento", "PrevisaoVendas", "Producao",
        "ProdutoCliente", "ProdutoFornecedor", "ProdutosAlmoxarifado", "TabelaPrecos", "Transferencias",
        "Transformacao", "Transportadores", "Vendas", "NFVenda",
    };
    return t;
}

void LimparTabelas(db::Database& banco, const std::function<void(const QString&)>& aposTabela)
{
    // Compared in upper case because back-ends report names differently: Firebird gives "CAIXA"
    // for a table created as Caixa without quotes.
    QSet<QString> existentes;
    for (const QString& t : banco.connection().tables()) existentes.insert(t.toUpper());
    // An exception from a statement or from `aposTabela` leaves before the commit, which undoes
    // the tables already emptied.
    db::Transaction tr(banco);
    for (const QString& tabela : TabelasLimpas()) {
        if (!existentes.contains(tabela.toUpper())) continue;
        // The table name comes from the fixed list above.
        db::sql::exec(banco, QStringLiteral("DELETE FROM ") + tabela);
        // core::LancarCaixa falls back on these codes, "AUTO" as current account and "AU" as
        // expense account; without the two rows later automatic postings would name entries that
        // do not exist.
        if (tabela == u"Cad_Clientes")
            db::sql::exec(banco, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES (?, ?)"),
                          {QStringLiteral("AUTO"), QStringLiteral("AUTOM.")});
        if (tabela == u"Despesas")
            db::sql::exec(banco, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES (?, ?)"),
                          {QStringLiteral("AU"), QStringLiteral("AUTOM.")});
        // The counters restart: their row comes back with every counter
        // empty, so the next number of each is 1 without a restart.
        if (tabela == u"Numeracao" || tabela == u"NumeracaoPedido")
            db::sql::exec(banco, QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (Registro) VALUES (1)"));
        // Runs after the reserved rows are back, and not for tables that were skipped.
        if (aposTabela) aposTabela(tabela);
    }
    tr.commit();
}

void AtualizarCustoProdutos() {}

namespace {

// Stock rows that count as sales of a finished product in the period [?, ?).
const QString kVendasPeriodo = QStringLiteral(
    "e.Data >= ? AND e.Data < ? AND e.Tipo IN (?, ?, ?, ?, ?) AND e.Cancelado = 'F' AND e.Faturado IN ('1', '2')");

}

// Both forms change the same rows: products with Servico 'F' and at least one sale in the period.
// A product sold ten times is updated once, through the GROUP BY in one and EXISTS in the other.
// The result is computed from Custo, not from the old CustoRateiado, so running it twice in a
// month does not add the expenses twice.
QString InstrucaoRateio(db::Backend b)
{
    // The factor is bound as a double: the servers would otherwise give the
    // parameter the money column's four places. Firebird checks a correlated
    // EXISTS through the date index once per product (seconds on a month of
    // sales); joined to the month's products it reads the month once.
    if (b == db::Backend::Firebird)
        return QStringLiteral("MERGE INTO Cad_Produtos p USING (SELECT e.Produto FROM Estoque e WHERE ") + kVendasPeriodo
            + QStringLiteral(" GROUP BY e.Produto) v ON p.Produto = v.Produto WHEN MATCHED AND p.Servico = 'F' THEN "
                             "UPDATE SET CustoRateiado = p.Custo + (CAST(? AS DOUBLE PRECISION) * p.Custo)");
    return QStringLiteral("UPDATE Cad_Produtos SET CustoRateiado = Custo + (CAST(? AS DOUBLE PRECISION) * Custo) "
                          "WHERE Servico = 'F' AND EXISTS (SELECT 1 FROM Estoque e WHERE e.Produto = Cad_Produtos.Produto AND ")
        + kVendasPeriodo + QStringLiteral(")");
}

QVariantList ValoresRateio(db::Backend b, double fator, const QVariantList& periodo)
{
    // In the order the statement's text has them.
    QVariantList v = periodo;
    // Firebird's text has the factor after the seven period values, the other form before them.
    if (b == db::Backend::Firebird) v.append(fator);
    else v.prepend(fator);
    return v;
}

namespace {

// The order follows the marks of kVendasPeriodo: two bounds, then the five sale types.
// RateiarCustos also takes the bounds alone, by index 0 and 1.
QVariantList parametrosVendas(db::Backend b, const QDate& inicio, const QDate& fimExclusivo)
{
    // Dates in the stored form of each back-end (ISO text on SQLite).
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fimExclusivo, QTime(0, 0))), QStringLiteral("Saída"),
            QStringLiteral("Saída2"), QStringLiteral("Revisão"), QStringLiteral("Lavagem"), QStringLiteral("Entrega")};
}

double somar(db::Database& banco, const QString& sql, const QVariantList& valores)
{
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    const bool lido = q->next();
    // next() is false for a failed fetch as well as for no row, so the error is checked before 0
    // is accepted. A SUM over no rows gives one null, which also reads as 0.
    db::sql::checkFetch(*q);
    return lido ? q->value(0).toDouble() : 0.0;
}

}

Rateio RateiarCustos(db::Database& banco, const QDate& hoje)
{
    AtualizarCustoProdutos();
    Rateio r;
    // For 15 March 2024 the period runs from 1 to 29 February; the queries use "before 1 March",
    // and `fim` only goes into the result.
    const QDate esteMes(hoje.year(), hoje.month(), 1);
    r.inicio = esteMes.addMonths(-1);
    r.fim = esteMes.addDays(-1);
    // Dates carry a time of day on some rows: the whole last day counts.
    const QVariantList vendas = parametrosVendas(banco.backend(), r.inicio, esteMes);
    db::Transaction tr(banco);
    // Sales count with a negative Quantidade, so the sign is turned: -3 pieces at a cost of 10 add
    // 30.
    r.custoVendas = somar(banco,
                          QStringLiteral("SELECT SUM(e.Quantidade * p.Custo * (-1)) FROM Estoque e "
                                         "JOIN Cad_Produtos p ON p.Produto = e.Produto WHERE p.Servico = 'F' AND ")
                              + kVendasPeriodo,
                          vendas);
    // Money out is negative in Caixa and is turned as well: -200 adds 200, and 50 coming in on
    // such an account brings that down to 150.
    r.despesas = somar(banco,
                       QStringLiteral("SELECT SUM(c.Valor * (-1)) FROM Caixa c JOIN Despesas d ON d.Despesa = c.Despesa "
                                      "WHERE c.Data >= ? AND c.Data < ? AND c.Despesa <> 'AU' AND c.Cancelado = 'F' "
                                      "AND d.TipoDespesa = 'T'"),
                       {vendas[0], vendas[1]});
    // Guards the division below. Leaving without a commit loses nothing, as only reads have run.
    if (r.custoVendas == 0) {
        r.semVendas = true;
        return r;
    }
    // Expenses of 500 over a cost of 2000 give 0,25, so a product with Custo 10 gets CustoRateiado
    // 12,5.
    r.fator = r.despesas / r.custoVendas;
    db::sql::exec(banco, InstrucaoRateio(banco.backend()), ValoresRateio(banco.backend(), r.fator, vendas));
    tr.commit();
    return r;
}

void TMILimparTabelasClick()
{
    if (ui::MessageDlg(PerguntaLimpar, ui::TipoMensagem::Confirmacao, {ui::Botao::Nao, ui::Botao::Sim}) != ui::Botao::Sim)
        return;
    // The cursor object lives inside the action, so the wait cursor is gone before a message
    // opens; a failed action returns before the success message.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        LimparTabelas(bd::Bancos().Database1);
    })) return;
    ui::ShowMessage(MensagemLimpo);
}

void TMIRateiarCustosClick()
{
    // Declared outside the action because the choice of message below needs `semVendas`. This
    // command starts without a question.
    Rateio r;
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        r = RateiarCustos(bd::Bancos().Database1, QDate::currentDate());
    })) return;
    ui::ShowMessage(r.semVendas ? MensagemSemVendas : MensagemSucesso);
}

void TMIAtualizarCustoClick()
{
    if (!ui::Confirmar(PerguntaAtualizarCusto)) return;
    {
        // The block ends the wait cursor before the message is shown.
        ui::CursorEspera espera;
        AtualizarCustoProdutos();
    }
    ui::ShowMessage(MensagemSucesso);
}

void RegistrarRotinas()
{
    comandos::RegistrarRotina(QStringLiteral("LimparTabelas"), TMILimparTabelasClick);
    comandos::RegistrarRotina(QStringLiteral("RateiarCustos"), TMIRateiarCustosClick);
    comandos::RegistrarRotina(QStringLiteral("AtualizarCustoProdutosAcabados"), TMIAtualizarCustoClick);
}

}
