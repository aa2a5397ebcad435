/*
 * Reads a collection account from its Operacoes row and moves the account's number counter forward
 * or back. A caller reads the account, claims the number it saw by passing it to the advance, and
 * can return that same number later. No lock is taken here: each update names the value it expects
 * in its WHERE clause, so a counter changed by someone else matches no row.
 */
#include "bankcollection/ContaCobranca.h"

#include "platform/db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <utility>

namespace {

QString Texto(const QSqlQuery& q, const db::sql::Columns& colunas, const char* campo)
{
    return colunas.value(q, QString::fromLatin1(campo)).toString();
}

}

std::optional<ContaCobranca> LerContaCobranca(const QSqlDatabase& db, const QString& operacao,
                                              QString* erro)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT Operacao, Descricao, Agencia, DGAgencia, CC, DGCC, NN, PreImpresso, "
              "Convenio, Carteira, Carteira2, Posto, Cartorio, DiasProtesto, BoletoEmpresa, SequencialCNAB, "
              "LayoutCobranca FROM Operacoes WHERE Operacao = ?"_qs);
    q.addBindValue(operacao);
    if (!q.exec()) {
        if (erro) *erro = u"Erro ao ler a conta de cobrança %1: %2"_qs.arg(operacao, q.lastError().text());
        return std::nullopt;
    }
    if (!q.next()) {
        if (erro) *erro = u"Conta de cobrança %1 não encontrada."_qs.arg(operacao);
        return std::nullopt;
    }
    const db::sql::Columns colunas(q);
    ContaCobranca c;
    c.Operacao = Texto(q, colunas, "Operacao");
    c.Descricao = Texto(q, colunas, "Descricao");
    c.Agencia = Texto(q, colunas, "Agencia");
    c.DGAgencia = Texto(q, colunas, "DGAgencia");
    c.CC = Texto(q, colunas, "CC");
    c.DGCC = Texto(q, colunas, "DGCC");
    // A NULL counter reads as 0. The updates bind the counter as a double too, which holds whole
    // numbers exactly up to 2^53, so their equality test works.
    c.NN = qint64(std::llround(colunas.value(q, u"NN"_qs).toDouble()));
    c.PreImpresso = Texto(q, colunas, "PreImpresso");
    c.Convenio = Texto(q, colunas, "Convenio");
    c.Carteira = Texto(q, colunas, "Carteira");
    c.Carteira2 = Texto(q, colunas, "Carteira2");
    const QVariant posto = colunas.value(q, u"Posto"_qs);
    // Rows written before the column existed have no posto: the one every
    // Sicredi account used until then.
    c.Posto = posto.isNull() || posto.toString().isEmpty() ? u"07"_qs : posto.toString();
    // This and the other trimmed fields lose surrounding blanks, while agency, account and
    // portfolio keep them as stored.
    c.Cartorio = Texto(q, colunas, "Cartorio").trimmed();
    c.DiasProtesto = Texto(q, colunas, "DiasProtesto").trimmed();
    c.BoletoEmpresa = Texto(q, colunas, "BoletoEmpresa").trimmed();
    c.SequencialCNAB = colunas.value(q, u"SequencialCNAB"_qs).toLongLong();
    c.LayoutCobranca = Texto(q, colunas, "LayoutCobranca").trimmed();
    return c;
}

bool AvancarContadorNN(const QSqlDatabase& db, const QString& operacao, qint64 lido, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(u"UPDATE Operacoes SET NN = ? WHERE Operacao = ? AND COALESCE(NN, 0) = ?"_qs);
    q.addBindValue(double(lido + 1));
    q.addBindValue(operacao);
    q.addBindValue(double(lido));
    if (!q.exec()) {
        if (erro) *erro = u"Erro ao atualizar o nosso número da conta %1: %2"_qs.arg(operacao, q.lastError().text());
        return false;
    }
    // With 41 read, the row goes to 42 and one row is affected. If another workstation was first,
    // the row already holds 42, nothing matches, and the result is false with the error text left
    // untouched, which is how a caller tells this from a database error.
    return q.numRowsAffected() == 1;
}

bool DevolverContadorNN(const QSqlDatabase& db, const QString& operacao, qint64 tomado, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(u"UPDATE Operacoes SET NN = ? WHERE Operacao = ? AND COALESCE(NN, 0) = ?"_qs);
    q.addBindValue(double(tomado));
    q.addBindValue(operacao);
    q.addBindValue(double(tomado + 1));
    if (!q.exec()) {
        if (erro) *erro = u"Erro ao devolver o nosso número da conta %1: %2"_qs.arg(operacao, q.lastError().text());
        return false;
    }
    // Giving back 41 needs the counter at 42. Once someone has taken 42 it holds 43, so this
    // returns false and 41 stays a gap.
    return q.numRowsAffected() == 1;
}
