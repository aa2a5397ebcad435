#pragma once
// A mail server for the tests, in the test's own process: it listens on
// 127.0.0.1 (a free port), offers STARTTLS with a certificate made at run
// time for 127.0.0.1 (openssl), takes AUTH PLAIN/LOGIN only after TLS, and
// records what one client sent. It serves one connection (or `sessoes` in a
// row, one after the other) on its own thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace smtpteste {

struct Recebido {
    bool conectou = false;
    bool tls = false;
    QString usuario, senha;          // from AUTH, only over TLS
    bool autenticouSemTls = false;
    QString de;
    QStringList para;
    QByteArray dados;                // the message as sent (DATA)
};

class ServidorSmtp {
public:
    // `oferecerStartTls` false: a server that never encrypts.
    explicit ServidorSmtp(bool oferecerStartTls = true, int sessoes = 1);
    ~ServidorSmtp();
    int porta() const { return m_porta; }
    // The certificate file the client trusts (empty when making it failed).
    QString arquivoCA() const { return m_certificado; }
    // Waits for the session to end (at most `ms`) and returns what it got
    // (of the last session, when it serves several).
    Recebido Esperar(int ms = 20000);
    // Sessions that ended with a message received.
    int Mensagens() const { return m_mensagens; }

private:
    void servir();
    void sessao();
    QTemporaryDir m_pasta;
    QString m_certificado, m_chave;
    int m_socket = -1, m_porta = 0;
    bool m_startTls;
    int m_sessoes = 1;
    std::atomic<int> m_mensagens{0};
    Recebido m_r;
    std::atomic<bool> m_fim{false};
    std::thread m_thread;
};

}
