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

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <cstdio>
#include <cstdlib>

namespace gerador {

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
// value converted by its column's declared type (a null stays NULL).
class LinhasTabela {
public:
    LinhasTabela(db::Database& d, const QString& tabela, const QStringList& colunas) : m_d(d)
    {
        const db::TableDef* def = db::Schema::find(tabela);
        for (const QString& c : colunas) m_tipos << def->column(c)->type;
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
        m_q = Preparar(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')));
    }
    void linha(const QVariantList& v)
    {
        QVariantList convertidos;
        for (int k = 0; k < v.size(); ++k)
            convertidos << (v[k].isNull() ? QVariant()
                                          : db::sql::toDb(m_d.backend(), m_tipos[k], db::sql::canonical(m_tipos[k], v[k])));
        Executar(m_q, convertidos);
    }

private:
    db::Database& m_d;
    QSqlQuery m_q;
    QList<db::FieldType> m_tipos;
};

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

// Runs `gerar` with the indexes of `tabelas` switched off on Firebird, which
// writes a million rows far sooner that way, and rebuilt once at the end.
template <class F>
void SemIndices(db::Database& d, const QStringList& tabelas, F&& gerar)
{
    const bool fb = d.backend() == db::Backend::Firebird;
    const auto indices = [&](const char* estado) {
        for (const QString& nome : tabelas) {
            const db::TableDef* def = db::Schema::find(nome);
            for (int i = 0; fb && i < def->indexes().size(); ++i)
                db::sql::exec(d, QStringLiteral("ALTER INDEX %1 %2").arg(db::ddl::indexName(*def, i), QLatin1String(estado)));
        }
    };
    indices("INACTIVE");
    gerar();
    indices("ACTIVE");
}

// The accounts "01" .. n, the i-th (from 0) described "Conta i".
inline void Contas(db::Database& d, int n)
{
    for (int i = 0; i < n; ++i)
        db::sql::exec(d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES (?, ?)"),
                      {QString::number(i + 1).rightJustified(2, u'0'), QStringLiteral("Conta %1").arg(i)});
}

}
