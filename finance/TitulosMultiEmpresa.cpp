#include "finance/TitulosMultiEmpresa.h"

#include "platform/db/Sql.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace finance::multiempresa {

namespace {
PercorrerFiliais& percursoInstalado()
{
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
    return descricao.left(10).leftJustified(10, u' ');
}

QString MensagemFilialIndisponivel(const QString& filial, const QString& erro)
{
    return QStringLiteral("Não foi possível ler a filial %1: %2\nO relatório não foi emitido.").arg(filial, erro);
}

QString SqlTitulosFilial(bool porVendedor)
{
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
            t.valor = Currency::fromDouble(q->value(11).toDouble());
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
    for (const FilialLida& f : filiais(principal, ler))
        if (!f.disponivel)
            throw db::Error(MensagemFilialIndisponivel(f.descricao.isEmpty() ? f.codigo : f.descricao, f.erro));

    Dados d;
    QSet<QString> vistos;
    for (const LinhaFilialME& l : std::as_const(linhas)) {
        // The city is compared here, whatever its case (accents included,
        // which the databases' own UPPER does not fold alike).
        if (!filtro.cidade.isEmpty() && l.cidade.compare(filtro.cidade.trimmed(), Qt::CaseInsensitive) != 0) continue;
        d.titulos.append(l.titulo);
        const ClienteVendedor& c = l.cliente;
        const QString chave = QStringList{c.nomeVendedor, c.vendedor, c.nome, c.cliente, c.uf, c.fone, c.contato}.join(QChar(0));
        if (vistos.contains(chave)) continue;
        vistos.insert(chave);
        d.clientes.append(c);
    }
    std::stable_sort(d.clientes.begin(), d.clientes.end(), [](const ClienteVendedor& a, const ClienteVendedor& b) {
        return std::tie(a.nomeVendedor, a.uf, a.nome) < std::tie(b.nomeVendedor, b.uf, b.nome);
    });
    std::stable_sort(d.titulos.begin(), d.titulos.end(), [](const TituloFilial& a, const TituloFilial& b) {
        return std::make_tuple(a.nome, a.empresa, a.vencimento, a.documento, a.valor.raw())
               < std::make_tuple(b.nome, b.empresa, b.vencimento, b.documento, b.valor.raw());
    });
    return d;
}

}
