#pragma once
// A fresh SQLite database per test with the core's tables and the tax
// tables, and the shared data module over it (as DataModule1), for the
// lookup dialogs and register windows.
#include "core/Comandos.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"
#include "core/Direitos.h"
#include "registrations/Consultas.h"
#include "core/Tabelas.h"
#include "core/UDataModule1.h"
#include "registrations/TabelasICMS.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace consultasteste {

// A key pressed and released on `w`, as the user's keyboard sends it.
inline void tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, texto);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, texto);
    QApplication::sendEvent(w, &release);
}
// Text typed into `w` one character at a time.
inline void digitar(QWidget* w, const QString& texto)
{
    for (QChar c : texto) tecla(w, 0, Qt::NoModifier, QString(c));
}

using Valores = std::map<QString, QVariant>;

// Registers the windows and routines of the registrations for one test and
// takes them out again, so other tests of the program find the registry as
// they left it.
struct ConsultasRegistradas {
    ConsultasRegistradas() { registrations::RegistrarConsultas(); }
    ~ConsultasRegistradas()
    {
        for (const QString& n : registrations::ComandosConsultas()) comandos::Remover(n);
    }
};

// The neighbouring subsystems' tables, as their owners declare them, so the
// data module's queries find every column they name.
inline void CriarTabelasVizinhas(db::Database& d)
{
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    db::ensure(d);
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
        registrations::DeclararTabelasICMS();
        core::CriarTabelas(d);
        CriarTabelasVizinhas(d);
        direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    }
    void TearDown() override
    {
        if (DataModule1 == dm.get()) DataModule1 = nullptr;
        dm.reset();
        for (QString* s : {&CodigoSelecionado, &NomeClienteSelecionado, &CodigoProdutoSelecionado, &GrupoSelecionado,
                           &TipoFoto})
            s->clear();
        direitos::DefinirFonte({});
        d.close();
    }

    // The data module over the test database (its creation step is not run:
    // the windows under test open the datasets they use).
    TDataModule1& modulo()
    {
        if (!dm) {
            dm = std::make_unique<TDataModule1>(d, d, bd::TipoBanco::Standard);
            DataModule1 = dm.get();
        }
        return *dm;
    }

    void inserir(const QString& tabela, const Valores& v)
    {
        QStringList cols, marcas;
        QVariantList vals;
        const db::TableDef* t = db::Schema::find(tabela);
        for (const auto& [c, valor] : v) {
            cols << c;
            marcas << QStringLiteral("?");
            vals << db::sql::toDb(d.backend(), t->column(c)->type, db::sql::canonical(t->column(c)->type, valor));
        }
        db::sql::exec(d, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, cols.join(u','), marcas.join(u',')),
                      vals);
    }
    QVariant valor(const QString& sql, const QVariantList& v = {})
    {
        db::sql::Statement q = db::sql::exec(d, sql, v);
        return q->next() ? q->value(0) : QVariant();
    }

    QTemporaryDir pasta;
    db::Database d{QStringLiteral("TesteConsultas")};
    std::unique_ptr<TDataModule1> dm;
    RespostasRoteirizadas respostas;
};

}
