#include "finance/TabelasFinanceiro.h"

#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QPair>

namespace finance {

void DeclararTabelas()
{
    // Cash book: one signed posting per row on one cash drawer or bank
    // account. Readers count only rows whose `Cancelado` is "F", while most
    // writers leave it empty: the column defaults to "F" and takes no NULL.
    db::Schema::add(db::TableDef("Caixa").displayName(QStringLiteral("Caixa"))
        .dateTime("Data").autoIncrement("Chave")
        .text("Chave2", 6).real("Chave3").text("Documento", 30).text("Historico", 100)
        .text("Historico2", 100).money("Valor").text("Operacao", 2).text("CCorrente", 5)
        .text("Despesa", 15).text("Grupo", 4).text("Debito", 1).text("Auditoria", 50)
        .dateTime("Conciliacao").text("Origem", 3)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F")).notNull()
        .text("ER", 1).dateTime("Competencia").real("Saldo").money("Juros").real("Semana")
        .integer("Obra").text("Placa", 10)
        // "AM" marks the archive's opening rows of the internal current
        // accounts: an operation of the system's own, no register row.
        .references("Operacao", "Operacoes", "Operacao", QStringLiteral("Operação"), {QStringLiteral("AM")})
        .references("Despesa", "Despesas", "Despesa", QStringLiteral("Plano de contas"))
        .uniqueIndex({"Data", "Chave"})
        .index({"Obra"}).index({"Despesa"}).index({"Chave2", "Data"}).index({"Historico"})
        .index({"Operacao"}).index({"Documento"}).index({"Valor"}).index({"Chave3"})
        // The cash book pages through a million rows in each of its search
        // orders and filters by operation and period: each order carries
        // the key, as the grid reads it, so every window is read on an index.
        .index({"Operacao", "Data", "Chave"}).index({"Documento", "Chave"}).index({"Historico", "Chave"})
        .index({"Despesa", "Chave"}).index({"Valor", "Chave"})
        // The statement import looks up each line by operation, amount and
        // cheque number among a million rows.
        .index({"Operacao", "Valor", "Documento", "Chave"})
        // The balance of every operation and of the internal current
        // accounts at a date (the balances window, the accounting closing)
        // is summed over the whole book: these carry every column those
        // sums read, so they are computed from the index alone.
        .index({"Operacao", "Cancelado", "Data", "Conciliacao", "Valor"})
        .index({"CCorrente", "Cancelado", "Data", "Valor"})
        // The rows of a period with what the reports over the whole book sum
        // (the expenses of each month, the balance of every operation before
        // a day), read from the index alone instead of a row per posting.
        .index({"Data", "Cancelado", "Despesa", "Operacao", "Valor"}));

    // Statement lines of the last import that matched no cash row, each
    // with who imported it (login@workstation): an import empties and shows
    // only its own lines.
    db::Schema::add(db::TableDef("ConciliacaoBancaria")
        .autoIncrement("Chave").dateTime("Data").text("Debito", 1).money("Valor")
        .text("Documento", 30).text("Historico", 100).text("Operacao", 2).text("Importador", 100)
        .index({"Importador", "Chave"}));

    // Items the books or the bank still lack; pending while `Baixa` is empty.
    db::Schema::add(db::TableDef("PendenciasCaixa")
        .autoIncrement("Chave").dateTime("Data").text("Documento", 30).text("Historico", 100)
        .money("Valor").text("Operacao", 2).text("CCorrente", 5).text("Despesa", 15).text("Tipo", 10)
        .dateTime("Baixa")
        .index({"Baixa", "Operacao"}));

    // The words of the debit flag in the cash book's "C / D" column.
    db::Schema::add(db::TableDef("TiposCaixa")
        .text("Tipo", 1).text("Debito", 7)
        .primaryKey({"Tipo"}));

    // Older payable titles: read by reports, the accounting export and the
    // deletion check of payment methods.
    db::Schema::add(db::TableDef("CAPagar").displayName(QStringLiteral("Contas a pagar"))
        .text("Chave", 6).autoIncrement("Chave2")
        .text("Fornecedor", 5).date("Emissao").date("Vencimento").date("Pagamento")
        .text("Documento", 20).text("Documento2", 10).money("Valor").text("Tipo", 2)
        .text("Origem", 2).text("PlanoContas", 15).text("ER", 1)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .text("Cheque", 15).text("Criador", 1).text("Unificado", 5).text("Compra", 10)
        .real("Dias").text("Historico", 50).text("Responsavel", 50).text("AuditoriaBaixa", 50)
        .references("Tipo", "Cad_Faturadores", "Faturador", QStringLiteral("Recebimento"))
        .index({"Fornecedor"}).index({"Tipo"}).index({"Vencimento"}).index({"Emissao"})
        // The accounting closing sums the titles open at a date from the
        // index alone.
        .index({"Cancelado", "Emissao", "Pagamento", "Origem", "Valor"}));

    // Follow-up notes of an older payable title (`Chave1` is its `Chave2`),
    // read by the list of open titles by due date.
    db::Schema::add(db::TableDef("AcompanhamentoCAP")
        .integer("Chave1").autoIncrement("Chave2").dateTime("Data").text("Historico", 100)
        .index({"Chave1"}));

    // Payable forecasts: one row per amount to pay. The list reads the open
    // (or paid) rows by due date; settlement and the cash book find a row by
    // `Chave2`, a split or unification its rows by `Unificado`.
    db::Schema::add(db::TableDef("Orcamento")
        .text("Chave", 5).autoIncrement("Chave2")
        .dateTime("Emissao").dateTime("Vencimento").text("Documento", 10).money("Valor")
        .dateTime("Pagamento").text("Historico", 100).text("Despesa", 15).text("Grupo", 4)
        .text("Documento2", 10).text("Responsavel", 50).text("Observacoes", 255).text("Origem", 2)
        .text("ER", 1).text("Cheque", 10).text("Criador", 1).integer("Unificado").text("Custo", 3)
        .text("CodObra", 3).text("CodFornecedor", 3).text("TpPagamento", 2).money("Juros").money("Descontos")
        .text("Cliente", 5).text("CodAuxiliar", 8).text("Portador", 2)
        .index({"Pagamento", "Vencimento"}).index({"Chave"}).index({"Unificado"}));

    // Predefined descriptions offered in the forecasts' description column.
    db::Schema::add(db::TableDef("HistoricoPrevisoes")
        .autoIncrement("Chave").text("Historico", 100));
}

void CriarLinhasIniciais(db::Database& banco)
{
    // The cash book cannot show or choose "C / D" without these two rows.
    db::inTransaction(banco, [&] {
        const QList<QPair<QString, QString>> tipos{{QStringLiteral("T"), QStringLiteral("Débito")},
                                                   {QStringLiteral("F"), QStringLiteral("Crédito")}};
        for (const auto& [tipo, palavra] : tipos) {
            db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM TiposCaixa WHERE Tipo = ?"), {tipo});
            if (q->next() && q->value(0).toInt() > 0) continue;
            db::sql::exec(banco, QStringLiteral("INSERT INTO TiposCaixa (Tipo, Debito) VALUES (?, ?)"), {tipo, palavra});
        }
    });
}

}
