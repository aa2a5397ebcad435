/*
 * Two parameter dialogs, one for clients and one for suppliers, that print a position report of
 * one party over a period. Each constructor fills the name list and sets defaults; Rodar then
 * turns the chosen name into a code, reads the title lists the report type calls for, joins them
 * and shows the layout. The client dialog also remembers the code picked with F2, while the
 * supplier dialog keeps just the name and resolves it again when it runs. The registration at the
 * end declares the tables before either window is built, because the constructors already query
 * the database.
 */
#include "finance/UParPosicaoCliente.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "finance/PosicaoParte.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URelPosicao.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QDialog>

namespace ps = finance::posicao;

namespace {

// Profile options read by the supplier dialog: either one being active keeps it open after a
// report.
constexpr int kNF52Pos = 52;
constexpr int kNF79Pos = 79;

// The action is a child of `w`, which deletes it. Adding it to `w` is what makes F2 respond, and
// the window context lets it fire whichever control of that window has the focus.
QAction* atalhoF2Pos(QWidget* w, const QString& nome, const char* objeto)
{
    auto* a = new QAction(nome, w);
    a->setObjectName(QString::fromLatin1(objeto));
    a->setShortcut(QKeySequence(Qt::Key_F2));
    a->setShortcutContext(Qt::WindowShortcut);
    w->addAction(a);
    return a;
}

// Runs a lookup by its registry name and gives the code chosen (empty: none).
QString localizarPos(const QString& consulta)
{
    const std::optional<ui::Escolha> e = comandos::Consultar(consulta);
    return e ? e->codigo : QString();
}

// Empty parts keep their place: "Rua A", "" and "Centro" give "Rua A -  - Centro".
QString juntarPos(std::initializer_list<QString> partes)
{
    QStringList r;
    for (const QString& p : partes) r << p;
    return r.join(QStringLiteral(" - "));
}

}

// ---- client

TFParPosicaoCliente::TFParPosicaoCliente(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(420);
    FicaAbertaComNF62 = false;
    QStringList nomes;
    ui::ExecutarAcao([&] {
        nomes = ps::NomesClientes(m_banco);
    });
    CBClientes = Lista(QStringLiteral("Nome do cliente"), nomes, {});
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    CBClientes->setMinimumWidth(280);
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), {ps::ClienteCompleta, ps::ClienteAberto, ps::ClienteRecebido}, {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(ps::ClienteAberto);
    // Both ends of the period start at yesterday, so the default is a single day.
    const QDate ontem = QDate::currentDate().addDays(-1);
    DTPInicio->setDate(ontem);
    DTPFinal->setDate(ontem);
    setTabOrder(CBTipo, BitBtn1);
    // Connected after the list is filled, so filling it triggers nothing. A client chosen by hand
    // invalidates the code kept from F2, which would otherwise win over the new name in
    // CodigoCliente.
    connect(CBClientes, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_escolhendoF2) m_codigoF2.clear();
    });
    Clientes1 = atalhoF2Pos(this, QStringLiteral("Clientes"), "Clientes1");
    connect(Clientes1, &QAction::triggered, this, &TFParPosicaoCliente::Clientes1Click);
}

void TFParPosicaoCliente::Clientes1Click()
{
    // Leaving the lookup without a choice also clears the earlier code, so the name shown in the
    // combo decides again.
    m_codigoF2 = localizarPos(QStringLiteral("TFClientes"));
    if (m_codigoF2.isEmpty()) return;
    const QString codigo = m_codigoF2;
    std::optional<ps::Cliente> c;
    ui::ExecutarAcao([&] {
        c = ps::LerClientePorCodigo(m_banco, codigo);
    });
    if (!c) return;
    // setCurrentText emits currentIndexChanged before it returns, and the constructor's handler
    // would clear the code just picked. The flag holds it off for this one change.
    m_escolhendoF2 = true;
    CBClientes->setCurrentText(c->nome);
    m_escolhendoF2 = false;
    m_codigoF2 = codigo;
}

// The F2 code comes first because a name may not identify one client; the name is looked up only
// when no code is held. Empty when the name finds nobody.
QString TFParPosicaoCliente::CodigoCliente() const
{
    if (!m_codigoF2.isEmpty()) return m_codigoF2;
    const auto c = ps::LerClientePorNome(m_banco, CBClientes->currentText());
    return c ? c->codigo : QString();
}

void TFParPosicaoCliente::Rodar()
{
    const QString codigo = CodigoCliente();
    ps::Cliente cli;
    // A client that is not found becomes an empty record, so the report still runs, with a blank
    // client heading.
    if (!codigo.isEmpty()) cli = ps::LerClientePorCodigo(m_banco, codigo).value_or(ps::Cliente{});
    const ps::Periodo p{Inicio(), Fim(), hoje};
    const QString tipo = CBTipo->currentText();
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    finance::CabecalhoPosicao cab;
    cab.inicio = p.inicio;
    cab.fim = p.fim;
    const QString cliente = cli.codigo.isEmpty() ? QString() : cli.codigo + QStringLiteral(" - ") + cli.nome;
    // Binds the client's code, rate and period, so the branches below differ just in the lists
    // they ask for.
    auto ler = [&](ps::ListaCliente l) { return ps::LerCliente(m_banco, l, cli.codigo, cli.taxa, p); };
    if (tipo == ps::ClienteAberto) {
        // The open-titles report shows the billing address (`cobranca`), whereas the complete one
        // shows `endereco` and adds the seller.
        cab.parte = {{QStringLiteral("Cliente:"), cliente}, {QStringLiteral("Fone:"), cli.fone},
                     {QStringLiteral("Endereço:"), juntarPos({cli.cobranca[0], cli.cobranca[1], cli.cobranca[2], cli.cobranca[3]})}};
        // The lists are named locals because JuntarListas takes their addresses. The report is a
        // local too, so Mostrar must be done with it when it returns.
        auto vencidos = ler(ps::ListaCliente::Vencidos);
        auto aVencer = ler(ps::ListaCliente::AVencer);
        auto j = finance::JuntarListas({{QStringLiteral("Títulos vencidos:"), &vencidos}, {QStringLiteral("Títulos a vencer:"), &aVencer}});
        finance::TFRel_PosicaoCliente r(j, empresa, cab);
        Mostrar(r);
    } else if (tipo == ps::ClienteRecebido) {
        auto recebidos = ler(ps::ListaCliente::Recebidos);
        cab.parte = {{QStringLiteral("Cliente:"), cliente}};
        // The average delay is worked out for this report type alone, from the list before it is
        // joined.
        cab.mediaAtraso = ps::MediaAtraso(recebidos);
        auto j = finance::JuntarListas({{QString(), &recebidos}});
        finance::TFRel_PosicaoRecebida r(j, empresa, cab);
        Mostrar(r);
    } else {
        // Reached by any type that is neither open nor received, which in this list means the
        // complete report.
        cab.parte = {{QStringLiteral("Cliente:"), cliente}, {QStringLiteral("Fone:"), cli.fone},
                     {QStringLiteral("Vendedor:"), cli.vendedor},
                     {QStringLiteral("Endereço:"), juntarPos({cli.endereco[0], cli.endereco[1], cli.endereco[2], cli.endereco[3]})}};
        auto abertos = ler(ps::ListaCliente::AbertosCompleto);
        auto recebidos = ler(ps::ListaCliente::RecebidosCompleto);
        auto j = finance::JuntarListas({{QStringLiteral("Títulos em aberto:"), &abertos}, {QStringLiteral("Títulos recebidos:"), &recebidos}});
        finance::TFRel_PosicaoClienteCompleta r(j, empresa, cab);
        Mostrar(r);
    }
}

// ---- supplier

TFParPosicaoFornecedor::TFParPosicaoFornecedor(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(420);
    FicaAbertaComNF62 = false;   // NF79 or NF52 keep it open instead (accept below)
    QStringList nomes;
    ui::ExecutarAcao([&] {
        nomes = ps::NomesFornecedores(m_banco);
    });
    CBFornecedor = Lista(QStringLiteral("Nome do fornecedor"), nomes, {});
    CBFornecedor->setObjectName(QStringLiteral("CBFornecedor"));
    CBFornecedor->setMinimumWidth(280);
    CBTipo = Lista(QStringLiteral("Tipo do relatório"), {ps::FornecedorCompleto, ps::FornecedorAberto, ps::FornecedorPago}, {});
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentText(ps::FornecedorAberto);
    const QDate ontem = QDate::currentDate().addDays(-1);
    DTPInicio->setDate(ontem);
    DTPFinal->setDate(ontem);
    setTabOrder(CBTipo, BitBtn1);
    Fornecedores1 = atalhoF2Pos(this, QStringLiteral("Fornecedores"), "Fornecedores1");
    connect(Fornecedores1, &QAction::triggered, this, &TFParPosicaoFornecedor::Fornecedores1Click);
}

void TFParPosicaoFornecedor::Fornecedores1Click()
{
    const QString codigo = localizarPos(QStringLiteral("TFFornecedores2"));
    if (codigo.isEmpty()) return;
    // Only the name goes into the combo; Rodar gets the code back from it. When no row matches,
    // the current choice stays.
    ui::ExecutarAcao([&] {
        db::sql::Statement s = db::sql::exec(
            m_banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"), {codigo});
        if (s->next()) CBFornecedor->setCurrentText(s->value(0).toString());
    });
}

// Rodar sets the flag and this consumes it, so one run cancels one closing and the next accept
// without a run closes normally.
void TFParPosicaoFornecedor::accept()
{
    if (m_ficaAberta) {
        m_ficaAberta = false;
        return;
    }
    core::JanelaRelatorio::accept();
}

void TFParPosicaoFornecedor::Rodar()
{
    // Read on every run, so a changed option counts from the next report on.
    m_ficaAberta = perfil::Ativo(kNF79Pos) || perfil::Ativo(kNF52Pos);
    const QString codigo = ps::CodigoFornecedor(m_banco, CBFornecedor->currentText());
    const ps::Periodo p{Inicio(), Fim(), hoje};
    const QString tipo = CBTipo->currentText();
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    finance::CabecalhoPosicao cab;
    cab.inicio = p.inicio;
    cab.fim = p.fim;
    // The heading reads "code - name", or stays blank when the name resolves to no code.
    cab.parte = {{QStringLiteral("Fornecedor:"), codigo.isEmpty() ? QString() : codigo + QStringLiteral(" - ") + CBFornecedor->currentText()}};
    auto ler = [&](ps::ListaFornecedor l) { return ps::LerFornecedor(m_banco, l, codigo, p); };
    if (tipo == ps::FornecedorAberto) {
        auto abertos = ler(ps::ListaFornecedor::Abertos);
        auto j = finance::JuntarListas({{QString(), &abertos}});
        finance::TFRel_PosicaoFornecedor r(j, empresa, cab);
        Mostrar(r);
    } else if (tipo == ps::FornecedorPago) {
        auto pagos = ler(ps::ListaFornecedor::Pagos);
        auto j = finance::JuntarListas({{QString(), &pagos}});
        finance::TFRel_PosicaoPaga r(j, empresa, cab);
        Mostrar(r);
    } else {
        // The complete report shares the open list with the open-titles report but reads its own,
        // separate list of paid titles.
        auto abertos = ler(ps::ListaFornecedor::Abertos);
        auto pagos = ler(ps::ListaFornecedor::PagosCompleto);
        auto j = finance::JuntarListas({{QStringLiteral("Títulos em aberto:"), &abertos}, {QStringLiteral("Títulos pagos:"), &pagos}});
        finance::TFRel_PosicaoCompleta r(j, empresa, cab);
        Mostrar(r);
    }
}

namespace finance {

// The factories run when a window is requested, not at registration. Each returns a parentless
// widget, so the caller takes charge of its lifetime.
void RegistrarPosicao()
{
    comandos::RegistrarJanela(QStringLiteral("TFParPosicaoCliente"), []() -> QWidget* {
        DeclararTabelas();
        return new TFParPosicaoCliente(bd::Bancos().Database1);
    });
    comandos::RegistrarJanela(QStringLiteral("TFParPosicaoFornecedor"), []() -> QWidget* {
        DeclararTabelas();
        return new TFParPosicaoFornecedor(bd::Bancos().Database1);
    });
}

}
