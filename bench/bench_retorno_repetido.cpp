// A bank return read twice. 5,000 settlement records (Itaú CNAB 400) for
// 5,000 open titles of one account, among 60,000 generated titles, the
// account carrying 20,000 titles settled before as well: the first reading
// settles them all, the second finds every record already settled. The
// second reading looks each record up among the account's settled titles;
// it must take no more than twice the first. On SQLite, and on Firebird
// when the test settings name a server (PRADOMERIS_FB_*).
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
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QDate kHojeRepetido(2026, 6, 15);
constexpr int kRegistros = 5000, kBaixadosAntes = 20000;

QString campoRepetido(const QString& t, int largura, bool numero)
{
    return numero ? t.rightJustified(largura, u'0') : t.leftJustified(largura, u' ').left(largura);
}

// The account's titles: the first kRegistros open ones it settles, and
// kBaixadosAntes settled before, each with a nosso número ("nnnnnnnn-7").
void PrepararConta(db::Database& d)
{
    db::inTransaction(d, [&] {
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Agencia, CC, DGCC) "
                                        "VALUES ('77', 'Banco Itaú S.A.', '0730', '03511', '0')"));
        QList<qint64> abertos, baixados;
        {
            db::sql::Statement q = db::sql::exec(
                d, QStringLiteral("SELECT Chave2, Recebimento FROM CAReceber WHERE Cancelado = 'F' AND Valor > 0 "
                                  "AND Vencimento IS NOT NULL ORDER BY Chave2"));
            while (q->next() && (abertos.size() < kRegistros || baixados.size() < kBaixadosAntes)) {
                QList<qint64>& l = q->value(1).isNull() ? abertos : baixados;
                if (l.size() < (q->value(1).isNull() ? kRegistros : kBaixadosAntes)) l << q->value(0).toLongLong();
            }
        }
        for (const QList<qint64>* l : {&abertos, &baixados})
            for (qint64 c : *l)
                db::sql::exec(d, QStringLiteral("UPDATE CAReceber SET Portador = '77', NossoNumero = ? WHERE Chave2 = ?"),
                              {QStringLiteral("%1-7").arg(c, 8, 10, QLatin1Char('0')), c});
    });
}

// The file: one settlement for each open title of the account, paid in full.
QByteArray ArquivoRepetido(db::Database& d)
{
    QStringList linhas{QStringLiteral("02RETORNO01COBRANCA       0730000351100").leftJustified(76, u' ')
                           + QStringLiteral("341BANCO ITAU SA").leftJustified(324, u' ')};
    db::sql::Statement q = db::sql::exec(
        d, QStringLiteral("SELECT NossoNumero, Documento, Vencimento, Valor FROM CAReceber "
                          "WHERE Portador = '77' AND Recebimento IS NULL ORDER BY Chave2"));
    while (q->next()) {
        const QDate vencimento = db::sql::fromDb(d.backend(), db::FieldType::Date, q->value(2)).toDate();
        const Currency valor = Currency::fromRaw(db::sql::fromDb(d.backend(), db::FieldType::Money, q->value(3)).toLongLong());
        const QString centavos = QString::number(valor.cents());
        QString l(400, u' ');
        l.replace(0, 1, u"1"_qs);
        l.replace(37, 25, campoRepetido(q->value(1).toString(), 25, false));
        l.replace(62, 8, q->value(0).toString().left(8));
        l.replace(108, 2, u"06"_qs);
        l.replace(146, 6, vencimento.toString(u"ddMMyy"_qs));
        l.replace(152, 13, campoRepetido(centavos, 13, true));
        l.replace(253, 13, campoRepetido(centavos, 13, true));
        l.replace(295, 6, u"150626"_qs);
        linhas << l;
    }
    linhas << QStringLiteral("9201341").leftJustified(400, u' ');
    return cp1252::encode(linhas.join(u"\r\n"_qs) + u"\r\n"_qs);
}

struct Leitura {
    double segundos = 0;
    int baixados = 0, jaBaixados = 0;
};

// One reading of the file as the window runs it: read, match, apply, list.
Leitura Ler(db::Database& d, const QByteArray& bytes)
{
    QElapsedTimer relogio;
    relogio.start();
    retorno::ContextoRetorno c;
    c.hoje = kHojeRepetido;
    c.conta.Operacao = QStringLiteral("77");
    c.conta.Descricao = QStringLiteral("Banco Itaú S.A.");
    c.familia = retorno::Familia::CNAB400;
    c.nomeArquivo = QStringLiteral("repetido.ret");
    c.sha256 = "00";
    const QList<retorno::OcorrenciaRetorno> registros =
        retorno::LerOcorrencias(retorno::LinhasDoArquivo(bytes), c.conta, c.familia, c.janela, false, c.hoje);
    const retorno::PlanoRetorno plano = retorno::Preparar(d, c, registros, [](const QString&) {});
    retorno::Aplicar(d, c, plano);
    const QByteArray lista = retorno::TextoLista(c, plano);
    Leitura r;
    r.segundos = relogio.elapsed() / 1000.0;
    r.baixados = int(plano.acoes.size());
    for (const QString& l : plano.linhasLista) r.jaBaixados += l.endsWith(retorno::NotaJaBaixado);
    (void)lista;
    return r;
}

// Prepares `d` and reads the file twice; true when the second reading took
// no more than twice the first and each did what it should.
bool Medir(const char* nome, db::Database& d)
{
    receivablesteste::TamanhoGeracao tamanho;
    tamanho.clientes = 5000;
    tamanho.titulos = 60000;
    tamanho.abertos = 10000;
    QElapsedTimer relogio;
    relogio.start();
    receivablesteste::GerarTitulos(d, tamanho, kHojeRepetido);
    PrepararConta(d);
    const QByteArray bytes = ArquivoRepetido(d);
    std::fprintf(stderr, "%s: dados preparados em %.1f s\n", nome, relogio.elapsed() / 1000.0);
    const Leitura primeira = Ler(d, bytes);
    const Leitura segunda = Ler(d, bytes);
    const bool ok = primeira.baixados == kRegistros && segunda.baixados == 0 && segunda.jaBaixados == kRegistros
        && segunda.segundos <= 2 * primeira.segundos;
    std::printf("%s: return of %d settlements against an account with %d titles settled before: first reading %.2f s "
                "(%d settled), second %.2f s (%d already settled), ratio %.2f (limit 2) %s\n",
                nome, kRegistros, kBaixadosAntes, primeira.segundos, primeira.baixados, segunda.segundos, segunda.jaBaixados,
                primeira.segundos > 0 ? segunda.segundos / primeira.segundos : 0.0, ok ? "ok" : "FALHOU");
    return ok;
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
    bool ok = true;
    {
        QTemporaryDir dir;
        db::Database d(QStringLiteral("BenchRetornoRepetido"));
        benchbancos::AbrirOuParar(d, dir.filePath(QStringLiteral("bench.db")));
        ok = Medir("SQLite", d) && ok;
        d.close();
    }
    db::ConnectionParams p;
    if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(QStringLiteral("retorno_repetido"), p)) {
        {
            db::Database d(QStringLiteral("BenchRetornoRepetidoFB"));
            if (benchbancos::Abrir(d, p)) ok = Medir("Firebird", d) && ok;
            d.close();
        }
        benchfb::Apagar(p);
    }
    return ok ? 0 : 1;
}
