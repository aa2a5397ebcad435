// The counter rule and the audit row on every back-end, also with two
// processes taking numbers at once.
#include "core/JanelasAbertas.h"
#include "core/testsupport/BancoAplicacao.h"

#include "core/Numeracao.h"
#include "core/USenha.h"
#include "platform/db/Sql.h"
#include "platform/db/FirebirdLockWait.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>
#include <QSqlError>

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <functional>
#include <QSqlQuery>
#include <iostream>

using namespace bancoteste;
using namespace coreteste;

namespace {
// Gives the first column of the first row, or an invalid QVariant when the query has no row. A
// missing row and a null column both read as 0 through toInt() and as empty text through
// toString(), so a test that must tell them apart has to count rows too.
QVariant ler(db::Database& d, const QString& sql)
{
    // The statement is kept in a named variable because q is just a reference obtained through it
    // and must not outlive it.
    db::sql::Statement qSt = db::sql::exec(d, sql);
    QSqlQuery& q = *qSt;
    const QVariant v = q.next() ? q.value(0) : QVariant();
    // The value is already copied into v, so the result set can be released here. An open cursor
    // could otherwise hold a lock while the test goes on to write.
    q.finish();
    return v;
}
}

// NosBancos<B> is a dependent base, so the tests reach its database as this->d; a bare d would not
// be found when the template is compiled.
template <class B>
class Numeracao : public NosBancos<B> {
protected:
    // Sets a counter column directly, bypassing the numbering code, so that a test chooses its
    // starting value. A column name cannot be a bound parameter, so it goes into the SQL text
    // while the value is bound. With no WHERE the update reaches every row, which relies on the
    // table holding a single one.
    void definir(const QString& coluna, const QVariant& valor)
    {
        db::sql::exec(this->d, QStringLiteral("UPDATE Numeracao SET %1 = ?").arg(coluna), {valor});
    }
};
TYPED_TEST_SUITE(Numeracao, Todos);

// The cases run in turn on the same row, and each prepares its own column first, so their order
// does not matter. The minimum width depends on the column: 41 gives 00042 in Vendas, 000123 gives
// 000124 in MDFe, and Recibo has no leading zeros.
TYPED_TEST(Numeracao, NextNumberByCounter)
{
    struct Caso {
        const char* coluna;
        QVariant guardado;   // invalid: null
        // Passed on as the last argument of ProximoNumero. With it, 000041 gives 000042, as long
        // as the stored text; without it the column's usual width applies and the result is 00042.
        bool manter;
        const char* esperado;
    } casos[] = {
        {"Vendas", QVariant(), false, "00001"},            // the row made with the table
        {"Vendas", QString(""), false, "00001"},           // empty counter counts as 0
        {"Vendas", QString("00041"), false, "00042"},
        {"Vendas", QString("99999"), false, "100000"},     // six characters: the column holds six
        {"Vendas", QString("000041"), true, "000042"},     // keeps the stored length
        {"Vendas", QString("000041"), false, "00042"},
        {"MDFe", QString("000123"), false, "000124"},
        {"SequencialCNAB240", QString("7"), false, "000008"},
        {"Recibo", QVariant(), false, "1"},
        {"Recibo", 41, false, "42"},
        {"SequencialBicbanco", 41, false, "42"},
        {"SequencialSafra", QVariant(), false, "1"},
    };
    for (const Caso& c : casos) {
        const QString col = QLatin1String(c.coluna);
        // An invalid value becomes a null that still has a string type, so the column is set to
        // NULL. This is a different case from QString(""), which is empty but not null.
        this->definir(col, c.guardado.isValid() ? c.guardado : QVariant(QMetaType(QMetaType::QString)));
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), col, c.manter), QLatin1String(c.esperado))
            << c.coluna << " " << c.guardado.toString().toStdString();
        // The stored text must equal the text returned, leading zeros included, because the next
        // call starts from what is stored.
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT %1 FROM Numeracao").arg(col)).toString(), QLatin1String(c.esperado));
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Numeracao")).toInt(), 1);
    }
    // The same function serves a second table: the counter has not been set here, so the first
    // number is 1 padded to five digits.
    EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("NumeracaoPedido"), QStringLiteral("ChaveAlmoxarifado")), u"00001");

    // Taking a number never creates the row: a missing row is an error.
    db::sql::exec(this->d, QStringLiteral("DELETE FROM Numeracao"));
    try {
        core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
        ADD_FAILURE() << "sem erro sem a linha de contadores";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.mensagem().contains(u"não existe")) << e.mensagem().toStdString();
    }
    // The count shows that the refused call left no half-made row behind.
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Numeracao")).toInt(), 0);
    core::CriarTabelas(this->d);   // the next start-up puts it back
    EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00001");
}

// A refused counter must raise db::Error and leave the column as it was. The limit belongs to the
// column: 99999 is refused in Chave although the same value in Vendas goes on to 100000. In
// Recibo, 2147483647 is the largest 32-bit signed integer, so adding 1 would overflow.
TYPED_TEST(Numeracao, BadCounterStopsBeforeWriting)
{
    struct Caso { const char* coluna; QVariant guardado; const char* trecho; } casos[] = {
        {"Vendas", QString("12A"), "não é um número inteiro"},
        {"Vendas", QString("-3"), "não é um número inteiro"},
        {"Chave", QString("99999"), "chegou ao limite"},
        {"Recibo", 2147483647, "chegou ao limite"},
    };
    for (const Caso& c : casos) {
        const QString col = QLatin1String(c.coluna);
        this->definir(col, c.guardado);
        try {
            core::ProximoNumero(this->d, QStringLiteral("Numeracao"), col);
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // mistake it for the expected error and the remaining cases still run.
            ADD_FAILURE() << "sem erro para " << c.guardado.toString().toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.mensagem().toStdString();
        }
        // Comparing as text lets one check serve both the string columns and the integer one.
        EXPECT_EQ(ler(this->d, QStringLiteral("SELECT %1 FROM Numeracao").arg(col)).toString(), c.guardado.toString());
    }
    // A table and column that are no counter must also end in db::Error; the message is left
    // unchecked here.
    EXPECT_THROW(core::ProximoNumero(this->d, QStringLiteral("Cad_Clientes"), QStringLiteral("Nome")), db::Error);
}

TYPED_TEST(Numeracao, NumberGoesWithTheCallersTransaction)
{
    this->definir(QStringLiteral("Vendas"), QStringLiteral("00010"));
    {
        // Nothing commits t, so leaving the block rolls the increment back. The inner braces
        // matter: the read after them must happen once t is destroyed, or it would still see 00011
        // from the open transaction.
        db::Transaction t(this->d);
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00011");
        // the caller's operation fails: no number is used up
    }
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00010");
    // inTransaction commits when the function returns normally. Getting 00011 a second time proves
    // that the rolled back call had not used it up.
    db::inTransaction(this->d, [&] {
        EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00011");
    });
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(), u"00011");
}

// Starts this same test program several times, each copy running just the NumeracaoFilho test, and
// gathers the numbers they print. The counter must be null or zero on entry, because the final
// check expects exactly 1 to processos * numeros. B is used only in the body, so callers have to
// name it explicitly.
template <class B>
void tomarEmVariosProcessos(db::Database& d, const QString& contador, int processos, int numeros)
{
    // Starting from the system environment also hands down PRADOMERIS_FB_USER and
    // PRADOMERIS_FB_PASSWORD, which the child reads but which are not set here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child takes "fb" as Firebird and any other non-empty text as SQLite, so both sides must
    // agree on these words.
    env.insert(QString::fromLatin1(kTipo), B::tipo == db::Backend::Firebird ? "fb" : "sqlite");
    env.insert(QString::fromLatin1(kLocal), d.params().location);
    env.insert(QStringLiteral("PRADOMERIS_CORE_FILHO_NUMEROS"), QString::number(numeros));
    env.insert(QStringLiteral("PRADOMERIS_CORE_FILHO_CONTADOR"), contador);
    std::vector<std::unique_ptr<QProcess>> ps;
    // All the processes are started before the first is waited for. Waiting inside this loop would
    // run them one after another, and they would not compete for the counter.
    for (int i = 0; i < processos; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The filter must match the suite and test name of the child exactly. After a rename the
        // children would find nothing to run and the total below would be 0.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NumeracaoFilho.TomaNumeros")});
        ASSERT_TRUE(p->waitForStarted());
        ps.push_back(std::move(p));
    }
    QSet<QString> vistos;
    int total = 0;
    for (auto& p : ps) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        // The exit code catches what the printed lines cannot, such as a child whose database did
        // not open and whose ASSERT failed.
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_FALSE(saida.contains(u"ERRO ")) << saida.toStdString();
        for (const QString& l : saida.split(u'\n'))
            if (l.startsWith(u"NUMERO ")) {
                // "NUMERO " is seven characters long, so mid(7) leaves the number, and trimmed()
                // drops a carriage return before the line break. The set merges repeated numbers
                // while total counts every line: if 00042 were given twice, total would still be
                // right but the set would be one short.
                vistos.insert(l.mid(7).trimmed());
                ++total;
            }
    }
    // Every call got a number, none twice, none skipped.
    EXPECT_EQ(total, processos * numeros) << contador.toStdString();
    EXPECT_EQ(vistos.size(), processos * numeros) << contador.toStdString();
    // The numbers are looked up as five-digit text, so the child has to print them in that form.
    // For 4 processes of 50 numbers this runs from 00001 to 00200.
    for (int n = 1; n <= processos * numeros; ++n)
        EXPECT_TRUE(vistos.contains(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')))) << contador.toStdString() << " " << n;
}

TYPED_TEST(Numeracao, SeveralProcessesNeverShareOrSkipANumber)
{
    constexpr int kProcessos = 4, kNumeros = 50;
    // The null makes the count begin at 1, as the helper requires.
    this->definir(QStringLiteral("Vendas"), QVariant(QMetaType(QMetaType::QString)));
    tomarEmVariosProcessos<TypeParam>(this->d, QStringLiteral("Vendas"), kProcessos, kNumeros);
    // 4 * 50 = 200, so the counter must rest at 00200: the last number given, not the next one
    // free.
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT Vendas FROM Numeracao")).toString(),
              QStringLiteral("%1").arg(kProcessos * kNumeros, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Numeracao")).toInt(), 1);

    // The company counters: the locking read of the company row, and the
    // compare and set of a bank account's file number.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial) VALUES ('A')"));
    // The key '01' is the account the child asks for in its CNAB branch. CTE and SequencialCNAB
    // are left out of the two inserts, and both series are expected to start at 1.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'BANCO')"));
    tomarEmVariosProcessos<TypeParam>(this->d, QStringLiteral("CTE"), 3, 30);
    tomarEmVariosProcessos<TypeParam>(this->d, QStringLiteral("CNAB"), 3, 30);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 90);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT SequencialCNAB FROM Operacoes")).toInt(), 90);
}

// Run only as a child of the test above: takes numbers, each in a
// transaction of its own as a posting would; a failure is printed, not fatal,
// so the parent sees every call.
TEST(NumeracaoFilho, TomaNumeros)
{
    // This variable is what marks the process as a child. In an ordinary run of the suite it is
    // not set and the test is skipped.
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
    const int numeros = qEnvironmentVariableIntValue("PRADOMERIS_CORE_FILHO_NUMEROS");
    const QString contador = qEnvironmentVariable("PRADOMERIS_CORE_FILHO_CONTADOR");
    for (int i = 0; i < numeros; ++i) {
        try {
            QString n;
            // The number is assigned to n inside the transaction but printed after inTransaction
            // returns. A printed number is therefore already committed; printing inside the
            // function could report one that is later rolled back.
            db::inTransaction(d, [&] {
                // The company and CNAB counters give plain integers, so they are padded to five
                // digits here to match the text the parent looks for. ProximoNumero already
                // returns Vendas in that form.
                if (contador == u"CTE")
                    n = QStringLiteral("%1").arg(core::ProximoContadorEmpresa(d, core::ContadorEmpresa::CTE).numero, 5, 10, QLatin1Char('0'));
                else if (contador == u"CNAB")
                    n = QStringLiteral("%1").arg(core::ProximoSequencialCNAB(d, QStringLiteral("01")), 5, 10, QLatin1Char('0'));
                else
                    n = core::ProximoNumero(d, QStringLiteral("Numeracao"), QStringLiteral("Vendas"));
            });
            // The parent searches for the exact prefixes "NUMERO " and "ERRO ", so these texts
            // must change together with tomarEmVariosProcessos.
            std::cout << "NUMERO " << n.toStdString() << std::endl;
        } catch (const db::Error& e) {
            std::cout << "ERRO " << e.what() << std::endl;
        }
    }
    d.close();
}

// Another workstation holds the counter row: the wait ends after the bounded
// time with the message for the user, and nothing is written.
TYPED_TEST(Numeracao, WaitForAHeldCounterIsBounded)
{
    this->definir(QStringLiteral("Vendas"), QStringLiteral("00010"));
    // The lock has to be held by a second connection, since a transaction does not wait for its
    // own locks. The connection gets its own name so that it does not replace another one in Qt's
    // list.
    QSqlDatabase outra = QSqlDatabase::addDatabase(db::Database::driverFor(this->d.backend()), QStringLiteral("outra-estacao"));
    {
        const db::ConnectionParams& p = this->d.params();
        outra.setDatabaseName(p.location);
        outra.setUserName(p.user);
        outra.setPassword(p.password);
        ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
        QSqlQuery q(outra);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait until
        // the first write. On the other back-end the ordinary transaction is enough, because the
        // UPDATE that follows locks the row.
        if (this->d.backend() == db::Backend::SQLite) ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        else ASSERT_TRUE(outra.transaction());
        // Setting the column to itself takes the lock without changing the counter. It stays
        // uncommitted until the rollback further down, so the row is held during the whole timed
        // call.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Numeracao SET Vendas = Vendas")));
    }
    // The wait is not tied to this->d, so the old value is kept and put back after the
    // measurement; otherwise later tests would run with 1.5 s.
    const int antes = db::busyWaitMs();
    db::setBusyWaitMs(1500);
    QElapsedTimer relogio;
    relogio.start();
    try {
        db::inTransaction(this->d, [&] { core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")); });
        ADD_FAILURE() << "o número foi dado com a linha presa";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), db::busyMessage());
        EXPECT_TRUE(e.conflict);
    }
    // The wait is the one set (1.5 s; the server counts whole seconds):
    // at least that long, and ended well before the default wait of 15 s,
    // with room for a machine that holds the test back a while.
    EXPECT_GE(relogio.elapsed(), 1000);
    EXPECT_LT(relogio.elapsed(), 12000);
    db::setBusyWaitMs(antes);
    {
        // The query lives in its own block so that it is gone before its connection is closed.
        QSqlQuery q(outra);
        if (this->d.backend() == db::Backend::SQLite) q.exec(QStringLiteral("ROLLBACK"));
        else outra.rollback();
    }
    outra.close();
    // Assigning an empty QSqlDatabase lets go of the handle. Qt warns that the connection is still
    // in use if removeDatabase is called while a handle to it exists.
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outra-estacao"));
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Numeracao")).toInt(), 1);
    // With the lock gone, the same call gives 00011, the number right after 00010, so the attempt
    // that timed out used none.
    EXPECT_EQ(core::ProximoNumero(this->d, QStringLiteral("Numeracao"), QStringLiteral("Vendas")), u"00011");
    if (this->d.backend() == db::Backend::Firebird) { EXPECT_GT(db::firebird::startsWithLockWait(), 0); }
}

TYPED_TEST(Numeracao, AuditRowRecordsTheLoginName)
{
    TFSenha senha;
    // RegistrarLogSeguranca gets no user name as an argument; the name expected in the audit row
    // is the one typed in this remembered window.
    janelas::Lembrar(QStringLiteral("TFSenha"), &senha);
    senha.ENome()->setText(QStringLiteral("JOÃO D'ÁVILA"));
    // One second is taken off so that a back-end which drops fractions still passes: a row written
    // at 10:00:00.700 and stored as 10:00:00 would otherwise seem older than the start of the
    // test.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    // The quotes and the SQL inside the document text must come back unchanged, as must the
    // apostrophe in the user name; both are data and not part of the statement.
    core::RegistrarLogSeguranca(this->d, QStringLiteral("Vendas"), QStringLiteral("00042'; DROP TABLE ECF; --"),
                                QStringLiteral("Descancelamento"), QStringLiteral(""));
    core::RegistrarLogSeguranca(this->d, QStringLiteral("CAR"), QStringLiteral("7"), QStringLiteral("Baixando"));
    // Sorting by Origem in descending order puts Vendas before CAR. Sorting by Data would not be
    // reliable, as the two rows may carry the same time.
    db::sql::Statement qSt = db::sql::exec(this->d, QStringLiteral("SELECT Data, Origem, Funcao, Documento, Operacao, Usuario "
                                                         "FROM LogSeguranca ORDER BY Origem DESC"));
    QSqlQuery& q = *qSt;
    ASSERT_TRUE(q.next());
    // The raw column value depends on the back-end, so it is converted by field type before the
    // times are compared.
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

TYPED_TEST(Numeracao, CompanyCountersAdvanceInTheCallersTransaction)
{
    // The starting values cover an integer (41), a text with leading zeros and a null. The calls
    // below expect 42, 000000124 and 1 from them.
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, NF, Selo, CTE, Cheque) VALUES ('A', 41, '000000123', NULL, 7)"));
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, NF) VALUES ('B', 900)"));   // not the company row
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao, Cheque, SequencialCNAB) VALUES ('01', 'BANCO', 10, NULL)"));
    // This is an UPDATE, so it relies on the ECF row already being there when the test starts.
    db::sql::exec(this->d, QStringLiteral("UPDATE ECF SET SequencialBB = '41', SeqArquivoBBV = NULL"));
    using core::ContadorEmpresa;
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::NF).texto, u"42");
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::Selo).texto, u"000000124");
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::CTE).numero, 1);
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::Cheque).numero, 8);
    // The last argument is the step: 41 + 3 = 44, and 44 is also what is stored. SequencialBB
    // lives in ECF even though the call names Cad_Empresa, as the read of ECF below confirms.
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::SequencialBB, core::TabelaEmpresa::Cad_Empresa, 3).texto, u"44");
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::SeqArquivoBBV).numero, 1);
    // This cheque number belongs to the account in Operacoes (10 to 11) and is separate from the
    // company's Cheque, which went from 7 to 8 above.
    EXPECT_EQ(core::ProximoChequeConta(this->d, QStringLiteral("01")), 11);
    EXPECT_EQ(core::ProximoSequencialCNAB(this->d, QStringLiteral("01")), 1);
    EXPECT_EQ(core::ProximoSequencialCNAB(this->d, QStringLiteral("01")), 2);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT NF FROM Cad_Empresa WHERE RazaoSocial = 'B'")).toInt(), 900);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT SequencialBB FROM ECF")).toString(), u"44");

    // Inside a transaction that fails, no number is used up.
    {
        // The transaction is dropped without a commit, so NF stays at 42 and SequencialCNAB at 2,
        // the values reached by the calls above.
        db::Transaction t(this->d);
        core::ProximoContadorEmpresa(this->d, ContadorEmpresa::NF);
        core::ProximoSequencialCNAB(this->d, QStringLiteral("01"));
    }
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT NF FROM Cad_Empresa WHERE RazaoSocial = 'A'")).toInt(), 42);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT SequencialCNAB FROM Operacoes")).toInt(), 2);

    // Refusals write nothing.
    struct Caso { const char* preparo; std::function<void()> tomar; const char* trecho; } casos[] = {
        {"UPDATE Cad_Empresa SET Selo = '12A'", [&] { core::ProximoContadorEmpresa(this->d, ContadorEmpresa::Selo); }, "não é um número"},
        {"UPDATE Cad_Empresa SET Selo = '999999999999999'", [&] { core::ProximoContadorEmpresa(this->d, ContadorEmpresa::Selo); }, "chegou ao limite"},
        {"UPDATE Cad_Empresa SET NF = 2147483647", [&] { core::ProximoContadorEmpresa(this->d, ContadorEmpresa::NF); }, "chegou ao limite"},
        {"UPDATE ECF SET SequencialBB = 'X'", [&] { core::ProximoContadorEmpresa(this->d, ContadorEmpresa::SequencialBB); }, "não é um número"},
        {"UPDATE Operacoes SET SequencialCNAB = 2147483647", [&] { core::ProximoSequencialCNAB(this->d, QStringLiteral("01")); }, "chegou ao limite"},
        {"DELETE FROM Cad_Empresa", [&] { core::ProximoContadorEmpresa(this->d, ContadorEmpresa::NF); }, "Cadastre a empresa"},
        {"UPDATE Operacoes SET Cheque = 1", [&] { core::ProximoChequeConta(this->d, QStringLiteral("99")); }, "não está cadastrada"},
    };
    // The order of the cases matters, because their preparations add up. Cad_Empresa is emptied
    // after the cases that need its row, and the last case uses Operacoes alone, where account 99
    // was not inserted.
    for (const Caso& c : casos) {
        db::sql::exec(this->d, QString::fromUtf8(c.preparo));
        // The picture is taken after the preparation, so a difference can come only from the
        // refused call. The bars keep neighbouring values apart: without them 1 and 23 would read
        // the same as 12 and 3.
        const QString antes = ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Cad_Empresa")).toString() + u'|'
            + ler(this->d, QStringLiteral("SELECT SequencialBB FROM ECF")).toString() + u'|'
            + ler(this->d, QStringLiteral("SELECT SequencialCNAB FROM Operacoes")).toString();
        try {
            c.tomar();
            ADD_FAILURE() << "sem erro: " << c.preparo;
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << c.preparo << " -> " << e.mensagem().toStdString();
        }
        const QString depois = ler(this->d, QStringLiteral("SELECT COUNT(*) FROM Cad_Empresa")).toString() + u'|'
            + ler(this->d, QStringLiteral("SELECT SequencialBB FROM ECF")).toString() + u'|'
            + ler(this->d, QStringLiteral("SELECT SequencialCNAB FROM Operacoes")).toString();
        EXPECT_EQ(depois, antes) << c.preparo;
    }
}

// Checks just the SQL text, so no database is needed. The place of the lock differs: Firebird
// wants WITH LOCK at the very end, after the WHERE, while the ODBC form uses table hints that must
// follow the table name, before the WHERE. SQLite has no row lock clause, so its text is a plain
// SELECT.
TEST(LeituraContador, LocksTheRowOnEveryBackend)
{
    const QString t = QStringLiteral("Numeracao"), c = QStringLiteral("Vendas");
    EXPECT_EQ(core::LeituraContador(db::Backend::SQLite, t, c), u"SELECT Vendas FROM Numeracao");
    EXPECT_EQ(core::LeituraContador(db::Backend::Firebird, t, c), u"SELECT Vendas FROM Numeracao WITH LOCK");
    EXPECT_EQ(core::LeituraContador(db::Backend::ODBC, t, c), u"SELECT Vendas FROM Numeracao WITH (UPDLOCK, HOLDLOCK)");
    EXPECT_EQ(core::LeituraContador(db::Backend::Firebird, QStringLiteral("Cad_Empresa"), QStringLiteral("NF"), QStringLiteral("Empresa = ?")),
              u"SELECT NF FROM Cad_Empresa WHERE Empresa = ? WITH LOCK");
    EXPECT_EQ(core::LeituraContador(db::Backend::ODBC, QStringLiteral("Cad_Empresa"), QStringLiteral("NF"), QStringLiteral("Empresa = ?")),
              u"SELECT NF FROM Cad_Empresa WITH (UPDLOCK, HOLDLOCK) WHERE Empresa = ?");
}

// A series whose numbers can also be typed by hand: the numbers it holds are
// passed over and the counter is left at the number given; one passed over
// beyond the column's range is refused, nothing written.
TYPED_TEST(Numeracao, CompanyCounterPassesOverNumbersItsSeriesHolds)
{
    db::sql::exec(this->d, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, CTE) VALUES ('A', 123)"));
    // The gap at 126 makes the search stop between held numbers, and 127 makes the following call
    // skip one more.
    const QSet<qlonglong> digitados{124, 125, 127};
    QList<qlonglong> perguntados;
    // Besides answering, it records each number asked about, so the test can check the order of
    // the questions and that they stop at the first free number.
    const auto ocupado = [&](qlonglong n) {
        perguntados << n;
        return digitados.contains(n);
    };
    using core::ContadorEmpresa;
    // From 123 the search tries 124 and 125, both held, and takes 126. The counter is then stored
    // as 126, not 124, so the next call begins at 127, finds it held and gives 128.
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::CTE, core::TabelaEmpresa::Cad_Empresa, 1, -1, ocupado).numero, 126);
    EXPECT_EQ(perguntados, (QList<qlonglong>{124, 125, 126}));
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT CTE FROM Cad_Empresa")).toInt(), 126);
    EXPECT_EQ(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::CTE, core::TabelaEmpresa::Cad_Empresa, 1, -1, ocupado).numero, 128);

    // This leaves one candidate inside the 32-bit range, 2147483647. The function passed below
    // calls every number held, so the search must stop with an error at the limit instead of
    // running on.
    db::sql::exec(this->d, QStringLiteral("UPDATE Cad_Empresa SET CTE = 2147483646"));
    EXPECT_THROW(core::ProximoContadorEmpresa(this->d, ContadorEmpresa::CTE, core::TabelaEmpresa::Cad_Empresa, 1, -1,
                                              [](qlonglong) { return true; }),
                 db::Error);
    EXPECT_EQ(ler(this->d, QStringLiteral("SELECT CTE FROM Cad_Empresa")).toLongLong(), 2147483646);

    // Lists the ways a number may have been written, from no leading zeros up to the given width.
    // A number with more digits than the width, such as 1234567 for six, has no form and gives an
    // empty list.
    EXPECT_EQ(core::FormasDoNumero(124, 6), (QVariantList{"124", "0124", "00124", "000124"}));
    EXPECT_EQ(core::FormasDoNumero(1234567, 6), QVariantList());
}
