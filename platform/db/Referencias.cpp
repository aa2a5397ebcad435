/*
 * Keeps codes and the registers they point to in agreement, using the references declared on the
 * columns in Schema. ConferirCodigos() looks from the row being written to the register and
 * refuses a code that is not there. ConferirSemUso() looks the other way, from a register's row to
 * the tables that point at it, and refuses when one of them still holds the code. ReservaDeUso()
 * gives the list of those same tables as a Reservation. A declared table that the database lacks
 * is passed over by all three, through naTabela() or the list of tables.
 */
#include "platform/db/Referencias.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"

#include <optional>

namespace db {

namespace {

// Null and blank text mean that no code was given, and both checks pass over them. A zero is a
// code like any other.
bool vazio(const QVariant& v)
{
    if (sql::storesNull(v)) return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

QString textoDoCodigo(const QVariant& v) { return v.toString(); }

// A declared table this database does not hold (a test's database made
// with some tables only) names no row and holds no code.
bool existe(Database& banco, const QString& tabela)
{
    for (const QString& t : banco.connection().tables())
        if (t.compare(tabela, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// `consulta` run on `tabela`; nothing when the database has no such table.
template <typename F>
auto naTabela(Database& banco, const QString& tabela, F consulta) -> std::optional<decltype(consulta())>
{
    // The query runs first and the tables are listed only after a failure, so the usual case pays
    // nothing for the test. An error on a table that does exist is a real one and is passed on.
    try {
        return consulta();
    } catch (const Error&) {
        if (existe(banco, tabela)) throw;
        return std::nullopt;
    }
}

// The first row of `t` whose `coluna` is `valor`, named for the clerk: its
// document when it has one, else the key of its document or its own key.
std::optional<QString> primeiroUso(Database& banco, const TableDef& t, const ColumnDef& coluna, const QVariant& valor)
{
    // Ordered by how well they name the row for the clerk. A table with Documento and Chave1 whose
    // primary key is Chave1 and Item gives Documento, Chave1, Item: the key columns already listed
    // are not repeated.
    QStringList nomes;
    for (const char* c : {"Documento", "Chave1", "Chave"})
        if (const ColumnDef* d = t.column(QLatin1String(c))) nomes << d->name;
    for (const QString& k : t.primaryKeyColumns())
        if (!nomes.contains(k, Qt::CaseInsensitive)) nomes << k;
    const Backend b = banco.backend();
    // With no column to name the row, the searched column itself is selected, only to learn
    // whether a row exists.
    const QString texto = sql::limitHead(b, 1) + (nomes.isEmpty() ? coluna.name : nomes.join(QStringLiteral(", "))) +
                          QStringLiteral(" FROM %1 WHERE %2 = ?").arg(t.name(), coluna.name) + sql::limitTail(b, 1);
    sql::Statement q = sql::exec(banco, texto, {sql::toDb(b, coluna.type, valor)});
    if (!q->next()) {
        // next() is false both at the end of the rows and on a failed read, so the failure is
        // looked for before the code is taken as unused.
        sql::checkFetch(*q);
        return std::nullopt;
    }
    for (int i = 0; i < nomes.size(); ++i) {
        const QString v = q->value(i).toString().trimmed();
        // A row with an empty Documento is named by the next filled column, for example "Chave1
        // 57".
        if (v.isEmpty()) continue;
        return QStringLiteral("%1 %2").arg(nomes[i].compare(QLatin1String("Documento"), Qt::CaseInsensitive) == 0
                                               ? QStringLiteral("documento")
                                               : nomes[i],
                                           v);
    }
    // An empty text means a row was found but nothing names it; std::nullopt means no row. Callers
    // must keep the two apart.
    return QString();
}

}

QList<Referencia> ReferenciasA(const QString& registro)
{
    QList<Referencia> r;
    // A table with two columns pointing at the register gives two entries. Each holds pointers to
    // the Schema's own definitions, not copies.
    for (const TableDef* t : Schema::all())
        for (const ColumnDef& c : t->columns())
            if (!c.refTable.isEmpty() && c.refTable.compare(registro, Qt::CaseInsensitive) == 0) r.append({t, &c});
    return r;
}

bool Referenciado(const QString& registro) { return !ReferenciasA(registro).isEmpty(); }

bool TemReferencias(const QString& tabela)
{
    const TableDef* t = Schema::find(tabela);
    if (!t) return false;
    for (const ColumnDef& c : t->columns())
        if (!c.refTable.isEmpty()) return true;
    return false;
}

void ConferirCodigos(Database& banco, const QString& tabela, const QStringList& colunas, const QVariantList& valores)
{
    const TableDef* t = Schema::find(tabela);
    if (!t) return;
    const Backend b = banco.backend();
    // Names and values are paired by position; what one list has beyond the other is not looked
    // at.
    for (qsizetype i = 0; i < colunas.size() && i < valores.size(); ++i) {
        const ColumnDef* c = t->column(colunas[i]);
        if (!c || c->refTable.isEmpty() || vazio(valores[i])) continue;
        // Values listed in the column's refProprios are accepted without being sought in the
        // register.
        if (c->refProprios.contains(valores[i].toString())) continue;
        const TableDef* registro = Schema::find(c->refTable);
        const ColumnDef* chave = registro ? registro->column(c->refColumn) : nullptr;
        // A reference to something undeclared is an error in the declarations, so it stops the
        // write instead of passing as an unchecked code.
        if (!chave)
            throw Error(QStringLiteral("%1.%2 aponta para %3.%4, que não está declarado.")
                            .arg(t->name(), c->name, c->refTable, c->refColumn));
        const QString texto = sql::limitHead(b, 1) + chave->name +
                              QStringLiteral(" FROM %1 WHERE %2 = ?").arg(registro->name(), chave->name) + sql::limitTail(b, 1);
        // Three results: nothing when the register's table is absent, true when the code is found,
        // and false, the only one that goes on to the exception.
        const std::optional<bool> ha = naTabela(banco, registro->name(), [&] { return sql::hasRow(banco, texto, {valores[i]}); });
        if (!ha || *ha) continue;
        throw CodigoInexistente(QStringLiteral("O código \"%1\" informado em %2 não existe no cadastro %3.")
                                    .arg(textoDoCodigo(valores[i]), c->rotulo.isEmpty() ? c->name : c->rotulo,
                                         registro->displayName()));
    }
}

void ConferirSemUso(Database& banco, const QString& registro, const ValorDaLinha& valor, const QString& acao)
{
    const TableDef* reg = Schema::find(registro);
    for (const Referencia& r : ReferenciasA(registro)) {
        // References may point at different columns of the register, so the code is asked for
        // again for each one. The declared spelling of the column is used when there is one.
        const ColumnDef* alvo = reg ? reg->column(r.coluna->refColumn) : nullptr;
        const QVariant codigo = valor(alvo ? alvo->name : r.coluna->refColumn);
        if (vazio(codigo)) continue;
        const auto lido = naTabela(banco, r.tabela->name(), [&] { return primeiroUso(banco, *r.tabela, *r.coluna, codigo); });
        // The outer optional is empty when the table is absent, the inner one when no row uses the
        // code. An empty name inside still counts as use.
        if (!lido || !*lido) continue;
        const std::optional<QString>& uso = *lido;
        // The first use found ends the search. With `acao` "excluir" and code 15, the message ends
        // in the table's name and, when the row has one, ", documento 1234".
        throw EmUso(QStringLiteral("Não é possível %1 o código \"%2\" do cadastro %3: está em uso em %4%5.")
                        .arg(acao, textoDoCodigo(codigo), reg ? reg->displayName() : registro, r.tabela->displayName(),
                             uso->isEmpty() ? QString() : QStringLiteral(", ") + *uso));
    }
}

Reservation ReservaDeUso(Database& banco, const QString& registro)
{
    Reservation r;
    const QList<Referencia> refs = ReferenciasA(registro);
    // Returns before the database is asked for its tables, as a register nobody points at has
    // nothing to reserve.
    if (refs.isEmpty()) return r;
    QStringList tabelas = banco.connection().tables();
    for (QString& t : tabelas) t = t.toUpper();
    for (const Referencia& ref : refs) {
        const QString nome = ref.tabela->name();
        // A table with two columns pointing at the register is named once, and one the database
        // does not hold is left out. Both comparisons ignore case.
        if (tabelas.contains(nome.toUpper()) && !r.write.contains(nome, Qt::CaseInsensitive)) r.write << nome;
    }
    return r;
}

}
