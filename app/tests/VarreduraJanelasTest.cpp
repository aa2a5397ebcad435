// Every window of the main menu's catalogue (and every other window the
// subsystems register for their buttons), opened as the program opens it on
// a 1366x768 screen with the Fusion style, on both back-ends, and looked
// over as a clerk would meet it (Varredura.h). Findings are listed with
// their window and control and fail the test. A screenshot of each window
// goes into the folder named by PRADOMERIS_TELAS, when set, for people to
// look at.
#include "platform/testsupport/Varredura.h"
#include "AplicacaoTeste.h"
#include "app/Fiacao.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Direitos.h"
#include "core/MenuConfiguracoes.h"
#include "core/MenuPrincipal.h"
#include "core/Perfil.h"
#include "core/UConf_Senha.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "core/USenha.h"
#include "platform/report/Report.h"
#include "platform/testsupport/BancoTeste.h"
#include "platform/ui/Aplicacao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

using aplicacaoteste::kTela;

using aplicacaoteste::RespostasCautelosas;

// The caption each window's title bar shows, exactly as its register of the
// system gives it: no program name added, the two blanks of the main
// window's caption kept. A command that opens a chooser first is listed
// with the chooser's caption.
const std::pair<const char*, const char*> kLegendas[] = {
    {"DespesasMensais", "DRE mensais"},
    {"FechamentoPendencia", "Localizar cliente"},
    {"PDV", "PDV"},
    {"SugestaoCompra", "Sugestão de compra (almoxarifado)"},
    {"TFAgenda", "Agenda de compromissos"},
    {"TFAreasCliente", "Áreas do cliente"},
    {"TFAtualizarVersaoInterno", "Atualizando versão"},
    {"TFBalanco", "Fechamento contábil"},
    {"TFBalancoInventario", "Inventário de almoxarifado"},
    {"TFCARBaixa", "CAR - títulos em aberto"},
    {"TFCFOP", "CFOP"},
    {"TFCadastroICMS", "Cadastro de ICMS"},
    {"TFCadastroIS", "Cadastro de ICMS Substituto"},
    {"TFCadastros", "Cadastros"},
    {"TFCancelarPDV", "Alterar / Cancelar PDV"},
    {"TFClientes", "Localizar cliente"},
    {"TFConciliacaoBancaria", "FConciliacaoBancaria"},
    {"TFConfOperacao2", "Parâmetros"},
    {"TFContatosClientes", "Contatos - clientes"},
    {"TFContatosFornecedores", "Contatos - fornecedores"},
    {"TFContratos", "Contratos - títulos em aberto"},
    {"TFDespesasPagar", "Previsões - títulos em aberto"},
    {"TFDias", "Parâmetros"},
    {"TFEmpresa", "Cadastro da empresa usuária"},
    {"TFEmprestimoEntrada", "Empréstimo - entrada"},
    {"TFEmprestimoSaida", "Empréstimo - saída"},
    {"TFEntradaAlmoxarifado", "Entrada em almoxarifado"},
    {"TFEnviarDadosAnalise", "Enviando dados"},
    {"TFFaturamento", "Faturamento"},
    {"TFFornecedores2", "Localizar fornecedores"},
    {"TFFotoProduto", "Foto"},
    {"TFGrupoClientes", "Grupo de clientes"},
    {"TFGrupoFornecedor", "Grupo de Fornecedores"},
    {"TFGrupos", "Grupos de produtos"},
    {"TFGrupos2", "Localizar grupos"},
    {"TFGruposDespesas", "Centro de custos"},
    {"TFLan_Caixa", "Caixa"},
    {"TFMDFEletronico", "MDF Eletrônico"},
    {"TFMenuPrincipal", "PRADOMERIS - Sistema Integrado  para Transportadoras v 2023.06.06"},
    {"TFNecessidadeProducao", "Necessidade de producao"},
    {"TFOrvalisCadOrigemDestino", "Cadastro de Origem e destinos"},
    {"TFOrvalisTaxas", "Taxas"},
    {"TFParEstoqueReservado", "Parâmetros"},
    {"TFParPosicaoCliente", "Parâmetros"},
    {"TFParPosicaoFornecedor", "Parâmetros"},
    {"TFPar_AlterarComissao", "Parâmetros"},
    {"TFPar_Atendimento", "Parâmetros"},
    {"TFPar_CAP", "Parâmetros"},
    {"TFPar_CAPER", "Parâmetros"},
    {"TFPar_CAR", "Parâmetros"},
    {"TFPar_CARDP", "Parâmetros"},
    {"TFPar_CFOPCompras", "Parâmetros"},
    {"TFPar_CFOPVendas", "Parâmetros"},
    {"TFPar_CadClientes", "Parâmetros"},
    {"TFPar_CadastrototalProdutos", "Parâmetros"},
    {"TFPar_ClientesCidadeBairro", "Parâmetros"},
    {"TFPar_ClientesCompletoVendedor", "Parâmetros"},
    {"TFPar_ClientesDataCadastro", "Parâmetros"},
    {"TFPar_ClientesGrupo", "Parâmetros"},
    {"TFPar_ClientesVendedor", "Parâmetros"},
    {"TFPar_ConciliacaoBancaria", "Parâmetros"},
    {"TFPar_CreditoPresumido", "Parâmetros"},
    {"TFPar_CupomsEmitidos", "Parâmetros"},
    {"TFPar_DespesasER", "Parâmetros"},
    {"TFPar_DespesasPagar", "Parâmetros"},
    {"TFPar_Edifarma", "Parâmetros"},
    {"TFPar_EspelhoSemana", "Parâmetros"},
    {"TFPar_EstoqueAlmoxarifado", "Parâmetros"},
    {"TFPar_ExportarContabilidade", "Parâmetros"},
    {"TFPar_FaturamentoDiscriminadoUF", "Parâmetros"},
    {"TFPar_FaturamentoMensal", "Parâmetros"},
    {"TFPar_FichaEspelho", "Parâmetros"},
    {"TFPar_FiscalTitRecCliente", "Parâmetros"},
    {"TFPar_FiscalVendaCliente", "Parâmetros"},
    {"TFPar_ImportPreco408", "Parâmetros"},
    {"TFPar_JurosPendentes", "Parâmetros"},
    {"TFPar_PagamentoAberto", "Parâmetros"},
    {"TFPar_PlanoContas", "Parâmetros"},
    {"TFPar_PosicaoFinanceira", "Parâmetros"},
    {"TFPar_PrevisoesER", "Parâmetros"},
    {"TFPar_RastEstoqueAlmoxarifado", "Parâmetros"},
    {"TFPar_RegistroEntrada", "Parâmetros"},
    {"TFPar_RegistroSaida", "Parâmetros"},
    {"TFPar_Rel_CCorrente", "Parâmetros"},
    {"TFPar_Rel_Caixa", "Parâmetros"},
    {"TFPar_SEF", "Parâmetros"},
    {"TFPar_SaidasAnalitico", "Parâmetros"},
    {"TFPar_TitulosAVencerVencidos", "Parâmetros"},
    {"TFPar_TitulosPagosER", "Parâmetros"},
    {"TFPar_TitulosRecebidosFiscal", "Parâmetros"},
    {"TFPar_Tot_Despesas", "Parâmetros"},
    {"TFPar_TotalEntradas", "Parâmetros"},
    {"TFPar_TotalEntradasAlmoxarifado", "Parâmetros"},
    {"TFPar_TotalSaidas", "Parâmetros"},
    {"TFPar_TotalVendas", "Parâmetros"},
    {"TFPar_VendaClassificacao", "Parâmetros"},
    {"TFPedidoAlmoxarifado", "Pedidos para almoxarifado"},
    {"TFPendeciasCaixa", "Pendências de conciliação"},
    {"TFPermissoes", "Permissões do sistema"},
    {"TFPlacas", "Placas"},
    {"TFPlanoContas", "Plano de contas"},
    {"TFProdutos2", "Localizar produtos"},
    {"TFProdutosAlmoxar", "Localizar produtos"},
    {"TFProdutosAlmoxarifado", "Produtos para almoxarifado"},
    {"TFProgramacaoProducao", "Programação de produção"},
    {"TFRel_CaixaNaoConciliado", "Caixa não conciliado"},
    {"TFSaidaAlmoxarifado", "Saída em almoxarifado"},
    {"TFSaldos", "Saldos das posições financeiras"},
    {"TFSenha", "Validação - Standard"},
    {"TFServicos", "Localizar Serviços"},
    {"TFSetores", "Cadastro de Setores"},
    {"TFSuperGruposDespesas", "Supergrupos de despesas"},
    {"TFSuperGruposProdutos", "Supergrupos de produtos"},
    {"TFTabelaPrecos", "Tabela de preços"},
    {"TFTransformacao", "Produção"},
    {"TFVendaAuto", "PDV"},
    {"TFVendaAuto4", "PDV"},
    {"TFVendaAuto5", "PDV"},
    {"TFVendas2", "Conhecimento"},
    {"TransferenciaEntrada", "Parâmetros"},
    {"TransferenciaSaida", "Parâmetros"},
    {"UnificarPedidosCompra", "Localizar fornecedores"},
    {"VendasEstoque", "Consulta de vendas / estoque"},
};

template <class B>
class Varredura : public aplicacaoteste::Aplicacao<B> {
protected:
    // Looks a window over; an MDI child in its subwindow, a dialog alone.
    void examinar(QWidget* janela, const QString& nome)
    {
        if (!janela) return;
        this->abertas.insert(nome);
        QWidget* topo = janela->window();
        topo->activateWindow();
        (void)QTest::qWaitForWindowExposed(topo, 1000);
        (void)QTest::qWaitForWindowActive(topo, 1000);
        // Under a window manager the frame comes a moment after the window.
        for (int i = 0; i < 50 && (topo->frameGeometry().width() <= 1 || topo->frameGeometry().width() < topo->width()); ++i)
            QTest::qWait(20);
        QApplication::processEvents();
        const bool mdi = qobject_cast<QMdiSubWindow*>(janela->parentWidget()) != nullptr;
        const QSize area = mdi ? principal->mdiArea()->viewport()->size() : kTela;
        achados << varredura::Verificar(janela, nome, area);
        // The caption as the title bar shows it (an MDI child's in its frame).
        if (!titulos.contains(nome)) titulos.insert(nome, ui::TituloNaBarra(mdi ? janela->parentWidget() : topo));
        this->fotografar(mdi ? static_cast<QWidget*>(principal.get()) : janela, nome);
    }

    void varrer()
    {
        RespostasCautelosas respostas;
        QElapsedTimer relogio;
        relogio.start();
        const auto olhar = [this](QWidget* w, const QString& nome) { examinar(w, nome); };
        examinar(principal.get(), QStringLiteral("TFMenuPrincipal"));
        // The login window, as the first activation shows it.
        senha->Preparar(QStringLiteral("Standard"));
        this->comVigia(QStringLiteral("TFSenha"), [&] { senha->exec(); }, olhar);
        this->cadaJanela(olhar);
        // Qt's own dialogs the clerk meets: a report's preview, its PDF file
        // choice and the print dialog.
        report::Report relatorio;
        relatorio.title = QStringLiteral("Relatório de teste");
        relatorio.titleBand().height = 10;
        relatorio.titleBand().label(10, 2, 120, 6, QStringLiteral("Relatório de teste - página de exemplo"));
        this->comVigia(QStringLiteral("Visualização"), [&] { relatorio.preview(principal.get()); }, olhar);
        this->comVigia(QStringLiteral("QFileDialog Salvar como PDF"), [&] {
            QFileDialog d(principal.get(), QStringLiteral("Salvar como PDF"), tmp.path(), QStringLiteral("Arquivos PDF (*.pdf)"));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setOption(QFileDialog::DontUseNativeDialog);
            d.exec();
        }, olhar);
        this->comVigia(QStringLiteral("QPrintDialog"), [&] {
            QPrinter impressora(QPrinter::HighResolution);
            relatorio.escolherImpressora(impressora, principal.get());
        }, olhar);
        for (const QString& nome : this->molduraVazia) achados.append({nome, QStringLiteral("janela"), QStringLiteral("fechada, deixa a moldura vazia")});
        for (const QString& nome : this->semFim) achados.append({nome, QStringLiteral("janela"), QStringLiteral("abre diálogos sem fim")});
        std::printf("[varredura] %lld janelas abertas em %lld ms; %lld achados\n", qlonglong(this->abertas.size()),
                    qlonglong(relogio.elapsed()), qlonglong(achados.size()));
        // Commands that ran a routine with no window of its own.
        std::printf("[varredura] sem janela: %s\n", this->semJanela.join(u' ').toUtf8().constData());
    }

    using aplicacaoteste::Aplicacao<B>::principal;
    using aplicacaoteste::Aplicacao<B>::senha;
    using aplicacaoteste::Aplicacao<B>::tmp;
    QHash<QString, QString> titulos;   // each window's caption in its title bar
    QList<varredura::Achado> achados;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(Varredura, Bancos);

TYPED_TEST(Varredura, EveryWindowFitsTheScreenReadsInPortugueseAndTakesWhatIsTyped)
{
    this->varrer();
    QStringList linhas;
    for (const varredura::Achado& a : this->achados) linhas << a.texto();
    EXPECT_TRUE(linhas.isEmpty()) << linhas.size() << " achados:\n" << linhas.join(u'\n').toStdString();
    // The catalogue's windows did open (a sweep of nothing proves nothing).
    EXPECT_GE(this->abertas.size(), 100) << QStringList(this->abertas.values()).join(u' ').toStdString();
    // Each caption, whole and exact, in its title bar.
    for (const auto& [janela, legenda] : kLegendas) {
        SCOPED_TRACE(janela);
        ASSERT_TRUE(this->titulos.contains(QString::fromUtf8(janela)));
        EXPECT_EQ(this->titulos.value(QString::fromUtf8(janela)), QString::fromUtf8(legenda));
    }
}

}
