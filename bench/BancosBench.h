#pragma once
// The databases a benchmark program measures on: SQLite in a temporary
// folder (unless PRADOMERIS_BENCH_SEM_SQLITE is set) and a throwaway
// Firebird database on the server the test settings name (when PRADOMERIS_FB_*
// are set, unless PRADOMERIS_BENCH_SEM_FB is). Each is prepared, then its
// measures are registered under the suffix "/SQLite" or "/Firebird"; the
// program's pointers to them are cleared, the connections closed and the
// Firebird database dropped when the object ends (after the run).
#include "platform/db/Database.h"

#include "BancoFirebirdBench.h"

#include <QTemporaryDir>
#include <functional>

namespace benchbancos {

using Preparar = std::function<bool(db::Database&, const db::ConnectionParams&)>;
using Registrar = std::function<void(const char* sufixo, db::Database** banco)>;

class Bancos {
public:
    // `conexao`: the SQLite connection's name (the Firebird one adds "FB");
    // `arquivo`: the SQLite file; `prefixoFirebird`: the Firebird database's.
    Bancos(const QString& conexao, const QString& arquivo, const QString& prefixoFirebird, db::Database** sqlite,
           db::Database** firebird)
        : m_sqlite(conexao), m_firebird(conexao + QStringLiteral("FB")), m_arquivo(arquivo),
          m_prefixoFirebird(prefixoFirebird), m_ptrSqlite(sqlite), m_ptrFirebird(firebird)
    {
    }
    ~Bancos()
    {
        *m_ptrSqlite = *m_ptrFirebird = nullptr;
        m_sqlite.close();
        m_firebird.close();
        if (m_criado) benchfb::Apagar(m_paramsFirebird);
    }
    Bancos(const Bancos&) = delete;
    Bancos& operator=(const Bancos&) = delete;

    // False when the SQLite database could not be prepared (a Firebird one
    // that cannot is left out).
    bool Preparar(const benchbancos::Preparar& preparar, const Registrar& registrar)
    {
        if (qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_SQLITE")) {
            db::ConnectionParams pl;
            pl.location = m_pasta.filePath(m_arquivo);
            if (!preparar(m_sqlite, pl)) return false;
            *m_ptrSqlite = &m_sqlite;
            registrar("/SQLite", m_ptrSqlite);
        }
        m_criado = qEnvironmentVariableIsEmpty("PRADOMERIS_BENCH_SEM_FB") && benchfb::Criar(m_prefixoFirebird, m_paramsFirebird);
        if (m_criado && preparar(m_firebird, m_paramsFirebird)) {
            *m_ptrFirebird = &m_firebird;
            registrar("/Firebird", m_ptrFirebird);
        }
        return true;
    }

private:
    QTemporaryDir m_pasta;
    db::Database m_sqlite, m_firebird;
    QString m_arquivo, m_prefixoFirebird;
    db::Database** m_ptrSqlite;
    db::Database** m_ptrFirebird;
    db::ConnectionParams m_paramsFirebird;
    bool m_criado = false;
};

}
