// The counter rule and the audit row on every back-end, also with two
// processes taking numbers at once.
#include "core/testsupport/BancoAplicacao.h"

#include "core/Numeracao.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <iostream>

using namespace bancoteste;
using namespace coreteste;

namespace {
QVariant ler(db::Database& d, const QString& sql)
{
    db::sql::Statement qSt = db::sql::exec(d, sql);
    QSqlQuery& q = *qSt;
    const QVariant v = q.next() ? q.value(0) : QVariant();
    q.finish();
    return v;
}
}

template <class B>
class Numeracao : public NosBancos<B> {
protected:
    void definir(const QString& coluna, const QVariant& valor)
    {
        db::sql::exec(this->d, QStringLiteral("DELETE FROM Numeracao"));
        db::sql::exec(this->d, QStringLiteral("INSERT INTO Numeracao (Registro, %1) VALUES (1, ?)").arg(coluna), {valor});
    }
};
TYPED_TEST_SUITE(Numeracao, Todos);

TYPED_TEST(Numeracao, NextNumberByCounter)
{
    struct Caso {
        const char* coluna;
        QVariant guardado;   // invalid: no row at all
        bool manter;
        const char* esperado;
    } casos[] = {
        {"Vendas", QVariant(), false, "00001"},            // empty table: the row is created
        {"Vendas", QString(""), false, "00001"},           // empty counter counts as 0
        {"Vendas", QString("00041"), false, "00042"},
        {"Vendas", QString("99999"), false, "100000"},     // six characters: the column holds six
        {"Vendas", QString("000041"), true, "000042"},     // keeps the stored length
        {"Vendas", QString("000041"), false, "00042"},
        {"MDFe", QString("000123"), false, "000124"},
        {"SequencialCNAB240", QString("7"), false, "000008"},
        {"Recibo", QVariant(), false, "1"},
        {"Recibo", 41, false, "42"},
    };
    for (const Caso& c : casos) {
        const QString col = QLatin1String(c.coluna);
        if (c.guardado.isValid()) this->definir(col, c.guardado);
        else db::sql::exec(this->d, QStringLiteral("DELETE FROM Numeracao"));
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), col, c.manter), QLatin1String(c.esperado))
            << c.coluna << " " << c.guardado.toString().toStdString();
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT %1 FROM Numeracao").arg(col)).toString(), QLatin1String(c.esperado));
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Numeracao")).toInt(), 1);
    }
    db::sql::exec(this->d, QStringLiteral("DELETE FROM NumeracaoPedido"));
    EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("NumeracaoPedido"), QStringLiteral("ChaveAlmoxarifado")), u"00001");
}

TYPED_TEST(Numeracao, BadCounterStopsBeforeWriting)
{
    struct Caso { const char* coluna; QVariant guardado; const char* trecho; } casos[] = {
        {"Vendas", QString("12A"), "não é um número inteiro"},
        {"Vendas", QString("-3"), "não é um número inteiro"},
        {"Chave", QString("99999"), "chegou ao limite"},
    };
    for (const Caso& c : casos) {
        const QString col = QLatin1String(c.coluna);
        this->definir(col, c.guardado);
        try {
            core::ProximoNumero(this->d, QStringLiteral("Numeracao"), col);
            ADD_FAILURE() << "sem erro para " << c.guardado.toString().toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
        }
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT %1 FROM Numeracao").arg(col)).toString(), c.guardado.toString());
    }
    EXPECT_THROW(core::ProximoNumero(this->d, QStringLiteral("Cad_Clientes"), QStringLiteral("Nome")), db::Error);
}

TYPED_TEST(Numeracao, NumberGoesWithTheCallersTransaction)
{
    this->definir(QStringLiteral("Vendas"), QStringLiteral("00010"));
    {
        db::Transaction t(this->d);
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00011");
        // the caller's operation fails: no number is used up
    }
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00010");
    db::inTransaction(this->d, [&] {
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00011");
    });
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00011");
}

TYPED_TEST(Numeracao, TwoProcessesNeverGetTheSameNumber)
{
    db::sql::exec(this->d, QStringLiteral("DELETE FROM Numeracao"));   // both start on an empty table
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTipo), TypeParam::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(kLocal), this->d.params().location);
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NumeracaoFilho.TomaNumeros")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    QSet<QString> numeros;
    int total = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"NUMERO ")) {
                numeros.insert(l.mid(7).trimmed());
                ++total;
            }
    }
    EXPECT_EQ(total, 200);
    EXPECT_EQ(numeros.size(), 200);
    EXPECT_TRUE(numeros.contains(QStringLiteral("00001")));
    EXPECT_TRUE(numeros.contains(QStringLiteral("00200")));
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00200");
}

// Run only as a child of the test above: takes 100 numbers, each in a
// transaction of its own as a posting would.
TEST(NumeracaoFilho, TomaNumeros)
{
    const QString tipo = qEnvironmentVariable(kTipo);
    if (tipo.isEmpty()) GTEST_SKIP() << "só como processo filho";
    db::ConnectionParams p;
    p.backend = tipo == u"fb" ? db::Backend::Firebird : db::Backend::SQLite;
    p.location = qEnvironmentVariable(kLocal);
    p.user = qEnvironmentVariable("PRADOMERIS_FB_USER");
    p.password = qEnvironmentVariable("PRADOMERIS_FB_PASSWORD");
    db::Database d(QStringLiteral("TesteFilho"));
    d.configure(p);
    QString erro;
    ASSERT_TRUE(d.open(&erro)) << erro.toStdString();
    for (int i = 0; i < 100; ++i) {
        QString n;
        db::inTransaction(d, [&] { n = core::ProximoNumero(d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")); });
        std::cout << "NUMERO " << n.toStdString() << std::endl;
    }
    d.close();
}

TYPED_TEST(Numeracao, AuditRowRecordsTheLoginName)
{
    TFSenha senha;
    FSenha = &senha;
    senha.ENome()->setText(QStringLiteral("JOÃO D'ÁVILA"));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    core::RegistrarLogSeguranca(this->d, QStringLiteral("Vendas"), QStringLiteral("00042'; DROP TABLE ECF; --"),
                                QStringLiteral("Descancelamento"), QStringLiteral(""));
    core::RegistrarLogSeguranca(this->d, QStringLiteral("CAR"), QStringLiteral("7"), QStringLiteral("Baixando"));
    FSenha = nullptr;
    db::sql::Statement qSt = db::sql::exec(this->d, QStringLiteral("SELECT Data, Origem, Funcao, Documento, Operacao, Usuario "
                                                         "FROM LogSeguranca ORDER BY Origem DESC"));
    QSqlQuery& q = *qSt;
    ASSERT_TRUE(q.next());
    const QDateTime data = db::sql::fromDb(this->d.backend(), db::FieldType::DateTime, q.value(0)).toDateTime();
    EXPECT_GE(data, antes);
    EXPECT_LE(data, QDateTime::currentDateTime());
    EXPECT_EQ(q.value(1).toString(), u"Vendas");
    EXPECT_FALSE(q.value(2).isNull());   // an empty function is recorded as empty text
    EXPECT_EQ(q.value(3).toString(), u"00042'; DROP TABLE ECF; --");
    EXPECT_EQ(q.value(4).toString(), u"Descancelamento");
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("JOÃO D'ÁVILA"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), u"CAR");
    EXPECT_TRUE(q.value(2).isNull());    // writers without a function leave it out
    q.finish();
}

TEST(LeituraContador, LocksTheRowOnEveryBackend)
{
    const QString t = QStringLiteral("Numeracao"), c = QStringLiteral("Vendas");
    EXPECT_EQ(core::LeituraContador(db::Backend::SQLite, t, c), u"SELECT Vendas FROM Numeracao");
    EXPECT_EQ(core::LeituraContador(db::Backend::Firebird, t, c), u"SELECT Vendas FROM Numeracao WITH LOCK");
    EXPECT_EQ(core::LeituraContador(db::Backend::ODBC, t, c), u"SELECT Vendas FROM Numeracao WITH (UPDLOCK, HOLDLOCK)");
}
