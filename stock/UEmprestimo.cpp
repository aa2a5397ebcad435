/*
 * A dialog that creates, edits, browses, prints and deletes loan rows of Estoque for one
 * direction, fixed at construction. Its state is m_chave2 and m_lido: 0 and no value mean a new
 * loan, otherwise they hold the key and the values Carregar read, which Gravar and Excluir hand on
 * so that a row changed meanwhile comes back as db::Stale. Navegar finds a neighbouring key and
 * gives it to Carregar, which fills the controls and runs both look-ups. A successful save or
 * deletion ends in Novo, which empties the form.
 */
#include "stock/UEmprestimo.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/SaldoEstoque.h"
#include "core/UDataModule1.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "stock/URel_ComprovanteEmprestimo.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// textEdited comes from typing and not from setText, so rewriting the text does not call the
// handler again, and what Carregar loads keeps its case. setText sends the cursor to the end;
// without the saved position, a letter typed in the middle of a word would throw the clerk to its
// end.
QLineEdit* emprEditMaiusculo(QWidget* pai)
{
    auto* e = new QLineEdit(pai);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}

// The range has to be set: a QDoubleSpinBox starts with 0 to 99.99 and two decimals, so setValue
// would turn a loaded quantity of 150 into 99.99. Negative values can be typed, so any rule about
// the sign belongs to the save.
QDoubleSpinBox* emprNumero(QWidget* pai)
{
    auto* s = new QDoubleSpinBox(pai);
    s->setRange(-999999999, 999999999);
    s->setDecimals(3);
    return s;
}

}

TFEmprestimo::TFEmprestimo(db::Database& banco, emprestimo::Direcao direcao, QWidget* pai)
    : QDialog(pai), m_banco(banco), m_direcao(direcao)
{
    setWindowTitle(direcao == emprestimo::Direcao::Entrada ? QStringLiteral("Empréstimo - entrada")
                                                           : QStringLiteral("Empréstimo - saída"));
    auto* form = new QFormLayout;
    DData = new QDateEdit(QDate::currentDate(), this);
    DData->setCalendarPopup(true);
    DData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EProduto = emprEditMaiusculo(this);
    LDescricao = new QLabel(this);
    EUnidade = emprNumero(this);
    EQuantidade = emprNumero(this);
    LCusto = new QLabel(this);
    EDocumento = emprEditMaiusculo(this);
    ELote = emprEditMaiusculo(this);
    ECliente = emprEditMaiusculo(this);
    LNomeCliente = new QLabel(this);
    EObservacoes = emprEditMaiusculo(this);
    LEstoque = new QLabel(this);
    LLocalizacao = new QLabel(this);
    // The limit applies to setText as well as to typing: one shorter than its column would cut a
    // stored value when Carregar shows it.
    EProduto->setMaxLength(30);
    ECliente->setMaxLength(5);
    EDocumento->setMaxLength(20);
    ELote->setMaxLength(30);
    EObservacoes->setMaxLength(255);
    form->addRow(QStringLiteral("Data"), DData);
    form->addRow(QStringLiteral("Código"), EProduto);
    form->addRow(QStringLiteral("Descrição"), LDescricao);
    form->addRow(QStringLiteral("Vol."), EUnidade);
    form->addRow(QStringLiteral("Qtd."), EQuantidade);
    form->addRow(QStringLiteral("Custo"), LCusto);
    form->addRow(QStringLiteral("Documento"), EDocumento);
    form->addRow(QStringLiteral("Lote"), ELote);
    form->addRow(QStringLiteral("Cliente"), ECliente);
    form->addRow(QString(), LNomeCliente);
    form->addRow(QStringLiteral("Observações"), EObservacoes);
    form->addRow(QStringLiteral("Estoque"), LEstoque);
    form->addRow(QStringLiteral("Localização"), LLocalizacao);

    auto* botoes = new QHBoxLayout;
    auto* bAnterior = new QPushButton(QStringLiteral("<"), this);
    bAnterior->setToolTip(QStringLiteral("Empréstimo anterior"));
    auto* bProximo = new QPushButton(QStringLiteral(">"), this);
    bProximo->setToolTip(QStringLiteral("Próximo empréstimo"));
    auto* bNovo = new QPushButton(QStringLiteral("Novo"), this);
    auto* bGravar = new QPushButton(QStringLiteral("Gravar"), this);
    auto* bExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto* bFechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(bAnterior);
    botoes->addWidget(bProximo);
    botoes->addStretch();
    // Push buttons in a QDialog are auto-default, so Enter in an edit would also click one. Enter
    // moves the focus here, hence the setting is off on all six buttons.
    bAnterior->setAutoDefault(false);
    bProximo->setAutoDefault(false);
    for (QPushButton* b : {bNovo, bGravar, bExcluir, bFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(form);
    raiz->addLayout(botoes);
    connect(bAnterior, &QPushButton::clicked, this, [this] { Navegar(false); });
    connect(bProximo, &QPushButton::clicked, this, [this] { Navegar(true); });
    connect(bExcluir, &QPushButton::clicked, this, &TFEmprestimo::Excluir);
    connect(bNovo, &QPushButton::clicked, this, &TFEmprestimo::Novo);
    connect(bGravar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(bFechar, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter and on loss of focus. An unregistered code pulls the focus
    // back; an empty one passes, so the field can be left blank.
    connect(EProduto, &QLineEdit::editingFinished, this, [this] {
        if (!SairProduto()) EProduto->setFocus();
    });
    connect(ECliente, &QLineEdit::editingFinished, this, [this] {
        if (!SairCliente()) ECliente->setFocus();
    });
    // Enter moves to the next control.
    for (QLineEdit* e : {EProduto, EDocumento, ELote, ECliente, EObservacoes})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    resize(520, sizeHint().height());
}

// The labels are cleared before the look-up, so a refused code never stands beside the previous
// product's description, cost or location. An empty code skips the look-up and returns true.
// Carregar calls this too and ignores the result.
bool TFEmprestimo::SairProduto()
{
    const QString produto = EProduto->text().trimmed();
    LDescricao->clear();
    LCusto->clear();
    LLocalizacao->clear();
    if (!produto.isEmpty()) {
        db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT Descricao, Custo, Localizacao FROM Cad_Produtos WHERE Produto = ?"),
            {produto});
        if (!q->next()) {
            ui::ShowMessage(QStringLiteral("Produto não cadastrado"));
            return false;
        }
        LDescricao->setText(q->value(0).toString().trimmed());
        // The amount stays a scaled integer from fromDb to Currency::fromRaw, with no detour
        // through double.
        const QVariant c = db::sql::fromDb(m_banco.backend(), db::FieldType::Money, q->value(1));
        LCusto->setText(formato::FormatFloat(QStringLiteral("#,##0.00"), Currency::fromRaw(c.toLongLong())));
        LLocalizacao->setText(q->value(2).toString().trimmed());
    }
    LEstoque->setText(formato::FormatFloat(QStringLiteral("#,##0.00"), estoque::SaldoProduto(m_banco, produto).quantidade));
    return true;
}

bool TFEmprestimo::SairCliente()
{
    const QString cliente = ECliente->text().trimmed();
    LNomeCliente->clear();
    if (cliente.isEmpty()) return true;
    db::sql::Statement q =
        db::sql::exec(m_banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {cliente});
    if (!q->next()) {
        ui::ShowMessage(QStringLiteral("Cliente não cadastrado"));
        return false;
    }
    LNomeCliente->setText(q->value(0).toString().trimmed());
    return true;
}

// Copies the controls into a loan and leaves the rules to GravarEmprestimo, whose refusals arrive
// as exceptions. Once saved, the form starts a new loan, so a second click does not write to the
// same row.
bool TFEmprestimo::Gravar()
{
    emprestimo::Emprestimo e;
    e.data = DData->date();
    e.produto = EProduto->text().trimmed();
    e.cliente = ECliente->text().trimmed();
    e.documento = EDocumento->text().trimmed();
    e.lote = ELote->text().trimmed();
    e.descricao = EObservacoes->text().trimmed();
    e.quantidade = EQuantidade->value();
    e.unidade = EUnidade->value();
    try {
        // Key 0 stands for a new loan and goes without a snapshot, since there is no earlier row
        // to compare.
        emprestimo::GravarEmprestimo(m_banco, m_direcao, e, m_chave2, m_chave2 ? m_lido : std::nullopt);
    } catch (const db::Stale& erro) {
        // The typing is given up here, because it rested on values the database no longer holds.
        ui::ShowMessage(erro.mensagem());
        recarregar();
        return false;
    } catch (const ErroComMensagem& erro) {
        // Any other error keeps the loan on screen as typed.
        ui::ShowMessage(erro.mensagem());
        return false;
    }
    // The loan is already written at this point: answering no leaves it in place.
    if (ui::Confirmar(QStringLiteral("Imprimir comprovante?"))) Imprimir(e.cliente);
    Novo();
    return true;
}

// The receipt is asked for by client, direction and current date, not by loan key, so it can list
// more than the loan just saved.
void TFEmprestimo::Imprimir(const QString& cliente)
{
    const auto linhas = emprestimo::LinhasComprovante(m_banco, m_direcao, cliente, QDate::currentDate());
    if (linhas.isEmpty()) {
        ui::ShowMessage(emprestimo::SemRegistros);
        return;
    }
    QString nome;
    {
        // The inner block ends this statement before the next query on the connection. A client
        // not found leaves the name empty and the receipt is still made.
        db::sql::Statement q = db::sql::exec(m_banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {cliente});
        if (q->next()) nome = q->value(0).toString().trimmed();
    }
    const EmpresaComprovante empresa = LerEmpresaComprovante(m_banco);
    const QDate hoje = QDate::currentDate();
    std::unique_ptr<TFRel_ComprovanteEmprestimo> r;
    if (m_direcao == emprestimo::Direcao::Entrada) r = std::make_unique<TFRel_ComprovanteEmprestimoEntrada>(empresa, nome, linhas, hoje);
    else r = std::make_unique<TFRel_ComprovanteEmprestimoSaida>(empresa, nome, linhas, hoje);
    // The report is destroyed when this method returns, so the handler must finish with the
    // reference during the call.
    if (AoImprimir) {
        AoImprimir(*r);
        return;
    }
    // Previewed where the carrier asks for it, else straight to the printer.
    if (perfil::Ativo(67)) {
        core::MostrarPrevia(*r, this);
        return;
    }
    QString erro;
    // A failure that brings no text ends silently.
    if (!r->printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ShowMessage(erro);
}

// The nearest key comes from an aggregate, so gaps do not matter: from loan 40, forward is the MIN
// above 40 and back is the MAX below 40. From a new row, forward gives the lowest key above 0.
bool TFEmprestimo::Navegar(bool adiante)
{
    // Only the loans of this window's direction are ever shown.
    const QString sql = QStringLiteral("SELECT %1(Chave2) FROM Estoque WHERE %2 AND Chave2 %3 ?")
                            .arg(adiante ? QStringLiteral("MIN") : QStringLiteral("MAX"),
                                 emprestimo::CondicaoEmprestimos(m_direcao),
                                 adiante ? QStringLiteral(">") : QStringLiteral("<"));
    // From a new row, back goes to the last loan.
    const qlonglong de = m_chave2 == 0 && !adiante ? std::numeric_limits<qint32>::max() : m_chave2;
    return ui::ExecutarAcao([&] {
        db::sql::Statement q = db::sql::exec(m_banco, sql, {de});
        // MIN and MAX return a row even when nothing matches; its value is then NULL, which means
        // there is no further loan.
        if (!q->next() || q->value(0).isNull()) return false;
        return Carregar(q->value(0).toLongLong());
    }, false);
}

// The direction is part of the WHERE, so the key of another kind of stock row returns false, with
// the form and m_chave2 untouched.
bool TFEmprestimo::Carregar(qlonglong chave2)
{
    db::sql::Statement q = db::sql::exec(
        m_banco,
        QStringLiteral("SELECT Data, Produto, Unidade, Quantidade, Documento, Lote, Cliente, Descricao FROM Estoque "
                       "WHERE Chave2 = ? AND ") + emprestimo::CondicaoEmprestimos(m_direcao),
        {chave2});
    if (!q->next()) return false;
    const auto texto = [&q](int i) { return q->value(i).toString().trimmed(); };
    DData->setDate(db::sql::fromDb(m_banco.backend(), db::FieldType::DateTime, q->value(0)).toDateTime().date());
    EProduto->setText(texto(1));
    EUnidade->setValue(q->value(2).toDouble());
    EQuantidade->setValue(q->value(3).toDouble());
    EDocumento->setText(texto(4));
    ELote->setText(texto(5));
    ECliente->setText(texto(6));
    EObservacoes->setText(texto(7));
    m_chave2 = chave2;
    // The quantity comes from the query, not from the spin box, which rounds to three decimals: a
    // stored 1.2346 is shown as 1.235 but remembered as 1.2346.
    m_lido = emprestimo::EmprestimoLido{texto(1), texto(6), q->value(3).toDouble()};
    // setText does not emit editingFinished, so the look-ups are run by hand. Their result is
    // ignored: a loan whose product or client is no longer registered still opens.
    SairProduto();
    SairCliente();
    return true;
}

void TFEmprestimo::Excluir()
{
    if (m_chave2 == 0) {
        // A row not yet written: the typing is dropped.
        Novo();
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    try {
        // The snapshot goes with the key, so that a row altered since it was shown is reported
        // instead of removed.
        emprestimo::ExcluirEmprestimo(m_banco, m_direcao, m_chave2, m_lido);
    } catch (const db::Stale& e) {
        ui::ShowMessage(e.mensagem());
        recarregar();
        return;
    } catch (const ErroComMensagem& e) {
        // Any other error keeps the loan on screen.
        ui::ShowMessage(e.mensagem());
        return;
    }
    Novo();
}

void TFEmprestimo::recarregar()
{
    // Another workstation changed or removed the loan: it is shown as it is
    // now, or the window starts a new one.
    if (ui::ExecutarAcao([&] { return m_chave2 != 0 && Carregar(m_chave2); }, false)) return;
    Novo();
}

// Key and snapshot are reset together: a key left behind would make the next Gravar write over the
// old loan. The labels need their own clearing, as emptying the edits runs no look-up.
void TFEmprestimo::Novo()
{
    m_chave2 = 0;
    m_lido.reset();
    DData->setDate(QDate::currentDate());
    for (QLineEdit* e : {EProduto, EDocumento, ELote, ECliente, EObservacoes}) e->clear();
    for (QLabel* l : {LDescricao, LCusto, LNomeCliente, LEstoque, LLocalizacao}) l->clear();
    EQuantidade->setValue(0);
    EUnidade->setValue(0);
    EProduto->setFocus();
}

namespace emprestimo {

void RegistrarJanelas()
{
    for (const auto& [nome, direcao] : {std::pair{QStringLiteral("TFEmprestimoEntrada"), Direcao::Entrada},
                                        std::pair{QStringLiteral("TFEmprestimoSaida"), Direcao::Saida}}) {
        // The factory runs long after this loop, so it captures a copy. In C++17 a structured
        // binding cannot be captured by a lambda directly.
        const Direcao d = direcao;
        comandos::RegistrarJanela(nome, [d]() -> QWidget* {
            // Tested when the window is opened, not when it is registered, so the registration may
            // run before the data module exists.
            if (!DataModule1) {
                ui::ShowMessage(comandos::MensagemIndisponivel);
                return nullptr;
            }
            auto* w = new TFEmprestimo(DataModule1->Ravavozov, d);
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    }
}

}
