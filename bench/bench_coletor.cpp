// The data-collector sales import on SQLite: a file of 500 sales of 50
// items each (25,500 lines), read, checked against the registers and written
// in one transaction with each key from the document counter, against its
// floor: the same INSERTs run as plain prepared statements in one
// transaction. Must stay under 5 s; the ratio to the floor is printed.
#include "core/Numeracao.h"
#include "core/Tabelas.h"
#include "exchange/ImportacaoColetor.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Each of the 100 clients gets five sales, and each sale draws its 50 items from the 200 products.
// Keep the client and product counts at 1,000 or fewer, because their codes are written with three
// digits in fixed columns of the file.
constexpr int kVendasColetor = 500, kItensColetor = 50, kProdutosColetor = 200, kClientesColetor = 100;

// Pads but never cuts: 7 with 'C' gives "C007", while 1000 would give a five-character code and
// push the rest of the line one column to the right.
QString codigoColetor(char letra, int n) { return QString(QLatin1Char(letra)) + QString::number(n).rightJustified(3, u'0'); }

void gerarCadastrosColetor(db::Database& d)
{
    // One transaction for all the register rows, so the preparation does not pay for a commit per
    // INSERT.
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, UF) VALUES ('Transportadora', 'SP')"));
        // The payment method every sale of the file names.
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('02', 'A PRAZO')"));
        // The codes must be the ones arquivoColetorBench writes. State and type vary with the
        // index: client 0 is MG and F, client 1 is SP and J.
        for (int i = 0; i < kClientesColetor; ++i)
            db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, UF, Tipo) VALUES (?, ?, ?, ?)"),
                          {codigoColetor('C', i), QStringLiteral("Cliente %1").arg(i),
                           i % 3 ? QStringLiteral("SP") : QStringLiteral("MG"), i % 2 ? QStringLiteral("J") : QStringLiteral("F")});
        for (int i = 0; i < kProdutosColetor; ++i)
            db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Preco_Tabela, ICMS, ICMS2, Referencia) "
                                            "VALUES (?, ?, ?, 18, 12, ?)"),
                          {codigoColetor('P', i), QStringLiteral("Produto %1").arg(i), 1.5 + i, QStringLiteral("REF%1").arg(i)});
    });
}

// Builds the file in memory, so no disk read enters the measure. A sale is a header line of 31
// characters starting with an asterisk, with the client code after nine blanks. Its items follow,
// ten characters each: the product code and a quantity of six digits.
QByteArray arquivoColetorBench()
{
    QByteArray b;
    for (int v = 0; v < kVendasColetor; ++v) {
        b += "*" + QByteArray(9, ' ') + codigoColetor('C', v % kClientesColetor).toLatin1() + QByteArray(13, ' ') + "0102\r\n";
        // Each sale starts seven products after the one before and wraps at 200: sale 1 starts at
        // P007, sale 30 at P010. Fifty products in a row never repeat inside a sale. Quantities
        // run from 1 to 9, so item 8 of sale 0 is "P008000009".
        for (int i = 0; i < kItensColetor; ++i)
            b += codigoColetor('P', (v * 7 + i) % kProdutosColetor).toLatin1() + QByteArray::number(1 + i % 9).rightJustified(6, '0')
                + "\r\n";
    }
    return b;
}

// The floor: the same rows with the same values, by plain prepared INSERTs.
double pisoColetor(db::Database& d, const exportacao::ArquivoColetor& a)
{
    QElapsedTimer relogio;
    relogio.start();
    // The two queries live inside the lambda, so they are destroyed when it returns.
    db::inTransaction(d, [&] {
        QSqlQuery v(d.connection()), e(d.connection());
        v.prepare(QStringLiteral("INSERT INTO Vendas(Chave, Emissao, Cliente, Emissor, Documento, Pedido, Observacoes, "
                                 "Vendedor, TpRecebimento) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        e.prepare(QStringLiteral("INSERT INTO Estoque(Chave1, Data, Cliente, Produto, Quantidade, Tipo, Preco, ICMS) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
        // The keys are simply counted from 900001, without touching the document counter, so the
        // cost of numbering stays out of the floor. The import has already written its own rows to
        // these same tables.
        int n = 900000;
        for (const exportacao::VendaColetor& venda : a.vendas) {
            const QString chave = QString::number(++n);
            // Values are bound by position, so their order must follow the column list above.
            // After each exec the next addBindValue starts again at the first placeholder, which
            // lets one prepared query serve every sale.
            for (const QVariant& x : {QVariant(chave), QVariant(QStringLiteral("2025-01-02T00:00:00")), QVariant(venda.Cliente),
                                      QVariant(QStringLiteral("BENCH")), QVariant(chave), QVariant(chave),
                                      QVariant(QStringLiteral("coletor.txt")), QVariant(venda.Vendedor),
                                      QVariant(venda.TpRecebimento)})
                v.addBindValue(x);
            // Stops the program, since a floor that skipped failed rows would look faster than it
            // is.
            if (!v.exec()) qFatal("%s", qPrintable(v.lastError().text()));
            for (const exportacao::ItemColetor& i : venda.itens) {
                // Goods leaving stock are written as a negative quantity: 3 in the file becomes
                // -3. Price and ICMS are constants because the floor looks nothing up.
                for (const QVariant& x : {QVariant(chave), QVariant(QStringLiteral("2025-01-02T00:00:00")), QVariant(venda.Cliente),
                                          QVariant(i.Produto), QVariant(-i.Quantidade), QVariant(QStringLiteral("Saída2")),
                                          QVariant(10.5), QVariant(18.0)})
                    e.addBindValue(x);
                if (!e.exec()) qFatal("%s", qPrintable(e.lastError().text()));
            }
        }
    });
    // Read after inTransaction has returned, so the whole transaction is counted. The clock gives
    // whole milliseconds.
    return relogio.elapsed() / 1000.0;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    finance::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    QTemporaryDir dir;
    // Declared after the temporary folder and therefore destroyed before it, so the folder is
    // removed last.
    db::Database d(QStringLiteral("BenchColetor"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    gerarCadastrosColetor(d);
    const QByteArray bytes = arquivoColetorBench();

    // The clock covers parsing and import only; the registers and the file bytes are ready by now.
    QElapsedTimer relogio;
    relogio.start();
    const exportacao::ArquivoColetor a = exportacao::LerArquivoColetor(bytes);
    const exportacao::ResultadoColetor r =
        exportacao::ImportarVendasColetor(d, a, QStringLiteral("coletor.txt"), QDate(2025, 1, 2), QStringLiteral("BENCH"));
    const double s = relogio.elapsed() / 1000.0;
    // Runs after the import and reuses the parsed file, so the floor includes no parsing.
    const double piso = pisoColetor(d, a);
    std::printf("SQLite: data-collector import of %lld sales, %d items (%lld bytes) in %.2f s (limit 5 s); "
                "floor %.3f s; ratio %.1f\n",
                qlonglong(r.chaves.size()), r.itens, qlonglong(bytes.size()), s, piso, piso > 0 ? s / piso : 0.0);
    d.close();
    // Only the 5 s limit decides the exit code; the ratio is for reading.
    return s < 5.0 ? 0 : 1;
}
