/*
 * Closes a client's pending order lines. The lines are in QEstoque and the receipts in QCAR, while
 * Estado holds the listed keys, the total and any partial choice. Dataset events pass edits to
 * Estado and to the sales rules, and reabrirLinhas rebuilds Estado when the filter changes.
 * Closing, checkout, sending to sales and issuing the note first save open edits through
 * gravarRecebimento, then call the sales functions, with atualizarAposRecusa as the fallback that
 * reloads the window. closeEvent saves once more and gives marked lines back.
 */
#include "sales/UPendencias.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/JanelasAbertas.h"
#include "core/Perfil.h"
#include "core/ImpressaoTexto.h"
#include "core/AjustesInstalacao.h"
#include "sales/NotaPendencia.h"
#include "core/UDataModule1.h"
#include "core/USenha.h"
#include "platform/db/NamedConnections.h"
#include "platform/format/Formato.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "sales/UFaturamento.h"
#include "sales/TabelasVendas.h"
#include "sales/USelecaoRecebimento.h"
#include "sales/UVendas2.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

// No value means the dialog was left without being carried out, which is different from a result
// that happens to be empty. SBVendasClick sends nothing in the first case.
std::function<std::optional<QString>(db::Database&)> TFPendencias::EscolherRecebimento = [](db::Database& banco) {
    TFSelecaoRecebimento d(banco);
    d.exec();
    return d.Executado ? std::optional<QString>(d.Resultado) : std::nullopt;
};
// A replaceable source of the current day. The rules, due dates and documents of this window take
// the day from here, so replacing it moves them together.
std::function<QDate()> TFPendencias::Hoje = [] { return QDate::currentDate(); };

std::function<QString()> TFPendencias::PortaNF = [] { return config::Instalacao().ImpressoraDOS; };
// Left empty here. SBNFClick tests it before numbering under profile 15, so that no number is used
// up for a note that cannot be printed.
std::function<void(TFPendencias&, const sales::DadosNF14P&)> TFPendencias::ImprimirNF14P;
namespace {

// The lines grid: lines of code "5" in red.
class ModeloLinhasPendentes : public ui::ModeloEdicao {
public:
    using ui::ModeloEdicao::ModeloEdicao;
    // Each cell looks up "Faturado" in its own row, so the whole line turns red and not just one
    // cell. The column is hidden in the grid but must stay in the model for this to work. Other
    // roles, and lines with another code, go to the base model.
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel == Qt::ForegroundRole && i.isValid()) {
            const int c = coluna(QStringLiteral("Faturado"));
            if (c >= 0 && ui::ModeloEdicao::data(index(i.row(), c), Qt::DisplayRole).toString() == u"5")
                return QColor(Qt::red);
        }
        return ui::ModeloEdicao::data(i, papel);
    }
};

QToolButton* botaoPendencia(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    return b;
}

}

// The order of the steps matters. TFaturadores is opened before QCAR takes its lookup field from
// it, the event handlers are in place before the rows can be edited, and reabrirLinhas comes last
// because it writes to ETotal and clears the selection of DBGEstoque, both created by montar.
TFPendencias::TFPendencias(db::Database& banco, const QString& cliente, QWidget* pai)
    : QWidget(pai),
      QEstoque(banco, QStringLiteral("Estoque")),
      QCAR(banco, QStringLiteral("CARPendencias")),
      TFaturadores(banco, QStringLiteral("Cad_Faturadores")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FPendencias"));
    setWindowTitle(QStringLiteral("Fechar pendência"));
    Estado.Cliente = cliente;
    Cliente = sales::LerClientePendencia(banco, cliente);

    TFaturadores.SetIndexFieldNames(QStringLiteral("Faturador"));
    TFaturadores.Open();
    QCAR.AddLookupField(QStringLiteral("TpRecebimento"), db::FieldType::Text, QStringLiteral("Tipo"), TFaturadores,
                        QStringLiteral("Faturador"), QStringLiteral("Descricao"));
    QCAR.SetIndexFieldNames(QStringLiteral("Chave2"));
    // Limits the receipts to this client's rows under the key used for pending receipts, so other
    // receipts of the client are not listed.
    QCAR.SetFilter({{QStringLiteral("Chave"), db::Op::Eq, sales::ChaveRecebimentoPendencia},
                    {QStringLiteral("Cliente"), db::Op::Eq, cliente}});
    QEstoque.SetIndexFieldNames(QStringLiteral("Data;Chave1"));
    QEstoque.SetFilter(sales::CondicoesPendencia(Filtro()));
    eventos();
    QEstoque.Open();
    // An order line's price: no sign.
    QEstoque.FieldByName(QStringLiteral("Preco")).RestringirDominio(formato::Dinheiro(4));
    QCAR.Open();
    // Typing a product code fills in its description. An unknown code only brings up the message
    // here: the code stays as typed and the description is not touched.
    QEstoque.FieldByName(QStringLiteral("Produto")).OnChange = [this](db::Field& f) {
        const std::optional<QString> d = sales::DescricaoProduto(m_banco, f.AsString());
        if (!d) {
            ui::ShowMessage(sales::msgpendencia::ProdutoNaoCadastrado);
            return;
        }
        f.DataSet().FieldByName(QStringLiteral("Descricao")).SetAsString(*d);
    };
    montar();
    reabrirLinhas();
}

TFPendencias::~TFPendencias()
{
    // The datasets are members, so they are destroyed before QWidget deletes the child grids and
    // models. Detaching the models first keeps the grids from reading rows through datasets that
    // no longer exist.
    DBGEstoque->setModel(nullptr);
    DBGCAReceber->setModel(nullptr);
}

sales::FiltroPendencia TFPendencias::Filtro() const
{
    sales::FiltroPendencia f{Estado.Cliente, {}, {}};
    // The constructor calls this before montar has created SBFiltrar, hence the null test. Without
    // the filter pressed both dates stay empty and the period does not limit the lines.
    if (SBFiltrar && SBFiltrar->isChecked()) {
        f.inicio = DTPInicio->date();
        f.fim = DTPFinal->date();
    }
    // Set by imprimirNotaB; from then on every filter built here, including the one used on
    // closing, asks for the marked lines only.
    f.soMarcadas = m_soMarcadas;
    return f;
}

void TFPendencias::montar()
{
    // Used here only for the tooltip of the "NF" button; SBNFClick reads the profile again when it
    // runs.
    const int perfilNF = perfil::NumeroArmazenado();
    ENome = new QLineEdit(Cliente.nome, this);
    ENome->setObjectName(QStringLiteral("ENome"));
    ETipo = new QLineEdit(Cliente.tipo, this);
    ETipo->setObjectName(QStringLiteral("ETipo"));
    // The client's row is only shown here: changing it belongs to the register.
    for (QLineEdit* e : {ENome, ETipo}) e->setReadOnly(true);
    ETipo->setMaximumWidth(40);

    SBEncerrar = botaoPendencia(this, "SBEncerrar", QStringLiteral("Encerrar"), QStringLiteral("Encerrar pendência"));
    SBPendenciaParcial = botaoPendencia(this, "SBPendenciaParcial", QStringLiteral("Parcial"),
                                        QStringLiteral("Totalizar pendência parcial"));
    SBDesconto = botaoPendencia(this, "SBDesconto", QStringLiteral("Desconto"), QStringLiteral("Efetuar desconto"));
    SBNumerarNF = botaoPendencia(this, "SBNumerarNF", QStringLiteral("Numerar"), QStringLiteral("Numerar documento"));
    SBNF = botaoPendencia(this, "SBNF", QStringLiteral("NF"),
                          perfilNF == 25 ? QStringLiteral("Enviar para vendas") : QStringLiteral("Emitir NF"));
    SBCheckout = botaoPendencia(this, "SBCheckout", QStringLiteral("Checkout"), QStringLiteral("Enviar para checkout"));
    SBVendas = botaoPendencia(this, "SBVendas", QStringLiteral("Vendas"), QStringLiteral("Enviar para vendas"));
    connect(SBEncerrar, &QToolButton::clicked, this, &TFPendencias::SBEncerrarClick);
    connect(SBPendenciaParcial, &QToolButton::clicked, this, &TFPendencias::SBPendenciaParcialClick);
    connect(SBNumerarNF, &QToolButton::clicked, this, &TFPendencias::SBNumerarNFClick);
    connect(SBNF, &QToolButton::clicked, this, &TFPendencias::SBNFClick);
    connect(SBCheckout, &QToolButton::clicked, this, &TFPendencias::SBCheckoutClick);
    connect(SBVendas, &QToolButton::clicked, this, &TFPendencias::SBVendasClick);

    EDocumento = new QLineEdit(this);
    EDocumento->setObjectName(QStringLiteral("EDocumento"));
    EDocumento->setMaxLength(10);
    // Shows its longest number whole, however narrow the window.
    EDocumento->setMinimumWidth(EDocumento->fontMetrics().horizontalAdvance(QString(10, u'0')) + 14);
    EPedido = new QLineEdit(this);
    EPedido->setObjectName(QStringLiteral("EPedido"));
    ETotal = new QLabel(this);
    ETotal->setObjectName(QStringLiteral("ETotal"));
    QFont f = ETotal->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    ETotal->setFont(f);
    ETotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ETotal->setMinimumWidth(140);

    m_modeloCAR = new ui::ModeloEdicao(QCAR,
                                       {{QStringLiteral("Dias"), QStringLiteral("Dias"), 50},
                                        {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                                        {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 90},
                                        {QStringLiteral("Banco"), QStringLiteral("Banco"), 60},
                                        {QStringLiteral("Agencia"), QStringLiteral("Agencia"), 60},
                                        {QStringLiteral("Cheque"), QStringLiteral("Cheque"), 80},
                                        {QStringLiteral("Tipo"), QStringLiteral("Cód."), 40},
                                        {QStringLiteral("TpRecebimento"), QStringLiteral("Tipo"), 140, true},
                                        {QStringLiteral("Valor"), QStringLiteral("Valor"), 90}},
                                       false, this);
    DBGCAReceber = new ui::GradeEdicao(*m_modeloCAR, this);
    DBGCAReceber->setObjectName(QStringLiteral("DBGCAReceber"));
    // The navigator works on the receipts only. Order lines are added and posted through their own
    // grid.
    DBNavigator1 = new ui::Navegador(QCAR, *DBGCAReceber,
                                     {ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir, ui::AcaoNavegador::Editar,
                                      ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    // Leaving Documento with days fills the due date; leaving Vencimento with a date fills the days.
    DBGCAReceber->AntesDeSair = [this](const QModelIndex& de, const QModelIndex&) {
        // In browse state nothing is being edited, so merely moving through the cells must not
        // change the row. The function returns true on every path, so the move itself is never
        // held back.
        if (QCAR.state() == db::State::Browse || !de.isValid()) return true;
        const QString campo = m_modeloCAR->colunas().value(de.column()).campo;
        const QDate hoje = Hoje();
        // Worked from Hoje(): on 10 March, 30 days give a due date of 9 April, and in the other
        // direction a due date of 15 March gives 5 days. Zero or empty days leave the due date
        // alone, and a fraction of a day is cut off.
        if (campo == u"Documento" && QCAR.FieldByName(QStringLiteral("Dias")).AsFloat() > 0)
            QCAR.FieldByName(QStringLiteral("Vencimento"))
                .SetAsDateTime(hoje.addDays(qint64(QCAR.FieldByName(QStringLiteral("Dias")).AsFloat())).startOfDay());
        else if (campo == u"Vencimento" && !QCAR.FieldByName(QStringLiteral("Vencimento")).IsNull())
            QCAR.FieldByName(QStringLiteral("Dias")).SetAsFloat(double(hoje.daysTo(QCAR.FieldByName(QStringLiteral("Vencimento")).AsDate())));
        return true;
    };
    // Enter past Valor: the next receipt when the due date is filled, else the first column.
    DBGCAReceber->FimDaLinha = [this](int) {
        if (QCAR.FieldByName(QStringLiteral("Vencimento")).IsNull()) {
            DBGCAReceber->setCurrentIndex(m_modeloCAR->index(m_modeloCAR->linhaAtual(), 0));
            return false;
        }
        return true;
    };

    m_modeloLinhas = new ModeloLinhasPendentes(QEstoque,
                                               // The owning key is the rules' ("PENDE"), not typed.
                                               {{QStringLiteral("Chave1"), QStringLiteral("Chave"), 60, true},
                                                {QStringLiteral("Data"), QStringLiteral("Data"), 85},
                                                {QStringLiteral("Produto"), QStringLiteral("Produto"), 90},
                                                {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 250, true},
                                                {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 80},
                                                {QStringLiteral("Preco"), QStringLiteral("Preço"), 90},
                                                {QStringLiteral("Faturado"), QStringLiteral("Faturado"), 0, true},
                                                {QStringLiteral("Chave2"), QStringLiteral("Chave2"), 0, true}},
                                               // A line is added on the blank line (or with Insert) and
                                               // posted, with the line rules, as the cursor leaves it.
                                               ui::ComportamentoEdicao{false, true, true, -1}, this);
    DBGEstoque = new ui::GradeEdicao(*m_modeloLinhas, this);
    DBGEstoque->setObjectName(QStringLiteral("DBGEstoque"));
    DBGEstoque->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGEstoque->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both columns are hidden but still needed: the model reads "Faturado" for the red lines and
    // LinhasSelecionadas reads "Chave2" for the keys.
    DBGEstoque->setColumnHidden(m_modeloLinhas->coluna(QStringLiteral("Faturado")), true);
    DBGEstoque->setColumnHidden(m_modeloLinhas->coluna(QStringLiteral("Chave2")), true);
    DBGEstoque->UltimaEnter = m_modeloLinhas->coluna(QStringLiteral("Preco"));
    DBGEstoque->EnterPulaLeitura = true;   // Data, Produto, Quantidade, Preço
    // Leaving the grid posts the line being typed: the total and the
    // database follow it at once, not only when the order is closed.
    connect(DBGEstoque, &ui::GradeEdicao::saiu, this, [this] {
        // Queued so that the post runs after the focus change is over, because the line rules may
        // open a message box. The call is dropped if the window is destroyed before it runs.
        QMetaObject::invokeMethod(this, [this] { gravarLinha(); }, Qt::QueuedConnection);
    });

    DTPInicio = new QDateEdit(Hoje(), this);
    DTPInicio->setObjectName(QStringLiteral("DTPInicio"));
    DTPFinal = new QDateEdit(Hoje(), this);
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    for (QDateEdit* d : {DTPInicio, DTPFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // With the filter off, changing a date reloads nothing; the dates are picked up when
            // the button is pressed.
            if (SBFiltrar->isChecked()) SBFiltrarClick();
        });
    }
    SBFiltrar = new QToolButton(this);
    SBFiltrar->setObjectName(QStringLiteral("SBFiltrar"));
    SBFiltrar->setText(QStringLiteral("Filtrar pendência por período"));
    SBFiltrar->setCheckable(true);
    // Runs on both pressing and releasing, so switching the filter off brings back the lines
    // outside the period.
    connect(SBFiltrar, &QToolButton::toggled, this, &TFPendencias::SBFiltrarClick);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    topo->addWidget(ENome, 1);
    topo->addWidget(new QLabel(QStringLiteral("Tipo"), this));
    topo->addWidget(ETipo);
    auto* botoes = new QHBoxLayout;
    for (QToolButton* b : {SBEncerrar, SBPendenciaParcial, SBDesconto, SBNumerarNF, SBNF, SBCheckout, SBVendas})
        botoes->addWidget(b);
    botoes->addSpacing(12);
    botoes->addWidget(new QLabel(QStringLiteral("NF"), this));
    botoes->addWidget(EDocumento);
    botoes->addWidget(new QLabel(QStringLiteral("Pedido"), this));
    botoes->addWidget(EPedido);
    botoes->addStretch(1);
    botoes->addWidget(ETotal);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(DTPInicio);
    rodape->addWidget(DTPFinal);
    rodape->addWidget(SBFiltrar);
    rodape->addStretch(1);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    l->addLayout(topo);
    l->addLayout(botoes);
    l->addWidget(DBNavigator1);
    l->addWidget(DBGCAReceber, 2);
    l->addWidget(DBGEstoque, 3);
    l->addLayout(rodape);
    resize(788, 493);
}

void TFPendencias::eventos()
{
    // AfterEdit gives Estado the quantity and price the line has on entering edit; AfterCancel or
    // AfterPost then tells it how the edit ended. This keeps the total in step without reading all
    // the lines again.
    QEstoque.AfterEdit = [this](db::Dataset& ds) {
        Estado.AoEditar(ds.FieldByName(QStringLiteral("Quantidade")).AsFloat(), ds.FieldByName(QStringLiteral("Preco")).AsCurrency());
    };
    QEstoque.AfterCancel = [this](db::Dataset&) { Estado.AoCancelar(); };
    QEstoque.BeforePost = [this](db::Dataset& ds) {
        // An empty text means the line may be posted. Otherwise the reason is shown first and
        // db::Abort then stops the post, leaving the line in edit.
        const QString m = sales::RegrasLinhaPendente(ds, Estado.Cliente, UsuarioLogado(), Hoje());
        if (!m.isEmpty()) {
            ui::ShowMessage(m);
            throw db::Abort{};
        }
    };
    QEstoque.AfterPost = [this](db::Dataset& ds) {
        // A line typed here is one the clerk sees (and one a partial closing takes).
        Estado.AoGravar(ds.FieldByName(QStringLiteral("Chave2")).AsInteger(), ds.FieldByName(QStringLiteral("Quantidade")).AsFloat(),
                        ds.FieldByName(QStringLiteral("Preco")).AsCurrency());
        MostrarTotal();
    };
    // Done before the delete because the key, quantity and price of the line can still be read
    // from the current row. When Estado refuses, db::Abort keeps the line and the total shown
    // stays as it was.
    QEstoque.BeforeDelete = [this](db::Dataset& ds) {
        if (!Estado.AoExcluir(ds.FieldByName(QStringLiteral("Chave2")).AsInteger(), ds.FieldByName(QStringLiteral("Quantidade")).AsFloat(),
                              ds.FieldByName(QStringLiteral("Preco")).AsCurrency()))
            throw db::Abort{};
        MostrarTotal();
    };
    // A receipt needs the document number, so none can be started while EDocumento is blank;
    // spaces alone count as blank. The same text goes to the receipt rules when the row is posted.
    QCAR.BeforeInsert = [this](db::Dataset&) {
        if (EDocumento->text().trimmed().isEmpty()) {
            ui::ShowMessage(sales::msgpendencia::DocumentoNaoDeterminado);
            throw db::Abort{};
        }
    };
    QCAR.BeforePost = [this](db::Dataset& ds) { sales::RegrasRecebimentoPendencia(ds, Estado.Cliente, EDocumento->text()); };
}

void TFPendencias::MostrarTotal() { ETotal->setText(formato::Format(QStringLiteral("%m"), {QVariant::fromValue(Estado.TotalPendencia)})); }

// Lists the lines again and starts Estado afresh from the database. The grid and the total use the
// same Filtro, so they cover the same lines. A partial choice and the selection are dropped, since
// they may refer to lines that are no longer listed.
void TFPendencias::reabrirLinhas()
{
    QEstoque.SetFilter(sales::CondicoesPendencia(Filtro()));
    const sales::LinhasPendentes l = sales::LerLinhasPendentes(m_banco, Filtro());
    Estado.Linhas = l.linhas;
    Estado.TotalPendencia = l.total;
    Estado.Parcial = false;
    Estado.Parciais.clear();
    DBGEstoque->clearSelection();
    MostrarTotal();
}

void TFPendencias::SBFiltrarClick()
{
    // Goes through ExecutarAcao because the reload reads the database and this is called straight
    // from widget signals.
    ui::ExecutarAcao([&] {
        reabrirLinhas();
    });
}

// Returns the keys of the selected rows in grid order. Qt promises no order for selectedRows,
// hence the sort: rows picked as 4 then 1 come back as 1, 4. A row without a numeric key, such as
// the blank one for typing, is left out.
QList<qint64> TFPendencias::LinhasSelecionadas() const
{
    QList<qint64> r;
    const int c = m_modeloLinhas->coluna(QStringLiteral("Chave2"));
    QList<int> linhas;
    for (const QModelIndex& i : DBGEstoque->selectionModel()->selectedRows()) linhas << i.row();
    std::sort(linhas.begin(), linhas.end());
    for (int l : linhas) {
        bool ok = false;
        const qint64 k = m_modeloLinhas->data(m_modeloLinhas->index(l, c), Qt::DisplayRole).toString().toLongLong(&ok);
        if (ok) r << k;
    }
    return r;
}

// These are the lines Estado holds for the action, not the ones highlighted at the moment. A
// selection in the grid counts here only after SBPendenciaParcialClick has handed it over.
QList<qint64> TFPendencias::LinhasDaAcao() const { return Estado.LinhasDaAcao(); }

// Given to ExecutarAcao as the fallback of the actions that write. Both datasets are read again
// before reabrirLinhas, so the rows, the keys in Estado and the total all come from what is stored
// now.
void TFPendencias::atualizarAposRecusa()
{
    QEstoque.Refresh();
    QCAR.Refresh();
    reabrirLinhas();
}

// Turns the selected lines into a partial closing: Estado receives their keys and their sum, and
// the total shown becomes that of the selection. Quantity and price come from the stored rows, so
// a value still being typed is not counted.
void TFPendencias::SBPendenciaParcialClick()
{
    ui::ExecutarAcao([&] {
        const QList<qint64> sel = LinhasSelecionadas();
        QList<std::pair<double, Currency>> linhas;
        for (qint64 k : sel) {
            db::sql::Statement st = db::sql::exec(m_banco, QStringLiteral("SELECT Quantidade, Preco FROM Estoque WHERE Chave2 = ?"), {k});
            // The price goes from the database to Currency as a whole raw number, never through a
            // double, so no cents are lost to rounding. Only the quantity is a double.
            if (st->next())
                linhas.append({st->value(0).toDouble(),
                               Currency::fromRaw(db::sql::fromDb(m_banco.backend(), db::FieldType::Money, st->value(1)).toLongLong())});
        }
        Estado.TotalizarParcial(sel, sales::EstadoPendencia::Somar(linhas));
        MostrarTotal();
    });
}

// Posts the order line being typed. The call arrives queued, so another action may have posted the
// line already; browse state or a closed dataset then ends it here.
void TFPendencias::gravarLinha()
{
    if (QEstoque.state() == db::State::Browse || !QEstoque.Active()) return;
    // The text still in the cell editor must reach the dataset first. If it is not accepted,
    // nothing is posted and the line stays as it is.
    if (!DBGEstoque->ConfirmarEdicao()) return;
    ui::ExecutarAcao([&] {
        // A new line nothing was typed into is dropped, not refused.
        if (QEstoque.state() == db::State::Insert && !QEstoque.Modified()) QEstoque.Cancel();
        else QEstoque.Post();
    }, [this] { atualizarAposRecusa(); });
}

// Saves what is open in both grids before an action reads the database, as the sales functions see
// stored rows and not text being typed. False means a post was refused, and callers then stop
// without changing anything further.
bool TFPendencias::gravarRecebimento()
{
    DBGCAReceber->ConfirmarEdicao();
    // A receipt row that was opened but never filled in is dropped; posting it would store an
    // empty receipt or hold up the action.
    if (QCAR.state() == db::State::Insert && !QCAR.Modified()) QCAR.Cancel();
    else if (QCAR.state() != db::State::Browse && !QCAR.Post()) return false;
    if (QEstoque.state() != db::State::Browse && !QEstoque.Post()) return false;
    return true;
}

void TFPendencias::SBEncerrarClick()
{
    // Estado must know a closing is under way for as long as this method runs, the questions and
    // close() included. The destructor of Fim clears the flag on every way out, early returns and
    // exceptions alike.
    Estado.Fechando = true;
    struct Fim {
        sales::EstadoPendencia& e;
        ~Fim() { e.Fechando = false; }
    } fim{Estado};
    // Asked only when no note was numbered in this window. Any answer other than yes leaves
    // everything as it was, and the confirmation that follows is asked in both cases.
    if (!Estado.NFImpressa
        && ui::MessageDlg(sales::msgpendencia::NFNaoImpressa, ui::TipoMensagem::Aviso, {ui::Botao::Sim, ui::Botao::Nao})
               != ui::Botao::Sim)
        return;
    if (!ui::Confirmar(sales::msgpendencia::DesejaEncerrar)) return;
    ui::ExecutarAcao(
        [&] {
            if (!gravarRecebimento()) return;
            // The total shown goes along with the keys, and a result that is not ok carries the
            // message for the user; the window then stays open.
            const sales::ResultadoPendencia r =
                sales::EncerrarPendencia(m_banco, Cliente, LinhasDaAcao(), Estado.TotalPendencia, Hoje());
            if (!r.ok) {
                ui::ShowMessage(r.mensagem);
                return;
            }
            QEstoque.Refresh();
            QCAR.Refresh();
            // This passes through closeEvent, so gravarRecebimento and the return of marked lines
            // still run after the order has been closed.
            close();
        },
        [this] { atualizarAposRecusa(); });
}

// Sends the lines to checkout and, unlike closing or sending to sales, keeps the window open. The
// list is therefore rebuilt, which also ends any partial choice.
void TFPendencias::SBCheckoutClick()
{
    ui::ExecutarAcao(
        [&] {
            if (!gravarRecebimento()) return;
            // Kept in a local because reabrirLinhas resets the keys in Estado further down.
            const QList<qint64> linhas = LinhasDaAcao();
            const sales::ResultadoPendencia r = sales::EnviarParaCheckout(m_banco, linhas, Hoje());
            if (!r.ok) return;
            Estado.ExclusaoPermitida = !linhas.isEmpty();
            QEstoque.Refresh();
            reabrirLinhas();
            ui::ShowMessage(sales::msgpendencia::Sucesso);
        },
        [this] { atualizarAposRecusa(); });
}

// Turns the pending lines into a sale. Everything that can be given up, such as the open freight
// window or the choice of receipt type, is settled before EnviarParaVendas writes, so leaving at
// any of these points sends nothing.
void TFPendencias::SBVendasClick()
{
    ui::ExecutarAcao(
        [&] {
            if (!gravarRecebimento()) return;
            // An open freight document window closes through its own closing
            // step; one editing a document keeps it, and nothing is sent.
            if (QWidget* vendas = janelas::Aberta(QStringLiteral("TFVendas2"))) {
                // Inside the MDI area the window is wrapped in a QMdiSubWindow. Closing the
                // wrapper asks the inner window as well and removes the frame along with it; a
                // window outside the area is closed directly.
                QWidget* janela = vendas->parentWidget() && qobject_cast<QMdiSubWindow*>(vendas->parentWidget())
                                      ? vendas->parentWidget()
                                      : vendas;
                // close() returns false when the window ignored its close event.
                if (!janela->close()) {
                    ui::ShowMessage(sales::msgpendencia::ConhecimentoEmEdicao);
                    return;
                }
            }
            sales::EnvioVendas e;
            e.cliente = Cliente;
            e.linhas = LinhasDaAcao();
            e.parcial = Estado.Parcial;
            e.totalPendencia = Estado.TotalPendencia;
            e.login = UsuarioLogado();
            // The date comes from Hoje and only the time from the clock, so the sale carries the
            // same day as the rest of this window.
            e.agora = QDateTime(Hoje(), QTime::currentTime());
            e.cfop1 = config::Instalacao().CFOP1;
            e.cfop2 = config::Instalacao().CFOP2;
            if (ui::MessageDlg(sales::msgpendencia::SelecionarRecebimento, ui::TipoMensagem::Confirmacao,
                               {ui::Botao::Sim, ui::Botao::Nao})
                == ui::Botao::Sim) {
                const std::optional<QString> escolhido = EscolherRecebimento(m_banco);
                // Leaving the choice without a result gives up the whole sending. Answering no to
                // the question is different: the sale goes on with the client's own term.
                if (!escolhido) return;
                e.tpRecebimento = *escolhido;
            } else {
                e.tpRecebimento = Cliente.prazo;
            }
            sales::ResultadoPendencia r;
            {
                // The inner block ends the wait cursor before the messages below are shown.
                ui::CursorEspera espera;
                r = sales::EnviarParaVendas(m_banco, e);
            }
            if (!r.aviso.isEmpty()) ui::ShowMessage(r.aviso);
            ui::ShowMessage(sales::msgpendencia::VendaCriada + r.chave);
            close();
        },
        [this] { atualizarAposRecusa(); });
}

// Fetches a document number and puts it in EDocumento, where the receipts need it. Nothing is
// printed and NFImpressa is not set, so SBEncerrarClick still asks about the missing note.
void TFPendencias::SBNumerarNFClick()
{
    ui::ExecutarAcao([&] {
        db::Database* banco2 = nullptr;
        // The second company's database takes part only for clients of type "T", and only when its
        // connection is configured; otherwise the pointer stays null.
        if (Cliente.tipo == u"T" && bd::Conexoes().configured(bd::ConexaoEmpresa2)) banco2 = &bd::BancoNomeado(bd::ConexaoEmpresa2);
        const sales::ResultadoPendencia r = sales::NumerarDocumento(m_banco, banco2, Cliente.tipo);
        if (!r.ok) {
            ui::ShowMessage(r.mensagem);
            return;
        }
        EDocumento->setText(r.chave);
    });
}

// Numbers the note and prints it in the layout of the stored profile: 7, 14 or 15. The order is to
// save, check the printout is available, ask the questions, number and only then print, so
// whatever can stop the note comes before a number is used.
void TFPendencias::SBNFClick()
{
    ui::ExecutarAcao(
        [&] {
            if (!gravarRecebimento()) return;
            const int perfil = perfil::NumeroArmazenado();
            // A printout that cannot run numbers nothing: the layout of 15
            // lives in the fiscal windows.
            if (perfil == 15 && !ImprimirNF14P) {
                ui::ShowMessage(comandos::MensagemIndisponivel);
                return;
            }
            // Layout B's questions change nothing stored: asked before the numbering.
            bool iss = false, parcial = false;
            if (perfil == 14) {
                iss = ui::MessageDlg(sales::msgpendencia::IncluirISS, ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao})
                      == ui::Botao::Sim;
                // With nothing selected there is no part to print, so the question is skipped and
                // the note covers the lines of the action.
                if (!LinhasSelecionadas().isEmpty())
                    parcial = ui::MessageDlg(sales::msgpendencia::FechamentoParcial, ui::TipoMensagem::Confirmacao,
                                             {ui::Botao::Sim, ui::Botao::Nao})
                              == ui::Botao::Sim;
            }
            db::Database* banco2 = nullptr;
            if (perfil == 14 && Cliente.tipo == u"T" && bd::Conexoes().configured(bd::ConexaoEmpresa2))
                banco2 = &bd::BancoNomeado(bd::ConexaoEmpresa2);
            // Numbered only while the lines it prints are still pending as shown.
            const QList<qint64> linhasNota = parcial ? LinhasSelecionadas() : LinhasDaAcao();
            // The total in the window belongs to all the lines of the action, not to a selection
            // made just now. A partial note therefore checks its lines without a total.
            const Currency totalNota = parcial ? Currency() : Estado.TotalPendencia;
            const sales::NumeracaoNota n =
                sales::NumerarNota(m_banco, banco2, perfil, Cliente.tipo, EDocumento->text(), [&] {
                    sales::ConferirPendencia(m_banco, linhasNota,
                                             parcial ? std::nullopt : std::optional<Currency>(totalNota));
                });
            if (!n.ok) {
                ui::ShowMessage(n.mensagem);
                return;
            }
            EDocumento->setText(n.documento);
            // Tells SBEncerrarClick to skip its warning about the note.
            Estado.NFImpressa = true;
            // A profile other than 7, 14 or 15 gets its number and prints nothing.
            if (perfil == 7) {
                sales::DadosNotaA d;
                d.documento = n.documento;
                d.selo = n.selo;
                d.hoje = Hoje();
                // Client and receipts are read from the database at this point, after
                // gravarRecebimento has stored the receipt being typed.
                d.cliente = sales::LerClienteNota(m_banco, Cliente.codigo);
                d.recebimentos = sales::LerRecebimentosNota(m_banco, Cliente.codigo);
                {
                    ui::CursorEspera espera;
                    d.linhas = sales::LerLinhasNota(m_banco, LinhasDaAcao());
                }
                // A failed printout leaves the numbers advanced: a number is never given twice.
                ImprimirTexto(PortaNF(), TabelaAcentos::Pares16, [&](ImpressaoTexto& t) { sales::LayoutNotaA(t, d); });
            } else if (perfil == 14) {
                imprimirNotaB(n, iss, parcial);
            } else if (perfil == 15) {
                sales::DadosNF14P d;
                d.documento = n.documento;
                d.selo = QStringLiteral("AA-") + n.selo;
                d.recebimentos = sales::LerRecebimentosNota(m_banco, Cliente.codigo);
                for (const sales::LinhaNota& l : sales::LerLinhasNota(m_banco, Estado.Linhas)) {
                    // Every line sets one of the two flags, and both can end up set: lines with
                    // ICMS of 18 and 0 give a note with the normal and the substitution CFOP.
                    if (l.icms > 0) d.cfopNormal = true;
                    else d.cfopSubstituicao = true;
                }
                ImprimirNF14P(*this, d);
            }
        },
        [this] { atualizarAposRecusa(); });
}

void TFPendencias::imprimirNotaB(const sales::NumeracaoNota& n, bool iss, bool parcial)
{
    // The lines printed are marked "P" and the window lists only them;
    // "Encerrar pendência" then closes them, closing the window returns them to "2".
    {
        // Covers only the marking and the reload; the inner block clears the flag before the note
        // is read and printed.
        Estado.Fechando = true;
        struct Fim {
            sales::EstadoPendencia& e;
            ~Fim() { e.Fechando = false; }
        } fim{Estado};
        // The selection has to be read before reabrirLinhas, which clears it.
        const QList<qint64> linhas = parcial ? LinhasSelecionadas() : Estado.Linhas;
        sales::MarcarLinhasNota(m_banco, linhas);
        // Must be set before reabrirLinhas, because Filtro reads it to list only the marked lines.
        m_soMarcadas = true;
        reabrirLinhas();
    }
    sales::DadosNotaB d;
    d.documento = n.documento;
    d.pedido = EPedido->text();
    d.emissor = n.emissor;
    d.iss = iss;
    d.hoje = Hoje();
    d.cliente = sales::LerClienteNota(m_banco, Cliente.codigo);
    d.recebimentos = sales::LerRecebimentosNota(m_banco, Cliente.codigo);
    // Only the period is used below: both dates are empty while the period filter is off.
    const sales::FiltroPendencia f = Filtro();
    {
        ui::CursorEspera espera;
        d.produtos = sales::LerProdutosNotaB(m_banco, Cliente.codigo, f.inicio, f.fim);
    }
    // A failed printout leaves the numbers advanced and the lines marked.
    ImprimirTexto(PortaNF(), TabelaAcentos::Pares16, [&](ImpressaoTexto& t) { sales::LayoutNotaB(t, d); });
}

void TFPendencias::closeEvent(QCloseEvent* e)
{
    // An error while giving the marked lines back is told and the window
    // still closes, as before; a receipt that could not be saved keeps it.
    const bool fechar = ui::ExecutarAcao([&] {
        // A refused save returns false, which keeps the window open so the user can correct or
        // cancel the row.
        if (!gravarRecebimento()) return false;
        // The keys are read from the database at the time of closing, with the same Filtro as the
        // grid, and not taken from Estado.
        sales::DevolverMarcadas(m_banco, sales::LinhasListadas(m_banco, Filtro()));
        return true;
    }, true);
    if (!fechar) {
        // Ignoring the event also makes close() return false to whoever asked for the closing.
        e->ignore();
        return;
    }
    e->accept();
}

namespace sales {

// Registers how the window is opened by name. The function given runs at each opening, not at
// registration: it declares the tables, asks for the client and then builds the window for that
// client.
void RegistrarPendencias()
{
    comandos::RegistrarJanela(QStringLiteral("FechamentoPendencia"), []() -> QWidget* {
        DeclararTabelas();
        const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
        // Without a client there is nothing to close, so no window is made; the null pointer tells
        // the caller so.
        if (!cliente || cliente->codigo.isEmpty()) return nullptr;
        ui::CursorEspera espera;
        // Created without a parent, so the caller that receives the window has to take it over.
        // The wait cursor lasts while the constructor reads the client, lines and receipts.
        return new TFPendencias(bd::Bancos().Database1, cliente->codigo);
    });
    RegistrarFaturamento();
}

}
