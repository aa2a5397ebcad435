/*
 * Builds the registers window, nine tabs that each tie one dataset to navigators, a search box, an
 * order selector, bound fields and a grid, and runs what happens while rows are typed, searched
 * and posted. The constructor has montar() create the controls, then FormCreate() adapts them to
 * profile, installation settings and user rights and enters the first tab. Object names link the
 * parts: montarAba() and montarCampos() give them out, and Controle, eventFilter() and the profile
 * code find controls by them, so a renamed control loses its behaviour without an error. Datasets
 * come from DatasetCadastro() and are shared with lookups on other tabs, which is why tab changes
 * set index orders again. FormClose() posts what is still in edit and does its work once.
 */
#include "registrations/UCadastros.h"
#include "registrations/UTabelaPrecos.h"
#include "registrations/CadastrosPequenos.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/format/Formato.h"

#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/DigitosCPFCNPJ.h"
#include "core/Perfil.h"
#include "core/RegrasCadastro.h"
#include "core/UDataModule1.h"
#include "core/AjustesInstalacao.h"
#include "platform/db/Expect.h"
#include "platform/db/Table.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/OrdemTab.h"
#include "registrations/ConsultaProdutos.h"
#include "registrations/Regras.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/ListagensCadastros.h"
#include "registrations/UFotoProduto.h"
#include "registrations/UPar_Cadastros.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace registrations;
using ui::ControleDados;
using ui::DBCheckBox;
using ui::DBComboBox;
using ui::DBEdit;
using ui::DBGrid;
using ui::DBLookupComboBox;
using ui::DBMemo;
using ui::DBNavigator;
using ui::FonteDados;


namespace registrations {

namespace {
// While this holds a function, DatasetCadastro() asks it and not the data module. The sources and
// lookups take their dataset pointers as they are built, so it has to be set before a window is
// created.
FonteDatasets g_fonte;

// The 27 federative units plus "EX", which is not a state, so 28 entries. Both the client and the
// supplier state lists are filled from it.
const QStringList kUFs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "EX", "GO", "MA", "MG", "MS", "MT",
                          "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
// Qt input masks: "0" takes a digit but does not demand one, and ";_" shows blanks as underscores.
// The mask therefore only shapes the number; whether it is valid is decided when the field is
// left, in DBECGCExit() and DBEForCGCExit().
const QString kMascaraCPF = QStringLiteral("000.000.000-00;_");
const QString kMascaraCNPJ = QStringLiteral("00.000.000/0000-00;_");
}

// Passing an empty function gives the lookups back to the data module. Controls that are already
// built keep the datasets they were given.
void DefinirFonteDatasets(FonteDatasets f) { g_fonte = std::move(f); }

// With a source function set its answer is final, even a null one: the data module is not tried
// afterwards. With neither source nor data module the result is null, so callers that use the
// dataset directly test it first.
db::Dataset* DatasetCadastro(const QString& nome)
{
    if (g_fonte) return g_fonte(nome);
    return DataModule1 ? DataModule1->Dataset(nome) : nullptr;
}

}

namespace {

// One bound field on a form: what it shows and how it is typed.
struct Campo {
    // The kind picks the control class in montarCampos() and also the prefix of its default name.
    // Leitura is a Texto that refuses typing; ListaLivre is a Lista that also takes text outside
    // its items.
    enum Tipo { Texto, Leitura, Marca, Lista, ListaLivre, Pesquisa, Memo };
    // The bound field, except for Pesquisa: there the control is bound to chave and this one only
    // supplies the control's name.
    QString campo;
    QString legenda;
    // Fixed width in pixels; 0 leaves the control at its natural width.
    int largura = 80;
    Tipo tipo = Texto;
    QString nome{};           // control name; "DBE" + field when empty
    QStringList itens{};      // Lista, ListaLivre
    // For a client's group: lista is TGruposClientes, chave is the client's own Grupo, chaveLista
    // is Grupo in the list, and exibir is Descricao, the text the user sees.
    QString lista{}, chave{}, chaveLista{}, exibir{};   // Pesquisa: list dataset, key field, its key, shown field
    int maximo = 255;         // Memo
    QString botao{}, janela{};    // a "..." button beside the control that opens a window
};

// Declared ahead because montarCampos() connects its "..." buttons to it before the definition.
// The default option stands here alone, since C++ does not allow the definition to repeat it.
void abrirJanela(const QString& nome, const QString& opcao = {});

// Works on a copy and returns it, so it can wrap pesquisa() or lista() right inside the nested
// field lists of the tabs.
Campo comBotao(Campo c, const QString& botao, const QString& janela)
{
    c.botao = botao;
    c.janela = janela;
    return c;
}
using Linha = QList<Campo>;

// pesquisa("DescricaoGrupo", ..., "Grupo", "TGruposClientes", "Grupo", "Descricao") stores the
// chosen Grupo in the row and shows its Descricao. campoExibido is not bound to anything; without
// an explicit name it yields the control name "DBLCDescricaoGrupo".
Campo pesquisa(const QString& campoExibido, const QString& legenda, int largura, const QString& chave,
               const QString& lista, const QString& chaveLista, const QString& exibir, const QString& nome = {})
{
    Campo c;
    c.campo = campoExibido;
    c.legenda = legenda;
    c.largura = largura;
    c.tipo = Campo::Pesquisa;
    c.chave = chave;
    c.lista = lista;
    c.chaveLista = chaveLista;
    c.exibir = exibir;
    c.nome = nome;
    return c;
}

// Width 0 makes montarCampos() skip the fixed width. The caption belongs to the check box itself,
// and a fixed width could cut it.
Campo marca(const QString& campo, const QString& legenda, const QString& nome = {})
{
    Campo c;
    c.campo = campo;
    c.legenda = legenda;
    c.largura = 0;
    c.tipo = Campo::Marca;
    c.nome = nome;
    return c;
}

// livre chooses between picking from itens only and typing freely with itens as suggestions. The
// default name prefix is "DBE" in both cases, not a prefix of its own.
Campo lista(const QString& campo, const QString& legenda, int largura, const QStringList& itens,
            const QString& nome = {}, bool livre = false)
{
    Campo c;
    c.campo = campo;
    c.legenda = legenda;
    c.largura = largura;
    c.tipo = livre ? Campo::ListaLivre : Campo::Lista;
    c.itens = itens;
    c.nome = nome;
    return c;
}

// For values the user sees but does not type. FormCreate() and aplicarPerfil() can still change
// the read-only flag of a control later, by its name.
Campo leitura(const QString& campo, const QString& legenda, int largura, const QString& nome = {})
{
    return Campo{campo, legenda, largura, Campo::Leitura, nome};
}

Campo memo(const QString& campo, const QString& legenda, int largura, int maximo, const QString& nome = {})
{
    Campo c{campo, legenda, largura, Campo::Memo, nome};
    c.maximo = maximo;
    return c;
}

// Both ends are included and the width pads with zeros: numeros(0, 6, 2) gives "00" to "06",
// numeros(1, 10) gives "1" to "10". With de above ate the list is empty.
QStringList numeros(int de, int ate, int largura = 1)
{
    QStringList l;
    for (int i = de; i <= ate; ++i) l << QStringLiteral("%1").arg(i, largura, 10, QChar(u'0'));
    return l;
}

// Lays the fields out in rows, each label above its control, and returns
// the panel. Each label is named "L" + the control's name.
QWidget* montarCampos(FonteDados* fonte, const QList<Linha>& linhas, QWidget* pai)
{
    // Labels and controls are children of the panel, so deleting the panel frees the whole block;
    // the layouts only place them.
    auto* painel = new QWidget(pai);
    auto* v = new QVBoxLayout(painel);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    for (const Linha& linha : linhas) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (const Campo& c : linha) {
            // An explicit name wins; otherwise marks get "DBCB", lookups "DBLC" and the rest "DBE"
            // before the field. The clients' UF list is thus "DBEUF", the name cidadeDaUF() asks
            // for. Tabs that repeat a field such as Nome pass their own name, so a lookup by name
            // can tell the controls apart.
            const QString nome = !c.nome.isEmpty() ? c.nome
                : c.tipo == Campo::Marca ? QStringLiteral("DBCB") + c.campo
                : c.tipo == Campo::Pesquisa ? QStringLiteral("DBLC") + c.campo
                                            : QStringLiteral("DBE") + c.campo;
            QWidget* w = nullptr;
            switch (c.tipo) {
            case Campo::Texto:
            case Campo::Leitura: {
                auto* e = new DBEdit(fonte, c.campo, painel);
                if (c.tipo == Campo::Leitura) {
                    e->SomenteLeitura = true;
                    // Click focus takes the field out of the Tab order while its text can still be
                    // selected and copied with the mouse.
                    e->setFocusPolicy(Qt::ClickFocus);
                    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
                }
                e->Ler();
                w = e;
                break;
            }
            case Campo::Marca:
                w = new DBCheckBox(fonte, c.campo, c.legenda, painel);
                break;
            case Campo::Lista:
            case Campo::ListaLivre:
                w = new DBComboBox(fonte, c.campo, c.itens,
                                   c.tipo == Campo::ListaLivre ? DBComboBox::Entrada::TextoLivre : DBComboBox::Entrada::SoLista,
                                   painel);
                break;
            case Campo::Pesquisa:
                // Bound to the key field, not to c.campo. The list dataset is resolved here once,
                // so a later change of the dataset source does not reach this control.
                w = new DBLookupComboBox(fonte, c.chave, DatasetCadastro(c.lista), c.chaveLista, c.exibir, painel);
                break;
            case Campo::Memo: {
                auto* m = new DBMemo(fonte, c.campo, c.maximo, painel);
                m->setFixedHeight(40);
                w = m;
                break;
            }
            }
            w->setObjectName(nome);
            // Width 0, as marca() sets it, keeps the control's own size.
            if (c.largura > 0) w->setFixedWidth(c.largura);
            auto* col = new QVBoxLayout;
            col->setSpacing(0);
            // A mark has no label of its own, which is why aplicarPerfil() falls back to the check
            // box when it finds no label to rename.
            if (c.tipo != Campo::Marca) {
                auto* l = new QLabel(c.legenda, painel);
                // The "L" prefix gives names such as "LDBEValorMeta". Profile captions, the hiding
                // of the cost-centre field and the bold order label all reach labels through this
                // rule.
                l->setObjectName(QStringLiteral("L") + nome);
                l->setBuddy(w);
                col->addWidget(l);
            } else {
                // Leaves one text line empty above the check box, the height its neighbours spend
                // on their labels, so the marks line up with the edits in the same row.
                col->addSpacing(QFontMetrics(painel->font()).height());
            }
            if (c.botao.isEmpty()) {
                col->addWidget(w);
            } else {
                auto* par = new QHBoxLayout;
                par->setSpacing(1);
                par->addWidget(w);
                auto* b = new QToolButton(painel);
                b->setObjectName(c.botao);
                b->setText(QStringLiteral("..."));
                b->setFixedSize(22, 22);
                // Without focus policy the button is no Tab stop, and clicking it does not itself
                // pull the focus out of the field being typed.
                b->setFocusPolicy(Qt::NoFocus);
                // The window name is captured by copy because c refers into a list that is gone
                // after building. The panel is the context object, so the connection ends with it.
                QObject::connect(b, &QToolButton::clicked, painel, [j = c.janela] { abrirJanela(j); });
                par->addWidget(b);
                col->addLayout(par);
            }
            h->addLayout(col);
        }
        // The stretch takes the spare width on the right, which keeps the fixed-width fields
        // packed to the left when the window grows.
        h->addStretch(1);
        v->addLayout(h);
    }
    // With the Maximum policy the panel does not grow past its size hint, so the spare height of a
    // tab goes to the grid below it.
    painel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return painel;
}

// The group's layout must stay a QHBoxLayout: montarAba() casts it to that type without a test to
// insert the search box.
QGroupBox* grupo(const QString& titulo, QWidget* pai)
{
    auto* g = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(4, 2, 4, 4);
    l->setSpacing(3);
    return g;
}

// Tolerates a null dataset and leaves an open one alone, so it can be called on each tab entry
// without reading the rows again or losing the position.
void abrir(db::Dataset* ds)
{
    if (ds && !ds->Active()) ds->Open();
}

// Counterpart of abrir(): null and already closed datasets pass without effect, so leaving a tab
// needs no checks of its own.
void fechar(db::Dataset* ds)
{
    if (ds && ds->Active()) ds->Close();
}

// Null both for a null dataset and for one that is not a db::Table. The handlers that need SQL
// access take null as a reason to do nothing.
db::Database* bancoDe(db::Dataset* ds)
{
    auto* t = dynamic_cast<db::Table*>(ds);
    return t ? &t->database() : nullptr;
}

// Opens a window of the command registry modally, with the command's
// option; windows of later work say that they are not available yet.
void abrirJanela(const QString& nome, const QString& opcao)
{
    // Buttons may name windows nobody has registered; they then get the message instead of a
    // failed creation.
    if (!comandos::Registrado(nome)) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    QWidget* w = comandos::CriarJanela(nome, opcao);
    const QPointer<QWidget> viva(w);   // a dialog freed when it closes is gone after its run
    // Only a dialog is run. Should the registry return null or some other widget, nothing is shown
    // here, and the delete below copes with null and frees the rest.
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    delete viva.data();
}

// These are the controls montar() watches with the event filter and from which Enter moves on to
// the next one. Grids are not among them, so each grid that needs the filter installs it itself.
bool campoDeDados(QObject* o)
{
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o) || qobject_cast<QCheckBox*>(o)
        || qobject_cast<QRadioButton*>(o);
}

}

// ---------------------------------------------------------------------------

TFCadastros::TFCadastros(QWidget* parent, bool abrirProdutos) : QWidget(parent), m_abrirProdutos(abrirProdutos)
{
    setObjectName(QStringLiteral("FCadastros"));
    setStyleSheet(QStringLiteral("QToolButton { padding: 1px 2px; } QGroupBox { font-weight: normal; }"));
    setWindowTitle(QStringLiteral("Cadastros"));
    // The rules this window relies on hang on the data module (start-up
    // installs them; installing twice does nothing).
    if (DataModule1) InstalarRegras(*DataModule1);
    // montar() has to come first: FormCreate() looks controls up by name and reads the tabs'
    // sources and grids, all of which are created there.
    montar();
    FormCreate();
}

TFCadastros::~TFCadastros()
{
    // A window can be destroyed without a close event ever reaching it, so pending rows are also
    // posted from here. After a normal close m_fechado makes this call return at once.
    FormClose();
}

// Builds what the tabs have in common: page, data source, navigators, search box, order selector,
// report box and grid. The index i selects the Aba and the entry in each name table below, so
// these tables must keep one order. The grid is created but not placed; the caller hands it to
// corpo() together with the fields. ordens pairs a caption with an index field, and the first pair
// is the starting order.
TFCadastros::Aba& TFCadastros::montarAba(int i, const QString& legenda, const QString& dataset, Direito direito,
                                         const QList<QPair<QString, QString>>& ordens,
                                         const QList<DBGrid::Coluna>& grade, bool autoEdit)
{
    // Names for tab i, read side by side with the tables that follow: the products position gives
    // "TSProdutos", "DBGProdutos" and, through the suffix, "GBMovimentacaoProdutos". A tab
    // inserted in one table needs its entry at the same place in the others.
    static const char* const kPaginas[] = {"TSCliente", "TSFornecedor", "TSProdutos", "TSServicos", "TSVendedores",
                                           "TSOperacoes", "TSCCorrente", "TSDespesas", "TSFaturadores"};
    static const char* const kSufixos[] = {"Cliente", "Fornecedor", "Produtos", "Servicos", "Vendedores",
                                           "Operacoes", "CC", "Despesas", "Faturadores"};
    static const char* const kGravacao[] = {"DBNavigator15", "DBNavigator16", "DBNavigator17", "DBNavigator4",
                                            "DBNavigator18", "DBNavigator20", "DBNavigatorCC", "DBNavigator21",
                                            "DBNavigator19"};
    static const char* const kBuscas[] = {"ELocalizar", "ELocalizarFornecedor", "ELocProduto", "ELocServico",
                                          "ELocalizarV", "ELocOperacoes", "ELocCC", "ELocDespesas", "ELocFaturadores"};
    // An empty entry means that the tab has no cycling order button; it then gets one radio button
    // per order instead.
    static const char* const kOrdens[] = {"SBLocalizar", "SBLocalizarFornecedor", "SBLocProduto", "SBLocServico",
                                          "SBLocalizarV", "", "", "SBLocDespesas", ""};
    static const char* const kGrades[] = {"DBGClientes", "DBGFornecedores", "DBGProdutos", "DBGServicos",
                                          "DBGVendedores", "DBGOperacoes", "DBGCC", "DBGDespesas", "DBGFaturadores"};
    Aba& a = m_abas[size_t(i)];
    a.dataset = dataset;
    a.direito = direito;
    a.ordens = ordens;
    a.pagina = new QWidget;
    a.pagina->setObjectName(QString::fromLatin1(kPaginas[i]));
    PageControl1->addTab(a.pagina, QStringLiteral("  ") + legenda + QStringLiteral("  "));
    a.fonte = new FonteDados(DatasetCadastro(dataset), autoEdit, this);
    // Drops the dataset's first letter: "TClientes" gives "DSClientes".
    a.fonte->setObjectName(QStringLiteral("DS") + dataset.mid(1));

    auto* v = new QVBoxLayout(a.pagina);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(4);
    auto* topo = new QHBoxLayout;
    topo->setSpacing(4);
    v->addLayout(topo);

    const QString sufixo = QString::fromLatin1(kSufixos[i]);
    QGroupBox* nav = grupo(QStringLiteral("Navegação"), a.pagina);
    a.navegacao = new DBNavigator(a.fonte, {DBNavigator::Primeiro, DBNavigator::Anterior, DBNavigator::Proximo,
                                            DBNavigator::Ultimo}, nav);
    a.navegacao->setObjectName(QStringLiteral("DBNNav") + sufixo);
    nav->layout()->addWidget(a.navegacao);
    topo->addWidget(nav);

    QGroupBox* loc = grupo(QStringLiteral("Localizar"), a.pagina);
    auto* locL = static_cast<QHBoxLayout*>(loc->layout());
    a.busca = new QLineEdit(loc);
    a.busca->setObjectName(QString::fromLatin1(kBuscas[i]));
    // The search box gives up some of its width before the order button
    // cuts its caption: on a narrow window the row still fits.
    a.busca->setMinimumWidth(70);
    a.busca->setMaximumWidth(95);
    a.busca->setSizePolicy(QSizePolicy::Preferred, a.busca->sizePolicy().verticalPolicy());
    // montar() later installs the same filter on every line edit, this one included. Qt keeps one
    // entry per filter object, so a key is still handled once.
    a.busca->installEventFilter(this);
    // textEdited reports typing by the user only, so text set from code does not start a search.
    connect(a.busca, &QLineEdit::textEdited, this, [this, i](const QString& t) { BuscaChange(i, t); });
    if (*kOrdens[i]) {
        // The caption is the only record of the chosen order: OrdemClick() and the reference
        // search compare it with ordens. Whoever sets it must use one of those captions exactly.
        a.ordem = new QPushButton(ordens.first().first, loc);
        a.ordem->setObjectName(QString::fromLatin1(kOrdens[i]));
        // As wide as its longest caption.
        int largura = 150;
        for (const auto& o : ordens)
            largura = std::max(largura, a.ordem->fontMetrics().horizontalAdvance(o.first) + 16);
        a.ordem->setFixedWidth(largura);
        a.ordem->setFocusPolicy(Qt::NoFocus);
        connect(a.ordem, &QPushButton::clicked, this, [this, i] { OrdemClick(i); });
        locL->addWidget(a.ordem);
    } else {
        // Radio buttons for tabs without the order button. The name joins field and suffix, as in
        // "RBFaturadorFaturadores", which PageControl1Change() looks up.
        for (int k = 0; k < ordens.size(); ++k) {
            auto* r = new QRadioButton(ordens[k].first, loc);
            r->setObjectName(QStringLiteral("RB%1%2").arg(ordens[k].second, sufixo));
            // Checked before the signal is connected, so the starting order does not touch a
            // dataset while the window is still being built.
            r->setChecked(k == 0);
            r->setFocusPolicy(Qt::NoFocus);   // not a tab stop
            connect(r, &QRadioButton::toggled, this, [this, i, k](bool marcado) {
                Aba& ab = aba(i);
                // toggled also reports the button that is being switched off; only the one
                // switched on may set the order. With the dataset closed there is no order to
                // change.
                if (!marcado || !ab.fonte->DataSet() || !ab.fonte->DataSet()->Active()) return;
                ab.fonte->DataSet()->SetIndexFieldNames(ab.ordens[k].second);
                if (i == CCorrente) {
                    // The chosen field's label, edit and grid column in bold.
                    for (const auto& [leg, campo] : ab.ordens) {
                        const bool negrito = campo == ab.ordens[k].second;
                        // The label carries the same name with "L" in front, so one name reaches
                        // both the edit and its label. Only the two order fields of this tab,
                        // Cliente and Nome, can occur here.
                        const QString ctl = campo == u"Cliente" ? QStringLiteral("DBECCCodigo")
                                                                : QStringLiteral("DBECCDescricao");
                        for (QWidget* w : {Controle<QWidget>(ctl), Controle<QWidget>(QStringLiteral("L") + ctl)}) {
                            if (!w) continue;
                            QFont f = w->font();
                            f.setBold(negrito);
                            w->setFont(f);
                        }
                    }
                    if (ab.grade) {
                        QFont f = ab.grade->font();
                        // The comparison of c with k works because the first grid columns of the
                        // current accounts stand in the same sequence as the orders: 0 is Cliente,
                        // 1 is Nome. A reordered grid would put the bold on the wrong heading.
                        for (int c = 0; c < ab.grade->model()->columnCount(); ++c) {
                            f.setBold(c == k);
                            ab.grade->model()->setHeaderData(c, Qt::Horizontal, f, Qt::FontRole);
                        }
                    }
                }
                ab.fonte->Atualizar();
            });
            locL->addWidget(r);
        }
    }
    // The order controls are already in the layout; index 0 places the search box in front of
    // them.
    locL->insertWidget(0, a.busca);
    topo->addWidget(loc);

    QGroupBox* mov = grupo(QStringLiteral("Movimentação"), a.pagina);
    mov->setObjectName(QStringLiteral("GBMovimentacao") + sufixo);
    // Two navigators share the source so that the one that starts changes can be disabled during
    // an edit while the one that posts or cancels stays usable.
    a.movimento = new DBNavigator(a.fonte, {DBNavigator::Incluir, DBNavigator::Excluir, DBNavigator::Alterar}, mov);
    // The clients' navigator is the exception to the suffix rule.
    a.movimento->setObjectName(i == Clientes ? QStringLiteral("DBNMovCliente2") : QStringLiteral("DBNMov") + sufixo);
    a.gravacao = new DBNavigator(a.fonte, {DBNavigator::Gravar, DBNavigator::Cancelar}, mov);
    a.gravacao->setObjectName(QString::fromLatin1(kGravacao[i]));
    mov->layout()->addWidget(a.movimento);
    mov->layout()->addWidget(a.gravacao);
    topo->addWidget(mov);

    auto* rel = new QGroupBox(QStringLiteral("Relatórios"), a.pagina);
    auto* relL = new QGridLayout(rel);
    relL->setContentsMargins(4, 2, 4, 4);
    relL->setSpacing(2);
    rel->setObjectName(QStringLiteral("GBRelatorios") + sufixo);
    // Registers with one listing print it from "Visualizar impressão"; the
    // others get their buttons with their tab.
    static const char* const kListagem[] = {nullptr, nullptr, nullptr, "TFRel_Cad_Servicos", nullptr,
                                             "TFRel_Cad_Operacoes", "TFRel_Cad_CCorrente", "TFRel_Cad_Despesas",
                                             "TFRel_Cad_Faturadores"};
    // A null entry marks the tabs that add their own report buttons: clients, suppliers, products
    // and drivers. The others get a single "Imprimir" button here.
    if (kListagem[i])
        botaoJanela(rel, QStringLiteral("SBImprimir") + sufixo, QStringLiteral("Visualizar impressão"),
                    QString::fromLatin1(kListagem[i]), QStringLiteral("Imprimir"));
    topo->addWidget(rel);
    topo->addStretch(1);

    // Inserting or editing disables both navigators; posting or cancelling
    // gives them back (the movement navigator only with the tab's right).
    auto ajustar = [this, i] {
        Aba& ab = aba(i);
        // The right is asked again on each update of the source, so an edit that ends does not
        // hand the insert, edit and delete buttons to a user without it.
        const bool editando = ab.fonte->Editando();
        ab.navegacao->setEnabled(!editando);
        ab.movimento->setEnabled(!editando && direitos::Tem(ab.direito));
    };
    connect(a.fonte, &FonteDados::atualizado, this, ajustar);
    a.gravacao->BeforeAction = [this, i](DBNavigator::Botao) {
        // Both navigators come back before the post or cancel has happened. The source's next
        // update signal runs ajustar(), which sets them again by the edit state and the tab's
        // right.
        aba(i).navegacao->setEnabled(true);
        aba(i).movimento->setEnabled(true);
        return true;
    };
    a.movimento->BeforeAction = [this, i](DBNavigator::Botao b) {
        // Notes the product's code before the edit starts, while the field still holds the stored
        // one. produtoAnterior() falls back on it, and GravarProduto() needs the old code to carry
        // the stock over to a new one.
        if (b == DBNavigator::Alterar && i == Produtos && aba(i).fonte->DataSet())
            m_produtoAnterior = aba(i).fonte->DataSet()->FieldByName(QStringLiteral("Produto")).AsString();
        return true;
    };

    // A new row: the first field to type takes the focus (the code field
    // where codes are typed); clients and drivers show the code order.
    a.movimento->AfterAction = [this, i](DBNavigator::Botao b) {
        Aba& ab = aba(i);
        // Checks the state actually reached: if the insert did not take place, the focus stays
        // where it was.
        if (b != DBNavigator::Incluir || !ab.fonte->DataSet() || ab.fonte->DataSet()->state() != db::State::Insert)
            return;
        // With automatic codes the code field is read-only (see FormCreate()), so a new product or
        // service starts at its description.
        const bool automatico = DataModule1 && DataModule1->ProdutoAutomatico == u"Sim";
        static const char* const kPrimeiro[] = {"DBENome", "DBEForNome", nullptr, nullptr, "DBENomeVendedor",
                                                "DBCBDescricaoOperacao", "DBECCDescricao", "DBEDespesa",
                                                "DBEFaturadorDescricao"};
        // Products and services have null entries in the table because their first field depends
        // on automatico; the two lines that follow fill it in.
        QString campo = kPrimeiro[i] ? QString::fromLatin1(kPrimeiro[i]) : QString();
        if (i == Produtos) campo = automatico ? QStringLiteral("DBEDescricao") : QStringLiteral("DBEProduto");
        if (i == Servicos) campo = automatico ? QStringLiteral("DBEDescricaoServico") : QStringLiteral("DBEServico");
        if (auto* w = Controle<QWidget>(campo)) w->setFocus();
        // Sets the caption from which OrdemClick() counts: after a new client the next click goes
        // from "Código" to "Nome".
        if ((i == Clientes || i == Vendedores) && ab.ordem) ab.ordem->setText(ab.ordens.first().first);
    };

    a.grade = new DBGrid(a.fonte, grade, a.pagina);
    a.grade->setObjectName(QString::fromLatin1(kGrades[i]));
    return a;
}

void TFCadastros::formulaDeProducao(QWidget* botao, bool servico)
{
    // The formula window is told whose formula it opens: the current
    // service (its command's option) or the current product.
    auto* b = qobject_cast<QToolButton*>(botao);
    if (!b) return;
    // botaoJanela() has already connected the button to open its window without an option. Unless
    // that connection is removed, one click would open the window twice.
    disconnect(b, nullptr, this, nullptr);
    connect(b, &QToolButton::clicked, this,
            [servico] { abrirJanela(QStringLiteral("TFFormula01"), servico ? comandos::OpcaoServico : QString()); });
}

// Returns the button so callers can replace its action, as the formula, photo and transfer buttons
// do. An empty texto yields the small "..." button. Where it lands depends on the layout of pai, a
// grid in the report boxes and a row in the movement boxes.
QWidget* TFCadastros::botaoJanela(QWidget* pai, const QString& nome, const QString& dica, const QString& janela,
                                  const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setText(texto.isEmpty() ? QStringLiteral("...") : texto);
    if (texto.isEmpty()) b->setFixedSize(24, 22);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("comando", janela);
    connect(b, &QToolButton::clicked, this, [janela] { abrirJanela(janela); });
    if (auto* g = qobject_cast<QGridLayout*>(pai->layout())) {
        // The buttons already there give the next cell, four to a row: with five present, n is 5
        // and the button goes to row 1, column 1.
        const int n = g->count();
        g->addWidget(b, n / 4, n % 4);
        b->setFixedHeight(20);
    } else if (pai->layout()) {
        pai->layout()->addWidget(b);
    }
    return b;
}

void TFCadastros::montar()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    v->addWidget(PageControl1);
    // The order of these calls is the order of the tabs, and the tab index is used directly as the
    // index for aba(). Moving a call means changing the Aba numbering and the name tables in
    // montarAba() with it.
    montarClientes();
    montarFornecedores();
    montarProdutos();
    montarServicos();
    montarVendedores();
    montarOperacoes();
    montarCCorrente();
    montarDespesas();
    montarFaturadores();
    montarMenu();
    // These two need both controls of their tab, so they follow the building of the tabs. The
    // clients' state list has the default name "DBEUF", the suppliers' an explicit one.
    cidadeDaUF(Clientes, QStringLiteral("DBEUF"), QStringLiteral("DBLCCidadeIBGE"));
    cidadeDaUF(Fornecedores, QStringLiteral("DBCBForUF"), QStringLiteral("DBLCForCidade"));
    // Connected only now: adding the first tab already changes the current index, and an earlier
    // connection would open datasets in the middle of building. FormCreate() makes the first call
    // itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFCadastros::PageControl1Change);
    // Runs last so that it reaches the fields of all tabs, including those in the clients' inner
    // pages. A control created after this point is not watched unless it installs the filter
    // itself.
    for (QWidget* w : findChildren<QWidget*>())
        if (campoDeDados(w)) w->installEventFilter(this);
}

// Keeps the city lookup of a tab in step with the state of its row. The check runs once now, then
// whenever the source updates and whenever the user picks a state. If either control is missing
// nothing is connected.
void TFCadastros::cidadeDaUF(int i, const QString& nomeUF, const QString& nomeCidade)
{
    auto* uf = Controle<QComboBox>(nomeUF);
    auto* cidade = Controle<ui::DBLookupComboBox>(nomeCidade);
    if (!uf || !cidade) return;
    // The list holds the cities of the row's state: until a state is
    // chosen there is none to pick, and nothing typed there would be taken.
    const auto seguir = [this, i, cidade] {
        db::Dataset* ds = aba(i).fonte->DataSet();
        // A closed dataset, a missing current row and a blank state all count as no state.
        const bool temUF = ds && ds->Active() && ds->CurrentRow()
            && !ds->FieldByName(QStringLiteral("UF")).AsString().trimmed().isEmpty();
        cidade->Ler();   // a new state takes the old city away (register rule)
        // Ler() sets the enabled state first and this line can only narrow it: a lookup that
        // reading left disabled stays disabled even with a state chosen. Swapping the two calls
        // would lose the restriction.
        cidade->setEnabled(temUF && cidade->isEnabled());
        // Open to choice again, the list takes its place in the Tab order
        // (reading the controls enables them first: the last state set is kept).
        const bool aberta = cidade->isEnabled();
        // The property remembers the state last set, and an unset one reads as false. The Tab
        // order is rebuilt only when the lookup changes from closed to open, not on each refresh
        // of the row.
        if (cidade->property("cidadeAberta").toBool() != aberta) {
            cidade->setProperty("cidadeAberta", aberta);
            if (aberta && isVisible()) ui::OrdenarTabPelaLeitura(this);
        }
    };
    // The lookup is the context object of both connections, so they end when it is destroyed and
    // seguir is not called with a dangling pointer.
    connect(aba(i).fonte, &FonteDados::atualizado, cidade, seguir);
    connect(uf, &QComboBox::activated, cidade, seguir);
    seguir();
}

// Lays a tab out: fields over the grid.
static void corpo(TFCadastros::Aba& a, QWidget* campos, int alturaGrade = 0)
{
    // Relies on the page having the QVBoxLayout that montarAba() gave it, with the top row already
    // inside; fields and grid follow below.
    auto* v = static_cast<QVBoxLayout*>(a.pagina->layout());
    v->addWidget(campos);
    // 0 leaves the grid free to take the remaining height. The clients tab passes 150 because its
    // inner pages need the room.
    if (alturaGrade > 0) a.grade->setFixedHeight(alturaGrade);
    v->addWidget(a.grade, 1);
}

// The clients tab is the fullest: a header row that stays visible, then PageControl2 with basic
// data, advanced data and the sales forecast. Two further grids, special prices and forecast, have
// sources of their own beside the tab's.
void TFCadastros::montarClientes()
{
    Aba& a = montarAba(Clientes, QStringLiteral("Clientes"), QStringLiteral("TClientes"), Direito::CadClientes,
                       {{QStringLiteral("Localizar por: Código"), QStringLiteral("Cliente")},
                        {QStringLiteral("Localizar por: Nome"), QStringLiteral("Nome")},
                        {QStringLiteral("Localizar por: Fantasia"), QStringLiteral("Fantasia")},
                        {QStringLiteral("Localizar por: Telefone"), QStringLiteral("Fone")},
                        {QStringLiteral("Localizar por: CNPJ/CPF"), QStringLiteral("CGC")},
                        {QStringLiteral("Localizar por: Inscrição"), QStringLiteral("Inscricao")}},
                       {{QStringLiteral("Cliente"), QStringLiteral("Cliente"), 55},
                        {QStringLiteral("Nome"), QStringLiteral("Nome"), 230},
                        {QStringLiteral("Fone"), QStringLiteral("Fone"), 100},
                        {QStringLiteral("Aniversario"), QStringLiteral("Cadastro"), 135},
                        {QStringLiteral("Endereco"), QStringLiteral("Endereço"), 210},
                        {QStringLiteral("Cidade"), QStringLiteral("Cidade"), 110},
                        {QStringLiteral("CGC"), QStringLiteral("CGC"), 130}});
    FonteDados* f = a.fonte;
    // The box was created by the montarAba() call above under the tab's suffix; the lookup would
    // find nothing before it.
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoCliente"));
    botaoJanela(mov, QStringLiteral("SpeedButton25"), QStringLiteral("Acompanhamento do cliente"),
                QStringLiteral("TFAcompanhamentoCliente"), QStringLiteral("Acomp."));
    botaoJanela(mov, QStringLiteral("SpeedButton29"), QStringLiteral("Outros contatos"),
                QStringLiteral("TFContatosClientes"), QStringLiteral("Contatos"));
    // Not made with botaoJanela() because it opens no window: it changes the current row directly.
    auto* bloq = new QToolButton(mov);
    bloq->setObjectName(QStringLiteral("SpeedButton9"));
    bloq->setToolTip(QStringLiteral("Inativar cliente"));
    bloq->setText(QStringLiteral("Inativar"));
    bloq->setFocusPolicy(Qt::NoFocus);
    connect(bloq, &QToolButton::clicked, this, &TFCadastros::SpeedButton9Click);
    mov->layout()->addWidget(bloq);
    auto* rel = Controle<QGroupBox>(QStringLiteral("GBRelatoriosCliente"));
    botaoJanela(rel, QStringLiteral("SBClienteSimples"), QStringLiteral("Todos clientes"),
                QStringLiteral("TFPar_CadClientes"), QStringLiteral("Todos"));
    botaoJanela(rel, QStringLiteral("SBClientesGrupo"), QStringLiteral("Clientes por grupo"),
                QStringLiteral("TFPar_ClientesGrupo"), QStringLiteral("Grupo"));
    botaoJanela(rel, QStringLiteral("SpeedButton17"), QStringLiteral("Clientes por data de cadastro"),
                QStringLiteral("TFPar_ClientesDataCadastro"), QStringLiteral("Data"));
    botaoJanela(rel, QStringLiteral("SpeedButton18"), QStringLiteral("Clientes por cidade / bairro"),
                QStringLiteral("TFPar_ClientesCidadeBairro"), QStringLiteral("Cidade"));
    botaoJanela(rel, QStringLiteral("SBMalaDireta"), QStringLiteral("Aniversariantes / Mala direta"),
                QStringLiteral("TFPar_RelAniversariantes"), QStringLiteral("Mala"));
    botaoJanela(rel, QStringLiteral("SBExpClientes"), QStringLiteral("Exportar clientes"),
                QStringLiteral("ExportarClientes"), QStringLiteral("Exportar"));
    botaoJanela(rel, QStringLiteral("SBClientesCompleto"), QStringLiteral("Cadastro completo de clientes"),
                QStringLiteral("TFRel_Cad_ClientesCompleto"), QStringLiteral("Compl."));
    botaoJanela(rel, QStringLiteral("SBClienteIndividual"), QStringLiteral("Cliente individual"),
                QStringLiteral("TFRel_ClienteIndividual"), QStringLiteral("Indiv."));
    botaoJanela(rel, QStringLiteral("SBRecadastramento"), QStringLiteral("Recadastramento"),
                QStringLiteral("TFRel_Recadastramento"), QStringLiteral("Recad."));
    botaoJanela(rel, QStringLiteral("SBClientesBloqueados"), QStringLiteral("Clientes bloqueados"),
                QStringLiteral("TFRel_ClientesBloqueados"), QStringLiteral("Bloq."));
    botaoJanela(rel, QStringLiteral("SBCondicoesEspeciais"), QStringLiteral("Condições especiais"),
                QStringLiteral("TFRel_CondicoesEspeciais"), QStringLiteral("Cond."));

    auto* campos = new QWidget(a.pagina);
    auto* cv = new QVBoxLayout(campos);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    // The header sits outside PageControl2, so code, type, tax number and name remain in sight on
    // each inner page.
    cv->addWidget(montarCampos(f,
                               {{leitura(QStringLiteral("Cliente"), QStringLiteral("Código"), 55),
                                 Campo{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 30, Campo::Texto,
                                       QStringLiteral("DBEdit61")},
                                 Campo{QStringLiteral("CGC"), QStringLiteral("CNPJ / CPF"), 130},
                                 Campo{QStringLiteral("Nome"), QStringLiteral("Nome do cliente / razão social"), 280,
                                       Campo::Texto, QStringLiteral("DBENome")},
                                 Campo{QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 180},
                                 leitura(QStringLiteral("Contato"), QStringLiteral("Contato principal"), 140),
                                 lista(QStringLiteral("UF"), QStringLiteral("UF"), 50, kUFs)}},
                               campos));
    PageControl2 = new QTabWidget(campos);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    cv->addWidget(PageControl2);

    auto* basicas = new QWidget;
    basicas->setObjectName(QStringLiteral("TSBasicas"));
    auto* bv = new QHBoxLayout(basicas);
    bv->setContentsMargins(0, 0, 0, 0);
    // Captions do not follow the field names here: Nascimento is shown as "Dt cadastro" and Prazo,
    // the key behind TipoRecebimento, as the kind of receipt. Go by the field name when changing a
    // rule, and by "DBEDataCadastro" when looking for that control.
    bv->addWidget(montarCampos(
        f,
        {{Campo{QStringLiteral("Endereco"), QStringLiteral("Endereço"), 250},
          Campo{QStringLiteral("Bairro"), QStringLiteral("Bairro"), 130},
          pesquisa(QStringLiteral("CidadeIBGE"), QStringLiteral("Cidade"), 160, QStringLiteral("IBGECidade"),
                   QStringLiteral("TMunicipiosIBGE"), QStringLiteral("IBGECidade"), QStringLiteral("Cidade")),
          Campo{QStringLiteral("CEP"), QStringLiteral("CEP"), 80}},
         {Campo{QStringLiteral("PontoReferencia"), QStringLiteral("Ponto de referência"), 250},
          Campo{QStringLiteral("Fone"), QStringLiteral("Fones"), 130},
          Campo{QStringLiteral("Fax"), QStringLiteral("Fax"), 100},
          Campo{QStringLiteral("EMail"), QStringLiteral("EMail"), 170}},
         {Campo{QStringLiteral("Inscricao"), QStringLiteral("Inscrição"), 130},
          Campo{QStringLiteral("Nascimento"), QStringLiteral("Dt cadastro"), 80, Campo::Leitura,
                QStringLiteral("DBEDataCadastro")},
          comBotao(pesquisa(QStringLiteral("DescricaoGrupo"), QStringLiteral("Grupo do cliente"), 170,
                            QStringLiteral("Grupo"), QStringLiteral("TGruposClientes"), QStringLiteral("Grupo"),
                            QStringLiteral("Descricao")),
                   QStringLiteral("BitBtn4"), QStringLiteral("TFGrupoClientes")),
          pesquisa(QStringLiteral("TipoRecebimento"), QStringLiteral("Tipo de recebimento"), 170,
                   QStringLiteral("Prazo"), QStringLiteral("TFaturadores"), QStringLiteral("Faturador"),
                   QStringLiteral("Descricao")),
          leitura(QStringLiteral("Empresa"), QStringLiteral("Responsável"), 120)},
         {Campo{QStringLiteral("Observacoes"), QStringLiteral("Observações"), 330},
          Campo{QStringLiteral("Observacoes2"), QStringLiteral("Observações 2"), 330}}},
        basicas));
    auto* cobranca = new QGroupBox(QStringLiteral("Endereço de cobrança"), basicas);
    cobranca->setObjectName(QStringLiteral("GBCobranca"));
    auto* cl = new QVBoxLayout(cobranca);
    cl->setContentsMargins(2, 2, 2, 2);
    // The billing address is kept in fields with unrelated names: Banco2 is the street,
    // RefPessoal1 the district, AG2 the state, RefPessoal2 the city, CC2 the postal code and
    // RefComercial1 the phones. eventFilter() turns letters typed in AG2 into capitals for that
    // reason.
    cl->addWidget(montarCampos(f,
                               {{Campo{QStringLiteral("Banco2"), QStringLiteral("Endereço"), 220}},
                                {Campo{QStringLiteral("RefPessoal1"), QStringLiteral("Bairro"), 150},
                                 Campo{QStringLiteral("AG2"), QStringLiteral("UF"), 35}},
                                {Campo{QStringLiteral("RefPessoal2"), QStringLiteral("Cidade"), 150},
                                 Campo{QStringLiteral("CC2"), QStringLiteral("CEP"), 80}},
                                {Campo{QStringLiteral("RefComercial1"), QStringLiteral("Fone / Fax"), 220}}},
                               cobranca));
    bv->addWidget(cobranca);
    PageControl2->addTab(basicas, QStringLiteral("Informações básicas"));

    auto* avancadas = new QWidget;
    avancadas->setObjectName(QStringLiteral("TSAvancadas"));
    auto* av = new QHBoxLayout(avancadas);
    av->setContentsMargins(0, 0, 0, 0);
    // Gives "00" to "06"; under profile 42 aplicarPerfil() continues the same list with "07" to
    // "10".
    const QStringList tabelas = numeros(0, 6, 2);
    av->addWidget(montarCampos(
        f,
        {{pesquisa(QStringLiteral("DescricaoPlanoContas"), QStringLiteral("Plano de contas"), 150,
                   QStringLiteral("PlanoContas"), QStringLiteral("QPlanoContasClientes"), QStringLiteral("Despesa"),
                   QStringLiteral("Descricao")),
          Campo{QStringLiteral("Final"), QStringLiteral("Recadastrar"), 80},
          pesquisa(QStringLiteral("NomeVendedor"), QStringLiteral("Nome do vendedor"), 140, QStringLiteral("Vendedor"),
                   QStringLiteral("TVendedores"), QStringLiteral("Vendedor"), QStringLiteral("Nome")),
          Campo{QStringLiteral("Comissao"), QStringLiteral("Com."), 45},
          pesquisa(QStringLiteral("NomeVendedor2"), QStringLiteral("Nome do vendedor 2"), 140,
                   QStringLiteral("Vendedor2"), QStringLiteral("TVendedores"), QStringLiteral("Vendedor"),
                   QStringLiteral("Nome")),
          Campo{QStringLiteral("Comissao2"), QStringLiteral("Com. 2"), 45}},
         {Campo{QStringLiteral("Banco1"), QStringLiteral("Classe"), 40, Campo::Texto, QStringLiteral("DBEClasse")},
          pesquisa(QStringLiteral("PortadorDescricao"), QStringLiteral("Portador"), 150, QStringLiteral("Portador"),
                   QStringLiteral("TOperacoes"), QStringLiteral("Operacao"), QStringLiteral("Descricao")),
          Campo{QStringLiteral("Objetivo"), QStringLiteral("Obj."), 60},
          Campo{QStringLiteral("ValorMeta"), QStringLiteral("Meta"), 70},
          lista(QStringLiteral("Classificacao"), QStringLiteral("Tabela"), 50, tabelas, QStringLiteral("DBCBTabela")),
          Campo{QStringLiteral("Taxa"), QStringLiteral("Taxa"), 50},
          Campo{QStringLiteral("DSP"), QStringLiteral("In. municipal"), 100},
          marca(QStringLiteral("Bloqueio"), QStringLiteral("IN"), QStringLiteral("DBCBBloqueio"))},
         {leitura(QStringLiteral("SaldoCAR"), QStringLiteral("Disponível"), 80),
          leitura(QStringLiteral("CAR"), QStringLiteral("Débito total"), 80),
          leitura(QStringLiteral("CAR2"), QStringLiteral("Última venda"), 80, QStringLiteral("DBEUltimaVenda")),
          Campo{QStringLiteral("Limite"), QStringLiteral("Limite"), 80, Campo::Texto, QStringLiteral("DBELimite")},
          comBotao(pesquisa(QStringLiteral("DescricaoArea"), QStringLiteral("Área"), 140, QStringLiteral("Area"),
                            QStringLiteral("TAreasCliente"), QStringLiteral("Area"), QStringLiteral("Descricao")),
                   QStringLiteral("BitBtn7"), QStringLiteral("TFAreasCliente")),
},
         {pesquisa(QStringLiteral("RazaoSocialTransportador"), QStringLiteral("Transportador"), 220,
                   QStringLiteral("Transportador"), QStringLiteral("TTransportadores"), QStringLiteral("Fornecedor"),
                   QStringLiteral("RazaoSocial")),
          lista(QStringLiteral("TipoFrete"), QStringLiteral("Frete"), 60, {QStringLiteral("CIF"), QStringLiteral("FOB")}),
          Campo{QStringLiteral("Aniversario"), QStringLiteral("Aniversário"), 75},
          marca(QStringLiteral("MalaDireta"), QStringLiteral("MD")), marca(QStringLiteral("Consumidor"), QStringLiteral("CF")),
          marca(QStringLiteral("IncideIS"), QStringLiteral("IS"))}},
        avancadas));
    auto* acessorios = new QGroupBox(QStringLiteral("Valores acessórios"), avancadas);
    auto* al = new QVBoxLayout(acessorios);
    al->setContentsMargins(2, 2, 2, 2);
    al->addWidget(montarCampos(f,
                               {{Campo{QStringLiteral("AdValorem"), QStringLiteral("Ad Valorem"), 60},
                                 Campo{QStringLiteral("SecCat"), QStringLiteral("Sec Cat"), 60},
                                 Campo{QStringLiteral("Despacho"), QStringLiteral("Despacho"), 60},
                                 Campo{QStringLiteral("Pedagio"), QStringLiteral("Pedágio"), 60}},
                                {Campo{QStringLiteral("Outros"), QStringLiteral("Outros"), 60},
                                 Campo{QStringLiteral("ValorVol"), QStringLiteral("F. Peso"), 60},
                                 Campo{QStringLiteral("Ademe"), QStringLiteral("Ademe"), 60},
                                 Campo{QStringLiteral("Awb"), QStringLiteral("Awb"), 60}}},
                               acessorios));
    auto* especiais = new QGroupBox(QStringLiteral("Condições especiais"), acessorios);
    auto* el = new QVBoxLayout(especiais);
    el->setContentsMargins(2, 2, 2, 2);
    // A source of its own, created with automatic edit on. aplicarDireitos() finds it by the name
    // set below and switches that off unless the user holds both the client and the product right.
    auto* fpc = new FonteDados(DatasetCadastro(QStringLiteral("TProdutoCliente")), true, this);
    fpc->setObjectName(QStringLiteral("DSProdutoCliente"));
    auto* gpc = new DBGrid(fpc,
                           {{QStringLiteral("Produto"), QStringLiteral("Código"), 60},
                            {QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 100},
                            {QStringLiteral("Preco"), QStringLiteral("Preço"), 60},
                            {QStringLiteral("Quantidade"), QStringLiteral("Qt."), 40},
                            {QStringLiteral("Periodo"), QStringLiteral("Periodo"), 60}},
                           especiais);
    gpc->setObjectName(QStringLiteral("DBGProdutosCliente"));
    gpc->DefinirEditavel(true);
    // A grid is not covered by the filter loop in montar(). Without this line Enter would not
    // reach GradeEnter().
    gpc->installEventFilter(this);
    el->addWidget(gpc);
    al->addWidget(especiais, 1);
    av->addWidget(acessorios);
    PageControl2->addTab(avancadas, QStringLiteral("Informações avançadas"));
    // Blocking goes through its button, which checks the right.
    Controle<DBCheckBox>(QStringLiteral("DBCBBloqueio"))->SomenteLeitura = true;
    // Panels of different heights stand side by side on these pages; top alignment keeps their
    // first rows level.
    for (QLayout* l : {static_cast<QLayout*>(bv), static_cast<QLayout*>(av)})
        for (int i = 0; i < l->count(); ++i) l->itemAt(i)->setAlignment(Qt::AlignTop);

    auto* previsao = new QWidget;
    previsao->setObjectName(QStringLiteral("TSPrevisao"));
    auto* pv = new QVBoxLayout(previsao);
    auto* fpv = new FonteDados(DatasetCadastro(QStringLiteral("TPrevisaoVendas")), true, this);
    fpv->setObjectName(QStringLiteral("DSPrevisaoVendas"));
    auto* gpv = new DBGrid(fpv,
                           {{QStringLiteral("Produto"), QStringLiteral("Produto"), 80},
                            {QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 300},
                            {QStringLiteral("PrevisaoVenda"), QStringLiteral("Previsão de venda"), 110}},
                           previsao);
    gpv->setObjectName(QStringLiteral("DBGPrevisaoVenda"));
    gpv->DefinirEditavel(true);
    // Installed by hand for the same reason as on the special-price grid: Enter has to walk the
    // cells.
    gpv->installEventFilter(this);
    pv->addWidget(gpv);
    PageControl2->addTab(previsao, QStringLiteral("Previsão de vendas"));
    connect(PageControl2, &QTabWidget::currentChanged, this, [this, gpv](int i) {
        db::Dataset* pvds = DatasetCadastro(QStringLiteral("TPrevisaoVendas"));
        // 2 is the position of the forecast page, the third one added. Its dataset is open only
        // while that page is shown, and going to another inner page closes it. A page inserted
        // before it would shift the number.
        if (i == 2) {
            abrir(pvds);
            gpv->setFocus();
        } else {
            fechar(pvds);
        }
    });
    // The special-price grid's own flag: F2 picks a product only while it has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this, gpc](QWidget*, QWidget* agora) {
        // Qt reports null when the application loses the focus, and gpc is never null, so the flag
        // drops then as well. Produtos1Click() therefore has to read it before it opens the
        // product chooser.
        m_gradeProdutosClienteComFoco = agora == gpc;
    });
    corpo(a, campos, 150);
}

// Internal current accounts. It is the one tab that passes true for autoEdit. The two orders,
// Cliente and Nome, have to match grid columns 0 and 1, because the order handler in montarAba()
// marks the column by position.
void TFCadastros::montarCCorrente()
{
    Aba& a = montarAba(CCorrente, QStringLiteral("C/C (interna)"), QStringLiteral("TCCorrente"),
                       Direito::CadContasCorrentes,
                       {{QStringLiteral("Código"), QStringLiteral("Cliente")},
                        {QStringLiteral("Descrição"), QStringLiteral("Nome")}},
                       {{QStringLiteral("Cliente"), QStringLiteral("Código"), 60},
                        {QStringLiteral("Nome"), QStringLiteral("Descricão"), 300},
                        {QStringLiteral("CGC"), QStringLiteral("CNPJ"), 140}},
                       true);
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoCC"));
    auto* bloq = new QToolButton(mov);
    bloq->setObjectName(QStringLiteral("SpeedButton11"));
    bloq->setToolTip(QStringLiteral("Bloquear / desbloquear permanentemente"));
    bloq->setText(QStringLiteral("Bloquear"));
    bloq->setFocusPolicy(Qt::NoFocus);
    connect(bloq, &QToolButton::clicked, this, &TFCadastros::SpeedButton11Click);
    mov->layout()->addWidget(bloq);
    corpo(a,
          montarCampos(a.fonte,
                       {{leitura(QStringLiteral("Cliente"), QStringLiteral("Código"), 60, QStringLiteral("DBECCCodigo")),
                         Campo{QStringLiteral("Nome"), QStringLiteral("Nome"), 300, Campo::Texto,
                               QStringLiteral("DBECCDescricao")},
                         marca(QStringLiteral("Bloqueio"), QStringLiteral("Bloqueio"), QStringLiteral("DBCBCCBloqueio"))},
                        {pesquisa(QStringLiteral("DescricaoPlanoContas"), QStringLiteral("Plano de contas"), 250,
                                  QStringLiteral("PlanoContas"), QStringLiteral("TDespesas"), QStringLiteral("Despesa"),
                                  QStringLiteral("Descricao"), QStringLiteral("DBLCCCPlanoContas")),
                         Campo{QStringLiteral("CGC"), QStringLiteral("CNPJ / CPF"), 140, Campo::Texto,
                               QStringLiteral("DBECCCGC")}}},
                       a.pagina));
    // The mark only displays the state; it changes through SpeedButton11Click().
    Controle<DBCheckBox>(QStringLiteral("DBCBCCBloqueio"))->SomenteLeitura = true;
}

// Many suppliers' fields have the same names as the clients', so the controls carry names with
// "For" in them. The code field keeps the default "DBEFornecedor", which GradeEnter() uses to
// return from the product grid.
void TFCadastros::montarFornecedores()
{
    Aba& a = montarAba(Fornecedores, QStringLiteral("Fornecedores"), QStringLiteral("TFornecedores"),
                       Direito::CadFornecedores,
                       {{QStringLiteral("Localizar por: Código"), QStringLiteral("Fornecedor")},
                        {QStringLiteral("Localizar por: Razão social"), QStringLiteral("RazaoSocial")},
                        {QStringLiteral("Localizar por: Fantasia"), QStringLiteral("Fantasia")},
                        {QStringLiteral("Localizar por: Telefone"), QStringLiteral("Fone")},
                        {QStringLiteral("Localizar por: CNPJ"), QStringLiteral("CGC")},
                        {QStringLiteral("Localizar por: Inscrição"), QStringLiteral("Inscricao")}},
                       {{QStringLiteral("Fornecedor"), QStringLiteral("Código"), 60},
                        {QStringLiteral("RazaoSocial"), QStringLiteral("Razão Social"), 280},
                        {QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 200},
                        {QStringLiteral("Contato"), QStringLiteral("Contato"), 150},
                        {QStringLiteral("Fone"), QStringLiteral("Fone"), 120}});
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoFornecedor"));
    botaoJanela(mov, QStringLiteral("SpeedButton30"), QStringLiteral("Outros contatos"),
                QStringLiteral("TFContatosFornecedores"), QStringLiteral("Contatos"));
    auto* relFor = Controle<QGroupBox>(QStringLiteral("GBRelatoriosFornecedor"));
    botaoJanela(relFor, QStringLiteral("SBFornecedoresSimples"), QStringLiteral("Imprimir cadastro (simples)"),
                QStringLiteral("TFRel_Cad_Fornecedores"), QStringLiteral("Simples"));
    botaoJanela(relFor, QStringLiteral("SBProdutoFornecedor"), QStringLiteral("Produtos por fornecedor"),
                QStringLiteral("TFRel_ProdutoFornecedor"), QStringLiteral("Produtos"));
    botaoJanela(relFor, QStringLiteral("SBFornecedoresCompleto"), QStringLiteral("Imprimir cadastro (completo)"),
                QStringLiteral("TFRel_CadFornecedoresCompleto"), QStringLiteral("Completo"));
    auto* campos = new QWidget(a.pagina);
    auto* h = new QHBoxLayout(campos);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(montarCampos(
        a.fonte,
        {{leitura(QStringLiteral("Fornecedor"), QStringLiteral("Código"), 60),
          Campo{QStringLiteral("RazaoSocial"), QStringLiteral("Razão Social"), 260, Campo::Texto,
                QStringLiteral("DBEForNome")},
          Campo{QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 170, Campo::Texto,
                QStringLiteral("DBEForFantasia")},
          Campo{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 30, Campo::Texto, QStringLiteral("DBEForTipo")},
          Campo{QStringLiteral("CGC"), QStringLiteral("CNPJ / CPF"), 130, Campo::Texto, QStringLiteral("DBEForCGC")}},
         {Campo{QStringLiteral("Endereco"), QStringLiteral("Endereço"), 250, Campo::Texto,
                QStringLiteral("DBEForEndereco")},
          Campo{QStringLiteral("Bairro"), QStringLiteral("Bairro"), 130, Campo::Texto, QStringLiteral("DBEForBairro")},
          // The state first: the city list holds the state's cities.
          lista(QStringLiteral("UF"), QStringLiteral("UF"), 50, kUFs, QStringLiteral("DBCBForUF")),
          pesquisa(QStringLiteral("CidadeIBGE"), QStringLiteral("Cidade"), 160, QStringLiteral("IBGECIdade"),
                   QStringLiteral("TMunicipiosIBGEFornecedores"), QStringLiteral("IBGECidade"),
                   QStringLiteral("Cidade"), QStringLiteral("DBLCForCidade")),
          Campo{QStringLiteral("CEP"), QStringLiteral("CEP"), 80, Campo::Texto, QStringLiteral("DBEForCEP")}},
         {Campo{QStringLiteral("Inscricao"), QStringLiteral("Inscrição"), 120, Campo::Texto,
                QStringLiteral("DBEForInscricao")},
          Campo{QStringLiteral("Fone"), QStringLiteral("Fone"), 120, Campo::Texto, QStringLiteral("DBEForFone")},
          Campo{QStringLiteral("Fax"), QStringLiteral("Fax"), 100, Campo::Texto, QStringLiteral("DBEForFax")},
          Campo{QStringLiteral("EMail"), QStringLiteral("EMail"), 180, Campo::Texto, QStringLiteral("DBEForEMail")}},
         {Campo{QStringLiteral("Contato"), QStringLiteral("Contato"), 150, Campo::Texto,
                QStringLiteral("DBEForContato")},
          leitura(QStringLiteral("Responsavel"), QStringLiteral("Responsável"), 110),
          pesquisa(QStringLiteral("DescricaoPlanoContas"), QStringLiteral("Plano de contas"), 170,
                   QStringLiteral("PlanoContas"), QStringLiteral("QPlanoContasFornecedores"), QStringLiteral("Despesa"),
                   QStringLiteral("Descricao"), QStringLiteral("DBLCForPlanoContas")),
          pesquisa(QStringLiteral("DescricaoRecebimento"), QStringLiteral("Tipo de recebimento"), 160,
                   QStringLiteral("TpRecebimento"), QStringLiteral("TFaturadores"), QStringLiteral("Faturador"),
                   QStringLiteral("Descricao"), QStringLiteral("DBLCForRecebimento")),
},
         {comBotao(pesquisa(QStringLiteral("DescricaoGrupo"), QStringLiteral("Descrição do grupo"), 170,
                            QStringLiteral("Grupo"), QStringLiteral("TGruposFornecedores"), QStringLiteral("Grupo"),
                            QStringLiteral("Descricao"), QStringLiteral("DBLCForGrupo")),
                   QStringLiteral("BitBtn8"), QStringLiteral("TFGrupoFornecedor")),
          marca(QStringLiteral("Fabricante"), QStringLiteral("Fabricante"), QStringLiteral("DBCBForFabricante")),
          memo(QStringLiteral("Observacoes"), QStringLiteral("Observações"), 400, 255, QStringLiteral("DBMForObservacoes"))}},
        campos));
    // A separate source for the products this supplier sells. The grid sits to the right of the
    // fields inside the same block, not in the tab's main grid.
    auto* fpf = new FonteDados(DatasetCadastro(QStringLiteral("TProdutoFornecedor")), true, this);
    fpf->setObjectName(QStringLiteral("DSProdutoFornecedor"));
    auto* gpf = new DBGrid(fpf,
                           {{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
                            {QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 180}},
                           campos);
    gpf->setObjectName(QStringLiteral("DBGProdutoFornecedor"));
    gpf->setToolTip(QStringLiteral("Produtos vendidos por este fornecedor"));
    gpf->DefinirEditavel(true);
    gpf->installEventFilter(this);
    // A fixed width, so the supplier's fields get the rest of the row.
    gpf->setFixedWidth(260);
    h->addWidget(gpf);
    corpo(a, campos);
}

// The third order, by reference, is referred to as ordens[2] in BuscaChange() and eventFilter();
// an order inserted before it would move the Enter-only search to the wrong field.
void TFCadastros::montarProdutos()
{
    Aba& a = montarAba(Produtos, QStringLiteral("Produtos"), QStringLiteral("TProdutos"), Direito::CadProdutos,
                       {{QStringLiteral("Localizar por: Código"), QStringLiteral("Produto")},
                        {QStringLiteral("Localizar por: Descrição"), QStringLiteral("Descricao")},
                        {QStringLiteral("Localizar por: Referência <Enter>"), QStringLiteral("Referencia")},
                        {QStringLiteral("Localizar por: Fornecedor"), QStringLiteral("Codigo")},
                        {QStringLiteral("Localizar por: Localização"), QStringLiteral("Localizacao")}},
                       {{QStringLiteral("Produto"), QStringLiteral("Produto"), 80},
                        {QStringLiteral("Referencia"), QStringLiteral("Referência"), 110},
                        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 280},
                        {QStringLiteral("DescGrupo"), QStringLiteral("Grupo"), 150},
                        {QStringLiteral("Custo"), QStringLiteral("Custo"), 70},
                        {QStringLiteral("Margem"), QStringLiteral("Margem"), 55},
                        {QStringLiteral("Preco_Tabela"), QStringLiteral("Preço"), 70},
                        {QStringLiteral("Minimo"), QStringLiteral("Minimo"), 55}});
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoProdutos"));
    formulaDeProducao(botaoJanela(mov, QStringLiteral("SpeedButton15"), QStringLiteral("Fórmula de produção"),
                                  QStringLiteral("TFFormula01"), QStringLiteral("Fórmula")),
                      false);
    // The button is created like the others and then given another action, because the photo
    // window must be told the current product. The default action is disconnected first, or both
    // would run.
    if (auto* foto = qobject_cast<QToolButton*>(botaoJanela(mov, QStringLiteral("SBFoto"), QStringLiteral("Foto do produto"),
                                                            QStringLiteral("TFFotoProduto"), QStringLiteral("Foto")))) {
        disconnect(foto, nullptr, this, nullptr);
        connect(foto, &QToolButton::clicked, this, [this] { FotoProdutoClick(); });
    }
    auto* rel = Controle<QGroupBox>(QStringLiteral("GBRelatoriosProdutos"));
    botaoJanela(rel, QStringLiteral("SBProdutosGrupo"), QStringLiteral("Produtos por grupo"),
                QStringLiteral("TFRel_Cad_Produtos"), QStringLiteral("Grupo"));
    botaoJanela(rel, QStringLiteral("SBProdutosContinuo"), QStringLiteral("Produtos contínuo"),
                QStringLiteral("TFRel_ProdutosContinuo"), QStringLiteral("Contínuo"));
    botaoJanela(rel, QStringLiteral("SBFornecedorProduto"), QStringLiteral("Fornecedores por produto"),
                QStringLiteral("TFRel_FornecedorProduto"), QStringLiteral("Fornec."));
    botaoJanela(rel, QStringLiteral("SBProdutosUCompra"), QStringLiteral("Produtos com última compra"),
                QStringLiteral("TFRel_ProdutosUCompra"), QStringLiteral("U. compra"));
    botaoJanela(rel, QStringLiteral("SpeedButton20"), QStringLiteral("Produtos por curva"),
                QStringLiteral("TFConfCurva"), QStringLiteral("Curva"));
    botaoJanela(rel, QStringLiteral("SpeedButton26"), QStringLiteral("Cadastro completo de produtos"),
                QStringLiteral("TFPar_CadastrototalProdutos"), QStringLiteral("Completo"));
    // Products post through their own rule: the stock follows a code change.
    a.gravacao->Acao = [this](DBNavigator::Botao b) {
        db::Dataset* ds = aba(Produtos).fonte->DataSet();
        if (!ds) return;
        // The navigator has just two buttons, Gravar and Cancelar, so anything that is not a post
        // is a cancel.
        if (b == DBNavigator::Gravar)
            GravarProdutoClick();
        else
            ds->Cancel();
    };
    // Unpadded numbers, "1" to "4" and "1" to "10". The "..." buttons beside the two lists open
    // the windows of the ICMS and tax-substitution tables.
    const QStringList aliquotasICMS = numeros(1, 4), aliquotasIS = numeros(1, 10);
    // The supplier lookup stores its key in Codigo and shows Fantasia from TFornecedores, the same
    // dataset the suppliers tab works on. DBLCProdFornecedorEnter() sorts it when the lookup is
    // entered.
    corpo(a,
          montarCampos(
              a.fonte,
              {{Campo{QStringLiteral("Produto"), QStringLiteral("Código"), 110, Campo::Texto, QStringLiteral("DBEProduto")},
                Campo{QStringLiteral("Descricao"), QStringLiteral("Descrição do produto"), 330, Campo::Texto,
                      QStringLiteral("DBEDescricao")},
                Campo{QStringLiteral("Custo"), QStringLiteral("Custo"), 75},
                Campo{QStringLiteral("Margem"), QStringLiteral("Margem"), 55},
                Campo{QStringLiteral("Preco_Tabela"), QStringLiteral("$ venda"), 75},
                Campo{QStringLiteral("Grosso"), QStringLiteral("$ especial"), 75},
                leitura(QStringLiteral("Ideal"), QStringLiteral("$ ideal"), 75),
                Campo{QStringLiteral("CustoRateiado"), QStringLiteral("C. Rateio"), 70}},
               {Campo{QStringLiteral("Minimo"), QStringLiteral("Mínimo"), 60},
                Campo{QStringLiteral("Maximo"), QStringLiteral("Máximo"), 60},
                leitura(QStringLiteral("Estoque"), QStringLiteral("Estoque"), 70),
                comBotao(pesquisa(QStringLiteral("DescGrupo"), QStringLiteral("Descrição do grupo"), 180,
                                  QStringLiteral("Grupo"), QStringLiteral("TGrupos"), QStringLiteral("Grupo"),
                                  QStringLiteral("Descricao"), QStringLiteral("DBLCProdGrupo")),
                         QStringLiteral("BitBtn1"), QStringLiteral("TFGrupos")),
                pesquisa(QStringLiteral("RazaoSocial"), QStringLiteral("Fabricante / Fornecedor"), 200,
                         QStringLiteral("Codigo"), QStringLiteral("TFornecedores"), QStringLiteral("Fornecedor"),
                         QStringLiteral("Fantasia"), QStringLiteral("DBLCProdFornecedor")),
                Campo{QStringLiteral("IPI"), QStringLiteral("IPI"), 45},
                comBotao(lista(QStringLiteral("AliquotaICMS"), QStringLiteral("ICMS"), 45, aliquotasICMS),
                         QStringLiteral("BitBtn5"), QStringLiteral("TFCadastroICMS")),
                comBotao(lista(QStringLiteral("AliquotaIS"), QStringLiteral("IVA"), 50, aliquotasIS),
                         QStringLiteral("BitBtn9"), QStringLiteral("TFCadastroIS")),
                Campo{QStringLiteral("ST"), QStringLiteral("ST"), 40},
                Campo{QStringLiteral("CF"), QStringLiteral("CF / NCM"), 80}},
               {Campo{QStringLiteral("ReducaoBaseCompra"), QStringLiteral("Red. compra"), 70},
                Campo{QStringLiteral("IncentivoFiscal"), QStringLiteral("Incentivo"), 55},
                Campo{QStringLiteral("Referencia"), QStringLiteral("Ref. auxiliar"), 150, Campo::Texto,
                      QStringLiteral("DBEReferencia")},
                Campo{QStringLiteral("Liquido"), QStringLiteral("P. líquido"), 60},
                Campo{QStringLiteral("Bruto"), QStringLiteral("P. bruto"), 60},
                Campo{QStringLiteral("Embalagem"), QStringLiteral("Embalagem"), 110},
                Campo{QStringLiteral("Garantia"), QStringLiteral("Validade"), 55},
                Campo{QStringLiteral("UCompra"), QStringLiteral("U. compra"), 75},
                leitura(QStringLiteral("UCusto"), QStringLiteral("U. Preço"), 70),
                Campo{QStringLiteral("UVenda"), QStringLiteral("U. Venda"), 75}},
               {Campo{QStringLiteral("Comissao"), QStringLiteral("Comissão"), 60},
                Campo{QStringLiteral("Localizacao"), QStringLiteral("Localização"), 120},
                Campo{QStringLiteral("Curva"), QStringLiteral("Curva"), 40},
                Campo{QStringLiteral("QtdVolumes"), QStringLiteral("Qtd. vol."), 55},
                Campo{QStringLiteral("Ressuprimento"), QStringLiteral("Ressup."), 55},
                pesquisa(QStringLiteral("DescricaoPlanoContas"), QStringLiteral("Plano de contas"), 180,
                         QStringLiteral("PlanoContas"), QStringLiteral("QPlanoContasProdutos"),
                         QStringLiteral("Despesa"), QStringLiteral("Descricao"), QStringLiteral("DBLCProdPlanoContas")),
                Campo{QStringLiteral("Unidade"), QStringLiteral("Unidade"), 55},
                Campo{QStringLiteral("DescontoMaximo"), QStringLiteral("Desc. Máx."), 60},
                Campo{QStringLiteral("Cubagem"), QStringLiteral("Cubagem"), 60},
                Campo{QStringLiteral("Frete"), QStringLiteral("Frete (fob)"), 60}},
               {memo(QStringLiteral("Aplicacao"), QStringLiteral("Aplicação"), 330, 255, QStringLiteral("DBMAplicacao")),
                memo(QStringLiteral("Mensagem"), QStringLiteral("Mensagem especial para nota fiscal"), 330, 200,
                     QStringLiteral("DBMMensagem")),
                marca(QStringLiteral("Promocao"), QStringLiteral("Promoção")),
                marca(QStringLiteral("Tabela"), QStringLiteral("Tabela")),
                marca(QStringLiteral("Inativo"), QStringLiteral("Inativo"))}},
              a.pagina));
    if (auto* m = Controle<DBMemo>(QStringLiteral("DBMAplicacao"))) m->Maiusculas = true;
    if (auto* e = Controle<DBEdit>(QStringLiteral("DBEProduto"))) e->Maiusculas = true;
    // The control is used without a null test, since the montarCampos() call above has just
    // created it. editingFinished comes with Enter as well as with the loss of focus, so the check
    // runs in both cases.
    connect(Controle<QLineEdit>(QStringLiteral("DBEReferencia")), &QLineEdit::editingFinished, this,
            &TFCadastros::DBEReferenciaExit);
}

// Services keep their code in a field called Produto and use the same right as products. Their
// controls have names of their own, such as "DBEServico", so that checks tied to the products tab
// do not fire here.
void TFCadastros::montarServicos()
{
    Aba& a = montarAba(Servicos, QStringLiteral("Serviços"), QStringLiteral("TServicos"), Direito::CadProdutos,
                       {{QStringLiteral("Localizar por: Referência"), QStringLiteral("Produto")},
                        {QStringLiteral("Localizar por: Descrição"), QStringLiteral("Descricao")}},
                       {{QStringLiteral("Produto"), QStringLiteral("Código"), 80},
                        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 300},
                        {QStringLiteral("Preco_Tabela"), QStringLiteral("Preço"), 80},
                        {QStringLiteral("ISS"), QStringLiteral("ISS"), 50},
                        {QStringLiteral("IR"), QStringLiteral("IR"), 50},
                        {QStringLiteral("DescricaoGrupo"), QStringLiteral("Descrição do grupo"), 200}});
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoServicos"));
    // True makes the formula window open for the current service rather than the current product.
    formulaDeProducao(botaoJanela(mov, QStringLiteral("SpeedButton21"), QStringLiteral("Fórmula de produção"),
                                  QStringLiteral("TFFormula01"), QStringLiteral("Fórmula")),
                      true);
    corpo(a, montarCampos(a.fonte,
                          {{Campo{QStringLiteral("Produto"), QStringLiteral("Código"), 110, Campo::Texto,
                                  QStringLiteral("DBEServico")},
                            Campo{QStringLiteral("Descricao"), QStringLiteral("Descrição"), 330, Campo::Texto,
                                  QStringLiteral("DBEDescricaoServico")},
                            Campo{QStringLiteral("Preco_Tabela"), QStringLiteral("Preço"), 80, Campo::Texto,
                                  QStringLiteral("DBEServicoPreco")}},
                           {comBotao(pesquisa(QStringLiteral("DescricaoGrupo"), QStringLiteral("Descrição do grupo"),
                                              200, QStringLiteral("Grupo"), QStringLiteral("TGrupos"),
                                              QStringLiteral("Grupo"), QStringLiteral("Descricao"),
                                              QStringLiteral("DBLCServicoGrupo")),
                                     QStringLiteral("BitBtn2"), QStringLiteral("TFGrupos")),
                            Campo{QStringLiteral("ISS"), QStringLiteral("ISS"), 60, Campo::Texto, QStringLiteral("DBEServicoISS")},
                            Campo{QStringLiteral("Custo"), QStringLiteral("Custo"), 80, Campo::Texto,
                                  QStringLiteral("DBEServicoCusto")},
                            Campo{QStringLiteral("DescontoMaximo"), QStringLiteral("Desc. Máx."), 70, Campo::Texto,
                                  QStringLiteral("DBEServicoDesconto")}}},
                          a.pagina));
}

// The tab is captioned "Motoristas" while dataset, right and control names all say Vendedores.
// Both plate lookups read TPlacas by Chave and differ only in the field they fill, PlacaCavalo or
// PlacaCarreta.
void TFCadastros::montarVendedores()
{
    Aba& a = montarAba(Vendedores, QStringLiteral("Motoristas"), QStringLiteral("TVendedores"),
                       Direito::CadVendedores,
                       {{QStringLiteral("Localizar por: Código"), QStringLiteral("Vendedor")},
                        {QStringLiteral("Localizar por: Nome"), QStringLiteral("Nome")}},
                       {{QStringLiteral("Vendedor"), QStringLiteral("Vendedor"), 70},
                        {QStringLiteral("Nome"), QStringLiteral("Nome"), 280},
                        {QStringLiteral("Endereco"), QStringLiteral("Endereço"), 280},
                        {QStringLiteral("Fone"), QStringLiteral("Fone"), 120},
                        {QStringLiteral("Meta"), QStringLiteral("Meta"), 80}});
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoVendedores"));
    {
        auto* transferir = qobject_cast<QToolButton*>(botaoJanela(mov, QStringLiteral("SpeedButton23"),
                                                                  QStringLiteral("Transferir clientes"),
                                                                  QStringLiteral("TFVendedores"), QStringLiteral("Transferir")));
        // The cast can be used untested because botaoJanela() creates a QToolButton. Its default
        // action would open the window and drop the answer; SpeedButton23Click() asks for the
        // chosen driver and acts on it.
        transferir->disconnect();
        connect(transferir, &QToolButton::clicked, this, &TFCadastros::SpeedButton23Click);
    }
    botaoJanela(mov, QStringLiteral("BitBtn3"), QStringLiteral("Cadastro de naturezas"), QStringLiteral("TFPlacas"),
                QStringLiteral("Placas"));
    auto* rel = Controle<QGroupBox>(QStringLiteral("GBRelatoriosVendedores"));
    botaoJanela(rel, QStringLiteral("SBImprimirVendedor"), QStringLiteral("Visualizar vendedores"),
                QStringLiteral("TFRel_Cad_Vendedores"), QStringLiteral("Imprimir"));
    botaoJanela(rel, QStringLiteral("SBVendedoresCompleto"), QStringLiteral("Cadastro completo de vendedores"),
                QStringLiteral("TFRel_CadVendedorCompleto"), QStringLiteral("Completo"));
    botaoJanela(rel, QStringLiteral("SpeedButton3"), QStringLiteral("Clientes por vendedor"),
                QStringLiteral("TFPar_ClientesVendedor"), QStringLiteral("Clientes"));
    botaoJanela(rel, QStringLiteral("SpeedButton13"), QStringLiteral("Clientes(completo) por vendedor"),
                QStringLiteral("TFPar_ClientesCompletoVendedor"), QStringLiteral("Completo"));
    corpo(a, montarCampos(
                 a.fonte,
                 {{leitura(QStringLiteral("Vendedor"), QStringLiteral("Código"), 60, QStringLiteral("DBEVendedor")),
                   Campo{QStringLiteral("Nome"), QStringLiteral("Nome"), 280, Campo::Texto, QStringLiteral("DBENomeVendedor")},
                   Campo{QStringLiteral("CPF"), QStringLiteral("CPF"), 130, Campo::Texto, QStringLiteral("DBEVendedorCPF")},
                   Campo{QStringLiteral("RG"), QStringLiteral("Identidade"), 110, Campo::Texto, QStringLiteral("DBEVendedorRG")},
                   Campo{QStringLiteral("Nascimento"), QStringLiteral("Nascimento"), 80, Campo::Texto,
                         QStringLiteral("DBEVendedorNascimento")},
                   Campo{QStringLiteral("Tipo"), QStringLiteral("Tipo"), 35, Campo::Texto, QStringLiteral("DBEVendedorTipo")},
                   marca(QStringLiteral("Inativo"), QStringLiteral("IN"), QStringLiteral("DBCBVendedorInativo"))},
                  {Campo{QStringLiteral("Endereco"), QStringLiteral("Endereço"), 280, Campo::Texto,
                         QStringLiteral("DBEVendedorEndereco")},
                   Campo{QStringLiteral("Bairro"), QStringLiteral("Bairro"), 150, Campo::Texto,
                         QStringLiteral("DBEVendedorBairro")},
                   Campo{QStringLiteral("Cidade"), QStringLiteral("Cidade"), 150, Campo::Texto,
                         QStringLiteral("DBEVendedorCidade")},
                   Campo{QStringLiteral("UF"), QStringLiteral("UF"), 35, Campo::Texto, QStringLiteral("DBEVendedorUF")},
                   Campo{QStringLiteral("CEP"), QStringLiteral("CEP"), 80, Campo::Texto, QStringLiteral("DBEVendedorCEP")},
                   Campo{QStringLiteral("Fone"), QStringLiteral("Fone"), 120, Campo::Texto, QStringLiteral("DBEVendedorFone")}},
                  {Campo{QStringLiteral("Meta"), QStringLiteral("Meta"), 80, Campo::Texto, QStringLiteral("DBEVendedorMeta")},
                   Campo{QStringLiteral("Comissao"), QStringLiteral("Comissão"), 60, Campo::Texto,
                         QStringLiteral("DBEVendedorComissao")},
                   pesquisa(QStringLiteral("PlacaCavaloCadastro"), QStringLiteral("Placa  (cavalo)"), 100,
                            QStringLiteral("PlacaCavalo"), QStringLiteral("TPlacas"), QStringLiteral("Chave"),
                            QStringLiteral("Placa"), QStringLiteral("DBLCPlacaCavalo")),
                   pesquisa(QStringLiteral("PlacaCarretaCadastro"), QStringLiteral("Placa (carreta)"), 100,
                            QStringLiteral("PlacaCarreta"), QStringLiteral("TPlacas"), QStringLiteral("Chave"),
                            QStringLiteral("Placa"), QStringLiteral("DBLCPlacaCarreta")),
                   Campo{QStringLiteral("RNTCR"), QStringLiteral("RNTCR"), 110, Campo::Texto, QStringLiteral("DBEVendedorRNTCR")}}},
                 a.pagina));
    // The state is a plain edit here, not a list as for clients and suppliers, so capitals are
    // forced at typing.
    if (auto* e = Controle<DBEdit>(QStringLiteral("DBEVendedorUF"))) e->Maiusculas = true;
}

void TFCadastros::montarOperacoes()
{
    Aba& a = montarAba(Operacoes, QStringLiteral("Operações"), QStringLiteral("TOperacoes"), Direito::CadOperacoes,
                       {{QStringLiteral("Código"), QStringLiteral("Operacao")},
                        {QStringLiteral("Descrição"), QStringLiteral("Descricao")}},
                       {{QStringLiteral("Operacao"), QStringLiteral("Código"), 50},
                        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 220},
                        {QStringLiteral("Agencia"), QStringLiteral("Agencia"), 70},
                        {QStringLiteral("DGAgencia"), QStringLiteral("Dg"), 30},
                        {QStringLiteral("CC"), QStringLiteral("C/Corrente"), 90},
                        {QStringLiteral("DGCC"), QStringLiteral("Dg"), 30},
                        {QStringLiteral("Dias"), QStringLiteral("D+"), 35},
                        {QStringLiteral("NN"), QStringLiteral("N. número"), 90},
                        {QStringLiteral("Carteira"), QStringLiteral("Carteira"), 60},
                        {QStringLiteral("Convenio"), QStringLiteral("Convenio"), 80},
                        {QStringLiteral("Cheque"), QStringLiteral("Cheque"), 70}});
    QStringList bancos = {"Banco Daycoval", "Banco do Brasil", "Banco do Nordeste", "Banco Fibra S/A",
                          "Banco Itaú S.A.", "Banco Real", "Banco Rural S. A.", "Banco Safra S. A.", "BBV Banco",
                          "Bicbanco", "BR Banco Mercantil SA", "Bradesco", "Caixa Econômica Federal", "Unibanco"};
    // The comparison is case-sensitive: a name whose second letter is a capital comes before one
    // whose second letter is small.
    bancos.sort();
    // The description is a free list: the names are suggestions and any other text is accepted. It
    // is also the field that gets the focus on a new row, under the name "DBCBDescricaoOperacao".
    corpo(a, montarCampos(
                 a.fonte,
                 {{Campo{QStringLiteral("Operacao"), QStringLiteral("Cód."), 40, Campo::Texto, QStringLiteral("DBEOperacao")},
                   lista(QStringLiteral("Descricao"), QStringLiteral("Descrição"), 250, bancos,
                         QStringLiteral("DBCBDescricaoOperacao"), true),
                   Campo{QStringLiteral("Agencia"), QStringLiteral("Agência"), 70, Campo::Texto, QStringLiteral("DBEAgencia")},
                   Campo{QStringLiteral("DGAgencia"), QStringLiteral("Dg"), 25, Campo::Texto, QStringLiteral("DBEDGAgencia")},
                   Campo{QStringLiteral("CC"), QStringLiteral("C/Corrente"), 90, Campo::Texto, QStringLiteral("DBECC")},
                   Campo{QStringLiteral("DGCC"), QStringLiteral("Dg"), 30, Campo::Texto, QStringLiteral("DBEDGCC")}},
                  {Campo{QStringLiteral("Dias"), QStringLiteral("D+"), 40, Campo::Texto, QStringLiteral("DBEDias")},
                   Campo{QStringLiteral("Cheque"), QStringLiteral("Cheque"), 70, Campo::Texto, QStringLiteral("DBECheque")},
                   // The bank code the cheque printer fills in for this account.
                   Campo{QStringLiteral("BancoCheque"), QStringLiteral("Banco cheque"), 40, Campo::Texto,
                         QStringLiteral("DBEBancoCheque")},
                   Campo{QStringLiteral("DiasProtesto"), QStringLiteral("Dias (prot.)"), 60, Campo::Texto,
                         QStringLiteral("DBEDiasProtesto")},
                   Campo{QStringLiteral("NN"), QStringLiteral("N. número"), 100, Campo::Texto, QStringLiteral("DBENN")},
                   Campo{QStringLiteral("Carteira"), QStringLiteral("Carteira"), 50, Campo::Texto, QStringLiteral("DBECarteira")},
                   Campo{QStringLiteral("Convenio"), QStringLiteral("Convenio"), 90, Campo::Texto, QStringLiteral("DBEConvenio")},
                   // The Sicredi branch ("posto") the bank's collection files name.
                   Campo{QStringLiteral("Posto"), QStringLiteral("Posto"), 30, Campo::Texto, QStringLiteral("DBEPosto")},
                   marca(QStringLiteral("PreImpresso"), QStringLiteral("Pré impresso")),
                   marca(QStringLiteral("Cartorio"), QStringLiteral("Cartório"))}},
                 a.pagina));
}

void TFCadastros::montarDespesas()
{
    // DescricaoGrupo must stay the fourth grid column: FormCreate() hides it by its index, 3,
    // where cost centres are not used.
    Aba& a = montarAba(Despesas, QStringLiteral("Plano de contas"), QStringLiteral("TDespesas"), Direito::CadDespesas,
                       {{QStringLiteral("Localizar por: Código"), QStringLiteral("Despesa")},
                        {QStringLiteral("Localizar por: Descrição"), QStringLiteral("Descricao")}},
                       {{QStringLiteral("Despesa"), QStringLiteral("Código"), 110},
                        {QStringLiteral("Descricao"), QStringLiteral("Descricão"), 300},
                        {QStringLiteral("Limite"), QStringLiteral("Previsão"), 90},
                        {QStringLiteral("DescricaoGrupo"), QStringLiteral("Centro de custos"), 200},
                        {QStringLiteral("Codigo"), QStringLiteral("Codigo"), 80}});
    auto* mov = Controle<QGroupBox>(QStringLiteral("GBMovimentacaoDespesas"));
    botaoJanela(mov, QStringLiteral("SpeedButton24"), QStringLiteral("Cadastro de grupos"),
                QStringLiteral("TFGruposDespesas"), QStringLiteral("Grupos"));
    botaoJanela(mov, QStringLiteral("SBAtualizarPrevisao"), QStringLiteral("Atualizar previsão de contas sintéticas"),
                QStringLiteral("AtualizarPrevisaoSinteticas"), QStringLiteral("Previsão"));
    corpo(a, montarCampos(
                 a.fonte,
                 {{Campo{QStringLiteral("Despesa"), QStringLiteral("Código"), 110, Campo::Texto, QStringLiteral("DBEDespesa")},
                   Campo{QStringLiteral("Descricao"), QStringLiteral("Descrição"), 260, Campo::Texto,
                         QStringLiteral("DBEDespesaDescricao")},
                   Campo{QStringLiteral("Limite"), QStringLiteral("Previsão"), 90, Campo::Texto,
                         QStringLiteral("DBEDespesaLimite")},
                   pesquisa(QStringLiteral("DescricaoGrupo"), QStringLiteral("Centro de custos"), 200,
                            QStringLiteral("Grupo"), QStringLiteral("TGruposDespesas"), QStringLiteral("Grupo"),
                            QStringLiteral("Descricao"), QStringLiteral("DBLCCentroCustos")),
                   Campo{QStringLiteral("Codigo"), QStringLiteral("Cod. reduzido"), 80, Campo::Texto,
                         QStringLiteral("DBEDespesaCodigo")},
                   marca(QStringLiteral("Movimento"), QStringLiteral("Movimento")),
                   marca(QStringLiteral("TipoDespesa"), QStringLiteral("Despesa"))}},
                 a.pagina));
    // An account left without the mark is a cost account, which the cost
    // reports find by an empty TipoDespesa ("F" is a revenue account).
    Controle<DBCheckBox>(QStringLiteral("DBCBTipoDespesa"))->VazioNaInclusao();
}

void TFCadastros::montarFaturadores()
{
    Aba& a = montarAba(Faturadores, QStringLiteral("Recebimentos"), QStringLiteral("TFaturadores"),
                       Direito::Recebimentos,
                       {{QStringLiteral("Código"), QStringLiteral("Faturador")},
                        {QStringLiteral("Descrição"), QStringLiteral("Descricao")}},
                       {{QStringLiteral("Faturador"), QStringLiteral("Código"), 50},
                        {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 300},
                        {QStringLiteral("Sigla"), QStringLiteral("Sigla"), 70},
                        {QStringLiteral("Taxa01"), QStringLiteral("Taxa 01"), 70},
                        {QStringLiteral("Prazo01"), QStringLiteral("Prazo 01"), 70}});
    Linha prazos, taxas;
    // Twelve pairs of fields with two-digit numbers: i = 1 gives Prazo01 and Taxa01, i = 12 gives
    // Prazo12 and Taxa12. The Taxa fields are captioned "Ágio". Each list becomes one row, so a
    // term stands above its rate.
    for (int i = 1; i <= 12; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'));
        prazos << Campo{QStringLiteral("Prazo") + n, QStringLiteral("Prazo ") + n, 52};
        taxas << Campo{QStringLiteral("Taxa") + n, QStringLiteral("Ágio ") + n, 52};
    }
    Campo sigla{QStringLiteral("Sigla"), QStringLiteral("Sigla"), 70};
    corpo(a, montarCampos(a.fonte,
                          {{leitura(QStringLiteral("Faturador"), QStringLiteral("Cód."), 40),
                            Campo{QStringLiteral("Descricao"), QStringLiteral("Descrição do recebimento"), 300,
                                  Campo::Texto, QStringLiteral("DBEFaturadorDescricao")},
                            sigla, marca(QStringLiteral("AlterarPDV"), QStringLiteral("Alterar PDV")),
                            marca(QStringLiteral("TEF"), QStringLiteral("TEF")),
                            marca(QStringLiteral("TaxaBoleto"), QStringLiteral("Taxa bl.")),
                            marca(QStringLiteral("Boleto"), QStringLiteral("Boleto"))},
                           prazos, taxas},
                          a.pagina));
    if (auto* s = Controle<QWidget>(QStringLiteral("DBESigla")))
        s->setToolTip(QStringLiteral("Abreviação do tipo de recebimento em forma de sigla"));
}

void TFCadastros::montarMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
        std::function<void()> acao;
        bool visivel;
    };
    // Each entry becomes an action of the window. Alterarestoque1 is not put in the menu, yet its
    // Ctrl+T works like the other shortcuts.
    const Item itens[] = {
        {"TMIFoto", "Foto do produto", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FotoProdutoClick(); }, true},
        {"Produtos1", "Produtos", QKeySequence(Qt::Key_F2), [this] { Produtos1Click(); }, true},
        {"Alterarestoque1", "Alterar estoque", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { AlterarEstoque(); }, false},
        {"CalculardgitoEAN13cdigodebarras1", "Calcular dígito EAN 13 (código de barras)",
         QKeySequence(Qt::CTRL | Qt::Key_A), [this] { CalcularDigitoEAN13(); }, true},
    };
    for (const Item& it : itens) {
        auto* a = new QAction(QString::fromUtf8(it.legenda), this);
        a->setObjectName(QString::fromLatin1(it.nome));
        a->setShortcut(it.atalho);
        // The shortcut fires while the focus is in this window or one of its children, so another
        // open window can use the same keys without ambiguity.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setVisible(true);   // shortcut always active ...
        connect(a, &QAction::triggered, this, it.acao);
        addAction(a);
        if (it.visivel) PopupMenu1->addAction(a);   // ... shown in the menu only when visible
    }
    // The menu opens where this window itself receives the request. Children that bring their own
    // context menu, such as line edits, keep theirs.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
}

void TFCadastros::SpeedButton23Click()
{
    db::Dataset* vendedores = DatasetCadastro(QStringLiteral("TVendedores"));
    if (!vendedores || !vendedores->Active() || vendedores->IsEmpty() || !DataModule1) return;
    // The source driver is read before the chooser opens, so the transfer starts from the row the
    // user saw when pressing the button.
    const QString origem = vendedores->FieldByName(QStringLiteral("Vendedor")).AsString();
    const std::optional<VendedorEscolhido> destino = ui::Perguntar<TFVendedores>(this);
    // No answer and an empty code both end here with nothing transferred.
    if (!destino || destino->codigo.isEmpty()) return;
    ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        registrations::TransferirClientes(DataModule1->Ravavozov, origem, destino->codigo);
        // The rows were changed directly in the database, so an open clients dataset would still
        // show the former driver. It is closed here, and PageControl1Change() opens it again when
        // the clients tab is entered.
        if (db::Dataset* clientes = DatasetCadastro(QStringLiteral("TClientes"))) clientes->Close();
    });
}

// ---- products tab handlers

void TFCadastros::PesquisaReferencia(const QString& texto)
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    db::Database* banco = bancoDe(ds);
    if (!ds || !banco) return;
    // Stays false in two cases, no product with this reference and a product that the open dataset
    // does not contain; both give the same message. If the search itself fails the method returns
    // earlier, without claiming that there is no match.
    bool achou = false;
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        const std::optional<QString> produto = ProdutoPorReferencia(*banco, texto);
        achou = produto && ds->Locate(QStringLiteral("Produto"), *produto);
    })) return;
    if (!achou) ui::ShowMessage(MensagemSemCorrespondencia);
    aba(Produtos).fonte->Atualizar();
}

void TFCadastros::CalcularDigitoEAN13()
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    // An empty table is accepted only while a new row is being inserted, because then there is a
    // reference to complete.
    if (!ds || !ds->Active() || (ds->IsEmpty() && ds->state() != db::State::Insert)) return;
    // By the EAN-13 standard the thirteenth digit completes twelve: for 123456789012 the weights 1
    // and 3 give 26 + 66 = 92, so the check digit is 8. An empty result means that no digit could
    // be added.
    const std::optional<QString> ean = ReferenciaComDigitoEan(ds->FieldByName(QStringLiteral("Referencia")).AsString());
    if (!ean) {
        ui::ShowMessage(MensagemEanDozeNumeros);
        return;
    }
    ui::ExecutarAcao([&] {
        // If the user is already editing, the value is only placed in the row and posting stays
        // with the user. The row is posted here only when this method opened the edit itself;
        // otherwise half-typed data would be saved.
        const bool editando = ds->state() == db::State::Edit || ds->state() == db::State::Insert;
        if (!editando) ds->Edit();
        ds->FieldByName(QStringLiteral("Referencia")).SetAsString(*ean);
        if (!editando) ds->Post();
    });
    aba(Produtos).fonte->Atualizar();
}

// Sets the stock of the current product to a counted quantity. A caller that passes contado skips
// the question; the shortcut leaves it out and the user is asked.
void TFCadastros::AlterarEstoque(std::optional<QString> contado)
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || !DataModule1) return;
    if (!contado) contado = ui::InputBox(QStringLiteral("Estoque"), QStringLiteral("Informe o estoque atual"));
    // A missing answer and a text that is not a number both leave quantidade empty and end in the
    // same message. Spaces around the number are ignored.
    const std::optional<double> quantidade = contado ? formato::StrToFloat(contado->trimmed()) : std::nullopt;
    if (!quantidade) {
        ui::ShowMessage(MensagemEstoqueInvalido);
        return;
    }
    const auto dinheiro = [ds](const char* campo) {
        db::Field& f = ds->FieldByName(QString::fromLatin1(campo));
        return f.AsCurrency();
    };
    if (!ui::ExecutarAcao([&] {
        // The correction takes code, group, cost and price from the current row and is dated
        // today, so it belongs to the product shown at the moment of the call.
        CorrigirEstoque(DataModule1->Ravavozov,
                        {ds->FieldByName(QStringLiteral("Produto")).AsString(), ds->FieldByName(QStringLiteral("Grupo")).AsString(),
                         dinheiro("Custo"), dinheiro("Preco_Tabela")},
                        *quantidade, QDate::currentDate());
        // The query holds the stock as it was read. Closing and opening it makes the new quantity
        // visible on the refresh below.
        DataModule1->QEstoque.Close();
        DataModule1->QEstoque.Open();
    })) return;
    aba(Produtos).fonte->Atualizar();
    ui::ShowMessage(MensagemEstoqueAtualizado);
}

void TFCadastros::DBEProdutoExit()
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    // Only a new row is checked; changing the code of an existing product does not pass through
    // here.
    if (!ds || ds->state() != db::State::Insert || !DataModule1) return;
    const QString codigo = ds->FieldByName(QStringLiteral("Produto")).AsString();
    if (codigo.isEmpty()) return;
    bool duplicado = false;
    // Products and services share the codes: TProdutos2 holds both.
    db::Dataset& todos = DataModule1->TProdutos2;
    if (!ui::ExecutarAcao([&] {
        // Opened for this one question and closed again, so each check reads the codes afresh. The
        // comparison ignores case: "ab1" is a duplicate of "AB1".
        todos.Open();
        duplicado = todos.Locate(QStringLiteral("Produto"), codigo, db::CaseInsensitive);
        todos.Close();
    })) return;
    if (!duplicado) return;
    // The user is warned and led back to the code; the row stays in insert with the code as typed.
    ui::ShowMessage(QStringLiteral("Chave duplicada"));
    if (auto* w = Controle<QWidget>(QStringLiteral("DBEProduto"))) w->setFocus();
}

void TFCadastros::DBEPreco_TabelaExit()
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    if (!ds || (ds->state() != db::State::Edit && ds->state() != db::State::Insert)) return;
    db::Field& preco = ds->FieldByName(QStringLiteral("Preco_Tabela"));
    // Only a blank price is filled in. A typed 0 is a value and stays.
    if (!preco.IsNull()) return;
    // Copies the ideal price as it is; when that is blank too, the sale price remains blank.
    preco.SetValue(ds->FieldByName(QStringLiteral("Ideal")).Value());
    aba(Produtos).fonte->Atualizar();
}

void TFCadastros::DBLCProdFornecedorEnter()
{
    Aba& f = aba(Fornecedores);
    if (!ui::ExecutarAcao([&] {
        // The lookup lists the suppliers tab's own dataset, so sorting it for the list also
        // changes the order on that tab.
        if (db::Dataset* ds = f.fonte->DataSet()) ds->SetIndexFieldNames(QStringLiteral("Fantasia"));
    })) return;
    // Keeps the suppliers' order button true to the index just set. The text has to equal the
    // caption in montarFornecedores(): OrdemClick() searches for it and would stop cycling on an
    // unknown one.
    if (f.ordem) f.ordem->setText(QStringLiteral("Localizar por: Fantasia"));
}

// ---- creation and closing

void TFCadastros::FormCreate()
{
    // Comes before aplicarDireitos() so that an edit the profile puts in place of another is also
    // locked for a user without the right.
    aplicarPerfil();
    PageControl1->setCurrentIndex(Clientes);
    const QString dataAutomatica = config::Instalacao().DataCadastroClienteAutomatico;
    const QString centroCustos = config::Instalacao().CentroCustosCadastro;
    // The flag lives in the shared data module only as long as this window: FormClose() resets it.
    if (DataModule1) DataModule1->DataCadastroClienteAutomatico = dataAutomatica == u"Sim";
    if (centroCustos == u"Não") {
        // Column 3 of the accounts grid is the cost centre; the lookup and its label are hidden
        // with it, so nothing of it remains visible.
        aba(Despesas).grade->OcultarColuna(3, true);
        for (const char* n : {"DBLCCentroCustos", "LDBLCCentroCustos"})
            if (auto* w = Controle<QWidget>(QString::fromLatin1(n))) w->hide();
    }
    // The birthday is typed as the clients' dataset masks it: day, month, two-digit year.
    if (auto* e = Controle<DBEdit>(QStringLiteral("DBEAniversario")))
        e->DefinirMascara(DataModule1 ? DataModule1->MascaraAniversarioClientes : regras::MascaraAniversario);
    // Undoes the read-only look montarCampos() gave the registration date: typing, Tab stop and
    // normal background. It happens only on an explicit "Não" or under profile 75; any other
    // setting leaves the field locked.
    if (dataAutomatica == u"Não" || perfil::Ativo(75)) {
        if (auto* e = Controle<DBEdit>(QStringLiteral("DBEDataCadastro"))) {
            e->SomenteLeitura = false;
            e->setFocusPolicy(Qt::StrongFocus);
            e->setStyleSheet({});
        }
    }
    // Codes are assigned automatically, so both code fields refuse typing and leave the Tab order.
    // This matches the navigator handler, which then starts a new row at the description.
    if (DataModule1 && DataModule1->ProdutoAutomatico == u"Sim") {
        for (const char* n : {"DBEProduto", "DBEServico"})
            if (auto* e = Controle<DBEdit>(QString::fromLatin1(n))) {
                e->SomenteLeitura = true;
                e->setFocusPolicy(Qt::ClickFocus);
            }
    }
    // Only the caption changes; the edit stays bound to Embalagem. It runs after aplicarPerfil(),
    // so it also replaces the caption that profile 85 sets.
    if (config::Instalacao().Embalagem == u"Não")
        if (auto* l = Controle<QLabel>(QStringLiteral("LDBEEmbalagem"))) l->setText(QStringLiteral("Localização"));
    if (auto* c = Controle<QWidget>(QStringLiteral("DBEClasse")))
        c->setToolTip(QStringLiteral("N -> não há recebimentos\nA -> atraso até 5dd\nB -> atraso entre 5 e 15dd\n"
                                     "C -> atraso entre 15 e 35dd\nD -> atraso > 35dd"));
    aplicarDireitos();
    // When the current tab changes here, the signal already runs PageControl1Change(); the reset
    // of m_abaAnterior and the call further down then repeat the entry, which does no harm because
    // open datasets are not opened again.
    if (m_abrirProdutos) PageControl1->setCurrentIndex(Produtos);
    m_gradeProdutosClienteComFoco = false;
    abrir(DatasetCadastro(QStringLiteral("TGrupoVendedor")));
    if (auto* t = Controle<QWidget>(QStringLiteral("DBEdit61"))) {
        t->setToolTip(QStringLiteral("F - Pessoa física\nJ - Pessoa jurídica"));
        t->show();
    }
    // -1 stands for no previous tab, so the leaving steps are skipped. The explicit call is needed
    // because Qt sends no signal when the index was already the wanted one, as it is for the
    // clients tab.
    m_abaAnterior = -1;
    PageControl1Change(PageControl1->currentIndex());
}

void TFCadastros::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Applies only inside an MDI area. The height leaves 69 pixels free but never goes under 300:
    // an area of 700 gives 631, one of 350 gives 300 and not 281. It happens on each show event,
    // so the position is set anew then.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) sub->setGeometry(4, 4, 1013, std::max(300, area->height() - 69));
}

void TFCadastros::aplicarDireitos()
{
    // Locks by data source: within a page only the controls bound to the tab's own source become
    // read-only. The special prices on the clients page have another source and are settled
    // separately below. The flag is only switched on here, so a field locked by the profile stays
    // locked.
    for (Aba& a : m_abas) {
        const bool pode = direitos::Tem(a.direito);
        a.movimento->setEnabled(pode);
        // Without the tab's right its fields are not typed into either.
        if (!pode)
            for (auto* c : a.pagina->findChildren<QWidget*>())
                if (auto* cd = dynamic_cast<ControleDados*>(c); cd && cd->Fonte() == a.fonte) cd->SomenteLeitura = true;
    }
    // Special prices touch both registers, so the grid starts an edit by itself only for a user
    // with both rights.
    if (auto* f = findChild<FonteDados*>(QStringLiteral("DSProdutoCliente")))
        f->AutoEdit = direitos::Tem(Direito::CadClientes) && direitos::Tem(Direito::CadProdutos);
}

void TFCadastros::aplicarPerfil()
{
    // Renames what the user reads, not what is bound. Edits and lists are reached through their
    // label; a mark has none, so the check box itself is tried next. An unknown name changes
    // nothing.
    auto texto = [this](const char* nome, const QString& t) {
        if (auto* l = Controle<QLabel>(QString::fromLatin1(nome))) l->setText(t);
        else if (auto* c = Controle<QCheckBox>(QString::fromLatin1(nome))) c->setText(t);
    };
    if (perfil::Ativo(3)) {
        texto("LDBEValorMeta", QStringLiteral("Boleto"));
        texto("LDBEObjetivo", QStringLiteral("Frete"));
    }
    // Under these two profiles only an administrator may type the credit limit; for the others it
    // becomes a read-only field outside the Tab order.
    if ((perfil::Ativo(6) || perfil::Ativo(9)) && !direitos::Tem(Direito::Administrar))
        if (auto* e = Controle<DBEdit>(QStringLiteral("DBELimite"))) {
            e->SomenteLeitura = true;
            e->setFocusPolicy(Qt::ClickFocus);
        }
    if (perfil::Ativo(23)) {
        texto("LDBEFinal", QStringLiteral("Venc. Alvará"));
        texto("LDBEDSP", QStringLiteral("DSP"));
    }
    if (perfil::Ativo(42)) {
        texto("LDBCBTabela", QStringLiteral("Pasta"));
        // Continues the "00" to "06" from montarClientes(), so the list then runs from "00" to
        // "10".
        if (auto* c = Controle<QComboBox>(QStringLiteral("DBCBTabela"))) c->addItems({"07", "08", "09", "10"});
    }
    if (perfil::Ativo(64)) texto("DBCBPromocao", QStringLiteral("IPI Valor"));
    if (perfil::Ativo(66)) {
        texto("LDBEVendedorCPF", QStringLiteral("CNPJ"));
        texto("LDBEVendedorRG", QStringLiteral("Responsável"));
        // The driver's CPF field takes a company number under this profile, so the mask grows from
        // 11 digits to 14. The field behind it is still CPF.
        if (auto* e = Controle<QLineEdit>(QStringLiteral("DBEVendedorCPF"))) e->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    }
    if (perfil::Ativo(67)) texto("LDBEObjetivo", QStringLiteral("Desconto"));
    if (perfil::Ativo(73)) texto("LDBEReferencia", QStringLiteral("ONU"));
    if (perfil::Ativo(76)) texto("LDBECustoRateiado", QStringLiteral("Encargos"));
    if (perfil::Ativo(84)) texto("LDBLCProdFornecedor", QStringLiteral("Fabricante"));
    if (perfil::Ativo(85)) texto("LDBEEmbalagem", QStringLiteral("Numeração"));
    if (perfil::Ativo(244)) {
        if (auto* e = Controle<DBEdit>(QStringLiteral("DBEUltimaVenda"))) {
            e->setObjectName(QStringLiteral("DBEUltimaVenda"));
            // The bound field is fixed at creation: a CAR3 edit takes its place.
            auto* novo = new DBEdit(aba(Clientes).fonte, QStringLiteral("CAR3"), e->parentWidget());
            novo->SomenteLeitura = true;
            novo->setFixedWidth(e->width());
            novo->setStyleSheet(e->styleSheet());
            // The edit sits in a column inside a row of the panel's layout. replaceWidget()
            // searches nested layouts by default, so the call on the outer layout finds it.
            e->parentWidget()->layout()->replaceWidget(e, novo);
            delete e;
            // The name is given after the old edit is deleted, so a search by name finds exactly
            // this one.
            novo->setObjectName(QStringLiteral("DBEUltimaVenda"));
        }
    }
}

void TFCadastros::closeEvent(QCloseEvent* e)
{
    FormClose();
    QWidget::closeEvent(e);
}

void TFCadastros::FormClose()
{
    // Marked as done before the work starts: if posting fails, the destructor does not try a
    // second time.
    if (m_fechado) return;
    m_fechado = true;
    ui::ExecutarAcao([&] {
        db::Dataset* clientes = DatasetCadastro(QStringLiteral("TClientes"));
        if (clientes && clientes->Active()) {
            // Clients are closed outright instead of being posted like the four registers below,
            // and their special prices are closed after them.
            clientes->Close();
            fechar(DatasetCadastro(QStringLiteral("TProdutoCliente")));
        }
        for (const char* n : {"TFornecedores", "TProdutos", "TVendedores", "TFaturadores"}) {
            db::Dataset* ds = DatasetCadastro(QString::fromLatin1(n));
            // Only rows in insert or edit are posted. These datasets stay open, since lookups
            // elsewhere may read them.
            if (!ds || (ds->state() != db::State::Insert && ds->state() != db::State::Edit)) continue;
            // A product posts through its rule, so its stock follows a new code.
            if (auto* t = dynamic_cast<db::Table*>(ds); t && ds == aba(Produtos).fonte->DataSet())
                GravarProduto(*t, produtoAnterior());
            else
                ds->Post();
        }
        fechar(DatasetCadastro(QStringLiteral("TComissaoVendedores")));
    });
    // Placed outside the action, so the flag is cleared even if posting or closing failed.
    if (DataModule1) DataModule1->DataCadastroClienteAutomatico = false;
}

// ---- tabs, searches

void TFCadastros::PageControl1Change(int novo)
{
    const int antigo = m_abaAnterior;
    // Remembered before datasets are opened or closed, so the next change knows which tab it
    // leaves even when this one fails.
    m_abaAnterior = novo;
    auto ds = [](const char* n) { return DatasetCadastro(QString::fromLatin1(n)); };
    ui::ExecutarAcao([&] {
        // Leaving.
        if (antigo == CCorrente) fechar(ds("TCCorrente"));
        // Leaving comes before entering for a reason: going from products to drivers closes
        // TMetasVendedores here and the drivers branch opens it again. In the reverse order that
        // tab would find it closed.
        if (antigo == Produtos) {
            fechar(ds("QEstoque"));
            fechar(ds("TMetasVendedores"));
        }
        // The clients and suppliers tabs use this dataset as a lookup list, and they get it back
        // sorted by description.
        if (antigo == Faturadores && ds("TFaturadores")) ds("TFaturadores")->SetIndexFieldNames(QStringLiteral("Descricao"));
        // Entering.
        switch (novo) {
        case Clientes:
            // Entering the clients tab returns to the code order, so the button is set to its
            // first caption to match the index chosen below.
            if (aba(Clientes).ordem) aba(Clientes).ordem->setText(aba(Clientes).ordens.first().first);
            if (ds("TTransportadores")) ds("TTransportadores")->SetIndexFieldNames(QStringLiteral("RazaoSocial"));
            if (db::Dataset* c = ds("TClientes")) {
                if (!c->Active()) {
                    // On a closed dataset the order is set first, so the rows come sorted from the
                    // opening, and the special prices open once their client row exists. An open
                    // dataset only needs the order.
                    c->SetIndexFieldNames(QStringLiteral("Cliente"));
                    c->Open();
                    abrir(ds("TProdutoCliente"));
                } else {
                    c->SetIndexFieldNames(QStringLiteral("Cliente"));
                }
            }
            break;
        case CCorrente: abrir(ds("TCCorrente")); break;
        case Produtos:
            abrir(ds("QEstoque"));
            abrir(ds("TMetasVendedores"));
            abrir(ds("TProdutos"));
            break;
        case Vendedores:
            abrir(ds("TComissaoVendedores"));
            abrir(ds("TMetasVendedores"));
            abrir(ds("TVendedores"));
            break;
        case Faturadores:
            if (db::Dataset* f = ds("TFaturadores")) {
                abrir(f);
                // The tab itself works in code order; the radio button checked below shows the
                // same order again.
                f->SetIndexFieldNames(QStringLiteral("Faturador"));
            }
            if (auto* r = Controle<QRadioButton>(QStringLiteral("RBFaturadorFaturadores"))) r->setChecked(true);
            break;
        default:
            // Suppliers, services, operations and accounts have no companion datasets, so opening
            // their own is enough.
            abrir(aba(novo).fonte->DataSet());
        }
    });
    if (novo >= 0) aba(novo).fonte->Atualizar();
}

void TFCadastros::OrdemClick(int i)
{
    Aba& a = aba(i);
    if (!a.ordem) return;
    int k = -1;
    // Finds the present order by comparing captions, since the index in use is stored nowhere else
    // in the window.
    for (int j = 0; j < a.ordens.size(); ++j)
        if (a.ordens[j].first == a.ordem->text()) k = j;
    if (k < 0) return;   // a caption out of the cycle stays as it is
    // Wraps around: among the six client orders "Inscrição" is number 5, and (5 + 1) % 6 leads
    // back to 0, "Código".
    k = (k + 1) % int(a.ordens.size());
    a.ordem->setText(a.ordens[k].first);
    if (db::Dataset* ds = a.fonte->DataSet(); ds && ds->Active()) {
        ds->SetIndexFieldNames(a.ordens[k].second);
        a.fonte->Atualizar();
    }
}

void TFCadastros::BuscaChange(int i, const QString& texto)
{
    Aba& a = aba(i);
    db::Dataset* ds = a.fonte->DataSet();
    // No search while a row is being edited, because reaching another row would mean leaving the
    // one being typed.
    if (!ds || !ds->Active() || a.fonte->Editando()) return;
    // Under the reference order the products search runs on Enter only.
    if (i == Produtos && a.ordem && a.ordem->text() == a.ordens[2].first) return;
    // FindKey() works on the index fields, so a dataset without an order first gets the tab's
    // first one.
    if (ds->IndexFieldNames().isEmpty()) ds->SetIndexFieldNames(a.ordens.first().second);
    ui::ExecutarAcao([&] {
        ds->FindKey({texto});
    });
    if (i == Clientes || i == Fornecedores) {
        // The tax-number mask follows the row reached.
        const QString tipo = ds->FieldByName(QStringLiteral("Tipo")).AsString();
        auto* cgc = Controle<QLineEdit>(i == Clientes ? QStringLiteral("DBECGC") : QStringLiteral("DBEForCGC"));
        // "F" takes the person mask and "J" the company mask; with any other type the mask of the
        // row before stays.
        if (cgc && tipo == u"F") cgc->setInputMask(kMascaraCPF);
        if (cgc && tipo == u"J") cgc->setInputMask(kMascaraCNPJ);
    }
    a.fonte->Atualizar();
}

// ---- clients and internal current accounts

void TFCadastros::aplicarMascaraCGC(int i)
{
    db::Dataset* ds = aba(i).fonte->DataSet();
    auto* cgc = Controle<DBEdit>(i == Clientes ? QStringLiteral("DBECGC") : QStringLiteral("DBEForCGC"));
    // The mask is touched only while a row is in insert or edit.
    if (!ds || !cgc || !aba(i).fonte->Editando()) return;
    QString mascara;
    if (i == Clientes) {
        // Where the installation works without a mask for clients the control is left exactly as
        // it is.
        if (DataModule1 && DataModule1->SemMascaraCNPJ) return;
        const QString tipo = ds->FieldByName(QStringLiteral("Tipo")).AsString();
        mascara = tipo == u"F" ? kMascaraCPF : tipo == u"J" ? kMascaraCNPJ : QString();
        if (mascara.isEmpty()) return;
    } else {
        // Suppliers follow the register's mask: by person type, none while
        // the installation types their numbers free.
        if (!DataModule1) return;
        const QString regra = DataModule1->MascaraCGCFornecedores;
        // Translates the register's mask into the matching Qt mask. Anything else gives an empty
        // mask, which lets the number be typed freely, whereas for clients an unknown type returns
        // early and keeps the present mask.
        mascara = regra == regras::MascaraCPF ? kMascaraCPF : regra == regras::MascaraCNPJ ? kMascaraCNPJ : QString();
    }
    // Changing an input mask makes the control refit or drop its text, so Ler() brings back the
    // value of the field. With the mask unchanged nothing is read, and typed text is not
    // overwritten.
    if (cgc->inputMask() != mascara) {
        cgc->setInputMask(mascara);
        cgc->Ler();
    }
}

void TFCadastros::DBECGCEnter()
{
    aplicarMascaraCGC(Clientes);
    // Keeps the number as it was on entry, for the check on leaving. Clients and suppliers share
    // this member, so each entry has to store it again.
    if (db::Dataset* ds = aba(Clientes).fonte->DataSet(); ds && ds->Active())
        m_cgcAnterior = ds->FieldByName(QStringLiteral("CGC")).AsString();
}

void TFCadastros::DBECGCExit()
{
    db::Dataset* ds = aba(Clientes).fonte->DataSet();
    db::Database* banco = bancoDe(ds);
    if (!ds || !banco || !ds->Active()) return;
    ui::ExecutarAcao([&] {
        // Under profile 82 the third argument is false. The number noted on entry goes along, so
        // the check can compare it with the one typed.
        const SaidaCGC s = ConferirCGCCliente(*ds, *banco, !perfil::Ativo(82), m_cgcAnterior);
        // Refreshed before the result is looked at, so the controls show the row as the check left
        // it.
        aba(Clientes).fonte->Atualizar();
        // An invalid number brings the user back to the field. This works because the method runs
        // after the focus move is finished; see the queued call in eventFilter().
        if (s == SaidaCGC::Invalido)
            if (auto* e = Controle<QWidget>(QStringLiteral("DBECGC"))) e->setFocus();
    });
}

void TFCadastros::DBEForCGCEnter()
{
    aplicarMascaraCGC(Fornecedores);
    if (db::Dataset* ds = aba(Fornecedores).fonte->DataSet(); ds && ds->Active())
        m_cgcAnterior = ds->FieldByName(QStringLiteral("CGC")).AsString();
}

void TFCadastros::DBEForCGCExit()
{
    db::Dataset* ds = aba(Fornecedores).fonte->DataSet();
    db::Database* banco = bancoDe(ds);
    if (!ds || !banco || !ds->Active()) return;
    ui::ExecutarAcao([&] {
        // Unlike the clients' check, the third argument is whether the row is being edited, not a
        // profile.
        const SaidaCGC s = ConferirCGCFornecedor(*ds, *banco, aba(Fornecedores).fonte->Editando(), m_cgcAnterior);
        aba(Fornecedores).fonte->Atualizar();
        if (s == SaidaCGC::Invalido)
            if (auto* e = Controle<QWidget>(QStringLiteral("DBEForCGC"))) e->setFocus();
    });
}

void TFCadastros::SpeedButton9Click()
{
    db::Dataset* ds = aba(Clientes).fonte->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    ui::ExecutarAcao([&] {
        // The same switch serves two registers; false stands for clients, true for the internal
        // current accounts in SpeedButton11Click().
        AlternarBloqueio(*ds, false);
    });
    aba(Clientes).fonte->Atualizar();
}

void TFCadastros::SpeedButton11Click()
{
    db::Dataset* ds = aba(CCorrente).fonte->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    ui::ExecutarAcao([&] {
        AlternarBloqueio(*ds, true);
    });
    aba(CCorrente).fonte->Atualizar();
}

void TFCadastros::Produtos1Click()
{
    // F2 belongs to the whole window, so the flag restricts it to the special-price grid. It is
    // read before the chooser opens, because the chooser takes the focus and clears it.
    if (!m_gradeProdutosClienteComFoco) return;
    const std::optional<ui::Escolha> escolha = comandos::Consultar(QStringLiteral("TFProdutos2"));
    if (escolha) ProdutoEscolhido(produtos::TextoEscolhido(*escolha));
}

void TFCadastros::FotoProdutoClick()
{
    // The photo of the products tab's current product.
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    // With no current product the photo window gets an empty code rather than the code of some
    // former row.
    const QString produto = ds && ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("Produto")).AsString()
                                                                 : QString();
    registrations::MostrarFoto(QStringLiteral("Produto"), produto);
}

void TFCadastros::GradeEnter(DBGrid* g)
{
    const QModelIndex i = g->currentIndex();
    // Without a current cell both values are -1; they are raised to 0 so that Enter starts at the
    // first cell.
    const int linha = std::max(0, i.row()), coluna = std::max(0, i.column());
    // Special prices: Enter walks the first four columns; in the period the
    // next row starts (a blank last line appends one), unless the row has
    // no product: then the client's name takes the focus.
    const int ultima = g->model()->columnCount() - 1;
    // In the special-price grid, with five columns, ultima is 4: Enter in column 2 goes to 3, and
    // only in column 4 do the rules below apply. The forecast grid has no rule of its own there
    // and moves to the next row.
    if (coluna < ultima) {
        g->IrPara(linha, coluna + 1);
        return;
    }
    if (g->objectName() == u"DBGProdutosCliente" && g->model()->index(linha, 0).data().toString().trimmed().isEmpty()) {
        if (auto* w = Controle<QWidget>(QStringLiteral("DBENome"))) w->setFocus();
        return;
    }
    if (g->objectName() == u"DBGProdutoFornecedor") {
        // A product typed: a new row after the last one; none: back to the
        // supplier's code.
        if (g->model()->index(linha, 0).data().toString().trimmed().isEmpty()) {
            if (auto* w = Controle<QWidget>(QStringLiteral("DBEFornecedor"))) w->setFocus();
            return;
        }
        g->IrPara(g->model()->rowCount() - 1, 0);
        return;
    }
    g->IrPara(linha + 1, 0);
}

void TFCadastros::ProdutoEscolhido(const QString& codigo)
{
    auto* g = Controle<DBGrid>(QStringLiteral("DBGProdutosCliente"));
    if (!g || codigo.trimmed().isEmpty()) return;
    const int linha = std::max(0, g->currentIndex().row());
    // The cursor moves on only if the cell accepted the code. It then lands in column 3, the
    // quantity, past the description and the price.
    if (g->GravarCelula(linha, 0, codigo.trimmed())) {
        g->setFocus();
        g->IrPara(linha, 3);
    }
}

// ---- products

QString TFCadastros::produtoAnterior() const
{
    // The data module remembers the code when an edit starts; without it,
    // the window's own note of the edit button.
    return DataModule1 && !DataModule1->ProdutoAnterior.isEmpty() ? DataModule1->ProdutoAnterior : m_produtoAnterior;
}

void TFCadastros::GravarProdutoClick()
{
    auto* t = dynamic_cast<db::Table*>(aba(Produtos).fonte->DataSet());
    if (!t) return;
    ui::ExecutarAcao([&] {
        GravarProduto(*t, produtoAnterior());
    }, [&] {
        // Another workstation changed the product's prices: nothing was
        // written; the clerk sees the stored row and types again.
        t->Cancel();
        t->Refresh();
    });
    aba(Produtos).fonte->Atualizar();
}

void TFCadastros::DBEReferenciaExit()
{
    db::Dataset* ds = aba(Produtos).fonte->DataSet();
    db::Database* banco = bancoDe(ds);
    if (!ds || !banco || !aba(Produtos).fonte->Editando()) return;
    db::Field& ref = ds->FieldByName(QStringLiteral("Referencia"));
    // The false at the end is the answer when the check itself fails: the reference is then left
    // as typed and no message about it appears.
    if (!ui::ExecutarAcao([&] {
        return ReferenciaUtilizada(*banco, ref.AsString(), ds->FieldByName(QStringLiteral("Produto")).AsString());
    }, false)) return;
    ui::ShowMessage(MensagemReferenciaUtilizada);
    // The reference is emptied as well as reported, so the row cannot be posted with the one
    // already in use unless it is typed again.
    ref.Clear();
    aba(Produtos).fonte->Atualizar();
    if (auto* e = Controle<QWidget>(QStringLiteral("DBEReferencia"))) e->setFocus();
}

// ---- keyboard

bool TFCadastros::eventFilter(QObject* o, QEvent* e)
{
    // The object name decides what applies to a control. Returning true swallows the event; false
    // lets the control handle it. The filter sees each event before the control does, which the
    // focus handlers below have to allow for.
    const QString nome = o->objectName();
    if (e->type() == QEvent::FocusIn) {
        // Called directly, not queued: the mask is in place before the control handles the focus,
        // and the old number is noted before anything is typed.
        if (nome == u"DBECGC") DBECGCEnter();
        if (nome == u"DBEForCGC") DBEForCGCEnter();
        if (nome == u"DBLCProdFornecedor") DBLCProdFornecedorEnter();
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        // Queued because the control has not yet processed its own loss of focus when the filter
        // runs. Called directly, the check would come too early, and a message box or setFocus()
        // would interfere with the move in progress.
        if (nome == u"DBEProduto") QMetaObject::invokeMethod(this, [this] { DBEProdutoExit(); }, Qt::QueuedConnection);
        if (nome == u"DBEPreco_Tabela")
            QMetaObject::invokeMethod(this, [this] { DBEPreco_TabelaExit(); }, Qt::QueuedConnection);
        if (nome == u"DBEForCGC")
            QMetaObject::invokeMethod(this, [this] { DBEForCGCExit(); }, Qt::QueuedConnection);
        if (nome == u"DBECGC") {
            // The check runs after Qt has settled the focus move.
            QMetaObject::invokeMethod(this, [this] { DBECGCExit(); }, Qt::QueuedConnection);
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const QString t = k->text();

    // The names identify the three grids that installed this filter, which is what makes the
    // unchecked cast to DBGrid valid.
    if (enter && (nome == u"DBGProdutosCliente" || nome == u"DBGPrevisaoVenda" || nome == u"DBGProdutoFornecedor")) {
        GradeEnter(static_cast<DBGrid*>(o));
        return true;
    }

    // Search boxes: Enter goes to the tab's grid.
    for (int i = 0; i < 9; ++i)
        if (o == aba(i).busca) {
            // Any other key is ordinary typing in the search box.
            if (!enter) return false;
            // Under the reference order nothing was searched while typing, so Enter starts the
            // query here. The focus stays in the box for the next reference.
            if (i == Produtos && aba(i).ordem && aba(i).ordem->text() == aba(i).ordens[2].first) {
                PesquisaReferencia(aba(i).busca->text());
                return true;
            }
            // In services Enter is consumed but the focus stays in the search box; the other tabs
            // move to the grid.
            if (i != Servicos) aba(i).grade->setFocus();
            return true;
        }

    if (nome == u"DBEdit61") {
        // Person type: only F or J, in either case, and Backspace.
        if (k->key() == Qt::Key_Backspace || enter || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
            || t.isEmpty())
            ;
        else if (t == u"F" || t == u"J")
            return false;
        else if (t == u"f" || t == u"j") {
            // Sends the capital to the same control. It passes through this filter again, now
            // matches "F" or "J" and is let through, so there is no endless round.
            QKeyEvent maiuscula(QEvent::KeyPress, k->key(), k->modifiers(), t.toUpper());
            QApplication::sendEvent(o, &maiuscula);
            return true;
        } else {
            return true;
        }
    }
    if (nome == u"DBEInscricao" && !t.isEmpty() && t.at(0).isLetter()) {
        // A single "i" in either case writes "ISENTO" straight into the field, and the letter
        // itself is swallowed. Outside an edit the letter is treated like any other.
        if (t.compare(QStringLiteral("I"), Qt::CaseInsensitive) == 0 && aba(Clientes).fonte->Editando()) {
            aba(Clientes).fonte->DataSet()->FieldByName(QStringLiteral("Inscricao")).SetAsString(QStringLiteral("ISENTO"));
            aba(Clientes).fonte->Atualizar();
            return true;
        }
        // Other small letters come back as capitals; the repeated key equals its upper case and
        // falls through. Digits do not enter this block.
        if (t != t.toUpper()) {
            QKeyEvent maiuscula(QEvent::KeyPress, k->key(), k->modifiers(), t.toUpper());
            QApplication::sendEvent(o, &maiuscula);
            return true;
        }
    }
    // The state of the billing address is a free edit, so capitals are forced key by key.
    if ((nome == u"DBEAG2") && !t.isEmpty() && t != t.toUpper()) {
        QKeyEvent maiuscula(QEvent::KeyPress, k->key(), k->modifiers(), t.toUpper());
        QApplication::sendEvent(o, &maiuscula);
        return true;
    }
    static const QStringList decimais = {"DBECusto", "DBEPreco_Tabela", "DBEMargem", "DBEGrosso", "DBEUCompra", "DBEUCusto"};
    // Only the point gets through this condition; a comma, including the one sent below, is left
    // to the control. So 12.5 is typed as 12,5 in the price fields.
    if (decimais.contains(nome) && (t == u"." || t == u",") && t != u",") {
        QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QStringLiteral(","));
        QApplication::sendEvent(o, &virgula);
        return true;
    }
    // From here on only Enter matters.
    if (!enter) return false;
    if (nome == u"DBECGC") {
        auto* basicas = Controle<QWidget>(QStringLiteral("TSBasicas"));
        // The next field depends on the inner page in view: the address on the basic page, the
        // limit on the others.
        const QString alvo = basicas && PageControl2->currentWidget() == basicas ? QStringLiteral("DBEEndereco")
                                                                               : QStringLiteral("DBELimite");
        if (auto* w = Controle<QWidget>(alvo)) w->setFocus();
        return true;
    }
    // Enter in either of these returns to the product code, closing the round through the fields.
    if (nome == u"DBEIdeal" || nome == u"DBEFrete") {
        if (auto* w = Controle<QWidget>(QStringLiteral("DBEProduto"))) w->setFocus();
        return true;
    }
    // While the list is open, Enter has to reach the combo box so that it takes the highlighted
    // item.
    if (auto* c = qobject_cast<QComboBox*>(o); c && c->view()->isVisible()) return false;
    if (campoDeDados(o)) {
        // Follows the window's Tab order, so a change in that order also changes the path of
        // Enter.
        focusNextChild();
        return true;
    }
    return false;
}

// ---- registry

namespace registrations {

// Makes the register windows known to the command registry. Until it has run, abrirJanela()
// answers with the unavailable message for the names registered here.
void RegistrarJanelas()
{
    comandos::RegistrarJanelaComOpcao(QStringLiteral("TFCadastros"), [](const QString& opcao) {
        // Created without a parent. The products option makes FormCreate() start on the products
        // tab; any other option starts on the clients.
        return new TFCadastros(nullptr, opcao == comandos::OpcaoProdutos);
    });
    RegistrarListagensCadastros();
    // The parameter windows receive the lookup function itself, so they obtain their datasets from
    // the same source as this window.
    RegistrarJanelasParametrosCadastros(DatasetCadastro);
    RegistrarTabelaPrecos();
}

}
