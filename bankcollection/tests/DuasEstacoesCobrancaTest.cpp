// Two workstations on one database, for the runs of bank collection. Each
// row: the second workstation reads what its window shows, the first runs
// and commits, then the second runs on what it read. The second is refused
// with the message, writes no file, and the database holds exactly what the
// first wrote.
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Expect.h"
#include "receivables/TabelasReceber.h"
#include "receivables/testsupport/FotoTabelas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace remessa;
using receivables::JanelaCobranca;

namespace {

// Both workstations run on this one date, in the remittance and in the return alike. It lies after
// the due date of 01/12/2026 that the titles and contracts get in preparar, after the credit date
// of 11/12/2026 in the return file, and before the DataLimite of 01/02/2027, so moving it means
// checking those dates too.
const QDate kHojeCobranca(2026, 12, 14);

// A fixed-width line with fields at 1-based positions.
QString linhaEstacoes(int largura, const QList<QPair<int, QString>>& campos)
{
    // The line starts as blanks over its full width, and each field then overwrites as many
    // characters as its own text has. The width therefore stays fixed while p - 1 plus the length
    // of the text fits in largura: the 16 characters given at position 77 cover indexes 76 to 91.
    QString l(largura, u' ');
    for (const auto& [p, t] : campos) l.replace(p - 1, t.size(), t);
    return l;
}

// An Itaú return file of agency 0730, account 03511-0: one settlement of
// `documento` (nosso número `nn`) due 01/12/2026, paid in full on 10/12/2026
// and credited on 11/12/2026.
QByteArray retornoItau(const QString& nn, const QString& documento, qint64 centavos)
{
    // Centavos go in as 13 digits with leading zeros and no separator, so 10000 becomes
    // 0000000010000. The same text fills positions 153 and 254.
    const QString valor = QStringLiteral("%1").arg(centavos, 13, 10, QLatin1Char('0'));
    // The header repeats the agency 0730 and the account digits 03511 that SetUp gives to account
    // 05, so keep the two in step. The single detail record between header and trailer is why the
    // plan is later expected to hold exactly one action.
    const QStringList l = {
        linhaEstacoes(400, {{1, u"02RETORNO01COBRANCA"_qs}, {27, u"0730000351100"_qs}, {77, u"341BANCO ITAU SA"_qs}}),
        linhaEstacoes(400, {{1, u"1"_qs}, {38, documento}, {63, nn}, {109, u"06"_qs}, {111, u"101226"_qs},
                            {147, u"011226"_qs}, {153, valor}, {254, valor}, {296, u"111226"_qs}}),
        linhaEstacoes(400, {{1, u"9201341"_qs}})};
    // In cp1252 each character is one byte, so the 1-based character positions used above are byte
    // positions in the file as well.
    return cp1252::encode(l.join(u"\r\n"_qs) + u"\r\n"_qs);
}

// Operacao, Convenio and Carteira repeat the row 02 that SetUp inserts in Operacoes. Both
// workstations and both windows send with these same parameters, so a refusal cannot come from a
// difference between the requests.
ParametrosRemessa remessaBB()
{
    ParametrosRemessa p;
    p.Operacao = QStringLiteral("02");
    p.Convenio = QStringLiteral("235418");
    p.Carteira = QStringLiteral("017");
    p.Variacao = QStringLiteral("019");
    p.Layout = QStringLiteral("CNAB400");
    p.DataLimite = QDate(2027, 2, 1);
    return p;
}

// What a run did: empty when it went through, else the message it gave.
using RunEstacao = std::function<QString(db::Database&)>;

}

// Holds two connections to one database: this->d is the first workstation and outra the second.
// The helpers remessa and retornoItau split a run in two steps: calling the outer function reads
// what the window shows, and the function it returns runs later on that reading, so a test can
// place another workstation's commit between the two.
template <class B>
class DuasEstacoesCobranca : public coreteste::BancoAplicacao<B> {
protected:
    DuasEstacoesCobranca()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas,
                                        stock::DeclararTabelas, bankcollection::DeclararTabelas},
                                       true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or a fatal failure in the base set-up returns only from the base method, so it
        // has to be checked here before the first insert touches a database that may not be open.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("MARIA"));
        ASSERT_TRUE(pastaPrimeira.isValid() && pastaSegunda.isValid());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"Sigla", QStringLiteral("TEX")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"Cidade", QStringLiteral("Campinas")}});
        this->exec(QStringLiteral("UPDATE ECF SET SequencialBB = '41'"));
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("01")}, {"Descricao", QStringLiteral("Caixa")}});
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("02")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                       {"Agencia", QStringLiteral("2145")}, {"DGAgencia", QStringLiteral("1")},
                       {"CC", QStringLiteral("5451442")}, {"DGCC", QStringLiteral("3")},
                       {"Convenio", QStringLiteral("235418")}, {"Carteira", QStringLiteral("017")}, {"SequencialCNAB", 0}});
        // This is the account the return file names in its header and the one retornoItau looks up
        // by the code 05.
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("05")}, {"Descricao", QStringLiteral("Banco Itaú S.A.")},
                                                    {"Agencia", QStringLiteral("0730")}, {"CC", QStringLiteral("03511")},
                                                    {"DGCC", QStringLiteral("0")}});
        this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", QStringLiteral("BO")}, {"Descricao", QStringLiteral("Boleto")}});
        // The values show an address kept under unrelated column names: Banco2 has the street,
        // RefPessoal1 the district, RefPessoal2 the city, AG2 the state and CC2 the postal code.
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Cliente Um")},
                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0},
                       {"Banco2", QStringLiteral("Rua Ebano, 10")}, {"RefPessoal1", QStringLiteral("Centro")},
                       {"CC2", QStringLiteral("12245-000")}, {"RefPessoal2", QStringLiteral("Sao Paulo")},
                       {"AG2", QStringLiteral("SP")}});
        this->inserir(QStringLiteral("Cad_Produtos"), {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        outra = bancoteste::OutraEstacao(this->d);
    }

    void TearDown() override
    {
        // SetUp may have returned before opening the second connection, so outra can be null here.
        // When it exists, its cached statements are dropped while its connection name can still be
        // asked for, then it is closed, and the base tear-down comes last.
        if (outra) {
            db::sql::dropCache(outra->connectionName());
            outra->close();
            outra.reset();
        }
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Every row starts from the same titles: two of the BB account to send,
    // one of the Itaú account sent earlier and now paid, the same for a
    // contract.
    void preparar()
    {
        // Operacoes, ECF and Numeracao are not cleared, so whatever a run changes there carries
        // over to the next row of the test. RetornosProcessados is cleared, since the runs here
        // apply return files under one same name and sha256.
        for (const char* t : {"Caixa", "CAReceber", "Contratos", "Estoque", "RetornosProcessados", "LogSeguranca"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Files left by the previous row would spoil the counts of zero and one file that the test
        // checks after each run.
        for (const QString& p : {pastaPrimeira.path(), pastaSegunda.path()})
            for (const QString& f : QDir(p).entryList(QDir::Files)) QFile::remove(QDir(p).filePath(f));
        const auto titulo = [this](const char* doc, const char* op, qint64 centavos, QVariantMap extra) {
            bancoteste::Valores v{{"Chave", QStringLiteral("000100")}, {"Documento", QString::fromLatin1(doc)},
                                  {"Cliente", QStringLiteral("00001")}, {"Emissao", QDate(2026, 11, 2)},
                                  {"Vencimento", QDate(2026, 12, 1)}, {"Valor", double(centavos) / 100},
                                  {"Valor2", double(centavos) / 100}, {"Portador", QString::fromLatin1(op)},
                                  {"Tipo", QStringLiteral("BO")}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("CAReceber"), v);
        };
        titulo("R-10", "02", 100000, {});
        titulo("R-11", "02", 37500, {});
        // The stored number has its check digit, 12345678-9, while the return file brings 12345678
        // without it. The 10000 centavos are the same amount the file reports as paid.
        titulo("R-1", "05", 10000, {{"NossoNumero", QStringLiteral("12345678-9")}, {"Cobranca", QDate(2026, 11, 3)}});
        const auto contrato = [this](const char* doc, const char* op, double valor, QVariantMap extra) {
            bancoteste::Valores v{{"Chave", QStringLiteral("00042")}, {"Cliente", QStringLiteral("00001")},
                                  {"Documento", QString::fromLatin1(doc)}, {"Servico", QStringLiteral("S1")},
                                  {"Emissao", QDate(2026, 11, 2)}, {"Vencimento", QDate(2026, 12, 1)},
                                  {"Valor", valor}, {"Portador", QString::fromLatin1(op)}};
            for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
            this->inserir(QStringLiteral("Contratos"), v);
            // Only one row is inserted between two calls and nothing else is running, so the
            // highest Chave2 is the key of the contract just inserted.
            return this->contar(QStringLiteral("SELECT MAX(Chave2) FROM Contratos"));
        };
        contrato("K-10", "02", 250, {});
        // The key is kept because the return file for contracts carries it as its document number.
        // It is taken anew each time preparar runs.
        contratoPago = contrato("K-1", "05", 100, {{"Cobranca", QDate(2026, 11, 3)}});
    }

    // Everything the runs write, row by row, in a fixed order.
    QStringList foto()
    {
        // The picture includes Operacoes, ECF and Numeracao as well as the titles, so a refused
        // run that had changed a row there would show up as a difference. It is read through the
        // first connection, also after the second workstation's attempt.
        return receivablesteste::FotoTabelas(this->d, {u"CAReceber"_qs, u"Contratos"_qs, u"Caixa"_qs, u"Estoque"_qs,
                                                       u"Operacoes"_qs, u"ECF"_qs, u"Numeracao"_qs,
                                                       u"RetornosProcessados"_qs, u"LogSeguranca"_qs});
    }

    // The remittance as the window starts it: what it shows as sent today is
    // read first, the file goes to `pasta`.
    std::function<RunEstacao(db::Database&)> remessa(JanelaCobranca janela, const QString& pasta)
    {
        // The outer call reads on connection e at once; the inner function captures copies of the
        // options, because the outer call has already returned when it runs on b. What the second
        // workstation saw thus stays as it was, whatever is committed in between.
        return [janela, pasta](db::Database& e) -> RunEstacao {
            OpcoesRemessa o;
            o.hoje = kHojeCobranca;
            o.pasta = pasta;
            o.enviadosVistos = EnviadosHoje(e, janela, kHojeCobranca);
            return [=](db::Database& b) {
                const ResultadoRemessa r = janela == JanelaCobranca::Receber
                                               ? ExecutarRemessaReceber(b, remessaBB(), receivables::VisaoCobranca(), o)
                                               : ExecutarRemessaContratos(b, remessaBB(), receivables::VisaoCobranca(), o);
                return r.ok ? QString() : r.mensagem;
            };
        };
    }

    // The return file as the window reads it: the records matched to the
    // titles first, applied afterwards.
    // The file is written when the window reads it (`arquivo`), on the titles of the row.
    std::function<RunEstacao(db::Database&)> retornoItau(JanelaCobranca janela, std::function<QByteArray()> arquivo)
    {
        return [janela, arquivo](db::Database& e) -> RunEstacao {
            const QByteArray bytes = arquivo();
            retorno::ContextoRetorno c;
            c.janela = janela;
            c.hoje = kHojeCobranca;
            QString erro;
            // The result is dereferenced without a check, which relies on the row 05 that SetUp
            // inserted. The family is worked out from the account on the next line, so this order
            // matters.
            c.conta = *LerContaCobranca(e.connection(), QStringLiteral("05"), &erro);
            c.familia = retorno::FamiliaDaConta(c.conta, c.janela);
            c.nomeArquivo = QStringLiteral("RET.RET");
            c.sha256 = "00";
            const QList<retorno::OcorrenciaRetorno> registros =
                retorno::LerOcorrencias(retorno::LinhasDoArquivo(bytes), c.conta, c.familia, c.janela, c.nf07, c.hoje);
            const retorno::PlanoRetorno plano = retorno::Preparar(e, c, registros, [](const QString&) {});
            // If the record matched no title the plan would be empty, and applying it would prove
            // nothing about two workstations.
            EXPECT_EQ(plano.acoes.size(), 1);
            return [=](db::Database& b) {
                // Only db::Stale is turned into a message; another exception leaves the function
                // and fails the test instead of passing for a refusal.
                try {
                    retorno::Aplicar(b, c, plano, {});
                } catch (const db::Stale& s) {
                    return s.mensagem();
                }
                return QString();
            };
        };
    }

    std::unique_ptr<db::Database> outra;
    QTemporaryDir pastaPrimeira, pastaSegunda;
    qint64 contratoPago = 0;
};

TYPED_TEST_SUITE(DuasEstacoesCobranca, bancoteste::Todos);

TYPED_TEST(DuasEstacoesCobranca, TheSecondWorkstationRunningOnWhatItReadIsRefusedAndNothingChanges)
{
    ASSERT_TRUE(this->outra);
    const QString primeira = this->pastaPrimeira.path(), segunda = this->pastaSegunda.path();
    const auto titulo = [] { return retornoItau(u"12345678"_qs, u"R-1"_qs, 10000); };
    // The key is read when the function is called, not when the table of cases is built. At that
    // moment contratoPago is still 0; preparar fills it later, before either workstation reads the
    // file.
    const auto contrato = [this] { return retornoItau(u"1"_qs, QString::number(this->contratoPago), 10000); };
    struct Caso {
        const char* nome;
        std::function<RunEstacao(db::Database&)> primeira, segunda;
        bool gravaArquivo;
    };
    const Caso casos[] = {
        {"remessa de títulos", this->remessa(JanelaCobranca::Receber, primeira), this->remessa(JanelaCobranca::Receber, segunda), true},
        {"remessa de contratos", this->remessa(JanelaCobranca::Contratos, primeira),
         this->remessa(JanelaCobranca::Contratos, segunda), true},
        {"retorno de títulos", this->retornoItau(JanelaCobranca::Receber, titulo), this->retornoItau(JanelaCobranca::Receber, titulo),
         false},
        {"retorno de contratos", this->retornoItau(JanelaCobranca::Contratos, contrato),
         this->retornoItau(JanelaCobranca::Contratos, contrato), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        this->preparar();
        // The second workstation must read before the first one runs. With the two lines swapped
        // it would read the state the first left behind, and there would be nothing out of date to
        // refuse.
        const RunEstacao daSegunda = c.segunda(*this->outra);
        // The first workstation reads and runs in one go on its own connection; an empty text
        // means its run went through, which the rest of the row depends on.
        const QString primeiraRecusada = c.primeira(this->d)(this->d);
        ASSERT_TRUE(primeiraRecusada.isEmpty()) << primeiraRecusada.toStdString();
        const QStringList depoisDaPrimeira = this->foto();
        EXPECT_EQ(daSegunda(*this->outra), db::staleMessage());
        EXPECT_EQ(this->foto(), depoisDaPrimeira);
        EXPECT_TRUE(QDir(segunda).entryList(QDir::Files).isEmpty());
        if (c.gravaArquivo) {
            EXPECT_EQ(QDir(primeira).entryList(QDir::Files).size(), 1);
            // Read again, the day's file can be made again on purpose.
            EXPECT_TRUE(c.segunda(*this->outra)(*this->outra).isEmpty());
            // The second folder was empty until now, so this one file comes from the run made
            // after the fresh reading.
            EXPECT_EQ(QDir(segunda).entryList(QDir::Files).size(), 1);
        }
    }
}
