// The test databases themselves: a typed test runs on the back-end its name
// says, and without the Firebird settings a Firebird test is skipped whole,
// its fixtures' own SetUp included.
#include "Backends.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

db::Backend bancoDoNome()
{
    const char* tipo = ::testing::UnitTest::GetInstance()->current_test_info()->type_param();
    return std::string(tipo ? tipo : "").find("Firebird") != std::string::npos ? db::Backend::Firebird
                                                                                : db::Backend::SQLite;
}

// Fixtures with a SetUp of their own after the base's: the database must be
// open when it runs.
template <class B>
class SobreOnBackend : public dbtest::OnBackend<B> {
protected:
    SobreOnBackend() : dbtest::OnBackend<B>({}) {}
    void SetUp() override
    {
        dbtest::OnBackend<B>::SetUp();
        ASSERT_TRUE(this->d.isOpen()) << "o SetUp derivado rodou sem banco";
    }
};
TYPED_TEST_SUITE(SobreOnBackend, dbtest::Kinds);

template <class B>
class SobreBancoEm : public bancoteste::BancoEm<B> {
protected:
    void SetUp() override
    {
        bancoteste::BancoEm<B>::SetUp();
        ASSERT_TRUE(this->d.isOpen()) << "o SetUp derivado rodou sem banco";
    }
};
TYPED_TEST_SUITE(SobreBancoEm, bancoteste::Todos);

TYPED_TEST(SobreOnBackend, RodaNoBancoQueONomeDiz)
{
    EXPECT_EQ(TypeParam::kind, bancoDoNome());
    EXPECT_EQ(this->d.backend(), bancoDoNome());
}

TYPED_TEST(SobreBancoEm, RodaNoBancoQueONomeDiz)
{
    EXPECT_EQ(TypeParam::tipo, bancoDoNome());
    EXPECT_EQ(this->d.backend(), bancoDoNome());
}

// The tests above, run again by a child process of this program that has
// no Firebird settings: the Firebird ones are skipped with the reason, the
// SQLite ones pass, none fails.
TEST(SemFirebird, OsTestesDeFirebirdSaoPuladosInteiros)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& v : env.keys())
        if (v.startsWith(QLatin1String("PRADOMERIS_FB_"))) env.remove(v);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Sobre*.*")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString saida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  PASSED  ] 2 tests."))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("[  SKIPPED ] 2 tests"))) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("Firebird não configurado (PRADOMERIS_FB_*)")), 2) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("FAILED"))) << saida.toStdString();
}

}
