// The Edifarma EDI invoice file on SQLite: one client's month of 1,000 sales
// of 50 items each (with two instalments a sale), read and written as the
// file of 400-character records, against its floor: the same three SELECTs
// with each row's values written to a file as plain lines. Must stay under
// 5 s; the ratio to the floor is printed.
#include "core/Configuracao.h"
#include "core/Tabelas.h"
#include "exchange/ArquivoEdifarma.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills a SQLite database in a temporary folder with one client's sales for March 2025, times the
// EDI export of that month, then times a plain dump of the same data. main prepares the tables and
// the database, gerarEdifarma inserts the rows, GerarEdifarma writes the export and pisoEdifarma
// runs its three SELECTs on the same connection. The constants fix the size: 1,000 sales of 50
// items give 50,000 stock rows, spread over 500 products. The exit code depends on the export's
// time and on its count of sales, not on the ratio to the floor.
constexpr int kVendasEdi = 1000, kItensEdi = 50, kProdutosEdi = 500;

// Inserts everything in a single transaction, so SQLite commits once and not once for each of some
// 53,000 rows. A prepared statement that fails ends the process through qFatal, so no time is
// measured on half-filled tables.
void gerarEdifarma(db::Database& d)
{
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CGC, UF, Inscricao, SerieNF, ModeloNF) "
                                        "VALUES ('Distribuidora', '12.345.678/0001-95', 'SP', '110.042.490.114', '1', '55')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, CGC, Observacoes, Objetivo, CCorrente) "
                                        "VALUES ('00062', 'Drogaria', '11.222.333/0001-81', 'Entregar cedo', 30, 'F')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Fornecedores (Fornecedor, RazaoSocial, CGC) "
                                        "VALUES ('00010', 'Transportes', '98.765.432/0001-10')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO CFOP (Chave, CFOP, Natureza) VALUES ('01', '5.102', 'Venda')"));
        // The four statements are prepared once and run many times. QSqlQuery::exec() sets the
        // bind position back to the first placeholder, so each round of addBindValue must give a
        // value for each placeholder, in column order.
        QSqlQuery p(d.connection()), v(d.connection()), e(d.connection()), r(d.connection());
        p.prepare(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Referencia, CF, Unidade) VALUES (?, ?, ?, ?, 'CAIXA')"));
        for (int i = 0; i < kProdutosEdi; ++i) {
            const QString c = QString::number(i).rightJustified(4, u'0');
            for (const QVariant& x : {QVariant(c), QVariant(QStringLiteral("Produto %1").arg(i)),
                                      QVariant(QStringLiteral("REF-%1").arg(c)), QVariant(QStringLiteral("30049099"))})
                p.addBindValue(x);
            if (!p.exec()) qFatal("%s", qPrintable(p.lastError().text()));
        }
        // The client, CFOP and carrier codes are those of the rows inserted above; without the
        // first two, the inner joins of the floor's first SELECT would drop the sale. Cancelado
        // gets no value here because the floor takes only sales where it is NULL.
        v.prepare(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Emissao, Saida, Cliente, CFOP, Transportador, "
                                 "Pedido, Frete, ICMSubst, ICMSubstValor, DescontoPer, DescontoValor, Bruto) "
                                 "VALUES (?, ?, ?, ?, '00062', '01', '00010', ?, 'CIF', ?, 12.5, 2, 1.5, 1000)"));
        e.prepare(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Tipo, Produto, Cliente, Lote, Quantidade, Unidade, "
                                 "Preco, ICMS, IPI, Desconto, Cancelado) VALUES (?, ?, 'Saída2', ?, '0062', 'L1', ?, ?, ?, 18, 5, 2, 'F')"));
        r.prepare(QStringLiteral("INSERT INTO CAReceber (Chave, Cliente, Vencimento, Valor, Cancelado) VALUES (?, '00062', ?, ?, 'F')"));
        for (int s = 0; s < kVendasEdi; ++s) {
            const QString chave = QString::number(s + 1).rightJustified(6, u'0');
            // Days run from 1 to 28 and start over, so each sale falls inside March: s = 27 gives
            // 2025-03-28 and s = 28 gives 2025-03-01 again.
            const QString data = QStringLiteral("2025-03-%1T10:00:00").arg(1 + s % 28, 2, 10, QLatin1Char('0'));
            for (const QVariant& x : {QVariant(chave), QVariant(QStringLiteral("NF-%1").arg(s + 1)), QVariant(data),
                                      QVariant(data), QVariant(QStringLiteral("PED%1").arg(s)),
                                      QVariant(s % 2 ? QStringLiteral("T") : QStringLiteral("F"))})
                v.addBindValue(x);
            if (!v.exec()) qFatal("%s", qPrintable(v.lastError().text()));
            for (int i = 0; i < kItensEdi; ++i) {
                // A sale takes 50 consecutive products from s * 7 on, modulo 500, so none repeats
                // within it: sale 65 starts at 0455 and ends at 0004. The code is padded to four
                // digits as in Cad_Produtos, or the join would find nothing. Quantities go from -1
                // to -5.
                for (const QVariant& x : {QVariant(chave), QVariant(data),
                                          QVariant(QString::number((s * 7 + i) % kProdutosEdi).rightJustified(4, u'0')),
                                          QVariant(-1.0 - i % 5), QVariant(-1.0), QVariant(1.25 + i)})
                    e.addBindValue(x);
                if (!e.exec()) qFatal("%s", qPrintable(e.lastError().text()));
            }
            for (int k = 1; k <= 2; ++k) {
                // With k = 1 and 2 the due dates are 2025-04-10 and 2025-05-10 and the values 501
                // and 502.
                for (const QVariant& x : {QVariant(chave), QVariant(QStringLiteral("2025-0%1-10").arg(3 + k)), QVariant(500.0 + k)})
                    r.addBindValue(x);
                if (!r.exec()) qFatal("%s", qPrintable(r.lastError().text()));
            }
        }
    });
}

// The floor: the same statements, each row's values as a plain line.
double pisoEdifarma(db::Database& d, const QString& arquivo)
{
    // The clock covers opening the file through closing it, so the output still buffered by QFile
    // is written out before the time is read.
    QElapsedTimer relogio;
    relogio.start();
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) qFatal("floor file");
    // The upper bound is the first instant of April and is compared with <, which takes in the
    // whole of March 31. The dates are ISO text, whose alphabetical order is also their order in
    // time.
    const QVariantList param{QStringLiteral("00062"), QStringLiteral("2025-03-01T00:00:00.000"),
                             QStringLiteral("2025-04-01T00:00:00.000")};
    const QString cond = QStringLiteral("Vendas.Cliente = ? AND Vendas.Emissao >= ? AND Vendas.Emissao < ? AND Vendas.Cancelado IS NULL");
    // All three statements embed cond with its three placeholders, so one param list serves each
    // of them. They return one row per sale, per item and per instalment: 1,000, 50,000 and 2,000
    // rows with this data.
    const QStringList sqls{
        QStringLiteral("SELECT Vendas.Chave, Vendas.DescontoPer, Vendas.Bruto, Vendas.Documento, Vendas.Emissao, Vendas.Saida, "
                       "Vendas.Pedido, Vendas.Frete, CFOP.CFOP, Cad_Clientes.Observacoes, Cad_Clientes.CGC, Cad_Clientes.Objetivo, "
                       "Cad_Fornecedores.CGC, Cad_Fornecedores.RazaoSocial, Vendas.ICMSubst, Vendas.ICMSubstValor, Vendas.DescontoValor "
                       "FROM Vendas INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
                       "LEFT OUTER JOIN Cad_Fornecedores ON Vendas.Transportador = Cad_Fornecedores.Fornecedor WHERE %1 "
                       "AND EXISTS (SELECT Estoque.Chave1 FROM Estoque WHERE Estoque.Chave1 = Vendas.Chave) ORDER BY Vendas.Emissao, Vendas.Chave").arg(cond),
        QStringLiteral("SELECT Estoque.Chave1, Estoque.Tipo, Estoque.Produto, Estoque.Cliente, Estoque.Lote, Estoque.Quantidade, "
                       "Estoque.Unidade, Estoque.Preco, Estoque.ICMS, Estoque.IPI, Estoque.Desconto, Cad_Produtos.Produto, "
                       "Cad_Produtos.Referencia, Cad_Produtos.CF, Cad_Produtos.Unidade FROM Vendas INNER JOIN Estoque ON Estoque.Chave1 = Vendas.Chave "
                       "LEFT OUTER JOIN Cad_Produtos ON Estoque.Produto = Cad_Produtos.Produto WHERE %1 ORDER BY Estoque.Chave1, Estoque.Chave2").arg(cond),
        QStringLiteral("SELECT CAReceber.Chave, CAReceber.Vencimento, CAReceber.Valor FROM Vendas INNER JOIN CAReceber ON CAReceber.Chave = Vendas.Chave "
                       "WHERE %1 ORDER BY CAReceber.Chave, CAReceber.Vencimento, CAReceber.Chave2").arg(cond)};
    for (const QString& sql : sqls) {
        QSqlQuery q(d.connection());
        q.prepare(sql);
        for (const QVariant& x : param) q.addBindValue(x);
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
            // Each column is turned into text and then Latin-1, so the floor pays for fetching and
            // converting the values and not just for stepping through the rows.
            QByteArray linha;
            for (int i = 0; i < q.record().count(); ++i) linha += q.value(i).toString().toLatin1() + ';';
            f.write(linha + "\r\n");
        }
    }
    f.close();
    return relogio.elapsed() / 1000.0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Nothing in this program creates a table by itself, so these declarations and AbrirOuParar
    // have to come before gerarEdifarma inserts.
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    // Declared before d and so destroyed after it: the folder goes away only when the database no
    // longer uses it.
    QTemporaryDir dir;
    config::DefinirPastaTrabalho(dir.path());
    db::Database d(QStringLiteral("BenchEdifarma"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    gerarEdifarma(d);

    exportacao::Destino destino;
    destino.pasta = dir.filePath(QStringLiteral("saida"));
    QElapsedTimer relogio;
    relogio.start();
    // Client and period match what gerarEdifarma inserted, so all 1,000 sales are expected back in
    // r.vendas.
    const exportacao::ResultadoEdifarma r =
        exportacao::GerarEdifarma(d, d, {QStringLiteral("00062"), QDate(2025, 3, 1), QDate(2025, 3, 31)}, destino);
    const double s = relogio.elapsed() / 1000.0;
    const double piso = pisoEdifarma(d, dir.filePath(QStringLiteral("piso.txt")));
    // elapsed() counts whole milliseconds, so a very fast floor could read as 0; the ratio is then
    // printed as 0.0 instead of dividing by zero. An export of 1.2 s over a floor of 0.3 s prints
    // 4.0.
    std::printf("SQLite: Edifarma file of %d sales, %d items each (%lld bytes) in %.2f s (limit 5 s); "
                "floor %.3f s; ratio %.1f\n",
                r.vendas, kItensEdi, qlonglong(QFileInfo(r.caminho).size()), s, piso, piso > 0 ? s / piso : 0.0);
    d.close();
    return s < 5.0 && r.vendas == kVendasEdi ? 0 : 1;
}
