// SIGTERM ends the program through its event loop on every back-end.
#include "core/testsupport/BancoAplicacao.h"

#include "core/Sinais.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QEventLoop>
#include <QTimer>

#include <csignal>

using namespace bancoteste;
using namespace coreteste;

template <class B>
class Sinais : public NosBancos<B> {};
TYPED_TEST_SUITE(Sinais, Todos);

// The connection is open (the Firebird client has connected, and the
// database layer took its handler back out); the signal reaches the
// program's handler, on the event loop, and the connection is still there
// for the program to close.
TYPED_TEST(Sinais, SigtermRunsTheEndOnTheEventLoop)
{
    QObject contexto;
    QEventLoop laco;
    int chamadas = 0;
    sinais::EncerrarComSIGTERM(&contexto, [&] {
        ++chamadas;
        laco.quit();
    });
    {
        // A transaction under way when the signal comes is finished whole.
        db::Transaction t(this->d);
        db::sql::exec(this->d, QStringLiteral("INSERT INTO LogSeguranca (Origem, Usuario) VALUES ('A', 'X')"));
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(chamadas, 0);   // nothing runs inside the signal handler itself
        db::sql::exec(this->d, QStringLiteral("INSERT INTO LogSeguranca (Origem, Usuario) VALUES ('B', 'X')"));
        t.commit();
    }
    QTimer::singleShot(10000, &laco, &QEventLoop::quit);   // a guard: the signal is expected long before
    laco.exec();
    EXPECT_EQ(chamadas, 1);
    db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Usuario = 'X'"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);
}
