/*
 * Builds the modal windows that edit the small register tables: one grid window driven by a
 * configuration record, thin subclasses that supply it, a cost-centre form with its printed list,
 * and a seller picker. A subclass hands a dataset and a configuration to the base constructor,
 * whose montar() opens the data and wires model, grid, navigator and search box. Apart from the
 * discount window, which owns its table, the register windows work on datasets of DataModule1, so
 * the current row and a pending edit are shared state. Closing goes through done(), which settles
 * the pending row first and keeps the window open when that fails. User actions run inside
 * ui::ExecutarAcao, and a false result stops the action.
 */
#include "registrations/CadastrosPequenos.h"

#include "core/BancoDados.h"
#include "core/RelatorioParametros.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Mensagens.h"
#include "registrations/TabelasCadastros.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using ui::AcaoNavegador;

namespace {

// Used where the caller catches the error itself, as done() does because it must also stay open.
void erroCadastroPequeno(const db::Error& e) { ui::ErroPadrao(e.mensagem()); }

// Qt gives the main Enter key and the keypad one different codes, so both are tested.
bool teclaEnterPequeno(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}

// The window keeps only a reference to `ds`, so the dataset must outlive it.
JanelaCadastroPequeno::JanelaCadastroPequeno(db::Dataset& ds, ConfiguracaoCadastroPequeno cfg, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Cfg(std::move(cfg)), m_ds(ds)
{
    montar();
}

// Members are initialised in the order the class declares them: m_propria comes before m_ds, so it
// already holds the table when m_ds binds to it. With the declarations swapped, m_ds would be
// bound through an empty pointer.
JanelaCadastroPequeno::JanelaCadastroPequeno(std::unique_ptr<db::Dataset> propria, ConfiguracaoCadastroPequeno cfg,
                                             QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Cfg(std::move(cfg)), m_propria(std::move(propria)), m_ds(*m_propria)
{
    montar();
}

// Runs inside the base constructor, before a subclass body has set AoEscolher or added its
// buttons. The model must exist before the grid, and the grid before the navigator, since each
// takes the former by reference.
void JanelaCadastroPequeno::montar()
{
    setObjectName(Cfg.objeto);
    setWindowTitle(Cfg.titulo);
    setModal(true);
    // A dataset that is already open is left as it is, with its current row. The result is
    // ignored, so the window is still built when opening fails.
    ui::ExecutarAcao([&] {
        if (!m_ds.Active()) m_ds.Open();
    });
    Modelo = new ui::ModeloEdicao(m_ds, Cfg.colunas, Cfg.editaSozinho, this);
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBNavigator1 = new ui::Navegador(m_ds, *DBGrid1,
                                     {AcaoNavegador::Incluir, AcaoNavegador::Excluir, AcaoNavegador::Editar,
                                      AcaoNavegador::Gravar, AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // A new row starts where its register is typed (after a code that comes
    // by itself), as entering the grid does.
    if (const int foco = Modelo->coluna(Cfg.colunaInclusao.isEmpty() ? Cfg.colunaFoco : Cfg.colunaInclusao); foco >= 0) {
        // The hook is set only when the column exists. For client contacts colunaInclusao is
        // empty, so colunaFoco "Nome" gives column 1. Focus is given first because the FocusIn
        // filter may move the cursor to colunaFoco; the index set afterwards has the last word.
        DBNavigator1->AposIncluir = [this, foco] {
            DBGrid1->setFocus();
            DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), foco));
        };
    }
    // A return column that is not among the columns falls back to column 0.
    const int volta = std::max(0, Modelo->coluna(Cfg.colunaVolta));
    if (Cfg.fim == ConfiguracaoCadastroPequeno::Fica) {
        DBGrid1->FimDaLinha = [](int) { return false; };
    } else {
        // `linha` is the row being left. The typed cell is confirmed before anything else, so that
        // a following insert does not meet a half-typed value.
        DBGrid1->FimDaLinha = [this, volta](int linha) {
            DBGrid1->ConfirmarEdicao();
            // On the last row "next" stays on it (a new row only where the
            // window appends one).
            if (linha + 1 >= Modelo->rowCount() && Cfg.fim == ConfiguracaoCadastroPequeno::NovaLinha)
                DBNavigator1->Executar(AcaoNavegador::Incluir);
            // The row count is read again here because the insert may have raised it. With 5 rows,
            // leaving row 4: ProximaLinha gives min(5, 4) = 4 and stays, while NovaLinha with a
            // sixth row gives min(5, 5) = 5, the new one.
            const int destino = std::min(linha + 1, Modelo->rowCount() - 1);
            DBGrid1->setCurrentIndex(Modelo->index(destino, volta));
            return false;
        };
    }
    const int simNao = Modelo->coluna(Cfg.colunaSimNao);
    if (simNao >= 0) {
        // Handles text typed into the cell, while eventFilter() handles the single key press. "s"
        // or "S" becomes "Sim"; anything but the two letters, "Sim" itself included, passes
        // unchanged.
        Modelo->AoDigitar = [simNao, this](const QString& campo, const QString& texto) {
            if (campo != Cfg.colunaSimNao) return texto;
            if (texto.compare(QStringLiteral("s"), Qt::CaseInsensitive) == 0) return QStringLiteral("Sim");
            if (texto.compare(QStringLiteral("n"), Qt::CaseInsensitive) == 0) return QStringLiteral("Não");
            return texto;
        };
    }
    // Lets eventFilter() see the grid's focus and key events before the grid does.
    DBGrid1->installEventFilter(this);
    // AoEscolher is tested at the click and not here, since subclasses assign it after this code
    // has run. Windows that leave it empty ignore the double click.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (AoEscolher) AoEscolher();
    });

    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    if (Cfg.localizar) {
        auto* caixa = new QGroupBox(QStringLiteral("Localizar"), this);
        auto* h = new QHBoxLayout(caixa);
        ELocalizar = new QLineEdit(caixa);
        ELocalizar->setObjectName(QStringLiteral("ELocalizar"));
        RBCodigo = new QRadioButton(QStringLiteral("Código"), caixa);
        RBDescricao = new QRadioButton(QStringLiteral("Descrição"), caixa);
        h->addWidget(ELocalizar, 1);
        h->addWidget(RBCodigo);
        h->addWidget(RBDescricao);
        Layout->addWidget(caixa);
        // setChecked() does not emit clicked(), so the order by code has to be applied by hand in
        // the next call to agree with the button.
        RBCodigo->setChecked(true);
        OrdenarPor(true);
        connect(RBCodigo, &QRadioButton::clicked, this, [this] { OrdenarPor(true); });
        connect(RBDescricao, &QRadioButton::clicked, this, [this] { OrdenarPor(false); });
        // The search runs at each change of the text; Enter then moves on to the grid at the row
        // found.
        connect(ELocalizar, &QLineEdit::textChanged, this, &JanelaCadastroPequeno::Localizar);
        connect(ELocalizar, &QLineEdit::returnPressed, DBGrid1, qOverload<>(&QWidget::setFocus));
    }
    Layout->addWidget(DBNavigator1);
    Layout->addWidget(DBGrid1, 1);
    resize(Cfg.largura, Cfg.altura);
    // Puts the grid on the dataset's current row, which for a shared dataset need not be the
    // first.
    Seguir();
}

JanelaCadastroPequeno::~JanelaCadastroPequeno()
{
    // The model listens to the dataset, which may go with the window.
    DBGrid1->setModel(nullptr);
    // Left to Qt, the model would be deleted with the other children in the QWidget destructor,
    // after m_propria has already been destroyed. Deleting it here happens while the dataset still
    // exists in both constructors' cases.
    delete Modelo;
}

// The index chosen here is also the key that Localizar() searches. For the client groups, true
// orders by "Grupo" and false by "Descricao".
void JanelaCadastroPequeno::OrdenarPor(bool porCodigo)
{
    ui::ExecutarAcao([&] {
        m_ds.SetIndexFieldNames(porCodigo ? Cfg.campoCodigo : QStringLiteral("Descricao"));
    });
    // A new order changes the row numbers, so the model is reloaded before Seguir() asks it where
    // the current row is.
    Modelo->recarregar();
    Seguir();
}

// The key column is whatever index OrdenarPor() left active. Typing "12" searches for "1" first
// and then for "12", so the cursor may stop on record 1 on the way.
void JanelaCadastroPequeno::Localizar(const QString& texto)
{
    // Exact key on the current order; no move while nothing matches.
    ui::ExecutarAcao([&] {
        if (m_ds.Locate(m_ds.IndexFieldNames(), texto)) Seguir();
    });
}

// Keeps the user's column when the grid has a current cell; otherwise it uses colunaFoco, or
// column 0 when that is not found. Without a current row nothing moves.
void JanelaCadastroPequeno::Seguir()
{
    const int linha = Modelo->linhaAtual();
    if (linha < 0) return;
    const int coluna = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column()
                                                         : std::max(0, Modelo->coluna(Cfg.colunaFoco));
    DBGrid1->setCurrentIndex(Modelo->index(linha, coluna));
}

// Does two jobs for the grid: on focus it moves the cursor to colunaFoco, and in the Sim/Não
// column it turns one key press into the whole word.
bool JanelaCadastroPequeno::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::FocusIn) {
        const int foco = Modelo->coluna(Cfg.colunaFoco);
        if (foco >= 0 && DBGrid1->currentIndex().column() != foco) {
            // Without a current cell row() is -1, which becomes row 0. The row is kept and only
            // the column changes, and the focus event still goes on to the grid.
            const int linha = std::max(0, DBGrid1->currentIndex().row());
            if (Modelo->rowCount() > 0) DBGrid1->setCurrentIndex(Modelo->index(linha, foco));
        }
    }
    if (o == DBGrid1 && e->type() == QEvent::KeyPress && !Cfg.colunaSimNao.isEmpty()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex i = DBGrid1->currentIndex();
        // Enter is let through so that it keeps its usual work of moving along the row.
        if (i.isValid() && i.column() == Modelo->coluna(Cfg.colunaSimNao) && !teclaEnterPequeno(k)) {
            const QString t = k->text().toUpper();
            if (t == u"S" || t == u"N") {
                // Only a row in Browse needs Edit(); one already in Edit or Insert takes the value
                // directly. If the edit is refused, the key is swallowed and the cell stays as it
                // was.
                if (!ui::ExecutarAcao([&] {
                    if (m_ds.state() == db::State::Browse) m_ds.Edit();
                })) return true;
                DBGrid1->Digitar(i.row(), i.column(), t == u"S" ? QStringLiteral("Sim") : QStringLiteral("Não"));
                return true;
            }
            // With this flag on, arrows and Tab are swallowed here as well, because only S, N and
            // Enter have been dealt with before this point.
            if (Cfg.simNaoEngoleOutras) return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Called inside the try block of done(). An override should let db::Error out in the same way,
// since the exception is what keeps the window open.
void JanelaCadastroPequeno::AntesDeFechar()
{
    // A row left in edit is not lost with the window; a new row left
    // untouched is dropped.
    if (m_ds.state() == db::State::Insert && !m_ds.Modified()) m_ds.Cancel();
    else if (m_ds.state() == db::State::Edit || m_ds.state() == db::State::Insert) m_ds.Post();
}

// Accepting, rejecting and the title bar's close button all end here in QDialog, so this is the
// one place where the pending row is settled.
void JanelaCadastroPequeno::done(int r)
{
    // The flag makes the settling run once, even if done() is called again. It is set only after
    // AntesDeFechar() succeeds, so a failed close can be tried again.
    if (!m_fechado) {
        // The open cell goes first: its text may be what makes a new row count as modified in
        // AntesDeFechar().
        DBGrid1->ConfirmarEdicao();
        try {
            AntesDeFechar();
        } catch (const db::Error& e) {
            erroCadastroPequeno(e);
            return;   // the row stays for the user to mend or cancel
        }
        m_fechado = true;
        // Closed only after the pending row has been posted or cancelled. The next window over the
        // same dataset then finds it inactive and opens it again.
        if (Cfg.abreFecha) m_ds.Close();
    }
    QDialog::done(r);
}

// ---- the members

namespace {

// Field names are plain ASCII, while captions such as "Código" carry accents and have to be read
// as UTF-8.
ui::ColunaEdicao colunaPequena(const char* campo, const char* titulo, int largura, bool leitura = false)
{
    return {QString::fromLatin1(campo), QString::fromUtf8(titulo), largura, leitura};
}

// Writes a contact's name into the party's `Contato`: posted at once when
// the party row was only shown, left for the user's own post otherwise.
void nomearContato(db::Dataset& contatos, db::Dataset& parte)
{
    // With no contact or no party row there is nothing to copy or nowhere to put it, so the call
    // ends quietly and the caller still closes the window.
    if (!contatos.Active() || contatos.IsEmpty() || !parte.Active() || parte.IsEmpty()) return;
    const QString nome = contatos.FieldByName(QStringLiteral("Nome")).AsString();
    // Remembered before Edit() changes the state, because the same answer decides at the end
    // whether to post.
    const bool editando = parte.state() == db::State::Edit || parte.state() == db::State::Insert;
    if (!editando) parte.Edit();
    parte.FieldByName(QStringLiteral("Contato")).SetAsString(nome);
    if (!editando) parte.Post();
}

// The code column is read-only, so both the focus and the return from the last column go to
// "Nome". Enter after "EMail" on row 2 therefore lands on "Nome" of row 3.
ConfiguracaoCadastroPequeno cfgContatosClientes()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FContatosClientes");
    c.titulo = QStringLiteral("Contatos - clientes");
    c.colunas = {colunaPequena("Contato", "Cód.", 40, true), colunaPequena("Nome", "Nome", 180),
                 colunaPequena("Funcao", "Departamento", 120), colunaPequena("Fone", "Fone", 100),
                 colunaPequena("Aniversario", "Aniversário", 90), colunaPequena("EMail", "EMail", 180)};
    c.colunaFoco = QStringLiteral("Nome");
    c.fim = ConfiguracaoCadastroPequeno::ProximaLinha;
    c.colunaVolta = QStringLiteral("Nome");
    c.abreFecha = true;
    c.largura = 760;
    return c;
}

// Sets neither a focus nor a return column and leaves `fim` at Fica, so entering this grid does
// not pull the cursor to "Nome" as the client version does.
ConfiguracaoCadastroPequeno cfgContatosFornecedores()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FContatosFornecedores");
    c.titulo = QStringLiteral("Contatos - fornecedores");
    c.colunas = {colunaPequena("Contato", "Cód.", 40, true), colunaPequena("Nome", "Nome", 180),
                 colunaPequena("Funcao", "Função", 120), colunaPequena("Fone", "Fone", 100),
                 colunaPequena("EMail", "EMail", 180), colunaPequena("Aniversario", "Aniversario", 90)};
    c.abreFecha = true;
    c.largura = 760;
    return c;
}

// Shared start for the code and description registers. `campoCodigo` serves both as the read-only
// first column and as the index for the search box, which stays off until the caller sets
// `localizar`.
ConfiguracaoCadastroPequeno cfgCodigoDescricao(const char* objeto, const char* titulo, const char* campoCodigo)
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QString::fromLatin1(objeto);
    c.titulo = QString::fromUtf8(titulo);
    c.campoCodigo = QString::fromLatin1(campoCodigo);
    c.colunas = {colunaPequena(campoCodigo, "Código", 60, true), colunaPequena("Descricao", "Descrição", 320)};
    return c;
}

}

TFContatosClientes::TFContatosClientes(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TContatosClientes, cfgContatosClientes(), pai)
{
    // The cell is confirmed first, so a name just typed is the one copied. If the copy fails, the
    // window stays open.
    AoEscolher = [this] {
        DBGrid1->ConfirmarEdicao();
        if (!ui::ExecutarAcao([&] {
            nomearContato(Dados(), DataModule1->TClientes);
        })) return;
        // Comes after the copy because accept() leads to done(), which closes the contacts dataset
        // (abreFecha) that the name is read from.
        accept();
    };
}

TFContatosFornecedores::TFContatosFornecedores(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TContatosFornecedores, cfgContatosFornecedores(), pai)
{
    // Same steps as for the clients, but the name goes to the current row of TFornecedores.
    AoEscolher = [this] {
        DBGrid1->ConfirmarEdicao();
        if (!ui::ExecutarAcao([&] {
            nomearContato(Dados(), DataModule1->TFornecedores);
        })) return;
        accept();
    };
}

namespace {
// Only colunaInclusao is set: a new row starts in "Descricao", while entering the grid leaves the
// column where it was.
ConfiguracaoCadastroPequeno cfgSuperGruposProdutos()
{
    ConfiguracaoCadastroPequeno c = cfgCodigoDescricao("FSuperGruposProdutos", "Supergrupos de produtos", "Grupo");
    c.localizar = true;
    c.colunaInclusao = QStringLiteral("Descricao");
    return c;
}
}

TFSuperGruposProdutos::TFSuperGruposProdutos(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TSuperGruposProdutos, cfgSuperGruposProdutos(), pai)
{
    auto* b = new QPushButton(QStringLiteral("Comissionamento sobre desconto"), this);
    b->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the search box could
    // press the button.
    b->setAutoDefault(false);
    // The base constructor has already filled Layout, so the button ends up below the grid.
    Layout->addWidget(b);
    connect(b, &QPushButton::clicked, this, &TFSuperGruposProdutos::BitBtn1Click);
}

// Posts a pending supergroup before opening the discounts, so that they are entered against a
// stored row. If the post fails, the second window does not open.
void TFSuperGruposProdutos::BitBtn1Click()
{
    DBGrid1->ConfirmarEdicao();
    if (!Dados().Active() || Dados().IsEmpty()) return;
    if (!ui::ExecutarAcao([&] {
        if (Dados().state() != db::State::Browse) Dados().Post();
    })) return;
    // Read after the post, so the discounts get the code as it is stored.
    TFDescontosSupergrupo d(Dados().FieldByName(QStringLiteral("Grupo")).AsString(), this);
    d.exec();
}

namespace {
// Makes the table that the discount window will own, limited to one supergroup and ordered by
// discount. Both the filter and the new-row hook hold the code by value, the hook because it runs
// long after this function has returned.
std::unique_ptr<db::Dataset> tabelaDescontos(const QString& supergrupo)
{
    registrations::DeclararTabelasCadastros();
    auto t = std::make_unique<db::Table>(DataModule1->Ravavozov, QStringLiteral("ComissaoSupergrupos"));
    t->SetIndexFieldNames(QStringLiteral("Desconto"));
    t->SetFilter({db::Condition{QStringLiteral("Supergrupo"), db::Op::Eq, supergrupo}});
    // A new row belongs to the supergroup the window was opened for.
    t->OnNewRecord = [supergrupo](db::Dataset& ds) {
        // Without this value a new row would not satisfy the filter set above.
        ds.FieldByName(QStringLiteral("Supergrupo")).SetAsString(supergrupo);
    };
    return t;
}

// Set up for entering many rows in a run: Enter after "Comissao" on the last row inserts another
// row and returns to "Desconto". Typing alone does not start an edit here.
ConfiguracaoCadastroPequeno cfgDescontos()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FDescontosSupergrupo");
    c.titulo = QStringLiteral("Descontos");
    c.colunas = {colunaPequena("Desconto", "Desconto", 100), colunaPequena("Comissao", "Comissao", 100)};
    c.fim = ConfiguracaoCadastroPequeno::NovaLinha;
    c.colunaVolta = QStringLiteral("Desconto");
    c.editaSozinho = false;
    c.abreFecha = true;
    c.largura = 280;
    c.altura = 320;
    return c;
}
}

// The table is created in the initialiser and moved into the base, which frees it with the window.
TFDescontosSupergrupo::TFDescontosSupergrupo(const QString& supergrupo, QWidget* pai)
    : JanelaCadastroPequeno(tabelaDescontos(supergrupo), cfgDescontos(), pai)
{
}

void TFDescontosSupergrupo::AntesDeFechar()
{
    // A row without a discount above 0 says nothing: it is dropped.
    db::Dataset& d = Dados();
    if (d.state() != db::State::Edit && d.state() != db::State::Insert) return;
    // A discount of 5 is posted and one of 0 is cancelled. For an existing row, cancelling brings
    // back the stored values; it does not delete the row.
    if (d.FieldByName(QStringLiteral("Desconto")).AsFloat() > 0) d.Post();
    else d.Cancel();
}

namespace {
// "Descricao" is the only editable column, so Enter walks down the descriptions row by row and
// stays on the last one.
ConfiguracaoCadastroPequeno cfgGrupoClientes()
{
    ConfiguracaoCadastroPequeno c = cfgCodigoDescricao("FGrupoClientes", "Grupo de clientes", "Grupo");
    c.localizar = true;
    c.colunaInclusao = QStringLiteral("Descricao");
    c.fim = ConfiguracaoCadastroPequeno::ProximaLinha;
    c.colunaVolta = QStringLiteral("Descricao");
    return c;
}
// No search box here, although the code field is set; the grid opens its focus on "Descricao".
ConfiguracaoCadastroPequeno cfgAreas()
{
    ConfiguracaoCadastroPequeno c = cfgCodigoDescricao("FAreasCliente", "Áreas do cliente", "Area");
    c.colunaFoco = QStringLiteral("Descricao");
    return c;
}
// Shows the description alone. No code field is given, so `localizar` has to stay off: ordering by
// code would have no field name to use.
ConfiguracaoCadastroPequeno cfgGrupoFornecedor()
{
    ConfiguracaoCadastroPequeno c;
    c.objeto = QStringLiteral("FGrupoFornecedor");
    c.titulo = QStringLiteral("Grupo de Fornecedores");
    c.colunas = {colunaPequena("Descricao", "Descrição", 360)};
    return c;
}
// colunaSimNao must name one of the columns, as the appended "PlanoContas" does at index 2;
// otherwise neither the key filter nor the text hook acts.
ConfiguracaoCadastroPequeno cfgSuperGruposDespesas()
{
    ConfiguracaoCadastroPequeno c = cfgCodigoDescricao("FSuperGruposDespesas", "Supergrupos de despesas", "Grupo");
    c.colunas.append(colunaPequena("PlanoContas", "Plano de contas", 100));
    c.localizar = true;
    c.colunaFoco = QStringLiteral("Descricao");
    c.fim = ConfiguracaoCadastroPequeno::ProximaLinha;
    c.colunaVolta = QStringLiteral("Descricao");
    c.colunaSimNao = QStringLiteral("PlanoContas");
    c.largura = 600;
    return c;
}
}

TFGrupoClientes::TFGrupoClientes(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TGruposClientes, cfgGrupoClientes(), pai)
{
}

TFAreasCliente::TFAreasCliente(QWidget* pai) : JanelaCadastroPequeno(DataModule1->TAreasCliente, cfgAreas(), pai) {}

TFGrupoFornecedor::TFGrupoFornecedor(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TGruposFornecedores, cfgGrupoFornecedor(), pai)
{
}

TFSuperGruposDespesas::TFSuperGruposDespesas(QWidget* pai)
    : JanelaCadastroPequeno(DataModule1->TSuperGruposDespesas, cfgSuperGruposDespesas(), pai)
{
}

// ---- cost centres

namespace {

// Prints one detail line for each row of the dataset. Headings and fields repeat the same left
// positions and widths (0, 22 and 125), so a column has to be moved in both places.
class TFRel_CadGruposDespesas : public report::Report {
public:
    TFRel_CadGruposDespesas(db::Dataset& grupos, const report::DadosEmpresa& empresa) : m_fonte(grupos)
    {
        title = QStringLiteral("Cadastro dos grupos  de despesas");
        setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        setDataSource(&m_fonte);
        report::cabecalhoEmpresa(*this, empresa, title);
        const double w = contentWidth();
        report::Band& colunas = columnHeader();
        colunas.height = 6;
        // The loop goes over the addresses of the labels just created, so the font is set on the
        // band's own labels and not on copies.
        for (auto* t : {&colunas.label(0, 0.5, 20, 4.5, QStringLiteral("Código")),
                        &colunas.label(22, 0.5, 100, 4.5, QStringLiteral("Descrição do grupo")),
                        &colunas.label(125, 0.5, 60, 4.5, QStringLiteral("Super grupo"))})
            t->font = report::fontePadrao(8, true);
        colunas.line(0, 5.5, w);
        detail().height = 4.5;
        detail().field(0, 0, 20, 4.5, QStringLiteral("Grupo"));
        detail().field(22, 0, 100, 4.5, QStringLiteral("Descricao"));
        detail().field(125, 0, 60, 4.5, QStringLiteral("SuperDescricao"));
        report::Band& rodape = pageFooter();
        rodape.height = 6;
        rodape.line(0, 0.5, w);
        // The box is 40 wide and starts at w - 40, so the right-aligned page number ends at the
        // edge of the content.
        report::Text& pagina =
            rodape.system(w - 40, 1, 40, 4.5, report::SystemData::PageNumber, QStringLiteral("Página: "));
        pagina.alignment = Qt::AlignRight | Qt::AlignTop;
    }

private:
    // Its address is handed to the report as data source, so it has to live as long as the report
    // does.
    report::DatasetSource m_fonte;
};

}

// The three boxes, the navigator and the grid share one FonteDados, so they all follow the same
// row of TGruposDespesas.
TFGruposDespesas::TFGruposDespesas(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FGruposDespesas"));
    setWindowTitle(QStringLiteral("Centro de custos"));
    setModal(true);
    db::Dataset& g = DataModule1->TGruposDespesas;
    db::Dataset& s = DataModule1->TSuperGruposDespesas;
    // The supergroups are opened too, since the combo box lists its choices from them.
    ui::ExecutarAcao([&] {
        if (!g.Active()) g.Open();
        if (!s.Active()) s.Open();
    });
    auto* fonte = new ui::FonteDados(&g, true, this);
    auto* codigo = new ui::DBEdit(fonte, QStringLiteral("Grupo"), this);
    codigo->setObjectName(QStringLiteral("DBEdit1"));
    auto* descricao = new ui::DBEdit(fonte, QStringLiteral("Descricao"), this);
    descricao->setObjectName(QStringLiteral("DBEdit2"));
    // Stores the supergroup's "Grupo" in the "SuperGrupo" field and shows its "Descricao" to the
    // user.
    auto* super = new ui::DBLookupComboBox(fonte, QStringLiteral("SuperGrupo"), &s, QStringLiteral("Grupo"),
                                           QStringLiteral("Descricao"), this);
    super->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // Only these boxes get the Enter handling of eventFilter(); the grid and the buttons keep
    // their own. The casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(codigo), static_cast<QWidget*>(descricao), static_cast<QWidget*>(super)})
        w->installEventFilter(this);

    auto* nav = new ui::DBNavigator(fonte, {ui::DBNavigator::Incluir, ui::DBNavigator::Excluir,
                                            ui::DBNavigator::Alterar, ui::DBNavigator::Gravar,
                                            ui::DBNavigator::Cancelar},
                                    this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    auto* grade = new ui::DBGrid(fonte,
                                 {{QStringLiteral("Grupo"), QStringLiteral("Código"), 60},
                                  {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 300},
                                  {QStringLiteral("SuperDescricao"), QStringLiteral("Super grupo"), 200}},
                                 this);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    // Keeps the grid for choosing a row; values change through the boxes above it.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1 = grade;

    auto* supergrupos = new QPushButton(QStringLiteral("Cadastro de Supergrupos"), this);
    supergrupos->setObjectName(QStringLiteral("SpeedButton1"));
    // Keeps Enter in the dialog from pressing this button; the print button below is set the same
    // way.
    supergrupos->setAutoDefault(false);
    connect(supergrupos, &QPushButton::clicked, this, &TFGruposDespesas::SpeedButton1Click);
    auto* imprimir = new QPushButton(QStringLiteral("Visualizar impressão"), this);
    imprimir->setObjectName(QStringLiteral("SBImprimir"));
    imprimir->setAutoDefault(false);
    connect(imprimir, &QPushButton::clicked, this, &TFGruposDespesas::SBImprimirClick);

    auto* l = new QVBoxLayout(this);
    auto* campos = new QHBoxLayout;
    // Stacks a caption over its box. The stretch factors 1, 4 and 3 share the row's spare width in
    // eighths, with half going to the description.
    auto rotulo = [this, campos](const QString& texto, QWidget* w, int estica) {
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(texto, this));
        v->addWidget(w);
        campos->addLayout(v, estica);
    };
    rotulo(QStringLiteral("Código"), codigo, 1);
    rotulo(QStringLiteral("Descrição"), descricao, 4);
    rotulo(QStringLiteral("Super grupo"), super, 3);
    l->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(nav);
    botoes->addStretch();
    botoes->addWidget(supergrupos);
    botoes->addWidget(imprimir);
    l->addLayout(botoes);
    l->addWidget(grade, 1);
    resize(640, 420);
}

TFGruposDespesas::~TFGruposDespesas() = default;

// Enter moves to the next control, as Tab does. Returning true keeps the key from the dialog. The
// cast is valid because the event type is tested first.
bool TFGruposDespesas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && teclaEnterPequeno(static_cast<QKeyEvent*>(e))) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// The window edits the same TSuperGruposDespesas that feeds the combo box. Its configuration
// leaves abreFecha off, so the dataset is still open for the combo afterwards.
void TFGruposDespesas::SpeedButton1Click()
{
    TFSuperGruposDespesas s(this);
    s.exec();
}

// Reading the company data and building the report both happen inside the guarded action, so an
// error there is handled like one from the preview.
void TFGruposDespesas::SBImprimirClick()
{
    ui::ExecutarAcao([&] {
        db::Dataset& g = DataModule1->TGruposDespesas;
        TFRel_CadGruposDespesas r(g, core::DadosEmpresaRelatorio(DataModule1->Ravavozov));
        r.preview(this);
    });
}

// Posts a pending row before closing, and a failed post leaves the window open with the row still
// in edit. The datasets stay open, as other windows share them.
void TFGruposDespesas::done(int r)
{
    db::Dataset& g = DataModule1->TGruposDespesas;
    if (!ui::ExecutarAcao([&] {
        if (g.state() == db::State::Edit || g.state() == db::State::Insert) g.Post();
    })) return;
    QDialog::done(r);
}

// ---- seller picker and transfer

TFVendedores::TFVendedores(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FVendedores"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    setModal(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    QStringList nomes;
    ui::ExecutarAcao([&] {
        db::sql::Statement st = db::sql::exec(
            DataModule1->Ravavozov, QStringLiteral("SELECT Nome FROM Cad_Vendedor WHERE Inativo = 'F' ORDER BY Nome"));
        while (st->next()) nomes << st->value(0).toString();
        // next() answers false both at the end of the rows and on a failure; this call tells the
        // two apart, so a broken read does not pass for a short list.
        db::sql::checkFetch(*st);
    });
    // Sorted again by QString's own comparison, so the order shown does not depend on the
    // database's collation.
    nomes.sort();
    ComboBox1->addItems(nomes);
    if (!nomes.isEmpty()) ComboBox1->setCurrentIndex(0);
    auto* executar = new QPushButton(QStringLiteral("Executar"), this);
    executar->setObjectName(QStringLiteral("BitBtn1"));
    connect(executar, &QPushButton::clicked, this, &TFVendedores::BitBtn1Click);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Vendedor"), this));
    l->addWidget(ComboBox1);
    l->addWidget(executar, 0, Qt::AlignRight);
    resize(320, 110);
}

// The combo box holds names only, so code and maximum discount are looked up by the chosen name,
// again among active sellers. The window is accepted only if the query ran without error.
void TFVendedores::BitBtn1Click()
{
    if (!ui::ExecutarAcao([&] {
        db::sql::Statement st = db::sql::exec(
            DataModule1->Ravavozov,
            QStringLiteral("SELECT Vendedor, DescontoMaximo FROM Cad_Vendedor WHERE Nome = ? AND Inativo = 'F'"),
            {ComboBox1->currentText()});
        if (st->next()) m_resultado = VendedorEscolhido{st->value(0).toString(), Exact::fromDouble(st->value(1).toDouble())};
        db::sql::checkFetch(*st);
    })) return;
    accept();
}

namespace registrations {

// The values follow the order of the marks: the new seller first, for SET, then the old one, for
// WHERE. With origem "3" and destino "7", each client of 3 gets 7, and a second run finds none and
// returns 0.
int TransferirClientes(db::Database& banco, const QString& origem, const QString& destino)
{
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("UPDATE Cad_Clientes SET Vendedor = ? WHERE Vendedor = ?"), {destino, origem});
    return st->numRowsAffected();
}

}
