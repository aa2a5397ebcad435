/*
 * Handles transfers of products between the main database and a branch: a routine asks for the
 * branch, then opens a modal window for one direction, entry or exit. The window lists the
 * transfer heads on the left and the rows of the chosen head in a grid. Rows are checked by
 * RegrasLinha on posting, and the head's actions go to functions of namespace transferencia.
 * GravarLinhaAtual is the common gate: changing head, creating, confirming, deleting, printing and
 * closing first call it and stop when it returns false.
 */
#include "stock/UTransferencia.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "stock/URel_ComprovanteEmprestimo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFFiliais::TFFiliais(db::Database& banco, QWidget* pai) : QDialog(pai)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    CBFilial = new QComboBox(this);
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Filial, Descricao FROM Filiais ORDER BY Filial"));
    while (q->next()) {
        // Codes and names are added in step, so position i of the combo box is also position i of
        // m_codigos.
        m_codigos << q->value(0).toString().trimmed();
        CBFilial->addItem(q->value(1).toString().trimmed());
    }
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Filial"), CBFilial);
    auto* b = new QPushButton(QStringLiteral("Executar"), this);
    form->addRow(b);
    connect(b, &QPushButton::clicked, this, &TFFiliais::Executar);
    resize(360, sizeHint().height());
}

// Sets the result before accepting, so an accepted dialog has a branch code taken from the table.
void TFFiliais::Executar()
{
    const int i = CBFilial->currentIndex();
    // The index is -1 when nothing is selected, as with an empty table; the message then tells the
    // two cases apart.
    if (i < 0 || i >= m_codigos.size()) {
        // Nothing to transfer to: the clerk is told why no window opens.
        ui::ShowMessage(m_codigos.isEmpty() ? QStringLiteral("Nenhuma filial cadastrada: cadastre as filiais antes "
                                                             "das transferências.")
                                            : QStringLiteral("Escolha a filial."));
        return;
    }
    m_resultado = m_codigos[i];
    accept();
}

// Works on two databases: the products come from `cadastros`, the transfer rows from `filial`. The
// window keeps references to both, so they have to outlive it.
TFTransferencia::TFTransferencia(db::Database& filial, db::Database& cadastros, transferencia::Direcao d,
                                 QString filialCodigo, QWidget* pai)
    : QDialog(pai),
      TProdutos(cadastros, QStringLiteral("Cad_Produtos")),
      TLinhas(filial, QStringLiteral("Estoque")),
      m_filial(filial),
      m_cadastros(cadastros),
      m_direcao(d),
      m_filialCodigo(std::move(filialCodigo))
{
    const bool entrada = d == transferencia::Direcao::Entrada;
    setWindowTitle(entrada ? QStringLiteral("Transferência - entrada") : QStringLiteral("Transferência - saída"));
    LCabecalhos = new QListWidget(this);
    LCabecalhos->setMaximumWidth(120);
    LChave = new QLabel(this);
    LData = new QLabel(this);
    LUsuario = new QLabel(this);
    auto* cab = new QFormLayout;
    cab->addRow(QStringLiteral("Chave"), LChave);
    cab->addRow(QStringLiteral("Data"), LData);
    cab->addRow(QStringLiteral("Usuário"), LUsuario);

    // The product rows: typed in the grid, posted through the row rules.
    TLinhas.SetIndexFieldNames(QStringLiteral("Chave2"));
    TLinhas.SetParent(transferencia::PaiDaLinha(filial, d));
    // The description is looked up in the product table of the other database; it is shown with
    // the row but is not one of its stored fields.
    TLinhas.AddLookupField(QStringLiteral("DescricaoProduto"), db::FieldType::Text, QStringLiteral("Produto"), TProdutos,
                           QStringLiteral("Produto"), QStringLiteral("Descricao"));
    // RegrasLinha answers with an empty text to accept the row. Any other text is shown, and the
    // Abort keeps the row from being posted.
    TLinhas.BeforePost = [this](db::Dataset& ds) {
        const QString recusa =
            transferencia::RegrasLinha(ds, m_filial, m_cadastros, m_direcao, ChaveAtual(), m_filialCodigo);
        if (!recusa.isEmpty()) {
            ui::ShowMessage(recusa);
            throw db::Abort{};
        }
    };
    Modelo = new ui::ModeloEdicao(TLinhas,
                                  {{QStringLiteral("Produto"), QStringLiteral("Produto"), 120},
                                   {QStringLiteral("DescricaoProduto"), QStringLiteral("Descrição"), 330, true},
                                   {QStringLiteral("Quantidade"), QStringLiteral("Qtd."), 90}},
                                  true, this);
    // Product codes are put in upper case as typed, so "ab12" becomes "AB12"; other columns keep
    // their text.
    Modelo->AoDigitar = [](const QString& campo, const QString& texto) {
        return campo == u"Produto" ? texto.toUpper() : texto;
    };
    DBGrid1 = new ui::GradeEdicao(*Modelo, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Enter past "Qtd.": the row is posted, then the next row, or a new one after the last.
    DBGrid1->FimDaLinha = [this](int linha) { return fimDaLinha(linha); };
    // Leaving the row being typed posts it; a refused row keeps the cursor.
    DBGrid1->AntesDeSair = [this](const QModelIndex& de, const QModelIndex& para) {
        // Moving between cells of the same row posts nothing; neither does a move from or to no
        // cell at all.
        if (!de.isValid() || !para.isValid() || de.row() == para.row()) return true;
        // The table stands on another row than the one being left, so there is nothing of that row
        // to post.
        if (Modelo->linhaAtual() != de.row()) return true;
        return GravarLinhaAtual();
    };

    auto* bNovo = new QPushButton(QStringLiteral("Nova"), this);
    auto* bExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto* bImprimir = new QPushButton(QStringLiteral("Imprimir comprovante"), this);
    auto* bConfirmar =
        new QPushButton(entrada ? QStringLiteral("Confirmar entradas") : QStringLiteral("Confirmar saídas"), this);
    auto* bFechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* botoes = new QHBoxLayout;
    // In a QDialog, push buttons are auto-default and Enter can click one. Switched off, Enter
    // stays with the grid, where it ends a cell or a row.
    for (QPushButton* b : {bNovo, bExcluir, bImprimir, bConfirmar, bFechar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        botoes->addWidget(b);
    }
    auto* direita = new QVBoxLayout;
    direita->addLayout(cab);
    direita->addWidget(DBGrid1, 1);
    auto* meio = new QHBoxLayout;
    meio->addWidget(LCabecalhos);
    meio->addLayout(direita, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(meio, 1);
    raiz->addLayout(botoes);

    connect(bNovo, &QPushButton::clicked, this, &TFTransferencia::NovoCabecalho);
    connect(bExcluir, &QPushButton::clicked, this, &TFTransferencia::ExcluirClick);
    connect(bImprimir, &QPushButton::clicked, this, &TFTransferencia::ImprimirClick);
    connect(bConfirmar, &QPushButton::clicked, this, &TFTransferencia::ConfirmarClick);
    connect(bFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(LCabecalhos, &QListWidget::currentRowChanged, this, [this] {
        // The shown head was selected again, so its rows are left as they are.
        if (ChaveAtual() == m_chaveMostrada) return;
        // The row being typed is posted before another head shows; a refused
        // one keeps its head on screen.
        if (!GravarLinhaAtual()) {
            // Selecting the old head again would call this same handler; blocking the signals
            // avoids that.
            const QSignalBlocker bloqueio(LCabecalhos);
            const QList<QListWidgetItem*> achados = LCabecalhos->findItems(m_chaveMostrada, Qt::MatchExactly);
            if (!achados.isEmpty()) LCabecalhos->setCurrentItem(achados.first());
            return;
        }
        mostrarLinhas();
    });
    // Comes last because it fills the list and labels and opens the row table, all of which have
    // to be set up by then.
    CarregarCabecalhos();
    resize(760, 480);
}

TFTransferencia::~TFTransferencia()
{
    // The model works on TLinhas, which is destroyed before Qt deletes child objects, so it is
    // deleted here while the table is alive. The grid lets go of it first.
    DBGrid1->setModel(nullptr);
    delete Modelo;
    Modelo = nullptr;
}

// The key is the item's text itself, so the list must hold bare keys. Without a selected item the
// key is empty, which callers take as "no head".
QString TFTransferencia::ChaveAtual() const
{
    return LCabecalhos->currentItem() ? LCabecalhos->currentItem()->text() : QString();
}

// Lists the heads of this direction again and shows the rows of one: `selecionar` when it is
// found, otherwise the last in key order.
void TFTransferencia::CarregarCabecalhos(const QString& selecionar)
{
    {
        // Clearing and filling the list would fire the row handler for passing selections. Signals
        // stay blocked within these braces, and mostrarLinhas is then called once, even if the
        // same key is selected again.
        const QSignalBlocker bloqueio(LCabecalhos);
        LCabecalhos->clear();
        db::sql::Statement q = db::sql::exec(
            m_filial, QStringLiteral("SELECT Chave FROM Transferencias WHERE Tipo = ? ORDER BY Chave"),
            {m_direcao == transferencia::Direcao::Entrada ? QStringLiteral("E") : QStringLiteral("S")});
        int escolhido = -1;
        while (q->next()) {
            const QString c = q->value(0).toString().trimmed();
            // The count before adding is the row the item will get: with keys A, B, C and B
            // wanted, the count is 1 when B is read, and B becomes row 1.
            if (c == selecionar) escolhido = LCabecalhos->count();
            LCabecalhos->addItem(c);
        }
        if (LCabecalhos->count() > 0) LCabecalhos->setCurrentRow(escolhido >= 0 ? escolhido : LCabecalhos->count() - 1);
    }
    mostrarLinhas();
}

// Shows the head ChaveAtual() names. m_chaveMostrada is set first, so that the row handler can
// tell a real change of head from a repeated selection.
void TFTransferencia::mostrarLinhas()
{
    const QString chave = ChaveAtual();
    m_chaveMostrada = chave;
    LChave->setText(chave);
    LData->clear();
    LUsuario->clear();
    ui::ExecutarAcao([&] {
        // A row still being typed is discarded here. Callers that want it kept have to call
        // GravarLinhaAtual before.
        if (TLinhas.Active() && TLinhas.state() != db::State::Browse) TLinhas.Cancel();
        TLinhas.Close();
        // With no head the table stays closed, which is why other methods test TLinhas.Active().
        if (chave.isEmpty()) return;
        {
            db::sql::Statement q = db::sql::exec(
                m_filial, QStringLiteral("SELECT Data, Usuario FROM Transferencias WHERE Chave = ?"), {chave});
            if (q->next()) {
                // The stored value is converted for the branch's database type, and only its date
                // part is shown.
                LData->setText(db::sql::fromDb(m_filial.backend(), db::FieldType::DateTime, q->value(0))
                                   .toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
                LUsuario->setText(q->value(1).toString().trimmed());
            }
        }
        // Two conditions select the rows: they belong to this head, and "Faturado" carries the
        // letter of this direction.
        TLinhas.SetFilter({{QStringLiteral("Chave1"), db::Op::Eq, chave},
                           {QStringLiteral("Faturado"), db::Op::Eq,
                            m_direcao == transferencia::Direcao::Entrada ? QStringLiteral("E") : QStringLiteral("S")}});
        TLinhas.Open();
    });
}

// Creates the head in the database at once, selects it in the reloaded list and opens a first row
// for typing.
void TFTransferencia::NovoCabecalho()
{
    if (!GravarLinhaAtual()) return;
    ui::ExecutarAcao([&] {
        const QString chave = transferencia::CriarCabecalho(m_filial, m_direcao);
        CarregarCabecalhos(chave);
        // The focus goes to the product grid, on a new row.
        if (!TLinhas.Active()) return;
        TLinhas.Insert();
        // The model has to learn of the inserted row before an index to it can be made.
        Modelo->recarregar();
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), 0));
    });
}

// Posts the row being typed, if there is one. True means no row is pending and the caller may go
// on; false means the row was refused.
bool TFTransferencia::GravarLinhaAtual()
{
    // The open cell's text goes into the row first; otherwise the state tests below could overlook
    // it.
    DBGrid1->ConfirmarEdicao();
    if (!TLinhas.Active() || TLinhas.state() == db::State::Browse) return true;
    bool gravou = false;
    // A head another workstation confirmed or deleted refuses the row: the
    // heads are listed again.
    ui::ExecutarAcao(
        [&] {
            // A new row nobody typed in is dropped and counts as saved. Without this, the blank
            // row opened after the last one would be put through the row rules and block closing
            // or confirming.
            if (TLinhas.state() == db::State::Insert && !TLinhas.Modified()) {
                TLinhas.Cancel();
                Modelo->recarregar();
                gravou = true;
                return;
            }
            // An Abort from BeforePost or a database error skips the assignment, so the result
            // stays false.
            gravou = TLinhas.Post();
        },
        [&] { CarregarCabecalhos(); });
    return gravou;
}

// Places the cursor itself and returns false on all paths, whether it moved on or not.
bool TFTransferencia::fimDaLinha(int)
{
    if (!GravarLinhaAtual()) return false;
    // With three stored rows, leaving row 0 gives 1 and moves there; leaving row 2 gives 3, which
    // is past the end, so a new row is inserted.
    const int proxima = Modelo->linhaAtual() + 1;
    if (proxima > 0 && proxima < Modelo->linhasGravadas()) {
        if (Modelo->irPara(proxima)) DBGrid1->setCurrentIndex(Modelo->index(proxima, 0));
        return false;
    }
    // Without a head a new row would have nothing to belong to.
    if (ChaveAtual().isEmpty()) return false;
    if (!ui::ExecutarAcao([&] {
        TLinhas.Insert();
    })) return false;
    Modelo->recarregar();
    DBGrid1->setCurrentIndex(Modelo->index(Modelo->linhaAtual(), 0));
    return false;
}

// Esc ends here. With a row open it only discards that row and keeps the window; a second Esc
// closes it.
void TFTransferencia::reject()
{
    if (TLinhas.Active() && TLinhas.state() != db::State::Browse) {
        TLinhas.Cancel();
        Modelo->recarregar();
        return;
    }
    QDialog::reject();
}

// Closing stores the open row, where Esc discards it. QDialog::closeEvent in turn calls reject(),
// which by then finds no open row and lets the window go.
void TFTransferencia::closeEvent(QCloseEvent* e)
{
    if (!GravarLinhaAtual()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TFTransferencia::ConfirmarClick()
{
    if (!GravarLinhaAtual()) return;
    const QString chave = ChaveAtual();
    if (chave.isEmpty()) return;
    const bool entrada = m_direcao == transferencia::Direcao::Entrada;
    if (!ui::Confirmar(entrada ? QStringLiteral("Confirmar entrada") : QStringLiteral("Confirmar saída"))) return;
    // The head and the pending rows the grid lists: another workstation's
    // confirmation, deletion or new row since refuses it (db::Stale).
    const int pendentes = Modelo ? Modelo->linhasGravadas() : 0;
    try {
        transferencia::Confirmar(m_filial, m_direcao, chave, pendentes);
    } catch (const ErroComMensagem& e) {
        // Whatever stopped it, the heads are read again as they now stand.
        ui::ShowMessage(e.mensagem());
        CarregarCabecalhos();
        return;
    }
    // The list is read again before the message, so the heads behind it already show the outcome.
    CarregarCabecalhos();
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}

void TFTransferencia::ExcluirClick()
{
    // A refused row stops the deletion too; it has to be corrected or discarded with Esc first.
    if (!GravarLinhaAtual()) return;
    const QString chave = ChaveAtual();
    if (chave.isEmpty() || !ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    try {
        transferencia::ExcluirCabecalho(m_filial, m_direcao, chave);
    } catch (const ErroComMensagem& e) {
        // Whatever stopped it, the heads are read again as they now stand.
        ui::ShowMessage(e.mensagem());
        CarregarCabecalhos();
        return;
    }
    CarregarCabecalhos();
}

void TFTransferencia::ImprimirClick()
{
    // The receipt's rows are read from the database, so the one being typed is stored first or it
    // would not be printed.
    if (!GravarLinhaAtual()) return;
    const QString chave = ChaveAtual();
    if (chave.isEmpty()) return;
    ui::ExecutarAcao([&] {
        const auto linhas = transferencia::LinhasComprovante(m_filial, m_cadastros, m_direcao, chave, m_filialCodigo);
        if (linhas.isEmpty()) {
            ui::ShowMessage(emprestimo::SemRegistros);
            return;
        }
        // The branch's name comes from the database the rows live in.
        TFRel_ComprovanteTransferencia r(m_direcao, LerEmpresaComprovante(m_cadastros), LUsuario->text(),
                                         transferencia::NomeFilial(m_filial, m_filialCodigo), linhas);
        // When set, AoImprimir receives the report in place of the printer. The report is local to
        // this action, so it must be used before the call returns.
        if (AoImprimir) {
            AoImprimir(r);
            return;
        }
        QString erro;
        // A failure that comes without a text is passed over in silence.
        if (!r.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ShowMessage(erro);
    });
}

namespace transferencia {

namespace {
// Opens the transfer window for one direction. It ends early when there is no data module or when
// the branch dialog gives no code.
void transfAbrir(Direcao d)
{
    if (!DataModule1) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    db::Database& principal = DataModule1->Ravavozov;
    const QString codigoFilial = ui::Perguntar<TFFiliais>(principal).value_or(QString());
    if (codigoFilial.isEmpty()) return;
    ui::ExecutarAcao([&] {
        db::Database& filial = bd::BancoNomeado(bd::ConexaoFilial);
        // The branch may be served by the main connection itself. Both the object and the
        // connection name are compared, and the database is prepared only when both differ.
        if (&filial != &principal && filial.connectionName() != principal.connectionName()) PrepararBanco(filial);
        TFTransferencia w(filial, principal, d, codigoFilial);
        // Runs modally, so the window on the stack and the two database references last until the
        // user closes it.
        w.exec();
    });
}
}

// Ties two command names to the same function, one per direction. Nothing opens here; the names
// have to match those the commands are called by.
void RegistrarRotinas()
{
    comandos::RegistrarRotina(QStringLiteral("TransferenciaEntrada"), [] { transfAbrir(Direcao::Entrada); });
    comandos::RegistrarRotina(QStringLiteral("TransferenciaSaida"), [] { transfAbrir(Direcao::Saida); });
}

}
