#pragma once
// Windows-1252 text at the edges: files of banks, partners and the ini file.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace cp1252 {
// Bytes in Windows-1252 to text (every byte maps to a character).
QString decode(const QByteArray& bytes);
// Text to Windows-1252; characters it cannot hold become `replacement`.
QByteArray encode(const QString& text, char replacement = '?');
// The same, appended to `out`.
void encodeAppend(QByteArray& out, QStringView text, char replacement = '?');
// True when the bytes are valid UTF-8 (a pure ASCII text is valid UTF-8).
bool isValidUtf8(const QByteArray& bytes);
}
