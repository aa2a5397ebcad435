/*
 * Provides the parameter windows of the customer and product listings. Each constructor fills its
 * lists from fixed names or from the database, and Rodar() turns the selections into arguments for
 * a listing function and passes the resulting report to Mostrar(). Where a list shows names but
 * the listing needs codes, the code travels as item data, written by ListaDeCodigos() and read by
 * CodigoEscolhido(). The last function registers a factory for each window, and the factories that
 * depend on a registrations dataset look it up each time they run.
 */
#include "registrations/UPar_Cadastros.h"

#include "registrations/ListagensCadastros.h"
#include "registrations/TabelasICMS.h"
#include "core/Comandos.h"
#include "platform/db/Sql.h"

#include <QComboBox>
#include <QFormLayout>

namespace registrations {

// The query must return the code in column 0 and the name in column 1, as kSqlGrupos and
// kSqlVendedores do. Names are shown in the order the query returns them.
QComboBox* ListaDeCodigos(core::JanelaRelatorio& j, const QString& rotulo, db::Database& banco, const QString& sql,
                          const QString& todos)
{
    QStringList nomes;
    QStringList codigos;
    auto q = db::sql::exec(banco, sql);
    while (q->next()) {
        codigos << q->value(0).toString();
        nomes << q->value(1).toString();
    }
    QComboBox* c = j.Lista(rotulo, nomes, todos);
    for (int i = 0; i < codigos.size(); ++i) c->setItemData(i + 1, codigos[i]);
    return c;
}

// Index 0 is the "all" entry and -1 means no selection; both give an empty code, so callers need
// no separate test.
QString CodigoEscolhido(const QComboBox* lista)
{
    return lista->currentIndex() <= 0 ? QString() : lista->currentData().toString();
}

namespace {

// `campo` becomes part of the SQL text because a column name cannot be bound as a value, and arg()
// replaces all three %1 marks at once. NULLs are dropped by the query and blank strings by the
// loop. Values are returned untrimmed, exactly as stored, so a chosen entry still equals the
// column's content.
QStringList distintos(db::Database& banco, const QString& campo)
{
    QStringList r;
    // The column is one of the fixed names below, never typed text.
    auto q = db::sql::exec(banco, QStringLiteral("SELECT DISTINCT %1 FROM Cad_Clientes WHERE %1 IS NOT NULL ORDER BY %1").arg(campo));
    while (q->next())
        if (!q->value(0).toString().trimmed().isEmpty()) r << q->value(0).toString();
    return r;
}

// Hides the first two rows of the form for reports that take no period. It works by row position,
// so those rows must stay the first two.
void semPeriodo(core::JanelaRelatorio& j, QFormLayout* campos)
{
    (void)j;
    campos->setRowVisible(0, false);
    campos->setRowVisible(1, false);
}

const QString kSqlGrupos = QStringLiteral("SELECT Grupo, Descricao FROM Cad_GruposClientes ORDER BY Descricao");
const QString kSqlVendedores = QStringLiteral("SELECT Vendedor, Nome FROM Cad_Vendedor ORDER BY Nome");

}

}

using namespace registrations;

TFPar_CadClientes::TFPar_CadClientes(db::Database& banco, db::Dataset& clientes, QWidget* parent)
    : core::JanelaRelatorio(parent), m_clientes(clientes)
{
    setObjectName(QStringLiteral("FPar_CadClientes"));
    semPeriodo(*this, Campos);
    CBTipo = Lista(QStringLiteral("Tipo"), {QStringLiteral("Inativos"), QStringLiteral("Pessoas físicas"),
                                             QStringLiteral("Pessoas jurídicas"), QStringLiteral("Todos")}, {});
    CBTipo->setCurrentIndex(3);
    CBUF = Lista(QStringLiteral("UF"), UFs(), QStringLiteral("Todas"));
    CBGrupo = ListaDeCodigos(*this, QStringLiteral("Grupo"), banco, kSqlGrupos);
    CBVendedor = ListaDeCodigos(*this, QStringLiteral("Vendedor"), banco, kSqlVendedores);
}

void TFPar_CadClientes::Rodar()
{
    EscolhaCadClientes e;
    e.tipo = static_cast<EscolhaCadClientes::Tipo>(std::array{1, 2, 3, 0}[size_t(std::max(0, CBTipo->currentIndex()))]);
    e.uf = Escolha(CBUF);
    e.grupo = CodigoEscolhido(CBGrupo);
    e.descricaoGrupo = CBGrupo->currentText();
    e.vendedor = CodigoEscolhido(CBVendedor);
    e.nomeVendedor = CBVendedor->currentText();
    // The report arrives by reference in a callback instead of as a returned Listagem, so it is
    // shown from inside that callback.
    ListarCadClientes(m_clientes, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()), e, [this](report::Report& r) { Mostrar(r); });
}

// The sellers' dataset is kept by reference and read again on each run, so it must outlive the
// window, and moving to another seller in it changes what the next run lists.
TFPar_ClientesVendedor::TFPar_ClientesVendedor(db::Database& banco, db::Dataset& vendedores, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_vendedores(vendedores)
{
    setObjectName(QStringLiteral("FPar_ClientesVendedor"));
    semPeriodo(*this, Campos);
    CBGrupo = ListaDeCodigos(*this, QStringLiteral("Grupo de clientes"), banco, kSqlGrupos);
}

void TFPar_ClientesVendedor::Rodar()
{
    // Without an open dataset and a current row there is no seller to read, so the run ends
    // without showing a report.
    if (!m_vendedores.Active() || m_vendedores.IsEmpty()) return;
    Listagem r = ListagemClientesVendedor(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()),
                                          m_vendedores.FieldByName(QStringLiteral("Vendedor")).AsString(),
                                          m_vendedores.FieldByName(QStringLiteral("Nome")).AsString(), CodigoEscolhido(CBGrupo),
                                          CBGrupo->currentText());
    Mostrar(*r);
}

TFPar_ClientesCompletoVendedor::TFPar_ClientesCompletoVendedor(db::Database& banco, db::Dataset& vendedores, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_vendedores(vendedores)
{
    setObjectName(QStringLiteral("FPar_ClientesCompletoVendedor"));
    semPeriodo(*this, Campos);
    CBBairro = Lista(QStringLiteral("Bairro"), distintos(banco, QStringLiteral("Bairro")));
}

void TFPar_ClientesCompletoVendedor::Rodar()
{
    // The same condition as in TFPar_ClientesVendedor: the seller comes from the dataset's current
    // row, not from a list in this window.
    if (!m_vendedores.Active() || m_vendedores.IsEmpty()) return;
    Listagem r = ListagemClientesCompletoVendedor(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()),
                                                  m_vendedores.FieldByName(QStringLiteral("Vendedor")).AsString(),
                                                  m_vendedores.FieldByName(QStringLiteral("Nome")).AsString(), Escolha(CBBairro));
    Mostrar(*r);
}

TFPar_ClientesCidadeBairro::TFPar_ClientesCidadeBairro(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_ClientesCidadeBairro"));
    semPeriodo(*this, Campos);
    CBTipoRelatorio = Lista(QStringLiteral("Tipo do relatório"), {QStringLiteral("Completo"), QStringLiteral("Sintético")}, {});
    // The window starts on "Sintético"; Rodar() asks for the complete layout only at index 0.
    CBTipoRelatorio->setCurrentIndex(1);
    // The state, city and district lists are filled once from the whole customer table. Choosing a
    // state does not narrow the cities or districts offered.
    CBUF = Lista(QStringLiteral("UF"), distintos(banco, QStringLiteral("UF")), QStringLiteral("Todas"));
    CBCidade = Lista(QStringLiteral("Cidade"), distintos(banco, QStringLiteral("Cidade")), QStringLiteral("Todas"));
    CBBairro = Lista(QStringLiteral("Bairro"), distintos(banco, QStringLiteral("Bairro")));
    CBGrupo = ListaDeCodigos(*this, QStringLiteral("Grupo"), banco, kSqlGrupos);
    CBVendedor = ListaDeCodigos(*this, QStringLiteral("Vendedor"), banco, kSqlVendedores);
    CBTipoClientes = Lista(QStringLiteral("Tipo de clientes"),
                           {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")}, {});
}

void TFPar_ClientesCidadeBairro::Rodar()
{
    EscolhaCidadeBairro e;
    e.completo = CBTipoRelatorio->currentIndex() == 0;
    e.situacao = static_cast<EscolhaCidadeBairro::Situacao>(std::max(0, CBTipoClientes->currentIndex()));
    e.uf = Escolha(CBUF);
    e.cidade = Escolha(CBCidade);
    e.bairro = Escolha(CBBairro);
    e.grupo = CodigoEscolhido(CBGrupo);
    e.vendedor = CodigoEscolhido(CBVendedor);
    e.nomeVendedor = CBVendedor->currentText();
    Listagem r = ListagemClientesCidadeBairro(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()), e);
    Mostrar(*r);
}

// The one window here that does not call semPeriodo(), because its run passes Inicio() and Fim()
// to the listing.
TFPar_ClientesDataCadastro::TFPar_ClientesDataCadastro(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_ClientesDataCadastro"));
    CBVendedor = ListaDeCodigos(*this, QStringLiteral("Vendedor"), banco, kSqlVendedores);
}

void TFPar_ClientesDataCadastro::Rodar()
{
    Listagem r = ListagemClientesDataCadastro(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()), Inicio(), Fim(),
                                              CodigoEscolhido(CBVendedor));
    Mostrar(*r);
}

// The order is a copy taken when the window is created, so sorting the clients differently
// afterwards does not affect this window.
TFPar_ClientesGrupo::TFPar_ClientesGrupo(db::Database& banco, QString ordemClientes, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_ordem(std::move(ordemClientes))
{
    setObjectName(QStringLiteral("FPar_ClientesGrupo"));
    semPeriodo(*this, Campos);
    CBGrupo = ListaDeCodigos(*this, QStringLiteral("Grupo do cliente"), banco, kSqlGrupos);
}

void TFPar_ClientesGrupo::Rodar()
{
    Listagem r = ListagemClientesGrupo(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()), CodigoEscolhido(CBGrupo), m_ordem);
    Mostrar(*r);
}

TFPar_CadastrototalProdutos::TFPar_CadastrototalProdutos(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_CadastrototalProdutos"));
    semPeriodo(*this, Campos);
    CBOrdem = Lista(QStringLiteral("Ordem de Impressão"), {QStringLiteral("Alfabetica"), QStringLiteral("Código")}, {});
}

void TFPar_CadastrototalProdutos::Rodar()
{
    // The flag is true for "Código" at index 1 and false for "Alfabetica" at index 0.
    Listagem r = ListagemCadastroTotalProdutos(m_banco, core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()),
                                               CBOrdem->currentIndex() == 1);
    Mostrar(*r);
}

namespace registrations {

// The factories hold their own copies of `cadastro`, since they run after this call has returned.
// What `cadastro` itself captures must stay valid for as long as they are registered.
void RegistrarJanelasParametrosCadastros(std::function<db::Dataset*(const QString&)> cadastro)
{
    using comandos::RegistrarJanela;
    RegistrarJanela(QStringLiteral("TFPar_CadClientes"), [cadastro]() -> QWidget* {
        db::Dataset* c = cadastro(QStringLiteral("TClientes"));
        // The window takes a reference, so the null case must be settled before dereferencing. The
        // factory then returns null instead of a window.
        return c ? new TFPar_CadClientes(BancoCadastrosRavavozov(), *c) : nullptr;
    });
    RegistrarJanela(QStringLiteral("TFPar_ClientesVendedor"), [cadastro]() -> QWidget* {
        db::Dataset* v = cadastro(QStringLiteral("TVendedores"));
        return v ? new TFPar_ClientesVendedor(BancoCadastrosRavavozov(), *v) : nullptr;
    });
    RegistrarJanela(QStringLiteral("TFPar_ClientesCompletoVendedor"), [cadastro]() -> QWidget* {
        db::Dataset* v = cadastro(QStringLiteral("TVendedores"));
        return v ? new TFPar_ClientesCompletoVendedor(BancoCadastrosRavavozov(), *v) : nullptr;
    });
    RegistrarJanela(QStringLiteral("TFPar_ClientesCidadeBairro"),
                    [] { return new TFPar_ClientesCidadeBairro(BancoCadastrosRavavozov()); });
    RegistrarJanela(QStringLiteral("TFPar_ClientesDataCadastro"),
                    [] { return new TFPar_ClientesDataCadastro(BancoCadastrosRavavozov()); });
    RegistrarJanela(QStringLiteral("TFPar_ClientesGrupo"), [cadastro] {
        // The listing follows the clients' order on the registrations window.
        db::Dataset* clientes = cadastro(QStringLiteral("TClientes"));
        // Only the sort order is taken from the clients' dataset, so this window can be created
        // without it and then receives an empty order.
        return new TFPar_ClientesGrupo(BancoCadastrosRavavozov(), clientes ? clientes->IndexFieldNames() : QString());
    });
    RegistrarJanela(QStringLiteral("TFPar_CadastrototalProdutos"),
                    [] { return new TFPar_CadastrototalProdutos(BancoCadastrosRavavozov()); });
}

}
