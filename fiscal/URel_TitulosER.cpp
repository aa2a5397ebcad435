/*
 * Builds five fiscal lists from one table of definitions: a statement, its period column,
 * grouping, order and the names and types of its result columns. SQLLista turns an entry into a
 * dated command, LerLista runs it and returns named rows, and the report class lays those rows out
 * by the same names. A list is therefore read first and printed second, with the same Lista value
 * in both steps. The column names tie the two halves together, so a rename in the definitions must
 * be repeated in the layout. A separate hook holds the analytic expenses layout supplied from
 * elsewhere.
 */
#include "fiscal/URel_TitulosER.h"

namespace fiscal::livros {

using relatorios::Coluna;

namespace {

// One list as data. The statement ends inside its WHERE clause, so the period can be added as a
// further condition before grouping and order.
struct DefinicaoLista {
    const char* titulo;
    const char* texto;           // fixed statement
    const char* colunaPeriodo;
    const char* grupo;           // GROUP BY (empty: none)
    // Where it ends in Chave2, that key settles the order of rows with equal date and document.
    const char* ordem;
    // Names go to the SELECT's columns by position, not by SQL name: PlanoContas is the fifth
    // expression of the forecasts, Despesas.Descricao. Both sequences must change together.
    QList<Coluna> colunas;
};

// Returns a reference into a table built on the first call and kept until the program ends, so
// callers may hold it.
const DefinicaoLista& definicao(Lista l)
{
    using T = db::FieldType;
    // Entries must stand in the order of the Lista enumerators, since the lookup is by index.
    static const DefinicaoLista d[] = {
        {"Títulos a receber",
         "SELECT Cad_Clientes.Nome, SUM(CAReceber.Valor) FROM Cad_Clientes "
         "INNER JOIN Vendas ON Cad_Clientes.Cliente = Vendas.Cliente2 "
         "INNER JOIN CAReceber ON CAReceber.Chave = Vendas.Chave "
         "WHERE CAReceber.PP = 'T' AND CAReceber.Recebimento IS NULL AND CAReceber.Cancelado = 'F'",
         "CAReceber.Emissao", "Cad_Clientes.Nome", "Cad_Clientes.Nome",
         {{QStringLiteral("Nome")}, {QStringLiteral("Valor"), T::Money}}},
        {"Títulos a pagar",
         "SELECT Cad_Fornecedores.RazaoSocial, CAPagar.Vencimento, CAPagar.Documento, CAPagar.Valor FROM CAPagar "
         "INNER JOIN Cad_Fornecedores ON CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor "
         "INNER JOIN Compras ON CAPagar.Chave = Compras.Chave "
         "WHERE CAPagar.ER = 'T' AND CAPagar.Pagamento IS NULL AND CAPagar.Cancelado = 'F'",
         "CAPagar.Vencimento", "", "CAPagar.Vencimento, CAPagar.Documento, CAPagar.Chave2",
         {{QStringLiteral("RazaoSocial")}, {QStringLiteral("Vencimento"), T::Date}, {QStringLiteral("Documento")},
          {QStringLiteral("Valor"), T::Money}}},
        // A title without origin is of neither left-out origin.
        {"Títulos pagos",
         "SELECT Cad_Fornecedores.RazaoSocial, CAPagar.Vencimento, CAPagar.Documento, CAPagar.Valor, "
         "CAPagar.Pagamento FROM CAPagar "
         "INNER JOIN Cad_Fornecedores ON CAPagar.Fornecedor = Cad_Fornecedores.Fornecedor "
         "WHERE CAPagar.ER = 'T' AND CAPagar.Cancelado = 'F' "
         "AND (CAPagar.Origem IS NULL OR CAPagar.Origem NOT IN ('PA', 'UA'))",
         "CAPagar.Pagamento", "", "CAPagar.Pagamento, CAPagar.Documento, CAPagar.Chave2",
         {{QStringLiteral("RazaoSocial")}, {QStringLiteral("Vencimento"), T::Date}, {QStringLiteral("Documento")},
          {QStringLiteral("Valor"), T::Money}, {QStringLiteral("Pagamento"), T::Date}}},
        {"Previsões",
         "SELECT Orcamento.Historico, Orcamento.Vencimento, Orcamento.Documento, Orcamento.Valor, "
         "Despesas.Descricao, Cad_GruposDespesas.Descricao FROM Orcamento "
         "INNER JOIN Despesas ON Orcamento.Despesa = Despesas.Despesa "
         "LEFT JOIN Cad_GruposDespesas ON Orcamento.Grupo = Cad_GruposDespesas.Grupo "
         "WHERE Orcamento.ER = 'T' AND Orcamento.Pagamento IS NULL",
         "Orcamento.Vencimento", "", "Orcamento.Vencimento, Orcamento.Documento, Orcamento.Chave2",
         {{QStringLiteral("Historico")}, {QStringLiteral("Vencimento"), T::Date}, {QStringLiteral("Documento")},
          {QStringLiteral("Valor"), T::Money}, {QStringLiteral("PlanoContas")}, {QStringLiteral("CentroCustos")}}},
        {"Total de despesas",
         "SELECT Caixa.Despesa, Despesas.Descricao, SUM(Caixa.Valor) FROM Caixa "
         "INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
         "WHERE Caixa.Despesa <> 'AU' AND Caixa.Cancelado = 'F' AND Caixa.ER = 'T' "
         "AND Despesas.TipoDespesa = 'T'",
         "Caixa.Data", "Despesas.Descricao, Caixa.Despesa", "Despesas.Descricao, Caixa.Despesa",
         {{QStringLiteral("Despesa")}, {QStringLiteral("Descricao")}, {QStringLiteral("Total"), T::Money}}},
    };
    // No range check: Lista::Previsoes is 3 and takes the fourth entry. A new enumerator needs its
    // entry here before it is used.
    return d[int(l)];
}

// A printed column: left edge and width, heading, the row field it shows, its display mask, and
// whether it is right-aligned. The right-aligned one is also the column that gets totalled.
struct ColunaLayout {
    double x, w;
    const char* titulo;
    const char* campo;
    const char* mascara;
    bool direita;
};

// The last column takes what is left of the content width w: with w = 190, the CARDP amount starts
// at 150 and is 40 wide. Field names must be among those in the list's definition.
QList<ColunaLayout> colunasLayout(Lista l, double w)
{
    switch (l) {
    case Lista::CARDP:
        return {{0, 140, "Cliente", "Nome", "", false}, {150, w - 150, "Valor", "Valor", "#,##0.00", true}};
    case Lista::CAPER:
        return {{0, 20, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
                {22, 100, "Fornecedor", "RazaoSocial", "", false},
                {124, 40, "Documento", "Documento", "", false},
                {166, w - 166, "Valor", "Valor", "#,##0.00", true}};
    case Lista::TitulosPagos:
        return {{0, 20, "Pagamento", "Pagamento", "dd/mm/yyyy", false},
                {22, 20, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
                {44, 90, "Fornecedor", "RazaoSocial", "", false},
                {136, 32, "Documento", "Documento", "", false},
                {170, w - 170, "Valor", "Valor", "#,##0.00", true}};
    case Lista::Previsoes:
        return {{0, 18, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
                {19, 20, "Documento", "Documento", "", false},
                {40, 55, "Histórico", "Historico", "", false},
                {96, 38, "Plano de contas", "PlanoContas", "", false},
                {135, 35, "Centro de custos", "CentroCustos", "", false},
                {171, w - 171, "Valor", "Valor", "#,##0.00", true}};
    case Lista::Despesas:
        return {{0, 30, "Código", "Despesa", "", false},
                {32, 120, "Descrição da despesa", "Descricao", "", false},
                {154, w - 154, "Despesa", "Total", "#,##0.00", true}};
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unhandled list.
    return {};
}

}

// The dates filter a different column per list: issue for CARDP, due date for CAPER and Previsoes,
// payment for TitulosPagos, cash date for Despesas.
core::ComandoSQL SQLLista(Lista l, db::Backend b, const QDate& inicio, const QDate& fim)
{
    const DefinicaoLista& d = definicao(l);
    core::ComandoSQL c{QString::fromUtf8(d.texto)};
    relatorios::Periodo(c, b, QString::fromLatin1(d.colunaPeriodo), inicio, fim);
    // Looks at the first character, so grupo must point to a string even in lists without
    // grouping.
    if (*d.grupo) c.agrupar(QString::fromLatin1(d.grupo));
    // The order is first registered under a name, then chosen by that name.
    c.ordem(QStringLiteral("Lista"), QString::fromLatin1(d.ordem));
    c.ordenar(QStringLiteral("Lista"));
    return c;
}

// Statement and column list come from the same entry, which keeps names and positions matched.
report::MemoryDataSource LerLista(db::Database& banco, Lista l, const QDate& inicio, const QDate& fim)
{
    return relatorios::Ler(banco, SQLLista(l, banco.backend(), inicio, fim), definicao(l).colunas);
}

// Returns a reference so that start-up code can assign the function. Until then it is an empty
// std::function, and calling it throws std::bad_function_call; test it first. Being local, the
// object exists from the first call, whatever the initialisation order of other units.
LayoutDespesasAnalitico& DespesasDiscriminadas()
{
    static LayoutDespesasAnalitico layout;
    return layout;
}

}

using fiscal::relatorios::Direita;
using fiscal::relatorios::Negrito;

// `linhas` must have been read for the same `lista`, or the fields looked up here will not match.
// It is handed over by address and must outlive the report's use of it.
TFRel_ListaFiscal::TFRel_ListaFiscal(fiscal::livros::Lista lista, report::MemoryDataSource& linhas,
                                     const report::DadosEmpresa& empresa, const QDate& inicio, const QDate& fim)
{
    using namespace fiscal::livros;
    fiscal::relatorios::IniciarLayout(*this, empresa, QString::fromUtf8(definicao(lista).titulo), inicio, fim);
    setDataSource(&linhas);
    const double w = contentWidth();
    columnHeader().height = 5.5;
    detail().height = 4.5;
    QString campoValor;
    double xValor = 0, wValor = 0;
    // Heading and value share x and width, which keeps them aligned. Headings are decoded as UTF-8
    // because they carry accents; field names and masks are plain ASCII.
    for (const ColunaLayout& c : colunasLayout(lista, w)) {
        report::Text& t = Negrito(columnHeader().label(c.x, 0.5, c.w, 4.5, QString::fromUtf8(c.titulo)));
        report::Text& v = detail().field(c.x, 0, c.w, 4.5, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        if (c.direita) {
            Direita(t);
            Direita(v);
            // Remembers the amount column for the total. The lists mark one column as
            // right-aligned; with a second one, the later would win.
            campoValor = QString::fromLatin1(c.campo);
            xValor = c.x;
            wValor = c.w;
        }
    }
    columnHeader().line(0, 5.2, w);
    // campoValor is captured by value because the function is called after this constructor has
    // returned.
    report::Sum& soma = addSum([this, campoValor] { return field(campoValor); });
    summary().height = 8;
    summary().line(0, 1, w);
    Negrito(summary().label(xValor - 40, 2.5, 38, 4.5, QStringLiteral("Total:")));
    // Starts 10 to the left of the amount column for longer figures and ends at its right edge:
    // for CARDP, from 140 to w, under amounts that run from 150 to w.
    Direita(Negrito(summary().expression(xValor - 10, 2.5, wValor + 10, 4.5, [&soma] { return soma.value(); },
                                         QStringLiteral("#,##0.00"))));
}
