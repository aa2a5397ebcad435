/*
 * Hands db::Schema the definitions of three tables when DeclararTabelas is called; including the
 * header alone registers nothing.
 */
#include "bankcollection/TabelasCobranca.h"

#include "platform/db/Schema.h"

namespace bankcollection {

void DeclararTabelas()
{
    db::Schema::add(db::TableDef("OcorrenciasCobranca")
        .text("Operacao", 2).text("Ocorrencia", 2).text("Descricao", 50)
        .primaryKey({"Operacao", "Ocorrencia"}));
    // Indexed by account and hash, the pair that identifies a repeated file; a SHA-256 digest is
    // 32 bytes, hence 64 hex characters.
    db::Schema::add(db::TableDef("RetornosProcessados")
        .autoIncrement("Chave")
        .text("Operacao", 2).text("Arquivo", 255).text("SHA256", 64).dateTime("Data").text("Login", 50)
        .index({"Operacao", "SHA256"}));
    db::Schema::add(db::TableDef("RemessasPendentes")
        .autoIncrement("Chave")
        .text("Arquivo", 255).text("Temporario", 255).dateTime("Data"));
}

}
