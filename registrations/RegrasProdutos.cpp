/*
 * Computes product and service prices for calculated fields, and saves products, groups and stock
 * corrections together with the rows that depend on them. Writes touching more than one table run
 * in a transaction; when a rename or commit fails, the dataset is reopened and moved back to its
 * row, because it may show values the database no longer holds. The reference searches share one
 * condition builder, which supplies both the SQL and its bound values.
 */
#include "registrations/RegrasProdutos.h"

#include "registrations/Arredondamentos.h"
#include "registrations/ConsultaProdutos.h"

#include "core/Rotinas.h"
#include "core/SaldoEstoque.h"
#include "platform/report/QuimbelQRBarCode.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <QDate>

namespace registrations {

Currency PrecoIdeal(Currency custo, const Exact& margem) { return custo.percentAdded(margem, arredondamento::PrecoIdeal); }

Currency PrecoComPercentual(Currency precoTabela, const Exact& percentual)
{
    return precoTabela.percentAdded(percentual, arredondamento::PrecoDaTabela);
}

// The percentages come from the row `tabelaPrecos` stands on. With no table, a closed one or an
// empty one the array is returned as initialised, and a missing column leaves its slot likewise.
std::array<Exact, 6> PercentuaisTabelas(db::Dataset* tabelaPrecos)
{
    std::array<Exact, 6> p{};
    if (!tabelaPrecos || !tabelaPrecos->Active() || tabelaPrecos->IsEmpty()) return p;
    for (int i = 0; i < 6; ++i)
        if (db::Field* f = tabelaPrecos->FindField(QStringLiteral("Percentual%1").arg(i + 1)))
            p[size_t(i)] = Exact::fromDouble(f->AsFloat());
    return p;
}

namespace {

// Slot i feeds the field numbered i + 1, written with two digits here (Preco01) but without
// padding in the price table (Percentual1). Price fields the dataset lacks are skipped, so
// products and services can share this.
void precosTabelas(db::Dataset& ds, db::Dataset* tabelaPrecos)
{
    const auto p = PercentuaisTabelas(tabelaPrecos);
    const Currency preco = ds.FieldByName(QStringLiteral("Preco_Tabela")).AsCurrency();
    for (int i = 0; i < 6; ++i)
        if (db::Field* f = ds.FindField(QStringLiteral("Preco%1").arg(i + 1, 2, 10, QChar(u'0'))))
            f->SetAsCurrency(PrecoComPercentual(preco, p[size_t(i)]));
}

}

void CalcularPrecosProduto(db::Dataset& produtos, db::Dataset* tabelaPrecos)
{
    // Ideal starts from cost and margin, while the numbered prices start from Preco_Tabela;
    // neither depends on the other.
    if (db::Field* ideal = produtos.FindField(QStringLiteral("Ideal")))
        ideal->SetAsCurrency(PrecoIdeal(produtos.FieldByName(QStringLiteral("Custo")).AsCurrency(),
                                        Exact::fromDouble(produtos.FieldByName(QStringLiteral("Margem")).AsFloat())));
    precosTabelas(produtos, tabelaPrecos);
}

void CalcularPrecosServico(db::Dataset& servicos, db::Dataset* tabelaPrecos)
{
    precosTabelas(servicos, tabelaPrecos);
}

// Posts the product and, when its code changed, moves its stock rows to the new code in the same
// transaction, so both changes are committed together. Returns false when the post is refused and
// rethrows database errors after restoring the dataset.
bool GravarProduto(db::Table& produtos, const QString& produtoAnterior)
{
    // State and new code are taken before Post(), which ends the edit and with it the means of
    // telling an edit from an insert.
    const bool editando = produtos.state() == db::State::Edit;
    const QString novo = produtos.FieldByName(QStringLiteral("Produto")).AsString();
    const bool renomear = editando && !produtoAnterior.isEmpty() && novo != produtoAnterior;
    db::Database& banco = produtos.database();
    db::Transaction t(banco);
    // The rollback comes first so that reopening reads the old row; Locate then uses the old code,
    // the one the row has again.
    const auto relerAnterior = [&] {
        t.rollback();
        produtos.Close();
        produtos.Open();
        produtos.Locate(QStringLiteral("Produto"), produtoAnterior);
    };
    // The stock rows follow the new code first: the product's own row, whose
    // old code no row then names, is written next (a code in use is not
    // changed under its rows, db::Table).
    if (renomear) {
        try {
            db::sql::exec(banco, QStringLiteral("UPDATE Estoque SET Produto = ? WHERE Produto = ?"), {novo, produtoAnterior});
        } catch (...) {
            // The product's row is read back as it stands, under its old code.
            relerAnterior();
            throw;
        }
    }
    if (!produtos.Post()) return false;
    try {
        t.commit();
    } catch (...) {
        // The dataset already shows the row as written: read it back as it
        // stands again, under its old code.
        relerAnterior();
        throw;
    }
    return true;
}

// Tells whether another product already uses one of the references in `referencia`. An empty text
// counts as not used and runs no query.
bool ReferenciaUtilizada(db::Database& banco, const QString& referencia, const QString& produto)
{
    if (referencia.isEmpty()) return false;
    // Every alternative inside the parentheses: the product's own code is
    // excluded from all of them, so a product may keep its own references.
    QVariantList valores;
    const QString lista = produtos::CondicaoListaReferencias(QStringLiteral("Referencia"), referencia, valores);
    // Placeholders are bound by position: the list's values were appended first, and the product's
    // code must follow them because its ? stands last.
    valores << produto;
    auto q = db::sql::exec(banco, QStringLiteral("SELECT Referencia FROM Cad_Produtos WHERE %1 AND Produto <> ?").arg(lista),
                           valores);
    const bool achou = q->next();
    // No row may mean no match or a failed fetch, so the fetch is checked before answering false.
    if (!achou) db::sql::checkFetch(*q);
    return achou;
}

// Saves a group and copies its changed Promocao and Tabela flags to the group's products in one
// transaction. Outside insert and edit nothing is written and the result keeps its defaults.
GrupoGravado GravarGrupo(db::Table& grupos, bool semPromocao)
{
    GrupoGravado g;
    const bool editando = grupos.state() == db::State::Edit;
    if (!editando && grupos.state() != db::State::Insert) return g;
    const QString grupo = grupos.FieldByName(QStringLiteral("Grupo")).AsString();
    const QString promocao = grupos.FieldByName(QStringLiteral("Promocao")).AsString();
    const QString tabela = grupos.FieldByName(QStringLiteral("Tabela")).AsString();
    db::Database& banco = grupos.database();
    db::Transaction t(banco);
    QString promocaoAntes, tabelaAntes;
    // The stored values must be read before Post() overwrites them. For an insert they stay empty,
    // so a filled flag counts as changed and a blank one does not.
    if (editando) {
        auto q = db::sql::exec(banco, QStringLiteral("SELECT Promocao, Tabela FROM Cad_Grupos WHERE Grupo = ?"), {grupo});
        if (q->next()) {
            promocaoAntes = q->value(0).toString().trimmed();
            tabelaAntes = q->value(1).toString().trimmed();
        }
    }
    if (!grupos.Post()) return g;
    g.gravado = true;
    // Groups hold "Sim" where products hold "T"; other values, blank included, become "F".
    auto flag = [](const QString& v) { return QString(v == u"Sim" ? "T" : "F"); };
    try {
        if (promocao != promocaoAntes) {
            if (!semPromocao)
                db::sql::exec(banco, QStringLiteral("UPDATE Cad_Produtos SET Promocao = ? WHERE Grupo = ?"),
                              {flag(promocao), grupo});
            // Set even when `semPromocao` leaves the products alone: it reports that the group's
            // flag changed, not that products were updated.
            g.promocaoAlterada = true;
        }
        if (tabela != tabelaAntes) {
            db::sql::exec(banco, QStringLiteral("UPDATE Cad_Produtos SET Tabela = ? WHERE Grupo = ?"),
                          {flag(tabela), grupo});
            g.tabelaAlterada = true;
        }
        t.commit();
    } catch (...) {
        t.rollback();
        grupos.Close();
        grupos.Open();
        grupos.Locate(QStringLiteral("Grupo"), grupo);
        throw;
    }
    return g;
}

// Punctuates a bare 14-digit number: "12345678000190" becomes "12.345.678/0001-90". Texts of 18
// characters or more, the length of the finished form, and those without exactly 14 digits give
// nullopt.
std::optional<QString> CGCEmpresaPontuado(const QString& cgc)
{
    if (cgc.isEmpty() || cgc.size() >= 18) return std::nullopt;
    const QString d = SomenteNumeros(cgc);
    if (d.size() != 14) return std::nullopt;
    return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12);
}

void AjustarCGCEmpresa(db::Dataset& empresa)
{
    if (empresa.IsEmpty()) return;
    const std::optional<QString> novo = CGCEmpresaPontuado(empresa.FieldByName(QStringLiteral("CGC")).AsString());
    // Also what stops repeated writes: the punctuated number is 18 characters long, so the next
    // opening finds nothing to change.
    if (!novo) return;
    empresa.Edit();
    empresa.FieldByName(QStringLiteral("CGC")).SetAsString(*novo);
    empresa.Post();
}

// When several products match, the lowest code in the database's order is returned; an empty text
// gives nullopt without a query.
std::optional<QString> ProdutoPorReferencia(db::Database& banco, const QString& texto)
{
    if (texto.isEmpty()) return std::nullopt;
    QVariantList valores;
    const QString lista = produtos::CondicaoListaReferencias(QStringLiteral("Referencia"), texto, valores);
    auto q = db::sql::exec(banco, QStringLiteral("SELECT Produto FROM Cad_Produtos WHERE %1 ORDER BY Produto").arg(lista),
                           valores);
    if (q->next()) return q->value(0).toString();
    db::sql::checkFetch(*q);
    return std::nullopt;
}

// Appends the check digit to a 12-digit reference, giving 13 digits. Other lengths, such as a code
// that already has its check digit, give nullopt.
std::optional<QString> ReferenciaComDigitoEan(const QString& referencia)
{
    if (referencia.size() != 12) return std::nullopt;
    // Compared with '0' to '9' directly, since QChar::isDigit() would also accept digits of other
    // scripts.
    for (QChar c : referencia)
        if (c < u'0' || c > u'9') return std::nullopt;
    return referencia + QString::number(report::digitoVerificadorEan(referencia));
}

// Stock is corrected by adding a movement for the difference, not by overwriting a balance: with 7
// on record, a count of 10 inserts 3 and a count of 5 inserts -2. A matching count still inserts a
// row, with quantity 0. The difference is returned.
double CorrigirEstoque(db::Database& banco, const ProdutoContado& p, double contado, const QDate& hoje)
{
    double quantidade = 0;
    db::inTransaction(banco, [&] {
        // Balance and insert share the transaction, so the difference is written together with the
        // reading it was based on.
        quantidade = contado - estoque::SaldoProduto(banco, p.produto).quantidade;
        const auto dinheiro = [&banco](Currency c) {
            return db::sql::toDb(banco.backend(), db::FieldType::Money, QVariant(qlonglong(c.raw())));
        };
        // The date is stored as midnight of `hoje`, and an empty group as NULL instead of an empty
        // text.
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Preco, Custo, Historico, Tipo, "
                                     "Grupo, Cancelado) VALUES ('Cadas', ?, ?, ?, ?, ?, 'Contabilização de estoque', ?, ?, 'F')"),
                      {db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(hoje, QTime(0, 0))), p.produto,
                       quantidade, dinheiro(p.custo), dinheiro(p.precoTabela), estoque::tipo::Balanco,
                       p.grupo.isEmpty() ? QVariant() : QVariant(p.grupo)});
    });
    return quantidade;
}

}
