/*
 * Numbers and loads the stockroom's purchase entries, works out their totals and keeps their
 * payment forecasts in step. LerEntrada and LinhasEntrada feed most of the calculations:
 * GerarPrevisoes passes their total to CalcularPrevisoes and stores the instalments, and
 * AtualizarCusto derives item costs from the same lines. State lives in the database alone, so
 * functions take a connection and a key, and changes that belong together share a transaction. An
 * entry owns the stock rows with its Chave1 and Tipo 'Entrada', and the Orcamento rows with its
 * Chave and Criador 'A'. Both filters must go together wherever these rows are touched.
 */
#include "stock/Almoxarifado.h"

#include "core/Numeracao.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/Parcelas.h"
#include "stock/Arredondamentos.h"

#include <QRegularExpression>

namespace almoxarifado {

// Describes the entry head a row belongs to, on condition that the head is not cancelled. The
// row's column is a parameter because the key sits in Chave1 on stock rows and in Chave on
// forecasts.
std::shared_ptr<db::Parent> PaiEntrada(db::Database& banco, const QString& colunaLinha)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("EntradaAlmoxarifado"));
    p->link(QStringLiteral("Chave"), colunaLinha).isNull(QStringLiteral("Cancelado"));
    return p;
}

std::shared_ptr<db::Parent> PaiPedido(db::Database& banco, const QString& colunaLinha)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("PedidoAlmoxarifado"));
    p->link(QStringLiteral("Chave"), colunaLinha).isNull(QStringLiteral("Cancelado"));
    return p;
}

// Besides the key, this link pairs the head's Data with the Data of the row.
std::shared_ptr<db::Parent> PaiSaida(db::Database& banco)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("SaidaAlmoxarifado"));
    p->link(QStringLiteral("Chave"), QStringLiteral("Chave1"))
        .carries(QStringLiteral("Data"), QStringLiteral("Data"))
        .isNull(QStringLiteral("Cancelado"));
    return p;
}

// The condition here is Executado and not Cancelado, and this is the only one of the four links
// that sets deletesWhenClosed.
std::shared_ptr<db::Parent> PaiInventario(db::Database& banco)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("BalancoFisicoAlmoxarifado"));
    p->link(QStringLiteral("Chave"), QStringLiteral("Chave")).notTrue(QStringLiteral("Executado")).deletesWhenClosed();
    return p;
}

namespace {

QVariant moedaAlmox(db::Database& banco, Currency c)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}
// An invalid date is stored as NULL. Reading it back gives an invalid QDate again, which is how
// the code below recognises "not cancelled".
QVariant dataAlmox(db::Database& banco, const QDate& d)
{
    return db::sql::toDb(banco.backend(), db::FieldType::Date, d.isValid() ? QVariant(d) : QVariant());
}
// NULL is read as 0,00, so the totals can add up optional amounts such as freight without testing
// them first.
Currency lerMoedaAlmox(db::Database& banco, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(banco.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}
QDate lerDataAlmox(db::Database& banco, const QVariant& v)
{
    return db::sql::fromDb(banco.backend(), db::FieldType::Date, v).toDate();
}
// Used for keys and codes that are later compared or looked up. Free text such as the remarks is
// read without it and keeps its blanks.
QString textoAlmox(const QVariant& v) { return v.toString().trimmed(); }

// A whole number of cents of an amount, halves to the even neighbour (the
// rule of the instalments).
qint64 centavosAlmox(const Exact& v) { return v.scaled(stock::arredondamento::ParcelaDoAlmoxarifado); }

}

// ------------------------------------------------------------ items and sectors

QString ProximoCodigoItem(const QStringList& codigos)
{
    // Starting from 0 makes A0001 the first code when there are no items or none has a usable
    // number.
    qlonglong maior = 0;
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    for (const QString& c : codigos) {
        QString digitos = c;
        // The digits that are left are read together as one number, wherever they stand: "A0012"
        // counts as 12 and "A1-05" as 105.
        digitos.remove(naoDigito);
        bool ok = false;
        const qlonglong n = digitos.toLongLong(&ok);
        // A code without digits, or with more of them than a qlonglong can hold, fails to convert
        // and is passed over.
        if (ok) maior = qMax(maior, n);
    }
    // Four digits is the minimum width, not a limit: after A9999 comes A10000.
    return QStringLiteral("A") + QStringLiteral("%1").arg(maior + 1, 4, 10, QLatin1Char('0'));
}

// Reads the codes of all items, because the highest number has to be found by value and not by
// text order. Nothing is reserved: a code is taken only once an item is stored under it.
QString ProximoCodigoItem(db::Database& banco)
{
    QStringList codigos;
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Produto FROM ProdutosAlmoxarifado"));
    while (st->next()) codigos << st->value(0).toString();
    return ProximoCodigoItem(codigos);
}

QString ProximoCodigoSetor(db::Database& banco)
{
    // MAX gives NULL on an empty table, which reads as empty text and leads to sector 001. After
    // "012" comes 013.
    QString ultimo;
    {
        db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT MAX(CodSetor) FROM Cad_Setores"));
        if (st->next()) ultimo = st->value(0).toString();
    }
    // Leading blanks go; an empty code counts as 0 (" 07" is 7).
    int i = 0;
    while (i < ultimo.size() && ultimo[i] == QLatin1Char(' ')) ++i;
    const QString codigo = ultimo.mid(i).trimmed();
    const int n = codigo.isEmpty() ? 0 : codigo.toInt();
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

namespace {
// The statement must be a COUNT with a single placeholder; the answer is whether the count is
// above zero.
bool existeAlmox(db::Database& banco, const QString& sql, const QString& valor)
{
    db::sql::Statement st = db::sql::exec(banco, sql, {valor});
    return st->next() && st->value(0).toLongLong() > 0;
}
}

// Returns the reason why the item may not be deleted, or nothing when it may. Cancelled stock rows
// count as well, since they still refer to the item.
std::optional<QString> ImpedimentoExclusaoItem(db::Database& banco, const QString& produto)
{
    if (existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Produto = ?"), produto))
        return QStringLiteral("Este produto possui movimentação no almoxarifado e não pode ser excluído.");
    // The purchase orders' lines, once their table is there.
    if (db::Schema::find(QStringLiteral("EstoquePedidoAlmoxarifado")) &&
        existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM EstoquePedidoAlmoxarifado WHERE Produto = ?"), produto))
        return QStringLiteral("Este produto consta em pedidos do almoxarifado e não pode ser excluído.");
    return std::nullopt;
}

std::optional<QString> ImpedimentoExclusaoSetor(db::Database& banco, const QString& setor)
{
    // Until the table of withdrawals exists in the schema there can be none for the sector, and
    // querying it would fail, so the check is passed over.
    if (db::Schema::find(QStringLiteral("SaidaAlmoxarifado")) &&
        existeAlmox(banco, QStringLiteral("SELECT COUNT(*) FROM SaidaAlmoxarifado WHERE CodSetor = ?"), setor))
        return QStringLiteral("Este setor possui saídas do almoxarifado e não pode ser excluído.");
    return std::nullopt;
}

// ------------------------------------------------------------ entries

QString ProximaEntrada(db::Database& banco)
{
    QString n;
    // Setting up the counter and taking the number from it form one transaction, so a failure in
    // between leaves the counter as it was.
    db::inTransaction(banco, [&] {
        bool vazio = true;
        {
            db::sql::Statement c = db::sql::exec(banco, QStringLiteral("SELECT EntradaAlmoxarifado FROM Numeracao"));
            // The counter counts as unset when its row is missing or its text is blank. The inner
            // block ends the query before the counter is written.
            vazio = !c->next() || c->value(0).toString().trimmed().isEmpty();
        }
        if (vazio) {
            // Numbering goes on after the entries already stored.
            qlonglong maior = 0;
            {
                db::sql::Statement m = db::sql::exec(banco, QStringLiteral("SELECT Chave FROM EntradaAlmoxarifado"));
                while (m->next()) {
                    bool ok = false;
                    // Keys are text and are compared here by value; one that is not a number is
                    // ignored.
                    const qlonglong k = m->value(0).toString().trimmed().toLongLong(&ok);
                    if (ok) maior = qMax(maior, k);
                }
            }
            // The counter receives the highest number in use, not the next one, because
            // ProximoNumero advances it: with 00041 stored it is set to 00041 first. Without
            // numbered entries it stays unset and ProximoNumero begins on its own.
            if (maior > 0)
                db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET EntradaAlmoxarifado = ?"),
                              {QStringLiteral("%1").arg(maior, 5, 10, QLatin1Char('0'))});
        }
        n = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("EntradaAlmoxarifado"));
    });
    return n;
}

QString NovaEntrada(db::Database& banco, const QString& usuario, const QDate& hoje)
{
    QString chave;
    // The number and the head are written together, so that a failed insert does not leave the
    // number used up.
    db::inTransaction(banco, [&] {
        chave = ProximaEntrada(banco);
        // Data and Chegada both start as the given day. The supplier, the document and the expense
        // account stay empty until they are filled in.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO EntradaAlmoxarifado (Chave, Responsavel, ER, Data, Chegada) "
                                     "VALUES (?, ?, 'F', ?, ?)"),
                      {chave, usuario.left(50), dataAlmox(banco, hoje), dataAlmox(banco, hoje)});
    });
    return chave;
}

std::optional<Entrada> LerEntrada(db::Database& banco, const QString& chave)
{
    // The fields below are read by position, so a column added to or moved in this list shifts the
    // indexes after it. Cancelled entries are returned too; callers must look at cancelado
    // themselves.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave, Fornecedor, Documento, Despesa, TpRecebimento, CFOP, ER, Responsavel, Observacoes, "
                       "Transportador, DocTransportador, Selo, Data, Chegada, Cancelado, DescontoPer, DescontoValor, "
                       "Frete, ICMSubs, DespesasAcessorias, Observacoes2 FROM EntradaAlmoxarifado WHERE Chave = ?"),
        {chave});
    if (!st->next()) return std::nullopt;
    Entrada e;
    e.chave = textoAlmox(st->value(0));
    e.fornecedor = textoAlmox(st->value(1));
    e.documento = textoAlmox(st->value(2));
    e.despesa = textoAlmox(st->value(3));
    e.tpRecebimento = textoAlmox(st->value(4));
    e.cfop = textoAlmox(st->value(5));
    e.er = textoAlmox(st->value(6));
    e.responsavel = textoAlmox(st->value(7));
    e.observacoes = st->value(8).toString();
    e.transportador = textoAlmox(st->value(9));
    e.docTransportador = textoAlmox(st->value(10));
    e.selo = textoAlmox(st->value(11));
    e.data = lerDataAlmox(banco, st->value(12));
    e.chegada = lerDataAlmox(banco, st->value(13));
    e.cancelado = lerDataAlmox(banco, st->value(14));
    e.descontoPer = st->value(15).toDouble();
    e.descontoValor = lerMoedaAlmox(banco, st->value(16));
    e.frete = lerMoedaAlmox(banco, st->value(17));
    e.icmSubs = lerMoedaAlmox(banco, st->value(18));
    e.despesasAcessorias = lerMoedaAlmox(banco, st->value(19));
    e.observacoes2 = st->value(20).toString();
    return e;
}

QList<LinhaEntrada> LinhasEntrada(db::Database& banco, const QString& chave)
{
    QList<LinhaEntrada> r;
    // The LEFT JOIN keeps a line whose item no longer exists. Its ReducaoBase is then NULL and
    // reads as 0, which CalcularTotaisNota takes as "no reduction". Cancelled lines are not
    // filtered out.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT E.Chave2, E.Produto, E.Quantidade, E.Preco, E.IPI, E.ICMS, E.CFOP, P.ReducaoBase "
                       "FROM EstoqueAlmoxarifado E LEFT JOIN ProdutosAlmoxarifado P ON P.Produto = E.Produto "
                       "WHERE E.Chave1 = ? AND E.Tipo = 'Entrada' ORDER BY E.Chave2"),
        {chave});
    while (st->next()) {
        LinhaEntrada l;
        l.chave2 = st->value(0).toLongLong();
        l.produto = textoAlmox(st->value(1));
        l.quantidade = st->value(2).toDouble();
        l.preco = lerMoedaAlmox(banco, st->value(3));
        l.ipi = st->value(4).toDouble();
        l.icms = st->value(5).toDouble();
        l.cfop = textoAlmox(st->value(6));
        l.reducaoBase = st->value(7).toDouble();
        r << l;
    }
    return r;
}

// Goods including their IPI: a line of 100,00 at 10 % adds 110,00. Nothing is rounded here, so
// many small lines do not pile up rounding differences.
Exact Mercadorias(const QList<LinhaEntrada>& linhas)
{
    Exact g;
    for (const LinhaEntrada& l : linhas) g += l.total() + l.total() * Exact::fromDouble(l.ipi) / 100;
    return g;
}

Exact TotalEntrada(const Entrada& e, const QList<LinhaEntrada>& linhas)
{
    // The percentage applies to the goods with IPI, and the fixed amounts follow unreduced. Goods
    // of 1.100,00 with 5 % off, a 45,00 discount and 30,00 freight give 1.100 - 55 - 45 + 30 =
    // 1.030,00.
    const Exact g = Mercadorias(linhas);
    return g - g * Exact::fromDouble(e.descontoPer) / 100 - Exact(e.descontoValor) + Exact(e.frete) + Exact(e.icmSubs) +
           Exact(e.despesasAcessorias);
}

// Reports the first failure only, with the name of the field concerned, and tests the date before
// the account. No value means that the head may be saved.
std::optional<FalhaCabecalho> VerificarCabecalho(const QDate& data, const QString& despesa)
{
    if (!data.isValid()) return FalhaCabecalho{MensagemDataObrigatoria, QStringLiteral("Data")};
    if (despesa.trimmed().isEmpty()) return FalhaCabecalho{MensagemPlanoObrigatorio, QStringLiteral("Despesa")};
    return std::nullopt;
}

// ------------------------------------------------------------ instalments

std::optional<QList<double>> PrazosDaForma(db::Database& banco, const QString& faturador)
{
    // No value means that the payment form is blank or unknown. A known form gives twelve terms,
    // with 0 for those left empty.
    if (faturador.trimmed().isEmpty()) return std::nullopt;
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT Prazo01, Prazo02, Prazo03, Prazo04, Prazo05, Prazo06, Prazo07, Prazo08, Prazo09, "
                       "Prazo10, Prazo11, Prazo12 FROM Cad_Faturadores WHERE Faturador = ?"),
        {faturador.trimmed()});
    if (!st->next()) return std::nullopt;
    QList<double> p;
    for (int i = 0; i < 12; ++i) p << st->value(i).toDouble();
    return p;
}

QList<PrevisaoCalculada> CalcularPrevisoes(const ParametrosDivisao& p)
{
    QList<PrevisaoCalculada> r;
    const QList<double> prazos = p.prazos.value_or(QList<double>{});
    const int n = sales::QuantidadeDeParcelas(prazos);
    // Instalments count from 1 while the list counts from 0. Past the end of the list the term is
    // 0 days, so without a payment form the amount falls due on the issue date.
    auto prazo = [&](int i) { return i <= prazos.size() ? prazos[i - 1] : 0.0; };
    auto vencimento = [&](int i) { return p.emissao.addDays(qint64(prazo(i))); };
    Exact base = p.total;
    // Separate freight becomes a row of its own, due with the last instalment, and leaves the
    // amount to be split, so that it is not charged twice.
    if (p.freteSeparado) {
        if (p.frete > Currency()) r.append({vencimento(n), p.frete, p.documentoFrete, true});
        base -= Exact(p.frete);
    }
    // Instalments of 0,00 produce no row. With the suffix, document 123 becomes "123 1/3"; without
    // it the text stays empty and GerarPrevisoes puts in the entry's own document.
    const auto parcela = [&](int i, Currency valor) {
        if (valor.isZero()) return;
        const QString doc = p.sufixo ? QStringLiteral("%1 %2/%3").arg(p.documento).arg(i).arg(n) : QString();
        r.append({vencimento(i), valor, doc, false});
    };
    // The running sum takes every instalment, also one of 0.00 left out.
    // The last one is what is left of the base in cents, so the
    // instalments add up to it exactly.
    Currency soma;
    for (int i = 1; i < n; ++i) {
        // 100,00 in three gives 33,33 twice here and leaves 33,34 for the last. With 0,02 in three
        // the first two round up to 0,01 each and the last is 0,00, so only two rows come out.
        const Currency c = (base / n).toCurrency(stock::arredondamento::ParcelaDoAlmoxarifado);
        parcela(i, c);
        soma += c;
    }
    parcela(n, base.toCurrency(stock::arredondamento::ParcelaDoAlmoxarifado) - soma);
    return r;
}

// One paid forecast is enough: Cancelar then refuses, because the payment already refers to it.
bool TemPrevisaoPaga(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = ? AND Criador = 'A' AND Pagamento IS NOT NULL"),
        {chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

// Empty when there is no account or it is unknown; GerarPrevisoes then stores the group as NULL.
QString GrupoDaConta(db::Database& banco, const QString& despesa)
{
    if (despesa.trimmed().isEmpty()) return {};
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Grupo FROM Despesas WHERE Despesa = ?"), {despesa});
    return st->next() ? textoAlmox(st->value(0)) : QString();
}

namespace {
// Used for the carrier as well as the supplier, so a carrier has to be registered in the same
// table to appear on its freight row.
QString nomeFornecedorAlmox(db::Database& banco, const QString& fornecedor)
{
    if (fornecedor.isEmpty()) return {};
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT RazaoSocial FROM Cad_Fornecedores WHERE Fornecedor = ?"), {fornecedor});
    return st->next() ? textoAlmox(st->value(0)) : QString();
}
}

// The values that the forecasts of an entry have in common. An entry without a date is treated as
// issued today, so the terms still have a day to count from.
CompletarPrevisao DadosPrevisao(db::Database& banco, const Entrada& e)
{
    CompletarPrevisao c;
    c.documento = e.documento;
    c.historico = nomeFornecedorAlmox(banco, e.fornecedor);
    c.er = e.er;
    c.responsavel = e.responsavel;
    c.emissao = e.data.isValid() ? e.data : QDate::currentDate();
    return c;
}

// Brings the stored forecasts into line with the entry's current total and reports what happened.
// The order of the tests matters: the exits before the DELETE leave the stored rows untouched,
// while those after it leave the entry without forecasts.
ResultadoPrevisoes GerarPrevisoes(db::Database& banco, const QString& chave)
{
    ResultadoPrevisoes r = ResultadoPrevisoes::Geradas;
    db::inTransaction(banco, [&] {
        // Set again inside the body so that the result does not depend on an earlier run of it.
        r = ResultadoPrevisoes::Geradas;
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) {
            r = ResultadoPrevisoes::Suprimidas;
            return;
        }
        const Exact t = TotalEntrada(*e, LinhasEntrada(banco, chave));
        Exact s;
        bool paga = false;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Valor, Pagamento FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
            while (st->next()) {
                const Currency v = lerMoedaAlmox(banco, st->value(0));
                // Summed by size regardless of sign, so forecasts stored as negative amounts still
                // compare with the positive total.
                s += Exact(v < Currency() ? -v : v);
                if (!st->value(1).isNull()) paga = true;
            }
        }
        // Once any of them is paid, none is replaced, even if the total has changed since.
        if (paga) {
            r = ResultadoPrevisoes::Baixada;
            return;
        }
        // Compared in whole cents, because the total is exact while the stored rows are rounded:
        // 100,004 matches 100,00. On a match the rows stay as they are, including due dates
        // changed in the meantime.
        if (centavosAlmox(t) == centavosAlmox(s)) {
            r = ResultadoPrevisoes::Mantidas;
            return;
        }
        if (centavosAlmox(t) < 0) {
            r = ResultadoPrevisoes::Negativo;
            return;
        }
        // From here on the old rows are obsolete whatever follows. A zero total, a cancelled entry
        // or a CFOP that creates no payables therefore ends with none.
        db::sql::exec(banco, QStringLiteral("DELETE FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
        if (centavosAlmox(t) == 0) return;
        if (e->cancelado.isValid()) {
            r = ResultadoPrevisoes::Suprimidas;
            return;
        }
        // Only a CFOP whose CARCAP is filled with something other than "Sim" suppresses the
        // forecasts. No CFOP, an unknown one or an empty CARCAP lets them through.
        if (!e->cfop.isEmpty()) {
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT CARCAP FROM CFOP WHERE Chave = ?"), {e->cfop});
            if (st->next()) {
                const QString carcap = textoAlmox(st->value(0));
                if (!carcap.isEmpty() && carcap != QStringLiteral("Sim")) {
                    r = ResultadoPrevisoes::Suprimidas;
                    return;
                }
            }
        }
        ParametrosDivisao p;
        p.total = t;
        p.frete = e->frete;
        p.emissao = e->data.isValid() ? e->data : QDate::currentDate();
        p.prazos = PrazosDaForma(banco, e->tpRecebimento);
        p.documento = e->documento;
        p.documentoFrete = e->docTransportador;
        const CompletarPrevisao c = DadosPrevisao(banco, *e);
        const QString transportador = nomeFornecedorAlmox(banco, e->transportador);
        const QString grupo = GrupoDaConta(banco, e->despesa);
        for (const PrevisaoCalculada& pc : CalcularPrevisoes(p)) {
            // The freight row names the carrier and uses the carrier's document; the others name
            // the supplier. A row without a document of its own takes the entry's.
            const QString historico = pc.frete ? transportador : c.historico;
            const QString documento = pc.documento.isEmpty() ? c.documento : pc.documento;
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Orcamento (Chave, Criador, Emissao, Vencimento, Documento, Valor, "
                                         "Historico, Observacoes, Despesa, Grupo, Responsavel, ER, Custo, Origem) "
                                         "VALUES (?, 'A', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Não', '0')"),
                          {chave, dataAlmox(banco, c.emissao), dataAlmox(banco, pc.vencimento), documento,
                           moedaAlmox(banco, pc.valor.rounded(stock::arredondamento::ParcelaDoAlmoxarifado)), historico.left(100), e->observacoes.left(255),
                           e->despesa, grupo.isEmpty() ? QVariant() : QVariant(grupo), c.responsavel, c.er});
        }
    });
    return r;
}

// ------------------------------------------------------------ cost update

std::optional<Currency> CustoDaLinha(const LinhaEntrada& l, const Entrada& e, const Exact& v)
{
    // Both values are divisors below. A line without quantity, or an entry whose goods add up to
    // zero, has no unit cost, and the item keeps the one it has.
    if (l.quantidade == 0 || v.isZero()) return std::nullopt;
    // The four shares have the same factor (line total / V / Quantidade):
    // taken once over the sum of the head amounts, the same value exactly.
    const Currency cabeca = -e.descontoValor + e.despesasAcessorias + e.icmSubs + e.frete;
    const Exact preco(l.preco);
    // Unit price plus IPI plus the line's share of the head amounts. For 10 x 5,00 at 10 % IPI, in
    // an entry of 200,00 with 20,00 of freight: 5,00 + 0,50 + 50 x 20 / 200 / 10 = 6,00. Rounding
    // happens once, on the result.
    const Exact custo = preco + preco * Exact::fromDouble(l.ipi) / 100 +
                        l.total() * Exact(cabeca) / v / Exact::fromDouble(l.quantidade);
    return custo.toCurrency(stock::arredondamento::CustoDaEntrada);
}

int AtualizarCusto(db::Database& banco, const QString& chave)
{
    int alterados = 0;
    db::inTransaction(banco, [&] {
        alterados = 0;
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) return;
        // The items with live rows (whatever their sum).
        const QHash<QString, double> emEstoque = EstoquesItens(banco);
        // V: the entry's goods, Σ Quantidade × Preco of its lines, exactly.
        const QList<LinhaEntrada> linhas = LinhasEntrada(banco, chave);
        // V is the goods without IPI and covers all lines, also those skipped below; otherwise the
        // remaining lines would take on the shares of the skipped ones.
        Exact v;
        for (const LinhaEntrada& l : linhas) v += l.total();
        for (const LinhaEntrada& l : linhas) {
            if (!emEstoque.contains(l.produto)) continue;
            const std::optional<Currency> custo = CustoDaLinha(l, *e, v);
            if (!custo) continue;
            // Lines come in Chave2 order, so when an item appears twice the cost of its later line
            // is the one that stays, and the result counts both updates.
            db::sql::Statement st = db::sql::exec(banco, QStringLiteral("UPDATE ProdutosAlmoxarifado SET Custo = ? WHERE Produto = ?"),
                                                  {moedaAlmox(banco, *custo), l.produto});
            if (st->numRowsAffected() > 0) ++alterados;
        }
    });
    return alterados;
}

// ------------------------------------------------------------ head changes

void PropagarData(db::Database& banco, const QString& chave, const QDate& data)
{
    // Only the issue date follows the head; the due dates of the forecasts stay as they are.
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Emissao = ? WHERE Chave = ? AND Criador = 'A'"),
                  {dataAlmox(banco, data), chave});
}

void PropagarER(db::Database& banco, const QString& chave, const QString& er)
{
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET ER = ? WHERE Chave = ? AND Criador = 'A'"), {er, chave});
}

// Swaps the number at the start of each forecast's document and keeps what follows it: with a
// previous length of 3, "123 1/3" becomes "456 1/3". The caller must pass the length of the old
// number, since that alone tells number and suffix apart. The result is cut to ten characters.
void PropagarDocumento(db::Database& banco, const QString& chave, int tamanhoAnterior, const QString& documento)
{
    db::inTransaction(banco, [&] {
        // The new texts are collected first, so that the query on Orcamento is finished before the
        // same rows are updated.
        QList<QPair<qint64, QString>> novos;
        {
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Chave2, Documento FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
            while (st->next())
                novos.append({st->value(0).toLongLong(),
                              (documento + st->value(1).toString().mid(qMax(0, tamanhoAnterior))).left(10)});
        }
        for (const auto& [chave2, doc] : novos)
            db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Documento = ? WHERE Chave2 = ?"), {doc, chave2});
        // Stock lines carry the plain number, so it is replaced whole.
        db::sql::exec(banco, QStringLiteral("UPDATE EstoqueAlmoxarifado SET Documento = ? WHERE Chave1 = ? AND Tipo = 'Entrada'"),
                      {documento, chave});
    });
}

bool DocumentoJaUtilizado(db::Database& banco, const QString& chave, const QString& fornecedor, const QString& documento)
{
    // An entry without supplier or number cannot repeat another one, so unfinished heads do not
    // trigger the message.
    if (fornecedor.trimmed().isEmpty() || documento.trimmed().isEmpty()) return false;
    // The entry's own key is left out, otherwise saving it again would report itself. Cancelled
    // entries still count as using their number.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT COUNT(*) FROM EntradaAlmoxarifado WHERE Fornecedor = ? AND Documento = ? AND Chave <> ?"),
        {fornecedor.trimmed(), documento.trimmed(), chave});
    return st->next() && st->value(0).toLongLong() > 0;
}

bool CaractereDocumentoAceito(QChar c)
{
    // Digits and the backspace character (8), without which the field could not be corrected by
    // keyboard.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8);
}

// ------------------------------------------------------------ cancellation

bool SemMovimentacao(db::Database& banco, const QString& chave)
{
    // Any line or forecast counts, cancelled lines included, so an entry that was once cancelled
    // with its lines is not taken for an empty one.
    db::sql::Statement a = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM EstoqueAlmoxarifado WHERE Chave1 = ? AND Tipo = 'Entrada'"), {chave});
    if (a->next() && a->value(0).toLongLong() > 0) return false;
    db::sql::Statement b =
        db::sql::exec(banco, QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
    return !(b->next() && b->value(0).toLongLong() > 0);
}

namespace {

// The entry's head deleted when it has neither lines nor forecasts; inside
// the caller's transaction, with the head held against a line or forecast
// another workstation writes meanwhile.
bool excluirSemMovimentacao(db::Database& banco, const QString& chave)
{
    if (!SemMovimentacao(banco, chave)) return false;
    db::sql::exec(banco, QStringLiteral("DELETE FROM EntradaAlmoxarifado WHERE Chave = ?"), {chave});
    return true;
}

}

// Returns true only when this call deleted the head. An entry with lines or forecasts stays and
// gives false, as does one that is already gone.
bool ExcluirEntradaVazia(db::Database& banco, const QString& chave)
{
    bool excluiu = false;
    try {
        db::inTransaction(banco, [&] {
            db::Expect(banco, QStringLiteral("EntradaAlmoxarifado")).equals(QStringLiteral("Chave"), chave).lock();
            excluiu = excluirSemMovimentacao(banco, chave);
        });
    } catch (const db::Stale&) {
        // Gone already: nothing left to delete.
        return false;
    }
    return excluiu;
}

ResultadoCancelamento Cancelar(db::Database& banco, const QString& chave, const QString& motivo, const QString& usuario,
                               const QDate& hoje)
{
    // Three outcomes, tested in this order: an empty entry is deleted outright, one with a paid
    // forecast is refused unchanged, and the rest are marked as cancelled. A head that has changed
    // meanwhile raises db::Stale, which is left to the caller.
    ResultadoCancelamento r = ResultadoCancelamento::Cancelada;
    db::inTransaction(banco, [&] {
        // Still there and not cancelled, as the window shows it.
        db::Expect(banco, QStringLiteral("EntradaAlmoxarifado"))
            .equals(QStringLiteral("Chave"), chave)
            .isNull(QStringLiteral("Cancelado"))
            .lock();
        if (excluirSemMovimentacao(banco, chave)) {
            r = ResultadoCancelamento::Excluida;
            return;
        }
        // Deleting a paid forecast would leave its cash row without origin.
        if (TemPrevisaoPaga(banco, chave)) {
            r = ResultadoCancelamento::RecusadaBaixa;
            return;
        }
        // The lines stay as a record, with the cancellation day in place of their date and the
        // reason in Historico, cut to 50 characters.
        db::sql::exec(banco,
                      QStringLiteral("UPDATE EstoqueAlmoxarifado SET Cancelado = 'T', Data = ?, Historico = ? "
                                     "WHERE Chave1 = ? AND Tipo = 'Entrada'"),
                      {dataAlmox(banco, hoje), motivo.left(50), chave});
        // Only unpaid forecasts can be left at this point, so they are deleted rather than marked.
        db::sql::exec(banco, QStringLiteral("DELETE FROM Orcamento WHERE Chave = ? AND Criador = 'A'"), {chave});
        // On the head Cancelado is a date and not the 'T' used on the lines. Responsavel now names
        // the user who cancelled.
        db::sql::exec(banco, QStringLiteral("UPDATE EntradaAlmoxarifado SET Cancelado = ?, Responsavel = ? WHERE Chave = ?"),
                      {dataAlmox(banco, hoje), usuario.left(50), chave});
        r = ResultadoCancelamento::Cancelada;
    });
    return r;
}

// ------------------------------------------------------------ entry invoice

NumeroNota NumerarNotaEntrada(db::Database& banco, db::Database& empresa, const QString& chave)
{
    NumeroNota n;
    db::inTransaction(banco, [&] {
        n = {};
        const std::optional<Entrada> e = LerEntrada(banco, chave);
        if (!e) throw db::Error(QStringLiteral("Entrada não encontrada."));
        // A filled Selo means that the invoice has its numbers. They are returned as they are,
        // with novo left unset, so calling again does not use up further numbers.
        if (!e->selo.isEmpty()) {
            n.documento = e->documento;
            n.selo = e->selo;
            return;
        }
        // On the main database the counters share this transaction; on
        // another one they are taken in their own.
        const core::NumeroContador nf = core::ProximoContadorEmpresa(empresa, core::ContadorEmpresa::NF2);
        const core::NumeroContador selo = core::ProximoContadorEmpresa(empresa, core::ContadorEmpresa::Selo2);
        // Zero-padded to at least five digits for the document and nine for the seal: 42 becomes
        // 00042 and 000000042.
        n.documento = QStringLiteral("%1").arg(nf.numero, 5, 10, QLatin1Char('0'));
        n.selo = QStringLiteral("%1").arg(selo.numero, 9, 10, QLatin1Char('0'));
        n.novo = true;
        db::sql::exec(banco, QStringLiteral("UPDATE EntradaAlmoxarifado SET Documento = ?, Selo = ? WHERE Chave = ?"),
                      {n.documento, n.selo, chave});
        // The length has to come from the head as it was read before the update, since the
        // forecasts still begin with the old number.
        PropagarDocumento(banco, chave, e->documento.size(), n.documento);
    });
    return n;
}

// With these two codes CalcularTotaisNota leaves the ICMS base and the ICMS at zero, whatever
// rates the lines carry. The comparison needs the code with its point.
bool CFOPSemICMS(const QString& cfopCodigo)
{
    const QString c = cfopCodigo.trimmed();
    return c == QStringLiteral("5.915") || c == QStringLiteral("3.202");
}

TotaisNota CalcularTotaisNota(const QList<LinhaEntrada>& linhas, const QString& cfopCodigo, Currency descontoValor,
                              Currency icmSubs)
{
    // These sums stay exact through both loops and are rounded only when they go into the result,
    // so that the printed figures do not add up line roundings.
    Exact mercadorias, ipi, base, icms, parteDesconto;
    TotaisNota t;
    for (const LinhaEntrada& l : linhas) {
        mercadorias += l.total();
        t.quantidade += l.quantidade;
        ipi += l.total() * Exact::fromDouble(l.ipi) / 100;
    }
    const Exact desconto(descontoValor);
    if (!CFOPSemICMS(cfopCodigo)) {
        for (const LinhaEntrada& l : linhas) {
            // Lines without an ICMS rate stay out of the base, but their goods still count when
            // the discount is shared out.
            if (l.icms <= 0) continue;
            // ReducaoBase is the percentage that remains taxable: 60 on a line of 100,00 gives a
            // base of 60,00. Zero means the full line and not an empty base.
            const Exact daLinha = l.reducaoBase > 0 ? l.total() * Exact::fromDouble(l.reducaoBase) / 100 : l.total();
            base += daLinha;
            icms += Exact::fromDouble(l.icms) * daLinha / 100;
        }
        // The discount falls on each counted line in proportion to its goods
        // and is taxed at that line's own rate.
        if (!mercadorias.isZero())
            for (const LinhaEntrada& l : linhas)
                if (l.icms > 0) parteDesconto += desconto * l.total() / mercadorias * Exact::fromDouble(l.icms) / 100;
    }
    t.mercadorias = ValorMostrado(mercadorias);
    t.ipi = ValorMostrado(ipi);
    t.base = ValorMostrado(base);
    t.icms = ValorMostrado(icms);
    t.baseImpressa = ValorMostrado(base - desconto);
    // Two lines of 100,00, one at 18 % and one without ICMS, with a discount of 20,00: the taxed
    // line bears 10,00 of it, or 1,80 of tax, so 18,00 is printed as 16,20.
    t.icmsImpresso = ValorMostrado(icms - parteDesconto);
    // IPI is not part of this sum; it is returned separately in t.ipi.
    t.totalNota = ValorMostrado(mercadorias + Exact(icmSubs) - desconto);
    return t;
}

TotaisComprovante CalcularTotaisComprovante(const QList<LinhaEntrada>& linhas, double descontoPer, Currency descontoValor)
{
    // g is the goods without IPI, which differs from Mercadorias; the tax sums are taken at full
    // value and reduced afterwards.
    Exact g, i, p;
    for (const LinhaEntrada& l : linhas) {
        g += l.total();
        i += l.total() * Exact::fromDouble(l.icms) / 100;
        p += l.total() * Exact::fromDouble(l.ipi) / 100;
    }
    const Exact dv(descontoValor);
    const Exact per = Exact::fromDouble(descontoPer);
    // Reduced by the percentage, then by the fraction DescontoValor / G of itself.
    const auto reduzir = [&](Exact x) {
        // The second step works on what the first one left. With 10 % and a fixed 50,00 on goods
        // of 1.000,00, a tax of 100,00 goes to 90,00 and then loses 5 % of that, giving 85,50.
        // Without goods the second step is left out, as g is its divisor.
        x -= x * per / 100;
        if (!g.isZero()) x -= x * dv / g;
        return x;
    };
    TotaisComprovante t;
    t.descontos = ValorMostrado(g * per / 100 + dv);
    t.ipi = p > Exact() ? ValorMostrado(reduzir(p)) : Currency();
    t.icms = i > Exact() ? ValorMostrado(reduzir(i)) : Currency();
    // Here both discounts are taken from the full goods: 1.000 - 100 - 50 = 850,00. Freight and
    // the other head charges are not included, unlike in TotalEntrada.
    t.totalCompra = ValorMostrado(g - g * per / 100 - dv);
    return t;
}

}
