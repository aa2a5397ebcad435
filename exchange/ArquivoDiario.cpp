/*
 * Turns three queries over a period into fixed-width accounting lines. ExportarDiario opens the
 * output and runs the three readers in turn; they share lerDiario, which decodes a row into a
 * LinhaDiario and hands it to a callback that formats it with RegistroDiario and appends it. Rows
 * go straight from the cursor to the file, so the lines keep the order of the calls and, within a
 * block, of its ORDER BY.
 */
#include "exchange/ArquivoDiario.h"

#include "core/RegistroFixo.h"
#include "platform/db/Sql.h"

namespace exportacao {

QString RegistroDiario(const LinhaDiario& l, bool segundaColuna)
{
    // Measured before the record is built, so that too wide an amount stops the export with its
    // document and date named.
    const QString valor = ValorContabil(l.Valor, QLatin1Char('.'));
    if (valor.size() > 14)
        throw Erro(QStringLiteral("O documento %1 de %2 tem o valor %3, maior que o campo de 14 posições do arquivo.")
                       .arg(l.Documento, l.Emissao.toString(QStringLiteral("dd/MM/yyyy")), valor));
    // The fields follow one another from position 1 to 126. The account takes 14 to 30 or 31 to 47
    // and the other column gets blanks, so the amount starts at 48 either way.
    RegistroFixo r(126, QStringLiteral("documento %1").arg(l.Documento));
    r.Data(1, l.Emissao, QStringLiteral("yyyyMMdd")).Texto(9, 5, l.Documento)
        .Texto(14, 17, segundaColuna ? QString() : l.PlanoContas).Texto(31, 17, segundaColuna ? l.PlanoContas : QString())
        .Texto(48, 14, valor, {RegistroFixo::Alinhamento::Direita, QLatin1Char(' ')}).Brancos(62, 3)
        .Texto(65, 50, l.Nome).Fixo(115, QStringLiteral("0000    1   "));
    return r.Texto();
}

namespace {

// tipoEmissao does two jobs: it decodes the issue date and also tells how column 4 arrives, as
// stored money with Date or as a computed SUM with DateTime. A new query must suit both.
void lerDiario(db::Database& banco, const QString& sql, const QVariantList& valores, db::FieldType tipoEmissao,
               const std::function<void(const LinhaDiario&)>& linha)
{
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    // One object is refilled for all rows, so a callback that keeps a line must copy it.
    LinhaDiario l;
    while (q->next()) {
        l.Emissao = db::sql::fromDb(b, tipoEmissao, q->value(0)).toDate();
        if (!l.Emissao.isValid()) l.Emissao = db::sql::fromDb(b, tipoEmissao, q->value(0)).toDateTime().date();
        l.Documento = q->value(1).toString();
        l.PlanoContas = q->value(2).toString();
        l.Nome = q->value(3).toString();
        l.Valor = tipoEmissao == db::FieldType::Date
                      ? Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(4)).toLongLong())
                      : Currency::fromDouble(q->value(4).toDouble());
        linha(l);
    }
    // The loop also ends when a fetch fails; this check keeps a cut-short read from passing as a
    // complete one.
    db::sql::checkFetch(*q);
}

}

void LerTitulosReceber(db::Database& banco, const QDate& inicio, const QDate& final,
                       const std::function<void(const LinhaDiario&)>& linha)
{
    lerDiario(banco,
              QStringLiteral("SELECT CAReceber.Emissao, CAReceber.Documento, CAReceber.PlanoContas, Cad_Clientes.Nome, "
                             "CAReceber.Valor FROM CAReceber "
                             "INNER JOIN Cad_Clientes ON CAReceber.Cliente = Cad_Clientes.Cliente "
                             "WHERE CAReceber.Emissao BETWEEN ? AND ? AND CAReceber.Cancelado = 'F' "
                             "AND CAReceber.Criador = 'V' ORDER BY CAReceber.Emissao, CAReceber.Chave2"),
              ParametrosDatas(banco.backend(), inicio, final), db::FieldType::Date, linha);
}

// In SQL a null Criador does not satisfy <> 'C', so such titles are left out.
void LerTitulosPagar(db::Database& banco, const QDate& inicio, const QDate& final,
                     const std::function<void(const LinhaDiario&)>& linha)
{
    lerDiario(banco,
              QStringLiteral("SELECT CAPagar.Emissao, CAPagar.Documento, CAPagar.PlanoContas, "
                             "Cad_Fornecedores.RazaoSocial, CAPagar.Valor FROM CAPagar "
                             "INNER JOIN Cad_Fornecedores ON CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor "
                             "WHERE CAPagar.Emissao BETWEEN ? AND ? AND CAPagar.Cancelado = 'F' "
                             "AND CAPagar.Criador <> 'C' ORDER BY CAPagar.Emissao, CAPagar.Chave2"),
              ParametrosDatas(banco.backend(), inicio, final), db::FieldType::Date, linha);
}

// One line per invoice and product account: items of 20.00 and 5.00 in one account and 3.00 in
// another give lines of 25.00 and 3.00. The upper date bound is exclusive here, unlike the BETWEEN
// of the titles.
void LerEntradaProdutos(db::Database& banco, const QDate& inicio, const QDate& final,
                        const std::function<void(const LinhaDiario&)>& linha)
{
    lerDiario(banco,
              QStringLiteral("SELECT Compras.Emissao, Compras.Documento, Cad_Produtos.PlanoContas, "
                             "Cad_Fornecedores.RazaoSocial, SUM(Estoque.Quantidade * Estoque.Preco) FROM Compras "
                             "INNER JOIN Cad_Fornecedores ON Compras.Fornecedor = Cad_Fornecedores.Fornecedor "
                             "INNER JOIN Estoque ON Compras.Chave = Estoque.Chave1 "
                             "INNER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto "
                             "WHERE Compras.Emissao >= ? AND Compras.Emissao < ? AND Compras.Cancelado IS NULL "
                             "AND Compras.ER = 'T' AND Estoque.Tipo = 'Entrada' "
                             "GROUP BY Compras.Emissao, Cad_Produtos.PlanoContas, Cad_Fornecedores.RazaoSocial, "
                             "Compras.Documento "
                             "ORDER BY Compras.Emissao, Compras.Documento, Cad_Fornecedores.RazaoSocial, "
                             "Cad_Produtos.PlanoContas"),
              ParametrosPeriodo(banco.backend(), inicio, final), db::FieldType::DateTime, linha);
}

QString ExportarDiario(db::Database& banco, const ParametrosExportacao& p, const Destino& destino)
{
    PrepararPasta(destino.pasta);
    ArquivoTexto arquivo(destino, QStringLiteral("Dly") + DataNome(destino.hoje) + QStringLiteral(".txt"));
    LerTitulosReceber(banco, p.inicio, p.final, [&](const LinhaDiario& l) { arquivo.Linha(RegistroDiario(l, true)); });
    LerTitulosPagar(banco, p.inicio, p.final, [&](const LinhaDiario& l) { arquivo.Linha(RegistroDiario(l, false)); });
    LerEntradaProdutos(banco, p.inicio, p.final, [&](const LinhaDiario& l) { arquivo.Linha(RegistroDiario(l, false)); });
    // Reached only when the three blocks were written; an exception from a reader or from
    // RegistroDiario leaves before it.
    arquivo.Concluir();
    return arquivo.Caminho();
}

}
