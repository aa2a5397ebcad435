/*
 * Holds the main window's command table and turns it into menus, toolbar handlers and a context
 * menu, then runs whatever entry is clicked. Montar walks the table and connects each action or
 * button to Executar, which tests the opener and the rights, asks for confirmation where needed,
 * and hands over to abrir. An opened window carries the name of its command as a property, from
 * which the right it needs can be found again when another user logs in. Montar has to run before
 * AplicarPerfil and AplicarDireitosLogin, since both look up the actions and menus it creates by
 * object name.
 */
#include "core/MenuPrincipal.h"

#include "platform/ui/JanelaGuardada.h"
#include "platform/ui/JanelaMDI.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/UMenuPrincipal.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QDialog>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>

namespace menu {

namespace {

using D = Direito;

// Builds one row from UTF-8 literals, so that accented captions and menu paths compare correctly
// with the QString paths used later. Arguments left out mean no right of its own, no opener to
// disable and no shortcut.
Comando c(const char* caminho, const char* legenda, const char* nome, const char* abre, Tipo tipo,
          std::optional<Direito> direito = std::nullopt, const char* desabilita = "", QKeySequence atalho = {})
{
    // The values follow the member order of Comando, not the parameter order: the shortcut comes
    // before the right. The last member, opcao, is left out here and stays empty until
    // montarCatalogo sets it.
    return Comando{QString::fromUtf8(caminho), QString::fromUtf8(legenda), QString::fromUtf8(nome),
                   QString::fromUtf8(abre), atalho, direito, tipo, QString::fromUtf8(desabilita)};
}

// Row order matters twice: entries appear in their menu in this order, and lookups by name or by
// window class take the first match. Each nome must be unique, because it becomes the QAction's
// object name and the key for Procurar, the login table and the profile changes.
std::vector<Comando> montarCatalogo()
{
    std::vector<Comando> v = {
        // Toolbar (the buttons themselves are built with the main window).
        c("toolbar", "Cadastros", "TBCadastro", "TFCadastros", Tipo::MDI, D::Cadastros, "TBCadastro"),
        c("toolbar", "Tabela de preços", "TBTabelaPrecos", "TFTabelaPrecos", Tipo::MDI, D::TabelaPrecos, "TBTabelaPrecos"),
        c("toolbar", "Conhecimento", "TBVendas2", "TFVendas2", Tipo::MDI, D::Vendas, "TBVendas2"),
        c("toolbar", "CAR", "TBCARBaixa", "TFCARBaixa", Tipo::MDI, D::BaixaCAR, "TBCARBaixa"),
        c("toolbar", "Contratos", "TBContratos", "TFContratos", Tipo::MDI, std::nullopt, "TBContratos"),
        c("toolbar", "Previsões", "TBDespesasPagar", "TFDespesasPagar", Tipo::MDI, D::Previsoes, "TBDespesasPagar"),
        c("toolbar", "Caixa", "TBCaixa", "TFLan_Caixa", Tipo::MDI, D::Caixa, "TBCaixa"),

        c("Arquivo/Cadastros", "Geral", "Geral1", "TFCadastros", Tipo::MDI, D::Cadastros, "TBCadastro"),
        c("Arquivo/Cadastros", "Produtos", "Produtos1", "TFCadastros", Tipo::MDI, D::Cadastros, "TBCadastro"),
        c("Arquivo/Arquivo morto", "Arquivar", "Arquivar1", "TFPar_ArquivoMorto", Tipo::Dialogo, D::Administrar),
        c("Arquivo/Arquivo morto", "Utilizando", "Utilizando1", "", Tipo::Nada),
        c("Arquivo/Arquivo morto", "Dados atuais", "Dadosatuais1", "", Tipo::Nada),
        c("Arquivo/Parâmetros", "Empresa", "Empresa1", "TFEmpresa", Tipo::MDI),
        c("Arquivo/Parâmetros", "Permissões", "Permissoes1", "TFPermissoes", Tipo::MDI, D::Administrar),
        c("Arquivo", "Sair", "Sair1", "", Tipo::Nada, std::nullopt, "", QKeySequence(Qt::CTRL | Qt::Key_F4)),

        c("Ações", "Baixa em contas a pagar", "Baixaemcontasapagar1", "", Tipo::Nada),
        c("Ações", "Baixa em contas a receber", "Baixaemcontasareceber1", "TFCARBaixa", Tipo::MDI, D::BaixaCAR, "TBCARBaixa"),
        c("Ações/Empréstimos", "Entrada", "EmprestimoEntrada1", "TFEmprestimoEntrada", Tipo::Dialogo),
        c("Ações/Empréstimos", "Saída", "EmprestimoSaida1", "TFEmprestimoSaida", Tipo::Dialogo),
        c("Ações", "Fechamento de pendência", "Fechamentodependencia1", "FechamentoPendencia", Tipo::Rotina),
        c("Ações", "MDF eletrônico", "MDFeletronico1", "TFMDFEletronico", Tipo::Dialogo),
        c("Ações", "Produção", "TMIProducao", "TFTransformacao", Tipo::MDI, D::Producao, "*"),
        c("Ações", "Programação de produção", "Programacaodeproducao1", "TFProgramacaoProducao", Tipo::MDI),
        c("Ações/Transferências", "Entrada", "TransferenciaEntrada1", "TransferenciaEntrada", Tipo::Rotina),
        c("Ações/Transferências", "Saída", "TransferenciaSaida1", "TransferenciaSaida", Tipo::Rotina),

        c("Agenda", "Agenda", "Agenda1", "TFAgenda", Tipo::Dialogo),

        c("Comercial", "Compra", "Compra1", "", Tipo::Nada),
        c("Comercial", "PDV", "PDV1", "PDV", Tipo::MDI, D::Vendas),
        c("Comercial", "Vendas", "Vendas1", "TFVendas2", Tipo::MDI, D::Vendas, "TBVendas2"),

        c("Consultas", "Faturamento", "Faturamento1", "TFFaturamento", Tipo::MDI, std::nullopt, "*"),
        c("Consultas", "Fechamento contábil", "Fechamentocontabil1", "TFBalanco", Tipo::MDI, D::FechamentoContabil, "*"),
        c("Consultas", "Saldos", "Saldos1", "TFSaldos", Tipo::MDI, D::RelatoriosGerenciais, "*"),
        c("Consultas", "Vendas / estoque", "Vendasestoque1", "VendasEstoque", Tipo::MDI, std::nullopt, "*",
          QKeySequence(Qt::CTRL | Qt::Key_E)),

        c("Financeiro", "Caixa / Banco", "CaixaBanco1", "TFLan_Caixa", Tipo::MDI, D::Caixa, "TBCaixa"),

        c("Almoxarifado", "Entrada", "EntradaAlmoxarifado1", "TFEntradaAlmoxarifado", Tipo::MDI, std::nullopt, "*"),
        c("Almoxarifado", "Inventário", "Inventario1", "TFBalancoInventario", Tipo::MDI, std::nullopt, "*"),
        c("Almoxarifado", "Pedido", "Pedido1", "TFPedidoAlmoxarifado", Tipo::MDI, std::nullopt, "*"),
        c("Almoxarifado", "Saída", "SaidaAlmoxarifado1", "TFSaidaAlmoxarifado", Tipo::MDI, std::nullopt, "*"),
        c("Almoxarifado/Relatórios", "Rastreamento de estoque", "Rastreamentodeestoque1", "TFPar_RastEstoqueAlmoxarifado", Tipo::Dialogo),
        c("Almoxarifado/Relatórios", "Total de entradas", "Totaldeentradas2", "TFPar_TotalEntradasAlmoxarifado", Tipo::Dialogo),
        c("Almoxarifado/Relatórios", "Total de estoque", "Totaldeestoque1", "TFPar_EstoqueAlmoxarifado", Tipo::Dialogo),
        c("Almoxarifado/Relatórios", "Sugestão de compra", "Sugestaodecompra1", "SugestaoCompra", Tipo::Rotina),

        c("Gráficos", "Atendimento", "Atendimento1", "TFPar_Atendimento", Tipo::Dialogo),
        c("Gráficos", "Espelho semanal", "Espelhosemanal1", "TFPar_EspelhoSemana", Tipo::Dialogo),

        c("Relatórios/Financeiros", "Despesas mensais", "Despesasmensais1", "DespesasMensais", Tipo::Rotina),
        c("Relatórios/Financeiros", "Faturamento discriminado por UF", "FaturamentoUF1", "TFPar_FaturamentoDiscriminadoUF", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Faturamento mensal", "Faturamentomensal1", "TFPar_FaturamentoMensal", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Ficha espelho", "Fichaespelho1", "TFPar_FichaEspelho", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Plano de contas", "Planodecontas1", "TFPar_PlanoContas", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Posição do cliente", "Posicaodocliente1", "TFParPosicaoCliente", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Posição do fornecedor", "Posicaodofornecedor1", "TFParPosicaoFornecedor", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Previsões", "Previsoes1", "TFPar_DespesasPagar", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Total de despesas", "Totaldedespesas1", "TFPar_Tot_Despesas", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Títulos a pagar / pagos", "Titulosapagar1", "TFPar_CAP", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Títulos a receber / recebidos", "Titulosareceber1", "TFPar_CAR", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Total de pagamentos", "Totaldepagamentos1", "TFPar_PagamentoAberto", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Fluxo de operação financeira", "Fluxodeoperacao1", "TFPar_Rel_Caixa", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Ficha financeira", "Fichafinanceira1", "TFPar_PosicaoFinanceira", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Fluxo das contas correntes", "Fluxodascontascorrentes1", "TFPar_Rel_CCorrente", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Juros pendentes", "Jurospendentes1", "TFPar_JurosPendentes", Tipo::Dialogo),
        c("Relatórios/Financeiros", "Total de vendas", "Totaldevendas1", "TFPar_TotalVendas", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Compras por CFOP", "ComprasporCFOP1", "TFPar_CFOPCompras", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Crédito presumido", "Creditopresumido1", "TFPar_CreditoPresumido", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Cupoms emitidos", "Cupomsemitidos1", "TFPar_CupomsEmitidos", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Previsões", "PrevisoesER1", "TFPar_PrevisoesER", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Registro de entradas", "Registrodeentradas1", "TFPar_RegistroEntrada", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Registro de saídas", "Registrodesaidas1", "TFPar_RegistroSaida", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Vendas por classificação fiscal", "Vendasporclassificacao1", "TFPar_VendaClassificacao", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Vendas por cliente", "Vendasporcliente1", "TFPar_FiscalVendaCliente", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Títulos a pagar", "TitulosapagarER1", "TFPar_CAPER", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Títulos a receber", "TitulosareceberER1", "TFPar_CARDP", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Títulos pagos", "Titulospagos1", "TFPar_TitulosPagosER", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Títulos recebidos", "Titulosrecebidos1", "TFPar_TitulosRecebidosFiscal", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Títulos recebidos por cliente", "Titulosrecebidosporcliente1", "TFPar_FiscalTitRecCliente", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Total de despesas", "TotaldedespesasER1", "TFPar_DespesasER", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Total de saídas", "Totaldesaidas1", "TFPar_TotalSaidas", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Total de saídas analítico", "Totaldesaidasanalitico1", "TFPar_SaidasAnalitico", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Vendas por CFOP", "VendasporCFOP1", "TFPar_CFOPVendas", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Estoque por período", "Estoqueporperiodo1", "TFParEstoqueReservado", Tipo::Dialogo),
        c("Relatórios/Fiscais", "Total de entradas", "Totaldeentradas1", "TFPar_TotalEntradas", Tipo::Dialogo),
        c("Relatórios/Multi - empresa", "Títulos a receber", "TitulosareceberMulti1", "TFPar_TitulosAVencerVencidos", Tipo::Dialogo),

        c("Rotinas", "Atualizar versão", "Atualizarversao1", "TFAtualizarVersaoInterno", Tipo::Dialogo),
        c("Rotinas", "Alterar comissão de vendedor", "Alterarcomissao1", "TFPar_AlterarComissao", Tipo::Dialogo),
        c("Rotinas", "Atualizar custo de produtos acabados", "Atualizarcusto1", "AtualizarCustoProdutosAcabados", Tipo::Rotina),
        c("Rotinas", "Cópia de segurança", "Copiadeseguranca1", "CopiaSeguranca", Tipo::Rotina),
        c("Rotinas", "Criar classe dos clientes", "Criarclasse1", "CriarClasseClientes", Tipo::Rotina),
        c("Rotinas", "Curva ABC de produtos", "CurvaABC1", "CurvaABCProdutos", Tipo::Rotina),
        c("Rotinas", "Criar estoque mínimo", "Criarestoqueminimo1", "TFDias", Tipo::Dialogo),
        c("Rotinas", "Gerar arquivo Edifarma", "GerararquivoEdifarma1", "TFPar_Edifarma", Tipo::Dialogo),
        c("Rotinas", "Gerar arquivo SEF", "GerararquivoSEF1", "TFPar_SEF", Tipo::Dialogo),
        c("Rotinas", "Exportar contabilidade", "Exportarcontabilidade1", "TFPar_ExportarContabilidade", Tipo::Dialogo),
        c("Rotinas", "Importar vendas (coletor de dados)", "Importarvendas1", "ImportarVendasColetor", Tipo::Rotina),
        c("Rotinas", "Limpar tabelas", "Limpartabelas1", "LimparTabelas", Tipo::Rotina),
        c("Rotinas", "Rateiar custos", "Rateiarcustos1", "RateiarCustos", Tipo::Rotina),
        c("Rotinas", "Sincronizador", "Sincronizador1", "", Tipo::Nada),
        c("Rotinas", "Unificar pedidos de compra", "Unificarpedidos1", "UnificarPedidosCompra", Tipo::Rotina),
        // Ctrl+E runs "Vendas / estoque", the first of the two entries that
        // had it; this one keeps no shortcut.
        c("Rotinas", "Enviar dados para análise do suporte", "Enviardados1", "TFEnviarDadosAnalise", Tipo::Dialogo),

        c("Sobre", "Sobre", "Ajuda2", "", Tipo::Nada),
        c("popup", "Logar com outro usuário", "Logarcomoutrousuario1", "", Tipo::Nada, std::nullopt, "",
          QKeySequence(Qt::CTRL | Qt::Key_L)),
    };
    // Geral1 and Produtos1 open the same window class, so the option is what tells the window
    // which of the two was chosen. It is set by name because c() has no parameter for it.
    for (Comando& x : v)
        if (x.nome == u"Produtos1") x.opcao = comandos::OpcaoProdutos;
    return v;
}

// Montar creates these menus first, so this list fixes their order on the menu bar. Each text must
// equal the first part of the paths in the catalogue; a path that begins differently would add
// another menu at the end of the bar.
const QStringList kTopo = {QStringLiteral("Arquivo"),      QStringLiteral("Ações"),     QStringLiteral("Agenda"),
                           QStringLiteral("Comercial"),    QStringLiteral("Consultas"), QStringLiteral("Financeiro"),
                           QStringLiteral("Almoxarifado"), QStringLiteral("Gráficos"),  QStringLiteral("Relatórios"),
                           QStringLiteral("Rotinas"),      QStringLiteral("Sobre")};

// What the user's rights disable at login: two report menus (with every
// entry under them) and five maintenance routines.
struct BloqueioLogin {
    const char* alvo;   // menu path, or the entry's object name
    // True when alvo is a menu path, which also covers the entries in menus below it; false when
    // it is the object name of a single entry.
    bool menu;
    Direito direito;
};
// Read in two places: AplicarDireitosLogin greys out the targets, and DireitoDeLogin finds the
// same right when a command runs. The catalogue rows covered here have no right of their own, so
// removing a line also removes the check in Executar. The targets are matched as text and must
// change together with the catalogue.
const BloqueioLogin kBloqueiosLogin[] = {
    {"Relatórios/Financeiros", true, D::RelatoriosFinanceiros},
    {"Relatórios/Fiscais", true, D::Faturamento},
    {"Atualizarcusto1", false, D::Administrar},
    {"Criarclasse1", false, D::Administrar},
    {"Criarestoqueminimo1", false, D::Administrar},
    {"CurvaABC1", false, D::Administrar},
    {"Limpartabelas1", false, D::Administrar},
};

// The property of an open window that names the command that opened it.
constexpr char kComandoDaJanela[] = "comandoDaJanela";

// Returns the menu for a path and creates the levels that do not exist yet. For
// "Arquivo/Cadastros" it finds or adds "menu:Arquivo", then "menu:Arquivo/Cadastros" inside it,
// and returns the second.
QMenu* submenu(TFMenuPrincipal& w, const QString& caminho)
{
    QStringList partes = caminho.split(u'/');
    QMenu* atual = nullptr;
    QString chave;
    for (const QString& p : partes) {
        // The key is the whole path so far, not just the last part. That keeps
        // "Almoxarifado/Relatórios" apart from the top-level "Relatórios", which has the same
        // caption.
        chave += (chave.isEmpty() ? QString() : QStringLiteral("/")) + p;
        QMenu* m = w.findChild<QMenu*>(QStringLiteral("menu:") + chave);
        if (!m) {
            m = atual ? atual->addMenu(p) : w.menuBar()->addMenu(p);
            // Without this name the next entry with the same path would not find the menu and
            // would add a second one; AplicarDireitosLogin also finds menus by it.
            m->setObjectName(QStringLiteral("menu:") + chave);
        }
        atual = m;
    }
    return atual;
}

// Enables or disables the opener of a single-instance window (a menu entry
// or a toolbar button); tells whether it is enabled now.
struct Opener {
    // Guarded pointers, because a copy of the Opener lives in a signal connection until the window
    // is destroyed. If the action or button has been deleted by then, the pointer is null and
    // habilitar skips it.
    QPointer<QAction> acao;
    QPointer<QToolButton> botao;
    bool existe() const { return acao || botao; }
    // Answers true when there is no opener at all, so a command without one is not held back.
    bool habilitado() const { return acao ? acao->isEnabled() : (botao ? botao->isEnabled() : true); }
    void habilitar(bool h) const
    {
        if (acao) acao->setEnabled(h);
        if (botao) botao->setEnabled(h);
    }
};

// Chooses what to disable from cmd.desabilita. With "*", as in Saldos1, it is the menu action
// itself; with "TBCadastro" it is that toolbar button; with nothing the Opener stays empty.
// TBCadastro, Geral1 and Produtos1 all name the same button, so a window opened by one of them
// holds back the other two.
Opener openerDe(TFMenuPrincipal& w, const Comando& cmd)
{
    Opener o;
    if (cmd.desabilita == u"*") o.acao = Acao(w, cmd.nome);
    else if (!cmd.desabilita.isEmpty()) o.botao = w.Botao(cmd.desabilita);
    return o;
}

// Creates the window and shows it according to cmd.tipo. The pointer returned is non-null just for
// a window placed in the MDI area: a dialog has already closed and been freed by the time this
// returns. The rights are the caller's job; nothing here tests them.
QWidget* abrir(TFMenuPrincipal& w, const Comando& cmd, const Opener& opener)
{
    if (cmd.tipo == Tipo::Nada) return nullptr;
    // Tested before creation, so that a command whose window or routine is not registered gives
    // the user a message instead of failing without a word.
    if (!comandos::Registrado(cmd.abre)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return nullptr;
    }
    QWidget* janela = comandos::CriarJanela(cmd.abre, cmd.opcao);
    // Leaves before the opener is touched. With no window there would be no destroyed signal, and
    // an opener disabled by then would never be enabled again.
    if (!janela) return nullptr;
    // The window remembers the command, and with it the right, that opened it.
    janela->setProperty(kComandoDaJanela, cmd.nome);
    if (cmd.tipo == Tipo::Dialogo) {
        // A dialog freed when it closes is gone once its run ends; the
        // others are freed here.
        const QPointer<QWidget> viva(janela);
        // exec() blocks until the user closes the dialog. A widget that is not a QDialog is not
        // run, and goes straight to the delete below.
        if (auto* d = qobject_cast<QDialog*>(janela)) d->exec();
        delete viva.data();
        return nullptr;
    }
    // Reached by whatever is not a Dialogo and did produce a widget. From here on the main
    // window's MDI area shows it, and it must not be deleted here.
    ui::AbrirNaAreaMDI(w.mdiArea(), janela);
    if (opener.existe()) {
        // A single-instance child: its opener stays disabled until it closes.
        opener.habilitar(false);
        // Tied to destruction, not to closing: a window that is closed but kept alive leaves its
        // opener disabled. The lambda holds its own copy of the Opener, since the one passed in
        // ends with Executar.
        QObject::connect(janela, &QObject::destroyed, &w, [opener] { opener.habilitar(true); });
    }
    return janela;
}

}

// Built on the first call and never changed afterwards. Montar's click handlers keep references to
// its elements and Procurar returns pointers into it, so the vector must stay in place,
// unmodified, for the whole run.
const std::vector<Comando>& Catalogo()
{
    static const std::vector<Comando> v = montarCatalogo();
    return v;
}

// Finds the login right by menu path or by entry name; the first matching line wins. A command in
// "Relatórios/Fiscais" gets Faturamento, while one in "Relatórios/Multi - empresa" matches nothing
// and gets none.
std::optional<Direito> DireitoDeLogin(const Comando& cmd)
{
    for (const BloqueioLogin& b : kBloqueiosLogin) {
        const QString alvo = QString::fromUtf8(b.alvo);
        // The added "/" limits the prefix match to real submenus. Without it a sibling menu whose
        // name merely starts with the same text would be blocked as well.
        if (b.menu ? (cmd.caminho == alvo || cmd.caminho.startsWith(alvo + u'/')) : cmd.nome == alvo) return b.direito;
    }
    return std::nullopt;
}

// Exact, case-sensitive search by object name; null when no command has that name, so callers must
// test the result. The pointer stays valid for the whole run, as it points into the static
// catalogue.
const Comando* Procurar(const QString& nome)
{
    for (const Comando& cmd : Catalogo())
        if (cmd.nome == nome) return &cmd;
    return nullptr;
}

// Null for toolbar commands, which are buttons and get no QAction, and for any name before Montar
// has run.
QAction* Acao(TFMenuPrincipal& w, const QString& nome) { return w.findChild<QAction*>(nome); }

// The exception goes by window class, so it covers both TBVendas2 and Vendas1. PDV1 opens
// something else and still needs the sales right under profile 50.
std::optional<Direito> DireitoParaAbrir(const Comando& cmd)
{
    // Under profile 50 the freight document window opens without the sales right.
    if (cmd.abre == u"TFVendas2" && perfil::Ativo(50)) return std::nullopt;
    return cmd.direito;
}

// Works out the right again on each call instead of storing it in the window, so the profile
// exception in DireitoParaAbrir applies here too.
std::optional<Direito> DireitoDaJanela(const QWidget* janela)
{
    if (!janela) return std::nullopt;
    // The command recorded by abrir comes first, because several commands can open the same class.
    // If it is found its answer is final, even when that answer is no right.
    if (const Comando* c = Procurar(janela->property(kComandoDaJanela).toString())) return DireitoParaAbrir(*c);
    const QString classe = QString::fromLatin1(janela->metaObject()->className());
    // For windows that were not opened through abrir. Rows without a right are passed over, so an
    // unguarded command listed earlier does not hide a guarded one for the same class.
    for (const Comando& c : Catalogo())
        if (c.abre == classe && c.direito) return DireitoParaAbrir(c);
    return std::nullopt;
}

// Meant to run after the user has changed, since direitos::Tem must answer for the new one. It
// walks the list returned by subWindowList, which is a copy, so closing windows during the loop
// does not disturb it.
void AplicarDireitosJanelas(TFMenuPrincipal& w)
{
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList()) {
        // Guarded because close() can destroy the widget; the tests after it rely on the pointer
        // turning null.
        const QPointer<QWidget> janela(sub->widget());
        const std::optional<Direito> d = DireitoDaJanela(janela);
        if (!janela || !d || direitos::Tem(*d)) continue;
        // The order of the two tests matters: a window with a pending edit is never asked to
        // close, so nothing typed is lost. When close() is refused, the loop goes on to guard the
        // window instead.
        if (!ui::EdicaoPendente(janela) && sub->close()) continue;
        if (!janela) continue;
        // Copied out so that the lambda holds the plain value after this pass of the loop ends.
        // The lambda asks direitos::Tem when it is called, not now, so the window becomes usable
        // again once a user with the right logs in.
        const Direito direito = *d;
        ui::GuardarJanela(janela, [direito] { return direitos::Tem(direito); }, direitos::MensagemSemPermissao);
    }
}

}

namespace menu {

// Every click comes through here, from menu, toolbar or context menu, so a rule added here holds
// for all three. Null means that nothing was opened in the MDI area: refused, cancelled, already
// open, a dialog that has ended, or a command that opens no window.
QWidget* Executar(TFMenuPrincipal& w, const Comando& cmd)
{
    // Looked up before the rights, so choosing Produtos1 while the TBCadastro button is disabled
    // simply does nothing and asks for no permission. The same Opener is passed on to abrir, which
    // disables it.
    const Opener opener = openerDe(w, cmd);
    // While its window is open the opener is disabled: the command does nothing.
    if (opener.existe() && !opener.habilitado()) return nullptr;
    // These three commands are of type Nada, for which abrir returns at once, so they have to be
    // handled by name before that call.
    if (cmd.nome == u"Sair1") { w.Sair1Click(); return nullptr; }
    if (cmd.nome == u"Ajuda2") { w.Ajuda2Click(); return nullptr; }
    if (cmd.nome == u"Logarcomoutrousuario1") { w.LogarComOutroUsuario(); return nullptr; }
    // This is the command's own right, after the profile exception. It is checked on each run and
    // not remembered, so a change of user takes effect at the next click.
    if (const std::optional<Direito> d = DireitoParaAbrir(cmd); d && !direitos::Verificar(*d)) return nullptr;
    // A disabled entry is only a screen guard: the right that disabled it at
    // login is checked again whenever the command runs.
    if (const std::optional<Direito> d = DireitoDeLogin(cmd); d && d != cmd.direito && !direitos::Verificar(*d))
        return nullptr;
    // Comes after the rights, so a user who may not archive is not asked. Any answer but OK,
    // including closing the message, stops the command.
    if (cmd.nome == u"Arquivar1"
        && ui::MessageDlg(QStringLiteral("A cópia de segurança é importante para a continuação deste processo"),
                          ui::TipoMensagem::Confirmacao, {ui::Botao::OK, ui::Botao::Cancelar}) != ui::Botao::OK)
        return nullptr;
    return abrir(w, cmd, opener);
}

// To be called once: a second call would reuse the menus but add each action again and connect
// each button a second time, so one click would run its command twice.
void Montar(TFMenuPrincipal& w)
{
    for (const QString& t : kTopo) submenu(w, t);
    for (const Comando& cmd : Catalogo()) {
        if (cmd.caminho == u"toolbar") {
            // The buttons already exist, so they are just looked up and connected; a command whose
            // button is not found is left without a handler.
            if (QToolButton* b = w.Botao(cmd.nome))
                QObject::connect(b, &QToolButton::clicked, &w, [&w, &cmd] { Executar(w, cmd); });
            continue;
        }
        // The main window is the parent: it owns the action, and this is what lets Acao find it by
        // name.
        auto* a = new QAction(cmd.legenda, &w);
        a->setObjectName(cmd.nome);
        if (!cmd.atalho.isEmpty()) a->setShortcut(cmd.atalho);
        // Capturing cmd by reference works because the catalogue outlives the window's
        // connections; a row from a temporary copy would dangle after this loop.
        QObject::connect(a, &QAction::triggered, &w, [&w, &cmd] { Executar(w, cmd); });
        if (cmd.caminho == u"popup") {
            w.PopupMenu1()->addAction(a);
            w.addAction(a);   // the shortcut works without opening the menu
            continue;
        }
        submenu(w, cmd.caminho)->addAction(a);
        if (cmd.nome == u"Dadosatuais1") { a->setCheckable(true); a->setChecked(true); }
        // Created hidden, not left out, so that AplicarPerfil can show it under profile 51 by
        // looking it up.
        if (cmd.nome == u"GerararquivoEdifarma1") a->setVisible(false);
    }
}

// Changes captions and visibility but not the commands behind them: a renamed entry still opens
// the same window and checks the same right. The actions are used without a null test, so Montar
// must have created them and the names must exist in the catalogue.
void AplicarPerfil(TFMenuPrincipal& w)
{
    if (perfil::Ativo(49)) Acao(w, QStringLiteral("EntradaAlmoxarifado1"))->setText(QStringLiteral("Solicitação de despesas"));
    if (perfil::Ativo(51)) Acao(w, QStringLiteral("GerararquivoEdifarma1"))->setVisible(true);
    // Runs after the test for 49 on purpose of order: if both profiles are active,
    // EntradaAlmoxarifado1 ends up with the caption set here.
    if (perfil::Ativo(57)) {
        Acao(w, QStringLiteral("EntradaAlmoxarifado1"))->setText(QStringLiteral("Entrada de armação"));
        Acao(w, QStringLiteral("Totaldepagamentos1"))->setText(QStringLiteral("Acerto de contas"));
    }
}

// Blocks add up over logins. If the first user lacks Faturamento and the next lacks Administrar,
// the fiscal reports and the five routines are all disabled afterwards.
void AplicarDireitosLogin(TFMenuPrincipal& w)
{
    // Only ever disabled: a later login of another user does not enable them again.
    for (const BloqueioLogin& b : kBloqueiosLogin) {
        if (direitos::Tem(b.direito)) continue;
        const QString alvo = QString::fromUtf8(b.alvo);
        if (b.menu) {
            // Disabling the menu makes everything under it unreachable by mouse without touching
            // the single actions. It is found by the name that submenu gave it, so Montar has to
            // come first; a target that is not found is skipped.
            if (QMenu* m = w.findChild<QMenu*>(QStringLiteral("menu:") + alvo)) m->setEnabled(false);
        } else if (QAction* a = Acao(w, alvo)) {
            a->setEnabled(false);
        }
    }
}

}
