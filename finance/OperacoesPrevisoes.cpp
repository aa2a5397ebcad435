/*
 * Reshapes the forecasts kept in Orcamento: splits one into instalments, joins several into one,
 * repeats one over later months, changes a value, and undoes a split or a join. Each change runs
 * in one transaction, in a fixed order: check that the rows are still as the window showed them,
 * read them, write, record the audit, commit. The refusals come before the first write. A split or
 * a join closes its source rows instead of deleting them; source and new rows share one number in
 * Unificado, and Origem tells them apart, which is what the undo relies on.
 */
#include "finance/OperacoesPrevisoes.h"

#include "core/Numeracao.h"
#include "core/USenha.h"
#include "finance/Arredondamentos.h"
#include "finance/BaixaPrevisoes.h"
#include "finance/Previsoes.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"

namespace finance::previsoes {

namespace {

QVariant diaPrevisao(db::Backend b, const QDate& d)
{
    // An invalid date is stored as null, the counterpart of LerPrevisao, where a null date is read
    // as an invalid one.
    return d.isValid() ? db::sql::toDb(b, db::FieldType::DateTime, QDateTime(d, QTime(0, 0))) : QVariant();
}

QVariant dinheiroPrevisao(db::Backend b, Currency v)
{
    return db::sql::toDb(b, db::FieldType::Money, qlonglong(v.raw()));
}

void auditarPrevisao(db::Database& banco, const QString& documento, const QString& operacao,
                     const std::optional<QString>& funcao = std::nullopt)
{
    // The operation is cut to 50 characters and the reason to 100; a missing reason is passed on
    // as missing, not as empty text. Callers do this before their commit, so the record belongs to
    // the same transaction as the change.
    core::RegistrarLogSeguranca(banco, OrigemAuditoriaPrevisoes, documento, operacao.left(50),
                                funcao ? std::optional<QString>(funcao->left(100)) : std::nullopt);
}

// Inserts one forecast with the columns the reshaping operations fill.
void inserirPrevisao(db::Database& banco, const Previsao& p, const QString& cheque, const QString& origem)
{
    const db::Backend b = banco.backend();
    // Chave2 is not among the columns, so a caller that needs the new row's number has to read it
    // back, as Unificar does. Responsavel takes the logged-in user, not the author held in `p`.
    // Empty cost centre, notes, ER and cheque become null, and the document and cheque are cut to
    // ten characters.
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO Orcamento (Chave, Emissao, Vencimento, Documento, Valor, Historico, "
                                 "Despesa, Grupo, Responsavel, Observacoes, Origem, ER, Cheque, Criador, Unificado, "
                                 "Custo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'P', ?, 'Não')"),
                  {p.chave, diaPrevisao(b, p.emissao), diaPrevisao(b, p.vencimento), p.documento.left(10),
                   dinheiroPrevisao(b, p.valor.rounded(2)), p.historico, p.despesa,
                   p.grupo.isEmpty() ? QVariant() : QVariant(p.grupo), UsuarioLogado().left(50),
                   p.observacoes.isEmpty() ? QVariant() : QVariant(p.observacoes), origem,
                   p.er.isEmpty() ? QVariant() : QVariant(p.er), cheque.isEmpty() ? QVariant() : QVariant(cheque.left(10)),
                   p.unificado ? QVariant(*p.unificado) : QVariant()});
}

bool algumaPaga(db::Database& banco, const QString& origem, qint64 n)
{
    // Origem must be part of the condition: the closed source rows carry the same Unificado and
    // have a Pagamento too, set by the split or the join itself, and would otherwise block every
    // undo.
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT COUNT(*) FROM Orcamento WHERE Origem = ? AND Unificado = ? AND Pagamento IS NOT NULL"),
        {origem, n});
    return q->next() && q->value(0).toLongLong() > 0;
}

// The forecast `chave2` as the window showed it: open, with the value shown.
void esperarAberta(db::Database& banco, qint64 chave2, std::optional<Currency> valorMostrado)
{
    // Must run inside the caller's transaction and before LerPrevisao, so that what is read next
    // is what was checked. Without a shown value, only the open state is required.
    db::Expect e(banco, QStringLiteral("Orcamento"));
    e.equals(QStringLiteral("Chave2"), chave2).isNull(QStringLiteral("Pagamento"));
    if (valorMostrado) e.equals(QStringLiteral("Valor"), QVariant::fromValue(*valorMostrado));
    e.lock();
}

// Deletes the rows an operation created and reopens those it closed.
bool desfazerPrevisoes(db::Database& banco, qint64 n, const QString& criada, const QString& fechada,
                       const QString& operacao)
{
    db::Transaction t(banco);
    // What the origin view showed is still there: the split forecast closed
    // by the split, or the forecast the unification made (another
    // workstation may have undone it meanwhile).
    if (criada == OrigemParcela)
        db::Expect(banco, QStringLiteral("Orcamento"))
            .equals(QStringLiteral("Chave2"), n)
            .equals(QStringLiteral("Origem"), fechada)
            .equals(QStringLiteral("Unificado"), n)
            .lock();
    else
        db::Expect(banco, QStringLiteral("Orcamento"))
            .equals(QStringLiteral("Origem"), criada)
            .equals(QStringLiteral("Unificado"), n)
            .lock();
    // The created rows are about to be deleted, and a paid one would take its payment with it; one
    // paid row therefore refuses the whole undo, before anything is written.
    if (algumaPaga(banco, criada, n)) return false;
    QString documento;
    {
        // The document serves only the audit record; when no row has this number it stays empty
        // and the undo goes on.
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT Documento FROM Orcamento WHERE Chave2 = ?"), {n});
        if (q->next()) documento = q->value(0).toString();
    }
    // Both statements select by the same number and differ in Origem: the created rows go, the
    // closed ones come back. Mixing up the two origins would delete the source rows.
    db::sql::exec(banco, QStringLiteral("DELETE FROM Orcamento WHERE Origem = ? AND Unificado = ?"), {criada, n});
    // Reopened rows get Origem '0' and no Unificado, whatever they held before they were closed.
    db::sql::exec(banco,
                  QStringLiteral("UPDATE Orcamento SET Unificado = NULL, Origem = '0', Responsavel = ?, Pagamento = NULL "
                                 "WHERE Origem = ? AND Unificado = ?"),
                  {UsuarioLogado().left(50), fechada, n});
    auditarPrevisao(banco, documento, operacao);
    t.commit();
    return true;
}

}

std::optional<Previsao> LerPrevisao(db::Database& banco, qint64 chave2)
{
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT Chave2, Chave, Documento, Historico, Observacoes, Despesa, Grupo, ER, Responsavel, "
                       "Emissao, Vencimento, Pagamento, Valor, Origem, Unificado FROM Orcamento WHERE Chave2 = ?"),
        {chave2});
    // The values below are read by position, so the order of the SELECT list and the indexes must
    // change together.
    if (!q->next()) return std::nullopt;
    const auto dia = [&](int i) { return db::sql::fromDb(b, db::FieldType::DateTime, q->value(i)).toDateTime().date(); };
    Previsao p;
    p.chave2 = q->value(0).toLongLong();
    p.chave = q->value(1).toString();
    p.documento = q->value(2).toString();
    p.historico = q->value(3).toString();
    p.observacoes = q->value(4).toString();
    p.despesa = q->value(5).toString();
    p.grupo = q->value(6).toString();
    p.er = q->value(7).toString();
    p.responsavel = q->value(8).toString();
    p.emissao = dia(9);
    p.vencimento = dia(10);
    p.pagamento = dia(11);
    p.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(12)).toLongLong());
    p.origem = q->value(13).toString();
    // Stays empty when null, so a forecast outside any split or join differs from one linked to
    // number 0.
    if (!q->value(14).isNull()) p.unificado = q->value(14).toLongLong();
    return p;
}

bool ParcelamentoFecha(Currency valor, const QList<Parcela>& parcelas)
{
    Currency soma;
    for (const Parcela& p : parcelas) soma += p.valor;
    Currency diferenca = valor - soma;
    if (diferenca < Currency()) diferenca = -diferenca;
    // Up to ten cents either way is accepted, which leaves room for rounded instalments: 100.00 in
    // three of 33.33 adds up to 99.99 and passes, while a sum of 99.89 is 0.11 short and fails.
    return diferenca <= Currency::fromCents(10);
}

bool GravarParcelamento(db::Database& banco, qint64 chave2, const QList<Parcela>& parcelas,
                        std::optional<Currency> valorMostrado)
{
    db::Transaction t(banco);
    esperarAberta(banco, chave2, valorMostrado);
    const std::optional<Previsao> origem = LerPrevisao(banco, chave2);
    // The instalments are compared with the value just read from the table, not with the one
    // shown. A refusal here returns before any row is inserted.
    if (!origem || parcelas.isEmpty() || !ParcelamentoFecha(origem->valor, parcelas)) return false;
    for (const Parcela& p : parcelas) {
        // Each instalment starts as a copy, so account, history, notes, issue date and ER carry
        // over; the cost centre changes only when the instalment names one.
        Previsao nova = *origem;
        nova.vencimento = p.vencimento;
        nova.documento = p.documento;
        nova.valor = p.valor;
        if (!p.grupo.isEmpty()) nova.grupo = p.grupo;
        nova.unificado = chave2;
        inserirPrevisao(banco, nova, p.cheque, OrigemParcela);
    }
    // The source is closed with today's date and points at itself: splitting forecast 500 in three
    // leaves three new rows and row 500 all with Unificado 500, so one number finds them. The 'P'
    // written here has to agree with OrigemParcelado, by which DesfazerParcelamento looks for the
    // row.
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Origem = 'P', Pagamento = ?, Unificado = ? WHERE Chave2 = ?"),
                  {diaPrevisao(banco.backend(), QDate::currentDate()), chave2, chave2});
    auditarPrevisao(banco, origem->documento, QStringLiteral("Parcelando em %1").arg(parcelas.size()));
    t.commit();
    return true;
}

// `n` is the Chave2 of the forecast that was split, which GravarParcelamento also wrote to
// Unificado.
bool DesfazerParcelamento(db::Database& banco, qint64 n)
{
    return desfazerPrevisoes(banco, n, OrigemParcela, OrigemParcelado, QStringLiteral("Desfazendo parcelamento"));
}

// `n` is the number Unificar received as `atual`, the link between the joined rows and the new
// one.
bool DesfazerUnificacao(db::Database& banco, qint64 n)
{
    return desfazerPrevisoes(banco, n, OrigemUnificada, OrigemAbsorvida, QStringLiteral("Desfazendo unificação"));
}

// A refusal returns a result without `nova`; when the accounts differ, contasDiferentes says by
// how many rows. If `valoresMostrados` is given, only its entries are checked, so it has to cover
// all of `chaves2`.
ResultadoUnificacao Unificar(db::Database& banco, const QList<qint64>& chaves2, qint64 atual, const QDate& vencimento,
                             const QHash<qint64, Currency>& valoresMostrados)
{
    ResultadoUnificacao r;
    if (chaves2.size() < 2 || !vencimento.isValid()) return r;
    const db::Backend b = banco.backend();
    db::Transaction t(banco);
    // The new forecast carries their sum: they must still be open with the
    // values the list showed.
    if (valoresMostrados.isEmpty())
        db::Expect(banco, QStringLiteral("Orcamento")).keys(QStringLiteral("Chave2"), chaves2).isNull(QStringLiteral("Pagamento")).lock();
    else
        ConferirPrevisoesAbertas(banco, valoresMostrados);
    QList<Previsao> previsoes;
    for (qint64 c : chaves2) {
        std::optional<Previsao> p = LerPrevisao(banco, c);
        if (p) previsoes << *p;
    }
    // Counted again because a key without a row was dropped while reading; a join needs two
    // forecasts that exist.
    if (previsoes.size() < 2) return r;
    // Each forecast is compared with the first one: accounts A, B, B give 2. A joined row has a
    // single account, so one difference is enough to refuse, and this must be settled before the
    // updates below close any row.
    for (const Previsao& p : previsoes)
        if (p.despesa != previsoes.first().despesa) ++r.contasDiferentes;
    if (r.contasDiferentes > 0) return r;
    Currency soma;
    for (const Previsao& p : previsoes) {
        soma += p.valor;
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Orcamento SET Origem = 'un', Pagamento = ?, Unificado = ? WHERE Chave2 = ?"),
                      {diaPrevisao(b, QDate::currentDate()), atual, p.chave2});
    }
    // Document, history, account and notes come from the last forecast in the caller's order. Cost
    // centre and ER are cleared, as the joined rows may differ in them.
    Previsao nova = previsoes.last();
    nova.emissao = QDate::currentDate();
    nova.vencimento = vencimento;
    nova.valor = soma;
    nova.grupo.clear();
    nova.er.clear();
    nova.unificado = atual;
    inserirPrevisao(banco, nova, QString(), OrigemUnificada);
    // The new row keeps the last forecast's author, as the unification always did.
    {
        // The highest Chave2 is taken because the insert does not return the new number. The 'U'
        // must agree with OrigemUnificada, the origin just inserted.
        db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT MAX(Chave2) FROM Orcamento WHERE Origem = 'U' AND Unificado = ?"), {atual});
        if (q->next()) r.nova = q->value(0).toLongLong();
    }
    if (r.nova)
        db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Responsavel = ? WHERE Chave2 = ?"),
                      {previsoes.last().responsavel.isEmpty() ? QVariant() : QVariant(previsoes.last().responsavel), *r.nova});
    auditarPrevisao(banco, nova.documento, QStringLiteral("Unificando %1 títulos").arg(previsoes.size()));
    t.commit();
    return r;
}

QList<QDate> VencimentosRepeticao(const QDate& vencimento, int vezes)
{
    QList<QDate> r;
    // Calendar months; a day past a month's end becomes its last day.
    for (int k = 1; k <= vezes; ++k) r << vencimento.addMonths(k);
    return r;
}

QString DocumentoRepeticao(const QString& documento, int k, int total)
{
    // "1234" as number 2 of 4 becomes "1234 02/04", exactly the ten characters kept. The arg calls
    // apply to the mark alone, so a percent sign in the document is not taken for a placeholder.
    return (documento + QStringLiteral(" %1/%2").arg(k, 2, 10, QLatin1Char('0')).arg(total, 2, 10, QLatin1Char('0'))).left(10);
}

void Repetir(db::Database& banco, qint64 chave2, int vezes, std::optional<Currency> valorMostrado)
{
    if (vezes <= 0) return;
    db::Transaction t(banco);
    // The copies carry its value: still open with the value shown.
    esperarAberta(banco, chave2, valorMostrado);
    const std::optional<Previsao> p = LerPrevisao(banco, chave2);
    if (!p) return;
    // The original counts as the first of the series: repeating 3 times gives a total of 4, the
    // original becoming 01/04 and the copies 02/04 to 04/04.
    const int total = vezes + 1;
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Documento = ?, Responsavel = ? WHERE Chave2 = ?"),
                  {DocumentoRepeticao(p->documento, 1, total), UsuarioLogado().left(50), chave2});
    auditarPrevisao(banco, DocumentoRepeticao(p->documento, 1, total), QStringLiteral("Editando"));
    const QList<QDate> vencimentos = VencimentosRepeticao(p->vencimento, vezes);
    for (int k = 1; k <= vezes; ++k) {
        // Copies start from the forecast as read before its document was changed, so the marks
        // don't pile up.
        Previsao nova = *p;
        nova.vencimento = vencimentos[k - 1];
        nova.documento = DocumentoRepeticao(p->documento, k + 1, total);
        // A copy must not inherit the link of a split or a join, or it would carry the number of
        // an operation that did not create it.
        nova.unificado.reset();
        inserirPrevisao(banco, nova, QString(), QStringLiteral("0"));
        auditarPrevisao(banco, nova.documento, QStringLiteral("Inserindo"));
    }
    t.commit();
}

void AjustarValor(db::Database& banco, qint64 chave2, Currency valor, bool desconto, const QString& motivo,
                  std::optional<Currency> valorMostrado)
{
    db::Transaction t(banco);
    // The new value is made from the one shown: still open with it.
    esperarAberta(banco, chave2, valorMostrado);
    // The new value is worked out from the stored one, read after the check. A missing row ends
    // the call with nothing written.
    const std::optional<Previsao> p = LerPrevisao(banco, chave2);
    if (!p) return;
    // A discount larger than the value leaves the difference negative: the
    // supplier owes it back (a credit agreed, a payment made twice), and the
    // forecast says so until it is settled or changed; the value takes a
    // sign, the clerk typed the amount and its reason, and the row keeps
    // the trail. Refusing it left the clerk no way to record such a credit.
    Currency novo = desconto ? p->valor - valor : p->valor + valor;
    novo = novo.rounded(arredondamento::PrevisaoAjustada);
    db::sql::exec(banco, QStringLiteral("UPDATE Orcamento SET Valor = ? WHERE Chave2 = ?"),
                  {dinheiroPrevisao(banco.backend(), novo), chave2});
    // Records the amount typed and its reason, not the resulting value: a discount of 20.00 on
    // 100.00 is logged as 20.00 while the row takes 80.00.
    auditarPrevisao(banco, p->documento,
                    (desconto ? QStringLiteral("Desconto de ") : QStringLiteral("Acréscimo de "))
                        + formato::FormatFloat(QStringLiteral("#,##0.00"), valor),
                    motivo);
    t.commit();
}

}
