#include "platform/base/GravacaoSegura.h"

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
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return falhou(errno);
    // What the disk holds is what was written (a full disk may only show here).
    if (QFileInfo(m_temporario).size() != m_escritos) {
        falhou(EIO);
        m_erro = QStringLiteral("o arquivo gravado ficou incompleto");
        return false;
    }
    return true;
}

bool GravacaoSegura::Publicar()
{
    m_erro.clear();
    return RenomearSeguro(m_temporario, m_destino, &m_erro);
}

void GravacaoSegura::Descartar()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_temporario).constData());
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
