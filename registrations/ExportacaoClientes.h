#pragma once
// "Exportar clientes": every client of Cad_Clientes as one fixed-width
// record of 1,173 characters in "expClientes.txt", for another system to
// read (Windows-1252, CR LF). The file holds every client's personal data:
// it goes to a folder the user chooses, readable by the user only, and is
// written under a temporary name renamed when complete.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include "platform/base/Currency.h"

#include <QVariant>
#include <optional>
#include <functional>

namespace registrations {

inline const QString NomeExportacaoClientes = QStringLiteral("expClientes.txt");
inline constexpr int ComprimentoRegistroCliente = 1173;

// The client columns a record is made of.
struct ClienteExportado {
    QString Cliente, CGC, Nome, Fantasia, Inscricao, Endereco, Bairro, Cidade, UF, CEP, EMail;
    QDate Nascimento, Aniversario;
    QString Fone, Fax, Vendedor, Banco2, RefPessoal1, RefPessoal2, AG2, RefComercial1, Bloqueio;
    std::optional<Currency> Limite;   // none: 0,00
    QString Classificacao, Observacoes;
};

// One record (without its line end), exactly 1,173 characters.
QString RegistroClienteExportado(const ClienteExportado& c);

// Writes the file into `pasta`; returns the number of records. Throws
// db::Error on a database error and ErroComMensagem when the file cannot be
// written; nothing is left under the final name then.
int EscreverExportacaoClientes(db::Database& banco, const QString& pasta);

// Where the export goes: asks the user for a folder (the working folder
// offered first); empty when cancelled. Tests replace it.
using EscolhaPastaExportacao = std::function<QString(const QString& sugerida)>;
void DefinirEscolhaPastaExportacao(EscolhaPastaExportacao f);

// The button's routine: asks the folder, writes the file, shows
// "Processo realizado com sucesso!!" (or the error).
void ModeloLayoutCliente();

}
