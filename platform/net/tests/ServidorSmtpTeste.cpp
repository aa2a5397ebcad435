/*
 * Plays a small SMTP server so that tests can see what a client sent. The constructor makes a
 * certificate, listens on a free loopback port and starts a thread, which takes one client after
 * another and answers its commands while filling a record. A shared atomic flag ends everything:
 * the thread sets it when its sessions are done, and waiting or destroying sets it to stop the
 * thread. The record has no lock, so it is read only after the thread is joined.
 */
#include "ServidorSmtpTeste.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace smtpteste {

ServidorSmtp::ServidorSmtp(bool oferecerStartTls, int sessoes) : m_startTls(oferecerStartTls), m_sessoes(sessoes)
{
    m_certificado = m_pasta.filePath(QStringLiteral("servidor.pem"));
    m_chave = m_pasta.filePath(QStringLiteral("chave.pem"));
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), m_chave, QStringLiteral("-out"), m_certificado,
             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // An empty path marks the failure: arquivoCA then returns nothing and STARTTLS is answered
    // with 502.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) m_certificado.clear();

    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    a.sin_port = 0;
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_socket, 16);
    socklen_t n = sizeof a;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n);
    m_porta = ntohs(a.sin_port);
    m_thread = std::thread([this] { servir(); });
}

ServidorSmtp::~ServidorSmtp()
{
    m_fim = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_socket >= 0) ::close(m_socket);
}

// Ends the server either way: after a timeout it sets m_fim, so no later client is served and a
// second call returns the same record.
Recebido ServidorSmtp::Esperar(int ms)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_fim && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_fim = true;
    if (m_thread.joinable()) m_thread.join();
    return m_r;
}

void ServidorSmtp::servir()
{
    for (int i = 0; i < m_sessoes && !m_fim; ++i) {
        m_r = Recebido();
        sessao();
    }
    m_fim = true;
}

void ServidorSmtp::sessao()
{
    pollfd pf{m_socket, POLLIN, 0};
    // Polls in 50 ms steps because a blocking accept would not notice m_fim, and joining the
    // thread would hang.
    while (!m_fim && ::poll(&pf, 1, 50) == 0) {
    }
    if (m_fim) return;
    const int cliente = ::accept(m_socket, nullptr, nullptr);
    if (cliente < 0) return;
    m_r.conectou = true;
    // Created in the server's thread, which runs no event loop, so the waitFor calls do the
    // reading and writing.
    QSslSocket s;
    s.setSocketDescriptor(cliente);
    const auto enviar = [&](const QByteArray& l) {
        s.write(l + "\r\n");
        s.flush();
        s.waitForBytesWritten(5000);
    };
    const auto linha = [&]() -> QByteArray {
        while (!s.canReadLine()) {
            if (m_fim || !s.waitForReadyRead(5000)) return {};
        }
        return s.readLine().trimmed();
    };
    enviar("220 127.0.0.1 ESMTP teste");
    while (!m_fim) {
        const QByteArray l = linha();
        // linha gives an empty result both for a blank line and for a wait that failed; here only
        // a lost connection ends the session.
        if (l.isEmpty() && s.state() != QAbstractSocket::ConnectedState) break;
        const QByteArray cmd = l.left(4).toUpper();
        if (cmd == "EHLO" || cmd == "HELO") {
            // With STARTTLS on offer, AUTH is listed only in the EHLO reply after encryption. A
            // dash after the code means more lines follow.
            if (m_startTls && !m_r.tls) enviar("250-127.0.0.1\r\n250-STARTTLS\r\n250 SIZE 10000000");
            else enviar("250-127.0.0.1\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 10000000");
        } else if (l.toUpper() == "STARTTLS" && m_startTls && !m_certificado.isEmpty()) {
            enviar("220 pronto");
            QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
            QFile fc(m_certificado), fk(m_chave);
            fc.open(QIODevice::ReadOnly);
            fk.open(QIODevice::ReadOnly);
            cfg.setLocalCertificate(QSslCertificate(&fc, QSsl::Pem));
            cfg.setPrivateKey(QSslKey(&fk, QSsl::Rsa, QSsl::Pem));
            cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
            s.setSslConfiguration(cfg);
            s.startServerEncryption();
            if (!s.waitForEncrypted(10000)) break;
            m_r.tls = true;
        } else if (cmd == "AUTH") {
            // A login in the clear is answered like any other and only flagged, so a test can
            // detect it.
            if (!m_r.tls) m_r.autenticouSemTls = true;
            const QList<QByteArray> partes = l.split(' ');
            if (partes.size() >= 2 && partes[1].toUpper() == "PLAIN") {
                QByteArray credenciais = partes.size() >= 3 ? partes[2] : QByteArray();
                if (credenciais.isEmpty()) {
                    enviar("334 ");
                    credenciais = linha();
                }
                // PLAIN carries three parts divided by zero bytes: an identity that may be empty,
                // the user at index 1 and the password at index 2.
                const QList<QByteArray> c = QByteArray::fromBase64(credenciais).split('\0');
                if (c.size() == 3) {
                    m_r.usuario = QString::fromUtf8(c[1]);
                    m_r.senha = QString::fromUtf8(c[2]);
                }
            } else if (partes.size() >= 2 && partes[1].toUpper() == "LOGIN") {
                enviar("334 VXNlcm5hbWU6");
                m_r.usuario = QString::fromUtf8(QByteArray::fromBase64(linha()));
                enviar("334 UGFzc3dvcmQ6");
                m_r.senha = QString::fromUtf8(QByteArray::fromBase64(linha()));
            }
            enviar("235 autenticado");
        } else if (cmd == "MAIL") {
            // Keeps the address and drops parameters: "<a> SIZE=900" gives "<a>".
            m_r.de = QString::fromUtf8(l.mid(l.indexOf(':') + 1)).trimmed().section(u' ', 0, 0);
            enviar("250 OK");
        } else if (cmd == "RCPT") {
            m_r.para << QString::fromUtf8(l.mid(l.indexOf(':') + 1)).trimmed();
            enviar("250 OK");
        } else if (cmd == "DATA") {
            enviar("354 envie");
            QByteArray d;
            // Tests the end of the whole buffer, so a terminator split between two reads is still
            // found; it stays in dados.
            while (!m_fim && !d.endsWith("\r\n.\r\n")) {
                if (!s.waitForReadyRead(5000) && s.bytesAvailable() == 0) break;
                d += s.readAll();
            }
            m_r.dados = d;
            ++m_mensagens;
            enviar("250 recebido");
        } else if (cmd == "QUIT") {
            enviar("221 tchau");
            break;
        } else if (cmd == "RSET" || cmd == "NOOP") {
            enviar("250 OK");
        } else {
            enviar("502 comando desconhecido");
        }
    }
    s.disconnectFromHost();
}

}
