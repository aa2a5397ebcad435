// Every column declared to hold a register's code, on every back-end: a
// register row that a row still names is not deleted, nor its code changed
// (the message names the table and the row), a code that names no register row is not
// written (insert and change through a table dataset), an empty code and
// a code of the register are. One table of cases from the declarations
// themselves, so a reference declared later is covered without a new test.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Referencias.h"
#include "platform/db/Table.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasCadastros.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <cstdio>

namespace {

// A value of column `c` for a row numbered `n` (keys and required columns).
QVariant valorRef(const db::ColumnDef& c, int n)
{
    switch (c.type) {
    case db::FieldType::Integer: return qlonglong(900 + n);
    case db::FieldType::Money: return qlonglong(0);
    case db::FieldType::Float: return 0.0;
    case db::FieldType::Date: return QDate(2026, 1, 1);
    case db::FieldType::DateTime: return QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    case db::FieldType::Boolean: return QStringLiteral("F");
    default: break;
    }
    const QString v = QStringLiteral("K%1").arg(n);
    return c.size > 0 ? v.right(c.size) : v;
}

// Fills the key and required columns of the row being inserted into `t`.
void preencherRef(db::Dataset& ds, const db::TableDef& t, int n, const QString& menos)
{
    for (const db::ColumnDef& c : t.columns()) {
        if (c.autoIncrement || c.name.compare(menos, Qt::CaseInsensitive) == 0) continue;
        const bool chave = t.primaryKeyColumns().contains(c.name, Qt::CaseInsensitive);
        if (chave || (c.notNull && !c.defaultValue.isValid())) ds.FieldByName(c.name).SetValue(valorRef(c, n));
    }
}

QString resultadoRef(const std::function<void()>& f)
{
    try {
        f();
        return QStringLiteral("gravado");
    } catch (const db::EmUso& e) {
        return QStringLiteral("em uso: ") + e.mensagem();
    } catch (const db::CodigoInexistente& e) {
        return QStringLiteral("inexistente: ") + e.mensagem();
    } catch (const ErroComMensagem& e) {
        return QStringLiteral("erro: ") + e.mensagem();
    }
}

}

template <class B>
class ReferenciasCadastros : public coreteste::BancoAplicacao<B> {
protected:
    ReferenciasCadastros()
        : coreteste::BancoAplicacao<B>({registrations::DeclararTabelasCadastros, sales::DeclararTabelas, stock::DeclararTabelas,
                                        receivables::DeclararTabelas, finance::DeclararTabelas})
    {
    }
};

TYPED_TEST_SUITE(ReferenciasCadastros, bancoteste::Todos);

TYPED_TEST(ReferenciasCadastros, EveryDeclaredReferenceKeepsBothEnds)
{
    const char* banco = TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird";
    int casos = 0;
    for (const db::TableDef* t : db::Schema::all())
        for (const db::ColumnDef& c : t->columns()) {
            if (c.refTable.isEmpty()) continue;
            const db::TableDef* reg = db::Schema::find(c.refTable);
            ASSERT_TRUE(reg && reg->column(c.refColumn)) << qPrintable(t->name() + u'.' + c.name);
            const QString caso = QStringLiteral("%1.%2 -> %3.%4").arg(t->name(), c.name, reg->name(), c.refColumn);
            SCOPED_TRACE(qPrintable(caso));
            ++casos;
            this->exec(QStringLiteral("DELETE FROM %1").arg(t->name()));
            this->exec(QStringLiteral("DELETE FROM %1").arg(reg->name()));
            const QString codigo = QStringLiteral("R7");

            // The register row, and a row that names it.
            db::Table registro(this->d, reg->name());
            registro.Open();
            registro.Insert();
            preencherRef(registro, *reg, 1, c.refColumn);
            registro.FieldByName(c.refColumn).SetAsString(codigo);
            ASSERT_TRUE(registro.Post());
            db::Table linhas(this->d, t->name());
            linhas.Open();
            linhas.Insert();
            preencherRef(linhas, *t, 2, c.name);
            linhas.FieldByName(c.name).SetAsString(codigo);
            ASSERT_TRUE(linhas.Post());

            // The register row in use is not deleted; the message names the user.
            ASSERT_TRUE(registro.Locate(c.refColumn, codigo));
            const QString exclusao = resultadoRef([&] { registro.Delete(); });
            EXPECT_TRUE(exclusao.startsWith(QStringLiteral("em uso: Não é possível excluir o código \"R7\" do cadastro ") +
                                            reg->displayName() + QStringLiteral(": está em uso em ") + t->displayName()))
                << qPrintable(exclusao);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(reg->name())), 1);

            // Nor is its code changed under the row that names it.
            registro.Refresh();
            ASSERT_TRUE(registro.Locate(c.refColumn, codigo));
            registro.Edit();
            registro.FieldByName(c.refColumn).SetAsString(QStringLiteral("R8"));
            const QString renomeio = resultadoRef([&] { registro.Post(); });
            if (registro.state() != db::State::Browse) registro.Cancel();
            EXPECT_TRUE(renomeio.startsWith(QStringLiteral("em uso: Não é possível alterar o código \"R7\" do cadastro ") +
                                            reg->displayName() + QStringLiteral(": está em uso em ") + t->displayName()))
                << qPrintable(renomeio);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(reg->name(), c.refColumn), {codigo}), 1);

            // A code of no register row: neither inserted nor changed to.
            linhas.Insert();
            preencherRef(linhas, *t, 3, c.name);
            linhas.FieldByName(c.name).SetAsString(QStringLiteral("Z9"));
            const QString inclusao = resultadoRef([&] { linhas.Post(); });
            if (linhas.state() != db::State::Browse) linhas.Cancel();
            // Named as the clerk knows them: the field's caption and the
            // register's window, each declared beside its table.
            EXPECT_FALSE(c.rotulo.isEmpty());
            EXPECT_EQ(inclusao, QStringLiteral("inexistente: O código \"Z9\" informado em %1 não existe no cadastro %2.")
                                    .arg(c.rotulo, reg->displayName()));
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t->name())), 1);
            ASSERT_TRUE(linhas.Locate(c.name, codigo));
            linhas.Edit();
            linhas.FieldByName(c.name).SetAsString(QStringLiteral("Z9"));
            const QString alteracao = resultadoRef([&] { linhas.Post(); });
            if (linhas.state() != db::State::Browse) linhas.Cancel();
            EXPECT_TRUE(alteracao.startsWith(QStringLiteral("inexistente"))) << qPrintable(alteracao);
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(t->name(), c.name), {codigo}), 1);

            // An empty code names nothing: written; then the register row
            // no longer in use goes.
            ASSERT_TRUE(linhas.Locate(c.name, codigo));
            linhas.Edit();
            linhas.FieldByName(c.name).Clear();
            EXPECT_EQ(resultadoRef([&] { linhas.Post(); }), QStringLiteral("gravado"));
            registro.Refresh();
            ASSERT_TRUE(registro.Locate(c.refColumn, codigo));
            EXPECT_EQ(resultadoRef([&] { registro.Delete(); }), QStringLiteral("gravado"));
            EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(reg->name())), 0);
            std::printf("CASO|%s|%s|excluir em uso: %s|alterar em uso: %s|código inexistente: %s\n", banco, qPrintable(caso),
                        qPrintable(exclusao.section(u':', 0, 0)), qPrintable(renomeio.section(u':', 0, 0)),
                        qPrintable(inclusao.section(u':', 0, 0)));
        }
    // The registers the clerk names first: CFOP, warehouse items, clients,
    // payment methods, financial operations.
    EXPECT_GE(casos, 23);
    for (const char* r : {"CFOP", "ProdutosAlmoxarifado", "Cad_Clientes", "Cad_Faturadores", "Operacoes"})
        EXPECT_TRUE(db::Referenciado(QString::fromLatin1(r))) << r;
}
