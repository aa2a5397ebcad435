#pragma once
// Windows-style ini file: sections in brackets, "key=value" lines, section
// and key names compared without regard to case, comments kept on write.
// The file is read at every call and written back at once: there is no
// cache, so a change made by another process or window is seen by the next
// read. Files in Windows-1252 and in UTF-8 are accepted; a write keeps the
// encoding the file already has (new files are written in UTF-8).
#include <QString>
#include <optional>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Reads the text and converts it; nullopt when the stored text is not a
    // whole number (the caller decides what to tell the user).
    std::optional<int> ReadIntegerChecked(const QString& section, const QString& key, int defaultValue) const;
    // "Sim" (any case) is true; anything else is false; missing gives the default.
    bool ReadSimNao(const QString& section, const QString& key, bool defaultValue) const;

    // Writes one key; returns false (and leaves the file as it was) when the
    // file cannot be written. The new file replaces the old one atomically.
    bool WriteString(const QString& section, const QString& key, const QString& value);

    // Values that mean "not configured" in this system's ini files.
    static bool NaoConfigurado(const QString& value);

private:
    QString m_path;
};
