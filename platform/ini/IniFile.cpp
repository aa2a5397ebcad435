#include "platform/ini/IniFile.h"

#include "platform/base/Cp1252.h"
#include "platform/base/GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Linha {
    QByteArray bruta;   // as it came, without the line end
    QByteArray fim;     // "\r\n", "\n", "\r\r\n" ... or empty on the last line
    QString texto;      // decoded
    bool utf8 = true;
};

struct Arquivo {
    QList<Linha> linhas;
    QByteArray bom;
    bool existe = false;
    QString problema;
};

QString nome(const QString& path) { return QDir::toNativeSeparators(path); }

// Text is what a person could have typed: no NUL and no control characters
// but tab, line ends, form feed and the old end-of-file mark.
bool ehTexto(const QByteArray& bytes)
{
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1a) return false;
    }
    return true;
}

Arquivo carregar(const QString& path)
{
    Arquivo a;
    QFile f(path);
    if (!f.exists()) return a;   // missing file: every reader gets its defaults
    a.existe = true;
    if (f.size() > IniFile::MaxBytes) {
        a.problema = QStringLiteral("O arquivo \"%1\" tem %2 bytes, mais que o limite de 1 MB: não é um arquivo de "
                                    "configuração válido. Restaure uma cópia do arquivo.")
                         .arg(nome(path))
                         .arg(f.size());
        return a;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        a.problema = QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.").arg(nome(path), f.errorString());
        return a;
    }
    // Read in pieces up to one byte past the limit: asking for the whole
    // limit at once took a megabyte of memory for each read of a key (the
    // file is read again for every key), whatever the file's size.
    QByteArray bytes;
    while (bytes.size() <= IniFile::MaxBytes) {
        const QByteArray parte = f.read(std::min<qint64>(64 * 1024, IniFile::MaxBytes + 1 - bytes.size()));
        if (parte.isEmpty()) break;
        bytes += parte;
    }
    if (bytes.size() > IniFile::MaxBytes) {
        a.problema = QStringLiteral("O arquivo \"%1\" tem mais que o limite de 1 MB: não é um arquivo de configuração "
                                    "válido. Restaure uma cópia do arquivo.").arg(nome(path));
        return a;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        a.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    if (!ehTexto(bytes)) {
        a.problema = QStringLiteral("O arquivo \"%1\" não é um arquivo de texto (tem bytes nulos ou de controle; um "
                                    "arquivo em UTF-16 também não é aceito). Restaure uma cópia do arquivo ou grave-o "
                                    "como texto.").arg(nome(path));
        return a;
    }
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype j = i;
        while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r') ++j;
        Linha l;
        l.bruta = bytes.mid(i, j - i);
        // The line end as it stands: any run of CR ending in LF, or CRs alone.
        qsizetype k = j;
        while (k < bytes.size() && bytes[k] == '\r') ++k;
        if (k < bytes.size() && bytes[k] == '\n') ++k;
        l.fim = bytes.mid(j, k - j);
        l.utf8 = cp1252::isValidUtf8(l.bruta);
        l.texto = l.utf8 ? QString::fromUtf8(l.bruta) : cp1252::decode(l.bruta);
        a.linhas.append(l);
        i = k;
    }
    return a;
}

bool secao(const QString& texto, QString* nomeSecao)
{
    const QString t = texto.trimmed();
    if (!t.startsWith(u'[')) return false;
    const qsizetype fim = t.indexOf(u']');
    if (fim < 0) return false;
    *nomeSecao = t.mid(1, fim - 1).trimmed();
    return true;
}

bool comentario(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#');
}

// Where a key stands: the line of the key (-1 when absent), the line of its
// section (-1 when absent) and the last key line of that section.
struct Posicao {
    int chave = -1, secao = -1, ultima = -1;
};

Posicao procurar(const Arquivo& a, const QString& section, const QString& key)
{
    Posicao p;
    bool dentro = false;
    for (int i = 0; i < a.linhas.size(); ++i) {
        const QString& t = a.linhas[i].texto;
        QString s;
        if (secao(t, &s)) {
            if (p.secao >= 0 && dentro) return p;   // the first section of that name is the one read
            dentro = s.compare(section, Qt::CaseInsensitive) == 0;
            if (dentro) p.secao = p.ultima = i;
            continue;
        }
        if (!dentro || comentario(t)) continue;
        const qsizetype igual = t.indexOf(u'=');
        if (igual < 0) continue;
        p.ultima = i;
        if (p.chave < 0 && t.left(igual).trimmed().compare(key, Qt::CaseInsensitive) == 0) p.chave = i;
    }
    return p;
}

QString valor(const QString& linha)
{
    return linha.mid(linha.indexOf(u'=') + 1).trimmed();
}

bool gravarInteiro(const QString& destino, const QByteArray& bytes, QString* erro)
{
    // The new file keeps the old one's permissions (it may hold passwords).
    const QFileDevice::Permissions permissoes =
        QFileInfo::exists(destino) ? QFile::permissions(destino)
                                   : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QString porque;
    if (arquivo::GravarSeguro(destino, bytes, permissoes, &porque, destino + QStringLiteral(".%1.gravando").arg(::getpid())))
        return true;
    if (erro)
        *erro = QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\" (%2); o arquivo anterior "
                               "foi mantido como estava.").arg(nome(destino), porque);
    return false;
}

}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const { return QFile::exists(m_path); }

QString IniFile::Problema() const { return carregar(m_path).problema; }

std::optional<QStringList> IniFile::LinhasTexto(const QString& path, QString* problema)
{
    const Arquivo a = carregar(path);
    if (!a.problema.isEmpty() || !a.existe) {
        if (problema) *problema = a.problema;
        return std::nullopt;
    }
    QStringList r;
    for (const Linha& l : a.linhas) r << l.texto;
    return r;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Arquivo a = carregar(m_path);
    if (!a.problema.isEmpty()) return defaultValue;
    const Posicao p = procurar(a, section, key);
    if (p.chave < 0) return defaultValue;
    return valor(a.linhas[p.chave].texto);
}

std::optional<int> IniFile::ReadIntegerChecked(const QString& section, const QString& key, int defaultValue) const
{
    QString s = ReadString(section, key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    int v = s.toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

bool IniFile::ReadSimNao(const QString& section, const QString& key, bool defaultValue) const
{
    QString s = ReadString(section, key, defaultValue ? QStringLiteral("Sim") : QStringLiteral("Não"));
    return s.compare(QStringLiteral("Sim"), Qt::CaseInsensitive) == 0;
}

QList<QPair<QString, QString>> IniFile::ReadSection(const QString& section) const
{
    QList<QPair<QString, QString>> r;
    const Arquivo a = carregar(m_path);
    if (!a.problema.isEmpty()) return r;
    bool dentro = false, visto = false;
    for (const Linha& l : a.linhas) {
        QString s;
        if (secao(l.texto, &s)) {
            if (visto && dentro) break;   // the first section of that name is the one read
            dentro = s.compare(section, Qt::CaseInsensitive) == 0;
            visto = visto || dentro;
            continue;
        }
        if (!dentro || comentario(l.texto)) continue;
        const qsizetype igual = l.texto.indexOf(u'=');
        if (igual < 0) continue;
        const QString chave = l.texto.left(igual).trimmed();
        const bool repetida = std::any_of(r.cbegin(), r.cend(), [&](const QPair<QString, QString>& c) {
            return c.first.compare(chave, Qt::CaseInsensitive) == 0;
        });
        if (!repetida) r.append({chave, valor(l.texto)});
    }
    return r;
}

QStringList IniFile::Sections() const
{
    QStringList r;
    const Arquivo a = carregar(m_path);
    if (!a.problema.isEmpty()) return r;
    for (const Linha& l : a.linhas) {
        QString s;
        if (secao(l.texto, &s) && !r.contains(s, Qt::CaseInsensitive)) r << s;
    }
    return r;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value, QString* erro)
{
    Arquivo a = carregar(m_path);
    if (!a.problema.isEmpty()) {
        if (erro) *erro = a.problema;
        return false;
    }
    // New lines follow the file: its encoding (Windows-1252 when any line is)
    // and its line end (CR LF in a new file, as made on Windows).
    bool arquivoUtf8 = true;
    QByteArray fimPadrao = "\r\n";
    for (const Linha& l : a.linhas) arquivoUtf8 = arquivoUtf8 && l.utf8;
    for (const Linha& l : a.linhas)
        if (!l.fim.isEmpty()) {
            fimPadrao = l.fim;
            break;
        }
    auto nova = [&](const QString& texto, bool utf8) {
        Linha l;
        l.texto = texto;
        // A value Windows-1252 cannot hold is written in UTF-8: the line is
        // read back as it was written.
        l.utf8 = utf8 || cp1252::decode(cp1252::encode(texto)) != texto;
        l.bruta = l.utf8 ? texto.toUtf8() : cp1252::encode(texto);
        l.fim = fimPadrao;
        return l;
    };
    const Posicao p = procurar(a, section, key);
    if (p.chave >= 0) {
        Linha& l = a.linhas[p.chave];
        const QString antes = l.texto.left(l.texto.indexOf(u'=') + 1);
        // Keeps the key as the file writes it (and the blanks after "=").
        const QString depois = l.texto.mid(antes.size());
        qsizetype b = 0;
        while (b < depois.size() && depois[b].isSpace()) ++b;
        const QByteArray fim = l.fim;
        l = nova(antes + depois.left(b) + value, l.utf8);
        l.fim = fim;
    } else {
        if (!a.linhas.isEmpty() && a.linhas.last().fim.isEmpty()) a.linhas.last().fim = fimPadrao;
        if (p.secao >= 0) {
            a.linhas.insert(p.ultima + 1, nova(key + u'=' + value, arquivoUtf8));
        } else {
            a.linhas.append(nova(u'[' + section + u']', arquivoUtf8));
            a.linhas.append(nova(key + u'=' + value, arquivoUtf8));
        }
    }
    QByteArray bytes = a.bom;
    for (const Linha& l : a.linhas) bytes += l.bruta + l.fim;
    return gravarInteiro(m_path, bytes, erro);
}

bool IniFile::NaoConfigurado(const QString& value)
{
    return value == QLatin1String("Vazio") || value == QStringLiteral("Inválido") || value == QLatin1String("Erro");
}
