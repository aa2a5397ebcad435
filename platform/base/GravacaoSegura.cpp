#include "platform/base/GravacaoSegura.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arquivo {

namespace {

QString textoErro(int codigo) { return QString::fromLocal8Bit(std::strerror(codigo)); }

// A lock on the whole file, owned by the open file (not by the process):
// two runs of one process exclude each other as two processes do, and
// closing another descriptor of the file keeps it.
bool travar(int fd, short tipo)
{
    struct flock l {};
    l.l_type = tipo;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

mode_t modo(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

}

GravacaoSegura::GravacaoSegura(QString destino, QString temporario, QFileDevice::Permissions permissoes)
    : m_destino(std::move(destino)), m_temporario(std::move(temporario)), m_permissoes(permissoes)
{
}

GravacaoSegura::~GravacaoSegura()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool GravacaoSegura::falhou(int codigo)
{
    m_erro = textoErro(codigo);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_temporario).constData());
    return false;
}

bool GravacaoSegura::Abrir()
{
    m_erro.clear();
    m_escritos = 0;
    const QByteArray nome = QFile::encodeName(m_temporario);
    ::unlink(nome.constData());
    m_fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modo(m_permissoes));
    if (m_fd < 0) {
        m_erro = textoErro(errno);
        return false;
    }
    // The mode asked for, whatever the process's umask would have left.
    if (::fchmod(m_fd, modo(m_permissoes)) != 0) return falhou(errno);
    // Held until the file is renamed or removed: the sign that its run is
    // alive. A file system without locks gets none (and others then never
    // take the file as left behind).
    travar(m_fd, F_WRLCK);
    return true;
}

bool GravacaoSegura::Escrever(const QByteArray& bytes)
{
    if (m_fd < 0) return falhou(EBADF);
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return falhou(n < 0 ? errno : ENOSPC);
        feito += n;
    }
    m_escritos += feito;
    return true;
}

bool GravacaoSegura::Concluir()
{
    if (m_fd < 0) return falhou(EBADF);
    if (::fsync(m_fd) != 0) return falhou(errno);
    // What the disk holds is what was written (a full disk may only show here).
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return falhou(errno);
    if (st.st_size != m_escritos) {
        falhou(EIO);
        m_erro = QStringLiteral("o arquivo gravado ficou incompleto");
        return false;
    }
    return true;
}

bool GravacaoSegura::Publicar()
{
    m_erro.clear();
    const bool ok = RenomearSeguro(m_temporario, m_destino, &m_erro);
    // Renamed, the file is no run's temporary any more; not renamed, it
    // stays where the next run will find it (left behind, once let go).
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    return ok;
}

void GravacaoSegura::Descartar()
{
    // Removed before it is let go: no other run ever takes it meanwhile.
    ::unlink(QFile::encodeName(m_temporario).constData());
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

TemporarioAlheio::TemporarioAlheio(QString caminho) : m_caminho(std::move(caminho)) {}

TemporarioAlheio::~TemporarioAlheio()
{
    if (m_fd >= 0) ::close(m_fd);
}

TemporarioAlheio::Estado TemporarioAlheio::Tomar()
{
    if (m_fd >= 0) return Estado::Tomado;
    const QByteArray nome = QFile::encodeName(m_caminho);
    // Taken for writing, so two runs never take one file; a file this user
    // may only read is taken for reading (the writer's lock still shows).
    short tipo = F_WRLCK;
    int fd = ::open(nome.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        tipo = F_RDLCK;
        fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return errno == ENOENT ? Estado::Ausente : Estado::EmUso;
    if (!travar(fd, tipo)) {
        // Held by its writer, or a file system that cannot tell.
        ::close(fd);
        return Estado::EmUso;
    }
    // Its writer may have renamed it between the open and the lock: what is
    // locked must still be the file under the name.
    struct stat aberto {}, nomeado {};
    if (::fstat(fd, &aberto) != 0 || ::stat(nome.constData(), &nomeado) != 0 || aberto.st_dev != nomeado.st_dev
        || aberto.st_ino != nomeado.st_ino) {
        ::close(fd);
        return QFileInfo::exists(m_caminho) ? Estado::EmUso : Estado::Ausente;
    }
    m_fd = fd;
    return Estado::Tomado;
}

TemporarioAlheio::Estado TemporarioAlheio::Aguardar(int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        const Estado e = Tomar();
        if (e != Estado::EmUso || relogio.elapsed() >= ms) return e;
        ::usleep(20000);
    }
}

bool SincronizarPasta(const QString& pasta, QString* erro)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (erro) *erro = textoErro(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok && erro) *erro = textoErro(errno);
    ::close(fd);
    return ok;
}

bool RenomearSeguro(const QString& de, const QString& para, QString* erro)
{
    if (std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) != 0) {
        if (erro) *erro = textoErro(errno);
        return false;
    }
    SincronizarPasta(QFileInfo(para).absolutePath(), erro);
    // The rename is done; a folder that cannot be synced (some network
    // shares) still has the file in place.
    return true;
}

bool GravarSeguro(const QString& destino, const QByteArray& bytes, QFileDevice::Permissions permissoes, QString* erro,
                  const QString& temporario)
{
    GravacaoSegura g(destino, temporario.isEmpty() ? destino + QStringLiteral(".gravando") : temporario, permissoes);
    const bool ok = g.Abrir() && g.Escrever(bytes) && g.Concluir() && g.Publicar();
    if (!ok) {
        if (erro) *erro = g.Erro();
        g.Descartar();
    }
    return ok;
}

}
