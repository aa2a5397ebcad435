#pragma once
// A fresh SQLite database per test with the tables a freight document
// touches, the rights of the user under test and the profile switches.
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace apoio {

// The ICMS rates register belongs to the registrations; until it is
// declared there the tests declare the columns the freight defaults read.
inline void DeclararICMS()
{
    if (!db::Schema::find(QStringLiteral("Cad_ICMS")))
        db::Schema::add(db::TableDef(QStringLiteral("Cad_ICMS"))
                            .text(QStringLiteral("UF"), 2).real(QStringLiteral("Aliquota1"))
                            .real(QStringLiteral("Reducao1")).primaryKey({QStringLiteral("UF")}));
}

class Banco : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        db::ConnectionParams p;
        p.backend = db::Backend::SQLite;
        p.location = pasta.filePath(QStringLiteral("dados.db"));
        d.configure(p);
        QString erro;
        ASSERT_TRUE(d.open(&erro)) << erro.toStdString();
        core::DeclararTabelas();
        stock::DeclararTabelas();
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        sales::DeclararTabelas();
        DeclararICMS();
        core::CriarTabelas(d);
        direitos::DefinirFonte([this](const QString& coluna) {
            return direitosConcedidos.contains(coluna) ? QStringLiteral("T") : QStringLiteral("F");
        });
        perfil::Iniciar(0);
    }
    void TearDown() override
    {
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        d.close();
    }

    void exec(const QString& sql, const QVariantList& v = {}) { db::sql::exec(d, sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        auto q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }
    void conceder(Direito r) { direitosConcedidos.insert(direitos::Coluna(r)); }

    QSet<QString> direitosConcedidos;
    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteVendas")};
};

}
