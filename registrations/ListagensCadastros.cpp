/*
 * Builds the printed listings of the register tabs and binds them to the command names their
 * buttons use. A builder takes its rows from a table or query it owns, from rows computed in
 * memory, or from a dataset shared with an open window; it lays out the bands, calls prepare and
 * hands the report back. Listings over shared datasets rely on guards that restore row, filter and
 * order. The routines at the end read the tab's order or current row, run the builder through
 * rodar and pass the result to the shared display function. Field types, parameters and print
 * hooks must be set before the data opens or prepare runs.
 */
#include "registrations/ListagensCadastros.h"

#include "registrations/ExportacaoClientes.h"
#include "registrations/UAcompanhamentoCliente.h"
#include "registrations/UCadastros.h"
#include "registrations/UPar_RelAniversariantes.h"
#include "registrations/URel_ProdutosCurva.h"
#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/Perfil.h"
#include "core/SaldoEstoque.h"
#include "core/UDataModule1.h"
#include "core/RelatorioParametros.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/report/DatasetSource.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QHash>

namespace registrations {

namespace {

// Holds the one display function used by the buttons. Being a function-local static, it is created
// on first use, and the returned reference lets DefinirMostrarListagem replace it for later
// listings.
MostrarListagem& mostrarListagem()
{
    static MostrarListagem f = [](report::Report& r) { core::MostrarPrevia(r, nullptr); };
    return f;
}

// A column of a simple listing: title, field, width (mm), display mask.
struct ColunaListagem {
    QString titulo, campo;
    double largura;
    // An empty mask leaves the format to the report; the listings give one to amounts, quantities
    // and dates.
    QString mascara = {};
    bool direita = false;
};

// A layout that owns the datasets it prints.
class ListagemCadastro : public report::Report {
public:
    // The order of these two members matters: members are destroyed in reverse, so the sources go
    // before the datasets they read.
    std::vector<std::unique_ptr<db::Dataset>> datasets;
    std::vector<std::unique_ptr<report::DataSource>> fontes;
    report::DataSource& fonte(db::Dataset& ds)
    {
        // The vector holds pointers, so a later push_back moves the pointer and not the source;
        // the reference returned here stays valid as long as the report does.
        fontes.push_back(std::make_unique<report::DatasetSource>(ds));
        return *fontes.back();
    }
};

// The standard page: company header, title band, column heads, one line per row.
void montarColunas(report::Report& r, const report::DadosEmpresa& e, const QString& titulo,
                   const QList<ColunaListagem>& colunas, bool rodapeData = false)
{
    // A4 portrait with 10 mm margins leaves 190 mm, which bounds the sum of the column widths a
    // caller passes. The services listing uses it exactly: 30 + 125 + 35 = 190. Nothing here
    // checks the sum.
    r.title = titulo;
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(r, e, titulo);
    report::Band& cab = r.columnHeader();
    cab.height = 6;
    r.detail().height = 4.5;
    // Running left edge of the columns. Each text is 1 mm narrower than its column, so neighbours
    // keep a gap: with widths 30 and 125 the first text covers 0 to 29 and the second 30 to 154.
    double x = 0;
    for (const ColunaListagem& c : colunas) {
        report::Text& t = cab.label(x, 0.5, c.largura - 1, 4.5, c.titulo);
        t.font = report::fontePadrao(8, true);
        report::Text& f = r.detail().field(x, 0, c.largura - 1, 4.5, c.campo, c.mascara);
        // Heading and value are aligned together, so a numeric column keeps its title above the
        // digits.
        if (c.direita) t.alignment = f.alignment = Qt::AlignRight | Qt::AlignTop;
        x += c.largura;
    }
    cab.line(0, 5.5, r.contentWidth());
    if (rodapeData) {
        r.pageFooter().height = 5;
        r.pageFooter().system(0, 0.5, 60, 4, report::SystemData::DateTime);
    }
}

// Index fields of a tab ("Nome;Cliente") kept only when every one is a
// column of the listing's fixed list: a sort order never comes from text.
QString ordemSegura(const QString& ordem, const QStringList& permitidos, const QString& padrao)
{
    // Matching ignores case and blanks but returns the spelling of the permitted list: with Nome
    // and Cliente permitted, "nome; cliente" becomes "Nome;Cliente". What comes out is therefore
    // made only of names written in this code, or is the default.
    QStringList campos;
    for (const QString& c : ordem.split(u';', Qt::SkipEmptyParts)) {
        const QString t = c.trimmed();
        const auto it = std::find_if(permitidos.begin(), permitidos.end(),
                                     [&](const QString& p) { return p.compare(t, Qt::CaseInsensitive) == 0; });
        // One unknown name drops the whole order, not just that field, since a partial order would
        // sort by something nobody chose.
        if (it == permitidos.end()) return padrao;
        campos << *it;
    }
    // Reached with nothing collected when the text was empty or held only separators, as when
    // ordemDe finds no dataset.
    return campos.isEmpty() ? padrao : campos.join(u';');
}

// Returns the table still closed, with order and filter in place. The caller opens it after the
// layout is built, just before prepare.
std::unique_ptr<db::Table> tabela(db::Database& banco, const QString& nome, const QString& ordem,
                                  const QList<db::Condition>& filtro = {})
{
    auto t = std::make_unique<db::Table>(banco, nome);
    t->SetIndexFieldNames(ordem);
    t->SetFilter(filtro);
    return t;
}

// Prints a shared dataset as it stands and gives back its current row.
class PosicaoGuardada {
public:
    // The key value is read through m_chave, not through the moved-from parameter. This works
    // because members are initialised in declaration order, with m_chave ahead of m_valor;
    // swapping the two declarations would break it. A closed or empty dataset leaves an invalid
    // value, and then nothing is restored.
    PosicaoGuardada(db::Dataset& ds, QString chave)
        : m_ds(ds), m_chave(std::move(chave)),
          m_valor(ds.Active() && !ds.IsEmpty() ? ds.FieldByName(m_chave).Value() : QVariant())
    {
    }
    ~PosicaoGuardada()
    {
        // An exception leaving a destructor would end the program, so a failure to find the row
        // again is swallowed and the dataset stays where it is.
        try {
            if (m_ds.Active() && m_valor.isValid()) m_ds.Locate(m_chave, m_valor);
        } catch (...) {
        }
    }

private:
    db::Dataset& m_ds;
    QString m_chave;
    QVariant m_valor;
};

// The filter, order and row of a shared dataset, given back when it ends.
class FiltroGuardado {
public:
    // Filter and order are kept as copies, so the caller may freely change the dataset afterwards.
    // The row is remembered at the same moment, before any new filter can hide it.
    FiltroGuardado(db::Dataset& ds, QString chave)
        : m_ds(ds), m_filtro(ds.filter()), m_ordem(ds.IndexFieldNames()), m_pos(ds, std::move(chave))
    {
    }
    ~FiltroGuardado()
    {
        try {
            // The order is set only when it really changed, while the filter is always put back.
            // Both happen before m_pos looks for the row, which a narrower filter could still be
            // hiding.
            if (m_ds.IndexFieldNames() != m_ordem) m_ds.SetIndexFieldNames(m_ordem);
            m_ds.SetFilter(m_filtro);
        } catch (...) {
        }
    }

private:
    db::Dataset& m_ds;
    QList<db::Condition> m_filtro;
    QString m_ordem;
    PosicaoGuardada m_pos;   // destroyed after the body has put the filter back: the row follows
};

QString dataCurta(const QDate& d) { return d.toString(config::FormatoDataCurta); }

// A money column read by a plain statement, as the layouts print it (null stays null).
QVariant moeda(db::Backend b, const QVariant& v)
{
    // Converts the driver's value to the raw integer form of Currency first, so that the result
    // can be printed with a money mask and read back with value<Currency>().
    const QVariant raw = db::sql::fromDb(b, db::FieldType::Money, v);
    return raw.isNull() ? QVariant() : QVariant::fromValue(Currency::fromRaw(raw.toLongLong()));
}

}

void DefinirMostrarListagem(MostrarListagem f)
{
    // An empty function brings the standard preview back, so the stored one is never empty and
    // rodar can call it without a test.
    mostrarListagem() = f ? std::move(f) : [](report::Report& r) { core::MostrarPrevia(r, nullptr); };
}

// Both accessors prefer the data module's connection and fall back to the shared bank list while
// no data module exists, so listings can also run without the main windows.
db::Database& BancoCadastrosRavavozov() { return DataModule1 ? DataModule1->Ravavozov : bd::Bancos().Database1; }
db::Database& BancoCadastrosEmpresa() { return DataModule1 ? DataModule1->DBCadastros : bd::Bancos().Database4; }

// ---- the seven simple layouts

Listagem ListagemServicos(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    // The table is owned by the report, so it lives as long as the listing returned. The filter
    // keeps the rows marked as services and drops the one with an empty code; the order comes from
    // the tab, limited to the four names given.
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Produtos"),
                                 ordemSegura(ordem, {"Produto", "Descricao", "Referencia", "Grupo"}, QStringLiteral("Produto")),
                                 {{QStringLiteral("Produto"), db::Op::Ne, QString()},
                                  {QStringLiteral("Servico"), db::Op::Eq, QStringLiteral("T")}}));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    montarColunas(*r, e, QStringLiteral("Cadastro de serviços"),
                  {{QStringLiteral("Código"), QStringLiteral("Produto"), 30},
                   {QStringLiteral("Descrição do serviço"), QStringLiteral("Descricao"), 125},
                   {QStringLiteral("Preço"), QStringLiteral("Preco_Tabela"), 35, QStringLiteral("R$ #,##0.00 "), true}});
    // Opened only now, with order, filter and layout already set; prepare then walks the rows from
    // this table.
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// Prints the accounts with whatever filter and order the window has at that moment. The dataset is
// not owned, so it must outlive the listing returned.
Listagem ListagemCCorrente(db::Dataset& contas, const report::DadosEmpresa& e)
{
    // Printing walks the window's own dataset. The guard is destroyed on the way out, after
    // prepare, also when prepare throws, and takes the window back to its row.
    PosicaoGuardada pos(contas, QStringLiteral("Cliente"));
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(&r->fonte(contas));
    montarColunas(*r, e, QStringLiteral("Cadastro das contas correntes"),
                  {{QStringLiteral("Código"), QStringLiteral("Cliente"), 30},
                   {QStringLiteral("Descrição da conta corrente"), QStringLiteral("Nome"), 150}},
                  true);
    r->prepare();
    return r;
}

// Reads the window's dataset because the group description is one of its fields; the row is
// restored by the guard as in the current accounts listing.
Listagem ListagemDespesas(db::Dataset& despesas, const report::DadosEmpresa& e)
{
    PosicaoGuardada pos(despesas, QStringLiteral("Despesa"));
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(&r->fonte(despesas));
    montarColunas(*r, e, QStringLiteral("Cadastro do plano de contas"),
                  {{QStringLiteral("Código"), QStringLiteral("Despesa"), 30},
                   {QStringLiteral("Descrição"), QStringLiteral("Descricao"), 85},
                   {QStringLiteral("Previsão"), QStringLiteral("Limite"), 30, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Centro de custos"), QStringLiteral("DescricaoGrupo"), 45}},
                  true);
    // A synthetic account (it sums its sub-accounts) prints in bold.
    report::Report* rp = r.get();
    // Runs before each line and sets the weight both ways, since the same text objects serve every
    // row: without the false case, all lines after the first bold one would stay bold. The cast
    // skips band items that are not texts.
    r->detail().beforePrint = [rp](report::Band& b, bool&) {
        const bool negrito = rp->field(QStringLiteral("Movimento")).toString() == u"F";
        for (auto& i : b.items)
            if (auto* t = dynamic_cast<report::Text*>(i.get())) t->font.setBold(negrito);
    };
    r->prepare();
    return r;
}

// Same path as the services listing but with no filter, so every operation is printed. An order
// using fields other than these two falls back to the operation code.
Listagem ListagemOperacoes(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Operacoes"),
                                 ordemSegura(ordem, {"Operacao", "Descricao"}, QStringLiteral("Operacao"))));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    montarColunas(*r, e, QStringLiteral("Cadastro das operações"),
                  {{QStringLiteral("Operações"), QStringLiteral("Operacao"), 30},
                   {QStringLiteral("Descrição da operação financeira"), QStringLiteral("Descricao"), 150}},
                  true);
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// The six terms and six rates come from numbered fields, so their columns are built in two loops
// after the fixed ones.
Listagem ListagemFaturadores(db::Dataset& faturadores, const report::DadosEmpresa& e)
{
    PosicaoGuardada pos(faturadores, QStringLiteral("Faturador"));
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(&r->fonte(faturadores));
    QList<ColunaListagem> c{{QStringLiteral("Código"), QStringLiteral("Faturador"), 14},
                            {QStringLiteral("Descrição do recebimento"), QStringLiteral("Descricao"), 56}};
    // The number is padded to two digits for the field only: i = 3 gives the title Prazo 3 and the
    // field Prazo03. With both loops the widths are 14 + 56 + 6 × 10 + 6 × 10 = 190, the full
    // page.
    for (int i = 1; i <= 6; ++i)
        c.append({QStringLiteral("Prazo %1").arg(i), QStringLiteral("Prazo%1").arg(i, 2, 10, QLatin1Char('0')), 10,
                  QStringLiteral("0"), true});
    for (int i = 1; i <= 6; ++i)
        c.append({QStringLiteral("Ágio %1").arg(i), QStringLiteral("Taxa%1").arg(i, 2, 10, QLatin1Char('0')), 10,
                  QStringLiteral("#,##0.00"), true});
    montarColunas(*r, e, QStringLiteral("Cadastro de recebimentos"), c, true);
    r->prepare();
    return r;
}

// Joins products to their groups and works out stock, reservations and expected entries in
// subselects, one row per product. The selection adds conditions only when daTabela is set;
// otherwise its group and supplier are ignored and every active product, services included, is
// read.
Listagem ListagemProdutosPorGrupo(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem,
                                  const SelecaoProdutosGrupo& selecao)
{
    const QString campo =
        ordemSegura(ordem, {"Produto", "Descricao", "Referencia", "Codigo", "Localizacao"}, QStringLiteral("Produto"));
    QStringList ordemSql;
    // Descricao and Grupo exist in both joined tables, so each order field gets its table:
    // "Descricao;Produto" becomes "Cad_Produtos.Descricao, Cad_Produtos.Produto". The group
    // description goes ahead of them in the ORDER BY, because the group band breaks whenever that
    // value changes.
    for (const QString& c : campo.split(u';')) ordemSql << QStringLiteral("Cad_Produtos.") + c;
    auto q = std::make_unique<db::Query>(banco);
    // Reservations add the absolute value of negative quantities in orders of a type other than
    // Entrada, and expected entries add those of type Entrada; cancelled ones count in neither. A
    // product with no such orders gets null, not zero. Products flagged ExcluirTabela are left out
    // only when no group is chosen, so choosing a group brings them in.
    q->SetSQL(QStringLiteral(
        "SELECT Cad_Produtos.Bruto, Cad_Produtos.Embalagem, Cad_Produtos.Unidade, Cad_Produtos.Produto, "
        "Cad_Produtos.Referencia, Cad_Produtos.Descricao, Cad_Produtos.Aplicacao, Cad_Produtos.Preco_Tabela, "
        "Cad_Produtos.Servico, Cad_Produtos.ExcluirTabela, Cad_Produtos.Grupo, Cad_Produtos.Custo, "
        "Cad_Produtos.Grosso, Cad_Produtos.CF, Cad_Produtos.CustoRateiado, Cad_Produtos.Codigo, "
        "Cad_Grupos.Descricao DescricaoGrupo,\n"
        " ") + estoque::SqlSaldoDoProduto(QStringLiteral("Cad_Produtos.Produto")) + QStringLiteral(" Estoque,\n"
        " (SELECT SUM(ABS(Quantidade)) FROM MovimentoPedidos M WHERE M.Produto = Cad_Produtos.Produto AND "
        "M.Cancelado = 'F' AND M.Tipo <> 'Entrada' AND M.Quantidade < 0) Reservas,\n"
        " (SELECT SUM(Quantidade) FROM MovimentoPedidos M WHERE M.Produto = Cad_Produtos.Produto AND "
        "M.Cancelado = 'F' AND M.Tipo = 'Entrada') Previsoes\n"
        "FROM Cad_Produtos LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo\n"
        "WHERE Cad_Produtos.Inativo = 'F'\n")
        + (selecao.daTabela ? QStringLiteral("  AND Cad_Produtos.Produto <> '' AND Cad_Produtos.Servico <> 'T'\n") : QString())
        + (selecao.daTabela && selecao.grupo.isEmpty() ? QStringLiteral("  AND Cad_Produtos.ExcluirTabela <> 'T'\n") : QString())
        + (selecao.daTabela && !selecao.grupo.isEmpty() ? QStringLiteral("  AND Cad_Produtos.Grupo = :Grupo\n") : QString())
        + (selecao.daTabela && !selecao.fornecedor.isEmpty() ? QStringLiteral("  AND Cad_Produtos.Codigo = :Fornecedor\n")
                                                              : QString())
        + QStringLiteral("ORDER BY Cad_Grupos.Descricao, ") + ordemSql.join(QStringLiteral(", ")));
    // These tests must mirror the ones that added :Grupo and :Fornecedor to the text, so that a
    // parameter is given only when the statement has it.
    if (selecao.daTabela && !selecao.grupo.isEmpty()) q->ParamByName(QStringLiteral("Grupo"), selecao.grupo);
    if (selecao.daTabela && !selecao.fornecedor.isEmpty()) q->ParamByName(QStringLiteral("Fornecedor"), selecao.fornecedor);
    // The types are declared by hand, before opening, for the two columns to be read as money from
    // a plain statement.
    q->SetFieldType(QStringLiteral("Custo"), db::FieldType::Money);
    q->SetFieldType(QStringLiteral("Preco_Tabela"), db::FieldType::Money);
    auto r = std::make_unique<ListagemCadastro>();
    // The reference is taken before ownership moves to the report; the query itself does not move,
    // so it can still be opened below.
    db::Query& qr = *q;
    r->datasets.push_back(std::move(q));
    r->setDataSource(&r->fonte(qr));
    montarColunas(*r, e, QStringLiteral("Produtos por código"),
                  {{QStringLiteral("Código"), QStringLiteral("Produto"), 18},
                   {QStringLiteral("Descrição do produto"), QStringLiteral("Descricao"), 42},
                   {QStringLiteral("Aplicação"), QStringLiteral("Aplicacao"), 25},
                   {QStringLiteral("Pedidos"), QStringLiteral("Previsoes"), 13, QStringLiteral("#,##0.###"), true},
                   {QStringLiteral("Custo"), QStringLiteral("Custo"), 14, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Preço"), QStringLiteral("Preco_Tabela"), 14, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Referência"), QStringLiteral("Referencia"), 20},
                   {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 15, QStringLiteral("#,##0.###"), true},
                   {QStringLiteral("Reservas"), QStringLiteral("Reservas"), 15, QStringLiteral("#,##0.###"), true},
                   {QStringLiteral("Peso"), QStringLiteral("Bruto"), 14, QStringLiteral("#,##0.###"), true}});
    // The break is on the description, not on the group code, so products without a group share
    // one block.
    report::Group& g = r->addGroup(QStringLiteral("DescricaoGrupo"));
    g.header.height = 6;
    g.header.label(0, 1, 14, 4.5, QStringLiteral("Grupo:")).font = report::fontePadrao(8, true);
    g.header.field(15, 1, 120, 4.5, QStringLiteral("DescricaoGrupo")).font = report::fontePadrao(8, true);
    g.footer.height = 2;
    g.footer.line(0, 1, r->contentWidth());
    if (!selecao.mostrarZerado) {
        // Zero stock left out: the rows are read here and skipped by the detail.
        report::Report* rp = r.get();
        // Skipped at print time, because the stock is a computed column of the statement. A null
        // stock converts to 0 and is skipped as well, while a negative one is printed.
        r->detail().beforePrint = [rp](report::Band&, bool& imprimir) {
            imprimir = rp->field(QStringLiteral("Estoque")).toDouble() != 0.0;
        };
    }
    qr.Open();
    r->prepare();
    return r;
}

// The last column appears only when core is set; the others take 165 mm and this one fills the
// remaining 25. It reads the field Titular under the title Core.
Listagem ListagemVendedores(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem, bool core)
{
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Vendedor"),
                                 ordemSegura(ordem, {"Vendedor", "Nome", "Fone"}, QStringLiteral("Vendedor"))));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    QList<ColunaListagem> c{{QStringLiteral("Código"), QStringLiteral("Vendedor"), 25},
                            {QStringLiteral("Nome do vendedor"), QStringLiteral("Nome"), 100},
                            {QStringLiteral("Fone"), QStringLiteral("Fone"), 40}};
    if (core) c.append({QStringLiteral("Core"), QStringLiteral("Titular"), 25});
    montarColunas(*r, e, QStringLiteral("Cadastro de vendedores"), c, true);
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// ---- suppliers

Listagem ListagemFornecedores(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    // The filter keeps rows whose Transportador is F, so carriers kept in the same table stay out
    // of the supplier list.
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Fornecedores"),
                                 ordemSegura(ordem, {"Fornecedor", "RazaoSocial", "Fantasia", "Fone", "CGC", "Inscricao"},
                                             QStringLiteral("Fornecedor")),
                                 {{QStringLiteral("Transportador"), db::Op::Eq, QStringLiteral("F")}}));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    montarColunas(*r, e, QStringLiteral("Cadastro de fornecedores"),
                  {{QStringLiteral("Cód"), QStringLiteral("Fornecedor"), 15},
                   {QStringLiteral("Razão Social"), QStringLiteral("RazaoSocial"), 75},
                   {QStringLiteral("Contato"), QStringLiteral("Contato"), 40},
                   {QStringLiteral("Fone"), QStringLiteral("Fone"), 30},
                   {QStringLiteral("Fax"), QStringLiteral("Fax"), 30}});
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// Prints one block per supplier from the dataset exactly as it is filtered. No guard is taken
// here: the routine that calls it narrows the filter and holds a FiltroGuardado around the call,
// and another caller has to do the same.
Listagem ListagemFornecedoresCompleto(db::Dataset& fornecedores, const report::DadosEmpresa& e)
{
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(&r->fonte(fornecedores));
    r->title = QStringLiteral("Cadastro completo de fornecedores");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    report::Band& d = r->detail();
    d.height = 24;
    // Puts a bold label at x and the value right after it: par(95, 6, 12, 40, ...) draws the label
    // from 95 to 107 and the value from 107 to 147. With an empty label and zero label width the
    // value starts at x itself.
    const auto par = [&](double x, double y, double wl, double wv, const QString& rotulo, const QString& campo) {
        if (!rotulo.isEmpty()) d.label(x, y, wl, 4.5, rotulo).font = report::fontePadrao(8, true);
        d.field(x + wl, y, wv, 4.5, campo);
    };
    par(0, 1, 0, 20, {}, QStringLiteral("Fornecedor"));
    d.field(22, 1, 110, 4.5, QStringLiteral("RazaoSocial")).font = report::fontePadrao(8, true);
    par(0, 6, 16, 70, QStringLiteral("Fantasia:"), QStringLiteral("Fantasia"));
    par(95, 6, 12, 40, QStringLiteral("Fones:"), QStringLiteral("Fone"));
    par(0, 11, 18, 75, QStringLiteral("Endereço:"), QStringLiteral("Endereco"));
    par(95, 11, 12, 40, QStringLiteral("Bairro:"), QStringLiteral("Bairro"));
    par(0, 16, 14, 50, QStringLiteral("Cidade:"), QStringLiteral("Cidade"));
    par(66, 16, 8, 10, QStringLiteral("UF:"), QStringLiteral("UF"));
    par(86, 16, 10, 25, QStringLiteral("CEP:"), QStringLiteral("CEP"));
    par(122, 16, 12, 45, QStringLiteral("CNPJ:"), QStringLiteral("CGC"));
    par(0, 21 - 2, 0, 0, {}, QString());
    d.height = 27;
    par(0, 21, 18, 40, QStringLiteral("Inscrição:"), QStringLiteral("Inscricao"));
    par(62, 21, 15, 40, QStringLiteral("Contato:"), QStringLiteral("Contato"));
    par(120, 21, 14, 55, QStringLiteral("E-mail:"), QStringLiteral("EMail"));
    d.line(0, 26.5, r->contentWidth());
    r->prepare();
    return r;
}

// ---- blocked clients

QString MotivoBloqueio(const QString& bloqueio, const QVariant& valorTotal, const QVariant& limite, int titulos)
{
    // The tests run from the strongest reason to the weakest: a client blocked by hand gets this
    // text whatever is owed.
    if (bloqueio == u"T") return QStringLiteral("Bloqueado permanentemente");
    // Null amounts count as zero, so a client without a limit is above it with any positive total.
    // Both values must hold a Currency, as moeda returns them.
    const Currency total = valorTotal.isNull() ? Currency() : valorTotal.value<Currency>();
    const Currency lim = limite.isNull() ? Currency() : limite.value<Currency>();
    // Strictly above: a total of 500,00 against a limit of 500,00 with 2 titles gives "2 títulos
    // em aberto", and 500,01 gives "Acima do limite".
    if (total > lim) return QStringLiteral("Acima do limite");
    return QString::number(titulos) + QStringLiteral(" títulos em aberto");
}

// Combines two statements in memory: one picks the clients and gives the totals behind the reason,
// the other gives the amount in use. The date is a parameter, so the caller decides which titles
// count as overdue.
Listagem ListagemClientesBloqueados(db::Database& banco, const report::DadosEmpresa& e, const QDate& hoje)
{
    const db::Backend b = banco.backend();
    // The blocked clients, and the unblocked ones (not internal accounts)
    // with overdue open titles that are not cancelled.
    auto q = db::sql::exec(banco, QStringLiteral(
        "SELECT Careceber.Cliente, Cad_Clientes.Nome, Cad_Clientes.Fone, Cad_Clientes.CGC, Cad_Clientes.Limite,\n"
        "  Cad_Clientes.Bloqueio, SUM(Careceber.Valor) ValorTotal, COUNT(Careceber.Valor) QtdTitulos\n"
        "FROM Careceber\n"
        "  LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = Careceber.Cliente\n"
        "WHERE (Cad_Clientes.Bloqueio = 'T')\n"
        "  OR ((Careceber.Recebimento IS NULL) AND (Careceber.Vencimento < ?) AND (Careceber.Cancelado <> 'T')\n"
        "  AND Cad_Clientes.Bloqueio = 'F' AND Cad_Clientes.CCorrente = 'F')\n"
        "GROUP BY Careceber.Cliente, Cad_Clientes.Nome, Cad_Clientes.Fone, Cad_Clientes.CGC, Cad_Clientes.Limite,\n"
        "  Cad_Clientes.Bloqueio\n"
        "ORDER BY Cad_Clientes.Nome"),
        {hoje});
    // All open titles per client, including those not yet due, whereas the total in the main
    // statement covers only overdue ones for clients not blocked. So the amount in use may be
    // larger than the total that decided the reason.
    QHash<QString, Currency> utilizado;
    {
        auto u = db::sql::exec(banco, QStringLiteral("SELECT Cliente, SUM(Valor) CAR FROM Careceber WHERE Recebimento IS NULL "
                                                     "AND Cancelado = 'F' GROUP BY Cliente"));
        while (u->next())
            utilizado.insert(u->value(0).toString(), moeda(b, u->value(1)).value<Currency>());
    }
    auto fonte = std::make_unique<report::MemoryDataSource>(
        QStringList{"Cliente", "Nome", "Fone", "CGC", "Motivo", "Limite", "Utilizado"});
    while (q->next()) {
        const QVariant limite = moeda(b, q->value(4));
        const QVariant total = moeda(b, q->value(6));
        const QString cliente = q->value(0).toString();
        // The values follow the field names given to the source, one for one. Here a missing limit
        // prints as zero, and a client absent from utilizado gets a zero amount.
        fonte->addRow({cliente, q->value(1), q->value(2), q->value(3),
                       MotivoBloqueio(q->value(5).toString(), total, limite, q->value(7).toInt()),
                       limite.isNull() ? QVariant::fromValue(Currency()) : limite,
                       QVariant::fromValue(utilizado.value(cliente))});
    }
    // A false next() alone does not tell the end of the rows from a failure, so this check comes
    // before the rows are printed as a complete list.
    db::sql::checkFetch(*q);
    auto r = std::make_unique<ListagemCadastro>();
    // Counted while fonte still owns the source; the pointer is empty after the move two lines
    // below. The number is final by now, so the footer can carry it as fixed text.
    const int linhas = fonte->rowCount();
    // The report keeps a plain pointer, which stays good because the next line moves ownership of
    // the source, not the source itself.
    r->setDataSource(fonte.get());
    r->fontes.push_back(std::move(fonte));
    montarColunas(*r, e, QStringLiteral("Clientes bloqueados"),
                  {{QStringLiteral("Código"), QStringLiteral("Cliente"), 14},
                   {QStringLiteral("Cliente"), QStringLiteral("Nome"), 52},
                   {QStringLiteral("Telefone"), QStringLiteral("Fone"), 24},
                   {QStringLiteral("CPF/CNPJ"), QStringLiteral("CGC"), 30},
                   {QStringLiteral("Motivo"), QStringLiteral("Motivo"), 34},
                   {QStringLiteral("Limite"), QStringLiteral("Limite"), 18, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Utilizado"), QStringLiteral("Utilizado"), 18, QStringLiteral("#,##0.00"), true}});
    r->pageFooter().height = 5;
    r->pageFooter().label(0, 0.5, 80, 4, QStringLiteral("Quantidade de clientes: %1").arg(linhas));
    r->prepare();
    return r;
}

// ---- products with their latest purchases

Listagem ListagemProdutosUCompra(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    // Turns up to three purchase rows of a product into one printed line. The statement numbers
    // the purchases, the loop places each by its number, and the stock comes from a table read
    // once for all products.
    const db::Backend b = banco.backend();
    const QString campo = ordemSegura(ordem, {"Produto", "Descricao", "Referencia", "Codigo", "Localizacao"},
                                      QStringLiteral("Produto"));
    QStringList ordemSql;
    // Prefixed with P. because Produto also exists in the inner select. P.Produto and X.N are
    // added at the end: rows of one product must come together, even when the chosen order has
    // ties, for the loop below to close each line once.
    for (const QString& c : campo.split(u';')) ordemSql << QStringLiteral("P.") + c;
    // The three latest purchases of every product in one statement, latest
    // first (a window function, which both back-ends have).
    auto q = db::sql::exec(banco, QStringLiteral(
        "SELECT P.Produto, P.Descricao, X.Data, X.Quantidade, X.Preco, X.N\n"
        "FROM Cad_Produtos P\n"
        "  INNER JOIN (SELECT Estoque.Produto, Estoque.Data, Estoque.Quantidade, Estoque.Preco,\n"
        "      ROW_NUMBER() OVER (PARTITION BY Estoque.Produto ORDER BY Estoque.Data DESC, Estoque.Chave2 DESC) N\n"
        "    FROM Estoque INNER JOIN Compras ON Compras.Chave = Estoque.Chave1\n"
        "    WHERE Estoque.Tipo = 'Entrada' AND Estoque.Cancelado <> 'T') X\n"
        "  ON X.Produto = P.Produto AND X.N <= 3\n"
        "ORDER BY ") + ordemSql.join(QStringLiteral(", ")) + QStringLiteral(", P.Produto, X.N"));
    const QHash<QString, double> estoque = estoque::QuantidadesTodosProdutos(banco);
    // Field names in the order the line is filled: three fixed ones, then date, quantity and price
    // for each of the three purchases, 12 in all.
    QStringList campos{"Produto", "Descricao", "Estoque"};
    for (int i = 1; i <= 3; ++i) campos << QStringLiteral("Data%1").arg(i) << QStringLiteral("Qtd%1").arg(i) << QStringLiteral("Preco%1").arg(i);
    auto fonte = std::make_unique<report::MemoryDataSource>(campos);
    QVariantList linha;
    // Stores the line being built and empties it. It must also run once after the loop, or the
    // last product would be lost; with no rows at all it adds nothing.
    const auto fechar = [&] {
        if (!linha.isEmpty()) fonte->addRow(linha);
        linha.clear();
    };
    QString atual;
    while (q->next()) {
        const QString produto = q->value(0).toString();
        // A new code starts a new line; the empty test covers the first row, even if its code is
        // an empty string. Products without a purchase never get here, since the inner join leaves
        // them out.
        if (produto != atual || linha.isEmpty()) {
            fechar();
            atual = produto;
            linha = {produto, q->value(1), estoque.value(produto)};
            // Nine empty places are reserved at once, so a product with a single purchase prints
            // blanks for the other two and the indexes below always exist.
            for (int i = 0; i < 9; ++i) linha << QVariant();
        }
        const int n = q->value(5).toInt();
        if (n < 1 || n > 3) continue;
        const QDateTime data = db::sql::fromDb(b, db::FieldType::DateTime, q->value(2)).toDateTime();
        // Purchase n fills three places from 3 + (n - 1) × 3: n = 1 uses 3, 4 and 5, n = 2 uses 6,
        // 7 and 8, and n = 3 uses 9, 10 and 11.
        linha[3 + (n - 1) * 3] = data.date().toString(QStringLiteral("dd/MM/yy"));
        linha[4 + (n - 1) * 3] = q->value(3).toDouble();
        linha[5 + (n - 1) * 3] = moeda(b, q->value(4));
    }
    db::sql::checkFetch(*q);
    fechar();
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(fonte.get());
    r->fontes.push_back(std::move(fonte));
    const QString preco = perfil::Ativo(85) ? QStringLiteral("Numeração") : QStringLiteral("R$");
    QList<ColunaListagem> c{{QStringLiteral("Código"), QStringLiteral("Produto"), 18},
                            {QStringLiteral("Descrição"), QStringLiteral("Descricao"), 52},
                            {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 15, QStringLiteral("#,##0.##"), true}};
    // Each turn adds 13 + 11 + 11 = 35 mm; three of them and the 85 mm of fixed columns make the
    // 190 mm of the page.
    for (int i = 1; i <= 3; ++i) {
        c.append({QStringLiteral("Data"), QStringLiteral("Data%1").arg(i), 13});
        c.append({QStringLiteral("QTD"), QStringLiteral("Qtd%1").arg(i), 11, QStringLiteral("#,##0.##"), true});
        c.append({preco, QStringLiteral("Preco%1").arg(i), 11, QStringLiteral("#,##0.00"), true});
    }
    montarColunas(*r, e, QStringLiteral("Produtos com última compra"), c);
    r->prepare();
    return r;
}

// ---- clients

void Recadastramento(db::Dataset& clientes, const report::DadosEmpresa& e, const QDate& hoje,
                     std::optional<std::pair<QDate, QDate>> periodo, const MostrarListagem& mostrar)
{
    // Declared before the report, so it is destroyed after it: the filter is given back only when
    // nothing prints from the dataset any more, also when showing throws.
    FiltroGuardado guarda(clientes, QStringLiteral("Cliente"));
    // Starts from a copy of the window's filter and adds to it, so a restriction already active in
    // the window also limits the listing.
    QList<db::Condition> filtro = clientes.filter();
    if (periodo) {
        filtro << db::Condition{QStringLiteral("Final"), db::Op::Ge, QDateTime(periodo->first, QTime(0, 0))}
               << db::Condition{QStringLiteral("Final"), db::Op::Le, QDateTime(periodo->second, QTime(0, 0))};
    } else {
        // Without a period the list holds clients whose Final is before today; one whose date is
        // today is not yet included.
        filtro << db::Condition{QStringLiteral("Final"), db::Op::Lt, QDateTime(hoje, QTime(0, 0))};
    }
    filtro << db::Condition{QStringLiteral("Bloqueio"), db::Op::Eq, QStringLiteral("F")};
    clientes.SetFilter(filtro);
    // A local object, unlike the listings that are returned: it exists only during this call, so
    // mostrar must finish with the report before returning and must not keep a reference to it.
    ListagemCadastro r;
    r.setDataSource(&r.fonte(clientes));
    montarColunas(r, e, periodo ? QStringLiteral("Alvará por período") : QStringLiteral("Recadastramento de clientes"),
                  {{QStringLiteral("Cód."), QStringLiteral("Cliente"), 14},
                   {QStringLiteral("Razão social"), QStringLiteral("Nome"), 50},
                   {QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 30},
                   {QStringLiteral("Fone"), QStringLiteral("Fone"), 22},
                   {QStringLiteral("Fax"), QStringLiteral("Fax"), 22},
                   {QStringLiteral("CPF / CNPJ"), QStringLiteral("CGC"), 30},
                   {periodo ? QStringLiteral("Venc. Alvará") : QStringLiteral("Final"), QStringLiteral("Final"), 22,
                    QStringLiteral("dd/mm/yyyy")}});
    // The period goes in the title band, since the column heads do not show which dates were asked
    // for.
    if (periodo) {
        report::Band& t = r.titleBand();
        t.label(0, 0, 80, 4.5, dataCurta(periodo->first) + QStringLiteral(" - ") + dataCurta(periodo->second));
    }
    r.prepare();
    mostrar(r);
}

void ListarCadClientes(db::Dataset& clientes, const report::DadosEmpresa& e, const EscolhaCadClientes& c,
                       const MostrarListagem& mostrar)
{
    // Gives the window its filter, order and row back after the report has been shown, because it
    // is destroyed last of the locals.
    FiltroGuardado guarda(clientes, QStringLiteral("Cliente"));
    QList<db::Condition> filtro = clientes.filter();
    // Every choice ends up with a Bloqueio condition: Inativos asks for T and the other types for
    // F. Person type, state, group and seller are then added as further conditions, which all
    // apply together; empty ones add nothing.
    filtro << db::Condition{QStringLiteral("Bloqueio"), db::Op::Eq,
                            c.tipo == EscolhaCadClientes::Inativos ? QStringLiteral("T") : QStringLiteral("F")};
    if (c.tipo == EscolhaCadClientes::Fisicas) filtro << db::Condition{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("F")};
    if (c.tipo == EscolhaCadClientes::Juridicas) filtro << db::Condition{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("J")};
    if (!c.uf.isEmpty()) filtro << db::Condition{QStringLiteral("UF"), db::Op::Eq, c.uf};
    if (!c.grupo.isEmpty()) filtro << db::Condition{QStringLiteral("Grupo"), db::Op::Eq, c.grupo};
    if (!c.vendedor.isEmpty()) filtro << db::Condition{QStringLiteral("Vendedor"), db::Op::Eq, c.vendedor};
    clientes.SetFilter(filtro);
    ListagemCadastro r;
    r.setDataSource(&r.fonte(clientes));
    montarColunas(r, e, QStringLiteral("Cadastro de clientes"),
                  {{QStringLiteral("Cód."), QStringLiteral("Cliente"), 13},
                   {QStringLiteral("Razão social"), QStringLiteral("Nome"), 50},
                   {QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 30},
                   {QStringLiteral("Fone"), QStringLiteral("Fone"), 22},
                   {QStringLiteral("CPF / CNPJ"), QStringLiteral("CGC"), 28},
                   {QStringLiteral("RG / Inscrição"), QStringLiteral("Inscricao"), 24},
                   {QStringLiteral("Ult. venda"), QStringLiteral("DataVenda"), 20, QStringLiteral("dd/mm/yyyy")}});
    // Uses the descriptions passed in the choice, while the filter uses the codes; the caller has
    // to keep the two in step.
    QStringList linhasTitulo;
    if (!c.grupo.isEmpty()) linhasTitulo << QStringLiteral("Grupo: ") + c.descricaoGrupo;
    if (!c.vendedor.isEmpty()) linhasTitulo << QStringLiteral("Vendedor: ") + c.nomeVendedor;
    if (!linhasTitulo.isEmpty()) r.titleBand().label(0, 0, 120, 4.5, linhasTitulo.join(QStringLiteral("   ")));
    // Lives on the stack and is captured by reference in both hooks. That holds because the report
    // is prepared and shown before this function ends; a returned listing needs a shared counter
    // instead.
    int linhas = 0;
    r.detail().afterPrint = [&linhas](report::Band&) { ++linhas; };
    r.summary().height = 6;
    // An expression, not a label: the count is known only after the detail lines have printed, so
    // the text must be made when the summary is reached.
    r.summary().expression(0, 1, 40, 4.5, [&linhas] { return QVariant(QStringLiteral("Qtd: %1").arg(linhas)); });
    r.prepare();
    mostrar(r);
}

// ---- clients and products of the parameter windows

namespace {

// Dates and amounts of the blocks print in the short forms.
QString mascaraDoCampo(const QString& campo)
{
    // Matched by exact field name. CAR2 is treated as a date here because one of the client blocks
    // prints it under "U. venda:".
    static const QStringList datas{"Nascimento", "Aniversario", "Final", "CAR2"};
    static const QStringList valores{"Limite", "Preco_Tabela", "Meta"};
    if (datas.contains(campo)) return QStringLiteral("dd/mm/yyyy");
    if (valores.contains(campo)) return QStringLiteral("#,##0.00");
    return {};
}

// A block of "label: value" pairs, `porLinha` to a line, under a first line
// with the code and the name in bold.
void montarBloco(report::Band& d, double largura, const QString& campoCodigo, const QString& campoNome,
                 const QList<QPair<QString, QString>>& pares, int porLinha = 3)
{
    // The first line takes y from 1 to 5.5, and the pairs start at 6, so the two never overlap.
    d.field(0, 1, 20, 4.5, campoCodigo).font = report::fontePadrao(8, true);
    d.field(22, 1, largura - 22, 4.5, campoNome).font = report::fontePadrao(8, true);
    const double coluna = largura / porLinha;
    int n = 0;
    for (const auto& [rotulo, campo] : pares) {
        // Pair n goes to column n % porLinha and line n / porLinha, counted from zero. On 190 mm
        // with three to a line, pair 4 lands at x = 63.3 and y = 10.5.
        const double x = coluna * (n % porLinha), y = 6 + 4.5 * (n / porLinha);
        report::Text& l = d.label(x, y, 26, 4.5, rotulo);
        l.font = report::fontePadrao(7, true);
        // The label takes 26 mm and the value what is left less 1 mm: 63.3 - 27 = 36.3 mm with
        // three columns. More pairs to a line shrink only the value.
        d.field(x + 26, y, coluna - 27, 4.5, campo, mascaraDoCampo(campo)).font = report::fontePadrao(7);
        ++n;
    }
    // The division rounds up, so an incomplete last line still gets its height: 20 pairs by three
    // take 7 lines, and 6 + 4.5 × 7 + 1.5 = 39 mm.
    d.height = 6 + 4.5 * ((n + porLinha - 1) / porLinha) + 1.5;
    d.line(0, d.height - 0.5, largura);
}

// Runs a statement into an owned query of the layout.
db::Query& consulta(ListagemCadastro& r, db::Database& banco, const QString& sql, const QVariantList& valores,
                    const QStringList& dinheiro = {})
{
    auto q = std::make_unique<db::Query>(banco);
    q->SetSQL(sql);
    const QStringList nomes = q->ParamNames();
    // Values are matched to parameters by position in ParamNames, so the list must follow the
    // order of the names in the statement. Extra values are ignored, and a name without a value is
    // left for the caller to bind.
    for (int i = 0; i < nomes.size() && i < valores.size(); ++i) q->ParamByName(nomes[i], valores[i]);
    // The query is returned closed; the caller may still declare more types and must open it
    // itself.
    for (const QString& c : dinheiro) q->SetFieldType(c, db::FieldType::Money);
    db::Query& ref = *q;
    r.datasets.push_back(std::move(q));
    return ref;
}

// A running count printed by a band and restarted by another.
struct Contador {
    // Both start at zero and rise together for each line; only grupo is reset, after a group
    // footer has printed it.
    int grupo = 0, total = 0;
};

// The pairs shared by the full client listings, which append their own to a copy. The billing
// address is read from Banco2, RefPessoal1, RefPessoal2, AG2 and CC2, and the registration date
// from Nascimento, so a statement feeding this block must select those fields.
const QList<QPair<QString, QString>> kBlocoCliente = {
    {"Fantasia:", "Fantasia"}, {"Fones:", "Fone"}, {"End.:", "Endereco"}, {"Bairro:", "Bairro"}, {"Cidade:", "Cidade"},
    {"UF:", "UF"}, {"CEP:", "CEP"}, {"EMail:", "EMail"}, {"CNPJ:", "CGC"}, {"Inscrição:", "Inscricao"}, {"Fax:", "Fax"},
    {"Contato:", "Contato"}, {"Vendedor:", "Vendedor"}, {"End. de cobrança:", "Banco2"}, {"Bairro:", "RefPessoal1"},
    {"Cidade:", "RefPessoal2"}, {"UF:", "AG2"}, {"CEP:", "CC2"}, {"Cadastro:", "Nascimento"}, {"Limite:", "Limite"}};

}

// Builds the statement piece by piece for two layouts: a short one with columns over Cad_Clientes
// alone, and a full one with a block per client and two joins. Grouping, counters and totals are
// shared by both.
Listagem ListagemClientesCidadeBairro(db::Database& banco, const report::DadosEmpresa& e, const EscolhaCidadeBairro& c)
{
    auto r = std::make_unique<ListagemCadastro>();
    QStringList sql;
    QVariantList v;
    if (!c.completo) {
        sql << QStringLiteral("SELECT Cliente, Nome, Fantasia, Fone, Cidade, UF, Bairro, Grupo, Vendedor, Contato")
            << QStringLiteral("FROM Cad_Clientes");
    } else {
        sql << QStringLiteral("SELECT Cad_Clientes.Nome, Cad_Clientes.Cliente, Cad_Clientes.Fantasia, Cad_Clientes.Fone, "
                              "Cad_Clientes.Endereco, Cad_Clientes.Grupo, Cad_Clientes.Bairro, Cad_Clientes.Cidade, "
                              "Cad_Clientes.UF, Cad_Clientes.CEP, Cad_Clientes.CGC, Cad_Clientes.Inscricao, "
                              "Cad_Clientes.Contato, Cad_Clientes.EMail, Cad_Clientes.Limite, Cad_Clientes.Banco1, "
                              "Cad_Clientes.Banco2, Cad_Clientes.RefPessoal1, Cad_Clientes.RefPessoal2, Cad_Clientes.AG2, "
                              "Cad_Clientes.Classificacao, Cad_Vendedor.Nome NomeVendedor, Cad_Faturadores.Descricao DescFaturador")
            << QStringLiteral("FROM Cad_Clientes")
            << QStringLiteral("  LEFT JOIN Cad_Vendedor ON Cad_Clientes.Vendedor = Cad_Vendedor.Vendedor")
            << QStringLiteral("  LEFT JOIN Cad_Faturadores ON Cad_Clientes.Prazo = Cad_Faturadores.Faturador");
    }
    // The joined tables share column names with Cad_Clientes, so the full form qualifies each
    // field; the short form reads one table and needs no prefix.
    const QString t = c.completo ? QStringLiteral("Cad_Clientes.") : QString();
    // There is always a WHERE, even when every situation is wanted, so the restrictions below can
    // all begin with AND.
    sql << (c.situacao == EscolhaCidadeBairro::Inativos ? QStringLiteral("WHERE ") + t + QStringLiteral("Bloqueio = 'T'")
            : c.situacao == EscolhaCidadeBairro::Ativos ? QStringLiteral("WHERE ") + t + QStringLiteral("Bloqueio = 'F'")
                                                        : QStringLiteral("WHERE 1 = 1"));
    // Names each parameter by the number of values already held, then adds the value: with a state
    // and a district but no city they become :P0 and :P1. Blank values are skipped without leaving
    // a gap, which the binding loop below depends on.
    const auto restringir = [&](const QString& valor, const QString& campo) {
        if (valor.trimmed().isEmpty()) return;
        sql << QStringLiteral("  AND ") + t + campo + QStringLiteral(" = :P%1").arg(v.size());
        v << valor.trimmed();
    };
    restringir(c.uf, QStringLiteral("UF"));
    restringir(c.cidade, QStringLiteral("Cidade"));
    restringir(c.bairro, QStringLiteral("Bairro"));
    restringir(c.grupo, QStringLiteral("Grupo"));
    if (!c.vendedor.trimmed().isEmpty()) {
        if (c.completo) {
            restringir(c.vendedor, QStringLiteral("Vendedor"));
        } else {
            // Seller codes compared as numbers ("12" and "0012" alike).
            sql << QStringLiteral("  AND CAST(VENDEDOR AS INTEGER) = :P%1").arg(v.size());
            // A seller text that is not a number converts to 0 here and so searches for seller 0.
            v << c.vendedor.trimmed().toLongLong();
        }
    }
    // The sort must start with state, city and district, the same three that form the group key;
    // otherwise a district would be split into several groups, each with its own count.
    sql << (c.completo ? QStringLiteral("ORDER BY Cad_Clientes.UF, Cad_Clientes.Cidade, Cad_Clientes.Bairro, Cad_Clientes.Nome")
                       : QStringLiteral("ORDER BY UF, Cidade, Bairro, Nome"));
    auto q = std::make_unique<db::Query>(banco);
    q->SetSQL(sql.join(u'\n'));
    for (int i = 0; i < v.size(); ++i) q->ParamByName(QStringLiteral("P%1").arg(i), v[i]);
    q->SetFieldType(QStringLiteral("Limite"), db::FieldType::Money);
    db::Query& qr = *q;
    r->datasets.push_back(std::move(q));
    // The source is created on the closed query; opening waits until groups and hooks are in
    // place.
    r->setDataSource(&r->fonte(qr));
    const QString titulo = QStringLiteral("Clientes por Cidade / Bairro");
    const double w = 190;
    // The short columns add up to 190 mm. The full form builds its page here because montarColunas
    // would add column heads that a block does not use.
    if (!c.completo) {
        montarColunas(*r, e, titulo,
                      {{QStringLiteral("Cód."), QStringLiteral("Cliente"), 15},
                       {QStringLiteral("Razão social"), QStringLiteral("Nome"), 60},
                       {QStringLiteral("Nome Fantasia"), QStringLiteral("Fantasia"), 45},
                       {QStringLiteral("Fone"), QStringLiteral("Fone"), 30},
                       {QStringLiteral("Contato"), QStringLiteral("Contato"), 40}});
    } else {
        r->title = titulo;
        r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        report::cabecalhoEmpresa(*r, e, titulo);
        QList<QPair<QString, QString>> pares = {
            {"Fantasia:", "Fantasia"}, {"Endereço:", "Endereco"}, {"Bairro:", "Bairro"}, {"Cidade:", "Cidade"},
            {"UF:", "UF"}, {"CEP:", "CEP"}, {"CNPJ:", "CGC"}, {"Inscrição:", "Inscricao"}, {"Vendedor:", "NomeVendedor"},
            {"Contato:", "Contato"}, {"Fones:", "Fone"}, {"EMail:", "EMail"}, {"Limite:", "Limite"},
            {"End. cobrança:", "Banco2"}, {"Bairro cobr.:", "RefPessoal1"}, {"Cidade cobr.:", "RefPessoal2"},
            {"UF cobr.:", "AG2"},
            {perfil::Ativo(42) ? QStringLiteral("Pasta:") : QStringLiteral("Classe:"),
             perfil::Ativo(42) ? QStringLiteral("Classificacao") : QStringLiteral("Banco1")},
            {"Tipo Recebimento:", "DescFaturador"}};
        // The 19 pairs, three to a line, need 7 lines, so each client takes 39 mm.
        montarBloco(r->detail(), w, QStringLiteral("Cliente"), QStringLiteral("Nome"), pares);
    }
    QStringList linhasTitulo;
    if (!c.uf.isEmpty()) linhasTitulo << QStringLiteral("UF: ") + c.uf;
    if (!c.vendedor.isEmpty()) linhasTitulo << QStringLiteral("Vendedor: ") + c.nomeVendedor;
    if (!linhasTitulo.isEmpty()) r->titleBand().label(0, 0, 120, 4.5, linhasTitulo.join(QStringLiteral("   ")));

    // Shared ownership because the hooks run inside a report that is returned: they keep the
    // counter alive after this function has ended.
    auto contador = std::make_shared<Contador>();
    report::Report* rp = r.get();
    // The key joins all three fields, so the same district name in two cities makes two groups.
    // The separator keeps neighbouring values from running together, as "AB" + "C" and "A" + "BC"
    // would.
    report::Group& g = r->addGroup([rp] {
        return QVariant(rp->field(QStringLiteral("UF")).toString() + u'|' + rp->field(QStringLiteral("Cidade")).toString()
                        + u'|' + rp->field(QStringLiteral("Bairro")).toString());
    });
    g.header.height = 6;
    const auto par = [&](double x, const QString& rotulo, const QString& campo, double largura) {
        g.header.label(x, 1, 14, 4.5, rotulo).font = report::fontePadrao(8, true);
        g.header.field(x + 14, 1, largura, 4.5, campo).font = report::fontePadrao(8, true);
    };
    par(0, QStringLiteral("Cidade:"), QStringLiteral("Cidade"), 70);
    par(90, QStringLiteral("Bairro:"), QStringLiteral("Bairro"), 60);
    par(166, QStringLiteral("UF:"), QStringLiteral("UF"), 10);
    r->detail().afterPrint = [contador](report::Band&) {
        ++contador->grupo;
        ++contador->total;
    };
    g.footer.height = 6;
    // Evaluated when the footer prints, while the counter still holds the group just finished.
    g.footer.expression(0, 0.5, 60, 4.5, [contador] { return QVariant(QStringLiteral("Qtd: %1").arg(contador->grupo)); })
        .font = report::fontePadrao(8, true);
    // Reset only after the footer has printed; doing it earlier would print zero.
    g.footer.afterPrint = [contador](report::Band&) { contador->grupo = 0; };
    r->summary().height = 6;
    r->summary().expression(0, 1, 80, 4.5, [contador] { return QVariant(QStringLiteral("Total de clientes: %1").arg(contador->total)); })
        .font = report::fontePadrao(8, true);
    qr.Open();
    r->prepare();
    return r;
}

// Puts the clients of one seller in memory together with their last sale and billed total. Sales
// are gathered first in a single statement for all clients and looked up by code, instead of one
// query per client.
Listagem ListagemClientesVendedor(db::Database& banco, const report::DadosEmpresa& e, const QString& vendedor,
                                  const QString& nomeVendedor, const QString& grupo, const QString& descricaoGrupo)
{
    const db::Backend b = banco.backend();
    auto r = std::make_unique<ListagemCadastro>();
    // The last sale and the billed value of each client, read once.
    struct Vendas {
        QVariant data, valor;
    };
    QHash<QString, Vendas> vendas;
    {
        // The value of an item is quantity × price, less the discount, plus the tax on the
        // discounted amount, with the sign turned. For quantity -2, price 50, discount 10 and IPI
        // 5: -100 + 10 - 5 + 0.5 = -94.5, which becomes 94.5. COALESCE keeps a null percentage
        // from making the whole item null.
        auto q = db::sql::exec(banco, QStringLiteral(
            "SELECT Estoque.Cliente, MAX(Estoque.Data),\n"
            "  SUM((Estoque.Quantidade * Estoque.Preco - Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.Desconto, 0) / 100\n"
            "    + Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.IPI, 0) / 100\n"
            "    - Estoque.Quantidade * Estoque.Preco * COALESCE(Estoque.IPI, 0) * COALESCE(Estoque.Desconto, 0) / 10000) * -1)\n"
            "FROM Estoque INNER JOIN Vendas ON Vendas.Chave = Estoque.Chave1\n"
            "WHERE Estoque.Tipo = ? AND Estoque.Cancelado = 'F' AND Vendas.Faturamento = 'T'\n"
            "  AND (Estoque.Faturado = '1' OR Estoque.Faturado = '2')\n"
            "GROUP BY Estoque.Cliente"),
            {QStringLiteral("Saída2")});
        while (q->next())
            vendas.insert(q->value(0).toString(), {db::sql::fromDb(b, db::FieldType::DateTime, q->value(1)),
                                                   QVariant::fromValue(Currency::fromDouble(q->value(2).toDouble()))});
    }
    QStringList sql{QStringLiteral("SELECT Grupo, Cliente, Nome, Bairro, Classificacao, Contato, Fone, "
                                   "Cad_Faturadores.Descricao, Cad_Clientes.Limite"),
                    QStringLiteral("FROM Cad_Clientes"),
                    QStringLiteral("  LEFT JOIN Cad_Faturadores ON Cad_Clientes.Prazo = Cad_Faturadores.Faturador"),
                    QStringLiteral("WHERE (Vendedor = ? OR Vendedor2 = ?)"), QStringLiteral("  AND Bloqueio = 'F'")};
    // The seller is given twice, for the two positional marks: a client counts as his through
    // either Vendedor or Vendedor2. The group, when given, must come third.
    QVariantList v{vendedor, vendedor};
    if (!grupo.isEmpty()) {
        sql << QStringLiteral("  AND Grupo = ?");
        v << grupo;
    }
    sql << QStringLiteral("ORDER BY Nome");
    auto q = db::sql::exec(banco, sql.join(u'\n'), v);
    auto fonte = std::make_unique<report::MemoryDataSource>(
        QStringList{"Cliente", "Nome", "Fone", "Contato", "Data", "Vendas", "Limite", "Recebimento", "Bairro"});
    // A QMap keeps its keys sorted, so the summary lists the payment types in alphabetical order.
    QMap<QString, int> porRecebimento;
    int total = 0;
    while (q->next()) {
        const QString cliente = q->value(1).toString();
        // A client without sales gets an empty Vendas, so its date and value print blank instead
        // of zero.
        const Vendas vd = vendas.value(cliente);
        const QString recebimento = q->value(7).toString();
        fonte->addRow({cliente, q->value(2), q->value(6), q->value(5), vd.data, vd.valor,
                       moeda(b, q->value(8)), recebimento, q->value(3)});
        // An absent entry starts at 0, so the first client of a payment type makes it 1. Clients
        // without a type are counted under the empty key.
        ++porRecebimento[recebimento];
        ++total;
    }
    db::sql::checkFetch(*q);
    r->setDataSource(fonte.get());
    r->fontes.push_back(std::move(fonte));
    montarColunas(*r, e, QStringLiteral("Cadastro de clientes"),
                  {{QStringLiteral("Cód."), QStringLiteral("Cliente"), 12},
                   {QStringLiteral("Nome do cliente"), QStringLiteral("Nome"), 44},
                   {QStringLiteral("Fone"), QStringLiteral("Fone"), 22},
                   {QStringLiteral("Contato"), QStringLiteral("Contato"), 20},
                   {QStringLiteral("Data"), QStringLiteral("Data"), 16, QStringLiteral("dd/mm/yy")},
                   {QStringLiteral("Vendas"), QStringLiteral("Vendas"), 18, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Limite"), QStringLiteral("Limite"), 16, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Recebimento"), QStringLiteral("Recebimento"), 22},
                   {QStringLiteral("Bairro"), QStringLiteral("Bairro"), 20}});
    QStringList titulo{QStringLiteral("Vendedor: ") + nomeVendedor};
    if (!grupo.isEmpty()) titulo << QStringLiteral("Grupo: ") + descricaoGrupo;
    r->titleBand().label(0, 0, 150, 4.5, titulo.join(QStringLiteral("   ")));
    report::Band& s = r->summary();
    s.height = 12;
    // The rows are already in memory, so the totals are final and can be fixed labels; other
    // listings that count while printing need expressions.
    s.label(0, 1, 40, 4.5, QStringLiteral("Qtd.: %1").arg(total)).font = report::fontePadrao(8, true);
    s.label(0, 6, 60, 4.5, QStringLiteral("Resumo por recebimento")).font = report::fontePadrao(8, true);
    // Each payment type takes 4.5 mm below the heading. With two of them the lines stand at 11 and
    // 15.5, y ends at 20 and the band becomes 21 mm high.
    double y = 11;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (auto it = porRecebimento.cbegin(); it != porRecebimento.cend(); ++it, y += 4.5) {
        // The empty key sorts first and would print as a blank line, so it gets a text of its own.
        s.label(0, y, 60, 4.5, it.key().isEmpty() ? QStringLiteral("(sem recebimento)") : it.key());
        s.label(62, y, 20, 4.5, br.toString(double(it.value()), 'f', 2)).alignment = Qt::AlignRight | Qt::AlignTop;
    }
    s.height = y + 1;
    r->prepare();
    return r;
}

// Lists clients by the date in Nascimento, which this listing treats as the registration date.
// Both limits are included and are given as midnight values.
Listagem ListagemClientesDataCadastro(db::Database& banco, const report::DadosEmpresa& e, const QDate& inicio,
                                      const QDate& fim, const QString& vendedor)
{
    auto r = std::make_unique<ListagemCadastro>();
    QString sql = QStringLiteral("SELECT Cliente, Nome, Nascimento, Fantasia, Fone, Vendedor, Grupo\nFROM Cad_Clientes\n"
                                 "WHERE Nascimento BETWEEN :Inicial AND :Final\n");
    // The order Inicial, Final, Vendedor is the order of the names in the statement, which
    // consulta uses to match them; the seller is added to both or to neither.
    QVariantList v{QDateTime(inicio, QTime(0, 0)), QDateTime(fim, QTime(0, 0))};
    if (!vendedor.isEmpty()) {
        sql += QStringLiteral("AND Vendedor = :Vendedor\n");
        v << vendedor;
    }
    sql += QStringLiteral("ORDER BY Nascimento");
    db::Query& q = consulta(*r, banco, sql, v);
    q.SetFieldType(QStringLiteral("Nascimento"), db::FieldType::DateTime);
    r->setDataSource(&r->fonte(q));
    montarColunas(*r, e, QStringLiteral("Cadastro de clientes por data de cadastramento"),
                  {{QStringLiteral("Código"), QStringLiteral("Cliente"), 15},
                   {QStringLiteral("Nome"), QStringLiteral("Nome"), 60},
                   {QStringLiteral("Fantasia"), QStringLiteral("Fantasia"), 40},
                   {QStringLiteral("Fones"), QStringLiteral("Fone"), 30},
                   {QStringLiteral("Cadastro"), QStringLiteral("Nascimento"), 22, QStringLiteral("dd/mm/yyyy")},
                   {QStringLiteral("Vendedor"), QStringLiteral("Vendedor"), 20}});
    r->titleBand().label(0, 0, 80, 4.5, dataCurta(inicio) + QStringLiteral(" - ") + dataCurta(fim));
    // Shared with the two hooks below, since they outlive this function inside the returned
    // report.
    auto n = std::make_shared<int>(0);
    r->detail().afterPrint = [n](report::Band&) { ++*n; };
    r->summary().height = 6;
    r->summary().expression(0, 1, 40, 4.5, [n] { return QVariant(QStringLiteral("Qtd.: %1").arg(*n)); });
    q.Open();
    r->prepare();
    return r;
}

// A master and detail listing: the group table drives the report, and one client query is run
// again for each group. An empty group code lists every group.
Listagem ListagemClientesGrupo(db::Database& banco, const report::DadosEmpresa& e, const QString& grupo,
                               const QString& ordemClientes)
{
    auto r = std::make_unique<ListagemCadastro>();
    QList<db::Condition> filtro;
    if (!grupo.isEmpty()) filtro << db::Condition{QStringLiteral("Grupo"), db::Op::Eq, grupo};
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_GruposClientes"), QStringLiteral("Grupo"), filtro));
    db::Dataset& grupos = *r->datasets.back();
    r->setDataSource(&r->fonte(grupos));
    r->title = QStringLiteral("Cadastro completo de clientes por grupo");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    r->detail().height = 6;
    r->detail().label(0, 1, 14, 4.5, QStringLiteral("Grupo:")).font = report::fontePadrao(9, true);
    r->detail().field(15, 1, 120, 4.5, QStringLiteral("Descricao")).font = report::fontePadrao(9, true);
    const QString ordem = ordemSegura(ordemClientes, {"Cliente", "Nome", "Fantasia", "Fone", "CGC", "Inscricao"},
                                      QStringLiteral("Nome"));
    // The statement is created without values: :Grupo is bound for each master row. The order
    // reaches the SQL as text only after ordemSegura, with "Nome;Cliente" turned into "Nome,
    // Cliente".
    db::Query& clientes = consulta(
        *r, banco,
        QStringLiteral("SELECT Cliente, Nome, Endereco, Bairro, Cidade, UF, CEP, Inscricao, CGC, Fone, Contato, Vendedor, "
                       "Comissao, Limite, Nascimento, Fantasia, Aniversario, Grupo, EMail, Banco1, Banco2, RefPessoal1, "
                       "RefPessoal2, AG2, CC2, Fax\nFROM Cad_Clientes\nWHERE Grupo = :Grupo\nORDER BY ")
            + QString(ordem).replace(u';', QStringLiteral(", ")),
        {}, {QStringLiteral("Limite"), QStringLiteral("Comissao")});
    clientes.SetFieldType(QStringLiteral("Nascimento"), db::FieldType::DateTime);
    clientes.SetFieldType(QStringLiteral("Aniversario"), db::FieldType::DateTime);
    r->fontes.push_back(std::make_unique<report::DatasetSource>(clientes));
    report::DataSource* fc = r->fontes.back().get();
    report::SubDetail& sub = r->addSubDetail(*fc);
    // Asks for the group heading to be left out when the group has no clients.
    sub.suppressMasterWhenEmpty = true;
    report::Report* rp = r.get();
    sub.onMasterRow = [rp, &clientes] {
        // Closed before the parameter changes and opened again, so each group reads its own
        // clients. The reference to the query is good because the same report owns both the query
        // and this hook.
        clientes.Close();
        clientes.ParamByName(QStringLiteral("Grupo"), rp->field(QStringLiteral("Grupo")));
        clientes.Open();
    };
    montarBloco(sub.detail, r->contentWidth(), QStringLiteral("Cliente"), QStringLiteral("Nome"), kBlocoCliente);
    // montarBloco creates its texts without a source of their own. They are pointed at the client
    // source here; otherwise they would be read from the group row, which also has a field Grupo
    // but not the client's data. Lines in the band are skipped by the cast.
    for (auto& i : sub.detail.items)
        if (auto* t = dynamic_cast<report::Text*>(i.get())) t->source = fc;
    auto n = std::make_shared<int>(0);
    sub.detail.afterPrint = [n](report::Band&) { ++*n; };
    r->summary().height = 6;
    r->summary().expression(0, 1, 60, 4.5, [n] { return QVariant(QStringLiteral("Quantidade: %1").arg(*n)); });
    // Only the master is opened here; the client query is opened by the hook when a group row
    // comes up.
    grupos.Open();
    r->prepare();
    return r;
}

// Full blocks of one seller's clients in name order, without internal accounts or blocked clients.
// Only the main field Vendedor is compared here, while the short listing by seller also accepts
// Vendedor2.
Listagem ListagemClientesCompletoVendedor(db::Database& banco, const report::DadosEmpresa& e, const QString& vendedor,
                                          const QString& nomeVendedor, const QString& bairro)
{
    auto r = std::make_unique<ListagemCadastro>();
    QList<db::Condition> filtro{{QStringLiteral("CCorrente"), db::Op::Eq, QStringLiteral("F")},
                                {QStringLiteral("Bloqueio"), db::Op::Eq, QStringLiteral("F")},
                                {QStringLiteral("Vendedor"), db::Op::Eq, vendedor}};
    if (!bairro.isEmpty()) filtro << db::Condition{QStringLiteral("Bairro"), db::Op::Eq, bairro};
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Clientes"), QStringLiteral("Nome"), filtro));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    r->title = QStringLiteral("Cadastro completo de clientes");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    r->titleBand().label(0, 0, 120, 4.5, QStringLiteral("Vendedor: ") + nomeVendedor);
    // A copy, so the pair added next does not reach the other listings that use the shared block.
    QList<QPair<QString, QString>> pares = kBlocoCliente;
    // The extra pair depends on profile 42. It makes 21 pairs, which still fit in 7 lines, so the
    // block keeps its 39 mm.
    pares.append(perfil::Ativo(42) ? qMakePair(QStringLiteral("Pasta:"), QStringLiteral("Classificacao"))
                                   : qMakePair(QStringLiteral("U. venda:"), QStringLiteral("CAR2")));
    montarBloco(r->detail(), r->contentWidth(), QStringLiteral("Cliente"), QStringLiteral("Nome"), pares);
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// Lists active products that are not services, one block each. The inner joins leave out a product
// whose supplier or group is not found in its table.
Listagem ListagemCadastroTotalProdutos(db::Database& banco, const report::DadosEmpresa& e, bool porCodigo)
{
    auto r = std::make_unique<ListagemCadastro>();
    // The order is one of two fixed texts picked by porCodigo, so nothing from outside enters the
    // statement and no parameters are needed.
    db::Query& q = consulta(
        *r, banco,
        QStringLiteral("SELECT Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Fornecedores.RazaoSocial, Cad_Produtos.Grupo, "
                       "Cad_Grupos.Descricao DescricaoGrupo, Cad_Produtos.AliquotaICMS, Cad_Produtos.Unidade, "
                       "Cad_Produtos.Preco_Tabela, Cad_Produtos.Minimo, Cad_Produtos.Referencia, Cad_Produtos.Localizacao, "
                       "Cad_Produtos.CF, Cad_Produtos.ST, Cad_Produtos.PIS, Cad_Produtos.IPI, Cad_Produtos.Cofins\n"
                       "FROM Cad_Produtos\n"
                       "  INNER JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor\n"
                       "  INNER JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo\n"
                       "WHERE Cad_Produtos.Servico <> 'T' AND Cad_Produtos.Inativo = 'F'\n")
            + (porCodigo ? QStringLiteral("ORDER BY Cad_Produtos.Produto") : QStringLiteral("ORDER BY Cad_Produtos.Descricao")),
        {}, {QStringLiteral("Preco_Tabela")});
    r->setDataSource(&r->fonte(q));
    r->title = QStringLiteral("Cadastro total de Produtos");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    montarBloco(r->detail(), r->contentWidth(), QStringLiteral("Produto"), QStringLiteral("Descricao"),
                {{"Fornecedor:", "RazaoSocial"}, {"Grupo:", "Grupo"}, {"", "DescricaoGrupo"}, {"ICMS:", "AliquotaICMS"},
                 {"Un.:", "Unidade"}, {"Preço:", "Preco_Tabela"}, {"Estoque Min:", "Minimo"}, {"Referencia:", "Referencia"},
                 {"Localização:", "Localizacao"}, {"CF/NCM:", "CF"}, {"CST:", "CST"}, {"ST:", "ST"},
                 {perfil::Ativo(85) ? QStringLiteral("Numeração:") : QStringLiteral("PIS:"), QStringLiteral("PIS")},
                 {"IPI:", "IPI"}, {"Cofins:", "Cofins"}});
    q.Open();
    r->prepare();
    return r;
}

// ---- the tabs' other buttons

Listagem ListagemClientesCompleto(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    // The order may name only the six fields given and otherwise goes by client code. The filter
    // leaves out blocked clients and internal accounts.
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Clientes"),
                                 ordemSegura(ordem, {"Cliente", "Nome", "Fantasia", "Fone", "CGC", "Inscricao"}, QStringLiteral("Cliente")),
                                 {{QStringLiteral("Bloqueio"), db::Op::Eq, QStringLiteral("F")},
                                  {QStringLiteral("CCorrente"), db::Op::Eq, QStringLiteral("F")}}));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    r->title = QStringLiteral("Cadastro completo de clientes");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    QList<QPair<QString, QString>> pares = kBlocoCliente;
    // Two more pairs make 22, which need 8 lines: 6 + 4.5 × 8 + 1.5 = 43.5 mm for each client.
    pares << qMakePair(QStringLiteral("Referência:"), QStringLiteral("PontoReferencia"))
          << qMakePair(QStringLiteral("Tp. recebimento:"), QStringLiteral("Prazo"));
    montarBloco(r->detail(), r->contentWidth(), QStringLiteral("Cliente"), QStringLiteral("Nome"), pares);
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// Prints one client as a block, followed by the special prices agreed with that client. Both
// queries carry the same client code, so the detail does not depend on the master row for its
// parameter.
Listagem ListagemClienteIndividual(db::Database& banco, const report::DadosEmpresa& e, const QString& cliente)
{
    auto r = std::make_unique<ListagemCadastro>();
    // Left joins, so a client without a seller or payment type still prints, with those values
    // blank.
    db::Query& c = consulta(*r, banco,
                            QStringLiteral("SELECT Cad_Clientes.*, Cad_Vendedor.Nome NomeVendedor, Cad_Faturadores.Descricao DescFaturador\n"
                                           "FROM Cad_Clientes\n"
                                           "  LEFT JOIN Cad_Vendedor ON Cad_Clientes.Vendedor = Cad_Vendedor.Vendedor\n"
                                           "  LEFT JOIN Cad_Faturadores ON Cad_Clientes.Prazo = Cad_Faturadores.Faturador\n"
                                           "WHERE Cad_Clientes.Cliente = :CLIENTE"),
                            {cliente}, {QStringLiteral("Limite")});
    r->setDataSource(&r->fonte(c));
    r->title = QStringLiteral("Cadastro individual de clientes");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    report::Band& d = r->detail();
    montarBloco(d, r->contentWidth(), QStringLiteral("Cliente"), QStringLiteral("Nome"),
                {{"Endereço:", "Endereco"}, {"Bairro:", "Bairro"}, {"Cidade:", "Cidade"}, {"UF:", "UF"}, {"CEP:", "CEP"},
                 {"Fantasia:", "Fantasia"}, {"CPF/CNPJ:", "CGC"}, {"Inscrição:", "Inscricao"}, {"EMail:", "EMail"},
                 {"Contato:", "Contato"}, {"Fones:", "Fone"}, {"Fax:", "Fax"}, {"Vendedor:", "NomeVendedor"},
                 {"Limite:", "Limite"}, {"Dia de compra:", "DSP"}, {"Tipo de Recebimento:", "DescFaturador"},
                 {"Referência:", "PontoReferencia"}},
                3);
    // A special price whose product is no longer registered stays in the list, with blank
    // description and group, because of the left joins. Preco is declared as money for the mask.
    db::Query& precos = consulta(
        *r, banco,
        QStringLiteral("SELECT ProdutoCliente.*, Cad_Produtos.Descricao, Cad_Produtos.Unidade, Cad_Produtos.Embalagem, "
                       "Cad_Grupos.Descricao DescricaoGrupo\n"
                       "FROM ProdutoCliente\n"
                       "  LEFT JOIN Cad_Produtos ON Cad_Produtos.Produto = ProdutoCliente.Produto\n"
                       "  LEFT JOIN Cad_Grupos ON Cad_Grupos.Grupo = Cad_Produtos.Grupo\n"
                       "WHERE ProdutoCliente.Cliente = :CLIENTE\n"
                       "ORDER BY Cad_Grupos.Descricao, Cad_Produtos.Descricao"),
        {cliente}, {QStringLiteral("Preco")});
    r->fontes.push_back(std::make_unique<report::DatasetSource>(precos));
    report::DataSource* fp = r->fontes.back().get();
    report::SubDetail& sub = r->addSubDetail(*fp);
    sub.header.height = 11;
    sub.header.label(0, 1, 60, 4.5, QStringLiteral("Condições especiais")).font = report::fontePadrao(9, true);
    const QList<ColunaListagem> cols{{QStringLiteral("Grupo:"), QStringLiteral("DescricaoGrupo"), 35},
                                     {QStringLiteral("Produto"), QStringLiteral("Produto"), 25},
                                     {QStringLiteral("Descrição"), QStringLiteral("Descricao"), 70},
                                     {QStringLiteral("Embalagem"), QStringLiteral("Embalagem"), 20},
                                     {QStringLiteral("Unid."), QStringLiteral("Unidade"), 15},
                                     {QStringLiteral("Preço"), QStringLiteral("Preco"), 25, QStringLiteral("#,##0.00"), true}};
    sub.detail.height = 4.5;
    double x = 0;
    // The same layout rule as montarColunas, repeated because that function writes to the report's
    // own bands while these texts belong to the detail's header and lines.
    for (const ColunaListagem& col : cols) {
        report::Text& t = sub.header.label(x, 6, col.largura - 1, 4.5, col.titulo);
        t.font = report::fontePadrao(8, true);
        report::Text& f = sub.detail.field(x, 0, col.largura - 1, 4.5, col.campo, col.mascara);
        // Needed on each text: Descricao, Preco and the others exist in the price query, not in
        // the client row the report reads by default.
        f.source = fp;
        if (col.direita) t.alignment = f.alignment = Qt::AlignRight | Qt::AlignTop;
        x += col.largura;
    }
    // Asks for the section to print even without prices, so its heading shows that the client has
    // none.
    sub.printIfEmpty = true;
    sub.onMasterRow = [&precos] {
        // The parameter was bound when the query was created; closing and opening only makes the
        // prices start again from the first row.
        precos.Close();
        precos.Open();
    };
    c.Open();
    r->prepare();
    return r;
}

// Every special price of clients not blocked, under a heading for each client. The inner joins
// drop a price whose product or client no longer exists.
Listagem ListagemCondicoesEspeciais(db::Database& banco, const report::DadosEmpresa& e)
{
    auto r = std::make_unique<ListagemCadastro>();
    db::Query& q = consulta(*r, banco,
                            QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, ProdutoCliente.Produto, "
                                           "Cad_Produtos.Descricao, ProdutoCliente.Preco, Cad_Produtos.Preco_Tabela\n"
                                           "FROM ProdutoCliente\n"
                                           "  INNER JOIN Cad_Produtos ON Cad_Produtos.Produto = ProdutoCliente.Produto\n"
                                           "  INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = ProdutoCliente.Cliente\n"
                                           "WHERE Cad_Clientes.Bloqueio <> 'T'\n"
                                           "ORDER BY Cad_Clientes.Nome, Cad_Produtos.Descricao"),
                            {}, {QStringLiteral("Preco"), QStringLiteral("Preco_Tabela")});
    r->setDataSource(&r->fonte(q));
    montarColunas(*r, e, QStringLiteral("Condições especiais"),
                  {{QStringLiteral("Código"), QStringLiteral("Produto"), 30},
                   {QStringLiteral("Descrição"), QStringLiteral("Descricao"), 120},
                   {QStringLiteral("Preço"), QStringLiteral("Preco"), 30, QStringLiteral("#,##0.00"), true}});
    report::Group& g = r->addGroup(QStringLiteral("Cliente"));
    g.header.height = 6;
    g.header.label(0, 1, 14, 4.5, QStringLiteral("Cliente:")).font = report::fontePadrao(8, true);
    g.header.field(15, 1, 20, 4.5, QStringLiteral("Cliente")).font = report::fontePadrao(8, true);
    g.header.field(36, 1, 120, 4.5, QStringLiteral("Nome")).font = report::fontePadrao(8, true);
    q.Open();
    r->prepare();
    return r;
}

// Finds the products by Cad_Produtos.Codigo, the field that holds the supplier's code. razaoSocial
// is only printed, so the caller must pass the name that belongs to that code.
Listagem ListagemProdutoFornecedor(db::Database& banco, const report::DadosEmpresa& e, const QString& fornecedor,
                                   const QString& razaoSocial)
{
    auto r = std::make_unique<ListagemCadastro>();
    // The stock is a subselect tied to the product of each row, so the fragment needs the
    // qualified name to tell the outer table from its own.
    db::Query& q = consulta(*r, banco,
                            QStringLiteral("SELECT Produto, Descricao, Preco_Tabela, Localizacao,\n  ")
                                + estoque::SqlSaldoDoProduto(QStringLiteral("Cad_Produtos.Produto"))
                                + QStringLiteral(" Estoque\nFROM Cad_Produtos WHERE Codigo = :Fornecedor ORDER BY Produto"),
                            {fornecedor}, {QStringLiteral("Preco_Tabela")});
    r->setDataSource(&r->fonte(q));
    montarColunas(*r, e, QStringLiteral("Produto por fornecedor"),
                  {{QStringLiteral("Código"), QStringLiteral("Produto"), 30},
                   {QStringLiteral("Descrição do produto"), QStringLiteral("Descricao"), 85},
                   {QStringLiteral("Preço"), QStringLiteral("Preco_Tabela"), 25, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Localização"), QStringLiteral("Localizacao"), 25},
                   {QStringLiteral("Estoque"), QStringLiteral("Estoque"), 25, QStringLiteral("#,##0.###"), true}});
    r->titleBand().label(0, 0, 150, 4.5, QStringLiteral("Fornecedor: ") + razaoSocial);
    q.Open();
    r->prepare();
    return r;
}

// The reverse question, answered from a different table: ProdutoFornecedor, which links products
// to suppliers. The left join keeps a link whose supplier is missing, showing only its code.
Listagem ListagemFornecedorProduto(db::Database& banco, const report::DadosEmpresa& e, const QString& produto,
                                   const QString& descricao)
{
    auto r = std::make_unique<ListagemCadastro>();
    db::Query& q = consulta(*r, banco,
                            QStringLiteral("SELECT ProdutoFornecedor.Fornecedor, Cad_Fornecedores.RazaoSocial, "
                                           "Cad_Fornecedores.Fone, Cad_Fornecedores.Contato\n"
                                           "FROM ProdutoFornecedor\n"
                                           "  LEFT JOIN Cad_Fornecedores ON Cad_Fornecedores.Fornecedor = ProdutoFornecedor.Fornecedor\n"
                                           "WHERE ProdutoFornecedor.Produto = :Produto ORDER BY ProdutoFornecedor.Fornecedor"),
                            {produto});
    r->setDataSource(&r->fonte(q));
    montarColunas(*r, e, QStringLiteral("Fornecedor por produto"),
                  {{QStringLiteral("Código"), QStringLiteral("Fornecedor"), 25},
                   {QStringLiteral("Razão social"), QStringLiteral("RazaoSocial"), 90},
                   {QStringLiteral("Fone"), QStringLiteral("Fone"), 35},
                   {QStringLiteral("Contato"), QStringLiteral("Contato"), 40}});
    r->titleBand().label(0, 0, 150, 4.5, QStringLiteral("Produto: ") + descricao);
    q.Open();
    r->prepare();
    return r;
}

// Prints the products the window is showing, in its own order and filter, and relies on its field
// DescGrupo for the group name. The guard puts the window back on its row once the pages are
// prepared.
Listagem ListagemProdutosContinuo(db::Dataset& produtos, const report::DadosEmpresa& e)
{
    PosicaoGuardada pos(produtos, QStringLiteral("Produto"));
    auto r = std::make_unique<ListagemCadastro>();
    r->setDataSource(&r->fonte(produtos));
    montarColunas(*r, e, QStringLiteral("Cadastro de produtos"),
                  {{QStringLiteral("Referência"), QStringLiteral("Referencia"), 35},
                   {QStringLiteral("Descrição"), QStringLiteral("Descricao"), 90},
                   {QStringLiteral("Preço"), QStringLiteral("Preco_Tabela"), 25, QStringLiteral("#,##0.00"), true},
                   {QStringLiteral("Grupo"), QStringLiteral("DescGrupo"), 40}});
    r->prepare();
    return r;
}

Listagem ListagemVendedoresCompleto(db::Database& banco, const report::DadosEmpresa& e, const QString& ordem)
{
    // Has the same source and permitted orders as the short seller listing, but prints blocks: 10
    // pairs take 4 lines, so each seller needs 6 + 4.5 × 4 + 1.5 = 25.5 mm.
    auto r = std::make_unique<ListagemCadastro>();
    r->datasets.push_back(tabela(banco, QStringLiteral("Cad_Vendedor"),
                                 ordemSegura(ordem, {"Vendedor", "Nome", "Fone"}, QStringLiteral("Vendedor"))));
    r->setDataSource(&r->fonte(*r->datasets.back()));
    r->title = QStringLiteral("Cadastro completo de vendedor");
    r->setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*r, e, r->title);
    montarBloco(r->detail(), r->contentWidth(), QStringLiteral("Vendedor"), QStringLiteral("Nome"),
                {{"Fones:", "Fone"}, {"Meta:", "Meta"}, {"Endereço:", "Endereco"}, {"Bairro:", "Bairro"},
                 {"Cidade:", "Cidade"}, {"UF:", "UF"}, {"CEP:", "CEP"}, {"CPF:", "CPF"}, {"Identidade:", "RG"},
                 {"Comissão:", "Comissao"}});
    r->datasets.back()->Open();
    r->prepare();
    return r;
}

// ---- the buttons

namespace {

// Looked up at each click, not stored, since the connection changes once the data module exists.
db::Database& bancoDados() { return BancoCadastrosRavavozov(); }
report::DadosEmpresa empresa() { return core::DadosEmpresaRelatorio(BancoCadastrosEmpresa()); }

// Gives the listing the order currently chosen in the tab. A missing dataset gives an empty text,
// which ordemSegura turns into the listing's default.
QString ordemDe(const QString& dataset)
{
    db::Dataset* ds = DatasetCadastro(dataset);
    return ds ? ds->IndexFieldNames() : QString();
}

// Runs a listing from a button: hourglass while it prepares, the
// database's error in its dialog.
void rodar(const std::function<Listagem()>& f)
{
    // The whole action is wrapped, so an error raised while preparing or while showing ends in the
    // same dialog.
    ui::ExecutarAcao([&] {
        Listagem r;
        {
            // Ends with the inner block, before the listing is shown; otherwise the hourglass
            // would stay on during the preview. The listing is declared outside so that it
            // survives the block.
            ui::CursorEspera espera;
            r = f();
        }
        // A builder may return nothing, and then nothing is shown. The report is destroyed right
        // after the display function returns, so that function must not keep it.
        if (r) mostrarListagem()(*r);
    });
}

void comDataset(const QString& nome, const std::function<void(db::Dataset&)>& f)
{
    // A name without a dataset makes the button do nothing. A closed dataset is opened and stays
    // open afterwards.
    db::Dataset* ds = DatasetCadastro(nome);
    if (!ds) return;
    ui::ExecutarAcao([&] {
        if (!ds->Active()) ds->Open();
        f(*ds);
    });
}

}

// Must run before a button asks for one of these names. The routines only store what to do:
// connection, company data, order and current row are read at the click, so they follow what the
// tabs show then.
void RegistrarListagensCadastros()
{
    using comandos::RegistrarRotina;
    RegistrarRotina(QStringLiteral("TFRel_Cad_Servicos"),
                    [] { rodar([] { return ListagemServicos(bancoDados(), empresa(), ordemDe(QStringLiteral("TServicos"))); }); });
    RegistrarRotina(QStringLiteral("TFRel_Cad_CCorrente"), [] {
        // The inner lambda may hold ds by reference because rodar runs it at once, within the same
        // call.
        comDataset(QStringLiteral("TCCorrente"), [](db::Dataset& ds) { rodar([&] { return ListagemCCorrente(ds, empresa()); }); });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Despesas"), [] {
        comDataset(QStringLiteral("TDespesas"), [](db::Dataset& ds) { rodar([&] { return ListagemDespesas(ds, empresa()); }); });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Operacoes"),
                    [] { rodar([] { return ListagemOperacoes(bancoDados(), empresa(), ordemDe(QStringLiteral("TOperacoes"))); }); });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Faturadores"), [] {
        comDataset(QStringLiteral("TFaturadores"), [](db::Dataset& ds) { rodar([&] { return ListagemFaturadores(ds, empresa()); }); });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Produtos"), [] {
        // No selection is passed, so the default one declared with the function applies.
        rodar([] { return ListagemProdutosPorGrupo(bancoDados(), empresa(), ordemDe(QStringLiteral("TProdutos"))); });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Vendedores"), [] {
        rodar([] {
            // Profiles 6 and 9 are the ones that get the extra Core column.
            return ListagemVendedores(bancoDados(), empresa(), ordemDe(QStringLiteral("TVendedores")),
                                      perfil::Ativo(6) || perfil::Ativo(9));
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_Fornecedores"), [] {
        rodar([] { return ListagemFornecedores(bancoDados(), empresa(), ordemDe(QStringLiteral("TFornecedores"))); });
    });
    RegistrarRotina(QStringLiteral("TFRel_CadFornecedoresCompleto"), [] {
        comDataset(QStringLiteral("TFornecedores"), [](db::Dataset& ds) {
            if (ds.IsEmpty()) return;
            // Read before any filter is set, while the dataset is still on the row the user was
            // on.
            const QString codigo = ds.FieldByName(QStringLiteral("Fornecedor")).AsString();
            const bool so = ui::MessageDlg(QStringLiteral("Deseja imprimir só o fornecedor \n\"» ")
                                               + ds.FieldByName(QStringLiteral("RazaoSocial")).AsString()
                                               + QStringLiteral(" «\""),
                                           ui::TipoMensagem::Confirmacao, {ui::Botao::Sim, ui::Botao::Nao})
                == ui::Botao::Sim;
            // Taken after the question and before AddFilter, so it remembers the window's own
            // filter. It lasts until rodar has returned, so the restriction holds during the
            // preview and is then undone.
            FiltroGuardado guarda(ds, QStringLiteral("Fornecedor"));
            if (so) ds.AddFilter({QStringLiteral("Fornecedor"), db::Op::Eq, codigo});
            rodar([&] { return ListagemFornecedoresCompleto(ds, empresa()); });
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_ClientesBloqueados"),
                    [] { rodar([] { return ListagemClientesBloqueados(bancoDados(), empresa(), QDate::currentDate()); }); });
    RegistrarRotina(QStringLiteral("TFRel_ProdutosUCompra"), [] {
        rodar([] { return ListagemProdutosUCompra(bancoDados(), empresa(), ordemDe(QStringLiteral("TProdutos"))); });
    });
    RegistrarRotina(QStringLiteral("TFRel_Recadastramento"), [] {
        comDataset(QStringLiteral("TClientes"), [](db::Dataset& ds) {
            std::optional<std::pair<QDate, QDate>> periodo;
            // With profile 23 a period is asked for, and closing the dialog without accepting
            // prints nothing. In other profiles periodo stays empty, which makes Recadastramento
            // list the dates already past.
            if (perfil::Ativo(23)) {
                TFPar_AcompanhamentoClienteCadastro d;
                if (d.exec() != QDialog::Accepted) return;
                periodo = std::make_pair(d.Inicio(), d.Fim());
            }
            // Called directly, not through rodar, because it shows the report itself while its
            // filter is active; errors are still caught by comDataset.
            Recadastramento(ds, empresa(), QDate::currentDate(), periodo, mostrarListagem());
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_Cad_ClientesCompleto"), [] {
        rodar([] { return ListagemClientesCompleto(bancoDados(), empresa(), ordemDe(QStringLiteral("TClientes"))); });
    });
    RegistrarRotina(QStringLiteral("TFRel_ClienteIndividual"), [] {
        comDataset(QStringLiteral("TClientes"), [](db::Dataset& ds) {
            if (ds.IsEmpty()) return;
            // Copied from the current row before the listing runs; the listing then uses its own
            // query and leaves the window's dataset alone.
            const QString c = ds.FieldByName(QStringLiteral("Cliente")).AsString();
            rodar([&] { return ListagemClienteIndividual(bancoDados(), empresa(), c); });
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_CondicoesEspeciais"),
                    [] { rodar([] { return ListagemCondicoesEspeciais(bancoDados(), empresa()); }); });
    RegistrarRotina(QStringLiteral("TFRel_ProdutoFornecedor"), [] {
        comDataset(QStringLiteral("TFornecedores"), [](db::Dataset& ds) {
            if (ds.IsEmpty()) return;
            // Code and name come from the same row, so the title printed matches the products
            // selected.
            const QString c = ds.FieldByName(QStringLiteral("Fornecedor")).AsString();
            const QString n = ds.FieldByName(QStringLiteral("RazaoSocial")).AsString();
            rodar([&] { return ListagemProdutoFornecedor(bancoDados(), empresa(), c, n); });
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_FornecedorProduto"), [] {
        comDataset(QStringLiteral("TProdutos"), [](db::Dataset& ds) {
            if (ds.IsEmpty()) return;
            const QString c = ds.FieldByName(QStringLiteral("Produto")).AsString();
            const QString n = ds.FieldByName(QStringLiteral("Descricao")).AsString();
            rodar([&] { return ListagemFornecedorProduto(bancoDados(), empresa(), c, n); });
        });
    });
    RegistrarRotina(QStringLiteral("TFRel_ProdutosContinuo"), [] {
        comDataset(QStringLiteral("TProdutos"), [](db::Dataset& ds) { rodar([&] { return ListagemProdutosContinuo(ds, empresa()); }); });
    });
    RegistrarRotina(QStringLiteral("TFRel_CadVendedorCompleto"), [] {
        rodar([] { return ListagemVendedoresCompleto(bancoDados(), empresa(), ordemDe(QStringLiteral("TVendedores"))); });
    });
    RegistrarRotina(QStringLiteral("ExportarClientes"), [] { ModeloLayoutCliente(); });
    RegistrarRotina(QStringLiteral("TFPar_RelAniversariantes"), [] { AbrirAniversariantes(nullptr); });
    // The tab's index order is translated by OrdemDoIndice into the form this window takes.
    RegistrarRotina(QStringLiteral("TFConfCurva"),
                    [] { AbrirProdutosPorCurva(nullptr, OrdemDoIndice(ordemDe(QStringLiteral("TProdutos")))); });
    // Registered as a window instead of a routine: the function returns the widget to be shown.
    // Without an open dataset holding at least one client it returns null, and the window is given
    // the shared dataset by reference, so that must outlive it.
    comandos::RegistrarJanela(QStringLiteral("TFAcompanhamentoCliente"), []() -> QWidget* {
        db::Dataset* clientes = DatasetCadastro(QStringLiteral("TClientes"));
        if (!clientes || !clientes->Active() || clientes->IsEmpty()) return nullptr;
        return new TFAcompanhamentoCliente(bancoDados(), *clientes);
    });
}

}
