#include "receivables/EstadosTitulo.h"

#include "platform/db/Sql.h"
#include "receivables/CodigosTitulo.h"

#include <QRegularExpression>

namespace receivables {

namespace {

// The text of a state with "%1." before each column (the table or alias)
// and whether it binds today. Origin codes are fixed texts of this unit;
// a title without an origin is neither consumed nor a returned cheque.
struct TextoEstado {
    QString texto;
    bool usaHoje = false;
    bool usaUltimoDia = false;   // binds the last representable day after today
};

TextoEstado textoDoEstado(EstadoTitulo e)
{
    const QString naoCancelado = QStringLiteral("%1.Cancelado = 'F'");
    const QString listavel = naoCancelado + QStringLiteral(" AND %1.Valor IS NOT NULL");
    const QString aberto = listavel + QStringLiteral(" AND %1.Recebimento IS NULL AND %1.DataVendaCredito IS NULL");
    const QString consumido = QStringLiteral("%1.Origem IN ('") + origem::UnificadoOrigem + QStringLiteral("', '")
                              + origem::ParcialOrigem + QStringLiteral("')");
    const QString baixado = QStringLiteral("%1.Recebimento IS NOT NULL AND (%1.Origem IS NULL OR NOT (") + consumido
                            + QStringLiteral("))");
    const QString comCheque = QStringLiteral("%1.Cheque IS NOT NULL AND %1.Cheque <> ''");
    const QString chequeDevolvido = QStringLiteral("%1.Origem = '") + origem::ChequeDevolvidoNovo + QStringLiteral("'");
    switch (e) {
    case EstadoTitulo::NaoCancelado: return {naoCancelado};
    case EstadoTitulo::Listavel: return {listavel};
    case EstadoTitulo::Aberto: return {aberto};
    case EstadoTitulo::AbertoSemChequePre:
        return {aberto + QStringLiteral(" AND (NOT (") + comCheque + QStringLiteral(") OR ") + chequeDevolvido
                + QStringLiteral(")")};
    case EstadoTitulo::ChequePreDatado:
        return {aberto + QStringLiteral(" AND ") + comCheque + QStringLiteral(" AND (%1.Origem IS NULL OR NOT (")
                + chequeDevolvido + QStringLiteral("))")};
    case EstadoTitulo::Vendido: return {QStringLiteral("%1.Recebimento IS NULL AND %1.DataVendaCredito IS NOT NULL")};
    case EstadoTitulo::Baixado: return {baixado};
    // The settled titles are most of a carrier's titles: their list walks
    // the index of its order and stops at a full screen. Written "+column",
    // the settlement date leads no plan on SQLite, which plans without
    // statistics and would read most of the table through it to sort it
    // (Firebird reads "+column" as the column).
    case EstadoTitulo::BaixadoAteHoje: {
        QString t = baixado + QStringLiteral(" AND %1.Recebimento <= ?");
        return {t.replace(QStringLiteral("%1.Recebimento"), QStringLiteral("+%1.Recebimento")), true};
    }
    // Settlements dated after today are few: bounded on both sides, the
    // range on the settlement date looks as narrow as it is to SQLite's
    // planner, which then reads it from its index rather than walking the
    // list's order through most of the table.
    case EstadoTitulo::BaixadoDataFutura:
        return {baixado + QStringLiteral(" AND %1.Recebimento > ? AND %1.Recebimento <= ?"), true, true};
    case EstadoTitulo::Consumido: return {QStringLiteral("%1.Recebimento IS NOT NULL AND ") + consumido};
    case EstadoTitulo::EnviadoBanco: return {QStringLiteral("%1.Cobranca IS NOT NULL")};
    case EstadoTitulo::Cancelado: return {QStringLiteral("%1.Cancelado = 'T'")};
    }
    return {};
}

QString textoComTabela(EstadoTitulo e, const QString& tabela)
{
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(tabela).hasMatch())
        throw db::Error(QStringLiteral("\"%1\" não é o nome de uma tabela.").arg(tabela));
    QString t = textoDoEstado(e).texto;
    return t.replace(QStringLiteral("%1"), tabela);
}

QVariantList valoresDoEstado(EstadoTitulo e, db::Backend b, const QDate& hoje)
{
    const TextoEstado t = textoDoEstado(e);
    QVariantList v;
    if (t.usaHoje) v << db::sql::toDb(b, db::FieldType::Date, hoje);
    if (t.usaUltimoDia) v << db::sql::toDb(b, db::FieldType::Date, QDate(9999, 12, 31));
    return v;
}

}

CondicaoEstado Condicao(EstadoTitulo e, db::Backend b, const QDate& hoje, const QString& tabela)
{
    return {QStringLiteral("(") + textoComTabela(e, tabela) + QStringLiteral(")"), valoresDoEstado(e, b, hoje)};
}

QString NomeEstado(EstadoTitulo e)
{
    switch (e) {
    case EstadoTitulo::NaoCancelado: return QStringLiteral("NaoCancelado");
    case EstadoTitulo::Listavel: return QStringLiteral("Listavel");
    case EstadoTitulo::Aberto: return QStringLiteral("Aberto");
    case EstadoTitulo::AbertoSemChequePre: return QStringLiteral("AbertoSemChequePre");
    case EstadoTitulo::ChequePreDatado: return QStringLiteral("ChequePreDatado");
    case EstadoTitulo::Vendido: return QStringLiteral("Vendido");
    case EstadoTitulo::Baixado: return QStringLiteral("Baixado");
    case EstadoTitulo::BaixadoAteHoje: return QStringLiteral("BaixadoAteHoje");
    case EstadoTitulo::BaixadoDataFutura: return QStringLiteral("BaixadoDataFutura");
    case EstadoTitulo::Consumido: return QStringLiteral("Consumido");
    case EstadoTitulo::EnviadoBanco: return QStringLiteral("EnviadoBanco");
    case EstadoTitulo::Cancelado: return QStringLiteral("Cancelado");
    }
    return {};
}

void DeclararEstado(core::ComandoSQL& comando, EstadoTitulo e, const QString& tabela)
{
    comando.condicao(NomeEstado(e), QStringLiteral("(") + textoComTabela(e, tabela) + QStringLiteral(")"));
}

void UsarEstado(core::ComandoSQL& comando, EstadoTitulo e, db::Backend b, const QDate& hoje)
{
    comando.usar(NomeEstado(e), valoresDoEstado(e, b, hoje));
}

}
