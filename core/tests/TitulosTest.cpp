// The titles' one writer on every back-end: what each reach touches, the
// rules of a new title, of a change and of the state, the settlement and
// bank marks, and the deletions that a blocked instalment refuses.
#include "core/testsupport/BancoAplicacao.h"
#include "core/Titulos.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/testsupport/BancoTeste.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace bancoteste;

namespace {

template <class B>
class Titulos : public coreteste::BancoAplicacao<B> {
protected:
    Titulos()
        : coreteste::BancoAplicacao<B>({&receivables::DeclararTabelas, &finance::DeclararTabelas, &sales::DeclararTabelas})
    {
    }

    // A value in the form the back-end binds for a title column.
    QVariant banco(const QString& coluna, const QVariant& v)
    {
        const db::ColumnDef& c = car::ColunaGravavel(coluna);
        return db::sql::toDb(this->d.backend(), c.type, db::sql::canonical(c.type, v));
    }
    qint64 titulo(const Valores& v)
    {
        QStringList colunas;
        QVariantList valores;
        for (auto i = v.begin(); i != v.end(); ++i) {
            colunas << i.key();
            valores << banco(i.key(), i.value());
        }
        return car::Incluir(this->d, colunas, valores);
    }
    // A column of a title in its C++ form.
    QVariant coluna(qint64 chave2, const QString& nome)
    {
        const db::ColumnDef& c = car::ColunaGravavel(nome);
        return db::sql::fromDb(this->d.backend(), c.type,
                               this->valor(QStringLiteral("SELECT %1 FROM CAReceber WHERE Chave2 = ?").arg(c.name), {chave2}));
    }
    QSet<qint64> chaves(const QString& condicao = QStringLiteral("1 = 1"), const QVariantList& v = {})
    {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Chave2 FROM CAReceber WHERE ") + condicao, v);
        QSet<qint64> r;
        while (q->next()) r << q->value(0).toLongLong();
        return r;
    }
    qlonglong quantos() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber")); }

    // Titles of every kind a reach tells apart.
    struct Fixture {
        qint64 docV1, docV2, docOutroCriador, outroDoc, balcao, balcaoCancelado, balcaoSemOriginal, pendencia,
            grupoPA, grupoUN, recebidoNoLimite, recebidoDepois;
    };
    Fixture fixture()
    {
        Fixture f;
        f.docV1 = titulo({{"Chave", "100"}, {"Criador", "V"}, {"Documento", "100P1/2"}});
        f.docV2 = titulo({{"Chave", "100"}, {"Criador", "V"}, {"Documento", "100P2/2"}});
        f.docOutroCriador = titulo({{"Chave", "100"}, {"Criador", "P"}});
        f.outroDoc = titulo({{"Chave", "101"}, {"Criador", "V"}});
        f.balcao = titulo({{"Chave", "200"}, {"Origem", "1"}, {"VLOriginal", QVariant::fromValue(Currency::fromCents(5000))}});
        f.balcaoCancelado = titulo({{"Chave", "200"}, {"Origem", "1"}, {"Cancelado", "T"},
                                    {"VLOriginal", QVariant::fromValue(Currency::fromCents(5000))}});
        f.balcaoSemOriginal = titulo({{"Chave", "200"}, {"Origem", "1"}});
        f.pendencia = titulo({{"Chave", "300"}, {"Origem", "E"}});
        f.grupoPA = titulo({{"Chave", "400"}, {"Origem", "PA"}, {"Unificado", 7}});
        f.grupoUN = titulo({{"Chave", "400"}, {"Origem", "UN"}, {"Unificado", 7}});
        f.recebidoNoLimite = titulo({{"Chave", "600"}, {"Recebimento", QDate(2025, 12, 31)}});
        f.recebidoDepois = titulo({{"Chave", "600"}, {"Recebimento", QDate(2026, 1, 1)}});
        return f;
    }
};
TYPED_TEST_SUITE(Titulos, Todos);

// Each reach touches its titles and no other, whether it changes, cancels
// or deletes them.
TYPED_TEST(Titulos, EachReachTouchesItsTitlesOnly)
{
    using A = car::Alcance;
    const auto f = this->fixture();
    struct Caso {
        const char* nome;
        A alcance;
        QSet<qint64> esperados;
    };
    const QList<Caso> casos = {
        {"um título", A::Titulo(f.docV2), {f.docV2}},
        {"um título do documento", A::TituloDoDocumento(f.docV1, QStringLiteral("100")), {f.docV1}},
        {"título de outro documento", A::TituloDoDocumento(f.docV1, QStringLiteral("101")), {}},
        {"parcelas do conhecimento", A::ParcelasDoDocumento(QStringLiteral("100")), {f.docV1, f.docV2}},
        {"do criador", A::DoCriador(QStringLiteral("100"), QStringLiteral("P")), {f.docOutroCriador}},
        {"recebíveis vivos do balcão", A::RecebiveisDaVendaBalcao(QStringLiteral("200")), {f.balcao}},
        {"da origem", A::DaOrigem(QStringLiteral("E"), QStringLiteral("300")), {f.pendencia}},
        {"do grupo", A::DoGrupo(7, QStringLiteral("PA")), {f.grupoPA}},
        {"recebidos até a data, ela inclusive", A::RecebidosAte(this->d, QDate(2025, 12, 31)), {f.recebidoNoLimite}},
    };
    const QSet<qint64> todos = this->chaves();
    // Each write on its own, undone before the next.
    auto desfeito = [&](const std::function<void()>& f) {
        db::Transaction t(this->d);
        f();
        t.rollback();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        desfeito([&] {
            EXPECT_EQ(car::Alterar(this->d, c.alcance, {QStringLiteral("Historico")}, {QStringLiteral("alterado")}),
                      c.esperados.size());
            EXPECT_EQ(this->chaves(QStringLiteral("Historico = ?"), {QStringLiteral("alterado")}), c.esperados);
        });
        desfeito([&] {
            // Settled titles are not cancelled (car::PrimeiroFechado): nothing written.
            if (c.alcance.fechadosSaem()) {
                EXPECT_THROW(car::Cancelar(this->d, c.alcance, QStringLiteral("quem")), db::Error);
                EXPECT_TRUE(this->chaves(QStringLiteral("Responsavel = ?"), {QStringLiteral("quem")}).isEmpty());
                return;
            }
            EXPECT_EQ(car::Cancelar(this->d, c.alcance, QStringLiteral("quem")), c.esperados.size());
            EXPECT_EQ(this->chaves(QStringLiteral("Responsavel = ?"), {QStringLiteral("quem")}), c.esperados);
        });
        desfeito([&] {
            EXPECT_EQ(car::Excluir(this->d, c.alcance), c.esperados.size());
            EXPECT_EQ(this->chaves(), todos - c.esperados);
        });
    }
    EXPECT_EQ(this->chaves(), todos);
}

// A new title takes its key from the database and is live unless it says
// otherwise; what would break a rule is refused and nothing is written.
TYPED_TEST(Titulos, NewTitleGetsItsKeyAndRefusesWhatBreaksARule)
{
    const qint64 a = this->titulo({{"Chave", "1"}, {"Valor", QVariant::fromValue(Currency::fromCents(1234))}});
    const qint64 b = this->titulo({{"Chave", "1"}});
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(this->coluna(a, QStringLiteral("Cancelado")).toString(), u"F");
    car::Acrescentar(this->d, {QStringLiteral("Chave"), QStringLiteral("Cancelado")},
                     {QStringLiteral("2"), QStringLiteral("T")});
    EXPECT_EQ(this->chaves(QStringLiteral("Chave = '2' AND Cancelado = 'T'")).size(), 1);

    struct Caso {
        const char* nome;
        QStringList colunas;
        QVariantList valores;
    };
    const QList<Caso> casos = {
        {"nenhuma coluna", {}, {}},
        {"coluna que o título não tem", {"Chave", "Inexistente"}, {"3", "x"}},
        {"a chave dada pelo banco", {"Chave2", "Chave"}, {999, "3"}},
        {"cancelado nulo", {"Chave", "Cancelado"}, {"3", QVariant()}},
        {"cancelado fora de T e F", {"Chave", "Cancelado"}, {"3", "S"}},
        {"valores de menos", {"Chave", "Documento"}, {"3"}},
    };
    const qlonglong antes = this->quantos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_THROW(car::Incluir(this->d, c.colunas, c.valores), db::Error);
        EXPECT_THROW(car::Acrescentar(this->d, c.colunas, c.valores), db::Error);
    }
    EXPECT_EQ(this->quantos(), antes);
}

// A change writes the columns it names on the title; the state is not one
// of them, the key never changes, and a title gone is said to be gone.
TYPED_TEST(Titulos, ChangeLeavesStateAndKeyToTheirOwnPaths)
{
    const qint64 t = this->titulo({{"Chave", "1"}, {"Documento", "A"}});
    car::AlterarTitulo(this->d, t, {QStringLiteral("Chave"), QStringLiteral("Documento")},
                       {QStringLiteral("2"), QStringLiteral("B")});
    EXPECT_EQ(this->coluna(t, QStringLiteral("Chave")).toString(), u"2");
    EXPECT_EQ(this->coluna(t, QStringLiteral("Documento")).toString(), u"B");
    EXPECT_THROW(car::AlterarTitulo(this->d, t, {QStringLiteral("Cancelado")}, {QStringLiteral("T")}), db::Error);
    EXPECT_THROW(car::Alterar(this->d, car::Alcance::Titulo(t), {QStringLiteral("Chave2")}, {t + 1}), db::Error);
    EXPECT_EQ(this->coluna(t, QStringLiteral("Cancelado")).toString(), u"F");
    EXPECT_THROW(car::AlterarTitulo(this->d, t + 1000, {QStringLiteral("Documento")}, {QStringLiteral("C")}), db::Error);
}

// Cancelling and making live again stamp who did it; a counter sale's
// cancelled receivable is no longer one of its live receivables.
TYPED_TEST(Titulos, StateChangesStampWhoDidIt)
{
    const auto f = this->fixture();
    EXPECT_EQ(car::Cancelar(this->d, car::Alcance::ParcelasDoDocumento(QStringLiteral("100")), QStringLiteral("ana")), 2);
    EXPECT_EQ(this->chaves(QStringLiteral("Cancelado = 'T' AND Responsavel = 'ana'")), (QSet<qint64>{f.docV1, f.docV2}));
    EXPECT_EQ(car::Reativar(this->d, car::Alcance::ParcelasDoDocumento(QStringLiteral("100")), QStringLiteral("bia")), 2);
    EXPECT_EQ(this->chaves(QStringLiteral("Cancelado = 'F' AND Responsavel = 'bia'")), (QSet<qint64>{f.docV1, f.docV2}));

    EXPECT_EQ(car::Cancelar(this->d, car::Alcance::RecebiveisDaVendaBalcao(QStringLiteral("200")), QStringLiteral("caio")), 1);
    EXPECT_EQ(car::Cancelar(this->d, car::Alcance::RecebiveisDaVendaBalcao(QStringLiteral("200")), QStringLiteral("caio")), 0);
}

// The marks of a settlement and of the bank.
TYPED_TEST(Titulos, SettlementAndBankMarks)
{
    const qint64 t = this->titulo({{"Chave", "1"}, {"Valor", QVariant::fromValue(Currency::fromCents(1000))}});
    const qint64 outro = this->titulo({{"Chave", "1"}});

    // Paid by the bank: the value to the cent, the date, who.
    car::MarcarRecebido(this->d, t, Currency::fromRaw(123456), QDate(2026, 5, 4), QStringLiteral("AUTOMÁTICO"));
    EXPECT_EQ(Currency::fromRaw(this->coluna(t, QStringLiteral("Valor")).toLongLong()), Currency::fromCents(1235));
    EXPECT_EQ(this->coluna(t, QStringLiteral("Recebimento")).toDate(), QDate(2026, 5, 4));
    EXPECT_EQ(this->coluna(t, QStringLiteral("Responsavel")).toString(), u"AUTOMÁTICO");
    EXPECT_FALSE(this->coluna(outro, QStringLiteral("Recebimento")).isValid());

    // Registered, then refused.
    car::MarcarEntradaNoBanco(this->d, outro, QStringLiteral("Ocorr.: 02"), QStringLiteral("123-4"));
    EXPECT_EQ(this->coluna(outro, QStringLiteral("NossoNumero")).toString(), u"123-4");
    EXPECT_EQ(this->coluna(outro, QStringLiteral("Documento2")).toString(), u"Ocorr.: 02");
    car::MarcarEnviados(this->d, {outro}, QDate(2026, 5, 1));
    EXPECT_EQ(this->coluna(outro, QStringLiteral("Cobranca")).toDate(), QDate(2026, 5, 1));
    car::RetirarDaCobranca(this->d, outro);
    EXPECT_FALSE(this->coluna(outro, QStringLiteral("Cobranca")).isValid());

    // A number typed empty is an empty number, not "not numbered".
    car::GravarNossoNumero(this->d, outro, QString());
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave2 = ? AND NossoNumero IS NULL"), {outro}), 0);
}

// A remittance of more titles than one statement takes: every title sent
// is stamped, in full blocks and a last partial one, and no other.
TYPED_TEST(Titulos, RemittanceStampsEveryTitleSentAndNoOther)
{
    QList<qint64> enviados;
    {
        db::Transaction t(this->d);
        for (int i = 0; i < 450; ++i) enviados << this->titulo({{"Chave", "1"}});
        t.commit();
    }
    const qint64 fora = this->titulo({{"Chave", "1"}});
    car::MarcarEnviados(this->d, enviados, QDate(2026, 6, 15));
    EXPECT_EQ(this->chaves(QStringLiteral("Cobranca IS NOT NULL")), QSet<qint64>(enviados.begin(), enviados.end()));
    EXPECT_FALSE(this->coluna(fora, QStringLiteral("Cobranca")).isValid());
    car::MarcarEnviados(this->d, {}, QDate(2026, 6, 15));   // nothing sent: nothing stamped
    EXPECT_FALSE(this->coluna(fora, QStringLiteral("Cobranca")).isValid());
}

// Sold titles past due count as received on their due date; open titles
// not sold, titles due today and settled titles stay as they are.
TYPED_TEST(Titulos, SoldTitlesPastDueAreReceivedOnTheirDueDate)
{
    const QDate hoje(2026, 7, 10);
    const QDate venda(2026, 6, 1);
    const qint64 vencido = this->titulo({{"Vencimento", QDate(2026, 7, 9)}, {"DataVendaCredito", venda}});
    const qint64 vencendo = this->titulo({{"Vencimento", hoje}, {"DataVendaCredito", venda}});
    const qint64 naoVendido = this->titulo({{"Vencimento", QDate(2026, 7, 1)}});
    const qint64 recebido =
        this->titulo({{"Vencimento", QDate(2026, 7, 1)}, {"DataVendaCredito", venda}, {"Recebimento", QDate(2026, 7, 2)}});
    EXPECT_TRUE(car::ReceberVendidosVencidos(this->d, hoje));
    EXPECT_EQ(this->coluna(vencido, QStringLiteral("Recebimento")).toDate(), QDate(2026, 7, 9));
    EXPECT_FALSE(this->coluna(vencendo, QStringLiteral("Recebimento")).isValid());
    EXPECT_FALSE(this->coluna(naoVendido, QStringLiteral("Recebimento")).isValid());
    EXPECT_EQ(this->coluna(recebido, QStringLiteral("Recebimento")).toDate(), QDate(2026, 7, 2));
    EXPECT_FALSE(car::ReceberVendidosVencidos(this->d, hoje));   // nothing left: no write
}

// A document's instalments are deleted only while none is blocked; the
// first blocked one says why, and nothing is deleted.
TYPED_TEST(Titulos, BlockedInstalmentKeepsEveryInstalment)
{
    using M = car::ParcelaBloqueada::Motivo;
    struct Caso {
        const char* nome;
        Valores marca;              // on the second instalment
        bool caixa;                 // a cash row of the second instalment
        std::optional<M> motivo;
    };
    const QList<Caso> casos = {
        {"livres", {}, false, std::nullopt},
        {"recebida", {{"Recebimento", QDate(2026, 3, 1)}}, false, M::Recebimento},
        {"vendida", {{"DataVendaCredito", QDate(2026, 3, 1)}}, false, M::VendaCredito},
        {"com nosso número", {{"NossoNumero", "77"}}, false, M::Cobranca},
        {"enviada ao banco", {{"Cobranca", QDate(2026, 3, 1)}}, false, M::Cobranca},
        {"no caixa", {}, true, M::Caixa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::Transaction t(this->d);
        this->titulo({{"Chave", "500"}, {"Criador", "V"}, {"Documento", "P1"}});
        Valores segunda{{"Chave", "500"}, {"Criador", "V"}, {"Documento", "P2"}};
        segunda.insert(c.marca);
        const qint64 p2 = this->titulo(segunda);
        const qint64 outroCriador = this->titulo({{"Chave", "500"}, {"Criador", "P"}});
        if (c.caixa)
            this->inserir(QStringLiteral("Caixa"), {{"Chave2", "500"}, {"Chave3", double(p2)}, {"Origem", "CAR"}});
        const auto b = car::ExcluirParcelasLivres(this->d, QStringLiteral("500"), QStringLiteral("V"));
        EXPECT_EQ(b ? std::optional<M>(b->motivo) : std::nullopt, c.motivo);
        if (b) {
            EXPECT_EQ(b->documento, u"P2");
        }
        EXPECT_EQ(this->chaves(QStringLiteral("Chave = '500'")).size(), c.motivo ? 3 : 1);
        EXPECT_TRUE(this->chaves(QStringLiteral("Chave = '500'")).contains(outroCriador));
        t.rollback();
    }
}

// A write inside the user's action is undone with the rest of it.
TYPED_TEST(Titulos, WritesGoWithTheCallersTransaction)
{
    const auto f = this->fixture();
    const qlonglong antes = this->quantos();
    EXPECT_THROW(db::inTransaction(this->d,
                                   [&] {
                                       car::Cancelar(this->d, car::Alcance::Titulo(f.docV1), QStringLiteral("x"));
                                       car::Excluir(this->d, car::Alcance::Titulo(f.docV2));
                                       this->titulo({{"Chave", "9"}});
                                       throw db::Error(QStringLiteral("desistiu"));
                                   }),
                 db::Error);
    EXPECT_EQ(this->quantos(), antes);
    EXPECT_EQ(this->coluna(f.docV1, QStringLiteral("Cancelado")).toString(), u"F");
}

// A window's dataset over the titles writes each row through the owner, and
// a change or deletion only while the stored row is still as the window
// read it: after another workstation's change it is refused (db::Stale),
// nothing is written and the dataset shows the stored row. A change of the
// state or of a settlement or bank mark is refused with the row still in
// edit, as typed.
TYPED_TEST(Titulos, WindowDatasetWritesThroughTheOwnerOnlyOverTheRowAsRead)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    const auto foto = [this] {
        QStringList r;
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave2, Chave, Documento, Cheque, Cancelado, Recebimento, Cobranca, NossoNumero "
                                    "FROM CAReceber ORDER BY Chave2"));
        while (q->next()) {
            QStringList l;
            for (int i = 0; i < 8; ++i) l << q->value(i).toString();
            r << l.join(u'|');
        }
        return r;
    };
    const auto campo = [](car::TabelaTitulos& t, const char* c) -> db::Field& { return t.FieldByName(QLatin1String(c)); };
    struct Caso {
        const char* nome;
        std::function<void(car::TabelaTitulos&)> comecar;   // the clerk, before the other workstation
        std::function<void(car::TabelaTitulos&)> gravar;
        QString depois;    // Documento, Cheque of the title afterwards ("" gone)
    };
    const QList<Caso> casos = {
        {"alterar o cheque",
         [&](car::TabelaTitulos& t) {
             t.Edit();
             campo(t, "Cheque").SetAsString(QStringLiteral("222"));
         },
         [](car::TabelaTitulos& t) { t.Post(); }, QStringLiteral("A|222")},
        {"excluir", {}, [](car::TabelaTitulos& t) { t.Delete(); }, QString()},
    };
    for (const Caso& c : casos)
        for (const bool outraMudou : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (outraMudou ? ", a outra estação mudou o título" : ""));
            this->exec(QStringLiteral("DELETE FROM CAReceber"));
            const qint64 t = this->titulo({{"Chave", "700"}, {"Documento", "A"}, {"Cheque", "111"}});
            car::TabelaTitulos tabela(this->d);
            tabela.SetFilter({{QStringLiteral("Chave2"), db::Op::Eq, t}});
            tabela.Open();
            if (c.comecar) c.comecar(tabela);
            if (!outraMudou) {
                c.gravar(tabela);
                const QVariant documento = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {t});
                const QString agora = documento.isValid()
                                          ? documento.toString() + u'|' + this->coluna(t, QStringLiteral("Cheque")).toString()
                                          : QString();
                EXPECT_EQ(agora, c.depois);
                EXPECT_EQ(tabela.state(), db::State::Browse);
                continue;
            }
            db::sql::exec(outra, QStringLiteral("UPDATE CAReceber SET Documento = 'B' WHERE Chave2 = ?"), {t});
            const QStringList antes = foto();
            EXPECT_THROW(c.gravar(tabela), db::Stale);
            EXPECT_EQ(foto(), antes);
            EXPECT_EQ(tabela.state(), db::State::Browse);
            EXPECT_EQ(campo(tabela, "Documento").AsString(), u"B");   // the stored row shows
        }

    // A new row is a new title: its key from the database, live.
    {
        car::TabelaTitulos tabela(this->d);
        tabela.Open();
        tabela.Insert();
        campo(tabela, "Chave").SetAsString(QStringLiteral("701"));
        campo(tabela, "Documento").SetAsString(QStringLiteral("N"));
        tabela.Post();
        const qint64 nova = campo(tabela, "Chave2").AsInteger();
        EXPECT_GT(nova, 0);
        EXPECT_EQ(this->coluna(nova, QStringLiteral("Documento")).toString(), u"N");
        EXPECT_EQ(this->coluna(nova, QStringLiteral("Cancelado")).toString(), u"F");
    }

    // The state and the marks have their own paths.
    const qint64 t = this->titulo({{"Chave", "702"}, {"Documento", "A"}});
    car::TabelaTitulos tabela(this->d);
    tabela.SetFilter({{QStringLiteral("Chave2"), db::Op::Eq, t}});
    tabela.Open();
    const QList<QPair<const char*, QVariant>> marcas = {
        {"Cancelado", QStringLiteral("T")},
        {"Recebimento", QDate(2026, 3, 1)},
        {"Cobranca", QDate(2026, 3, 1)},
        {"NossoNumero", QStringLiteral("77")},
    };
    for (const auto& [coluna, valor] : marcas) {
        SCOPED_TRACE(coluna);
        const QStringList antes = foto();
        tabela.Edit();
        campo(tabela, "Documento").SetAsString(QStringLiteral("Z"));
        campo(tabela, coluna).SetValue(valor);
        EXPECT_THROW(tabela.Post(), db::Error);
        EXPECT_EQ(foto(), antes);
        EXPECT_EQ(tabela.state(), db::State::Edit);
        EXPECT_EQ(campo(tabela, "Documento").AsString(), u"Z");
        tabela.Cancel();
    }
}

}
