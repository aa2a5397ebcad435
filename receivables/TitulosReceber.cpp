/*
 * Writes and reads rows of `CAReceber` for the receivables windows. On the way in, a
 * `CamposTitulo` is checked column by column against the declared table, converted to the
 * back-end's form and handed to the `car::` writers. On the way out, one joined SELECT in
 * `lerGrupoTitulos` fills a hash by `Chave2`, from which the readers pick the titles. An action
 * that must notice a change by another workstation first calls `LerValoresVistos`, then
 * `ExigirValoresVistos` inside its transaction before writing.
 */
#include "receivables/TitulosReceber.h"

#include "core/Titulos.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TabelasReceber.h"

#include <QStringList>
#include <algorithm>

namespace receivables {

namespace {

const QString kTabelaTitulos = QStringLiteral("CAReceber");

const db::TableDef& declaracaoTitulos()
{
    // The lookup gives null until the tables are declared, so they are declared on first need;
    // this code then works even before start-up has done it.
    const db::TableDef* t = db::Schema::find(kTabelaTitulos);
    if (!t) {
        DeclararTabelas();
        t = db::Schema::find(kTabelaTitulos);
    }
    return *t;
}

// The declared column of `nome` as the titles' owner accepts it (only this
// table's own columns, never the key), the table declared first.
const db::ColumnDef& colunaGravavel(const QString& nome)
{
    declaracaoTitulos();
    return car::ColunaGravavel(nome);
}

// The value first takes the canonical form of its column's type and then the form the back-end
// stores. `lerGrupoTitulos` undoes the second step with `fromDb`.
QVariant valorParaGravar(db::Backend b, const db::ColumnDef& c, const QVariant& v)
{
    return db::sql::toDb(b, c.type, db::sql::canonical(c.type, v));
}

}

CamposTitulo& CamposTitulo::definir(const QString& coluna, const QVariant& valor)
{
    m_campos.append({coluna, valor});
    return *this;
}

CamposTitulo& CamposTitulo::definir(const QString& coluna, Currency valor)
{
    // The raw integer is stored, not a decimal number, so the amount never passes through a
    // double. `Titulo::dinheiro` reads it back the same way.
    m_campos.append({coluna, QVariant(qlonglong(valor.raw()))});
    return *this;
}

QVariant Titulo::valor(const QString& coluna) const
{
    // `lerGrupoTitulos` stores the names in upper case, so any spelling finds the column. A column
    // left out of a partial read also comes back invalid and looks exactly like NULL.
    return colunas.value(coluna.toUpper());
}

Currency Titulo::dinheiro(const QString& coluna) const
{
    return Currency::fromRaw(valor(coluna).toLongLong());
}

namespace {
// The columns and values of `campos` as a title's writer takes them.
std::pair<QStringList, QVariantList> colunasParaIncluir(db::Database& banco, const CamposTitulo& campos)
{
    // An insert with nothing to write is refused, while `AtualizarTitulo` simply returns for an
    // empty set.
    if (campos.vazio()) throw db::Error(QStringLiteral("Título sem nenhum valor para incluir."));
    std::pair<QStringList, QVariantList> r;
    for (const auto& [nome, v] : campos.campos()) {
        const db::ColumnDef& c = colunaGravavel(nome);
        // Name and value are appended together, because the writer pairs the two lists by
        // position.
        r.first << c.name;
        r.second << valorParaGravar(banco.backend(), c, v);
    }
    return r;
}
}

qint64 InserirTitulo(db::Database& banco, const CamposTitulo& campos)
{
    const auto [colunas, valores] = colunasParaIncluir(banco, campos);
    return car::Incluir(banco, colunas, valores);
}

qint64 InserirParteDoTitulo(db::Database& banco, qint64 origem, const CamposTitulo& campos)
{
    const auto [colunas, valores] = colunasParaIncluir(banco, campos);
    return car::IncluirParte(banco, origem, colunas, valores);
}

void AtualizarTitulo(db::Database& banco, qint64 chave2, const CamposTitulo& campos)
{
    if (campos.vazio()) return;
    QStringList colunas;
    QVariantList valores;
    for (const auto& [nome, v] : campos.campos()) {
        const db::ColumnDef& c = colunaGravavel(nome);
        colunas << c.name;
        valores << valorParaGravar(banco.backend(), c, v);
    }
    car::AlterarTitulo(banco, chave2, colunas, valores);
}

namespace {

// Reads the titles whose keys are in `chaves` (at most a few hundred) into
// `saida`, keyed by `Chave2`: the title columns `somente` names (all when
// empty; the key always) with the client's.
void lerGrupoTitulos(db::Database& banco, const QList<qint64>& chaves, QHash<qint64, Titulo>& saida,
                     const QStringList& somente = {})
{
    const db::TableDef& t = declaracaoTitulos();
    // The order of this list fixes the positions in the SELECT. The fetch loop walks the same list
    // with one running index, so a column added to the query needs its read at the same place.
    QList<const db::ColumnDef*> lidas;
    for (const db::ColumnDef& c : t.columns())
        if (somente.isEmpty() || c.autoIncrement || somente.contains(c.name, Qt::CaseInsensitive)) lidas << &c;
    QStringList colunas;
    for (const db::ColumnDef* c : lidas) colunas << QStringLiteral("T.") + c->name;
    // The client's columns, the billing address and the document's second
    // client, each under a name of its own so they never meet a title column.
    static const QStringList colunasCliente = {
        QStringLiteral("Nome"), QStringLiteral("Tipo"), QStringLiteral("CGC"), QStringLiteral("Inscricao"),
        QStringLiteral("Fone"), QStringLiteral("Contato"), QStringLiteral("EMail"), QStringLiteral("Fantasia"),
        QStringLiteral("PlanoContas"), QStringLiteral("Taxa"), QStringLiteral("Banco2"), QStringLiteral("RefPessoal1"),
        QStringLiteral("RefPessoal2"), QStringLiteral("AG2"), QStringLiteral("CC2")};
    for (const QString& c : colunasCliente) colunas << QStringLiteral("C.") + c;
    colunas << QStringLiteral("V.Cliente2") << QStringLiteral("C2.Nome");
    QStringList marcas;
    // The two creators are bound first because their placeholders, in the join, come before those
    // of the keys in the WHERE.
    QVariantList valores{criador::Documento, criador::ChequeDevolvido};
    for (qint64 c : chaves) {
        marcas << QStringLiteral("?");
        valores << c;
    }
    // The document is joined for its second client only on the titles that
    // belong to a document: creators "V", "C" or none.
    const QString sql = QStringLiteral(
                            "SELECT %1 FROM CAReceber T "
                            "LEFT JOIN Cad_Clientes C ON C.Cliente = T.Cliente "
                            "LEFT JOIN Vendas V ON V.Chave = T.Chave AND (T.Criador IS NULL OR T.Criador IN (?, ?)) "
                            "LEFT JOIN Cad_Clientes C2 ON C2.Cliente = V.Cliente2 "
                            "WHERE T.Chave2 IN (%2)")
                            .arg(colunas.join(u", "), marcas.join(u", "));
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    const db::Backend b = banco.backend();
    while (q->next()) {
        Titulo r;
        int i = 0;
        for (const db::ColumnDef* c : lidas) r.colunas.insert(c->name.toUpper(), db::sql::fromDb(b, c->type, q->value(i++)));
        auto texto = [&] { return q->value(i++).toString(); };
        Titulo::Cliente& cl = r.cliente;
        cl.nome = texto();
        cl.pessoa = texto();
        cl.cgc = texto();
        cl.inscricao = texto();
        cl.fone = texto();
        cl.contato = texto();
        cl.email = texto();
        cl.fantasia = texto();
        cl.planoContas = texto();
        cl.taxa = q->value(i++).toDouble();
        // The address sits in reused columns: `Banco2`, `RefPessoal1`, `RefPessoal2`, `AG2` and
        // `CC2` give street, district, city, state and postal code, in the order of
        // `colunasCliente`.
        cl.endereco = texto();
        cl.bairro = texto();
        cl.cidade = texto();
        cl.uf = texto();
        cl.cep = texto();
        r.cliente2 = texto();
        r.nomeCliente2 = texto();
        saida.insert(r.chave2(), r);
    }
    // The loop ends the same way after the last row and after a failed fetch, so the statement is
    // checked here.
    db::sql::checkFetch(*q);
}

}

std::optional<Titulo> LerTitulo(db::Database& banco, qint64 chave2)
{
    QHash<qint64, Titulo> lidos;
    lerGrupoTitulos(banco, {chave2}, lidos);
    const auto i = lidos.constFind(chave2);
    if (i == lidos.constEnd()) return std::nullopt;
    return *i;
}

QList<Titulo> LerTitulos(db::Database& banco, const QList<qint64>& chaves, const QStringList& colunas)
{
    // Each key is a bound parameter, so long lists are read in slices: 450 keys take three reads
    // of 200, 200 and 50.
    constexpr int kPorLeitura = 200;
    QHash<qint64, Titulo> lidos;
    for (int i = 0; i < chaves.size(); i += kPorLeitura)
        lerGrupoTitulos(banco, chaves.mid(i, kPorLeitura), lidos, colunas);
    QList<Titulo> r;
    r.reserve(chaves.size());
    // The hash has no order, so the result is rebuilt from `chaves`; a key given twice yields the
    // title twice. One missing title abandons the whole list.
    for (qint64 c : chaves) {
        const auto i = lidos.constFind(c);
        if (i == lidos.constEnd())
            throw db::Error(QStringLiteral("O título %1 não existe mais: foi excluído por outro usuário.").arg(c));
        r << *i;
    }
    return r;
}

db::Expect TitulosAbertos(db::Database& banco, const QList<qint64>& chaves)
{
    db::Expect e(banco, kTabelaTitulos);
    e.keys(QStringLiteral("Chave2"), chaves)
        .isNull(QStringLiteral("Recebimento"))
        .isNull(QStringLiteral("DataVendaCredito"))
        .notTrue(QStringLiteral("Cancelado"));
    return e;
}

ValoresVistos LerValoresVistos(db::Database& banco, const QList<qint64>& chaves, const QString& coluna)
{
    ValoresVistos v;
    v.coluna = coluna;
    for (const Titulo& t : LerTitulos(banco, chaves, {coluna})) {
        v.chaves << t.chave2();
        v.valores << t.valor(coluna);
    }
    return v;
}

void ExigirValoresVistos(db::Database& banco, const ValoresVistos& vistos)
{
    // One condition per value read: the titles of a selection mostly share
    // a few values (a bearer, a receipt type, a date).
    QList<QPair<QVariant, QList<qint64>>> grupos;
    for (int i = 0; i < vistos.chaves.size(); ++i) {
        const QVariant& v = vistos.valores.value(i);
        // Two nulls count as equal and a null never equals a value. Titles 10, 11 and 12 holding
        // "01", "01" and null make two groups, 10 and 11 under "01" and 12 under null, hence two
        // checks instead of three.
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) {
            return x.first.isValid() == v.isValid() && (!v.isValid() || x.first == v);
        });
        if (g == grupos.end()) grupos.append({v, {vistos.chaves[i]}});
        else g->second << vistos.chaves[i];
    }
    for (const auto& [valor, chaves] : grupos)
        db::Expect(banco, kTabelaTitulos).keys(QStringLiteral("Chave2"), chaves).equals(vistos.coluna, valor).lock();
}

}
