/*
 * Lists the places where a product's stock lies and writes the reserved rows that put a quantity
 * under a new place. The reading side sums stock rows with the reserved ones counted in. Both
 * writing paths check the description first, then go through one insert helper inside a
 * transaction of their own. Rows of a plain fraction share one fixed key, while a document's row
 * carries the document's key.
 */
#include "stock/Armazenamento.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"

namespace armazenamento {

namespace {

// A fraction says where part of the stock lies, not that stock came or
// went: its rows are reserved ("R"), which the storage-place list counts
// and no stock sum does.
void inserirFracaoArm(db::Database& banco, const QString& chave, const QDate& data, const QString& produto,
                      const QVariant& armazem, double unidade, double quantidade)
{
    db::sql::exec(banco,
                  QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Armazenamento, Unidade, Quantidade, Tipo, "
                                 "Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, 'R')"),
                  {chave, db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(data, QTime(0, 0))),
                   produto, armazem, unidade, quantidade, estoque::TipoGravado(estoque::tipo::Fracao)});
}

}

QList<estoque::SaldoArmazenamento> Armazens(db::Database& banco, const QString& produto)
{
    estoque::Filtro f;
    // Fraction rows are reserved, so without this flag a place that holds nothing but fractions
    // would be missing from the list.
    f.contarReservados = true;
    return estoque::SaldosPorArmazenamento(banco, produto, 0.0, f);
}

std::optional<double> LerQuantidade(const QString& digitada)
{
    return formato::StrToFloat(QStringLiteral("0") + digitada.trimmed());
}

int GravarFracao(db::Database& banco, const Fracao& f)
{
    if (f.descricao.trimmed().isEmpty()) throw db::Error(MensagemSemDescricao);
    const QDate data = f.data.isValid() ? f.data : QDate::currentDate();
    // Moving 3 from A to B writes +3 at B and -3 at A, so the sum over the places is unchanged;
    // under ZERAR the +3 row stands alone and the method returns 1.
    const bool zerar = f.descricao.trimmed().toUpper() == QStringLiteral("ZERAR");
    db::Transaction t(banco);
    inserirFracaoArm(banco, ChaveFracao, data, f.produto, f.descricao.trimmed(), 1, f.quantidade);
    if (!zerar) {
        const QVariant origem = f.armazem.trimmed().isEmpty() ? QVariant() : QVariant(f.armazem.trimmed());
        inserirFracaoArm(banco, ChaveFracao, data, f.produto, origem, -1, -f.quantidade);
    }
    t.commit();
    return zerar ? 1 : 2;
}

void GravarFracaoDocumento(db::Database& banco, const FracaoDocumento& f)
{
    if (f.descricao.trimmed().isEmpty()) throw db::Error(MensagemSemDescricao);
    db::Transaction t(banco);
    inserirFracaoArm(banco, f.chave, f.emissao.isValid() ? f.emissao : QDate::currentDate(), f.produto,
                     f.descricao.trimmed(), 1, f.quantidade);
    t.commit();
}

}
