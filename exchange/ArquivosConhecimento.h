#pragma once
// The two files written from a freight document for the parties that follow
// the load: the cargo risk manager's file (records 10 to 21 per carried NF-e
// and a trailer 99) and the "Barreira Digital" list of the NF-e carried.
// Both are built as lines from the document's value alone, then written
// (Windows-1252, CR LF) under a temporary name in the export folder and
// renamed when complete.
#include "exchange/ExportacaoContabil.h"
#include "sales/ExportacaoFrete.h"

#include <QStringList>
#include <QTime>
#include <utility>

namespace exportacao {

inline constexpr int TamanhoRegistroGerenciadora = 449;
// The tractor's record 12, one blank longer (see RegistrosGerenciadoraRisco).
inline constexpr int TamanhoRegistroCavalo = 450;
inline constexpr int TamanhoLinhaBarreira = 161;
inline const QString PastaBarreiraDigital = QStringLiteral("BarreiraDigital");
inline const QString MensagemGerenciadoraRisco = QStringLiteral("Processo realizado com sucesso!!");

// Only the letters, digits, "_" and "-" of a typed text enter a file name.
QString TrechoNomeArquivo(const QString& texto);

// "TIDN", today's month and day, ".", characters 4 to 6 of the document, ".txt".
QString NomeGerenciadoraRisco(const QString& documento, const QDate& hoje);
// "BD" + document + ".txt"; throws Erro when nothing of the document is left.
QString NomeBarreiraDigital(const QString& documento);

// A place written as "city-UF": with L its length and T the text without
// "-", the city is the first L - 3 characters of T and the UF the rest.
std::pair<QString, QString> SepararLocal(const QString& local);
// Who pays the freight: "1" Remetente, "2" Destinatário, else "3".
QString PagadorFrete(const QString& fretePorConta);
// The declared value of records 10, 20 and 99: cents, zero-padded to 15.
// Throws Erro when negative or wider.
QString ValorDeclarado(Currency valor);
// The NF-e number of an `NFVenda.NF`: positions 26 to 34 of a 44-digit
// access key without leading zeros; any other value as stored.
bool ChaveAcesso(const QString& nf);
QString NumeroNFe(const QString& nf);

// The records of the risk manager's file, in order. `agora` is the time the
// records carry. Throws Erro (naming the field and the NF-e) when a number,
// a digit field or an amount does not fit its field.
QStringList RegistrosGerenciadoraRisco(const sales::DocumentoExportacao& d, const QTime& agora);
// The lines of the "Barreira Digital" file; `hoje` is the header's date.
QStringList LinhasBarreiraDigital(const sales::DocumentoExportacao& d, const QDate& hoje);

// Write the file into `destino.pasta` (the Barreira Digital file into its
// sub-folder, created when missing) and return its path. Throw Erro; a
// failed run leaves the file of the same name as it was.
QString GravarGerenciadoraRisco(const sales::DocumentoExportacao& d, const Destino& destino, const QTime& agora);
QString GravarBarreiraDigital(const sales::DocumentoExportacao& d, const Destino& destino);

}

namespace exchange {
// Installs both writers in the freight document window (with their messages).
void InstalarArquivosFrete();
}
