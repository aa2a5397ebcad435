/*
 * Turns a button index into a price list: AbrirListaPrecos asks the questions, then previews a
 * report or saves a Word document and opens it. For a report, LinhasLista queries the products,
 * adds their stock and fills a memory dataset; CriarLista then picks the columns and
 * LayoutListaPrecos places them on the page. The report reads that dataset while it prints, so the
 * dataset has to outlive it. The Word lists take their own route through MontarDocumentoWord,
 * which queries the products itself and returns tabbed paragraphs. Grouped output on both routes
 * relies on the query sorting by group description first.
 */
#include "registrations/ListasPrecos.h"
#include "registrations/Arredondamentos.h"
#include "registrations/ListagensCadastros.h"
#include "registrations/RegrasProdutos.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/RelatorioParametros.h"
#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/report/DatasetSource.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "platform/word/DocumentoWord.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <cmath>

namespace registrations {

std::function<void(const QString&)> AbrirDocumentoWord = [](const QString& arquivo) {
    // fromLocalFile turns the plain path into a file URL, so a drive letter is not taken for a URL
    // scheme.
    QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
};

namespace {

// One column to read. The same nome goes into the SELECT and names the dataset field, and the
// position in kColunasLista is also the position of the value in the query row, so both sides
// change together when an entry moves.
struct ColunaLeituraLista {
    const char* nome;
    db::FieldType tipo;
    int tamanho;
};

// Columns every list reads; the first block from Cad_Produtos.
const ColunaLeituraLista kColunasLista[] = {
    {"Produto", db::FieldType::Text, 30},      {"Descricao", db::FieldType::Text, 255},
    {"Grupo", db::FieldType::Text, 4},         {"Preco_Tabela", db::FieldType::Money, 0},
    {"Grosso", db::FieldType::Money, 0},       {"Custo", db::FieldType::Money, 0},
    {"Margem", db::FieldType::Float, 0},       {"QtdVolumes", db::FieldType::Float, 0},
    {"Unidade", db::FieldType::Text, 10},      {"Embalagem", db::FieldType::Text, 100},
    {"Servico", db::FieldType::Text, 1},       {"Aplicacao", db::FieldType::Text, 255},
    {"Referencia", db::FieldType::Text, 100},
};

// A stock this close to zero counts as zero: "simples I" keeps its older,
// coarser threshold.
double limiteZeradoLista(ListaPrecos l) { return l == ListaPrecos::SimplesI ? 0.009 : 0.0009; }

// Tells CondicoesSelecao which parts of the window's selection may become conditions. Total leaves
// out ParteTipo; Continua takes ParteIntervalo in place of ParteTipo and ParteFornecedor.
int partesLista(ListaPrecos l)
{
    switch (l) {
    case ListaPrecos::Total: return ParteGrupo | ParteFornecedor;
    case ListaPrecos::Continua: return ParteGrupo | ParteIntervalo;
    default: return ParteTipo | ParteGrupo | ParteFornecedor;
    }
}

// Conditions a list has whatever the user selected; LinhasLista adds those of the selection after
// them. Only the two simple lists demand Inativo = F, so the other lists do not filter on that
// column.
QList<db::Condition> baseLista(ListaPrecos l)
{
    QList<db::Condition> c = {db::Condition{QStringLiteral("Tabela"), db::Op::Eq, QStringLiteral("T")}};
    if (l == ListaPrecos::SimplesI || l == ListaPrecos::SimplesII)
        c << db::Condition{QStringLiteral("Inativo"), db::Op::Eq, QStringLiteral("F")};
    if (l == ListaPrecos::Promocao) c << db::Condition{QStringLiteral("Promocao"), db::Op::Eq, QStringLiteral("T")};
    return c;
}

// The four lists that fall to the default are the ones CriarLista prints with group headers. They
// must sort by group description first, or the rows of one group would be scattered and its header
// would repeat. Promocao sorts by description even when porDescricao is false.
QString ordemLista(ListaPrecos l, bool porDescricao)
{
    const QString campo = porDescricao ? QStringLiteral("Cad_Produtos.Descricao") : QStringLiteral("Cad_Produtos.Produto");
    switch (l) {
    case ListaPrecos::Continua: return campo;
    case ListaPrecos::Promocao: return QStringLiteral("Cad_Produtos.Descricao");
    default: return QStringLiteral("Cad_Grupos.Descricao, ") + campo;
    }
}

// A list of a few products asks for their stock; a long one sums the whole table once.
QHash<QString, estoque::Saldo> saldosLista(db::Database& banco, const QStringList& codigos)
{
    // Exactly 2000 codes still go the product by product way; 2001 is the first count that sums
    // the whole table.
    return codigos.size() > 2000 ? estoque::SaldosTodosProdutos(banco) : estoque::SaldosProdutos(banco, codigos);
}

// Negative stock counts as stock too. A quantity of 0.005 is zero for SimplesI (limit 0.009) but
// is stock for SimplesII and Completa (limit 0.0009).
bool temEstoqueLista(double estoque, double limite) { return estoque > limite || estoque < -limite; }

QVariant campoLista(const report::Report& r, const char* nome) { return r.field(QString::fromLatin1(nome)); }
// Money fields that arrive as Currency are used as they are, which avoids a detour through double;
// other values are converted from their number.
Currency moedaLista(const report::Report& r, const char* nome)
{
    const QVariant v = campoLista(r, nome);
    return v.canConvert<Currency>() ? v.value<Currency>() : Currency::fromDouble(v.toDouble());
}

// One printed column. valor is called with the report while a row prints and reads the current row
// through it. A width of 0 takes the whole remainder, so a list should have just one such column.
struct ColunaImpressaLista {
    QString titulo;
    double largura;   // mm; 0: what is left
    std::function<QVariant(const report::Report&)> valor;
    QString mascara;
    bool direita = false;
};

QString validadeLista(const CabecalhoListas& c)
{
    return QStringLiteral("Validade: %1 - %2").arg(formato::DataBR(c.inicio.date()), formato::DataBR(c.final.date()));
}

}

// The position is the index AbrirListaPrecos receives: 0 to 5 match the values of ListaPrecos, 6
// is the product register, 7 and 8 are the Word models. A new caption in the middle would shift
// these meanings.
const QStringList& BotoesListasPrecos()
{
    static const QStringList b = {
        QStringLiteral("Tabela de preços simples I"),      QStringLiteral("Tabela de preços simples II"),
        QStringLiteral("Tabela de preços completa"),       QStringLiteral("Tabela de preços total"),
        QStringLiteral("Tabela contínua"),                 QStringLiteral("Tabela de produtos em promoção"),
        QStringLiteral("Cadastro de produtos"),            QStringLiteral("Exportar para Microsoft Word Mod I"),
        QStringLiteral("Exportar para Microsoft Word Mod II"),
    };
    return b;
}

CabecalhoListas LerCabecalhoListas(db::Dataset& t)
{
    CabecalhoListas c;
    // Without an open row the header stays blank. The complete list then has no titled price
    // columns, because it prints a price only under a title.
    if (!t.Active() || t.IsEmpty()) return c;
    for (int n = 1; n <= 6; ++n) {
        // The table counts from 1 and the arrays from 0, so Titulo1 lands in titulos[0] and
        // Titulo6 in titulos[5].
        c.titulos[size_t(n - 1)] = t.FieldByName(QStringLiteral("Titulo%1").arg(n)).AsString();
        const db::Field& p = t.FieldByName(QStringLiteral("Percentual%1").arg(n));
        // A null percentage stays without a value here, which keeps it apart from a stored 0;
        // CriarLista later reads it as 0.
        if (!p.IsNull()) c.percentuais[size_t(n - 1)] = p.AsFloat();
    }
    c.inicio = t.FieldByName(QStringLiteral("Inicio")).AsDateTime();
    c.final = t.FieldByName(QStringLiteral("Final")).AsDateTime();
    return c;
}

std::unique_ptr<db::MemoryDataset> LinhasLista(db::Database& banco, ListaPrecos lista, const SelecaoTabela& s,
                                               const OpcoesLista& o)
{
    auto m = std::make_unique<db::MemoryDataset>();
    for (const auto& c : kColunasLista) m->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    // These three fields come after the ones of kColunasLista. DescricaoGrupo has to be the first
    // of them, since the copy loop below fills it by position.
    m->AddField(QStringLiteral("DescricaoGrupo"), db::FieldType::Text, 50);
    m->AddField(QStringLiteral("Estoque"), db::FieldType::Float);
    m->AddField(QStringLiteral("Volumes"), db::FieldType::Float);
    m->CreateDataSet();

    QStringList colunas;
    for (const auto& c : kColunasLista) colunas << QStringLiteral("Cad_Produtos.") + QString::fromLatin1(c.nome);
    colunas << QStringLiteral("Cad_Grupos.Descricao DescricaoGrupo");
    QList<db::Condition> cond = baseLista(lista);
    cond << CondicoesSelecao(s, partesLista(lista));
    QVariantList valores;
    // With a LEFT JOIN, SimplesI and Continua keep products whose group has no record in
    // Cad_Grupos, and their group description is null. The INNER JOIN of the other lists drops
    // such products.
    const bool semGrupoAinda = lista == ListaPrecos::SimplesI || lista == ListaPrecos::Continua;
    // SqlCondicoes collects the bind values in valores while it writes the WHERE text, so this
    // string has to be built before the query runs. The four texts go into a single arg call,
    // which replaces all markers in one pass and leaves a percent sign inside an inserted text
    // alone.
    const QString texto = QStringLiteral("SELECT %1 FROM Cad_Produtos %2 JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo "
                                         "WHERE %3 ORDER BY %4")
                              .arg(colunas.join(QStringLiteral(", ")),
                                   semGrupoAinda ? QStringLiteral("LEFT") : QStringLiteral("INNER"),
                                   SqlCondicoes(banco.backend(), cond, valores), ordemLista(lista, s.porDescricao));
    // A row as read: the values of kColunasLista in order, then the group description. Rows are
    // held here first because the stock sums need the full list of codes before any row can be
    // kept or dropped.
    struct Lida {
        QVariantList v;
    };
    std::vector<Lida> lidas;
    QStringList codigos;
    {
        // The query lives only in this block, so it is closed before the stock sums run on the
        // same database.
        auto q = db::sql::exec(banco, texto, valores);
        const int n = int(std::size(kColunasLista));
        while (q->next()) {
            Lida l;
            for (int i = 0; i < n; ++i) l.v << db::sql::fromDb(banco.backend(), kColunasLista[i].tipo, q->value(i));
            // The group description is the last selected column, at index n. As a string, a null
            // from the LEFT JOIN becomes an empty text.
            l.v << q->value(n).toString();
            codigos << l.v[0].toString();
            lidas.push_back(std::move(l));
        }
        // The loop ends in the same way after the last row and on a failed fetch, so the query is
        // checked here before the rows are taken as complete.
        db::sql::checkFetch(*q);
    }
    const QHash<QString, estoque::Saldo> saldos = saldosLista(banco, codigos);
    // Only these three lists can leave out products without stock. Total, Continua and Promocao
    // keep every selected product, whatever mostrarZerado says. AbrirListaPrecos asks its question
    // for the same three, so the two conditions belong together.
    const bool perguntaZerado = lista == ListaPrecos::SimplesI || lista == ListaPrecos::SimplesII || lista == ListaPrecos::Completa;
    const double limite = limiteZeradoLista(lista);
    const int n = int(std::size(kColunasLista));
    for (const Lida& l : lidas) {
        // A code without an entry in the hash gets a default Saldo instead of failing.
        const estoque::Saldo saldo = saldos.value(l.v[0].toString());
        if (perguntaZerado && !o.mostrarZerado && !temEstoqueLista(saldo.quantidade, limite)) continue;
        m->Append();
        // The loop runs to n inclusive: index n is DescricaoGrupo, added right after the n table
        // columns. Estoque and Volumes come from the sums and are set by name.
        for (int i = 0; i <= n; ++i) m->Fields(i).SetValue(l.v[i]);
        m->FieldByName(QStringLiteral("Estoque")).SetAsFloat(saldo.quantidade);
        m->FieldByName(QStringLiteral("Volumes")).SetAsFloat(saldo.volumes);
        m->Post();
    }
    // Appending leaves the cursor on the last row; the report has to start from the first.
    m->First();
    return m;
}

namespace {

// The shared layout of the six reports. It owns the data source but only refers to the rows, and
// montar is called once to build the bands from a list of columns.
class LayoutListaPrecos : public report::Report {
public:
    LayoutListaPrecos(db::MemoryDataset& linhas) : m_fonte(linhas) { setDataSource(&m_fonte); }

    // Places the columns from left to right, first as titles, then as row expressions. colunas is
    // taken by value because the zero widths are filled in here.
    void montar(const QString& titulo, const report::DadosEmpresa& empresa, const QString& subtitulo, bool agrupar,
                QList<ColunaImpressaLista> colunas)
    {
        this->title = titulo;
        // The page comes first, since contentWidth() below depends on its size and margins.
        setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
        report::cabecalhoEmpresa(*this, empresa, titulo);
        const double w = contentWidth();
        double fixas = 0;
        // The flexible column adds 0 to the sum and then gets the rest, at least 20 mm. In
        // SimplesI the fixed columns add up to 25 + 22 + 22 + 18 + 22 + 20 = 129 mm, so the
        // description gets the content width less 129.
        for (const auto& c : colunas) fixas += c.largura;
        for (auto& c : colunas)
            if (c.largura == 0) c.largura = std::max(20.0, w - fixas);
        report::Band& cab = columnHeader();
        // topo is where the column titles start. Without a subtitle it stays 0.5 and the band is
        // 6.5 high; with one it moves to 5.5 and the band grows to 11.5.
        double topo = 0.5;
        if (!subtitulo.isEmpty()) {
            cab.label(0, topo, w, 4.5, subtitulo).font = report::fontePadrao(8, true);
            topo += 5;
        }
        cab.height = topo + 6;
        // A text column right after a figure starts a little in, so that the
        // figure and the text ("17,00" and "UN") never run together.
        constexpr double kRecuo = 2.5;
        const auto recuo = [&colunas](qsizetype i) {
            return i > 0 && colunas[i - 1].direita && !colunas[i].direita ? kRecuo : 0.0;
        };
        double x = 0;
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            const auto& c = colunas[i];
            // The 1 mm taken off the width keeps a gap before the next column. The indent is taken
            // off as well, so the right edge stays put: an 18 mm text column after a figure starts
            // 2.5 in and is 14.5 wide.
            report::Text& t = cab.label(x + recuo(i), topo, c.largura - 1 - recuo(i), 4.5, c.titulo);
            t.font = report::fontePadrao(8, true);
            if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
            x += c.largura;
        }
        cab.line(0, topo + 5, w);
        if (agrupar) {
            // The group breaks when DescricaoGrupo changes from one row to the next, so it counts
            // on the order from ordemLista. Groups that share a description and follow each other
            // print as one.
            report::Group& g = addGroup(QStringLiteral("DescricaoGrupo"));
            g.header.height = 6;
            g.header.label(0, 1, 12, 4.5, QStringLiteral("Grupo:")).font = report::fontePadrao(8, true);
            g.header.field(13, 1, 120, 4.5, QStringLiteral("DescricaoGrupo")).font = report::fontePadrao(8, true);
        }
        detail().height = 4.5;
        x = 0;
        // Uses the same x, indent and width as the title loop, so values stand under their titles.
        // Change both loops together.
        for (qsizetype i = 0; i < colunas.size(); ++i) {
            const auto& c = colunas[i];
            // The function is copied because colunas is gone when montar returns, while the
            // expression runs later, during printing. It also holds this, so the report must stay
            // at its address; CriarLista keeps it on the heap.
            const auto valor = c.valor;
            report::Text& t = detail().expression(x + recuo(i), 0, c.largura - 1 - recuo(i), 4.5,
                                                  [this, valor] { return valor(*this); }, c.mascara);
            if (c.direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
            x += c.largura;
        }
    }

private:
    report::DatasetSource m_fonte;
};

// Only the pointer is captured, not the text, so nome must be a string literal or something else
// that outlives the report.
std::function<QVariant(const report::Report&)> campoImpresso(const char* nome)
{
    return [nome](const report::Report& r) { return campoLista(r, nome); };
}

}

std::unique_ptr<report::Report> CriarLista(ListaPrecos lista, db::MemoryDataset& linhas, const ContextoListas& ctx,
                                           const OpcoesLista& o, const report::DadosEmpresa& empresa)
{
    auto r = std::make_unique<LayoutListaPrecos>(linhas);
    const QString din = QStringLiteral("#,##0.00");
    // Computes the ideal price from the cost and margin of the row being printed; it is not a
    // stored column. SimplesII, Total and Continua share it.
    const auto ideal = [](const report::Report& rr) {
        return QVariant::fromValue(PrecoIdeal(moedaLista(rr, "Custo"), Exact::fromDouble(campoLista(rr, "Margem").toDouble())));
    };
    QList<ColunaImpressaLista> c;
    switch (lista) {
    case ListaPrecos::SimplesI:
        // Profile 85 changes only the title of the packaging column; the field printed is
        // Embalagem either way.
        c = {{QStringLiteral("Código"), 25, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Preço especial"), 22, campoImpresso("Grosso"), din, true},
             {QStringLiteral("Preço normal"), 22, campoImpresso("Preco_Tabela"), din, true},
             {QStringLiteral("Unidade"), 18, campoImpresso("Unidade"), {}},
             {perfil::Ativo(85) ? QStringLiteral("Numeração") : QStringLiteral("Embalagem"), 22, campoImpresso("Embalagem"), {}},
             {QStringLiteral("$ Unitário"), 20,
              [](const report::Report& rr) {
                  // Table price per volume: 12,00 with 4 volumes gives 3,00. A QtdVolumes of zero
                  // or less prints a zero amount, which avoids the division.
                  const Exact vol = Exact::fromDouble(campoLista(rr, "QtdVolumes").toDouble());
                  return QVariant::fromValue(vol > Exact()
                                                 ? moedaLista(rr, "Preco_Tabela").dividedBy(vol, arredondamento::UnitarioImpresso)
                                                 : Currency());
              },
              din, true}};
        r->montar(QStringLiteral("Tabela de preços simples I"), empresa, {}, true, c);
        break;
    case ListaPrecos::SimplesII:
        c = {{QStringLiteral("Código"), 22, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Embalagem"), 20, campoImpresso("Embalagem"), {}},
             {QStringLiteral("Estoque"), 20,
              [](const report::Report& rr) -> QVariant {
                  // A service shows dashes where its stock would be. Since the function may return
                  // text, it formats the figure itself and the column has no mask.
                  if (campoLista(rr, "Servico").toString() == u"T") return QStringLiteral("----");
                  return formato::FormatFloat(QStringLiteral("#,##0.000 "), campoLista(rr, "Estoque").toDouble());
              },
              {}, true},
             {QStringLiteral("Preço ideal"), 22, ideal, QStringLiteral("R$ #,##0.00 "), true},
             {QStringLiteral("$ Normal"), 18, campoImpresso("Preco_Tabela"), din, true},
             {QStringLiteral("$ Especial"), 18, campoImpresso("Grosso"), din, true},
             {QStringLiteral("Vol."), 12, campoImpresso("Volumes"), QStringLiteral("#,##0"), true}};
        r->montar(QStringLiteral("Tabela de preços simples II"), empresa, {}, true, c);
        break;
    case ListaPrecos::Completa: {
        c = {{QStringLiteral("Código"), 20, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Un."), 10, campoImpresso("Unidade"), {}}};
        if (o.mostrarEstoque)
            c << ColunaImpressaLista{QStringLiteral("Estoque"), 18, campoImpresso("Estoque"), QStringLiteral("#,##0.000 "), true};
        const auto& cab = ctx.cabecalho;
        // Chooses the field the percentages apply to. The lambda below copies this pointer, which
        // stays valid because both names are literals.
        const char* base = o.precoEspecial ? "Grosso" : "Preco_Tabela";
        for (int n = 0; n < 6; ++n) {
            // When the fifth title is blank but the fourth is filled, the packaging column takes
            // the fifth place. With both blank the test fails and the place is simply skipped.
            if (n == 4 && cab.titulos[4].isEmpty() && !cab.titulos[3].isEmpty()) {
                c << ColunaImpressaLista{QStringLiteral("Embalagem"), 24, campoImpresso("Embalagem"), {}};
                continue;
            }
            // A price column prints only under a title.
            if (cab.titulos[size_t(n)].isEmpty()) continue;
            // The percentage is copied into the lambda, so each column keeps its own when the rows
            // print after this loop has ended.
            const Exact perc = Exact::fromDouble(cab.percentuais[size_t(n)].value_or(0));
            c << ColunaImpressaLista{cab.titulos[size_t(n)], 17,
                                     [base, perc](const report::Report& rr) {
                                         return QVariant::fromValue(PrecoComPercentual(moedaLista(rr, base), perc));
                                     },
                                     din, true};
        }
        r->montar(o.precoEspecial ? QStringLiteral("Tabela de preços completa (especial)")
                                  : QStringLiteral("Tabela de preços completa (normal)"),
                  empresa, validadeLista(ctx.cabecalho), true, c);
        break;
    }
    case ListaPrecos::Total:
        c = {{QStringLiteral("Código"), 22, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Custo"), 20, campoImpresso("Custo"), din, true},
             {QStringLiteral("Margem"), 14, campoImpresso("Margem"), din, true},
             {QStringLiteral("Preço"), 20, campoImpresso("Preco_Tabela"), din, true},
             {QStringLiteral("Estoque"), 18, campoImpresso("Estoque"), QStringLiteral("#,##0.###"), true},
             {QStringLiteral("$ Ideal"), 20, ideal, din, true}};
        r->montar(QStringLiteral("Tabela de preços total"), empresa, validadeLista(ctx.cabecalho), true, c);
        break;
    case ListaPrecos::Continua:
        c = {{QStringLiteral("Código"), 20, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Custo"), 20, campoImpresso("Custo"), QStringLiteral("R$ #,##0.00 "), true},
             {QStringLiteral("Margem"), 13, campoImpresso("Margem"), QStringLiteral("00.00 "), true},
             {QStringLiteral("Estoque"), 16, campoImpresso("Estoque"), QStringLiteral("#,##0.###"), true},
             {QStringLiteral("Preço"), 18, campoImpresso("Preco_Tabela"), din, true},
             {QStringLiteral("Preço ideal"), 18, ideal, din, true},
             {QStringLiteral("$ especial"), 18, campoImpresso("Grosso"), din, true}};
        r->montar(QStringLiteral("Tabela de preços contínua"), empresa, {}, false, c);
        break;
    case ListaPrecos::Promocao:
        c = {{QStringLiteral("Código"), 25, campoImpresso("Produto"), {}},
             {QStringLiteral("Descrição"), 0, campoImpresso("Descricao"), {}},
             {QStringLiteral("Preço especial"), 24, campoImpresso("Grosso"), din, true},
             {QStringLiteral("Unidade"), 18, campoImpresso("Unidade"), {}},
             {QStringLiteral("Embalagem"), 30, campoImpresso("Embalagem"), {}}};
        r->montar(QStringLiteral("Tabela de preços (promoção)"), empresa, {}, false, c);
        break;
    }
    return r;
}

// ---- Word lists

DocumentoLista MontarDocumentoWord(db::Database& banco, ModeloWord m, const SelecaoTabela& s, bool mostrarZerado,
                                   bool mostrarPreco, const QString& razaoSocial)
{
    DocumentoLista doc;
    // ModI writes five pieces a line: code, description, application, price or reference, stock.
    // ModII writes up to three pairs of code and price, hence six.
    doc.colunas = m == ModeloWord::ModI ? 5 : 6;
    doc.paragrafos << qMakePair(QStringLiteral("Tabela de preços - ") + razaoSocial, 14.0);

    QList<db::Condition> cond = {db::Condition{QStringLiteral("Tabela"), db::Op::Eq, QStringLiteral("T")}};
    cond << CondicoesSelecao(s, ParteTipo | ParteGrupo | ParteFornecedor);
    QVariantList valores;
    const QString texto =
        QStringLiteral("SELECT Cad_Grupos.Descricao DescricaoGrupo, Cad_Produtos.Produto, Cad_Produtos.Descricao, "
                       "Cad_Produtos.Aplicacao, Cad_Produtos.Preco_Tabela, Cad_Produtos.Referencia "
                       "FROM Cad_Produtos INNER JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo "
                       "WHERE %1 ORDER BY Cad_Grupos.Descricao, Cad_Produtos.Produto")
            .arg(SqlCondicoes(banco.backend(), cond, valores));
    struct LinhaWord {
        QString grupo, produto, descricao, aplicacao, referencia;
        Currency preco;
    };
    // As in LinhasLista, the rows are read in full first, since the stock sums need the codes.
    QList<LinhaWord> linhas;
    QStringList codigos;
    {
        auto q = db::sql::exec(banco, texto, valores);
        while (q->next()) {
            // The initializers follow the order of the struct's members, not of the SELECT:
            // Referencia (5) comes before Preco_Tabela (4) because preco is the last member.
            // fromDb hands money over as a raw integer, which fromRaw takes without rounding.
            LinhaWord l{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                        q->value(5).toString(),
                        Currency::fromRaw(db::sql::fromDb(banco.backend(), db::FieldType::Money, q->value(4)).toLongLong())};
            codigos << l.produto;
            linhas << l;
        }
        db::sql::checkFetch(*q);
    }
    const auto saldos = saldosLista(banco, codigos);
    const auto moeda = [](Currency c) { return formato::Format(QStringLiteral("%m"), {QVariant::fromValue(c)}); };
    QString grupoAnterior;
    bool primeiro = true;
    // Writes a heading when the group changes. primeiro is needed because grupoAnterior starts
    // empty: a first group with an empty description would otherwise look already printed.
    const auto cabecalhoGrupo = [&](const QString& grupo) {
        if (!primeiro && grupo == grupoAnterior) return;
        primeiro = false;
        grupoAnterior = grupo;
        doc.paragrafos << qMakePair(QString(), 12.0) << qMakePair(QStringLiteral("Grupo = \t") + grupo, 12.0)
                       << qMakePair(QString(), 12.0);
    };
    // Loops by index because ModII moves i forward inside the body.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const LinhaWord& l = linhas[i];
        const double estoque = saldos.value(l.produto).quantidade;
        // Only an exact zero is left out here, without the tolerance of the reports. The test
        // comes before the heading, so a group whose products are all skipped gets no heading.
        if (!mostrarZerado && estoque == 0) continue;
        cabecalhoGrupo(l.grupo);
        if (m == ModeloWord::ModI) {
            doc.paragrafos << qMakePair(QStringList{l.produto, l.descricao, l.aplicacao,
                                                    mostrarPreco ? moeda(l.preco) : l.referencia,
                                                    formato::Format(QStringLiteral("%n"), {estoque})}
                                            .join(u'\t'),
                                        12.0);
        } else {
            // ModII prints the price whatever mostrarPreco says, and AbrirListaPrecos does not ask
            // about it.
            QString t = l.produto + u'\t' + moeda(l.preco);
            // Up to two more products of the same group on the line, whatever their stock.
            for (int k = 0; k < 2 && i + 1 < linhas.size() && linhas[i + 1].grupo == l.grupo; ++k) {
                // Moving i marks the product as printed, so the outer loop goes on after it. Seven
                // products in stock in one group give lines of 3, 3 and 1.
                ++i;
                t += u'\t' + linhas[i].produto + u'\t' + moeda(linhas[i].preco);
            }
            doc.paragrafos << qMakePair(t, 12.0);
        }
    }
    return doc;
}

QString ArquivoListaWord(ModeloWord m)
{
    // The path is made absolute because it is used twice, for saving and then for opening, and the
    // folder is the one current at the time of the call.
    return QDir::current().absoluteFilePath(m == ModeloWord::ModI ? QStringLiteral("Tabela de precos Mod I.docx")
                                                                  : QStringLiteral("Tabela de precos Mod II.docx"));
}

void AbrirListaPrecos(int indice, const ContextoListas& ctx, QWidget* pai)
{
    if (!ctx.banco) return;
    ui::ExecutarAcao([&] {
        if (indice == 6) {
            const bool zerado = ui::Confirmar(QStringLiteral("Mostrar estoque zerado"));
            // The register listing of the products the grid selects.
            SelecaoProdutosGrupo sel;
            sel.daTabela = true;
            sel.mostrarZerado = zerado;
            // In super group mode the selected group is not passed on, so the register listing is
            // not narrowed by it.
            if (ctx.selecao.grupoAtivo && !ctx.selecao.modoSuperGrupo) sel.grupo = ctx.selecao.grupo;
            if (ctx.selecao.fornecedorAtivo) sel.fornecedor = ctx.selecao.fornecedor;
            Listagem r;
            {
                // The wait cursor lasts only for this block: the listing is built under it and it
                // is gone before the preview opens. The blocks further down do the same.
                ui::CursorEspera espera;
                r = ListagemProdutosPorGrupo(*ctx.banco, core::DadosEmpresaRelatorio(*ctx.banco),
                                             ctx.selecao.porDescricao ? QStringLiteral("Descricao") : QStringLiteral("Produto"),
                                             sel);
            }
            core::MostrarPrevia(*r, pai);
            return;
        }
        const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(*ctx.banco);
        if (indice == 7 || indice == 8) {
            const ModeloWord m = indice == 7 ? ModeloWord::ModI : ModeloWord::ModII;
            const bool zerado = ui::Confirmar(QStringLiteral("Mostrar estoque zerado"));
            const bool preco = m == ModeloWord::ModI ? ui::Confirmar(QStringLiteral("Mostrar preço")) : true;
            DocumentoLista doc;
            {
                ui::CursorEspera espera;
                doc = MontarDocumentoWord(*ctx.banco, m, ctx.selecao, zerado, preco, empresa.RazaoSocial);
            }
            QList<word::Paragrafo> ps;
            for (const auto& p : doc.paragrafos) ps << word::Paragrafo{p.first, p.second};
            QString erro;
            const QString arquivo = ArquivoListaWord(m);
            // A failed save shows the error and stops here, so no document is opened.
            if (!word::SalvarTabela(arquivo, ps, doc.colunas, &erro)) {
                ui::ErroPadrao(erro);
                return;
            }
            AbrirDocumentoWord(arquivo);
            return;
        }
        // Indices 6, 7 and 8 have returned by now, so 0 to 5 are left and convert straight to
        // ListaPrecos.
        const auto lista = ListaPrecos(indice);
        OpcoesLista o;
        if (lista == ListaPrecos::SimplesI || lista == ListaPrecos::SimplesII || lista == ListaPrecos::Completa) {
            o.mostrarZerado = ui::Confirmar(QStringLiteral("Mostrar estoque zerado"));
        }
        if (lista == ListaPrecos::Completa) {
            o.precoEspecial = ui::Confirmar(QStringLiteral("Usar preço especial?"));
            // Without profile 244 the question is skipped and mostrarEstoque keeps its default of
            // true, so the stock column prints.
            if (perfil::Ativo(244)) o.mostrarEstoque = ui::Confirmar(QStringLiteral("Mostrar estoque?"));
        }
        // linhas is declared before r on purpose of order: locals are destroyed in reverse, so the
        // report goes first and the rows it reads outlive it.
        std::unique_ptr<db::MemoryDataset> linhas;
        std::unique_ptr<report::Report> r;
        {
            ui::CursorEspera espera;
            linhas = LinhasLista(*ctx.banco, lista, ctx.selecao, o);
            r = CriarLista(lista, *linhas, ctx, o, empresa);
            r->prepare();
        }
        r->preview(pai);
    });
}

}
