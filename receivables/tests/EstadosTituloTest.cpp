// The table of titles on a new database, and which titles each state's
// condition finds, on every back-end.
#include "core/testsupport/BancoAplicacao.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/EstadosTitulo.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QSet>
#include <algorithm>
#include <map>

using namespace receivables;

namespace {

using E = EstadoTitulo;

const QList<E> kTodosEstados = {E::NaoCancelado,  E::Listavel,          E::Aberto,    E::AbertoSemChequePre,
                                E::ChequePreDatado, E::Vendido,         E::Baixado,   E::BaixadoAteHoje,
                                E::BaixadoDataFutura, E::Consumido,     E::EnviadoBanco, E::Cancelado};

const QDate kHoje(2026, 6, 15);

}

template <class B>
class EstadosTitulo : public coreteste::BancoAplicacao<B> {
protected:
    EstadosTitulo() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    // Inserts a title named by its `Documento`.
    void titulo(const QString& nome, bancoteste::Valores v)
    {
        v.insert(QStringLiteral("Documento"), nome);
        if (!v.contains(QStringLiteral("Valor"))) v.insert(QStringLiteral("Valor"), 100);
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    QSet<QString> achados(E e)
    {
        const CondicaoEstado c = Condicao(e, this->d.backend(), kHoje);
        QSet<QString> r;
        db::sql::Statement q =
            db::sql::exec(this->d, QStringLiteral("SELECT Documento FROM CAReceber WHERE ") + c.texto, c.valores);
        while (q->next()) r.insert(q->value(0).toString());
        return r;
    }
};
TYPED_TEST_SUITE(EstadosTitulo, bancoteste::Todos);

TYPED_TEST(EstadosTitulo, NewDatabaseHasTheNotNullFlagAndTheIndexes)
{
    // No value: "F"; an explicit NULL is refused rather than hiding the title.
    this->exec(QStringLiteral("INSERT INTO CAReceber (Documento, Valor) VALUES ('SEM', 1)"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cancelado FROM CAReceber WHERE Documento = 'SEM'")).toString(), u"F");
    EXPECT_THROW(this->exec(QStringLiteral("INSERT INTO CAReceber (Documento, Cancelado) VALUES ('NULO', NULL)")),
                 db::Error);
    EXPECT_THROW(this->exec(QStringLiteral("UPDATE CAReceber SET Cancelado = NULL")), db::Error);

    const QSet<QString> existentes = db::ddl::existingIndexes(this->d);
    const db::TableDef* t = db::Schema::find(QStringLiteral("CAReceber"));
    ASSERT_TRUE(t);
    QList<QStringList> declarados;
    for (int i = 0; i < t->indexes().size(); ++i) {
        declarados << t->indexes()[i].columns;
        EXPECT_TRUE(existentes.contains(db::ddl::indexName(*t, i).toUpper())) << t->indexes()[i].columns.join(u',').toStdString();
    }
    for (const QStringList& c : QList<QStringList>{{"Origem", "Unificado"}, {"Cheque"}, {"NossoNumero", "Chave2"}, {"Marcar"}})
        EXPECT_TRUE(declarados.contains(c)) << c.join(u',').toStdString();
    // The open and sold titles by their state: the beginning of an index.
    EXPECT_TRUE(std::any_of(declarados.begin(), declarados.end(), [](const QStringList& c) {
        return c.mid(0, 2) == QStringList{QStringLiteral("Recebimento"), QStringLiteral("DataVendaCredito")};
    }));
    // The indexes the titles no longer need are not made.
    for (const QString& n : t->retiredIndexes()) EXPECT_FALSE(existentes.contains(n.toUpper())) << n.toStdString();
}

// A database made by an earlier version holds the titles' indexes it made
// then; at the next start only the declared ones are left, so no index that
// nothing reads is still written by every title posted and every settlement.
TYPED_TEST(EstadosTitulo, ADatabaseOfEarlierVersionsKeepsOnlyTheDeclaredIndexes)
{
    const struct {
        const char* nome;
        const char* colunas;
    } anteriores[] = {
        {"IX_CAReceber_1", "Cliente, Recebimento"},
        {"IX_CAReceber_2", "Chave"},
        {"IX_CAReceber_3", "Documento, Origem"},
        {"IX_CAReceber_5", "Vencimento"},
        {"IX_CAReceber_7", "Recebimento, DataVendaCredito"},
        {"IX_CAReceber_10", "NossoNumero"},
        {"IX_CAReceber_12", "DataVendaCredito"},
        {"IX_CAReceber_14", "Portador, Recebimento"},
        {"IX_CAReceber_Recebimento", "Recebimento, DataVendaCredito, Vencimento, Chave2"},
        {"IX_CAReceber_Cheque", "Cheque, Vencimento, Chave2"},
        {"IX_CAReceber_AbertoVencimento", "Recebimento, Vencimento, Chave2, DataVendaCredito, Cancelado, Valor, Cheque, Origem"},
    };
    for (const auto& a : anteriores)
        this->exec(QStringLiteral("CREATE INDEX %1 ON CAReceber (%2)").arg(QLatin1String(a.nome), QLatin1String(a.colunas)));
    const db::TableDef* t = db::Schema::find(QStringLiteral("CAReceber"));
    ASSERT_TRUE(t);
    db::ensure(this->d, {t});
    const QSet<QString> existentes = db::ddl::existingIndexes(this->d);
    for (const auto& a : anteriores) EXPECT_FALSE(existentes.contains(QString::fromLatin1(a.nome).toUpper())) << a.nome;
    for (int i = 0; i < t->indexes().size(); ++i)
        EXPECT_TRUE(existentes.contains(db::ddl::indexName(*t, i).toUpper())) << db::ddl::indexName(*t, i).toStdString();
}

TYPED_TEST(EstadosTitulo, EachTitleFallsInTheStatesTheListsRead)
{
    const QDate ontem = kHoje.addDays(-1), amanha = kHoje.addDays(1);
    struct Caso {
        QString nome;
        bancoteste::Valores campos;
        QList<E> estados;
    };
    const QList<E> aberto = {E::NaoCancelado, E::Listavel, E::Aberto, E::AbertoSemChequePre};
    const QList<E> baixado = {E::NaoCancelado, E::Listavel, E::Baixado, E::BaixadoAteHoje};
    const QList<E> consumido = {E::NaoCancelado, E::Listavel, E::Consumido};
    QList<Caso> casos = {
        // Inserted naming no `Cancelado`: open.
        {"semcancelado", {}, aberto},
        // Sold and not settled: only the sold view, no open total.
        {"vendido", {{"Cancelado", "F"}, {"DataVendaCredito", ontem}}, {E::NaoCancelado, E::Listavel, E::Vendido}},
        // A sold title the start-up step settled on its due date.
        {"vendidobaixado", {{"Cancelado", "F"}, {"DataVendaCredito", ontem}, {"Recebimento", ontem}}, baixado},
        {"baixadohoje", {{"Cancelado", "F"}, {"Recebimento", kHoje}, {"Origem", "0"}}, baixado},
        // Settled with a date after today: only the future view.
        {"futuro", {{"Cancelado", "F"}, {"Recebimento", amanha}, {"Origem", "0"}},
         {E::NaoCancelado, E::Listavel, E::Baixado, E::BaixadoDataFutura}},
        // Sources of a split or unification: never among the settled titles.
        {"pa", {{"Cancelado", "F"}, {"Recebimento", ontem}, {"Origem", "PA"}}, consumido},
        {"ua", {{"Cancelado", "F"}, {"Recebimento", amanha}, {"Origem", "UA"}}, consumido},
        // A settled title without an origin is settled, not consumed.
        {"semorigem", {{"Cancelado", "F"}, {"Recebimento", ontem}}, baixado},
        {"chequepre", {{"Cancelado", "F"}, {"Cheque", "000123"}, {"Origem", "0"}},
         {E::NaoCancelado, E::Listavel, E::Aberto, E::ChequePreDatado}},
        {"chqsemorigem", {{"Cancelado", "F"}, {"Cheque", "000124"}},
         {E::NaoCancelado, E::Listavel, E::Aberto, E::ChequePreDatado}},
        // A returned cheque stays in the open view.
        {"cd", {{"Cancelado", "F"}, {"Cheque", "000125"}, {"Origem", "CD"}, {"Criador", "C"}}, aberto},
        {"chequevazio", {{"Cancelado", "F"}, {"Cheque", ""}, {"Origem", "0"}}, aberto},
        // Counter-sale title without a client.
        {"balcao", {{"Cancelado", "F"}, {"Origem", "1"}, {"Criador", "P"}}, aberto},
        {"banco", {{"Cancelado", "F"}, {"Origem", "0"}, {"Cobranca", ontem}, {"NossoNumero", "0001"}},
         {E::NaoCancelado, E::Listavel, E::Aberto, E::AbertoSemChequePre, E::EnviadoBanco}},
        // Cancelled: kept, in no view of live titles.
        {"cancelado", {{"Cancelado", "T"}, {"Origem", "0"}, {"Criador", "V"}}, {E::Cancelado}},
        {"cancbaixado", {{"Cancelado", "T"}, {"Recebimento", ontem}, {"Origem", "0"}},
         {E::Baixado, E::BaixadoAteHoje, E::Cancelado}},
        // Without a value: in no list.
        {"semvalor", {{"Cancelado", "F"}, {"Valor", QVariant()}}, {E::NaoCancelado}},
    };
    // Every origin code, open and settled.
    for (const QString& o : {origem::Documento, origem::VendaBalcao, origem::PedidoPendente, origem::PendenciaEstoque,
                             origem::Parcial, origem::Unificado, origem::Juros, origem::ChequeDevolvido,
                             origem::ChequeGarantia}) {
        casos.append({"ab" + o, {{"Cancelado", "F"}, {"Origem", o}}, aberto});
        casos.append({"bx" + o, {{"Cancelado", "F"}, {"Origem", o}, {"Recebimento", ontem}}, baixado});
    }
    for (const Caso& c : casos) this->titulo(c.nome, c.campos);
    for (E e : kTodosEstados) {
        QSet<QString> esperados;
        for (const Caso& c : casos)
            if (c.estados.contains(e)) esperados.insert(c.nome);
        const QSet<QString> vistos = this->achados(e);
        EXPECT_EQ(vistos, esperados) << NomeEstado(e).toStdString() << ": visto "
                                     << QStringList(vistos.values()).join(u' ').toStdString();
    }
}

TYPED_TEST(EstadosTitulo, StatementWithJoinsTakesTheStateOnItsAlias)
{
    // `Vendas` has a `Cancelado` column of its own: the state names the
    // title's columns through the alias.
    this->inserir(QStringLiteral("Vendas"), {{"Chave", "00001"}, {"Documento", "1"}});
    this->titulo(QStringLiteral("hoje"), {{"Chave", "00001"}, {"Cancelado", "F"}, {"Recebimento", kHoje}});
    this->titulo(QStringLiteral("futuro"), {{"Chave", "00001"}, {"Cancelado", "F"}, {"Recebimento", kHoje.addDays(3)}});
    core::ComandoSQL q(QStringLiteral("SELECT C.Documento FROM CAReceber C LEFT JOIN Vendas ON Vendas.Chave = C.Chave"));
    DeclararEstado(q, E::BaixadoAteHoje, QStringLiteral("C"));
    DeclararEstado(q, E::BaixadoDataFutura, QStringLiteral("C"));
    auto documentos = [&] {
        QStringList r;
        db::sql::Statement s = db::sql::exec(this->d, q.texto(), q.valores());
        while (s->next()) r << s->value(0).toString();
        return r;
    };
    UsarEstado(q, E::BaixadoDataFutura, this->d.backend(), kHoje);
    EXPECT_EQ(documentos(), QStringList{QStringLiteral("futuro")});
    q.remover(NomeEstado(E::BaixadoDataFutura));
    UsarEstado(q, E::BaixadoAteHoje, this->d.backend(), kHoje);
    EXPECT_EQ(documentos(), QStringList{QStringLiteral("hoje")});
    // A day later the same statement moves the title across.
    UsarEstado(q, E::BaixadoAteHoje, this->d.backend(), kHoje.addDays(3));
    EXPECT_EQ(documentos().size(), 2);

    EXPECT_THROW(Condicao(E::Aberto, this->d.backend(), kHoje, QStringLiteral("C; DROP TABLE X")), db::Error);
}
