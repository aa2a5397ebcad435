#include "app/Fiacao.h"

#include "core/AjustesInstalacao.h"
#include "core/Backup.h"
#include "bankcollection/BoletoFrete.h"
#include "bankcollection/CobrancaAutomaticaBanco.h"
#include "bankcollection/BoletoContrato.h"
#include "bankcollection/EmissaoDuplicataBanco.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/ECF.h"
#include "core/UConf_Senha.h"
#include "core/Login.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/MDFe.h"
#include "fiscal/UCTEletronico.h"
#include "fiscal/UMDFEletronico.h"
#include "fiscal/RelatoriosFiscais.h"
#include "fiscal/CreditoPresumido.h"
#include "fiscal/URel_TitulosER.h"
#include "fiscal/URel_NF14P.h"
#include "fiscal/UPar_RegistroEntrada.h"
#include "fiscal/UPar_RegistroSaida.h"
#include "fiscal/UPar_SEF.h"
#include "finance/UCaixa.h"
#include "receivables/CobrancaAutomatica.h"
#include "receivables/RetornoCobranca.h"
#include "finance/UDespesasPagar.h"
#include "exchange/ArquivosConhecimento.h"
#include "exchange/ImportacaoColetor.h"
#include "exchange/UPar_ExportarContabilidade.h"
#include "finance/UBalanco.h"
#include "finance/URelCaixa.h"
#include "finance/UConciliacaoBancaria.h"
#include "finance/URel_CARTitulosEmAberto.h"
#include "receivables/ImpressaoBordero.h"
#include "finance/URelCCorrente.h"
#include "finance/UPar_Titulos.h"
#include "finance/UTotDespesas.h"
#include "finance/UParPosicaoCliente.h"
#include "finance/UPar_DespesasPagar.h"
#include "finance/UPar_PagamentoAberto.h"
#include "finance/UPar_PlanoContas.h"
#include "finance/UPar_PosicaoFinanceira.h"
#include "finance/UPar_FichaEspelho.h"
#include "finance/UPar_JurosPendentes.h"
#include "finance/UPar_TitulosAVencerVencidos.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UCARBaixa.h"
#include "registrations/Consultas.h"
#include "registrations/Regras.h"
#include "registrations/TabelasICMS.h"
#include "registrations/UCadastros.h"
#include "registrations/UProdutos2.h"
#include "registrations/URelatoriosEtiquetas.h"
#include "sales/FracaoDocumento.h"
#include "sales/TabelasVendas.h"
#include "sales/UPendencias.h"
#include "sales/UVendas2.h"
#include "stock/ConexoesFiliais.h"
#include "stock/LotesProducao.h"
#include "stock/TabelasEstoque.h"
#include "stock/UQuantidadeFracionada.h"
#include "core/Sinais.h"
#include "core/USenha.h"
#include "core/USplash.h"
#include "core/Tabelas.h"
#include "platform/ui/Mensagens.h"


namespace app {

void RegistrarSubsistemas()
{
    // Tables of every subsystem, created or completed at start-up by the
    // core's first creation step, which also reads the settings row.
    login::DeclararTabelas();
    receivables::DeclararTabelas();
    stock::DeclararTabelas();
    finance::DeclararTabelas();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasLivro();
    fiscal::DeclararTabelasMDFe();
    fiscal::credito::DeclararTabelas();
    bankcollection::DeclararTabelas();
    core::RegistrarInicio();
    // The cash book's first rows and the ICMS row of every state (when the
    // table is empty): each a commit of its own, written off the window's
    // thread at start-up as the core's are.
    // A failure is the step's message for the user.
    const auto passoAparte = [](void (*criar)(db::Database&), const QString& nome) {
        TFMenuPrincipal::RegistrarPassoCriacao(
            [criar](TFMenuPrincipal&) {
                QString erro;
                db::Database& banco = bd::Bancos().Database1;
                core::GravarNaCriacao(banco, [&] {
                    try {
                        criar(banco);
                    } catch (const db::Error& e) {
                        erro = e.mensagem();
                    }
                });
                return erro;
            },
            nome);
    };
    passoAparte(&finance::CriarLinhasIniciais, QStringLiteral("financeiro"));
    passoAparte(&registrations::CriarLinhasICMS, QStringLiteral("icms"));
    // Windows and routines the menu commands open.
    registrations::RegistrarRelatoriosEtiquetas();
    registrations::RegistrarJanelas();
    registrations::RegistrarConsultas();
    registrations::RegistrarLocalizarProdutos();
    sales::RegistrarJanelas();
    fiscal::RegistrarEmissaoCTe();
    fiscal::RegistrarRegistroEntrada();
    fiscal::RegistrarMDFe();
    fiscal::RegistrarRegistroSaida();
    fiscal::RegistrarSEF();
    fiscal::relatorios::RegistrarRelatoriosFiscais();
    // The pending-order window of profile 15 prints its invoice on the fiscal form.
    TFPendencias::ImprimirNF14P = fiscal::nf14p::ImprimirPendencia;
    // The fiscal "Total de despesas", "Analítico", prints the cash book's
    // expenses-by-account layout over the rows of the fiscal books.
    fiscal::livros::DespesasDiscriminadas() = [](db::Database& b, const report::DadosEmpresa& empresa,
                                                 const QDate& inicio, const QDate& fim,
                                                 bool porDescricao) -> std::unique_ptr<report::Report> {
        finance::despesas::OpcoesDiscriminadas o;
        o.periodo = {inicio, fim, false};
        o.somenteER = true;
        o.porDescricao = porDescricao;
        return std::make_unique<TFRel_DespesasDiscriminadas>(b, o, empresa);
    };
    finance::RegistrarJanelas();
    finance::RegistrarJanelasPrevisoes();
    finance::RegistrarFluxoCaixa();
    finance::RegistrarConciliacao();
    finance::RegistrarFechamentoContabil();
    finance::RegistrarRelatoriosContas();
    finance::RegistrarTitulos();
    finance::RegistrarPosicao();
    finance::RegistrarPrevisoesRelatorio();
    finance::RegistrarPagamentosTotais();
    finance::RegistrarPlanoContas();
    finance::RegistrarFichaFinanceira();
    finance::RegistrarFichaEspelho();
    finance::RegistrarJurosDespesasMensais();
    finance::RegistrarTitulosMultiEmpresa();
    // The multi-company receivables read each branch through the branch
    // connections of stock.
    finance::multiempresa::InstalarFiliais([](db::Database& principal, const finance::multiempresa::LerFilial& ler) {
        stock::DeclararTabelas();
        QList<finance::multiempresa::FilialLida> lidas;
        for (const filiais::Resultado& r : filiais::Percorrer(principal, bd::Conexoes(),
                                                              [&ler](const filiais::Filial& f, db::Database& b) {
                                                                  ler(f.descricao, b);
                                                              }))
            lidas.append({r.filial.codigo, r.filial.descricao, r.disponivel, r.erro});
        return lidas;
    });
    receivables::RegistrarJanelas();
    exchange::RegistrarJanelas();
    exchange::RegistrarImportacaoColetor();
    exchange::InstalarArquivosFrete();
    stock::RegistrarJanelas();
    // The accounting export offers the lot last picked in stock's dialogs.
    TFPar_ExportarContabilidade::UltimoLote = producao::UltimoLoteEscolhido;
    // The "Fração" dialog of the freight document is built by stock.
    sales::DefinirFracaoDocumento(stock::AbrirFracaoDocumento);
    // The daily server backup is the last step of the main window's creation.
    backup::RegistrarInicio();
}

struct LigacoesModulo::Objetos {
    std::unique_ptr<CobrancaAutomaticaBanco> cobrancaAutomatica;
    std::unique_ptr<RetornoCobrancaBanco> retornoCobranca;
    std::unique_ptr<EscolhaContaOperacao2> escolhaConta;
    std::unique_ptr<EmissaoDuplicataBanco> emissaoDuplicata;
    std::unique_ptr<EmissaoBoletoFrete> boletoFrete;
    std::unique_ptr<EmissaoBoletoContratoBanco> boletoContrato;
};

LigacoesModulo::LigacoesModulo(TDataModule1& modulo) : m(std::make_unique<Objetos>())
{
    registrations::InstalarRegras(modulo);
    // "Cobrança automática" of the receivables and contract windows.
    m->cobrancaAutomatica =
        std::make_unique<CobrancaAutomaticaBanco>(modulo.Ravavozov, [] { return config::Instalacao().CaminhoRemessa; });
    receivables::DefinirCobrancaAutomatica(m->cobrancaAutomatica.get());
    // "Retorno da cobrança automática" of the same windows.
    m->retornoCobranca = std::make_unique<RetornoCobrancaBanco>(
        modulo.Ravavozov, [] { return config::Instalacao().CaminhoRemessa; },
        [] { return config::Instalacao().CaminhoRetorno; });
    receivables::DefinirRetornoCobranca(m->retornoCobranca.get());
    // Slips and duplicatas of the receivables list and of the freight window.
    m->escolhaConta = std::make_unique<EscolhaContaOperacao2>(modulo.Ravavozov);
    DefinirEscolhaContaCobranca(m->escolhaConta.get());
    m->emissaoDuplicata = std::make_unique<EmissaoDuplicataBanco>();
    receivables::DefinirEmissaoDuplicata(m->emissaoDuplicata.get());
    // The bordereau of the receivables list is a financial report.
    receivables::DefinirBordero(finance::VisualizarBorderoCAR);
    m->boletoFrete = std::make_unique<EmissaoBoletoFrete>(modulo.Ravavozov);
    sales::DefinirEmissaoDuplicataFrete(m->boletoFrete.get());
    // The contracts window's slips and duplicatas, and the PDF slip of its e-mail.
    m->boletoContrato = std::make_unique<EmissaoBoletoContratoBanco>();
    receivables::DefinirEmissaoBoletoContrato(m->boletoContrato.get());
}

LigacoesModulo::~LigacoesModulo()
{
    receivables::DefinirCobrancaAutomatica(nullptr);
    receivables::DefinirRetornoCobranca(nullptr);
    sales::DefinirEmissaoDuplicataFrete(nullptr);
    receivables::DefinirEmissaoBoletoContrato(nullptr);
    receivables::DefinirEmissaoDuplicata(nullptr);
    receivables::DefinirBordero({});
    DefinirEscolhaContaCobranca(nullptr);
    m->boletoFrete.reset();
    m->boletoContrato.reset();
    m->emissaoDuplicata.reset();
    m->escolhaConta.reset();
    m->cobrancaAutomatica.reset();
    m->retornoCobranca.reset();
}

}
