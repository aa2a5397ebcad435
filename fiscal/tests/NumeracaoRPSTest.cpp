// The RPS number a contract title takes when its NFS-e is started is never
// one another title not yet authorised already holds (typed by hand in the
// contracts grid's "NFSe" column); an authorised title's NFSe is the
// municipality's own number, another series. One table, on SQLite and
// Firebird.
#include "CenarioNFSe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/EmissaoNFSe.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"

#include <gtest/gtest.h>
#include <iostream>

namespace numeracaorps {

// A row put beside the title under test. `nfse` goes into its NFSe column as typed, and
// `autorizado` becomes "T" or "F" in NFSeImpressa, which decides whether the number blocks the
// counter.
struct OutroTitulo {
    const char* nfse;
    bool autorizado = false;
};

// One row of the table: the titles already present, then the number and the counter expected once
// the NFS-e of the title under test is started.
struct Caso {
    const char* nome;
    QList<OutroTitulo> outros;
    const char* numero;   // the RPS the title takes
    int nfServico;        // the counter afterwards
};

// Runs each case on every back-end with a fixed clock. The default NFS-e environment is shared by
// the whole process, so it is saved here and put back in TearDown.
template <class B>
class NumeracaoRPS : public coreteste::BancoAplicacao<B> {
protected:
    NumeracaoRPS() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one must stop by
        // itself before it touches the database.
        if (::testing::Test::IsSkipped()) return;
        salvo = fiscal::AmbientePadraoNFSe();
        fiscal::AmbientePadraoNFSe().agora = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 15)); };
        titulo = nfseteste::GravarCenario(this->d);
    }
    void TearDown() override
    {
        fiscal::AmbientePadraoNFSe() = salvo;
        coreteste::BancoAplicacao<B>::TearDown();
    }
    fiscal::AmbienteNFSe salvo;
    qint64 titulo = 0;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(NumeracaoRPS, bancoteste::Todos);

// NFServico 123: the next RPS is 000124.
TYPED_TEST(NumeracaoRPS, RPSDadoNuncaEOQueOutroTituloTem)
{
    // Numbers compare by value, since "124" blocks 000124 as well. Only the candidate is tested:
    // with 000125 typed ahead, 000124 is still given.
    const QList<Caso> casos = {
        {"nada ocupado", {}, "000124", 124},
        {"000124 digitado em outro título", {{"000124"}}, "000125", 125},
        {"124 digitado sem zeros", {{"124"}}, "000125", 125},
        {"000124 e 000125 digitados", {{"000124"}, {"000125"}}, "000126", 126},
        {"000124 é o número da prefeitura de um título autorizado", {{"000124", true}}, "000124", 124},
        {"000125 digitado adiante", {{"000125"}}, "000124", 124},
    };
    QStringList tabela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All cases share one database, so the rows of the previous case go and only the title
        // under test stays, cleared of the number it took.
        this->exec(QStringLiteral("DELETE FROM Contratos WHERE Chave2 <> ?"), {this->titulo});
        this->exec(QStringLiteral("UPDATE Contratos SET NFSe = NULL, NFSeImpressa = NULL"));
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET NFServico = 123"));
        // Keys run from 00002 upwards, padded to five digits, so several rows in one case do not
        // collide.
        for (int i = 0; i < c.outros.size(); ++i)
            this->inserir(QStringLiteral("Contratos"),
                          {{"Chave", QStringLiteral("%1").arg(i + 2, 5, 10, QLatin1Char('0'))},
                           {"Documento", QStringLiteral("D%1").arg(i)}, {"Cliente", "00001"}, {"Servico", "SERV01"},
                           {"Valor", 10.0}, {"NFSe", QString::fromLatin1(c.outros[i].nfse)},
                           {"NFSeImpressa", c.outros[i].autorizado ? "T" : "F"}});
        fiscal::IniciarNFSeContrato(this->d, this->titulo, QStringLiteral("Sim"), QStringLiteral("1"), [] {});
        const QString numero =
            this->valor(QStringLiteral("SELECT NFSe FROM Contratos WHERE Chave2 = ?"), {this->titulo}).toString();
        // The counter must end on the number given, skipped ones included: with 124 and 125 taken
        // it goes from 123 to 126.
        const int contador = this->valor(QStringLiteral("SELECT NFServico FROM Cad_Empresa")).toInt();
        // Collected before the expectations, so the printed table also shows the cases that fail.
        tabela << QStringLiteral("%1 | %2 | NFServico %3").arg(QString::fromUtf8(c.nome), numero).arg(contador);
        EXPECT_EQ(numero, QString::fromLatin1(c.numero));
        EXPECT_EQ(contador, c.nfServico);
    }
    if (qEnvironmentVariableIsSet("PRADOMERIS_TABELAS")) std::cout << tabela.join(u'\n').toStdString() << std::endl;
}

}
