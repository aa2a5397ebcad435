/*
 * Builds the product search statement and reads or copies what goes with a product: stock, raw
 * materials and a full clone. ConsultaProdutos turns a BuscaProdutos into a core::ComandoSQL by
 * switching on named conditions, with what the user typed passed as bound values. The reading
 * functions step through next() and then call checkFetch, so a failed fetch is not taken for the
 * end of the rows. ClonarProduto is the one that writes: it posts a row through the caller's table
 * and copies the formula inside one transaction, and on failure reopens the table.
 */
#include "registrations/ConsultaProdutos.h"

#include "core/ChaveFormula.h"
#include "core/SaldoEstoque.h"
#include "core/UDataModule1.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "registrations/Localizar.h"

#include <cmath>

namespace produtos {

namespace {

// The left joins keep products that have no group or no supplier. Cad_Produtos.Codigo is matched
// to the supplier's key, while Produto is the product's own code. The text ends in a line break so
// that a further join or the WHERE can follow directly.
const QString kColunas = QStringLiteral(
    "SELECT Cad_Produtos.Grosso, Cad_Produtos.Embalagem, Cad_Produtos.Minimo, Cad_Produtos.DescontoMaximo, "
    "Cad_Produtos.Produto, Cad_Produtos.Descricao, Cad_Produtos.Custo, Cad_Produtos.Preco_Tabela, "
    "Cad_Produtos.Grupo, Cad_Produtos.Referencia, Cad_Produtos.Codigo, Cad_Produtos.Mensagem, "
    "Cad_Produtos.Tabela, Cad_Produtos.UCompra, Cad_Grupos.Descricao DescricaoGrupo, Cad_Produtos.Aplicacao, "
    "Cad_Produtos.Localizacao, Cad_Fornecedores.Fantasia, "
    "Cad_Produtos.PrecoTabela01, Cad_Produtos.PrecoTabela02, Cad_Produtos.PrecoTabela03, Cad_Produtos.PrecoTabela04, "
    "Cad_Produtos.PrecoTabela05, Cad_Produtos.PrecoTabela06, Cad_Produtos.PrecoTabela07, Cad_Produtos.PrecoTabela08, "
    "Cad_Produtos.PrecoTabela09, Cad_Produtos.PrecoTabela10, Cad_Produtos.PrecoTabela11, Cad_Produtos.PrecoTabela12, "
    "Cad_Produtos.PrecoTabela13, Cad_Produtos.PrecoTabela14, Cad_Produtos.PrecoTabela15, Cad_Produtos.PrecoTabela16, "
    "Cad_Produtos.PrecoTabela17, Cad_Produtos.PrecoTabela18, Cad_Produtos.PrecoTabela19, Cad_Produtos.PrecoTabela20, "
    "Cad_Produtos.Grade, Cad_Produtos.Unidade, Cad_Produtos.CF\n"
    "FROM Cad_Produtos\n"
    "  LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo\n"
    "  LEFT JOIN Cad_Fornecedores ON Cad_Produtos.Codigo = Cad_Fornecedores.Fornecedor\n");
// Gives one row for each link to a similar product, so it is added only together with the
// condition on ProdutosSimilares.Produto, which narrows the links to one product.
const QString kJuncaoSimilares =
    QStringLiteral("  INNER JOIN ProdutosSimilares ON ProdutosSimilares.ProdutoSimilar = Cad_Produtos.Produto\n");
// In SQL a NULL compared with <> is not true, so without the IS NULL test products whose Inativo
// was never filled would drop out.
const QString kProdutosAtivos = QStringLiteral(
    "WHERE Cad_Produtos.Servico = 'F' AND (Cad_Produtos.Inativo <> 'T' OR Cad_Produtos.Inativo IS NULL) "
    "AND (Cad_Produtos.Grade = 'I' OR Cad_Produtos.Grade = 'P')");

// The slots, in the order they are written.
namespace slot {
const QString Descricao = QStringLiteral("descricao");
const QString Referencia = QStringLiteral("referencia");
const QString Aplicacao = QStringLiteral("aplicacao");
const QString Codigo = QStringLiteral("codigo");
const QString Supergrupo = QStringLiteral("supergrupo");
const QString Tabela = QStringLiteral("tabela");
const QString Grupo = QStringLiteral("grupo");
const QString Fornecedor = QStringLiteral("fornecedor");
const QString Similar = QStringLiteral("similar");
}

// The C++ literal's double backslash reaches the database as a single one, declared as the escape
// character of the pattern.
const QString kComoEscape = QStringLiteral(" LIKE ? ESCAPE '\\'");

// A condition switched on with fixed text and its bound values.
void usarTexto(core::ComandoSQL& c, const QString& nome, const QString& texto, const QVariantList& valores)
{
    c.condicao(nome, texto);
    c.usar(nome, valores);
}

}

// Matches one whole entry in a list written as "A / B / C". Searching for "AB1" finds "X / AB1 /
// Y", "AB1 / Y", "X / AB1" and "AB1" alone, but not "AB12". The values are appended to `valores`.
QString CondicaoListaReferencias(const QString& coluna, const QString& texto, QVariantList& valores)
{
    const QString t = db::sql::escapeLike(texto);
    // These four follow the order of the marks in the returned text: middle, start, end, whole.
    // The last one is the raw text because "=" knows no wildcards, so escaping would alter it.
    valores << QStringLiteral("%/ ") + t + QStringLiteral(" /%") << t + QStringLiteral(" /%")
            << QStringLiteral("%/ ") + t << texto;
    return QStringLiteral("(%1%2 OR %1%2 OR %1%2 OR %1 = ?)").arg(coluna, kComoEscape);
}

// Each filter that is not given leaves its condition off, so an empty search lists the active
// products in the chosen order.
core::ComandoSQL ConsultaProdutos(const BuscaProdutos& b)
{
    // Similar products come either from the link table, which needs the extra join, or from
    // sharing the same Referencia, which does not.
    const bool porTabela = b.similares.ativo && b.similares.porTabela;
    core::ComandoSQL c(kColunas + (porTabela ? kJuncaoSimilares : QString()) + kProdutosAtivos);

    // The description box has three readings: an exact bar code, the start of the description, or
    // a word pattern. For the start, the text is escaped before the % is added, so a % typed by
    // the user stays literal and only the added one is a wildcard.
    if (b.descricao) {
        if (b.porCodigoBarras)
            usarTexto(c, slot::Descricao, QStringLiteral("Cad_Produtos.CodigoBarras = ?"), {*b.descricao});
        else if (b.descricaoPeloInicio)
            usarTexto(c, slot::Descricao, db::sql::likeNoCase(QStringLiteral("Cad_Produtos.Descricao")),
                      {db::sql::likePatternNoCase(db::sql::escapeLike(*b.descricao) + u'%')});
        else
            usarTexto(c, slot::Descricao, db::sql::likeNoCase(QStringLiteral("Cad_Produtos.Descricao")),
                      {db::sql::likePatternNoCase(localizar::PadraoPalavras(*b.descricao))});
    }
    // Shared by Referencia and Aplicacao: either matches a whole entry of a slash-separated list
    // or, by default, uses the pattern from PadraoContem.
    auto lista = [&](const QString& nome, const QString& coluna, const QString& texto) {
        if (b.listaReferencias) {
            QVariantList v;
            const QString t = CondicaoListaReferencias(coluna, texto, v);
            usarTexto(c, nome, t, v);
        } else {
            usarTexto(c, nome, db::sql::likeNoCase(coluna), {db::sql::likePatternNoCase(localizar::PadraoContem(texto))});
        }
    };
    if (b.referencia) lista(slot::Referencia, QStringLiteral("Cad_Produtos.Referencia"), *b.referencia);
    if (b.aplicacao) lista(slot::Aplicacao, QStringLiteral("Cad_Produtos.Aplicacao"), *b.aplicacao);
    // `codigo` is searched in Cad_Produtos.Produto; the column named Codigo holds the supplier and
    // is used by the `fornecedor` filter below.
    if (b.codigo)
        usarTexto(c, slot::Codigo, db::sql::likeNoCase(QStringLiteral("Cad_Produtos.Produto")),
                  {db::sql::likePatternNoCase(localizar::PadraoPalavras(*b.codigo))});
    // The supergroup is a column of the left-joined group, so this condition also leaves out
    // products without a group.
    if (!b.supergrupo.isEmpty())
        usarTexto(c, slot::Supergrupo, QStringLiteral("Cad_Grupos.SuperGrupo = ?"), {b.supergrupo});
    if (b.somenteTabela) usarTexto(c, slot::Tabela, QStringLiteral("Cad_Produtos.Tabela = 'T'"), {});
    if (b.grupo) usarTexto(c, slot::Grupo, QStringLiteral("Cad_Produtos.Grupo = ?"), {*b.grupo});
    if (b.fornecedor) usarTexto(c, slot::Fornecedor, QStringLiteral("Cad_Produtos.Codigo = ?"), {*b.fornecedor});
    if (b.similares.ativo) {
        if (porTabela)
            usarTexto(c, slot::Similar, QStringLiteral("ProdutosSimilares.Produto = ?"), {b.similares.produto});
        else
            usarTexto(c, slot::Similar, QStringLiteral("Cad_Produtos.Referencia = ?"), {b.similares.referencia});
    }

    // The orders other than by product end in Produto, so rows with equal descriptions, references
    // or bar codes keep a fixed order between runs.
    c.ordem(QStringLiteral("Descricao"), QStringLiteral("Cad_Produtos.Descricao, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Produto"), QStringLiteral("Cad_Produtos.Produto"))
        .ordem(QStringLiteral("Referencia"), QStringLiteral("Cad_Produtos.Referencia, Cad_Produtos.Produto"))
        .ordem(QStringLiteral("CodigoBarras"), QStringLiteral("Cad_Produtos.CodigoBarras, Cad_Produtos.Produto"));
    // Indexed by the numeric value of b.ordem, so the entries must stay in the order of that enum,
    // and each name must be one registered just above.
    static const char* const ordens[] = {"Descricao", "Produto", "Referencia", "CodigoBarras"};
    c.ordenar(QLatin1String(ordens[int(b.ordem)]));
    return c;
}

// EXISTS lets the database stop at the first link. Each backend needs its own form: Firebird
// requires a FROM, and RDB$DATABASE is its one-row table.
bool HaProdutosSimilares(db::Database& banco)
{
    QString sql;
    switch (banco.backend()) {
    case db::Backend::SQLite: sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM ProdutosSimilares)"); break;
    case db::Backend::Firebird:
        sql = QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM ProdutosSimilares)");
        break;
    case db::Backend::ODBC:
        sql = QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM ProdutosSimilares) THEN 1 ELSE 0 END");
        break;
    }
    db::sql::Statement q = db::sql::exec(banco, sql);
    const bool linha = q->next();
    db::sql::checkFetch(*q);
    // Firebird returns no row when the table is empty, while the other two return a row holding 0;
    // both cases come out as false.
    return linha && q->value(0).toInt() == 1;
}

// The reservation's sign does not matter: stock 10 with 3 or -3 reserved leaves 7.
double EstoqueTela::saldo() const { return estoque - std::abs(reservas); }

// Merges two sources into one entry per product: the balances, then the reserved quantities. A
// product found in neither is missing from the result, and one found in only one keeps the other
// figure's initial value.
QHash<QString, EstoqueTela> EstoquesTela(db::Database& banco, const QStringList& produtos)
{
    QHash<QString, EstoqueTela> r;
    if (produtos.isEmpty()) return r;
    const QHash<QString, estoque::Saldo> saldos = estoque::SaldosProdutos(banco, produtos);
    for (auto i = saldos.cbegin(); i != saldos.cend(); ++i) r[i.key()].estoque = i.value().quantidade;
    // Reservations: open order lines below zero, purchase entries apart.
    const QString produto = banco.backend() == db::Backend::Firebird ? QStringLiteral("COALESCE(Produto, '')")
                                                                      : QStringLiteral("Produto");
    // Limits the bound values in one statement: 1200 products go in parts of 500, 500 and 200. A
    // product listed twice is harmless, since its sum is assigned and not added.
    constexpr int kParte = 500;
    for (qsizetype inicio = 0; inicio < produtos.size(); inicio += kParte) {
        const QStringList parte = produtos.mid(inicio, kParte);
        QVariantList valores;
        QStringList marcas;
        for (const QString& p : parte) {
            valores << p;
            marcas << QStringLiteral("?");
        }
        // Appended after the codes because its mark comes after the IN list.
        valores << estoque::tipo::Entrada;
        // Order lines below zero are turned positive before they are stored: -2 and -3 give 5
        // reserved.
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT %1, SUM(Quantidade * (-1)) FROM MovimentoPedidos "
                           "WHERE Produto IN (%2) AND Cancelado = 'F' AND Quantidade < 0 AND Tipo <> ? GROUP BY %1")
                .arg(produto, marcas.join(u", ")),
            valores);
        while (q->next()) r[q->value(0).toString()].reservas = q->value(1).toDouble();
        db::sql::checkFetch(*q);
    }
    return r;
}

// Items A with quantity 2 and B with 1 give "|A|2|B|1|"; no items give an empty string.
QString TextoMultiplo(const QList<ui::ItemEscolhido>& itens)
{
    if (itens.isEmpty()) return {};
    QString t = QStringLiteral("|");
    for (const ui::ItemEscolhido& i : itens) t += i.codigo + u'|' + i.quantidade + u'|';
    return t;
}

// A single choice stays a bare code, so the leading bar is what marks a multiple one.
QString TextoEscolhido(const ui::Escolha& e) { return e.itens.isEmpty() ? e.codigo : TextoMultiplo(e.itens); }

// Drops the sign, as formula lines can hold negative quantities.
QString QuantidadeFormula(double quantidade)
{
    return formato::FloatToStr(std::abs(quantidade));
}

// Materials are the formula lines below zero, returned as positive amounts: -0.5 comes back as
// 0.5. If the product heads several formulas, the lines of all of them are returned, grouped by
// formula key.
QList<QPair<QString, double>> MateriasPrimas(db::Database& banco, const QString& produto)
{
    QList<QPair<QString, double>> r;
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT FormulacaoConfig.Produto, FormulacaoConfig.Quantidade FROM FormulacaoConfig "
                       "INNER JOIN Transformacao ON FormulacaoConfig.Chave = Transformacao.Transformacao "
                       "WHERE FormulacaoConfig.Quantidade < 0 AND Transformacao.Produto = ? "
                       "ORDER BY FormulacaoConfig.Chave, FormulacaoConfig.Chave2"),
        {produto});
    while (q->next()) r.append({q->value(0).toString(), std::abs(q->value(1).toDouble())});
    db::sql::checkFetch(*q);
    return r;
}

// Copies the product row and then its formula lines, and returns the new product's code.
// `produtos` must be a dataset that can take an insert; it stays on the new row on success and is
// reopened on failure, with the error passed on.
QString ClonarProduto(db::Table& produtos, const QString& origem, const QString& descricao, const QString& manipulacao)
{
    db::Database& banco = produtos.database();
    // Read through a query of its own, because the insert moves `produtos` off whatever row it was
    // on.
    db::Query fonte(banco, QStringLiteral("SELECT * FROM Cad_Produtos WHERE Produto = :Produto"));
    fonte.ParamByName(QStringLiteral("Produto"), origem);
    // Money columns read as declared, so a copied price keeps its cents.
    if (const db::TableDef* def = db::Schema::find(QStringLiteral("Cad_Produtos")))
        for (const db::ColumnDef& col : def->columns())
            if (col.type == db::FieldType::Money) fonte.SetFieldType(col.name, col.type);
    fonte.Open();
    if (fonte.IsEmpty()) throw db::Error(QStringLiteral("O produto %1 não foi encontrado.").arg(origem));

    QString novo;
    try {
        // An exception destroys `t` before the catch block runs, so the uncommitted work is
        // already undone when the table is reopened there.
        db::Transaction t(banco);
        MarcarAlteracaoInterna(true);
        produtos.Insert();
        produtos.FieldByName(QStringLiteral("Descricao")).SetAsString(descricao);
        // The new row must not take over the source's key or reference, and its description comes
        // from the caller. Names are compared in capitals, so the case the backend reports does
        // not matter.
        static const QStringList fora = {QStringLiteral("PRODUTO"), QStringLiteral("REFERENCIA"),
                                         QStringLiteral("DESCRICAO")};
        for (int i = 0; i < fonte.FieldCount(); ++i) {
            db::Field& f = fonte.Fields(i);
            // Only stored columns are copied; calculated or looked-up fields have no value of
            // their own to carry over.
            if (f.FieldKind() != db::Field::Kind::Data || fora.contains(f.FieldName().toUpper())) continue;
            db::Field* destino = produtos.FindField(f.FieldName());
            if (!destino || destino->FieldKind() != db::Field::Kind::Data) continue;
            // A column the row cannot take is left out, as the copy by
            // name always did.
            try {
                destino->SetValue(f.Value());
            } catch (const db::Error&) {
            }
        }
        MarcarAlteracaoInterna(true);
        if (!produtos.Post()) throw db::Error(QStringLiteral("O produto clonado não pôde ser gravado."));
        // The code was not set above, so it is read only once the post has gone through.
        novo = produtos.FieldByName(QStringLiteral("Produto")).AsString();

        // The source's formula lines, copied under a head of the new product.
        // (Statements end before the transaction does: it frees them.)
        QList<QVariantList> copias;
        {
            db::sql::Statement linhas = db::sql::exec(
            banco,
            QStringLiteral("SELECT FormulacaoConfig.Produto, FormulacaoConfig.Quantidade, FormulacaoConfig.ENSA, "
                           "FormulacaoConfig.Percentual FROM FormulacaoConfig "
                           "INNER JOIN Transformacao ON FormulacaoConfig.Chave = Transformacao.Transformacao "
                           "WHERE Transformacao.Produto = ? ORDER BY FormulacaoConfig.Chave, FormulacaoConfig.Chave2"),
            {origem});
            while (linhas->next())
                copias.append({linhas->value(0), linhas->value(1), linhas->value(2), linhas->value(3)});
            db::sql::checkFetch(*linhas);
        }
        if (!copias.isEmpty()) {
            // A key is taken only when there are lines to copy. All of them go under this single
            // head, even if the source had several.
            const QString chave = core::ProximaChaveFormula(banco);
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Transformacao (Transformacao, Produto, Manipulacao) VALUES (?, ?, ?)"),
                          {chave, novo, manipulacao});
            for (QVariantList v : copias) {
                // `v` is a copy of the collected row. Putting the key in front gives key, product,
                // quantity, ENSA and percentage, the order of the INSERT's columns.
                v.prepend(chave);
                db::sql::exec(banco,
                              QStringLiteral("INSERT INTO FormulacaoConfig (Chave, Produto, Quantidade, ENSA, Percentual) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              v);
            }
        }
        t.commit();
    } catch (...) {
        // The mark is cleared on both ways out, here and after success, so later changes by the
        // user are not taken as internal.
        MarcarAlteracaoInterna(false);
        // The row the dataset posted was rolled back with the rest.
        if (produtos.state() != db::State::Browse) produtos.Cancel();
        produtos.Close();
        produtos.Open();
        // Passes the original error on to the caller after the clean-up.
        throw;
    }
    MarcarAlteracaoInterna(false);
    return novo;
}

}
