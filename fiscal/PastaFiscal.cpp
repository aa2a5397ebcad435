/*
 * Locates the folder where fiscal documents are kept and does the reading and writing there.
 * PastaFiscal takes the folder from the installation settings, Subpasta finds or creates a
 * directory beneath it, and ArquivoEm adds a file name; the path that results is what the write,
 * read and log functions take. A folder that cannot be created or a file that cannot be opened is
 * reported as ErroFiscal with its path.
 */
#include "fiscal/PastaFiscal.h"

#include "core/AjustesInstalacao.h"
#include "fiscal/ErroFiscal.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fiscal {

namespace {

QString pastaDoIni(const QString& valor)
{
    QString p = valor.trimmed();
    // Separators are unified first so that the loop below strips trailing backslashes too:
    // "C:\dados\" becomes "C:/dados". A lone "/" stays, because of the size test.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}

std::optional<QString> PastaFiscal()
{
    const config::AjustesInstalacao& a = config::Instalacao();
    QString p = a.CaminhoNfe;
    if (p.trimmed().isEmpty() || IniFile::NaoConfigurado(p)) p = a.CaminhoBackupComando();
    if (p.trimmed().isEmpty() || IniFile::NaoConfigurado(p)) return std::nullopt;
    return pastaDoIni(p);
}

QString MensagemSemPastaFiscal()
{
    return QStringLiteral("A pasta dos documentos fiscais não está configurada.\n\n"
                          "Informe a pasta em CaminhoNfe (ou CaminhoBackup) na seção [BDados] do arquivo de "
                          "configuração.");
}

QString Subpasta(const QString& pasta, const QString& nome)
{
    QDir base(pasta);
    const QStringList existentes = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Returns the spelling found on disk, which is the one that opens on a case-sensitive file
    // system.
    for (const QString& e : existentes)
        if (e.compare(nome, Qt::CaseInsensitive) == 0) return base.filePath(e);
    if (!base.mkpath(nome))
        throw ErroFiscal(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(base.filePath(nome))));
    return base.filePath(nome);
}

QString ArquivoEm(const QString& pasta, const QString& subpasta, const QString& arquivo)
{
    return QDir(Subpasta(pasta, subpasta)).filePath(arquivo);
}

void GravarArquivoFiscal(const QString& caminho, const QByteArray& bytes)
{
    QSaveFile f(caminho);
    // The target is replaced only by commit(); a failure before it leaves the previous file as it
    // was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErroFiscal(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(QDir::toNativeSeparators(caminho), f.errorString()));
}

QByteArray LerArquivoFiscal(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroFiscal(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                             .arg(QDir::toNativeSeparators(caminho), f.errorString()));
    return f.readAll();
}

void AcrescentarLogFiscal(const QString& caminho, const QStringList& linhas)
{
    QByteArray bytes;
    for (const QString& l : linhas) bytes += l.toUtf8() + "\r\n";
    QFile f(caminho);
    // flush() pushes the buffered bytes out here, where a failure can still be reported; the
    // destructor could not.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() || !f.flush())
        throw ErroFiscal(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(QDir::toNativeSeparators(caminho), f.errorString()));
}

}
