// Two workstations start remittances into one folder at the same moment,
// round after round: two processes, through the routine in half of the
// rounds and through the receivables window's "Cobrança automática" in the
// other half, one of them pausing at one step of its run (every step in
// turn, each workstation in turn) while the other starts. Rounds alternate
// between two accounts (both runs must go through) and one account (one
// goes through, the other is told the titles were sent meanwhile). Every
// run's file ends in the folder whole under its own name, every stamped
// title is in exactly one file, nothing is left pending, and every message
// a clerk read is true.
#include "bankcollection/CobrancaAutomaticaBanco.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "sales/TabelasVendas.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

using namespace remessa;

namespace {

constexpr const char* kPastaMesma = "PRADOMERIS_MESMA_PASTA";
constexpr const char* kSincroniaMesma = "PRADOMERIS_MESMA_PASTA_SINCRONIA";
constexpr const char* kEstacaoMesma = "PRADOMERIS_MESMA_PASTA_ESTACAO";

constexpr int kRodadas = 12;
constexpr int kPausaMs = 400;
// The steps of a run, in its order; a pause at each in turn.
const char* const kEtapas[] = {"arquivo", "gravado", "carimbo", "confirmar", "confirmado", "colocado"};

// Round r: the titles issued that day are sent, with that day's stamp.
QDate diaDaRodada(int r) { return QDate(2026, 11, 2).addDays(r); }
// Even rounds: one workstation on each account; odd rounds: both on "02".
const char* contaDa(int rodada, int estacao) { return estacao == 1 && rodada % 2 == 0 ? "05" : "02"; }
// The workstation that pauses, and the other one starts a moment later,
// while the first is in its pause.
bool pausa(int rodada, int estacao) { return (rodada / 2) % 2 == estacao; }
bool pelaJanela(int rodada) { return rodada % 4 >= 2; }

ParametrosRemessa parametrosMesma(const char* conta, const QDate& dia)
{
    ParametrosRemessa p;
    p.Operacao = QString::fromLatin1(conta);
    p.Convenio = QStringLiteral("235418");
    p.Carteira = QStringLiteral("017");
    p.Variacao = QStringLiteral("019");
    p.Layout = QStringLiteral("CNAB400");
    p.DataLimite = dia;
    return p;
}

// Both workstations at the same point of round r before either goes on.
void encontro(const QString& pasta, int rodada, int estacao)
{
    QFile(QDir(pasta).filePath(QStringLiteral("pronto-%1-%2").arg(rodada).arg(estacao))).open(QIODevice::WriteOnly);
    const QString outra = QDir(pasta).filePath(QStringLiteral("pronto-%1-%2").arg(rodada).arg(1 - estacao));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(outra) && t.elapsed() < 120000) QThread::msleep(2);
}

QByteArray lerMesma(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

template <class B>
class RemessaMesmaPasta : public coreteste::BancoAplicacao<B> {
protected:
    RemessaMesmaPasta()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid() && sincronia.isValid());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"Sigla", QStringLiteral("TEX")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"Cidade", QStringLiteral("Campinas")}});
        this->exec(QStringLiteral("UPDATE ECF SET SequencialBB = '41'"));
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("02")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                       {"Agencia", QStringLiteral("2145")}, {"DGAgencia", QStringLiteral("1")},
                       {"CC", QStringLiteral("5451442")}, {"DGCC", QStringLiteral("3")},
                       {"Convenio", QStringLiteral("235418")}, {"Carteira", QStringLiteral("017")}, {"SequencialCNAB", 0}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("05")}, {"Descricao", QStringLiteral("Conciliadora")},
                                                    {"Convenio", QStringLiteral("C77")}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Cliente Um")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Banco2", QStringLiteral("Rua Ebano, 10")},
                       {"RefPessoal1", QStringLiteral("Centro")}, {"CC2", QStringLiteral("12245-000")},
                       {"RefPessoal2", QStringLiteral("Sao Paulo")}, {"AG2", QStringLiteral("SP")}});
        // Each round's titles: three of "02", two of "05".
        for (int r = 0; r < kRodadas; ++r)
            for (int i = 0; i < 5; ++i)
                this->inserir(QStringLiteral("CAReceber"),
                              {{"Chave", QStringLiteral("000100")}, {"Documento", QStringLiteral("R%1-%2").arg(r).arg(i)},
                               {"Cliente", QStringLiteral("00001")}, {"Emissao", diaDaRodada(r)},
                               {"Vencimento", diaDaRodada(r).addDays(30)}, {"Valor", 100.0 + i},
                               {"Valor2", 100.0 + i}, {"Portador", i < 3 ? QStringLiteral("02") : QStringLiteral("05")},
                               {"Tipo", QStringLiteral("BO")}});
    }

    QTemporaryDir pasta, sincronia;
};

TYPED_TEST_SUITE(RemessaMesmaPasta, bancoteste::Todos);

TYPED_TEST(RemessaMesmaPasta, DuasEstacoesNuncaTocamOArquivoUmaDaOutra)
{
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int e = 0; e < 2; ++e) {
        QProcessEnvironment env = coreteste::AmbienteFilho(TypeParam::tipo, this->d.params().location);
        env.insert(QString::fromLatin1(kPastaMesma), this->pasta.path());
        env.insert(QString::fromLatin1(kSincroniaMesma), this->sincronia.path());
        env.insert(QString::fromLatin1(kEstacaoMesma), QString::number(e));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RemessaMesmaPastaFilho.Estacao")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    // What each workstation was told in each round.
    QHash<QPair<int, int>, QString> ditos;
    for (int e = 0; e < 2; ++e) {
        ASSERT_TRUE(ps[size_t(e)]->waitForFinished(300000));
        const QString saida = QString::fromUtf8(ps[size_t(e)]->readAllStandardOutput());
        EXPECT_EQ(ps[size_t(e)]->exitCode(), 0) << saida.toStdString();
        for (const QString& l : saida.split(u'\n')) {
            const QStringList partes = l.split(u' ');
            if (partes.size() >= 3 && partes[0] == u"DITO")
                ditos.insert({partes[1].toInt(), e}, l.section(u' ', 2).replace(u'|', u'\n'));
        }
    }
    const QString sucesso = QStringLiteral("Processo realizado com sucesso.");
    for (int r = 0; r < kRodadas; ++r) {
        SCOPED_TRACE(r);
        const QString a = ditos.value({r, 0}), b = ditos.value({r, 1});
        if (r % 2 == 0) {
            // Two accounts: both go through, told nothing else.
            EXPECT_EQ(a, sucesso);
            EXPECT_EQ(b, sucesso);
        } else {
            // One account: the one that came second is told the truth.
            EXPECT_TRUE((a == sucesso && b == db::staleMessage()) || (b == sucesso && a == db::staleMessage()))
                << a.toStdString() << " / " << b.toStdString();
        }
        // Each success's file under its own name.
        for (int e = 0; e < 2; ++e) {
            if (ditos.value({r, e}) == sucesso) {
                EXPECT_TRUE(QFileInfo::exists(this->pasta.filePath(
                    QStringLiteral("Cob%1%2.txt").arg(QLatin1String(contaDa(r, e)), diaDaRodada(r).toString(QStringLiteral("ddMMyyyy"))))));
            }
        }
    }

    // Nothing pending, nothing under a temporary or an earlier file's name;
    // every file whole; every stamped title in exactly one of them.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM RemessasPendentes")), 0);
    QHash<QString, QString> documentoDa;   // Chave2 -> Documento
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave2, Documento FROM CAReceber"));
        while (st->next()) documentoDa.insert(st->value(0).toString(), st->value(1).toString().trimmed());
    }
    QHash<QString, int> nosArquivos;
    QSet<qlonglong> numeros;
    for (const QString& n : QDir(this->pasta.path()).entryList(QDir::Files)) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_TRUE(n.startsWith(u"Cob0") && n.endsWith(u".txt") && n.size() == 17) << "nome";
        const QByteArray b = lerMesma(this->pasta.filePath(n));
        const QList<QByteArray> linhas = b.chopped(2).split('\n');
        ASSERT_TRUE(b.endsWith("\r\n"));
        if (n.startsWith(u"Cob02")) {
            ASSERT_GE(linhas.size(), 2);
            EXPECT_TRUE(linhas.first().startsWith("01REMESSA"));
            EXPECT_TRUE(linhas.last().startsWith('9'));
            numeros.insert(linhas.first().mid(100, 7).toLongLong());
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                EXPECT_EQ(linhas[i].size(), i + 1 < linhas.size() ? 401 : 400);
                if (i > 0 && i + 1 < linhas.size()) ++nosArquivos[QString::fromLatin1(linhas[i].mid(38, 25)).trimmed()];
            }
        } else {
            for (const QByteArray& l : linhas) {
                EXPECT_EQ(l.count(';'), 23);
                ++nosArquivos[documentoDa.value(QString::fromLatin1(l.split(';').value(4)))];
            }
        }
    }
    QHash<QString, int> carimbados;
    {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Documento FROM CAReceber WHERE Cobranca IS NOT NULL"));
        while (st->next()) carimbados.insert(st->value(0).toString().trimmed(), 1);
    }
    EXPECT_EQ(nosArquivos, carimbados);
    // Every file of the Banco do Brasil account took its own number.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT SequencialBB FROM ECF")).toString(), QString::number(41 + numeros.size()));
}

// Run only as a child of the test above: one workstation's rounds.
TEST(RemessaMesmaPastaFilho, Estacao)
{
    if (qEnvironmentVariable(kPastaMesma).isEmpty()) GTEST_SKIP() << "só como processo filho";
    core::DeclararTabelas();
    receivables::DeclararTabelas();
    sales::DeclararTabelas();
    bankcollection::DeclararTabelas();
    db::Database d(QStringLiteral("EstacaoMesmaPasta"));
    QString erro;
    ASSERT_TRUE(coreteste::AbrirBancoFilho(d, &erro)) << erro.toStdString();
    direitos::DefinirFonte([](const QString&) { return QStringLiteral("T"); });
    QTemporaryDir trabalho;
    config::DefinirPastaTrabalho(trabalho.path());
    const QString pasta = qEnvironmentVariable(kPastaMesma);
    const QString sincronia = qEnvironmentVariable(kSincroniaMesma);
    const int estacao = qEnvironmentVariableIntValue(kEstacaoMesma);
    const auto dizer = [](int r, QString texto) {
        std::cout << "DITO " << r << ' ' << texto.replace(u'\n', u'|').toStdString() << std::endl;
    };
    for (int r = 0; r < kRodadas; ++r) {
        const QDate dia = diaDaRodada(r);
        const ParametrosRemessa p = parametrosMesma(contaDa(r, estacao), dia);
        const QString etapaPausada = pausa(r, estacao) ? QString::fromLatin1(kEtapas[(r / 2) % 6]) : QString();
        const auto etapa = [etapaPausada](const QString& e) {
            if (e == etapaPausada) QThread::msleep(kPausaMs);
        };
        // After what the window reads before its dialog: the same moment,
        // the one that does not pause a little later.
        const auto partida = [&] {
            encontro(sincronia, r, estacao);
            if (etapaPausada.isEmpty()) QThread::msleep(120);
        };
        if (pelaJanela(r)) {
            RespostasRoteirizadas respostas;
            CobrancaAutomaticaBanco cobranca(d, [&] { return pasta; });
            cobranca.hoje = [dia] { return dia; };
            cobranca.etapa = etapa;
            cobranca.dialogo = [&](receivables::JanelaCobranca, QWidget*) {
                partida();
                return std::optional(p);
            };
            receivables::DefinirCobrancaAutomatica(&cobranca);
            {
                TFCARBaixa w(d, nullptr, dia);
                w.Botao(QStringLiteral("SBCobrancaAut"))->click();
            }
            receivables::DefinirCobrancaAutomatica(nullptr);
            dizer(r, respostas.ultimo());
        } else {
            OpcoesRemessa o;
            o.hoje = dia;
            o.pasta = pasta;
            o.etapa = etapa;
            o.enviadosVistos = EnviadosHoje(d, receivables::JanelaCobranca::Receber, dia);
            partida();
            const ResultadoRemessa res = ExecutarRemessaReceber(d, p, receivables::VisaoCobranca(), o);
            dizer(r, res.mensagem);
        }
    }
    config::DefinirPastaTrabalho({});
    direitos::DefinirFonte({});
    d.close();
}
