#pragma once
// Zip archives: packing files (named relative to a base folder) and
// extracting an archive whose entries must stay inside the target folder.
// A failed write leaves no part of an archive behind.
#include <QString>
#include <QStringList>

namespace arquivozip {

// Creates `arquivo`, replacing an existing one, with each of `arquivos`
// stored under its path relative to `base` (fastest compression). The
// archive is written under a temporary name in its folder and renamed when
// complete. An empty text on success, else what went wrong (Portuguese).
QString Compactar(const QString& arquivo, const QString& base, const QStringList& arquivos);

// The names of the entries of an archive, in order; empty when it cannot be read.
QStringList Entradas(const QString& arquivo);

// Extracts every entry of `arquivo` under `destino` (created when missing).
// Entries with an absolute name, a drive letter, a ".." part or a link are
// refused before anything is written. An empty text on success, else what
// went wrong; the caller discards `destino` then.
QString ExtrairSeguro(const QString& arquivo, const QString& destino);

// True when an entry name is a plain relative path that stays inside the folder.
bool NomeSeguro(const QString& nome);

}
