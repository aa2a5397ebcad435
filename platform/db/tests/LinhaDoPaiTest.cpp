// Lines under a parent row (a document and its lines). Workstation A shows
// an open document and works on its lines; workstation B cancels, confirms
// or deletes the document and commits; then A inserts, posts an edit of, or
// deletes a line. Each is refused with the message, nothing of it is
// written, and A's datasets show what is stored. A lone clerk, and a new
// document written with its lines in one transaction, are not refused.
#include "Backends.h"

#include "platform/db/Expect.h"
#include "platform/db/Parent.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace db;

namespace {

const TableDef& documentos()
{
    static const TableDef& t = Schema::add(
        TableDef("DocsPai").text("Chave", 5).date("Data").date("Cancelado").text("Executado", 1).primaryKey({"Chave"}));
    return t;
}

const TableDef& linhas()
{
    static const TableDef& t = Schema::add(TableDef("LinhasPai")
                                               .text("Chave1", 5)
                                               .autoIncrement("Chave2")
                                               .text("Produto", 10)
                                               .real("Quantidade")
                                               .date("Data")
                                               .primaryKey({"Chave2"})
                                               .index({"Chave1"}));
    return t;
}

const QDate kData(2026, 5, 4);

template <class B>
class LinhaDoPai : public dbtest::OnBackend<B> {
protected:
    LinhaDoPai() : dbtest::OnBackend<B>({&documentos(), &linhas()}) {}

    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        outra = bancoteste::OutraEstacao(this->d);
        ASSERT_TRUE(outra);
        preparar();
    }
    // An open document with one line, shown by A's datasets.
    void preparar()
    {
        itens.reset();
        cab.reset();
        sql::exec(this->d, QStringLiteral("DELETE FROM LinhasPai"));
        sql::exec(this->d, QStringLiteral("DELETE FROM DocsPai"));
        sql::exec(this->d, QStringLiteral("INSERT INTO DocsPai (Chave, Data, Executado) VALUES ('00001', ?, 'F')"),
                  {sql::toDb(this->d.backend(), FieldType::Date, kData)});
        sql::exec(this->d,
                  QStringLiteral("INSERT INTO LinhasPai (Chave1, Produto, Quantidade, Data) VALUES ('00001', 'P1', 2, ?)"),
                  {sql::toDb(this->d.backend(), FieldType::Date, kData)});
        cab = std::make_unique<Table>(this->d, QStringLiteral("DocsPai"));
        itens = std::make_unique<Table>(this->d, QStringLiteral("LinhasPai"));
        itens->SetMaster(cab.get(), {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
        auto pai = std::make_shared<Parent>(this->d, QStringLiteral("DocsPai"));
        pai->link(QStringLiteral("Chave"), QStringLiteral("Chave1"))
            .carries(QStringLiteral("Data"), QStringLiteral("Data"))
            .isNull(QStringLiteral("Cancelado"))
            .notTrue(QStringLiteral("Executado"));
        itens->SetParent(pai);
        // A line takes the document's date as the window shows it.
        itens->OnNewRecord = [this](Dataset& l) {
            l.FieldByName(QStringLiteral("Data")).SetValue(cab->FieldByName(QStringLiteral("Data")).Value());
        };
        cab->Open();
        itens->Open();
    }
    void TearDown() override
    {
        itens.reset();
        cab.reset();
        if (outra) {
            sql::dropCache(outra->connectionName());
            outra->close();
        }
    }

    // The lines as stored, one text per line.
    QStringList guardadas()
    {
        QStringList r;
        sql::Statement q =
            sql::exec(this->d, QStringLiteral("SELECT Chave1, Chave2, Produto, Quantidade FROM LinhasPai ORDER BY Chave2"));
        while (q->next())
            r << QStringLiteral("%1|%2|%3|%4").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                                                   q->value(3).toString());
        return r;
    }
    void naOutra(const QString& s, const QVariantList& v = {}) { sql::exec(*outra, s, v); }

    std::unique_ptr<Database> outra;
    std::unique_ptr<Table> cab, itens;
};

TYPED_TEST_SUITE(LinhaDoPai, dbtest::Kinds);

struct MudancaDoPai {
    const char* oQueFez;
    const char* sql;
    bool datado = false;   // binds a date
};
const MudancaDoPai kMudancas[] = {
    {"cancelou o documento", "UPDATE DocsPai SET Cancelado = ? WHERE Chave = '00001'", true},
    {"executou o documento", "UPDATE DocsPai SET Executado = 'T' WHERE Chave = '00001'"},
    {"excluiu o documento", "DELETE FROM DocsPai WHERE Chave = '00001'"},
};

enum class Acao { Incluir, Alterar, Excluir };
const std::pair<Acao, const char*> kAcoes[] = {
    {Acao::Incluir, "inclui uma linha"}, {Acao::Alterar, "altera a linha"}, {Acao::Excluir, "exclui a linha"}};

TYPED_TEST(LinhaDoPai, UmaLinhaSobUmDocumentoQueOutraEstacaoFechouOuExcluiuERecusada)
{
    for (const MudancaDoPai& m : kMudancas)
        for (const auto& [acao, nome] : kAcoes) {
            SCOPED_TRACE(std::string(m.oQueFez) + ", depois A " + nome);
            this->preparar();
            ASSERT_FALSE(this->itens->IsEmpty());
            if (acao == Acao::Incluir) {
                this->itens->Insert();
                this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P2"));
                this->itens->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(4);
            } else if (acao == Acao::Alterar) {
                this->itens->Edit();
                this->itens->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(6);
            }
            this->naOutra(QString::fromLatin1(m.sql),
                          m.datado ? QVariantList{sql::toDb(this->d.backend(), FieldType::Date, kData.addDays(1))}
                                   : QVariantList{});
            const QStringList antes = this->guardadas();
            try {
                if (acao == Acao::Excluir)
                    this->itens->Delete();
                else
                    this->itens->Post();
                ADD_FAILURE() << "a linha foi gravada";
            } catch (const Stale& e) {
                EXPECT_EQ(e.mensagem(), staleMessage());
            }
            EXPECT_EQ(this->guardadas(), antes);
            EXPECT_FALSE(Transaction::active(this->d));
            // What was typed is gone; the document is shown as stored.
            EXPECT_EQ(this->itens->state(), State::Browse);
            EXPECT_EQ(this->cab->state(), State::Browse);
            if (QLatin1String(m.oQueFez) == QLatin1String("excluiu o documento")) {
                EXPECT_TRUE(this->cab->IsEmpty());
                EXPECT_TRUE(this->itens->IsEmpty());
            } else {
                EXPECT_FALSE(this->cab->FieldByName(QStringLiteral("Cancelado")).IsNull()
                             && this->cab->FieldByName(QStringLiteral("Executado")).AsString() == u"F");
            }
        }
}

TYPED_TEST(LinhaDoPai, UmaLinhaSobUmDocumentoAbertoEGravadaPeloMesmoPosto)
{
    // Insert, edit and delete, the document untouched or changed elsewhere
    // in a way that does not close it.
    this->itens->Insert();
    this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P2"));
    this->itens->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(4);
    EXPECT_TRUE(this->itens->Post());
    this->naOutra(QStringLiteral("UPDATE DocsPai SET Executado = NULL WHERE Chave = '00001'"));
    this->itens->Edit();
    this->itens->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(5);
    EXPECT_TRUE(this->itens->Post());
    EXPECT_EQ(this->guardadas().size(), 2);
    EXPECT_TRUE(this->guardadas().last().endsWith(u"|5"));
    EXPECT_TRUE(this->itens->Delete());
    EXPECT_EQ(this->guardadas().size(), 1);
}

TYPED_TEST(LinhaDoPai, UmaLinhaComADataQueODocumentoJaNaoTemERecusadaMasPodeSerExcluida)
{
    // B saved the document with another date (and its lines with it): a
    // line A completed from the old date would stay behind.
    this->itens->Insert();
    this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P2"));
    this->naOutra(QStringLiteral("UPDATE DocsPai SET Data = ? WHERE Chave = '00001'"),
                  {sql::toDb(this->d.backend(), FieldType::Date, kData.addDays(3))});
    const QStringList antes = this->guardadas();
    EXPECT_THROW(this->itens->Post(), Stale);
    EXPECT_EQ(this->guardadas(), antes);
    // The line read again carries its own date: deleting it does not depend on it.
    this->itens->First();
    ASSERT_FALSE(this->itens->IsEmpty());
    EXPECT_TRUE(this->itens->Delete());
    EXPECT_TRUE(this->guardadas().isEmpty());
}

TYPED_TEST(LinhaDoPai, UmDocumentoNovoGravadoComSuasLinhasNaMesmaTransacao)
{
    // The lines are posted before the document's own row, in one transaction.
    this->cab->Insert();
    this->cab->FieldByName(QStringLiteral("Chave")).SetAsString(QStringLiteral("00002"));
    this->cab->FieldByName(QStringLiteral("Data")).SetAsDate(kData);
    inTransaction(this->d, [&] {
        this->itens->Insert();
        this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P9"));
        ASSERT_TRUE(this->itens->Post());
        ASSERT_TRUE(this->cab->Post());
    });
    EXPECT_EQ(this->guardadas().size(), 2);
    EXPECT_TRUE(this->guardadas().last().startsWith(u"00002|"));
    // Outside such a transaction a line is not written before its document.
    this->cab->Insert();
    this->cab->FieldByName(QStringLiteral("Chave")).SetAsString(QStringLiteral("00003"));
    this->itens->Insert();
    this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P9"));
    try {
        this->itens->Post();
        ADD_FAILURE() << "a linha foi gravada antes do documento";
    } catch (const Error& e) {
        EXPECT_EQ(e.mensagem(), u"Grave o registro principal antes de incluir os seus itens.");
    }
    EXPECT_EQ(this->itens->state(), State::Insert);   // as typed, for after the document is saved
    EXPECT_EQ(this->guardadas().size(), 2);
}

// A line typed against a figure the window computed from the document (here
// its date, as an instalment is typed against a total): after B changed the
// document so that it no longer gives the figure shown, A's insert, edit
// and delete are refused; while it still gives it, all three go through.
TYPED_TEST(LinhaDoPai, UmaLinhaContraUmValorQueODocumentoJaNaoDaERecusada)
{
    for (const auto& [acao, nome] : kAcoes)
        for (const bool mudou : {true, false}) {
            SCOPED_TRACE(std::string(nome) + (mudou ? ", B mudou a data" : ", documento como mostrado"));
            this->preparar();
            auto pai = std::make_shared<Parent>(this->d, QStringLiteral("DocsPai"));
            pai->link(QStringLiteral("Chave"), QStringLiteral("Chave1")).isNull(QStringLiteral("Cancelado"));
            pai->dependsOn([this](const Parent::LineValues& linha) {
                sql::Statement q = sql::exec(this->d, QStringLiteral("SELECT Data FROM DocsPai WHERE Chave = ?"),
                                             {linha(QStringLiteral("Chave1"))});
                const QDate guardada = q->next() ? sql::fromDb(this->d.backend(), FieldType::Date, q->value(0)).toDate() : QDate();
                if (guardada != this->cab->FieldByName(QStringLiteral("Data")).AsDate()) throw Stale();
            });
            this->itens->SetParent(pai);
            if (acao == Acao::Incluir) {
                this->itens->Insert();
                this->itens->FieldByName(QStringLiteral("Produto")).SetAsString(QStringLiteral("P2"));
            } else if (acao == Acao::Alterar) {
                this->itens->Edit();
                this->itens->FieldByName(QStringLiteral("Quantidade")).SetAsFloat(6);
            }
            if (mudou)
                this->naOutra(QStringLiteral("UPDATE DocsPai SET Data = ? WHERE Chave = '00001'"),
                              {sql::toDb(this->d.backend(), FieldType::Date, kData.addDays(2))});
            const QStringList antes = this->guardadas();
            bool recusada = false;
            try {
                if (acao == Acao::Excluir)
                    this->itens->Delete();
                else
                    this->itens->Post();
            } catch (const Stale&) {
                recusada = true;
            }
            EXPECT_EQ(recusada, mudou);
            EXPECT_EQ(this->guardadas() == antes, mudou);
            EXPECT_EQ(this->itens->state(), State::Browse);
        }
}

TYPED_TEST(LinhaDoPai, UmaRegraQueGravaALinhaSemJanelaConfereODocumento)
{
    Parent pai(this->d, QStringLiteral("DocsPai"));
    pai.link(QStringLiteral("Chave"), QStringLiteral("Chave1")).isNull(QStringLiteral("Cancelado"));
    EXPECT_THROW(pai.check(QVariantList{QStringLiteral("00001")}), Error);   // outside a transaction
    inTransaction(this->d, [&] { pai.check(QVariantList{QStringLiteral("00001")}); });
    this->naOutra(QStringLiteral("UPDATE DocsPai SET Cancelado = ? WHERE Chave = '00001'"),
                  {sql::toDb(this->d.backend(), FieldType::Date, kData)});
    EXPECT_THROW(inTransaction(this->d, [&] { pai.check(QVariantList{QStringLiteral("00001")}); }), Stale);
    EXPECT_THROW(inTransaction(this->d, [&] { pai.check(QVariantList{QVariant()}); }), Stale);
}

}
