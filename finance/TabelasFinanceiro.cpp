#include "finance/TabelasFinanceiro.h"

#include "platform/db/Schema.h"

namespace finance {

void DeclararTabelas()
{
    // Cash book: one signed posting per row on one cash drawer or bank
    // account. Readers count only rows whose `Cancelado` is "F", while most
    // writers leave it empty: the column defaults to "F".
    db::Schema::add(db::TableDef("Caixa")
        .dateTime("Data").autoIncrement("Chave")
        .text("Chave2", 6).real("Chave3").text("Documento", 30).text("Historico", 100)
        .text("Historico2", 100).money("Valor").text("Operacao", 2).text("CCorrente", 5)
        .text("Despesa", 15).text("Grupo", 4).text("Debito", 1).text("Auditoria", 50)
        .dateTime("Conciliacao").text("Origem", 3)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .text("ER", 1).dateTime("Competencia").real("Saldo").money("Juros").real("Semana")
        .integer("Obra").text("Placa", 10)
        .uniqueIndex({"Data", "Chave"})
        .index({"Obra"}).index({"Despesa"}).index({"Chave2", "Data"}).index({"Historico"})
        .index({"Operacao"}).index({"Documento"}).index({"Valor"}).index({"Chave3"}));

    // Older payable titles: read by reports, the accounting export and the
    // deletion check of payment methods.
    db::Schema::add(db::TableDef("CAPagar")
        .text("Chave", 6).autoIncrement("Chave2")
        .text("Fornecedor", 5).date("Emissao").date("Vencimento").date("Pagamento")
        .text("Documento", 20).text("Documento2", 10).money("Valor").text("Tipo", 2)
        .text("Origem", 2).text("PlanoContas", 15).text("ER", 1)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .text("Cheque", 15).text("Criador", 1).text("Unificado", 5).text("Compra", 10)
        .real("Dias").text("Historico", 50).text("Responsavel", 50).text("AuditoriaBaixa", 50)
        .index({"Fornecedor"}).index({"Tipo"}).index({"Vencimento"}).index({"Emissao"}));
}

}
