/*
 * Declares the core tables in the schema and creates them in a database together with the rows a
 * first start needs. CriarTabelas is the way in: it runs the declarations, once per process, then
 * `criar`, which has db::ensure make the tables and afterwards writes the first rows. Two
 * process-wide functions, one for progress and one for waiting, are read during that work, so they
 * must be set before it. Database errors with a recognised outside cause are thrown again with a
 * text for the user.
 */
#include "core/Tabelas.h"

#include "core/Agenda.h"
#include "core/BancoDados.h"
#include "core/DatasPeriodo.h"
#include "core/DigitosCGC.h"
#include "core/LancamentoCaixa.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace core {

namespace {

// These names serve TabelasDoNucleo alone; creating the tables does not consult them. A new core
// table therefore needs its declaration and, to be returned there, its name in this list as well.
const QStringList& nomes()
{
    static const QStringList n = {
        "Numeracao", "NumeracaoPedido", "LogSeguranca", "ECF", "Cad_Empresa", "Cad_Vendedor",
        "Cad_Clientes", "Cad_Fornecedores", "Cad_Produtos", "Cad_Faturadores", "Cad_Grupos",
        "Cad_GruposClientes", "Cad_GruposDespesas", "Cad_GruposFornecedores", "Cad_SuperGruposDespesas",
        "Cad_SuperGruposProdutos", "Despesas", "Operacoes", "MunicipiosIBGE", "Placas", "TabelaPrecos",
        "AreasCliente", "GrupoVendedor", "ContatosClientes", "ContatosFornecedores", "ProdutoFornecedor",
        "ProdutoCliente", "ComissaoVendedores", "MetasVendedores", "PrevisaoVendas", "Agenda", "DigitosCGC",
    };
    return n;
}

// Each chain builds one TableDef. A qualifier such as defaultValue, percentage or withoutSign
// belongs to the column named just before it, so a column inserted between the two would take the
// qualifier over. The tables keyed by `Registro` here get their single row from `criar`, which
// writes the 1 itself and does not lean on the default. A five-wide counter ends at 99999, a
// six-wide one at 999999.
void declararContadoresESistema()
{
    // One row of counters, each the last number given out as zero-padded
    // text. The settlement voucher's column is wider than its five digits,
    // so its number goes on past 99999. `Registro` is always 1: its key lets only one workstation create
    // the row when the table is empty.
    db::Schema::add(db::TableDef("Numeracao")
        .integer("Registro").defaultValue(1)
        .text("Vendas", 6).text("Chave", 5).text("Chave3", 5).text("Previsoes", 5)
        .text("ComprovanteBaixaCAR", 10).text("EntradaAlmoxarifado", 5).text("MDFe", 9)
        .text("ProtocoloOperFinanceira", 5).text("SequencialCNAB240", 6).text("SequencialCNAB240CEF", 6)
        .integer("SequencialSicoob").integer("Recibo")
        .text("Chave2", 5).text("Carregamento", 5).text("Romaneio", 5)
        .integer("SequencialBicbanco").integer("SequencialSafra")
        .primaryKey({"Registro"}));
    // A counter row of its own, apart from Numeracao. Both tables have a column `Chave`, and these
    // are separate counters, so code that takes a number must name the right table.
    db::Schema::add(db::TableDef("NumeracaoPedido")
        .integer("Registro").defaultValue(1)
        .text("ChaveAlmoxarifado", 5).text("Chave", 5).text("ChaveCompra", 5)
        .primaryKey({"Registro"}));

    // Audit rows: appended, never changed.
    db::Schema::add(db::TableDef("LogSeguranca")
        .dateTime("Data").text("Origem", 30).text("Funcao", 100).text("Documento", 100)
        .text("Operacao", 50).text("Usuario", 30)
        .index({"Data"}));

    // The installation's settings row (`Registro` as in Numeracao).
    db::Schema::add(db::TableDef("ECF")
        .text("Tipo", 1).integer("NF").text("Ideal", 1).text("Etiqueta", 1).text("MDireta", 1)
        .text("Custo", 1).integer("FormulaCusto").integer("Producao").integer("IPI")
        .integer("VendasEstoque").integer("QtdLinhas").integer("QtdComprovante")
        .integer("QtdComprovantePed").integer("NFMaximo").real("DescontoMaximo").percentage().real("Configuracao")
        .text("SequencialBB", 7).integer("SeqArquivoBBV").dateTime("UEstoque").text("CAPPedidos", 1)
        .integer("Registro").defaultValue(1).primaryKey({"Registro"}));

    // The company that uses the installation (one row).
    db::Schema::add(db::TableDef("Cad_Empresa")
        .autoIncrement("Empresa")
        .text("RazaoSocial", 100).text("Fantasia", 50).text("Sigla", 10).text("Endereco", 55)
        .integer("Numero").text("Bairro", 30).text("UF", 2).text("IBGECidade", 7).text("Cidade", 50)
        .text("CEP", 9).text("Pais", 4).text("CGC", 18).text("Inscricao", 18)
        .text("InscricaoMunicipal", 18).text("InscricaoSubstituicao", 18).text("CNAE", 10)
        .text("RNTCR", 20).text("Fone", 13).text("Fax", 20).text("Email", 36).text("Simples", 1)
        .real("AliquotaSimples").percentage().real("IRPJ").percentage().real("CSLL").percentage()
        .real("PIS").percentage().real("Cofins").percentage().real("INSS").percentage()
        .real("CreditoCF").percentage().text("Mensagem", 100).text("MensDuplicata1", 100).text("MensDuplicata2", 100)
        .text("MensDuplicata3", 100).real("LimiteDuplicata").withoutSign().real("PercentualMulta").percentage()
        .integer("AtrasoClientes").real("TaxaBoleto").withoutSign().integer("DataLimite")
        .text("ModeloNF", 2).text("SerieNF", 3).text("SerieNFEntrada", 3)
        .integer("NF").integer("CTE").integer("NFScan").text("Selo", 15).integer("NFServico")
        .integer("NumeroRecibo").integer("Cheque").integer("NFEntrada").text("SeloEntrada", 12)
        .integer("NF2").text("Selo2", 12).integer("Manifesto")
        .real("TaxaMinima").withoutSign().real("TaxaCapital").withoutSign().real("TaxaInterior").withoutSign()
        .real("TaxaMetropolitana").withoutSign()
        .money("TaxaRedespacho").withoutSign().text("CodIATA", 20).real("MaoDeObra").text("Certificado", 255)
        .text("IsentoIPI", 50).text("ReplicarEmailNfe", 1).text("StatusItemPreVenda", 1)
        .text("PesoPreVenda", 1).text("PesoVenda", 1).text("Prodepe", 1)
        .text("NomeContador", 50).text("CPFContador", 11).text("CRCContador", 10)
        .text("EMailContador", 50).text("FoneContador", 12).text("FaxContador", 12)
        .text("Contato", 50).text("CPFContato", 11).text("EMailContato", 50));

    // Sellers and drivers: every column a window of the system reads or
    // writes. The code is 5 wide because the next-code rule starts at "00001".
    db::Schema::add(db::TableDef("Cad_Vendedor")
        .text("Vendedor", 5).text("Nome", 50).text("Endereco", 100).text("Bairro", 30)
        .text("Cidade", 50).text("UF", 2).text("CEP", 15).text("CPF", 20).text("RG", 20)
        .text("Fone", 30).text("EMail", 50).dateTime("Nascimento").text("Tipo", 1)
        .real("Meta").real("Comissao").percentage().real("DescontoMaximo").percentage().text("Inativo", 1)
        .integer("PlacaCavalo").integer("PlacaCarreta").text("RNTCR", 20)
        .integer("GrupoVendedor").text("Area", 3).text("Titular", 50)
        .text("Foto1", 255).text("Foto2", 255)
        .primaryKey({"Vendedor"}).index({"Nome", "Vendedor"}));
}

// No call here ties one table to another: a code stored in a second table matches its register by
// type and width alone. Client codes are 5 wide in Cad_Clientes, ContatosClientes, ProdutoCliente
// and PrevisaoVendas, and product codes 30 wide in Cad_Produtos, ProdutoFornecedor,
// ProdutoCliente, MetasVendedores and PrevisaoVendas. Widening a code means changing all its
// places together.
void declararCadastros()
{
    // Registers kept by the shared data module. Seller codes are 5 wide
    // wherever they are stored (the next-code rule starts at "00001"), and
    // product codes 30 wide like the products register. The one-row
    // TabelaPrecos carries `Registro` = 1 as its key, so a dataset can edit it.
    // Name indexes carry the key too: grids page through rows in name order by (name, key).
    db::Schema::add(db::TableDef("Cad_Clientes").displayName(QStringLiteral("Clientes"))
        .text("Nome", 50).text("Cliente", 5).text("UF", 2).text("CEP", 15)
        .text("CGC", 20).text("Inscricao", 20).text("Fone", 30).text("CCorrente", 1)
        .text("Bairro", 30).text("Cidade", 50).dateTime("Nascimento").real("Taxa").percentage()
        .text("AG2", 10).text("Bloqueio", 1).text("CC2", 10).text("Classificacao", 2)
        .text("Endereco", 100).text("Fantasia", 50).text("RefPessoal1", 30).text("RefPessoal2", 30)
        .text("Tipo", 1).text("Vendedor", 5).money("Limite").text("Contato", 50)
        .text("Observacoes", 255).text("Portador", 2).money("Comissao").text("EMail", 50)
        .dateTime("Final").dateTime("Inicio").text("PlanoContas", 15).text("Prazo", 2)
        .text("Venda", 1).text("Banco1", 50).text("Banco2", 100).text("DSP", 15)
        .text("Fax", 30).text("IBGECidade", 7).text("AG1", 50).dateTime("Aniversario")
        .text("Empresa", 50).real("Objetivo").text("PontoReferencia", 150).text("RefComercial1", 30)
        .money("ValorMeta").text("CC1", 50).text("EnderecoEmp", 100).text("Estado", 1)
        .text("FoneEmp", 20).text("Grupo", 2).text("IsentoIPI", 1).text("RefComFone1", 20)
        .text("RefComFone2", 20).text("RefComercial2", 30).text("RefPesFone1", 20).text("RefPesFone2", 20)
        // The freight defaults keep the places of the document's fields they
        // fill: the amounts and "V. Peso" two.
        .text("Vendedor2", 5).real("AdValorem").withoutSign().text("Area", 3).real("Comissao2").percentage()
        .real("Despacho").places(2).withoutSign().text("MalaDireta", 1).text("Observacoes2", 100)
        .real("Outros").places(2).withoutSign()
        .real("Pedagio").places(2).withoutSign().real("SecCat").places(2).withoutSign()
        .real("ValorVol").places(2).withoutSign()
        .real("Ademe").places(2).withoutSign()
        .real("Awb").places(2).withoutSign().text("Consumidor", 1).text("IncideIS", 1).dateTime("Sincronizacao")
        .text("Suframa", 50).text("TipoFrete", 3).text("Transportador", 5).real("ValorContrato")
        .primaryKey({"Cliente"}).index({"Nome", "Cliente"})
        // The shared data module lists clients and internal current accounts apart.
        .index({"CCorrente", "Cliente"}));
    // Has to be declared by the time `criar` runs, because GarantirDigitosCGC is called there
    // right after the tables are made.
    DeclararTabelaDigitosCGC();
    // Some names recur with another shape: `Transportador` is one character here but five in
    // Cad_Clientes, and `Grupo` is an integer here but text in the client and product registers.
    // Code shared between registers cannot treat them alike.
    db::Schema::add(db::TableDef("Cad_Fornecedores")
        .text("RazaoSocial", 50).text("Fornecedor", 5).text("Transportador", 1).text("CGC", 20)
        .text("Fone", 30).text("UF", 2).text("Bairro", 30).text("Cidade", 50)
        .text("Endereco", 100).text("Inscricao", 20).text("CEP", 15).text("Fantasia", 50)
        .text("Observacoes", 255).text("Placa", 17).text("Contato", 50).text("Fax", 18)
        .text("PlanoContas", 15).text("SerieTransportador", 1).text("Tipo", 1).text("TpRecebimento", 2)
        .text("EMail", 50).text("Fabricante", 1).integer("Grupo").text("IBGECIdade", 7)
        .text("Inativo", 1).text("InscricaoMunicipal", 18).text("Responsavel", 50).dateTime("Sincronizacao")
        .primaryKey({"Fornecedor"}).index({"RazaoSocial", "Fornecedor"}));
    // `Preco_Tabela`, `Grosso`, `Margem` and `Custo` are also named in ColunasPrecoProduto, which
    // TabelaConferida compares before it writes an edit. It passes over a name that has no field,
    // so a column renamed here must be renamed there too, or its check is lost without an error.
    // PrecoTabela01 to 06 are money while 07 to 20 are real, so a loop over the twenty prices
    // meets two column types.
    db::Schema::add(db::TableDef("Cad_Produtos").displayName(QStringLiteral("Produtos"))
        // A price or a cost takes no sign.
        .text("Produto", 30).text("Descricao", 255).money("Preco_Tabela").withoutSign().money("Custo").withoutSign()
        .text("Grupo", 4).text("Unidade", 10).text("Aplicacao", 255).text("Servico", 1)
        .text("Codigo", 15).money("Grosso").withoutSign().real("ICMS").percentage().text("Localizacao", 100)
        .real("Margem").text("Referencia", 100).real("Minimo").integer("Garantia")
        .text("Inativo", 1).text("Mini", 1).text("Promocao", 1).text("Curva", 1)
        .text("Embalagem", 100).text("ExcluirTabela", 1).real("QtdVolumes").withoutSign().text("Tabela", 1)
        .dateTime("UCompra").money("UCusto").withoutSign().real("Bruto").withoutSign().text("DescricaoFornecedor", 50)
        .real("ICMS2").percentage().real("IPI").percentage().text("Mensagem", 200).real("Comissao").percentage()
        .money("CustoRateiado").withoutSign().text("Estado", 1).real("ISS").percentage(2).real("Liquido").withoutSign()
        .text("PesoProducao", 1).text("PlanoContas", 15).money("PrecoTabela02").withoutSign()
        .money("PrecoTabela03").withoutSign()
        .money("PrecoTabela04").withoutSign().real("DescontoMaximo").percentage().text("DescricaoGrupo", 50)
        .text("IncentivoFiscal", 1)
        .real("Maximo").money("PrecoTabela01").withoutSign().money("PrecoTabela05").withoutSign()
        .money("PrecoTabela06").withoutSign()
        .money("PrevisaoVendas").text("Prioridade", 1).real("RF").real("ReducaoBaseCompra").percentage()
        .integer("Ressuprimento").text("Supergrupo", 2).real("UQuantidade").dateTime("UVenda")
        .text("CF", 8).real("CustoAnteriorBalanco").real("CustoAtualBalanco").dateTime("DataProduzir")
        .real("EstoqueAnterior").text("Foto", 255).real("INSS").percentage().real("PrecoTabela10").withoutSign()
        .real("PrecoTabela11").withoutSign().real("PrecoTabela12").withoutSign().real("ReducaoBase").percentage()
        .dateTime("Sincronizacao")
        .integer("AliquotaICMS").integer("AliquotaIS").text("CodigoBarras", 20).real("Cubagem").withoutSign()
        .real("CustoPP").real("Frete").real("PrecoTabela07").withoutSign().real("PrecoTabela08").withoutSign()
        .real("PrecoTabela09").withoutSign().text("ST", 4).text("Aliquota", 10).real("Cofins").percentage()
        .real("ComissaoTabela01").percentage().real("ComissaoTabela02").percentage()
        .real("ComissaoTabela03").percentage().real("ComissaoTabela04").percentage()
        .real("ComissaoTabela05").percentage().real("ComissaoTabela06").percentage()
        .real("ComissaoTabela07").percentage().real("ComissaoTabela08").percentage()
        .real("ComissaoTabela09").percentage().real("ComissaoTabela10").percentage()
        .real("ComissaoTabela11").percentage().real("ComissaoTabela12").percentage()
        .text("IAT", 1).text("IPPT", 1).real("IR").percentage().real("IVA").percentage()
        .real("PIS").percentage().real("RendimentoEsperado").text("BR_CFOP", 50).text("BR_EX_Tipi", 50)
        .text("BR_Genero", 60).text("BR_Tipo_Item", 50).text("BR_Unidade", 50).text("CEST", 7)
        .text("CFOP01", 2).text("CFOP02", 2).text("CSTIPI", 3).text("CSTPisCofins", 2)
        .text("CodNatReceita", 3).real("ComissaoOperador").percentage().real("ComissaoTabela13").percentage()
        .real("ComissaoTabela14").percentage()
        .real("ComissaoTabela15").percentage().real("ComissaoTabela16").percentage()
        .real("ComissaoTabela17").percentage().real("ComissaoTabela18").percentage()
        .real("ComissaoTabela19").percentage().real("ComissaoTabela20").percentage().dateTime("DTFimPromocao")
        .dateTime("DTIniPromocao")
        .dateTime("DataEstoque").real("Demanda").text("FlagBalanca", 1).text("FlagGrade", 1)
        .text("FlagKit", 1).text("FlagSerial", 1).text("Flag_Aceito", 3).text("Flag_Ativo", 50)
        .text("Flag_Combustivel", 1).text("Flag_Est", 1).text("Flag_Servico", 1).text("Flag_Sis", 1)
        .text("Genero", 2).text("Grade", 1).real("MoedaEstrangeira").text("Origem", 50)
        .integer("PAFASCI").real("PrecoAPrazo").real("PrecoOpcional").real("PrecoTabela13").withoutSign()
        .real("PrecoTabela14").withoutSign().real("PrecoTabela15").withoutSign().real("PrecoTabela16").withoutSign()
        .real("PrecoTabela17").withoutSign()
        .real("PrecoTabela18").withoutSign().real("PrecoTabela19").withoutSign().real("PrecoTabela20").withoutSign()
        .text("SituacaoTributaria", 1)
        .real("Transparencia")
        // Card price, read by the stock consultation under profile 25.
        .money("Cartao").withoutSign()
        .primaryKey({"Produto"}).index({"Descricao", "Produto"})
        // The shared data module lists products and services apart.
        .index({"Servico", "Produto"})
        // The price import finds each row's product by its reference.
        .index({"Referencia", "Produto"}));
    // The first fee ("Ágio 01") below zero is a discount: the settlement of
    // titles proposes it, a counter sale's instalments grow by it.
    db::Schema::add(db::TableDef("Cad_Faturadores").displayName(QStringLiteral("Recebimentos"))
        .text("Faturador", 2).text("Descricao", 100).real("Taxa01").percentage(-1, formato::Sinal::Com).text("Sigla", 10)
        .text("AlterarPDV", 1).real("Comissao").percentage().real("Prazo01").withoutSign().real("Prazo02").withoutSign()
        .real("Prazo03").withoutSign().real("Prazo04").withoutSign().real("Prazo05").withoutSign()
        .real("Prazo06").withoutSign()
        .real("Prazo07").withoutSign().real("Prazo08").withoutSign().real("Prazo09").withoutSign()
        .real("Prazo10").withoutSign()
        .real("Prazo11").withoutSign().real("Prazo12").withoutSign().text("TEF", 1).real("Taxa02").percentage()
        .real("Taxa03").percentage().real("Taxa04").percentage().real("Taxa05").percentage().real("Taxa06").percentage()
        .real("Taxa07").percentage().real("Taxa08").percentage().real("Taxa09").percentage().real("Taxa10").percentage()
        .real("Taxa11").percentage().real("Taxa12").percentage().text("Boleto", 1).text("TaxaBoleto", 1)
        .text("CAR", 1).text("CodigoSefaz", 2).text("Portador", 2)
        .primaryKey({"Faturador"}));
    // `Grupo` has the width of Cad_Produtos.Grupo, and `SuperGrupo` that of the key of
    // Cad_SuperGruposProdutos. Both are text, so leading zeros count: "01" and "1" are different
    // codes.
    db::Schema::add(db::TableDef("Cad_Grupos")
        .text("Grupo", 4).text("Descricao", 50).text("Tabela", 3).text("SuperGrupo", 2)
        .text("Promocao", 3).text("Bonificado", 3).text("CF", 8).text("Estado", 1)
        .dateTime("Sincronizacao")
        .primaryKey({"Grupo"}));
    db::Schema::add(db::TableDef("Cad_GruposClientes")
        .text("Descricao", 50).text("Grupo", 2).text("Estado", 1).dateTime("Sincronizacao")
        .primaryKey({"Grupo"}));
    db::Schema::add(db::TableDef("Cad_GruposDespesas")
        .text("Descricao", 50).text("Grupo", 4).text("SuperGrupo", 2)
        .primaryKey({"Grupo"}));
    // Unlike the other group registers, whose codes are text, this one is numbered by the
    // database, which is why Cad_Fornecedores.Grupo is an integer. An insert leaves `Grupo` out.
    db::Schema::add(db::TableDef("Cad_GruposFornecedores")
        .text("Descricao", 50).autoIncrement("Grupo"));
    db::Schema::add(db::TableDef("Cad_SuperGruposDespesas")
        .text("Grupo", 2).text("Descricao", 50).text("PlanoContas", 3)
        .primaryKey({"Grupo"}));
    db::Schema::add(db::TableDef("Cad_SuperGruposProdutos")
        .text("Descricao", 50).text("Grupo", 2)
        .primaryKey({"Grupo"}));
    // The 15 characters of `Despesa` are also the width of `PlanoContas` in the client, supplier
    // and product registers. `criar` adds the automatic account with `Despesa` and `Descricao`
    // alone, so any column made mandatory here would need a default for that insert to work.
    db::Schema::add(db::TableDef("Despesas").displayName(QStringLiteral("Plano de contas"))
        .text("Descricao", 50).text("Despesa", 15).text("Movimento", 1).text("TipoDespesa", 1)
        .text("Grupo", 4).money("Limite").text("Codigo", 10)
        .primaryKey({"Despesa"}));
    // The two defaults are text, since "07" kept as a number would lose its zero. They apply to a
    // row inserted without these columns, not to one that sets them.
    db::Schema::add(db::TableDef("Operacoes").displayName(QStringLiteral("Operações"))
        .text("Descricao", 50).text("Operacao", 2).text("Agencia", 10).text("CC", 10)
        .text("DGAgencia", 1).real("NN").text("PreImpresso", 1).text("Carteira", 3)
        .text("Convenio", 20).text("Cartorio", 1).integer("Dias").integer("DiasProtesto")
        .text("DGCC", 2).text("Carteira2", 1).text("Boleto", 1).text("BoletoEmpresa", 50)
        .integer("Cheque").text("Complemento", 10).text("LayoutCobranca", 15).integer("SequencialCNAB")
        .text("Posto", 2).defaultValue(QStringLiteral("07"))
        .text("BancoCheque", 3).defaultValue(QStringLiteral("341"))
        .primaryKey({"Operacao"}));
    // The index starts with `UF` because a city's name can occur in more than one state: it serves
    // a listing of one state by name as well as a search for one city in it.
    db::Schema::add(db::TableDef("MunicipiosIBGE")
        .text("Cidade", 50).text("IBGECidade", 7).text("UF", 2).text("CodUF", 2)
        .primaryKey({"IBGECidade"}).index({"UF", "Cidade"}));
    // `PlacaCavalo` and `PlacaCarreta` in Cad_Vendedor are integers like `Chave`, so they cannot
    // hold the text of `Placa`.
    db::Schema::add(db::TableDef("Placas")
        .text("Ano", 9).text("CPF", 20).text("Carroceria", 50).text("Chassis", 50)
        .autoIncrement("Chave").text("Cidade", 50).text("Cor", 50).text("Lona", 50)
        .text("Marca", 50).text("Placa", 8).text("Proprietario", 20).text("Renavan", 50)
        .text("Tipo", 50).text("UF", 2));
    // `criar` writes no first row here, unlike the other tables with a `Registro` key, so readers
    // must be ready to find the table empty.
    db::Schema::add(db::TableDef("TabelaPrecos")
        .real("Percentual1").real("Percentual2").real("Percentual3").real("Percentual4")
        .real("Percentual5").real("Percentual6").text("Titulo1", 30).text("Titulo2", 30)
        .text("Titulo3", 30).text("Titulo4", 30).text("Titulo5", 30).text("Titulo6", 30)
        .dateTime("Final").dateTime("Inicio").real("Comissao1").percentage().real("Comissao2").percentage()
        .real("Comissao3").percentage().real("Comissao4").percentage().real("Comissao5").percentage()
        .real("Comissao6").percentage()
        .integer("Registro").defaultValue(1).primaryKey({"Registro"}));
    db::Schema::add(db::TableDef("AreasCliente")
        .text("Area", 3).text("Descricao", 50)
        .primaryKey({"Area"}));
    db::Schema::add(db::TableDef("GrupoVendedor")
        .text("Descricao", 30).autoIncrement("GrupoVendedor"));
    // The client comes first in the key, so a contact code need be unique only within its client:
    // contact "01" can exist for client "00001" and for "00002". ContatosFornecedores follows the
    // same pattern. `Contato` in Cad_Clientes is a 50-wide text, not this code.
    db::Schema::add(db::TableDef("ContatosClientes")
        .dateTime("Aniversario").text("Cliente", 5).text("Contato", 2).text("EMail", 50)
        .text("Fone", 20).text("Funcao", 30).text("Nome", 50).text("Observacoes", 100)
        .primaryKey({"Cliente", "Contato"}));
    db::Schema::add(db::TableDef("ContatosFornecedores")
        .dateTime("Aniversario").text("Contato", 2).text("EMail", 50).text("Fone", 20)
        .text("Fornecedor", 5).text("Funcao", 30).text("Nome", 50)
        .primaryKey({"Fornecedor", "Contato"}));
    db::Schema::add(db::TableDef("ProdutoFornecedor")
        .text("Fornecedor", 5).text("Produto", 30)
        .primaryKey({"Fornecedor", "Produto"}));
    // One row for each client and product. `Periodo` and `Quantidade` are outside the key, so a
    // second price for the same pair cannot be added with another period; the existing row has to
    // be changed.
    db::Schema::add(db::TableDef("ProdutoCliente")
        .money("Preco").withoutSign().text("Produto", 30).text("Cliente", 5).integer("Periodo")
        .real("Quantidade").withoutSign()
        .primaryKey({"Cliente", "Produto"}));
    // `Desconto` is part of the key, so a seller can have several commissions, one per discount.
    // Seller "00001" may have rows for 0, 5 and 10 per cent, while a second row for 5 is refused.
    db::Schema::add(db::TableDef("ComissaoVendedores")
        .real("Comissao").percentage().real("Desconto").percentage().text("Vendedor", 5)
        .primaryKey({"Vendedor", "Desconto"}));
    // A target per seller and product, kept apart from the single `Meta` in the seller's own row.
    db::Schema::add(db::TableDef("MetasVendedores")
        .real("Meta").text("Produto", 30).text("Vendedor", 5)
        .primaryKey({"Vendedor", "Produto"}));
    db::Schema::add(db::TableDef("PrevisaoVendas")
        .text("Cliente", 5).real("PrevisaoVenda").text("Produto", 30)
        .primaryKey({"Cliente", "Produto"}));
}

}

// The static's initialiser runs on the first call, and the language makes other threads wait for
// it, so repeated calls cost nothing and add no declaration twice.
void DeclararTabelas()
{
    // Once per process: declarations already handed out stay as they are.
    static const bool feito = [] {
        declararContadoresESistema();
        declararCadastros();
        DeclararTabelasDatas();
        agenda::DeclararTabela();
        return true;
    }();
    (void)feito;
}

// Gives the definitions in the order of `nomes`. A name the schema does not know is left out
// without an error, so DeclararTabelas must have run first or the list comes back short.
QList<const db::TableDef*> TabelasDoNucleo()
{
    QList<const db::TableDef*> r;
    for (const QString& n : nomes())
        if (const db::TableDef* t = db::Schema::find(n)) r << t;
    return r;
}

namespace {
// Held inside a function so that it is constructed on first use, whatever the order in which the
// program's static objects are set up. It stays empty until DefinirProgressoCriacao is called.
db::EnsureProgress& progressoCriacao()
{
    static db::EnsureProgress p;
    return p;
}

// A table name cannot be bound as a parameter, hence the text substitution. COUNT(*) gives one row
// even for an empty table, so a fetch without a row is not an answer of zero; checkFetch looks at
// the statement before the result is used, since a failed read taken for "empty" would make
// `criar` insert a row.
bool temLinha(db::Database& banco, const QString& tabela)
{
    // The table name comes from the fixed seed list below.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela));
    const bool lido = st->next();
    db::sql::checkFetch(*st);
    return lido && st->value(0).toLongLong() > 0;
}
}

void DefinirProgressoCriacao(db::EnsureProgress progresso) { progressoCriacao() = std::move(progresso); }

namespace {
std::function<void()>& esperaCriacao()
{
    static std::function<void()> e;
    return e;
}
}

void DefinirEsperaCriacao(std::function<void()> espera) { esperaCriacao() = std::move(espera); }

// With a wait function set, the work goes through db::runAside; without one it runs directly in
// the caller. `criar` passes a lambda that refers to its local variables and commits after this
// call, so it depends on the work being finished when this returns.
void GravarNaCriacao(db::Database& banco, const std::function<void()>& trabalho)
{
    if (esperaCriacao()) db::runAside(banco, trabalho, esperaCriacao());
    else trabalho();
}

namespace {
void criar(db::Database& banco)
{
    // Has to be found out before db::ensure, after which the table exists in every case. Case is
    // ignored because a server may give back an unquoted name in capitals or in small letters.
    bool ecfNova = true;
    for (const QString& t : banco.connection().tables())
        if (t.compare(QStringLiteral("ECF"), Qt::CaseInsensitive) == 0) ecfNova = false;
    // SQLite creates the tables and their first rows in one transaction, so a
    // first start cut short leaves nothing. The servers cannot write into a
    // table in the transaction that creates it: the tables are made first and
    // the rows after, and a start after an interrupted one adds what is
    // missing (the counter row is the mark of a finished first start).
    const bool sqlite = banco.backend() == db::Backend::SQLite;
    // Empty on the servers, where the tables and the rows are stored in separate steps. On SQLite
    // it spans everything down to the commit at the end of the function, so the inTransaction
    // below works inside it, and an exception on the way leaves before that commit.
    std::optional<db::Transaction> tudo;
    if (sqlite) tudo.emplace(banco);
    db::ensure(banco, progressoCriacao());
    GravarNaCriacao(banco, [&] {
        GarantirDigitosCGC(banco);
        db::inTransaction(banco, [&] {
            // Read before the counter row goes in, because the ECF test below needs the earlier
            // state. A new database has `ecfNova` true and gets its settings row. After a server
            // start cut short between tables and rows, `ecfNova` is false, but there is no counter
            // and ECF is empty, so the row is added now. Once a start has finished, the counter
            // exists and an emptied ECF stays empty. Both rows share one transaction, so the
            // counter cannot be stored without the settings.
            const bool contadores = temLinha(banco, QStringLiteral("Numeracao"));
            if (!contadores)
                db::sql::exec(banco, QStringLiteral("INSERT INTO Numeracao (Registro) VALUES (1)"));
            // Tested by itself, not through `contadores`: this row is put back on any start that
            // finds the table empty.
            if (!temLinha(banco, QStringLiteral("NumeracaoPedido")))
                db::sql::exec(banco, QStringLiteral("INSERT INTO NumeracaoPedido (Registro) VALUES (1)"));
            // The cash book's automatic rows post on the system's own account
            // "AU" (the chart of accounts hides it): a row of the chart, as
            // every account a cash row names, on every database, a new one
            // or one that lost it.
            if (!db::sql::hasRow(banco, QStringLiteral("SELECT Despesa FROM Despesas WHERE Despesa = ?"),
                                 {core::DespesaAutomatica}))
                db::sql::exec(banco, QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES (?, ?)"),
                              {core::DespesaAutomatica, QStringLiteral("AUTOM.")});
            // An empty settings table after a finished first start was emptied by
            // hand: that stays an error the start-up reports.
            if (ecfNova || (!contadores && !temLinha(banco, QStringLiteral("ECF")))) {
                // A fresh installation: counter sale without a fiscal printer, no
                // profile, the first entry of every settings group.
                db::sql::exec(banco,
                              QStringLiteral("INSERT INTO ECF (Registro, Tipo, NF, Ideal, Etiqueta, MDireta, Custo, FormulaCusto, Producao, IPI, "
                                             "VendasEstoque, QtdLinhas, QtdComprovante, QtdComprovantePed, NFMaximo, "
                                             "DescontoMaximo, Configuracao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {1, QStringLiteral("1"), 0, QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("1"),
                               QStringLiteral("1"), 1, 1, 1, 1, 31, 1, 1, 0, 0.0, 0.0});
            }
        });
    });
    // Reached only when the tables and all the rows went through without an exception.
    if (tudo) tudo->commit();
}
}

// Can be called at every start: the declarations run once, and rows already there are not inserted
// again. The declarations come first because db::ensure takes its tables from the schema, not from
// an argument.
void CriarTabelas(db::Database& banco)
{
    DeclararTabelas();
    try {
        criar(banco);
    } catch (const db::Error& e) {
        // A disk without room or a file another program holds is not a fault
        // of the tables: the user is told that cause, naming the database.
        const bool servidor = banco.backend() != db::Backend::SQLite;
        // The driver's text is taken once and used twice, to sort the failure and to build the
        // message, so the two cannot disagree.
        const QString texto = bd::TextoDriver(e);
        const bd::CausaFalha causa = bd::CausaDaFalha(banco.params().location, texto, servidor);
        // A bare `throw` passes on the original exception with its own type and content. For a
        // recognised cause a new db::Error takes its place, with the user's text in front and the
        // original detail kept for diagnosis.
        if (causa == bd::CausaFalha::Outra) throw;
        throw db::Error(bd::MensagemFalha(causa, banco.params().location, texto, servidor), e.detail());
    }
}

}
