#include "receivables/TabelasReceber.h"

#include "platform/db/Schema.h"

namespace receivables {

void DeclararTabelas()
{
    // A title inserted without `Cancelado` must read as not cancelled, and
    // none may hold NULL there: every view of titles tests `Cancelado` = "F",
    // so a NULL would hide a live title from all of them.
    db::Schema::add(db::TableDef("CAReceber").displayName(QStringLiteral("Contas a receber"))
        .autoIncrement("Chave2")
        .text("Chave", 6).text("Documento", 15).text("Documento2", 30).text("Cliente", 5)
        .date("Emissao").date("Vencimento").date("Recebimento")
        .money("Valor").money("Valor2").money("VLOriginal").money("RecebimentoParcial")
        .text("Tipo", 2).text("Portador", 2).text("Origem", 2).text("OrigemTipo", 1).text("Criador", 1)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F")).notNull()
        .date("Cobranca").text("NossoNumero", 20).text("Banco", 10).text("Agencia", 10)
        .text("Cheque", 15).text("ChequeNominal", 50).text("CGCCheque", 14).text("Historico", 50)
        .text("Responsavel", 50).text("AuditoriaBaixa", 50).text("ObservacaoBaixa", 100)
        .date("DataComissao").date("PagamentoComissao").text("AuditoriaComissao", 50)
        .real("ComissVendedor").percentage().text("PP", 1).integer("Unificado").text("Marcar", 1)
        .text("Acompanhamento", 1).date("DataVendaCredito").real("Dias").real("Atraso")
        .date("DescontoTit").text("Estado", 1).dateTime("Sincronizacao").text("EnviadoEquifax", 1)
        .text("CentroCustos", 2).text("PlanoContas", 15).integer("Empresa").real("TaxaBoleto")
        // The client, the payment method and the financial operation of a
        // title are rows of their registers.
        .references("Cliente", "Cad_Clientes", "Cliente", QStringLiteral("Cliente"))
        .references("Tipo", "Cad_Faturadores", "Faturador", QStringLiteral("Recebimento"))
        .references("Portador", "Operacoes", "Operacao", QStringLiteral("Portador"))
        // Every title written pays for each index here, and every settlement
        // for each index holding its state: only what a read needs is kept.
        // The indexes named by their place in this list keep the names they
        // were first made with.
        //
        // Titles of a key (the document's instalments) and by due date; the
        // receivables list reads its screens in the order of its search
        // field and then the key: an index ending with the key serves that
        // order on every back-end (Firebird walks an index in order only when
        // it holds every column of the ORDER BY).
        .index({"Chave", "Chave2"}, false, QStringLiteral("IX_CAReceber_Chave"))
        .index({"Tipo"}, false, QStringLiteral("IX_CAReceber_4"))
        .index({"Vencimento", "Chave2"}, false, QStringLiteral("IX_CAReceber_Vencimento"))
        // The revenue closing sums the titles issued in a period.
        .index({"Emissao"}, false, QStringLiteral("IX_CAReceber_6"))
        // The sources of a split or unification and their new titles, the
        // searches by cheque and by the bank's number, the marked titles of
        // the bordereau.
        .index({"Origem", "Unificado"}, false, QStringLiteral("IX_CAReceber_8"))
        // The cheque alone, for the same reason: almost no title has one, and
        // a search by cheque sorts the few it finds.
        .index({"Cheque"}, false, QStringLiteral("IX_CAReceber_9"))
        .index({"NossoNumero", "Chave2"}, false, QStringLiteral("IX_CAReceber_NossoNumero"))
        .index({"Marcar"}, false, QStringLiteral("IX_CAReceber_11"))
        // The remittance run selects an account's titles not yet sent.
        .index({"Portador", "Cobranca"}, false, QStringLiteral("IX_CAReceber_13"))
        // The open titles of an account: the bank return matches its records
        // against them, the settlement lists them, and the remittance run
        // reads them in the order of their due dates without a sort.
        .index({"Portador", "Recebimento", "Vencimento", "Chave2"}, false, QStringLiteral("IX_CAReceber_PortadorVencto"))
        // The accounting closing sums the titles open at a date (issued
        // before it, received or sold after it) from the index alone.
        .index({"Cancelado", "Emissao", "Recebimento", "DataVendaCredito", "Origem", "Valor"}, false,
               QStringLiteral("IX_CAReceber_15"))
        // The list in the order of the document (and a document's interest
        // titles) and of the client (and a client's open total, last issue
        // and deletion check: a client has few titles next to the table).
        .index({"Documento", "Chave2"}, false, QStringLiteral("IX_CAReceber_Documento"))
        .index({"Cliente", "Vencimento", "Chave2"}, false, QStringLiteral("IX_CAReceber_Cliente"))
        // The open titles by document and by the bank's number: the list's
        // searches start there instead of reading every open title. Both
        // begin with the state, so they also serve what reads the open and
        // sold titles by their state alone (the start-up settlement of the
        // sold titles due): no index of the state alone is kept, which a
        // settlement would rewrite as well.
        .index({"Recebimento", "DataVendaCredito", "Documento", "Chave2"}, false, QStringLiteral("IX_CAReceber_AbertoDocumento"))
        .index({"Recebimento", "DataVendaCredito", "NossoNumero", "Chave2"}, false,
               QStringLiteral("IX_CAReceber_AbertoNossoNumero"))
        // The titles not settled in due-date order, with what the list's
        // totals read: the sold titles' screens walk it, telling them from
        // the open ones by the index alone, and SQLite sums the open, sold and
        // settled-later views from it without reading the titles. Not the
        // cheque: a cheque typed on a title would rewrite its entry here, and
        // the views that tell pre-dated cheques apart read the titles for it.
        .index({"Recebimento", "Vencimento", "Chave2", "DataVendaCredito", "Cancelado", "Valor", "Origem"}, false,
               QStringLiteral("IX_CAReceber_AbertoVencto"))
        // A client's titles by state, a document's by origin and the titles
        // by date of sale: the two indexes above on the client and the
        // document serve the first two, and nothing reads the third.
        .retiredIndex(QStringLiteral("IX_CAReceber_1"))
        .retiredIndex(QStringLiteral("IX_CAReceber_3"))
        .retiredIndex(QStringLiteral("IX_CAReceber_12"))
        // The key, the due date and the bank's number alone, which the
        // indexes ending with the title's key replaced under names of their
        // own: databases made before still hold them.
        .retiredIndex(QStringLiteral("IX_CAReceber_2"))
        .retiredIndex(QStringLiteral("IX_CAReceber_5"))
        .retiredIndex(QStringLiteral("IX_CAReceber_10"))
        // The state and the cheque widened with the due date (see above).
        .retiredIndex(QStringLiteral("IX_CAReceber_Recebimento"))
        .retiredIndex(QStringLiteral("IX_CAReceber_Cheque"))
        // The titles not settled with the cheque beside the totals.
        .retiredIndex(QStringLiteral("IX_CAReceber_AbertoVencimento"))
        // The state alone (see the open titles by document above), and the
        // account with the state, which the index of the account's open
        // titles in due-date order replaced.
        .retiredIndex(QStringLiteral("IX_CAReceber_7"))
        .retiredIndex(QStringLiteral("IX_CAReceber_14")));

    // Collection follow-up notes of a title (`Chave1` = `CAReceber.Chave2`);
    // the title's `Acompanhamento` tells whether it has any.
    db::Schema::add(db::TableDef("AcompanhamentoCobranca")
        .integer("Chave1").autoIncrement("Chave2").dateTime("Data").text("Responsavel", 50)
        .text("Historico", 255)
        .index({"Chave1", "Chave2"}));

    // Follow-up notes of a contract title (`Chave1` = `Contratos.Chave2`);
    // the title's `Acompanhamento` tells whether it has any.
    db::Schema::add(db::TableDef("AcompanhamentoContrato")
        .integer("Chave1").autoIncrement("Chave2").dateTime("Data").text("Historico", 100)
        .text("Responsavel", 50)
        .index({"Chave1", "Chave2"}));

    // Contract instalments: a second ledger of receivables with its own
    // window. `Chave` is not unique (a unified title reuses its key); the
    // NFS-e columns are as wide as what the tax authority returns.
    db::Schema::add(db::TableDef("Contratos")
        .autoIncrement("Chave2")
        .text("Chave", 5).text("Documento", 10).text("Documento2", 10).text("Cliente", 5)
        .text("Servico", 15).money("Valor").date("Emissao").date("Vencimento").date("Recebimento")
        .date("Cobranca").text("NossoNumero", 20).text("Portador", 2).text("PlanoContas", 15)
        .text("Observacoes", 100).text("Acompanhamento", 1).text("Agendar", 1)
        .text("Vendedor01", 5).text("Vendedor02", 5).text("Vendedor03", 5).text("Vendedor04", 5)
        .text("Vendedor05", 5).text("Vendedor06", 5).text("Vendedor07", 5).text("Vendedor08", 5)
        .text("Vendedor09", 5).text("Vendedor10", 5).real("ComissVendedor").percentage()
        .text("NFSe", 15).text("NFSeImpressa", 1).text("ProtocoloNFSe", 14).text("ReciboNFe", 50)
        .text("LoteNFe", 50).text("DataHoraNfe", 20).text("Origem", 2).integer("Unificado")
        // "T" once the text slip added the slip fee to Valor (never twice).
        .text("TaxaBoletoIncluida", 1)
        // When an issue of the title's NFS-e began; null when none is under way.
        .dateTime("EnvioNFSe")
        .index({"Chave"})
        .index({"Vencimento"})
        .index({"Recebimento", "Vencimento"})
        .index({"Documento"})
        .index({"NFSe"})
        .index({"Valor"})
        .index({"Cliente"}));
}

}
