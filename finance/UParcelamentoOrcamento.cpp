/*
 * Splits one forecast into instalments kept in memory and writes them together when the dialog
 * closes; a second, small dialog asks how many times to repeat. Incluir and Alterar open the entry
 * boxes, Gravar or Cancelar ends the typing, and mostrar redraws the grid and switches the
 * controls after each change. The Fechar button, reject and closeEvent all go through PodeFechar,
 * which checks the sum and saves. m_editando, m_linhaEditada and m_gravou carry the state between
 * these steps.
 */
#include "finance/UParcelamentoOrcamento.h"

#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace finance::previsoes;

TFParcelamentoOrcamento::TFParcelamentoOrcamento(db::Database& banco, qint64 chave2, QWidget* parent)
    : ui::JanelaParametros(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FParcelamentoOrcamento"));
    setWindowTitle(QStringLiteral("Parcelamento - previsões"));
    // The forecast is copied once: the title boxes, the suggested values and the sum check in
    // PodeFechar use this copy, not the row as it stands later.
    if (std::optional<Previsao> p = LerPrevisao(banco, chave2)) m_previsao = *p;
    db::sql::Statement q = db::sql::exec(banco, QStringLiteral("SELECT Grupo, Descricao FROM Cad_GruposDespesas ORDER BY Descricao"));
    while (q->next()) m_grupos << qMakePair(q->value(0).toString(), q->value(1).toString());

    auto* v = new QVBoxLayout(this);
    auto* titulo = new QGroupBox(QStringLiteral("Descrição do título"), this);
    auto* lt = new QHBoxLayout(titulo);
    const auto rotulo = [&](const QString& t, const QString& valor) {
        lt->addWidget(new QLabel(t, titulo));
        auto* e = new QLineEdit(valor, titulo);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        lt->addWidget(e);
    };
    rotulo(QStringLiteral("Vencimento"), m_previsao.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    rotulo(QStringLiteral("Documento"), m_previsao.documento);
    rotulo(QStringLiteral("Valor"), formato::FormatFloat(QStringLiteral("#,##0.00"), m_previsao.valor));
    v->addWidget(titulo);

    auto* botoes = new QHBoxLayout;
    const auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        // In a QDialog, Enter in a line edit would otherwise press an auto-default button.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    BIncluir = botao("BIncluir", QStringLiteral("Incluir"));
    BAlterar = botao("BAlterar", QStringLiteral("Alterar"));
    BGravar = botao("BGravar", QStringLiteral("Gravar"));
    BCancelar = botao("BCancelar", QStringLiteral("Cancelar"));
    BExcluir = botao("BExcluir", QStringLiteral("Excluir"));
    BDesfazer = botao("BDesfazer", QStringLiteral("Desfazer parcelamento"));
    botoes->addStretch(1);
    BFechar = botao("BFechar", QStringLiteral("Fechar"));
    v->addLayout(botoes);

    DBGrid1 = new QTableWidget(0, 4, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Valor"),
                                        QStringLiteral("Cheque")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 120);
    DBGrid1->setColumnWidth(2, 110);
    DBGrid1->setFocusPolicy(Qt::NoFocus);
    v->addWidget(DBGrid1, 1);

    auto* entrada = new QHBoxLayout;
    const auto campo = [&](const QString& t, QWidget* w) {
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(t, this));
        col->addWidget(w);
        entrada->addLayout(col);
    };
    DBEVencimento = new QDateEdit(QDate::currentDate(), this);
    DBEVencimento->setObjectName(QStringLiteral("DBEVencimento"));
    DBEVencimento->setCalendarPopup(true);
    DBEVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DBEDocumento = new QLineEdit(this);
    DBEDocumento->setObjectName(QStringLiteral("DBEDocumento"));
    DBEDocumento->setMaxLength(10);
    DBEValor = new QLineEdit(this);
    DBEValor->setObjectName(QStringLiteral("DBEValor"));
    DBEValor->setAlignment(Qt::AlignRight);
    DBECheque = new QLineEdit(this);
    DBECheque->setObjectName(QStringLiteral("DBECheque"));
    DBECheque->setMaxLength(10);
    DBLCBGrupo = new QComboBox(this);
    DBLCBGrupo->setObjectName(QStringLiteral("DBLCBGrupo"));
    // The blank first entry has no data, so currentData().toString() gives an empty group code for
    // it.
    DBLCBGrupo->addItem(QString());
    for (const auto& g : m_grupos) DBLCBGrupo->addItem(g.second, g.first);
    campo(QStringLiteral("Vencimento"), DBEVencimento);
    campo(QStringLiteral("Documento"), DBEDocumento);
    campo(QStringLiteral("Valor"), DBEValor);
    campo(QStringLiteral("Cheque"), DBECheque);
    campo(QStringLiteral("Centro de custos"), DBLCBGrupo);
    v->addLayout(entrada);
    // "," and "." both type the decimal separator.
    connect(DBEValor, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText does not emit textEdited, so this cannot call itself. It does move the cursor to
        // the end, hence the saved position, which stays right because one character replaces one:
        // "12.5" with the cursor at 3 becomes "12,5" with the cursor at 3.
        if (!t.contains(u'.')) return;
        const int pos = DBEValor->cursorPosition();
        DBEValor->setText(QString(t).replace(u'.', u','));
        DBEValor->setCursorPosition(pos);
    });

    connect(BIncluir, &QPushButton::clicked, this, [this] { Incluir(); });
    connect(BAlterar, &QPushButton::clicked, this, [this] { Alterar(); });
    connect(BGravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(BCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(BExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(BDesfazer, &QPushButton::clicked, this, [this] { DesfazerParcelamento(); });
    connect(BFechar, &QPushButton::clicked, this, [this] {
        // PodeFechar may write the plan, so m_gravou is read only after it returns.
        if (PodeFechar()) done(m_gravou ? QDialog::Accepted : QDialog::Rejected);
    });
    resize(640, 420);
    mostrar();
}

TFParcelamentoOrcamento::~TFParcelamentoOrcamento() = default;

// Rebuilds the grid from m_parcelas, so that row i of the grid is always element i of the list;
// Alterar and Excluir rely on this to use the current row as an index.
void TFParcelamentoOrcamento::mostrar()
{
    DBGrid1->setRowCount(int(m_parcelas.size()));
    for (int i = 0; i < m_parcelas.size(); ++i) {
        const Parcela& p = m_parcelas[i];
        const QStringList textos{p.vencimento.toString(QStringLiteral("dd/MM/yyyy")), p.documento,
                                 formato::FormatFloat(QStringLiteral("#,##0.00"), p.valor), p.cheque};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(i, c, item);
        }
    }
    // The navigation waits while a row is typed.
    for (QPushButton* b : {BIncluir, BAlterar, BExcluir, BDesfazer, BFechar}) b->setEnabled(!m_editando);
    for (QPushButton* b : {BGravar, BCancelar}) b->setEnabled(m_editando);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEVencimento, DBEDocumento, DBEValor, DBECheque, DBLCBGrupo})
        w->setEnabled(m_editando);
    DBGrid1->setEnabled(!m_editando);
}

void TFParcelamentoOrcamento::Incluir()
{
    if (m_editando) return;
    m_editando = true;
    // Tells Gravar to append instead of replacing a row.
    m_linhaEditada = -1;
    // The first instalment takes the forecast's own date, the next ones a month after the last row
    // of the list, whichever date is latest. addMonths cuts the day to the month's length:
    // 31/01/2023 is followed by 28/02/2023, and that by 28/03/2023.
    DBEVencimento->setDate(m_parcelas.isEmpty() ? m_previsao.vencimento : m_parcelas.last().vencimento.addMonths(1));
    DBEDocumento->setText(m_previsao.documento);
    DBEValor->clear();
    DBECheque->clear();
    // findData gives -1 for a code that is not in the list; qMax turns it into 0, the blank entry.
    DBLCBGrupo->setCurrentIndex(qMax(0, DBLCBGrupo->findData(m_previsao.grupo)));
    mostrar();
    // Focus comes after mostrar, because a disabled box cannot take it and mostrar is what enables
    // it.
    DBEVencimento->setFocus();
}

void TFParcelamentoOrcamento::Alterar()
{
    const int linha = DBGrid1->currentRow();
    // currentRow is -1 when no row is current, and the upper bound guards the index into
    // m_parcelas.
    if (m_editando || linha < 0 || linha >= m_parcelas.size()) return;
    const Parcela& p = m_parcelas[linha];
    m_editando = true;
    m_linhaEditada = linha;
    DBEVencimento->setDate(p.vencimento);
    DBEDocumento->setText(p.documento);
    // Unlike the grid, the box gets no thousands separators, so Gravar can read the text back as a
    // plain number.
    DBEValor->setText(formato::FormatFloat(QStringLiteral("0.00"), p.valor));
    DBECheque->setText(p.cheque);
    DBLCBGrupo->setCurrentIndex(qMax(0, DBLCBGrupo->findData(p.grupo)));
    mostrar();
    DBEVencimento->setFocus();
}

// Checks the typed row and puts it into the list in memory; the database is not touched here. A
// refusal returns false with m_editando still set, so the boxes stay open for correction. With no
// row being typed there is nothing to do and it returns true.
bool TFParcelamentoOrcamento::Gravar()
{
    if (!m_editando) return true;
    // Cents and no sign; more places, letters or nothing are refused.
    const QString informe = QStringLiteral("Informe o valor da parcela.");
    const std::optional<Exact> digitado = ui::NumeroDaCaixa(
        DBEValor, ui::SemSinal(ui::CampoDaColuna(QStringLiteral("Orcamento"), QStringLiteral("Valor"), QStringLiteral("Valor"))));
    if (!digitado) return false;
    const Currency valor = digitado->toCurrency(2, Rounding::HalfEven);
    // Zero can be a well-formed number, so it is refused here, apart from the check of the text.
    if (valor <= Currency()) {
        ui::ShowMessage(informe);
        DBEValor->setFocus();
        return false;
    }
    Parcela p{DBEVencimento->date(), DBEDocumento->text().trimmed(), valor, DBECheque->text().trimmed(),
              DBLCBGrupo->currentData().toString()};
    if (m_linhaEditada >= 0 && m_linhaEditada < m_parcelas.size()) m_parcelas[m_linhaEditada] = p;
    else m_parcelas << p;
    // The flag falls before mostrar, which enables the grid and disables the boxes according to
    // it. m_linhaEditada keeps its value for the selection below.
    m_editando = false;
    mostrar();
    // For a new row the last one is selected: with two rows before, the list now has three and row
    // 2 is chosen.
    DBGrid1->selectRow(m_linhaEditada >= 0 ? m_linhaEditada : int(m_parcelas.size()) - 1);
    return true;
}

// The list is not changed while a row is typed, so dropping the flag is enough to undo. The boxes
// keep their old text until Incluir or Alterar fills them again.
void TFParcelamentoOrcamento::Cancelar()
{
    m_editando = false;
    mostrar();
}

void TFParcelamentoOrcamento::Excluir()
{
    const int linha = DBGrid1->currentRow();
    if (m_editando || linha < 0 || linha >= m_parcelas.size()) return;
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    // Only the list in memory shrinks; the sum is not checked again until the dialog is closed.
    m_parcelas.removeAt(linha);
    mostrar();
}

void TFParcelamentoOrcamento::DesfazerParcelamento()
{
    if (m_editando) return;
    // An empty list lets PodeFechar close the dialog without writing anything.
    m_parcelas.clear();
    mostrar();
    ui::ShowMessage(MensagemSucesso);
}

// The order of the checks matters: a saved plan passes at once, a row being typed blocks, an empty
// plan passes without writing, and only then are the sum and the write tried. The dialog's result
// depends on m_gravou, not on this return value.
bool TFParcelamentoOrcamento::PodeFechar()
{
    // After a successful write, a further closing attempt must not write the plan again.
    if (m_gravou) return true;
    if (m_editando) {
        ui::ShowMessage(MensagemFecharEditando);
        return false;
    }
    if (m_parcelas.isEmpty()) return true;
    // Compared in memory first, so a plan that does not add up is refused without calling the
    // database.
    if (!ParcelamentoFecha(m_previsao.valor, m_parcelas)) {
        ui::ShowMessage(MensagemParcelamentoDiverge);
        return false;
    }
    try {
        // The forecast as the box shows it: another workstation may have
        // paid, split or changed it meanwhile.
        if (!GravarParcelamento(m_banco, m_previsao.chave2, m_parcelas, m_previsao.valor)) {
            ui::ShowMessage(MensagemParcelamentoDiverge);
            return false;
        }
    } catch (const db::Stale& e) {
        // Nothing was written; the dialog closes and the list is read again.
        ui::ErroPadrao(e.mensagem());
        // With the list empty, any later call returns before the write. m_gravou stays false, so
        // the dialog ends as Rejected.
        m_parcelas.clear();
        return true;
    } catch (const ErroComMensagem& e) {
        // Any other error keeps the dialog open with the plan typed.
        ui::ErroPadrao(e.mensagem());
        return false;
    }
    m_gravou = true;
    return true;
}

// Qt calls this on Esc, which would otherwise close the dialog past the checks. It uses done
// instead of QDialog::reject because a plan written by PodeFechar must end as Accepted.
void TFParcelamentoOrcamento::reject()
{
    if (PodeFechar()) done(m_gravou ? QDialog::Accepted : QDialog::Rejected);
}

void TFParcelamentoOrcamento::closeEvent(QCloseEvent* e)
{
    if (!PodeFechar()) {
        e->ignore();
        return;
    }
    // setResult only stores the code for the caller; accepting the event is what closes the
    // window.
    setResult(m_gravou ? QDialog::Accepted : QDialog::Rejected);
    e->accept();
}

TFMultiplicarPre::TFMultiplicarPre(QWidget* parent) : ui::JanelaParametros(parent)
{
    setObjectName(QStringLiteral("FMultiplicarPre"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    EQuantidade = new QLineEdit(this);
    EQuantidade->setObjectName(QStringLiteral("EQuantidade"));
    // Documents number the repeats with two digits: "01/99" at most.
    EQuantidade->setValidator(new QIntValidator(1, 98, EQuantidade));
    f->addRow(QStringLiteral("Quantidade de vezes"), EQuantidade);
    v->addLayout(f);
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(BitBtn1);
    v->addLayout(h);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const int n = EQuantidade->text().trimmed().toInt(&ok);
        // The validator lets an empty box or "0" stand as unfinished text, and the button does not
        // consult it. In both cases m_resultado is left unset while the dialog still closes.
        if (ok && n > 0) m_resultado = n;
        accept();
    });
}

