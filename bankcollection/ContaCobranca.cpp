#include "bankcollection/ContaCobranca.h"

#include "platform/db/Sql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <utility>

QString TextoReconhecimentoBanco(const QString& descricao)
{
    QString t = descricao;
    for (QChar& c : t) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return t;
}

namespace {

// The slip banks by their names as the description list offers them, with
// the bank's clearing code.
struct NomeBanco {
    QString nome;
    Banco banco;
    const char* codigo;
};

const NomeBanco kBancosBoleto[] = {
    {u"BRADESCO"_qs, Banco::Bradesco, "237"},
    {u"BANCO ITAú S.A."_qs, Banco::Itau, "341"},
    {u"BANCO DO NORDESTE"_qs, Banco::Nordeste, "004"},
    {u"UNIBANCO"_qs, Banco::Unibanco, "409"},
    {u"BANCO REAL"_qs, Banco::Real, "356"},
    {u"BANCO DO BRASIL"_qs, Banco::BancoDoBrasil, "001"},
    {u"HSBC"_qs, Banco::HSBC, "399"},
    {u"CAIXA ECONôMICA FEDERAL"_qs, Banco::Caixa, "104"},
    {u"SICOOB"_qs, Banco::Sicoob, "756"},
    {u"BANCO RURAL S. A."_qs, Banco::Rural, "453"},
    {u"SANTANDER"_qs, Banco::Santander, "033"},
};

// A name as a clerk may type it: letters and digits only, without accents
// or case, and without the company's "S.A." ("Banco Itau" and "BANCO ITAÚ
// S/A" read as "Banco Itaú S.A.").
QString chaveNome(const QString& texto)
{
    QString t;
    for (QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) t += c.toUpper();
    static const QRegularExpression sa(uR"(\s+S\s*[./]?\s*A\.?\s*$)"_qs);
    t.remove(sa);
    QString r;
    for (QChar c : t)
        if (c.isLetterOrNumber()) r += c;
    return r;
}

}

Banco ReconhecerBancoBoleto(const QString& descricao)
{
    // The names as the list offers them, in their order, and last any
    // description containing "SICREDI".
    const QString texto = TextoReconhecimentoBanco(descricao);
    for (const NomeBanco& n : kBancosBoleto) {
        if (texto == n.nome) return n.banco;
    }
    if (texto.contains(u"SICREDI"_qs)) return Banco::Sicredi;
    // What the clerk typed: the same name without accents, case or "S.A.",
    // or the bank's clearing code before its name ("341 - Itaú").
    const QString chave = chaveNome(descricao);
    if (chave.isEmpty()) return Banco::Nenhum;
    for (const NomeBanco& n : kBancosBoleto) {
        if (chave == chaveNome(n.nome)) return n.banco;
    }
    static const QRegularExpression codigo(u"^\\s*(\\d{3})(?!\\d)"_qs);
    if (const QRegularExpressionMatch m = codigo.match(descricao); m.hasMatch()) {
        for (const NomeBanco& n : kBancosBoleto) {
            if (m.captured(1) == QLatin1String(n.codigo)) return n.banco;
        }
        if (m.captured(1) == u"748") return Banco::Sicredi;
    }
    return Banco::Nenhum;
}

QString MensagemBancoNaoSuportado(const QString& descricao, const std::function<bool(Banco)>& aceito)
{
    QStringList nomes;
    for (const NomeBanco& n : kBancosBoleto) {
        if (aceito(n.banco)) nomes << n.nome;
    }
    if (aceito(Banco::Sicredi)) nomes << u"SICREDI"_qs;
    return u"Banco não suportado para boleto: %1. Bancos aceitos: %2."_qs.arg(descricao, nomes.join(u", "_qs));
}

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
    c.NN = qint64(std::llround(colunas.value(q, u"NN"_qs).toDouble()));
    c.PreImpresso = Texto(q, colunas, "PreImpresso");
    c.Convenio = Texto(q, colunas, "Convenio");
    c.Carteira = Texto(q, colunas, "Carteira");
    c.Carteira2 = Texto(q, colunas, "Carteira2");
    const QVariant posto = colunas.value(q, u"Posto"_qs);
    // Rows written before the column existed have no posto: the one every
    // Sicredi account used until then.
    c.Posto = posto.isNull() || posto.toString().isEmpty() ? u"07"_qs : posto.toString();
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
    return q.numRowsAffected() == 1;
}
