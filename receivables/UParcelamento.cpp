/*
 * Edits a list of instalments in memory and hands it to receivables::GravarParcelamento on the way
 * out. m_estado rules what may happen: inserting, deleting and closing need Navegando, and Gravar
 * or Cancelar lead back to it from Inserindo or Editando. m_atual is the index of the current
 * instalment in m_plano, or -1 for none; mostrarAtual copies that instalment into the boxes, and
 * atualizarGrade redraws the table and the balance. Fechar, reject and closeEvent all go through
 * podeFechar, and m_fechando keeps that check from running again while the dialog is already
 * closing.
 */
#include "receivables/UParcelamento.h"

#include "core/RelatorioParametros.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/CaixaNumero.h"
#include "platform/ui/Mensagens.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/TitulosReceber.h"
#include "receivables/URel_ComprovParcelamento.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using receivables::Parcela;

namespace {

QString dinheiroParcelamento(Currency c) { return formato::FormatFloat(QStringLiteral("#,##0.00"), c); }

// A combo of `codigo` / `descricao` rows, by description, with an empty first item.
void preencherListaParcelamento(db::Database& banco, QComboBox* c, const QString& sql, const QVariantList& valores = {})
{
    c->clear();
    c->addItem(QString(), QString());
    // The query must select the code first and the description second: column 0 becomes the item
    // data that escolherCodigoParcelamento searches, and column 1 the visible text.
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    while (q->next()) c->addItem(q->value(1).toString(), q->value(0).toString());
}

// Selects the item whose data equals `codigo`. findData gives -1 for a code that is not in the
// list, and the empty first item is chosen instead, so currentData then reads back as an empty
// code.
void escolherCodigoParcelamento(QComboBox* c, const QString& codigo)
{
    const int i = c->findData(codigo);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

}

// Reads the title once and keeps copies of its fields for the heading, for the starting values of
// a new instalment and for the voucher. The order of the calls at the end matters: montarTela
// shows those copies and creates the widgets, carregarListas fills its combos, and atualizarEstado
// needs the buttons it registered. When the title cannot be read, the copies keep their default
// values.
TFParcelamento::TFParcelamento(db::Database& banco, qint64 chave2, QWidget* parent, const QDate& hoje)
    : QDialog(parent), m_banco(banco), m_chave2(chave2), m_hoje(hoje)
{
    setObjectName(QStringLiteral("FParcelamento"));
    setWindowTitle(QStringLiteral("Parcelamento"));
    Opcoes.hoje = hoje;
    ImprimirComprovante = [](TFRel_ComprovParcelamento& r) {
        QString erro;
        if (!r.printDirect({}, 1, &erro)) ui::ErroPadrao(erro);
    };
    if (const std::optional<receivables::Titulo> t = receivables::LerTitulo(banco, chave2)) {
        m_valorTitulo = t->dinheiro(QStringLiteral("Valor"));
        // The plan is typed against this value: it must still be the title's.
        Opcoes.valorVisto = m_valorTitulo;
        m_vencimentoTitulo = t->data(QStringLiteral("Vencimento"));
        m_emissaoTitulo = t->data(QStringLiteral("Emissao"));
        m_documentoTitulo = t->texto(QStringLiteral("Documento"));
        m_clienteTitulo = t->cliente.nome;
        m_tipoTitulo = t->texto(QStringLiteral("Tipo"));
        m_bancoTitulo = t->texto(QStringLiteral("Banco"));
        m_agenciaTitulo = t->texto(QStringLiteral("Agencia"));
        m_chequeTitulo = t->texto(QStringLiteral("Cheque"));
    }
    montarTela();
    carregarListas();
    atualizarGrade();
    atualizarEstado(Estado::Navegando);
}

void TFParcelamento::montarTela()
{
    auto* raiz = new QVBoxLayout(this);

    auto* cabecalho = new QGroupBox(QStringLiteral("Descrição do título"), this);
    auto* lc = new QHBoxLayout(cabecalho);
    auto campoFixo = [&](const QString& rotulo, const QString& texto) {
        auto* f = new QFormLayout;
        auto* e = new QLineEdit(texto, cabecalho);
        e->setReadOnly(true);
        f->addRow(rotulo, e);
        lc->addLayout(f);
    };
    campoFixo(QStringLiteral("Vencimento"), formato::FormatDateTime(QStringLiteral("dd/mm/yyyy"), m_vencimentoTitulo));
    campoFixo(QStringLiteral("Documento"), m_documentoTitulo);
    campoFixo(QStringLiteral("Valor"), dinheiroParcelamento(m_valorTitulo));
    lc->addWidget(new QLabel(QStringLiteral("Saldo"), cabecalho));
    PSaldo = new QLabel(cabecalho);
    PSaldo->setObjectName(QStringLiteral("PSaldo"));
    PSaldo->setFrameShape(QFrame::Panel);
    PSaldo->setFrameShadow(QFrame::Sunken);
    PSaldo->setMinimumWidth(110);
    PSaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont negrito = PSaldo->font();
    negrito.setBold(true);
    PSaldo->setFont(negrito);
    lc->addWidget(PSaldo);
    raiz->addWidget(cabecalho);

    auto* nav = new QGroupBox(QStringLiteral("Navegação / Movimentação"), this);
    auto* ln = new QHBoxLayout(nav);
    // Each button is stored in m_botoes under its object name, and atualizarEstado looks it up by
    // the same text. A name changed only here would make that lookup return a null pointer, which
    // is then dereferenced.
    auto botao = [&](const QString& nome, const QString& texto, const QString& dica, void (TFParcelamento::*f)()) {
        auto* b = new QToolButton(nav);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setMinimumWidth(34);
        connect(b, &QToolButton::clicked, this, f);
        m_botoes.insert(nome, b);
        ln->addWidget(b);
        return b;
    };
    botao(QStringLiteral("Primeiro"), QStringLiteral("|<"), QStringLiteral("Primeiro"), &TFParcelamento::Primeiro);
    botao(QStringLiteral("Anterior"), QStringLiteral("<"), QStringLiteral("Anterior"), &TFParcelamento::Anterior);
    botao(QStringLiteral("Proximo"), QStringLiteral(">"), QStringLiteral("Próximo"), &TFParcelamento::Proximo);
    botao(QStringLiteral("Ultimo"), QStringLiteral(">|"), QStringLiteral("Último"), &TFParcelamento::Ultimo);
    ln->addSpacing(10);
    botao(QStringLiteral("Inserir"), QStringLiteral("+"), QStringLiteral("Inserir"), &TFParcelamento::Inserir);
    botao(QStringLiteral("Excluir"), QStringLiteral("−"), QStringLiteral("Excluir"), &TFParcelamento::Excluir);
    botao(QStringLiteral("Editar"), QStringLiteral("Editar"), QStringLiteral("Alterar"), &TFParcelamento::Editar);
    ln->addSpacing(10);
    botao(QStringLiteral("Gravar"), QStringLiteral("✓"), QStringLiteral("Gravar"), &TFParcelamento::Gravar);
    botao(QStringLiteral("Cancelar"), QStringLiteral("✗"), QStringLiteral("Cancelar"), &TFParcelamento::Cancelar);
    ln->addStretch();
    botao(QStringLiteral("SpeedButton3"), QStringLiteral("Desfazer"), QStringLiteral("Desfazer parcelamento"),
          &TFParcelamento::SpeedButton3Click);
    botao(QStringLiteral("SBComprovante"), QStringLiteral("Comprovante"), QStringLiteral("Comprovante de Parcelamento"),
          &TFParcelamento::SBComprovanteClick);
    raiz->addWidget(nav);

    auto* entrada = new QGroupBox(this);
    auto* le = new QGridLayout(entrada);
    // One logical row takes two grid rows, the label above and the box below: `linha` 1 uses grid
    // rows 2 and 3. The filter installed here is what brings the keys of each box to eventFilter.
    auto rotulado = [&](int linha, int coluna, const QString& rotulo, QWidget* w) {
        auto* l = new QLabel(rotulo, entrada);
        l->setBuddy(w);
        le->addWidget(l, linha * 2, coluna);
        le->addWidget(w, linha * 2 + 1, coluna);
        w->installEventFilter(this);
    };
    DBEVencimento = new QDateEdit(entrada);
    DBEVencimento->setObjectName(QStringLiteral("DBEVencimento"));
    DBEVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DBEVencimento->setCalendarPopup(true);
    auto linha = [&](const QString& nome, int max) {
        auto* e = new QLineEdit(entrada);
        e->setObjectName(nome);
        e->setMaxLength(max);
        return e;
    };
    DBEdit7 = linha(QStringLiteral("DBEdit7"), 15);
    DBEBanco = linha(QStringLiteral("DBEBanco"), 3);
    DBEdit4 = linha(QStringLiteral("DBEdit4"), 10);
    DBEdit3 = linha(QStringLiteral("DBEdit3"), 14);
    DBEdit3->setInputMask(QStringLiteral("99999999999999;_"));
    DBEdit6 = linha(QStringLiteral("DBEdit6"), 10);
    DBLookupComboBox1 = new QComboBox(entrada);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBCBPortador = new QComboBox(entrada);
    DBCBPortador->setObjectName(QStringLiteral("DBCBPortador"));
    DBCBPlanoContas = new QComboBox(entrada);
    DBCBPlanoContas->setObjectName(QStringLiteral("DBCBPlanoContas"));
    DBEValor = linha(QStringLiteral("DBEValor"), 20);
    DBEValor->setAlignment(Qt::AlignRight);
    rotulado(0, 0, QStringLiteral("Vencimento"), DBEVencimento);
    rotulado(0, 1, QStringLiteral("Documento"), DBEdit7);
    rotulado(0, 2, QStringLiteral("Banco"), DBEBanco);
    rotulado(0, 3, QStringLiteral("Agência"), DBEdit4);
    rotulado(1, 0, QStringLiteral("CPF / CGC (Cheque)"), DBEdit3);
    rotulado(1, 1, QStringLiteral("Cheque"), DBEdit6);
    rotulado(1, 2, QStringLiteral("Descrição do recebimento"), DBLookupComboBox1);
    rotulado(1, 3, QStringLiteral("Portador"), DBCBPortador);
    rotulado(2, 0, QStringLiteral("Plano de contas"), DBCBPlanoContas);
    rotulado(2, 1, QStringLiteral("Valor"), DBEValor);
    le->setColumnStretch(2, 1);
    le->setColumnStretch(3, 1);
    raiz->addWidget(entrada);
    // The tab order is also the order Enter follows, because eventFilter calls focusNextChild.
    // DBEValor has to stay last, since leaving it is what completes a new instalment.
    QWidget::setTabOrder(DBEVencimento, DBEdit7);
    QWidget::setTabOrder(DBEdit7, DBEBanco);
    QWidget::setTabOrder(DBEBanco, DBEdit4);
    QWidget::setTabOrder(DBEdit4, DBEdit3);
    QWidget::setTabOrder(DBEdit3, DBEdit6);
    QWidget::setTabOrder(DBEdit6, DBLookupComboBox1);
    QWidget::setTabOrder(DBLookupComboBox1, DBCBPortador);
    QWidget::setTabOrder(DBCBPortador, DBCBPlanoContas);
    QWidget::setTabOrder(DBCBPlanoContas, DBEValor);
    connect(DBEdit3, &QLineEdit::editingFinished, this, &TFParcelamento::conferirSacado);

    Grade = new QTableWidget(0, 3, this);
    Grade->setObjectName(QStringLiteral("DBGrid1"));
    Grade->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Valor")});
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->verticalHeader()->hide();
    Grade->horizontalHeader()->setStretchLastSection(true);
    Grade->setColumnWidth(0, 100);
    Grade->setColumnWidth(1, 160);
    // The table takes no keyboard focus, which keeps it out of the Tab and Enter chain; a mouse
    // click still reaches the handler below.
    Grade->setFocusPolicy(Qt::NoFocus);
    connect(Grade, &QTableWidget::cellClicked, this, [this](int l, int) {
        // A click during an insertion or an edit is ignored, because mostrarAtual would overwrite
        // what is being typed.
        if (m_estado != Estado::Navegando || l < 0 || l >= m_plano.size()) return;
        m_atual = l;
        mostrarAtual();
    });
    raiz->addWidget(Grade, 1);
    resize(720, 520);
}

void TFParcelamento::carregarListas()
{
    preencherListaParcelamento(m_banco, DBLookupComboBox1,
                               QStringLiteral("SELECT Faturador, Descricao FROM Cad_Faturadores ORDER BY Descricao"));
    preencherListaParcelamento(m_banco, DBCBPortador, QStringLiteral("SELECT Operacao, Descricao FROM Operacoes ORDER BY Descricao"));
    preencherListaParcelamento(
        m_banco, DBCBPlanoContas,
        QStringLiteral("SELECT Despesa, Descricao FROM Despesas WHERE Movimento = ? AND TipoDespesa = ? ORDER BY Descricao"),
        {QStringLiteral("T"), QStringLiteral("F")});
}

// Worked out from the whole plan on each call, so there is no stored balance that could fall out
// of step with m_plano.
Currency TFParcelamento::Saldo() const { return receivables::SaldoParcelamento(m_valorTitulo, m_plano); }

// Rebuilds the table from m_plano, so it has to run after each change to the plan. It also brings
// m_atual back into range, which is why callers run it before mostrarAtual.
void TFParcelamento::atualizarGrade()
{
    Grade->setRowCount(int(m_plano.size()));
    for (int i = 0; i < m_plano.size(); ++i) {
        const Parcela& p = m_plano[i];
        // The table owns its items, and setItem deletes the one that was in the cell before, so
        // redrawing over old rows leaks nothing.
        Grade->setItem(i, 0, new QTableWidgetItem(formato::FormatDateTime(QStringLiteral("dd/mm/yyyy"), p.vencimento)));
        Grade->setItem(i, 1, new QTableWidgetItem(p.documento));
        auto* v = new QTableWidgetItem(dinheiroParcelamento(p.valor));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grade->setItem(i, 2, v);
    }
    // With three instalments and the last one (index 2) removed, the size is 2 and m_atual becomes
    // 1. When the only instalment is removed it becomes -1, the mark for none.
    if (m_atual >= m_plano.size()) m_atual = int(m_plano.size()) - 1;
    if (m_atual >= 0) Grade->selectRow(m_atual);
    PSaldo->setText(formato::FormatFloat(QStringLiteral("R$ #,##0.00"), Saldo()));
}

void TFParcelamento::mostrarAtual()
{
    // With no current instalment the default Parcela empties the text boxes and combos, so the
    // same lines serve both cases.
    Parcela p;
    if (m_atual >= 0 && m_atual < m_plano.size()) p = m_plano[m_atual];
    // QDateEdit ignores an invalid date and would go on showing the previous instalment's, so
    // m_hoje takes its place.
    DBEVencimento->setDate(p.vencimento.isValid() ? p.vencimento : m_hoje);
    DBEdit7->setText(p.documento);
    DBEBanco->setText(p.banco);
    DBEdit4->setText(p.agencia);
    DBEdit3->setText(p.cgcCheque);
    // A number loaded from the plan counts as already checked, so conferirSacado does not query it
    // again until it changes.
    m_sacadoConferido = DBEdit3->text();
    DBEdit6->setText(p.cheque);
    escolherCodigoParcelamento(DBLookupComboBox1, p.tipo);
    escolherCodigoParcelamento(DBCBPortador, p.portador);
    escolherCodigoParcelamento(DBCBPlanoContas, p.planoContas);
    // With no instalment the value box stays empty instead of showing an amount nobody typed.
    DBEValor->setText(m_atual >= 0 ? dinheiroParcelamento(p.valor) : QString());
    if (m_atual >= 0) Grade->selectRow(m_atual);
}

// The one place that assigns m_estado after construction, so the state and the enabled widgets
// change together. Gravar, Cancelar and the boxes are enabled during an insertion or edit, the
// other buttons while Navegando.
void TFParcelamento::atualizarEstado(Estado e)
{
    m_estado = e;
    const bool editando = e != Estado::Navegando;
    for (const char* n : {"Primeiro", "Anterior", "Proximo", "Ultimo", "Inserir", "Excluir", "Editar", "SpeedButton3", "SBComprovante"})
        m_botoes.value(QString::fromLatin1(n))->setEnabled(!editando);
    m_botoes.value(QStringLiteral("Gravar"))->setEnabled(editando);
    m_botoes.value(QStringLiteral("Cancelar"))->setEnabled(editando);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEVencimento, DBEdit7, DBEBanco, DBEdit4, DBEdit3, DBEdit6, DBLookupComboBox1,
                                                      DBCBPortador, DBCBPlanoContas, DBEValor})
        w->setEnabled(editando);
}

void TFParcelamento::Primeiro()
{
    if (m_plano.isEmpty()) return;
    m_atual = 0;
    mostrarAtual();
}

void TFParcelamento::Anterior()
{
    if (m_atual > 0) --m_atual;
    mostrarAtual();
}

void TFParcelamento::Proximo()
{
    // On the last instalment the index stays put. With an empty plan m_atual is -1 and 0 < 0 is
    // false, so it stays -1.
    if (m_atual + 1 < m_plano.size()) ++m_atual;
    mostrarAtual();
}

void TFParcelamento::Ultimo()
{
    // An empty plan gives -1, which mostrarAtual shows as empty boxes, so no separate test is
    // needed.
    m_atual = int(m_plano.size()) - 1;
    mostrarAtual();
}

// Only fills the boxes: m_plano gains nothing until Gravar, and m_atual keeps pointing at the
// instalment shown before, which is where Cancelar returns.
void TFParcelamento::Inserir()
{
    if (m_estado != Estado::Navegando) return;
    // The state changes first because the boxes are disabled while Navegando, and setFocus at the
    // end has no effect on a disabled widget.
    atualizarEstado(Estado::Inserindo);
    // A new instalment starts from the split title's payment details.
    DBEVencimento->setDate(m_vencimentoTitulo.isValid() ? m_vencimentoTitulo : m_hoje);
    DBEdit7->setText(m_documentoTitulo);
    DBEBanco->setText(m_bancoTitulo);
    DBEdit4->setText(m_agenciaTitulo);
    DBEdit3->clear();
    // Emptied together with the box, so conferirSacado does not skip a number merely because the
    // previous instalment had the same one.
    m_sacadoConferido.clear();
    DBEdit6->setText(m_chequeTitulo);
    escolherCodigoParcelamento(DBLookupComboBox1, m_tipoTitulo);
    escolherCodigoParcelamento(DBCBPortador, QString());
    escolherCodigoParcelamento(DBCBPlanoContas, QString());
    DBEValor->clear();
    DBEVencimento->setFocus();
}

// Only unlocks the boxes, since mostrarAtual has already loaded the current instalment into them.
// With m_atual at -1 there is nothing to edit.
void TFParcelamento::Editar()
{
    if (m_estado != Estado::Navegando || m_atual < 0) return;
    atualizarEstado(Estado::Editando);
    DBEVencimento->setFocus();
}

// Moves the boxes into m_plano, not into the database. The value is judged before anything else is
// read: an empty one cancels, a refused one keeps the state and the typing, and a good one is
// stored. After a refusal m_estado is still Inserindo or Editando, and eventFilter relies on that
// to know it must not start another instalment.
void TFParcelamento::Gravar()
{
    if (m_estado == Estado::Navegando) return;
    const bool valorComFoco = DBEValor->hasFocus();
    // An instalment's value as a title keeps it: cents, no sign.
    const formato::NumeroDigitado valor = formato::LerNumeroDigitado(
        DBEValor->text(), formato::SemSinal(db::DominioDe(QStringLiteral("CAReceber"), QStringLiteral("Valor"))));
    if (valor.vazio()) {
        // An instalment without a value is dropped without a word.
        Cancelar();
        return;
    }
    if (valor.recusado()) {
        // Cents and no sign: anything else is corrected by the clerk, the
        // typing kept.
        ui::ShowMessage(formato::MensagemValorInvalido(DBEValor->text(), ui::RotuloDaCaixa(DBEValor)));
        DBEValor->setFocus();
        return;
    }
    Parcela p;
    p.vencimento = DBEVencimento->date();
    p.documento = DBEdit7->text().trimmed();
    p.banco = DBEBanco->text().trimmed();
    p.agencia = DBEdit4->text().trimmed();
    p.cgcCheque = receivables::DigitosCGCCheque(DBEdit3->text());
    p.cheque = DBEdit6->text().trimmed();
    p.tipo = DBLookupComboBox1->currentData().toString();
    p.portador = DBCBPortador->currentData().toString();
    p.planoContas = DBCBPlanoContas->currentData().toString();
    p.valor = valor.valor.toCurrency(2, Rounding::HalfEven);
    // An insertion appends and makes the new instalment the current one. An edit replaces the
    // instalment at m_atual, which Editar has checked is not -1 and which the disabled navigation
    // buttons and ignored table clicks leave in place.
    if (m_estado == Estado::Inserindo) {
        m_plano << p;
        m_atual = int(m_plano.size()) - 1;
    } else {
        m_plano[m_atual] = p;
    }
    atualizarEstado(Estado::Navegando);
    atualizarGrade();
    // Reloads the boxes from the stored instalment, so they show the trimmed texts and the
    // formatted value rather than the raw typing.
    mostrarAtual();
    if (valorComFoco) DBEVencimento->setFocus();
}

// Discards the typing by loading the current instalment from m_plano again. When Gravar comes here
// because the value was emptied during an edit, the instalment in the plan therefore keeps its
// earlier contents.
void TFParcelamento::Cancelar()
{
    if (m_estado == Estado::Navegando) return;
    atualizarEstado(Estado::Navegando);
    mostrarAtual();
}

void TFParcelamento::Excluir()
{
    if (m_estado != Estado::Navegando || m_atual < 0) return;
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    // The following instalment slides into the same index: removing index 0 of three leaves the
    // former second one current. If the last was removed, atualizarGrade pulls m_atual back before
    // mostrarAtual reads it.
    m_plano.removeAt(m_atual);
    atualizarGrade();
    mostrarAtual();
}

// Clears the plan in memory and touches no database row. Closing afterwards writes nothing,
// because podeFechar lets an empty plan through before it reaches the write.
void TFParcelamento::SpeedButton3Click()
{
    if (m_estado != Estado::Navegando) return;
    m_plano.clear();
    m_atual = -1;
    atualizarGrade();
    mostrarAtual();
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}

void TFParcelamento::SBComprovanteClick()
{
    if (m_plano.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Não existe títulos parcelados para impressão"));
        return;
    }
    // The voucher is built from the plan in memory, so it can be printed before the plan is
    // written. `r` is a local object: a replacement for ImprimirComprovante must be done with it
    // before returning and must not keep the reference.
    TFRel_ComprovParcelamento r(core::DadosEmpresaRelatorio(m_banco), m_emissaoTitulo, m_clienteTitulo, m_documentoTitulo);
    for (const Parcela& p : m_plano) r.AdicionarLinha(p.vencimento, p.documento, p.cheque, p.valor);
    ImprimirComprovante(r);
}

// Warns about the cheque's tax number without blocking the instalment. The last number looked at
// is remembered, so passing through the box again without a change neither queries nor warns
// twice.
void TFParcelamento::conferirSacado()
{
    const QString cgc = receivables::DigitosCGCCheque(DBEdit3->text());
    if (cgc == m_sacadoConferido) return;
    // Recorded before the query, so a second signal that arrives while the message is open finds
    // the number already handled.
    m_sacadoConferido = cgc;
    ui::ExecutarAcao([&] {
        if (receivables::SacadoComChequeDevolvido(m_banco, cgc)) ui::ShowMessage(QStringLiteral("O sacado possui Cheque devolvido"));
    });
}

// Decides whether the dialog may close and also performs the write, so it must not be called as a
// mere test. True can mean that the plan was written, that there was none, or that the title had
// changed. An insertion or edit in progress is refused first, because its typing is not in m_plano
// yet and neither the total nor the write would include it.
bool TFParcelamento::podeFechar()
{
    // After a successful write a further call ends here, so the same plan is not sent twice.
    if (m_gravado) return true;
    if (m_estado != Estado::Navegando) {
        ui::ShowMessage(QStringLiteral("Impossível fechar, alteração de dados em andamento"));
        return false;
    }
    if (m_plano.isEmpty()) return true;
    if (!receivables::ParcelamentoConfere(m_valorTitulo, m_plano)) {
        ui::ShowMessage(QStringLiteral("O valor do parcelamento diverge do título"));
        return false;
    }
    try {
        receivables::GravarParcelamento(m_banco, m_chave2, m_plano, Opcoes);
    } catch (const db::Stale& e) {
        // Settled, sold or changed at another workstation: this plan can
        // never be written. The dialog closes and the list shows the title
        // as it now stands.
        ui::ErroPadrao(e.mensagem());
        // m_gravado stays false, so Fechar ends with Rejected, and Recusado lets the caller tell
        // this from a plain cancel.
        m_recusado = true;
        return true;
    } catch (const ErroComMensagem& e) {
        // Any other error keeps the dialog open with the plan typed.
        ui::ErroPadrao(e.mensagem());
        return false;
    }
    m_gravado = true;
    return true;
}

bool TFParcelamento::Fechar()
{
    if (!podeFechar()) return false;
    // Set before done, so that a reject or close event arriving from here on skips podeFechar.
    m_fechando = true;
    done(m_gravado ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

// Escape arrives here and must obey the closing rules, so it is sent to Fechar.
// QDialog::closeEvent also calls reject on a visible dialog; by then m_fechando is set and the
// base class finishes the job.
void TFParcelamento::reject()
{
    if (m_fechando) {
        QDialog::reject();
        return;
    }
    Fechar();
}

void TFParcelamento::closeEvent(QCloseEvent* e)
{
    if (m_fechando || podeFechar()) {
        // Must be set before QDialog::closeEvent, which calls reject. Without it that call would
        // run podeFechar again, and a plan just refused because the title changed would be
        // submitted a second time.
        m_fechando = true;
        setResult(m_gravado ? QDialog::Accepted : QDialog::Rejected);
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

// Receives the keys of the entry boxes before the boxes do. In DBEValor, Enter or Tab completes a
// new instalment, while only Enter completes an edit and Tab moves on as usual. Elsewhere Enter
// acts like Tab. Returning true consumes the key, so neither the box nor the dialog handles it
// again.
bool TFParcelamento::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == DBEValor && (enter || k->key() == Qt::Key_Tab) && m_estado == Estado::Inserindo) {
            // Leaving the value of a new instalment posts it and, while
            // something is left to split, opens the next one.
            Gravar();
            // A refused value leaves the state at Inserindo, and the first test then keeps Inserir
            // from being called over the text awaiting correction. The balance is computed after
            // Gravar, so it already counts the instalment just stored.
            if (m_estado == Estado::Navegando && receivables::OferecerOutraParcela(Saldo())) Inserir();
            return true;
        }
        if (enter) {
            if (o == DBEValor && m_estado == Estado::Editando) {
                Gravar();
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
