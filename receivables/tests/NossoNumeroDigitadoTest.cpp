// Ctrl+N of the receivables window: the bank's nosso número typed into the
// title under the cursor, cut to 20 characters, audited, and then found by
// the window's search by nosso número.
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/ListaCAR.h"
#include "receivables/NossoNumeroDigitado.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "sales/TabelasVendas.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>

namespace {
// The seeded due dates and the window both take this date, so they agree whatever day the test
// runs.
const QDate kHojeNN(2026, 6, 15);
}

// The three seeded titles share the number ANTIGO, so a write that reaches a wrong row shows up as
// a changed neighbour.
template <class B>
class NossoNumeroDigitado : public coreteste::BancoAplicacao<B> {
protected:
    NossoNumeroDigitado() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        config::DefinirPastaTrabalho(pasta.path());
        // The inserts need the database of the base fixture, so they are left out when its setup
        // skipped the test or failed.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}});
        int i = 0;
        for (const char* doc : {"PRIMEIRO", "SEGUNDO", "TERCEIRO"}) {
            // The counter spreads the due dates over 25, 26 and 27 June 2026, one for each title.
            this->inserir("CAReceber", {{"Documento", QString::fromLatin1(doc)},
                                        {"Vencimento", kHojeNN.addDays(10 + i++)},
                                        {"Cliente", "C1"},
                                        {"Valor", 100},
                                        {"NossoNumero", "ANTIGO"}});
        }
    }
    void TearDown() override
    {
        // The setting is cleared while the folder still exists: pasta is destroyed with the
        // fixture, after TearDown, and would otherwise leave the configuration pointing to a
        // removed path.
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }
    QVariant nossoNumero(const char* doc)
    {
        return this->valor("SELECT NossoNumero FROM CAReceber WHERE Documento = ?", {QString::fromLatin1(doc)});
    }
    qint64 chave(const char* doc)
    {
        return this->valor("SELECT Chave2 FROM CAReceber WHERE Documento = ?", {QString::fromLatin1(doc)})
            .toLongLong();
    }
    QTemporaryDir pasta;
};
TYPED_TEST_SUITE(NossoNumeroDigitado, bancoteste::Todos);

TYPED_TEST(NossoNumeroDigitado, TypedTextsAreStoredCutTo20CharactersAsTyped)
{
    struct Caso {
        QString digitado, gravado;
    };
    // In order: 25 digits lose the last five; an empty text is stored as such; an apostrophe must
    // survive the SQL; 21 letters, many accented, lose one, which shows that the cut counts
    // characters and not bytes; outer blanks are not trimmed.
    const QList<Caso> casos = {
        {"1234567890123456789012345", "12345678901234567890"},
        {"", ""},
        {"O'BRIEN-01", "O'BRIEN-01"},
        {QStringLiteral("ÇÃOéáíóúÇÃOéáíóúÇÃOéá"), QStringLiteral("ÇÃOéáíóúÇÃOéáíóúÇÃOé")},
        {"  0001234-5 ", "  0001234-5 "},
    };
    for (const Caso& c : casos) {
        // The last argument is the number stored at that moment. The same title is rewritten in
        // each pass, so from the second case on it is the result of the case before.
        const std::optional<QString> r = receivables::GravarNossoNumeroDigitado(this->d, this->chave("SEGUNDO"), c.digitado,
                                                                               this->nossoNumero("SEGUNDO"));
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, c.gravado);
        const QVariant lido = this->nossoNumero("SEGUNDO");
        // A null value also converts to an empty string, so without this check the empty case
        // could not tell a stored empty text from NULL.
        EXPECT_FALSE(lido.isNull()) << c.digitado.toStdString();
        // Firebird keeps trailing blanks of a VARCHAR as typed too.
        EXPECT_EQ(lido.toString(), c.gravado) << c.digitado.toStdString();
    }
    EXPECT_EQ(this->nossoNumero("PRIMEIRO").toString(), u"ANTIGO");
    EXPECT_EQ(this->nossoNumero("TERCEIRO").toString(), u"ANTIGO");
    // A key that belongs to no title gives an empty optional, not a text.
    EXPECT_FALSE(receivables::GravarNossoNumeroDigitado(this->d, 999999, "X", QVariant()).has_value());
}

TYPED_TEST(NossoNumeroDigitado, CtrlNChangesOnlyTheTitleUnderTheCursorAuditsItAndTheSearchFindsIt)
{
    TFCARBaixa w(this->d, nullptr, kHojeNN);
    ASSERT_TRUE(janelateste::Abrir(w));
    QAction* item = w.Item("InserirNossoNumero");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().startsWith(u"Inserir Nosso Número bancário"));

    // Three rows marked, the cursor on the second.
    auto* sel = w.DBGCAR()->selectionModel();
    QAbstractItemModel* m = w.DBGCAR()->model();
    for (int i = 0; i < 3; ++i) sel->select(m->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.Reabrir(this->chave("SEGUNDO"));
    // Marked again after Reabrir, so that three rows are marked whatever the reopening did to the
    // selection.
    for (int i = 0; i < 3; ++i) sel->select(m->index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Marking rows does not move the current index, so the cursor must still be on the title
    // Reabrir went to.
    ASSERT_EQ(w.TituloAtual(), this->chave("SEGUNDO"));

    // Each answer has to be queued before the trigger, because the prompt is asked and answered
    // inside that call.
    RespostasRoteirizadas respostas;
    // Cancel changes nothing.
    respostas.responder(ui::Botao::Cancelar, "NAO-GRAVA");
    item->trigger();
    ASSERT_EQ(respostas.perguntas().size(), 1);
    EXPECT_EQ(respostas.perguntas().last().titulo, u"Nosso número");
    EXPECT_EQ(respostas.perguntas().last().texto, u"Nosso número");
    // The prompt opens empty although the title already has the number ANTIGO.
    EXPECT_EQ(respostas.perguntas().last().valorInicial, QString());
    EXPECT_EQ(this->nossoNumero("SEGUNDO").toString(), u"ANTIGO");
    // Zero rows here also prove that the row counted further down comes from the confirmed entry.
    EXPECT_EQ(this->valor("SELECT COUNT(*) FROM LogSeguranca").toInt(), 0);

    respostas.responder(ui::Botao::OK, "BANCO7777");
    item->trigger();
    EXPECT_EQ(this->nossoNumero("PRIMEIRO").toString(), u"ANTIGO");
    EXPECT_EQ(this->nossoNumero("SEGUNDO").toString(), u"BANCO7777");
    EXPECT_EQ(this->nossoNumero("TERCEIRO").toString(), u"ANTIGO");
    // The list was reopened on the same title.
    EXPECT_EQ(w.TituloAtual(), this->chave("SEGUNDO"));

    // The queries below have no WHERE clause, so they are only meaningful with exactly one audit
    // row.
    ASSERT_EQ(this->valor("SELECT COUNT(*) FROM LogSeguranca").toInt(), 1);
    EXPECT_EQ(this->valor("SELECT Documento FROM LogSeguranca").toString(), u"SEGUNDO");
    EXPECT_EQ(this->valor("SELECT Operacao FROM LogSeguranca").toString(), u"NN ANTIGO -> BANCO7777");
    EXPECT_EQ(this->valor("SELECT Funcao FROM LogSeguranca").toString(), u"Inserir Nosso Número bancário");

    // The typed number finds its title.
    w.Reabrir(this->chave("PRIMEIRO"));
    // The cursor was put on another title first; ending on SEGUNDO therefore proves that the
    // search moved it.
    ASSERT_TRUE(receivables::LocalizarNossoNumero(w.QCAR, "BANCO7777"));
    EXPECT_EQ(w.TituloAtual(), this->chave("SEGUNDO"));
}
