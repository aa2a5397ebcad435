/*
 * Fills the lists of two report windows, payable and receivable titles, from the database and
 * turns what is chosen in them into a previewed layout. A run copies the lists into a filter, has
 * the days of the period stored under a run number, reads the rows for the chosen order with that
 * filter and hands them to the layout of that order. The run number must be in the filter before
 * the rows are read, and its days are freed when the run ends, whether or not it succeeded. The
 * receivable window also lets the order be typed and the client be picked through F2, so it checks
 * the order before running and remembers the picked code apart from the list. The function at the
 * end makes both windows available by name.
 */
#include "finance/UPar_Titulos.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/DatasPeriodo.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URelTitulos.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QSqlRecord>

namespace {

constexpr int kNF70 = 70;   // no summary by acronym in the received titles
constexpr int kNF78Recebidos = 78;   // received titles by document first

// One row of a list: the text shown and the code that goes into the filter. Names may repeat
// between rows, so the code is what identifies a row.
struct ItemPT {
    QString nome, codigo;
};

// Texts of a register with their codes, from a fixed statement.
QList<ItemPT> itensPT(db::Database& banco, const QString& sql)
{
    QList<ItemPT> r;
    db::sql::Statement q = db::sql::exec(banco, sql);
    // The record is asked for once: on Firebird each asking goes to the server.
    const bool comCodigo = q->record().count() > 1;
    while (q->next()) {
        const QString nome = q->value(0).toString();
        // Blank names are dropped here, before the list and its codes are built from the same
        // items, so positions in both stay in step. The name itself is kept untrimmed.
        if (nome.trimmed().isEmpty()) continue;
        // With a single column, as in the state and acronym queries, the text serves as its own
        // code.
        r.append({nome, comCodigo ? q->value(1).toString() : nome});
    }
    return r;
}

QStringList nomesPT(const QList<ItemPT>& itens)
{
    QStringList r;
    for (const ItemPT& i : itens) r << i.nome;
    return r;
}

void codigosPT(QComboBox* c, const QList<ItemPT>& itens)
{
    for (int i = 0; i < itens.size(); ++i) c->setItemData(i + 1, itens[i].codigo);
}

QString codigoPT(const QComboBox* c) { return c->currentIndex() > 0 ? c->currentData().toString() : QString(); }

// Frees the run's days also when the report fails on the way.
struct LiberarDatasPT {
    db::Database& banco;
    qint64 execucao;
    ~LiberarDatasPT()
    {
        // Destructors are noexcept by default, so a database error leaving this one would end the
        // program, even when the report itself had gone well.
        try {
            core::LiberarDatas(banco, execucao);
        } catch (const db::Error&) {
            // Left for the clean-up of runs older than a day.
        }
    }
};

}

// ---- payable titles

TFPar_CAP::TFPar_CAP(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(380);
    // These live outside the lambda because the widgets below are built from them. A list the
    // action did not fill stays empty and its widget offers no choices of its own.
    QList<ItemPT> tipos;
    QStringList ufs, siglas;
    ui::ExecutarAcao([&] {
        // The code as second sort key keeps rows with equal descriptions in a fixed order.
        tipos = itensPT(m_banco, QStringLiteral("SELECT Descricao, Faturador FROM Cad_Faturadores ORDER BY Descricao, Faturador"));
        ufs = nomesPT(itensPT(m_banco, QStringLiteral("SELECT DISTINCT UF FROM Cad_Fornecedores WHERE UF IS NOT NULL ORDER BY UF")));
        siglas = nomesPT(itensPT(m_banco, QStringLiteral("SELECT DISTINCT Sigla FROM Cad_Faturadores WHERE Sigla IS NOT NULL ORDER BY Sigla")));
    });
    CBOrdem = Lista(QStringLiteral("Ordenado por"), finance::titulospagar::Ordens(), {});
    CBOrdem->setObjectName(QStringLiteral("CBOrdem"));
    CBOrdem->setCurrentText(finance::titulospagar::Vencimento);
    CBRecebimento = Lista(QStringLiteral("Tipo de recebimento"), nomesPT(tipos));
    CBRecebimento->setObjectName(QStringLiteral("CBRecebimento"));
    // Codes are attached after the list exists, since they are set on its rows.
    codigosPT(CBRecebimento, tipos);
    CBUF = Lista(QStringLiteral("UF"), ufs, QStringLiteral("Todas"));
    CBUF->setObjectName(QStringLiteral("CBUF"));
    CBSiglas = Lista(QStringLiteral("Siglas"), siglas, QStringLiteral("Todas"));
    CBSiglas->setObjectName(QStringLiteral("CBSiglas"));
    setTabOrder(CBSiglas, BitBtn1);
}

finance::titulospagar::Filtros TFPar_CAP::Filtros() const
{
    // The run number is not set here; Rodar adds it once the days are stored.
    finance::titulospagar::Filtros f;
    f.inicio = Inicio();
    f.fim = Fim();
    f.tipo = codigoPT(CBRecebimento);
    f.uf = Escolha(CBUF);
    f.sigla = Escolha(CBSiglas);
    return f;
}

QList<core::Restricao> TFPar_CAP::RestricoesEscolhidas() const
{
    QList<core::Restricao> r;
    // The printed restrictions follow the chosen order: for one that takes none, nothing is listed
    // even if the lists still hold choices, which Filtros goes on carrying.
    if (!finance::titulospagar::Restringe(CBOrdem->currentText())) return r;
    if (CBRecebimento->currentIndex() > 0) r.append({QStringLiteral("Tipo:"), CBRecebimento->currentText()});
    if (CBUF->currentIndex() > 0) r.append({QStringLiteral("UF:"), CBUF->currentText()});
    if (CBSiglas->currentIndex() > 0) r.append({QStringLiteral("Sigla:"), CBSiglas->currentText()});
    return r;
}

void TFPar_CAP::Rodar()
{
    namespace tp = finance::titulospagar;
    finance::titulospagar::Filtros f = Filtros();
    f.execucao = core::PreencherDatas(m_banco, f.inicio, f.fim);
    // Created right after the days are stored, so a failure in any later step still frees them.
    // Being declared before the rows and the layout, it is also destroyed after them.
    LiberarDatasPT liberar{m_banco, f.execucao};
    const QString ordem = CBOrdem->currentText();
    report::MemoryDataSource rows = tp::Ler(m_banco, ordem, f);
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    // The printed period comes from the filter, so it matches the days stored for this run.
    const finance::PeriodoTitulos p{f.inicio, f.fim, RestricoesEscolhidas()};
    if (ordem == tp::Vencimento) {
        // The follow-ups are looked up in one call for the keys of all rows read, before the
        // layout is built, as its constructor takes them. A null or non-numeric key becomes 0.
        QList<qint64> chaves;
        for (rows.first(); !rows.eof(); rows.next()) chaves << rows.value(QStringLiteral("Chave2")).toLongLong();
        TFCAP_Periodo r(rows, empresa, p, tp::Acompanhamentos(m_banco, chaves));
        Mostrar(r);
    } else if (ordem == tp::Fornecedor) {
        TFCAP_Fornecedor r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::Continuo) {
        TFCAP_PeriodoContinuo r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::Total) {
        TFCAP_PeriodoTotal r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::Emissao) {
        TFRel_CAPEmissao r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::Pagamento) {
        TFCap_Baixado r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::PagamentoFornecedor) {
        TFCap_BaixadoFornecedor r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tp::Pedidos) {
        // An order added to Ordens() needs a branch in this chain; without one the rows would be
        // read and nothing previewed, with no message.
        TFCAP_Pedidos r(rows, empresa, p);
        Mostrar(r);
    }
}

// ---- receivable titles

TFPar_CAR::TFPar_CAR(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(380);
    FicaAbertaComNF62 = false;
    QList<ItemPT> clientes, portadores, grupos, vendedores;
    QStringList ufs;
    ui::ExecutarAcao([&] {
        clientes = itensPT(m_banco, QStringLiteral("SELECT Nome, Cliente FROM Cad_Clientes ORDER BY Nome, Cliente"));
        portadores = itensPT(m_banco, QStringLiteral("SELECT Descricao, Operacao FROM Operacoes ORDER BY Descricao, Operacao"));
        grupos = itensPT(m_banco, QStringLiteral("SELECT Descricao, Grupo FROM Cad_GruposClientes ORDER BY Descricao, Grupo"));
        vendedores = itensPT(m_banco, QStringLiteral("SELECT Nome, Vendedor FROM Cad_Vendedor ORDER BY Nome, Vendedor"));
        ufs = nomesPT(itensPT(m_banco, QStringLiteral("SELECT DISTINCT UF FROM Cad_Clientes WHERE UF IS NOT NULL ORDER BY UF")));
    });
    CBOrdem = Lista(QStringLiteral("Tipo de relatório"), finance::titulosreceber::Ordens(), {});
    CBOrdem->setObjectName(QStringLiteral("CBOrdem"));
    // The clerk may type the report type (and so clear it): leaving the
    // list without one of its types asks for one.
    CBOrdem->setEditable(true);
    // Without this, pressing Enter on a typed text would add it to the list as a new entry.
    CBOrdem->setInsertPolicy(QComboBox::NoInsert);
    CBOrdem->installEventFilter(this);
    // In an editable list this sets the text and does not move the current row, so the order is
    // read through currentText and not through the index.
    CBOrdem->setCurrentText(finance::titulosreceber::Vencimento);
    CBClientes = Lista(QStringLiteral("Cliente"), nomesPT(clientes));
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    codigosPT(CBClientes, clientes);
    CBPortador = Lista(QStringLiteral("Portador"), nomesPT(portadores));
    CBPortador->setObjectName(QStringLiteral("CBPortador"));
    codigosPT(CBPortador, portadores);
    CBGrupo = Lista(QStringLiteral("Grupo de clientes"), nomesPT(grupos));
    CBGrupo->setObjectName(QStringLiteral("CBGrupo"));
    codigosPT(CBGrupo, grupos);
    CBUF = Lista(QStringLiteral("UF"), ufs, QStringLiteral("Todas"));
    CBUF->setObjectName(QStringLiteral("CBUF"));
    CBVendedor = Lista(QStringLiteral("Vendedor"), nomesPT(vendedores));
    CBVendedor->setObjectName(QStringLiteral("CBVendedor"));
    codigosPT(CBVendedor, vendedores);
    for (QComboBox* c : {CBClientes, CBPortador, CBGrupo, CBVendedor}) c->setMinimumWidth(260);
    setTabOrder(CBVendedor, BitBtn1);
    // A name chosen in the list replaces the client picked through F2, so
    // the list and the restriction never disagree.
    connect(CBClientes, &QComboBox::currentIndexChanged, this, [this] {
        // The flag tells a choice made by the clerk from the selection Clientes1Click makes
        // itself, which must keep the code it has just stored.
        if (!m_escolhendoF2) m_codigoF2.clear();
    });

    Clientes1 = new QAction(QStringLiteral("Clientes"), this);
    Clientes1->setObjectName(QStringLiteral("Clientes1"));
    Clientes1->setShortcut(QKeySequence(Qt::Key_F2));
    // F2 works from whichever field of the window has the focus.
    Clientes1->setShortcutContext(Qt::WindowShortcut);
    addAction(Clientes1);
    connect(Clientes1, &QAction::triggered, this, &TFPar_CAR::Clientes1Click);
}

void TFPar_CAR::Clientes1Click()
{
    const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
    // A cancelled lookup forgets the earlier pick but leaves the list as it was, so a client still
    // shown there goes on restricting through its row's code.
    m_codigoF2 = cliente ? cliente->codigo : QString();
    if (m_codigoF2.isEmpty()) return;
    m_escolhendoF2 = true;
    int i = CBClientes->findData(m_codigoF2);
    // The code may be absent from the list, for instance when the client's name is blank and
    // itensPT dropped it. It is then appended: with 5 entries (0 to 4) the count becomes 6 and the
    // new row is 5. A client without a name is shown by its code.
    if (i < 0) {
        CBClientes->addItem(cliente->nome.isEmpty() ? m_codigoF2 : cliente->nome, m_codigoF2);
        i = CBClientes->count() - 1;
    }
    CBClientes->setCurrentIndex(i);
    m_escolhendoF2 = false;
}

finance::titulosreceber::Filtros TFPar_CAR::Filtros() const
{
    // Codes rather than names go into the filter, because two clients may share a name. The run
    // number is left for Rodar.
    finance::titulosreceber::Filtros f;
    f.inicio = Inicio();
    f.fim = Fim();
    f.hoje = hoje;
    f.grupo = codigoPT(CBGrupo);
    f.portador = codigoPT(CBPortador);
    // The client picked through F2 while the list still shows it, else the
    // row of the chosen name.
    f.cliente = !m_codigoF2.isEmpty() && CBOrdem->currentText() == finance::titulosreceber::Vencimento
        ? m_codigoF2
        : codigoPT(CBClientes);
    f.vendedor = codigoPT(CBVendedor);
    f.uf = Escolha(CBUF);
    f.nf78 = perfil::Ativo(kNF78Recebidos);
    return f;
}

QList<core::Restricao> TFPar_CAR::RestricoesEscolhidas() const
{
    // Each flag says whether the chosen type applies that restriction; one it ignores is not
    // printed, even if its list has a choice.
    const finance::titulosreceber::Aplica a = finance::titulosreceber::Restricoes(CBOrdem->currentText());
    QList<core::Restricao> r;
    if (a.portador && CBPortador->currentIndex() > 0) r.append({QStringLiteral("Portador:"), CBPortador->currentText()});
    if (a.cliente && CBClientes->currentIndex() > 0) r.append({QStringLiteral("Cliente:"), CBClientes->currentText()});
    if (a.vendedor && CBVendedor->currentIndex() > 0) r.append({QStringLiteral("Vendedor:"), CBVendedor->currentText()});
    if (a.uf && CBUF->currentIndex() > 0) r.append({QStringLiteral("UF:"), CBUF->currentText()});
    return r;
}

bool TFPar_CAR::OrdemEscolhida()
{
    // The comparison is exact, including case and spaces, so a partly typed type is refused.
    if (finance::titulosreceber::Ordens().contains(CBOrdem->currentText())) return true;
    // The message box and the return of the focus can raise focus events that lead back here; the
    // flag stops a second message while the first is being handled.
    if (m_avisandoOrdem) return false;
    m_avisandoOrdem = true;
    ui::ShowMessage(QStringLiteral("Escolha a ordem dos dados"));
    // Done while the flag is still set, so this focus change does not start another check.
    CBOrdem->setFocus();
    m_avisandoOrdem = false;
    return false;
}

bool TFPar_CAR::eventFilter(QObject* objeto, QEvent* evento)
{
    // A message box taking the focus is not the clerk leaving the list.
    if (objeto == CBOrdem && evento->type() == QEvent::FocusOut && !m_avisandoOrdem
        && static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason
        && static_cast<QFocusEvent*>(evento)->reason() != Qt::ActiveWindowFocusReason)
        OrdemEscolhida();
    // The event is passed on in every case, so the list still handles its own loss of focus.
    return core::JanelaRelatorio::eventFilter(objeto, evento);
}

void TFPar_CAR::Rodar()
{
    namespace tr = finance::titulosreceber;
    // Checked again because a run can start without the focus leaving the list. It comes before
    // the days are stored, so a refused type leaves nothing to free.
    if (!OrdemEscolhida()) {
        Interromper();
        return;
    }
    tr::Filtros f = Filtros();
    f.execucao = core::PreencherDatas(m_banco, f.inicio, f.fim);
    LiberarDatasPT liberar{m_banco, f.execucao};
    const QString ordem = CBOrdem->currentText();
    report::MemoryDataSource rows = tr::Ler(m_banco, ordem, f);
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    const finance::PeriodoTitulos p{f.inicio, f.fim, RestricoesEscolhidas()};
    // Some types share a layout, told apart by the last argument: here Emissao passes true and
    // Vencimento false. The returned cheques and the total work the same way below.
    if (ordem == tr::Vencimento || ordem == tr::Emissao) {
        TFCAR_Periodo r(rows, empresa, p, ordem == tr::Emissao);
        Mostrar(r);
    } else if (ordem == tr::Cliente) {
        TFCAR_Cliente r(rows, empresa, p);
        Mostrar(r);
    } else if (ordem == tr::Continuo || ordem == tr::ChequesDevolvidos) {
        TFCAR_PeriodoContinuo r(rows, empresa, p, ordem == tr::ChequesDevolvidos);
        Mostrar(r);
    } else if (ordem == tr::Completo || ordem == tr::Total) {
        TFCAR_PeriodoCompleto r(rows, empresa, p, ordem == tr::Total);
        Mostrar(r);
    } else if (ordem == tr::Recebido) {
        TFCARBaixado r(rows, empresa, p, perfil::Ativo(kNF70));
        Mostrar(r);
    }
}

namespace finance {

void RegistrarTitulos()
{
    // The lambda runs when the window is asked for, not at registration, so the database is
    // fetched only then.
    comandos::RegistrarJanela(QStringLiteral("TFPar_CAP"), []() -> QWidget* {
        // The tables are declared before the window is built, since its constructor already runs
        // queries.
        DeclararTabelas();
        return new TFPar_CAP(bd::Bancos().Database1);
    });
    comandos::RegistrarJanela(QStringLiteral("TFPar_CAR"), []() -> QWidget* {
        DeclararTabelas();
        // Created without a parent, so the caller takes ownership.
        return new TFPar_CAR(bd::Bancos().Database1);
    });
}

}
