#include "platform/ini/IniFile.h"

#include "platform/base/Cp1252.h"

#include <QFile>
#include <QSaveFile>

// We hand SimpleIni UTF-8 bytes already converted at the edge.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {

struct Loaded {
    CSimpleIniA ini{true, false, false};   // the A form compares names without case
    bool utf8 = true;
    bool ok = true;
};

void load(const QString& path, Loaded& l)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;   // missing file: every reader gets its defaults
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    l.utf8 = cp1252::isValidUtf8(bytes);
    QByteArray utf8 = l.utf8 ? bytes : cp1252::decode(bytes).toUtf8();
    l.ok = l.ini.LoadData(utf8.constData(), size_t(utf8.size())) >= 0;
}

}

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const { return QFile::exists(m_path); }

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    Loaded l;
    load(m_path, l);
    const char* v = l.ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    if (!v) return defaultValue;
    return QString::fromUtf8(v);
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

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Loaded l;
    load(m_path, l);
    if (!l.ok) return false;
    l.ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData());
    std::string out;
    if (l.ini.Save(out) < 0) return false;
    QByteArray bytes = QByteArray::fromStdString(out);
    if (!l.utf8) bytes = cp1252::encode(QString::fromUtf8(bytes));
    // Ini files of this system end lines with CR LF, as they were made on Windows.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}

bool IniFile::NaoConfigurado(const QString& value)
{
    return value == QLatin1String("Vazio") || value == QStringLiteral("Inválido") || value == QLatin1String("Erro");
}
