#include "sales/TabelasVendas.h"

#include "registrations/TabelasICMS.h"

namespace sales {

namespace {

void declarar()
{
    // Amounts are money (exact); rates, weights and percentages are floats.
    // Rates and percentages take no sign (`percentage`: the ICMS rate two
    // places, as the CT-e writes it), nor do weights, prices, the carried
    // NF-e's values or the freight's components.
    // `FretePorConta` is 20 wide so every value its two lists offer fits
    // ("Tomador de Serviços" has 19 characters).
    // The pending-order closing, the counter sale, the data-collector import
    // and the fiscal reports write or read the columns after `KM`.
    db::Schema::add(db::TableDef("Vendas").displayName(QStringLiteral("Conhecimento"))
        .text("Documento", 10).text("Vendedor", 5).real("ComissVendedor").percentage().text("Cliente", 5)
        .text("Emissor", 50).text("Transportador", 50).text("Observacoes", 255).text("Selo", 15)
        .text("Especie", 50).text("Placa", 8).text("Municipio", 50)
        .text("Chave", 6).notNull()
        .text("TpRecebimento", 2).text("Pedido", 255)
        .real("DescontoPP").real("DescontoValor").real("DescontoPer").percentage().real("Liquido").real("Bruto")
        .money("ValorDesconto").text("Classificacao", 2).text("FormaRecebimento", 20).money("ValorFrete")
        .dateTime("Emissao").text("ER", 1).dateTime("DtCancel").dateTime("Cancelado")
        .text("Devolucao", 1).text("Desconto", 1)
        .text("Remetente", 5).text("Cosignatario", 5).text("Redespacho", 5)
        .real("FretePeso").money("FreteValor")
        .money("SecCat").withoutSign().money("Despacho").withoutSign().money("Pedagio").withoutSign()
        .money("Outros").withoutSign().money("Ademe").withoutSign().money("Awb").withoutSign()
        .real("ICMS").percentage(2).text("Coleta", 50).text("Entrega", 50).text("INSS", 3)
        .money("ICMSubstValor").places(4)
        .text("CFOP", 2).text("Veiculo", 30).text("FretePorConta", 20).text("NaturezaCarga", 15)
        .real("AdValorem").withoutSign().money("ValorNF").withoutSign().real("QuantidadeNF").text("Manifesto", 20)
        .text("Cotacao", 1)
        .integer("PlacaCavalo").integer("PlacaCarreta").text("UF", 2).text("Vendedor2", 5)
        .text("ContigenciaNFe", 1).text("DataHoraNfe", 20).text("Frete", 3).dateTime("Saida")
        .text("CodPais", 5).text("Pais", 10).text("Impresso", 1).text("CodigoIATA", 50).text("Aeroporto", 5)
        .integer("ChaveEnderecoEntrega").text("Seguradora", 30).text("ResponsavelSeguradora", 30)
        .real("ICMSTransportador").percentage().text("NFeReferenciada", 44).integer("NumeroCorrecao")
        .text("ProtocoloMDFe", 30).text("ReciboMDFe", 30).text("DataHoraMDFe", 30)
        .text("ChaveNFe", 50).text("ReciboNfe", 30).real("DescontoFinanceiro").real("KM")
        .text("PDV", 1).text("Faturamento", 1).text("ICMSubst", 1).text("Cliente2", 5).integer("Vias")
        .text("StatusOS", 10).text("NFS", 10).dateTime("DataFrete").text("Conhecimento", 10)
        .text("CFOPTransportador", 2).real("ComissVendedor2").percentage()
        // The CT-e access key and its QR-code text, stored once the XML is
        // complete, so later events use the key the authority received.
        .text("ChaveCTe", 44).text("QRCodeCTe", 1000)
        // The operations, parties and payment method a document names are
        // rows of their registers.
        .references("CFOP", "CFOP", "Chave", QStringLiteral("CFOP"))
        .references("CFOPTransportador", "CFOP", "Chave", QStringLiteral("CFOP do transportador"))
        .references("Cliente", "Cad_Clientes", "Cliente", QStringLiteral("Destinatário"))
        .references("Remetente", "Cad_Clientes", "Cliente", QStringLiteral("Remetente"))
        .references("Cosignatario", "Cad_Clientes", "Cliente", QStringLiteral("Consignatário"))
        .references("Redespacho", "Cad_Clientes", "Cliente", QStringLiteral("Redespacho"))
        .references("Cliente2", "Cad_Clientes", "Cliente", QStringLiteral("Cliente"))
        .references("TpRecebimento", "Cad_Faturadores", "Faturador", QStringLiteral("Recebimento"))
        .primaryKey({"Chave"})
        .index({"Emissao"}, false, "IX_Vendas_Emissao")
        .index({"Documento"}, false, "IX_Vendas_Documento")
        .index({"Pedido"}, false, "IX_Vendas_Pedido")
        .index({"Cliente"}, false, "IX_Vendas_Cliente"));

    // The NF-e carried by a freight document. `NF` is indexed with the
    // document key so the search by carried key reads the index alone.
    db::Schema::add(db::TableDef("NFVenda")
        .autoIncrement("Chave2")
        .text("Chave", 6).text("NF", 44).text("Serie", 3).dateTime("Emissao")
        .money("Valor").withoutSign().money("BaseICMS").withoutSign().money("ICMS").withoutSign()
        .money("ICMSSubst").withoutSign().real("Peso").withoutSign()
        .text("UFEmitente", 2).text("CNPJEmitente", 14).text("InscricaoEmitente", 14)
        .index({"Chave", "Chave2"}, false, "IX_NFVenda_Chave")
        .index({"NF", "Chave"}, false, "IX_NFVenda_NF"));

    // Carriers' descriptions by the name a document stores in
    // `Vendas.Transportador`: the billing by state looks them up.
    db::Schema::add(db::TableDef("Transportadores")
        .text("Transportador", 50).text("Descricao", 50)
        .index({"Transportador"}, false, "IX_Transportadores"));

    db::Schema::add(db::TableDef("CFOP").displayName(QStringLiteral("CFOP"))
        .text("Chave", 2).notNull()
        .text("CFOP", 5).text("Natureza", 50).text("CARCAP", 3).text("Faturamento", 3)
        .primaryKey({"Chave"})
        .index({"Natureza"}, false, "IX_CFOP_Natureza"));

    // Counter takings: one row per receipt type of a sale and one cash row
    // written by its closing. The receivables list joins it on `Chave` and
    // reads the sale's seller; the revenue closing skips cancelled rows.
    db::Schema::add(db::TableDef("Faturamento")
        .text("Chave", 6).money("Cartao").dateTime("Data").text("Faturador", 2).text("Vendedor", 5)
        .autoIncrement("Chave2").money("DifCartao").money("Dinheiro").money("Cheque").money("CCorrente")
        .text("Responsavel", 50).text("Pedido", 5)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .index({"Chave"}, false, "IX_Faturamento_Chave")
        .index({"Data"}, false, "IX_Faturamento_Data"));

    // The checkout table: pending-order lines sent to the counter, each
    // column as the like-named one of `Estoque`.
    db::Schema::add(db::TableDef("PDV")
        .text("Chave1", 6).text("Produto", 30).real("Quantidade").money("Preco").withoutSign()
        .money("PCadastro").withoutSign()
        .money("Custo").withoutSign().text("Cliente", 5).text("Responsavel", 50).text("Vendedor", 5)
        .real("ComissVendedor").percentage()
        .text("ER", 1).dateTime("Data").text("Tipo", 10).text("Historico", 100).text("Faturado", 1)
        .text("Documento", 20).text("Descricao", 255).real("ICMS").percentage()
        .index({"Chave1"}, false, "IX_PDV_Chave1"));

    // Cash supplies and withdrawals at the counter (read by the revenue closing).
    db::Schema::add(db::TableDef("SuprimentosPDV")
        .dateTime("Data").text("Tipo", 10).money("Valor").text("Usuario", 50)
        .index({"Tipo", "Data"}, false, "IX_SuprimentosPDV_Tipo")
        .index({"Data"}, false, "IX_SuprimentosPDV_Data"));

    // Receipts a client will pay for an open pending order (key "P0000"),
    // kept until the order is closed or sent to sales. `Chave2` identifies
    // a row for the grid's edits and deletions.
    db::Schema::add(db::TableDef("CARPendencias")
        .autoIncrement("Chave2")
        .text("Chave", 6).text("Cliente", 5).real("Dias").text("Documento", 10).dateTime("Vencimento")
        .text("Banco", 10).text("Agencia", 10).text("Cheque", 15).money("Valor").text("Tipo", 2)
        .index({"Cliente", "Chave"}, false, "IX_CARPendencias_Cliente"));

    // Receivables of pending orders: what a client will pay for an order
    // not yet invoiced. The cash projection sums the live rows (`Cancelado`
    // "F") of origin "0" by due date.
    db::Schema::add(db::TableDef("CARPedidos")
        .autoIncrement("Chave2").text("Chave", 6).date("Vencimento").money("Valor").text("Origem", 1)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .index({"Vencimento"}, false, "IX_CARPedidos_Vencimento"));

    // The second issuing company, in a database of its own (the named
    // connection "Empresa2"): it numbers the documents of clients of type "T".
    db::Schema::add(db::TableDef("Cad_Empresa2")
        .autoIncrement("Empresa")
        .text("Cidade", 20).text("RazaoSocial", 45).text("Endereco", 55).text("Bairro", 20).text("UF", 2)
        .text("Inscricao", 18).text("CGC", 18).integer("NF").text("Selo", 12).text("Mensagem", 100));

    // Service order statuses; read only.
    db::Schema::add(db::TableDef("StatusOS")
        .integer("StatusOS").notNull().text("Descricao", 50)
        .primaryKey({"StatusOS"}));
}

}

void DeclararTabelas()
{
    // The freight document takes its rates from the ICMS register.
    registrations::DeclararTabelasICMS();
    static const bool feito = (declarar(), true);
    (void)feito;
}

QList<const db::TableDef*> TabelasDeVendas()
{
    DeclararTabelas();
    return {db::Schema::find(QStringLiteral("Vendas")), db::Schema::find(QStringLiteral("NFVenda")),
            db::Schema::find(QStringLiteral("CFOP")), db::Schema::find(QStringLiteral("Faturamento")),
            db::Schema::find(QStringLiteral("StatusOS")), db::Schema::find(QStringLiteral("PDV")),
            db::Schema::find(QStringLiteral("SuprimentosPDV")), db::Schema::find(QStringLiteral("CARPendencias"))};
}

}
