#pragma once
// The register listings of the registrations window's "Relatórios" groups:
// the simple layouts of each register, the clients' and suppliers' listings
// the window prepares itself, and the registry entries of their buttons.
// Listings that change a shared dataset's filter or order (clients by
// type, re-registration, the one-supplier question) give it back, with its
// current row, in every case, also when the layout's query fails.
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <QDate>
#include <functional>
#include <memory>

namespace registrations {

// The databases the listings and the export read: the data module's when it
// exists (the program, and tests over a test database), else the named ones.
db::Database& BancoCadastrosRavavozov();
db::Database& BancoCadastrosEmpresa();

// A layout ready to preview (its datasets opened, prepared).
using Listagem = std::unique_ptr<report::Report>;

// How a listing reaches the user: the modal preview; tests replace it to
// read the pages.
using MostrarListagem = std::function<void(report::Report&)>;
void DefinirMostrarListagem(MostrarListagem f);

// The seven simple register layouts. `ordem`: the tab's index fields
// (";"-separated) for the layouts that read a table of their own.
Listagem ListagemServicos(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);
Listagem ListagemCCorrente(db::Dataset& contas, const report::DadosEmpresa& e);
Listagem ListagemDespesas(db::Dataset& despesas, const report::DadosEmpresa& e);
Listagem ListagemOperacoes(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);
Listagem ListagemFaturadores(db::Dataset& faturadores, const report::DadosEmpresa& e);
// The price table's "Cadastro de produtos" narrows it: the products its
// grid lists (not left out of the lists, or of the group pressed, of the
// supplier pressed), without those of zero stock unless asked.
struct SelecaoProdutosGrupo {
    bool daTabela = false;
    QString grupo, fornecedor;
    bool mostrarZerado = true;
};
Listagem ListagemProdutosPorGrupo(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem,
                                  const SelecaoProdutosGrupo& selecao = {});
Listagem ListagemVendedores(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem, bool core);

// Suppliers' simple register (own table, suppliers only, in the tab's order).
Listagem ListagemFornecedores(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);
// Complete register of the rows `fornecedores` shows.
Listagem ListagemFornecedoresCompleto(db::Dataset& fornecedores, const report::DadosEmpresa& e);

// "Clientes bloqueados": blocked clients and unblocked ones with overdue
// open titles, with the reason ("Bloqueado permanentemente", "Acima do
// limite", "n títulos em aberto").
Listagem ListagemClientesBloqueados(db::Database& banco, const report::DadosEmpresa& e, const QDate& hoje);
// The reason printed for one row of that listing.
QString MotivoBloqueio(const QString& bloqueio, const QVariant& valorTotal, const QVariant& limite, int titulos);

// "Produtos com última compra": products with at least one purchase, their
// stock and their three latest purchases (latest first), read in one query.
Listagem ListagemProdutosUCompra(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);

// "Recadastramento": the rows `clientes` shows, restricted to the unblocked
// clients whose re-registration date (`Final`) is before `hoje`, or, with a
// period (profile 23), within it ("Alvará por período"). The dataset's
// filter, order and row are given back after `mostrar`, whatever happens.
void Recadastramento(db::Dataset& clientes, const report::DadosEmpresa& e, const QDate& hoje,
                     std::optional<std::pair<QDate, QDate>> periodo, const MostrarListagem& mostrar);

// TFPar_CadClientes's choices over the clients dataset.
struct EscolhaCadClientes {
    enum Tipo { Todos, Inativos, Fisicas, Juridicas } tipo = Todos;
    QString uf, grupo, descricaoGrupo, vendedor, nomeVendedor;
};
void ListarCadClientes(db::Dataset& clientes, const report::DadosEmpresa& e, const EscolhaCadClientes& escolha,
                       const MostrarListagem& mostrar);

// The layouts of the parameter windows of the clients and products.
struct EscolhaCidadeBairro {
    bool completo = false;
    enum Situacao { Ativos, Inativos, Todos } situacao = Ativos;
    QString uf, cidade, bairro, grupo, vendedor, nomeVendedor;
};
Listagem ListagemClientesCidadeBairro(db::Database& banco, const report::DadosEmpresa& e, const EscolhaCidadeBairro& c);
// Clients of one seller (as first or second seller), with the last sale,
// the billed value and the "Resumo por recebimento".
Listagem ListagemClientesVendedor(db::Database& banco, const report::DadosEmpresa& e, const QString& vendedor,
                                  const QString& nomeVendedor, const QString& grupo, const QString& descricaoGrupo);
Listagem ListagemClientesDataCadastro(db::Database& banco, const report::DadosEmpresa& e, const QDate& inicio,
                                      const QDate& fim, const QString& vendedor);
Listagem ListagemClientesGrupo(db::Database& banco, const report::DadosEmpresa& e, const QString& grupo,
                               const QString& ordemClientes);
Listagem ListagemClientesCompletoVendedor(db::Database& banco, const report::DadosEmpresa& e, const QString& vendedor,
                                          const QString& nomeVendedor, const QString& bairro);
Listagem ListagemCadastroTotalProdutos(db::Database& banco, const report::DadosEmpresa& e, bool porCodigo);

// Layouts of the tabs' other buttons.
Listagem ListagemClientesCompleto(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);
Listagem ListagemClienteIndividual(db::Database& banco, const report::DadosEmpresa& e, const QString& cliente);
Listagem ListagemCondicoesEspeciais(db::Database& banco, const report::DadosEmpresa& e);
Listagem ListagemProdutoFornecedor(db::Database& banco, const report::DadosEmpresa& e, const QString& fornecedor,
                                   const QString& razaoSocial);
Listagem ListagemFornecedorProduto(db::Database& banco, const report::DadosEmpresa& e, const QString& produto,
                                   const QString& descricao);
Listagem ListagemProdutosContinuo(db::Dataset& produtos, const report::DadosEmpresa& e);
Listagem ListagemVendedoresCompleto(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem);

// Registers the buttons' commands. Call once (from RegistrarJanelas).
void RegistrarListagensCadastros();

}
