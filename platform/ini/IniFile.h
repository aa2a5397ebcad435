#pragma once
// Windows-style ini file: sections in brackets, "key=value" lines, section
// and key names compared without regard to case. The file is read at every
// call and written back at once: there is no cache, so a change made by
// another process or window is seen by the next read.
//
// The file is handled line by line, as a person edits it: each line is
// decoded as UTF-8 when it is valid UTF-8, else as Windows-1252, and a write
// changes only the line of its key (or adds one), so every other line,
// comments wherever they stand included, goes back byte for byte, with its
// own encoding and line end. A file that is not text, or larger than
// MaxBytes, is not read (Problema() says why, naming the file).
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    // Why the file cannot be used (not text, too large, unreadable), naming
    // it; empty when it can (a missing file can: readers get defaults).
    QString Problema() const;
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // The lines of any small text file read the same way (each line UTF-8 or
    // Windows-1252, any mix of CR and LF ends); nullopt when the file is
    // missing (*problema empty) or cannot be used (*problema says why).
    static std::optional<QStringList> LinhasTexto(const QString& path, QString* problema = nullptr);

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Reads the text and converts it; nullopt when the stored text is not a
    // whole number (the caller decides what to tell the user).
    std::optional<int> ReadIntegerChecked(const QString& section, const QString& key, int defaultValue) const;
    // "Sim" (any case) is true; anything else is false; missing gives the default.
    bool ReadSimNao(const QString& section, const QString& key, bool defaultValue) const;
    // Every key of a section in file order, each with the value ReadString
    // gives it (the first section of that name, the first line of a key);
    // empty when the section, or a usable file, is missing.
    QList<QPair<QString, QString>> ReadSection(const QString& section) const;
    // The names of the sections in file order, each once.
    QStringList Sections() const;

    // Writes one key; returns false (with the reason in *erro) and leaves the
    // file exactly as it was when it cannot be written whole: every write is
    // checked and the new file replaces the old one only once it is on disk.
    bool WriteString(const QString& section, const QString& key, const QString& value, QString* erro = nullptr);

    // Values that mean "not configured" in this system's ini files.
    static bool NaoConfigurado(const QString& value);

private:
    QString m_path;
};
