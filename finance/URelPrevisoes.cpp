/*
 * Prints three papers about forecast entries: a receipt, a payment authorisation and a voucher.
 * The receipt and the authorisation place the entry handed to them as fixed text in the summary
 * band. The voucher reads its entry from the database by key, keeps the rows and their sum in its
 * own members, and prints them as a table with a total.
 */
#include "finance/URelPrevisoes.h"

#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <QLocale>

namespace finance {

// The locale is fixed to Brazilian Portuguese, so the month name does not follow the system
// language. The quotes keep the word "de" from being read as a day code: 5 March 2024 gives "5 de
// março de 2024". An invalid date gives an empty string.
QString DataPorExtenso(const QDate& d)
{
    if (!d.isValid()) return {};
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(d, QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

}

namespace {

QString moedaPrevisao(Currency c) { return formato::FormatFloat(QStringLiteral("#,##0.00"), c); }

void paginaPrevisao(report::Report& r)
{
    r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
}

}

TFReciboPrevisao::TFReciboPrevisao(const report::DadosEmpresa& empresa, const finance::DadosPrevisao& p)
{
    title = QStringLiteral("Recibo");
    paginaPrevisao(*this);
    // The title has to be set before this call, which takes it as the heading.
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    report::Band& corpo = summary();
    corpo.height = 95;
    // Places one line of the receipt, indented by 10 on both sides. Wrapping does not move the
    // lines below, whose heights on the page are fixed.
    const auto linha = [&](double y, const QString& texto) {
        report::Text& t = corpo.label(10, y, w - 20, 6, texto);
        t.font = report::fontePadrao(11);
        t.wordWrap = true;
        return &t;
    };
    linha(8, QStringLiteral("Recebi(emos) de ") + empresa.RazaoSocial);
    linha(16, QStringLiteral("a quantia de R$ ") + moedaPrevisao(p.valor));
    linha(24, QStringLiteral("por este recibo dou(amos) plena e total quitação."));
    linha(34, QStringLiteral("Nº Documento: ") + p.documento);
    linha(42, QStringLiteral("OBS: ") + p.observacoes);
    linha(58, p.historico);
    // The receipt is dated with the entry's due date, not with the day of printing.
    linha(66, finance::DataPorExtenso(p.vencimento));
    // Centred on the page: with a width of 190 it runs from 45 to 145.
    corpo.line(w / 2 - 50, 85, 100);
}

// The rows live in a member because the report reads them through a pointer after the constructor
// has returned. Their field order must match both the values added in the loop and the column list
// further down.
TFRel_ComprovantePrevisoes::TFRel_ComprovantePrevisoes(db::Database& banco, const report::DadosEmpresa& empresa,
                                                       const QString& chave)
    : Linhas({QStringLiteral("Historico"), QStringLiteral("Documento"), QStringLiteral("Valor"),
              QStringLiteral("Emissao"), QStringLiteral("Vencimento"), QStringLiteral("Despesa")})
{
    title = QStringLiteral("Comprovante de lançamento em previsões");
    paginaPrevisao(*this);
    const db::Backend b = banco.backend();
    // An entry already paid is left out, so its key gives an empty table and a total of zero. The
    // left join keeps an entry whose account has no match in Despesas; only the description is
    // then missing.
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Orcamento.Emissao, Orcamento.Vencimento, Orcamento.Documento, Orcamento.Valor, "
                       "Orcamento.Pagamento, Orcamento.Historico, Orcamento.Despesa, Despesas.Descricao DescricaoDespesa "
                       "FROM Orcamento LEFT JOIN Despesas ON Orcamento.Despesa = Despesas.Despesa "
                       "WHERE (Pagamento IS NULL) AND Orcamento.Chave = ? "
                       "ORDER BY Orcamento.Vencimento, Orcamento.Documento"),
        {chave});
    while (q->next()) {
        const Currency v = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(3)).toLongLong());
        Soma += v;
        // Takes the position of the column in the SELECT: 0 is the issue date and 1 the due date.
        const auto dia = [&](int i) {
            return db::sql::fromDb(b, db::FieldType::DateTime, q->value(i)).toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        };
        // Amounts and dates are stored as finished text, so the detail fields need no mask; the
        // sum is taken from the number before this.
        Linhas.addRow({q->value(5).toString(), q->value(2).toString(), moedaPrevisao(v), dia(0), dia(1),
                       q->value(6).toString() + u' ' + q->value(7).toString()});
    }
    setDataSource(&Linhas);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();
    // The first five widths add up to 144 and the last column takes what remains, 46 on a content
    // width of 190.
    const QList<QPair<QString, double>> colunas = {{QStringLiteral("Histórico"), 60}, {QStringLiteral("Documento"), 22},
                                                   {QStringLiteral("Valor"), 22},     {QStringLiteral("Emissão"), 20},
                                                   {QStringLiteral("Vencimento"), 20}, {QStringLiteral("Plano de contas"), w - 144}};
    report::Band& cab = columnHeader();
    cab.height = 6;
    report::Band& det = detail();
    det.height = 5;
    double x = 0;
    for (int i = 0; i < colunas.size(); ++i) {
        cab.label(x, 0, colunas[i].second, 5, colunas[i].first).font = report::fontePadrao(9, true);
        // Title and field are matched by position, not by name, so column i always shows field i
        // of the rows.
        report::Text& t = det.field(x, 0, colunas[i].second, 5, Linhas.fieldNames()[i]);
        t.font = report::fontePadrao(9);
        if (i == 2) t.alignment = Qt::AlignRight | Qt::AlignVCenter;
        x += colunas[i].second;
    }
    cab.line(0, 5.5, w);
    report::Band& soma = summary();
    soma.height = 8;
    soma.line(0, 0.5, w);
    // Ends at 60 + 44 = 104, the right edge of the value column (60 + 22 + 22), so the total lines
    // up with the amounts.
    report::Text& t = soma.label(60, 1.5, 44, 5, QStringLiteral("Total: ") + moedaPrevisao(Soma));
    t.font = report::fontePadrao(9, true);
    t.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Everything sits inside a frame 78 high in a band of 80, so added content has to fit within those
// limits.
TFRel_AutorizacaoPagamento::TFRel_AutorizacaoPagamento(const report::DadosEmpresa& empresa,
                                                       const finance::DadosPrevisao& p)
{
    title = QStringLiteral("Autorização de pagamento");
    paginaPrevisao(*this);
    const double w = contentWidth();
    report::Band& corpo = summary();
    corpo.height = 80;
    corpo.box(0, 0, w, 78);
    report::Text& titulo = corpo.label(0, 4, w, 8, title);
    titulo.font = report::fontePadrao(14, true);
    titulo.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    corpo.label(0, 13, w, 6, empresa.RazaoSocial).alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    const QList<QPair<QString, QString>> linhas = {
        {QStringLiteral("Documento"), p.documento},
        {QStringLiteral("Vencimento"), p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("Valor"), QStringLiteral("R$ ") + moedaPrevisao(p.valor)},
        {QStringLiteral("Histórico:"), p.historico}};
    // The four rows fall at 24, 32, 40 and 48, which leaves space above the line for the approval
    // mark at 70. A long text that wraps does not push the next row down.
    double y = 24;
    for (const auto& [rotulo, valor] : linhas) {
        corpo.label(8, y, 30, 6, rotulo).font = report::fontePadrao(10, true);
        report::Text& v = corpo.label(40, y, w - 48, 6, valor);
        v.font = report::fontePadrao(10);
        v.wordWrap = true;
        y += 8;
    }
    // Starts 90 before the right edge and is 80 long, which leaves 10 free inside the frame.
    corpo.line(w - 90, 70, 80);
    corpo.label(w - 90, 71, 80, 5, QStringLiteral(" Visto:")).font = report::fontePadrao(10);
}
