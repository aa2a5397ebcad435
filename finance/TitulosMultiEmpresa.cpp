/*
 * Gathers the open receivable titles of several branch databases into one sorted result. Start-up
 * installs a walk over the branches; Ler hands that walk a callback which runs the same statement
 * in each database and collects the rows. Only when every branch has been read does Ler filter by
 * city, drop repeated clients and sort both lists. One unreadable branch makes the whole run
 * throw, so a partial report cannot come out.
 */
#include "finance/TitulosMultiEmpresa.h"

#include "platform/db/Sql.h"

#include <QHash>
#include <algorithm>

namespace finance::multiempresa {

namespace {
PercorrerFiliais& percursoInstalado()
{
    // A static inside the function is built on first use, so the walk can be installed whatever
    // the initialisation order of other globals.
    static PercorrerFiliais p;
    return p;
}

// What a branch row read by the statement gives to each list.
struct LinhaFilialME {
    ClienteVendedor cliente;
    TituloFilial titulo;
    QString cidade;
};
}

void InstalarFiliais(PercorrerFiliais percorrer) { percursoInstalado() = std::move(percorrer); }
const PercorrerFiliais& Filiais() { return percursoInstalado(); }

QString Empresa(const QString& descricao)
{
    // "Matriz" gains four blanks and "Filial Centro" becomes "Filial Cen"; branches that share
    // their first ten characters therefore show the same name.
    return descricao.left(10).leftJustified(10, u' ');
}

QString MensagemFilialIndisponivel(const QString& filial, const QString& erro)
{
    // Both texts go in through one arg call, so a "%2" inside a branch name is not taken for a
    // marker.
    return QStringLiteral("Não foi possível ler a filial %1: %2\nO relatório não foi emitido.").arg(filial, erro);
}

QString SqlTitulosFilial(bool porVendedor)
{
    // Ler reads these columns by position, 0 to 14, so a change in their order must be made there
    // too. The inner joins drop a title without client, sale or seller; one without a bearer
    // stays, with an empty description.
    QString sql = QStringLiteral(
        "SELECT Cad_Vendedor.Nome, Vendas.Vendedor, Cad_Clientes.Nome, CAReceber.Cliente, Cad_Clientes.UF,"
        " Cad_Clientes.Fone, Cad_Clientes.Contato, Cad_Clientes.Cidade, CAReceber.PP, CAReceber.Documento,"
        " CAReceber.Vencimento, CAReceber.Valor, Cad_Clientes.Taxa, Operacoes.Descricao, CAReceber.Origem"
        " FROM CAReceber INNER JOIN Cad_Clientes ON Cad_Clientes.Cliente = CAReceber.Cliente"
        " INNER JOIN Vendas ON Vendas.Chave = CAReceber.Chave"
        " INNER JOIN Cad_Vendedor ON Cad_Vendedor.Vendedor = Vendas.Vendedor"
        " LEFT JOIN Operacoes ON Operacoes.Operacao = CAReceber.Portador"
        " WHERE CAReceber.Vencimento >= ? AND CAReceber.Vencimento <= ?"
        " AND CAReceber.Cancelado = 'F' AND CAReceber.Recebimento IS NULL"
        " AND (CAReceber.Cheque IS NULL OR CAReceber.Cheque = '' OR CAReceber.Origem = 'CD')");
    // The seller's marker comes last because Ler appends its value after the two dates.
    if (porVendedor) sql += QStringLiteral(" AND Vendas.Vendedor = ?");
    return sql;
}

Dados Ler(db::Database& principal, const PercorrerFiliais& filiais, const Filtro& filtro)
{
    QList<LinhaFilialME> linhas;
    const auto ler = [&](const QString& descricao, db::Database& banco) {
        const db::Backend b = banco.backend();
        QVariantList valores{db::sql::toDb(b, db::FieldType::Date, filtro.inicio),
                             db::sql::toDb(b, db::FieldType::Date, filtro.fim)};
        if (!filtro.vendedor.isEmpty()) valores << filtro.vendedor;
        const QString empresa = Empresa(descricao);
        // A branch's rows are held apart until checkFetch has passed, so a fetch that breaks off
        // midway adds none of them to the merged list.
        QList<LinhaFilialME> daFilial;
        const db::sql::Statement q = db::sql::exec(banco, SqlTitulosFilial(!filtro.vendedor.isEmpty()), valores);
        const auto texto = [&q](int i) { return q->value(i).toString().trimmed(); };
        while (q->next()) {
            LinhaFilialME l;
            l.cliente = {texto(0), texto(1), texto(2), texto(3), texto(4), texto(5), texto(6)};
            l.cidade = texto(7);
            TituloFilial& t = l.titulo;
            t.pp = texto(8);
            t.nome = l.cliente.nome;
            t.empresa = empresa;
            t.documento = texto(9);
            t.vencimento = db::sql::fromDb(b, db::FieldType::Date, q->value(10)).toDate();
            t.valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(11)).toLongLong());
            t.taxa = q->value(12).toDouble();
            t.descricao = texto(13);
            t.origem = texto(14);
            t.cliente = l.cliente.cliente;
            t.vendedor = l.cliente.vendedor;
            daFilial.append(l);
        }
        db::sql::checkFetch(*q);
        linhas += daFilial;
    };
    // The walk finishes before its results are looked at; the first branch not read, in the order
    // returned, is the one named.
    for (const FilialLida& f : filiais(principal, ler))
        if (!f.disponivel)
            throw db::Error(MensagemFilialIndisponivel(f.descricao.isEmpty() ? f.codigo : f.descricao, f.erro));

    Dados d;
    // The client list without duplicates (all seven columns compared), found
    // through its seller and client codes.
    QHash<QString, QList<int>> porCodigos;
    // Compares five columns only; the other two, the seller and client codes, are already equal
    // within one hash entry.
    const auto mesmo = [](const ClienteVendedor& a, const ClienteVendedor& b) {
        return a.nomeVendedor == b.nomeVendedor && a.nome == b.nome && a.uf == b.uf && a.fone == b.fone
               && a.contato == b.contato;
    };
    d.titulos.reserve(linhas.size());
    const QString cidade = filtro.cidade.trimmed();
    for (const LinhaFilialME& l : std::as_const(linhas)) {
        // The city is compared here, whatever its case (accents included,
        // which the databases' own UPPER does not fold alike).
        if (!cidade.isEmpty() && l.cidade.compare(cidade, Qt::CaseInsensitive) != 0) continue;
        d.titulos.append(l.titulo);
        // The null character keeps the codes apart: seller "1" with client "23" must not share an
        // entry with seller "12" and client "3".
        QList<int>& iguais = porCodigos[l.cliente.vendedor + QChar(0) + l.cliente.cliente];
        if (std::any_of(iguais.cbegin(), iguais.cend(), [&](int i) { return mesmo(d.clientes[i], l.cliente); })) continue;
        iguais.append(int(d.clientes.size()));
        d.clientes.append(l.cliente);
    }
    // Sorting has to wait until here, since porCodigos holds positions in d.clientes.
    std::stable_sort(d.clientes.begin(), d.clientes.end(), [](const ClienteVendedor& a, const ClienteVendedor& b) {
        if (int c = a.nomeVendedor.compare(b.nomeVendedor)) return c < 0;
        if (int c = a.uf.compare(b.uf)) return c < 0;
        return a.nome < b.nome;
    });
    std::stable_sort(d.titulos.begin(), d.titulos.end(), [](const TituloFilial& a, const TituloFilial& b) {
        if (int c = a.nome.compare(b.nome)) return c < 0;
        if (int c = a.empresa.compare(b.empresa)) return c < 0;
        if (a.vencimento != b.vencimento) return a.vencimento < b.vencimento;
        if (int c = a.documento.compare(b.documento)) return c < 0;
        return a.valor.raw() < b.valor.raw();
    });
    return d;
}

}
