/*
 * Runs the window of warehouse exits: a head table, its lines and two lookup lists, edited through
 * boxes and grids that the base window helps to build. Saving, cancelling and adding lines are
 * handed to the functions of namespace almoxarifado, and the window then reads its tables again to
 * show the result. Whatever reads or changes a stored exit first needs the head posted, which is
 * why the handlers check documentoGravado(). A filled "Cancelado" date locks the lines and
 * replaces the total.
 */
#include "stock/USaidaAlmoxarifado.h"

#include "core/Direitos.h"
#include "core/RelatorioParametros.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/JanelaMDI.h"
#include "platform/ui/LocalizarPor.h"
#include "platform/ui/Mensagens.h"
#include "stock/AlmoxarifadoDocumentos.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"
#include "stock/URel_DocumentosAlmoxarifado.h"
#include "stock/USetores.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using FT = db::FieldType;
using almoxarifado::EmEdicao;
}

TFSaidaAlmoxarifado::TFSaidaAlmoxarifado(db::Database& banco, QWidget* pai)
    : JanelaDocumentoAlmoxarifado(banco, pai), TSaida(banco, QStringLiteral("SaidaAlmoxarifado")),
      TItens(banco, QStringLiteral("EstoqueAlmoxarifado")), TProdutosLista(banco, QStringLiteral("ProdutosAlmoxarifado")),
      TSetoresLista(banco, QStringLiteral("Cad_Setores"))
{
    setObjectName(QStringLiteral("FSaidaAlmoxarifado"));
    setWindowTitle(QStringLiteral("Saída em almoxarifado"));

    ligar(TSaida, TItens, QStringLiteral("Saída"), TProdutosLista);
    TItens.SetParent(almoxarifado::PaiSaida(banco));
    // Orders the sector list by description, the text shown in the combo box, rather than by code.
    TSetoresLista.SetIndexFieldNames(QStringLiteral("Descricao"));
    // Gives the head a sector name found through CodSetor, so that the list of exits below can
    // show the name instead of the code.
    TSaida.AddLookupField(QStringLiteral("NomeSetor"), FT::Text, QStringLiteral("CodSetor"), TSetoresLista,
                          QStringLiteral("CodSetor"), QStringLiteral("Descricao"));

    // Fills what was left blank just before the head is stored: today's date, and the exit's own
    // key as document number. A document of spaces counts as blank.
    TSaida.BeforePost = [](db::Dataset& d) {
        if (d.FieldByName(QStringLiteral("Data")).IsNull()) d.FieldByName(QStringLiteral("Data")).SetAsDate(QDate::currentDate());
        if (d.FieldByName(QStringLiteral("Documento")).AsString().trimmed().isEmpty())
            d.FieldByName(QStringLiteral("Documento")).SetAsString(d.FieldByName(QStringLiteral("Chave")).AsString());
    };
    // The lines of a cancelled exit cannot be edited: a valid date in "Cancelado" stops the edit
    // before it starts. The disabled grid in TotalizarSaida shows the same rule on screen.
    TItens.BeforeEdit = [this](db::Dataset&) {
        if (TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) throw db::Abort{};
    };
    // The key is asked for at each post, so the line is prepared for the exit that is current
    // then, not for the one current when the window opened.
    TItens.BeforePost = [this](db::Dataset& d) { almoxarifado::PrepararLinhaSaida(m_banco, Chave(), d); };

    // The lookup lists open before the tables that take names from them, and the head opens before
    // its lines.
    for (db::Table* t : {&TProdutosLista, &TSetoresLista, &TSaida, &TItens}) t->Open();
    TSaida.Last();
    montar();
    TotalizarSaida();
}

TFSaidaAlmoxarifado::~TFSaidaAlmoxarifado()
{
    // The sectors window can outlive this one, and its AoFechar captures `this`; left in place, it
    // would run on a destroyed object. The QPointer is null when that window is already gone.
    if (m_setores) m_setores->AoFechar = nullptr;
    soltar();
}

void TFSaidaAlmoxarifado::montar()
{
    QVBoxLayout* geral = montarBarra({{QStringLiteral("Localizar por: Emissão"), QStringLiteral("Data;Chave"), false},
                                      {QStringLiteral("Localizar por: Documento"), QStringLiteral("Documento")},
                                      {QStringLiteral("Localizar por: Histórico"), QStringLiteral("Historico")}});

    Quadro q = novoQuadro();
    auto* chave = q.somenteLeitura("Chave");
    DBEData = q.data("Data");
    DBEDocumento = q.campo("Documento");
    DBEDocumento->setMaxLength(10);
    auto* historico = q.campo("Historico");
    historico->setMaxLength(50);
    DBLCBSetor = new ui::DBLookupComboBox(q.fonte, QStringLiteral("CodSetor"), &TSetoresLista, QStringLiteral("CodSetor"),
                                          QStringLiteral("Descricao"), q.caixa);
    DBLCBSetor->setObjectName(QStringLiteral("DBLCBSetor"));
    auto* observacoes = q.campo("Observacoes");
    observacoes->setMaxLength(100);
    auto* responsavel = q.somenteLeitura("Responsavel");
    q.por(0, 0, QStringLiteral("Chave"), chave);
    q.por(0, 1, QStringLiteral("Emissão"), DBEData);
    q.por(0, 2, QStringLiteral("Documento"), DBEDocumento);
    q.por(0, 3, QStringLiteral("Histórico"), historico, 3);
    q.por(1, 0, QStringLiteral("Setor / Destino"), DBLCBSetor, 2);
    q.por(1, 2, QStringLiteral("Observações"), observacoes, 3);
    q.por(1, 5, QStringLiteral("Responsável"), responsavel);
    q.grade->setColumnStretch(3, 1);
    q.grade->setColumnStretch(4, 1);
    // Enter follows the order of this list, not of the layout; the key and "Responsavel" are
    // read-only and therefore left out.
    new almoxarifado::EnterProximoCampo(this, {DBEData, DBEDocumento, historico, DBLCBSetor, observacoes});
    hojeQuandoVazia(DBEData);
    // Shows the same default that BeforePost would set, but as soon as the box is left. It acts
    // only while the head is being edited, so passing through a blank box while browsing changes
    // nothing.
    connect(DBEDocumento, &QLineEdit::editingFinished, this, [this] {
        db::Field* f = DBEDocumento->Campo();
        if (f && EmEdicao(TSaida) && f->AsString().trimmed().isEmpty()) {
            f->SetAsString(Chave());
            m_fonte->Atualizar();
        }
    });
    geral->addWidget(q.caixa);

    montarGradeItens({{QStringLiteral("Produto"), QStringLiteral("Código"), 90},
                      {QStringLiteral("Descricao"), QStringLiteral("Descrição"), 380, true},
                      {QStringLiteral("Quantidade"), QStringLiteral("Qtd"), 90},
                      {QStringLiteral("Lote"), QStringLiteral("Lote"), 140}},
                     [this]() -> QWidget* { return DBEData; });
    DBGItens->horizontalHeader()->setStretchLastSection(true);
    auto* caixa = new QGroupBox(QStringLiteral("Produtos"), this);
    (new QVBoxLayout(caixa))->addWidget(DBGItens);
    geral->addWidget(caixa, 3);

    auto* botoes = new QHBoxLayout;
    botao(botoes, "BProdutos", QStringLiteral("Cadastro de produtos"), [this] { BProdutosClick(); });
    BCancelar = botao(botoes, "BCancelar", QStringLiteral("Cancelar venda"), [this] { Cancelamento(); });
    botao(botoes, "BComprovante", QStringLiteral("Comprovante de entrada"), [this] { BComprovanteClick(); });
    botao(botoes, "BSetores", QStringLiteral("Cadastro de Setores"), [this] { BSetoresClick(); });
    botoes->addStretch(1);
    geral->addLayout(botoes);

    DBGSaidas = montarLista(geral, "DBGSaidas",
                            {{QStringLiteral("Data"), QStringLiteral("Data"), 80},
                             {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                             {QStringLiteral("Historico"), QStringLiteral("Histórico"), 280},
                             {QStringLiteral("NomeSetor"), QStringLiteral("Setor / Destino"), 200},
                             {QStringLiteral("Observacoes"), QStringLiteral("Observações"), 250}});
    resize(980, 640);
    ui::PosicionarNaAreaMDI(this, 980, 40, 520);
}

// Shows the current exit's total and returns it. With no exit, or a cancelled one, the total is
// zero and is not read from the database.
Currency TFSaidaAlmoxarifado::TotalizarSaida()
{
    // Table events may ask for the total before the label exists; there is nothing to show then.
    if (!LTotal) return {};
    const QDate cancelado = TSaida.IsEmpty() ? QDate() : TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate();
    DBGItens->setEnabled(!cancelado.isValid());
    Currency t;
    // The total is assigned only when the reading succeeds, so a failure leaves zero.
    ui::ExecutarAcao([&] {
        if (!TSaida.IsEmpty() && !cancelado.isValid()) t = almoxarifado::TotalSaida(m_banco, Chave());
    });
    almoxarifado::MostrarTotalDocumento(LTotal, cancelado, t, 23);
    return t;
}

// Creates the exit in the database at once, under the logged user and today's date, and returns
// its key.
QString TFSaidaAlmoxarifado::novoDocumento()
{
    return almoxarifado::NovaSaida(m_banco, UsuarioLogado(), QDate::currentDate());
}

bool TFSaidaAlmoxarifado::excluirNovoVazio(const QString& chave) { return almoxarifado::ExcluirSaidaVazia(m_banco, chave); }

bool TFSaidaAlmoxarifado::Gravar()
{
    if (!EmEdicao(TSaida)) return true;
    // What a box holds typed is the head's before it is posted; refused, nothing is.
    if (!ui::ConcluirDigitacaoEm(this)) return false;
    // The head and the lines that carry its date, document and history.
    bool gravou = false;
    // The flag is set only by a completed call, so an error counts as a refusal.
    ui::ExecutarAcao([&] { gravou = almoxarifado::GravarCabecalhoSaida(m_banco, TSaida); }, [&] { atualizarTudo(); });
    if (!gravou) return false;
    atualizarTudo();
    return true;
}

// Cancels the current exit after four gates, in this order: the user's right, not being cancelled
// already, the confirmation, and the pending edits being saved. A failed gate leaves the exit
// uncancelled.
void TFSaidaAlmoxarifado::Cancelamento()
{
    if (TSaida.IsEmpty()) return;
    if (!acoes::Verificar(AcaoGuardada::CancelarSaidaAlmoxarifado)) return;
    if (TSaida.FieldByName(QStringLiteral("Cancelado")).AsDate().isValid()) {
        ui::ShowMessage(almoxarifado::MensagemSaidaCancelada);
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Deseja cancelar ?"))) return;
    if (!documentoGravado()) return;
    // The key is copied before the table is refreshed, because a refresh may leave another record
    // current; Locate uses the copy to return to this exit.
    const QString k = Chave();
    // Another workstation's cancellation (db::Stale): the message, and the
    // exit as it is now.
    ui::ExecutarAcao([&] { almoxarifado::CancelarSaida(m_banco, k, UsuarioLogado(), QDate::currentDate()); });
    // A separate action, so the exit is read again even when the cancellation above failed.
    ui::ExecutarAcao([&] {
        TSaida.Refresh();
        TSaida.Locate(QStringLiteral("Chave"), k);
    });
    atualizarTudo();
}

void TFSaidaAlmoxarifado::BComprovanteClick()
{
    // The receipt is read from the database, not from the boxes, so typed changes have to be
    // stored first or they would be missing from it.
    if (TSaida.IsEmpty() || !documentoGravado()) return;
    ui::ExecutarAcao([&] {
        TFRel_CompSaidaAlmoxarifado r(core::DadosEmpresaRelatorio(m_banco), almoxarifado::LerComprovanteSaida(m_banco, Chave()));
        r.preview(this);
    });
}

void TFSaidaAlmoxarifado::BSetoresClick()
{
    // One sectors window at a time: a second click brings the open one forward.
    if (m_setores) {
        m_setores->raise();
        m_setores->activateWindow();
        return;
    }
    ui::ExecutarAcao([&] {
        auto* f = new TFSetores(m_banco);
        // The window deletes itself on closing, which empties this QPointer, so the next click
        // creates a new one.
        m_setores = f;
        // Sectors added or renamed there reach the combo box and the exit list only through this
        // refresh.
        f->AoFechar = [this] {
            TSetoresLista.Refresh();
            m_fonte->Atualizar();
        };
        almoxarifado::MostrarComoFilho(f, this);
    });
}
