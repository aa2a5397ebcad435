/*
 * Lets the user find a service and hands back its code. The constructor adds search boxes and a
 * group filter to the base dialog, reads the titles and percentages of the price tables, and lays
 * out the grid from them. After that, each search or filter handler changes m_busca and calls
 * reabrir, which builds the SQL again and reloads grid and memo. The choice is copied to
 * m_resultado before the dialog is accepted, because done closes the query.
 */
#include "registrations/UServicos.h"

#include "core/UDataModule1.h"
#include "registrations/RegrasProdutos.h"
#include "registrations/UGrupos2.h"
#include "registrations/UFotoProduto.h"
#include "registrations/USuperGrupos2.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

std::function<std::optional<ui::Escolha>()> TFServicos::MostrarGrupos = [] { return ui::Perguntar<TFGrupos2>(); };
std::function<std::optional<ui::Escolha>()> TFServicos::MostrarSuperGrupos = [] {
    return ui::Perguntar<TFSuperGrupos2>();
};

namespace {
// Called twice by the constructor, for the query and for the m_banco reference. With a null
// argument DataModule1 must already exist.
db::Database& bancoServicos(db::Database* banco)
{
    if (banco) return *banco;
    return DataModule1->Ravavozov;
}

// Stacks a caption over a box of fixed width in pixels and appends the pair to the row; the
// caption becomes the box's buddy.
QLineEdit* caixa(QWidget* pai, QHBoxLayout* linha, const QString& rotulo, const QString& nome, int largura)
{
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* l = new QLabel(rotulo, pai);
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setFixedWidth(largura);
    l->setBuddy(e);
    col->addWidget(l);
    col->addWidget(e);
    linha->addLayout(col);
    return e;
}
}

TFServicos::TFServicos(db::Database* banco, QWidget* pai)
    : DialogoLocalizar(QStringLiteral("Localizar Serviços"), {}, pai), QServicos(bancoServicos(banco)),
      m_banco(bancoServicos(banco))
{
    setObjectName(QStringLiteral("FServicos"));
    // The cast is unchecked, so the base dialog has to keep a horizontal layout in its search row.
    auto* linha = static_cast<QHBoxLayout*>(LinhaBusca->layout());
    // Done before the new boxes bring labels of their own into LinhaBusca, while the only ones to
    // find are those the base put there.
    if (auto* r = LinhaBusca->findChild<QLabel*>()) r->setText(QStringLiteral("Descrição"));
    EReferencia = caixa(LinhaBusca, linha, QStringLiteral("Código"), QStringLiteral("EReferencia"), 90);
    EAuxiliar = caixa(LinhaBusca, linha, QStringLiteral("Referência"), QStringLiteral("EAuxiliar"), 110);
    EAplicacao = caixa(LinhaBusca, linha, QStringLiteral("Aplicação"), QStringLiteral("EAplicacao"), 150);
    auto* grupo = new QVBoxLayout;
    grupo->setSpacing(2);
    LGrupo = new QLabel(QStringLiteral("Grupo"), LinhaBusca);
    LGrupo->setObjectName(QStringLiteral("LGrupo"));
    auto* linhaGrupo = new QHBoxLayout;
    EGrupo = new QLineEdit(QStringLiteral("Todos"), LinhaBusca);
    EGrupo->setObjectName(QStringLiteral("EGrupo"));
    // The box only reports the filter; its text comes from the group button's handler.
    EGrupo->setReadOnly(true);
    EGrupo->setFixedWidth(160);
    EGrupo->setFocusPolicy(Qt::NoFocus);
    BBGrupo = new QToolButton(LinhaBusca);
    BBGrupo->setObjectName(QStringLiteral("BBGrupo"));
    BBGrupo->setText(QStringLiteral("..."));
    BBGrupo->setToolTip(QStringLiteral("Filtrar por grupo"));
    BBGrupo->setCheckable(true);
    SpeedButton2 = new QToolButton(LinhaBusca);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("G/S"));
    SpeedButton2->setToolTip(QStringLiteral("Alterar filtro"));
    linhaGrupo->addWidget(EGrupo);
    linhaGrupo->addWidget(BBGrupo);
    linhaGrupo->addWidget(SpeedButton2);
    grupo->addWidget(LGrupo);
    grupo->addLayout(linhaGrupo);
    linha->addLayout(grupo);

    // Enter in the description box is not connected here, as it arrives through the
    // ELocalizarEnter override.
    connect(EReferencia, &QLineEdit::returnPressed, this, [this] { BuscaEnter(localizar::CampoServico::Produto); });
    connect(EAuxiliar, &QLineEdit::returnPressed, this, [this] { BuscaEnter(localizar::CampoServico::Referencia); });
    connect(EAplicacao, &QLineEdit::returnPressed, this, [this] { BuscaEnter(localizar::CampoServico::Aplicacao); });
    connect(BBGrupo, &QToolButton::clicked, this, [this](bool b) { BBGrupoClick(b); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setFixedHeight(60);
    DBMemo1->setFocusPolicy(Qt::NoFocus);
    Corpo->addWidget(DBMemo1);

    PopupMenu1 = new QMenu(this);
    QAction* foto = PopupMenu1->addAction(QStringLiteral("Foto para o serviço"));
    foto->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    foto->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the dialog as well as to the menu, so that Ctrl+F works while the
    // menu is closed.
    addAction(foto);
    connect(foto, &QAction::triggered, this, [this] { FotoServicoClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    // Titles and percentages of the six price tables: a table without a
    // title has no column, and the description takes its room.
    QStringList titulos;
    ui::ExecutarAcao([&] {
        // One row carries both halves: columns 0 to 5 are the titles and 6 to 11 the percentages,
        // so for i = 2 the title comes from column 2 and its percentage from column 8. If no row
        // is read, the padding after this block gives six empty titles and the grid gets no
        // price-table columns.
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Titulo1, Titulo2, Titulo3, Titulo4, Titulo5, Titulo6, "
                                                                     "Percentual1, Percentual2, Percentual3, Percentual4, "
                                                                     "Percentual5, Percentual6 FROM TabelaPrecos"));
        if (q->next())
            for (int i = 0; i < 6; ++i) {
                titulos << q->value(i).toString().trimmed();
                m_percentual[i] = Exact::fromDouble(q->value(6 + i).toDouble());
            }
    });
    while (titulos.size() < 6) titulos << QString();
    int larguraDescricao = 250;
    QList<ui::ColunaGrade> precos;
    for (int i = 0; i < 6; ++i) {
        // With titles for tables 1 and 3 only, four are missing and the description grows to 250 +
        // 4 x 60 = 490.
        if (titulos[i].isEmpty()) larguraDescricao += 60;
        else precos << ui::ColunaGrade{QStringLiteral("Preco0%1").arg(i + 1), titulos[i], 70};
    }
    QList<ui::ColunaGrade> colunas = {{QStringLiteral("Produto"), QStringLiteral("Código"), 70},
                                                 {QStringLiteral("Descricao"), QStringLiteral("Descrição"), larguraDescricao},
                                                 {QStringLiteral("Grosso"), QStringLiteral("$ especial"), 75},
                                                 {QStringLiteral("Preco_Tabela"), QStringLiteral("$ padrão"), 75}};
    colunas << precos << ui::ColunaGrade{QStringLiteral("Garantia"), QStringLiteral("Tempo"), 50};

    QServicos.SetFieldType(QStringLiteral("Preco_Tabela"), db::FieldType::Money);
    QServicos.SetFieldType(QStringLiteral("Grosso"), db::FieldType::Money);
    // All six fields are created, even for a table without a title, because OnCalcFields fills all
    // six on each row.
    for (int i = 1; i <= 6; ++i) QServicos.AddCalculatedField(QStringLiteral("Preco0%1").arg(i), db::FieldType::Money);
    QServicos.OnCalcFields = [this](db::Dataset& d) {
        const Currency preco = d.FieldByName(QStringLiteral("Preco_Tabela")).AsCurrency();
        for (int i = 0; i < 6; ++i)
            d.FieldByName(QStringLiteral("Preco0%1").arg(i + 1))
                .SetAsCurrency(registrations::PrecoComPercentual(preco, m_percentual[i]));
    };
    // Keeps the memo on the application text of the row under the cursor.
    QServicos.AfterScroll = [this](db::Dataset&) { mostrarAplicacao(); };
    Grade(QServicos, colunas);
    resize(qMin(1000, DBGrid1->minimumWidth() + 20), 480);
    // Last, because it fills the grid and the memo made above.
    reabrir();
}

TFServicos::~TFServicos() = default;

// Turns m_busca into SQL and named parameters and runs it. The query is closed before its text
// changes. Grid and memo are refreshed even when the opening fails, so they do not go on showing
// the earlier result.
void TFServicos::reabrir()
{
    const localizar::Consulta c = localizar::ConsultaServicos(m_busca);
    QServicos.Close();
    QServicos.SetSQL(c.sql);
    for (auto i = c.parametros.cbegin(); i != c.parametros.cend(); ++i) QServicos.ParamByName(i.key(), i.value());
    ui::ExecutarAcao([&] {
        QServicos.Open();
    });
    RecarregarGrade();
    mostrarAplicacao();
}

// A closed or empty query clears the memo instead of leaving the text of an earlier row.
void TFServicos::mostrarAplicacao()
{
    DBMemo1->setPlainText(QServicos.Active() && !QServicos.IsEmpty()
                              ? QServicos.FieldByName(QStringLiteral("Aplicacao")).AsString()
                              : QString());
}

// The number of the enumerator picks both the box and the text it feeds, so the two arrays must
// follow the order of CampoServico. Only the box where Enter was pressed is read; conditions from
// earlier searches stay, and text typed in another box waits for its own Enter.
void TFServicos::BuscaEnter(localizar::CampoServico campo)
{
    QLineEdit* const caixas[] = {ELocalizar, EReferencia, EAuxiliar, EAplicacao};
    QString* const textos[] = {&m_busca.descricao, &m_busca.produto, &m_busca.referencia, &m_busca.aplicacao};
    const int i = int(campo);
    *textos[i] = caixas[i]->text();
    // An empty box drops its condition and keeps the order.
    if (!textos[i]->isEmpty()) m_busca.ordem = campo;
    reabrir();
    DBGrid1->setFocus();
}

// Both filters are cleared first, so at most one of them is set at a time. The caption of LGrupo
// is the state that tells group from supergroup, so its wording is part of the logic here and in
// SpeedButton2Click.
void TFServicos::BBGrupoClick(bool pressionado)
{
    // Needed when the call comes from code. setChecked does not emit clicked, so this handler is
    // not entered a second time.
    if (BBGrupo->isChecked() != pressionado) BBGrupo->setChecked(pressionado);
    m_busca.grupo.clear();
    m_busca.superGrupo.clear();
    if (pressionado && LGrupo->text() == u"Supergrupo") {
        const std::optional<ui::Escolha> escolha = MostrarSuperGrupos();
        const QString superGrupo = escolha ? escolha->codigo : QString();
        if (superGrupo.isEmpty()) {
            BBGrupo->setChecked(false);
            EGrupo->setText(QStringLiteral("Todos"));
            reabrir();
            return;
        }
        const QVariant d = DataModule1->TSuperGruposProdutos.Active()
                               ? DataModule1->TSuperGruposProdutos.Lookup(QStringLiteral("Grupo"), superGrupo,
                                                                           QStringLiteral("Descricao"))
                               : QVariant();
        // The code itself is shown when the supergroup has no description to be found or its table
        // is closed.
        EGrupo->setText(d.isValid() && !d.isNull() ? d.toString() : superGrupo);
        m_busca.superGrupo = superGrupo;
    } else if (pressionado) {
        const std::optional<ui::Escolha> escolha = MostrarGrupos();
        const QString grupo = escolha ? escolha->codigo : QString();
        if (grupo.isEmpty()) {
            // Nothing chosen: no filter, rather than a filter on no group.
            BBGrupo->setChecked(false);
            EGrupo->setText(QStringLiteral("Todos"));
            reabrir();
            return;
        }
        db::Dataset& g = DataModule1->TGrupos;
        // The name is read from the current row of TGrupos without a search, so the lookup must
        // leave that table on the group chosen.
        EGrupo->setText(g.Active() && !g.IsEmpty() ? g.FieldByName(QStringLiteral("Descricao")).AsString()
                                                   : grupo);
        m_busca.grupo = grupo;
    } else {
        EGrupo->setText(QStringLiteral("Todos"));
    }
    reabrir();
}

void TFServicos::SpeedButton2Click()
{
    EGrupo->setText(QStringLiteral("Todos"));
    // The caption changes before the call below, which releases the button, clears the filter and
    // reloads the list.
    LGrupo->setText(LGrupo->text() == u"Grupo" ? QStringLiteral("Supergrupo") : QStringLiteral("Grupo"));
    // A filter of the other kind no longer applies.
    BBGrupoClick(false);
}

void TFServicos::FotoServicoClick()
{
    if (!QServicos.Active() || QServicos.IsEmpty()) return;
    if (DataModule1) {
        // MostrarFoto is not given the code, so the data module's table is first placed on the
        // same service as this list.
        ui::AbrirSeFechado(DataModule1->TServicos);
        DataModule1->TServicos.Locate(QStringLiteral("Produto"), QServicos.FieldByName(QStringLiteral("Produto")).AsString());
    }
    registrations::MostrarFoto(QStringLiteral("Servico"));
}

// On an empty list m_resultado stays as it was.
void TFServicos::escolher()
{
    if (QServicos.Active() && !QServicos.IsEmpty())
        m_resultado = ui::Escolha{QServicos.FieldByName(QStringLiteral("Produto")).AsString()};
}

void TFServicos::DBGrid1DblClick()
{
    escolher();
    accept();
}

void TFServicos::DBGrid1Enter()
{
    escolher();
    accept();
}

// Qt brings both accept and reject through here, so the query is closed whichever way the dialog
// ends.
void TFServicos::done(int r)
{
    QServicos.Close();
    DialogoLocalizar::done(r);
}
