/*
 * Reads the receivable titles received in a period and delivers them in two ways: a printed list
 * with a total, and a filled copy of a workbook template. LerTitulos runs the statement and names
 * its columns; the report and CelulasPlanilha then look values up by those names. Both walk the
 * same row set, so the cell builder rewinds it when done. The export copies the template, fills
 * the copy and opens it, in that order, and reports a failure through a message and an empty path.
 */
#include "fiscal/URel_TitulosRecebidosFiscal.h"

#include "core/Configuracao.h"
#include "platform/db/Sql.h"
#include "platform/office/PlanilhaXlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace fiscal::recebidos {

using relatorios::Coluna;

// The test on Criador sits in the join, not in WHERE, so a title not created by a sale is still
// listed, with an empty Pedido. ClienteReal is the sale's second client when there is one,
// otherwise the title's own client. Discount rows are negative in the cash book, and ABS turns
// them into positive sums.
core::ComandoSQL SQLTitulos(db::Backend b, const QDate& inicio, const QDate& fim, const QString& portador)
{
    // The interest titles of the document and the discount rows of the
    // title are summed on their indexes (CAReceber.Documento, Caixa.Chave3).
    // A title without origin is of none of the left-out origins.
    core::ComandoSQL c(QStringLiteral(
        "SELECT Vendas.Pedido, Operacoes.Descricao, Cad_Clientes.Cidade, Cad_Clientes.UF, Cad_Clientes.CGC, "
        "Cad_Clientes.Nome, Clientes2.Nome, COALESCE(Clientes2.Nome, Cad_Clientes.Nome), "
        "CAReceber.Emissao, CAReceber.Vencimento, CAReceber.Documento, CAReceber.Valor, CAReceber.Recebimento, "
        "(SELECT SUM(Juros.Valor) FROM CAReceber Juros WHERE Juros.Documento = CAReceber.Documento "
        "AND Juros.Origem = 'JU'), "
        "(SELECT SUM(ABS(Caixa.Valor)) FROM Caixa WHERE Caixa.Chave3 = CAReceber.Chave2 AND Caixa.Valor < 0 "
        "AND Caixa.Historico LIKE 'Desconto(%') "
        "FROM Cad_Clientes INNER JOIN CAReceber ON CAReceber.Cliente = Cad_Clientes.Cliente "
        "LEFT JOIN Vendas ON CAReceber.Chave = Vendas.Chave "
        "AND (CAReceber.Criador = 'V' OR CAReceber.Criador IS NULL) "
        "LEFT JOIN Cad_Clientes Clientes2 ON Vendas.Cliente2 = Clientes2.Cliente "
        "LEFT JOIN Operacoes ON CAReceber.Portador = Operacoes.Operacao "
        "WHERE CAReceber.Cancelado = 'F' AND CAReceber.PP = 'T' "
        "AND (CAReceber.Origem IS NULL OR CAReceber.Origem NOT IN ('PA', 'CA', 'UA'))"));
    relatorios::Periodo(c, b, QStringLiteral("CAReceber.Recebimento"), inicio, fim);
    // Registering the condition does not apply it; usar switches it on and binds the value. With
    // no bearer chosen, titles without a matching operation stay in the list; with one, the
    // comparison drops them.
    c.condicao(QStringLiteral("Portador"), QStringLiteral("Operacoes.Descricao = ?"));
    if (!portador.isEmpty()) c.usar(QStringLiteral("Portador"), {portador});
    // Chave2 settles the order of titles with equal receipt date and document.
    c.ordem(QStringLiteral("Recebimento"), QStringLiteral("CAReceber.Recebimento, CAReceber.Documento, CAReceber.Chave2"));
    c.ordenar(QStringLiteral("Recebimento"));
    return c;
}

// Names are given by position, since the SELECT has no aliases and returns two columns called
// Nome. An added or moved expression there needs the same change here.
report::MemoryDataSource LerTitulos(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& portador)
{
    return relatorios::Ler(banco, SQLTitulos(banco.backend(), inicio, fim, portador),
                           {{QStringLiteral("Pedido")},
                            {QStringLiteral("DescricaoPortador")},
                            {QStringLiteral("Cidade")},
                            {QStringLiteral("UF")},
                            {QStringLiteral("CGC")},
                            {QStringLiteral("Nome")},
                            {QStringLiteral("NomeCliente2")},
                            {QStringLiteral("ClienteReal")},
                            {QStringLiteral("Emissao"), db::FieldType::Date},
                            {QStringLiteral("Vencimento"), db::FieldType::Date},
                            {QStringLiteral("Documento")},
                            {QStringLiteral("Valor"), db::FieldType::Money},
                            {QStringLiteral("Recebimento"), db::FieldType::Date},
                            {QStringLiteral("Juros"), db::FieldType::Money},
                            {QStringLiteral("Descontos"), db::FieldType::Money}});
}

// The texts returned are what SQLTitulos compares with, so operations sharing a description appear
// once and are filtered together.
QStringList Portadores(db::Database& banco)
{
    QStringList r;
    const db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT DISTINCT Descricao FROM Operacoes WHERE Descricao IS NOT NULL ORDER BY Descricao"));
    while (q->next()) r << q->value(0).toString();
    // next() returns false at the end of the rows and also on an error; the check after the loop
    // tells a complete list from a broken one.
    db::sql::checkFetch(*q);
    return r;
}

// Works in whole cents, so no binary rounding enters. 1234.50 is 123450 cents: 1234, then 50,
// giving "1234,50" and finally "1234,5". Five cents give "0,05", and -3.00 gives "3".
QString ValorPlanilha(Currency valor)
{
    const int64_t centavos = std::abs(valor.cents());
    QString t = QString::number(centavos / 100);
    const int64_t fracao = centavos % 100;
    if (fracao == 0) return t;
    // Padding to two digits keeps 5 cents from reading as 50.
    t += u',' + QStringLiteral("%1").arg(fracao, 2, 10, QLatin1Char('0'));
    // One chop is enough, as a fraction of 00 has already returned.
    if (t.endsWith(u'0')) t.chop(1);
    return t;
}

// Keys are (row, column), both counted from 1, so {3, 5} is E3. The values are texts, amounts and
// dates included.
QMap<QPair<int, int>, QString> CelulasPlanilha(const report::DadosEmpresa& empresa, report::MemoryDataSource& titulos)
{
    office::Celulas c;
    c.insert({1, 1}, empresa.RazaoSocial);
    c.insert({2, 1}, QStringLiteral("Endereço: %1 - %2 - %3 - %4")
                         .arg(empresa.Endereco, empresa.Bairro, empresa.Cidade, empresa.UF));
    c.insert({3, 1}, QStringLiteral("E-Mail: ") + empresa.Email);
    c.insert({3, 5}, QStringLiteral("CNPJ: ") + empresa.CGC);
    // Dates are written month first, unlike the day-first masks of the printed list; a missing
    // date gives an empty text.
    const auto data = [](const QVariant& v) {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    };
    // Incremented before use, so the first title lands on row 6.
    int linha = 5;
    for (titulos.first(); !titulos.eof(); titulos.next()) {
        ++linha;
        const auto v = [&](const char* campo) { return titulos.value(QString::fromLatin1(campo)); };
        c.insert({linha, 1}, v("ClienteReal").toString());
        c.insert({linha, 2}, v("Cidade").toString() + u'/' + v("UF").toString());
        c.insert({linha, 3}, data(v("Emissao")));
        c.insert({linha, 4}, data(v("Vencimento")));
        c.insert({linha, 5}, v("Documento").toString());
        c.insert({linha, 6}, ValorPlanilha(v("Valor").value<Currency>()));
        // A title without receipt date gets no entry for column G, whereas missing issue and due
        // dates are entered as empty texts.
        if (const QString r = data(v("Recebimento")); !r.isEmpty()) c.insert({linha, 7}, r);
        c.insert({linha, 8}, ValorPlanilha(v("Descontos").value<Currency>()));
        c.insert({linha, 9}, ValorPlanilha(v("Juros").value<Currency>()));
        c.insert({linha, 10}, v("CGC").toString());
    }
    // Leaves the rows at the start for the next reader, since the loop has run them to the end.
    titulos.first();
    return c;
}

// `erro` may be null where this function sets the message itself. An empty result does not always
// mean that no file was left behind: see the last step.
QString ExportarPlanilha(const report::DadosEmpresa& empresa, report::MemoryDataSource& titulos, QString* erro)
{
    const QString modelo = QDir(config::PastaTrabalho()).filePath(ArquivoModelo);
    QFile origem(modelo);
    if (!origem.exists() || !origem.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Arquivo %1 não encontrado.").arg(ArquivoModelo);
        return {};
    }
    // A private copy: the spreadsheet opens it unsaved, the template stays as it is.
    QTemporaryFile copia(QDir(QDir::tempPath()).filePath(QStringLiteral("TitulosRecebidos-XXXXXX.xlsx")));
    // The copy must outlive this object, because the spreadsheet application reads it after the
    // function has returned. From here on, each failure path has to decide what becomes of the
    // file.
    copia.setAutoRemove(false);
    // flush forces buffered bytes out, so a full disk shows up here and not later as a truncated
    // workbook.
    if (!copia.open() || copia.write(origem.readAll()) < 0 || !copia.flush()) {
        if (erro) *erro = QStringLiteral("Não foi possível copiar o arquivo %1 para a pasta temporária.").arg(ArquivoModelo);
        copia.remove();
        return {};
    }
    const QString caminho = copia.fileName();
    // Closed before the cells are written, because the next steps reach the file by its path and
    // not through this object.
    copia.close();
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The writer fills in the message itself; the half-made copy is deleted.
    if (!office::EscreverPrimeiraPlanilha(caminho, CelulasPlanilha(empresa, titulos), erro)) {
        QFile::remove(caminho);
        return {};
    }
    if (!office::AbrirNoAplicativo(caminho)) {
        // The copy is complete at this point, so it is kept and the message gives its path for
        // opening by hand.
        if (erro) *erro = QStringLiteral("Não foi possível abrir a planilha %1 no aplicativo de planilhas.").arg(caminho);
        return {};
    }
    return caminho;
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

// `titulos` is handed over by address and must live as long as the report reads it.
TFRel_TitulosRecebidosFiscal::TFRel_TitulosRecebidosFiscal(report::MemoryDataSource& titulos,
                                                           const report::DadosEmpresa& empresa, const QDate& inicio,
                                                           const QDate& fim, const QString& portador)
{
    QList<core::Restricao> restricoes;
    // Only prints the bearer under the title. The rows are not filtered here, so pass the same
    // bearer that was used to read them.
    if (!portador.isEmpty()) restricoes.append({QStringLiteral("Portador:"), portador});
    fiscal::relatorios::IniciarLayout(*this, empresa, QStringLiteral("Títulos recebidos"), inicio, fim, restricoes);
    setDataSource(&titulos);
    const double w = contentWidth();
    struct ColunaT {
        double x, w;
        const char* titulo;
        const char* campo;
        const char* mascara;
        bool direita;
    };
    static const ColunaT colunas[] = {
        {0, 19, "Recebimento", "Recebimento", "dd/mm/yyyy", false},
        {20, 18, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
        {39, 17, "Emissão", "Emissao", "dd/mm/yyyy", false},
        {57, 42, "Cliente", "ClienteReal", "", false},
        {100, 24, "Portador", "DescricaoPortador", "", false},
        {125, 16, "Doc.", "Documento", "", false},
        {142, 14, "Prévenda", "Pedido", "", false},
        {157, 12, "Juros", "Juros", "#,##0.00", true},
        {170, 11, "Desc", "Descontos", "#,##0.00", true},
        {182, w - 182, "Valor", "Valor", "#,##0.00", true}};
    columnHeader().height = 5.5;
    detail().height = 4.5;
    for (const ColunaT& c : colunas) {
        report::Text& t = Negrito(columnHeader().label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = detail().field(c.x, 0, c.w, 4.5, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        // The smaller font applies to the row values; headings keep the one they were created
        // with.
        v.font = report::fontePadrao(7);
        if (c.direita) {
            Direita(t);
            Direita(v);
        }
    }
    columnHeader().line(0, 5.2, w);
    // Totals the title amounts alone; interest and discounts are shown per row and do not enter
    // the sum.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); });
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(120, 2.5, 40, 4.5, QStringLiteral("Total:")));
    // Runs from 160 to the right edge of the content, directly after the label that spans 120 to
    // 160.
    Direita(Negrito(summary().expression(160, 2.5, w - 160, 4.5, [&soma] { return soma.value(); },
                                         QStringLiteral("#,##0.00"))));
}
