// A bank return of 1,500 settlement records (Itaú CNAB 400) against the
// 15,000 open titles of one account among the 500,000 titles of the shared
// generator: reading, matching, settlement (cash row, title, audit row) and
// the list, against its floor: the same settlements written with plain
// statements (one cash INSERT and one title UPDATE per title, in one
// transaction). The run must stay under 5 s on SQLite.
#include "bankcollection/Retorno.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A fixed day keeps runs comparable. The same date is written out as "150626" in the records and
// as '2026-06-15' in the floor, so all of them change together.
const QDate kHojeRetorno(2026, 6, 15);

// Fits text to a fixed column: numbers get zeros on the left ("12345" in 13 places is
// "0000000012345"), text gets blanks on the right and is cut at the width. A number longer than
// its column is not cut and would shift the columns after it.
QString campoBench(const QString& t, int largura, bool numero)
{
    return numero ? t.rightJustified(largura, u'0') : t.leftJustified(largura, u' ').left(largura);
}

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
    db::Database d(QStringLiteral("BenchRetorno"));
    benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
    receivablesteste::TamanhoGeracao tamanho;
    // More than the 15,000 titles the account takes below, which leaves room for those its filter
    // leaves out.
    tamanho.abertos = 20000;
    receivablesteste::GerarTitulos(d, tamanho, kHojeRetorno);

    // 15,000 open titles go to one Itaú account, each with its nosso número
    // (eight digits and the check digit).
    db::inTransaction(d, [&] {
        // The agency and account digits also appear in the file's header line and have to agree
        // with it.
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC, DGCC) "
                                        "VALUES ('77', 'Banco Itaú S.A.', '0730', '03511', '0')"));
        // The order by key makes the choice of titles the same on every run over the same data.
        db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Portador = '77' WHERE Chave2 IN (SELECT Chave2 FROM CAReceber "
                                        "WHERE Recebimento IS NULL AND Cancelado = 'F' AND Valor > 0 "
                                        "AND Vencimento IS NOT NULL ORDER BY Chave2 LIMIT 15000)"));
        // The last eight characters of the zero-padded key: 1234 gives '00001234-7'. Keys of up to
        // eight digits therefore stay unique.
        db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET NossoNumero = substr('00000000' || Chave2, -8, 8) || '-7' "
                                        "WHERE Portador = '77'"));
    });
    // The file: one record for every tenth title.
    struct Alvo {
        qint64 chave2;
        // nn holds just the eight digits, without the "-7", as the record's column is eight wide.
        QString nn, documento;
        QDate vencimento;
        // Whole cents, so the record's digits come from an integer and not from a formatted
        // double.
        qint64 centavos;
    };
    QList<Alvo> alvos;
    {
        QSqlQuery q(d.connection());
        q.exec(QStringLiteral("SELECT Chave2, NossoNumero, Documento, Vencimento, Valor FROM CAReceber "
                              "WHERE Portador = '77' ORDER BY Chave2"));
        int i = 0;
        while (q.next()) {
            // Keeps rows 0, 10, 20 and so on: 1,500 of the 15,000. The others stay open and are
            // what the matching has to search through.
            if (i++ % 10) continue;
            // When the stored value does not convert to a date directly, its first ten characters
            // are read as yyyy-MM-dd. The amount is rounded, not truncated: 0.29 * 100 is slightly
            // below 29 in a double and would otherwise become 28.
            alvos << Alvo{q.value(0).toLongLong(), q.value(1).toString().left(8), q.value(2).toString(),
                          q.value(3).toDate().isValid() ? q.value(3).toDate() : QDate::fromString(q.value(3).toString().left(10), Qt::ISODate),
                          qint64(std::llround(q.value(4).toDouble() * 100))};
        }
    }
    // 76 and 324 characters make up the 400 of a CNAB 400 line.
    QStringList linhas{QStringLiteral("02RETORNO01COBRANCA       0730000351100").leftJustified(76, u' ')
                           + QStringLiteral("341BANCO ITAU SA").leftJustified(324, u' ')};
    for (const Alvo& a : alvos) {
        // Starts from 400 blanks. Offsets count from zero, and each replacement is as long as the
        // column it covers, so the line keeps its length and later offsets stay right.
        QString l(400, u' ');
        l.replace(0, 1, u"1"_qs);
        l.replace(37, 25, campoBench(a.documento, 25, false));
        l.replace(62, 8, a.nn);
        l.replace(108, 2, u"06"_qs);
        l.replace(146, 6, a.vencimento.toString(u"ddMMyy"_qs));
        // The same cents go into both amount columns, so each title is paid exactly in full.
        l.replace(152, 13, campoBench(QString::number(a.centavos), 13, true));
        l.replace(253, 13, campoBench(QString::number(a.centavos), 13, true));
        l.replace(295, 6, u"150626"_qs);
        linhas << l;
    }
    linhas << QStringLiteral("9201341").leftJustified(400, u' ');
    // One byte per character in Windows-1252 keeps the columns in place even with accented text,
    // which UTF-8 would widen.
    const QByteArray bytes = cp1252::encode(linhas.join(u"\r\n"_qs) + u"\r\n"_qs);

    // The file is already in memory, so the time covers parsing, matching, settling and the list,
    // but no disk read of the file.
    QElapsedTimer relogio;
    relogio.start();
    retorno::ContextoRetorno c;
    c.hoje = kHojeRetorno;
    c.conta.Operacao = QStringLiteral("77");
    c.conta.Descricao = QStringLiteral("Banco Itaú S.A.");
    c.familia = retorno::Familia::CNAB400;
    c.nomeArquivo = QStringLiteral("bench.ret");
    c.sha256 = "00";
    const QList<retorno::LinhaArquivo> lidas = retorno::LinhasDoArquivo(bytes);
    const QList<retorno::OcorrenciaRetorno> registros =
        retorno::LerOcorrencias(lidas, c.conta, c.familia, c.janela, false, c.hoje);
    // The plan is built once; Aplicar and TextoLista both work from it, and the count of settled
    // titles is its number of actions.
    const retorno::PlanoRetorno plano = retorno::Preparar(d, c, registros, [](const QString&) {});
    retorno::Aplicar(d, c, plano);
    const QByteArray lista = retorno::TextoLista(c, plano);
    const double s = relogio.elapsed() / 1000.0;
    const int baixados = int(plano.acoes.size());

    // The floor: the same titles settled with plain statements.
    db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Recebimento = NULL WHERE Portador = '77'"));
    relogio.restart();
    {
        QSqlQuery q(d.connection()), caixa(d.connection()), titulo(d.connection());
        // Takes SQLite's write lock at the start and puts all the rows into one commit, instead of
        // one per statement.
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        caixa.prepare(QStringLiteral("INSERT INTO Caixa (Chave2, Chave3, Data, Valor, Operacao, Historico) VALUES (?, ?, ?, ?, '77', ?)"));
        titulo.prepare(QStringLiteral("UPDATE CAReceber SET Responsavel = 'AUTOMÁTICO', Valor = ?, Recebimento = ? WHERE Chave2 = ?"));
        // The two statements are prepared once and bound again for each title; values are bound by
        // position, so their order must follow the question marks.
        for (const Alvo& a : alvos) {
            caixa.addBindValue(QString::number(a.chave2));
            caixa.addBindValue(a.chave2);
            caixa.addBindValue(QStringLiteral("2026-06-15"));
            caixa.addBindValue(a.centavos / 100.0);
            caixa.addBindValue(a.documento);
            caixa.exec();
            titulo.addBindValue(a.centavos / 100.0);
            titulo.addBindValue(QStringLiteral("2026-06-15"));
            titulo.addBindValue(a.chave2);
            titulo.exec();
        }
        // Inside the timed part, since the commit is where the transaction's cost of reaching the
        // disk falls.
        q.exec(QStringLiteral("COMMIT"));
    }
    const double piso = relogio.elapsed() / 1000.0;
    // The 15,000 and 500,000 are fixed text; they do not follow the LIMIT or the generator's size.
    std::printf("SQLite: return of %lld records (%d settled, list %lld bytes) against 15,000 open titles among 500,000 "
                "in %.2f s (limit 5 s); floor %.3f s; ratio %.1f\n",
                qlonglong(registros.size()), baixados, qlonglong(lista.size()), s, piso, piso > 0 ? s / piso : 0.0);
    d.close();
    // Needs one action per record as well as the time, so a run that matched few titles cannot
    // pass by being fast. The floor and the ratio are only reported.
    return (s < 5.0 && baixados == int(alvos.size())) ? 0 : 1;
}
