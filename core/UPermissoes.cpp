/*
 * Maintains the users: login, password, e-mail, discount limit, a few choices and the rights shown
 * as check boxes. Most controls are bound to the users' row through m_fonte, while the password
 * box and two combos are not and are brought in line by linhaMudou. The functions in permissoes
 * turn stored codes into combo positions and back. Each post goes through antesDeGravar, which
 * tests the right to write, the login and the password, and puts only a hash in the row. Closing
 * the window posts a pending edit first, and a refused post keeps the window open.
 */
#include "core/UPermissoes.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Direitos.h"
#include "core/JanelasAbertas.h"
#include "core/Login.h"
#include "core/UConf_Senha.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace permissoes {

// Each entry holds the label, the field it is bound to, the column from 1 to 6 and, for some, a
// tooltip. The order here is the order from top to bottom within a column. Labels and fields often
// disagree: "Cancelar" is kept in EstoqueMinimo and "Faturamento" in CAP, while the field
// Faturamento holds "Rel. fiscais", so look a right up by its field and not by its label.
// RecursosHumanos is listed in columns 1 and 5, two boxes over one field.
const QList<Caixa>& Caixas()
{
    static const QList<Caixa> c = {
        {"Administrar", "Administrador", 1, "Administrar as permissões"},
        {"Cadastros", "Cadastros", 1},
        {"Exibir cadastros", "ExibirCadastros", 1},
        {"Cad. clientes", "CadCliente", 1},
        {"Cad. fornecedores", "CadFornecedor", 1},
        {"Cad. produtos", "CadProdutos", 1},
        {"Recursos humanos", "RecursosHumanos", 1},
        {"Excluir contratos", "ExcluirContratos", 1},
        {"Cad. vendedores", "CadVendedores", 2},
        {"Cad. operações", "Fluxo", 2},
        {"Cad. C/C", "CC", 2},
        {"Cad. serviços", "Servicos", 2},
        {"Cad. despesas", "Despesas", 2},
        {"Recebimentos", "CadContabilidade", 2},
        {"Tab. de preços", "TabPrecos", 2},
        {"Excluir previsões", "ExcluirPrevisoes", 2},
        {"Pedidos", "PedidosCompra", 3},
        {"Compras", "Compras", 3},
        {"Pré vendas / OS", "Pedidos", 3},
        {"Pré vendas (preços)", "VisualizarPreVenda", 3},
        {"Vendas", "Vendas", 3},
        {"Devoluções", "Devolucao", 3},
        {"Alterar impresso", "AlterarImpresso", 3},
        {"Cancelar", "EstoqueMinimo", 3},
        {"Lib. bloqueio", "LibBloqueio", 3},
        {"Alterar preço", "CAR", 4},
        {"Alterar tipo de recebimento", "AlterarTipoRecebimento", 4},
        {"Inventario", "Estoque", 4},
        {"Exceder estoque", "VendasPrazo", 4},
        {"Produção", "Producao", 4},
        {"Contratos", "Contratos", 4},
        {"Caixa", "Caixa", 4},
        {"Almoxarifado", "Almoxarifado", 4},
        {"Faturamento", "CAP", 5},
        {"CAP", "BaixaCAP", 5},
        {"CAR", "BaixaCAR", 5},
        {"Baixa CAR / contratos", "Comissoes", 5},
        {"Baixa CAP / previsões", "BaixaPagamento", 5},
        {"Prorrogar CAR", "ProrrogarTitulos", 5},
        {"Previsões", "VendasVista", 5},
        {"Recursos humanos", "RecursosHumanos", 5},
        {"Empréstimos", "Emprestimos", 5},
        {"Rel. financeiros", "ExclCaixa", 6},
        {"Rel. comerciais", "Relatorios", 6},
        {"Rel. administrat.", "EstoqueReservado", 6},
        {"Rel. fiscais", "Faturamento", 6},
        {"Rel. gerenciais", "Saldos", 6},
        {"Rel. produção", "RelatorioProducao", 6},
        {"Consultas", "Consultas", 6},
        {"CRM", "CRM", 6},
        {"Rotinas", "Rotinas", 6},
    };
    return c;
}

// The position in this list is also the stored code, so inserting or reordering items would change
// what existing rows mean.
const QStringList& ItensVendasEstoque()
{
    static const QStringList i = {QStringLiteral("Modelo 01"), QStringLiteral("Modelo 02"), QStringLiteral("Modelo 03")};
    return i;
}

// Only 0 and 1 are taken as they stand. Null, text that is no number and all other numbers give 2,
// the third item: a stored 1 gives 1, a stored 5 gives 2.
int IndiceVendasEstoque(const QVariant& codigo)
{
    if (codigo.isNull() || !codigo.isValid()) return 2;
    bool ok = false;
    const int c = codigo.toInt(&ok);
    return ok && (c == 0 || c == 1) ? c : 2;
}

// Position and code are the same number here. The clamp turns -1, a combo with nothing chosen,
// into 0, and anything above 2 into 2.
int CodigoVendasEstoque(int indice) { return qBound(0, indice, 2); }

const QStringList& ItensProducao()
{
    // The order must match the positions used in IndiceProducao and CodigoProducao.
    static const QStringList i = {QStringLiteral("Nível 1"), QStringLiteral("Nível 2"), QStringLiteral("Nível 3"),
                                  QStringLiteral("Sem acesso"), QStringLiteral("Total")};
    return i;
}

// The codes do not follow the order on screen: "0" is the last item, "Total", and "1" to "3" are
// the levels at positions 0 to 2. Anything else, an empty text included, shows as "Sem acesso", so
// an unknown code never appears as a level.
int IndiceProducao(const QString& codigo)
{
    if (codigo == u"0") return 4;
    if (codigo == u"1") return 0;
    if (codigo == u"2") return 1;
    if (codigo == u"3") return 2;
    return 3;
}

// The inverse of IndiceProducao: position 0 gives "1" and position 4 gives "0". A position outside
// 0 to 4, such as -1, gives "4" ("Sem acesso") instead of reading past the array.
QString CodigoProducao(int indice)
{
    static const char* const codigos[] = {"1", "2", "3", "4", "0"};
    return indice >= 0 && indice < 5 ? QString::fromLatin1(codigos[indice]) : QStringLiteral("4");
}

}

// The order matters: the handlers are set before the datasets open, and montar runs after that
// because it fills the two lookup boxes from the sellers and the supergroups.
TFPermissoes::TFPermissoes(db::Database& banco, QWidget* parent)
    : QWidget(parent), m_usuarios(banco), m_vendedores(banco, QStringLiteral("Cad_Vendedor")),
      m_supergrupos(banco, QStringLiteral("Cad_SuperGruposProdutos"))
{
    setObjectName(QStringLiteral("FPermissoes"));
    setWindowTitle(QStringLiteral("Permissões do sistema"));
    m_usuarios.SetIndexFieldNames(QStringLiteral("Nome"));
    // No edit starts for a user who may not write it (the write itself is
    // refused by the users' owner, login::TabelaUsuarios).
    m_usuarios.BeforeInsert = [](db::Dataset&) {
        if (!acoes::Verificar(AcaoGuardada::GravarUsuario)) throw db::Abort{};
    };
    m_usuarios.BeforeEdit = m_usuarios.BeforeInsert;
    m_usuarios.BeforePost = [this](db::Dataset&) { antesDeGravar(); };
    m_usuarios.BeforeDelete = [](db::Dataset&) {
        // The right is tested first, so a user who may not delete is never asked the question.
        // Throwing db::Abort calls the deletion off.
        if (!acoes::Verificar(AcaoGuardada::ExcluirUsuario) || !ui::Confirmar(QStringLiteral("Deseja excluir?")))
            throw db::Abort{};
    };
    m_usuarios.AfterScroll = [this](db::Dataset&) { linhaMudou(); };
    m_vendedores.SetIndexFieldNames(QStringLiteral("Nome"));
    m_supergrupos.SetIndexFieldNames(QStringLiteral("Descricao"));
    m_usuarios.Open();
    m_vendedores.Open();
    m_supergrupos.Open();
    m_fonte = new ui::FonteDados(&m_usuarios, false, this);
    montar();
    // AfterScroll covers moves between rows, this signal what the source reports without a move.
    // It is connected after montar because linhaMudou uses the combos and the password box created
    // there.
    connect(m_fonte, &ui::FonteDados::atualizado, this, [this] { linhaMudou(); });
    m_fonte->Atualizar();
    linhaMudou();
}

// BeforePost and AfterScroll capture this, so they are removed before the members are destroyed
// and a closing dataset can no longer call into a half-destroyed window. The grid is a child
// widget, deleted by the QWidget base only after m_usuarios is gone, so it is detached from its
// model here.
TFPermissoes::~TFPermissoes()
{
    m_usuarios.BeforePost = nullptr;
    m_usuarios.BeforeDelete = nullptr;
    m_usuarios.AfterScroll = nullptr;
    if (m_grade) m_grade->setModel(nullptr);
}

void TFPermissoes::montar()
{
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(4, 4, 4, 4);
    tudo->setSpacing(4);

    // Top panel: navigation, search, movement.
    auto* topo = new QHBoxLayout;
    auto* gNav = new QGroupBox(QStringLiteral("Navegação"), this);
    auto* lNav = new QHBoxLayout(gNav);
    lNav->setContentsMargins(4, 2, 4, 2);
    m_navegacao = new ui::DBNavigator(m_fonte,
                                      {ui::DBNavigator::Primeiro, ui::DBNavigator::Anterior, ui::DBNavigator::Proximo,
                                       ui::DBNavigator::Ultimo},
                                      gNav);
    m_navegacao->setObjectName(QStringLiteral("DBNavigator1"));
    lNav->addWidget(m_navegacao);
    auto* gLoc = new QGroupBox(QStringLiteral("Localização"), this);
    auto* lLoc = new QHBoxLayout(gLoc);
    lLoc->setContentsMargins(4, 2, 4, 2);
    m_localizar = new QLineEdit(gLoc);
    m_localizar->setObjectName(QStringLiteral("ELocalizar"));
    lLoc->addWidget(m_localizar);
    connect(m_localizar, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Runs at every change of the text. During an edit the search does nothing, so typing here
        // cannot move the dataset off the row being written.
        if (t.isEmpty() || m_fonte->Editando()) return;
        // A text that names nobody leaves the row where it is.
        if (m_usuarios.Locate(QStringLiteral("Nome"), t, db::CaseInsensitive)) m_fonte->Atualizar();
    });
    auto* gMov = new QGroupBox(QStringLiteral("Movimentação"), this);
    auto* lMov = new QHBoxLayout(gMov);
    lMov->setContentsMargins(4, 2, 4, 2);
    m_movimentacao = new ui::DBNavigator(m_fonte,
                                         {ui::DBNavigator::Incluir, ui::DBNavigator::Excluir, ui::DBNavigator::Alterar,
                                          ui::DBNavigator::Gravar, ui::DBNavigator::Cancelar},
                                         gMov);
    m_movimentacao->setObjectName(QStringLiteral("DBNavigator2"));
    m_movimentacao->AfterAction = [this](ui::DBNavigator::Botao b) {
        if (b == ui::DBNavigator::Incluir || b == ui::DBNavigator::Alterar) m_nome->setFocus();
    };
    lMov->addWidget(m_movimentacao);
    topo->addWidget(gNav);
    topo->addWidget(gLoc, 1);
    topo->addWidget(gMov);
    tudo->addLayout(topo);

    // Edit line.
    auto* linha = new QGridLayout;
    linha->setHorizontalSpacing(6);
    linha->setVerticalSpacing(1);
    int col = 0;
    // Puts a label in row 0 and its control in row 1 of the next column. col is captured by
    // reference and advances with each call, so the order of the calls is the order on screen.
    auto adicionar = [&](const QString& legenda, QWidget* w, const char* nome, int estica) {
        auto* r = new QLabel(legenda, this);
        r->setBuddy(w);
        w->setObjectName(QString::fromLatin1(nome));
        linha->addWidget(r, 0, col);
        linha->addWidget(w, 1, col);
        linha->setColumnStretch(col, estica);
        ++col;
    };
    m_nome = new ui::DBEdit(m_fonte, QStringLiteral("Nome"), this);
    m_nome->Maiusculas = true;
    m_nome->setMaxLength(30);
    adicionar(QStringLiteral("Login"), m_nome, "ENome", 3);
    m_senha = new QLineEdit(this);
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setMaxLength(30);
    m_senha->setPlaceholderText(QStringLiteral("(mantida)"));
    // textEdited is emitted for the user's typing but not for clear(). Each keystroke therefore
    // cancels an earlier confirmation, and the changed text has to be confirmed again.
    connect(m_senha, &QLineEdit::textEdited, this, [this] { m_senhaConfirmada = false; });
    adicionar(QStringLiteral("Senha"), m_senha, "ESenha", 2);
    m_email = new ui::DBEdit(m_fonte, QStringLiteral("EMail"), this);
    m_email->setMaxLength(100);
    adicionar(QStringLiteral("E-mail"), m_email, "EEmail", 4);
    m_vendasEstoque = new QComboBox(this);
    m_vendasEstoque->addItems(permissoes::ItensVendasEstoque());
    // activated is emitted only for a choice made by the user. The setCurrentIndex calls in
    // linhaMudou do not raise it, so merely moving between rows writes nothing.
    connect(m_vendasEstoque, &QComboBox::activated, this, &TFPermissoes::EscolherVendasEstoque);
    adicionar(QStringLiteral("Estoque / vendas"), m_vendasEstoque, "CBVendasEstoque", 2);
    m_desconto = new ui::DBEdit(m_fonte, QStringLiteral("DescontoMaximo"), this);
    adicionar(QStringLiteral("Desc. max."), m_desconto, "EDescontoMaximo", 1);
    m_producao = new QComboBox(this);
    m_producao->addItems(permissoes::ItensProducao());
    connect(m_producao, &QComboBox::activated, this, &TFPermissoes::EscolherProducao);
    adicionar(QStringLiteral("Produção"), m_producao, "CBProducao", 2);
    m_vendedor = new ui::DBLookupComboBox(m_fonte, QStringLiteral("VendedorCRM"), &m_vendedores, QStringLiteral("Vendedor"),
                                          QStringLiteral("Nome"), this);
    m_vendedor->Recarregar();
    adicionar(QStringLiteral("Vendedor"), m_vendedor, "CBVendedor", 3);
    m_supergrupo = new ui::DBLookupComboBox(m_fonte, QStringLiteral("Supergrupo"), &m_supergrupos, QStringLiteral("Grupo"),
                                            QStringLiteral("Descricao"), this);
    m_supergrupo->Recarregar();
    adicionar(QStringLiteral("Supergrupo"), m_supergrupo, "CBSupergrupo", 3);
    tudo->addLayout(linha);
    // These controls send their events through eventFilter: all of them for Enter, the password
    // box for its focus changes too, and the lookup boxes for opening their lists.
    for (QWidget* w : std::initializer_list<QWidget*>{m_nome, m_senha, m_email, m_desconto, m_vendedor, m_supergrupo})
        w->installEventFilter(this);

    // The rights, six columns.
    auto* gPerm = new QGroupBox(QStringLiteral("Permissões"), this);
    gPerm->setObjectName(QStringLiteral("GBPermissoes"));
    ui::LerPorColunas(gPerm);   // the rights go by group, one group to a column
    auto* lPerm = new QGridLayout(gPerm);
    lPerm->setContentsMargins(6, 2, 6, 2);
    lPerm->setVerticalSpacing(0);
    // Next free row of each column. Index 0 stays unused because coluna starts at 1: the third box
    // of column 2, "Cad. C/C", finds linhas[2] at 2 and goes to grid row 2, grid column 1.
    int linhas[7] = {0, 0, 0, 0, 0, 0, 0};
    for (const permissoes::Caixa& c : permissoes::Caixas()) {
        const QString campo = QString::fromLatin1(c.campo);
        auto* m = new ui::DBCheckBox(m_fonte, campo, QString::fromUtf8(c.legenda), gPerm);
        // The column number keeps the names distinct where a field has two boxes:
        // CBRecursosHumanos1 and CBRecursosHumanos5.
        m->setObjectName(QStringLiteral("CB") + campo + QString::number(c.coluna));
        if (c.dica) m->setToolTip(QString::fromUtf8(c.dica));
        // Two boxes on one column show the same value at once.
        connect(m, &QCheckBox::clicked, m_fonte, [this] { m_fonte->Atualizar(); });
        lPerm->addWidget(m, linhas[c.coluna]++, c.coluna - 1);
        m_marcas.insert(campo, m);
    }
    for (int i = 0; i < 6; ++i) lPerm->setColumnStretch(i, 1);
    tudo->addWidget(gPerm);

    // The users.
    m_grade = new ui::DBGrid(m_fonte,
                             {{QStringLiteral("Nome"), QStringLiteral("Login"), 220},
                              {QStringLiteral("EMail"), QStringLiteral("E-mail"), 300},
                              {QStringLiteral("DescontoMaximo"), QStringLiteral("Desc. max."), 90}},
                             this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only chooses the user; changes are made in the controls above it.
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tudo->addWidget(m_grade, 1);
    resize(1013, 600);
}

void TFPermissoes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show places the window. Later ones leave it where the user has moved it.
    if (m_posicionada) return;
    m_posicionada = true;
    ui::PosicionarNaAreaMDI(this, 1013, 69, 300);
}

// Brings the two combos and the password box in line with the current row. It can run in the
// middle of an edit as well, so it must not lose a password being typed. Without a row both combos
// show nothing and are disabled.
void TFPermissoes::linhaMudou()
{
    if (!m_fonte) return;   // the datasets open before the controls exist
    // An edit in progress counts as a row even if the dataset still reports itself empty, as when
    // the very first user is being entered.
    const bool temLinha = m_usuarios.Active() && (!m_usuarios.IsEmpty() || m_fonte->Editando());
    // Both combos follow the row shown.
    m_vendasEstoque->setCurrentIndex(
        temLinha ? permissoes::IndiceVendasEstoque(m_usuarios.FieldByName(QStringLiteral("VendasEstoque")).Value()) : -1);
    m_producao->setCurrentIndex(
        temLinha ? permissoes::IndiceProducao(m_usuarios.FieldByName(QStringLiteral("FormulaProducao")).AsString()) : -1);
    const bool editando = m_fonte->Editando();
    // The stored password is never shown: the box starts empty for every
    // row and takes text only while the row is edited.
    const QVariant chave = temLinha ? m_usuarios.FieldByName(QStringLiteral("Chave")).Value() : QVariant();
    // Outside an edit every call empties the box and drops the confirmation. During one the typed
    // text and its confirmation stay, and only the remembered key follows the row.
    if (!editando || chave != m_chaveAtual) {
        if (!editando) {
            m_senha->clear();
            m_senhaConfirmada = false;
        }
        m_chaveAtual = chave;
    }
    m_senha->setReadOnly(!editando);
    // Unlike the password box, the combos stay usable outside an edit, because gravarCombo starts
    // one itself.
    m_vendasEstoque->setEnabled(temLinha);
    m_producao->setEnabled(temLinha);
}

// Writes a combo choice to the row at once: it opens an edit if none is open, sets the field and
// posts. Other changes pending in the same row are posted with it, and antesDeGravar may ask for
// the password on the way. Without a row nothing happens.
void TFPermissoes::gravarCombo(const QString& campo, const QVariant& valor)
{
    if (!m_usuarios.Active() || (m_usuarios.IsEmpty() && !m_fonte->Editando())) return;
    // Not even into a row another user left being typed.
    if (!acoes::Verificar(AcaoGuardada::GravarUsuario)) {
        // The combo already shows the refused choice; this sets it back to the value held in the
        // row.
        linhaMudou();
        return;
    }
    const bool esperaNome = ui::ExecutarAcao([&] {
        if (!m_fonte->Editando()) m_usuarios.Edit();
        m_usuarios.FieldByName(campo).SetValue(valor);
        // A new user without a name cannot be written yet: the choice waits
        // in the row until it is posted.
        if (m_usuarios.state() == db::State::Insert && m_usuarios.FieldByName(QStringLiteral("Nome")).AsString().trimmed().isEmpty())
            return true;
        m_usuarios.Post();
        return false;
    }, false);
    if (esperaNome) return;
    m_fonte->Atualizar();
}

void TFPermissoes::EscolherVendasEstoque(int indice)
{
    gravarCombo(QStringLiteral("VendasEstoque"), permissoes::CodigoVendasEstoque(indice));
}

void TFPermissoes::EscolherProducao(int indice)
{
    // "Total" at position 4, for example, is written as "0".
    gravarCombo(QStringLiteral("FormulaProducao"), permissoes::CodigoProducao(indice));
}

// Remembers the text at the moment the box gets the focus, so that SairSenha can tell whether this
// visit changed it.
void TFPermissoes::EntrarSenha() { m_senhaAoEntrar = m_senha->text(); }

// Has the password typed again in TFConf_Senha and returns false when the two texts differ, with
// the focus put back in the box. A confirmation window that is already open is used; otherwise one
// is created that lives until this method ends. m_confirmando is set while Confirmar runs, so the
// focus changes it causes do not start a second confirmation.
bool TFPermissoes::confirmarSenha()
{
    m_confirmando = true;
    std::unique_ptr<TFConf_Senha> proprio;
    TFConf_Senha* conf = janelas::Aberta<TFConf_Senha>(QStringLiteral("TFConf_Senha"));
    if (!conf) {
        proprio = std::make_unique<TFConf_Senha>(this);
        conf = proprio.get();
    }
    conf->Confirmar(m_senha->text());
    m_confirmando = false;
    // Closed without OK: nothing retyped differs.
    const bool divergente = conf->Resultado().value_or(false);
    m_senhaConfirmada = !divergente;
    if (divergente) {
        ui::ShowMessage(permissoes::MensagemSenhaDiverge);
        m_senha->setFocus();
    }
    return m_senhaConfirmada;
}

// Asks for the confirmation when the focus leaves the box, but only if the text changed during
// this visit and is not empty, since an empty box means the stored password is kept.
void TFPermissoes::SairSenha()
{
    if (m_confirmando || m_senha->text() == m_senhaAoEntrar || m_senha->text().isEmpty()) return;
    confirmarSenha();
    // Leaving the box again without a change does not ask again. A password that differed is still
    // stopped at the post, where m_senhaConfirmada is tested.
    m_senhaAoEntrar = m_senha->text();
}

// The last gate before a user is written, reached from the navigator, from a combo choice and from
// closing the window alike. Each refusal throws db::Abort, which stops the post.
void TFPermissoes::antesDeGravar()
{
    // Asked first: a refused user is not asked for the password again.
    if (!acoes::Verificar(AcaoGuardada::GravarUsuario)) throw db::Abort{};
    if (m_usuarios.FieldByName(QStringLiteral("Nome")).AsString().trimmed().isEmpty()) {
        ui::ShowMessage(QStringLiteral("Informe o login do usuário."));
        throw db::Abort{};
    }
    // The login is stored trimmed and in the form login::NomeUsuario gives it, whichever way it
    // was typed.
    m_usuarios.FieldByName(QStringLiteral("Nome")).SetValue(login::NomeUsuario(m_usuarios.FieldByName(QStringLiteral("Nome")).AsString().trimmed()));
    // An empty box keeps the stored password; a typed one is kept only once
    // it was typed the same twice.
    const QString senha = m_senha->text();
    if (senha.isEmpty()) {
        // A new user without a password would be let in with an empty one.
        if (m_usuarios.state() == db::State::Insert) {
            ui::ShowMessage(QStringLiteral("Informe a senha do novo usuário."));
            m_senha->setFocus();
            throw db::Abort{};
        }
        // Senha is not touched, so changing only the e-mail or a right leaves the user's password
        // as it was.
        return;
    }
    // Needed when the post comes before the box has lost the focus, and when an earlier
    // confirmation failed. A password already confirmed is not asked for again.
    if (!m_senhaConfirmada && !confirmarSenha()) throw db::Abort{};
    // Only the hash reaches the row. The typed text stays in the box until linhaMudou empties it
    // after the edit.
    m_usuarios.FieldByName(QStringLiteral("Senha")).SetValue(login::HashSenha(senha));
}

// Settles a pending edit and returns whether the window may close. With no edit open the answer is
// true at once; otherwise the outcome of the post decides, with all the checks of antesDeGravar.
bool TFPermissoes::FecharPermissoes()
{
    if (!m_fonte->Editando()) return true;
    return ui::ExecutarAcao([&] {
        // A new user without a login is not kept, nor left pending.
        if (m_usuarios.FieldByName(QStringLiteral("Nome")).AsString().trimmed().isEmpty()) {
            // This also drops a combo choice that gravarCombo left waiting in a new row without a
            // login.
            m_usuarios.Cancel();
            m_fonte->Atualizar();
            return true;
        }
        const bool gravou = m_usuarios.Post();
        m_fonte->Atualizar();
        return gravou;
    }, false);
}

void TFPermissoes::closeEvent(QCloseEvent* e)
{
    if (FecharPermissoes()) e->accept();
    else e->ignore();
}

// Does two jobs: it follows the focus of the password box and makes Enter move to the next
// control. Returning true consumes a key, while false hands it on to the control.
bool TFPermissoes::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_senha) {
        // Focus coming back while the confirmation runs must not replace the remembered text.
        if (e->type() == QEvent::FocusIn && !m_confirmando) EntrarSenha();
        if (e->type() == QEvent::FocusOut) {
            // Switching to another window or opening a popup, such as the box's context menu, also
            // takes the focus away, but the user has not finished with the field.
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            // The confirmation window itself takes the focus away: not a leave.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) SairSenha();
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        auto* combo = qobject_cast<QComboBox*>(o);
        if (combo) {
            // While the list is open the keys belong to it, so Enter picks an item there instead
            // of moving the focus.
            if (combo->view() && combo->view()->isVisible()) return false;
            if (enter) {
                focusNextChild();
                return true;
            }
            // Any other key opens the list (moving the focus stays as it is).
            if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab && k->key() != Qt::Key_Escape
                && !k->text().isEmpty()) {
                // The key that opens the list is consumed. Keys that carry no text, such as the
                // arrows or Shift, do not get here and reach the combo as usual.
                combo->showPopup();
                return true;
            }
            return false;
        }
        if (enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Makes the window available by name. The lambda fetches the main database when it runs, so
// registering does not touch the database, and each run creates a new window without a parent.
void RegistrarJanelaPermissoes()
{
    comandos::RegistrarJanela(QStringLiteral("TFPermissoes"),
                              []() -> QWidget* { return new TFPermissoes(bd::Bancos().Database1); });
}
