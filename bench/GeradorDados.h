#pragma once
// The benchmarks' data generator: rows written through one prepared INSERT,
// the values of row i given by a function, and the values a row binds
// (dates and money) converted as the back-end stores them. A row that fails
// ends the program: a measure over half its data would mean nothing.
// Header only: each benchmark is one program of its own source file.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include "BancoFirebirdBench.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdio>
#include <cstdlib>

namespace gerador {

// Opens `d` as configured; false, after saying on the error output which
// database could not be opened and why (a folder removed under a running
// bench, a server gone), so a bench never ends without a word.
inline bool Abrir(db::Database& d)
{
    QString erro;
    if (d.open(&erro)) return true;
    std::fprintf(stderr, "não foi possível abrir o banco de dados %s: %s\n", qPrintable(d.params().location), qPrintable(erro));
    return false;
}

[[noreturn]] inline void Falhar(const QSqlQuery& q)
{
    std::fprintf(stderr, "falha ao gerar dados: %s\n", qPrintable(q.lastError().text()));
    std::exit(1);
}

// Binds `valores` in order and runs the statement once.
inline void Executar(QSqlQuery& q, const QVariantList& valores = {})
{
    for (int k = 0; k < valores.size(); ++k) q.bindValue(k, valores[k]);
    if (!q.exec()) Falhar(q);
}

inline QSqlQuery Preparar(db::Database& d, const QString& sql)
{
    QSqlQuery q(d.connection());
    if (!q.prepare(sql)) Falhar(q);
    return q;
}

// Rows `inicio` .. `inicio + n - 1` of `sql`, row i bound to `linha(i)`,
// in the caller's transaction.
template <class F>
void InserirSemTransacao(db::Database& d, const QString& sql, int n, F&& linha, int inicio = 0)
{
    QSqlQuery q = Preparar(d, sql);
    for (int i = inicio; i < inicio + n; ++i) Executar(q, linha(i));
}

// The same in one transaction of its own.
template <class F>
void Inserir(db::Database& d, const QString& sql, int n, F&& linha, int inicio = 0)
{
    db::Transaction t(d);
    InserirSemTransacao(d, sql, n, linha, inicio);
    t.commit();
}

// Rows of one table through one prepared INSERT of the named columns, each
// value converted by its column's declared type (a null stays NULL). On
// Firebird the rows go a block at a time, each block one EXECUTE BLOCK of
// as many INSERTs whose parameters are declared with the columns' own
// types (so each value is converted as the plain INSERT converts it): a
// row a round trip to the server would take most of an hour for a few
// million rows. The rows still held go when the object ends.
class LinhasTabela {
public:
    LinhasTabela(db::Database& d, const QString& tabela, const QStringList& colunas) : m_d(d)
    {
        const db::TableDef* def = db::Schema::find(tabela);
        QStringList marcas;
        int bytesLinha = 0;
        for (const QString& c : colunas) {
            const db::ColumnDef* col = def->column(c);
            m_tipos << col->type;
            marcas << QStringLiteral("?");
            // The server's message holds a text parameter in four bytes a
            // character (UTF-8), a number or date in at most eight.
            bytesLinha += (col->type == db::FieldType::Text || col->type == db::FieldType::Boolean) ? 4 * qMax(1, col->size) + 8 : 16;
        }
        const QString insercao = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u','));
        m_q = Preparar(d, insercao);
        if (d.backend() != db::Backend::Firebird) return;
        // Within the server's limits of 64 KB for the message and the text.
        const int textoLinha = int(insercao.size()) + int(colunas.size()) * 40;
        m_porBloco = qBound(1, qMin(48000 / bytesLinha, 48000 / textoLinha), 200);
        if (m_porBloco < 2) {
            m_porBloco = 1;
            return;
        }
        QStringList parametros, insercoes;
        for (int r = 0; r < m_porBloco; ++r) {
            QStringList nomes;
            for (int k = 0; k < colunas.size(); ++k) {
                const QString nome = QStringLiteral("P%1_%2").arg(r).arg(k);
                parametros << nome + u' ' + db::ddl::columnType(d.backend(), *def->column(colunas[k])) + QStringLiteral(" = ?");
                nomes << u':' + nome;
            }
            insercoes << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(tabela, colunas.join(u','), nomes.join(u','));
        }
        m_bloco = Preparar(d, QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN %2 END").arg(parametros.join(u','), insercoes.join(u' ')));
    }
    ~LinhasTabela()
    {
        // The rows of an unfinished block, one at a time.
        const int n = int(m_tipos.size());
        for (qsizetype i = 0; i < m_pendentes.size(); i += n) Executar(m_q, m_pendentes.mid(i, n));
    }
    LinhasTabela(const LinhasTabela&) = delete;
    LinhasTabela& operator=(const LinhasTabela&) = delete;
    void linha(const QVariantList& v)
    {
        QVariantList convertidos;
        for (int k = 0; k < v.size(); ++k)
            convertidos << (v[k].isNull() ? QVariant()
                                          : db::sql::toDb(m_d.backend(), m_tipos[k], db::sql::canonical(m_tipos[k], v[k])));
        if (m_porBloco < 2) {
            Executar(m_q, convertidos);
            return;
        }
        m_pendentes += convertidos;
        if (m_pendentes.size() == qsizetype(m_porBloco) * m_tipos.size()) {
            Executar(m_bloco, m_pendentes);
            m_pendentes.clear();
        }
    }

private:
    db::Database& m_d;
    QSqlQuery m_q, m_bloco;
    QList<db::FieldType> m_tipos;
    int m_porBloco = 1;
    QVariantList m_pendentes;
};

// How a back-end spells the expressions of rows the server generates (see
// GerarNoServidor): the draws S0, S1, ... of the row, its number I (from 0)
// and the day HOJE are read through `v`.
class Expressoes {
public:
    explicit Expressoes(const db::Database& d) : m_fb(d.backend() == db::Backend::Firebird) {}
    bool firebird() const { return m_fb; }
    // A variable of the row: "S0", "I", "HOJE".
    QString v(const QString& nome) const { return m_fb ? u':' + nome : nome; }
    QString s(int k) const { return v(QStringLiteral("S%1").arg(k)); }
    // The number `e` as text, zero-padded to `largura` digits.
    QString codigo(const QString& e, int largura) const
    {
        const QString w = QString::number(largura);
        return m_fb ? QStringLiteral("LPAD(%1, %2, '0')").arg(e, w)
                    : QStringLiteral("substr('%1' || (%2), -%3)").arg(QString(largura, u'0'), e, w);
    }
    // The remainder of `a` divided by `b`.
    QString resto(const QString& a, const QString& b) const
    {
        return m_fb ? QStringLiteral("MOD(%1, %2)").arg(a, b) : QStringLiteral("((%1) % (%2))").arg(a, b);
    }
    // The number `e` as text.
    QString texto(const QString& e) const
    {
        return m_fb ? QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(e) : QStringLiteral("CAST(%1 AS TEXT)").arg(e);
    }
    // The day `e` days before HOJE (after it when `e` is negative), as a
    // date or a date-time at midnight is stored.
    QString diasAntes(const QString& e) const
    {
        return m_fb ? QStringLiteral("DATEADD(DAY, -(%1), %2)").arg(e, v(QStringLiteral("HOJE")))
                    : QStringLiteral("date(HOJE, (-(%1)) || ' days')").arg(e);
    }
    // An amount of money of `e` cents, exact on both back-ends.
    QString centavos(const QString& e) const
    {
        return m_fb ? QStringLiteral("CAST(%1 AS NUMERIC(18,4)) / 100").arg(e) : QStringLiteral("(%1) / 100.0").arg(e);
    }
    // A floating-point number of `e` hundredths.
    QString centesimos(const QString& e) const
    {
        return m_fb ? QStringLiteral("CAST(%1 AS DOUBLE PRECISION) / 100").arg(e) : QStringLiteral("(%1) / 100.0").arg(e);
    }
    // The text `textos[e]` (the last one for any higher `e`); the texts are
    // the program's own constants.
    static QString escolha(const QString& e, const QStringList& textos)
    {
        QString sql = QStringLiteral("CASE %1").arg(e);
        for (int k = 0; k + 1 < textos.size(); ++k) sql += QStringLiteral(" WHEN %1 THEN %2").arg(QString::number(k), literal(textos[k]));
        return sql + QStringLiteral(" ELSE %1 END").arg(literal(textos.last()));
    }
    static QString literal(const QString& t)
    {
        return t.isNull() ? QStringLiteral("NULL") : u'\'' + QString(t).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

private:
    bool m_fb;
};

// `n` rows of `tabela` made by the server in one statement, in the
// caller's transaction: a few million rows take seconds instead of a
// statement (and, on Firebird, a round trip) per row. Each row draws the
// integers S0, S1, ..., the k-th uniform over 0 .. sorteios[k] - 1 and the
// same value wherever the row reads it; `colunas` are given by the
// expressions `valores(e)` returns over those draws, the row's number I and
// the day HOJE (`hoje`). SQLite walks a recursive series whose columns are
// the draws; Firebird runs one block that draws into variables and inserts
// a row at a time on the server.
template <class F>
void GerarNoServidor(db::Database& d, const QString& tabela, const QStringList& colunas, int n, const QList<int>& sorteios,
                     const QDate& hoje, F&& valores)
{
    const Expressoes e(d);
    const QStringList expressoes = valores(e);
    QSqlQuery q(d.connection());
    if (e.firebird()) {
        QStringList parametros{QStringLiteral("N INTEGER = ?"), QStringLiteral("HOJE DATE = ?")}, variaveis, sorteio;
        for (int k = 0; k < sorteios.size(); ++k) {
            parametros << QStringLiteral("M%1 INTEGER = ?").arg(k);
            variaveis << QStringLiteral("DECLARE S%1 INTEGER;").arg(k);
            sorteio << QStringLiteral("S%1 = FLOOR(RAND() * M%1);").arg(k);
        }
        if (!q.prepare(QStringLiteral("EXECUTE BLOCK (%1) AS DECLARE I INTEGER = 0; %2 BEGIN WHILE (I < N) DO BEGIN %3 "
                                      "INSERT INTO %4 (%5) VALUES (%6); I = I + 1; END END")
                           .arg(parametros.join(u','), variaveis.join(u' '), sorteio.join(u' '), tabela, colunas.join(u','),
                                expressoes.join(u','))))
            Falhar(q);
        q.addBindValue(n);
        q.addBindValue(hoje);
    } else {
        // The series starts at a row I = -1 that is not inserted, so each
        // bound count appears once.
        QStringList nomes{QStringLiteral("I"), QStringLiteral("HOJE")}, inicio{QStringLiteral("-1"), QStringLiteral("?")},
            passo{QStringLiteral("I + 1"), QStringLiteral("HOJE")};
        for (int k = 0; k < sorteios.size(); ++k) {
            nomes << QStringLiteral("S%1").arg(k);
            inicio << QStringLiteral("0");
            passo << QStringLiteral("abs(random()) % ?");
        }
        if (!q.prepare(QStringLiteral("WITH RECURSIVE N(%1) AS (SELECT %2 UNION ALL SELECT %3 FROM N WHERE I + 1 < ?) "
                                      "INSERT INTO %4 (%5) SELECT %6 FROM N WHERE I >= 0")
                           .arg(nomes.join(u','), inicio.join(u','), passo.join(u','), tabela, colunas.join(u','),
                                expressoes.join(u','))))
            Falhar(q);
        q.addBindValue(hoje.toString(Qt::ISODate));
    }
    for (int m : sorteios) q.addBindValue(m);
    if (!e.firebird()) q.addBindValue(n);
    if (!q.exec()) Falhar(q);
}

// Values as the back-end stores them.
inline QVariant DataHora(const db::Database& d, const QDateTime& v)
{
    return db::sql::toDb(d.backend(), db::FieldType::DateTime, v);
}
inline QVariant Dia(const db::Database& d, const QDate& v) { return DataHora(d, QDateTime(v, QTime(0, 0))); }
inline QVariant Data(const db::Database& d, const QDate& v) { return db::sql::toDb(d.backend(), db::FieldType::Date, v); }
inline QVariant Dinheiro(const db::Database& d, Currency v)
{
    return db::sql::toDb(d.backend(), db::FieldType::Money, QVariant(qlonglong(v.raw())));
}

// Runs `gerar` with the indexes of `tabelas` out of the way and rebuilt once
// at the end: a million rows go in far sooner, and an index built from the
// whole table is sorted once instead of updated a row at a time. Firebird
// switches them off, and writes the rows and the rebuilt indexes without
// waiting for each page to reach the disk (switched back before anything
// is measured); SQLite drops the plain ones (a unique one stays, so it
// keeps refusing a repeated key) and creates them again, with a large page
// cache while the rows go in.
template <class F>
void SemIndices(db::Database& d, const QStringList& tabelas, F&& gerar)
{
    const bool fb = d.backend() == db::Backend::Firebird;
    const auto indices = [&](bool ativar) {
        for (const QString& nome : tabelas) {
            const db::TableDef* def = db::Schema::find(nome);
            for (int i = 0; i < def->indexes().size(); ++i) {
                if (fb)
                    db::sql::exec(d, QStringLiteral("ALTER INDEX %1 %2")
                                         .arg(db::ddl::indexName(*def, i), ativar ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
                else if (!def->indexes()[i].unique)
                    db::sql::exec(d, ativar ? db::ddl::createIndex(d.backend(), *def, i)
                                            : QStringLiteral("DROP INDEX IF EXISTS %1").arg(db::ddl::indexName(*def, i)));
            }
        }
    };
    QSqlQuery cache(d.connection());
    QVariant cacheAntes;
    if (!fb && cache.exec(QStringLiteral("PRAGMA cache_size")) && cache.next()) {
        cacheAntes = cache.value(0);
        cache.exec(QStringLiteral("PRAGMA cache_size = -524288"));
    }
    const bool assincrono = fb && benchfb::EscritaForcada(d.params(), false);
    if (fb && !assincrono) std::fprintf(stderr, "  (gfix indisponível: páginas gravadas uma a uma)\n");
    indices(false);
    gerar();
    // The indexes are built with the usual cache: SQLite sorts an index's
    // keys in its helper threads only when they overflow the cache, and
    // with the large one each index of a few million rows was sorted on one
    // core, two to three times slower.
    if (cacheAntes.isValid()) cache.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheAntes.toLongLong()));
    indices(true);
    if (assincrono && !benchfb::EscritaForcada(d.params(), true)) {
        std::fprintf(stderr, "falha ao religar a escrita forçada do banco\n");
        std::exit(1);
    }
}

// The accounts "01" .. n, the i-th (from 0) described "Conta i".
inline void Contas(db::Database& d, int n)
{
    for (int i = 0; i < n; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES (?, ?)"),
                      {QString::number(i + 1).rightJustified(2, u'0'), QStringLiteral("Conta %1").arg(i)});
}

// The stock room's item i: "A00000" on.
inline QString ItemAlmoxarifado(int i) { return QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')); }

// The stock room in one transaction: `itens` items through `sqlItem` (code,
// description, a random cost) and `movimentos` movements over them at
// random, five a document, one in three an entry, one in fifty cancelled,
// each dated by `data(r)`.
template <class F>
void Almoxarifado(db::Database& d, int itens, int movimentos, const QString& sqlItem, F&& data)
{
    auto* r = QRandomGenerator::global();
    db::Transaction t(d);
    QSqlQuery p = Preparar(d, sqlItem);
    for (int i = 0; i < itens; ++i)
        Executar(p, {ItemAlmoxarifado(i), QStringLiteral("Item %1").arg(i),
                     db::sql::toDb(d.backend(), db::FieldType::Money, qlonglong(r->bounded(100, 100000)))});
    QSqlQuery q = Preparar(d, QStringLiteral("INSERT INTO EstoqueAlmoxarifado (Chave1, Produto, Quantidade, Preco, Tipo, Data, "
                                             "Cancelado) VALUES (?, ?, ?, 0, ?, ?, ?)"));
    for (int i = 0; i < movimentos; ++i) {
        const bool entrada = r->bounded(3) == 0;
        Executar(q, {QString::number(i / 5 % 99999 + 1).rightJustified(5, u'0'), ItemAlmoxarifado(int(r->bounded(itens))),
                     entrada ? double(r->bounded(10, 100)) : -double(r->bounded(1, 20)) / 4.0,
                     entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"), data(r),
                     r->bounded(50) == 0 ? QStringLiteral("T") : QStringLiteral("F")});
    }
    t.commit();
}

}
