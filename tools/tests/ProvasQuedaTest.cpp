// The workstation actions and the kill trials: each action leaves the
// database sound and does what it says (documents posted whole, titles
// settled with their cash rows, a return file applied whole), the check of
// the invariants catches a half-written document or a half-applied return,
// and 20 children killed at random moments leave no invariant broken.
#include "tools/EstacaoTrabalho.h"
#include "tools/ProvasQueda.h"

#include "platform/testsupport/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

template <class B>
class ProvasQueda : public bancoteste::BancoEm<B> {
protected:
    void DeclararTabelas() override { estacoes::DeclararTabelas(); }
    void CriarTabelas() override { estacoes::PrepararBanco(this->d); }
    void SetUp() override
    {
        bancoteste::BancoEm<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(retornos.isValid());
    }
    QStringList invariantes() { return estacoes::VerificarInvariantes(this->d, retornos.path()); }

    QTemporaryDir retornos;
};

TYPED_TEST_SUITE(ProvasQueda, bancoteste::Todos);

TYPED_TEST(ProvasQueda, CadaAcaoDeixaOBancoInteiro)
{
    std::mt19937 sorte(7);
    QStringList chaves;
    for (int i = 0; i < 4; ++i) chaves << estacoes::LancarDocumento(this->d, sorte);
    EXPECT_EQ(chaves, (QStringList{u"00001"_qs, u"00002"_qs, u"00003"_qs, u"00004"_qs}));
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM CAReceber WHERE Criador = 'V'"_qs), 4 * estacoes::ParcelasPorDocumento);
    EXPECT_EQ(estacoes::BaixarTitulosAbertos(this->d, sorte, 3), 3);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM Caixa WHERE Origem = 'CAR' AND Chave3 IS NOT NULL"_qs), 3);
    const QString arquivo = estacoes::ProcessarRetorno(this->d, this->retornos.path(), sorte, 3);
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM RetornosProcessados"_qs), 1);
    EXPECT_EQ(this->contar(u"SELECT COUNT(*) FROM CAReceber WHERE Portador = '05' AND Recebimento IS NOT NULL"_qs), 3);
    EXPECT_EQ(estacoes::TomarNumero(this->d), u"00001");
    EXPECT_EQ(this->invariantes(), QStringList());
}

TYPED_TEST(ProvasQueda, VerificacaoAchaOQueUmaQuedaDeixaria)
{
    std::mt19937 sorte(11);
    const QString chave = estacoes::LancarDocumento(this->d, sorte);
    estacoes::ProcessarRetorno(this->d, this->retornos.path(), sorte, 2);
    ASSERT_EQ(this->invariantes(), QStringList());

    // An instalment lost, a cash row of an open title, a return file never
    // applied whose title is settled anyway.
    this->exec(u"DELETE FROM CAReceber WHERE Chave2 = (SELECT MAX(Chave2) FROM CAReceber WHERE Criador = 'V')"_qs);
    const QStringList a = this->invariantes();
    ASSERT_EQ(a.size(), 1);
    EXPECT_TRUE(a[0].contains(chave)) << a[0].toStdString();

    this->exec(u"DELETE FROM RetornosProcessados"_qs);
    const QStringList b = this->invariantes();
    EXPECT_TRUE(b.filter(u"não aplicado com 2 de 2"_qs).size() == 1) << b.join(u'\n').toStdString();
}

TYPED_TEST(ProvasQueda, VinteQuedasSemInvarianteQuebrada)
{
    using B = TypeParam;
    provasqueda::Opcoes o;
    o.banco = this->d.params();
    o.pastaRetornos = this->retornos.path();
    o.argumentos = {u"--gtest_filter=ProvasQuedaFilho.Ciclo"_qs};
    o.tentativas = 20;
    o.minimoMs = 10;
    // A Firebird child takes longer to connect and to act: a longer life.
    o.maximoMs = B::tipo == db::Backend::Firebird ? 2000 : 500;
    o.semente = 20261214;
    const provasqueda::Resultado r = provasqueda::Executar(o);
    EXPECT_EQ(r.tentativas, 20);
    EXPECT_EQ(r.semPronto, 0);
    EXPECT_EQ(r.erros, QStringList());
    EXPECT_EQ(r.violacoes, QStringList());
    EXPECT_GT(r.mortos, 15);     // killed while working, not after an error
    EXPECT_GT(r.acoes, 20);      // and they did work between the kills
}

// A child that never reports ready is no trial: it is counted apart, with
// how it ended, and the run fails on it.
TEST(ProvasQuedaSemPronto, NaoContaComoTentativa)
{
    estacoes::DeclararTabelas();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    provasqueda::Opcoes base;
    base.banco.backend = db::Backend::SQLite;
    base.banco.location = pasta.filePath(u"provas.db"_qs);
    {
        db::Database banco(u"ProvaSemPronto"_qs);
        banco.configure(base.banco);
        QString erro;
        ASSERT_TRUE(banco.open(&erro)) << erro.toStdString();
        estacoes::PrepararBanco(banco);
        db::sql::dropCache(banco.connectionName());
    }
    base.pastaRetornos = pasta.path();
    base.programa = provasqueda::ProgramaEmExecucao();
    base.argumentos = {u"--gtest_filter=ProvasQuedaFilho.Ciclo"_qs};
    base.tentativas = 1;

    struct Caso {
        const char* nome;
        QString programa;
        QStringList argumentos;
        int prontoMs;
        QString motivo;
    };
    const QList<Caso> casos{
        {"programa inexistente", pasta.filePath(u"nao-existe"_qs), base.argumentos, 60000, u"não iniciou"_qs},
        {"sai sem ficar pronto", base.programa, {u"--gtest_filter=NenhumTeste"_qs}, 60000, u"saiu com 0"_qs},
        {"lento demais", base.programa, base.argumentos, 0, u"ainda rodando, morto"_qs},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        provasqueda::Opcoes o = base;
        o.programa = c.programa;
        o.argumentos = c.argumentos;
        o.prontoMs = c.prontoMs;
        const provasqueda::Resultado r = provasqueda::Executar(o);
        EXPECT_EQ(r.tentativas, 0);
        EXPECT_EQ(r.semPronto, 1);
        EXPECT_EQ(r.mortos, 0);
        ASSERT_EQ(r.erros.size(), 1);
        EXPECT_TRUE(r.erros[0].contains(c.motivo)) << r.erros[0].toStdString();
        EXPECT_EQ(r.violacoes, QStringList());
    }
}

// The child of the trials: runs only when the parent started this program
// with the trial's environment, and never returns (killed).
TEST(ProvasQuedaFilho, Ciclo)
{
    if (!qEnvironmentVariableIsSet(provasqueda::VariavelFilho)) GTEST_SKIP() << "só como filho das provas de queda";
    std::_Exit(provasqueda::Filho());
}

}
