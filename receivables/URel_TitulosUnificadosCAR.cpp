/*
 * Lays out and fills a printed list of titles with a sum at the foot. The constructor fixes the
 * page, the columns and the summary while QCAR is still empty; Abrir then runs the query and adds
 * one row per title. The two meet only through the field names of QCAR, so a renamed column must
 * change in the constructor's field list and in the column table, and addRow must keep the order
 * of that list. Abrir has to run before printing.
 */
#include "receivables/URel_TitulosUnificadosCAR.h"

#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "receivables/CodigosTitulo.h"

using report::fontePadrao;

TFRel_TitulosUnificadosCAR::TFRel_TitulosUnificadosCAR(const report::DadosEmpresa& empresa)
    : QCAR({QStringLiteral("Emissao"), QStringLiteral("Vencimento"), QStringLiteral("Documento"), QStringLiteral("Cheque"),
            QStringLiteral("Cliente"), QStringLiteral("Nome"), QStringLiteral("Valor"), QStringLiteral("Descricao"),
            QStringLiteral("Origem")})
{
    title = QStringLiteral("Títulos unificados (CAR)");
    setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    setDataSource(&QCAR);
    report::cabecalhoEmpresa(*this, empresa, title);
    const double w = contentWidth();

    struct Coluna {
        double x, largura;
        const char *titulo, *campo, *mascara;
        bool direita;
    };
    // Positions from the left edge are fixed and the last three hang from the right edge. With w =
    // 190 (A4 less 10 on each side) `Valor` starts at 139, just where `Nome` ends (91 + 48), so a
    // narrower page would make them overlap.
    const Coluna colunas[] = {
        {0, 18, "Emissão", "Emissao", "dd/mm/yyyy", false},  {19, 18, "Vencimento", "Vencimento", "dd/mm/yyyy", false},
        {38, 22, "Documento", "Documento", "", false},       {61, 16, "Cheque", "Cheque", "", false},
        {78, 12, "Cód.", "Cliente", "", false},              {91, 48, "Cliente", "Nome", "", false},
        {w - 51, 20, "Valor", "Valor", "#,##0.00", true},    {w - 30, 24, "Recebimento", "Descricao", "", false},
        {w - 6, 6, "Or.", "Origem", "", false},
    };
    report::Band& cab = columnHeader();
    cab.height = 6;
    detail().height = 4.5;
    for (const Coluna& c : colunas) {
        report::Text& t = cab.label(c.x, 0.5, c.largura, 4.5, QString::fromUtf8(c.titulo));
        t.font = fontePadrao(8, true);
        report::Text& d = detail().field(c.x, 0, c.largura, 4.5, QString::fromLatin1(c.campo), QString::fromLatin1(c.mascara));
        d.font = fontePadrao(7);
        if (c.direita) t.alignment = d.alignment = Qt::AlignRight | Qt::AlignTop;
    }
    cab.line(0, 5.5, w);

    // The sum reads `Valor` by name from the current row, so it needs the Currency that Abrir
    // stores there.
    report::Sum& soma = addSum([this] { return field(QStringLiteral("Valor")); });
    report::Band& resumo = summary();
    resumo.height = 7;
    // The rule (w - 71 + 40) and the total (w - 81 + 50) both end at w - 31, the right edge of the
    // `Valor` column (w - 51 + 20), so the total lines up under the values.
    resumo.line(w - 71, 0.5, 40);
    report::Text& total = resumo.expression(w - 81, 1.5, 50, 4.5, [&soma] { return soma.value(); }, QStringLiteral("R$ #,##0.00"));
    total.font = fontePadrao(8, true);
    total.alignment = Qt::AlignRight | Qt::AlignTop;
}

void TFRel_TitulosUnificadosCAR::Abrir(db::Database& banco, qint64 chave2)
{
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT CAReceber.Emissao, CAReceber.Vencimento, CAReceber.Documento, CAReceber.Cliente, CAReceber.Valor, "
                       "CAReceber.Tipo, CAReceber.Cheque, CAReceber.Origem, Cad_Clientes.Nome, Cad_Faturadores.Descricao "
                       "FROM CAReceber LEFT JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente "
                       "LEFT JOIN Cad_Faturadores ON Cad_Faturadores.Faturador = CAReceber.Tipo "
                       "WHERE CAReceber.Cancelado = ? AND CAReceber.Unificado = ? AND CAReceber.Origem = ? "
                       "ORDER BY CAReceber.Emissao, CAReceber.Chave2"),
        {QStringLiteral("F"), chave2, receivables::origem::UnificadoOrigem});
    // The left joins keep a title whose client or payment method is not registered; its name or
    // description is then printed empty.
    while (q->next()) {
        auto data = [&](int i) { return db::sql::fromDb(b, db::FieldType::Date, q->value(i)).toDate(); };
        const Currency valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(4)).toLongLong());
        // The indexes follow the SELECT, the order follows the fields of QCAR: `Cheque` is column
        // 6 of the query but the fourth field here. `Tipo` (5) serves only the join.
        QCAR.addRow({data(0), data(1), q->value(2).toString(), q->value(6).toString(), q->value(3).toString(),
                     q->value(8).toString(), QVariant::fromValue(valor), q->value(9).toString(), q->value(7).toString()});
    }
}
