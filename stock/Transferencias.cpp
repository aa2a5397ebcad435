/*
 * Numbers, posts, confirms and deletes product transfers between branches, kept in the branch
 * database as a head in `Transferencias` and lines in `Estoque`. CriarCabecalho makes the head
 * first; lines are then inserted by GravarLinha or have their fields filled by RegrasLinha, and
 * the transfer ends in Confirmar or ExcluirCabecalho. While it is pending, one direction code
 * stands in the head's `Tipo` and in the `Faturado` of its lines, and nearly every statement
 * selects by it. Product costs and descriptions come from a second database, `cadastros`.
 */
#include "stock/Transferencias.h"

#include "core/SaldoEstoque.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "stock/Arredondamentos.h"
#include "stock/ValoresBanco.h"

#include <QDateTime>
#include <cmath>

namespace {

QString faturadoTransferencia(transferencia::Direcao d)
{
    return d == transferencia::Direcao::Entrada ? estoque::faturado::TransferenciaEntrada
                                                : estoque::faturado::TransferenciaSaida;
}

}

namespace transferencia {

void PrepararBanco(db::Database& filial)
{
    QList<const db::TableDef*> tabelas;
    // A table missing from the schema registry is skipped silently, so the declarations must have
    // run before this.
    for (const char* nome : {"Transferencias", "Estoque", "Filiais"})
        if (const db::TableDef* t = db::Schema::find(QString::fromLatin1(nome))) tabelas << t;
    db::ensure(filial, tabelas);
}

// Takes the highest number found in either table, plus one. Both are needed: confirmation deletes
// the head, leaving the number only on the lines, while a new head has no lines yet. With lines up
// to 00041 and an empty head 00042, the result is 00043.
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
            // Keys that are not whole numbers are passed over instead of stopping the numbering.
            if (ok && n > maior) maior = n;
        }
        db::sql::checkFetch(*q);
    }
    bool ok = false;
    // MAX compares text here, which matches numeric order only because the keys are padded to five
    // digits: "00099" sorts before "00100", but "99" would not.
    const qlonglong cab = valoresbanco::Texto(filial, QStringLiteral("SELECT MAX(Chave) FROM Transferencias"), {}).toLongLong(&ok);
    if (ok && cab > maior) maior = cab;
    // 99999 itself can still be given out; the refusal comes when it is already taken, since
    // `Chave` holds five characters.
    if (maior + 1 > 99999) throw db::Error(QStringLiteral("A numeração das transferências chegou a 99999."));
    return QString::number(maior + 1).rightJustified(5, QLatin1Char('0'));
}

std::shared_ptr<db::Parent> PaiDaLinha(db::Database& filial, Direcao d)
{
    auto p = std::make_shared<db::Parent>(filial, QStringLiteral("Transferencias"));
    // The direction is part of the link, so an exit line cannot hang on an entry's head that has
    // the same number.
    p->link(QStringLiteral("Chave"), QStringLiteral("Chave1")).equals(QStringLiteral("Tipo"), faturadoTransferencia(d));
    return p;
}

QString CriarCabecalho(db::Database& filial, Direcao d)
{
    // Makes at most 21 attempts, each with a freshly read number in its own transaction.
    for (int tentativa = 0;; ++tentativa) {
        QString chave;
        try {
            db::inTransaction(filial, [&] {
                chave = ProximoNumero(filial);
                db::sql::exec(filial,
                              QStringLiteral("INSERT INTO Transferencias (Chave, Data, Tipo, Usuario) VALUES (?, ?, ?, ?)"),
                              {chave, valoresbanco::Dia(filial, QDate::currentDate()), faturadoTransferencia(d),
                               UsuarioLogado()});
            });
            return chave;
        } catch (const db::Error& e) {
            // Another workstation took this number between the read and the
            // insert: read again. Any other failure reaches the caller.
            if (tentativa >= 20 || chave.isEmpty() || db::Transaction::active(filial)) throw;
            bool existe = false;
            valoresbanco::Texto(filial, QStringLiteral("SELECT Chave FROM Transferencias WHERE Chave = ?"), {chave}, &existe);
            // The retry needs evidence of a collision: the number now exists in the table, or the
            // error itself is marked as a conflict.
            if (!existe && !e.conflict) throw;
        }
    }
}

namespace {

// The product's cost, or the refusal of the row: one check for the grid's
// rule and for GravarLinha.
QString conferirProdutoTransf(db::Database& cadastros, Direcao d, const QString& produto, Currency& custo)
{
    // Only an entry gets this message for a blank product; an exit goes on to the lookup and its
    // answer.
    if (produto.trimmed().isEmpty() && d == Direcao::Entrada) return QStringLiteral("O produto precisa ser determinado.");
    db::sql::Statement p =
        db::sql::exec(cadastros, QStringLiteral("SELECT Custo FROM Cad_Produtos WHERE Produto = ?"), {produto});
    if (!p->next()) return QStringLiteral("Produto não encontrado");
    // `custo` is set only when the product is accepted, and the empty text returned next is what
    // signals acceptance.
    custo = valoresbanco::MoedaDe(cadastros, p->value(0));
    return {};
}

// Exits are stored negative: 5 becomes -5, and -5 stays -5, so applying it again to a saved row
// changes nothing. An entry keeps whatever sign it was given.
double sinalTransf(Direcao d, double quantidade) { return (d == Direcao::Saida && quantidade > 0) ? -quantidade : quantidade; }

}

// Returns the refusal text, or an empty one once the line is written; a refusal comes before the
// transaction opens, so nothing has been stored.
QString GravarLinha(db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo, const QString& produto, double quantidade,
                    const QString& clienteAnterior)
{
    Currency custo;
    const QString recusa = conferirProdutoTransf(cadastros, d, produto, custo);
    if (!recusa.isEmpty()) return recusa;
    // The values follow the column order of the INSERT below. `Cliente` receives the branch code,
    // so the previous client survives only inside the `Historico` text.
    QVariantList v{chave,
                   valoresbanco::Dia(filial, QDate::currentDate()),
                   produto,
                   sinalTransf(d, quantidade),
                   valoresbanco::Moeda(filial, custo),
                   faturadoTransferencia(d),
                   estoque::tipo::Transferencia,
                   QStringLiteral("Transferência - ") + clienteAnterior,
                   QStringLiteral("Transferência"),
                   UsuarioLogado(),
                   filialCodigo};
    db::inTransaction(filial, [&] {
        // The head is checked in the same transaction as the insert, so a failed check leaves no
        // line behind.
        PaiDaLinha(filial, d)->check(QVariantList{chave});
        db::sql::exec(filial,
                      QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Preco, Faturado, Tipo, "
                                     "Historico, Documento, Responsavel, Cliente, Cancelado) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                      v);
    });
    return {};
}

// Gives a dataset row the values GravarLinha would insert, under the same product check and sign
// rule. It only sets fields and returns a refusal or an empty text; saving the row is left to the
// caller.
QString RegrasLinha(db::Dataset& linha, db::Database& filial, db::Database& cadastros, Direcao d, const QString& chave,
                    const QString& filialCodigo)
{
    const QString produto = linha.FieldByName(QStringLiteral("Produto")).AsString().trimmed();
    Currency custo;
    const QString recusa = conferirProdutoTransf(cadastros, d, produto, custo);
    if (!recusa.isEmpty()) return recusa;
    db::Field& quantidade = linha.FieldByName(QStringLiteral("Quantidade"));
    const double q = sinalTransf(d, quantidade.AsFloat());
    // A null quantity stays null, and the field is touched only when the sign really changes.
    if (!quantidade.IsNull() && q != quantidade.AsFloat()) quantidade.SetAsFloat(q);
    const QString codigo = linha.FieldByName(QStringLiteral("Faturado")).AsString().trimmed();
    // An empty code or "0" marks a row not yet given to a transfer; any other code keeps its key,
    // date and history.
    if (!codigo.isEmpty() && codigo != u"0") {
        // A row already posted keeps what it was given then; a product
        // typed over it takes that product's cost.
        if (linha.state() == db::State::Edit) {
            // The dataset field already holds the newly typed product, so the earlier one is read
            // back from the table by `Chave2`.
            const QString antes = valoresbanco::Texto(filial, QStringLiteral("SELECT Produto FROM Estoque WHERE Chave2 = ?"),
                                            {linha.FieldByName(QStringLiteral("Chave2")).Value()});
            if (antes != produto) linha.FieldByName(QStringLiteral("Preco")).SetAsCurrency(custo);
        }
        return {};
    }
    // Must be read before `Cliente` is overwritten with the branch code at the end, or the history
    // would name the branch instead.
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
// Both callers run this first inside their transaction, before changing any row. A head with the
// right number but the other direction does not match.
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
        // Without a value the row count is not compared. If the window listed 3 rows and a fourth
        // was added elsewhere, expecting 3 no longer holds.
        if (pendentes)
            db::Expect(filial, QStringLiteral("Estoque"))
                .equals(QStringLiteral("Chave1"), chave)
                .equals(QStringLiteral("Faturado"), faturadoTransferencia(d))
                .rows(*pendentes)
                .lock();
        // The lines stay as stock movements but leave the pending set: LinhasComprovante and
        // ExcluirCabecalho select by the direction code and no longer find them, so the receipt's
        // lines have to be read before this.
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
        // Lines already confirmed carry '9' and are not matched. Once the rows are gone their
        // number can return: deleting 00043 when 00042 is the highest left makes 00043 the next
        // one again.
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
    // The sum is held as Exact and converted once, after the last line, so the conversion does not
    // round at each addition.
    return t.toCurrency(stock::arredondamento::ValorImpresso);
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
            // Exits are stored negative, so a line of -5 appears on the receipt as 5.
            l.quantidade = std::fabs(q->value(1).toDouble());
            l.preco = valoresbanco::MoedaDe(filial, q->value(2));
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
        // A product no longer registered keeps its line with quantity and price, just without
        // texts; the LEFT JOIN likewise keeps the description of a product that has no group.
        if (p->next()) {
            l.descricao = p->value(0).toString().trimmed();
            l.grupo = p->value(1).toString().trimmed();
        }
    }
    return r;
}

QString NomeFilial(db::Database& filial, const QString& filialCodigo)
{
    return valoresbanco::Texto(filial, QStringLiteral("SELECT Descricao FROM Filiais WHERE Filial = ?"), {filialCodigo});
}

}
