/*
 * Answers whether the logged-in user may do something, in two layers. In direitos, a right is
 * turned into a column name and the one shared Fonte is asked for that column's text; nothing is
 * cached, so each check calls it again. In acoes, a guarded action is looked up in a table of
 * required rights, and each is passed to direitos::Tem. Both layers offer a silent Tem and a
 * Verificar that shows a message; acoes adds Exigir, which throws. Until DefinirFonte installs a
 * source, every right is refused.
 */
#include "core/Direitos.h"

#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QList>

namespace direitos {

namespace {
// Pairs a right with its column; the name is plain ASCII text, converted to QString when asked
// for.
struct Par { Direito d; const char* coluna; };
const Par kColunas[] = {
    {Direito::Administrar, "Administrador"}, {Direito::Cadastros, "Cadastros"}, {Direito::BaixaCAP, "BaixaCAP"},
    {Direito::BaixaCAR, "BaixaCAR"}, {Direito::Compras, "Compras"}, {Direito::Previsoes, "VendasVista"},
    {Direito::ExcederEstoque, "VendasPrazo"}, {Direito::Faturamento, "Faturamento"}, {Direito::Caixa, "Caixa"},
    {Direito::RelatoriosFinanceiros, "ExclCaixa"}, {Direito::RelatoriosGerenciais, "Saldos"},
    {Direito::CadOperacoes, "Fluxo"}, {Direito::CadDespesas, "Despesas"}, {Direito::CadContasCorrentes, "CC"},
    {Direito::TabelaPrecos, "TabPrecos"}, {Direito::FechamentoContabil, "CAP"}, {Direito::AlterarPreco, "CAR"},
    {Direito::Cancelar, "EstoqueMinimo"}, {Direito::Estoque, "Estoque"}, {Direito::Vendas, "Vendas"},
    {Direito::EstoqueReservado, "EstoqueReservado"}, {Direito::BaixaCARContratos, "Comissoes"},
    {Direito::CadClientes, "CadCliente"}, {Direito::CadFornecedores, "CadFornecedor"},
    {Direito::CadProdutos, "CadProdutos"}, {Direito::CadVendedores, "CadVendedores"},
    {Direito::Recebimentos, "CadContabilidade"}, {Direito::LiberarBloqueio, "LibBloqueio"},
    {Direito::Producao, "Producao"}, {Direito::Relatorios, "Relatorios"}, {Direito::Reativar, "Reativar"},
    {Direito::BaixaPrevisoes, "BaixaPagamento"}, {Direito::Pedidos, "Pedidos"},
    {Direito::PedidosCompra, "PedidosCompra"}, {Direito::Projeto, "Projeto"},
    {Direito::PermitirDesconto, "PermitirDesconto"}, {Direito::PermitirComissao, "PermitirComissao"},
    {Direito::PermitirQuantidade, "PermitirQuantidade"}, {Direito::PermitirImpostos, "PermitirImpostos"},
    {Direito::PermitirCliente, "PermitirCliente"}, {Direito::RecursosHumanos, "RecursosHumanos"},
    {Direito::RecursosHumanos2, "RercursosHumanos"}, {Direito::Almoxarifado, "Almoxarifado"},
    {Direito::Consultas, "Consultas"}, {Direito::Rotinas, "Rotinas"}, {Direito::Emprestimos, "Emprestimos"},
    {Direito::VisualizarPreVenda, "VisualizarPreVenda"}, {Direito::AlterarTipoRecebimento, "AlterarTipoRecebimento"},
    {Direito::ExcluirContratos, "ExcluirContratos"}, {Direito::ExcluirPrevisoes, "ExcluirPrevisoes"},
    {Direito::ExibirCadastros, "ExibirCadastros"}, {Direito::ProrrogarCAR, "ProrrogarTitulos"},
    {Direito::AlterarImpresso, "AlterarImpresso"}, {Direito::RelatorioProducao, "RelatorioProducao"},
    {Direito::CRM, "CRM"}, {Direito::Devolucao, "Devolucao"}, {Direito::Contratos, "Contratos"},
    {Direito::Servicos, "Servicos"},
};

// Held inside the function so that it is constructed on first use, even if that happens while
// other globals are still being initialised. It starts as an empty std::function, which tests
// false and stands for nobody logged in.
Fonte& fonte()
{
    static Fonte f;
    return f;
}
}

// A right without a row in kColunas gives an empty name, which Tem would then pass to the source
// as it is.
QString Coluna(Direito d)
{
    for (const Par& p : kColunas)
        if (p.d == d) return QString::fromLatin1(p.coluna);
    return {};
}

const QList<Direito>& Todos()
{
    // Built from kColunas on the first call and kept, so the returned reference stays valid for
    // later callers.
    static const QList<Direito> todos = [] {
        QList<Direito> l;
        for (const Par& p : kColunas) l << p.d;
        return l;
    }();
    return todos;
}

// Replaces the source for all later checks. Passing an empty function returns to the state where
// nobody is logged in.
void DefinirFonte(Fonte f) { fonte() = std::move(f); }

bool Tem(Direito d)
{
    // Nobody logged in holds no right.
    return fonte() && fonte()(Coluna(d)) == u"T";
}

QString Coluna(DadoUsuario d)
{
    // There is no default case, so a compiler that checks enum switches can warn when a new
    // DadoUsuario has no column. The return after the switch covers values outside the enum.
    switch (d) {
    case DadoUsuario::FormulaProducao: return QStringLiteral("FormulaProducao");
    case DadoUsuario::VendasEstoque: return QStringLiteral("VendasEstoque");
    case DadoUsuario::EstoqueTabela: return QStringLiteral("EstoqueTabela");
    case DadoUsuario::Empresa: return QStringLiteral("Empresa");
    case DadoUsuario::DescontoMaximo: return QStringLiteral("DescontoMaximo");
    case DadoUsuario::EMail: return QStringLiteral("EMail");
    case DadoUsuario::VendedorCRM: return QStringLiteral("VendedorCRM");
    case DadoUsuario::Supergrupo: return QStringLiteral("Supergrupo");
    case DadoUsuario::Setor: return QStringLiteral("Setor");
    }
    return {};
}

// An empty result can mean either no source or an empty column; callers cannot tell the two apart
// from it.
QString Dado(DadoUsuario d) { return fonte() ? fonte()(Coluna(d)) : QString(); }

// The message only informs the user. The caller has to act on the false and stop.
bool Verificar(Direito d)
{
    if (Tem(d)) return true;
    ui::ShowMessage(MensagemSemPermissao);
    return false;
}

}

namespace acoes {

namespace {
using A = AcaoGuardada;
using D = Direito;
// The windows by the names their commands or buttons register.
const QList<Linha> kTabela = {
    {A::GravarUsuario, "TFPermissoes", "Incluir ou alterar um usuário e seus direitos", {D::Administrar}},
    {A::ExcluirUsuario, "TFPermissoes", "Excluir um usuário", {D::Administrar}},

    {A::GravarCliente, "TFCadastros", "Gravar ou excluir um cliente, seus contatos e previsões", {D::CadClientes}},
    {A::GravarFornecedor, "TFCadastros", "Gravar ou excluir um fornecedor, transportador ou seus contatos", {D::CadFornecedores}},
    {A::GravarProduto, "TFCadastros", "Gravar ou excluir um produto, serviço ou grupo", {D::CadProdutos}},
    {A::GravarVendedor, "TFCadastros", "Gravar ou excluir um vendedor, suas comissões e metas", {D::CadVendedores}},
    {A::GravarOperacao, "TFCadastros", "Gravar ou excluir uma operação", {D::CadOperacoes}},
    {A::GravarContaCorrente, "TFCadastros", "Gravar ou excluir uma conta corrente", {D::CadContasCorrentes}},
    {A::GravarPlanoContas, "TFCadastros", "Gravar ou excluir uma conta do plano de contas", {D::CadDespesas}},
    {A::GravarFaturador, "TFCadastros", "Gravar ou excluir um faturador", {D::Recebimentos}},
    {A::BloquearCliente, "TFCadastros", "Bloquear ou liberar um cliente ou conta corrente", {D::LiberarBloqueio}},
    {A::AlterarLimiteCliente, "TFCadastros", "Alterar o limite de crédito de um cliente (perfis 6 e 9)", {D::Administrar}},
    {A::FormulaServico, "TFCadastros", "Fórmula de produção de um serviço", {D::Producao}},

    {A::AlterarPrecoTabela, "TFTabelaPrecos", "Alterar preço ou custo na grade", {D::AlterarPreco}},

    {A::AlterarConhecimentoAnterior, "TFVendas2", "Alterar conhecimento de dia anterior, suas notas e parcelas", {D::Cancelar}},
    {A::CancelarConhecimento, "TFVendas2", "Cancelar conhecimento", {D::Cancelar}},
    {A::AlterarPrecoConhecimento, "TFVendas2", "Preço abaixo do da tabela", {D::AlterarPreco}},
    {A::AlterarImpresso, "TFVendas2", "Marcar ou desmarcar \"Impresso\"", {D::AlterarImpresso}},

    {A::AlterarVendaBalcao, "PDV", "Alterar / excluir vendas", {D::Cancelar}},
    {A::AlterarPrecoBalcao, "PDV", "Preço abaixo do oferecido", {D::AlterarPreco}},
    {A::ExcederLimiteBalcao, "PDV", "Vender acima do limite do cliente", {D::LiberarBloqueio}},
    {A::CadastrarProdutoBalcao, "PDV", "Cadastrar produto no PDV", {D::CadProdutos}},

    {A::BaixarTitulo, "TFCARBaixa", "Baixar ou estornar títulos", {D::BaixaCARContratos}},
    {A::VendaCredito, "TFCARBaixa", "Venda de crédito", {D::BaixaCARContratos}},
    {A::AcrescimoDescontoTitulo, "TFCARBaixa", "Cheque devolvido (Acrés./Desc.)", {D::BaixaCARContratos}},
    {A::ParcelarTitulo, "TFCARBaixa", "Parcelar título", {D::BaixaCARContratos}},
    {A::UnificarTitulos, "TFCARBaixa", "Unificar títulos", {D::BaixaCARContratos}},
    {A::DesfazerParcelamento, "TFCARBaixa", "Desfazer parcelamento ou unificação", {D::BaixaCARContratos}},
    {A::ProrrogarTitulo, "TFCARBaixa", "Prorrogar título", {D::ProrrogarCAR, D::BaixaCARContratos}},
    {A::DesfazerPendencia, "TFCARBaixa", "Desfazer pendência", {D::BaixaCARContratos}},
    {A::RetornoCobranca, "TFCARBaixa", "Retorno do banco", {D::BaixaCARContratos}},

    {A::BaixarContrato, "TFContratos", "Baixar ou estornar títulos de contrato", {D::BaixaCARContratos}},
    {A::ExcluirContrato, "TFContratos", "Excluir título de contrato", {D::ExcluirContratos}},
    {A::DiminuirContrato, "TFContratos", "Diminuir o valor de um título de contrato", {D::ExcluirContratos}},
    {A::UnificarContratos, "TFContratos", "Unificar títulos de contrato", {D::BaixaCARContratos}},

    {A::ExcluirPrevisao, "TFDespesasPagar", "Excluir previsão", {D::ExcluirPrevisoes}},
    {A::BaixarPrevisao, "TFDespesasPagar", "Baixar ou estornar previsões", {D::BaixaPrevisoes}},

    {A::LancamentoCaixaAnterior, "TFLan_Caixa", "Gravar lançamento de dia anterior", {D::Cancelar}},

    {A::CancelarEntradaAlmoxarifado, "TFEntradaAlmoxarifado", "Cancelar entrada", {D::Cancelar}},
    {A::CancelarSaidaAlmoxarifado, "TFSaidaAlmoxarifado", "Cancelar saída", {D::Cancelar}},
    {A::ExecutarProducao, "TFProgramacaoProducao", "Executar produção", {D::Producao}},
    {A::ExcederEstoqueProducao, "TFTransformacao", "Consumir mais matéria-prima que o estoque", {D::ExcederEstoque}},
};
}

// The table is a namespace-level object holding QStrings, filled during program start-up.
// Constructors of globals in other source files must not call this or De(), since the order
// between source files is not fixed.
const QList<Linha>& Tabela() { return kTabela; }

// The first matching row wins, so a second row for the same action would be ignored. The fallback
// asks for Administrar because an empty list of rights would make Tem() return true: an action
// without a row is refused to users who are not administrators.
const Linha& De(AcaoGuardada a)
{
    for (const Linha& l : kTabela)
        if (l.acao == a) return l;
    // Every action has its row (a test of core goes through them all).
    static const Linha nenhuma{a, {}, {}, {Direito::Administrar}};
    return nenhuma;
}

bool Tem(AcaoGuardada a)
{
    // All rights are needed, and the loop stops at the first one lacking. ProrrogarTitulo lists
    // ProrrogarCAR and BaixaCARContratos, so the columns ProrrogarTitulos and Comissoes must both
    // hold "T"; with "T" and "F" the answer is false. The direitos:: prefix is required, as the
    // Tem of this namespace hides the other one.
    for (Direito d : De(a).direitos)
        if (!direitos::Tem(d)) return false;
    return true;
}

bool Verificar(AcaoGuardada a)
{
    // One message appears however many rights are lacking, and it does not say which.
    if (Tem(a)) return true;
    ui::ShowMessage(direitos::MensagemSemPermissao);
    return false;
}

void Exigir(AcaoGuardada a)
{
    // Shows nothing itself; the exception carries the same text that Verificar displays. Call it
    // ahead of the first write, since it only stops what comes after it.
    if (!Tem(a)) throw db::Error(direitos::MensagemSemPermissao);
}

}
