// Start-up of the program: splash, main window (configuration and
// databases), login window, shared data, message loop. Each subsystem's
// windows and start-up steps are wired here.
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
#include "registrations/UCadastros.h"
#include "registrations/UProdutos2.h"
#include "registrations/URelatoriosEtiquetas.h"
#include "sales/FracaoDocumento.h"
#include "sales/TabelasVendas.h"
#include "sales/UPendencias.h"
#include "sales/UVendas2.h"
#include "stock/ConexoesFiliais.h"
#include "stock/TabelasEstoque.h"
#include "stock/UQuantidadeFracionada.h"
#include "core/Sinais.h"
#include "core/USenha.h"
#include "core/USplash.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <memory>

int main(int argc, char** argv)
{
    // The embedded SQLite back-end needs no table password; the server
    // back-ends take their credentials from the ini file when connecting.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pradomeris"));
    QApplication::setApplicationDisplayName(QStringLiteral("PRADOMERIS"));

    auto splash = std::make_unique<TFSplash>();
    FSplash = splash.get();
    splash->show();
    splash->Comentar(splash->LComentario()->text());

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
    finance::RegistrarInicio();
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
    // The "Fração" dialog of the freight document is built by stock.
    sales::DefinirFracaoDocumento(stock::AbrirFracaoDocumento);
    // The daily server backup is the last step of the main window's creation.
    backup::RegistrarInicio();

    // SIGTERM ends the program between two user actions: the loop stops,
    // windows are closed without their questions (an edit not posted is not
    // written) and the connections are closed below.
    const auto encerrar = [] { QApplication::exit(0); };
    sinais::EncerrarComSIGTERM(&app, encerrar);

    QString erro;
    QStringList avisos;
    std::unique_ptr<TFMenuPrincipal> principal(TFMenuPrincipal::Criar(&erro, &avisos));
    if (!principal) {
        splash->hide();
        ui::ErroPadrao(QStringLiteral("Não foi possível iniciar o sistema.\n\n") + erro);
        return 1;
    }
    // Again once connected: Firebird's client put its own handler in place.
    sinais::EncerrarComSIGTERM(&app, encerrar);

    core::MontarMenuConfiguracoes(*principal);
    menu::AplicarPerfil(*principal);

    auto senha = std::make_unique<TFSenha>(principal.get());
    FSenha = senha.get();
    auto confSenha = std::make_unique<TFConf_Senha>(principal.get());
    FConf_Senha = confSenha.get();
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& w) { return ExecutarLogin(w); });

    splash->Comentar(QStringLiteral("Inicializando banco de dados"));
    if (!CriarDataModule1()) return 1;
    registrations::InstalarRegras(*DataModule1);
    // "Cobrança automática" of the receivables and contract windows.
    auto cobrancaAutomatica = std::make_unique<CobrancaAutomaticaBanco>(DataModule1->Ravavozov, [] { return CaminhoRemessa; });
    receivables::DefinirCobrancaAutomatica(cobrancaAutomatica.get());
    // "Retorno da cobrança automática" of the same windows.
    auto retornoCobranca = std::make_unique<RetornoCobrancaBanco>(
        DataModule1->Ravavozov, [] { return CaminhoRemessa; }, [] { return CaminhoRetorno; });
    receivables::DefinirRetornoCobranca(retornoCobranca.get());
    // Slips and duplicatas of the receivables list and of the freight window.
    auto escolhaConta = std::make_unique<EscolhaContaOperacao2>(DataModule1->Ravavozov);
    DefinirEscolhaContaCobranca(escolhaConta.get());
    auto emissaoDuplicata = std::make_unique<EmissaoDuplicataBanco>();
    receivables::DefinirEmissaoDuplicata(emissaoDuplicata.get());
    // The bordereau of the receivables list is a financial report.
    receivables::DefinirBordero(finance::VisualizarBorderoCAR);
    auto boletoFrete = std::make_unique<EmissaoBoletoFrete>(DataModule1->Ravavozov);
    sales::DefinirEmissaoDuplicataFrete(boletoFrete.get());
    // The contracts window's slips and duplicatas, and the PDF slip of its e-mail.
    auto boletoContrato = std::make_unique<EmissaoBoletoContratoBanco>();
    receivables::DefinirEmissaoBoletoContrato(boletoContrato.get());
    splash->Comentar(QStringLiteral("Verificando integridade dos dados"));
    splash->hide();
    FSplash = nullptr;
    splash.reset();

    for (const QString& aviso : avisos) ui::ShowMessage(aviso);
    if (QScreen* tela = QGuiApplication::primaryScreen()) principal->setGeometry(tela->availableGeometry());
    principal->showMaximized();
    // The first activation runs the login; where no window manager activates
    // the window (a bare X server), it runs as soon as the loop starts.
    QTimer::singleShot(0, principal.get(), [&] { principal->PrimeiraAtivacaoLogin(); });
    const int r = app.exec();
    FSenha = nullptr;
    FConf_Senha = nullptr;
    confSenha.reset();
    senha.reset();
    receivables::DefinirCobrancaAutomatica(nullptr);
    receivables::DefinirRetornoCobranca(nullptr);
    sales::DefinirEmissaoDuplicataFrete(nullptr);
    receivables::DefinirEmissaoBoletoContrato(nullptr);
    receivables::DefinirEmissaoDuplicata(nullptr);
    receivables::DefinirBordero({});
    DefinirEscolhaContaCobranca(nullptr);
    boletoFrete.reset();
    boletoContrato.reset();
    emissaoDuplicata.reset();
    escolhaConta.reset();
    cobrancaAutomatica.reset();
    retornoCobranca.reset();
    DestruirDataModule1();
    principal.reset();
    bd::FecharBancos(bd::Bancos());
    return r;
}
