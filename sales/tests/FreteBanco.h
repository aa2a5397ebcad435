#pragma once
// Databases for the freight rules' tests: a fresh SQLite file per test, and
// one Firebird database per test program (created with isql-fb on the server
// named by PRADOMERIS_FB_*, dropped at exit; its tables dropped before each
// test). Firebird tests skip when those settings are absent.
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// QString values as text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fretebanco {

using SQLite = bancoteste::SQLite;
using FirebirdB = bancoteste::Firebird;
using Bancos = bancoteste::Todos;

// Every table the freight rules read or write, created on back-end B, with
// a logged-in user "MARIA" holding every right.
template <class B>
class NosBancos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        if (bancoteste::Parametros(B::tipo, pasta).location.isEmpty())
            GTEST_SKIP() << "Firebird não configurado (PRADOMERIS_FB_*)";
        QString erro;
        ASSERT_TRUE(bancoteste::Abrir(d, B::tipo, pasta, &erro)) << erro.toStdString();
        receivables::DeclararTabelas();
        finance::DeclararTabelas();
        stock::DeclararTabelas();
        sales::DeclararTabelas();
        core::CriarTabelas(d);
        senha = std::make_unique<TFSenha>();
        senha->ENome()->setText(QStringLiteral("MARIA"));
        FSenha = senha.get();
        direitos::DefinirFonte([this](const QString& coluna) { return semDireito.contains(coluna) ? "F" : "T"; });
        perfil::Iniciar(0);
    }
    void TearDown() override
    {
        FSenha = nullptr;
        senha.reset();
        direitos::DefinirFonte({});
        perfil::Iniciar(0);
        d.close();
    }

    void sql(const QString& texto, const QVariantList& valores = {}) { db::sql::exec(d, texto, valores); }
    QVariant valor(const QString& texto, const QVariantList& valores = {})
    {
        db::sql::Statement st = db::sql::exec(d, texto, valores);
        return st->next() ? st->value(0) : QVariant();
    }
    qlonglong contar(const QString& texto, const QVariantList& valores = {}) { return valor(texto, valores).toLongLong(); }

    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteFrete")};
    std::unique_ptr<TFSenha> senha;
    QStringList semDireito;
};

}
