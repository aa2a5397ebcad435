#pragma once
// A plain mail server for the tests of the contracts' e-mails: it listens
// on 127.0.0.1 (a free port) on its own thread, takes any number of
// connections and messages (one session may carry many), and records each
// message with its envelope. No TLS: these tests send without logging in.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace smtplote {

struct Mensagem {
    QString de;
    QStringList para;
    QByteArray dados;    // as sent (DATA), dot-stuffing undone
};

class ServidorSmtpLote {
public:
    ServidorSmtpLote();
    ~ServidorSmtpLote();
    int porta() const { return m_porta; }
    // Waits (at most `ms`) until `n` messages arrived; returns all so far.
    QList<Mensagem> Esperar(int n, int ms = 20000);
    QList<Mensagem> Mensagens();
    int Conexoes() const { return m_conexoes; }
    // From the next message on, DATA is answered with an error.
    void RecusarDados(bool recusar) { m_recusar = recusar; }

private:
    void servir();
    std::atomic<int> m_porta{0};
    std::atomic<int> m_conexoes{0};
    std::atomic<bool> m_fim{false}, m_pronto{false}, m_recusar{false};
    QMutex m_mutex;
    QList<Mensagem> m_mensagens;
    std::thread m_thread;
};

// The decoded text parts and the attachments' names and bytes of a message.
struct Partes {
    QString assunto, de, para;
    QString corpo;
    QStringList anexos;
    QList<QByteArray> conteudos;
};
Partes Ler(const QByteArray& dados);

}
