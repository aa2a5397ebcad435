/*
 * Divides amounts into instalments of whole cents and writes them as receivable titles. The
 * counter sale has its own path, with net amounts after a fee. The freight path first makes a plan
 * from the payment form's terms, without writing, and then either appends it, adjusts the stored
 * titles to it, or deletes and writes again. Amounts are handled as raw ten-thousandths, so 100
 * raw units are one cent. The writing routines open a transaction, and those that combine deletion
 * with rewriting wrap both steps in one.
 */
#include "sales/Parcelas.h"

#include "core/Perfil.h"
#include "platform/base/Caracteres.h"
#include "platform/base/Exact.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Arredondamentos.h"

#include <QRegularExpression>

namespace sales {

namespace {
// Money goes to toDb as its raw integer in ten-thousandths, never as a floating-point number.
QVariant dinheiro(const Currency& c) { return QVariant(qlonglong(c.raw())); }
}

int QuantidadeDeParcelas(const QList<double>& prazos)
{
    // The count is the highest position from 2 to 12 with a non-zero term, not how many are
    // filled: 30, 0, 90 gives 3. The first term is not looked at, so an empty list or one of zeros
    // still gives 1.
    int n = 1;
    for (int k = 2; k <= 12 && k <= prazos.size(); ++k)
        if (prazos[k - 1] != 0) n = k;
    return n;
}

// Gives equal rounded shares and leaves the difference to the last, so the parts add up to the
// total rounded to the cent. 100.00 in 3 gives 33.33, 33.33 and 33.34.
QList<Parcela> DividirParcelas(Currency total, const QList<double>& prazos, int quantidade)
{
    QList<Parcela> r;
    // A quantity of zero or less means "count from the terms".
    const int n = quantidade > 0 ? quantidade : QuantidadeDeParcelas(prazos);
    // Terms are numbered from 1; a position beyond the list counts as 0 days.
    auto prazo = [&](int i) { return i <= prazos.size() ? prazos[i - 1] : 0.0; };
    int64_t soma = 0;   // cents
    for (int i = 1; i < n; ++i) {
        const int64_t c = divRoundHalfEven(total.raw(), 100 * n);
        // A share that rounds to zero makes no instalment, but the numbering keeps its place: 0.01
        // in 3 yields a single entry, numbered 3 of 3. The result can therefore be shorter than n.
        if (c != 0) r.append({i, n, prazo(i), Currency::fromCents(c)});
        soma += c;
    }
    // The sum is in cents and the total in ten-thousandths, hence the factor of 100 before
    // subtracting.
    const int64_t ultima = divRoundHalfEven(total.raw() - soma * 100, 100);
    if (ultima != 0) r.append({n, n, prazo(n), Currency::fromCents(ultima)});
    return r;
}

// Same division as DividirParcelas, with terms at a fixed interval starting at day 0: three
// instalments at 30 days fall on 0, 30 and 60. Zero amounts are kept here, so the list has exactly
// n entries, which GravarParcelasBalcao needs to pair two lists by index. A quantity below 1 gives
// an empty list.
QList<Parcela> DividirEmParcelas(Currency total, int n, int intervalo)
{
    QList<Parcela> r;
    if (n < 1) return r;
    int64_t soma = 0;   // cents
    for (int i = 1; i < n; ++i) {
        // The product is widened to 64 bits so that a large n cannot overflow an int.
        const int64_t c = divRoundHalfEven(total.raw(), 100 * int64_t(n));
        r.append({i, n, double(intervalo) * (i - 1), Currency::fromCents(c)});
        soma += c;
    }
    const int64_t ultima = divRoundHalfEven(total.raw() - soma * 100, 100);
    r.append({n, n, double(intervalo) * (n - 1), Currency::fromCents(ultima)});
    return r;
}

Currency ValorLiquidoParcela(Currency bruto, double taxa)
{
    // (gross - fee% of gross) x 100 rounded, halves to even, over 100.
    return bruto.percentAdded(-Exact::fromDouble(taxa), arredondamento::LiquidoDoRecebimento);
}

// Writes the instalments of a counter sale in one transaction and returns their keys in instalment
// order. Gross and net amounts are worked out side by side, and the due dates run from the first
// one given.
QList<qint64> GravarParcelasBalcao(db::Database& banco, const ParametrosParcelasBalcao& p)
{
    QList<qint64> ids;
    const db::Backend b = banco.backend();
    const QDate hoje = p.hoje.isValid() ? p.hoje : QDate::currentDate();
    const QList<Parcela> parcelas = DividirEmParcelas(p.valor, p.quantidade);
    // Taking the fee from the total and then dividing can differ by a cent from taking it per
    // instalment. With 100.00 in 3 at 2.5 %, the net total 97.50 divides into three of 32.50,
    // while netting 33.33, 33.33 and 33.34 gives 32.50, 32.50 and 32.51.
    const QList<Parcela> liquidas =
        p.liquidoPeloTotal ? DividirEmParcelas(LiquidoTotalRecebimento(p.valor, p.taxa), p.quantidade) : QList<Parcela>();
    auto data = [b](const QDate& d) { return db::sql::toDb(b, db::FieldType::Date, d); };
    auto valor = [b](Currency c) { return db::sql::toDb(b, db::FieldType::Money, dinheiro(c)); };
    db::inTransaction(banco, [&] {
        // Cleared inside the body, so the list holds only keys from the run that returns them.
        ids.clear();
        for (qsizetype i = 0; i < parcelas.size(); ++i) {
            const Parcela& pc = parcelas[i];
            // The net comes from the divided net total, else from the caller's own function if one
            // is set, else from the standard fee calculation.
            const Currency liquido = p.liquidoPeloTotal ? liquidas[i].valor
                                     : p.liquido         ? p.liquido(pc.valor, p.taxa)
                                                         : ValorLiquidoParcela(pc.valor, p.taxa);
            const QDate vencimento = p.primeiroVencimento.addDays(qRound64(pc.dias));
            QStringList colunas{QStringLiteral("Chave"), QStringLiteral("Tipo"), QStringLiteral("Documento"),
                                QStringLiteral("Historico"), QStringLiteral("Emissao"), QStringLiteral("Vencimento"),
                                QStringLiteral("Dias"), QStringLiteral("VLOriginal"), QStringLiteral("Valor2"),
                                QStringLiteral("Valor"), QStringLiteral("Origem"), QStringLiteral("Responsavel")};
            // Values follow the order of colunas above. Valor2 takes the instalment's gross and
            // Valor its net, while VLOriginal takes either that net or the whole amount of the
            // sale. Dias is counted from today, not from the issue date, and is negative for a due
            // date already past.
            QVariantList v{p.chave, p.formaRecebimento,
                           QStringLiteral("P %1/%2").arg(pc.numero).arg(pc.quantidade), p.historico,
                           data(p.emissao), data(vencimento), double(hoje.daysTo(vencimento)),
                           valor(p.vlOriginalLiquido ? liquido : p.valor), valor(pc.valor), valor(liquido), p.origem,
                           p.responsavel};
            // Without a client the column is left out of the INSERT instead of being written as an
            // empty string.
            if (!p.cliente.isEmpty()) {
                colunas << QStringLiteral("Cliente");
                v << p.cliente;
            }
            ids << car::Incluir(banco, colunas, v);
        }
    });
    return ids;
}

Currency LiquidoTotalRecebimento(Currency valor, double taxa)
{
    // (100 - fee) x value rounded to the cent, halves to even.
    return valor.percentAdded(-Exact::fromDouble(taxa), arredondamento::LiquidoDoRecebimento);
}

Currency ValorParcelavel(Currency base, Currency icmSubstValor, double icms)
{
    // Profile 244 is tested first, so it prevails if 385 is active too.
    if (perfil::Ativo(244)) return base + icmSubstValor;
    // The limit keeps the divisor above zero; at 100 or more the base is returned unchanged. With
    // 12 % a base of 100.00 becomes 100 × 100 / 88 = 113.6364.
    if (perfil::Ativo(385) && icms < 100) {
        // base / (1 - icms/100) = base × 100 / (100 - icms), to the ten-thousandth.
        return (Exact(base) * 100 / (Exact(100) - Exact::fromDouble(icms))).toCurrency(arredondamento::BaseBrutaICMS);
    }
    return base;
}

QString SufixoParcela(int numero, int quantidade)
{
    return QStringLiteral("P%1/%2").arg(numero).arg(quantidade);
}

// Keeps the instalment suffix when a title's document number changes: "123P2/3" with new number
// "456" becomes "456P2/3". A title without a suffix just takes the new number.
QString RenomearTitulo(const QString& tituloAntigo, const QString& novoDocumento)
{
    // Anchored at the end, so a similar sequence earlier in the number is left alone. The digits
    // must follow the P directly, which means the "P 1/3" form written by GravarParcelasBalcao
    // does not match.
    static const QRegularExpression sufixo(QStringLiteral("P(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = sufixo.match(tituloAntigo);
    if (!m.hasMatch()) return novoDocumento;
    return novoDocumento + SufixoParcela(m.captured(1).toInt(), m.captured(2).toInt());
}

namespace {

// The rows CalcularCAR writes for `p`: each instalment's number, term, due
// date and amount, with the payer's bearer; `aviso` when none can be made.
struct PlanoCAR {
    struct Linha {
        QString documento;
        double dias = 0;
        QDate vencimento;
        Currency valor;
    };
    QList<Linha> linhas;
    QString portador;
    // Positions the amount was divided into. It can exceed linhas.size(), because DividirParcelas
    // leaves out shares of zero.
    int quantidade = 0;
    QString aviso;
};

// Only reads and calculates, so a caller can compare the plan with the stored titles before
// touching them. A zero amount gives an empty plan without a notice; an unknown payment form gives
// an empty plan with one.
PlanoCAR planejar(db::Database& banco, const ParametrosCAR& p)
{
    PlanoCAR r;
    if (p.valor.isZero()) return r;
    QList<double> prazos;
    int preenchidos = 1;   // highest position from 2 to 12 holding a value
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Prazo01, Prazo02, Prazo03, Prazo04, Prazo05, Prazo06, Prazo07, Prazo08, "
                           "Prazo09, Prazo10, Prazo11, Prazo12 FROM Cad_Faturadores WHERE Faturador = ?"),
            {p.formaRecebimento});
        if (!st->next()) {
            // A failed read must not be reported to the user as an unregistered payment form.
            db::sql::checkFetch(*st);
            r.aviso = p.formaRecebimento.trimmed().isEmpty()
                ? QStringLiteral("Forma de recebimento não informada: as parcelas não foram geradas.")
                : QStringLiteral("Forma de recebimento \"%1\" não cadastrada: as parcelas não foram geradas.")
                      .arg(p.formaRecebimento);
            return r;
        }
        for (int i = 0; i < 12; ++i) {
            prazos << st->value(i).toDouble();
            // Counts by null, unlike QuantidadeDeParcelas, which counts by non-zero. A second term
            // stored as 0 with the later ones null makes 2 instalments here and 1 there;
            // prazoPreenchidoConta chooses between them.
            if (i > 0 && !st->value(i).isNull()) preenchidos = i + 1;
        }
    }
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Portador FROM Cad_Clientes WHERE Cliente = ?"),
                                              {p.cliente});
        if (st->next()) r.portador = st->value(0).toString();
    }
    r.quantidade = p.prazoPreenchidoConta ? preenchidos : QuantidadeDeParcelas(prazos);
    const db::ColumnDef* colDoc = db::Schema::find(car::Tabela)->column(QStringLiteral("Documento"));
    for (const Parcela& pc : DividirParcelas(p.valor, prazos, r.quantidade)) {
        const QString documento = p.documento + SufixoParcela(pc.numero, pc.quantidade);
        // Checked while planning, before this plan's rows are written, and on the full title: the
        // suffix takes places too, four for "P1/3" and six for "P10/12".
        if (colDoc && Caracteres(documento) > colDoc->size)
            throw db::Error(QStringLiteral("O número \"%1\" da parcela passa das %2 posições do título: "
                                           "use um número de documento mais curto.")
                                .arg(documento)
                                .arg(colDoc->size));
        r.linhas.append({documento, pc.dias, p.emissao.addDays(qRound64(pc.dias)), pc.valor});
    }
    return r;
}

// Appends the planned rows.
void gravar(db::Database& banco, const ParametrosCAR& p, const PlanoCAR& plano)
{
    // The order must match the value list below. AcertarParcelas recognises untouched rows by
    // these same contents, so a change to what is written here needs the same change in its
    // comparison.
    static const QStringList colunas{"Chave",  "Tipo",        "Documento", "Dias",        "Emissao",       "Vencimento",
                                     "Valor",  "Valor2",      "VLOriginal", "Cliente",    "Responsavel",   "Portador",
                                     "Origem", "Criador",     "PP",         "TaxaBoleto", "ComissVendedor", "Cancelado"};
    const db::Backend b = banco.backend();
    db::inTransaction(banco, [&] {
        for (const PlanoCAR::Linha& l : plano.linhas)
            car::Acrescentar(
                banco, colunas,
                {p.chave, p.formaRecebimento, l.documento, l.dias,
                 db::sql::toDb(b, db::FieldType::Date, p.emissao), db::sql::toDb(b, db::FieldType::Date, l.vencimento),
                 db::sql::toDb(b, db::FieldType::Money, dinheiro(l.valor)),
                 db::sql::toDb(b, db::FieldType::Money, dinheiro(l.valor)),
                 db::sql::toDb(b, db::FieldType::Money, dinheiro(l.valor)), p.cliente, p.responsavel, plano.portador,
                 p.origem, p.criador, QStringLiteral("F"), 0.0, p.comissVendedor, QStringLiteral("F")});
    });
}

}

ResultadoCAR CalcularCAR(db::Database& banco, const ParametrosCAR& p)
{
    // Planning comes first, so an exception there leaves the table as it was.
    const PlanoCAR plano = planejar(banco, p);
    gravar(banco, p, plano);
    return {plano.quantidade, plano.aviso};
}

// Brings the stored instalments into line with a new plan. If they still look exactly as gravar
// leaves them and match the plan in number, the amounts are updated in place and the rows keep
// their keys; otherwise they are deleted and written again.
ResultadoCAR AcertarParcelas(db::Database& banco, const ParametrosCAR& p)
{
    ResultadoCAR r;
    db::inTransaction(banco, [&] {
        const PlanoCAR plano = planejar(banco, p);
        r = {plano.quantidade, plano.aviso};
        // The stored instalments, in the order they were written.
        struct Guardada {
            qint64 chave2;
            QString documento, tipo, cliente, portador, origem, pp, cancelado, cheque;
            double dias, taxaBoleto, comissao;
            QDate emissao, vencimento;
            Currency valor, valor2, original;
        };
        QList<Guardada> guardadas;
        {
            const db::Backend b = banco.backend();
            auto moeda = [b](const QVariant& v) {
                return Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
            };
            auto data = [b](const QVariant& v) { return db::sql::fromDb(b, db::FieldType::Date, v).toDate(); };
            // Rows are paired with the plan by index, so the order by key, which is the order of
            // writing, is essential.
            db::sql::Statement st = db::sql::exec(
                banco,
                QStringLiteral("SELECT Chave2, Documento, Tipo, Cliente, Portador, Origem, PP, Cancelado, Cheque, Dias, "
                               "TaxaBoleto, ComissVendedor, Emissao, Vencimento, Valor, Valor2, VLOriginal "
                               "FROM CAReceber WHERE Chave = ? AND Criador = ? ORDER BY Chave2"),
                {p.chave, p.criador});
            while (st->next())
                guardadas.append({st->value(0).toLongLong(), st->value(1).toString(), st->value(2).toString(),
                                  st->value(3).toString(), st->value(4).toString(), st->value(5).toString(),
                                  st->value(6).toString(), st->value(7).toString(), st->value(8).toString(),
                                  st->value(9).toDouble(), st->value(10).toDouble(), st->value(11).toDouble(),
                                  data(st->value(12)), data(st->value(13)), moeda(st->value(14)), moeda(st->value(15)),
                                  moeda(st->value(16))});
            // A read cut short would look like a different number of instalments and set off a
            // rebuild, so it has to throw here.
            db::sql::checkFetch(*st);
        }
        // In place only over rows as a rebuild leaves them, one for each
        // planned instalment: nothing typed over them, only their amounts to follow.
        bool comoFeitas = guardadas.size() == plano.linhas.size() && !plano.linhas.isEmpty();
        // Stops at the first row that differs. Amounts are not compared with the plan, since they
        // are what may change; they must just agree among themselves, because a difference between
        // Valor, Valor2 and VLOriginal means the row was altered after it was written.
        for (qsizetype i = 0; comoFeitas && i < guardadas.size(); ++i) {
            const Guardada& g = guardadas[i];
            const PlanoCAR::Linha& l = plano.linhas[i];
            comoFeitas = g.documento == l.documento && g.tipo == p.formaRecebimento && g.cliente == p.cliente
                && g.portador == plano.portador && g.origem == p.origem && g.pp == u"F" && g.cancelado == u"F"
                && g.cheque.trimmed().isEmpty() && qFuzzyCompare(1 + g.dias, 1 + l.dias) && g.taxaBoleto == 0
                && qFuzzyCompare(1 + g.comissao, 1 + p.comissVendedor) && g.emissao == p.emissao
                && g.vencimento == l.vencimento && g.valor == g.valor2 && g.valor == g.original;
        }
        // An empty plan also comes this way: the stored rows are deleted and none are written.
        if (!comoFeitas) {
            car::Excluir(banco, car::Alcance::DoCriador(p.chave, p.criador));
            gravar(banco, p, plano);
            return;
        }
        // All but the last take one amount; the last the rest.
        const db::Backend b = banco.backend();
        // The three money columns take the same amount, as in gravar, so the rows still pass the
        // comparison next time.
        auto valores = [&](Currency c) {
            const QVariant v = db::sql::toDb(b, db::FieldType::Money, dinheiro(c));
            return QVariantList{v, v, v, p.responsavel};
        };
        const QStringList colunas{QStringLiteral("Valor"), QStringLiteral("Valor2"), QStringLiteral("VLOriginal"),
                                  QStringLiteral("Responsavel")};
        const Currency primeira = plano.linhas.first().valor;
        bool todasIguais = true;
        for (qsizetype i = 0; i + 1 < plano.linhas.size(); ++i) todasIguais = todasIguais && plano.linhas[i].valor == primeira;
        // If the leading amounts are not all the same, one statement cannot serve them, and the
        // titles that differ are updated one by one.
        if (!todasIguais) {
            for (qsizetype i = 0; i < guardadas.size(); ++i)
                if (guardadas[i].valor != plano.linhas[i].valor)
                    car::AlterarTitulo(banco, guardadas[i].chave2, colunas, valores(plano.linhas[i].valor));
            return;
        }
        bool mudou = false;
        // Looks at all but the last row, which is settled separately below.
        for (qsizetype i = 0; i + 1 < guardadas.size(); ++i) mudou = mudou || guardadas[i].valor != primeira;
        // One statement sets the whole group, the last title included, to the common amount.
        if (mudou) car::Alterar(banco, car::Alcance::DoCriador(p.chave, p.criador), colunas, valores(primeira));
        const qsizetype u = guardadas.size() - 1;
        // After the group update the last title holds the common amount, so that is what its
        // planned amount is compared with; otherwise the stored amount is. Going from 100.00 to
        // 110.00 in 3, the group takes 36.67 and the last is then set to 36.66. Going from 99.99
        // to 100.00, only the last changes, from 33.33 to 33.34.
        if (mudou ? plano.linhas[u].valor != primeira : guardadas[u].valor != plano.linhas[u].valor)
            car::AlterarTitulo(banco, guardadas[u].chave2, colunas, valores(plano.linhas[u].valor));
    });
    return r;
}

// Text for refusing a change to the document's values, naming the title that holds it. The date
// appears only for a title received or sold.
QString MensagemParcelaPresa(const ParcelaBloqueada& b)
{
    const QString data = b.data.toString(QStringLiteral("dd/MM/yyyy"));
    const QString inicio = QStringLiteral("Os valores do conhecimento não podem ser alterados: ");
    switch (b.motivo) {
    case ParcelaBloqueada::Motivo::Caixa: return inicio + QStringLiteral("o título %1 foi baixado no caixa.").arg(b.documento);
    case ParcelaBloqueada::Motivo::Recebimento:
        return inicio + QStringLiteral("o título %1 foi baixado em %2.").arg(b.documento, data);
    case ParcelaBloqueada::Motivo::VendaCredito:
        return inicio + QStringLiteral("o título %1 foi vendido em %2.").arg(b.documento, data);
    case ParcelaBloqueada::Motivo::Cobranca:
        return inicio + QStringLiteral("o título %1 foi enviado ao banco.").arg(b.documento);
    }
    // Reached only with a value outside the cases above; the opening words are returned alone.
    return inicio;
}

// Text for the other outcome, in which the titles stay as they are and are not recalculated. It is
// the notice RefazerParcelas returns.
QString MensagemParcelasMantidas(const ParcelaBloqueada& b)
{
    switch (b.motivo) {
    case ParcelaBloqueada::Motivo::Caixa:
        return QStringLiteral("Existem títulos baixados no caixa, os títulos não serão recalculados");
    case ParcelaBloqueada::Motivo::Recebimento: return MensagemTitulosBaixados;
    case ParcelaBloqueada::Motivo::VendaCredito:
        return QStringLiteral("Existem títulos vendidos, os títulos não serão recalculados");
    case ParcelaBloqueada::Motivo::Cobranca:
        return QStringLiteral("Existem títulos enviados ao banco, os títulos não serão recalculados");
    }
    return MensagemTitulosBaixados;
}

// Deletes the document's instalments and, if refazer is set, writes them again from a new plan.
// Both steps share one transaction, so a failure while planning, such as a title number that is
// too long, does not leave the document without instalments.
ResultadoCAR RefazerParcelas(db::Database& banco, const ParametrosCAR& p, bool refazer)
{
    ResultadoCAR r;
    db::inTransaction(banco, [&] {
        r = {};
        if (const std::optional<ParcelaBloqueada> b = car::ExcluirParcelasLivres(banco, p.chave, p.criador)) {
            // Tells the caller that existing titles were kept; a plan's own quantity is never
            // negative. Without refazer, a successful deletion returns 0 and no notice.
            r.quantidade = -1;
            r.aviso = MensagemParcelasMantidas(*b);
            return;
        }
        if (refazer) r = CalcularCAR(banco, p);
    });
    return r;
}

}
