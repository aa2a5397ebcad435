#include "stock/Emprestimos.h"

#include "core/SaldoEstoque.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <cmath>

namespace {

QVariant emprDataDb(db::Database& b, const QDate& d)
{
    return db::sql::toDb(b.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
}

QVariant emprMoedaDb(db::Database& b, Currency c)
{
    return db::sql::toDb(b.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
}

Currency emprMoedaDe(db::Database& b, const QVariant& v)
{
    const QVariant c = db::sql::fromDb(b.backend(), db::FieldType::Money, v);
    return c.isNull() ? Currency() : Currency::fromRaw(c.toLongLong());
}

// One text value of a statement, or empty text (and `achou` false) without rows.
QString emprTexto(db::Database& b, const QString& sql, const QVariantList& valores, bool* achou = nullptr)
{
    db::sql::Statement q = db::sql::exec(b, sql, valores);
    const bool tem = q->next();
    if (achou) *achou = tem;
    return tem ? q->value(0).toString().trimmed() : QString();
}

QString faturadoEmprestimo(emprestimo::Direcao d)
{
    return d == emprestimo::Direcao::Entrada ? estoque::faturado::EmprestimoEntrada
                                             : estoque::faturado::EmprestimoSaida;
}

QString faturadoTransferencia(transferencia::Direcao d)
{
    return d == transferencia::Direcao::Entrada ? estoque::faturado::TransferenciaEntrada
                                                : estoque::faturado::TransferenciaSaida;
}

const QString kChaveEmprestimo = QStringLiteral("Empre");

}

namespace emprestimo {

double QuantidadeComSinal(Direcao d, double digitada)
{
    return d == Direcao::Saida ? -std::fabs(digitada) : digitada;
}

QString ValidarEmprestimo(const Emprestimo& e)
{
    if (e.produto.trimmed().isEmpty() || e.cliente.trimmed().isEmpty())
        return QStringLiteral("Cliente e produto precisam ser determinados.");
    return {};
}

QString CondicaoEmprestimos(Direcao d)
{
    return d == Direcao::Entrada
               ? QStringLiteral("Chave1 = 'Empre' AND Tipo = 'Empréstimo' AND Faturado = '6' AND Cancelado <> 'T'")
               : QStringLiteral("Chave1 = 'Empre' AND Tipo = 'Empréstimo' AND Faturado = '7' AND Cancelado <> 'T'");
}

bool EhEmprestimo(db::Database& banco, Direcao d, qlonglong chave2)
{
    bool achou = false;
    emprTexto(banco, QStringLiteral("SELECT Chave2 FROM Estoque WHERE Chave2 = ? AND ") + CondicaoEmprestimos(d),
              {chave2}, &achou);
    return achou;
}

namespace {
// The loan row `chave2` as the window read it: a live loan of the direction
// and, with `lido`, the product, client and quantity read.
void esperarEmprestimo(db::Database& banco, Direcao d, qlonglong chave2, const std::optional<EmprestimoLido>& lido)
{
    db::Expect e(banco, QStringLiteral("Estoque"));
    e.equals(QStringLiteral("Chave2"), chave2)
        .equals(QStringLiteral("Chave1"), kChaveEmprestimo)
        .equals(QStringLiteral("Tipo"), estoque::tipo::Emprestimo)
        .equals(QStringLiteral("Faturado"), faturadoEmprestimo(d))
        .notTrue(QStringLiteral("Cancelado"));
    if (lido)
        e.equals(QStringLiteral("Produto"), lido->produto)
            .equals(QStringLiteral("Cliente"), lido->cliente)
            .equals(QStringLiteral("Quantidade"), lido->quantidade);
    e.lock();
}
}

void GravarEmprestimo(db::Database& banco, Direcao d, const Emprestimo& e, qlonglong chave2,
                      const std::optional<EmprestimoLido>& lido)
{
    const QString recusa = ValidarEmprestimo(e);
    if (!recusa.isEmpty()) throw db::Error(recusa);
    db::inTransaction(banco, [&] {
        if (chave2 != 0) esperarEmprestimo(banco, d, chave2, lido);
        bool achou = false;
        db::sql::Statement p = db::sql::exec(
            banco, QStringLiteral("SELECT Preco_Tabela FROM Cad_Produtos WHERE Produto = ?"), {e.produto});
        achou = p->next();
        if (!achou) throw db::Error(QStringLiteral("Produto não cadastrado"));
        const Currency preco = emprMoedaDe(banco, p->value(0));
        const QString nome =
            emprTexto(banco, QStringLiteral("SELECT Nome FROM Cad_Clientes WHERE Cliente = ?"), {e.cliente}, &achou);
        if (!achou) throw db::Error(QStringLiteral("Cliente não cadastrado"));
        const double estoqueAtual = estoque::SaldoProduto(banco, e.produto).quantidade;
        const QDate dia = e.data.isValid() ? e.data : QDate::currentDate();
        const QVariantList valores{emprDataDb(banco, dia),
                                   e.produto,
                                   QuantidadeComSinal(d, e.quantidade),
                                   QuantidadeComSinal(d, e.unidade),
                                   e.documento,
                                   e.lote,
                                   e.cliente,
                                   e.descricao,
                                   emprMoedaDb(banco, Currency::fromDouble(estoqueAtual)),
                                   emprMoedaDb(banco, preco),
                                   faturadoEmprestimo(d),
                                   kChaveEmprestimo,
                                   estoque::tipo::Emprestimo,
                                   QStringLiteral("Empréstimo - ") + nome,
                                   UsuarioLogado()};
        if (chave2 == 0) {
            db::sql::exec(banco,
                          QStringLiteral("INSERT INTO Estoque (Data, Produto, Quantidade, Unidade, Documento, Lote, "
                                         "Cliente, Descricao, PCadastro, Preco, Faturado, Chave1, Tipo, Historico, "
                                         "Responsavel, Cancelado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'F')"),
                          valores);
        } else {
            QVariantList v = valores;
            v << chave2;
            db::sql::exec(banco,
                          QStringLiteral("UPDATE Estoque SET Data = ?, Produto = ?, Quantidade = ?, Unidade = ?, "
                                         "Documento = ?, Lote = ?, Cliente = ?, Descricao = ?, PCadastro = ?, "
                                         "Preco = ?, Faturado = ?, Chave1 = ?, Tipo = ?, Historico = ?, "
                                         "Responsavel = ? WHERE Chave2 = ?"),
                          v);
        }
    });
}

void ExcluirEmprestimo(db::Database& banco, Direcao d, qlonglong chave2, const std::optional<EmprestimoLido>& lido)
{
    db::inTransaction(banco, [&] {
        esperarEmprestimo(banco, d, chave2, lido);
        db::sql::exec(banco, QStringLiteral("DELETE FROM Estoque WHERE Chave2 = ? AND ") + CondicaoEmprestimos(d),
                      {chave2});
    });
}

QList<LinhaComprovante> LinhasComprovante(db::Database& banco, Direcao d, const QString& cliente, const QDate& dia)
{
    // The day as a range: a row may carry the time it was written. Only loan
    // rows: the client's sales of the same day are no part of a loan receipt.
    const QString sinal = d == Direcao::Entrada ? QStringLiteral("> 0") : QStringLiteral("< 0");
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral("SELECT e.Produto, p.Descricao, e.Documento, e.Lote, e.Quantidade, p.Custo, e.Chave2 "
                       "FROM Estoque e LEFT JOIN Cad_Produtos p ON p.Produto = e.Produto "
                       "WHERE e.Cancelado <> 'T' AND e.Chave1 = 'Empre' AND e.Tipo = ? AND e.Data >= ? "
                       "AND e.Data < ? AND e.Cliente = ? AND e.Quantidade ")
            + sinal + QStringLiteral(" ORDER BY e.Chave2"),
        {estoque::tipo::Emprestimo, emprDataDb(banco, dia), emprDataDb(banco, dia.addDays(1)), cliente});
    QList<LinhaComprovante> r;
    while (q->next()) {
        LinhaComprovante l;
        l.produto = q->value(0).toString().trimmed();
        l.descricao = q->value(1).toString().trimmed();
        l.documento = q->value(2).toString().trimmed();
        l.lote = q->value(3).toString().trimmed();
        const double qtd = q->value(4).toDouble();
        l.quantidade = d == Direcao::Saida ? std::fabs(qtd) : qtd;
        l.custo = emprMoedaDe(banco, q->value(5));
        r << l;
    }
    db::sql::checkFetch(*q);
    return r;
}

Currency TotalCusto(const QList<LinhaComprovante>& linhas)
{
    Exact t;
    for (const LinhaComprovante& l : linhas) t += Exact::fromDouble(l.quantidade) * Exact(l.custo);
    return t.toCurrency(2, Rounding::HalfUp);
}

double TotalQuantidade(const QList<LinhaComprovante>& linhas)
{
    double t = 0;
    for (const LinhaComprovante& l : linhas) t += l.quantidade;
    return t;
}

}

namespace transferencia {

void PrepararBanco(db::Database& filial)
{
    QList<const db::TableDef*> tabelas;
    for (const char* nome : {"Transferencias", "Estoque", "Filiais"})
        if (const db::TableDef* t = db::Schema::find(QString::fromLatin1(nome))) tabelas << t;
    db::ensure(filial, tabelas);
}

QString ProximoNumero(db::Database& filial)
{
    qlonglong maior = 0;
    {
        db::sql::Statement q = db::sql::exec(
            filial, QStringLiteral("SELECT DISTINCT Chave1 FROM Estoque WHERE Tipo = ? AND Chave1 <> 'Trans'"),
            {estoque::tipo::Transferencia});
        while (q->next()) {
            bool ok = false;
            const qlonglong n = q->value(0).toString().trimmed().toLongLong(&ok);
            if (ok && n > maior) maior = n;
        }
        db::sql::checkFetch(*q);
    }
    bool ok = false;
    const qlonglong cab = emprTexto(filial, QStringLiteral("SELECT MAX(Chave) FROM Transferencias"), {}).toLongLong(&ok);
    if (ok && cab > maior) maior = cab;
    if (maior + 1 > 99999) throw db::Error(QStringLiteral("A numeração das transferências chegou a 99999."));
    return QString::number(maior + 1).rightJustified(5, QLatin1Char('0'));
}

QString CriarCabecalho(db::Database& filial, Direcao d)
{
    for (int tentativa = 0;; ++tentativa) {
        QString chave;
        try {
            db::inTransaction(filial, [&] {
                chave = ProximoNumero(filial);
                db::sql::exec(filial,
                              QStringLiteral("INSERT INTO Transferencias (Chave, Data, Tipo, Usuario) VALUES (?, ?, ?, ?)"),
                              {chave, emprDataDb(filial, QDate::currentDate()), faturadoTransferencia(d),
                               UsuarioLogado()});
            });
            return chave;
        } catch (const db::Error& e) {
            // Another workstation took this number between the read and the
            // insert: read again. Any other failure reaches the caller.
            if (tentativa >= 20 || chave.isEmpty() || db::Transaction::active(filial)) throw;
            bool existe = false;
            emprTexto(filial, QStringLiteral("SELECT Chave FROM Transferencias WHERE Chave = ?"), {chave}, &existe);
            if (!existe && !e.conflict) throw;
        }
    }
}

namespace {

// The product's cost, or the refusal of the row: one check for the grid's
// rule and for GravarLinha.
QString conferirProdutoTransf(db::Database& cadastros, Direcao d, const QString& produto, Currency& custo)
{
    if (produto.trimmed().isEmpty() && d == Direcao::Entrada) return QStringLiteral("O produto precisa ser determinado.");
    db::sql::Statement p =
        db::sql::exec(cadastros, QStringLiteral("SELECT Custo FROM Cad_Produtos WHERE Produto = ?"), {produto});
    if (!p->next()) return QStringLiteral("Produto não encontrado");
    custo = emprMoedaDe(cadastros, p->value(0));
    return {};
}

double sinalTransf(Direcao d, double quantidade) { return (d == Direcao::Saida && quantidade > 0) ? -quantidade : quantidade; }

}

QString GravarLinha(db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo, const QString& produto, double quantidade,
                    const QString& clienteAnterior)
{
    Currency custo;
    const QString recusa = conferirProdutoTransf(cadastros, d, produto, custo);
    if (!recusa.isEmpty()) return recusa;
    QVariantList v{chave,
                   emprDataDb(filial, QDate::currentDate()),
                   produto,
                   sinalTransf(d, quantidade),
                   emprMoedaDb(filial, custo),
                   faturadoTransferencia(d),
                   estoque::tipo::Transferencia,
                   QStringLiteral("Transferência - ") + clienteAnterior,
                   QStringLiteral("Transferência"),
                   UsuarioLogado(),
                   filialCodigo};
    db::inTransaction(filial, [&] {
        db::sql::exec(filial,
                      QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Preco, Faturado, Tipo, "
                                     "Historico, Documento, Responsavel, Cliente, Cancelado) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                      v);
    });
    return {};
}

QString RegrasLinha(db::Dataset& linha, db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo)
{
    const QString produto = linha.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
    Currency custo;
    const QString recusa = conferirProdutoTransf(cadastros, d, produto, custo);
    if (!recusa.isEmpty()) return recusa;
    db::Field& quantidade = linha.FieldByName(QStringLiteral("Quantidade"));
    const double q = sinalTransf(d, quantidade.AsFloat());
    if (!quantidade.IsNull() && q != quantidade.AsFloat()) quantidade.SetAsFloat(q);
    const QString codigo = linha.FieldByName(QStringLiteral("Faturado")).AsString().trimmed();
    if (!codigo.isEmpty() && codigo != u"0") {
        // A row already posted keeps what it was given then; a product
        // typed over it takes that product's cost.
        if (linha.state() == db::State::Edit) {
            const QString antes = emprTexto(filial, QStringLiteral("SELECT Produto FROM Estoque WHERE Chave2 = ?"),
                                            {linha.FieldByName(QStringLiteral("Chave2")).Value()});
            if (antes != produto) linha.FieldByName(QStringLiteral("Preco")).SetAsCurrency(custo);
        }
        return {};
    }
    const QString clienteAnterior = linha.FieldByName(QStringLiteral("Cliente")).AsString();
    linha.FieldByName(QStringLiteral("Chave1")).SetAsString(chave);
    linha.FieldByName(QStringLiteral("Data")).SetAsDateTime(QDate::currentDate().startOfDay());
    linha.FieldByName(QStringLiteral("Preco")).SetAsCurrency(custo);
    linha.FieldByName(QStringLiteral("Faturado")).SetAsString(faturadoTransferencia(d));
    linha.FieldByName(QStringLiteral("Tipo")).SetAsString(estoque::tipo::Transferencia);
    linha.FieldByName(QStringLiteral("Historico")).SetAsString(QStringLiteral("Transferência - ") + clienteAnterior);
    linha.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("Transferência"));
    linha.FieldByName(QStringLiteral("Responsavel")).SetAsString(UsuarioLogado());
    linha.FieldByName(QStringLiteral("Cancelado")).SetAsString(QStringLiteral("F"));
    linha.FieldByName(QStringLiteral("Cliente")).SetAsString(filialCodigo);
    return {};
}

namespace {
void esperarCabecalho(db::Database& filial, Direcao d, const QString& chave)
{
    db::Expect(filial, QStringLiteral("Transferencias"))
        .equals(QStringLiteral("Chave"), chave)
        .equals(QStringLiteral("Tipo"), faturadoTransferencia(d))
        .lock();
}
}

void Confirmar(db::Database& filial, Direcao d, const QString& chave, std::optional<int> pendentes)
{
    db::inTransaction(filial, [&] {
        // The head as the window shows it, with the pending rows it lists:
        // another workstation may have confirmed, deleted or added to it.
        esperarCabecalho(filial, d, chave);
        if (pendentes)
            db::Expect(filial, QStringLiteral("Estoque"))
                .equals(QStringLiteral("Chave1"), chave)
                .equals(QStringLiteral("Faturado"), faturadoTransferencia(d))
                .rows(*pendentes)
                .lock();
        db::sql::exec(filial, QStringLiteral("UPDATE Estoque SET Faturado = '9' WHERE Faturado = ? AND Chave1 = ?"),
                      {faturadoTransferencia(d), chave});
        db::sql::exec(filial, QStringLiteral("DELETE FROM Transferencias WHERE Chave = ? AND Tipo = ?"),
                      {chave, faturadoTransferencia(d)});
    });
}

void ExcluirCabecalho(db::Database& filial, Direcao d, const QString& chave)
{
    db::inTransaction(filial, [&] {
        esperarCabecalho(filial, d, chave);
        db::sql::exec(filial, QStringLiteral("DELETE FROM Estoque WHERE Faturado = ? AND Chave1 = ? AND Tipo = ?"),
                      {faturadoTransferencia(d), chave, estoque::tipo::Transferencia});
        db::sql::exec(filial, QStringLiteral("DELETE FROM Transferencias WHERE Chave = ? AND Tipo = ?"),
                      {chave, faturadoTransferencia(d)});
    });
}

Currency TotalComprovante(const QList<LinhaComprovante>& linhas)
{
    Exact t;
    for (const LinhaComprovante& l : linhas) t += l.total();
    return t.toCurrency(2, Rounding::HalfUp);
}

QList<LinhaComprovante> LinhasComprovante(db::Database& filial, db::Database& cadastros, Direcao d,
                                          const QString& chave, const QString& filialCodigo)
{
    QList<LinhaComprovante> r;
    {
        db::sql::Statement q = db::sql::exec(
            filial,
            QStringLiteral("SELECT Produto, Quantidade, Preco FROM Estoque WHERE Chave1 = ? AND Faturado = ? "
                           "AND Cliente = ? ORDER BY Chave2"),
            {chave, faturadoTransferencia(d), filialCodigo});
        while (q->next()) {
            LinhaComprovante l;
            l.produto = q->value(0).toString().trimmed();
            l.quantidade = std::fabs(q->value(1).toDouble());
            l.preco = emprMoedaDe(filial, q->value(2));
            r << l;
        }
        db::sql::checkFetch(*q);
    }
    // Products live in the main database: looked up one by one (a receipt
    // lists a handful).
    for (LinhaComprovante& l : r) {
        db::sql::Statement p = db::sql::exec(cadastros,
                                             QStringLiteral("SELECT p.Descricao, g.Descricao FROM Cad_Produtos p "
                                                            "LEFT JOIN Cad_Grupos g ON g.Grupo = p.Grupo WHERE p.Produto = ?"),
                                             {l.produto});
        if (p->next()) {
            l.descricao = p->value(0).toString().trimmed();
            l.grupo = p->value(1).toString().trimmed();
        }
    }
    return r;
}

QString NomeFilial(db::Database& filial, const QString& filialCodigo)
{
    return emprTexto(filial, QStringLiteral("SELECT Descricao FROM Filiais WHERE Filial = ?"), {filialCodigo});
}

}
