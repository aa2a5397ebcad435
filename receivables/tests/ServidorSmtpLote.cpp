/*
 * Runs a small SMTP server on a background thread and takes apart the mails it received. The
 * constructor starts the thread and blocks until the port number is stored; servir() then talks to
 * one client at a time and appends each accepted message to a list guarded by a mutex, which the
 * test thread polls by copy through Esperar(). Ler() is independent of the server: it splits the
 * raw bytes of one message into headers, body and attachments.
 */
#include "ServidorSmtpLote.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>

namespace smtplote {

ServidorSmtpLote::ServidorSmtpLote()
{
    m_thread = std::thread([this] { servir(); });
    while (!m_pronto) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ServidorSmtpLote::~ServidorSmtpLote()
{
    // The loops in servir() test this flag between their waits, so the join returns once the
    // current wait ends and the members outlive the thread that uses them.
    m_fim = true;
    if (m_thread.joinable()) m_thread.join();
}

QList<Mensagem> ServidorSmtpLote::Mensagens()
{
    QMutexLocker l(&m_mutex);
    return m_mensagens;
}

QList<Mensagem> ServidorSmtpLote::Esperar(int n, int ms)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < limite) {
        // Stops early once enough messages arrived; at the time limit the caller gets what is
        // there, which may be fewer than n.
        if (Mensagens().size() >= n) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Mensagens();
}

void ServidorSmtpLote::servir()
{
    // Created here rather than in the constructor because a Qt socket belongs to the thread that
    // makes it; the waitFor calls drive it without an event loop.
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    // Must be stored before m_pronto, which releases the constructor: porta() is read right after
    // it.
    m_porta = servidor.serverPort();
    m_pronto = true;
    while (!m_fim) {
        if (!servidor.waitForNewConnection(50)) continue;
        QTcpSocket* s = servidor.nextPendingConnection();
        if (!s) continue;
        ++m_conexoes;
        const auto enviar = [&](const QByteArray& l) {
            s->write(l + "\r\n");
            s->waitForBytesWritten(5000);
        };
        const auto linha = [&]() -> QByteArray {
            while (!s->canReadLine()) {
                if (m_fim || s->state() != QAbstractSocket::ConnectedState) return {};
                s->waitForReadyRead(50);
            }
            return s->readLine().trimmed();
        };
        enviar("220 127.0.0.1 ESMTP lote");
        Mensagem atual;
        while (!m_fim && s->state() == QAbstractSocket::ConnectedState) {
            const QByteArray l = linha();
            if (l.isEmpty()) continue;
            const QByteArray cmd = l.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                // One call sends two reply lines; the dash after the first 250 tells the client
                // that another line follows.
                enviar("250-127.0.0.1\r\n250 SIZE 10000000");
            } else if (cmd == "MAIL") {
                atual = Mensagem{};
                // Keeps the address and drops the parameters after it: "MAIL FROM:<x> SIZE=100"
                // gives "<x>", angle brackets included.
                atual.de = QString::fromUtf8(l.mid(l.indexOf(':') + 1)).trimmed().section(u' ', 0, 0);
                enviar("250 OK");
            } else if (cmd == "RCPT") {
                atual.para << QString::fromUtf8(l.mid(l.indexOf(':') + 1)).trimmed();
                enviar("250 OK");
            } else if (cmd == "DATA") {
                enviar("354 envie");
                QByteArray d;
                while (!m_fim && !d.endsWith("\r\n.\r\n")) {
                    if (!s->waitForReadyRead(5000) && s->bytesAvailable() == 0) break;
                    d += s->readAll();
                }
                // Removes the five bytes of the end mark (CRLF, dot, CRLF); the next line turns a
                // doubled dot at a line start back into one.
                d.chop(5);
                d.replace("\r\n..", "\r\n.");
                atual.dados = d;
                if (m_recusar) {
                    enviar("554 recusada");
                } else {
                    {
                        // Recorded before the 250 goes out, so a client that saw its mail accepted
                        // can count on finding it in Mensagens().
                        QMutexLocker ml(&m_mutex);
                        m_mensagens << atual;
                    }
                    enviar("250 recebido");
                }
            } else if (cmd == "QUIT") {
                enviar("221 tchau");
                break;
            } else if (cmd == "RSET" || cmd == "NOOP") {
                enviar("250 OK");
            } else {
                enviar("502 comando desconhecido");
            }
        }
        s->disconnectFromHost();
        delete s;
    }
}

namespace {

QString cabecalhoLote(const QByteArray& cab, const QByteArray& nome)
{
    const QRegularExpression r(QStringLiteral("(?m)^") + QString::fromLatin1(nome) + QStringLiteral(": ?(.*)$"));
    const QRegularExpressionMatch m = r.match(QString::fromUtf8(cab));
    if (!m.hasMatch()) return {};
    QString v = m.captured(1).trimmed();
    // An RFC 2047 word of the sender.
    static const QRegularExpression palavra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QRegularExpressionMatch p;
    // Decodes one encoded word per turn and leaves the text around it: "=?UTF-8?B?T2zDoQ==?="
    // becomes "Olá".
    while ((p = palavra.match(v)).hasMatch())
        v.replace(p.capturedStart(), p.capturedLength(), QString::fromUtf8(QByteArray::fromBase64(p.captured(1).toLatin1())));
    return v;
}

}

Partes Ler(const QByteArray& dados)
{
    Partes r;
    const int fimCab = int(dados.indexOf("\r\n\r\n"));
    const QByteArray cab = dados.left(fimCab);
    r.assunto = cabecalhoLote(cab, "Subject");
    r.de = cabecalhoLote(cab, "From");
    r.para = cabecalhoLote(cab, "To");
    const QRegularExpression fronteira(QStringLiteral("boundary=\"?([^\"\\r\\n;]+)\"?"));
    const QRegularExpressionMatch m = fronteira.match(QString::fromUtf8(cab));
    if (!m.hasMatch()) return r;
    const QByteArray sep = "--" + m.captured(1).toLatin1();
    const QByteArray corpoTodo = dados.mid(fimCab + 4);
    int pos = int(corpoTodo.indexOf(sep));
    while (pos >= 0) {
        const int inicio = pos + int(sep.size());
        // A separator followed by two dashes closes the last part.
        if (corpoTodo.mid(inicio, 2) == "--") break;
        const int prox = int(corpoTodo.indexOf(sep, inicio));
        if (prox < 0) break;
        QByteArray parte = corpoTodo.mid(inicio, prox - inicio);
        const int fim = int(parte.indexOf("\r\n\r\n"));
        const QByteArray pcab = parte.left(fim);
        QByteArray conteudo = parte.mid(fim + 4);
        // The line break before a separator belongs to the separator, so exactly one is taken off
        // the content.
        if (conteudo.endsWith("\r\n")) conteudo.chop(2);
        const bool base64 = pcab.toLower().contains("base64");
        const QByteArray decodificado = base64 ? QByteArray::fromBase64(conteudo) : conteudo;
        const QRegularExpression nomeArquivo(QStringLiteral("filename=\"([^\"]+)\""));
        const QRegularExpressionMatch n = nomeArquivo.match(QString::fromUtf8(pcab));
        // A file name makes the part an attachment, with name and bytes at the same index of both
        // lists; a part without one becomes the body, the last such part winning.
        if (n.hasMatch()) {
            r.anexos << n.captured(1);
            r.conteudos << decodificado;
        } else {
            r.corpo = QString::fromUtf8(decodificado);
        }
        pos = prox;
    }
    return r;
}

}
