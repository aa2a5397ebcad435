/*
 * Imports a bank statement file, lets conciliacao::Importar match it against the cash book, and
 * leaves the remaining lines to be settled by hand. An import asks for an operation and a file,
 * and only after the whole file has parsed does it touch the database; both grids are then read
 * again, the lower one for that operation. The two manual actions start from the current statement
 * line and hand a posting callback to the "Parâmetros" dialog, which runs it on "OK". A db::Stale
 * that leaves a button's handler ends in a new read of both grids.
 */
#include "finance/UConciliacaoBancaria.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/JanelasAbertas.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/UCaixa.h"
#include "finance/UPendeciasCaixa.h"
#include "finance/URelConciliacao.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "receivables/Escolhas.h"
#include "receivables/UConfOperacao2.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace finance;

namespace {

// The first entry of each posting combo, so index 0 means nothing chosen and real entries start at
// 1.
const QString kVazio = QStringLiteral("Vazio");

// Statement lines and cash rows move money by days: the date alone.
class DelegadoDiaConciliacao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class makes the text first and ten characters are kept: "05/03/2024 14:30:00" shows
    // as "05/03/2024". This relies on the text starting with a ten-character date; a shorter text
    // passes unchanged.
    QString displayText(const QVariant& v, const QLocale& l) const override
    {
        return QStyledItemDelegate::displayText(v, l).left(10);
    }
};

// With kVazio in front, item n of `itens` sits at combo index n + 1. Code that goes back from the
// combo to a parallel list has to subtract that one.
QComboBox* comboConciliacao(QWidget* pai, const char* nome, const QStringList& itens)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItem(kVazio);
    c->addItems(itens);
    c->setMinimumWidth(300);
    return c;
}

}

// The line, amount, operation and callback are kept as members of the dialog, but the database
// only as a reference, so `banco` must outlive it.
TFConfConciliacao::TFConfConciliacao(db::Database& banco, const conciliacao::LinhaConciliacao& linha, Currency valor,
                                     const QString& operacao, Postar postar, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco), m_linha(linha), m_valor(valor), m_operacao(operacao),
      m_postar(std::move(postar))
{
    setObjectName(QStringLiteral("FConfConciliacao"));
    QStringList nomes;
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT Cliente, Nome FROM Cad_Clientes WHERE CCorrente = 'T' ORDER BY Nome, Cliente"));
    while (q->next()) {
        // Codes and names are collected in the same pass, so the position in the combo finds the
        // code even when two accounts have the same name.
        m_ccorrentes << qMakePair(q->value(0).toString(), q->value(1).toString());
        nomes << q->value(1).toString();
    }
    CBPlanoContas = comboConciliacao(this, "CBPlanoContas", receivables::escolhas::DescricoesPlanoContas(banco, false));
    CBCentroCustos = comboConciliacao(this, "CBCentroCustos", receivables::escolhas::DescricoesCentrosCustos(banco));
    CBCCorrente = comboConciliacao(this, "CBCCorrente", nomes);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // The three texts go into a single arg() call, which replaces all markers in one pass. Chained
    // calls would also replace a "%3" that happens to stand in the statement's history text.
    auto* valorRotulo = new QLabel(QStringLiteral("%1   %2   %3")
                                       .arg(m_linha.data.toString(QStringLiteral("dd/MM/yyyy")), m_linha.historico,
                                            formato::FormatFloat(QStringLiteral("#,##0.00"), m_valor)),
                                   this);
    valorRotulo->setObjectName(QStringLiteral("LValor"));
    f->addRow(QStringLiteral("Lançamento"), valorRotulo);
    f->addRow(QStringLiteral("Plano de contas"), CBPlanoContas);
    f->addRow(QStringLiteral("Centro de custos"), CBCentroCustos);
    f->addRow(QStringLiteral("Conta corrente (interna)"), CBCCorrente);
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
    connect(BBOk, &QPushButton::clicked, this, [this] { BBOkClick(); });
    connect(BBCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the cash row from the statement line and the three choices, then posts it. A refusal or
// an ordinary error returns with the dialog open, db::Stale rejects it with m_alterado set, and
// success accepts it with m_lancou set.
void TFConfConciliacao::BBOkClick()
{
    conciliacao::LancamentoConciliacao l;
    l.data = m_linha.data;
    l.documento = m_linha.documento;
    l.historico = m_linha.historico;
    l.valor = m_valor;
    l.operacao = m_operacao;
    // The reconciliation date is the statement date as well. The window's lower grid lists only
    // cash rows whose Conciliacao is null.
    l.conciliacao = m_linha.data;
    // Index 0 ("Vazio") and -1 (no entry) both leave the field as LancamentoConciliacao
    // initialises it. Account and cost centre are looked up by the text shown, the current account
    // below by its position.
    if (CBPlanoContas->currentIndex() > 0)
        l.despesa = receivables::escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), false);
    if (CBCentroCustos->currentIndex() > 0)
        l.grupo = receivables::escolhas::CentroCustosDe(m_banco, CBCentroCustos->currentText());
    // The minus one skips "Vazio": combo index 3 reads m_ccorrentes at 2.
    if (CBCCorrente->currentIndex() > 0) l.ccorrente = m_ccorrentes.value(CBCCorrente->currentIndex() - 1).first;
    try {
        // An empty std::function tests false, so a caller that passed no callback gets the plain
        // cash posting below.
        if (m_postar) {
            if (!m_postar(l)) return;   // the rule said why; the dialog stays
        } else {
            TabelaCaixa caixa(m_banco);
            if (!conciliacao::LancarNoCaixa(caixa, l)) return;
        }
    } catch (const db::Stale&) {
        // Nothing was posted: the caller tells the clerk and reads its rows again.
        m_alterado = true;
        // The exception stops here because it must not travel through Qt's event loop. The flag
        // carries the news out, and Lancar throws db::Stale again once exec() has returned.
        reject();
        return;
    } catch (const ErroComMensagem& e) {
        // Any other error keeps the dialog open with what was typed.
        ui::ErroPadrao(e.mensagem());
        return;
    }
    // Reached only when the posting returned true, so Lancou() stays false for a cancel, a refusal
    // or an error.
    m_lancou = true;
    ui::ShowMessage(QStringLiteral("Lançamento efetuado com sucesso."));
    accept();
}

TFConciliacaoBancaria::TFConciliacaoBancaria(db::Database& banco, QWidget* parent)
    : QDialog(parent),
      TConciliacao(banco, QStringLiteral("ConciliacaoBancaria")),
      TCaixaAberto(banco, QStringLiteral("Caixa")),
      TDespesas(banco, QStringLiteral("Despesas")),
      TTiposCaixa(banco, QStringLiteral("TiposCaixa")),
      m_banco(banco),
      m_importador(conciliacao::ImportadorAtual())
{
    // The hooks are set first, then the table filters and lookups, then the data sources and the
    // grids that point to them; the tables are opened last.
    setObjectName(QStringLiteral("FConciliacaoBancaria"));
    setWindowTitle(QStringLiteral("FConciliacaoBancaria"));
    EscolherOperacao = [this]() -> QString {
        TFConfOperacao2 d(m_banco, this);
        // Only the bank account is asked here.
        d.CBPlanoContas->hide();
        // Hiding a field does not hide its label in the form layout, so the label is looked up and
        // hidden too. It is null when the combo is not a field of the layout found.
        if (auto* f = d.findChild<QFormLayout*>()) {
            if (QWidget* rotulo = f->labelForField(d.CBPlanoContas)) rotulo->hide();
        }
        // A cancel, or an accepted dialog without a result, gives an empty text, which
        // BBImportarClick takes as the end of the import.
        return d.exec() == QDialog::Accepted && d.Resultado() ? d.Resultado()->operacao : QString();
    };
    EscolherArquivo = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Importar arquivo"), QString(),
                                            QStringLiteral("*.ofx (*.ofx *.OFX);;*.ofc (*.ofc *.OFC)"));
    };
    Lancar = [this](const conciliacao::LinhaConciliacao& l, Currency valor, const TFConfConciliacao::Postar& postar) {
        // m_operacao is read when the dialog opens, not when the hook is set, so the posting goes
        // to the operation of the latest import.
        TFConfConciliacao d(m_banco, l, valor, m_operacao, postar, this);
        d.exec();
        // Thrown after the modal loop has ended, so it passes through the calling handler to
        // ui::ExecutarAcao, which reads the grids again.
        if (d.Alterado()) throw db::Stale();
        return d.Lancou();
    };

    // Only this importer's lines; no cash row until an operation is chosen.
    TConciliacao.SetFilter({{QStringLiteral("Importador"), db::Op::Eq, m_importador}});
    TConciliacao.SetIndexFieldNames(QStringLiteral("Chave"));
    TDespesas.SetIndexFieldNames(QStringLiteral("Despesa"));
    // Cash rows carry only the account code; the lookup finds it in TDespesas and supplies the
    // description for the grid's "Plano de contas" column.
    TCaixaAberto.AddLookupField(QStringLiteral("DesDespesa"), db::FieldType::Text, QStringLiteral("Despesa"), TDespesas,
                                QStringLiteral("Despesa"), QStringLiteral("Descricao"));
    // "C / D" in words, as the cash book shows it.
    for (db::Table* t : {&TConciliacao, &TCaixaAberto})
        t->AddLookupField(QStringLiteral("CD"), db::FieldType::Text, QStringLiteral("Debito"), TTiposCaixa,
                          QStringLiteral("Tipo"), QStringLiteral("Debito"));
    TCaixaAberto.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    m_dsConciliacao = std::make_unique<ui::FonteDados>(&TConciliacao, false);
    m_dsCaixa = std::make_unique<ui::FonteDados>(&TCaixaAberto, false);

    auto* geral = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    BBImportar = new QPushButton(QStringLiteral("Importar arquivo"), this);
    BBImportar->setObjectName(QStringLiteral("BBImportar"));
    BBConciliar = new QPushButton(QStringLiteral("Conciliar"), this);
    BBConciliar->setObjectName(QStringLiteral("BBConciliar"));
    BBInserir = new QPushButton(QStringLiteral("Inserir"), this);
    BBInserir->setObjectName(QStringLiteral("BBInserir"));
    for (QPushButton* b : {BBImportar, BBConciliar, BBInserir}) {
        // Push buttons in a QDialog are auto-default, so without this the Enter key in a grid
        // could start an import or a posting.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    // Both actions need an operation for the cash rows, and m_operacao is still empty here.
    // abrirGrades() enables them.
    BBConciliar->setEnabled(false);
    BBInserir->setEnabled(false);
    LResultado = new QLabel(this);
    LResultado->setObjectName(QStringLiteral("LResultado"));
    barra->addSpacing(12);
    barra->addWidget(LResultado, 1);
    geral->addLayout(barra);

    geral->addWidget(new QLabel(QStringLiteral("Extrato bancário (lançamentos não encontrados no caixa)"), this));
    DBGConciliacao = new ui::DBGrid(m_dsConciliacao.get(),
                                    {{QStringLiteral("Data"), QStringLiteral("Data"), 90},
                                     {QStringLiteral("Documento"), QStringLiteral("Documento"), 120},
                                     {QStringLiteral("Historico"), QStringLiteral("Histórico"), 360},
                                     {QStringLiteral("Valor"), QStringLiteral("Valor"), 100},
                                     {QStringLiteral("CD"), QStringLiteral("C / D"), 70}},
                                    this);
    DBGConciliacao->setObjectName(QStringLiteral("DBGConciliacao"));
    DBGConciliacao->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // A view does not take ownership of its delegate, so the grid is given as its parent and
    // deletes it.
    DBGConciliacao->setItemDelegateForColumn(0, new DelegadoDiaConciliacao(DBGConciliacao));
    geral->addWidget(DBGConciliacao, 1);
    geral->addWidget(new QLabel(QStringLiteral("Caixa (lançamentos não conciliados da operação)"), this));
    // The column order is a contract: CaixaEscolhidos() and CaixaMostrado() read the key at
    // position 7 and the amount at position 3, and the stretch and date delegate below also go by
    // number. Moving a column means changing all of them.
    DBGCaixa = new ui::DBGrid(m_dsCaixa.get(),
                              {{QStringLiteral("Data"), QStringLiteral("Data"), 90},
                               {QStringLiteral("Documento"), QStringLiteral("Documento"), 120},
                               {QStringLiteral("Historico"), QStringLiteral("Histórico"), 300},
                               {QStringLiteral("Valor"), QStringLiteral("Valor"), 100},
                               {QStringLiteral("DesDespesa"), QStringLiteral("Plano de contas"), 170},
                               {QStringLiteral("CD"), QStringLiteral("C / D"), 70},
                               {QStringLiteral("Origem"), QStringLiteral("OR"), 40},
                               {QStringLiteral("Chave"), QStringLiteral("Chave"), 0}},
                              this);
    DBGCaixa->setObjectName(QStringLiteral("DBGCaixa"));
    // Several cash rows may answer one statement line, for example 100.00 and 200.00 for a line of
    // 300.00.
    DBGCaixa->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGCaixa->OcultarColuna(7, true);
    DBGCaixa->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    DBGCaixa->setItemDelegateForColumn(0, new DelegadoDiaConciliacao(DBGCaixa));
    geral->addWidget(DBGCaixa, 1);

    // Another workstation's change (db::Stale): the message, then both grids
    // read again.
    const auto acao = [this](void (TFConciliacaoBancaria::*f)()) {
        ui::ExecutarAcao([&] { (this->*f)(); }, [this] { abrirGrades(); });
    };
    // `acao` is a local of the constructor, so each connection captures it by copy and only the
    // window by pointer.
    connect(BBImportar, &QPushButton::clicked, this, [=, this] { acao(&TFConciliacaoBancaria::BBImportarClick); });
    connect(BBConciliar, &QPushButton::clicked, this, [=, this] { acao(&TFConciliacaoBancaria::BBConciliarClick); });
    connect(BBInserir, &QPushButton::clicked, this, [=, this] { acao(&TFConciliacaoBancaria::BBInserirClick); });

    // The lines of an earlier import of this workstation are shown again.
    TDespesas.Open();
    TTiposCaixa.Open();
    // The two lookup tables are already open when the table that draws on them opens. TCaixaAberto
    // stays closed until abrirGrades() gives it a filter.
    TConciliacao.Open();
    m_dsConciliacao->Atualizar();
    QSize tamanho(1000, 640);
    // Limits the window to 95% of the usable screen: with 1024 x 600 available it becomes 973 x
    // 570 instead of 1000 x 640.
    if (QScreen* s = screen()) tamanho = tamanho.boundedTo(s->availableGeometry().size() * 0.95);
    resize(tamanho);
}

// The grids hold raw pointers to m_dsConciliacao and m_dsCaixa. Members are destroyed before
// QDialog deletes its child widgets, so the children are deleted here, while their data sources
// still exist.
TFConciliacaoBancaria::~TFConciliacaoBancaria()
{
    // Direct children only: each deletes its own descendants, and a recursive list would hold
    // pointers already freed by the time qDeleteAll reached them.
    const auto filhos = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(filhos);
}

// Imports and postings write through other objects, so both tables are closed and opened again to
// pick up the changes. m_operacao must be set before the call, since the cash filter is built from
// it.
void TFConciliacaoBancaria::abrirGrades()
{
    TConciliacao.Close();
    TConciliacao.Open();
    TCaixaAberto.Close();
    TCaixaAberto.SetFilter({{QStringLiteral("Conciliacao"), db::Op::IsNull, {}},
                            {QStringLiteral("Operacao"), db::Op::Eq, m_operacao},
                            {QStringLiteral("Cancelado"), db::Op::Eq, QStringLiteral("F")}});
    TCaixaAberto.Open();
    m_dsConciliacao->Atualizar();
    m_dsCaixa->Atualizar();
    BBConciliar->setEnabled(true);
    BBInserir->setEnabled(true);
}

// Every early return comes before m_operacao and m_conciliadas are assigned, so a cancelled or
// unreadable import leaves the window on its previous operation and count.
void TFConciliacaoBancaria::BBImportarClick()
{
    const QString operacao = EscolherOperacao();
    if (operacao.isEmpty()) return;
    const QString caminho = EscolherArquivo();
    if (caminho.isEmpty()) return;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        ui::ShowMessage(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(caminho));
        return;
    }
    const finance::extrato::LeituraExtrato leitura = finance::extrato::LerExtrato(arquivo.readAll());
    if (!leitura.ok()) {
        // The whole file is checked first: a bad line changes nothing.
        ui::ShowMessage(leitura.erro + QStringLiteral("\nNada foi importado."));
        return;
    }
    conciliacao::ResultadoImportacao r;
    {
        // The inner block limits the wait cursor to the import itself, also when Importar throws.
        ui::CursorEspera espera;
        r = conciliacao::Importar(m_banco, operacao, leitura.linhas, m_importador);
    }
    // Assigned only after Importar has returned, and before abrirGrades(), which filters the cash
    // rows by it.
    m_operacao = operacao;
    m_conciliadas = r.conciliadas;
    abrirGrades();
    mostrarResultado();
    DBGConciliacao->setFocus();
}

// Call it after abrirGrades(), since the second number is the row count of TConciliacao as last
// opened. The first is a running count: an import that matched 12 lines shows 12, and one match by
// hand makes it 13.
void TFConciliacaoBancaria::mostrarResultado()
{
    const int pendentes = TConciliacao.Active() ? TConciliacao.RecordCount() : 0;
    LResultado->setText(QStringLiteral("%1 lançamento(s) conciliado(s), %2 não encontrado(s) no caixa.")
                            .arg(m_conciliadas)
                            .arg(pendentes));
}

// Takes only the key from the grid's current row and reads the line itself through LerLinha. With
// a closed or empty table there is no line, and the handlers return without a message.
std::optional<conciliacao::LinhaConciliacao> TFConciliacaoBancaria::linhaAtual()
{
    if (!TConciliacao.Active() || TConciliacao.IsEmpty()) return std::nullopt;
    return conciliacao::LerLinha(m_banco, TConciliacao.FieldByName(QStringLiteral("Chave")).AsInteger());
}

QList<qint64> TFConciliacaoBancaria::CaixaEscolhidos() const
{
    QList<qint64> chaves;
    // selectedRows(7) yields one index per selected row, already in the hidden key column, so a
    // key comes once however many cells are selected.
    for (const QModelIndex& i : DBGCaixa->selectionModel()->selectedRows(7)) chaves << i.data().toLongLong();
    if (chaves.isEmpty() && TCaixaAberto.Active() && !const_cast<db::Table&>(TCaixaAberto).IsEmpty())
        chaves << const_cast<db::Table&>(TCaixaAberto).FieldByName(QStringLiteral("Chave")).AsInteger();
    // Sorted, so the result does not depend on the order in which the rows were clicked.
    std::sort(chaves.begin(), chaves.end());
    return chaves;
}

conciliacao::CaixaMostrado TFConciliacaoBancaria::CaixaMostrado() const
{
    // Key and value as the grid shows them (the book keeps amounts in cents).
    conciliacao::CaixaMostrado r;
    // The amounts come from the grid and not from a new read: ConferirConciliacao needs what the
    // clerk saw to notice a row changed since. A text that does not parse counts as a default
    // Currency.
    const QModelIndexList linhas = DBGCaixa->selectionModel()->selectedRows(7);
    for (const QModelIndex& i : linhas)
        r.insert(i.data().toLongLong(), Currency::parse(i.siblingAtColumn(3).data().toString()).value_or(Currency()));
    // With nothing selected the table's current row stands in, the same fallback as in
    // CaixaEscolhidos(), so both name the same rows.
    if (r.isEmpty() && TCaixaAberto.Active() && !const_cast<db::Table&>(TCaixaAberto).IsEmpty()) {
        auto& t = const_cast<db::Table&>(TCaixaAberto);
        r.insert(t.FieldByName(QStringLiteral("Chave")).AsInteger(), t.FieldByName(QStringLiteral("Valor")).AsCurrency());
    }
    return r;
}

void TFConciliacaoBancaria::BBConciliarClick()
{
    const std::optional<conciliacao::LinhaConciliacao> linha = linhaAtual();
    const conciliacao::CaixaMostrado escolhidos = CaixaMostrado();
    if (!linha || escolhidos.isEmpty()) return;
    // The rows may have been reconciled or changed by another workstation
    // since the grid was read: found before any complement is offered.
    conciliacao::ConferirConciliacao(m_banco, *linha, escolhidos);
    const Currency soma = conciliacao::SomaMostrada(escolhidos);
    // The difference decides the path. A line of 500.00 against rows of 300.00 and 150.00 gives a
    // sum of 450.00 and a complement of 50.00; rows of 520.00 would give -20.00. Equal amounts
    // need no dialog.
    if (linha->valor != soma) {
        if (!ui::Confirmar(conciliacao::PerguntaComplemento)) return;
        // The complement and the match go together: without the complement
        // posted the rows would not add up, and the match waits.
        const auto postar = [&](const conciliacao::LancamentoConciliacao& complemento) {
            TabelaCaixa caixa(m_banco);
            return conciliacao::Conciliar(m_banco, caixa, *linha, escolhidos, complemento);
        };
        // `postar` refers to locals of this handler, which works because Lancar returns only when
        // its modal dialog is finished; a replacement hook must not keep it for later. On false
        // neither the count nor the grids change.
        if (!Lancar(*linha, linha->valor - soma, postar)) return;
    } else {
        TabelaCaixa caixa(m_banco);
        conciliacao::Conciliar(m_banco, caixa, *linha, escolhidos);
    }
    ++m_conciliadas;
    abrirGrades();
    mostrarResultado();
}

// Turns the whole amount of the statement line into a new cash row. The selection in the lower
// grid plays no part here.
void TFConciliacaoBancaria::BBInserirClick()
{
    const std::optional<conciliacao::LinhaConciliacao> linha = linhaAtual();
    if (!linha) return;
    const auto postar = [&](const conciliacao::LancamentoConciliacao& l) {
        TabelaCaixa caixa(m_banco);
        return conciliacao::InserirLinha(m_banco, caixa, *linha, l);
    };
    if (!Lancar(*linha, linha->valor, postar)) return;
    ++m_conciliadas;
    abrirGrades();
    mostrarResultado();
}

namespace finance {

void RegistrarConciliacao()
{
    // Wraps a window factory so that table declaration and the choice of database happen when the
    // command runs, not at registration.
    const auto modal = [](auto criar) {
        return [criar]() -> QWidget* {
            // Comes before the factory because the window's constructor already opens tables.
            DeclararTabelas();
            return criar(bd::Bancos().Database1);
        };
    };
    // The cash book, when it is open: the dialogs refresh it.
    const auto caixa = [] { return janelas::Aberta<TFLan_Caixa>(QStringLiteral("TFLan_Caixa")); };
    // `caixa` is captured as a function and called at each opening, so the new window gets the
    // cash book open at that moment as its parent, not the one at registration.
    comandos::RegistrarJanela(QStringLiteral("TFConciliacaoBancaria"),
                              modal([caixa](db::Database& b) -> QWidget* { return new TFConciliacaoBancaria(b, caixa()); }));
    comandos::RegistrarJanela(QStringLiteral("TFPendeciasCaixa"),
                              modal([caixa](db::Database& b) -> QWidget* { return new TFPendeciasCaixa(b, caixa()); }));
    comandos::RegistrarJanela(QStringLiteral("TFPar_ConciliacaoBancaria"),
                              modal([caixa](db::Database& b) -> QWidget* { return new TFPar_ConciliacaoBancaria(b, caixa()); }));
    comandos::RegistrarJanela(QStringLiteral("TFRel_CaixaNaoConciliado"), modal([caixa](db::Database& b) -> QWidget* {
                                  // This command does its work inside the call and has no window
                                  // to hand back, hence the null result.
                                  MostrarCaixaNaoConciliado(b, caixa());
                                  return nullptr;
                              }));
}

}
