/*
 * Builds the receipt in two stages: the database read fills a plain DadosReciboContrato, and the
 * report constructor lays that struct out without touching the database. No data source is set
 * here, so the texts sit in the title and summary bands and are written at construction. QRLData
 * and QRLValor keep two of those labels reachable afterwards.
 */
#include "receivables/UReciboContratos.h"

#include "platform/db/Sql.h"
#include "platform/format/Formato.h"

#include <QFileInfo>

using report::fontePadrao;

namespace receivables {

// Throws db::Error when the title is gone, while a missing company row only leaves razaoSocial
// empty. The left joins keep a title whose client or service is not registered, and its null
// columns become empty text.
DadosReciboContrato LerReciboContrato(db::Database& banco, qint64 chave2)
{
    DadosReciboContrato d;
    {
        db::sql::Statement q = db::sql::exec(
            banco,
            QStringLiteral("SELECT cl.Nome, c.Valor, p.Descricao, c.Vencimento, c.Observacoes FROM Contratos c "
                           "LEFT JOIN Cad_Clientes cl ON cl.Cliente = c.Cliente "
                           "LEFT JOIN Cad_Produtos p ON p.Produto = c.Servico WHERE c.Chave2 = ?"),
            {chave2});
        const bool tem = q->next();
        // Checked before `tem` is judged, so an error raised here is not reported as a title that
        // no longer exists.
        db::sql::checkFetch(*q);
        if (!tem) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
        const db::Backend b = banco.backend();
        d.nome = q->value(0).toString();
        // The amount goes through its raw integer form, not through a double.
        d.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(1)).toLongLong());
        d.descricaoServico = q->value(2).toString();
        d.vencimento = db::sql::fromDb(b, db::FieldType::Date, q->value(3)).toDate();
        d.observacoes = q->value(4).toString();
    }
    db::sql::Statement e = db::sql::exec(banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Empresa ORDER BY Empresa"));
    if (e->next()) d.razaoSocial = e->value(0).toString();
    return d;
}

// The quotes keep "de" literal; bare, its d would be read as a day code.
QString DataReciboContrato(const QDate& d) { return formato::FormatDateTime(QStringLiteral("dd \"de\" mmmm \"de\" yyyy"), d); }

}

TFReciboContratos::TFReciboContratos(const receivables::DadosReciboContrato& d, const QString& logo,
                                     const QDateTime& agora)
{
    title = QStringLiteral("Recibo");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    const double w = contentWidth();
    // The explicit reference return matters: plain `auto` would return a copy, and the alignment
    // and wrapping set below would miss the text in the band.
    const auto rotulo = [](report::Band& b, double x, double y, double largura, const QString& t, bool negrito = false) -> report::Text& {
        report::Text& r = b.label(x, y, largura, 6, t);
        r.font = fontePadrao(11, negrito);
        return r;
    };

    // A path that names no existing regular file counts as no logo, and the constructor then sets
    // up no page header.
    ComLogo = !logo.trimmed().isEmpty() && logo != u"Vazio" && QFileInfo(logo).isFile();
    if (ComLogo) {
        report::Band& cab = pageHeader();
        cab.height = 30;
        cab.image(0, 0, 70, 28, logo);
    }

    report::Band& tit = titleBand();
    tit.height = 16;
    report::Text& recibo = tit.label(0, 3, w, 9, QStringLiteral("Recibo"));
    recibo.font = fontePadrao(16, true);
    recibo.font.setItalic(true);
    recibo.font.setUnderline(true);
    recibo.alignment = Qt::AlignHCenter | Qt::AlignTop;
    tit.label(w - 50, 4, 50, 5, formato::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), agora)).alignment =
        Qt::AlignRight | Qt::AlignTop;

    report::Band& corpo = summary();
    corpo.height = 110;
    rotulo(corpo, 0, 4, 32, QStringLiteral("Recebemos de "));
    rotulo(corpo, 32, 4, w - 32, d.nome, true);
    rotulo(corpo, 0, 13, 32, QStringLiteral("a quantia de "));
    QRLValor = &rotulo(corpo, 32, 13, 40, formato::Format(QStringLiteral("%m"), {QVariant::fromValue(d.valor)}), true);
    rotulo(corpo, 75, 13, 25, QStringLiteral("referente à"));
    report::Text& servico = rotulo(corpo, 100, 13, w - 100, d.descricaoServico, true);
    servico.wordWrap = true;
    rotulo(corpo, 0, 22, w, QStringLiteral("por este recibo damos plena e total quitação."));
    QRLData = &rotulo(corpo, 0, 40, w, receivables::DataReciboContrato(d.vencimento));
    QRLData->alignment = Qt::AlignRight | Qt::AlignTop;
    corpo.line(w / 2 - 60, 70, 120);
    rotulo(corpo, 0, 71, w, d.razaoSocial).alignment = Qt::AlignHCenter | Qt::AlignTop;
    rotulo(corpo, 0, 86, 14, QStringLiteral("Obs.:"), true);
    report::Text& obs = rotulo(corpo, 14, 86, w - 14, d.observacoes);
    obs.wordWrap = true;
    // The notes get twice the usual height of 6 and end at 86 + 12 = 98, inside the band's 110.
    obs.rect.setHeight(12);
}
