/*
 * Exports the settled titles and the services of a period to three text files: Pagas, Recebe and
 * Servicos. Each Ler function runs one query and passes its rows one at a time to a callback,
 * which formats the row and writes it at once, so no list is held in memory. The three readers of
 * settlements share lerBaixas and one ten-column layout; services have their own reader and a tax
 * calculation. ExportarPagasRecebe opens the files, runs the readers in order and completes the
 * files only at the end.
 */
#include "exchange/ArquivosPagasRecebe.h"

#include "platform/db/Sql.h"

namespace exportacao {

namespace {

// The settlement lines have no quoting, so a comma inside a text would shift every later column;
// "Silva,Filho" is written as "Silva Filho".
QString semVirgula(QString t) { return t.replace(QLatin1Char(','), QLatin1Char(' ')); }
QString dataBaixa(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Columns are read by position, so each query given here must select the same ten in the same
// order. `tipoData` tells how the date in column 4 is stored, which differs between the tables.
void lerBaixas(db::Database& banco, const QString& sql, const QVariantList& valores, db::FieldType tipoData,
               const std::function<void(const LinhaBaixa&)>& linha)
{
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    // One object is refilled for every row and passed by reference; a callback that wants to keep
    // a row must copy it.
    LinhaBaixa l;
    while (q->next()) {
        l.CC = q->value(0).toString();
        l.DGCC = q->value(1).toString();
        l.DescricaoPortador = q->value(2).toString();
        l.Documento = q->value(3).toString();
        const QVariant data = db::sql::fromDb(b, tipoData, q->value(4));
        // For a date with a time only the day is kept.
        l.Data = tipoData == db::FieldType::Date ? data.toDate() : data.toDateTime().date();
        l.Valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(5)).toLongLong());
        l.Pessoa = q->value(6).toString();
        l.Nome = q->value(7).toString();
        l.ChequeCaixa = q->value(8).toString();
        l.DescricaoDespesa = q->value(9).toString();
        linha(l);
    }
    // next() returns false at the end of the rows and also when a fetch fails. Without this check
    // a broken read would pass for a short but complete list.
    db::sql::checkFetch(*q);
}

}

QString LinhaPagasRecebe(const LinhaBaixa& l)
{
    // The order of this list is the column order of the file. The amount uses a point because the
    // comma separates the fields, and the ninth column is written empty to keep the tenth in its
    // place.
    const QStringList campos = {semVirgula(l.CC + l.DGCC),
                                semVirgula(l.DescricaoPortador),
                                semVirgula(l.Documento),
                                dataBaixa(l.Data),
                                ValorContabil(l.Valor, QLatin1Char('.')),
                                semVirgula(l.Pessoa),
                                semVirgula(l.Nome),
                                semVirgula(l.ChequeCaixa),
                                QString(),
                                semVirgula(l.DescricaoDespesa)};
    return campos.join(QLatin1Char(','));
}

// Works in exact numbers and rounds nothing; LinhaServicos rounds by formatting. A quantity of -1
// at 250.00 with a rate of 12 gives a value of 250, a base of 250 and a tax of 250 x 12 / 100 =
// 30.
ValoresServico CalcularServico(const LinhaServico& s)
{
    ValoresServico v;
    // A service row of a freight document has quantity -1: its value is the price.
    v.ValorContabil = Exact(s.Preco) * -Exact::fromDouble(s.Quantidade);
    // Kind "F" takes the ICMS rate of the stock row, any other kind the ISS rate of the product. A
    // product that was not found has an empty kind, so it falls on the ISS side and gets rate 0.
    v.Aliquota = Exact::fromDouble(s.Servico != u"F" ? (s.produtoEncontrado ? s.ISS : 0.0) : s.ICMS);
    // Without a rate the base stays unset, and LinhaServicos writes it as "0.00" while the value
    // itself is still shown.
    if (v.Aliquota > Exact()) v.Base = v.ValorContabil;
    v.Imposto = v.ValorContabil * v.Aliquota / 100;
    return v;
}

QString LinhaServicos(const LinhaServico& s, const QString& ufEmpresa)
{
    const ValoresServico v = CalcularServico(s);
    const QChar p = QLatin1Char('.');
    const QString zero = QStringLiteral("0.00");
    // The columns are positional, and the document number fills two of them. The exit date falls
    // back to the issue date when it is not valid.
    return LinhaAspas({QStringLiteral("1"), QStringLiteral("1"), s.CGC, QStringLiteral("8.011.00"), s.Documento,
                       s.Documento, QStringLiteral("1"), QStringLiteral("NF"), QStringLiteral("2"),
                       dataBaixa(s.Saida.isValid() ? s.Saida : s.Emissao), dataBaixa(s.Emissao), s.UF, ufEmpresa,
                       ValorContabil(v.Aliquota, p), ValorContabil(v.ValorContabil, p),
                       v.Base ? ValorContabil(*v.Base, p) : zero, ValorContabil(v.Imposto, p), zero, zero,
                       QStringLiteral("A")});
}

// Lists the received titles with the cash rows they are tied to (Chave2 to Chave3, origin 'CAR').
// The joins are inner, so a title without a cash row, client, operation or expense is left out,
// and one with two such cash rows gives two lines. Both end dates are included.
void LerRecebidos(db::Database& banco, const QDate& inicio, const QDate& final,
                  const std::function<void(const LinhaBaixa&)>& linha)
{
    // A title of no special origin (NULL) is none of the three left out.
    lerBaixas(banco,
              QStringLiteral("SELECT Operacoes.CC, Operacoes.DGCC, Operacoes.Descricao, CAReceber.Documento, "
                             "CAReceber.Recebimento, CAReceber.Valor, CAReceber.Cliente, Cad_Clientes.Nome, "
                             "Caixa.Documento, Despesas.Descricao FROM CAReceber "
                             "INNER JOIN Caixa ON CAReceber.Chave2 = Caixa.Chave3 "
                             "INNER JOIN Cad_Clientes ON CAReceber.Cliente = Cad_Clientes.Cliente "
                             "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
                             "INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
                             "WHERE CAReceber.Recebimento BETWEEN ? AND ? AND Caixa.Origem = 'CAR' "
                             "AND CAReceber.Cancelado = 'F' "
                             "AND (CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CD', 'UA')) "
                             "ORDER BY CAReceber.Recebimento, CAReceber.Chave2, Caixa.Chave"),
              ParametrosDatas(banco.backend(), inicio, final), db::FieldType::Date, linha);
}

// The counterpart of LerRecebidos for titles paid: origin 'CAP', with the supplier and its
// RazaoSocial in the person and name columns.
void LerPagos(db::Database& banco, const QDate& inicio, const QDate& final,
              const std::function<void(const LinhaBaixa&)>& linha)
{
    lerBaixas(banco,
              QStringLiteral("SELECT Operacoes.CC, Operacoes.DGCC, Operacoes.Descricao, CAPagar.Documento, "
                             "CAPagar.Pagamento, CAPagar.Valor, CAPagar.Fornecedor, Cad_Fornecedores.RazaoSocial, "
                             "Caixa.Documento, Despesas.Descricao FROM CAPagar "
                             "INNER JOIN Caixa ON CAPagar.Chave2 = Caixa.Chave3 "
                             "INNER JOIN Cad_Fornecedores ON CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor "
                             "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
                             "INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
                             "WHERE CAPagar.Pagamento BETWEEN ? AND ? AND Caixa.Origem = 'CAP' "
                             "AND CAPagar.Cancelado = 'F' "
                             "AND (CAPagar.Origem IS NULL OR CAPagar.Origem NOT IN ('PA', 'CD', 'UA')) "
                             "ORDER BY CAPagar.Pagamento, CAPagar.Chave2, Caixa.Chave"),
              ParametrosDatas(banco.backend(), inicio, final), db::FieldType::Date, linha);
}

// Forecasts have no person, so the query selects '' in that place to keep the ten columns
// lerBaixas expects, and Historico serves as the name. Pagamento is read as a date with time here,
// hence the DateTime type and the >= and < limits instead of BETWEEN.
void LerPrevisoesPagas(db::Database& banco, const QDate& inicio, const QDate& final,
                       const std::function<void(const LinhaBaixa&)>& linha)
{
    lerBaixas(banco,
              QStringLiteral("SELECT Operacoes.CC, Operacoes.DGCC, Operacoes.Descricao, Orcamento.Documento, "
                             "Orcamento.Pagamento, Orcamento.Valor, '', Orcamento.Historico, "
                             "Caixa.Documento, Despesas.Descricao FROM Orcamento "
                             "INNER JOIN Caixa ON Orcamento.Chave2 = Caixa.Chave3 "
                             "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
                             "INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
                             "WHERE Orcamento.Pagamento >= ? AND Orcamento.Pagamento < ? AND Caixa.Origem = 'PRE' "
                             "ORDER BY Orcamento.Pagamento, Orcamento.Chave2, Caixa.Chave"),
              ParametrosPeriodo(banco.backend(), inicio, final), db::FieldType::DateTime, linha);
}

void LerServicos(db::Database& banco, const QDate& inicio, const QDate& final,
                 const std::function<void(const LinhaServico&)>& linha)
{
    // The product's kind and ISS rate come from the products of table "T";
    // a product not found there gives empty values.
    const db::Backend b = banco.backend();
    QVariantList valores = ParametrosPeriodo(b, inicio, final);
    // Placeholders are filled by position, and the stock type is the first "?" in the query, ahead
    // of the two dates.
    valores.prepend(QStringLiteral("Saída2"));
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Cad_Clientes.CGC, Cad_Clientes.UF, Vendas.Documento, Vendas.Emissao, Vendas.Saida, "
                       "Estoque.Quantidade, Estoque.Preco, Estoque.ICMS, P.Produto, P.Servico, P.ISS FROM Vendas "
                       "INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
                       "INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1 "
                       "LEFT JOIN Cad_Produtos P ON P.Produto = Estoque.Produto AND P.Tabela = 'T' "
                       "WHERE Estoque.Tipo = ? AND Estoque.Faturado IN ('1', '2') AND Vendas.Cancelado IS NULL "
                       "AND Vendas.Emissao >= ? AND Vendas.Emissao < ? "
                       "ORDER BY Vendas.Emissao, Vendas.Documento, Estoque.Chave2"),
        valores);
    // Refilled for each row, so every field must be set in the loop, or a value of the previous
    // row would carry over.
    LinhaServico s;
    while (q->next()) {
        s.CGC = q->value(0).toString();
        s.UF = q->value(1).toString();
        s.Documento = q->value(2).toString();
        s.Emissao = db::sql::fromDb(b, db::FieldType::DateTime, q->value(3)).toDateTime().date();
        s.Saida = db::sql::fromDb(b, db::FieldType::DateTime, q->value(4)).toDateTime().date();
        s.Quantidade = q->value(5).toDouble();
        s.Preco = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(6)).toLongLong());
        s.ICMS = q->value(7).toDouble();
        // P.Produto is selected only for this test: the left join leaves it NULL when no product
        // of table "T" matches.
        s.produtoEncontrado = !q->value(8).isNull();
        s.Servico = q->value(9).toString();
        s.ISS = q->value(10).toDouble();
        linha(s);
    }
    db::sql::checkFetch(*q);
}

// Rows are written as they are read, so the files are open before the first query. An exception in
// any reader skips all three Concluir calls. The paths come back in the order Pagas, Recebe,
// Servicos.
QStringList ExportarPagasRecebe(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p,
                                const Destino& destino)
{
    PrepararPasta(destino.pasta);
    const QString uf = LerEmpresa(cadastros).UF;
    // Built once, so that the three names carry the same date.
    const QString data = DataNome(destino.hoje) + QStringLiteral(".txt");
    ArquivoTexto pagas(destino, QStringLiteral("Pagas") + data);
    ArquivoTexto recebe(destino, QStringLiteral("Recebe") + data);
    ArquivoTexto servicos(destino, QStringLiteral("Servicos") + data);
    LerRecebidos(banco, p.inicio, p.final, [&](const LinhaBaixa& l) { recebe.Linha(LinhaPagasRecebe(l)); });
    LerPagos(banco, p.inicio, p.final, [&](const LinhaBaixa& l) { pagas.Linha(LinhaPagasRecebe(l)); });
    // Forecasts go into the same file after all paid titles, so Pagas is in date order within each
    // of the two groups, not as a whole.
    LerPrevisoesPagas(banco, p.inicio, p.final, [&](const LinhaBaixa& l) { pagas.Linha(LinhaPagasRecebe(l)); });
    LerServicos(banco, p.inicio, p.final, [&](const LinhaServico& s) { servicos.Linha(LinhaServicos(s, uf)); });
    // Renamed together, once all three are whole.
    pagas.Concluir();
    recebe.Concluir();
    servicos.Concluir();
    return {pagas.Caminho(), recebe.Caminho(), servicos.Caminho()};
}

}
