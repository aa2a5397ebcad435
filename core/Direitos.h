#pragma once
// The users' rights: one-letter fields of the users table holding "T" or
// "F". Code asks for a right by what it allows; the stored column names
// stay as the table has them (several say something else than they guard).
#include <QList>
#include <QString>
#include <functional>

enum class Direito {
    Administrar,            // Administrador
    Cadastros,              // Cadastros
    BaixaCAP,               // BaixaCAP
    BaixaCAR,               // BaixaCAR: commands "CAR" and "Baixa em contas a receber"
    Compras,                // Compras
    Previsoes,              // VendasVista: toolbar "Previsões"
    ExcederEstoque,         // VendasPrazo
    Faturamento,            // Faturamento: menu "Fiscais" of the reports
    Caixa,                  // Caixa
    RelatoriosFinanceiros,  // ExclCaixa: menu "Financeiros" of the reports
    RelatoriosGerenciais,   // Saldos
    CadOperacoes,           // Fluxo
    CadDespesas,            // Despesas
    CadContasCorrentes,     // CC
    TabelaPrecos,           // TabPrecos
    FechamentoContabil,     // CAP
    AlterarPreco,           // CAR
    Cancelar,               // EstoqueMinimo: editing or cancelling posted documents
    Estoque,                // Estoque
    Vendas,                 // Vendas
    EstoqueReservado,       // EstoqueReservado
    BaixaCARContratos,      // Comissoes: settling receivables and contract titles
    CadClientes,            // CadCliente
    CadFornecedores,        // CadFornecedor
    CadProdutos,            // CadProdutos
    CadVendedores,          // CadVendedores
    Recebimentos,           // CadContabilidade
    LiberarBloqueio,        // LibBloqueio
    Producao,               // Producao
    Relatorios,             // Relatorios
    Reativar,               // Reativar
    BaixaPrevisoes,         // BaixaPagamento
    Pedidos,                // Pedidos
    PedidosCompra,          // PedidosCompra
    Projeto,                // Projeto
    PermitirDesconto,       // PermitirDesconto
    PermitirComissao,       // PermitirComissao
    PermitirQuantidade,     // PermitirQuantidade
    PermitirImpostos,       // PermitirImpostos
    PermitirCliente,        // PermitirCliente
    RecursosHumanos,        // RecursosHumanos
    RecursosHumanos2,       // RercursosHumanos (a second field, spelt so in the table)
    Almoxarifado,           // Almoxarifado
    Consultas,              // Consultas
    Rotinas,                // Rotinas
    Emprestimos,            // Emprestimos
    VisualizarPreVenda,     // VisualizarPreVenda
    AlterarTipoRecebimento, // AlterarTipoRecebimento
    ExcluirContratos,       // ExcluirContratos
    ExcluirPrevisoes,       // ExcluirPrevisoes
    ExibirCadastros,        // ExibirCadastros
    ProrrogarCAR,           // ProrrogarTitulos
    AlterarImpresso,        // AlterarImpresso
    RelatorioProducao,      // RelatorioProducao
    CRM,                    // CRM
    Devolucao,              // Devolucao
    Contratos,              // Contratos
    Servicos,               // Servicos
};

// The other columns of the user's row that windows read for the
// logged-in user (stored column names).
enum class DadoUsuario {
    FormulaProducao,   // level of the production formulas the user may edit ("0": all)
    VendasEstoque,
    EstoqueTabela,
    Empresa,
    DescontoMaximo,
    EMail,
    VendedorCRM,
    Supergrupo,
    Setor,
};

namespace direitos {

// Column of the users table that stores the right.
QString Coluna(Direito d);
// Every right, in the table's column order.
const QList<Direito>& Todos();

// Where the checks read the logged-in user's rights: a function that gives
// the stored text of one column of that user's own row, read afresh at
// each check so a change saved in the editor applies at once.
using Fonte = std::function<QString(const QString& coluna)>;
void DefinirFonte(Fonte fonte);

// True when the logged-in user holds the right; no message.
bool Tem(Direito d);
// The check every command and window runs: shows "Desculpe, você não tem
// permissão" and returns false when the user lacks the right.
bool Verificar(Direito d);

// Column of the users table that stores the datum.
QString Coluna(DadoUsuario d);
// The stored text of that column in the logged-in user's own row, read
// afresh by its key like the rights; empty when nobody is logged in or the
// column is empty.
QString Dado(DadoUsuario d);

inline const QString MensagemSemPermissao = QStringLiteral("Desculpe, você não tem permissão");

}

// ---- the actions a right guards
//
// What a window does that needs a right beyond the one that opened it (the
// opening rights are the commands' own, menu::Catalogo): each action names
// its rights here, once, and the code that writes asks for the action, at the
// moment it writes, so the check reads the user logged in now (another may
// have logged in with "Logar com outro usuário" since the window opened).
enum class AcaoGuardada {
    // Users and permissions editor.
    GravarUsuario,
    ExcluirUsuario,
    // Registrations window: each register's rows, and what goes with them.
    GravarCliente,
    GravarFornecedor,
    GravarProduto,
    GravarVendedor,
    GravarOperacao,
    GravarContaCorrente,
    GravarPlanoContas,
    GravarFaturador,
    BloquearCliente,
    AlterarLimiteCliente,
    FormulaServico,
    // Price table.
    AlterarPrecoTabela,
    // Freight document.
    AlterarConhecimentoAnterior,
    CancelarConhecimento,
    AlterarPrecoConhecimento,
    AlterarImpresso,
    // Counter sale.
    AlterarVendaBalcao,
    AlterarPrecoBalcao,
    ExcederLimiteBalcao,
    CadastrarProdutoBalcao,
    // Receivables settlement window.
    BaixarTitulo,
    VendaCredito,
    AcrescimoDescontoTitulo,
    ParcelarTitulo,
    UnificarTitulos,
    DesfazerParcelamento,
    ProrrogarTitulo,
    DesfazerPendencia,
    RetornoCobranca,
    // Contracts window.
    BaixarContrato,
    ExcluirContrato,
    DiminuirContrato,
    UnificarContratos,
    // Payable forecasts.
    ExcluirPrevisao,
    BaixarPrevisao,
    // Cash book.
    LancamentoCaixaAnterior,
    // Warehouse and production.
    CancelarEntradaAlmoxarifado,
    CancelarSaidaAlmoxarifado,
    ExecutarProducao,
    ExcederEstoqueProducao,
};

namespace acoes {

// One row of the table: the window where the clerk reaches the action (the
// name its command or button registers), what the clerk does, and the rights
// it needs, every one of them.
struct Linha {
    AcaoGuardada acao;
    QString janela;
    QString legenda;
    QList<Direito> direitos;
};
// The whole table, one row per action.
const QList<Linha>& Tabela();
const Linha& De(AcaoGuardada a);

// The user logged in now holds every right of the action; no message.
bool Tem(AcaoGuardada a);
// Shows "Desculpe, você não tem permissão" and returns false unless he does.
bool Verificar(AcaoGuardada a);
// For the code that writes inside a rule or a dataset's event: throws the
// refusal (db::Error) unless he does, so nothing is written.
void Exigir(AcaoGuardada a);

}
