#include "bankcollection/ContaCobranca.h"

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

Banco ReconhecerBancoBoleto(const QString& descricao)
{
    static const std::pair<QString, Banco> nomes[] = {
        {u"BRADESCO"_qs, Banco::Bradesco},
        {u"BANCO ITAú S.A."_qs, Banco::Itau},
        {u"BANCO DO NORDESTE"_qs, Banco::Nordeste},
        {u"UNIBANCO"_qs, Banco::Unibanco},
        {u"BANCO REAL"_qs, Banco::Real},
        {u"BANCO DO BRASIL"_qs, Banco::BancoDoBrasil},
        {u"HSBC"_qs, Banco::HSBC},
        {u"CAIXA ECONôMICA FEDERAL"_qs, Banco::Caixa},
        {u"SICOOB"_qs, Banco::Sicoob},
        {u"BANCO RURAL S. A."_qs, Banco::Rural},
        {u"SANTANDER"_qs, Banco::Santander},
    };
    const QString texto = TextoReconhecimentoBanco(descricao);
    for (const auto& [nome, banco] : nomes) {
        if (texto == nome) return banco;
    }
    if (texto.contains(u"SICREDI"_qs)) return Banco::Sicredi;
    return Banco::Nenhum;
}

namespace {

QString Texto(const QSqlQuery& q, const char* campo)
{
    return q.value(QString::fromLatin1(campo)).toString();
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
    ContaCobranca c;
    c.Operacao = Texto(q, "Operacao");
    c.Descricao = Texto(q, "Descricao");
    c.Agencia = Texto(q, "Agencia");
    c.DGAgencia = Texto(q, "DGAgencia");
    c.CC = Texto(q, "CC");
    c.DGCC = Texto(q, "DGCC");
    c.NN = qint64(std::llround(q.value(u"NN"_qs).toDouble()));
    c.PreImpresso = Texto(q, "PreImpresso");
    c.Convenio = Texto(q, "Convenio");
    c.Carteira = Texto(q, "Carteira");
    c.Carteira2 = Texto(q, "Carteira2");
    const QVariant posto = q.value(u"Posto"_qs);
    // Rows written before the column existed have no posto: the one every
    // Sicredi account used until then.
    c.Posto = posto.isNull() || posto.toString().isEmpty() ? u"07"_qs : posto.toString();
    c.Cartorio = Texto(q, "Cartorio").trimmed();
    c.DiasProtesto = Texto(q, "DiasProtesto").trimmed();
    c.BoletoEmpresa = Texto(q, "BoletoEmpresa").trimmed();
    c.SequencialCNAB = q.value(u"SequencialCNAB"_qs).toLongLong();
    c.LayoutCobranca = Texto(q, "LayoutCobranca").trimmed();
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
