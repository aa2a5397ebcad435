// A remittance run of 3,000 titles of one account among the 500,000 titles
// of the shared generator, for Banco do Brasil CNAB 400 and CNAB 240, Itaú
// CNAB 400 and CNAB 240, Bradesco, Santander, Sicoob, Caixa, Sicredi and
// Fibra: selection, file and stamping, against its floor, what any run must
// do in plain SQL: the one SELECT of the account's open titles with their
// clients' columns (every value read), the same bytes to a file synced to
// disk before the stamps commit, and one plain UPDATE per title in one
// transaction. The stamps alone (the floor of earlier rounds, which left out
// the selection and the sync) are printed beside it. The run must stay
// under 3 s on SQLite.
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/GeradorTitulos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>

namespace {

const QDate kHojeRemessa(2026, 6, 15);

// The titles a run of account 77 sends, as one plain statement: open, with a
// value, not sent or sent today, issued up to the cut-off, with the columns
// of the title and of its client the records print, in the run's order.
const QString kSelecaoPiso = QStringLiteral(
    "SELECT c.Chave, c.Chave2, c.Documento, c.Emissao, c.Vencimento, c.Valor, c.Valor2, c.VLOriginal, c.Cliente, "
    "c.Portador, c.NossoNumero, c.Cobranca, c.Cheque, c.Responsavel, c.Tipo, c.Agencia, c.Banco, c.PP, c.Unificado, "
    "c.TaxaBoleto, k.Nome, k.Tipo, k.CGC, k.Inscricao, k.Fone, k.EMail, k.Taxa, k.PlanoContas, k.Banco2, "
    "k.RefPessoal1, k.RefPessoal2, k.AG2, k.CC2 FROM CAReceber c LEFT JOIN Cad_Clientes k ON k.Cliente = c.Cliente "
    "WHERE c.Cancelado = 'F' AND c.Valor IS NOT NULL AND c.Recebimento IS NULL AND c.DataVendaCredito IS NULL "
    "AND c.Valor > 0 AND (c.Cobranca IS NULL OR c.Cobranca = ?) AND c.Portador = ? AND +c.Emissao <= ? "
    "ORDER BY c.Vencimento, c.Chave2");
constexpr int kColunasPiso = 33;

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    sales::DeclararTabelas();
    bankcollection::DeclararTabelas();
    QTemporaryDir dir;
    db::Database d(QStringLiteral("BenchRemessa"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    receivablesteste::GerarTitulos(d, receivablesteste::TamanhoGeracao{}, kHojeRemessa);

    // 3,000 open titles go to one Banco do Brasil account.
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Cad_Empresa (Empresa, RazaoSocial, CGC) VALUES (1, 'Transportadora', '98765432000110')"));
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Agencia, DGAgencia, CC, DGCC, Convenio, Carteira) "
                                        "VALUES ('77', 'Banco do Brasil', '2145', '1', '5451442', '3', '235418', '017')"));
        db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Portador = '77', Cobranca = NULL WHERE Chave2 IN (SELECT Chave2 FROM CAReceber "
                                        "WHERE Recebimento IS NULL AND Cancelado = 'F' AND DataVendaCredito IS NULL AND Valor > 0 "
                                        "AND Vencimento IS NOT NULL ORDER BY Chave2 LIMIT 3000)"));
    });
    // The same titles through each bank's writer: the account row is
    // rewritten between runs, and the titles are unsent again before each
    // run and before its floor.
    struct ContaBench { const char* nome; const char* descricao; const char* agencia; const char* cc; const char* dgcc;
                        const char* carteira; const char* convenio; const char* layoutConta;
                        const char* dgAgencia = "1"; const char* carteira2 = ""; const char* layoutRun = "CNAB400";
                        bool semNossoNumero = false; const char* carteiraRun = "017"; };
    const ContaBench contas[] = {
        {"Banco do Brasil CNAB 400", "Banco do Brasil", "2145", "5451442", "3", "017", "235418", ""},
        {"Itaú CNAB 400", "Banco Itaú S.A.", "0057", "72192", "1", "109", "", "CNAB400"},
        {"Itaú CNAB 240", "Banco Itaú S.A.", "0057", "72192", "1", "109", "", "CNAB240"},
        {"Bradesco CNAB 400", "Bradesco", "1234", "0012345", "6", "009", "12345678901234567890", ""},
        // Two records a title; the generated nosso números belong to another
        // bank and fail Santander's eight digits, so they are cleared.
        {"Santander CNAB 400", "Santander", "3069", "01300123", "4", "", "1234567", "", "0", "5", "CNAB400", true},
        // P, Q and R records a title (fine set below).
        {"Sicoob CNAB 240", "Sicoob", "3069", "12345", "6", "1", "", "", "2", "", "CNAB240", true},
        // P, Q and R a title; the agreement and the title's key make the nosso número.
        {"Banco do Brasil CNAB 240", "Banco do Brasil", "2145", "5451442", "3", "17", "1234567", "", "1", "", "CNAB240", true},
        {"Caixa CNAB 240 (SIGCB)", "Caixa Econômica Federal", "1234", "12345", "6", "14", "123456", "", "5", "", "SIGCB", true},
        {"Sicredi", "Sicredi", "0101", "12345", "", "1", "", "", "0", "", "CBR454", true},
        // A detail and a message record a title; the portfolio is one character.
        {"Banco Fibra", "Banco Fibra S/A", "1234", "12345678", "", "1", "", "", "0", "", "CBR454", true, "1"},
        // The file counter in Numeracao; the other bank's nosso números cleared.
        {"Safra", "Banco Safra S. A.", "1234", "12345678", "9", "1", "", "", "5", "", "CNAB400", true},
        // A detail and a message record a title.
        {"Banco Rural", "Banco Rural S. A.", "0456", "123456789", "0", "3", "12345", "", "0", "", "CNAB400", true},
    };
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("UPDATE Cad_Empresa SET PercentualMulta = 2"));
        db::sql::exec(d, QStringLiteral("UPDATE Operacoes SET Cartorio = 'T', DiasProtesto = '5' WHERE Operacao = '77'"));
    });
    bool dentro = true;
    for (const ContaBench& conta : contas) {
        db::inTransaction(d, [&] {
            db::sql::exec(d, QStringLiteral("UPDATE Operacoes SET Descricao = ?, Agencia = ?, CC = ?, DGCC = ?, Carteira = ?, Convenio = ?, "
                                            "LayoutCobranca = ? WHERE Operacao = '77'"),
                          {QString::fromUtf8(conta.descricao), QString::fromLatin1(conta.agencia), QString::fromLatin1(conta.cc),
                           QString::fromLatin1(conta.dgcc), QString::fromLatin1(conta.carteira), QString::fromLatin1(conta.convenio),
                           QString::fromLatin1(conta.layoutConta)});
            db::sql::exec(d, QStringLiteral("UPDATE Operacoes SET DGAgencia = ?, Carteira2 = ? WHERE Operacao = '77'"),
                          {QString::fromLatin1(conta.dgAgencia), QString::fromLatin1(conta.carteira2)});
            if (conta.semNossoNumero)
                db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET NossoNumero = NULL WHERE Portador = '77'"));
        });
        // Run and floor start alike: the titles not sent, and the log the
        // generator and the rows above left copied back. Otherwise the run
        // alone would pay for the first stamps (a date where there was none
        // changes the index on it; the floor, after it, would write the
        // same date again) and for the checkpoint of that log: together
        // some 200 ms of the first bank's run.
        const auto comoAntes = [&] {
            db::inTransaction(d, [&] { db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Cobranca = NULL WHERE Portador = '77'")); });
            QSqlQuery(d.connection()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        };
        comoAntes();
        QTemporaryDir saida;
        remessa::ParametrosRemessa par;
        par.Operacao = QStringLiteral("77");
        par.Convenio = QStringLiteral("235418");
        par.Carteira = QString::fromLatin1(conta.carteiraRun);
        par.Variacao = QStringLiteral("019");
        par.Layout = QString::fromLatin1(conta.layoutRun);
        par.DataLimite = kHojeRemessa;
        remessa::OpcoesRemessa o;
        o.hoje = kHojeRemessa;
        o.pasta = saida.path();
        QElapsedTimer relogio;
        // Where the run's time goes: the milliseconds up to each stage it reports.
        QStringList etapas;
        o.etapa = [&](const QString& etapa) { etapas << QStringLiteral("%1 %2").arg(etapa).arg(relogio.nsecsElapsed() / 1e6, 0, 'f', 1); };
        relogio.start();
        const remessa::ResultadoRemessa r = remessa::ExecutarRemessaReceber(d, par, receivables::VisaoCobranca(), o);
        const double s = relogio.nsecsElapsed() / 1e9;
        if (!r.ok) qFatal("%s", qPrintable(r.mensagem));

        // The floor: the selection, the same bytes to a synced file and one
        // UPDATE per title, each part timed.
        QFile f(r.arquivo);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> linhas = f.readAll().split('\n');
        comoAntes();
        QSqlQuery q(d.connection()), up(d.connection()), sel(d.connection());
        sel.setForwardOnly(true);
        relogio.restart();
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        sel.prepare(kSelecaoPiso);
        sel.addBindValue(QStringLiteral("2026-06-15"));
        sel.addBindValue(QStringLiteral("77"));
        sel.addBindValue(QStringLiteral("2026-06-15"));
        sel.exec();
        qsizetype lidos = 0, valores = 0;
        while (sel.next()) {
            ++lidos;
            for (int i = 0; i < kColunasPiso; ++i) valores += sel.value(i).isNull() ? 0 : 1;
        }
        sel.finish();
        const double pisoSelecao = relogio.nsecsElapsed() / 1e9;
        {
            QFile piso(saida.filePath(QStringLiteral("piso.txt")));
            piso.open(QIODevice::WriteOnly);
            for (const QByteArray& l : linhas) piso.write(l + '\n');
            piso.flush();
            ::fsync(piso.handle());
        }
        const double pisoArquivo = relogio.nsecsElapsed() / 1e9;
        up.prepare(QStringLiteral("UPDATE CAReceber SET Cobranca = '2026-06-15' WHERE Chave2 = ?"));
        for (qint64 k : r.carimbados) {
            up.addBindValue(k);
            up.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        const double piso = relogio.nsecsElapsed() / 1e9;
        if (lidos != r.carimbados.size())
            qFatal("the floor read %lld titles, the run stamped %lld", qlonglong(lidos), qlonglong(r.carimbados.size()));
        benchmark::DoNotOptimize(valores);
        std::printf("SQLite: %s remittance of %lld titles among 500,000 in %.3f s (limit 3 s); floor %.3f s (selection %.3f, "
                    "file %.3f, stamps %.3f); ratio %.1f; to the stamps alone %.1f\n",
                    conta.nome, qlonglong(r.carimbados.size()), s, piso, pisoSelecao, pisoArquivo - pisoSelecao,
                    piso - pisoArquivo, piso > 0 ? s / piso : 0.0, s / (piso - pisoArquivo));
        std::printf("  ms at each stage: %s\n", qPrintable(etapas.join(QStringLiteral(", "))));
        dentro = dentro && s < 3.0;
    }
    d.close();
    return dentro ? 0 : 1;
}
