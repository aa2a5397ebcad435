#include "fiscal/CreditoPresumido.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "registrations/TabelasICMS.h"
#include "sales/Periodo.h"

#include <QUuid>

namespace fiscal::credito {

void DeclararTabelas()
{
    // Work rows of the runs of the presumed credit, one per product and
    // run; `Execucao` keeps the runs of several workstations apart.
    db::Schema::add(db::TableDef("CreditoPresumidoExecutar")
        .text("Execucao", 38).text("Produto", 30).integer("Chave2").text("Fornecedor", 5)
        .text("UF", 2).text("Fabricante", 1).real("Faturamento")
        .index({"Execucao", "UF", "Fabricante"}));
    // Credit percentages, kept by the rates window. The rates are floats,
    // like the rates of the stock rows and products they are joined with.
    db::Schema::add(db::TableDef("CreditoPresumidoEntrada")
        .autoIncrement("Chave").real("AliquotaEntrada").percentage().real("AliquotaSaida").percentage().text("Fabricante", 1)
        .real("Credito")
        .index({"AliquotaEntrada", "AliquotaSaida", "Fabricante"}));
    db::Schema::add(db::TableDef("CreditoPresumidoSaida")
        .autoIncrement("Chave").text("UF", 2).text("Fabricante", 1).real("Credito")
        .index({"UF", "Fabricante"}));
}

core::ComandoSQL SQLEntrada(db::Backend b, const QDate& inicio, const QDate& fim)
{
    // The rows of the period that belong to a purchase. Driven by the
    // purchases (CROSS JOIN keeps SQLite from walking the year's rows of
    // every kind by date): each purchase's rows of the period and the
    // columns summed come from Estoque's (Chave1, Data, ...) index alone.
    // The other back-ends read it as the inner join it is.
    core::ComandoSQL c(QStringLiteral(
        "SELECT Cad_Produtos.ICMS, Estoque.ICMS, SUM(Estoque.Quantidade * Estoque.Preco), "
        "SUM(Estoque.Quantidade * Estoque.Preco * CreditoPresumidoEntrada.Credito / 100.0), "
        "SUM(Estoque.Quantidade * Estoque.Preco * Estoque.ICMS / 100.0) "
        "FROM Compras CROSS JOIN Estoque INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
        "INNER JOIN Cad_Fornecedores ON Estoque.Cliente = Cad_Fornecedores.Fornecedor "
        "INNER JOIN CreditoPresumidoEntrada ON Estoque.ICMS = CreditoPresumidoEntrada.AliquotaEntrada "
        "AND Cad_Produtos.ICMS = CreditoPresumidoEntrada.AliquotaSaida "
        "AND Cad_Fornecedores.Fabricante = CreditoPresumidoEntrada.Fabricante "
        "WHERE Estoque.Chave1 = Compras.Chave AND Estoque.Cancelado = 'F' AND Compras.ER = 'T'"));
    relatorios::Periodo(c, b, QStringLiteral("Estoque.Data"), inicio, fim);
    c.agrupar(QStringLiteral("Cad_Produtos.ICMS, Estoque.ICMS"));
    c.ordem(QStringLiteral("Aliquotas"), QStringLiteral("Cad_Produtos.ICMS, Estoque.ICMS"));
    c.ordenar(QStringLiteral("Aliquotas"));
    return c;
}

int PreencherTrabalho(db::Database& banco, const QString& execucao, const QDate& inicio, const QDate& fim)
{
    // The most recent entry of each goods product (the highest `Chave2` of
    // its "Entrada" rows whose `Cliente` is a supplier), that row's supplier
    // with its state and flag, and the billed exits of the period for the
    // fiscal books: one statement, read on the product and key indexes.
    const QString texto = QStringLiteral(
        "INSERT INTO CreditoPresumidoExecutar (Execucao, Produto, Chave2, Fornecedor, UF, Fabricante, Faturamento) "
        "SELECT CAST(? AS VARCHAR(38)), Ultima.Produto, Ultima.Chave2, Entrada.Cliente, Cad_Fornecedores.UF, "
        "Cad_Fornecedores.Fabricante, Saidas.Valor "
        "FROM (SELECT Estoque.Produto AS Produto, MAX(Estoque.Chave2) AS Chave2 FROM Estoque "
        "INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
        "INNER JOIN Cad_Fornecedores ON Estoque.Cliente = Cad_Fornecedores.Fornecedor "
        "WHERE Estoque.Tipo = 'Entrada' AND Cad_Produtos.Servico = 'F' GROUP BY Estoque.Produto) Ultima "
        "INNER JOIN Estoque Entrada ON Entrada.Chave2 = Ultima.Chave2 "
        "INNER JOIN Cad_Fornecedores ON Entrada.Cliente = Cad_Fornecedores.Fornecedor "
        "LEFT JOIN (SELECT Estoque.Produto AS Produto, SUM(-Estoque.Quantidade * Estoque.PP) AS Valor FROM Estoque "
        "WHERE %1 AND Estoque.Tipo IN ('Saída', 'Saída2', 'Saída3') AND Estoque.Cancelado = 'F' "
        "AND Estoque.Faturado IN ('1', '2') AND Estoque.ER = 'T' GROUP BY Estoque.Produto) Saidas "
        "ON Saidas.Produto = Ultima.Produto")
                              .arg(sales::periodo::Condicao(QStringLiteral("Estoque.Data")));
    QVariantList valores{execucao};
    valores << sales::periodo::Valores(banco.backend(), inicio, fim);
    const db::sql::Statement q = db::sql::exec(banco, texto, valores);
    return q->numRowsAffected();
}

QString NovaExecucao()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Resultado Calcular(db::Database& banco, const QDate& inicio, const QDate& fim)
{
    Resultado r;
    const QString execucao = NovaExecucao();
    db::inTransaction(banco, [&] {
        PreencherTrabalho(banco, execucao, inicio, fim);
        relatorios::Ler(banco, SQLEntrada(banco.backend(), inicio, fim),
                        {{QStringLiteral("ICMSSaida"), db::FieldType::Float},
                         {QStringLiteral("ICMSEntrada"), db::FieldType::Float},
                         {QStringLiteral("Fatura"), db::FieldType::Money},
                         {QStringLiteral("Credito"), db::FieldType::Money},
                         {QStringLiteral("TotalICMSEntrada"), db::FieldType::Money}},
                        r.entrada);
        core::ComandoSQL saida(QStringLiteral(
            "SELECT CreditoPresumidoSaida.Credito, SUM(CreditoPresumidoExecutar.Faturamento), "
            "SUM(CreditoPresumidoExecutar.Faturamento * CreditoPresumidoSaida.Credito / 100.0) "
            "FROM CreditoPresumidoSaida INNER JOIN CreditoPresumidoExecutar "
            "ON CreditoPresumidoExecutar.UF = CreditoPresumidoSaida.UF "
            "AND CreditoPresumidoExecutar.Fabricante = CreditoPresumidoSaida.Fabricante"));
        // Products without exits in the period add nothing to the sums.
        saida.condicao(QStringLiteral("Execucao"), QStringLiteral("CreditoPresumidoExecutar.Execucao = ? "
                                                                  "AND CreditoPresumidoExecutar.Faturamento IS NOT NULL"));
        saida.usar(QStringLiteral("Execucao"), {execucao});
        saida.agrupar(QStringLiteral("CreditoPresumidoSaida.Credito"));
        saida.ordem(QStringLiteral("Credito"), QStringLiteral("CreditoPresumidoSaida.Credito"));
        saida.ordenar(QStringLiteral("Credito"));
        relatorios::Ler(banco, saida,
                        {{QStringLiteral("Credito"), db::FieldType::Float},
                         {QStringLiteral("Faturamento"), db::FieldType::Money},
                         {QStringLiteral("TotalCredito"), db::FieldType::Money}},
                        r.saida);
        db::sql::exec(banco, QStringLiteral("DELETE FROM CreditoPresumidoExecutar WHERE Execucao = ?"), {execucao});
    });
    return r;
}

namespace {
QString conferirCredito(const QVariant& credito)
{
    if (!credito.isNull() && credito.toDouble() < 0) return QStringLiteral("O crédito não pode ser negativo.");
    return {};
}

QString conferirFabricante(const QString& fabricante)
{
    if (!fabricante.isEmpty() && fabricante != u"T" && fabricante != u"F")
        return QStringLiteral("Fabricante deve ser \"T\" ou \"F\".");
    return {};
}

// True when another row (not `chave`) has the same key. A key column left
// empty matches nothing in the report, so it repeats nothing either.
bool repeteChaveCredito(db::Database& banco, const QString& tabela, const QVariant& chave,
                        const QList<QPair<QString, QVariant>>& colunas)
{
    QString texto = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 1").arg(tabela);
    QVariantList valores;
    for (const auto& [coluna, valor] : colunas) {
        if (valor.isNull() || valor.toString().isEmpty()) return false;
        texto += QStringLiteral(" AND %1 = ?").arg(coluna);
        valores << valor;
    }
    if (!chave.isNull()) {
        texto += QStringLiteral(" AND Chave <> ?");
        valores << chave;
    }
    const db::sql::Statement q = db::sql::exec(banco, texto, valores);
    return q->next() && q->value(0).toInt() > 0;
}
}

QString ConferirEntrada(db::Database& banco, const QVariant& chave, const QVariant& aliquotaEntrada,
                        const QVariant& aliquotaSaida, const QString& fabricante, const QVariant& credito)
{
    if (QString m = conferirFabricante(fabricante); !m.isEmpty()) return m;
    if (QString m = conferirCredito(credito); !m.isEmpty()) return m;
    if (!aliquotaEntrada.isNull() && aliquotaEntrada.toDouble() < 0)
        return QStringLiteral("A alíquota de entrada não pode ser negativa.");
    if (!aliquotaSaida.isNull() && aliquotaSaida.toDouble() < 0)
        return QStringLiteral("A alíquota de saída não pode ser negativa.");
    if (repeteChaveCredito(banco, QStringLiteral("CreditoPresumidoEntrada"), chave,
                           {{QStringLiteral("AliquotaEntrada"), aliquotaEntrada},
                            {QStringLiteral("AliquotaSaida"), aliquotaSaida},
                            {QStringLiteral("Fabricante"), fabricante}}))
        return QStringLiteral("Já existe uma linha com estas alíquotas de entrada e saída e este fabricante.");
    return {};
}

QString ConferirSaida(db::Database& banco, const QVariant& chave, const QString& uf, const QString& fabricante,
                      const QVariant& credito)
{
    if (!uf.isEmpty() && !registrations::UFValida(uf)) return registrations::MensagemUFInvalida + u'.';
    if (QString m = conferirFabricante(fabricante); !m.isEmpty()) return m;
    if (QString m = conferirCredito(credito); !m.isEmpty()) return m;
    if (repeteChaveCredito(banco, QStringLiteral("CreditoPresumidoSaida"), chave,
                           {{QStringLiteral("UF"), uf}, {QStringLiteral("Fabricante"), fabricante}}))
        return QStringLiteral("Já existe uma linha com esta UF e este fabricante.");
    return {};
}

}
