/*
 * Lists cash items awaiting reconciliation, lets the user type, change or delete them in a grid,
 * and posts the current one to the cash book on a date asked for in a small dialog. The combo
 * filter, the grid model, the navigator and the insert button all work on one dataset,
 * TPendencias, whose state tells whether a row is being typed. Its hooks fill in defaults, refuse
 * a row without an operation and set the sign of the amount. After the dataset changes outside the
 * grid, the model is reloaded, and modoGrade matches the selection to the state.
 */
#include "finance/UPendeciasCaixa.h"

#include "finance/ConciliacaoBancaria.h"
#include "finance/RegrasCaixa.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace finance;

TFConfData::TFConfData(QWidget* parent) : ui::JanelaParametros(parent)
{
    setObjectName(QStringLiteral("FConfData"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    DTPData = new QDateEdit(QDate::currentDate(), this);
    DTPData->setObjectName(QStringLiteral("DTPData"));
    DTPData->setCalendarPopup(true);
    DTPData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    f->addRow(QStringLiteral("Data da conciliação"), DTPData);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    h->addStretch();
    BBOk = new QPushButton(QStringLiteral("OK"), this);
    BBOk->setObjectName(QStringLiteral("BBOk"));
    BBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BBCancelar->setObjectName(QStringLiteral("BBCancelar"));
    h->addWidget(BBOk);
    h->addWidget(BBCancelar);
    v->addLayout(h);
    connect(BBOk, &QPushButton::clicked, this, &QDialog::accept);
    // Tied to accepted and not to the button, so any route through accept() stores the date, while
    // cancelling leaves m_resultado untouched.
    connect(this, &QDialog::accepted, this, [this] { m_resultado = DTPData->date(); });
    connect(BBCancelar, &QPushButton::clicked, this, &QDialog::reject);
}


TFPendeciasCaixa::TFPendeciasCaixa(db::Database& banco, QWidget* parent)
    : QDialog(parent),
      TPendencias(banco, QStringLiteral("PendenciasCaixa")),
      TOperacoes(banco, QStringLiteral("Operacoes")),
      TCCorrente(banco, QStringLiteral("Cad_Clientes")),
      TDespesas(banco, QStringLiteral("Despesas")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FPendeciasCaixa"));
    setWindowTitle(QStringLiteral("Pendências de conciliação"));
    // Held as a function, so the way of asking can be replaced; BBInserirClick needs only an
    // optional date from it.
    PedirData = [this] { return ui::Perguntar<TFConfData>(this); };

    using FT = db::FieldType;
    TPendencias.AddLookupField(QStringLiteral("DesOperacao"), FT::Text, QStringLiteral("Operacao"), TOperacoes,
                               QStringLiteral("Operacao"), QStringLiteral("Descricao"));
    // Current accounts are looked up in the clients' table: CCorrente is matched with Cliente and
    // shows Nome.
    TPendencias.AddLookupField(QStringLiteral("DesCCorrente"), FT::Text, QStringLiteral("CCorrente"), TCCorrente,
                               QStringLiteral("Cliente"), QStringLiteral("Nome"));
    TPendencias.AddLookupField(QStringLiteral("DesDespesa"), FT::Text, QStringLiteral("Despesa"), TDespesas,
                               QStringLiteral("Despesa"), QStringLiteral("Descricao"));
    TPendencias.SetIndexFieldNames(QStringLiteral("Chave"));
    // The amount follows the side chosen, and keeps it when typed after it.
    const auto ajustarSinal = [this](db::Field&) {
        db::Field& valor = TPendencias.FieldByName(QStringLiteral("Valor"));
        const Currency v = valor.AsCurrency();
        const Currency certo = conciliacao::ValorPendencia(TPendencias.FieldByName(QStringLiteral("Tipo")).AsString(), v);
        // Written only when the sign has to change, so an amount that already fits its side is not
        // set again.
        if (certo != v) valor.SetAsCurrency(certo);
    };
    // A new row starts as a credit dated today at midnight. It also takes the operation chosen in
    // the filter, so that it belongs to the list on screen.
    TPendencias.OnNewRecord = [this](db::Dataset&) {
        TPendencias.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        TPendencias.FieldByName(QStringLiteral("Tipo")).SetAsString(conciliacao::TipoCredito);
        // This hook is set before the combo is created, hence the pointer test. Entry 0 is "Todas"
        // and gives no operation.
        const QString op = CBOperacoes && CBOperacoes->currentIndex() > 0 ? CBOperacoes->currentData().toString() : QString();
        if (!op.isEmpty()) TPendencias.FieldByName(QStringLiteral("Operacao")).SetAsString(op);
    };
    TPendencias.BeforePost = [this, ajustarSinal](db::Dataset&) {
        if (TPendencias.FieldByName(QStringLiteral("Operacao")).AsString().isEmpty()) {
            ui::ShowMessage(MensagemOperacaoIndeterminada);
            // Abort stops the post after the user has already been told why.
            throw db::Abort{};
        }
        // Run on every post, so the sign is right whether the amount was typed before or after the
        // side. The helper reads Tipo and Valor itself and ignores its argument.
        ajustarSinal(TPendencias.FieldByName(QStringLiteral("Tipo")));
    };
    TPendencias.AfterPost = [this](db::Dataset&) { modoGrade(); };
    TPendencias.AfterCancel = [this](db::Dataset&) { modoGrade(); };

    auto* geral = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    CBOperacoes = new QComboBox(this);
    CBOperacoes->setObjectName(QStringLiteral("CBOperacoes"));
    CBOperacoes->addItem(QStringLiteral("Todas"));
    QStringList operacoes;
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Operacao"));
    while (q->next()) {
        // The code goes in as item data for the filter. The whole text is reused below as the
        // choice list of the operation column, and AoDigitar cuts it at " - " to get the code
        // back.
        CBOperacoes->addItem(q->value(0).toString() + QStringLiteral(" - ") + q->value(1).toString(), q->value(0).toString());
        operacoes << CBOperacoes->itemText(CBOperacoes->count() - 1);
    }
    CBOperacoes->setMinimumWidth(240);
    barra->addWidget(new QLabel(QStringLiteral("Operação financeira"), this));
    barra->addWidget(CBOperacoes);

    const QList<ui::ColunaEdicao> colunas = {
        {QStringLiteral("Data"), QStringLiteral("Data"), 90},
        {QStringLiteral("Documento"), QStringLiteral("Documento"), 100},
        {QStringLiteral("Historico"), QStringLiteral("Histórico"), 260},
        {QStringLiteral("Valor"), QStringLiteral("Valor"), 95},
        {QStringLiteral("Operacao"), QStringLiteral("Operação financeira"), 170},
        {QStringLiteral("CCorrente"), QStringLiteral("Conta corrente"), 110},
        {QStringLiteral("Despesa"), QStringLiteral("Plano de contas"), 120},
        {QStringLiteral("Tipo"), QStringLiteral("C / D"), 70}};
    m_modelo = std::make_unique<ui::ModeloEdicao>(TPendencias, colunas, false);
    // Cells open only while the dataset is inserting or editing, so a row has to be put into one
    // of these states first.
    m_modelo->PodeEditar = [this] { return TPendencias.state() == db::State::Insert || TPendencias.state() == db::State::Edit; };
    m_modelo->AoDigitar = [this](const QString& campo, const QString& texto) -> QString {
        if (campo == u"Tipo") {
            // Only "D" and "C" choose the side; anything else keeps it.
            const QString t = texto.trimmed().left(1).toUpper();
            if (t == u"D") return conciliacao::TipoDebito;
            if (t == u"C") return conciliacao::TipoCredito;
            return TPendencias.FieldByName(QStringLiteral("Tipo")).AsString();
        }
        // The lists offer "code - description": the code is stored.
        if (campo == u"Operacao" || campo == u"Despesa" || campo == u"CCorrente") return texto.section(QStringLiteral(" - "), 0, 0).trimmed();
        // A single dot without a comma is taken as the decimal separator: "12.50" becomes "12,50".
        // "1.234,50" and "1.234.567" pass unchanged.
        if (campo == u"Valor" && !texto.contains(u',') && texto.count(u'.') == 1) return QString(texto).replace(u'.', u',');
        return texto;
    };
    DBGrid1 = new ui::GradeEdicao(*m_modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->verticalHeader()->hide();
    for (int i = 0; i < colunas.size(); ++i) DBGrid1->setColumnWidth(i, colunas[i].largura);
    // The numbers 2, 4 and 7 here and below are positions in colunas (Historico, Operacao, Tipo).
    // eventFilter also tests for 7, so reordering the columns means changing all of them.
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGrid1->setItemDelegateForColumn(4, new ui::DelegadoLista(operacoes, DBGrid1));
    DBGrid1->setItemDelegateForColumn(7, new ui::DelegadoLista({conciliacao::TipoCredito, conciliacao::TipoDebito}, DBGrid1));
    // Enter on "C / D" posts the item and opens a new one at the end.
    DBGrid1->FimDaLinha = [this](int) {
        if (TPendencias.state() == db::State::Insert || TPendencias.state() == db::State::Edit) {
            // When the post is refused, the row stays open and no new one is started.
            if (!TPendencias.Post()) return false;
        }
        // Moving to the last row first makes the new one open at the end of the list.
        TPendencias.Last();
        TPendencias.Insert();
        modoGrade();
        // The model must be reloaded before an index is taken from it, or it would not know the
        // new row.
        m_modelo->recarregar();
        DBGrid1->setCurrentIndex(m_modelo->index(m_modelo->linhaAtual(), 0));
        return false;
    };
    DBNavigator1 = new ui::Navegador(TPendencias, *DBGrid1,
                                     {ui::AcaoNavegador::Primeiro, ui::AcaoNavegador::Anterior, ui::AcaoNavegador::Proximo,
                                      ui::AcaoNavegador::Ultimo, ui::AcaoNavegador::Incluir, ui::AcaoNavegador::Excluir,
                                      ui::AcaoNavegador::Editar, ui::AcaoNavegador::Gravar, ui::AcaoNavegador::Cancelar},
                                     this);
    DBNavigator1->AposIncluir = [this] {
        modoGrade();
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(m_modelo->index(m_modelo->linhaAtual(), 0));
    };
    barra->addSpacing(12);
    barra->addWidget(DBNavigator1);
    barra->addStretch(1);
    geral->addLayout(barra);
    geral->addWidget(DBGrid1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    BBInserir = new QPushButton(QStringLiteral("Inserir pendência no caixa"), this);
    BBInserir->setObjectName(QStringLiteral("BBInserir"));
    // Keeps Enter in the dialog from pressing this button.
    BBInserir->setAutoDefault(false);
    rodape->addWidget(BBInserir);
    geral->addLayout(rodape);

    connect(CBOperacoes, &QComboBox::currentIndexChanged, this, [this] { CBOperacoesChange(); });
    connect(BBInserir, &QPushButton::clicked, this, [this] {
        ui::ExecutarAcao([&] {
            BBInserirClick();
        });
    });
    // The filter sees the grid's keys before the grid does, which lets a single letter set the "C
    // / D" column.
    DBGrid1->installEventFilter(this);

    // The lookup tables open before CBOperacoesChange opens TPendencias, whose description fields
    // read from them.
    TOperacoes.Open();
    TCCorrente.Open();
    TDespesas.Open();
    CBOperacoesChange();
    resize(1040, 520);
}

TFPendeciasCaixa::~TFPendeciasCaixa()
{
    // The grid and the navigator refer to the model and the datasets, which are members and would
    // be destroyed before QDialog deletes its children. So the widgets go first, then the model,
    // while the datasets still exist.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    m_modelo.reset();
}

void TFPendeciasCaixa::modoGrade()
{
    // Read-only rows to choose from, until a row is typed.
    const bool editando = TPendencias.state() == db::State::Insert || TPendencias.state() == db::State::Edit;
    // While a row is typed, one cell at a time is selected; otherwise whole rows, and several may
    // be marked.
    DBGrid1->setSelectionBehavior(editando ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(editando ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

void TFPendeciasCaixa::CBOperacoesChange()
{
    // A row still being typed is dropped, not posted, when the filter changes.
    if (TPendencias.state() == db::State::Insert || TPendencias.state() == db::State::Edit) TPendencias.Cancel();
    // The empty Baixa condition is always present; the operation only narrows the list further.
    QList<db::Condition> filtro{{QStringLiteral("Baixa"), db::Op::IsNull, {}}};
    if (CBOperacoes->currentIndex() > 0)
        filtro << db::Condition{QStringLiteral("Operacao"), db::Op::Eq, CBOperacoes->currentData().toString()};
    // The dataset is closed and opened again around the new filter, so that the rows are read with
    // it.
    TPendencias.Close();
    TPendencias.SetFilter(filtro);
    TPendencias.Open();
    m_modelo->recarregar();
    modoGrade();
}

// Sets the side from one key, in either case: "d" and "D" both mean debit. Other keys, and any key
// while no row is being typed, change nothing.
void TFPendeciasCaixa::DigitarTipo(const QString& tecla)
{
    if (TPendencias.state() != db::State::Insert && TPendencias.state() != db::State::Edit) return;
    const QString t = tecla.toUpper();
    if (t != u"D" && t != u"C") return;
    TPendencias.FieldByName(QStringLiteral("Tipo")).SetAsString(t == u"D" ? conciliacao::TipoDebito : conciliacao::TipoCredito);
    db::Field& valor = TPendencias.FieldByName(QStringLiteral("Valor"));
    // The sign is corrected at once, so the grid shows the right amount before the row is posted.
    valor.SetAsCurrency(conciliacao::ValorPendencia(TPendencias.FieldByName(QStringLiteral("Tipo")).AsString(), valor.AsCurrency()));
    m_modelo->recarregar();
}

bool TFPendeciasCaixa::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress && DBGrid1->currentIndex().column() == 7) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Printable keys are consumed here even when DigitarTipo ignores them, so no other letter
        // reaches the grid in this column. Enter, Tab and the arrows carry no printable text and
        // go on as usual.
        if (!k->text().isEmpty() && k->text()[0].isPrint()) {
            DigitarTipo(k->text());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFPendeciasCaixa::BBInserirClick()
{
    // A row being typed is posted first, so the entry is made from stored values; a refused post
    // ends the action.
    if (TPendencias.state() == db::State::Insert || TPendencias.state() == db::State::Edit) {
        if (!TPendencias.Post()) return;
    }
    if (!TPendencias.Active() || TPendencias.IsEmpty()) return;
    // The key is saved because the cursor moves before the entry is made.
    const qint64 chave = TPendencias.FieldByName(QStringLiteral("Chave")).AsInteger();
    const std::optional<QDate> data = PedirData();
    // Without a date no entry is made and the cursor stays where it was.
    if (!data) return;
    // The cursor goes on to the item after the one posted.
    qint64 seguinte = 0;
    // With keys 5, 8 and 9 and the cursor on 8, seguinte becomes 9. On the last item Eof is
    // reached and it stays 0, meaning there is no next one.
    TPendencias.Next();
    if (!TPendencias.Eof()) seguinte = TPendencias.FieldByName(QStringLiteral("Chave")).AsInteger();
    TabelaCaixa caixa(m_banco);
    const bool lancou = conciliacao::LancarPendencia(m_banco, caixa, chave, *data);
    // The rows are read again after the attempt, so the cursor is then placed by key and not by
    // position.
    TPendencias.Refresh();
    // Refused, the item stays pending and current.
    if (!lancou || !seguinte || !TPendencias.Locate(QStringLiteral("Chave"), seguinte))
        TPendencias.Locate(QStringLiteral("Chave"), chave);
    m_modelo->recarregar();
}
