/*
 * Reads production orders, formulas and material requirements into plain structures and lays them
 * out as reports or as a text requisition. The Ler functions query the movements in one database
 * and take product data from another, through a cache. The report constructors copy those
 * structures into in-memory sources, one per section, under a main source with a single row; the
 * schedule instead uses its lines as the main source. The Imprimir functions join both halves and
 * pass the result to a callback or a port. Printing a result map also calls Bloquear on its order.
 */
#include "stock/ImpressosProducao.h"

#include "core/SaldoEstoque.h"

#include "core/Configuracao.h"
#include "core/RelatorioParametros.h"
#include "core/Rotinas.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "stock/Arredondamentos.h"
#include "stock/RegrasProducao.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHash>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using report::fontePadrao;

namespace {

// A NULL column becomes an empty text. Trimming matters because the results serve as lookup keys
// and are compared with exact values such as T and 2.
QString textoImpProd(const QVariant& v) { return v.toString().trimmed(); }
QDate dataImpProd(db::Database& banco, const QVariant& v)
{
    // Only the date part is kept. A converted value that holds no date and time gives an invalid
    // QDate, which diaImpProd prints as an empty text.
    return db::sql::fromDb(banco.backend(), db::FieldType::DateTime, v).toDateTime().date();
}
Currency moedaImpProd(db::Database& banco, const QVariant& v)
{
    // The converted value is a raw integer, which fromRaw takes over without a detour through
    // floating point. A null result gives a default Currency.
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}
QString diaImpProd(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Register data of one product, already trimmed and converted. An instance whose fields are all at
// their defaults stands for a product that has no row in Cad_Produtos.
struct CadastroImpProd {
    QString descricao, unidade, localizacao, referencia, aplicacao;
    Currency custo;
};

// The register rows of the products named, read once each.
class CadastrosImpProd {
public:
    explicit CadastrosImpProd(db::Database& cadastros) : m_banco(cadastros) {}
    // Answers from m_lidos when the product was asked for before, otherwise queries it and stores
    // the result. A product without a register row is stored as an empty entry too, so it is not
    // queried again. The reference points into the hash, and a later lookup may insert and move
    // entries, so callers have to copy what they need before they ask for another product.
    const CadastroImpProd& operator()(const QString& produto)
    {
        auto it = m_lidos.find(produto);
        if (it != m_lidos.end()) return *it;
        CadastroImpProd c;
        db::sql::Statement st = db::sql::exec(
            m_banco,
            QStringLiteral("SELECT Descricao, Unidade, Localizacao, Referencia, Aplicacao, Custo FROM Cad_Produtos "
                           "WHERE Produto = ?"),
            {produto});
        if (st->next()) {
            c.descricao = textoImpProd(st->value(0));
            c.unidade = textoImpProd(st->value(1));
            c.localizacao = textoImpProd(st->value(2));
            c.referencia = textoImpProd(st->value(3));
            c.aplicacao = textoImpProd(st->value(4));
            c.custo = moedaImpProd(m_banco, st->value(5));
        }
        return *m_lidos.insert(produto, c);
    }

private:
    db::Database& m_banco;
    // Keyed by the product code exactly as passed in. Entries are not refreshed, so one printout
    // keeps showing the data found at the first lookup even if the register changes meanwhile.
    QHash<QString, CadastroImpProd> m_lidos;
};

// A text of a sub-detail's source.
report::Text& campoImpProd(report::Band& b, const report::DataSource& fonte, double x, double w, const char* campo,
                           const char* mascara = nullptr, bool direita = false)
{
    report::Text& t = b.field(x, 0, w, 4.5, QLatin1String(campo), mascara ? QString::fromUtf8(mascara) : QString());
    // The text is tied to the section's own source, because the main source of these reports is
    // the single-row Ordem and not the list the section prints.
    t.source = &fonte;
    // A mask marks a numeric column, so it right-aligns the field even when direita is false.
    if (direita || mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

// Bold caption, used for headings and field names. The returned reference lets a caller go on
// styling the text, as secaoImpProd does to give the section title a larger font.
report::Text& rotuloImpProd(report::Band& b, double x, double y, double w, const QString& texto, bool direita = false)
{
    report::Text& t = b.label(x, y, w, 4.5, texto);
    t.font = fontePadrao(8, true);
    if (direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

// Counterpart of rotuloImpProd for figures: it is right-aligned unless told otherwise and leaves
// the font alone. Footers turn it bold through the returned reference.
report::Text& valorImpProd(report::Band& b, double x, double y, double w, const QString& texto, bool direita = true)
{
    report::Text& t = b.label(x, y, w, 4.5, texto);
    if (direita) t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

QString numeroImpProd(double v, const char* mascara) { return report::formatarValor(v, QString::fromUtf8(mascara)); }

// An exact figure as a printout shows it: rounded once to the most places
// its mask prints (cents for money).
QVariant figuraImpProd(const Exact& v, int casas = 2)
{
    // The rounding rule depends on the number of places asked for. Up to 4 places the figure stays
    // a Currency; with more, as in the 5 places of the raw material totals and the 6 of the
    // forecast cost, it is rounded as Exact and handed over as a double.
    const Arredondamento a = stock::arredondamento::ImpressoProducao(casas);
    if (casas <= 4) return QVariant::fromValue(v.toCurrency(a));
    return v.rounded(a).toDouble();
}

// One column of a section or of the schedule: left edge, width, heading, field name and number
// mask. A null mascara means a text column, printed as it is and left-aligned; a mask right-aligns
// both heading and values. The name in campo has to be one of those given to the source's
// constructor.
struct ColImpProd {
    double x, w;
    const char* titulo;
    const char* campo;
    const char* mascara;
};

// A section: its title, headings, the rows of `fonte` and, when given, the
// footer texts; three empty framed boxes after the columns when `caixas`.
report::SubDetail& secaoImpProd(report::Report& r, report::MemoryDataSource& fonte, const QString& titulo,
                                const QList<ColImpProd>& cols, bool caixas = false)
{
    // The texts keep the address of fonte, so it must live as long as the report; callers pass
    // members of the report itself. They also add the rows after this call, so nothing here may
    // depend on the rows already being there.
    report::SubDetail& s = r.addSubDetail(fonte);
    const double largura = r.contentWidth();
    s.header.height = 12;
    rotuloImpProd(s.header, 0, 1, largura, titulo).font = fontePadrao(9, true);
    for (const ColImpProd& c : cols) rotuloImpProd(s.header, c.x, 6, c.w, QString::fromUtf8(c.titulo), c.mascara != nullptr);
    s.header.line(0, 11, largura);
    // Rows with boxes are higher because a box starts at 0.3 and is 5 high, so it ends at 5.3. The
    // boxes start 36, 24 and 12 before the right edge and are 10 wide, which leaves a gap of 2
    // after each. Columns of such a section have to end before largura - 36.
    s.detail.height = caixas ? 6 : 4.5;
    for (const ColImpProd& c : cols) campoImpProd(s.detail, fonte, c.x, c.w, c.campo, c.mascara);
    if (caixas)
        for (int i = 0; i < 3; ++i) s.detail.box(largura - 36 + i * 12, 0.3, 10, 5);
    return s;
}

}

namespace producao {

// ------------------------------------------------------------ maps

Exact MapaProducao::Linha::margem() const
{
    // A line without cost returns a default Exact instead of dividing by zero. Otherwise the
    // margin is measured over the cost and not over the price: a price of 100 and a cost of 80
    // give 20 / 80 * 100 = 25.
    if (totalCusto().isZero()) return {};
    return (totalPreco() - totalCusto()) / totalCusto() * 100;
}

// Adds the costs that LerMapa stored with each labour line; nothing is worked out again from
// salary or minutes.
Currency MapaProducao::totalMaoDeObra() const
{
    Currency t;
    for (const auto& m : maoDeObra) t += m.custo;
    return t;
}

// LerMapa puts only negative quantities in materiasPrimas, so subtracting them gives a positive
// total: lines of -3 and -2 add up to 5.
double MapaProducao::totalSaida() const
{
    double t = 0;
    for (const auto& l : materiasPrimas) t -= l.quantidade;
    return t;
}

double MapaProducao::totalEntrada() const
{
    double t = 0;
    for (const auto& l : acabados) t += l.quantidade;
    return t;
}

// The field desconto of a finished line is taken as its planned quantity. The result is the
// deviation from the plan in percent, not the share achieved: 200 planned and 190 made give -10 /
// 200 * 100 = -5. Production exactly on plan gives 0, and so does a plan of zero, where the
// division is avoided.
double MapaProducao::rendimento() const
{
    double planejado = 0;
    for (const auto& l : acabados) planejado += l.desconto;
    if (planejado == 0) return 0;
    return (totalEntrada() - planejado) / planejado * 100;
}

// The order is read first, and existe is set only once its row is found; without it the function
// returns at once, so callers test that flag before using anything else. With documentoInteiro the
// movements of the whole document are collected, while header, labour and machines remain those of
// the one order.
MapaProducao LerMapa(db::Database& banco, db::Database& cadastros, const QString& producao, bool documentoInteiro)
{
    MapaProducao m;
    CadastrosImpProd cadastro(cadastros);
    auto& o = m.ordem;
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Producao, Data, Formula, Quantidade, Lote, Documento, Responsavel, Unidade, Observacao, "
                           "Inicio, Final, RendimentoEsperado, Impresso FROM Producao WHERE Producao = ?"),
            {producao});
        if (!st->next()) return m;
        o.existe = true;
        o.producao = textoImpProd(st->value(0));
        o.data = dataImpProd(banco, st->value(1));
        o.formula = textoImpProd(st->value(2));
        o.quantidade = st->value(3).toDouble();
        o.lote = textoImpProd(st->value(4));
        o.documento = textoImpProd(st->value(5));
        o.responsavel = textoImpProd(st->value(6));
        o.unidade = st->value(7).toLongLong();
        o.observacao = textoImpProd(st->value(8));
        o.inicio = dataImpProd(banco, st->value(9));
        o.final = dataImpProd(banco, st->value(10));
        o.rendimentoEsperado = st->value(11).toDouble();
        // Only a stored T counts as locked; NULL or any other text reads as false.
        o.bloqueada = textoImpProd(st->value(12)) == u"T";
    }
    // The formula code is looked up as a product code. The fields are copied right away because
    // the lookups in the movement loop may move the entry p refers to.
    const CadastroImpProd& p = cadastro(o.formula);
    o.descricao = p.descricao;
    o.referencia = p.referencia;
    o.aplicacao = p.aplicacao;
    o.unidadeCadastro = p.unidade;

    // The document is a value like any other: bound, never spliced.
    QString sql = QStringLiteral(
        "SELECT Produto, Quantidade, Unidade, Lote, Desconto, Custo, PCadastro FROM Estoque "
        "WHERE Tipo = ? AND Quantidade %1 0");
    // Placeholders are positional, so each value is appended together with its condition and in
    // the same order, with the movement type first.
    QVariantList v{estoque::tipo::Producao};
    // An order with an empty document falls back to its own code. Without this test the wider
    // condition would also match movements that merely have an empty document too.
    if (documentoInteiro && !o.documento.isEmpty()) {
        sql += QStringLiteral(" AND (Chave1 = ? OR Documento = ?)");
        v << o.producao << o.documento;
    } else {
        sql += QStringLiteral(" AND Chave1 = ?");
        v << o.producao;
    }
    sql += QStringLiteral(" ORDER BY Chave2");
    // One text serves both directions. arg returns a copy, so sql keeps its %1 for the second
    // pass: first > for the finished products that came in, then < for the raw materials that went
    // out. A movement with quantity zero lands in neither list. Both passes share the bound values
    // in v.
    for (const bool acabado : {true, false}) {
        db::sql::Statement st = db::sql::exec(banco, sql.arg(acabado ? QStringLiteral(">") : QStringLiteral("<")), v);
        while (st->next()) {
            MapaProducao::Linha l;
            l.produto = textoImpProd(st->value(0));
            l.quantidade = st->value(1).toDouble();
            // In the movements the column Unidade is read as a number and kept as the volumes. The
            // unit text comes from the product register instead, as unidadeCadastro.
            l.volumes = st->value(2).toDouble();
            l.lote = textoImpProd(st->value(3));
            // Carried as the quantity according to the formula: rendimento adds it up as the plan,
            // and the result map prints it in the column Fórmula.
            l.desconto = st->value(4).toDouble();
            l.custo = moedaImpProd(banco, st->value(5));
            l.preco = moedaImpProd(banco, st->value(6));
            const CadastroImpProd& c = cadastro(l.produto);
            l.descricao = c.descricao;
            l.unidadeCadastro = c.unidade;
            l.localizacao = c.localizacao;
            (acabado ? m.acabados : m.materiasPrimas) << l;
        }
    }
    {
        // The left join keeps a labour line whose employee has no row in Funcionarios; its name is
        // then empty. An inner join would drop the line, and its minutes would vanish from the
        // map.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT P.Funcionario, F.Nome, P.Horas, P.Minutos, F.Salario FROM ProducaoFuncionarios P "
                           "LEFT JOIN Funcionarios F ON F.Funcionario = P.Funcionario WHERE P.Chave = ? ORDER BY P.Chave2"),
            {o.producao});
        while (st->next()) {
            // Read once, because the minutes are both printed and used with the salary to work out
            // the cost. Storing that cost in the line lets the totals simply add up figures.
            const double minutos = st->value(3).toDouble();
            m.maoDeObra.append({textoImpProd(st->value(0)), textoImpProd(st->value(1)), st->value(2).toLongLong(), minutos,
                                CustoMaoDeObra(moedaImpProd(banco, st->value(4)), minutos)});
        }
    }
    {
        // As with the employees, a machine missing from Maquinas still appears, with its code and
        // an empty description.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT P.Maquina, M.Descricao, P.Tempo FROM ProducaoMaquinas P "
                           "LEFT JOIN Maquinas M ON M.Maquina = P.Maquina WHERE P.Chave = ? ORDER BY P.Chave2"),
            {o.producao});
        while (st->next())
            m.maquinas.append({textoImpProd(st->value(0)), textoImpProd(st->value(1)), st->value(2).toDouble()});
    }
    return m;
}

bool ExistemParciais(db::Database& banco, const QString& producao, const QString& documento)
{
    // Orders without a document are not parts of one another, so an empty one is answered without
    // a query. Otherwise the given order is left out of the count, and one more order with the
    // same document is enough for true.
    if (documento.trimmed().isEmpty()) return false;
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM Producao WHERE Documento = ? AND Producao <> ?"), {documento, producao});
    return st->next() && st->value(0).toLongLong() > 0;
}

// Calls Bloquear only for a map that shows a result: the order exists and has at least one
// finished line and one raw material line. The return value tells whether the call was made, so a
// map with raw materials alone gives false and leaves the order as it was.
bool TravarMapaResultado(db::Database& banco, const MapaProducao& mapa)
{
    if (!mapa.ordem.existe || mapa.acabados.isEmpty() || mapa.materiasPrimas.isEmpty()) return false;
    RegrasProducao(banco).Bloquear(mapa.ordem.producao);
    return true;
}

void ImprimirMapaControle(db::Database& banco, db::Database& cadastros, const QString& producao,
                          const MostrarLayout& mostrar)
{
    const MapaProducao mapa = LerMapa(banco, cadastros, producao);
    if (!mapa.ordem.existe) return;
    // The report is a local object that is passed by reference, so mostrar must be finished with
    // it when it returns and must not keep the reference.
    TFRel_Transformacao2 r(core::DadosEmpresaRelatorio(banco), mapa);
    mostrar(r);
}

void ImprimirMapaResultado(db::Database& banco, db::Database& cadastros, const QString& producao,
                           const MostrarLayout& mostrar)
{
    MapaProducao mapa = LerMapa(banco, cadastros, producao);
    if (!mapa.ordem.existe) return;
    // Runs on the movements of the single order and before the question below, so the user's
    // answer has no influence on whether Bloquear is called. The return value is dropped because
    // the map is printed in both cases.
    TravarMapaResultado(banco, mapa);
    // The user is asked only when other orders share the document, as the second test is not
    // evaluated otherwise. A yes reads the map again with the movements of all those orders; a no
    // prints the map already read.
    if (ExistemParciais(banco, mapa.ordem.producao, mapa.ordem.documento) && ui::Confirmar(PerguntaParciais))
        mapa = LerMapa(banco, cadastros, producao, true);
    TFRel_Transformacao r(core::DadosEmpresaRelatorio(banco), mapa);
    mostrar(r);
}

QStringList OrdensDoPeriodo(db::Database& banco, const QDate& inicio, const QDate& fim, const QString& ordem)
{
    // A column name cannot be bound as a value, so ordem enters the SQL text only when it is in
    // this list. Anything else, an empty text included, sorts by Data. Producao follows as second
    // key, so that orders with equal values come out in a fixed sequence.
    static const QStringList permitidas = {QStringLiteral("Data"), QStringLiteral("Documento"), QStringLiteral("Formula")};
    const QString por = permitidas.contains(ordem) ? ordem : QStringLiteral("Data");
    // The upper limit is midnight after the last day and is itself excluded, so orders with a time
    // of day on that last day are found. For 1 to 31 March the range runs from 1 March 00:00 up
    // to, but not including, 1 April 00:00.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Producao FROM Producao WHERE Data >= ? AND Data < ? ORDER BY %1, Producao").arg(por),
        {db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
         db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(fim.addDays(1), QTime(0, 0)))});
    QStringList r;
    while (st->next()) r << textoImpProd(st->value(0));
    return r;
}

// ------------------------------------------------------------ requisition

QString CampoRequisicao(const QString& texto, int largura)
{
    // leftJustified only pads here; without its truncate argument it does not cut. It ensures a
    // result of at least largura characters, so that whatever follows on the line cannot slide to
    // the left.
    return CompletaBrancos(texto, largura).leftJustified(largura, u' ');
}

// Writes one slip per raw material, two side by side as long as there are pairs, and a differently
// laid out one for a material left over. An empty list writes nothing.
void EscreverRequisicao(ImpressaoTexto& t, const QString& destino, const QList<MapaProducao::Linha>& materiasPrimas,
                        const QString& responsavel)
{
    // Raw material quantities are negative in the map; the slip shows the amount to hand out,
    // without the sign and with two decimals.
    auto qtd = [](const MapaProducao::Linha& l) { return formato::FormatFloat(QStringLiteral("0.00"), qAbs(l.quantidade)); };
    const QString margem(10, u' ');
    auto espacos = [](int n) { return QString(n, u' '); };
    int i = 0;
    // Testing i + 1 leaves an odd last material to the block after the loop. With 5 materials the
    // passes take 0 and 1, then 2 and 3, and i ends at 4; with 4 materials it also ends at 4,
    // which equals the size, and the block is skipped.
    for (; i + 1 < materiasPrimas.size(); i += 2) {
        const auto& a = materiasPrimas[i];
        const auto& b = materiasPrimas[i + 1];
        t.Linha(espacos(27) + QStringLiteral("ALMOXARIFADO") + espacos(52) + QStringLiteral("ALMOXARIFADO"));
        // In each half, label and field add up to 50 characters, so the right half starts in the
        // same column on these lines: 9 + 41 for DESTINO, 12 + 38 for MAT. PRIMA, 6 + 44 for LOTE,
        // 5 + 45 for QTD and 13 + 37 for RESPONSÁVEL. Whoever changes a label has to change its
        // width as well.
        t.Linha(margem + QStringLiteral("DESTINO: ") + CampoRequisicao(destino, 41) + margem + QStringLiteral("DESTINO: ")
                + CampoRequisicao(destino, 41));
        t.Linha(margem + QStringLiteral("MAT. PRIMA: ") + CampoRequisicao(a.descricao, 38) + margem
                + QStringLiteral("MAT. PRIMA: ") + CampoRequisicao(b.descricao, 38));
        t.Linha(margem + QStringLiteral("LOTE: ") + CampoRequisicao(a.lote, 44) + margem + QStringLiteral("LOTE: ")
                + CampoRequisicao(b.lote, 44));
        t.Linha(margem + QStringLiteral("QTD: ") + CampoRequisicao(qtd(a), 45) + margem + QStringLiteral("QTD: ")
                + CampoRequisicao(qtd(b), 45));
        t.Linha(margem + QStringLiteral("RESPONSÁVEL: ") + CampoRequisicao(responsavel, 37) + margem
                + QStringLiteral("RESPONSÁVEL: ") + CampoRequisicao(responsavel, 37));
        for (int k = 0; k < 3; ++k) t.LinhaEmBranco();
    }
    if (i < materiasPrimas.size()) {
        const auto& a = materiasPrimas[i];
        t.Linha(espacos(8) + QStringLiteral("ALMOXARIFADO"));
        // For the single slip, label and field add up to 40 characters: 9 + 31, 12 + 28, 6 + 34, 5
        // + 35 and 13 + 27. The destination is typed freely, so it is cut to 31 before it is
        // padded.
        t.Linha(QStringLiteral("DESTINO: ") + destino.left(31).leftJustified(31, u' '));
        t.Linha(QStringLiteral("MAT. PRIMA: ") + CampoRequisicao(a.descricao, 28) + QStringLiteral("LOTE: ")
                + CampoRequisicao(a.lote, 34) + QStringLiteral("QTD: ") + CampoRequisicao(qtd(a), 35)
                + QStringLiteral("RESPONSÁVEL: ") + CampoRequisicao(responsavel, 27));
        for (int k = 0; k < 3; ++k) t.LinhaEmBranco();
    }
}

bool ImprimirRequisicao(db::Database& banco, db::Database& cadastros, const QString& producao, const QString& porta)
{
    const MapaProducao mapa = LerMapa(banco, cadastros, producao);
    // A missing order ends here with false, before the user is asked for a destination.
    if (!mapa.ordem.existe) return false;
    // When the input box returns no value, the destination becomes an empty text and the
    // requisition is still written.
    const QString destino = ui::InputBox(QStringLiteral("Destino"), QStringLiteral("Digite o destino")).value_or(QString());
    // The lambda captures local variables by reference, so it may run only during this call. Its
    // text goes out in Windows-1252, and the function returns what the printing reports.
    return ImprimirTextoWindows1252(porta, [&](ImpressaoTexto& t) {
        EscreverRequisicao(t, destino, mapa.materiasPrimas, mapa.ordem.responsavel);
    });
}

// ------------------------------------------------------------ formula

Currency ImpressaoFormula::totalMaoDeObra() const
{
    Currency t;
    for (const auto& m : maoDeObra) t += m.custo;
    return t;
}

Exact ImpressaoFormula::totalMateriaPrima() const
{
    Exact t;
    for (const auto& l : materiasPrimas) t += l.totalCusto();
    return t;
}

QString ImpressaoFormula::percentualMateriaPrima(const Linha& l) const
{
    // Absolute values are used so that quantities of opposite sign do not cancel out. A line of 2
    // in a sum of 8 gives 25 with two decimals. The share comes from the quantities and not from
    // the stored percentual, and a sum of zero returns a plain 0 instead of dividing.
    double soma = 0;
    for (const auto& m : materiasPrimas) soma += qAbs(m.quantidade);
    if (soma == 0) return QStringLiteral("0");
    return formato::FormatFloat(QStringLiteral("0.00"), qAbs(l.quantidade) / soma * 100);
}

// Spreads the cost of raw materials plus labour over the products by their stored percentage, then
// divides by the line's quantity to get a unit cost. With 180 of materials, 20 of labour, 50
// percent and a quantity of 4 the result is 50 * 200 / 100 / 4 = 25. A quantity of zero has no
// unit cost, hence nullopt.
std::optional<Exact> ImpressaoFormula::custoPrevisto(const Linha& l) const
{
    if (l.quantidade == 0) return std::nullopt;
    return Exact::fromDouble(l.percentual) * (totalMateriaPrima() + Exact(totalMaoDeObra())) / 100 /
           Exact::fromDouble(l.quantidade);
}

ImpressaoFormula LerFormula(db::Database& banco, db::Database& cadastros, const QString& transformacao)
{
    ImpressaoFormula f;
    CadastrosImpProd cadastro(cadastros);
    {
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Produto, Descricao FROM Transformacao WHERE Transformacao = ?"), {transformacao});
        // When no header row is found, the texts stay empty and the reading goes on; unlike
        // LerMapa, this function sets no flag that tells the caller.
        if (st->next()) {
            f.produto = textoImpProd(st->value(0));
            f.descricao = textoImpProd(st->value(1));
        }
        // The formula's own description takes precedence; the product register is consulted only
        // when it is blank. This runs after the block above because it needs f.produto.
        if (f.descricao.isEmpty()) f.descricao = cadastro(f.produto).descricao;
    }
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT C.PContas, D.Descricao, C.Custo FROM TransformacaoCustoDireto C "
                           "LEFT JOIN Despesas D ON D.Despesa = C.PContas WHERE C.Transformacao = ? ORDER BY C.PContas"),
            {transformacao});
        while (st->next())
            f.custosDiretos.append({textoImpProd(st->value(0)), textoImpProd(st->value(1)), moedaImpProd(banco, st->value(2))});
    }
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT L.Funcionario, F.Nome, L.Minutos, F.Salario FROM FormulaFuncionarios L "
                           "LEFT JOIN Funcionarios F ON F.Funcionario = L.Funcionario WHERE L.Chave = ? ORDER BY L.Chave2"),
            {transformacao});
        while (st->next()) {
            const double minutos = st->value(2).toDouble();
            f.maoDeObra.append({textoImpProd(st->value(0)), textoImpProd(st->value(1)), minutos,
                                CustoMaoDeObra(moedaImpProd(banco, st->value(3)), minutos)});
        }
    }
    {
        // ENSA decides where a line goes: 2 puts it among the raw materials, any other value, NULL
        // included, among the products. Chave2 keeps the order within each list.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Produto, ENSA, Quantidade, Unidade, Percentual, Referencia FROM FormulacaoConfig "
                           "WHERE Chave = ? ORDER BY Chave2"),
            {transformacao});
        while (st->next()) {
            ImpressaoFormula::Linha l;
            l.produto = textoImpProd(st->value(0));
            const CadastroImpProd& c = cadastro(l.produto);
            l.descricao = c.descricao;
            l.unidadeCadastro = c.unidade;
            // The cost is the one in the product register at the time of printing; the formula
            // line itself supplies quantities, percentage and note. Repeated products reuse the
            // cached entry, so they show the same cost.
            l.custo = c.custo;
            l.quantidade = st->value(2).toDouble();
            l.unidade = st->value(3).toDouble();
            l.percentual = st->value(4).toDouble();
            l.referencia = textoImpProd(st->value(5));
            (textoImpProd(st->value(1)) == u"2" ? f.materiasPrimas : f.produtos) << l;
        }
    }
    return f;
}

// ------------------------------------------------------------ requirement

ImpressaoNecessidade LerNecessidade(db::Database& banco, db::Database& cadastros, const QString& execucao)
{
    ImpressaoNecessidade n;
    CadastrosImpProd cadastro(cadastros);
    {
        // Rows of one execution are split by PAcabado. Those marked T are listed one by one in the
        // order of Chave, and a row with a blank product code is passed over.
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Produto, Quantidade FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'T' "
                           "ORDER BY Chave"),
            {execucao});
        while (st->next()) {
            const QString p = textoImpProd(st->value(0));
            if (p.isEmpty()) continue;
            const CadastroImpProd& c = cadastro(p);
            n.produtos.append({p, c.descricao, c.unidade, st->value(1).toDouble()});
        }
    }
    // Rows marked F are summed by product, so a material needed for several finished products
    // appears once with its total need.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Produto, SUM(Quantidade) FROM NecessidadeProducao WHERE Execucao = ? AND PAcabado = 'F' "
                       "GROUP BY Produto"),
        {execucao});
    while (st->next()) {
        ImpressaoNecessidade::MateriaPrima m;
        m.produto = textoImpProd(st->value(0));
        // These rows hold consumption as negative quantities, so the sign is turned: a sum of -30
        // becomes a need of 30.
        m.necessidade = -st->value(1).toDouble();
        const CadastroImpProd& c = cadastro(m.produto);
        m.descricao = c.descricao;
        m.unidade = c.unidade;
        m.custo = c.custo;
        n.materiasPrimas << m;
    }
    // Closes the result set before SaldosProdutos queries the same connection. The statement was
    // declared outside a block, so it would otherwise stay open until the function returns.
    st->finish();
    {
        // Collects the codes first so that the balances come from one call and not from one per
        // material. A product missing from the answer gets the quantity of a default Saldo.
        QStringList produtos;
        for (const auto& m : n.materiasPrimas) produtos << m.produto;
        const QHash<QString, estoque::Saldo> saldos = estoque::SaldosProdutos(banco, produtos);
        for (auto& m : n.materiasPrimas) m.estoque = saldos.value(m.produto).quantidade;
    }
    // Sorting happens here because the descriptions come from the register lookup and are not part
    // of the query above. localeAwareCompare places accented letters as the user's language
    // expects, and the stable sort keeps the query's sequence for equal descriptions.
    std::stable_sort(n.materiasPrimas.begin(), n.materiasPrimas.end(),
                     [](const auto& a, const auto& b) { return a.descricao.localeAwareCompare(b.descricao) < 0; });
    return n;
}

}

// ------------------------------------------------------------ control map

namespace {

// The order's fields in the title band, label and value, `colunas` to a line.
void camposOrdemImpProd(report::Band& b, double& y, double largura, const QList<QPair<QString, QString>>& campos,
                        int colunas)
{
    // Each field has a cell of width w: 22 for the label, then w - 24 for the value, which leaves
    // 2 free before the next cell. y moves down by 5 after a full line and after the last field,
    // so on return it points to the next free line. Seven fields in three columns take three lines
    // and add 15 to y.
    const double w = largura / colunas;
    for (int i = 0; i < campos.size(); ++i) {
        const double x = w * (i % colunas);
        rotuloImpProd(b, x, y, 22, campos[i].first);
        b.label(x + 22, y, w - 24, 4.5, campos[i].second);
        if (i % colunas == colunas - 1 || i == campos.size() - 1) y += 5;
    }
}

void tituloImpProd(report::Report& r, const QString& titulo)
{
    report::Band& tit = r.titleBand();
    // Removes everything the title band holds at this point. The function must therefore run after
    // cabecalhoEmpresa and before the report adds its own fields, which would otherwise be wiped
    // out.
    tit.items.clear();
    report::Text& t = tit.label(0, 1, r.contentWidth(), 6, titulo);
    t.font = fontePadrao(12, true);
    t.alignment = Qt::AlignHCenter | Qt::AlignTop;
}

}

// addRow fills a source by position, so the names listed here and the values in the rows added
// further down must keep the same sequence. The columns of each section refer to these names.
TFRel_Transformacao2::TFRel_Transformacao2(const report::DadosEmpresa& empresa, const producao::MapaProducao& mapa)
    : Acabados({"Produto", "Descricao", "Quantidade", "Volumes", "Lote"}),
      MateriasPrimas({"Produto", "Descricao", "Localizacao", "Quantidade", "Volumes", "Lote"}),
      Maquinas({"Maquina", "Descricao", "Tempo"})
{
    title = QStringLiteral("Mapa para controle");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    tituloImpProd(*this, title);
    const double w = contentWidth();
    const auto& o = mapa.ordem;
    report::Band& tit = titleBand();
    // The title ends at 7, so the fields start at 9. Seven of them in three columns bring y to 24;
    // product, application and notes stand at 24, 29 and 34, and the band ends at 41.
    double y = 9;
    camposOrdemImpProd(tit, y, w,
                       {{QStringLiteral("Data:"), diaImpProd(o.data)},
                        {QStringLiteral("Produção:"), o.producao},
                        {QStringLiteral("Fórmula:"), o.formula},
                        {QStringLiteral("Quantidade:"), report::formatarValor(o.quantidade, QStringLiteral("#,##0.######"))},
                        {QStringLiteral("Documento:"), o.documento},
                        {QStringLiteral("Lote:"), o.lote},
                        {QStringLiteral("Responsável:"), o.responsavel}},
                       3);
    rotuloImpProd(tit, 0, y, 22, QStringLiteral("Produto: "));
    tit.label(22, y, w - 22, 4.5, QStringList{o.formula, o.referencia, o.descricao}.join(QStringLiteral(" - ")));
    y += 5;
    rotuloImpProd(tit, 0, y, 22, QStringLiteral("Aplicação:"));
    tit.label(22, y, w - 22, 4.5, o.aplicacao);
    y += 5;
    rotuloImpProd(tit, 0, y, 22, QStringLiteral("Observações:"));
    // Notes can be longer than one line, so this text wraps and stretches. It comes last in the
    // band, so there is nothing below it to run into.
    report::Text& obs = tit.label(22, y, w - 22, 4.5, o.observacao);
    obs.wordWrap = true;
    obs.stretch = true;
    tit.height = y + 7;

    // One master row: the order; its sections are sub-details.
    Ordem.addRow({o.producao});
    setDataSource(&Ordem);

    // Writes the totals as fixed texts computed from the lines. They are right-aligned in widths
    // of 26 and 16, so xq and xv are chosen to meet the right edge of the columns above. The
    // volumes of the raw materials end at 122 + 12 = 134, hence xv = 118, as 118 + 16 = 134.
    auto totaisQtd = [&](report::SubDetail& s, const QList<producao::MapaProducao::Linha>& linhas, const char* mascara,
                         double xq, double xv) {
        double q = 0, v = 0;
        for (const auto& l : linhas) {
            q += l.quantidade;
            v += l.volumes;
        }
        s.footer.height = 6;
        s.footer.line(0, 0.5, w);
        valorImpProd(s.footer, xq, 1, 26, numeroImpProd(q, mascara)).font = fontePadrao(8, true);
        valorImpProd(s.footer, xv, 1, 16, numeroImpProd(v, "#,##0.###")).font = fontePadrao(8, true);
    };
    report::SubDetail& sa = secaoImpProd(*this, Acabados, QStringLiteral("Produtos acabados"),
                                         {{0, 24, "Produto", "Produto", nullptr},
                                          {25, 64, "Descrição", "Descricao", nullptr},
                                          {90, 26, "Qtd.", "Quantidade", "#,##0.######"},
                                          {117, 16, "Vol.", "Volumes", "#,##0.###"},
                                          {135, 20, "Lote", "Lote", nullptr}},
                                         true);
    for (const auto& l : mapa.acabados) Acabados.addRow({l.produto, l.descricao, l.quantidade, l.volumes, l.lote});
    totaisQtd(sa, mapa.acabados, "#,##0.######", 90, 117);
    report::SubDetail& sm = secaoImpProd(*this, MateriasPrimas, QStringLiteral("Matérias primas"),
                                         {{0, 24, "Produto", "Produto", nullptr},
                                          {25, 50, "Descrição", "Descricao", nullptr},
                                          {76, 18, "Loc.", "Localizacao", nullptr},
                                          {95, 26, "Qtd.", "Quantidade", "#,##0.000000##"},
                                          {122, 12, "Vol.", "Volumes", "#,##0.###"},
                                          {135, 20, "Lote", "Lote", nullptr}},
                                         true);
    for (const auto& l : mapa.materiasPrimas)
        MateriasPrimas.addRow({l.produto, l.descricao, l.localizacao, l.quantidade, l.volumes, l.lote});
    totaisQtd(sm, mapa.materiasPrimas, "#,##0.000000##", 95, 118);
    secaoImpProd(*this, Maquinas, QStringLiteral("Processos"),
                 {{0, 20, "Código", "Maquina", nullptr},
                  {21, 100, "Processo", "Descricao", nullptr},
                  {122, 20, "Tempo", "Tempo", "#,##0.##"}},
                 true);
    for (const auto& m : mapa.maquinas) Maquinas.addRow({m.maquina, m.descricao, m.tempo});
}

// ------------------------------------------------------------ result map

TFRel_Transformacao::TFRel_Transformacao(const report::DadosEmpresa& empresa, const producao::MapaProducao& mapa)
    : Acabados({"Produto", "Descricao", "Unidade", "Formula", "Quantidade", "Volumes", "Custo", "Preco", "TotalPreco",
                "Margem"}),
      MateriasPrimas({"Produto", "Descricao", "Unidade", "Lote", "Formula", "Quantidade", "Volumes", "Custo", "TotalCusto"}),
      MaoDeObra({"Funcionario", "Nome", "Horas", "Minutos", "Custo"}), Maquinas({"Maquina", "Descricao", "Tempo"})
{
    title = QStringLiteral("Mapa de resultados");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    tituloImpProd(*this, title);
    const double w = contentWidth();
    const auto& o = mapa.ordem;
    report::Band& tit = titleBand();
    double y = 9;
    camposOrdemImpProd(
        tit, y, w,
        {{QStringLiteral("Data:"), diaImpProd(o.data)},
         {QStringLiteral("Produto:"), o.formula + QStringLiteral(" - ") + o.descricao},
         {QStringLiteral("Doc."), o.documento},
         {QStringLiteral("Un."), o.unidadeCadastro},
         {QStringLiteral("Qtd."), report::formatarValor(o.quantidade, QStringLiteral("#,##0.###")) + QStringLiteral(" / ")
                                      + QString::number(o.unidade)},
         {QStringLiteral("Lote:"), o.lote},
         {QStringLiteral("Início:"), diaImpProd(o.inicio)},
         {QStringLiteral("Final:"), diaImpProd(o.final)},
         {QStringLiteral("Obs:"), o.observacao}},
        3);
    // Nine fields in three columns take exactly three lines, from y = 9 to 24, so the band is 26
    // high. A tenth field would add a line, and the height would follow by itself.
    tit.height = y + 2;

    Ordem.addRow({o.producao});
    setDataSource(&Ordem);

    report::SubDetail& sa = secaoImpProd(*this, Acabados, QStringLiteral("Produtos acabados"),
                                         {{0, 20, "Produto", "Produto", nullptr},
                                          {21, 45, "Descrição", "Descricao", nullptr},
                                          {67, 9, "Unid.", "Unidade", nullptr},
                                          {77, 16, "Fórmula", "Formula", "#,##0.###"},
                                          {94, 16, "Qtd", "Quantidade", "#,##0.###"},
                                          {111, 10, "Vol.", "Volumes", "#,##0.##"},
                                          {122, 16, "Custo", "Custo", "#,##0.00"},
                                          {139, 16, "Preço", "Preco", "#,##0.00"},
                                          {156, 20, "Total preço", "TotalPreco", "#,##0.00"},
                                          {w - 13, 13, "%", "Margem", "#,##0.00"}});
    // Accumulates unrounded values, while each row prints its own rounded figure. The footer may
    // thus differ by a cent or so from the sum of the printed rows; it is the more exact of the
    // two.
    Exact totalPreco;
    for (const auto& l : mapa.acabados) {
        totalPreco += l.totalPreco();
        Acabados.addRow({l.produto, l.descricao, l.unidadeCadastro, l.desconto, l.quantidade, l.volumes,
                         QVariant::fromValue(l.custo), QVariant::fromValue(l.preco), figuraImpProd(l.totalPreco()),
                         figuraImpProd(l.margem())});
    }
    sa.footer.height = 6;
    sa.footer.line(0, 0.5, w);
    valorImpProd(sa.footer, 156, 1, 20, report::formatarValor(figuraImpProd(totalPreco), QStringLiteral("#,##0.00")))
        .font = fontePadrao(8, true);

    report::SubDetail& sm = secaoImpProd(*this, MateriasPrimas, QStringLiteral("Matérias primas"),
                                         {{0, 20, "Produto", "Produto", nullptr},
                                          {21, 45, "Descrição", "Descricao", nullptr},
                                          {67, 9, "Unid.", "Unidade", nullptr},
                                          {77, 18, "Lote", "Lote", nullptr},
                                          {96, 16, "Fórmula", "Formula", "#,##0.###"},
                                          {113, 18, "Qtd.", "Quantidade", "#,##0.###"},
                                          {132, 10, "Vol.", "Volumes", "#,##0.##"},
                                          {143, 16, "Custo", "Custo", "#,##0.00"},
                                          {w - 30, 30, "Total custo", "TotalCusto", "#,##0.00"}});
    Exact totalCusto;
    for (const auto& l : mapa.materiasPrimas) {
        totalCusto += l.totalCusto();
        MateriasPrimas.addRow({l.produto, l.descricao, l.unidadeCadastro, l.lote, l.desconto, l.quantidade, l.volumes,
                               QVariant::fromValue(l.custo), figuraImpProd(-l.totalCusto())});
    }
    sm.footer.height = 6;
    sm.footer.line(0, 0.5, w);
    valorImpProd(sm.footer, w - 30, 1, 30, report::formatarValor(figuraImpProd(totalCusto), QStringLiteral("#,##0.00")))
        .font = fontePadrao(8, true);

    report::SubDetail& sf = secaoImpProd(*this, MaoDeObra, QStringLiteral("Mão de obra"),
                                         {{0, 20, "Código", "Funcionario", nullptr},
                                          {21, 90, "Funcionário", "Nome", nullptr},
                                          {112, 16, "Horas", "Horas", "#,##0"},
                                          {129, 18, "Minutos", "Minutos", "#,##0.##"},
                                          {w - 30, 30, "Custo", "Custo", "#,##0.00"}});
    for (const auto& m : mapa.maoDeObra)
        MaoDeObra.addRow({m.funcionario, m.nome, m.horas, m.minutos, QVariant::fromValue(m.custo)});
    sf.footer.height = 6;
    sf.footer.line(0, 0.5, w);
    // The labour costs are Currency values already, so their total goes straight to the formatter
    // and does not pass through figuraImpProd.
    valorImpProd(sf.footer, w - 30, 1, 30, report::formatarValor(QVariant::fromValue(mapa.totalMaoDeObra()), QStringLiteral("#,##0.00")))
        .font = fontePadrao(8, true);

    secaoImpProd(*this, Maquinas, QStringLiteral("Processos"),
                 {{0, 20, "Código", "Maquina", nullptr},
                  {21, 100, "Processo", "Descricao", nullptr},
                  {122, 20, "Tempo", "Tempo", "#,##0.##"}});
    for (const auto& m : mapa.maquinas) Maquinas.addRow({m.maquina, m.descricao, m.tempo});

    report::Band& resumo = summary();
    // Four lines, 5 apart, start at 3: the last one stands at 18 and ends at 22.5, within the 24
    // of the band. Another line needs a higher band.
    resumo.height = 24;
    resumo.line(0, 1, w);
    double ys = 3;
    const QList<QPair<QString, QString>> linhas = {
        {QStringLiteral("Total de saída dos produtos:"), numeroImpProd(mapa.totalSaida(), "#,##0.00")},
        {QStringLiteral("Total de entrada dos produtos:"), numeroImpProd(mapa.totalEntrada(), "#,##0.00")},
        {QStringLiteral("Rendimento:"), numeroImpProd(mapa.rendimento(), "#,##0.00 %")},
        {QStringLiteral("Rendimento esperado:"), numeroImpProd(o.rendimentoEsperado, "#,##0.00 %")}};
    for (const auto& [rotulo, valor] : linhas) {
        rotuloImpProd(resumo, 0, ys, 60, rotulo);
        valorImpProd(resumo, 60, ys, 30, valor);
        ys += 5;
    }
}

// ------------------------------------------------------------ formula printout

TFRel_Formulas::TFRel_Formulas(const report::DadosEmpresa& empresa, const producao::ImpressaoFormula& f)
    : Diretos({"Conta", "Descricao", "Custo"}), MaoDeObra({"Funcionario", "Nome", "Minutos", "Custo"}),
      MateriasPrimas({"Produto", "Descricao", "Unidade", "Custo", "UnidadeSaida", "Quantidade", "Percentual", "TotalCusto",
                      "Referencia"}),
      Produtos({"Produto", "Descricao", "Unidade", "UnidadeEntrada", "Quantidade", "Percentual", "CustoPrevisto"})
{
    title = QStringLiteral("Fórmula de produção");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    report::Band& tit = titleBand();
    rotuloImpProd(tit, 0, 11, 20, QStringLiteral("Fórmula:"));
    tit.label(20, 11, w - 20, 4.5, f.produto + QStringLiteral(" - ") + f.descricao);
    // This report adds to the title band without clearing it, so the height may only grow. The
    // formula line ends at 11 + 4.5 = 15.5, which the minimum of 17 covers.
    tit.height = std::max(tit.height, 17.0);

    Ordem.addRow({f.produto});
    setDataSource(&Ordem);

    // One section per source; a section without rows is not printed at all.
    auto* diretos = &Diretos;
    auto* mao = &MaoDeObra;
    auto* mp = &MateriasPrimas;
    auto* pa = &Produtos;

    secaoImpProd(*this, *diretos, QStringLiteral("Custos diretos"),
                 {{0, 30, "Produto", "Conta", nullptr},
                  {31, 110, "Descrição", "Descricao", nullptr},
                  {w - 30, 30, "Custo", "Custo", "#,##0.00"}});
    for (const auto& c : f.custosDiretos) diretos->addRow({c.conta, c.descricao, QVariant::fromValue(c.custo)});

    report::SubDetail& sf = secaoImpProd(*this, *mao, QStringLiteral("Mão de obra"),
                                         {{0, 20, "Código", "Funcionario", nullptr},
                                          {21, 100, "Funcionário", "Nome", nullptr},
                                          {122, 30, "Minutos", "Minutos", "#,##0.00000"},
                                          {w - 30, 30, "Custo", "Custo", "#,##0.00"}});
    for (const auto& m : f.maoDeObra) mao->addRow({m.funcionario, m.nome, m.minutos, QVariant::fromValue(m.custo)});
    sf.footer.height = 6;
    sf.footer.line(0, 0.5, w);
    valorImpProd(sf.footer, w - 40, 1, 40, formato::Format(QStringLiteral("%n"), {QVariant::fromValue(f.totalMaoDeObra())}))
        .font = fontePadrao(8, true);

    report::SubDetail& sm = secaoImpProd(*this, *mp, QStringLiteral("Matérias primas"),
                                         {{0, 20, "Produto", "Produto", nullptr},
                                          {21, 42, "Descrição", "Descricao", nullptr},
                                          {64, 10, "Unid.", "Unidade", nullptr},
                                          {75, 20, "Custo", "Custo", "#,##0.00000"},
                                          {96, 24, "Unidade(saída)", "UnidadeSaida", "#,##0.###"},
                                          {121, 20, "Qtd(saída)", "Quantidade", "#,##0.######"},
                                          {142, 14, "%", "Percentual", nullptr},
                                          {w - 33, 33, "Total (custo)", "TotalCusto", "#,##0.00###"}});
    // The percentage arrives as finished text, so its column has no mask and secaoImpProd left it
    // left-aligned. This loop finds that one field and aligns it like the numbers. Items that are
    // not texts fail the cast and are skipped.
    for (auto& item : sm.detail.items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->field == u"Percentual")
            t->alignment = Qt::AlignRight | Qt::AlignTop;
    // The line's note prints on a second line of the row when present.
    report::Text& ref = campoImpProd(sm.detail, *mp, 21, w - 21, "Referencia");
    // campoImpProd places a field at the top of the row, so the note is moved down below the first
    // line, which is 4.5 high.
    ref.rect.moveTop(4.5);
    ref.font = fontePadrao(7);
    // Sets the height anew for each row: 9 when the current row has a note, 4.5 when it has none.
    // Both branches are needed, because the band keeps the height of the previous row. mp points
    // to a member, so the report must stay at the same address until it is printed.
    sm.detail.beforePrint = [mp](report::Band& b, bool&) {
        b.height = mp->value(QStringLiteral("Referencia")).toString().isEmpty() ? 4.5 : 9;
    };
    // The total is rounded to 5 places because its mask shows two fixed and three optional
    // decimals. The footer starts again from the unrounded lines and rounds to 2.
    for (const auto& l : f.materiasPrimas)
        mp->addRow({l.produto, l.descricao, l.unidadeCadastro, QVariant::fromValue(l.custo), l.unidade, l.quantidade,
                    f.percentualMateriaPrima(l), figuraImpProd(l.totalCusto(), 5), l.referencia});
    sm.footer.height = 6;
    sm.footer.line(0, 0.5, w);
    valorImpProd(sm.footer, w - 40, 1, 40, formato::Format(QStringLiteral("%n"), {figuraImpProd(f.totalMateriaPrima())}))
        .font = fontePadrao(8, true);

    secaoImpProd(*this, *pa, QStringLiteral("Produtos"),
                 {{0, 20, "Produto", "Produto", nullptr},
                  {21, 52, "Descrição", "Descricao", nullptr},
                  {74, 10, "Unid.", "Unidade", nullptr},
                  {85, 28, "Unidade(Entrada)", "UnidadeEntrada", "#,##0.###"},
                  {114, 22, "Qtd(entrada)", "Quantidade", "#,##0.######"},
                  {137, 22, "Percentual", "Percentual", "#,##0.00"},
                  {w - 30, 30, "Custo previsto", "CustoPrevisto", "#,##0.00####"}});
    for (const auto& l : f.produtos) {
        // A line without a forecast gets an empty value, so that the report does not show a cost
        // of zero. Six places match the two fixed and four optional decimals of the mask.
        const auto previsto = f.custoPrevisto(l);
        pa->addRow({l.produto, l.descricao, l.unidadeCadastro, l.unidade, l.quantidade, l.percentual,
                    previsto ? figuraImpProd(*previsto, 6) : QVariant()});
    }
}

// ------------------------------------------------------------ requirement printout

TFRel_NecessidadeProducao2::TFRel_NecessidadeProducao2(const report::DadosEmpresa& empresa,
                                                       const producao::ImpressaoNecessidade& dados)
    : Produtos({"Produto", "Descricao", "Unidade", "Quantidade"}),
      MateriasPrimas({"Produto", "Descricao", "Unidade", "Necessidade", "Estoque", "Saldo", "Custo", "Valor"})
{
    title = QStringLiteral("Necessidade de produção");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    // This printout belongs to no single order, so the one row of the main source carries the
    // title instead of an order code.
    Ordem.addRow({title});
    setDataSource(&Ordem);
    // The typed products, then the raw materials they need.
    secaoImpProd(*this, Produtos, QStringLiteral("Produtos"),
                 {{0, 25, "Produto", "Produto", nullptr},
                  {26, 110, "Descrição", "Descricao", nullptr},
                  {137, 12, "UN", "Unidade", nullptr},
                  {w - 30, 30, "Quantidade", "Quantidade", "#,##0.###"}});
    for (const auto& p : dados.produtos) Produtos.addRow({p.produto, p.descricao, p.unidade, p.quantidade});
    secaoImpProd(*this, MateriasPrimas, QStringLiteral("Matéria Prima"),
                 {{0, 22, "Produto", "Produto", nullptr},
                  {23, 62, "Descrição", "Descricao", nullptr},
                  {86, 10, "UN", "Unidade", nullptr},
                  {97, 20, "Necessidade", "Necessidade", "#,##0.###"},
                  {118, 20, "Estoque", "Estoque", "#,##0.###"},
                  {139, 18, "Saldo", "Saldo", "#,##0.###"},
                  {158, 14, "Custo", "Custo", "#,##0.##"},
                  {w - 18, 18, "Valor", "Valor", "#,##0.##"}});
    for (const auto& m : dados.materiasPrimas)
        MateriasPrimas.addRow({m.produto, m.descricao, m.unidade, m.necessidade, m.estoque, m.saldo(),
                               QVariant::fromValue(m.custo), figuraImpProd(m.valor())});
}

// ------------------------------------------------------------ schedule printout

TFRel_ProgramacaoProducao::TFRel_ProgramacaoProducao(const report::DadosEmpresa& empresa, const QDate& inicio,
                                                     const QDate& fim, const QList<producao::LinhaProgramacao>& linhas)
    : Linhas({"Produto", "Prioridade", "Descricao", "Curva", "Minimo", "Estoque", "Necessidade", "Produzir", "Urgencia"})
{
    title = QStringLiteral("Programação da produção");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
    report::cabecalhoEmpresa(*this, empresa, title);
    core::TituloPeriodo(*this, inicio, fim);
    const double w = contentWidth();
    // The lines are the main source here, so the detail band repeats for each of them, and no
    // sub-details are needed.
    setDataSource(&Linhas);
    // The window has no priority, curve or urgency: those columns stay blank.
    const QList<ColImpProd> cols = {{0, 25, "Produto", "Produto", nullptr},
                                    {26, 14, "Prior.", "Prioridade", nullptr},
                                    {41, 100, "Descrição", "Descricao", nullptr},
                                    {142, 14, "Curva", "Curva", nullptr},
                                    {157, 22, "Mínimo", "Minimo", "#,##0.###"},
                                    {180, 22, "Estoque", "Estoque", "#,##0.###"},
                                    {203, 24, "Necessidade", "Necessidade", "#,##0.###"},
                                    {228, 24, "A produzir", "Produzir", "#,##0.###"},
                                    {w - 24, 24, "URG", "Urgencia", nullptr}};
    // Headings and values are both laid out from cols, each text set in by 1 on either side.
    // Moving a column in that list therefore moves both together.
    columnHeader().height = 7;
    columnHeader().box(0, 0, w, 6.5);
    for (const auto& c : cols)
        rotuloImpProd(columnHeader(), c.x + 1, 1, c.w - 2, QString::fromUtf8(c.titulo), c.mascara != nullptr);
    detail().height = 5;
    detail().box(0, 0, w, 5);
    for (const auto& c : cols) {
        // The field belongs to the report's main source, so no separate source is assigned as
        // campoImpProd does for the sections.
        report::Text& t = detail().field(c.x + 1, 0.3, c.w - 2, 4.5, QLatin1String(c.campo),
                                         c.mascara ? QString::fromUtf8(c.mascara) : QString());
        if (c.mascara) t.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    // Values go in by position, so empty texts hold the places of Prioridade, Curva and Urgencia.
    // Leaving them out would shift the figures into the wrong columns.
    for (const auto& l : linhas)
        Linhas.addRow({l.produto, QString(), l.descricao, QString(), l.minimo, l.estoque, l.necessidade, l.produzir, QString()});
}

// ------------------------------------------------------------ control maps of a period

TFPar_Transformacao291::TFPar_Transformacao291(db::Database& banco, db::Database& cadastros, const QString& ordem,
                                               QWidget* pai)
    : QDialog(pai), m_banco(banco), m_cadastros(cadastros), m_ordem(ordem)
{
    setObjectName(QStringLiteral("FPar_Transformacao291"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    // Builds both date fields alike, each starting at today. The dialog is their parent and
    // deletes them; the name set here identifies the widget, for instance to findChild.
    auto data = [this](const char* nome) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    DTPInicio = data("DTPInicio");
    DTPFinal = data("DTPFinal");
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Keeps the button from being pressed by the Enter key while the focus is in a date field,
    // which Qt does in dialogs for buttons with autoDefault.
    BitBtn1->setAutoDefault(false);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Inicial"), DTPInicio);
    f->addRow(QStringLiteral("Final"), DTPFinal);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFPar_Transformacao291::Executar);
    // By default each report opens in a preview above this dialog. Executar reads the member when
    // it runs, so a different function assigned before that takes effect.
    mostrar = [this](report::Report& r) { core::MostrarPrevia(r, this); };
}

void TFPar_Transformacao291::Executar()
{
    // The whole work runs inside ExecutarAcao. When that returns false the dialog stays open with
    // the chosen dates; only otherwise does accept close it.
    if (!ui::ExecutarAcao([&] {
        QStringList ordens;
        {
            // The inner block limits the wait cursor to the query; it ends before the first map is
            // shown, so the user does not face a preview with a busy cursor.
            ui::CursorEspera espera;
            ordens = producao::OrdensDoPeriodo(m_banco, DTPInicio->date(), DTPFinal->date(), m_ordem);
        }
        // Maps are read and shown one after another, in the sequence of the list. Each order is
        // read only when its turn comes, and one deleted in the meantime is passed over by
        // ImprimirMapaControle.
        for (const QString& o : ordens) producao::ImprimirMapaControle(m_banco, m_cadastros, o, mostrar);
    })) return;
    accept();
}
