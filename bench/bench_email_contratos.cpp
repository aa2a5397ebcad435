// Contract titles: 200 collection e-mails (slip PDF, message, follow-up
// note) to a mail server on 127.0.0.1 over one connection, against plain
// libcurl sends of the same messages on one handle; and the repetition of
// a title into 99 copies through the titles' rule, against 99 plain
// INSERTs in one transaction.
#include "RazaoPiso.h"
#include "core/Configuracao.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/net/EmailSmtp.h"
#include "receivables/EmailContratos.h"
#include "receivables/EmissaoDuplicata.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/TabelasReceber.h"
#include "stock/TabelasEstoque.h"

#include "BancosBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Measures two operations on contract titles, each beside a floor: sending 200 collection e-mails
// and repeating one title 99 times. main starts a small SMTP server on a thread, points the e-mail
// settings at it, opens a temporary SQLite database, inserts the titles and only then runs the
// benchmarks. These globals carry that setup to the benchmark functions, which take no arguments
// of their own, so they must be filled before the run. The repetition benchmarks clean up their
// own rows between passes and leave the e-mail titles in place.
db::Database* g_bancoEmail = nullptr;
QTemporaryDir* g_pastaEmail = nullptr;
QList<qint64> g_titulosEmail;
int g_portaEmail = 0;
constexpr int kEmails = 200;

// A mail server that accepts everything, any number of sessions and messages.
class ServidorSmtpBench {
public:
    // Binds to port 0 of the loopback address, since the structure is zeroed, so the system picks
    // a free port and getsockname reads back which one. The thread starts last, once the socket is
    // listening and porta is set.
    ServidorSmtpBench()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int um = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_socket, 16);
        socklen_t n = sizeof a;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { aceitar(); });
    }
    // aceitar sees m_fim at its next turn, after at most about 50 ms of waiting. The socket is
    // closed only after the join because the thread still polls it until then.
    ~ServidorSmtpBench()
    {
        m_fim = true;
        m_thread.join();
        ::close(m_socket);
    }
    int porta = 0;

private:
    void aceitar()
    {
        while (!m_fim) {
            // Waiting with a timeout, and not blocking in accept, is what lets the loop notice
            // m_fim when no client connects.
            pollfd pf{m_socket, POLLIN, 0};
            if (::poll(&pf, 1, 50) <= 0) continue;
            const int c = ::accept(m_socket, nullptr, nullptr);
            // Each connection gets its own detached thread, so sessions can overlap. sessao is
            // static and receives only the descriptor, so a session still open does not touch the
            // server object after it is destroyed.
            if (c >= 0) std::thread([c] { sessao(c); }).detach();
        }
    }
    // The negation uses up write's result, which a plain cast to void does not always do for
    // compilers that warn about ignoring it.
    static void enviar(int c, const char* l) { (void)!::write(c, l, std::strlen(l)); }
    // Runs one SMTP session on c until QUIT, the end of the stream or a read error. TCP keeps no
    // message borders, so bytes gather in buf and the inner loop takes out whatever is complete,
    // leaving a partial line or body for the next read. dados tells whether buf holds commands or
    // a message body.
    static void sessao(int c)
    {
        enviar(c, "220 bench\r\n");
        std::string buf;
        bool dados = false;
        char b[65536];
        for (;;) {
            const ssize_t n = ::read(c, b, sizeof b);
            if (n <= 0) break;
            buf.append(b, size_t(n));
            for (;;) {
                if (dados) {
                    // A body ends with a line holding a single dot. The five bytes of the mark are
                    // removed with the text before it, and what follows stays in buf as the next
                    // command.
                    const size_t fim = buf.find("\r\n.\r\n");
                    if (fim == std::string::npos) break;
                    buf.erase(0, fim + 5);
                    dados = false;
                    enviar(c, "250 ok\r\n");
                    continue;
                }
                const size_t fim = buf.find("\r\n");
                if (fim == std::string::npos) break;
                std::string l = buf.substr(0, fim);
                buf.erase(0, fim + 2);
                // SMTP commands may come in either case, so the line is compared in capitals. The
                // cast keeps toupper away from negative values, for which it is undefined.
                for (char& ch : l) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                // The hyphen after 250 says another line follows, and the space marks the last
                // one. Only SIZE is offered, with neither STARTTLS nor AUTH, so these sessions run
                // in plain text and without the cost of encryption.
                if (l.rfind("EHLO", 0) == 0) enviar(c, "250-bench\r\n250 SIZE 10000000\r\n");
                else if (l.rfind("DATA", 0) == 0) {
                    // From here on, lines are message text and must not be read as commands until
                    // the closing dot.
                    dados = true;
                    enviar(c, "354 go\r\n");
                } else if (l.rfind("QUIT", 0) == 0) {
                    enviar(c, "221 bye\r\n");
                    ::close(c);
                    // Returning here skips the close after the loop, which would otherwise close
                    // the same descriptor a second time.
                    return;
                } else enviar(c, "250 ok\r\n");
            }
        }
        ::close(c);
    }
    int m_socket = -1;
    std::atomic<bool> m_fim{false};
    std::thread m_thread;
};

// Both e-mail benchmarks use these bytes, so their attachments weigh the same. Title 7 gives
// 20,024 bytes: 16 of header, 1 digit, 20,000 of filling and 7 of ending.
QByteArray pdfBench(qint64 chave2) { return "%PDF-1.4 boleto " + QByteArray::number(chave2) + QByteArray(20000, 'x') + "\n%%EOF\n"; }

// Stands in for the real slip printing, so the measured time holds the e-mail work and a plain
// file write but no PDF drawing. If the file cannot be opened, GravarPdf returns false and leaves
// the error text untouched.
class BoletoBench : public receivables::EmissaoBoletoContrato {
public:
    void Emitir(TFContratos&) override {}
    bool GravarPdf(qint64 chave2, const QString& caminho, QString*) override
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(pdfBench(chave2));
        return true;
    }
};

// Each pass sends for the same 200 titles, and the returned count must be 200, or a run that
// skipped titles would look fast.
void BM_EmailCobrancaContratos(benchmark::State& st)
{
    BoletoBench boletos;
    for (auto _ : st) {
        const int n = receivables::EnviarCobrancaContratos(*g_bancoEmail, boletos, g_titulosEmail, QStringLiteral("BENCH"), {});
        if (n != kEmails) st.SkipWithError("e-mails não enviados");
    }
}

// The floor: the same 200 messages (body, the slip written and attached) by
// libcurl on one handle, without reading titles or writing notes.
void BM_PisoEmailCobrancaContratos(benchmark::State& st)
{
    // Value, service and company name are the same as in the rows main inserts, so the floor's
    // text matches a title's message. It is built once, outside the timed loop.
    const QString corpo = receivables::CorpoCobrancaContrato(Currency::fromCents(10000), QStringLiteral("MONITORAMENTO"),
                                                             QStringLiteral("TRANSFANT"));
    const QByteArray corpo8 = corpo.toUtf8();
    const QByteArray url = QStringLiteral("smtp://127.0.0.1:%1").arg(g_portaEmail).toLatin1();
    const QString pdf = QDir(g_pastaEmail->path()).filePath(QStringLiteral("BoletoPISO.pdf"));
    const QByteArray pdf8 = QFile::encodeName(pdf);
    for (auto _ : st) {
        // One handle serves all 200 messages. curl_easy_reset clears its options but keeps the
        // open connection, so the later messages go over the same session.
        CURL* c = curl_easy_init();
        for (qint64 chave2 : g_titulosEmail) {
            {
                // The inner block closes the file, and so flushes it, before libcurl opens it by
                // name during the transfer.
                QFile f(pdf);
                f.open(QIODevice::WriteOnly);
                f.write(pdfBench(chave2));
            }
            curl_easy_reset(c);
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_MAIL_FROM, "<cobranca@transfant.com.br>");
            curl_slist* rcpt = curl_slist_append(nullptr, "<financeiro@alfa.com.br>");
            curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
            curl_slist* cab = curl_slist_append(nullptr, "Subject: =?UTF-8?B?VMOtdHVsbyBlbSBhYmVydG8=?=");
            cab = curl_slist_append(cab, "From: TRANSFANT <cobranca@transfant.com.br>");
            cab = curl_slist_append(cab, "To: financeiro@alfa.com.br");
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
            curl_mime* mime = curl_mime_init(c);
            curl_mimepart* t = curl_mime_addpart(mime);
            // The text is copied into the part at once, while the attachment below is given by
            // name and read only when the message is sent.
            curl_mime_data(t, corpo8.constData(), size_t(corpo8.size()));
            curl_mime_type(t, "text/plain; charset=UTF-8");
            curl_mimepart* a = curl_mime_addpart(mime);
            curl_mime_filedata(a, pdf8.constData());
            curl_mime_encoder(a, "base64");
            curl_mime_type(a, "application/pdf");
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            if (curl_easy_perform(c) != CURLE_OK) st.SkipWithError("curl");
            // The MIME tree and the two lists are still used by the handle during the transfer, so
            // they are freed only after curl_easy_perform. The PDF is also removed only now, for
            // the same reason.
            curl_mime_free(mime);
            curl_slist_free_all(cab);
            curl_slist_free_all(rcpt);
            QFile::remove(pdf);
        }
        curl_easy_cleanup(c);
    }
}

// Inserts the title to be repeated and returns its Chave2. The INSERT does not set that key, so it
// is read back as the highest one, which holds as long as new rows get growing keys and nobody
// else inserts in between.
qint64 tituloRepeticao()
{
    const db::Backend b = g_bancoEmail->backend();
    db::sql::exec(*g_bancoEmail,
                  QStringLiteral("INSERT INTO Contratos (Chave, Documento, Cliente, Servico, Valor, Emissao, Vencimento, "
                                 "Acompanhamento) VALUES ('00500', 'REP', 'C1', 'S1', ?, ?, ?, 'F')"),
                  {db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(12345).raw())),
                   db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 2)),
                   db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 31))});
    db::sql::Statement q = db::sql::exec(*g_bancoEmail, QStringLiteral("SELECT MAX(Chave2) FROM Contratos"));
    q->next();
    return q->value(0).toLongLong();
}

// Puts the tables back to their state before a pass. One original and its 99 copies make 100,
// hence the pattern for documents ending in /100; REP is the original and PISO marks the floor's
// rows. The e-mail titles, E0 to E199, match none of these. LogSeguranca is emptied so that it
// does not grow from pass to pass.
void limparRepeticao()
{
    db::sql::exec(*g_bancoEmail, QStringLiteral("DELETE FROM Contratos WHERE Documento LIKE '%/100' OR Documento = 'REP' "
                                                "OR Documento = 'PISO'"));
    db::sql::exec(*g_bancoEmail, QStringLiteral("DELETE FROM LogSeguranca"));
}

void BM_RepeticaoContrato99(benchmark::State& st)
{
    for (auto _ : st) {
        // Deleting the last pass's rows and inserting a new original are kept off the clock, so
        // only RepetirContrato is timed.
        st.PauseTiming();
        limparRepeticao();
        const qint64 primeiro = tituloRepeticao();
        st.ResumeTiming();
        benchmark::DoNotOptimize(receivables::RepetirContrato(*g_bancoEmail, primeiro, 99, 1));
    }
}

// The floor: 99 rows inserted by plain statements in one transaction.
void BM_PisoRepeticaoContrato99(benchmark::State& st)
{
    const db::Backend b = g_bancoEmail->backend();
    // The due dates come from the titles' own rule but are worked out before the loop, so the
    // floor times the inserts alone.
    const QList<QDate> datas = receivables::VencimentosRepeticaoContrato(QDate(2024, 1, 31), 99, 1);
    for (auto _ : st) {
        st.PauseTiming();
        limparRepeticao();
        st.ResumeTiming();
        // One transaction for all the rows means one commit. Without it SQLite would commit after
        // each INSERT, and the floor would mostly measure disk writes.
        db::Transaction t(*g_bancoEmail);
        for (int i = 0; i < datas.size(); ++i)
            db::sql::exec(*g_bancoEmail,
                          QStringLiteral("INSERT INTO Contratos (Chave, Documento, Cliente, Servico, Valor, Emissao, "
                                         "Vencimento, Acompanhamento) VALUES (?, 'PISO', 'C1', 'S1', ?, ?, ?, 'F')"),
                          {QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                           db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(12345).raw())),
                           db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 2)),
                           db::sql::toDb(b, db::FieldType::Date, datas[i])});
        t.commit();
    }
}

}

BENCHMARK(BM_EmailCobrancaContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoEmailCobrancaContratos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeticaoContrato99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoRepeticaoContrato99)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    QTemporaryDir pasta;
    g_pastaEmail = &pasta;
    config::DefinirPastaTrabalho(pasta.path());
    // Has to come before GravarSenhaEmailUsuario below, so that what it stores goes into the
    // temporary folder.
    net::DefinirArquivoSegredosUsuario(QDir(pasta.path()).filePath(QStringLiteral("segredos.ini")));
    // Created before the settings because its port is known only after the bind.
    ServidorSmtpBench servidor;
    g_portaEmail = servidor.porta;
    {
        config::AjustesInstalacao a;
        a.EMailSmtp = QStringLiteral("127.0.0.1");
        a.EMailPorta = QString::number(servidor.porta);
        a.EMailUserID = QStringLiteral("bench");
        config::DefinirInstalacao(a);
        net::GravarSenhaEmailUsuario(QStringLiteral("bench"));
    }
    // Created only after the tables are declared and the work folder is set, which is why the
    // global is a pointer. It is closed and deleted at the end of main, before pasta removes the
    // folder with the database file.
    g_bancoEmail = new db::Database(QStringLiteral("BenchEmailContratos"));
    benchbancos::AbrirOuParar(*g_bancoEmail, pasta.filePath(QStringLiteral("bench.db")));
    {
        const db::Backend b = g_bancoEmail->backend();
        // Company, client, service and titles go in together. The titles refer to C1 and S1, and
        // their Chave runs from 00001 to 00200, below the 00500 that tituloRepeticao uses.
        db::Transaction t(*g_bancoEmail);
        db::sql::exec(*g_bancoEmail, QStringLiteral("INSERT INTO Cad_Empresa (RazaoSocial, Fantasia, Email) VALUES "
                                                    "('TRANSPORTES RAZAO LTDA', 'TRANSFANT', 'cobranca@transfant.com.br')"));
        db::sql::exec(*g_bancoEmail, QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome, EMail) VALUES "
                                                    "('C1', 'ALFA LTDA', 'financeiro@alfa.com.br')"));
        db::sql::exec(*g_bancoEmail, QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES "
                                                    "('S1', 'MONITORAMENTO', 'T')"));
        for (int i = 0; i < kEmails; ++i)
            db::sql::exec(*g_bancoEmail,
                          QStringLiteral("INSERT INTO Contratos (Chave, Documento, Cliente, Servico, Valor, Emissao, "
                                         "Vencimento, Cobranca, NossoNumero, Portador, Acompanhamento) "
                                         "VALUES (?, ?, 'C1', 'S1', ?, ?, ?, ?, ?, '01', 'F')"),
                          {QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), QStringLiteral("E%1").arg(i),
                           db::sql::toDb(b, db::FieldType::Money, qlonglong(Currency::fromCents(10000).raw())),
                           db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 2)),
                           db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 31)),
                           db::sql::toDb(b, db::FieldType::Date, QDate(2024, 1, 5)), QString::number(1000 + i)});
        t.commit();
        // Chave2 is assigned by the database, so the keys are read back here. Both e-mail
        // benchmarks walk this list, one title per message.
        db::sql::Statement q = db::sql::exec(*g_bancoEmail, QStringLiteral("SELECT Chave2 FROM Contratos ORDER BY Chave2"));
        while (q->next()) g_titulosEmail << q->value(0).toLongLong();
    }
    std::printf("SQLite: %d collection e-mails of contract titles to 127.0.0.1:%d; a repetition of 99 copies\n", kEmails,
                servidor.porta);
    // Pushes the line out before the long runs, even when the output goes to a pipe or a file.
    std::fflush(stdout);
    // Here the strings are name beginnings: a benchmark and its floor share what follows, as in
    // BM_RepeticaoContrato99 and BM_PisoRepeticaoContrato99. A new pair should keep to this
    // naming.
    RazaoPiso razao("BM_", "BM_Piso");
    benchmark::RunSpecifiedBenchmarks(&razao);
    g_bancoEmail->close();
    delete g_bancoEmail;
    return 0;
}
