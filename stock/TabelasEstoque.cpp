#include "stock/TabelasEstoque.h"

#include "platform/db/Schema.h"

namespace stock {

void DeclararTabelas()
{
    // `Chave2` identifies a row on its own (every single-row update selects
    // it); `Chave1` groups the rows of one document. A row written without
    // `Cancelado` counts as live: the column defaults to "F". A quantity
    // takes its sign (exits are negative); a cost and the freight
    // document's weight (`Semana`) take none, rates are percentages. `Preco`
    // keeps four places: a counter sale's price with the client's percentage
    // or the closing's discount, and the product's cost on a stock
    // correction, an archive or a transfer row (a window where a price is
    // typed narrows it to no sign and the places typed there). It keeps
    // either sign: a settled contract title's row holds the title's value,
    // and a credit is settled negative.
    // `CCadastro` (a freight by value, a title's key) takes none either;
    // `PCadastro` holds each writer's own figure, a loan's stock total among
    // them, and keeps either sign (a freight document narrows it to its value
    // per weight).
    db::Schema::add(db::TableDef("Estoque").displayName(QStringLiteral("Movimentação de estoque"))
        .text("Chave1", 6).autoIncrement("Chave2")
        .dateTime("Data").real("Hora").text("Tipo", 10).text("Produto", 30)
        .real("Quantidade").real("Unidade").money("Preco").places(4).money("Custo").withoutSign()
        .money("PP").withoutSign()
        .real("Desconto").real("DescontoItem").real("IPI").percentage().real("ICMS").percentage()
        .text("Cliente", 5).text("Vendedor", 5).text("Vendedor2", 5)
        .real("ComissVendedor").percentage().real("ComissVendedor2").percentage().text("Grupo", 4)
        .text("Documento", 20).text("Historico", 100).text("Descricao", 255).text("Responsavel", 50)
        .text("Faturado", 1).text("ER", 1)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F")).notNull()
        .text("Lote", 30).dateTime("Validade").dateTime("Fabricacao").text("Armazenamento", 20)
        .real("CustoLote").text("Referencia", 50)
        .real("Semana").withoutSign().money("CCadastro").withoutSign().money("PCadastro")
        .text("CFOP", 2).text("ST", 3).text("CSTPisCofins", 10)
        .real("ValorICMS").real("ReducaoBase").percentage().real("ReducaoBaseIPI").percentage()
        .real("ReducaoBasePISCofins").percentage()
        .real("ValorST").real("AntecipacaoICMS").real("CreditoPresumido").real("EstornoICMS")
        .real("Pauta").real("Devolucao").text("Flag_Desc_Acres", 1).text("SerialECF", 30)
        .text("DAV", 10).text("CCF", 6).integer("Empresa").text("Placa", 17).text("CidadeUF", 4)
        .text("Cor", 4).text("TipoProduto", 4).real("Altura").real("Comprimento")
        .text("UnidadeConversao", 10).real("QuantidadeConversao").real("PrecoConversao")
        // ICMS base reduction of the line in percent (the fiscal registers read it).
        .real("ReducaoBaseICMS").percentage()
        .references("Produto", "Cad_Produtos", "Produto", QStringLiteral("Produto"))
        .references("CFOP", "CFOP", "Chave", QStringLiteral("CFOP"))
        // Stock of a product (summed from the index alone) and its last
        // movement, the movements of a document, a client's last sale,
        // movements by date.
        .index({"Produto", "Cancelado", "Quantidade", "Unidade"})
        .index({"Chave1"})
        .index({"Cliente", "Cancelado"})
        .index({"Data"})
        // A product's stock at a date (summed from the index alone: the
        // accounting closing values the whole stock at two dates), the
        // movements of a type in a period (the reports) and the stock of a
        // product's lots.
        .index({"Produto", "Cancelado", "Data", "Quantidade"})
        .index({"Tipo", "Data"})
        .index({"Produto", "Lote"})
        // A sold line's consumption rows point at it through `PCadastro`.
        .index({"PCadastro"})
        // Indexes are named by position and existing databases only gain the
        // missing names, so new ones are always appended below.
        // A product's consumption of some types in a period (the minimum
        // stock recomputation sums it for every product at once).
        .index({"Produto", "Tipo", "Data"})
        // The presumed ICMS credit over a year of a million rows: the
        // purchases' rows of the period with every column its sums read, the
        // last entry of each product (its supplier), and the billed exits of
        // the period per product, each read from its index alone.
        .index({"Chave1", "Data", "Cancelado", "Produto", "Cliente", "ICMS", "Quantidade", "Preco"})
        .index({"Tipo", "Produto", "Cliente"})
        .index({"Tipo", "Data", "Produto", "Cancelado", "Faturado", "ER", "Quantidade", "PP"})
        // The fiscal stock at a date: every product's live rows up to the
        // date, in product order, with the columns of its sum and of its
        // latest entry, read from the index alone.
        .index({"Produto", "Cancelado", "Data", "ER", "Tipo", "ICMS", "Quantidade"}));

    // Order lines of sales and purchase orders. A reserving line is negative;
    // "Entrada" lines are quantities ordered from suppliers. The product index
    // holds every column the reservations of a screen read, so they are
    // summed from the index alone.
    db::Schema::add(db::TableDef("MovimentoPedidos")
        .text("Chave1", 5).autoIncrement("Chave2")
        .text("Produto", 30).real("Quantidade").text("Tipo", 10)
        .text("Cancelado", 1).defaultValue(QStringLiteral("F"))
        .text("ER", 1).dateTime("Data").text("Lote", 30).text("Documento", 20)
        .index({"Produto", "Cancelado", "Quantidade", "Tipo"})
        .index({"Chave1"}));
    // General purchase orders of the sales stock and their payment
    // instalments: no window here creates them; the payables reports read
    // the instalments of orders not cancelled (`Cancelado` empty) and the
    // unification of orders moves lines and instalments to another order.
    db::Schema::add(db::TableDef("PedidoCompras")
        .text("Chave", 5).notNull().text("Fornecedor", 5).dateTime("Emissao").text("Documento", 15)
        .text("Responsavel", 50).text("Observacoes", 255).text("TpRecebimento", 2).text("Frete", 3)
        .text("Cotacao", 1).text("ER", 1).dateTime("DataFaturamento").dateTime("Cancelado")
        // Expected delivery: the pending supplier orders of the stock consultation.
        .dateTime("DataEntrega")
        .primaryKey({"Chave"}).index({"Fornecedor"}));
    db::Schema::add(db::TableDef("CAPPedidos")
        .text("Chave", 5).autoIncrement("Chave2").date("Vencimento").money("Valor")
        .index({"Chave"}).index({"Vencimento"}));
    // Order heads of the order lines; `Cotacao` "T" marks a quotation, whose
    // lines reserve nothing.
    db::Schema::add(db::TableDef("Pedidos")
        .text("Chave", 5).notNull().text("Cliente", 5).text("Documento", 20).dateTime("Emissao")
        .dateTime("Entrega").text("Observacoes", 255)
        .text("Cotacao", 1).defaultValue(QStringLiteral("F"))
        .primaryKey({"Chave"}));
    // Lot register: one row per product and lot, replaced by each post of a
    // finished production row of that lot; an unknown expiry is NULL.
    db::Schema::add(db::TableDef("Lotes")
        .text("Produto", 30).notNull().text("Lote", 30).notNull().dateTime("Fabricacao").dateTime("Validade")
        .primaryKey({"Produto", "Lote"}));
    // Production planning work rows. `Execucao` names the run that owns a
    // row (workstation, login and window): each run reads, replaces and
    // clears only its own rows.
    db::Schema::add(db::TableDef("NecessidadeProducao")
        .autoIncrement("Chave").text("Execucao", 120).text("Produto", 30).real("Quantidade").text("PAcabado", 1)
        .index({"Execucao", "PAcabado"}));
    // Production formulas: one head per product, its lines by the head's key.
    db::Schema::add(db::TableDef("Transformacao")
        .text("Transformacao", 5).text("Produto", 30).text("Descricao", 50).text("Manipulacao", 1)
        .money("Energia").money("MaoDeObra")
        .primaryKey({"Transformacao"})
        .index({"Produto"}));
    db::Schema::add(db::TableDef("FormulacaoConfig")
        .text("Chave", 5).autoIncrement("Chave2").text("Produto", 30).text("ENSA", 1)
        .real("Quantidade").integer("Unidade").real("Percentual").text("Referencia", 255)
        .index({"Chave", "Chave2"}));
    // Standard labour and machine times of a formula, its direct costs by
    // account; the machines (processes) and the employees they name.
    db::Schema::add(db::TableDef("FormulaFuncionarios")
        .text("Chave", 5).autoIncrement("Chave2").text("Funcionario", 4).real("Minutos")
        .index({"Chave", "Chave2"}));
    db::Schema::add(db::TableDef("FormulaProducaoMaquinas")
        .text("Chave", 5).autoIncrement("Chave2").text("Maquina", 3).real("Tempo")
        .index({"Chave", "Chave2"}));
    db::Schema::add(db::TableDef("TransformacaoCustoDireto")
        .text("Transformacao", 5).notNull().text("PContas", 15).notNull().money("Custo")
        .primaryKey({"Transformacao", "PContas"}));
    db::Schema::add(db::TableDef("Maquinas")
        .text("Maquina", 3).notNull().text("Descricao", 50).text("Setor", 20).money("Depreciacao")
        .real("Consumo").money("Valor").dateTime("DataAquisicao")
        .primaryKey({"Maquina"}));
    db::Schema::add(db::TableDef("Funcionarios")
        .text("Funcionario", 4).notNull().text("Nome", 50).money("Salario")
        .primaryKey({"Funcionario"}));

    // Production orders; their stock rows are `Estoque` rows of type
    // "Produção" whose `Chave1` is the order key.
    db::Schema::add(db::TableDef("Producao")
        .text("Producao", 6).notNull().dateTime("Data").text("Documento", 6).text("Formula", 30)
        .real("Quantidade").integer("Unidade").text("Responsavel", 50).text("Lote", 30)
        .dateTime("Cancelamento").dateTime("Inicio").dateTime("Final").text("Impresso", 1)
        .text("Tipo", 15).text("Observacao", 255).real("RendimentoEsperado").dateTime("ValidadeData")
        .text("Maquina", 2)
        .primaryKey({"Producao"})
        .index({"Data"}).index({"Documento"}).index({"Formula"}));
    // Inventory counts and their lines (product and lot counted); the
    // archive of old records removes the counts dated up to its limit with
    // their lines.
    db::Schema::add(db::TableDef("BalancoFisico")
        .text("Chave", 6).notNull().dateTime("Data")
        .primaryKey({"Chave"})
        .index({"Data"}));
    db::Schema::add(db::TableDef("BalancoProdutos")
        .text("Chave", 6).text("Produto", 30).text("Lote", 30)
        .index({"Chave"}));
    // Labour of an order. `Gerado` "T": the line was written from the
    // formula by "Produzir" (replaced at each run); lines typed stay.
    db::Schema::add(db::TableDef("ProducaoFuncionarios")
        .text("Chave", 6).autoIncrement("Chave2").text("Funcionario", 4).real("Minutos").integer("Horas")
        .text("Maquina", 3).text("Gerado", 1)
        .index({"Chave", "Chave2"}));
    db::Schema::add(db::TableDef("ProducaoMaquinas")
        .text("Chave", 6).autoIncrement("Chave2").text("Maquina", 3).real("Tempo")
        .dateTime("Inicio").dateTime("Final").integer("PontoInicial").integer("Chave2Produto")
        .index({"Chave", "Chave2"}));

    // Branches: read only; `IP` names the database alias of the branch.
    db::Schema::add(db::TableDef("Filiais")
        .text("Filial", 2).text("Descricao", 50).text("IP", 15)
        .primaryKey({"Filial"}));

    // Heads of the transfers between branches (kept in the `Filial`
    // database); the product rows are `Estoque` rows whose `Chave1` is `Chave`.
    db::Schema::add(db::TableDef("Transferencias")
        .text("Chave", 5).notNull().dateTime("Data").text("Tipo", 1).text("Usuario", 50)
        .primaryKey({"Chave"}));

    // Purchase invoice heads, read by the register of entries; no window
    // writes them. `CFOPTranportador` is spelled so in every installation.
    db::Schema::add(db::TableDef("Compras").displayName(QStringLiteral("Compras"))
        .text("Chave", 6).notNull().text("Fornecedor", 5).text("Documento", 10).text("SerieNF", 3)
        .dateTime("Emissao").dateTime("Cancelado").text("ER", 1)
        .money("II").money("DespesasAcessorias").money("ICMSubs").text("CFOP", 2)
        .text("Frete", 3).text("Transportador", 5).real("ICMSTransportador").percentage().text("CFOPTranportador", 2)
        .dateTime("DataFrete").text("Especie", 10).text("ModeloNF", 2).dateTime("EmissaoNF")
        // The order the purchase came from (the purchases list of a product).
        .text("Pedido", 10)
        .references("CFOP", "CFOP", "Chave", QStringLiteral("CFOP"))
        .references("CFOPTranportador", "CFOP", "Chave", QStringLiteral("CFOP do transportador"))
        .primaryKey({"Chave"})
        .index({"Emissao"}, false, "IX_Compras_Emissao"));

    // Consumables warehouse: entry heads, their movements, the items and the
    // sectors that receive what leaves it. `Chave` of an entry is the
    // five-digit counter `Numeracao.EntradaAlmoxarifado`; `Selo` keeps the
    // stamp taken with the entry invoice's number, so a reprint reuses both.
    db::Schema::add(db::TableDef("EntradaAlmoxarifado").displayName(QStringLiteral("Entrada em almoxarifado"))
        .text("Chave", 6).notNull().text("Fornecedor", 5).text("Documento", 10).text("SerieNF", 3)
        .dateTime("Data").dateTime("Chegada").dateTime("Cancelado").text("ER", 1)
        .money("DespesasAcessorias").real("DescontoPer").percentage().money("DescontoValor").withoutSign()
        .money("ICMSubs")
        .money("Frete").withoutSign().text("Transportador", 5).real("ICMSTransportador").percentage()
        .text("CFOPTransportador", 2)
        .text("DocTransportador", 10)
        .text("Pedido", 10).text("Responsavel", 50).text("Observacoes", 255).text("Observacoes2", 255)
        .text("TpRecebimento", 2).text("Despesa", 15).text("CFOP", 2).text("ModeloNF", 2)
        .text("ChaveNFe", 45).text("Selo", 12)
        .references("CFOP", "CFOP", "Chave", QStringLiteral("CFOP"))
        .references("CFOPTransportador", "CFOP", "Chave", QStringLiteral("CFOP do transportador"))
        .references("TpRecebimento", "Cad_Faturadores", "Faturador", QStringLiteral("Recebimento"))
        .primaryKey({"Chave"})
        .index({"Chegada"}, false, "IX_EntradaAlmox_Chegada")
        .index({"Data"}, false, "IX_EntradaAlmox_Data")
        .index({"Documento"}, false, "IX_EntradaAlmox_Documento")
        .index({"Fornecedor", "Documento"}, false, "IX_EntradaAlmox_Fornecedor"));
    // One row per movement of one item; `Chave2` is the row's identity and
    // keeps the lines of a document in the order they were typed. A row
    // written without `Cancelado` counts as live: the column defaults to "F".
    db::Schema::add(db::TableDef("EstoqueAlmoxarifado").displayName(QStringLiteral("Movimentação do almoxarifado"))
        .autoIncrement("Chave2").text("Chave1", 6).text("Tipo", 10).text("Produto", 30)
        // A line's unit price keeps four places (an entry's receipt shows
        // them) and takes no sign.
        .real("Quantidade").money("Preco").places(4).withoutSign().real("ICMS").percentage().real("IPI").percentage()
        .text("CFOP", 2)
        .dateTime("Data").text("Cancelado", 1).defaultValue(QStringLiteral("F")).notNull()
        .text("Historico", 50).text("Documento", 10).text("Lote", 30).text("ER", 1)
        .references("Produto", "ProdutosAlmoxarifado", "Produto", QStringLiteral("Produto"))
        .references("CFOP", "CFOP", "Chave", QStringLiteral("CFOP"))
        .index({"Chave1"}, false, "IX_EstoqueAlmox_Chave1")
        .index({"Produto", "Cancelado", "Data", "Quantidade"}, false, "IX_EstoqueAlmox_Produto")
        // An exit's or an inventory's own rows (cancellation, deletion).
        .index({"Chave1", "Tipo"}, false, "IX_EstoqueAlmox_Chave1Tipo"));
    db::Schema::add(db::TableDef("ProdutosAlmoxarifado").displayName(QStringLiteral("Produtos para almoxarifado"))
        .text("Produto", 30).notNull().text("Descricao", 100).real("ReducaoBase").percentage()
        .money("Custo").withoutSign().text("Unidade", 10).text("Fornecedor", 5).text("Grupo", 4).real("Minimo")
        .dateTime("UCompra").money("UPreco").withoutSign().text("Localizacao", 100).text("Servico", 1)
        .text("Tombamento", 20).text("CF", 8).text("Referencia", 50).text("PlanoContas", 15)
        .text("ST", 3).text("Genero", 2).text("CEST", 7)
        .primaryKey({"Produto"})
        .index({"Descricao"}, false, "IX_ProdutosAlmox_Descricao"));
    db::Schema::add(db::TableDef("Cad_Setores").displayName(QStringLiteral("Setores"))
        .text("CodSetor", 3).notNull().text("Descricao", 25)
        .primaryKey({"CodSetor"})
        .index({"Descricao"}, false, "IX_Setores_Descricao"));

    // Exits to the sectors: the head; its lines are `EstoqueAlmoxarifado`
    // rows of type "Saída" with negative quantities.
    db::Schema::add(db::TableDef("SaidaAlmoxarifado").displayName(QStringLiteral("Saída em almoxarifado"))
        .text("Chave", 5).notNull().dateTime("Data").text("Historico", 50).text("Documento", 10)
        .text("Responsavel", 50).text("Observacoes", 100).text("CodSetor", 3).dateTime("Cancelado")
        .references("CodSetor", "Cad_Setores", "CodSetor", QStringLiteral("Setor"))
        .primaryKey({"Chave"})
        .index({"Data"}, false, "IX_SaidaAlmox_Data")
        .index({"Documento"}, false, "IX_SaidaAlmox_Documento")
        .index({"Historico"}, false, "IX_SaidaAlmox_Historico")
        .index({"CodSetor"}, false, "IX_SaidaAlmox_Setor"));
    // Purchase orders of the warehouse: head, lines and the forecasts not
    // yet confirmed (none of them is stock or a payable).
    db::Schema::add(db::TableDef("PedidoAlmoxarifado").displayName(QStringLiteral("Pedidos para almoxarifado"))
        .text("Chave", 5).notNull().dateTime("Data").dateTime("Chegada").text("Fornecedor", 5)
        .text("Documento", 10).text("Responsavel", 50).text("Observacoes", 255).text("TpRecebimento", 2)
        .text("Despesa", 15).real("DescontoPer").percentage().money("DescontoValor").withoutSign()
        .money("Frete").withoutSign().dateTime("Cancelado")
        .references("TpRecebimento", "Cad_Faturadores", "Faturador", QStringLiteral("Recebimento"))
        .primaryKey({"Chave"})
        .index({"Data"}, false, "IX_PedidoAlmox_Data")
        .index({"Documento"}, false, "IX_PedidoAlmox_Documento")
        .index({"Fornecedor"}, false, "IX_PedidoAlmox_Fornecedor"));
    db::Schema::add(db::TableDef("EstoquePedidoAlmoxarifado").displayName(QStringLiteral("Pedidos para almoxarifado"))
        .autoIncrement("Chave2").text("Chave1", 5).text("Produto", 30).real("Quantidade").withoutSign()
        .real("Liberado").withoutSign()
        .money("Preco").places(4).withoutSign().real("ICMS").percentage().real("IPI").percentage().text("Tipo", 10)
        .dateTime("Data").text("Cancelado", 1)
        .references("Produto", "ProdutosAlmoxarifado", "Produto", QStringLiteral("Produto"))
        .index({"Chave1", "Tipo"}, false, "IX_EstPedidoAlmox_Chave1")
        .index({"Produto"}, false, "IX_EstPedidoAlmox_Produto"));
    db::Schema::add(db::TableDef("PrevisaoOrcamento")
        .autoIncrement("Chave2").text("Chave", 5).dateTime("Vencimento").money("Valor").text("Despesa", 15)
        .index({"Chave"}, false, "IX_PrevisaoOrcamento_Chave"));
    // Counted inventories: the head, the counted lines and the work table of
    // the stock per item at the inventory date. `Execucao` keeps each run's
    // rows apart (the inventory key), so runs never empty each other's rows.
    db::Schema::add(db::TableDef("BalancoFisicoAlmoxarifado")
        .text("Chave", 5).notNull().dateTime("Data").text("Executado", 1).text("Responsavel", 50)
        .primaryKey({"Chave"})
        .index({"Data"}, false, "IX_BalancoFisicoAlmox_Data"));
    db::Schema::add(db::TableDef("BalancoProdutosAlmoxarifado").displayName(QStringLiteral("Inventário de almoxarifado"))
        .autoIncrement("Chave2").text("Chave", 5).text("Produto", 30).real("Quantidade").real("EstQuantidade")
        // The item's cost when counted, as an entry keeps it: four places.
        .real("ConcQuantidade").money("Custo").places(4)
        .references("Produto", "ProdutosAlmoxarifado", "Produto", QStringLiteral("Produto"))
        .index({"Chave"}, false, "IX_BalancoProdutosAlmox_Chave"));
    db::Schema::add(db::TableDef("BalancoAuxiliar")
        .text("Execucao", 10).text("Produto", 30).text("Lote", 10).real("Quantidade").real("Volumes")
        .index({"Execucao", "Produto"}, false, "IX_BalancoAuxiliar_Execucao"));
}

}
