/*
 * Resolves a printer port name to a device, a file or a print queue and sends raw bytes there. A
 * job runs Abrir, Escrever as often as needed, then Fechar. For a device or file each write goes
 * straight to the descriptor; for a queue the bytes gather in memory and reach the `lp` command
 * only in Fechar, so a queue's refusal shows up there. Failures pass through falha, which records
 * code and message and releases the port.
 */
#include "platform/textprint/PortaImpressora.h"

#include "platform/ini/IniFile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace textprint {

namespace {

QString semDoisPontos(QString p)
{
    p = p.trimmed();
    if (p.endsWith(u':')) p.chop(1);
    return p;
}

// "lp:" in either case marks a queue: "LP: caixa" gives queue "caixa", and "lp:" alone gives an
// empty name, which means the default queue.
Destino destinoDoValor(const QString& valor)
{
    Destino d;
    if (valor.startsWith(u"lp:", Qt::CaseInsensitive)) {
        d.tipo = Destino::Tipo::FilaRaw;
        d.caminho = valor.mid(3).trimmed();
    } else {
        d.tipo = valor.startsWith(u"/dev/") ? Destino::Tipo::Dispositivo : Destino::Tipo::Arquivo;
        d.caminho = valor;
    }
    return d;
}

// Queue names reach `lp` as one argument; they must look like a queue
// name and never like an option.
bool nomeDeFilaValido(const QString& fila)
{
    static const QRegularExpression re(u"^[A-Za-z0-9_][A-Za-z0-9_.@+-]{0,127}$"_qs);
    // An empty name passes because Fechar then leaves out `-d` and `lp` picks its default queue.
    return fila.isEmpty() || re.match(fila).hasMatch();
}

QString textoErro(int codigo)
{
    switch (codigo) {
    case ENOENT: return u"arquivo, pasta ou dispositivo não encontrado"_qs;
    case EACCES: case EPERM: return u"acesso negado"_qs;
    case EBUSY: return u"dispositivo ocupado"_qs;
    case ENXIO: case ENODEV: return u"dispositivo não disponível (impressora desligada ou desconectada)"_qs;
    case EIO: return u"erro de entrada/saída no dispositivo"_qs;
    case ENOSPC: return u"sem espaço no dispositivo"_qs;
    case EISDIR: return u"o caminho é uma pasta"_qs;
    case ENOTDIR: return u"uma parte do caminho não é uma pasta"_qs;
    case EROFS: return u"dispositivo somente para leitura"_qs;
    case ETIMEDOUT: return u"tempo esgotado"_qs;
    default: return u"falha de entrada/saída"_qs;
    }
}

}

void MapaPortas::Definir(const QString& porta, const QString& destino)
{
    const QString chave = porta.trimmed().toLower();
    // The first definition of a port wins; a later one for the same name, compared trimmed and in
    // lower case, is ignored.
    if (!m_destinos.contains(chave)) m_destinos.insert(chave, destino.trimmed());
}

QString MapaPortas::Valor(const QString& porta) const { return m_destinos.value(porta.trimmed().toLower()); }

// The configured map comes first, so it can override the built-in names; whatever matches neither
// is read as a destination itself.
Destino ResolverPorta(const QString& porta, const MapaPortas* portas)
{
    const QString nome = semDoisPontos(porta);
    if (portas) {
        // Names are compared without case; "Lpt1:" and "Lpt1" are the same port.
        for (const QString& chave : {nome, nome + u':'}) {
            // Definir keeps a colon in its key, so both spellings are looked up. An empty or
            // unconfigured value falls through to the built-in rules.
            const QString v = portas->Valor(chave);
            if (!v.isEmpty() && !IniFile::NaoConfigurado(v)) return destinoDoValor(v);
        }
    }
    static const QRegularExpression lpt(u"^(?:lpt([1-9])|prn)$"_qs, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression com(u"^com([1-9][0-9]?)$"_qs, QRegularExpression::CaseInsensitiveOption);
    // Matches exactly two parts, host and share: \\servidor\caixa gives queue "caixa" and the host
    // is dropped.
    static const QRegularExpression compartilhada(u"^(?:\\\\\\\\|//)[^\\\\/]+[\\\\/]([^\\\\/]+)$"_qs);
    Destino d;
    if (auto m = lpt.match(nome); m.hasMatch()) {
        // Ports count from 1 and devices from 0: LPT2 becomes /dev/usb/lp1, and PRN counts as
        // LPT1.
        int n = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        d.tipo = Destino::Tipo::Dispositivo;
        d.caminho = u"/dev/usb/lp%1"_qs.arg(n - 1);
    } else if (auto m = com.match(nome); m.hasMatch()) {
        d.tipo = Destino::Tipo::Dispositivo;
        d.caminho = u"/dev/ttyS%1"_qs.arg(m.captured(1).toInt() - 1);
    } else if (auto m = compartilhada.match(nome); m.hasMatch()) {
        d.tipo = Destino::Tipo::FilaRaw;
        d.caminho = m.captured(1);
    } else {
        // Uses the name with its colon, so that "C:" is still recognised as a drive by Abrir and
        // not taken for a file called "C".
        d = destinoDoValor(porta.trimmed());
    }
    return d;
}

PortaImpressora::~PortaImpressora() { liberar(); }

// Leaves m_erro and m_codigo alone, so the failure can still be read afterwards. Queue bytes not
// yet handed over by Fechar are discarded.
void PortaImpressora::liberar()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_aberta = false;
    m_fila.clear();
}

bool PortaImpressora::falha(int codigo, const QString& acao, const QString& detalhe)
{
    m_codigo = codigo;
    QString onde = m_destino.tipo == Destino::Tipo::FilaRaw
                       ? (m_destino.caminho.isEmpty() ? u"fila padrão"_qs : u"fila "_qs + m_destino.caminho)
                       : m_destino.caminho;
    // The texts go in through one multi-argument call, so a "%1" inside a port name or path is not
    // taken for a placeholder.
    m_erro = u"Erro de entrada/saída %1 ao %2 a impressora \"%3\" (%4): %5."_qs
                 .arg(codigo).arg(acao, m_porta, onde, detalhe.isEmpty() ? textoErro(codigo) : detalhe);
    liberar();
    return false;
}

bool PortaImpressora::Abrir(const QString& porta, const MapaPortas* portas)
{
    return Abrir(porta, ResolverPorta(porta, portas));
}

bool PortaImpressora::Abrir(const QString& nomePorta, const Destino& destino)
{
    liberar();
    m_porta = nomePorta;
    m_destino = destino;
    m_erro.clear();
    m_codigo = 0;
    if (destino.tipo == Destino::Tipo::FilaRaw) {
        if (!nomeDeFilaValido(destino.caminho))
            return falha(EINVAL, u"abrir"_qs,
                         u"nome de fila de impressão inválido; ajuste a seção [%1] do arquivo de configuração"_qs
                             .arg(QString::fromLatin1(SecaoPortas)));
        m_aberta = true;
        return true;
    }
    if (destino.caminho.isEmpty()) return falha(ENOENT, u"abrir"_qs);
    // A Windows path (drive letter or backslashes) has no meaning here; writing it
    // as a file name would hide the printout in a strangely named file.
    static const QRegularExpression windows(u"^[A-Za-z]:|\\\\"_qs);
    if (windows.match(destino.caminho).hasMatch())
        return falha(ENOENT, u"abrir"_qs,
                     u"caminho do Windows sem correspondência neste computador; indique o destino na seção [%1] "
                     "do arquivo de configuração"_qs.arg(QString::fromLatin1(SecaoPortas)));
    const QByteArray caminho = QFile::encodeName(destino.caminho);
    // A device is never created (a missing printer must not become a
    // regular file under /dev); a file is created or truncated. Opening
    // without waiting keeps a serial port without carrier from hanging.
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (destino.tipo == Destino::Tipo::Arquivo) flags |= O_CREAT | O_TRUNC;
    int fd = ::open(caminho.constData(), flags, 0666);
    if (fd < 0) return falha(errno, u"abrir"_qs);
    int fl = ::fcntl(fd, F_GETFL);
    // Only the opening must not wait. Back in blocking mode, a write waits for a slow printer
    // instead of failing with EAGAIN.
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    m_fd = fd;
    m_aberta = true;
    return true;
}

bool PortaImpressora::Escrever(const QByteArray& bytes)
{
    if (!m_aberta) return falha(EBADF, u"escrever em"_qs, u"a impressora não está aberta"_qs);
    if (m_destino.tipo == Destino::Tipo::FilaRaw) {
        m_fila += bytes;
        return true;
    }
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        // A write may take only part of the data: if 60 of 100 bytes go, the next round sends the
        // other 40.
        ssize_t n = ::write(m_fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            return falha(errno, u"escrever em"_qs);
        }
        feito += n;
    }
    return true;
}

bool PortaImpressora::Fechar()
{
    // With nothing open, the answer is whether the last job failed: closing twice after a good job
    // stays true, after a failed one false.
    if (!m_aberta) return m_erro.isEmpty();
    if (m_destino.tipo == Destino::Tipo::FilaRaw) {
        QStringList args{u"-s"_qs, u"-o"_qs, u"raw"_qs};
        if (!m_destino.caminho.isEmpty()) args << u"-d"_qs << m_destino.caminho;
        QProcess lp;
        lp.start(u"lp"_qs, args);
        if (!lp.waitForStarted(10000))
            return falha(ENOENT, u"enviar à"_qs, u"o comando \"lp\" do sistema de impressão não pôde ser executado"_qs);
        lp.write(m_fila);
        // `lp` reads the job from standard input until it ends; without this it would keep waiting
        // until the timeout below.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(60000)) {
            lp.kill();
            // Lets the killed process end before the QProcess object is destroyed.
            lp.waitForFinished(5000);
            return falha(ETIMEDOUT, u"enviar à"_qs);
        }
        // Exit code 0 means the print system accepted the job, not that it was printed.
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            QString msg = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            return falha(EIO, u"enviar à"_qs,
                         msg.isEmpty() ? u"o sistema de impressão recusou o trabalho"_qs
                                       : u"o sistema de impressão recusou o trabalho: "_qs + msg);
        }
        liberar();
        return true;
    }
    int fd = m_fd;
    // Cleared before closing, so that liberar, called through falha, cannot close the same
    // descriptor number twice.
    m_fd = -1;
    m_aberta = false;
    if (::close(fd) != 0 && errno != EINTR) return falha(errno, u"fechar"_qs);
    return true;
}

}
