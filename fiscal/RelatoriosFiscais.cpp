/*
 * Supplies the shared plumbing of the fiscal report windows: lists whose entries carry a key, a
 * typed reading of a statement into rows, the title frame and two price calculations. A window
 * fills its lists through the readers here, gets the chosen key back, binds it and the period to a
 * command, and Ler() turns the result into the rows that a layout prints. The columns given to
 * Ler() must follow the order of the SELECT, because values are matched by position. The last
 * function ties each window class to the name it is opened by.
 */
#include "fiscal/RelatoriosFiscais.h"

#include "core/Comandos.h"
#include "core/BancoDados.h"
#include "fiscal/Arredondamentos.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "sales/Periodo.h"
#include "sales/TabelasVendas.h"

#include <QComboBox>
#include <QSqlQuery>

namespace fiscal::relatorios {

namespace {
// Column 0 of `sql` must be the key; `texto` composes the visible text from the current row. Rows
// whose text is blank are left out, although the text of the others is kept untrimmed.
sales::listas::Itens lerItensFiscais(db::Database& banco, const QString& sql,
                                     const std::function<QString(const QSqlQuery&)>& texto)
{
    sales::listas::Itens r;
    const db::sql::Statement q = db::sql::exec(banco, sql);
    while (q->next()) {
        const QString nome = texto(*q);
        if (!nome.trimmed().isEmpty()) r.append({nome, q->value(0).toString()});
    }
    // next() returns false both at the end of the rows and on a failed fetch, so this check keeps
    // a list cut short by an error from passing as complete.
    db::sql::checkFetch(*q);
    return r;
}
}

JanelaFiscal::JanelaFiscal(db::Database& banco, const QString& nome, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(nome);
    setMinimumWidth(sales::listas::LarguraJanela);
    DireitoExigido = Direito::Faturamento;
}

QComboBox* JanelaFiscal::ListaChaves(const QString& rotulo, const sales::listas::Itens& itens, const QString& todos)
{
    QComboBox* lista = Lista(rotulo, sales::listas::Nomes(itens), todos);
    sales::listas::Codigos(lista, itens, todos.isEmpty() ? 0 : 1);
    return lista;
}

QString JanelaFiscal::Chave(const QComboBox* lista) const
{
    // The "all" entry has no key of its own, so it is answered before the entry's data is read.
    if (Escolha(lista).isEmpty()) return {};
    return lista->currentData().toString();
}

sales::listas::Itens CFOPs(db::Database& banco, bool padded)
{
    return lerItensFiscais(banco, QStringLiteral("SELECT Chave, CFOP, Natureza FROM CFOP ORDER BY CFOP, Chave"),
                           [padded](const QSqlQuery& q) {
                               const QString cfop = q.value(1).toString().trimmed();
                               // Padding lines up the dashes: "512" becomes "512  " while "5.102"
                               // already fills the 5 places, and a longer code is not cut. The " -
                               // " also means the text is never blank, so no CFOP row is dropped
                               // by the reader.
                               return (padded ? cfop.leftJustified(5, u' ') : cfop) + QStringLiteral(" - ")
                                      + q.value(2).toString();
                           });
}

sales::listas::Itens StatusOS(db::Database& banco)
{
    // The status number as second sort key gives entries with the same description a fixed order.
    // NULL descriptions are removed by the statement, blank ones by the reader.
    return lerItensFiscais(banco,
                           QStringLiteral("SELECT StatusOS, Descricao FROM StatusOS WHERE Descricao IS NOT NULL "
                                          "ORDER BY Descricao, StatusOS"),
                           [](const QSqlQuery& q) { return q.value(1).toString(); });
}

sales::listas::Itens Grupos(db::Database& banco)
{
    return lerItensFiscais(banco,
                           QStringLiteral("SELECT Grupo, Descricao FROM Cad_Grupos WHERE Descricao IS NOT NULL "
                                          "ORDER BY Descricao, Grupo"),
                           [](const QSqlQuery& q) { return q.value(1).toString(); });
}

void Periodo(core::ComandoSQL& c, db::Backend b, const QString& coluna, const QDate& inicio, const QDate& fim,
             const QString& nome)
{
    // The condition and its values are tied together by `nome`, so both calls must use the same
    // one; a command with two periods needs two names.
    c.condicao(nome, sales::periodo::Condicao(coluna));
    c.usar(nome, sales::periodo::Valores(b, inicio, fim));
}

void Ler(db::Database& banco, const core::ComandoSQL& c, const QList<Coluna>& colunas,
         report::MemoryDataSource& destino)
{
    // Rows of an earlier run go first. If the statement or a fetch fails afterwards, `destino` is
    // left empty or partly filled, so its content counts only when the call returns normally.
    destino.clear();
    const db::Backend b = banco.backend();
    const db::sql::Statement q = db::sql::exec(banco, c.texto(), c.valores());
    while (q->next()) {
        QVariantList linha;
        linha.reserve(colunas.size());
        for (int i = 0; i < colunas.size(); ++i) {
            const QVariant v = q->value(i);
            switch (colunas[i].tipo) {
            case db::FieldType::Money:
                // Computed amounts come back as floating sums on every back-end.
                linha << QVariant::fromValue(v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()));
                break;
            // NULL is kept differently by type: money and floats become zero, which can be summed,
            // while an integer stays an empty value and text becomes an empty string.
            case db::FieldType::Float: linha << (v.isNull() ? 0.0 : v.toDouble()); break;
            case db::FieldType::Integer: linha << (v.isNull() ? QVariant() : QVariant(v.toInt())); break;
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                // Both date types are read as a date-time and lose their time: 05/03 14:30 is kept
                // as 05/03.
                linha << db::sql::fromDb(b, db::FieldType::DateTime, v).toDateTime().date();
                break;
            default: linha << v.toString(); break;
            }
        }
        destino.addRow(linha);
    }
    db::sql::checkFetch(*q);
}

report::MemoryDataSource Ler(db::Database& banco, const core::ComandoSQL& c, const QList<Coluna>& colunas)
{
    QStringList nomes;
    // The names take the same order as the values that the other overload appends to each row.
    for (const Coluna& col : colunas) nomes << col.nome;
    report::MemoryDataSource fonte(nomes);
    Ler(banco, c, colunas, fonte);
    return fonte;
}

void IniciarLayout(report::Report& r, const report::DadosEmpresa& empresa, const QString& titulo,
                   const QDate& inicio, const QDate& fim, const QList<core::Restricao>& restricoes,
                   const QList<core::Restricao>& terceiraLinha)
{
    r.title = titulo;
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8));
    report::cabecalhoEmpresa(r, empresa, titulo);
    core::TituloPeriodo(r, inicio, fim, restricoes);
    int n = 0;
    const double largura = r.contentWidth() / 3;
    for (const core::Restricao& res : terceiraLinha) {
        // An empty restriction takes no slot, since `n` advances only for printed ones: if the
        // first of three is empty, the second starts at the left edge. The line is divided into
        // thirds, so it has room for three.
        if (res.valor.isEmpty()) continue;
        const double x = largura * n++;
        Negrito(r.titleBand().label(x, 15, 22, 4.5, res.legenda));
        // The value starts after the 22 units of its legend and ends 2 units before the next slot.
        r.titleBand().label(x + 22, 15, largura - 24, 4.5, res.valor).font = report::fontePadrao(8);
    }
    // The band only ever grows, and only when something was printed on the third line.
    if (n > 0) r.titleBand().height = std::max(r.titleBand().height, report::px(85));
}

report::Text& Direita(report::Text& t)
{
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

report::Text& Negrito(report::Text& t)
{
    // Replaces the whole font, so a size set earlier on the text is lost.
    t.font = report::fontePadrao(8, true);
    return t;
}

QVariant PrecoUnitario(const QVariant& total, const QVariant& quantidade)
{
    const Exact q = Exact::fromDouble(quantidade.toDouble());
    // A missing quantity converts to 0 and also ends here, with an empty value instead of a
    // division by zero.
    if (q.isZero()) return {};
    // An amount already held as Currency enters the division without passing through a double;
    // other types are converted. For example, 10.00 over 3 gives 3.33.
    const Exact t = total.metaType() == QMetaType::fromType<Currency>() ? Exact(total.value<Currency>())
                                                                          : Exact::fromDouble(total.toDouble());
    return QVariant::fromValue((t / q).toCurrency(arredondamento::PrecoUnitarioRelatorio));
}

Currency PercentualDe(Currency valor, double percentual)
{
    // 12.34 at 18 gives 2.2212, printed as 2.22. The rounding rule is a constant separate from the
    // one for unit prices, so the two calculations should not be merged.
    return valor.percent(Exact::fromDouble(percentual), arredondamento::PercentualDoRelatorio);
}

void RegistrarRelatorio(const QString& nome, std::function<QWidget*(db::Database&)> criar)
{
    // `criar` is captured by value because it runs when the window is opened, long after this call
    // returns. The table declarations and the choice of database also wait until then, and the
    // tables are declared before the window is built.
    comandos::RegistrarJanela(nome, [criar]() -> QWidget* {
        sales::DeclararTabelas();
        return criar(bd::Bancos().Database1);
    });
}

}

#include "fiscal/UPar_CFOPVendas.h"
#include "fiscal/UPar_CreditoPresumido.h"
#include "fiscal/UPar_CupomsEmitidos.h"
#include "fiscal/UPar_TitulosER.h"
#include "fiscal/UPar_TitulosRecebidosFiscal.h"
#include "fiscal/UPar_TotalSaidas.h"
#include "fiscal/UPar_VendaClassificacao.h"
#include "registrations/TabelasICMS.h"

namespace fiscal::relatorios {

void RegistrarRelatoriosFiscais()
{
    // "Total de saídas" lists the ICMS substitution rules.
    registrations::DeclararTabelasICMS();
    // The name is plain text that the compiler cannot check against the class created beside it,
    // so renaming a class means changing both.
    RegistrarRelatorio(QStringLiteral("TFPar_CFOPVendas"), [](db::Database& b) { return new TFPar_CFOPVendas(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_CFOPCompras"), [](db::Database& b) { return new TFPar_CFOPCompras(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_TotalSaidas"), [](db::Database& b) { return new TFPar_TotalSaidas(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_SaidasAnalitico"),
                       [](db::Database& b) { return new TFPar_SaidasAnalitico(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_CreditoPresumido"),
                       [](db::Database& b) { return new TFPar_CreditoPresumido(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_TitulosRecebidosFiscal"),
                       [](db::Database& b) { return new TFPar_TitulosRecebidosFiscal(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_CARDP"), [](db::Database& b) { return new TFPar_CARDP(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_CAPER"), [](db::Database& b) { return new TFPar_CAPER(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_TitulosPagosER"),
                       [](db::Database& b) { return new TFPar_TitulosPagosER(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_PrevisoesER"), [](db::Database& b) { return new TFPar_PrevisoesER(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_DespesasER"), [](db::Database& b) { return new TFPar_DespesasER(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_VendaClassificacao"),
                       [](db::Database& b) { return new TFPar_VendaClassificacao(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_FiscalVendaCliente"),
                       [](db::Database& b) { return new TFPar_FiscalVendaCliente(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_FiscalTitRecCliente"),
                       [](db::Database& b) { return new TFPar_FiscalTitRecCliente(b); });
    RegistrarRelatorio(QStringLiteral("TFPar_CupomsEmitidos"),
                       [](db::Database& b) { return new TFPar_CupomsEmitidos(b); });
}

}
