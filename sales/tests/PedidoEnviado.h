/*
 * Builds one fixed sales document through the real sending routine and turns its stored rows into
 * text for comparison. EnviarPedidoDeTeste inserts the client, the payment method and two pending
 * lines, sends them and returns the key; ValoresDoPedido takes that key and reads back the stock
 * lines and the titles. A test can call the second function before and after an action and compare
 * the two lists. Both work on the database passed in, whose tables must already exist.
 */
#pragma once
// A sales document made from a pending order, as "Enviar para vendas"
// leaves it: client 00050 bought 100 × 2.00 of P1 and 3 × 50.00 of P2
// (350.00) and pays in two titles of 175.00, at 0 and 30 days.
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"
#include "sales/Pendencias.h"

#include <QStringList>

inline QString EnviarPedidoDeTeste(db::Database& d, const QDateTime& agora)
{
    // Turns a decimal text into the form in which the back-end stores money. The parse result is
    // used without a check, so the text must be a valid amount.
    auto dinheiro = [&d](const char* t) {
        return db::sql::toDb(d.backend(), db::FieldType::Money, qlonglong(Currency::parse(QLatin1String(t))->raw()));
    };
    bancoteste::Inserir(d, QStringLiteral("Cad_Clientes"),
                        {{"Cliente", "00050"}, {"Nome", "LOJA DO PEDIDO"}, {"UF", "SP"}, {"Prazo", "07"}});
    // The first term is 0 and the second 30: the leading zero counts as an instalment due on the
    // day itself, which gives two titles and not one.
    bancoteste::Inserir(d, QStringLiteral("Cad_Faturadores"),
                        {{"Faturador", "07"}, {"Descricao", "0/30"}, {"Prazo01", 0.0}, {"Prazo02", 30.0}});
    // Quantities are negative because the goods leave the stock; the amount due is their opposite
    // times the price, 100 x 2 + 3 x 50 = 350.
    const struct { const char* produto; double quantidade; const char* preco; } linhas[] = {
        {"P1", -100.0, "2"}, {"P2", -3.0, "50"}};
    for (const auto& l : linhas)
        bancoteste::Inserir(d, QStringLiteral("Estoque"),
                            {{"Chave1", "PENDE"}, {"Data", agora}, {"Produto", l.produto}, {"Quantidade", l.quantidade},
                             {"Preco", dinheiro(l.preco)}, {"Faturado", "2"}, {"Cliente", "00050"}, {"Tipo", "Saída"},
                             {"Cancelado", "F"}, {"Historico", "BALCÃO"}, {"Responsavel", "ANA"}});
    sales::EnvioVendas e;
    e.cliente = sales::LerClientePendencia(d, QStringLiteral("00050"));
    // Empty dates set no period, so both lines just inserted for the client are picked up.
    e.linhas = sales::LinhasListadas(d, {QStringLiteral("00050"), {}, {}});
    // The total is given, not summed from the lines: a change to quantities or prices above has to
    // be repeated here.
    e.totalPendencia = Currency::fromInt(350);
    e.tpRecebimento = QStringLiteral("07");
    e.login = QStringLiteral("MARIA");
    e.agora = agora;
    return sales::EnviarParaVendas(d, e).chave;
}

// The document's lines and titles as money and goods (the parts printing,
// numbering, cancelling and reversing must keep), one text a row.
inline QStringList ValoresDoPedido(db::Database& d, const QString& chave)
{
    QStringList r;
    // The way back from dinheiro: the stored value becomes a Currency and then text with two
    // decimals, so the lists compare equal on back-ends that store money differently.
    auto moeda = [&d](const QVariant& v) {
        return Currency::fromRaw(db::sql::fromDb(d.backend(), db::FieldType::Money, v).toLongLong()).toPlainString(2);
    };
    {
        // The inner block ends this statement before the second query starts.
        db::sql::Statement st = db::sql::exec(
            d, QStringLiteral("SELECT Chave2, Produto, Quantidade, Preco, Tipo, Faturado FROM Estoque WHERE Chave1 = ? "
                              "ORDER BY Chave2"),
            {chave});
        // The arg call with six texts fills the markers in one pass, so a percent sign inside a
        // product code is not taken for another marker.
        while (st->next())
            r << QStringLiteral("linha %1 %2 %3 x %4 %5 %6")
                     .arg(st->value(0).toString(), st->value(1).toString(), QString::number(st->value(2).toDouble()),
                          moeda(st->value(3)), st->value(4).toString(), st->value(5).toString());
    }
    db::sql::Statement st = db::sql::exec(
        d, QStringLiteral("SELECT Chave2, Valor, Valor2, Vencimento, Origem, Tipo FROM CAReceber WHERE Chave = ? "
                          "ORDER BY Chave2"),
        {chave});
    while (st->next())
        r << QStringLiteral("título %1 %2 %3 %4 %5 %6")
                 .arg(st->value(0).toString(), moeda(st->value(1)), moeda(st->value(2)),
                      db::sql::fromDb(d.backend(), db::FieldType::Date, st->value(3)).toDate().toString(Qt::ISODate),
                      st->value(4).toString(), st->value(5).toString());
    // Stock lines come first and titles after them, each group by Chave2, so the order is stable
    // and two lists can be compared directly.
    return r;
}
