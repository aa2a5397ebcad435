#include "core/Direitos.h"

#include "platform/ui/Mensagens.h"

#include <QList>

namespace direitos {

namespace {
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

Fonte& fonte()
{
    static Fonte f;
    return f;
}
}

QString Coluna(Direito d)
{
    for (const Par& p : kColunas)
        if (p.d == d) return QString::fromLatin1(p.coluna);
    return {};
}

const QList<Direito>& Todos()
{
    static const QList<Direito> todos = [] {
        QList<Direito> l;
        for (const Par& p : kColunas) l << p.d;
        return l;
    }();
    return todos;
}

void DefinirFonte(Fonte f) { fonte() = std::move(f); }

bool Tem(Direito d)
{
    // Nobody logged in holds no right.
    return fonte() && fonte()(Coluna(d)) == u"T";
}

QString Coluna(DadoUsuario d)
{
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

QString Dado(DadoUsuario d) { return fonte() ? fonte()(Coluna(d)) : QString(); }

bool Verificar(Direito d)
{
    if (Tem(d)) return true;
    ui::ShowMessage(MensagemSemPermissao);
    return false;
}

}
