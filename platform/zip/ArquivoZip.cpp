/*
 * Packs files into a zip archive, lists the entries of one and unpacks it, all through libzip.
 * NomeSeguro is the shared rule for entry names: Compactar applies it to the relative paths it
 * stores, ExtrairSeguro to the names it finds, and both check the whole list before they write
 * anything. Those two report a failure as a text, while Entradas just gives an empty list. A new
 * archive is built beside its target and renamed; extracted files go through QSaveFile one by one.
 */
#include "platform/zip/ArquivoZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <zip.h>

namespace arquivozip {

namespace {

QString nativo(const QString& caminho) { return QDir::toNativeSeparators(caminho); }

// The text of zip_strerror belongs to the handle, so callers take this copy before zip_discard.
QString erroZip(zip_t* z)
{
    return z ? QString::fromLocal8Bit(zip_strerror(z)) : QString();
}

}

QString Compactar(const QString& arquivo, const QString& base, const QStringList& arquivos)
{
    const QDir pasta(base);
    QStringList nomes;
    for (const QString& a : arquivos) {
        // A file outside base comes out as "../x.txt", or as an absolute path when it is on
        // another drive, and NomeSeguro refuses both.
        const QString relativo = QDir::fromNativeSeparators(pasta.relativeFilePath(a));
        if (!NomeSeguro(relativo)) return QStringLiteral("O arquivo %1 não está dentro da pasta %2.").arg(nativo(a), nativo(base));
        if (!QFileInfo(a).isFile()) return QStringLiteral("Arquivo não encontrado: %1").arg(nativo(a));
        nomes << relativo;
    }
    const QString temporario = arquivo + QStringLiteral(".parcial");
    QFile::remove(temporario);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(temporario).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return QStringLiteral("Não foi possível criar o arquivo %1.").arg(nativo(arquivo));
    QString falha;
    for (qsizetype i = 0; i < arquivos.size() && falha.isEmpty(); ++i) {
        // The source refers to the file by name; its bytes are read in zip_close, so the files
        // have to stay in place until then.
        zip_source_t* fonte = zip_source_file(z, QFile::encodeName(arquivos[i]).constData(), 0, 0);
        const QByteArray nome = nomes[i].toUtf8();
        const zip_int64_t indice = fonte ? zip_file_add(z, nome.constData(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes the source over on success; after a failure it still has to be freed
        // here.
        if (indice < 0) {
            if (fonte) zip_source_free(fonte);
            falha = erroZip(z);
            break;
        }
        zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_DEFLATE, 1);
    }
    if (!falha.isEmpty()) {
        zip_discard(z);
        QFile::remove(temporario);
        return QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(nativo(arquivo), falha);
    }
    // Reading, compressing and writing happen here. A failed close keeps the handle open, so its
    // error text is read before the discard.
    if (zip_close(z) != 0) {
        falha = erroZip(z);
        zip_discard(z);
        QFile::remove(temporario);
        return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(nativo(arquivo), falha);
    }
    QFile::remove(arquivo);
    if (!QFile::rename(temporario, arquivo)) {
        QFile::remove(temporario);
        return QStringLiteral("Não foi possível gravar o arquivo %1.").arg(nativo(arquivo));
    }
    return {};
}

bool NomeSeguro(const QString& nome)
{
    if (nome.isEmpty() || nome.startsWith(u'/') || nome.startsWith(u'\\')) return false;
    if (nome.size() >= 2 && nome[1] == u':') return false;   // drive letter
    // Both separators split the name and whole parts are compared: "a/../b" is refused, "a..b"
    // passes. The copy is needed because replace edits in place.
    for (const QString& parte : QString(nome).replace(u'\\', u'/').split(u'/'))
        if (parte == u"..") return false;
    return true;
}

QStringList Entradas(const QString& arquivo)
{
    QStringList r;
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!z) return r;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) r << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_discard(z);
    return r;
}

QString ExtrairSeguro(const QString& arquivo, const QString& destino)
{
    int erro = 0;
    // ZIP_CHECKCONS makes the open fail on an archive whose headers contradict each other. The
    // pointer discards the handle on every return, as there is nothing to write back.
    std::unique_ptr<zip_t, void (*)(zip_t*)> z(zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro),
                                               [](zip_t* p) { if (p) zip_discard(p); });
    if (!z) return QStringLiteral("O arquivo %1 não é um pacote zip válido.").arg(nativo(arquivo));
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // Every name is checked before the first byte is written.
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString nome = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), 0));
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        zip_file_get_external_attributes(z.get(), zip_uint64_t(i), 0, &sistema, &atributos);
        // For Unix entries the upper 16 bits hold the file mode: 0xA1FF0000 gives 0120777, and
        // masked with 0170000 that is 0120000, a symbolic link.
        const bool link = sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & 0170000) == 0120000;
        if (!NomeSeguro(nome) || link)
            return QStringLiteral("O pacote %1 contém uma entrada recusada: %2").arg(nativo(arquivo), nome);
    }
    const QDir raiz(destino);
    if (!QDir().mkpath(destino)) return QStringLiteral("Não foi possível criar a pasta %1.").arg(nativo(destino));
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString nome = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), 0));
        const QString alvo = QDir::cleanPath(raiz.absoluteFilePath(nome));
        if (nome.endsWith(u'/')) {
            if (!QDir().mkpath(alvo)) return QStringLiteral("Não foi possível criar a pasta %1.").arg(nativo(alvo));
            continue;
        }
        // An archive need not list its folders, so the parent is created for each file.
        if (!QDir().mkpath(QFileInfo(alvo).absolutePath()))
            return QStringLiteral("Não foi possível criar a pasta de %1.").arg(nativo(alvo));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entrada(zip_fopen_index(z.get(), zip_uint64_t(i), 0), zip_fclose);
        if (!entrada) return QStringLiteral("Não foi possível ler %1 do pacote.").arg(nome);
        // The file takes its final name at commit. A return before that drops its data, but files
        // extracted earlier stay in the folder.
        QSaveFile saida(alvo);
        if (!saida.open(QIODevice::WriteOnly)) return QStringLiteral("Não foi possível gravar %1.").arg(nativo(alvo));
        char buffer[65536];
        zip_int64_t lidos = 0;
        while ((lidos = zip_fread(entrada.get(), buffer, sizeof buffer)) > 0)
            if (saida.write(buffer, lidos) != lidos) return QStringLiteral("Não foi possível gravar %1.").arg(nativo(alvo));
        // 0 is the end of the entry, a negative count a read or checksum error.
        if (lidos < 0) return QStringLiteral("O pacote %1 está danificado (%2).").arg(nativo(arquivo), nome);
        if (!saida.commit()) return QStringLiteral("Não foi possível gravar %1.").arg(nativo(alvo));
    }
    return {};
}

}
