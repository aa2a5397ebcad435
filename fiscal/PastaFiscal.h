#pragma once
// The fiscal folder every electronic document flow files into (CT-e issue,
// cancellation, correction letter, MDF-e, NFS-e): [BDados] CaminhoNfe of
// the ini file, or CaminhoBackup when CaminhoNfe is "Vazio". Stored paths
// may come from a Windows workstation, so "\" is read as "/", and a
// subfolder is found without regard to case (an existing "PDF" serves
// "Pdf"); a missing one is created with the given spelling.
//
// Files are written whole (temporary name, then renamed), so a failure never
// leaves half a document where the next step or an auditor would read it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace fiscal {

// The folder (from config::Instalacao()); nullopt when neither key holds a folder.
std::optional<QString> PastaFiscal();
// What the clerk is told when there is no fiscal folder.
QString MensagemSemPastaFiscal();

// The subfolder `nome` of `pasta`, found without regard to case or created.
// Throws ErroFiscal naming the folder when it cannot be created.
QString Subpasta(const QString& pasta, const QString& nome);
// The file `arquivo` inside the subfolder (the folder found as above).
QString ArquivoEm(const QString& pasta, const QString& subpasta, const QString& arquivo);

// Writes the file whole or not at all; throws ErroFiscal naming it.
void GravarArquivoFiscal(const QString& caminho, const QByteArray& bytes);
// Reads a whole file; throws ErroFiscal naming it when it cannot be read.
QByteArray LerArquivoFiscal(const QString& caminho);
// Appends the lines, each ended by CR LF, to a log file (created when
// missing); throws ErroFiscal naming it.
void AcrescentarLogFiscal(const QString& caminho, const QStringList& linhas);

}
