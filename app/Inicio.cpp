#include "app/Inicio.h"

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
#include "core/Tabelas.h"
#include "core/USenha.h"
#include "core/USplash.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace inicio {

namespace {

std::function<void(Passo)>& observador()
{
    static std::function<void(Passo)> o;
    return o;
}

void registrarSubsistemas()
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

}

// What the start-up made, ended in the reverse order whenever it stops:
// after the message loop, at an error, or when told to end.
struct Sessao {
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMenuPrincipal> principal;
    std::unique_ptr<TFSenha> senha;
    std::unique_ptr<TFConf_Senha> confSenha;
    std::unique_ptr<CobrancaAutomaticaBanco> cobrancaAutomatica;
    std::unique_ptr<RetornoCobrancaBanco> retornoCobranca;
    std::unique_ptr<EscolhaContaOperacao2> escolhaConta;
    std::unique_ptr<EmissaoDuplicataBanco> emissaoDuplicata;
    std::unique_ptr<EmissaoBoletoFrete> boletoFrete;
    std::unique_ptr<EmissaoBoletoContratoBanco> boletoContrato;

    ~Sessao()
    {
        core::DefinirProgressoCriacao({});
        FSplash = nullptr;
        splash.reset();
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
    }

    // Shows a step on the splash's line, repainted at once (the start-up
    // runs before the message loop).
    void comentar(Passo passo, const QString& texto)
    {
        if (splash) splash->Comentar(texto);
        if (observador()) observador()(passo);
    }
};

}

void DefinirObservador(std::function<void(Passo)> o) { observador() = std::move(o); }

int Executar(QApplication& app)
{
    // SIGTERM ends the program between two user actions: the loop stops,
    // windows are closed without their questions (an edit not posted is not
    // written) and the connections are closed. Before the loop runs, the
    // start-up asks at each step whether it was told to end, and then stops
    // there without a question or a message, as the loop would.
    sinais::EncerrarComSIGTERM(&app, [] { QApplication::exit(0); });
    const auto encerrado = [] { return sinais::EncerramentoPedido(); };

    Sessao s;
    s.splash = std::make_unique<TFSplash>();
    FSplash = s.splash.get();
    s.splash->show();
    s.comentar(Passo::Preparando, s.splash->LComentario()->text());

    registrarSubsistemas();
    if (encerrado()) return 0;

    // A first start creates every table, which takes a while on a server:
    // the splash says how far it has come, and a request to end stops it
    // (what was not committed is created at the next start).
    QElapsedTimer pintura;
    core::DefinirProgressoCriacao([&](int feitas, int total) {
        if (feitas == 0 || feitas == total || !pintura.isValid() || pintura.elapsed() >= 100) {
            s.comentar(Passo::CriandoTabelas,
                       feitas < total
                           ? QStringLiteral("Criando as tabelas do banco de dados (%1 de %2)").arg(feitas).arg(total)
                           : QStringLiteral("Gravando as tabelas no banco de dados"));
            pintura.start();
        }
        return !encerrado();
    });

    s.comentar(Passo::JanelaPrincipal, s.splash->LComentario()->text());
    QString erro;
    QStringList avisos;
    s.principal.reset(TFMenuPrincipal::Criar(&erro, &avisos));
    core::DefinirProgressoCriacao({});
    if (encerrado()) return 0;
    if (!s.principal) {
        s.splash->hide();
        ui::ErroPadrao(QStringLiteral("Não foi possível iniciar o sistema.\n\n") + erro);
        return 1;
    }

    core::MontarMenuConfiguracoes(*s.principal);
    menu::AplicarPerfil(*s.principal);

    s.senha = std::make_unique<TFSenha>(s.principal.get());
    FSenha = s.senha.get();
    s.confSenha = std::make_unique<TFConf_Senha>(s.principal.get());
    FConf_Senha = s.confSenha.get();
    TFMenuPrincipal::DefinirLogin([](TFMenuPrincipal& w) { return ExecutarLogin(w); });

    s.comentar(Passo::DadosCompartilhados, QStringLiteral("Inicializando banco de dados"));
    if (encerrado()) return 0;
    if (!CriarDataModule1()) return 1;
    if (encerrado()) return 0;
    registrations::InstalarRegras(*DataModule1);
    // "Cobrança automática" of the receivables and contract windows.
    s.cobrancaAutomatica = std::make_unique<CobrancaAutomaticaBanco>(DataModule1->Ravavozov, [] { return CaminhoRemessa; });
    receivables::DefinirCobrancaAutomatica(s.cobrancaAutomatica.get());
    // "Retorno da cobrança automática" of the same windows.
    s.retornoCobranca = std::make_unique<RetornoCobrancaBanco>(
        DataModule1->Ravavozov, [] { return CaminhoRemessa; }, [] { return CaminhoRetorno; });
    receivables::DefinirRetornoCobranca(s.retornoCobranca.get());
    // Slips and duplicatas of the receivables list and of the freight window.
    s.escolhaConta = std::make_unique<EscolhaContaOperacao2>(DataModule1->Ravavozov);
    DefinirEscolhaContaCobranca(s.escolhaConta.get());
    s.emissaoDuplicata = std::make_unique<EmissaoDuplicataBanco>();
    receivables::DefinirEmissaoDuplicata(s.emissaoDuplicata.get());
    // The bordereau of the receivables list is a financial report.
    receivables::DefinirBordero(finance::VisualizarBorderoCAR);
    s.boletoFrete = std::make_unique<EmissaoBoletoFrete>(DataModule1->Ravavozov);
    sales::DefinirEmissaoDuplicataFrete(s.boletoFrete.get());
    // The contracts window's slips and duplicatas, and the PDF slip of its e-mail.
    s.boletoContrato = std::make_unique<EmissaoBoletoContratoBanco>();
    receivables::DefinirEmissaoBoletoContrato(s.boletoContrato.get());
    s.comentar(Passo::Verificando, QStringLiteral("Verificando integridade dos dados"));
    s.splash->hide();
    FSplash = nullptr;
    s.splash.reset();

    for (const QString& aviso : avisos) {
        if (encerrado()) return 0;
        ui::ShowMessage(aviso);
    }
    if (encerrado()) return 0;
    if (QScreen* tela = QGuiApplication::primaryScreen()) s.principal->setGeometry(tela->availableGeometry());
    s.principal->showMaximized();
    // The first activation runs the login; where no window manager activates
    // the window (a bare X server), it runs as soon as the loop starts.
    TFMenuPrincipal* principal = s.principal.get();
    QTimer::singleShot(0, principal, [principal] { principal->PrimeiraAtivacaoLogin(); });
    if (observador()) observador()(Passo::Login);
    if (encerrado()) return 0;
    return app.exec();
}

}
