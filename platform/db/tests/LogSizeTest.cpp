// The write-ahead log of a shared SQLite file stays small while other
// workstations keep reading: at every instant one of them is inside a read,
// so the log never finds a moment without readers to start over in by
// itself. Writing far more than the bound must leave the file below it.
#include "platform/db/Database.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace db;

namespace {

// Two connections of another workstation take turns reading: the second
// starts its read before the first ends, so a read is always open.
class LeitoresSemPausa {
public:
    explicit LeitoresSemPausa(const QString& arquivo)
    {
        for (sqlite3*& c : m_conexoes) sqlite3_open_v2(arquivo.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        m_thread = std::thread([this] {
            int vez = 0;
            lerAberto(m_conexoes[0]);
            while (!m_parar) {
                lerAberto(m_conexoes[1 - vez]);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                sqlite3_exec(m_conexoes[vez], "COMMIT", nullptr, nullptr, nullptr);
                m_leituras.fetch_add(1);
                vez = 1 - vez;
            }
            sqlite3_exec(m_conexoes[vez], "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    ~LeitoresSemPausa()
    {
        m_parar = true;
        m_thread.join();
        for (sqlite3* c : m_conexoes) sqlite3_close(c);
    }
    int leituras() const { return m_leituras.load(); }

private:
    static void lerAberto(sqlite3* c)
    {
        sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(c, "SELECT max(rowid) FROM Bloco", nullptr, nullptr, nullptr);
    }
    sqlite3* m_conexoes[2] = {nullptr, nullptr};
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_leituras{0};
    std::thread m_thread;
};

TEST(LogSize, StaysBoundedWhileAnotherWorkstationAlwaysReads)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("log.sqlite"));
    Database banco(QStringLiteral("LogSize"));
    ConnectionParams p;
    p.backend = Backend::SQLite;
    p.location = arquivo;
    banco.configure(p);
    QString erro;
    ASSERT_TRUE(banco.open(&erro)) << qPrintable(erro);
    sql::execDirect(banco, QStringLiteral("CREATE TABLE Bloco (Id INTEGER PRIMARY KEY, Dados BLOB)"));
    {
        LeitoresSemPausa leitores(arquivo);
        // 96 actions of 1 MB each: half again the bound.
        const QByteArray megabyte(1024 * 1024, 'x');
        qint64 maior = 0;
        for (int i = 0; i < 96; ++i) {
            inTransaction(banco, [&] {
                sql::exec(banco, QStringLiteral("INSERT INTO Bloco (Dados) VALUES (?)"), {megabyte});
            });
            maior = std::max(maior, QFileInfo(arquivo + QStringLiteral("-wal")).size());
        }
        EXPECT_GT(leitores.leituras(), 0);
        EXPECT_LT(maior, 64 * 1024 * 1024);
    }
    {
        sql::Statement q = sql::exec(banco, QStringLiteral("SELECT count(*) FROM Bloco"));
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toInt(), 96);
    }
    sql::dropCache(banco.connectionName());
    banco.close();
}

}
