// Two workstations edit the same row of a table. The first reads it (Edit,
// or the row its window shows for a delete), the second changes or removes
// it and commits, then the first posts or deletes: refused with the
// message, nothing of it written, and the dataset shows the stored row.
// A value stored in another form that reads back the same is no change.
#include "Backends.h"

#include "platform/base/Currency.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace db;

namespace {

// The test row's columns; `longas` adds a long text and a picture. Without
// them, on a server every column is tested by the write itself, not by a
// read before it.
TableDef ficha(const char* nome, bool longas)
{
    TableDef t(nome);
    t.text("Codigo", 5)
        .text("Nome", 40)
        .text("Nota", 20)
        .integer("Quant")
        .money("Valor").places(4)   // amounts of four places, read back exactly
        .real("Peso")
        .date("Vencimento")
        .dateTime("Emissao")
        .text("Conferente", 10)   // empty on the row read
        .boolean("Conferido");
    if (longas) t.memo("Obs").blob("Foto");
    t.primaryKey({"Codigo"}).index({"Nome"});
    return t;
}

const TableDef& fichas()
{
    static const TableDef& t = Schema::add(ficha("FichasLinha", true));
    return t;
}

const TableDef& fichasCurtas()
{
    static const TableDef& t = Schema::add(ficha("FichasCurtas", false));
    return t;
}

const QString kTabelas[] = {QStringLiteral("FichasLinha"), QStringLiteral("FichasCurtas")};
bool temColunasLongas(const QString& tabela) { return tabela == u"FichasLinha"; }

template <class B>
class LinhaAlterada : public dbtest::OnBackend<B> {
protected:
    LinhaAlterada() : dbtest::OnBackend<B>({&fichas(), &fichasCurtas()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
    }
    void TearDown() override
    {
        if (outra) {
            sql::dropCache(outra->connectionName());
            outra->close();
        }
    }

    QVariant para(FieldType t, const QVariant& v) { return sql::toDb(this->d.backend(), t, v); }
    void ficha(const QString& tabela = kTabelas[0])
    {
        sql::exec(this->d, QStringLiteral("DELETE FROM ") + tabela);
        QVariantList v = {para(FieldType::Money, qlonglong(Currency::fromCents(10000).raw())),
                          para(FieldType::Date, QDate(2026, 3, 10)),
                          para(FieldType::DateTime, QDateTime(QDate(2026, 3, 10), QTime(8, 30)))};
        if (temColunasLongas(tabela)) v << QString(300, u'o') << QByteArray("\x89PNG\0\1", 6);
        sql::exec(this->d,
                  QStringLiteral("INSERT INTO %1 (Codigo, Nome, Nota, Quant, Valor, Peso, Vencimento, Emissao%2) "
                                 "VALUES ('00001', 'FICHA', 'LIDA', 7, ?, 2.5, ?, ?%3)")
                      .arg(tabela, temColunasLongas(tabela) ? QStringLiteral(", Obs, Foto") : QString(),
                           temColunasLongas(tabela) ? QStringLiteral(", ?, ?") : QString()),
                  v);
    }
    // The second workstation's statement, committed at once.
    // The other workstation's write; one with its values in its text runs
    // as an older version or another program would write it (a value of
    // more places than the column keeps is then stored as it stands).
    void naOutra(const QString& sql, const QVariantList& v = {})
    {
        if (v.isEmpty()) sql::execDirect(*outra, sql);
        else sql::exec(*outra, sql, v);
    }
    QVariant coluna(const char* c, const QString& tabela = kTabelas[0])
    {
        sql::Statement q =
            sql::exec(this->d, QStringLiteral("SELECT %1 FROM %2 WHERE Codigo = '00001'").arg(QLatin1String(c), tabela));
        return q->next() ? q->value(0) : QVariant();
    }

    std::unique_ptr<Database> outra;
};

TYPED_TEST_SUITE(LinhaAlterada, dbtest::Kinds);

struct Caso {
    const char* oQueFez;
    QString sql;                 // the other workstation's change of row 00001
    std::function<QVariantList(Backend)> valores;
    bool recusa;
    bool colunaLonga = false;    // changes the long text or the picture
};

QList<Caso> casos()
{
    auto nada = [](Backend) { return QVariantList{}; };
    auto um = [](FieldType t, QVariant v) {
        return [t, v](Backend b) { return QVariantList{sql::toDb(b, t, v)}; };
    };
    const auto UPD = [](const char* s) { return QStringLiteral("UPDATE FichasLinha SET %1 WHERE Codigo = '00001'").arg(QLatin1String(s)); };
    return {
        {"mudou o texto", UPD("Nome = 'OUTRA'"), nada, true},
        {"mudou só a caixa do texto", UPD("Nome = 'Ficha'"), nada, true},
        {"pôs um espaço no fim do texto", UPD("Nome = 'FICHA '"), nada, true},
        {"apagou o texto", UPD("Nome = NULL"), nada, true},
        {"preencheu um campo vazio", UPD("Conferente = 'B'"), nada, true},
        {"mudou o inteiro", UPD("Quant = 8"), nada, true},
        {"mudou o valor em um centavo", UPD("Valor = ?"), um(FieldType::Money, qlonglong(Currency::fromCents(10001).raw())), true},
        {"mudou o real", UPD("Peso = 2.5000001"), nada, true},
        {"mudou a data", UPD("Vencimento = ?"), um(FieldType::Date, QDate(2026, 3, 11)), true},
        {"mudou a hora", UPD("Emissao = ?"), um(FieldType::DateTime, QDateTime(QDate(2026, 3, 10), QTime(8, 31))), true},
        {"mudou o texto longo", UPD("Obs = ?"), [](Backend) { return QVariantList{QString(300, u'o') + u'!'}; }, true, true},
        {"mudou a foto", UPD("Foto = ?"), [](Backend) { return QVariantList{QByteArray("\x89PNG\0\2", 6)}; }, true, true},
        {"excluiu a ficha", QStringLiteral("DELETE FROM FichasLinha WHERE Codigo = '00001'"), nada, true},
        // The same values written again, or a value that reads back the same.
        {"regravou os mesmos valores", UPD("Nome = 'FICHA', Quant = 7, Peso = 2.5"), nada, false},
        {"gravou o valor dentro de meia casa", UPD("Valor = 100.00004"), nada, false},
    };
}

// Each case on each table; a change of the long columns only where there are some.
QList<std::pair<QString, Caso>> casosPorTabela()
{
    QList<std::pair<QString, Caso>> r;
    for (const QString& tabela : kTabelas)
        for (const Caso& c : casos())
            if (!c.colunaLonga || temColunasLongas(tabela)) r.append({tabela, c});
    return r;
}

TYPED_TEST(LinhaAlterada, AGravacaoDeUmaLinhaQueOutraEstacaoMudouERecusadaENadaEGravado)
{
    for (const auto& [tabela, c] : casosPorTabela()) {
        SCOPED_TRACE(qPrintable(tabela + QStringLiteral(": ") + QString::fromUtf8(c.oQueFez)));
        this->ficha(tabela);
        Table t(this->d, tabela);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), QStringLiteral("00001")));
        t.Edit();
        t.FieldByName(QStringLiteral("Nota")).SetAsString(QStringLiteral("DA PRIMEIRA"));
        this->naOutra(QString(c.sql).replace(kTabelas[0], tabela), c.valores(this->d.backend()));
        if (!c.recusa) {
            EXPECT_TRUE(t.Post());
            EXPECT_EQ(this->coluna("Nota", tabela).toString(), u"DA PRIMEIRA");
            continue;
        }
        try {
            t.Post();
            ADD_FAILURE() << "a gravação passou";
        } catch (const Stale& e) {
            EXPECT_EQ(e.mensagem(), staleMessage());
        }
        EXPECT_NE(this->coluna("Nota", tabela).toString(), u"DA PRIMEIRA");
        // The edit is over and the dataset shows what is stored.
        EXPECT_EQ(t.state(), State::Browse);
        if (!t.IsEmpty() && t.FieldByName(QStringLiteral("Codigo")).AsString() == u"00001") {
            EXPECT_EQ(t.FieldByName(QStringLiteral("Nome")).Value(), sql::fromDb(this->d.backend(), FieldType::Text, this->coluna("Nome", tabela)));
            EXPECT_EQ(t.FieldByName(QStringLiteral("Quant")).AsInteger(), this->coluna("Quant", tabela).toLongLong());
        }
    }
}

TYPED_TEST(LinhaAlterada, AExclusaoDeUmaLinhaQueOutraEstacaoMudouERecusada)
{
    for (const auto& [tabela, c] : casosPorTabela()) {
        SCOPED_TRACE(qPrintable(tabela + QStringLiteral(": ") + QString::fromUtf8(c.oQueFez)));
        this->ficha(tabela);
        Table t(this->d, tabela);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), QStringLiteral("00001")));
        this->naOutra(QString(c.sql).replace(kTabelas[0], tabela), c.valores(this->d.backend()));
        if (!c.recusa) {
            EXPECT_TRUE(t.Delete());
            EXPECT_FALSE(this->coluna("Codigo", tabela).isValid());
            continue;
        }
        EXPECT_THROW(t.Delete(), Stale);
        if (QString(QLatin1String(c.oQueFez)) != u"excluiu a ficha") {
            EXPECT_EQ(this->coluna("Codigo", tabela).toString(), u"00001");
            ASSERT_FALSE(t.IsEmpty());
            EXPECT_EQ(t.FieldByName(QStringLiteral("Nome")).Value(), sql::fromDb(this->d.backend(), FieldType::Text, this->coluna("Nome", tabela)));
        } else {
            EXPECT_TRUE(t.IsEmpty());
        }
    }
}

TYPED_TEST(LinhaAlterada, UmaDataGuardadaEmOutraFormaDeTextoNaoEMudanca)
{
    if (this->d.backend() != Backend::SQLite) GTEST_SKIP() << "só o SQLite guarda datas como texto";
    this->ficha();
    Table t(this->d, QStringLiteral("FichasLinha"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), QStringLiteral("00001")));
    t.Edit();
    t.FieldByName(QStringLiteral("Nota")).SetAsString(QStringLiteral("DA PRIMEIRA"));
    // Another program kept the same date and time in other text forms.
    this->naOutra(QStringLiteral("UPDATE FichasLinha SET Emissao = '2026-03-10T08:30:00', Vencimento = '2026-03-10 00:00:00'"));
    EXPECT_TRUE(t.Post());
    EXPECT_EQ(this->coluna("Nota").toString(), u"DA PRIMEIRA");
}

TYPED_TEST(LinhaAlterada, ConferirAntesDeGravarPorOutroCaminhoDizSeALinhaMostradaMudou)
{
    for (const QString& tabela : kTabelas) {
        SCOPED_TRACE(qPrintable(tabela));
        this->ficha(tabela);
        Table t(this->d, tabela);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), QStringLiteral("00001")));
        inTransaction(this->d, [&] { t.CheckUnchanged(); });
        this->naOutra(QStringLiteral("UPDATE %1 SET Quant = 9 WHERE Codigo = '00001'").arg(tabela));
        EXPECT_THROW(inTransaction(this->d, [&] { t.CheckUnchanged(); }), Stale);
        this->naOutra(QStringLiteral("UPDATE %1 SET Nome = 'FICHA ' WHERE Codigo = '00001'").arg(tabela));
        EXPECT_THROW(inTransaction(this->d, [&] { t.CheckUnchanged(); }), Stale);
        // In edit, the row as the edit read it is what counts.
        t.Edit();
        inTransaction(this->d, [&] { t.CheckUnchanged(); });
        this->naOutra(QStringLiteral("UPDATE %1 SET Quant = 10 WHERE Codigo = '00001'").arg(tabela));
        EXPECT_THROW(inTransaction(this->d, [&] { t.CheckUnchanged(); }), Stale);
        t.Cancel();
    }
}

TYPED_TEST(LinhaAlterada, UmaLinhaLidaNaPropriaTransacaoEstaRetidaAteOFim)
{
    this->ficha();
    Table t(this->d, QStringLiteral("FichasLinha"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Codigo"), QStringLiteral("00001")));
    // A rule that edits a row and, in the same action, writes it by a
    // statement of its own before the post: its own change is no other
    // workstation's.
    inTransaction(this->d, [&] {
        t.Edit();
        sql::exec(this->d, QStringLiteral("UPDATE FichasLinha SET Quant = 11 WHERE Codigo = '00001'"));
        t.FieldByName(QStringLiteral("Nota")).SetAsString(QStringLiteral("NA MESMA"));
        EXPECT_TRUE(t.Post());
    });
    EXPECT_EQ(this->coluna("Nota").toString(), u"NA MESMA");
    EXPECT_EQ(this->coluna("Quant").toLongLong(), 11);
}

// ---- one workstation alone

// A value typed into one column of a new row. What the database keeps of it
// (a NULL for a null string, an invalid date or an empty blob, the four
// places of money, the milliseconds of a time) is what the dataset holds:
// the row it posted is found unchanged by its own re-checks.
struct Digitado {
    const char* oQue;
    std::function<void(Field&)> por;
    std::function<bool(FieldType)> serve = [](FieldType) { return true; };
};

QList<Digitado> digitados()
{
    auto valor = [](QVariant v) { return [v](Field& f) { f.SetValue(v); }; };
    auto texto = [](QString s) { return [s](Field& f) { f.SetAsString(s); }; };
    auto so = [](std::initializer_list<FieldType> ts) {
        const QList<FieldType> l(ts);
        return [l](FieldType t) { return l.contains(t); };
    };
    using FT = FieldType;
    return {
        {"texto nulo", valor(QVariant(QString()))},
        {"texto vazio", texto(QStringLiteral(""))},
        {"data inválida", valor(QVariant(QDate()))},
        {"data e hora inválidas", valor(QVariant(QDateTime()))},
        {"bytes nulos", valor(QVariant(QByteArray()))},
        {"bytes vazios", valor(QVariant(QByteArray("")))},
        {"brancos no fim do texto", texto(QStringLiteral("AB   ")), so({FT::Text, FT::Memo})},
        {"só brancos", texto(QStringLiteral("   ")), so({FT::Text, FT::Memo})},
        {"número com brancos", texto(QStringLiteral(" 7 ")), so({FT::Integer, FT::Money, FT::Float})},
        {"data com brancos", texto(QStringLiteral("10/03/2026 ")), so({FT::Date, FT::DateTime})},
        {"texto longo de 60.000 caracteres", texto(QString(60000, u'm')), so({FT::Memo})},
        {"bytes longos", valor(QVariant(QByteArray(70000, '\x7f'))), so({FT::Blob})},
        {"valor com mais de quatro casas", valor(QVariant(1.0 / 3)), so({FT::Money, FT::Float})},
        {"valor que o binário não guarda exato", valor(QVariant(0.1 + 0.2)), so({FT::Money, FT::Float})},
        {"real do tamanho do double", valor(QVariant(1.7976931348623157e308)), so({FT::Float})},
        {"inteiro dado em real", valor(QVariant(2.0)), so({FT::Integer})},
        {"hora com milissegundos", valor(QVariant(QDateTime(QDate(2026, 3, 10), QTime(8, 30, 15, 123)))),
         so({FT::DateTime})},
        {"meia-noite", valor(QVariant(QDateTime(QDate(2026, 3, 10), QTime(0, 0)))), so({FT::Date, FT::DateTime})},
        {"data dada com hora", valor(QVariant(QDateTime(QDate(2026, 3, 10), QTime(17, 45)))), so({FT::Date})},
        {"texto lógico", texto(QStringLiteral("T")), so({FT::Boolean})},
    };
}

TYPED_TEST(LinhaAlterada, UmaEstacaoSozinhaNuncaEAvisadaDeQueOutraMudouALinha)
{
    for (const QString& tabela : kTabelas) {
        const TableDef& def = *Schema::find(tabela);
        for (const ColumnDef& col : def.columns()) {
            if (col.name == u"Codigo") continue;
            for (const Digitado& dg : digitados()) {
                if (!dg.serve(col.type)) continue;
                SCOPED_TRACE(qPrintable(tabela + u'.' + col.name + QStringLiteral(": ") + QString::fromUtf8(dg.oQue)));
                sql::exec(this->d, QStringLiteral("DELETE FROM ") + tabela);
                Table t(this->d, tabela);
                t.Open();
                Field& f = t.FieldByName(col.name);
                auto semConflito = [&](const char* passo, const std::function<void()>& acao) {
                    try {
                        acao();
                    } catch (const Stale& e) {
                        ADD_FAILURE() << passo << ": " << e.what();
                    }
                };
                // Typed into a new row, posted, then checked as a rule does before it writes.
                t.Insert();
                t.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("00002"));
                dg.por(f);
                semConflito("incluir", [&] { EXPECT_TRUE(t.Post()); });
                semConflito("conferir a linha incluída", [&] { inTransaction(this->d, [&] { t.CheckUnchanged(); }); });
                // Posted again with another column changed and the same value typed again.
                semConflito("gravar de novo", [&] {
                    t.Edit();
                    dg.por(f);
                    if (col.name != u"Nota") t.FieldByName(QStringLiteral("Nota")).SetAsString(QStringLiteral("DE NOVO"));
                    EXPECT_TRUE(t.Post());
                });
                semConflito("conferir a linha gravada", [&] { inTransaction(this->d, [&] { t.CheckUnchanged(); }); });
                // The value typed once more on a row that holds it, then the row deleted.
                semConflito("gravar só o valor", [&] {
                    t.Edit();
                    dg.por(f);
                    EXPECT_TRUE(t.Post());
                });
                semConflito("excluir", [&] { EXPECT_TRUE(t.Delete()); });
                EXPECT_FALSE(this->coluna("Codigo", tabela).isValid());
                if (t.state() != State::Browse) t.Cancel();
            }
        }
    }
}

TYPED_TEST(LinhaAlterada, UmRealQueNaoEUmNumeroERecusado)
{
    Table t(this->d, kTabelas[0]);
    t.Open();
    t.Insert();
    t.FieldByName(QStringLiteral("Codigo")).SetAsString(QStringLiteral("00003"));
    Field& peso = t.FieldByName(QStringLiteral("Peso"));
    peso.SetAsString(QStringLiteral("2,5"));
    const struct {
        const char* oQue;
        std::function<void()> por;
        QString mostra;
    } casos[] = {
        {"nan digitado", [&] { peso.SetAsString(QStringLiteral("nan")); }, QStringLiteral("nan")},
        {"NaN digitado", [&] { peso.SetAsString(QStringLiteral(" NaN ")); }, QStringLiteral(" NaN ")},
        {"inf digitado", [&] { peso.SetAsString(QStringLiteral("inf")); }, QStringLiteral("inf")},
        {"-inf digitado", [&] { peso.SetAsString(QStringLiteral("-inf")); }, QStringLiteral("-inf")},
        {"infinity digitado", [&] { peso.SetAsString(QStringLiteral("infinity")); }, QStringLiteral("infinity")},
        {"1e999 digitado", [&] { peso.SetAsString(QStringLiteral("1e999")); }, QStringLiteral("1e999")},
        {"nan calculado", [&] { peso.SetAsFloat(std::nan("")); }, QStringLiteral("nan")},
        {"infinito calculado", [&] { peso.SetAsFloat(HUGE_VAL); }, QStringLiteral("inf")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.oQue);
        try {
            c.por();
            ADD_FAILURE() << "aceito";
        } catch (const Stale&) {
            ADD_FAILURE() << "recusado como conflito";
        } catch (const Error& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("\"%1\" não é um número válido para Peso.").arg(c.mostra));
        }
        EXPECT_DOUBLE_EQ(peso.AsFloat(), 2.5);   // what was typed before stays
    }
    ASSERT_TRUE(t.Post());
    sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT Peso FROM FichasLinha WHERE Codigo = '00003'"));
    ASSERT_TRUE(q->next());
    EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 2.5);
}

}
